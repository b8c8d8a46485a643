// Drawing the class library's pictures, labels and fonts with QPainter. The pictures are
// drawn from the bytes built into the program, wrapped in place, never copied.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <cstdint>
#include <span>

#include "controls.h"
#include "graphics.h"

class QPainter;
class QPalette;

namespace qtbackend {

// The font at the same pixel height: "MS Sans Serif" where it is installed, otherwise a
// sans with its metrics close enough that the layout's label widths hold.
QFont FontOf(const ui::TFont& font);
QColor ColorOf(ui::TColor color, const QPalette& palette);

// The picture drawn into `target`: at its own size from the top left (clipped), or
// stretched over the whole of it.
void DrawBitmap(QPainter& painter, const ui::TBitmap& bitmap, const QRect& target, bool stretch);
// The artwork is drawn where it lies in the program's file, and the kernel maps a file in
// large blocks around every page that is read: left alone, the headers read at start-up
// and every photograph drawn since would keep megabytes of it resident in a program
// that sits hidden all day. After each read the read-only pages of the file that holds
// `artwork` are given back; they stay in the page cache and are mapped again, unchanged,
// at the next read.
void ReleaseArtworkPages(std::span<const std::uint8_t> artwork);
// The same for the file of the artwork released before; nothing before the first.
void ReleaseArtworkPages();
// A label's caption in its font and colour, over what is drawn already.
void DrawLabel(QPainter& painter, const ui::TLabel& label);
// The keyboard focus of a control: a solid ring `thickness` pixels wide just inside
// `outer`, black, which stands out at 5:1 or more from the faces, fields and selection
// colours it is drawn on. Only drawn with the focus, so the window without it is unchanged.
void DrawFocusRing(QPainter& painter, const QRect& outer, int thickness = 2);
// The visible graphic children of `control` (pictures, labels), in creation order.
void PaintGraphicChildren(QPainter& painter, const ui::TWinControl& control);

}  // namespace qtbackend
