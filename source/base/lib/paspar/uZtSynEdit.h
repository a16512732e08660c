// The script editor: the data-aware code editor with a completion list
// driven by the entity collector, a parameter hint for routine calls,
// highlighting of matching brackets and an incremental search with a
// search panel below the editor. Nothing here places it on a form: the
// host's forms do, and the host feeds it through its events (OnFilliSense
// fills the entity tree, OnGetUsesStreamEvent gives the text of a used
// unit).
//
// Completion (with CompletionEnabled): the list opens ISenceDelay ms after
// a "." or a letter typed (CodeCompletion; letting go of Shift, Ctrl, Alt
// or a Windows key types nothing and opens nothing), at once on
// Ctrl+Space; while it shows, Up, Down, PgUp and PgDn move in it, Enter
// inserts the chosen entity in place of the word at the caret, Escape
// closes it.
//
// Escape: while the list or the parameter hint shows it closes it, while
// searching it ends the search, and nothing more. Otherwise it goes on to
// the data-aware editor, which brings the field's stored text back. The
// parameter hint (ParamCompletion of the host; the proposal's short-cut
// Ctrl+Shift+Space or a typed "(") shows the parameters of the call at the
// caret, the current one in bold.
//
// Incremental search (FastSearch): Ctrl+E opens the panel; typed characters
// then search the text (letter case aside) from the selection on and
// select the match, a character that makes the text unfound is dropped,
// F3 (or Ctrl+F3 later) finds the next one, Escape and the movement keys
// end the search.
//
// Bracket highlighting (BracketHighlight): the bracket at the caret and its
// partner are drawn in the bracket colours; brackets in strings and
// comments are not marked. The partner is searched once per caret position
// and text: the repaint after a key and the unmarking before the next one
// use the pair found then.
//
// `TZtSynEdit` publishes the editor's properties (lines, gutter,
// highlighter, the host's key table, options, tab width, insert mode, word wrap, read-only, the
// data field and source), the completion settings (CompletionEnabled,
// FastSearch, CodeCompletion, ParamCompletion, ISenceDelay) and its events,
// so a form's stream sets them.
//
// While designing, no proposal, completion form or search panel is made.
// The last parameter hint's routine name and line are shared by all
// editors of the process.
#pragma once

#include <bitset>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "adopted/zal/uZALSynEdit.h"
#include "base/lib/paspar/fISCodeCompletionForm.h"
#include "base/lib/paspar/uZtSynCompletionProposal.h"
#include "platform/vcl/VclExtCtrls.h"
#include "zt/zcl/uZtPanel.h"

namespace zt {

class TZtEdit;
class TZtLabel;
class TZtCodeComplForm;

using TOnFilliSense = rtl::TMethod<void(TZtCodeComplForm* ACodeCompletionForm)>;
using TOnGetUsesStreamEvent =
    rtl::TMethod<void(TZtCodeComplForm* ACodeCompletionForm, const String& ANameOfStream, rtl::TStrings* AStream)>;

inline constexpr char16_t SZtSynEditFind[] = u"Vyhľadať:";
inline constexpr char16_t SZtSynEditSearchHelp[] = u"(Esc - ukončiť hľadanie, Ctrl+F3 - prejsť na ďalší výskyt)";

class TZtSynEditSearchPanel : public TZtPanel {
  VCL_CLASS(TZtSynEditSearchPanel, TZtPanel)
  explicit TZtSynEditSearchPanel(vcl::TComponent* AOwner = nullptr);

  TZtEdit* edSearchEdit = nullptr;
  TZtLabel* lblFind = nullptr;
  TZtLabel* lblDescription = nullptr;

  // Puts the search text into the edit.
  void ShowSearchText(const String& AText);
};

class TZtCustomSynEdit : public TZALSynEdit {
  VCL_CLASS(TZtCustomSynEdit, TZALSynEdit)
  explicit TZtCustomSynEdit(vcl::TComponent* AOwner = nullptr);
  ~TZtCustomSynEdit() override;

