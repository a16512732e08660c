// The "E" area helper.
#include "base/lib/profilerw/rProfilerEWrapper.h"

namespace zt {

// Passes the area's code and name to the base frame and picks its detail form class.
TZtProfilerAreaException::TZtProfilerAreaException() : TZtProfilerAreaFrame(u"E", u"Exception") {}

TZtProfilerAreaFormClass TZtProfilerAreaException::GetFormClass() {
  return TZtProfilerAreaFormClass::Of<TZtProfilerEWrapperForm>();
}

}  // namespace zt
