// The push button and the single-line edit.
#include "platform/vcl/VclStdCtrls.h"

#include <algorithm>

#include "platform/graphics/GfxDC.h"
#include "platform/graphics/GfxMeasureDevice.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclClipboard.h"

namespace vcl {

// ===========================================================================
// Buttons

TButtonControl::TButtonControl(TComponent* owner) : TCustomControl(owner) {}

void TButtonControl::WMLButtonDown(TMessage& m) {
  // A click focuses the button first; one that refuses the focus is not
  // clicked.
  if (!Focused() && CanFocus()) {
    SetFocus();
    if (!Focused()) return;
  }
  TControl::WMLButtonDown(m);
}

void TButtonControl::RegisterMessages() {
  // A second press soon after the first is a click of its own, not a
  // double click.
  RegisterMessageHandlers<TButtonControl, TCustomControl>()
      .Handler(WM_LBUTTONDOWN, &TButtonControl::WMLButtonDown)
      .Handler(WM_LBUTTONDBLCLK, &TButtonControl::WMLButtonDown);
}

TCustomButton::TCustomButton(TComponent* owner) : TButtonControl(owner) {
  fControlStyle = {csSetCaption, csDoubleClicks, csClickEvents, csCaptureMouse, csOpaque};
  SetParentColor(false);
  SetColor(clBtnFace);
  fWidth = 75;
  fHeight = 25;
  SetTabStop(true);
}

void TCustomButton::CreateParams(TCreateParams& params) {
  TButtonControl::CreateParams(params);
  params.Style |= fDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
  params.WinClassName = u"BUTTON";
}

void TCustomButton::SetDefault(bool value) {
  fDefault = value;
  if (TCustomForm* form = GetParentForm(this)) {
    form->Perform(CM_FOCUSCHANGED, 0, LPARAM(form->ActiveControl()));
  } else {
    fActive = value;
  }
}

void TCustomButton::Click() {
  if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(fModalResult);
  TButtonControl::Click();
}

void TCustomButton::CMDialogKey(TMessage& m) {
  const Word key = Word(m.WParam);
  if (((key == VK_RETURN && fActive) || (key == VK_ESCAPE && fCancel)) && KeyDataToShiftState(m.LParam).Empty() &&
      CanFocus()) {
    Click();
    m.Result = 1;
    return;
  }
  TButtonControl::CMDialogKey(m);
}

void TCustomButton::CMDialogChar(TMessage& m) {
  if (IsAccel(rtl::Char(m.WParam), Caption()) && CanFocus()) {
    Click();
    m.Result = 1;
    return;
  }
  TButtonControl::CMDialogChar(m);
}

void TCustomButton::CMFocusChanged(TMessage& m) {
  auto* sender = reinterpret_cast<TWinControl*>(m.LParam);
  const bool active = dynamic_cast<TCustomButton*>(sender) ? sender == this : fDefault;
  if (active != fActive) {
    fActive = active;
    Invalidate();
  }
  TButtonControl::CMFocusChanged(m);
}

void TCustomButton::WMGetDlgCode(TMessage& m) {
  m.Result = DLGC_BUTTON | (fActive ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
}

void TCustomButton::WMKeyDown(TMessage& m) {
  TWinControl::WMKeyDown(m);
  if (m.WParam == VK_SPACE && !fSpaceDown) {
    fSpaceDown = true;
    Invalidate();
  }
}

void TCustomButton::WMKeyUp(TMessage& m) {
  const bool space = m.WParam == VK_SPACE && fSpaceDown;
  if (fSpaceDown) Invalidate();
  fSpaceDown = false;
  TWinControl::WMKeyUp(m);
  if (space) Click();
}

void TCustomButton::BMClick(TMessage& m) {
  Click();
  m.Result = 0;
}

void TCustomButton::WMFocusChanged(TMessage& m) {
  fSpaceDown = false;
  Invalidate();
  DefaultHandler(m);
}

void TCustomButton::WMMouseMove(TMessage& m) {
  const bool inside = ClientRect().Contains(TPoint(XFromLParam(m.LParam), YFromLParam(m.LParam)));
  if (inside != fMouseInside) {
    fMouseInside = inside;
    if (fControlState.Contains(csLButtonDown)) Invalidate();
  }
  TControl::WMMouseMove(m);
}

void TCustomButton::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  const bool pressed = fSpaceDown || (fControlState.Contains(csLButtonDown) && fMouseInside);
  HDC dc = c->Handle();
  c->Brush()->SetColor(clBtnFace);
  c->FillRect(r);
  if (fActive && Enabled()) {
    c->Brush()->SetColor(clWindowFrame);
    c->FrameRect(r);
    r.Inflate(-1, -1);
  }
  DrawFrameControl(dc, r, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0) | (Enabled() ? 0 : DFCS_INACTIVE));
  TRect text = r;
  if (pressed) text.Offset(1, 1);
  String caption = Caption();
  c->Brush()->SetStyle(bsClear);
  c->Font()->SetColor(Enabled() ? clBtnText : clGrayText);
  c->TextRect(text, caption, {tfCenter, tfVerticalCenter, tfSingleLine});
  if (Focused()) {
    TRect focus = r;
    focus.Inflate(-3, -3);
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clBtnFace);
    c->Font()->SetColor(clBtnText);
    c->DrawFocusRect(focus);
  }
}

