// The product radio group placed on forms: it can draw its frame from the
// very top when it has no caption.
#pragma once

#include "zt/zcl/uZCLRadioGroup.h"

namespace zt {

class TZtRadioGroup : public TZCLRadioGroup {
  VCL_CLASS(TZtRadioGroup, TZCLRadioGroup)
  explicit TZtRadioGroup(vcl::TComponent* owner = nullptr) : TZCLRadioGroup(owner) {}
  bool DrawFrameFromTop() const { return fDrawFrameFromTop; }
  void SetDrawFrameFromTop(bool value);

 protected:
  void Paint() override;

 private:
  bool fDrawFrameFromTop = false;
};

class TZtRadioGrouptStyleHook : public TZCLRadioGrouptStyleHook {
 public:
  explicit TZtRadioGrouptStyleHook(vcl::TWinControl* control) : TZCLRadioGrouptStyleHook(control) {}
  bool DrawFrameFromTop() override;
};

// Unit start-up: the style hook for TZtRadioGroup.
void InitializeZtRadioGroup();
void FinalizeZtRadioGroup();

}  // namespace zt
