/*
 * Checks a date-time value held as one double: whole days counted from 30 December 1899, with the
 * time of day as the fraction. The tests go from encoding and decoding calendar parts, through
 * formatting to text and parsing it back, to the clock and day-plus-millisecond stamps. They share
 * a fixture with two sets of format settings and two fixed moments, so expected texts can be
 * written out literally. Most values are compared exactly, so a change in how a fraction is
 * computed or rounded can fail tests far from the one aimed at it.
 */
#include "platform/rtl/RtlDateTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlUnicode.h"

namespace {

using namespace rtl;

// Both settings are passed explicitly in most calls; the few calls without them check that the
// process settings give the same Slovak forms as `sk`. Gtest builds a new fixture for each test,
// so nothing carries over between them.
class RtlDateTime : public ::testing::Test {
 protected:
  const TFormatSettings sk = TFormatSettings::Create();
  const TFormatSettings inv = TFormatSettings::Invariant();
  // Monday 5 January 2026, 08:04:03.007 and 20:04:03.007.
  const TDateTime morning = EncodeDateTime(2026, 1, 5, 8, 4, 3, 7);
  // Exactly twelve hours after `morning`, so the two differ in text only where the 24-hour hour or
  // the AM/PM marker is shown.
  const TDateTime evening = EncodeDateTime(2026, 1, 5, 20, 4, 3, 7);

  // Two-digit and missing years are resolved against the clock, so the expected years of the
  // parsing test have to be computed from today, not written as constants.
  static Word CurrentYear() {
    Word y, m, d;
    DecodeDate(Date(), y, m, d);
    return y;
  }
};

// Century years decide the rule: 1900 and 2100 divide by 100 but not by 400 and are common years,
// while 2000 and 2400 are leap years.
TEST_F(RtlDateTime, LeapYearsAndMonthLengths) {
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_TRUE(IsLeapYear(2024));
  EXPECT_FALSE(IsLeapYear(2023));
  EXPECT_FALSE(IsLeapYear(2100));
  EXPECT_TRUE(IsLeapYear(2400));
  EXPECT_EQ(DaysInAMonth(2024, 2), 29);
  EXPECT_EQ(DaysInAMonth(1900, 2), 28);
  EXPECT_EQ(DaysInAMonth(2023, 4), 30);
  EXPECT_EQ(DaysInAMonth(2023, 12), 31);
}

TEST_F(RtlDateTime, EncodeDateKnownDays) {
  struct Case {
    Word y, m, d;
    double value;
  };
  // 1 March 1900 is 61 because 1 January is 2, January adds 31 and February adds 28. A calendar
  // that took 1900 for a leap year would give 62 here.
  const Case cases[] = {
      {1899, 12, 30, 0},     {1899, 12, 29, -1},    {1900, 1, 1, 2},      {1900, 3, 1, 61},
      {2000, 1, 1, 36526},   {2024, 2, 29, 45351},  {1, 1, 1, -693593},   {9999, 12, 31, 2958465},
  };
  for (const auto& c : cases) EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.value) << c.y << "-" << c.m << "-" << c.d;
}

TEST_F(RtlDateTime, EncodeRejectsOutOfRangeParts) {
  // Mostly one part is wrong per row, at the edge of its range: day 29 in a common February,
  // months 0 and 13, years 0 and 10000, day 0, day 31 in a 30-day month.
  const Word badDates[][3] = {{2023, 2, 29}, {2100, 2, 29}, {2024, 13, 1}, {2024, 0, 1},
                              {0, 1, 1},     {10000, 1, 1}, {2024, 4, 31}, {2024, 1, 0}};
  for (const auto& b : badDates) {
    // 7 is a marker: a refused date must leave the caller's variable as it was.
    TDateTime d = 7;
    EXPECT_FALSE(TryEncodeDate(b[0], b[1], b[2], d));
    EXPECT_EQ(d, 7);
    try {
      EncodeDate(b[0], b[1], b[2]);
      ADD_FAILURE() << b[0] << "-" << b[1] << "-" << b[2];
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), u"Invalid argument to date encode");
    }
  }
  // Each row is one past the largest value of its part, so 24:00 is not accepted as another way to
  // write midnight.
  const Word badTimes[][4] = {{24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}};
  for (const auto& b : badTimes) {
    try {
      EncodeTime(b[0], b[1], b[2], b[3]);
      ADD_FAILURE() << b[0] << ":" << b[1] << ":" << b[2] << "." << b[3];
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), u"Invalid argument to time encode");
    }
  }
  try {
    // The combined form reports all seven parts in a message of its own, unpadded, instead of the
    // date encoder's text.
    EncodeDateTime(2026, 13, 1, 0, 0, 0, 0);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(StringToUtf8(e.Message()), "'2026.13.1 0:0:0,0' is not a valid date and time");
  }
}

