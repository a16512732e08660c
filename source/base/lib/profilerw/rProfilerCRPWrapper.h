// The area helper of the "CRP" area ("CRPlanning"): the recorded texts as they
// stand, its own row colour, a detail form that shows no detail.
#pragma once

#include "base/lib/profilerw/rProfilerArea.h"

namespace zt {

class TZtProfilerAreaCRPWrapperForm : public TZtProfilerAreaForm {
  VCL_CLASS(TZtProfilerAreaCRPWrapperForm, TZtProfilerAreaForm)
 public:
  using TZtProfilerAreaForm::TZtProfilerAreaForm;
};

class TZtProfilerAreaCRP : public TZtProfilerAreaFrame {
 public:
  TZtProfilerAreaCRP();
  // 149,240,255.
  Integer GetColor() override { return ZtProfilerRGB(149, 240, 255); }

 protected:
  TZtProfilerAreaFormClass GetFormClass() override;
};

}  // namespace zt
