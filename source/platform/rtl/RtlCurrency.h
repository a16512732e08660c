// The platform's `Currency`: a fixed-point amount, a signed 64-bit integer
// counting ten-thousandths (four decimal places).
#pragma once

#include <compare>

#include "platform/rtl/RtlTypes.h"

namespace rtl {

struct Currency {
  Int64 Value = 0;  // amount * 10000

  static constexpr Currency FromRaw(Int64 raw) { return Currency{raw}; }
  static constexpr Currency FromInt(Int64 units) { return Currency{units * 10000}; }
  // Rounds to the nearest ten-thousandth, ties to even (the platform's rule);
  // a value outside the range raises EInvalidOp.
  static Currency FromDouble(double value);
  double ToDouble() const { return double(Value) / 10000.0; }

  friend constexpr bool operator==(Currency a, Currency b) = default;
  friend constexpr auto operator<=>(Currency a, Currency b) = default;
  friend constexpr Currency operator+(Currency a, Currency b) { return {a.Value + b.Value}; }
  friend constexpr Currency operator-(Currency a, Currency b) { return {a.Value - b.Value}; }
  constexpr Currency operator-() const { return {-Value}; }
};

}  // namespace rtl
