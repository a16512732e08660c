// The thread-list dialog.
#include "zt/profilere/fThreadsEdit.h"

#include "zt/zcl/uZCLButton.h"
#include "zt/zcl/uZCLMemo.h"
#include "zt/zcl/uZCLPanel.h"

namespace zt {

// Builds the dialog in code: each control is owned by the form, which frees it, while SetParent
// separately decides where it appears.
TfrmThreadsEditor::TfrmThreadsEditor(vcl::TComponent* aOwner) : vcl::TForm(aOwner) {
  SetName(u"frmThreadsEditor");
  SetCaption(u"Profiling threads");
  SetBorderStyle(vcl::bsDialog);
  SetClientWidth(260);
  SetClientHeight(300);
  SetPosition(vcl::poOwnerFormCenter);

  pnBottom = new TZCLPanel(this);
  pnBottom->SetName(u"pnBottom");
  // Emptied after SetName, because in the VCL naming a control can also set its caption.
  pnBottom->SetCaption(u"");
  pnBottom->SetBevelOuter(vcl::bvNone);
  pnBottom->SetParent(this);
  pnBottom->SetAlign(vcl::alBottom);
  pnBottom->SetHeight(36);
  pnButtons = new TZCLPanel(this);
  pnButtons->SetName(u"pnButtons");
  pnButtons->SetCaption(u"");
  pnButtons->SetBevelOuter(vcl::bvNone);
  pnButtons->SetParent(pnBottom);
  pnButtons->SetAlign(vcl::alRight);
  pnButtons->SetWidth(168);
  // The modal result makes a click close the dialog and become ShowModal's return value. Widths
  // fit the 168-pixel panel: 6 + 75 + 6 + 75 + 6.
  const auto button = [&](const char16_t* name, const char16_t* caption, Integer left, vcl::TModalResult result) {
    auto* b = new TZCLButton(this);
    b->SetName(name);
    b->SetCaption(caption);
    b->SetBounds(left, 6, 75, 25);
    b->SetModalResult(result);
    b->SetParent(pnButtons);
    return b;
  };
  btnOK = button(u"btnOK", u"OK", 6, vcl::mrOk);
  btnOK->SetDefault(true);
  btnCancel = button(u"btnCancel", u"Storno", 87, vcl::mrCancel);
  btnCancel->SetCancel(true);

  memThreads = new TZCLMemo(this);
  memThreads->SetName(u"memThreads");
  memThreads->SetParent(this);
  // Takes what the bottom panel leaves: 300 - 36 = 264 pixels of height.
  memThreads->SetAlign(vcl::alClient);
  memThreads->SetText(u"");
  OnShow = rtl::MethodOf<&TfrmThreadsEditor::FormShow>(this);
}

TfrmThreadsEditor::~TfrmThreadsEditor() = default;

void TfrmThreadsEditor::FormShow(rtl::TObject*) {
  // VCL's SetFocus raises on a control that cannot take focus, hence the check.
  if (memThreads->CanFocus()) memThreads->SetFocus();
}

}  // namespace zt
