// Declarations beside the run-time library's base objects.
#pragma once

#include "platform/rtl/RtlTypes.h"

namespace zt {

enum TZtComObjectRemote : Byte { corLocal = 0, corRemoteSingle = 1 };

}  // namespace zt
