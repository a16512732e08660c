// Forms, the screen and the application.
//
// Index of this file (each section opens with "// [SECTION]"):
//   TCustomForm
//   Scrolling
//   The modal gate
//   THintWindow
//   TMonitor, TScreen
//   TApplication
//   TApplication: actions
//   TApplication: help
//   TApplication: hints
//   Hooks for the control library
#include "platform/vcl/VclForms.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <utility>

#include "platform/classes/ClassesThread.h"
#include "platform/graphics/GfxIcon.h"
#include "platform/graphics/GfxMeasureDevice.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclActnList.h"
#include "platform/vcl/VclAppEvnts.h"
#include "platform/vcl/VclBackend.h"
#include "platform/vcl/VclDragDrop.h"
#include "platform/vcl/VclMenuBarPaint.h"
#include "platform/winapi/WinShell.h"

namespace vcl {

// Both globals are null before InitializeVclForms and again after FinalizeVclForms. Code that can
// run outside that span, such as the constructor and destructor of a form, tests them before use.
TApplication* Application = nullptr;
TScreen* Screen = nullptr;

namespace {

constexpr char16_t SUnknownException[] = u"Unknown exception";

// Counts focus changes, so that a change can see another one made inside it.
Integer gFocusCount = 0;

// The forms in modal loops, innermost last.
std::vector<TCustomForm*> gModalForms;
// Read by other threads that ask whether a window can be shown.
std::atomic<TModalResponder*> gModalResponder{nullptr};
// Told the form and the reason by CheckCanShowModal just before it throws. Unlike the responder
// above this is a plain object, so set it and let it be called on one thread.
TModalRefusalHandler gModalRefusal;

// The hook sits in a function-local static, so it is constructed at first use, whatever the order
// of start-up of other units. The reference lets SetShowExceptionHook swap the value in place.
std::function<void(const rtl::Exception&)>& ShowExceptionHook() {
  static std::function<void(const rtl::Exception&)> hook;
  return hook;
}

// Both timers run on fUtilWindow and HintTimer tells them apart by this id in WParam, so the two
// values must differ.
constexpr NativeUInt kHintShowTimer = 1;
constexpr NativeUInt kHintHideTimer = 2;

// Sends one step of a focus change and tells whether that change is still the latest. A handler
// may move the focus itself: if the change started with count 5 and the handler's own change made
// gFocusCount 6, the result is false and the outer change must stop. A control without a window
// gets the message through Perform, so that no window is created for it.
bool SendFocusMessage(TWinControl* control, UINT msg, Integer count) {
  if (control->HandleAllocated()) SendMessage(control->Handle(), msg, 0, 0);
  else control->Perform(msg);
  return gFocusCount == count;
}

// CheckSynchronize on the main thread, its failures to the application.
bool RunSynchronized() {
  // The loops call this when their queue is empty and go round again on true. Off the main thread
  // there is nothing to run, so false.
  if (!IsMainThread()) return false;
  try {
    return CheckSynchronize();
  } catch (...) {
    ApplicationHandleException(Application);
    // A call that failed counts as work done: the loop looks at its queue and its end condition
    // again before it waits.
    return true;
  }
}

}  // namespace

// =============================================================================
// [SECTION] TCustomForm

TCustomForm::TCustomForm(TComponent* owner) : TCustomControl(owner) {
  fControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  fVisible = false;
  SetColor(clBtnFace);
  fParentFont = false;
  fLeft = 0;
  fTop = 0;
  fWidth = 320;
  fHeight = 240;
  // A new form joins at the end of the screen's list; SetFocusedState moves it to the front once
  // it gets the focus. RemoveForm in the destructor is the counterpart.
  if (Screen) Screen->AddForm(this);
}

TCustomForm::~TCustomForm() {
  // Must come before the window goes: it puts the form in the csDestroying state, which
  // DefocusControl and UpdateMenuBar test so as not to move the focus or lay out the menu bar of a
  // dying form.
  Destroying();
  DestroyHandle();
  if (Screen) Screen->RemoveForm(this);
  if (Application && Application->MainForm() == this) Application->SetMainForm(nullptr);
  // The conditional yields a copy of the list, empty without a screen. Forms that named this one
  // as their popup parent drop the pointer, which CreateParams would otherwise follow after the
  // form is gone.
  for (TCustomForm* f : Screen ? Screen->fForms : std::vector<TCustomForm*>())
    if (f->fPopupParent == this) f->fPopupParent = nullptr;
  // The popup links run both ways, so both ends are undone: this form leaves its owner's list,
  // then each child forgets this form.
  SetPopupOwner(nullptr);
  for (TCustomForm* child : fPopupChildren) child->fPopupOwner = nullptr;
  fPopupChildren.clear();
}

// Keeps the two sides of the link in step: a form is in the fPopupChildren of exactly the form its
// fPopupOwner names. The early return also keeps it from being listed twice when CreateParams runs
// again with the same owner.
void TCustomForm::SetPopupOwner(TCustomForm* owner) {
  if (fPopupOwner == owner) return;
  if (fPopupOwner) std::erase(fPopupOwner->fPopupChildren, this);
  fPopupOwner = owner;
  if (owner) owner->fPopupChildren.push_back(this);
}

void TCustomForm::RemovePopupChild(TCustomForm* child) {
  if (!child) return;
  std::erase(fPopupChildren, child);
  // A child that has meanwhile gone to another owner keeps that one.
  if (child->fPopupOwner == this) child->fPopupOwner = nullptr;
}

// Turns the form's properties into window styles and picks the window that owns it. It also runs
// just to measure, with MeasuringParams true; then it must leave things as they are: an owner
// without a window is not made to create one, and the popup link is not recorded.
void TCustomForm::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  params.Style &= ~(WS_CHILD | WS_GROUP | WS_TABSTOP);
  params.Style |= WS_CLIPCHILDREN;
  params.ExStyle &= ~WS_EX_CLIENTEDGE;
  params.WndParent = 0;
  TCustomForm* owner = nullptr;
  switch (fPopupMode) {
    case pmExplicit: owner = fPopupParent; break;
    case pmAuto: owner = Screen ? Screen->ActiveCustomForm() : nullptr; break;
    // In the default mode the main form owns the other forms, so they stay above it; the main form
    // itself goes under the application's window.
    default: owner = (Application && Application->MainForm() != this) ? Application->MainForm() : nullptr; break;
  }
  // With pmAuto the active form can be this very form, for instance when its window is made again.
  // A window cannot own itself, so the application's window takes the place.
  if (owner == this) owner = nullptr;
  if (owner) params.WndParent = owner->HandleAllocated() || !MeasuringParams() ? owner->Handle() : 0;
  else if (Application) params.WndParent = Application->Handle();
  switch (fFormBorderStyle) {
    case bsNone: params.Style |= WS_POPUP; break;
    case bsSingle:
    case bsToolWindow: params.Style |= WS_CAPTION | WS_BORDER; break;
    case bsSizeable:
    case bsSizeToolWin: params.Style |= WS_CAPTION | WS_THICKFRAME; break;
    case bsDialog:
      params.Style |= WS_POPUP | WS_CAPTION;
      params.ExStyle |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
      break;
  }
  if (fFormBorderStyle == bsToolWindow || fFormBorderStyle == bsSizeToolWin) params.ExStyle |= WS_EX_TOOLWINDOW;
  if (fFormBorderStyle != bsNone) {
    if (fBorderIcons.Contains(biSystemMenu)) params.Style |= WS_SYSMENU;
    // Dialogs and tool windows get no minimize or maximize box, even when fBorderIcons contains
    // them.
    const bool boxes = fFormBorderStyle == bsSingle || fFormBorderStyle == bsSizeable;
    if (boxes && fBorderIcons.Contains(biMinimize)) params.Style |= WS_MINIMIZEBOX;
    if (boxes && fBorderIcons.Contains(biMaximize)) params.Style |= WS_MAXIMIZEBOX;
    if (fBorderIcons.Contains(biHelp)) params.ExStyle |= WS_EX_CONTEXTHELP;
  }
  if (fFormStyle == fsStayOnTop) params.ExStyle |= WS_EX_TOPMOST;
  if (fAlphaBlend) params.ExStyle |= WS_EX_LAYERED;
  // A form placed in a control is a child window of it.
  if (fParent) {
    // WS_POPUP and WS_CHILD exclude each other, so the popup bit that bsNone or bsDialog put in
    // has to go. This block therefore comes after the switch and after the topmost bit, and
    // replaces the owner chosen above by the parent's window.
    params.Style = (params.Style & ~WS_POPUP) | WS_CHILD;
    params.ExStyle &= ~WS_EX_TOPMOST;
    params.WndParent = MeasuringParams() ? fParent->fHandle : fParent->Handle();
  }
  params.WindowClassStyle = CS_DBLCLKS;
  if (!MeasuringParams()) SetPopupOwner(fParent ? nullptr : owner);
}

// The base makes the window first, since the menu bar, the alpha value and the ownership of the
// popup children all need fHandle. The children that DestroyWnd put under the application's window
// come back here.
void TCustomForm::CreateWnd() {
  TCustomControl::CreateWnd();
  UpdateMenuBar();
  if (fAlphaBlend) SetLayeredWindowAttributes(fHandle, 0, fAlphaBlendValue, LWA_ALPHA);
  // Popup children kept alive through a recreation are owned again.
  for (TCustomForm* child : fPopupChildren)
    if (child->HandleAllocated() && GetWindowLong(child->fHandle, GWL_HWNDPARENT) != NativeInt(fHandle))
      SetWindowLong(child->fHandle, GWL_HWNDPARENT, NativeInt(fHandle));
}

void TCustomForm::SetAlphaBlend(bool value) {
  if (fAlphaBlend == value) return;
  fAlphaBlend = value;
  ApplyAlphaBlend();
}

void TCustomForm::SetAlphaBlendValue(Byte value) {
  if (fAlphaBlendValue == value) return;
  fAlphaBlendValue = value;
  ApplyAlphaBlend();
}

