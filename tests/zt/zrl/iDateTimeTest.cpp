#include "zt/zrl/iDateTime.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>

#include <atomic>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlDateTime.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/uThreadVars.h"

namespace {

using namespace zt;

// Central European time with its summer time, written as a POSIX rule so
// that the tests need no time-zone database.
constexpr const char* kCentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";

// Pins the process's time zone for a test and restores it afterwards.
class ZoneFixture : public testing::Test {
 protected:
  void SetUp() override {
    if (const char* tz = getenv("TZ")) fSaved = tz;
    SetZone(kCentralEurope);
  }
  void TearDown() override {
    if (fSaved) setenv("TZ", fSaved->c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }
  static void SetZone(const char* tz) {
    setenv("TZ", tz, 1);
    tzset();
  }

 private:
  std::optional<std::string> fSaved;
};

TDateTime DT(Word y, Word m, Word d, Word h = 0, Word n = 0, Word s = 0, Word ms = 0) {
  return EncodeDateTime(y, m, d, h, n, s, ms);
}

// Millisecond-exact comparison of date-times (their text down to the millisecond).
std::string Text(TDateTime v) { return StringToUtf8(FormatDateTime(u"yyyy-mm-dd hh:nn:ss.zzz", v)); }

Integer CurrentYear() {
  Word y, m, d;
  DecodeDate(rtl::Date(), y, m, d);
  return y;
}

Integer CurrentMonth() {
  Word y, m, d;
  DecodeDate(rtl::Date(), y, m, d);
  return m;
}

// ---------------------------------------------------------------------------
// Reading dates

TEST(CFxDateTime, TryStrToDateFmtTable) {
  const Integer year = CurrentYear();
  struct Case {
    const char16_t* Format;
    const char16_t* Text;
    Integer Year, Month, Day;  // 0: the parse fails; 10000 + y: the year y as read
  };
  const Case cases[] = {
      {u"dd.mm.yyyy", u"12.03.2024", 2024, 3, 12},   // mask reading
      {u"dd.mm.yyyy", u"1.3.2024", 2024, 3, 1},      // mask fails ("1." is no day), free scan reads it
      {u"dd.mm.yyyy", u"1.3", year, 3, 1},           // no year: the current one
      {u"dd.mm.yyyy", u"1.3.", 0, 0, 0},             // a separator after the second number needs a third
      {u"dd.mm.yyyy", u"1.3.2024.", 2024, 3, 1},     // one separator may end the date
      {u"dd.mm.yyyy", u" 1 . 3 . 2024 ", 2024, 3, 1},
      {u"dd.mm.yyyy", u"12345.1.2024", 0, 0, 0},     // 1234 is read, then a digit instead of "."
      {u"dd.mm.yyyy", u"31.02.2024", 0, 0, 0},
      {u"dd.mm.yyyy", u"29.02.2024", 2024, 2, 29},
      {u"dd.mm.yyyy", u"29.02.2023", 0, 0, 0},
      {u"dd.mm.yyyy", u"00.03.2024", 0, 0, 0},
      {u"dd.mm.yyyy", u"12.03.2024x", 0, 0, 0},      // not read to its end
      {u"dd.mm.yyyy", u"12/03/2024", 2024, 3, 12},   // the mask reading looks at the fields only
      {u"dd.mm.yyyy", u"1/3/2024", 0, 0, 0},         // the free scan needs the date separator
      {u"dd.mm.yyyy", u"ab", 0, 0, 0},
      {u"dd.mm.yyyy", u"12.__.2024", 0, 0, 0},
      {u"dd.mm.yyyy", u"1.1.10000", 0, 0, 0},        // 1000 is read, a 0 is left over
      {u"dd.mm.yyyy", u"1.1.0", 0 + 10000, 1, 1},    // short years go into the window
      {u"dd.mm.yy", u"05.06.07", 7 + 10000, 6, 5},
      // A year of more than two digits is that year (the calendar's first
      // years read as years of this century: 0001 was 2001, 0050 2050).
      {u"dd.mm.yyyy", u"01.01.0001", 1, 1, 1},       // mask reading
      {u"dd.mm.yyyy", u"15.06.0050", 50, 6, 15},
      {u"dd.mm.yyyy", u"15.06.0099", 99, 6, 15},
      {u"dd.mm.yyyy", u"15.06.099", 99, 6, 15},
      {u"dd.mm.yyyy", u"15.06.0100", 100, 6, 15},
      {u"dd.mm.yyyy", u"15.06.24", 24 + 10000, 6, 15},
      {u"dd.mm.yyyy", u"15.06.05", 5 + 10000, 6, 15},
      {u"dd.mm.yyyy", u"1.1.0001", 1, 1, 1},         // free scan
      {u"dd.mm.yyyy", u"1. 1. 0050", 50, 1, 1},
      {u"dd.mm.yyyy", u"1.1.50", 50 + 10000, 1, 1},
      {u"yyyy-mm-dd", u"0050.1.2", 50, 1, 2},        // the year first
      {u"yyyy-mm-dd", u"50.1.2", 50 + 10000, 1, 2},
      {u"dd-mmm-yyyy", u"12-mar-2024", 2024, 3, 12}, // month by (the start of) its name
      {u"dd-mmm-yyyy", u"12-DEC-2024", 2024, 12, 12},
      {u"dd-mmm-yyyy", u"12-xyz-2024", 0, 0, 0},
      {u"yyyy-mm-dd", u"2024-03-12", 2024, 3, 12},
      {u"yyyy-mm-dd", u"2024.3.12", 2024, 3, 12},    // free scan in the format's order
      {u"mm/dd/yyyy", u"3.12.2024", 2024, 3, 12},
      {u"mm/dd/yyyy", u"3.12", year, 3, 12},
      {u"yyyy-mm-dd", u"3.12", year, 3, 12},         // without a year: month first unless day-first
      {u"d/M/yyyy", u"1.3.2024", 2024, 3, 1},        // the thread's own short date format
      // A year the text gives unreadably is no date (not the current year),
      // nor is a year with a digit cleared (not a shorter year).
      {u"dd.mm.yyyy", u"15.06.2O24", 0, 0, 0},
      {u"dd.mm.yyyy", u"15.06.20O4", 0, 0, 0},
      {u"dd.mm.yyyy", u"15.06.abcd", 0, 0, 0},
      {u"dd.mm.yyyy", u"15.06.????", 0, 0, 0},
      {u"dd.mm.yyyy", u"15.06.-1", 0, 0, 0},
      {u"dd.mm.yyyy", u"15.06.+24", 0, 0, 0},
      {u"dd.mm.yyyy", u"15.06.\u0660\u0660\u0665\u0660", 0, 0, 0},  // digits other than ASCII
      {u"dd.mm.yyyy", u"15.06.\uFF12\uFF10\uFF12\uFF14", 0, 0, 0},
      {u"dd.mm.yyyy", u"15.06.2 24", 0, 0, 0},
      {u"dd.mm.yyyy", u"15.06.20 4", 0, 0, 0},
      {u"dd.mm.yyyy", u"15.06. 024", 0, 0, 0},
      {u"dd.mm.yyyy", u"15.06.  24", 0, 0, 0},
      {u"dd.mm.yyyy", u"1 .06.2024", 2024, 6, 1},    // blanks after a field's digits are the mask's
      {u"dd.mm.yyyy", u"1 5.06.2024", 0, 0, 0},
      {u"dd.mm.yyyy", u"15.0 6.2024", 0, 0, 0},
      {u"dd.mm.yyyy", u"15.06.20245", 0, 0, 0},
      {u"dd.mm.yyyy", u"15.06.24  ", 24 + 10000, 6, 15},  // two digits typed, the rest of the mask blank
      {u"dd.mm.yyyy", u"15.06.2024", 2024, 6, 15},
      {u"dd.mm.yyyy", u"15.06.    ", year, 6, 15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(String(c.Format) + u" <- " + c.Text));
    TDateTime d = -1;
    const bool ok = CFxDateTime::TryStrToDateFmt(c.Format, c.Text, d);
    EXPECT_EQ(ok, c.Year != 0);
    if (ok && c.Year != 0) {
      const Integer y = c.Year >= 10000 ? CFxDateTime::ExpandYear(c.Year - 10000, year) : c.Year;
      EXPECT_EQ(d, EncodeDate(Word(y), Word(c.Month), Word(c.Day)));
    }
  }
}

TEST(CFxDateTime, MaskReadingFillsBlankFields) {
  TDateTime d = -1;
  ASSERT_TRUE(CFxDateTime::TryStrToDateFmt(u"dd.mm.yyyy", u"", d));
  EXPECT_EQ(d, 0);  // the null date
  // An empty month field is the current month; an empty year the current year.
  ASSERT_TRUE(CFxDateTime::TryStrToDateFmt(u"dd.mm.yyyy", u"12.  .2024", d));
  EXPECT_EQ(d, EncodeDate(2024, Word(CurrentMonth()), 12));
  ASSERT_TRUE(CFxDateTime::TryStrToDateFmt(u"dd.mm.yyyy", u"12.03.    ", d));
  EXPECT_EQ(d, EncodeDate(Word(CurrentYear()), 3, 12));
  // An empty day field has no default.
  EXPECT_FALSE(CFxDateTime::TryStrToDateFmt(u"dd.mm.yyyy", u"  .03.2024", d));
}

TEST(CFxDateTime, TwoDigitYearsFallIntoTheWindow) {
  struct Case {
    Integer Year, Expected;
  };
  const Case cases[] = {{30, 2030}, {70, 1970}, {66, 1966}, {65, 2065}, {0, 2000},
                        {99, 1999}, {-1, 2026}, {100, 100}, {2024, 2024}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Year);
    EXPECT_EQ(CFxDateTime::ExpandYear(c.Year, 2026), c.Expected);
  }
  EXPECT_EQ(CFxDateTime::ExpandYear(60, 2000), 1960);  // a window that starts on a century
  EXPECT_EQ(CFxDateTime::ExpandYear(39, 2000), 2039);
  EXPECT_EQ(CFxDateTime::ExpandYear(40, 2000), 1940);
}

TEST(CFxDateTime, StrToDateFmtRaisesAndDefaults) {
  try {
    CFxDateTime::StrToDateFmt(u"dd.mm.yyyy", u"1.3.");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"'1.3.' is not a valid date and time");
  }
  EXPECT_EQ(CFxDateTime::StrToDateFmt(u"12.3.2024"), EncodeDate(2024, 3, 12));
  EXPECT_EQ(CFxDateTime::StrToDateFmtDef(u"dd.mm.yyyy", u"bad", 45000.75), 45000);
  EXPECT_EQ(CFxDateTime::StrToDateFmtDef(u"dd.mm.yyyy", u"2.1.2024", 45000.75), EncodeDate(2024, 1, 2));
}

