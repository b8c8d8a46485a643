"""Writers for the two file formats the program reads straight from its own bytes.

Bitmaps are uncompressed, with a 40-byte BITMAPINFOHEADER and stored top-down (negative
height), so that a backend can hand the pixel bytes to the platform as they are: rows in
display order, each padded to a multiple of four bytes. Icons use the classic .ico layout
(one image, BITMAPINFOHEADER with doubled height, bottom-up XOR bitmap, AND mask), which is
what both the Windows icon loader and the common ICO readers expect.
"""

import struct

import numpy as np

# The standard 16-colour palette in its usual order (RGB).
STANDARD_16 = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, SILVER, GREY, WHITE = 0, 7, 8, 15

_PELS_PER_METRE = 3780  # 96 dots per inch, the layout's design resolution


def _info_header(width, height, bits, image_size, colours_used=0):
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, image_size,
                       _PELS_PER_METRE, _PELS_PER_METRE, colours_used, 0)


def _file(info, palette, pixels):
    offset = 14 + len(info) + len(palette)
    return struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset) + info + palette + pixels


def _rows(data, row_bytes):
    """Pads each row of a (height, row_bytes_unpadded) uint8 array to four bytes."""
    h, w = data.shape
    stride = (row_bytes + 3) & ~3
    out = np.zeros((h, stride), np.uint8)
    out[:, :w] = data
    return out.tobytes(), stride


def grey24_bmp(grey):
    """24 bits per pixel, red = green = blue = grey; `grey` is (height, width) uint8."""
    grey = np.asarray(grey, np.uint8)
    h, w = grey.shape
    bgr = np.repeat(grey[:, :, None], 3, axis=2).reshape(h, w * 3)
    pixels, _ = _rows(bgr, w * 3)
    return _file(_info_header(w, -h, 24, len(pixels)), b"", pixels)


def grey8_bmp(grey):
    """8 bits per pixel with a palette of 256 greys, entry i = grey i."""
    grey = np.asarray(grey, np.uint8)
    h, w = grey.shape
    palette = b"".join(bytes((i, i, i, 0)) for i in range(256))
    pixels, _ = _rows(grey, w)
    return _file(_info_header(w, -h, 8, len(pixels), 256), palette, pixels)


def ico(indices):
    """A one-image .ico, 4 bits per pixel with the standard palette and an all-zero AND mask
    (every pixel opaque); `indices` is a square (size, size) array of palette indices."""
    indices = np.asarray(indices, np.uint8)
    size = indices.shape[0]
    assert indices.shape == (size, size) and indices.max() < 16
    bottom_up = indices[::-1]
    packed = (bottom_up[:, 0::2] << 4) | bottom_up[:, 1::2]
    xor, _ = _rows(packed, size // 2)
    mask_stride = ((size + 31) // 32) * 4
    mask = bytes(mask_stride * size)
    palette = b"".join(bytes((b, g, r, 0)) for r, g, b in STANDARD_16)
    image = _info_header(size, 2 * size, 4, len(xor) + len(mask)) + palette + xor + mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


def _png(rgba):
    """`rgba` (size, size, 4) uint8 as PNG bytes, with no time or text chunk."""
    import io
    from PIL import Image
    out = io.BytesIO()
    Image.fromarray(np.asarray(rgba, np.uint8), "RGBA").save(out, format="PNG", optimize=False,
                                                          compress_level=9)
    return out.getvalue()


def _bgra_dib(rgba):
    """One icon image as a 32-bit DIB: BITMAPINFOHEADER with doubled height, bottom-up
    BGRA rows, and an AND mask (set where the pixel is fully transparent, for the
    readers that ignore alpha)."""
    rgba = np.asarray(rgba, np.uint8)
    size = rgba.shape[0]
    bgra = rgba[::-1][:, :, [2, 1, 0, 3]]
    xor = bgra.tobytes()
    transparent = (rgba[::-1, :, 3] == 0).astype(np.uint8)
    mask_stride = ((size + 31) // 32) * 4
    bits = np.packbits(transparent, axis=1)
    mask = np.zeros((size, mask_stride), np.uint8)
    mask[:, :bits.shape[1]] = bits
    return _info_header(size, 2 * size, 32, len(xor) + mask.size) + xor + mask.tobytes()


def ico_multi(images):
    """An .ico of several sizes, smallest first: 32-bit BGRA images with alpha, the
    256-pixel one as PNG, as the shell reads them from Windows Vista on; `images` maps a
    size to its (size, size, 4) RGBA array."""
    sizes = sorted(images)
    blobs = [_png(images[s]) if s >= 256 else _bgra_dib(images[s]) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for s, blob in zip(sizes, blobs):
        out += struct.pack("<BBBBHHII", s % 256, s % 256, 0, 0, 1, 32, len(blob), offset)
        offset += len(blob)
    return out + b"".join(blobs)


def ico_with_base(base, images):
    """An .ico whose first image is the one image of the one-image .ico `base`, byte for
    byte (its directory entry too), followed by 32-bit BGRA images of the sizes in `images`
    (a size to its (size, size, 4) RGBA array), in ascending size."""
    assert struct.unpack_from("<HHH", base, 0) == (0, 1, 1)
    base_entry = bytearray(base[6:22])
    length, offset = struct.unpack_from("<II", base, 14)
    assert offset == 22 and offset + length == len(base)
    sizes = sorted(images)
    blobs = [base[22:]] + [_bgra_dib(images[s]) for s in sizes]
    count = len(blobs)
    offset = 6 + 16 * count
    struct.pack_into("<I", base_entry, 12, offset)
    out = struct.pack("<HHH", 0, 1, count) + bytes(base_entry)
    offset += len(blobs[0])
    for s, blob in zip(sizes, blobs[1:]):
        out += struct.pack("<BBBBHHII", s, s, 0, 0, 1, 32, len(blob), offset)
        offset += len(blob)
    return out + b"".join(blobs)
