// Making keys definitions.
#include "base/lib/Core/iKeysDefinitionFactory.h"

#include "base/lib/Core/iKeysDefinitionFunc.h"
#include "base/lib/Core/uCoreFunc.h"
#include "base/lib/Core/uKeysDefinition.h"
#include "platform/rtl/RtlStringList.h"

namespace zt {

IPtr<IZtKeysDefinition> CfxKeysDefinitionFactory::New() {
  return IPtr<IZtKeysDefinition>(static_cast<IZtKeysDefinition*>(NewObject<TZtKeysDefinition>()));
}

// The definition is held by a local counted pointer while SetKeys fills it, so an exception there
// releases it and the caller never receives a half-made one.
IPtr<IZtKeysDefinition> CfxKeysDefinitionFactory::New(const TGUID& comCLSID,
                                                      rtl::TStrings* keyNames,
                                                      IZtObjectSpace* objectSpace) {
  IPtr<IZtKeysDefinition> result = New();
  if (keyNames) {
    CfxKeysDefinitionFunc::SetKeys(result.get(), comCLSID, keyNames, objectSpace);
  } else {
    // SetKeys hands the list on to the business class's GetKeysStructure, so nil is replaced by a
    // real, empty list before it gets that far.
    TStringList empty;
    CfxKeysDefinitionFunc::SetKeys(result.get(), comCLSID, &empty, objectSpace);
  }
  return result;
}

IPtr<IZtKeysDefinition> CfxKeysDefinitionFactory::New(const TGUID& comCLSID, StringView keyNames,
                                                      IZtObjectSpace* objectSpace) {
  TStringList names;
  // "A;;B" gives the two names A and B. An empty text gives an empty list, which has the same
  // effect as passing nil to the overload above.
  ZtSplitIntoList(keyNames, u';', &names, true);
  return New(comCLSID, &names, objectSpace);
}

}  // namespace zt
