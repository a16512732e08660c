// The product edit placed on forms: the framework edit whose typed
// characters a data set may also refuse (`IZtValidationCharObject`).
#pragma once

#include "zt/zcl/uZCLEdit.h"

namespace zt {

class TZtEdit : public TZCLEdit {
  VCL_CLASS(TZtEdit, TZCLEdit)
  explicit TZtEdit(vcl::TComponent* owner = nullptr) : TZCLEdit(owner) {}
  // The field's own test first; then, when the bound data set validates
  // characters, its verdict for the field.
  bool IsKeyValid(rtl::Char key) override;
};

// Unit start-up: the framework's edit style hook for TZtEdit.
void InitializeZtEdit();
void FinalizeZtEdit();

}  // namespace zt
