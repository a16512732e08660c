// The client-settings service: section [Client] of ZANTOR.CFG, thirty-five
// client-side settings, registered in the top application context under
// IZtZantorClientACe so every project context and thread reaches it.
//
// The settings are one table (ZT_ZANTOR_CLIENT_SETTINGS): key, type,
// default, getter and whether the configuration log shows it. They are
// read, in table order, each with its current value as the default; a
// missing file, section or key leaves the default. Getters run under the
// service's lock (see uCfgReaderACe.h).
#pragma once

#include "zt/zrl/iZantorClientACe.h"
#include "zt/zrl/uCfgReaderACe.h"

namespace zt {

inline constexpr char16_t ZtClientSection[] = u"Client";

// X(getter, key, type, default, logged)
#define ZT_ZANTOR_CLIENT_SETTINGS(X)                                                    \
  X(GetLocal, Local, bool, true, true)                                                  \
  X(GetHelpUrl, HelpUrl, String, String(), true)                                        \
  X(GetLimitForUseSeldat, LimitForUseSeldat, Integer, 200, true)                        \
  X(GetUseCzechCollate, UseCzechCollate, bool, false, true)                             \
  X(GetScaleUI, ScaleUI, bool, true, true)                                              \
  X(GetNPSTestID, NPSTestID, String, String(), true)                                    \
  X(GetNPSMinMinToDownload, NPSMinMinToDownload, Integer, 180, true)                    \
  X(GetNPSMinMinToSend, NPSMinMinToSend, Integer, 180, true)                            \
  X(GetNPSMinMinToShowOtherQuestion, NPSMinMinToShowOtherQuestion, Integer, 259200, true) \
  X(GetServerName, ServerName, String, String(ZtLoopbackHostName), true)                \
  X(GetPagingCacheMaxAge, PagingCacheMaxAge, Integer, 60, true)                         \
  X(GetPagingCacheMaxItems, PagingCacheMaxItems, Integer, 20, true)                     \
  X(GetBusinessObjectCacheMaxAge, BusinessObjectCacheMaxAge, Integer, 60, true)         \
  X(GetBusinessObjectCacheMaxItems, BusinessObjectCacheMaxItems, Integer, 1000, true)   \
  X(GetBusinessRollCacheMaxAge, BusinessRollCacheMaxAge, Integer, 60, true)             \
  X(GetBusinessRollCacheMaxItems, BusinessRollCacheMaxItems, Integer, 1000, true)       \
  X(GetDelayToShowWhisperer, DelayToShowWhisperer, Integer, 600, true)                  \
  X(GetChromiumCacheInMemory, ChromiumCacheInMemory, bool, false, true)                 \
  X(GetSecurityRollAllowedIDsCacheMaxAge, SecurityRollAllowedIDsCacheMaxAge, Integer, 0, true) \
  X(GetModalDialogVeil, ModalDialogVeil, bool, true, true)                              \
  X(GetScriptingARCE, ScriptingARCE, bool, false, true)                                 \
  X(GetScriptingARCECheckUseAfterFree, ScriptingARCECheckUseAfterFree, bool, false, true) \
  X(GetScriptingARCELogCallstackWhenCreated, ScriptingARCELogCallstackWhenCreated, bool, false, false) \
  X(GetGlobalScriptingLock, GlobalScriptingLock, bool, false, true)                     \
  X(GetAPIScriptingARCE, APIScriptingARCE, Integer, 0, true)                            \
  X(GetQRFuncIfErrorAsFalse, QRFuncIfErrorAsFalse, bool, false, false)                  \
  X(SafeDDL, SafeDDL, bool, false, true)                                                \
  X(BackupReadCommited, BackupReadCommited, bool, false, true)                          \
  X(ScriptingStackCount, ScriptingStackCount, Integer, 1000, false)                     \
  X(GetDBExportThreadCount, DBExportThreadCount, Integer, ZtLogicalProcessorCount(), true) \
  X(GetGlobalPrintingLock, GlobalPrintingLock, bool, false, true)                       \
  X(GetIdleMinutToTest, IdleMinutToTest, Integer, -1, true)                             \
  X(GetShowChromiumDevTool, ShowChromiumDevTool, bool, false, true)                     \
  X(GetThrottleLatency, ThrottleLatency, Integer, 0, true)                              \
  X(GetPreviewWithoutPrinter, PreviewWithoutPrinter, bool, false, true)

// The machine's logical processors as the run time reports them (at least 1).
Integer ZtLogicalProcessorCount();

class TZtZantorClientACE : public TZtZantorConfigSectionACe, public virtual IZtZantorClientACe {
 public:
  using inherited = TZtZantorConfigSectionACe;
  ZT_INTERFACE_TABLE(inherited, IZtZantorClientACe)

#define ZT_CLIENT_GETTER(getter, key, type, def, logged) \
  type getter() override { return LockedValue(f##key); }
  ZT_ZANTOR_CLIENT_SETTINGS(ZT_CLIENT_GETTER)
#undef ZT_CLIENT_GETTER

 protected:
  void AddSectionNames(TStrings* list) override;
  void SetDefaults() override;
  void ReadValues(IZtSectionReader* reader) override;
  void WriteValuesToLog(IZtCfgSectionLog* log) override;

 private:
#define ZT_CLIENT_FIELD(getter, key, type, def, logged) type f##key{};
  ZT_ZANTOR_CLIENT_SETTINGS(ZT_CLIENT_FIELD)
#undef ZT_CLIENT_FIELD
};

}  // namespace zt