TEST_F(RtlDateTime, EveryDayDecodesToItselfAndFollowsTheDayBefore) {
  // The years sit on both sides of the 4, 100 and 400 year steps, at the 1899/1900 turn next to
  // day zero, and at both ends of the range, 1 and 9999.
  const Word years[] = {1, 4, 99, 100, 101, 399, 400, 401, 1600, 1899, 1900, 1999, 2000, 2023, 2024, 2100, 9999};
  for (Word y : years) {
    TDateTime previous = 0;
    bool first = true;
    for (Word m = 1; m <= 12; ++m) {
      // DaysInAMonth sets the loop's end, so it is tested too: a month counted too short shows up
      // as a gap at the first day of the next month.
      for (Word d = 1; d <= DaysInAMonth(y, m); ++d) {
        const TDateTime v = EncodeDate(y, m, d);
        Word y2, m2, d2;
        DecodeDate(v, y2, m2, d2);
        // Packs the parts into one number, so 29 February 2024 is 20240229 and a mismatch in any
        // part fails a single comparison.
        ASSERT_EQ(y2 * 10000 + m2 * 100 + d2, y * 10000 + m * 100 + d);
        if (!first) {
          ASSERT_EQ(v, previous + 1) << y << "-" << m << "-" << d;
        }
        previous = v;
        first = false;
      }
    }
    // The year joins the next one without a gap.
    if (y < 9999) {
      EXPECT_EQ(EncodeDate(Word(y + 1), 1, 1), previous + 1) << y;
    }
  }
}

TEST_F(RtlDateTime, TimesDecodeToThemselves) {
  const Word mins[] = {0, 1, 59};
  const Word secs[] = {0, 30, 59};
  const Word msecs[] = {0, 1, 499, 500, 501, 998, 999};
  // Day zero, a recent day, the day before zero and the earliest day. The further from zero, the
  // coarser the fraction a double can hold, so the last one is the hardest for the millisecond
  // rounding.
  const double days[] = {0, 45351, -1, -693593};
  for (double day : days)
    for (Word h = 0; h < 24; ++h)
      for (Word m : mins)
        for (Word s : secs)
          for (Word ms : msecs) {
            const TDateTime t = EncodeTime(h, m, s, ms);
            // Before day zero the time is subtracted, because the fraction's size counts forward
            // from midnight whatever the sign: 06:00 on day -1 is -1 - 0.25 = -1.25.
            const TDateTime v = day >= 0 ? day + t : day - t;
            Word h2, m2, s2, ms2;
            DecodeTime(v, h2, m2, s2, ms2);
            ASSERT_EQ(((h2 * 100 + m2) * 100 + s2) * 1000 + ms2, ((h * 100 + m) * 100 + s) * 1000 + ms)
                << "day " << day;
          }
}

