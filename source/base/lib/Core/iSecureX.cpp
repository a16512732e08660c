// The enumeration callback of the security definitions.
#include "base/lib/Core/iSecureX.h"

#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlLists.h"

namespace zt {

void TZtSecurityEnumFunc::SecurityEnumFunc(IZtSecurityCommon* intf, IInterface* enumData) {
  auto* list = dynamic_cast<TInterfaceList*>(enumData);
  if (!list) throw EInvalidCast(String(SInvalidCast));
  list->Add(intf);
}

}  // namespace zt