  TZtCodeComplForm* CodeCompletionForm() const { return fCodeCompletionForm; }
  TZtSynCompletionProposal* ParamProposal() const { return fISComplProp; }
  TZtSynEditSearchPanel* SearchPanel() const { return fSearchPanel; }
  const String& ModuleName() const { return fModuleName; }
  void SetModuleName(const String& value) { fModuleName = value; }
  bool CompletionEnabled() const { return fCompletionEnabled; }
  void SetCompletionEnabled(bool value) { fCompletionEnabled = value; }
  bool FastSearch() const { return fFastSearch; }
  void SetFastSearch(bool value) { fFastSearch = value; }
  bool CodeCompletion() const { return fCodeCompletion; }
  void SetCodeCompletion(bool value);
  bool ParamCompletion() const { return fParamCompletion; }
  void SetParamCompletion(bool value);
  Integer ISenceDelay() const { return fISenceDelay; }
  void SetISenceDelay(Integer value);
  bool BracketHighlight() const { return fBracketHighlight; }
  void SetBracketHighlight(bool value) { fBracketHighlight = value; }
  vcl::TColor BracketFG() const { return fBracketFG; }
  void SetBracketFG(vcl::TColor value) { fBracketFG = value; }
  vcl::TColor BracketBG() const { return fBracketBG; }
  void SetBracketBG(vcl::TColor value) { fBracketBG = value; }
  // The qualifier before the word of the last completion request.
  const String& CompletionParent() const { return fParent; }
  const String& SearchText() const { return fSearchText; }
  bool IncrementalSearching() const { return fIncrementalSearching; }
  // The insight timer runs.
  bool InsightTimerRunning() const { return fISenceTimer && fISenceTimer->Enabled(); }

  TOnFilliSense OnFilliSense;
  TOnFilliSense OnFilliSenseCreate;
  TOnGetUsesStreamEvent OnGetUsesStreamEvent;

  // Fills the completion list for the word at the caret and shows or hides
  // the form (see the top). Failures propagate.
  void ShowCodeCompletion();
  // The qualifier before a word starting at `AWordStart` of `ALine`:
  // "obj.Items" for "obj.Items[i].Na".
  // With `AReach` >= 0 the path's names and dots are at most that many
  // characters, and the walk reads back at most max(AReach, AGroupReach)
  // characters before AWordStart: the bracketed groups it skips (a call's
  // arguments, an index) count toward AGroupReach only. A path that goes
  // on further answers "" and sets *ACut. `AText`, when given, is asked
  // once, when the walk first meets a group, for the spans [start, end) of
  // ALine (0-based, in order) that are strings or comments over the
  // characters it may read: their brackets are no code (Get(')').Va).
  using TTextSpans = std::vector<std::pair<Integer, Integer>>;
  static String CollectQualifier(StringView ALine, Integer AWordStart, bool (*AIsIdent)(rtl::Char),
                                 Integer AReach = -1, bool* ACut = nullptr, Integer AGroupReach = -1,
                                 const std::function<TTextSpans(Integer AFrom, Integer ATo)>& AText = {});
  // How far back from the caret completion reads the word and its path.
  static constexpr Integer kCompletionReach = 4096;
  // The called routine's name (upper-cased) and the commas before the
  // caret inside its call, reading `ALine` back from `ACaretX`, at most
  // kCalledNameReach characters: a call opened (or a name begun) further
  // back gives no name, so a hint on a huge line costs the same as on a
  // short one.
  // `AText`: the spans [start, end) of ALine (0-based, in order) that are
  // strings or comments, whose brackets, commas and names are no code. Only
  // blanks may stand between a routine's name and its "(": the caret within
  // a bracket after anything else gives no name.
  static constexpr Integer kCalledNameReach = 65536;
  static String CalledName(StringView ALine, Integer ACaretX, Integer& ACommas,
                           const std::vector<std::pair<Integer, Integer>>& AText = {});

  void WndProc(vcl::TMessage& message) override;

 protected:
  void KeyDown(Word& key, vcl::TShiftState shift) override;
  void KeyPress(rtl::Char& key) override;
  void KeyUp(Word& key, vcl::TShiftState shift) override;
  void MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, Integer x, Integer y) override;
  void DoOnPaintTransient(vcl::TTransientType type) override;

