// Arbitrary text as the user's side of a dynamic-SQL condition: a full-text
// expression turned into SQL (with and without escape and phrase characters,
// upper-cased or not), a multi-choice text taken apart item by item and
// shown compactly, and wildcards made a LIKE pattern. The first byte chooses
// the decoding of the rest: even as UTF-8, odd as UTF-16LE code units.
//
// Bad expressions may only be refused (False with a message); taking items
// off a multi-choice text must shorten it or stop. A crash, a leak, a hang
// or an exception is a finding.
//
// Seeds: fuzz/corpus/condition_texts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "base/lib/Core/uFullTextCondition.h"
#include "base/lib/Core/uZALToken.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/uUnitList.h"

namespace {

using namespace zt;

String Decode(const uint8_t* data, size_t size) {
  if (size == 0) return String();
  if (data[0] % 2 == 0) return Utf8ToString(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  String s;
  for (size_t i = 1; i + 1 < size; i += 2) s.push_back(Char(data[i] | (data[i + 1] << 8)));
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ZtInitializeUnits();
  // The units let go of what they hold (libraries, caches) at exit, as
  // the module does when a host unloads it.
  std::atexit(ZtFinalizeUnits);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const String text = Decode(data, size);

  IPtr<IZtFullTextConditionOnWord> onWord(NewObject<TZtFullTextConditionOnWord>());
  onWord->SetTemplate(u"UPPER(Name) LIKE {:VALUE}");
  onWord->SetReplaceMark(u"{:VALUE}");
  IPtr<IZtFullTextConditionFinalSQL> finalSql(NewObject<TZtFullTextConditionFinalSQL>());
  finalSql->SetOnWord(onWord);
  const String templ = u"A.Name IN (/*FULLTEXT*/UPPER(Name) LIKE {:VALUE}/*FULLTEXT*/)";
  String parsed, error;
  finalSql->Process(templ, text, u"", u"", parsed, error, false);
  finalSql->Process(templ, text, u"\\", u"\"", parsed, error, true);

  TZtRegEx regEx;
  String rest = text;
  while (!rest.empty()) {
    const size_t before = rest.size();
    ZALToken::GetTokenFromMultiChoiceText(rest, regEx);
    if (rest.size() == before) break;
    if (rest.size() > before) std::abort();
  }
  ZALToken::CompactTokenedMultiChoiceString(text);
  ZtConvertWildChars(text);
  return 0;
}
