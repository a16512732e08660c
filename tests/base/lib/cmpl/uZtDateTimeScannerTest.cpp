// The date and time scanner: the format's parts, both strictnesses, month
// names, and bad input that must give no value (never a wrapped one).
#include "base/lib/cmpl/uZtDateTimeScanner.h"

#include <gtest/gtest.h>

#include <string>

#include "base/lib/Core/uCoreFunc.h"
#include "platform/rtl/RtlDateTime.h"
#include "platform/rtl/RtlUnicode.h"

namespace {

using namespace zt;

// "2024-02-01 08:05:00", "-" for no value (the scan failed), "=" for a
// value left as it was.
std::string ShownDateTime(TDateTime value) {
  Word y, mo, d, h, mi, s, ms;
  rtl::DecodeDateTime(value, y, mo, d, h, mi, s, ms);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04u-%02u-%02u %02u:%02u:%02u", unsigned(y), unsigned(mo), unsigned(d),
                unsigned(h), unsigned(mi), unsigned(s));
  return buf;
}

TEST(ZtDateTimeScanner, ReadsByTheFormat) {
  struct TCase {
    const char16_t* format;
    TZtDateTimeScannerOption option;
    const char16_t* text;
    const char* expected;
  };
  // A value the scan leaves alone is the sentinel below.
  const TDateTime sentinel = rtl::EncodeDate(1999, 9, 9);
  const TCase cases[] = {
      {u"d.M.yyyy h:nn", dtsoExact, u"1.2.2024 8:05", "2024-02-01 08:05:00"},
      {u"d.M.yyyy h:nn", dtsoExact, u"01.02.2024", "2024-02-01 00:00:00"},  // hour and minute never read
      {u"d.M.yyyy h:nn:ss", dtsoExact, u"1.2.2024 23:59:58", "2024-02-01 23:59:58"},
      {u"d.m.yyyy", dtsoOrder, u"Date: 1/2/2024", "2024-02-01 00:00:00"},   // anything between is skipped
      {u"d.m.yyyy", dtsoExact, u"1-2-2024", "2024-02-01 00:00:00"},         // one character per separator
      {u"d.m.yy", dtsoExact, u"1.2.24", "0024-02-01 00:00:00"},             // the year as written
      {u"yyyymmdd", dtsoOrder, u"20240201", "=" },                          // one run takes all digits
      {u"ddmmyyyy", dtsoExact, u"01022024", "="},
      {u"h:nn", dtsoExact, u"8:05", "1899-12-30 08:05:00"},                 // a time alone
      {u"h:nn", dtsoOrder, u"o 17.30 hod.", "1899-12-30 17:30:00"},
      {u"d. mmmm yyyy", dtsoOrder, u"1. február 2024", "2024-02-01 00:00:00"},
      {u"d.mmm.yyyy", dtsoExact, u"15.dec.2023", "2023-12-15 00:00:00"},
      {u"d. mmmm yyyy", dtsoExact, u"1. February 2024", "="},              // no such month name: no month
      {u"dddd d.m.yyyy", dtsoExact, u"Pond 3.6.2024", "2024-06-03 00:00:00"},  // a day name is passed over
      {u"d.m.yyyy", dtsoOrder, u"nič", "="},
      {u"d.m.yyyy", dtsoExact, u"", "="},
      // Values the encoding rejects, and numbers too large for a date part.
      {u"d.m.yyyy", dtsoExact, u"31.2.2024", "-"},
      {u"d.m.yyyy", dtsoExact, u"1.13.2024", "-"},
      {u"d.m.yyyy", dtsoExact, u"1.2.0", "-"},
      {u"h:nn", dtsoExact, u"24:00", "-"},
      {u"h:nn", dtsoExact, u"8:60", "-"},
      {u"d.m.yyyy", dtsoExact, u"1.2.65537", "-"},                          // would wrap to the year 1
      {u"d.m.yyyy", dtsoExact, u"65537.1.2024", "-"},
      {u"d.m.yyyy", dtsoOrder, u"1.2.99999999999999999999999999", "-"},
      {u"d.m.yyyy h:nn", dtsoExact, u"1.2.2024 65544:00", "-"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(rtl::StringToUtf8(String(c.format) + u" / " + c.text));
    TZtDateTimeScanner scanner(c.format, c.option);
    TDateTime value = sentinel;
    const bool ok = scanner.Scan(c.text, value);
    const std::string expected = c.expected;
    if (expected == "-") {
      EXPECT_FALSE(ok);
      EXPECT_TRUE(CFxDate::IsNullDate(TZtDateTimeScanner::ConvertDateTimeFormat(c.text, c.format, c.option)));
    } else if (expected == "=") {
      EXPECT_TRUE(ok);
      EXPECT_EQ(value, sentinel);
      EXPECT_TRUE(CFxDate::IsNullDate(TZtDateTimeScanner::ConvertDateTimeFormat(c.text, c.format, c.option)));
    } else {
      EXPECT_TRUE(ok);
      EXPECT_EQ(ShownDateTime(value), expected);
      EXPECT_EQ(ShownDateTime(TZtDateTimeScanner::ConvertDateTimeFormat(c.text, c.format, c.option)), expected);
    }
  }
}

TEST(ZtDateTimeScanner, AScannerReadsAgainAndAgain) {
  TZtDateTimeScanner scanner(u"d.m.yyyy", dtsoExact);
  TDateTime first = 0, second = 0;
  ASSERT_TRUE(scanner.Scan(u"1.2.2024", first));
  ASSERT_TRUE(scanner.Scan(u"3.4.2025", second));
  EXPECT_EQ(ShownDateTime(first), "2024-02-01 00:00:00");
  EXPECT_EQ(ShownDateTime(second), "2025-04-03 00:00:00");
}

TEST(ZtDateTimeScanner, ConvertDateTimeUsesTheThreadsFormats) {
  // The short date format, a blank and the short time format with its
  // minutes written "n": read in order, the separators do not matter.
  EXPECT_EQ(ShownDateTime(TZtDateTimeScanner::ConvertDateTime(u"1. 2. 2024 8:05", dtsoOrder)), "2024-02-01 08:05:00");
  EXPECT_EQ(ShownDateTime(TZtDateTimeScanner::ConvertDateTime(u"24.12.2025", dtsoOrder)), "2025-12-24 00:00:00");
  EXPECT_TRUE(CFxDate::IsNullDate(TZtDateTimeScanner::ConvertDateTime(u"30.2.2024", dtsoOrder)));
}

TEST(ZtDTFormatTokenizer, SplitsTheFormatIntoItsParts) {
  TZtDTFormatTokenizer tokenizer(u"dd.MM.yyyy HH:nn:ss");
  std::string parts;
  String value;
  for (TZtDTFormatToken t; (t = tokenizer.Next(value)) != dttEof;)
    parts += std::to_string(Integer(t)) + "'" + rtl::StringToUtf8(value) + "' ";
  // Months of either case are months: minutes are written with "n".
  EXPECT_EQ(parts, "1'dd' 7'.' 2'MM' 7'.' 3'yyyy' 7' ' 4'HH' 7':' 5'nn' 7':' 6'ss' ");
}

}  // namespace
