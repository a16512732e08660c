// Arbitrary text as the user's side of a dynamic-SQL condition: a full-text
// expression turned into SQL (with and without escape and phrase characters,
// upper-cased or not), a multi-choice text taken apart item by item and
// shown compactly, wildcards made a LIKE pattern, and the condition's final
// SQL with the text as its values (plain, as a range, and as full text).
// The first byte chooses the decoding of the rest: even as UTF-8, odd as
// UTF-16LE code units.
//
// Bad expressions may only be refused (False with a message; the final SQL
// raises its full-text error 2921 or its size bound); taking items off a
// multi-choice text must shorten it or stop; the final SQL never grows
// beyond its bound. A crash, a leak, a hang or any other exception is a
// finding.
//
// Seeds: fuzz/corpus/condition_texts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "base/lib/Core/uFinalSQL.h"
#include "base/lib/Core/uFullTextCondition.h"
#include "base/lib/Core/uParams.h"
#include "base/lib/Core/uZALToken.h"
#include "FuzzText.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/uError.h"
#include "FuzzStartUnits.h"

namespace {

using namespace zt;

// A condition whose values are the fuzzed text.
class TFuzzConditionLink : public TInterfacedObject, public virtual IZtConditionLink {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtConditionLink)
  TZtParameters Values;
  TZtParameters Bag;
  bool FullText = false;
  TZtParameters* GetValuesParams() override { return &Values; }
  TZtDynamicConditionDataType GetDataType() override { return ctString; }
  Integer GetSpecialSubtype() override { return 0; }
  TZtParameters* GetValueBag() override { return &Bag; }
  bool GetConvertWildChars() override { return false; }
  bool SupportFulltext() override { return FullText; }
  Char GetFulltextEscapeChar() override { return u'\\'; }
  Char GetFulltextPhraseChar() override { return u'"'; }
  bool GetDoUpper() override { return false; }
  TZtDynSQLConditionKind GetUsedKind() override { return ckRange; }
  String GetDateToValueHighIncreased() override { return String(); }
  bool IsNeedNationalConstPrefix() override { return false; }
};

void FinalSQL(const String& text, bool fullText, const String& templ) {
  IPtr<TFuzzConditionLink> link(NewObject<TFuzzConditionLink>());
  link->FullText = fullText;
  link->Bag.GetOrCreateParam(dtBoolean, u"{FULLTEXTON}")->SetAsBoolean(fullText);
  link->Values.GetOrCreateParam(dtString, u"{:VALUE}")->SetAsString(text);
  link->Values.GetOrCreateParam(dtString, u"{:HIGH}")->SetAsString(String(text.rbegin(), text.rend()));
  IPtr<IZtFinalSQL> finalSql = ZtConditionLinkFactories()->NewAs<IZtFinalSQL>(u"FinalSQL");
  finalSql->SetConditionLink(IPtr<IZtConditionLink>(link.get()));
  String sql = templ;
  try {
    finalSql->ProcessValues(sql, false);
  } catch (const ZtError& e) {
    if (e.ErrorCode() != 2921) std::abort();
    return;
  } catch (const Exception&) {
    // The size bound: the text is emptied.
    if (!sql.empty()) std::abort();
    return;
  }
  if (sql.size() > ZtFinalSQLMaxLength) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const String text = DecodeFuzzText(data, size);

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

  FinalSQL(text, false, u"A BETWEEN {:VALUE} AND {:HIGH} OR B = {:VALUE}");
  FinalSQL(text, true, u"A.ID IN (/*FULLTEXT*/CONTAINS(A.X, {:VALUE})/*FULLTEXT*/) AND B < {:HIGH}");
  return 0;
}
