/*
 * Ties the button class to the framework's button style hook and to the class registry, and undoes
 * both at shutdown.
 */
#include "zt/zcl/uZtButton.h"

namespace zt {

using namespace vcl;

void InitializeZtButton() {
  TStyleManager::RegisterStyleHook(TZtButton::StaticClass(),
                                   StyleHookClass<TZCLButtonStyleHook>(u"TZCLButtonStyleHook"));
  RegisterClass(TZtButton::StaticClass());
}

void FinalizeZtButton() {
  UnRegisterClass(TZtButton::StaticClass());
  // The hook is removed while this pair still counts as registered; a pair already gone is passed
  // over.
  if (TStyleManager::StyleHookRegistrations(TZtButton::StaticClass(),
                                            StyleHookClass<TZCLButtonStyleHook>(u"TZCLButtonStyleHook")) > 0)
    TStyleManager::UnRegisterStyleHook(TZtButton::StaticClass(),
                                       StyleHookClass<TZCLButtonStyleHook>(u"TZCLButtonStyleHook"));
}

}  // namespace zt
