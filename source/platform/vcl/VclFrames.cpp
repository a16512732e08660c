/*
 * Gives a new frame its control style and its starting bounds of 320 x 240.
 */
#include "platform/vcl/VclFrames.h"

namespace vcl {

TCustomFrame::TCustomFrame(TComponent* owner) : TScrollingWinControl(owner) {
  fControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  SetBounds(0, 0, 320, 240);
}

}  // namespace vcl
