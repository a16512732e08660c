// `ZRLFloat`: how the framework compares, rounds and divides its
// double-precision amounts at a stated number of decimal places, and how it
// converts them to and from text with an explicit decimal separator.
//
// Amounts are never compared with the plain relational operators: two values
// are equal at p places when they round (half away from zero) to the same
// p-place value. Rounding works on the exact double it is given; its tie tests
// carry a tolerance of 1e-7 of a step, so that a value such as 2.675 (stored
// as 2.67499999999999982...) still rounds up at two places.
//
// Limits: the results are doubles, so a rounded value is the double nearest
// to the decimal result, never the decimal itself. Failures are the
// platform's three floating-point errors (overflow, division by zero,
// invalid operation) and, in `Between`, an assertion failure.
#pragma once

#include <initializer_list>
#include <optional>

#include "platform/rtl/RtlFloat.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlTypes.h"
#include "zt/zrl/iZRLSystem.h"

namespace zt {

// The five ways the business rules round an amount to a step.
enum TZtRoundTypes : Byte {
  ctNone,          // no rounding
  ctArithmetic,    // half away from zero; 0.4999999 of a step counts as a half
  ctUp,            // away from zero unless the remainder is at most 1e-7 of a step
  ctDown,          // towards zero unless the remainder is at least 0.9999999 of a step
  ctArithmeticSK,  // as ctArithmetic, but a non-zero amount below one step gives one step
};

// The optional decimal separator of the text conversions: when given it
// replaces the separator of the framework's format settings.
using TZtDecimalSeparator = std::optional<Char>;

struct ZRLFloat {
  ZRLFloat() = delete;

  // --- comparison at a precision ------------------------------------------
  // -1, 0 or 1. Equal when both round to the same value at `precision`
  // places; otherwise the unrounded values decide the sign.
  static Integer Compare(double aFloat1, double aFloat2, Integer precision);
  static Integer Compare2(double a, double b) { return Compare(a, b, 2); }
  static Integer Compare3(double a, double b) { return Compare(a, b, 3); }
  static Integer Compare4(double a, double b) { return Compare(a, b, 4); }
  static Integer Compare5(double a, double b) { return Compare(a, b, 5); }
  static Integer Compare6(double a, double b) { return Compare(a, b, 6); }

  static bool Equal(double a, double b, Integer precision) { return Compare(a, b, precision) == 0; }
  static bool LessThan(double a, double b, Integer precision) { return Compare(a, b, precision) < 0; }
  static bool LessOrEqual(double a, double b, Integer precision) { return Compare(a, b, precision) <= 0; }
  static bool GreaterThan(double a, double b, Integer precision) { return Compare(a, b, precision) > 0; }
  static bool GreaterOrEqual(double a, double b, Integer precision) { return Compare(a, b, precision) >= 0; }
  static bool IsZero(double value, Integer precision) { return Equal(value, 0, precision); }
  // The original value (not rounded) of the smaller / larger one; at equal
  // values the second.
  static double Min(double a, double b, Integer precision) { return LessThan(a, b, precision) ? a : b; }
  static double Max(double a, double b, Integer precision) { return GreaterThan(a, b, precision) ? a : b; }
  // low <= value <= high at `precision`; a low bound above the high bound is
  // an assertion failure.
  static bool Between(double low, double value, double high, Integer precision);

#define ZT_ZRLFLOAT_FIXED(P)                                                           \
  static bool Equal##P(double a, double b) { return Equal(a, b, P); }                  \
  static bool LessThan##P(double a, double b) { return LessThan(a, b, P); }            \
  static bool LessOrEqual##P(double a, double b) { return LessOrEqual(a, b, P); }      \
  static bool GreaterThan##P(double a, double b) { return GreaterThan(a, b, P); }      \
  static bool GreaterOrEqual##P(double a, double b) { return GreaterOrEqual(a, b, P); } \
  static bool IsZero##P(double v) { return IsZero(v, P); }                             \
  static double Min##P(double a, double b) { return Min(a, b, P); }                    \
  static double Max##P(double a, double b) { return Max(a, b, P); }                    \
  static bool Between##P(double low, double v, double high) { return Between(low, v, high, P); } \
  static double DivideDef##P(double dividend, double divisor) { return DivideDef(dividend, divisor, P); }
  ZT_ZRLFLOAT_FIXED(2)
  ZT_ZRLFLOAT_FIXED(3)
  ZT_ZRLFLOAT_FIXED(4)
  ZT_ZRLFLOAT_FIXED(5)
  ZT_ZRLFLOAT_FIXED(6)
#undef ZT_ZRLFLOAT_FIXED

