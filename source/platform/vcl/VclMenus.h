// Menus: menu items in a tree, the main menu of a form and the popup menu a
// control opens on a right click.
//
// A menu item (`TMenuItem`) has a caption ("&" marks its accelerator,
// "&&" is a plain "&", the caption "-" makes a separator line), a
// shortcut, checked, radio, enabled, visible and default states, a group
// index and a break (the item starts a new column), sub-items and a
// command number unique in the process. An action linked to it
// (`SetAction`, VclActnList.h) drives its caption, states, hint and
// shortcut, and its click runs the action. A checked radio item unchecks
// the radio items of the same parent and group index; AutoCheck flips an
// item (a radio item only turns on) when it is clicked.
//
// Sub-menus built on demand: just before a sub-menu opens, its parent
// item's OnClick runs (it may fill or replace the sub-items), then the
// sub-items update from their actions.
//
// `TPopupMenu::Popup` fires OnPopup, updates the top items from their
// actions, then shows the items as a popup window and runs a menu loop
// until an item is chosen or the menu is left (Esc, a click outside, the
// capture taken away). The window is a form (a modal window, see
// VclForms.h): it shows only when a modal window can be shown (a display,
// or a modal responder headless); otherwise Popup does nothing more.
// Keys: Up and Down move (skipping separators), Right or Enter open a
// sub-menu, Left or Esc close one, Enter chooses, a letter chooses the
// item of that accelerator (or moves among several). The mouse: moving
// over an item highlights it and opens its sub-menu, a click chooses.
// The chosen item is clicked after the loop, through WM_COMMAND with its
// command to the popup list's window (`PopupListWindow`), once the
// messages queued before it are handled.
//
// The main menu (`TMainMenu`) is a form's menu (`TCustomForm::SetMenu`):
// its items' shortcuts reach them through the form's key path, and the
// form shows it as a menu bar (`TMenuBar`) above its client area. `Merge`
// shows the items of another main menu in place of the items of the same
// GroupIndex (or between the groups around it); `Unmerge` undoes it.
//
// The menu bar: the main menu's visible top items in a row, wrapping into
// more rows when the form is too narrow, in the band the form's window
// keeps for it (SetMenuBarHeight, VclWindows.h). A press on an item,
// Alt with its accelerator, or Alt alone and F10 (the first item) open
// the item's sub-menu below it as a popup menu's window (built on demand
// and driven as above); while it is open, Left in its first level, Right
// on a row without sub-menu and the mouse over another item of the bar
// move to the neighbouring item's sub-menu, and a press on the open item
// closes it. An item without sub-items is clicked (through WM_COMMAND).
//
// Owner-drawn items: a menu with `OwnerDraw` on has its items measured
// (`MeasureItem`: the width and height the window would give them come in
// and may be changed; rows of one column share the widest) and drawn
// (`DrawItem`: the whole row, background included) by the menu, which by
// default asks the item's OnMeasureItem and OnDrawItem; separators are
// drawn by the window. A popup menu with `AutoColumns` flows its items
// into a further column when the next would run past the bottom of the
// monitor. In a menu of several columns Left and Right on a row without
// sub-menu move to the row beside it in the neighbouring column (else
// they close or open a sub-menu, or go along the menu bar, as before).
//
// Automatic accelerators (`AutoHotkeys`, on by default): before a level of
// items shows (a popup menu, a sub-menu, the menu bar) the items without
// an accelerator get one (`RethinkHotkeys`): the first letter or digit of
// their caption that no other item of the level uses, taken in the order
// of the items; an item that finds none keeps its caption. Accelerators
// given by hand stay; of two items with the same one, the later one gets
// another when it can. `maManual` on the menu (or an item's
// `AutoHotkeys`) leaves the captions alone.
//
// Threads: menus are used on the main thread.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/classes/ClassesComponent.h"
#include "platform/rtl/RtlEvents.h"
#include "platform/vcl/VclActnList.h"
#include "platform/vcl/VclShortCuts.h"
#include "platform/vcl/VclWindows.h"

