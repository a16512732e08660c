// The events of the framework's combo button (and of the actions that
// drive it): a click with the index of the item (0 for the button's main
// part), and the moment before its menu opens.
#pragma once

#include "platform/rtl/RtlEvents.h"
#include "platform/rtl/RtlTypes.h"

namespace zt {

using TComboButtonOnClickEvent = rtl::TMethod<void(rtl::TObject*, Integer)>;
using TComboButtonOnPopupEvent = rtl::TMethod<void(rtl::TObject*)>;

}  // namespace zt
