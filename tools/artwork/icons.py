"""The 16 x 16 phase icons, the 32 x 32 crescent icon and the four 30 x 30 phase symbols.

A 16-pixel icon cannot afford a soft terminator: each icon is given an exact number of lit
pixels (the icon's lit share of the full icon's 155), chosen as the disc pixels that the
geometric lit part covers most, and coloured from a small photometric render.
"""

import numpy as np

import moon
from formats import BLACK, GREY, SILVER, WHITE
from imaging import to_bytes

ICON_SIZE = 16
FULL_ICON_PIXELS = 155
ARC_MAX_PIXELS = 13        # up to this many lit pixels the crescent is a one-pixel grey arc
WHITE_LEVEL, SILVER_LEVEL = 0.80, 0.45


def icon_disc():
    """The 14-pixel disc: pixel centres within 7 of the icon's centre (156 pixels), less one
    staircase pixel at the bottom so the full icon has 155."""
    y, x = np.mgrid[0:ICON_SIZE, 0:ICON_SIZE]
    disc = (x - 7.5) ** 2 + (y - 7.5) ** 2 <= 49.0
    disc[14, 10] = False
    assert disc.sum() == FULL_ICON_PIXELS
    return disc


def _lit_coverage(size, cx, cy, radius, alpha_deg, waxing, ss=16):
    """Per pixel, the share of its area that lies on the geometrically lit part of the disc."""
    n = size * ss
    c = (np.arange(n) + 0.5) / ss
    x = (c[None, :] - cx) / radius
    y = (c[:, None] - cy) / radius
    r2 = x * x + y * y
    z = np.sqrt(np.maximum(0.0, 1.0 - r2))
    a = np.radians(alpha_deg)
    sx = np.sin(a) if waxing else -np.sin(a)
    lit = (r2 < 1.0) & (x * sx + z * np.cos(a) > 0.0)
    return lit.reshape(size, ss, size, ss).mean(axis=(1, 3))


class IconPainter:
    def __init__(self, surface):
        self.disc = icon_disc()
        self.render = moon.Disc(surface, ICON_SIZE, 7.5, 7.5, 7.25, ss=8, relief_gain=0.0)
        full = np.power(self.render.radiance(0.0, False), moon.GAMMA)
        self.scale = 1.0 / np.percentile(full[self.disc], 90)

    def phase_icon(self, lit_pixels, waxing):
        """Palette indices of the icon with exactly `lit_pixels` non-black pixels."""
        out = np.full((ICON_SIZE, ICON_SIZE), BLACK, np.uint8)
        if lit_pixels == 0:
            return out
        alpha = np.degrees(np.arccos(2.0 * lit_pixels / FULL_ICON_PIXELS - 1.0))
        cover = _lit_coverage(ICON_SIZE, 8.0, 8.0, 7.25, alpha, waxing)
        ys, xs = np.nonzero(self.disc)
        cov = np.round(cover[ys, xs], 9)
        # Most covered first; among equals the pixel nearer the equator, then the upper one.
        order = np.lexsort((ys, np.abs(ys - 7.5), -cov))
        chosen = order[:lit_pixels]
        level = np.power(self.render.radiance(alpha, waxing), moon.GAMMA) * self.scale
        for i in chosen:
            y, x = ys[i], xs[i]
            v = level[y, x]
            if lit_pixels <= ARC_MAX_PIXELS:
                out[y, x] = GREY
            elif v >= WHITE_LEVEL:
                out[y, x] = WHITE
            elif v >= SILVER_LEVEL:
                out[y, x] = SILVER
            else:
                out[y, x] = GREY
        return out

    def crescent_icon(self, surface):
        """32 x 32: an upright crescent lit on the left, its disc one pixel right of centre."""
        size = 32
        render = moon.Disc(surface, size, 16.5, 15.5, 13.0, ss=8, relief_gain=0.0)
        # Exposed for the crescent itself, as a photograph of a crescent would be.
        level = np.power(render.radiance(118.0, False), moon.GAMMA)
        level /= np.percentile(level[level > 0], 92)
        out = np.full((size, size), BLACK, np.uint8)
        out[level >= 0.14] = GREY
        out[level >= SILVER_LEVEL] = SILVER
        out[level >= WHITE_LEVEL] = WHITE
        return out


SYMBOL_SIZE = 30
SYMBOL_RADIUS = 13.0
NEW_MOON_RING_MAX = 40


def symbols(surface):
    """The four 30 x 30 symbols, grey levels: new, first quarter, full, last quarter."""
    disc = moon.Disc(surface, SYMBOL_SIZE, 14.5, 14.5, SYMBOL_RADIUS, ss=8, relief_gain=0.0)

    def phase(alpha, waxing):
        # Each symbol exposed for itself: a quarter must read as clearly as the full disc.
        v = np.power(disc.radiance(alpha, waxing), moon.GAMMA)
        return to_bytes(v * (240.0 / np.percentile(v[v > 0], 99.0)))

    # New moon: only the rim of the unlit disc, an anti-aliased one-pixel ring.
    ss = 8
    c = (np.arange(SYMBOL_SIZE * ss) + 0.5) / ss - 15.0
    r = np.sqrt(c[None, :] ** 2 + c[:, None] ** 2)
    ring = ((r >= SYMBOL_RADIUS - 1.0) & (r < SYMBOL_RADIUS)).reshape(
        SYMBOL_SIZE, ss, SYMBOL_SIZE, ss).mean(axis=(1, 3))
    new = to_bytes(ring * (NEW_MOON_RING_MAX / ring.max()))
    return {
        "newimg": new,
        "firstimg": phase(86.0, True),
        "fullimg": phase(0.0, False),
        "lastimg": phase(86.0, False),
    }


PROGRAM_ICON_SIZES = (16, 32, 48, 256)


def program_icon(surface, size):
    """The program's icon for the shell at `size` pixels, 32 bits with alpha: the window
    icon's crescent (same disc, same phase, same exposure) scaled to the size, anti-aliased,
    on a transparent ground; the night side is left out, as on the window icon, where it is
    black."""
    k = size / 32.0
    ss = 8 if size <= 48 else 4
    # The window icon's disc centre (pixel 16.5, 15.5: the point 17, 16) and radius, scaled.
    render = moon.Disc(surface, size, 17.0 * k - 0.5, 16.0 * k - 0.5, 13.0 * k, ss=ss, relief_gain=0.0)
    level = np.power(render.radiance(118.0, False), moon.GAMMA)
    level /= np.percentile(level[level > 0], 92)
    # Grey follows the level; the crescent fades out where the window icon's cut-off (0.14)
    # would drop to black.
    grey = to_bytes(np.clip(level, 0.0, 1.0) * 255.0)
    alpha = to_bytes(np.clip(level / 0.14, 0.0, 1.0) * 255.0)
    return np.dstack([grey, grey, grey, alpha])
