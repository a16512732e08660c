// The masked edit.
#include "platform/vcl/VclMask.h"

#include <algorithm>

#include "platform/rtl/RtlCharacter.h"
#include "platform/rtl/RtlFormatSettings.h"
#include "platform/rtl/RtlLocale.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclClipboard.h"

namespace vcl {

const char16_t* const SMaskEditErr = u"Invalid input value. Use escape key to abandon changes";

namespace {

bool IsLetterChar(rtl::Char c) {
  switch (rtl::GetUnicodeCategory(c)) {
    case rtl::TUnicodeCategory::ucLowercaseLetter:
    case rtl::TUnicodeCategory::ucUppercaseLetter:
    case rtl::TUnicodeCategory::ucTitlecaseLetter:
    case rtl::TUnicodeCategory::ucModifierLetter:
    case rtl::TUnicodeCategory::ucOtherLetter: return true;
    default: return false;
  }
}
bool IsDigitChar(rtl::Char c) { return c >= u'0' && c <= u'9'; }

}  // namespace

TCustomMaskEdit::TCustomMaskEdit(TComponent* owner) : TCustomEdit(owner) {}

void TCustomMaskEdit::Parse() {
  fPositions.clear();
  fSaveLiterals = true;
  fLeadingBlanks = false;
  fBlank = u'_';
  const String& mask = fEditMask;
  // The pattern ends at the first ";" that no "\" escapes.
  size_t end = 0;
  for (; end < mask.size(); ++end) {
    if (mask[end] == u'\\') {
      ++end;
      continue;
    }
    if (mask[end] == u';') break;
  }
  if (end < mask.size()) {
    const size_t second = mask.find(u';', end + 1);
    const String save = mask.substr(end + 1, second == String::npos ? String::npos : second - end - 1);
    if (!save.empty()) fSaveLiterals = save[0] != u'0';
    if (second != String::npos && second + 1 < mask.size()) fBlank = mask[second + 1];
  }
  TCase casing = TCase::None;
  const rtl::TFormatSettings& fs = rtl::FormatSettings;
  for (size_t i = 0; i < end; ++i) {
    const rtl::Char c = mask[i];
    TPosition p;
    p.Case = casing;
    switch (c) {
      case u'>':
        if (i + 1 < end && mask[i + 1] == u'<') {
          casing = TCase::None;
          ++i;
        } else {
          casing = TCase::Upper;
        }
        continue;
      case u'<':
        casing = TCase::Lower;
        continue;
      case u'!':
        fLeadingBlanks = true;
        continue;
      case u'\\':
        if (i + 1 < end) p.Literal = mask[++i];
        else continue;
        break;
      case u'L': p.Kind = TKind::Letter; p.Required = true; break;
      case u'l': p.Kind = TKind::Letter; break;
      case u'A': p.Kind = TKind::AlphaNum; p.Required = true; break;
      case u'a': p.Kind = TKind::AlphaNum; break;
      case u'C': p.Kind = TKind::AnyChar; p.Required = true; break;
      case u'c': p.Kind = TKind::AnyChar; break;
      case u'0': p.Kind = TKind::Digit; p.Required = true; break;
      case u'9': p.Kind = TKind::Digit; break;
      case u'#': p.Kind = TKind::DigitSign; break;
      case u':': p.Literal = fs.TimeSeparator; break;
      case u'/': p.Literal = fs.DateSeparator; break;
      case u'_': p.Literal = u' '; break;
      default: p.Literal = c; break;
    }
    fPositions.push_back(p);
  }
}

bool TCustomMaskEdit::Editable(Integer index) const {
  return index >= 0 && index < Integer(fPositions.size()) && fPositions[size_t(index)].Kind != TKind::Literal;
}

rtl::Char TCustomMaskEdit::Accept(Integer index, rtl::Char c) const {
  if (!Editable(index)) return 0;
  const TPosition& p = fPositions[size_t(index)];
  bool fits = false;
  switch (p.Kind) {
    case TKind::Letter: fits = IsLetterChar(c); break;
    case TKind::AlphaNum: fits = IsLetterChar(c) || IsDigitChar(c); break;
    case TKind::AnyChar: fits = c >= 0x20; break;
    case TKind::Digit: fits = IsDigitChar(c); break;
    case TKind::DigitSign: fits = IsDigitChar(c) || c == u'+' || c == u'-'; break;
    default: break;
  }
  if (!fits) return 0;
  if (p.Case == TCase::Upper) return rtl::AnsiUpperCase(String(1, c))[0];
  if (p.Case == TCase::Lower) return rtl::AnsiLowerCase(String(1, c))[0];
  return c;
}

Integer TCustomMaskEdit::NextEditable(Integer index) const {
  const Integer n = Integer(fPositions.size());
  while (index < n && !Editable(index)) ++index;
  return std::min(index, n);
}

Integer TCustomMaskEdit::PrevEditable(Integer index) const {
  while (index >= 0 && !Editable(index)) --index;
  return index;
}

String TCustomMaskEdit::Format(StringView value) const {
  String text;
  const Integer n = Integer(fPositions.size());
  text.reserve(size_t(n));
  for (const TPosition& p : fPositions) text += p.Kind == TKind::Literal ? p.Literal : fBlank;
  if (fSaveLiterals) {
    // The value holds the literals too: position for position.
    for (Integer i = 0; i < n && i < Integer(value.size()); ++i) {
      if (!Editable(i)) continue;
      const rtl::Char c = value[size_t(i)];
      if (c == u' ' || c == fBlank) continue;
      if (const rtl::Char a = Accept(i, c)) text[size_t(i)] = a;
    }
    return text;
  }
  // Only the typed characters: they fill the editable positions in order
  // (from the end with "!").
  std::vector<Integer> slots;
  for (Integer i = 0; i < n; ++i)
    if (Editable(i)) slots.push_back(i);
  const size_t count = std::min(slots.size(), value.size());
  const size_t offset = fLeadingBlanks ? slots.size() - count : 0;
  for (size_t k = 0; k < count; ++k) {
    const Integer i = slots[offset + k];
    const rtl::Char c = value[k];
    if (c == u' ' || c == fBlank) continue;
    if (const rtl::Char a = Accept(i, c)) text[size_t(i)] = a;
  }
  return text;
}

String TCustomMaskEdit::PlainText() const {
  String result;
  for (Integer i = 0; i < Integer(fText.size()) && i < Integer(fPositions.size()); ++i) {
    if (!fSaveLiterals && !Editable(i)) continue;
    const rtl::Char c = fText[size_t(i)];
    result += (Editable(i) && c == fBlank) ? u' ' : c;
  }
  if (!fSaveLiterals) {
    if (fLeadingBlanks) result.erase(0, result.find_first_not_of(u' ') == String::npos ? result.size() : result.find_first_not_of(u' '));
    else result.erase(result.find_last_not_of(u' ') + 1);
  }
  return result;
}

void TCustomMaskEdit::SetEditMask(StringView value) {
  if (fEditMask == value) return;
  const String plain = IsMasked() ? PlainText() : fText;
  fEditMask = String(value);
  Parse();
  SetMaxLength(IsMasked() ? Integer(fPositions.size()) : 0);
  SetText(plain);
  // SetText compares the plain forms: the shown text follows the mask.
  if (IsMasked() && fText != Format(plain)) {
    const String formatted = Format(plain);
    TMessage m{WM_SETTEXT, 0, LPARAM(formatted.c_str()), 0};
    TCustomEdit::DefaultHandler(m);
    fOldText = fText;
  }
  Invalidate();
}

void TCustomMaskEdit::SetEditText(StringView value) {
  if (!IsMasked()) {
    SetText(value);
    return;
  }
  String text(value.substr(0, std::min(value.size(), fPositions.size())));
  for (Integer i = 0; i < Integer(fPositions.size()); ++i) {
    if (i >= Integer(text.size())) text += Editable(i) ? fBlank : fPositions[size_t(i)].Literal;
    else if (!Editable(i)) text[size_t(i)] = fPositions[size_t(i)].Literal;
  }
  TMessage m{WM_SETTEXT, 0, LPARAM(text.c_str()), 0};
  TCustomEdit::DefaultHandler(m);
  fOldText = fText;
}

void TCustomMaskEdit::DefaultHandler(TMessage& message) {
  if (IsMasked()) {
    switch (message.Msg) {
      case WM_GETTEXTLENGTH:
        message.Result = LRESULT(PlainText().size());
        return;
      case WM_GETTEXT: {
        const String plain = PlainText();
        auto* buffer = reinterpret_cast<rtl::Char*>(message.LParam);
        if (!buffer || message.WParam == 0) {
          message.Result = 0;
          return;
        }
        const size_t n = std::min<size_t>(plain.size(), size_t(message.WParam) - 1);
        std::copy_n(plain.data(), n, buffer);
        buffer[n] = 0;
        message.Result = LRESULT(n);
        return;
      }
      case WM_SETTEXT: {
        const auto* text = reinterpret_cast<const rtl::Char*>(message.LParam);
        const String formatted = Format(text ? StringView(text) : StringView());
        TMessage m{WM_SETTEXT, message.WParam, LPARAM(formatted.c_str()), 0};
        TCustomEdit::DefaultHandler(m);
        fOldText = fText;
        message.Result = m.Result;
        return;
      }
      default:
        break;
    }
  }
  TCustomEdit::DefaultHandler(message);
}

void TCustomMaskEdit::SetMaskedText(const String& text, Integer caret, bool userChange) {
  if (text == fText) {
    SetSelStart(caret);
    return;
  }
  if (userChange) Remember();
  fText = text;
  TextMeasuresChanged();
  fAnchor = fCaret = std::clamp(caret, 0, Integer(fText.size()));
  if (userChange) SetModified(true);
  if (HandleAllocated()) DefWindowProc(Handle(), WM_SETTEXT, 0, LPARAM(fText.c_str()));
  Change();
}

void TCustomMaskEdit::BlankRange(Integer from, Integer to) {
  String text = fText;
  for (Integer i = std::max(0, from); i < to && i < Integer(text.size()); ++i)
    if (Editable(i)) text[size_t(i)] = fBlank;
  SetMaskedText(text, from, true);
}

bool TCustomMaskEdit::TypeChar(rtl::Char c) {
  Integer at = SelStart();
  const Integer selEnd = SelStart() + SelLength();
  // A typed literal moves past that literal.
  if (at < Integer(fPositions.size()) && !Editable(at) && fPositions[size_t(at)].Literal == c) {
    SetSelStart(NextEditable(at + 1));
    return true;
  }
  at = NextEditable(at);
  const rtl::Char accepted = Accept(at, c);
  if (!accepted) {
    // A literal typed just after the caret skipped it, or one further on:
    // the caret moves past it.
    const Integer n = Integer(fPositions.size());
    auto literalAt = [&](Integer i) { return i >= 0 && i < n && !Editable(i) && fPositions[size_t(i)].Literal == c; };
    if (literalAt(at - 1)) return true;
    for (Integer q = at; q < n; ++q)
      if (literalAt(q)) {
        SetSelStart(NextEditable(q + 1));
        return true;
      }
    return false;
  }
  String text = fText;
  for (Integer i = SelStart(); i < selEnd && i < Integer(text.size()); ++i)
    if (Editable(i)) text[size_t(i)] = fBlank;
  text[size_t(at)] = accepted;
  SetMaskedText(text, NextEditable(at + 1), true);
  return true;
}

void TCustomMaskEdit::CheckCursor() {
  if (!IsMasked() || SelLength() > 0) return;
  const Integer next = NextEditable(SelStart());
  if (next != SelStart() && next < Integer(fPositions.size())) SetSelStart(next);
}

void TCustomMaskEdit::ValidateEdit() {
  if (!IsMasked() || !Modified()) return;
  for (Integer i = 0; i < Integer(fPositions.size()); ++i) {
    const TPosition& p = fPositions[size_t(i)];
    if (p.Kind == TKind::Literal || !p.Required) continue;
    if (i < Integer(fText.size()) && fText[size_t(i)] != fBlank && Accept(i, fText[size_t(i)])) continue;
    if (!ComponentState().Contains(csDesigning) && CanFocus() && !Focused()) SetFocus();
    SetSelStart(i);
    throw EDBEditError(String(SMaskEditErr));
  }
}

void TCustomMaskEdit::Reset() {
  if (!IsMasked()) return;
  if (!Modified()) return;
  SetMaskedText(fOldText, 0, false);
  SetModified(false);
  CheckCursor();
}

void TCustomMaskEdit::KeyDown(Word& key, TShiftState shift) {
  TCustomEdit::KeyDown(key, shift);
  if (!IsMasked() || key == 0) return;
  switch (key) {
    case VK_ESCAPE:
      if (Modified()) {
        Reset();
        key = 0;
      }
      return;
    case VK_DELETE:
      if (shift.Contains(ssShift)) return;  // cut
      key = 0;
      if (ReadOnly() || !EditCanModify()) return;
      BlankRange(SelStart(), SelLength() > 0 ? SelStart() + SelLength() : NextEditable(SelStart()) + 1);
      return;
    default:
      return;
  }
}

void TCustomMaskEdit::KeyPress(rtl::Char& key) {
  TCustomEdit::KeyPress(key);
  if (!IsMasked() || key == 0) return;
  if (key == 27) {
    key = 0;
    return;
  }
  // Ctrl+C, Ctrl+V, Ctrl+X, Ctrl+Z go on to the clipboard messages.
  if (key == 3 || key == 22 || key == 24 || key == 26) return;
  if (key < 0x20 && key != u'\b') {
    key = 0;
    return;
  }
  const rtl::Char c = key;
  key = 0;
  if (ReadOnly() || !EditCanModify()) return;
  if (c == u'\b') {
    if (SelLength() > 0) {
      BlankRange(SelStart(), SelStart() + SelLength());
    } else {
      const Integer prev = PrevEditable(SelStart() - 1);
      if (prev >= 0) BlankRange(prev, prev + 1);
    }
    return;
  }
  if (!TypeChar(c)) MessageBeep(0);
}

void TCustomMaskEdit::WMCut(TMessage& m) {
  if (!IsMasked()) {
    TCustomEdit::DefaultHandler(m);
    return;
  }
  m.Result = 0;
  if (SelLength() == 0 || PasswordChar() || ReadOnly() || !EditCanModify()) return;
  Clipboard()->SetAsText(SelText());
  BlankRange(SelStart(), SelStart() + SelLength());
}

void TCustomMaskEdit::WMPaste(TMessage& m) {
  if (!IsMasked()) {
    TCustomEdit::DefaultHandler(m);
    return;
  }
  m.Result = 0;
  if (ReadOnly() || !EditCanModify()) return;
  const String text = Clipboard()->AsText();
  if (text.empty()) return;
  // Character by character, as typed; what does not fit ends the paste.
  for (const rtl::Char c : text) {
    if (c == u'\r' || c == u'\n') break;
    if (!TypeChar(c)) {
      MessageBeep(0);
      break;
    }
  }
}

void TCustomMaskEdit::WMClear(TMessage& m) {
  if (!IsMasked()) {
    TCustomEdit::DefaultHandler(m);
    return;
  }
  m.Result = 0;
  if (ReadOnly() || SelLength() == 0 || !EditCanModify()) return;
  BlankRange(SelStart(), SelStart() + SelLength());
}

void TCustomMaskEdit::CMEnter(TMessage& m) {
  fOldText = fText;
  TCustomEdit::CMEnter(m);
  if (IsMasked() && !AutoSelect()) CheckCursor();
}

void TCustomMaskEdit::CMExit(TMessage& m) {
  if (IsMasked() && !ComponentState().Contains(csDesigning)) {
    ValidateEdit();
    CheckCursor();
  }
  TCustomEdit::CMExit(m);
}

void TCustomMaskEdit::RegisterMessages() {
  RegisterMessageHandlers<TCustomMaskEdit, TCustomEdit>()
      .Handler(WM_CUT, &TCustomMaskEdit::WMCut)
      .Handler(WM_PASTE, &TCustomMaskEdit::WMPaste)
      .Handler(WM_CLEAR, &TCustomMaskEdit::WMClear)
      .Handler(CM_ENTER, &TCustomMaskEdit::CMEnter)
      .Handler(CM_EXIT, &TCustomMaskEdit::CMExit);
}

void InitializeVclMask() {
  TCustomMaskEdit::RegisterMessages();
  rtl::RegisterPublishedClass<TCustomMaskEdit, TCustomEdit>().Property(u"EditMask", &TCustomMaskEdit::EditMask,
                                                                        &TCustomMaskEdit::SetEditMask);
  RegisterClass(TMaskEdit::StaticClass());
}

void FinalizeVclMask() {
  UnRegisterClass(TMaskEdit::StaticClass());
  UnregisterMessageHandlers(typeid(TCustomMaskEdit));
  rtl::UnregisterPublishedClass(typeid(TCustomMaskEdit));
}

}  // namespace vcl
