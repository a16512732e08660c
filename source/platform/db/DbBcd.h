// The packed decimal value of BCD fields (`TBcd`, 34 bytes, the form BCD
// values take in record buffers) and its conversion to and from Currency.
//
// Layout: Precision (number of digits, 1..64), SignSpecialPlaces (bit 7 set
// for a negative value, bits 0..5 the number of those digits that follow the
// decimal point), Fraction (the digits two to a byte, high nibble first,
// from the most significant one). A zero TBcd (all bytes 0) reads as 0.
#pragma once

#include "platform/rtl/RtlCurrency.h"
#include "platform/rtl/RtlTypes.h"

namespace vcl {

struct TBcd {
  rtl::Byte Precision = 0;
  rtl::Byte SignSpecialPlaces = 0;
  rtl::Byte Fraction[32] = {};
};
static_assert(sizeof(TBcd) == 34);

// The value with at most `decimals` decimal places (0..4; more decimals of
// the Currency are rounded half away from zero) and at most `precision`
// digits in all (1..64). False, leaving `bcd` unchanged, when the value needs
// more digits than `precision` allows or the arguments are out of range.
bool CurrToBCD(rtl::Currency value, TBcd& bcd, int precision = 32, int decimals = 4);
// The value as a Currency, decimals beyond the fourth rounded half away from
// zero. False, leaving `value` unchanged, for a malformed TBcd (a digit
// nibble above 9, precision above 64, more decimals than digits) or a value
// outside the Currency range.
bool BCDToCurr(const TBcd& bcd, rtl::Currency& value);

}  // namespace vcl
