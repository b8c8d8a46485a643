"""The contact sheet of all artwork (docs/artwork.png), in the order of a lunation."""

import numpy as np
from PIL import Image, ImageDraw, ImageFont

from formats import STANDARD_16

# Picture N shown for each index 1..31, without the repeats (14/15, 16/17, 18/19).
LUNATION = [24, 25, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 27,
            20, 21, 22, 23, 26, 28]

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
INK, PAPER = (200, 200, 200), (24, 24, 28)


def _font(size):
    try:
        return ImageFont.truetype(FONT, size)
    except OSError:
        return ImageFont.load_default()


def _palette_image(indices, zoom):
    rgb = np.array(STANDARD_16, np.uint8)[indices]
    return Image.fromarray(rgb).resize((indices.shape[1] * zoom, indices.shape[0] * zoom), Image.NEAREST)


def contact_sheet(pictures, ground, symbols, tray, crescent, sized):
    thumb, cols, gap = 150, 7, 8
    label = _font(11)
    cell_w, cell_h = thumb + gap, thumb + 18
    width = cols * cell_w + gap
    rows = (len(LUNATION) + cols - 1) // cols
    top = gap
    big = max(sized[1])
    sized_rows = 2
    height = top + rows * cell_h + gap + 440 + sized_rows * (big + 4) + 18 + gap
    sheet = Image.new("RGB", (width, height), PAPER)
    draw = ImageDraw.Draw(sheet)

    for i, n in enumerate(LUNATION):
        x = gap + (i % cols) * cell_w
        y = top + (i // cols) * cell_h
        small = Image.fromarray(pictures[n]).resize((thumb, thumb), Image.LANCZOS)
        sheet.paste(small.convert("RGB"), (x, y))
        draw.text((x, y + thumb + 2), f"Image{n}", font=label, fill=INK)

    y = top + rows * cell_h + gap
    sheet.paste(Image.fromarray(ground).convert("RGB"), (gap, y))
    draw.text((gap, y + ground.shape[0] + 2), "background (570 x 339)", font=label, fill=INK)

    x = gap + ground.shape[1] + 3 * gap
    for name in ("newimg", "firstimg", "fullimg", "lastimg"):
        sheet.paste(Image.fromarray(symbols[name]).resize((60, 60), Image.NEAREST).convert("RGB"), (x, y))
        draw.text((x, y + 62), name, font=label, fill=INK)
        x += 60 + 2 * gap
    x = gap + ground.shape[1] + 3 * gap
    sheet.paste(_palette_image(crescent, 3), (x, y + 90))
    draw.text((x, y + 90 + 98), "Vellomira.ico (x3)", font=label, fill=INK)

    zoom = 3
    x0, y0 = gap + ground.shape[1] + 3 * gap, y + 90 + 120
    per_row = 9
    for i, n in enumerate(LUNATION):
        x = x0 + (i % per_row) * (16 * zoom + 4)
        yy = y0 + (i // per_row) * (16 * zoom + 4)
        sheet.paste(_palette_image(tray[n], zoom), (x, yy))
    draw.text((x0, y0 + 4 * (16 * zoom + 4)), "TrayIcon1..28 in lunation order (x3)", font=label, fill=INK)

    y0 = y + 440
    per_row = (len(LUNATION) + sized_rows - 1) // sized_rows
    for i, n in enumerate(LUNATION):
        rgb = Image.fromarray(np.ascontiguousarray(sized[n][big][:, :, :3]))
        sheet.paste(rgb, (gap + (i % per_row) * (big + 4), y0 + (i // per_row) * (big + 4)))
    draw.text((gap, y0 + sized_rows * (big + 4)),
              f"sized/TrayIcon1..28 at {big} px (also {', '.join(map(str, sorted(sized[1])[:-1]))}) "
              "in lunation order", font=label, fill=INK)
    return sheet
