// Checks the artwork built into the program, read back through assets::Get with a small
// BMP/ICO reader of its own, so that a fault in the files cannot hide behind a fault in the
// platform code that draws them. Each failure names the file and the figure.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "ArtworkTable.h"
#include "assets.h"
#include "texts.h"

namespace {

using Bytes = std::span<const std::uint8_t>;
using Rgb = std::array<std::uint8_t, 3>;

// ---------------------------------------------------------------------------------------
// Reading the two formats.

std::uint32_t U16(Bytes b, std::size_t at) {
  // Reads two bytes low byte first, the order both formats use. There is no bounds check here, so
  // every reader tests the length of its input before its first call.
  return b[at] | (b[at + 1] << 8);
}
std::uint32_t U32(Bytes b, std::size_t at) {
  // The halves arrive as unsigned 32-bit values, so a top byte of 0x80 or more shifts into place
  // without signed overflow.
  return U16(b, at) | (U16(b, at + 2) << 16);
}
std::int32_t I32(Bytes b, std::size_t at) {
  // Needed for heights, whose sign carries meaning: the bytes D4 FE FF FF come out as -300, a
  // top-down picture of 300 rows.
  return static_cast<std::int32_t>(U32(b, at));
}

// The common result of the readers here. A reader either fills in the size and pixels, or returns
// an image with only `error` set, so a test must check `error` before it touches pixels or
// palette. The palette stays empty for 24-bit and 32-bit images.
struct Image {
  int width = 0;
  int height = 0;
  int bits = 0;
  std::vector<std::uint8_t> pixels;  // row by row from the top: grey level or palette index
  std::vector<Rgb> palette;
  std::string error;  // the first fault found; empty when the file is sound