TEST(CFxDateTime, DateOrderAndLocaleDefaults) {
  struct Case {
    const char16_t* Format;
    TZtDateOrder Order;
  };
  const Case cases[] = {
      {u"d/M/yyyy", doDMY}, {u"MM/dd/yyyy", doMDY}, {u"yyyy-MM-dd", doYMD}, {u"ee/mm/dd", doYMD},
      {u"gg yyyy", doYMD},  {u"hh:nn", doDMY},      {u"", doDMY},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Format));
    EXPECT_EQ(CFxDateTime::DateOrder(c.Format), c.Order);
  }
  EXPECT_EQ(CFxDateTime::DefDateFormat(), u"DD.MM.YYYY");
  EXPECT_EQ(CFxDateTime::DefDateMask(u'_'), u"!99/99/9999;1;_");
}

TEST(CFxDateTime, ValidDate) {
  EXPECT_TRUE(CFxDateTime::ValidDate(EncodeDate(2024, 2, 29)));
  EXPECT_TRUE(CFxDateTime::ValidDate(0));
  EXPECT_TRUE(CFxDateTime::ValidDate(EncodeDate(9999, 12, 31) + 0.5));
  EXPECT_FALSE(CFxDateTime::ValidDate(EncodeDate(9999, 12, 31) + 1));
  EXPECT_FALSE(CFxDateTime::ValidDate(-700000));
  EXPECT_FALSE(CFxDateTime::ValidDate(std::numeric_limits<double>::quiet_NaN()));
}

