// The platform's clipboard, kept inside the process: a store of data by
// format (text and registered custom formats) that one window at a time
// holds open, and whose content belongs to the window that last emptied it
// while holding it (its owner). Windows are handles that the store hands
// out with a class name and the module file name of their process; they
// stand for the windows of this and of simulated other programs.
//
// The store answers the two questions of a failure diagnosis: which window
// holds the clipboard open, and which owns its content, each with the
// error code of the query (0 when the query worked).
//
// `TClipboard` is the clipboard object programs use: it opens the store
// with its own window, nesting `Open`/`Close`, and raises
// EClipboardException "Cannot open clipboard: %s" (the system's text of the
// error) when another window holds the clipboard open.
//
// Behind the store stands the system's clipboard when a display's back-end
// runs (`TSystemClipboard`): text stored here reaches other programs, and
// what another program copied is what the store reads. Without one (the
// headless back-end) the store is the clipboard. The selection of the
// moment (`SetPrimarySelection`) travels the same way.
//
// Every routine is safe to call from any thread; the clipboard object is
// meant for one thread at a time, as the platform's is. Only the main
// thread reaches the system's clipboard; other threads see the store.
#pragma once

#include <string>

#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlObject.h"
#include "platform/rtl/RtlTypes.h"

namespace vcl {

using HWND = rtl::NativeUInt;
using TClipboardFormat = rtl::Word;

// The format of UTF-16 text.
inline constexpr TClipboardFormat CF_UNICODETEXT = 13;

using rtl::Exception;
RTL_DECLARE_EXCEPTION(EClipboardException, Exception)

inline constexpr char16_t SCannotOpenClipboard[] = u"Cannot open clipboard: %s";

// ---------------------------------------------------------------------------
// Windows

struct TClipboardWindowInfo {
  rtl::String ClassName;
  // Empty when the window's process cannot be opened for querying.
  rtl::String ModuleFileName;
};

// A new window handle (never 0) with its class name and the module file
// name of its process.
HWND ClipboardNewWindow(rtl::StringView className, rtl::StringView moduleFileName);
// Forgets the window: it closes the clipboard when it holds it open and
// stops being its owner (the content stays, owned by nobody).
void ClipboardFreeWindow(HWND window);
// False for an unknown handle.
bool GetClipboardWindowInfo(HWND window, TClipboardWindowInfo& info);
// The module file name of this process ("" when it cannot be read).
rtl::String ClipboardOwnModuleFileName();

// ---------------------------------------------------------------------------
// The store (each call fails with False and an errno value in `error`)

// Opens the clipboard for `window`; fails with EACCES while another window
// holds it open (the same window may open it again).
bool OpenClipboard(HWND window, int& error);
// Fails unless `window` holds the clipboard open.
bool CloseClipboard(HWND window, int& error);
// Removes every format and makes `window` the owner; only while it holds
// the clipboard open.
bool EmptyClipboard(HWND window, int& error);
// Only while `window` holds the clipboard open.
bool SetClipboardData(HWND window, TClipboardFormat format, rtl::TBytes data, int& error);
bool GetClipboardData(HWND window, TClipboardFormat format, rtl::TBytes& data, int& error);
bool IsClipboardFormatAvailable(TClipboardFormat format);
// The same name (any case of A-Z) gives the same format, from 0xC000 up.
TClipboardFormat RegisterClipboardFormat(rtl::StringView name);

// The window that holds the clipboard open / that owns its content (0 for
// none), with the query's error (0 when the answer is valid).
HWND GetOpenClipboardWindow(int& error);
HWND GetClipboardOwner(int& error);

// Makes the two queries above fail with the given errno values until set
// back to 0 (diagnosis of a system that cannot answer).
void SetClipboardQueryErrors(int openWindowError, int ownerError);

// Back to an empty, closed clipboard without owner; windows stay known.
void ResetClipboardStore();

// ---------------------------------------------------------------------------
// The system's clipboard

// The clipboard a display shares among its programs. The store calls it on
// the main thread, never holding its own lock.
class TSystemClipboard {
 public:
  virtual ~TSystemClipboard();
  // The store's content changed (told when the window that changed it
  // closes the clipboard): the system's clipboard is taken for it and
  // offers the text whose UTF-8 is `utf8` when `hasText` (a display's
  // programs take text as UTF-8: a long copied list is encoded once, with
  // no copy of it in between).
  virtual void Publish(bool hasText, std::string utf8) = 0;
  // True when another program owns the system's clipboard (or nobody
  // does): then `hasText` and `text` say what it holds, and the store
  // takes that for its content. False while the content is the store's.
  virtual bool Foreign(bool& hasText, rtl::String& text) = 0;
  // The display's selection of the moment (X11: PRIMARY, what a middle
  // click pastes): the program offers `text`, selected last.
  virtual void PublishSelection(rtl::StringView text) = 0;
  // The text the selection holds now, whoever offers it ("" for none).
  virtual rtl::String SelectionText() = 0;
};

// Set by a display's back-end while it runs (nil: the store alone).
void SetSystemClipboard(TSystemClipboard* clipboard);
TSystemClipboard* SystemClipboard();

// The selection of the moment, beside the clipboard: the text a person
// selected last, which a middle click pastes. Text selected in the program
// goes to the system's clipboard when a display runs, else it is kept in
// the process. A password is never offered. Main thread.
void SetPrimarySelection(rtl::StringView text);
rtl::String PrimarySelection();

// ---------------------------------------------------------------------------
// The clipboard object

class TClipboard : public rtl::TObject {
 public:
  TClipboard();
  // Closes a clipboard it still holds open and frees its window.
  ~TClipboard() override;

  // Nesting; the outermost opens the store (EClipboardException when that
  // fails, the nesting unchanged).
  void Open();
  // Closing more often than opening does nothing.
  void Close();
  // Empties the clipboard and takes its ownership (opens it for the call).
  void Clear();

  // "" when the clipboard holds no text; text stored with a terminating
  // zero ends there.
  rtl::String AsText();
  // Replaces the content with the text.
  void SetAsText(rtl::StringView text);
  bool HasFormat(TClipboardFormat format) const;
  // Puts the bytes under `format`. The first write inside one Open/Close
  // bracket empties the clipboard (and takes its ownership), so a lone call
  // replaces the content and writes inside a bracket add formats.
  void SetBuffer(TClipboardFormat format, rtl::TBytes data);
  // The bytes under `format`; none when absent.
  rtl::TBytes GetBuffer(TClipboardFormat format);

  HWND Handle() const { return fHandle; }

 private:
  HWND fHandle;
  rtl::Integer fOpenRefCount = 0;
  bool fEmptied = false;
};

// The process-wide clipboard object (created on first use).
TClipboard* Clipboard();

}  // namespace vcl
