// The product control box placed on forms (see uZCLControlBox.h): the
// framework control box as it is.
#pragma once

#include "zt/zcl/uZCLControlBox.h"

namespace zt {

class TZtControlBox : public TZCLControlBox {
  VCL_CLASS(TZtControlBox, TZCLControlBox)
 public:
  explicit TZtControlBox(vcl::TComponent* owner = nullptr) : TZCLControlBox(owner) {}
};

}  // namespace zt
