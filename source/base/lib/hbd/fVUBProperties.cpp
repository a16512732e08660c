/*
 * Builds the bank driver's settings form and moves values between its controls and a parameter
 * list. The constructor adds rows to the two tab panels of the base class; loading fills the
 * controls from the list, and saving writes them back under the same keys.
 * TZtHBDDriver::EditProperties loads before the modal run and, after OK, saves into a list it has
 * just cleared. It then copies back old settings whose key is absent, apart from its run records,
 * so a key left out of saving keeps its old value.
 */
#include "base/lib/hbd/fVUBProperties.h"

#include "base/lib/Core/uParams.h"
#include "zt/zcl/uZCLLabel.h"
#include "zt/zcl/uZCLPanel.h"
#include "zt/zcl/uZtCheckBox.h"
#include "zt/zcl/uZtEdit.h"

namespace zt {


TZtVUBPropertiesDialog::TZtVUBPropertiesDialog(vcl::TComponent* owner) : TZtCustomHBPropertiesDialog(owner) {
  // The form keeps the name of its kind; its window is titled for the
  // person who opens it.
  SetName(u"ZtVUBPropertiesDialog");
  SetCaption(u"Nastavenie ovládača VUB");
  // The export tab, after the encoding.
  lblExportPath = NewLabel(pnExport, u"lblExportPath", u"Cesta na ukladanie vygenerovaného platobného príkazu:");
  edExportPath = NewFolderEdit(pnExport, u"edExportPath");
  AddRow(pnExport, 20, lblExportPath, edExportPath);
  lblRunAfterExport = NewLabel(pnExport, u"lblRunAfterExport", u"Po exporte spustiť:");
  edRunAfterExport = NewEdit(pnExport, u"edRunAfterExport");
  AddRow(pnExport, 30, lblRunAfterExport, edRunAfterExport);
  lblFileNaming = NewLabel(pnExport, u"lblFileNaming", u"Prípona súboru platobného príkazu:");
  edExportFileExt = NewEdit(pnExport, u"edExportFileExt");
  AddRow(pnExport, 40, lblFileNaming, edExportFileExt);
  // The import tab: the folder, command and extension before the default
  // file, the options after the after-processing rows.
  lblImportPath = NewLabel(pnImport, u"lblImportPath", u"Cesta k dátam bankového výpisu:");
  edImportPath = NewFolderEdit(pnImport, u"edImportPath");
  AddRow(pnImport, 20, lblImportPath, edImportPath);
  lblRunBeforeImport = NewLabel(pnImport, u"lblRunBeforeImport", u"Pred importom spustiť:");
  edRunBeforeImport = NewEdit(pnImport, u"edRunBeforeImport");
  AddRow(pnImport, 30, lblRunBeforeImport, edRunBeforeImport);
  Label2 = NewLabel(pnImport, u"Label2", u"Prípona súboru výpisu:");
  edImportFileExt = NewEdit(pnImport, u"edImportFileExt");
  AddRow(pnImport, 40, Label2, edImportFileExt);
  chkTrimZeros = NewCheckBox(pnImport, u"chkTrimZeros", u"Vo variabilnom symbole orezávať nuly zľava");
  // The jump from 40 to 80 leaves room for the shared rows that belong between. No label is passed
  // because the check box carries its own text.
  AddRow(pnImport, 80, nullptr, chkTrimZeros);
  chkRecogniseBankAccount =
      NewCheckBox(pnImport, u"chkRecogniseBankAccount", u"Rozpoznávať číslo vlastného bankového účtu");
  AddRow(pnImport, 90, nullptr, chkRecogniseBankAccount);
  chkUseBookDate = NewCheckBox(pnImport, u"chkUseBookDate", u"Preberať dátum účtovania");
  chkUseBookDate->SetHint(
      u"Ak je začiarknuté, na riadok bank. výpisu sa bude preberať dátum účtovania. V opačnom prípade dátum "
      u"splatnosti.");
  AddRow(pnImport, 100, nullptr, chkUseBookDate);
}

void TZtVUBPropertiesDialog::LoadingProperties(TZtParameters* params) {
  TZtCustomHBPropertiesDialog::LoadingProperties(params);
  // The base method runs first, even for a null list; without this return the lines below would
  // dereference null.
  if (!params) return;
  edExportPath->SetText(params->ParamAsString(u"ExportPath", u""));
  // The driver turns to this folder only when the host's ImportPath property and the folder of its
  // ImportFile are both blank.
  edImportPath->SetText(params->ParamAsString(u"ImportPath", u""));
  edRunAfterExport->SetText(params->ParamAsString(u"RunAfterExport", u""));
  edRunBeforeImport->SetText(params->ParamAsString(u"RunBeforeImport", u""));
  chkTrimZeros->SetChecked(params->ParamAsBoolean(u"TrimZeros", true));
  edExportFileExt->SetText(params->ParamAsString(u"ExportFileExt", u"CDF"));
  edImportFileExt->SetText(params->ParamAsString(u"ImportFileExt", u"CDF"));
  // The key differs from the control's name; it must match the one in SavingProperties, or the
  // choice would be lost on reopening.
  chkRecogniseBankAccount->SetChecked(params->ParamAsBoolean(u"RecogniseOwnBankAccount", true));
  chkUseBookDate->SetChecked(params->ParamAsBoolean(u"UseBookDate", false));
}

void TZtVUBPropertiesDialog::SavingProperties(TZtParameters* params) {
  TZtCustomHBPropertiesDialog::SavingProperties(params);
  if (!params) return;
  const auto putString = [params](StringView name, const String& value) {
    params->GetOrCreateParam(dtString, name)->SetAsString(value);
  };
  const auto putBoolean = [params](StringView name, bool value) {
    params->GetOrCreateParam(dtBoolean, name)->SetAsBoolean(value);
  };
  // Folders, commands and extensions as typed (not trimmed).
  putString(u"ExportPath", edExportPath->Text());
  putString(u"ImportPath", edImportPath->Text());
  // The base driver runs this once for each published file, so an order of two files runs it
  // twice, unless a wait was interrupted; a blank command runs nothing.
  putString(u"RunAfterExport", edRunAfterExport->Text());
  putString(u"RunBeforeImport", edRunBeforeImport->Text());
  putBoolean(u"TrimZeros", chkTrimZeros->Checked());
  // The driver trims blanks and one leading dot when it reads an extension, so " .CDF " stored
  // here is used as "CDF".
  putString(u"ExportFileExt", edExportFileExt->Text());
  putString(u"ImportFileExt", edImportFileExt->Text());
  putBoolean(u"RecogniseOwnBankAccount", chkRecogniseBankAccount->Checked());
  putBoolean(u"UseBookDate", chkUseBookDate->Checked());
}

}  // namespace zt
