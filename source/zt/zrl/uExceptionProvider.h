// The exception provider: switches the run time's exception tracking on and
// off, supplies the text of an exception's call stack, and registers
// notifiers that see every tracked exception.
#pragma once

#include "platform/rtl/RtlExceptTracking.h"

namespace zt {

// A notifier: called with each tracked exception on the raising thread.
using TZtExceptNotifyMethod = TExceptNotifyMethod;

struct CFxExceptionProvider {
  CFxExceptionProvider() = delete;
  // Starts tracking and installs the stack-text provider (the recorded
  // stack's lines); the result of starting the tracking.
  static bool Hook();
  // When tracking is active: removes the provider, stops tracking, True.
  static bool Unhook();
  static bool IsHooked();
  static bool AddNotifier(TZtExceptNotifyMethod notifier);
  static bool RemoveNotifier(TZtExceptNotifyMethod notifier);
};

}  // namespace zt
