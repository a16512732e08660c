// The area helper of the "PCH" area ("PersistChannel"): the recorded texts as
// they stand, its own row colour, a detail form that shows no detail.
#pragma once

#include "base/lib/profilerw/rProfilerArea.h"

namespace zt {

class TZtProfilerPersistChannelAreaForm : public TZtProfilerAreaForm {
  VCL_CLASS(TZtProfilerPersistChannelAreaForm, TZtProfilerAreaForm)
 public:
  using TZtProfilerAreaForm::TZtProfilerAreaForm;
};

class TZtProfilerAreaPersistChannel : public TZtProfilerAreaFrame {
 public:
  TZtProfilerAreaPersistChannel();
  // 255,255,193.
  Integer GetColor() override { return ZtProfilerRGB(255, 255, 193); }

 protected:
  TZtProfilerAreaFormClass GetFormClass() override;
};

}  // namespace zt
