// The combo-style edit: a buttoned edit whose drop-down button is always
// shown and which selects its text when entered from the keyboard.
#pragma once

#include "zt/zcl/uZCLEdit.h"

namespace zt {

class TZCLCustComboEdit : public TZCLCustButtonedEdit {
  VCL_CLASS(TZCLCustComboEdit, TZCLCustButtonedEdit)
  explicit TZCLCustComboEdit(vcl::TComponent* owner = nullptr);

  // Normal 2, disabled 0, hot and pressed 4.
  void InitButtonImages() override;
  // Runs the button's click (the virtual ButtonClick).
  void DoComboButtonClick() { ButtonClick(); }

 protected:
  void CreateParams(vcl::TCreateParams& params) override;
  void WndProc(vcl::TMessage& message) override;
};

}  // namespace zt
