// The area helper of the "AST" area ("AutoServerTask"): the recorded texts as
// they stand, its own row colour, a detail form that shows no detail.
#pragma once

#include "base/lib/profilerw/rProfilerArea.h"

namespace zt {

class TZtProfilerAreaAutoServerTaskWrapperForm : public TZtProfilerAreaForm {
  VCL_CLASS(TZtProfilerAreaAutoServerTaskWrapperForm, TZtProfilerAreaForm)
 public:
  using TZtProfilerAreaForm::TZtProfilerAreaForm;
};

class TZtProfilerAreaAutoServerTask : public TZtProfilerAreaFrame {
 public:
  TZtProfilerAreaAutoServerTask();
  // 215,215,215.
  Integer GetColor() override { return ZtProfilerRGB(215, 215, 215); }

 protected:
  TZtProfilerAreaFormClass GetFormClass() override;
};

}  // namespace zt
