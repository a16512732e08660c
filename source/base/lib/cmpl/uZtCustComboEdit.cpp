/*
 * Follows what the person types into a combo edit, completes it inline and decides when the text
 * is committed. WndProc marks the messages that come from the person; inside them KeyDown notes
 * the key and Change decides whether to run AutoComplete, and KeyUp then compares the text with
 * the one noted earlier. Enter and leaving the control both lead to CommitTypedText, which does
 * nothing here and is a descendant's to fill in. The look-up operations are neutral as well.
 */
#include "base/lib/cmpl/uZtCustComboEdit.h"

#include "base/lib/Core/iDataSet.h"
#include "platform/classes/ClassesPersistent.h"
#include "platform/rtl/RtlTypInfo.h"

namespace zt {

using namespace vcl;

// Walks the tokens, making pos relative to each one in turn. For "ab,cde" and pos 5 the first
// token leaves pos 2 and start 4; "cde" is long enough, so length is 3 and the result "cd". Right
// after a comma, or past the end, the result is empty and length is left as the caller set it.
String ZtTokenAtCaret(StringView text, Integer pos, Integer& start, Integer& length) {
  start = 1;
  // The character just before the caret (position 0 reads the first one).
  const Integer at = pos > 0 ? pos - 1 : 0;
  if (at < Integer(text.size()) && text[size_t(at)] == u',') return String();
  StringView rest = text;
  while (!rest.empty()) {
    const size_t comma = rest.find(u',');
    const StringView token = comma == StringView::npos ? rest : rest.substr(0, comma);
    rest = comma == StringView::npos ? StringView() : rest.substr(comma + 1);
    if (Integer(token.size()) >= pos) {
      length = Integer(token.size());
      return String(token.substr(0, size_t(std::max<Integer>(pos, 0))));
    }
    pos -= Integer(token.size()) + 1;
    start += Integer(token.size()) + 1;
  }
  return String();
}

TZtCustComboEdit::TZtCustComboEdit(TComponent* owner) : TZCLCustComboEdit(owner) {
  // The text stands for a value: naming the control never shows its name.
  fControlStyle.Exclude(csSetCaption);
}

bool TZtCustComboEdit::FindFirstMatch(const String&) {
  fTextFirst.clear();
  return false;
}

IPtr<IZtContext> TZtCustComboEdit::GetContext() {
  return CFxCmplZantor::FindContext(OnGetContext, {this, DataSource()});
}

void TZtCustComboEdit::SetDisplayText(const String& text) {
  const String current = EditText();
  // Returns before fPreviousText is touched, so showing the same text twice doesn't lose the text
  // to go back to.
  if (current == text) return;
  fPreviousText = current;
  SetEditText(text);
}

bool TZtCustComboEdit::ChangeDataText(const String&, bool) { return false; }

String TZtCustComboEdit::GetTypedPart(const String& text, Integer caretPos, Integer& start, Integer& length,
                                      bool& found) {
  found = false;
  return ZtTokenAtCaret(text, caretPos, start, length);
}

bool TZtCustComboEdit::LookUpID(const String&, bool) { return false; }

bool TZtCustComboEdit::IsKeyValid(rtl::Char key) {
  if (!TZCLCustComboEdit::IsKeyValid(key)) return false;
  if (!Bound()) return true;
  IPtr<IZtValidationCharObject> validation;
  if (!Supports(static_cast<rtl::TObject*>(DataLink()->DataSet()), validation)) return true;
  return validation->IsValidChar(DataField(), key);
}

void TZtCustComboEdit::BeforeExitUpdateRecord() {
  TZCLCustComboEdit::BeforeExitUpdateRecord();
  // KeyUp sets fChangedByUser, so a key still held when the control is left hasn't been counted
  // yet; the text comparison catches it. The flag is cleared after the commit, and a commit that
  // throws leaves it set.
  if (!fChangedByUser && (!fWasKeyDown || EditText() == fTextBeforeKeyDown)) return;
  CommitTypedText();
  fChangedByUser = false;
}

void TZtCustComboEdit::AutoComplete() {
  if (UsesWhisperer()) {
    StartWhisperer();
    return;
  }
  const Integer caret = SelStart();
  Integer start = 1, length = 0;
  bool found = false;
  const String part = GetTypedPart(EditText(), caret, start, length, found);
  if (part.empty()) return;
  struct TRestore {
    bool& Flag;
    ~TRestore() { Flag = true; }
  } restoreComplete{fComplete};
  // Keeps the Change caused by the new text from completing again. Change gets here only while
  // fComplete is true, so true is what the guard puts back, also on an exception.
  fComplete = false;
  if (!found && !FindFirstMatch(part)) return;
  if (fAutoLookUp) LookUpID(fIDFirst, false);
  {
    struct TClear {
      bool& Flag;
      ~TClear() { Flag = false; }
    } clear{fDisableWhispererWindowUpdate};
    fDisableWhispererWindowUpdate = true;
    const String text = EditText();
    const Integer keep = std::max<Integer>(Integer(text.size()) - length, 0);
    SetDisplayText(text.substr(0, size_t(keep)) + fTextFirst);
  }
  // The larger position goes first so that the caret stays the moving end. Token "cd" of "ab,cd"
  // matched by "cdef" gives "ab,cdef", start 4 and caret 5: the call is (7, 5) and "ef" is
  // selected.
  Perform(EM_SETSEL, WPARAM(start + Integer(fTextFirst.size()) - 1), LPARAM(caret));
}

void TZtCustComboEdit::Change() {
  TZCLCustComboEdit::Change();
  if (ComponentState().Contains(csDesigning)) return;
  const Integer length = Integer(EditText().size());
  if (!fDoNotFindFirstValid && fComplete && fPersonEditing > 0) {
    // Deleting blocks inline completion, which would put the deleted letters straight back;
    // suggestions are still renewed.
    const bool deleting = fKey == VK_BACK || fKey == VK_DELETE;
    const bool lengthOk = length >= Integer(fMinLength) && (!deleting || UsesWhisperer());
    if (lengthOk && (fLastTextLength < length || UsesWhisperer())) AutoComplete();
  }
  // A completion's selected rest was not typed: the next letter, typed
  // over it, makes the text shorter but the typed part longer.
  fLastTextLength = Integer(EditText().size());
  // With "ab" completed to "abcdef", 4 letters are selected from 2, so 2 is stored; typing "c"
  // gives length 3, which counts as growth.
  if (SelLength() > 0 && SelStart() + SelLength() == fLastTextLength) fLastTextLength = SelStart();
}

void TZtCustComboEdit::KeyDown(Word& key, TShiftState shift) {
  fWasKeyDown = true;
  fReturnSpent = false;
  if (key == VK_RETURN && !IsPopupShown()) {
    struct TCommitting {
      bool& Flag;
      ~TCommitting() { Flag = false; }
    } committing{fCommittingReturn};
    fCommittingReturn = true;
    fReturnKeySpent = false;
    CommitTypedText();
    // SpendReturn was called during the commit. This key ends here, while fReturnSpent stays set
    // until KeyPress has swallowed the character that belongs to it.
    if (fReturnKeySpent) {
      key = 0;
      fKey = 0;
      return;
    }
  }
  TZCLCustComboEdit::KeyDown(key, shift);
  fKey = key;
}

void TZtCustComboEdit::KeyUp(Word& key, TShiftState shift) {
  if (!fChangedByUser && Focused() && fWasKeyDown) {
    if (EditText() != fTextBeforeKeyDown && key != VK_RETURN && !shift.Contains(ssAlt) && !shift.Contains(ssCtrl))
      fChangedByUser = true;
  }
  fWasKeyDown = false;
  TZCLCustComboEdit::KeyUp(key, shift);
}

void TZtCustComboEdit::KeyPress(rtl::Char& key) {
  // The character of an Enter that a list took (it may come while that
  // list is still open: it was queued with the key).
  if ((key == 13 || key == 10) && fReturnSpent) {
    fReturnSpent = false;
    key = 0;
    return;
  }
  if (key == 9) {
    key = 0;
    return;
  }
  TZCLCustComboEdit::KeyPress(key);
}

void TZtCustComboEdit::WndProc(vcl::TMessage& message) {
  if (message.Msg == CM_ENTER) fTextBeforeKeyDown = EditText();
  switch (message.Msg) {
    case WM_KEYDOWN:
    case WM_CHAR:
    case WM_PASTE:
    case WM_CUT:
    case WM_CLEAR:
    case WM_UNDO: {
      struct TPersonEditing {
        Integer& Depth;
        ~TPersonEditing() { --Depth; }
      } editing{fPersonEditing};
      ++fPersonEditing;
      TZCLCustComboEdit::WndProc(message);
      return;
    }
    default: TZCLCustComboEdit::WndProc(message);
  }
}

void InitializeZtCustComboEdit() {
  // The text only when it is the edit's own (as the framework edit's).
  using E = TZtCustComboEdit;
  // The defaults for Complete and MinLengthComplete must match the members' initial values: a
  // property equal to its declared default isn't streamed, so a mismatch would lose a setting.
  rtl::RegisterPublishedClass<E, TCustomMaskEdit>()
      .Property(u"Text", &TControl::Text, &TControl::SetText)
      .Stored(&TZCLCustEdit::IsTextStored)
      .Property(u"DataField", &E::DataField, &E::SetDataField)
      .Property(u"DataSource", &E::DataSource, &E::SetDataSource)
      .Property(u"ReadOnly", &E::ReadOnly, &E::SetReadOnly)
      .Default(false)
      .Property(u"Complete", &E::Complete, &E::SetComplete)
      .Default(true)
      .Property(u"MinLengthComplete", &E::MinLengthComplete, &E::SetMinLengthComplete)
      .Default(Word(0));
  RegisterClass(TZtCustComboEdit::StaticClass());
}

void FinalizeZtCustComboEdit() {
  UnRegisterClass(TZtCustComboEdit::StaticClass());
  rtl::UnregisterPublishedClass(typeid(TZtCustComboEdit));
}

}  // namespace zt
