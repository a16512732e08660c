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

bool IsLetterChar(char32_t c) {
  switch (rtl::GetCodePointCategory(c)) {
    case rtl::TUnicodeCategory::ucLowercaseLetter:
    case rtl::TUnicodeCategory::ucUppercaseLetter:
    case rtl::TUnicodeCategory::ucTitlecaseLetter:
    case rtl::TUnicodeCategory::ucModifierLetter:
    case rtl::TUnicodeCategory::ucOtherLetter: return true;
    default: return false;
  }
}
bool IsDigitChar(char32_t c) { return c >= u'0' && c <= u'9'; }
bool IsHalf(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

void AppendChar(String& s, char32_t c) {
  if (c < 0x10000) {
    s += rtl::Char(c);
  } else {
    s += rtl::Char(0xD800 + ((c - 0x10000) >> 10));
    s += rtl::Char(0xDC00 + ((c - 0x10000) & 0x3FF));
  }
}

String CharString(char32_t c) {
  String s;
  AppendChar(s, c);
  return s;
}

// The characters of a text, a lone half of a surrogate pair as one.
std::vector<char32_t> CharsOf(StringView text) {
  std::vector<char32_t> chars;
  chars.reserve(text.size());
  for (size_t i = 0, units = 0; i < text.size(); i += units) chars.push_back(rtl::CodePointAt(text, i, &units));
  return chars;
}

// The whole characters (grapheme clusters: a letter with its marks, a flag,
// an emoji sequence) of a text, a lone half of a surrogate pair as one.
std::vector<String> MaskClustersOf(StringView text) {
  std::vector<String> clusters;
  for (size_t i = 0, end = 0; i < text.size(); i = end) {
    end = std::max(rtl::ClusterEndAfter(text, i), i + 1);
    clusters.emplace_back(text.substr(i, end - i));
  }
  return clusters;
}

// A case mapping that keeps the character whole: one that would make it
// more than one character keeps it as it is.
char32_t Cased(char32_t c, bool upper) {
  const String mapped = upper ? rtl::AnsiUpperCase(CharString(c)) : rtl::AnsiLowerCase(CharString(c));
  size_t units = 0;
  const char32_t m = rtl::CodePointAt(mapped, 0, &units);
  return units == mapped.size() && !mapped.empty() ? m : c;
}

}  // namespace

TCustomMaskEdit::TCustomMaskEdit(TComponent* owner) : TCustomEdit(owner) {}

TCustomMaskEdit::TCells TCustomMaskEdit::Cells() const { return MaskClustersOf(fText); }

String TCustomMaskEdit::Joined(const TCells& cells) {
  String s;
  s.reserve(cells.size());
  for (const String& c : cells) s += c;
  return s;
}

Integer TCustomMaskEdit::IndexOfUnit(Integer unit) const {
  const size_t end = size_t(std::clamp(unit, 0, Integer(fText.size())));
  Integer index = 0;
  for (size_t i = 0; i < end; i = std::max(rtl::ClusterEndAfter(fText, i), i + 1)) ++index;
  return index;
}

Integer TCustomMaskEdit::UnitOfIndex(const TCells& cells, Integer index) {
  Integer unit = 0;
  for (Integer i = 0; i < index && i < Integer(cells.size()); ++i) unit += Integer(cells[size_t(i)].size());
  return unit;
}

