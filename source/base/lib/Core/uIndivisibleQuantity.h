// Quantities and indivisible steps: a quantity of a document row must be a
// multiple of its store card's indivisible quantity (expressed in the row's
// unit through the unit rate). Arithmetic in millionths.
#pragma once

#include "zt/zrl/iZRLFloats.h"

namespace zt {

struct CFxIndivisibleQuantity {
  CFxIndivisibleQuantity() = delete;
  // The quantity rounded to a multiple of the step (indivisible quantity
  // times unit rate) by `type` (ctUp, ctDown, ctArithmetic: half a step
  // goes up); unchanged for ctNone, a zero indivisible quantity or unit
  // rate, a step that rounds to nothing, a multiple already or a negative
  // quantity. Another rounding type is an assertion failure.
  static double RoundForIndivisibleQuantity(double quantity, double indivisibleQuantity, double unitRate,
                                            TZtRoundTypes type);
  // Whether the quantity is a multiple of the step (True for a zero
  // indivisible quantity or unit rate, or a step that rounds to nothing).
  static bool TestForIndivisibleQuantity(double quantity, double indivisibleQuantity, double unitRate);
};

}  // namespace zt
