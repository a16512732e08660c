// The platform's date and time routines: encoding and decoding TDateTime,
// FormatDateTime and reading dates and times from text.
//
// A TDateTime is first turned into whole milliseconds (rounded to nearest,
// ties to even, in extended precision as the platform does), then split into
// days and the time of day; a negative value keeps its time of day as a
// positive fraction. Values that are no number raise EInvalidOp.
#include "platform/rtl/RtlDateTime.h"

#include <time.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>

#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlUnicode.h"

namespace rtl {

namespace {

// Converts between TDateTime and calendar fields, text and time stamps. ToTimeStamp is the single
// way in from a TDateTime: it rounds once to milliseconds and yields a day number, which
// DecodeDays splits, and a time of day. TryEncodeDate and TryEncodeTime lead the other way and
// hold the range checks. Formatting runs a TDateFormatter over the pattern; reading moves a
// position through the text with the Scan functions, and the public Try forms then insist that
// nothing is left over. Throughout, the time of day is added away from zero when the day part is
// negative.
constexpr Int64 kMSecsPerDay = 86400000;
constexpr Word kMonthDays[2][13] = {{0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                                    {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};

// Day 1 is 1 January 0001; Time is milliseconds since midnight.
struct TStamp64 {
  // Needs 64 bits: ToTimeStamp accepts values of up to about 46 billion days, more than an Integer
  // can hold.
  Int64 Date;
  Integer Time;
};

// Nearest integer, ties to even; |x| below 2^62. (Done by hand: the
// library's nearbyintl is the slowest step of formatting a time stamp.)
Int64 RoundToEven(long double x) {
  Int64 t = static_cast<Int64>(x);  // toward zero; x - t is exact
  const long double rest = x - static_cast<long double>(t);
  // The tie goes to the even neighbour: 2.5 has t = 2 and stays, 3.5 has t = 3 and becomes 4, and
  // -3.5 has t = -3 and becomes -4.
  if (rest > 0.5L || (rest == 0.5L && (t & 1) != 0)) ++t;
  else if (rest < -0.5L || (rest == -0.5L && (t & 1) != 0)) --t;
  return t;
}

TStamp64 ToTimeStamp(TDateTime value) {
  const long double ms = static_cast<long double>(value) * 86400000.0L;
  // Written as a negated range test so that a NaN, for which both comparisons are false, is
  // refused too. The bounds also keep the argument of RoundToEven below 2^62.
  if (!(ms > -4.0e18L && ms < 4.0e18L)) throw EInvalidOp(SInvalidOp);
  const Int64 t = RoundToEven(ms);
  // Division truncates toward zero and the time is taken from the magnitude. For -1.25, t is
  // -108000000, which gives day -1 and 21600000 ms, or 06:00. Consequently -0.25 and 0.25 yield
  // the same stamp.
  return {DateDelta + t / kMSecsPerDay, Integer((t < 0 ? -t : t) % kMSecsPerDay)};
}

void DecodeDays(Int64 t, Word& year, Word& month, Word& day) {
  // The zeros double as a mark for "no date": IncMonth tests for year 0, and the formatter checks
  // the month before it looks up a name.
  if (t <= 0 || t > 3652059) {  // before 1 January 0001 or after 31 December 9999
    year = month = day = 0;
    return;
  }
  constexpr Int64 D1 = 365;
  constexpr Int64 D4 = D1 * 4 + 1;
  constexpr Int64 D100 = D4 * 25 - 1;
  constexpr Int64 D400 = D100 * 4 + 1;
  // Counts days from zero, so that the divisions below give the number of whole periods already
  // passed.
  --t;
  Int64 y = 1;
  while (t >= D400) {
    t -= D400;
    y += 400;
  }
  Int64 i = t / D100;
  Int64 d = t % D100;
  // The last day of a 400-year cycle would otherwise open a fifth century. With t = 146096, i is 4
  // and d is 0; stepping back gives i = 3 and d = 36524, which leads to 31 December of year 400
  // and not to 1 January 401.
  if (i == 4) {
    --i;
    d += D100;
  }
  y += i * 100;
  i = d / D4;
  d %= D4;
  y += i * 4;
  i = d / D1;
  d %= D1;
  // The same correction for day 366 of a leap year: d = 1460 gives i = 4, which is turned back
  // into year 3 of the group with day offset 365.
  if (i == 4) {
    --i;
    d += D1;
  }
  y += i;
  const Word* days = kMonthDays[IsLeapYear(Word(y)) ? 1 : 0];
  Word m = 1;
  while (d >= days[m]) {
    d -= days[m];
    ++m;
  }
  year = Word(y);
  month = m;
  day = Word(d + 1);
}

// Gives 1 for Sunday to 7 for Saturday; day 1 gives 2, a Monday. The second modulus keeps the
// result in that range for negative day numbers, whose first remainder can be negative.
Word DayOfWeekOf(Int64 date) { return Word(((date % 7) + 7) % 7 + 1); }

struct TLocalNow {
  Word Year, Month, Day, Hour, Min, Sec, MSec;
};

// PLAVEX_FIXED_NOW ("yyyymmddhhnnss", a valid local time) read once: the
// time that programs which must run alike at every run (the fuzz targets)
// read as now. The system's clock itself goes on.
std::optional<TLocalNow> FixedNow() {
  const char* given = std::getenv("PLAVEX_FIXED_NOW");
  // A variable that is unset or has another length counts as not given, and LocalNow then uses the
  // system clock.
  if (given == nullptr || std::strlen(given) != 14) return std::nullopt;
  int part[6] = {};
  const int widths[6] = {4, 2, 2, 2, 2, 2};
  // `at` is the start of field k and advances by the width of the field just read, so it takes the
  // values 0, 4, 6, 8, 10 and 12.
  for (int k = 0, at = 0; k < 6; at += widths[k++])
    for (int i = at; i < at + widths[k]; ++i) {
      if (given[i] < '0' || given[i] > '9') return std::nullopt;
      part[k] = part[k] * 10 + (given[i] - '0');
    }
  // Without these checks a bad value would surface later as an exception from EncodeDate or
  // EncodeTime inside Now.
  if (part[0] < 1 || part[1] < 1 || part[1] > 12 || part[2] < 1 ||
      part[2] > DaysInAMonth(Word(part[0]), Word(part[1])) || part[3] > 23 || part[4] > 59 || part[5] > 59)
    return std::nullopt;
  return TLocalNow{Word(part[0]), Word(part[1]), Word(part[2]), Word(part[3]), Word(part[4]), Word(part[5]), 0};
}

// Fills all fields from a single clock reading, so that date and time belong to the same moment
// even at midnight.
TLocalNow LocalNow() {
  // A local static is initialised at the first call, so later changes to the environment have no
  // effect.
  static const std::optional<TLocalNow> fixed = FixedNow();
  if (fixed) return *fixed;
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm lt{};
  localtime_r(&ts.tv_sec, &lt);
  // The C library counts years from 1900 and months from 0. Its seconds may reach 60 for a leap
  // second, which TryEncodeTime would refuse, hence the cut to 59.
  return {Word(lt.tm_year + 1900), Word(lt.tm_mon + 1), Word(lt.tm_mday), Word(lt.tm_hour),
          Word(lt.tm_min), Word(lt.tm_sec > 59 ? 59 : lt.tm_sec), Word(ts.tv_nsec / 1000000)};
}

// ---- FormatDateTime --------------------------------------------------------

bool StartsWithText(StringView s, size_t at, StringView prefix) {
  // Needs `at` <= s.size(), because the unsigned subtraction would wrap otherwise.
  return s.size() - at >= prefix.size() && SameText(s.substr(at, prefix.size()), prefix);
}

// Writes one value according to a format pattern. Append walks the pattern and calls itself for
// the tokens that stand for a format from the settings; the date and time fields are worked out
// when a token first needs them and are then kept. Settings and output are held by reference, so
// both must outlive the formatter.
class TDateFormatter {
 public:
  TDateFormatter(TDateTime value, const TFormatSettings& fs, String& out)
      : fValue(value), fSettings(fs), fOut(out) {}

  // One level of the format; the date and time formats of the settings that
  // it names are expanded once more, not deeper.
  void Append(StringView f) {
    // The caller's pattern runs at level 1 and an expanded settings format at level 2. A
    // ShortDateFormat that itself contains "ddddd" therefore adds nothing there instead of
    // recursing without end.
    if (fLevel >= 2) return;
    ++fLevel;
    Char lastToken = u' ';
    bool use12Hour = false;
    const size_t n = f.size();
    size_t i = 0;
    while (i < n) {
      const Char starter = f[i++];
      Char token = AsciiUpper(starter);
      if (token >= u'A' && token <= u'Z') {
        // An M whose last preceding letter token was H means minutes. Separators do not update
        // lastToken, so "hh:mm" gives hour and minute, while "mm:ss" starts with the month.
        if (token == u'M' && lastToken == u'H') token = u'N';
        lastToken = token;
      }
      // The first character of the run is already consumed, hence the + 1. Runs are matched in
      // exact case, so "yY" makes two tokens.
      auto count = [&] {
        const size_t from = i;
        while (i < n && f[i] == starter) ++i;
        return int(i - from + 1);
      };
      switch (token) {
        case u'Y': {
          const int c = count();
          Date();
          if (c <= 2) Number(fYear % 100, 2);
          else Number(fYear, 4);
          break;
        }
        case u'E': {
          const int c = count();
          Date();
          // Unlike Y, a single E is not padded: for 2005, "e" gives "5" and "y" gives "05".
          if (c <= 2) Number(fYear % 100, c);
          else Number(fYear, 4);
          break;
        }
        case u'G':
          // Era names: the Gregorian calendar of this system names none.
          count();
          break;
        case u'M': {
          const int c = count();
          Date();
          if (c <= 2) Number(fMonth, c);
          else if (fMonth >= 1 && fMonth <= 12)
            fOut += c == 3 ? fSettings.ShortMonthNames[fMonth - 1] : fSettings.LongMonthNames[fMonth - 1];
          break;
        }
        case u'D': {
          const int c = count();
          if (c <= 2) {
            Date();
            Number(fDay, c);
          } else if (c == 3) {
            fOut += fSettings.ShortDayNames[DayIndex()];
          } else if (c == 4) {
            fOut += fSettings.LongDayNames[DayIndex()];
          } else if (c == 5) {
            Append(fSettings.ShortDateFormat);
          } else {
            Append(fSettings.LongDateFormat);
          }
          break;
        }
        case u'H': {
          int c = count();
          Time();
          bool quoted = false;
          // The hour is written before any AM/PM marker is reached, so the rest of the pattern is
          // searched for one. The search skips quoted text and stops at the next hour token or at
          // the first unquoted A, whether or not that A begins a marker.
          for (size_t p = i; p < n; ++p) {
            const Char ch = f[p];
            if (ch == u'A' || ch == u'a') {
              if (!quoted) {
                if (StartsWithText(f, p, u"AM/PM") || StartsWithText(f, p, u"A/P") ||
                    StartsWithText(f, p, u"AMPM"))
                  use12Hour = true;
                break;
              }
            } else if (ch == u'H' || ch == u'h') {
              break;
            } else if (ch == u'\'' || ch == u'"') {
              quoted = !quoted;
            }
          }
          Word h = fHour;
          if (use12Hour) {
            // On the 12-hour clock midnight is 12 and 13 becomes 1; noon stays 12.
            if (h == 0) h = 12;
            else if (h > 12) h -= 12;
          }
          Number(h, c > 2 ? 2 : c);
          break;
        }
        case u'N': {
          const int c = count();
          Time();
          Number(fMin, c > 2 ? 2 : c);
          break;
        }
        case u'S': {
          const int c = count();
          Time();
          Number(fSec, c > 2 ? 2 : c);
          break;
        }
        case u'Z': {
          const int c = count();
          Time();
          // The run length is only a minimum width: 7 ms is "7" with "z" and "007" with "zzz", and
          // 123 ms is written in full either way.
          Number(fMSec, c > 3 ? 3 : c);
          break;
        }
        case u'T': {
          const int c = count();
          Append(c == 1 ? fSettings.ShortTimeFormat : fSettings.LongTimeFormat);
          break;
        }
        case u'A': {
          Time();
          // Steps back to the A itself, because `i` has already moved past it. For the same reason
          // the skips below are one less than the length of the marker.
          const size_t p = i - 1;
          if (StartsWithText(f, p, u"AM/PM")) {
            // Copies the half that applies from the pattern, which keeps its letter case: "am/pm"
            // at 15:00 takes the two characters at offset 3, "pm".
            fOut.append(f.substr(p + (fHour >= 12 ? 3 : 0), 2));
            i += 4;
            use12Hour = true;
          } else if (StartsWithText(f, p, u"A/P")) {
            fOut.append(f.substr(p + (fHour >= 12 ? 2 : 0), 1));
            i += 2;
            use12Hour = true;
          } else if (StartsWithText(f, p, u"AMPM")) {
            fOut += fHour < 12 ? fSettings.TimeAMString : fSettings.TimePMString;
            i += 3;
            use12Hour = true;
          } else if (StartsWithText(f, p, u"AAAA")) {
            // Has to be tested before the three-letter form, which would match the start of "AAAA"
            // too.
            fOut += fSettings.LongDayNames[DayIndex()];
            i += 3;
          } else if (StartsWithText(f, p, u"AAA")) {
            fOut += fSettings.ShortDayNames[DayIndex()];
            i += 2;
          } else {
            fOut += starter;
          }
          break;
        }
        case u'C': {
          count();
          Append(fSettings.ShortDateFormat);
          Time();
          // Tested on the rounded fields, so a value within half a millisecond of midnight is
          // written as a date alone.
          if (fHour != 0 || fMin != 0 || fSec != 0 || fMSec != 0) {
            fOut += u' ';
            Append(fSettings.LongTimeFormat);
          }
          break;
        }
        case u'/':
          // A separator of 0 means none, and the slash then leaves no trace in the output.
          if (fSettings.DateSeparator != 0) fOut += fSettings.DateSeparator;
          break;
        case u':':
          if (fSettings.TimeSeparator != 0) fOut += fSettings.TimeSeparator;
          break;
        case u'\'':
        case u'"': {
          // Copies up to the same kind of quote, so the other kind may stand inside. An unclosed
          // quote takes the rest of the pattern literally.
          const size_t from = i;
          while (i < n && f[i] != starter) ++i;
          fOut.append(f.substr(from, i - from));
          if (i < n) ++i;
          break;
        }
        default:
          fOut += starter;
          break;
      }
    }
    --fLevel;
  }

 private:
  // Date and Time both draw on the one stamp kept by Stamp, so the rounding happens once and the
  // two halves cannot disagree about which day it is.
  void Date() {
    if (fDateDone) return;
    DecodeDays(Stamp().Date, fYear, fMonth, fDay);
    fDateDone = true;
  }
  void Time() {
    if (fTimeDone) return;
    const Integer ms = Stamp().Time;
    fHour = Word(ms / 3600000);
    fMin = Word(ms / 60000 % 60);
    fSec = Word(ms / 1000 % 60);
    fMSec = Word(ms % 1000);
    fTimeDone = true;
  }
  const TStamp64& Stamp() {
    if (!fStampDone) {
      fStamp = ToTimeStamp(fValue);
      fStampDone = true;
    }
    return fStamp;
  }
  int DayIndex() { return DayOfWeekOf(Stamp().Date) - 1; }

  // Twelve characters hold any 32-bit number, and the callers in this class ask for a minimum of
  // four digits at most.
  void Number(unsigned v, int minDigits) {
    Char buf[12];
    Char* end = buf + 12;
    Char* p = end;
    do {
      *--p = Char(u'0' + v % 10);
      v /= 10;
    } while (v != 0);
    while (end - p < minDigits) *--p = u'0';
    fOut.append(p, end);
  }

  TDateTime fValue;
  const TFormatSettings& fSettings;
  String& fOut;
  int fLevel = 0;
  bool fStampDone = false;
  bool fDateDone = false;
  bool fTimeDone = false;
  TStamp64 fStamp{};
  Word fYear = 0, fMonth = 0, fDay = 0, fHour = 0, fMin = 0, fSec = 0, fMSec = 0;
};

// ---- reading ----------------------------------------------------------------

void ScanBlanks(StringView s, size_t& pos) {
  while (pos < s.size() && s[pos] == u' ') ++pos;
}

// Up to four digits (reading stops once the number reaches 1000). A run of
// digits longer than that is no number of a date or a time ("20245" is no
// year followed by an hour 5): the scan fails.
bool ScanNumber(StringView s, size_t& pos, Word& number, int& charCount) {
  ScanBlanks(s, pos);
  size_t i = pos;
  unsigned v = 0;
  // The limit is on the value, not on the length: leading zeros leave v small, so "002024" still
  // reads as 2024 with charCount 6.
  while (i < s.size() && IsAsciiDigit(s[i]) && v < 1000) {
    v = v * 10 + (s[i] - u'0');
    ++i;
  }
  // Fails when there is no digit at all or when digits remain after the limit. `number` and
  // `charCount` are then unset, so callers must not read them.
  if (i == pos || (i < s.size() && IsAsciiDigit(s[i]))) return false;
  charCount = int(i - pos);
  pos = i;
  number = Word(v);
  return true;
}

// Blanks are skipped even when the character does not follow, so `pos` may have moved after a
// false result.
bool ScanChar(StringView s, size_t& pos, Char ch) {
  ScanBlanks(s, pos);
  if (pos < s.size() && s[pos] == ch) {
    ++pos;
    return true;
  }
  return false;
}

bool ScanString(StringView s, size_t& pos, StringView symbol) {
  // An empty symbol would match anywhere; an empty AM text in the settings would then turn each
  // time into a morning one.
  if (symbol.empty()) return false;
  ScanBlanks(s, pos);
  if (StartsWithText(s, pos, symbol)) {
    pos += symbol.size();
    return true;
  }
  return false;
}

enum class TDateOrder { MDY, DMY, YMD };

// The first of the letters E, Y, M or D in the short date format decides: "dd/mm/yyyy" gives DMY.
// Without any of them the order is MDY.
TDateOrder GetDateOrder(StringView format) {
  for (const Char c : format) {
    switch (AsciiUpper(c)) {
      case u'E':
      case u'Y':
        return TDateOrder::YMD;
      case u'M':
        return TDateOrder::MDY;
      case u'D':
        return TDateOrder::DMY;
      default:
        break;
    }
  }
  return TDateOrder::MDY;
}

// Reads two or three numbers in the order of the settings and leaves `pos` behind trailing blanks.
// Whether text may follow is up to the caller.
bool ScanDate(StringView s, size_t& pos, TDateTime& date, const TFormatSettings& fs) {
  const TDateOrder order = GetDateOrder(fs.ShortDateFormat);
  Word n1, n2, n3;
  int l1, l2, l3;
  if (!(ScanNumber(s, pos, n1, l1) && ScanChar(s, pos, fs.DateSeparator) &&
        ScanNumber(s, pos, n2, l2)))
    return false;
  int y, m, d;
  if (ScanChar(s, pos, fs.DateSeparator)) {
    if (!ScanNumber(s, pos, n3, l3)) return false;
    int yearLen;
    switch (order) {
      case TDateOrder::MDY:
        y = n3, yearLen = l3, m = n1, d = n2;
        break;
      case TDateOrder::DMY:
        y = n3, yearLen = l3, m = n2, d = n1;
        break;
      default:
        y = n1, yearLen = l1, m = n2, d = n3;
        break;
    }
    // Goes by the digits typed, not by the value: "05" is completed with a century, while "0005"
    // stays year 5.
    if (yearLen <= 2) {
      // Puts a short year into the hundred years that start at centuryBase. With the current year
      // 2024 and a window of 50 the base is 1974: 80 becomes 1980, whereas 30 first becomes 1930
      // and then 2030. A window of 0 always means the current century.
      const int centuryBase = LocalNow().Year - fs.TwoDigitYearCenturyWindow;
      y += centuryBase / 100 * 100;
      if (fs.TwoDigitYearCenturyWindow > 0 && y < centuryBase) y += 100;
    }
  } else {
    // Without a third number the current year applies, and only DMY puts the day first; YMD reads
    // month and day.
    y = LocalNow().Year;
    if (order == TDateOrder::DMY) d = n1, m = n2;
    else m = n1, d = n2;
  }
  // Accepts one closing separator, as in "1.2.2024." where the separator is a dot.
  ScanChar(s, pos, fs.DateSeparator);
  ScanBlanks(s, pos);
  if (y < 0 || y > 0xFFFF) return false;
  return TryEncodeDate(Word(y), Word(m), Word(d), date);
}

// `needMark`: the time must show itself as one by a time separator or an
// AM/PM marker (a lone number after a date, or a lone number, is no hour).
bool ScanTime(StringView s, size_t& pos, TDateTime& time, const TFormatSettings& fs,
              bool needMark = false) {
  // Stays -1 while no marker has been seen; AM gives 0 and PM gives 12, the hours to be added. The
  // marker may stand before the time or after it, and the second place is tried only when the
  // first had none.
  int baseHour = -1;
  if (ScanString(s, pos, fs.TimeAMString) || ScanString(s, pos, u"AM")) baseHour = 0;
  else if (ScanString(s, pos, fs.TimePMString) || ScanString(s, pos, u"PM")) baseHour = 12;
  if (baseHour >= 0) ScanBlanks(s, pos);
  Word hour, min = 0, sec = 0, msec = 0;
  int junk;
  if (!ScanNumber(s, pos, hour, junk)) return false;
  bool separated = false;
  if (ScanChar(s, pos, fs.TimeSeparator)) {
    separated = true;
    if (!ScanNumber(s, pos, min, junk)) return false;
    if (ScanChar(s, pos, fs.TimeSeparator)) {
      if (!ScanNumber(s, pos, sec, junk)) return false;
      // The digits after the decimal separator are a count of milliseconds, not a fraction:
      // "1:02:03.5" means 5 ms.
      if (ScanChar(s, pos, fs.DecimalSeparator)) {
        if (!ScanNumber(s, pos, msec, junk)) return false;
      }
    }
  }
  if (baseHour < 0) {
    if (ScanString(s, pos, fs.TimeAMString) || ScanString(s, pos, u"AM")) baseHour = 0;
    else if (ScanString(s, pos, fs.TimePMString) || ScanString(s, pos, u"PM")) baseHour = 12;
  }
  if (baseHour >= 0) {
    // With a marker the hour must be 1 to 12. Mapping 12 to 0 before the base is added makes 12 AM
    // hour 0 and 12 PM hour 12.
    if (hour == 0 || hour > 12) return false;
    if (hour == 12) hour = 0;
    hour = Word(hour + baseHour);
  }
  // TryStrToDateTime relies on this to turn down a bare number such as "5".
  if (needMark && !separated && baseHour < 0) return false;
  ScanBlanks(s, pos);
  return TryEncodeTime(hour, min, sec, msec, time);
}

[[noreturn]] void RaiseConvert(const char16_t* message, StringView text) {
  throw EConvertError(Format(message, {text}));
}

}  // namespace

bool IsLeapYear(Word year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// Returns 0 for a month outside 1 to 12, so that a check of the day against it fails for every day
// from 1 up.
Word DaysInAMonth(Word year, Word month) {
  if (month < 1 || month > 12) return 0;
  return kMonthDays[IsLeapYear(year) ? 1 : 0][month];
}

bool TryEncodeDate(Word year, Word month, Word day, TDateTime& date) {
  if (year < 1 || year > 9999 || month < 1 || month > 12) return false;
  const Word* days = kMonthDays[IsLeapYear(year) ? 1 : 0];
  if (day < 1 || day > days[month]) return false;
  Int64 dayOfYear = day;
  for (int m = 1; m < month; ++m) dayOfYear += days[m];
  const Int64 i = year - 1;
  // Counts the days of the i whole years before this one, with their leap days, and adds the day
  // of the year. For 1 January 0001 that makes 1, the day number DecodeDays starts from;
  // subtracting DateDelta undoes the shift in ToTimeStamp.
  date = TDateTime(i * 365 + i / 4 - i / 100 + i / 400 + dayOfYear - DateDelta);
  return true;
}

bool TryEncodeTime(Word hour, Word min, Word sec, Word msec, TDateTime& time) {
  if (hour >= 24 || min >= 60 || sec >= 60 || msec >= 1000) return false;
  // The sum of milliseconds is a whole number below 86400000, exact in a double, so only the final
  // division rounds.
  time = (hour * 3600000.0 + min * 60000.0 + sec * 1000.0 + msec) / MSecsPerDay;
  return true;
}

TDateTime EncodeDate(Word year, Word month, Word day) {
  TDateTime d;
  if (!TryEncodeDate(year, month, day, d)) throw EConvertError(SDateEncodeError);
  return d;
}

TDateTime EncodeTime(Word hour, Word min, Word sec, Word msec) {
  TDateTime t;
  if (!TryEncodeTime(hour, min, sec, msec, t)) throw EConvertError(STimeEncodeError);
  return t;
}

TDateTime EncodeDateTime(Word year, Word month, Word day, Word hour, Word min, Word sec,
                         Word msec) {
  TDateTime d, t;
  if (!TryEncodeDate(year, month, day, d) || !TryEncodeTime(hour, min, sec, msec, t)) {
    const TFormatSettings& fs = FormatSettings;
    // The error text is put together only on failure, without padding and always in the order
    // year, month, day, with the separators of the global settings.
    String text = IntToStr(year);
    text += fs.DateSeparator;
    text += IntToStr(month);
    text += fs.DateSeparator;
    text += IntToStr(day);
    text += u' ';
    text += IntToStr(hour);
    text += fs.TimeSeparator;
    text += IntToStr(min);
    text += fs.TimeSeparator;
    text += IntToStr(sec);
    text += fs.DecimalSeparator;
    text += IntToStr(msec);
    RaiseConvert(SInvalidDateTime, text);
  }
  // For a negative day the time is subtracted: day -1 at 06:00 is -1.25, which ToTimeStamp splits
  // back into the same day and time.
  return d >= 0 ? d + t : d - t;
}

void DecodeDate(TDateTime date, Word& year, Word& month, Word& day) {
  DecodeDays(ToTimeStamp(date).Date, year, month, day);
}

void DecodeTime(TDateTime time, Word& hour, Word& min, Word& sec, Word& msec) {
  const Integer ms = ToTimeStamp(time).Time;
  hour = Word(ms / 3600000);
  min = Word(ms / 60000 % 60);
  sec = Word(ms / 1000 % 60);
  msec = Word(ms % 1000);
}

void DecodeDateTime(TDateTime value, Word& year, Word& month, Word& day, Word& hour, Word& min,
                    Word& sec, Word& msec) {
  // Both calls round the same value in the same way, so a time that rounds up to midnight shows
  // 00:00 together with the next day.
  DecodeDate(value, year, month, day);
  DecodeTime(value, hour, min, sec, msec);
}

Word DayOfWeek(TDateTime date) { return DayOfWeekOf(ToTimeStamp(date).Date); }

TDateTime IncMonth(TDateTime date, Integer months) {
  const TStamp64 ts = ToTimeStamp(date);
  Word year, month, day;
  DecodeDays(ts.Date, year, month, day);
  if (year == 0) throw EConvertError(SDateEncodeError);
  // Makes the carry over years plain division. For 31 January 2024 plus one month the index is
  // 24289, giving year 2024 and remainder 1, February; the day is then cut to 29. With -1 the
  // index 24287 gives December 2023.
  const Int64 index = Int64(year) * 12 + (month - 1) + months;  // months since year 0
  const Int64 newYear = index >= 0 ? index / 12 : -1;
  if (newYear < 1 || newYear > 9999) throw EConvertError(SDateEncodeError);
  const Word newMonth = Word(index % 12 + 1);
  const Word lastDay = DaysInAMonth(Word(newYear), newMonth);
  const TDateTime d = EncodeDate(Word(newYear), newMonth, day > lastDay ? lastDay : day);
  const TDateTime t = ts.Time / MSecsPerDay;
  return d >= 0 ? d + t : d - t;
}

TDateTime Now() {
  // One reading serves both halves; calling Date and Time separately could fall on either side of
  // midnight.
  const TLocalNow n = LocalNow();
  return EncodeDate(n.Year, n.Month, n.Day) + EncodeTime(n.Hour, n.Min, n.Sec, n.MSec);
}

TDateTime Date() {
  const TLocalNow n = LocalNow();
  return EncodeDate(n.Year, n.Month, n.Day);
}

TDateTime Time() {
  const TLocalNow n = LocalNow();
  return EncodeTime(n.Hour, n.Min, n.Sec, n.MSec);
}

String FormatDateTime(StringView format, TDateTime value) {
  return FormatDateTime(format, value, FormatSettings);
}

String FormatDateTime(StringView format, TDateTime value, const TFormatSettings& fs) {
  String out;
  out.reserve(format.size() + 8);
  TDateFormatter f(value, fs, out);
  // An empty pattern stands for "C", the short date plus the time unless it is midnight;
  // DateTimeToStr relies on this.
  f.Append(format.empty() ? StringView(u"C") : format);
  return out;
}

String DateToStr(TDateTime value) { return FormatDateTime(u"ddddd", value, FormatSettings); }
String DateToStr(TDateTime value, const TFormatSettings& fs) {
  return FormatDateTime(u"ddddd", value, fs);
}
// Two T's select the long time format; a single one would select the short one.
String TimeToStr(TDateTime value) { return FormatDateTime(u"tt", value, FormatSettings); }
String TimeToStr(TDateTime value, const TFormatSettings& fs) {
  return FormatDateTime(u"tt", value, fs);
}
String DateTimeToStr(TDateTime value) { return FormatDateTime(u"", value, FormatSettings); }
String DateTimeToStr(TDateTime value, const TFormatSettings& fs) {
  return FormatDateTime(u"", value, fs);
}

bool TryStrToDate(StringView text, TDateTime& value) {
  return TryStrToDate(text, value, FormatSettings);
}

bool TryStrToDate(StringView text, TDateTime& value, const TFormatSettings& fs) {
  size_t pos = 0;
  TDateTime d;
  // Trailing blanks were consumed by the scan, so any remaining text is an error. The result goes
  // through a local, which leaves `value` untouched on failure.
  if (!ScanDate(text, pos, d, fs) || pos < text.size()) return false;
  value = d;
  return true;
}

bool TryStrToTime(StringView text, TDateTime& value) {
  return TryStrToTime(text, value, FormatSettings);
}

bool TryStrToTime(StringView text, TDateTime& value, const TFormatSettings& fs) {
  size_t pos = 0;
  TDateTime t;
  // No mark is demanded here, so "7" alone reads as 07:00.
  if (!ScanTime(text, pos, t, fs) || pos < text.size()) return false;
  value = t;
  return true;
}

bool TryStrToDateTime(StringView text, TDateTime& value) {
  return TryStrToDateTime(text, value, FormatSettings);
}

bool TryStrToDateTime(StringView text, TDateTime& value, const TFormatSettings& fs) {
  size_t pos = 0;
  TDateTime d = 0, t = 0;
  // A date may stand alone or be followed by a time that shows itself as one. If that reading
  // fails at any point, the whole text is tried again from the start as a time.
  if (ScanDate(text, pos, d, fs) &&
      (pos >= text.size() || ScanTime(text, pos, t, fs, true)) && pos >= text.size()) {
    value = d >= 0 ? d + t : d - t;
    return true;
  }
  pos = 0;  // a time alone
  if (!ScanTime(text, pos, t, fs, true) || pos < text.size()) return false;
  value = t;
  return true;
}

TDateTime StrToDate(StringView text) { return StrToDate(text, FormatSettings); }
TDateTime StrToDate(StringView text, const TFormatSettings& fs) {
  TDateTime v;
  if (!TryStrToDate(text, v, fs)) RaiseConvert(SInvalidDate, text);
  return v;
}

TDateTime StrToTime(StringView text) { return StrToTime(text, FormatSettings); }
TDateTime StrToTime(StringView text, const TFormatSettings& fs) {
  TDateTime v;
  if (!TryStrToTime(text, v, fs)) RaiseConvert(SInvalidTime, text);
  return v;
}

TDateTime StrToDateTime(StringView text) { return StrToDateTime(text, FormatSettings); }
TDateTime StrToDateTime(StringView text, const TFormatSettings& fs) {
  TDateTime v;
  if (!TryStrToDateTime(text, v, fs)) RaiseConvert(SInvalidDateTime, text);
  return v;
}

TDateTime StrToDateDef(StringView text, TDateTime def) {
  TDateTime v;
  return TryStrToDate(text, v, FormatSettings) ? v : def;
}

TDateTime StrToTimeDef(StringView text, TDateTime def) {
  TDateTime v;
  return TryStrToTime(text, v, FormatSettings) ? v : def;
}

TDateTime StrToDateTimeDef(StringView text, TDateTime def) {
  TDateTime v;
  return TryStrToDateTime(text, v, FormatSettings) ? v : def;
}

// ---------------------------------------------------------------------------
// Time stamps

namespace {

[[noreturn]] void RaiseInvalidTimeStamp(const TTimeStamp& ts) {
  throw EConvertError(Format(SInvalidTimeStamp, {ts.Date, ts.Time}));
}

void ValidateTimeStamp(const TTimeStamp& ts) {
  // The rule both conversions from a stamp enforce: Time within one day and Date at least 1, which
  // is 1 January 0001.
  if (ts.Time < 0 || ts.Time >= kMSecsPerDay || ts.Date <= 0) RaiseInvalidTimeStamp(ts);
}

}  // namespace

TTimeStamp DateTimeToTimeStamp(TDateTime value) {
  const TStamp64 ts = ToTimeStamp(value);
  // ToTimeStamp yields 64-bit day numbers, so the range is tested before the narrowing to Integer
  // in the result.
  if (ts.Date < std::numeric_limits<Integer>::min() || ts.Date > std::numeric_limits<Integer>::max())
    throw EInvalidOp(SInvalidOp);
  return {ts.Time, Integer(ts.Date)};
}

TDateTime TimeStampToDateTime(const TTimeStamp& ts) {
  ValidateTimeStamp(ts);
  // Subtracts in 64 bits and only then converts, so the day count is exact.
  const double days = double(Int64(ts.Date) - DateDelta);
  const double time = double(ts.Time) / MSecsPerDay;
  return days < 0 ? days - time : days + time;
}

TTimeStamp MSecsToTimeStamp(double msecs) {
  // Refuses negative counts, counts too large for the conversion to Int64, and NaN, which fails
  // both comparisons.
  if (!(msecs >= 0 && msecs < 4.0e18)) {
    TTimeStamp bad{0, 0};
    // Works out the parts for the message only where the count can be converted; a NaN, equal to
    // nothing including itself, is reported as '0.0'. A count of -86400001 is reported as '-1.-1'.
    if (msecs == msecs && msecs > -2.0e18 && msecs < 4.0e18) {
      const Int64 ms = Int64(msecs);
      bad = {Integer(ms % kMSecsPerDay), Integer(ms / kMSecsPerDay)};
    }
    RaiseInvalidTimeStamp(bad);
  }
  // The conversion cuts off a fraction of a millisecond and does not round: 1.9 becomes 1.
  const Int64 ms = Int64(msecs);
  const Int64 days = ms / kMSecsPerDay;
  if (days > std::numeric_limits<Integer>::max()) throw EInvalidOp(SInvalidOp);
  return {Integer(ms % kMSecsPerDay), Integer(days)};
}

double TimeStampToMSecs(const TTimeStamp& ts) {
  ValidateTimeStamp(ts);
  // The product needs 64 bits, as 25 days already exceed an Integer in milliseconds. Date 1 with
  // Time 0 gives 86400000.
  return double(Int64(ts.Date) * kMSecsPerDay + ts.Time);
}

}  // namespace rtl
