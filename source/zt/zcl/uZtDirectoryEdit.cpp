/*
 * Adds a data set's verdict to the directory edit's key test, and registers the class together
 * with its style hook.
 */
#include "zt/zcl/uZtDirectoryEdit.h"

#include "base/lib/Core/iDataSet.h"

namespace zt {

bool TZtDirectoryEdit::IsKeyValid(rtl::Char key) {
  // A refusal here is final: the data set can narrow the accepted characters but not widen them.
  if (!TZCLDirectoryEdit::IsKeyValid(key)) return false;
  if (!Bound()) return true;
  IPtr<IZtValidationCharObject> validation;
  // A data set without the validation interface leaves the accepted key accepted.
  if (!Supports(static_cast<rtl::TObject*>(DataLink()->DataSet()), validation)) return true;
  return validation->IsValidChar(DataField(), key);
}

void InitializeZtDirectoryEdit() {
  vcl::TStyleManager::RegisterStyleHook(TZtDirectoryEdit::StaticClass(),
                                        vcl::StyleHookClass<TZCLCustEditStyleHook>(u"TZCLCustEditStyleHook"));
  vcl::RegisterClass(TZtDirectoryEdit::StaticClass());
}

void FinalizeZtDirectoryEdit() {
  vcl::UnRegisterClass(TZtDirectoryEdit::StaticClass());
  vcl::TStyleManager::UnRegisterStyleHook(TZtDirectoryEdit::StaticClass(),
                                          vcl::StyleHookClass<TZCLCustEditStyleHook>(u"TZCLCustEditStyleHook"));
}

}  // namespace zt
