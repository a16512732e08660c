#include "zt/zcl/uZtCheckBox.h"

namespace zt {

using namespace vcl;

void InitializeZtCheckBox() {
  TStyleManager::RegisterStyleHook(TZtCheckBox::StaticClass(),
                                   StyleHookClass<TZCLCustCheckBoxStyleHook>(u"TZCLCustCheckBoxStyleHook"));
}

void FinalizeZtCheckBox() {
  TStyleManager::UnRegisterStyleHook(TZtCheckBox::StaticClass(),
                                     StyleHookClass<TZCLCustCheckBoxStyleHook>(u"TZCLCustCheckBoxStyleHook"));
}

}  // namespace zt
