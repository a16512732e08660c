// The framework's actions: the platform's custom action with what the
// framework's forms need on top.
//
// `TZCLCustAction` says whether the action list controller generates a
// control (ShowControl) and a menu item (ShowMenuItem) for it, may point
// at an existing tool control of the form (free-notified), may be kept
// apart from the other generated controls (KeepApart), carries a short
// caption for generated buttons and may give up its shortcut while it is
// disabled (ClearShortCutWhenDisable: disabling saves ShortCut and sets it
// to 0; enabling puts the saved one back only while ShortCut is still 0,
// so a shortcut assigned meanwhile wins). Generated controls and menu items
// click through `StandardClickEvent`, which runs the action after the
// message that carried the click (the postponed-event service): further
// clicks while one is pending are dropped. An action freed before its
// postponed click runs drops the click; one freed by its own handler is not
// touched afterwards.
//
// `TZCLAction` adds the dialog-button roles Default and Cancel and counts
// its executions per thread (`TActionExecuteDeep`: IsRootExecute is true
// in the outermost one). `TZCLActionLink` adds the shortcut to the hints of
// the controls that use it (" (Ctrl+S)"; "Enter" for a default action
// without a shortcut) when the application shows hint shortcuts.
//
// Main thread only; the execution counter is per thread.
#pragma once

#include "platform/vcl/VclActnList.h"
#include "platform/vcl/VclMenus.h"
#include "zt/zrl/iAppContext.h"

namespace zt {

// The event by which a form vetoes an action (Active false).
using TZCLPrepareActionEvent = TMethod<void(TObject* sender, vcl::TContainedAction* action, bool& active)>;

class TZCLCustAction : public vcl::TCustomAction, public virtual IZtAppContext {
  VCL_CLASS(TZCLCustAction, vcl::TCustomAction)
  ZT_INTERFACE_TABLE(vcl::TCustomAction, IZtAppContext)
  explicit TZCLCustAction(vcl::TComponent* owner = nullptr);
  // A click still postponed for the action is dropped.
  ~TZCLCustAction() override;

  bool ShowMenuItem() const { return fShowMenuItem; }
  void SetShowMenuItem(bool value) { fShowMenuItem = value; }
  bool ShowControl() const { return fShowControl; }
  void SetShowControl(bool value);
  vcl::TControl* ToolControl() const { return fToolControl; }
  void SetToolControl(vcl::TControl* value);
  bool KeepApart() const { return fKeepApart; }
  void SetKeepApart(bool value) { fKeepApart = value; }
  const String& ShortCaption() const { return fShortCaption; }
  void SetShortCaption(StringView value) { fShortCaption = String(value); }
  bool ClearShortCutWhenDisable() const { return fClearShortCutWhenDisable; }
  void SetClearShortCutWhenDisable(bool value);
  // The shortcut saved while disabled (0: none saved yet).
  vcl::TShortCut SavedShortCut() const { return fShortCut; }
  const String& ScriptPackageName() const { return fScriptPackageName; }
  void SetScriptPackageName(StringView value) { fScriptPackageName = String(value); }
  TZCLPrepareActionEvent OnPrepare;

  void SetEnabled(bool value) override;
  // The caption is stored only when the action has one of its own.
  bool IsCaptionStored();

  // IZtAppContext: the application context of the action's owner.
  IPtr<IZtApplicationContext> GetAppContext() override;

  // --- the operations descendants override, in their fixed order ---
  virtual void EnabledChanged() {}
  // Drops references to controls the controller generated (it frees them
  // next).
  virtual void Clean() {}
  virtual vcl::TMenuItem* CreateMenuItem() = 0;
  // A shortcut beyond the action's own; false here.
  virtual bool HandleExtendedShortCuts(vcl::TShortCut, vcl::TShiftState) { return false; }
  // The click of generated controls and menu items (see the top).
  virtual void StandardClickEvent(TObject* sender);

 protected:
  void Notification(vcl::TComponent* component, vcl::TOperation operation) override;
  void ChangeName(StringView newName) override;

 private:
  bool fShowMenuItem = true;
  bool fShowControl = true;
  vcl::TControl* fToolControl = nullptr;
  bool fKeepApart = false;
  String fShortCaption;
  vcl::TShortCut fShortCut = 0;
  bool fClearShortCutWhenDisable = false;
  String fScriptPackageName;
};

class TZCLAction : public TZCLCustAction {
  VCL_CLASS(TZCLAction, TZCLCustAction)
  explicit TZCLAction(vcl::TComponent* owner = nullptr) : TZCLCustAction(owner) {}

  bool Default() const { return fDefault; }
  void SetDefault(bool value) { fDefault = value; }
  bool Cancel() const { return fCancel; }
  void SetCancel(bool value) { fCancel = value; }
  const String& TextTag() const { return fTextTag; }
  void SetTextTag(StringView value) { fTextTag = String(value); }

  // An item owned by the action, linked to it, clicking StandardClickEvent.
  vcl::TMenuItem* CreateMenuItem() override;
  // Counted by TActionExecuteDeep.
  bool Execute() override;

 private:
  bool fDefault = false;
  bool fCancel = false;
  String fTextTag;
};

// The nesting of TZCLAction executions on the calling thread.
struct TActionExecuteDeep {
  TActionExecuteDeep() = delete;
  static void BeginExecute();
  static void EndExecute();
  // The caller runs inside the outermost execution.
  static bool IsRootExecute();
  // The calling thread's count (0 outside executions).
  static Integer Depth();
};

// The link of controls whose hints show the action's shortcut.
class TZCLActionLink : public vcl::TControlActionLink {
 public:
  explicit TZCLActionLink(vcl::TControl* client) : vcl::TControlActionLink(client) {}
  // Always true (see the top).
  bool DoShowHint(String& hintStr) override;
};

// Unit start-up: the published properties of the framework's actions.
void InitializeZCLAction();
void FinalizeZCLAction();

}  // namespace zt
