// `ZtRegisterProfilerAreas`: registers the helpers of the 28 measured areas
// on the profiler service, in their fixed order (BO, PA, SCR, TCP, ROL, PCH,
// SRV, ALA, SITE, SG, UF, E, RC, UC, FR, SH, CRP, SCM, UI, AST, SM, CPNT,
// DT, DP, DSQL, CH, WA, BND). The profiler's project extension calls it once
// while the context's services start, before the record store is made. The
// store-closing area "STCL" has no helper: the service shows it through a
// null helper (code and full name the area code, system colours).
#pragma once

#include "zt/profilere/iProfiler.h"

namespace zt {

// A nil service is an assertion failure; the service's RegisterArea refuses
// a second helper for a code (assertion failure).
void ZtRegisterProfilerAreas(IZtProfilerACe* aProfilerACe);

}  // namespace zt
