// Integer and Boolean text conversions of the platform.
#include "platform/rtl/RtlConvert.h"

#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlFloat.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlUnicode.h"

namespace rtl {

namespace {

// Turns integers and Booleans into text and back. The writers fill a stack buffer from its end
// towards its start, because digits come out lowest first. The integer readers share ReadInteger,
// which yields a sign and a magnitude within limits set by the target type. The Try forms join the
// two, and the raising and default forms are built on them.
constexpr char16_t kHexDigits[] = u"0123456789ABCDEF";

// Returns the position of the first digit. The caller must leave room for 20 digits before `end`;
// the do loop makes 0 come out as "0".
Char* WriteDecimal(UInt64 v, Char* end) {
  do {
    *--end = Char(u'0' + v % 10);
    v /= 10;
  } while (v != 0);
  return end;
}

String HexText(UInt64 v, int digits) {
  Char buf[64];
  Char* end = buf + 64;
  Char* p = end;
  do {
    *--p = kHexDigits[v & 15];
    v >>= 4;
  } while (v != 0);
  // The value itself needs at most 16 digits, so this cap on padding is what keeps the writes
  // inside the buffer.
  if (digits > 32) digits = 32;
  while (end - p < digits) *--p = u'0';
  return String(p, end);
}

// The platform's integer reader: spaces, sign, "$"/"x"/"0x" hexadecimal
// prefix, digits to the end of the text. `posMax`/`negMax` are the largest
// magnitudes of a positive/negative decimal text (negMax 0: no minus sign);
// `hexMask` the bits a hexadecimal text may fill.
bool ReadInteger(StringView s, UInt64 posMax, UInt64 negMax, UInt64 hexMask, bool& negative,
                 UInt64& magnitude) {
  size_t i = 0;
  const size_t n = s.size();
  while (i < n && s[i] == u' ') ++i;
  negative = false;
  if (i < n && (s[i] == u'-' || s[i] == u'+')) {
    negative = s[i] == u'-';
    // An unsigned target refuses the minus sign itself, so even "-0" fails.
    if (negative && negMax == 0) return false;
    ++i;
  }
  bool hex = false;
  if (i < n && s[i] == u'$') {
    hex = true;
    ++i;
  } else if (i < n && (s[i] == u'x' || s[i] == u'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < n && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
    hex = true;
    i += 2;
  }
  // Nothing follows the blanks, sign or prefix: "", "-" and "$" all end here.
  if (i >= n) return false;
  UInt64 v = 0;
  if (hex) {
    for (; i < n; ++i) {
      const Char c = s[i];
      unsigned d;
      if (c >= u'0' && c <= u'9') d = c - u'0';
      else if (c >= u'A' && c <= u'F') d = c - u'A' + 10;
      else if (c >= u'a' && c <= u'f') d = c - u'a' + 10;
      else return false;
      // Tests before shifting that the top four bits are free. With a 32-bit mask, eight F digits
      // pass and a ninth fails, while leading zeros cost nothing.
      if (v > (hexMask >> 4)) return false;
      v = (v << 4) | d;
    }
  } else {
    const UInt64 max = negative ? negMax : posMax;
    for (; i < n; ++i) {
      const Char c = s[i];
      if (c < u'0' || c > u'9') return false;
      const unsigned d = c - u'0';
      // Checks v * 10 + d <= max without overflowing. For max 2147483647 and v 214748364, digit 7
      // passes, but digit 8 lowers the bound to 214748363 and fails.
      if (v > (max - d) / 10) return false;
      v = v * 10 + d;
    }
  }
  magnitude = v;
  return true;
}

[[noreturn]] void RaiseInvalidInteger(StringView text) {
  throw EConvertError(Format(SInvalidInteger, {text}));
}

}  // namespace

String IntToStr(Int64 value) {
  Char buf[24];
  Char* end = buf + 24;
  // Negates in unsigned arithmetic, since the lowest Int64 has no positive counterpart.
  const UInt64 magnitude = value < 0 ? 0 - UInt64(value) : UInt64(value);
  Char* p = WriteDecimal(magnitude, end);
  if (value < 0) *--p = u'-';
  return String(p, end);
}

String UIntToStr(UInt64 value) {
  Char buf[24];
  Char* end = buf + 24;
  return String(WriteDecimal(value, end), end);
}

// Going through Cardinal first stops the sign from being extended to 64 bits, which would print
// sixteen digits for -1.
String IntToHex(Integer value, int digits) { return HexText(Cardinal(value), digits); }
String IntToHex(Cardinal value, int digits) { return HexText(value, digits); }
String IntToHex(Int64 value, int digits) { return HexText(UInt64(value), digits); }
String IntToHex(UInt64 value, int digits) { return HexText(value, digits); }

bool TryStrToInt(StringView text, Integer& value) {
  bool negative;
  UInt64 m;
  if (!ReadInteger(text, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, negative, m)) return false;
  const Cardinal bits = Cardinal(m);
  // Unsigned negation wraps, so "-2147483648" gives the lowest Integer without overflow.
  value = Integer(negative ? 0u - bits : bits);
  return true;
}

bool TryStrToInt64(StringView text, Int64& value) {
  bool negative;
  UInt64 m;
  if (!ReadInteger(text, 0x7FFFFFFFFFFFFFFFull, 0x8000000000000000ull, ~UInt64(0), negative, m)) return false;
  value = Int64(negative ? 0 - m : m);
  return true;
}

bool TryStrToUInt64(StringView text, UInt64& value) {
  bool negative;
  UInt64 m;
  if (!ReadInteger(text, ~UInt64(0), 0, ~UInt64(0), negative, m)) return false;
  value = m;
  return true;
}

Integer StrToInt(StringView text) {
  Integer v;
  if (!TryStrToInt(text, v)) RaiseInvalidInteger(text);
  return v;
}

Int64 StrToInt64(StringView text) {
  Int64 v;
  if (!TryStrToInt64(text, v)) RaiseInvalidInteger(text);
  return v;
}

Integer StrToIntDef(StringView text, Integer def) {
  Integer v;
  return TryStrToInt(text, v) ? v : def;
}

Int64 StrToInt64Def(StringView text, Int64 def) {
  Int64 v;
  return TryStrToInt64(text, v) ? v : def;
}

String BoolToStr(bool value, bool useBoolStrs) {
  if (useBoolStrs) return value ? u"True" : u"False";
  return value ? u"-1" : u"0";
}

bool TryStrToBool(StringView text, bool& value) {
  double number;
  // Numbers are tried first, so the "-1" and "0" written by BoolToStr read back as well as its
  // words do.
  if (TryStrToFloat(text, number)) {
    value = number != 0;
    return true;
  }
  if (SameText(text, u"True")) {
    value = true;
    return true;
  }
  if (SameText(text, u"False")) {
    value = false;
    return true;
  }
  return false;
}

bool StrToBool(StringView text) {
  bool v;
  if (!TryStrToBool(text, v)) throw EConvertError(Format(SInvalidBoolean, {text}));
  return v;
}

}  // namespace rtl
