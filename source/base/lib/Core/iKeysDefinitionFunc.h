// Filling a keys definition from the business class itself: the object
// space's dummy object of the class describes the named keys.
#pragma once

#include "base/lib/Core/iBusinessKeys.h"
#include "base/lib/Core/iObjectSpaces.h"

namespace zt {

struct CfxKeysDefinitionFunc {
  CfxKeysDefinitionFunc() = delete;

  // The definition's descriptions become those that the dummy object of
  // `comCLSID` (asked through IZtBusinessObjectKeys) gives for `keyNames`,
  // in its order. A missing object space is an assertion failure; a dummy
  // object without the interface raises EIntfCastError; any failure leaves
  // the definition as it was.
  static void SetKeys(IZtKeysDefinition* keysDefinition, const TGUID& comCLSID,
                      rtl::TStrings* keyNames, IZtObjectSpace* objectSpace);
};

}  // namespace zt
