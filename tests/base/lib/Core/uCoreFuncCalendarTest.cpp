// The calendar of uCoreFunc: parts, periods, weeks, Easter, holidays, texts,
// durations and the interval check.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <tuple>

#include "base/lib/Core/uCoreFunc.h"
#include "platform/rtl/RtlDateTime.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlStringList.h"
#include "platform/rtl/RtlUnicode.h"

namespace {

using namespace zt;

// The parts are narrowed to Word without a check, so this helper is meant for valid dates; invalid
// parts go directly to the functions under test.
TDateTime D(int y, int m, int d) { return rtl::EncodeDate(Word(y), Word(m), Word(d)); }

// Compares dates as text down to the minute. Tiny differences in the floating-point value do not
// matter, while a time of day left in a result does.
std::string Text(TDateTime date) { return rtl::StringToUtf8(rtl::FormatDateTime(u"yyyy-mm-dd hh:nn", date)); }

// ---------------------------------------------------------------------------
// Parts and the nearest century

TEST(Calendar, NearCenturyYear) {
  struct Case {
    Integer Year, Current, Expected;
  };
  // A year below 100 goes to the century that brings it closest to the current year. For 76 in
  // 2026 both 1976 and 2076 are 50 years away and the later wins; 77 becomes 1977, 49 years back
  // against 51 ahead. Years from 100 up are taken as they are.
  const Case cases[] = {
      {30, 2026, 2030}, {76, 2026, 2076}, {77, 2026, 1977},
      {0, 2026, 2000},  {99, 2026, 1999},
      {50, 2000, 2050},  // 1950 and 2050 are equally far: the later one
      {49, 2099, 2149},  // the next century is nearer
      {100, 2026, 100},  {1999, 2026, 1999},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ZtNearCenturyYear(c.Year, c.Current), c.Expected) << c.Year << " in " << c.Current;
}

TEST(Calendar, MakeDateNearCenturyEncodesOrRaises) {
  // The century depends on the day the test runs, so the expected years are computed from today's
  // date instead of being fixed.
  const Integer now = ZtYearOf(rtl::Date());
  EXPECT_EQ(ZtMakeDateNearCentury(2025, 2, 28), D(2025, 2, 28));
  EXPECT_EQ(ZtMakeDateNearCentury(5, 1, 31), D(ZtNearCenturyYear(5, now), 1, 31));
  // 29 February is valid whichever century is chosen, because a year ending in 24 is a leap year
  // in all of them.
  EXPECT_EQ(CFxDate::EncodeDate(24, 2, 29), D(ZtNearCenturyYear(24, now), 2, 29));
  const std::tuple<Integer, Integer, Integer> bad[] = {
      {2025, 2, 29}, {2025, 13, 1}, {2025, 0, 1}, {2025, 1, 0}, {-1, 1, 1}, {2025, -1, 1}, {10000, 1, 1}};
  for (const auto& [y, m, d] : bad) {
    try {
      (void)ZtMakeDateNearCentury(y, m, d);
      ADD_FAILURE() << y << "-" << m << "-" << d;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), u"Invalid argument to date encode");
    }
  }
}

TEST(Calendar, PartsAndDayOfTheWeek) {
  // The added 0.75 is 18:00; the time of day must not disturb the date parts.
  const TDateTime date = D(2026, 4, 5) + 0.75;
  EXPECT_EQ(CFxDate::DecodeDate(date, 0), 2026);
  EXPECT_EQ(CFxDate::DecodeDate(date, 1), 4);
  EXPECT_EQ(CFxDate::DecodeDate(date, 2), 5);
  // The parts are numbered 0 to 2 for year, month and day. Any other index tried here gives 0 and
  // raises nothing.
  EXPECT_EQ(CFxDate::DecodeDate(date, 3), 0);
  EXPECT_EQ(CFxDate::DecodeDate(date, -1), 0);
  // Days count from Monday as 1 to Sunday as 7.
  EXPECT_EQ(CFxDate::DayOfTheWeek(D(2026, 4, 5)), 7);  // a Sunday
  EXPECT_EQ(CFxDate::DayOfTheWeek(D(2026, 4, 6)), 1);
  EXPECT_EQ(CFxDate::DayOfTheWeek(D(2026, 4, 11)), 6);
}

