#include "platform/graphics/GfxTypes.h"

namespace vcl {

Integer PenModeToRop2(TPenMode mode) {
  static constexpr Integer kRop2[] = {R2_BLACK,       R2_WHITE,      R2_NOP,        R2_NOT,
                                      R2_COPYPEN,     R2_NOTCOPYPEN, R2_MERGEPENNOT, R2_MASKPENNOT,
                                      R2_MERGENOTPEN, R2_MASKNOTPEN, R2_MERGEPEN,   R2_NOTMERGEPEN,
                                      R2_MASKPEN,     R2_NOTMASKPEN, R2_XORPEN,     R2_NOTXORPEN};
  return mode <= pmNotXor ? kRop2[mode] : R2_COPYPEN;
}

}  // namespace vcl
