// The per-thread clean-up registry.
#include "zt/zrl/uThreadVars.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace zt {

namespace {
// Copy-on-write: readers take the current snapshot under a short lock.
std::mutex gRegistryMutex;
// Not null at any time: it starts as an empty vector, and a change swaps in a newly built one, so
// a vector that a reader already holds is not altered.
std::shared_ptr<const std::vector<TFinalizeProc>> gFinalizeRegistry =
    std::make_shared<const std::vector<TFinalizeProc>>();

std::shared_ptr<const std::vector<TFinalizeProc>> Snapshot() {
  std::lock_guard lk(gRegistryMutex);
  return gFinalizeRegistry;
}
}  // namespace

void RegisterThreadVarFinalizer(TFinalizeProc proc) {
  std::lock_guard lk(gRegistryMutex);
  auto next = std::make_shared<std::vector<TFinalizeProc>>();
  next->reserve(gFinalizeRegistry->size() + 1);
  // The new entry goes in before the old ones are copied: registering A and then B gives [B, A],
  // so B is cleaned up before A.
  next->push_back(proc);
  next->insert(next->end(), gFinalizeRegistry->begin(), gFinalizeRegistry->end());
  gFinalizeRegistry = std::move(next);
}

void UnregisterThreadVarFinalizer(TFinalizeProc proc) {
  bool found = false;
  {
    std::lock_guard lk(gRegistryMutex);
    auto it = std::find(gFinalizeRegistry->begin(), gFinalizeRegistry->end(), proc);
    if (it != gFinalizeRegistry->end()) {
      auto next = std::make_shared<std::vector<TFinalizeProc>>(*gFinalizeRegistry);
      // `it` points into the old vector, so its distance from the beginning is used to find the
      // same entry in the copy.
      next->erase(next->begin() + (it - gFinalizeRegistry->begin()));
      gFinalizeRegistry = std::move(next);
      found = true;
    }
  }
  // Runs after the lock is released: the mutex is not recursive, so a `proc` that called back into
  // the registry under it would dead-lock.
  if (found) {
    try {
      proc();
    } catch (...) {
    }
  }
}

void FinalizeThreadVars() {
  // Holding the pointer keeps this vector alive when another thread replaces the registry in
  // mid-run, and no lock is held while the procedures run.
  const auto procs = Snapshot();
  for (TFinalizeProc p : *procs) {
    try {
      p();
    } catch (...) {
    }
  }
}

void InitializeThreadVars() {}

void FinalizeThreadVarsUnit() {
  // Has to come before the lock below, because Snapshot takes the same non-recursive mutex.
  FinalizeThreadVars();
  std::lock_guard lk(gRegistryMutex);
  gFinalizeRegistry = std::make_shared<const std::vector<TFinalizeProc>>();
}

}  // namespace zt