// ---------------------------------------------------------------------------
// Periods

TEST(Calendar, QuarterAndHalfYearOfAMonth) {
  // Indexed by month, with 0 and 13 included to fix what happens outside 1 to 12: no error, but
  // quarter 4 in both cases. The half-year depends just on whether the month is above 6, so 0
  // falls in the first half and 13 in the second.
  const Integer quarters[14] = {4, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 4};
  for (Integer m = 0; m <= 13; ++m) {
    EXPECT_EQ(CFxDate::QuarterForMonth(m), quarters[m]) << m;
    EXPECT_EQ(CFxDate::HalfYearForMonth(m), m > 6 ? 2 : 1) << m;
  }
}

TEST(Calendar, PeriodBounds) {
  // Noon is added so that the cases built on this date also show that the bounds come back at
  // midnight.
  const TDateTime may15 = D(2025, 5, 15) + 0.5;
  const TDateTime sep15 = D(2025, 9, 15);
  struct Case {
    const char* What;
    TDateTime Got, Expected;
  };
  // An end bound is midnight at the start of the last day, not its last moment. A comparison with
  // "<=" against it would miss times later on that day.
  const Case cases[] = {
      {"end of a leap February", CFxDate::EndOfMonth(2024, 2), D(2024, 2, 29)},
      {"end of February", CFxDate::EndOfMonth(2023, 2), D(2023, 2, 28)},
      {"end of December", CFxDate::EndOfMonth(2025, 12), D(2025, 12, 31)},
      {"start of month (date)", CFxDate::StartOfMonth(may15), D(2025, 5, 1)},
      {"end of month (date)", CFxDate::EndOfMonth(may15), D(2025, 5, 31)},
      {"start of quarter", CFxDate::StartOfQuarter(may15), D(2025, 4, 1)},
      {"end of quarter", CFxDate::EndOfQuarter(may15), D(2025, 6, 30)},
      {"start of the fourth quarter", CFxDate::StartOfQuarter(D(2025, 11, 30)), D(2025, 10, 1)},
      {"start of half-year", CFxDate::StartOfHalfYear(sep15), D(2025, 7, 1)},
      {"end of half-year", CFxDate::EndOfHalfYear(sep15), D(2025, 12, 31)},
      {"end of the first half-year", CFxDate::EndOfHalfYear(may15), D(2025, 6, 30)},
  };
  for (const auto& c : cases) EXPECT_EQ(Text(c.Got), Text(c.Expected)) << c.What;
  // Unlike the quarter lookup, building a date from month 13 raises.
  EXPECT_THROW(CFxDate::StartOfMonth(2025, 13), EConvertError);
}

TEST(Calendar, WholeCalendarMonthsAndPreviousMonths) {
  struct Case {
    TDateTime From, To;
    Integer Months;
  };
  // A month counts when it is covered from midnight of its first day to its last day. The start is
  // strict about the time, so noon on 1 January loses January; a time on the closing day does no
  // harm. From 1 November 2024 to 28 February 2025 gives November, December, January and February,
  // so 4.
  const Case cases[] = {
      {D(2025, 1, 1), D(2025, 1, 31), 1},
      {D(2025, 1, 2), D(2025, 2, 28), 1},         // January is not whole
      {D(2025, 1, 1), D(2025, 1, 30), 0},
      {D(2025, 1, 1) + 0.5, D(2025, 3, 31), 2},   // noon of the 1st: January is not whole
      {D(2024, 11, 1), D(2025, 2, 28) + 0.1, 4},  // across the year
      {D(2025, 3, 1), D(2025, 1, 1), 0},          // reversed
  };
  for (const auto& c : cases)
    EXPECT_EQ(CFxDate::CountOfCalendarMonths(c.From, c.To), c.Months) << Text(c.From) << " .. " << Text(c.To);

  // Months are compared, not days: 31 January lies in a previous month one day later, while 1
  // February does not on 28 February.
  EXPECT_TRUE(CFxDate::DateIsInPreviousMonths(D(2025, 1, 31), D(2025, 2, 1)));
  EXPECT_TRUE(CFxDate::DateIsInPreviousMonths(D(2024, 12, 31), D(2025, 1, 1)));
  EXPECT_FALSE(CFxDate::DateIsInPreviousMonths(D(2025, 2, 1), D(2025, 2, 28)));
  EXPECT_FALSE(CFxDate::DateIsInPreviousMonths(D(2025, 3, 1), D(2025, 2, 1)));
}

