/*
 * Translates pen modes into raster operation codes and scales integers through a 64-bit product,
 * so that the multiplication cannot overflow.
 */
#include "platform/graphics/GfxTypes.h"

namespace vcl {

Integer PenModeToRop2(TPenMode mode) {
  // Indexed by TPenMode's ordinal, so the entries must stay in the enumeration's order.
  static constexpr Integer kRop2[] = {R2_BLACK,       R2_WHITE,      R2_NOP,        R2_NOT,
                                      R2_COPYPEN,     R2_NOTCOPYPEN, R2_MERGEPENNOT, R2_MASKPENNOT,
                                      R2_MERGENOTPEN, R2_MASKNOTPEN, R2_MERGEPEN,   R2_NOTMERGEPEN,
                                      R2_MASKPEN,     R2_NOTMASKPEN, R2_XORPEN,     R2_NOTXORPEN};
  return mode <= pmNotXor ? kRop2[mode] : R2_COPYPEN;
}

Integer MulDiv(Integer number, Integer numerator, Integer denominator) {
  if (denominator == 0) return -1;
  const rtl::Int64 product = rtl::Int64(number) * numerator;
  const rtl::Int64 d = denominator < 0 ? -rtl::Int64(denominator) : rtl::Int64(denominator);
  const rtl::Int64 p = denominator < 0 ? -product : product;
  // Adding d to 2p before dividing by 2d rounds halves away from zero: 7 x 1 / 2 gives 16 / 4 = 4,
  // and -7 gives -4.
  return Integer(p >= 0 ? (2 * p + d) / (2 * d) : -((-2 * p + d) / (2 * d)));
}

}  // namespace vcl
