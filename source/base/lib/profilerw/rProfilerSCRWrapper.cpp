// The scripting area.
#include "base/lib/profilerw/rProfilerSCRWrapper.h"

#include <algorithm>

#include "base/lib/Core/uRepObj.h"
#include "platform/rtl/RtlCharacter.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlFormat.h"

namespace zt {

namespace {
constexpr size_t kScrPackedGuidLength = 26;
}  // namespace

TZtProfilerAreaSCR::TZtProfilerAreaSCR()
    : TZtProfilerAreaFrame(u"SCR", u"Skripting"),
      fClassDesc(NewObject<TZtClassDescriptor>(ZtTopContext().get())) {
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

namespace {

// A blank of the area's pattern (\s: the separators, the five controls,
// the next-line control and the Mongolian vowel separator).
bool IsScrBlank(Char c) {
  if (c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r' || c == u'\x85' || c == u'\u180e')
    return true;
  const rtl::TUnicodeCategory cat = rtl::GetUnicodeCategory(c);
  return cat == rtl::TUnicodeCategory::ucSpaceSeparator || cat == rtl::TUnicodeCategory::ucLineSeparator ||
         cat == rtl::TUnicodeCategory::ucParagraphSeparator;
}

// The parts of the first word that holds "class?method?kind", as the area's
// pattern takes them ([offset, length] of class, method and kind), found by
// two passes over each word: the pattern's engine went back one character
// at a time from a word's end and gave up on a word of ten million.
bool FindScrParts(StringView aText, size_t aParts[3][2]) {
  const size_t n = aText.size();
  for (size_t start = 0; start < n;) {
    if (IsScrBlank(aText[start])) {
      ++start;
      continue;
    }
    size_t end = start;
    while (end < n && !IsScrBlank(aText[end])) ++end;
    // The marks from the word's end back: `next` the one after the one
    // looked at; the class takes all it can.
    size_t next = StringView::npos;
    for (size_t i = end; i-- > start + 1;) {
      if (aText[i] != u'?') continue;
      if (next != StringView::npos) {
        size_t k = next + 1;
        if (k < end && aText[k] == u'-') ++k;
        size_t digits = k;
        while (digits < end && rtl::IsDecimalDigit(aText[digits])) ++digits;
        if (digits > k) {
          const size_t parts[3][2] = {{start, i - start}, {i + 1, next - i - 1}, {next + 1, digits - next - 1}};
          std::copy(&parts[0][0], &parts[0][0] + 6, &aParts[0][0]);
          return true;
        }
      }
      next = i;
    }
    start = end;
  }
  return false;
}

}  // namespace

bool TZtProfilerAreaSCR::SplitMethod(StringView aMethod, String& aClass, String& aMethodPart, String& aKind) {
  size_t parts[3][2];
  if (!FindScrParts(aMethod, parts)) return false;
  aClass = String(aMethod.substr(parts[0][0], parts[0][1]));
  aMethodPart = String(aMethod.substr(parts[1][0], parts[1][1]));
  aKind = String(aMethod.substr(parts[2][0], parts[2][1]));
  return true;
}

String TZtProfilerAreaSCR::GetMethodCaption(IZtProfilerMathodCallData* aCallData) {
  ZT_ASSERT(aCallData);
  const String text = aCallData->GetMethod();
  String cls, method, kindText;
  if (!SplitMethod(text, cls, method, kindText)) return text;
  if (kindText == u"-1") return cls + u"." + method;
  Integer kind = -2;  // a kind that is no 32-bit number is an unknown one
  try {
    kind = StrToInt(kindText);
  } catch (const EConvertError&) {
  }
  return cls + u"." + method + u"." + GetScriptKindName(kind);
}

}  // namespace zt
