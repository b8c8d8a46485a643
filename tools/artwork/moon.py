"""Photographs of the lunar disc: an orthographic view of the albedo map, lit by the sun at a
phase angle, with the lunar-Lambert reflectance and a crater relief at the terminator.

Everything that does not depend on the phase angle (where each subsample falls on the map,
its albedo, its relief normal) is worked out once per disc geometry, so that solving for the
phase angle that gives a wanted lit share costs only the photometry.
"""

import numpy as np

import relief
from imaging import blur, reduce, sample, to_bytes

GAMMA = 1.0 / 1.5          # 1/2.2 cuts the dim zone by the terminator off
CONTRAST = 1.35            # albedo contrast about the disc mean: maria as dark as in photographs
WAXING_DETAIL = 0.6        # the map's baked shading is lit from the west; damp it against an
                           # eastern sun so it does not fight the rendered light
EXPOSURE_PERCENTILE = 99.9
EXPOSURE_LEVEL = 245.0
UNSHARP_AMOUNT, UNSHARP_SIGMA = 0.3, 1.0
LIT_THRESHOLD = 41         # a pixel above this grey counts as visibly lit
SUN_DIAMETER = np.radians(0.53)
SHADOW_DAY, SHADOW_NIGHT = 0.30, -0.10   # sine of the sun's elevation where shadows matter
SHADOWS_SEEN_FROM = 20.0   # phase angle (degrees) above which cast shadows show in full
SHADOW_STEPS = np.radians(0.03 * 1.2 ** np.arange(32))   # 0.03 to 8 degrees ahead


def lommel_weight(alpha_deg):
    """L(alpha) of the lunar-Lambert law: the Lommel-Seeliger share of the reflectance. The
    cubic fit turns negative beyond about 105 degrees, where the law becomes plain Lambert."""
    a = alpha_deg
    return np.maximum(0.0, 1.0 - 0.019 * a + 2.42e-4 * a * a - 1.46e-6 * a * a * a)


class Surface:
    """The albedo map in its two tunings and the crater relief, shared by every disc."""

    def __init__(self, map_rgb):
        grey = np.asarray(map_rgb, np.float64).mean(axis=2)
        low = blur(grey, 2.5, wrap_x=True)
        self.albedo = {False: grey, True: low + WAXING_DETAIL * (grey - low)}
        self.height = relief.height_field(grey)
        self.slope_east, self.slope_north = relief.slopes(self.height)