TEST(Calendar, NullDateAndMillisecondComparison) {
  // Dates count in days, so one millisecond is 1 / 86400000.
  const double ms = 1.0 / 86400000.0;
  EXPECT_EQ(CFxDate::NullDate(), 0.0);
  EXPECT_TRUE(CFxDate::IsNullDate(0));
  // The null test allows for rounding noise below a millisecond: 0.4 ms still counts as null, 2 ms
  // does not. CompareDateTime and Equal show the same tolerance.
  EXPECT_TRUE(CFxDate::IsNullDate(0.4 * ms));
  EXPECT_FALSE(CFxDate::IsNullDate(2 * ms));
  EXPECT_EQ(CFxDate::CompareDateTime(1, 1 + 0.5 * ms), 0);
  EXPECT_EQ(CFxDate::CompareDateTime(1, 1 + 2 * ms), -1);
  EXPECT_EQ(CFxDate::CompareDateTime(2, 1), 1);
  EXPECT_TRUE(CFxDate::Equal(D(2025, 1, 1), D(2025, 1, 1) + 0.5 * ms));
}

// ---------------------------------------------------------------------------
// Weeks

TEST(Calendar, WeekNumbers) {
  struct Case {
    TDateTime Date;
    Integer Week;
  };
  // Callers who want the week of a calendar day should pass a date without time: 10 January 2021
  // is in week 1 at midnight but gives 2 at noon.
  const Case cases[] = {
      {D(2020, 12, 31), 53},
      {D(2021, 1, 3), 53},  // a year starting on a Friday: the days before its first Monday
      {D(2021, 1, 4), 1},
      {D(2021, 1, 10), 1},
      {D(2021, 1, 10) + 0.5, 2},  // the time of day counts in the division
      {D(2026, 1, 1), 1},         // a Thursday
      {D(2027, 1, 3), 53},
      {D(2027, 1, 4), 1},
      {D(2025, 1, 1), 1},
      {D(2025, 6, 15), 24},
      {D(2024, 12, 30), 53},  // the framework's rule; ISO 8601 counts it in week 1 of 2025
      {D(2022, 1, 1), 53},    // ISO 8601: week 52 of 2021
  };
  for (const auto& c : cases) EXPECT_EQ(CFxDate::WeekNumber(c.Date), c.Week) << Text(c.Date);
}

