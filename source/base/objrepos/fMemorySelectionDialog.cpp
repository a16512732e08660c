/*
 * Sets up a selection dialog whose grid shows a memory data set through the inherited data source,
 * without defining fields or letting the grid edit.
 */
#include "base/objrepos/fMemorySelectionDialog.h"

#include "base/lib/cmpl/uZtMemoryData.h"
#include "platform/db/DbDataLinks.h"
#include "base/lib/cmpl/uZtDBGrid.h"

namespace zt {

TZtMemorySelectionDialog::TZtMemorySelectionDialog(vcl::TComponent* owner) : TZtCustomSelectionDialog(owner) {
  SetCaption(u"ZtMemorySelectionDialog");
  dtMain = new TZtMemoryDataset(this);
  dtMain->SetName(u"dtMain");
  dsMain->SetDataSet(dtMain);
  grdList->SetReadOnly(true);
}

}  // namespace zt