class Disc:
    """One disc geometry: `size` x `size` picture, disc of `radius` pixels centred on the
    pixel (`cx`, `cy`), `ss` x `ss` subsamples per pixel, relief slopes scaled by `relief`."""

    def __init__(self, surface, size, cx, cy, radius, ss=3, relief_gain=1.0):
        self.size, self.ss = size, ss
        n = size * ss
        centres = (np.arange(n) + 0.5) / ss
        x = (centres[None, :] - (cx + 0.5)) / radius
        y = -(centres[:, None] - (cy + 0.5)) / radius
        x, y = np.broadcast_arrays(x, y)
        inside = x * x + y * y < 1.0
        self.inside = inside
        X, Y = x[inside], y[inside]
        Z = np.sqrt(np.maximum(0.0, 1.0 - X * X - Y * Y))
        self.X, self.Y, self.Z = X, Y, Z
        lat, lon = np.arcsin(Y), np.arctan2(X, Z)
        mh, mw = surface.albedo[False].shape
        row = (0.5 - np.degrees(lat) / 180.0) * mh - 0.5
        col = (np.degrees(lon) / 360.0 + 0.5) * mw - 0.5
        self.albedo = {}
        for waxing, a in surface.albedo.items():
            v = sample(a, row, col, wrap_x=True)
            m = v.mean()
            self.albedo[waxing] = np.maximum(0.0, m + CONTRAST * (v - m))

        rh, rw = surface.slope_east.shape
        rrow = (0.5 - np.degrees(lat) / 180.0) * rh - 0.5
        rcol = (np.degrees(lon) / 360.0 + 0.5) * rw - 0.5
        ge = relief_gain * sample(surface.slope_east, rrow, rcol, wrap_x=True)
        gn = relief_gain * sample(surface.slope_north, rrow, rcol, wrap_x=True)
        # Local frame: up = the point itself, east and north along the parallels/meridians.
        sl, cl = np.sin(lat), np.cos(lat)
        so, co = np.sin(lon), np.cos(lon)
        up = np.stack([cl * so, sl, cl * co])
        east = np.stack([co, np.zeros_like(co), -so])
        north = np.stack([-sl * so, cl, -sl * co])
        normal = up - ge * east - gn * north
        self.nx, self.nz = normal[0], normal[2]
        self.nlen = np.sqrt((normal * normal).sum(axis=0))
        self.gain = relief_gain
        self.surface = surface
        # Heights as a fraction of the moon's radius, for the cast shadows.
        self.h = relief_gain * np.radians(sample(surface.height, rrow, rcol, wrap_x=True))

    def _sunlit(self, band, sx, sz, elevation):
        """Share of the sun's disc seen from each point of `band`: the horizon toward the sun
        is the highest apparent elevation of the ground ahead, on the curved surface."""
        P = np.stack([self.X[band], self.Y[band], self.Z[band]])
        hp = self.h[band]
        S = np.array([sx, 0.0, sz])[:, None]
        d = S - (S * P).sum(axis=0) * P
        d /= np.maximum(np.sqrt((d * d).sum(axis=0)), 1e-12)
        rh, rw = self.surface.height.shape
        horizon = np.full(hp.shape, -np.pi / 2)
        for t in SHADOW_STEPS:
            Q = P * np.cos(t) + d * np.sin(t)
            lat = np.arcsin(np.clip(Q[1], -1.0, 1.0))
            lon = np.arctan2(Q[0], Q[2])
            hq = self.gain * np.radians(sample(self.surface.height, (0.5 - lat / np.pi) * rh - 0.5,
                                               (lon / (2 * np.pi) + 0.5) * rw - 0.5, wrap_x=True))
            up = (1.0 + hq) * np.cos(t) - (1.0 + hp)
            along = (1.0 + hq) * np.sin(t)
            np.maximum(horizon, np.arctan2(up, along), out=horizon)
        return np.clip((elevation - horizon) / SUN_DIAMETER + 0.5, 0.0, 1.0)

    def radiance(self, alpha_deg, waxing):
        """Linear radiance per picture pixel for phase angle alpha (degrees)."""
        a = np.radians(alpha_deg)
        sx = np.sin(a) if waxing else -np.sin(a)
        sz = np.cos(a)
        mu = np.maximum(self.nz / self.nlen, 0.02)
        mu0_smooth = self.X * sx + self.Z * sz
        mu0 = np.maximum(0.0, (self.nx * sx + self.nz * sz) / self.nlen)
        lw = lommel_weight(alpha_deg)
        with np.errstate(invalid="ignore", divide="ignore"):
            ls = np.where(mu0 + mu > 1e-9, 2.0 * mu0 / (mu0 + mu), 0.0)
        i = self.albedo[waxing] * (lw * ls + (1.0 - lw) * mu0)
        if self.gain > 0.0:
            # Low sun: the relief casts shadows; beyond the terminator only peaks catch light.
            band = (mu0_smooth > SHADOW_NIGHT) & (mu0_smooth < SHADOW_DAY)
            # With the sun nearly behind the viewer the shadows hide behind what casts them.
            seen = min(1.0, alpha_deg / SHADOWS_SEEN_FROM)
            i[band] *= 1.0 - seen * (1.0 - self._sunlit(band, sx, sz, np.arcsin(mu0_smooth[band])))
            i = np.where(mu0_smooth <= SHADOW_NIGHT, 0.0, i)
        else:
            i = np.where(mu0_smooth < -0.02, 0.0, i)
        full = np.zeros(self.inside.shape)
        full[self.inside] = i
        return reduce(full, self.ss)


def tone(radiance, brightest=None):
    """Grey levels of a picture: gamma, exposure, a light unsharp mask. With `brightest`, the
    exposure puts the brightest pixel at exactly that grey instead (the faint hairlines)."""
    v = np.power(radiance, GAMMA)
    lit = v[v > 0]
    if lit.size == 0:
        return np.zeros(v.shape, np.uint8)
    if brightest is None:
        v = v * (EXPOSURE_LEVEL / np.percentile(lit, EXPOSURE_PERCENTILE))
    v = v + UNSHARP_AMOUNT * (v - blur(v, UNSHARP_SIGMA))
    v = np.maximum(v, 0.0)
    if brightest is not None:
        v = v * (brightest / v.max())
    return to_bytes(v)


def lit_count(grey):
    return int((grey > LIT_THRESHOLD).sum())
