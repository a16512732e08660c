// The in-process clipboard store and the clipboard object.
#include "platform/vcl/VclClipboard.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/classes/ClassesThread.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlPages.h"
#include "platform/rtl/RtlUnicode.h"

namespace vcl {

using rtl::Byte;
using rtl::String;
using rtl::StringView;
using rtl::TBytes;

namespace {

struct TStore {
  std::mutex Lock;
  std::map<HWND, TClipboardWindowInfo> Windows;
  HWND NextHandle = 0x000A0012;
  HWND OpenWindow = 0;
  HWND Owner = 0;
  std::map<TClipboardFormat, TBytes> Data;
  std::map<String, TClipboardFormat> Formats;  // upper-case name -> format
  TClipboardFormat NextFormat = 0xC000;
  int OpenWindowQueryError = 0;
  int OwnerQueryError = 0;
  // Emptied or written since the last Close: not yet told to the system.
  bool Changed = false;
  TSystemClipboard* System = nullptr;
  // The selection of the moment, without a system's clipboard.
  String Selection;
};

TStore& Store() {
  static TStore store;
  return store;
}

bool Fail(int& error, int code) {
  error = code;
  return false;
}

// The system's clipboard, when this thread may reach it.
TSystemClipboard* SystemHere(TStore& s) {
  if (!IsMainThread()) return nullptr;
  std::lock_guard lock(s.Lock);
  return s.System;
}

// Writes the text's bytes into `bytes`, whose memory is kept when it is
// long enough: copied once, without clearing the memory first (a copied
// list can be megabytes, which come in large pages rather than a fault for
// every 4 KB).
void FillTextBytes(TBytes& bytes, StringView text) {
  const auto* first = reinterpret_cast<const rtl::Byte*>(text.data());
  const size_t size = text.size() * sizeof(rtl::Char);
  if (bytes.capacity() < size) {
    TBytes longer;
    longer.reserve(size);
    rtl::AdviseLargePages(longer.data(), size, 2 * rtl::kLargePageSize);
    bytes.swap(longer);
  }
  bytes.assign(first, first + size);
}

TBytes TextBytes(StringView text) {
  TBytes bytes;
  FillTextBytes(bytes, text);
  return bytes;
}

// The store's bytes of `format`, taken out of it when their memory holds
// `size` bytes (empty, and the store unchanged, otherwise).
TBytes TakeStoredBytesWithRoom(TClipboardFormat format, size_t size) {
  TStore& s = Store();
  std::lock_guard lock(s.Lock);
  const auto it = s.Data.find(format);
  if (it == s.Data.end() || it->second.capacity() < size) return {};
  TBytes bytes = std::move(it->second);
  s.Data.erase(it);
  return bytes;
}

// The text of stored bytes, seen in place. Text stored with its
// terminating zero (as the platform's programs store it) ends there.
StringView BytesView(const TBytes& bytes) {
  const StringView text(reinterpret_cast<const rtl::Char*>(bytes.data()), bytes.size() / sizeof(rtl::Char));
  return text.substr(0, text.find(u'\0'));
}

String BytesText(const TBytes& bytes) { return String(BytesView(bytes)); }

// Takes what another program copied for the content, unless the store has
// a change of its own to tell first.
void PullFromSystem(TStore& s) {
  TSystemClipboard* system = SystemHere(s);
  if (!system) return;
  {
    std::lock_guard lock(s.Lock);
    if (s.Changed) return;
  }
  bool hasText = false;
  String text;
  if (!system->Foreign(hasText, text)) return;
  std::lock_guard lock(s.Lock);
  if (s.Changed || s.System != system) return;
  s.Data.clear();
  if (hasText) s.Data[CF_UNICODETEXT] = TextBytes(text);
  s.Owner = 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Windows

HWND ClipboardNewWindow(StringView className, StringView moduleFileName) {
  TStore& s = Store();
  std::lock_guard lock(s.Lock);
  const HWND handle = s.NextHandle;
  s.NextHandle += 0x2A;
  s.Windows[handle] = TClipboardWindowInfo{String(className), String(moduleFileName)};
  return handle;
}

void ClipboardFreeWindow(HWND window) {
  TStore& s = Store();
  std::lock_guard lock(s.Lock);
  s.Windows.erase(window);
  if (s.OpenWindow == window) s.OpenWindow = 0;
  if (s.Owner == window) s.Owner = 0;
}

bool GetClipboardWindowInfo(HWND window, TClipboardWindowInfo& info) {
  TStore& s = Store();
  std::lock_guard lock(s.Lock);
  auto it = s.Windows.find(window);
  if (it == s.Windows.end()) return false;
  info = it->second;
  return true;
}

String ClipboardOwnModuleFileName() {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  return rtl::Utf8ToString(std::string_view(buf, size_t(n)));
}

// ---------------------------------------------------------------------------
// The store

bool OpenClipboard(HWND window, int& error) {
  TStore& s = Store();
  std::lock_guard lock(s.Lock);
  error = 0;
  if (!s.Windows.count(window)) return Fail(error, EBADF);
  if (s.OpenWindow != 0 && s.OpenWindow != window) return Fail(error, EACCES);
  s.OpenWindow = window;
  return true;
}

bool CloseClipboard(HWND window, int& error) {
  TStore& s = Store();
  std::unique_lock lock(s.Lock);
  error = 0;
  if (s.OpenWindow == 0 || s.OpenWindow != window) return Fail(error, EPERM);
  s.OpenWindow = 0;
  if (!s.Changed || !s.System || !IsMainThread()) return true;
  s.Changed = false;
  TSystemClipboard* system = s.System;
  const auto it = s.Data.find(CF_UNICODETEXT);
  const bool hasText = it != s.Data.end();
  // A file name's byte that is no UTF-8 (held as a lone surrogate) goes out
  // as that byte: pasted into another program, the name is the same file's.
  std::string utf8 = hasText ? rtl::StringToFileName(BytesView(it->second)) : std::string();
  lock.unlock();
  system->Publish(hasText, std::move(utf8));
  return true;
}

bool EmptyClipboard(HWND window, int& error) {
  TStore& s = Store();
  std::lock_guard lock(s.Lock);
  error = 0;
  if (s.OpenWindow == 0 || s.OpenWindow != window) return Fail(error, EPERM);
  s.Data.clear();
  s.Owner = window;
  s.Changed = true;
  return true;
}

bool SetClipboardData(HWND window, TClipboardFormat format, TBytes data, int& error) {
  TStore& s = Store();
  std::lock_guard lock(s.Lock);
  error = 0;
  if (s.OpenWindow == 0 || s.OpenWindow != window) return Fail(error, EPERM);
  s.Data[format] = std::move(data);
  s.Changed = true;
  return true;
}

bool GetClipboardData(HWND window, TClipboardFormat format, TBytes& data, int& error) {
  TStore& s = Store();
  PullFromSystem(s);
  std::lock_guard lock(s.Lock);
  error = 0;
  if (s.OpenWindow == 0 || s.OpenWindow != window) return Fail(error, EPERM);
  auto it = s.Data.find(format);
  if (it == s.Data.end()) return Fail(error, ENOENT);
  data = it->second;
  return true;
}

bool IsClipboardFormatAvailable(TClipboardFormat format) {
  TStore& s = Store();
  PullFromSystem(s);
  std::lock_guard lock(s.Lock);
  return s.Data.count(format) != 0;
}

TClipboardFormat RegisterClipboardFormat(StringView name) {
  TStore& s = Store();
  std::lock_guard lock(s.Lock);
  const String key = rtl::UpperCase(name);
  auto it = s.Formats.find(key);
  if (it != s.Formats.end()) return it->second;
  const TClipboardFormat format = s.NextFormat++;
  s.Formats[key] = format;
  return format;
}

HWND GetOpenClipboardWindow(int& error) {
  TStore& s = Store();
  std::lock_guard lock(s.Lock);
  error = s.OpenWindowQueryError;
  return error ? 0 : s.OpenWindow;
}

HWND GetClipboardOwner(int& error) {
  TStore& s = Store();
  std::lock_guard lock(s.Lock);
  error = s.OwnerQueryError;
  return error ? 0 : s.Owner;
}

void SetClipboardQueryErrors(int openWindowError, int ownerError) {
  TStore& s = Store();
  std::lock_guard lock(s.Lock);
  s.OpenWindowQueryError = openWindowError;
  s.OwnerQueryError = ownerError;
}

void ResetClipboardStore() {
  TStore& s = Store();
  std::lock_guard lock(s.Lock);
  s.OpenWindow = 0;
  s.Owner = 0;
  s.Data.clear();
  s.OpenWindowQueryError = 0;
  s.OwnerQueryError = 0;
  s.Changed = false;
  s.Selection.clear();
}

TSystemClipboard::~TSystemClipboard() = default;

void SetSystemClipboard(TSystemClipboard* clipboard) {
  TStore& s = Store();
  std::lock_guard lock(s.Lock);
  s.System = clipboard;
  s.Changed = false;
}

TSystemClipboard* SystemClipboard() {
  TStore& s = Store();
  std::lock_guard lock(s.Lock);
  return s.System;
}

void SetPrimarySelection(StringView text) {
  TStore& s = Store();
  if (TSystemClipboard* system = SystemHere(s)) {
    system->PublishSelection(text);
    return;
  }
  std::lock_guard lock(s.Lock);
  s.Selection = String(text);
}

String PrimarySelection() {
  TStore& s = Store();
  if (TSystemClipboard* system = SystemHere(s)) return system->SelectionText();
  std::lock_guard lock(s.Lock);
  return s.Selection;
}

// ---------------------------------------------------------------------------
// TClipboard

TClipboard::TClipboard()
    : fHandle(ClipboardNewWindow(u"TClipboardWindow", ClipboardOwnModuleFileName())) {}

TClipboard::~TClipboard() { ClipboardFreeWindow(fHandle); }

void TClipboard::Open() {
  if (fOpenRefCount == 0) {
    int error = 0;
    if (!OpenClipboard(fHandle, error))
      throw EClipboardException(rtl::Format(SCannotOpenClipboard, {rtl::SysErrorMessage(error)}));
    fEmptied = false;
  }
  ++fOpenRefCount;
}

void TClipboard::Close() {
  if (fOpenRefCount == 0) return;
  if (--fOpenRefCount == 0) {
    int error = 0;
    CloseClipboard(fHandle, error);
  }
}

void TClipboard::Clear() {
  Open();
  int error = 0;
  EmptyClipboard(fHandle, error);
  fEmptied = true;
  Close();
}

String TClipboard::AsText() { return BytesText(GetBuffer(CF_UNICODETEXT)); }

void TClipboard::SetAsText(StringView text) {
  Open();
  try {
    // The memory of the new text first, so that the text held so far stays
    // when there is none. The old text's own memory takes the new text when
    // it is long enough (copying a long list again reuses memory already in
    // use); filling memory that is long enough cannot fail.
    TBytes bytes = TakeStoredBytesWithRoom(CF_UNICODETEXT, text.size() * sizeof(rtl::Char));
    FillTextBytes(bytes, text);
    Clear();
    SetBuffer(CF_UNICODETEXT, std::move(bytes));
  } catch (...) {
    Close();
    throw;
  }
  Close();
}

bool TClipboard::HasFormat(TClipboardFormat format) const {
  return IsClipboardFormatAvailable(format);
}

void TClipboard::SetBuffer(TClipboardFormat format, TBytes data) {
  Open();
  try {
    int error = 0;
    // The first write of an opening takes the ownership, as the platform's
    // clipboard object does.
    if (!fEmptied) {
      EmptyClipboard(fHandle, error);
      fEmptied = true;
    }
    SetClipboardData(fHandle, format, std::move(data), error);
  } catch (...) {
    Close();
    throw;
  }
  Close();
}

TBytes TClipboard::GetBuffer(TClipboardFormat format) {
  Open();
  TBytes data;
  int error = 0;
  GetClipboardData(fHandle, format, data, error);
  Close();
  return data;
}

TClipboard* Clipboard() {
  static TClipboard clipboard;
  return &clipboard;
}

}  // namespace vcl
