// The standard controls: buttons, edits, label, check box, radio button,
// list box, combo box and memo.
#include "platform/vcl/VclStdCtrls.h"

#include <algorithm>

#include "platform/graphics/GfxDC.h"
#include "platform/graphics/GfxMeasureDevice.h"
#include "platform/rtl/RtlCharacter.h"
#include "platform/rtl/RtlLocale.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclClipboard.h"

namespace vcl {

Cardinal OwnerDrawStateToFlags(TOwnerDrawState state) {
  Cardinal flags = 0;
  if (state.Contains(odSelected)) flags |= ODS_SELECTED;
  if (state.Contains(odGrayed)) flags |= ODS_GRAYED;
  if (state.Contains(odDisabled)) flags |= ODS_DISABLED;
  if (state.Contains(odChecked)) flags |= ODS_CHECKED;
  if (state.Contains(odFocused)) flags |= ODS_FOCUS;
  if (state.Contains(odDefault)) flags |= ODS_DEFAULT;
  if (state.Contains(odComboBoxEdit)) flags |= ODS_COMBOBOXEDIT;
  return flags;
}

TOwnerDrawState FlagsToOwnerDrawState(Cardinal flags) {
  TOwnerDrawState state;
  if (flags & ODS_SELECTED) state.Include(odSelected);
  if (flags & ODS_GRAYED) state.Include(odGrayed);
  if (flags & ODS_DISABLED) state.Include(odDisabled);
  if (flags & ODS_CHECKED) state.Include(odChecked);
  if (flags & ODS_FOCUS) state.Include(odFocused);
  if (flags & ODS_DEFAULT) state.Include(odDefault);
  if (flags & ODS_COMBOBOXEDIT) state.Include(odComboBoxEdit);
  return state;
}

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

void TCustomButton::SetWordWrap(bool value) {
  if (fWordWrap == value) return;
  fWordWrap = value;
  Invalidate();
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
  if (fWordWrap) {
    // Several lines, centred as a block.
    TRect measured = text;
    String copy = caption;
    c->TextRect(measured, copy, {tfCenter, tfWordBreak, tfCalcRect});
    TRect block = text;
    block.Top = text.Top + (text.Height() - measured.Height()) / 2;
    c->TextRect(block, caption, {tfCenter, tfWordBreak});
  } else {
    c->TextRect(text, caption, {tfCenter, tfVerticalCenter, tfSingleLine});
  }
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
  params.Style |= ES_AUTOHSCROLL;
  params.Style |= fAlignment == rtl::taRightJustify ? ES_RIGHT : fAlignment == rtl::taCenter ? ES_CENTER : ES_LEFT;
  if (fReadOnly) params.Style |= ES_READONLY;
  if (fPasswordChar) params.Style |= ES_PASSWORD;
  if (fCharCase == ecUpperCase) params.Style |= ES_UPPERCASE;
  if (fCharCase == ecLowerCase) params.Style |= ES_LOWERCASE;
  if (!fHideSelection) params.Style |= ES_NOHIDESEL;
  params.WinClassName = u"EDIT";
  params.WindowClassCursor = TCursorShape::IBeam;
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

void TCustomEdit::SetAlignment(rtl::TAlignment value) {
  if (fAlignment == value) return;
  fAlignment = value;
  fScrollX = 0;
  Invalidate();
}

void TCustomEdit::SetCharCase(TEditCharCase value) {
  if (fCharCase == value) return;
  fCharCase = value;
  if (value != ecNormal) {
    const String cased = value == ecUpperCase ? rtl::AnsiUpperCase(fText) : rtl::AnsiLowerCase(fText);
    if (cased != fText) {
      const Integer a = fAnchor, c = fCaret;
      SetText(cased);
      fAnchor = a;
      fCaret = c;
    }
  }
}

void TCustomEdit::SetHideSelection(bool value) {
  if (fHideSelection == value) return;
  fHideSelection = value;
  Invalidate();
}

void TCustomEdit::SetTextHint(StringView value) {
  fTextHint = String(value);
  DoSetTextHint(fTextHint);
}

void TCustomEdit::DoSetTextHint(StringView) { Invalidate(); }

void TCustomEdit::CreateWnd() {
  TCustomControl::CreateWnd();
  if (!MeasuringParams()) UpdateEditMargins();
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
  if (fCharCase == ecUpperCase) insert = rtl::AnsiUpperCase(insert);
  else if (fCharCase == ecLowerCase) insert = rtl::AnsiLowerCase(insert);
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
      if ((ch < 0x20 && ch != u'\b') || ch == 0x7F) return;
      // Ctrl+Backspace deleted a word with its key already.
      if (ch == u'\b' && GetKeyState(VK_CONTROL) < 0) return;
      if (!CanModifyText()) return;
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
      const bool ctrl = GetKeyState(VK_CONTROL) < 0;
      message.Result = 0;
      switch (message.WParam) {
        case VK_LEFT:
          if (ctrl) Move(WordStartBefore(fCaret), shift);
          else if (!shift && SelLength() > 0) Move(SelStart(), false);
          else Move(fCaret - 1, shift);
          return;
        case VK_RIGHT:
          if (ctrl) Move(WordStartAfter(fCaret), shift);
          else if (!shift && SelLength() > 0) Move(SelStart() + SelLength(), false);
          else Move(fCaret + 1, shift);
          return;
        case VK_HOME: Move(0, shift); return;
        case VK_END: Move(Integer(fText.size()), shift); return;
        case VK_DELETE:
          if (shift && !ctrl) {
            Perform(WM_CUT);
          } else if (!fReadOnly && CanModifyText()) {
            // Ctrl+Delete: to the start of the next word.
            if (SelLength() == 0 && fCaret < Integer(fText.size()))
              fAnchor = ctrl ? WordStartAfter(fCaret) : fCaret + 1;
            Replace(u"", true);
          }
          return;
        case VK_BACK:
          // Ctrl+Backspace: back to the start of the word (plain Backspace
          // comes as its character).
          if (!ctrl) break;
          if (!fReadOnly && CanModifyText()) {
            if (SelLength() == 0) fAnchor = WordStartBefore(fCaret);
            Replace(u"", true);
          }
          return;
        case 'A':
          if (!ctrl || GetKeyState(VK_MENU) < 0) break;
          SelectAll();
          return;
        case VK_INSERT:
          if (shift) Perform(WM_PASTE);
          else if (GetKeyState(VK_CONTROL) < 0) Perform(WM_COPY);
          return;
        default:
          break;
      }
      TCustomControl::DefaultHandler(message);
      return;
    }
    case WM_COPY:
      if (SelLength() > 0 && !fPasswordChar) Clipboard()->SetAsText(SelText());
      message.Result = 0;
      return;
    case WM_CUT:
      if (SelLength() > 0 && !fPasswordChar && !fReadOnly && CanModifyText()) {
        Clipboard()->SetAsText(SelText());
        Replace(u"", true);
      }
      message.Result = 0;
      return;
    case WM_PASTE:
      if (String text = fReadOnly ? String() : Clipboard()->AsText(); !text.empty() && CanModifyText()) {
        if (!fMultiLine) {
          // One line: the text up to the first line break.
          const size_t eol = text.find_first_of(u"\r\n");
          if (eol != String::npos) text.resize(eol);
        }
        Replace(text, true);
      }
      message.Result = 0;
      return;
    case WM_CLEAR:
      if (!fReadOnly && CanModifyText()) Replace(u"", true);
      message.Result = 0;
      return;
    case WM_UNDO:
    case EM_UNDO:
      if (fCanUndo && !fReadOnly && CanModifyText()) {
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
    case EM_SETMARGINS:
      if (message.WParam & EC_LEFTMARGIN) fLeftMargin = std::max(0, Integer(LoWord(Cardinal(message.LParam))));
      if (message.WParam & EC_RIGHTMARGIN) fRightMargin = std::max(0, Integer(HiWord(Cardinal(message.LParam))));
      Invalidate();
      message.Result = 0;
      return;
    case EM_GETMARGINS:
      message.Result = MakeLParam(fLeftMargin, fRightMargin);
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
  const Integer x = XFromLParam(m.LParam);
  // A third press soon after a double click, near it: the whole text.
  const TPoint at = GetMessagePos();
  const bool third = fDoubleClickTime != 0 && GetMessageTime() - fDoubleClickTime <= GetDoubleClickTime() &&
                     std::abs(at.X - fDoubleClickPos.X) <= GetSystemMetrics(SM_CXDOUBLECLK) &&
                     std::abs(at.Y - fDoubleClickPos.Y) <= GetSystemMetrics(SM_CYDOUBLECLK);
  fDoubleClickTime = 0;
  if (third) {
    SelectAll();
  } else {
    Move(PositionAt(x), GetKeyState(VK_SHIFT) < 0);
  }
  TWinControl::WMLButtonDown(m);
  // The selection stays what the press made it while the button is down.
  if (third) fControlState.Exclude(csLButtonDown);
}

void TCustomEdit::WMLButtonDblClk(TMessage& m) {
  // The word under the mouse (a run of blanks or of other characters when
  // it is not on a word).
  const Integer at = PositionAt(XFromLParam(m.LParam));
  Integer start = at, end = at;
  const Integer n = Integer(fText.size());
  if (fPasswordChar) {
    end = n;
    start = 0;
  } else if (n > 0) {
    const Integer probe = at < n ? at : at - 1;
    const Integer kind = CharKind(fText[size_t(probe)]);
    start = probe;
    end = probe + 1;
    while (start > 0 && CharKind(fText[size_t(start - 1)]) == kind) --start;
    while (end < n && CharKind(fText[size_t(end)]) == kind) ++end;
  }
  fAnchor = start;
  fCaret = end;
  Invalidate();
  fDoubleClickTime = GetMessageTime();
  if (fDoubleClickTime == 0) fDoubleClickTime = 1;
  fDoubleClickPos = GetMessagePos();
  TWinControl::WMLButtonDblClk(m);
  // Dragging after a double click does not undo it.
  fControlState.Exclude(csLButtonDown);
}

// 0: blank, 1: a word's character (letters, digits, marks, "_"), 2: any
// other character.
Integer TCustomEdit::CharKind(rtl::Char c) {
  if (c == u' ' || c == u'\t' || c == 0xA0) return 0;
  if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_') return 1;
  if (c < 0x80) return 2;
  using rtl::TUnicodeCategory;
  switch (rtl::GetUnicodeCategory(c)) {
    case TUnicodeCategory::ucSpaceSeparator: return 0;
    case TUnicodeCategory::ucLowercaseLetter:
    case TUnicodeCategory::ucUppercaseLetter:
    case TUnicodeCategory::ucTitlecaseLetter:
    case TUnicodeCategory::ucModifierLetter:
    case TUnicodeCategory::ucOtherLetter:
    case TUnicodeCategory::ucNonSpacingMark:
    case TUnicodeCategory::ucCombiningMark:
    case TUnicodeCategory::ucDecimalNumber:
    case TUnicodeCategory::ucLetterNumber:
    case TUnicodeCategory::ucOtherNumber:
    case TUnicodeCategory::ucConnectPunctuation: return 1;
    default: return 2;
  }
}

Integer TCustomEdit::WordStartBefore(Integer position) const {
  if (fPasswordChar) return 0;  // a password shows no words
  Integer i = std::clamp(position, 0, Integer(fText.size()));
  while (i > 0 && CharKind(fText[size_t(i - 1)]) == 0) --i;
  if (i == 0) return 0;
  const Integer kind = CharKind(fText[size_t(i - 1)]);
  while (i > 0 && CharKind(fText[size_t(i - 1)]) == kind) --i;
  return i;
}

Integer TCustomEdit::WordStartAfter(Integer position) const {
  const Integer n = Integer(fText.size());
  if (fPasswordChar) return n;
  Integer i = std::clamp(position, 0, n);
  if (i < n && CharKind(fText[size_t(i)]) != 0) {
    const Integer kind = CharKind(fText[size_t(i)]);
    while (i < n && CharKind(fText[size_t(i)]) == kind) ++i;
  }
  while (i < n && CharKind(fText[size_t(i)]) == 0) ++i;
  return i;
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

// The x of the text's start: the margin, less what is scrolled out, or the
// place the alignment gives a text narrower than the room.
Integer TCustomEdit::TextX(Integer position) {
  const String shown = Shown();
  position = std::clamp(position, 0, Integer(shown.size()));
  TCanvas* c = Canvas();
  Integer origin = kEditMargin + fLeftMargin - fScrollX;
  if (fAlignment != rtl::taLeftJustify) {
    const Integer room = ClientWidth() - 2 * kEditMargin - fLeftMargin - fRightMargin;
    const Integer width = c->TextWidth(shown);
    if (width < room)
      origin = kEditMargin + fLeftMargin + (fAlignment == rtl::taRightJustify ? room - width : (room - width) / 2);
  }
  return origin + c->TextWidth(StringView(shown).substr(0, size_t(position)));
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
  const bool focused = ShowsFocus();
  // Keep the caret in view.
  const Integer caret = c->TextWidth(StringView(shown).substr(0, size_t(fCaret)));
  const Integer room = std::max(1, r.Width() - 2 * kEditMargin - fLeftMargin - fRightMargin - 1);
  if (caret - fScrollX > room) fScrollX = caret - room;
  if (caret < fScrollX) fScrollX = caret;
  c->Brush()->SetStyle(bsClear);
  const TRect textArea(kEditMargin + fLeftMargin, 0, r.Right - kEditMargin - fRightMargin, r.Bottom);
  if (shown.empty() && !focused && !fTextHint.empty()) {
    c->Font()->SetColor(clGrayText);
    c->TextRect(textArea, textArea.Left, y, fTextHint);
  } else {
    c->Font()->SetColor(Enabled() ? clWindowText : clGrayText);
    c->TextRect(textArea, TextX(0), y, shown);
  }
  if ((focused || !fHideSelection) && SelLength() > 0) {
    const Integer x0 = std::max(TextX(SelStart()), textArea.Left);
    const Integer x1 = std::min(TextX(SelStart() + SelLength()), textArea.Right);
    const TRect sel(x0, y, x1, y + height);
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(focused ? clHighlight : clBtnFace);
    c->Font()->SetColor(focused ? clHighlightText : clWindowText);
    c->TextRect(sel, TextX(SelStart()), y, StringView(shown).substr(size_t(SelStart()), size_t(SelLength())));
  }
  if (focused) {
    const Integer x = TextX(fCaret);
    c->Pen()->SetColor(clWindowText);
    c->MoveTo(x, y);
    c->LineTo(x, y + height);
  }
}

void TCustomEdit::RegisterMessages() {
  RegisterMessageHandlers<TCustomEdit, TCustomControl>()
      .Handler(CM_ENTER, &TCustomEdit::CMEnter)
      .Handler(WM_LBUTTONDOWN, &TCustomEdit::WMLButtonDown)
      .Handler(WM_LBUTTONDBLCLK, &TCustomEdit::WMLButtonDblClk)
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

void TCustomLabel::SetEllipsisPosition(TEllipsisPosition value) {
  if (fEllipsisPosition == value) return;
  fEllipsisPosition = value;
  Invalidate();
}

void TCustomLabel::SetLayout(TVerticalLayout value) {
  if (fLayout == value) return;
  fLayout = value;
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
  String text = GetLabelText();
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
  String text = GetLabelText();
  if (fLayout != tlTop) {
    TRect measured = r;
    String copy = text;
    TTextFormat calc = Format();
    calc.Include(tfCalcRect);
    c->TextRect(measured, copy, calc);
    const Integer free = r.Height() - measured.Height();
    if (free > 0) r.Top += fLayout == tlCenter ? free / 2 : free;
  }
  // The dots only where the text is drawn: measuring (AutoSize) keeps the
  // whole text.
  TTextFormat format = Format();
  switch (fEllipsisPosition) {
    case epPathEllipsis: format.Include(tfPathEllipsis); break;
    case epEndEllipsis: format.Include(tfEndEllipsis); break;
    case epWordEllipsis: format.Include(tfWordEllipsis); break;
    default: break;
  }
  c->TextRect(r, text, format);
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
  if (fAlignment == rtl::taLeftJustify) params.Style |= BS_LEFTTEXT;
  if (fWordWrap) params.Style |= BS_MULTILINE;
  params.WinClassName = u"BUTTON";
}

void TCustomCheckBox::SetState(TCheckBoxState value) {
  if (fState == value) return;
  fState = value;
  Invalidate();
  Click();
}

void TCustomCheckBox::SetAlignment(rtl::TAlignment value) {
  if (fAlignment == value) return;
  fAlignment = value;
  Invalidate();
}

void TCustomCheckBox::SetWordWrap(bool value) {
  if (fWordWrap == value) return;
  fWordWrap = value;
  Invalidate();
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

namespace {

// A box or circle with its caption: the mark at the left (or at the right
// for a caption on the left), the caption beside it, a focus rectangle
// around the caption.
void PaintCheckMark(TCanvas* c, TControl* control, const TRect& r, Cardinal mark, bool leftText, bool wordWrap,
                    bool focused) {
  const Integer box = 13;
  const Integer boxLeft = leftText ? r.Right - box : 0;
  DrawFrameControl(c->Handle(), rtl::Bounds(boxLeft, (r.Height() - box) / 2, box, box), DFC_BUTTON, mark);
  TRect text = leftText ? TRect(0, 0, r.Right - box - 4, r.Bottom) : TRect(box + 4, 0, r.Right, r.Bottom);
  String caption = control->Caption();
  c->Brush()->SetStyle(bsClear);
  c->Font()->SetColor(control->Enabled() ? control->Font()->Color() : clGrayText);
  TTextFormat format = wordWrap ? TTextFormat{tfWordBreak} : TTextFormat{tfSingleLine, tfVerticalCenter};
  format.Include(leftText ? tfRight : tfLeft);
  TRect measured = text;
  String copy = caption;
  TTextFormat calc = format;
  calc.Include(tfCalcRect);
  calc.Exclude(tfVerticalCenter);
  c->TextRect(measured, copy, calc);
  if (wordWrap) text.Top = std::max<Integer>(0, (r.Height() - measured.Height()) / 2);
  c->TextRect(text, caption, format);
  if (focused && !caption.empty()) {
    TRect focus = measured;
    const Integer width = std::min(measured.Width(), text.Width());
    focus.Left = leftText ? text.Right - width : text.Left;
    focus.Right = focus.Left + width;
    focus.Top = std::max<Integer>(0, (r.Height() - measured.Height()) / 2);
    focus.Bottom = std::min(r.Bottom, focus.Top + measured.Height());
    focus.Inflate(1, 1);
    c->Brush()->SetStyle(bsSolid);
    c->DrawFocusRect(focus);
  }
}

}  // namespace

void TCustomCheckBox::Paint() {
  TCanvas* c = Canvas();
  const TRect r = ClientRect();
  c->Brush()->SetColor(fColor);
  c->FillRect(r);
  const Cardinal mark = DFCS_BUTTONCHECK | (fState == cbChecked ? DFCS_CHECKED : 0) |
                        (fState == cbGrayed ? DFCS_CHECKED | DFCS_INACTIVE : 0) | (Enabled() ? 0 : DFCS_INACTIVE);
  PaintCheckMark(c, this, r, mark, fAlignment == rtl::taLeftJustify, fWordWrap, Focused());
}

// ===========================================================================
// Radio button

TRadioButton::TRadioButton(TComponent* owner) : TButtonControl(owner) {
  fControlStyle = {csSetCaption, csDoubleClicks, csCaptureMouse};
  fWidth = 113;
  fHeight = 17;
}

void TRadioButton::CreateParams(TCreateParams& params) {
  TButtonControl::CreateParams(params);
  params.Style |= BS_RADIOBUTTON;
  if (fAlignment == rtl::taLeftJustify) params.Style |= BS_LEFTTEXT;
  if (fWordWrap) params.Style |= BS_MULTILINE;
  params.WinClassName = u"BUTTON";
}

void TRadioButton::SetAlignment(rtl::TAlignment value) {
  if (fAlignment == value) return;
  fAlignment = value;
  Invalidate();
}

void TRadioButton::SetWordWrap(bool value) {
  if (fWordWrap == value) return;
  fWordWrap = value;
  Invalidate();
}

std::vector<TRadioButton*> TRadioButton::Group() {
  std::vector<TRadioButton*> group;
  if (!fParent) return {this};
  std::vector<TWinControl*> order;
  fParent->GetTabOrderList(order);
  for (TWinControl* c : order)
    if (auto* r = dynamic_cast<TRadioButton*>(c); r && r->Parent() == fParent) group.push_back(r);
  return group;
}

void TRadioButton::SetChecked(bool value) {
  if (fChecked == value) return;
  fChecked = value;
  SetTabStop(value);
  Invalidate();
  if (!value) return;
  for (TRadioButton* other : Group())
    if (other != this) other->SetChecked(false);
  Click();
}

void TRadioButton::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_LBUTTONUP: {
      const bool pressed = fControlState.Contains(csLButtonDown);
      TButtonControl::WndProc(message);
      if (pressed && ClientRect().Contains(TPoint(XFromLParam(message.LParam), YFromLParam(message.LParam))))
        SetChecked(true);
      return;
    }
    case WM_KEYDOWN: {
      TButtonControl::WndProc(message);
      const Word key = Word(message.WParam);
      if (key == VK_SPACE) fSpaceDown = true;
      if (key == VK_UP || key == VK_LEFT || key == VK_DOWN || key == VK_RIGHT) {
        // The next enabled button of the group, wrapping.
        const std::vector<TRadioButton*> group = Group();
        const auto it = std::find(group.begin(), group.end(), this);
        if (it == group.end() || group.size() < 2) return;
        const Integer n = Integer(group.size()), at = Integer(it - group.begin());
        const Integer step = (key == VK_UP || key == VK_LEFT) ? -1 : 1;
        for (Integer k = 1; k < n; ++k) {
          TRadioButton* next = group[size_t((at + step * k + n * k) % n)];
          if (next->CanFocus()) {
            next->SetFocus();
            if (next->Focused()) next->SetChecked(true);
            return;
          }
        }
      }
      return;
    }
    case WM_KEYUP: {
      const bool space = message.WParam == VK_SPACE && fSpaceDown;
      fSpaceDown = false;
      TButtonControl::WndProc(message);
      if (space) SetChecked(true);
      return;
    }
    case WM_GETDLGCODE:
      message.Result = DLGC_BUTTON | DLGC_RADIOBUTTON | DLGC_WANTARROWS;
      return;
    case BM_GETCHECK:
      message.Result = fChecked ? 1 : 0;
      return;
    case BM_SETCHECK:
      SetChecked(message.WParam != 0);
      message.Result = 0;
      return;
    case BM_CLICK:
      SetChecked(true);
      message.Result = 0;
      return;
    case CM_DIALOGCHAR:
      if (IsAccel(rtl::Char(message.WParam), Caption()) && CanFocus()) {
        SetFocus();
        if (Focused()) SetChecked(true);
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

void TRadioButton::Paint() {
  TCanvas* c = Canvas();
  const TRect r = ClientRect();
  c->Brush()->SetColor(fColor);
  c->FillRect(r);
  const Cardinal mark = DFCS_BUTTONRADIO | (fChecked ? DFCS_CHECKED : 0) | (Enabled() ? 0 : DFCS_INACTIVE);
  PaintCheckMark(c, this, r, mark, fAlignment == rtl::taLeftJustify, fWordWrap, Focused());
}

// ===========================================================================
// List box

namespace {
constexpr Integer kScrollBarWidth = 17;
}

void TListBoxStrings::InsertItem(Integer index, const String& s, TObject* object) {
  rtl::TStringList::InsertItem(index, s, object);
  auto& sel = fOwner->fSelected;
  if (size_t(index) <= sel.size()) sel.insert(sel.begin() + index, false);
  if (fOwner->fItemIndex >= index) ++fOwner->fItemIndex;
  fOwner->ItemsChanged();
}

void TListBoxStrings::Delete(Integer index) {
  rtl::TStringList::Delete(index);
  auto& sel = fOwner->fSelected;
  if (size_t(index) < sel.size()) sel.erase(sel.begin() + index);
  if (fOwner->fItemIndex == index) fOwner->fItemIndex = -1;
  else if (fOwner->fItemIndex > index) --fOwner->fItemIndex;
  fOwner->ItemsChanged();
}

void TListBoxStrings::Clear() {
  rtl::TStringList::Clear();
  fOwner->fSelected.clear();
  fOwner->fItemIndex = -1;
  fOwner->fAnchor = -1;
  fOwner->fTopIndex = 0;
  fOwner->ItemsChanged();
}

void TListBoxStrings::Exchange(Integer index1, Integer index2) {
  rtl::TStringList::Exchange(index1, index2);
  auto& sel = fOwner->fSelected;
  if (size_t(std::max(index1, index2)) < sel.size()) {
    const bool a = sel[size_t(index1)];
    sel[size_t(index1)] = sel[size_t(index2)];
    sel[size_t(index2)] = a;
  }
  fOwner->ItemsChanged();
}

void TListBoxStrings::Changed() {
  rtl::TStringList::Changed();
  fOwner->ItemsChanged();
}

TCustomListBox::TCustomListBox(TComponent* owner) : TCustomControl(owner), fItems(new TListBoxStrings(this)) {
  fControlStyle = {csDoubleClicks, csOpaque, csCaptureMouse};
  SetParentColor(false);
  SetColor(clWindow);
  fWidth = 121;
  fHeight = 97;
  SetTabStop(true);
  SetBorderStyle(bsSingle);
}

TCustomListBox::~TCustomListBox() { rtl::FreeObject(fItems); }

void TCustomListBox::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  // The scroll bar is drawn inside the client area (no WS_VSCROLL frame).
  params.Style |= LBS_NOTIFY | LBS_HASSTRINGS;
  if (fSorted) params.Style |= LBS_SORT;
  if (fMultiSelect) params.Style |= fExtendedSelect ? LBS_EXTENDEDSEL : LBS_MULTIPLESEL;
  if (fStyle == lbOwnerDrawFixed || fStyle == lbVirtualOwnerDraw) params.Style |= LBS_OWNERDRAWFIXED;
  if (fStyle == lbOwnerDrawVariable) params.Style |= LBS_OWNERDRAWVARIABLE;
  params.WinClassName = u"LISTBOX";
}

void TCustomListBox::ItemsChanged() {
  const Integer n = fItems->Count();
  if (Integer(fSelected.size()) != n) fSelected.resize(size_t(n), false);
  if (fItemIndex >= n) fItemIndex = -1;
  if (fAnchor >= n) fAnchor = -1;
  fTopIndex = std::clamp(fTopIndex, 0, std::max(0, n - 1));
  Invalidate();
}

void TCustomListBox::SetItems(rtl::TStrings* value) { fItems->Assign(value); }

Integer TCustomListBox::ItemIndex() const { return fItemIndex < fItems->Count() ? fItemIndex : -1; }

void TCustomListBox::SetItemIndex(Integer value) {
  if (value < -1 || value >= fItems->Count()) value = -1;
  if (!fMultiSelect) {
    std::fill(fSelected.begin(), fSelected.end(), false);
    if (value >= 0) fSelected[size_t(value)] = true;
  }
  fItemIndex = value;
  fAnchor = value;
  if (value >= 0) MakeVisible(value);
  Invalidate();
}

void TCustomListBox::SetMultiSelect(bool value) {
  if (fMultiSelect == value) return;
  fMultiSelect = value;
  if (!value) SetItemIndex(ItemIndex());
  RecreateWnd();
}

bool TCustomListBox::Selected(Integer index) const {
  if (index < 0 || index >= fItems->Count())
    throw rtl::EListError(rtl::Format(u"List index out of bounds (%d)", {index}));
  return size_t(index) < fSelected.size() && fSelected[size_t(index)];
}

void TCustomListBox::SetSelected(Integer index, bool value) {
  if (index < 0 || index >= fItems->Count())
    throw rtl::EListError(rtl::Format(u"List index out of bounds (%d)", {index}));
  if (!fMultiSelect) {
    if (value) SetItemIndex(index);
    else if (fItemIndex == index) SetItemIndex(-1);
    return;
  }
  fSelected[size_t(index)] = value;
  Invalidate();
}

Integer TCustomListBox::SelCount() const {
  if (!fMultiSelect) return -1;
  return Integer(std::count(fSelected.begin(), fSelected.end(), true));
}

void TCustomListBox::ClearSelection() {
  if (fMultiSelect) {
    std::fill(fSelected.begin(), fSelected.end(), false);
    Invalidate();
  } else {
    SetItemIndex(-1);
  }
}

void TCustomListBox::SelectAll() {
  if (!fMultiSelect) return;
  std::fill(fSelected.begin(), fSelected.end(), true);
  Invalidate();
}

void TCustomListBox::SetSorted(bool value) {
  if (fSorted == value) return;
  fSorted = value;
  fItems->SetSorted(value);
  std::fill(fSelected.begin(), fSelected.end(), false);
  fItemIndex = -1;
  Invalidate();
}

void TCustomListBox::SetStyle(TListBoxStyle value) {
  if (fStyle == value) return;
  fStyle = value;
  RecreateWnd();
  Invalidate();
}

Integer TCustomListBox::ItemHeight() const {
  if (fItemHeight > 0) return fItemHeight;
  TMeasureDevice device;
  TDeviceContext context(&device);
  TCanvas canvas;
  canvas.SetHandle(&context);
  canvas.SetFont(Font());
  const Integer h = canvas.TextHeight(u"Ag");
  canvas.SetHandle(nullptr);
  return std::max<Integer>(1, h);
}

void TCustomListBox::SetItemHeight(Integer value) {
  if (value <= 0 || fItemHeight == value) return;
  fItemHeight = value;
  Invalidate();
}

void TCustomListBox::MeasureItem(Integer index, Integer& height) {
  if (OnMeasureItem) OnMeasureItem(this, index, height);
}

Integer TCustomListBox::HeightOf(Integer index) {
  Integer h = ItemHeight();
  if (fStyle == lbOwnerDrawVariable) MeasureItem(index, h);
  return std::max<Integer>(1, h);
}

bool TCustomListBox::ScrollBarShown() {
  const Integer h = ClientHeight();
  Integer total = 0;
  for (Integer i = 0; i < fItems->Count(); ++i) {
    total += HeightOf(i);
    if (total > h) return true;
  }
  return fTopIndex > 0;
}

Integer TCustomListBox::ItemsWidth() {
  return std::max(0, ClientWidth() - (ScrollBarShown() ? kScrollBarWidth : 0));
}

Integer TCustomListBox::PageCount() {
  const Integer h = ClientHeight();
  Integer used = 0, n = 0;
  for (Integer i = fTopIndex; i < fItems->Count(); ++i) {
    used += HeightOf(i);
    if (used > h) break;
    ++n;
  }
  return std::max<Integer>(1, n);
}

void TCustomListBox::SetTopIndex(Integer value) {
  const Integer n = fItems->Count();
  value = std::clamp(value, 0, std::max(0, n - 1));
  // Not further than the last page needs.
  Integer last = n, used = 0;
  const Integer h = ClientHeight();
  while (last > 0 && used + HeightOf(last - 1) <= h) used += HeightOf(--last);
  value = std::min(value, std::max(0, last));
  if (value == fTopIndex) return;
  fTopIndex = value;
  Invalidate();
}

void TCustomListBox::MakeVisible(Integer index) {
  if (index < 0 || index >= fItems->Count()) return;
  if (index < fTopIndex) {
    SetTopIndex(index);
    return;
  }
  const Integer h = ClientHeight();
  Integer used = 0;
  for (Integer i = fTopIndex; i <= index; ++i) used += HeightOf(i);
  Integer top = fTopIndex;
  while (used > h && top < index) used -= HeightOf(top++);
  if (top != fTopIndex) {
    fTopIndex = top;
    Invalidate();
  }
}

TRect TCustomListBox::ItemRect(Integer index) {
  if (index < 0 || index >= fItems->Count()) return TRect();
  Integer y = 0;
  if (index >= fTopIndex) {
    for (Integer i = fTopIndex; i < index; ++i) y += HeightOf(i);
  } else {
    for (Integer i = index; i < fTopIndex; ++i) y -= HeightOf(i);
  }
  return TRect(0, y, ItemsWidth(), y + HeightOf(index));
}

Integer TCustomListBox::ItemAtPos(TPoint pos, bool existing) {
  const Integer n = fItems->Count();
  if (pos.X >= 0 && pos.X < ItemsWidth() && pos.Y >= 0) {
    Integer y = 0;
    for (Integer i = fTopIndex; i < n; ++i) {
      const Integer h = HeightOf(i);
      if (pos.Y < y + h) return i;
      y += h;
    }
  }
  return existing ? -1 : n;
}

void TCustomListBox::DrawItem(Integer index, TRect rect, TOwnerDrawState state) {
  if (OnDrawItem && fStyle != lbStandard) {
    OnDrawItem(this, index, rect, state);
    return;
  }
  // In the colours Paint prepared on the canvas (a descendant may have
  // changed them before calling this).
  TCanvas* c = Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->FillRect(rect);
  c->Brush()->SetStyle(bsClear);
  const String text = fItems->Strings(index);
  c->TextRect(rect, rect.Left + 2, rect.Top + (rect.Height() - c->TextHeight(u"Ag")) / 2, text);
}

void TCustomListBox::Paint() {
  TCanvas* c = Canvas();
  const TRect r = ClientRect();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(fColor);
  c->FillRect(r);
  const bool focused = fFocusShown || Focused();
  const Integer n = fItems->Count();
  Integer y = 0;
  const Integer width = ItemsWidth();
  for (Integer i = fTopIndex; i < n && y < r.Bottom; ++i) {
    const TRect item(0, y, width, y + HeightOf(i));
    y = item.Bottom;
    TOwnerDrawState state;
    if (size_t(i) < fSelected.size() && fSelected[size_t(i)]) state.Include(odSelected);
    if (focused && i == fItemIndex) state.Include(odFocused);
    if (!Enabled()) state.Include(odDisabled);
    c->Font()->Assign(Font());
    const bool selected = state.Contains(odSelected);
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(selected ? clHighlight : fColor);
    c->Font()->SetColor(!Enabled() ? clGrayText : selected ? clHighlightText : Font()->Color());
    DrawItem(i, item, state);
    if (state.Contains(odFocused)) {
      c->Brush()->SetStyle(bsSolid);
      c->Brush()->SetColor(state.Contains(odSelected) ? clHighlight : fColor);
      c->Font()->SetColor(state.Contains(odSelected) ? clHighlightText : clWindowText);
      c->DrawFocusRect(item);
    }
  }
  if (focused && n == 0) {
    c->Brush()->SetColor(fColor);
    c->DrawFocusRect(TRect(0, 0, width, ItemHeight()));
  }
  if (ScrollBarShown()) {
    // Arrows at both ends, a thumb in proportion to the page (the look of
    // every scroll bar, the style's when one is active).
    TScrollInfo info;
    info.nMax = std::max(0, n - 1);
    info.nPage = UINT(std::max(0, PageCount()));
    info.nPos = fTopIndex;
    DrawScrollBar(c->Handle(), LayoutScrollBar(TRect(r.Right - kScrollBarWidth, 0, r.Right, r.Bottom), true, info),
                  Enabled(), -1);
  }
}

void TCustomListBox::ScrollBarClick(TPoint p) {
  const TRect r = ClientRect();
  const Integer page = PageCount();
  if (p.Y < kScrollBarWidth) SetTopIndex(fTopIndex - 1);
  else if (p.Y >= r.Bottom - kScrollBarWidth) SetTopIndex(fTopIndex + 1);
  else {
    const Integer n = fItems->Count();
    const Integer track = r.Height() - 2 * kScrollBarWidth;
    const Integer thumbTop =
        kScrollBarWidth + (track - track * std::min(page, n) / std::max<Integer>(1, n)) * fTopIndex /
                              std::max<Integer>(1, n - page);
    SetTopIndex(p.Y < thumbTop ? fTopIndex - page : fTopIndex + page);
  }
}

void TCustomListBox::UserSelect(Integer index, TShiftState shift, bool toggle) {
  const Integer n = fItems->Count();
  if (n == 0) return;
  index = std::clamp(index, 0, n - 1);
  const std::vector<bool> before = fSelected;
  const Integer oldIndex = fItemIndex;
  if (!fMultiSelect) {
    SetItemIndex(index);
  } else if (!fExtendedSelect) {
    fItemIndex = index;
    if (toggle) fSelected[size_t(index)] = !fSelected[size_t(index)];
  } else if (shift.Contains(ssShift)) {
    if (fAnchor < 0) fAnchor = index;
    if (!shift.Contains(ssCtrl)) std::fill(fSelected.begin(), fSelected.end(), false);
    for (Integer i = std::min(fAnchor, index); i <= std::max(fAnchor, index); ++i) fSelected[size_t(i)] = true;
    fItemIndex = index;
  } else if (shift.Contains(ssCtrl)) {
    fItemIndex = index;
    fAnchor = index;
    if (toggle) fSelected[size_t(index)] = !fSelected[size_t(index)];
  } else {
    std::fill(fSelected.begin(), fSelected.end(), false);
    fSelected[size_t(index)] = true;
    fItemIndex = index;
    fAnchor = index;
  }
  MakeVisible(index);
  Invalidate();
  if (fSelected != before || fItemIndex != oldIndex) {
    if (fHandle && fParent && fParent->HandleAllocated())
      SendMessage(fParent->Handle(), WM_COMMAND, MakeWParam(GetDlgCtrlID(fHandle), LBN_SELCHANGE), LPARAM(fHandle));
    Click();
  }
}

void TCustomListBox::WndProc(TMessage& message) {
  const Integer n = fItems->Count();
  switch (message.Msg) {
    case WM_GETDLGCODE:
      message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
      return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (!Focused() && CanFocus()) SetFocus();
      const TPoint p(XFromLParam(message.LParam), YFromLParam(message.LParam));
      if (ScrollBarShown() && p.X >= ClientWidth() - kScrollBarWidth) {
        ScrollBarClick(p);
        message.Result = 0;
        return;
      }
      TCustomControl::WndProc(message);
      const Integer index = ItemAtPos(p, true);
      if (index >= 0 && message.Msg == WM_LBUTTONDOWN) UserSelect(index, KeyboardStateToShiftState(), true);
      return;
    }
    case WM_MOUSEMOVE:
      // Dragging with the button down moves the current item (not in the
      // toggling kind of multi-select).
      if (fControlState.Contains(csLButtonDown) && (!fMultiSelect || fExtendedSelect)) {
        const TPoint p(XFromLParam(message.LParam), YFromLParam(message.LParam));
        if (p.Y < 0) SetTopIndex(fTopIndex - 1);
        const Integer index = p.Y < 0 ? fTopIndex : ItemAtPos(TPoint(0, p.Y), false);
        if (index >= 0 && index < n && index != fItemIndex)
          UserSelect(index, fMultiSelect ? TShiftState{ssShift} : TShiftState{}, false);
      }
      break;
    case WM_KEYDOWN: {
      TCustomControl::WndProc(message);
      const Word key = Word(message.WParam);
      if (key == 0 || n == 0) return;
      const Integer current = fItemIndex < 0 ? -1 : fItemIndex;
      Integer next = -2;
      switch (key) {
        case VK_UP: next = current - 1; break;
        case VK_DOWN: next = current + 1; break;
        case VK_HOME: next = 0; break;
        case VK_END: next = n - 1; break;
        case VK_PRIOR: next = current - std::max<Integer>(1, PageCount() - 1); break;
        case VK_NEXT: next = current + std::max<Integer>(1, PageCount() - 1); break;
        case VK_SPACE:
          if (fMultiSelect && current >= 0) UserSelect(current, KeyboardStateToShiftState() + TShiftState{ssCtrl}, true);
          return;
        default: return;
      }
      next = std::clamp(next, 0, n - 1);
      TShiftState shift = KeyboardStateToShiftState();
      if (fMultiSelect && !fExtendedSelect) {
        fItemIndex = next;
        MakeVisible(next);
        Invalidate();
      } else if (next != current || (fMultiSelect && !shift.Contains(ssShift))) {
        UserSelect(next, shift - TShiftState{ssCtrl}, false);
      }
      return;
    }
    case WM_MOUSEWHEEL:
      SetTopIndex(fTopIndex + (SmallInt(HiWord(message.WParam)) > 0 ? -3 : 3));
      message.Result = 1;
      return;
    case WM_SIZE:
      TCustomControl::WndProc(message);
      SetTopIndex(fTopIndex);
      Invalidate();
      return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      fFocusShown = false;
      Invalidate();
      break;
    case LB_SELECTSTRING: {
      const auto* text = reinterpret_cast<const rtl::Char*>(message.LParam);
      const Integer start = Integer(message.WParam);
      Integer found = LB_ERR;
      if (text && n > 0) {
        const String prefix = rtl::AnsiUpperCase(text);
        // -1, or 0xFFFF (a 16-bit -1): from the top.
        const Integer from = start >= 0 && start < n && start != 0xFFFF ? start + 1 : 0;
        for (Integer k = 0; k < n; ++k) {
          const Integer i = (from + k) % n;
          if (rtl::AnsiUpperCase(fItems->Strings(i)).starts_with(prefix)) {
            found = i;
            break;
          }
        }
      }
      if (found != LB_ERR) {
        SetItemIndex(found);
        MakeVisible(found);
      }
      message.Result = found;
      return;
    }
    case LB_GETCOUNT:
      message.Result = n;
      return;
    case LB_GETCURSEL:
      message.Result = ItemIndex();
      return;
    case LB_SETCURSEL:
      SetItemIndex(Integer(NativeInt(message.WParam)));
      message.Result = ItemIndex();
      return;
    case LB_GETSEL: {
      const Integer i = Integer(NativeInt(message.WParam));
      message.Result = (i >= 0 && i < n) ? (Selected(i) ? 1 : 0) : LB_ERR;
      return;
    }
    case LB_SETSEL: {
      const Integer i = Integer(message.LParam);
      if (i == -1) {
        for (Integer k = 0; k < n; ++k) SetSelected(k, message.WParam != 0);
      } else if (i >= 0 && i < n) {
        SetSelected(i, message.WParam != 0);
      }
      message.Result = 0;
      return;
    }
    case LB_GETTOPINDEX:
      message.Result = fTopIndex;
      return;
    case LB_SETTOPINDEX:
      SetTopIndex(Integer(message.WParam));
      message.Result = 0;
      return;
    case LB_GETITEMHEIGHT:
      message.Result = HeightOf(Integer(message.WParam));
      return;
    case LB_SETITEMHEIGHT:
      SetItemHeight(LoWord(NativeUInt(message.LParam)));
      message.Result = 0;
      return;
    case LB_GETITEMRECT:
      if (auto* r = reinterpret_cast<TRect*>(message.LParam)) *r = ItemRect(Integer(message.WParam));
      message.Result = (Integer(message.WParam) >= 0 && Integer(message.WParam) < n) ? 1 : LB_ERR;
      return;
    case LB_ITEMFROMPOINT: {
      const Integer i = ItemAtPos(TPoint(XFromLParam(message.LParam), YFromLParam(message.LParam)), false);
      message.Result = i < n ? i : MakeLParam(std::max(0, n - 1), 1);
      return;
    }
    case LB_GETTEXTLEN: {
      const Integer i = Integer(message.WParam);
      message.Result = (i >= 0 && i < n) ? Integer(fItems->Strings(i).size()) : LB_ERR;
      return;
    }
    case LB_ADDSTRING:
      if (const auto* text = reinterpret_cast<const rtl::Char*>(message.LParam)) message.Result = fItems->Add(text);
      return;
    case LB_DELETESTRING: {
      const Integer i = Integer(message.WParam);
      if (i >= 0 && i < n) fItems->Delete(i);
      message.Result = i >= 0 && i < n ? fItems->Count() : LB_ERR;
      return;
    }
    case LB_RESETCONTENT:
      fItems->Clear();
      message.Result = 0;
      return;
    default:
      break;
  }
  TCustomControl::WndProc(message);
}

void TCustomListBox::DefaultHandler(TMessage& message) {
  // What the window's own procedure does with the focus: the list draws as
  // focused (also when the message is handed here without the focus).
  if (message.Msg == WM_SETFOCUS || message.Msg == WM_KILLFOCUS) {
    fFocusShown = message.Msg == WM_SETFOCUS;
    Invalidate();
  }
  TCustomControl::DefaultHandler(message);
}

// ===========================================================================
// Combo box

namespace {
constexpr Integer kComboButtonWidth = 17;
}

TComboBoxEdit::TComboBoxEdit(TCustomComboBox* combo) : TCustomEdit(nullptr), fCombo(combo) {
  SetBorderStyle(bsNone);
  SetTabStop(false);
  SetAutoSelect(false);
}

bool TComboBoxEdit::ShowsFocus() { return fCombo->Focused(); }

void TComboBoxEdit::Change() {
  TCustomEdit::Change();
  fCombo->EditChanged();
}

void TComboBoxEdit::WndProc(TMessage& message) {
  const TWndMethod proc = rtl::MethodOf<&TComboBoxEdit::EditWndProc>(this);
  switch (message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // A click in the edit focuses the combo box, which keeps the focus.
      if (!fCombo->Focused() && fCombo->CanFocus()) fCombo->SetFocus();
      if (!fCombo->Focused()) return;
      break;
    default:
      break;
  }
  fCombo->ComboWndProc(message, fHandle, proc);
}

TComboBoxList::TComboBoxList(TCustomComboBox* combo) : TCustomListBox(nullptr), fCombo(combo) {
  SetTabStop(false);
  fVisible = false;
}

void TComboBoxList::CreateParams(TCreateParams& params) {
  TCustomListBox::CreateParams(params);
  params.Style = WS_POPUP | WS_BORDER | WS_CLIPSIBLINGS;
  params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
  params.WndParent = fCombo->HandleAllocated() ? GetAncestor(fCombo->Handle(), GA_ROOT) : 0;
  params.WinClassName = u"ComboLBox";
}

void TComboBoxList::ShowAt(const TRect& screenBounds) {
  SetBounds(screenBounds.Left, screenBounds.Top, screenBounds.Width(), screenBounds.Height());
  const HWND h = Handle();
  SetWindowPos(h, HWND_TOPMOST, screenBounds.Left, screenBounds.Top, screenBounds.Width(), screenBounds.Height(),
               SWP_SHOWWINDOW | SWP_NOACTIVATE);
  fVisible = true;
  fShowing = true;
  fEntered = false;
  MakeVisible(fItemIndex);
  Invalidate();
  SetCapture(h);
}

void TComboBoxList::HideList() {
  fVisible = false;
  fShowing = false;
  if (!fHandle) return;
  if (GetCapture() == fHandle) ReleaseCapture();
  ShowWindow(fHandle, SW_HIDE);
}

void TComboBoxList::DrawItem(Integer index, TRect rect, TOwnerDrawState state) {
  auto* canvas = dynamic_cast<TControlCanvas*>(fCombo->Canvas());
  HDC dc = Canvas()->Handle();
  if (!canvas || !dc) return;
  canvas->FreeHandle();
  canvas->SetHandle(dc);
  canvas->SetFont(fCombo->Font());
  try {
    fCombo->DrawItem(index, rect, state);
  } catch (...) {
    canvas->SetHandle(nullptr);
    throw;
  }
  canvas->SetHandle(nullptr);
}

void TComboBoxList::MeasureItem(Integer index, Integer& height) { fCombo->MeasureItem(index, height); }

void TComboBoxList::WndProc(TMessage& message) {
  const TPoint p(XFromLParam(message.LParam), YFromLParam(message.LParam));
  const bool inside = ClientRect().Contains(p);
  switch (message.Msg) {
    case WM_MOUSEMOVE:
      if (inside && p.X < ItemsWidth()) {
        fEntered = fEntered || (GetKeyState(VK_LBUTTON) < 0);
        const Integer index = ItemAtPos(p, true);
        if (index >= 0 && index != fItemIndex) SetItemIndex(index);
      }
      message.Result = 0;
      return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (!inside) {
        fCombo->CloseList(false);
      } else if (p.X >= ItemsWidth()) {
        TCustomListBox::WndProc(message);  // the scroll bar
        if (fHandle && fVisible) SetCapture(fHandle);
      } else {
        fEntered = true;
        const Integer index = ItemAtPos(p, true);
        if (index >= 0) SetItemIndex(index);
      }
      message.Result = 0;
      return;
    case WM_LBUTTONUP:
      if (inside && p.X < ItemsWidth() && fEntered && ItemAtPos(p, true) >= 0) fCombo->CloseList(true);
      message.Result = 0;
      return;
    case WM_CAPTURECHANGED:
      // The capture went elsewhere (another window took it): the list goes.
      if (fVisible && LPARAM(fHandle) != message.LParam) fCombo->CloseList(false);
      message.Result = 0;
      return;
    case WM_MOUSEACTIVATE:
      message.Result = MA_NOACTIVATE;
      return;
    case WM_SETFOCUS:
      // The focus stays with the combo box.
      if (fCombo->CanFocus()) fCombo->SetFocus();
      return;
    default:
      break;
  }
  TCustomListBox::WndProc(message);
}

TCustomComboBox::TCustomComboBox(TComponent* owner) : TCustomControl(owner), fItems(new rtl::TStringList) {
  fControlStyle = {csCaptureMouse, csSetCaption, csDoubleClicks, csFixedHeight, csOpaque};
  SetParentColor(false);
  SetColor(clWindow);
  fWidth = 145;
  fHeight = 21;
  SetTabStop(true);
  SetBorderStyle(bsSingle);
  fEdit = new TComboBoxEdit(this);
  fList = new TComboBoxList(this);
}

TCustomComboBox::~TCustomComboBox() {
  // The list may be down (holding the capture) and the edit's window lives
  // in ours: both go before the control.
  if (fList) fList->HideList();
  rtl::FreeObject(fList);
  fList = nullptr;
  rtl::FreeObject(fEdit);
  fEdit = nullptr;
  rtl::FreeObject(fItems);
  fItems = nullptr;
}

rtl::TStrings* TCustomComboBox::Items() const { return fItems; }

void TCustomComboBox::SetItems(rtl::TStrings* value) {
  fItems->Assign(value);
  SetItemIndex(-1);
}

Integer TCustomComboBox::ItemIndex() const { return fItemIndex < fItems->Count() ? fItemIndex : -1; }

void TCustomComboBox::SetTextSilently(StringView text) {
  const bool silent = fSilent;
  fSilent = true;
  try {
    SetText(text);
  } catch (...) {
    fSilent = silent;
    throw;
  }
  fSilent = silent;
}

void TCustomComboBox::SetItemIndex(Integer value) {
  if (value < -1 || value >= fItems->Count()) value = -1;
  fItemIndex = value;
  // A drop-down combo box keeps its text when nothing is chosen.
  if (value >= 0 || !HasEdit()) SetTextSilently(value >= 0 ? fItems->Strings(value) : String());
  if (fList && fList->Visible()) fList->SetItemIndex(value);
  if (HasEdit() && fEdit && Focused()) fEdit->SelectAll();
  Invalidate();
}

void TCustomComboBox::SetStyle(TComboBoxStyle value) {
  if (fStyle == value) return;
  fStyle = value;
  if (!HasEdit() && fItemIndex < 0 && !fText.empty()) SetTextSilently(u"");
  RecreateWnd();
  Invalidate();
}

Integer TCustomComboBox::ItemHeight() const {
  if (fItemHeight > 0) return fItemHeight;
  return fList ? fList->ItemHeight() : 13;
}

void TCustomComboBox::SetItemHeight(Integer value) {
  if (value > 0) fItemHeight = value;
  Invalidate();
}

void TCustomComboBox::SetMaxLength(Integer value) {
  fMaxLength = std::max(0, value);
  if (fEdit) fEdit->SetMaxLength(fMaxLength);
}

void TCustomComboBox::SetCharCase(TEditCharCase value) {
  fCharCase = value;
  if (fEdit) fEdit->SetCharCase(value);
}

void TCustomComboBox::SetSorted(bool value) {
  if (fSorted == value) return;
  fSorted = value;
  const String current = ItemIndex() >= 0 ? fItems->Strings(ItemIndex()) : String();
  fItems->SetSorted(value);
  if (!current.empty()) fItemIndex = fItems->IndexOf(current);
  Invalidate();
}

Integer TCustomComboBox::FindItem(StringView text, Integer start) const {
  const Integer n = fItems->Count();
  if (text.empty() || n == 0) return -1;
  for (Integer k = 1; k <= n; ++k) {
    const Integer i = ((start + k) % n + n) % n;
    const String item = fItems->Strings(i);
    if (item.size() >= text.size() && rtl::SameText(StringView(item).substr(0, text.size()), text)) return i;
  }
  return -1;
}

void TCustomComboBox::Select(Integer index) {
  if (index < 0 || index >= fItems->Count()) return;
  SetItemIndex(index);
  Perform(WM_COMMAND, MakeWParam(0, CBN_SELCHANGE), LPARAM(fHandle));
}

void TCustomComboBox::Change() {
  if (OnChange) OnChange(this);
}

void TCustomComboBox::Select() {
  if (OnSelect) OnSelect(this);
  else Change();
}

void TCustomComboBox::DropDown() {
  if (OnDropDown) OnDropDown(this);
}

void TCustomComboBox::CloseUp() {
  if (OnCloseUp) OnCloseUp(this);
}

bool TCustomComboBox::DroppedDown() const { return fList && fList->Visible(); }

void TCustomComboBox::SetDroppedDown(bool value) {
  if (value == DroppedDown()) return;
  if (!value) {
    CloseList(false);
    return;
  }
  if (!HandleAllocated() || !IsWindowVisible(fHandle)) return;
  DropDown();
  if (!fList || DroppedDown()) return;  // OnDropDown may have freed or dropped
  fList->SetFont(Font());
  fList->SetItemHeight(ItemHeight());
  fList->SetStyle(fStyle == csOwnerDrawFixed      ? lbOwnerDrawFixed
                  : fStyle == csOwnerDrawVariable ? lbOwnerDrawVariable
                                                  : lbStandard);
  fList->Items()->Assign(fItems);
  fList->SetItemIndex(ItemIndex());
  // Below the box (above it when the screen ends), as many items as
  // DropDownCount lets.
  TRect box;
  GetWindowRect(fHandle, box);
  const Integer shown = std::max<Integer>(1, std::min(fDropDownCount, fItems->Count()));
  Integer height = 2;
  for (Integer i = 0; i < shown && i < fItems->Count(); ++i) height += fList->HeightOf(i);
  if (fItems->Count() == 0) height += ItemHeight();
  const Integer width = std::max(fDroppedWidth, box.Width());
  TRect work;
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  Integer top = box.Bottom;
  if (top + height > work.Bottom && box.Top - height >= work.Top) top = box.Top - height;
  fList->ShowAt(rtl::Bounds(box.Left, top, width, height));
  Invalidate();
}

void TCustomComboBox::CloseList(bool accept) {
  if (!DroppedDown()) return;
  const Integer chosen = fList->ItemIndex();
  fList->HideList();
  Invalidate();
  if (accept && chosen >= 0) {
    Select(chosen);
    if (fList == nullptr) return;
  }
  CloseUp();
}

Integer TCustomComboBox::SelStart() { return HasEdit() ? fEdit->SelStart() : 0; }
void TCustomComboBox::SetSelStart(Integer value) {
  if (HasEdit()) fEdit->SetSelStart(value);
}
Integer TCustomComboBox::SelLength() { return HasEdit() ? fEdit->SelLength() : 0; }
void TCustomComboBox::SetSelLength(Integer value) {
  if (HasEdit()) fEdit->SetSelLength(value);
}
String TCustomComboBox::SelText() { return HasEdit() ? fEdit->SelText() : String(); }
void TCustomComboBox::SetSelText(StringView value) {
  if (HasEdit()) fEdit->SetSelText(value);
}
void TCustomComboBox::SelectAll() {
  if (HasEdit()) fEdit->SelectAll();
}

HWND TCustomComboBox::EditHandle() {
  if (!HasEdit()) return 0;
  HandleNeeded();
  return fEdit->HandleAllocated() ? fEdit->Handle() : 0;
}

HWND TCustomComboBox::ListHandle() const { return fList && fList->HandleAllocated() ? fList->Handle() : 0; }

TRect TCustomComboBox::ButtonRect() {
  const TRect r = ClientRect();
  return TRect(std::max(r.Left, r.Right - kComboButtonWidth), r.Top, r.Right, r.Bottom);
}

void TCustomComboBox::UpdateEdit() {
  if (!fEdit) return;
  if (!HasEdit() || !fHandle) {
    fEdit->SetParentWindow(0);
    return;
  }
  const TRect r = ClientRect();
  fEdit->SetFont(Font());
  fEdit->SetColor(fColor);
  fEdit->SetEnabled(Enabled());
  fEdit->SetMaxLength(fMaxLength);
  fEdit->SetCharCase(fCharCase);
  fEdit->SetBounds(1, 1, std::max(0, r.Width() - kComboButtonWidth - 2), std::max(0, r.Height() - 2));
  if (fEdit->Text() != fText) {
    fSilent = true;
    fEdit->SetText(fText);
    fSilent = false;
  }
  fEdit->SetParentWindow(fHandle);
}

void TCustomComboBox::CreateWnd() {
  TCustomControl::CreateWnd();
  if (MeasuringParams()) return;
  // The list's window first, then the edit's, each told to the combo box
  // as a child made (WM_PARENTNOTIFY), as the platform's combo box does.
  if (fList) {
    fList->HandleNeeded();
    SendMessage(fHandle, WM_PARENTNOTIFY, MakeWParam(WM_CREATE, 0), LPARAM(fList->Handle()));
  }
  UpdateEdit();
  if (HasEdit() && fEdit && fEdit->HandleAllocated())
    SendMessage(fHandle, WM_PARENTNOTIFY, MakeWParam(WM_CREATE, 0), LPARAM(fEdit->Handle()));
}

void TCustomComboBox::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  switch (fStyle) {
    case csDropDown: params.Style |= CBS_DROPDOWN; break;
    case csSimple: params.Style |= CBS_SIMPLE; break;
    case csDropDownList: params.Style |= CBS_DROPDOWNLIST; break;
    case csOwnerDrawFixed: params.Style |= CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED; break;
    case csOwnerDrawVariable: params.Style |= CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE; break;
  }
  params.Style |= CBS_HASSTRINGS | CBS_AUTOHSCROLL;
  if (fSorted) params.Style |= CBS_SORT;
  params.Style |= WS_CLIPCHILDREN;
  params.WinClassName = u"COMBOBOX";
}

void TCustomComboBox::DestroyWnd() {
  if (fList) fList->HideList();
  // The edit's window is one of ours: it goes with it.
  TCustomControl::DestroyWnd();
}

void TCustomComboBox::EditChanged() {
  if (fSilent || !fEdit) return;
  fText = fEdit->Text();
  if (fHandle) DefWindowProc(fHandle, WM_SETTEXT, 0, LPARAM(fText.c_str()));
  if (!fCompleting) {
    // Typed text no longer names the chosen item.
    if (fItemIndex >= 0 && fItems->Strings(fItemIndex) != fText) fItemIndex = -1;
    if (DroppedDown()) fList->SetItemIndex(FindItem(fText));
  }
  Change();
}

void TCustomComboBox::SearchKey(rtl::Char key) {
  const Cardinal now = GetTickCount();
  if (now - fLastTime >= fAutoCompleteDelay) fFilter.clear();
  fLastTime = now;
  if (key == u'\b') {
    if (!fFilter.empty()) fFilter.pop_back();
    return;
  }
  if (key < 0x20) return;
  if (fAutoDropDown && !DroppedDown()) SetDroppedDown(true);
  const Integer current = DroppedDown() ? fList->ItemIndex() : ItemIndex();
  Integer found = -1;
  if (fAutoComplete) {
    // The typed run first; a run of one repeated letter steps through the
    // items starting with it.
    found = FindItem(fFilter + key, current - 1);
    if (found < 0) {
      fFilter.clear();
      found = FindItem(String(1, key), current);
    }
    if (found >= 0) fFilter += key;
  } else {
    found = FindItem(String(1, key), current);
  }
  if (found < 0) return;
  if (DroppedDown()) {
    fList->SetItemIndex(found);
    if (fAutoCloseUp && rtl::SameText(fItems->Strings(found), fFilter)) CloseList(true);
  } else if (found != ItemIndex()) {
    Select(found);
  }
}

void TCustomComboBox::ComboWndProc(TMessage& message, HWND, const TWndMethod& proc) {
  proc(message);
  if (message.Msg == WM_CHAR && fAutoComplete && !fCompleting && HasEdit()) {
    // Completion of typed text from the first item starting with it.
    const rtl::Char ch = rtl::Char(message.WParam);
    if (ch < 0x20 || ch == 0x7F) return;
    const Integer typed = fEdit->SelStart();
    if (fEdit->SelLength() != 0 || typed != Integer(fEdit->Text().size())) return;
    const String prefix = fEdit->Text();
    const Integer found = FindItem(prefix);
    if (fAutoDropDown && !DroppedDown()) SetDroppedDown(true);
    if (found < 0) return;
    const String item = fItems->Strings(found);
    fCompleting = true;
    try {
      fItemIndex = found;
      fEdit->SetText(prefix + item.substr(prefix.size()));
      fEdit->SetSelStart(Integer(prefix.size()));
      fEdit->SetSelLength(Integer(item.size() - prefix.size()));
      if (DroppedDown()) fList->SetItemIndex(found);
    } catch (...) {
      fCompleting = false;
      throw;
    }
    fCompleting = false;
  }
}

void TCustomComboBox::WndProc(TMessage& message) {
  const Integer count = fItems->Count();
  switch (message.Msg) {
    case WM_GETDLGCODE:
      message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
      return;
    case CM_WANTSPECIALKEY:
      // Enter and Esc close a dropped list instead of reaching the form.
      if ((message.WParam == VK_RETURN || message.WParam == VK_ESCAPE) && DroppedDown()) {
        message.Result = 1;
        return;
      }
      break;
    case WM_SYSKEYDOWN:
      if (message.WParam == VK_DOWN || message.WParam == VK_UP) {
        TCustomControl::WndProc(message);
        if (message.WParam) SetDroppedDown(!DroppedDown());
        message.Result = 0;
        return;
      }
      break;
    case WM_KEYDOWN: {
      TCustomControl::WndProc(message);
      const Word key = Word(message.WParam);
      if (key == 0) return;
      if (key == VK_F4) {
        SetDroppedDown(!DroppedDown());
        return;
      }
      if (DroppedDown()) {
        const Integer at = fList->ItemIndex();
        Integer next = at;
        switch (key) {
          case VK_RETURN: CloseList(true); return;
          case VK_ESCAPE: CloseList(false); return;
          case VK_UP: next = at > 0 ? at - 1 : 0; break;
          case VK_DOWN: next = at + 1 < count ? at + 1 : at; break;
          case VK_PRIOR: next = std::max(0, at - std::max<Integer>(1, fList->PageCount() - 1)); break;
          case VK_NEXT: next = std::min(count - 1, at + std::max<Integer>(1, fList->PageCount() - 1)); break;
          case VK_HOME:
            if (HasEdit()) break;
            next = 0;
            break;
          case VK_END:
            if (HasEdit()) break;
            next = count - 1;
            break;
          default: break;
        }
        if (next != at && count > 0) {
          fList->SetItemIndex(std::clamp(next, 0, count - 1));
          return;
        }
      }
      const Integer current = ItemIndex();
      Integer next = -2;
      switch (key) {
        case VK_UP: next = current > 0 ? current - 1 : current; break;
        case VK_DOWN: next = current + 1 < count ? current + 1 : current; break;
        case VK_PRIOR: next = count > 0 ? std::max(0, current - 8) : -1; break;
        case VK_NEXT: next = std::min(count - 1, current + 8); break;
        case VK_HOME:
        case VK_LEFT:
          if (!HasEdit()) next = key == VK_HOME ? (count > 0 ? 0 : -1) : (current > 0 ? current - 1 : current);
          break;
        case VK_END:
        case VK_RIGHT:
          if (!HasEdit()) next = key == VK_END ? count - 1 : (current + 1 < count ? current + 1 : current);
          break;
        default: break;
      }
      if (next != -2) {
        if (next != current && next >= 0) Select(next);
        return;
      }
      // Everything else edits the text.
      if (HasEdit() && fEdit->HandleAllocated()) fEdit->Perform(WM_KEYDOWN, message.WParam, message.LParam);
      return;
    }
    case WM_CHAR:
      TCustomControl::WndProc(message);
      if (message.WParam == 0) return;
      if (HasEdit()) {
        if (fEdit->HandleAllocated() && message.WParam != VK_RETURN && message.WParam != VK_ESCAPE &&
            message.WParam != VK_TAB)
          fEdit->Perform(WM_CHAR, message.WParam, message.LParam);
      } else {
        SearchKey(rtl::Char(message.WParam));
      }
      return;
    case WM_CUT:
    case WM_COPY:
    case WM_PASTE:
    case WM_CLEAR:
    case WM_UNDO:
      if (HasEdit() && fEdit->HandleAllocated()) message.Result = fEdit->Perform(message.Msg, 0, 0);
      return;
    case WM_MOUSEWHEEL: {
      const Integer current = ItemIndex();
      const Integer delta = SmallInt(HiWord(message.WParam)) > 0 ? -1 : 1;
      const Integer next = std::clamp(current + delta, 0, std::max(count - 1, 0));
      if (count > 0 && next != current && !DroppedDown()) Select(next);
      message.Result = 1;
      return;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (!Focused() && CanFocus()) SetFocus();
      if (!Focused()) return;
      TCustomControl::WndProc(message);
      const TPoint p(XFromLParam(message.LParam), YFromLParam(message.LParam));
      if (!HasEdit() || ButtonRect().Contains(p)) {
        if (MouseCapture()) SetMouseCapture(false);
        SetDroppedDown(!DroppedDown());
      }
      return;
    }
    case WM_SETFOCUS:
      TCustomControl::WndProc(message);
      if (HasEdit() && fEdit) {
        fEdit->SelectAll();
        fEdit->Invalidate();
      }
      Invalidate();
      return;
    case WM_KILLFOCUS:
      CloseList(false);
      TCustomControl::WndProc(message);
      if (fEdit) fEdit->Invalidate();
      Invalidate();
      return;
    case CM_CANCELMODE:
    case WM_CANCELMODE:
      CloseList(false);
      break;
    case WM_SIZE:
    case CM_FONTCHANGED:
    case CM_COLORCHANGED:
    case CM_ENABLEDCHANGED:
      TCustomControl::WndProc(message);
      if (fHandle) UpdateEdit();
      return;
    case WM_SETTEXT:
      TCustomControl::WndProc(message);
      if (!fSilent) {
        // The program names the text: the item of that text is chosen
        // (a list style keeps its choice when there is none).
        Integer found = -1;
        for (Integer i = 0; i < count; ++i)
          if (rtl::SameText(fItems->Strings(i), fText)) {
            found = i;
            break;
          }
        if (found >= 0 || HasEdit()) fItemIndex = found;
        if (!HasEdit()) {
          // A list style shows only items: a text of none is refused.
          const Integer shown = ItemIndex();
          SetTextSilently(shown >= 0 ? fItems->Strings(shown) : String());
          message.Result = found >= 0 ? 1 : 0;
        }
      }
      if (fEdit && HasEdit() && fEdit->Text() != fText) {
        const bool silent = fSilent;
        fSilent = true;
        fEdit->SetText(fText);
        fSilent = silent;
      }
      Invalidate();
      return;
    case WM_COMMAND:
    case CN_COMMAND:
      if (HiWord(message.WParam) == CBN_SELCHANGE) {
        Click();
        Select();
        message.Result = 0;
        return;
      }
      break;
    case WM_DRAWITEM:
    case CN_DRAWITEM:
      if (auto* item = reinterpret_cast<TDrawItemStruct*>(message.LParam); item && item->hDC) {
        auto* canvas = dynamic_cast<TControlCanvas*>(Canvas());
        canvas->FreeHandle();
        canvas->SetHandle(item->hDC);
        canvas->SetFont(Font());
        try {
          DrawItem(item->ItemID, item->RcItem, FlagsToOwnerDrawState(item->ItemState));
        } catch (...) {
          canvas->SetHandle(nullptr);
          throw;
        }
        canvas->SetHandle(nullptr);
        message.Result = 1;
        return;
      }
      break;
    case CB_GETCOUNT:
      message.Result = count;
      return;
    case CB_GETCURSEL:
      message.Result = ItemIndex();
      return;
    case CB_SETCURSEL:
      SetItemIndex(Integer(NativeInt(message.WParam)));
      message.Result = ItemIndex();
      return;
    case CB_SHOWDROPDOWN:
      SetDroppedDown(message.WParam != 0);
      message.Result = 1;
      return;
    case CB_GETDROPPEDSTATE:
      message.Result = DroppedDown() ? 1 : 0;
      return;
    case CB_SETDROPPEDWIDTH:
      fDroppedWidth = Integer(message.WParam);
      message.Result = std::max(fDroppedWidth, fWidth);
      return;
    case CB_GETITEMHEIGHT:
      message.Result = ItemHeight();
      return;
    case CB_SETITEMHEIGHT:
      SetItemHeight(Integer(message.LParam));
      message.Result = 0;
      return;
    case CB_GETLBTEXTLEN: {
      const Integer i = Integer(NativeInt(message.WParam));
      message.Result = (i >= 0 && i < count) ? Integer(fItems->Strings(i).size()) : CB_ERR;
      return;
    }
    case CB_GETEDITSEL: {
      const Integer start = SelStart(), end = SelStart() + SelLength();
      if (auto* p = reinterpret_cast<Cardinal*>(message.WParam)) *p = Cardinal(start);
      if (auto* p = reinterpret_cast<Cardinal*>(message.LParam)) *p = Cardinal(end);
      message.Result = MakeLParam(start, end);
      return;
    }
    case CB_SETEDITSEL:
      if (HasEdit() && fEdit->HandleAllocated())
        fEdit->Perform(EM_SETSEL, WPARAM(SmallInt(LoWord(NativeUInt(message.LParam)))),
                       LPARAM(SmallInt(HiWord(NativeUInt(message.LParam)))));
      message.Result = 1;
      return;
    case CB_LIMITTEXT:
      SetMaxLength(Integer(message.WParam));
      message.Result = 1;
      return;
    case CB_ADDSTRING:
      if (const auto* text = reinterpret_cast<const rtl::Char*>(message.LParam)) message.Result = fItems->Add(text);
      return;
    case CB_DELETESTRING: {
      const Integer i = Integer(message.WParam);
      if (i >= 0 && i < count) {
        fItems->Delete(i);
        if (fItemIndex == i) fItemIndex = -1;
        else if (fItemIndex > i) --fItemIndex;
      }
      message.Result = i >= 0 && i < count ? fItems->Count() : CB_ERR;
      return;
    }
    case CB_RESETCONTENT:
      fItems->Clear();
      fItemIndex = -1;
      message.Result = 0;
      return;
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT: {
      message.Result = CB_ERR;
      const auto* text = reinterpret_cast<const rtl::Char*>(message.LParam);
      if (!text || count == 0) return;
      const StringView wanted(text);
      const Integer start = Integer(NativeInt(message.WParam));
      for (Integer k = 1; k <= count; ++k) {
        const Integer i = ((start + k) % count + count) % count;
        const String item = fItems->Strings(i);
        const bool hit = message.Msg == CB_FINDSTRINGEXACT
                             ? rtl::SameText(item, wanted)
                             : item.size() >= wanted.size() && rtl::SameText(StringView(item).substr(0, wanted.size()), wanted);
        if (hit) {
          message.Result = i;
          return;
        }
      }
      return;
    }
    default:
      break;
  }
  TCustomControl::WndProc(message);
}

void TCustomComboBox::MeasureItem(Integer index, Integer& height) {
  if (OnMeasureItem && fStyle == csOwnerDrawVariable) OnMeasureItem(this, index, height);
}

void TCustomComboBox::DrawItem(Integer index, TRect rect, TOwnerDrawState state) {
  if (OnDrawItem && (fStyle == csOwnerDrawFixed || fStyle == csOwnerDrawVariable)) {
    OnDrawItem(this, index, rect, state);
    return;
  }
  TCanvas* c = Canvas();
  const bool selected = state.Contains(odSelected);
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(selected ? clHighlight : fColor);
  c->FillRect(rect);
  if (index < 0 || index >= fItems->Count()) return;
  c->Brush()->SetStyle(bsClear);
  c->Font()->SetColor(!Enabled() ? clGrayText : selected ? clHighlightText : clWindowText);
  c->TextRect(rect, rect.Left + 2, rect.Top + (rect.Height() - c->TextHeight(u"Ag")) / 2, fItems->Strings(index));
}

void TCustomComboBox::Paint() {
  TCanvas* c = Canvas();
  const TRect r = ClientRect();
  c->Brush()->SetColor(Enabled() ? fColor : clBtnFace);
  c->FillRect(r);
  DrawFrameControl(c->Handle(), ButtonRect(), DFC_SCROLL,
                   DFCS_SCROLLCOMBOBOX | (Enabled() ? 0 : DFCS_INACTIVE) | (DroppedDown() ? DFCS_PUSHED : 0));
  if (HasEdit()) {
    // The inner edit's window shows the text over this; a picture of the
    // control alone (PaintTo) gets it from here.
    c->Brush()->SetStyle(bsClear);
    c->Font()->SetColor(Enabled() ? clWindowText : clGrayText);
    const TRect text(r.Left + 3, r.Top + 1, ButtonRect().Left - 2, r.Bottom - 1);
    c->TextRect(text, text.Left, text.Top + (text.Height() - c->TextHeight(u"Ag")) / 2, fText);
    return;
  }
  const TRect text(r.Left + 2, r.Top + 2, ButtonRect().Left - 2, r.Bottom - 2);
  const bool focused = Focused() && !DroppedDown();
  TOwnerDrawState state{odComboBoxEdit};
  if (focused) state = state + TOwnerDrawState{odSelected, odFocused};
  if (!Enabled()) state.Include(odDisabled);
  const Integer index = ItemIndex();
  if (fStyle == csOwnerDrawFixed || fStyle == csOwnerDrawVariable) {
    DrawItem(index, text, state);
  } else {
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(focused ? clHighlight : (Enabled() ? fColor : clBtnFace));
    c->FillRect(text);
    String caption = index >= 0 ? fItems->Strings(index) : Text();
    c->Brush()->SetStyle(bsClear);
    c->Font()->SetColor(!Enabled() ? clGrayText : focused ? clHighlightText : clWindowText);
    TRect inner = text;
    inner.Left += 1;
    c->TextRect(inner, caption, {tfLeft, tfVerticalCenter, tfSingleLine, tfNoPrefix, tfEndEllipsis});
  }
  if (focused) {
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clHighlight);
    c->DrawFocusRect(text);
  }
}

// ===========================================================================
// Memo

namespace {

// Splits a text at its line breaks (CR LF, LF or CR).
std::vector<String> SplitLines(StringView text) {
  std::vector<String> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'\r' && text[i] != u'\n') continue;
    lines.emplace_back(text.substr(start, i - start));
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  lines.emplace_back(text.substr(start));
  return lines;
}

bool IsBreakAt(const String& text, Integer i) {
  return i >= 0 && i < Integer(text.size()) && (text[size_t(i)] == u'\r' || text[size_t(i)] == u'\n');
}

// The length of the line break at `i` (2 for CR LF), 0 when none.
Integer BreakLength(const String& text, Integer i) {
  if (!IsBreakAt(text, i)) return 0;
  return (text[size_t(i)] == u'\r' && i + 1 < Integer(text.size()) && text[size_t(i) + 1] == u'\n') ? 2 : 1;
}

}  // namespace

std::vector<String> TMemoStrings::Split() const {
  std::vector<String> lines = SplitLines(fMemo->fText);
  // A final line break ends the last line; it starts no empty one.
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

void TMemoStrings::Join(const std::vector<String>& lines) {
  String text;
  for (const String& line : lines) text += line + u"\r\n";
  fMemo->SetText(text);
}

Integer TMemoStrings::GetCount() const { return Integer(Split().size()); }

String TMemoStrings::Get(Integer index) const {
  const std::vector<String> lines = Split();
  if (index < 0 || index >= Integer(lines.size()))
    throw rtl::EListError(rtl::Format(u"List index out of bounds (%d)", {index}));
  return lines[size_t(index)];
}

void TMemoStrings::Put(Integer index, const String& s) {
  std::vector<String> lines = Split();
  if (index < 0 || index >= Integer(lines.size()))
    throw rtl::EListError(rtl::Format(u"List index out of bounds (%d)", {index}));
  lines[size_t(index)] = s;
  Join(lines);
}

void TMemoStrings::Insert(Integer index, const String& s) {
  std::vector<String> lines = Split();
  if (index < 0 || index > Integer(lines.size()))
    throw rtl::EListError(rtl::Format(u"List index out of bounds (%d)", {index}));
  lines.insert(lines.begin() + index, s);
  Join(lines);
}

void TMemoStrings::Delete(Integer index) {
  std::vector<String> lines = Split();
  if (index < 0 || index >= Integer(lines.size()))
    throw rtl::EListError(rtl::Format(u"List index out of bounds (%d)", {index}));
  lines.erase(lines.begin() + index);
  Join(lines);
}

void TMemoStrings::Clear() { fMemo->SetText(u""); }

String TMemoStrings::GetTextStr() const { return fMemo->fText; }

void TMemoStrings::SetTextStr(const String& value) { fMemo->SetText(value); }

TCustomMemo::TCustomMemo(TComponent* owner) : TCustomEdit(owner), fLines(new TMemoStrings(this)) {
  fControlStyle.Exclude(csFixedHeight);
  fControlStyle.Exclude(csSetCaption);
  fMultiLine = true;
  fWidth = 185;
  fHeight = 89;
  SetAutoSelect(false);
}

TCustomMemo::~TCustomMemo() { delete fLines; }

void TCustomMemo::CreateParams(TCreateParams& params) {
  TCustomEdit::CreateParams(params);
  params.Style &= ~ES_AUTOHSCROLL;
  params.Style |= ES_MULTILINE | ES_AUTOVSCROLL;
  if (fWantReturns) params.Style |= ES_WANTRETURN;
  if (!fWordWrap) params.Style |= ES_AUTOHSCROLL;
  // The scroll bar is drawn inside the client area (no WS_VSCROLL frame).
}

void TCustomMemo::SetLines(rtl::TStrings* value) { fLines->Assign(value); }

void TCustomMemo::SetWordWrap(bool value) {
  if (fWordWrap == value) return;
  fWordWrap = value;
  fLastCaret = -1;
  Invalidate();
}

void TCustomMemo::SetScrollBars(TScrollStyle value) {
  if (fScrollBars == value) return;
  fScrollBars = value;
  fLastCaret = -1;
  Invalidate();
}

TRect TCustomMemo::TextArea() {
  TRect r = ClientRect();
  r.Inflate(-2, -1);
  if (fScrollBars == TScrollStyle::ssVertical || fScrollBars == TScrollStyle::ssBoth) r.Right = std::max(r.Left, r.Right - kScrollBarWidth + 2);
  return r;
}

std::vector<TCustomMemo::TShownLine> TCustomMemo::ShownLines() {
  std::vector<TShownLine> result;
  const String& text = fText;
  const Integer width = std::max<Integer>(1, TextArea().Width());
  TCanvas* c = Canvas();
  Integer start = 0;
  const Integer n = Integer(text.size());
  while (true) {
    Integer end = start;
    while (end < n && !IsBreakAt(text, end)) ++end;
    // One line of the text: [start, end).
    Integer from = start;
    if (!fWordWrap || from == end) {
      result.push_back({from, end - from});
    } else {
      while (from < end) {
        // The longest run from `from` that fits, broken after a blank
        // when there is one.
        Integer fit = from;
        while (fit < end && c->TextWidth(StringView(text).substr(size_t(from), size_t(fit + 1 - from))) <= width) ++fit;
        if (fit == end) {
          result.push_back({from, end - from});
          break;
        }
        if (fit == from) fit = from + 1;  // one character wider than the area
        Integer cut = fit;
        for (Integer k = fit; k > from; --k)
          if (text[size_t(k - 1)] == u' ' || text[size_t(k - 1)] == u'\t') {
            cut = k;
            break;
          }
        result.push_back({from, cut - from});
        from = cut;
      }
    }
    if (end >= n) break;
    start = end + BreakLength(text, end);
  }
  return result;
}

Integer TCustomMemo::LineOf(const std::vector<TShownLine>& lines, Integer position) const {
  Integer line = 0;
  for (Integer i = 0; i < Integer(lines.size()); ++i)
    if (lines[size_t(i)].Start <= position) line = i;
  return line;
}

Integer TCustomMemo::VisibleLineCount() {
  return std::max<Integer>(1, TextArea().Height() / std::max<Integer>(1, Canvas()->TextHeight(u"Ag")));
}

TPoint TCustomMemo::CaretPosition() const {
  Integer line = 0, lineStart = 0;
  for (Integer i = 0; i < fCaret && i < Integer(fText.size());) {
    const Integer b = BreakLength(fText, i);
    if (b) {
      ++line;
      i += b;
      lineStart = i;
    } else {
      ++i;
    }
  }
  return TPoint(fCaret - lineStart, line);
}

void TCustomMemo::SetCaretPosition(TPoint value) {
  Integer line = 0, i = 0;
  const Integer n = Integer(fText.size());
  while (line < value.Y && i < n) {
    const Integer b = BreakLength(fText, i);
    if (b) {
      ++line;
      i += b;
    } else {
      ++i;
    }
  }
  Integer end = i;
  while (end < n && !IsBreakAt(fText, end)) ++end;
  Move(std::min(i + std::max(0, value.X), end), false);
}

void TCustomMemo::ScrollBy(Integer lines) {
  const Integer total = Integer(ShownLines().size());
  const Integer top = std::clamp(fTopLine + lines, 0, std::max(0, total - VisibleLineCount()));
  if (top == fTopLine) return;
  fTopLine = top;
  Invalidate();
}

void TCustomMemo::ScrollToCaret() {
  const std::vector<TShownLine> lines = ShownLines();
  const Integer line = LineOf(lines, fCaret);
  const Integer visible = VisibleLineCount();
  if (line < fTopLine) fTopLine = line;
  if (line >= fTopLine + visible) fTopLine = line - visible + 1;
  fTopLine = std::clamp(fTopLine, 0, std::max(0, Integer(lines.size()) - 1));
}

Integer TCustomMemo::PositionAtPoint(TPoint p) {
  const std::vector<TShownLine> lines = ShownLines();
  const TRect area = TextArea();
  const Integer h = std::max<Integer>(1, Canvas()->TextHeight(u"Ag"));
  const Integer line = std::clamp(fTopLine + (p.Y - area.Top) / h, 0, Integer(lines.size()) - 1);
  const TShownLine& l = lines[size_t(line)];
  Integer best = l.Start, bestDistance = 0x7FFFFFFF;
  for (Integer k = 0; k <= l.Length; ++k) {
    const Integer x = area.Left + Canvas()->TextWidth(StringView(fText).substr(size_t(l.Start), size_t(k)));
    if (std::abs(x - p.X) < bestDistance) {
      bestDistance = std::abs(x - p.X);
      best = l.Start + k;
    }
  }
  return best;
}

void TCustomMemo::KeyDown(Word& key, TShiftState shift) {
  TCustomEdit::KeyDown(key, shift);
  if (key == 0) return;
  const bool extend = shift.Contains(ssShift);
  const bool ctrl = shift.Contains(ssCtrl);
  const Integer n = Integer(fText.size());
  switch (key) {
    case VK_LEFT:
      if (!extend && SelLength() > 0) Move(SelStart(), false);
      else Move(fCaret >= 2 && fText.compare(size_t(fCaret - 2), 2, u"\r\n") == 0 ? fCaret - 2 : fCaret - 1, extend);
      break;
    case VK_RIGHT:
      if (!extend && SelLength() > 0) Move(SelStart() + SelLength(), false);
      else Move(fCaret + std::max<Integer>(1, BreakLength(fText, fCaret)), extend);
      break;
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT: {
      const std::vector<TShownLine> lines = ShownLines();
      const Integer line = LineOf(lines, fCaret);
      const TShownLine& l = lines[size_t(line)];
      TCanvas* c = Canvas();
      if (fDesiredX < 0) fDesiredX = c->TextWidth(StringView(fText).substr(size_t(l.Start), size_t(fCaret - l.Start)));
      const Integer step = (key == VK_UP || key == VK_DOWN) ? 1 : std::max<Integer>(1, VisibleLineCount() - 1);
      const Integer target = std::clamp(line + ((key == VK_UP || key == VK_PRIOR) ? -step : step), 0,
                                        Integer(lines.size()) - 1);
      const TShownLine& t = lines[size_t(target)];
      Integer best = t.Start, bestDistance = 0x7FFFFFFF;
      for (Integer k = 0; k <= t.Length; ++k) {
        const Integer d = std::abs(c->TextWidth(StringView(fText).substr(size_t(t.Start), size_t(k))) - fDesiredX);
        if (d < bestDistance) {
          bestDistance = d;
          best = t.Start + k;
        }
      }
      const Integer desired = fDesiredX;
      Move(best, extend);
      fDesiredX = desired;
      key = 0;
      return;
    }
    case VK_HOME:
    case VK_END: {
      if (ctrl) {
        Move(key == VK_HOME ? 0 : n, extend);
        break;
      }
      const std::vector<TShownLine> lines = ShownLines();
      const TShownLine& l = lines[size_t(LineOf(lines, fCaret))];
      Move(key == VK_HOME ? l.Start : l.Start + l.Length, extend);
      break;
    }
    case VK_DELETE:
      if (extend || ReadOnly() || SelLength() > 0 || !BreakLength(fText, fCaret)) return;
      if (!CanModifyText()) break;
      fAnchor = fCaret + BreakLength(fText, fCaret);
      Replace(u"", true);
      break;
    case 'A':
      if (!ctrl) return;
      SelectAll();
      break;
    default:
      return;
  }
  fDesiredX = -1;
  key = 0;
}

void TCustomMemo::DefaultHandler(TMessage& message) {
  switch (message.Msg) {
    case WM_GETDLGCODE:
      message.Result = DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL | (fWantTabs ? DLGC_WANTTAB : 0);
      return;
    case CM_WANTSPECIALKEY:
      message.Result = ((message.WParam == VK_RETURN && fWantReturns) || (message.WParam == VK_TAB && fWantTabs)) ? 1 : 0;
      return;
    case WM_CHAR: {
      const rtl::Char ch = rtl::Char(message.WParam);
      message.Result = 0;
      if (ch == u'\r' || ch == u'\t') {
        if (ReadOnly() || (ch == u'\r' && !fWantReturns) || (ch == u'\t' && !fWantTabs) || !CanModifyText()) return;
        Replace(ch == u'\r' ? StringView(u"\r\n") : StringView(u"\t"), true);
        return;
      }
      if (ch == u'\b' && GetKeyState(VK_CONTROL) >= 0 && !ReadOnly() && SelLength() == 0 && fCaret > 0 &&
          IsBreakAt(fText, fCaret - 1)) {
        if (!CanModifyText()) return;
        fAnchor = fCaret >= 2 && fText.compare(size_t(fCaret - 2), 2, u"\r\n") == 0 ? fCaret - 2 : fCaret - 1;
        Replace(u"", true);
        return;
      }
      break;
    }
    case WM_SETTEXT:
      TCustomEdit::DefaultHandler(message);
      fTopLine = 0;
      fLastCaret = -1;
      return;
    case EM_GETLINECOUNT:
      message.Result = Integer(ShownLines().size());
      return;
    case EM_LINEFROMCHAR:
      message.Result = LineOf(ShownLines(), NativeInt(message.WParam) < 0 ? fCaret : Integer(message.WParam));
      return;
    case EM_LINEINDEX: {
      const std::vector<TShownLine> lines = ShownLines();
      const Integer line = NativeInt(message.WParam) < 0 ? LineOf(lines, fCaret) : Integer(message.WParam);
      message.Result = line >= 0 && line < Integer(lines.size()) ? lines[size_t(line)].Start : -1;
      return;
    }
    case EM_LINESCROLL:
      ScrollBy(Integer(message.LParam));
      message.Result = 1;
      return;
    case EM_SCROLLCARET:
      ScrollToCaret();
      Invalidate();
      message.Result = 1;
      return;
    case WM_MOUSEWHEEL:
      ScrollBy(SmallInt(HiWord(message.WParam)) > 0 ? -3 : 3);
      message.Result = 1;
      return;
    case WM_SIZE:
      fLastCaret = -1;
      Invalidate();
      break;
    default:
      break;
  }
  TCustomEdit::DefaultHandler(message);
}

void TCustomMemo::WMLButtonDownMemo(TMessage& m) {
  if (!Focused() && CanFocus()) SetFocus();
  const TPoint p(XFromLParam(m.LParam), YFromLParam(m.LParam));
  if ((fScrollBars == TScrollStyle::ssVertical || fScrollBars == TScrollStyle::ssBoth) && p.X >= ClientWidth() - kScrollBarWidth) {
    const Integer h = ClientHeight();
    const Integer page = std::max<Integer>(1, VisibleLineCount() - 1);
    if (p.Y < kScrollBarWidth) ScrollBy(-1);
    else if (p.Y >= h - kScrollBarWidth) ScrollBy(1);
    else ScrollBy(p.Y < h / 2 ? -page : page);
    m.Result = 0;
    return;
  }
  Move(PositionAtPoint(p), GetKeyState(VK_SHIFT) < 0);
  fDesiredX = -1;
  TWinControl::WMLButtonDown(m);
}

void TCustomMemo::WMMouseMoveMemo(TMessage& m) {
  if (fControlState.Contains(csLButtonDown))
    Move(PositionAtPoint(TPoint(XFromLParam(m.LParam), YFromLParam(m.LParam))), true);
  TControl::WMMouseMove(m);
}

void TCustomMemo::RegisterMessages() {
  RegisterMessageHandlers<TCustomMemo, TCustomEdit>()
      .Handler(WM_LBUTTONDOWN, &TCustomMemo::WMLButtonDownMemo)
      .Handler(WM_LBUTTONDBLCLK, &TCustomMemo::WMLButtonDownMemo)
      .Handler(WM_MOUSEMOVE, &TCustomMemo::WMMouseMoveMemo);
}

void TCustomMemo::Paint() {
  TCanvas* c = Canvas();
  const TRect r = ClientRect();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Enabled() ? fColor : clBtnFace);
  c->FillRect(r);
  const TRect area = TextArea();
  const Integer h = std::max<Integer>(1, c->TextHeight(u"Ag"));
  const std::vector<TShownLine> lines = ShownLines();
  if (fCaret != fLastCaret || fText.size() != fLastLength) {
    ScrollToCaret();
    fLastCaret = fCaret;
    fLastLength = fText.size();
  }
  const bool focused = ShowsFocus();
  const String shown = Shown();
  const Integer selStart = SelStart(), selEnd = SelStart() + SelLength();
  Integer y = area.Top;
  for (Integer i = fTopLine; i < Integer(lines.size()) && y < area.Bottom; ++i, y += h) {
    const TShownLine& l = lines[size_t(i)];
    const StringView text = StringView(shown).substr(size_t(l.Start), size_t(l.Length));
    Integer x = area.Left;
    if (Alignment() != rtl::taLeftJustify) {
      const Integer free = area.Width() - c->TextWidth(text);
      if (free > 0) x += Alignment() == rtl::taRightJustify ? free : free / 2;
    }
    c->Brush()->SetStyle(bsClear);
    c->Font()->SetColor(Enabled() ? clWindowText : clGrayText);
    c->TextRect(area, x, y, text);
    const Integer a = std::max(selStart, l.Start), b = std::min(selEnd, l.Start + l.Length);
    if ((focused || !HideSelection()) && a < b) {
      const Integer x0 = x + c->TextWidth(text.substr(0, size_t(a - l.Start)));
      const Integer x1 = x + c->TextWidth(text.substr(0, size_t(b - l.Start)));
      c->Brush()->SetStyle(bsSolid);
      c->Brush()->SetColor(focused ? clHighlight : clBtnFace);
      c->Font()->SetColor(focused ? clHighlightText : clWindowText);
      c->TextRect(TRect(std::max(x0, area.Left), y, std::min(x1, area.Right), y + h), x0, y,
                  text.substr(size_t(a - l.Start), size_t(b - a)));
    }
    if (focused && i == LineOf(lines, fCaret)) {
      const Integer cx = x + c->TextWidth(text.substr(0, size_t(std::clamp(fCaret - l.Start, 0, l.Length))));
      c->Pen()->SetColor(clWindowText);
      c->MoveTo(cx, y);
      c->LineTo(cx, y + h);
    }
  }
  if (fScrollBars == TScrollStyle::ssVertical || fScrollBars == TScrollStyle::ssBoth) {
    TScrollInfo info;
    info.nMax = std::max(0, Integer(lines.size()) - 1);
    info.nPage = UINT(std::max(0, VisibleLineCount()));
    info.nPos = fTopLine;
    DrawScrollBar(c->Handle(), LayoutScrollBar(TRect(r.Right - kScrollBarWidth, 0, r.Right, r.Bottom), true, info),
                  Enabled(), -1);
  }
}

void InitializeVclStdCtrls() {
  TButtonControl::RegisterMessages();
  TCustomButton::RegisterMessages();
  TCustomEdit::RegisterMessages();
  TCustomMemo::RegisterMessages();

  // Published properties: captions of the buttons and labels, the text and
  // settings of the edits, the memo's lines.
  rtl::RegisterPublishedClass<TButtonControl, TCustomControl>().Property(u"Caption", &TControl::Caption,
                                                                          &TControl::SetCaption);
  rtl::RegisterPublishedClass<TCustomCheckBox, TButtonControl>().Property(u"Checked", &TCustomCheckBox::Checked,
                                                                           &TCustomCheckBox::SetChecked);
  rtl::RegisterPublishedClass<TRadioButton, TButtonControl>().Property(u"Checked", &TRadioButton::Checked,
                                                                        &TRadioButton::SetChecked);
  rtl::RegisterPublishedClass<TCustomLabel, TGraphicControl>()
      .Property(u"Caption", &TControl::Caption, &TControl::SetCaption)
      .Property(u"EllipsisPosition", &TCustomLabel::EllipsisPosition, &TCustomLabel::SetEllipsisPosition)
      .Default(epNone);
  rtl::RegisterPublishedClass<TCustomEdit, TCustomControl>()
      .Property(u"Text", &TControl::Text, &TControl::SetText)
      .Property(u"ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly)
      .Default(false)
      .Property(u"MaxLength", &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength)
      .Default(0)
      .Property(u"PasswordChar", &TCustomEdit::PasswordChar, &TCustomEdit::SetPasswordChar)
      .Default(rtl::Char(0))
      .Property(u"AutoSelect", &TCustomEdit::AutoSelect, &TCustomEdit::SetAutoSelect)
      .Default(true)
      .Property(u"CharCase", &TCustomEdit::CharCase, &TCustomEdit::SetCharCase)
      .Default(ecNormal)
      .Property(u"HideSelection", &TCustomEdit::HideSelection, &TCustomEdit::SetHideSelection)
      .Default(true)
      .Property(u"Alignment", &TCustomEdit::Alignment, &TCustomEdit::SetAlignment)
      .Default(rtl::taLeftJustify)
      .Property(u"TextHint", &TCustomEdit::TextHint, &TCustomEdit::SetTextHint);
  rtl::RegisterPublishedClass<TCustomMemo, TCustomEdit>()
      .Property(u"Lines", &TCustomMemo::Lines, &TCustomMemo::SetLines)
      .Property(u"WordWrap", &TCustomMemo::WordWrap, &TCustomMemo::SetWordWrap)
      .Default(true)
      .Property(u"ScrollBars", &TCustomMemo::ScrollBars, &TCustomMemo::SetScrollBars)
      .Default(TScrollStyle::ssNone)
      .Property(u"WantReturns", &TCustomMemo::WantReturns, &TCustomMemo::SetWantReturns)
      .Default(true)
      .Property(u"WantTabs", &TCustomMemo::WantTabs, &TCustomMemo::SetWantTabs)
      .Default(false);
  rtl::RegisterPublishedClass<TCustomListBox, TCustomControl>();
  rtl::RegisterPublishedClass<TCustomComboBox, TCustomControl>().Property(u"Text", &TControl::Text,
                                                                           &TControl::SetText);
}

void FinalizeVclStdCtrls() {
  for (const std::type_info* c : {&typeid(TCustomComboBox), &typeid(TCustomListBox), &typeid(TCustomMemo),
                                  &typeid(TCustomEdit), &typeid(TCustomLabel), &typeid(TRadioButton),
                                  &typeid(TCustomCheckBox), &typeid(TButtonControl)})
    rtl::UnregisterPublishedClass(*c);
  UnregisterMessageHandlers(typeid(TCustomMemo));
  UnregisterMessageHandlers(typeid(TCustomEdit));
  UnregisterMessageHandlers(typeid(TCustomButton));
  UnregisterMessageHandlers(typeid(TButtonControl));
}

}  // namespace vcl
