// The keys definition.
#include "base/lib/Core/uKeysDefinition.h"

#include "platform/rtl/RtlStringList.h"

namespace zt {

void TZtKeysDefinition::FillKeyNames(rtl::TStrings* names) {
  // Whatever the caller's list held before is dropped; names follow in description order.
  names->Clear();
  for (Integer i = 0; i < fKeyDescriptions->Count(); ++i)
    names->Add(fKeyDescriptions->GetItem(i).Name());
}

void TZtKeysDefinition::Assign(IZtKeysDefinition* keyDef) {
  // The cast gives both branches of the conditional one pointer type.
  fKeyDescriptions->Assign(keyDef ? keyDef->GetKeyDescriptions()
                                  : static_cast<const TZtKeyDescriptions*>(nullptr));
}

}  // namespace zt
