// Start of a fuzz target that runs the framework: its units are started
// once, and let go of what they hold (libraries, caches) at exit, as the
// module does when a host unloads it.
#pragma once

#include <cstdlib>

#include "zt/zrl/uUnitList.h"

namespace zt {

inline void StartFuzzUnits() {
  ZtInitializeUnits();
  std::atexit(ZtFinalizeUnits);
}

}  // namespace zt
