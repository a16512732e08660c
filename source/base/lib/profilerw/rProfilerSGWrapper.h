// The area helper of the "SG" area ("ShowGrid"): the recorded texts as they
// stand, its own row colour, a detail form that shows no detail.
#pragma once

#include "base/lib/profilerw/rProfilerArea.h"

namespace zt {

class TZtProfilerSGWrapperForm : public TZtProfilerAreaForm {
  VCL_CLASS(TZtProfilerSGWrapperForm, TZtProfilerAreaForm)
 public:
  using TZtProfilerAreaForm::TZtProfilerAreaForm;
};

class TZtProfilerAreaShowGrid : public TZtProfilerAreaFrame {
 public:
  TZtProfilerAreaShowGrid();
  // 211,186,149.
  Integer GetColor() override { return ZtProfilerRGB(211, 186, 149); }

 protected:
  TZtProfilerAreaFormClass GetFormClass() override;
};

}  // namespace zt
