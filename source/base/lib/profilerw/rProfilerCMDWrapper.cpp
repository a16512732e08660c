// The "BND" area helper.
#include "base/lib/profilerw/rProfilerCMDWrapper.h"

namespace zt {

TZtProfilerAreaCMD::TZtProfilerAreaCMD() : TZtProfilerAreaFrame(u"BND", u"Backend") {}

TZtProfilerAreaFormClass TZtProfilerAreaCMD::GetFormClass() {
  return TZtProfilerAreaFormClass::Of<TZtProfilerCMDAreaForm>();
}

}  // namespace zt
