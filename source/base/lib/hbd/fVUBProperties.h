// `TZtVUBPropertiesDialog`: the bank driver's settings dialog: the shared
// rows of TZtCustomHBPropertiesDialog with the bank's folders, commands,
// file extensions and statement options, and the default statement file.
#pragma once

#include "base/lib/hbd/fHBPropertiesDialog.h"

namespace zt {

class TZtVUBPropertiesDialog : public TZtCustomHBPropertiesDialog {
  VCL_CLASS(TZtVUBPropertiesDialog, TZtCustomHBPropertiesDialog)
  explicit TZtVUBPropertiesDialog(vcl::TComponent* owner = nullptr);

  TZCLLabel* lblExportPath = nullptr;
  TZCLCustEdit* edExportPath = nullptr;
  TZCLLabel* lblRunAfterExport = nullptr;
  TZtEdit* edRunAfterExport = nullptr;
  TZCLLabel* lblFileNaming = nullptr;
  TZtEdit* edExportFileExt = nullptr;
  TZCLLabel* lblImportPath = nullptr;
  TZCLCustEdit* edImportPath = nullptr;
  TZCLLabel* lblRunBeforeImport = nullptr;
  TZtEdit* edRunBeforeImport = nullptr;
  TZCLLabel* Label2 = nullptr;
  TZtEdit* edImportFileExt = nullptr;
  TZtCheckBox* chkTrimZeros = nullptr;
  TZtCheckBox* chkRecogniseBankAccount = nullptr;
  TZtCheckBox* chkUseBookDate = nullptr;

  void LoadingProperties(TZtParameters* params) override;
  void SavingProperties(TZtParameters* params) override;
  bool SupportDefaultImportFileName() override { return true; }
};

}  // namespace zt
