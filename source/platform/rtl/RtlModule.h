// The run time's library notification callback. The module's entry calls
// it with the reason of each library notification: 1 when the library is
// attached to the process, 0 when it is detached. (The per-thread reasons 2
// and 3 have no counterpart for shared objects on Linux and are never sent.)
#pragma once

#include "platform/rtl/RtlTypes.h"

namespace rtl {

inline constexpr Integer DLL_PROCESS_DETACH = 0;
inline constexpr Integer DLL_PROCESS_ATTACH = 1;
inline constexpr Integer DLL_THREAD_ATTACH = 2;
inline constexpr Integer DLL_THREAD_DETACH = 3;

using TDLLProc = void (*)(Integer reason);

// The callback variable; empty until a library project installs its handler.
extern TDLLProc DllProc;

}  // namespace rtl
