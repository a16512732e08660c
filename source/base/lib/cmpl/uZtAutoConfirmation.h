// Confirmations of bulk operations. A bulk operation (deleting many rows of
// a grid) asks the same question for every record; the confirmation dialog
// is the framework message box with a check box "&Platí pre všetky" under
// the message, so that one answer is remembered for the rest of the
// operation. `TZtAutoConfirmationMaster` keeps those answers per kind of
// question while one operation runs, keeps the wait window open, collects
// the errors of the records that failed, and shows them in a result form at
// the end.
//
// Answers are keyed by a GUID of the question's kind when the caller gives
// one, else by the question's text without its double-quoted parts (so
// that questions about different records, which differ only in quoted
// names, count as one question). An answer of Cancel is never remembered.
#pragma once

#include <memory>
#include <vector>

#include "zt/zcl/uZCLMessageBoxForm.h"

namespace zt {

class TZtPanel;
class TZtCheckBox;
class TZtLabel;
class TZtMemo;

inline constexpr char16_t SZtConfirmApplyToAll[] = u"&Platí pre všetky";
inline constexpr char16_t SZtConfirmWarnAtEnd[] = u"Varovanie vypísať až na &konci operácie";
inline constexpr char16_t SZtConfirmErrorsDuringOperation[] = u"Chyby, ktoré nastali počas operácie:";

// A remembered answer.
struct TZtAutoConfirmationRec {
  Integer Result = 0;
  // The answer holds for every further question of its kind.
  bool ApplyToAll = false;
  // Warnings are reported only at the end of the operation.
  bool WarnAtEnd = false;
};

// The message box with two check boxes under the message: "&Platí pre
// všetky" and (shown only where the caller wants it) the warn-at-end box.
class TZtConfirmationMessageForm : public TZCLMessageBoxForm {
 public:
  using TZCLMessageBoxForm::TZCLMessageBoxForm;

  // The button row's height plus the height of the check boxes' panel.
  Integer BottomPanelHeight() override;

  TZtCheckBox* CheckBoxAllInOne() const { return FCheckBoxAllInOne; }
  TZtCheckBox* CheckBoxWarnAtEnd() const { return FCheckBoxWarnAtEnd; }
  TZtPanel* BottomControlsPanel() const { return FBottomControlsPanel; }

 protected:
  void CreateControls() override;

 private:
  TZtPanel* FBottomControlsPanel = nullptr;
  TZtCheckBox* FCheckBoxAllInOne = nullptr;
  TZtCheckBox* FCheckBoxWarnAtEnd = nullptr;
};

// The form at the end of an operation that had errors: the result text in
// bold, "Chyby, ktoré nastali počas operácie:" and a read-only memo with
// one "- " line per error.
class TZtConfirmationResultMessageForm : public TZCLMessageBoxForm {
 public:
  using TZCLMessageBoxForm::TZCLMessageBoxForm;

  TZtLabel* ResultLabel() const { return FResultLabel; }
  TZtLabel* WarningsLabel() const { return FWarningsLabel; }
  TZtMemo* WarningsMemo() const { return FWarningsMemo; }

 protected:
  void CreateControls() override;

 private:
  TZtPanel* FControlsPanel = nullptr;
  TZtPanel* FMemoPanel = nullptr;
  TZtLabel* FResultLabel = nullptr;
  TZtLabel* FWarningsLabel = nullptr;
  TZtMemo* FWarningsMemo = nullptr;
};

// Asks the question (Yes, No, Cancel) and returns the modal result (6 yes,
// 7 no, 2 cancel). With a record whose ApplyToAll is set, its Result is
// returned at once and nothing is shown. Without a record both check boxes
// are disabled and nothing is remembered; with one, an answer other than
// Cancel is stored in it together with the boxes' states. The calling
// thread's wait window is suspended while the dialog is up (and resumed
// also when showing fails). `onShowDialog` runs, with a nil sender, just
// before the dialog is made.
Integer ZtConfirmationDialog(vcl::TCustomForm* parentForm, StringView caption, StringView text, Integer defaultButton,
                             TZtAutoConfirmationRec* rec, const rtl::TNotifyEvent& onShowDialog,
                             bool warnAtEndVisible);

// One kind of question and its remembered answer.
class TZtAutoConfirmationItem : public TObject {
 public:
  TZtAutoConfirmationItem(const TGUID& type, String message) : FConfirmationType(type), FConfirmationMessage(std::move(message)) {}
  const TGUID& ConfirmationType() const { return FConfirmationType; }
  const String& ConfirmationMessage() const { return FConfirmationMessage; }
  TZtAutoConfirmationRec& AutoConfirmationRec() { return FAutoConfirmationRec; }

 private:
  TGUID FConfirmationType;
  String FConfirmationMessage;
  TZtAutoConfirmationRec FAutoConfirmationRec;
};

// A master serves one operation at a time: Start at its beginning,
// ShowDialog and AddConvertedError per record, Update now and then, Stop at
// the end, then ShowResultDialog. Remembered answers live from Start to
// Stop; collected errors from Start to the next Start.
class TZtAutoConfirmationMaster : public TObject {
 public:
  explicit TZtAutoConfirmationMaster(bool started = false) : FStarted(started) {}
  ~TZtAutoConfirmationMaster() override;

  // Forgets the answers and the errors and marks the operation started;
  // with both texts given, opens the calling thread's wait window at once.
  void Start(StringView waitWinCaption = {}, StringView waitWinText = {});
  // Forgets the answers and marks the operation ended; a wait window the
  // master opened closes after 100 ms. The errors stay.
  void Stop();
  // Lets the wait window repaint.
  void Update();

  Integer ShowDialog(vcl::TCustomForm* parentForm, StringView caption, StringView description, Integer defaultButton,
                     const TGUID& type, const rtl::TNotifyEvent& onShowDialog = {});
  Integer ShowDialog(vcl::TCustomForm* parentForm, StringView caption, StringView description, Integer defaultButton,
                     const rtl::TNotifyEvent& onShowDialog = {});

  void AddErrorMsg(StringView msg);
  // The error's extended text when it is a known framework error with a
  // non-blank one, else its message; prefixed with `objectDesc` and ": "
  // when that is not blank.
  void AddConvertedError(const Exception& e, StringView objectDesc);
  // A plain message with `resultText` without collected errors, else the
  // result form listing them.
  void ShowResultDialog(vcl::TCustomForm* parentForm, StringView caption, StringView resultText);

  bool WarnAtEnd() const { return FWarnAtEnd; }
  void SetWarnAtEnd(bool value) { FWarnAtEnd = value; }
  bool AllowWarnAtEnd() const { return FAllowWarnAtEnd; }
  void SetAllowWarnAtEnd(bool value) { FAllowWarnAtEnd = value; }
  bool Started() const { return FStarted; }
  const std::vector<String>& ErrorMessages() const { return FErrorMsgList; }
  Integer ItemCount() const { return Integer(FItems.size()); }

  // The text a question is remembered under: `description` without its
  // double-quoted parts (an unclosed quote runs to the end).
  static String MessageKey(StringView description);

 private:
  TZtAutoConfirmationItem* FindOrAddItem(const TGUID& type, const String& key);

  std::vector<std::unique_ptr<TZtAutoConfirmationItem>> FItems;
  bool FWait = false;
  bool FStarted = false;
  std::vector<String> FErrorMsgList;
  bool FAllowWarnAtEnd = false;
  bool FWarnAtEnd = false;
};

}  // namespace zt