TEST(CFxDateTime, FormatBoundConversions) {
  const TDateTime v = DT(2024, 3, 5, 7, 8, 9);
  EXPECT_EQ(CFxDateTime::ToStr(v), u"5.3.2024 7:08:09");
  EXPECT_EQ(CFxDateTime::DateTimeToStr(v), u"5.3.2024 7:08:09");
  EXPECT_EQ(CFxDateTime::FormatDateTime(u"dd.mm.yyyy hh:nn", v), u"05.03.2024 07:08");
  EXPECT_EQ(CFxDateTime::StrToDateTime(u"5.3.2024 7:08:09"), v);
  TDateTime out;
  EXPECT_FALSE(CFxDateTime::TryStrToDateTime(u"5.3.2024 25:00", out));
  EXPECT_EQ(CFxDateTime::StrToDateTimeDef(u"x", 7), 7);
  EXPECT_THROW(CFxDateTime::StrToDateTime(u"x"), EConvertError);
}

// ---------------------------------------------------------------------------
// ISO 8601 and JSON

using CFxDateTimeZone = ZoneFixture;

TEST_F(CFxDateTimeZone, ISO8601ToDateTimeTable) {
  struct Case {
    const char16_t* Text;
    TDateTime Expected;  // local time in Central Europe
  };
  const Case cases[] = {
      {u"2024-03-12T10:15:30.250+01:00", DT(2024, 3, 12, 10, 15, 30, 250)},  // 09:15:30.250 UTC
      {u"20240312T091530.250Z", DT(2024, 3, 12, 10, 15, 30, 250)},          // the same instant, basic form
      {u"2024-03-12T09:15:30.250Z", DT(2024, 3, 12, 10, 15, 30, 250)},
      {u"2024-03-12T10:15:30.250+0100", DT(2024, 3, 12, 10, 15, 30, 250)},  // offset without ":"
      {u"2024-03-12T04:15:30-05:00", DT(2024, 3, 12, 10, 15, 30)},
      {u"2024-03-12T10:15:30+05:30", DT(2024, 3, 12, 5, 45, 30)},
      {u"2024-07-01T12:00:00Z", DT(2024, 7, 1, 14, 0, 0)},                   // summer time
      {u"2024-03-01T00:30:00+02:00", DT(2024, 2, 29, 23, 30, 0)},           // across a leap day
      {u"2024-03-12", DT(2024, 3, 12)},                                      // local midnight, no zone
      {u"20240312", DT(2024, 3, 12)},
      {u"2024-03-12T10:15", DT(2024, 3, 12, 10, 15)},                        // missing fields are 0
      {u"20240312T1015", DT(2024, 3, 12, 10, 15)},
      {u"1850-01-10T23:30:00Z", DT(1850, 1, 11, 0, 30, 0)},                  // before 1899: negative values
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Text));
    EXPECT_EQ(Text(CFxDateTime::ISO8601ToDateTime(c.Text)), Text(c.Expected));
  }
}

