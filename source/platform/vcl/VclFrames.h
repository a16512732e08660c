// Frames as controls: a scrolling container of controls that a form (or
// another container) holds as one child, 320 x 240 when created.
#pragma once

#include "platform/vcl/VclForms.h"

namespace vcl {

class TCustomFrame : public TScrollingWinControl {
  VCL_CLASS(TCustomFrame, TScrollingWinControl)
  explicit TCustomFrame(TComponent* owner = nullptr);
};

class TFrame : public TCustomFrame {
  VCL_CLASS(TFrame, TCustomFrame)
  using TCustomFrame::TCustomFrame;
};

}  // namespace vcl
