// The base area helper.
#include "zt/profilere/uProfilerArea.h"

namespace zt {

TZtProfilerArea::TZtProfilerArea(StringView aArea, StringView aFullAreaName)
    : fArea(aArea), fFullAreaName(aFullAreaName) {
  ZT_ASSERT_MSG(!fArea.empty(), SZtProfilerAreaNotDefined);
}

void TZtProfilerArea::InitializeArea() {
  if (fInitialized) return;
  DoInitialize();
  fInitialized = true;
}

String TZtProfilerArea::GetClassCaption(IZtProfilerMathodCallData* aCallData) {
  ZT_ASSERT(aCallData);
  return aCallData->GetClass();
}

String TZtProfilerArea::GetMethodCaption(IZtProfilerMathodCallData* aCallData) {
  ZT_ASSERT(aCallData);
  return aCallData->GetMethod();
}

}  // namespace zt
