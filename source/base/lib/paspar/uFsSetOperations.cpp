/*
 * Evaluates set operators for scripts by turning both operands into 32-bit masks, combining them
 * bitwise and expanding the result into an array of ordinals. For example, [1, 3] is 10 and [3, 5]
 * is 40: their union 42 gives [1, 3, 5], their intersection 8 gives [3].
 */
#include "base/lib/paspar/uFsSetOperations.h"

#include <vector>

namespace zt {

namespace {

bool FsIsNumber(Word type) {
  switch (type) {
    case varSmallint: case varInteger: case varSingle: case varDouble: case varCurrency: case varShortInt:
    case varByte: case varWord: case varLongWord: case varInt64: case varUInt64:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool CFxSetOperations::CanProcess(script::TfsExpressionNode* aLeft, script::TfsExpressionNode* aRight) {
  if (!aLeft || !aRight) return false;
  const bool leftSet = dynamic_cast<script::TfsSetNode*>(aLeft) != nullptr;
  const bool rightSet = dynamic_cast<script::TfsSetNode*>(aRight) != nullptr;
  if (leftSet && rightSet) return true;
  // Beside a set node, an enum operand of any type name is accepted; only two enums must agree in
  // their type name.
  if (leftSet && aRight->ValueType() == script::fvtEnum) return true;
  if (rightSet && aLeft->ValueType() == script::fvtEnum) return true;
  return aLeft->ValueType() == script::fvtEnum && aRight->ValueType() == script::fvtEnum &&
         aLeft->TypeName() == aRight->TypeName();
}

Cardinal CFxSetOperations::ValueToMask(const Variant& aValue) {
  if (aValue.VarType() == (varArray | varVariant)) {
    // Each element once: a constructor may name one twice ([1, 1]).
    Cardinal mask = 0;
    for (const Variant& element : aValue.ArrayView()) {
      if (!FsIsNumber(element.VarType())) continue;
      const Int64 ordinal = element.AsInt64();
      // Ordinals outside 0 to 31 are dropped, since the mask has no bit for them and shifting that
      // far is undefined.
      if (ordinal >= 0 && ordinal <= 31) mask |= Cardinal(1) << ordinal;
    }
    return mask;
  }
  // A plain number is taken as a mask, not as one element: 5 means [0, 2]. Only its low 32 bits
  // count.
  if (FsIsNumber(aValue.VarType())) return Cardinal(UInt64(aValue.AsInt64()));
  return 0;
}

Variant CFxSetOperations::MaskToValue(Cardinal aMask) {
  std::vector<Variant> elements;
  // Elements come out ascending and without duplicates; a zero mask gives an empty array.
  for (Integer bit = 0; bit < 32; ++bit)
    if (aMask & (Cardinal(1) << bit)) elements.emplace_back(bit);
  return Variant::FromArray(std::move(elements), 0);
}

Variant CFxSetOperations::Union(const Variant& aLeft, const Variant& aRight) {
  return MaskToValue(ValueToMask(aLeft) | ValueToMask(aRight));
}

Variant CFxSetOperations::Intersection(const Variant& aLeft, const Variant& aRight) {
  return MaskToValue(ValueToMask(aLeft) & ValueToMask(aRight));
}

Variant CFxSetOperations::Difference(const Variant& aLeft, const Variant& aRight) {
  return MaskToValue(ValueToMask(aLeft) & ~ValueToMask(aRight));
}

Variant CFxSetOperations::Same(const Variant& aLeft, const Variant& aRight) {
  // Comparing masks ignores order and repetition: [2, 1, 1] equals [1, 2], both being 6.
  return Variant(ValueToMask(aLeft) == ValueToMask(aRight));
}

}  // namespace zt
