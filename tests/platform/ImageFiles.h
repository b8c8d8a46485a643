// Small BMP and ICO files built in memory, so that the decoders meet files whose every
// pixel the test knows.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace testfiles {

using Bytes = std::vector<std::uint8_t>;

inline void Put16(Bytes& b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void Put32(Bytes& b, std::uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// BITMAPINFOHEADER with the given height field (negative: top-down).
inline void PutInfoHeader(Bytes& b, int width, int height_field, int bits, std::uint32_t colours) {
  Put32(b, 40);
  Put32(b, static_cast<std::uint32_t>(width));
  Put32(b, static_cast<std::uint32_t>(height_field));
  Put16(b, 1);
  Put16(b, static_cast<std::uint32_t>(bits));
  Put32(b, 0);  // uncompressed
  Put32(b, 0);
  Put32(b, 2835);
  Put32(b, 2835);
  Put32(b, colours);
  Put32(b, 0);
}

// Packs one row of palette indices (or, for 24 bits, 0xRRGGBB colours) as stored,
// padded to whole 32-bit words.
inline void PutRow(Bytes& b, int width, int bits, const std::function<std::uint32_t(int)>& value) {
  const std::size_t start = b.size();
  if (bits == 24) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t c = value(x);
      b.push_back(static_cast<std::uint8_t>(c));
      b.push_back(static_cast<std::uint8_t>(c >> 8));
      b.push_back(static_cast<std::uint8_t>(c >> 16));
    }
  } else {
    const int per_byte = 8 / bits;
    for (int x0 = 0; x0 < width; x0 += per_byte) {
      std::uint8_t byte = 0;
      for (int i = 0; i < per_byte; ++i) {
        const std::uint32_t v = x0 + i < width ? value(x0 + i) : 0;
        byte |= static_cast<std::uint8_t>(v << (8 - bits * (i + 1)));
      }
      b.push_back(byte);
    }
  }
  while ((b.size() - start) % 4 != 0) {
    b.push_back(0);
  }
}

// A BMP of 8 bits (pixel(x, y) is a palette index; palette entries are 0xRRGGBB) or 24
// bits (pixel(x, y) is 0xRRGGBB); y = 0 is the top row.
inline Bytes MakeBmp(int width, int height, int bits, bool top_down,
                     const std::function<std::uint32_t(int, int)>& pixel,
                     const std::vector<std::uint32_t>& palette = {}) {
  Bytes b{'B', 'M'};
  Put32(b, 0);  // file size: patched below
  Put32(b, 0);
  Put32(b, 0);  // pixel offset: patched below
  PutInfoHeader(b, width, top_down ? -height : height, bits,
                static_cast<std::uint32_t>(palette.size()));
  for (std::uint32_t c : palette) {
    Put32(b, c);  // blue, green, red, 0 in little-endian order
  }
  const auto pixels_at = static_cast<std::uint32_t>(b.size());
  for (int i = 0; i < height; ++i) {
    const int y = top_down ? i : height - 1 - i;
    PutRow(b, width, bits, [&](int x) { return pixel(x, y); });
  }
  const auto size = static_cast<std::uint32_t>(b.size());
  for (int i = 0; i < 4; ++i) {
    b[2 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(size >> (8 * i));
    b[10 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(pixels_at >> (8 * i));
  }
  return b;
}

// An ICO with one image of 1, 4 or 8 bits: index(x, y) picks a palette entry
// (0xRRGGBB), transparent(x, y) sets the AND mask; y = 0 is the top row.
inline Bytes MakeIco(int size, int bits, const std::vector<std::uint32_t>& palette,
                     const std::function<std::uint32_t(int, int)>& index,
                     const std::function<bool(int, int)>& transparent) {
  Bytes image;
  PutInfoHeader(image, size, 2 * size, bits, static_cast<std::uint32_t>(palette.size()));
  for (std::uint32_t c : palette) {
    Put32(image, c);
  }
  for (int y = size - 1; y >= 0; --y) {
    PutRow(image, size, bits, [&](int x) { return index(x, y); });
  }
  for (int y = size - 1; y >= 0; --y) {
    PutRow(image, size, 1, [&](int x) { return transparent(x, y) ? 1u : 0u; });
  }
  Bytes b;
  Put16(b, 0);
  Put16(b, 1);
  Put16(b, 1);
  b.push_back(static_cast<std::uint8_t>(size));
  b.push_back(static_cast<std::uint8_t>(size));
  b.push_back(static_cast<std::uint8_t>(bits < 8 ? 1 << bits : 0));
  b.push_back(0);
  Put16(b, 1);
  Put16(b, static_cast<std::uint32_t>(bits));
  Put32(b, static_cast<std::uint32_t>(image.size()));
  Put32(b, 22);
  b.insert(b.end(), image.begin(), image.end());
  return b;
}

// A 16 x 16 icon of one colour with a transparent top-left pixel.
inline Bytes SolidIco(std::uint32_t colour) {
  return MakeIco(
      16, 4, {0x000000, colour}, [](int, int) { return 1u; },
      [](int x, int y) { return x == 0 && y == 0; });
}

}  // namespace testfiles
