// The area helper of the "ROL" area ("Rolls"): a class text that is a valid
// packed GUID of a class with a descriptor shows the descriptor's name (even
// an empty one); any other text is shown as recorded. Its detail form shows no
// detail.
#pragma once

#include <memory>

#include "base/lib/profilerw/rProfilerArea.h"

namespace zt {

class TZtClassDescriptor;

class TZtProfilerRollAreaForm : public TZtProfilerAreaForm {
  VCL_CLASS(TZtProfilerRollAreaForm, TZtProfilerAreaForm)
 public:
  using TZtProfilerAreaForm::TZtProfilerAreaForm;
};

class TZtProfilerAreaRoll : public TZtProfilerAreaFrame {
 public:
  TZtProfilerAreaRoll();
  ~TZtProfilerAreaRoll() override;
  String GetClassCaption(IZtProfilerMathodCallData* aCallData) override;
  // 255,255,140.
  Integer GetColor() override { return ZtProfilerRGB(255, 255, 140); }

 protected:
  TZtProfilerAreaFormClass GetFormClass() override;

 private:
  std::unique_ptr<TZtClassDescriptor> fDesc;
};

}  // namespace zt