TEST(Calendar, MondayOfAWeek) {
  struct Case {
    Integer Year, Week;
    TDateTime Monday;
  };
  // Not the inverse of WeekNumber in years that start on a Thursday. 1 January 2026 has week
  // number 1, yet week 1 begins here on 5 January. Later weeks follow in steps of seven days, so
  // week 53 of 2020 is 30 December 2019 plus 364 days.
  const Case cases[] = {
      {2025, 1, D(2024, 12, 30)},  // 1 January 2025 is a Wednesday
      {2025, 2, D(2025, 1, 6)},
      {2026, 1, D(2026, 1, 5)},    // a Thursday: week 1 starts after it
      {2021, 1, D(2021, 1, 4)},    // a Friday
      {2024, 1, D(2024, 1, 1)},    // a Monday
      {2020, 53, D(2020, 12, 28)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Text(CFxDate::BeginOfWeekDate(c.Year, c.Week)), Text(c.Monday)) << c.Year << "/" << c.Week;
}

// ---------------------------------------------------------------------------
// Easter and holidays

// Easter Sunday by the anonymous Gregorian algorithm, to check the other
// rule against.
TDateTime GregorianEaster(int y) {
  // For 2025: a = 11, b = 20, c = 25, d = 5, e = 0, f = 1, g = 6, h = 23, i = 6, k = 1, l = 6 and
  // m = 0. The sum h + l - 7m + 114 is 143; 143 / 31 gives month 4 and 143 % 31 + 1 gives day 20,
  // so 20 April. The integer divisions must stay as they are, since the rule relies on their
  // truncation.
  const int a = y % 19, b = y / 100, c = y % 100, d = b / 4, e = b % 4, f = (b + 8) / 25,
            g = (b - f + 1) / 3, h = (19 * a + b - d - g + 15) % 30, i = c / 4, k = c % 4,
            l = (32 + 2 * e + 2 * i - h - k) % 7, m = (a + 11 * h + 22 * l) / 451;
  const int month = (h + l - 7 * m + 114) / 31, day = (h + l - 7 * m + 114) % 31 + 1;
  return D(y, month, day);
}

TEST(Calendar, EasterSunday) {
  struct Case {
    int Year, Month, Day;
  };
  const Case cases[] = {
      {2024, 3, 31}, {2025, 4, 20}, {2026, 4, 5},  {2000, 4, 23}, {2038, 4, 25},
      {1954, 4, 18}, {2049, 4, 18},  // the two exceptions of the rule
      {1981, 4, 19}, {2076, 4, 19}, {2008, 3, 23}, {2011, 4, 24},
      // Outside 1900-2099, where Gauss's rule with fixed constants is wrong.
      {2100, 3, 28}, {1818, 3, 22}, {1886, 4, 25}, {2285, 3, 22}, {1600, 4, 2},
  };
  for (const auto& c : cases) EXPECT_EQ(Text(CFxDate::EasterDate(c.Year)), Text(D(c.Year, c.Month, c.Day)));
  // Starts at 1583, the first full year of the Gregorian calendar, and compares two independent
  // rules year by year. The fixed dates above guard against both being wrong in the same way.
  for (int y = 1583; y <= 4099; ++y) EXPECT_EQ(Text(CFxDate::EasterDate(y)), Text(GregorianEaster(y))) << y;
}

std::vector<std::string> HolidaysOf(int year, CFxLocalization::TKind kind) {
  std::vector<std::string> out;
  // Whole-day steps from midnight are exact in a double, so the loop also reaches 31 December.
  for (TDateTime d = D(year, 1, 1); d <= D(year, 12, 31); d += 1)
    if (CFxDate::DateIsHoliday(d, kind)) out.push_back(rtl::StringToUtf8(rtl::FormatDateTime(u"dd.mm.", d)));
  return out;
}

TEST(Calendar, SlovakPublicHolidays) {
  // The list comes out in date order, so entries 2 and 3 are Good Friday and Easter Monday: with
  // Easter on 20 April 2025 they fall on 18 and 21 April.
  EXPECT_EQ(HolidaysOf(2025, CFxLocalization::lkSlovak),
            (std::vector<std::string>{"01.01.", "06.01.", "18.04.", "21.04.", "01.05.", "08.05.", "05.07.",
                                      "29.08.", "01.09.", "15.09.", "01.11.", "17.11.", "24.12.", "25.12.",
                                      "26.12."}));
  // Easter 2024 on 31 March: Good Friday in March, Easter Monday in April.
  const auto y2024 = HolidaysOf(2024, CFxLocalization::lkSlovak);
  EXPECT_EQ(y2024[2], "29.03.");
  EXPECT_EQ(y2024[3], "01.04.");
  EXPECT_EQ(y2024.size(), 15u);
  // The build's localisation is the Slovak one.
  EXPECT_TRUE(CFxDate::DateIsHoliday(D(2025, 1, 6)));
  EXPECT_TRUE(CFxDate::DateIsHoliday(D(2026, 4, 3)));   // Good Friday
  EXPECT_FALSE(CFxDate::DateIsHoliday(D(2026, 4, 5)));  // Easter Sunday is no holiday of its own
  // Holidays match at midnight only; a caller holding a date with a time has to cut the time off
  // first.
  EXPECT_FALSE(CFxDate::DateIsHoliday(D(2025, 12, 24) + 10.0 / 24));  // a time of day
  EXPECT_FALSE(CFxDate::DateIsHoliday(D(2025, 12, 27)));
}

TEST(Calendar, CzechAndSwissPublicHolidays) {
  const std::vector<std::string> y2025 = {"01.01.", "18.04.", "21.04.", "01.05.", "08.05.", "05.07.", "06.07.",
                                          "28.09.", "28.10.", "17.11.", "24.12.", "25.12.", "26.12."};
  // The Czech and Swiss settings give the same days here. Compared with the Slovak list, 6
  // January, 29 August, 1 and 15 September and 1 November are absent, and 6 July, 28 September and
  // 28 October are added.
  EXPECT_EQ(HolidaysOf(2025, CFxLocalization::lkCzech), y2025);
  EXPECT_EQ(HolidaysOf(2025, CFxLocalization::lkSwitzer), y2025);
  EXPECT_FALSE(CFxDate::DateIsHoliday(D(2025, 1, 6), CFxLocalization::lkCzech));
  // Good Friday only from 2016 on; Easter Monday always.
  EXPECT_FALSE(CFxDate::DateIsHoliday(D(2015, 4, 3), CFxLocalization::lkCzech));
  EXPECT_TRUE(CFxDate::DateIsHoliday(D(2015, 4, 6), CFxLocalization::lkCzech));
  EXPECT_TRUE(CFxDate::DateIsHoliday(D(2016, 3, 25), CFxLocalization::lkCzech));
  try {
    (void)CFxDate::DateIsHoliday(D(2025, 1, 1), CFxLocalization::TKind(3));
    FAIL() << "no assertion";
  } catch (const EAssertionFailed& e) {
    // Searching backwards from position 0 can match only at the very start, so this checks the
    // beginning of the message and leaves the rest open.
    EXPECT_EQ(e.Message().rfind(u"Unknown national localization 3 (", 0), 0u);
  }
}

// ---------------------------------------------------------------------------
// Texts and parsing

TEST(Calendar, DateTexts) {
  const TDateTime date = D(2026, 4, 5);
  const Char dash = u'-';
  // The null date is shown as an empty text instead of as 30 December 1899.
  EXPECT_EQ(CFxDate::ShortDateStr(0), u"");
  EXPECT_EQ(CFxDate::LongDateStr(0), u"");
  EXPECT_EQ(CFxDate::ShortDateStr(date), u"5.4.2026");
  EXPECT_NE(CFxDate::LongDateStr(date).find(u"2026"), String::npos);
  EXPECT_EQ(CFxDate::ShortDateTimeFormat(), u"d/M/yyyy H:mm");
  EXPECT_EQ(CFxDate::ShortDateTimeStr(date + 0.5), u"5.4.2026 12:00");
  EXPECT_EQ(CFxDate::DateToStr(date), u"5.4.2026");
  // The slash in the format stands for the date separator, so the dash passed in takes its place.
  // Without a format the short date pattern is used, with the same replacement.
  EXPECT_EQ(CFxDate::DateToStr(date, u"yyyy/mm/dd", &dash), u"2026-04-05");
  EXPECT_EQ(CFxDate::DateToStr(date, {}, &dash), u"5-4-2026");
  EXPECT_EQ(CFxDate::DateToYYYYMMDD(date), u"20260405");
  EXPECT_EQ(CFxDate::DateToYYYYMMDD(0), u"18991230");  // no null handling
  // Gives the same digits as DateToYYYYMMDD but treats 0 as no date, so the two differ on the null
  // date alone among these checks.
  EXPECT_EQ(ZtDateToYMDText(date), u"20260405");
  EXPECT_EQ(ZtDateToYMDText(0), u"");
}

TEST(Calendar, CompactDateTexts) {
  struct Case {
    const char16_t* Text;
    TDateTime Date;  // 0: the null date
  };
  // Unusable text never raises here; it gives 0, the same value as the null date. A caller cannot
  // tell a bad text from an empty one by the result.
  const Case cases[] = {
      {u"20250228", D(2025, 2, 28)},
      {u"2025021", 0},    // 7 characters
      {u"202502281", 0},  // 9 characters
      {u"20250230", 0},   // no such day
      {u"2025ab01", 0},   // not a number
      {u"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ZtYMDTextToDate(c.Text), c.Date) << rtl::StringToUtf8(c.Text);
  // The strict counterpart: the same valid text gives the same date, but a bad field or an
  // impossible day raises.
  EXPECT_EQ(CFxDate::YYYYMMDDToDate(u"20250228"), D(2025, 2, 28));
  // Fields are read by the platform's integer reader, which takes "x2" as
  // hexadecimal 2; a field that is no number at all fails.
  EXPECT_THROW(CFxDate::YYYYMMDDToDate(u"2025mm28"), EConvertError);
  EXPECT_THROW(CFxDate::YYYYMMDDToDate(u"20250230"), EConvertError);
}

TEST(Calendar, ParsingDates) {
  // Starts at a value that no case expects, so the first check shows that the call really wrote
  // the date.
  TDateTime date = -1;
  EXPECT_TRUE(CFxDate::TryStrToDate(u"5.4.2026", date));
  EXPECT_EQ(date, D(2026, 4, 5));
  EXPECT_FALSE(CFxDate::TryStrToDate(u"32.4.2026", date));
  EXPECT_EQ(CFxDate::StrToDate(u"05.04.2026"), D(2026, 4, 5));
  try {
    (void)CFxDate::StrToDate(u"xx");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"'xx' is not a valid date");
  }
  // The date and time reader also accepts a text without a time and leaves the result at midnight.
  EXPECT_TRUE(CFxDate::TryStrToDateTime(u"5.4.2026", date));
  EXPECT_EQ(date, D(2026, 4, 5));
  // The mask reading takes an unreadable year as the current one
  // ("5.4.x" is 5 April of this year); an unreadable month fails both
  // readings.
  EXPECT_THROW(CFxDate::StrToDateTime(u"5.x.2026"), EConvertError);
  const Char dash = u'-';
  // As in writing, the separator replaces the slash of the mask, so a text with dots no longer
  // fits.
  EXPECT_EQ(CFxDate::StrToDateEx(u"2026-04-05", u"yyyy/mm/dd", &dash), D(2026, 4, 5));
  EXPECT_THROW(CFxDate::StrToDateEx(u"2026.04.05", u"yyyy/mm/dd", &dash), EConvertError);
}

TEST(Calendar, PluralWords) {
  struct Case {
    Word Number;
    const char16_t* Localization;
    const char* Day;
    const char* Month;
    const char* Year;
  };
  // "CZ" has three forms: one for 1, one for 2 to 4, and one for 5, which 0 shares. "EN" has just
  // two, so 0 and 5 take the form used for 2. Any other code gives an empty text, and the code is
  // matched by case: "cz" is unknown.
  const Case cases[] = {
      {1, u"CZ", "deň", "mesiac", "rok"},     {2, u"CZ", "dni", "mesiace", "roky"},
      {4, u"CZ", "dni", "mesiace", "roky"},   {5, u"CZ", "dní", "mesiacov", "let"},
      {0, u"CZ", "dní", "mesiacov", "let"},   {1, u"EN", "deň", "mesiac", "rok"},
      {5, u"EN", "dni", "mesiace", "roky"},   {0, u"EN", "dni", "mesiace", "roky"},
      {5, u"SK", "", "", ""},                 {1, u"cz", "", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rtl::StringToUtf8(CFxDate::DayDescription(c.Number, c.Localization)), c.Day) << c.Number;
    EXPECT_EQ(rtl::StringToUtf8(CFxDate::MonthDescription(c.Number, c.Localization)), c.Month) << c.Number;
    EXPECT_EQ(rtl::StringToUtf8(CFxDate::YearDescription(c.Number, c.Localization)), c.Year) << c.Number;
  }
}

// ---------------------------------------------------------------------------
// Durations

TEST(Calendar, DaysAndHoursTexts) {
  struct Case {
    const char16_t* Format;
    TDateTime Value;
    const char16_t* DayText;
    const char16_t* HourText;
    const char* Expected;
  };
  // DAYS and TIME are placeholders read without regard to case. The value 2.25 splits into 2 whole
  // days and 0.25 * 24 = 6 hours. Days are cut, not rounded, so 3.9 gives 3, and "NULL DAYS" hides
  // a zero. A day or hour text appears only beside its own part, and a format without placeholders
  // works as an ordinary date format that ignores both texts.
  const Case cases[] = {
      {u"DAYS TIME", 2.25, u"dní", u"hod.", "2 dní 06:00 hod."},
      {u"days time", 2.25, u"", u"", "2 06:00"},
      {u"NULL DAYS", 0, u"dní", u"", ""},
      {u"DAYS", 0, u"dní", u"", "0 dní"},
      {u"DAYS", 3.9, u"", u"h", "3"},  // no time: no hour text
      {u"TIME", 0.75, u"", u"h", "18:00 h"},
      {u"dd.mm.yyyy", D(2026, 4, 5), u"x", u"y", "05.04.2026"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(rtl::StringToUtf8(CFxDate::DateToDayAndHours(c.Format, c.Value, c.DayText, c.HourText)), c.Expected)
        << rtl::StringToUtf8(c.Format);
}

TEST(Calendar, AddingHours) {
  const TDateTime day = D(2025, 3, 10);
  struct Case {
    double Hours;
    TDateTime Expected;
  };
  // Hours are reduced to whole minutes. In binary, 0.7 * 60 may land just below 42, so plain
  // cutting would lose a minute; yet 0.999 * 60 = 59.94 must stay 59 and not become a full hour.
  // Any change to the rounding has to satisfy both cases.
  const Case cases[] = {
      {0, day},
      {25.5, day + 1 + 1.5 / 24},
      {1.7, day + (60.0 + 42) / 1440},   // 1:42, not 1:41
      {48.999, day + 2 + 59.0 / 1440},   // seconds are dropped
      {24 * 70000.0, day + 70000},       // more days than 16 bits hold
  };
  for (const auto& c : cases) EXPECT_EQ(Text(CFxDate::AddHours(day, c.Hours)), Text(c.Expected)) << c.Hours;
  // Whole negative days are refused too, although their time part is zero. NaN needs a case of its
  // own because a test such as "hours < 0" is false for it.
  for (const double bad : {-1.0, -24.0, -0.5, std::nan("")}) {
    try {
      (void)CFxDate::AddHours(day, bad);
      ADD_FAILURE() << bad;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), u"Invalid argument to time encode");
    }
  }
}

// ---------------------------------------------------------------------------
// Intervals

TEST(Calendar, IntervalContinuity) {
  using S = TztIntervalsState;
  struct Case {
    const char* What;
    std::vector<const char16_t*> Items;
    TztIntervalsStates Expected;
  };
  // An item is "from|to" with both days included, so intervals adjoin when the next starts one day
  // after the previous end: 31 January and 1 February. The result is a set: a gap and an overlap
  // can be reported together, and tistContinuous appears only when nothing else was found. A
  // reversed item is reported alone, even where its start also leaves a gap, as with 1 March after
  // 31 January.
  const Case cases[] = {
      {"adjoining", {u"20250101|20250131", u"20250201|20250228"}, ZtIntervalsStates({S::tistContinuous})},
      {"a gap", {u"20250101|20250131", u"20250205|20250228"}, ZtIntervalsStates({S::tistDiscontinuous})},
      {"overlapping", {u"20250101|20250131", u"20250115|20250228"}, ZtIntervalsStates({S::tistOverlapped})},
      {"reversed", {u"20250131|20250101"}, ZtIntervalsStates({S::tistReverted})},
      {"sorted first", {u"20250201|20250228", u"20250101|20250131"}, ZtIntervalsStates({S::tistContinuous})},
      {"a gap, then adjoining", {u"20250101|20250131", u"20250205|20250228", u"20250301|20250331"},
       ZtIntervalsStates({S::tistDiscontinuous})},
      {"reversed after a good one", {u"20250101|20250131", u"20250301|20250201"},
       ZtIntervalsStates({S::tistReverted})},
      {"gap and overlap", {u"20250101|20250131", u"20250110|20250115", u"20250301|20250331"},
       ZtIntervalsStates({S::tistOverlapped, S::tistDiscontinuous})},
      {"one day", {u"20250101|20250101"}, ZtIntervalsStates({S::tistContinuous})},
      {"empty", {}, TztIntervalsStates()},
  };
  for (const auto& c : cases) {
    rtl::TStringList list;
    // Items are added in the order given, so the "sorted first" case shows that the check itself
    // puts them in order.
    for (const char16_t* item : c.Items) list.Add(item);
    EXPECT_EQ(CFxDate::CheckIntervalsState(&list), c.Expected) << c.What;
  }
  rtl::TStringList bad;
  // The last field reads "3x", which is no number. A malformed item raises instead of being
  // skipped, and a null list is caught by an assertion.
  bad.Add(u"20250101|2025013x");
  EXPECT_THROW(CFxDate::CheckIntervalsState(&bad), EConvertError);
  EXPECT_THROW(CFxDate::CheckIntervalsState(nullptr), EAssertionFailed);
}

}  // namespace