 private:
  bool Designing() const { return ComponentState().Contains(vcl::csDesigning); }
  bool FormShowing() const;
  void HideCompletionForm();
  // Has the host fill the completion form; false when the collector took
  // no more of the text (past its cap of declarations): that is said once
  // (raised) for a text, and completion stays off, silently, until a
  // change brings the text below the cap.
  bool DoFilliSense();
  void StartTimer();
  void StopTimer();
  void TimerFired(rtl::TObject* Sender);
  void InsertCompletion(rtl::TObject* Sender, TQDParEntity* AParEntity, Integer AIndex);
  void ParamHint(vcl::SynCompletionType AKind, rtl::TObject* Sender, String& ACurrentInput, Integer& x, Integer& y,
                 bool& ACanExecute);
  // The word at the caret when the character before it is an identifier
  // character: its first and one-past-last columns.
  bool WordAtCaret(Integer& AStart, Integer& AEnd) const;
  // The key-down handling of the list, the search and the editor below.
  void HandleKeyDown(Word& key, vcl::TShiftState shift);
  void EndSearch();
  void SearchStep(rtl::Char key);
  // Whether the upper-cased needle is found at or after aPos (just after it
  // when aAfter), case aside; aPos then holds where it starts.
  bool FindFrom(const String& aNeedle, vcl::TBufferCoord& aPos, bool aAfter) const;
  void PaintBracket(vcl::TBufferCoord APos, rtl::Char AChar, vcl::TColor AFore, vcl::TColor ABack,
                    vcl::TFontStyles AStyle);
  // The bracket at (or just before) the caret and its partner.
  struct TBracketPair {
    // Found for this caret and text (the editor's change stamp).
    bool Known = false;
    vcl::TBufferCoord Caret;
    Int64 Stamp = 0;
    // A marked bracket is there; Match is (0, 0) without a partner.
    bool Found = false;
    vcl::TBufferCoord Pos, Match;
    rtl::Char Bracket = 0, Partner = 0;
    // The colours and style the text draws the bracket in.
    vcl::TColor Fore = vcl::clNone, Back = vcl::clNone;
    vcl::TFontStyles Style;
    // Drawn in the bracket colours by the last paint.
    bool Marked = false;
  };
  const TBracketPair& BracketPairAtCaret();
  void PaintBracketPair(const TBracketPair& APair, bool AMarked);

  TZtSynCompletionProposal* fISComplProp = nullptr;
  vcl::TTimer* fISenceTimer = nullptr;
  TZtCodeComplForm* fCodeCompletionForm = nullptr;
  // The text the collector refused (its change stamp), and that it did.
  bool fCollectorFull = false;
  Int64 fCollectorFullStamp = 0;
  String fParent;
  // The call and caret line of this editor's last parameter hint: its
  // completion form holds the entities filled for them.
  String fHintName;
  Integer fHintLine = 0;
  String fModuleName;
  bool fClearKey = false;
  // Space went down with Ctrl alone: its release completes a Ctrl+Space
  // even when Ctrl was let go first.
  bool fCtrlSpace = false;
  // The keys that went down with Ctrl or Alt and are not up yet: a
  // shortcut, not typing, even when the modifier is let go first
  // (Ctrl+S released as S after Ctrl): their release opens no list.
  std::bitset<256> fChordKeys;
  // Escape went down and was taken (the list or the parameter hint closed,
  // the search ended): its character is swallowed and does not bring the
  // field's text back.
  bool fEscapeTaken = false;
  String fSearchText;
  bool fIncrementalSearching = false;
  bool fCompletionEnabled = false;
  bool fFastSearch = true;
  bool fCodeCompletion = false;
  bool fParamCompletion = false;
  Integer fISenceDelay = 500;
  TZtSynEditSearchPanel* fSearchPanel = nullptr;
  bool fBracketHighlight = true;
  vcl::TColor fBracketFG = vcl::clCaptionText;
  vcl::TColor fBracketBG = vcl::clActiveCaption;
  rtl::Char fOpenChars[3] = {u'(', u'{', u'['};
  rtl::Char fCloseChars[3] = {u')', u'}', u']'};
  TBracketPair fBracketPair;
};

class TZtSynEdit : public TZtCustomSynEdit {
  VCL_CLASS(TZtSynEdit, TZtCustomSynEdit)
  explicit TZtSynEdit(vcl::TComponent* AOwner = nullptr) : TZtCustomSynEdit(AOwner) {}
};

// The name and caret line of the last parameter hint (all editors).
String ZtSynEditLastHintName();
Integer ZtSynEditLastHintLine();

void InitializeZtSynEdit();
void FinalizeZtSynEdit();

}  // namespace zt
