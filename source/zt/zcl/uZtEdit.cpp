/*
 * Lets a bound data set refuse typed characters after the framework edit has accepted them, and
 * registers the class with its style hook.
 */
#include "zt/zcl/uZtEdit.h"

#include "base/lib/Core/iDataSet.h"

namespace zt {

bool TZtEdit::IsKeyValid(rtl::Char key) {
  if (!TZCLEdit::IsKeyValid(key)) return false;
  // Without a binding there is no field to ask about, so the framework edit's acceptance stands.
  if (!Bound()) return true;
  IPtr<IZtValidationCharObject> validation;
  if (!Supports(static_cast<rtl::TObject*>(DataLink()->DataSet()), validation)) return true;
  return validation->IsValidChar(DataField(), key);
}

void InitializeZtEdit() {
  vcl::TStyleManager::RegisterStyleHook(TZtEdit::StaticClass(),
                                        vcl::StyleHookClass<TZCLCustEditStyleHook>(u"TZCLCustEditStyleHook"));
  vcl::RegisterClass(TZtEdit::StaticClass());
}

void FinalizeZtEdit() {
  vcl::TStyleManager::UnRegisterStyleHook(TZtEdit::StaticClass(),
                                          vcl::StyleHookClass<TZCLCustEditStyleHook>(u"TZCLCustEditStyleHook"));
  vcl::UnRegisterClass(TZtEdit::StaticClass());
}

}  // namespace zt
