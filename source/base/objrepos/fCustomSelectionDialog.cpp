#include "base/objrepos/fCustomSelectionDialog.h"

#include "platform/db/DbDataLinks.h"
#include "zt/zcl/uZCLButton.h"
#include "zt/zcl/uZCLPanel.h"
#include "zt/zvcl/uVclDBGrids.h"

namespace zt {

TZtCustomSelectionDialog::TZtCustomSelectionDialog(vcl::TComponent* owner) : TModalDialog(owner) {
  SetCaption(u"ZtCustomSelectionDialog");
  SetClientWidth(440);
  SetClientHeight(255);

  dsMain = new vcl::TDataSource(this);
  dsMain->SetName(u"dsMain");

  grdList = new TZVclDBGrid(this);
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
}

void TZtCustomSelectionDialog::grdListDblClick(rtl::TObject*) {
  if (btnOK->Enabled()) btnOK->Click();
}

}  // namespace zt
