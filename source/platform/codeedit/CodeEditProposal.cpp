// The code editor's completion proposal and its parameter-hint popup.
#include "platform/codeedit/CodeEditProposal.h"

#include <algorithm>

#include "platform/graphics/GfxDC.h"
#include "platform/graphics/GfxMeasureDevice.h"
#include "platform/vcl/VclWindows.h"

namespace vcl {

using rtl::Char;

// =============================================================================
// [SECTION] The popup

TSynCompletionProposalForm::TSynCompletionProposalForm(TComponent* owner) : THintWindow(owner) {}

void TSynCompletionProposalForm::SetCurrentIndex(Integer value) {
  if (fCurrentIndex == value) return;
  fCurrentIndex = value;
  // CalcHintRect measures the whole text in bold, so moving the bold entry needs a repaint but no
  // new size.
  if (HandleAllocated()) Invalidate();
}

std::vector<String> TSynCompletionProposalForm::SplitParameters(StringView text) {
  // The list's own brackets go.
  while (!text.empty() && text.front() == u' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == u' ') text.remove_suffix(1);
  if (text.size() >= 2 && text.front() == u'(' && text.back() == u')') text = text.substr(1, text.size() - 2);
  std::vector<String> out;
  Integer depth = 0;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    // The loop runs one step past the end, where an imagined comma closes the last entry. "(a, b)"
    // has lost its outer brackets by now and gives "a," and " b"; in "f[1,2]; g" the inner comma
    // stands at depth 1 and splits nothing.
    const Char c = i < text.size() ? text[i] : u',';
    if (c == u'(' || c == u'[') ++depth;
    else if ((c == u')' || c == u']') && depth > 0) --depth;
    else if ((c == u',' || c == u';') && depth == 0) {
      // The separator stays with the entry before it.
      out.emplace_back(text.substr(start, std::min(i + 1, text.size()) - start));
      start = i + 1;
    }
  }
  // An empty text or "()" gives a single empty entry, which counts as no parameters; Paint then
  // draws the text whole.
  if (out.size() == 1 && out[0].empty()) out.clear();
  return out;
}

TRect TSynCompletionProposalForm::CalcHintRect(Integer maxWidth, StringView hint) {
  TMeasureDevice device;
  TDeviceContext context(&device);
  TCanvas canvas;
  canvas.SetHandle(&context);
  canvas.SetFont(Font());
  // Wide enough for the bold entry too.
  TFontStyles bold{fsBold};
  canvas.Font()->SetStyle(bold);
  const TSize size = canvas.TextExtent(hint);
  canvas.SetHandle(nullptr);
  const Integer width = maxWidth > 0 ? std::min(size.cx, maxWidth) : size.cx;
  // Paint starts at (3, 2), so this leaves 5 pixels to the right of the text and 4 below it.
  return TRect(0, 0, width + 8, size.cy + 6);
}

void TSynCompletionProposalForm::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  c->FillRect(r);
  c->Brush()->SetStyle(bsClear);
  Integer x = 3;
  const std::vector<String> entries = SplitParameters(Text());
  // The list's opening bracket, the entries (the current one bold), the
  // closing bracket: as the text stands.
  const String text = Text();
  const size_t open = text.find(u'(');
  const bool bracketed = !entries.empty() && open != String::npos && text.find_first_not_of(u' ') == open;
  if (bracketed) {
    c->TextOut(x, 2, u"(");
    x += c->TextWidth(u"(");
  }
  if (entries.empty()) {
    c->TextOut(x, 2, text);
    return;
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    TFontStyles style;
    if (Integer(i) == fCurrentIndex) style.Include(fsBold);
    c->Font()->SetStyle(style);
    c->TextOut(x, 2, entries[i]);
    // Measured in the style just drawn: bold text is wider, and the next entry must start where
    // this one ends.
    x += c->TextWidth(entries[i]);
  }
  c->Font()->SetStyle({});
  if (bracketed) c->TextOut(x, 2, u")");
}

// =============================================================================
// [SECTION] The proposal

TSynCompletionProposal::TSynCompletionProposal(TComponent* owner)
    : TComponent(owner), fItemList(std::make_unique<rtl::TStringList>()), fForm(new TSynCompletionProposalForm(this)) {}

TSynCompletionProposal::~TSynCompletionProposal() {
  // Detaching comes before the timer goes, because SetEditor cancels through fTimer. The timer was
  // made without an owner, so it is deleted by hand.
  SetEditor(nullptr);
  delete fTimer;
  fTimer = nullptr;
}

void TSynCompletionProposal::SetEditor(TCustomSynEdit* value) {
  if (fEditor == value) return;
  // Done while the old editor is still set, so that neither an open popup nor a pending timer
  // carries over to the new one.
  CancelCompletion();
  if (fEditor) {
    fEditor->RemovePlugin(this);
    fEditor->RemoveFreeNotification(this);
  }
  fEditor = value;
  if (fEditor) {
    fEditor->AddPlugin(this);
    fEditor->FreeNotification(this);
  }
}

