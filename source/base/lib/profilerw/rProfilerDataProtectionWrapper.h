// The area helper of the "DP" area ("DataProtection"): the recorded texts as
// they stand, its own row colour, a detail form that shows no detail.
#pragma once

#include "base/lib/profilerw/rProfilerArea.h"

namespace zt {

class TZtProfilerDataProtectionWrapperForm : public TZtProfilerAreaForm {
  VCL_CLASS(TZtProfilerDataProtectionWrapperForm, TZtProfilerAreaForm)
 public:
  using TZtProfilerAreaForm::TZtProfilerAreaForm;
};

class TZtProfilerAreaDataProtection : public TZtProfilerAreaFrame {
 public:
  TZtProfilerAreaDataProtection();
  // 211,186,149.
  Integer GetColor() override { return ZtProfilerRGB(211, 186, 149); }

 protected:
  TZtProfilerAreaFormClass GetFormClass() override;
};

}  // namespace zt