TEST_F(CFxDateTimeZone, BadISO8601TextsRaiseTheConversionError) {
  const char16_t* const texts[] = {
      u"2024-13-01",           // month 13
      u"2024-02-30",
      u"2024-03-12T25:00:00",
      u"2024-03-12T10:61",
      u"2024-03-xxT10:00",     // not a number
      u"abcd-ef-gh",
      u"2024-03-12T10:00:00+ab:00",
      u"",                     // year 0
      u"T10:00",
      u"2024-0-1",
  };
  for (const char16_t* t : texts) {
    SCOPED_TRACE(StringToUtf8(t));
    EXPECT_THROW(CFxDateTime::ISO8601ToDateTime(t), EConvertError);
    EXPECT_FALSE(CFxDateTime::IsISO8601DateTime(t));
  }
}

TEST_F(CFxDateTimeZone, IsISO8601DateTime) {
  struct Case {
    const char16_t* Text;
    bool Expected;
  };
  const Case cases[] = {
      {u"2024-03-12", true},  {u"20240312", true}, {u"2024-03-12T10:15:30.250Z", true},
      {u"T2024", false},      // first character not a digit
      {u"2024-13-01", false}, // invalid month
      {u"2024031", false},    // fewer than 8 characters
      {u" 2024-03-12", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Text));
    EXPECT_EQ(CFxDateTime::IsISO8601DateTime(c.Text), c.Expected);
  }
}

