// Making keys definitions: empty, or filled for a business class by
// `CfxKeysDefinitionFunc::SetKeys`.
#pragma once

#include "base/lib/Core/iBusinessKeys.h"
#include "base/lib/Core/iObjectSpaces.h"

namespace zt {

struct CfxKeysDefinitionFactory {
  CfxKeysDefinitionFactory() = delete;

  static IPtr<IZtKeysDefinition> New();
  // Filled for the names in `keyNames` (nil: an empty name list).
  static IPtr<IZtKeysDefinition> New(const TGUID& comCLSID, rtl::TStrings* keyNames,
                                     IZtObjectSpace* objectSpace);
  // The names separated by ";", blank items skipped.
  static IPtr<IZtKeysDefinition> New(const TGUID& comCLSID, StringView keyNames,
                                     IZtObjectSpace* objectSpace);
};

}  // namespace zt
