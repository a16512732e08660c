// The process-wide list of hook libraries: code that loads a library which
// hooks into the process adds its handle here, so that the module's detach
// can release them before the top application context goes.
#pragma once

#include <mutex>
#include <vector>

#include "platform/rtl/RtlTypes.h"

namespace zt {

struct CFxDllHooks {
  CFxDllHooks() = delete;

  // Adds a library handle (0 is kept and skipped when freeing).
  static void Add(NativeUInt handle);
  // The handles, first to last.
  static std::vector<NativeUInt> Handles();
  // Releases every non-zero handle, first to last, then clears the list.
  // A failed release does not stop the others.
  static void FreeHookLibraries();
};

// Unit initialisation creates the list (and frees what is in it: nothing at
// start-up); finalisation releases it.
void InitializeDLLHooks();
void FinalizeDLLHooks();

}  // namespace zt
