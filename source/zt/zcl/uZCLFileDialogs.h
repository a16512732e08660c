// The framework's file dialogs.
//
// Calls made on the main thread (`ZtCallOnMainThread`): on the main thread
// the function runs at once; from another thread it runs on the main
// thread, when its message pump runs, while the caller waits for its
// answer. A failure raised by the function is raised again in the caller.
//
// The folder browser (`ZtBrowseForFolder`): the platform's folder dialog
// with an edit for typing a folder (a typed folder that does not exist is
// reported and the dialog stays open) and no button for new folders. A
// start folder that does not exist starts with nothing selected. With a
// parent form the form is veiled by the blur cover while the browser is up
// (removed also when the dialog fails). GUI thread only; a process that may
// not show windows gets the framework's refusal before any window exists.
#pragma once

#include <functional>

#include "platform/rtl/RtlTypes.h"
#include "platform/vcl/VclForms.h"
#include "zt/zrl/iAppContext.h"

namespace zt {

using rtl::Integer;
using rtl::String;
using rtl::StringView;

// True with the chosen folder in `directory`; False (cancelled) leaves it.
// `parentForm` may be nil.
bool ZtBrowseForFolder(StringView caption, String& directory, vcl::TCustomForm* parentForm);

bool ZtCallOnMainThread(const std::function<bool()>& func);
// The text and the number are handed to the function by value and copied
// back to the caller's variables after it has run (also when it fails).
bool ZtCallOnMainThread(String& text, Integer& number, const std::function<bool(String&, Integer&)>& func);

}  // namespace zt
