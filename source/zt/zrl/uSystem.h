// The product edition this framework is built for.
#pragma once

#include "platform/rtl/RtlTypes.h"

namespace zt {

// The edition number fixed at build time (see ZRLVeltoSystem for what each
// number means). This system is built as edition 0.
inline constexpr Byte ZtSystemID = 0;

}  // namespace zt
