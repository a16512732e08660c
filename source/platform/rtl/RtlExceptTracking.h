// Exception tracking: while it is active, every exception thrown by code of
// this module (everything linked with the zantor library, whose links wrap
// the C++ run time's throw entry) has the thrower's call stack recorded, and
// every thrown platform exception is handed to the registered notifiers on
// the throwing thread before the throw proceeds.
//
// A notifier must not let an exception escape (it is swallowed); exceptions
// thrown inside a notifier are not notified again.
#pragma once

#include <functional>
#include <vector>

#include "platform/rtl/RtlEvents.h"
#include "platform/rtl/RtlException.h"

namespace rtl {

using TExceptNotifyMethod = TMethod<void(const Exception*)>;

// True when tracking started (or already was running).
bool StartExceptionTracking();
// True when tracking was active and is now stopped.
bool StopExceptionTracking();
bool ExceptionTrackingActive();

// False when the notifier is already registered (or empty).
bool AddExceptNotifier(TExceptNotifyMethod notifier);
// False when it was not registered.
bool RemoveExceptNotifier(TExceptNotifyMethod notifier);

// The return addresses recorded at the calling thread's last tracked throw
// (innermost first; empty when none was recorded). A thrown platform
// exception also carries its own (Exception::StackInfo).
std::vector<void*> LastExceptStack();
// One line per address: "[address] module(+offset) symbol".
std::vector<String> StackLines(const std::vector<void*>& addresses);

// What Exception::StackTrace answers; none installed gives "".
using TExceptionStackTextProvider = std::function<String(const Exception&)>;
void SetExceptionStackTextProvider(TExceptionStackTextProvider provider);
String ExceptionStackText(const Exception& e);

}  // namespace rtl
