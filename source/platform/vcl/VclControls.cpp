// The platform's controls over the window kernel.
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

namespace vcl {

namespace {

constexpr char16_t SControlParentSetToSelf[] = u"Control cannot be a parent of itself";
constexpr char16_t SWindowCreate[] = u"Error creating window";
constexpr char16_t SNotAParent[] = u"%s is not a parent of %s";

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

// CreateParams called to know a window's frame only: parents' handles are
// not made for it.
bool gMeasuringParams = false;

Integer MulDivInt(Integer v, Integer m, Integer d) {
  if (d == 0) return v;
  const Int64 p = Int64(v) * m;
  return Integer(p >= 0 ? (p + d / 2) / d : (p - d / 2) / d);
}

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
  if (GetKeyState(VK_MENU) < 0) s.Include(ssAlt);
  return s;
}

bool ForwardsToChild(UINT msg) { return msg >= WM_MOUSEFIRST && msg <= WM_MBUTTONDBLCLK; }

}  // namespace

TCursorShape CursorShape(TCursor cursor) {
  using S = TCursorShape;
  // crDefault (0) down to crSizeAll (-22).
  static constexpr S kShapes[] = {
      S::Arrow,  S::None,    S::Arrow,  S::Cross,     S::IBeam,   S::SizeAll,     S::SizeNESW, S::SizeNS,
      S::SizeNWSE, S::SizeWE, S::UpArrow, S::Wait,    S::Drag,    S::NoDrop,      S::HSplit,   S::VSplit,
      S::MultiDrag, S::SQLWait, S::No,   S::AppStarting, S::Help, S::HandPoint,   S::SizeAll};
  return cursor <= 0 && -cursor < Integer(std::size(kShapes)) ? kShapes[-cursor] : S::Arrow;
}

TShiftState KeyDataToShiftState(LPARAM keyData) {
  TShiftState s;
  if (GetKeyState(VK_SHIFT) < 0) s.Include(ssShift);
  if (GetKeyState(VK_CONTROL) < 0) s.Include(ssCtrl);
  if (keyData & AltMask) s.Include(ssAlt);
  return s;
}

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
  if (fControl) fControl->SetBounds(fControl->Left(), fControl->Top(), fControl->Width(), fControl->Height());
  if (OnChange) OnChange(this);
}

TMargins::TMargins(TControl* control, Integer initial)
    : fControl(control), fLeft(initial), fTop(initial), fRight(initial), fBottom(initial) {}

