// Actions: commands that buttons, menu items and tool buttons share.
//
// An action (`TCustomAction`) holds what its clients show - caption, hint,
// enabled and checked state, visibility, shortcut, image - and what they
// do: `Execute`. Clients link to it through an action link (a control's
// `TControlActionLink`, a menu item's `TMenuActionLink`), which copies
// every change of the action into its client as long as the client's
// property is linked (`IsCaptionLinked`, ...; a client's own value set
// later stays until the action changes again).
//
// Executing (`Execute`) goes to the first that handles it: the action
// list's OnExecute, the application's OnActionExecute, the action's own
// OnExecute, then CM_ACTIONEXECUTE to the active form. A custom action
// first updates itself and runs only when enabled (AutoCheck flips
// Checked first). Updating (`Update`) goes the same way with OnUpdate; when
// nobody answers and `DisableIfNoHandler` is on, the action is enabled
// exactly when it has an OnExecute handler. The application updates the
// actions of the visible controls and menu items of every showing form
// when its message loop is idle (`TCustomForm::UpdateActions`).
//
// Shortcuts: the key path (VclControls.h) asks the form, which asks its
// main menu and every action list it owns (`IsShortCut`); an action whose
// ShortCut or SecondaryShortCuts match runs as by `Execute`.
//
// An action list suspended (`State` asSuspended) runs and updates nothing;
// asSuspendedEnabled also enables its actions.
//
// Radio groups: checking an action with a GroupIndex above 0 unchecks the
// other actions of its list with the same GroupIndex.
//
// Threads: actions are used on the main thread.
#pragma once

#include <vector>

#include "platform/classes/ClassesComponent.h"
#include "platform/rtl/RtlEvents.h"
#include "platform/vcl/VclControls.h"
#include "platform/vcl/VclShortCuts.h"

namespace vcl {

class TContainedAction;
class TCustomActionList;
class TCustomImageList;

using rtl::TNotifyEvent;
using TImageIndex = Integer;

// An action kept in an action list.
class TContainedAction : public TBasicAction {
  VCL_CLASS(TContainedAction, TBasicAction)
  explicit TContainedAction(TComponent* owner = nullptr) : TBasicAction(owner) {}
  ~TContainedAction() override;

  TCustomActionList* ActionList() const { return fActionList; }
  // Leaves the old list and joins the new one at its end.
  void SetActionList(TCustomActionList* value);
  // The position in the list (-1 without one).
  Integer Index() const;
  void SetIndex(Integer value);
  const String& Category() const { return fCategory; }
  void SetCategory(StringView value);

  // See the top: the list, the application, OnExecute, the active form.
  bool Execute() override;
  bool Update() override;

  // True when the list is suspended.
  bool Suspended() const;

  // The component stream: an action is written under its list and, read
  // there, joins it.
  TComponent* GetParentComponent() const override;
  bool HasParent() const override;
  void SetParentComponent(TComponent* value) override;

 private:
  friend class TCustomActionList;
  TCustomActionList* fActionList = nullptr;
  String fCategory;
};

using TActionEvent = rtl::TMethod<void(TBasicAction*, bool&)>;
using THintEvent = rtl::TMethod<void(String&, bool&)>;

enum TActionListState : Byte { asNormal, asSuspended, asSuspendedEnabled };
RTL_ENUM_TYPEINFO(TActionListState, u"asNormal", u"asSuspended", u"asSuspendedEnabled")

// A list of actions (not owning them: actions are owned like any
// component, usually by the form).
class TCustomActionList : public TComponent {
  VCL_CLASS(TCustomActionList, TComponent)
  explicit TCustomActionList(TComponent* owner = nullptr);
  // The actions leave the list (they stay).
  ~TCustomActionList() override;
  // Every action list alive, oldest first (a key looks for the few lists
  // among a form's many components through them).
  static const std::vector<TCustomActionList*>& LiveLists();

  Integer ActionCount() const { return Integer(fActions.size()); }
  TContainedAction* Actions(Integer index) const { return fActions.at(size_t(index)); }
  // The action of that name (ignoring case); nil when none.
  TContainedAction* FindAction(StringView name) const;

  TCustomImageList* Images() const { return fImages; }
  void SetImages(TCustomImageList* value);
  TActionListState State() const { return fState; }
  // asSuspendedEnabled enables every custom action of the list.
  void SetState(TActionListState value);

  // OnExecute (true when it handled the action); false while suspended.
  bool ExecuteAction(TBasicAction* action) override;
  // OnUpdate (true when it handled the action); false while suspended.
  bool UpdateAction(TBasicAction* action) override;
  // The enabled action whose shortcut the key message is runs (true).
  virtual bool IsShortCut(TMessage& keyMessage);
  // The component stream: the actions the root owns, in list order.
  void GetChildren(const TGetChildProc& proc, TComponent* root) override;

  TActionEvent OnExecute;
  TActionEvent OnUpdate;
  TNotifyEvent OnChange;
  TNotifyEvent OnStateChange;

 protected:
  friend class TContainedAction;
  void Notification(TComponent* component, TOperation operation) override;
  virtual void Change();

