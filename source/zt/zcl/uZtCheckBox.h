// The product check box placed on forms.
#pragma once

#include "zt/zcl/uZCLCheckBox.h"

namespace zt {

class TZtCheckBox : public TZCLCheckBox {
  VCL_CLASS(TZtCheckBox, TZCLCheckBox)
  explicit TZtCheckBox(vcl::TComponent* owner = nullptr) : TZCLCheckBox(owner) {}
};

// Unit start-up: the framework's check-box style hook for TZtCheckBox.
void InitializeZtCheckBox();
void FinalizeZtCheckBox();

}  // namespace zt