TEST_F(RtlDateTime, DecodingRoundsToTheNearestMillisecond) {
  const TDateTime noon = EncodeTime(12, 0, 0, 0);
  struct Case {
    double extraMs;
    Word sec, msec;
  };
  // The last row carries: 999.6 ms rounds to 1000, which must come out as second 1, millisecond 0.
  const Case cases[] = {{0.4, 0, 0}, {0.6, 0, 1}, {1.49, 0, 1}, {998.7, 0, 999}, {999.6, 1, 0}};
  for (const auto& c : cases) {
    Word h, m, s, ms;
    DecodeTime(noon + c.extraMs / MSecsPerDay, h, m, s, ms);
    EXPECT_EQ(h, 12);
    EXPECT_EQ(m, 0);
    EXPECT_EQ(s, c.sec) << c.extraMs;
    EXPECT_EQ(ms, c.msec) << c.extraMs;
  }
  // 23:59:59.9996 is midnight of the next day, date included.
  const TDateTime late = EncodeDate(2024, 2, 28) + 86399999.6 / MSecsPerDay;
  Word y, mo, d, h, mi, s, ms;
  DecodeDateTime(late, y, mo, d, h, mi, s, ms);
  EXPECT_EQ(y * 10000 + mo * 100 + d, 20240229);
  // The parts are unsigned, so a zero sum means that all four are zero.
  EXPECT_EQ(h + mi + s + ms, 0);
  // Formatting must round before it splits date from time; otherwise the text could join the 28th
  // with 00:00 or show 23:59:59.
  EXPECT_EQ(StringToUtf8(FormatDateTime(u"dd.mm.yyyy hh:nn:ss.zzz", late, sk)), "29.02.2024 00:00:00.000");
}

TEST_F(RtlDateTime, NegativeValuesCountTheTimeForward) {
  Word y, mo, d, h, mi, s, ms;
  DecodeDateTime(-1.25, y, mo, d, h, mi, s, ms);
  EXPECT_EQ(y * 10000 + mo * 100 + d, 18991229);
  EXPECT_EQ(h, 6);
  // Adding the time to the day would give -1 + 0.25 = -0.75, which reads as 18:00 on 30 December.
  EXPECT_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), -1.25);
  EXPECT_EQ(StringToUtf8(FormatDateTime(u"dd.mm.yyyy hh:nn", -1.25, sk)), "29.12.1899 06:00");
  // -0.25 has no whole day before the start: 30 December 1899, 06:00.
  EXPECT_EQ(StringToUtf8(FormatDateTime(u"dd.mm.yyyy hh:nn", -0.25, sk)), "30.12.1899 06:00");
}

TEST_F(RtlDateTime, DayOfWeekStartsOnSunday) {
  EXPECT_EQ(DayOfWeek(EncodeDate(2024, 2, 29)), 5);  // Thursday
  EXPECT_EQ(DayOfWeek(0), 7);                        // 30 Dec 1899, Saturday
  EXPECT_EQ(DayOfWeek(EncodeDate(2026, 1, 4)), 1);   // Sunday
  EXPECT_EQ(DayOfWeek(morning), 2);
  // The day is the whole part cut toward zero, -1. Rounding down would give -2, a Thursday.
  EXPECT_EQ(DayOfWeek(-1.25), 6);  // 29 Dec 1899, Friday
}

// NaN and infinity have no calendar day, and they raise EInvalidOp, not the EConvertError used for
// bad parts and bad text.
TEST_F(RtlDateTime, NoNumberRaisesInvalidOp) {
  Word y, m, d;
  EXPECT_THROW(DecodeDate(std::numeric_limits<double>::quiet_NaN(), y, m, d), EInvalidOp);
  EXPECT_THROW(FormatDateTime(u"c", std::numeric_limits<double>::infinity(), sk), EInvalidOp);
}