void TCustomButton::RegisterMessages() {
  RegisterMessageHandlers<TCustomButton, TButtonControl>()
      .Handler(CM_DIALOGKEY, &TCustomButton::CMDialogKey)
      .Handler(CM_DIALOGCHAR, &TCustomButton::CMDialogChar)
      .Handler(CM_FOCUSCHANGED, &TCustomButton::CMFocusChanged)
      .Handler(WM_GETDLGCODE, &TCustomButton::WMGetDlgCode)
      .Handler(WM_KEYDOWN, &TCustomButton::WMKeyDown)
      .Handler(WM_KEYUP, &TCustomButton::WMKeyUp)
      .Handler(BM_CLICK, &TCustomButton::BMClick)
      .Handler(WM_SETFOCUS, &TCustomButton::WMFocusChanged)
      .Handler(WM_KILLFOCUS, &TCustomButton::WMFocusChanged)
      .Handler(WM_MOUSEMOVE, &TCustomButton::WMMouseMove);
}

bool IsAccel(rtl::Char ch, StringView caption) {
  auto upper = [](rtl::Char c) { return (c >= u'a' && c <= u'z') ? rtl::Char(c - 32) : c; };
  for (size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != u'&') continue;
    if (caption[i + 1] == u'&') {
      ++i;  // "&&" is a literal "&"
      continue;
    }
    return upper(caption[i + 1]) == upper(ch);
  }
  return false;
}

// ===========================================================================
// Edit

TCustomEdit::TCustomEdit(TComponent* owner) : TCustomControl(owner) {
  fControlStyle = {csClickEvents, csSetCaption, csDoubleClicks, csFixedHeight, csCaptureMouse, csOpaque};
  SetParentColor(false);
  SetColor(clWindow);
  fWidth = 121;
  fHeight = 21;
  SetTabStop(true);
  SetBorderStyle(bsSingle);
}

void TCustomEdit::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  params.Style |= ES_AUTOHSCROLL | ES_LEFT;
  if (fReadOnly) params.Style |= ES_READONLY;
  if (fPasswordChar) params.Style |= ES_PASSWORD;
  params.WinClassName = u"EDIT";
}

void TCustomEdit::Change() {
  Invalidate();
  if (OnChange) OnChange(this);
}

void TCustomEdit::SetSelStart(Integer value) {
  const Integer n = Integer(fText.size());
  value = std::clamp(value, 0, n);
  fAnchor = fCaret = value;
  Invalidate();
}

void TCustomEdit::SetSelLength(Integer value) {
  const Integer n = Integer(fText.size());
  const Integer start = SelStart();
  fAnchor = start;
  fCaret = std::clamp(start + value, 0, n);
  Invalidate();
}

String TCustomEdit::SelText() const { return fText.substr(size_t(SelStart()), size_t(SelLength())); }

