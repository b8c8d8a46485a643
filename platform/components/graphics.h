// Pictures, icons, fonts and colours.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "winapi.h"

namespace ui {

struct TRect {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  friend bool operator==(const TRect&, const TRect&) = default;
};

// 0x00RRGGBB; kWindowText stands for the system's window-text colour.
using TColor = std::uint32_t;
inline constexpr TColor kBlack = 0x000000;
inline constexpr TColor kWhite = 0xFFFFFF;
inline constexpr TColor kWindowText = 0xFF000000;

struct TFont {
  std::string Name = "MS Sans Serif";
  int Height = -11;  // negative: character height in pixels at 96 dots per inch
  bool Bold = false;
  TColor Color = kWindowText;
  friend bool operator==(const TFont&, const TFont&) = default;
};

// An uncompressed bitmap built into the program, parsed in place: nothing is copied or
// converted, and the bytes must outlive the view (the program's assets do).
struct TBitmap {
  int Width = 0;
  int Height = 0;
  int BitsPerPixel = 0;                   // 24 (blue, green, red) or 8 (palette)
  int Stride = 0;                         // bytes from one row to the next, as stored
  bool TopDown = false;                   // first stored row is the top row
  std::span<const std::uint8_t> Pixels;   // the stored rows
  std::span<const std::uint8_t> Palette;  // 8 bits: blue, green, red, unused per entry
  std::span<const std::uint8_t> File;     // the whole file, headers included

  bool Empty() const { return Width == 0 || Height == 0; }
  // The stored bytes of row y, y = 0 being the top row.
  std::span<const std::uint8_t> Row(int y) const;
  // 0x00RRGGBB of pixel (x, y), y = 0 being the top row.
  TColor Pixel(int x, int y) const;

  // Parses a BMP file (BITMAPINFOHEADER, 8 or 24 bits, uncompressed); throws
  // ui::Exception when it is anything else.
  static TBitmap FromBmp(std::span<const std::uint8_t> file);
};

// The pixels of one icon image, 0xAARRGGBB, top row first. They are decoded from the
// .ico on first use and shared by every copy: an icon that is never shown is never
// decoded, and handing an icon on (a tray update) copies no pixels.
class IconPixels {
 public:
  using value_type = std::uint32_t;
  using const_iterator = std::vector<std::uint32_t>::const_iterator;
  using iterator = const_iterator;

  IconPixels();
  ~IconPixels();
  IconPixels(const IconPixels&);
  IconPixels& operator=(const IconPixels&);

  // The decoded pixels; empty for an empty image.
  const std::vector<std::uint32_t>& Get() const;
  operator const std::vector<std::uint32_t>&() const { return Get(); }
  const std::uint32_t* data() const { return Get().data(); }
  std::size_t size() const { return Get().size(); }
  std::uint32_t operator[](std::size_t i) const { return Get()[i]; }
  const_iterator begin() const { return Get().begin(); }
  const_iterator end() const { return Get().end(); }
  // Whether the pixels have been decoded (by this copy or another).
  bool Decoded() const;
  friend bool operator==(const IconPixels& a, const IconPixels& b) { return a.Get() == b.Get(); }

 private:
  friend struct IconImage;
  struct Source;
  std::shared_ptr<Source> source_;
};

// One icon image: its size and, decoded on first use, its pixels.
struct IconImage {
  int Width = 0;
  int Height = 0;
  IconPixels Argb;
  std::span<const std::uint8_t> File;  // the .ico it came from, for backends that load it as is

  bool Empty() const { return Width == 0 || Height == 0; }
  // Checks the first image of an .ico file (1, 4 or 8 bits with palette, with its AND
  // mask), whose pixels are decoded on first use; throws ui::Exception when it is
  // anything else.
  static IconImage FromIco(std::span<const std::uint8_t> file);
};

// An icon picture. Copies are independent; the platform handle is made on first use and
// released with the icon or when the picture changes.
class TIcon {
 public:
  TIcon();
  ~TIcon();
  TIcon(const TIcon&) = delete;
  TIcon& operator=(const TIcon&) = delete;

  // Copies the picture of `other`; this icon's old handle is released.
  void Assign(const TIcon& other);
  void LoadFromIco(std::span<const std::uint8_t> file);
  bool Empty() const { return image_.Empty(); }
  const IconImage& Image() const { return image_; }
  // The platform handle of the picture; null for an empty icon.
  HICON Handle() const;

 private:
  void ReleaseHandle() const;
  IconImage image_;
  mutable HICON handle_ = nullptr;
};

}  // namespace ui
