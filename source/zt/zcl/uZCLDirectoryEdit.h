// The directory edit: the file-name edit whose button browses for a folder
// ("Zvoľte príslušný adresár:", over the edit's top-level form), with its
// published properties. `DialogOptions` is stored with the form and read
// back, but the folder browser does not use it.
#pragma once

#include "platform/vcl/VclDialogs.h"
#include "zt/zcl/uZCLFilenameEdit.h"

namespace zt {

inline constexpr char16_t SZCLDirectoryEditCaption[] = u"Zvoľte príslušný adresár:";

class TZCLDirectoryEdit : public TZCLCustFileNameEdit {
  VCL_CLASS(TZCLDirectoryEdit, TZCLCustFileNameEdit)
  explicit TZCLDirectoryEdit(vcl::TComponent* owner = nullptr) : TZCLCustFileNameEdit(owner) {}

  vcl::TSelectDirOpts DialogOptions() const { return fDialogOptions; }
  void SetDialogOptions(vcl::TSelectDirOpts value) { fDialogOptions = value; }

  // The folder browser started at `fileName`; the chosen folder replaces
  // it. False when cancelled.
  bool ExecuteFileDialog(String& fileName) override;

 private:
  vcl::TSelectDirOpts fDialogOptions;
};

// Unit start-up: the framework's edit style hook for TZCLDirectoryEdit and
// its published properties.
void InitializeZCLDirectoryEdit();
void FinalizeZCLDirectoryEdit();

}  // namespace zt
