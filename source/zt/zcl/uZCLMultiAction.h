// The multi-action: a framework action that offers several choices. Its
// Items are texts, each a variant of the command; executing the action
// means executing one item, named by its index (`ExecuteItem`; handlers
// reached through the action list or the application read
// ExecuteItem_Index). The action's own Execute, and so its shortcut, runs
// item 0 when nothing else handled it.
//
// In a menu it is a menu item whose sub-items are the choices, driven by a
// hidden multi-menu control linked to the action: the link mirrors the
// caption, enabled state, hint and visibility into the menu item, and
// every change of the Items rebuilds the sub-items:
// - with `SubItemsDelimiter` a text is a path of sub-menus ("A\B\X" is X
//   in B in A); each leaf's Tag is its item's index;
// - a single item makes no sub-menu: the menu item runs item 0 itself;
// - with `ShortCutCtrlNumber` the leaves show Ctrl+1, Ctrl+2, ... (while
//   the action has a shortcut), and a hidden last item carries the action's
//   shortcut for item 0; without it the first leaf carries it;
// - `ExtendedShortCuts` (one shortcut text per item index) override a
//   leaf's shortcut, and `HandleExtendedShortCuts` runs the item of a
//   matching shortcut;
// - with `EnableShiftModify` and a shortcut, a separator and the entry
//   "<caption>..." on Shift plus the shortcut open the choice dialog
//   (product layer only).
// On forms the action list controller shows it as a combo button.
// `CreatePopupMenuAction` wraps a popup menu: its leaf items become the
// choices (paths joined by "\"), rebuilt whenever the menu changes.
//
// Main thread only.
#pragma once

#include <memory>

#include "platform/rtl/RtlStringList.h"
#include "platform/vcl/VclControls.h"
#include "zt/zcl/iZCLComboButton.h"
#include "zt/zcl/uZCLAction.h"

namespace zt {

class TZCLCustMultiAction;
class TZCLPopupMenu;

// Shortcut texts, one per item index; an empty text is no shortcut.
class TZCLShortCutList : public rtl::TStringList {
 public:
  // The shortcut of the text at `index` (0 for an empty or unknown text).
  vcl::TShortCut GetShortCuts(Integer index) const;
};

// The hidden control behind a multi-action's menu item.
class TZCLMultiMenuControl : public vcl::TControl {
  VCL_CLASS(TZCLMultiMenuControl, vcl::TControl)
 public:
  explicit TZCLMultiMenuControl(vcl::TComponent* owner = nullptr);
  ~TZCLMultiMenuControl() override;

  rtl::TStrings* Items() const { return fItems.get(); }
  void SetItems(rtl::TStrings* value) { fItems->Assign(value); }
  vcl::TShortCut ShortCut() const { return fShortCut; }
  void SetShortCut(vcl::TShortCut value) { fShortCut = value; }
  // The menu item that owns the control (nil when its owner is none).
  vcl::TMenuItem* MenuItem() const { return fMenuItem; }
  // The item click (the control's own click event is not used).
  TComboButtonOnClickEvent OnClick;

  // The choice entry: the choice dialog in the product layer; here an
  // error.
  virtual void Choice();
  // A generated menu item was clicked.
  void MenuItemClick(rtl::TObject* sender);
  // Builds the menu item's sub-items again (as a change of the items does).
  void Rebuild() { ItemsChanged(nullptr); }
  // A leaf takes the extended shortcut of its index when there is one.
  void ApplyExtendedShortCut(vcl::TMenuItem* item);
  // The enabled state from `sender` when it is an action with Enabled
  // (with `checkDefaults`, only while the control is enabled).
  void ZtActionChange(rtl::TObject* sender, bool checkDefaults);

 protected:
  friend class TZCLMultiMenuActionLink;
  void ActionChange(rtl::TObject* sender, bool checkDefaults) override;
  vcl::TControlActionLink* CreateActionLink() override;
  void DoClick(rtl::TObject* sender, Integer index);
  // Copies the control's caption, enabled state, hint and visibility into
  // the menu item's action.
  void MirrorToMenuItem();

 private:
  void ItemsChanged(rtl::TObject* sender);

  std::unique_ptr<rtl::TStringList> fItems;
  vcl::TMenuItem* fMenuItem = nullptr;
  vcl::TShortCut fShortCut = 0;
};

// The link of the multi-menu control: the platform's, then the menu item.
class TZCLMultiMenuActionLink : public vcl::TControlActionLink {
 public:
  explicit TZCLMultiMenuActionLink(vcl::TControl* client) : vcl::TControlActionLink(client) {}
  void SetCaption(StringView value) override;
  void SetEnabled(bool value) override;
  void SetHint(StringView value) override;
  void SetVisible(bool value) override;

 private:
  void Mirror();
};

// The action of a generated menu item: never disabled for want of a
// handler.
class TMenuItemAction : public vcl::TAction {
  VCL_CLASS(TMenuItemAction, vcl::TAction)
 public:
  explicit TMenuItemAction(vcl::TComponent* owner = nullptr);

 private:
  void OnExecuteEvent(rtl::TObject*) {}
};

class TZCLCustMultiAction : public TZCLAction {
  VCL_CLASS(TZCLCustMultiAction, TZCLAction)
 public:
  explicit TZCLCustMultiAction(vcl::TComponent* owner = nullptr);
  ~TZCLCustMultiAction() override;

