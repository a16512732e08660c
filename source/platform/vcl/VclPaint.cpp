// Painting windows. Until the canvas draws into window pixels, paints get
// no device context.
#include "platform/vcl/VclPaint.h"

namespace vcl {

HDC BeginWindowPaint(HWND, const TRect&) { return nullptr; }

void EndWindowPaint(HWND wnd, HDC, const TRect& rect) {
  HWND top;
  TPoint offset;
  TRect clip;
  if (!PaintTarget(wnd, top, offset, clip)) return;
  TRect r = rect;
  r.Offset(offset.X, offset.Y);
  PresentPixels(top, r);
}

}  // namespace vcl
