// What list views and tree views tell the code that draws their items
// itself: the item's state, the part being drawn and the stage.
#pragma once

#include "platform/rtl/RtlSet.h"

namespace vcl {

using rtl::Byte;

enum TCustomDrawStateItem : Byte {
  cdsSelected, cdsGrayed, cdsDisabled, cdsChecked, cdsFocused, cdsDefault, cdsHot, cdsMarked, cdsIndeterminate
};
using TCustomDrawState = rtl::TSet<TCustomDrawStateItem>;

enum TCustomDrawTarget : Byte { dtControl, dtItem, dtSubItem };
// Before the part is drawn (the handler may set the canvas or draw it
// itself) and after it (the handler draws over it).
enum TCustomDrawStage : Byte { cdPrePaint, cdPostPaint, cdPreErase, cdPostErase };

}  // namespace vcl
