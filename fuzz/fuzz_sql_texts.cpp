// Arbitrary text as the SQL texts of the framework: cut by the SQL
// tokenizer, analysed for join bindings and for the join and where marks,
// turned into the SQL of each of the three database kinds (marker
// sections, collations, national types), and used as a dynamic-SQL
// condition's template whose "##CASE" macros and placeholders are filled
// with values. The first byte chooses the decoding of the rest (even UTF-8,
// odd UTF-16LE code units) and the condition's settings (wildcards, upper
// case, national literals, full text, the data type and kind); the second
// byte the database kind of the edition. The text up to the first U+0000 is
// the template; the pieces after it are the values of "{:VALUE}",
// "{:HIGH}", "{OPTION}" and "{K}" in that order.
//
// The tokens of a text the tokenizer reads are the text, piece by piece,
// the same on a second walk. Text work never raises, except the tokenizer's
// ENotMatched, a template with too many "##CASE" macros and a full-text
// value the syntax refuses (ZtError 2921); the final SQL stays within a
// bound of the template and the values (values are filled in once, never
// searched again). A crash, a leak, a hang or any other exception is a
// finding.
//
// Seeds: fuzz/corpus/sql_texts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/lib/Core/iDBTypes.h"
#include "base/lib/Core/uDBFunc.h"
#include "base/lib/Core/uFinalSQL.h"
#include "base/lib/Core/uParams.h"
#include "base/lib/Core/uSQLJoin.h"
#include "base/lib/Core/uSqlTokenizer.h"
#include "FuzzText.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/uError.h"
#include "FuzzStartUnits.h"

namespace {

using namespace zt;

[[noreturn]] void Finding(const char* what, const rtl::Exception* e = nullptr) {
  std::fprintf(stderr, "fuzz finding: %s%s%s\n", what, e ? ": " : "",
               e ? StringToUtf8(e->ClassName() + u": " + e->Message()).c_str() : "");
  std::abort();
}

// A condition link whose answers the fuzzer chooses.
class TFuzzConditionLink : public TInterfacedObject, public virtual IZtConditionLink {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtConditionLink)

  TZtParameters Values;
  TZtParameters Bag;
  TZtDynamicConditionDataType DataType = ctString;
  Integer Subtype = 0;
  bool Wild = false;
  bool FullText = false;
  bool Upper = false;
  TZtDynSQLConditionKind Kind = ckSingle;
  String High;
  bool National = false;

  TZtParameters* GetValuesParams() override { return &Values; }
  TZtDynamicConditionDataType GetDataType() override { return DataType; }
  Integer GetSpecialSubtype() override { return Subtype; }
  TZtParameters* GetValueBag() override { return &Bag; }
  bool GetConvertWildChars() override { return Wild; }
  bool SupportFulltext() override { return FullText; }
  Char GetFulltextEscapeChar() override { return u'\\'; }
  Char GetFulltextPhraseChar() override { return u'"'; }
  bool GetDoUpper() override { return Upper; }
  TZtDynSQLConditionKind GetUsedKind() override { return Kind; }
  String GetDateToValueHighIncreased() override { return High; }
  bool IsNeedNationalConstPrefix() override { return National; }
};

