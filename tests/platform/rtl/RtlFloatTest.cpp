/*
 * Checks the conversions between text and floating point or Currency values: general and fixed
 * formats, picture formats, parsing and rounding. Most tests run a table of inputs through one
 * function with explicit format settings and compare the result as UTF-8; a few calls omit the
 * settings to cover the process-wide ones. Two tests use random values instead, one comparing the
 * plain decimal shortcut with FormatFloat and one comparing fixed texts with an independent
 * decimal calculation. Rounding differs by direction: formatting takes halves away from zero,
 * while conversion into Currency takes them to even.
 */
#include "platform/rtl/RtlFloat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlUnicode.h"

namespace {

using namespace rtl;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// GoogleTest builds a new fixture for each test, so the settings aren't shared between tests. The
// rows expect sk to use a decimal comma, a no-break space between thousands and a trailing €, and
// inv to use a point and a comma. Both are const; a test that varies a setting works on a copy.
class RtlFloat : public ::testing::Test {
 protected:
  const TFormatSettings sk = TFormatSettings::Create();
  const TFormatSettings inv = TFormatSettings::Invariant();
};

TEST_F(RtlFloat, FloatToStrWritesFifteenSignificantDigits) {
  struct Case {
    double value;
    const char* expected;
  };
  // Rounding to 15 digits comes before the choice of form. 999999999999999.5 becomes
  // 1000000000000000, which has 16 integer digits and so turns into 1E15, while the same number
  // with .4 stays plain. At the small end 0.0001 is still plain and 0.00001 is scientific.
  // Trailing zeros are dropped, and negative zero loses its sign.
  const Case cases[] = {
      {0.1, "0,1"},
      {0.1 + 0.2, "0,3"},  // 0.30000000000000004 within 15 digits
      {1e15, "1E15"},      // 16 integer digits: scientific
      {123456789012345.0, "123456789012345"},
      {123456789012345.6, "123456789012346"},
      {999999999999999.4, "999999999999999"},
      {999999999999999.5, "1E15"},  // rounds up into a 16th digit
      {1234567890123456.0, "1,23456789012346E15"},
      {-1.5e-7, "-1,5E-7"},
      {0.0001, "0,0001"},  // smallest plain form
      {0.00015, "0,00015"},
      {0.00001, "1E-5"},
      {0.0000123, "1,23E-5"},
      {0.0, "0"},
      {-0.0, "0"},
      {-1.0, "-1"},
      {100.0, "100"},
      {1.0 / 3, "0,333333333333333"},
      {2.0 / 3, "0,666666666666667"},
      {5e-324, "4,94065645841247E-324"},
      {1.7976931348623157e308, "1,79769313486232E308"},
      {kNaN, "NAN"},
      {kInf, "INF"},
      {-kInf, "-INF"},
  };
  for (const auto& c : cases) EXPECT_EQ(StringToUtf8(FloatToStr(c.value, sk)), c.expected) << c.value;
  EXPECT_EQ(StringToUtf8(FloatToStr(-1.5e-7, inv)), "-1.5E-7");
  EXPECT_EQ(StringToUtf8(FloatToStr(0.1)), "0,1");  // process settings
}

TEST_F(RtlFloat, FloatToStrFFormats) {
  struct Case {
    double value;
    TFloatFormat format;
    int precision, digits;
    const char* expected;
  };
  using F = TFloatFormat;
  // The precision counts significant digits. The last number means the least exponent digits for
  // ffGeneral and ffExponent, but decimals for ffFixed, ffNumber and ffCurrency. 123456 at
  // precision 4 becomes 1.235 with exponent 5, and a 2 pads that to E05; only ffExponent writes a
  // plus. A result that rounds to zero drops its minus here, as -0.004 does, unlike in
  // FormatFloat.
  const Case cases[] = {
      {123.456, F::ffGeneral, 4, 0, "123,5"},
      {123456.0, F::ffGeneral, 4, 2, "1,235E05"},  // digits: least exponent digits
      {0.00001234, F::ffGeneral, 15, 3, "1,234E-005"},
      {1234.5, F::ffExponent, 4, 2, "1,235E+03"},
      {-1234.5, F::ffExponent, 2, 0, "-1,2E+3"},
      {0.0, F::ffExponent, 3, 0, "0,00E+0"},
      {1e-10, F::ffExponent, 1, 3, "1E-010"},
      {1234.5678, F::ffFixed, 15, 2, "1234,57"},
      {0.5, F::ffFixed, 15, 0, "1"},
      {1.5, F::ffFixed, 15, 0, "2"},
      {2.5, F::ffFixed, 15, 0, "3"},  // half away from zero, not to even
      {-2.5, F::ffFixed, 15, 0, "-3"},
      {1.005, F::ffFixed, 15, 2, "1,00"},  // the double is below the half
      {1.125, F::ffFixed, 15, 2, "1,13"},
      {-0.004, F::ffFixed, 15, 2, "0,00"},
      {0.05, F::ffFixed, 15, 3, "0,050"},
      {1e17, F::ffFixed, 15, 2, "1E17"},  // more integer digits than the precision
      {99.999, F::ffFixed, 15, 2, "100,00"},
      {1234567.891, F::ffNumber, 15, 2, "1\u00A0234\u00A0567,89"},
      {-123456.0, F::ffNumber, 15, 0, "-123\u00A0456"},
      {123.0, F::ffNumber, 15, 1, "123,0"},
      {-1234.5, F::ffCurrency, 15, 2, "-1\u00A0234,50 €"},
      {0.5, F::ffCurrency, 15, 0, "1 €"},
      {-0.001, F::ffCurrency, 15, 2, "0,00 €"},
      {kNaN, F::ffFixed, 15, 2, "NAN"},
      {-kInf, F::ffNumber, 15, 2, "-INF"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(StringToUtf8(FloatToStrF(c.value, c.format, c.precision, c.digits, sk)), c.expected)
        << c.value << " format " << int(c.format);
}

TEST_F(RtlFloat, CurrencyFormatPlacesTheSymbol) {
  // Starting from inv gives the point in the texts; only the symbol and the two pattern numbers
  // change.
  TFormatSettings fs = inv;
  fs.CurrencyString = String(1, u'$');
  // The index is the NegCurrFormat value. The pattern alone supplies the sign or the brackets
  // around the amount, so 0 gives ($1.50) and 8 gives -1.50 $.
  const char* negative[16] = {"($1.50)", "-$1.50", "$-1.50", "$1.50-", "(1.50$)", "-1.50$",
                              "1.50-$",  "1.50$-", "-1.50 $", "-$ 1.50", "1.50 $-", "$ 1.50-",
                              "$ -1.50", "1.50- $", "($ 1.50)", "(1.50 $)"};
  for (Byte i = 0; i < 16; ++i) {
    fs.NegCurrFormat = i;
    EXPECT_EQ(StringToUtf8(FloatToStrF(-1.5, TFloatFormat::ffCurrency, 15, 2, fs)), negative[i])
        << int(i);
  }
  // Positive amounts have their own setting with just four patterns, independent of the negative
  // one.
  const char* positive[4] = {"$1.50", "1.50$", "$ 1.50", "1.50 $"};
  for (Byte i = 0; i < 4; ++i) {
    fs.CurrencyFormat = i;
    EXPECT_EQ(StringToUtf8(FloatToStrF(1.5, TFloatFormat::ffCurrency, 15, 2, fs)), positive[i])
        << int(i);
  }
}

TEST_F(RtlFloat, FormatFloatPictures) {
  struct Case {
    const char16_t* format;
    double value;
    const char* expected;
  };
  // Up to three sections, split by ';', serve positive, negative and zero values. Rounding uses
  // the exact double: 2.675 is stored slightly below the half and gives 2,67, while 1.125 is an
  // exact half and gives 1,13. Grouping follows rounding, so 999.5 turns into 1000 and gains a
  // separator. In the exponent form the integer placeholders set the scale: 12345 with 00.0E+0
  // keeps two integer digits, giving 12,3E+3.
  const Case cases[] = {
      {u"0", 0.5, "1"},
      {u"0", 1.5, "2"},
      {u"0", 2.5, "3"},
      {u"0", -0.5, "-1"},
      {u"0", -0.4, "-0"},  // the platform keeps the minus of a value that rounds to zero
      {u"0.000", -0.0001, "-0,000"},
      {u"0", 0.4, "0"},
      {u"0.00", 2.675, "2,67"},
      {u"0.00", 1.125, "1,13"},
      {u"0.00", 0.0, "0,00"},
      {u"#.##", 1234.567, "1234,57"},
      {u"#.##", 0.5, ",5"},  // '#' shows no leading zero
      {u"#.##", 0.05, ",05"},
      {u"#.##", 0.0, ""},
      {u"#.##", 0.001, ""},
      {u"#,##0.00", 1234567.891, "1\u00A0234\u00A0567,89"},
      {u"#,##0", 999.5, "1\u00A0000"},
      {u"#,##0", -1234.0, "-1\u00A0234"},
      {u"#,##0", 12.0, "12"},
      {u"0,000", 5.0, "0\u00A0005"},
      {u"000", 5.0, "005"},
      {u"#0", 5.0, "5"},
      {u"0", 12345.0, "12345"},  // extra integer digits all go to the first placeholder
      {u"0", 1e20, "100000000000000000000"},
      {u"0.00", 123456789012345678.0, "123456789012346000,00"},  // 15 digits, then zeros
      {u"0.0#", 1.5, "1,5"},
      {u"0.0#", 1.234, "1,23"},
      {u"0.0#", 1.0, "1,0"},
      {u"0.#", 5.0, "5"},
      {u"0.00E+00", 12345.0, "1,23E+04"},
      {u"0.00E-00", 12345.0, "1,23E04"},
      {u"0.00E+00", 0.00012345, "1,23E-04"},
      {u"0.00E-00", -0.00012345, "-1,23E-04"},
      {u"0.###E+0", 1.0, "1E+0"},
      {u"0.00e+000", 0.0, "0,00e+000"},
      {u"00.0E+0", 12345.0, "12,3E+3"},
      {u"0.00;(0.00);\"nula\"", -5.0, "(5,00)"},  // a negative section takes no minus
      {u"0.00;(0.00);\"nula\"", 0.0, "nula"},
      {u"0.00;(0.00);\"nula\"", 5.0, "5,00"},
      {u"0.00;", -5.0, "-5,00"},  // empty negative section: the first, with a minus
      {u"0;;\"z\"", -3.0, "-3"},
      {u"0;;\"z\"", 0.0, "z"},
      {u"0.00;(0.00)", 0.0, "0,00"},  // no zero section: the first
      {u"\"Sum: \"0.00' €'", 5.0, "Sum: 5,00 €"},
      {u"\"a;b\"0", 1.0, "a;b1"},  // a quoted ';' starts no section
      {u"\"$\"0", -5.0, "-$5"},    // the minus goes first
      {u"0 %", 12.0, "12 %"},
      {u"", 1.5, "1,5"},
      {u"0.00", kNaN, "NAN"},
      {u"0.00", -kInf, "-INF"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(StringToUtf8(FormatFloat(c.format, c.value, sk)), c.expected)
        << StringToUtf8(c.format) << " " << c.value;
  // In a picture ',' and '.' are fixed marks for grouping and the decimal point; the characters
  // written come from the settings.
  EXPECT_EQ(StringToUtf8(FormatFloat(u"#,##0.00", 1234.5, inv)), "1,234.50");
  EXPECT_EQ(StringToUtf8(FormatFloat(u"0.0", 1.25)), "1,3");  // process settings
}

// The plain decimal writer is a shortcut of FormatFloat with a "0.#...#"
// picture: wherever it answers, it writes what FormatFloat writes, and it
// leaves the values that need rounding to it.
TEST_F(RtlFloat, PlainDecimalsWriteWhatTheirPictureWrites) {
  // Hand-picked edges: signed zeros, both sides of 1e-4 and 1e15, values with more than four
  // decimals, subnormals and the non-finite values.
  std::vector<double> values = {0.0, -0.0, 1.0, -1.0, 0.5, 0.25, 0.1, 0.2, 0.3, 2.675, 1.005, 1e-4, 1e-5,
                                0.00015, 12345.6789, 123.45678, 99999999999.9999, 1e11, 1e14, 999999999999999.0,
                                1e15, 1e16, 123456789012345678.0, 1e-320, 4.9e-324, 1.7976931348623157e308,
                                kNaN, kInf, -kInf, 1234.5e-2, 0.07, 100.10, 5e-5, 0.99995};
  std::mt19937_64 random(7);
  // Each round adds amounts in quarters, hundredths and ten-thousandths, large whole numbers up to
  // about 1e15, a double from random bits and a binary fraction.
  for (int i = 0; i < 20000; ++i) {
    const double whole = double(std::int64_t(random() % 2000000001) - 1000000000);
    values.push_back(whole / 4);
    values.push_back(whole / 100);
    values.push_back(whole / 10000);
    values.push_back(whole * 1000003.0);
    double bits;
    const std::uint64_t r = random();
    // Any bit pattern can turn up here, including NaNs and infinities, so refusals are exercised
    // too.
    std::memcpy(&bits, &r, sizeof bits);
    values.push_back(bits);
    values.push_back(std::ldexp(double(random() % 1000000), -int(random() % 40)));
  }
  struct Picture {
    const char16_t* format;
    int places;
  };
  int written = 0;
  // The places must equal the number of '#' after the point, or the two sides would be asked for
  // different texts.
  for (const Picture& picture : {Picture{u"0.##########", 10}, Picture{u"0.##", 2}, Picture{u"0.#", 1}, Picture{u"0", 0}})
    for (const double v : values) {
      // The leading x shows that the function appends and does not overwrite, and that a refusal
      // leaves the string as it was. It is cut off before the comparison.
      String out = u"x";
      if (!TryAppendPlainDecimal(out, v, picture.places, u',')) {
        EXPECT_EQ(StringToUtf8(out), "x") << "nothing appended for " << v;
        continue;
      }
      ++written;
      ASSERT_EQ(StringToUtf8(out.substr(1)), StringToUtf8(FormatFloat(picture.format, v, sk)))
          << StringToUtf8(picture.format) << " " << v;
    }
  // Without a lower bound the test would also pass if the shortcut refused each value and nothing
  // was compared. The loops make about 480000 attempts.
  EXPECT_GT(written, 150000) << "counts and amounts take the shortcut";
  // The same string goes through two refusals before the accepted call, so the final comparison
  // would also reveal anything they had left behind.
  String out;
  EXPECT_FALSE(TryAppendPlainDecimal(out, 0.123456, 10, u',')) << "more than 4 places";
  EXPECT_FALSE(TryAppendPlainDecimal(out, 1e15, 10, u','));
  EXPECT_TRUE(TryAppendPlainDecimal(out, -1234.5, 10, u'.'));
  EXPECT_EQ(StringToUtf8(out), "-1234.5") << "the separator given";
}

TEST_F(RtlFloat, FormatCurrUsesTheExactAmount) {
  // The raw value counts ten-thousandths, so 12345678 is 1234.5678 and shows as 1234,57. Further
  // down, 12350 is 1.2350, an exact half at two decimals, and goes up to 1,24.
  EXPECT_EQ(StringToUtf8(FormatCurr(u"#,##0.00 €", Currency::FromRaw(12345678), sk)), "1\u00A0234,57 €");
  EXPECT_EQ(StringToUtf8(FormatCurr(u"0.00", Currency::FromRaw(12345), sk)), "1,23");
  EXPECT_EQ(StringToUtf8(FormatCurr(u"0.00", Currency::FromRaw(12350), sk)), "1,24");
  EXPECT_EQ(StringToUtf8(FormatCurr(u"0.0000", Currency::FromRaw(-1), sk)), "-0,0001");
  // The largest amount is 922337203685477.5807, and the fraction carries into the last integer
  // digit.
  EXPECT_EQ(StringToUtf8(FormatCurr(u"0", Currency::FromRaw(std::numeric_limits<Int64>::max()), sk)),
            "922337203685478");
}

TEST_F(RtlFloat, StrToFloatReadsTheSettingsSeparator) {
  struct Case {
    const char16_t* text;
    double expected;
  };
  // Spaces around the number are allowed, and digits may be missing on one side of the separator.
  // A result too small for a double is accepted as 0, whereas 1E400 in the invalid list is
  // refused.
  const Case valid[] = {
      {u"1,5", 1.5},
      {u"  -1,5  ", -1.5},
      {u"+2", 2.0},
      {u"1,5E3", 1500.0},
      {u"1,5e-3", 0.0015},
      {u"1E+2", 100.0},
      {u",5", 0.5},
      {u"5,", 5.0},
      {u"0,1", 0.1},  // correctly rounded
      {u"123456789012345678901234567890", 123456789012345678901234567890.0},
      {u"0,000000000000000000000000000000001", 1e-33},
      {u"1E-400", 0.0},  // below the smallest double
      {u"007", 7.0},
  };
  for (const auto& c : valid) {
    // Starting at -1 makes a call that reports success without storing anything visible, even in
    // the row that expects 0.
    double v = -1;
    EXPECT_TRUE(TryStrToFloat(c.text, v, sk)) << StringToUtf8(c.text);
    EXPECT_EQ(v, c.expected) << StringToUtf8(c.text);
  }
  // Grouping characters, tabs and the other settings' separator are refused. So are NAN and INF,
  // which means that FloatToStr's texts for non-finite values cannot be read back.
  const char16_t* invalid[] = {u"",    u" ",      u"-",     u",",     u"1.5",   u"1,5,",
                               u"1 000", u"1E",   u"1E+",   u"abc",   u"1,5x",  u"NAN",
                               u"INF", u"\t1",    u"1\u00A0000", u"1E400", u"--1", u"1,5 E3"};
  for (const char16_t* text : invalid) {
    double v = 42;
    EXPECT_FALSE(TryStrToFloat(text, v, sk)) << StringToUtf8(text);
    // Callers can rely on the previous value surviving a failed parse.
    EXPECT_EQ(v, 42) << "untouched on failure: " << StringToUtf8(text);
  }
  EXPECT_EQ(StrToFloat(u"1.5", inv), 1.5);
  EXPECT_EQ(StrToFloat(u"2,25"), 2.25);  // process settings
  EXPECT_EQ(StrToFloatDef(u"x", 3.5), 3.5);
  try {
    StrToFloat(u"1.5", sk);
    // Reached only if no exception came; without it a silent success would pass the test.
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(StringToUtf8(e.Message()), "'1.5' is not a valid floating point value");
  }
}

TEST_F(RtlFloat, FloatTextRoundTrips) {
  // FloatToStr's 15 digits read back to the value rounded to 15 digits.
  const double values[] = {0.1, 1.0 / 3, 1234.5678, -9.87654321e-12, 6.02214076e23, 1e-300};
  for (double v : values) {
    const double back = StrToFloat(FloatToStr(v, sk), sk);
    // Rounding to 15 digits moves a value by at most half a unit of the last digit, a relative
    // error of up to 5e-15 when the leading digit is 1. The tolerance is twice that.
    EXPECT_NEAR(back, v, std::fabs(v) * 1e-14) << v;
  }
}

// No settings are involved, so this is a plain TEST; GoogleTest does not let TEST and TEST_F share
// a suite name.
TEST(RtlCurrency, FromDoubleRoundsTiesToEven) {
  struct Case {
    double value;
    Int64 raw;
  };
  // The ties are exact in binary: 0.03125 * 10000 is 312.5 and goes to 312, while 937.5 goes to
  // 938. In the last row the raw result is no multiple of 1024, the spacing of doubles at that
  // size, so a product kept in a double could not give it.
  const Case cases[] = {
      {1.1, 11000},
      {0.03125, 312},   // 312.5 ten-thousandths: to even
      {0.09375, 938},   // 937.5: to even
      {-0.03125, -312},
      {0.00016, 2},
      {-1.23456, -12346},
      {922337203685477.0, 9223372036854770000},
  };
  for (const auto& c : cases) EXPECT_EQ(Currency::FromDouble(c.value).Value, c.raw) << c.value;
  // 1e15 would need a raw value of 1e19, above the Int64 limit of about 9.22e18. Out-of-range and
  // non-finite input throws and is not clamped.
  EXPECT_THROW(Currency::FromDouble(1e15), EInvalidOp);
  EXPECT_THROW(Currency::FromDouble(kNaN), EInvalidOp);
  EXPECT_THROW(Currency::FromDouble(-kInf), EInvalidOp);
}

TEST_F(RtlFloat, CurrencyTexts) {
  struct Case {
    Int64 raw;
    const char* expected;
  };
  // Texts come from the 64-bit integer, so the extremes show 19 digits where FloatToStr stops at
  // 15. The minimum has no positive counterpart in Int64, and negating it in that type would
  // overflow.
  const Case cases[] = {
      {15000, "1,5"},
      {-1, "-0,0001"},
      {0, "0"},
      {1000000, "100"},
      {std::numeric_limits<Int64>::max(), "922337203685477,5807"},
      {std::numeric_limits<Int64>::min(), "-922337203685477,5808"},
  };
  for (const auto& c : cases) EXPECT_EQ(StringToUtf8(CurrToStr(Currency::FromRaw(c.raw), sk)), c.expected);
  EXPECT_EQ(StringToUtf8(CurrToStr(Currency::FromRaw(15000))), "1,5");
  EXPECT_EQ(StringToUtf8(CurrToStrF(Currency::FromRaw(12345678), TFloatFormat::ffCurrency, 2, sk)),
            "1\u00A0234,57 €");
  EXPECT_EQ(StringToUtf8(CurrToStrF(Currency::FromRaw(12345678), TFloatFormat::ffFixed, 4, sk)),
            "1234,5678");
  // The fraction .5678 carries into the integer part, and the minus stays because the result isn't
  // zero.
  EXPECT_EQ(StringToUtf8(CurrToStrF(Currency::FromRaw(-12345678), TFloatFormat::ffNumber, 0, sk)),
            "-1\u00A0235");
}

TEST_F(RtlFloat, StrToCurrRoundsToFourDecimalsTiesToEven) {
  struct Case {
    const char16_t* text;
    Int64 raw;
  };
  // The decimal text decides the ties. 1,23455 is 12345.5 ten-thousandths and goes to the even
  // 12346; 1,23445 is 12344.5 and goes down to 12344. Neither has an exact double, so going
  // through one would lose the tie. A further digit, as in 1,234451, breaks the tie upwards.
  const Case valid[] = {
      {u"1,23455", 12346},   // tie, up to even
      {u"1,23445", 12344},   // tie, down to even
      {u"1,234451", 12345},  // above the tie
      {u"-1,23455", -12346},
      {u"0,00005", 0},
      {u" 12 ", 120000},
      {u"1E2", 1000000},
      {u"1,5E-4", 2},  // 1.5 ten-thousandths: to even
      {u"922337203685477,5807", std::numeric_limits<Int64>::max()},
      {u"-922337203685477,5808", std::numeric_limits<Int64>::min()},
      {u"0000000000000000000001", 10000},
  };
  for (const auto& c : valid) {
    Currency v;
    EXPECT_TRUE(TryStrToCurr(c.text, v, sk)) << StringToUtf8(c.text);
    EXPECT_EQ(v.Value, c.raw) << StringToUtf8(c.text);
  }
  // The limits are exact: one ten-thousandth beyond either end is refused.
  const char16_t* invalid[] = {u"", u"1.5", u"922337203685477,5808", u"-922337203685477,5809",
                               u"1E20", u"abc"};
  for (const char16_t* text : invalid) {
    Currency v;
    EXPECT_FALSE(TryStrToCurr(text, v, sk)) << StringToUtf8(text);
  }
  EXPECT_EQ(StrToCurr(u"2,5").Value, 25000);
  // The default is returned unchanged; 7 whole units are 70000 in raw form.
  EXPECT_EQ(StrToCurrDef(u"x", Currency::FromInt(7)).Value, 70000);
  try {
    StrToCurr(u"abc", sk);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(StringToUtf8(e.Message()), "'abc' is not a valid floating point value");
  }
}

// Fixed texts against the exact value rounded half away from zero at the
// last digit shown (at most 15 significant), for doubles of every kind: the
// short decimals of amounts, full-precision values, values just beside a
// half at the last place, and values just below a power of ten.
TEST_F(RtlFloat, FixedTextsRoundTheExactValue) {
  // Works out the expected text from decimal digits alone, without the formatter under test. For
  // 120.5 with 2 places the digits are 1205 followed by zeros, the exponent is 3, five digits are
  // kept, and the result is 120.50.
  auto expectedText = [](double v, int places) {
    char buf[80];
    // Forty significant digits leave plenty beyond the 15 that can be shown. The sign is taken off
    // here and put back when the text is built.
    std::snprintf(buf, sizeof buf, "%.39e", std::fabs(v));
    std::string digits;
    for (const char* p = buf; *p != 'e'; ++p)
      if (*p != '.') digits += *p;
    // Adding one makes the exponent the count of integer digits, so the value reads as 0.digits
    // times 10^exponent. It is zero or negative for values below 0.1 and zero for 0.5.
    int exponent = std::atoi(std::strchr(buf, 'e') + 1) + 1;
    const int keep = std::min(15, exponent + places);
    std::string kept;
    // A negative count means that the first digit lies beyond the rounding position, so the result
    // is zero. A count of 0 still has to look at the first digit: 0.5 with no places keeps
    // nothing, finds a 5 and carries to 1.
    if (keep >= 0) {
      kept = digits.substr(0, size_t(keep));
      // The first dropped digit settles it, because a half goes away from zero whatever follows.
      if (digits[size_t(keep)] >= '5') {
        int i = keep - 1;
        while (i >= 0 && kept[size_t(i)] == '9') kept[size_t(i--)] = '0';
        // The carry ran through each kept digit, or there were none. 99.97 with no places keeps
        // 99, turns it into 00 and gains a 1 in front, giving 100 with one more integer digit.
        if (i < 0) {
          kept.insert(kept.begin(), '1');
          ++exponent;
        } else {
          ++kept[size_t(i)];
        }
      }
    }
    // A result of zero is emptied, which suppresses the minus below, and the exponent is reset so
    // that a single integer 0 is written.
    if (kept.find_first_not_of('0') == std::string::npos) {
      kept.clear();
      exponent = 0;
    }
    // Positions outside the kept digits read as '0'. Negative ones are zeros right after the point
    // in small values, and those past the end fill up after the 15-digit limit.
    auto digit = [&](int i) { return i >= 0 && i < int(kept.size()) ? kept[size_t(i)] : '0'; };
    std::string text = v < 0 && !kept.empty() ? "-" : "";
    if (exponent <= 0) text += '0';
    for (int i = 0; i < exponent; ++i) text += digit(i);
    if (places > 0) text += '.';
    for (int j = 0; j < places; ++j) text += digit(exponent + j);
    return text;
  };
  std::mt19937_64 random(11);
  std::vector<double> values;
  for (int i = 0; i < 4000; ++i) {
    const double scale = std::pow(10.0, double(random() % 7));
    values.push_back(double(Int64(random() % 2000000001) - 1000000000) / scale);
    // A 53-bit integer scaled by 2^-10 to 2^-49 uses the full precision of a double, on either
    // side of zero.
    values.push_back(std::ldexp(double(random() >> 11), -int(random() % 40) - 10) * (random() % 2 ? 1 : -1));
    // The half falls just after 0 to 4 decimals. Its two neighbours must round in opposite
    // directions, which would fail if the formatter first shortened the value to 15 digits.
    const double half = (double(random() % 100000) + 0.5) / std::pow(10.0, double(random() % 5));
    values.push_back(std::nextafter(half, 0.0));
    values.push_back(std::nextafter(half, 1e9));
  }
  // Values just below 1e-5 up to 1e12 round up through a row of nines and gain a digit.
  for (int k = -5; k < 13; ++k) values.push_back(std::nextafter(std::pow(10.0, k), 0.0));
  for (const double v : {1000.0, 1e14, 999999999999999.0, 120.5, 0.0625, 3.1415, 100000.0001, 0.00005})
    values.push_back(v);
  for (const double v : values)
    for (const int places : {0, 2, 4, 10}) {
      // The precision of 15 has to match the cap in expectedText, and inv supplies the same
      // decimal point. Hexfloat output shows the exact double behind a failure.
      ASSERT_EQ(StringToUtf8(FloatToStrF(v, TFloatFormat::ffFixed, 15, places, inv)), expectedText(v, places))
          << std::hexfloat << v << " with " << places << " places";
    }
}

}  // namespace
