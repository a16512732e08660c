// The platform's date and time routines over `TDateTime` (days since
// 30 December 1899; the fraction is the time of day, and for negative values
// the fraction still counts forward from midnight).
#pragma once

#include "platform/rtl/RtlFormatSettings.h"
#include "platform/rtl/RtlTypes.h"

namespace rtl {

inline constexpr double MSecsPerDay = 86400000.0;
inline constexpr Integer DateDelta = 693594;  // days from 1 January 0001 to 30 December 1899

bool IsLeapYear(Word year);
Word DaysInAMonth(Word year, Word month);

// Encoding raises EConvertError "Invalid argument to date encode" /
// "Invalid argument to time encode" for out-of-range parts (years 1..9999);
// EncodeDateTime raises "'%s' is not a valid date and time" with the parts
// ("2026.13.1 0:0:0,0"). Decoding rounds to the nearest millisecond, so
// 23:59:59.9996 decodes as midnight of the next day; a value outside the
// years 1..9999 decodes as 0.0.0. A value that is no number raises EInvalidOp.
TDateTime EncodeDate(Word year, Word month, Word day);
TDateTime EncodeTime(Word hour, Word min, Word sec, Word msec);
bool TryEncodeDate(Word year, Word month, Word day, TDateTime& date);
bool TryEncodeTime(Word hour, Word min, Word sec, Word msec, TDateTime& time);
TDateTime EncodeDateTime(Word year, Word month, Word day, Word hour, Word min, Word sec, Word msec);
void DecodeDate(TDateTime date, Word& year, Word& month, Word& day);
void DecodeTime(TDateTime time, Word& hour, Word& min, Word& sec, Word& msec);
void DecodeDateTime(TDateTime value, Word& year, Word& month, Word& day, Word& hour, Word& min,
                    Word& sec, Word& msec);
// 1 = Sunday .. 7 = Saturday.
Word DayOfWeek(TDateTime date);
// The date `months` months later (earlier when negative), the day reduced
// to the last day of the target month where it does not exist there; the
// time of day is kept (to the millisecond). A target outside the years
// 1..9999 raises EConvertError "Invalid argument to date encode".
TDateTime IncMonth(TDateTime date, Integer months = 1);

TDateTime Now();
TDateTime Date();
TDateTime Time();

// Format characters (either case): c d dd ddd dddd ddddd dddddd e ee g gg m
// mm mmm mmmm yy yyyy h hh n nn s ss z zzz t tt am/pm a/p ampm / : and quoted
// text; "m" right after "h" is minutes; other characters stand as they are.
// An empty format is "c" (the time left out when it is midnight). g and gg
// (era) write nothing.
String FormatDateTime(StringView format, TDateTime value);
String FormatDateTime(StringView format, TDateTime value, const TFormatSettings& fs);
String DateToStr(TDateTime value);
String DateToStr(TDateTime value, const TFormatSettings& fs);
String TimeToStr(TDateTime value);
String TimeToStr(TDateTime value, const TFormatSettings& fs);
String DateTimeToStr(TDateTime value);
String DateTimeToStr(TDateTime value, const TFormatSettings& fs);

// Text to date by the settings' short date format order (day, month, year
// here) and its date separator only; spaces may stand around the numbers and
// a separator may end the date. A year of one or two digits falls in the
// hundred years that end TwoDigitYearCenturyWindow years after the current
// year; a missing year is the current year. A time is h[:n[:s[<decimal
// separator>z]]] with AM/PM (or the settings' texts) before or after it; a
// date and time is a date, then optionally a time. The whole text must be
// read. Failures raise EConvertError "'%s' is not a valid date" (and the time
// and date-and-time texts for the other two); the Def forms return `def`.
TDateTime StrToDate(StringView text);
TDateTime StrToDate(StringView text, const TFormatSettings& fs);
TDateTime StrToTime(StringView text);
TDateTime StrToTime(StringView text, const TFormatSettings& fs);
TDateTime StrToDateTime(StringView text);
TDateTime StrToDateTime(StringView text, const TFormatSettings& fs);
TDateTime StrToDateDef(StringView text, TDateTime def);
TDateTime StrToTimeDef(StringView text, TDateTime def);
TDateTime StrToDateTimeDef(StringView text, TDateTime def);
bool TryStrToDate(StringView text, TDateTime& value);
bool TryStrToDate(StringView text, TDateTime& value, const TFormatSettings& fs);
bool TryStrToTime(StringView text, TDateTime& value);
bool TryStrToTime(StringView text, TDateTime& value, const TFormatSettings& fs);
bool TryStrToDateTime(StringView text, TDateTime& value);
bool TryStrToDateTime(StringView text, TDateTime& value, const TFormatSettings& fs);

// A point in time as a day and a time of day: Date counts days with
// 1 January 0001 as day 1, Time milliseconds since midnight.
struct TTimeStamp {
  Integer Time = 0;
  Integer Date = 0;
};

// The time stamp of a date and time (rounded to the millisecond as in
// decoding); a value that is no number raises EInvalidOp.
TTimeStamp DateTimeToTimeStamp(TDateTime value);
// The date and time of a time stamp. A time outside 0 .. 86399999 or a date
// below 1 raises EConvertError "'%d.%d' is not a valid timestamp" (date,
// time).
TDateTime TimeStampToDateTime(const TTimeStamp& ts);
// Milliseconds since the start of 1 January 0001 (day 1 at midnight is
// 86400000) as a time stamp; a negative count or one that is no number
// raises that EConvertError.
TTimeStamp MSecsToTimeStamp(double msecs);
// The milliseconds of a time stamp, checked as in TimeStampToDateTime.
double TimeStampToMSecs(const TTimeStamp& ts);

}  // namespace rtl
