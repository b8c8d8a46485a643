#!/usr/bin/python3
"""Renders the desktop icons of the Linux package from the program's own artwork:
16 and 32 pixels from the window icon (assets/icons/Vellomira.ico), and a 256-pixel
rendering of the full-moon photograph with the sky made transparent.

  packaging/linux/make-icons.py      (writes packaging/linux/icons/vellomira-<size>.png)
"""
import os

import numpy as np
from PIL import Image

here = os.path.dirname(os.path.abspath(__file__))
assets = os.path.join(here, "..", "..", "assets")
out = os.path.join(here, "icons")
os.makedirs(out, exist_ok=True)

ico = Image.open(os.path.join(assets, "icons", "Vellomira.ico")).convert("RGBA")
ico.save(os.path.join(out, "vellomira-32.png"))
ico.resize((16, 16), Image.LANCZOS).save(os.path.join(out, "vellomira-16.png"))

# Picture 13 is the full moon: the disc is what is brighter than the black sky.
moon = np.asarray(Image.open(os.path.join(assets, "moon", "Image13.bmp")).convert("RGB")).astype(float)
lit = moon.max(axis=2) > 24
ys, xs = np.nonzero(lit)
cy, cx = (ys.min() + ys.max()) / 2, (xs.min() + xs.max()) / 2
r = max(ys.max() - ys.min(), xs.max() - xs.min()) / 2 + 1
yy, xx = np.mgrid[0:moon.shape[0], 0:moon.shape[1]]
dist = np.hypot(yy - cy, xx - cx)
alpha = np.clip((r - dist) * 255, 0, 255)  # one pixel of soft edge
rgba = np.dstack([moon, alpha]).astype(np.uint8)
side = int(2 * r + 2)
top, left = int(cy - r - 1), int(cx - r - 1)
disc = Image.fromarray(rgba, "RGBA").crop((left, top, left + side, top + side))
disc.resize((256, 256), Image.LANCZOS).save(os.path.join(out, "vellomira-256.png"))
