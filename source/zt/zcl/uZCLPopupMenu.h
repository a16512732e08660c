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
// - with the framework list the images are 20 x 20: marks and named
//   images are centred in a square as high as the row, 2 pixels (by the
//   font's scale) from its left; the menu's own image stands 10 pixels in;
// - the default item is bold; every item is 25 pixels wider than its
//   text needs;
// - the rows' colours are those of the bar's colour map (in the system's
//   look; a style draws its own elements).
// OnExitMenu fires once the menu's loop has ended.
//
// The rows are shown through the menu's action manager: each showing
// makes a popup bar whose client items stand for the menu items, level by
// level as they are first shown (a sub-menu's when it opens). An item
// without an action and with a caption of its own gets a `TMenuAction`
// with its state for the showing; a radio item and a caption ending in
// " .." give that action the group index 255 when it has none. Every row
// is drawn by the action control the manager's Style answers for the
// client (the corrected style: `TZtThemedMenuItem`, the look above), which
// OnGetControlClass may replace, with the colour map of the class the
// Style answers, made for the showing and freed with its bar. The component stream keeps the Style by
// name ("StyleName", see `DefineProperties`).
#pragma once

#include <memory>

#include "platform/vcl/VclActnMan.h"
#include "platform/vcl/VclMenus.h"

namespace zt {

class TZCLCustPopupMenu;

// The action a converted menu item gets: running it clicks the item.
class TMenuAction : public vcl::TCustomAction {
  VCL_CLASS(TMenuAction, vcl::TCustomAction)
  explicit TMenuAction(vcl::TComponent* owner = nullptr, vcl::TMenuItem* menuItem = nullptr);
  ~TMenuAction() override;
  vcl::TMenuItem* MenuItem() const { return fMenuItem; }
  // The item's OnClick with the item as sender, when both exist; true.
  bool Execute() override;

 protected:
  void Notification(vcl::TComponent* component, vcl::TOperation operation) override;

 private:
  vcl::TMenuItem* fMenuItem;
};

// The popup bar of one showing of a framework popup menu.
class TZCLCustActionPopupMenuEx : public vcl::TCustomActionBar {
  VCL_CLASS(TZCLCustActionPopupMenuEx, vcl::TCustomActionBar)
  explicit TZCLCustActionPopupMenuEx(vcl::TComponent* owner = nullptr) : vcl::TCustomActionBar(owner) {}
  TZCLCustPopupMenu* PopupMenu() const { return fPopupMenu; }
  void SetPopupMenu(TZCLCustPopupMenu* value) { fPopupMenu = value; }
  // Fills `clients` from the items of `menu` (see the top of the unit).
  void LoadMenu(vcl::TActionClients* clients, vcl::TMenuItem* menu);

 private:
  TZCLCustPopupMenu* fPopupMenu = nullptr;
};

// The bar that breaks into columns (the window flows the rows).
class TZCLAutoBreakPopupMenu : public TZCLCustActionPopupMenuEx {
  VCL_CLASS(TZCLAutoBreakPopupMenu, TZCLCustActionPopupMenuEx)
  explicit TZCLAutoBreakPopupMenu(vcl::TComponent* owner = nullptr) : TZCLCustActionPopupMenuEx(owner) {}
};

// A framework menu row (the look at the top of the unit).
class TZtThemedMenuItem : public vcl::TCustomActionControl {
  VCL_CLASS(TZtThemedMenuItem, vcl::TCustomActionControl)
  explicit TZtThemedMenuItem(vcl::TComponent* owner = nullptr) : vcl::TCustomActionControl(owner) {}
  void CalcBounds(vcl::TCanvas* canvas, Integer& width, Integer& height) override;
  void DrawItem(vcl::TCanvas* canvas, const vcl::TRect& rect, bool selected) override;

  // The same for a menu item, with the images of its menu and the
  // colours of `colors` (the system's for nil).
  static void Measure(vcl::TMenuItem* item, vcl::TCanvas* canvas, Integer& width, Integer& height);
  static void Draw(vcl::TMenuItem* item, vcl::TCustomImageList* images, vcl::TCanvas* canvas, const vcl::TRect& rect,
                   bool selected, const vcl::TCustomActionBarColorMap* colors = nullptr);
  // The size of the rows' images: 20 x 20 with the framework's mark list
  // ("PopupMenuImages" under a style), else that of `images` (16 x 16
  // without).
  static TSize ImageSize(vcl::TCustomImageList* images);
};

// The default look with the framework's rows on popup bars.
class TZtCorrectedPopupStyle : public vcl::TPlatformDefaultStyleActionBars {
 public:
  vcl::TCustomActionControlClass GetControlClass(vcl::TCustomActionBar* bar, vcl::TActionClient* item) override;
};

class TZCLCustPopupMenu : public vcl::TPopupMenu {
  VCL_CLASS(TZCLCustPopupMenu, vcl::TPopupMenu)
  explicit TZCLCustPopupMenu(vcl::TComponent* owner = nullptr);
  ~TZCLCustPopupMenu() override;

  vcl::TCustomActionManager* ActionManager() const { return fActionManager; }
  // The action manager's style (a reference: the menu frees only the
  // corrected style it made).
  vcl::TActionBarStyle* Style() const;
  void SetStyle(vcl::TActionBarStyle* value);
  // The popup bar while the menu is shown, else nil.
  TZCLCustActionPopupMenuEx* PopupBar() const { return fBar; }
  // The client standing for `item` in this showing (made on first
  // asking); nil outside a showing.
  vcl::TActionClient* ClientFor(vcl::TMenuItem* item);

  // "StyleName": written when the style is not the list's default one (by
  // name), or when there is no list and a style is set; the style's name
  // (the list's first style's without a style). Reading an empty name
  // does nothing, a name of the style the menu has keeps it, any other
  // registered name sets that style, an unknown one raises "A style named
  // %s has not been registered".
  void DefineProperties(vcl::TPropertyFiler& filer) override;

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
  // Handed to the popup bar of each showing.
  vcl::TGetControlClassEvent OnGetControlClass;

 private:
  void Closed(rtl::TObject* sender);
  void FinalizePopup();
  bool IsStyleNameStored() const;
  void ReadStyleName(StringView name);
  vcl::TNotifyEvent fUserOnClose;
  vcl::TCustomActionManager* fActionManager = nullptr;
  std::unique_ptr<TZtCorrectedPopupStyle> fCorrectedStyle;
  TZCLCustActionPopupMenuEx* fBar = nullptr;
  vcl::TCustomActionBarColorMap* fColorMap = nullptr;
};

inline constexpr char16_t SZCLStyleNotRegistered[] = u"A style named %s has not been registered";
inline constexpr char16_t SZCLNoActionManager[] = u"%s ActionManager property has not been assigned";

// Unit start-up: the published properties and the class of the stream.
void InitializeZCLPopupMenu();
void FinalizeZCLPopupMenu();

class TZCLPopupMenu : public TZCLCustPopupMenu {
  VCL_CLASS(TZCLPopupMenu, TZCLCustPopupMenu)
  explicit TZCLPopupMenu(vcl::TComponent* owner = nullptr) : TZCLCustPopupMenu(owner) {}
};

}  // namespace zt
