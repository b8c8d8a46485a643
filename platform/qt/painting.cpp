#include "painting.h"

#include <QFontDatabase>
#include <QList>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <cstdint>

#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include "context.h"

namespace qtbackend {

namespace {

// The pages of the read-only, not executable segment of a loaded file that holds `at`.
struct Segment {
  std::uintptr_t At = 0;
  std::uintptr_t Begin = 0;
  std::uintptr_t End = 0;
};

int FindSegment(dl_phdr_info* info, std::size_t /*size*/, void* data) {
  auto& segment = *static_cast<Segment*>(data);
  for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& header = info->dlpi_phdr[i];
    if (header.p_type != PT_LOAD || (header.p_flags & (PF_W | PF_X)) != 0) {
      continue;
    }
    const std::uintptr_t begin = info->dlpi_addr + header.p_vaddr;
    if (segment.At >= begin && segment.At - begin < header.p_memsz) {
      segment.Begin = begin;
      segment.End = begin + header.p_memsz;
      return 1;
    }
  }
  return 0;
}

QString FamilyFor(const std::string& name) {
  static const QString fallback = QStringLiteral("Liberation Sans");
  const QString wanted = QString::fromStdString(name);
  if (QFontDatabase::families().contains(wanted, Qt::CaseInsensitive)) {
    return wanted;
  }
  return fallback;
}

// A view of the stored rows: QImage reads them where they are. Rows stored bottom-up are
// drawn through a flipped painter instead of being reordered.
QImage Wrap(const ui::TBitmap& bitmap) {
  const uchar* bits = bitmap.Pixels.data();
  if (bitmap.BitsPerPixel == 24) {
    return QImage(bits, bitmap.Width, bitmap.Height, bitmap.Stride, QImage::Format_BGR888);
  }
  QImage image(bits, bitmap.Width, bitmap.Height, bitmap.Stride, QImage::Format_Indexed8);
  QList<QRgb> colours(256, qRgb(0, 0, 0));
  const auto entries = std::min<std::size_t>(256, bitmap.Palette.size() / 4);
  for (std::size_t i = 0; i < entries; ++i) {
    const std::uint8_t* e = &bitmap.Palette[i * 4];
    colours[static_cast<qsizetype>(i)] = qRgb(e[2], e[1], e[0]);
  }
  image.setColorTable(colours);
  return image;
}

}  // namespace

void ReleaseArtworkPages(std::span<const std::uint8_t> artwork) {
  Context& context = Context::Get();
  const auto at = reinterpret_cast<std::uintptr_t>(artwork.data());
  const Context::Pages known = context.ArtworkPages();
  if (artwork.empty() || (at >= known.Begin && at < known.End)) {
    ReleaseArtworkPages();
    return;
  }
  Segment segment{.At = at};
  if (dl_iterate_phdr(&FindSegment, &segment) == 0) {
    return;  // not in a loaded file (a test's own bytes): nothing mapped from a file
  }
  // Whole pages only: the pages at either end may hold data that was written.
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  context.SetArtworkPages(
      {.Begin = (segment.Begin + page - 1) / page * page, .End = segment.End / page * page});
  ReleaseArtworkPages();
}

void ReleaseArtworkPages() {
  const Context::Pages pages = Context::Get().ArtworkPages();
  if (pages.Begin < pages.End) {
    // Read-only file pages that were never written: read again from the file as they are.
    madvise(reinterpret_cast<void*>(pages.Begin), pages.End - pages.Begin, MADV_DONTNEED);
  }
}

QFont FontOf(const ui::TFont& font) {
  QFont f(FamilyFor(font.Name));
  // A negative height is the character height in pixels; a positive one the cell height.
  const int pixels = font.Height < 0 ? -font.Height : std::max(1, font.Height * 4 / 5);
  f.setPixelSize(pixels);
  f.setBold(font.Bold);
  f.setStyleStrategy(QFont::PreferMatch);
  return f;
}

QColor ColorOf(ui::TColor color, const QPalette& palette) {
  if (color == ui::kWindowText) {
    return palette.color(QPalette::WindowText);
  }
  return QColor::fromRgb(static_cast<QRgb>(0xFF000000u | (color & 0xFFFFFFu)));
}

void DrawBitmap(QPainter& painter, const ui::TBitmap& bitmap, const QRect& target, bool stretch) {
  if (bitmap.Empty() || (bitmap.BitsPerPixel != 24 && bitmap.BitsPerPixel != 8)) {
    return;
  }
  const QImage image = Wrap(bitmap);
  const QRect dest = stretch ? target : QRect(target.topLeft(), QSize(bitmap.Width, bitmap.Height));
  painter.save();
  painter.setClipRect(target, Qt::IntersectClip);
  // On a screen of more pixels than points the photographs are scaled up once, smoothly,
  // instead of each pixel doubled; at a ratio of 1 they are drawn pixel for pixel.
  if (const QPaintDevice* device = painter.device(); device != nullptr) {
    painter.setRenderHint(QPainter::SmoothPixmapTransform, device->devicePixelRatioF() != 1.0);
  }
  if (bitmap.TopDown) {
    painter.drawImage(dest, image);
  } else {
    // Stored bottom row first: draw upside down into the mirrored rectangle.
    painter.translate(0, dest.top() + dest.bottom() + 1);
    painter.scale(1, -1);
    painter.drawImage(dest, image);
  }
  painter.restore();
}

void DrawLabel(QPainter& painter, const ui::TLabel& label) {
  const ui::TRect& b = label.Bounds();
  const QFont font = FontOf(label.Font());
  painter.setFont(font);
  painter.setPen(ColorOf(label.Font().Color, QPalette()));
  const QFontMetrics metrics(font);
  const QString text = QString::fromUtf8(label.Caption());
  const int width =
      label.AutoSize ? std::max(b.Width, metrics.horizontalAdvance(text) + 1) : b.Width;
  const int height = label.AutoSize ? std::max(b.Height, metrics.height()) : b.Height;
  painter.drawText(QRect(b.Left, b.Top, width, height),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}

void DrawFocusRing(QPainter& painter, const QRect& outer, int thickness) {
  const QColor ink(0, 0, 0);
  const int w = outer.width();
  const int h = outer.height();
  painter.fillRect(outer.left(), outer.top(), w, thickness, ink);
  painter.fillRect(outer.left(), outer.bottom() - thickness + 1, w, thickness, ink);
  painter.fillRect(outer.left(), outer.top(), thickness, h, ink);
  painter.fillRect(outer.right() - thickness + 1, outer.top(), thickness, h, ink);
}

void PaintGraphicChildren(QPainter& painter, const ui::TWinControl& control) {
  std::span<const std::uint8_t> drawn;
  for (const ui::TControl* child : control.Controls()) {
    if (!child->Visible()) {
      continue;
    }
    if (const auto* image = dynamic_cast<const ui::TImage*>(child)) {
      const ui::TRect& b = image->Bounds();
      DrawBitmap(painter, image->Picture(), QRect(b.Left, b.Top, b.Width, b.Height),
                 image->Stretch);
      drawn = image->Picture().File;
    } else if (const auto* label = dynamic_cast<const ui::TLabel*>(child)) {
      DrawLabel(painter, *label);
    }
  }
  if (!drawn.empty()) {
    ReleaseArtworkPages(drawn);
  }
}

}  // namespace qtbackend
