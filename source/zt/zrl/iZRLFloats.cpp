// Comparison, rounding, division and text of the framework's floats.
#include "zt/zrl/iZRLFloats.h"

#include <cmath>

#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlException.h"
#include "zt/zrl/iFormatSettings.h"

namespace zt {

namespace {

// The tie marks of the rounding types, in parts of one step.
constexpr double kHalfMark = 0.4999999;
constexpr double kUpMark = 1e-7;
constexpr double kDownMark = 0.9999999;

// Runs `f` with the calling thread's settings, the decimal separator
// replaced when one is given; a copy is made only when it differs.
template <class F>
auto WithSeparator(const TZtDecimalSeparator& separator, F f) {
  const TFormatSettings& current = ZRLFormatSettings::Current();
  if (!separator || *separator == current.DecimalSeparator) return f(current);
  TFormatSettings fs = current;
  fs.DecimalSeparator = *separator;
  return f(static_cast<const TFormatSettings&>(fs));
}

}  // namespace

// ---------------------------------------------------------------------------
// Comparison

Integer ZRLFloat::Compare(double aFloat1, double aFloat2, Integer precision) {
  const double s = IntPower(10, precision);
  const double rA = Round(aFloat1, ctArithmetic, precision);
  const double rB = Round(aFloat2, ctArithmetic, precision);
  const double d = Round(std::fabs(rA - rB), ctArithmetic, precision);
  if (1 / s > d) return 0;
  return aFloat1 < aFloat2 ? -1 : 1;
}

bool ZRLFloat::Between(double low, double value, double high, Integer precision) {
  ZT_ASSERT(LessOrEqual(low, high, precision));
  return GreaterOrEqual(value, low, precision) && LessOrEqual(value, high, precision);
}

// ---------------------------------------------------------------------------
// Rounding

double ZRLFloat::Round(double value, TZtRoundTypes type, Integer precision) {
  if (type == ctNone) return value;
  // A precision outside the 8-bit exponent has no step this routine could
  // build; it is clamped (10^-127 and 10^128 are far beyond any amount).
  const Integer e = -precision < -128 ? -128 : (-precision > 127 ? 127 : -precision);
  return RoundByValue(value, type, BaseAndExponentToValue(1, ShortInt(e)));
}

double ZRLFloat::RoundByValue(double value, TZtRoundTypes type, double factor) {
  if (factor == 0) return value;
  const double sign = value < 0 ? -1 : 1;
  double a = std::fabs(value);
  bool smallNonZero = false;
  if (type == ctArithmeticSK) smallNonZero = LessThan6(a, factor) && !IsZero6(a);
  double i = 0;
  if (factor < 1) {
    i = std::trunc(a);
    a = a - i;  // NaN for an infinite value: reported below
  }
  const double q = a / factor;
  if (std::isinf(q)) throw EOverflow(SOverflow);
  if (std::isnan(q)) throw EInvalidOp(SInvalidOp);
  // The truncation is kept in a double: it equals the 64-bit truncation for
  // every quotient that fits, and a larger quotient has no fraction anyway.
  const double t = std::trunc(q);
  const double r = q - t;
  double n;
  switch (type) {
    case ctArithmetic:
      n = r >= kHalfMark ? t + 1 : t;
      break;
    case ctUp:
      n = r > kUpMark ? t + 1 : t;
      break;
    case ctDown:
      n = r >= kDownMark ? t + 1 : t;
      break;
    case ctArithmeticSK:
      if (smallNonZero) n = r > kUpMark ? t + 1 : t;
      else n = r >= kHalfMark ? t + 1 : t;
      break;
    default:
      n = q;
      break;
  }
  double result = n * factor * sign;
  if (factor < 1) result += i * sign;
  return result;
}

Int64 ZRLFloat::RoundToInt(double value) {
  // 2^63 is the first double beyond the 64-bit range.
  if (!(value >= -9223372036854775808.0 && value < 9223372036854775808.0))
    throw EInvalidOp(SInvalidOp);
  const double r = std::nearbyint(value);  // the default mode: nearest, ties to even
  if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0)) throw EInvalidOp(SInvalidOp);
  return Int64(r);
}

// ---------------------------------------------------------------------------
// Division

double ZRLFloat::Divide(double dividend, double divisor) {
  const double q = dividend / divisor;
  if (std::isinf(q)) {
    if (divisor == 0) throw EZeroDivide(SZeroDivide);
    throw EOverflow(SOverflow);
  }
  if (std::isnan(q)) throw EInvalidOp(SInvalidOp);
  return q;
}

double ZRLFloat::DivideDef(double dividend, double divisor, Integer precision) {
  if (Equal(divisor, 0, precision)) return 0;
  return Round(Divide(dividend, divisor), ctArithmetic, precision);
}

// ---------------------------------------------------------------------------
// Decimal places, steps, powers

