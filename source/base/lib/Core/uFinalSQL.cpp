#include "base/lib/Core/uFinalSQL.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "base/lib/Core/iDBTypes.h"
#include "base/lib/Core/uMixFunc.h"
#include "base/lib/Core/uParams.h"
#include "base/lib/Core/uZALToken.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlLocale.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iZRLStrings.h"
#include "zt/zrl/uError.h"

namespace zt {

namespace {

constexpr char16_t SFullTextSyntax[] = u"Chyba v rozšírenej syntaxi hľadania (%s)";
constexpr char16_t STooManyMacros[] = u"The SQL template holds too many or too deeply nested ##CASE macros";
constexpr char16_t SNoConditionLink[] = u"The final SQL has no condition link";
constexpr char16_t SFinalSQLTooLong[] = u"The final SQL of the condition would exceed %d characters";

constexpr char16_t kCase[] = u"##CASE";
constexpr char16_t kCaseOr[] = u"##CASEOR";
constexpr char16_t kElse[] = u"##ELSE#";
constexpr char16_t kEnd[] = u"##END#";
constexpr char16_t kValueMark[] = u"{:VALUE}";

// Bounds for templates that would expand without end.
constexpr int kMaxMacroDepth = 256;
constexpr int kMaxExpansions = 100000;

// The marks that stand for the literals of full-text words until the last
// step puts them in (characters of the private-use area, which no SQL
// template holds).
constexpr Char kWordTokenOpen = u'\uE000';
constexpr Char kWordTokenClose = u'\uE001';

// The special subtypes whose option value goes into the values.
constexpr Integer kOptionSubtypes[] = {17, 18, 22};

IPtr<IZtSimpleIOC> gFullTextFactories;
IPtr<IZtSimpleIOC> gConditionLinkFactories;

// The first occurrence of the ASCII keyword `what` at or after `from`,
// ignoring case; npos when none.
size_t FindKeyword(const String& text, StringView what, size_t from) {
  if (what.size() > text.size()) return String::npos;
  for (size_t i = from; i + what.size() <= text.size(); ++i) {
    size_t k = 0;
    while (k < what.size() && AsciiUpper(text[i + k]) == what[k]) ++k;
    if (k == what.size()) return i;
  }
  return String::npos;
}

bool KeywordAt(const String& text, StringView what, size_t at) {
  if (at + what.size() > text.size()) return false;
  for (size_t k = 0; k < what.size(); ++k)
    if (AsciiUpper(text[at + k]) != what[k]) return false;
  return true;
}

String ValueOf(TZtParameters* values, const String& name, bool upperCase) {
  const String key = AnsiUpperCase(Trim(name));
  for (Integer i = 0; i < values->Count(); ++i) {
    TZtParameter* param = values->GetParam(i);
    if (AnsiUpperCase(Trim(param->Name())) == key)
      return upperCase ? AnsiUpperCase(param->AsString()) : param->AsString();
  }
  return String();
}

// The items of an OR-form value: separators before the first item skipped,
// items up to the first empty one.
std::vector<String> OrItems(const String& value) {
  std::vector<String> items;
  size_t i = 0;
  while (i < value.size() && value[i] == u';') ++i;
  while (i < value.size()) {
    const size_t next = std::min(value.find(u';', i), value.size());
    if (next == i) break;
    items.push_back(value.substr(i, next - i));
    i = next + 1;
  }
  return items;
}

// The text of the branch `item` selects in `body`, or of the ELSE branch.
String BranchText(const String& body, const String& item) {
  String w;
  const String marker = u"##" + item + u"#";
  const size_t at = body.find(marker);
  if (at != String::npos) {
    w = body.substr(at + marker.size());
  } else {
    const size_t otherwise = FindKeyword(body, kElse, 0);
    if (otherwise == String::npos) return String();
    w = body.substr(std::min(body.size(), otherwise + StringView(kElse).size() + 1));
  }
  const size_t cut = w.find(u"##");
  if (cut != String::npos) {
    const size_t end = FindKeyword(w, kEnd, cut);
    w.erase(cut, end == String::npos ? String::npos : end + StringView(kEnd).size() - cut);
  }
  return w;
}

class TCaseExpander {
 public:
  TCaseExpander(TZtParameters* values, bool upperCase) : fValues(values), fUpperCase(upperCase) {}

  String Expand(String t, int depth) {
    if (depth > kMaxMacroDepth) throw Exception(STooManyMacros);
    for (;;) {
      const size_t m = FindKeyword(t, kCase, 0);
      if (m == String::npos) return t;
      if (++fExpansions > kMaxExpansions) throw Exception(STooManyMacros);
      ExpandAt(t, m, depth);
    }
  }

