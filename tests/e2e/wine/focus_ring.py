#!/usr/bin/env python3
"""Whether a control's keyboard focus shows, from two screenshots of the same window.

    focus_ring.py FOCUSED UNFOCUSED CX CY CW CH X Y W H RING LINE

FOCUSED and UNFOCUSED show the window with the control focused and with no control
focused; CX CY CW CH is the window's client area on the screen, X Y W H the control's
rectangle on the screen, RING the width of the band around it where the indicator is
drawn, LINE the least width that must show it. Along every edge of the band, at every
position, at least LINE pixels across it must change between the two shots by a contrast
ratio of 3:1 or more (WCAG's relative luminance). Outside the control and its band the
client area must not change at all. Prints the smallest count of changed pixels across
the band and the number of pixels changed outside; exit 1 when either fails.
"""
import sys

import numpy as np
from PIL import Image


def luminance(rgb):
    c = rgb / 255.0
    c = np.where(c <= 0.03928, c / 12.92, ((c + 0.055) / 1.055) ** 2.4)
    return c[..., 0] * 0.2126 + c[..., 1] * 0.7152 + c[..., 2] * 0.0722


def main(argv):
    focused = np.asarray(Image.open(argv[1]).convert("RGB")).astype(float)
    unfocused = np.asarray(Image.open(argv[2]).convert("RGB")).astype(float)
    cx, cy, cw, ch, x, y, w, h, ring, line = map(int, argv[3:13])
    a, b = luminance(focused), luminance(unfocused)
    ratio = (np.maximum(a, b) + 0.05) / (np.minimum(a, b) + 0.05)
    shows = ratio >= 3.0
    x0, y0, x1, y1 = x - ring, y - ring, x + w + ring, y + h + ring
    counts = []
    for px in range(x0, x1):  # across the top and the bottom band
        counts.append(int(shows[y0:y, px].sum()))
        counts.append(int(shows[y + h:y1, px].sum()))
    for py in range(y0, y1):  # across the left and the right band
        counts.append(int(shows[py, x0:x].sum()))
        counts.append(int(shows[py, x + w:x1].sum()))
    least = min(counts)
    changed = np.any(focused != unfocused, axis=2)
    outside = changed[cy:cy + ch, cx:cx + cw].copy()
    outside[max(y0 - cy, 0):y1 - cy, max(x0 - cx, 0):x1 - cx] = False
    spilled = int(outside.sum())
    print(f"{least} {spilled}")
    return 0 if least >= line and spilled == 0 else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
