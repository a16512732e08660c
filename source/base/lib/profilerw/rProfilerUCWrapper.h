// The area helper of the "UC" area ("UpdateConnection"): the recorded texts as
// they stand, its own row colour, a detail form that shows no detail.
#pragma once

#include "base/lib/profilerw/rProfilerArea.h"

namespace zt {

class TZtProfilerAreaUpdateConnectionWrapperForm : public TZtProfilerAreaForm {
  VCL_CLASS(TZtProfilerAreaUpdateConnectionWrapperForm, TZtProfilerAreaForm)
 public:
  using TZtProfilerAreaForm::TZtProfilerAreaForm;
};

class TZtProfilerAreaUpdateConnection : public TZtProfilerAreaFrame {
 public:
  TZtProfilerAreaUpdateConnection();
  // 197,255,183.
  Integer GetColor() override { return ZtProfilerRGB(197, 255, 183); }

 protected:
  TZtProfilerAreaFormClass GetFormClass() override;
};

}  // namespace zt
