#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "handles.h"
#include "painting.h"

namespace {

// A BMP file in memory: width x height, 24 bits or 8 bits with a grey palette.
std::vector<std::uint8_t> MakeBmp(int width, int height, int bits, bool top_down,
                                  std::uint32_t (*colour)(int x, int y)) {
  const int stride = ((width * bits / 8) + 3) & ~3;
  const int palette = bits == 8 ? 256 * 4 : 0;
  const int offset = 14 + 40 + palette;
  std::vector<std::uint8_t> file(static_cast<std::size_t>(offset + stride * height), 0);
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  file[0] = 'B';
  file[1] = 'M';
  put32(2, static_cast<std::uint32_t>(file.size()));
  put32(10, static_cast<std::uint32_t>(offset));
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(width));
  put32(22, static_cast<std::uint32_t>(top_down ? -height : height));
  file[26] = 1;
  file[28] = static_cast<std::uint8_t>(bits);
  if (bits == 8) {
    put32(46, 256);
    for (int i = 0; i < 256; ++i) {
      file[54 + i * 4 + 0] = static_cast<std::uint8_t>(i);
      file[54 + i * 4 + 1] = static_cast<std::uint8_t>(i);
      file[54 + i * 4 + 2] = static_cast<std::uint8_t>(i);
    }
  }
  for (int y = 0; y < height; ++y) {
    const int stored = top_down ? y : height - 1 - y;
    std::uint8_t* row = &file[static_cast<std::size_t>(offset + stored * stride)];
    for (int x = 0; x < width; ++x) {
      const std::uint32_t c = colour(x, y);
      if (bits == 8) {
        row[x] = static_cast<std::uint8_t>(c & 0xFF);
      } else {
        row[x * 3 + 0] = static_cast<std::uint8_t>(c & 0xFF);
        row[x * 3 + 1] = static_cast<std::uint8_t>((c >> 8) & 0xFF);
        row[x * 3 + 2] = static_cast<std::uint8_t>((c >> 16) & 0xFF);
      }
    }
  }
  return file;
}

// A 32-bit top-down memory bitmap to draw into, cleared to one colour.
class Canvas {
 public:
  Canvas(int width, int height) : width_(width) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    dc_.Reset(CreateCompatibleDC(nullptr));
    bitmap_.Reset(CreateDIBSection(dc_.Get(), &info, DIB_RGB_COLORS,
                                   reinterpret_cast<void**>(&bits_), nullptr, 0));
    previous_ = SelectObject(dc_.Get(), bitmap_.Get());
    for (int i = 0; i < width * height; ++i) bits_[i] = 0x00123456;
  }
  ~Canvas() { SelectObject(dc_.Get(), previous_); }
  HDC DC() const { return dc_.Get(); }
  // 0x00RRGGBB
  std::uint32_t At(int x, int y) const {
    GdiFlush();
    return bits_[y * width_ + x] & 0xFFFFFF;
  }

 private:
  int width_;
  win32::UniqueMemoryDC dc_;
  win32::UniqueBitmap bitmap_;
  std::uint32_t* bits_ = nullptr;
  HGDIOBJ previous_ = nullptr;
};

std::uint32_t Pattern24(int x, int y) {
  return static_cast<std::uint32_t>((x * 40) << 16 | (y * 30) << 8 | (x + y));
}
std::uint32_t Pattern8(int x, int y) {
  return static_cast<std::uint32_t>((x * 16 + y) * 0x010101);
}

struct Case {
  int Bits;
  bool TopDown;
  std::uint32_t (*Colour)(int, int);
};

class DrawPictureTest : public ::testing::TestWithParam<Case> {};

// At its own size the picture lands pixel for pixel at the destination's top left, and
// nothing outside the destination is touched.
TEST_P(DrawPictureTest, OwnSizeIsExactAndClipped) {
  const Case c = GetParam();
  const auto file = MakeBmp(5, 4, c.Bits, c.TopDown, c.Colour);
  const ui::TBitmap picture = ui::TBitmap::FromBmp(file);
  Canvas canvas(12, 10);
  // The destination is one pixel narrower than the picture: the last column is cut.
  const RECT dest{3, 2, 7, 6};
  win32::DrawPicture(canvas.DC(), picture, dest, false);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 12; ++x) {
      const bool inside = x >= dest.left && x < dest.right && y >= dest.top && y < dest.bottom;
      const std::uint32_t want = inside ? c.Colour(x - 3, y - 2) & 0xFFFFFF : 0x123456;
      ASSERT_EQ(canvas.At(x, y), want) << x << "," << y;
    }
  }
}

// Stretched, the picture fills the destination: doubled in both directions here.
TEST_P(DrawPictureTest, StretchFillsTheDestination) {
  const Case c = GetParam();
  const auto file = MakeBmp(4, 3, c.Bits, c.TopDown, c.Colour);
  const ui::TBitmap picture = ui::TBitmap::FromBmp(file);
  Canvas canvas(10, 8);
  win32::DrawPicture(canvas.DC(), picture, RECT{1, 1, 9, 7}, true);
  EXPECT_EQ(canvas.At(0, 0), 0x123456u);
  EXPECT_EQ(canvas.At(9, 7), 0x123456u);
  // The corners of the destination show the picture's corners.
  EXPECT_EQ(canvas.At(1, 1), c.Colour(0, 0) & 0xFFFFFF);
  EXPECT_EQ(canvas.At(8, 6), c.Colour(3, 2) & 0xFFFFFF);
  EXPECT_EQ(canvas.At(8, 1), c.Colour(3, 0) & 0xFFFFFF);
  EXPECT_EQ(canvas.At(1, 6), c.Colour(0, 2) & 0xFFFFFF);
}

// At 150 % a picture at its own size covers its scaled size (5 x 4 pixels become 8 x 6),
// clipped to the destination.
TEST_P(DrawPictureTest, OwnSizeFollowsTheScale) {
  const Case c = GetParam();
  const auto file = MakeBmp(5, 4, c.Bits, c.TopDown, c.Colour);
  const ui::TBitmap picture = ui::TBitmap::FromBmp(file);
  Canvas canvas(14, 10);
  win32::DrawPicture(canvas.DC(), picture, RECT{1, 1, 13, 6}, false, win32::Scale(144));
  EXPECT_EQ(canvas.At(0, 0), 0x123456u);
  EXPECT_EQ(canvas.At(1, 1), c.Colour(0, 0) & 0xFFFFFF);
  EXPECT_NE(canvas.At(8, 1), 0x123456u);  // the picture's last column
  EXPECT_EQ(canvas.At(9, 1), 0x123456u);  // beyond the scaled width
  EXPECT_NE(canvas.At(1, 5), 0x123456u);  // the last row the destination allows
  EXPECT_EQ(canvas.At(1, 6), 0x123456u);  // clipped: the destination ends first
}

INSTANTIATE_TEST_SUITE_P(Formats, DrawPictureTest,
                         ::testing::Values(Case{24, true, Pattern24}, Case{24, false, Pattern24},
                                           Case{8, true, Pattern8}, Case{8, false, Pattern8}));

}  // namespace
