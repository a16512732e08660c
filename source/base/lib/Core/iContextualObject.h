// The interfaces through which objects that belong to a host context are
// told their context and asked for it.
#pragma once

#include "base/lib/Core/iZantor.h"

namespace zt {

// An object that belongs to a context of the host.
struct IZtContextualObject : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{8F799520-C804-11D2-A712-006008A9D450}");
  virtual IPtr<IZtContext> GetContext() = 0;
};

// An object that is given its context by whoever holds it.
struct IZtContextualObject2 : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{57E9DA7B-029E-46ED-AC28-CC64A73AC17E}");
  virtual void InitContext(IZtContext* context) = 0;
};

}  // namespace zt