TEST_F(RtlDateTime, FormatDateTimeSpecifiers) {
  struct Case {
    const char16_t* format;
    bool evening;
    const char* expected;
  };
  // One letter prints unpadded and two pad to two digits. What `m` means depends on the field
  // before it, even across a blank: "hh mm" gives 08 04. An AM/PM marker anywhere in the format
  // switches the hour to the 12-hour clock, also when the hour stands before it: "hh ampm" gives
  // 08 PM in the evening. An empty format acts as "c".
  const Case cases[] = {
      {u"d", false, "5"},
      {u"dd", false, "05"},
      {u"ddd", false, "po"},
      {u"dddd", false, "pondelok"},
      {u"ddddd", false, "5. 1. 2026"},
      {u"dddddd", false, "5. január 2026"},
      {u"m", false, "1"},
      {u"mm", false, "01"},
      {u"mmm", false, "jan"},
      {u"mmmm", false, "január"},
      {u"MMMM", false, "január"},
      {u"y", false, "26"},
      {u"yy", false, "26"},
      {u"yyy", false, "2026"},
      {u"yyyy", false, "2026"},
      {u"e", false, "26"},
      {u"h", false, "8"},
      {u"hh", false, "08"},
      {u"HH", false, "08"},
      {u"hhh", false, "08"},
      {u"n", false, "4"},
      {u"nn", false, "04"},
      {u"s", false, "3"},
      {u"ss", false, "03"},
      {u"z", false, "7"},
      {u"zz", false, "07"},
      {u"zzz", false, "007"},
      {u"t", false, "8:04"},
      {u"tt", false, "8:04:03"},
      {u"h:m", false, "8:4"},  // m after h is minutes
      {u"hh:mm", false, "08:04"},
      {u"hh mm", false, "08 04"},
      {u"nn:mm", false, "04:01"},  // after n it is the month again
      {u"mm/dd/yyyy", false, "01.05.2026"},  // '/' is the date separator
      {u"yy-mm-dd hh-nn-ss-zzz", false, "26-01-05 08-04-03-007"},
      {u"yyyy-mm-dd\"T\"hh:nn:ss.zzz", false, "2026-01-05T08:04:03.007"},
      {u"dd.mm.yyyy", false, "05.01.2026"},
      {u"'d' d \"m\"", false, "d 5 m"},
      {u"'unterminated", false, "unterminated"},
      {u"c", false, "5. 1. 2026 8:04:03"},
      {u"", false, "5. 1. 2026 8:04:03"},
      {u"x!", false, "x!"},
      {u"aaaa, aaa", false, "pondelok, po"},
      {u"hh:nn am/pm", false, "08:04 am"},
      {u"h:nn am/pm", true, "8:04 pm"},
      {u"h:nn AM/PM", true, "8:04 PM"},
      {u"h a/p", true, "8 p"},
      {u"h A/P", false, "8 A"},
      {u"hh ampm", true, "08 PM"},
      {u"hh", true, "20"},
      {u"hh 'a' ampm", true, "08 a PM"},  // a quoted "a" is skipped when looking for am/pm
      {u"hh aaa", true, "20 po"},         // day names do not switch the clock
  };
  for (const auto& c : cases)
    EXPECT_EQ(StringToUtf8(FormatDateTime(c.format, c.evening ? evening : morning, sk)), c.expected)
        << StringToUtf8(c.format);
}

// The 12-hour clock has no hour 0: 0:30 is 12:30 am and 12:30 is 12:30 pm, so the marker cannot be
// taken from the printed hour.
TEST_F(RtlDateTime, TwelveHourClockAroundMidnightAndNoon) {
  EXPECT_EQ(StringToUtf8(FormatDateTime(u"h:nn am/pm", EncodeTime(0, 30, 0, 0), sk)), "12:30 am");
  EXPECT_EQ(StringToUtf8(FormatDateTime(u"h:nn am/pm", EncodeTime(12, 30, 0, 0), sk)), "12:30 pm");
  EXPECT_EQ(StringToUtf8(FormatDateTime(u"h:nn am/pm", EncodeTime(11, 59, 0, 0), sk)), "11:59 am");
  // A single `e` drops the leading zero of the two-digit year, and the bar, which is no specifier,
  // is copied as it stands.
  EXPECT_EQ(StringToUtf8(FormatDateTime(u"e|ee", EncodeDate(2005, 1, 1), sk)), "5|05");
}

