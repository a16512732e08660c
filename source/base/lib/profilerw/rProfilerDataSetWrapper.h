// The area helper of the "DT" area ("DataSet"): a class text that is a valid
// packed GUID of a class with a descriptor shows the descriptor's name (even
// an empty one); any other text is shown as recorded. Its detail form shows no
// detail.
#pragma once

#include <memory>

#include "base/lib/profilerw/rProfilerArea.h"

namespace zt {

class TZtClassDescriptor;

class TZtProfilerDataSetWrapperForm : public TZtProfilerAreaForm {
  VCL_CLASS(TZtProfilerDataSetWrapperForm, TZtProfilerAreaForm)
 public:
  using TZtProfilerAreaForm::TZtProfilerAreaForm;
};

class TZtProfilerAreaDataSet : public TZtProfilerAreaFrame {
 public:
  TZtProfilerAreaDataSet();
  ~TZtProfilerAreaDataSet() override;
  String GetClassCaption(IZtProfilerMathodCallData* aCallData) override;
  // 211,186,149.
  Integer GetColor() override { return ZtProfilerRGB(211, 186, 149); }

 protected:
  TZtProfilerAreaFormClass GetFormClass() override;

 private:
  std::unique_ptr<TZtClassDescriptor> fDesc;
};

}  // namespace zt