 private:
  void ExpandAt(String& t, size_t m, int depth) {
    const bool orForm = KeywordAt(t, kCaseOr, m);
    t.erase(m, orForm ? StringView(kCaseOr).size() : StringView(kCase).size());

    // The name runs up to the character before the first "#"; that
    // character separates it from the branches.
    size_t h = t.find(u'#', m);
    if (h == String::npos) h = t.size();
    const String name = h > m ? t.substr(m, h - 1 - m) : String();

    size_t closing = StringView(kEnd).size() + 1;  // the keyword and one character after it
    size_t e = FindKeyword(t, kEnd, m);
    if (e == String::npos) {
      e = t.size();
      closing = 0;
    }
    // A nested macro before the end is expanded first, with everything after it.
    const size_t n = FindKeyword(t, kCase, m);
    if (n != String::npos && n < e) {
      t = t.substr(0, n) + Expand(t.substr(n), depth + 1);
      e = FindKeyword(t, kEnd, m);
      if (e == String::npos) e = t.size();
    }

    const String value = ValueOf(fValues, name, fUpperCase);
    const size_t bodyStart = std::min(h > 0 ? h - 1 : 0, e);
    String body = t.substr(bodyStart, e - bodyStart);
    const size_t firstMark = body.find(u"##");
    if (firstMark != String::npos && firstMark > 0) body.erase(0, firstMark - 1);

    String out;
    const std::vector<String> items = orForm ? OrItems(value) : std::vector<String>{value};
    for (const String& item : items) {
      const String w = BranchText(body, item);
      if (Trim(w).empty()) continue;
      if (orForm) out += u" OR ";
      out += w;
    }

    t.erase(m, std::min(t.size(), e + closing) - m);
    if (orForm) {
      out = out.size() > 3 ? out.substr(3) : String();
      if (!Trim(out).empty()) out = u" (" + out + u") ";
    }
    t.insert(m, out);
  }

  TZtParameters* fValues;
  bool fUpperCase;
  int fExpansions = 0;
};

// Stands between the full-text parser and the word literals: each word
// becomes a token in the text, and its literal (made by `fLiterals`, the
// registered word completer) is kept aside, so that nothing a user typed is
// taken for a placeholder, an upper-case mark or a macro by the later steps.
class TWordTokens : public TInterfacedObject, public virtual IZtFullTextConditionOnWord {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtFullTextConditionOnWord)

  explicit TWordTokens(IPtr<IZtFullTextConditionOnWord> literals) : fLiterals(std::move(literals)) {}

  String Complete(const String& word) override {
    fLiterals->SetReplaceMark(fReplaceMark);
    fLiterals->SetTemplate(fReplaceMark);
    String token(1, kWordTokenOpen);
    token += IntToStr(Integer(fWords.size()));
    token += kWordTokenClose;
    fWords.emplace_back(token, fLiterals->Complete(word));
    if (fReplaceMark.empty()) return fTemplate;
    return ZRLString::SearchReplace(fTemplate, fReplaceMark, token, {srAll});
  }
  String GetTemplate() override { return fTemplate; }
  void SetTemplate(const String& value) override { fTemplate = value; }
  String GetReplaceMark() override { return fReplaceMark; }
  void SetReplaceMark(const String& value) override { fReplaceMark = value; }

  // Each word's token and literal.
  const std::vector<std::pair<String, String>>& Words() const { return fWords; }

 private:
  IPtr<IZtFullTextConditionOnWord> fLiterals;
  String fTemplate;
  String fReplaceMark;
  std::vector<std::pair<String, String>> fWords;
};

}  // namespace

String TZtFinalSQL::ExpandCaseOrMacro(const String& text, TZtParameters* values, bool upperCase) {
  if (values == nullptr) return text;
  String result = TCaseExpander(values, upperCase).Expand(text, 0);
  if (result == u"\n") result.clear();
  return result;
}

