// The platform's float and Currency texts: FloatToStrF's formats,
// FormatFloat's pictures, and reading floats and amounts back from text.
//
// Digits come from the exact binary value of the double (std::to_chars),
// rounded once, half away from zero, at the last digit shown; a double never
// shows more than 15 significant digits, a Currency all of its 19.
#include "platform/rtl/RtlFloat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlUnicode.h"

namespace rtl {

namespace {

constexpr int kDoubleDigits = 15;
constexpr int kCurrDigits = 19;
constexpr int kSourceDigits = 40;
constexpr int kNoDecimalLimit = 9999;

// A number as decimal digits: value = 0.Digits * 10^Exponent, no trailing
// zeros kept. Zero has no digits and exponent 0.
struct TFloatRec {
  int Exponent = 0;
  bool Negative = false;
  int Count = 0;
  char Digits[kCurrDigits + 1];

  char Digit(int i) const { return i >= 0 && i < Count ? Digits[i] : '0'; }
};

// The value being written: a double or a Currency.
struct TNumber {
  bool IsCurrency = false;
  double Double = 0;
  Int64 Raw = 0;

  int MaxDigits() const { return IsCurrency ? kCurrDigits : kDoubleDigits; }
  int Sign() const {
    if (IsCurrency) return Raw > 0 ? 1 : (Raw < 0 ? -1 : 0);
    return Double > 0 ? 1 : (Double < 0 ? -1 : 0);
  }
  bool IsSpecial() const { return !IsCurrency && !std::isfinite(Double); }
};

TNumber OfDouble(double v) { return TNumber{false, v, 0}; }
TNumber OfCurr(Currency c) { return TNumber{true, 0, c.Value}; }

// Keeps the first `keep` of `count` source digits, rounding half away from
// zero on the next one.
void RoundInto(TFloatRec& rec, const char* src, int count, int exponent, long keep) {
  rec.Exponent = exponent;
  rec.Count = 0;
  if (keep < 0) {
    rec.Exponent = 0;
    return;
  }
  if (keep > count) keep = count;
  const int k = int(keep);
  const bool up = k < count && src[k] >= '5';
  std::memcpy(rec.Digits, src, size_t(k));
  int n = k;
  if (up) {
    int i = k - 1;
    while (i >= 0 && rec.Digits[i] == '9') --i;
    if (i < 0) {
      rec.Digits[0] = '1';
      n = 1;
      ++rec.Exponent;
    } else {
      ++rec.Digits[i];
      n = i + 1;
    }
  }
  while (n > 0 && rec.Digits[n - 1] == '0') --n;
  rec.Count = n;
  if (n == 0) rec.Exponent = 0;
}

// The shortest digits that read back as `v` (positive, finite), when they
// fit within `precision` significant digits (at most 15) and `decimals`
// places. The exact value of a normal double then lies within half a unit
// in its last place from them, less than half a unit of the last digit that
// may be kept, so rounding the exact value there gives these digits
// unchanged: most amounts and counts are written without the 40-digit
// expansion.
bool ShortestDigits(TFloatRec& rec, double v, int precision, int decimals) {
  // A subnormal double has fewer bits than the argument needs.
  if (v < std::numeric_limits<double>::min()) return false;
  // Whole numbers and values of up to 4 places (counts and amounts): the
  // fewest places whose digits read back as the double give the shortest
  // digits, found by scaling instead of a text conversion.
  double scale = 1;
  for (int places = 0; places <= 4; ++places, scale *= 10) {
    const double scaled = std::nearbyint(v * scale);
    if (scaled >= 1e15) break;
    if (scaled / scale != v) continue;
    char text[16];
    char* const end = text + sizeof text;
    char* p = end;
    for (UInt64 k = UInt64(scaled); k != 0; k /= 10) *--p = char('0' + k % 10);
    const int exponent = int(end - p) - places;
    char* last = end;
    while (last > p && last[-1] == '0') --last;
    const int count = int(last - p);
    if (count == 0 || long(count) > std::min<long>(precision, long(exponent) + decimals)) return false;
    std::memcpy(rec.Digits, p, size_t(count));
    rec.Count = count;
    rec.Exponent = exponent;
    return true;
  }
  char buf[40];
  const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  if (res.ec != std::errc()) return false;
  // "d[.ddd]e[+-]XX"
  char digits[kDoubleDigits + 1];
  int count = 0;
  const char* p = buf;
  for (; p < res.ptr && *p != 'e'; ++p) {
    if (*p == '.') continue;
    if (count == kDoubleDigits) return false;
    digits[count++] = *p;
  }
  if (p == res.ptr) return false;
  ++p;
  if (p < res.ptr && *p == '+') ++p;
  int e10 = 0;
  if (std::from_chars(p, res.ptr, e10).ec != std::errc()) return false;
  const int exponent = e10 + 1;
  if (long(count) > std::min<long>(precision, long(exponent) + decimals)) return false;
  while (count > 0 && digits[count - 1] == '0') --count;
  if (count == 0) return false;
  std::memcpy(rec.Digits, digits, size_t(count));
  rec.Count = count;
  rec.Exponent = exponent;
  return true;
}

// The digits of `num` rounded to `precision` significant digits and at most
// `decimals` digits after the point. `Negative` keeps the sign of the value
// even when it rounds to zero (a negative zero double counts as zero).
void ToDecimal(TFloatRec& rec, const TNumber& num, int precision, int decimals) {
  precision = std::min(precision, num.MaxDigits());
  if (num.IsCurrency) {
    rec.Negative = num.Raw < 0;
    UInt64 m = num.Raw < 0 ? 0 - UInt64(num.Raw) : UInt64(num.Raw);
    if (m == 0) {
      rec.Count = 0;
      rec.Exponent = 0;
      return;
    }
    char buf[24];
    char* end = buf + sizeof buf;
    char* p = end;
    while (m != 0) {
      *--p = char('0' + m % 10);
      m /= 10;
    }
    const int count = int(end - p);
    const int exponent = count - 4;
    RoundInto(rec, p, count, exponent, std::min<long>(precision, long(exponent) + decimals));
    return;
  }
  const double v = num.Double;
  rec.Negative = v < 0;
  if (v == 0) {
    rec.Count = 0;
    rec.Exponent = 0;
    return;
  }
  if (ShortestDigits(rec, std::fabs(v), precision, decimals)) return;
  // "d.ddd...de+XX": 40 significant digits, enough that rounding on the
  // digit after the 15th or 19th sees the exact value's side of the half.
  char buf[80];
  const auto res =
      std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, kSourceDigits - 1);
  char digits[kSourceDigits];
  digits[0] = buf[0];
  std::memcpy(digits + 1, buf + 2, kSourceDigits - 1);
  const char* e = buf + 2 + (kSourceDigits - 1) + 1;  // after 'e'
  if (*e == '+') ++e;
  int e10 = 0;
  std::from_chars(e, res.ptr, e10);
  const int exponent = e10 + 1;
  RoundInto(rec, digits, kSourceDigits, exponent, std::min<long>(precision, long(exponent) + decimals));
}

void AppendSpecial(String& out, double v) {
  if (std::isnan(v)) out += u"NAN";
  else if (v > 0) out += u"INF";
  else out += u"-INF";
}

// A non-negative number with at least `minDigits` digits.
void AppendPadded(String& out, unsigned v, int minDigits) {
  Char buf[16];
  Char* end = buf + 16;
  Char* p = end;
  do {
    *--p = Char(u'0' + v % 10);
    v /= 10;
  } while (v != 0);
  while (end - p < minDigits && p > buf) *--p = u'0';
  out.append(p, end);
}

// The integer part (grouped by `thousandSep` unless it is 0) and `decimals`
// digits after the separator.
void AppendFixedDigits(String& out, const TFloatRec& rec, int decimals, Char thousandSep,
                       Char decimalSep) {
  if (rec.Exponent <= 0) {
    out += u'0';
  } else {
    for (int i = 0; i < rec.Exponent; ++i) {
      out += Char(rec.Digit(i));
      const int rest = rec.Exponent - 1 - i;
      if (thousandSep != 0 && rest > 0 && rest % 3 == 0) out += thousandSep;
    }
  }
  if (decimals > 0) {
    out += decimalSep;
    for (int j = 0; j < decimals; ++j) out += Char(rec.Digit(rec.Exponent + j));
  }
}

void AppendGeneral(String& out, const TNumber& num, int precision, int digits,
                   const TFormatSettings& fs) {
  precision = std::clamp(precision, 1, num.MaxDigits());
  digits = std::clamp(digits, 0, 4);
  TFloatRec rec;
  ToDecimal(rec, num, precision, kNoDecimalLimit);
  if (rec.Count == 0) {
    out += u'0';
    return;
  }
  if (rec.Negative) out += u'-';
  if (rec.Exponent > precision || rec.Exponent < -3) {
    out += Char(rec.Digits[0]);
    if (rec.Count > 1) {
      out += fs.DecimalSeparator;
      for (int i = 1; i < rec.Count; ++i) out += Char(rec.Digits[i]);
    }
    out += u'E';
    int e = rec.Exponent - 1;
    if (e < 0) {
      out += u'-';
      e = -e;
    }
    AppendPadded(out, unsigned(e), digits);
  } else if (rec.Exponent <= 0) {
    out += u'0';
    out += fs.DecimalSeparator;
    out.append(size_t(-rec.Exponent), u'0');
    for (int i = 0; i < rec.Count; ++i) out += Char(rec.Digits[i]);
  } else {
    for (int i = 0; i < rec.Exponent; ++i) out += Char(rec.Digit(i));
    if (rec.Count > rec.Exponent) {
      out += fs.DecimalSeparator;
      for (int i = rec.Exponent; i < rec.Count; ++i) out += Char(rec.Digits[i]);
    }
  }
}

void AppendExponent(String& out, const TNumber& num, int precision, int digits,
                    const TFormatSettings& fs) {
  precision = std::clamp(precision, 1, num.MaxDigits());
  digits = std::clamp(digits, 0, 4);
  TFloatRec rec;
  ToDecimal(rec, num, precision, kNoDecimalLimit);
  if (rec.Negative && rec.Count > 0) out += u'-';
  out += Char(rec.Digit(0));
  if (precision > 1) {
    out += fs.DecimalSeparator;
    for (int i = 1; i < precision; ++i) out += Char(rec.Digit(i));
  }
  out += u'E';
  const int e = rec.Count > 0 ? rec.Exponent - 1 : 0;
  out += e < 0 ? u'-' : u'+';
  AppendPadded(out, unsigned(e < 0 ? -e : e), digits);
}

// "$" stands for the currency string, "1" for the amount.
constexpr const char* kPosCurrency[] = {"$1", "1$", "$ 1", "1 $"};
constexpr const char* kNegCurrency[] = {"($1)", "-$1", "$-1", "$1-", "(1$)", "-1$",
                                        "1-$", "1$-", "-1 $", "-$ 1", "1 $-", "$ 1-",
                                        "$ -1", "1- $", "($ 1)", "(1 $)"};

void AppendFixedFamily(String& out, const TNumber& num, TFloatFormat format, int precision,
                       int digits, const TFormatSettings& fs) {
  precision = std::clamp(precision, 1, std::max(18, num.MaxDigits()));
  digits = std::clamp(digits, 0, 18);
  TFloatRec rec;
  ToDecimal(rec, num, precision, digits);
  if (rec.Exponent > precision) {
    AppendGeneral(out, num, precision, 0, fs);
    return;
  }
  const bool negative = rec.Negative && rec.Count > 0;
  if (format == TFloatFormat::ffFixed) {
    if (negative) out += u'-';
    AppendFixedDigits(out, rec, digits, 0, fs.DecimalSeparator);
    return;
  }
  if (format == TFloatFormat::ffNumber) {
    if (negative) out += u'-';
    AppendFixedDigits(out, rec, digits, fs.ThousandSeparator, fs.DecimalSeparator);
    return;
  }
  const char* pattern = negative ? kNegCurrency[fs.NegCurrFormat < 16 ? fs.NegCurrFormat : 0]
                                 : kPosCurrency[fs.CurrencyFormat < 4 ? fs.CurrencyFormat : 0];
  for (const char* p = pattern; *p; ++p) {
    if (*p == '$') out += fs.CurrencyString;
    else if (*p == '1') AppendFixedDigits(out, rec, digits, fs.ThousandSeparator, fs.DecimalSeparator);
    else out += Char(*p);
  }
}

void AppendNumberText(String& out, const TNumber& num, TFloatFormat format, int precision, int digits,
                      const TFormatSettings& fs) {
  if (num.IsSpecial()) {
    AppendSpecial(out, num.Double);
    return;
  }
  switch (format) {
    case TFloatFormat::ffGeneral:
      AppendGeneral(out, num, precision, digits, fs);
      break;
    case TFloatFormat::ffExponent:
      AppendExponent(out, num, precision, digits, fs);
      break;
    default:
      AppendFixedFamily(out, num, format, precision, digits, fs);
      break;
  }
}

// ---- FormatFloat pictures -------------------------------------------------

size_t SkipQuoted(StringView f, size_t c) {
  const Char q = f[c++];
  while (c < f.size() && f[c] != q) ++c;
  return c < f.size() ? c + 1 : c;
}

// Start of section `index`, or npos when it is missing or empty.
size_t FindSection(StringView f, int index) {
  size_t c = 0;
  int section = 0;
  while (section != index && c < f.size()) {
    if (f[c] == u';') {
      ++section;
      ++c;
    } else if (f[c] == u'"' || f[c] == u'\'') {
      c = SkipQuoted(f, c);
    } else {
      ++c;
    }
  }
  if (section < index || c >= f.size() || f[c] == u';') return StringView::npos;
  return c;
}

struct TPicture {
  size_t Start = 0;
  size_t End = 0;
  bool Scientific = false;
  bool ThousandSep = false;
  int DigitCount = 0;
  int DecimalIndex = -1;
  int FirstDigit = 0;  // integer places that always show a digit
  int LastDigit = 0;   // minus the decimal places that always show a digit
};

TPicture ScanSection(StringView f, size_t start) {
  TPicture s;
  s.Start = start;
  int firstZero = 32767;
  int lastZero = 0;
  size_t c = start;
  while (c < f.size() && f[c] != u';') {
    switch (f[c]) {
      case u',':
        s.ThousandSep = true;
        ++c;
        break;
      case u'.':
        if (s.DecimalIndex == -1) s.DecimalIndex = s.DigitCount;
        ++c;
        break;
      case u'"':
      case u'\'':
        c = SkipQuoted(f, c);
        break;
      case u'e':
      case u'E':
        ++c;
        if (c < f.size() && (f[c] == u'+' || f[c] == u'-')) {
          s.Scientific = true;
          ++c;
          while (c < f.size() && f[c] == u'0') ++c;
        }
        break;
      case u'#':
        ++s.DigitCount;
        ++c;
        break;
      case u'0':
        if (s.DigitCount < firstZero) firstZero = s.DigitCount;
        ++s.DigitCount;
        lastZero = s.DigitCount;
        ++c;
        break;
      default:
        ++c;
        break;
    }
  }
  s.End = c;
  if (s.DecimalIndex == -1) s.DecimalIndex = s.DigitCount;
  s.LastDigit = std::min(0, s.DecimalIndex - lastZero);
  s.FirstDigit = std::max(0, s.DecimalIndex - firstZero);
  return s;
}

void AppendPicture(String& out, StringView f, const TNumber& num, const TFormatSettings& fs) {
  if (num.IsSpecial()) {
    AppendSpecial(out, num.Double);
    return;
  }
  const int sign = num.Sign();
  int section = sign > 0 ? 0 : (sign < 0 ? 1 : 2);
  size_t start = FindSection(f, section);
  if (start == StringView::npos) {
    section = 0;
    start = FindSection(f, 0);
  }
  if (start == StringView::npos) {
    AppendGeneral(out, num, num.MaxDigits(), 0, fs);
    return;
  }
  const TPicture pic = ScanSection(f, start);
  TFloatRec rec;
  if (pic.Scientific) ToDecimal(rec, num, pic.DigitCount, kNoDecimalLimit);
  else ToDecimal(rec, num, num.MaxDigits(), pic.DigitCount - pic.DecimalIndex);

  if (rec.Negative && section == 0) out += u'-';

  int digitPlace;  // digits still to come before the decimal point
  int digitDelta;  // value's integer digits beyond the picture's
  int exponent = rec.Exponent;
  if (pic.Scientific) {
    digitPlace = pic.DecimalIndex;
    digitDelta = 0;
    exponent -= pic.DecimalIndex;
  } else {
    digitDelta = rec.Exponent - pic.DecimalIndex;
    digitPlace = digitDelta > 0 ? rec.Exponent : pic.DecimalIndex;
  }
  int next = 0;  // next digit of rec
  const Char thousands = pic.ThousandSep ? fs.ThousandSeparator : Char(0);

  auto writeDigit = [&](Char d) {
    if (digitPlace == 0) out += fs.DecimalSeparator;
    out += d;
    --digitPlace;
    if (thousands != 0 && digitPlace > 1 && digitPlace % 3 == 0) out += thousands;
  };
  auto addDigit = [&] {
    if (next < rec.Count) writeDigit(Char(rec.Digits[next++]));
    else if (digitPlace <= pic.LastDigit) --digitPlace;
    else writeDigit(u'0');
  };
  auto putFmtDigit = [&] {
    if (digitDelta < 0) {
      ++digitDelta;
      if (digitPlace <= pic.FirstDigit) writeDigit(u'0');
      else --digitPlace;
    } else {
      for (; digitDelta > 0; --digitDelta) addDigit();
      addDigit();
    }
  };

  size_t c = pic.Start;
  while (c < pic.End) {
    const Char ch = f[c];
    switch (ch) {
      case u'#':
      case u'0':
        putFmtDigit();
        ++c;
        break;
      case u'.':
      case u',':
        ++c;
        break;
      case u'"':
      case u'\'': {
        ++c;
        while (c < pic.End && f[c] != ch) out += f[c++];
        if (c < pic.End) ++c;
        break;
      }
      case u'e':
      case u'E':
        if (pic.Scientific && c + 1 < pic.End && (f[c + 1] == u'+' || f[c + 1] == u'-')) {
          out += ch;
          const Char expSign = f[c + 1];
          c += 2;
          int zeros = 0;
          while (c < pic.End && f[c] == u'0') {
            ++c;
            ++zeros;
          }
          int e = rec.Count > 0 ? exponent : 0;
          if (e < 0) {
            out += u'-';
            e = -e;
          } else if (expSign == u'+') {
            out += u'+';
          }
          AppendPadded(out, unsigned(e), std::min(zeros, 4));
        } else {
          out += ch;
          ++c;
        }
        break;
      default:
        out += ch;
        ++c;
        break;
    }
  }
}

// ---- reading --------------------------------------------------------------

// The platform's float text: spaces, sign, digits with the decimal
// separator (at least one digit), optional exponent "E[sign]digits", spaces.
struct TNumberText {
  bool Negative = false;
  std::string Digits;  // integer digits then fraction digits
  long IntCount = 0;   // how many of Digits precede the separator
  long Exponent = 0;
};

bool ReadNumberText(StringView s, Char decimalSep, TNumberText& t) {
  size_t i = 0;
  const size_t n = s.size();
  while (i < n && s[i] == u' ') ++i;
  if (i < n && (s[i] == u'+' || s[i] == u'-')) t.Negative = s[i++] == u'-';
  while (i < n && IsAsciiDigit(s[i])) t.Digits += char(s[i++]);
  t.IntCount = long(t.Digits.size());
  if (i < n && s[i] == decimalSep) {
    ++i;
    while (i < n && IsAsciiDigit(s[i])) t.Digits += char(s[i++]);
  }
  if (t.Digits.empty()) return false;
  if (i < n && (s[i] == u'E' || s[i] == u'e')) {
    ++i;
    bool expNegative = false;
    if (i < n && (s[i] == u'+' || s[i] == u'-')) expNegative = s[i++] == u'-';
    if (i >= n || !IsAsciiDigit(s[i])) return false;
    long e = 0;
    while (i < n && IsAsciiDigit(s[i])) {
      if (e < 100000000) e = e * 10 + (s[i] - u'0');
      ++i;
    }
    t.Exponent = expNegative ? -e : e;
  }
  while (i < n && s[i] == u' ') ++i;
  return i == n;
}

bool TextToDouble(StringView text, double& value, const TFormatSettings& fs) {
  TNumberText t;
  if (!ReadNumberText(text, fs.DecimalSeparator, t)) return false;
  const size_t firstNonZero = t.Digits.find_first_not_of('0');
  if (firstNonZero == std::string::npos) {
    value = t.Negative ? -0.0 : 0.0;
    return true;
  }
  std::string ascii;
  ascii.reserve(t.Digits.size() + 16);
  if (t.Negative) ascii += '-';
  ascii.append(t.Digits, firstNonZero, std::string::npos);
  const long fracCount = long(t.Digits.size()) - t.IntCount;
  ascii += 'e';
  ascii += std::to_string(t.Exponent - fracCount);
  double v = 0;
  const auto res = std::from_chars(ascii.data(), ascii.data() + ascii.size(), v);
  if (res.ec == std::errc::result_out_of_range) {
    // Too small to hold reads as zero, too large is not a value.
    const long magnitude = t.IntCount - long(firstNonZero) + t.Exponent;
    if (magnitude > 0) return false;
    v = t.Negative ? -0.0 : 0.0;
  } else if (res.ec != std::errc() || !std::isfinite(v)) {
    return false;
  }
  value = v;
  return true;
}

bool TextToCurr(StringView text, Currency& value, const TFormatSettings& fs) {
  TNumberText t;
  if (!ReadNumberText(text, fs.DecimalSeparator, t)) return false;
  const size_t firstNonZero = t.Digits.find_first_not_of('0');
  if (firstNonZero == std::string::npos) {
    value = Currency{};
    return true;
  }
  const std::string_view digits = std::string_view(t.Digits).substr(firstNonZero);
  const long len = long(digits.size());
  // Digits before this position form the amount in ten-thousandths.
  const long point = t.IntCount - long(firstNonZero) + t.Exponent + 4;
  if (point > 19) return false;
  UInt64 raw = 0;
  for (long k = 0; k < point; ++k) raw = raw * 10 + UInt64(k < len ? digits[size_t(k)] - '0' : 0);
  if (point >= 0 && point < len) {
    const char first = digits[size_t(point)];
    const bool restNonZero =
        digits.substr(size_t(point) + 1).find_first_not_of('0') != std::string_view::npos;
    if (first > '5' || (first == '5' && (restNonZero || (raw & 1) != 0))) ++raw;
  }
  const UInt64 limit = t.Negative ? 0x8000000000000000ull : 0x7FFFFFFFFFFFFFFFull;
  if (raw > limit) return false;
  value = Currency{Int64(t.Negative ? 0 - raw : raw)};
  return true;
}

}  // namespace

