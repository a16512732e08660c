// The key filters of numeric editors.
#include "zt/zcl/uNumEditFunc.h"

#include <gtest/gtest.h>

#include "platform/rtl/RtlUnicode.h"

namespace {

using namespace zt;

TEST(NumEditKeyFunc, EitherDecimalPointBecomesTheLocalesSeparator) {
  struct TCase {
    Char separator;
    Char key;
    Char expected;
  };
  // Both '.' and ',' turn into the configured separator: with ',' set, '.' gives ',' and ','
  // stays. Digits and the minus sign pass through unchanged.
  const TCase cases[] = {
      {u',', u'.', u','}, {u',', u',', u','}, {u'.', u',', u'.'},
      {u'.', u'.', u'.'}, {u',', u'5', u'5'}, {u',', u'-', u'-'},
  };
  for (const TCase& c : cases) {
    TFormatSettings settings;
    settings.DecimalSeparator = c.separator;
    Char key = c.key;
    CFxNumEditKeyFunc::CorrectDecimalSeparator(key, settings);
    EXPECT_EQ(key, c.expected) << char(c.separator) << " " << char(c.key);
  }
}

TEST(NumEditKeyFunc, TheCzechTopRowBecomesDigits) {
  // The index of each character is the digit expected for it: 'é' at 0 gives '0', '+' at 1 gives
  // '1' and 'í' at 9 gives '9'.
  const String row = u"é+ěščřžýáí";
  for (size_t i = 0; i < row.size(); ++i) {
    Char key = row[i];
    CFxNumEditKeyFunc::CorrectCzechCharAsNumber(key);
    EXPECT_EQ(key, Char(u'0' + i)) << i;
  }
  // Other keys, the shifted row (digits) and look-alikes stay.
  for (Char key : {u'1', u'a', u'e', u'E', u'É', u'=', u'ů', u' '}) {
    // The filter changes key in place, so the old value is kept for the comparison.
    const Char before = key;
    CFxNumEditKeyFunc::CorrectCzechCharAsNumber(key);
    EXPECT_EQ(key, before);
  }
}

}  // namespace
