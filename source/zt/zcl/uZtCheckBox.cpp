/*
 * Registers the check box's style hook and its stream class at start-up and takes both back at
 * shutdown.
 */
#include "zt/zcl/uZtCheckBox.h"

namespace zt {

using namespace vcl;

void InitializeZtCheckBox() {
  TStyleManager::RegisterStyleHook(TZtCheckBox::StaticClass(),
                                   StyleHookClass<TZCLCustCheckBoxStyleHook>(u"TZCLCustCheckBoxStyleHook"));
  RegisterClass(TZtCheckBox::StaticClass());
}

void FinalizeZtCheckBox() {
  // The steps are undone in the reverse of the start-up order, with the same class and hook pair.
  UnRegisterClass(TZtCheckBox::StaticClass());
  TStyleManager::UnRegisterStyleHook(TZtCheckBox::StaticClass(),
                                     StyleHookClass<TZCLCustCheckBoxStyleHook>(u"TZCLCustCheckBoxStyleHook"));
}

}  // namespace zt
