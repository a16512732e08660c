// `TZtCustomSelectionDialog`: a modal dialog that shows records in a grid
// and lets the user pick one. The grid (`grdList`) fills the client panel
// and shows the data set of `dsMain` (none here: descendants give one) a
// whole row at a time; a double click on a row is the OK button (when it is
// enabled), with its focus and validation checks. GUI thread only.
#pragma once

#include "base/objrepos/fModalDialog.h"

namespace vcl {
class TDataSource;
}

namespace zt {

class TZVclDBGrid;

class TZtCustomSelectionDialog : public TModalDialog {
  VCL_CLASS(TZtCustomSelectionDialog, TModalDialog)
  explicit TZtCustomSelectionDialog(vcl::TComponent* owner = nullptr);

  TZVclDBGrid* grdList = nullptr;
  vcl::TDataSource* dsMain = nullptr;

 protected:
  void grdListDblClick(rtl::TObject* sender);
};

}  // namespace zt