 private:
  std::vector<TContainedAction*> fActions;
  TCustomImageList* fImages = nullptr;
  TActionListState fState = asNormal;
};

class TActionList : public TCustomActionList {
  VCL_CLASS(TActionList, TCustomActionList)
  explicit TActionList(TComponent* owner = nullptr) : TCustomActionList(owner) {}
};

// A link that copies the action's properties into its client.
class TActionLink : public TBasicActionLink {
 public:
  explicit TActionLink(TObject* client) : TBasicActionLink(client) {}

  // Whether the client's property still follows the action: it does while
  // it holds the action's value.
  virtual bool IsCaptionLinked() { return false; }
  virtual bool IsCheckedLinked() { return false; }
  virtual bool IsEnabledLinked() { return false; }
  virtual bool IsGroupIndexLinked() { return false; }
  virtual bool IsHelpLinked() { return false; }
  virtual bool IsHintLinked() { return false; }
  virtual bool IsImageIndexLinked() { return false; }
  virtual bool IsShortCutLinked() { return false; }
  virtual bool IsVisibleLinked() { return false; }

  // Setters the action calls on its links; each copies the value into the
  // client when that property is linked.
  virtual void SetAutoCheck(bool) {}
  virtual void SetCaption(StringView) {}
  virtual void SetChecked(bool) {}
  virtual void SetEnabled(bool) {}
  virtual void SetGroupIndex(Integer) {}
  virtual void SetHelpContext(Integer) {}
  virtual void SetHint(StringView) {}
  virtual void SetImageIndex(Integer) {}
  virtual void SetShortCut(TShortCut) {}
  virtual void SetVisible(bool) {}

  // The hint the client shows: the action's DoHint decides (true: show).
  virtual bool DoShowHint(String& hint);
};

// A command with what its clients show.
class TCustomAction : public TContainedAction {
  VCL_CLASS(TCustomAction, TContainedAction)
  explicit TCustomAction(TComponent* owner = nullptr);

  const String& Caption() const { return fCaption; }
  void SetCaption(StringView value);
  bool Checked() const { return fChecked; }
  // With GroupIndex > 0, checking unchecks the others of the group.
  void SetChecked(bool value);
  bool Enabled() const { return fEnabled; }
  virtual void SetEnabled(bool value);
  bool Visible() const { return fVisible; }
  void SetVisible(bool value);
  const String& Hint() const { return fHint; }
  void SetHint(StringView value);
  TShortCut ShortCut() const { return fShortCut; }
  void SetShortCut(TShortCut value);
  // Further shortcuts that run the action (not shown).
  const std::vector<TShortCut>& SecondaryShortCuts() const { return fSecondaryShortCuts; }
  void SetSecondaryShortCuts(std::vector<TShortCut> value) { fSecondaryShortCuts = std::move(value); }
  TImageIndex ImageIndex() const { return fImageIndex; }
  void SetImageIndex(TImageIndex value);
  Integer GroupIndex() const { return fGroupIndex; }
  void SetGroupIndex(Integer value);
  bool AutoCheck() const { return fAutoCheck; }
  void SetAutoCheck(bool value);
  Integer HelpContext() const { return fHelpContext; }
  void SetHelpContext(Integer value);
  // On (the default): an update that nobody answers enables the action
  // exactly when it has an OnExecute handler.
  bool DisableIfNoHandler() const { return fDisableIfNoHandler; }
  void SetDisableIfNoHandler(bool value) { fDisableIfNoHandler = value; }

  // Updates first; runs only when enabled (see the top).
  bool Execute() override;
  bool Update() override;
  // OnHint may change the hint or refuse it (false); true when shown.
  virtual bool DoHint(String& hintStr);

  THintEvent OnHint;

 protected:
  // Calls `fn` for every client link that is a TActionLink.
  template <typename F>
  void ForEachLink(F fn) {
    const std::vector<TBasicActionLink*> clients = fClients;
    for (TBasicActionLink* c : clients)
      if (auto* l = dynamic_cast<TActionLink*>(c)) fn(l);
  }

 private:
  String fCaption;
  bool fChecked = false;
  bool fEnabled = true;
  bool fVisible = true;
  String fHint;
  TShortCut fShortCut = 0;
  std::vector<TShortCut> fSecondaryShortCuts;
  TImageIndex fImageIndex = -1;
  Integer fGroupIndex = 0;
  bool fAutoCheck = false;
  Integer fHelpContext = 0;
  bool fDisableIfNoHandler = true;
  bool fChecking = false;
};

class TAction : public TCustomAction {
  VCL_CLASS(TAction, TCustomAction)
  explicit TAction(TComponent* owner = nullptr) : TCustomAction(owner) {}
};

// The link of a control: caption, enabled state, hint, visibility and the
// click follow the action.
class TControlActionLink : public TActionLink {
 public:
  explicit TControlActionLink(TControl* client) : TActionLink(client), fClient(client) {}
  TControl* ClientControl() const { return fClient; }

  bool IsCaptionLinked() override;
  bool IsEnabledLinked() override;
  bool IsHelpLinked() override;
  bool IsHintLinked() override;
  bool IsVisibleLinked() override;
  bool IsOnExecuteLinked() override;
  void SetCaption(StringView value) override;
  void SetEnabled(bool value) override;
  void SetHint(StringView value) override;
  void SetVisible(bool value) override;
  void SetOnExecute(const TNotifyEvent& value) override;

 protected:
  TControl* fClient;
};

// Unit start-up: the published properties of actions reached by name.
void InitializeVclActnList();
void FinalizeVclActnList();

}  // namespace vcl