// Without a window there is nothing to apply: CreateParams and CreateWnd read the same fields
// later. The style bit goes first, because only a layered window takes layered attributes. With
// blending off the bit is cleared and the alpha goes back to an opaque 255.
void TCustomForm::ApplyAlphaBlend() {
  if (!HandleAllocated()) return;
  const NativeInt ex = GetWindowLong(fHandle, GWL_EXSTYLE);
  SetWindowLong(fHandle, GWL_EXSTYLE, fAlphaBlend ? ex | NativeInt(WS_EX_LAYERED) : ex & ~NativeInt(WS_EX_LAYERED));
  SetLayeredWindowAttributes(fHandle, 0, fAlphaBlend ? fAlphaBlendValue : 255, fAlphaBlend ? LWA_ALPHA : 0);
}
void TCustomForm::DestroyWnd() {
  fActive = false;
  // Made again: the popup children's windows wait under the application
  // window instead of going with this one.
  if (fControlState.Contains(csRecreating)) {
    // If the application's handle is this form's own window, children put under it would still go
    // with it; they get no owner then.
    const HWND keeper = Application ? Application->Handle() : 0;
    for (TCustomForm* child : fPopupChildren)
      if (child->HandleAllocated() && GetWindowLong(child->fHandle, GWL_HWNDPARENT) == NativeInt(fHandle))
        SetWindowLong(child->fHandle, GWL_HWNDPARENT, NativeInt(keeper != fHandle ? keeper : 0));
  }
  TCustomControl::DestroyWnd();
}

// The border is part of the styles CreateParams builds, so a live window has to be made anew to
// take it.
void TCustomForm::SetBorderStyle(TFormBorderStyle value) {
  if (fFormBorderStyle == value) return;
  fFormBorderStyle = value;
  if (HandleAllocated()) RecreateWnd();
  else Realign();
}

void TCustomForm::SetBorderIcons(TBorderIcons value) {
  if (fBorderIcons == value) return;
  fBorderIcons = value;
  if (HandleAllocated()) RecreateWnd();
}

