// The library notification callback variable.
#include "platform/rtl/RtlModule.h"

namespace rtl {

TDLLProc DllProc = nullptr;

}  // namespace rtl
