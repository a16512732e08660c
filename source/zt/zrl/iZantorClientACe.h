// The client-settings service: the [Client] section of ZANTOR.CFG, as far as
// the run-time library reads it. The library host implements and registers it.
#pragma once

#include "zt/zrl/iAppContext.h"

namespace zt {

struct IZtZantorClientACe : virtual IZtApplicationContextExtension {
  static constexpr TGUID IID = TGUID::Parse("{23884961-80F8-4130-B60C-A5CF540A67C1}");
  // The highest frame index of a thread's scripting call stack (1000 when
  // the file or the key is missing).
  virtual Integer ScriptingStackCount() = 0;
  virtual bool GetUseCzechCollate() = 0;
  virtual bool GetScriptingARCELogCallstackWhenCreated() = 0;
};

}  // namespace zt
