// The exception log "ExceptionHook": counts every tracked exception and
// writes it, with its call stack, through the error log's entry format.
#pragma once

#include <atomic>

#include "zt/zrl/uExceptionProvider.h"
#include "zt/zrl/uZRLSpecialLogs.h"

namespace zt {

class TZtExceptionHookLog : public TZtErrorLog {
 public:
  TZtExceptionHookLog(String name, bool canReadConfiguration);

  TZtLogLevel DefaultLevel() const override { return logError; }
  // After the error-log settings: CallStack (default True) through the
  // sections [Log.N], [M:Logs], [M:N], [M:Log.N].
  void ReadConfiguration(const TCustomIniFile* ini) override;

  bool CallStack() const { return fCallStack.load(); }
  TZtExceptNotifyMethod ExceptNotifier() { return MethodOf<&TZtExceptionHookLog::Notify>(this); }
  // The count since the last call, which clears it.
  UInt64 AtomicGetAndClear() { return fExceptionCount.exchange(0); }

  // Counts the exception; an active log writes it (its exclusions apply).
  void Notify(const Exception* e);

 protected:
  // "CallStack:\r\n" and the exception's stack text, when there is one.
  void NoOpHook(const Exception& e) override;

 private:
  std::atomic<UInt64> fExceptionCount{0};
  std::atomic<bool> fCallStack{true};
};

// The process-wide "ExceptionHook" log (null outside the unit's life).
TZtExceptionHookLog* ZtExceptionHookLog();

void InitializeExceptionHookLog();
void FinalizeExceptionHookLog();

}  // namespace zt