TEST_F(CFxDateTimeZone, DateTimeToISO8601WritesUtc) {
  EXPECT_EQ(CFxDateTime::DateTimeToISO8601(DT(2024, 3, 12, 10, 15, 30, 250)), u"2024-03-12T09:15:30.250Z");
  EXPECT_EQ(CFxDateTime::DateTimeToISO8601(DT(2024, 7, 1, 14, 0, 0)), u"2024-07-01T12:00:00.000Z");
  EXPECT_EQ(CFxDateTime::DateTimeToISO8601(DT(2024, 1, 1, 0, 30)), u"2023-12-31T23:30:00.000Z");
  const TDateTime v = DT(2024, 10, 5, 18, 45, 1, 999);
  EXPECT_EQ(Text(CFxDateTime::ISO8601ToDateTime(CFxDateTime::DateTimeToISO8601(v))), Text(v));
}

TEST_F(CFxDateTimeZone, JsonDates) {
  EXPECT_EQ(Text(CFxDateTime::JsonDateToDateTime(u"/Date(0)/")), Text(DT(1970, 1, 1, 1, 0, 0)));
  EXPECT_EQ(Text(CFxDateTime::JsonDateToDateTime(u"  /Date(1710234930250)/ ")),
            Text(DT(2024, 3, 12, 10, 15, 30, 250)));
  EXPECT_EQ(Text(CFxDateTime::JsonDateToDateTime(u"/Date(-86400000)/")), Text(DT(1969, 12, 31, 1, 0, 0)));
  EXPECT_EQ(CFxDateTime::JsonDateToDateTime(u"Date(0)/"), 0);  // no leading slash: no frame
  EXPECT_EQ(CFxDateTime::JsonDateToDateTime(u"/Date(0)"), 0);
  EXPECT_EQ(CFxDateTime::JsonDateToDateTime(u""), 0);
  for (const char16_t* bad : {u"/Date(0+0100)/", u"/Date(abc)/", u"/Date()/"}) {
    SCOPED_TRACE(StringToUtf8(bad));
    EXPECT_THROW(CFxDateTime::JsonDateToDateTime(bad), EConvertError);
  }

  EXPECT_EQ(CFxDateTime::DateTimeToJsonDate(DT(1970, 1, 1, 1, 0, 0)), u"/Date(0)/");
  EXPECT_EQ(CFxDateTime::DateTimeToJsonDate(DT(2024, 3, 12, 10, 15, 30, 250)), u"/Date(1710234930250)/");
  EXPECT_EQ(CFxDateTime::DateTimeToJsonDate(DT(2024, 7, 1, 2, 0, 0)), u"/Date(1719792000000)/");
}

