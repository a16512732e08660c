// The platform's Format: specifier parsing, argument checks and the
// conversions d u x e f g n m p s.
//
// A variant argument is first reduced to a number (d u x e f g n m) or a
// text (s); a variant that has no such value is an invalid argument.
#include "platform/rtl/RtlFormat.h"

#include <algorithm>
#include <cstdint>

#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlFloat.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/rtl/RtlVariant.h"

namespace rtl {

namespace {

// Output is built in one left-to-right pass: plain stretches are copied, and at each percent sign
// the specifier is parsed, takes its argument and appends its text to the same string. One
// formatter object serves one call and keeps the argument position, which index, star and type
// letter all move. Numbers go through the decimal and hex helpers here or the float routines of
// RtlFloat.h. A mismatch raises EConvertError, and the partly built text is dropped.
constexpr char16_t kFormatHexDigits[] = u"0123456789ABCDEF";
// Widths and precisions beyond this are taken as this (no real format
// needs a megabyte of padding).
constexpr int kMaxNumber = 1 << 20;

// The message must contain "%s": the parts before and after it are copied around the format, so no
// call to Format itself is needed.
[[noreturn]] void RaiseFormatError(const char16_t* message, StringView format) {
  const StringView text(message);
  const size_t at = text.find(u"%s");
  String out;
  out.reserve(text.size() + format.size());
  out.append(text.substr(0, at));
  out.append(format);
  out.append(text.substr(at + 2));
  throw EConvertError(std::move(out));
}

// Digits are written backwards from the last one; 24 places hold the 20 digits a UInt64 can need.
// The sign is not counted in minDigits, so 5 with negative set and minDigits 3 gives "-005".
void AppendDecimal(String& out, UInt64 magnitude, bool negative, int minDigits) {
  Char buf[24];
  Char* end = buf + 24;
  Char* p = end;
  do {
    *--p = Char(u'0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (negative) out += u'-';
  if (end - p < minDigits) out.append(size_t(minDigits - (end - p)), u'0');
  out.append(p, end);
}

void AppendHex(String& out, UInt64 v, int minDigits) {
  Char buf[16];
  Char* end = buf + 16;
  Char* p = end;
  do {
    *--p = kFormatHexDigits[v & 15];
    v >>= 4;
  } while (v != 0);
  if (end - p < minDigits) out.append(size_t(minDigits - (end - p)), u'0');
  out.append(p, end);
}

class TFormatter {
 public:
  TFormatter(StringView format, const TVarRec* args, size_t count, const TFormatSettings& fs)
      : fFormat(format), fArgs(args), fCount(count), fSettings(fs) {}

  String Run() {
    // One allocation for the usual line: the format, the strings and a few
    // characters per number.
    size_t estimate = fFormat.size();
    for (size_t k = 0; k < fCount; ++k)
      estimate += fArgs[k].GetKind() == TVarRec::Kind::String ? fArgs[k].AsString().size() : 8;
    String out;
    out.reserve(estimate);
    const size_t n = fFormat.size();
    size_t i = 0;
    while (i < n) {
      const size_t pct = fFormat.find(u'%', i);
      if (pct == StringView::npos) {
        out.append(fFormat.substr(i));
        break;
      }
      out.append(fFormat.substr(i, pct - i));
      i = pct + 1;
      if (i < n && fFormat[i] == u'%') {
        out += u'%';
        ++i;
        continue;
      }
      i = Specifier(out, i);
    }
    return out;
  }

 private:
  [[noreturn]] void Invalid() const { RaiseFormatError(SInvalidFormat, fFormat); }

  const TVarRec& NextArg() {
    // An index may have set the position past the end, so the check is made here, when an argument
    // is really taken.
    if (fNext >= fCount) RaiseFormatError(SArgumentMissing, fFormat);
    return fArgs[fNext++];
  }

  // Digits or "*" (an Integer argument); false when neither is there.
  bool ReadNumber(size_t& i, int& value) {
    if (i < fFormat.size() && fFormat[i] == u'*') {
      ++i;
      const TVarRec& a = NextArg();
      // A long or an unsigned is held as Int64 and refused here. The value may be negative and is
      // not capped, so Specifier limits it.
      if (a.GetKind() != TVarRec::Kind::Integer) Invalid();
      value = int(a.AsInt64());
      return true;
    }
    if (i >= fFormat.size() || !IsAsciiDigit(fFormat[i])) return false;
    int v = 0;
    while (i < fFormat.size() && IsAsciiDigit(fFormat[i])) {
      v = v * 10 + (fFormat[i] - u'0');
      // Capping after each digit keeps the next multiplication far inside int; "99999999" ends as
      // 1048576.
      if (v > kMaxNumber) v = kMaxNumber;
      ++i;
    }
    value = v;
    return true;
  }

  Char Peek(size_t i) const { return i < fFormat.size() ? fFormat[i] : Char(0); }

  // Parses and writes one specifier; `i` is just after its "%".
  size_t Specifier(String& out, size_t i) {
    int number = 0;
    // A leading number may be an index or a width, and only the colon after it decides: "%2:8d"
    // takes argument 2 with width 8, while "%8d" keeps 8 as the width.
    bool have = ReadNumber(i, number);
    if (have && Peek(i) == u':') {
      if (number < 0) Invalid();
      fNext = size_t(number);
      ++i;
      have = false;
    }
    bool left = false;
    if (!have) {
      if (Peek(i) == u'-') {
        left = true;
        ++i;
      }
      have = ReadNumber(i, number);
    }
    const int width = have ? std::min(std::max(number, 0), kMaxNumber) : 0;
    int precision = -1;
    if (Peek(i) == u'.') {
      ++i;
      if (!ReadNumber(i, precision)) precision = 0;
      // A bare "." means precision 0, but a negative value from "*" counts as not given, so the
      // type's default applies.
      if (precision < 0) precision = -1;
      if (precision > kMaxNumber) precision = kMaxNumber;
    }
    if (i >= fFormat.size()) Invalid();
    const Char type = AsciiLower(fFormat[i++]);

    const size_t start = out.size();
    switch (type) {
      case u'd':
      case u'u':
      case u'x':
        Integer(out, type, Numeric(NextArg()), precision);
        break;
      case u'e':
      case u'f':
      case u'g':
      case u'n':
      case u'm':
        Float(out, type, Numeric(NextArg(), true), precision);
        break;
      case u'p': {
        const TVarRec& a = NextArg();
        if (a.GetKind() != TVarRec::Kind::Pointer) Invalid();
        AppendHex(out, UInt64(reinterpret_cast<std::uintptr_t>(a.AsPointer())), 16);
        break;
      }
      case u's': {
        const TVarRec& a = NextArg();
        if (a.GetKind() == TVarRec::Kind::String) {
          StringView s = a.AsString();
          if (precision >= 0 && size_t(precision) < s.size()) s = s.substr(0, size_t(precision));
          out.append(s);
        } else if (a.GetKind() == TVarRec::Kind::Char) {
          if (precision != 0) out += Char(a.AsInt64());
        } else if (a.GetKind() == TVarRec::Kind::Variant) {
          String s;
          // A variant without a text form ends in the same EConvertError as other misfits instead
          // of letting EVariantError out.
          try {
            s = VarToFormatText(a.AsVariant());
          } catch (const EVariantError&) {
            Invalid();
          }
          if (precision >= 0 && size_t(precision) < s.size()) s.resize(size_t(precision));
          out += s;
        } else {
          Invalid();
        }
        break;
      }
      default:
        Invalid();
    }
    // Only what this specifier wrote is measured, and longer text is not cut: 42 with width 6 gets
    // four blanks.
    const size_t len = out.size() - start;
    if (size_t(width) > len) {
      if (left) out.append(size_t(width) - len, u' ');
      else out.insert(start, size_t(width) - len, u' ');
    }
    return i;
  }

  // A variant argument as the number it holds (a whole number as a float
  // where a float is wanted); other arguments as they are.
  TVarRec Numeric(const TVarRec& a, bool asFloat = false) {
    if (a.GetKind() != TVarRec::Kind::Variant) return a;
    std::optional<TVarRec> n = VarToFormatNumber(a.AsVariant());
    if (!n) Invalid();
    // Only variants are widened here. A plain int passed to "%f" comes back unchanged and Float
    // refuses it.
    if (asFloat && n->GetKind() == TVarRec::Kind::Int64) return TVarRec(double(n->AsInt64()));
    // This kind keeps its bits in an Int64, so they go back to UInt64 first; otherwise values from
    // 2^63 up would become negative.
    if (asFloat && n->GetKind() == TVarRec::Kind::UInt64) return TVarRec(double(UInt64(n->AsInt64())));
    return *n;
  }

  void Integer(String& out, Char type, const TVarRec& a, int precision) {
    const auto kind = a.GetKind();
    const Int64 v = a.AsInt64();
    UInt64 bits;  // the value's own width, two's complement
    bool isSigned = true;
    if (kind == TVarRec::Kind::Integer) {
      // Narrowing first keeps an int to its own width, so -1 in hex is FFFFFFFF. The rtl:: prefix
      // is needed because this method hides the type's name.
      bits = Cardinal(rtl::Integer(v));
    } else if (kind == TVarRec::Kind::Int64) {
      bits = UInt64(v);
    } else if (kind == TVarRec::Kind::UInt64) {
      bits = UInt64(v);
      isSigned = false;
    } else {
      Invalid();
    }
    if (type == u'x') {
      AppendHex(out, bits, precision);
    } else if (type == u'u' || !isSigned) {
      AppendDecimal(out, bits, false, precision);
    } else {
      // Subtracting in UInt64 gives the magnitude even of the lowest Int64, whose signed negation
      // would overflow.
      AppendDecimal(out, v < 0 ? 0 - UInt64(v) : UInt64(v), v < 0, precision);
    }
  }

  // For e and g the precision counts significant digits. For f, n and m it counts decimals, and
  // the significant digits are set to 18, which AppendFloatText caps at 15 for a double.
  void Float(String& out, Char type, const TVarRec& a, int precision) {
    const auto kind = a.GetKind();
    if (kind != TVarRec::Kind::Extended && kind != TVarRec::Kind::Currency) Invalid();
    TFloatFormat format;
    int prec;
    int digits;
    switch (type) {
      case u'e':
        format = TFloatFormat::ffExponent;
        prec = precision < 0 ? 15 : precision;
        digits = 3;
        break;
      case u'f':
        format = TFloatFormat::ffFixed;
        prec = 18;
        digits = precision < 0 ? 2 : precision;
        break;
      case u'g':
        format = TFloatFormat::ffGeneral;
        prec = precision < 0 ? 15 : precision;
        digits = 0;
        break;
      case u'n':
        format = TFloatFormat::ffNumber;
        prec = 18;
        digits = precision < 0 ? 2 : precision;
        break;
      default:
        format = TFloatFormat::ffCurrency;
        prec = 18;
        digits = precision < 0 ? fSettings.CurrencyDecimals : precision;
        break;
    }
    // The raw value is handed over directly, so a Currency does not pass through double and loses
    // no digits.
    if (kind == TVarRec::Kind::Currency)
      AppendCurrText(out, Currency::FromRaw(a.AsInt64()), format, prec, digits, fSettings);
    else
      AppendFloatText(out, a.AsDouble(), format, prec, digits, fSettings);
  }

  StringView fFormat;
  const TVarRec* fArgs;
  size_t fCount;
  const TFormatSettings& fSettings;
  // Zero-based position of the next argument. An index moves it for good: "%1:s %s" takes
  // arguments 1 and 2.
  size_t fNext = 0;
};

}  // namespace

String Format(StringView format, std::initializer_list<TVarRec> args) {
  return TFormatter(format, args.begin(), args.size(), FormatSettings).Run();
}

String Format(StringView format, std::initializer_list<TVarRec> args, const TFormatSettings& fs) {
  return TFormatter(format, args.begin(), args.size(), fs).Run();
}

// For argument lists built at run time; the strings and variants its items refer to must live
// until the call returns.
String Format(StringView format, const TVarRecs& args) {
  return TFormatter(format, args.data(), args.size(), FormatSettings).Run();
}

String Format(StringView format, const TVarRecs& args, const TFormatSettings& fs) {
  return TFormatter(format, args.data(), args.size(), fs).Run();
}

}  // namespace rtl
