// The ordered unit initialisation list.
#include "platform/rtl/RtlUnits.h"

#include "platform/rtl/RtlLibrary.h"
#include "platform/rtl/RtlThreadLocal.h"

#include <mutex>
#include <vector>

namespace rtl {

namespace {
std::recursive_mutex gUnitsMutex;
std::vector<TUnitEntry> gInitialized;
bool gUnitsActive = false;

void FinalizeLocked() {
  while (!gInitialized.empty()) {
    TUnitEntry e = gInitialized.back();
    gInitialized.pop_back();
    if (e.Finalize) {
      try {
        e.Finalize();
      } catch (...) {
      }
    }
  }
  gUnitsActive = false;
}
}  // namespace

void InitializeUnits(std::span<const TUnitEntry> units) {
  std::lock_guard lk(gUnitsMutex);
  if (gUnitsActive) return;
  gUnitsActive = true;
  try {
    for (const auto& u : units) {
      if (u.Initialize) u.Initialize();
      gInitialized.push_back(u);
    }
  } catch (...) {
    FinalizeLocked();
    throw;
  }
}

void FinalizeUnits() {
  std::lock_guard lk(gUnitsMutex);
  FinalizeLocked();
  FreeAllThreadObjects();
  // Last: the per-thread objects above may still have called them.
  UnloadLibraries();
}

bool UnitsInitialized() {
  std::lock_guard lk(gUnitsMutex);
  return gUnitsActive;
}

}  // namespace rtl
