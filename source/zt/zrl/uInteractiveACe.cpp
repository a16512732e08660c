// The interactive-mode service.
#include "zt/zrl/uInteractiveACe.h"

#include "platform/rtl/RtlFormat.h"

namespace zt {

void TZtInteractiveACe::DoInitialize() {
  inherited::DoInitialize();
  fIsInteractive.store(true);
  // The flag is tested after true has been stored. SetToNonInteractive sets fSwitchedOff before it
  // clears fIsInteractive, so if it runs between these two lines, this test sees the switch and
  // the service still ends non-interactive.
  if (fSwitchedOff.load()) fIsInteractive.store(false);
}

void TZtInteractiveACe::SetToNonInteractive() {
  fSwitchedOff.store(true);
  fIsInteractive.store(false);
}

void TZtInteractiveACe::CheckCanShowWindow(StringView windowName,
                                           IZtCannotShowFormErrorMessage* errorMessage) {
  if (fIsInteractive.load()) return;
  if (errorMessage) throw ECannotShowWindow(errorMessage->GetErrorMessage());
  throw ECannotShowWindow(Format(SZtWindowCannotBeShown, {windowName}));
}

}  // namespace zt
