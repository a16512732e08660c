// TWinControl, the control with a window of its own: its children, its
// window handle, showing, bounds, keys, painting and messages; the custom
// and graphic controls and the control helpers. Alignment, anchors and
// focus order are in VclControlsAlign.cpp and VclControlsFocus.cpp.
//
// Index of this file (each section opens with "// [SECTION]"):
//   TWinControl
//   TWinControl: handles
//   TWinControl: showing
//   TWinControl: bounds
//   TWinControl: keys
//   TWinControl: messages to children
//   TWinControl: painting
//   TCustomControl, TGraphicControl
//   Helpers
#include "platform/vcl/VclControls.h"

#include <algorithm>
#include <unordered_map>

#include "platform/graphics/GfxColorNames.h"
#include "platform/graphics/GfxDC.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclActnList.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclMenus.h"
#include "platform/vcl/VclShortCuts.h"
#include "platform/vcl/VclControlsInternal.h"

namespace vcl {

namespace {

constexpr char16_t SWindowCreate[] = u"Error creating window";

// CreateParams called to know a window's frame only: parents' handles are
// not made for it.
bool gMeasuringParams = false;

// Marks the creation parameters asked for within it as measuring ones; the
// mark before it comes back however the scope ends.
class TMeasuringParamsScope {
 public:
  TMeasuringParamsScope() { gMeasuringParams = true; }
  ~TMeasuringParamsScope() { gMeasuringParams = fWas; }
  TMeasuringParamsScope(const TMeasuringParamsScope&) = delete;
  TMeasuringParamsScope& operator=(const TMeasuringParamsScope&) = delete;

