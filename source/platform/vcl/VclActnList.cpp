// Actions, action lists and the links of controls to them.
#include "platform/vcl/VclActnList.h"

#include <algorithm>

#include "platform/graphics/GfxImageList.h"
#include "platform/rtl/RtlTypInfo.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclForms.h"

namespace vcl {

// ===========================================================================
// TContainedAction

TContainedAction::~TContainedAction() { SetActionList(nullptr); }

// Membership is kept on both sides: the action's pointer and the list's vector change together
// here. The old list is left before the new one is joined, so an action is never in two lists, and
// each list gets its own Change. Passing null only detaches, which is how both the action's
// destructor and the list's destructor use it.
void TContainedAction::SetActionList(TCustomActionList* value) {
  if (value == fActionList) return;
  if (fActionList) {
    auto& list = fActionList->fActions;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    fActionList->RemoveFreeNotification(this);
    fActionList->Change();
  }
  fActionList = value;
  if (fActionList) {
    fActionList->fActions.push_back(this);
    fActionList->FreeNotification(this);
    fActionList->Change();
  }
}

// Position in the list, or -1 for an action without a list. It is searched for on each call, so it
// stays right after a reorder.
Integer TContainedAction::Index() const {
  if (!fActionList) return -1;
  const auto& list = fActionList->fActions;
  const auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : Integer(it - list.begin());
}

// Moves the action within its list; without a list it does nothing. Out-of-range values are
// clamped to the ends, and the target is the position after removal. In a list A, B, C, giving A
// the index 7 clamps to 2; erasing A leaves B, C, and inserting at 2 gives B, C, A.
void TContainedAction::SetIndex(Integer value) {
  const Integer current = Index();
  if (current < 0) return;
  auto& list = fActionList->fActions;
  value = std::clamp(value, 0, Integer(list.size()) - 1);
  if (value == current) return;
  list.erase(list.begin() + current);
  list.insert(list.begin() + value, this);
  fActionList->Change();
}

void TContainedAction::SetCategory(StringView value) {
  if (fCategory == value) return;
  fCategory = String(value);
  if (fActionList) fActionList->Change();
}

// An action without a list is never suspended; with one, any state other than asNormal counts.
bool TContainedAction::Suspended() const { return fActionList && fActionList->State() != asNormal; }

TComponent* TContainedAction::GetParentComponent() const { return fActionList; }

bool TContainedAction::HasParent() const { return fActionList != nullptr; }

// A parent that is not an action list is ignored, and so is null, because the cast then yields
// null. Detaching therefore has to go through SetActionList(nullptr).
void TContainedAction::SetParentComponent(TComponent* value) {
  if (auto* list = dynamic_cast<TCustomActionList*>(value)) SetActionList(list);
}

// Offers the action to one handler after another and stops at the first that reports it handled:
// the list's OnExecute, the application, the action's own handler through TBasicAction, and last a
// CM_ACTIONEXECUTE dispatched by the application. A list handler that sets handled thus keeps the
// action's own handler from running.
bool TContainedAction::Execute() {
  if (Suspended()) return false;
  if (fActionList && fActionList->ExecuteAction(this)) return true;
  if (Application && Application->ExecuteAction(this)) return true;
  if (TBasicAction::Execute()) return true;
  return Application && Application->DispatchAction(CM_ACTIONEXECUTE, this);
}

// Same chain as Execute, with the update handlers and CM_ACTIONUPDATE. The result tells
// TCustomAction::Update whether anyone took care of the action's state.
bool TContainedAction::Update() {
  if (Suspended()) return false;
  if (fActionList && fActionList->UpdateAction(this)) return true;
  if (Application && Application->UpdateAction(this)) return true;
  if (TBasicAction::Update()) return true;
  return Application && Application->DispatchAction(CM_ACTIONUPDATE, this);
}

// ===========================================================================
// TCustomActionList

namespace {
// Holds plain pointers, not ownership: the list constructor adds an entry and the destructor
// removes it. As a local static the vector is built on first use, so it exists before the first
// list registers.
std::vector<TCustomActionList*>& LiveActionLists() {
  static std::vector<TCustomActionList*> lists;
  return lists;
}
}  // namespace

TCustomActionList::TCustomActionList(TComponent* owner) : TComponent(owner) { LiveActionLists().push_back(this); }

// Each SetActionList(nullptr) erases the action from fActions, so the loop shrinks the vector
// until it is empty. The actions are detached, not deleted.
TCustomActionList::~TCustomActionList() {
  while (!fActions.empty()) fActions.back()->SetActionList(nullptr);
  SetImages(nullptr);
  std::erase(LiveActionLists(), this);
}

// This is the live vector, not a copy: creating or destroying an action list while iterating over
// it invalidates the iterators.
const std::vector<TCustomActionList*>& TCustomActionList::LiveLists() { return LiveActionLists(); }

// The first match in list order wins; null when no action has the name.
TContainedAction* TCustomActionList::FindAction(StringView name) const {
  for (TContainedAction* a : fActions)
    if (rtl::SameText(a->Name(), name)) return a;
  return nullptr;
}

// The image list is referenced, not owned. The free notification lets Notification clear the
// pointer when the image list goes away first.
void TCustomActionList::SetImages(TCustomImageList* value) {
  if (fImages == value) return;
  if (fImages) fImages->RemoveFreeNotification(this);
  fImages = value;
  if (fImages) fImages->FreeNotification(this);
  Change();
}

// The new state is stored before the loop because SetEnabled reads it: under asSuspended it would
// store the value without telling the links. The loop runs on a copy, so handlers that add or
// remove actions do not disturb the iteration. Actions that are not TCustomAction have no enabled
// state here and are passed over.
void TCustomActionList::SetState(TActionListState value) {
  if (fState == value) return;
  fState = value;
  if (fState == asSuspendedEnabled) {
    const std::vector<TContainedAction*> actions = fActions;
    for (TContainedAction* a : actions)
      if (auto* c = dynamic_cast<TCustomAction*>(a)) c->SetEnabled(true);
  }
  if (OnStateChange) OnStateChange(this);
}

// Handled stays false unless the OnExecute handler sets it, so a list without a handler lets the
// action go on to the application.
bool TCustomActionList::ExecuteAction(TBasicAction* action) {
  bool handled = false;
  if (fState == asNormal && OnExecute) OnExecute(action, handled);
  return handled;
}

bool TCustomActionList::UpdateAction(TBasicAction* action) {
  bool handled = false;
  if (fState == asNormal && OnUpdate) OnUpdate(action, handled);
  return handled;
}

// Finds the first enabled action with this shortcut, primary or secondary, and executes it. The
// key counts as taken once such an action is found, whatever Execute returns. A list that is not
// in asNormal takes no keys.
bool TCustomActionList::IsShortCut(TMessage& keyMessage) {
  const TShortCut shortCut = ShortCutFromMessage(keyMessage);
  if (shortCut == scNone || fState != asNormal) return false;
  // Update and Execute run handlers that may change the list, so the loop walks a copy of it.
  const std::vector<TContainedAction*> actions = fActions;
  for (TContainedAction* a : actions) {
    auto* action = dynamic_cast<TCustomAction*>(a);
    if (!action) continue;
    const auto& more = action->SecondaryShortCuts();
    if (action->ShortCut() != shortCut && std::find(more.begin(), more.end(), shortCut) == more.end()) continue;
    // A disabled action does not take the key: another may have it.
    action->Update();
    if (!action->Enabled()) continue;
    action->Execute();
    return true;
  }
  return false;
}

// Reports only the actions owned by root; actions in the list that belong to another owner are
// left out.
void TCustomActionList::GetChildren(const TGetChildProc& proc, TComponent* root) {
  const std::vector<TContainedAction*> actions = fActions;
  for (TContainedAction* action : actions)
    if (action->Owner() == root) proc(action);
}

// Drops references to a component that is being removed. The fields are cleared directly rather
// than through SetImages or SetActionList, which would call back into the departing component and
// raise OnChange.
void TCustomActionList::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == fImages) fImages = nullptr;
  auto it = std::find(fActions.begin(), fActions.end(), component);
  if (it != fActions.end()) {
    static_cast<TContainedAction*>(*it)->fActionList = nullptr;
    fActions.erase(it);
  }
}

