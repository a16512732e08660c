// The script debugger endpoint: section [ScriptDebugger] of ZANTOR.CFG.
// Implemented in uZantorScriptDebuggerACe.h.
#pragma once

#include "zt/zrl/iAppContext.h"

namespace zt {

struct IZtZantorScriptDebuggerACe : virtual IZtApplicationContextExtension {
  static constexpr TGUID IID = TGUID::Parse("{D8570B49-8FBA-49A9-BA56-FCFB964E8E1B}");
  virtual String GetIP() = 0;
  virtual Integer GetPort() = 0;
  virtual bool GetEnabled() = 0;
};

}  // namespace zt
