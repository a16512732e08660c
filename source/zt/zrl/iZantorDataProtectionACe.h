// The data-protection cache settings: section [DataProtection] of
// ZANTOR.CFG. Implemented in uZantorDataProtectionACe.h.
#pragma once

#include "zt/zrl/iAppContext.h"

namespace zt {

struct IZtZantorDataProtectionACe : virtual IZtApplicationContextExtension {
  static constexpr TGUID IID = TGUID::Parse("{24CB4F1B-E53D-49F9-A218-30EFC150350A}");
  virtual Integer GetCacheLifeSpan() = 0;
};

}  // namespace zt
