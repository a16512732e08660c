// The exception log of the exception hook.
#include "zt/zrl/uExceptionHookLog.h"

namespace zt {

namespace {
TZtExceptionHookLog* gLog = nullptr;
}

TZtExceptionHookLog::TZtExceptionHookLog(String name, bool canReadConfiguration)
    : TZtErrorLog(std::move(name), canReadConfiguration) {}

void TZtExceptionHookLog::ReadConfiguration(const TCustomIniFile* ini) {
  TZtErrorLog::ReadConfiguration(ini);
  fCallStack.store(ReadChained(ini, u"CallStack", Integer(1)) != 0);
}

void TZtExceptionHookLog::Notify(const Exception* e) {
  fExceptionCount.fetch_add(1);
  if (e && GetActive()) LogException(e);
}

void TZtExceptionHookLog::NoOpHook(const Exception& e) {
  TZtErrorLog::NoOpHook(e);
  const String stack = e.StackTrace();
  if (!stack.empty()) WriteEvent(logError, u"CallStack:\r\n" + stack);
}

TZtExceptionHookLog* ZtExceptionHookLog() { return gLog; }

void InitializeExceptionHookLog() { gLog = NewObject<TZtExceptionHookLog>(u"ExceptionHook", true); }

void FinalizeExceptionHookLog() {
  TZtExceptionHookLog* log = gLog;
  gLog = nullptr;
  if (log) {
    CFxExceptionProvider::RemoveNotifier(log->ExceptNotifier());
    FreeObject(log);
  }
}

}  // namespace zt
