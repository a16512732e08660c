// The platform's floating-point and currency text conversions.
//
// Doubles are written with at most 15 significant digits, as the platform
// writes its 64-bit floats. The routines without a settings argument use the
// process-wide `FormatSettings`.
#pragma once

#include "platform/rtl/RtlCurrency.h"
#include "platform/rtl/RtlFormatSettings.h"
#include "platform/rtl/RtlTypes.h"

namespace rtl {

enum class TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// Text of a float. NaN is "NAN" and the infinities "INF" / "-INF" in every
// format; a value that rounds to zero is written without a minus sign.
//  ffGeneral: the shortest text of at most `precision` significant digits;
//    scientific ("1,5E-7", exponent of at least `digits` digits) when the
//    value has more integer digits than `precision` or is below 0.0001.
//  ffExponent: "-d,dddE+ddd" with `precision` significant digits and at
//    least `digits` exponent digits.
//  ffFixed / ffNumber: `digits` decimals, ffNumber with thousand separators;
//    the general form when the value has more integer digits than `precision`.
//  ffCurrency: ffNumber placed with CurrencyString by CurrencyFormat /
//    NegCurrFormat.
// Digits are rounded half away from zero from the exact value of the double.
// FloatToStr = FloatToStrF(value, ffGeneral, 15, 0).
String FloatToStr(double value);
String FloatToStr(double value, const TFormatSettings& fs);
String FloatToStrF(double value, TFloatFormat format, int precision, int digits);
String FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                   const TFormatSettings& fs);
// Picture formats: "0", "#", ".", ",", "E+", "E-", "e+", "e-", quoted text
// and up to three ";"-separated sections (positive; negative; zero). A
// negative value whose section is missing or empty uses the first section
// with a leading minus, also when it rounds to zero ("-0"). An empty format
// gives the ffGeneral text.
String FormatFloat(StringView format, double value);
String FormatFloat(StringView format, double value, const TFormatSettings& fs);
// Appends what FormatFloat("0.#...#", value) writes with `places` places
// (1 to 10) and `decimalSeparator`, for the values that need no rounding:
// whole numbers and values of up to 4 places, below 10^15 in their digits
// (counts and amounts). False, with nothing appended, for any other value;
// FormatFloat then writes it.
bool TryAppendPlainDecimal(String& out, double value, int places, Char decimalSeparator);
String FormatCurr(StringView format, Currency value);
String FormatCurr(StringView format, Currency value, const TFormatSettings& fs);

// Text to float: optional blanks, sign, digits with the settings' decimal
// separator, optional exponent. Failures raise EConvertError
// "'%s' is not a valid floating point value".
double StrToFloat(StringView text);
double StrToFloat(StringView text, const TFormatSettings& fs);
double StrToFloatDef(StringView text, double def);
bool TryStrToFloat(StringView text, double& value);
bool TryStrToFloat(StringView text, double& value, const TFormatSettings& fs);

// Appends the FloatToStrF / CurrToStrF text to `out` (for text builders such
// as Format). `precision` caps at 15 significant digits for a double and 19
// for a Currency.
void AppendFloatText(String& out, double value, TFloatFormat format, int precision, int digits,
                     const TFormatSettings& fs);
void AppendCurrText(String& out, Currency value, TFloatFormat format, int precision, int digits,
                    const TFormatSettings& fs);

// Currency texts: CurrToStr is the ffGeneral text (no trailing zeros).
// StrToCurr reads like StrToFloat and rounds to four decimals, ties to even;
// a text outside the Currency range is invalid.
String CurrToStr(Currency value);
String CurrToStr(Currency value, const TFormatSettings& fs);
String CurrToStrF(Currency value, TFloatFormat format, int digits);
String CurrToStrF(Currency value, TFloatFormat format, int digits, const TFormatSettings& fs);
Currency StrToCurr(StringView text);
Currency StrToCurr(StringView text, const TFormatSettings& fs);
Currency StrToCurrDef(StringView text, Currency def);
bool TryStrToCurr(StringView text, Currency& value);
bool TryStrToCurr(StringView text, Currency& value, const TFormatSettings& fs);

}  // namespace rtl
