// The task-bar progress service.
#include "zt/zcl/uWinTaskBarACe.h"

namespace zt {

Cardinal ZtTaskBarProgressFlag(TZtTaskBarProgressState state) {
  switch (state) {
    case tbpsNone: return 0;
    case tbpsIndeterminate: return 1;
    case tbpsNormal: return 2;
    case tbpsError: return 4;
    case tbpsPaused: return 8;
  }
  return 0;
}

void TZtWinTaskBarACe::DoInitialize() {
  inherited::DoInitialize();
  try {
    fHasTaskBarList = CreateTaskBarList();
  } catch (...) {
    fHasTaskBarList = false;
  }
}

void TZtWinTaskBarACe::DoFinalize() {
  fHasTaskBarList = false;
  inherited::DoFinalize();
}

bool TZtWinTaskBarACe::CreateTaskBarList() { return false; }

bool TZtWinTaskBarACe::SetProgressState(NativeUInt, TZtTaskBarProgressState) { return false; }
void TZtWinTaskBarACe::SetProgressStateAll(TZtTaskBarProgressState) {}
bool TZtWinTaskBarACe::SetProgressValue(NativeUInt, UInt64, UInt64) { return false; }
void TZtWinTaskBarACe::SetProgressValueAll(UInt64, UInt64) {}
bool TZtWinTaskBarACe::AddTab(NativeUInt) { return false; }
bool TZtWinTaskBarACe::DeleteTab(NativeUInt) { return false; }
bool TZtWinTaskBarACe::RegisterTab(NativeUInt, NativeUInt) { return false; }
bool TZtWinTaskBarACe::UnregisterTab(NativeUInt) { return false; }

}  // namespace zt
