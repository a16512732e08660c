// The platform's locale format settings record.
//
// This system never reads the machine's locale: `TFormatSettings::Create()`
// gives fixed Slovak settings (decimal comma, no-break-space thousands,
// "d. M. yyyy" short dates, Slovak month and day names, euro currency), and
// `Invariant()` the platform's invariant settings. `FormatSettings` is the
// process-wide record that the routines without a settings argument use.
#pragma once

#include <array>

#include "platform/rtl/RtlTypes.h"

namespace rtl {

struct TFormatSettings {
  String CurrencyString;
  Byte CurrencyFormat = 0;
  Byte CurrencyDecimals = 2;
  Char DateSeparator = u'.';
  Char TimeSeparator = u':';
  Char ListSeparator = u';';
  String ShortDateFormat;
  String LongDateFormat;
  String TimeAMString;
  String TimePMString;
  String ShortTimeFormat;
  String LongTimeFormat;
  std::array<String, 12> ShortMonthNames;
  std::array<String, 12> LongMonthNames;
  std::array<String, 7> ShortDayNames;  // Sunday first
  std::array<String, 7> LongDayNames;
  Char ThousandSeparator = u'\u00A0';
  Char DecimalSeparator = u',';
  Word TwoDigitYearCenturyWindow = 50;
  Byte NegCurrFormat = 8;

  // The fixed Slovak settings this system runs with.
  static TFormatSettings Create();
  // The platform's invariant settings ("." decimal, "MM/dd/yyyy", English names).
  static TFormatSettings Invariant();
};

// The process-wide settings used where no settings record is passed.
extern TFormatSettings FormatSettings;

}  // namespace rtl