TEST_F(RtlDateTime, DefaultTextsAndOtherSettings) {
  const TDateTime day = EncodeDate(2026, 1, 5);
  EXPECT_EQ(StringToUtf8(DateToStr(morning, sk)), "5. 1. 2026");
  EXPECT_EQ(StringToUtf8(TimeToStr(morning, sk)), "8:04:03");
  EXPECT_EQ(StringToUtf8(DateTimeToStr(morning, sk)), "5. 1. 2026 8:04:03");
  EXPECT_EQ(StringToUtf8(DateTimeToStr(day, sk)), "5. 1. 2026");  // midnight: no time
  // The omission works one way: a value with no whole day still prints its date, that of day zero.
  EXPECT_EQ(StringToUtf8(DateTimeToStr(EncodeTime(10, 0, 0, 0), sk)), "30. 12. 1899 10:00:00");
  EXPECT_EQ(StringToUtf8(DateToStr(day)), "5. 1. 2026");  // process settings
  EXPECT_EQ(StringToUtf8(FormatDateTime(u"c", morning, inv)), "01/05/2026 08:04:03");
  EXPECT_EQ(StringToUtf8(FormatDateTime(u"dddddd", morning, inv)), "Monday, 05 January 2026");
  EXPECT_EQ(StringToUtf8(FormatDateTime(u"mmm ddd", morning, inv)), "Jan Mon");
}

TEST_F(RtlDateTime, StrToDateReadsDayMonthYear) {
  const int year = CurrentYear();
  // Pads to two digits, so a year such as 2105 gives "05".
  auto twoDigits = [](int y) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", y % 100);
    return std::string(buf);
  };
  struct Case {
    std::string text;
    int y, m, d;
  };
  // The window moves with the clock. If this year is 2026 it runs from 1976 to 2075, so "75" means
  // 2075 and "76" means 1976.
  const Case cases[] = {
      {"5. 1. 2026", 2026, 1, 5},
      {"5.1.2026", 2026, 1, 5},
      {" 05 . 01 . 2026 ", 2026, 1, 5},
      {"29.2.2024.", 2024, 2, 29},  // a closing separator is allowed
      {"5.1.0026", 26, 1, 5},       // four digits: the year as written
      {"5.1", year, 1, 5},  // no year: this year
      // One or two digits: the year within [this year - 50, this year + 49].
      {"5.1." + twoDigits(year), year, 1, 5},
      {"5.1." + twoDigits(year + 1), year + 1, 1, 5},
      {"5.1." + twoDigits(year + 49), year + 49, 1, 5},
      {"5.1." + twoDigits(year + 50), year - 50, 1, 5},
      {"5.1." + twoDigits(year - 1), year - 1, 1, 5},
  };
  for (const auto& c : cases) {
    TDateTime v = 0;
    ASSERT_TRUE(TryStrToDate(Utf8ToString(c.text), v, sk)) << c.text;
    Word y, m, d;
    DecodeDate(v, y, m, d);
    EXPECT_EQ(y * 10000 + m * 100 + d, c.y * 10000 + c.m * 100 + c.d) << c.text;
    // A parsed date carries no time of day.
    EXPECT_EQ(v, std::floor(v)) << c.text;
  }
  // A single digit too: the year of the window that ends in 07.
  int window07 = 0;
  // A hundred consecutive years hold exactly one that ends in 07, so the loop finds a single
  // answer; for 2026 it is 2007.
  for (int c = year - 50; c <= year + 49; ++c)
    if (c % 100 == 7) window07 = c;
  EXPECT_EQ(StrToDate(u"5.1.7", sk), EncodeDate(Word(window07), 1, 5));
  EXPECT_EQ(StrToDate(u"01/05/2026", inv), EncodeDate(2026, 1, 5));  // month first there
  EXPECT_EQ(StrToDate(u"12.1.2026"), EncodeDate(2026, 1, 12));       // process settings
}

TEST_F(RtlDateTime, StrToDateRejects) {
  // The separator must be the one in the settings, the day must exist in its month, and the whole
  // text must be used up, so a trailing letter or a time makes it fail. The year may have at most
  // four digits.
  const char16_t* invalid[] = {u"",          u"5",          u"5/1/2026",  u"5-1-2026",
                               u"31.2.2026", u"5.13.2026",  u"0.1.2026",  u"5.1.2026x",
                               u"a.1.2026",  u"5..1.2026",  u"5.1.2026 10:00", u"5.1.12345",
                               u"5.1."};  // a second separator needs the year
  for (const char16_t* text : invalid) {
    TDateTime v = 3;
    EXPECT_FALSE(TryStrToDate(text, v, sk)) << StringToUtf8(text);
    EXPECT_EQ(v, 3);
  }
  try {
    StrToDate(u"31.2.2026", sk);
    FAIL();
  } catch (const EConvertError& e) {
    // The message quotes the text as the caller gave it.
    EXPECT_EQ(e.Message(), u"'31.2.2026' is not a valid date");
  }
  EXPECT_EQ(StrToDateDef(u"x", 9), 9);
}