TEST_F(CFxDateTimeZone, LocalAndUtc) {
  EXPECT_EQ(CFxDateTime::DateTimeLocal2UTC(0), 0);
  EXPECT_EQ(CFxDateTime::DateTimeUTC2Local(0), 0);
  struct Case {
    TDateTime Local;
    TDateTime Utc;
  };
  const Case cases[] = {
      {DT(2024, 1, 15, 12, 0, 0), DT(2024, 1, 15, 11, 0, 0)},
      {DT(2024, 7, 15, 12, 0, 0, 1), DT(2024, 7, 15, 10, 0, 0, 1)},
      {DT(2024, 10, 27, 2, 30), DT(2024, 10, 27, 1, 30)},  // occurs twice: taken as standard time
      {DT(2024, 3, 31, 2, 30), DT(2024, 3, 31, 1, 30)},    // never occurs: the standard offset
      {DT(2024, 3, 31, 3, 30), DT(2024, 3, 31, 1, 30)},
      {DT(1850, 1, 1, 0, 30), DT(1849, 12, 31, 23, 30)},    // negative values across midnight
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Text(c.Local));
    EXPECT_EQ(Text(CFxDateTime::DateTimeLocal2UTC(c.Local)), Text(c.Utc));
  }
  EXPECT_EQ(Text(CFxDateTime::DateTimeUTC2Local(DT(2024, 10, 27, 0, 30))), Text(DT(2024, 10, 27, 2, 30)));
  EXPECT_EQ(Text(CFxDateTime::DateTimeUTC2Local(DT(2024, 10, 27, 1, 30))), Text(DT(2024, 10, 27, 2, 30)));
  EXPECT_EQ(Text(CFxDateTime::DateTimeUTC2Local(DT(1849, 12, 31, 23, 30))), Text(DT(1850, 1, 1, 0, 30)));

  SetZone("UTC0");
  EXPECT_EQ(Text(CFxDateTime::DateTimeLocal2UTC(DT(2024, 7, 15, 12, 0))), Text(DT(2024, 7, 15, 12, 0)));
  EXPECT_EQ(CFxDateTime::DateTimeToJsonDate(DT(1970, 1, 1)), u"/Date(0)/");
}

// ---------------------------------------------------------------------------
// Durations

TEST(CFxDateTime, FormatDurationInS) {
  struct Case {
    double Seconds;
    Integer Precision;
    bool DoubleDigitHour;
    const char16_t* Expected;
  };
  const Case cases[] = {
      {3725.5, 0, false, u"1:02:06"},     // 3725.5 rounds to 3726
      {3725.5, 0, true, u"01:02:06"},
      {3724.5, 0, false, u"1:02:04"},     // halves to even
      {3725.25, 2, true, u"01:02:05,25"},
      {-59, 0, true, u"-0:00:59"},        // the double-digit hour is not passed on
      {-3725.25, 1, false, u"-1:02:05,2"},
      {0, 0, false, u"0:00:00"},
      {90000, 0, true, u"25:00:00"},      // hours are not limited to 24
      {360000, 0, false, u"100:00:00"},
      {0.007, 2, false, u"0:00:00,01"},   // the fraction keeps its leading zeros
      {5, 7, false, u"0:00:05,0000"},     // precision clamped to 4
      {5.4, -3, false, u"0:00:05"},       // and to 0
      {59.99996, 4, false, u"0:01:00,0000"},  // the rounded fraction carries into the seconds
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Seconds << " " << c.Precision << " " << c.DoubleDigitHour);
    EXPECT_EQ(CFxDateTime::FormatDurationInS(c.Seconds, c.Precision, c.DoubleDigitHour), c.Expected);
  }
  EXPECT_EQ(CFxDateTime::FormatDurationInDateTime(1.5 / 24, 0), u"1:30:00");
  EXPECT_EQ(CFxDateTime::FormatDurationInDateTime(1.0 / 86400 / 4, 2), u"0:00:00,25");
  EXPECT_THROW(CFxDateTime::FormatDurationInS(1e300, 0, false), EInvalidOp);
  EXPECT_THROW(CFxDateTime::FormatDurationInS(std::numeric_limits<double>::quiet_NaN(), 2, false),
               EInvalidOp);
}

// ---------------------------------------------------------------------------
// Month arithmetic