  // No range check: x and y must lie inside the image. In a 300-pixel-wide image, at(5, 2) is
  // element 605.
  std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Starts from a fresh image, so pixels or palette entries already gathered when a fault turns up
// are dropped and cannot be mistaken for a result.
Image Fail(std::string why) {
  Image image;
  image.error = std::move(why);
  return image;
}

// An uncompressed top-down BMP with a 40-byte header, 8 bits with a palette or 24 bits with
// red = green = blue.
Image ReadBmp(Bytes b) {
  // The 54 bytes are the 14-byte file header and the 40-byte info header. Testing the length first
  // makes every fixed-offset read below fall inside the data.
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M')
    return Fail("not a BMP");
  if (U32(b, 2) != b.size())
    return Fail("file size field " + std::to_string(U32(b, 2)));
  if (U32(b, 14) != 40)
    return Fail("header size " + std::to_string(U32(b, 14)));
  Image image;
  image.width = I32(b, 18);
  // BMP marks top-down storage with a negative height, so the sign is kept until it has been
  // checked and then dropped.
  const std::int32_t h = I32(b, 22);
  image.bits = static_cast<int>(U16(b, 28));
  if (image.width <= 0)
    return Fail("width " + std::to_string(image.width));
  // Zero is refused along with positive heights, so from here on both dimensions are above zero.
  if (h >= 0)
    return Fail("not stored top-down (height " + std::to_string(h) + ")");
  image.height = -h;
  if (U16(b, 26) != 1)
    return Fail("planes " + std::to_string(U16(b, 26)));
  if (U32(b, 30) != 0)
    return Fail("compressed (" + std::to_string(U32(b, 30)) + ")");
  if (image.bits != 8 && image.bits != 24)
    return Fail("bits per pixel " + std::to_string(image.bits));
  // Rows are padded to a multiple of four bytes. A 30-pixel row at 24 bits holds 90 bytes and
  // takes 92; a 570-pixel row at 8 bits takes 572.
  const std::size_t stride = (static_cast<std::size_t>(image.width) * image.bits / 8 + 3) / 4 * 4;
  const std::size_t data = stride * image.height;
  // The format lets uncompressed files leave this field zero; this reader insists on the real
  // number of pixel bytes, padding included.
  if (U32(b, 34) != data)
    return Fail("image size field " + std::to_string(U32(b, 34)));
  std::size_t palette_at = 54;
  std::size_t colours = 0;
  if (image.bits == 8) {
    // A colour count of zero means the full palette for the bit depth, which is 256 entries at 8
    // bits.
    colours = U32(b, 46) == 0 ? 256 : U32(b, 46);
    if (colours != 256)
      return Fail("palette of " + std::to_string(colours));
  }
  // With 24 bits there is no palette, so the pixels start at 54; with 256 four-byte entries they
  // start at 54 + 1024 = 1078.
  const std::size_t offset = palette_at + 4 * colours;
  if (U32(b, 10) != offset)
    return Fail("pixel offset " + std::to_string(U32(b, 10)));
  // The pixels must end exactly where the file ends. This equality is also what keeps the row
  // reads below within the data.
  if (offset + data != b.size())
    return Fail("pixel data of " + std::to_string(b.size() - offset) + " bytes");
  for (std::size_t i = 0; i < colours; ++i) {
    const std::size_t p = palette_at + 4 * i;
    // Palette entries are stored blue, green, red, unused; they are turned round here to match the
    // order of Rgb.
    image.palette.push_back({b[p + 2], b[p + 1], b[p]});
  }
  image.pixels.reserve(static_cast<std::size_t>(image.width) * image.height);
  for (int y = 0; y < image.height; ++y) {
    const std::size_t row = offset + stride * y;
    for (int x = 0; x < image.width; ++x) {
      if (image.bits == 8) {
        // For 8-bit files the stored value is the palette index. It equals the grey level only if
        // entry i is the grey i, which FormatAndGreyPalette requires of the background.
        image.pixels.push_back(b[row + x]);
        continue;
      }
      const std::size_t p = row + 3 * static_cast<std::size_t>(x);
      // Only one channel is kept per pixel, so the three must agree or the kept value would not
      // stand for the pixel's brightness.
      if (b[p] != b[p + 1] || b[p] != b[p + 2]) {
        return Fail("pixel (" + std::to_string(x) + "," + std::to_string(y) + ") is not grey");
      }
      image.pixels.push_back(b[p]);
    }
  }
  return image;
}

// A one-image 4-bit .ico: BITMAPINFOHEADER with doubled height, bottom-up XOR bitmap, and
// an AND mask that must be all zero (no transparent pixels).
Image ReadIco(Bytes b) {
  // The smallest length that holds the 6-byte directory header, one 16-byte entry, the 40-byte
  // info header and the sixteen 4-byte palette entries. All fixed offsets below lie within it.
  if (b.size() < 22 + 40 + 64)
    return Fail("too short for an icon");
  if (U16(b, 0) != 0 || U16(b, 2) != 1)
    return Fail("not an icon directory");
  if (U16(b, 4) != 1)
    return Fail(std::to_string(U16(b, 4)) + " images");
  // The directory stores each side in one byte, so 256 does not fit and is written as 0.
  const int w = b[6] == 0 ? 256 : b[6];
  const int h = b[7] == 0 ? 256 : b[7];
  if (b[8] != 16 || b[9] != 0)
    return Fail("directory colour count " + std::to_string(b[8]));
  if (U16(b, 10) != 1 || U16(b, 12) != 4)
    return Fail("directory planes/bit count");
  const std::size_t length = U32(b, 14);
  const std::size_t offset = U32(b, 18);
  // The single image must start right after the directory, at 6 + 16 = 22, and run to the last
  // byte of the file, with no gap and nothing left over.
  if (offset != 22 || offset + length != b.size())
    return Fail("image offset/length in directory");
  if (U32(b, 22) != 40)
    return Fail("header size " + std::to_string(U32(b, 22)));
  // The info header counts the XOR rows and the AND rows together, so a 16 by 16 icon states a
  // height of 32.
  if (I32(b, 26) != w || I32(b, 30) != 2 * h)
    return Fail("header size not width x 2 height");
  if (U16(b, 34) != 1 || U16(b, 36) != 4)
    return Fail("bits per pixel " + std::to_string(U16(b, 36)));
  if (U32(b, 38) != 0)
    return Fail("compressed");
  // Zero means the full palette, so 0 and 16 both describe the 16 entries that the offsets below
  // rely on.
  if (U32(b, 54) != 0 && U32(b, 54) != 16)
    return Fail("palette of " + std::to_string(U32(b, 54)));
  // Rows of both bitmaps are padded to 32 bits. At 16 pixels an XOR row has 64 bits and takes 8
  // bytes, while an AND row has 16 bits and takes 4.
  const std::size_t xor_stride = (static_cast<std::size_t>(w) * 4 + 31) / 32 * 4;
  const std::size_t and_stride = (static_cast<std::size_t>(w) + 31) / 32 * 4;
  const std::size_t palette_at = 22 + 40;
  const std::size_t xor_at = palette_at + 64;
  const std::size_t and_at = xor_at + xor_stride * h;
  // Checks the whole layout by its end. For 16 pixels that is 62 + 64 + 128 + 64 = 318 bytes, for
  // 32 pixels 62 + 64 + 512 + 128 = 766.
  if (and_at + and_stride * h != b.size())
    return Fail("file of " + std::to_string(b.size()) + " bytes");
  Image image;
  image.width = w;
  image.height = h;
  image.bits = 4;
  for (std::size_t i = 0; i < 16; ++i) {
    const std::size_t p = palette_at + 4 * i;
    image.palette.push_back({b[p + 2], b[p + 1], b[p]});
  }
  for (int y = 0; y < h; ++y) {
    // Rows are stored from the bottom up, so the top row of the result comes from the last stored
    // row.
    const std::size_t row = xor_at + xor_stride * (h - 1 - y);
    for (int x = 0; x < w; ++x) {
      const std::uint8_t pair = b[row + x / 2];
      // Each byte holds two pixels with the left one in the high half: 0x7F gives index 7 and then
      // index 15.
      image.pixels.push_back(x % 2 == 0 ? pair >> 4 : pair & 0x0F);
    }
  }
  // A set bit in the AND mask lets the background show through. The loop runs to the end of the
  // file, so the padding bits of each mask row must be zero as well.
  for (std::size_t i = and_at; i < b.size(); ++i) {
    if (b[i] != 0)
      return Fail("AND mask byte " + std::to_string(i - and_at) + " makes pixels transparent");
  }
  return image;
}

// Turns a missing asset into an ordinary read error, so a test reports it through the same check
// as a damaged file. The caller picks the reader with `icon`; the extension of the name is not
// looked at.
Image Load(const std::string& name, bool icon) {
  const Bytes bytes = assets::Get(name);
  if (bytes.empty())
    return Fail("not built into the program");
  return icon ? ReadIco(bytes) : ReadBmp(bytes);
}

// ---------------------------------------------------------------------------------------
// The table of what each picture index shows: picture/icon N, the lit share of the picture
// (percent of the full moon's visibly lit area), the lit side, and the icon's lit share
// (percent of the full icon's 155 non-black pixels).

enum class Side { kNone, kRight, kLeft, kWhole };

// One expectation per picture index. `number` is not unique: indices 14 and 15, 16 and 17, and 18
// and 19 share a file. `picture_share` is compared within a tolerance, `icon_share` exactly after
// rounding.
struct IndexRow {
  int index;
  int number;
  int picture_share;
  Side side;
  int icon_share;
};

// Short forms that keep the rows of kTable on one line; O is the new moon with no lit side.
constexpr Side R = Side::kRight, L = Side::kLeft, W = Side::kWhole, O = Side::kNone;

// The rows must stay in index order, because FollowTheLunation and the icon test compare each row
// with the one before it. The file numbers do not follow that order: index 25 uses number 27 and
// index 26 uses number 20.
constexpr std::array<IndexRow, 31> kTable = {{
    {1, 24, 0, O, 0},      {2, 25, 2, R, 0},    {3, 1, 4, R, 0},     {4, 2, 10, R, 8},
    {5, 3, 16, R, 17},     {6, 4, 25, R, 23},   {7, 5, 36, R, 34},   {8, 6, 39, R, 35},
    {9, 7, 47, R, 45},     {10, 8, 63, R, 62},  {11, 9, 77, R, 73},  {12, 10, 83, R, 81},
    {13, 11, 94, R, 91},   {14, 12, 98, R, 95}, {15, 12, 98, R, 95}, {16, 13, 100, W, 100},
    {17, 13, 100, W, 100}, {18, 14, 98, L, 95}, {19, 14, 98, L, 95}, {20, 15, 94, L, 89},
    {21, 16, 86, L, 85},   {22, 17, 77, L, 74}, {23, 18, 71, L, 66}, {24, 19, 59, L, 56},
    {25, 27, 48, L, 44},   {26, 20, 39, L, 35}, {27, 21, 28, L, 23}, {28, 22, 22, L, 21},
    {29, 23, 13, L, 14},   {30, 26, 4, L, 8},   {31, 28, 2, L, 0},
}};

// A picture pixel brighter than this (about 16% grey) counts as visibly lit.
constexpr int kLitGrey = 41;
// A 24-bit picture of this size needs no row padding, since 900 bytes per row is already a
// multiple of four.
constexpr int kPictureSize = 300;
// The disc does not sit in the middle of the 300-pixel picture, which would be 149.5. With the
// radius below, it spans columns and rows 17 to 277.
constexpr double kCentre = 147.0;  // disc centre, pixel index
constexpr double kRadius = 130.0;
// Leaves 1.5 pixels past the radius for the soft edge of the disc; beyond that the sky must be
// exactly black.
constexpr double kBlackBeyond = 131.5;
// Used for the pictures and again for the sized icons at 64 pixels, which are compared with the
// same column of kTable.
constexpr double kShareTolerance = 3.0;  // percentage points
// The divisor for every 16-pixel icon share. It is close to the area of a disc of radius 7, about
// 154, and FullAndBlackIcons checks it against the icon itself.
constexpr int kFullIconPixels = 155;

std::string PictureName(int n) {
  return "moon/Image" + std::to_string(n) + ".bmp";
}
std::string IconName(int n) {
  return "icons/TrayIcon" + std::to_string(n) + ".ico";
}

// What one pass over a picture yields. The four limb positions stay -1 when no lit pixel lies on
// the centre row or column, and the centroid stays 0 when nothing is lit at all.
struct PictureFigures {
  int lit = 0;  // pixels above kLitGrey
  int brightest = 0;
  int stray = 0;  // non-black pixels beyond kBlackBeyond
  double centroid_x = 0, centroid_y = 0;
  int first_lit_x = -1, last_lit_x = -1;  // along the centre row
  int first_lit_y = -1, last_lit_y = -1;  // along the centre column
};

// Gathers all figures in one scan. The centroid fields hold plain sums of coordinates during the
// loop and become averages only after it.
PictureFigures Measure(const Image& image) {
  PictureFigures f;
  const int c = static_cast<int>(kCentre);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const int v = image.at(x, y);
      f.brightest = std::max(f.brightest, v);
      // Tests against zero and not against kLitGrey, so even a grey too faint to count as lit is
      // reported when it lies in the sky.
      if (v != 0 && std::hypot(x - kCentre, y - kCentre) > kBlackBeyond)
        ++f.stray;
      if (v <= kLitGrey)
        continue;
      ++f.lit;
      f.centroid_x += x;
      f.centroid_y += y;
      // The scan runs left to right and top to bottom, so the first hit is kept and the last is
      // overwritten each time, which leaves the two ends of the lit stretch. Dark gaps between
      // them do not show.
      if (y == c) {
        if (f.first_lit_x < 0)
          f.first_lit_x = x;
        f.last_lit_x = x;
      }
      if (x == c) {
        if (f.first_lit_y < 0)
          f.first_lit_y = y;
        f.last_lit_y = y;
      }
    }
  }
  // A new moon has no lit pixels; without this test the centroid would be 0 / 0.
  if (f.lit > 0) {
    f.centroid_x /= f.lit;
    f.centroid_y /= f.lit;
  }
  return f;
}