void TCustomEdit::SetSelText(StringView value) { Replace(value, true); }

void TCustomEdit::SelectAll() {
  fAnchor = 0;
  fCaret = Integer(fText.size());
  Invalidate();
}

void TCustomEdit::ClearSelection() { Replace(u"", true); }

void TCustomEdit::SetMaxLength(Integer value) { fMaxLength = std::max(0, value); }

void TCustomEdit::SetReadOnly(bool value) {
  fReadOnly = value;
  if (HandleAllocated()) {
    const NativeInt style = GetWindowLong(fHandle, GWL_STYLE);
    SetWindowLong(fHandle, GWL_STYLE, value ? (style | ES_READONLY) : (style & ~NativeInt(ES_READONLY)));
  }
}

void TCustomEdit::SetPasswordChar(rtl::Char value) {
  if (fPasswordChar == value) return;
  fPasswordChar = value;
  Invalidate();
}

void TCustomEdit::Remember() {
  fUndoText = fText;
  fUndoAnchor = fAnchor;
  fUndoCaret = fCaret;
  fCanUndo = true;
}

void TCustomEdit::Replace(StringView text, bool canUndo) {
  String insert(text);
  if (fMaxLength > 0) {
    const Integer room = fMaxLength - (Integer(fText.size()) - SelLength());
    if (room < Integer(insert.size())) insert.resize(size_t(std::max(0, room)));
  }
  if (insert.empty() && SelLength() == 0) return;
  if (canUndo) Remember();
  const Integer start = SelStart();
  fText.replace(size_t(start), size_t(SelLength()), insert);
  fAnchor = fCaret = start + Integer(insert.size());
  fModified = true;
  if (HandleAllocated()) DefWindowProc(fHandle, WM_SETTEXT, 0, LPARAM(fText.c_str()));
  Change();
}

void TCustomEdit::Move(Integer to, bool extend) {
  fCaret = std::clamp(to, 0, Integer(fText.size()));
  if (!extend) fAnchor = fCaret;
  Invalidate();
}

