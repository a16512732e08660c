// The "FR" area helper.
#include "base/lib/profilerw/rProfilerFRWrapper.h"

namespace zt {

TZtProfilerAreaFR::TZtProfilerAreaFR() : TZtProfilerAreaFrame(u"FR", u"Frame") {}

TZtProfilerAreaFormClass TZtProfilerAreaFR::GetFormClass() {
  return TZtProfilerAreaFormClass::Of<TZtProfilerAreaFRWrapperForm>();
}

}  // namespace zt