// OnChange is held back while the list is being destroyed, since the destructor still detaches
// actions and images and each of those steps ends here.
void TCustomActionList::Change() {
  if (OnChange && !ComponentState().Contains(csDestroying)) OnChange(this);
}

// ===========================================================================
// TActionLink, TCustomAction

bool TActionLink::DoShowHint(String& hint) {
  // An action that is not a TCustomAction has no OnHint to ask, so its hint is shown unchanged.
  auto* action = dynamic_cast<TCustomAction*>(fAction);
  return !action || action->DoHint(hint);
}

TCustomAction::TCustomAction(TComponent* owner) : TContainedAction(owner) {}

// The links are told before the field changes, and the other setters keep this order.
// TControlActionLink compares the control with the action's current value to see whether it still
// follows. With the action and one button at "Open" and a second button at "Load", setting "Save"
// changes only the first button; storing first would make the comparison fail for both.
void TCustomAction::SetCaption(StringView value) {
  if (fCaption == value) return;
  ForEachLink([&](TActionLink* l) { l->SetCaption(value); });
  fCaption = String(value);
  Change();
}

// Also keeps a group exclusive: checking an action with a group index above 0 unchecks the others
// of that index in the same list. Group 0 means no group.
void TCustomAction::SetChecked(bool value) {
  if (fChecking || fChecked == value) return;
  // The flag makes nested calls on this action return at once, for example when a linked control
  // reports its new state back. TDone clears it on leaving the function, also by an exception, so
  // the guard still covers the group loop and Change.
  fChecking = true;
  struct TDone {
    bool& Flag;
    ~TDone() { Flag = false; }
  } done{fChecking};
  ForEachLink([&](TActionLink* l) { l->SetChecked(value); });
  fChecked = value;
  if (value && fGroupIndex > 0 && ActionList()) {
    for (Integer i = 0; i < ActionList()->ActionCount(); ++i) {
      auto* other = dynamic_cast<TCustomAction*>(ActionList()->Actions(i));
      // The nested call passes false and so skips the group loop, which keeps the recursion one
      // level deep.
      if (other && other != this && other->fGroupIndex == fGroupIndex) other->SetChecked(false);
    }
  }
  Change();
}

