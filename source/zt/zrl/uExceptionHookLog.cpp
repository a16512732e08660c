// The exception log of the exception hook.
#include "zt/zrl/uExceptionHookLog.h"

#include "zt/profilere/iProfiler.h"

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
  // The profiler's exception area sees every notification, entered here and
  // left at the end, also when writing the entry raises.
  IPtr<IZtProfiler> profiler = ZtExceptionProfiler();
  const String className = profiler ? ClassName() : String();
  if (profiler) {
    try {
      profiler->EnterProc(className, u"ExceptNotifyProc", nullptr);
    } catch (...) {
      profiler = nullptr;  // profiling never disturbs the notification
    }
  }
  struct TLeave {
    IZtProfiler* Profiler;
    const String& Class;
    ~TLeave() {
      if (!Profiler) return;
      try {
        Profiler->ExitProc(Class, u"ExceptNotifyProc", nullptr);
      } catch (...) {
      }
    }
  } leave{profiler.get(), className};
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
