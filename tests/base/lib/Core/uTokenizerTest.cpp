/*
 * Tests two tokenizers that split text with ordered rules. The generic one takes rule objects from
 * InitRules, has its first token ready on creation and stores the tokens in a chain, so First can
 * walk them again before reading continues. The custom one returns a code and a value from each
 * Next, takes its patterns from a table indexed by the code, and can push one token back. Both are
 * also checked for what remains usable after an error.
 */
#include "base/lib/Core/uTokenizer.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/rtl/RtlUnicode.h"

namespace {

using namespace zt;

// ---------------------------------------------------------------------------
// The generic tokenizer

enum TTokTestKind : Byte { kTokBlank, kTokDigits, kTokWord, kTokChar };

using TTokTestRule = TZtRegExTokenizerRule<TTokTestKind>;

// Rules given per test, in the order they are tried.
struct TTokRuleSpec {
  TTokTestKind Kind;
  // Null makes InitRules add a null rule, which is how the ENilRule case is produced.
  const char16_t* Pattern;
  // Maps the matched text to the token's value; left null, the value is the text as matched.
  TZtTokenizerCorrectValue Correct = nullptr;
};

class TTokTestTokenizer : public TZtTokenizer<TTokTestKind> {
 public:
  TTokTestTokenizer(const String& data, std::vector<TTokRuleSpec> rules)
      : TZtTokenizer<TTokTestKind>(data), fSpecs(std::move(rules)) {}

 protected:
  // Reads fSpecs, so it must run after the derived constructor has filled them. A virtual call
  // from the base constructor would not reach this override.
  void InitRules(const String& data) override {
    for (const auto& r : fSpecs)
      if (r.Pattern)
        AddRule(NewObject<TTokTestRule>(data, r.Kind, String(r.Pattern), r.Correct));
      else
        AddRule(nullptr);
  }

