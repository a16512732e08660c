#include "base/lib/Core/uSqlTokenizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/RtlUnicode.h"

namespace {

using namespace zt;

using TSqlTestTokens = std::vector<std::pair<TZtSqlToken, String>>;

TSqlTestTokens SqlTestTokens(const String& sql) {
  TSqlTestTokens out;
  auto t = TZtSqlTokenizer::New(sql);
  for (; !t->Eof(); t->Next()) out.emplace_back(t->GetCurrent()->GetToken(), t->GetCurrent()->GetValue());
  return out;
}

// Kinds only, blanks left out.
std::vector<TZtSqlToken> SqlTestKinds(const String& sql) {
  std::vector<TZtSqlToken> out;
  for (const auto& [k, v] : SqlTestTokens(sql))
    if (k != nstWhiteSpace) out.push_back(k);
  return out;
}

TEST(SqlTokenizerTest, TheTableHasOneRulePerKindButBegin) {
  std::vector<int> seen(ZtSqlTokenCount, 0);
  for (const auto& r : ZtSqlTokenRules) ++seen[r.Token];
  for (Integer k = 0; k < ZtSqlTokenCount; ++k) EXPECT_EQ(seen[size_t(k)], k == nstBegin ? 0 : 1) << k;
}

TEST(SqlTokenizerTest, StatementTokensWithValues) {
  EXPECT_EQ(SqlTestTokens(u"SELECT a.ID FROM T"),
            (TSqlTestTokens{{nstSelect, u"SELECT"}, {nstWhiteSpace, u" "}, {nstIdent, u"a"}, {nstDot, u"."},
                     {nstIdent, u"ID"}, {nstWhiteSpace, u" "}, {nstFrom, u"FROM"}, {nstWhiteSpace, u" "},
                     {nstIdent, u"T"}}));
  EXPECT_EQ(SqlTestTokens(u"select"), (TSqlTestTokens{{nstSelect, u"select"}}));
  EXPECT_EQ(SqlTestTokens(u"ORDER \r\n BY x"),
            (TSqlTestTokens{{nstOrderBy, u"ORDER \r\n BY"}, {nstWhiteSpace, u" "}, {nstIdent, u"x"}}));
  EXPECT_EQ(SqlTestTokens(u"-- note"), (TSqlTestTokens{{nstLineComment, u"-- note"}}));
  EXPECT_EQ(SqlTestTokens(u"-- a\r\nb"), (TSqlTestTokens{{nstLineComment, u"-- a\r\n"}, {nstIdent, u"b"}}));
  EXPECT_EQ(SqlTestTokens(u"/* a\r\n b */x"), (TSqlTestTokens{{nstComment, u"/* a\r\n b */"}, {nstIdent, u"x"}}));
  EXPECT_EQ(SqlTestTokens(u"{WHERE}{$Name}%X%"),
            (TSqlTestTokens{{nstReplacement2, u"{WHERE}"}, {nstReplacement1, u"{$Name}"}, {nstReplacement3, u"%X%"}}));
  EXPECT_EQ(SqlTestTokens(u":\"my name\""), (TSqlTestTokens{{nstParameter, u":\"my name\""}}));
  EXPECT_EQ(SqlTestTokens(u"'it''s'"), (TSqlTestTokens{{nstString, u"'it''s'"}}));
  EXPECT_EQ(SqlTestTokens(u"\"a\"\"b\""), (TSqlTestTokens{{nstIdent, u"\"a\"\"b\""}}));
  EXPECT_EQ(SqlTestTokens(u"#ALLOC"), (TSqlTestTokens{{nstSectionALL, u"#ALL"}, {nstIdent, u"OC"}}));
  EXPECT_EQ(SqlTestTokens(u"1.25"), (TSqlTestTokens{{nstNumber, u"1.25"}}));
}

TEST(SqlTokenizerTest, KindsOfTheRuleOrder) {
  using K = std::vector<TZtSqlToken>;
  struct Case {
    const char16_t* Sql;
    K Expected;
  } cases[] = {
      {u"SELECTED ORDERS ORDER", {nstIdent, nstIdent, nstIdent}},  // words, not keywords
      {u"UNION ALL UNION", {nstUnionAll, nstUnion}},
      {u"SET NOCOUNT ON SET x", {nstSetNoCountOn, nstSet, nstIdent}},
      {u"END END$X", {nstEnd, nstIdent}},
      {u"BEGIN", {nstIdent}},
      {u"LEFT OUTER JOIN T ON", {nstLeft, nstOuter, nstJoin, nstIdent, nstOn}},
      {u"a||b", {nstIdent, nstConcat, nstIdent}},
      {u"a<>b!=c<=d>=e", {nstIdent, nstNotEqual, nstIdent, nstNotEqual, nstIdent, nstLessThan, nstEqual,
                          nstIdent, nstGreaterThan, nstEqual, nstIdent}},
      {u"x:=1", {nstIdent, nstColon, nstEqual, nstNumber}},
      {u":p1 :_x$ :1", {nstParameter, nstParameter, nstColon, nstNumber}},
      {u"@{X}", {nstIdent, nstLeftBrace, nstIdent, nstRightBrace}},
      {u"{ no close", {nstLeftBrace, nstIdent, nstIdent}},
      {u"{a\r\n}", {nstLeftBrace, nstIdent, nstRightBrace}},  // a mark ends on its own line
      {u"[Name]", {nstLeftSquareBracket, nstIdent, nstRightSquareBracket}},
      {u"-1e5", {nstMinus, nstNumber, nstIdent}},
      {u"/* open", {nstSlash, nstAsterisk, nstIdent}},
      {u"#ORAMS #IB #MS #tmp", {nstSectionORA, nstIdent, nstSectionIB, nstSectionMS, nstIdent}},
      {u"(a,b);*+/", {nstLeftParen, nstIdent, nstComma, nstIdent, nstRightParen, nstSemicolon, nstAsterisk,
                      nstPlus, nstSlash}},
      {u"CASE WHEN NOT a IS NULL AND b OR c THEN 1 ELSE 2 END",
       {nstCase, nstWhen, nstNot, nstIdent, nstIdent, nstNull, nstAnd, nstIdent, nstOr, nstIdent, nstThen,
        nstNumber, nstElse, nstNumber, nstEnd}},
      {u"INSERT UPDATE DELETE WHERE GROUP BY HAVING AS FULL INNER",
       {nstInsert, nstUpdate, nstDelete, nstWhere, nstGroupBy, nstHaving, nstAs, nstFull, nstInner}},
  };
  for (const auto& c : cases) EXPECT_EQ(SqlTestKinds(c.Sql), c.Expected) << StringToUtf8(c.Sql);
}

TEST(SqlTokenizerTest, CharactersNoRuleMatches) {
  for (const char16_t* sql : {u"?", u"&", u"^", u"~", u"!", u"$", u"'open", u"\u010Dlen", u"a ? b"}) {
    EXPECT_THROW(SqlTestTokens(sql), ENotMatched) << StringToUtf8(sql);
  }
  // An accented letter inside a string or a quoted name is fine.
  EXPECT_EQ(SqlTestKinds(u"'\u010D' \"\u010D\""), (std::vector<TZtSqlToken>{nstString, nstIdent}));
}

TEST(SqlTokenizerTest, EmptyTextAndPositions) {
  auto t = TZtSqlTokenizer::New(u"");
  EXPECT_TRUE(t->Eof());
  auto s = TZtSqlTokenizer::New(u"SELECT a");
  s->Next();
  EXPECT_EQ(s->GetCurrent()->GetToken(), nstWhiteSpace);
  EXPECT_EQ(s->GetPosition(), 7);
}

// An unterminated quote is no match, found in linear time: the quoted forms
// take runs of other characters as one unit.
TEST(SqlTokenizerTest, UnterminatedQuotesFailAsNoMatch) {
  const String tail(5000, u'a');
  for (const String& sql : {u"'" + tail, u"\"" + tail, u":\"" + tail, u"x = \"" + tail + u"\" \"" + tail}) {
    EXPECT_THROW(SqlTestTokens(sql), ENotMatched);
  }
}

// The quoted forms match what the plain forms "'(?:[^']*(?:'')?[^']*)*'"
// (and the same with double quotes) match, on every text of up to eight
// characters over a quote, a letter and a blank.
TEST(SqlTokenizerTest, QuotedFormsMatchThePlainForms) {
  struct Form {
    const char16_t* Plain;
    TZtSqlToken Kind;
    Char Quote;
    const char16_t* Prefix;
  } forms[] = {
      {uR"('(?:[^']*(?:'')?[^']*)*')", nstString, u'\'', u""},
      {uR"((?:"(?:[^"]*(?:"")?[^"]*)*"|[_a-z@#][_a-z0-9$@#]*))", nstIdent, u'"', u""},
      {uR"(\:(?:"(?:[^"]*(?:"")?[^"]*)*"|[_a-z][_a-z0-9$]*))", nstParameter, u'"', u":"},
  };
  for (const auto& f : forms) {
    String ours;
    for (const auto& r : ZtSqlTokenRules)
      if (r.Token == f.Kind) ours = r.Pattern;
    TZtRegEx plain, quick;
    for (TZtRegEx* re : {&plain, &quick}) re->SetOptions({TZtRegEx::preCaseLess, TZtRegEx::preAnchored});
    plain.SetRegEx(f.Plain);
    quick.SetRegEx(ours);
    const Char alphabet[3] = {f.Quote, u'a', u' '};
    int compared = 0;
    for (int len = 0; len <= 7; ++len) {
      int combos = 1;
      for (int i = 0; i < len; ++i) combos *= 3;
      for (int n = 0; n < combos; ++n) {
        String text = String(f.Prefix) + f.Quote;
        for (int i = 0, m = n; i < len; ++i, m /= 3) text += alphabet[m % 3];
        plain.SetSubject(text);
        quick.SetSubject(text);
        const bool a = plain.Match(), b = quick.Match();
        ASSERT_EQ(a, b) << StringToUtf8(text);
        if (a) {
          ASSERT_EQ(plain.MatchedExpression(), quick.MatchedExpression()) << StringToUtf8(text);
        }
        ++compared;
      }
    }
    EXPECT_GT(compared, 3000);
  }
}

// The table's patterns as they stand, without remembering anything between
// positions: what the tokenizer must give on every text.
class TPlainSqlTokenizer : public TZtTokenizer<TZtSqlToken> {
 public:
  explicit TPlainSqlTokenizer(const String& data) : TZtTokenizer<TZtSqlToken>(data) {}

