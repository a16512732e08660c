// The area helper of the "SITE" area ("Site"): the recorded texts as they
// stand, its own row colour, a detail form that shows no detail.
#pragma once

#include "base/lib/profilerw/rProfilerArea.h"

namespace zt {

class TZtProfilerSiteFormAreaForm : public TZtProfilerAreaForm {
  VCL_CLASS(TZtProfilerSiteFormAreaForm, TZtProfilerAreaForm)
 public:
  using TZtProfilerAreaForm::TZtProfilerAreaForm;
};

class TZtProfilerAreaSiteForm : public TZtProfilerAreaFrame {
 public:
  TZtProfilerAreaSiteForm();
  // 148,201,201.
  Integer GetColor() override { return ZtProfilerRGB(148, 201, 201); }

 protected:
  TZtProfilerAreaFormClass GetFormClass() override;
};

}  // namespace zt
