#!/usr/bin/python3
"""Renders all of the program's artwork from the public-domain lunar map in assets/source/.

    /usr/bin/python3 tools/artwork/generate.py [--repo DIR]

Writes assets/moon/Image1.bmp ... Image28.bmp, assets/background.bmp, the four phase symbols,
assets/icons/Vellomira.ico and TrayIcon1.ico ... TrayIcon28.ico, the program's icon for the
shell assets/icons/VellomiraProgram.ico (16, 32, 48 and 256 pixels), the sized phase icons
assets/icons/sized/TrayIcon1.ico ... TrayIcon28.ico and the contact sheet docs/artwork.png,
then prints the measured figures. With --program-icon it writes the program's icon alone;
with --sized-icons the sized phase icons alone, from the pictures and 16-pixel icons already
in assets/ (the full run makes them from the pictures it has just rendered). Needs Debian's
python3-numpy and
python3-pil (hence /usr/bin/python3). Deterministic: fixed seeds, no clock, no threads.
"""

import argparse
import os
import sys
import time

import numpy as np
from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import background  # noqa: E402
import formats  # noqa: E402
import icons  # noqa: E402
import moon  # noqa: E402
import sheet  # noqa: E402
import sized_icons  # noqa: E402

RIGHT, LEFT = True, False

# Picture N: lit share (% of the full moon's visibly lit area), lit side, and for the two
# faint hairlines the exact grey of their brightest pixel.
PICTURES = {
    1: (4, RIGHT), 2: (10, RIGHT), 3: (16, RIGHT), 4: (25, RIGHT), 5: (36, RIGHT),
    6: (39, RIGHT), 7: (47, RIGHT), 8: (63, RIGHT), 9: (77, RIGHT), 10: (83, RIGHT),
    11: (94, RIGHT), 12: (98, RIGHT), 13: (100, None), 14: (98, LEFT), 15: (94, LEFT),
    16: (86, LEFT), 17: (77, LEFT), 18: (71, LEFT), 19: (59, LEFT), 20: (39, LEFT),
    21: (28, LEFT), 22: (22, LEFT), 23: (13, LEFT), 24: (0, None), 25: (2, RIGHT),
    26: (4, LEFT), 27: (48, LEFT), 28: (2, LEFT),
}
HAIRLINE_BRIGHTEST = {25: 155, 28: 167}

# Icon N: non-black pixels (its lit share of the full icon's 155) and lit side.
ICONS = {
    1: (0, RIGHT), 2: (12, RIGHT), 3: (26, RIGHT), 4: (36, RIGHT), 5: (53, RIGHT),
    6: (54, RIGHT), 7: (70, RIGHT), 8: (96, RIGHT), 9: (113, RIGHT), 10: (126, RIGHT),
    11: (141, RIGHT), 12: (147, RIGHT), 13: (155, RIGHT), 14: (147, LEFT), 15: (138, LEFT),
    16: (132, LEFT), 17: (115, LEFT), 18: (102, LEFT), 19: (87, LEFT), 20: (54, LEFT),
    21: (36, LEFT), 22: (33, LEFT), 23: (22, LEFT), 24: (0, LEFT), 25: (0, RIGHT),
    26: (12, LEFT), 27: (68, LEFT), 28: (0, LEFT),
}

PICTURE_SIZE, DISC_CENTRE, DISC_RADIUS, SUPERSAMPLING = 300, 147, 130.0, 3


def solve_picture(disc, share, waxing, full_count, brightest):
    """The phase angle whose picture has the wanted lit share, and that picture. The share
    falls steadily as the angle grows, so regula falsi (Illinois variant) on [0, 180] finds
    it in a few renders; it stops within 0.02 points of the share."""
    def render(alpha):
        grey = moon.tone(disc.radiance(alpha, waxing), brightest)
        return grey, 100.0 * moon.lit_count(grey) / full_count - share

    lo, hi = (0.0, 100.0 - share), (180.0, -share)
    best, side = None, 0
    for _ in range(40):
        alpha = hi[0] - hi[1] * (hi[0] - lo[0]) / (hi[1] - lo[1])
        grey, err = render(alpha)
        if best is None or abs(err) < abs(best[2]):
            best = (alpha, grey, err)
        if abs(err) < 0.02:
            break
        if err > 0:
            lo = (alpha, err)
            if side == -1:
                hi = (hi[0], hi[1] / 2)
            side = -1
        else:
            hi = (alpha, err)
            if side == 1:
                lo = (lo[0], lo[1] / 2)
            side = 1
    alpha, grey, err = best
    return alpha, grey, share + err


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def read_grey24_bmp(path):
    """The grey of a bitmap written by formats.grey24_bmp."""
    grey = np.asarray(Image.open(path).convert("L"))
    assert grey.shape == (PICTURE_SIZE, PICTURE_SIZE), path
    return grey


