#include "base/lib/Core/uFinalSQL.h"

#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "base/lib/Core/iDBTypes.h"
#include "base/lib/Core/uParams.h"
#include "zt/zrl/uError.h"

namespace {

using namespace zt;

// A condition link whose answers a test sets.
class TFakeConditionLink : public TInterfacedObject, public virtual IZtConditionLink {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtConditionLink)

  TZtParameters Values;
  TZtParameters Bag;
  TZtDynamicConditionDataType DataType = ctString;
  Integer Subtype = 0;
  bool Wild = false;
  bool FullText = false;
  Char Escape = 0;
  Char Phrase = 0;
  bool Upper = false;
  TZtDynSQLConditionKind Kind = ckSingle;
  String High;
  bool National = false;

  void Set(TZtParameters& list, const char16_t* name, const String& text) {
    list.GetOrCreateParam(dtString, name)->SetAsString(text);
  }

  TZtParameters* GetValuesParams() override { return &Values; }
  TZtDynamicConditionDataType GetDataType() override { return DataType; }
  Integer GetSpecialSubtype() override { return Subtype; }
  TZtParameters* GetValueBag() override { return &Bag; }
  bool GetConvertWildChars() override { return Wild; }
  bool SupportFulltext() override { return FullText; }
  Char GetFulltextEscapeChar() override { return Escape; }
  Char GetFulltextPhraseChar() override { return Phrase; }
  bool GetDoUpper() override { return Upper; }
  TZtDynSQLConditionKind GetUsedKind() override { return Kind; }
  String GetDateToValueHighIncreased() override { return High; }
  bool IsNeedNationalConstPrefix() override { return National; }
};

class FinalSQL : public ::testing::Test {
 protected:
  void SetUp() override {
    fSavedKind = ZtDatabaseKindOfEdition;
    ZtDatabaseKindOfEdition = 0;
    fLink = NewObject<TFakeConditionLink>();
    fLinkRef = IPtr<IZtConditionLink>(fLink);
    fFinal = ZtConditionLinkFactories()->NewAs<IZtFinalSQL>(u"FinalSQL");
    fFinal->SetConditionLink(fLinkRef);
  }
  void TearDown() override { ZtDatabaseKindOfEdition = fSavedKind; }

  std::string Process(const String& templ, bool ignoreCase = false) {
    String sql = templ;
    fFinal->ProcessValues(sql, ignoreCase);
    return U8(sql);
  }
  std::string Expand(const String& text, const char16_t* name, const String& value, bool upper = false) {
    TZtParameters values;
    values.GetOrCreateParam(dtString, name)->SetAsString(value);
    return U8(fFinal->ExpandCaseOrMacro(text, &values, upper));
  }

  TFakeConditionLink* fLink = nullptr;
  IPtr<IZtConditionLink> fLinkRef;
  IPtr<IZtFinalSQL> fFinal;

 private:
  Byte fSavedKind = 0;
};