void TSynCompletionProposal::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove && component == fEditor) EditorGone(fEditor);
}

void TSynCompletionProposal::EditorExit(TCustomSynEdit*) { CancelCompletion(); }

void TSynCompletionProposal::EditorGone(TCustomSynEdit* editor) {
  // The loss of an editor can arrive through Notification or as the plug-in callback; once fEditor
  // is cleared, a second report about that editor ends here.
  if (editor != fEditor) return;
  CancelCompletion();
  fEditor->RemovePlugin(this);
  fEditor = nullptr;
}

TPoint TSynCompletionProposal::CaretScreenPoint() {
  if (!fEditor) return TPoint();
  // The caret's text position becomes a display position, then client pixels; the point then drops
  // by a line height and 2 pixels, so that the popup does not cover the caret's line.
  TPoint p = fEditor->RowColumnToPixels(fEditor->BufferToDisplayPos(fEditor->CaretXY()));
  p.Y += fEditor->LineHeight() + 2;
  return fEditor->ClientToScreen(p);
}

// Lets OnExecute fill the list and move the point, as x and y are passed by reference. A call made
// while the handler is still running is refused, which stops a handler that causes editor commands
// from recursing.
bool TSynCompletionProposal::Ask(Integer& x, Integer& y) {
  if (fAsking) return false;
  fAsking = true;
  bool canExecute = true;
  String input = fEditor ? fEditor->WordAtCursor() : String();
  try {
    if (OnExecute) OnExecute(fDefaultType, this, input, x, y, canExecute);
  } catch (...) {
    // Left set after an exception, the flag would refuse every later question.
    fAsking = false;
    throw;
  }
  fAsking = false;
  return canExecute && fItemList->Count() > 0;
}

// The input argument is ignored because Ask reads the word at the cursor itself; AfterCommand can
// therefore pass an empty string. Only the first item is shown, at most half the screen wide plus
// the margin.
void TSynCompletionProposal::Execute(const String&, Integer x, Integer y) {
  if (!Ask(x, y)) {
    CancelCompletion();
    return;
  }
  const String text = fItemList->Get(0);
  const TRect size = fForm->CalcHintRect(Screen ? Screen->Width() / 2 : 800, text);
  fForm->ActivateHint(TRect(x, y, x + size.Width(), y + size.Height()), text);
  fActive = true;
}

void TSynCompletionProposal::ActivateCompletion() {
  if (!fEditor) return;
  const TPoint p = CaretScreenPoint();
  Execute(fEditor->WordAtCursor(), p.X, p.Y);
}

void TSynCompletionProposal::CancelCompletion() {
  // Stopped even when no popup shows, so that a trigger character typed earlier cannot open one
  // after the cancel.
  if (fTimer) fTimer->SetEnabled(false);
  if (!fActive) return;
  fActive = false;
  if (fForm->HandleAllocated()) ShowWindow(fForm->Handle(), SW_HIDE);
}

void TSynCompletionProposal::TimerFired(TObject*) {
  // Makes the timer fire once per trigger. The focus may have moved during the delay, hence the
  // test that follows.
  fTimer->SetEnabled(false);
  if (fEditor && fEditor->Focused()) ActivateCompletion();
}

void TSynCompletionProposal::EditorKeyDown(TCustomSynEdit*, Word& key, TShiftState shift) {
  if (fActive && key == VK_ESCAPE && shift.Empty()) {
    CancelCompletion();
    key = 0;
    return;
  }
  // Only Shift, Ctrl and Alt take part in the comparison; other flags in the shift state, such as
  // mouse buttons, do not spoil the match.
  if (fShortCut != scNone && vcl::ShortCut(key, shift * TShiftState{ssShift, ssCtrl, ssAlt}) == fShortCut) {
    key = 0;
    ActivateCompletion();
  }
}

void TSynCompletionProposal::AfterCommand(TCustomSynEdit*, TSynEditorCommand command, Char ch) {
  if (fActive) {
    // The caret moved or the text changed: ask again where it stands now.
    const TPoint p = CaretScreenPoint();
    Execute(String(), p.X, p.Y);
    return;
  }
  if (command != ecChar || !fOptions.Contains(scoUseBuiltInTimer) || fTriggerChars.find(ch) == String::npos) return;
  if (!fTimer) {
    fTimer = new TTimer(nullptr);
    fTimer->SetEnabled(false);
    fTimer->SetOnTimer(rtl::MethodOf<&TSynCompletionProposal::TimerFired>(this));
  }
  // Switching off and on restarts the wait: with an interval of 1000, a second "." typed after 600
  // ms opens the popup 1000 ms after that second one.
  fTimer->SetEnabled(false);
  // An interval of 0 would keep a TTimer from firing, so 0 becomes 1 ms.
  fTimer->SetInterval(Cardinal(std::max<Integer>(1, fTimerInterval)));
  fTimer->SetEnabled(true);
}

}  // namespace vcl
