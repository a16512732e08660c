// The platform's controls over the window kernel: the shift states,
// size constraints and margins, and TControl. TWinControl and the custom
// and graphic controls, alignment and anchors, and focus and tab order
// have units of their own (VclControls*.cpp); what they share is in
// VclControlsInternal.h.
#include "platform/vcl/VclControls.h"

#include <algorithm>
#include <unordered_map>

#include "platform/graphics/GfxDC.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclActnList.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclMenus.h"
#include "platform/vcl/VclControlsInternal.h"

namespace vcl {

// Set by the style manager (SetStyleEngineEntry).
TStyleEngineEntry gStyleEngineEntry;

// Window handles of the window controls that own them. A namespace-level
// object, made when the library is loaded: a host that exits without
// unloading the module finalises the units from its exit handlers, and an
// object made on first use (later) would already be destroyed by then.
std::unordered_map<HWND, TWinControl*> gVclHandleMap;
std::unordered_map<HWND, TWinControl*>& HandleMap() { return gVclHandleMap; }

// The control that has the mouse captured (a graphic control captures
// through its parent's window).
TControl* gCaptureControl = nullptr;

// Scales v by m/d, with the product in 64 bits so it can't overflow before the division. Half of d
// is added away from zero, so halves round outwards: 15 * 144 / 96 is 22.5 and gives 23, and -15
// gives -23. A zero d returns v unchanged.
Integer MulDivInt(Integer v, Integer m, Integer d) {
  if (d == 0) return v;
  const Int64 p = Int64(v) * m;
  return Integer(p >= 0 ? (p + d / 2) / d : (p - d / 2) / d);
}

namespace {

constexpr char16_t SControlParentSetToSelf[] = u"Control cannot be a parent of itself";
constexpr char16_t SNotAParent[] = u"%s is not a parent of %s";

// Moves the capture to control, or drops it for null. The old capture goes first in each case, so
// a graphic control with no parent ends up with nothing captured. For a graphic control
// gCaptureControl names the control itself, while the window given to SetCapture is its parent's.
void SetCaptureControl(TControl* control) {
  ReleaseCapture();
  gCaptureControl = nullptr;
  if (!control) return;
  TWinControl* wc = dynamic_cast<TWinControl*>(control);
  if (!wc) {
    if (!control->Parent()) return;
    gCaptureControl = control;
    wc = control->Parent();
  } else {
    gCaptureControl = control;
  }
  SetCapture(wc->Handle());
}

TShiftState KeysToShiftState(WPARAM keys) {
  TShiftState s;
  if (keys & MK_SHIFT) s.Include(ssShift);
  if (keys & MK_CONTROL) s.Include(ssCtrl);
  if (keys & MK_LBUTTON) s.Include(ssLeft);
  if (keys & MK_RBUTTON) s.Include(ssRight);
  if (keys & MK_MBUTTON) s.Include(ssMiddle);
  // The key flags of a mouse message have no bit for Alt, so it is read from the key state, which
  // is negative while the key is down.
  if (GetKeyState(VK_MENU) < 0) s.Include(ssAlt);
  return s;
}

}  // namespace

TCursorShape CursorShape(TCursor cursor) {
  using S = TCursorShape;
  // crDefault (0) down to crSizeAll (-22).
  static constexpr S kShapes[] = {
      S::Arrow,  S::None,    S::Arrow,  S::Cross,     S::IBeam,   S::SizeAll,     S::SizeNESW, S::SizeNS,
      S::SizeNWSE, S::SizeWE, S::UpArrow, S::Wait,    S::Drag,    S::NoDrop,      S::HSplit,   S::VSplit,
      S::MultiDrag, S::SQLWait, S::No,   S::AppStarting, S::Help, S::HandPoint,   S::SizeAll};
  // Cursor numbers run downwards from 0, so the negated number is the index: -22 reads the last of
  // the 23 entries. Positive numbers and those below -22 fall back to the arrow.
  return cursor <= 0 && -cursor < Integer(std::size(kShapes)) ? kShapes[-cursor] : S::Arrow;
}

TShiftState KeyDataToShiftState(LPARAM keyData) {
  TShiftState s;
  if (GetKeyState(VK_SHIFT) < 0) s.Include(ssShift);
  if (GetKeyState(VK_CONTROL) < 0) s.Include(ssCtrl);
  // Alt comes from the message's own key data, not from GetKeyState as Shift and Ctrl do.
  if (keyData & AltMask) s.Include(ssAlt);
  return s;
}

// For callers with no message at hand: modifiers and mouse buttons alike come from GetKeyState.
TShiftState KeyboardStateToShiftState() {
  TShiftState s;
  if (GetKeyState(VK_SHIFT) < 0) s.Include(ssShift);
  if (GetKeyState(VK_CONTROL) < 0) s.Include(ssCtrl);
  if (GetKeyState(VK_MENU) < 0) s.Include(ssAlt);
  if (GetKeyState(VK_LBUTTON) < 0) s.Include(ssLeft);
  if (GetKeyState(VK_RBUTTON) < 0) s.Include(ssRight);
  if (GetKeyState(VK_MBUTTON) < 0) s.Include(ssMiddle);
  return s;
}

// ===========================================================================
// TSizeConstraints, TMargins

void TSizeConstraints::SetMinWidth(Integer v) {
  if (v == fMinWidth) return;
  // A negative minimum is stored as 0. A maximum of 0 means no limit and stays 0, but a set
  // maximum is pushed up to meet the new minimum: with a maximum of 100, a minimum of 150 makes
  // both 150.
  fMinWidth = std::max(0, v);
  if (fMaxWidth > 0 && fMaxWidth < fMinWidth) fMaxWidth = fMinWidth;
  Change();
}

void TSizeConstraints::SetMinHeight(Integer v) {
  if (v == fMinHeight) return;
  fMinHeight = std::max(0, v);
  if (fMaxHeight > 0 && fMaxHeight < fMinHeight) fMaxHeight = fMinHeight;
  Change();
}

void TSizeConstraints::SetMaxWidth(Integer v) {
  if (v == fMaxWidth) return;
  // The reverse of SetMinWidth: lowering the maximum pulls the minimum down with it, and the value
  // set last wins. Setting 0 removes the limit and leaves the minimum alone.
  fMaxWidth = std::max(0, v);
  if (fMaxWidth > 0 && fMinWidth > fMaxWidth) fMinWidth = fMaxWidth;
  Change();
}

void TSizeConstraints::SetMaxHeight(Integer v) {
  if (v == fMaxHeight) return;
  fMaxHeight = std::max(0, v);
  if (fMaxHeight > 0 && fMinHeight > fMaxHeight) fMinHeight = fMaxHeight;
  Change();
}

void TSizeConstraints::Assign(TPersistent* source) {
  if (auto* s = dynamic_cast<TSizeConstraints*>(source)) {
    // The fields are copied directly, not through the setters, so no half-copied pair adjusts the
    // other and the control is resized once, by Change.
    fMinWidth = s->fMinWidth;
    fMinHeight = s->fMinHeight;
    fMaxWidth = s->fMaxWidth;
    fMaxHeight = s->fMaxHeight;
    Change();
    return;
  }
  TPersistent::Assign(source);
}

void TSizeConstraints::Change() {
  // Setting the control's present bounds again sends them through CanResize, which applies the new
  // limits. Constraints without a control, such as the temporary ones in ChangeScale, resize
  // nothing.
  if (fControl) fControl->SetBounds(fControl->Left(), fControl->Top(), fControl->Width(), fControl->Height());
  if (OnChange) OnChange(this);
}

TMargins::TMargins(TControl* control, Integer initial)
    : fControl(control), fLeft(initial), fTop(initial), fRight(initial), fBottom(initial) {}

// All four sides are set together so that the control is realigned and OnChange fires once, and
// only if a side differs.
void TMargins::SetBounds(Integer left, Integer top, Integer right, Integer bottom) {
  if (left == fLeft && top == fTop && right == fRight && bottom == fBottom) return;
  fLeft = left;
  fTop = top;
  fRight = right;
  fBottom = bottom;
  if (fControl) {
    // The same class serves as a window control's padding and as a control's outer margins.
    // Padding affects the children, so the control realigns its own content; margins affect the
    // control's place, so it asks for alignment.
    if (auto* wc = dynamic_cast<TWinControl*>(fControl); wc && wc->Padding() == this) {
      wc->Realign();
    } else {
      fControl->RequestAlign();
    }
  }
  if (OnChange) OnChange(this);
}

void TMargins::Assign(TPersistent* source) {
  if (auto* s = dynamic_cast<TMargins*>(source)) {
    SetBounds(s->fLeft, s->fTop, s->fRight, s->fBottom);
    return;
  }
  TPersistent::Assign(source);
}

// ===========================================================================
// TControl

TControl::TControl(TComponent* owner)
    : TComponent(owner), fFont(new TFont), fMargins(new TMargins(this)), fConstraints(new TSizeConstraints(this)) {
  // Messages go through this replaceable method pointer, not straight to WndProc; SetWindowProc
  // can put another handler in front.
  fWindowProc = rtl::MethodOf<&TControl::WndProc>(this);
  // From here on a change to the font runs FontChanged, which also ends the use of the parent's
  // font.
  fFont->SetOnChange(rtl::MethodOf<&TControl::FontChanged>(this));
  fControlStyle = {csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  // The starting density that ScaleForPPI scales from; ChangeScale moves it on.
  fCurrentPPI = 96;
}

TControl::~TControl() {
  // Capture is given up first, so that gCaptureControl isn't left pointing at a destroyed control.
  if (gCaptureControl == this) SetCaptureControl(nullptr);
  ControlDestroyed(this);
  // The parent lets go of the control while its font, margins and constraints still exist; they
  // are deleted further down.
  SetParent(nullptr);
  if (fPopupMenu) fPopupMenu->RemoveFreeNotification(this);
  delete fActionLink;
  fActionLink = nullptr;
  delete fMargins;
  delete fConstraints;
  delete fFont;
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == fParent) return;
  // Walks up from the new parent. Meeting this control there, at once or higher up, would make the
  // tree a loop, so it throws before the old parent has been touched.
  for (TControl* p = parent; p; p = p->fParent)
    if (p == this) throw rtl::EInvalidOperation(String(SControlParentSetToSelf));
  // fParent isn't assigned here: RemoveControl and InsertControl do the linking on both sides. The
  // anchor rules are updated after that, against the new parent.
  if (fParent) fParent->RemoveControl(this);
  if (parent) {
    parent->InsertControl(this);
    UpdateAnchorRules();
  }
}

// Negative sizes become 0 and CanResize may then change the size through its reference parameters.
// If it refuses, the old size stays but the move still happens.
void TControl::SetBounds(Integer left, Integer top, Integer width, Integer height) {
  width = std::max(0, width);
  height = std::max(0, height);
  if (!CanResize(width, height)) {
    width = fWidth;
    height = fHeight;
  }
  // Compared after the limits were applied, so a request that they bring back to the present
  // bounds does nothing: with a minimum width of 100, asking a control 100 wide for 50 ends here.
  if (left == fLeft && top == fTop && width == fWidth && height == fHeight) return;
  const bool sized = width != fWidth || height != fHeight;
  // InvalidateControl works from the current bounds, so it is called twice: before the fields
  // change, for the area being left, and after, for the area being taken.
  InvalidateControl(fVisible, false);
  fLeft = left;
  fTop = top;
  fWidth = width;
  fHeight = height;
  UpdateAnchorRules();
  InvalidateControl(fVisible, false);
  RequestAlign();
  // A pure move doesn't call Resize, nor does a control that is still being loaded.
  if (sized && !ComponentState().Contains(csLoading)) Resize();
}

bool TControl::CanResize(Integer& newWidth, Integer& newHeight) {
  Integer minW = fConstraints->MinWidth(), minH = fConstraints->MinHeight();
  Integer maxW = fConstraints->MaxWidth(), maxH = fConstraints->MaxHeight();
  // The limits are passed through ConstrainedResize before use, so they can be altered for this
  // one check without changing fConstraints.
  ConstrainedResize(minW, minH, maxW, maxH);
  if (maxW > 0) newWidth = std::min(newWidth, maxW);
  if (maxH > 0) newHeight = std::min(newHeight, maxH);
  // The minimum is applied after the maximum and so wins when the two conflict: a maximum of 50
  // with a minimum of 80 gives 80. OnCanResize runs last and sees the limited size; what it
  // changes there isn't limited again.
  newWidth = std::max(newWidth, minW);
  newHeight = std::max(newHeight, minH);
  bool ok = true;
  if (OnCanResize) OnCanResize(this, newWidth, newHeight, ok);
  return ok;
}

void TControl::Resize() {
  if (OnResize) OnResize(this);
}

TRect TControl::ClientRect() { return TRect(0, 0, fWidth, fHeight); }

void TControl::SetClientSize(TSize size) {
  const TRect c = ClientRect();
  // Adds what the frame takes to the requested client size. With a width of 200 and a client width
  // of 184, asking for 300 sets 316. Where the client area is the whole control the two are equal.
  SetBounds(fLeft, fTop, fWidth - c.Width() + size.cx, fHeight - c.Height() + size.cy);
}

// Adds up the offsets through the chain of parents; a control without a parent gives its own Left
// and Top.
TPoint TControl::ClientOrigin() {
  TPoint p(fLeft, fTop);
  if (fParent) p = p + fParent->ClientOrigin();
  return p;
}

// Climbs from this control to parent, adding at each step the distance between the two client
// origins. A null parent means the immediate one. If the climb ends at the top without meeting
// parent, or there is no parent at all, it throws.
TPoint TControl::ClientToParent(TPoint p, TWinControl* parent) {
  if (!parent) parent = fParent;
  TControl* c = this;
  while (c != parent && c->fParent) {
    p = p + (c->ClientOrigin() - c->fParent->ClientOrigin());
    c = c->fParent;
  }
  if (c != parent || !parent)
    throw rtl::EInvalidOperation(rtl::Format(SNotAParent, {parent ? parent->Name() : String(u"nil"), Name()}));
  return p;
}

TPoint TControl::ParentToClient(TPoint p, TWinControl* parent) {
  // Finds where this control's origin lies in the parent and subtracts it. If the origin maps to
  // (30, 40), the point (35, 50) becomes (5, 10). It throws in the same cases as ClientToParent.
  const TPoint zero = ClientToParent(TPoint(0, 0), parent);
  return p - zero;
}

void TControl::SetVisible(bool value) {
  if (fVisible == value) return;
  fVisible = value;
  // fVisible already has the new value when the handlers run, and CMVisibleChanged relies on that.
  // Alignment is asked for once they are done.
  Perform(CM_VISIBLECHANGED, value ? 1 : 0);
  RequestAlign();
}

void TControl::SetEnabled(bool value) {
  if (fEnabled == value) return;
  fEnabled = value;
  Perform(CM_ENABLEDCHANGED);
}

// Needs each control up the chain to be showing as well; for a control with no parent this version
// answers false.
bool TControl::IsShowing() { return fVisible && fParent && fParent->IsShowing(); }

// Asks by message instead of reading fText, so a window procedure or a descendant that keeps its
// text elsewhere can answer.
String TControl::Text() {
  const Integer n = GetTextLen();
  if (n <= 0) return String();
  // WM_GETTEXT counts the terminator in the buffer size, so a text of 5 needs 6. The result is
  // clamped to the first length, in case the text changed or the handler returned something out of
  // range.
  String buffer(size_t(n) + 1, u'\0');
  const LRESULT got = Perform(WM_GETTEXT, WPARAM(buffer.size()), LPARAM(buffer.data()));
  buffer.resize(size_t(std::clamp<LRESULT>(got, 0, n)));
  return buffer;
}

void TControl::SetText(StringView value) {
  if (Text() == value) return;
  // A StringView need not end in a null character, which WM_SETTEXT requires, so the message is
  // given a copy.
  const String copy(value);
  Perform(WM_SETTEXT, 0, LPARAM(copy.c_str()));
  Perform(CM_TEXTCHANGED);
}

Integer TControl::GetTextLen() { return Integer(Perform(WM_GETTEXTLENGTH)); }

namespace {

// Children that take their parent's ShowHint hear that it changed (and
// pass it on to theirs), as they hear of its colour and font.
void PassShowHintOn(TControl* control) {
  if (auto* wc = dynamic_cast<TWinControl*>(control)) wc->NotifyControls(CM_PARENTSHOWHINTCHANGED);
}

}  // namespace

void TControl::SetShowHint(bool value) {
  // An inherited value that happens to be equal still goes on, because setting it explicitly must
  // end the inheriting. SetBiDiMode and SetColor test in the same way.
  if (fShowHint == value && !fParentShowHint) return;
  fShowHint = value;
  fParentShowHint = false;
  Perform(CM_SHOWHINTCHANGED);
  PassShowHintOn(this);
}

void TControl::SetParentShowHint(bool value) {
  if (fParentShowHint == value) return;
  fParentShowHint = value;
  // Turning inheritance on fetches the parent's value at once, by the same message the parent
  // sends its children. Turning it off keeps the present value.
  if (value && fParent) Perform(CM_PARENTSHOWHINTCHANGED);
}

void TControl::CMParentShowHintChanged(TMessage& m) {
  if (fParentShowHint && fParent) {
    // Written to the field directly, because SetShowHint would clear fParentShowHint and the
    // control would stop following its parent.
    fShowHint = fParent->ShowHint();
    fParentShowHint = true;
    PassShowHintOn(this);
  }
  m.Result = 0;
}

void TControl::SetBiDiMode(TBiDiMode value) {
  if (fBiDiMode == value && !fParentBiDiMode) return;
  fBiDiMode = value;
  fParentBiDiMode = false;
  Perform(CM_BIDIMODECHANGED);
}

void TControl::SetParentBiDiMode(bool value) {
  if (fParentBiDiMode == value) return;
  fParentBiDiMode = value;
  if (value && fParent) Perform(CM_PARENTBIDIMODECHANGED);
}

void TControl::CMParentBiDiModeChanged(TMessage& m) {
  if (fParentBiDiMode && fParent) {
    const TBiDiMode mode = fParent->BiDiMode();
    // Only a real difference is announced, so a parent's message that brings the same mode causes
    // no further work.
    if (mode != fBiDiMode) {
      fBiDiMode = mode;
      Perform(CM_BIDIMODECHANGED);
    }
    fParentBiDiMode = true;
  }
  m.Result = 0;
}

void TControl::SetColor(TColor value) {
  if (fColor == value && !fParentColor) return;
  fColor = value;
  fParentColor = false;
  Perform(CM_COLORCHANGED);
}

void TControl::SetParentColor(bool value) {
  if (fParentColor == value) return;
  fParentColor = value;
  if (value && fParent) Perform(CM_PARENTCOLORCHANGED);
}

// Copies the values into the control's own font, and value stays the caller's. A change reaches
// the control through FontChanged.
void TControl::SetFont(TFont* value) { fFont->Assign(value); }

void TControl::SetParentFont(bool value) {
  if (fParentFont == value) return;
  fParentFont = value;
  if (value && fParent) Perform(CM_PARENTFONTCHANGED);
}

// Runs for any change of the font, including those the control makes itself, and so ends the use
// of the parent's font. Code that changes the font for another reason must put fParentFont back,
// as CMParentFontChanged and ChangeScale do.
void TControl::FontChanged(TObject*) {
  fParentFont = false;
  Perform(CM_FONTCHANGED);
}

void TControl::CMParentColorChanged(TMessage& m) {
  if (fParentColor && fParent) {
    // SetColor clears fParentColor, so the flag is set again afterwards. As the flag is still set
    // on entry, CM_COLORCHANGED is sent even when the colour is the same.
    SetColor(fParent->fColor);
    fParentColor = true;
  }
  m.Result = 0;
}

void TControl::CMParentFontChanged(TMessage& m) {
  if (fParentFont && fParent) {
    fFont->Assign(fParent->fFont);
    fParentFont = true;
  }
  m.Result = 0;
}

void TControl::CMColorChanged(TMessage& m) {
  Invalidate();
  m.Result = 0;
}

void TControl::CMFontChanged(TMessage& m) {
  // The font can change the size the control needs, so it is adjusted before the repaint is asked
  // for.
  if (AutoSize()) AdjustSize();
  Invalidate();
  m.Result = 0;
}

void TControl::SetPopupMenu(TPopupMenu* value) {
  if (fPopupMenu == value) return;
  // Each menu held is asked to announce its freeing, so that Notification can clear the pointer;
  // the request to the former menu is withdrawn first.
  if (fPopupMenu) fPopupMenu->RemoveFreeNotification(this);
  fPopupMenu = value;
  if (value) value->FreeNotification(this);
}

void TControl::SetStyleElements(TStyleElements value) {
  if (fStyleElements == value) return;
  fStyleElements = value;
  Perform(CM_STYLECHANGED);
}

void TControl::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove && component == fPopupMenu) fPopupMenu = nullptr;
  // An action being freed has already cut its links.
  if (operation == opRemove && fActionLink && (component == fActionLink->Action() || !fActionLink->Action())) {
    delete fActionLink;
    fActionLink = nullptr;
  }
}

