#include "platform/rtl/RtlCharacter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlRandom.h"
#include "platform/rtl/RtlUnicode.h"

namespace {

using namespace rtl;
using UC = TUnicodeCategory;

TEST(RtlCharacter, Categories) {
  struct Case {
    Char C;
    UC Category;
  };
  const Case cases[] = {
      {u'A', UC::ucUppercaseLetter},   {u'\u010C', UC::ucUppercaseLetter},  // Č
      {u'a', UC::ucLowercaseLetter},   {u'\u013E', UC::ucLowercaseLetter},  // ľ
      {u'5', UC::ucDecimalNumber},     {u'\u0663', UC::ucDecimalNumber},    // Arabic-Indic 3
      {u'\u00BD', UC::ucOtherNumber},  {u'\u030C', UC::ucNonSpacingMark},   // ½, combining caron
      {u' ', UC::ucSpaceSeparator},    {u'\u00A0', UC::ucSpaceSeparator},
      {u'\t', UC::ucControl},          {u'-', UC::ucDashPunctuation},
      {u'(', UC::ucOpenPunctuation},   {u'\u20AC', UC::ucCurrencySymbol},
      {u'+', UC::ucMathSymbol},        {u'\u01C5', UC::ucTitlecaseLetter},  // Dž
      {u'\xD800', UC::ucSurrogate},    {u'\xE000', UC::ucPrivateUse},
      {u'\x0378', UC::ucUnassigned},
  };
  for (const auto& c : cases) EXPECT_EQ(GetUnicodeCategory(c.C), c.Category) << int(c.C);
  EXPECT_TRUE(IsDecimalDigit(u'\u0663'));
  EXPECT_FALSE(IsDecimalDigit(u'\u00BD'));
  EXPECT_TRUE(IsUpperLetter(u'\u017D'));
  EXPECT_TRUE(IsLowerLetter(u'\u00DF'));
}

// Whole characters and clusters: every way through a text stops at the
// same edges, never inside a surrogate pair, a letter with its marks or an
// emoji sequence.
TEST(RtlCharacter, WholeCharactersAndClusters) {
  struct Case {
    const char* Name;
    const char16_t* Text;
    std::vector<size_t> Edges;  // the cluster edges, the start and the end too
    size_t Chars;
  };
  const Case cases[] = {
      {"plain", u"ab", {0, 1, 2}, 2},
      {"a surrogate pair", u"a\U0001F600b", {0, 1, 3, 4}, 3},
      {"a letter and its mark", u"e\u0301x", {0, 2, 3}, 3},
      {"two marks", u"a\u0301\u0323", {0, 3}, 3},
      {"a mark beyond the basic plane", u"a\U0001D167b", {0, 3, 4}, 3},
      {"a variation selector", u"\u2764\uFE0F!", {0, 2, 3}, 3},
      {"a skin tone", u"\U0001F44D\U0001F3FD", {0, 4}, 2},
      {"a joined family", u"\U0001F468\u200D\U0001F469\u200D\U0001F467", {0, 8}, 5},
      // A joiner goes with the character before it; only a pictograph
      // after a pictograph's joiner joins the sequence.
      {"a joiner between letters", u"a\u200Db", {0, 2, 3}, 3},
      {"a joiner after a letter, an emoji after it", u"a\u200D\U0001F469", {0, 2, 4}, 3},
      {"a joiner after an emoji, a letter after it", u"\U0001F468\u200Db", {0, 3, 4}, 3},
      {"a joiner at the end", u"\U0001F468\u200D", {0, 3}, 2},
      {"a skin tone before the joiner", u"\U0001F468\U0001F3FD\u200D\U0001F469", {0, 7}, 4},
      {"two flags", u"\U0001F1F8\U0001F1F0\U0001F1E8\U0001F1FF", {0, 4, 8}, 4},
      {"three regional indicators", u"\U0001F1F8\U0001F1F0\U0001F1E8", {0, 4, 6}, 3},
      {"CR LF", u"a\r\nb", {0, 1, 3, 4}, 4},
      {"a mark after a control joins nothing", u"\t\u0301", {0, 1, 2}, 2},
      {"a lone first half", u"\xD83Dx", {0, 1, 2}, 2},
      {"a lone second half", u"x\xDE00", {0, 1, 2}, 2},
      {"empty", u"", {0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const StringView text = c.Text;
    std::vector<size_t> forward{0};
    for (size_t i = 0; i < text.size();) forward.push_back(i = ClusterEndAfter(text, i));
    EXPECT_EQ(forward, c.Edges);
    std::vector<size_t> backward{text.size()};
    for (size_t i = text.size(); i > 0;) backward.insert(backward.begin(), i = ClusterStartBefore(text, i));
    EXPECT_EQ(backward, c.Edges);
    for (size_t i = 0; i <= text.size(); ++i) {
      const size_t expected = *(std::upper_bound(c.Edges.begin(), c.Edges.end(), i) - 1);
      EXPECT_EQ(ClusterBoundaryAtOrBefore(text, i), expected) << i;
    }
    EXPECT_EQ(CharCount(text), c.Chars);
    EXPECT_EQ(UnitsOfChars(text, c.Chars), text.size());
  }
  EXPECT_EQ(UnitsOfChars(u"a\U0001F600b", 2), 3u);
  EXPECT_EQ(CharStartBefore(u"a\U0001F600", 3), 1u);
  EXPECT_EQ(CharEndAfter(u"a\U0001F600", 1), 3u);
  size_t units = 0;
  EXPECT_EQ(CodePointAt(u"\U0001F600", 0, &units), char32_t(0x1F600));
  EXPECT_EQ(units, 2u);
  EXPECT_EQ(GetCodePointCategory(0x1D400), UC::ucUppercaseLetter);  // mathematical bold A
  EXPECT_EQ(GetCodePointCategory(0x1F600), UC::ucOtherSymbol);
}

TEST(RtlCharacter, Normalisation) {
  struct Case {
    TNormalizationForm Form;
    const char* In;
    const char* Out;
  };
  const Case cases[] = {
      {TNormalizationForm::nfC, "C\xCC\x8C" "aj", "Čaj"},
      {TNormalizationForm::nfD, "Čaj", "C\xCC\x8C" "aj"},
      {TNormalizationForm::nfKC, "\xEF\xAC\x81", "fi"},  // the ligature U+FB01
      {TNormalizationForm::nfC, "\xEF\xAC\x81", "\xEF\xAC\x81"},
      {TNormalizationForm::nfKD, "ǅ", "Dz\xCC\x8C"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.In);
    String out;
    const Integer n = NormalizeString(c.Form, S(c.In), out);
    EXPECT_EQ(StringToUtf8(out), c.Out);
    EXPECT_EQ(n, Integer(out.size()));
  }
  String out = u"junk";
  EXPECT_EQ(NormalizeString(TNormalizationForm::nfC, u"", out), 0);
  EXPECT_EQ(out, u"");
  out = u"junk";
  EXPECT_LT(NormalizeString(TNormalizationForm::nfC, String(u"a") + Char(0xDC00), out), 0);
  EXPECT_EQ(out, u"");

  EXPECT_EQ(FoldComposite(S("Žltý")), S("Z\xCC\x8Clty\xCC\x81"));
  EXPECT_EQ(FoldComposite(u""), u"");
  EXPECT_THROW(FoldComposite(String(1, Char(0xD800))), EOSError);
}

TEST(RtlCharacter, InvariantComparison) {
  EXPECT_EQ(CompareStringInvariant(u"a", u"b", false), -1);
  EXPECT_EQ(CompareStringInvariant(u"b", u"a", false), 1);
  EXPECT_EQ(CompareStringInvariant(u"a", u"A", true), 0);
  EXPECT_EQ(CompareStringInvariant(u"a", u"A", false), -1);  // lower case first
  EXPECT_NE(CompareStringInvariant(u"a", S("á"), true), 0);  // accents count
  EXPECT_EQ(CompareStringInvariant(S("č"), u"d", false), -1);
}

TEST(RtlCharacter, CharSets) {
  const TSysCharSet set = MakeCharSet("a;-");
  EXPECT_EQ(set.count(), 3u);
  EXPECT_TRUE(set.test('-'));
  EXPECT_FALSE(set.test('b'));
  const TSysCharSet high = MakeCharRange(0xF0, 0xFF);
  EXPECT_EQ(high.count(), 16u);
  EXPECT_TRUE(high.test(0xFF));
}

TEST(RtlRandom, RangesAndRepeatableSeeds) {
  SetRandSeed(42);
  std::vector<Integer> first;
  for (int i = 0; i < 20; ++i) first.push_back(Random(1000));
  SetRandSeed(42);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(Random(1000), first[size_t(i)]);
  Randomize();

  EXPECT_EQ(Random(0), 0);
  EXPECT_EQ(Random(-5), 0);
  EXPECT_EQ(Random(1), 0);
  int seen[3] = {};
  for (int i = 0; i < 3000; ++i) {
    const Integer r = Random(3);
    ASSERT_GE(r, 0);
    ASSERT_LT(r, 3);
    ++seen[r];
  }
  for (int n : seen) EXPECT_GT(n, 800);
  for (int i = 0; i < 1000; ++i) {
    const double d = Random();
    ASSERT_GE(d, 0.0);
    ASSERT_LT(d, 1.0);
  }
}

}  // namespace