 protected:
  void InitRules(const String& data) override {
    for (const auto& rule : ZtSqlTokenRules)
      AddRule(NewObject<TZtSqlTokenizer::TZtSqlRegExTokenizerRule>(data, rule.Token, String(rule.Pattern)));
  }
};

// The tokens of a text, or "no match" after those read before it.
std::string SqlTokensOrFailure(IZtTokenizer<TZtSqlToken>* t) {
  std::string out;
  try {
    for (; !t->Eof(); t->Next())
      out += std::to_string(t->GetCurrent()->GetToken()) + ":" + StringToUtf8(t->GetCurrent()->GetValue()) + " ";
  } catch (const ENotMatched&) {
    out += "no match";
  }
  return out;
}

// Openings without their closing marks ("/*", "{", "{$", "%") are read in
// linear time: after one search fails, the next openings within its reach
// fail at once. What is read stays what the patterns give: on every text of
// up to three characters over the marks, the line breaks the patterns know
// and a letter, and on longer texts drawn from them.
TEST(SqlTokenizerTest, UnclosedMarksAreReadAsThePatternsReadThem) {
  const Char alphabet[] = {u'/', u'*', u'{', u'}', u'$', u'%', u'@', u'\n', u'\f', u'a'};
  const size_t n = std::size(alphabet);
  const auto compare = [](const String& text) {
    std::string ours, plain;
    try {
      ours = SqlTokensOrFailure(TZtSqlTokenizer::New(text).get());
    } catch (const ENotMatched&) {
      ours = "no match";
    }
    try {
      IPtr<IZtTokenizer<TZtSqlToken>> reference(NewObject<TPlainSqlTokenizer>(text));
      plain = SqlTokensOrFailure(reference.get());
    } catch (const ENotMatched&) {
      plain = "no match";
    }
    EXPECT_EQ(ours, plain) << StringToUtf8(text);
    return ours == plain;
  };
  for (int len = 1; len <= 3; ++len) {
    size_t combos = 1;
    for (int i = 0; i < len; ++i) combos *= n;
    for (size_t code = 0; code < combos; ++code) {
      String text;
      for (size_t i = 0, m = code; i < size_t(len); ++i, m /= n) text += alphabet[m % n];
      ASSERT_TRUE(compare(text));
    }
  }
  std::uint32_t state = 12345;  // a fixed sequence of longer texts
  for (int k = 0; k < 400; ++k) {
    String text;
    state = state * 1103515245u + 12345u;
    const size_t len = 4 + (state >> 16) % 9;
    for (size_t i = 0; i < len; ++i) {
      state = state * 1103515245u + 12345u;
      text += alphabet[(state >> 16) % n];
    }
    ASSERT_TRUE(compare(text));
  }
  for (const char16_t* text : {u"/* a {x} /* b */", u"{a {b} %c% {$d}", u"@{x} {y}", u"{a\n}{b}", u"/*\f*/ /* */",
                               u"% a %b%", u"{$ {$a}"})
    compare(text);

  // Long texts of openings are read in linear time: a token costs about
  // what a token of plain words costs (searching to the end from each
  // opening took 10 seconds for 40 KB and grew with the square of the size).
  // Each text's best of a few reads, in processor time: a busy machine
  // stretches neither, where it stretched one read's clock on the wall past
  // the other's. A read that takes a second is not read again.
  const auto perToken = [](const String& unit) {
    String text;
    while (text.size() < 40000) text += unit;
    double best = 0;
    size_t tokens = 0;
    for (int round = 0; round < 3 && (round == 0 || best < 1.0); ++round) {
      const std::clock_t start = std::clock();
      tokens = SqlTestTokens(text).size();
      const double seconds = double(std::clock() - start) / CLOCKS_PER_SEC;
      if (round == 0 || seconds < best) best = seconds;
    }
    return best / double(std::max<size_t>(tokens, 1));
  };
  const double plain = perToken(u"ab ");
  for (const char16_t* unit : {u"/*", u"{", u"{ x", u"/* x\n"})
    EXPECT_LT(perToken(unit), 5 * plain) << StringToUtf8(unit);
}

}  // namespace
