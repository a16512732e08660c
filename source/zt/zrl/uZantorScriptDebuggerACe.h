// The script debugger endpoint: section [ScriptDebugger] of ZANTOR.CFG:
// IP (the loopback host name by default), PORT (8438) and Enabled (True).
#pragma once

#include "zt/zrl/iZantorScriptDebuggerACe.h"
#include "zt/zrl/uCfgReaderACe.h"

namespace zt {

// Holds the script debugger's endpoint settings as one section of the configuration. The protected
// overrides supply the section name, the defaults, the reading and the log lines, while the public
// getters hand out the same fields through LockedValue.
inline constexpr char16_t ZtScriptDebuggerSection[] = u"ScriptDebugger";
inline constexpr Integer ZtDefaultScriptDebuggerPort = 8438;

class TZtZantorScriptDebuggerACe : public TZtZantorConfigSectionACe,
                                   public virtual IZtZantorScriptDebuggerACe {
 public:
  using inherited = TZtZantorConfigSectionACe;
  ZT_INTERFACE_TABLE(inherited, IZtZantorScriptDebuggerACe)

  String GetIP() override { return LockedValue(fIP); }
  Integer GetPort() override { return LockedValue(fPORT); }
  bool GetEnabled() override { return LockedValue(fEnabled); }

 protected:
  void AddSectionNames(TStrings* list) override { list->Add(ZtScriptDebuggerSection); }
  void SetDefaults() override;
  void ReadValues(IZtSectionReader* reader) override;
  void WriteValuesToLog(IZtCfgSectionLog* log) override;

 private:
  String fIP;
  // The initialisers give the port and the flag their default values from construction on, before
  // SetDefaults or ReadValues has run.
  Integer fPORT = ZtDefaultScriptDebuggerPort;
  bool fEnabled = true;
};

}  // namespace zt
