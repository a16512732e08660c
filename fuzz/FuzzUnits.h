// Start of a fuzz target that runs the framework: its units are started
// once, and let go of what they hold (libraries, caches) at exit, as the
// module does when a host unloads it.
#pragma once

#include <cstdlib>

#include "FuzzFixedRun.h"
#include "platform/rtl/RtlRandom.h"
#include "zt/zrl/uUnitList.h"
#include "zt/zrl/uZRLLogs.h"

namespace zt {

inline void StartFuzzUnits() {
  fuzzrun::FixTheRun();
  ZtInitializeUnits();
  // Random draws the same numbers at every run.
  rtl::SetRandSeed(1);
  // A program refreshes its log configuration on a timer thread of its own.
  // Its code would count as the coverage of whichever input runs at that
  // moment, so that a run's exploration would depend on the machine's
  // speed: a fuzz target runs the input's code alone.
  if (TZtLogsManager* logs = ZtLogsManager()) logs->StopRefreshThread();
  std::atexit(ZtFinalizeUnits);
}

}  // namespace zt
