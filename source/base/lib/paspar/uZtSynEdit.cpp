// The script editor.
#include "base/lib/paspar/uZtSynEdit.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/rtl/RtlLocale.h"
#include "platform/rtl/RtlTypInfo.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclMessages.h"
#include "platform/vcl/VclShortCuts.h"
#include "zt/zcl/uZCLListBox.h"
#include "zt/zcl/uZtDataLinks.h"
#include "zt/zcl/uZtEdit.h"
#include "zt/zcl/uZtLabel.h"
#include "zt/zvcl/uZtListBox.h"

namespace zt {

using namespace vcl;

namespace {

// The last parameter hint of the process (user-interface thread only).
String gZtSynEditHintName;
Integer gZtSynEditHintLine = 0;

constexpr rtl::Char kZtSynEditFindNext = u'\x01';

bool ZtSynEditIsAsciiIdent(rtl::Char c) {
  return c == u'_' || (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool ZtSynEditIsNameChar(rtl::Char c) {
  return ZtSynEditIsAsciiIdent(c) || c == u'.' || c == u'[' || c == u']' || c == u'<' || c == u'>';
}

// Shift, Ctrl, Alt and the Windows keys, also by their left and right codes
// (as the X11 layer reports them): letting one go types nothing.
bool ZtSynEditIsModifierKey(Word key) {
  return key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU || (key >= VK_LSHIFT && key <= VK_RMENU) ||
         key == VK_LWIN || key == VK_RWIN;
}

}  // namespace

String ZtSynEditLastHintName() { return gZtSynEditHintName; }
Integer ZtSynEditLastHintLine() { return gZtSynEditHintLine; }

// =============================================================================
// [SECTION] The search panel

TZtSynEditSearchPanel::TZtSynEditSearchPanel(TComponent* AOwner) : TZtPanel(AOwner) {
  SetCaption(u"");
  SetHeight(0);
  SetAlign(alBottom);
  lblFind = new TZtLabel(this);
  lblFind->SetParent(this);
  lblFind->SetBounds(16, 8, 50, 13);
  lblFind->SetCaption(SZtSynEditFind);
  lblDescription = new TZtLabel(this);
  lblDescription->SetParent(this);
  lblDescription->SetBounds(180, 8, 258, 13);
  lblDescription->SetCaption(SZtSynEditSearchHelp);
  edSearchEdit = new TZtEdit(this);
  edSearchEdit->SetParent(this);
  edSearchEdit->SetBounds(70, 4, 100, 21);
  edSearchEdit->SetTabStop(false);
  edSearchEdit->SetEnabled(false);
  edSearchEdit->SetTabOrder(0);
}

void TZtSynEditSearchPanel::ShowSearchText(const String& AText) { edSearchEdit->SetText(AText); }

// =============================================================================
// [SECTION] Creation, properties, timer

TZtCustomSynEdit::TZtCustomSynEdit(TComponent* AOwner) : TZALSynEdit(AOwner) {
  if (Designing()) return;
  fISComplProp = new TZtSynCompletionProposal(nullptr);
  fISComplProp->SetEditor(this);
  fISComplProp->OnExecute = rtl::MethodOf<&TZtCustomSynEdit::ParamHint>(this);
  fISComplProp->SetDefaultType(ctParams);
  fISComplProp->SetOptions({scoLimitToMatchedText, scoUseBuiltInTimer});
  fISComplProp->SetEndOfTokenChr(u"()[]. ");
  fISComplProp->SetTriggerChars(u"(");
  fISComplProp->SetShortCut(vcl::ShortCut(VK_SPACE, {ssCtrl, ssShift}));
  fCodeCompletionForm = new TZtCodeComplForm(this);
  fCodeCompletionForm->OnCompletion = rtl::MethodOf<&TZtCustomSynEdit::InsertCompletion>(this);
  fCodeCompletionForm->SetOnGetUsesStreamEvent([this](const String& aModuleName, rtl::TStrings* aStream) {
    if (OnGetUsesStreamEvent && !Designing()) OnGetUsesStreamEvent(fCodeCompletionForm, aModuleName, aStream);
  });
  fSearchPanel = new TZtSynEditSearchPanel(this);
}

TZtCustomSynEdit::~TZtCustomSynEdit() {
  HideCompletionForm();
  if (fISenceTimer) fISenceTimer->SetEnabled(false);
  delete fISenceTimer;
  fISenceTimer = nullptr;
  delete fISComplProp;
  fISComplProp = nullptr;
}

void TZtCustomSynEdit::SetCodeCompletion(bool value) {
  fCodeCompletion = value;
  StopTimer();
}

void TZtCustomSynEdit::SetParamCompletion(bool value) {
  fParamCompletion = value;
  StopTimer();
}

void TZtCustomSynEdit::SetISenceDelay(Integer value) {
  fISenceDelay = value;
  StopTimer();
}

bool TZtCustomSynEdit::FormShowing() const { return fCodeCompletionForm && fCodeCompletionForm->Visible(); }

void TZtCustomSynEdit::HideCompletionForm() {
  if (fCodeCompletionForm) fCodeCompletionForm->Hide();
}

bool TZtCustomSynEdit::DoFilliSense() {
  if (!OnFilliSense || Designing() || !fCodeCompletionForm) return true;
  // The same text again: refused again, no need to ask.
  if (fCollectorFull && ChangeStamp() == fCollectorFullStamp) return false;
  try {
    OnFilliSense(fCodeCompletionForm);
  } catch (const EQDTooManyEntities&) {
    const bool said = fCollectorFull;
    fCollectorFull = true;
    fCollectorFullStamp = ChangeStamp();
    fCodeCompletionForm->ListBox()->Items()->Clear();
    if (!said) throw;
    return false;
  }
  fCollectorFull = false;
  return true;
}

void TZtCustomSynEdit::StartTimer() {
  if (!fCompletionEnabled || !(fCodeCompletion || fParamCompletion) || Designing()) return;
  if (!fISenceTimer) {
    fISenceTimer = new TTimer(nullptr);
    fISenceTimer->SetEnabled(false);
    fISenceTimer->SetOnTimer(rtl::MethodOf<&TZtCustomSynEdit::TimerFired>(this));
  }
  fISenceTimer->SetInterval(Cardinal(std::max<Integer>(1, fISenceDelay)));
  fISenceTimer->SetEnabled(true);
}

void TZtCustomSynEdit::StopTimer() {
  if (!fISenceTimer) return;
  fISenceTimer->SetEnabled(false);
  if (!(fCompletionEnabled && (fCodeCompletion || fParamCompletion))) {
    delete fISenceTimer;
    fISenceTimer = nullptr;
  }
}

void TZtCustomSynEdit::TimerFired(rtl::TObject*) {
  if (Designing()) return;
  fISenceTimer->SetEnabled(false);
  if (fCodeCompletion) ShowCodeCompletion();
}

void TZtCustomSynEdit::WndProc(TMessage& message) {
  if (message.Msg == CM_VISIBLECHANGED) HideCompletionForm();
  TZALSynEdit::WndProc(message);
}

void TZtCustomSynEdit::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  TZALSynEdit::MouseDown(button, shift, x, y);
  HideCompletionForm();
}

// =============================================================================
// [SECTION] Keys

void TZtCustomSynEdit::KeyDown(Word& key, TShiftState shift) {
  const bool escape = key == VK_ESCAPE;
  if (key < fChordKeys.size()) fChordKeys[key] = shift.Contains(ssCtrl) || shift.Contains(ssAlt);
  HandleKeyDown(key, shift);
  fEscapeTaken = escape && key == 0;
}

void TZtCustomSynEdit::HandleKeyDown(Word& key, TShiftState shift) {
  StopTimer();
  // A Ctrl+Space that typed no character leaves nothing to swallow for
  // the keys after it.
  fClearKey = false;
  const TShiftState mods = shift * TShiftState{ssShift, ssCtrl, ssAlt};
  if (fCompletionEnabled && !Designing() && FormShowing()) {
    TZCLListBox* list = fCodeCompletionForm->ListBox();
    const Integer page = Integer(std::lround(double(list->Height()) / ZtCodeComplRowHeight));
    const Integer last = list->Items()->Count() - 1;
    const auto select = [&](Integer index) { list->SetItemIndex(std::clamp<Integer>(index, 0, std::max(0, last))); };
    bool consumed = true;
    switch (key) {
      case VK_DOWN: select(list->ItemIndex() + 1); break;
      case VK_NEXT: select(list->ItemIndex() + page); break;
      case VK_UP:
        if (list->ItemIndex() <= 0) HideCompletionForm();
        else select(list->ItemIndex() - 1);
        break;
      case VK_PRIOR: select(list->ItemIndex() - page); break;
      case VK_RETURN: fCodeCompletionForm->DoCompletion(); break;
      case VK_ESCAPE: HideCompletionForm(); break;
      default: consumed = false;
    }
    if (consumed) {
      key = 0;
      return;
    }
  }
  fCtrlSpace = mods == TShiftState{ssCtrl} && key == VK_SPACE;
  if (fCtrlSpace) fClearKey = true;
  if (fFastSearch && !Designing() && fSearchPanel) {
    if (fIncrementalSearching) {
      switch (key) {
        case VK_CANCEL:
        case VK_RETURN:
        case VK_ESCAPE:
        case VK_END:
        case VK_HOME:
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
          EndSearch();
          if (key == VK_ESCAPE) key = 0;
          break;
        default: break;
      }
    }
    const bool ctrlE = mods == TShiftState{ssCtrl} && key == u'E';
    if (key != 0 && ((mods == TShiftState{ssCtrl} && key == VK_F3 && !fSearchText.empty()) ||
                     (fIncrementalSearching && !ctrlE))) {
      // A remembered search goes on where the panel shows.
      if (!fSearchPanel->Parent() && Parent()) fSearchPanel->SetParent(Parent());
      fSearchPanel->SetHeight(27);
      fIncrementalSearching = true;
    }
    if (fIncrementalSearching && (key == VK_BACK || key == VK_F3)) {
      const bool findNext = key == VK_F3;
      key = 0;
      if (findNext) {
        rtl::Char next = kZtSynEditFindNext;
        KeyPress(next);
      }
    }
    if (ctrlE) {
      if (Parent()) fSearchPanel->SetParent(Parent());
      fSearchPanel->SetHeight(27);
      fIncrementalSearching = true;
      fSearchText.clear();
      fSearchPanel->ShowSearchText(fSearchText);
      key = 0;
    }
  }
  if (key == 0) return;
  TZALSynEdit::KeyDown(key, shift);
}

void TZtCustomSynEdit::EndSearch() {
  fIncrementalSearching = false;
  if (!fSearchPanel) return;
  fSearchPanel->SetHeight(0);
  fSearchPanel->SetParent(nullptr);
}

// The search reads the lines where they stand, a window of them upper-cased
// at a time, from the position on: a step costs the distance to the match
// (or to the end when there is none), not a copy of the text. A needle holds
// no line break (control characters are not searched for), so a match lies
// within one line.
bool TZtCustomSynEdit::FindFrom(const String& aNeedle, TBufferCoord& aPos, bool aAfter) const {
  constexpr size_t kWindow = 1 << 16;
  const Integer count = Lines()->Count();
  const auto isPair = [](StringView s, size_t i) {
    return i > 0 && i < s.size() && s[i - 1] >= 0xD800 && s[i - 1] <= 0xDBFF && s[i] >= 0xDC00 && s[i] <= 0xDFFF;
  };
  for (Integer line = std::max<Integer>(1, aPos.Line); line <= count; ++line) {
    const StringView text = LineView(line);
    size_t from = 0;
    if (line == aPos.Line) {
      from = size_t(std::clamp<Integer>(aPos.Char - 1, 0, Integer(text.size()))) + (aAfter ? 1 : 0);
      if (from > text.size()) continue;
    }
    while (from + aNeedle.size() <= text.size()) {
      // A window never parts a surrogate pair at either end; a match starts
      // at `from` or after it.
      const size_t begin = isPair(text, from) ? from - 1 : from;
      size_t end = std::min(text.size(), from + kWindow + aNeedle.size());
      if (isPair(text, end)) ++end;
      const String window = rtl::AnsiUpperCase(text.substr(begin, end - begin));
      const size_t at = window.find(aNeedle, from - begin);
      if (at != String::npos) {
        aPos = {Integer(begin + at) + 1, line};
        return true;
      }
      if (end == text.size()) break;
      from = end - std::min(end - from, aNeedle.size() - 1);
    }
  }
  return false;
}

// One step of the incremental search with a typed character (Backspace,
// the find-next character or any other).
void TZtCustomSynEdit::SearchStep(rtl::Char key) {
  const bool findNext = key == kZtSynEditFindNext;
  // Other control characters (those of Ctrl+letters) search for nothing.
  if (key < 0x20 && key != u'\b' && !findNext) return;
  if (key == u'\b') {
    if (fSearchText.size() < 2) fSearchText.clear();
    else fSearchText.pop_back();
  } else if (!findNext) {
    fSearchText += key;
  }
  bool found = false;
  if (!fSearchText.empty()) {
    try {
      TBufferCoord b = SelAvail() ? BlockBegin() : CaretXY();
      if (FindFrom(rtl::AnsiUpperCase(fSearchText), b, findNext)) {
        const TBufferCoord e{b.Char + Integer(fSearchText.size()), b.Line};
        SetCaretAndSelection(e, b, e);
        found = true;
      }
    } catch (const rtl::Exception&) {
      found = false;
    }
  }
  if (!found && !findNext && key != u'\b' && !fSearchText.empty()) fSearchText.pop_back();
  if (fSearchPanel) fSearchPanel->ShowSearchText(fSearchText);
}

void TZtCustomSynEdit::KeyPress(rtl::Char& key) {
  if (fFastSearch && !Designing() && fIncrementalSearching) {
    SearchStep(key);
    key = 0;
  }
  if (fClearKey && key != 0) {
    fClearKey = false;
    key = 0;
  }
  // The Escape that closed the list or the hint, or ended the search, goes
  // no further; any other reaches the data-aware editor, which brings the
  // field's text back.
  if (key == u'\x1B' && std::exchange(fEscapeTaken, false)) key = 0;
  if (key == 0) return;
  TZALSynEdit::KeyPress(key);
}

void TZtCustomSynEdit::KeyUp(Word& key, TShiftState shift) {
  const Word released = key;
  if (fCompletionEnabled && !Designing() && !fIncrementalSearching && key != VK_PRIOR && key != VK_NEXT &&
      key != VK_UP && key != VK_DOWN) {
    StopTimer();
    const TShiftState mods = shift * TShiftState{ssShift, ssCtrl, ssAlt};
    // Only typing opens the list: a key that went down with Ctrl or Alt
    // never does, whatever is still held when it comes up.
    const bool chord = key < fChordKeys.size() && fChordKeys[key];
    if (!chord &&
        (key == VK_OEM_PERIOD || key == VK_BACK || (key >= u'A' && mods.Empty() && !ZtSynEditIsModifierKey(key))))
      StartTimer();
    // Space let go after Ctrl still ends a Ctrl+Space.
    const bool ctrlSpace = key == VK_SPACE && (mods == TShiftState{ssCtrl} || fCtrlSpace);
    if (key == VK_SPACE) fCtrlSpace = false;
    if (ctrlSpace || FormShowing()) {
      ShowCodeCompletion();
      key = 0;
    }
  }
  if (released < fChordKeys.size()) fChordKeys[released] = false;
  if (key == 0) return;
  TZALSynEdit::KeyUp(key, shift);
}

// =============================================================================
// [SECTION] Completion

bool TZtCustomSynEdit::WordAtCaret(Integer& AStart, Integer& AEnd) const {
  const StringView line = LineView(CaretY());
  const Integer x = CaretX();
  if (x < 2 || x - 2 >= Integer(line.size()) || !IsIdentChar(line[size_t(x - 2)])) return false;
  AStart = WordStartEx(BufferCoord(x, CaretY())).Char;
  AEnd = WordEndEx(BufferCoord(x - 1, CaretY())).Char;
  return true;
}

String TZtCustomSynEdit::CollectQualifier(StringView ALine, Integer AWordStart, bool (*AIsIdent)(rtl::Char),
                                          Integer AReach, bool* ACut, Integer AGroupReach,
                                          const std::function<TTextSpans(Integer, Integer)>& AText) {
  if (ACut) *ACut = false;
  // The first character (0-based) the walk may read; one before it that
  // the path would go on into cuts it.
  const Integer first =
      AReach < 0 ? 0 : std::max<Integer>(0, AWordStart - 1 - std::max<Integer>(AReach, AGroupReach));
  const auto cut = [&] {
    if (ACut) *ACut = true;
    return String();
  };
  // The strings and comments over what the walk may read, asked for at
  // the first group.
  bool textAsked = false;
  TTextSpans text;
  const auto inText = [&](Integer i) {
    if (!textAsked) {
      textAsked = true;
      if (AText) text = AText(first, AWordStart - 1);
    }
    const auto after = std::upper_bound(text.begin(), text.end(), i,
                                        [](Integer at, const std::pair<Integer, Integer>& s) { return at < s.first; });
    return after != text.begin() && i < std::prev(after)->second;
  };
  Integer pathLength = 0;  // the names' and dots' characters read
  std::vector<std::u16string_view> idents;  // from the last part back
  Integer start = AWordStart;  // 1-based column of the current name
  while (start > 1 && start - 2 < Integer(ALine.size()) && ALine[size_t(start - 2)] == u'.') {
    Integer p = start - 3;  // 0-based: the character before the dot
    if (p < 0) break;
    if (p < first || (AReach >= 0 && ++pathLength > AReach)) return cut();
    // A balanced group back to its opening bracket; brackets in strings
    // and comments are text.
    bool beyond = false;
    const auto skipGroup = [&](rtl::Char open, rtl::Char close) {
      if (p < 0 || ALine[size_t(p)] != close) return true;
      Integer depth = 0;
      for (; p >= first; --p) {
        const rtl::Char c = ALine[size_t(p)];
        if ((c != close && c != open) || inText(p)) continue;
        if (c == close) ++depth;
        else if (--depth == 0) break;
      }
      if (p < first) {
        beyond = first > 0;
        return false;
      }
      --p;
      return true;
    };
    if (!skipGroup(u'(', u')') || !skipGroup(u'[', u']')) {
      if (beyond) return cut();
      break;
    }
    Integer identStart = p + 1;
    while (identStart > first && AIsIdent(ALine[size_t(identStart - 1)])) --identStart;
    if (identStart == first && first > 0 && AIsIdent(ALine[size_t(first - 1)])) return cut();
    if (identStart > p) break;
    pathLength += p + 1 - identStart;
    if (AReach >= 0 && pathLength > AReach) return cut();
    idents.push_back(ALine.substr(size_t(identStart), size_t(p - identStart + 1)));
    start = identStart + 1;
    if (start - 2 >= 0 && start - 2 < first && ALine[size_t(start - 2)] == u'.') return cut();
  }
  // Joined once from the first: a name put before the path at each step
  // copied the path so far (a line of a hundred thousand parts).
  String qualifier;
  for (auto it = idents.rbegin(); it != idents.rend(); ++it) {
    if (!qualifier.empty()) qualifier += u'.';
    qualifier += *it;
  }
  return qualifier;
}

void TZtCustomSynEdit::ShowCodeCompletion() {
  if (Designing() || !fCodeCompletionForm) return;
  if (!FormShowing() && !DoFilliSense()) {
    HideCompletionForm();
    return;
  }
  // The line is read where it stands: a copy a key cost seconds on a line
  // of 50 MB.
  const StringView line = LineView(CaretY());
  const Integer x = CaretX();
  // The word before the caret and the path before it, read back at most
  // kCompletionReach characters: a name or a path that goes on further is
  // longer than any the list offers, and gets none (reading it whole cost
  // seconds a key on a name of 50 MB).
  Integer wordStart = x;
  if (x >= 2 && x - 2 < Integer(line.size()) && IsIdentChar(line[size_t(x - 2)])) {
    const Integer first = std::max<Integer>(0, x - 1 - kCompletionReach);
    Integer i = x - 1;
    while (i > first && IsIdentChar(line[size_t(i - 1)])) --i;
    if (i == first && first > 0 && IsIdentChar(line[size_t(first - 1)])) {
      HideCompletionForm();
      return;
    }
    wordStart = i + 1;
  }
  fCodeCompletionForm->SetPosition(this, RowColumnToPixels(BufferToDisplayPos(CaretXY())));
  const String filter(line.substr(size_t(wordStart - 1), size_t(x - wordStart)));
  bool cut = false;
  // A call's arguments and an index on the path are skipped (up to
  // kCalledNameReach characters; a string argument of a SQL text or a
  // template is easily longer than a path), their strings and comments
  // told by the highlighter as the hint's are.
  const Integer lineNo = CaretY();
  fParent = CollectQualifier(line, wordStart, &ZtSynEditIsAsciiIdent, kCompletionReach, &cut, kCalledNameReach,
                             [&](Integer from, Integer to) { return TextSpans(lineNo, from, to); });
  if (cut) {
    HideCompletionForm();
    return;
  }
  // The character before the caret decides whether a list makes sense.
  const bool blank = x < 2 || x - 2 >= Integer(line.size());
  const rtl::Char before = blank ? u' ' : line[size_t(x - 2)];
  const bool go = (before >= u'A' && before <= u'Z') || (before >= u'a' && before <= u'z') || before == u'.' ||
                  before == u'_' || before == u'(' || before == u'[' || before == u' ' || before == u'\t';
  if (!go) {
    HideCompletionForm();
    return;
  }
  fCodeCompletionForm->SetRequiredWidth(100);
  fCodeCompletionForm->CorrrectCompletion(filter, fParent, fModuleName, CaretY());
  const Integer count = fCodeCompletionForm->ListBox()->Items()->Count();
  if (FormShowing()) {
    if (count == 0 && fParent.empty()) HideCompletionForm();
  } else if (count > 0) {
    fCodeCompletionForm->SetFormStyle(fsStayOnTop);
    fCodeCompletionForm->Show();
    if (CanFocus()) SetFocus();
  }
}

void TZtCustomSynEdit::InsertCompletion(rtl::TObject*, TQDParEntity* AParEntity, Integer) {
  if (!AParEntity) return;
  Integer wordStart = 0, wordEnd = 0;
  if (WordAtCaret(wordStart, wordEnd)) {
    SetCaretXY(BufferCoord(wordStart, CaretY()));
    CommandProcessor(ecDeleteWord);
    SetCaretXY(BufferCoord(wordStart, CaretY()));
  }
  const String text = AParEntity->ResultText();
  CommandProcessor(ecImeStr, 0, &text);
}

String TZtCustomSynEdit::CalledName(StringView ALine, Integer ACaretX, Integer& ACommas,
                                    const std::vector<std::pair<Integer, Integer>>& AText) {
  ACommas = 0;
  Integer p = std::min<Integer>(ACaretX - 2, Integer(ALine.size()) - 1);
  // The first character read; one before it that still belongs to what is
  // read (a bracket's partner, a name) leaves the name unknown.
  const Integer stop = std::max<Integer>(0, p + 1 - kCalledNameReach);
  // Whether the character at i stands in a string or a comment.
  const auto inText = [&AText](Integer i) {
    const auto after = std::upper_bound(AText.begin(), AText.end(), i,
                                        [](Integer at, const std::pair<Integer, Integer>& s) { return at < s.first; });
    return after != AText.begin() && i < std::prev(after)->second;
  };
  const auto code = [&](Integer i, rtl::Char c) { return ALine[size_t(i)] == c && !inText(i); };
  while (p >= stop) {
    if (code(p, u',')) {
      ++ACommas;
    } else if (code(p, u')') || code(p, u']')) {
      // A group before the caret, ( ) or [ ] (a set, an array, an index),
      // is skipped whole: its commas are its own.
      const rtl::Char close = ALine[size_t(p)], open = close == u')' ? u'(' : u'[';
      Integer depth = 0;
      for (; p >= stop; --p) {
        if (code(p, close)) ++depth;
        else if (code(p, open) && --depth == 0) break;
      }
      if (p < stop) break;
    } else if (code(p, u'[')) {
      // The caret is inside this [: the commas read so far are the set's
      // or the index's, and the call goes on before it.
      ACommas = 0;
    } else if (code(p, u'(')) {
      // A call: its routine's name, with nothing but blanks before the
      // bracket. A bracket after anything else (an operator, a string, the
      // line's start) opens an expression, in which no routine's
      // parameters are filled.
      Integer q = p - 1;
      while (q >= stop && (code(q, u' ') || code(q, u'\t'))) --q;
      if (q < stop && stop > 0) break;
      if (q < stop || inText(q) || !ZtSynEditIsNameChar(ALine[size_t(q)])) break;
      const Integer end = q;
      // The name's [ ] (an index on its path) and < > (a type's
      // parameters) come in pairs: an open [ or < before it (a[Bar(,
      // i<Bar() and a > that closes nothing (n>Count(, n<>Count() are no
      // part of it.
      Integer squares = 0, angles = 0, start = q + 1;
      while (q >= stop && ZtSynEditIsNameChar(ALine[size_t(q)]) && !inText(q)) {
        const rtl::Char c = ALine[size_t(q)];
        if (c == u'>' && q > 0 && ALine[size_t(q - 1)] == u'<') break;  // <> compares
        if (c == u']') ++squares;
        else if (c == u'>') ++angles;
        else if (c == u'[' && squares-- == 0) break;
        else if (c == u'<' && angles-- == 0) break;
        if (squares == 0 && angles == 0) start = q;
        --q;
      }
      const bool cutShort = q >= stop && ZtSynEditIsNameChar(ALine[size_t(q)]) && !inText(q);
      // A name that goes on before the characters read is not known.
      if (!cutShort && start == q + 1 && q < stop && stop > 0 && ZtSynEditIsNameChar(ALine[size_t(stop - 1)]) &&
          !inText(stop - 1))
        break;
      if (start > end) break;
      return rtl::AnsiUpperCase(ALine.substr(size_t(start), size_t(end - start + 1)));
    }
    --p;
  }
  return String();
}

void TZtCustomSynEdit::ParamHint(SynCompletionType, rtl::TObject* Sender, String&, Integer&, Integer&,
                                 bool& ACanExecute) {
  if (!fCompletionEnabled || !fCodeCompletionForm) return;
  auto* proposal = dynamic_cast<TSynCompletionProposal*>(Sender);
  TCustomSynEdit* editor = proposal && proposal->Editor() ? proposal->Editor() : this;
  Integer commas = 0;
  // Brackets, commas and names in strings and comments are text: the
  // highlighter's spans of them over the characters CalledName reads.
  const StringView lineText = editor->LineView(editor->CaretY());
  const Integer before = std::min<Integer>(editor->CaretX() - 1, Integer(lineText.size()));
  const std::vector<std::pair<Integer, Integer>> textSpans =
      editor->TextSpans(editor->CaretY(), before - 1 - kCalledNameReach, before);
  const String name = CalledName(lineText, editor->CaretX(), commas, textSpans);
  const Integer line = editor->CaretY();
  // Filled again for another call or line. Decided by the editor's own last
  // hint: one of another editor says nothing of what this one's form holds.
  if ((name != fHintName || line != fHintLine) && !FormShowing() && !DoFilliSense()) {
    if (proposal) proposal->ItemList()->Clear();
    ACanExecute = false;
    return;
  }
  fHintName = name;
  fHintLine = line;
  gZtSynEditHintName = name;
  gZtSynEditHintLine = line;
  String text = fCodeCompletionForm->Parser()->GetParameters(name, line);
  if (!proposal) return;
  proposal->ItemList()->Clear();
  if (text.empty()) return;
  for (size_t at = text.find(u": "); at != String::npos; at = text.find(u": ", at + 1)) text.erase(at + 1, 1);
  proposal->ItemList()->Add(text);
  QDSetCurrentIndexOfSynPropForm(proposal, commas);
}

// =============================================================================
// [SECTION] Matching brackets

void TZtCustomSynEdit::PaintBracket(TBufferCoord APos, rtl::Char AChar, TColor AFore, TColor ABack,
                                    TFontStyles AStyle) {
  TCanvas* c = Canvas();
  const TPoint p = RowColumnToPixels(BufferToDisplayPos(APos));
  c->Font()->Assign(Font());
  c->Font()->SetStyle(AStyle);
  c->Font()->SetColor(AFore);
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(ABack);
  c->FillRect(TRect(p.X, p.Y, p.X + CharWidth(), p.Y + LineHeight()));
  c->Brush()->SetStyle(bsClear);
  c->TextOut(p.X, p.Y, StringView(&AChar, 1));
  c->Brush()->SetStyle(bsSolid);
}

const TZtCustomSynEdit::TBracketPair& TZtCustomSynEdit::BracketPairAtCaret() {
  if (fBracketPair.Known && fBracketPair.Caret == CaretXY() && fBracketPair.Stamp == ChangeStamp())
    return fBracketPair;
  TBracketPair pair;
  pair.Known = true;
  pair.Caret = CaretXY();
  pair.Stamp = ChangeStamp();
  fBracketPair = pair;
  static constexpr char16_t kBrackets[] = u"()[]{}<>";
  // The characters at the caret are read where they stand: a line of
  // megabytes is never copied for a key.
  const StringView line = LineView(CaretY());
  TBufferCoord pos = CaretXY();
  const auto isBracket = [&](Integer x) {
    return x >= 1 && x <= Integer(line.size()) && std::char_traits<char16_t>::find(kBrackets, 8, line[size_t(x - 1)]);
  };
  if (!isBracket(pos.Char)) {
    if (!isBracket(pos.Char - 1)) return fBracketPair;
    --pos.Char;
  }
  String token;
  TSynHighlighterAttributes* attri = nullptr;
  if (!GetHighlighterAttriAtRowCol(pos, token, attri) || attri != Highlighter()->SymbolAttribute())
    return fBracketPair;
  const rtl::Char candidate = line[size_t(pos.Char - 1)];
  for (int i = 0; i < 3; ++i) {
    if (candidate != fOpenChars[i] && candidate != fCloseChars[i]) continue;
    pair.Found = true;
    pair.Pos = pos;
    pair.Bracket = candidate;
    pair.Partner = candidate == fOpenChars[i] ? fCloseChars[i] : fOpenChars[i];
    pair.Fore = attri->Foreground() != clNone ? attri->Foreground() : Font()->Color();
    pair.Back = attri->Background() != clNone ? attri->Background() : Color();
    pair.Style = attri->Style();
    pair.Match = GetMatchingBracketEx(pos);
    break;
  }
  fBracketPair = pair;
  return fBracketPair;
}

void TZtCustomSynEdit::PaintBracketPair(const TBracketPair& APair, bool AMarked) {
  const TColor fore = AMarked ? fBracketFG : APair.Fore;
  const TColor back = AMarked ? fBracketBG : APair.Back;
  PaintBracket(APair.Pos, APair.Bracket, fore, back, APair.Style);
  if (APair.Match.Char > 0 && APair.Match.Line > 0) {
    const TPoint p = RowColumnToPixels(BufferToDisplayPos(APair.Match));
    if (p.X > Gutter()->Width()) PaintBracket(APair.Match, APair.Partner, fore, back, APair.Style);
  }
}

void TZtCustomSynEdit::DoOnPaintTransient(TTransientType type) {
  TZALSynEdit::DoOnPaintTransient(type);
  if (!fBracketHighlight || !HandleAllocated() || Lines()->Count() == 0 || !Highlighter()) return;
  if (type == ttBefore) {
    // The pair marked last goes back to the text's colours; the text is
    // still the one it was found in, so nothing is searched.
    if (fBracketPair.Marked && fBracketPair.Stamp == ChangeStamp()) PaintBracketPair(fBracketPair, false);
    fBracketPair.Marked = false;
    return;
  }
  if (SelAvail()) return;
  const TBracketPair& pair = BracketPairAtCaret();
  if (!pair.Found) return;
  PaintBracketPair(pair, true);
  fBracketPair.Marked = true;
}

void InitializeZtSynEdit() {
  vcl::RegisterClasses({TZtSynEdit::StaticClass()});
  using T = TZtSynEdit;
  // The editor's events are fields: read and written through lambdas.
#define ZT_SYNEDIT_EVENT(Name, Field) \
  Property(u"" #Name, [](T* e) { return e->Field; }, [](T* e, decltype(T::Field) value) { e->Field = value; })
  rtl::RegisterPublishedClass<TZtSynEdit, vcl::TCustomControl>()
      // The link's field also before a data source is set.
      .Property(
          u"DataField", [](T* e) { return e->DataLink() ? e->DataLink()->FieldName() : String(); },
          [](T* e, const String& v) { e->SetDataField(v); })
      .Property(u"DataSource", &T::DataSource, &T::SetDataSource)
      .Property(u"Gutter", &T::Gutter,
                [](T* e, TSynGutter* g) {
                  if (!g || g == e->Gutter()) return;
                  e->Gutter()->SetVisible(g->Visible());
                  e->Gutter()->SetShowLineNumbers(g->ShowLineNumbers());
                  e->Gutter()->SetColor(g->Color());
                })
      .Property(u"Highlighter", &T::Highlighter, &T::SetHighlighter)
      .Property(u"Keystrokes", &T::Keystrokes, &T::SetKeystrokes)
      .Stored([](T* e) { return e->Keystrokes()->Count() > 0; })
      .Property(
          u"Lines", [](T* e) { return static_cast<rtl::TStrings*>(e->Lines()); },
          [](T* e, rtl::TStrings* v) { e->SetLines(v); })
      .Property(
          u"Options", [](T* e) { return Int64(e->Options().Bits()); },
          [](T* e, Int64 v) { e->SetOptions(TSynEditorOptions::FromBits(rtl::UInt64(v))); },
          vcl::SynEditorOptionsTypeInfo())
      .Default(Int64(TSynEditorOptions{vcl::eoAutoIndent, vcl::eoScrollPastEol, vcl::eoTabsToSpaces,
                                       vcl::eoKeepCaretX, vcl::eoGroupUndo}
                         .Bits()))
      .Property(u"ReadOnly", &T::ReadOnly, &T::SetReadOnly)
      .Default(false)
      .Property(u"InsertMode", &T::InsertMode, &T::SetInsertMode)
      .Default(true)
      .Property(u"TabWidth", &T::TabWidth, &T::SetTabWidth)
      .Default(2)
      .Property(u"WordWrap", &T::WordWrap, &T::SetWordWrap)
      .Default(false)
      .Property(u"CompletionEnabled", &T::CompletionEnabled, &T::SetCompletionEnabled)
      .Default(false)
      .Property(u"FastSearch", &T::FastSearch, &T::SetFastSearch)
      .Default(true)
      .Property(u"CodeCompletion", &T::CodeCompletion, &T::SetCodeCompletion)
      .Default(false)
      .Property(u"ParamCompletion", &T::ParamCompletion, &T::SetParamCompletion)
      .Default(false)
      .Property(u"ISenceDelay", &T::ISenceDelay, &T::SetISenceDelay)
      .Default(500)
      .ZT_SYNEDIT_EVENT(OnChange, OnChange)
      .ZT_SYNEDIT_EVENT(OnStatusChange, OnStatusChange)
      .ZT_SYNEDIT_EVENT(OnLoadData, fLoadData)
      .ZT_SYNEDIT_EVENT(OnFilliSense, OnFilliSense)
      .ZT_SYNEDIT_EVENT(OnFilliSenseCreate, OnFilliSenseCreate)
      .ZT_SYNEDIT_EVENT(OnGetUsesStreamEvent, OnGetUsesStreamEvent);
#undef ZT_SYNEDIT_EVENT
}

void FinalizeZtSynEdit() {
  rtl::UnregisterPublishedClass(typeid(TZtSynEdit));
  gZtSynEditHintName.clear();
  gZtSynEditHintLine = 0;
}

}  // namespace zt