 private:
  std::vector<TTokRuleSpec> fSpecs;
};

IPtr<IZtTokenizer<TTokTestKind>> MakeTestTokenizer(const String& text, std::vector<TTokRuleSpec> rules) {
  return IPtr<IZtTokenizer<TTokTestKind>>(NewObject<TTokTestTokenizer>(text, std::move(rules)));
}

// No rule matches "?", which the tests of unmatched text rely on.
const std::vector<TTokRuleSpec> kTokBasicRules = {
    {kTokBlank, uR"(\s*)"}, {kTokDigits, uR"(\d+)"}, {kTokWord, uR"([a-z]+)"}};

// Starts at the current token, not at the first, and leaves the tokenizer at its end. Call First
// before reading the tokens again.
std::vector<std::pair<TTokTestKind, String>> ReadAllTestTokens(IZtTokenizer<TTokTestKind>* t) {
  std::vector<std::pair<TTokTestKind, String>> out;
  for (; !t->Eof(); t->Next()) out.emplace_back(t->GetCurrent()->GetToken(), t->GetCurrent()->GetValue());
  return out;
}

TEST(TokenizerTest, EmptyTextIsAtEofAtOnce) {
  auto t = MakeTestTokenizer(u"", kTokBasicRules);
  EXPECT_TRUE(t->Eof());
  EXPECT_TRUE(t->IsReady());
  // Empty text is a special case: elsewhere the end position is 1 plus the length, which would be
  // 1 here.
  EXPECT_EQ(t->GetPosition(), 0);
  EXPECT_THROW(t->GetCurrent(), ENilCurrent);
  t->Next();  // nothing to read: still at the end
  EXPECT_TRUE(t->Eof());
}

TEST(TokenizerTest, FirstRuleWithANonEmptyMatchWins) {
  // "\s*" could match empty before "12": it must not produce a blank token.
  auto t = MakeTestTokenizer(u"12 ab", kTokBasicRules);
  using V = std::vector<std::pair<TTokTestKind, String>>;
  EXPECT_EQ(ReadAllTestTokens(t.get()), (V{{kTokDigits, u"12"}, {kTokBlank, u" "}, {kTokWord, u"ab"}}));
  EXPECT_EQ(t->GetData(), u"12 ab");
}

TEST(TokenizerTest, OrderDecidesNotLength) {
  // "[a-z]" comes first and wins over the longer "[a-z]+".
  auto t = MakeTestTokenizer(u"abc", {{kTokChar, u"[a-z]"}, {kTokWord, u"[a-z]+"}});
  // One token per letter; choosing the longest match would give a single token.
  EXPECT_EQ(ReadAllTestTokens(t.get()).size(), 3u);
}

TEST(TokenizerTest, PatternsIgnoreCase) {
  auto t = MakeTestTokenizer(u"ABC", kTokBasicRules);
  ASSERT_FALSE(t->Eof());
  EXPECT_EQ(t->GetCurrent()->GetToken(), kTokWord);
  // The value keeps the letters as written, though the pattern names only small ones.
  EXPECT_EQ(t->GetCurrent()->GetValue(), u"ABC");
}

TEST(TokenizerTest, PositionCountsTheTokensBeforeTheCurrentOne) {
  auto t = MakeTestTokenizer(u"12 ab", kTokBasicRules);
  std::vector<Integer> positions;
  for (; !t->Eof(); t->Next()) positions.push_back(t->GetPosition());
  // Positions are one-based: "12" starts at 1, the blank at 3 and "ab" at 4.
  EXPECT_EQ(positions, (std::vector<Integer>{1, 3, 4}));
  EXPECT_EQ(t->GetPosition(), 6);  // at the end: 1 + the whole length
}

TEST(TokenizerTest, UnmatchedTextRaisesWithItsContext) {
  struct Case {
    const char* Text;
    // The mark ^^^ stands before the first character no rule matched, and that character counts
    // among the 15 on the right. In the long case g to u are the 15 on the left, and "?", v to z
    // and a to i the 15 on the right.
    const char* Context;
  } cases[] = {
      {"ab?cd", "ab^^^?cd"},
      // 15 characters each side at most
      {"abcdefghijklmnopqrstu?vwxyzabcdefghijklmnop", "ghijklmnopqrstu^^^?vwxyzabcdefghi"},
  };
  for (const auto& c : cases) {
    auto t = MakeTestTokenizer(S(c.Text), kTokBasicRules);
    // Creation succeeds because only the first token has been read; the bad character is met by
    // the Next below.
    ASSERT_FALSE(t->Eof());
    const String before = t->GetCurrent()->GetValue();
    try {
      t->Next();
      FAIL() << c.Text;
    } catch (const ENotMatched& e) {
      EXPECT_EQ(e.Message(), u"Dáta neboli rozpoznané žiadnym pravidlom. Časť dát: " + S(c.Context));
    }
    // The chain is as it was: still at the token before the error.
    EXPECT_EQ(t->GetCurrent()->GetValue(), before);
  }
  // The first token too: the constructor raises.
  EXPECT_THROW(MakeTestTokenizer(u"?", kTokBasicRules), ENotMatched);
}

TEST(TokenizerTest, ValueRewritingAndItsErrors) {
  auto upper = MakeTestTokenizer(u"ab cd", {{kTokBlank, uR"(\s+)"}, {kTokWord, u"[a-z]+", [](const String& v) { return v + u"!"; }}});
  EXPECT_EQ(upper->GetCurrent()->GetValue(), u"ab!");

  // A rewriting that empties the value is refused, the chain kept.
  auto empty = MakeTestTokenizer(u"ab 12", {{kTokBlank, uR"(\s+)"},
                               {kTokWord, u"[a-z]+"},
                               {kTokDigits, uR"(\d+)", [](const String&) { return String(); }}});
  // Moves to the blank. The following Next matches "12", whose rewriting returns an empty string,
  // so the blank must remain current.
  empty->Next();
  EXPECT_THROW(empty->Next(), EEmptyValue);
  EXPECT_EQ(empty->GetCurrent()->GetValue(), u" ");

  EXPECT_THROW(MakeTestTokenizer(u"ab", {{kTokBlank, uR"(\s+)"}, {kTokWord, nullptr}}), ENilRule);
}

TEST(TokenizerTest, ChainNodesNeedAToken) {
  EXPECT_THROW(NewObject<TZtTokenizerChain<TTokTestKind>>(nullptr), ETokenizerChainNotAssignedToken);
}

TEST(TokenizerTest, RewindWalksTheStoredTokensBeforeReadingOn) {
  auto t = MakeTestTokenizer(u"a 1 b 2", kTokBasicRules);
  t->Next();
  t->Next();  // at "1"
  t->First();
  EXPECT_EQ(t->GetCurrent()->GetValue(), u"a");
  using V = std::vector<std::pair<TTokTestKind, String>>;
  // The tokens up to "1" come from the chain and the rest are read from the text. The sequence
  // must show no gap or repeat where the two meet.
  EXPECT_EQ(ReadAllTestTokens(t.get()), (V{{kTokWord, u"a"}, {kTokBlank, u" "}, {kTokDigits, u"1"}, {kTokBlank, u" "},
                                 {kTokWord, u"b"}, {kTokBlank, u" "}, {kTokDigits, u"2"}}));
  t->First();
  EXPECT_EQ(ReadAllTestTokens(t.get()).size(), 7u);
}

// A rule without regular expressions: one character per token, so that a
// very long chain is cheap to build.
class TOneCharRule : public TZtTokenizerRule<TTokTestKind> {
 public:
  explicit TOneCharRule(const String& data) : TZtTokenizerRule<TTokTestKind>(kTokChar), fData(data) {}
  // The contract of a rule: pos is one-based, success moves it past the token and keeps the text
  // for GetValue, and failure leaves it unchanged.
  bool Match(Integer& pos) override {
    // The last character is at pos == size, so only size + 1 and beyond count as the end.
    if (pos > Integer(fData.size())) return false;
    fValue = fData.substr(size_t(pos - 1), 1);
    ++pos;
    return true;
  }
  String GetValue() override { return fValue; }

