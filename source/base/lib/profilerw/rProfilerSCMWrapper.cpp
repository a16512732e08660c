// The "SCM" area helper.
#include "base/lib/profilerw/rProfilerSCMWrapper.h"

namespace zt {

TZtProfilerAreaSCM::TZtProfilerAreaSCM() : TZtProfilerAreaFrame(u"SCM", u"SCM") {}

TZtProfilerAreaFormClass TZtProfilerAreaSCM::GetFormClass() {
  return TZtProfilerAreaFormClass::Of<TZtProfilerAreaSCMWrapperForm>();
}

}  // namespace zt