// Expresses lit areas as a percentage of picture 13, the full moon, so the shares do not depend on
// how much of the disc's dim edge falls below kLitGrey.
class MoonPictures : public ::testing::Test {
 protected:
  // Runs once before the first test of this suite. An unreadable full moon leaves the count at 0,
  // which PhaseOfEachIndex turns into a failure before it divides by it.
  static void SetUpTestSuite() {
    const Image full = Load(PictureName(13), false);
    full_lit_ = full.error.empty() ? Measure(full).lit : 0;
  }
  static double Share(const PictureFigures& f) { return 100.0 * f.lit / full_lit_; }
  static inline int full_lit_ = 0;
};

// Compares the program's own mapping from index to file number with kTable, so that the picture
// and icon tests below check the files the program would pick.
TEST(ArtworkTable, MatchesTheWindowsTable) {
  for (const IndexRow& row : kTable) {
    EXPECT_EQ(artwork::NumberOfIndex(row.index), row.number) << "index " << row.index;
  }
}

TEST_F(MoonPictures, FormatAndBlackSky) {
  // Goes over file numbers rather than indices, so each file is looked at once even where two
  // indices share it.
  for (int n = 1; n <= artwork::kArtworkCount; ++n) {
    const std::string name = PictureName(n);
    const Image image = Load(name, false);
    // Has to stop the test: after a failed read the image holds no pixels for the measurements
    // below.
    ASSERT_EQ(image.error, "") << name;
    EXPECT_EQ(image.bits, 24) << name << ": bits per pixel";
    ASSERT_EQ(image.width, kPictureSize) << name << ": width";
    ASSERT_EQ(image.height, kPictureSize) << name << ": height";
    // 54 header bytes and 300 x 300 x 3 pixel bytes, 270054 in all.
    EXPECT_EQ(assets::Get(name).size(), 54u + 3u * kPictureSize * kPictureSize)
        << name << ": file size";
    EXPECT_EQ(Measure(image).stray, 0)
        << name << ": non-black pixels beyond radius " << kBlackBeyond;
  }
}

// Pins down the geometry that the other picture tests take for granted. Centroid, width, height
// and area are checked together, because a disc with a piece missing could still have the right
// extent along its two centre lines.
TEST_F(MoonPictures, FullMoonDisc) {
  const Image image = Load(PictureName(13), false);
  ASSERT_EQ(image.error, "");
  const PictureFigures f = Measure(image);
  EXPECT_NEAR(f.centroid_x, kCentre, 0.75) << "Image13: disc centre x";
  EXPECT_NEAR(f.centroid_y, kCentre, 0.75) << "Image13: disc centre y";
  // Both ends count, hence the + 1: lit from column 17 to 277 is 261 pixels, against an expected
  // 260 give or take 4.
  EXPECT_NEAR(f.last_lit_x - f.first_lit_x + 1, 2 * kRadius, 4) << "Image13: diameter across";
  EXPECT_NEAR(f.last_lit_y - f.first_lit_y + 1, 2 * kRadius, 4) << "Image13: diameter down";
  // The disc is round: its lit area is that of a circle of the same diameter.
  EXPECT_NEAR(f.lit, std::numbers::pi * kRadius * kRadius,
              0.02 * std::numbers::pi * kRadius * kRadius)
      << "Image13: lit area";
}

TEST_F(MoonPictures, PhaseOfEachIndex) {
  // Share divides by this count, so the test stops here when the full moon could not be measured.
  ASSERT_GT(full_lit_, 0) << "Image13 unreadable";
  for (const IndexRow& row : kTable) {
    const std::string name = PictureName(row.number);
    const Image image = Load(name, false);
    ASSERT_EQ(image.error, "") << name;
    const PictureFigures f = Measure(image);
    // Adds the index to every failure in this round of the loop, which the file name alone cannot
    // give where two indices share a picture.
    SCOPED_TRACE("index " + std::to_string(row.index) + ", " + name);
    EXPECT_NEAR(Share(f), row.picture_share, kShareTolerance) << name << ": lit share";
    // Means nothing for a new moon, whose centroid stays 0; the kNone case below does not use it.
    const double dx = f.centroid_x - kCentre;
    switch (row.side) {
      case Side::kNone:
        // Stricter than the share, which counts only pixels above kLitGrey: here not even a faint
        // grey is allowed.
        EXPECT_EQ(f.brightest, 0) << name << ": brightest grey of the new moon";
        break;
      case Side::kRight:
        // The centroid tells which side is lit, and the limb check below ties the light to the rim
        // on the centre row, near column 277.
        EXPECT_GT(dx, 2.0) << name << ": lit centroid left of the centre";
        // The lit limb lies on the disc's rim.
        EXPECT_NEAR(f.last_lit_x, kCentre + kRadius, 2.5) << name << ": right limb";
        break;
      case Side::kLeft:
        EXPECT_LT(dx, -2.0) << name << ": lit centroid right of the centre";
        // The mirror of the right-hand case: the first lit pixel of the centre row must lie near
        // column 17.
        EXPECT_NEAR(f.first_lit_x, kCentre - kRadius, 2.5) << name << ": left limb";
        break;
      case Side::kWhole:
        EXPECT_NEAR(dx, 0.0, 0.75) << name << ": lit centroid";
        break;
    }
  }
}

