// `CFxDateTime`: the framework's date and time texts. Dates typed into an
// edit mask or written freely, the locale's default date format and edit
// mask, ISO 8601 and JSON date texts with the conversion between local time
// and UTC, duration texts, and month arithmetic that keeps a schedule's day.
//
// Values are the platform's `TDateTime` (days since 30 December 1899, the
// time of day as the fraction); 0 is the null date, the absence of a date.
// Every thread keeps its own copy of the framework's format settings, taken
// on its first use and dropped by the per-thread clean-up registry.
//
// Local time is the process's time zone (the C library's, from TZ). The
// far-east locale rule of the free date scan (skipping era and day-name
// text) never applies: this system always runs with the Slovak settings.
#pragma once

#include "platform/rtl/RtlFormatSettings.h"
#include "platform/rtl/RtlTypes.h"

namespace zt {

// How a date format orders its fields.
enum TZtDateOrder : Byte { doMDY, doDMY, doYMD };

struct CFxDateTime {
  CFxDateTime() = delete;

  // Two-digit years fall into (current year - 60) .. (current year + 39).
  static constexpr Integer CenturyWindow = 60;

  // --- the platform conversions with the framework's format settings -------
  static String FormatDateTime(StringView format, TDateTime value);
  static String DateTimeToStr(TDateTime value);
  // Raises EConvertError "'%s' is not a valid date and time".
  static TDateTime StrToDateTime(StringView s);
  static TDateTime StrToDateTimeDef(StringView s, TDateTime def);
  static bool TryStrToDateTime(StringView s, TDateTime& value);
  // The thread's short date format, a blank and its long time format.
  static String ToStr(TDateTime value);

  // --- locale defaults --------------------------------------------------------
  // "DD.MM.YYYY" and its kin, by the order of the short date format, with
  // the date separator.
  static String DefDateFormat();
  // "!99/99/9999;1;" (or "!9999/99/99;1;" for year-first formats) and the
  // blanks character.
  static String DefDateMask(Char blanksChar);
  // Year 1..9999, month 1..12 and a day that exists in that month.
  static bool ValidDate(TDateTime date);
  // The first of D (day first), E or Y (year first) or M (month first) in
  // the format, ignoring case; day first when it has none of them.
  static TZtDateOrder DateOrder(StringView format);
  // A year read from text: -1 is `currentYear`, 100 or more stays, and so
  // does a year written with more than two `digits` ("0050" is the year 50);
  // a smaller year of at most two digits goes into the century window
  // around `currentYear`.
  static Integer ExpandYear(Integer year, Integer currentYear, size_t digits = 2);

  // --- parsing by a format ------------------------------------------------------
  // The empty text is the null date. The text is first read as an edit mask
  // filled after `dateFormat` (the field letters D, M, MMM and Y at their
  // positions); when that gives no valid date, it is scanned freely as
  // numbers separated by the date separator, in the format's order, and must
  // be read to its end. Never raises.
  static bool TryStrToDateFmt(StringView dateFormat, StringView s, TDateTime& date);
  // Raises EConvertError "'%s' is not a valid date and time".
  static TDateTime StrToDateFmt(StringView dateFormat, StringView s);
  static TDateTime StrToDateFmt(StringView s);
  // The date, or the whole-day part of `def`.
  static TDateTime StrToDateFmtDef(StringView dateFormat, StringView s, TDateTime def);

  // --- interchange texts ------------------------------------------------------
  // "yyyy-mm-ddThh:mm:ss.zzzZ" of the value converted to UTC.
  static String DateTimeToISO8601(TDateTime value);
  // Extended ("2024-03-12T10:15:30.250+01:00") or basic
  // ("20240312T091530.250Z") form; a zone ("Z" or an offset) makes the
  // value UTC, returned in local time; without one it is local already.
  // Raises EConvertError for a field that is no number and for an invalid
  // date or time.
  static TDateTime ISO8601ToDateTime(StringView text);
  // At least 8 characters, a digit first, and readable by ISO8601ToDateTime.
  static bool IsISO8601DateTime(StringView text);
  // "/Date(n)/" with n the milliseconds since 1 January 1970 UTC (a
  // fraction written with the process's decimal separator).
  static String DateTimeToJsonDate(TDateTime value);
  // 0 for a text without the "/Date(" ... ")/" frame; raises EConvertError
  // when the number inside is not one (a zone suffix included).
  static TDateTime JsonDateToDateTime(StringView text);

  // --- time zones -------------------------------------------------------------
  // The null date stays 0. A local time that occurs twice (the hour the
  // clocks go back) is taken as standard time; one that does not occur (the
  // hour they go forward) is converted with the standard-time offset.
  static TDateTime DateTimeLocal2UTC(TDateTime local);
  static TDateTime DateTimeUTC2Local(TDateTime utc);

  // --- durations --------------------------------------------------------------
  // "h:mm:ss" with `precision` (0..4) decimals of a second; hours are not
  // limited to 24 and have at least two digits when `doubleDigitHour`.
  // Raises EInvalidOp for a duration that is no number or out of range.
  static String FormatDurationInS(double durationInS, Integer precision, bool doubleDigitHour);
  static String FormatDurationInDateTime(TDateTime duration, Integer precision);

  // --- month arithmetic -------------------------------------------------------
  static TDateTime IncMonth(TDateTime value, Integer numberOfMonths);
  // IncMonth, then back up to the template's day where the month has room
  // for it (a schedule on the 31st returns to month ends after February).
  static TDateTime IncMonthWithCorrectLastDay(TDateTime value, Integer numberOfMonths,
                                              TDateTime templateDateTime);
  // The first date of the schedule from `startDate` every `numberOfMonths`
  // months that lies after `actualDate` (0: now). A schedule that would have
  // to advance with 0 or fewer months is an assertion failure.
  static TDateTime FindNextDate(TDateTime startDate, Integer numberOfMonths, TDateTime actualDate);

  // The calling thread's copy of the framework's format settings.
  static const TFormatSettings& ThreadSettings();
};

// Unit initialisation / finalisation: the per-thread settings' clean-up.
void InitializeDateTime();
void FinalizeDateTime();

}  // namespace zt