void Tokens(const String& text) {
  IPtr<IZtSqlTokenizer> tokenizer;
  try {
    tokenizer = TZtSqlTokenizer::New(text);
    String joined;
    std::vector<TZtSqlToken> kinds;
    for (; !tokenizer->Eof(); tokenizer->Next()) {
      IPtr<IZtSqlTokenizerToken> token = tokenizer->GetCurrent();
      if (tokenizer->GetPosition() != Integer(joined.size()) + 1) Finding("a token's position is off");
      joined += token->GetValue();
      kinds.push_back(token->GetToken());
    }
    if (joined != text) Finding("the tokens are not the text");
    // A second walk over the tokens already read.
    tokenizer->First();
    size_t i = 0;
    for (; !tokenizer->Eof(); tokenizer->Next(), ++i)
      if (i >= kinds.size() || tokenizer->GetCurrent()->GetToken() != kinds[i]) Finding("a second walk differs");
    if (i != kinds.size()) Finding("a second walk ends elsewhere");
  } catch (const ENotMatched&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t mode = data[0];
  const String text = DecodeFuzzTextAs(mode & 1, data + 2, size - 2);
  std::vector<String> pieces;
  for (size_t start = 0;;) {
    const size_t end = text.find(u'\0', start);
    pieces.push_back(text.substr(start, end == String::npos ? String::npos : end - start));
    if (end == String::npos) break;
    start = end + 1;
  }
  const String& sql = pieces[0];

  Tokens(sql);
  try {
    TZtSQLJoinBindingResult binding;
    TZtSQLJoin::New()->FindParentBinding(sql, binding);
    try {
      (void)ZtMatchingJoinWhereMarks(sql);
    } catch (const ENotMatched&) {
    }
    for (Byte kind = 0; kind < 3; ++kind) {
      (void)ZtSQLScriptForDatabaseKind(kind, sql, (mode & 2) != 0);
      (void)ZtSQLCollationForDatabaseKind(sql, kind, CFxLocalization::TKind(data[1] % 3));
    }
  } catch (const rtl::Exception& e) {
    Finding("SQL text work raised", &e);
  }

  // The template of a condition with its values.
  const Byte savedKind = ZtDatabaseKindOfEdition;
  ZtDatabaseKindOfEdition = Byte(data[1] % 3);
  IPtr<TFuzzConditionLink> link(NewObject<TFuzzConditionLink>());
  static const char16_t* const kNames[] = {u"{:VALUE}", u"{:HIGH}", u"{OPTION}", u"{K}"};
  size_t total = 0;
  for (size_t i = 1; i < pieces.size() && i <= 4; ++i) {
    link->Values.GetOrCreateParam(dtString, kNames[i - 1])->SetAsString(pieces[i]);
    total += pieces[i].size();
  }
  link->Bag.GetOrCreateParam(dtString, u"{OPTION}")->SetAsString(pieces.size() > 3 ? pieces[3] : u"0");
  link->Bag.GetOrCreateParam(dtBoolean, u"{FULLTEXTON}")->SetAsBoolean((mode & 0x10) != 0);
  link->Wild = (mode & 4) != 0;
  link->Upper = (mode & 8) != 0;
  link->FullText = (mode & 0x10) != 0;
  link->National = (mode & 0x20) != 0;
  link->DataType = (mode & 0x40) ? ctSpecial : ((mode & 0x80) ? ctDateTime : ctString);
  link->Subtype = data[1] >> 4;
  link->Kind = (data[1] & 8) ? ckRange : ckSingle;
  link->High = pieces.size() > 2 ? pieces[2] + u"~" : String();
  IPtr<IZtFinalSQL> final = ZtConditionLinkFactories()->NewAs<IZtFinalSQL>(u"FinalSQL");
  final->SetConditionLink(IPtr<IZtConditionLink>(link.get()));
  String result = sql;
  try {
    final->ProcessValues(result, (data[1] & 4) != 0);
    // Every placeholder takes at most its value once prepared (wildcards
    // doubled, a prefix, UPPER around it).
    const size_t bound = (sql.size() + 1) * 4 + (sql.size() + 1) * (2 * total + 64);
    if (result.size() > bound) Finding("the final SQL grew beyond its template and values");
  } catch (const rtl::Exception& e) {
    const auto* z = dynamic_cast<const ZtError*>(&e);
    if (!(z && z->ErrorCode() == 2921) && e.Message().find(u"##CASE macros") == String::npos)
      Finding("the final SQL raised", &e);
  }
  TZtParameters values;
  values.Assign(&link->Values);
  try {
    (void)final->ExpandCaseOrMacro(sql, &values, (mode & 8) != 0);
  } catch (const rtl::Exception& e) {
    if (e.Message().find(u"##CASE macros") == String::npos) Finding("a macro expansion raised", &e);
  }
  ZtDatabaseKindOfEdition = savedKind;
  return 0;
}