namespace vcl {

class TMenu;
class TMenuItem;
class TCanvas;
class TMenuActionLink;
class TCustomForm;

enum TMenuBreak : Byte { mbNone, mbBreak, mbBarBreak };
RTL_ENUM_TYPEINFO(TMenuBreak, u"mbNone", u"mbBreak", u"mbBarBreak")
enum TFindItemKind : Byte { fkCommand, fkHandle, fkShortCut };
enum TMenuAutoFlag : Byte { maAutomatic, maManual, maParent };
RTL_ENUM_TYPEINFO(TMenuAutoFlag, u"maAutomatic", u"maManual", u"maParent")
enum TPopupAlignment : Byte { paLeft, paRight, paCenter };
RTL_ENUM_TYPEINFO(TPopupAlignment, u"paLeft", u"paRight", u"paCenter")

inline constexpr char16_t cLineCaption[] = u"-";
// A caption without its accelerator marks ("&x" -> "x", "&&" -> "&").
String StripHotkey(StringView caption);
// The accelerator character of a caption (0 when none), upper case.
rtl::Char GetHotkey(StringView caption);

using TMenuMeasureItemEvent = rtl::TMethod<void(TObject*, TCanvas*, Integer&, Integer&)>;
using TMenuDrawItemEvent = rtl::TMethod<void(TObject*, TCanvas*, TRect, bool)>;

class TMenuItem : public TComponent {
  VCL_CLASS(TMenuItem, TComponent)
  explicit TMenuItem(TComponent* owner = nullptr);
  // Frees the sub-items, leaves the parent item.
  ~TMenuItem() override;

  // --- what it shows ---------------------------------------------------------------
  const String& Caption() const { return fCaption; }
  void SetCaption(StringView value);
  bool IsLine() const { return fCaption == cLineCaption; }
  bool Checked() const { return fChecked; }
  void SetChecked(bool value);
  bool Enabled() const { return fEnabled; }
  void SetEnabled(bool value);
  bool Visible() const { return fVisible; }
  void SetVisible(bool value);
  bool Default() const { return fDefault; }
  void SetDefault(bool value);
  bool RadioItem() const { return fRadioItem; }
  void SetRadioItem(bool value);
  Byte GroupIndex() const { return fGroupIndex; }
  void SetGroupIndex(Byte value);
  TMenuBreak Break() const { return fBreak; }
  void SetBreak(TMenuBreak value);
  TShortCut ShortCut() const { return fShortCut; }
  void SetShortCut(TShortCut value);
  const String& Hint() const { return fHint; }
  void SetHint(StringView value) { fHint = String(value); }
  Integer ImageIndex() const { return fImageIndex; }
  void SetImageIndex(Integer value);
  bool AutoCheck() const { return fAutoCheck; }
  void SetAutoCheck(bool value) { fAutoCheck = value; }
  Integer HelpContext() const { return fHelpContext; }
  void SetHelpContext(Integer value) { fHelpContext = value; }

  // --- the tree ------------------------------------------------------------------------
  Integer Count() const { return Integer(fItems.size()); }
  // 0 .. Count - 1, else EMenuError "Menu index out of range".
  TMenuItem* Items(Integer index) const;
  TMenuItem* Parent() const { return fParent; }
  // The position in the parent (-1 without one).
  Integer MenuIndex() const;
  // Moves the item within its parent (clamped to the parent's items).
  void SetMenuIndex(Integer value);
  // Adds at the end / inserts at `index` (0 .. Count). An item that has a
  // parent, or that would become its own parent, raises EMenuError
  // "Menu inserted twice" / "Sub-menu is not in menu".
  void Add(TMenuItem* item);
  void Add(const std::vector<TMenuItem*>& items);
  void Insert(Integer index, TMenuItem* item);
  // Takes the item at `index` out (it is not freed).
  void Delete(Integer index);
  void Remove(TMenuItem* item);
  // Frees every sub-item.
  void Clear();
  Integer IndexOf(const TMenuItem* item) const;
  // The sub-item of that caption, ignoring "&" and letter case; nil when none.
  TMenuItem* Find(StringView caption) const;
  // The menu the item belongs to (through its parents); nil when none.
  TMenu* GetParentMenu() const;
  // Separators first, last or after another separator are hidden, the
  // others shown again; true when one changed.
  bool RethinkLines();
  // Gives the sub-items accelerators when automatic accelerators are on
  // for this item (see the top); true when a caption changed.
  bool RethinkHotkeys();
  // maParent (the default): as the parent item, the root item as the menu.
  TMenuAutoFlag AutoHotkeys() const { return fAutoHotkeys; }
  void SetAutoHotkeys(TMenuAutoFlag value) { fAutoHotkeys = value; }
  bool IsAutomaticHotkeys() const;

