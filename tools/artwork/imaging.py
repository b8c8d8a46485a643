"""Small numpy image operations: Gaussian blur, box reduction, bilinear sampling."""

import numpy as np


def _kernel(sigma):
    radius = max(1, int(np.ceil(3.0 * sigma)))
    x = np.arange(-radius, radius + 1, dtype=np.float64)
    k = np.exp(-0.5 * (x / sigma) ** 2)
    return k / k.sum(), radius


def _blur_axis(a, sigma, axis, mode):
    k, r = _kernel(sigma)
    pad = [(0, 0)] * a.ndim
    pad[axis] = (r, r)
    p = np.pad(a, pad, mode=mode)
    n = a.shape[axis]
    out = np.zeros_like(a, dtype=np.float64)
    for i, w in enumerate(k):
        out += w * np.take(p, np.arange(i, i + n), axis=axis)
    return out


def blur(a, sigma, wrap_x=False):
    """Gaussian blur of a 2-D array; columns wrap around when `wrap_x` (a global map)."""
    a = np.asarray(a, np.float64)
    a = _blur_axis(a, sigma, 0, "reflect")
    return _blur_axis(a, sigma, 1, "wrap" if wrap_x else "reflect")


def reduce(a, f):
    """Mean over f x f blocks (box filter and decimation of a supersampled image)."""
    h, w = a.shape[0] // f, a.shape[1] // f
    return a[: h * f, : w * f].reshape(h, f, w, f).mean(axis=(1, 3))


def sample(grid, row, col, wrap_x=False):
    """Bilinear sample of `grid` at fractional (row, col), index coordinates (0 = first
    pixel's centre). Rows clamp; columns clamp or wrap."""
    h, w = grid.shape
    row = np.clip(row, 0.0, h - 1.0)
    r0 = np.minimum(np.floor(row).astype(np.int64), h - 2)
    fr = row - r0
    if wrap_x:
        col = np.mod(col, w)
        c0 = np.floor(col).astype(np.int64)
        fc = col - c0
        c0 = np.mod(c0, w)
        c1 = np.mod(c0 + 1, w)
    else:
        col = np.clip(col, 0.0, w - 1.0)
        c0 = np.minimum(np.floor(col).astype(np.int64), w - 2)
        fc = col - c0
        c1 = c0 + 1
    top = grid[r0, c0] * (1 - fc) + grid[r0, c1] * fc
    bottom = grid[r0 + 1, c0] * (1 - fc) + grid[r0 + 1, c1] * fc
    return top * (1 - fr) + bottom * fr


def to_bytes(v):
    """Rounds to 0..255 grey."""
    return np.clip(np.rint(v), 0, 255).astype(np.uint8)
