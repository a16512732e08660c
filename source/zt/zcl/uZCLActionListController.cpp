/*
 * Builds and tears down the controls, menu items and tool bindings that stand for the actions of
 * one list. The three reference setters drop what hangs on the old reference, store the new one
 * and end in a refresh, which clears the old elements, asks virtual hooks what to make for an
 * active action, and settles shared shortcuts. The base class owns the lists, the order of steps
 * and the lifetimes; the derived class supplies the concrete elements. Elements can be freed from
 * outside at any time, so they are recorded together with a free notification, and the
 * notification handler takes them out of the lists.
 */
#include "zt/zcl/uZCLActionListController.h"

#include <algorithm>
#include <limits>

#include "platform/classes/ClassesFiler.h"
#include "platform/graphics/GfxImageList.h"
#include "platform/rtl/RtlFiler.h"
#include "platform/vcl/VclMenuImages.h"
#include "zt/zcl/iDPIScaling.h"
#include "zt/zcl/uHelperTControl.h"
#include "zt/zcl/uZCLButton.h"
#include "zt/zcl/uZCLCheckBox.h"
#include "zt/zcl/uZCLComboButton.h"
#include "zt/zcl/uZCLMultiAction.h"
#include "zt/zcl/uZCLPanel.h"
#include "zt/zrl/iZRLProperties.h"
#include "zt/zrl/iZRLStrings.h"
#include "platform/rtl/RtlTypInfo.h"

