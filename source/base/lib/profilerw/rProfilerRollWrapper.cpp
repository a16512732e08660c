// The "ROL" area helper.
#include "base/lib/profilerw/rProfilerRollWrapper.h"

#include "base/lib/Core/uRepObj.h"
#include "zt/zrl/iZRLGuids.h"

namespace zt {

// Names the area for the base frame and looks up class captions through a single descriptor that
// each lookup opens anew.
TZtProfilerAreaRoll::TZtProfilerAreaRoll()
    : TZtProfilerAreaFrame(u"ROL", u"Rolls"),
      fDesc(NewObject<TZtClassDescriptor>(ZtTopContext().get())) {}

TZtProfilerAreaRoll::~TZtProfilerAreaRoll() = default;

String TZtProfilerAreaRoll::GetClassCaption(IZtProfilerMathodCallData* aCallData) {
  ZT_ASSERT(aCallData);
  const String text = aCallData->GetClass();
  // Checking the GUID first spares the descriptor texts that cannot name a class.
  if (ZRLGuid::IsValidPackedGUID(text) && ZtProfilerOpenClass(*fDesc, text)) return fDesc->Name();
  return text;
}

TZtProfilerAreaFormClass TZtProfilerAreaRoll::GetFormClass() {
  return TZtProfilerAreaFormClass::Of<TZtProfilerRollAreaForm>();
}

}  // namespace zt
