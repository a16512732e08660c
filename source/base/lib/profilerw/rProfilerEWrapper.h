// The area helper of the "E" area ("Exception"): the recorded texts as they
// stand, its own row colour, a detail form that shows no detail.
#pragma once

#include "base/lib/profilerw/rProfilerArea.h"

namespace zt {

class TZtProfilerEWrapperForm : public TZtProfilerAreaForm {
  VCL_CLASS(TZtProfilerEWrapperForm, TZtProfilerAreaForm)
 public:
  using TZtProfilerAreaForm::TZtProfilerAreaForm;
};

class TZtProfilerAreaException : public TZtProfilerAreaFrame {
 public:
  TZtProfilerAreaException();
  // 218,213,174.
  Integer GetColor() override { return ZtProfilerRGB(218, 213, 174); }

 protected:
  TZtProfilerAreaFormClass GetFormClass() override;
};

}  // namespace zt
