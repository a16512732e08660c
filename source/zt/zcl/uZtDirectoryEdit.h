// The product directory edit placed on forms: the directory edit whose
// typed characters a bound data set may also refuse
// (`IZtValidationCharObject`).
#pragma once

#include "zt/zcl/uZCLDirectoryEdit.h"

namespace zt {

class TZtDirectoryEdit : public TZCLDirectoryEdit {
  VCL_CLASS(TZtDirectoryEdit, TZCLDirectoryEdit)
  explicit TZtDirectoryEdit(vcl::TComponent* owner = nullptr) : TZCLDirectoryEdit(owner) {}
  // The field's own test first; then, when the bound data set validates
  // characters, its verdict for the field.
  bool IsKeyValid(rtl::Char key) override;
};

// Unit start-up: the framework's edit style hook for TZtDirectoryEdit.
void InitializeZtDirectoryEdit();
void FinalizeZtDirectoryEdit();

}  // namespace zt
