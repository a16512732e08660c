// The product speed button placed on forms and in the record navigator:
// the framework speed button as it is.
#pragma once

#include "zt/zcl/uZCLSpeedButton.h"

namespace zt {

class TZtSpeedButton : public TZCLSpeedButton {
  VCL_CLASS(TZtSpeedButton, TZCLSpeedButton)
  explicit TZtSpeedButton(vcl::TComponent* owner = nullptr) : TZCLSpeedButton(owner) {}
};

}  // namespace zt
