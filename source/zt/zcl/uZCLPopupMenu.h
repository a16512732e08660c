// The framework's popup menu: an ordinary popup menu (items, shortcuts,
// images, OnPopup) whose items the menu draws itself in the current
// style, in further columns when they do not fit on the monitor (Left and
// Right move between the columns), with sub-menus built only when they
// open and a chosen item clicked once through WM_COMMAND (the platform's
// popup window, VclMenus.h, with owner-drawn items).
//
// How an item is drawn:
// - a caption ending in " .." (blank, dot, dot) is shown without those
//   three characters, and the item then takes a radio mark when checked;
//   so do radio items and items whose action has a group index;
// - marks and sub-menu arrows come from the framework image list
//   "PopupMenuImages" when the style is not the system's and the list is
//   registered (arrow 0 / 2 selected, check 4 / 6, radio 8 / 10); else
//   they are drawn;
// - an action's hint may name image lists after a "~" ("hint~List", or
//   "hint~Normal~Selected"): the item then shows the action's image from
//   that registered list instead of the menu's images;
// - the default item is bold; every item is 25 pixels wider than its
//   text needs.
// OnExitMenu fires once the menu's loop has ended.
#pragma once

#include "platform/vcl/VclMenus.h"

namespace zt {

class TZCLCustPopupMenu : public vcl::TPopupMenu {
  VCL_CLASS(TZCLCustPopupMenu, vcl::TPopupMenu)
  explicit TZCLCustPopupMenu(vcl::TComponent* owner = nullptr);

  void Popup(Integer x, Integer y) override;
  void MeasureItem(vcl::TMenuItem* item, vcl::TCanvas* canvas, Integer& width, Integer& height) override;
  void DrawItem(vcl::TMenuItem* item, vcl::TCanvas* canvas, const vcl::TRect& rect, bool selected) override;

  // The caption an item shows, and whether it carries a radio mark.
  static String ShownCaption(const vcl::TMenuItem* item);
  static bool HasRadioMark(const vcl::TMenuItem* item);
  // The registered list named by an action's hint for the normal or the
  // selected look ("" when none).
  static String HintImageListName(StringView hint, bool selected);

  vcl::TNotifyEvent OnExitMenu;

 private:
  void Closed(rtl::TObject* sender);
  vcl::TNotifyEvent fUserOnClose;
};

class TZCLPopupMenu : public TZCLCustPopupMenu {
  VCL_CLASS(TZCLPopupMenu, TZCLCustPopupMenu)
  explicit TZCLPopupMenu(vcl::TComponent* owner = nullptr) : TZCLCustPopupMenu(owner) {}
};

}  // namespace zt
