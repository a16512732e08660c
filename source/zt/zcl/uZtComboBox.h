// The product combo box placed on forms: the framework combo box that
// keeps its chosen item when its window is made again (list styles).
#pragma once

#include "zt/zcl/uZCLComboBox.h"

namespace zt {

class TZtComboBox : public TZCLComboBox {
  VCL_CLASS(TZtComboBox, TZCLComboBox)
  explicit TZtComboBox(vcl::TComponent* owner = nullptr) : TZCLComboBox(owner) {}

 protected:
  void CreateWnd() override;
  void DestroyWnd() override;

 private:
  Integer fRestoreItemIndex = -1;
};

// Unit start-up: the framework's combo-box style hook for TZtComboBox.
void InitializeZtComboBox();
void FinalizeZtComboBox();

}  // namespace zt
