// The "UC" area helper.
#include "base/lib/profilerw/rProfilerUCWrapper.h"

namespace zt {

TZtProfilerAreaUpdateConnection::TZtProfilerAreaUpdateConnection() : TZtProfilerAreaFrame(u"UC", u"UpdateConnection") {}

TZtProfilerAreaFormClass TZtProfilerAreaUpdateConnection::GetFormClass() {
  return TZtProfilerAreaFormClass::Of<TZtProfilerAreaUpdateConnectionWrapperForm>();
}

}  // namespace zt
