// The area helper of the "RC" area ("RestoreConnection"): the recorded texts
// as they stand, its own row colour, a detail form that shows no detail.
#pragma once

#include "base/lib/profilerw/rProfilerArea.h"

namespace zt {

class TZtProfilerAreaRestoreConnectionWrapperForm : public TZtProfilerAreaForm {
  VCL_CLASS(TZtProfilerAreaRestoreConnectionWrapperForm, TZtProfilerAreaForm)
 public:
  using TZtProfilerAreaForm::TZtProfilerAreaForm;
};

class TZtProfilerAreaRestoreConnection : public TZtProfilerAreaFrame {
 public:
  TZtProfilerAreaRestoreConnection();
  // 255,255,215.
  Integer GetColor() override { return ZtProfilerRGB(255, 255, 215); }

 protected:
  TZtProfilerAreaFormClass GetFormClass() override;
};

}  // namespace zt
