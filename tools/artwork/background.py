"""The window's background: a close view of cratered ground along the terminator.

The global map is far too coarse for a close view, so the ground is a procedural height field
(fractal terrain and power-law craters, a smoother plain toward the lower right), lit by a sun
that stands on the horizon along a line from the lower left to the upper right and climbs to
25 degrees at the far corner, as it does across the curved surface near the terminator. Cast
shadows come from marching toward the sun over the curved ground, so peaks beyond the line
still catch the light while the night side is black.
"""

import numpy as np

import moon
from imaging import blur, reduce, sample, to_bytes
from relief import crater_profile

WIDTH, HEIGHT = 570, 339
SCALE = 2                           # rendered at twice the size, then box-filtered
MARGIN_NEAR, MARGIN_FAR = 60, 260   # ground outside the frame that casts shadows into it
TERMINATOR = ((0.0, 300.0), (480.0, 0.0))
FAR_ELEVATION = 25.0                # degrees, at the corner farthest from the terminator
SUN_RADIUS = 0.27                   # degrees: the sun's disc softens shadow edges
TONE_GAMMA, TONE_LEVEL = 1.0 / 1.6, 170.0
SCAN_ROW_FACTOR = 0.72              # every third row darker: the scan lines of a probe's camera
LABEL_MEAN, LABEL_P90 = 92.0, 145.0 # white 8-point text reads well on ground up to these

# The window's white labels, in background pixels (client rows scaled 364 -> 339):
# left, top, width, height. Day labels are given room for their run-time texts.
LABELS = [
    ("Label1", 328, 8, 31, 13), ("Label2", 400, 8, 40, 13), ("Label3", 8, 344, 392, 13),
    ("Label4", 328, 83, 27, 13), ("Label5", 360, 224, 64, 13), ("Label6", 360, 256, 73, 13),
    ("Label7", 360, 288, 59, 13), ("Label8", 360, 320, 73, 13), ("newmoon", 432, 224, 120, 13),
    ("firstq", 432, 256, 120, 13), ("fullmoon", 432, 288, 120, 13), ("lastq", 432, 320, 120, 13),
    ("Label9", 451, 37, 102, 29), ("Label12", 380, 83, 178, 13), ("Label14", 420, 344, 139, 13),
    ("Label10", 8, 327, 305, 13),
]


def label_boxes():
    """(name, rows, cols) slices of the background under each label."""
    k = HEIGHT / 364.0
    return [(n, slice(int(t * k), int(np.ceil((t + h) * k))), slice(x, min(WIDTH, x + w)))
            for n, x, t, w, h in LABELS]


def _geometry():
    (x0, y0), (x1, y1) = TERMINATOR
    d = np.array([x1 - x0, y1 - y0]) / np.hypot(x1 - x0, y1 - y0)
    sun = np.array([-d[1], d[0]])            # toward the lit side (lower right)
    if sun @ np.array([1.0, 1.0]) < 0:
        sun = -sun
    far = (np.array([WIDTH, HEIGHT]) - np.array([x0, y0])) @ sun
    return np.array([x0, y0]), sun, far


def _fractal(rng, h, w, beta, rms):
    fy = np.fft.fftfreq(h)[:, None]
    fx = np.fft.rfftfreq(w)[None, :]
    f = np.sqrt(fx * fx + fy * fy)
    f[0, 0] = 1.0
    spectrum = (rng.standard_normal(f.shape) + 1j * rng.standard_normal(f.shape)) * f ** (-beta / 2)
    spectrum[0, 0] = 0.0
    n = np.fft.irfft2(spectrum, s=(h, w))
    return n * (rms / n.std())