void TCustomEdit::DefaultHandler(TMessage& message) {
  switch (message.Msg) {
    case WM_SETTEXT:
      TCustomControl::DefaultHandler(message);
      fAnchor = fCaret = 0;
      fScrollX = 0;
      fModified = false;
      fCanUndo = false;
      Change();
      return;
    case WM_GETDLGCODE:
      message.Result = DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL;
      return;
    case WM_CHAR: {
      const rtl::Char ch = rtl::Char(message.WParam);
      message.Result = 0;
      switch (ch) {
        case 3: Perform(WM_COPY); return;
        case 22: Perform(WM_PASTE); return;
        case 24: Perform(WM_CUT); return;
        case 26: Perform(WM_UNDO); return;
        default: break;
      }
      if (fReadOnly) return;
      if (ch == u'\b') {
        if (SelLength() == 0 && fCaret > 0) fAnchor = fCaret - 1;
        Replace(u"", true);
        return;
      }
      if (ch < 0x20 || ch == 0x7F) return;
      Replace(StringView(&ch, 1), true);
      return;
    }
    case WM_KEYDOWN: {
      const bool shift = GetKeyState(VK_SHIFT) < 0;
      message.Result = 0;
      switch (message.WParam) {
        case VK_LEFT:
          if (!shift && SelLength() > 0) Move(SelStart(), false);
          else Move(fCaret - 1, shift);
          return;
        case VK_RIGHT:
          if (!shift && SelLength() > 0) Move(SelStart() + SelLength(), false);
          else Move(fCaret + 1, shift);
          return;
        case VK_HOME: Move(0, shift); return;
        case VK_END: Move(Integer(fText.size()), shift); return;
        case VK_DELETE:
          if (shift) {
            Perform(WM_CUT);
          } else if (!fReadOnly) {
            if (SelLength() == 0 && fCaret < Integer(fText.size())) fAnchor = fCaret + 1;
            Replace(u"", true);
          }
          return;
        case VK_INSERT:
          if (shift) Perform(WM_PASTE);
          else if (GetKeyState(VK_CONTROL) < 0) Perform(WM_COPY);
          return;
        default:
          TCustomControl::DefaultHandler(message);
          return;
      }
    }
    case WM_COPY:
      if (SelLength() > 0 && !fPasswordChar) Clipboard()->SetAsText(SelText());
      message.Result = 0;
      return;
    case WM_CUT:
      if (SelLength() > 0 && !fPasswordChar && !fReadOnly) {
        Clipboard()->SetAsText(SelText());
        Replace(u"", true);
      }
      message.Result = 0;
      return;
    case WM_PASTE:
      if (!fReadOnly) {
        String text = Clipboard()->AsText();
        // One line: the text up to the first line break.
        const size_t eol = text.find_first_of(u"\r\n");
        if (eol != String::npos) text.resize(eol);
        Replace(text, true);
      }
      message.Result = 0;
      return;
    case WM_CLEAR:
      if (!fReadOnly) Replace(u"", true);
      message.Result = 0;
      return;
    case WM_UNDO:
    case EM_UNDO:
      if (fCanUndo && !fReadOnly) {
        String text = fUndoText;
        const Integer a = fUndoAnchor, c = fUndoCaret;
        Remember();
        fText = text;
        fAnchor = std::min(a, Integer(fText.size()));
        fCaret = std::min(c, Integer(fText.size()));
        fModified = true;
        if (HandleAllocated()) DefWindowProc(fHandle, WM_SETTEXT, 0, LPARAM(fText.c_str()));
        Change();
      }
      message.Result = 1;
      return;
    case EM_CANUNDO:
      message.Result = fCanUndo ? 1 : 0;
      return;
    case EM_EMPTYUNDOBUFFER:
      fCanUndo = false;
      return;
    case EM_GETSEL: {
      const Integer start = SelStart(), end = SelStart() + SelLength();
      if (auto* p = reinterpret_cast<Cardinal*>(message.WParam)) *p = Cardinal(start);
      if (auto* p = reinterpret_cast<Cardinal*>(message.LParam)) *p = Cardinal(end);
      message.Result = MakeLParam(start, end);
      return;
    }
    case EM_SETSEL: {
      const Integer n = Integer(fText.size());
      const Integer start = Integer(NativeInt(message.WParam));
      const Integer end = Integer(message.LParam);
      if (start < 0) {
        fAnchor = fCaret;
      } else {
        fAnchor = std::clamp(start, 0, n);
        fCaret = end < 0 ? n : std::clamp(end, 0, n);
      }
      Invalidate();
      message.Result = 0;
      return;
    }
    case EM_REPLACESEL: {
      const auto* text = reinterpret_cast<const rtl::Char*>(message.LParam);
      Replace(text ? StringView(text) : StringView(), message.WParam != 0);
      message.Result = 0;
      return;
    }
    case EM_SETREADONLY:
      SetReadOnly(message.WParam != 0);
      message.Result = 1;
      return;
    case EM_LIMITTEXT:
      SetMaxLength(Integer(message.WParam));
      return;
    case EM_GETLIMITTEXT:
      message.Result = fMaxLength ? fMaxLength : 0x7FFFFFFE;
      return;
    case EM_GETMODIFY:
      message.Result = fModified ? 1 : 0;
      return;
    case EM_SETMODIFY:
      fModified = message.WParam != 0;
      return;
    case EM_SETPASSWORDCHAR:
      SetPasswordChar(rtl::Char(message.WParam));
      return;
    case EM_GETPASSWORDCHAR:
      message.Result = fPasswordChar;
      return;
    default:
      TCustomControl::DefaultHandler(message);
  }
}

void TCustomEdit::CMEnter(TMessage& m) {
  if (fAutoSelect && !fControlState.Contains(csLButtonDown)) SelectAll();
  TCustomControl::CMEnter(m);
}

void TCustomEdit::WMLButtonDown(TMessage& m) {
  if (!Focused() && CanFocus()) SetFocus();
  Move(PositionAt(XFromLParam(m.LParam)), GetKeyState(VK_SHIFT) < 0);
  TWinControl::WMLButtonDown(m);
}

