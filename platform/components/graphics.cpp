/*
 * Reads BMP and ICO images in place from byte spans and supplies their pixels and icon handles.
 * FromBmp and FromIco check sizes and offsets against the file's length first; Row, Pixel and
 * Decode rely on those checks when they index. A bitmap's pixels are looked up in the file on each
 * call, while an icon's are decoded once into a Source that its copies share. Both need the file's
 * bytes to stay alive. TIcon adds a handle made on demand and dropped when its picture changes.
 */
#include "graphics.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "backend.h"
#include "exceptions.h"

namespace ui {

namespace {

using Bytes = std::span<const std::uint8_t>;

// Builds little-endian values byte by byte, so host byte order and alignment do not matter: bytes
// 28 00 give 0x0028, which is 40. The caller checks the range first, as span indexing does not.
std::uint32_t U16(Bytes b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8;
}
std::uint32_t U32(Bytes b, std::size_t at) {
  return U16(b, at) | U16(b, at + 2) << 16;
}
// Keeps the sign, which a BMP height needs: FE FF FF FF reads as -2, a top-down image of two rows.
std::int32_t S32(Bytes b, std::size_t at) {
  return static_cast<std::int32_t>(U32(b, at));
}

// Bytes of one stored row: rows are padded to whole 32-bit words.
std::size_t StrideOf(std::int64_t width, int bits) {
  // Five pixels of 24 bits are 120 bits: (120 + 31) / 32 is 4 words, or 16 bytes, the last one
  // padding. The 64-bit width keeps the product from overflowing.
  return static_cast<std::size_t>((width * bits + 31) / 32 * 4);
}

// A header's field range must lie inside the file.
void Need(Bytes b, std::size_t end, const char* what) {
  // `end` is one past the last byte needed, so a range that ends exactly at the file's end passes.
  if (end > b.size()) {
    throw Exception(std::string(what) + ": the file is cut short");
  }
}

// The smallest header accepted. Longer ones pass too, and the palette is then sought after the
// size the header declares.
constexpr std::size_t kInfoHeaderSize = 40;
constexpr std::uint32_t kUncompressed = 0;

}  // namespace

// ---- TBitmap

TBitmap TBitmap::FromBmp(Bytes file) {
  constexpr std::size_t kFileHeaderSize = 14;
  Need(file, kFileHeaderSize + kInfoHeaderSize, "Bitmap");
  if (file[0] != 'B' || file[1] != 'M') {
    throw Exception("Bitmap: not a BMP file");
  }
  const std::uint32_t pixels_at = U32(file, 10);
  const std::uint32_t header_size = U32(file, 14);
  const std::int32_t width = S32(file, 18);
  const std::int32_t height = S32(file, 22);
  const std::uint32_t bits = U16(file, 28);
  const std::uint32_t compression = U32(file, 30);
  const std::uint32_t colours_used = U32(file, 46);
  if (header_size < kInfoHeaderSize || compression != kUncompressed || (bits != 8 && bits != 24)) {
    throw Exception("Bitmap: only uncompressed 8- and 24-bit BMP files are supported");
  }
  // A negative height is valid and means top-down rows. The lower bound also keeps the negation
  // below from overflowing.
  if (width <= 0 || height == 0 || height < -65535 || width > 65535 || height > 65535) {
    throw Exception("Bitmap: bad size");
  }
  TBitmap bitmap;
  bitmap.Width = width;
  bitmap.Height = height < 0 ? -height : height;
  bitmap.BitsPerPixel = static_cast<int>(bits);
  bitmap.TopDown = height < 0;
  const std::size_t stride = StrideOf(width, static_cast<int>(bits));
  bitmap.Stride = static_cast<int>(stride);
  if (bits == 8) {
    // A count of zero stands for the full 256 entries. A smaller count is accepted, so a pixel's
    // index may lie past the palette; Pixel handles that.
    const std::size_t entries = colours_used == 0 ? 256 : colours_used;
    if (entries > 256) {
      throw Exception("Bitmap: bad palette");
    }
    const std::size_t palette_at = kFileHeaderSize + header_size;
    Need(file, palette_at + entries * 4, "Bitmap");
    bitmap.Palette = file.subspan(palette_at, entries * 4);
  }
  const std::size_t size = stride * static_cast<std::size_t>(bitmap.Height);
  Need(file, static_cast<std::size_t>(pixels_at) + size, "Bitmap");
  bitmap.Pixels = file.subspan(pixels_at, size);
  bitmap.File = file;
  return bitmap;
}

Bytes TBitmap::Row(int y) const {
  // For a bottom-up image of height 4, row 0 is stored row 3. The caller keeps y within 0 to
  // Height - 1.
  const int stored = TopDown ? y : Height - 1 - y;
  return Pixels.subspan(static_cast<std::size_t>(stored) * static_cast<std::size_t>(Stride),
                        static_cast<std::size_t>(Stride));
}

TColor TBitmap::Pixel(int x, int y) const {
  const Bytes row = Row(y);
  std::size_t at = static_cast<std::size_t>(x) * 3;
  Bytes bgr = row;
  if (BitsPerPixel == 8) {
    at = static_cast<std::size_t>(row[static_cast<std::size_t>(x)]) * 4;
    bgr = Palette;
    // With 16 entries the palette has 64 bytes: index 15 starts at 60 and fits, index 16 starts at
    // 64 and does not.
    if (at + 3 > bgr.size()) {
      return kBlack;  // an index past a short palette
    }
  }
  return static_cast<TColor>(bgr[at + 2]) << 16 | static_cast<TColor>(bgr[at + 1]) << 8 | bgr[at];
}

// ---- IconImage

// Where the checked image's rows lie in its file, and its pixels once decoded.
struct IconPixels::Source {
  // Starts at the image's info header, not at the file's start; the offsets below count from here.
  Bytes Image;
  int Width = 0;
  int Height = 0;
  std::uint32_t Bits = 0;
  std::size_t Entries = 0;
  std::size_t PaletteAt = 0;
  std::size_t ColourAt = 0;
  std::size_t ColourStride = 0;
  std::size_t MaskAt = 0;
  std::size_t MaskStride = 0;
  bool Decoded = false;
  std::vector<std::uint32_t> Argb;