String TCustomMaskEdit::LiteralAt(Integer index) const { return CharString(fPositions[size_t(index)].Literal); }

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
  end = std::min(end, mask.size());
  TCase casing = TCase::None;
  const rtl::TFormatSettings& fs = rtl::FormatSettings;
  const std::vector<char32_t> pattern = CharsOf(StringView(mask).substr(0, end));
  const size_t count = pattern.size();
  for (size_t i = 0; i < count; ++i) {
    const char32_t c = pattern[i];
    TPosition p;
    p.Case = casing;
    switch (c) {
      case u'>':
        if (i + 1 < count && pattern[i + 1] == u'<') {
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
        if (i + 1 < count) p.Literal = pattern[++i];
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

String TCustomMaskEdit::Accept(Integer index, StringView cluster) const {
  if (!Editable(index) || cluster.empty()) return String();
  size_t units = 0;
  const char32_t c = rtl::CodePointAt(cluster, 0, &units);
  if (IsHalf(c)) return String();
  // A digit or a sign with marks is no digit: those places take one
  // character alone; a letter keeps its marks.
  const bool alone = units == cluster.size();
  const TPosition& p = fPositions[size_t(index)];
  bool fits = false;
  switch (p.Kind) {
    case TKind::Letter: fits = IsLetterChar(c); break;
    case TKind::AlphaNum: fits = IsLetterChar(c) || IsDigitChar(c); break;
    case TKind::AnyChar: fits = c >= 0x20 && c != 0x7F; break;
    case TKind::Digit: fits = alone && IsDigitChar(c); break;
    case TKind::DigitSign: fits = alone && (IsDigitChar(c) || c == u'+' || c == u'-'); break;
    default: break;
  }
  if (!fits) return String();
  if (p.Case == TCase::None) return String(cluster);
  return CharString(Cased(c, p.Case == TCase::Upper)) + String(cluster.substr(units));
}

Integer TCustomMaskEdit::NextEditable(Integer index) const {
  const Integer n = Integer(fPositions.size());
  index = std::max(index, 0);
  while (index < n && !Editable(index)) ++index;
  return std::min(index, n);
}

Integer TCustomMaskEdit::PrevEditable(Integer index) const {
  index = std::min(index, Integer(fPositions.size()) - 1);
  while (index >= 0 && !Editable(index)) --index;
  return index;
}

String TCustomMaskEdit::Shown(Integer index, const String& cluster) const {
  if (String a = Accept(index, cluster); !a.empty()) return a;
  // A value that a place refuses (a letter a program or an older mask put
  // where the mask now has a digit) is shown as the record holds it, never
  // dropped: the text read back is the value, and leaving the edit
  // untouched writes nothing. Typed over, the place must be mended before
  // the edit is left (ValidateEdit). Half a pair is never shown.
  size_t units = 0;
  return IsHalf(rtl::CodePointAt(cluster, 0, &units)) ? Blank() : cluster;
}

TCustomMaskEdit::TCells TCustomMaskEdit::Placed(StringView value) const {
  const Integer n = Integer(fPositions.size());
  TCells cells;
  cells.reserve(size_t(n));
  for (const TPosition& p : fPositions) cells.push_back(p.Kind == TKind::Literal ? CharString(p.Literal) : Blank());
  TCells chars;
  for (String& c : MaskClustersOf(value)) {
    size_t units = 0;
    // Half a pair is never shown.
    if (!IsHalf(rtl::CodePointAt(c, 0, &units))) chars.push_back(std::move(c));
  }
  auto blank = [&](const String& c) { return c == u" " || c == Blank(); };
  // The value is the shown form when every literal place it reaches holds
  // that literal: a mask that saves literals wrote it so, and a value of a
  // mask that saves none is read so only when it fills every place. Any
  // other value is the typed characters alone, which fill the editable
  // places in order: a value written without the literals (123456 under
  // 999-999;1;_) keeps every character, none laid on a literal.
  bool literalsInPlace = true;
  for (Integer i = 0; i < n && i < Integer(chars.size()); ++i)
    if (!Editable(i) && chars[size_t(i)] != LiteralAt(i)) literalsInPlace = false;
  const bool shownForm = literalsInPlace && (fSaveLiterals || Integer(chars.size()) >= n);
  size_t used = 0;
  if (shownForm) {
    for (Integer i = 0; i < n && i < Integer(chars.size()); ++i) {
      if (Editable(i) && !blank(chars[size_t(i)])) cells[size_t(i)] = Shown(i, chars[size_t(i)]);
    }
    used = std::min(chars.size(), size_t(n));
  } else {
    std::vector<Integer> slots;
    for (Integer i = 0; i < n; ++i)
      if (Editable(i)) slots.push_back(i);
    const size_t count = std::min(slots.size(), chars.size());
    const size_t offset = fLeadingBlanks ? slots.size() - count : 0;
    for (size_t k = 0; k < count; ++k) {
      const Integer i = slots[offset + k];
      if (!blank(chars[k])) cells[size_t(i)] = Shown(i, chars[k]);
    }
    used = count;
  }
  // What the places cannot take stays after them as the value holds it:
  // shown, read back, and named on leaving once the edit was changed.
  for (size_t k = used; k < chars.size(); ++k) cells.push_back(chars[k]);
  return cells;
}

String TCustomMaskEdit::Format(StringView value) const { return Joined(Placed(value)); }

String TCustomMaskEdit::PlainOf(const TCells& cells) const {
  const Integer n = Integer(fPositions.size());
  // Every place blank is no value, with or without the literals: an
  // emptied edit reads as an empty text, as a plain edit does.
  bool empty = Integer(cells.size()) <= n;
  bool anyPlace = false;
  for (Integer i = 0; empty && i < Integer(cells.size()); ++i)
    if (Editable(i)) {
      anyPlace = true;
      empty = cells[size_t(i)] == Blank();
    }
  if (empty && anyPlace) return String();
  String result;
  for (Integer i = 0; i < Integer(cells.size()) && i < n; ++i) {
    if (!fSaveLiterals && !Editable(i)) continue;
    const String& c = cells[size_t(i)];
    result += (Editable(i) && c == Blank()) ? String(u" ") : c;
  }
  if (!fSaveLiterals) {
    if (fLeadingBlanks) result.erase(0, result.find_first_not_of(u' ') == String::npos ? result.size() : result.find_first_not_of(u' '));
    else result.erase(result.find_last_not_of(u' ') + 1);
  }
  // The characters after the places (a value longer than the mask).
  for (Integer i = n; i < Integer(cells.size()); ++i) result += cells[size_t(i)];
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
  }
  fOldText = fGivenText = fText;
  fRefused = false;
  Invalidate();
}

void TCustomMaskEdit::SetEditText(StringView value) {
  if (!IsMasked()) {
    SetText(value);
    return;
  }
  // The shown text, or the value alone: placed as SetText places it, so
  // that the edit shows one value alike in every state of its owner.
  const String text = Format(value);
  TMessage m{WM_SETTEXT, 0, LPARAM(text.c_str()), 0};
  TCustomEdit::DefaultHandler(m);
  fOldText = fGivenText = fText;
  fRefused = false;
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
        // The text shown again as it stands (a bound edit's record going
        // into edit mode at the first key) keeps the caret where the person
        // put it: the key lands there.
        const bool same = formatted == fText;
        const Integer anchor = fAnchor, caret = fCaret;
        TMessage m{WM_SETTEXT, message.WParam, LPARAM(formatted.c_str()), 0};
        TCustomEdit::DefaultHandler(m);
        fOldText = fGivenText = fText;
        fRefused = false;
        if (same) {
          fAnchor = anchor;
          fCaret = caret;
        }
        message.Result = m.Result;
        return;
      }
      default:
        break;
    }
  }
  TCustomEdit::DefaultHandler(message);
}

