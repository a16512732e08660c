/*
 * Builds the client area and button row of a modal dialog in code and decides when it may close. A
 * click on OK sets the modal result once the focus has reached the button; the close query then
 * runs the validation, and the close handler asks one of the keep-open hooks, chosen by that same
 * result. The Help button and F1 share one method, and a change to which buttons show ends in a
 * new layout of the bottom bar.
 */
#include "base/objrepos/fModalDialog.h"

#include <vector>

#include "base/lib/cmpl/uCtlFunc.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclStdCtrls.h"
#include "zt/zcl/uZCLButton.h"
#include "zt/zcl/uZCLPanel.h"

namespace zt {


TModalDialog::TModalDialog(vcl::TComponent* owner) : TZtCustomModalDialog(owner) {
  SetCaption(u"ModalDialog");
  SetBorderStyle(vcl::bsDialog);
  SetBorderIcons(vcl::TBorderIcons{vcl::biSystemMenu});
  SetClientWidth(320);
  SetClientHeight(308);
  // Lets the form see keys before the focused control does, so FormKeyUp gets F1 wherever the
  // focus is.
  SetKeyPreview(true);
  OnClose = rtl::MethodOf<&TModalDialog::FormClose>(this);
  OnKeyUp = rtl::MethodOf<&TModalDialog::FormKeyUp>(this);

  pnClient = new TZCLPanel(this);
  pnClient->SetName(u"pnClient");
  pnClient->SetAlign(vcl::alClient);
  pnClient->SetBorderWidth(5);
  pnClient->SetCaption(u" ");
  pnClient->SetTabOrder(0);
  pnClient->SetParent(this);

  pnBottom = new TZCLPanel(this);
  pnBottom->SetName(u"pnBottom");
  pnBottom->SetAlign(vcl::alBottom);
  pnBottom->SetHeight(33);
  pnBottom->SetCaption(u" ");
  pnBottom->SetTabOrder(1);
  pnBottom->SetBottomInModalDialog(true);
  pnBottom->SetParent(this);

  pnButtons = new TZCLPanel(this);
  pnButtons->SetName(u"pnButtons");
  pnButtons->SetAlign(vcl::alRight);
  pnButtons->SetWidth(243);
  pnButtons->SetCaption(u" ");
  pnButtons->SetParent(pnBottom);

  const auto button = [this](const char16_t* name, const char16_t* caption, Integer left, Integer tabOrder) {
    auto* b = new TZCLButton(this);
    b->SetName(name);
    b->SetCaption(caption);
    // Steps of 81 leave 6 pixels between the 75 wide buttons: 0, 81 and 162, the last ending at
    // 237 inside the 243 wide panel.
    b->SetBounds(left, 5, 75, 23);
    b->SetTabOrder(tabOrder);
    b->SetParent(pnButtons);
    return b;
  };
  btnOK = button(u"btnOK", SZtModalDialogOK, 0, 0);
  btnOK->SetDefault(true);
  btnOK->OnClick = rtl::MethodOf<&TModalDialog::btnOKClick>(this);
  btnCancel = button(u"btnCancel", SZtModalDialogCancel, 81, 1);
  btnCancel->SetCancel(true);
  btnCancel->SetModalResult(vcl::mrCancel);
  btnHelp = button(u"btnHelp", SZtModalDialogHelp, 162, 2);
  btnHelp->OnClick = rtl::MethodOf<&TModalDialog::btnHelpClick>(this);

  // Must differ from the -1 set next: SetHelpContext returns early on an equal value, which would
  // leave btnHelp visible and the row not laid out.
  fHelpContext = 0;
  SetHelpContext(-1);
}

void TModalDialog::SetHelpContext(Integer value) {
  if (value == fHelpContext) return;
  fHelpContext = value;
  btnHelp->SetVisible(value >= 0);
  ActualizeButtonsPanel();
}

void TModalDialog::ActualizeButtonsPanel() { pnBottom->BottomInModalDialogAdjust(); }

void TModalDialog::HideCancel() {
  btnCancel->SetVisible(false);
  ActualizeButtonsPanel();
}

bool TModalDialog::DoValidate() {
  try {
    // FormCloseQuery calls ValidateValues directly, so an exception is turned into False here but
    // not during a close.
    return ValidateValues();
  } catch (...) {
    return false;
  }
}

void TModalDialog::ShowHelp() {
  if (fHelpContext >= 0 && vcl::Application) vcl::Application->HelpCommand(vcl::HELP_CONTEXT, fHelpContext);
}

void TModalDialog::FillComboBox(vcl::TCustomComboBox* comboBox, std::initializer_list<StringView> items,
                                Integer itemIndex) {
  if (!comboBox) return;
  // A bound framework combo box gets each text's index as its value, which
  // is what its field stores.
  ZtFillComboItems(comboBox, std::vector<String>(items.begin(), items.end()), false);
  comboBox->SetItemIndex(itemIndex);
}

void TModalDialog::btnOKClick(rtl::TObject*) {
  // The control that has the focus may refuse to let it go (its exit
  // checks): the dialog then stays as it is.
  try {
    SetActiveControl(btnOK);
  } catch (const rtl::Exception&) {
    return;
  }
  // While the form is active, btnOK must be both its active control and the focused one; while
  // inactive, the first is enough.
  if (ActiveControl() == btnOK && (!Active() || FocusedControl() == btnOK)) SetModalResult(vcl::mrOk);
}

void TModalDialog::btnHelpClick(rtl::TObject*) { ShowHelp(); }

void TModalDialog::FormCloseQuery(rtl::TObject* sender, bool& canClose) {
  TZtCustomModalDialog::FormCloseQuery(sender, canClose);
  // Replaces the inherited handler's answer: from here on validation alone decides, and a Cancel
  // close passes without it.
  canClose = true;
  if (ModalResult() == vcl::mrOk && !ValidateValues()) canClose = false;
}

void TModalDialog::FormClose(rtl::TObject*, vcl::TCloseAction& action) {
  bool keepOpen = false;
  // Any result other than mrOk counts as a cancel. Without a request to stay open, the action
  // arrives back unchanged.
  if (ModalResult() == vcl::mrOk) KeepOpenOnOK(keepOpen);
  else KeepOpenOnCancel(keepOpen);
  if (keepOpen) action = vcl::caNone;
}

void TModalDialog::FormKeyUp(rtl::TObject*, Word& key, vcl::TShiftState shift) {
  if (key == vcl::VK_F1 && !shift.Contains(vcl::ssShift) && !shift.Contains(vcl::ssCtrl) && !shift.Contains(vcl::ssAlt)) {
    ShowHelp();
    key = 0;
  }
}

}  // namespace zt