// These two pictures have a lit share of 2, which the tolerance of 3 points cannot tell from 0.
// Their peak grey is therefore checked exactly.
TEST_F(MoonPictures, HairlinesAreFaint) {
  const struct {
    int number;
    int brightest;
  } kHairlines[] = {{25, 155}, {28, 167}};
  for (const auto& h : kHairlines) {
    const std::string name = PictureName(h.number);
    const Image image = Load(name, false);
    ASSERT_EQ(image.error, "") << name;
    EXPECT_EQ(Measure(image).brightest, h.brightest) << name << ": brightest grey";
  }
}

// Along a lunation the lit part grows to full (indices 16 and 17) and shrinks after it, so a
// file swapped with a neighbour shows as a step the wrong way even within the tolerance.
TEST_F(MoonPictures, FollowTheLunation) {
  double previous = -1.0;
  for (const IndexRow& row : kTable) {
    const Image image = Load(PictureName(row.number), false);
    ASSERT_EQ(image.error, "") << PictureName(row.number);
    const double share = Share(Measure(image));
    // The first row has nothing before it to compare with and only sets the starting value.
    if (row.index == 1) {
      previous = share;
      continue;
    }
    // Equal shares pass, because neighbouring indices can use the same file. Index 17 falls in
    // neither branch; it only becomes the value that index 18 must not exceed.
    if (row.index <= 16) {
      EXPECT_GE(share, previous) << "index " << row.index << " (Image" << row.number
                                 << "): lit share falls while waxing";
    } else if (row.index >= 18) {
      EXPECT_LE(share, previous) << "index " << row.index << " (Image" << row.number
                                 << "): lit share grows while waning";
    }
    previous = share;
  }
}

// ---------------------------------------------------------------------------------------
// Icons.

constexpr std::array<Rgb, 16> kStandardPalette = {{
    {0, 0, 0},
    {128, 0, 0},
    {0, 128, 0},
    {128, 128, 0},
    {0, 0, 128},
    {128, 0, 128},
    {0, 128, 128},
    {192, 192, 192},
    {128, 128, 128},
    {255, 0, 0},
    {0, 255, 0},
    {255, 255, 0},
    {0, 0, 255},
    {255, 0, 255},
    {0, 255, 255},
    {255, 255, 255},
}};
// Positions in kStandardPalette, not brightness levels: silver, 7, is the lighter (192) and grey,
// 8, the darker (128).
constexpr std::uint8_t kBlack = 0, kSilver = 7, kGrey = 8, kWhite = 15;

bool IsMoonColour(std::uint8_t i) {
  return i == kBlack || i == kSilver || i == kGrey || i == kWhite;
}

// `lit` counts every non-black pixel, foreign colours included, and unlike the pictures uses no
// brightness threshold. `centroid_x` stays 0 for a black icon, so it must not be read when `lit`
// is 0.
struct IconFigures {
  int lit = 0;
  int off_disc = 0;  // non-black pixels outside the 14-pixel disc
  int foreign = 0;   // pixels in a colour other than black, grey, silver, white
  int grey = 0, silver = 0, white = 0;
  double centroid_x = 0;
};

// Centre and radius are passed in because the same count serves two sizes. Pixel indices 0 to 15
// have their middle at 7.5, and 0 to 31 at 15.5.
IconFigures MeasureIcon(const Image& image, double centre, double radius) {
  IconFigures f;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const std::uint8_t v = image.at(x, y);
      if (!IsMoonColour(v))
        ++f.foreign;
      if (v == kBlack)
        continue;
      ++f.lit;
      f.centroid_x += x;
      // Each comparison adds 0 or 1, so the three counters add up to `lit` when no foreign colour
      // is present.
      f.grey += v == kGrey;
      f.silver += v == kSilver;
      f.white += v == kWhite;
      if (std::hypot(x - centre, y - centre) > radius)
        ++f.off_disc;
    }
  }
  if (f.lit > 0)
    f.centroid_x /= f.lit;
  return f;
}

TEST(TrayIcons, FormatAndPalette) {
  for (int n = 1; n <= artwork::kArtworkCount; ++n) {
    const std::string name = IconName(n);
    const Image image = Load(name, true);
    ASSERT_EQ(image.error, "") << name;
    EXPECT_EQ(image.width, 16) << name << ": width";
    EXPECT_EQ(image.height, 16) << name << ": height";
    // 22 bytes of directory, 40 of header, 64 of palette, 128 of pixels and 64 of mask.
    EXPECT_EQ(assets::Get(name).size(), 318u) << name << ": file size";
    for (std::size_t i = 0; i < kStandardPalette.size(); ++i) {
      // The colour checks work on palette indices, so they say something about real colours only
      // when every entry holds its standard value.
      EXPECT_EQ(image.palette[i], kStandardPalette[i]) << name << ": palette entry " << i;
    }
    EXPECT_EQ(MeasureIcon(image, 7.5, 7.0).foreign, 0)
        << name << ": pixels not black, grey, silver or white";
  }
}

TEST(TrayIcons, PhaseOfEachIndex) {
  int previous = -1;
  for (const IndexRow& row : kTable) {
    const std::string name = IconName(row.number);
    const Image image = Load(name, true);
    ASSERT_EQ(image.error, "") << name;
    SCOPED_TRACE("index " + std::to_string(row.index) + ", " + name);
    const IconFigures f = MeasureIcon(image, 7.5, 7.0);
    // The rounded share must match exactly, which still leaves a pixel or so of play: a share of 8
    // is met by 12 pixels (7.7%) and by 13 (8.4%).
    EXPECT_EQ(static_cast<int>(std::lround(100.0 * f.lit / kFullIconPixels)), row.icon_share)
        << name << ": icon lit share from " << f.lit << " non-black pixels";
    EXPECT_EQ(f.off_disc, 0) << name << ": non-black pixels outside the 14-pixel disc";
    // Indices 2, 3 and 31 have a lit side in the picture but an all-black icon. Their centroid
    // would read 0, so they are left out.
    if (f.lit > 0 && row.side == Side::kRight) {
      EXPECT_GT(f.centroid_x, 7.5) << name << ": lit side";
    }
    if (f.lit > 0 && row.side == Side::kLeft) {
      EXPECT_LT(f.centroid_x, 7.5) << name << ": lit side";
    }
    // The 13-pixel limit separates the thinnest crescents, share 8 with 12 or 13 pixels, from the
    // next ones, share 13.5 and up with at least 21.
    if (f.lit > 0 && f.lit <= 13) {
      EXPECT_EQ(f.grey, f.lit) << name << ": a one-pixel arc is all grey";
    }
    if (f.lit > 13) {
      EXPECT_GT(f.grey + f.silver, 0) << name << ": no grey or silver";
      EXPECT_GT(f.silver + f.white, 0) << name << ": no silver or white";
    }
    // Starting from -1 lets the first row pass with no lit pixels. As with the pictures, equal
    // counts are accepted and index 17 is only carried forward.
    if (row.index <= 16) {
      EXPECT_GE(f.lit, previous) << name << ": lit pixels fall while waxing";
    } else if (row.index >= 18) {
      EXPECT_LE(f.lit, previous) << name << ": lit pixels grow while waning";
    }
    previous = f.lit;
  }
}

