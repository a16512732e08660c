// The area helper of the "FR" area ("Frame"): the recorded texts as they
// stand, its own row colour, a detail form that shows no detail.
#pragma once

#include "base/lib/profilerw/rProfilerArea.h"

namespace zt {

class TZtProfilerAreaFRWrapperForm : public TZtProfilerAreaForm {
  VCL_CLASS(TZtProfilerAreaFRWrapperForm, TZtProfilerAreaForm)
 public:
  using TZtProfilerAreaForm::TZtProfilerAreaForm;
};

class TZtProfilerAreaFR : public TZtProfilerAreaFrame {
 public:
  TZtProfilerAreaFR();
  // 121,255,242.
  Integer GetColor() override { return ZtProfilerRGB(121, 255, 242); }

 protected:
  TZtProfilerAreaFormClass GetFormClass() override;
};

}  // namespace zt