void TCustomEdit::WMMouseMove(TMessage& m) {
  // Dragging with the button down selects.
  if (fControlState.Contains(csLButtonDown)) Move(PositionAt(XFromLParam(m.LParam)), true);
  TControl::WMMouseMove(m);
}

void TCustomEdit::WMFocusChanged(TMessage& m) {
  Invalidate();
  DefaultHandler(m);
}

String TCustomEdit::Shown() const { return fPasswordChar ? String(fText.size(), fPasswordChar) : fText; }

namespace {
constexpr Integer kEditMargin = 2;
}

Integer TCustomEdit::TextX(Integer position) {
  const String shown = Shown();
  position = std::clamp(position, 0, Integer(shown.size()));
  return kEditMargin - fScrollX + Canvas()->TextWidth(StringView(shown).substr(0, size_t(position)));
}

Integer TCustomEdit::PositionAt(Integer x) {
  const Integer n = Integer(fText.size());
  Integer best = 0, bestDistance = 0x7FFFFFFF;
  for (Integer i = 0; i <= n; ++i) {
    const Integer d = std::abs(TextX(i) - x);
    if (d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

void TCustomEdit::Paint() {
  TCanvas* c = Canvas();
  const TRect r = ClientRect();
  c->Brush()->SetColor(Enabled() ? fColor : clBtnFace);
  c->FillRect(r);
  const String shown = Shown();
  const Integer height = c->TextHeight(u"Ag");
  const Integer y = (r.Height() - height) / 2;
  // Keep the caret in view.
  const Integer caret = c->TextWidth(StringView(shown).substr(0, size_t(fCaret)));
  const Integer room = std::max(1, r.Width() - 2 * kEditMargin - 1);
  if (caret - fScrollX > room) fScrollX = caret - room;
  if (caret < fScrollX) fScrollX = caret;
  c->Brush()->SetStyle(bsClear);
  c->Font()->SetColor(Enabled() ? clWindowText : clGrayText);
  c->TextOut(kEditMargin - fScrollX, y, shown);
  const bool focused = Focused();
  if (focused && SelLength() > 0) {
    const Integer x0 = TextX(SelStart()), x1 = TextX(SelStart() + SelLength());
    const TRect sel(x0, y, x1, y + height);
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clHighlight);
    c->Font()->SetColor(clHighlightText);
    c->TextRect(sel, x0, y, StringView(shown).substr(size_t(SelStart()), size_t(SelLength())));
  }
  if (focused) {
    const Integer x = kEditMargin - fScrollX + caret;
    c->Pen()->SetColor(clWindowText);
    c->MoveTo(x, y);
    c->LineTo(x, y + height);
  }
}

void TCustomEdit::RegisterMessages() {
  RegisterMessageHandlers<TCustomEdit, TCustomControl>()
      .Handler(CM_ENTER, &TCustomEdit::CMEnter)
      .Handler(WM_LBUTTONDOWN, &TCustomEdit::WMLButtonDown)
      .Handler(WM_MOUSEMOVE, &TCustomEdit::WMMouseMove)
      .Handler(WM_SETFOCUS, &TCustomEdit::WMFocusChanged)
      .Handler(WM_KILLFOCUS, &TCustomEdit::WMFocusChanged);
}

// ===========================================================================
// Label

TCustomLabel::TCustomLabel(TComponent* owner) : TGraphicControl(owner) {
  fControlStyle = {csSetCaption, csReplicatable, csClickEvents, csDoubleClicks};
  SetAutoSize(true);
  fWidth = 65;
  fHeight = 17;
}

TTextFormat TCustomLabel::Format() const {
  TTextFormat format{tfExpandTabs};
  if (fWordWrap) format.Include(tfWordBreak);
  if (!fShowAccelChar) format.Include(tfNoPrefix);
  switch (fAlignment) {
    case rtl::taRightJustify: format.Include(tfRight); break;
    case rtl::taCenter: format.Include(tfCenter); break;
    default: format.Include(tfLeft); break;
  }
  return format;
}

void TCustomLabel::SetAlignment(rtl::TAlignment value) {
  if (fAlignment == value) return;
  fAlignment = value;
  Invalidate();
}

void TCustomLabel::SetWordWrap(bool value) {
  if (fWordWrap == value) return;
  fWordWrap = value;
  AdjustSize();
  Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool value) {
  if (fShowAccelChar == value) return;
  fShowAccelChar = value;
  AdjustSize();
  Invalidate();
}

void TCustomLabel::SetTransparent(bool value) {
  if (fTransparent == value) return;
  fTransparent = value;
  Invalidate();
}

void TCustomLabel::SetFocusControl(TWinControl* value) {
  if (fFocusControl == value) return;
  if (fFocusControl) fFocusControl->RemoveFreeNotification(this);
  fFocusControl = value;
  if (value) value->FreeNotification(this);
}

void TCustomLabel::Notification(TComponent* component, TOperation operation) {
  TGraphicControl::Notification(component, operation);
  if (operation == opRemove && component == fFocusControl) fFocusControl = nullptr;
}

void TCustomLabel::AdjustSize() {
  if (!AutoSize() || ComponentState().Contains(csLoading)) return;
  TMeasureDevice device;
  TDeviceContext context(&device);
  TCanvas canvas;
  canvas.SetHandle(&context);
  canvas.SetFont(Font());
  TRect r(0, 0, fWordWrap ? std::max<Integer>(fWidth, 1) : 0x7FFF, 0);
  String text = Caption();
  if (text.empty()) text = u" ";
  TTextFormat format = Format();
  format.Include(tfCalcRect);
  canvas.TextRect(r, text, format);
  canvas.SetHandle(nullptr);
  SetBounds(fLeft, fTop, fWordWrap ? fWidth : r.Width(), r.Height());
}

void TCustomLabel::WndProc(TMessage& message) {
  switch (message.Msg) {
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
      TGraphicControl::WndProc(message);
      AdjustSize();
      Invalidate();
      return;
    case CM_DIALOGCHAR:
      if (fFocusControl && fShowAccelChar && Enabled() && IsAccel(rtl::Char(message.WParam), Caption()) &&
          fFocusControl->CanFocus()) {
        fFocusControl->SetFocus();
        message.Result = 1;
        return;
      }
      break;
    default:
      break;
  }
  TGraphicControl::WndProc(message);
}

void TCustomLabel::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  if (!fTransparent) {
    c->Brush()->SetColor(fColor);
    c->FillRect(r);
  }
  c->Brush()->SetStyle(bsClear);
  c->Font()->SetColor(Enabled() ? Font()->Color() : clGrayText);
  String text = Caption();
  c->TextRect(r, text, Format());
}

// ===========================================================================
// Check box

TCustomCheckBox::TCustomCheckBox(TComponent* owner) : TButtonControl(owner) {
  fControlStyle = {csSetCaption, csDoubleClicks, csCaptureMouse};
  fWidth = 97;
  fHeight = 17;
  SetTabStop(true);
}

void TCustomCheckBox::CreateParams(TCreateParams& params) {
  TButtonControl::CreateParams(params);
  params.Style |= BS_3STATE;
  params.WinClassName = u"BUTTON";
}

void TCustomCheckBox::SetState(TCheckBoxState value) {
  if (fState == value) return;
  fState = value;
  Invalidate();
  Click();
}

void TCustomCheckBox::Toggle() {
  switch (fState) {
    case cbUnchecked: SetState(fAllowGrayed ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(cbUnchecked); break;
    default: SetState(cbChecked); break;
  }
}

void TCustomCheckBox::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_LBUTTONUP: {
      const bool pressed = fControlState.Contains(csLButtonDown);
      TButtonControl::WndProc(message);
      if (pressed && ClientRect().Contains(TPoint(XFromLParam(message.LParam), YFromLParam(message.LParam))))
        Toggle();
      return;
    }
    case WM_KEYDOWN:
      TButtonControl::WndProc(message);
      if (message.WParam == VK_SPACE) fSpaceDown = true;
      return;
    case WM_KEYUP: {
      const bool space = message.WParam == VK_SPACE && fSpaceDown;
      fSpaceDown = false;
      TButtonControl::WndProc(message);
      if (space) Toggle();
      return;
    }
    case WM_GETDLGCODE:
      message.Result = DLGC_BUTTON;
      return;
    case BM_GETCHECK:
      message.Result = fState;
      return;
    case BM_SETCHECK:
      if (message.WParam <= cbGrayed) SetState(TCheckBoxState(message.WParam));
      message.Result = 0;
      return;
    case BM_CLICK:
      Toggle();
      message.Result = 0;
      return;
    case CM_DIALOGCHAR:
      if (IsAccel(rtl::Char(message.WParam), Caption()) && CanFocus()) {
        SetFocus();
        if (Focused()) Toggle();
        message.Result = 1;
        return;
      }
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      fSpaceDown = false;
      Invalidate();
      break;
    default:
      break;
  }
  TButtonControl::WndProc(message);
}