TEST(TrayIcons, FullAndBlackIcons) {
  const Image full = Load(IconName(13), true);
  ASSERT_EQ(full.error, "");
  EXPECT_EQ(MeasureIcon(full, 7.5, 7.0).lit, kFullIconPixels) << "TrayIcon13: non-black pixels";
  const Bytes black = assets::Get(IconName(24));
  // The file numbers behind indices 1, 2, 3 and 31, whose icon share in kTable is 0.
  for (const int n : {24, 25, 1, 28}) {
    const Bytes b = assets::Get(IconName(n));
    // The four-iterator form also compares the lengths. Two missing files would count as equal
    // here; the Load below catches that case.
    EXPECT_TRUE(std::equal(b.begin(), b.end(), black.begin(), black.end()))
        << IconName(n) << ": differs from TrayIcon24";
    const Image image = Load(IconName(n), true);
    ASSERT_EQ(image.error, "") << IconName(n);
    EXPECT_EQ(MeasureIcon(image, 7.5, 7.0).lit, 0) << IconName(n) << ": non-black pixels";
  }
}

// ---------------------------------------------------------------------------------------
// The sized phase icons: icon N at every tray size, the 16-pixel image the layout's own.

struct IcoEntry {
  // One image of a sized icon. The two spans point into the bytes given to ReadSizedIco and own
  // nothing, so those bytes must outlive the entry. `decoded` is filled by the fixture, and only
  // from the second image on; for the first it stays an empty image without an error.
  int size = 0;
  int bits = 0;
  Bytes entry;  // the 16-byte directory entry
  Bytes image;  // the image's bytes, as the entry points at them
  Image decoded;
};

// As with Image, a set `error` means that `entries` is empty, since SizedFail starts from a new
// object.
struct SizedIco {
  std::vector<IcoEntry> entries;
  std::string error;
};

SizedIco SizedFail(std::string why) {
  SizedIco ico;
  ico.error = std::move(why);
  return ico;
}

// A 32-bit image of a sized icon: BITMAPINFOHEADER with doubled height, bottom-up BGRA rows
// that must be grey and opaque, and an AND mask that must be all zero.
Image ReadBgraImage(Bytes b, int size) {
  const std::size_t pixels = static_cast<std::size_t>(size) * size;
  const std::size_t and_stride = (static_cast<std::size_t>(size) + 31) / 32 * 4;
  // The exact length is checked before any field is read, so the header, pixel and mask reads
  // below stay inside the span. At 64 pixels it is 40 + 16384 + 512 = 16936 bytes.
  if (b.size() != 40 + 4 * pixels + and_stride * size)
    return Fail("image of " + std::to_string(b.size()) + " bytes");
  if (U32(b, 0) != 40 || I32(b, 4) != size || I32(b, 8) != 2 * size)
    return Fail("header size or dimensions");
  if (U16(b, 12) != 1 || U16(b, 14) != 32 || U32(b, 16) != 0)
    return Fail("planes, bits per pixel or compression");
  Image image;
  image.width = image.height = size;
  image.bits = 32;
  for (int y = 0; y < size; ++y) {
    // The top row of the result is the last one stored; 32-bit rows need no padding.
    const std::size_t row = 40 + 4 * static_cast<std::size_t>(size) * (size - 1 - y);
    for (int x = 0; x < size; ++x) {
      const std::size_t p = row + 4 * static_cast<std::size_t>(x);
      const std::string at = "(" + std::to_string(x) + "," + std::to_string(y) + ")";
      if (b[p] != b[p + 1] || b[p] != b[p + 2])
        return Fail("pixel " + at + " is not grey");
      // Alpha is checked apart from the mask, as a 32-bit icon can be made see-through by either.
      if (b[p + 3] != 255)
        return Fail("pixel " + at + " is not opaque");
      image.pixels.push_back(b[p]);
    }
  }
  for (std::size_t i = 40 + 4 * pixels; i < b.size(); ++i) {
    if (b[i] != 0)
      return Fail("AND mask byte " + std::to_string(i - 40 - 4 * pixels) + " is set");
  }
  return image;
}

SizedIco ReadSizedIco(Bytes b) {
  if (b.size() < 6 || U16(b, 0) != 0 || U16(b, 2) != 1)
    return SizedFail("not an icon directory");
  const std::size_t count = U16(b, 4);
  // The whole directory must be present before the loop reads its entries.
  if (b.size() < 6 + 16 * count)
    return SizedFail("directory of " + std::to_string(count) + " runs past the file");
  SizedIco ico;
  std::size_t next = 6 + 16 * count;  // images follow the directory back to back
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t e = 6 + 16 * i;
    IcoEntry entry;
    entry.size = b[e] == 0 ? 256 : b[e];
    // Compares the raw bytes, so a 256-pixel image, stored as 0 and 0, passes too.
    if (b[e + 1] != b[e])
      return SizedFail("image " + std::to_string(i) + " is not square");
    // The depth as the directory states it; ReadBgraImage checks the image's own header
    // separately.
    entry.bits = static_cast<int>(U16(b, e + 6));
    const std::size_t length = U32(b, e + 8);
    const std::size_t offset = U32(b, e + 12);
    // Requiring each image to start where the last one ended rules out gaps, overlaps and shared
    // images. With the bound on the end it also makes the two subspan calls valid.
    if (offset != next || offset + length > b.size())
      return SizedFail("image " + std::to_string(i) + " offset/length in directory");
    next = offset + length;
    entry.entry = b.subspan(e, 16);
    entry.image = b.subspan(offset, length);
    ico.entries.push_back(entry);
  }
  // Catches bytes that no directory entry accounts for. With a count of zero, anything after the
  // 6-byte header fails here.
  if (next != b.size())
    return SizedFail(std::to_string(b.size() - next) + " bytes after the last image");
  return ico;
}

std::string SizedIconName(int n) {
  return "icons/sized/TrayIcon" + std::to_string(n) + ".ico";
}

// Lit pixels, lit pixels beyond the disc, and the lit centroid's offset from the centre, of
// a sized image whose disc has a radius of 7/16 of the side.
struct SizedFigures {
  // Three thresholds side by side: `lit` needs more than kLitGrey, `nonblack` takes any grey above
  // 0, and `stray` takes any grey above 0 more than a pixel outside the disc.
  int lit = 0;
  int nonblack = 0;
  int stray = 0;
  double centroid_dx = 0;
};

SizedFigures MeasureSized(const Image& image) {
  SizedFigures f;
  // Both figures scale with the side: at 16 pixels the centre is 7.5 and the radius 7, at 64
  // pixels 31.5 and 28.
  const double centre = (image.width - 1) / 2.0;
  const double radius = image.width * 7.0 / 16.0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const int v = image.at(x, y);
      f.nonblack += v > 0;
      if (v > 0 && std::hypot(x - centre, y - centre) > radius + 1.0)
        ++f.stray;
      if (v > kLitGrey) {
        ++f.lit;
        f.centroid_dx += x - centre;
      }
    }
  }
  if (f.lit > 0)
    f.centroid_dx /= f.lit;
  return f;
}