namespace zt {

using namespace vcl;

namespace {

// The first line of a hint (the text before the first CR or LF).
String ControllerFirstLine(const String& text) {
  const size_t end = text.find_first_of(u"\r\n");
  // Without a line break the whole text is the first line; a text that starts with a break gives
  // an empty one.
  return end == String::npos ? text : text.substr(0, end);
}

// Compares addresses only, so the same dying component can be offered to lists of different
// element types; a list that does not hold it stays as it is.
template <class T>
void ControllerDrop(std::vector<T*>& list, TComponent* component) {
  list.erase(std::remove(list.begin(), list.end(), component), list.end());
}

}  // namespace

// [SECTION] the procedure -----------------------------------------------------------------------------------

TZCLCustActionListController::TZCLCustActionListController(TComponent* owner) : TComponent(owner) {}

TZCLCustActionListController::~TZCLCustActionListController() {
  // SetActionList returns at once when no list is assigned, so the clearing has to be called by
  // itself to free what may still be there.
  ClearActions();
  SetActionList(nullptr);
  if (fControlBox) fControlBox->RemoveFreeNotification(this);
  if (fMenuItem) fMenuItem->RemoveFreeNotification(this);
}

void TZCLCustActionListController::SetActionList(TCustomActionList* value) {
  if (fActionList == value) return;
  if (fActionList) fActionList->RemoveFreeNotification(this);
  // Must run while fActionList is still the old list: clearing walks that list to clean its
  // actions and gives their yielded shortcuts back.
  ClearActions();
  fActionList = value;
  if (fActionList) fActionList->FreeNotification(this);
  if (!ComponentState().Contains(csDestroying)) RefreshActions();
}

void TZCLCustActionListController::SetControlBox(TZCLCustControlBox* value) {
  if (fControlBox == value) return;
  if (fControlBox) fControlBox->RemoveFreeNotification(this);
  // The controls go before the keep-apart box because some of them may be its children.
  FreeControls();
  FreeKeepApartBox();
  fControlBox = value;
  if (fControlBox) {
    fControlBox->FreeNotification(this);
    // SetControlsDistance only stores its value, so a distance changed later reaches this box when
    // a box is next assigned, and the keep-apart box when the next refresh creates one.
    fControlBox->SetLayoutDistance(fControlsDistance);
  }
  // Runs for a null box as well, since menu items and tool controls do not depend on it and have
  // to be rebuilt.
  RefreshActions();
}

void TZCLCustActionListController::SetMenuItem(TMenuItem* value) {
  if (fMenuItem == value) return;
  if (fMenuItem) fMenuItem->RemoveFreeNotification(this);
  // Only the items under the old menu item are freed here; the refresh below clears the remaining
  // elements before it rebuilds.
  FreeMenuItems();
  fMenuItem = value;
  if (fMenuItem) fMenuItem->FreeNotification(this);
  RefreshActions();
}

void TZCLCustActionListController::SetHiddenControlBox(bool value) {
  if (fHiddenControlBox == value) return;
  fHiddenControlBox = value;
  if (!fControlBox) return;
  if (value) {
    // The width is read before it is set to 0. A box 200 wide stores 200 here and gets 200 back
    // when shown. Without a box only the flag changes.
    fHiddenControlBoxWidth = fControlBox->Width();
    fControlBox->SetWidth(0);
  } else {
    fControlBox->SetWidth(fHiddenControlBoxWidth);
  }
}

void TZCLCustActionListController::Loaded() {
  TComponent::Loaded();
  // A hidden box has width 0; one with a width was not hidden yet.
  if (fHiddenControlBox && fControlBox && fControlBox->Width() != 0) {
    fHiddenControlBoxWidth = fControlBox->Width();
    fControlBox->SetWidth(0);
  }
}

void TZCLCustActionListController::DefineProperties(vcl::TPropertyFiler& filer) {
  TComponent::DefineProperties(filer);
  // The last argument decides whether the value is written: only for a box that really stands at
  // width 0 and has a width to return to.
  filer.DefineProperty(
      u"HiddenWidth", [this](rtl::TReader& reader) { fHiddenControlBoxWidth = reader.ReadInteger(); },
      [this](rtl::TWriter& writer) { writer.WriteInteger(fHiddenControlBoxWidth); },
      fHiddenControlBox && fControlBox && fControlBox->Width() == 0 && fHiddenControlBoxWidth != 0);
}

void TZCLCustActionListController::Notification(TComponent* component, TOperation operation) {
  // The keep-apart box goes down with the control box, its parent.
  if (operation == opRemove && component == fControlBox) fKeepApartBox = nullptr;
  TComponent::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == fKeepApartBox) fKeepApartBox = nullptr;
  // An action that dies while its key is yielded leaves the list, otherwise ReturnShortCuts would
  // later call into a freed object.
  std::erase_if(fYieldedShortCuts, [component](const auto& y) { return y.first == component; });
  ControllerDrop(fControls, component);
  ControllerDrop(fMenuItems, component);
  ControllerDrop(fToolControls, component);
  if (component == fActionList) {
    // Set to null before the clearing, so that ClearActions does not walk a list that is being
    // destroyed.
    fActionList = nullptr;
    ClearActions();
  } else if (component == fControlBox) {
    fControlBox = nullptr;
    // Rebuilds what does not need the box. During a running refresh this call returns at once, and
    // the refresh goes on with fControlBox null.
    RefreshActions();
  } else if (component == fMenuItem) {
    fMenuItem = nullptr;
    RefreshActions();
  }
}

// Takes each control off the list before deleting it, because the delete comes back through
// Notification, which erases from the same list. The loop tests for emptiness instead of counting,
// so it also holds when one delete removes further entries.
void TZCLCustActionListController::FreeControls() {
  while (!fControls.empty()) {
    TControl* c = fControls.back();
    fControls.pop_back();
    delete c;
  }
}

// Works like FreeControls: off the list first, then deleted, with the list free to shrink in
// between.
void TZCLCustActionListController::FreeMenuItems() {
  while (!fMenuItems.empty()) {
    TMenuItem* m = fMenuItems.back();
    fMenuItems.pop_back();
    delete m;
  }
}

void TZCLCustActionListController::FreeKeepApartBox() {
  TZCLCustControlBox* box = fKeepApartBox;
  // Cleared before the delete, so the notification it causes no longer finds the box. Without a
  // box the delete of a null pointer does nothing.
  fKeepApartBox = nullptr;
  delete box;
}

