#include "zt/zcl/uZCLComboButton.h"

#include "platform/rtl/RtlTypInfo.h"

namespace zt {

using namespace vcl;

void RegisterZCLComboButtonStyleHook(TPersistentClass controlClass) {
  TStyleManager::RegisterStyleHook(controlClass,
                                   StyleHookClass<TZCLCustComboButtonStyleHook>(u"TZCLCustComboButtonStyleHook"));
}

void UnregisterZCLComboButtonStyleHook(TPersistentClass controlClass) {
  TStyleManager::UnRegisterStyleHook(controlClass,
                                     StyleHookClass<TZCLCustComboButtonStyleHook>(u"TZCLCustComboButtonStyleHook"));
}

void InitializeZCLComboButton() {
  TZCLCustComboButton::RegisterMessages();
  RegisterZCLComboButtonStyleHook(TZCLComboButton::StaticClass());
}

void FinalizeZCLComboButton() {
  UnregisterZCLComboButtonStyleHook(TZCLComboButton::StaticClass());
  UnregisterMessageHandlers(typeid(TZCLCustComboButton));
}

}  // namespace zt
