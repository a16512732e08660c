/*
 * Asks yes, no or cancel questions during a bulk operation, reuses answers the user has declared
 * valid for all, and lists the collected errors at the end. The master looks up the item for a
 * question's kind and hands its record to the dialog function, which either returns the stored
 * answer or shows a form on the main thread and writes the answer back. Answers are reused only
 * between Start and Stop, while the error list outlives Stop so that the result form can follow
 * it.
 */
#include "base/lib/cmpl/uZtAutoConfirmation.h"

#include "platform/rtl/RtlLocale.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclExtCtrls.h"
#include "zt/zcl/iDPIScaling.h"
#include "zt/zcl/uWaitWin.h"
#include "zt/zcl/uZtCheckBox.h"
#include "zt/zcl/uZtLabel.h"
#include "zt/zcl/uZtMemo.h"
#include "zt/zcl/uZtPanel.h"
#include "zt/zrl/uError.h"
#include "zt/zrl/uFunc.h"

namespace zt {

namespace {

struct TFreeConfirmationForm {
  void operator()(TZCLMessageBoxForm* form) const { rtl::FreeObject(form); }
};

template <class F>
using TConfirmationFormPtr = std::unique_ptr<F, TFreeConfirmationForm>;

TZtPanel* NewConfirmationPanel(vcl::TCustomForm* owner, vcl::TWinControl* parent, StringView name) {
  auto* panel = new TZtPanel(owner);
  panel->SetName(name);
  panel->SetCaption(u"");
  panel->SetBevelOuter(vcl::bvNone);
  panel->SetParent(parent);
  return panel;
}

}  // namespace

// --- the confirmation form -----------------------------------------------------------------

void TZtConfirmationMessageForm::CreateControls() {
  TZCLMessageBoxForm::CreateControls();
  FBottomControlsPanel = NewConfirmationPanel(this, this, u"BottomControlsPanel");
  FBottomControlsPanel->SetAlign(vcl::alBottom);
  FBottomControlsPanel->SetTabOrder(1);
  FBottomControlsPanel->SetHeight(CFxDPIScaling::Scale(56));
  // Just above the button row, which comes after it in tab order.
  FBottomControlsPanel->SetTop(BottomPanel()->Top() - FBottomControlsPanel->Height());
  BottomPanel()->SetTabOrder(2);
  FBottomControlsPanel->Padding()->SetLeft(8);
  FBottomControlsPanel->Padding()->SetTop(8);

  // Top is set before Align because alTop controls stack by their Top: the second box, placed at
  // the first one's bottom edge, lands below it.
  const auto addBox = [this](StringView name, Integer top) {
    auto* box = new TZtCheckBox(this);
    box->SetName(name);
    box->SetParent(FBottomControlsPanel);
    box->SetTop(top);
    box->SetAlign(vcl::alTop);
    box->SetHeight(CFxDPIScaling::Scale(box->Height()));
    return box;
  };
  FCheckBoxAllInOne = addBox(u"CheckBoxALLinOne", 0);
  FCheckBoxWarnAtEnd = addBox(u"CheckBoxWarnAtEnd", FCheckBoxAllInOne->Top() + FCheckBoxAllInOne->Height());
}

// The panel pointer is null until CreateControls has passed its base call, so a height asked for
// earlier counts the button row alone. Later, a row of 40 and a panel of 56 give 96.
Integer TZtConfirmationMessageForm::BottomPanelHeight() {
  return TZCLMessageBoxForm::BottomPanelHeight() + (FBottomControlsPanel ? FBottomControlsPanel->Height() : 0);
}

// --- the result form -----------------------------------------------------------------------

void TZtConfirmationResultMessageForm::CreateControls() {
  TZCLMessageBoxForm::CreateControls();
  SetWidth(600);
  SetHeight(500);
  // Over the message area, which stays empty: the panels cover it.
  FControlsPanel = NewConfirmationPanel(this, ClientPanel(), u"pnControlsPanel");
  FControlsPanel->SetAlign(vcl::alTop);
  FControlsPanel->SetTabOrder(1);
  FControlsPanel->SetTop(0);
  FControlsPanel->SetHeight(CFxDPIScaling::Scale(56));
  FControlsPanel->Padding()->SetLeft(8);
  FControlsPanel->Padding()->SetTop(8);

  FMemoPanel = NewConfirmationPanel(this, ClientPanel(), u"pnMemoPanel");
  FMemoPanel->SetTabOrder(1);
  FMemoPanel->SetTop(FControlsPanel->Top() + FControlsPanel->Height());
  FMemoPanel->SetAlign(vcl::alClient);
  FMemoPanel->Padding()->SetLeft(8);

  FResultLabel = new TZtLabel(this);
  FResultLabel->SetName(u"lblResult");
  FResultLabel->SetParent(FControlsPanel);
  FResultLabel->SetAutoSize(true);
  FResultLabel->Font()->SetStyle({vcl::fsBold});
  FResultLabel->SetLeft(8);
  FResultLabel->SetTop(8);

  FWarningsLabel = new TZtLabel(this);
  FWarningsLabel->SetName(u"lblWarnings");
  FWarningsLabel->SetParent(FControlsPanel);
  FWarningsLabel->SetAutoSize(true);
  FWarningsLabel->SetLeft(8);
  // Leaves 8 above the result label, one line of text and 8 below it, with this label's own height
  // standing for that line: a height of 15 puts it at 31.
  FWarningsLabel->SetTop(FWarningsLabel->Height() + 16);

  FWarningsMemo = new TZtMemo(this);
  FWarningsMemo->SetName(u"memWarnings");
  FWarningsMemo->SetParent(FMemoPanel);
  FWarningsMemo->SetAlign(vcl::alClient);
  FWarningsMemo->SetScrollBars(vcl::TScrollStyle::ssBoth);
  FWarningsMemo->SetReadOnly(true);
}

// --- the dialog ----------------------------------------------------------------------------

Integer ZtConfirmationDialog(vcl::TCustomForm* parentForm, StringView caption, StringView text, Integer defaultButton,
                             TZtAutoConfirmationRec* rec, const rtl::TNotifyEvent& onShowDialog,
                             bool warnAtEndVisible) {
  // A reused answer returns before onShowDialog runs and before the wait window is touched. A
  // record of {6, true} gives 6; {6, false} asks again.
  if (rec && rec->ApplyToAll) return rec->Result;
  if (onShowDialog) onShowDialog(nullptr);
  Integer result = 0;
  bool applyToAll = false, warnAtEnd = false;
  SuspendWaitWindow();
  try {
    // The form is made, shown and freed on the main thread.
    ZtShowOnGuiThread(String(caption) + u": " + String(text), nullptr, [&] {
      // The form dies at the end of this lambda, so the result and the box states are copied into
      // locals captured by reference.
      TConfirmationFormPtr<TZtConfirmationMessageForm> form(NewObject<TZtConfirmationMessageForm>(
          caption, text, u"", mdConfirm, mdbYesNoCancel, defaultButton, TMsgDlgParams{}, 0));
      form->CheckBoxAllInOne()->SetCaption(SZtConfirmApplyToAll);
      form->CheckBoxWarnAtEnd()->SetCaption(SZtConfirmWarnAtEnd);
      form->CheckBoxAllInOne()->SetEnabled(rec != nullptr);
      form->CheckBoxWarnAtEnd()->SetEnabled(rec != nullptr);
      form->CheckBoxWarnAtEnd()->SetVisible(warnAtEndVisible);
      result = ZtRunModalForm(form.get(), parentForm);
      applyToAll = form->CheckBoxAllInOne()->Checked();
      warnAtEnd = form->CheckBoxWarnAtEnd()->Checked();
    });
  } catch (...) {
    // C++ has no finally, so the resume is written on both paths.
    ResumeWaitWindow();
    throw;
  }
  ResumeWaitWindow();
  // Cancel leaves the record as it was, even with the apply-to-all box ticked, so the next
  // question is asked again. No with the box ticked stores {7, true}, and the next call returns 7
  // without a form.
  if (result != vcl::mrCancel && rec) {
    rec->Result = result;
    rec->ApplyToAll = applyToAll;
    rec->WarnAtEnd = warnAtEndVisible && warnAtEnd;
  }
  return result;
}

// --- the master ----------------------------------------------------------------------------

TZtAutoConfirmationMaster::~TZtAutoConfirmationMaster() {
  try {
    Stop();
  } catch (...) {
    // A wait window that cannot close must not stop the destruction.
  }
}

// A caption without a text, or the reverse, opens no window. FWait marks the window as this
// master's own and is set after the opening, so a failed opening leaves Stop nothing to close.
void TZtAutoConfirmationMaster::Start(StringView waitWinCaption, StringView waitWinText) {
  FItems.clear();
  FErrorMsgList.clear();
  FStarted = true;
  if (!waitWinCaption.empty() && !waitWinText.empty()) {
    OpenWaitWindow(waitWinCaption, waitWinText, 0);
    FWait = true;
  }
}

void TZtAutoConfirmationMaster::Stop() {
  FItems.clear();
  FStarted = false;
  if (FWait) {
    // Cleared before the close, so that if closing throws, a later Stop or the destructor does not
    // try again.
    FWait = false;
    CloseWaitWindow(100);
  }
}

void TZtAutoConfirmationMaster::Update() { RefreshWaitWindow(); }

// Each double quote flips the state and is itself dropped: 'Delete "A1"?' and 'Delete "B2"?' both
// give 'Delete ?'.
String TZtAutoConfirmationMaster::MessageKey(StringView description) {
  String key;
  key.reserve(description.size());
  bool quoted = false;
  for (const char16_t ch : description) {
    if (ch == u'"')
      quoted = !quoted;
    else if (!quoted)
      key += ch;
  }
  return key;
}

// A default TGUID means that no kind was given; the text then decides, compared without regard to
// case. Items sit behind unique_ptr, so the returned pointer survives growth of the vector, but
// not the clear in Start or Stop.
TZtAutoConfirmationItem* TZtAutoConfirmationMaster::FindOrAddItem(const TGUID& type, const String& key) {
  const bool byType = type != TGUID{};
  for (const auto& item : FItems)
    if (byType ? item->ConfirmationType() == type : rtl::AnsiSameText(item->ConfirmationMessage(), key)) return item.get();
  FItems.push_back(std::make_unique<TZtAutoConfirmationItem>(type, key));
  return FItems.back().get();
}

Integer TZtAutoConfirmationMaster::ShowDialog(vcl::TCustomForm* parentForm, StringView caption,
                                              StringView description, Integer defaultButton, const TGUID& type,
                                              const rtl::TNotifyEvent& onShowDialog) {
  // The item is held across the modal dialog, so neither onShowDialog nor code run while the
  // dialog is up may call Start or Stop on this master.
  TZtAutoConfirmationItem* item = FindOrAddItem(type, MessageKey(description));
  if (FWarnAtEnd) {
    item->AutoConfirmationRec().ApplyToAll = true;
    item->AutoConfirmationRec().WarnAtEnd = true;
    return 1;
  }
  // Outside an operation no answer may be carried over, so no record is passed and both boxes are
  // disabled.
  if (!FStarted) return ZtConfirmationDialog(parentForm, caption, description, defaultButton, nullptr, onShowDialog, false);
  const Integer result = ZtConfirmationDialog(parentForm, caption, description, defaultButton,
                                              &item->AutoConfirmationRec(), onShowDialog, false);
  FWarnAtEnd = FWarnAtEnd || item->AutoConfirmationRec().WarnAtEnd;
  return result;
}

Integer TZtAutoConfirmationMaster::ShowDialog(vcl::TCustomForm* parentForm, StringView caption,
                                              StringView description, Integer defaultButton,
                                              const rtl::TNotifyEvent& onShowDialog) {
  return ShowDialog(parentForm, caption, description, defaultButton, TGUID{}, onShowDialog);
}

void TZtAutoConfirmationMaster::AddErrorMsg(StringView msg) { FErrorMsgList.emplace_back(msg); }

void TZtAutoConfirmationMaster::AddConvertedError(const Exception& e, StringView objectDesc) {
  String text = e.Message();
  // Extended text counts only from a ZtError marked Known. Trim serves the blank tests alone; the
  // texts themselves are used untrimmed.
  if (const auto* z = dynamic_cast<const ZtError*>(&e); z && z->Known() && !rtl::Trim(z->ExtendedText()).empty())
    text = z->ExtendedText();
  // "Row 5" and "Locked" give "Row 5: Locked".
  if (!rtl::Trim(objectDesc).empty()) text = String(objectDesc) + u": " + text;
  AddErrorMsg(text);
}

void TZtAutoConfirmationMaster::ShowResultDialog(vcl::TCustomForm* parentForm, StringView caption,
                                                 StringView resultText) {
  // Without errors the plain message does not use the caption.
  if (FErrorMsgList.empty()) {
    ZtNotifyPlainMessage(resultText, parentForm);
    return;
  }
  ZtShowOnGuiThread(String(caption) + u": " + String(resultText), nullptr, [&] {
    // Caption and message are passed empty: the caption is set below, and the message area lies
    // under the panels.
    TConfirmationFormPtr<TZtConfirmationResultMessageForm> form(NewObject<TZtConfirmationResultMessageForm>(
        u"", u"", u"", mdInformation, mdbOk, 1, TMsgDlgParams{}, 0));
    form->SetWidth(600);
    form->SetHeight(500);
    // The buttons line up at the right edge of the wider row.
    form->BottomRowAdjust();
    form->SetCaption(caption);
    form->ResultLabel()->SetCaption(resultText);
    form->WarningsLabel()->SetCaption(SZtConfirmErrorsDuringOperation);
    // Errors "a" and "b" give the lines "- a" and "- b"; a message with its own line breaks still
    // gets one dash. The list is not cleared here, so a second call shows it again.
    String lines;
    for (const String& msg : FErrorMsgList) lines.append(u"- ").append(msg).append(u"\r\n");
    form->WarningsMemo()->SetText(lines);
    ZtRunModalForm(form.get(), parentForm);
  });
}

}  // namespace zt