void TCustomMaskEdit::SetMaskedText(const TCells& cells, Integer caret, bool userChange) {
  const String text = Joined(cells);
  const Integer at = UnitOfIndex(cells, caret);
  if (text == fText) {
    SetSelStart(at);
    return;
  }
  if (userChange && !fPasting) Remember();
  fText = text;
  TextMeasuresChanged();
  fAnchor = fCaret = std::clamp(at, 0, Integer(fText.size()));
  if (userChange) SetModified(true);
  if (HandleAllocated()) DefWindowProc(Handle(), WM_SETTEXT, 0, LPARAM(fText.c_str()));
  Change();
}

void TCustomMaskEdit::BlankRange(Integer from, Integer to) {
  const TCells cells = Cells();
  const Integer n = Integer(fPositions.size());
  TCells changed;
  changed.reserve(cells.size());
  for (Integer i = 0; i < Integer(cells.size()); ++i) {
    const bool inRange = i >= from && i < to;
    // A character after the places (a value longer than the mask) goes.
    if (inRange && i >= n) continue;
    changed.push_back(inRange && Editable(i) ? Blank() : cells[size_t(i)]);
  }
  SetMaskedText(changed, std::max(0, from), true);
}

Integer TCustomMaskEdit::AfterLastFilled(const TCells& cells) const {
  Integer last = -1;
  for (Integer i = 0; i < Integer(fPositions.size()) && i < Integer(cells.size()); ++i)
    if (Editable(i) && cells[size_t(i)] != Blank()) last = i;
  return NextEditable(last + 1);
}

