/*
 * Connects the edit's button to a dialog that supplies its text. DropDown is the entry point and
 * RunDialog carries a name through the handlers and the virtual ExecuteFileDialog, which
 * descendants override to show their dialog.
 */
#include "zt/zcl/uZCLFilenameEdit.h"

#include "platform/styles/StyleServices.h"
#include "zt/zcl/iVeltoStylesACe.h"
#include "zt/zrl/iZRLFileUtils.h"

namespace zt {

TZCLCustFileNameEdit::TZCLCustFileNameEdit(vcl::TComponent* owner) : TZCLCustButtonedEdit(owner) {
  Button()->SetVisible(true);
  Button()->SetEnabled(true);
  // The buttoned edit chose its colours before this class existed.
  InitButtonColors();
}

void TZCLCustFileNameEdit::DropDown(bool disableEdit) {
  TZCLCustButtonedEdit::DropDown(disableEdit);
  // Tested after the inherited call, which may have opened a popup; the dialog must not appear on
  // top of one.
  if (!ReadOnly() && Enabled() && !IsPopupShown()) RunDialog();
}

void TZCLCustFileNameEdit::InitButtonImages() {
  Button()->SetImageIndex(32);
  Button()->SetDisabledImageIndex(30);
  Button()->SetHotImageIndex(34);
  Button()->SetPressedImageIndex(32);
}

void TZCLCustFileNameEdit::InitButtonColors() {
  TZCLCustButtonedEdit::InitButtonColors();
  if (!vcl::TStyleManager::IsCustomStyleActive()) return;
  SetEditButtonFocusedColor(ZtNamedColor(u"qcl_EditBackFocused", vcl::clFuchsia));
}

bool TZCLCustFileNameEdit::ExecuteFileDialog(String&) { return true; }

void TZCLCustFileNameEdit::RunDialog() {
  // A working copy: handlers and dialog change only this, so every early return leaves the edit
  // untouched.
  String name = Text();
  if (name.empty()) name = fInitialDir;
  if (name.empty()) name = ZRLFile::GetSpecialFolderLocation(CSIDL_PERSONAL);
  bool action = true;
  if (OnBeforeDialog) {
    OnBeforeDialog(this, name, action);
    if (!action) return;
  }
  if (!ExecuteFileDialog(name)) return;
  if (OnAfterDialog) {
    // The flag is still true here, since a false from OnBeforeDialog has already returned.
    OnAfterDialog(this, name, action);
    if (!action) return;
  }
  if (Bound()) DataLink()->Edit();
  SetText(name);
  SetModified(true);
}

}  // namespace zt
