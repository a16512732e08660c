// The "BO" area helper.
#include "base/lib/profilerw/rProfilerBOWrapper.h"

#include "base/lib/Core/uRepObj.h"

namespace zt {

// Names the area for the base frame and keeps one descriptor that each class caption reopens, so
// it holds the last class opened.
TZtProfilerAreaBO::TZtProfilerAreaBO()
    : TZtProfilerAreaFrame(u"BO", u"BusinessObject"),
      fDesc(NewObject<TZtClassDescriptor>(ZtTopContext().get())) {}

// Defined here because the header only forward-declares the descriptor type.
TZtProfilerAreaBO::~TZtProfilerAreaBO() = default;

String TZtProfilerAreaBO::GetClassCaption(IZtProfilerMathodCallData* aCallData) {
  ZT_ASSERT(aCallData);
  const String text = aCallData->GetClass();
  if (ZtProfilerOpenClass(*fDesc, text)) return fDesc->Name();
  return text;
}

TZtProfilerAreaFormClass TZtProfilerAreaBO::GetFormClass() {
  return TZtProfilerAreaFormClass::Of<TZtProfilerBOAreaForm>();
}

}  // namespace zt
