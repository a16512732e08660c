#include <gtest/gtest.h>

#include "base/lib/Core/uRepFunc.h"
#include "platform/rtl/RtlUnicode.h"

namespace repfunctest {

using namespace zt;

TEST(RepFuncBraceComments, RemovesCommentsOutsideLiterals) {
  struct Case {
    const char16_t* text;
    const char16_t* expected;
  };
  const Case cases[] = {
      {u"a {comment} + b", u"a  + b"},
      {u"'{x}' + {y}1", u"'{x}' + 1"},      // braces inside a literal stay
      {u"a {b {c} d} e", u"a  d} e"},       // comments do not nest
      {u"a } b", u"a } b"},                 // a lone closing brace stays
      {u"a {b", u"a "},                     // an unclosed comment takes the rest
      {u"{it's} x", u" x"},                 // apostrophes inside a comment count for nothing
      {u"", u""},
      {u"{}", u""},
      {u"'a{'{b}'}'", u"'a{''}'"},
  };
  for (const Case& c : cases) {
    String text = c.text;
    ZtRemoveBraceComments(text);
    EXPECT_EQ(text, String(c.expected)) << StringToUtf8(c.text);
  }
}

TEST(RepFuncExtractStatement, NormalisesTheFirstStatement) {
  struct Case {
    const char16_t* text;
    const char16_t* statement;
    const char16_t* rest;
  };
  const Case cases[] = {
      {u"a + b; c", u"a+b", u" c"},
      {u"x = 'a; b'", u"x='a; b'", u""},
      {u"A AND B", u"A and B", u""},
      {u"NOT(x)", u" not (x)", u""},
      {u"x=1 and not y", u"x=1 and  not y", u""},
      {u"ANDROID = 1", u"ANDROID=1", u""},          // no keyword inside a word
      {u"order or x", u"order or x", u""},
      {u"a.or.b", u"a.or.b", u""},                  // '.' is no separator
      {u"a\r\nb", u"ab", u""},                      // CR LF outside a literal goes
      {u"'a\r\nb'", u"'a\r\nb'", u""},              // and stays inside one
      {u"a\tb", u"ab", u""},
      {u"a\nb", u"a\nb", u""},                      // a lone LF stays
      {u"'it''s' = x", u"'it''s'=x", u""},
      {u"'abc;", u"'abc", u""},                     // an unterminated literal runs to the end
      {u"", u"", u""},
      {u"   ", u"", u""},
      {u"a or", u"a or ", u""},
      {u"not", u" not ", u""},
      {u"a OR b;c;d", u"a or b", u"c;d"},
      {u"  a  ;  b", u"a", u"  b"},
      {u"Or(x)", u" or (x)", u""},
      {u"'x' and 'y z'", u"'x' and 'y z'", u""},
      {u"a''b", u"a''b", u""},
  };
  for (const Case& c : cases) {
    String text = c.text;
    EXPECT_EQ(ZtExtractStatement(text, u';'), String(c.statement)) << StringToUtf8(c.text);
    EXPECT_EQ(text, String(c.rest)) << StringToUtf8(c.text);
  }
}

TEST(RepFuncExtractStatement, OtherDelimiter) {
  String text = u"a;b,c";
  EXPECT_EQ(ZtExtractStatement(text, u','), u"a;b");
  EXPECT_EQ(text, u"c");
}

TEST(RepFuncPosOfSecondDot, FindsTheSecondPoint) {
  EXPECT_EQ(ZtPosOfSecondDot(u"A.B.C"), 4);
  EXPECT_EQ(ZtPosOfSecondDot(u"A.B"), 0);
  EXPECT_EQ(ZtPosOfSecondDot(u".."), 2);
  EXPECT_EQ(ZtPosOfSecondDot(u""), 0);
}

}  // namespace repfunctest
