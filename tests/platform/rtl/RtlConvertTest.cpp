/*
 * Pins the exact text and value results of the rtl conversion routines and the contents of the two
 * format settings records. Integer cases go from value to text and then from text to value, with
 * accepted and rejected inputs kept in tables that a loop feeds to the Try form. Failures are
 * checked along three routes: a false return, a caller's default, and an EConvertError whose
 * message quotes the input. The last test reads the process-wide FormatSettings, the one piece of
 * mutable state shared here.
 */
#include "platform/rtl/RtlConvert.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlFormatSettings.h"
#include "platform/rtl/RtlUnicode.h"

namespace {

using namespace rtl;

TEST(RtlConvert, IntegerTexts) {
  EXPECT_EQ(IntToStr(0), u"0");
  EXPECT_EQ(IntToStr(-1), u"-1");
  EXPECT_EQ(IntToStr(std::numeric_limits<Int64>::min()), u"-9223372036854775808");
  EXPECT_EQ(IntToStr(std::numeric_limits<Int64>::max()), u"9223372036854775807");
  EXPECT_EQ(UIntToStr(std::numeric_limits<UInt64>::max()), u"18446744073709551615");
  EXPECT_EQ(IntToHex(255, 4), u"00FF");
  EXPECT_EQ(IntToHex(0xABCDEF, 8), u"00ABCDEF");
  EXPECT_EQ(IntToHex(0, 0), u"0");
  EXPECT_EQ(IntToHex(0x12345, 2), u"12345");  // digits is a minimum
  // Negative values print as two's complement at the width of the argument's type, so the casts
  // matter: a 32-bit -1 gives 8 digits and a 64-bit -1 gives 16, whatever smaller minimum is asked
  // for.
  EXPECT_EQ(IntToHex(Integer(-1), 2), u"FFFFFFFF");
  EXPECT_EQ(IntToHex(Int64(-1), 2), u"FFFFFFFFFFFFFFFF");
  EXPECT_EQ(IntToHex(Cardinal(0x80000000u), 0), u"80000000");
  EXPECT_EQ(IntToHex(UInt64(1) << 63, 0), u"8000000000000000");
}

TEST(RtlConvert, StrToIntAcceptsThePlatformForms) {
  struct Case {
    const char16_t* text;
    Integer value;
  };
  // A sign comes before the hexadecimal prefix, so "-$10" is -(16). Leading zeros do not count
  // towards overflow: the 17 digits of "$00000000000000001" still give 1.
  const Case valid[] = {
      {u"0", 0},
      {u"123", 123},
      {u"-123", -123},
      {u"+7", 7},
      {u"   42", 42},
      {u"0007", 7},
      {u"$FF", 255},
      {u"$ff", 255},
      {u"0x1f", 31},
      {u"0X1F", 31},
      {u"x10", 16},
      {u"X10", 16},
      {u"-$10", -16},
      {u"2147483647", 2147483647},
      {u"-2147483648", std::numeric_limits<Integer>::min()},
      {u"$FFFFFFFF", -1},  // hexadecimal fills all 32 bits
      {u"$80000000", std::numeric_limits<Integer>::min()},
      {u"$00000000000000001", 1},
  };
  for (const auto& c : valid) {
    // 99 matches no expected value, so a call that returns true without storing its result fails
    // the comparison below.
    Integer v = 99;
    EXPECT_TRUE(TryStrToInt(c.text, v)) << StringToUtf8(c.text);
    EXPECT_EQ(v, c.value) << StringToUtf8(c.text);
  }
  // Leading spaces are accepted but a trailing space or a leading tab is not, and a bare sign or
  // prefix has no digits to read. Decimal text must fit the signed range, while hexadecimal may
  // use 32 bits: "$100000000" needs 33 and fails.
  const char16_t* invalid[] = {u"",    u" ",    u"-",          u"+",          u"$",
                               u"0x",  u"12a",  u"42 ",        u"1.0",        u"1,0",
                               u"2147483648",   u"-2147483649", u"$100000000", u"\t1",
                               u"1 2", u"- 1",  u"$G",         u"99999999999999999999",
                               u"0x-1"};
  for (const char16_t* text : invalid) {
    Integer v = 99;
    EXPECT_FALSE(TryStrToInt(text, v)) << StringToUtf8(text);
    EXPECT_EQ(StrToIntDef(text, -5), -5) << StringToUtf8(text);
  }
  EXPECT_EQ(StrToInt(u" -17"), -17);
  try {
    StrToInt(u"12a");
    // Reached only if nothing was thrown; without it a silent success would pass the test.
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"'12a' is not a valid integer value");
  }
}

