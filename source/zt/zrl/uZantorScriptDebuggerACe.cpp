// The script debugger endpoint.
#include "zt/zrl/uZantorScriptDebuggerACe.h"

namespace zt {

// Supplies the defaults, the reads and the log lines of the script debugger's endpoint; the
// defaults must come first, since each read falls back to the field's current value.
void TZtZantorScriptDebuggerACe::SetDefaults() {
  fIP = ZtLoopbackHostName;
  fPORT = ZtDefaultScriptDebuggerPort;
  fEnabled = true;
}

void TZtZantorScriptDebuggerACe::ReadValues(IZtSectionReader* reader) {
  fIP = reader->ReadString(u"IP", fIP);
  fPORT = reader->ReadInteger(u"PORT", fPORT);
  fEnabled = reader->ReadBool(u"Enabled", fEnabled);
}

void TZtZantorScriptDebuggerACe::WriteValuesToLog(IZtCfgSectionLog* log) {
  log->LogString(u"IP", GetIP());
  // The logged name is the key that ReadValues looks up, capitals included.
  log->LogInteger(u"PORT", GetPort());
  log->LogBoolean(u"Enabled", GetEnabled());
}

}  // namespace zt