// Shortcuts are returned first, while the yielded actions are still on record; then the generated
// elements go, and the keep-apart box last, after the controls inside it. Safe to repeat: a second
// call finds empty lists.
void TZCLCustActionListController::ClearActions() {
  ReturnShortCuts();
  if (fActionList)
    for (Integer i = 0; i < fActionList->ActionCount(); ++i)
      if (auto* a = dynamic_cast<TZCLCustAction*>(fActionList->Actions(i))) a->Clean();
  FreeControls();
  FreeMenuItems();
  // While the controller is being destroyed the tool controls are left as they stand and only lose
  // their notification below.
  if (!ComponentState().Contains(csDestroying)) {
    for (TControl* c : fToolControls) {
      c->SetAction(nullptr);
      TControlHelper::SetOnClick(c, nullptr);
      c->SetEnabled(false);
    }
  }
  for (TControl* c : fToolControls) c->RemoveFreeNotification(this);
  fToolControls.clear();
  FreeKeepApartBox();
}

// Gives the control the position that ranks it last before it gets its parent. In a vertical box
// 300 high Top becomes 300, past the controls already there; in the layouts running from the
// bottom or the right the end is at 0.
void TZCLCustActionListController::PlaceAtEnd(TZCLCustControlBox* box, TControl* control) {
  switch (box->LayoutDirection()) {
    case TZCLCustControlBox::ldVertical: control->SetTop(box->Height()); break;
    case TZCLCustControlBox::ldHorizontal: control->SetLeft(box->Width()); break;
    case TZCLCustControlBox::ldVerticalBottom: control->SetTop(0); break;
    case TZCLCustControlBox::ldHorizontalRight: control->SetLeft(0); break;
  }
}

void TZCLCustActionListController::ArbitrateShortCut(TZCLCustAction* action) {
  // Undoes the mark of an earlier refresh. This also puts back a key cleared while the action was
  // disabled, so the shortcut read next is the real one.
  action->SetClearShortCutWhenDisable(false);
  const TShortCut shortCut = action->ShortCut();
  if (shortCut == 0) return;
  auto it = fActiveShortCut.find(shortCut);
  if (it == fActiveShortCut.end()) {
    fActiveShortCut.emplace(shortCut, action);
    return;
  }
  // The map keeps the first holder of a key. With A, B and C on one shortcut, A is entered, B
  // marks itself and A, and C marks itself and A again, so all three end up marked.
  action->SetClearShortCutWhenDisable(true);
  it->second->SetClearShortCutWhenDisable(true);
}

// Needs the complete map of active shortcuts, so it runs after the loop over the actions: an
// inactive action may stand in the list before the active one that shares its key.
void TZCLCustActionListController::YieldShortCuts(const std::vector<TZCLCustAction*>& inactive) {
  for (TZCLCustAction* action : inactive) {
    // A key cleared while disabled counts as the action's own.
    TShortCut shortCut = action->ShortCut();
    if (shortCut == 0 && action->ClearShortCutWhenDisable()) shortCut = action->SavedShortCut();
    if (shortCut == 0 || !fActiveShortCut.contains(shortCut)) continue;
    // Switching the clearing off puts a cleared key back, so that enabling
    // the action later cannot bring it back behind the controller's back.
    action->SetClearShortCutWhenDisable(false);
    // The shortcut is read again after the clearing was switched off and recorded before it is set
    // to 0; the record is what ReturnShortCuts gives back.
    fYieldedShortCuts.emplace_back(action, action->ShortCut());
    action->SetShortCut(0);
    action->FreeNotification(this);
  }
}

