// The "RC" area helper.
#include "base/lib/profilerw/rProfilerRCWrapper.h"

namespace zt {

// Gives the base frame the area's code and name and tells it which form class to use for the
// detail.
TZtProfilerAreaRestoreConnection::TZtProfilerAreaRestoreConnection() : TZtProfilerAreaFrame(u"RC", u"RestoreConnection") {}

TZtProfilerAreaFormClass TZtProfilerAreaRestoreConnection::GetFormClass() {
  return TZtProfilerAreaFormClass::Of<TZtProfilerAreaRestoreConnectionWrapperForm>();
}

}  // namespace zt