  // --- what it does ---------------------------------------------------------------------
  // The number WM_COMMAND names the item by.
  Word Command() const { return fCommand; }
  // When enabled: AutoCheck, then OnClick, or the linked action (as a
  // control's click, VclControls.h).
  virtual void Click();
  // Updates the linked action.
  virtual void InitiateAction();
  TBasicAction* Action() const;
  void SetAction(TBasicAction* value);
  TMenuActionLink* ActionLink() const { return fActionLink; }

  // --- the component stream ------------------------------------------------------------
  // The sub-items the root owns are the item's children; an item is
  // written under its parent item (under the menu for a top item) and,
  // read there, joins it at the end.
  void GetChildren(const TGetChildProc& proc, TComponent* root) override;
  TComponent* GetParentComponent() const override;
  bool HasParent() const override;
  void SetParentComponent(TComponent* value) override;

  TNotifyEvent OnClick;
  // Owner-drawn menus (see the top): the size of the item's row, and its
  // drawing (the last argument: the row is highlighted).
  TMenuMeasureItemEvent OnMeasureItem;
  TMenuDrawItemEvent OnDrawItem;

 protected:
  friend class TMenuActionLink;
  friend class TMenu;
  virtual TMenuActionLink* CreateActionLink();
  virtual void ActionChange(TObject* sender, bool checkDefaults);
  void Notification(TComponent* component, TOperation operation) override;
  // Tells the menu (OnChange) that the item changed.
  void MenuChanged(bool rebuild);

 private:
  void DoActionChange(TObject* sender);
  void TurnSiblingsOff();

  String fCaption;
  bool fChecked = false;
  bool fEnabled = true;
  bool fVisible = true;
  bool fDefault = false;
  bool fRadioItem = false;
  Byte fGroupIndex = 0;
  TMenuBreak fBreak = mbNone;
  TShortCut fShortCut = 0;
  String fHint;
  Integer fImageIndex = -1;
  bool fAutoCheck = false;
  Integer fHelpContext = 0;
  TMenuAutoFlag fAutoHotkeys = maParent;
  Word fCommand = 0;
  std::vector<TMenuItem*> fItems;
  TMenuItem* fParent = nullptr;
  TMenu* fMenu = nullptr;  // set on the root item of a menu
  TMenuActionLink* fActionLink = nullptr;
};

using TMenuChangeEvent = rtl::TMethod<void(TObject*, TMenuItem*, bool)>;

class TMenu : public TComponent {
  VCL_CLASS(TMenu, TComponent)
  explicit TMenu(TComponent* owner = nullptr);
  ~TMenu() override;

  // The root item; the menu's items are its sub-items.
  TMenuItem* Items() const { return fItems; }
  TCustomImageList* Images() const { return fImages; }
  void SetImages(TCustomImageList* value);
  // The item with that command (fkCommand) or shortcut (fkShortCut) at any
  // depth; nil when none.
  TMenuItem* FindItem(NativeUInt value, TFindItemKind kind) const;
  // The enabled item (with enabled parents) whose shortcut the key message
  // is: updated from its action, then clicked (true).
  virtual bool IsShortCut(TMessage& keyMessage);
  // Clicks the item of that command; false when none has it.
  bool DispatchCommand(Word command);
  // Automatic accelerators for the items (maAutomatic or maManual).
  TMenuAutoFlag AutoHotkeys() const { return fAutoHotkeys; }
  void SetAutoHotkeys(TMenuAutoFlag value) { fAutoHotkeys = value == maParent ? maAutomatic : value; }
  // The menu's items are measured and drawn by MeasureItem and DrawItem.
  bool OwnerDraw() const { return fOwnerDraw; }
  void SetOwnerDraw(bool value) { fOwnerDraw = value; }
  // An owner-drawn item's row: `width` and `height` come in as the window
  // would make them; by default the item's OnMeasureItem may change them.
  virtual void MeasureItem(TMenuItem* item, TCanvas* canvas, Integer& width, Integer& height);
  // Draws an owner-drawn item's row `rect` (by default its OnDrawItem).
  virtual void DrawItem(TMenuItem* item, TCanvas* canvas, const TRect& rect, bool selected);