void TZCLCustActionListController::ReturnShortCuts() {
  // The member list is emptied before an action is touched, so a call that comes back here cannot
  // return the same key twice.
  const auto yielded = std::move(fYieldedShortCuts);
  fYieldedShortCuts.clear();
  for (const auto& [action, shortCut] : yielded) {
    // A shortcut other than 0 was assigned after the yielding and wins over the recorded one.
    if (action->ShortCut() == 0) action->SetShortCut(shortCut);
    action->RemoveFreeNotification(this);
  }
}

// Rebuilds in one pass over the action list, then does what needs the whole list: yielding
// shortcuts, the tab order of the keep-apart box and the menu separator. A nested call is dropped,
// not queued, so a handler that calls it gets no second pass.
void TZCLCustActionListController::RefreshActions() {
  if (fRefreshActionsIsRunning) return;
  // Going down with its form: nothing is made that nobody would free.
  if (ComponentState().Contains(csDestroying)) {
    ClearActions();
    return;
  }
  fRefreshActionsIsRunning = true;
  TZCLCustControlBox* alignHeld = fControlBox;
  if (alignHeld) alignHeld->DisableAlign();
  // Its destructor runs on the early return and on an exception too. A flag left set would turn
  // later refreshes into no-ops, and a box left with alignment disabled would stop laying out.
  struct TEnd {
    TZCLCustActionListController* Self;
    TZCLCustControlBox* Box;
    ~TEnd() {
      // The box may have gone meanwhile (its free notification cleared it).
      if (Box && Box == Self->fControlBox) Box->EnableAlign();
      Self->fRefreshActionsIsRunning = false;
    }
  } end{this, alignHeld};
  // Comes before the test for a list, so a controller without one ends up empty.
  ClearActions();
  if (!fActionList) return;
  // The generated items show the action list's images.
  if (fMenuItem) SetSubMenuImages(fMenuItem, fActionList->Images());
  // Filled anew in each pass, since actions recorded last time may be gone, inactive or on another
  // key by now.
  fActiveShortCut.clear();
  std::vector<TMenuItem*> keptApartItems;
  const bool vertical = fControlBox && (fControlBox->LayoutDirection() == TZCLCustControlBox::ldVertical ||
                                        fControlBox->LayoutDirection() == TZCLCustControlBox::ldVerticalBottom);
  std::vector<TZCLCustAction*> inactive;
  for (Integer i = 0; i < fActionList->ActionCount(); ++i) {
    TContainedAction* action = fActionList->Actions(i);
    auto* zclAction = dynamic_cast<TZCLCustAction*>(action);
    if (!IsActionActive(action)) {
      if (zclAction) inactive.push_back(zclAction);
      continue;
    }
    if (zclAction) ArbitrateShortCut(zclAction);
    if (fControlBox) {
      if (TControl* control = CreateActionControl(action)) {
        // The prefixes keep the names of one action's elements apart: an action named Save gives
        // the control CSave and the menu item MSave.
        control->SetName(u"C" + action->Name());
        control->SetShowHint(true);
        control->FreeNotification(this);
        fControls.push_back(control);
        if (zclAction && zclAction->KeepApart()) {
          // Made only when the first kept-apart control turns up, so without such controls there
          // is no empty box. It has no owner: FreeKeepApartBox deletes it, or the control box does
          // as its parent, which is why it needs a free notification.
          if (!fKeepApartBox) {
            fKeepApartBox = TClassOf<TZCLCustControlBox>(GetControlBoxClass()).Create(nullptr);
            fKeepApartBox->FreeNotification(this);
            fKeepApartBox->SetText(u"");
            fKeepApartBox->SetParent(fControlBox);
            fKeepApartBox->SetBevelOuter(bvNone);
            fKeepApartBox->SetAutoSize(true);
            fKeepApartBox->SetLayoutDirection(fControlBox->LayoutDirection());
            fKeepApartBox->SetLayoutDistance(fControlsDistance);
            fKeepApartBox->SetColor(fControlBox->Color());
            fKeepApartBox->SetPanelColor(fControlBox->PanelColor());
            fKeepApartBox->SetAlign(vertical ? alBottom : alRight);
          }
          PlaceAtEnd(fKeepApartBox, control);
          control->SetParent(fKeepApartBox);
          ControlPlaced(action, control);
        }
        // A control just put in the keep-apart box has a parent and is skipped, as is one that
        // CreateActionControl returned with a parent of its own; the latter gets no ControlPlaced
        // call either.
        if (!control->Parent()) {
          PlaceAtEnd(fControlBox, control);
          control->SetParent(fControlBox);
          ControlPlaced(action, control);
        }
      }
    }
    if (fMenuItem) {
      if (TMenuItem* item = CreateActionMenuItem(action)) {
        item->SetName(u"M" + action->Name());
        fMenuItem->Add(item);
        item->FreeNotification(this);
        fMenuItems.push_back(item);
        if (zclAction && zclAction->KeepApart()) keptApartItems.push_back(item);
        // Reached only when a menu item was made for the multi-action. Its control is moved beside
        // the control box, or keeps its parent when there is no box, and is shown.
        if (auto* multi = dynamic_cast<TZCLCustMultiAction*>(action); multi && multi->Control()) {
          if (fControlBox) multi->Control()->SetParent(fControlBox->Parent());
          multi->Control()->SetVisible(true);
        }
      }
    }
    if (TControl* tool = GetActionToolControl(action)) {
      // Looked up by name because tool controls can be of different classes; one without an Images
      // property is left alone.
      if (ZRLProperty::HasProperty(tool, u"Images"))
        ZRLProperty::SetObjectProp(tool, u"Images", fActionList->Images());
      // Assigning an action can set the control's hint and click handler, so both are adjusted
      // after it.
      tool->SetAction(action);
      tool->SetHint(ControllerFirstLine(tool->Hint()));
      if (zclAction)
        TControlHelper::SetOnClick(tool, rtl::MethodOf<&TZCLCustAction::StandardClickEvent>(zclAction));
      tool->FreeNotification(this);
      fToolControls.push_back(tool);
    }
  }
  YieldShortCuts(inactive);
  // 32767 is the highest tab order the VCL knows. It is set after the loop, when the controls of
  // the control box are in place, so the box ranks behind them.
  if (fKeepApartBox) fKeepApartBox->SetTabOrder(32767);
  if (fMenuItem && !keptApartItems.empty()) {
    // Belongs to the controller, as no single action stands behind the separator, and is listed
    // with the generated items so that clearing frees it.
    auto* line = new TMenuItem(this);
    line->SetCaption(cLineCaption);
    fMenuItem->Add(line);
    line->FreeNotification(this);
    fMenuItems.push_back(line);
    // The VCL limits a too large index to the last position, so each item moves to the end in
    // turn. From A, K1, B, K2, line this gives A, B, line, K1, K2, with the kept-apart items in
    // their old order.
    for (TMenuItem* item : keptApartItems) item->SetMenuIndex(std::numeric_limits<Integer>::max());
  }
}

