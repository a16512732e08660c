// A host screen ("site"): an agenda form or the list of a roll, shown in a
// site container. The host implements it; the framework's roll service and
// site containers drive it. Only the identity is declared so far: the
// operations come with the site containers.
#pragma once

#include "platform/rtl/RtlInterface.h"

namespace zt {

struct IZtSite : virtual rtl::IInterface {
  static constexpr rtl::TGUID IID = rtl::TGUID::Parse("{380BE4E1-BC43-11D2-A712-006008A9D450}");
};

}  // namespace zt
