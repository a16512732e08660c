// The "CRP" area helper.
#include "base/lib/profilerw/rProfilerCRPWrapper.h"

namespace zt {

// Ties the area's code and name to the form class that stands for its detail.
TZtProfilerAreaCRP::TZtProfilerAreaCRP() : TZtProfilerAreaFrame(u"CRP", u"CRPlanning") {}

TZtProfilerAreaFormClass TZtProfilerAreaCRP::GetFormClass() {
  return TZtProfilerAreaFormClass::Of<TZtProfilerAreaCRPWrapperForm>();
}

}  // namespace zt
