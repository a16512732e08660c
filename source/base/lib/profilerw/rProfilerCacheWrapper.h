// The area helper of the "CH" area ("Cache"): the recorded texts as they
// stand, its own row colour, a detail form that shows no detail.
#pragma once

#include "base/lib/profilerw/rProfilerArea.h"

namespace zt {

class TZtProfilerCacheWrapperForm : public TZtProfilerAreaForm {
  VCL_CLASS(TZtProfilerCacheWrapperForm, TZtProfilerAreaForm)
 public:
  using TZtProfilerAreaForm::TZtProfilerAreaForm;
};

class TZtProfilerAreaCache : public TZtProfilerAreaFrame {
 public:
  TZtProfilerAreaCache();
  // 137,166,192.
  Integer GetColor() override { return ZtProfilerRGB(137, 166, 192); }

 protected:
  TZtProfilerAreaFormClass GetFormClass() override;
};

}  // namespace zt
