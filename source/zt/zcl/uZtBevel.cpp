#include "zt/zcl/uZtBevel.h"

#include "platform/rtl/RtlTypInfo.h"

namespace zt {

void InitializeZtBevel() { rtl::RegisterPublishedClass<TZtBevel, TZCLBevel>(); }

void FinalizeZtBevel() { rtl::UnregisterPublishedClass(typeid(TZtBevel)); }

}  // namespace zt
