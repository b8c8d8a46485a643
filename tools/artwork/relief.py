"""A procedural crater relief for the near side of the moon.

The albedo map has no usable height data, but the terminator of a photograph is made by
relief: crater walls facing away from the sun fall into night first. A field of craters with
a power-law size distribution, thinned out inside the maria (which are smooth), gives the
ragged terminator of real photographs. Heights are in degrees of arc, so the gradient is a
plain slope (rise over run).
"""

import numpy as np

from imaging import blur, sample

WIDTH, HEIGHT = 4096, 2048          # equirectangular grid, 0.088 degrees per cell
CELL = 360.0 / WIDTH


def crater_profile(rho, r, transition, freshness=1.0):
    """Height of a crater of radius r at normalised distance rho from its centre (heights in
    the unit of r). Craters wider than `transition` are complex: shallower in proportion, with
    a flat floor and a central peak. Old craters (freshness below 1) are worn shallower."""
    rim = 0.08 * r * freshness
    if r > transition:
        depth = 0.4 * r * np.sqrt(transition / r) * freshness
        floor = 0.5
        t = np.clip((rho - floor) / (1.0 - floor), 0.0, 1.0)
        inside = -depth + (depth + rim) * t * t * (3.0 - 2.0 * t)
        peak = 0.45 * depth * np.clip(1.0 - rho / 0.16, 0.0, 1.0) ** 2
        inside = inside + peak
    else:
        depth = 0.4 * r * freshness
        inside = -depth + (depth + rim) * rho * rho
    outside = rim * (np.maximum(rho, 1.0) ** -3 - 1.0 / 27.0) / (1.0 - 1.0 / 27.0)
    return np.where(rho < 1.0, inside, np.where(rho < 3.0, outside, 0.0))


def _fractal(rng, amplitude):
    """1/f noise (power spectrum falling as f^-3.2), zero mean, scaled to `amplitude` rms."""
    fy = np.fft.fftfreq(HEIGHT)[:, None]
    fx = np.fft.rfftfreq(WIDTH)[None, :]
    f = np.sqrt(fx * fx + (fy * 2.0) ** 2)
    f[0, 0] = 1.0
    spectrum = (rng.standard_normal(f.shape) + 1j * rng.standard_normal(f.shape)) * f ** -1.6
    spectrum[0, 0] = 0.0
    noise = np.fft.irfft2(spectrum, s=(HEIGHT, WIDTH))
    return noise * (amplitude / noise.std())


def height_field(albedo_map, seed=1969, count=60000, r_min=0.15, r_max=3.0):
    """Crater heights (degrees) on the WIDTH x HEIGHT grid. `albedo_map` is the grey map at
    its own resolution; its dark maria keep only a few craters."""
    rng = np.random.default_rng(seed)
    h = _fractal(rng, 0.012)

    smooth_albedo = blur(albedo_map, 3.0, wrap_x=True)
    mh, mw = albedo_map.shape

    lat_rows = 90.0 - (np.arange(HEIGHT) + 0.5) * CELL
    lon_cols = -180.0 + (np.arange(WIDTH) + 0.5) * CELL
    sin_lat, cos_lat = np.sin(np.radians(lat_rows)), np.cos(np.radians(lat_rows))

    # Radii from the power law n(r) ~ r^-3 by inverting its distribution; centres uniform on
    # the sphere, restricted to the hemisphere that faces the earth (plus a margin).
    u = rng.random(count)
    radii = r_min / np.sqrt(1.0 - u * (1.0 - (r_min / r_max) ** 2))
    lat_c = np.degrees(np.arcsin(rng.uniform(-1.0, 1.0, count)))
    lon_c = rng.uniform(-100.0, 100.0, count)
    keep_draw = rng.random(count)
    freshness = rng.uniform(0.35, 1.0, count)

    # Mare floors are young lava: keep few craters where the map is dark.
    a = sample(smooth_albedo, (90.0 - lat_c) / 180.0 * mh - 0.5, (lon_c + 180.0) / 360.0 * mw - 0.5,
               wrap_x=True)
    keep = keep_draw < np.clip((a - 78.0) / 24.0, 0.06, 1.0)

    for i in range(count):
        if not keep[i]:
            continue
        r, la, lo = radii[i], lat_c[i], lon_c[i]
        reach = 3.0 * r
        r0 = max(0, int((90.0 - la - reach) / CELL))
        r1 = min(HEIGHT, int((90.0 - la + reach) / CELL) + 2)
        cl = max(np.cos(np.radians(min(abs(la) + reach, 89.9))), 1e-3)
        half = min(180.0, reach / cl)
        c0 = int(np.floor((lo - half + 180.0) / CELL))
        c1 = int(np.ceil((lo + half + 180.0) / CELL)) + 1
        cols = np.arange(c0, c1) % WIDTH
        if half >= 180.0:
            cols = np.arange(WIDTH)
        rows = slice(r0, r1)
        sl, cl_ = np.sin(np.radians(la)), np.cos(np.radians(la))
        cos_d = (sin_lat[rows, None] * sl
                 + cos_lat[rows, None] * cl_ * np.cos(np.radians(lon_cols[cols] - lo))[None, :])
        dist = np.degrees(np.arccos(np.clip(cos_d, -1.0, 1.0)))
        rho = dist / r
        h[rows, cols] += crater_profile(rho, r, 0.45, freshness[i])
    return h


def slopes(h):
    """East and north slopes of the height field, each on the same grid."""
    lat_rows = 90.0 - (np.arange(HEIGHT) + 0.5) * CELL
    cos_lat = np.maximum(np.cos(np.radians(lat_rows)), 0.05)[:, None]
    d_col = (np.roll(h, -1, axis=1) - np.roll(h, 1, axis=1)) / (2.0 * CELL)
    d_row = np.zeros_like(h)
    d_row[1:-1] = (h[2:] - h[:-2]) / (2.0 * CELL)
    east = d_col / cos_lat
    north = -d_row
    return east, north
