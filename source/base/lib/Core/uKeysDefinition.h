// The keys definition: a counted object that owns one list of key
// descriptions and answers `IZtKeysDefinition`.
#pragma once

#include <memory>

#include "base/lib/Core/iBusinessKeys.h"
#include "zt/zrl/uZtObjects.h"

namespace zt {

class TZtKeysDefinition : public TZtInterfacedObject, public virtual IZtKeysDefinition {
 public:
  using inherited = TZtInterfacedObject;
  ZT_INTERFACE_TABLE(inherited, IZtKeysDefinition)

  TZtKeysDefinition() : fKeyDescriptions(std::make_unique<TZtKeyDescriptions>()) {}

  TZtKeyDescriptions* KeyDescriptions() const { return fKeyDescriptions.get(); }

  TZtKeyDescriptions* GetKeyDescriptions() override { return fKeyDescriptions.get(); }
  void FillKeyNames(rtl::TStrings* names) override;
  // A nil definition empties the list.
  void Assign(IZtKeysDefinition* keyDef) override;

 private:
  std::unique_ptr<TZtKeyDescriptions> fKeyDescriptions;
};

}  // namespace zt
