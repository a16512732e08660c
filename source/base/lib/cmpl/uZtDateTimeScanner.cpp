// The date and time scanner.
#include "base/lib/cmpl/uZtDateTimeScanner.h"

#include <algorithm>

#include "base/lib/Core/uCoreFunc.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlDateTime.h"
#include "platform/rtl/RtlException.h"
#include "zt/zrl/iFormatSettings.h"

namespace zt {

namespace {

// Larger than any date or time part: a run of digits beyond it is read as
// this, so that it can never wrap into a valid part.
constexpr Int64 kScanTooLarge = Int64(1) << 40;
constexpr Int64 kScanWordMax = 0xFFFF;

// Accepts the ASCII digits alone, so that subtracting u'0' in ReadNumber gives a value from 0 to
// 9.
bool IsScanDigit(Char c) { return c >= u'0' && c <= u'9'; }

}  // namespace

// ---------------------------------------------------------------------------
// TZtDTFormatTokenizer

TZtDTFormatTokenizer::TZtDTFormatTokenizer(const String& format) : TZtCustomTokenizer(format) {
  // The rows stand in the order of TZtDTFormatToken, because Next casts the number of the matched
  // row straight to that enum; a new part needs its place in both.
  fTokens = {{u"Eof", u"$"},    {u"Day", u"d+"},     {u"Month", u"m+"},   {u"Year", u"y+"},
             {u"Hour", u"h+"},  {u"Minute", u"n+"},  {u"Seconds", u"s+"}, {u"Unimportant", u"."}};
}

TZtDTFormatToken TZtDTFormatTokenizer::Next(String& value) {
  const Integer token = TZtCustomTokenizer::Next(value);
  ZT_ASSERT_MSG(token >= dttEof && token <= dttUnImportant, u"uZtDateTimeScanner");
  // A character that no part takes matches nothing and would come again
  // for ever: the format ends there.
  if (value.empty()) return dttEof;
  return TZtDTFormatToken(token);
}

// ---------------------------------------------------------------------------
// TZtDateTimeScanner

TZtDateTimeScanner::TZtDateTimeScanner(const String& format, TZtDateTimeScannerOption option)
    : fFormat(format), fOption(option) {}

TZtDateTimeScanner::~TZtDateTimeScanner() = default;

// Leaves `position` behind the last digit read. When nothing is read, dtsoExact leaves it where it
// was, so the next format part tries the same character, while dtsoOrder has run it past the end,
// which also ends the loop in Scan.
Int64 TZtDateTimeScanner::ReadNumber(const String& text, Integer& position) const {
  const Integer length = Integer(text.size());
  if (fOption == dtsoOrder) {
    while (position <= length && !IsScanDigit(text[size_t(position - 1)])) ++position;
    if (position > length) return -1;
  }
  if (position > length || !IsScanDigit(text[size_t(position - 1)])) return -1;
  Int64 value = 0;
  while (position <= length && IsScanDigit(text[size_t(position - 1)])) {
    // Once the limit is reached the value stays there while the remaining digits are still
    // consumed, so the next part does not start inside this number. Below the limit, value * 10 +
    // 9 still fits an Int64.
    if (value < kScanTooLarge) value = std::min(kScanTooLarge, value * 10 + (text[size_t(position - 1)] - u'0'));
    ++position;
  }
  return value;
}

// Moves `position` only on a match, so a caller can try one name after another from the same
// place.
bool TZtDateTimeScanner::MatchText(const String& name, const String& text, Integer& position) const {
  // An empty name would match anywhere without reading anything.
  if (name.empty() || position < 1 || position > Integer(text.size()) + 1) return false;
  const size_t at = text.find(name, size_t(position - 1));
  if (at == String::npos) return false;
  if (fOption == dtsoExact && at != size_t(position - 1)) return false;
  // Turns the 0-based find result into the 1-based place after the name: "Mar" found at 3 gives 3
  // + 3 + 1 = 7.
  position = Integer(at + name.size()) + 1;
  return true;
}

// Tries the months in calendar order, the short name before the long one, and answers with the
// first that matches; -1 leaves the month unread for Scan.
Int64 TZtDateTimeScanner::ReadMonthName(const String& text, Integer& position) const {
  const TFormatSettings& settings = ZRLFormatSettings::Current();
  for (Integer month = 1; month <= 12; ++month) {
    if (MatchText(settings.ShortMonthNames[size_t(month - 1)], text, position)) return month;
    if (MatchText(settings.LongMonthNames[size_t(month - 1)], text, position)) return month;
  }
  return -1;
}

// Each part starts at -1, meaning not read. With "d.m.yyyy" and "5.3.2024" in dtsoExact, the day 5
// leaves position 2, the dot 3, the month 3 leaves 4, the dot 5, and the year 2024 leaves 9, past
// the length of 8, which ends the loop.
bool TZtDateTimeScanner::Scan(const String& text, TDateTime& dateTime) {
  const TFormatSettings& settings = ZRLFormatSettings::Current();
  TZtDTFormatTokenizer tokenizer(fFormat);
  Int64 year = -1, month = -1, day = -1, hour = -1, minute = -1, second = -1;
  Integer position = 1;
  const Integer length = Integer(text.size());
  // The shorter of text and format ends the walk; parts not reached keep their -1.
  while (position <= length) {
    String part;
    const TZtDTFormatToken token = tokenizer.Next(part);
    if (token == dttEof) break;
    const size_t letters = part.size();
    switch (token) {
      case dttD:
        if (letters <= 2) day = ReadNumber(text, position);
        else if (fOption == dtsoExact) position += Integer(letters);
        break;
      case dttM:
        // January alone is compared: equal short and long names are taken as the sign that the
        // locale's month names are numbers.
        if (letters <= 2) month = ReadNumber(text, position);
        else if (letters == 3 && settings.ShortMonthNames[0] == settings.LongMonthNames[0])
          month = ReadNumber(text, position);
        else month = ReadMonthName(text, position);
        break;
      case dttY: year = ReadNumber(text, position); break;
      case dttH: hour = ReadNumber(text, position); break;
      case dttN: minute = ReadNumber(text, position); break;
      case dttS: second = ReadNumber(text, position); break;
      case dttUnImportant:
        // In dtsoOrder nothing is skipped here, because ReadNumber passes over the separators
        // itself.
        if (fOption == dtsoExact) ++position;
        break;
      case dttEof: break;
    }
  }
  // Has to come before the encoding: `part` checks only the upper limit, and -1 would become 65535
  // as a Word.
  if (second < 0) second = 0;
  try {
    // A part too large for the encoding's arguments would wrap into a valid
    // one: it is rejected as the encoding rejects its out-of-range values.
    auto part = [](Int64 v) -> Word {
      // For example, month 65537 would otherwise wrap to 1 and be read as January.
      if (v > kScanWordMax) throw rtl::EConvertError(rtl::SDateEncodeError);
      return Word(v);
    };
    // These checks also keep an unread -1 away from `part`. An hour without a minute, or the
    // reverse, is dropped and the date stands alone.
    if (year >= 0 && month >= 0 && day >= 0) {
      if (hour < 0 || minute < 0)
        dateTime = rtl::EncodeDate(part(year), part(month), part(day));
      else
        dateTime = rtl::EncodeDateTime(part(year), part(month), part(day), part(hour), part(minute), part(second), 0);
    } else if (hour >= 0 && minute >= 0) {
      dateTime = rtl::EncodeTime(part(hour), part(minute), part(second), 0);
    }
  } catch (const rtl::EConvertError&) {
    // The encoding throws before the assignment, so `dateTime` still holds the caller's value.
    return false;
  }
  return true;
}

TDateTime TZtDateTimeScanner::ConvertDateTimeFormat(const String& text, const String& format,
                                                    TZtDateTimeScannerOption option) {
  TZtDateTimeScanner scanner(format, option);
  // Scan answers true even when it read nothing whole, so this starting value is what makes such a
  // text give the null date.
  TDateTime result = CFxDate::NullDate();
  if (!scanner.Scan(text, result)) return CFxDate::NullDate();
  return result;
}

TDateTime TZtDateTimeScanner::ConvertDateTime(const String& text, TZtDateTimeScannerOption option) {
  const TFormatSettings settings = ZRLFormatSettings::New();
  // Only the time half is rewritten, in a local copy: "h:mm" becomes "h:nn". Left as "m", the
  // minutes would be read as a month and replace the one from the date.
  String time = settings.ShortTimeFormat;
  for (Char& c : time)
    if (c == u'm' || c == u'M') c = u'n';
  return ConvertDateTimeFormat(text, settings.ShortDateFormat + u" " + time, option);
}

}  // namespace zt
