// The "UF" area helper.
#include "base/lib/profilerw/rProfilerUFWrapper.h"

namespace zt {

// The area code and name are fixed here; a new area needs its own pair, handed to the frame base.
TZtProfilerAreaUserForm::TZtProfilerAreaUserForm() : TZtProfilerAreaFrame(u"UF", u"UserForm") {}

TZtProfilerAreaFormClass TZtProfilerAreaUserForm::GetFormClass() {
  return TZtProfilerAreaFormClass::Of<TTZtProfilerUFWrapperForm>();
}

}  // namespace zt
