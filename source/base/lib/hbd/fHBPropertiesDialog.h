// `TZtCustomHBPropertiesDialog`: the settings dialog every bank driver
// shares: file encodings, the default statement file, what becomes of a
// processed statement file, and a signature page. Bank drivers derive their
// own dialog (fVUBProperties.h) and add their rows.
//
// The dialog works on the driver's settings only (`StoresProperties` is
// False): the driver fills it with `LoadingProperties` from its settings and,
// after OK, lets `SavingProperties` write them. Loading creates the two
// after-processing settings when they are missing. "SupportEncoding" is
// saved as loaded while the dialog shows no encodings (a stored 1 stays 1),
// and "SupportExportSignature" likewise without a signature page.
//
// Rows: each tab's panel holds its rows (a label above its control, a
// check box on its own) in a fixed order; rows whose controls are hidden
// take no room, and the dialog is as high as its fullest tab needs. The tab
// order follows the rows.
//
// OK asks, in this order: a default statement file name without an
// extension ("Želáte si napriek tomu parametre uložiť?", No keeps the dialog
// open with that edit focused, the caret after the name), then a move of processed statements
// without a folder (a warning; the dialog stays open with the folder edit
// focused). The edit's tab page is brought to the front first, whichever
// page showed. "&Východiskové" shows every control's default; the settings
// change only on OK.
#pragma once

#include <vector>

#include "adopted/zal/iZALCryptObjects.h"
#include "base/objrepos/fModalDialog.h"

namespace vcl {
class TControl;
class TWinControl;
class TCustomEdit;
}  // namespace vcl

namespace zt {

class TZtParameters;
class TZtPageControl;
class TZtTabSheet;
class TZCLPanel;
class TZCLLabel;
class TZCLButton;
class TZtComboBox;
class TZtEdit;
class TZCLCustEdit;
class TZtCheckBox;

inline constexpr char16_t SZtHBDPropertiesWarningCaption[] = u"Upozornenie";
inline constexpr char16_t SZtHBDPropertiesNoExtension[] =
    u"Meno defaultného importného súboru neobsahuje príponu. Želáte si napriek tomu parametre uložiť?";
inline constexpr char16_t SZtHBDPropertiesNoMoveFolder[] =
    u"Nie je vyplnená zložka na presunutie súboru výpisu po spracovaní. ";

class TZtCustomHBPropertiesDialog : public TModalDialog {
  VCL_CLASS(TZtCustomHBPropertiesDialog, TModalDialog)
  explicit TZtCustomHBPropertiesDialog(vcl::TComponent* owner = nullptr);

  TZtPageControl* pgcMain = nullptr;
  TZtTabSheet* tabExport = nullptr;
  TZCLPanel* pnExport = nullptr;
  TZCLLabel* lblExportEncoding = nullptr;
  TZtComboBox* cbExportEncoding = nullptr;
  TZtTabSheet* tabImport = nullptr;
  TZCLPanel* pnImport = nullptr;
  TZCLLabel* lblImportEncoding = nullptr;
  TZtComboBox* cbImportEncoding = nullptr;
  TZCLLabel* lblDefaultImportFileName = nullptr;
  TZtEdit* edDefaultImportFileName = nullptr;
  TZCLLabel* lblFileAfterProcess = nullptr;
  TZtComboBox* cbStatementFileAfterProcess = nullptr;
  TZCLLabel* lblStatementFileMoveToDirectory = nullptr;
  TZCLCustEdit* edStatementFileMoveToDirectory = nullptr;
  TZtTabSheet* tabSignature = nullptr;
  TZtPageControl* pgcSignature = nullptr;
  TZtTabSheet* tabExportSignature = nullptr;
  TZCLPanel* pnExportSignature = nullptr;
  TZCLPanel* pnButtonsLeft = nullptr;
  TZCLButton* btnDefault = nullptr;

  // The dialog keeps no settings of its own.
  bool StoresProperties() override { return false; }
  void PropertiesLoaded() override;
  void LoadingProperties(TZtParameters* params) override;
  void SavingProperties(TZtParameters* params) override;
  bool ValidateValues() override;
  virtual bool SupportEncoding() { return false; }
  virtual bool SupportDefaultImportFileName() { return false; }
  virtual bool SupportExportSignature() { return false; }

  // The folder edit is editable only while "Presunúť do vybranej zložky" is
  // chosen.
  void UpdateMoveFolderState();
  // The certificate stores of the user, held only when signing is supported.
  IPtr<IZtCryptCertStores> CertStores() const;

 protected:
  // A row of a tab's panel: `order` places it among the panel's rows.
  void AddRow(TZCLPanel* panel, Integer order, TZCLLabel* label, vcl::TWinControl* control);
  // A label, owned by the dialog, on the panel.
  TZCLLabel* NewLabel(TZCLPanel* panel, const char16_t* name, const char16_t* caption);
  // A folder edit, owned by the dialog, on the panel.
  TZCLCustEdit* NewFolderEdit(TZCLPanel* panel, const char16_t* name);
  TZtEdit* NewEdit(TZCLPanel* panel, const char16_t* name);
  TZtCheckBox* NewCheckBox(TZCLPanel* panel, const char16_t* name, const char16_t* caption);
  // The rows placed again: visible rows stacked, tab order by row, the
  // dialog as high as the fullest tab needs.
  void ArrangeRows();

  // The keyboard starts where typing lands: the first row of the page that
  // shows, not the page control's tabs.
  void DoShow() override;

  void FormCreate(rtl::TObject* sender);
  void FormDestroy(rtl::TObject* sender) override;
  void btnDefaultClick(rtl::TObject* sender);
  void cbStatementFileAfterProcessChange(rtl::TObject* sender);

 private:
  struct TRow {
    TZCLPanel* Panel;
    Integer Order;
    TZCLLabel* Label;
    vcl::TWinControl* Control;
  };
  std::vector<TRow> fRows;
  IPtr<IZtCryptCertStores> fCertStores;
  // "SupportEncoding" and "SupportExportSignature" as the settings loaded
  // last held them.
  bool fStoredSupportEncoding = false;
  bool fStoredSupportExportSignature = false;
  TZtComboBox* NewCombo(TZCLPanel* panel, const char16_t* name);
};

}  // namespace zt
