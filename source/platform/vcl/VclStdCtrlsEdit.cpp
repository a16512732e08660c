// The edit and the memo (VclStdCtrls.h): a one-line text with its caret,
// selection and undo, and the memo's lines over it.
//
// Index of this file (each section opens with "// [SECTION]"):
//   Edit
//   Memo
#include "platform/vcl/VclStdCtrls.h"

#include <algorithm>

#include "platform/graphics/GfxDC.h"
#include "platform/graphics/GfxMeasureDevice.h"
#include "platform/graphics/GfxTextLayout.h"
#include "platform/rtl/RtlCharacter.h"
#include "platform/rtl/RtlLocale.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclClipboard.h"

namespace vcl {

// =============================================================================
// [SECTION] Edit

TCustomEdit::TCustomEdit(TComponent* owner) : TCustomControl(owner) {
  // The set is assigned as a whole, replacing what the base class put there. TCustomMemo's
  // constructor runs after this one and takes csFixedHeight and csSetCaption out again.
  fControlStyle = {csClickEvents, csSetCaption, csDoubleClicks, csFixedHeight, csCaptureMouse, csOpaque};
  SetParentColor(false);
  SetColor(clWindow);
  fWidth = 121;
  fHeight = 21;
  SetTabStop(true);
  SetBorderStyle(bsSingle);
}

// The base class fills in its parameters first, since the lines below add to its style and replace
// its class name. TCustomMemo calls this in turn and takes ES_AUTOHSCROLL out again when it wraps
// words.
void TCustomEdit::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  params.Style |= ES_AUTOHSCROLL;
  // ES_LEFT is zero, so a left-aligned edit adds no bit here.
  params.Style |= fAlignment == rtl::taRightJustify ? ES_RIGHT : fAlignment == rtl::taCenter ? ES_CENTER : ES_LEFT;
  if (fReadOnly) params.Style |= ES_READONLY;
  if (fPasswordChar) params.Style |= ES_PASSWORD;
  if (fCharCase == ecUpperCase) params.Style |= ES_UPPERCASE;
  if (fCharCase == ecLowerCase) params.Style |= ES_LOWERCASE;
  if (!fHideSelection) params.Style |= ES_NOHIDESEL;
  params.WinClassName = u"EDIT";
  params.WindowClassCursor = TCursorShape::IBeam;
}

// The last step of a text change: Replace, TextSetAnew and the undo call it once text, caret and
// flags are settled, so an OnChange handler sees a finished state. The handler may change the text
// again, so code that runs after this call must not rely on what it knew before; AppendLines shows
// how to check.
void TCustomEdit::Change() {
  Invalidate();
  if (OnChange) OnChange(this);
}

// Sets both ends of the selection to one place, so a selection that was there is gone. To select a
// range, set the start first and the length after it: start 2, then length 3, selects [2, 5).
void TCustomEdit::SetSelStart(Integer value) {
  const Integer n = Integer(fText.size());
  value = std::clamp(value, 0, n);
  fAnchor = fCaret = value;
  Invalidate();
}

// Keeps the start and moves the caret to the far end. A negative value puts the caret left of the
// anchor: start 5 and value -2 give anchor 5 and caret 3.
void TCustomEdit::SetSelLength(Integer value) {
  const Integer n = Integer(fText.size());
  // Read before fAnchor is written, because the start is worked out from the anchor and the caret.
  const Integer start = SelStart();
  fAnchor = start;
  fCaret = std::clamp(start + value, 0, n);
  Invalidate();
}

String TCustomEdit::SelText() const { return fText.substr(size_t(SelStart()), size_t(SelLength())); }

// Goes through Replace, so the character case and both length limits hold here as for typing, and
// the change can be undone.
void TCustomEdit::SetSelText(StringView value) { Replace(value, true); }

// The caret ends up at the end of the text, so extending with Shift afterwards moves that end and
// keeps the anchor at 0.
void TCustomEdit::SelectAll() {
  fAnchor = 0;
  fCaret = Integer(fText.size());
  Invalidate();
}

void TCustomEdit::ClearSelection() { Replace(u"", true); }

// Zero means no limit, and a negative value becomes zero. A text already longer than the limit
// stays as it is: the limit is applied in Replace, to what is put in afterwards.
void TCustomEdit::SetMaxLength(Integer value) { fMaxLength = std::max(0, value); }

// With a window, its style bit is switched in place; without one, CreateParams reads fReadOnly
// when the window is made. The message handlers test the field, not the style.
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
  // An aligned text that fits ignores the scroll offset (TextX), and a longer one starts again
  // from its beginning; Paint then scrolls as far as the caret needs.
  fScrollX = 0;
  Invalidate();
}