// --- actions -------------------------------------------------------------------------------------

TBasicAction* TControl::Action() const { return fActionLink ? fActionLink->Action() : nullptr; }

// Null drops the link and the csActionClient mark. Switching from one action to another keeps the
// link object and only points it at the new action.
void TControl::SetAction(TBasicAction* value) {
  if (value == Action()) return;
  if (!value) {
    if (TBasicAction* old = Action()) old->RemoveFreeNotification(this);
    delete fActionLink;
    fActionLink = nullptr;
    fControlStyle.Exclude(csActionClient);
    return;
  }
  if (TBasicAction* old = Action()) old->RemoveFreeNotification(this);
  if (!fActionLink) fActionLink = CreateActionLink();
  fActionLink->SetAction(value);
  fActionLink->OnChange = rtl::MethodOf<&TControl::DoActionChange>(this);
  // Called directly so that loading can be told apart: while loading, properties that already have
  // a value of their own are kept. Later changes arrive through DoActionChange and overwrite them.
  ActionChange(value, ComponentState().Contains(csLoading));
  value->FreeNotification(this);
  fControlStyle.Include(csActionClient);
}

TControlActionLink* TControl::CreateActionLink() { return new TControlActionLink(this); }

void TControl::DoActionChange(TObject* sender) {
  if (fActionLink && sender == fActionLink->Action()) ActionChange(sender, false);
}

