/*
 * Turns an icon image into an HICON that the caller must destroy. CreateIconHandle first tries the
 * bytes of the .ico file, where BestIconImage picks the entry nearest the system's small icon
 * size, and builds the icon from the decoded pixels when that gives null. A malformed file
 * therefore costs only the choice of size, not the icon.
 */
#include <cstdint>
#include <cstring>
#include <vector>

#include "context.h"
#include "handles.h"
#include "icons.h"

namespace win32 {

std::size_t BestIconImage(std::span<const int> sides, int wanted) {
  std::size_t chosen = 0;
  for (std::size_t i = 1; i < sides.size(); ++i) {
    const int now = sides[chosen];
    const int next = sides[i];
    // For sides 16, 32, 48 and a wanted 20, 16 is too small and gives way to 32, which 48 cannot
    // replace because it is no closer from above. An exact match is never replaced, and of equal
    // sides the first stays.
    const bool better = now == wanted    ? false
                        : next == wanted ? true
                        : now < wanted   ? next > now
                                         : next > wanted && next < now;
    if (better) {
      chosen = i;
    }
  }
  // Also 0 for an empty list, so the caller must rule that out before using it as an index.
  return chosen;
}

namespace {

std::uint32_t ReadLittle(const std::uint8_t* p, int bytes) {
  std::uint32_t value = 0;
  // Starts at the highest byte, as the lowest is stored first: 0x10, 0x01 reads as 0x0110, or 272.
  for (int i = bytes - 1; i >= 0; --i) {
    value = (value << 8) | p[i];
  }
  return value;
}

// The image of the .ico file at the size the shell draws small icons (the notification
// area's), else the smallest larger one, else the largest; colours exactly as drawn.
HICON FromIcoFile(const ui::IconImage& image, int wanted) {
  constexpr std::size_t kDirectory = 6;
  constexpr std::size_t kEntry = 16;
  const std::span<const std::uint8_t> file = image.File;
  // The word at offset 2 is the type, 1 for icons; the size test comes first so that the read
  // stays inside the file.
  if (file.size() < kDirectory + kEntry || ReadLittle(&file[2], 2) != 1) {
    return nullptr;
  }
  const std::size_t count = ReadLittle(&file[4], 2);
  if (count == 0 || file.size() < kDirectory + count * kEntry) {
    return nullptr;
  }
  auto side = [&](std::size_t entry) {  // 0 in the directory stands for 256
    const int width = file[kDirectory + entry * kEntry];
    return width == 0 ? 256 : width;
  };
  std::vector<int> sides(count);
  for (std::size_t i = 0; i < count; ++i) {
    sides[i] = side(i);
  }
  const std::size_t chosen = BestIconImage(sides, wanted);
  const std::uint8_t* entry = &file[kDirectory + chosen * kEntry];
  const int height = entry[1] == 0 ? 256 : entry[1];
  const std::uint32_t size = ReadLittle(entry + 8, 4);
  const std::uint32_t offset = ReadLittle(entry + 12, 4);
  // Testing the offset first keeps the subtraction from wrapping, and subtracting rather than
  // adding keeps a huge size from overflowing past the check.
  if (offset > file.size() || size > file.size() - offset) {
    return nullptr;
  }
  // The resource loader wants writable, aligned bytes.
  std::vector<BYTE> bits(file.begin() + offset, file.begin() + offset + size);
  return CreateIconFromResourceEx(bits.data(), size, TRUE, 0x00030000, side(chosen), height,
                                  LR_DEFAULTCOLOR);
}

// From the decoded pixels: a 32-bit colour image with alpha and its mask.
HICON FromPixels(const ui::IconImage& image) {
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof(header);
  header.bV5Width = image.Width;
  // A negative height makes the rows run from the top down, the order in which Argb is indexed
  // below.
  header.bV5Height = -image.Height;
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  WindowDC screen(nullptr);
  UniqueBitmap color(CreateDIBSection(screen.DC(), reinterpret_cast<BITMAPINFO*>(&header),
                                      DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!color || bits == nullptr) {
    return nullptr;
  }
  std::memcpy(bits, image.Argb.data(), image.Argb.size() * sizeof(std::uint32_t));
  // Each mask row is padded to 16 bits; set bits are transparent.
  const int row_bytes = (image.Width + 15) / 16 * 2;
  // Starts all opaque; a width of 17 gives (17 + 15) / 16 * 2 = 4 bytes a row.
  std::vector<BYTE> mask(static_cast<std::size_t>(row_bytes * image.Height), 0);
  for (int y = 0; y < image.Height; ++y) {
    for (int x = 0; x < image.Width; ++x) {
      // Only fully clear pixels go into the mask; partial transparency is left to the alpha
      // channel.
      if ((image.Argb[static_cast<std::size_t>(y * image.Width + x)] >> 24) == 0) {
        // The leftmost pixel is the highest bit: x = 10 sets 0x20 in the second byte of its row.
        mask[static_cast<std::size_t>(y * row_bytes + x / 8)] |= static_cast<BYTE>(0x80 >> (x % 8));
      }
    }
  }
  UniqueBitmap mono(CreateBitmap(image.Width, image.Height, 1, 1, mask.data()));
  if (!mono) {
    return nullptr;
  }
  ICONINFO info{TRUE, 0, 0, mono.Get(), color.Get()};
  return CreateIconIndirect(&info);  // copies both bitmaps
}

}  // namespace

}  // namespace win32

namespace ui::backend {

HICON CreateIconHandle(const IconImage& image) {
  if (image.Empty()) {
    return nullptr;
  }
  if (HICON icon = win32::FromIcoFile(image, GetSystemMetrics(SM_CXSMICON))) {
    return icon;
  }
  return win32::FromPixels(image);
}

void DestroyIconHandle(HICON icon) {
  if (icon != nullptr) {
    DestroyIcon(icon);
  }
}

}  // namespace ui::backend
