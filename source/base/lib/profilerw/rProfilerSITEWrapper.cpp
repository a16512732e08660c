// The "SITE" area helper.
#include "base/lib/profilerw/rProfilerSITEWrapper.h"

namespace zt {

TZtProfilerAreaSiteForm::TZtProfilerAreaSiteForm() : TZtProfilerAreaFrame(u"SITE", u"Site") {}

TZtProfilerAreaFormClass TZtProfilerAreaSiteForm::GetFormClass() {
  return TZtProfilerAreaFormClass::Of<TZtProfilerSiteFormAreaForm>();
}

}  // namespace zt
