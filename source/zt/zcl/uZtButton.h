// The product button placed on forms: the framework button whose hints show
// the linked action's shortcut (TZCLActionLink), painted by the framework's
// button style hook.
#pragma once

#include "zt/zcl/uZCLAction.h"
#include "zt/zcl/uZCLButton.h"

namespace zt {

class TZtButton : public TZCLButton {
  VCL_CLASS(TZtButton, TZCLButton)
  explicit TZtButton(vcl::TComponent* owner = nullptr) : TZCLButton(owner) {}

 protected:
  vcl::TControlActionLink* CreateActionLink() override { return new TZCLActionLink(this); }
};

// Unit start-up: the framework's button style hook for TZtButton.
void InitializeZtButton();
void FinalizeZtButton();

}  // namespace zt
