// The "WA" area helper.
#include "base/lib/profilerw/rProfilerWebAPIWrapper.h"

namespace zt {

TZtProfilerAreaWebAPI::TZtProfilerAreaWebAPI() : TZtProfilerAreaFrame(u"WA", u"WebAPI") {}

// This override ties the area to its own form class; only the class is passed on, no instance.
TZtProfilerAreaFormClass TZtProfilerAreaWebAPI::GetFormClass() {
  return TZtProfilerAreaFormClass::Of<TZtProfilerAreaWebAPIWrapperForm>();
}

}  // namespace zt