TEST(CFxDateTime, IncMonth) {
  struct Case {
    TDateTime From;
    Integer Months;
    TDateTime Expected;
  };
  const Case cases[] = {
      {DT(2024, 1, 31), 1, DT(2024, 2, 29)},
      {DT(2023, 1, 31), 1, DT(2023, 2, 28)},
      {DT(2024, 3, 31), -1, DT(2024, 2, 29)},
      {DT(2024, 12, 15), 1, DT(2025, 1, 15)},
      {DT(2024, 1, 15), -13, DT(2022, 12, 15)},
      {DT(2024, 1, 15, 13, 45, 10, 5), 0, DT(2024, 1, 15, 13, 45, 10, 5)},
      {DT(2024, 5, 31, 23, 59, 59, 999), 1, DT(2024, 6, 30, 23, 59, 59, 999)},  // the time is kept
      {DT(1899, 1, 31, 6, 0), 1, DT(1899, 2, 28, 6, 0)},  // a negative value keeps its time too
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Text(c.From));
    EXPECT_EQ(Text(CFxDateTime::IncMonth(c.From, c.Months)), Text(c.Expected));
  }
  EXPECT_THROW(CFxDateTime::IncMonth(DT(9999, 12, 1), 1), EConvertError);
  EXPECT_THROW(CFxDateTime::IncMonth(DT(1, 1, 1), -1), EConvertError);
}

TEST(CFxDateTime, IncMonthWithCorrectLastDay) {
  EXPECT_EQ(CFxDateTime::IncMonthWithCorrectLastDay(DT(2025, 2, 28), 1, DT(2025, 1, 31)), DT(2025, 3, 31));
  EXPECT_EQ(CFxDateTime::IncMonthWithCorrectLastDay(DT(2025, 2, 28), 2, DT(2024, 12, 31)), DT(2025, 4, 30));
  EXPECT_EQ(CFxDateTime::IncMonthWithCorrectLastDay(DT(2025, 2, 28), 1, DT(2025, 1, 15)), DT(2025, 3, 28));
  EXPECT_EQ(Text(CFxDateTime::IncMonthWithCorrectLastDay(DT(2025, 2, 28, 13, 45), 1, DT(2025, 1, 30))),
            Text(DT(2025, 3, 30, 13, 45)));
}

TEST(CFxDateTime, FindNextDate) {
  EXPECT_EQ(CFxDateTime::FindNextDate(DT(2025, 1, 31), 1, DT(2025, 3, 15)), DT(2025, 3, 31));
  EXPECT_EQ(CFxDateTime::FindNextDate(DT(2025, 1, 31), 1, DT(2025, 3, 31)), DT(2025, 4, 30));  // strictly after
  EXPECT_EQ(CFxDateTime::FindNextDate(DT(2025, 1, 31), 3, DT(2025, 1, 30)), DT(2025, 1, 31));
  EXPECT_EQ(CFxDateTime::FindNextDate(DT(2024, 2, 29), 12, DT(2025, 1, 1)), DT(2025, 2, 28));
  EXPECT_EQ(CFxDateTime::FindNextDate(DT(2024, 2, 29), 12, DT(2027, 6, 1)), DT(2028, 2, 29));
  EXPECT_GT(CFxDateTime::FindNextDate(DT(2000, 1, 1), 1, 0), rtl::Now());  // 0 means now
  // A schedule that cannot advance is refused instead of looping for ever.
  EXPECT_THROW(CFxDateTime::FindNextDate(DT(2025, 1, 31), 0, DT(2025, 3, 15)), EAssertionFailed);
  EXPECT_EQ(CFxDateTime::FindNextDate(DT(2025, 1, 31), 0, DT(2025, 1, 1)), DT(2025, 1, 31));
}

// ---------------------------------------------------------------------------
// Threads

TEST(CFxDateTime, EachThreadParsesWithItsOwnSettings) {
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&failures, t] {
      for (int i = 1; i <= 200; ++i) {
        const Word day = Word(1 + (i + t) % 28);
        const String text = IntToStr(day) + u".3.2024";
        if (CFxDateTime::StrToDateFmt(text) != EncodeDate(2024, 3, day)) ++failures;
        if (CFxDateTime::FormatDurationInS(i + 0.5, 1, false).find(u',') == String::npos) ++failures;
      }
      FinalizeThreadVars();
      // Settings dropped at the thread's end are built again on a later use.
      if (CFxDateTime::StrToDateFmt(u"2.3.2024") != EncodeDate(2024, 3, 2)) ++failures;
      FinalizeThreadVars();
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures.load(), 0);
}

}  // namespace
