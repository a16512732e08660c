// The profiling window (see the header for what it does so far).
#include "zt/profilere/fProfilingHandler.h"

namespace zt {

void TZtProfilingForm::Initialize() {
  fProfilerHandler = IntfCast<IZtProfilingHandler>(ContextGet<IZtProfilerACe>(fAppContext.get()));
}

void TZtProfilingForm::Show() {
  fVisible = true;
  ++fShowCount;
}

}  // namespace zt