void TCustomCheckBox::Paint() {
  TCanvas* c = Canvas();
  const TRect r = ClientRect();
  c->Brush()->SetColor(fColor);
  c->FillRect(r);
  const Integer box = 13;
  const TRect boxRect = rtl::Bounds(0, (r.Height() - box) / 2, box, box);
  DrawFrameControl(c->Handle(), boxRect, DFC_BUTTON,
                   DFCS_BUTTONCHECK | (fState == cbChecked ? DFCS_CHECKED : 0) |
                       (fState == cbGrayed ? DFCS_CHECKED | DFCS_INACTIVE : 0) | (Enabled() ? 0 : DFCS_INACTIVE));
  TRect text(box + 4, 0, r.Right, r.Bottom);
  String caption = Caption();
  c->Brush()->SetStyle(bsClear);
  c->Font()->SetColor(Enabled() ? Font()->Color() : clGrayText);
  c->TextRect(text, caption, {tfLeft, tfVerticalCenter, tfSingleLine});
  if (Focused()) {
    TRect focus = text;
    String measured = caption;
    c->TextRect(focus, measured, {tfLeft, tfSingleLine, tfCalcRect});
    focus.Top = (r.Height() - focus.Height()) / 2;
    focus.Bottom = focus.Top + c->TextHeight(u"Ag");
    focus.Inflate(1, 1);
    c->Brush()->SetStyle(bsSolid);
    c->DrawFocusRect(focus);
  }
}

