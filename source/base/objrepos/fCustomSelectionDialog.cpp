#include "base/objrepos/fCustomSelectionDialog.h"

#include "base/lib/cmpl/uZtDBGrid.h"
#include "base/lib/cmpl/uZtDBNavigator.h"
#include "platform/db/DbDataLinks.h"
#include "zt/zcl/uZCLButton.h"
#include "zt/zcl/uZCLPanel.h"

namespace zt {

TZtCustomSelectionDialog::TZtCustomSelectionDialog(vcl::TComponent* owner) : TModalDialog(owner) {
  SetCaption(u"ZtCustomSelectionDialog");
  SetClientWidth(440);
  SetClientHeight(255);

  dsMain = new vcl::TDataSource(this);
  dsMain->SetName(u"dsMain");

  grdList = new TZtDBGrid(this);
  grdList->SetName(u"grdList");
  grdList->SetParent(pnClient);
  grdList->SetBounds(5, 5, 430, 187);
  grdList->SetAlign(vcl::alClient);
  grdList->SetDataSource(dsMain);
  grdList->SetDBOptions({dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgRowSelect,
                         dgAlwaysShowSelection, dgConfirmDelete, dgCancelOnExit});
  grdList->TitleFont()->SetName(u"MS Shell Dlg 2");
  grdList->TitleFont()->SetHeight(-11);
  grdList->OnDblClick = rtl::MethodOf<&TZtCustomSelectionDialog::grdListDblClick>(this);
  grdList->SetTabOrder(0);

  dbNavigator = new TZtDBNavigator(this);
  dbNavigator->SetName(u"dbNavigator");
  dbNavigator->SetParent(pnClient);
  dbNavigator->SetBounds(5, 192, 120, 28);
  dbNavigator->SetAlign(vcl::alBottom);
  dbNavigator->SetDataSource(dsMain);
  dbNavigator->SetVisibleButtons({ztnbFirst, ztnbPrior, ztnbNext, ztnbLast, ztnbFind});
  dbNavigator->SetZtDBGrid(grdList);
  dbNavigator->SetBtnCaptionType(ztnbtText);
  dbNavigator->SetBtnMoveCaptionType(ztnbtGlypth);
  dbNavigator->SetBtnWidth(50);
  dbNavigator->SetBtnMoveWidth(24);
  dbNavigator->SetReadOnly(false);
  dbNavigator->SetParentShowHint(false);
  dbNavigator->SetShowHint(true);
  dbNavigator->SetTabOrder(1);
}

void TZtCustomSelectionDialog::ConnectToAppContext(IZtApplicationContext* context) {
  fAppContextConnected = context != nullptr;
  TModalDialog::ConnectToAppContext(context);
}

IPtr<IZtApplicationContext> TZtCustomSelectionDialog::GetAppContext() {
  // The navigator asks for its colours while the dialog is made.
  if (!fAppContextConnected && !GetContext()) return ZtTopContext();
  return TModalDialog::GetAppContext();
}

void TZtCustomSelectionDialog::grdListDblClick(rtl::TObject*) {
  if (btnOK->Enabled()) btnOK->Click();
}

}  // namespace zt
