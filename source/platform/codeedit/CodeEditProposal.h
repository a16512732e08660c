// The code editor's completion proposal: a small popup beside the caret
// that its owner fills through `OnExecute`.
//
// It is a plug-in of its editor (`SetEditor`). It opens on its short-cut
// (default Ctrl+Space), or, with scoUseBuiltInTimer, `TimerInterval`
// milliseconds after one of `TriggerChars` was typed. Opening asks
// OnExecute (kind, sender, current input, screen x and y, may execute);
// the popup shows when the handler lets it and `ItemList` has items.
//
// This proposal is used for parameter hints (ctParams): the first item is
// the parameter list of the call at the caret, and the entry whose index is
// `Form()->CurrentIndex()` (parameters counted by "," and ";" outside
// brackets) is drawn in bold. While it shows, each editor command asks
// OnExecute again (the caret may have moved into another parameter or out
// of the call); an empty answer or a refusal closes it, and so does Escape
// (kept from the editor) and the editor losing the focus.
#pragma once

#include <memory>

#include "platform/codeedit/CodeEdit.h"
#include "platform/vcl/VclExtCtrls.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclShortCuts.h"

namespace vcl {

enum SynCompletionType : Byte { ctCode, ctHint, ctParams };

enum TSynCompletionOption : Byte {
  scoLimitToMatchedText,  // only items that begin with the typed text
  scoUseBuiltInTimer,     // trigger characters open the popup after TimerInterval
  scoEndCharCompletion,   // an end-of-token character completes
};
using TSynCompletionOptions = rtl::TSet<TSynCompletionOption>;

// (kind, sender, current input, x, y, may execute)
using TSynCompletionExecute =
    rtl::TMethod<void(SynCompletionType, TObject*, String&, Integer&, Integer&, bool&)>;

class TSynCompletionProposal;

// The popup: a hint window that draws the current parameter in bold.
class TSynCompletionProposalForm : public THintWindow {
  VCL_CLASS(TSynCompletionProposalForm, THintWindow)
  explicit TSynCompletionProposalForm(TComponent* owner = nullptr);
  Integer CurrentIndex() const { return fCurrentIndex; }
  void SetCurrentIndex(Integer value);
  // The entries of a parameter text: split at "," and ";" outside brackets
  // (the brackets around the whole list are no part of an entry).
  static std::vector<String> SplitParameters(StringView text);
  TRect CalcHintRect(Integer maxWidth, StringView hint) override;

 protected:
  void Paint() override;

 private:
  Integer fCurrentIndex = 0;
};

class TSynCompletionProposal : public TComponent, public TSynEditPlugin {
  VCL_CLASS(TSynCompletionProposal, TComponent)
  explicit TSynCompletionProposal(TComponent* owner = nullptr);
  ~TSynCompletionProposal() override;

  TCustomSynEdit* Editor() const { return fEditor; }
  void SetEditor(TCustomSynEdit* value);
  SynCompletionType DefaultType() const { return fDefaultType; }
  void SetDefaultType(SynCompletionType value) { fDefaultType = value; }
  TSynCompletionOptions Options() const { return fOptions; }
  void SetOptions(TSynCompletionOptions value) { fOptions = value; }
  const String& EndOfTokenChr() const { return fEndOfTokenChr; }
  void SetEndOfTokenChr(const String& value) { fEndOfTokenChr = value; }
  const String& TriggerChars() const { return fTriggerChars; }
  void SetTriggerChars(const String& value) { fTriggerChars = value; }
  TShortCut ShortCut() const { return fShortCut; }
  void SetShortCut(TShortCut value) { fShortCut = value; }
  Integer TimerInterval() const { return fTimerInterval; }
  void SetTimerInterval(Integer value) { fTimerInterval = std::max<Integer>(0, value); }
  rtl::TStringList* ItemList() const { return fItemList.get(); }
  TSynCompletionProposalForm* Form() const { return fForm; }
  // The popup shows.
  bool Active() const { return fActive; }

  // Opens the popup at a screen point (OnExecute decides).
  void Execute(const String& currentInput, Integer x, Integer y);
  // Opens it below the editor's caret.
  void ActivateCompletion();
  void CancelCompletion();

  TSynCompletionExecute OnExecute;

 protected:
  void Notification(TComponent* component, TOperation operation) override;
  void EditorKeyDown(TCustomSynEdit* editor, Word& key, TShiftState shift) override;
  void AfterCommand(TCustomSynEdit* editor, TSynEditorCommand command, rtl::Char ch) override;
  void EditorExit(TCustomSynEdit* editor) override;
  void EditorGone(TCustomSynEdit* editor) override;

 private:
  void TimerFired(TObject*);
  TPoint CaretScreenPoint();
  bool Ask(Integer& x, Integer& y);

  TCustomSynEdit* fEditor = nullptr;
  SynCompletionType fDefaultType = ctCode;
  TSynCompletionOptions fOptions;
  String fEndOfTokenChr = u"()[]. ";
  String fTriggerChars = u".";
  TShortCut fShortCut = TShortCut(scCtrl | VK_SPACE);
  Integer fTimerInterval = 1000;
  std::unique_ptr<rtl::TStringList> fItemList;
  TSynCompletionProposalForm* fForm;
  TTimer* fTimer = nullptr;
  bool fActive = false;
  bool fAsking = false;
};

}  // namespace vcl