void TCustomForm::SetFormStyle(TFormStyle value) {
  if (fFormStyle == value) return;
  fFormStyle = value;
  // Being topmost can be changed on a live window, so this needs no new one. SWP_NOACTIVATE keeps
  // the form from taking the focus on the way.
  if (HandleAllocated())
    SetWindowPos(fHandle, value == fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TCustomForm::SetPopupMode(TPopupMode value) {
  if (fPopupMode == value) return;
  fPopupMode = value;
  if (HandleAllocated()) RecreateWnd();
}

void TCustomForm::SetPopupParent(TCustomForm* value) {
  if (value == this) value = nullptr;
  if (fPopupParent == value) return;
  fPopupParent = value;
  // CreateParams reads fPopupParent in the pmExplicit mode only, so naming a parent switches to
  // it. Setting null leaves the mode alone; an explicit form without a parent then goes under the
  // application's window.
  if (value) fPopupMode = pmExplicit;
  if (HandleAllocated()) RecreateWnd();
}

// A window on show is asked itself, since the user may have minimized or maximized it without
// SetWindowState. Otherwise the stored value counts, which CMShowingChanged applies at the next
// show.
TWindowState TCustomForm::WindowState() {
  if (HandleAllocated() && fShowing) {
    if (IsIconic(fHandle)) return wsMinimized;
    if (IsZoomed(fHandle)) return wsMaximized;
    return wsNormal;
  }
  return fWindowState;
}

void TCustomForm::SetWindowState(TWindowState value) {
  fWindowState = value;
  if (HandleAllocated() && fShowing)
    ShowWindow(fHandle, value == wsMaximized ? SW_SHOWMAXIMIZED : value == wsMinimized ? SW_MINIMIZE : SW_RESTORE);
}

bool TCustomForm::CanFocus() { return fVisible && fEnabled; }

void TCustomForm::SetFocus() {
  if (fActive) return;
  if (!(fVisible && fEnabled)) throw rtl::EInvalidOperation(String(SCannotFocus));
  SetWindowFocus();
}

void TCustomForm::Show() {
  SetVisible(true);
  BringToFront();
}

// Null is accepted and leaves the form without an active control. Any other control must lie
// inside this form, not be the form itself, and be able to take the focus. That last test waits
// while the form loads, when properties of the controls may still be to come. A refused control
// raises and changes nothing.
void TCustomForm::SetActiveControl(TWinControl* control) {
  if (fActiveControl == control) return;
  if (control && !(control != this && GetParentForm(control) == this &&
                   (ComponentState().Contains(csLoading) || control->CanFocus())))
    throw rtl::EInvalidOperation(String(SCannotFocus));
  fActiveControl = control;
  // An inactive form just remembers the control; SetActive gives it the focus when the form
  // becomes active.
  if (!ComponentState().Contains(csLoading) && fActive) SetWindowFocus();
}

// The state is read first because SetActiveControl already moves the focus in an active form;
// SetFocus is left for the form that still has to be activated.
void TCustomForm::FocusControl(TWinControl* control) {
  const bool wasActive = fActive;
  SetActiveControl(control);
  if (!wasActive) SetFocus();
}

// If the active control cannot take the focus now, being hidden or disabled for example, the
// form's own window takes it, so that keys still reach the form.
void TCustomForm::SetWindowFocus() {
  TWinControl* target = (fActiveControl && fActiveControl->CanFocus()) ? fActiveControl : this;
  vcl::SetFocus(target->Handle());
}

// Brings the library's picture of the focus in line with `control` and sends the messages in
// order. From Edit1 in Panel1 to Edit2 in Panel2: CM_EXIT to Edit1 and Panel1, CM_ENTER to Panel2
// and Edit2, then CM_FOCUSCHANGED to all. If the form changes as well, CM_DEACTIVATE and
// CM_ACTIVATE come first. False means that a handler moved the focus elsewhere, or that this
// control is already being focused.
bool TCustomForm::SetFocusedControl(TWinControl* control) {
  const Integer count = ++gFocusCount;
  fActiveControl = control != this ? control : nullptr;
  if (Screen) Screen->SetFocusedState(this, control);
  if (control->fControlState.Contains(csFocusing)) return false;
  control->fControlState.Include(csFocusing);
  // Takes csFocusing off again on each way out, early returns and exceptions included; left on, it
  // would make later focus changes to this control stop at the test above.
  struct TClear {
    TWinControl* c;
    ~TClear() { c->fControlState.Exclude(csFocusing); }
  } clear{control};
  if (Screen && Screen->fFocusedForm != this) {
    if (TCustomForm* old = Screen->fFocusedForm) {
      // Cleared before the message, so that a focus change made by a handler of CM_DEACTIVATE does
      // not deactivate the old form a second time.
      Screen->fFocusedForm = nullptr;
      if (!SendFocusMessage(old, CM_DEACTIVATE, count)) return false;
    }
    Screen->fFocusedForm = this;
    if (!SendFocusMessage(this, CM_ACTIVATE, count)) return false;
  }
  // With no focus in the form yet, the walk starts at the form: no control is left, and those from
  // the outermost container down to `control` are entered.
  if (!fFocusedControl) fFocusedControl = this;
  if (fFocusedControl != control) {
    // Leaves controls from the inside out until one contains the new control. fFocusedControl
    // moves on before each message is sent, so a focus change nested in a handler goes on from the
    // right place and sends no exit twice.
    while (fFocusedControl && !fFocusedControl->ContainsControl(control)) {
      TWinControl* leaving = fFocusedControl;
      fFocusedControl = fFocusedControl->Parent();
      if (!SendFocusMessage(leaving, CM_EXIT, count)) return false;
    }
    while (fFocusedControl != control) {
      // Climbs from the target to the child directly below fFocusedControl, so the outer container
      // is entered before the inner one. One level is entered per turn.
      TWinControl* entering = control;
      while (entering->Parent() != fFocusedControl) entering = entering->Parent();
      fFocusedControl = entering;
      if (!SendFocusMessage(entering, CM_ENTER, count)) return false;
    }
    TMessage changed{CM_FOCUSCHANGED, 0, LPARAM(control), 0};
    Broadcast(changed);
  }
  return true;
}

// Called for a control that can no longer hold the focus. When it is being removed, the focused
// place moves up to its parent without CM_EXIT. An active control inside it is forgotten before
// SetWindowFocus runs, which therefore picks the form itself; a form being destroyed does not take
// the focus back.
void TCustomForm::DefocusControl(TWinControl* control, bool removing) {
  if (removing && control->ContainsControl(fFocusedControl)) fFocusedControl = control->Parent();
  if (control->ContainsControl(fActiveControl)) {
    fActiveControl = nullptr;
    if (fActive && !ComponentState().Contains(csDestroying) && HandleAllocated()) SetWindowFocus();
  }
}

void TCustomForm::SetActive(bool value) {
  fActive = value;
  if (!value) return;
  // The first activation of a form without an active control picks the first tab stop.
  // fActiveControl is written directly, because SetWindowFocus below does the moving.
  if (!fActiveControl) {
    if (TWinControl* first = FindNextControl(nullptr, true, true, false)) fActiveControl = first;
  }
  SetWindowFocus();
}

void TCustomForm::Activate() {
  if (OnActivate) OnActivate(this);
}

void TCustomForm::Deactivate() {
  if (OnDeactivate) OnDeactivate(this);
}

// OnCreate fires from here and not from the constructor, where the parts of a derived form would
// not exist yet.
void TCustomForm::AfterConstruction() {
  TCustomControl::AfterConstruction();
  DoCreate();
}

// OnDestroy comes first, while the form and its components are still whole.
void TCustomForm::BeforeDestruction() {
  DoDestroy();
  TCustomControl::BeforeDestruction();
}

void TCustomForm::DoCreate() {
  if (OnCreate) OnCreate(this);
}

void TCustomForm::DoDestroy() {
  if (OnDestroy) OnDestroy(this);
}

void TCustomForm::DoShow() {
  if (OnShow) OnShow(this);
}

void TCustomForm::DoHide() {
  if (OnHide) OnHide(this);
}

void TCustomForm::DoClose(TCloseAction& action) {
  if (OnClose) OnClose(this, action);
}

bool TCustomForm::CloseQuery() {
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(this, canClose);
  return canClose;
}

// A modal form is not closed here: the result mrCancel makes the loop of ShowModal call
// CloseModal, which asks CloseQuery there. For other forms CloseQuery may refuse, and OnClose may
// change the action, which starts as caHide.
void TCustomForm::Close() {
  if (fFormState.Contains(fsModal)) {
    fModalResult = mrCancel;
    return;
  }
  TCloseAction action = caHide;
  if (!CloseQuery()) return;
  DoClose(action);
  // Closing the main form ends the application whatever the action, except caNone; it is neither
  // hidden nor freed at this point.
  if (action != caNone && Application && Application->MainForm() == this) {
    Application->Terminate();
    return;
  }
  switch (action) {
    case caHide: Hide(); break;
    case caMinimize: SetWindowState(wsMinimized); break;
    case caFree: Release(); break;
    default: break;
  }
}

// Posted and not sent: the form is often released from one of its own event handlers, and it must
// outlive them. CMRelease frees it when the message is taken from the queue.
void TCustomForm::Release() { PostMessage(Handle(), CM_RELEASE, 0, 0); }

// Decides whether a modal result stands. Setting fModalResult back to mrNone means "stay open",
// and the loop of ShowModal goes on. That happens when CloseQuery refuses, when OnClose sets
// caNone, and when a handler throws. With caFree the result stands and the form is freed later
// through the message queue.
void TCustomForm::CloseModal() {
  try {
    TCloseAction action = caNone;
    if (CloseQuery()) {
      action = caHide;
      DoClose(action);
    }
    if (action == caNone) fModalResult = mrNone;
    else if (action == caFree) Release();
  } catch (...) {
    fModalResult = mrNone;
    ApplicationHandleException(this);
  }
}

namespace {

// Ends a modal loop whose display went away, with the reason.
void RaiseIfDisplayLost() {
  const String reason = DisplayLostReason();
  if (!reason.empty()) throw EDisplayLost(reason);
}

}  // namespace

// Shows the form and runs a message loop of its own until a result stands. The other windows are
// disabled meanwhile, and TModalEnd undoes all of it on each way out. The form must be hidden,
// enabled, not modal already and no MDI child.
TModalResult TCustomForm::ShowModal() {
  if (!IsMainThread()) throw rtl::EInvalidOperation(u"Windows are used on the main thread only");
  if (fVisible || !fEnabled || fFormState.Contains(fsModal) || fFormStyle == fsMDIChild)
    throw rtl::EInvalidOperation(String(SCannotShowModal));
  CheckCanShowModal(this);
  // A control that holds the mouse gets WM_CANCELMODE to end its drag or press; its window may be
  // disabled below and would not see the button go up.
  if (const HWND capture = GetCapture()) SendMessage(capture, WM_CANCELMODE, 0, 0);
  ReleaseCapture();
  if (Application) Application->CancelHint();
  const HWND activeWindow = GetActiveWindow();
  // Makes the form's window before the list of windows is read, so that it can be told apart and
  // stays enabled.
  const HWND own = Handle();
  // Holds only the windows this call disabled. When dialog A, opened over main form M, opens
  // dialog B, M is disabled already and not listed here: the end of B enables A, and M waits for
  // the end of A.
  std::vector<HWND> disabled;
  for (HWND h : GetTopLevelWindows())
    if (h != own && IsWindowVisible(h) && IsWindowEnabled(h)) {
      EnableWindow(h, false);
      disabled.push_back(h);
    }
  fFormState.Include(fsModal);
  gModalForms.push_back(this);
  // Runs on return and on an exception alike. Errors from Hide are swallowed, as an exception
  // leaving a destructor would end the program. The windows are enabled before the earlier one is
  // activated, so that it can take input again. `disabled` is declared before this object and so
  // outlives the reference to it.
  struct TModalEnd {
    TCustomForm* Form;
    HWND ActiveWindow;
    std::vector<HWND>& Disabled;
    ~TModalEnd() {
      gModalForms.erase(std::remove(gModalForms.begin(), gModalForms.end(), Form), gModalForms.end());
      try {
        Form->Hide();
      } catch (...) {
      }
      for (HWND h : Disabled)
        if (IsWindow(h)) EnableWindow(h, true);
      if (ActiveWindow && IsWindow(ActiveWindow) && IsWindowVisible(ActiveWindow)) SetActiveWindow(ActiveWindow);
      Form->fFormState.Exclude(fsModal);
    }
  } modalEnd{this, activeWindow, disabled};
  Show();
  // Reset after Show, so a result left from an earlier run, or set while the form was being shown,
  // does not end the loop at once.
  fModalResult = mrNone;
  TMsg msg;
  const TMainThreadLoop loop;
  for (;;) {
    if (fModalResult != mrNone) {
      // CloseModal may take the result back; the loop then goes on as if nothing had been set.
      CloseModal();
      if (fModalResult != mrNone) break;
    }
    if (Application->ProcessMessage(msg)) {
      if (msg.message == WM_QUIT) {
        // The quit message has been taken from the queue, so it is posted again for the loops
        // outside this one. The form ends with mrCancel without asking CloseQuery, or with
        // EDisplayLost if the display is gone.
        PostQuitMessage(Integer(msg.wParam));
        fModalResult = mrCancel;
        RaiseIfDisplayLost();
        break;
      }
      continue;
    }
    // A synchronized call may post messages or set the result, so the loop starts again instead of
    // going on to wait.
    if (RunSynchronized()) continue;
    if (fModalResult != mrNone) continue;
    if (TModalResponder* responder = gModalResponder.load()) {
      // The responder answers the form in place of a user. It is asked when the queue is empty,
      // and idle work and waiting are left out.
      responder->Respond(this);
      continue;
    }
    // A display that went away can no longer answer.
    RaiseIfDisplayLost();
    // The responder may have been taken away since the form opened. Without it and without a
    // display the wait below could not end, so this raises ECannotShowModal.
    CheckCanShowModal(this);
    Application->Idle(msg);
  }
  return fModalResult;
}

namespace {

// Whether a walk through the components of `owner`, and through those of
// the components it owns that are no action lists, comes to `list`.
bool WalkReaches(const TComponent* owner, const TComponent* list) {
  // Climbs from the list. A list owned by a frame that `owner` owns is reached. A list owned by
  // another action list is not, unless that other list is `owner` itself, which is tested first.
  for (const TComponent* c = list; c->Owner(); c = c->Owner()) {
    if (c->Owner() == owner) return true;
    if (dynamic_cast<const TCustomActionList*>(c->Owner())) return false;
  }
  return false;
}

// The places of `c` and of its owners among their owners' components, from
// `owner` down: the order in which a walk comes to it.
std::vector<Integer> PlacesUnder(const TComponent* owner, const TComponent* c) {
  // A list that is component 2 of a frame, itself component 5 of the form, gives {5, 2}; one
  // directly in the form at place 3 gives {3} and sorts before it. `c` must lie below `owner`, as
  // WalkReaches has made sure, or the climb would run past the top.
  std::vector<Integer> places;
  for (; c != owner; c = c->Owner()) places.push_back(c->ComponentIndex());
  std::reverse(places.begin(), places.end());
  return places;
}

// The action lists such a walk comes to, in its order, asked in turn. The
// lists are few and the components may be many (a menu's items): each list
// climbs its owners instead of the walk visiting every component.
bool DispatchShortCut(TComponent* owner, TMessage& keyMessage) {
  std::vector<TCustomActionList*> lists;
  for (TCustomActionList* list : TCustomActionList::LiveLists())
    if (WalkReaches(owner, list)) lists.push_back(list);
  if (lists.size() > 1) {
    std::vector<std::pair<std::vector<Integer>, TCustomActionList*>> ordered;
    for (TCustomActionList* list : lists) ordered.emplace_back(PlacesUnder(owner, list), list);
    // Vectors compare element by element, which is the order of a depth-first walk. Two lists
    // cannot have the same places, so the pointers never decide the order.
    std::sort(ordered.begin(), ordered.end());
    for (size_t i = 0; i < ordered.size(); ++i) lists[i] = ordered[i].second;
  }
  for (TCustomActionList* list : lists) {
    // A list asked before may have freed one after it.
    const auto& live = TCustomActionList::LiveLists();
    // The pointer is only compared here; it is used after it has been found among the live lists.
    if (std::find(live.begin(), live.end(), list) == live.end()) continue;
    if (list->IsShortCut(keyMessage)) return true;
  }
  return false;
}

}  // namespace

// The first taker wins: the form's own event, then its main menu, then the action lists below the
// form. True stops the search, so at most one of them handles the key.
bool TCustomForm::IsShortCut(TMessage& keyMessage) {
  bool handled = false;
  if (OnShortCut) OnShortCut(keyMessage, handled);
  if (handled) return true;
  if (fMenu && fMenu->IsShortCut(keyMessage)) return true;
  return DispatchShortCut(this, keyMessage);
}

void TCustomForm::SetMenu(TMainMenu* value) {
  if (fMenu == value) return;
  if (fMenu) fMenu->RemoveFreeNotification(this);
  fMenu = value;
  // A menu may belong to another owner and be freed before the form. This asks for the opRemove
  // notice on which Notification clears fMenu.
  if (fMenu) fMenu->FreeNotification(this);
  UpdateMenuBar();
}

void TCustomForm::Notification(TComponent* component, TOperation operation) {
  TCustomControl::Notification(component, operation);
  if (operation == opRemove && component == fMenu) {
    fMenu = nullptr;
    UpdateMenuBar();
  }
}

// With a window the height in force is returned and clientWidth is not used. Before that a
// temporary bar is laid out at the given width, since the height can depend on how the items fit.
// A form placed in a control has no menu bar.
Integer TCustomForm::MenuBarHeightFor(Integer clientWidth) {
  if (!fMenu || fParent) return 0;
  if (HandleAllocated()) return GetMenuBarHeight(fHandle);
  TMenuBar bar(this);
  return bar.Layout(clientWidth);
}

void TCustomForm::UpdateMenuBar() {
  // The flag stops a recursion: a new bar height can change the client size, and the WM_SIZE that
  // follows calls this method again from WndProc.
  if (fUpdatingMenuBar || !HandleAllocated() || fParent || ComponentState().Contains(csDestroying)) return;
  // Without a menu there is work only while a band is still there; the code below then sets its
  // height to 0.
  if (!fMenu && GetMenuBarHeight(fHandle) == 0) return;
  fUpdatingMenuBar = true;
  struct TEnd {
    bool& Flag;
    ~TEnd() { Flag = false; }
  } end{fUpdatingMenuBar};
  Integer height = 0;
  if (fMenu) {
    if (!fMenuBar) fMenuBar = std::make_unique<TMenuBar>(this);
    // Accelerators are settled before the layout, as they change the captions and with them the
    // widths Layout measures.
    fMenu->Items()->RethinkHotkeys();
    if (TMainMenu* merged = fMenu->MergedMenu()) merged->Items()->RethinkHotkeys();
    height = fMenuBar->Layout(ClientWidth());
  }
  SetMenuBarHeight(fHandle, height);
  if (height > 0) DrawMenuBar(fHandle);
}

// Draws on the window's device context, whose origin is the window's corner, not the client
// area's. The band is therefore made relative to it: a window at (100, 50) with its band at (104,
// 80) gives the origin (4, 30).
void TCustomForm::PaintMenuBar() {
  TRect band, window;
  if (!fMenuBar || !HandleAllocated() || !GetMenuBarRect(fHandle, band) || !GetWindowRect(fHandle, window)) return;
  HDC dc = GetWindowDC(fHandle);
  if (!dc) return;
  TCanvas canvas;
  canvas.SetHandle(dc);
  try {
    // The form's style hook may paint the band in the style's look.
    TMenuBarPaint paint{fMenuBar.get(), &canvas, band.TopLeft() - window.TopLeft(), band.Width(), band.Height()};
    TMessage styled{CM_MENUBARPAINT, WPARAM(&paint), 0, 0};
    WndProc(styled);
    // A result of 1 means that the band has been painted by whoever handled the message; otherwise
    // the plain look is drawn.
    if (styled.Result != 1) fMenuBar->Paint(&canvas, paint.Origin, paint.Width);
  } catch (...) {
    // The canvas lets go of the context before it is released, here as on the normal way out, so
    // that it never holds a released one.
    canvas.SetHandle(nullptr);
    ReleaseDC(fHandle, dc);
    throw;
  }
  canvas.SetHandle(nullptr);
  ReleaseDC(fHandle, dc);
}

// Called at idle time through TApplication::DoActionIdle. Asks the form, the visible top-level
// items of its menu and the visible controls among its components to update from their actions;
// items inside submenus are not asked here.
void TCustomForm::UpdateActions() {
  if (ComponentState().Contains(csDesigning) || !Showing()) return;
  InitiateAction();
  if (fMenu) {
    TMenuItem* items = fMenu->Items();
    for (Integer i = 0; i < items->Count(); ++i)
      if (items->Items(i)->Visible()) items->Items(i)->InitiateAction();
  }
  // Components may be freed by an update: the loop checks the count again.
  for (Integer i = 0; i < ComponentCount(); ++i)
    if (auto* c = dynamic_cast<TControl*>(Components(i)); c && c->Visible()) c->InitiateAction();
}

void TCustomForm::ApplyPosition() {
  TRect area;
  switch (fPosition) {
    case poScreenCenter:
    case poDesktopCenter: {
      TMonitor* m = Screen ? Screen->MonitorFromRect(BoundsRect()) : nullptr;
      // poDesktopCenter uses the screen's work area, poScreenCenter that of the monitor the form
      // lies on.
      area = fPosition == poDesktopCenter || !m ? Screen->WorkAreaRect() : m->WorkareaRect();
      break;
    }
    case poMainFormCenter:
    case poOwnerFormCenter: {
      TCustomForm* center = fPosition == poMainFormCenter ? (Application ? Application->MainForm() : nullptr)
                                                          : dynamic_cast<TCustomForm*>(Owner());
      // Without that form (a library has no main form): the screen's centre.
      if (!center || center == this) {
        TMonitor* m = Screen ? Screen->MonitorFromRect(BoundsRect()) : nullptr;
        area = m ? m->WorkareaRect() : Screen->WorkAreaRect();
      } else {
        area = center->BoundsRect();
      }
      break;
    }
    default:
      return;
  }
  // A form of 320 by 240 in an area of 1920 by 1040 at (0, 0) goes to (800, 400). One larger than
  // the area gets a negative offset and sticks out evenly on both sides.
  SetBounds(area.Left + (area.Width() - fWidth) / 2, area.Top + (area.Height() - fHeight) / 2, fWidth, fHeight);
}

void TCustomForm::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_NCPAINT:
      // The base paints the frame first; the menu band is drawn over it.
      TCustomControl::WndProc(message);
      PaintMenuBar();
      return;
    case WM_NCLBUTTONDOWN:
      if (message.WParam == HTMENU && fMenuBar) {
        // The press is taken even when it hits no item, so that the default handling does not
        // start a menu of its own. The coordinates of this message are screen coordinates, which
        // ItemAtScreen expects.
        message.Result = 0;
        const Integer item = fMenuBar->ItemAtScreen(TPoint(XFromLParam(message.LParam), YFromLParam(message.LParam)));
        if (item >= 0) fMenuBar->Open(item, false);
        return;
      }
      break;
    // The low four bits of a system command are used by the system and are masked off before the
    // comparison. LParam carries the accelerator's character. If the bar does not know the key,
    // the message goes on to the base class.
    case WM_SYSCOMMAND:
      // Alt, F10 or Alt and an accelerator: the menu bar.
      if ((message.WParam & 0xFFF0) == SC_KEYMENU && fMenuBar && HandleAllocated() &&
          GetMenuBarHeight(fHandle) > 0 && fMenuBar->KeyMenu(rtl::Char(message.LParam))) {
        message.Result = 0;
        return;
      }
      break;
    default: break;
  }
  if (message.Msg == WM_GETMINMAXINFO && message.LParam) {
    // The sizes the display may give the window: the constraints (outer
    // sizes), which the back-end hands the window manager.
    auto* info = reinterpret_cast<TMinMaxInfo*>(message.LParam);
    info->ptMinTrackSize = TPoint(Constraints()->MinWidth(), Constraints()->MinHeight());
    info->ptMaxTrackSize = TPoint(Constraints()->MaxWidth(), Constraints()->MaxHeight());
    message.Result = 0;
    return;
  }
  TCustomControl::WndProc(message);
  // A new width can change how the items fit, and with it the bar's height. This runs after the
  // base, when ClientWidth is already the new one.
  if (message.Msg == WM_SIZE && fMenuBar) UpdateMenuBar();
  if (message.Msg == WM_WINDOWPOSCHANGED && HandleAllocated() && !Parent() && !IsIconic(fHandle) &&
      !IsZoomed(fHandle)) {
    // A display that sized the window past its constraints (no window
    // manager, or one that does not read the hints): the window takes the
    // nearest size they allow, as a person's sizing would stop there.
    Integer width = Width(), height = Height();
    // SetBounds brings the same message again. By then the size fits the constraints, CanResize
    // changes nothing and the recursion ends.
    if (CanResize(width, height) && (width != Width() || height != Height())) SetBounds(Left(), Top(), width, height);
  }
}