void TMargins::SetBounds(Integer left, Integer top, Integer right, Integer bottom) {
  if (left == fLeft && top == fTop && right == fRight && bottom == fBottom) return;
  fLeft = left;
  fTop = top;
  fRight = right;
  fBottom = bottom;
  if (fControl) {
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
  fWindowProc = rtl::MethodOf<&TControl::WndProc>(this);
  fFont->SetOnChange(rtl::MethodOf<&TControl::FontChanged>(this));
  fControlStyle = {csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  fCurrentPPI = 96;
}

TControl::~TControl() {
  if (gCaptureControl == this) SetCaptureControl(nullptr);
  ControlDestroyed(this);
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
  for (TControl* p = parent; p; p = p->fParent)
    if (p == this) throw rtl::EInvalidOperation(String(SControlParentSetToSelf));
  if (fParent) fParent->RemoveControl(this);
  if (parent) {
    parent->InsertControl(this);
    UpdateAnchorRules();
  }
}

void TControl::SetBounds(Integer left, Integer top, Integer width, Integer height) {
  width = std::max(0, width);
  height = std::max(0, height);
  if (!CanResize(width, height)) {
    width = fWidth;
    height = fHeight;
  }
  if (left == fLeft && top == fTop && width == fWidth && height == fHeight) return;
  const bool sized = width != fWidth || height != fHeight;
  InvalidateControl(fVisible, false);
  fLeft = left;
  fTop = top;
  fWidth = width;
  fHeight = height;
  UpdateAnchorRules();
  InvalidateControl(fVisible, false);
  RequestAlign();
  if (sized && !ComponentState().Contains(csLoading)) Resize();
}

bool TControl::CanResize(Integer& newWidth, Integer& newHeight) {
  Integer minW = fConstraints->MinWidth(), minH = fConstraints->MinHeight();
  Integer maxW = fConstraints->MaxWidth(), maxH = fConstraints->MaxHeight();
  ConstrainedResize(minW, minH, maxW, maxH);
  if (maxW > 0) newWidth = std::min(newWidth, maxW);
  if (maxH > 0) newHeight = std::min(newHeight, maxH);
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
  SetBounds(fLeft, fTop, fWidth - c.Width() + size.cx, fHeight - c.Height() + size.cy);
}

TPoint TControl::ClientOrigin() {
  TPoint p(fLeft, fTop);
  if (fParent) p = p + fParent->ClientOrigin();
  return p;
}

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
  const TPoint zero = ClientToParent(TPoint(0, 0), parent);
  return p - zero;
}

void TControl::SetAlign(TAlign value) {
  if (fAlign == value) return;
  const TAlign old = fAlign;
  fAlign = value;
  fAnchors = TAnchors{akLeft, akTop};
  switch (value) {
    case alTop: fAnchors = {akLeft, akTop, akRight}; break;
    case alBottom: fAnchors = {akLeft, akRight, akBottom}; break;
    case alLeft: fAnchors = {akLeft, akTop, akBottom}; break;
    case alRight: fAnchors = {akRight, akTop, akBottom}; break;
    case alClient: fAnchors = {akLeft, akTop, akRight, akBottom}; break;
    default: break;
  }
  if (old != alNone || value != alNone) RequestAlign();
  UpdateAnchorRules();
}

void TControl::SetAnchors(TAnchors value) {
  if (fAnchors == value) return;
  fAnchors = value;
  UpdateAnchorRules();
}

void TControl::SetAlignWithMargins(bool value) {
  if (AlignWithMargins() == value) return;
  if (value) fControlStyle.Include(csAlignWithMargins);
  else fControlStyle.Exclude(csAlignWithMargins);
  RequestAlign();
}

void TControl::SetAutoSize(bool value) {
  if (fAutoSize == value) return;
  fAutoSize = value;
  if (value) AdjustSize();
}

bool TControl::CanAutoSize(Integer&, Integer&) { return false; }

void TControl::AdjustSize() {
  if (!fAutoSize || ComponentState().Contains(csLoading)) return;
  Integer w = fWidth, h = fHeight;
  if (CanAutoSize(w, h) && (w != fWidth || h != fHeight)) SetBounds(fLeft, fTop, w, h);
}

void TControl::RequestAlign() {
  if (fParent) fParent->AlignControl(this);
}

void TControl::UpdateAnchorRules() {
  if (!fParent || fParent->fControlState.Contains(csAligning) || fAlign != alNone) return;
  fAnchorBounds = BoundsRect();
  const TRect pc = fParent->ClientRect();
  fAnchorParentSize = TSize(pc.Width(), pc.Height());
  fAnchorsValid = true;
}

void TControl::ApplyAnchors(TSize parentSize) {
  if (!fAnchorsValid || fAlign != alNone) return;
  if (fAnchors == TAnchors{akLeft, akTop}) return;
  const TRect b = fAnchorBounds;
  auto axis = [](Integer pos, Integer size, Integer oldParent, Integer newParent, bool near, bool far, Integer& newPos,
                 Integer& newSize) {
    newPos = pos;
    newSize = size;
    const Integer delta = newParent - oldParent;
    if (near && far) {
      newSize = std::max(0, size + delta);
    } else if (far) {
      newPos = pos + delta;
    } else if (!near && oldParent > 0) {
      newPos = Integer((Int64(pos) * 2 + size) * newParent / (Int64(oldParent) * 2)) - size / 2;
    }
  };
  Integer x, w, y, h;
  axis(b.Left, b.Width(), fAnchorParentSize.cx, parentSize.cx, fAnchors.Contains(akLeft), fAnchors.Contains(akRight),
       x, w);
  axis(b.Top, b.Height(), fAnchorParentSize.cy, parentSize.cy, fAnchors.Contains(akTop), fAnchors.Contains(akBottom),
       y, h);
  SetBounds(x, y, w, h);
}

void TControl::SetVisible(bool value) {
  if (fVisible == value) return;
  fVisible = value;
  Perform(CM_VISIBLECHANGED, value ? 1 : 0);
  RequestAlign();
}

void TControl::SetEnabled(bool value) {
  if (fEnabled == value) return;
  fEnabled = value;
  Perform(CM_ENABLEDCHANGED);
}

bool TControl::IsShowing() { return fVisible && fParent && fParent->IsShowing(); }

String TControl::Text() {
  const Integer n = GetTextLen();
  if (n <= 0) return String();
  String buffer(size_t(n) + 1, u'\0');
  const LRESULT got = Perform(WM_GETTEXT, WPARAM(buffer.size()), LPARAM(buffer.data()));
  buffer.resize(size_t(std::clamp<LRESULT>(got, 0, n)));
  return buffer;
}

void TControl::SetText(StringView value) {
  if (Text() == value) return;
  const String copy(value);
  Perform(WM_SETTEXT, 0, LPARAM(copy.c_str()));
  Perform(CM_TEXTCHANGED);
}

Integer TControl::GetTextLen() { return Integer(Perform(WM_GETTEXTLENGTH)); }

void TControl::SetShowHint(bool value) {
  if (fShowHint == value && !fParentShowHint) return;
  fShowHint = value;
  fParentShowHint = false;
  Perform(CM_SHOWHINTCHANGED);
}

void TControl::SetParentShowHint(bool value) {
  if (fParentShowHint == value) return;
  fParentShowHint = value;
  if (value && fParent) Perform(CM_PARENTSHOWHINTCHANGED);
}

void TControl::CMParentShowHintChanged(TMessage& m) {
  if (fParentShowHint && fParent) {
    fShowHint = fParent->ShowHint();
    fParentShowHint = true;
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

void TControl::SetFont(TFont* value) { fFont->Assign(value); }

void TControl::SetParentFont(bool value) {
  if (fParentFont == value) return;
  fParentFont = value;
  if (value && fParent) Perform(CM_PARENTFONTCHANGED);
}

void TControl::FontChanged(TObject*) {
  fParentFont = false;
  Perform(CM_FONTCHANGED);
}

void TControl::CMParentColorChanged(TMessage& m) {
  if (fParentColor && fParent) {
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
  if (AutoSize()) AdjustSize();
  Invalidate();
  m.Result = 0;
}

void TControl::SetPopupMenu(TPopupMenu* value) {
  if (fPopupMenu == value) return;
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
  ActionChange(value, ComponentState().Contains(csLoading));
  value->FreeNotification(this);
  fControlStyle.Include(csActionClient);
}

TControlActionLink* TControl::CreateActionLink() { return new TControlActionLink(this); }

void TControl::DoActionChange(TObject* sender) {
  if (fActionLink && sender == fActionLink->Action()) ActionChange(sender, false);
}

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
  if (!fActionLink->DoShowHint(info->HintStr)) m.Result = 1;
}

void TControl::InitiateAction() {
  if (fActionLink) fActionLink->Update();
}

void TControl::ChangeName(StringView newName) {
  // A caption that shows the name follows it.
  const bool follow = fControlStyle.Contains(csSetCaption) && !ComponentState().Contains(csLoading) && Text() == Name();
  TComponent::ChangeName(newName);
  if (follow) SetText(newName);
}

void TControl::ScaleBy(Integer m, Integer d) {
  auto* wc = dynamic_cast<TWinControl*>(this);
  if (wc) wc->DisableAlign();
  try {
    const TRect b = BoundsRect();
    ChangeScale(m, d, false);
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
  const Integer w = MulDivInt(fLeft + fWidth, m, d) - l, h = MulDivInt(fTop + fHeight, m, d) - t;
  TSizeConstraints& c = *fConstraints;
  const Integer minW = MulDivInt(c.MinWidth(), m, d), minH = MulDivInt(c.MinHeight(), m, d);
  const Integer maxW = MulDivInt(c.MaxWidth(), m, d), maxH = MulDivInt(c.MaxHeight(), m, d);
  TSizeConstraints* keep = fConstraints;
  fConstraints = new TSizeConstraints(nullptr);  // no resizing while the bounds are scaled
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
  if (!fParentFont || !fParent) {
    const bool parentFont = fParentFont;
    fFont->SetHeight(MulDivInt(fFont->Height(), m, d));
    fParentFont = parentFont;
  }
  if (isDpiChange) fCurrentPPI = MulDivInt(fCurrentPPI, m, d);
}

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
  if (!fParent) {
    if (auto* wc = dynamic_cast<TWinControl*>(this); wc && wc->HandleAllocated())
      SetWindowPos(wc->fHandle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    return;
  }
  auto& list = fParent->fControls;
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
  list.insert(list.begin(), this);
  if (auto* wc = dynamic_cast<TWinControl*>(this); wc && wc->HandleAllocated())
    SetWindowPos(wc->fHandle, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  Invalidate();
}

LRESULT TControl::Perform(UINT msg, WPARAM w, LPARAM l) {
  TMessage m{msg, w, l, 0};
  fWindowProc(m);
  return m.Result;
}

void TControl::SetWindowProc(TWndMethod proc) {
  fWindowProc = proc ? proc : rtl::MethodOf<&TControl::WndProc>(this);
}

void TControl::WndProc(TMessage& message) {
  if (message.Msg >= WM_MOUSEFIRST && message.Msg <= WM_MOUSELAST) HintMouseMessage(this, message);
  // A left press on a control dragged automatically starts its drag
  // instead of what the press would do.
  if ((message.Msg == WM_LBUTTONDOWN || message.Msg == WM_LBUTTONDBLCLK) && fDragMode == dmAutomatic && fEnabled &&
      !Dragging()) {
    BeginDrag(false);
    message.Result = 0;
    return;
  }
  Dispatch(message);
}

void TControl::DefaultHandler(TMessage& message) {
  switch (message.Msg) {
    case WM_GETTEXT: {
      auto* buffer = reinterpret_cast<rtl::Char*>(message.LParam);
      if (!buffer || message.WParam == 0) {
        message.Result = 0;
        return;
      }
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
  if (MouseCapture() == value) return;
  SetCaptureControl(value ? this : nullptr);
}

void TControl::Click() {
  TBasicAction* action = Action();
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
  if (fControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
  if (fControlStyle.Contains(csClickEvents)) fControlState.Include(csClicked);
  fControlState.Include(csLButtonDown);
  DoMouseDown(m, mbLeft, {});
}

void TControl::WMLButtonDblClk(TMessage& m) {
  if (fControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
  if (fControlStyle.Contains(csClickEvents)) DblClick();
  DoMouseDown(m, mbLeft, {ssDouble});
}

void TControl::WMLButtonUp(TMessage& m) {
  fControlState.Exclude(csLButtonDown);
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
  if (m.Result != 0) return;
  TPoint pt(XFromLParam(m.LParam), YFromLParam(m.LParam));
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
    fPopupMenu->SetPopupComponent(this);
    if (fromKeyboard) pt = ClientToScreen(TPoint(0, 0));
    fPopupMenu->Popup(pt.X, pt.Y);
    m.Result = 1;
    return;
  }
  DefaultHandler(m);
}

void TControl::CMVisibleChanged(TMessage& m) {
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
bool TControl::HasParent() const { return true; }
void TControl::SetParentComponent(TComponent* value) {
  if (auto* p = dynamic_cast<TWinControl*>(value)) SetParent(p);
}

HWND TControl::EffectiveHandle() { return fParent ? fParent->Handle() : 0; }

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

// ===========================================================================
// TWinControl

TWinControl::TWinControl(TComponent* owner) : TControl(owner), fPadding(new TPadding(this)), fBrush(new TBrush) {
  fBrush->SetColor(fColor);
}

TWinControl::~TWinControl() {
  Destroying();
  if (gStyleEngineEntry.ControlDestroyed) gStyleEngineEntry.ControlDestroyed(this);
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
  Perform(CM_CONTROLLISTCHANGE, WPARAM(control), 0);
  auto* wc = dynamic_cast<TWinControl*>(control);
  if (wc) {
    wc->RemoveFocus(true);
    wc->DestroyHandle();
    std::erase(fTabList, wc);
  } else {
    control->Invalidate();
  }
  std::erase(fControls, control);
  control->fParent = nullptr;
  if (!ComponentState().Contains(csDestroying)) Realign();
}

bool TWinControl::ContainsControl(TControl* control) const {
  for (TControl* c = control; c; c = c->fParent)
    if (c == this) return true;
  return false;
}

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
  order = std::clamp<Integer>(order, 0, Integer(fControls.size()));
  fControls.insert(fControls.begin() + order, c);
}

// --- handles --------------------------------------------------------------------------

HWND TWinControl::Handle() {
  if (!fHandle) {
    if (fParent) fParent->HandleNeeded();
    CreateHandle();
  }
  return fHandle;
}

void TWinControl::SetParentWindow(HWND value) {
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
  info.Style = params.Style & ~WS_VISIBLE;
  info.X = params.X;
  info.Y = params.Y;
  info.Width = params.Width;
  info.Height = params.Height;
  info.Parent = params.WndParent;
  info.Param = params.Param;
  info.WndProc = [this](HWND h, UINT msg, WPARAM w, LPARAM l) { return MainWndProc(h, msg, w, l); };
  const HWND h = CreateWindowEx(info);
  if (!h) {
    fHandle = 0;
    throw rtl::EInvalidOperation(String(SWindowCreate));
  }
  fHandle = h;
  HandleMap()[h] = this;
}

void TWinControl::CreateWnd() {
  TCreateParams params;
  CreateParams(params);
  if ((params.Style & WS_CHILD) && params.WndParent == 0)
    throw rtl::EInvalidOperation(rtl::Format(rtl::SParentRequired, {Name()}));
  CreateWindowHandle(params);
}

void TWinControl::CreateHandle() {
  if (fHandle) return;
  fControlState.Include(csCreating);
  try {
    CreateWnd();
  } catch (...) {
    fControlState.Exclude(csCreating);
    throw;
  }
  fControlState.Exclude(csCreating);
  SetZOrderOfHandle();
}

void TWinControl::SetZOrderOfHandle() {
  if (!fParent || !fHandle) return;
  // Above every earlier sibling window, below the later ones.
  auto& list = fParent->fControls;
  auto it = std::find(list.begin(), list.end(), static_cast<TControl*>(this));
  for (++it; it != list.end(); ++it)
    if (auto* wc = dynamic_cast<TWinControl*>(*it); wc && wc->fHandle) {
      SetWindowPos(fHandle, wc->fHandle, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      return;
    }
  SetWindowPos(fHandle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TWinControl::DestroyChildHandles() {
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
  const HWND h = fHandle;
  if (!h) return;
  vcl::DestroyWindow(h);
  HandleMap().erase(h);
  fHandle = 0;
  fShowing = false;
}

void TWinControl::RecreateWnd() {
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
  if (focused && focused->fHandle) vcl::SetFocus(focused->fHandle);
  m.Result = 0;
}

LRESULT TWinControl::MainWndProc(HWND wnd, UINT msg, WPARAM w, LPARAM l) {
  if (!fHandle) {
    fHandle = wnd;
    HandleMap()[wnd] = this;
  }
  TMessage m{msg, w, l, 0};
  try {
    WindowProc()(m);
  } catch (...) {
    ApplicationHandleException(this);
  }
  return m.Result;
}

void TWinControl::WMNCDestroy(TMessage& m) {
  DefaultHandler(m);
  if (fHandle) HandleMap().erase(fHandle);
  fHandle = 0;
  fShowing = false;
}

void TWinControl::DefaultHandler(TMessage& message) {
  switch (message.Msg) {
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
      TControl::DefaultHandler(message);
      return;
    case WM_SETTEXT:
      TControl::DefaultHandler(message);
      if (fHandle) DefWindowProc(fHandle, message.Msg, message.WParam, message.LParam);
      return;
    default:
      if (fHandle) message.Result = DefWindowProc(fHandle, message.Msg, message.WParam, message.LParam);
      else TControl::DefaultHandler(message);
  }
}

void TWinControl::WndProc(TMessage& message) {
  if (gStyleEngineEntry.HandleMessage && gStyleEngineEntry.HandleMessage(this, message)) return;
  switch (message.Msg) {
    case WM_SETFOCUS:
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
    if (GetCapture() == fHandle) {
      if (gCaptureControl && gCaptureControl->fParent == this) target = gCaptureControl;
    } else {
      target = ControlAtPos(TPoint(XFromLParam(message.LParam), YFromLParam(message.LParam)), false);
    }
    if (target) {
      const TPoint p(XFromLParam(message.LParam) - target->fLeft, YFromLParam(message.LParam) - target->fTop);
      message.Result = target->Perform(message.Msg, message.WParam, MakeLParam(p.X, p.Y));
      return;
    }
  }
  TControl::WndProc(message);
}

// --- showing --------------------------------------------------------------------------

bool TWinControl::Showing() const {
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
  if (dynamic_cast<TCustomForm*>(c) || c->fParentWindow) UpdateShowing();
}

void TWinControl::UpdateShowing() {
  const bool show = fVisible && !fControlState.Contains(csReadingState) &&
                    !ComponentState().Contains(csDestroying);
  if (show) {
    if (!fHandle) CreateHandle();
    for (TWinControl* child : std::vector<TWinControl*>(fTabList)) child->UpdateShowing();
  }
  if (fHandle && fShowing != show) {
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
  if (fHandle) {
    RecreateWnd();
  } else {
    Realign();
  }
  m.Result = 0;
}

// --- bounds ---------------------------------------------------------------------------

TRect TWinControl::ClientRect() {
  if (fHandle) {
    TRect r;
    GetClientRect(fHandle, r);
    return r;
  }
  TCreateParams params;
  const bool was = gMeasuringParams;
  gMeasuringParams = true;
  try {
    CreateParams(params);
  } catch (...) {
    gMeasuringParams = was;
    throw;
  }
  gMeasuringParams = was;
  TRect frame(0, 0, 0, 0);
  AdjustWindowRectEx(frame, params.Style, false, params.ExStyle);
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
  const bool was = gMeasuringParams;
  gMeasuringParams = true;
  try {
    CreateParams(params);
  } catch (...) {
    gMeasuringParams = was;
    throw;
  }
  gMeasuringParams = was;
  TRect frame(0, 0, 0, 0);
  AdjustWindowRectEx(frame, params.Style, false, params.ExStyle);
  frame.Top -= MenuBarHeightFor(std::max(0, fWidth + frame.Left - frame.Right));
  TPoint p(fLeft - frame.Left, fTop - frame.Top);
  if (fParent) p = p + fParent->ClientOrigin();
  return p;
}

void TWinControl::SetBounds(Integer left, Integer top, Integer width, Integer height) {
  width = std::max(0, width);
  height = std::max(0, height);
  if (!CanResize(width, height)) {
    width = fWidth;
    height = fHeight;
  }
  if (left == fLeft && top == fTop && width == fWidth && height == fHeight) return;
  const TRect oldClient = ClientRect();
  if (fHandle && !IsIconic(fHandle)) {
    SetWindowPos(fHandle, 0, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    fLeft = left;
    fTop = top;
    fWidth = width;
    fHeight = height;
    const TRect nowClient = ClientRect();
    if (nowClient.Size() != oldClient.Size()) {
      Realign();
      if (!ComponentState().Contains(csLoading)) Resize();
    }
  }
  UpdateAnchorRules();
  RequestAlign();
}

void TWinControl::UpdateBounds() {
  if (!fHandle) return;
  TRect r;
  GetWindowRect(fHandle, r);
  // A child window taken out of its parent's window lies on the screen.
  const bool detached = (GetWindowLong(fHandle, GWL_STYLE) & WS_CHILD) && !vcl::GetParent(fHandle);
  if (fParent && fParent->fHandle && !detached) {
    TPoint p = r.TopLeft();
    vcl::ScreenToClient(fParent->fHandle, p);
    r = rtl::Bounds(p.X, p.Y, r.Width(), r.Height());
  } else if (HWND owner = vcl::GetParent(fHandle); owner && (GetWindowLong(fHandle, GWL_STYLE) & WS_CHILD)) {
    TPoint p = r.TopLeft();
    vcl::ScreenToClient(owner, p);
    r = rtl::Bounds(p.X, p.Y, r.Width(), r.Height());
  }
  const bool sized = r.Width() != fWidth || r.Height() != fHeight;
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
  UpdateBounds();
  DefaultHandler(m);
}

void TWinControl::WMSize(TMessage& m) {
  UpdateBounds();
  m.Result = 0;
}

void TWinControl::WMMove(TMessage& m) {
  UpdateBounds();
  m.Result = 0;
}

// --- layout -------------------------------------------------------------------------------

void TWinControl::DisableAlign() { ++fAlignLevel; }

void TWinControl::EnableAlign() {
  if (fAlignLevel > 0) --fAlignLevel;
  if (fAlignLevel == 0 && fControlState.Contains(csAlignmentNeeded)) Realign();
}

void TWinControl::Realign() { AlignControl(nullptr); }

void TWinControl::AlignControl(TControl* control) {
  if (ComponentState().Contains(csDestroying)) return;
  if (fAlignLevel != 0 || ComponentState().Contains(csLoading)) {
    fControlState.Include(csAlignmentNeeded);
    return;
  }
  DisableAlign();
  try {
    TRect rect = ClientRect();
    AlignControls(control, rect);
  } catch (...) {
    fControlState.Exclude(csAlignmentNeeded);
    --fAlignLevel;
    throw;
  }
  fControlState.Exclude(csAlignmentNeeded);
  --fAlignLevel;
  if (AutoSize()) AdjustSize();
}

void TWinControl::AdjustClientRect(TRect& rect) {
  rect.Left += fPadding->Left();
  rect.Top += fPadding->Top();
  rect.Right -= fPadding->Right();
  rect.Bottom -= fPadding->Bottom();
}

namespace {

// Whether c1 goes before c2 among the controls of one alignment.
bool AlignsBefore(TControl* c1, TControl* c2, TAlign align) {
  switch (align) {
    case alTop: return c1->Top() < c2->Top();
    case alBottom: return c1->Top() + c1->Height() >= c2->Top() + c2->Height();
    case alLeft: return c1->Left() < c2->Left();
    case alRight: return c1->Left() + c1->Width() >= c2->Left() + c2->Width();
    default: return false;
  }
}

}  // namespace

void TWinControl::DoAlign(TControl* control, TAlign align, TRect& rect) {
  std::vector<TControl*> list;
  auto counts = [&](TControl* c) { return c->fAlign == align && c->fVisible; };
  if (control && counts(control)) list.push_back(control);
  for (TControl* c : fControls) {
    if (c == control || !counts(c)) continue;
    size_t j = 0;
    while (j < list.size() && !AlignsBefore(c, list[j], align)) ++j;
    list.insert(list.begin() + Integer(j), c);
  }
  for (TControl* c : list) {
    const bool margins = c->AlignWithMargins();
    const Integer ml = margins ? c->fMargins->Left() : 0, mt = margins ? c->fMargins->Top() : 0;
    const Integer mr = margins ? c->fMargins->Right() : 0, mb = margins ? c->fMargins->Bottom() : 0;
    Integer left = rect.Left + ml, top = rect.Top + mt;
    Integer width = rect.Width() - ml - mr, height = rect.Height() - mt - mb;
    switch (align) {
      case alTop:
      case alBottom:
        height = c->fHeight;
        if (align == alBottom) top = rect.Bottom - mb - height;
        break;
      case alLeft:
      case alRight:
        width = c->fWidth;
        if (align == alRight) left = rect.Right - mr - width;
        break;
      case alCustom:
        left = c->fLeft;
        top = c->fTop;
        width = c->fWidth;
        height = c->fHeight;
        CustomAlignPosition(c, left, top, width, height, rect);
        break;
      default:
        break;
    }
    c->SetBounds(left, top, std::max(0, width), std::max(0, height));
    // The size the control took (its constraints may have had a say).
    switch (align) {
      case alTop: rect.Top = std::min(rect.Bottom, rect.Top + mt + c->fHeight + mb); break;
      case alBottom: rect.Bottom = std::max(rect.Top, rect.Bottom - mt - c->fHeight - mb); break;
      case alLeft: rect.Left = std::min(rect.Right, rect.Left + ml + c->fWidth + mr); break;
      case alRight: rect.Right = std::max(rect.Left, rect.Right - ml - c->fWidth - mr); break;
      default: break;
    }
  }
}

void TWinControl::AlignControls(TControl* control, TRect& rect) {
  if (fControls.empty()) return;
  AdjustClientRect(rect);
  const TRect client = ClientRect();
  fControlState.Include(csAligning);
  try {
    for (TAlign a : {alTop, alBottom, alLeft, alRight, alClient, alCustom}) DoAlign(control, a, rect);
    const TSize size(client.Width(), client.Height());
    for (TControl* c : std::vector<TControl*>(fControls))
      if (c->fAlign == alNone && c->fVisible) c->ApplyAnchors(size);
  } catch (...) {
    fControlState.Exclude(csAligning);
    throw;
  }
  fControlState.Exclude(csAligning);
}

bool TWinControl::CanAutoSize(Integer& newWidth, Integer& newHeight) {
  if (fControls.empty()) return false;
  Integer right = 0, bottom = 0;
  for (TControl* c : fControls) {
    if (!c->fVisible) continue;
    const bool margins = c->AlignWithMargins();
    const Integer mr = margins ? c->fMargins->Right() : 0, mb = margins ? c->fMargins->Bottom() : 0;
    if (c->fAlign != alTop && c->fAlign != alBottom && c->fAlign != alClient)
      right = std::max(right, c->fLeft + c->fWidth + mr);
    if (c->fAlign != alLeft && c->fAlign != alRight && c->fAlign != alClient)
      bottom = std::max(bottom, c->fTop + c->fHeight + mb);
  }
  const TRect client = ClientRect();
  const Integer frameW = fWidth - client.Width(), frameH = fHeight - client.Height();
  newWidth = right + fPadding->Right() + frameW;
  newHeight = bottom + fPadding->Bottom() + frameH;
  return true;
}

void TWinControl::ChangeScale(Integer m, Integer d, bool isDpiChange) {
  DisableAlign();
  try {
    for (TControl* c : std::vector<TControl*>(fControls)) c->ChangeScale(m, d, isDpiChange);
    fPadding->fLeft = MulDivInt(fPadding->fLeft, m, d);
    fPadding->fTop = MulDivInt(fPadding->fTop, m, d);
    fPadding->fRight = MulDivInt(fPadding->fRight, m, d);
    fPadding->fBottom = MulDivInt(fPadding->fBottom, m, d);
    TControl::ChangeScale(m, d, isDpiChange);
  } catch (...) {
    EnableAlign();
    throw;
  }
  EnableAlign();
}

// --- focus and tab order ------------------------------------------------------------------

bool TWinControl::Focused() { return fHandle && GetFocus() == fHandle; }

bool TWinControl::CanFocus() {
  TCustomForm* form = GetParentForm(this);
  if (!form) return false;
  for (TControl* c = this; c != form; c = c->fParent) {
    if (!c || !c->fVisible || !c->fEnabled) return false;
  }
  return form->fVisible && form->fEnabled;
}

void TWinControl::SetFocus() {
  if (TCustomForm* form = GetParentForm(this)) {
    form->FocusControl(this);
  } else if (fParentWindow) {
    vcl::SetFocus(Handle());
  } else {
    throw rtl::EInvalidOperation(rtl::Format(rtl::SParentRequired, {Name()}));
  }
}

TTabOrder TWinControl::TabOrder() const {
  if (!fParent) return -1;
  const auto& list = fParent->fTabList;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : TTabOrder(it - list.begin());
}

void TWinControl::SetTabOrder(TTabOrder value) {
  if (!fParent) return;
  auto& list = fParent->fTabList;
  std::erase(list, this);
  const size_t pos = (value < 0 || size_t(value) > list.size()) ? list.size() : size_t(value);
  list.insert(list.begin() + Integer(pos), this);
}

void TWinControl::SetTabStop(bool value) {
  if (fTabStop == value) return;
  fTabStop = value;
  if (fHandle) {
    const NativeInt style = GetWindowLong(fHandle, GWL_STYLE);
    SetWindowLong(fHandle, GWL_STYLE, value ? (style | WS_TABSTOP) : (style & ~NativeInt(WS_TABSTOP)));
  }
  Perform(CM_TABSTOPCHANGED);
}

void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) {
  for (TWinControl* c : fTabList) {
    list.push_back(c);
    c->GetTabOrderList(list);
  }
}

TWinControl* TWinControl::FindNextControl(TWinControl* current, bool goForward, bool checkTabStop,
                                          bool checkParent) {
  std::vector<TWinControl*> list;
  GetTabOrderList(list);
  if (list.empty()) return nullptr;
  const Integer count = Integer(list.size());
  auto it = std::find(list.begin(), list.end(), current);
  Integer start = it == list.end() ? (goForward ? count - 1 : 0) : Integer(it - list.begin());
  Integer i = start;
  do {
    if (goForward) {
      if (++i == count) i = 0;
    } else {
      if (i == 0) i = count;
      --i;
    }
    TWinControl* c = list[size_t(i)];
    if (c->CanFocus() && (!checkTabStop || c->fTabStop) && (!checkParent || c->fParent == this)) return c;
  } while (i != start);
  return nullptr;
}

void TWinControl::SelectNext(TWinControl* current, bool goForward, bool checkTabStop) {
  if (TWinControl* next = FindNextControl(current, goForward, checkTabStop, !checkTabStop)) next->SetFocus();
}

void TWinControl::SelectFirst() {
  TWinControl* c = FindNextControl(nullptr, true, true, false);
  if (!c) c = FindNextControl(nullptr, true, false, false);
  if (!c) return;
  if (TCustomForm* form = GetParentForm(this)) form->SetActiveControl(c);
  else c->SetFocus();
}

void TWinControl::RemoveFocus(bool removing) {
  if (TCustomForm* form = GetParentForm(this)) form->DefocusControl(this, removing);
}

void TWinControl::WMSetFocus(TMessage& m) { DefaultHandler(m); }
void TWinControl::WMKillFocus(TMessage& m) { DefaultHandler(m); }

void TWinControl::CMFocusChanged(TMessage& m) { Broadcast(m); }

void TWinControl::CMEnter(TMessage& m) {
  DoEnter();
  m.Result = 0;
}

void TWinControl::CMExit(TMessage& m) {
  DoExit();
  m.Result = 0;
}

void TWinControl::DoEnter() {
  if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
  if (OnExit) OnExit(this);
}

// --- keys ------------------------------------------------------------------------------------

void TWinControl::KeyDown(Word& key, TShiftState shift) {
  if (OnKeyDown) OnKeyDown(this, key, shift);
}

void TWinControl::KeyUp(Word& key, TShiftState shift) {
  if (OnKeyUp) OnKeyUp(this, key, shift);
}

void TWinControl::KeyPress(rtl::Char& key) {
  if (OnKeyPress) OnKeyPress(this, key);
}

bool TWinControl::DoKeyDown(TMessage& m) {
  if (fControlStyle.Contains(csNoStdEvents)) return false;
  Word key = Word(m.WParam);
  KeyDown(key, KeyDataToShiftState(m.LParam));
  m.WParam = key;
  return key == 0;
}

bool TWinControl::DoKeyUp(TMessage& m) {
  Word key = Word(m.WParam);
  const TShiftState shift = KeyDataToShiftState(m.LParam);
  TCustomForm* form = GetParentForm(this);
  if (form && form != this && form->KeyPreview()) {
    static_cast<TWinControl*>(form)->KeyUp(key, shift);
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
  m.Result = 1;
  Word key = Word(m.WParam);
  const TShiftState shift = KeyDataToShiftState(m.LParam);
  TCustomForm* form = GetParentForm(this);
  // 1. The form sees the key first when it asks to.
  if (form && form != this && form->KeyPreview()) {
    static_cast<TWinControl*>(form)->KeyDown(key, shift);
    if (key == 0) return;
    m.WParam = key;
  }
  // 2. Shortcuts of the application and the form.
  if (IsShortCutMessage(form, m)) return;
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
  if (mask && Perform(CM_WANTSPECIALKEY, key) == 0 && (Perform(WM_GETDLGCODE) & mask) == 0 && form &&
      form->Perform(CM_DIALOGKEY, key, m.LParam) != 0)
    return;
  m.Result = 0;
}

void TWinControl::CNChar(TMessage& m) {
  m.Result = 0;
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
  if (fParent) fParent->WindowProc()(m);
}

void TWinControl::CMDialogKey(TMessage& m) { Broadcast(m); }
void TWinControl::CMDialogChar(TMessage& m) { Broadcast(m); }

void TWinControl::WMMouseWheel(TMessage& m) {
  TPoint p(XFromLParam(m.LParam), YFromLParam(m.LParam));
  m.Result = Perform(CM_MOUSEWHEEL, m.WParam, m.LParam);
  if (m.Result == 0) DefaultHandler(m);
  (void)p;
}

// Over its own client area: the screen's cursor, else the cursor of the
// control under the pointer, else its own; crDefault everywhere leaves it
// to the parent and the window's class.
void TWinControl::WMSetCursor(TMessage& m) {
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
      m.Result = 1;
      return;
    }
  }
  DefaultHandler(m);
}

// --- messages to children --------------------------------------------------------------------

void TWinControl::Broadcast(TMessage& message) {
  for (TControl* c : std::vector<TControl*>(fControls)) {
    c->WindowProc()(message);
    if (message.Result != 0) return;
  }
}

void TWinControl::NotifyControls(UINT msg) {
  TMessage m{msg, 0, 0, 0};
  Broadcast(m);
}

// --- painting -----------------------------------------------------------------------------------

void TWinControl::Invalidate() { Perform(CM_INVALIDATE); }

void TWinControl::CMInvalidate(TMessage& m) {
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
  TPaintStruct ps;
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
  TMessage m{WM_PAINT, WPARAM(dc), 0, 0};
  DefaultHandler(m);
}

void TWinControl::PaintControls(HDC dc, TControl* first) {
  auto it = fControls.begin();
  if (first) it = std::find(fControls.begin(), fControls.end(), first);
  for (; it != fControls.end(); ++it) {
    TControl* c = *it;
    if (dynamic_cast<TWinControl*>(c) || !c->fVisible) continue;
    if (!dc) continue;
    TRect box;
    if (GetClipBox(dc, box) != NULLREGION && !rtl::IntersectRect(box, box, c->BoundsRect())) continue;
    const Integer saved = SaveDC(dc);
    TPoint viewport;
    GetViewportOrgEx(dc, viewport);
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
  m.Result = 1;
}

void TWinControl::CMColorChanged(TMessage& m) {
  fBrush->SetColor(fColor);
  NotifyControls(CM_PARENTCOLORCHANGED);
  Invalidate();
  m.Result = 0;
}

void TWinControl::CMFontChanged(TMessage& m) {
  NotifyControls(CM_PARENTFONTCHANGED);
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

// ===========================================================================
// TCustomControl, TGraphicControl

namespace {
std::vector<TControlCanvas*>& CanvasesWithOwnDC() {
  static std::vector<TControlCanvas*> list;
  return list;
}
}  // namespace

TControlCanvas::TControlCanvas() = default;

TControlCanvas::~TControlCanvas() { FreeHandle(); }

void TControlCanvas::SetControl(TControl* control) {
  if (fControl == control) return;
  FreeHandle();
  fControl = control;
}

void TControlCanvas::CreateHandle() {
  if (!fControl) return;
  const HWND wnd = fControl->EffectiveHandle();
  if (!wnd) return;
  HDC dc = GetDC(wnd);
  if (!dc) return;
  if (!dynamic_cast<TWinControl*>(fControl)) {
    TPoint viewport;
    GetViewportOrgEx(dc, viewport);
    SetViewportOrgEx(dc, viewport.X + fControl->Left(), viewport.Y + fControl->Top());
    IntersectClipRect(dc, 0, 0, fControl->Width(), fControl->Height());
  }
  fOwnDC = dc;
  fWindow = wnd;
  CanvasesWithOwnDC().push_back(this);
  SetHandle(dc);
}

void TControlCanvas::FreeHandle() {
  if (!fOwnDC) return;
  SetHandle(nullptr);
  ReleaseDC(fWindow, fOwnDC);
  fOwnDC = nullptr;
  fWindow = 0;
  std::erase(CanvasesWithOwnDC(), this);
}

void FreeDeviceContexts() {
  for (TControlCanvas* c : std::vector<TControlCanvas*>(CanvasesWithOwnDC())) c->FreeHandle();
}

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner), fCanvas(new TControlCanvas) {
  fCanvas->SetControl(this);
}

TCustomControl::~TCustomControl() { delete fCanvas; }

TCanvas* TCustomControl::Canvas() const { return fCanvas; }

void TCustomControl::PaintWindow(HDC dc) {
  if (dc && gStyleEngineEntry.PaintControl && gStyleEngineEntry.PaintControl(this, dc)) return;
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
  fCanvas->SetHandle(nullptr);
}

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner), fCanvas(new TControlCanvas) {
  fCanvas->SetControl(this);
}

TGraphicControl::~TGraphicControl() { delete fCanvas; }

TCanvas* TGraphicControl::Canvas() const { return fCanvas; }

void TGraphicControl::WMPaint(TMessage& m) {
  m.Result = 0;
  HDC dc = reinterpret_cast<HDC>(m.WParam);
  if (!dc) return;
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

// ===========================================================================
// Helpers

TWinControl* FindControl(HWND wnd) {
  if (!wnd) return nullptr;
  auto it = HandleMap().find(wnd);
  return it == HandleMap().end() ? nullptr : it->second;
}

TControl* FindDragTarget(TPoint screenPos, bool allowDisabled) {
  const HWND wnd = WindowFromPoint(screenPos);
  TWinControl* wc = FindControl(wnd);
  if (!wc) return nullptr;
  if (TControl* c = wc->ControlAtPos(wc->ScreenToClient(screenPos), allowDisabled)) return c;
  return wc;
}

HWND AllocateHWnd(std::function<void(TMessage&)> proc) {
  TWindowCreateInfo info;
  info.ClassName = u"TPUtilWindow";
  info.Parent = HWND_MESSAGE;
  info.WndProc = [proc = std::move(proc)](HWND h, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    TMessage m{msg, w, l, 0};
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
  return CreateWindowEx(info);
}

void DeallocateHWnd(HWND wnd) {
  if (wnd) vcl::DestroyWindow(wnd);
}

namespace {

void Dump(TControl* c, Integer depth, String& out) {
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
  TControl::RegisterMessages();
  TWinControl::RegisterMessages();
  // No handlers of its own; its descendants' tables reach the window
  // control's through it.
  RegisterMessageHandlers<TCustomControl, TWinControl>();
  TGraphicControl::RegisterMessages();

  // Published properties: every control shows its enabling, visibility,
  // hint, colour and font by name; every window control its tab stop. A
  // colour, font or hint setting taken from the parent is not stored.
  rtl::RegisterPublishedClass<TControl, TComponent>()
      .Property(u"Enabled", &TControl::Enabled, &TControl::SetEnabled)
      .Default(true)
      .Property(u"Visible", &TControl::Visible, &TControl::SetVisible)
      .Default(true)
      .Property(u"Hint", &TControl::Hint, &TControl::SetHint)
      .Property(u"ShowHint", &TControl::ShowHint, &TControl::SetShowHint)
      .Stored([](TControl* c) { return !c->ParentShowHint(); })
      .Property(u"ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint)
      .Default(true)
      .Property(u"Color", &TControl::Color, &TControl::SetColor)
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
  for (const std::type_info* c : {&typeid(TGraphicControl), &typeid(TCustomControl), &typeid(TWinControl), &typeid(TControl)})
    rtl::UnregisterPublishedClass(*c);
  UnregisterMessageHandlers(typeid(TGraphicControl));
  UnregisterMessageHandlers(typeid(TCustomControl));
  UnregisterMessageHandlers(typeid(TWinControl));
  UnregisterMessageHandlers(typeid(TControl));
  HandleMap().clear();
  gCaptureControl = nullptr;
}

void SetStyleEngineEntry(const TStyleEngineEntry& entry) { gStyleEngineEntry = entry; }

}  // namespace vcl
