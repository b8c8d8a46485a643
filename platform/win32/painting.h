// Drawing the graphic controls (pictures and labels), which have no window of their
// own: their parent paints them in creation order, into a memory bitmap first so that
// nothing flickers.
#pragma once

#include "controls.h"
#include "dpi.h"
#include "winapi.h"

namespace win32 {

// Draws `picture` into `dest` (pixels), stretched to fill it or at its own size scaled by
// `scale` from the top left, clipped to `dest`. A picture drawn at another size than its
// own is smoothed (HALFTONE); at its own size it lands pixel for pixel.
void DrawPicture(HDC dc, const ui::TBitmap& picture, const RECT& dest, bool stretch,
                 Scale scale = Scale());

// Paints every visible graphic child of `parent`, in creation order, at `scale`.
void PaintGraphicControls(HDC dc, const ui::TWinControl& parent, Scale scale);

// Paints the area `dirty` of `window`: `paint` draws into a memory device context with
// the window's client coordinates, which is then copied to the screen in one step.
template <class Paint>
void PaintBuffered(HDC screen, const RECT& dirty, Paint&& paint);

void CopyBuffered(HDC screen, const RECT& dirty, void (*paint)(HDC, void*), void* context);

template <class Paint>
void PaintBuffered(HDC screen, const RECT& dirty, Paint&& paint) {
  CopyBuffered(
      screen, dirty, [](HDC dc, void* p) { (*static_cast<Paint*>(p))(dc); }, &paint);
}

}  // namespace win32
