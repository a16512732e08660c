// The framework's run-time type queries.
#include "zt/zrl/iRTTI.h"

#include "platform/rtl/RtlConsts.h"
#include "zt/zrl/iZtObjects.h"

namespace zt {

// Passes property questions to the platform's published-property functions and finds the object
// behind an interface for the attribute checks. HasProp and ObjectOf answer null themselves.
bool CFxRTTI::HasProp(const TObject* instance, StringView name) {
  return instance && IsPublishedProp(instance, name);
}

Variant CFxRTTI::GetPropValue(TObject* instance, StringView name) {
  // The last argument asks for enumerations and sets as text instead of ordinals.
  return rtl::GetPropValue(instance, name, true);
}

void CFxRTTI::SetPropValue(TObject* instance, StringView name, const Variant& value) {
  rtl::SetPropValue(instance, name, value);
}

TObject* CFxRTTI::ObjectOf(IInterface* object) {
  if (!object) return nullptr;
  if (auto* instance = dynamic_cast<TObject*>(object)) return instance;
  IPtr<IZtInstance> holder;
  // Reached when the interface's object is not itself a TObject; a holder that returns null still
  // ends in the exception.
  if (Supports<IZtInstance>(object, holder))
    if (TObject* instance = holder->GetInstance()) return instance;
  throw EInvalidCast(SInvalidCast);
}

}  // namespace zt
