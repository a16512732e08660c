// The framework's combo button: a push button with an optional drop-down
// part at its right edge (`PopupWidth` wide). The main part fires OnClick
// with index 0; the drop-down part (also Alt+Down, or a click anywhere
// with `PopupOnly`) opens a menu built from `Items`, whose texts may name
// sub-menus split by any character of `SubItemsDelimiter` ("A\B\X" is X
// in sub-menu B of sub-menu A); an item's click fires OnClick with the
// item's index in Items. The drop-down part shows when there are two items
// or more, or with `ForcedMenu` (the menu then has no bold default item;
// else the first item is the default). OnPopup fires before the menu
// opens; with `DoNotPopupMenu` the menu does not open.
//
// A linked action supplies caption, enabled state, hint and visibility;
// a multi-action (the framework's actions) also items, delimiter, item
// event, popup event and the hint. A click of an item runs OnClick when it
// is not the action's own handler, else the action.
//
// The style hook draws the drop-down arrow over the framework button's
// painting (in the font colour, a triangle 7 pixels wide).
#pragma once

#include <memory>

#include "platform/rtl/RtlStringList.h"
#include "zt/zcl/iZCLComboButton.h"
#include "zt/zcl/uZCLButton.h"
#include "zt/zcl/uZCLPopupMenu.h"

namespace zt {

class TZCLCustComboButton : public TZCLCustButton {
  VCL_CLASS(TZCLCustComboButton, TZCLCustButton)
  enum TMouseButtonPart : Byte { mbpMain, mbpPopup };

  explicit TZCLCustComboButton(vcl::TComponent* owner = nullptr);
  ~TZCLCustComboButton() override;

  rtl::TStrings* Items() const { return fItems.get(); }
  void SetItems(rtl::TStrings* value);
  TZCLPopupMenu* Popup() const { return fPopup; }
  bool ForcedMenu() const { return fForcedMenu; }
  void SetForcedMenu(bool value);
  bool PopupOnly() const { return fPopupOnly; }
  void SetPopupOnly(bool value) { fPopupOnly = value; }
  const String& SubItemsDelimiter() const { return fSubItemsDelimiter; }
  void SetSubItemsDelimiter(StringView value);
  bool DoNotPopupMenu() const { return fDoNotPopupMenu; }
  void SetDoNotPopupMenu(bool value) { fDoNotPopupMenu = value; }
  Integer PopupWidth() const { return fPopupWidth; }
  void SetPopupWidth(Integer value);
  // The own flag behind the published ParentFont (font inheritance is not
  // changed by it).
  bool ParentFontFlag() const { return fParentFont; }
  void SetParentFontFlag(bool value) { fParentFont = value; }
  TMouseButtonPart MouseButtonPart() const { return fMouseButtonPart; }
  bool MouseInControl() const { return fMouseInControl; }

  // The drop-down part is shown.
  bool HasDropDown() const;
  // Opens the menu below the button (see the top).
  void ShowDropDown();
  Integer GetCaptionRight() override;
  Integer GetOptimalWidth() override;
  void Click() override;

  TComboButtonOnClickEvent OnClick;
  TComboButtonOnPopupEvent OnPopup;

  static void RegisterMessages();

 protected:
  virtual void DoItemClick(rtl::TObject* sender, Integer index);
  virtual void PrepareMenuItem(vcl::TMenuItem* item);
  void ActionChange(TObject* sender, bool checkDefaults) override;
  void KeyDown(Word& key, vcl::TShiftState shift) override;
  void MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, Integer x, Integer y) override;
  void MouseMove(vcl::TShiftState shift, Integer x, Integer y) override;
  void CMMouseEnter(vcl::TMessage& m);
  void CMMouseLeave(vcl::TMessage& m);

 private:
  void ItemsChanged(rtl::TObject* sender);
  void MenuItemClick(rtl::TObject* sender);
  void RebuildPopup();

  std::unique_ptr<rtl::TStringList> fItems;
  TZCLPopupMenu* fPopup = nullptr;
  bool fForcedMenu = false;
  bool fPopupOnly = false;
  String fSubItemsDelimiter;
  bool fDoNotPopupMenu = false;
  Integer fPopupWidth = 20;
  TMouseButtonPart fMouseButtonPart = mbpMain;
  bool fMouseInControl = false;
  bool fParentFont = false;
};

// Draws the drop-down arrow over the framework button's painting.
class TZCLCustComboButtonStyleHook : public TZCLButtonStyleHook {
 public:
  explicit TZCLCustComboButtonStyleHook(vcl::TWinControl* control) : TZCLButtonStyleHook(control) {}

 protected:
  void Paint(vcl::TCanvas* canvas) override;
};

// The arrow of a drop-down part: a downward triangle 7 pixels wide whose
// top row is centred on (cx, cy - 3).
void DrawComboButtonArrow(vcl::TCanvas* canvas, Integer cx, Integer cy);

}  // namespace zt
