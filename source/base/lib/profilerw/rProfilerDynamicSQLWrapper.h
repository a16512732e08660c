// The area helper of the "DSQL" area ("Dynamic SQL"): the recorded texts as
// they stand, its own row colour, a detail form that shows no detail.
#pragma once

#include "base/lib/profilerw/rProfilerArea.h"

namespace zt {

class TZtProfilerDynamicSQLWrapperForm : public TZtProfilerAreaForm {
  VCL_CLASS(TZtProfilerDynamicSQLWrapperForm, TZtProfilerAreaForm)
 public:
  using TZtProfilerAreaForm::TZtProfilerAreaForm;
};

class TZtProfilerAreaDynamicSQL : public TZtProfilerAreaFrame {
 public:
  TZtProfilerAreaDynamicSQL();
  // 191,169,136.
  Integer GetColor() override { return ZtProfilerRGB(191, 169, 136); }

 protected:
  TZtProfilerAreaFormClass GetFormClass() override;
};

}  // namespace zt
