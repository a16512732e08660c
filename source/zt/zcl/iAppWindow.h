// The application-window interface of the framework's run environments.
// Nothing in the module calls it, so it carries only its identity here.
#pragma once

#include "platform/rtl/RtlInterface.h"
#include "platform/rtl/RtlTypes.h"

namespace zt {

using rtl::IInterface;
using rtl::IPtr;
using rtl::String;
using rtl::TGUID;

struct IZtAppWindow : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{42202824-B4E1-11D1-BFD4-0020AFF92537}");
};

}  // namespace zt
