#include "base/lib/Core/uFullTextCondition.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "base/lib/Core/iDBTypes.h"
#include "zt/zrl/uError.h"

namespace {

using namespace zt;

constexpr char16_t kWordTemplate[] = u"CONTAINS(A.X, {:VALUE})";

// Runs the full-text conversion on the Firebird dialect (no national
// prefix) with the word template above.
class FullText : public ::testing::Test {
 protected:
  void SetUp() override {
    fSavedKind = ZtDatabaseKindOfEdition;
    ZtDatabaseKindOfEdition = 0;
  }
  void TearDown() override { ZtDatabaseKindOfEdition = fSavedKind; }

  struct TOutcome {
    bool Ok = false;
    std::string Sql;
    std::string Error;
  };
  static TOutcome Run(const String& condition, const String& escape = u"", const String& phrase = u"",
                      const String& templ = kWordTemplate, bool upper = false) {
    IPtr<IZtFullTextConditionOnWord> onWord(NewObject<TZtFullTextConditionOnWord>());
    onWord->SetReplaceMark(u"{:VALUE}");
    IPtr<IZtFullTextConditionFinalSQL> finalSql(NewObject<TZtFullTextConditionFinalSQL>());
    finalSql->SetOnWord(onWord);
    String parsed = u"stale", error = u"stale";
    TOutcome out;
    out.Ok = finalSql->Process(templ, condition, escape, phrase, parsed, error, upper);
    out.Sql = U8(parsed);
    out.Error = U8(error);
    return out;
  }

