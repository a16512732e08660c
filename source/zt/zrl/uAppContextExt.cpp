// The logging base of the context services and their shared log.
#include "zt/zrl/uAppContextExt.h"

#include <atomic>

namespace zt {

namespace {
std::atomic<TZtCustomLog*> gAppContextExtLog{nullptr};
}  // namespace

TZtCustomLog* ZtAppContextExtensionLog() { return gAppContextExtLog.load(); }

TZtCustomLog* TZtACeWithLogSupport::GetLog() { return ZtAppContextExtensionLog(); }

void TZtACeWithLogSupport::Log(TZtFineLogLevel level, StringView text) {
  TZtCustomLog* log = GetLog();
  ZT_ASSERT_MSG(log != nullptr, u"TZtACeWithLogSupport.Log: no log");
  CFxLog::Log(log, level, text);
}

void TZtACeWithLogSupport::LogFmt(TZtFineLogLevel level, StringView format, TZtLogArgs args) {
  TZtCustomLog* log = GetLog();
  ZT_ASSERT_MSG(log != nullptr, u"TZtACeWithLogSupport.LogFmt: no log");
  CFxLog::LogFmt(log, level, format, args);
}

void InitializeAppContextExt() {
  if (!gAppContextExtLog.load()) gAppContextExtLog.store(NewObject<TZtCustomLog>(String(ZtAppContextExtensionLogName), true));
}

void FinalizeAppContextExt() {
  if (TZtCustomLog* log = gAppContextExtLog.exchange(nullptr)) FreeObject(log);
}

}  // namespace zt
