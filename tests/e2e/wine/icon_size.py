#!/usr/bin/env python3
"""Which image of a multi-size .ico the notification area draws in its socket.

    icon_size.py SHOT X Y W H ICO

The shell draws an icon into a box of its own choosing (under Wine's tray, the socket
less its border, not always square), so no image lands pixel for pixel. The box is the
part of the socket that differs from the socket's corner colour; every image of ICO,
over black as the phase icons are, is resized to the box (nearest, as the shell stretches)
and compared. Prints the box, then the best image's side and mean difference per channel
(0..255), then the runner-up's: an icon blown up from 16 pixels ranks 16 first.
"""
import sys

import numpy as np
from PIL import IcoImagePlugin, Image


def main(argv):
    shot, x, y, w, h, ico = argv[1], *map(int, argv[2:6]), argv[6]
    region = np.asarray(Image.open(shot).convert("RGB"))[y:y + h, x:x + w].astype(float)
    differs = np.any(region != region[0, 0], axis=2)
    if not differs.any():
        print("empty socket", file=sys.stderr)
        return 1
    ys, xs = np.nonzero(differs)
    top, bottom, left, right = ys.min(), ys.max() + 1, xs.min(), xs.max() + 1
    got = region[top:bottom, left:right]
    file = IcoImagePlugin.IcoFile(open(ico, "rb"))
    scores = []
    for side in sorted({size[0] for size in file.sizes()}):
        image = file.getimage((side, side)).convert("RGBA")
        image = Image.alpha_composite(Image.new("RGBA", image.size, (0, 0, 0, 255)), image)
        drawn = image.convert("RGB").resize((right - left, bottom - top), Image.Resampling.NEAREST)
        scores.append((float(np.abs(np.asarray(drawn, dtype=float) - got).mean()), side))
    scores.sort()
    print(f"{right - left}x{bottom - top} {scores[0][1]} {scores[0][0]:.2f} {scores[1][1]} {scores[1][0]:.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
