// The framework's combo button as placed on forms (see
// uZCLCustComboButton.h); its unit registers the arrow-drawing style hook.
#pragma once

#include "zt/zcl/uZCLCustComboButton.h"

namespace zt {

class TZCLComboButton : public TZCLCustComboButton {
  VCL_CLASS(TZCLComboButton, TZCLCustComboButton)
  explicit TZCLComboButton(vcl::TComponent* owner = nullptr) : TZCLCustComboButton(owner) {}
};

void RegisterZCLComboButtonStyleHook(vcl::TPersistentClass controlClass);
void UnregisterZCLComboButtonStyleHook(vcl::TPersistentClass controlClass);

void InitializeZCLComboButton();
void FinalizeZCLComboButton();

}  // namespace zt
