// The product combo button (see uZCLCustComboButton.h): an item click runs
// the button's own handler when that is not its multi-action's item
// handler, else the product multi-action's item, else the framework
// button's click. Its unit registers the arrow-drawing style hook for it.
#pragma once

#include "zt/zcl/uZCLComboButton.h"

namespace zt {

class TZtComboButton : public TZCLComboButton {
  VCL_CLASS(TZtComboButton, TZCLComboButton)
 public:
  explicit TZtComboButton(vcl::TComponent* owner = nullptr) : TZCLComboButton(owner) {}

 protected:
  void DoItemClick(rtl::TObject* sender, Integer index) override;
};

void InitializeZtComboButton();
void FinalizeZtComboButton();

}  // namespace zt
