// The "DT" area helper.
#include "base/lib/profilerw/rProfilerDataSetWrapper.h"

#include "base/lib/Core/uRepObj.h"
#include "zt/zrl/iZRLGuids.h"

namespace zt {

// Names the area for the base frame and turns class texts into captions through one descriptor,
// reopened on each request.
TZtProfilerAreaDataSet::TZtProfilerAreaDataSet()
    : TZtProfilerAreaFrame(u"DT", u"DataSet"),
      fDesc(NewObject<TZtClassDescriptor>(ZtTopContext().get())) {}

TZtProfilerAreaDataSet::~TZtProfilerAreaDataSet() = default;

String TZtProfilerAreaDataSet::GetClassCaption(IZtProfilerMathodCallData* aCallData) {
  ZT_ASSERT(aCallData);
  const String text = aCallData->GetClass();
  // The GUID test comes first, so a text of another shape never reaches the descriptor.
  if (ZRLGuid::IsValidPackedGUID(text) && ZtProfilerOpenClass(*fDesc, text)) return fDesc->Name();
  return text;
}

TZtProfilerAreaFormClass TZtProfilerAreaDataSet::GetFormClass() {
  return TZtProfilerAreaFormClass::Of<TZtProfilerDataSetWrapperForm>();
}

}  // namespace zt