// Copies the action's properties to the control. With checkDefaults a property is taken only while
// it still looks unset: a caption that is empty or equals the name, enabled and visible still
// true, an empty hint, no OnClick. So "Button1" on a control named Button1 is replaced, but "Save"
// stays.
void TControl::ActionChange(TObject* sender, bool checkDefaults) {
  auto* action = dynamic_cast<TCustomAction*>(sender);
  if (!action) return;
  if (!checkDefaults || Caption().empty() || Caption() == Name()) SetCaption(action->Caption());
  if (!checkDefaults || fEnabled) SetEnabled(action->Enabled());
  if (!checkDefaults || fHint.empty()) SetHint(action->Hint());
  if (!checkDefaults || fVisible) SetVisible(action->Visible());
  if (!checkDefaults || !OnClick) OnClick = action->OnExecute();
}

void TControl::CMHintShow(TMessage& m) {
  m.Result = 0;
  if (!fActionLink || !m.LParam) return;
  auto* info = reinterpret_cast<THintInfo*>(m.LParam);
  // Result becomes 1 only when the link's DoShowHint returns false; with no link or no hint data
  // it stays 0.
  if (!fActionLink->DoShowHint(info->HintStr)) m.Result = 1;
}

void TControl::InitiateAction() {
  if (fActionLink) fActionLink->Update();
}