void AppendFloatText(String& out, double value, TFloatFormat format, int precision, int digits,
                     const TFormatSettings& fs) {
  AppendNumberText(out, OfDouble(value), format, precision, digits, fs);
}

void AppendCurrText(String& out, Currency value, TFloatFormat format, int precision, int digits,
                    const TFormatSettings& fs) {
  AppendNumberText(out, OfCurr(value), format, precision, digits, fs);
}

String FloatToStr(double value) { return FloatToStr(value, FormatSettings); }

String FloatToStr(double value, const TFormatSettings& fs) {
  String out;
  AppendNumberText(out, OfDouble(value), TFloatFormat::ffGeneral, kDoubleDigits, 0, fs);
  return out;
}

String FloatToStrF(double value, TFloatFormat format, int precision, int digits) {
  return FloatToStrF(value, format, precision, digits, FormatSettings);
}

String FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                   const TFormatSettings& fs) {
  String out;
  AppendNumberText(out, OfDouble(value), format, precision, digits, fs);
  return out;
}

String FormatFloat(StringView format, double value) {
  return FormatFloat(format, value, FormatSettings);
}

String FormatFloat(StringView format, double value, const TFormatSettings& fs) {
  String out;
  AppendPicture(out, format, OfDouble(value), fs);
  return out;
}

