// Opening a document or an address with the desktop's default application:
// the launcher seam that help and exported files go through.
//
// `ShellOpenDocument(target)` checks the target and hands it to the
// installed launcher. The framework's process unit installs one that runs
// `xdg-open` with the target as its one argument (an argument vector, never
// a shell) and does not wait for it; tests install a recording one. With no
// launcher installed nothing opens and the answer is false.
//
// Targets: a file path (absolute or relative) or an address of the http,
// https or file scheme. Refused before any launcher sees them (false): the
// empty text, a text holding a control character, one starting with "-"
// (xdg-open would read it as an option), and an address of any other scheme
// (mailto:, a custom handler's), which would start whatever program claims
// that scheme. A single letter before ":" is a drive, not a scheme, and is
// taken as a path.
//
// Threads: any; the launcher is called on the calling thread.
#pragma once

#include <functional>

#include "platform/rtl/RtlTypes.h"

namespace rtl {

// Opens `target` with the launcher; false when refused (see the top), when
// there is no launcher, or when the launcher could not start anything.
bool ShellOpenDocument(StringView target);
// Whether `target` may be opened (see the top).
bool IsOpenableDocument(StringView target);

// The launcher: answers whether it started the desktop's application for
// the (checked) target. Nil removes it. Returns the one it replaces.
using TDocumentLauncher = std::function<bool(const String& target)>;
TDocumentLauncher SetDocumentLauncher(TDocumentLauncher launcher);

}  // namespace rtl
