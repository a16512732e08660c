// The exception provider over the run time's exception tracking.
#include "zt/zrl/uExceptionProvider.h"

namespace zt {

namespace {
String StackText(const Exception& e) {
  const auto& info = e.StackInfo();
  // No recorded stack gives an empty text, for which TZtExceptionHookLog::NoOpHook writes no
  // entry.
  if (!info || info->empty()) return String();
  String text;
  for (const String& line : StackLines(*info)) {
    text += line;
    text += u"\r\n";
  }
  return text;
}
}  // namespace

bool CFxExceptionProvider::Hook() {
  const bool started = StartExceptionTracking();
  // Installed only once tracking has started; a failed start leaves the current provider in place.
  if (started) SetExceptionStackTextProvider(StackText);
  return started;
}

bool CFxExceptionProvider::Unhook() {
  if (!ExceptionTrackingActive()) return false;
  // The provider goes first, so StackText is no longer installed when tracking stops. Inactive
  // tracking returns before either step.
  SetExceptionStackTextProvider(nullptr);
  StopExceptionTracking();
  return true;
}

bool CFxExceptionProvider::IsHooked() { return ExceptionTrackingActive(); }

bool CFxExceptionProvider::AddNotifier(TZtExceptNotifyMethod notifier) { return AddExceptNotifier(notifier); }

bool CFxExceptionProvider::RemoveNotifier(TZtExceptNotifyMethod notifier) {
  return RemoveExceptNotifier(notifier);
}

}  // namespace zt