// The list's state decides what happens. Under asSuspended the value is only stored, with no word
// to links or Change. Under asSuspendedEnabled any request becomes true, so SetEnabled(false)
// leaves an enabled action enabled.
void TCustomAction::SetEnabled(bool value) {
  if (fEnabled == value) return;
  if (ActionList() && ActionList()->State() == asSuspended) {
    fEnabled = value;
    return;
  }
  if (ActionList() && ActionList()->State() == asSuspendedEnabled) value = true;
  ForEachLink([&](TActionLink* l) { l->SetEnabled(value); });
  fEnabled = value;
  Change();
}

void TCustomAction::SetVisible(bool value) {
  if (fVisible == value) return;
  ForEachLink([&](TActionLink* l) { l->SetVisible(value); });
  fVisible = value;
  Change();
}

void TCustomAction::SetHint(StringView value) {
  if (fHint == value) return;
  ForEachLink([&](TActionLink* l) { l->SetHint(value); });
  fHint = String(value);
  Change();
}

void TCustomAction::SetShortCut(TShortCut value) {
  if (fShortCut == value) return;
  ForEachLink([&](TActionLink* l) { l->SetShortCut(value); });
  fShortCut = value;
  Change();
}

void TCustomAction::SetImageIndex(TImageIndex value) {
  if (fImageIndex == value) return;
  ForEachLink([&](TActionLink* l) { l->SetImageIndex(value); });
  fImageIndex = value;
  Change();
}

void TCustomAction::SetGroupIndex(Integer value) {
  if (fGroupIndex == value) return;
  ForEachLink([&](TActionLink* l) { l->SetGroupIndex(value); });
  fGroupIndex = value;
  Change();
}

void TCustomAction::SetAutoCheck(bool value) {
  if (fAutoCheck == value) return;
  ForEachLink([&](TActionLink* l) { l->SetAutoCheck(value); });
  fAutoCheck = value;
  Change();
}

void TCustomAction::SetHelpContext(Integer value) {
  if (fHelpContext == value) return;
  ForEachLink([&](TActionLink* l) { l->SetHelpContext(value); });
  fHelpContext = value;
  Change();
}

// Update runs first so that the enabled state is current before it is tested. The check mark
// changes before the handlers run, so they see the new value. With AutoCheck, an action in group 0
// toggles, while a checked one in group 2 stays checked: only checking another member clears it.
bool TCustomAction::Execute() {
  if (Suspended()) return false;
  Update();
  if (fEnabled && fAutoCheck && (!fChecked || fGroupIndex == 0)) SetChecked(!fChecked);
  return fEnabled && TContainedAction::Execute();
}

bool TCustomAction::Update() {
  const bool handled = TContainedAction::Update();
  // Reached when no handler took the update. As fEnabled is true here, an action with an OnExecute
  // handler is left as it is and one without is disabled.
  if (!handled && !Suspended() && fEnabled && fDisableIfNoHandler) SetEnabled(bool(OnExecute()));
  return handled;
}

// The handler may rewrite the hint text in place and may veto showing it; without a handler the
// hint is shown.
bool TCustomAction::DoHint(String& hintStr) {
  bool canShow = true;
  if (OnHint) OnHint(hintStr, canShow);
  return canShow;
}

// ===========================================================================
// TControlActionLink

namespace {
TCustomAction* CustomActionOf(TBasicAction* action) { return dynamic_cast<TCustomAction*>(action); }
}  // namespace

// A control counts as linked for a property while its value equals the action's. Once the control
// is given a caption of its own, later caption changes of the action pass it by.
bool TControlActionLink::IsCaptionLinked() {
  TCustomAction* a = CustomActionOf(fAction);
  return a && fClient->Caption() == a->Caption();
}

bool TControlActionLink::IsEnabledLinked() {
  TCustomAction* a = CustomActionOf(fAction);
  return a && fClient->Enabled() == a->Enabled();
}

