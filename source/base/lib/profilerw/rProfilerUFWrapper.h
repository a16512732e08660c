// The area helper of the "UF" area ("UserForm"): the recorded texts as they
// stand, its own row colour, a detail form that shows no detail.
#pragma once

#include "base/lib/profilerw/rProfilerArea.h"

namespace zt {

class TTZtProfilerUFWrapperForm : public TZtProfilerAreaForm {
  VCL_CLASS(TTZtProfilerUFWrapperForm, TZtProfilerAreaForm)
 public:
  using TZtProfilerAreaForm::TZtProfilerAreaForm;
};

class TZtProfilerAreaUserForm : public TZtProfilerAreaFrame {
 public:
  TZtProfilerAreaUserForm();
  // 227,220,232.
  Integer GetColor() override { return ZtProfilerRGB(227, 220, 232); }

 protected:
  TZtProfilerAreaFormClass GetFormClass() override;
};

}  // namespace zt