void TControl::ChangeName(StringView newName) {
  // A caption that shows the name follows it.
  const bool follow = fControlStyle.Contains(csSetCaption) && !ComponentState().Contains(csLoading) && Text() == Name();
  // The comparison with the old name has to be made before this call, which replaces it.
  TComponent::ChangeName(newName);
  if (follow) SetText(newName);
}

void TControl::ScaleBy(Integer m, Integer d) {
  auto* wc = dynamic_cast<TWinControl*>(this);
  // Alignment is held off while the control scales, so the layout doesn't run on half-scaled
  // bounds. Each way out, the exception included, has to enable it again, as the calls must
  // balance.
  if (wc) wc->DisableAlign();
  try {
    const TRect b = BoundsRect();
    ChangeScale(m, d, false);
    // ChangeScale scales the position too; the old Left and Top are put back here so that only the
    // size changes.
    SetBounds(b.Left, b.Top, fWidth, fHeight);
  } catch (...) {
    if (wc) wc->EnableAlign();
    throw;
  }
  if (wc) wc->EnableAlign();
}

void TControl::ScaleForPPI(Integer newPPI) {
  if (newPPI <= 0 || newPPI == fCurrentPPI) return;
  auto* wc = dynamic_cast<TWinControl*>(this);
  if (wc) wc->DisableAlign();
  try {
    // Scales by the ratio of the densities, for instance 144/96, and keeps the scaled position,
    // unlike ScaleBy. ChangeScale then records the new density.
    ChangeScale(newPPI, fCurrentPPI, true);
  } catch (...) {
    if (wc) wc->EnableAlign();
    throw;
  }
  if (wc) wc->EnableAlign();
}

