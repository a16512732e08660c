#include "base/lib/Core/uZALToken.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

using namespace zt;

// Every item GetTokenFromMultiChoiceText takes off `text`, until the text is
// empty or nothing more can be read.
std::vector<std::string> Items(String text) {
  std::vector<std::string> items;
  TZtRegEx regEx;
  for (int guard = 0; !text.empty() && guard < 100; ++guard) {
    const size_t before = text.size();
    items.push_back(U8(ZALToken::GetTokenFromMultiChoiceText(text, regEx)));
    if (text.size() == before) break;
  }
  return items;
}

TEST(MultiChoiceText, ItemsComeOffTheFront) {
  struct Case {
    const char16_t* Text;
    std::vector<std::string> Items;
  } cases[] = {
      {u"a,b,'c,d'", {"a", "b", "c,d"}},
      {u"'it''s',x", {"it's", "x"}},
      {u"a, b", {"a", " b"}},  // the blank after the comma belongs to the next item
      {u"a,", {"a"}},
      {u"'x' ,y", {"x", "y"}},  // blanks after the closing apostrophe go
      {u"solo", {"solo"}},
      {u"'a,b'''", {"a,b'"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Items(c.Text), c.Items) << U8(c.Text);
}

TEST(MultiChoiceText, RestOfEdgesIsCleared) {
  TZtRegEx regEx;
  String text = u"a, ,''";
  EXPECT_EQ(ZALToken::GetTokenFromMultiChoiceText(text, regEx), u"a");
  EXPECT_TRUE(text.empty());
}

TEST(MultiChoiceText, NothingReadableLeavesTheText) {
  TZtRegEx regEx;
  String text = u"'";
  EXPECT_EQ(ZALToken::GetTokenFromMultiChoiceText(text, regEx), u"");
  EXPECT_EQ(text, u"'");
}

TEST(MultiChoiceText, UnclosedApostropheOnLongTextIsQuick) {
  // A quoted item that never closes must not make the pattern try every way
  // of cutting its body.
  String text = u"'" + String(20000, u'a') + u"''" + String(20000, u'b');
  TZtRegEx regEx;
  const String item = ZALToken::GetTokenFromMultiChoiceText(text, regEx);
  EXPECT_FALSE(item.empty());
}

TEST(MultiChoiceText, CompactForm) {
  struct Case {
    const char16_t* Text;
    const char* Compact;
  } cases[] = {
      {u"b,a,b", "a; b(2)"},
      {u"", ""},
      {u"x", "x"},
      {u"'c,d',a,'c,d','c,d'", "a; c,d(3)"},
      {u"a,'", "a"},  // a lone apostrophe ends the list
  };
  for (const auto& c : cases)
    EXPECT_EQ(U8(ZALToken::CompactTokenedMultiChoiceString(c.Text)), c.Compact) << U8(c.Text);
}

TEST(WildChars, BecomeLikePatterns) {
  struct Case {
    const char16_t* Value;
    const char16_t* Like;
  } cases[] = {
      {u"ab*", u"ab%"},         {u"a?c", u"a_c"},
      {u"10%", u"10~%"},        {u"a_b*", u"a~_b%"},
      {u"x~y", u"xy"},          {u"'O'Brien*'", u"'O''Brien%'"},
      {u"", u""},               {u"'", u"''"},
      {u"~*~?", u"%_"},         {u"it's", u"it''s"},
      {u"''", u"''"},
  };
  for (const auto& c : cases) EXPECT_EQ(ZtConvertWildChars(c.Value), c.Like) << U8(c.Value);
}

}  // namespace