  // --- rounding -------------------------------------------------------------
  // `value` for ctNone, else RoundByValue with the step 10^-precision.
  static double Round(double value, TZtRoundTypes type, Integer precision);
  static double RoundArithmetic(double value, Integer precision) { return Round(value, ctArithmetic, precision); }
  static double RoundUp(double value, Integer precision) { return Round(value, ctUp, precision); }
  static double RoundDown(double value, Integer precision) { return Round(value, ctDown, precision); }
  // Rounds to a multiple of `factor` (a step of 0 leaves the value as it
  // is). For a step below 1 only the fractional part is rounded, so large
  // amounts keep their integer part exactly. Raises EOverflow "Floating point
  // overflow" when value/step is infinite and EInvalidOp "Invalid floating
  // point operation" when it is no number (an infinite or NaN value).
  static double RoundByValue(double value, TZtRoundTypes type, double factor);
  // Nearest integer, halves to even; EInvalidOp for NaN or a value outside
  // the 64-bit range.
  static Int64 RoundToInt(double value);

  // --- division ---------------------------------------------------------------
  // dividend / divisor. An infinite quotient raises EZeroDivide "Floating
  // point division by zero" when the divisor is 0 and EOverflow otherwise; a
  // quotient that is no number (0/0) raises EInvalidOp.
  static double Divide(double dividend, double divisor);
  // 0 when the divisor is zero at `precision`; else Divide rounded
  // arithmetically to `precision`.
  static double DivideDef(double dividend, double divisor, Integer precision);

  // --- decimal places, steps, powers ----------------------------------------
  // Decimal places of the shortest text: 123.45 gives 2, 7 gives 0, 1500
  // gives -2 (trailing zeros, negated), 0 gives -1; an exponent text counts
  // as it is written (1E-5 gives 0).
  static Integer DecimalPlacesCount(double value);
  // One significant digit and its power of ten: 0.05 gives 5 and -2; 0 gives
  // 0 and 1. A negative value keeps its sign in the base.
  static void ValueToBaseAndExponent(double value, SmallInt& base, ShortInt& exponent);
  // base x 10^exponent, the power built by repeated multiplication (a
  // negative exponent giving the reciprocal).
  static double BaseAndExponentToValue(SmallInt base, ShortInt exponent);
  static double IntPower(double base, Integer exponent);
  static double Frac(double value);

  // --- text ---------------------------------------------------------------------
  // The platform conversions with the framework's format settings (and
  // `separator` as decimal separator when given).
  static String FloatToStr(double value, TZtDecimalSeparator separator = std::nullopt);
  static String FloatToStrF(double value, TFloatFormat format, Integer precision, Integer digits,
                            TZtDecimalSeparator separator = std::nullopt);
  static String FormatFloat(StringView format, double value,
                            TZtDecimalSeparator separator = std::nullopt);
  static bool TryStrToFloat(StringView text, double& value,
                            TZtDecimalSeparator separator = std::nullopt);
  // Raises EConvertError "'%s' is not a valid floating point value".
  static double StrToFloat(StringView text, TZtDecimalSeparator separator = std::nullopt);
  static double StrToFloatDef(StringView text, double def,
                              TZtDecimalSeparator separator = std::nullopt);
  // As TryStrToFloat (fvCurrency rounds to four decimals), except that a
  // lone decimal separator, or "-" and the separator, reads as 0.
  static bool TextToFloat(StringView text, double& value, ZRLSystem::TFloatValue valueType,
                          TZtDecimalSeparator separator = std::nullopt);
  static String Format(StringView format, std::initializer_list<TVarRec> args,
                       TZtDecimalSeparator separator = std::nullopt);
  static String Format(StringView format, const TVarRecs& args,
                       TZtDecimalSeparator separator = std::nullopt);
};

}  // namespace zt