  // Told of changes of the items (the item, true when items came or went).
  TMenuChangeEvent OnChange;

  // The component stream: the top items the root owns.
  void GetChildren(const TGetChildProc& proc, TComponent* root) override;

 protected:
  friend class TMenuItem;
  void Notification(TComponent* component, TOperation operation) override;
  virtual void MenuChanged(TMenuItem* source, bool rebuild);
  // The top items the menu shows (its own; merged ones for a main menu).
  virtual std::vector<TMenuItem*> ShownItems() const;

 private:
  TMenuItem* fItems;
  TCustomImageList* fImages = nullptr;
  TMenuAutoFlag fAutoHotkeys = maAutomatic;
  bool fOwnerDraw = false;
  // The first item of each shortcut in the order FindItem walks, built
  // again when any item changed or went since (a key asks for it at every
  // press).
  mutable std::unordered_map<TShortCut, TMenuItem*> fShortCutIndex;
  mutable UInt64 fShortCutIndexGeneration = ~UInt64(0);
};

class TMainMenu : public TMenu {
  VCL_CLASS(TMainMenu, TMenu)
  explicit TMainMenu(TComponent* owner = nullptr) : TMenu(owner) {}

  // Shows `menu`'s items among this menu's (see the top); nil: nothing.
  void Merge(TMainMenu* menu);
  void Unmerge(TMainMenu* menu);
  TMainMenu* MergedMenu() const { return fMerged; }
  bool AutoMerge() const { return fAutoMerge; }
  void SetAutoMerge(bool value) { fAutoMerge = value; }
  // The top items as shown: this menu's, with the merged menu's items in
  // place of those of the same GroupIndex, ordered by GroupIndex.
  std::vector<TMenuItem*> ShownItems() const override;

 protected:
  void Notification(TComponent* component, TOperation operation) override;
  // The forms showing the menu lay their menu bars out again.
  void MenuChanged(TMenuItem* source, bool rebuild) override;

 private:
  TMainMenu* fMerged = nullptr;
  bool fAutoMerge = false;
};

class TPopupMenu : public TMenu {
  VCL_CLASS(TPopupMenu, TMenu)
  explicit TPopupMenu(TComponent* owner = nullptr);
  ~TPopupMenu() override;

  bool AutoPopup() const { return fAutoPopup; }
  void SetAutoPopup(bool value) { fAutoPopup = value; }
  // The component whose right click opened the menu.
  TComponent* PopupComponent() const { return fPopupComponent; }
  void SetPopupComponent(TComponent* value);
  TPopupAlignment Alignment() const { return fAlignment; }
  void SetAlignment(TPopupAlignment value) { fAlignment = value; }
  TPoint PopupPoint() const { return fPopupPoint; }
  // Shows the menu at a screen point and runs its loop (see the top).
  virtual void Popup(Integer x, Integer y);
  // True while the menu's window is open.
  bool MenuActive() const { return fWindow != nullptr; }
  // The menu's window while it is open (a form; nil otherwise).
  TCustomForm* MenuWindow() const;
  // Closes the open menu without choosing.
  void CloseMenu();
  // Items that would run past the bottom of the monitor start a further
  // column (see the top).
  bool AutoColumns() const { return fAutoColumns; }
  void SetAutoColumns(bool value) { fAutoColumns = value; }

  TNotifyEvent OnPopup;
  // After the loop ended (before a chosen item is clicked).
  TNotifyEvent OnClose;

 protected:
  virtual void DoPopup(TObject* sender);
  void Notification(TComponent* component, TOperation operation) override;

 private:
  friend class TPopupMenuWindow;
  bool fAutoPopup = true;
  TComponent* fPopupComponent = nullptr;
  TPopupAlignment fAlignment = paLeft;
  TPoint fPopupPoint{-1, -1};
  bool fAutoColumns = false;
  class TPopupMenuWindow* fWindow = nullptr;
};

// The menu bar of a form (see the top); the form owns it and tells it
// what happens in its band.
class TMenuBar {
 public:
  struct TBarItem {
    TMenuItem* Item = nullptr;
    TRect Rect;  // in the band
  };

