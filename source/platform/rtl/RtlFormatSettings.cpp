// The fixed Slovak format settings, the invariant settings and the
// process-wide `FormatSettings` record.
#include "platform/rtl/RtlFormatSettings.h"

namespace rtl {

// Both settings records are built field by field from constants, so their content does not depend
// on the machine. FormatSettings is filled from the first one at start-up and stays an ordinary
// writable record, which routines without a settings argument read. Each call returns a new
// record, so a caller can change its own without touching the shared one.
TFormatSettings TFormatSettings::Create() {
  TFormatSettings fs;
  fs.CurrencyString = u"\u20AC";
  fs.CurrencyFormat = 3;  // "1 €"
  fs.NegCurrFormat = 8;   // "-1 €"
  fs.CurrencyDecimals = 2;
  fs.DecimalSeparator = u',';
  // The no-break space keeps a grouped number from being split at a line end.
  fs.ThousandSeparator = u'\u00A0';
  fs.DateSeparator = u'.';
  fs.TimeSeparator = u':';
  fs.ListSeparator = u';';
  fs.ShortDateFormat = u"d. M. yyyy";
  fs.LongDateFormat = u"d. MMMM yyyy";
  fs.ShortTimeFormat = u"H:mm";
  fs.LongTimeFormat = u"H:mm:ss";
  fs.TimeAMString = u"AM";
  fs.TimePMString = u"PM";
  fs.TwoDigitYearCenturyWindow = 50;
  fs.LongMonthNames = {u"január", u"február", u"marec", u"apríl", u"máj", u"jún",
                       u"júl", u"august", u"september", u"október", u"november", u"december"};
  fs.ShortMonthNames = {u"jan", u"feb", u"mar", u"apr", u"máj", u"jún",
                        u"júl", u"aug", u"sep", u"okt", u"nov", u"dec"};
  // Sunday stands at index 0 here and in the short names, so both lists must keep the same order.
  fs.LongDayNames = {u"nedeľa", u"pondelok", u"utorok", u"streda",
                     u"štvrtok", u"piatok", u"sobota"};
  fs.ShortDayNames = {u"ne", u"po", u"ut", u"st", u"št", u"pi", u"so"};
  return fs;
}

// Fills the same fields as Create and leaves FormatSettings as it is; pass the result to a call
// that needs text independent of the Slovak settings, such as a decimal point.
TFormatSettings TFormatSettings::Invariant() {
  TFormatSettings fs;
  fs.CurrencyString = u"\u00A4";
  fs.CurrencyFormat = 0;  // "¤1"
  fs.NegCurrFormat = 0;   // "(¤1)"
  fs.CurrencyDecimals = 2;
  fs.DecimalSeparator = u'.';
  fs.ThousandSeparator = u',';
  fs.DateSeparator = u'/';
  fs.TimeSeparator = u':';
  fs.ListSeparator = u',';
  fs.ShortDateFormat = u"MM/dd/yyyy";
  fs.LongDateFormat = u"dddd, dd MMMM yyyy";
  fs.ShortTimeFormat = u"HH:mm";
  fs.LongTimeFormat = u"HH:mm:ss";
  fs.TimeAMString = u"AM";
  fs.TimePMString = u"PM";
  fs.TwoDigitYearCenturyWindow = 50;
  fs.LongMonthNames = {u"January", u"February", u"March", u"April", u"May", u"June",
                       u"July", u"August", u"September", u"October", u"November", u"December"};
  fs.ShortMonthNames = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                        u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
  fs.LongDayNames = {u"Sunday", u"Monday", u"Tuesday", u"Wednesday",
                     u"Thursday", u"Friday", u"Saturday"};
  fs.ShortDayNames = {u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"};
  return fs;
}

// Built ahead of the ordinary static objects of every other unit, so that
// their constructors may already format text.
__attribute__((init_priority(200))) TFormatSettings FormatSettings = TFormatSettings::Create();

}  // namespace rtl
