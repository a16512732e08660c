/*
 * Keeps an action's shortcut in step with its enabled state, follows the life of the tool control
 * it points at, and turns clicks into executions. A click enters `StandardClickEvent`, which
 * offers it to the postponed-event service and goes on to `Execute` only when the service declines
 * it; for a `TZCLAction` that execution is also counted in a per-thread nesting depth. Hints are
 * built from the action's current shortcut whenever one is asked for. `InitializeZCLAction`
 * registers the published properties and `FinalizeZCLAction` withdraws them.
 */
#include "zt/zcl/uZCLAction.h"

#include "platform/rtl/RtlFormat.h"
#include "platform/vcl/VclForms.h"
#include "zt/zcl/uHelperTControl.h"
#include "zt/zcl/uZCLFunc.h"

namespace zt {

using namespace vcl;

namespace {

// The nesting of executions on this thread (a plain value: nothing to free
// when the thread ends).
thread_local Integer tActionExecuteDeep = 0;

}  // namespace

// [SECTION] TZCLCustAction ----------------------------------------------------------------------

TZCLCustAction::TZCLCustAction(TComponent* owner) : TCustomAction(owner) {
  SetShowControl(true);
  fShowMenuItem = true;
  SetClearShortCutWhenDisable(false);
}

TZCLCustAction::~TZCLCustAction() {
  // A postponed click would otherwise call back into a freed action.
  DropPostponedEvent(this);
  // Withdraws the free notification, so the control does not keep a pointer to the freed action.
  SetToolControl(nullptr);
}

void TZCLCustAction::SetShowControl(bool value) { fShowControl = value; }

void TZCLCustAction::SetToolControl(TControl* value) {
  if (fToolControl == value) return;
  if (fToolControl) fToolControl->RemoveFreeNotification(this);
  fToolControl = value;
  if (fToolControl) fToolControl->FreeNotification(this);
}

void TZCLCustAction::Notification(TComponent* component, TOperation operation) {
  TCustomAction::Notification(component, operation);
  // The control is already being destroyed, so the pointer is just cleared, without going through
  // `SetToolControl` and calling back into the control.
  if (operation == opRemove && component == fToolControl) fToolControl = nullptr;
}

void TZCLCustAction::ChangeName(StringView newName) {
  TCustomAction::ChangeName(newName);
  // The caption follows the name only while it still counts as a default one and no client is
  // linked, so renaming does not relabel controls in use.
  if (TComponentHelper::IsDefaultCaption(this, nullptr, Caption()) && ClientCount() == 0) SetCaption(newName);
}

bool TZCLCustAction::IsCaptionStored() { return TComponentHelper::HasOwnCaption(this, nullptr, Caption()); }

void TZCLCustAction::SetClearShortCutWhenDisable(bool value) {
  if (fClearShortCutWhenDisable == value) return;
  fClearShortCutWhenDisable = value;
  // Once the option is off, `SetEnabled` no longer restores anything, so a saved shortcut must
  // come back here. A shortcut assigned in the meantime stays.
  if (!value && fShortCut != 0 && ShortCut() == 0) SetShortCut(fShortCut);
}

void TZCLCustAction::SetEnabled(bool value) {
  const bool was = Enabled();
  TCustomAction::SetEnabled(value);
  // A repeated disable still clears the shortcut.
  if (Enabled() == was && !(!value && fClearShortCutWhenDisable && ShortCut() != 0)) return;
  if (fClearShortCutWhenDisable) {
    if (Enabled()) {
      if (fShortCut != 0 && ShortCut() == 0) SetShortCut(fShortCut);
    } else {
      // Replaces any earlier saved value. With Ctrl+S saved and F5 assigned while disabled, a
      // second disable saves F5, and enabling brings back F5. A repeated disable with `ShortCut`
      // at 0 has returned above, so it cannot overwrite the saved value with 0.
      fShortCut = ShortCut();
      SetShortCut(0);
    }
  }
  // Comes after the shortcut is settled, so overrides see the final state. It also runs for a
  // repeated disable that cleared a shortcut.
  EnabledChanged();
}

IPtr<IZtApplicationContext> TZCLCustAction::GetAppContext() { return TComponentHelper::GetAppContext(this); }

void TZCLCustAction::StandardClickEvent(TObject* sender) {
  if (PostponeEvent(rtl::MethodOf<&TZCLCustAction::StandardClickEvent>(this), sender, this)) return;
  // The handler may free the action: after Execute only its address is
  // used, as the postponement's identity.
  const void* ident = this;
  try {
    Execute();
  } catch (...) {
    // The postponement is ended on the failing path too, before the exception travels on.
    CancelPostponedEvent(ident);
    throw;
  }
  CancelPostponedEvent(ident);
}

// [SECTION] TZCLAction --------------------------------------------------------------------------

TMenuItem* TZCLAction::CreateMenuItem() {
  auto* item = new TMenuItem(this);
  item->SetAction(this);
  // Set after `SetAction`, since linking can give the item a click handler of its own; this one
  // makes the click go through the postponement.
  item->OnClick = rtl::MethodOf<&TZCLCustAction::StandardClickEvent>(static_cast<TZCLCustAction*>(this));
  return item;
}

bool TZCLAction::Execute() {
  TActionExecuteDeep::BeginExecute();
  // The destructor lowers the count on return and on an exception alike. It touches no member of
  // the action, so a handler may free the action during its execution.
  struct TEnd {
    ~TEnd() { TActionExecuteDeep::EndExecute(); }
  } end;
  return TZCLCustAction::Execute();
}

// [SECTION] TActionExecuteDeep ------------------------------------------------------------------

void TActionExecuteDeep::BeginExecute() { ++tActionExecuteDeep; }
void TActionExecuteDeep::EndExecute() { --tActionExecuteDeep; }
// Depth 1 is the outermost execution; an action run from another's handler sees 2, and code
// outside any execution sees 0, both false.
bool TActionExecuteDeep::IsRootExecute() { return tActionExecuteDeep == 1; }
Integer TActionExecuteDeep::Depth() { return tActionExecuteDeep; }

// [SECTION] TZCLActionLink ----------------------------------------------------------------------

bool TZCLActionLink::DoShowHint(String& hintStr) {
  auto* action = dynamic_cast<TZCLAction*>(Action());
  if (!action) return true;
  TShortCut shortCut = action->ShortCut();
  if (shortCut == 0 && action->Default()) shortCut = TextToShortCut(u"Enter");
  // `DoHint` stands first so that it runs even when shortcuts are not shown. It may change the
  // text, hence the test for empty afterwards: "Save" with Ctrl+S becomes "Save (Ctrl+S)", while
  // an empty hint stays empty.
  if (action->DoHint(hintStr) && Application && Application->HintShortCuts() && shortCut != 0 && !hintStr.empty())
    hintStr = rtl::Format(u"%s (%s)", {hintStr, ShortCutToText(shortCut)});
  return true;
}

// [SECTION] unit start-up -----------------------------------------------------------------------

void InitializeZCLAction() {
  // Resets the calling thread's count only.
  tActionExecuteDeep = 0;
  // Registered before `TZCLAction`, which names this class as its parent. The defaults given here
  // should match what the constructors set: streaming leaves out a property that equals its
  // default, so a differing initial value would be lost on loading.
  rtl::RegisterPublishedClass<TZCLCustAction, TCustomAction>()
      .Property(u"Caption", &TZCLCustAction::Caption, &TZCLCustAction::SetCaption)
      .Stored(&TZCLCustAction::IsCaptionStored)
      .Property(u"Enabled", &TZCLCustAction::Enabled, &TZCLCustAction::SetEnabled)
      .Default(true)
      .Property(u"Visible", &TZCLCustAction::Visible, &TZCLCustAction::SetVisible)
      .Default(true)
      .Property(u"ImageIndex", &TZCLCustAction::ImageIndex, &TZCLCustAction::SetImageIndex)
      .Default(-1)
      .Property(u"ShowMenuItem", &TZCLCustAction::ShowMenuItem, &TZCLCustAction::SetShowMenuItem)
      .Default(true)
      .Property(u"ShowControl", &TZCLCustAction::ShowControl, &TZCLCustAction::SetShowControl)
      .Default(true)
      .Property(u"KeepApart", &TZCLCustAction::KeepApart, &TZCLCustAction::SetKeepApart)
      .Default(false)
      .Property(u"ShortCaption", &TZCLCustAction::ShortCaption, &TZCLCustAction::SetShortCaption);
  rtl::RegisterPublishedClass<TZCLAction, TZCLCustAction>()
      .Property(u"Default", &TZCLAction::Default, &TZCLAction::SetDefault)
      .Default(false)
      .Property(u"Cancel", &TZCLAction::Cancel, &TZCLAction::SetCancel)
      .Default(false)
      .Property(u"TextTag", &TZCLAction::TextTag, &TZCLAction::SetTextTag);
}

// Unregisters the descendant before its parent, the reverse of the registration.
void FinalizeZCLAction() {
  rtl::UnregisterPublishedClass(typeid(TZCLAction));
  rtl::UnregisterPublishedClass(typeid(TZCLCustAction));
}

}  // namespace zt
