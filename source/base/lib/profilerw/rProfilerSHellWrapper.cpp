// The "SH" area helper.
#include "base/lib/profilerw/rProfilerSHellWrapper.h"

namespace zt {

TZtProfilerAreaShell::TZtProfilerAreaShell() : TZtProfilerAreaFrame(u"SH", u"Shell") {}

TZtProfilerAreaFormClass TZtProfilerAreaShell::GetFormClass() {
  return TZtProfilerAreaFormClass::Of<TZtProfilerAreaShellWrapperForm>();
}

}  // namespace zt