void TCustomForm::CMShowingChanged(TMessage& m) {
  m.Result = 0;
  if (!HandleAllocated()) return;
  // The form is being shown or hidden (OnShow or OnHide runs): whoever
  // would free it meanwhile can tell.
  fFormState.Include(fsShowing);
  struct TShown {
    TFormState& State;
    ~TShown() { State.Exclude(fsShowing); }
  } shown{fFormState};
  // OnShow comes before the placing, so a size set in its handler is the one that gets centred.
  // fPositioned lets the placing happen once: a form hidden and shown again stays where the user
  // put it.
  if (fShowing) {
    DoShow();
    if (!fPositioned) {
      fPositioned = true;
      ApplyPosition();
    }
    ShowWindow(fHandle, fWindowState == wsMaximized   ? SW_SHOWMAXIMIZED
                        : fWindowState == wsMinimized ? SW_SHOWMINIMIZED
                                                      : SW_SHOWNORMAL);
  } else {
    DoHide();
    // Asked again because the OnHide handler may have destroyed the window.
    if (HandleAllocated()) ShowWindow(fHandle, SW_HIDE);
  }
}

void TCustomForm::WMActivate(TMessage& m) {
  SetActive(LoWord(m.WParam) != WA_INACTIVE);
  m.Result = 0;
}

void TCustomForm::WMClose(TMessage& m) {
  Close();
  m.Result = 0;
}

void TCustomForm::WMSetFocus(TMessage& m) { DefaultHandler(m); }

void TCustomForm::WMActivateApp(TMessage& m) {
  if (Application) Application->ActivateApp(m.WParam != 0);
  m.Result = 0;
}

void TCustomForm::CMActivate(TMessage& m) {
  Activate();
  m.Result = 0;
}

void TCustomForm::CMDeactivate(TMessage& m) {
  Deactivate();
  m.Result = 0;
}

void TCustomForm::CMDialogKey(TMessage& m) {
  const Word key = Word(m.WParam);
  // GetKeyState is negative while a key is down, so >= 0 means up. With Alt held the keys go to
  // the base. Tab moves to the next tab stop, with Shift to the previous one; Ctrl+Tab is left
  // alone. Arrow keys move among the children of the active control's parent, and these need not
  // be tab stops.
  if (GetKeyState(VK_MENU) >= 0) {
    switch (key) {
      case VK_TAB:
        if (GetKeyState(VK_CONTROL) >= 0) {
          SelectNext(fActiveControl, GetKeyState(VK_SHIFT) >= 0, true);
          m.Result = 1;
          return;
        }
        break;
      case VK_LEFT:
      case VK_RIGHT:
      case VK_UP:
      case VK_DOWN:
        if (fActiveControl && fActiveControl->Parent()) {
          fActiveControl->Parent()->SelectNext(fActiveControl, key == VK_RIGHT || key == VK_DOWN, false);
          m.Result = 1;
          return;
        }
        break;
      default:
        break;
    }
  }
  TWinControl::CMDialogKey(m);
}

void TCustomForm::CMRelease(TMessage& m) {
  // The result is written first: after the next line the form no longer exists, and no member may
  // be touched.
  m.Result = 0;
  rtl::FreeObject(this);
}

namespace {

// Offers the action to the visible controls of `container`, depth first,
// while it shows; true as soon as one took it (the action may have freed
// controls then: nothing is touched after that).
bool OfferActionToClients(TWinControl* container, TBasicAction* action, bool execute) {
  if (!container->Showing()) return false;
  for (Integer i = 0; i < container->ControlCount(); ++i) {
    TControl* control = container->Controls(i);
    if (control->Visible() && (execute ? control->ExecuteAction(action) : control->UpdateAction(action))) return true;
    if (auto* win = dynamic_cast<TWinControl*>(control); win && OfferActionToClients(win, action, execute))
      return true;
  }
  return false;
}

// The order of the offer: the active control, the form itself, then the visible controls from the
// outside in. In the designer the action counts as taken, so it neither runs nor goes on to other
// targets.
bool OfferActionToForm(TCustomForm* form, TBasicAction* action, bool execute) {
  if (!action) return false;
  if (form->ComponentState().Contains(csDesigning)) return true;
  if (TWinControl* active = form->ActiveControl())
    if (execute ? active->ExecuteAction(action) : active->UpdateAction(action)) return true;
  if (execute ? form->ExecuteAction(action) : form->UpdateAction(action)) return true;
  return OfferActionToClients(form, action, execute);
}

}  // namespace

