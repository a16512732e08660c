// Opening a document or an address with the desktop's default application:
// the launcher seam that help and exported files go through.
//
// `ShellOpenDocument(target)` checks the target and hands it to the
// installed launcher. The framework's process unit installs one that runs
// `xdg-open` with the target as its one argument (an argument vector, never
// a shell) and does not wait for it, but learns from its exit status, when
// it ends, whether the document opened; tests install a recording one.
// With no launcher installed nothing opens and the answer is false.
//
// Two kinds of launcher: a plain one answers at once whether the document
// opened; an opener answers whether it started opening it and tells later,
// through the caller's `opened`, how that ended. A caller that wants to
// hear of a failure that comes later passes `opened`; a plain launcher that
// opened the document calls it at once.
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

// How an opening ended, told once: true when the document opened, false
// when the desktop reported a failure. Called on any thread (an opener
// calls it from the thread that saw the end), possibly after
// ShellOpenDocument returned; never called when ShellOpenDocument answered
// false.
using TDocumentOpened = std::function<void(bool opened)>;
// The same as ShellOpenDocument(target); `opened` (may be nil) learns how
// the opening ended.
bool ShellOpenDocument(StringView target, TDocumentOpened opened);

// A plain launcher: answers whether it started the desktop's application
// for the (checked) target. Nil removes it (and an opener). Returns the
// launcher it replaces: a plain one, or the opener it replaces as a plain
// launcher that, set again, puts the opener back.
using TDocumentLauncher = std::function<bool(const String& target)>;
TDocumentLauncher SetDocumentLauncher(TDocumentLauncher launcher);
// An opener: answers whether it started opening the (checked) target and
// calls `opened` (when not nil) once it knows how that ended. Nil removes
// it. Returns the one it replaces (a plain launcher as an opener).
using TDocumentOpener = std::function<bool(const String& target, TDocumentOpened opened)>;
TDocumentOpener SetDocumentOpener(TDocumentOpener opener);

}  // namespace rtl
