// Reading a date, a time or both out of what the user typed, by a display
// format such as the short date format.
//
// `TZtDTFormatTokenizer` splits the format into its parts: runs of d, m, y,
// h, n and s (ignoring case, so minutes are written "n") and any other
// single character. `TZtDateTimeScanner` walks the format over the text:
// with `dtsoExact` the text follows the format character by character
// (each other format character passes over exactly one character of the
// text, whatever it is); with `dtsoOrder` only the order of the numbers
// counts and whatever lies between them is passed over. A day written with
// three letters or more (a day name) is not read; a month of three letters
// or more is read as a month name (short or long, case-sensitively) unless
// the locale's month names are numbers.
//
// The result: the date of year, month and day when all three were read,
// with the time when hour and minute were read too; else the time when hour
// and minute were read (seconds default to 0). Numbers are taken as they
// stand: a two-digit year is that year of the first century.
//
// Bad input: values that the date or time encoding rejects (month 13,
// 31 February, year 0, hour 24) and numbers too large for a date part make
// `Scan` answer false, never a wrapped value; the class methods then give
// the null date. A text with neither a whole date nor a whole time gives
// the null date as well.
//
// Threads: a scanner is used by one thread; the format settings are the
// calling thread's.
#pragma once

#include <memory>

#include "base/lib/Core/uTokenizer.h"
#include "platform/rtl/RtlTypes.h"

namespace zt {

enum TZtDTFormatToken : Byte { dttEof, dttD, dttM, dttY, dttH, dttN, dttS, dttUnImportant };

enum TZtDateTimeScannerOption : Byte { dtsoExact, dtsoOrder };

class TZtDTFormatTokenizer : public TZtCustomTokenizer {
 public:
  explicit TZtDTFormatTokenizer(const String& format);
  // The next part of the format and its text; dttEof at the end of the
  // format, and for a character no part takes (a line break).
  TZtDTFormatToken Next(String& value);
};

class TZtDateTimeScanner : public TObject {
 public:
  TZtDateTimeScanner(const String& format, TZtDateTimeScannerOption option);
  ~TZtDateTimeScanner() override;
  TZtDateTimeScanner(const TZtDateTimeScanner&) = delete;
  TZtDateTimeScanner& operator=(const TZtDateTimeScanner&) = delete;

  // Reads `text` (see the top). False when the encoding rejects the values
  // read; true otherwise, `dateTime` then holding the date, the date and
  // time, or the time read - and left as it was when the text held neither
  // a whole date nor a whole time. Other errors pass on.
  bool Scan(const String& text, TDateTime& dateTime);

  // The value of `text` read by `format`; the null date when it cannot be
  // read (see the top).
  static TDateTime ConvertDateTimeFormat(const String& text, const String& format,
                                         TZtDateTimeScannerOption option);
  // The same by the thread's short date format, a blank and its short time
  // format with every "m" (either case) made "n".
  static TDateTime ConvertDateTime(const String& text, TZtDateTimeScannerOption option);

 private:
  // A run of digits at `position` (1-based; in dtsoOrder after passing over
  // non-digits); -1 when there is none. Runs too long for a date part give
  // a value above any date part.
  Int64 ReadNumber(const String& text, Integer& position) const;
  Int64 ReadMonthName(const String& text, Integer& position) const;
  bool MatchText(const String& name, const String& text, Integer& position) const;

  String fFormat;
  TZtDateTimeScannerOption fOption;
};

}  // namespace zt
