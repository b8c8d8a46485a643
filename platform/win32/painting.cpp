#include "painting.h"

#include <algorithm>
#include <cstring>

#include "context.h"
#include "handles.h"

namespace win32 {

namespace {

// The header and palette of a picture in the form that the GDI takes.
struct BitmapInfo {
  BITMAPINFOHEADER Header;
  RGBQUAD Colors[256];
};

void DrawLabel(HDC dc, const ui::TLabel& label, Scale scale) {
  RECT area = scale.Rect(label.Bounds());
  SelectScope font(dc, Context::Get().Font(label.Font(), scale));
  SetTextColor(dc, TextColor(label.Font()));
  SetBkMode(dc, TRANSPARENT);
  // A label shows its whole text, also where it grew beyond the layout's width.
  DrawTextA(dc, label.Caption().c_str(), static_cast<int>(label.Caption().size()), &area,
            DT_LEFT | DT_TOP | DT_NOPREFIX | DT_NOCLIP | DT_EXPANDTABS);
}

void DrawImage(HDC dc, const ui::TImage& image, Scale scale) {
  DrawPicture(dc, image.Picture(), scale.Rect(image.Bounds()), image.Stretch, scale);
}

}  // namespace

void DrawPicture(HDC dc, const ui::TBitmap& picture, const RECT& dest, bool stretch, Scale scale) {
  if (picture.Empty()) {
    return;
  }
  BitmapInfo info{};
  info.Header.biSize = sizeof(BITMAPINFOHEADER);
  info.Header.biWidth = picture.Width;
  info.Header.biHeight = picture.TopDown ? -picture.Height : picture.Height;
  info.Header.biPlanes = 1;
  info.Header.biBitCount = static_cast<WORD>(picture.BitsPerPixel);
  info.Header.biCompression = BI_RGB;
  const std::size_t colors = std::min<std::size_t>(picture.Palette.size() / 4, 256);
  info.Header.biClrUsed = static_cast<DWORD>(colors);
  if (colors > 0) {
    std::memcpy(info.Colors, picture.Palette.data(), colors * 4);
  }
  const int width = stretch ? dest.right - dest.left : scale.Px(picture.Width);
  const int height = stretch ? dest.bottom - dest.top : scale.Px(picture.Height);
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, dest.left, dest.top, dest.right, dest.bottom);
  // Smooth where the picture is scaled; HALFTONE wants the brush origin set after it.
  if (width != picture.Width || height != picture.Height) {
    SetStretchBltMode(dc, HALFTONE);
    SetBrushOrgEx(dc, 0, 0, nullptr);
  } else {
    SetStretchBltMode(dc, COLORONCOLOR);
  }
  // The stored rows are used where they lie in the program's image: nothing is copied.
  StretchDIBits(dc, dest.left, dest.top, width, height, 0, 0, picture.Width, picture.Height,
                picture.Pixels.data(), reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS,
                SRCCOPY);
  RestoreDC(dc, saved);
}

void PaintGraphicControls(HDC dc, const ui::TWinControl& parent, Scale scale) {
  for (const ui::TControl* control : parent.Controls()) {
    if (!control->Visible()) {
      continue;
    }
    if (const auto* image = dynamic_cast<const ui::TImage*>(control)) {
      DrawImage(dc, *image, scale);
    } else if (const auto* label = dynamic_cast<const ui::TLabel*>(control)) {
      DrawLabel(dc, *label, scale);
    }
  }
}

void CopyBuffered(HDC screen, const RECT& dirty, void (*paint)(HDC, void*), void* context) {
  const int width = dirty.right - dirty.left;
  const int height = dirty.bottom - dirty.top;
  if (width <= 0 || height <= 0) {
    return;
  }
  UniqueMemoryDC memory(CreateCompatibleDC(screen));
  UniqueBitmap bitmap(CreateCompatibleBitmap(screen, width, height));
  if (!memory || !bitmap) {
    // Out of memory for a buffer: paint straight onto the screen.
    paint(screen, context);
    return;
  }
  {
    SelectScope select(memory.Get(), bitmap.Get());
    SetViewportOrgEx(memory.Get(), -dirty.left, -dirty.top, nullptr);
    paint(memory.Get(), context);
    SetViewportOrgEx(memory.Get(), 0, 0, nullptr);
    BitBlt(screen, dirty.left, dirty.top, width, height, memory.Get(), 0, 0, SRCCOPY);
  }
}

}  // namespace win32
