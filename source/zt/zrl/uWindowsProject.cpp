// Hooking and unhooking the exception tracking.
#include "zt/zrl/uWindowsProject.h"

#include "zt/zrl/uExceptionHookLog.h"
#include "zt/zrl/uExceptionProvider.h"

namespace zt {

namespace {
void HookedDebug(StringView text) {
  // Messages are dropped silently while the log is missing or inactive.
  if (LogExceptionHooked && LogExceptionHooked->GetActive()) CFxLog::Log(LogExceptionHooked, llDebug, text);
}
}  // namespace

void TZtWindowsProject::DoRunPreparation(IZtProject* project) {
  TZtProjectExtension::DoRunPreparation(project);
  // A failed hook goes to the project's own log, and no notifier is added.
  if (!CFxExceptionProvider::Hook()) {
    project->Log(llDebug, u"The run-time exception system was not hooked");
    return;
  }
  TZtExceptionHookLog* log = ZtExceptionHookLog();
  // Without the log the hook stays on, but with no notifier from here.
  if (!log) return;
  HookedDebug(u"The run-time exception system was hooked");
  HookedDebug(CFxExceptionProvider::AddNotifier(log->ExceptNotifier()) ? u"Exception notifier installed"
                                                                        : u"Exception notifier NOT installed");
  HookedDebug(log->GetActive() ? u"ExceptionHookLog activated" : u"ExceptionHookLog NOT activated");
}

void TZtWindowsProject::DoDispose() {
  TZtProjectExtension::DoDispose();
  // The notifier is removed only after Unhook succeeds; when it returns false, nothing more is
  // done or logged.
  if (!CFxExceptionProvider::Unhook()) return;
  HookedDebug(u"The run-time exception system was unhooked");
  TZtExceptionHookLog* log = ZtExceptionHookLog();
  // The same notifier that DoRunPreparation added has to be passed here for it to be found.
  if (log && CFxExceptionProvider::RemoveNotifier(log->ExceptNotifier()))
    HookedDebug(u"Exception notifier uninstalled");
}

}  // namespace zt
