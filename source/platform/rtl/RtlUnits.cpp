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
thread_local int tRunningEntries = 0;

// Marks the calling thread as running unit entries for the life of the object.
struct TRunningEntries {
  TRunningEntries() { ++tRunningEntries; }
  ~TRunningEntries() { --tRunningEntries; }
  TRunningEntries(const TRunningEntries&) = delete;
  TRunningEntries& operator=(const TRunningEntries&) = delete;
};

void FinalizeLocked() {
  const TRunningEntries running;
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
  const TRunningEntries running;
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

bool RunningUnitEntries() { return tRunningEntries > 0; }

bool UnitsInitialized() {
  std::lock_guard lk(gUnitsMutex);
  return gUnitsActive;
}

}  // namespace rtl
