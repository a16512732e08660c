// The end of the process-wide application context.
#include "zt/zrl/iFinalizeApp.h"

#include "zt/zrl/iAppContext.h"
#include "zt/zrl/uDLLHooks.h"

namespace zt {

void ZtDisposeTopContext() {
  CFxDllHooks::FreeHookLibraries();
  if (IPtr<IZtApplicationContext> top = ZtTopContext())
    IntfCast<IZtDisposable>(top)->Dispose();
}

}  // namespace zt