  explicit TMenuBar(TCustomForm* form) : fForm(form) {}
  ~TMenuBar();
  TMenuBar(const TMenuBar&) = delete;
  TMenuBar& operator=(const TMenuBar&) = delete;

  // Lays the form's main menu out for a band `width` pixels wide; the
  // band's height (0 when the menu shows no item, or there is none).
  Integer Layout(Integer width);
  const std::vector<TBarItem>& Items() const { return fItems; }
  // The item at a point of the band (-1 when none).
  Integer ItemAt(TPoint bandPoint) const;
  // Paints the band, its top-left corner at `origin` of the canvas.
  void Paint(TCanvas* canvas, TPoint origin, Integer width);
  // Opens item `index` (see the top); `byKey`: the sub-menu's first row is
  // highlighted. Returns once the menu is left.
  void Open(Integer index, bool byKey);
  // Alt with `key` (0: Alt alone or F10): the item of that accelerator, or
  // the first item; false when none matches.
  bool KeyMenu(rtl::Char key);
  // The item shown highlighted (-1: none): the open one.
  Integer Hot() const { return fHot; }
  bool Tracking() const { return fTracking; }
  // The band's item at a screen point (-1 when none).
  Integer ItemAtScreen(TPoint screen) const;
  // An item's rectangle on the screen.
  TRect ItemScreenRect(Integer index) const;

 private:
  void SetHot(Integer index);

  TCustomForm* fForm;
  std::vector<TBarItem> fItems;
  Integer fRowHeight = 20;
  Integer fHeight = 0;
  Integer fHot = -1;
  bool fTracking = false;
  class TPopupMenuWindow* fOpenWindow = nullptr;
  std::shared_ptr<bool> fAlive = std::make_shared<bool>(true);
};

// The link of a menu item: caption, states, hint, shortcut, image and the
// click follow the action.
class TMenuActionLink : public TActionLink {
 public:
  explicit TMenuActionLink(TMenuItem* client) : TActionLink(client), fClient(client) {}
  TMenuItem* ClientItem() const { return fClient; }

  bool IsAutoCheckLinked();
  bool IsCaptionLinked() override;
  bool IsCheckedLinked() override;
  bool IsEnabledLinked() override;
  bool IsGroupIndexLinked() override;
  bool IsHelpLinked() override;
  bool IsHintLinked() override;
  bool IsImageIndexLinked() override;
  bool IsShortCutLinked() override;
  bool IsVisibleLinked() override;
  bool IsOnExecuteLinked() override;
  void SetAutoCheck(bool value) override;
  void SetCaption(StringView value) override;
  void SetChecked(bool value) override;
  void SetEnabled(bool value) override;
  void SetGroupIndex(Integer value) override;
  void SetHelpContext(Integer value) override;
  void SetHint(StringView value) override;
  void SetImageIndex(Integer value) override;
  void SetShortCut(TShortCut value) override;
  void SetVisible(bool value) override;
  void SetOnExecute(const TNotifyEvent& value) override;

 protected:
  TMenuItem* fClient;
};

// The window that takes the WM_COMMAND of chosen popup-menu items (made
// on first use).
HWND PopupListWindow();

// For a popup menu's window (`TPopupMenu::MenuWindow`, the innermost
// modal window while a menu is open): opens the sub-menus of `path`
// (captions separated by "/", without "&", ignoring case) and clicks its
// last item, through the mouse input path, handling the messages this
// causes. For a form with a menu bar, `path` is one item of the bar: a
// click on it is queued (its menu opens as a window of its own when the
// input is handled). False with the reason in `error` when `window` is no
// menu window, an item is missing, hidden or disabled.
bool ClickMenuPath(TCustomForm* window, StringView path, String& error);

// A menu item's check mark (a tick two pixels thick) or radio mark (a dot)
// centred on (cx, cy), in `color`.
void DrawMenuMark(TCanvas* canvas, Integer cx, Integer cy, TColor color, bool radio);

using rtl::Exception;
RTL_DECLARE_EXCEPTION(EMenuError, Exception)

// Unit start-up and shut-down: the popup list's window goes at the end.
void InitializeVclMenus();
void FinalizeVclMenus();

}  // namespace vcl
