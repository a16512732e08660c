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
  // delimiter that splits them into sub-menus. ParentFont is the button's
  // own flag, and the font is stored exactly when that flag is set. The
  // flag is written whenever it is set: it starts off, so a default of "on"
  // would drop a set flag on the way back.
  using B = TZCLCustComboButton;
  rtl::RegisterPublishedClass<TZCLComboButton, TCustomButton>()
      .Property(u"Caption", &B::Caption, &B::SetCaption)
      .Stored([](B* b) {
        return TComponentHelper::HasOwnCaption(b, nullptr, b->Caption()) && TControlHelper::CaptionNotLinked(b);
      })
      .Property(u"CaptionAlignment", &B::CaptionAlignment, &B::SetCaptionAlignment)
      .Default(rtl::taCenter)
      .Property(u"PaintStyle", &B::PaintStyle, &B::SetPaintStyle)
      .Default(bpsButtonStyle)
      .Property(u"Items", &B::Items, &B::SetItems)
      .Property(u"ForcedMenu", &B::ForcedMenu, &B::SetForcedMenu)
      .Default(false)
      .Property(u"PopupOnly", &B::PopupOnly, &B::SetPopupOnly)
      .Default(false)
      .Property(
          u"SubItemsDelimiter", [](B* b) { return b->SubItemsDelimiter(); },
          [](B* b, String value) { b->SetSubItemsDelimiter(value); })
      .Property(u"DoNotPopupMenu", &B::DoNotPopupMenu, &B::SetDoNotPopupMenu)
      .Default(false)
      .Property(u"ParentFont", &B::ParentFontFlag, &B::SetParentFontFlag)
      .Default(false)
      .Property(u"Font", &TControl::Font, &TControl::SetFont)
      .Stored([](B* b) { return b->ParentFontFlag(); })
      .Property(
          u"OnClick", [](B* b) { return b->OnClick; }, [](B* b, TComboButtonOnClickEvent value) { b->OnClick = value; })
      .Property(
          u"OnPopup", [](B* b) { return b->OnPopup; },
          [](B* b, TComboButtonOnPopupEvent value) { b->OnPopup = value; });
  RegisterClass(TZCLComboButton::StaticClass());
}

void FinalizeZCLComboButton() {
  UnRegisterClass(TZCLComboButton::StaticClass());
  rtl::UnregisterPublishedClass(typeid(TZCLComboButton));
  UnregisterZCLComboButtonStyleHook(TZCLComboButton::StaticClass());
  UnregisterMessageHandlers(typeid(TZCLCustComboButton));
}

}  // namespace zt
