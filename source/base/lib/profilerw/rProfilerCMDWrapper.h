// The area helper of the "BND" area ("Backend"): the recorded texts as they
// stand, its own row colour, a detail form that shows no detail.
#pragma once

#include "base/lib/profilerw/rProfilerArea.h"

namespace zt {

class TZtProfilerCMDAreaForm : public TZtProfilerAreaForm {
  VCL_CLASS(TZtProfilerCMDAreaForm, TZtProfilerAreaForm)
 public:
  using TZtProfilerAreaForm::TZtProfilerAreaForm;
};

class TZtProfilerAreaCMD : public TZtProfilerAreaFrame {
 public:
  TZtProfilerAreaCMD();
  // 255,214,198.
  Integer GetColor() override { return ZtProfilerRGB(255, 214, 198); }

 protected:
  TZtProfilerAreaFormClass GetFormClass() override;
};

}  // namespace zt