// Converts the text already held, while Replace converts what is put in later. Going back to
// ecNormal leaves the text as it was cased.
void TCustomEdit::SetCharCase(TEditCharCase value) {
  if (fCharCase == value) return;
  fCharCase = value;
  if (value != ecNormal) {
    const String cased = value == ecUpperCase ? rtl::AnsiUpperCase(fText) : rtl::AnsiLowerCase(fText);
    if (cased != fText) {
      // Setting a text resets the caret to 0 (WM_SETTEXT ends in TextSetAnew), so both ends of the
      // selection are kept across the call and put back.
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

// The hint is kept apart from the text: Paint shows it while the text is empty and the edit has no
// focus, and fText never contains it.
void TCustomEdit::SetTextHint(StringView value) {
  fTextHint = String(value);
  DoSetTextHint(fTextHint);
}

// The argument is not needed here, as Paint reads fTextHint, which SetTextHint has stored before
// this call.
void TCustomEdit::DoSetTextHint(StringView) { Invalidate(); }

void TCustomEdit::CreateWnd() {
  TCustomControl::CreateWnd();
  if (!MeasuringParams()) UpdateEditMargins();
}

// Zero turns the masking off. The measured positions need no reset here, because CaretXs compares
// the password character with the one it measured with.
void TCustomEdit::SetPasswordChar(rtl::Char value) {
  if (fPasswordChar == value) return;
  fPasswordChar = value;
  Invalidate();
}

// Keeps one step: text, anchor and caret as they are before a change. It must be called before
// fText or the selection is touched. The undo itself calls it too, which makes a second undo bring
// the undone text back.
void TCustomEdit::Remember() {
  fUndoText = fText;
  fUndoAnchor = fAnchor;
  fUndoCaret = fCaret;
  fCanUndo = true;
}

namespace {

// One regional indicator alone: half of a flag.
bool IsLoneFlagHalf(StringView text) {
  // True when the whole text is a single code point in the regional indicator range. A complete
  // flag is two code points of two units each, so units is 2 against a size of 4 and the test
  // fails. An empty text passes the size test with 0 == 0 but fails on the range.
  size_t units = 0;
  const char32_t c = text.empty() ? 0 : rtl::CodePointAt(text, 0, &units);
  return units == text.size() && c >= 0x1F1E6 && c <= 0x1F1FF;
}

}  // namespace

// Puts text in place of the selection, or at the caret when nothing is selected. Typing, deleting,
// pasting and EM_REPLACESEL come through here, so case and limits are applied in one place. The
// caller checks fReadOnly and CanModifyText. With canUndo false the earlier undo step stays as it
// was; typed marks a character from the keyboard, which may join the run typed before it.
void TCustomEdit::Replace(StringView text, bool canUndo, bool typed) {
  // The case is converted before the limits are worked out, so they count the characters that
  // really go in.
  String insert(text);
  if (fCharCase == ecUpperCase) insert = rtl::AnsiUpperCase(insert);
  else if (fCharCase == ecLowerCase) insert = rtl::AnsiLowerCase(insert);
  // The key goes on the run typed just before it: nothing else changed the
  // text or moved the caret since.
  const bool goesOn = typed && fTypedTo >= 0 && fTypedChanges == fTextChanges && fAnchor == fCaret &&
                      fCaret == fTypedTo;
  // Example: the text is full, "e" was typed and then taken back when its accent did not fit. A
  // second accent still belongs to that refused letter and is swallowed here; without this it
  // would be tried on whatever character now stands before the caret.
  if (goesOn && !fTypedRefused.empty()) {
    // A character that goes on one refused for its size is refused too:
    // the second mark of a letter taken back, the rest of a sequence.
    const String refused = fTypedRefused + insert;
    // The refused characters and the new one form a single cluster exactly when the first cluster
    // reaches the end of the joined string. A plain letter starts a cluster of its own, so it
    // fails this test and goes on to the limits below.
    if (rtl::ClusterEndAfter(refused, 0) == refused.size()) {
      fTypedRefused = refused;
      return;
    }
  }
  // Minus one means that nothing before the selection is taken back.
  Integer takeBackFrom = -1;
  String refused;
  if (fMaxLength > 0 || fTextCapacity > 0) {
    // What fits of the new text in whole clusters: the characters left
    // under MaxLength, the units left under TextCapacity.
    size_t fit = insert.size();
    const StringView kept = fText;
    const size_t selStart = size_t(SelStart()), selLength = size_t(SelLength());
    // The selected characters are about to go, so they do not count: with MaxLength 5 and "abcd"
    // of which two are selected, two remain and there is room for three.
    if (fMaxLength > 0) {
      const size_t chars = rtl::CharCount(kept) - rtl::CharCount(kept.substr(selStart, selLength));
      // The sizes are unsigned, so the comparison comes before the subtraction. SetMaxLength does
      // not shorten a text, so one may already be over its limit; the room is then 0 and not a
      // huge number.
      const size_t room = size_t(fMaxLength) > chars ? size_t(fMaxLength) - chars : 0;
      fit = std::min(fit, rtl::UnitsOfChars(insert, room));
    }
    // This limit counts UTF-16 units, not characters. With a capacity of 10 and 9 units kept, one
    // unit fits; a character of two units is then cut to nothing by the cluster boundary below.
    if (fTextCapacity > 0) {
      const size_t units = kept.size() - selLength;
      fit = std::min(fit, size_t(fTextCapacity) > units ? size_t(fTextCapacity) - units : 0);
    }
    if (fit < insert.size()) {
      // Moves the cut back to the edge of a cluster, so a letter and its marks, or the two halves
      // of a surrogate pair, go in together or stay out together.
      const size_t cut = rtl::ClusterBoundaryAtOrBefore(insert, fit);
      // A character that goes on the one before it and does not fit takes
      // that one back where it is half a flag, whoever put it there, and
      // otherwise what the keys just typed of it: "e" and its mark typed
      // into the last place never leave "e", nor a joined sequence a
      // joiner at its end. A character the text held before stays.
      if (cut == 0 && selStart > 0) {
        // The cluster that ends at the selection's start is the one the new text might join.
        const size_t from = rtl::ClusterStartBefore(kept, selStart);
        const StringView last = kept.substr(from, selStart - from);
        const String joined = String(last) + insert;
        // Joined, the first cluster reaches past the old one when the new text belongs to it: "e"
        // is one unit, and with a combining accent the cluster ends at 2, which is more than 1. A
        // separate letter leaves the end at 1, and nothing is taken back.
        if (rtl::ClusterEndAfter(joined, 0) > last.size()) {
          if (IsLoneFlagHalf(last)) {
            takeBackFrom = Integer(from);
          } else if (goesOn && fTypedFrom < fTypedTo) {
            // The later of the two starts wins, so no more is removed than the cluster's own part
            // that was typed in this run; units the text held before it stay.
            takeBackFrom = std::max(Integer(from), fTypedFrom);
            // Kept so that further marks of the same character are swallowed at the top of the
            // next call.
            refused = joined;
          }
        }
      }
      insert.resize(cut);
    }
  }
  // Leaves before Remember, so a key that changes nothing does not overwrite the undo step, set
  // fModified or fire OnChange.
  if (insert.empty() && SelLength() == 0 && takeBackFrom < 0) return;
  // Taken before the selection is widened below, so undo also restores a character that is taken
  // back, along with the caret as the user had it.
  if (canUndo) Remember();
  if (takeBackFrom >= 0) {
    // Widens the selection to the left over the characters to be taken back, so the one replace
    // below removes them together with what was selected. The caret goes to the right end first,
    // since it may have been the left one.
    fCaret = std::max(fAnchor, fCaret);
    fAnchor = takeBackFrom;
  }
  const Integer start = SelStart();
  fText.replace(size_t(start), size_t(SelLength()), insert);
  // Follows directly on the write to fText. fTypedChanges is taken from fTextChanges after this
  // call, so the typed run is tied to the new text.
  TextMeasuresChanged();
  fAnchor = fCaret = start + Integer(insert.size());
  // Keeps track of the run of typed characters [fTypedFrom, fTypedTo). Typing "a" and "b" at
  // position 4 gives 4 to 5 and then 4 to 6, as the start is kept while the run goes on. A refused
  // character keeps the run alive too, so that its next mark can be recognised.
  if (typed && (!insert.empty() || !refused.empty())) {
    if (!goesOn) fTypedFrom = start;
    fTypedTo = fCaret;
    fTypedChanges = fTextChanges;
    fTypedRefused = refused;
  } else {
    // A paste, a deletion or a replacement by code ends the run; -1 fails the fTypedTo test in
    // goesOn.
    fTypedFrom = fTypedTo = -1;
    fTypedRefused.clear();
  }
  fModified = true;
  // Hands the text to the window's default procedure directly. Sent as a WM_SETTEXT message it
  // would reach DefaultHandler, whose TextSetAnew moves the caret to 0 and drops the undo step
  // just stored.
  if (HandleAllocated()) DefWindowProc(fHandle, WM_SETTEXT, 0, LPARAM(fText.c_str()));
  Change();
}

// Hands the window just the new piece, yet leaves the edit in the state a whole new text would:
// caret at 0, not modified, nothing to undo. TCustomMemo::AppendText builds on this to add lines.
void TCustomEdit::AppendAsSetText(StringView piece) {
  fText.append(piece);
  if (HandleAllocated()) AppendDefWindowText(fHandle, piece);
  TextSetAnew();
}

// The state after the text was set from outside and not edited. The undo step goes because it
// belongs to the former text. Change comes last, so OnChange finds the caret and flags already
// reset.
void TCustomEdit::TextSetAnew() {
  TextMeasuresChanged();
  fAnchor = fCaret = 0;
  fScrollX = 0;
  fModified = false;
  fCanUndo = false;
  Change();
}

// Moves the caret, and the anchor with it unless the selection is being extended. The position is
// kept within the text but not rounded to a cluster; the key and mouse handlers pass positions
// that are cluster edges already.
void TCustomEdit::Move(Integer to, bool extend) {
  fCaret = std::clamp(to, 0, Integer(fText.size()));
  if (!extend) fAnchor = fCaret;
  Invalidate();
  // A selection the mouse drags is offered when the button is let go.
  if (extend && !fControlState.Contains(csLButtonDown)) OfferSelection();
}

// Answers the messages of a native edit from the control's own text, caret and undo fields. What
// it does not handle goes to the base class, as do a few keys that leave the inner switch by
// break. TCustomMemo looks at the messages first and passes on the rest.
void TCustomEdit::DefaultHandler(TMessage& message) {
  switch (message.Msg) {
    case CN_CTLCOLOREDIT:
    case CN_CTLCOLORSTATIC:
      // The colours the control paints itself in: its font's colour on its
      // own colour; grey text on the button face while disabled.
      if (HDC dc = reinterpret_cast<HDC>(message.WParam)) {
        SetTextColor(dc, ColorToRGB(Enabled() ? Font()->Color() : clGrayText));
        SetBkColor(dc, ColorToRGB(Enabled() ? fColor : clBtnFace));
        // A non-zero answer is what makes EditPaintColours take the colours over from the context.
        message.Result = 1;
      }
      return;
    case WM_SETTEXT:
      // The base class deals with the new text first; the reset and OnChange come after it.
      TCustomControl::DefaultHandler(message);
      TextSetAnew();
      return;
    case WM_GETDLGCODE:
      // Asks a dialog to leave the arrow keys and characters to the edit instead of using them to
      // move between controls. The memo adds Tab to these when fWantTabs is set.
      message.Result = DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL;
      return;
    case WM_CHAR: {
      const rtl::Char ch = rtl::Char(message.WParam);
      message.Result = 0;
      // A character beyond the basic plane comes in two halves: the first
      // waits for the second, and the two go in together or not at all.
      const rtl::Char high = fTypedHigh;
      // Cleared for whatever comes next, so a first half waits for just one message: after a lone
      // D83D, the letter "a" drops it and goes in by itself.
      fTypedHigh = 0;
      if (ch >= 0xD800 && ch <= 0xDBFF) {
        fTypedHigh = ch;
        return;
      }
      // A pair such as D83D and DE00 is passed on as a text of two units, and Replace sees one
      // whole character; other characters use the first place alone.
      rtl::Char typed[2] = {ch, 0};
      size_t count = 1;
      if (ch >= 0xDC00 && ch <= 0xDFFF) {
        // A second half without its first is dropped.
        if (!high) return;
        typed[0] = high;
        typed[1] = ch;
        count = 2;
      }
      // The control codes of Ctrl+C, Ctrl+V, Ctrl+X and Ctrl+Z. They come before the read-only
      // test so that copying still works in a read-only edit; the other three handlers test
      // fReadOnly themselves.
      switch (ch) {
        case 3: Perform(WM_COPY); return;
        case 22: Perform(WM_PASTE); return;
        case 24: Perform(WM_CUT); return;
        case 26: Perform(WM_UNDO); return;
        default: break;
      }
      if (fReadOnly) return;
      // Drops the remaining control characters, Enter and Tab among them. The memo takes those two
      // in its own WM_CHAR before it calls this handler.
      if ((ch < 0x20 && ch != u'\b') || ch == 0x7F) return;
      // Ctrl+Backspace deleted a word with its key already.
      if (ch == u'\b' && GetKeyState(VK_CONTROL) < 0) return;
      if (!CanModifyText()) return;
      if (ch == u'\b') {
        // With nothing selected, the anchor is moved back over one cluster, which Replace then
        // deletes as a selection. A letter with its marks therefore goes in one press. At the
        // start of the text the selection stays empty and Replace returns without a change.
        if (SelLength() == 0 && fCaret > 0) fAnchor = ClusterBefore(fCaret);
        Replace(u"", true);
        return;
      }
      Replace(StringView(typed, count), true, true);
      return;
    }
    case WM_KEYDOWN: {
      const bool shift = GetKeyState(VK_SHIFT) < 0;
      const bool ctrl = GetKeyState(VK_CONTROL) < 0;
      message.Result = 0;
      switch (message.WParam) {
        // Without Shift, a selection is first given up at the edge the arrow points to: with [2,
        // 5) selected, Left goes to 2 and Right to 5, wherever the caret was.
        case VK_LEFT:
          if (ctrl) Move(WordStartBefore(fCaret), shift);
          else if (!shift && SelLength() > 0) Move(SelStart(), false);
          else Move(ClusterBefore(fCaret), shift);
          return;
        case VK_RIGHT:
          if (ctrl) Move(WordStartAfter(fCaret), shift);
          else if (!shift && SelLength() > 0) Move(SelStart() + SelLength(), false);
          else Move(ClusterAfter(fCaret), shift);
          return;
        case VK_HOME: Move(0, shift); return;
        case VK_END: Move(Integer(fText.size()), shift); return;
        case VK_DELETE:
          // Shift+Delete cuts, and WM_CUT makes its own read-only and password tests.
          if (shift && !ctrl) {
            Perform(WM_CUT);
          } else if (!fReadOnly && CanModifyText()) {
            // Ctrl+Delete: to the start of the next word.
            if (SelLength() == 0 && fCaret < Integer(fText.size()))
              fAnchor = ctrl ? WordStartAfter(fCaret) : ClusterAfter(fCaret);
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
          // Ctrl together with Alt is how AltGr arrives on many keyboard layouts, where it types a
          // character, so that combination is not taken as Select All.
          if (!ctrl || GetKeyState(VK_MENU) < 0) break;
          SelectAll();
          OfferSelection();
          return;
        // The older clipboard keys: Shift+Insert pastes and Ctrl+Insert copies.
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
      // While a password character is set, the text is not put on the clipboard; WM_CUT and
      // OfferSelection hold to the same rule.
      if (SelLength() > 0 && !fPasswordChar) Clipboard()->SetAsText(SelText());
      message.Result = 0;
      return;
    case WM_CUT:
      if (SelLength() > 0 && !fPasswordChar && !fReadOnly && CanModifyText()) {
        // The selection is copied before Replace removes it.
        Clipboard()->SetAsText(SelText());
        Replace(u"", true);
      }
      message.Result = 0;
      return;
    case WM_PASTE:
      // Half of a character alone is dropped, as typing drops it.
      if (String text = fReadOnly ? String() : rtl::WithoutLoneHalves(Clipboard()->AsText());
          !text.empty() && CanModifyText()) {
        if (!fMultiLine) {
          // One line: the text up to the first line break.
          const size_t eol = text.find_first_of(u"\r\n");
          if (eol != String::npos) text.resize(eol);
        }
        // Not marked as typed, so the typed run ends here. Replace cuts the text to the room that
        // is left.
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
      // Swaps the current state with the remembered one. After "ab" became "abc", the first undo
      // gives "ab" and remembers "abc", and the next one gives "abc" again, so there is one step
      // that goes back and forth.
      if (fCanUndo && !fReadOnly && CanModifyText()) {
        // Copied out first, because Remember overwrites these three fields with the current state.
        String text = fUndoText;
        const Integer a = fUndoAnchor, c = fUndoCaret;
        Remember();
        fText = text;
        TextMeasuresChanged();
        fAnchor = std::min(a, Integer(fText.size()));
        fCaret = std::min(c, Integer(fText.size()));
        fModified = true;
        // Past the control's own WM_SETTEXT handler, as in Replace, so that the undo step and the
        // caret survive.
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
      // Either pointer may be null. The packed result has 16 bits for each end, so larger
      // positions come back whole through the pointers alone.
      if (auto* p = reinterpret_cast<Cardinal*>(message.WParam)) *p = Cardinal(start);
      if (auto* p = reinterpret_cast<Cardinal*>(message.LParam)) *p = Cardinal(end);
      message.Result = MakeLParam(start, end);
      return;
    }
    case EM_SETSEL: {
      const Integer n = Integer(fText.size());
      const Integer start = Integer(NativeInt(message.WParam));
      const Integer end = Integer(message.LParam);
      // A negative start drops the selection and leaves the caret in place. A negative end stands
      // for the end of the text, so (0, -1) selects everything. Otherwise start becomes the anchor
      // and end the caret, and 5 with 2 puts the caret on the left.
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
      // A null text counts as an empty one, which deletes the selection. WParam decides whether
      // the change can be undone.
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
      // No limit is stored as 0 but reported as the largest value, so the caller does not read it
      // as an edit that takes nothing.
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
      // Each margin changes only when its flag is set. The low word is the left one and the high
      // word the right: with both flags, 0x00050003 gives 3 and 5.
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
  // Focus comes first: entering the edit can run CMEnter, whose SelectAll would otherwise
  // overwrite the caret placed below.
  if (!Focused() && CanFocus()) SetFocus();
  const Integer x = XFromLParam(m.LParam);
  // A third press soon after a double click, near it: the whole text.
  const TPoint at = GetMessagePos();
  // Zero in fDoubleClickTime means that no double click is waiting for a third press. Both
  // positions come from GetMessagePos, so like is compared with like.
  const bool third = fDoubleClickTime != 0 && GetMessageTime() - fDoubleClickTime <= GetDoubleClickTime() &&
                     std::abs(at.X - fDoubleClickPos.X) <= GetSystemMetrics(SM_CXDOUBLECLK) &&
                     std::abs(at.Y - fDoubleClickPos.Y) <= GetSystemMetrics(SM_CYDOUBLECLK);
  // Used up by this press, whether it counted as the third or not, so the one after it starts
  // afresh.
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
  // Selects the whole masked text, so that the double click does not show where its words end.
  if (fPasswordChar) {
    end = n;
    start = 0;
  } else if (n > 0) {
    // Past the last character there is no cluster to look at, so the one before it decides.
    const Integer probe = at < n ? at : ClusterBefore(at);
    const Integer kind = ClusterKind(probe);
    // Grows the selection from the probed cluster both ways while the kind stays the same. In "foo
    // bar" a double click at 1 gives [0, 3), and one at 4 selects the two blanks, [3, 5).
    start = RunStartBefore(probe, kind);
    end = ClusterAfter(probe);
    while (end < n && ClusterKind(end) == kind) end = ClusterAfter(end);
  }
  fAnchor = start;
  fCaret = end;
  Invalidate();
  OfferSelection();
  fDoubleClickTime = GetMessageTime();
  // Zero is taken as "no double click", so a clock that stands at 0 is stored as 1.
  if (fDoubleClickTime == 0) fDoubleClickTime = 1;
  fDoubleClickPos = GetMessagePos();
  TWinControl::WMLButtonDblClk(m);
  // Dragging after a double click does not undo it.
  fControlState.Exclude(csLButtonDown);
}

// 0: blank (a line break too), 1: a word's character (letters, digits,
// marks, "_"), 2: any other character.
Integer TCustomEdit::CharKind(char32_t c) {
  // The common ASCII characters and the no-break space are settled by comparison; the category
  // lookup is left to code points from 0x80 up.
  if (c == u' ' || c == u'\t' || c == 0xA0 || c == u'\r' || c == u'\n') return 0;
  if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_') return 1;
  if (c < 0x80) return 2;
  using rtl::TUnicodeCategory;
  switch (rtl::GetCodePointCategory(c)) {
    case TUnicodeCategory::ucSpaceSeparator: return 0;
    case TUnicodeCategory::ucLowercaseLetter:
    case TUnicodeCategory::ucUppercaseLetter:
    case TUnicodeCategory::ucTitlecaseLetter:
    case TUnicodeCategory::ucModifierLetter:
    case TUnicodeCategory::ucOtherLetter:
    // Marks count as part of a word, so a mark that begins a cluster of its own does not split the
    // word around it.
    case TUnicodeCategory::ucNonSpacingMark:
    case TUnicodeCategory::ucCombiningMark:
    case TUnicodeCategory::ucDecimalNumber:
    case TUnicodeCategory::ucLetterNumber:
    case TUnicodeCategory::ucOtherNumber:
    case TUnicodeCategory::ucConnectPunctuation: return 1;
    default: return 2;
  }
}

// The first code point speaks for the whole cluster. The position should be the start of a cluster
// and lie before the end of the text; the callers test that.
Integer TCustomEdit::ClusterKind(Integer position) const {
  return CharKind(rtl::CodePointAt(fText, size_t(std::max(0, position))));
}

Integer TCustomEdit::ClusterBefore(Integer position) const {
  return Integer(rtl::ClusterStartBefore(fText, size_t(std::max(0, position))));
}

Integer TCustomEdit::ClusterAfter(Integer position) const {
  return Integer(rtl::ClusterEndAfter(fText, size_t(std::max(0, position))));
}

// Goes back from the position over clusters of one kind and returns where that run starts, or the
// position itself when the cluster before it is of another kind. In "ab  cd", position 4 and kind
// 0 give 2.
Integer TCustomEdit::RunStartBefore(Integer position, Integer kind) const {
  Integer i = std::clamp(position, 0, Integer(fText.size()));
  std::vector<size_t> starts;
  while (i > 0) {
    // The clusters of a stretch that ends at i, counted forward once from
    // a boundary found without counting, then taken back one by one.
    const size_t anchor = rtl::ClusterAnchorAtOrBefore(fText, size_t(i) - 1);
    starts.clear();
    // Cluster edges depend on what comes before them (flags pair up from the left), so the stretch
    // is cut into clusters going forward and then walked from its end.
    for (size_t s = anchor; s < size_t(i); s = rtl::ClusterEndAfter(fText, s)) starts.push_back(s);
    for (auto s = starts.rbegin(); s != starts.rend(); ++s) {
      if (ClusterKind(Integer(*s)) != kind) return i;
      i = Integer(*s);
    }
  }
  return i;
}

// Two runs back: first the blanks before the position, then the run of whatever kind precedes
// them. In "foo bar  ", position 9 goes to 7 and then to 4.
Integer TCustomEdit::WordStartBefore(Integer position) const {
  if (fPasswordChar) return 0;  // a password shows no words
  Integer i = RunStartBefore(position, 0);
  if (i == 0) return 0;
  return RunStartBefore(i, ClusterKind(ClusterBefore(i)));
}

// The other way round: the rest of the current run first, then the blanks after it, so the result
// is the start of the next word. In "foo  bar", position 1 goes to 3 and then to 5.
Integer TCustomEdit::WordStartAfter(Integer position) const {
  const Integer n = Integer(fText.size());
  if (fPasswordChar) return n;
  // Rounded down to a cluster edge, since the steps below go from edge to edge.
  Integer i = Integer(rtl::ClusterBoundaryAtOrBefore(fText, size_t(std::clamp(position, 0, n))));
  if (i < n && ClusterKind(i) != 0) {
    const Integer kind = ClusterKind(i);
    while (i < n && ClusterKind(i) == kind) i = ClusterAfter(i);
  }
  while (i < n && ClusterKind(i) == 0) i = ClusterAfter(i);
  return i;
}

void TCustomEdit::WMMouseMove(TMessage& m) {
  // Dragging with the button down selects.
  if (fControlState.Contains(csLButtonDown)) Move(PositionAt(XFromLParam(m.LParam)), true);
  TControl::WMMouseMove(m);
}

void TCustomEdit::WMFocusChanged(TMessage& m) {
  // Half a character waiting for its second part does not survive a change of focus.
  fTypedHigh = 0;
  // The caret, the colours of the selection and the text hint depend on the focus, so Paint has to
  // run again.
  Invalidate();
  DefaultHandler(m);
}

void TCustomEdit::WMLButtonUp(TMessage& m) {
  // Read before the base handler, which ends the pressed state. The selection is offered once
  // here, and not at every step of the drag (see Move).
  const bool selecting = fControlState.Contains(csLButtonDown);
  TControl::WMLButtonUp(m);
  if (selecting) OfferSelection();
}

void TCustomEdit::WMMButtonUp(TMessage& m) {
  TControl::WMMButtonUp(m);
  if (fReadOnly || !Enabled() || !CanModifyText()) return;
  String text = rtl::WithoutLoneHalves(PrimarySelection());
  if (text.empty()) return;
  if (!fMultiLine) {
    // One line: the text up to the first line break.
    const size_t eol = text.find_first_of(u"\r\n");
    if (eol != String::npos) text.resize(eol);
  }
  if (!Focused() && CanFocus()) SetFocus();
  // The caret goes to the click with nothing selected, so the text is inserted there and does not
  // replace an earlier selection.
  fAnchor = fCaret = CharAtPoint(TPoint(XFromLParam(m.LParam), YFromLParam(m.LParam)));
  InsertPasted(text);
}

// An empty selection offers nothing, so what was offered before stays available.
void TCustomEdit::OfferSelection() {
  if (SelLength() > 0 && !fPasswordChar) SetPrimarySelection(SelText());
}

// One password character for each unit of the text, not for each visible character, so a position
// in the shown string is the same position in fText.
String TCustomEdit::Shown() const { return fPasswordChar ? String(fText.size(), fPasswordChar) : fText; }

String TCustomEdit::ShownPart(Integer start, Integer count) const {
  return fPasswordChar ? String(size_t(count), fPasswordChar) : fText.substr(size_t(start), size_t(count));
}

namespace {

// Where each caret position of a text lies from its start: the widths of
// its prefixes, text.size() + 1 of them.
void CaretPositions(const TFontInstance& font, StringView text, std::vector<Integer>& xs) {
  font.Advances(text, xs);
  // Turns widths into running sums in place: advances 5, 7 and 6 become 0, 5 and 12, and the push
  // after the loop adds 18, the position behind the last character. An empty text gives the single
  // position 0.
  Integer sum = 0;
  for (Integer& x : xs) {
    const Integer advance = x;
    x = sum;
    sum += advance;
  }
  xs.push_back(sum);
}

}  // namespace

// The x of every caret position of the shown text, measured once and kept. It has one entry more
// than the text has units, so the position at the end is a valid index. The callers hold
// references into it, which a new measurement overwrites.
const TCustomEdit::TCaretXs& TCustomEdit::CaretXs() {
  const std::shared_ptr<const TFontInstance>& font = Canvas()->RequiredHandle()->FontInstance();
  TCaretXs& m = fCaretXs;
  // The text itself is not compared, just its length, so this test alone does not notice a
  // replacement of equal length.
  if (m.Length == fText.size() && m.Font == font && m.PasswordChar == fPasswordChar) return m;
  m.Font = font;
  m.PasswordChar = fPasswordChar;
  m.Length = fText.size();
  const String shown = Shown();
  m.RightToLeft = HasRightToLeft(shown);
  CaretPositions(*font, shown, m.X);
  return m;
}

// Draws a part of the text, limited to what the clip rectangle can show, which keeps long texts
// cheap. Paint uses it for the whole text and again for the selection.
void TCustomEdit::DrawShown(TCanvas* c, const TRect& clip, Integer y, Integer start, Integer count) {
  const TCaretXs& m = CaretXs();
  const Integer origin = TextX(0);
  Integer from = start, to = start + count;
  // In a text with right-to-left characters the order on screen differs from the order in the
  // string, so the sums do not tell what is visible and the requested part is drawn whole.
  if (!m.RightToLeft) {
    // The units whose cells reach into the clip rectangle, and a few more
    // on either side for marks that join their neighbours.
    constexpr Integer kMargin = 8;
    const auto begin = m.X.begin() + start, end = m.X.begin() + to;
    // Worked example: units 10 wide, origin 2, clip from 202 to 302. The last unit starting at or
    // left of 200 is 20, less the margin 12; the first at or right of 300 is 30, with the margin
    // 38. Units 12 to 37 are drawn.
    from = Integer(std::upper_bound(begin, end, clip.Left - origin) - m.X.begin()) - 1 - kMargin;
    to = Integer(std::lower_bound(begin, end, clip.Right - origin) - m.X.begin()) + kMargin;
    from = std::max(from, start);
    to = std::min(to, start + count);
    // Never half a surrogate pair.
    if (from > start && fText[size_t(from)] >= 0xDC00 && fText[size_t(from)] <= 0xDFFF) --from;
    if (to < start + count && fText[size_t(to - 1)] >= 0xD800 && fText[size_t(to - 1)] <= 0xDBFF) ++to;
  }
  if (to <= from) return;
  // Starts at the first drawn unit's own x, so the characters land where they would if the whole
  // text were drawn.
  c->TextRect(clip, origin + m.X[size_t(from)], y, ShownPart(from, to - from));
}

namespace {
constexpr Integer kEditMargin = 2;

// The colours an edit paints its text and background in, asked as the
// platform asks them before an edit paints: WM_CTLCOLOREDIT (an editable
// edit) or WM_CTLCOLORSTATIC (a read-only or disabled one) to the parent
// window with the painting context and the edit's window, which the parent
// reflects to the edit as CN_CTLCOLOREDIT / CN_CTLCOLORSTATIC; whoever
// answers sets the context's text and background colours and answers
// non-zero. The parent is the edit's parent window (also one whose control
// is not the edit's parent, as the combo box of its inner edit); an edit
// without one asks itself. Unanswered, the colours stay.
void EditPaintColours(TWinControl* edit, bool readOnly, TCanvas* canvas, TColor& text, TColor& back) {
  HDC dc = canvas->Handle();
  // Without a context or a window nobody can be asked, and the caller's colours stay.
  if (!dc || !edit->HandleAllocated()) return;
  const UINT msg = readOnly || !edit->Enabled() ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
  // Saved here and put back at the end, so that whatever the answering side sets does not stay in
  // the canvas's context.
  const TColorRef oldText = GetTextColor(dc), oldBack = GetBkColor(dc);
  const HWND own = edit->Handle();
  // GetParent of a window that is not a child would give its owner, so the child style is tested
  // first.
  const HWND parent = (GetWindowLong(own, GWL_STYLE) & WS_CHILD) ? GetParent(own) : 0;
  const LRESULT answer = parent ? SendMessage(parent, msg, WPARAM(dc), LPARAM(own))
                                : edit->Perform(CN_BASE + msg, WPARAM(dc), LPARAM(own));
  // The answer is used as yes or no; the colours are read back from the context.
  if (answer) {
    text = TColor(GetTextColor(dc));
    back = TColor(GetBkColor(dc));
  }
  SetTextColor(dc, oldText);
  SetBkColor(dc, oldBack);
}

}  // namespace

// The x of the text's start: the margin, less what is scrolled out, or the
// place the alignment gives a text narrower than the room.
Integer TCustomEdit::TextX(Integer position) {
  const std::vector<Integer>& xs = CaretXs().X;
  // Clamped against the table, whose last index is the end of the text.
  position = std::clamp(position, 0, Integer(xs.size()) - 1);
  Integer origin = kEditMargin + fLeftMargin - fScrollX;
  if (fAlignment != rtl::taLeftJustify) {
    const Integer room = ClientWidth() - 2 * kEditMargin - fLeftMargin - fRightMargin;
    const Integer width = xs.back();
    // With a room of 100 and a width of 40, right alignment starts 60 in and centring 30 in, and
    // the scroll offset plays no part. A text as wide as the room or wider keeps the left-aligned
    // origin and scrolls.
    if (width < room)
      origin = kEditMargin + fLeftMargin + (fAlignment == rtl::taRightJustify ? room - width : (room - width) / 2);
  }
  return origin + xs[size_t(position)];
}

// The reverse of TextX: the caret position nearest to an x in the client area, at a cluster edge.
Integer TCustomEdit::PositionAt(Integer x) {
  const std::vector<Integer>& xs = CaretXs().X;
  const Integer target = x - TextX(0);
  // The nearest position, the first of equals: the last one left of x (the
  // first of its run of equal positions) or the first one at or right of it.
  const auto right = std::lower_bound(xs.begin(), xs.end(), target);
  // The target is at or left of the text's start.
  if (right == xs.begin()) return 0;
  const auto left = std::lower_bound(xs.begin(), right, *(right - 1));
  // With positions 0, 5, 12 and 18, a target of 8 is 3 from 5 and 4 from 12 and gives index 1; a
  // target of 9 gives index 2. Equal distances go to the left one.
  const size_t at = right == xs.end() || target - *left <= *right - target ? size_t(left - xs.begin())
                                                                           : size_t(right - xs.begin());
  // Never inside a cluster: the edge nearer to x.
  const size_t start = rtl::ClusterBoundaryAtOrBefore(fText, at);
  if (start == at) return Integer(at);
  const size_t end = rtl::ClusterEndAfter(fText, start);
  return Integer(target - xs[start] <= xs[std::min(end, xs.size() - 1)] - target ? start : end);
}

void TCustomEdit::Paint() {
  TCanvas* c = Canvas();
  const TRect r = ClientRect();
  TColor textColour = Enabled() ? clWindowText : clGrayText, backColour = Enabled() ? fColor : clBtnFace;
  // The colours set above are the defaults, which stay when nobody answers.
  EditPaintColours(this, fReadOnly, c, textColour, backColour);
  c->Brush()->SetColor(backColour);
  c->FillRect(r);
  const Integer n = Integer(fText.size());
  const Integer height = c->TextHeight(u"Ag");
  const Integer y = (r.Height() - height) / 2;
  const bool focused = ShowsFocus();
  // Keep the caret in view.
  const Integer caret = CaretXs().X[size_t(std::clamp(fCaret, 0, n))];
  // One unit less than the text area, so the caret line still shows behind the last character.
  const Integer room = std::max(1, r.Width() - 2 * kEditMargin - fLeftMargin - fRightMargin - 1);
  // With the caret at 150 and a room of 100, the offset becomes 50 and the caret stands at the
  // right edge; the next line handles a caret to the left of the view. Both come before the
  // drawing, since TextX uses the offset.
  if (caret - fScrollX > room) fScrollX = caret - room;
  if (caret < fScrollX) fScrollX = caret;
  // A clear brush keeps the text output from painting over the background filled above.
  c->Brush()->SetStyle(bsClear);
  const TRect textArea(kEditMargin + fLeftMargin, 0, r.Right - kEditMargin - fRightMargin, r.Bottom);
  if (n == 0 && !focused && !fTextHint.empty()) {
    c->Font()->SetColor(clGrayText);
    c->TextRect(textArea, textArea.Left, y, fTextHint);
  } else {
    c->Font()->SetColor(textColour);
    DrawShown(c, textArea, y, 0, n);
  }
  if ((focused || !fHideSelection) && SelLength() > 0) {
    // The selection is cut to the text area, so it does not run into the margins when its ends are
    // scrolled out.
    const Integer x0 = std::max(TextX(SelStart()), textArea.Left);
    const Integer x1 = std::min(TextX(SelStart() + SelLength()), textArea.Right);
    const TRect sel(x0, y, x1, y + height);
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(focused ? clHighlight : clBtnFace);
    c->Font()->SetColor(focused ? clHighlightText : clWindowText);
    // The selected part is drawn a second time over the plain text, clipped to the selection and
    // from the same origin, so the characters cover each other exactly.
    DrawShown(c, sel, y, SelStart(), SelLength());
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
      .Handler(WM_LBUTTONUP, &TCustomEdit::WMLButtonUp)
      .Handler(WM_MBUTTONUP, &TCustomEdit::WMMButtonUp)
      .Handler(WM_MOUSEMOVE, &TCustomEdit::WMMouseMove)
      .Handler(WM_SETFOCUS, &TCustomEdit::WMFocusChanged)
      .Handler(WM_KILLFOCUS, &TCustomEdit::WMFocusChanged);
}

// =============================================================================
// [SECTION] Memo

namespace {

// The memo draws its own vertical bar, as wide as the list box's.
constexpr Integer kMemoScrollBarWidth = 17;

// Splits a text at its line breaks (CR LF, LF or CR).
std::vector<String> SplitLines(StringView text) {
  // Gives one line more than there are breaks, and so one empty line for an empty text: "a", CR
  // LF, "b", LF gives "a", "b" and "".
  std::vector<String> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'\r' && text[i] != u'\n') continue;
    lines.emplace_back(text.substr(start, i - start));
    // Steps over the LF of a CR LF, which would otherwise count as a second break.
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  lines.emplace_back(text.substr(start));
  return lines;
}

bool IsBreakAt(const String& text, Integer i) {
  // An index outside the text is simply no break, so callers may ask at the caret even when it
  // stands at the end.
  return i >= 0 && i < Integer(text.size()) && (text[size_t(i)] == u'\r' || text[size_t(i)] == u'\n');
}

// The length of the line break at `i` (2 for CR LF), 0 when none.
Integer BreakLength(const String& text, Integer i) {
  if (!IsBreakAt(text, i)) return 0;
  return (text[size_t(i)] == u'\r' && i + 1 < Integer(text.size()) && text[size_t(i) + 1] == u'\n') ? 2 : 1;
}

}  // namespace

// The memo's text is the one store of its lines; this cuts it up anew for each call. Just one
// empty line is taken off the end: "a" with two breaks after it gives "a" and "", and an empty
// text gives no lines.
std::vector<String> TMemoStrings::Split() const {
  std::vector<String> lines = SplitLines(fMemo->fText);
  // A final line break ends the last line; it starts no empty one.
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

// The reverse of Split: each line is closed by CR LF, the last one too. Other kinds of break are
// lost on the way, and a line that holds breaks of its own counts as several lines when split
// again.
void TMemoStrings::Join(const std::vector<String>& lines) {
  size_t length = 0;
  for (const String& line : lines) length += line.size() + 2;
  String text;
  text.reserve(length);
  for (const String& line : lines) text.append(line).append(u"\r\n");
  fMemo->SetText(text);
}

// Moves the lines collected during an update into the memo's text in one change. The methods that
// edit by index call it first, so their indexes cover the collected lines as well.
void TMemoStrings::Flush() {
  if (fPendingStarts.empty()) return;
  String pending;
  // Both buffers are emptied before the memo is touched: AppendText calls DropPending, and an
  // OnChange handler may come back to these lines. The local copies are out of reach of both.
  pending.swap(fPendingText);
  std::vector<size_t> starts;
  starts.swap(fPendingStarts);
  bool crlfOnly = false;
  // Whether the existing breaks are CR LF throughout decides the road: such a text is just added
  // to, another one is split and joined, which rewrites its breaks.
  const Integer before = CountLines(&crlfOnly);
  if (crlfOnly) {
    // Counted again when asked: the lines are not looked through for
    // breaks of their own here.
    AppendLines(pending, before, Integer(starts.size()), false);
    return;
  }
  std::vector<String> lines = Split();
  lines.reserve(lines.size() + starts.size());
  for (size_t k = 0; k < starts.size(); ++k) lines.emplace_back(PendingLine(pending, starts, k));
  Join(lines);
}

void TMemoStrings::AppendLines(String& piece, Integer before, Integer lines, bool plain) {
  const String& text = fMemo->fText;
  // A last line without a break is closed first; otherwise "b" added to "a" would make the one
  // line "ab".
  if (!text.empty() && text.back() != u'\n') piece.insert(0, u"\r\n");
  const size_t changes = fMemo->fTextChanges;
  fMemo->AppendText(piece);
  // The count follows unless OnChange changed the text again.
  if (plain && fMemo->fTextChanges == changes + 1) {
    fCount = before + lines;
    fCRLFOnly = true;
    fCountedAt = fMemo->fTextChanges;
  }
}

StringView TMemoStrings::PendingLine(const String& pending, const std::vector<size_t>& starts, size_t k) {
  // A line ends two units, its CR LF, before the next one starts. For "ab" and "cde" the starts
  // are 0 and 4 in 9 units, and the ends come out as 2 and 7.
  const size_t end = (k + 1 < starts.size() ? starts[k + 1] : pending.size()) - 2;
  return StringView(pending).substr(starts[k], end - starts[k]);
}

// For the places where the whole text is replaced: lines still waiting belong to the old text and
// must not turn up in the new one.
void TMemoStrings::DropPending() {
  fPendingText.clear();
  fPendingStarts.clear();
}

void TMemoStrings::SetUpdateState(bool updating) {
  // Nothing is needed when an update begins, as Add looks at UpdateCount itself; at its end the
  // collected lines go in.
  if (!updating) Flush();
}

// Counts the lines without building them and keeps the result until fTextChanges moves on. Lines
// still waiting are not included; GetCount adds them.
Integer TMemoStrings::CountLines(bool* crlfOnly) const {
  if (fCountedAt != fMemo->fTextChanges) {
    const String& text = fMemo->fText;
    const size_t n = text.size();
    Integer breaks = 0;
    bool crlf = true;
    for (size_t i = 0; i < n; ++i) {
      if (text[i] != u'\r' && text[i] != u'\n') continue;
      ++breaks;
      if (text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
      else crlf = false;
    }
    // As Split: a final line break (or an empty text) starts no line.
    const bool closed = n == 0 || text[n - 1] == u'\r' || text[n - 1] == u'\n';
    // "a", LF, "b" has one break and an open last line, which makes 2; with a break after "b" it
    // is two breaks and nothing open, again 2. An empty text has 0.
    fCount = breaks + (closed ? 0 : 1);
    fCRLFOnly = crlf;
    fCountedAt = fMemo->fTextChanges;
  }
  if (crlfOnly) *crlfOnly = fCRLFOnly;
  return fCount;
}

// Outside an update the line goes to the end of the text at once. Within one it is collected, and
// the text changes a single time, in Flush.
Integer TMemoStrings::Add(const String& s) {
  if (UpdateCount() == 0) {
    Flush();
    bool crlfOnly = false;
    // The count before the line is added is the index it gets.
    const Integer index = CountLines(&crlfOnly);
    // Joining the lines anew would write every break as CR LF: a text
    // with other breaks takes that road once; one already so joined
    // gets the line at its end, as the join would put it.
    if (!crlfOnly) return TStrings::Add(s);
    String piece;
    // Room for the line's own CR LF and for the one AppendLines may put in front.
    piece.reserve(s.size() + 4);
    piece.append(s).append(u"\r\n");
    // The next line asks for the count: it is kept when this one is plain.
    AppendLines(piece, index, 1, s.find_first_of(u"\r\n") == String::npos);
    return index;
  }
  // The number of lines in front of the collected ones is fixed with the first of them and used
  // for their indexes until they are flushed.
  if (fPendingStarts.empty()) fPendingAfter = CountLines();
  fPendingStarts.push_back(fPendingText.size());
  fPendingText.append(s).append(u"\r\n");
  // With 3 lines in the memo, the first collected line gets index 3 and the second 4.
  return fPendingAfter + Integer(fPendingStarts.size()) - 1;
}

Integer TMemoStrings::GetCount() const { return CountLines() + Integer(fPendingStarts.size()); }

// A line still waiting is read from the buffer without a flush, so reading it changes no text and
// fires no event.
String TMemoStrings::Get(Integer index) const {
  if (!fPendingStarts.empty() && index >= fPendingAfter && index < fPendingAfter + Integer(fPendingStarts.size()))
    return String(PendingLine(fPendingText, fPendingStarts, size_t(index - fPendingAfter)));
  const std::vector<String> lines = Split();
  if (index < 0 || index >= Integer(lines.size()))
    throw rtl::EListError(rtl::Format(u"List index out of bounds (%d)", {index}));
  return lines[size_t(index)];
}

void TMemoStrings::Put(Integer index, const String& s) {
  Flush();
  std::vector<String> lines = Split();
  if (index < 0 || index >= Integer(lines.size()))
    throw rtl::EListError(rtl::Format(u"List index out of bounds (%d)", {index}));
  lines[size_t(index)] = s;
  Join(lines);
}

void TMemoStrings::Insert(Integer index, const String& s) {
  Flush();
  std::vector<String> lines = Split();
  // An index equal to the count is allowed and puts the line at the end.
  if (index < 0 || index > Integer(lines.size()))
    throw rtl::EListError(rtl::Format(u"List index out of bounds (%d)", {index}));
  lines.insert(lines.begin() + index, s);
  Join(lines);
}

void TMemoStrings::Delete(Integer index) {
  Flush();
  std::vector<String> lines = Split();
  if (index < 0 || index >= Integer(lines.size()))
    throw rtl::EListError(rtl::Format(u"List index out of bounds (%d)", {index}));
  lines.erase(lines.begin() + index);
  Join(lines);
}

void TMemoStrings::Clear() {
  // Dropped before the text is set, so the waiting lines do not come back with a later flush.
  DropPending();
  fMemo->SetText(u"");
}

String TMemoStrings::GetTextStr() const {
  // The waiting lines belong to the text that is asked for, so even this const read puts them in
  // first, which can fire OnChange.
  const_cast<TMemoStrings*>(this)->Flush();
  return fMemo->fText;
}

void TMemoStrings::SetTextStr(const String& value) {
  DropPending();
  fMemo->SetText(value);
}

// The lines object is owned by the memo and deleted in its destructor. It keeps no text of its own
// apart from lines waiting for the end of an update.
TCustomMemo::TCustomMemo(TComponent* owner) : TCustomEdit(owner), fLines(new TMemoStrings(this)) {
  fControlStyle.Exclude(csFixedHeight);
  fControlStyle.Exclude(csSetCaption);
  // Makes the paste code in TCustomEdit keep line breaks instead of stopping at the first one.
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

// Copies the lines over; the memo keeps its own list and not the one passed in.
void TCustomMemo::SetLines(rtl::TStrings* value) { fLines->Assign(value); }

void TCustomMemo::SetWordWrap(bool value) {
  if (fWordWrap == value) return;
  fWordWrap = value;
  // The caret is never -1, so the next Paint sees a difference and scrolls it back into view after
  // the lines have been broken anew.
  fLastCaret = -1;
  Invalidate();
}

void TCustomMemo::SetScrollBars(TScrollStyle value) {
  if (fScrollBars == value) return;
  fScrollBars = value;
  fLastCaret = -1;
  Invalidate();
}

void TCustomMemo::AppendText(StringView piece) {
  // Flush has taken its lines out of the buffer before it gets here, so they are not lost; lines
  // still waiting at a direct call are dropped, as when a text is set.
  fLines->DropPending();
  AppendAsSetText(piece);
  // The append leaves the caret at 0, so the view goes back to the top as well.
  fTopLine = 0;
  fLastCaret = -1;
  Perform(CM_TEXTCHANGED);
}

TRect TCustomMemo::TextArea() {
  TRect r = ClientRect();
  r.Inflate(-2, -1);
  // The inflate has already taken 2 off the right side, so they are given back: a client width of
  // 100 gives 98 and then 83, which is exactly where the 17 wide bar begins.
  if (fScrollBars == TScrollStyle::ssVertical || fScrollBars == TScrollStyle::ssBoth) r.Right = std::max(r.Left, r.Right - kMemoScrollBarWidth + 2);
  return r;
}

// Breaks the text into the lines that are drawn, each a start and a length in fText, and keeps
// them until text, width, font or wrapping change. The result has at least one line, even for an
// empty text. The reference is good until a later call rebuilds the list.
const std::vector<TCustomMemo::TShownLine>& TCustomMemo::ShownLines() {
  const String& text = fText;
  const Integer width = std::max<Integer>(1, TextArea().Width());
  const std::shared_ptr<const TFontInstance>& font = Canvas()->RequiredHandle()->FontInstance();
  TShownCache& cache = fShown;
  if (cache.TextChanges == fTextChanges && cache.Width == width && cache.Font == font && cache.WordWrap == fWordWrap)
    return cache.Lines;
  cache.TextChanges = fTextChanges;
  cache.Width = width;
  cache.Font = font;
  cache.WordWrap = fWordWrap;
  std::vector<TShownLine>& result = cache.Lines;
  result.clear();
  std::vector<Integer> xs;
  Integer start = 0;
  const Integer n = Integer(text.size());
  // Unlike Split, a final break does start an empty line here, because the caret can stand on it:
  // "a" with CR LF gives {0, 1} and {3, 0}.
  while (true) {
    Integer end = start;
    while (end < n && !IsBreakAt(text, end)) ++end;
    // One line of the text: [start, end).
    Integer from = start;
    if (!fWordWrap || from == end) {
      result.push_back({from, end - from});
    } else {
      // The whole line of the text is measured once, and each piece's width is the difference of
      // two positions.
      CaretPositions(*font, StringView(text).substr(size_t(start), size_t(end - start)), xs);
      const auto x = [&](Integer position) { return xs[size_t(position - start)]; };
      while (from < end) {
        // The longest run from `from` that fits, broken after a blank
        // when there is one.
        Integer fit = from;
        while (fit < end) {
          const Integer next = std::min(end, Integer(rtl::ClusterEndAfter(text, size_t(fit))));
          if (x(next) - x(from) > width) break;
          fit = next;
        }
        if (fit == end) {
          result.push_back({from, end - from});
          break;
        }
        // One cluster wider than the area.
        if (fit == from) fit = std::min(end, Integer(rtl::ClusterEndAfter(text, size_t(from))));
        Integer cut = fit;
        // In "hello world" with room for 8 characters, the blank before position 6 is found and
        // the lines are "hello " and "world". Without a blank the cut stays at the last cluster
        // that fits.
        for (Integer k = fit; k > from; --k)
          if (text[size_t(k - 1)] == u' ' || text[size_t(k - 1)] == u'\t') {
            cut = k;
            break;
          }
        // The blank stays at the end of its line, so wrapped pieces follow each other without a
        // gap and each position belongs to a line.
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
  // The last line that starts at or before the position.
  const auto after = std::upper_bound(lines.begin(), lines.end(), position,
                                      [](Integer p, const TShownLine& l) { return p < l.Start; });
  return after == lines.begin() ? 0 : Integer(after - lines.begin()) - 1;
}

// Positions measured from the line's own start, Length + 1 of them.
std::vector<Integer> TCustomMemo::LineXs(const TShownLine& line) {
  std::vector<Integer> xs;
  CaretPositions(*Canvas()->RequiredHandle()->FontInstance(),
                 StringView(fText).substr(size_t(line.Start), size_t(line.Length)), xs);
  return xs;
}

Integer TCustomMemo::NearestInLine(const TShownLine& line, Integer x) {
  const std::vector<Integer> xs = LineXs(line);
  // Among the cluster edges of the line only.
  Integer best = 0, bestDistance = 0x7FFFFFFF;
  for (Integer k = 0; k < Integer(xs.size());) {
    // Strictly less, so of two equally near edges the first one wins.
    if (std::abs(xs[size_t(k)] - x) < bestDistance) {
      bestDistance = std::abs(xs[size_t(k)] - x);
      best = k;
    }
    // The end of the line has been looked at and is the last candidate; a step from here would
    // lead into the break or the next line.
    if (k == line.Length) break;
    k = std::min(line.Length, Integer(rtl::ClusterEndAfter(fText, size_t(line.Start + k))) - line.Start);
  }
  return line.Start + best;
}

Integer TCustomMemo::VisibleLineCount() {
  // Whole lines only: a height of 87 with lines of 13 gives 6. At least 1, so the paging and
  // scrolling sums never work with an empty page.
  return std::max<Integer>(1, TextArea().Height() / std::max<Integer>(1, Canvas()->TextHeight(u"Ag")));
}

// Counts lines of the text, not the wrapped ones on screen: Y is the number of breaks before the
// caret and X the units since the last of them, both from 0.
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
  // Goes forward over value.Y breaks. When the text has fewer, it stops at the end of the text and
  // the caret goes there.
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
  // X is held within the line, so too large a value ends up before its break and not on the next
  // line.
  Move(std::min(i + std::max(0, value.X), end), false);
}

void TCustomMemo::ScrollBy(Integer lines) {
  const Integer total = Integer(ShownLines().size());
  // The last possible top still fills the view: 20 lines with 6 visible stop at 14. The caret does
  // not move with the view.
  const Integer top = std::clamp(fTopLine + lines, 0, std::max(0, total - VisibleLineCount()));
  if (top == fTopLine) return;
  fTopLine = top;
  Invalidate();
}

void TCustomMemo::ScrollToCaret() {
  const std::vector<TShownLine>& lines = ShownLines();
  const Integer line = LineOf(lines, fCaret);
  const Integer visible = VisibleLineCount();
  if (line < fTopLine) fTopLine = line;
  if (line >= fTopLine + visible) fTopLine = line - visible + 1;
  // The text may have become shorter than the old top line, so that is brought back into the list.
  fTopLine = std::clamp(fTopLine, 0, std::max(0, Integer(lines.size()) - 1));
}

Integer TCustomMemo::PositionAtPoint(TPoint p) {
  const std::vector<TShownLine>& lines = ShownLines();
  const TRect area = TextArea();
  const Integer h = std::max<Integer>(1, Canvas()->TextHeight(u"Ag"));
  // A point above or below the text gives a line number outside the list; it is clamped, so a drag
  // beyond the edges ends on the first or last line.
  const Integer line = std::clamp(fTopLine + (p.Y - area.Top) / h, 0, Integer(lines.size()) - 1);
  return NearestInLine(lines[size_t(line)], p.X - area.Left);
}

// Takes the keys that need the memo's lines and sets key to 0 when one is dealt with, so it is not
// handled a second time. Keys left as they are go on to the edit's own handling.
void TCustomMemo::KeyDown(Word& key, TShiftState shift) {
  TCustomEdit::KeyDown(key, shift);
  if (key == 0) return;
  const bool extend = shift.Contains(ssShift);
  const bool ctrl = shift.Contains(ssCtrl);
  const Integer n = Integer(fText.size());
  switch (key) {
    case VK_LEFT:
      if (ctrl) Move(WordStartBefore(fCaret), extend);
      else if (!extend && SelLength() > 0) Move(SelStart(), false);
      else Move(ClusterBefore(fCaret), extend);  // CR LF is one cluster
      break;
    case VK_RIGHT:
      if (ctrl) Move(WordStartAfter(fCaret), extend);
      else if (!extend && SelLength() > 0) Move(SelStart() + SelLength(), false);
      else Move(ClusterAfter(fCaret), extend);
      break;
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT: {
      const std::vector<TShownLine>& lines = ShownLines();
      const Integer line = LineOf(lines, fCaret);
      const TShownLine& l = lines[size_t(line)];
      // The x that Up and Down aim for is taken at the first such key and kept, so passing through
      // a short line does not pull the caret to the left for good. Minus one means none is set.
      if (fDesiredX < 0) fDesiredX = LineXs(l)[size_t(std::clamp(fCaret - l.Start, 0, l.Length))];
      // A page is one line less than the view, so one line stays visible as a link between the two
      // pages.
      const Integer step = (key == VK_UP || key == VK_DOWN) ? 1 : std::max<Integer>(1, VisibleLineCount() - 1);
      const Integer target = std::clamp(line + ((key == VK_UP || key == VK_PRIOR) ? -step : step), 0,
                                        Integer(lines.size()) - 1);
      const Integer best = NearestInLine(lines[size_t(target)], fDesiredX);
      const Integer desired = fDesiredX;
      Move(best, extend);
      fDesiredX = desired;
      key = 0;
      // Returns past the end of the method, where fDesiredX is reset; the keys that leave the
      // switch by break do reset it.
      return;
    }
    case VK_HOME:
    case VK_END: {
      if (ctrl) {
        Move(key == VK_HOME ? 0 : n, extend);
        break;
      }
      const std::vector<TShownLine>& lines = ShownLines();
      const TShownLine l = lines[size_t(LineOf(lines, fCaret))];
      // Home and End work on the line as shown, so in a wrapped text they go to the edges of the
      // piece and not of the whole text line.
      Move(key == VK_HOME ? l.Start : l.Start + l.Length, extend);
      break;
    }
    case VK_DELETE:
      // Just the case of a break right after the caret is dealt with here. Otherwise key stays set
      // and the edit's own Delete does the work.
      if (extend || ReadOnly() || SelLength() > 0 || !BreakLength(fText, fCaret)) return;
      if (!CanModifyText()) break;
      // Selects the whole break, both units of a CR LF, for Replace to remove.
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
      // The edit's handler would drop both as control characters, so they are put in here. Enter
      // becomes CR LF, the break the lines object writes as well.
      if (ch == u'\r' || ch == u'\t') {
        if (ReadOnly() || (ch == u'\r' && !fWantReturns) || (ch == u'\t' && !fWantTabs) || !CanModifyText()) return;
        Replace(ch == u'\r' ? StringView(u"\r\n") : StringView(u"\t"), true);
        return;
      }
      if (ch == u'\b' && GetKeyState(VK_CONTROL) >= 0 && !ReadOnly() && SelLength() == 0 && fCaret > 0 &&
          IsBreakAt(fText, fCaret - 1)) {
        if (!CanModifyText()) return;
        // A CR LF before the caret goes as one: with the caret at 5 and the break at 3 and 4, the
        // anchor becomes 3. A single CR or LF takes one unit.
        fAnchor = fCaret >= 2 && fText.compare(size_t(fCaret - 2), 2, u"\r\n") == 0 ? fCaret - 2 : fCaret - 1;
        Replace(u"", true);
        return;
      }
      break;
    }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
      // Lines still waiting are put in first, so that the text and its length agree with what
      // Lines reports; the base class then answers.
      fLines->Flush();
      break;
    case WM_SETTEXT:
      // A new text replaces the waiting lines too, so they are dropped and not flushed.
      fLines->DropPending();
      TCustomEdit::DefaultHandler(message);
      fTopLine = 0;
      fLastCaret = -1;
      return;
    case EM_GETLINECOUNT:
      message.Result = Integer(ShownLines().size());
      return;
    case EM_LINEFROMCHAR:
      // These line messages count lines as shown, wrapped pieces included. A negative position
      // asks for the caret's line.
      message.Result = LineOf(ShownLines(), NativeInt(message.WParam) < 0 ? fCaret : Integer(message.WParam));
      return;
    case EM_LINEINDEX: {
      const std::vector<TShownLine>& lines = ShownLines();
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
      // Just the direction of the wheel counts: a positive turn scrolls up three lines, whatever
      // its size.
      ScrollBy(SmallInt(HiWord(message.WParam)) > 0 ? -3 : 3);
      message.Result = 1;
      return;
    case WM_SIZE:
      // A new width can break the lines differently, so the next Paint looks for the caret again.
      fLastCaret = -1;
      Invalidate();
      break;
    default:
      break;
  }
  TCustomEdit::DefaultHandler(message);
}

// Handles single and double clicks alike. A press on the scroll bar's strip scrolls; one elsewhere
// places the caret by line and x.
void TCustomMemo::WMLButtonDownMemo(TMessage& m) {
  if (!Focused() && CanFocus()) SetFocus();
  const TPoint p(XFromLParam(m.LParam), YFromLParam(m.LParam));
  if ((fScrollBars == TScrollStyle::ssVertical || fScrollBars == TScrollStyle::ssBoth) && p.X >= ClientWidth() - kMemoScrollBarWidth) {
    const Integer h = ClientHeight();
    const Integer page = std::max<Integer>(1, VisibleLineCount() - 1);
    // The squares at the top and bottom of the strip scroll by one line. Between them, the upper
    // half goes back a page and the lower half goes forward one.
    if (p.Y < kMemoScrollBarWidth) ScrollBy(-1);
    else if (p.Y >= h - kMemoScrollBarWidth) ScrollBy(1);
    else ScrollBy(p.Y < h / 2 ? -page : page);
    m.Result = 0;
    // Leaves without the base handler, so the button does not count as held on the text and moving
    // the mouse selects nothing.
    return;
  }
  Move(PositionAtPoint(p), GetKeyState(VK_SHIFT) < 0);
  fDesiredX = -1;
  // Calls TWinControl's handler and not TCustomEdit's, which would place the caret again as if the
  // text were a single line.
  TWinControl::WMLButtonDown(m);
}

void TCustomMemo::WMMouseMoveMemo(TMessage& m) {
  if (fControlState.Contains(csLButtonDown))
    Move(PositionAtPoint(TPoint(XFromLParam(m.LParam), YFromLParam(m.LParam))), true);
  TControl::WMMouseMove(m);
}

void TCustomMemo::RegisterMessages() {
  // The double click is bound to the press handler, so the edit's selection of a word is replaced
  // here. Messages not named, such as the button's release and the focus changes, stay with the
  // edit's handlers.
  RegisterMessageHandlers<TCustomMemo, TCustomEdit>()
      .Handler(WM_LBUTTONDOWN, &TCustomMemo::WMLButtonDownMemo)
      .Handler(WM_LBUTTONDBLCLK, &TCustomMemo::WMLButtonDownMemo)
      .Handler(WM_MOUSEMOVE, &TCustomMemo::WMMouseMoveMemo);
}

void TCustomMemo::Paint() {
  TCanvas* c = Canvas();
  const TRect r = ClientRect();
  TColor textColour = Enabled() ? clWindowText : clGrayText, backColour = Enabled() ? fColor : clBtnFace;
  EditPaintColours(this, ReadOnly(), c, textColour, backColour);
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(backColour);
  c->FillRect(r);
  const TRect area = TextArea();
  const Integer h = std::max<Integer>(1, c->TextHeight(u"Ag"));
  const std::vector<TShownLine>& lines = ShownLines();
  // Follows the caret only after it moved, the length changed or fLastCaret was reset. On other
  // paints the view stays where the wheel or the scroll bar put it, even with the caret out of
  // sight.
  if (fCaret != fLastCaret || fText.size() != fLastLength) {
    ScrollToCaret();
    fLastCaret = fCaret;
    fLastLength = fText.size();
  }
  const bool focused = ShowsFocus();
  const Integer caretLine = LineOf(lines, fCaret);
  const Integer selStart = SelStart(), selEnd = SelStart() + SelLength();
  Integer y = area.Top;
  for (Integer i = fTopLine; i < Integer(lines.size()) && y < area.Bottom; ++i, y += h) {
    const TShownLine& l = lines[size_t(i)];
    const String shown = ShownPart(l.Start, l.Length);
    const StringView text = shown;
    Integer x = area.Left;
    if (Alignment() != rtl::taLeftJustify) {
      // Alignment is worked out line by line; a line wider than the area starts at its left edge.
      const Integer free = area.Width() - c->TextWidth(text);
      if (free > 0) x += Alignment() == rtl::taRightJustify ? free : free / 2;
    }
    c->Brush()->SetStyle(bsClear);
    c->Font()->SetColor(textColour);
    c->TextRect(area, x, y, text);
    // The part of the selection on this line: for a line from 6 to 11 and a selection from 3 to 8
    // it is 6 to 8. When a is not less than b the line has none.
    const Integer a = std::max(selStart, l.Start), b = std::min(selEnd, l.Start + l.Length);
    if ((focused || !HideSelection()) && a < b) {
      const Integer x0 = x + c->TextWidth(text.substr(0, size_t(a - l.Start)));
      const Integer x1 = x + c->TextWidth(text.substr(0, size_t(b - l.Start)));
      c->Brush()->SetStyle(bsSolid);
      c->Brush()->SetColor(focused ? clHighlight : clBtnFace);
      c->Font()->SetColor(focused ? clHighlightText : clWindowText);
      // Drawn over the plain text from the x where the selected part begins and clipped to the
      // area, as in the edit's Paint.
      c->TextRect(TRect(std::max(x0, area.Left), y, std::min(x1, area.Right), y + h), x0, y,
                  text.substr(size_t(a - l.Start), size_t(b - a)));
    }
    if (focused && i == caretLine) {
      const Integer cx = x + c->TextWidth(text.substr(0, size_t(std::clamp(fCaret - l.Start, 0, l.Length))));
      c->Pen()->SetColor(clWindowText);
      c->MoveTo(cx, y);
      c->LineTo(cx, y + h);
    }
  }
  if (fScrollBars == TScrollStyle::ssVertical || fScrollBars == TScrollStyle::ssBoth) {
    TScrollInfo info;
    // The range is given in lines and includes its last value, so it ends at the count less one.
    // The page size is the number of whole lines in view.
    info.nMax = std::max(0, Integer(lines.size()) - 1);
    info.nPage = UINT(std::max(0, VisibleLineCount()));
    info.nPos = fTopLine;
    DrawScrollBar(c->Handle(), LayoutScrollBar(TRect(r.Right - kMemoScrollBarWidth, 0, r.Right, r.Bottom), true, info),
                  Enabled(), -1);
  }
}

}  // namespace vcl
