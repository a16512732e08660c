// The framework layer of the record-count panel under a data grid: the
// framework panel as it is, for the product panel to stand on.
#pragma once

#include "zt/zcl/uZCLPanel.h"

namespace zt {

class TZCLInfoGridPanel : public TZCLPanel {
  VCL_CLASS(TZCLInfoGridPanel, TZCLPanel)
  explicit TZCLInfoGridPanel(vcl::TComponent* owner = nullptr) : TZCLPanel(owner) {}
};

}  // namespace zt
