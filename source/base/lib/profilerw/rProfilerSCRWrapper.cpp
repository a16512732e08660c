// The scripting area.
#include "base/lib/profilerw/rProfilerSCRWrapper.h"

#include "base/lib/Core/uRepObj.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlFormat.h"
#include "zt/zrl/uRegex.h"

namespace zt {

namespace {
constexpr size_t kScrPackedGuidLength = 26;
}  // namespace

TZtProfilerAreaSCR::TZtProfilerAreaSCR()
    : TZtProfilerAreaFrame(u"SCR", u"Skripting"),
      fRegEx(std::make_unique<TZtRegEx>()),
      fClassDesc(NewObject<TZtClassDescriptor>(ZtTopContext().get())) {
  fRegEx->SetRegEx(Pattern);
}

TZtProfilerAreaSCR::~TZtProfilerAreaSCR() = default;

TZtProfilerAreaFormClass TZtProfilerAreaSCR::GetFormClass() {
  return TZtProfilerAreaFormClass::Of<TZtProfilerSCRAreaForm>();
}

String TZtProfilerAreaSCR::GetScriptKindName(Integer aKind) {
  switch (aKind & 0xFF) {
    case 0: return u"lib";
    case 1: return u"businessObject";
    case 2: return u"site";
    case 3: return u"roll";
    case 4: return u"documentImportManager";
    case 5: return u"service";
    default: return u"unknown";
  }
}

String TZtProfilerAreaSCR::GetClassCaption(IZtProfilerMathodCallData* aCallData) {
  ZT_ASSERT(aCallData);
  const String text = aCallData->GetClass();
  if (text.size() == kScrPackedGuidLength && ZtProfilerOpenClass(*fClassDesc, text))
    return fClassDesc->Name();
  return text;
}

void TZtProfilerAreaSCR::SplitMethod(StringView aMethod, String& aClass, String& aMethodPart, Integer& aKind) {
  fRegEx->SetSubject(aMethod);
  if (!fRegEx->Match())
    AssertFailed(Format(u"RegEx: %s doesnt match %s", {String(aMethod), fRegEx->RegEx()}), __FILE__, __LINE__);
  aClass = fRegEx->GetSubExpressions(1);
  aMethodPart = fRegEx->GetSubExpressions(2);
  aKind = StrToInt(fRegEx->GetSubExpressions(3));
}

String TZtProfilerAreaSCR::GetMethodCaption(IZtProfilerMathodCallData* aCallData) {
  ZT_ASSERT(aCallData);
  String cls, method;
  Integer kind = 0;
  try {
    SplitMethod(aCallData->GetMethod(), cls, method, kind);
  } catch (const EZtRegex&) {
    // The engine gave up on the text (its match limit): as recorded.
    return aCallData->GetMethod();
  }
  if (kind == -1) return cls + u"." + method;
  return cls + u"." + method + u"." + GetScriptKindName(kind);
}

}  // namespace zt
