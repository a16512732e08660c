// The "SG" area helper.
#include "base/lib/profilerw/rProfilerSGWrapper.h"

namespace zt {

TZtProfilerAreaShowGrid::TZtProfilerAreaShowGrid() : TZtProfilerAreaFrame(u"SG", u"ShowGrid") {}

TZtProfilerAreaFormClass TZtProfilerAreaShowGrid::GetFormClass() {
  return TZtProfilerAreaFormClass::Of<TZtProfilerSGWrapperForm>();
}

}  // namespace zt
