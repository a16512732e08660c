// The "CPNT" area helper.
#include "base/lib/profilerw/rProfilerCPNTWrapper.h"

namespace zt {

// Gives the base frame this area's code and name, and the form class for its detail.
TZtProfilerAreaCPNT::TZtProfilerAreaCPNT() : TZtProfilerAreaFrame(u"CPNT", u"Component") {}

TZtProfilerAreaFormClass TZtProfilerAreaCPNT::GetFormClass() {
  return TZtProfilerAreaFormClass::Of<TZtProfilerCPNTWrapperForm>();
}

}  // namespace zt
