/*
 * Builds a grid and a record navigator over one data source, so that moving in either is seen in
 * both, and adds them to the client panel of TModalDialog. The base constructor must have made the
 * panels and buttons used here. The dialog replaces the measured minimum size with one computed
 * from its controls, and falls back to the process-wide application context while it has none of
 * its own.
 */
#include "base/objrepos/fCustomSelectionDialog.h"

#include <algorithm>

#include "base/lib/cmpl/uZtDBGrid.h"
#include "base/lib/cmpl/uZtDBNavigator.h"
#include "platform/db/DbDataLinks.h"
#include "platform/vcl/VclWindows.h"
#include "zt/zcl/uZCLButton.h"
#include "zt/zcl/uZCLPanel.h"

namespace zt {

TZtCustomSelectionDialog::TZtCustomSelectionDialog(vcl::TComponent* owner) : TModalDialog(owner) {
  SetCaption(u"ZtCustomSelectionDialog");
  SetClientWidth(440);
  SetClientHeight(255);

  // Made first, as both controls below are linked to it. The dialog owns the three components and
  // frees them.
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

namespace {

// How far the shown children of a control reach to the right: what it needs
// to show them all.
Integer ChildrenRight(vcl::TWinControl* control) {
  // Stays 0 when no child is shown.
  Integer right = 0;
  for (Integer i = 0; i < control->ControlCount(); ++i)
    if (vcl::TControl* c = control->Controls(i); c->Visible()) right = std::max(right, c->Left() + c->Width());
  return right;
}

}  // namespace

vcl::TSize TZtCustomSelectionDialog::NeededClientSize() {
  // The client panel's border and the grid's edges on each side.
  const Integer inset = 2 * pnClient->BorderWidth();
  const Integer gridEdges = grdList->Width() - grdList->ClientWidth();
  const Integer buttons = std::max(pnButtons->Width(), ChildrenRight(pnButtons));
  const Integer navigator = std::max(ChildrenRight(dbNavigator), Integer(0));
  // One title line and three rows, plus 3 pixels: rows of 17 give 71.
  const Integer titleAndRows = 4 * grdList->DefaultRowHeight() + 3;
  // With an inset of 10, buttons reaching 170, a navigator reaching 240 and grid edges of 4, the
  // width is max(180, 250, 94) = 250.
  return vcl::TSize(std::max({buttons + inset, navigator + inset, inset + gridEdges + 80}),
                    pnBottom->Height() + inset + dbNavigator->Height() + gridEdges + titleAndRows +
                        vcl::GetSystemMetrics(vcl::SM_CYHSCROLL));
}

void TZtCustomSelectionDialog::ConnectToAppContext(IZtApplicationContext* context) {
  // Connecting null clears the flag, so the fallback in GetAppContext applies again if there is no
  // context either.
  fAppContextConnected = context != nullptr;
  TModalDialog::ConnectToAppContext(context);
}

IPtr<IZtApplicationContext> TZtCustomSelectionDialog::GetAppContext() {
  // The navigator asks for its colours while the dialog is made.
  if (!fAppContextConnected && !GetContext()) return ZtTopContext();
  // From here on a missing application context raises the inherited error. The fallback above is
  // not stored, so a later connection takes its place.
  return TModalDialog::GetAppContext();
}

void TZtCustomSelectionDialog::grdListDblClick(rtl::TObject*) {
  if (btnOK->Enabled()) btnOK->Click();
}

}  // namespace zt
