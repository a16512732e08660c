// The push button and the single-line edit.
#include "platform/vcl/VclStdCtrls.h"

#include <algorithm>

#include "platform/vcl/VclClipboard.h"

namespace vcl {

// ===========================================================================
// Buttons

TButtonControl::TButtonControl(TComponent* owner) : TWinControl(owner) {}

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
  RegisterMessageHandlers<TButtonControl, TWinControl>().Handler(WM_LBUTTONDOWN, &TButtonControl::WMLButtonDown);
}

TCustomButton::TCustomButton(TComponent* owner) : TButtonControl(owner) {
  fControlStyle = {csSetCaption, csDoubleClicks, csClickEvents, csCaptureMouse};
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
  if (m.WParam == VK_SPACE) fSpaceDown = true;
}

void TCustomButton::WMKeyUp(TMessage& m) {
  const bool space = m.WParam == VK_SPACE && fSpaceDown;
  fSpaceDown = false;
  TWinControl::WMKeyUp(m);
  if (space) Click();
}

void TCustomButton::BMClick(TMessage& m) {
  Click();
  m.Result = 0;
}

void TCustomButton::RegisterMessages() {
  RegisterMessageHandlers<TCustomButton, TButtonControl>()
      .Handler(CM_DIALOGKEY, &TCustomButton::CMDialogKey)
      .Handler(CM_DIALOGCHAR, &TCustomButton::CMDialogChar)
      .Handler(CM_FOCUSCHANGED, &TCustomButton::CMFocusChanged)
      .Handler(WM_GETDLGCODE, &TCustomButton::WMGetDlgCode)
      .Handler(WM_KEYDOWN, &TCustomButton::WMKeyDown)
      .Handler(WM_KEYUP, &TCustomButton::WMKeyUp)
      .Handler(BM_CLICK, &TCustomButton::BMClick);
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

TCustomEdit::TCustomEdit(TComponent* owner) : TWinControl(owner) {
  fControlStyle = {csClickEvents, csSetCaption, csDoubleClicks, csFixedHeight, csCaptureMouse};
  fWidth = 121;
  fHeight = 21;
  SetTabStop(true);
  SetBorderStyle(bsSingle);
}

void TCustomEdit::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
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
      TWinControl::DefaultHandler(message);
      fAnchor = fCaret = 0;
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
          TWinControl::DefaultHandler(message);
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
      TWinControl::DefaultHandler(message);
  }
}

void TCustomEdit::CMEnter(TMessage& m) {
  if (fAutoSelect && !fControlState.Contains(csLButtonDown)) SelectAll();
  TWinControl::CMEnter(m);
}

void TCustomEdit::WMLButtonDown(TMessage& m) {
  // Until text can be measured, a click puts the caret at the end.
  if (!Focused() && CanFocus()) SetFocus();
  Move(Integer(fText.size()), GetKeyState(VK_SHIFT) < 0);
  TWinControl::WMLButtonDown(m);
}

void TCustomEdit::RegisterMessages() {
  RegisterMessageHandlers<TCustomEdit, TWinControl>()
      .Handler(CM_ENTER, &TCustomEdit::CMEnter)
      .Handler(WM_LBUTTONDOWN, &TCustomEdit::WMLButtonDown);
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