// ===========================================================================
// Combo box

TCustomComboBox::TCustomComboBox(TComponent* owner) : TCustomControl(owner), fItems(new rtl::TStringList) {
  fControlStyle = {csCaptureMouse, csSetCaption, csDoubleClicks, csFixedHeight, csOpaque};
  SetParentColor(false);
  SetColor(clWindow);
  fWidth = 145;
  fHeight = 21;
  SetTabStop(true);
  SetBorderStyle(bsSingle);
}

TCustomComboBox::~TCustomComboBox() { rtl::FreeObject(fItems); }

rtl::TStrings* TCustomComboBox::Items() const { return fItems; }

void TCustomComboBox::SetItems(rtl::TStrings* value) {
  fItems->Assign(value);
  SetItemIndex(-1);
}

Integer TCustomComboBox::ItemIndex() const { return fItemIndex < fItems->Count() ? fItemIndex : -1; }

void TCustomComboBox::SetItemIndex(Integer value) {
  if (value < -1 || value >= fItems->Count()) value = -1;
  fItemIndex = value;
  SetText(value >= 0 ? fItems->Strings(value) : String());
  Invalidate();
}

void TCustomComboBox::Select(Integer index) {
  if (index < 0 || index >= fItems->Count()) return;
  SetItemIndex(index);
  Click();
  if (OnSelect) OnSelect(this);
  else Change();
}

void TCustomComboBox::Change() {
  if (OnChange) OnChange(this);
}

void TCustomComboBox::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  params.Style |= CBS_DROPDOWNLIST | WS_VSCROLL;
  params.WinClassName = u"COMBOBOX";
}

