"""The phase icons at the sizes a notification area asks for beyond 16 pixels.

Each sized icon is the moon picture of the same number brought down to the icon's size: a
black square with the disc at the 16-pixel icon's proportion (radius 7/16 of the side,
centred), averaged over each pixel's area in linear light (a box filter: a kernel with negative
lobes would ring into the black square), so that the terminator and the maria read as the
picture shows them. An icon that is black at 16 pixels (its picture is at
most a faint hairline) stays black at every size.
"""

import numpy as np
from PIL import Image

import moon
from imaging import to_bytes

SIZES = (20, 22, 24, 32, 48, 64)
DISC_SHARE = 7.0 / 16.0      # disc radius over the side, as on the 16-pixel icon
PAD = 16                     # black border around the picture, so the crop never leaves it


def sized_icon(picture, centre, radius, size, lit):
    """(size, size, 4) RGBA, opaque: `picture` (grey, disc of `radius` centred on pixel
    index `centre`) scaled so its disc fills DISC_SHARE of `size`; all black unless `lit`."""
    out = np.zeros((size, size, 4), np.uint8)
    out[:, :, 3] = 255
    if not lit:
        return out
    # Filter radiance, not grey: the tone curve is a power law, undone here and redone after.
    linear = np.power(np.asarray(picture, np.float64) / 255.0, 1.0 / moon.GAMMA)
    padded = np.pad(linear, PAD).astype(np.float32)
    half = radius / (2.0 * DISC_SHARE)
    c = centre + 0.5 + PAD          # the disc centre in continuous coordinates
    box = (c - half, c - half, c + half, c + half)
    small = Image.fromarray(padded, "F").resize((size, size), Image.Resampling.BOX, box=box)
    grey = to_bytes(np.power(np.clip(np.asarray(small, np.float64), 0.0, 1.0), moon.GAMMA) * 255.0)
    out[:, :, 0] = out[:, :, 1] = out[:, :, 2] = grey
    return out


def sized_icons(picture, centre, radius, lit):
    return {s: sized_icon(picture, centre, radius, s, lit) for s in SIZES}
