#include "zt/zcl/uZCLComboButton.h"

#include "platform/rtl/RtlTypInfo.h"
#include "zt/zcl/uHelperTControl.h"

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
  // The caption only when it is the button's own; the items before the
  // delimiter that splits them into sub-menus.
  using B = TZCLComboButton;
  rtl::RegisterPublishedClass<B, TCustomButton>()
      .Property(u"Caption", &TControl::Caption, &TControl::SetCaption)
      .Stored([](B* b) {
        return TComponentHelper::HasOwnCaption(b, nullptr, b->Caption()) && TControlHelper::CaptionNotLinked(b);
      })
      .Property(u"Items", &B::Items, &B::SetItems)
      .Property(u"ForcedMenu", &B::ForcedMenu, &B::SetForcedMenu)
      .Default(false)
      .Property(u"PopupOnly", &B::PopupOnly, &B::SetPopupOnly)
      .Default(false)
      .Property(u"SubItemsDelimiter", &B::SubItemsDelimiter, &B::SetSubItemsDelimiter)
      .Property(u"DoNotPopupMenu", &B::DoNotPopupMenu, &B::SetDoNotPopupMenu)
      .Default(false);
  RegisterClass(TZCLComboButton::StaticClass());
}

void FinalizeZCLComboButton() {
  UnRegisterClass(TZCLComboButton::StaticClass());
  rtl::UnregisterPublishedClass(typeid(TZCLComboButton));
  UnregisterZCLComboButtonStyleHook(TZCLComboButton::StaticClass());
  UnregisterMessageHandlers(typeid(TZCLCustComboButton));
}

}  // namespace zt