TEST_F(RtlDateTime, StrToTimeReadsHoursMinutesSeconds) {
  struct Case {
    const char16_t* text;
    Word h, m, s, ms;
  };
  const Case cases[] = {
      {u"8:04", 8, 4, 0, 0},         {u"8:04:03", 8, 4, 3, 0},   {u"08:04:03,007", 8, 4, 3, 7},
      {u"8", 8, 0, 0, 0},            {u" 8 : 04 ", 8, 4, 0, 0},  {u"8 PM", 20, 0, 0, 0},
      {u"8:30pm", 20, 30, 0, 0},     {u"PM 8:30", 20, 30, 0, 0}, {u"12 AM", 0, 0, 0, 0},
      {u"12:15 pm", 12, 15, 0, 0},   {u"23:59:59,999", 23, 59, 59, 999},
  };
  for (const auto& c : cases) {
    // Starting at -1 shows that the result was written even for "12 AM", whose value is 0.
    TDateTime v = -1;
    ASSERT_TRUE(TryStrToTime(c.text, v, sk)) << StringToUtf8(c.text);
    EXPECT_EQ(v, EncodeTime(c.h, c.m, c.s, c.ms)) << StringToUtf8(c.text);
  }
  // With a marker the hour must lie from 1 to 12, hence "13 PM" and "0 AM". The point in
  // "8:04:03.007" fails because these settings put a comma before the milliseconds.
  const char16_t* invalid[] = {u"",     u"24:00", u"8:60",        u"13 PM", u"0 AM",
                               u"8:04:03.007",    u"8:",          u"abc",   u"8:04x",
                               u"8:04:03,1000"};
  for (const char16_t* text : invalid) {
    TDateTime v = 3;
    EXPECT_FALSE(TryStrToTime(text, v, sk)) << StringToUtf8(text);
  }
  // The digits after the separator are a count of milliseconds, not a decimal fraction: ".5" is 5
  // ms, not 500.
  EXPECT_EQ(StrToTime(u"8:04:03.5 PM", inv), EncodeTime(20, 4, 3, 5));
  try {
    StrToTime(u"25:00", sk);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"'25:00' is not a valid time");
  }
}

TEST_F(RtlDateTime, StrToDateTimeReadsADateThenATime) {
  // This date form has blanks inside it, so the parser cannot simply split the text at the first
  // blank to find the time.
  EXPECT_EQ(StrToDateTime(u"5. 1. 2026 8:04:03,007", sk), morning);
  EXPECT_EQ(StrToDateTime(u"5.1.2026 20:04:03,007", sk), evening);
  EXPECT_EQ(StrToDateTime(u"5.1.2026", sk), EncodeDate(2026, 1, 5));
  EXPECT_EQ(StrToDateTime(u"8:04", sk), EncodeTime(8, 4, 0, 0));  // a time alone
  EXPECT_EQ(StrToDateTime(u"29.12.1899 6:00", sk), -1.25);
  // The default text stops at seconds, so the 7 ms of `morning` are lost on the way there and
  // back.
  EXPECT_EQ(StrToDateTime(DateTimeToStr(morning, sk), sk), EncodeDateTime(2026, 1, 5, 8, 4, 3, 0));
  EXPECT_EQ(StrToDateTime(u"15.6.24 12:00", sk), EncodeDateTime(2024, 6, 15, 12, 0, 0, 0));
  EXPECT_EQ(StrToDateTime(u"15.06.2024 8 PM", sk), EncodeDateTime(2024, 6, 15, 20, 0, 0, 0));
  // Four digits are taken as written, so this is the year 50 and the two-digit window does not
  // apply.
  EXPECT_EQ(StrToDateTime(u"15.06.0050 8:00", sk), EncodeDateTime(50, 6, 15, 8, 0, 0, 0));
  // A year with a digit too many, a blank inside the year, a number after the
  // date without a time separator, a lone number: none is a date and a time
  // of day (an hour needs its separator or an AM/PM marker).
  const char16_t* invalid[] = {u"",           u"5.1.2026 25:00", u"5.1.2026 x",  u"5.1.2026 8:04 y",
                               u"x 5.1.2026", u"15.06.20245",    u"15.06.99999", u"15.06.20 4",
                               u"15.06.2024 13", u"15",          u"15.06.202412:00", u"15.06 5"};
  for (const char16_t* text : invalid) {
    TDateTime v = 3;
    EXPECT_FALSE(TryStrToDateTime(text, v, sk)) << StringToUtf8(text);
    EXPECT_EQ(v, 3);
  }
  try {
    StrToDateTime(u"5.1.2026 x", sk);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"'5.1.2026 x' is not a valid date and time");
  }
  EXPECT_EQ(StrToDateTimeDef(u"", 4), 4);
}

