/*
 * Runs Format over tables of format string, arguments and expected text, comparing results as
 * UTF-8. The two large tables pass settings explicitly, so their output does not hang on
 * process-wide state, while a separate test covers the call without settings. The error tests pin
 * the exact message for a bad specifier or a missing argument, and the last test repeats the main
 * rules for Variant arguments.
 */
#include "platform/rtl/RtlFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/rtl/RtlVariant.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlUnicode.h"

namespace {

using namespace rtl;

// One row of a table. The C++ type of each argument matters as much as its value: -1 and Int64(-1)
// give different text for the same "%x", so keep the casts when adding rows.
struct FormatCase {
  const char16_t* format;
  TVarRecs args;
  const char* expected;  // UTF-8
};

const String kSlovakWord = u"žltý";

TEST(RtlFormat, IntegerStringAndLayoutSpecifiers) {
  const TFormatSettings fs = TFormatSettings::Create();
  // Width and precision work in that order from the inside out: for "%8.5d" and -42, precision
  // makes 00042, the sign makes it -00042 (6 characters), and width 8 adds two spaces. A "*" uses
  // up an argument of its own, so "%*.*d" with {6, 3, 7} takes width 6, precision 3 and only then
  // the value 7.
  const FormatCase cases[] = {
      {u"%d", {42}, "42"},
      {u"%d|%D", {-42, 7}, "-42|7"},
      {u"%5d|%-5d|", {42, 42}, "   42|42   |"},
      {u"%.5d", {-42}, "-00042"},  // precision: digits, the sign goes before the zeros
      {u"%8.5d", {-42}, "  -00042"},
      {u"%.1d", {1234}, "1234"},  // precision never cuts
      {u"%d", {std::numeric_limits<Int64>::min()}, "-9223372036854775808"},
      {u"%d", {std::numeric_limits<UInt64>::max()}, "18446744073709551615"},
      {u"%u", {-1}, "4294967295"},  // Integer -1 is its 32-bit pattern
      {u"%u", {Int64(-1)}, "18446744073709551615"},
      {u"%x|%X", {255, 255}, "FF|FF"},
      {u"%.4x", {255}, "00FF"},
      {u"%x", {-1}, "FFFFFFFF"},
      {u"%x", {Int64(-1)}, "FFFFFFFFFFFFFFFF"},
      {u"%x", {0xABCDEFu}, "ABCDEF"},
      {u"%*d", {5, 42}, "   42"},
      {u"%-*d|", {5, 42}, "42   |"},
      {u"%.*d", {3, 7}, "007"},
      {u"%*.*d", {6, 3, 7}, "   007"},
      {u"%%d %d%%", {5}, "%d 5%"},
      {u"%1:s %0:s", {u"a", u"b"}, "b a"},
      {u"%1:s %s %0:s %s", {u"a", u"b", u"c"}, "b c a b"},  // after an index the next follows it
      {u"%0:s-%0:s", {u"x"}, "x-x"},
      {u"%1:*d|", {0, 4, 9}, "   9|"},  // index, then the width taken from the arguments
      {u"%s", {u'x'}, "x"},
      {u"%s", {kSlovakWord}, "žltý"},
      {u"%.3s|%5s|%-5s|", {u"abcdef", u"ab", u"cd"}, "abc|   ab|cd   |"},
      {u"%3s", {u"abcdef"}, "abcdef"},  // width never cuts
      {u"%p", {reinterpret_cast<const void*>(0x1234ABCD)}, "000000001234ABCD"},
      {u"%p", {nullptr}, "0000000000000000"},
      {u"no specifiers", {}, "no specifiers"},
      {u"", {1}, ""},
      {u"%s%s", {u"", u""}, ""},
  };
  // EXPECT_EQ does not stop the loop, so one run reports every failing row, and the streamed
  // format tells which row it was.
  for (const auto& c : cases)
    EXPECT_EQ(StringToUtf8(Format(c.format, c.args, fs)), c.expected) << StringToUtf8(c.format);
}

TEST(RtlFormat, FloatSpecifiers) {
  const TFormatSettings fs = TFormatSettings::Create();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Precision means different things here. For "%f", "%n" and "%m" it counts decimals, but for
  // "%e" and "%g" it counts all significant digits: "%.3e" gives 1,23 and not 1,234. "%g" turns to
  // an exponent when the whole part needs more digits than the precision (1234.5 at 3 gives
  // 1,23E3) or when the number is very small (1E-5, while 0,0001 stays plain). Currency raw values
  // are ten-thousandths, so 25000 is 2.5 and rounds to 3.
  const FormatCase cases[] = {
      {u"%f", {1234.5}, "1234,50"},
      {u"%.0f", {2.5}, "3"},    // exact half: away from zero
      {u"%.0f", {-2.5}, "-3"},
      {u"%.2f", {2.675}, "2,67"},  // the double is just below 2.675
      {u"%.2f", {1.125}, "1,13"},  // exact half
      {u"%.2f", {-0.001}, "0,00"},  // no "-0,00"
      {u"%10.2f|", {3.14159}, "      3,14|"},
      {u"%-10.2f|", {-3.14159}, "-3,14     |"},
      {u"%.2f", {1e17}, "100000000000000000,00"},
      {u"%n", {1234567.891}, "1\u00A0234\u00A0567,89"},
      {u"%.0n", {999.5}, "1\u00A0000"},
      {u"%.1n", {-999.94}, "-999,9"},
      {u"%e", {1234.5}, "1,23450000000000E+003"},
      {u"%.3e", {-0.000123456}, "-1,23E-004"},
      {u"%.1e", {0.0}, "0E+000"},
      {u"%g", {0.1}, "0,1"},
      {u"%g", {1e20}, "1E20"},
      {u"%g", {1e-5}, "1E-5"},
      {u"%g", {0.0001}, "0,0001"},
      {u"%g", {0.0}, "0"},
      {u"%.3g", {1234.5}, "1,23E3"},
      {u"%g", {1.0 / 3}, "0,333333333333333"},
      {u"%m", {1234.5}, "1\u00A0234,50 €"},
      {u"%m", {-1234.5}, "-1\u00A0234,50 €"},
      {u"%.0m", {Currency::FromRaw(25000)}, "3 €"},
      {u"%f", {Currency::FromRaw(12345)}, "1,23"},  // Currency digits are exact
      {u"%f", {Currency::FromRaw(12355)}, "1,24"},
      {u"%.4f", {Currency::FromRaw(-1)}, "-0,0001"},
      {u"%g", {Currency::FromRaw(15000)}, "1,5"},
      {u"%g|%f|%e", {nan, inf, -inf}, "NAN|INF|-INF"},
      {u"%.1f", {1.5f}, "1,5"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(StringToUtf8(Format(c.format, c.args, fs)), c.expected) << StringToUtf8(c.format);
}

TEST(RtlFormat, UsesTheGivenOrTheProcessSettings) {
  // The invariant settings swap the separators and put negative currency in brackets, which shows
  // that the argument is used. The later calls without settings depend on the process-wide ones,
  // so a test that changes those must restore them.
  const TFormatSettings inv = TFormatSettings::Invariant();
  EXPECT_EQ(StringToUtf8(Format(u"%n", {1234567.891}, inv)), "1,234,567.89");
  EXPECT_EQ(StringToUtf8(Format(u"%m|%m", {-5.0, 5.0}, inv)), "(¤5.00)|¤5.00");
  // Without a settings argument: the process-wide Slovak settings.
  EXPECT_EQ(StringToUtf8(Format(u"%.1f", {1.25})), "1,3");
  EXPECT_EQ(StringToUtf8(Format(u"%d-%s", TVarRecs{1, u"a"})), "1-a");
}

TEST(RtlFormat, MismatchesAndMissingArgumentsRaise) {
  struct ErrorCase {
    const char16_t* format;
    TVarRecs args;
    bool missing;  // "No argument" rather than "invalid"
  };
  // The last column separates a specifier that cannot be used from one that finds no argument
  // left. "%*d" with {5} is missing, because the star takes 5 as the width and nothing remains for
  // the value. "%2:d" with two arguments is missing too, as indexes start at 0. "abc%" is invalid
  // even though there are no arguments at all.
  const ErrorCase cases[] = {
      {u"%d", {1.5}, false},
      {u"%d", {Currency::FromInt(1)}, false},
      {u"%d", {u"1"}, false},
      {u"%x", {u'a'}, false},
      {u"%f", {1}, false},
      {u"%f", {u"1,5"}, false},
      {u"%s", {1}, false},
      {u"%s", {1.5}, false},
      {u"%p", {1}, false},
      {u"%d", {true}, false},
      {u"%s", {true}, false},
      {u"%f", {false}, false},
      {u"%z", {1}, false},
      {u"abc%", {}, false},
      {u"%.", {1}, false},
      {u"%-", {1}, false},
      {u"%*d", {u"x", 1}, false},  // "*" needs an Integer
      {u"%*d", {Int64(3), 1}, false},
      {u"%d %d", {1}, true},
      {u"%d", {}, true},
      {u"%2:d", {1, 2}, true},
      {u"%*d", {5}, true},
  };
  for (const auto& c : cases) {
    const std::string format = StringToUtf8(c.format);
    try {
      Format(c.format, c.args);
      // Records the failure without leaving the loop, so the remaining rows still run.
      ADD_FAILURE() << "no error for " << format;
    } catch (const EConvertError& e) {
      const std::string expected = c.missing
                                       ? "No argument for format '" + format + "'"
                                       : "Format '" + format + "' invalid or incompatible with argument";
      EXPECT_EQ(StringToUtf8(e.Message()), expected);
    }
  }
}

TEST(RtlFormat, ErrorNamesTheWholeFormat) {
  try {
    // "%d" accepts 1 and "%s" then fails on the integer 2. The message must quote the full format,
    // including the text after the failing specifier.
    Format(u"Value %d of %s in a long message text", {1, 2});
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(StringToUtf8(e.Message()),
              "Format 'Value %d of %s in a long message text' invalid or incompatible with argument");
  }
}

}  // namespace

namespace {

TEST(RtlFormat, VariantArgumentsGiveTheirNumberOrText) {
  using namespace rtl;
  // One Variant can serve several specifiers: the integer 42 prints as 42, as 2A in hex, and as
  // text for "%s".
  const Variant i(Integer(42)), d(2.5), txt(String(u"abc")), null = Variant::Null(), b(true);
  EXPECT_EQ(Format(u"%d|%x|%5.1f|%s|%s", {i, i, d, txt, i}), u"42|2A|  2,5|abc|42");
  EXPECT_EQ(Format(u"[%s]", {null}), u"[]");
  // Null prints as empty text for "%s" but has no number to give to "%d". The text "abc" and a
  // Boolean are refused there as well.
  for (const Variant* bad : {&txt, &null, &b}) {
    EXPECT_THROW(Format(u"%d", {*bad}), EConvertError);
  }
  EXPECT_EQ(Format(u"%.1f", {i}), u"42,0");  // a whole number serves a float specifier
  EXPECT_THROW(Format(u"%d", {d}), EConvertError);  // but a float no integer one
}

}  // namespace
