// The area helper of the "WA" area ("WebAPI"): the recorded texts as they
// stand, its own row colour, a detail form that shows no detail.
#pragma once

#include "base/lib/profilerw/rProfilerArea.h"

namespace zt {

class TZtProfilerAreaWebAPIWrapperForm : public TZtProfilerAreaForm {
  VCL_CLASS(TZtProfilerAreaWebAPIWrapperForm, TZtProfilerAreaForm)
 public:
  using TZtProfilerAreaForm::TZtProfilerAreaForm;
};

class TZtProfilerAreaWebAPI : public TZtProfilerAreaFrame {
 public:
  TZtProfilerAreaWebAPI();
  // 194,176,205.
  Integer GetColor() override { return ZtProfilerRGB(194, 176, 205); }

 protected:
  TZtProfilerAreaFormClass GetFormClass() override;
};

}  // namespace zt