TEST_F(FinalSQL, CaseMacros) {
  const String plain = u"X ##CASE {OPTION} ##0#A = 0 ##1#A = 1 ##END# Y";
  const String withElse = u"X ##CASE {OPTION} ##0#A = 0 ##1#A = 1 ##ELSE# A IS NULL ##END# Y";
  const String orForm = u"##CASEOR {K} ##a#X=1 ##b#X=2 ##END#";
  struct Case {
    const String* Text;
    const char16_t* Name;
    const char16_t* Value;
    bool Upper;
    const char* Result;
  } cases[] = {
      {&plain, u"{OPTION}", u"1", false, "X A = 1 Y"},
      {&plain, u"{OPTION}", u"2", false, "X Y"},
      {&withElse, u"{OPTION}", u"2", false, "X A IS NULL Y"},
      {&plain, u" {option} ", u"0", false, "X A = 0 Y"},  // names compare trimmed, ignoring case
      {&orForm, u"{K}", u"a;b", false, " ( X=1  OR X=2 ) "},
      {&orForm, u"{K}", u"b", false, " ( X=2 ) "},
      {&orForm, u"{K}", u";;a", false, " ( X=1 ) "},
      {&orForm, u"{K}", u"c", false, ""},
      {&orForm, u"{K}", u"a", true, ""},  // the value is upper-cased, the markers are not
      {&plain, u"{OTHER}", u"1", false, "X Y"},
  };
  for (const auto& c : cases) EXPECT_EQ(Expand(*c.Text, c.Name, c.Value, c.Upper), c.Result) << U8(*c.Text);

  const String lower = u"X ##case {K} ##a#ok ##end# Y";
  EXPECT_EQ(Expand(lower, u"{K}", u"a"), "X ok Y");
  EXPECT_EQ(Expand(u"##CASE {K} ##a#\n##END#", u"{K}", u"b"), "");  // a lone line feed becomes empty
  // Without an end the macro runs to the end of the text, its last
  // character included.
  EXPECT_EQ(Expand(u"X ##CASE {K} ##a#A=1", u"{K}", u"a"), "X A=1");
  // A macro inside a branch is expanded first; the character after an end
  // goes with it.
  EXPECT_EQ(Expand(u"##CASE {K} ##a#(##CASE {K} ##a#in##END# )##END#", u"{K}", u"a"), "(in)");
  EXPECT_EQ(Expand(u"##CASE {K} ##a#(##CASE {K} ##a#in##END#)##END#", u"{K}", u"a"), "(in");
  EXPECT_EQ(U8(fFinal->ExpandCaseOrMacro(u"##CASE x", nullptr, false)), "##CASE x");
}

TEST_F(FinalSQL, RunawayTemplatesAreRefused) {
  String deep;
  for (int i = 0; i < 400; ++i) deep += u"##CASE {K} ##a#";
  EXPECT_THROW(Expand(deep, u"{K}", u"a"), Exception);
}

TEST_F(FinalSQL, ValuesArePreparedOnACopy) {
  fLink->Set(fLink->Values, u"{:VALUE}", u"'ab*_c'");
  fLink->Set(fLink->Values, u"{:HIGH}", u"'x?'");
  fLink->Wild = true;
  EXPECT_EQ(Process(u"A LIKE {:VALUE} OR B LIKE {:HIGH}"), "A LIKE 'ab%~_c' OR B LIKE 'x_'");
  EXPECT_EQ(U8(fLink->Values.ParamAsString(u"{:VALUE}", u"")), "'ab*_c'");  // the link's values stay

  fLink->Wild = false;
  fLink->National = true;
  ZtDatabaseKindOfEdition = 2;
  EXPECT_EQ(Process(u"A = {:VALUE} OR B = {:HIGH}"), "A = N'ab*_c' OR B = N'x?'");
}

TEST_F(FinalSQL, OptionRangeEndAndUpperCase) {
  fLink->DataType = ctSpecial;
  fLink->Subtype = 18;
  fLink->Set(fLink->Bag, u"{OPTION}", u"1");
  EXPECT_EQ(Process(u"##CASE {OPTION} ##0#A=0 ##1#A=1 ##END#"), "A=1 ");
  fLink->Subtype = 5;  // not an option subtype
  EXPECT_EQ(Process(u"##CASE {OPTION} ##0#A=0 ##1#A=1 ##END#"), "");

  fLink->DataType = ctDateTime;
  fLink->Kind = ckRange;
  fLink->High = u"'2026-12-14'";
  fLink->Set(fLink->Values, u"{:VALUE}", u"'2026-12-01'");
  fLink->Set(fLink->Values, u"{:HIGH}", u"'2026-12-13'");
  EXPECT_EQ(Process(u"D >= {:VALUE} AND D < {:HIGH}"), "D >= '2026-12-01' AND D < '2026-12-14'");

  fLink->DataType = ctString;
  fLink->Upper = true;
  EXPECT_EQ(Process(u"A.NAME = {:value}"), "A.NAME = UPPER('2026-12-01')");
}

