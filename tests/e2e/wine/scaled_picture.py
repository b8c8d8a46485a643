#!/usr/bin/env python3
"""Which moon picture a region of a screenshot shows, at a display scale.

    scaled_picture.py SHOT X Y W H MOON_DIR

Each moon/ImageN.bmp is resized to W x H (smoothly, as the program's HALFTONE drawing
does) and compared with the region; prints the best picture's number, its mean absolute
difference per channel (0..255) and the runner-up's. A scaled drawing never equals a
resize of another library exactly, so the script ranks instead of asking for equality.
"""
import sys
from pathlib import Path

import numpy as np
from PIL import Image


def main(argv):
    shot, x, y, w, h, moon = argv[1], *map(int, argv[2:6]), Path(argv[6])
    got = np.asarray(Image.open(shot).convert("RGB"))[y:y + h, x:x + w].astype(float)
    if got.shape[:2] != (h, w):
        print(f"region {w}x{h} at {x},{y} lies outside the screenshot", file=sys.stderr)
        return 2
    scores = []
    for path in sorted(moon.glob("Image*.bmp")):
        want = Image.open(path).convert("RGB").resize((w, h), Image.Resampling.BOX)
        scores.append((float(np.abs(got - np.asarray(want, dtype=float)).mean()),
                       int(path.stem[len("Image"):])))
    scores.sort()
    (best, number), (second, _) = scores[0], scores[1]
    print(f"{number} {best:.2f} {second:.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
