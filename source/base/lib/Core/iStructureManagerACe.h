// The process-wide structure manager. It is made by the unit's
// initialisation and released by its finalisation; code reaches it only
// through `StructureManager`, which hands it to a procedure rather than
// returning it, so no caller keeps a reference of its own.
//
// Any thread may call either operation while the units are initialised; the
// manager synchronises itself.
#pragma once

#include "base/lib/Core/iStructures.h"
#include "zt/zrl/Core.Types.h"

namespace zt {

struct StructureManager {
  StructureManager() = delete;

  // Calls `proc` with the manager; nothing when none is installed.
  static void Read(const TProcRef<IZtStructureManager*>& proc);
  // Calls `proc` with the manager, or with nil when none is installed.
  static void Write(const TProcRef<IZtStructureManager*>& proc);
};

// Unit initialisation / finalisation: install and release the manager.
void InitializeStructureManager();
void FinalizeStructureManager();

}  // namespace zt