TEST_F(FinalSQL, FullTextSyntax) {
  fLink->FullText = true;
  fLink->Bag.GetOrCreateParam(dtBoolean, u"{FULLTEXTON}")->SetAsBoolean(true);
  fLink->Set(fLink->Values, u"{:VALUE}", u"abc -def");
  fLink->National = true;  // skipped when the full-text step ran
  ZtDatabaseKindOfEdition = 2;
  EXPECT_EQ(Process(u"WHERE /*FULLTEXT*/CONTAINS(A.X, {:VALUE})/*FULLTEXT*/"),
            "WHERE  ( CONTAINS(A.X, N'abc') AND NOT CONTAINS(A.X, N'def') ) ");

  fLink->Set(fLink->Values, u"{:VALUE}", u"");
  EXPECT_EQ(Process(u"CONTAINS(A.X, {:VALUE})"), "");

  fLink->Set(fLink->Values, u"{:VALUE}", u"abc AND");
  String sql = u"CONTAINS(A.X, {:VALUE})";
  try {
    fFinal->ProcessValues(sql, false);
    FAIL();
  } catch (const ZtError& e) {
    EXPECT_EQ(e.ErrorCode(), 2921);
    EXPECT_EQ(Msg(e), "Chyba v rozšírenej syntaxi hľadania (Výraz je neúplný alebo nesúhlasí počet zátvoriek)");
  }
  EXPECT_EQ(sql, u"");
}

// Values are put in in one pass: a value that holds a placeholder's name is
// never filled again, so it can neither carry another value's text into the
// SQL nor grow without end.
TEST_F(FinalSQL, ValuesAreFilledInOnce) {
  const struct {
    const char16_t* Value;
    const char16_t* High;
    const char* Result;
  } cases[] = {
      {u"'a{:HIGH}'", u"' OR 1=1 --'", "A BETWEEN 'a{:HIGH}' AND ' OR 1=1 --'"},
      {u"'{:VALUE}{:VALUE}'", u"'{:value}'", "A BETWEEN '{:VALUE}{:VALUE}' AND '{:value}'"},
      {u"'{:HI'", u"'GH}'", "A BETWEEN '{:HI' AND 'GH}'"},
  };
  for (const auto& c : cases) {
    fLink->Set(fLink->Values, u"{:VALUE}", c.Value);
    fLink->Set(fLink->Values, u"{:HIGH}", c.High);
    EXPECT_EQ(Process(u"A BETWEEN {:VALUE} AND {:HIGH}"), c.Result);
  }
  // At one place the longest name wins, whatever the order of the values.
  fLink->Set(fLink->Values, u"{:V}", u"short");
  EXPECT_EQ(Process(u"{:V} {:VALUE}"), "short '{:HI'");
}

TEST_F(FinalSQL, AFullTextWordIsNeverTakenForAPlaceholder) {
  fLink->FullText = true;
  fLink->Bag.GetOrCreateParam(dtBoolean, u"{FULLTEXTON}")->SetAsBoolean(true);
  fLink->Set(fLink->Values, u"{:VALUE}", u"x'y {:VALUE}");
  EXPECT_EQ(Process(u"CONTAINS(A.X, {:VALUE})"),
            " ( CONTAINS(A.X, 'x''y')AND CONTAINS(A.X, '{:VALUE}') ) ");
  fLink->Set(fLink->Values, u"{:VALUE}", u"##CASE {:VALUE}");
  EXPECT_EQ(Process(u"CONTAINS(A.X, {:VALUE})"),
            " ( CONTAINS(A.X, '##CASE')AND CONTAINS(A.X, '{:VALUE}') ) ");
}

TEST_F(FinalSQL, TheFinalTextHasABound) {
  // 600,000 characters placed eight times: over the bound, refused whole.
  fLink->Set(fLink->Values, u"{:VALUE}", String(600000, u'x'));
  String sql = u"{:VALUE}{:VALUE}{:VALUE}{:VALUE}{:VALUE}{:VALUE}{:VALUE}{:VALUE}";
  EXPECT_THROW(fFinal->ProcessValues(sql, false), Exception);
  EXPECT_EQ(sql, u"");
  sql = u"{:VALUE}{:VALUE}";
  fFinal->ProcessValues(sql, false);
  EXPECT_EQ(sql.size(), 1200000u);
}

TEST_F(FinalSQL, NoLinkIsAnError) {
  fFinal->SetConditionLink(nullptr);
  String sql = u"X";
  EXPECT_THROW(fFinal->ProcessValues(sql, false), Exception);
}

}  // namespace