  void Decode();
};

void IconPixels::Source::Decode() {
  Decoded = true;
  Argb.resize(static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height));
  const std::uint32_t index_mask = (1U << Bits) - 1;
  for (int y = 0; y < Height; ++y) {
    const std::size_t stored = static_cast<std::size_t>(Height - 1 - y);  // bottom row first
    const Bytes colours = Image.subspan(ColourAt + stored * ColourStride, ColourStride);
    const Bytes mask = Image.subspan(MaskAt + stored * MaskStride, MaskStride);
    for (int x = 0; x < Width; ++x) {
      const auto ux = static_cast<std::size_t>(x);
      std::uint32_t& out = Argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) + ux];
      // The leftmost pixel is the highest bit: x = 10 is in byte 1, shifted down by 5.
      if ((mask[ux / 8] >> (7 - ux % 8) & 1) != 0) {
        out = 0;  // the mask makes it transparent
        continue;
      }
      const std::size_t bit = ux * Bits;
      // At 4 bits, x = 3 starts at bit 12: byte 1, shift 0, the low half; x = 2 takes the high
      // half with shift 4. Depths of 1, 4 and 8 divide a byte evenly, so no pixel straddles two
      // bytes.
      const std::uint32_t index =
          static_cast<std::uint32_t>(colours[bit / 8]) >> (8 - Bits - bit % 8) & index_mask;
      // An index past a short palette gives opaque black instead of reading the colour rows as
      // palette entries.
      if (index >= Entries) {
        out = 0xFF000000;
        continue;
      }
      const std::size_t at = PaletteAt + index * 4;
      out = 0xFF000000 | static_cast<std::uint32_t>(Image[at + 2]) << 16 |
            static_cast<std::uint32_t>(Image[at + 1]) << 8 | Image[at];
    }
  }
}

IconPixels::IconPixels() = default;
IconPixels::~IconPixels() = default;
IconPixels::IconPixels(const IconPixels&) = default;
IconPixels& IconPixels::operator=(const IconPixels&) = default;