bool TCustomMaskEdit::TypeChar(StringView typed) {
  TCells cells = Cells();
  const Integer n = Integer(fPositions.size());
  // A caret past the last place (a click right of the text, End) types at
  // the place after the last one filled: a key is never lost there. After
  // the places of a value longer than the mask no key goes in.
  if (SelLength() == 0 && IndexOfUnit(SelStart()) >= n) {
    if (Integer(cells.size()) > n) return false;
    SetSelStart(UnitOfIndex(cells, AfterLastFilled(cells)));
  }
  Integer at = IndexOfUnit(SelStart());
  const Integer selFrom = at, selTo = IndexOfUnit(SelStart() + SelLength());
  const String before = PlainOf(cells);
  // The text never grows past what the field holds; the blanks after the
  // last character typed are no value (a mask that saves literals reads
  // 123-4 with two blanks, which a field of five holds as 123-4).
  auto stored = [](String text) { return text.erase(text.find_last_not_of(u' ') + 1).size(); };
  auto fits = [&](const TCells& changed) {
    if (TextCapacity() <= 0) return true;
    const size_t units = stored(PlainOf(changed));
    return units <= size_t(TextCapacity()) || units <= stored(before);
  };
  // What a person sees as one character takes one place: a character that
  // goes on the character before the caret (a mark, the second half of a
  // flag, typed key by key) joins it in its place, or is refused whole.
  if (SelLength() == 0 && at > 0 && at <= Integer(cells.size()) && Editable(at - 1) &&
      cells[size_t(at - 1)] != Blank() && MaskClustersOf(cells[size_t(at - 1)] + String(typed)).size() == 1) {
    const String alone = cells[size_t(at - 1)];
    String joined = Accept(at - 1, alone + String(typed));
    if (joined.empty()) return false;
    cells[size_t(at - 1)] = std::move(joined);
    if (!fits(cells)) {
      // A flag's second half that does not fit takes its lone first half
      // back: half a flag is never left. A mark, a skin tone or the next
      // emoji of a joined sequence that does not fit takes back what the
      // keys just typed into the place: "e" and its mark never leave "e",
      // nor a joined sequence a joiner at its end. A character the place
      // held before stays.
      size_t units = 0;
      const char32_t first = rtl::CodePointAt(alone, 0, &units);
      const bool flagHalf = units == alone.size() && first >= 0x1F1E6 && first <= 0x1F1FF;
      const bool keys = !fPasting && fKeyPlace == at - 1 && fKeyText == fText;
      if (flagHalf || keys) {
        BlankRange(at - 1, at);
        if (keys) {
          fKeyRefused = alone + String(typed);
          fKeyText = fText;
          fKeyPlace = -1;
        }
      }
      return false;
    }
    SetMaskedText(cells, at, true);
    fTypedPlace = at - 1;
    return true;
  }
  // A typed literal moves past that literal.
  if (at < n && !Editable(at) && LiteralAt(at) == typed) {
    SetSelStart(UnitOfIndex(cells, NextEditable(at + 1)));
    return true;
  }
  at = NextEditable(at);
  String accepted = Accept(at, typed);
  if (accepted.empty()) {
    // A literal typed just after the caret skipped it, or one further on:
    // the caret moves past it.
    auto literalAt = [&](Integer i) { return i >= 0 && i < n && !Editable(i) && LiteralAt(i) == typed; };
    if (literalAt(at - 1)) return true;
    for (Integer q = at; q < n; ++q)
      if (literalAt(q)) {
        SetSelStart(UnitOfIndex(cells, NextEditable(q + 1)));
        return true;
      }
    return false;
  }
  for (Integer i = selFrom; i < selTo && i < Integer(cells.size()); ++i)
    if (Editable(i)) cells[size_t(i)] = Blank();
  if (at >= Integer(cells.size())) return false;
  cells[size_t(at)] = std::move(accepted);
  if (!fits(cells)) return false;
  // A character that would run together with its neighbour into one (a
  // mark after a literal) has no place of its own.
  if (MaskClustersOf(Joined(cells)).size() != cells.size()) return false;
  SetMaskedText(cells, NextEditable(at + 1), true);
  fTypedPlace = at;
  return true;
}

void TCustomMaskEdit::PasteThroughMask(StringView text) {
  // Whole character by whole character (a letter with its marks, a flag),
  // as typed, literals skipped as typing skips them. A character no place
  // takes refuses the paste whole: the text goes back to what it was and
  // the person is told, never left with the part before it. The line break
  // that ends a copied line is no character of the value. A lone half of a
  // surrogate pair is dropped, as typing drops it.
  String kept;
  for (size_t i = 0, units = 0; i < text.size(); i += units)
    if (const char32_t c = rtl::CodePointAt(text, i, &units); !IsHalf(c)) kept.append(text.substr(i, units));
  while (!kept.empty() && (kept.back() == u'\n' || kept.back() == u'\r')) kept.pop_back();
  const String before = fText;
  const Integer anchor = fAnchor, caret = fCaret;
  const bool modified = Modified();
  // Undo goes back to the text before the paste, not to a part of it.
  Remember();
  fPasting = true;
  struct TPasting {
    bool& Flag;
    ~TPasting() { Flag = false; }
  } pasting{fPasting};
  for (const String& cluster : MaskClustersOf(kept)) {
    if (cluster[0] != u'\r' && cluster[0] != u'\n' && TypeChar(cluster)) continue;
    if (fText != before) {
      SetMaskedText(MaskClustersOf(before), 0, false);
      SetModified(modified);
    }
    fAnchor = anchor;
    fCaret = caret;
    MessageBeep(0);
    throw EDBEditError(String(SMaskEditErr));
  }
}