def height_field(seed=1966, count=19000, r_min=0.7, r_max=70.0):
    """Heights in background pixels on the rendering canvas (frame plus margins, SCALE x)."""
    rng = np.random.default_rng(seed)
    cw = (WIDTH + MARGIN_NEAR + MARGIN_FAR) * SCALE
    ch = (HEIGHT + MARGIN_NEAR + MARGIN_FAR) * SCALE
    ys, xs = np.mgrid[0:ch, 0:cw]
    fx = (xs + 0.5) / SCALE - MARGIN_NEAR          # frame coordinates
    fy = (ys + 0.5) / SCALE - MARGIN_NEAR

    # The plain: a smooth region toward the lower right, with a wavy shore.
    shore = 0.0012 * ((fx - 640.0) ** 2 + 1.9 * (fy - 430.0) ** 2) ** 0.5 - 0.29
    shore += _fractal(rng, ch, cw, 4.0, 0.05)
    plain = np.clip(0.5 - shore / 0.06, 0.0, 1.0)           # 1 on the plain

    h = _fractal(rng, ch, cw, 3.6, 5.0) * (1.0 - 0.8 * plain)
    h += _fractal(rng, ch, cw, 2.6, 0.25)

    u = rng.random(count)
    radii = r_min / np.sqrt(1.0 - u * (1.0 - (r_min / r_max) ** 2))
    cx = rng.uniform(-MARGIN_NEAR, WIDTH + MARGIN_FAR, count)
    cy = rng.uniform(-MARGIN_NEAR, HEIGHT + MARGIN_FAR, count)
    keep = rng.random(count)
    pr = np.clip(((cy + MARGIN_NEAR) * SCALE).astype(int), 0, ch - 1)
    pc = np.clip(((cx + MARGIN_NEAR) * SCALE).astype(int), 0, cw - 1)
    on_plain = plain[pr, pc]
    keep = (keep > 0.93 * on_plain) & ((radii < 6.0) | (on_plain < 0.2))
    freshness = rng.uniform(0.35, 1.0, count)
    for i in range(count):
        if not keep[i]:
            continue
        r = radii[i] * SCALE
        gx, gy = (cx[i] + MARGIN_NEAR) * SCALE, (cy[i] + MARGIN_NEAR) * SCALE
        reach = 3.0 * r
        r0, r1 = max(0, int(gy - reach)), min(ch, int(gy + reach) + 2)
        c0, c1 = max(0, int(gx - reach)), min(cw, int(gx + reach) + 2)
        if r0 >= r1 or c0 >= c1:
            continue
        yy = (np.arange(r0, r1) + 0.5 - gy)[:, None]
        xx = (np.arange(c0, c1) + 0.5 - gx)[None, :]
        rho = np.sqrt(xx * xx + yy * yy) / r
        h[r0:r1, c0:c1] += crater_profile(rho, r, 15.0 * SCALE, freshness[i]) / SCALE
    return h * SCALE, fx, fy, plain                     # heights in canvas pixels


def _label_shade(v):
    """A soft darkening under the white labels where the ground is too bright to read them
    on: per label the factor that brings its area to LABEL_MEAN and LABEL_P90, feathered so
    that no edge shows."""
    shade = np.ones(v.shape)
    for _, rows, cols in label_boxes():
        a = v[rows, cols]
        f = min(1.0, LABEL_MEAN / max(a.mean(), 1e-6), LABEL_P90 / max(np.percentile(a, 90), 1e-6))
        grown_r = slice(max(0, rows.start - 4), rows.stop + 4)
        grown_c = slice(max(0, cols.start - 6), cols.stop + 6)
        shade[grown_r, grown_c] = np.minimum(shade[grown_r, grown_c], f)
    return blur(shade, 7.0)


def render(seed=1966):
    h, fx, fy, plain = height_field(seed)
    origin, sun, far = _geometry()
    # Distance from the terminator toward the sun, and the sun's elevation there: it climbs
    # linearly with distance over the curved ground.
    s = (fx - origin[0]) * sun[0] + (fy - origin[1]) * sun[1]
    elev = np.radians(FAR_ELEVATION) * s / far
    curvature = far * SCALE / np.radians(FAR_ELEVATION)   # radius of the ground, canvas px

    gy, gx = np.gradient(h)
    norm = np.sqrt(gx * gx + gy * gy + 1.0)
    ce, se = np.cos(elev), np.sin(elev)
    mu0 = (-gx * sun[0] * ce - gy * sun[1] * ce + se) / norm
    mu = 1.0 / norm

    # Horizon toward the sun: the highest apparent elevation of the ground ahead, dropped by
    # the curvature of the surface.
    ch, cw = h.shape
    rows, cols = np.mgrid[0:ch, 0:cw].astype(np.float64)
    horizon = np.full(h.shape, -np.pi / 2)
    t = 1.0
    while t < 1600.0:
        ahead = sample(h, rows + t * sun[1], cols + t * sun[0])
        rise = ahead - h - t * t / (2.0 * curvature)
        np.maximum(horizon, np.arctan2(rise, t), out=horizon)
        t = t + 1.0 if t < 48.0 else t * 1.03
    lit = np.clip((elev - horizon) / np.radians(2 * SUN_RADIUS) + 0.5, 0.0, 1.0)

    alpha = np.degrees(np.pi / 2 - elev)
    lw = np.minimum(moon.lommel_weight(np.clip(alpha, 0.0, 180.0)), 1.0)
    m0 = np.maximum(mu0, 0.0)
    with np.errstate(invalid="ignore", divide="ignore"):
        ls = np.where(m0 + mu > 1e-9, 2.0 * m0 / (m0 + mu), 0.0)
    albedo = 1.0 + 0.10 * plain + _fractal(np.random.default_rng(seed + 1), ch, cw, 2.4, 0.06)
    radiance = albedo * (lw * ls + (1.0 - lw) * m0) * lit

    r0 = MARGIN_NEAR * SCALE
    frame = radiance[r0:r0 + HEIGHT * SCALE, r0:r0 + WIDTH * SCALE]
    img = reduce(frame, SCALE)
    v = np.power(np.maximum(img, 0.0) / np.percentile(img, 98), TONE_GAMMA) * TONE_LEVEL
    v *= _label_shade(v)
    v[2::3] *= SCAN_ROW_FACTOR
    return to_bytes(v)