// The handler gets the flag preset to true and may change it; without a handler an action of
// whatever kind counts as active.
bool TZCLCustActionListController::IsActionActive(TContainedAction* action) {
  bool active = true;
  if (OnPrepare) OnPrepare(this, action, active);
  return active;
}

// [SECTION] the framework's elements ------------------------------------------------------------------------

bool TZCLActionListController::IsActionActive(TContainedAction* action) {
  auto* zclAction = dynamic_cast<TZCLCustAction*>(action);
  if (!zclAction) return false;
  bool active = true;
  if (OnPrepare) OnPrepare(this, action, active);
  // Sees the verdict of the controller's handler and may overturn it in either direction. The
  // category is tested last, so both handlers run for a "*" action as well.
  if (zclAction->OnPrepare) zclAction->OnPrepare(this, action, active);
  if (!active && action->Category() == u"*") active = true;
  return active;
}

// Tries the action types in order, and the first that fits decides; an action that fits none gets
// no control. The action is passed as owner, and the parent is left to RefreshActions.
TControl* TZCLActionListController::CreateActionControl(TContainedAction* action) {
  auto* zclAction = dynamic_cast<TZCLCustAction*>(action);
  if (!zclAction || !zclAction->ShowControl()) return nullptr;
  // A percentage for ScaleBy: if it is 80, a button set to 75 by 25 becomes 60 by 20.
  const Integer scaleM = CFxDPIScaling::UnscaleByFont(100);
  if (auto* multi = dynamic_cast<TZCLCustMultiAction*>(action)) {
    auto* combo = TClassOf<TZCLCustComboButton>(GetComboButtonClass()).Create(action);
    combo->SetDefault(multi->Default());
    combo->SetCancel(multi->Cancel());
    combo->SetAction(multi);
    // Hint, click handler and short caption follow SetAction, which may fill in the action's own
    // values. An empty short caption leaves the caption as it is.
    combo->SetHint(multi->ControlHint());
    combo->SetBounds(MarginWidth(), combo->Top(), 75, ButtonHeight());
    combo->ScaleBy(scaleM, 100);
    combo->SetCaptionAlignment(rtl::taLeftJustify);
    combo->OnClick = rtl::MethodOf<&TZCLCustMultiAction::StandardMultiClickEvent>(multi);
    if (!multi->ShortCaption().empty()) combo->SetCaption(multi->ShortCaption());
    combo->OnPopup = multi->OnPopup;
    combo->SetForcedMenu(multi->ForcedMenu());
    return combo;
  }
  if (dynamic_cast<TZCLCustSeparatorAction*>(action)) {
    auto* separator = TClassOf<TZCLCustPanel>(GetSeparatorClass()).Create(action);
    separator->SetBounds(MarginWidth(), separator->Top(), 10, SeparatorHeight());
    TControlStyle style = separator->ControlStyle();
    // RefreshActions names the control later, and the VCL copies a new name into an empty caption
    // while csSetCaption is on; the separator would then show its name.
    style.Exclude(csSetCaption);
    separator->SetControlStyle(style);
    separator->SetText(u"");
    separator->SetBevelOuter(bvNone);
    separator->SetPanelColor(TZCLCustPanel::pcTransparent);
    return separator;
  }
  if (auto* check = dynamic_cast<TZCLCustCheckAction*>(action)) {
    auto* box = TClassOf<TZCLCustCheckBox>(GetCheckBoxClass()).Create(action);
    box->SetChecked(check->Checked());
    box->SetAction(check);
    if (!check->ShortCaption().empty()) box->SetCaption(check->ShortCaption());
    return box;
  }
  if (auto* plain = dynamic_cast<TZCLAction*>(action)) {
    auto* button = TClassOf<TZCLCustButton>(GetButtonClass()).Create(action);
    button->SetAction(plain);
    button->SetBounds(MarginWidth(), button->Top(), 75, ButtonHeight());
    button->ScaleBy(scaleM, 100);
    button->SetDefault(plain->Default());
    button->SetCancel(plain->Cancel());
    button->OnClick = rtl::MethodOf<&TZCLCustAction::StandardClickEvent>(static_cast<TZCLCustAction*>(plain));
    button->SetCaptionAlignment(rtl::taLeftJustify);
    if (!plain->ShortCaption().empty()) button->SetCaption(plain->ShortCaption());
    return button;
  }
  return nullptr;
}

