// The style engine's turn at a form's menu bar. Before a form paints the
// band of its menu bar (VclMenus.h, TMenuBar) it sends CM_MENUBARPAINT to
// itself; the message reaches the form's style hook first (the style
// engine sees a window control's messages before the control does). A hook
// that painted the band answers 1 and the form leaves it alone; otherwise
// the form paints it in the system's menu colours. WParam points to a
// TMenuBarPaint.
#pragma once

#include "platform/vcl/VclMessages.h"
#include "platform/vcl/VclWindows.h"

namespace vcl {

class TCanvas;
class TMenuBar;

inline constexpr UINT CM_MENUBARPAINT = CM_BASE + 0x3F0;

struct TMenuBarPaint {
  TMenuBar* Bar = nullptr;  // its items, their rectangles and the open one
  TCanvas* Canvas = nullptr;
  TPoint Origin;            // the band's top-left corner on the canvas
  Integer Width = 0;
  Integer Height = 0;
};

}  // namespace vcl
