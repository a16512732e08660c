// The file-name edit: a buttoned edit whose button opens a dialog that
// fills the edit with a file or folder name.
//
// The button is visible from the start. Its click, or Alt+Down, drops the
// edit down (the buttoned edit's default action); these edits have no popup
// window, so `DropDown` runs the dialog instead, unless the edit is
// read-only or disabled. The dialog protocol (`RunDialog`):
//
//   1. the start name: the edit's text, else `InitialDir`, else the user's
//      documents folder;
//   2. OnBeforeDialog may change the name or stop the protocol;
//   3. `ExecuteFileDialog` shows the dialog (descendants), cancelling stops;
//   4. OnAfterDialog may rewrite the chosen name or discard it;
//   5. a bound edit puts its data link into edit mode;
//   6. the edit takes the name as its text and is marked modified.
//
// A cancelled or stopped protocol leaves the text and the modified flag as
// they were. Failures of the dialog (a window that cannot be shown) reach
// the caller of the click.
#pragma once

#include "zt/zcl/uZCLEdit.h"

namespace zt {

// Name: what the dialog starts from, or what it returned. Setting Action to
// False stops the protocol.
using TZCLFileEditDialogEvent = rtl::TMethod<void(rtl::TObject*, String&, bool&)>;

class TZCLCustFileNameEdit : public TZCLCustButtonedEdit {
  VCL_CLASS(TZCLCustFileNameEdit, TZCLCustButtonedEdit)
  // The button shown and enabled.
  explicit TZCLCustFileNameEdit(vcl::TComponent* owner = nullptr);

  // The folder offered when the edit is empty.
  const String& InitialDir() const { return fInitialDir; }
  void SetInitialDir(StringView value) { fInitialDir = String(value); }
  TZCLFileEditDialogEvent OnBeforeDialog;
  TZCLFileEditDialogEvent OnAfterDialog;

  // The inherited drop-down, then the dialog protocol when the edit is
  // writable, enabled and shows no popup.
  void DropDown(bool disableEdit) override;
  // Normal 32, disabled 30, hot 34, pressed 32.
  void InitButtonImages() override;
  // As the buttoned edit's; under a custom style the focused colour is
  // "qcl_EditBackFocused".
  void InitButtonColors() override;
  // The button opens the dialog: it shows its picture in the system look
  // too, not only under a custom style.
  bool TakesComponentImages() override { return true; }
  // Shows the dialog starting from `fileName`; stores the choice there and
  // answers True, or answers False when the user cancelled. This class
  // shows nothing and answers True with the name unchanged.
  virtual bool ExecuteFileDialog(String& fileName);

 protected:
  // The protocol of the top of this file.
  void RunDialog();

 private:
  String fInitialDir;
};

}  // namespace zt
