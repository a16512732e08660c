// Filling a keys definition from the business class.
#include "base/lib/Core/iKeysDefinitionFunc.h"

#include "base/lib/Core/iStructures.h"

namespace zt {

void CfxKeysDefinitionFunc::SetKeys(IZtKeysDefinition* keysDefinition, const TGUID& comCLSID,
                                    rtl::TStrings* keyNames, IZtObjectSpace* objectSpace) {
  ZT_ASSERT(keysDefinition != nullptr);
  ZT_ASSERT(objectSpace != nullptr);
  const IPtr<IZtBusinessObject> dummy = objectSpace->GetDummyObject(comCLSID);
  // IntfCast raises when the interface is not there, so provider is used without a null test.
  const IPtr<IZtBusinessObjectKeys> provider = IntfCast<IZtBusinessObjectKeys>(dummy);
  const IPtr<IZtKeysStructure> keys = provider->GetKeysStructure(keyNames);
  // The only step that changes keysDefinition. It comes last so that a failure in the look-ups
  // above happens before the old descriptions are touched.
  keysDefinition->GetKeyDescriptions()->Assign(keys.get());
}

}  // namespace zt
