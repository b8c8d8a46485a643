#!/usr/bin/env python3
"""Which images of a multi-size .ico a region of a screenshot shows unchanged.

    icon_size.py SHOT X Y W H ICO

Prints the side of every image of ICO whose opaque pixels appear somewhere in the region
exactly as stored (smallest first), or nothing: an icon that the shell stretched from
another size matches none. Pixels that the image blends with what lies under it (alpha
below 255) are left out.
"""
import sys

import numpy as np
from PIL import IcoImagePlugin, Image


def found(region, icon):
    rgba = np.asarray(icon.convert("RGBA")).astype(int)
    opaque = rgba[:, :, 3] == 255
    h, w = opaque.shape
    for y in range(region.shape[0] - h + 1):
        for x in range(region.shape[1] - w + 1):
            got = region[y:y + h, x:x + w]
            if not np.any(np.any(got != rgba[:, :, :3], axis=2) & opaque):
                return True
    return False


def main(argv):
    shot, x, y, w, h, ico = argv[1], *map(int, argv[2:6]), argv[6]
    region = np.asarray(Image.open(shot).convert("RGB"))[y:y + h, x:x + w].astype(int)
    file = IcoImagePlugin.IcoFile(open(ico, "rb"))
    sides = sorted({size[0] for size in file.sizes()})
    print(" ".join(str(s) for s in sides if found(region, file.getimage((s, s)))))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
