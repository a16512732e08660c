// The "DSQL" area helper.
#include "base/lib/profilerw/rProfilerDynamicSQLWrapper.h"

namespace zt {

// Hands the area's code and name to the base frame and answers which form class belongs to it.
TZtProfilerAreaDynamicSQL::TZtProfilerAreaDynamicSQL() : TZtProfilerAreaFrame(u"DSQL", u"Dynamic SQL") {}

TZtProfilerAreaFormClass TZtProfilerAreaDynamicSQL::GetFormClass() {
  return TZtProfilerAreaFormClass::Of<TZtProfilerDynamicSQLWrapperForm>();
}

}  // namespace zt
