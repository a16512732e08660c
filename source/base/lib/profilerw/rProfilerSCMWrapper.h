// The area helper of the "SCM" area ("SCM"): the recorded texts as they stand,
// its own row colour, a detail form that shows no detail.
#pragma once

#include "base/lib/profilerw/rProfilerArea.h"

namespace zt {

class TZtProfilerAreaSCMWrapperForm : public TZtProfilerAreaForm {
  VCL_CLASS(TZtProfilerAreaSCMWrapperForm, TZtProfilerAreaForm)
 public:
  using TZtProfilerAreaForm::TZtProfilerAreaForm;
};

class TZtProfilerAreaSCM : public TZtProfilerAreaFrame {
 public:
  TZtProfilerAreaSCM();
  // 125,221,255.
  Integer GetColor() override { return ZtProfilerRGB(125, 221, 255); }

 protected:
  TZtProfilerAreaFormClass GetFormClass() override;
};

}  // namespace zt