// Every sized icon, parsed: its images in the order of kTrayIconSizes, each 32-bit image
// decoded; fails the test when a file does not parse.
class SizedTrayIcons : public ::testing::Test {
 protected:
  // Runs once for the suite. Faults are only stored here, in `error` of the file or of the decoded
  // image, and the tests assert on them before they use the data.
  static void SetUpTestSuite() {
    for (int n = 1; n <= artwork::kArtworkCount; ++n) {
      icons_[n] = ReadSizedIco(assets::SizedTrayIcon(n));
      // Starts at 1 because the first image is the 4-bit one, which ReadBgraImage would refuse.
      for (std::size_t i = 1; i < icons_[n].entries.size(); ++i) {
        IcoEntry& e = icons_[n].entries[i];
        e.decoded = ReadBgraImage(e.image, e.size);
      }
    }
  }
  // Indexed by file number, which starts at 1, so slot 0 stays empty and the array has one element
  // more than there are files.
  static inline std::array<SizedIco, artwork::kArtworkCount + 1> icons_;
};

TEST_F(SizedTrayIcons, SizesInOrderAndTheLayoutsIconFirst) {
  // Numbers just outside the valid range, on either side, must give an empty span.
  EXPECT_TRUE(assets::SizedTrayIcon(0).empty());
  EXPECT_TRUE(assets::SizedTrayIcon(artwork::kArtworkCount + 1).empty());
  for (int n = 1; n <= artwork::kArtworkCount; ++n) {
    const std::string name = SizedIconName(n);
    const Bytes bytes = assets::SizedTrayIcon(n);
    const Bytes named = assets::Get(name);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), named.begin(), named.end()))
        << name << ": SizedTrayIcon(" << n << ") is another file";
    const SizedIco& ico = icons_[n];
    ASSERT_EQ(ico.error, "") << name;
    // Stops on a wrong count, since the loop below uses the same position in both lists.
    ASSERT_EQ(ico.entries.size(), assets::kTrayIconSizes.size()) << name << ": images";
    for (std::size_t i = 0; i < ico.entries.size(); ++i) {
      const IcoEntry& e = ico.entries[i];
      EXPECT_EQ(e.size, assets::kTrayIconSizes[i]) << name << ": image " << i << " size";
      EXPECT_EQ(e.bits, i == 0 ? 4 : 32) << name << ": image " << i << " bits per pixel";
      if (i > 0) {
        EXPECT_EQ(e.decoded.error, "") << name << ": " << e.size << " px";
      }
    }
    // The layout's icon: its directory entry but for the offset, and its image, byte for byte.
    const Bytes layout = assets::Get(IconName(n));
    // The comparisons below skip 6 and 22 bytes into this file, so its length has to be right
    // first.
    ASSERT_EQ(layout.size(), 318u) << IconName(n);
    const IcoEntry& first = ico.entries[0];
    // Covers size, colour count, planes, depth and length. The last four bytes, the offset, must
    // differ: the image sits at 22 in the single icon but behind a longer directory here.
    EXPECT_TRUE(std::equal(first.entry.begin(), first.entry.begin() + 12, layout.begin() + 6))
        << name << ": 16 px directory entry differs from " << IconName(n) << "'s";
    EXPECT_TRUE(
        std::equal(first.image.begin(), first.image.end(), layout.begin() + 22, layout.end()))
        << name << ": 16 px image differs from " << IconName(n);
  }
}

// Icons black at 16 px (indices 1, 2, 3 and 31) stay black at every size; the others are
// lit at every size, on the 16 px icon's side of the centre, and dark beyond the disc.
TEST_F(SizedTrayIcons, BlackStaysBlackAndTheLitSideHolds) {
  for (int n = 1; n <= artwork::kArtworkCount; ++n) {
    const std::string name = SizedIconName(n);
    const SizedIco& ico = icons_[n];
    ASSERT_EQ(ico.error, "") << name;
    ASSERT_EQ(ico.entries.size(), assets::kTrayIconSizes.size()) << name;
    const Image small = Load(IconName(n), true);
    ASSERT_EQ(small.error, "") << IconName(n);
    const IconFigures base = MeasureIcon(small, 7.5, 7.0);
    // For a black icon this comes out as -7.5 and means nothing; the branch for `base.lit == 0`
    // leaves the round before it is used.
    const double base_dx = base.centroid_x - 7.5;
    for (std::size_t i = 1; i < ico.entries.size(); ++i) {
      const Image& image = ico.entries[i].decoded;
      ASSERT_EQ(image.error, "") << name;
      SCOPED_TRACE(name + " at " + std::to_string(image.width) + " px");
      const SizedFigures f = MeasureSized(image);
      if (base.lit == 0) {
        // Counts every grey above 0, so a trace too dim to be called lit still fails.
        EXPECT_EQ(f.nonblack, 0) << "non-black pixels in an icon black at 16 px";
        continue;
      }
      EXPECT_GT(f.lit, 0) << "no lit pixels";
      EXPECT_EQ(f.stray, 0) << "non-black pixels beyond the disc";
      // The full icon is centred; the others lie to the same side as at 16 px.
      if (base.lit == kFullIconPixels) {
        // The allowance grows with the image, up to 2 pixels at 64.
        EXPECT_NEAR(f.centroid_dx, 0.0, image.width / 32.0) << "full disc off centre";
      } else {
        // The product is positive only when both offsets have the same sign. -6 and -2.5 give 15
        // and pass; opposite sides or an offset of exactly zero fail.
        EXPECT_GT(f.centroid_dx * base_dx, 0.0)
            << "lit centroid at " << f.centroid_dx << " from the centre, at 16 px " << base_dx;
      }
    }
  }
}

// At 64 px the lit share (of the full icon's lit pixels at 64 px) is the picture's, which the
// sized icon is made from, and so close to the 16 px icon's: the two tables differ by up to
// 6 points (TrayIcon18: 66% of the icon's pixels, 71% of the picture's).
TEST_F(SizedTrayIcons, LitShareAt64) {
  constexpr double kIconTolerance = 8.0;  // percentage points
  const IcoEntry& full = icons_[13].entries.back();
  // The last image has to be the 64-pixel one, as the disc radius of 28 used below belongs to that
  // size.
  ASSERT_EQ(full.size, 64);
  ASSERT_EQ(full.decoded.error, "");
  const int full_lit = MeasureSized(full.decoded).lit;
  // Guards the divisor used for every share below: at least 90% of the disc's area of about 2463
  // pixels must be lit.
  ASSERT_GT(full_lit, 0.9 * std::numbers::pi * 28 * 28) << "TrayIcon13 at 64 px: lit pixels";
  for (const IndexRow& row : kTable) {
    const std::string name = SizedIconName(row.number);
    ASSERT_EQ(icons_[row.number].error, "") << name;
    ASSERT_EQ(icons_[row.number].entries.size(), assets::kTrayIconSizes.size()) << name;
    const IcoEntry& big = icons_[row.number].entries.back();
    ASSERT_EQ(big.decoded.error, "") << name;
    const Image small = Load(IconName(row.number), true);
    ASSERT_EQ(small.error, "") << IconName(row.number);
    // Worked out from the icon itself and not taken from `icon_share`, so the rounding in kTable
    // does not eat into the tolerance.
    const double want = 100.0 * MeasureIcon(small, 7.5, 7.0).lit / kFullIconPixels;
    const double got = 100.0 * MeasureSized(big.decoded).lit / full_lit;
    EXPECT_NEAR(got, want, kIconTolerance) << name << ": lit share at 64 px against 16 px";
    // Icons that are black at 16 pixels stay black at 64 although their pictures show a little
    // light. Index 3 has a picture share of 4, so comparing it with 0 would exceed the tolerance
    // of 3.
    if (want > 0) {
      EXPECT_NEAR(got, row.picture_share, kShareTolerance)
          << name << ": lit share at 64 px against the picture's";
    }
  }
}

