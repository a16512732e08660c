// The call stack of another thread as text. The thread is interrupted with
// a signal (the run time's stack-walk signal, SIGRTMIN + 4 by default) whose
// handler records its return addresses; a thread that cannot be signalled,
// or does not answer within a second, gives "no callstack returned".
#pragma once

#include "platform/rtl/RtlException.h"

namespace zt {

RTL_DECLARE_EXCEPTION(EZtStackWalkException, Exception)

// The lines of the thread's stack, each followed by CR LF; a failure becomes
// the line "Exception when try to get callstack <class>: <message>".
// `threadHandle` is the thread's pthread_t.
String ZtThreadCallstackText(NativeUInt threadHandle);

// Up to `count` - `skip` return addresses of the thread into `buffer`, from
// the frame the thread stands in outwards (`skip` only shortens the walk);
// the number stored (0 when the thread cannot be inspected). Only the
// thread asked answers: a stray or late walk signal on another thread is
// ignored.
Word ZtUnwindThreadStack(NativeUInt threadHandle, Integer skip, Integer count, void** buffer);

// Installs ZtThreadCallstackText as the run-time library's call-stack
// provider / removes it.
void InitializeStackWalk();
void FinalizeStackWalk();

}  // namespace zt
