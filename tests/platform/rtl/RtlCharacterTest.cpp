#include "platform/rtl/RtlCharacter.h"

#include <gtest/gtest.h>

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