 private:
  String fData;
  String fValue;
};

class TOneCharTokenizer : public TZtTokenizer<TTokTestKind> {
 public:
  using TZtTokenizer<TTokTestKind>::TZtTokenizer;

 protected:
  void InitRules(const String& data) override { AddRule(NewObject<TOneCharRule>(data)); }
};

TEST(TokenizerTest, ALongChainIsReleasedWithoutDeepRecursion) {
  const String text(150000, u'x');
  IPtr<IZtTokenizer<TTokTestKind>> t(NewObject<TOneCharTokenizer>(text));
  Integer n = 0;
  for (; !t->Eof(); t->Next()) ++n;
  EXPECT_EQ(n, 150000);
  t = nullptr;  // a recursive release of 150000 nodes would overflow the stack
}

// ---------------------------------------------------------------------------
// The custom tokenizer

enum : Integer { wtkEnd, wtkNumber, wtkWord, wtkBlank, wtkUnknown };

// The position of an entry in fTokens is its code, so the table and the wtk constants must keep
// the same order. The entry names appear in the error texts.
class TWordTokenizer : public TZtCustomTokenizer {
 public:
  explicit TWordTokenizer(const String& text, bool skipBlanks = false)
      : TZtCustomTokenizer(text), fSkipBlanks(skipBlanks) {
    // The order matters: "." matches nearly any character and must stay last, or it would take
    // single letters and digits from the other patterns.
    fTokens = {{u"End", u"$"}, {u"Number", uR"(\d+)"}, {u"Word", u"[a-z]+"}, {u"Blank", uR"(\s+)"},
               {u"Unknown", u"."}};
  }

 protected:
  bool IsSkipToken(Integer token) override { return fSkipBlanks && token == wtkBlank; }