void TCustomComboBox::WndProc(TMessage& message) {
  const Integer count = fItems->Count();
  switch (message.Msg) {
    case WM_GETDLGCODE:
      message.Result = DLGC_WANTARROWS;
      return;
    case WM_KEYDOWN: {
      const Integer current = ItemIndex();
      Integer next = current;
      switch (message.WParam) {
        case VK_UP:
        case VK_LEFT: next = current > 0 ? current - 1 : current; break;
        case VK_DOWN:
        case VK_RIGHT: next = current + 1 < count ? current + 1 : current; break;
        case VK_HOME: next = count > 0 ? 0 : -1; break;
        case VK_END: next = count - 1; break;
        case VK_PRIOR: next = count > 0 ? std::max(0, current - 8) : -1; break;
        case VK_NEXT: next = std::min(count - 1, current + 8); break;
        default: break;
      }
      TCustomControl::WndProc(message);
      if (next != current && next >= 0) Select(next);
      return;
    }
    case WM_MOUSEWHEEL: {
      const Integer current = ItemIndex();
      const Integer delta = SmallInt(HiWord(message.WParam)) > 0 ? -1 : 1;
      const Integer next = std::clamp(current + delta, 0, std::max(count - 1, 0));
      if (count > 0 && next != current) Select(next);
      message.Result = 1;
      return;
    }
    case WM_LBUTTONDOWN:
      if (!Focused() && CanFocus()) SetFocus();
      break;
    case CB_GETCOUNT:
      message.Result = count;
      return;
    case CB_GETCURSEL:
      message.Result = ItemIndex();
      return;
    case CB_SETCURSEL:
      SetItemIndex(Integer(message.WParam));
      message.Result = ItemIndex();
      return;
    case CB_FINDSTRINGEXACT: {
      message.Result = -1;
      const auto* text = reinterpret_cast<const String*>(message.LParam);
      if (!text) return;
      const Integer start = Integer(message.WParam);
      for (Integer k = 1; k <= count; ++k) {
        const Integer i = (start + k) % count;
        if (rtl::SameText(fItems->Strings(i), *text)) {
          message.Result = i;
          return;
        }
      }
      return;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      Invalidate();
      break;
    default:
      break;
  }
  TCustomControl::WndProc(message);
}

void TCustomComboBox::Paint() {
  TCanvas* c = Canvas();
  const TRect r = ClientRect();
  c->Brush()->SetColor(Enabled() ? fColor : clBtnFace);
  c->FillRect(r);
  const Integer arrow = std::min<Integer>(17, r.Width());
  DrawFrameControl(c->Handle(), TRect(r.Right - arrow, r.Top, r.Right, r.Bottom), DFC_SCROLL,
                   DFCS_SCROLLCOMBOBOX | (Enabled() ? 0 : DFCS_INACTIVE));
  TRect text(r.Left + 2, r.Top + 1, r.Right - arrow - 1, r.Bottom - 1);
  const bool focused = Focused();
  if (focused) {
    c->Brush()->SetColor(clHighlight);
    c->FillRect(text);
  }
  String caption = ItemIndex() >= 0 ? fItems->Strings(ItemIndex()) : Text();
  c->Brush()->SetStyle(bsClear);
  c->Font()->SetColor(!Enabled() ? clGrayText : focused ? clHighlightText : clWindowText);
  TRect inner = text;
  inner.Left += 1;
  c->TextRect(inner, caption, {tfLeft, tfVerticalCenter, tfSingleLine, tfNoPrefix, tfEndEllipsis});
  if (focused) {
    c->Brush()->SetStyle(bsSolid);
    c->DrawFocusRect(text);
  }
}

void InitializeVclStdCtrls() {
  TButtonControl::RegisterMessages();
  TCustomButton::RegisterMessages();
  TCustomEdit::RegisterMessages();
}

void FinalizeVclStdCtrls() {
  UnregisterMessageHandlers(typeid(TCustomEdit));
  UnregisterMessageHandlers(typeid(TCustomButton));
  UnregisterMessageHandlers(typeid(TButtonControl));
}

}  // namespace vcl
