// The framework COM object behind an interface reference.
#include "base/lib/Core/iZtObjectsFunc.h"

#include "platform/rtl/RtlConsts.h"

namespace zt {

TZtCOMObject* CFxCOMObjects::Interface2Instance(IInterface* intf) {
  if (!intf) return nullptr;
  TObject* instance = IntfCast<IZtInstance>(intf)->GetInstance();
  if (!instance) return nullptr;
  auto* object = dynamic_cast<TZtCOMObject*>(instance);
  if (!object) throw EInvalidCast(String(SInvalidCast));
  return object;
}

}  // namespace zt
