// Quantities and indivisible steps.
#include "base/lib/Core/uIndivisibleQuantity.h"

#include <cmath>

#include "base/lib/Core/uCoreFunc.h"

namespace zt {

namespace {
// Both methods count in this unit, so a step or remainder finer than six decimals is not seen.
constexpr double kIndivisibleMillionths = 1000000.0;

Int64 IndivisibleTrunc(double value) { return Int64(std::trunc(value)); }
}  // namespace

double CFxIndivisibleQuantity::RoundForIndivisibleQuantity(double quantity, double indivisibleQuantity,
                                                           double unitRate, TZtRoundTypes type) {
  if (type == ctNone) return quantity;
  if (CFxFloat::IsZero3(indivisibleQuantity) || CFxFloat::IsZero3(unitRate)) return quantity;
  // Whole millionths make the remainder exact: quantity 7.3, indivisible quantity 0.5 and unit
  // rate 1 give q = 7300000, step = 500000 and r = 300000.
  const Int64 q = IndivisibleTrunc(CFxFloat::RoundDown(CFxFloat::RoundArithmetic(quantity * kIndivisibleMillionths, 0), 0));
  const Int64 step = IndivisibleTrunc(
      CFxFloat::RoundDown(CFxFloat::RoundArithmetic(indivisibleQuantity * unitRate, 6) * kIndivisibleMillionths, 0));
  // A step below half a millionth cannot be kept: nothing to round to.
  if (step <= 0) return quantity;
  const Int64 r = q % step;
  // In C++ the remainder takes the sign of the dividend, so a negative quantity gives r below zero
  // and leaves here together with exact multiples.
  if (r <= 0) return quantity;
  bool up;
  switch (type) {
    case ctUp: up = true; break;
    case ctDown: up = false; break;
    case ctArithmetic: up = CFxFloat::GreaterOrEqual(double(r), double(step) / 2, 1); break;
    default: rtl::AssertFailed({}, __FILE__, __LINE__);
  }
  // In the example above, up adds the missing 200000 millionths (7.5) and down takes off the
  // 300000 (7.0).
  const double result = up ? quantity + double(step - r) / kIndivisibleMillionths : quantity - double(r) / kIndivisibleMillionths;
  return CFxFloat::RoundArithmetic(result, 6);
}

bool CFxIndivisibleQuantity::TestForIndivisibleQuantity(double quantity, double indivisibleQuantity,
                                                        double unitRate) {
  if (CFxFloat::IsZero3(indivisibleQuantity) || CFxFloat::IsZero3(unitRate)) return true;
  const Int64 q = IndivisibleTrunc(CFxFloat::RoundArithmetic(quantity * kIndivisibleMillionths, 0));
  const Int64 step = IndivisibleTrunc(CFxFloat::RoundArithmetic(indivisibleQuantity * unitRate * kIndivisibleMillionths, 0));
  // Keeps the remainder below from dividing by zero.
  if (step == 0) return true;
  return q % step == 0;
}

}  // namespace zt
