// The framework's date and time texts, time-zone conversion, durations and
// month arithmetic.
#include "zt/zrl/iDateTime.h"

#include "platform/rtl/RtlThreadLocal.h"

#include <time.h>

#include <cmath>
#include <memory>

#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlDateTime.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlFloat.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlLocale.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iFormatSettings.h"
#include "zt/zrl/iZRLFloats.h"
#include "zt/zrl/uThreadVars.h"

namespace zt {

namespace {

// ---- the thread's settings --------------------------------------------------

thread_local TFormatSettings* tDateSettings = nullptr;

void DropThreadDateSettings() { rtl::ReleaseThreadObject(tDateSettings); }

// ---- exact millisecond arithmetic --------------------------------------------
// A date-time as milliseconds on one line (day d starts at d x 86400000), so
// that adding an offset also works for the dates before 1899, whose time of
// day counts forward from midnight although the value is negative.

constexpr Int64 kMSecsPerDay = 86400000;
constexpr Int64 kUnixEpochDays = 25569;  // 1 January 1970

Int64 FloorDiv(Int64 a, Int64 b) {
  const Int64 q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

Int64 ToLinearMs(TDateTime value) {
  const long double ms = static_cast<long double>(value) * 86400000.0L;
  if (!(ms > -4.0e17L && ms < 4.0e17L)) throw EInvalidOp(SInvalidOp);
  const Int64 t = std::llrint(ms);  // nearest, ties to even, as the platform decodes
  const Int64 days = t / kMSecsPerDay;
  const Int64 time = t < 0 ? -(t % kMSecsPerDay) : t % kMSecsPerDay;
  return days * kMSecsPerDay + time;
}

TDateTime FromLinearMs(Int64 linear) {
  const Int64 days = FloorDiv(linear, kMSecsPerDay);
  const double time = double(linear - days * kMSecsPerDay) / double(kMSecsPerDay);
  return days >= 0 ? double(days) + time : double(days) - time;
}

// ---- time zone ----------------------------------------------------------------

struct TZoneAt {
  long Offset;  // seconds east of UTC
  bool Daylight;
};

TZoneAt ZoneAtUtc(Int64 unixSeconds) {
  const time_t t = time_t(unixSeconds);
  tm lt{};
  if (localtime_r(&t, &lt) == nullptr) return {0, false};
  return {lt.tm_gmtoff, lt.tm_isdst > 0};
}

// The offset that applies to a wall-clock time (given as seconds on the
// same scale as Unix time): the candidates are the offsets in force a day
// before, at, and a day after; a candidate is valid when the instant it
// gives shows that same offset. Several valid: the standard-time one; none
// (a skipped hour): the standard-time candidate.
long OffsetForLocal(Int64 wallSeconds) {
  const Int64 probes[] = {wallSeconds - 86400, wallSeconds, wallSeconds + 86400};
  bool found = false;
  TZoneAt best{0, true};
  TZoneAt fallback{0, true};
  bool haveFallback = false;
  for (const Int64 probe : probes) {
    const TZoneAt candidate = ZoneAtUtc(probe);
    if (!haveFallback || (fallback.Daylight && !candidate.Daylight)) {
      fallback = candidate;
      haveFallback = true;
    }
    const TZoneAt check = ZoneAtUtc(wallSeconds - candidate.Offset);
    if (check.Offset != candidate.Offset) continue;
    if (!found || (best.Daylight && !check.Daylight)) {
      best = check;
      found = true;
    }
  }
  return found ? best.Offset : fallback.Offset;
}

Int64 UnixSecondsOf(Int64 linearMs) {
  return FloorDiv(linearMs - kUnixEpochDays * kMSecsPerDay, 1000);
}

// ---- reading dates ---------------------------------------------------------------

struct TToday {
  Integer Year, Month;
};

TToday Today() {
  Word y, m, d;
  DecodeDate(rtl::Date(), y, m, d);
  return {y, m};
}

bool ValidParts(Integer y, Integer m, Integer d) {
  return y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 &&
         d <= DaysInAMonth(Word(y), Word(m));
}

bool SameLetter(Char a, Char letter) { return AsciiUpper(a) == letter; }

// The first run of `count` times `letter` in the format, ignoring case
// (0-based; npos when there is none).
size_t FindRun(StringView format, Char letter, size_t count) {
  if (count == 0 || format.size() < count) return StringView::npos;
  for (size_t i = 0; i + count <= format.size(); ++i) {
    size_t k = 0;
    while (k < count && SameLetter(format[i + k], letter)) ++k;
    if (k == count) return i;
  }
  return StringView::npos;
}

Integer MonthByName(StringView text, const TFormatSettings& fs) {
  for (size_t m = 0; m < 12; ++m) {
    const StringView name = fs.LongMonthNames[m];
    if (AnsiSameText(text, name.substr(0, std::min(name.size(), text.size())))) return Integer(m + 1);
  }
  return -1;
}

// What the mask reading answers for a field the text gives unreadably: not
// a number of the field, nor the "not written" of a blank field.
constexpr Integer kUnreadable = -1000000;

// One field of the mask reading; see TryStrToDateFmt. `written` (if given)
// gets the number of characters the text gives the field. A number field
// holds ASCII digits only, with blanks around them but not between them
// ("2 24" is a digit cleared, not the year 224); the year, whose number of
// digits decides its century, takes no blank before its digits either
// (" 024" is no three-digit year). Such a field is kUnreadable.
Integer MaskField(StringView format, StringView s, Char letter, size_t runLength, Integer initial,
                  Integer blankValue, const TFormatSettings& fs, size_t* written = nullptr) {
  size_t p = FindRun(format, letter, runLength);
  if (p == StringView::npos) return initial;
  String collected;
  bool blankBefore = false, blankAfter = false, gap = false;
  for (; p < format.size() && p < s.size() && SameLetter(format[p], letter); ++p) {
    if (s[p] == u' ') {
      (collected.empty() ? blankBefore : blankAfter) = true;
      continue;
    }
    if (blankAfter) gap = true;
    collected += s[p];
  }
  if (written) *written = collected.size();
  if (collected.empty()) return blankValue;
  if (runLength >= 2) return MonthByName(collected, fs);
  if (gap || (blankBefore && SameLetter(letter, u'Y'))) return kUnreadable;
  Integer v = 0;
  for (const Char c : collected) {
    if (!IsAsciiDigit(c) || v > 99999) return kUnreadable;
    v = v * 10 + (c - u'0');
  }
  return v;
}

// Whether the text stands where the format puts its fields: at every place
// the format has no field letter, the text has no digit and no blank (any
// separator: "12/03/2024" under "dd.mm.yyyy"). A text laid out so is read
// by the mask alone: a field it gives unreadably is no date.
// The text must reach a place of a separator, and no field of it holds a
// separator of the format or the date separator ("3.12" under "yyyy-mm-dd"
// is read freely).
bool LaidOutAsMask(StringView format, StringView s, Char dateSeparator) {
  bool separated = false;
  for (size_t i = 0; i < s.size() && i < format.size(); ++i) {
    const Char f = format[i];
    if (SameLetter(f, u'D') || SameLetter(f, u'M') || SameLetter(f, u'Y')) {
      if (s[i] == dateSeparator) return false;
      for (const Char g : format)
        if (g == s[i] && !SameLetter(g, u'D') && !SameLetter(g, u'M') && !SameLetter(g, u'Y')) return false;
      continue;
    }
    if (IsAsciiDigit(s[i]) || s[i] == u' ') return false;
    separated = true;
  }
  return separated;
}

class TDateScanner {
 public:
  explicit TDateScanner(StringView s) : fS(s) {}

  bool AtEnd() const { return fPos >= fS.size(); }
  void SkipBlanks() {
    while (fPos < fS.size() && fS[fPos] == u' ') ++fPos;
  }
  void SkipToDigit() {
    while (fPos < fS.size() && !IsAsciiDigit(fS[fPos])) ++fPos;
  }
  bool Number(Integer& n, size_t* digits = nullptr) {
    size_t i = fPos;
    Integer v = 0;
    while (i < fS.size() && IsAsciiDigit(fS[i]) && v < 1000) v = v * 10 + (fS[i++] - u'0');
    if (i == fPos) return false;
    if (digits) *digits = i - fPos;
    fPos = i;
    n = v;
    return true;
  }
  bool Char_(Char c) {
    if (fPos < fS.size() && fS[fPos] == c) {
      ++fPos;
      return true;
    }
    return false;
  }

 private:
  StringView fS;
  size_t fPos = 0;
};

bool FreeScan(StringView format, StringView s, const TFormatSettings& fs, Integer& y, Integer& m,
              Integer& d) {
  TDateScanner sc(s);
  if (!fs.ShortDateFormat.empty() && (fs.ShortDateFormat[0] == u'g' || fs.ShortDateFormat[0] == u'G'))
    sc.SkipToDigit();
  Integer n1, n2, n3;
  size_t l1 = 0, l3 = 0;
  sc.SkipBlanks();
  if (!sc.Number(n1, &l1)) return false;
  sc.SkipBlanks();
  if (!sc.Char_(fs.DateSeparator)) return false;
  sc.SkipBlanks();
  if (!sc.Number(n2)) return false;
  sc.SkipBlanks();
  const TZtDateOrder order = CFxDateTime::DateOrder(format);
  const Integer currentYear = Today().Year;
  if (sc.Char_(fs.DateSeparator)) {
    sc.SkipBlanks();
    if (!sc.Number(n3, &l3)) return false;
    size_t yearDigits = l3;
    switch (order) {
      case doMDY:
        m = n1, d = n2, y = n3;
        break;
      case doDMY:
        d = n1, m = n2, y = n3;
        break;
      default:
        y = n1, m = n2, d = n3, yearDigits = l1;
        break;
    }
    y = CFxDateTime::ExpandYear(y, currentYear, yearDigits);
  } else {
    y = currentYear;
    if (order == doDMY) d = n1, m = n2;
    else m = n1, d = n2;
  }
  sc.SkipBlanks();
  sc.Char_(fs.DateSeparator);
  sc.SkipBlanks();
  return ValidParts(y, m, d) && sc.AtEnd();
}

// ---- ISO 8601 fields -----------------------------------------------------------

// Characters from..from+count-1 (1-based) as a number: nothing there is 0,
// anything else must be an integer (EConvertError otherwise).
Integer Field(StringView text, size_t from, size_t count) {
  if (from > text.size()) return 0;
  return StrToInt(text.substr(from - 1, count));
}

[[noreturn]] void RaiseEncode(const char16_t* message) { throw EConvertError(message); }

TDateTime IsoDate(Integer y, Integer m, Integer d) {
  if (y < 0 || y > 0xFFFF || m < 0 || m > 0xFFFF || d < 0 || d > 0xFFFF) RaiseEncode(SDateEncodeError);
  return EncodeDate(Word(y), Word(m), Word(d));
}

TDateTime IsoTime(Integer h, Integer n, Integer s, Integer ms) {
  if (h < 0 || h > 0xFFFF || n < 0 || n > 0xFFFF || s < 0 || s > 0xFFFF || ms < 0 || ms > 0xFFFF)
    RaiseEncode(STimeEncodeError);
  return EncodeTime(Word(h), Word(n), Word(s), Word(ms));
}

}  // namespace

// ---------------------------------------------------------------------------
// Settings and the format-bound conversions

const TFormatSettings& CFxDateTime::ThreadSettings() {
  if (!tDateSettings) rtl::ThreadObject(tDateSettings) = ZRLFormatSettings::New();
  return *tDateSettings;
}

String CFxDateTime::FormatDateTime(StringView format, TDateTime value) {
  return rtl::FormatDateTime(format, value, ZRLFormatSettings::Current());
}

String CFxDateTime::DateTimeToStr(TDateTime value) {
  return rtl::DateTimeToStr(value, ZRLFormatSettings::Current());
}

TDateTime CFxDateTime::StrToDateTime(StringView s) {
  return rtl::StrToDateTime(s, ZRLFormatSettings::Current());
}

TDateTime CFxDateTime::StrToDateTimeDef(StringView s, TDateTime def) {
  TDateTime v;
  return rtl::TryStrToDateTime(s, v, ZRLFormatSettings::Current()) ? v : def;
}

bool CFxDateTime::TryStrToDateTime(StringView s, TDateTime& value) {
  return rtl::TryStrToDateTime(s, value, ZRLFormatSettings::Current());
}

String CFxDateTime::ToStr(TDateTime value) {
  const TFormatSettings& fs = ThreadSettings();
  return FormatDateTime(fs.ShortDateFormat + u" " + fs.LongTimeFormat, value);
}

// ---------------------------------------------------------------------------
// Locale defaults

TZtDateOrder CFxDateTime::DateOrder(StringView format) {
  for (const Char c : format) {
    switch (AsciiUpper(c)) {
      case u'D':
        return doDMY;
      case u'E':
      case u'Y':
        return doYMD;
      case u'M':
        return doMDY;
      default:
        break;
    }
  }
  return doDMY;
}

String CFxDateTime::DefDateFormat() {
  const Char separator = ZRLFormatSettings::Current().DateSeparator;
  switch (DateOrder(ThreadSettings().ShortDateFormat)) {
    case doMDY:
      return rtl::Format(u"MM%0:sDD%0:sYYYY", {separator});
    case doYMD:
      return rtl::Format(u"YYYY%0:sMM%0:sDD", {separator});
    default:
      return rtl::Format(u"DD%0:sMM%0:sYYYY", {separator});
  }
}

String CFxDateTime::DefDateMask(Char blanksChar) {
  String mask = DateOrder(ThreadSettings().ShortDateFormat) == doYMD ? u"!9999/99/99;1;"
                                                                       : u"!99/99/9999;1;";
  mask += blanksChar;
  return mask;
}

bool CFxDateTime::ValidDate(TDateTime date) {
  try {
    Word y, m, d;
    DecodeDate(date, y, m, d);
    return ValidParts(y, m, d);
  } catch (const Exception&) {
    return false;  // no number
  }
}

Integer CFxDateTime::ExpandYear(Integer year, Integer currentYear, size_t digits) {
  if (year == -1) return currentYear;
  if (year >= 100 || digits > 2) return year;
  const Integer low = currentYear - CenturyWindow;
  Integer y = year + low / 100 * 100;
  if (y < low) y += 100;
  return y;
}

// ---------------------------------------------------------------------------
// Parsing by a format

bool CFxDateTime::TryStrToDateFmt(StringView dateFormat, StringView s, TDateTime& date) {
  if (s.empty()) {
    date = 0;
    return true;
  }
  try {
    const TFormatSettings& fs = ThreadSettings();
    Integer y = 0, m = 0, d = 0;
    bool valid = false;
    if (s.size() <= dateFormat.size()) {
      const TToday today = Today();
      m = MaskField(dateFormat, s, u'M', 3, 0, -1, fs);
      if (m == 0) m = MaskField(dateFormat, s, u'M', 1, 0, today.Month, fs);
      d = MaskField(dateFormat, s, u'D', 1, 1, -1, fs);
      size_t yearDigits = 0;
      const Integer year = MaskField(dateFormat, s, u'Y', 1, today.Year, -1, fs, &yearDigits);
      if (year == kUnreadable || m == kUnreadable || d == kUnreadable) {
        if (LaidOutAsMask(dateFormat, s, fs.DateSeparator)) return false;
      } else {
        y = ExpandYear(year, today.Year, yearDigits);
        valid = ValidParts(y, m, d);
      }
    }
    if (!valid && !FreeScan(dateFormat, s, fs, y, m, d)) return false;
    return TryEncodeDate(Word(y), Word(m), Word(d), date);
  } catch (const Exception&) {
    return false;
  }
}

TDateTime CFxDateTime::StrToDateFmt(StringView dateFormat, StringView s) {
  TDateTime date;
  if (!TryStrToDateFmt(dateFormat, s, date))
    throw EConvertError(rtl::Format(SInvalidDateTime, {s}));
  return date;
}

TDateTime CFxDateTime::StrToDateFmt(StringView s) {
  return StrToDateFmt(ThreadSettings().ShortDateFormat, s);
}

TDateTime CFxDateTime::StrToDateFmtDef(StringView dateFormat, StringView s, TDateTime def) {
  TDateTime date;
  return TryStrToDateFmt(dateFormat, s, date) ? date : std::trunc(def);
}

// ---------------------------------------------------------------------------
// Interchange texts

String CFxDateTime::DateTimeToISO8601(TDateTime value) {
  const TDateTime utc = DateTimeLocal2UTC(value);
  return FormatDateTime(u"yyyy-mm-dd", utc) + u"T" + FormatDateTime(u"hh:mm:ss.zzz", utc) + u"Z";
}

TDateTime CFxDateTime::ISO8601ToDateTime(StringView text) {
  StringView datePart = text;
  StringView timePart = u"00:00:00.000";
  const size_t t = text.find(u'T');
  if (t != StringView::npos) {
    datePart = text.substr(0, t);
    timePart = text.substr(t + 1);
  }
  bool isUtc = false;
  Int64 offsetMs = 0;
  const size_t z = timePart.find(u'Z');
  if (z != StringView::npos) {
    timePart = timePart.substr(0, z);
    isUtc = true;
  } else {
    size_t at = timePart.find(u'+');
    Int64 sign = -1;
    if (at == StringView::npos) {
      at = timePart.find(u'-');
      sign = 1;
    }
    if (at != StringView::npos) {
      const StringView offset = timePart.substr(at + 1);
      const Integer hours = Field(offset, 1, 2);
      const Integer minutes =
          offset.find(u':') != StringView::npos ? Field(offset, 4, 2) : Field(offset, 3, 2);
      offsetMs = sign * (Int64(hours) * 3600000 + Int64(minutes) * 60000);
      timePart = timePart.substr(0, at);
      isUtc = true;
    }
  }
  TDateTime date;
  if (datePart.find(u'-') != StringView::npos)
    date = IsoDate(Field(datePart, 1, 4), Field(datePart, 6, 2), Field(datePart, 9, 2));
  else
    date = IsoDate(Field(datePart, 1, 4), Field(datePart, 5, 2), Field(datePart, 7, 2));
  TDateTime time;
  if (timePart.find(u':') != StringView::npos)
    time = IsoTime(Field(timePart, 1, 2), Field(timePart, 4, 2), Field(timePart, 7, 2),
                   Field(timePart, 10, 3));
  else
    time = IsoTime(Field(timePart, 1, 2), Field(timePart, 3, 2), Field(timePart, 5, 2),
                   Field(timePart, 8, 3));
  TDateTime value = date >= 0 ? date + time : date - time;
  if (offsetMs != 0) value = FromLinearMs(ToLinearMs(value) + offsetMs);
  return isUtc ? DateTimeUTC2Local(value) : value;
}

bool CFxDateTime::IsISO8601DateTime(StringView text) {
  if (text.size() < 8 || !IsAsciiDigit(text[0])) return false;
  try {
    ISO8601ToDateTime(text);
    return true;
  } catch (const Exception&) {
    return false;
  }
}

String CFxDateTime::DateTimeToJsonDate(TDateTime value) {
  const double n = (DateTimeLocal2UTC(value) - double(kUnixEpochDays)) * 86400000.0;
  return u"/Date(" + rtl::FloatToStr(n) + u")/";
}

TDateTime CFxDateTime::JsonDateToDateTime(StringView text) {
  const String t = rtl::Trim(text);
  constexpr StringView kOpen = u"/Date(";
  constexpr StringView kClose = u")/";
  const StringView v(t);
  if (v.size() < kOpen.size() + kClose.size() || v.substr(0, kOpen.size()) != kOpen ||
      v.substr(v.size() - kClose.size()) != kClose)
    return 0;
  const double ms = rtl::StrToFloat(v.substr(kOpen.size(), v.size() - kOpen.size() - kClose.size()));
  return DateTimeUTC2Local(ms / 86400000.0 + double(kUnixEpochDays));
}

// ---------------------------------------------------------------------------
// Time zones

TDateTime CFxDateTime::DateTimeLocal2UTC(TDateTime local) {
  if (local == 0) return 0;
  const Int64 linear = ToLinearMs(local);
  return FromLinearMs(linear - Int64(OffsetForLocal(UnixSecondsOf(linear))) * 1000);
}

TDateTime CFxDateTime::DateTimeUTC2Local(TDateTime utc) {
  if (utc == 0) return 0;
  const Int64 linear = ToLinearMs(utc);
  return FromLinearMs(linear + Int64(ZoneAtUtc(UnixSecondsOf(linear)).Offset) * 1000);
}

// ---------------------------------------------------------------------------
// Durations

String CFxDateTime::FormatDurationInS(double durationInS, Integer precision, bool doubleDigitHour) {
  if (durationInS < 0) return u"-" + FormatDurationInS(-durationInS, precision, false);
  const Integer p = precision < 0 ? 0 : (precision > 4 ? 4 : precision);
  Int64 seconds;
  Int64 fraction = 0;
  if (p > 0) {
    seconds = ZRLFloat::RoundToInt(std::trunc(durationInS));  // EInvalidOp when out of range
    const Int64 scale = Int64(ZRLFloat::IntPower(10, p));
    fraction = ZRLFloat::RoundToInt(ZRLFloat::Frac(durationInS) * double(scale));
    if (fraction >= scale) {  // 0.99996 at four places is one more second, not ",10000"
      fraction -= scale;
      ++seconds;
    }
  } else {
    seconds = ZRLFloat::RoundToInt(durationInS);
  }
  const Int64 h = seconds / 3600;
  const Int64 m = seconds % 3600 / 60;
  const Int64 s = seconds % 60;
  const TFormatSettings& fs = ThreadSettings();
  const Char ts = fs.TimeSeparator;
  const Char ds = fs.DecimalSeparator;
  if (p > 0)
    return rtl::Format(doubleDigitHour ? u"%0:.2d%5:1.1s%1:.2d%5:1.1s%2:.2d%6:1.1s%3:.*d"
                                       : u"%0:d%5:1.1s%1:.2d%5:1.1s%2:.2d%6:1.1s%3:.*d",
                       {h, m, s, int(p), fraction, ts, ds});
  return rtl::Format(doubleDigitHour ? u"%0:.2d%3:1.1s%1:.2d%3:1.1s%2:.2d"
                                     : u"%0:d%3:1.1s%1:.2d%3:1.1s%2:.2d",
                     {h, m, s, ts});
}

String CFxDateTime::FormatDurationInDateTime(TDateTime duration, Integer precision) {
  return FormatDurationInS(duration * 86400, precision, false);
}

// ---------------------------------------------------------------------------
// Month arithmetic

TDateTime CFxDateTime::IncMonth(TDateTime value, Integer numberOfMonths) {
  return rtl::IncMonth(value, numberOfMonths);
}

TDateTime CFxDateTime::IncMonthWithCorrectLastDay(TDateTime value, Integer numberOfMonths,
                                                  TDateTime templateDateTime) {
  TDateTime r = IncMonth(value, numberOfMonths);
  Word ry, rm, rd, ty, tm_, td;
  DecodeDate(r, ry, rm, rd);
  DecodeDate(templateDateTime, ty, tm_, td);
  const Word last = DaysInAMonth(ry, rm);
  if (rd < td && rd < last) {
    const Word target = td < last ? td : last;
    r = FromLinearMs(ToLinearMs(r) + Int64(target - rd) * kMSecsPerDay);
  }
  return r;
}

TDateTime CFxDateTime::FindNextDate(TDateTime startDate, Integer numberOfMonths,
                                    TDateTime actualDate) {
  if (actualDate == 0) actualDate = rtl::Now();
  TDateTime v = startDate;
  if (v <= actualDate) ZT_ASSERT(numberOfMonths > 0);  // would never get past actualDate
  while (v <= actualDate) v = IncMonthWithCorrectLastDay(v, numberOfMonths, startDate);
  return v;
}

// ---------------------------------------------------------------------------
// Unit

void InitializeDateTime() { RegisterThreadVarFinalizer(DropThreadDateSettings); }

void FinalizeDateTime() { UnregisterThreadVarFinalizer(DropThreadDateSettings); }

}  // namespace zt
