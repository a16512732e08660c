// The area helper of the "ALA" area ("ActionListAction"): the recorded texts
// as they stand, its own row colour, a detail form that shows no detail.
#pragma once

#include "base/lib/profilerw/rProfilerArea.h"

namespace zt {

class TZtProfilerActionListActionWrapperForm : public TZtProfilerAreaForm {
  VCL_CLASS(TZtProfilerActionListActionWrapperForm, TZtProfilerAreaForm)
 public:
  using TZtProfilerAreaForm::TZtProfilerAreaForm;
};

class TZtProfilerAreaActionListAction : public TZtProfilerAreaFrame {
 public:
  TZtProfilerAreaActionListAction();
  // 240,240,240.
  Integer GetColor() override { return ZtProfilerRGB(240, 240, 240); }

 protected:
  TZtProfilerAreaFormClass GetFormClass() override;
};

}  // namespace zt
