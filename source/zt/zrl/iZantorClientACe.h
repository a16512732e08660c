// The client-settings service: the [Client] section of ZANTOR.CFG (caches,
// user-interface behaviour, scripting switches, server name, limits). The
// library host implements and registers it (uZantorClientACe.h); every
// getter loads the section on first use and returns the cached value.
#pragma once

#include "zt/zrl/iAppContext.h"

namespace zt {

struct IZtZantorClientACe : virtual IZtApplicationContextExtension {
  static constexpr TGUID IID = TGUID::Parse("{23884961-80F8-4130-B60C-A5CF540A67C1}");
  virtual bool GetLocal() = 0;
  virtual String GetHelpUrl() = 0;
  virtual Integer GetLimitForUseSeldat() = 0;
  virtual bool GetUseCzechCollate() = 0;
  virtual bool GetScaleUI() = 0;
  virtual String GetNPSTestID() = 0;
  virtual Integer GetNPSMinMinToDownload() = 0;
  virtual Integer GetNPSMinMinToSend() = 0;
  virtual Integer GetNPSMinMinToShowOtherQuestion() = 0;
  // The loopback host name when the file names none.
  virtual String GetServerName() = 0;
  virtual Integer GetPagingCacheMaxAge() = 0;
  virtual Integer GetPagingCacheMaxItems() = 0;
  virtual Integer GetBusinessObjectCacheMaxAge() = 0;
  virtual Integer GetBusinessObjectCacheMaxItems() = 0;
  virtual Integer GetBusinessRollCacheMaxAge() = 0;
  virtual Integer GetBusinessRollCacheMaxItems() = 0;
  virtual Integer GetDelayToShowWhisperer() = 0;
  virtual bool GetChromiumCacheInMemory() = 0;
  virtual Integer GetSecurityRollAllowedIDsCacheMaxAge() = 0;
  virtual bool GetModalDialogVeil() = 0;
  virtual bool GetScriptingARCE() = 0;
  virtual bool GetScriptingARCECheckUseAfterFree() = 0;
  virtual bool GetScriptingARCELogCallstackWhenCreated() = 0;
  virtual bool GetGlobalScriptingLock() = 0;
  virtual Integer GetAPIScriptingARCE() = 0;
  virtual bool GetQRFuncIfErrorAsFalse() = 0;
  virtual bool SafeDDL() = 0;
  virtual bool BackupReadCommited() = 0;
  // The highest frame index of a thread's scripting call stack (1000 when
  // the file or the key is missing).
  virtual Integer ScriptingStackCount() = 0;
  // The machine's logical processor count when the file names none.
  virtual Integer GetDBExportThreadCount() = 0;
  virtual bool GetGlobalPrintingLock() = 0;
  virtual Integer GetIdleMinutToTest() = 0;
  virtual bool GetShowChromiumDevTool() = 0;
  virtual Integer GetThrottleLatency() = 0;
  virtual bool GetPreviewWithoutPrinter() = 0;
};

}  // namespace zt
