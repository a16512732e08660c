// The "UI" area helper.
#include "base/lib/profilerw/rProfilerUserInteractionWrapper.h"

namespace zt {

TZtProfilerAreaUserInteraction::TZtProfilerAreaUserInteraction() : TZtProfilerAreaFrame(u"UI", u"UserInteraction") {}

// Returns a class reference and creates no form itself; the row colour equals the WebAPI area's,
// so colour cannot separate them.
TZtProfilerAreaFormClass TZtProfilerAreaUserInteraction::GetFormClass() {
  return TZtProfilerAreaFormClass::Of<TZtProfilerAreaUserInteractionWrapperForm>();
}

}  // namespace zt