void TControl::ChangeScale(Integer m, Integer d, bool isDpiChange) {
  if (m == d) return;
  const Integer l = MulDivInt(fLeft, m, d), t = MulDivInt(fTop, m, d);
  // The right and bottom edges are scaled and the size taken from them, so controls that touch
  // still touch. At 3/2, a control at 5 with width 5 goes to 8 and its right edge from 10 to 15,
  // giving width 7; scaling the width alone would give 8 and overlap a neighbour at 15.
  const Integer w = MulDivInt(fLeft + fWidth, m, d) - l, h = MulDivInt(fTop + fHeight, m, d) - t;
  TSizeConstraints& c = *fConstraints;
  const Integer minW = MulDivInt(c.MinWidth(), m, d), minH = MulDivInt(c.MinHeight(), m, d);
  const Integer maxW = MulDivInt(c.MaxWidth(), m, d), maxH = MulDivInt(c.MaxHeight(), m, d);
  TSizeConstraints* keep = fConstraints;
  fConstraints = new TSizeConstraints(nullptr);  // no resizing while the bounds are scaled
  // Set as fields, not through the setters, which would call Change and resize the control in the
  // middle of the scaling. The real constraints come back on both ways out of SetBounds.
  keep->fMinWidth = minW;
  keep->fMinHeight = minH;
  keep->fMaxWidth = maxW;
  keep->fMaxHeight = maxH;
  fMargins->fLeft = MulDivInt(fMargins->fLeft, m, d);
  fMargins->fTop = MulDivInt(fMargins->fTop, m, d);
  fMargins->fRight = MulDivInt(fMargins->fRight, m, d);
  fMargins->fBottom = MulDivInt(fMargins->fBottom, m, d);
  try {
    SetBounds(l, t, w, h);
  } catch (...) {
    delete fConstraints;
    fConstraints = keep;
    throw;
  }
  delete fConstraints;
  fConstraints = keep;
  if (fAnchorsValid) {
    fAnchorBounds = rtl::Bounds(MulDivInt(fAnchorBounds.Left, m, d), MulDivInt(fAnchorBounds.Top, m, d),
                                MulDivInt(fAnchorBounds.Width(), m, d), MulDivInt(fAnchorBounds.Height(), m, d));
    fAnchorParentSize = TSize(MulDivInt(fAnchorParentSize.cx, m, d), MulDivInt(fAnchorParentSize.cy, m, d));
  }
  // A font taken from the parent isn't scaled here, since it follows the parent's. Otherwise the
  // height is scaled, and the flag is saved around it because FontChanged clears it.
  if (!fParentFont || !fParent) {
    const bool parentFont = fParentFont;
    fFont->SetHeight(MulDivInt(fFont->Height(), m, d));
    fParentFont = parentFont;
  }
  // ScaleBy passes false, so an ordinary resize leaves the recorded density alone.
  if (isDpiChange) fCurrentPPI = MulDivInt(fCurrentPPI, m, d);
}