 private:
  // Initialised before the constructor's body sets the flag, so it holds the earlier value, and
  // scopes can nest.
  bool fWas = gMeasuringParams;
};

// The range ends before the wheel message, whose coordinates are relative to the screen and would
// not fit the translation to a child that WndProc does.
bool ForwardsToChild(UINT msg) { return msg >= WM_MOUSEFIRST && msg <= WM_MBUTTONDBLCLK; }

}  // namespace

// =============================================================================
// [SECTION] TWinControl

TWinControl::TWinControl(TComponent* owner) : TControl(owner), fPadding(new TPadding(this)), fBrush(new TBrush) {
  fBrush->SetColor(fColor);
}

namespace {

// Takes the item out of the list, searched from the end: a parent freeing
// its controls lets them go last first, so each is found at once.
template <class T>
void EraseLast(std::vector<T*>& list, const T* item) {
  const auto it = std::find(list.rbegin(), list.rend(), item);
  // The base of a reverse iterator points one element further on, so the iterator is advanced
  // first to get the same element. A missing item leaves the list as it is.
  if (it != list.rend()) list.erase(std::next(it).base());
}

}  // namespace

TWinControl::~TWinControl() {
  Destroying();
  if (gStyleEngineEntry.ControlDestroyed) gStyleEngineEntry.ControlDestroyed(this);
  // Focus and parent are given up while the object still has its lists, padding and brush, since
  // both steps call back into it.
  if (fParent) {
    RemoveFocus(true);
    SetParent(nullptr);
  }
  if (fHandle) {
    // The window goes without reaching this half-destroyed object.
    const HWND h = fHandle;
    vcl::SetWindowProc(h, nullptr);
    HandleMap().erase(h);
    fHandle = 0;
    vcl::DestroyWindow(h);
  }
  // Last first, which suits the search order of EraseLast. The loop relies on SetParent(nullptr)
  // taking the child out of fControls; a child left in the list would be freed twice.
  while (!fControls.empty()) {
    TControl* instance = fControls.back();
    instance->SetParent(nullptr);
    rtl::FreeObject(instance);
  }
  delete fPadding;
  delete fBrush;
}

TControl* TWinControl::Controls(Integer index) const {
  if (index < 0 || index >= ControlCount())
    throw rtl::EListError(rtl::Format(rtl::SListIndexError, {index}));
  return fControls[size_t(index)];
}

void TWinControl::InsertControl(TControl* control) {
  // The link to the parent and the lists come first, so handlers of the messages below already
  // find the control in place. The parent's colour, font, hint and reading order settings are
  // passed on only where the control follows them. Its window is made before AlignControl places
  // it.
  control->fParent = this;
  fControls.push_back(control);
  auto* wc = dynamic_cast<TWinControl*>(control);
  if (wc) fTabList.push_back(wc);
  if (control->fParentColor) control->Perform(CM_PARENTCOLORCHANGED);
  if (control->fParentFont) control->Perform(CM_PARENTFONTCHANGED);
  if (control->fParentShowHint) control->Perform(CM_PARENTSHOWHINTCHANGED);
  if (control->fParentBiDiMode) control->Perform(CM_PARENTBIDIMODECHANGED);
  Perform(CM_CONTROLLISTCHANGE, WPARAM(control), 1);
  if (wc) wc->UpdateControlState();
  else control->Invalidate();
  AlignControl(control);
}

void TWinControl::RemoveControl(TControl* control) {
  // Announced while the control is still listed; the last parameter is 0 here and 1 on insertion.
  Perform(CM_CONTROLLISTCHANGE, WPARAM(control), 0);
  auto* wc = dynamic_cast<TWinControl*>(control);
  if (wc) {
    // Focus and window go while the control still has its parent, because the form is found by way
    // of the parent chain.
    wc->RemoveFocus(true);
    wc->DestroyHandle();
    EraseLast(fTabList, wc);
  } else {
    control->Invalidate();
  }
  EraseLast(fControls, control);
  control->fParent = nullptr;
  // The remaining children close the gap, unless this control is being destroyed and its layout no
  // longer matters.
  if (!ComponentState().Contains(csDestroying)) Realign();
}

// The control counts as containing itself; a null control gives false.
bool TWinControl::ContainsControl(TControl* control) const {
  for (TControl* c = control; c; c = c->fParent)
    if (c == this) return true;
  return false;
}

// Walks the children from the back of the list, so the topmost of overlapping ones wins. Window
// children are tried only on request, and then before the graphic ones, because their windows lie
// above anything drawn on the parent. A control can refuse a point within its bounds by answering
// CM_HITTEST with 0; the point is passed in its own coordinates.
TControl* TWinControl::ControlAtPos(TPoint pos, bool allowDisabled, bool allowWinControls) {
  auto hit = [&](TControl* c) {
    return c->fVisible && (allowDisabled || c->fEnabled) && c->BoundsRect().Contains(pos) &&
           c->Perform(CM_HITTEST, 0, MakeLParam(pos.X - c->fLeft, pos.Y - c->fTop)) != 0;
  };
  if (allowWinControls)
    for (auto it = fControls.rbegin(); it != fControls.rend(); ++it)
      if (dynamic_cast<TWinControl*>(*it) && hit(*it)) return *it;
  for (auto it = fControls.rbegin(); it != fControls.rend(); ++it)
    if (!dynamic_cast<TWinControl*>(*it) && hit(*it)) return *it;
  return nullptr;
}

TControl* TWinControl::FindChildControl(StringView name) const {
  for (TControl* c : fControls)
    if (rtl::SameText(c->Name(), name)) return c;
  return nullptr;
}

void TWinControl::GetChildren(const TGetChildProc& proc, TComponent* root) {
  for (TControl* c : fControls)
    if (c->Owner() == root) proc(c);
}

void TWinControl::SetChildOrder(TComponent* child, Integer order) {
  auto* c = dynamic_cast<TControl*>(child);
  if (!c || c->fParent != this) return;
  std::erase(fControls, c);
  // Clamped after the removal, so the upper limit means last: with three children an order of 5
  // becomes 2.
  order = std::clamp<Integer>(order, 0, Integer(fControls.size()));
  fControls.insert(fControls.begin() + order, c);
}

// =============================================================================
// [SECTION] TWinControl: handles

HWND TWinControl::Handle() {
  // The window is made on first use, and the parent's window before it, since a child window
  // cannot exist without one.
  if (!fHandle) {
    if (fParent) fParent->HandleNeeded();
    CreateHandle();
  }
  return fHandle;
}

void TWinControl::SetParentWindow(HWND value) {
  // A control with a parent control takes its window from there, so the setting is ignored. A live
  // window moved to another host is only attached anew and keeps its handle; otherwise it is
  // destroyed, and UpdateControlState makes a new one if the new host allows it.
  if (fParent || fParentWindow == value) return;
  if (fHandle && value) {
    vcl::SetParent(fHandle, value);
    fParentWindow = value;
    return;
  }
  DestroyHandle();
  fParentWindow = value;
  UpdateControlState();
}

bool TWinControl::MeasuringParams() { return gMeasuringParams; }

void TWinControl::CreateParams(TCreateParams& params) {
  params = TCreateParams();
  params.Caption = fText;
  params.Style = WS_CHILD | WS_CLIPSIBLINGS;
  if (fControlStyle.Contains(csAcceptsControls)) params.Style |= WS_CLIPCHILDREN;
  if (!fEnabled) params.Style |= WS_DISABLED;
  if (fTabStop) params.Style |= WS_TABSTOP;
  if (fBorderStyle == bsSingle) params.ExStyle |= WS_EX_CLIENTEDGE;
  if (UseRightToLeftReading()) params.ExStyle |= WS_EX_RTLREADING;
  params.X = fLeft;
  params.Y = fTop;
  params.Width = fWidth;
  params.Height = fHeight;
  // While only the frame is being measured, the parent's handle is read as it is, even 0. Asking
  // through Handle() would create the windows of the whole parent chain.
  if (fParent) params.WndParent = gMeasuringParams ? fParent->fHandle : fParent->Handle();
  else params.WndParent = fParentWindow;
  params.WindowClassStyle = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  params.WinClassName = ClassName();
}

void TWinControl::CreateWindowHandle(const TCreateParams& params) {
  TWindowCreateInfo info;
  info.ExStyle = params.ExStyle;
  info.ClassName = params.WinClassName;
  info.ClassStyle = params.WindowClassStyle;
  info.ClassCursor = params.WindowClassCursor;
  info.WindowName = params.Caption;
  // The window starts hidden whatever the style asks for; it appears when UpdateShowing sends
  // CM_SHOWINGCHANGED, by which time its children are ready.
  info.Style = params.Style & ~WS_VISIBLE;
  info.X = params.X;
  info.Y = params.Y;
  info.Width = params.Width;
  info.Height = params.Height;
  info.Parent = params.WndParent;
  info.Param = params.Param;
  // The window procedure holds a plain pointer to this control, which is why the destructor
  // detaches it before destroying the window.
  info.WndProc = [this](HWND h, UINT msg, WPARAM w, LPARAM l) { return MainWndProc(h, msg, w, l); };
  const HWND h = CreateWindowEx(info);
  if (!h) {
    fHandle = 0;
    throw rtl::EInvalidOperation(String(SWindowCreate));
  }
  // MainWndProc has normally stored both already, as messages arrive while CreateWindowEx is still
  // running. Storing them again does no harm.
  fHandle = h;
  HandleMap()[h] = this;
}

void TWinControl::CreateWnd() {
  TCreateParams params;
  CreateParams(params);
  // Checked before the system is asked, so the error names the control that lacks a parent instead
  // of reporting a bare creation failure.
  if ((params.Style & WS_CHILD) && params.WndParent == 0)
    throw rtl::EInvalidOperation(rtl::Format(rtl::SParentRequired, {Name()}));
  CreateWindowHandle(params);
}

void TWinControl::CreateHandle() {
  if (fHandle) return;
  // The state stays set for the length of CreateWnd and is taken back on both ways out.
  fControlState.Include(csCreating);
  try {
    CreateWnd();
  } catch (...) {
    fControlState.Exclude(csCreating);
    throw;
  }
  fControlState.Exclude(csCreating);
  SetZOrderOfHandle();
  // A window of its own gets the client area its frame leaves, which may
  // not be the one its children were aligned in (a frame or a style
  // changed while it had no window): they are aligned in the real one.
  if (!fParent) Realign();
}

void TWinControl::SetZOrderOfHandle() {
  if (!fParent || !fHandle) return;
  // Above every earlier sibling window, below the later ones: the nearest
  // later one is the last met walking from the back (a control brought to
  // the front lies there).
  const auto& list = fParent->fControls;
  // With the children A, this, C and D the walk meets D and then C, so the window goes directly
  // behind C. Siblings without a window are passed over, and with none found the window goes to
  // the top.
  TWinControl* below = nullptr;
  for (auto it = list.rbegin(); it != list.rend() && *it != this; ++it)
    if (auto* wc = dynamic_cast<TWinControl*>(*it); wc && wc->fHandle) below = wc;
  SetWindowPos(fHandle, below ? below->fHandle : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TWinControl::DestroyChildHandles() {
  // Each child tears down its own window through DestroyHandle before the parent's goes. Left to
  // the system, the children's windows would vanish with the parent's without their DestroyWnd
  // being run.
  for (TWinControl* c : fTabList) c->DestroyHandle();
}

void TWinControl::DestroyHandle() {
  if (!fHandle) return;
  DestroyChildHandles();
  fControlState.Include(csDestroyingHandle);
  try {
    DestroyWnd();
  } catch (...) {
    fControlState.Exclude(csDestroyingHandle);
    throw;
  }
  fControlState.Exclude(csDestroyingHandle);
}

void TWinControl::DestroyWnd() { DestroyWindowHandle(); }

void TWinControl::DestroyWindowHandle() {
  // The handle is copied because WMNCDestroy clears fHandle while DestroyWindow is running. The
  // steps after it then repeat that clean-up, and cover a window that did not get as far as that
  // message.
  const HWND h = fHandle;
  if (!h) return;
  vcl::DestroyWindow(h);
  HandleMap().erase(h);
  fHandle = 0;
  fShowing = false;
}

void TWinControl::RecreateWnd() {
  // Without a window there is nothing to rebuild; the next CreateParams reads the current settings
  // anyway.
  if (fHandle) Perform(CM_RECREATEWND);
}

void TWinControl::CMRecreateWnd(TMessage& m) {
  // The focus comes back to the control inside that had it.
  TWinControl* focused = FindControl(GetFocus());
  if (!ContainsControl(focused)) focused = nullptr;
  fControlState.Include(csRecreating);
  try {
    DestroyHandle();
    UpdateControlState();
  } catch (...) {
    fControlState.Exclude(csRecreating);
    throw;
  }
  fControlState.Exclude(csRecreating);
  // The handle is tested because UpdateControlState makes windows only for controls that show, so
  // the focused one may have none now.
  if (focused && focused->fHandle) vcl::SetFocus(focused->fHandle);
  m.Result = 0;
}

LRESULT TWinControl::MainWndProc(HWND wnd, UINT msg, WPARAM w, LPARAM l) {
  // The first messages come before CreateWindowEx has returned. Taking the handle from them lets
  // handlers use it during creation.
  if (!fHandle) {
    fHandle = wnd;
    HandleMap()[wnd] = this;
  }
  TMessage m{msg, w, l, 0};
  try {
    WindowProc()(m);
  } catch (...) {
    // An exception must not travel through the system's code that called this procedure, so it is
    // reported here and the result so far is returned.
    ApplicationHandleException(this);
  }
  return m.Result;
}

void TWinControl::WMNCDestroy(TMessage& m) {
  // The default handling needs fHandle, so it comes before the handle is cleared. This also covers
  // a window the system destroys along with its parent, without DestroyWindowHandle being called.
  DefaultHandler(m);
  if (fHandle) HandleMap().erase(fHandle);
  fHandle = 0;
  fShowing = false;
}

void TWinControl::DefaultHandler(TMessage& message) {
  switch (message.Msg) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      // A child asks for its colours: the child control answers them
      // itself (the reflected CN_CTLCOLOR* message).
      if (TWinControl* child = FindControl(HWND(message.LParam)); child && child != this) {
        message.Result = child->Perform(CN_BASE + message.Msg, message.WParam, message.LParam);
        return;
      }
      message.Result = 0;
      return;
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
      // The text lives in the control, so it is answered from there and not from the window.
      TControl::DefaultHandler(message);
      return;
    case WM_SETTEXT:
      // The control stores the text first, then the window gets it as well to keep its caption the
      // same.
      TControl::DefaultHandler(message);
      if (fHandle) DefWindowProc(fHandle, message.Msg, message.WParam, message.LParam);
      return;
    case WM_PRINTCLIENT: {
      // The client area and the graphic children into the given device
      // context (a child asked for what lies under it); with
      // PRF_CHECKVISIBLE (1) only while visible.
      HDC dc = reinterpret_cast<HDC>(message.WParam);
      // A Result that is already 1 on entry skips the drawing here and goes to the system's
      // default handling.
      if (message.Result != 1 && dc && (!(Cardinal(message.LParam) & 0x00000001u) || fVisible)) {
        PaintWindow(dc);
        PaintControls(dc, nullptr);
        message.Result = 0;
        return;
      }
      if (fHandle) message.Result = DefWindowProc(fHandle, message.Msg, message.WParam, message.LParam);
      return;
    }
    default:
      if (fHandle) message.Result = DefWindowProc(fHandle, message.Msg, message.WParam, message.LParam);
      else TControl::DefaultHandler(message);
  }
}

void TWinControl::WndProc(TMessage& message) {
  // The style engine comes before everything else, and a true answer ends the message here.
  if (gStyleEngineEntry.HandleMessage && gStyleEngineEntry.HandleMessage(this, message)) return;
  switch (message.Msg) {
    case WM_SETFOCUS:
      // The form may refuse the focus, in which case the message is dropped. The loss of focus is
      // likewise dropped while csFocusing is set.
      if (TCustomForm* form = GetParentForm(this); form && !form->SetFocusedControl(this)) return;
      break;
    case WM_KILLFOCUS:
      if (fControlState.Contains(csFocusing)) return;
      break;
    default:
      break;
  }
  if (ForwardsToChild(message.Msg) && fHandle) {
    // Mouse messages of graphic children (or the capturing one).
    TControl* target = nullptr;
    // With the mouse captured by this window the position no longer counts: the message goes to
    // the capturing child, or to this control when the capture is its own. Without capture the
    // graphic child under the pointer gets it; disabled ones are passed over, so the mouse reaches
    // this control through them.
    if (GetCapture() == fHandle) {
      if (gCaptureControl && gCaptureControl->fParent == this) target = gCaptureControl;
    } else {
      target = ControlAtPos(TPoint(XFromLParam(message.LParam), YFromLParam(message.LParam)), false);
    }
    if (target) {
      // The child receives its own coordinates: a point at (50, 30) over a child at (40, 20)
      // arrives as (10, 10).
      const TPoint p(XFromLParam(message.LParam) - target->fLeft, YFromLParam(message.LParam) - target->fTop);
      message.Result = target->Perform(message.Msg, message.WParam, MakeLParam(p.X, p.Y));
      return;
    }
  }
  TControl::WndProc(message);
}

// =============================================================================
// [SECTION] TWinControl: showing

bool TWinControl::Showing() const {
  // The own flag is not enough. Hiding a parent does not clear fShowing in its children, so the
  // answer is taken from the whole chain.
  if (!fShowing || !fHandle) return false;
  return !fParent || fParent->Showing();
}

void TWinControl::UpdateControlState() {
  TWinControl* c = this;
  while (c->fParent) {
    c = c->fParent;
    if (!c->Showing()) {
      // A hidden parent: nothing shows, but a window that shows goes.
      if (fHandle && fShowing && !fVisible) UpdateShowing();
      return;
    }
  }
  // The chain has to end in a form or in a control with a foreign parent window; any other root
  // has no place on the screen, and no window is made.
  if (dynamic_cast<TCustomForm*>(c) || c->fParentWindow) UpdateShowing();
}

void TWinControl::UpdateShowing() {
  const bool show = fVisible && !fControlState.Contains(csReadingState) &&
                    !ComponentState().Contains(csDestroying);
  // Handles are made from the parent down, but a child is shown before its parent, so the finished
  // contents appear together. The children are walked in a copy of the list, since showing them
  // can change it.
  if (show) {
    if (!fHandle) CreateHandle();
    for (TWinControl* child : std::vector<TWinControl*>(fTabList)) child->UpdateShowing();
  }
  if (fHandle && fShowing != show) {
    // Set before the message because CMShowingChanged reads it to choose between showing and
    // hiding; put back if a handler throws, so the next call tries again.
    fShowing = show;
    try {
      Perform(CM_SHOWINGCHANGED);
    } catch (...) {
      fShowing = !show;
      throw;
    }
  }
}

void TWinControl::CMShowingChanged(TMessage& m) {
  if (fHandle)
    SetWindowPos(fHandle, 0, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE |
                     (fShowing ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
  m.Result = 0;
}

void TWinControl::CMVisibleChanged(TMessage& m) {
  // The focus is taken away before the window is hidden; the same order holds for disabling below.
  if (!fVisible && fParent) RemoveFocus(false);
  UpdateControlState();
  m.Result = 0;
}

void TWinControl::CMEnabledChanged(TMessage& m) {
  if (!fEnabled && fParent) RemoveFocus(false);
  if (fHandle) EnableWindow(fHandle, fEnabled);
  Invalidate();
  m.Result = 0;
}

void TWinControl::SetBorderStyle(TBorderStyle value) {
  if (fBorderStyle == value) return;
  fBorderStyle = value;
  Perform(CM_BORDERCHANGED);
}

void TWinControl::CMBorderChanged(TMessage& m) {
  // The border is part of the creation style, so an existing window has to be made again. Without
  // one only the measured frame changes, and with it the area for the children.
  if (fHandle) {
    RecreateWnd();
  } else {
    Realign();
  }
  m.Result = 0;
}

// =============================================================================
// [SECTION] TWinControl: bounds

TRect TWinControl::ClientRect() {
  if (fHandle) {
    TRect r;
    GetClientRect(fHandle, r);
    return r;
  }
  // Without a window the client area is worked out from the styles the window would get, so
  // children can be laid out before it exists. The measuring scope keeps CreateParams from
  // creating the parent's window.
  TCreateParams params;
  {
    const TMeasuringParamsScope measuring;
    CreateParams(params);
  }
  TRect frame(0, 0, 0, 0);
  AdjustWindowRectEx(frame, params.Style, false, params.ExStyle);
  // The frame around an empty rectangle has a negative left and top. With (-2, -2, 2, 2) a width
  // of 100 leaves 100 - 2 - 2 = 96. The menu bar's height depends on this width, so it is added
  // only afterwards.
  const Integer width = std::max(0, fWidth + frame.Left - frame.Right);
  frame.Top -= MenuBarHeightFor(width);
  return TRect(0, 0, width, std::max(0, fHeight + frame.Top - frame.Bottom));
}

TPoint TWinControl::ClientOrigin() {
  if (fHandle) {
    TPoint p(0, 0);
    vcl::ClientToScreen(fHandle, p);
    return p;
  }
  TCreateParams params;
  {
    const TMeasuringParamsScope measuring;
    CreateParams(params);
  }
  TRect frame(0, 0, 0, 0);
  AdjustWindowRectEx(frame, params.Style, false, params.ExStyle);
  frame.Top -= MenuBarHeightFor(std::max(0, fWidth + frame.Left - frame.Right));
  // The frame's left is negative, so subtracting it moves inwards: a control at 10 with a frame of
  // 2 has its client area at 12. The parents' origins are added up to the topmost control.
  TPoint p(fLeft - frame.Left, fTop - frame.Top);
  if (fParent) p = p + fParent->ClientOrigin();
  return p;
}

void TWinControl::SetBounds(Integer left, Integer top, Integer width, Integer height) {
  width = std::max(0, width);
  height = std::max(0, height);
  // A refused size keeps the old one, but the move still takes place.
  if (!CanResize(width, height)) {
    width = fWidth;
    height = fHeight;
  }
  // Unchanged bounds end here. This stops the endless round of parent and child answering each
  // other's alignment requests.
  if (left == fLeft && top == fTop && width == fWidth && height == fHeight) return;
  const TRect oldClient = ClientRect();
  // With a window the fields are not set here: SetWindowPos leads to WM_WINDOWPOSCHANGED, and
  // UpdateBounds reads back what the window really got. A minimised window would report its
  // minimised place, so the bounds are then stored directly, as they are without a window.
  if (fHandle && !IsIconic(fHandle)) {
    SetWindowPos(fHandle, 0, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    fLeft = left;
    fTop = top;
    fWidth = width;
    fHeight = height;
    const TRect nowClient = ClientRect();
    // Children depend on the client area alone, so a mere move lays nothing out.
    if (nowClient.Size() != oldClient.Size()) {
      Realign();
      if (!ComponentState().Contains(csLoading)) Resize();
    }
  }
  // The anchors are recorded before the parent is asked to align, so that the layout starts from
  // the new bounds and does not pull the control back to the old ones.
  UpdateAnchorRules();
  RequestAlign();
}

void TWinControl::UpdateBounds() {
  if (!fHandle) return;
  TRect r;
  GetWindowRect(fHandle, r);
  // A popup window, and a child window taken out of its parent's window,
  // lie on the screen: their bounds are screen coordinates, as SetWindowPos
  // takes them.
  const bool child = GetWindowLong(fHandle, GWL_STYLE) & WS_CHILD;
  const bool onScreen = child ? !vcl::GetParent(fHandle) : (GetWindowLong(fHandle, GWL_STYLE) & WS_POPUP) != 0;
  // The window rectangle is in screen coordinates. It is turned into those of the parent control's
  // window, or of the foreign parent window for a control without a parent control.
  if (fParent && fParent->fHandle && !onScreen) {
    TPoint p = r.TopLeft();
    vcl::ScreenToClient(fParent->fHandle, p);
    r = rtl::Bounds(p.X, p.Y, r.Width(), r.Height());
  } else if (HWND owner = vcl::GetParent(fHandle); owner && (GetWindowLong(fHandle, GWL_STYLE) & WS_CHILD)) {
    TPoint p = r.TopLeft();
    vcl::ScreenToClient(owner, p);
    r = rtl::Bounds(p.X, p.Y, r.Width(), r.Height());
  }
  const bool sized = r.Width() != fWidth || r.Height() != fHeight;
  // The fields are set before Realign and Resize, whose handlers read them.
  fLeft = r.Left;
  fTop = r.Top;
  fWidth = r.Width();
  fHeight = r.Height();
  if (sized) {
    Realign();
    if (!ComponentState().Contains(csLoading)) Resize();
  }
}

void TWinControl::WMWindowPosChanged(TMessage& m) {
  // The bounds are current before the default handling, which sends WM_SIZE and WM_MOVE in turn;
  // their handlers then find them already up to date.
  UpdateBounds();
  DefaultHandler(m);
}

void TWinControl::WMSize(TMessage& m) {
  const TSize outer(fWidth, fHeight);
  UpdateBounds();
  // The client area changed inside a frame of the same size (a form's menu
  // bar came, went or took another row): the children are aligned in the
  // new one, as UpdateBounds does for a new size of the frame.
  if (fHandle && TSize(fWidth, fHeight) == outer) Realign();
  m.Result = 0;
}

void TWinControl::WMMove(TMessage& m) {
  UpdateBounds();
  m.Result = 0;
}

// =============================================================================
// [SECTION] TWinControl: keys

void TWinControl::KeyDown(Word& key, TShiftState shift) {
  if (OnKeyDown) OnKeyDown(this, key, shift);
}

void TWinControl::KeyUp(Word& key, TShiftState shift) {
  if (OnKeyUp) OnKeyUp(this, key, shift);
}

void TWinControl::KeyPress(rtl::Char& key) {
  if (OnKeyPress) OnKeyPress(this, key);
}

namespace {

// Offers a key to the popup menus of the control and of its parents in turn,
// nearest first, as a shortcut: the first menu with an enabled item of that
// shortcut runs it. The menu learns the control it hangs on as its popup
// component first, as a right click on that control would tell it, so the
// item acts on the control the key was pressed in.
bool IsPopupMenuShortCut(TWinControl* control, TMessage& keyMessage) {
  const TShortCut shortCut = ShortCutFromMessage(keyMessage);
  if (shortCut == scNone) return false;
  for (TWinControl* c = control; c; c = c->Parent()) {
    // A menu without the shortcut is passed over before its popup component is touched.
    TPopupMenu* menu = c->PopupMenu();
    if (!menu || !menu->FindItem(shortCut, fkShortCut)) continue;
    menu->SetPopupComponent(c);
    if (menu->IsShortCut(keyMessage)) return true;
  }
  return false;
}

}  // namespace

// The form's preview is missing here, unlike in DoKeyUp and DoKeyPress, because CNKeyDown has
// already offered the key to the form.
bool TWinControl::DoKeyDown(TMessage& m) {
  if (fControlStyle.Contains(csNoStdEvents)) return false;
  Word key = Word(m.WParam);
  KeyDown(key, KeyDataToShiftState(m.LParam));
  // A handler may exchange the key, and the changed one goes on to the default handling. Setting
  // it to 0 uses it up: the result is true and nothing more is done.
  m.WParam = key;
  return key == 0;
}

bool TWinControl::DoKeyUp(TMessage& m) {
  Word key = Word(m.WParam);
  const TShiftState shift = KeyDataToShiftState(m.LParam);
  TCustomForm* form = GetParentForm(this);
  if (form && form != this && form->KeyPreview()) {
    static_cast<TWinControl*>(form)->KeyUp(key, shift);
    // A key the form has used up does not reach the control's own event.
    if (key == 0) return true;
  }
  if (!fControlStyle.Contains(csNoStdEvents)) KeyUp(key, shift);
  m.WParam = key;
  return key == 0;
}

bool TWinControl::DoKeyPress(TMessage& m) {
  rtl::Char ch = rtl::Char(m.WParam);
  TCustomForm* form = GetParentForm(this);
  if (form && form != this && form->KeyPreview()) {
    static_cast<TWinControl*>(form)->KeyPress(ch);
    if (ch == 0) return true;
  }
  if (!fControlStyle.Contains(csNoStdEvents)) KeyPress(ch);
  m.WParam = ch;
  return ch == 0;
}

void TWinControl::WMKeyDown(TMessage& m) {
  if (!DoKeyDown(m)) DefaultHandler(m);
}

void TWinControl::WMSysKeyDown(TMessage& m) {
  if (!DoKeyDown(m)) DefaultHandler(m);
}

void TWinControl::WMKeyUp(TMessage& m) {
  if (!DoKeyUp(m)) DefaultHandler(m);
}

void TWinControl::WMSysKeyUp(TMessage& m) {
  if (!DoKeyUp(m)) DefaultHandler(m);
}

void TWinControl::WMChar(TMessage& m) {
  if (!DoKeyPress(m)) DefaultHandler(m);
}

void TWinControl::CNKeyDown(TMessage& m) {
  // 1 means the key is used up, so each early return below ends its way. Only the last line lets
  // it go on to the normal key message.
  m.Result = 1;
  Word key = Word(m.WParam);
  const TShiftState shift = KeyDataToShiftState(m.LParam);
  TCustomForm* form = GetParentForm(this);
  // 1. The form sees the key first when it asks to.
  if (form && form != this && form->KeyPreview()) {
    static_cast<TWinControl*>(form)->KeyDown(key, shift);
    if (key == 0) return;
    // A key changed by the form is written back, so that the shortcuts below are looked up with
    // it.
    m.WParam = key;
  }
  // 2. Shortcuts of the popup menus of the control and its parents, then of
  // the form (its menu and action lists) and the application.
  if (IsPopupMenuShortCut(this, m) || IsShortCutMessage(form, m)) return;
  // 3. The parents.
  if (Perform(CM_CHILDKEY, key, LPARAM(this)) != 0) return;
  // 4. Dialog keys the control does not want go to the form.
  LRESULT mask = 0;
  switch (key) {
    case VK_TAB: mask = DLGC_WANTTAB; break;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN: mask = DLGC_WANTARROWS; break;
    case VK_RETURN:
    case VK_EXECUTE:
    case VK_ESCAPE:
    case VK_CANCEL: mask = DLGC_WANTALLKEYS; break;
    default: break;
  }
  // The form gets a dialog key only if the control claims it in neither way: through
  // CM_WANTSPECIALKEY or through its dialog code. A control that answers DLGC_WANTTAB, for
  // example, keeps Tab for itself, while for others the form can act on it.
  if (mask && Perform(CM_WANTSPECIALKEY, key) == 0 && (Perform(WM_GETDLGCODE) & mask) == 0 && form &&
      form->Perform(CM_DIALOGKEY, key, m.LParam) != 0)
    return;
  m.Result = 0;
}

void TWinControl::CNChar(TMessage& m) {
  m.Result = 0;
  // A control that takes characters as input keeps them; otherwise typing a letter could trigger
  // an accelerator. CNSysChar has no such test, so Alt with a letter reaches the form from an
  // input control too.
  if ((Perform(WM_GETDLGCODE) & DLGC_WANTCHARS) != 0) return;
  if (TCustomForm* form = GetParentForm(this); form && form->Perform(CM_DIALOGCHAR, m.WParam, m.LParam) != 0)
    m.Result = 1;
}

void TWinControl::CNSysChar(TMessage& m) {
  m.Result = 0;
  if (TCustomForm* form = GetParentForm(this); form && form->Perform(CM_DIALOGCHAR, m.WParam, m.LParam) != 0)
    m.Result = 1;
}

void TWinControl::CMChildKey(TMessage& m) {
  // The same message climbs from parent to parent until one does not pass it on, and the result
  // set there comes back to CNKeyDown.
  if (fParent) fParent->WindowProc()(m);
}

void TWinControl::CMDialogKey(TMessage& m) { Broadcast(m); }
void TWinControl::CMDialogChar(TMessage& m) { Broadcast(m); }

void TWinControl::WMMouseWheel(TMessage& m) {
  TPoint p(XFromLParam(m.LParam), YFromLParam(m.LParam));
  // The control's own wheel handling goes first. Only a result of 0 leaves the message to the
  // default handling, which passes it to the parent window.
  m.Result = Perform(CM_MOUSEWHEEL, m.WParam, m.LParam);
  if (m.Result == 0) DefaultHandler(m);
  (void)p;
}

// Over its own client area: the screen's cursor, else the cursor of the
// control under the pointer, else its own; crDefault everywhere leaves it
// to the parent and the window's class.
void TWinControl::WMSetCursor(TMessage& m) {
  // The message also arrives from child windows, whose default handling asks the parent first.
  // Comparing the handle keeps this control's cursor from replacing theirs. The hit code is read
  // as a signed value since some codes are negative.
  if (HWND(m.WParam) == fHandle && SmallInt(LoWord(NativeUInt(m.LParam))) == HTCLIENT) {
    TCursor cursor = Screen ? Screen->Cursor() : crDefault;
    if (cursor == crDefault) {
      TPoint p;
      GetCursorPos(p);
      if (TControl* control = ControlAtPos(ScreenToClient(p), false)) cursor = control->Cursor();
      if (cursor == crDefault) cursor = fCursor;
    }
    if (cursor != crDefault) {
      vcl::SetCursor(CursorShape(cursor));
      // 1 tells the system that the cursor is set, so the window's class does not change it again.
      m.Result = 1;
      return;
    }
  }
  DefaultHandler(m);
}

// =============================================================================
// [SECTION] TWinControl: messages to children

void TWinControl::Broadcast(TMessage& message) {
  // Runs over a copy, as a handler may add or remove children. The first child to give a result
  // other than 0 ends the round.
  for (TControl* c : std::vector<TControl*>(fControls)) {
    c->WindowProc()(message);
    if (message.Result != 0) return;
  }
}

void TWinControl::NotifyControls(UINT msg) {
  TMessage m{msg, 0, 0, 0};
  Broadcast(m);
}

// =============================================================================
// [SECTION] TWinControl: painting

void TWinControl::Invalidate() { Perform(CM_INVALIDATE); }

void TWinControl::CMInvalidate(TMessage& m) {
  // An opaque control paints its whole area itself, so its background is not erased first, which
  // avoids flicker.
  if (fHandle) InvalidateRect(fHandle, nullptr, !fControlStyle.Contains(csOpaque));
  m.Result = 0;
}

void TWinControl::Update() {
  if (fHandle) UpdateWindow(fHandle);
}

void TWinControl::Repaint() {
  Invalidate();
  Update();
}

void TWinControl::WMPaint(TMessage& m) { PaintHandler(m); }

void TWinControl::PaintHandler(TMessage& m) {
  if (!fHandle) return;
  if (HDC given = reinterpret_cast<HDC>(m.WParam)) {
    // Painted into a device context of the caller's.
    PaintWindow(given);
    PaintControls(given, nullptr);
    m.Result = 0;
    return;
  }
  TPaintStruct ps;
  // BeginPaint marks the window as painted. EndPaint has to follow in any case, hence also on the
  // exception's way out.
  HDC dc = BeginPaint(fHandle, ps);
  try {
    PaintWindow(dc);
    PaintControls(dc, nullptr);
  } catch (...) {
    EndPaint(fHandle, ps);
    throw;
  }
  EndPaint(fHandle, ps);
  m.Result = 0;
}

void TWinControl::PaintWindow(HDC dc) {
  if (gStyleEngineEntry.PaintControl && gStyleEngineEntry.PaintControl(this, dc)) return;
  // Given straight to the default handling and not sent through WindowProc, which would lead back
  // to WMPaint and so on without end.
  TMessage m{WM_PAINT, WPARAM(dc), 0, 0};
  DefaultHandler(m);
}

void TWinControl::PaintControls(HDC dc, TControl* first) {
  // Windows paint themselves: with no other child there is nothing to walk.
  if (fControls.size() == fTabList.size()) return;
  auto it = fControls.begin();
  // Painting starts at the given child and goes on with those above it. A child not in the list
  // leaves nothing to paint.
  if (first) it = std::find(fControls.begin(), fControls.end(), first);
  for (; it != fControls.end(); ++it) {
    TControl* c = *it;
    if (dynamic_cast<TWinControl*>(c) || !c->fVisible) continue;
    if (!dc) continue;
    TRect box;
    // A child outside the area to be painted is skipped before any state is saved.
    if (GetClipBox(dc, box) != NULLREGION && !rtl::IntersectRect(box, box, c->BoundsRect())) continue;
    const Integer saved = SaveDC(dc);
    TPoint viewport;
    GetViewportOrgEx(dc, viewport);
    // Moves the origin to the child's corner, so that it paints from (0, 0), and cuts the drawing
    // to its size. The saved state undoes both before the next child, after an exception as well.
    SetViewportOrgEx(dc, viewport.X + c->fLeft, viewport.Y + c->fTop);
    IntersectClipRect(dc, 0, 0, c->fWidth, c->fHeight);
    try {
      c->Perform(WM_PAINT, WPARAM(dc), 0);
    } catch (...) {
      RestoreDC(dc, saved);
      throw;
    }
    RestoreDC(dc, saved);
  }
}

void TWinControl::WMEraseBkgnd(TMessage& m) {
  if (HDC dc = reinterpret_cast<HDC>(m.WParam)) FillRect(dc, ClientRect(), fBrush->Data());
  // 1 reports the background as erased, so the system does not fill it again.
  m.Result = 1;
}

void TWinControl::CMColorChanged(TMessage& m) {
  // The brush has its own copy of the colour, which WMEraseBkgnd fills with, so it has to follow
  // before the repaint.
  fBrush->SetColor(fColor);
  NotifyControls(CM_PARENTCOLORCHANGED);
  Invalidate();
  m.Result = 0;
}

void TWinControl::CMFontChanged(TMessage& m) {
  NotifyControls(CM_PARENTFONTCHANGED);
  // A new font can change the size the contents need, so the control is fitted before it is drawn
  // again.
  if (AutoSize()) AdjustSize();
  Invalidate();
  m.Result = 0;
}

void TWinControl::PaintTo(HDC dc, Integer x, Integer y) {
  if (!dc) return;
  const Integer saved = SaveDC(dc);
  TPoint viewport;
  GetViewportOrgEx(dc, viewport);
  // The client area lies inside the frame.
  const TPoint inner = ClientOrigin() - (fParent ? fParent->ClientOrigin() + TPoint(fLeft, fTop) : TPoint(fLeft, fTop));
  SetViewportOrgEx(dc, viewport.X + x + inner.X, viewport.Y + y + inner.Y);
  const TRect client = ClientRect();
  IntersectClipRect(dc, 0, 0, client.Width(), client.Height());
  // The same order as on the screen: background, own contents, graphic children, then the window
  // children on top. These are painted recursively, and as the origin already lies in this client
  // area, their own left and top are enough.
  TMessage erase{WM_ERASEBKGND, WPARAM(dc), 0, 0};
  WindowProc()(erase);
  PaintWindow(dc);
  PaintControls(dc, nullptr);
  for (TControl* c : fControls)
    if (auto* wc = dynamic_cast<TWinControl*>(c); wc && wc->fVisible) wc->PaintTo(dc, wc->fLeft, wc->fTop);
  RestoreDC(dc, saved);
}

void TWinControl::RegisterMessages() {
  RegisterMessageHandlers<TWinControl, TControl>()
      .Handler(WM_PAINT, &TWinControl::WMPaint)
      .Handler(WM_ERASEBKGND, &TWinControl::WMEraseBkgnd)
      .Handler(WM_SIZE, &TWinControl::WMSize)
      .Handler(WM_MOVE, &TWinControl::WMMove)
      .Handler(WM_WINDOWPOSCHANGED, &TWinControl::WMWindowPosChanged)
      .Handler(WM_SETFOCUS, &TWinControl::WMSetFocus)
      .Handler(WM_KILLFOCUS, &TWinControl::WMKillFocus)
      .Handler(WM_KEYDOWN, &TWinControl::WMKeyDown)
      .Handler(WM_KEYUP, &TWinControl::WMKeyUp)
      .Handler(WM_CHAR, &TWinControl::WMChar)
      .Handler(WM_SYSKEYDOWN, &TWinControl::WMSysKeyDown)
      .Handler(WM_SYSKEYUP, &TWinControl::WMSysKeyUp)
      .Handler(WM_NCDESTROY, &TWinControl::WMNCDestroy)
      .Handler(WM_SETCURSOR, &TWinControl::WMSetCursor)
      .Handler(WM_MOUSEWHEEL, &TWinControl::WMMouseWheel)
      .Handler(CN_KEYDOWN, &TWinControl::CNKeyDown)
      .Handler(CN_SYSKEYDOWN, &TWinControl::CNKeyDown)
      .Handler(CN_CHAR, &TWinControl::CNChar)
      .Handler(CN_SYSCHAR, &TWinControl::CNSysChar)
      .Handler(CM_CHILDKEY, &TWinControl::CMChildKey)
      .Handler(CM_DIALOGKEY, &TWinControl::CMDialogKey)
      .Handler(CM_DIALOGCHAR, &TWinControl::CMDialogChar)
      .Handler(CM_FOCUSCHANGED, &TWinControl::CMFocusChanged)
      .Handler(CM_ENTER, &TWinControl::CMEnter)
      .Handler(CM_EXIT, &TWinControl::CMExit)
      .Handler(CM_ENABLEDCHANGED, &TWinControl::CMEnabledChanged)
      .Handler(CM_VISIBLECHANGED, &TWinControl::CMVisibleChanged)
      .Handler(CM_SHOWINGCHANGED, &TWinControl::CMShowingChanged)
      .Handler(CM_RECREATEWND, &TWinControl::CMRecreateWnd)
      .Handler(CM_INVALIDATE, &TWinControl::CMInvalidate)
      .Handler(CM_BORDERCHANGED, &TWinControl::CMBorderChanged)
      .Handler(CM_COLORCHANGED, &TWinControl::CMColorChanged)
      .Handler(CM_FONTCHANGED, &TWinControl::CMFontChanged);
}

// =============================================================================
// [SECTION] TCustomControl, TGraphicControl

namespace {
std::vector<TControlCanvas*>& CanvasesWithOwnDC() {
  // Canvases enter when CreateHandle gets them a device context and leave in FreeHandle, so
  // FreeDeviceContexts can find them.
  static std::vector<TControlCanvas*> list;
  return list;
}
}  // namespace

TControlCanvas::TControlCanvas() = default;

TControlCanvas::~TControlCanvas() { FreeHandle(); }

void TControlCanvas::SetControl(TControl* control) {
  if (fControl == control) return;
  // The device context belongs to the old control's window, so it is given back before the control
  // changes.
  FreeHandle();
  fControl = control;
}

void TControlCanvas::CreateHandle() {
  if (!fControl) return;
  // A graphic control has no window and draws in its parent's. Without a window to draw in, the
  // canvas stays without a handle.
  const HWND wnd = fControl->EffectiveHandle();
  if (!wnd) return;
  HDC dc = GetDC(wnd);
  if (!dc) return;
  if (!dynamic_cast<TWinControl*>(fControl)) {
    TPoint viewport;
    GetViewportOrgEx(dc, viewport);
    // In the parent's window the origin and the clipping are set to the control's own area, so it
    // draws from (0, 0) and cannot spill over its neighbours.
    SetViewportOrgEx(dc, viewport.X + fControl->Left(), viewport.Y + fControl->Top());
    IntersectClipRect(dc, 0, 0, fControl->Width(), fControl->Height());
  }
  fOwnDC = dc;
  fWindow = wnd;
  CanvasesWithOwnDC().push_back(this);
  SetHandle(dc);
}

void TControlCanvas::FreeHandle() {
  // Only a device context the canvas got for itself is released. One lent by a caller through
  // SetHandle is not recorded in fOwnDC and remains the caller's.
  if (!fOwnDC) return;
  // The canvas lets go of the context before it is released, so it does not hold one that is no
  // longer valid.
  SetHandle(nullptr);
  ReleaseDC(fWindow, fOwnDC);
  fOwnDC = nullptr;
  fWindow = 0;
  std::erase(CanvasesWithOwnDC(), this);
}

void FreeDeviceContexts() {
  // FreeHandle takes the canvas out of the list, so the loop needs a copy.
  for (TControlCanvas* c : std::vector<TControlCanvas*>(CanvasesWithOwnDC())) c->FreeHandle();
}

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner), fCanvas(new TControlCanvas) {
  fCanvas->SetControl(this);
}

// Runs before the base destructor destroys the window, so the canvas can still release its device
// context for it.
TCustomControl::~TCustomControl() { delete fCanvas; }

TCanvas* TCustomControl::Canvas() const { return fCanvas; }

void TCustomControl::PaintWindow(HDC dc) {
  if (dc && gStyleEngineEntry.PaintControl && gStyleEngineEntry.PaintControl(this, dc)) return;
  // A context of the canvas's own is released first; otherwise the lent one would replace it and
  // it would not be the current handle any more. A null context only detaches the canvas.
  fCanvas->FreeHandle();
  fCanvas->SetHandle(dc);
  if (!dc) return;
  fCanvas->SetFont(fFont);
  fCanvas->SetBrush(Brush());
  try {
    Paint();
  } catch (...) {
    fCanvas->SetHandle(nullptr);
    throw;
  }
  // The lent context is valid only during the call, so the canvas gives it up again, also when
  // Paint throws.
  fCanvas->SetHandle(nullptr);
}

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner) {}

TGraphicControl::~TGraphicControl() { delete fCanvas; }

TCanvas* TGraphicControl::Canvas() const {
  // Created on first use, as many graphic controls may never be asked for it; the destructor's
  // delete accepts null.
  if (!fCanvas) {
    auto* canvas = new TControlCanvas;
    canvas->SetControl(const_cast<TGraphicControl*>(this));
    fCanvas = canvas;
  }
  return fCanvas;
}

void TGraphicControl::WMPaint(TMessage& m) {
  m.Result = 0;
  // The context comes from the parent's PaintControls, which has already set origin and clipping
  // to this control. Without one there is nothing to paint on.
  HDC dc = reinterpret_cast<HDC>(m.WParam);
  if (!dc) return;
  // Called only to make sure that fCanvas exists.
  Canvas();
  fCanvas->FreeHandle();
  fCanvas->SetHandle(dc);
  fCanvas->SetFont(fFont);
  fCanvas->Brush()->SetColor(fColor);
  try {
    Paint();
  } catch (...) {
    fCanvas->SetHandle(nullptr);
    throw;
  }
  fCanvas->SetHandle(nullptr);
}

void TGraphicControl::RegisterMessages() {
  RegisterMessageHandlers<TGraphicControl, TControl>().Handler(WM_PAINT, &TGraphicControl::WMPaint);
}

// =============================================================================
// [SECTION] Helpers

TWinControl* FindControl(HWND wnd) {
  if (!wnd) return nullptr;
  auto it = HandleMap().find(wnd);
  return it == HandleMap().end() ? nullptr : it->second;
}

TControl* FindDragTarget(TPoint screenPos, bool allowDisabled) {
  const HWND wnd = WindowFromPoint(screenPos);
  // The window under the point may belong to no control here, which gives null. Otherwise a
  // graphic child at that point comes before the window control that carries it.
  TWinControl* wc = FindControl(wnd);
  if (!wc) return nullptr;
  if (TControl* c = wc->ControlAtPos(wc->ScreenToClient(screenPos), allowDisabled)) return c;
  return wc;
}

HWND AllocateHWnd(std::function<void(TMessage&)> proc) {
  TWindowCreateInfo info;
  info.ClassName = u"TPUtilWindow";
  // A message-only window: it is not shown and gets no broadcasts, but can be sent messages and
  // timers.
  info.Parent = HWND_MESSAGE;
  info.WndProc = [proc = std::move(proc)](HWND h, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    TMessage m{msg, w, l, 0};
    // These two creation messages go to the default handling, as an unset result of 0 for
    // WM_NCCREATE would make the creation fail. The callback answers the rest alone and has to
    // call DefWindowProc itself where it wants the default.
    if (proc && msg != WM_NCCREATE && msg != WM_NCCALCSIZE) {
      try {
        proc(m);
      } catch (...) {
        ApplicationHandleException(nullptr);
      }
      return m.Result;
    }
    return DefWindowProc(h, msg, w, l);
  };
  // Returns 0 on failure without throwing. The caller owns the window and frees it with
  // DeallocateHWnd.
  return CreateWindowEx(info);
}

void DeallocateHWnd(HWND wnd) {
  if (wnd) vcl::DestroyWindow(wnd);
}

namespace {

void Dump(TControl* c, Integer depth, String& out) {
  // Two spaces for each level. A line reads, for example: Button1: TButton (8, 8, 75, 25) visible
  // "OK"; the text is left out when it is empty.
  out.append(size_t(depth) * 2, u' ');
  out += c->Name().empty() ? String(u"<unnamed>") : c->Name();
  out += u": ";
  out += c->ClassName();
  out += rtl::Format(u" (%d, %d, %d, %d) ", {c->Left(), c->Top(), c->Width(), c->Height()});
  out += c->Visible() ? u"visible" : u"hidden";
  const String text = c->Text();
  if (!text.empty()) out += u" \"" + text + u"\"";
  out += u"\n";
  if (auto* wc = dynamic_cast<TWinControl*>(c))
    for (Integer i = 0; i < wc->ControlCount(); ++i) Dump(wc->Controls(i), depth + 1, out);
}

}  // namespace

String DumpControlTree(TControl* root) {
  String out;
  if (root) Dump(root, 0, out);
  return out;
}

void InitializeVclControls() {
  // Base classes are registered before the classes that build on their tables; FinalizeVclControls
  // goes the other way.
  TControl::RegisterMessages();
  TWinControl::RegisterMessages();
  // No handlers of its own; its descendants' tables reach the window
  // control's through it.
  RegisterMessageHandlers<TCustomControl, TWinControl>();
  TGraphicControl::RegisterMessages();

  // Published properties: every control shows its enabling, visibility,
  // hint, colour and font by name; every window control its tab stop. A
  // colour, font or hint setting taken from the parent is not stored.
  // A font by its own properties, written in place under the property
  // that holds it ("Font.Height").
  static const rtl::TTypeInfo fontStyle =
      rtl::MakeEnumTypeInfo(u"TFontStyle", {u"fsBold", u"fsItalic", u"fsUnderline", u"fsStrikeOut"});
  // The type descriptions refer to each other and are handed over by address, so they are static
  // and outlive this function.
  static const rtl::TTypeInfo fontStyles = rtl::MakeSetTypeInfo(u"TFontStyles", &fontStyle);
  static const rtl::TTypeInfo fontPitch = rtl::MakeEnumTypeInfo(u"TFontPitch", {u"fpDefault", u"fpVariable", u"fpFixed"});
  rtl::RegisterPublishedClass<TFont, TPersistent>()
      .Property(u"Charset", &TFont::Charset, &TFont::SetCharset)
      .Property(u"Color", &TFont::Color, &TFont::SetColor, TypeInfoTColor())
      .Property(u"Height", &TFont::Height, &TFont::SetHeight)
      .Property(u"Name", &TFont::Name, &TFont::SetName)
      .Property(u"Orientation", &TFont::Orientation, &TFont::SetOrientation)
      .Default(0)
      .Property(
          u"Pitch", [](TFont* f) { return rtl::Int64(f->Pitch()); },
          [](TFont* f, rtl::Int64 v) { f->SetPitch(TFontPitch(v)); }, &fontPitch)
      .Default(rtl::Int64(fpDefault))
      .Property(
          u"Style", [](TFont* f) { return rtl::Int64(f->Style().Bits()); },
          [](TFont* f, rtl::Int64 v) { f->SetStyle(TFontStyles::FromBits(rtl::UInt64(v))); }, &fontStyles)
      .Default(rtl::Int64(0));
  // Bounds, alignment and anchors first: what follows may lay out by them.
  static const rtl::TTypeInfo anchors = rtl::MakeSetTypeInfo(u"TAnchors", rtl::TypeInfo<TAnchorKind>());
  // Align stands before Anchors because SetAlign overwrites the anchors. Applied in this order,
  // stored anchors survive; the other way round they would be lost.
  rtl::RegisterPublishedClass<TControl, TComponent>()
      .Property(u"Left", &TControl::Left, &TControl::SetLeft)
      .Property(u"Top", &TControl::Top, &TControl::SetTop)
      .Property(u"Width", &TControl::Width, &TControl::SetWidth)
      .Property(u"Height", &TControl::Height, &TControl::SetHeight)
      .Property(u"Align", &TControl::Align, &TControl::SetAlign)
      .Default(alNone)
      .Property(
          u"Anchors", [](TControl* c) { return rtl::Int64(c->Anchors().Bits()); },
          [](TControl* c, rtl::Int64 v) { c->SetAnchors(TAnchors::FromBits(rtl::UInt64(v))); }, &anchors)
      .Default(rtl::Int64(TAnchors{akLeft, akTop}.Bits()))
      .Property(u"Enabled", &TControl::Enabled, &TControl::SetEnabled)
      .Default(true)
      .Property(u"Visible", &TControl::Visible, &TControl::SetVisible)
      .Default(true)
      .Property(u"Hint", &TControl::Hint, &TControl::SetHint)
      .Property(u"ShowHint", &TControl::ShowHint, &TControl::SetShowHint)
      .Stored([](TControl* c) { return !c->ParentShowHint(); })
      .Property(u"ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint)
      .Default(true)
      .Property(u"Color", &TControl::Color, &TControl::SetColor, TypeInfoTColor())
      .Stored([](TControl* c) { return !c->ParentColor(); })
      .Property(u"ParentColor", &TControl::ParentColor, &TControl::SetParentColor)
      .Property(u"Font", &TControl::Font, &TControl::SetFont)
      .Stored([](TControl* c) { return !c->ParentFont(); })
      .Property(u"ParentFont", &TControl::ParentFont, &TControl::SetParentFont);
  rtl::RegisterPublishedClass<TWinControl, TControl>().Property(u"TabStop", &TWinControl::TabStop,
                                                               &TWinControl::SetTabStop);
  rtl::RegisterPublishedClass<TCustomControl, TWinControl>();
  rtl::RegisterPublishedClass<TGraphicControl, TControl>();
}

void FinalizeVclControls() {
  for (const std::type_info* c :
       {&typeid(TGraphicControl), &typeid(TCustomControl), &typeid(TWinControl), &typeid(TControl), &typeid(TFont)})
    rtl::UnregisterPublishedClass(*c);
  UnregisterMessageHandlers(typeid(TGraphicControl));
  UnregisterMessageHandlers(typeid(TCustomControl));
  UnregisterMessageHandlers(typeid(TWinControl));
  UnregisterMessageHandlers(typeid(TControl));
  // Forgets the remaining handles without destroying their windows, and the capturing control
  // along with them.
  HandleMap().clear();
  gCaptureControl = nullptr;
}

// The entry is copied, and its functions are tested before each call, so a style engine may leave
// some of them empty.
void SetStyleEngineEntry(const TStyleEngineEntry& entry) { gStyleEngineEntry = entry; }

}  // namespace vcl
