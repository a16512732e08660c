#include "platform/script/ScriptLexer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rtl/RtlUnicode.h"

namespace {

using namespace script;

// "K:text" per token, kinds as one letter: I identifier, W reserved word,
// N number, S string, Y symbol, U unknown.
std::string LexSummary(const String& text) {
  TScriptLexer lexer(text);
  std::string out;
  for (;;) {
    const TScriptToken& t = lexer.Next();
    if (t.Kind == TScriptTokenKind::Eof) break;
    const char* kind = "?";
    switch (t.Kind) {
      case TScriptTokenKind::Identifier: kind = "I"; break;
      case TScriptTokenKind::Keyword: kind = "W"; break;
      case TScriptTokenKind::Number: kind = "N"; break;
      case TScriptTokenKind::String: kind = "S"; break;
      case TScriptTokenKind::Symbol: kind = "Y"; break;
      case TScriptTokenKind::Unknown: kind = "U"; break;
      case TScriptTokenKind::Eof: break;
    }
    if (!out.empty()) out += ' ';
    out += kind;
    out += ':';
    out += rtl::StringToUtf8(t.Text);
  }
  return out;
}

TEST(ScriptLexer, SplitsTextIntoTokens) {
  struct Case {
    const char16_t* Text;
    const char* Expected;
  };
  const Case cases[] = {
      {u"", ""},
      {u"   \t\r\n ", ""},
      {u"Foo _bar x1 Ä", "I:Foo I:_bar I:x1 I:Ä"},
      // Reserved words in any letter case; directives stay identifiers.
      {u"BEGIN End procedure forward string", "W:BEGIN W:End W:procedure I:forward I:string"},
      {u"12 1.5 2e10 3E-2 $FF 1..5", "N:12 N:1.5 N:2e10 N:3E-2 N:$FF N:1 Y:.. N:5"},
      // "1.e" is not a fraction: the point is a symbol of its own.
      {u"1.e", "N:1 Y:. I:e"},
      {u"'it''s' #13#10 'a'#9'b' #$41", "S:'it''s' S:#13#10 S:'a'#9'b' S:#$41"},
      {u"a:=b<=c>=d<>e..f", "I:a Y::= I:b Y:<= I:c Y:>= I:d Y:<> I:e Y:.. I:f"},
      {u"( ) [ ] , ; : . + - * / = < > ^ @", "Y:( Y:) Y:[ Y:] Y:, Y:; Y:: Y:. Y:+ Y:- Y:* Y:/ Y:= Y:< Y:> Y:^ Y:@"},
      // The three comment forms and a directive; "(" alone is a symbol.
      {u"a{x}b(*y*)c//z\nd{$R+}e", "I:a I:b I:c I:d I:e"},
      {u"(a)", "Y:( I:a Y:)"},
      // Characters that start nothing are single unknown tokens; "#" alone too.
      {u"a ! b # ? $", "I:a U:! I:b U:# U:? U:$"},
      // "#$" starts a character code only before a hexadecimal digit.
      {u"#$x #$", "U:# U:$ I:x U:# U:$"},
      // Unterminated constructs run to the end of the line or text.
      {u"'abc\nx", "S:'abc I:x"},
      {u"a { never closed\n b", "I:a"},
      {u"a (* never closed", "I:a"},
  };
  for (const auto& c : cases) EXPECT_EQ(LexSummary(c.Text), c.Expected) << rtl::StringToUtf8(c.Text);
}

TEST(ScriptLexer, TracksLinesAndPositions) {
  // CR LF, lone CR and lone LF each end one line; comments spanning lines
  // count their line breaks.
  const String text = u"a\r\n b\r  c\n{x\ny}\r\n  d (* \r\n *) e";
  TScriptLexer lexer(text);
  struct Expect {
    const char16_t* Text;
    Integer Line, LineStart, Pos;
  };
  const Expect expected[] = {
      {u"a", 0, 0, 0}, {u"b", 1, 3, 4}, {u"c", 2, 6, 8}, {u"d", 5, 17, 19}, {u"e", 6, 26, 30},
  };
  for (const auto& e : expected) {
    const TScriptToken& t = lexer.Next();
    EXPECT_EQ(t.Text, e.Text);
    EXPECT_EQ(t.Line, e.Line) << rtl::StringToUtf8(e.Text);
    EXPECT_EQ(t.LineStart, e.LineStart) << rtl::StringToUtf8(e.Text);
    EXPECT_EQ(t.Pos, e.Pos) << rtl::StringToUtf8(e.Text);
    EXPECT_EQ(lexer.Line(), e.Line);
    EXPECT_EQ(lexer.LineStartPos(), e.LineStart);
    EXPECT_EQ(lexer.ReadPos(), e.Pos + 1);
  }
  EXPECT_EQ(lexer.Next().Kind, TScriptTokenKind::Eof);
  EXPECT_EQ(lexer.ReadPos(), Integer(text.size()));
  EXPECT_EQ(lexer.CommentCount(), 2);
  EXPECT_EQ(lexer.UnterminatedComments(), 0);
}

TEST(ScriptLexer, PeekDoesNotMoveAndIsReusedByNext) {
  TScriptLexer lexer(u"one { c } two\nthree");
  EXPECT_EQ(lexer.Next().Text, u"one");
  EXPECT_EQ(lexer.Peek().Text, u"two");
  EXPECT_EQ(lexer.Peek().Text, u"two");
  EXPECT_EQ(lexer.Token().Text, u"one");
  EXPECT_EQ(lexer.ReadPos(), 3);
  EXPECT_EQ(lexer.Next().Text, u"two");
  EXPECT_EQ(lexer.CommentCount(), 1);  // counted once, though scanned by the peek
  EXPECT_EQ(lexer.Next().Line, 1);
  EXPECT_EQ(lexer.Peek().Kind, TScriptTokenKind::Eof);
  EXPECT_EQ(lexer.Next().Kind, TScriptTokenKind::Eof);
  EXPECT_EQ(lexer.Next().Kind, TScriptTokenKind::Eof);  // stays at the end
}

TEST(ScriptLexer, MarksUnterminatedStringsAndComments) {
  TScriptLexer lexer(u"'open\n'closed' { open");
  EXPECT_TRUE(lexer.Next().Unterminated);
  EXPECT_FALSE(lexer.Next().Unterminated);
  EXPECT_EQ(lexer.Next().Kind, TScriptTokenKind::Eof);
  EXPECT_EQ(lexer.UnterminatedComments(), 1);
}

TEST(ScriptLexer, SkipToEndEndsTheTokens) {
  TScriptLexer lexer(u"a\nb c");
  lexer.Next();
  lexer.Next();
  lexer.Peek();
  lexer.SkipToEnd();
  EXPECT_EQ(lexer.Token().Kind, TScriptTokenKind::Eof);
  EXPECT_EQ(lexer.ReadPos(), 5);
  EXPECT_EQ(lexer.Next().Kind, TScriptTokenKind::Eof);
}

TEST(ScriptLexer, StringValuesAndReservedWords) {
  struct Case {
    const char16_t* Source;
    const char16_t* Value;
  };
  const Case cases[] = {
      {u"'abc'", u"abc"},        {u"'it''s'", u"it's"},  {u"''", u""},
      {u"'a'#13#10'b'", u"a\r\nb"}, {u"#$41#66", u"AB"},    {u"'open", u"open"},
      {u"#99999", u""},          // above $FFFF: nothing
      {u"#$1F600", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(TScriptLexer::StringValue(c.Source), c.Value) << rtl::StringToUtf8(c.Source);

  for (const char16_t* w : {u"begin", u"END", u"Implementation", u"with", u"xor", u"and", u"resourcestring"})
    EXPECT_TRUE(TScriptLexer::IsReservedWord(w)) << rtl::StringToUtf8(w);
  for (const char16_t* w : {u"", u"a", u"string", u"forward", u"beginx", u"private", u"implementations"})
    EXPECT_FALSE(TScriptLexer::IsReservedWord(w)) << rtl::StringToUtf8(w);
}

TEST(ScriptLexer, LongTextIsScannedLinearly) {
  // 100,000 lines of tokens and comments: a quadratic scan would not finish
  // in the test's time.
  String text;
  for (int i = 0; i < 100000; ++i) text += u"x := x + 1; // c\n";
  TScriptLexer lexer(text);
  Integer count = 0;
  while (lexer.Next().Kind != TScriptTokenKind::Eof) ++count;
  EXPECT_EQ(count, 100000 * 6);
  EXPECT_EQ(lexer.Token().Line, 100000);
}

}  // namespace
