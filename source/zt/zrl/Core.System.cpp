// Clipboard retries with their diagnosis.
#include "zt/zrl/Core.System.h"

#include "platform/rtl/RtlFormat.h"
#include "platform/vcl/VclClipboard.h"
#include "zt/zrl/iZRLSystem.h"

namespace zt {

namespace {

constexpr size_t kMaxClassName = 200;
constexpr size_t kMaxModuleFileName = 2000;

String Cut(const String& s, size_t max) { return s.size() > max ? s.substr(0, max) : s; }

// The module file name of the window's process ("" when it cannot be had).
String ModuleOf(vcl::HWND window) {
  vcl::TClipboardWindowInfo info;
  if (!vcl::GetClipboardWindowInfo(window, info)) return {};
  return Cut(info.ModuleFileName, kMaxModuleFileName);
}

String ClassOf(vcl::HWND window) {
  vcl::TClipboardWindowInfo info;
  if (!vcl::GetClipboardWindowInfo(window, info)) return {};
  return Cut(info.ClassName, kMaxClassName);
}

String BlockingText() {
  int error = 0;
  const vcl::HWND window = vcl::GetOpenClipboardWindow(error);
  if (error != 0) return Format(SZtClipboardBlockerUnknown, {SysErrorMessage(error)});
  if (window != 0) return Format(SZtClipboardBlockedBy, {ClassOf(window), window, ModuleOf(window)});
  return SZtClipboardNotBlocked;
}

String OwnerText() {
  int error = 0;
  const vcl::HWND window = vcl::GetClipboardOwner(error);
  if (error != 0) return Format(SZtClipboardOwnerUnknown, {SysErrorMessage(error)});
  if (window != 0) return Format(SZtClipboardOwnedBy, {ModuleOf(window), window});
  return SZtClipboardNoOwner;
}

// One attempt: nothing on success, the failure's message otherwise.
TMaybe<String> Attempt(const TProcRef<>& proc) {
  try {
    proc.Invoke();
    return Maybe::Nothing<String>();
  } catch (const vcl::EClipboardException& e) {
    return Maybe::Just(e.Message());
  }
}

}  // namespace

String Utils::ClipboardDiagnosis() {
  try {
    return u"\r\n" + BlockingText() + u"\r\n" + OwnerText();
  } catch (...) {
    return {};
  }
}

void Utils::DoClipboard(const TProcRef<>& proc) {
  TMaybe<String> failure;
  for (Integer attempt = 1; attempt <= ClipboardAttempts; ++attempt) {
    failure = Attempt(proc);
    if (failure.GetIsNothing()) return;
    if (attempt < ClipboardAttempts) ZRLSystem::Sleep(ClipboardPause);
  }
  throw EClipboard(Format(SZtClipboardError, {u"\r\n" + failure.GetValue(), ClipboardDiagnosis()}));
}

}  // namespace zt
