// The area helper of the "CPNT" area ("Component"): the recorded texts as they
// stand, its own row colour, a detail form that shows no detail.
#pragma once

#include "base/lib/profilerw/rProfilerArea.h"

namespace zt {

class TZtProfilerCPNTWrapperForm : public TZtProfilerAreaForm {
  VCL_CLASS(TZtProfilerCPNTWrapperForm, TZtProfilerAreaForm)
 public:
  using TZtProfilerAreaForm::TZtProfilerAreaForm;
};

class TZtProfilerAreaCPNT : public TZtProfilerAreaFrame {
 public:
  TZtProfilerAreaCPNT();
  // 211,186,149.
  Integer GetColor() override { return ZtProfilerRGB(211, 186, 149); }

 protected:
  TZtProfilerAreaFormClass GetFormClass() override;
};

}  // namespace zt