// Marks the control's rectangle in its parent's window, and does nothing until that window exists.
// For an opaque control the background isn't erased, as the control covers it.
void TControl::InvalidateControl(bool isVisible, bool isOpaque) {
  if (!fParent || !isVisible || !fParent->HandleAllocated()) return;
  const TRect r = BoundsRect();
  InvalidateRect(fParent->fHandle, &r, !isOpaque);
}

void TControl::Invalidate() { InvalidateControl(fVisible, fControlStyle.Contains(csOpaque)); }

void TControl::Update() {
  if (fParent) fParent->Update();
}

void TControl::Repaint() {
  Invalidate();
  Update();
}

void TControl::BringToFront() {
  // Without a parent there is no list to reorder, only a window to raise. SWP_NOACTIVATE is left
  // out here, so raising such a window may also activate it, which the other cases prevent.
  if (!fParent) {
    if (auto* wc = dynamic_cast<TWinControl*>(this); wc && wc->HandleAllocated())
      SetWindowPos(wc->fHandle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    return;
  }
  auto& list = fParent->fControls;
  // The parent's list runs from back to front, so the front control is the last one. The window,
  // if there is one, is moved to match.
  std::erase(list, this);
  list.push_back(this);
  if (auto* wc = dynamic_cast<TWinControl*>(this); wc && wc->HandleAllocated())
    SetWindowPos(wc->fHandle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  Invalidate();
}

void TControl::SendToBack() {
  if (!fParent) {
    if (auto* wc = dynamic_cast<TWinControl*>(this); wc && wc->HandleAllocated())
      SetWindowPos(wc->fHandle, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return;
  }
  auto& list = fParent->fControls;
  std::erase(list, this);
  // The first place in the list is the back.
  list.insert(list.begin(), this);
  if (auto* wc = dynamic_cast<TWinControl*>(this); wc && wc->HandleAllocated())
    SetWindowPos(wc->fHandle, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  Invalidate();
}

// Calls the window procedure directly, without the message queue, so the handlers have finished
// when it returns. Result starts at 0, which is what an unhandled message gives back.
LRESULT TControl::Perform(UINT msg, WPARAM w, LPARAM l) {
  TMessage m{msg, w, l, 0};
  fWindowProc(m);
  return m.Result;
}

void TControl::SetWindowProc(TWndMethod proc) {
  // A null proc restores the control's own WndProc, so fWindowProc can be called without a test.
  fWindowProc = proc ? proc : rtl::MethodOf<&TControl::WndProc>(this);
}

void TControl::WndProc(TMessage& message) {
  if (message.Msg >= WM_MOUSEFIRST && message.Msg <= WM_MOUSELAST) HintMouseMessage(this, message);
  // A left press on a control dragged automatically starts its drag
  // instead of what the press would do.
  if ((message.Msg == WM_LBUTTONDOWN || message.Msg == WM_LBUTTONDBLCLK) && fDragMode == dmAutomatic && fEnabled &&
      !Dragging()) {
    // The press isn't dispatched, so it takes no capture, arms no click and raises no OnMouseDown.
    BeginDrag(false);
    message.Result = 0;
    return;
  }
  Dispatch(message);
}

// Keeps the text for controls that have no other store for it, answering the text messages from
// fText.
void TControl::DefaultHandler(TMessage& message) {
  switch (message.Msg) {
    case WM_GETTEXT: {
      auto* buffer = reinterpret_cast<rtl::Char*>(message.LParam);
      if (!buffer || message.WParam == 0) {
        message.Result = 0;
        return;
      }
      // WParam counts the terminator: with room for 4, "Hello" is cut to "Hel" plus the null, and
      // Result is 3.
      const size_t n = std::min<size_t>(fText.size(), size_t(message.WParam) - 1);
      std::copy_n(fText.data(), n, buffer);
      buffer[n] = 0;
      message.Result = LRESULT(n);
      return;
    }
    case WM_GETTEXTLENGTH:
      message.Result = LRESULT(fText.size());
      return;
    case WM_SETTEXT: {
      const auto* text = reinterpret_cast<const rtl::Char*>(message.LParam);
      fText = text ? String(text) : String();
      message.Result = 1;
      return;
    }
    default:
      TComponent::DefaultHandler(message);
  }
}

bool TControl::MouseCapture() { return gCaptureControl == this; }

void TControl::SetMouseCapture(bool value) {
  // Passing false on a control that doesn't hold the capture does nothing, so it can't take it
  // away from another.
  if (MouseCapture() == value) return;
  SetCaptureControl(value ? this : nullptr);
}

void TControl::Click() {
  TBasicAction* action = Action();
  // An OnClick that differs from the action's OnExecute runs instead of the action. If they are
  // the same the link executes the action, so the handler isn't called twice. While designing the
  // link isn't executed, and OnClick is called if set.
  if (OnClick && action && !(OnClick == action->OnExecute())) OnClick(this);
  else if (fActionLink && !ComponentState().Contains(csDesigning)) fActionLink->Execute(this);
  else if (OnClick) OnClick(this);
}

void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, Integer x, Integer y) {
  if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

void TControl::DoMouseDown(TMessage& m, TMouseButton button, TShiftState extra) {
  if (fControlStyle.Contains(csNoStdEvents)) return;
  MouseDown(button, KeysToShiftState(m.WParam) + extra, XFromLParam(m.LParam), YFromLParam(m.LParam));
}

void TControl::DoMouseUp(TMessage& m, TMouseButton button) {
  if (fControlStyle.Contains(csNoStdEvents)) return;
  MouseUp(button, KeysToShiftState(m.WParam), XFromLParam(m.LParam), YFromLParam(m.LParam));
}

void TControl::WMMouseMove(TMessage& m) {
  if (!fControlStyle.Contains(csNoStdEvents))
    MouseMove(KeysToShiftState(m.WParam), XFromLParam(m.LParam), YFromLParam(m.LParam));
  m.Result = 0;
}

void TControl::WMLButtonDown(TMessage& m) {
  // A press anywhere in the form tells its focused control to cancel a mode
  // it is in (a list it dropped down, say); LParam names the control pressed.
  if (TCustomForm* form = GetParentForm(this))
    if (TWinControl* active = form->ActiveControl(); active && active != this && form->Active())
      active->Perform(CM_CANCELMODE, 0, LPARAM(this));
  // With the capture held, the release reaches this control even if the mouse has left it.
  // csClicked remembers that the press began here, and WMLButtonUp needs it to count a click.
  if (fControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
  if (fControlStyle.Contains(csClickEvents)) fControlState.Include(csClicked);
  fControlState.Include(csLButtonDown);
  DoMouseDown(m, mbLeft, {});
}

void TControl::WMLButtonDblClk(TMessage& m) {
  if (fControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
  // csClicked isn't set here, so the release after a double click doesn't count as another click.
  if (fControlStyle.Contains(csClickEvents)) DblClick();
  DoMouseDown(m, mbLeft, {ssDouble});
}

void TControl::WMLButtonUp(TMessage& m) {
  fControlState.Exclude(csLButtonDown);
  // The capture is dropped and csClicked cleared before Click, whose handler may open a window or
  // pump messages. A release outside the client area, such as (90, 10) on a control 80 wide, makes
  // no click. OnMouseUp comes after OnClick.
  if (fControlStyle.Contains(csCaptureMouse)) SetMouseCapture(false);
  if (fControlState.Contains(csClicked)) {
    fControlState.Exclude(csClicked);
    if (ClientRect().Contains(TPoint(XFromLParam(m.LParam), YFromLParam(m.LParam)))) Click();
  }
  DoMouseUp(m, mbLeft);
}

void TControl::WMRButtonDown(TMessage& m) { DoMouseDown(m, mbRight, {}); }

void TControl::WMRButtonUp(TMessage& m) {
  DoMouseUp(m, mbRight);
  // The window's default procedure turns the release into WM_CONTEXTMENU.
  DefaultHandler(m);
  // A graphic control has no window whose default procedure would do this, so it sends itself the
  // message, with the point in screen coordinates as WM_CONTEXTMENU expects.
  if (!dynamic_cast<TWinControl*>(this) && fParent && fParent->HandleAllocated()) {
    TPoint p(XFromLParam(m.LParam), YFromLParam(m.LParam));
    p = ClientToScreen(p);
    Perform(WM_CONTEXTMENU, WPARAM(fParent->fHandle), MakeLParam(p.X, p.Y));
  }
}

void TControl::WMMButtonDown(TMessage& m) { DoMouseDown(m, mbMiddle, {}); }
void TControl::WMMButtonUp(TMessage& m) { DoMouseUp(m, mbMiddle); }

void TControl::DoContextPopup(TPoint mousePos, bool& handled) {
  if (OnContextPopup) OnContextPopup(this, mousePos, handled);
}

void TControl::WMContextMenu(TMessage& m) {
  // A nonzero Result means the message has already been handled.
  if (m.Result != 0) return;
  TPoint pt(XFromLParam(m.LParam), YFromLParam(m.LParam));
  // The point (-1, -1) means the menu was asked for from the keyboard. It skips the test against
  // the client area and is passed to OnContextPopup as it is.
  const bool fromKeyboard = pt.X == -1 && pt.Y == -1;
  TPoint local(-1, -1);
  if (!fromKeyboard) {
    local = ScreenToClient(pt);
    if (!ClientRect().Contains(local)) {
      DefaultHandler(m);
      return;
    }
  }
  bool handled = false;
  DoContextPopup(local, handled);
  m.Result = handled ? 1 : 0;
  if (handled) return;
  if (fPopupMenu && fPopupMenu->AutoPopup()) {
    // Set before Popup, so that the menu's handlers can tell which control it was opened for. A
    // keyboard request opens it at the client area's top left corner.
    fPopupMenu->SetPopupComponent(this);
    if (fromKeyboard) pt = ClientToScreen(TPoint(0, 0));
    fPopupMenu->Popup(pt.X, pt.Y);
    m.Result = 1;
    return;
  }
  DefaultHandler(m);
}

void TControl::CMVisibleChanged(TMessage& m) {
  // Passes true because fVisible is already false when the control is being hidden, and its area
  // must still be repainted. A hidden control no longer covers that area, so the background is
  // erased even if it was opaque.
  InvalidateControl(true, fVisible && fControlStyle.Contains(csOpaque));
  m.Result = 0;
}

void TControl::CMEnabledChanged(TMessage& m) {
  Invalidate();
  m.Result = 0;
}

void TControl::CMTextChanged(TMessage& m) {
  if (AutoSize()) AdjustSize();
  Invalidate();
  m.Result = 0;
}

void TControl::CMMouseEnter(TMessage& m) {
  if (OnMouseEnter) OnMouseEnter(this);
  m.Result = 0;
}

void TControl::CMMouseLeave(TMessage& m) {
  if (OnMouseLeave) OnMouseLeave(this);
  m.Result = 0;
}

TComponent* TControl::GetParentComponent() const { return fParent; }
// Says that a control is of a kind that can have a parent, not that one is set.
bool TControl::HasParent() const { return true; }
void TControl::SetParentComponent(TComponent* value) {
  // Only a window control can hold others; anything else, null included, leaves the parent as it
  // is.
  if (auto* p = dynamic_cast<TWinControl*>(value)) SetParent(p);
}

// A control without a window of its own uses its parent's; with no parent the result is 0.
HWND TControl::EffectiveHandle() { return fParent ? fParent->Handle() : 0; }

// Ties message numbers to the methods above; a new handler has no effect until it is listed.
// CM_SHOWHINTCHANGED, CM_BIDIMODECHANGED and CM_STYLECHANGED are sent by the setters but have no
// entry at this level.
void TControl::RegisterMessages() {
  RegisterMessageHandlers<TControl, TComponent>()
      .Handler(WM_MOUSEMOVE, &TControl::WMMouseMove)
      .Handler(WM_LBUTTONDOWN, &TControl::WMLButtonDown)
      .Handler(WM_LBUTTONUP, &TControl::WMLButtonUp)
      .Handler(WM_LBUTTONDBLCLK, &TControl::WMLButtonDblClk)
      .Handler(WM_RBUTTONDOWN, &TControl::WMRButtonDown)
      .Handler(WM_RBUTTONUP, &TControl::WMRButtonUp)
      .Handler(WM_MBUTTONDOWN, &TControl::WMMButtonDown)
      .Handler(WM_MBUTTONUP, &TControl::WMMButtonUp)
      .Handler(WM_CONTEXTMENU, &TControl::WMContextMenu)
      .Handler(CM_HINTSHOW, &TControl::CMHintShow)
      .Handler(CM_VISIBLECHANGED, &TControl::CMVisibleChanged)
      .Handler(CM_ENABLEDCHANGED, &TControl::CMEnabledChanged)
      .Handler(CM_TEXTCHANGED, &TControl::CMTextChanged)
      .Handler(CM_PARENTSHOWHINTCHANGED, &TControl::CMParentShowHintChanged)
      .Handler(CM_PARENTBIDIMODECHANGED, &TControl::CMParentBiDiModeChanged)
      .Handler(CM_MOUSEENTER, &TControl::CMMouseEnter)
      .Handler(CM_MOUSELEAVE, &TControl::CMMouseLeave)
      .Handler(CM_HITTEST, &TControl::CMHitTest)
      .Handler(CM_COLORCHANGED, &TControl::CMColorChanged)
      .Handler(CM_FONTCHANGED, &TControl::CMFontChanged)
      .Handler(CM_PARENTCOLORCHANGED, &TControl::CMParentColorChanged)
      .Handler(CM_PARENTFONTCHANGED, &TControl::CMParentFontChanged);
}

}  // namespace vcl
