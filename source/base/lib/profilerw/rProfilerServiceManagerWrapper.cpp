// The "SM" area helper.
#include "base/lib/profilerw/rProfilerServiceManagerWrapper.h"

namespace zt {

TZtProfilerAreaServiceManager::TZtProfilerAreaServiceManager() : TZtProfilerAreaFrame(u"SM", u"ServiceManager") {}

TZtProfilerAreaFormClass TZtProfilerAreaServiceManager::GetFormClass() {
  return TZtProfilerAreaFormClass::Of<TZtProfilerServiceManagerAreaForm>();
}

}  // namespace zt