void TCustomMaskEdit::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  // A click right of the last place puts the caret where the next key
  // goes: after the last place filled.
  if (IsMasked() && button == mbLeft && SelLength() == 0 && IndexOfUnit(SelStart()) >= Integer(fPositions.size()) &&
      Cells().size() <= fPositions.size())
    SetSelStart(UnitOfIndex(Cells(), AfterLastFilled(Cells())));
  TCustomEdit::MouseDown(button, shift, x, y);
}

void TCustomMaskEdit::CheckCursor() {
  if (!IsMasked() || SelLength() > 0) return;
  const Integer at = IndexOfUnit(SelStart());
  const Integer next = NextEditable(at);
  if (next != at && next < Integer(fPositions.size())) SetSelStart(UnitOfIndex(Cells(), next));
}

void TCustomMaskEdit::ValidateEdit() {
  // The text the edit was given (typing taken back, Ctrl+Z to the record's
  // value) is no change: nothing to check. The text the focus found when it
  // came back after a refusal is no such text: it is checked on every road.
  if (!IsMasked()) return;
  if (fText == fGivenText) {
    fRefused = false;
    return;
  }
  const TCells cells = Cells();
  const Integer n = Integer(fPositions.size());
  auto refuse = [&](Integer i) {
    fRefused = true;
    if (!ComponentState().Contains(csDesigning) && CanFocus() && !Focused()) SetFocus();
    SetSelStart(UnitOfIndex(cells, i));
    throw EDBEditError(String(SMaskEditErr));
  };
  for (Integer i = 0; i < n; ++i) {
    const TPosition& p = fPositions[size_t(i)];
    if (p.Kind == TKind::Literal) continue;
    const bool blank = i >= Integer(cells.size()) || cells[size_t(i)] == Blank();
    // A required place typed, and every place that holds a character
    // holds one it takes (a value's character shown as it stands is not).
    if (blank ? p.Required : Accept(i, cells[size_t(i)]).empty()) refuse(i);
  }
  // Characters after the places: more than the mask holds.
  if (Integer(cells.size()) > n) refuse(n);
  fRefused = false;
}

void TCustomMaskEdit::Reset() {
  if (!IsMasked()) return;
  if (!Modified()) return;
  SetMaskedText(MaskClustersOf(fOldText), 0, false);
  SetModified(false);
  fRefused = false;
  CheckCursor();
}

void TCustomMaskEdit::KeyDown(Word& key, TShiftState shift) {
  TCustomEdit::KeyDown(key, shift);
  if (!IsMasked() || key == 0) return;
  const bool ctrl = shift.Contains(ssCtrl);
  switch (key) {
    case VK_ESCAPE:
      if (Modified()) {
        Reset();
        key = 0;
      }
      return;
    case VK_DELETE: {
      if (shift.Contains(ssShift)) return;  // cut
      key = 0;
      if (ReadOnly() || !EditCanModify()) return;
      if (SelLength() > 0) {
        BlankUnits(SelStart(), SelStart() + SelLength());
        return;
      }
      // What a person sees as the next character (Ctrl: to the next
      // word), whole.
      const Integer at = NextEditable(IndexOfUnit(SelStart()));
      const Integer from = IndexOfUnit(SelStart());
      if (at >= Integer(fPositions.size())) {
        // A character after the places (a value longer than the mask).
        const Integer tail = std::max(from, Integer(fPositions.size()));
        if (tail < Integer(Cells().size())) BlankRange(tail, tail + 1);
        return;
      }
      const Integer end = ctrl ? std::max(WordStartAfter(SelStart()), ClusterAfter(UnitOfIndex(Cells(), at)))
                               : ClusterAfter(UnitOfIndex(Cells(), at));
      // The caret goes past what was blanked: the next Delete takes the
      // next character, as in a plain edit.
      const Integer to = IndexOfUnit(end);
      BlankRange(from, to);
      SetSelStart(UnitOfIndex(Cells(), to));
      return;
    }
    case VK_BACK:
      // Ctrl+Backspace: back to the start of the word, blanked (plain
      // Backspace comes as its character).
      if (!ctrl) return;
      key = 0;
      if (ReadOnly() || !EditCanModify()) return;
      if (SelLength() > 0) BlankUnits(SelStart(), SelStart() + SelLength());
      else BlankUnits(WordStartBefore(SelStart()), SelStart());
      return;
    default:
      return;
  }
}