void TCustomForm::CMActionExecute(TMessage& m) {
  // TApplication::DispatchAction looks for exactly 1 to know that the form took the action.
  m.Result = OfferActionToForm(this, reinterpret_cast<TBasicAction*>(m.LParam), true) ? 1 : 0;
}

void TCustomForm::CMActionUpdate(TMessage& m) {
  m.Result = OfferActionToForm(this, reinterpret_cast<TBasicAction*>(m.LParam), false) ? 1 : 0;
}

void TCustomForm::RegisterMessages() {
  RegisterMessageHandlers<TCustomForm, TCustomControl>()
      .Handler(WM_ACTIVATE, &TCustomForm::WMActivate)
      .Handler(WM_CLOSE, &TCustomForm::WMClose)
      .Handler(WM_ACTIVATEAPP, &TCustomForm::WMActivateApp)
      .Handler(CM_ACTIVATE, &TCustomForm::CMActivate)
      .Handler(CM_DEACTIVATE, &TCustomForm::CMDeactivate)
      .Handler(CM_DIALOGKEY, &TCustomForm::CMDialogKey)
      .Handler(CM_SHOWINGCHANGED, &TCustomForm::CMShowingChanged)
      .Handler(CM_RELEASE, &TCustomForm::CMRelease)
      .Handler(CM_CHILDKEY, &TCustomForm::CMChildKey)
      .Handler(CM_ACTIONEXECUTE, &TCustomForm::CMActionExecute)
      .Handler(CM_ACTIONUPDATE, &TCustomForm::CMActionUpdate);
}

// =============================================================================
// [SECTION] Scrolling

void TControlScrollBar::SetVisible(bool value) {
  if (fVisible == value) return;
  fVisible = value;
  if (fControl) fControl->UpdateScrollBars();
}

void TControlScrollBar::SetPosition(Integer value) {
  if (!fControl) {
    fPosition = std::max(0, value);
    return;
  }
  const TRect client = fControl->ClientRect();
  // The furthest position at which the view is still filled: a range of 500 in a client area of
  // 200 leaves 300, so a request for 450 ends at 300. Content smaller than the view gives 0.
  const Integer room = std::max(0, fRange - (fVertical ? client.Height() : client.Width()));
  value = std::clamp(value, 0, room);
  if (value == fPosition) return;
  // ScrollTo takes both axes at once, so the other bar's present position is passed along
  // unchanged.
  if (fVertical) fControl->ScrollTo(fControl->fHorz->fPosition, value);
  else fControl->ScrollTo(value, fControl->fVert->fPosition);
}

TScrollingWinControl::TScrollingWinControl(TComponent* owner)
    : TWinControl(owner), fHorz(new TControlScrollBar(this, false)), fVert(new TControlScrollBar(this, true)) {}

TScrollingWinControl::~TScrollingWinControl() {
  rtl::FreeObject(fHorz);
  rtl::FreeObject(fVert);
}

void TScrollingWinControl::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  // fVisible says whether a bar may appear, fShown whether UpdateScrollBars found it needed. The
  // window gets the style for the second.
  if (fHorz->fShown) params.Style |= WS_HSCROLL;
  if (fVert->fShown) params.Style |= WS_VSCROLL;
}

// Scrolling moves the children themselves. From position 0 to 40 dx is -40 and they go 40 pixels
// to the left, so a child's place in the content is its Left plus the position. Aligned children
// stay with the view. The range is not checked here; the callers clamp first.
void TScrollingWinControl::ScrollTo(Integer x, Integer y) {
  const Integer dx = fHorz->fPosition - x, dy = fVert->fPosition - y;
  fHorz->fPosition = x;
  fVert->fPosition = y;
  if (dx == 0 && dy == 0) return;
  // Without this each SetBounds could realign the container and run UpdateScrollBars while only
  // some of the children have moved.
  DisableAlign();
  for (Integer i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if (c->Align() == alNone) c->SetBounds(c->Left() + dx, c->Top() + dy, c->Width(), c->Height());
  }
  EnableAlign();
  Invalidate();
}

void TScrollingWinControl::UpdateScrollBars() {
  // Changing the frame or moving children below can realign the container, and AlignControls calls
  // this method again. The flag cuts that recursion off.
  if (fUpdatingBars) return;
  fUpdatingBars = true;
  struct TDone {
    bool& Flag;
    ~TDone() { Flag = false; }
  } done{fUpdatingBars};
  Integer right = 0, bottom = 0;
  for (Integer i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if (!c->Visible() || c->Align() != alNone) continue;
    // The position is added back to get the place in the content: a child at Left 160, 100 wide,
    // in a view scrolled by 40 reaches to 300. Without it the range would shrink while scrolling.
    right = std::max(right, c->Left() + c->Width() + fHorz->fPosition);
    bottom = std::max(bottom, c->Top() + c->Height() + fVert->fPosition);
  }
  fHorz->fRange = right;
  fVert->fRange = bottom;
  // The client area without bars; a bar takes room from the other side.
  TRect full = ClientRect();
  if (fVert->fShown) full.Right += GetSystemMetrics(SM_CXVSCROLL);
  if (fHorz->fShown) full.Bottom += GetSystemMetrics(SM_CYHSCROLL);
  // One bar can make the other necessary. In 200 by 100 pixels with bars of 17, content of 190 by
  // 150 needs the vertical bar; that leaves 183 in width, so the horizontal one comes too. The
  // third line covers the opposite case, where the horizontal bar takes the height the content
  // needed.
  bool vert = fVert->fVisible && bottom > full.Height();
  bool horz = fHorz->fVisible && right > full.Width() - (vert ? GetSystemMetrics(SM_CXVSCROLL) : 0);
  if (!vert && horz) vert = fVert->fVisible && bottom > full.Height() - GetSystemMetrics(SM_CYHSCROLL);
  if (vert != fVert->fShown || horz != fHorz->fShown) {
    fVert->fShown = vert;
    fHorz->fShown = horz;
    if (HandleAllocated()) {
      NativeInt style = GetWindowLong(fHandle, GWL_STYLE);
      style = (style & ~NativeInt(WS_VSCROLL | WS_HSCROLL)) | (vert ? WS_VSCROLL : 0) | (horz ? WS_HSCROLL : 0);
      SetWindowLong(fHandle, GWL_STYLE, style);
      // Windows keeps the old frame after a change of style until SWP_FRAMECHANGED makes it
      // calculate the client area again.
      SetWindowPos(fHandle, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
  }
  // Positions beyond the new range come back.
  const TRect client = ClientRect();
  ScrollTo(std::clamp(fHorz->fPosition, 0, std::max(0, right - client.Width())),
           std::clamp(fVert->fPosition, 0, std::max(0, bottom - client.Height())));
}

void TScrollingWinControl::AlignControls(TControl* control, TRect& rect) {
  TWinControl::AlignControls(control, rect);
  UpdateScrollBars();
}

void TScrollingWinControl::ScrollInView(TControl* control) {
  if (!control || !ContainsControl(control) || control == this) return;
  TPoint p = control->ClientToParent(TPoint(0, 0), this);
  const TRect client = ClientRect();
  Integer x = fHorz->fPosition, y = fVert->fPosition;
  // Scrolls just far enough. In a view of 200, a control at 150 that is 100 wide scrolls by
  // min(150, 50) = 50 and ends at the right edge. One that is 300 wide scrolls by min(150, 250) =
  // 150, so its left edge shows instead of its end.
  if (p.X < 0) x += p.X;
  else if (p.X + control->Width() > client.Width()) x += std::min(p.X, p.X + control->Width() - client.Width());
  if (p.Y < 0) y += p.Y;
  else if (p.Y + control->Height() > client.Height()) y += std::min(p.Y, p.Y + control->Height() - client.Height());
  fHorz->SetPosition(x);
  fVert->SetPosition(y);
}

void TScrollingWinControl::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_MOUSEWHEEL: {
      const Integer delta = SmallInt(HiWord(message.WParam));
      // One notch is WHEEL_DELTA, positive when the wheel turns away from the user. A notch
      // towards the user therefore adds three increments to the position; SetPosition keeps the
      // result in range.
      fVert->SetPosition(fVert->fPosition - delta / WHEEL_DELTA * fVert->fIncrement * 3);
      message.Result = 1;
      return;
    }
    case WM_VSCROLL:
    case WM_HSCROLL: {
      TControlScrollBar* bar = message.Msg == WM_VSCROLL ? fVert : fHorz;
      const TRect client = ClientRect();
      const Integer page = message.Msg == WM_VSCROLL ? client.Height() : client.Width();
      Integer pos = bar->fPosition;
      switch (LoWord(message.WParam)) {
        case SB_LINEUP: pos -= bar->fIncrement; break;
        case SB_LINEDOWN: pos += bar->fIncrement; break;
        case SB_PAGEUP: pos -= page; break;
        case SB_PAGEDOWN: pos += page; break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: pos = HiWord(message.WParam); break;
        case SB_TOP: pos = 0; break;
        // Lies past the last valid position on purpose of the code below: SetPosition brings it,
        // like the other results, back into range. Codes not listed leave the position as it is.
        case SB_BOTTOM: pos = bar->fRange; break;
        default: break;
      }
      bar->SetPosition(pos);
      message.Result = 0;
      return;
    }
    default:
      break;
  }
  TWinControl::WndProc(message);
}

TScrollBox::TScrollBox(TComponent* owner) : TScrollingWinControl(owner) {
  fControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  fWidth = 185;
  fHeight = 41;
  SetBorderStyle(bsSingle);
}

// =============================================================================
// [SECTION] The modal gate

void SetModalResponder(TModalResponder* responder) { gModalResponder.store(responder); }
TModalResponder* ModalResponder() { return gModalResponder.load(); }

// Returns the handler it replaces, so that a caller can put it back afterwards.
TModalRefusalHandler SetModalRefusalHandler(TModalRefusalHandler handler) {
  TModalRefusalHandler old = std::move(gModalRefusal);
  gModalRefusal = std::move(handler);
  return old;
}

// A modal form needs an interactive process and somebody to answer it: a responder or a display
// that shows windows. CheckCanShowModal applies the same rule and must change along with this one.
bool CanShowModal() {
  return ProcessIsInteractive() && (gModalResponder.load() || WindowBackend().ShowsWindows());
}

