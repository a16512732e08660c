// The area helper of the "SM" area ("ServiceManager"): the recorded texts as
// they stand, its own row colour, a detail form that shows no detail.
#pragma once

#include "base/lib/profilerw/rProfilerArea.h"

namespace zt {

class TZtProfilerServiceManagerAreaForm : public TZtProfilerAreaForm {
  VCL_CLASS(TZtProfilerServiceManagerAreaForm, TZtProfilerAreaForm)
 public:
  using TZtProfilerAreaForm::TZtProfilerAreaForm;
};

class TZtProfilerAreaServiceManager : public TZtProfilerAreaFrame {
 public:
  TZtProfilerAreaServiceManager();
  // 126,255,171.
  Integer GetColor() override { return ZtProfilerRGB(126, 255, 171); }

 protected:
  TZtProfilerAreaFormClass GetFormClass() override;
};

}  // namespace zt