// The reference points into the shared Source, so it is valid only while some copy of these pixels
// holds that Source. Asking for the pixels may decode them even though the method is const.
const std::vector<std::uint32_t>& IconPixels::Get() const {
  static const std::vector<std::uint32_t> kNone;
  if (!source_) {
    return kNone;
  }
  if (!source_->Decoded) {
    source_->Decode();
  }
  return source_->Argb;
}

bool IconPixels::Decoded() const {
  return source_ && source_->Decoded;
}

IconImage IconImage::FromIco(Bytes file) {
  constexpr std::size_t kDirectorySize = 6;
  constexpr std::size_t kEntrySize = 16;
  Need(file, kDirectorySize + kEntrySize, "Icon");
  if (U16(file, 0) != 0 || U16(file, 2) != 1 || U16(file, 4) == 0) {
    throw Exception("Icon: not an ICO file");
  }
  // Only the first directory entry is read; its last field, at 6 + 12 = 18, is the image's offset
  // in the file.
  const std::size_t image_at = U32(file, kDirectorySize + 12);
  Need(file, image_at + kInfoHeaderSize, "Icon");
  const Bytes image = file.subspan(image_at);
  const std::uint32_t header_size = U32(image, 0);
  const std::int32_t width = S32(image, 4);
  const std::int32_t double_height = S32(image, 8);  // the colour rows and the mask's
  const std::uint32_t bits = U16(image, 14);
  const std::uint32_t compression = U32(image, 16);
  const std::uint32_t colours_used = U32(image, 32);
  if (header_size < kInfoHeaderSize || compression != kUncompressed ||
      (bits != 1 && bits != 4 && bits != 8)) {
    throw Exception("Icon: only 1-, 4- and 8-bit icons are supported");
  }
  if (width <= 0 || width > 256 || double_height <= 0 || double_height > 512 ||
      double_height % 2 != 0) {
    throw Exception("Icon: bad size");
  }
  // A 16 by 16 icon stores the height 32: 16 colour rows, then 16 mask rows.
  const int height = double_height / 2;
  const std::size_t entries = colours_used == 0 ? std::size_t{1} << bits : colours_used;
  if (entries > (std::size_t{1} << bits)) {
    throw Exception("Icon: bad palette");
  }
  auto source = std::make_shared<IconPixels::Source>();
  source->Image = image;
  source->Width = width;
  source->Height = height;
  source->Bits = bits;
  source->Entries = entries;
  // Palette, colour rows and mask follow one another. For 16 by 16 at 4 bits with a 40-byte header
  // and 16 entries, the palette is at 40, the colours at 104 (16 rows of 8 bytes) and the mask at
  // 232 (16 rows of 4 bytes), ending at 296.
  source->PaletteAt = header_size;
  source->ColourAt = source->PaletteAt + entries * 4;
  source->ColourStride = StrideOf(width, static_cast<int>(bits));
  source->MaskAt = source->ColourAt + source->ColourStride * static_cast<std::size_t>(height);
  source->MaskStride = StrideOf(width, 1);
  // The mask comes last, so this one check covers the palette and the colour rows as well.
  Need(image, source->MaskAt + source->MaskStride * static_cast<std::size_t>(height), "Icon");

  IconImage icon;
  icon.Width = width;
  icon.Height = height;
  icon.File = file;
  icon.Argb.source_ = std::move(source);
  return icon;
}

// ---- TIcon

TIcon::TIcon() = default;

TIcon::~TIcon() {
  ReleaseHandle();
}

void TIcon::Assign(const TIcon& other) {
  if (&other == this) {
    return;
  }
  ReleaseHandle();
  image_ = other.image_;
}

void TIcon::LoadFromIco(Bytes file) {
  // Parsed before anything is released: if the file is refused, the old picture and its handle
  // remain.
  IconImage image = IconImage::FromIco(file);
  ReleaseHandle();
  image_ = std::move(image);
}

HICON TIcon::Handle() const {
  if (handle_ == nullptr && !image_.Empty()) {
    handle_ = backend::CreateIconHandle(image_);
  }
  return handle_;
}

// Must run before image_ changes, or Handle() would go on returning the old picture's handle.
// Clearing the pointer makes the next Handle() call create a new one.
void TIcon::ReleaseHandle() const {
  if (handle_ != nullptr) {
    backend::DestroyIconHandle(handle_);
    handle_ = nullptr;
  }
}

}  // namespace ui