void CheckCanShowModal(TCustomForm* form) {
  TModalRefusal reason;
  if (!ProcessIsInteractive()) reason = TModalRefusal::NotInteractive;
  else if (!gModalResponder.load() && !WindowBackend().ShowsWindows()) reason = TModalRefusal::NoDisplay;
  else return;
  // The handler gets to know of the refusal but cannot lift it: when it returns, the exception
  // follows.
  if (gModalRefusal) gModalRefusal(form, reason);
  throw ECannotShowModal(rtl::Format(SCannotShowModalWindow, {form->Caption() + u" (" + form->ClassName() + u")"}));
}

TCustomForm* ModalForm() { return gModalForms.empty() ? nullptr : gModalForms.back(); }

// For a button in form B, which is itself placed in form A, the result is B, and A with topForm. A
// control that is a form counts as its own parent form. With topForm the result is null when the
// outermost parent is no form.
TCustomForm* GetParentForm(TControl* control, bool topForm) {
  if (!control) return nullptr;
  TControl* c = control;
  if (!topForm) {
    for (; c; c = c->Parent())
      if (auto* f = dynamic_cast<TCustomForm*>(c)) return f;
    return nullptr;
  }
  while (c->Parent()) c = c->Parent();
  return dynamic_cast<TCustomForm*>(c);
}

TCustomForm* ValidParentForm(TControl* control, bool topForm) {
  TCustomForm* form = GetParentForm(control, topForm);
  if (!form) throw rtl::EInvalidOperation(rtl::Format(rtl::SParentRequired, {control ? control->Name() : String()}));
  return form;
}

// =============================================================================
// [SECTION] THintWindow

THintWindow::THintWindow(TComponent* owner) : TCustomControl(owner) {
  fVisible = false;
  SetColor(Application ? Application->HintColor() : clInfoBk);
  if (Screen) SetFont(Screen->HintFont());
  Font()->SetColor(clInfoText);
}

void THintWindow::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  c->FillRect(r);
  // The same 2 pixels that CalcHintRect adds around the text; change one and the text wraps
  // differently from what was measured.
  r.Inflate(-2, -2);
  String text = Text();
  c->Brush()->SetStyle(bsClear);
  c->TextRect(r, text, {tfLeft, tfWordBreak, tfNoPrefix});
}

void THintWindow::RegisterMessages() {
  RegisterMessageHandlers<THintWindow, TCustomControl>().Handler(WM_NCHITTEST, &THintWindow::WMNCHitTest);
}

void THintWindow::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  // Assigned, not combined with the base's styles: the hint is a bare popup window without an
  // owner. WS_EX_NOACTIVATE lets it appear without taking the focus from the control in use.
  params.Style = WS_POPUP | WS_BORDER;
  params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_TRANSPARENT;
  params.WndParent = 0;
  params.WindowClassStyle = CS_SAVEBITS | CS_DROPSHADOW;
}

TRect THintWindow::CalcHintRect(Integer maxWidth, StringView hint) {
  // Measured with the window's font on a context of its own.
  TMeasureDevice device;
  TDeviceContext context(&device);
  TCanvas canvas;
  canvas.SetHandle(&context);
  canvas.SetFont(Font());
  // Without a maximum width the text gets 32767 pixels, in practice no wrapping. tfCalcRect draws
  // nothing and changes `r` to the size the text takes.
  TRect r(0, 0, maxWidth > 0 ? maxWidth : 0x7FFF, 0);
  String text(hint);
  canvas.TextRect(r, text, {tfCalcRect, tfLeft, tfWordBreak, tfNoPrefix});
  canvas.SetHandle(nullptr);
  // The text inside 2 pixels of margin and the window's border.
  return TRect(0, 0, r.Width() + 6, r.Height() + 4);
}

void THintWindow::ActivateHint(TRect rect, StringView hint) {
  SetText(hint);
  // The window has to exist before SetWindowPos can use fHandle. SetBounds records the place in
  // the control, then SetWindowPos puts the window on top and shows it without activating it.
  HandleNeeded();
  SetBounds(rect.Left, rect.Top, rect.Width(), rect.Height());
  SetWindowPos(fHandle, HWND_TOPMOST, rect.Left, rect.Top, rect.Width(), rect.Height(),
               SWP_SHOWWINDOW | SWP_NOACTIVATE);
  Invalidate();
}

// =============================================================================
// [SECTION] TMonitor, TScreen

TRect TMonitor::BoundsRect() const {
  TMonitorInfo info;
  // Asked of the system at each call, so a changed resolution shows at once. A monitor that is no
  // longer known gives an empty rectangle.
  return GetMonitorInfo(fHandle, info) ? info.rcMonitor : TRect();
}

TRect TMonitor::WorkareaRect() const {
  TMonitorInfo info;
  return GetMonitorInfo(fHandle, info) ? info.rcWork : TRect();
}

bool TMonitor::Primary() const {
  TMonitorInfo info;
  return GetMonitorInfo(fHandle, info) && (info.dwFlags & MONITORINFOF_PRIMARY);
}

TScreen::TScreen(TComponent* owner) : TComponent(owner) {}

void TScreen::SetCursor(TCursor value) {
  if (value == fCursor) return;
  fCursor = value;
  // Other threads just record the value. On the main thread crDefault hands the choice back
  // through UpdateCursor, while another value is shown directly.
  if (!IsMainThread()) return;
  if (value == crDefault) UpdateCursor();
  else vcl::SetCursor(Cursors(value));
}
TScreen::~TScreen() = default;

TCustomForm* TScreen::CustomForms(Integer index) const {
  if (index < 0 || index >= CustomFormCount()) throw rtl::EListError(rtl::Format(rtl::SListIndexError, {index}));
  return fForms[size_t(index)];
}

Integer TScreen::FormCount() const {
  return Integer(std::count_if(fForms.begin(), fForms.end(), [](TCustomForm* f) { return dynamic_cast<TForm*>(f); }));
}

// The index counts the TForm objects alone and passes over other custom forms, in step with
// FormCount.
TForm* TScreen::Forms(Integer index) const {
  Integer i = 0;
  for (TCustomForm* f : fForms)
    if (auto* form = dynamic_cast<TForm*>(f)) {
      if (i == index) return form;
      ++i;
    }
  throw rtl::EListError(rtl::Format(rtl::SListIndexError, {index}));
}

void TScreen::AddForm(TCustomForm* form) { fForms.push_back(form); }

void TScreen::RemoveForm(TCustomForm* form) {
  std::erase(fForms, form);
  if (fFocusedForm == form) fFocusedForm = nullptr;
  if (fActiveCustomForm == form) {
    fActiveCustomForm = nullptr;
    fActiveControl = nullptr;
    if (OnActiveFormChange) OnActiveFormChange(this);
  }
}

// Keeps the list in order of use, the form focused last at the front. Callers that walk it while
// events run must expect it to change.
void TScreen::BringToFrontOfList(TCustomForm* form) {
  std::erase(fForms, form);
  fForms.insert(fForms.begin(), form);
}

void TScreen::SetFocusedState(TCustomForm* form, TWinControl* control) {
  // Both comparisons are made before the fields change, and the events fire after both have
  // changed, so a handler already sees the new form and control.
  const bool controlChanged = fActiveControl != control;
  const bool formChanged = fActiveCustomForm != form;
  fActiveControl = control;
  fActiveCustomForm = form;
  BringToFrontOfList(form);
  if (formChanged && OnActiveFormChange) OnActiveFormChange(this);
  if (controlChanged && OnActiveControlChange) OnActiveControlChange(this);
}

// Called when a control is destroyed. The pointer is compared and not followed, since parts of the
// object may be gone already.
void TScreen::ForgetControl(TControl* control) {
  if (fActiveControl == control) fActiveControl = nullptr;
  for (TCustomForm* f : fForms) {
    if (f->fActiveControl == control) f->fActiveControl = nullptr;
    if (f->fFocusedControl == control) f->fFocusedControl = nullptr;
  }
}

Integer TScreen::MonitorCount() { return Integer(EnumDisplayMonitors().size()); }

TMonitor* TScreen::Monitors(Integer index) {
  const std::vector<HMONITOR> handles = EnumDisplayMonitors();
  // The objects are made again when the number of monitors changes. Until then a returned pointer
  // stays valid; the rebuild frees it.
  if (fMonitors.size() != handles.size()) {
    fMonitors.clear();
    for (size_t i = 0; i < handles.size(); ++i) fMonitors.push_back(std::make_unique<TMonitor>(handles[i], Integer(i)));
  }
  if (index < 0 || size_t(index) >= fMonitors.size())
    throw rtl::EListError(rtl::Format(rtl::SListIndexError, {index}));
  return fMonitors[size_t(index)].get();
}

TMonitor* TScreen::PrimaryMonitor() {
  for (Integer i = 0; i < MonitorCount(); ++i)
    if (Monitors(i)->Primary()) return Monitors(i);
  return MonitorCount() > 0 ? Monitors(0) : nullptr;
}

namespace {

Cardinal DefaultFlag(TMonitorDefaultTo def) {
  return def == mdNull ? MONITOR_DEFAULTTONULL : def == mdPrimary ? MONITOR_DEFAULTTOPRIMARY : MONITOR_DEFAULTTONEAREST;
}

}  // namespace

TMonitor* TScreen::MonitorFromPoint(TPoint point, TMonitorDefaultTo def) {
  const HMONITOR h = vcl::MonitorFromPoint(point, DefaultFlag(def));
  // Monitor handles count from 1 here: handle 1 is Monitors(0), and 0 means that no monitor was
  // found.
  return h ? Monitors(Integer(h - 1)) : nullptr;
}

TMonitor* TScreen::MonitorFromRect(const TRect& rect, TMonitorDefaultTo def) {
  const HMONITOR h = vcl::MonitorFromRect(rect, DefaultFlag(def));
  return h ? Monitors(Integer(h - 1)) : nullptr;
}

TMonitor* TScreen::MonitorFromWindow(HWND wnd, TMonitorDefaultTo def) {
  const HMONITOR h = vcl::MonitorFromWindow(wnd, DefaultFlag(def));
  return h ? Monitors(Integer(h - 1)) : nullptr;
}

TRect TScreen::DesktopRect() {
  return rtl::Bounds(GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                     GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN));
}

