// The process-wide structure manager.
#include "base/lib/Core/iStructureManagerACe.h"

#include "base/lib/Core/uStructures.h"

namespace zt {

namespace {
// Written only by the unit's initialisation and finalisation.
IPtr<IZtStructureManager> gStructureManager;
}  // namespace

void StructureManager::Read(const TProcRef<IZtStructureManager*>& proc) {
  // The local counted reference keeps the manager alive until `proc` returns, even if the global
  // is cleared from within `proc`.
  const IPtr<IZtStructureManager> manager = gStructureManager;
  if (manager) proc(manager.get());
}

void StructureManager::Write(const TProcRef<IZtStructureManager*>& proc) {
  // Unlike Read, there is no test here, so `proc` must handle nil itself.
  const IPtr<IZtStructureManager> manager = gStructureManager;
  proc(manager.get());
}

void InitializeStructureManager() {
  gStructureManager = IPtr<IZtStructureManager>(
      static_cast<IZtStructureManager*>(NewObject<TZtStructureManager>()));
}

// Drops only the global's reference; a running Read or Write still holds its own.
void FinalizeStructureManager() { gStructureManager = nullptr; }

}  // namespace zt