bool TryAppendPlainDecimal(String& out, double value, int places, Char decimalSeparator) {
  if (value == 0) {
    // Negative zero too: it counts as zero.
    out += u'0';
    return true;
  }
  const double v = std::fabs(value);
  if (!(v >= std::numeric_limits<double>::min() && v < 1e15)) return false;
  const int most = std::min(places, 4);
  // The fewest places whose digits read back as the value give its
  // digits. Rounded at the most places, a value that reads back at fewer
  // gives the same digits and trailing zeros, so one try settles most
  // values; the larger ones try each number of places in turn.
  static constexpr double kScales[] = {1, 10, 100, 1000, 10000};
  int p = v * kScales[most] < 1e15 ? most : 0;
  for (double scale = kScales[p]; p <= most; ++p, scale *= 10) {
    const double scaled = std::nearbyint(v * scale);
    if (scaled >= 1e15) return false;
    if (scaled / scale != v) {
      if (p == most || v * kScales[most] < 1e15) return false;
      continue;
    }
    // The digits of `scaled`, the last `p` of them after the separator
    // without their trailing zeros (a zero value was taken above, and a
    // value that rounds to zero never reads back).
    Char buf[24];
    Char* const end = buf + 24;
    Char* first = end;
    UInt64 k = UInt64(scaled);
    int fraction = p;
    while (fraction > 0 && k % 10 == 0) {
      k /= 10;
      --fraction;
    }
    for (int i = 0; i < fraction; ++i, k /= 10) *--first = Char(u'0' + k % 10);
    if (fraction > 0) *--first = decimalSeparator;
    do {
      *--first = Char(u'0' + k % 10);
      k /= 10;
    } while (k != 0);
    if (value < 0) *--first = u'-';
    out.append(first, end);
    return true;
  }
  return false;
}

