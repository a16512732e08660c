// The "DP" area helper.
#include "base/lib/profilerw/rProfilerDataProtectionWrapper.h"

namespace zt {

// Supplies the base frame with what sets this area apart: its code, its name and its detail form
// class.
TZtProfilerAreaDataProtection::TZtProfilerAreaDataProtection() : TZtProfilerAreaFrame(u"DP", u"DataProtection") {}

TZtProfilerAreaFormClass TZtProfilerAreaDataProtection::GetFormClass() {
  return TZtProfilerAreaFormClass::Of<TZtProfilerDataProtectionWrapperForm>();
}

}  // namespace zt