 private:
  Byte fSavedKind = 0;
};

TEST_F(FullText, ConditionsBecomeSql) {
  struct Case {
    const char16_t* Condition;
    const char* Sql;
  } cases[] = {
      {u"abc def", " ( CONTAINS(A.X, 'abc')AND CONTAINS(A.X, 'def') ) "},
      {u"abc -def", " ( CONTAINS(A.X, 'abc') AND NOT CONTAINS(A.X, 'def') ) "},
      {u"abc OR def", " ( CONTAINS(A.X, 'abc') OR CONTAINS(A.X, 'def') ) "},
      {u"abc || def", " ( CONTAINS(A.X, 'abc') OR CONTAINS(A.X, 'def') ) "},
      {u"abc | def", " ( CONTAINS(A.X, 'abc') OR CONTAINS(A.X, 'def') ) "},
      {u"abc && def", " ( CONTAINS(A.X, 'abc') AND CONTAINS(A.X, 'def') ) "},
      {u"NOT abc", " ( NOT CONTAINS(A.X, 'abc') ) "},
      {u"+abc", " ( CONTAINS(A.X, 'abc') ) "},
      {u"-abc", " ( NOT CONTAINS(A.X, 'abc') ) "},
      {u"a-b", " ( CONTAINS(A.X, 'a-b') ) "},       // the minus needs a blank before it
      {u"ANDROID", " ( CONTAINS(A.X, 'ANDROID') ) "},
      {u"and", " ( CONTAINS(A.X, 'and') ) "},       // operators are upper case
      {u"(abc OR def) -ghi",
       " ( (CONTAINS(A.X, 'abc') OR CONTAINS(A.X, 'def')) AND NOT CONTAINS(A.X, 'ghi') ) "},
      {u"it's", " ( CONTAINS(A.X, 'it''s') ) "},
      {u"'abc'", " ( CONTAINS(A.X, 'abc') ) "},     // a quoted condition loses its quotes
      {u"", ""},
  };
  for (const auto& c : cases) {
    const auto out = Run(c.Condition);
    EXPECT_TRUE(out.Ok) << U8(c.Condition) << ": " << out.Error;
    EXPECT_EQ(out.Sql, c.Sql) << U8(c.Condition);
    EXPECT_EQ(out.Error, "");
  }
}

TEST_F(FullText, PhrasesAndEscapes) {
  EXPECT_EQ(Run(u"\"abc def\" x", u"", u"\"").Sql,
            " ( CONTAINS(A.X, 'abc def')AND CONTAINS(A.X, 'x') ) ");
  EXPECT_EQ(Run(u"x \"a OR b\"", u"", u"\"").Sql,
            " ( CONTAINS(A.X, 'x')AND CONTAINS(A.X, 'a OR b') ) ");
  EXPECT_EQ(Run(u"abc \\-def", u"\\").Sql, " ( CONTAINS(A.X, 'abc')AND CONTAINS(A.X, '-def') ) ");
  // A phrase that is never closed runs to the end of the text.
  EXPECT_EQ(Run(u"x \"a b", u"", u"\"").Sql, " ( CONTAINS(A.X, 'x')AND CONTAINS(A.X, 'a b') ) ");
  // A dot above that the user typed is kept.
  EXPECT_EQ(Run(u"a\u02D9b").Sql, " ( CONTAINS(A.X, 'a\xCB\x99" "b') ) ");
}

TEST_F(FullText, UpperCaseAndNationalPrefix) {
  EXPECT_EQ(Run(u"žena OR muž", u"", u"", kWordTemplate, true).Sql,
            " ( CONTAINS(A.X, 'ŽENA') OR CONTAINS(A.X, 'MUŽ') ) ");
  ZtDatabaseKindOfEdition = 2;
  EXPECT_EQ(Run(u"abc").Sql, " ( CONTAINS(A.X, N'abc') ) ");
}

TEST_F(FullText, TemplateMarkersKeepTheirSurroundings) {
  const String templ = u"SELECT * FROM A WHERE /*FULLTEXT*/A.X LIKE {:value}/*FULLTEXT*/ ORDER BY 1";
  EXPECT_EQ(Run(u"abc", u"", u"", templ).Sql,
            "SELECT * FROM A WHERE  ( A.X LIKE 'abc' )  ORDER BY 1");
}

TEST_F(FullText, MalformedConditionsAreRefused) {
  struct Case {
    const char16_t* Condition;
    const char* Error;
  } cases[] = {
      {u"abc AND", "Výraz je neúplný alebo nesúhlasí počet zátvoriek"},
      {u"(abc", "Výraz je neúplný alebo nesúhlasí počet zátvoriek"},
      {u"abc)", "Výraz je neúplný alebo nesúhlasí počet zátvoriek"},
      {u"AND abc", "Chyba vo výraze, AND nemôže nasledovať za ."},
      {u"abc - def", "Chyba vo výraze, za - musí nasledovať slovo bez medzier."},
      {u"abc OR OR def", "Chyba vo výraze, OR nemôže nasledovať za abc OR ."},
      {u"(abc)def", "Chyba vo výraze, )def nemôže nasledovať za (abc."},
  };
  for (const auto& c : cases) {
    const auto out = Run(c.Condition);
    EXPECT_FALSE(out.Ok) << U8(c.Condition);
    EXPECT_EQ(out.Sql, "") << U8(c.Condition);
    EXPECT_EQ(out.Error, c.Error) << U8(c.Condition);
  }
}

TEST(FulltextAutomat, ErrorsCarryTheirCodes) {
  TFulltextAutomat automat;
  try {
    automat.Step(u"OR", u"");
    FAIL();
  } catch (const ZtError& e) {
    EXPECT_EQ(e.ErrorCode(), 2918);
    EXPECT_EQ(e.Severity(), esInformational);
  }
  try {
    (void)automat.Result();
    FAIL();
  } catch (const ZtError& e) {
    EXPECT_EQ(e.ErrorCode(), 2917);
  }
}

TEST(WordParser, WalksTokensBothWays) {
  TZtWordParser parser;
  parser.AddDelimWord(u" ", false);
  parser.AddDelimWord(u"OR", true);
  parser.AddDelimWord(u"or", true);  // the same word ignoring case: not added
  parser.Parse(u"a OR b");
  std::vector<std::pair<std::string, std::string>> tokens;
  for (; !parser.Eof(); parser.Next()) tokens.emplace_back(U8(parser.Token()), U8(parser.TokenText()));
  EXPECT_EQ(tokens, (std::vector<std::pair<std::string, std::string>>{
                        {"", "a"}, {" ", ""}, {"OR", ""}, {" ", "b"}}));
  parser.Last();
  EXPECT_TRUE(parser.Eof());
  EXPECT_EQ(parser.TokenText(), u"");
  parser.Previous();
  EXPECT_EQ(parser.TokenPos(), 5);
  parser.First();
  EXPECT_FALSE(parser.Bof());
  parser.Previous();
  EXPECT_TRUE(parser.Bof());
  EXPECT_EQ(parser.Token(), u"");
}

}  // namespace
