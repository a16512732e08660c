// The decoder base.
#include "base/lib/profilerw/uProfilerDataDecoder.h"

#include <algorithm>

#include "platform/rtl/RtlCharacter.h"
#include "platform/rtl/RtlConvert.h"

namespace zt {

TZtCustomDataDecoder::TZtCustomDataDecoder() = default;

TZtCustomDataDecoder::~TZtCustomDataDecoder() = default;

// Creation waits for first use because InitRegEx is virtual: called from the base constructor, it
// would not reach the subclass's pattern.
TZtRegEx& TZtCustomDataDecoder::GetRegExObject() {
  if (!fRegex) {
    fRegex = std::make_unique<TZtRegEx>();
    InitRegEx(*fRegex);
  }
  return *fRegex;
}

bool TZtCustomDataDecoder::Decode(StringView aText) {
  TZtRegEx& regex = GetRegExObject();
  regex.SetSubject(aText);
  try {
    return regex.Match();
  } catch (const EZtRegex&) {
    // The engine gave up on the text (its match limit: a text of some ten
    // million characters whose parts lie far apart): no parts.
    return false;
  }
}

String TZtCustomDataDecoder::Group(Integer aIndex) {
  // Before the first Decode there is no expression, and after a failed one no match; both read as
  // empty, like an index past the last group.
  if (!fRegex || !fRegex->FoundMatch() || aIndex > fRegex->SubExpressionCount()) return String();
  return fRegex->GetSubExpressions(aIndex);
}

Integer ZtDecoderCode(StringView aText) {
  // Ten digits at most keep the sum far inside Int64, so the range test at the end is reliable:
  // "2147483647" passes, "2147483648" gives -1.
  if (aText.empty() || aText.size() > 10) return -1;
  Int64 value = 0;
  for (char16_t c : aText) {
    if (c < u'0' || c > u'9') return -1;
    value = value * 10 + (c - u'0');
  }
  return value > 0x7FFFFFFF ? -1 : Integer(value);
}

bool ZtFindActionFrame(StringView aText, size_t aParts[4][2]) {
  const size_t n = aText.size();
  // The first index tried is n - 3, which keeps aText[i + 2] in range. "Save?O12x" gives {0,4},
  // {5,1}, {6,2}, {8,1}.
  for (size_t i = n < 3 ? 0 : n - 2; i-- > 0;) {
    if (aText[i] != u'?' || (aText[i + 1] != u'O' && aText[i + 1] != u'C') || !rtl::IsDecimalDigit(aText[i + 2]))
      continue;
    size_t end = i + 3;
    while (end < n && rtl::IsDecimalDigit(aText[end])) ++end;
    const size_t parts[4][2] = {{0, i}, {i + 1, 1}, {i + 2, end - i - 2}, {end, n - end}};
    std::copy(&parts[0][0], &parts[0][0] + 8, &aParts[0][0]);
    return true;
  }
  return false;
}

}  // namespace zt
