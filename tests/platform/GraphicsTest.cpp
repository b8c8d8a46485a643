// The BMP and ICO decoders and TIcon's handle and copies.
#include "graphics.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Fixture.h"
#include "ImageFiles.h"

namespace {

using testfiles::Bytes;
using GraphicsTest = PlatformTest;

// Builds image files from pixel functions and checks that the decoders give the same values back,
// so no expected picture has to be stored. A decoded bitmap or image keeps a view of its file, and
// icon pixels are worked out on first use, so a file must outlive what was read from it. The
// refusal tests damage a good file in one place per case. The GraphicsTest cases turn to TIcon,
// whose native handles are counted through the headless environment. Colour24 packs the position
// into the colour: pixel (4, 2) is 0x400207.
std::uint32_t Colour24(int x, int y) {
  return static_cast<std::uint32_t>(x * 0x100000 + y * 0x000100 + 0x07);
}

TEST(BitmapTest, ParsesStoredRowsInPlaceInEitherOrder) {
  struct Case {
    int width;
    int height;
    int bits;
    bool top_down;
  };
  // Neither width fills whole 32-bit words: 5 pixels of 3 bytes make 15 bytes stored as 16, and 7
  // indices are stored as 8. A decoder that ignored the padding would shift the rows against each
  // other.
  const std::vector<Case> cases = {
      {5, 3, 24, false}, {5, 3, 24, true}, {7, 4, 8, false}, {7, 4, 8, true}};
  std::vector<std::uint32_t> palette;
  for (std::uint32_t i = 0; i < 256; ++i) {
    // At i = 255 the product is 0x010100FD and the mask leaves 0x0100FD. The factor is odd, so the
    // 256 entries stay different and a wrong index shows up as a wrong colour.
    palette.push_back(i * 0x010203 & 0xFFFFFF);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits << (c.top_down ? " top-down" : " bottom-up"));
    // With y below 4, x * 9 + y is different for each pixel and stays within the palette: the
    // largest is 6 * 9 + 3 = 57.
    auto value = [&](int x, int y) {
      return c.bits == 24 ? Colour24(x, y) : static_cast<std::uint32_t>(x * 9 + y);
    };
    const Bytes file = testfiles::MakeBmp(c.width, c.height, c.bits, c.top_down, value,
                                          c.bits == 8 ? palette : std::vector<std::uint32_t>{});
    const ui::TBitmap bitmap = ui::TBitmap::FromBmp(file);
    EXPECT_EQ(bitmap.Width, c.width);
    EXPECT_EQ(bitmap.Height, c.height);
    EXPECT_EQ(bitmap.BitsPerPixel, c.bits);
    EXPECT_EQ(bitmap.TopDown, c.top_down);
    EXPECT_EQ(bitmap.Stride % 4, 0);
    EXPECT_EQ(bitmap.File.data(), file.data());  // a view, not a copy
    EXPECT_GE(bitmap.Pixels.data(), file.data());
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        const std::uint32_t expected = c.bits == 24 ? value(x, y) : palette[value(x, y)];
        ASSERT_EQ(bitmap.Pixel(x, y), expected) << x << "," << y;
      }
    }
    if (c.bits == 8) {
      // Row gives the stored index, here 2 * 9 + 1 = 19, not the colour. In the bottom-up file the
      // rows lie as y = 3, 2, 1, 0, so this one is the third stored.
      EXPECT_EQ(bitmap.Row(1)[2], value(2, 1));  // row 1 counted from the top
    }
  }
}

TEST(BitmapTest, RefusesWhatItCannotShow) {
  const Bytes good = testfiles::MakeBmp(4, 4, 24, false, Colour24);
  auto changed = [&](std::size_t at, std::uint8_t v) {
    Bytes b = good;
    b[at] = v;
    return b;
  };
  // Offsets count from the start of the file, where a 14-byte header comes first: width at 18,
  // bits at 28, compression at 30. The good file has 54 + 4 * 12 = 102 bytes, so one missing byte
  // already cuts into the pixels.
  const std::vector<std::pair<std::string, Bytes>> cases = {
      {"empty", {}},
      {"not BM", changed(0, 'X')},
      {"16 bits", changed(28, 16)},
      {"compressed", changed(30, 1)},
      {"zero width", changed(18, 0)},
      {"cut short", Bytes(good.begin(), good.end() - 1)},
      {"header only", Bytes(good.begin(), good.begin() + 20)},
  };
  for (const auto& [name, file] : cases) {
    EXPECT_THROW(ui::TBitmap::FromBmp(file), ui::Exception) << name;
  }
}

TEST(IconImageTest, DecodesPaletteIconsWithTheirMask) {
  for (int bits : {1, 4, 8}) {
    // A mask row of 16 pixels takes 2 bytes and is padded to 4, while one of 32 pixels fills its
    // word exactly, so both kinds of row are read.
    for (int size : {16, 32}) {
      SCOPED_TRACE(testing::Message() << bits << " bits, " << size);
      const std::uint32_t entries = 1u << bits;
      std::vector<std::uint32_t> palette;
      for (std::uint32_t i = 0; i < entries; ++i) {
        palette.push_back(0x123456 * (i + 1) & 0xFFFFFF);
      }
      auto index = [&](int x, int y) { return static_cast<std::uint32_t>(x + 3 * y) % entries; };
      auto transparent = [](int x, int y) { return x == y || x == 0; };
      const Bytes file = testfiles::MakeIco(size, bits, palette, index, transparent);
      const ui::IconImage image = ui::IconImage::FromIco(file);
      ASSERT_EQ(image.Width, size);
      ASSERT_EQ(image.Height, size);
      EXPECT_EQ(image.File.data(), file.data());
      for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
          // A masked pixel must be 0 as a whole, its palette colour dropped too. The conditional
          // binds last, so the alpha bits belong to the opaque arm.
          const std::uint32_t expected = transparent(x, y) ? 0 : 0xFF000000 | palette[index(x, y)];
          ASSERT_EQ(image.Argb[static_cast<std::size_t>(y * size + x)], expected) << x << "," << y;
        }
      }
    }
  }
}

