// The product bevel placed on forms: the framework bevel as it is.
#pragma once

#include "zt/zcl/uZCLBevel.h"

namespace zt {

class TZtBevel : public TZCLBevel {
  VCL_CLASS(TZtBevel, TZCLBevel)
  explicit TZtBevel(vcl::TComponent* owner = nullptr) : TZCLBevel(owner) {}
};

void InitializeZtBevel();
void FinalizeZtBevel();

}  // namespace zt