TEST(WindowIcon, CrescentLitOnTheLeft) {
  const std::string name = "icons/Vellomira.ico";
  const Image image = Load(name, true);
  ASSERT_EQ(image.error, "") << name;
  EXPECT_EQ(image.width, 32) << name << ": width";
  EXPECT_EQ(image.height, 32) << name << ": height";
  // 126 bytes of directory, header and palette, 512 of pixels and 128 of mask.
  EXPECT_EQ(assets::Get(name).size(), 766u) << name << ": file size";
  for (std::size_t i = 0; i < kStandardPalette.size(); ++i) {
    EXPECT_EQ(image.palette[i], kStandardPalette[i]) << name << ": palette entry " << i;
  }
  // The radius of 16 reaches the edges of the image; `off_disc` is not checked for this icon.
  const IconFigures f = MeasureIcon(image, 15.5, 16.0);
  EXPECT_EQ(f.foreign, 0) << name << ": pixels not black, grey, silver or white";
  EXPECT_GT(f.grey, 0) << name << ": grey pixels";
  EXPECT_GT(f.silver, 0) << name << ": silver pixels";
  EXPECT_GT(f.white, 0) << name << ": white pixels";
  EXPECT_LT(f.centroid_x, 15.5 - 3.0) << name << ": crescent not left of the centre";

  // Upright: taller than wide; lit on the left: in every row the leftmost pixel is the
  // brightest edge, never grey when the row also holds silver or white.
  int top = 32, bottom = -1, left = 32, right = -1;
  // Finds the bounding box of the non-black pixels. The limits start reversed, so the first such
  // pixel sets all four.
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      if (image.at(x, y) == kBlack)
        continue;
      top = std::min(top, y);
      bottom = std::max(bottom, y);
      left = std::min(left, x);
      right = std::max(right, x);
    }
  }
  EXPECT_GT(bottom - top, 2 * (right - left))
      << name << ": crescent height " << bottom - top + 1 << " against width " << right - left + 1;
  // Sums the columns of white and of grey pixels over the whole icon; divided by their counts
  // these give the mean column of each colour. With a count of zero the division yields NaN or
  // infinity rather than trapping, and the colour checks above have already reported it.
  double white_x = 0, grey_x = 0;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      white_x += image.at(x, y) == kWhite ? x : 0;
      grey_x += image.at(x, y) == kGrey ? x : 0;
    }
  }
  EXPECT_LT(white_x / f.white, grey_x / f.grey)
      << name << ": white lies right of grey (lit on the right)";
}

// ---------------------------------------------------------------------------------------
// The four phase symbols.

struct Symbol {
  // `side` selects which set of checks the picture goes through.
  const char* name;
  Side side;
};

TEST(PhaseSymbols, Phases) {
  const Symbol kSymbols[] = {{"newimg.bmp", Side::kNone},
                             {"firstimg.bmp", Side::kRight},
                             {"fullimg.bmp", Side::kWhole},
                             {"lastimg.bmp", Side::kLeft}};
  // The middle of pixel indices 0 to 29. The disc leaves a little over a pixel free on every side.
  constexpr double kSymbolCentre = 14.5, kSymbolRadius = 13.0;
  // About 265 pixels, the unit in which the lit and dark limits below are given.
  const double half_disc = std::numbers::pi * kSymbolRadius * kSymbolRadius / 2;
  for (const Symbol& s : kSymbols) {
    const Image image = Load(s.name, false);
    ASSERT_EQ(image.error, "") << s.name;
    EXPECT_EQ(image.bits, 24) << s.name << ": bits per pixel";
    ASSERT_EQ(image.width, 30) << s.name << ": width";
    ASSERT_EQ(image.height, 30) << s.name << ": height";
    int left = 0, right = 0, brightest = 0, stray = 0, ring = 0, nonblack = 0;
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 30; ++x) {
        const int v = image.at(x, y);
        const double r = std::hypot(x - kSymbolCentre, y - kSymbolCentre);
        brightest = std::max(brightest, v);
        if (v > 0 && r > kSymbolRadius + 1.0)
          ++stray;
        if (v > 0)
          ++nonblack;
        // Counts the outer band, from two pixels inside the radius outwards, where the outline of
        // the new moon must lie.
        if (v > 0 && r >= kSymbolRadius - 2.0)
          ++ring;
        // The conditional picks the variable to increase. Columns 0 to 14 count as left and 15 to
        // 29 as right, 15 on each side of the centre at 14.5.
        if (v > kLitGrey)
          (x < 15 ? left : right) += 1;
      }
    }
    EXPECT_EQ(stray, 0) << s.name << ": non-black pixels outside the disc";
    switch (s.side) {
      case Side::kNone:
        EXPECT_LE(brightest, 43) << s.name << ": brightest grey of the outline";
        EXPECT_GT(brightest, 0) << s.name << ": no outline";
        // Equal only if every non-black pixel lies in the outer band, so the inside of the new
        // moon must be fully black.
        EXPECT_EQ(ring, nonblack) << s.name << ": grey inside the outline";
        EXPECT_GT(ring, 60) << s.name << ": outline pixels";
        break;
      case Side::kRight:
      case Side::kLeft: {
        // One set of limits serves both quarters, with the halves swapped: at least about 159 lit
        // pixels on the lit side and at most about 13 on the dark one.
        const int lit = s.side == Side::kRight ? right : left;
        const int dark = s.side == Side::kRight ? left : right;
        EXPECT_GT(lit, 0.6 * half_disc) << s.name << ": lit pixels in the lit half";
        EXPECT_LT(dark, 0.05 * half_disc) << s.name << ": lit pixels in the dark half";
        break;
      }
      case Side::kWhole:
        EXPECT_GT(left + right, 0.9 * 2 * half_disc) << s.name << ": lit pixels";
        // The total alone could be met by a disc with its dark part on one side; the halves may
        // differ by about 13 pixels at most.
        EXPECT_NEAR(left, right, 0.05 * half_disc) << s.name << ": halves unevenly lit";
        break;
    }
  }
}

// ---------------------------------------------------------------------------------------
// The background.

