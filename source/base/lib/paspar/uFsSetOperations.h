// Set operators of the script interpreter: "=", "<>", "+", "-" and "*" on
// sets mean equality, inequality, union, difference and intersection. The
// interpreter's operator nodes ask `CanProcess` with their operands first
// and, when it answers true, compute their result here instead of the
// ordinary one.
//
// A set value is either an array of element ordinals (what a set
// constructor gives) or an integer whose bit n stands for element n (what a
// set-typed variable holds). The operations work on 32-bit masks: elements
// outside 0..31 have no bit and are dropped; any other value is the empty
// set. Results are zero-based arrays of the elements, ascending.
#pragma once

#include "platform/rtl/RtlVariant.h"
#include "platform/script/ScriptNodes.h"

namespace zt {

class CFxSetOperations {
 public:
  CFxSetOperations() = delete;

  // True for two set constructors, a set constructor and an
  // enumeration-typed node, or two enumeration-typed nodes of one type
  // name; false when a node is missing.
  static bool CanProcess(script::TfsExpressionNode* aLeft, script::TfsExpressionNode* aRight);

  static Variant Union(const Variant& aLeft, const Variant& aRight);
  static Variant Intersection(const Variant& aLeft, const Variant& aRight);
  static Variant Difference(const Variant& aLeft, const Variant& aRight);
  // A Boolean value: the two masks are equal.
  static Variant Same(const Variant& aLeft, const Variant& aRight);

  // The mask of a set value (an array's elements or a number's bits).
  static Cardinal ValueToMask(const Variant& aValue);
  // The elements of a mask as a zero-based array of integers, ascending.
  static Variant MaskToValue(Cardinal aMask);
};

}  // namespace zt
