/*
 * Converts between Currency, a 64-bit count of ten-thousandths, and packed decimal digits, working
 * on the unsigned magnitude and handling the sign apart. CurrToBCD rounds, takes digits from the
 * low end and packs them in reverse; BCDToCurr checks the digits, gathers them through Nibble and
 * rounds on the fifth decimal. Both write their output argument only after their checks have
 * passed.
 */
#include "platform/db/DbBcd.h"

#include <cstring>
#include <limits>

namespace vcl {

namespace {

using rtl::Byte;
using rtl::Int64;

int Nibble(const TBcd& bcd, int i) {
  const Byte b = bcd.Fraction[i / 2];
  return (i % 2 == 0) ? (b >> 4) : (b & 0x0F);
}

}  // namespace

bool CurrToBCD(rtl::Currency value, TBcd& bcd, int precision, int decimals) {
  if (precision < 1 || precision > 64 || decimals < 0 || decimals > 4) return false;
  // Magnitude in ten-thousandths, as unsigned (the most negative value too).
  const bool negative = value.Value < 0;
  rtl::UInt64 mag = negative ? rtl::UInt64(0) - rtl::UInt64(value.Value) : rtl::UInt64(value.Value);
  // Round away the decimals that are not kept.
  rtl::UInt64 scale = 1;
  for (int i = decimals; i < 4; ++i) scale *= 10;
  // Adding half the scale before dividing rounds halves up in magnitude: 1.25 kept to one decimal
  // is (12500 + 500) / 1000 = 13, packed as 0x13 with one place.
  if (scale > 1) mag = (mag + scale / 2) / scale;
  // Digits, least significant first.
  Byte digits[24];
  int count = 0;
  do {
    digits[count++] = Byte(mag % 10);
    mag /= 10;
  } while (mag != 0);
  // At least one integer digit, and all the decimals.
  while (count < decimals + 1) digits[count++] = 0;
  if (count > precision) return false;
  TBcd out;
  out.Precision = Byte(count);
  out.SignSpecialPlaces = Byte(decimals) | (negative && count > 0 ? 0x80 : 0);
  for (int i = 0; i < count; ++i) {
    const Byte d = digits[count - 1 - i];
    out.Fraction[i / 2] |= (i % 2 == 0) ? Byte(d << 4) : d;
  }
  // No negative zero.
  bool zero = true;
  for (int i = 0; i < count; ++i) zero = zero && digits[i] == 0;
  if (zero) out.SignSpecialPlaces &= 0x7F;
  bcd = out;
  return true;
}

bool BCDToCurr(const TBcd& bcd, rtl::Currency& value) {
  const int precision = bcd.Precision;
  const int places = bcd.SignSpecialPlaces & 0x3F;
  if (precision > 64 || places > precision) return false;
  const int intDigits = precision - places;
  // Integer part and the first four decimals, then the rounding digit.
  constexpr rtl::UInt64 kLimit = rtl::UInt64(std::numeric_limits<Int64>::max());
  rtl::UInt64 mag = 0;
  // Covers the digits after the rounding one too, which the steps below do not read.
  for (int i = 0; i < precision; ++i)
    if (Nibble(bcd, i) > 9) return false;
  // Positions past the stored digits count as 0, which scales short fractions to ten-thousandths:
  // 12.5 (digits 125, one place) becomes 125000.
  for (int i = 0; i < intDigits + 4; ++i) {
    const int d = i < precision ? Nibble(bcd, i) : 0;
    if (mag > (std::numeric_limits<rtl::UInt64>::max() - rtl::UInt64(d)) / 10) return false;
    mag = mag * 10 + rtl::UInt64(d);
  }
  const int next = intDigits + 4 < precision ? Nibble(bcd, intDigits + 4) : 0;
  if (next >= 5) ++mag;
  const bool negative = (bcd.SignSpecialPlaces & 0x80) != 0;
  if (negative) {
    if (mag > kLimit + 1) return false;
    // The lowest Int64 has no positive counterpart to negate, so it is assigned directly.
    value.Value = mag == kLimit + 1 ? std::numeric_limits<Int64>::min() : -Int64(mag);
  } else {
    if (mag > kLimit) return false;
    value.Value = Int64(mag);
  }
  return true;
}

}  // namespace vcl
