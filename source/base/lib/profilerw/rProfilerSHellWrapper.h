// The area helper of the "SH" area ("Shell"): the recorded texts as they
// stand, its own row colour, a detail form that shows no detail.
#pragma once

#include "base/lib/profilerw/rProfilerArea.h"

namespace zt {

class TZtProfilerAreaShellWrapperForm : public TZtProfilerAreaForm {
  VCL_CLASS(TZtProfilerAreaShellWrapperForm, TZtProfilerAreaForm)
 public:
  using TZtProfilerAreaForm::TZtProfilerAreaForm;
};

class TZtProfilerAreaShell : public TZtProfilerAreaFrame {
 public:
  TZtProfilerAreaShell();
  // 255,150,150.
  Integer GetColor() override { return ZtProfilerRGB(255, 150, 150); }

 protected:
  TZtProfilerAreaFormClass GetFormClass() override;
};

}  // namespace zt
