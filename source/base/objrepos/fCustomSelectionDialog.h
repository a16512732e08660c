// `TZtCustomSelectionDialog`: a modal dialog that shows records in a grid
// and lets the user pick one. The framework DB grid (`grdList`) fills the
// client panel above the record navigator (`dbNavigator`: first, prior,
// next, last and find over the grid) and shows the data set of `dsMain`
// (none here: descendants give one) a whole row at a time; a double click
// on a row is the OK button (when it is enabled), with its focus and
// validation checks. Shown without a context (as the file picker is), the
// dialog and its controls work in the process-wide application context.
// GUI thread only.
#pragma once

#include "base/objrepos/fModalDialog.h"

namespace vcl {
class TDataSource;
}

namespace zt {

class TZtDBGrid;
class TZtDBNavigator;

class TZtCustomSelectionDialog : public TModalDialog {
  VCL_CLASS(TZtCustomSelectionDialog, TModalDialog)
  explicit TZtCustomSelectionDialog(vcl::TComponent* owner = nullptr);

  TZtDBGrid* grdList = nullptr;
  TZtDBNavigator* dbNavigator = nullptr;
  vcl::TDataSource* dsMain = nullptr;

  // The client size that shows the dialog's buttons, its navigator's
  // buttons and the grid's titles with three rows and a scroll bar
  // (KeepContentShown makes it the form's size constraints: a sized
  // dialog never gets smaller, by a stored size or by the person).
  vcl::TSize NeededClientSize() override;

  void ConnectToAppContext(IZtApplicationContext* context) override;
  // The connected application context, else the context's; without either
  // the process-wide one (nil when there is none).
  IPtr<IZtApplicationContext> GetAppContext() override;

 protected:
  void grdListDblClick(rtl::TObject* sender);

 private:
  bool fAppContextConnected = false;
};

}  // namespace zt