TFont* TScreen::SystemFont(std::unique_ptr<TFont>& font) {
  const Integer ppi = PixelsPerInch();
  if (!font || fFontPPI != ppi) {
    // A new resolution drops all four fonts, not just the one asked for; the others are made again
    // when they are next wanted. Font pointers returned earlier end with it.
    if (fFontPPI != ppi) {
      fMessageFont.reset();
      fHintFont.reset();
      fIconFont.reset();
      fMenuFont.reset();
      fFontPPI = ppi;
    }
    font = std::make_unique<TFont>();
    font->SetPixelsPerInch(ppi);
    // Scales the height of 11 at 96 pixels per inch, rounding away from zero: at 144 it is (-1584
    // - 95) / 96 = -17, where the exact value is -16.5. Int64 keeps the product from overflowing.
    // A negative height means the size of the characters without the leading.
    font->SetHeight(ppi <= 96 ? -11 : Integer((Int64(ppi) * -11 - 95) / 96));
  }
  return font.get();
}

TFont* TScreen::MessageFont() { return SystemFont(fMessageFont); }
TFont* TScreen::HintFont() { return SystemFont(fHintFont); }
TFont* TScreen::IconFont() { return SystemFont(fIconFont); }
TFont* TScreen::MenuFont() { return SystemFont(fMenuFont); }

TRect TScreen::WorkAreaRect() {
  TRect r;
  SystemParametersInfo(SPI_GETWORKAREA, 0, &r, 0);
  return r;
}

// =============================================================================
// [SECTION] TApplication

TApplication::TApplication(TComponent* owner) : TComponent(owner) {}

TApplication::~TApplication() {
  // The window's procedure calls HintTimer on this object, so the window must not outlive it.
  if (fUtilWindow) DeallocateHWnd(fUtilWindow);
  fUtilWindow = 0;
}

TIcon* TApplication::Icon() {
  if (!fIcon) {
    fIcon = std::make_unique<TIcon>();
    fIcon->LoadSystemIcon(IDI_APPLICATION);
  }
  return fIcon.get();
}

// Takes one message, if there is one, and sees it through. OnMessage comes first, then the
// application events; unless one of them handled it, the mouse tracking, the key handling and the
// normal dispatch follow. True is returned for WM_QUIT as well, so loops inside another loop have
// to look at msg.message.
bool TApplication::ProcessMessage(TMsg& msg) {
  if (!PeekMessage(msg, 0, 0, 0, PM_REMOVE)) return false;
  if (msg.message == WM_QUIT) {
    fTerminated = true;
    return true;
  }
  try {
    bool handled = false;
    if (OnMessage) OnMessage(msg, handled);
    if (!handled) TApplicationEvents::DispatchMessage(msg, handled);
    if (handled) return true;
    if (msg.message == WM_MOUSEMOVE) TrackMouse(msg);
    if (!IsKeyMsg(msg)) {
      TranslateMessage(msg);
      DispatchMessage(msg);
    }
  } catch (...) {
    // An exception from a handler ends here and is reported; the loop that called goes on with the
    // next message.
    HandleException(this);
  }
  FreeDeviceContexts();
  return true;
}

// True means that the key is used up and must not be dispatched. Before the window sees it, the
// control gets it as a CN_ message, which gives shortcuts and dialog keys their turn.
bool TApplication::IsKeyMsg(TMsg& msg) {
  if (msg.message < WM_KEYFIRST || msg.message > WM_KEYLAST) return false;
  if (DragKeyMessage(msg)) return true;
  TWinControl* control = nullptr;
  // The focused window may belong to no control of its own, like an inner window of a system
  // control; the nearest parent window with a control answers for it.
  for (HWND h = msg.hwnd; h && !control; h = GetParent(h)) control = FindControl(h);
  if (!control) return false;
  TMessage m{CN_BASE + msg.message, msg.wParam, msg.lParam, 0};
  control->WindowProc()(m);
  if (m.Result != 0) return true;
  // A handler may have replaced the key, and the changed one is then dispatched normally.
  msg.wParam = m.WParam;
  return false;
}

void TApplication::TrackMouse(const TMsg& msg) {
  TControl* target = FindDragTarget(msg.pt, true);
  if (target == fMouseControl) return;
  TControl* old = fMouseControl;
  fMouseControl = target;
  if (old) old->Perform(CM_MOUSELEAVE, 0, LPARAM(old));
  // The handler of CM_MOUSELEAVE may have destroyed the target, whereupon ForgetControl clears
  // fMouseControl. The comparison keeps the message from going to a control that is gone.
  if (target && fMouseControl == target) target->Perform(CM_MOUSEENTER, 0, LPARAM(target));
}

namespace {

// The idle work of a loop whose queue ran empty: the application's OnIdle,
// the application events' idle, and the actions' updates once both are
// done. True when nobody asks for another turn of idle work.
bool RunIdleWork(TApplication& app) {
  bool done = true;
  try {
    if (app.OnIdle) app.OnIdle(&app, done);
    TApplicationEvents::DispatchIdle(&app, done);
    if (done) app.DoActionIdle();
  } catch (...) {
    app.HandleException(&app);
  }
  return done;
}

}  // namespace

void TApplication::Idle(const TMsg&) {
  bool done = RunIdleWork(*this);
  // Synchronized calls may have posted messages or changed what idle work looks at, so the loop
  // comes round once more instead of waiting.
  if (RunSynchronized()) done = false;
  if (done) WaitMessage();
}

void TApplication::ProcessMessages() {
  TMsg msg;
  for (;;) {
    while (ProcessMessage(msg)) {
      if (msg.message == WM_QUIT) {
        PostQuitMessage(Integer(msg.wParam));
        return;
      }
    }
    // Synchronized calls can post new messages, so the queue is emptied again after them. The
    // method returns when neither has work left; it does no idle work and does not wait.
    if (!RunSynchronized()) return;
  }
}

void TApplication::HandleMessage() {
  TMsg msg;
  if (!ProcessMessage(msg)) Idle(msg);
}

void TApplication::Run() {
  const TMainThreadLoop loop;
  while (!fTerminated) HandleMessage();
}

// Runs until `done` is true. False means that WM_QUIT came first; it is posted again so that the
// outer loop ends too. `done` is asked after each message and again before idle work, so it should
// be cheap and free of side effects.
bool TApplication::RunLoop(const std::function<bool()>& done) {
  const TMainThreadLoop loop;
  TMsg msg;
  for (;;) {
    if (done()) return true;
    if (ProcessMessage(msg)) {
      if (msg.message == WM_QUIT) {
        PostQuitMessage(Integer(msg.wParam));
        return false;
      }
      continue;
    }
    if (RunSynchronized()) continue;
    if (done()) return true;
    if (RunIdleWork(*this)) WaitMessage();
  }
}

bool TApplication::ProcessMessagesUntil(const std::function<bool()>& done, Cardinal timeoutMs) {
  using Clock = std::chrono::steady_clock;
  // The steady clock does not follow changes of the system time, so the limit holds when the clock
  // is set.
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  const TMainThreadLoop loop;
  TMsg msg;
  for (;;) {
    if (done()) return true;
    // The time runs out also while messages keep coming (a window that
    // asks to be painted again at every paint), so that such a loop is
    // reported instead of never returning.
    if (ProcessMessage(msg)) {
      if (msg.message == WM_QUIT) {
        PostQuitMessage(Integer(msg.wParam));
        return done();
      }
      if (Clock::now() >= deadline) return done();
      continue;
    }
    if (RunSynchronized()) {
      if (Clock::now() >= deadline) return done();
      continue;
    }
    if (done()) return true;
    // Idle work runs as in every other loop (actions' updates, OnIdle);
    // a handler that asks for more turns keeps the loop from waiting.
    const bool idleDone = RunIdleWork(*this);
    if (done()) return true;
    const auto now = Clock::now();
    if (now >= deadline) return false;
    // The cast cuts fractions off: 0.4 ms left would become a wait of 0 ms and the loop would spin
    // until the deadline. With the 1 added the wait reaches just past it.
    if (idleDone)
      WaitMessage(Cardinal(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count()) + 1);
  }
}

// Nothing stops at once: fTerminated becomes true when ProcessMessage takes WM_QUIT from the
// queue, and Run ends then.
void TApplication::Terminate() { PostQuitMessage(0); }

void TApplication::ActivateApp(bool active) {
  // Each form passes its own WM_ACTIVATEAPP on to here, so one switch can be reported several
  // times. The first report fires the events, the rest stop here.
  if (fActive == active) return;
  fActive = active;
  if (active) {
    if (OnActivate) OnActivate(this);
    TApplicationEvents::DispatchActivate(this);
  } else {
    if (OnDeactivate) OnDeactivate(this);
    TApplicationEvents::DispatchDeactivate(this);
  }
}

namespace {

// An exception goes to the application's handler and the listeners' (see
// VclAppEvnts.h); shown only when none of them has one.
void ReportAppException(TApplication* app, TObject* sender, const rtl::Exception& e) {
  if (app->OnException) app->OnException(sender, e);
  const bool heard = TApplicationEvents::DispatchException(sender, e);
  if (!app->OnException && !heard) app->ShowException(e);
}

}  // namespace

void TApplication::HandleException(TObject* sender) {
  try {
    // Throws the exception now being handled again, to sort it by type. The method must therefore
    // be called inside a catch block; elsewhere this line ends the program. EAbort is dropped
    // silently, other library exceptions go on as they are, and anything else is wrapped in an
    // rtl::Exception first.
    throw;
  } catch (const rtl::EAbort&) {
  } catch (const rtl::Exception& e) {
    ReportAppException(this, sender, e);
  } catch (const std::exception& e) {
    ReportAppException(this, sender, rtl::Exception(rtl::Utf8ToString(e.what())));
  } catch (...) {
    ReportAppException(this, sender, rtl::Exception{String(SUnknownException)});
  }
}

void TApplication::ShowException(const rtl::Exception& e) {
  if (auto& hook = ShowExceptionHook()) {
    hook(e);
    return;
  }
  std::fprintf(stderr, "%s: %s\n", rtl::StringToUtf8(e.ClassName()).c_str(), rtl::StringToUtf8(e.Message()).c_str());
}

std::function<void(const rtl::Exception&)> TApplication::SetShowExceptionHook(
    std::function<void(const rtl::Exception&)> hook) {
  return std::exchange(ShowExceptionHook(), std::move(hook));
}

bool TApplication::IsShortCut(TMessage& keyMessage) {
  bool handled = false;
  if (OnShortCut) OnShortCut(keyMessage, handled);
  if (!handled) TApplicationEvents::DispatchShortCut(keyMessage, handled);
  if (handled) return true;
  // A modal form disables the main form's window, and with this test the main form's shortcuts
  // rest until it closes.
  return fMainForm && fMainForm->HandleAllocated() && IsWindowEnabled(fMainForm->Handle()) &&
         fMainForm->IsShortCut(keyMessage);
}

