// The push button and the single-line edit.
#include "platform/vcl/VclStdCtrls.h"

#include <algorithm>

#include "platform/graphics/GfxDC.h"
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
  RegisterMessageHandlers<TButtonControl, TCustomControl>().Handler(WM_LBUTTONDOWN, &TButtonControl::WMLButtonDown);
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
