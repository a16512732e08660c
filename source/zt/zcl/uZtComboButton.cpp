/*
 * Routes an item click to one of three receivers, depending on the button's handler and its
 * action, and registers the class with its style hook.
 */
#include "zt/zcl/uZtComboButton.h"

#include "zt/zcl/uZtMultiAction.h"

namespace zt {

using namespace vcl;

void TZtComboButton::DoItemClick(rtl::TObject* sender, Integer index) {
  auto* multi = dynamic_cast<TZtMultiAction*>(Action());
  // When OnClick is the multi-action's own OnExecuteItem, calling it directly would bypass
  // ExecuteItem, so that case falls to the next branch.
  if (OnClick && multi && !(OnClick == multi->OnExecuteItem)) {
    OnClick(sender, index);
  } else if (!ComponentState().Contains(csDesigning) && multi) {
    multi->ExecuteItem(index, false);
  } else {
    TZCLComboButton::DoItemClick(sender, index);
  }
}

void InitializeZtComboButton() {
  RegisterZCLComboButtonStyleHook(TZtComboButton::StaticClass());
  RegisterClass(TZtComboButton::StaticClass());
}

void FinalizeZtComboButton() {
  UnRegisterClass(TZtComboButton::StaticClass());
  UnregisterZCLComboButtonStyleHook(TZtComboButton::StaticClass());
}

}  // namespace zt
