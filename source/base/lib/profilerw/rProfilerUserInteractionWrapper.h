// The area helper of the "UI" area ("UserInteraction"): the recorded texts as
// they stand, its own row colour, a detail form that shows no detail.
#pragma once

#include "base/lib/profilerw/rProfilerArea.h"

namespace zt {

class TZtProfilerAreaUserInteractionWrapperForm : public TZtProfilerAreaForm {
  VCL_CLASS(TZtProfilerAreaUserInteractionWrapperForm, TZtProfilerAreaForm)
 public:
  using TZtProfilerAreaForm::TZtProfilerAreaForm;
};

class TZtProfilerAreaUserInteraction : public TZtProfilerAreaFrame {
 public:
  TZtProfilerAreaUserInteraction();
  // 194,176,205.
  Integer GetColor() override { return ZtProfilerRGB(194, 176, 205); }

 protected:
  TZtProfilerAreaFormClass GetFormClass() override;
};

}  // namespace zt