class Background : public ::testing::Test {
 protected:
  // Loads the file afresh for each test. A fatal failure in SetUp makes the framework skip the
  // test body, so the tests need not check `error` again.
  void SetUp() override {
    image_ = Load("background.bmp", false);
    ASSERT_EQ(image_.error, "") << "background.bmp";
  }
  // The box is half open: column x1 and row y1 are not included. It must hold at least one pixel
  // and lie inside the image, as neither is checked.
  double Mean(int x0, int y0, int x1, int y1) const {
    double sum = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) sum += image_.at(x, y);
    }
    return sum / ((x1 - x0) * (y1 - y0));
  }
  double RowMean(int y) const { return Mean(0, y, image_.width, y + 1); }
  Image image_;
};

TEST_F(Background, FormatAndGreyPalette) {
  EXPECT_EQ(image_.bits, 8) << "background.bmp: bits per pixel";
  EXPECT_EQ(image_.width, 570) << "background.bmp: width";
  EXPECT_EQ(image_.height, 339) << "background.bmp: height";
  ASSERT_EQ(image_.palette.size(), 256u);
  for (int i = 0; i < 256; ++i) {
    const auto g = static_cast<std::uint8_t>(i);
    // With entry i equal to grey i, the palette indices held in `image_` are grey levels, which is
    // what lets Mean and the other tests use them directly.
    EXPECT_EQ(image_.palette[i], (Rgb{g, g, g})) << "background.bmp: palette entry " << i;
  }
}

TEST_F(Background, NightUpperLeftDayLowerRight) {
  // The boxes below are fixed numbers for this size and at() does not check its range, so another
  // size has to stop the test.
  ASSERT_EQ(image_.width, 570);
  ASSERT_EQ(image_.height, 339);
  // Sky over the upper left: the corner well beyond the terminator is black.
  EXPECT_LT(Mean(0, 0, 150, 100), 3.0) << "background.bmp: upper-left corner mean grey";
  // The terminator runs from the lower left to the upper right: the ground darkens toward it.
  const double night = Mean(0, 0, 285, 170);
  // 285 and 170 split the picture into quarters; this one is the reference that the lower-left and
  // upper-right quarters must stay below.
  const double day = Mean(285, 170, 570, 339);
  EXPECT_LT(night, 25.0) << "background.bmp: upper-left quarter mean grey";
  EXPECT_GT(day, 60.0) << "background.bmp: lower-right quarter mean grey";
  EXPECT_LT(Mean(0, 170, 285, 339), day)
      << "background.bmp: lower-left quarter brighter than the lower right";
  EXPECT_LT(Mean(285, 0, 570, 170), day)
      << "background.bmp: upper-right quarter brighter than the lower right";
}

// Every third row (y mod 3 = 2) is darker than the rows on either side, wherever the ground
// is lit at all.
TEST_F(Background, ScanLines) {
  ASSERT_EQ(image_.height, 339);
  int triples = 0, darker = 0;
  // Visits rows 2, 5, 8 and so on up to 335, the last with a row below it, which makes 112 triples
  // at most.
  for (int y = 2; y + 1 < image_.height; y += 3) {
    const double above = RowMean(y - 1), row = RowMean(y), below = RowMean(y + 1);
    // In black sky there is nothing left to darken, so such rows would count as failures although
    // nothing is wrong with them.
    if (above < 5.0 || below < 5.0)
      continue;
    ++triples;
    // The row must be darker than both neighbours, which tells a scan line from a plain slope in
    // brightness.
    darker += row < above && row < below;
  }
  // Keeps the equality below from passing on an empty or nearly empty set of triples.
  EXPECT_GT(triples, 100) << "background.bmp: lit row triples";
  EXPECT_EQ(darker, triples) << "background.bmp: rows 3k+2 darker than their neighbours";
  // Row 299 is 3 x 99 + 2 and so a scan line. Its mean is set against the average of the rows on
  // either side, which cancels an even slope in brightness.
  const double ratio =
      Mean(0, 299, 570, 300) / ((Mean(0, 298, 570, 299) + Mean(0, 300, 570, 301)) / 2);
  EXPECT_NEAR(ratio, 0.72, 0.1) << "background.bmp: scan-line darkening at row 299";
}

// White 8-point labels lie on the background; the ground under them is dark enough to read.
TEST_F(Background, DarkUnderTheLabels) {
  // Positions are in the window's pixels and `label` only serves the failure message.
  struct Box {
    const char* label;
    int left, top, width, height;  // window pixels
  };
  const Box kLabels[] = {{"Label1", 328, 8, 31, 13},      {"Label2", 400, 8, 40, 13},
                         {"Label3", 8, 344, 392, 13},     {"Label4", 328, 83, 27, 13},
                         {"Label5", 360, 224, 64, 13},    {"Label6", 360, 256, 73, 13},
                         {"Label7", 360, 288, 59, 13},    {"Label8", 360, 320, 73, 13},
                         {"newmoon", 432, 224, 120, 13},  {"firstq", 432, 256, 120, 13},
                         {"fullmoon", 432, 288, 120, 13}, {"lastq", 432, 320, 120, 13},
                         {"Label9", 451, 37, 102, 29},    {"Label12", 380, 83, 178, 13},
                         {"Label14", 420, 344, 139, 13},  {"Label10", 8, 327, 305, 13}};
  ASSERT_EQ(image_.height, 339);
  for (const Box& b : kLabels) {
    // The 339 rows are stretched over the window's 364.
    const int y0 = b.top * 339 / 364;
    // Rounds up where the top rounds down, so partly covered rows count. A label at 8 with a
    // height of 13 covers rows 7 to 19: 8 x 339 / 364 is 7.45, and 21 x 339 / 364 is 19.56, which
    // ends the range at 20. Columns are used unscaled.
    const int y1 = std::min(339, ((b.top + b.height) * 339 + 363) / 364);
    std::vector<int> v;
    for (int y = y0; y < y1; ++y) {
      for (int x = b.left; x < std::min(570, b.left + b.width); ++x) v.push_back(image_.at(x, y));
    }
    // Sorting serves the percentile below; the mean does not depend on the order.
    std::sort(v.begin(), v.end());
    double mean = 0;
    for (const int g : v) mean += g;
    mean /= static_cast<double>(v.size());
    // The value that nine tenths of the pixels do not exceed: of 403 sorted values, the one at
    // position 362.
    const int p90 = v[v.size() * 9 / 10];
    // The mean limits the ground as a whole, the percentile limits bright patches that a dark
    // remainder would hide in the mean. The brightest tenth may be lighter still.
    EXPECT_LE(mean, 100.0) << "background.bmp under " << b.label << ": mean grey";
    EXPECT_LE(p90, 155) << "background.bmp under " << b.label << ": 90th percentile grey";
  }
}

TEST(Texts, NameAndVersion) {
  // A substring search, so other text may stand before or after the name and version.
  EXPECT_NE(assets::kNameAndVersion.find("Vellomira V1.5"), std::string_view::npos)
      << assets::kNameAndVersion;
  EXPECT_FALSE(assets::kContactLine.empty());
  EXPECT_FALSE(assets::kImageCredit.empty());
}

}  // namespace