  rtl::TStrings* Items() const { return fItems.get(); }
  void SetItems(rtl::TStrings* value) { fItems->Assign(value); }
  TZCLMultiMenuControl* Control() const { return fControl; }
  void SetControl(TZCLMultiMenuControl* value) { fControl = value; }
  bool ShortCutCtrlNumber() const { return fShortCutCtrlNumber; }
  void SetShortCutCtrlNumber(bool value) { fShortCutCtrlNumber = value; }
  const String& SubItemsDelimiter() const { return fSubItemsDelimiter; }
  void SetSubItemsDelimiter(StringView value) { fSubItemsDelimiter = String(value); }
  TZCLShortCutList* ExtendedShortCuts() const { return fExtendedShortCuts.get(); }
  void SetExtendedShortCuts(rtl::TStrings* value) { fExtendedShortCuts->Assign(value); }
  Integer ChoiceDefault() const { return fChoiceDefault; }
  void SetChoiceDefault(Integer value) { fChoiceDefault = value; }
  bool ForcedMenu() const { return fForcedMenu; }
  void SetForcedMenu(bool value) { fForcedMenu = value; }
  bool EnableShiftModify() const { return fEnableShiftModify; }
  void SetEnableShiftModify(bool value) { fEnableShiftModify = value; }
  // The first hint line, " (Enter)" for a default action without a
  // shortcut when hints show shortcuts, and " - " with the first item
  // (without "&") unless the menu is forced.
  String ControlHint() const;
  Integer ExecuteItem_Index() const { return fExecuteItem_Index; }

  TComboButtonOnClickEvent OnExecuteItem;
  TComboButtonOnPopupEvent OnPopup;

  // Remembers the item, then clicks like any framework action (postponed).
  void StandardMultiClickEvent(rtl::TObject* sender, Integer index);

  void EnabledChanged() override;
  void Clean() override;
  vcl::TMenuItem* CreateMenuItem() override;
  bool HandleExtendedShortCuts(vcl::TShortCut shortCut, vcl::TShiftState shift) override;
  void StandardClickEvent(rtl::TObject* sender) override;
  virtual TZCLMultiMenuControl* CreateMultiMenuControl(vcl::TComponent* owner);
  // The action list, the application, the item handler (OnExecuteItem,
  // else OnExecute), then CM_ACTIONEXECUTE - the first that handles it;
  // with `withoutActionListCheck` the item handler only.
  virtual void ExecuteItem(Integer index, bool withoutActionListCheck);
  bool Execute() override;

  // A multi-action owned by `owner` whose choices are the leaf items of
  // `menu`.
  static TZCLCustMultiAction* CreatePopupMenuAction(vcl::TComponent* owner, StringView caption, TZCLPopupMenu* menu);

 private:
  void ItemsChange(rtl::TObject* sender);
  void NotifyClientLinks();

  std::unique_ptr<rtl::TStringList> fItems;
  Integer fDelayedIndex = 0;
  TZCLMultiMenuControl* fControl = nullptr;
  bool fShortCutCtrlNumber = false;
  String fSubItemsDelimiter;
  std::unique_ptr<TZCLShortCutList> fExtendedShortCuts;
  Integer fChoiceDefault = 0;
  bool fForcedMenu = false;
  bool fEnableShiftModify = true;
  Integer fExecuteItem_Index = 0;
};

class TZCLMultiAction : public TZCLCustMultiAction {
  VCL_CLASS(TZCLMultiAction, TZCLCustMultiAction)
 public:
  explicit TZCLMultiAction(vcl::TComponent* owner = nullptr) : TZCLCustMultiAction(owner) {}
};

// Keeps a wrapped popup menu and its multi-action together: the menu's
// changes rebuild the action's items, the action's items click the menu's.
class TZCLPopupMenuActionEventHolder : public vcl::TComponent {
  VCL_CLASS(TZCLPopupMenuActionEventHolder, vcl::TComponent)
 public:
  explicit TZCLPopupMenuActionEventHolder(vcl::TComponent* owner = nullptr) : vcl::TComponent(owner) {}
  ~TZCLPopupMenuActionEventHolder() override;

  TZCLCustMultiAction* Action() const { return fAction; }
  // Detaches the old action's handlers (attaches none).
  void SetAction(TZCLCustMultiAction* value);
  TZCLPopupMenu* Menu() const { return fMenu; }
  // Detaches the old menu, watches the new one's changes.
  void SetMenu(TZCLPopupMenu* value);

  void Prepare(rtl::TObject* sender, vcl::TContainedAction* action, bool& active);
  void ExecuteItem(rtl::TObject* sender, Integer index);
  void Rebuild();

 protected:
  void Notification(vcl::TComponent* component, vcl::TOperation operation) override;

 private:
  void MenuChange(rtl::TObject* sender, vcl::TMenuItem* source, bool rebuild);
  void AddLeaves(vcl::TMenuItem* item, const String& path);

  TZCLCustMultiAction* fAction = nullptr;
  TZCLPopupMenu* fMenu = nullptr;
};

void InitializeZCLMultiAction();
void FinalizeZCLMultiAction();

}  // namespace zt
