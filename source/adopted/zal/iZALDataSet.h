// The exceptions of the memory data set (adopted/zal/rx/RxMemDS.h).
#pragma once

#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlTypes.h"

namespace zt {

// Any error of the memory data set's own.
RTL_DECLARE_EXCEPTION(ERxMemDS, Exception)
// A record's stored part would exceed 65,535 bytes (the offsets are 16-bit).
RTL_DECLARE_EXCEPTION(ERxMemDSRecordSizeOverflow, ERxMemDS)

}  // namespace zt
