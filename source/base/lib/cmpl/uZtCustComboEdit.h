// The typed-text picker base under the roll combo edit: it tracks whether
// the user changed the text, commits the typed text on Enter (without an
// open popup) and on leaving the control, and runs inline completion over
// eleven virtual operations that descendants fill in (neutral here, so on
// its own it completes nothing).
//
// Completion (`AutoComplete`, from `Change` while the text grows and is at
// least MinLength long, or on every change when the descendant shows
// suggestions instead): the typed part of the token at the caret
// (`GetTypedPart`) is looked up (`FindFirstMatch`), the token is replaced
// by the match's text as found and the untyped rest is selected, so that
// typing on replaces it.
//
// `ZtTokenAtCaret`: the comma-separated token the caret stands in, up to
// the caret; AStart its 1-based start, ALength its full length.
#pragma once

#include "base/lib/cmpl/iCmplZantor.h"
#include "zt/zcl/uZCLComboEdit.h"

namespace zt {

String ZtTokenAtCaret(StringView text, Integer pos, Integer& start, Integer& length);

class TZtCustComboEdit : public TZCLCustComboEdit {
  VCL_CLASS(TZtCustComboEdit, TZCLCustComboEdit)
  explicit TZtCustComboEdit(vcl::TComponent* owner = nullptr);

  // Shows the text that the last SetDisplayText replaced (twice: back). The
  // text goes as a copy: SetDisplayText overwrites fPreviousText before it
  // shows the text it was given.
  void UpdatePreviousText() { SetDisplayText(String(fPreviousText)); }
  TZtOnGetContextEvent OnGetContext;

  bool Complete() const { return fComplete; }
  void SetComplete(bool value) { fComplete = value; }
  Word MinLengthComplete() const { return fMinLength; }
  void SetMinLengthComplete(Word value) { fMinLength = value; }
  bool ChangedByUser() const { return fChangedByUser; }
  const String& TextFirst() const { return fTextFirst; }
  const String& IDFirst() const { return fIDFirst; }

  // The field's test, then the bound data set's verdict for the field.
  bool IsKeyValid(rtl::Char key) override;
  // Commits typed text the user changed (see the top).
  void BeforeExitUpdateRecord() override;

  // --- the run descendants fill in, in this order ---
  virtual void CommitTypedText() {}
  virtual bool FindFirstMatch(const String& text);
  virtual IPtr<IZtContext> GetContext();
  virtual void SetDisplayText(const String& text);
  virtual bool ChangeDataText(const String& value, bool force);
  virtual void ClearValue() {}
  virtual String GetTypedPart(const String& text, Integer caretPos, Integer& start, Integer& length, bool& found);
  virtual void AutoComplete();
  virtual bool UsesWhisperer() { return false; }
  virtual void StartWhisperer() {}
  virtual bool LookUpID(const String& id, bool force);

 protected:
  void Change() override;
  void KeyDown(Word& key, vcl::TShiftState shift) override;
  void KeyUp(Word& key, vcl::TShiftState shift) override;
  void KeyPress(rtl::Char& key) override;
  void WndProc(vcl::TMessage& message) override;

  bool fComplete = true;
  Word fKey = 0;
  Word fMinLength = 0;
  String fTextFirst;
  String fIDFirst;
  bool fDoNotFindFirstValid = false;
  String fPreviousText;
  bool fChangedByUser = false;
  String fTextBeforeKeyDown;
  bool fWasKeyDown = false;
  bool fAutoLookUp = false;
  Integer fLastTextLength = 0;
  // The Enter being handled opened a list of its own (the descendant sets
  // it before the list shows): the key ends there, its character included,
  // so that it neither writes the record nor presses the form's default
  // button, whatever the person did in the list.
  bool fReturnSpent = false;
  bool fCommittingReturn = false;
  bool fReturnKeySpent = false;
  // A key, a character or an edit command of the person is being handled
  // (nesting depth): only a change made so completes or suggests; a text
  // set in code (a value shown, a name given) never does.
  Integer fPersonEditing = 0;
  // Called by a descendant about to open such a list.
  void SpendReturn() {
    if (fCommittingReturn) fReturnSpent = fReturnKeySpent = true;
  }
};

// Publishes the combo edit's properties and registers it by name.
void InitializeZtCustComboEdit();
void FinalizeZtCustComboEdit();

}  // namespace zt
