// The area helper of the "BO" area ("BusinessObject"): the class text read as
// a packed GUID names the class whose descriptor gives the caption; any other
// text, or a class without descriptor, keeps the recorded text. Its detail
// form shows no detail.
#pragma once

#include <memory>

#include "base/lib/profilerw/rProfilerArea.h"

namespace zt {

class TZtClassDescriptor;

class TZtProfilerBOAreaForm : public TZtProfilerAreaForm {
  VCL_CLASS(TZtProfilerBOAreaForm, TZtProfilerAreaForm)
 public:
  using TZtProfilerAreaForm::TZtProfilerAreaForm;
};

class TZtProfilerAreaBO : public TZtProfilerAreaFrame {
 public:
  TZtProfilerAreaBO();
  ~TZtProfilerAreaBO() override;
  String GetClassCaption(IZtProfilerMathodCallData* aCallData) override;
  // 152,255,126.
  Integer GetColor() override { return ZtProfilerRGB(152, 255, 126); }

 protected:
  TZtProfilerAreaFormClass GetFormClass() override;

 private:
  std::unique_ptr<TZtClassDescriptor> fDesc;
};

}  // namespace zt
