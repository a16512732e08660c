// `ZtRegisterProfilerAreas`: registers the area helpers of the measured
// areas on the profiler service, in their fixed order. The profiler's
// project extension calls it once while the context's services start, before
// the record store is made.
//
// The helpers join this list as their units are written; until then it
// registers none, and the service shows every area through a null helper
// (code and full name the area code, system colours).
#pragma once

#include "zt/profilere/iProfiler.h"

namespace zt {

// A nil service is an assertion failure; the service's RegisterArea refuses
// a second helper for a code (assertion failure).
void ZtRegisterProfilerAreas(IZtProfilerACe* aProfilerACe);

}  // namespace zt