// Expects the control to have its parent already. A hidden box is left alone, because widening it
// would bring it back into view.
void TZCLActionListController::ControlPlaced(TContainedAction* action, TControl* control) {
  if (HiddenControlBox() || !dynamic_cast<TZCLCustAction*>(action) || !ControlBox()) return;
  Integer w = 0;
  if (auto* button = dynamic_cast<TZCLCustButton*>(control)) w = button->GetOptimalWidth();
  else if (auto* check = dynamic_cast<TZCLCustCheckBox*>(control)) w = check->GetOptimalWidth();
  const bool defaultDpi = CFxDPIScaling::IsDefaultDPI();
  const Integer h = defaultDpi ? 0 : CFxDPIScaling::Scale(control->Height());
  if (w > 0) {
    TZCLCustControlBox* box = ControlBox();
    const Integer distance = defaultDpi ? box->LayoutDistance() : CFxDPIScaling::Scale(box->LayoutDistance());
    // With an optimal width of 100, a border of 2 and a distance of 8 the box needs 100 + 4 + 16 =
    // 120. The control box is measured even for a kept-apart control, whose own box lies inside
    // it. It only grows, so the widest control decides.
    w += 2 * box->BorderWidth() + 2 * distance;
    if (box->Width() < w) box->SetWidth(w);
  }
  // At the default DPI h is 0 and the height stays as it was created.
  if (h > 0) control->SetHeight(h);
}