def write_sized_icons(assets, pictures):
    """Icon N at 16 pixels (the layout's file, as it stands) and at the sizes above it from
    picture N; black where the 16-pixel icon is black. Returns icon N's images by size."""
    sized = {}
    for n, (count, _) in ICONS.items():
        with open(os.path.join(assets, "icons", f"TrayIcon{n}.ico"), "rb") as f:
            base = f.read()
        images = sized_icons.sized_icons(pictures[n], DISC_CENTRE, DISC_RADIUS, count > 0)
        write(os.path.join(assets, "icons", "sized", f"TrayIcon{n}.ico"),
              formats.ico_with_base(base, images))
        sized[n] = images
    return sized


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--repo", default=os.path.normpath(os.path.join(here, "..", "..")))
    parser.add_argument("--program-icon", action="store_true", help="write the program's icon only")
    parser.add_argument("--sized-icons", action="store_true",
                        help="write the sized phase icons only, from the pictures in assets/moon")
    args = parser.parse_args()
    assets = os.path.join(args.repo, "assets")
    started = time.monotonic()
    if args.sized_icons:
        write_sized_icons(assets, {n: read_grey24_bmp(os.path.join(assets, "moon", f"Image{n}.bmp"))
                                   for n in ICONS})
        print(f"sized phase icons: 16, {', '.join(map(str, sized_icons.SIZES))} pixels")
        return

    surface = moon.Surface(np.asarray(Image.open(os.path.join(assets, "source", "moon.png")).convert("RGB")))
    write(os.path.join(assets, "icons", "VellomiraProgram.ico"),
          formats.ico_multi({s: icons.program_icon(surface, s) for s in icons.PROGRAM_ICON_SIZES}))
    if args.program_icon:
        print(f"program icon: {', '.join(map(str, icons.PROGRAM_ICON_SIZES))} pixels")
        return
    disc = moon.Disc(surface, PICTURE_SIZE, DISC_CENTRE, DISC_CENTRE, DISC_RADIUS, SUPERSAMPLING)

    full = moon.tone(disc.radiance(0.0, False))
    full_count = moon.lit_count(full)
    pictures = {}
    print(f"full moon: {full_count} pixels above grey {moon.LIT_THRESHOLD}")
    for n, (share, side) in PICTURES.items():
        if share == 0:
            grey, alpha, got = np.zeros((PICTURE_SIZE, PICTURE_SIZE), np.uint8), 180.0, 0.0
        elif side is None:
            grey, alpha, got = full, 0.0, 100.0
        else:
            alpha, grey, got = solve_picture(disc, share, side, full_count, HAIRLINE_BRIGHTEST.get(n))
        pictures[n] = grey
        write(os.path.join(assets, "moon", f"Image{n}.bmp"), formats.grey24_bmp(grey))
        print(f"Image{n}: phase angle {alpha:6.2f}, lit share {got:5.2f}% (table {share}%), "
              f"brightest {grey.max()}")

    painter = icons.IconPainter(surface)
    tray = {}
    for n, (count, side) in ICONS.items():
        tray[n] = painter.phase_icon(count, side)
        write(os.path.join(assets, "icons", f"TrayIcon{n}.ico"), formats.ico(tray[n]))
    sized = write_sized_icons(assets, pictures)
    crescent = painter.crescent_icon(surface)
    write(os.path.join(assets, "icons", "Vellomira.ico"), formats.ico(crescent))

    symbols = icons.symbols(surface)
    for name, grey in symbols.items():
        write(os.path.join(assets, f"{name}.bmp"), formats.grey24_bmp(grey))

    ground = background.render()
    write(os.path.join(assets, "background.bmp"), formats.grey8_bmp(ground))
    for name, rows, cols in background.label_boxes():
        a = ground[rows, cols]
        print(f"background under {name}: mean {a.mean():5.1f}, 90th percentile {np.percentile(a, 90):5.1f}")

    sheet.contact_sheet(pictures, ground, symbols, tray, crescent, sized).save(
        os.path.join(args.repo, "docs", "artwork.png"), optimize=False)
    print(f"done in {time.monotonic() - started:.0f} s")


if __name__ == "__main__":
    main()
