// `TModalDialog`: the standard layout of the framework's modal dialogs. A
// client panel (`pnClient`) that descendants fill, and a bottom bar
// (`pnBottom`, laid out as a dialog's button row) with "&OK" (the default
// button), "Storno" (the cancel button) and "Nápoveda" (shown while
// `HelpContext` is 0 or more). Enter clicks OK, Esc Storno, F1 asks for
// help (the key is used up also without a help context).
//
// OK first moves the focus to the OK button; only when it got there (the
// control that had it let it go) does the dialog try to close with mrOk.
// Closing asks, in this order: the stored settings are saved (every close
// attempt, see TZtCustomModalDialog), `ValidateValues` on an OK close (False
// keeps the dialog open and nothing more happens), then `KeepOpenOnOK` or
// `KeepOpenOnCancel` (True keeps it open). GUI thread only.
#pragma once

#include <initializer_list>

#include "base/objrepos/fCustomModalDialog.h"

namespace vcl {
class TCustomComboBox;
}

namespace zt {

class TZCLPanel;
class TZCLButton;

inline constexpr char16_t SZtModalDialogOK[] = u"&OK";
inline constexpr char16_t SZtModalDialogCancel[] = u"Storno";
inline constexpr char16_t SZtModalDialogHelp[] = u"Nápoveda";

class TModalDialog : public TZtCustomModalDialog {
  VCL_CLASS(TModalDialog, TZtCustomModalDialog)
  explicit TModalDialog(vcl::TComponent* owner = nullptr);

  TZCLPanel* pnClient = nullptr;
  TZCLPanel* pnBottom = nullptr;
  TZCLPanel* pnButtons = nullptr;
  TZCLButton* btnOK = nullptr;
  TZCLButton* btnCancel = nullptr;
  TZCLButton* btnHelp = nullptr;

  // -1 after construction; btnHelp shows exactly while it is 0 or more.
  Integer HelpContext() const { return fHelpContext; }
  void SetHelpContext(Integer value);
  // ValidateValues; an exception it raises gives False, silently.
  bool DoValidate();
  void HideCancel();
  // The visible buttons of the bottom bar laid out again.
  void ActualizeButtonsPanel();
  // The help of HelpContext (when it is 0 or more): the application's help
  // command for that context (TApplication::HelpCommand, which opens the
  // application's help file).
  void ShowHelp();

  // --- the operations descendants override, in their fixed order ---
  virtual void KeepOpenOnCancel(bool& keepOpen) { keepOpen = false; }
  virtual void KeepOpenOnOK(bool& keepOpen) { keepOpen = false; }
  virtual bool ValidateValues() { return true; }
  // Fills the combo box with the texts (a bound framework combo box also
  // with their indexes as values) and chooses `itemIndex`; nil: nothing.
  virtual void FillComboBox(vcl::TCustomComboBox* comboBox, std::initializer_list<StringView> items,
                            Integer itemIndex);

 protected:
  void FormCloseQuery(rtl::TObject* sender, bool& canClose) override;
  void btnOKClick(rtl::TObject* sender);
  void btnHelpClick(rtl::TObject* sender);
  void FormClose(rtl::TObject* sender, vcl::TCloseAction& action);
  void FormKeyUp(rtl::TObject* sender, Word& key, vcl::TShiftState shift);

 private:
  Integer fHelpContext = 0;
};

}  // namespace zt