 private:
  bool fSkipBlanks;
};

TEST(CustomTokenizerTest, ReadsCodesAndValuesToTheEnd) {
  TWordTokenizer t(u"ab 12?");
  String v;
  struct Step {
    Integer Code;
    const char16_t* Value;
  } steps[] = {{wtkWord, u"ab"}, {wtkBlank, u" "}, {wtkNumber, u"12"}, {wtkUnknown, u"?"}, {wtkEnd, u""}, {wtkEnd, u""}};
  // The end is listed twice because Next may be called again there and must keep returning wtkEnd
  // with an empty value.
  for (const auto& s : steps) {
    EXPECT_EQ(t.Next(v), s.Code);
    EXPECT_EQ(v, s.Value);
  }
  TWordTokenizer empty(u"");
  EXPECT_EQ(empty.Next(v), wtkEnd);
  EXPECT_EQ(v, u"");
}

TEST(CustomTokenizerTest, SkippedCodesAreReadOver) {
  // Both blanks form one token, which is passed over without being returned.
  TWordTokenizer t(u"ab  12", true);
  String v;
  EXPECT_EQ(t.Next(v), wtkWord);
  EXPECT_EQ(t.Next(v), wtkNumber);
  EXPECT_EQ(t.Next(v), wtkEnd);
}

TEST(CustomTokenizerTest, PushBackReturnsTheSameTokenOnce) {
  TWordTokenizer t(u"ab 12");
  String v;
  t.Next(v);
  t.Next(v);
  t.PushLastTokenBack();
  EXPECT_EQ(t.RemainingText(), u" 12");  // from the pushed-back token on
  // Only one token can be held back; another push needs a Next in between.
  EXPECT_THROW(t.PushLastTokenBack(), EAssertionFailed);
  EXPECT_EQ(t.Next(v), wtkBlank);
  EXPECT_EQ(v, u" ");
  EXPECT_EQ(t.RemainingText(), u"12");
  EXPECT_EQ(t.Next(v), wtkNumber);
}

TEST(CustomTokenizerTest, CheckNextAndTheErrorTexts) {
  TWordTokenizer t(u"ab\r\ncd 12");
  String v;
  t.CheckNext(wtkWord, v);
  EXPECT_EQ(v, u"ab");
  t.CheckNext(wtkBlank, v);
  try {
    // The unexpected token is consumed before the error is raised. "cd" thus remains the last
    // token, and the two calls below report it with the same line and column.
    t.CheckNext(wtkNumber, v);
    FAIL();
  } catch (const EZtTokenError& e) {
    EXPECT_EQ(e.Message(), S("Bol očakávaný symbol \"Number\", ale vrátený bol symbol \"Word\" s hodnotou \"cd\" - "
                             "riadok 2, stĺpec 3.\r\n\r\nab\r\ncd 12"));
  }
  try {
    // Reads nothing further: it describes the last token, and the column is the one after it, 3
    // for "cd".
    t.UnexpectedToken();
    FAIL();
  } catch (const EZtTokenError& e) {
    EXPECT_EQ(e.Message(), S("Symbol \"Word\" s hodnotou \"cd\" nebol očakávaný - riadok 2, stĺpec 3.\r\n\r\nab\r\ncd 12"));
  }
  try {
    t.UnknownToken();
    FAIL();
  } catch (const EZtTokenError& e) {
    EXPECT_EQ(e.Message(), S("Neznámy symbol \"cd\" - riadok 2, stĺpec 3\r\n\r\nab\r\ncd 12"));
  }
}

TEST(CustomTokenizerTest, LineAndColumnCountOnlyCrLfPairs) {
  struct Case {
    const char16_t* Text;
    int Reads;  // tokens read before asking
    // The place just after the last token read. With "ab\ncd" five characters are read, so the
    // column is 6. In the last case one blank token covers both line breaks and moves the line
    // from 1 to 3.
    Integer Line, Column;
  } cases[] = {
      {u"ab", 0, 1, 1},
      {u"ab", 1, 1, 3},
      {u"ab\r\ncd", 2, 2, 1},     // right after the line break
      {u"ab\r\ncd", 3, 2, 3},
      {u"ab\ncd", 3, 1, 6},       // LF alone: still line 1, columns from the start
      {u"ab\rcd", 3, 1, 6},       // CR alone likewise
      {u"a\r\n\r\nb", 3, 3, 2},
  };
  for (const auto& c : cases) {
    TWordTokenizer t(c.Text);
    String v;
    for (int i = 0; i < c.Reads; ++i) t.Next(v);
    EXPECT_EQ(t.Line(), c.Line) << StringToUtf8(c.Text) << " after " << c.Reads;
    EXPECT_EQ(t.Column(), c.Column) << StringToUtf8(c.Text) << " after " << c.Reads;
  }
}

}  // namespace
