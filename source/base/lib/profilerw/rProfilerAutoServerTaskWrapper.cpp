// The "AST" area helper.
#include "base/lib/profilerw/rProfilerAutoServerTaskWrapper.h"

namespace zt {

// Both texts go straight to the base constructor.
TZtProfilerAreaAutoServerTask::TZtProfilerAreaAutoServerTask() : TZtProfilerAreaFrame(u"AST", u"AutoServerTask") {}

// CreateFrameForm, inherited unchanged, constructs the class named here.
TZtProfilerAreaFormClass TZtProfilerAreaAutoServerTask::GetFormClass() {
  return TZtProfilerAreaFormClass::Of<TZtProfilerAreaAutoServerTaskWrapperForm>();
}

}  // namespace zt