void TZtFinalSQL::ProcessValues(String& result, bool ignoreCase) {
  if (!fConditionLink) throw EArgumentNilException(SNoConditionLink);
  IZtConditionLink* link = fConditionLink.get();

  // The link's own values are never changed: everything works on a copy.
  auto params = std::make_unique<TZtParameters>();
  if (TZtParameters* values = link->GetValuesParams()) params->Assign(values);
  TZtParameters* bag = link->GetValueBag();

  const TZtDynamicConditionDataType dataType = link->GetDataType();
  if (dataType == ctSpecial &&
      std::ranges::find(kOptionSubtypes, link->GetSpecialSubtype()) != std::end(kOptionSubtypes)) {
    params->GetOrCreateParam(dtString, u"{OPTION}")
        ->SetAsString(bag ? bag->ParamAsString(u"{OPTION}", u"0") : String(u"0"));
  }

  if (link->GetConvertWildChars())
    for (Integer i = 0; i < params->Count(); ++i) {
      TZtParameter* param = params->GetParam(i);
      param->SetAsString(ZtConvertWildChars(param->AsString()));
    }

  const bool upper = ignoreCase || link->GetDoUpper();
  bool fullText = false;
  IPtr<TWordTokens> words;
  if (link->SupportFulltext() && bag != nullptr && bag->ParamAsBoolean(u"{FULLTEXTON}", false)) {
    fullText = true;
    auto parser = Factories()->NewAs<IZtFullTextConditionFinalSQL>(u"FullTextConditionFinalSQL");
    words = NewObject<TWordTokens>(Factories()->NewAs<IZtFullTextConditionOnWord>(u"FullTextConditionOnWord"));
    IPtr<IZtFullTextConditionOnWord> onWord(words.get());
    parser->SetOnWord(onWord);
    onWord->SetTemplate(result);
    onWord->SetReplaceMark(kValueMark);
    const String templ = result;
    String error;
    const bool ok = parser->Process(templ, params->ParamAsString(kValueMark, u""),
                                    String(1, link->GetFulltextEscapeChar()),
                                    String(1, link->GetFulltextPhraseChar()), result, error, upper);
    if (!ok) {
      result.clear();
      throw ZtError(2921, Format(SFullTextSyntax, {error}), esInformational);
    }
  }

  if (!fullText && link->IsNeedNationalConstPrefix()) {
    const String prefix = ZtNationalLiteralPrefix(ZtTextColumnTypeCode);
    if (!prefix.empty())
      for (Integer i = 0; i < params->Count(); ++i) {
        TZtParameter* param = params->GetParam(i);
        param->SetAsString(prefix + param->AsString());
      }
  }

  if (dataType == ctDateTime && link->GetUsedKind() == ckRange) {
    if (TZtParameter* high = params->ParamByName(u"{:HIGH}"))
      high->SetAsString(link->GetDateToValueHighIncreased());
  }

  if (upper) result = ZRLString::SearchReplace(result, kValueMark, u"UPPER({:VALUE})", {srAll});
  result = ExpandCaseOrMacro(result, params.get(), upper);

  // One pass, left to right: a value (or a word) that holds a placeholder
  // is put in as it stands and never searched again. At one place the
  // longest name wins.
  std::vector<std::pair<String, String>> pairs;
  for (Integer i = 0; i < params->Count(); ++i) {
    TZtParameter* param = params->GetParam(i);
    pairs.emplace_back(param->Name(), param->AsString());
  }
  if (words) pairs.insert(pairs.end(), words->Words().begin(), words->Words().end());
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
  String filled;
  if (!ZtSubstituteOnce(result, pairs, ZtFinalSQLMaxLength, filled)) {
    result.clear();
    throw Exception(Format(SFinalSQLTooLong, {Integer(ZtFinalSQLMaxLength)}));
  }
  result = std::move(filled);
}

IZtSimpleIOC* TZtFinalSQL::Factories() {
  ZT_ASSERT(gFullTextFactories);
  return gFullTextFactories.get();
}

IZtSimpleIOC* ZtConditionLinkFactories() {
  ZT_ASSERT(gConditionLinkFactories);
  return gConditionLinkFactories.get();
}

void InitializeFinalSQL() {
  gFullTextFactories = ZtNewSimpleIOC();
  gFullTextFactories->RegisterType(u"FullTextConditionFinalSQL", [] {
    return IPtr<IInterface>(static_cast<IZtFullTextConditionFinalSQL*>(NewObject<TZtFullTextConditionFinalSQL>()));
  });
  gFullTextFactories->RegisterType(u"FullTextConditionOnWord", [] {
    return IPtr<IInterface>(static_cast<IZtFullTextConditionOnWord*>(NewObject<TZtFullTextConditionOnWord>()));
  });
  gConditionLinkFactories = ZtNewSimpleIOC();
  gConditionLinkFactories->RegisterType(u"FinalSQL", [] {
    return IPtr<IInterface>(static_cast<IZtFinalSQL*>(NewObject<TZtFinalSQL>()));
  });
}

void FinalizeFinalSQL() {
  gConditionLinkFactories = nullptr;
  gFullTextFactories = nullptr;
}

}  // namespace zt
