// The "PCH" area helper.
#include "base/lib/profilerw/rProfilerPCHWrapper.h"

namespace zt {

// Identifies the area to the base frame by code and name, and selects the form class for it.
TZtProfilerAreaPersistChannel::TZtProfilerAreaPersistChannel() : TZtProfilerAreaFrame(u"PCH", u"PersistChannel") {}

TZtProfilerAreaFormClass TZtProfilerAreaPersistChannel::GetFormClass() {
  return TZtProfilerAreaFormClass::Of<TZtProfilerPersistChannelAreaForm>();
}

}  // namespace zt
