// The action list controller turns the actions of one action list into
// what the user sees and presses: for every active framework action a
// control in a control box (a button, a check box, a separator or a combo
// button for a multi-action), a menu item under a given menu item, and the
// form's own tool control of the action bound to it. Actions kept apart
// (KeepApart) get their controls in a box of their own at the end of the
// control box, last in the tab order, and their menu items after a
// separator at the end.
//
// Which actions are active: every framework action, unless the
// controller's OnPrepare or the action's own OnPrepare vetoes it; an action
// of the category "*" cannot be vetoed. Of the active actions that share a
// shortcut, every one gives the key up while it is disabled
// (ClearShortCutWhenDisable), so that the enabled one gets it. An
// inactive action (one of a page that is not showing) whose shortcut an
// active action also has gives that key up until the next refresh, so the
// key reaches the active one wherever the two stand in the list; the
// refresh (and clearing) gives it back unless another shortcut was
// assigned meanwhile. Keys no active action has stay with their actions.
//
// Published (and so kept in form files): ActionList, ControlBox and
// MenuItem by reference, HiddenControlBox, ButtonHeight (25),
// SeparatorHeight (2), MarginWidth (10), ControlsDistance (8), OnPrepare;
// both controller classes are registered for streaming.
//
// `RefreshActions` rebuilds everything from scratch; it runs whenever the
// action list, the control box or the menu item is assigned (the product
// page control also calls it when the visible page changes). Generated
// elements belong to their actions and are listed here; clearing frees
// them, and an element freed elsewhere leaves the lists. Bound tool
// controls stay on the form, unbound and disabled when the controller
// clears.
//
// Main thread only.
#pragma once

#include <map>
#include <utility>
#include <vector>

#include "platform/vcl/VclActnList.h"
#include "platform/vcl/VclMenus.h"
#include "zt/zcl/uZCLAction.h"
#include "zt/zcl/uZCLControlBox.h"

namespace zt {

class TZCLCustActionListController : public vcl::TComponent {
  VCL_CLASS(TZCLCustActionListController, vcl::TComponent)
 public:
  explicit TZCLCustActionListController(vcl::TComponent* owner = nullptr);
  ~TZCLCustActionListController() override;

  vcl::TCustomActionList* ActionList() const { return fActionList; }
  void SetActionList(vcl::TCustomActionList* value);
  TZCLCustControlBox* ControlBox() const { return fControlBox; }
  void SetControlBox(TZCLCustControlBox* value);
  vcl::TMenuItem* MenuItem() const { return fMenuItem; }
  void SetMenuItem(vcl::TMenuItem* value);
  // Hiding gives the control box width 0; showing gives it back.
  bool HiddenControlBox() const { return fHiddenControlBox; }
  void SetHiddenControlBox(bool value);
  Integer ButtonHeight() const { return fButtonHeight; }
  void SetButtonHeight(Integer value) { fButtonHeight = value; }
  Integer SeparatorHeight() const { return fSeparatorHeight; }
  void SetSeparatorHeight(Integer value) { fSeparatorHeight = value; }
  Integer MarginWidth() const { return fMarginWidth; }
  void SetMarginWidth(Integer value) { fMarginWidth = value; }
  Integer ControlsDistance() const { return fControlsDistance; }
  void SetControlsDistance(Integer value) { fControlsDistance = value; }
  TZCLPrepareActionEvent OnPrepare;

  // What the last refresh made and bound.
  const std::vector<vcl::TControl*>& GeneratedControls() const { return fControls; }
  const std::vector<vcl::TMenuItem*>& GeneratedMenuItems() const { return fMenuItems; }
  const std::vector<vcl::TControl*>& ToolControls() const { return fToolControls; }
  TZCLCustControlBox* KeepApartBox() const { return fKeepApartBox; }

  // See the top. A call from inside a refresh returns at once.
  void RefreshActions();
  // Frees what was generated, unbinds the tool controls.
  void ClearActions();

 protected:
  // The controller's OnPrepare.
  virtual bool IsActionActive(vcl::TContainedAction* action);
  virtual vcl::TControl* CreateActionControl(vcl::TContainedAction*) { return nullptr; }
  virtual void ControlPlaced(vcl::TContainedAction*, vcl::TControl*) {}
  virtual vcl::TMenuItem* CreateActionMenuItem(vcl::TContainedAction*) { return nullptr; }
  virtual vcl::TControl* GetActionToolControl(vcl::TContainedAction*) { return nullptr; }
  virtual vcl::TPersistentClass GetControlBoxClass() = 0;

  void Notification(vcl::TComponent* component, vcl::TOperation operation) override;
  // A stream sets HiddenControlBox before its ControlBox reference is
  // fixed up: the box read with a width is hidden here.
  void Loaded() override;
  // "HiddenWidth": while the box is hidden, the width showing gives back
  // (the box itself is written with width 0).
  void DefineProperties(vcl::TPropertyFiler& filer) override;

 private:
  void FreeControls();
  void FreeMenuItems();
  void FreeKeepApartBox();
  void PlaceAtEnd(TZCLCustControlBox* box, vcl::TControl* control);
  void ArbitrateShortCut(TZCLCustAction* action);
  void YieldShortCuts(const std::vector<TZCLCustAction*>& inactive);
  void ReturnShortCuts();

  vcl::TCustomActionList* fActionList = nullptr;
  TZCLCustControlBox* fControlBox = nullptr;
  vcl::TMenuItem* fMenuItem = nullptr;
  std::vector<vcl::TControl*> fControls;
  std::vector<vcl::TMenuItem*> fMenuItems;
  std::vector<vcl::TControl*> fToolControls;
  TZCLCustControlBox* fKeepApartBox = nullptr;
  Integer fHiddenControlBoxWidth = 0;
  bool fRefreshActionsIsRunning = false;
  std::map<vcl::TShortCut, TZCLCustAction*> fActiveShortCut;
  // Inactive actions that gave their shortcut up, with the shortcut.
  std::vector<std::pair<TZCLCustAction*, vcl::TShortCut>> fYieldedShortCuts;
  Integer fButtonHeight = 25;
  Integer fSeparatorHeight = 2;
  Integer fMarginWidth = 10;
  Integer fControlsDistance = 8;
  bool fHiddenControlBox = false;
};

// The framework's elements: button, check box, separator panel, combo
// button, control box.
class TZCLActionListController : public TZCLCustActionListController {
  VCL_CLASS(TZCLActionListController, TZCLCustActionListController)
 public:
  explicit TZCLActionListController(vcl::TComponent* owner = nullptr) : TZCLCustActionListController(owner) {}

 protected:
  // Framework actions only; the controller's OnPrepare, then the action's.
  bool IsActionActive(vcl::TContainedAction* action) override;
  vcl::TControl* CreateActionControl(vcl::TContainedAction* action) override;
  // Widens the control box to the control's optimal width.
  void ControlPlaced(vcl::TContainedAction* action, vcl::TControl* control) override;
  vcl::TMenuItem* CreateActionMenuItem(vcl::TContainedAction* action) override;
  vcl::TControl* GetActionToolControl(vcl::TContainedAction* action) override;
  vcl::TPersistentClass GetControlBoxClass() override;
  virtual vcl::TPersistentClass GetButtonClass();
  virtual vcl::TPersistentClass GetCheckBoxClass();
  virtual vcl::TPersistentClass GetSeparatorClass();
  virtual vcl::TPersistentClass GetComboButtonClass();
};

// Unit start-up: the published properties and the class of the stream.
void InitializeZCLActionListController();
void FinalizeZCLActionListController();

}  // namespace zt
