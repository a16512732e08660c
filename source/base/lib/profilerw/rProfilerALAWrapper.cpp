// The "ALA" area helper.
#include "base/lib/profilerw/rProfilerALAWrapper.h"

namespace zt {

// The code comes first, then the full name.
TZtProfilerAreaActionListAction::TZtProfilerAreaActionListAction() : TZtProfilerAreaFrame(u"ALA", u"ActionListAction") {}

// This form class adds nothing, so the base's label shows.
TZtProfilerAreaFormClass TZtProfilerAreaActionListAction::GetFormClass() {
  return TZtProfilerAreaFormClass::Of<TZtProfilerActionListActionWrapperForm>();
}

}  // namespace zt
