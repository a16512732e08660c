// Calls made on the main thread for the framework's dialogs
// (`ZtCallOnMainThread`): on the main thread the function runs at once;
// from another thread it runs on the main thread, when its message pump
// runs, while the caller waits for its answer. A failure raised by the
// function is raised again in the caller.
#pragma once

#include <functional>

#include "platform/rtl/RtlTypes.h"

namespace zt {

using rtl::Integer;
using rtl::String;

bool ZtCallOnMainThread(const std::function<bool()>& func);
// The text and the number are handed to the function by value and copied
// back to the caller's variables after it has run (also when it fails).
bool ZtCallOnMainThread(String& text, Integer& number, const std::function<bool(String&, Integer&)>& func);

}  // namespace zt