TEST(IconImageTest, DecodesOnFirstUseOnceForAllCopies) {
  const Bytes file = testfiles::SolidIco(0xFF0000);
  const ui::IconImage image = ui::IconImage::FromIco(file);
  EXPECT_FALSE(image.Argb.Decoded());  // checked, not decoded
  ui::IconImage copy = image;
  ui::TIcon icon;
  icon.LoadFromIco(file);
  EXPECT_FALSE(copy.Argb.Decoded());
  // Index 1 is pixel (1, 0), because SolidIco makes pixel (0, 0) transparent. This read through
  // the copy is what triggers the decoding.
  EXPECT_EQ(copy.Argb[1], 0xFFFF0000u);
  EXPECT_TRUE(image.Argb.Decoded());
  EXPECT_EQ(image.Argb.data(), copy.Argb.data());  // one decoded picture, shared
  EXPECT_EQ(image.Argb.size(), 16u * 16u);
  EXPECT_FALSE(icon.Image().Argb.Decoded());  // another load decodes on its own
  EXPECT_EQ(icon.Image().Argb, image.Argb);
  EXPECT_TRUE(ui::IconImage().Argb.Get().empty());
}

TEST(IconImageTest, RefusesWhatItCannotShow) {
  const Bytes good = testfiles::SolidIco(0xFF0000);
  auto changed = [&](std::size_t at, std::uint8_t v) {
    Bytes b = good;
    b[at] = v;
    return b;
  };
  // The image follows the 6-byte file header and one 16-byte directory entry. The offsets added to
  // it below are fields of its info header.
  constexpr std::size_t kImage = 22;
  // The good file has 22 + 40 + 8 + 128 + 64 = 262 bytes, 240 of them the image. Moving the image
  // to 0xF0 = 240 makes it end at 480. The double height 32 becomes 31, which cannot be halved.
  const std::vector<std::pair<std::string, Bytes>> cases = {
      {"empty", {}},
      {"a cursor file", changed(2, 2)},
      {"no images", changed(4, 0)},
      {"32 bits", changed(kImage + 14, 32)},
      {"compressed", changed(kImage + 16, 1)},
      {"odd double height", changed(kImage + 8, 31)},
      {"image past the end", changed(18, 0xF0)},
      {"cut short", Bytes(good.begin(), good.end() - 1)},
  };
  for (const auto& [name, file] : cases) {
    EXPECT_THROW(ui::IconImage::FromIco(file), ui::Exception) << name;
  }
}

TEST_F(GraphicsTest, AnEmptyIconHasNoHandle) {
  ui::TIcon icon;
  EXPECT_TRUE(icon.Empty());
  EXPECT_EQ(icon.Handle(), nullptr);
  EXPECT_EQ(env.Live().Icons, 0);
}

TEST_F(GraphicsTest, IconHandlesAreMadeOnceAndCopiesAreIndependent) {
  const Bytes red_file = testfiles::SolidIco(0xFF0000);
  const Bytes blue_file = testfiles::SolidIco(0x0000FF);
  {
    // The inner scope destroys both icons before the last check, which expects their handles to be
    // gone.
    ui::TIcon red;
    red.LoadFromIco(red_file);
    EXPECT_EQ(env.Live().Icons, 0);  // made on first use
    const HICON handle = red.Handle();
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(red.Handle(), handle);
    EXPECT_EQ(env.IconPicture(handle)->Argb, red.Image().Argb);

    ui::TIcon copy;
    copy.Assign(red);
    EXPECT_NE(copy.Handle(), handle);
    EXPECT_EQ(env.Live().Icons, 2);

    red.LoadFromIco(blue_file);  // the old handle goes, the copy keeps its picture
    EXPECT_EQ(env.IconPicture(handle), nullptr);
    EXPECT_EQ(env.Live().Icons, 1);
    EXPECT_EQ(copy.Image().Argb[1], 0xFFFF0000u);
    EXPECT_EQ(red.Image().Argb[1], 0xFF0000FFu);
    EXPECT_EQ(copy.Image().Argb[0], 0u);  // the transparent corner

    copy.Assign(copy);  // itself: nothing happens
    EXPECT_EQ(env.Live().Icons, 1);
    EXPECT_NE(copy.Handle(), nullptr);
  }
  EXPECT_EQ(env.Live().Icons, 0);
}

TEST_F(GraphicsTest, AFailedLoadKeepsThePicture) {
  const Bytes red_file = testfiles::SolidIco(0xFF0000);
  ui::TIcon icon;
  icon.LoadFromIco(red_file);
  const HICON handle = icon.Handle();
  // Three bytes are not even a whole file header. The load must refuse them before it gives up the
  // old picture, or the handle would change.
  EXPECT_THROW(icon.LoadFromIco(Bytes{1, 2, 3}), ui::Exception);
  EXPECT_EQ(icon.Handle(), handle);
  EXPECT_EQ(icon.Image().Width, 16);
}

}  // namespace
