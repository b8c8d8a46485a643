// Icon handles: the icon's pixels as a QImage, and the same picture at the larger sizes
// the .ico holds, made when the icon is first shown.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "backend.h"
#include "context.h"
#include "painting.h"

namespace qtbackend {

namespace {

std::uint32_t Little(std::span<const std::uint8_t> bytes, std::size_t at, int count) {
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) {
    value = (value << 8) | bytes[at + static_cast<std::size_t>(i)];
  }
  return value;
}

// One 32-bit image of an .ico (a bitmap header, the colour rows bottom row first, with
// alpha; the mask after them is not needed); null for any other kind or a short file.
QImage Decode32(std::span<const std::uint8_t> file, std::size_t entry) {
  const std::uint32_t size = Little(file, entry + 8, 4);
  const std::uint32_t offset = Little(file, entry + 12, 4);
  if (offset > file.size() || size > file.size() - offset || size < 40) {
    return {};
  }
  const std::span<const std::uint8_t> bitmap = file.subspan(offset, size);
  const auto width = static_cast<int>(Little(bitmap, 4, 4));
  const auto height = static_cast<int>(Little(bitmap, 8, 4)) / 2;
  const std::uint32_t header = Little(bitmap, 0, 4);
  if (Little(bitmap, 14, 2) != 32 || Little(bitmap, 16, 4) != 0 || width <= 0 || width > 256 ||
      height != width || header > size ||
      size - header < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
    return {};
  }
  QImage image(width, height, QImage::Format_ARGB32);
  for (int y = 0; y < height; ++y) {
    const std::size_t row = header + static_cast<std::size_t>(height - 1 - y) * width * 4;
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      out[x] = Little(bitmap, row + static_cast<std::size_t>(x) * 4, 4);  // BGRA: 0xAARRGGBB
    }
  }
  return image;
}

// The images of the .ico after the first that are larger than it, smallest first.
std::vector<QImage> LargerImages(const ui::IconImage& image) {
  constexpr std::size_t kDirectory = 6;
  constexpr std::size_t kEntry = 16;
  const std::span<const std::uint8_t> file = image.File;
  std::vector<QImage> larger;
  if (file.size() < kDirectory || Little(file, 2, 2) != 1) {
    return larger;
  }
  const std::uint32_t count = Little(file, 4, 2);
  for (std::uint32_t i = 1; i < count && kDirectory + (i + 1) * kEntry <= file.size(); ++i) {
    QImage sized = Decode32(file, kDirectory + i * kEntry);
    if (!sized.isNull() && sized.width() > image.Width) {
      larger.push_back(std::move(sized));
    }
  }
  std::sort(larger.begin(), larger.end(),
            [](const QImage& a, const QImage& b) { return a.width() < b.width(); });
  return larger;
}

}  // namespace

}  // namespace qtbackend

const QImage& HICON__::Image() {
  if (image_.isNull()) {
    // 0xAARRGGBB, top row first: the layout of QImage's ARGB32. The decoded pixels are
    // shown where they lie, and every copy of the QImage (the notification area keeps
    // some) holds them: the last one to go lets them go.
    auto kept = std::make_unique<ui::IconPixels>(source_.Argb);
    const auto* pixels = reinterpret_cast<const uchar*>(kept->data());
    image_ = QImage(
        pixels, source_.Width, source_.Height, source_.Width * 4, QImage::Format_ARGB32,
        [](void* held) {
          std::unique_ptr<ui::IconPixels> owned(static_cast<ui::IconPixels*>(held));
        },
        kept.release());
  }
  return image_;
}

const std::vector<QImage>& HICON__::Larger() {
  if (!larger_made_) {
    larger_made_ = true;
    larger_ = qtbackend::LargerImages(source_);
    // Decoded copies now: the file's pages can go.
    qtbackend::ReleaseArtworkPages(source_.File);
  }
  return larger_;
}

namespace ui::backend {

HICON CreateIconHandle(const IconImage& image) {
  if (image.Empty()) {
    return nullptr;
  }
  return std::make_unique<HICON__>(image).release();
}

void DestroyIconHandle(HICON icon) {
  std::unique_ptr<HICON__> owned(icon);
}

}  // namespace ui::backend