bool TControlActionLink::IsHelpLinked() { return CustomActionOf(fAction) != nullptr; }

bool TControlActionLink::IsHintLinked() {
  TCustomAction* a = CustomActionOf(fAction);
  return a && fClient->Hint() == a->Hint();
}

bool TControlActionLink::IsVisibleLinked() {
  TCustomAction* a = CustomActionOf(fAction);
  return a && fClient->Visible() == a->Visible();
}

// Needs no TCustomAction, since the execute handler belongs to the basic action.
bool TControlActionLink::IsOnExecuteLinked() { return fAction && fClient->OnClick == fAction->OnExecute(); }

void TControlActionLink::SetCaption(StringView value) {
  if (IsCaptionLinked()) fClient->SetCaption(value);
}

void TControlActionLink::SetEnabled(bool value) {
  if (IsEnabledLinked()) fClient->SetEnabled(value);
}

void TControlActionLink::SetHint(StringView value) {
  if (IsHintLinked()) fClient->SetHint(value);
}

void TControlActionLink::SetVisible(bool value) {
  if (IsVisibleLinked()) fClient->SetVisible(value);
}

// Replaces OnClick only while it still equals the action's handler, so a click handler assigned to
// the control itself survives.
void TControlActionLink::SetOnExecute(const TNotifyEvent& value) {
  if (IsOnExecuteLinked()) fClient->OnClick = value;
}

// ===========================================================================

void InitializeVclActnList() {
  using L = TCustomActionList;
  // The events are public fields without accessor methods, so lambdas serve as their getters and
  // setters.
  rtl::RegisterPublishedClass<L, TComponent>()
      .Property(u"Images", &L::Images, &L::SetImages)
      .Property(u"State", &L::State, &L::SetState)
      .Default(asNormal)
      .Property(
          u"OnChange", [](L* l) { return l->OnChange; }, [](L* l, TNotifyEvent e) { l->OnChange = e; })
      .Property(
          u"OnExecute", [](L* l) { return l->OnExecute; }, [](L* l, TActionEvent e) { l->OnExecute = e; })
      .Property(
          u"OnStateChange", [](L* l) { return l->OnStateChange; },
          [](L* l, TNotifyEvent e) { l->OnStateChange = e; })
      .Property(
          u"OnUpdate", [](L* l) { return l->OnUpdate; }, [](L* l, TActionEvent e) { l->OnUpdate = e; });
  rtl::RegisterPublishedClass<TContainedAction, TComponent>().Property(
      u"Category", &TContainedAction::Category, &TContainedAction::SetCategory);
  // Properties go through the setters, so a value set by name also reaches the links and the group
  // logic.
  rtl::RegisterPublishedClass<TCustomAction, TContainedAction>()
      .Property(u"Caption", &TCustomAction::Caption, &TCustomAction::SetCaption)
      .Property(u"Enabled", &TCustomAction::Enabled, &TCustomAction::SetEnabled)
      .Property(u"Visible", &TCustomAction::Visible, &TCustomAction::SetVisible)
      .Property(u"Checked", &TCustomAction::Checked, &TCustomAction::SetChecked)
      .Property(u"Hint", &TCustomAction::Hint, &TCustomAction::SetHint)
      .Property(u"ShortCut", &TCustomAction::ShortCut, &TCustomAction::SetShortCut)
      .Default(0)
      .Property(u"ImageIndex", &TCustomAction::ImageIndex, &TCustomAction::SetImageIndex)
      .Default(-1)
      .Property(u"GroupIndex", &TCustomAction::GroupIndex, &TCustomAction::SetGroupIndex)
      .Default(0)
      .Property(u"AutoCheck", &TCustomAction::AutoCheck, &TCustomAction::SetAutoCheck)
      .Default(false)
      .Property(u"HelpContext", &TCustomAction::HelpContext, &TCustomAction::SetHelpContext)
      .Default(0)
      .Property(u"OnExecute", &TCustomAction::OnExecute, &TCustomAction::SetOnExecute)
      .Property(
          u"OnUpdate", [](TCustomAction* a) { return a->OnUpdate; },
          [](TCustomAction* a, TNotifyEvent e) { a->OnUpdate = e; })
      .Property(
          u"OnHint", [](TCustomAction* a) { return a->OnHint; },
          [](TCustomAction* a, THintEvent e) { a->OnHint = e; });
  RegisterClasses({TActionList::StaticClass(), TAction::StaticClass()});
}

// Undoes the registrations in reverse order, derived classes before their bases.
void FinalizeVclActnList() {
  UnRegisterClass(TAction::StaticClass());
  UnRegisterClass(TActionList::StaticClass());
  for (const std::type_info* c : {&typeid(TCustomAction), &typeid(TContainedAction), &typeid(TCustomActionList)})
    rtl::UnregisterPublishedClass(*c);
}

}  // namespace vcl