TMenuItem* TZCLActionListController::CreateActionMenuItem(TContainedAction* action) {
  auto* zclAction = dynamic_cast<TZCLCustAction*>(action);
  return zclAction && zclAction->ShowMenuItem() ? zclAction->CreateMenuItem() : nullptr;
}

TControl* TZCLActionListController::GetActionToolControl(TContainedAction* action) {
  auto* zclAction = dynamic_cast<TZCLCustAction*>(action);
  return zclAction ? zclAction->ToolControl() : nullptr;
}

// A derived controller replaces an element's class by overriding these. The class returned must
// descend from the type named at its TClassOf call, such as TZCLCustButton for the button.
TPersistentClass TZCLActionListController::GetControlBoxClass() { return TZCLControlBox::StaticClass(); }
TPersistentClass TZCLActionListController::GetButtonClass() { return TZCLButton::StaticClass(); }
TPersistentClass TZCLActionListController::GetCheckBoxClass() { return TZCLCheckBox::StaticClass(); }
TPersistentClass TZCLActionListController::GetSeparatorClass() { return TZCLPanel::StaticClass(); }
TPersistentClass TZCLActionListController::GetComboButtonClass() { return TZCLComboButton::StaticClass(); }

// [SECTION] unit start-up ---------------------------------------------------------------------------------

void InitializeZCLActionListController() {
  using C = TZCLCustActionListController;
  // The defaults repeat the field initialisers in the header. The two must stay equal: a value
  // equal to its default is left out of the form file, and loading then relies on the initialiser.
  rtl::RegisterPublishedClass<C, TComponent>()
      .Property(u"ActionList", &C::ActionList, &C::SetActionList)
      .Property(u"ControlBox", &C::ControlBox, &C::SetControlBox)
      .Property(u"MenuItem", &C::MenuItem, &C::SetMenuItem)
      .Property(u"HiddenControlBox", &C::HiddenControlBox, &C::SetHiddenControlBox)
      .Default(false)
      .Property(u"ButtonHeight", &C::ButtonHeight, &C::SetButtonHeight)
      .Default(25)
      .Property(u"SeparatorHeight", &C::SeparatorHeight, &C::SetSeparatorHeight)
      .Default(2)
      .Property(u"MarginWidth", &C::MarginWidth, &C::SetMarginWidth)
      .Default(10)
      .Property(u"ControlsDistance", &C::ControlsDistance, &C::SetControlsDistance)
      .Default(8)
      .Property(
          u"OnPrepare", [](C* c) { return c->OnPrepare; },
          [](C* c, TZCLPrepareActionEvent value) { c->OnPrepare = value; });
  RegisterClass(TZCLActionListController::StaticClass());
}

// Undoes the start-up in reverse order: first the class, then its properties.
void FinalizeZCLActionListController() {
  UnRegisterClass(TZCLActionListController::StaticClass());
  rtl::UnregisterPublishedClass(typeid(TZCLCustActionListController));
}

}  // namespace zt