// =============================================================================
// [SECTION] TApplication: actions

bool TApplication::ExecuteAction(TBasicAction* action) {
  bool handled = false;
  if (OnActionExecute) OnActionExecute(action, handled);
  if (!handled) TApplicationEvents::DispatchActionExecute(action, handled);
  return handled;
}

bool TApplication::UpdateAction(TBasicAction* action) {
  bool handled = false;
  if (OnActionUpdate) OnActionUpdate(action, handled);
  if (!handled) TApplicationEvents::DispatchActionUpdate(action, handled);
  return handled;
}

// Asks the active form first and the main form second, unless they are the same; a result of
// exactly 1 means taken.
bool TApplication::DispatchAction(UINT msg, TBasicAction* action) {
  TCustomForm* form = Screen ? Screen->ActiveCustomForm() : nullptr;
  if (form && form->Perform(msg, 0, LPARAM(action)) == 1) return true;
  return fMainForm && fMainForm != form && fMainForm->Perform(msg, 0, LPARAM(action)) == 1;
}

void TApplication::DoActionIdle() {
  if (!Screen) return;
  // A form may go (or come) while its actions update.
  std::vector<TCustomForm*> forms;
  for (Integer i = 0; i < Screen->CustomFormCount(); ++i) forms.push_back(Screen->CustomForms(i));
  for (TCustomForm* f : forms) {
    bool alive = false;
    // Looks the form up by its address alone before using it, as the update of an earlier form may
    // have freed it. Forms created meanwhile wait for the next idle turn.
    for (Integer i = 0; i < Screen->CustomFormCount() && !alive; ++i) alive = Screen->CustomForms(i) == f;
    if (alive && f->HandleAllocated() && IsWindowVisible(f->Handle())) f->UpdateActions();
  }
}

// =============================================================================
// [SECTION] TApplication: help

bool TApplication::HelpCommand(Integer command, NativeInt) {
  switch (command) {
    case HELP_CONTEXT:
    case HELP_CONTENTS:
      // Without a help file the answer is false and nothing is opened.
      return !fHelpFile.empty() && rtl::ShellOpenDocument(fHelpFile);
    case HELP_QUIT:
      return true;
    default:
      return false;
  }
}

// =============================================================================
// [SECTION] TApplication: hints

void TApplication::SetHint(StringView value) {
  if (fHint == value) return;
  fHint = String(value);
  if (OnHint) OnHint(this);
  TApplicationEvents::DispatchHint(this);
}

void TApplication::SetShowHint(bool value) {
  if (fShowHint == value) return;
  fShowHint = value;
  if (!value) CancelHint();
}

void TApplication::StartHintTimer(Integer ms) {
  // The hidden window that receives the hint timers is made when the first one is needed; the
  // destructor frees it.
  if (!fUtilWindow) fUtilWindow = AllocateHWnd([this](TMessage& m) { HintTimer(m); });
  SetTimer(fUtilWindow, kHintShowTimer, Cardinal(std::max(ms, 0)));
  fHintTimerOn = true;
}

void TApplication::StopHintTimer() {
  if (fHintTimerOn && fUtilWindow) KillTimer(fUtilWindow, kHintShowTimer);
  fHintTimerOn = false;
}

void TApplication::HintTimer(TMessage& m) {
  if (m.Msg != WM_TIMER) {
    m.Result = DefWindowProc(fUtilWindow, m.Msg, m.WParam, m.LParam);
    return;
  }
  if (m.WParam == kHintHideTimer) {
    KillTimer(fUtilWindow, kHintHideTimer);
    CancelHint();
    return;
  }
  // A window timer repeats until it is killed, while a hint is wanted once for each start.
  StopHintTimer();
  TPoint cursor;
  GetCursorPos(cursor);
  if (fHintControl) ActivateHint(cursor);
}

void TApplication::ActivateHint(TPoint cursorPos) {
  TControl* control = fHintControl;
  // Without a remembered control, the one under the cursor is looked up, then the nearest of its
  // parents that has a hint text.
  if (!control) {
    control = FindDragTarget(cursorPos, true);
    while (control && control->Hint().empty()) control = control->Parent();
  }
  if (!control || !fShowHint || !control->ShowHint()) return;
  THintInfo info;
  info.HintControl = control;
  info.CursorPos = control->ScreenToClient(cursorPos);
  // Places the hint below the cursor: with a cursor height of 32 it starts 21 pixels down.
  info.HintPos = TPoint(cursorPos.X, cursorPos.Y + GetSystemMetrics(SM_CYCURSOR) * 2 / 3);
  info.HintMaxWidth = Screen ? Screen->Width() : 0;
  info.CursorRect = control->ClientRect();
  info.HideTimeout = fHintHidePause;
  info.HintStr = GetShortHint(control->Hint());
  // The control may change the text, the place, the width and the time on show through `info`,
  // which is why these are read from it afterwards. A result other than 0, or an empty text, means
  // no hint.
  if (control->Perform(CM_HINTSHOW, 0, LPARAM(&info)) != 0 || info.HintStr.empty()) return;
  if (!fHintWindow) fHintWindow = new THintWindow(this);
  TRect r = fHintWindow->CalcHintRect(info.HintMaxWidth, info.HintStr);
  r.Offset(info.HintPos.X, info.HintPos.Y);
  fHintWindow->ActivateHint(r, info.HintStr);
  fHintShown = true;
  fHintControl = control;
  if (info.HideTimeout > 0) SetTimer(fUtilWindow, kHintHideTimer, Cardinal(info.HideTimeout));
}

void TApplication::CancelHint() {
  StopHintTimer();
  if (fUtilWindow) KillTimer(fUtilWindow, kHintHideTimer);
  // Only the window is given up; the fHintWindow object stays for the next hint and makes a new
  // window then.
  if (fHintShown && fHintWindow) fHintWindow->ReleaseHandle();
  fHintShown = false;
  fHintControl = nullptr;
}

void TApplication::HintMouseMessage(TControl* control, TMessage& message) {
  if (message.Msg != WM_MOUSEMOVE) {
    // Buttons and the wheel lie in this range of messages; using either takes the hint away.
    if (message.Msg >= WM_LBUTTONDOWN && message.Msg <= WM_MOUSELAST) CancelHint();
    return;
  }
  TControl* hc = control;
  while (hc && hc->Hint().empty()) hc = hc->Parent();
  // The long text is set even where ShowHint is off, so a status line can follow the mouse without
  // any hint window.
  SetHint(hc ? GetLongHint(hc->Hint()) : String());
  if (hc == fHintControl) return;
  // Read before CancelHint clears it. Moving from a control whose hint is on show to the next one
  // uses the short pause, so neighbouring hints follow quickly.
  const bool wasShown = fHintShown;
  CancelHint();
  fHintControl = hc;
  if (hc && fShowHint && hc->ShowHint()) StartHintTimer(wasShown ? fHintShortPause : fHintPause);
}

void TApplication::ForgetControl(TControl* control) {
  if (fHintControl == control) CancelHint();
  if (fMouseControl == control) fMouseControl = nullptr;
  if (fMainForm == control) fMainForm = nullptr;
  if (fHintWindow == control) {
    fHintWindow = nullptr;
    fHintShown = false;
  }
}

// =============================================================================
// [SECTION] Hooks for the control library

void ControlDestroyed(TControl* control) {
  if (Screen) Screen->ForgetControl(control);
  if (Application) Application->ForgetControl(control);
}

void HintMouseMessage(TControl* control, TMessage& message) {
  if (Application) Application->HintMouseMessage(control, message);
}

void ApplicationHandleException(TObject* sender) {
  // Without an application the exception goes on to the caller. Like HandleException, this
  // function must be called inside a catch block.
  if (!Application) throw;
  Application->HandleException(sender);
}

bool IsShortCutMessage(TCustomForm* form, TMessage& keyMessage) {
  if (form && form->IsShortCut(keyMessage)) return true;
  if (!Application) return false;
  bool handled = false;
  if (Application->OnShortCut) Application->OnShortCut(keyMessage, handled);
  if (!handled) TApplicationEvents::DispatchShortCut(keyMessage, handled);
  if (handled) return true;
  TForm* main = Application->MainForm();
  // The main form is left out when it is the form already asked, so that a key is not offered to
  // it twice, and when its window is disabled, as during a modal form.
  return main && main != form && main->HandleAllocated() && IsWindowEnabled(main->Handle()) &&
         main->IsShortCut(keyMessage);
}

// A hint holds two texts split by the first bar: for "Save|Saves the document" this gives "Save"
// and GetLongHint gives "Saves the document". Without a bar both return the whole text.
String GetShortHint(StringView hint) {
  const size_t bar = hint.find(u'|');
  return String(bar == StringView::npos ? hint : hint.substr(0, bar));
}

String GetLongHint(StringView hint) {
  const size_t bar = hint.find(u'|');
  return String(bar == StringView::npos ? hint : hint.substr(bar + 1));
}

// The classes this unit's forms may name in a stream: registered at
// start-up, forgotten at the end.
static std::array<TPersistentClass, 2> FormsStreamedClasses() {
  return {TForm::StaticClass(), TScrollBox::StaticClass()};
}

void InitializeVclForms() {
  // The message tables and classes are registered before the two global objects are made. An
  // existing Screen or Application is kept.
  TCustomForm::RegisterMessages();
  THintWindow::RegisterMessages();
  rtl::RegisterPublishedClass<TScrollingWinControl, TWinControl>();
  rtl::RegisterPublishedClass<TCustomForm, TCustomControl>().Property(u"Caption", &TControl::Caption,
                                                                       &TControl::SetCaption);
  if (!Screen) Screen = new TScreen(nullptr);
  if (!Application) Application = new TApplication(nullptr);
  RegisterClasses(FormsStreamedClasses());
}

void FinalizeVclForms() {
  UnRegisterClasses(FormsStreamedClasses());
  // The application goes before the screen, because forms and controls it owns still report to
  // Screen while they are destroyed. The message tables go after both, as objects being freed may
  // still receive messages.
  rtl::FreeObject(Application);
  Application = nullptr;
  rtl::FreeObject(Screen);
  Screen = nullptr;
  UnregisterMessageHandlers(typeid(THintWindow));
  UnregisterMessageHandlers(typeid(TCustomForm));
  rtl::UnregisterPublishedClass(typeid(TCustomForm));
  rtl::UnregisterPublishedClass(typeid(TScrollingWinControl));
}

}  // namespace vcl