String FormatCurr(StringView format, Currency value) {
  return FormatCurr(format, value, FormatSettings);
}

String FormatCurr(StringView format, Currency value, const TFormatSettings& fs) {
  String out;
  AppendPicture(out, format, OfCurr(value), fs);
  return out;
}

double StrToFloat(StringView text) { return StrToFloat(text, FormatSettings); }

double StrToFloat(StringView text, const TFormatSettings& fs) {
  double v;
  if (!TextToDouble(text, v, fs)) throw EConvertError(Format(SInvalidFloat, {text}));
  return v;
}

double StrToFloatDef(StringView text, double def) {
  double v;
  return TextToDouble(text, v, FormatSettings) ? v : def;
}

bool TryStrToFloat(StringView text, double& value) {
  return TextToDouble(text, value, FormatSettings);
}

bool TryStrToFloat(StringView text, double& value, const TFormatSettings& fs) {
  return TextToDouble(text, value, fs);
}

String CurrToStr(Currency value) { return CurrToStr(value, FormatSettings); }

String CurrToStr(Currency value, const TFormatSettings& fs) {
  String out;
  AppendNumberText(out, OfCurr(value), TFloatFormat::ffGeneral, kCurrDigits, 0, fs);
  return out;
}

String CurrToStrF(Currency value, TFloatFormat format, int digits) {
  return CurrToStrF(value, format, digits, FormatSettings);
}

String CurrToStrF(Currency value, TFloatFormat format, int digits, const TFormatSettings& fs) {
  String out;
  AppendNumberText(out, OfCurr(value), format, kCurrDigits, digits, fs);
  return out;
}

Currency StrToCurr(StringView text) { return StrToCurr(text, FormatSettings); }

Currency StrToCurr(StringView text, const TFormatSettings& fs) {
  Currency v;
  if (!TextToCurr(text, v, fs)) throw EConvertError(Format(SInvalidFloat, {text}));
  return v;
}

Currency StrToCurrDef(StringView text, Currency def) {
  Currency v;
  return TextToCurr(text, v, FormatSettings) ? v : def;
}

bool TryStrToCurr(StringView text, Currency& value) {
  return TextToCurr(text, value, FormatSettings);
}

bool TryStrToCurr(StringView text, Currency& value, const TFormatSettings& fs) {
  return TextToCurr(text, value, fs);
}

}  // namespace rtl