TEST(RtlConvert, SixtyFourBitReaders) {
  EXPECT_EQ(StrToInt64(u"9223372036854775807"), std::numeric_limits<Int64>::max());
  EXPECT_EQ(StrToInt64(u"-9223372036854775808"), std::numeric_limits<Int64>::min());
  EXPECT_EQ(StrToInt64(u"$FFFFFFFFFFFFFFFF"), -1);
  EXPECT_EQ(StrToInt64(u"4294967296"), Int64(1) << 32);
  EXPECT_THROW(StrToInt64(u"9223372036854775808"), EConvertError);
  EXPECT_THROW(StrToInt64(u"$10000000000000000"), EConvertError);
  // "x" alone is a hexadecimal prefix without digits, so the default comes back.
  EXPECT_EQ(StrToInt64Def(u"x", -3), -3);

  UInt64 u = 0;
  EXPECT_TRUE(TryStrToUInt64(u"18446744073709551615", u));
  EXPECT_EQ(u, std::numeric_limits<UInt64>::max());
  EXPECT_TRUE(TryStrToUInt64(u"$FF", u));
  EXPECT_EQ(u, 255u);
  EXPECT_FALSE(TryStrToUInt64(u"18446744073709551616", u));
  // The unsigned reader rejects a negative number instead of wrapping it to the maximum.
  EXPECT_FALSE(TryStrToUInt64(u"-1", u));
}

TEST(RtlConvert, BooleanTexts) {
  EXPECT_EQ(BoolToStr(true), u"-1");
  EXPECT_EQ(BoolToStr(false), u"0");
  EXPECT_EQ(BoolToStr(true, true), u"True");
  EXPECT_EQ(BoolToStr(false, true), u"False");

  struct Case {
    const char16_t* text;
    bool value;
  };
  // Words match in any letter case; other text is read as a number, where nonzero means true. The
  // decimal separator is a comma, so "0,5" is true while "0.5" below is invalid. Spaces around a
  // number are tolerated, but "True " is rejected.
  const Case valid[] = {
      {u"True", true}, {u"true", true}, {u"FALSE", false}, {u"0", false},  {u"-1", true},
      {u"2", true},    {u"0,5", true},  {u"0,0", false},   {u" 1 ", true},
  };
  for (const auto& c : valid) EXPECT_EQ(StrToBool(c.text), c.value) << StringToUtf8(c.text);
  const char16_t* invalid[] = {u"", u"yes", u"T", u"True ", u"0.5"};
  for (const char16_t* text : invalid) {
    bool v;
    EXPECT_FALSE(TryStrToBool(text, v)) << StringToUtf8(text);
  }
  try {
    StrToBool(u"yes");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"'yes' is not a valid boolean value");
  }
}

TEST(RtlFormatSettings, FixedSlovakAndInvariantSettings) {
  const TFormatSettings sk = TFormatSettings::Create();
  EXPECT_EQ(sk.DecimalSeparator, u',');
  // This is a no-break space; an ordinary space would not compare equal.
  EXPECT_EQ(sk.ThousandSeparator, u'\u00A0');
  EXPECT_EQ(sk.DateSeparator, u'.');
  EXPECT_EQ(sk.ShortDateFormat, u"d. M. yyyy");
  EXPECT_EQ(sk.LongDateFormat, u"d. MMMM yyyy");
  EXPECT_EQ(sk.LongTimeFormat, u"H:mm:ss");
  EXPECT_EQ(sk.CurrencyString, u"€");
  EXPECT_EQ(sk.CurrencyFormat, 3);
  EXPECT_EQ(sk.NegCurrFormat, 8);
  EXPECT_EQ(sk.LongMonthNames[0], u"január");
  EXPECT_EQ(sk.ShortMonthNames[4], u"máj");
  // Name arrays count from zero and weeks start on Sunday, so index 4 of the day names is
  // Thursday, while index 4 of the months is May.
  EXPECT_EQ(sk.LongDayNames[0], u"nedeľa");
  EXPECT_EQ(sk.ShortDayNames[4], u"št");

  // The process-wide record starts as the Slovak settings.
  EXPECT_EQ(FormatSettings.DecimalSeparator, sk.DecimalSeparator);
  // A test that changes the shared record must restore it, or these comparisons depend on the
  // order in which tests run.
  EXPECT_EQ(FormatSettings.ShortDateFormat, sk.ShortDateFormat);
  EXPECT_EQ(FormatSettings.LongMonthNames, sk.LongMonthNames);

  const TFormatSettings inv = TFormatSettings::Invariant();
  EXPECT_EQ(inv.DecimalSeparator, u'.');
  EXPECT_EQ(inv.ThousandSeparator, u',');
  EXPECT_EQ(inv.DateSeparator, u'/');
  EXPECT_EQ(inv.ShortDateFormat, u"MM/dd/yyyy");
  EXPECT_EQ(inv.CurrencyString, u"¤");
  EXPECT_EQ(inv.LongMonthNames[11], u"December");
  EXPECT_EQ(inv.ShortDayNames[0], u"Sun");
}

}  // namespace