// The date is read before and after Now, so the bounds still hold if midnight passes between the
// calls.
TEST_F(RtlDateTime, NowIsTodayPlusTheTime) {
  const TDateTime before = Date();
  const TDateTime now = Now();
  const TDateTime after = Date();
  EXPECT_GE(now, before);
  EXPECT_LT(now, after + 1);
  const TDateTime t = Time();
  EXPECT_GE(t, 0);
  EXPECT_LT(t, 1);
}

TEST_F(RtlDateTime, TimeStampsCountDaysFromTheYearOne) {
  struct TCase {
    TDateTime value;
    Integer date;
    Integer time;
  };
  // A stamp's date is the whole day plus 693594, which makes 1 January of year 1 (-693593) day 1.
  // For the third row 45351 + 693594 = 738945, and 12:30:15.250 is 45015250 ms.
  const TCase cases[] = {
      {0, 693594, 0},                                       // 30 December 1899
      {EncodeDate(1, 1, 1), 1, 0},                          // day one
      {EncodeDateTime(2024, 2, 29, 12, 30, 15, 250), 738945, 45015250},
      {-1.25, 693593, 21600000},                            // 29 December 1899, 6:00
      {EncodeDateTime(9999, 12, 31, 23, 59, 59, 999), 3652059, 86399999},
  };
  for (const TCase& c : cases) {
    const TTimeStamp ts = DateTimeToTimeStamp(c.value);
    EXPECT_EQ(ts.Date, c.date) << c.value;
    EXPECT_EQ(ts.Time, c.time) << c.value;
    EXPECT_EQ(TimeStampToDateTime(ts), c.value);
    const double ms = TimeStampToMSecs(ts);
    // The day is widened to double before multiplying, because the product overflows a 32-bit
    // integer. The largest total, about 3.2e14, is still below 2^53, so the comparison is exact.
    EXPECT_EQ(ms, double(c.date) * 86400000.0 + c.time);
    const TTimeStamp back = MSecsToTimeStamp(ms);
    EXPECT_EQ(back.Date, c.date);
    EXPECT_EQ(back.Time, c.time);
  }
  // Stamps that name no day or time.
  const TTimeStamp bad[] = {{0, 0}, {-1, 5}, {86400000, 5}, {0, -3}};
  // Both conversions must refuse these. 86400000 is a full day of milliseconds, one more than the
  // largest time of day, and the all-zero stamp fails because days count from 1.
  for (const TTimeStamp& ts : bad) {
    EXPECT_THROW(TimeStampToDateTime(ts), EConvertError);
    EXPECT_THROW(TimeStampToMSecs(ts), EConvertError);
  }
  try {
    TimeStampToDateTime({5, 0});
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"'0.5' is not a valid timestamp");
  }
  EXPECT_THROW(MSecsToTimeStamp(-1), EConvertError);
}

}  // namespace