Integer ZRLFloat::DecimalPlacesCount(double value) {
  const String t = FloatToStr(value, u'.');
  const size_t point = t.find(u'.');
  const StringView intPart = point == String::npos ? StringView(t) : StringView(t).substr(0, point);
  StringView fraction = point == String::npos ? StringView() : StringView(t).substr(point + 1);
  while (!fraction.empty() && fraction.back() == u'0') fraction.remove_suffix(1);
  if (!fraction.empty()) return Integer(fraction.size());
  StringView trimmed = intPart;
  while (!trimmed.empty() && trimmed.back() == u'0') trimmed.remove_suffix(1);
  return Integer(trimmed.size()) - Integer(intPart.size());
}

void ZRLFloat::ValueToBaseAndExponent(double value, SmallInt& base, ShortInt& exponent) {
  if (value == 0 || !std::isfinite(value)) {
    base = 0;
    exponent = 1;
    return;
  }
  const double a = std::fabs(value);
  int e = int(std::floor(std::log10(a)));
  // The digit: a x 10^-e, computed with an exact power of ten (a division for
  // positive exponents) so that 0.05 or 300 give their digit and not one less.
  auto digitAt = [a](int ex) {
    return ex >= 0 ? std::floor(a / IntPower(10, ex)) : std::floor(a * IntPower(10, -ex));
  };
  double digit = digitAt(e);
  // log10 may land on the wrong side of a power of ten for values next to one.
  if (digit < 1) digit = digitAt(--e);
  else if (digit >= 10) digit = digitAt(++e);
  if (e < -128) e = -128;
  if (e > 127) e = 127;
  base = SmallInt(value < 0 ? -digit : digit);
  exponent = ShortInt(e);
}

double ZRLFloat::BaseAndExponentToValue(SmallInt base, ShortInt exponent) {
  double p = 1;
  const int n = exponent < 0 ? -int(exponent) : int(exponent);
  for (int k = 0; k < n; ++k) p *= 10;
  if (exponent < 0) p = 1 / p;
  return base * p;
}

double ZRLFloat::IntPower(double base, Integer exponent) {
  Int64 n = exponent < 0 ? -Int64(exponent) : Int64(exponent);
  double result = 1;
  double b = base;
  while (n > 0) {
    if (n & 1) result *= b;
    b *= b;
    n >>= 1;
  }
  return exponent < 0 ? 1 / result : result;
}

double ZRLFloat::Frac(double value) { return value - std::trunc(value); }

// ---------------------------------------------------------------------------
// Text

String ZRLFloat::FloatToStr(double value, TZtDecimalSeparator separator) {
  return WithSeparator(separator,
                       [&](const TFormatSettings& fs) { return rtl::FloatToStr(value, fs); });
}

String ZRLFloat::FloatToStrF(double value, TFloatFormat format, Integer precision, Integer digits,
                             TZtDecimalSeparator separator) {
  return WithSeparator(separator, [&](const TFormatSettings& fs) {
    return rtl::FloatToStrF(value, format, precision, digits, fs);
  });
}

String ZRLFloat::FormatFloat(StringView format, double value, TZtDecimalSeparator separator) {
  return WithSeparator(separator,
                       [&](const TFormatSettings& fs) { return rtl::FormatFloat(format, value, fs); });
}

bool ZRLFloat::TryStrToFloat(StringView text, double& value, TZtDecimalSeparator separator) {
  return WithSeparator(separator,
                       [&](const TFormatSettings& fs) { return rtl::TryStrToFloat(text, value, fs); });
}

double ZRLFloat::StrToFloat(StringView text, TZtDecimalSeparator separator) {
  return WithSeparator(separator,
                       [&](const TFormatSettings& fs) { return rtl::StrToFloat(text, fs); });
}

double ZRLFloat::StrToFloatDef(StringView text, double def, TZtDecimalSeparator separator) {
  double v;
  const bool read =
      WithSeparator(separator, [&](const TFormatSettings& fs) { return rtl::TryStrToFloat(text, v, fs); });
  return read ? v : def;
}

bool ZRLFloat::TextToFloat(StringView text, double& value, ZRLSystem::TFloatValue valueType,
                           TZtDecimalSeparator separator) {
  return WithSeparator(separator, [&](const TFormatSettings& fs) {
    return ZRLSystem::TextToFloat(text, value, valueType, fs);
  });
}

String ZRLFloat::Format(StringView format, std::initializer_list<TVarRec> args,
                        TZtDecimalSeparator separator) {
  return WithSeparator(separator,
                       [&](const TFormatSettings& fs) { return rtl::Format(format, args, fs); });
}

String ZRLFloat::Format(StringView format, const TVarRecs& args, TZtDecimalSeparator separator) {
  return WithSeparator(separator,
                       [&](const TFormatSettings& fs) { return rtl::Format(format, args, fs); });
}

}  // namespace zt
