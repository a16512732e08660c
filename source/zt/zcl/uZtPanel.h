// The product panel placed on forms (dialog bodies and button rows): the
// framework panel as it is.
#pragma once

#include "zt/zcl/uZCLPanel.h"

namespace zt {

class TZtPanel : public TZCLPanel {
  VCL_CLASS(TZtPanel, TZCLPanel)
  explicit TZtPanel(vcl::TComponent* owner = nullptr) : TZCLPanel(owner) {}
};

}  // namespace zt
