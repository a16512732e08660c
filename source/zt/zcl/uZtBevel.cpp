/*
 * Registers the bevel's published type information and its stream class at start-up, and removes
 * both in reverse order.
 */
#include "zt/zcl/uZtBevel.h"

#include "platform/rtl/RtlTypInfo.h"

namespace zt {

void InitializeZtBevel() {
  rtl::RegisterPublishedClass<TZtBevel, TZCLBevel>();
  vcl::RegisterClass(TZtBevel::StaticClass());
}

void FinalizeZtBevel() {
  vcl::UnRegisterClass(TZtBevel::StaticClass());
  rtl::UnregisterPublishedClass(typeid(TZtBevel));
}

}  // namespace zt
