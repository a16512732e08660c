// The context services that write to a log: `TZtACeWithLogSupport`, the
// base of every service of the library host that reports what it does.
//
// Unless a service names another log (`GetLog`), all of them share one
// named log, "AppContextExtension", which this unit's initialisation creates
// (after the named logs, so it reads the logging
// configuration like every other log) and its finalisation frees.
#pragma once

#include "zt/zrl/uAppContext.h"
#include "zt/zrl/uZRLLogs.h"

namespace zt {

inline constexpr char16_t ZtAppContextExtensionLogName[] = u"AppContextExtension";

class TZtACeWithLogSupport : public TZtApplicationContextExtension {
 public:
  using inherited = TZtApplicationContextExtension;

  // The log this service writes to: the shared "AppContextExtension" log
  // here (null outside the unit's lifetime).
  virtual TZtCustomLog* GetLog();

  // Write through CFxLog to GetLog; a service without a log is an internal
  // fault (assertion failure).
  void Log(TZtFineLogLevel level, StringView text);
  void LogFmt(TZtFineLogLevel level, StringView format, TZtLogArgs args);
};

// Holds a service's own lock for a scope.
class TZtACeGuard {
 public:
  explicit TZtACeGuard(TZtApplicationContextExtension& service) : fService(service) { fService.Lock(); }
  ~TZtACeGuard() { fService.Unlock(); }
  TZtACeGuard(const TZtACeGuard&) = delete;
  TZtACeGuard& operator=(const TZtACeGuard&) = delete;

 private:
  TZtApplicationContextExtension& fService;
};

// The shared log (null outside the unit's lifetime).
TZtCustomLog* ZtAppContextExtensionLog();

// Unit initialisation / finalisation.
void InitializeAppContextExt();
void FinalizeAppContextExt();

}  // namespace zt