void TCustomMaskEdit::KeyPress(rtl::Char& key) {
  TCustomEdit::KeyPress(key);
  if (!IsMasked() || key == 0) return;
  const rtl::Char high = fTypedHigh;
  fTypedHigh = 0;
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
  const rtl::Char unit = key;
  key = 0;
  // Ctrl+Backspace blanked a word with its key already.
  if (unit == u'\b' && GetKeyState(VK_CONTROL) < 0) return;
  // A character beyond the basic plane comes in two halves: the first
  // waits for the second, and the two take one position or none; a second
  // half alone is dropped.
  char32_t c = unit;
  if (unit >= 0xD800 && unit <= 0xDBFF) {
    fTypedHigh = unit;
    return;
  }
  if (unit >= 0xDC00 && unit <= 0xDFFF) {
    if (!high) return;
    c = 0x10000 + ((char32_t(high) - 0xD800) << 10) + (char32_t(unit) - 0xDC00);
  }
  if (ReadOnly() || !EditCanModify()) return;
  if (c == u'\b') {
    if (SelLength() > 0) {
      BlankUnits(SelStart(), SelStart() + SelLength());
      return;
    }
    // What a person sees as the character before (a letter with its
    // marks), from the editable position before the caret.
    const Integer here = IndexOfUnit(SelStart());
    if (here > Integer(fPositions.size())) {
      // A character after the places (a value longer than the mask).
      BlankRange(here - 1, here);
      return;
    }
    const Integer prev = PrevEditable(here - 1);
    if (prev < 0) return;
    const TCells cells = Cells();
    const Integer from = std::min(prev, IndexOfUnit(ClusterBefore(UnitOfIndex(cells, prev + 1))));
    BlankRange(from, prev + 1);
    return;
  }
  const String typed = CharString(c);
  // What goes on a character taken back for its size is refused too: the
  // second mark of the letter, the rest of the sequence.
  if (!fKeyRefused.empty() && fKeyText == fText && MaskClustersOf(fKeyRefused + typed).size() == 1) {
    fKeyRefused += typed;
    MessageBeep(0);
    return;
  }
  fKeyRefused.clear();
  fTypedPlace = -1;
  if (TypeChar(typed)) {
    fKeyPlace = fTypedPlace;
    fKeyText = fText;
  } else {
    if (fKeyRefused.empty()) fKeyPlace = -1;
    MessageBeep(0);
  }
}

void TCustomMaskEdit::WMCut(TMessage& m) {
  if (!IsMasked()) {
    TCustomEdit::DefaultHandler(m);
    return;
  }
  m.Result = 0;
  if (SelLength() == 0 || PasswordChar() || ReadOnly() || !EditCanModify()) return;
  Clipboard()->SetAsText(SelText());
  BlankUnits(SelStart(), SelStart() + SelLength());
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
  PasteThroughMask(text);
}

void TCustomMaskEdit::InsertPasted(StringView text) {
  if (IsMasked()) PasteThroughMask(text);
  else TCustomEdit::InsertPasted(text);
}

void TCustomMaskEdit::WMClear(TMessage& m) {
  if (!IsMasked()) {
    TCustomEdit::DefaultHandler(m);
    return;
  }
  m.Result = 0;
  if (ReadOnly() || SelLength() == 0 || !EditCanModify()) return;
  BlankUnits(SelStart(), SelStart() + SelLength());
}

void TCustomMaskEdit::CMEnter(TMessage& m) {
  // The focus back from the refusal's box keeps the text Esc puts back.
  if (!fRefused) fOldText = fText;
  fTypedHigh = 0;
  TCustomEdit::CMEnter(m);
  if (IsMasked() && !AutoSelect()) CheckCursor();
}

void TCustomMaskEdit::CMExit(TMessage& m) {
  fTypedHigh = 0;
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
