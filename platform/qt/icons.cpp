// Icon handles: the icon's pixels as a QImage.
#include "backend.h"
#include "context.h"

namespace ui::backend {

HICON CreateIconHandle(const IconImage& image) {
  if (image.Empty()) {
    return nullptr;
  }
  auto icon = std::make_unique<HICON__>();
  // 0xAARRGGBB, top row first: the layout of QImage's ARGB32.
  icon->Image = QImage(reinterpret_cast<const uchar*>(image.Argb.data()), image.Width, image.Height,
                       image.Width * 4, QImage::Format_ARGB32)
                    .copy();
  return icon.release();
}

void DestroyIconHandle(HICON icon) {
  std::unique_ptr<HICON__> owned(icon);
}

}  // namespace ui::backend
