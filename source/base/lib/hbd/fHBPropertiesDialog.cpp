/*
 * Builds the settings dialog in code, carries values between its controls and a parameter set, and
 * checks them before they are accepted. The constructor creates the controls and registers them as
 * rows; `FormCreate` then fills the lists, hides what the `Support...` virtuals decline and has
 * `ArrangeRows` stack the rest. Loading and saving exchange list positions, so the stored numbers
 * have a meaning only against the lists filled there. The state of the folder edit follows the
 * chosen after-processing action and is recomputed after a load as well as on a change.
 */
#include "base/lib/hbd/fHBPropertiesDialog.h"

#include <algorithm>

#include "adopted/zal/iZALCryptObjects.h"
#include "base/lib/Core/aConsts.h"
#include "base/lib/Core/uMixFunc.h"
#include "base/lib/Core/uParams.h"
#include "base/lib/cmpl/uZtPageControl.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclComCtrls.h"
#include "zt/zcl/uHelperTWinControl.h"
#include "zt/zcl/uZCLButton.h"
#include "zt/zcl/uZCLLabel.h"
#include "zt/zcl/uZCLPanel.h"
#include "zt/zcl/uZtCheckBox.h"
#include "zt/zcl/uZtComboBox.h"
#include "zt/zcl/uZtDirectoryEdit.h"
#include "zt/zcl/uZtEdit.h"
#include "zt/zrl/iZRLStrings.h"

namespace zt {


namespace {

// Layout of the rows, in pixels at 96 pixels per inch.
constexpr Integer kRowMargin = 8;       // panel edge to the rows
// A row with a label advances by label height + 3 + control height + 8: a label of 13 and a
// control of 21 take 45 pixels.
constexpr Integer kLabelGap = 3;        // label to its control
constexpr Integer kRowGap = 8;          // one row to the next
constexpr Integer kCheckGap = 4;        // check box to the next row
constexpr Integer kDialogWidth = 470;   // client width of the dialog
// Rows without a label get this height whatever the control's own is, so each advances by 17 + 4 =
// 21 pixels.
constexpr Integer kCheckHeight = 17;

// The three Put helpers fetch the entry by name or create it with the given type, so saving works
// on an empty set as well as on a filled one.
void PutInteger(TZtParameters* p, StringView name, Integer value) {
  p->GetOrCreateParam(dtInteger, name)->SetAsInteger(value);
}
void PutBoolean(TZtParameters* p, StringView name, bool value) {
  p->GetOrCreateParam(dtBoolean, name)->SetAsBoolean(value);
}
void PutString(TZtParameters* p, StringView name, StringView value) {
  p->GetOrCreateParam(dtString, name)->SetAsString(value);
}

// The owner frees the tab; the page control only shows it. The two are passed separately because
// the tabs of both page controls belong to the dialog.
TZtTabSheet* NewTab(vcl::TComponent* owner, TZtPageControl* pages, const char16_t* name, const char16_t* caption) {
  auto* tab = new TZtTabSheet(owner);
  tab->SetName(name);
  tab->SetCaption(caption);
  tab->SetPageControl(pages);
  return tab;
}

TZCLPanel* NewTabPanel(vcl::TComponent* owner, vcl::TWinControl* parent, const char16_t* name) {
  auto* panel = new TZCLPanel(owner);
  panel->SetName(name);
  panel->SetAlign(vcl::alClient);
  panel->SetBevelOuter(vcl::bvNone);
  // In the VCL a control's name can become its caption, so the caption is cleared after `SetName`,
  // not before.
  panel->SetCaption(u"");
  panel->SetParent(parent);
  return panel;
}

}  // namespace

// [SECTION] construction ------------------------------------------------------------------------

TZtCustomHBPropertiesDialog::TZtCustomHBPropertiesDialog(vcl::TComponent* owner) : TModalDialog(owner) {
  SetCaption(u"");
  SetClientWidth(kDialogWidth);
  // The controls' hints show when the pointer rests on them.
  SetShowHint(true);
  // The `Support...` questions wait for this handler: called from this constructor, they would
  // resolve to this class's own versions, which return false, and not to a derived dialog's.
  OnCreate = rtl::MethodOf<&TZtCustomHBPropertiesDialog::FormCreate>(this);

  pgcMain = new TZtPageControl(this);
  pgcMain->SetName(u"pgcMain");
  pgcMain->SetAlign(vcl::alClient);
  // `pnClient` here and `pnBottom` below come from `TModalDialog`, which has to have them ready
  // before this body runs.
  pgcMain->SetParent(pnClient);
  tabExport = NewTab(this, pgcMain, u"tabExport", u"&Platobné príkazy");
  pnExport = NewTabPanel(this, tabExport, u"pnExport");
  tabImport = NewTab(this, pgcMain, u"tabImport", u"&Bankové výpisy");
  pnImport = NewTabPanel(this, tabImport, u"pnImport");
  tabSignature = NewTab(this, pgcMain, u"tabSignature", u"&Podpis");
  pgcSignature = new TZtPageControl(this);
  pgcSignature->SetName(u"pgcSignature");
  pgcSignature->SetAlign(vcl::alClient);
  pgcSignature->SetParent(tabSignature);
  tabExportSignature = NewTab(this, pgcSignature, u"tabExportSignature", u"Platobné príkazy");
  // `ArrangeRows` places rows on `pnExport` and `pnImport` only, so controls put on this panel
  // need positions of their own.
  pnExportSignature = NewTabPanel(this, tabExportSignature, u"pnExportSignature");

  lblExportEncoding = NewLabel(pnExport, u"lblExportEncoding", u"Kódovanie výst.súboru:");
  lblExportEncoding->SetHint(u"Kódovanie výstupného súboru:");
  cbExportEncoding = NewCombo(pnExport, u"cbExportEncoding");
  // The order numbers leave gaps for the rows of derived dialogs: on the import panel, which uses
  // 10, 50, 60 and 70, a row added with 55 lands between the default file name and the
  // after-processing choice.
  AddRow(pnExport, 10, lblExportEncoding, cbExportEncoding);

  lblImportEncoding = NewLabel(pnImport, u"lblImportEncoding", u"Kódovanie vst.súboru:");
  lblImportEncoding->SetHint(u"Kódovanie vstupného súboru:");
  cbImportEncoding = NewCombo(pnImport, u"cbImportEncoding");
  AddRow(pnImport, 10, lblImportEncoding, cbImportEncoding);
  lblDefaultImportFileName = NewLabel(pnImport, u"lblDefaultImportFileName", u"Meno defaultného súboru:");
  lblDefaultImportFileName->SetHint(
      u"Meno súboru vrátane prípony, z ktorého sa prednostne vykoná import bankových výpisov.");
  edDefaultImportFileName = NewEdit(pnImport, u"edDefaultImportFileName");
  AddRow(pnImport, 50, lblDefaultImportFileName, edDefaultImportFileName);
  lblFileAfterProcess = NewLabel(pnImport, u"lblFileAfterProcess", u"Súbor výpisu po spracovaní:");
  lblFileAfterProcess->SetHint(u"Akcia po spracovaní súboru výpisu");
  cbStatementFileAfterProcess = NewCombo(pnImport, u"cbStatementFileAfterProcess");
  // Covers a choice made by the user; `LoadingProperties` sets the index in code and therefore
  // refreshes the folder edit itself.
  cbStatementFileAfterProcess->OnChange =
      rtl::MethodOf<&TZtCustomHBPropertiesDialog::cbStatementFileAfterProcessChange>(this);
  AddRow(pnImport, 60, lblFileAfterProcess, cbStatementFileAfterProcess);
  lblStatementFileMoveToDirectory =
      NewLabel(pnImport, u"lblStatementFileMoveToDirectory", u"výpisu presunúť do zložky:");
  lblStatementFileMoveToDirectory->SetHint(u"Do akej zložky súbor výpisu presunúť");
  edStatementFileMoveToDirectory = NewFolderEdit(pnImport, u"edStatementFileMoveToDirectory");
  AddRow(pnImport, 70, lblStatementFileMoveToDirectory, edStatementFileMoveToDirectory);

  pnButtonsLeft = new TZCLPanel(this);
  pnButtonsLeft->SetName(u"pnButtonsLeft");
  pnButtonsLeft->SetAlign(vcl::alLeft);
  pnButtonsLeft->SetWidth(100);
  pnButtonsLeft->SetCaption(u" ");
  pnButtonsLeft->SetParent(pnBottom);
  pnButtonsLeft->SetTabOrder(0);
  btnDefault = new TZCLButton(this);
  btnDefault->SetName(u"btnDefault");
  btnDefault->SetCaption(u"&Východiskové");
  btnDefault->SetBounds(6, 5, 90, 23);
  btnDefault->OnClick = rtl::MethodOf<&TZtCustomHBPropertiesDialog::btnDefaultClick>(this);
  btnDefault->SetParent(pnButtonsLeft);

  // `DoShow` looks for the first row on the active page, so this choice also decides where the
  // keyboard starts.
  pgcMain->SetActivePage(tabImport);
}

TZCLLabel* TZtCustomHBPropertiesDialog::NewLabel(TZCLPanel* panel, const char16_t* name, const char16_t* caption) {
  auto* label = new TZCLLabel(this);
  label->SetName(name);
  label->SetCaption(caption);
  label->SetParent(panel);
  return label;
}

TZtComboBox* TZtCustomHBPropertiesDialog::NewCombo(TZCLPanel* panel, const char16_t* name) {
  auto* combo = new TZtComboBox(this);
  combo->SetName(name);
  // A list without free text: the item index alone describes the choice, with -1 for nothing
  // chosen.
  combo->SetStyle(vcl::csDropDownList);
  combo->SetParent(panel);
  return combo;
}

TZtEdit* TZtCustomHBPropertiesDialog::NewEdit(TZCLPanel* panel, const char16_t* name) {
  auto* edit = new TZtEdit(this);
  edit->SetName(name);
  edit->SetText(u"");
  edit->SetParent(panel);
  return edit;
}

TZCLCustEdit* TZtCustomHBPropertiesDialog::NewFolderEdit(TZCLPanel* panel, const char16_t* name) {
  auto* edit = new TZtDirectoryEdit(this);
  edit->SetName(name);
  edit->SetText(u"");
  edit->SetParent(panel);
  return edit;
}

TZtCheckBox* TZtCustomHBPropertiesDialog::NewCheckBox(TZCLPanel* panel, const char16_t* name,
                                                      const char16_t* caption) {
  auto* box = new TZtCheckBox(this);
  box->SetName(name);
  box->SetCaption(caption);
  box->SetParent(panel);
  return box;
}

// Only records the row; nothing is positioned before `ArrangeRows` runs. A null label marks a row
// that consists of the control alone. The row keeps plain pointers, so the controls must live as
// long as the dialog uses its rows.
void TZtCustomHBPropertiesDialog::AddRow(TZCLPanel* panel, Integer order, TZCLLabel* label, vcl::TWinControl* control) {
  if (label) label->SetFocusControl(control);
  fRows.push_back(TRow{panel, order, label, control});
}

void TZtCustomHBPropertiesDialog::ArrangeRows() {
  // The rows of all panels are sorted together and told apart below. The sort is stable: rows of
  // one panel with equal numbers stay in the order they were added.
  std::stable_sort(fRows.begin(), fRows.end(), [](const TRow& a, const TRow& b) { return a.Order < b.Order; });
  Integer needed = 0;
  for (TZCLPanel* panel : {pnExport, pnImport}) {
    const Integer width = panel->ClientWidth() - 2 * kRowMargin;
    Integer y = kRowMargin, tab = 0;
    for (const TRow& row : fRows) {
      // Visibility is read from the control alone, so a label has to be hidden together with its
      // control, as `FormCreate` does; otherwise it would stay where it was while the other rows
      // close up.
      if (row.Panel != panel || !row.Control->Visible()) continue;
      if (row.Label) {
        row.Label->SetBounds(kRowMargin, y, row.Label->Width(), row.Label->Height());
        y += row.Label->Height() + kLabelGap;
        row.Control->SetBounds(kRowMargin, y, width, row.Control->Height());
        y += row.Control->Height() + kRowGap;
      } else {
        row.Control->SetBounds(kRowMargin, y, width, kCheckHeight);
        y += kCheckHeight + kCheckGap;
      }
      // Numbering restarts at 0 on each panel and skips hidden rows, so the tab order matches what
      // is seen.
      row.Control->SetTabOrder(tab++);
    }
    // `y` already includes the gap after the last row. A single row of 45 pixels gives y = 8 + 45
    // = 53 and a need of 61.
    needed = std::max(needed, y + kRowMargin);
  }
  // The dialog grows or shrinks by what the fullest tab lacks or has over.
  const Integer have = pnImport->ClientHeight();
  // Both panels fill pages of the same page control, so the height of one stands for both. With
  // 200 needed, 150 present and a client height of 300, the dialog becomes 300 + 200 - 150 = 350
  // high.
  SetClientHeight(ClientHeight() + needed - have);
}

// [SECTION] form events -------------------------------------------------------------------------

void TZtCustomHBPropertiesDialog::FormCreate(rtl::TObject*) {
  CFxHBDEncoding::FillList(cbExportEncoding->Items());
  CFxHBDEncoding::FillList(cbImportEncoding->Items());
  const bool encoding = SupportEncoding();
  lblExportEncoding->SetVisible(encoding);
  cbExportEncoding->SetVisible(encoding);
  lblImportEncoding->SetVisible(encoding);
  cbImportEncoding->SetVisible(encoding);
  const bool defaultFile = SupportDefaultImportFileName();
  lblDefaultImportFileName->SetVisible(defaultFile);
  edDefaultImportFileName->SetVisible(defaultFile);
  edDefaultImportFileName->SetHint(lblDefaultImportFileName->Hint());
  const bool signature = SupportExportSignature();
  tabSignature->SetTabVisible(signature);
  tabExportSignature->SetTabVisible(signature);
  // Without signature support the pointer stays null, and `CertStores` hands out that null.
  if (signature) fCertStores = IPtr<IZtCryptCertStores>(NewObject<TZtCryptCertSystemStores>(csslCurrentUser));
  // The after-processing choices, valued by what the setting holds.
  rtl::TStringList values;
  cbStatementFileAfterProcess->Items()->Clear();
  for (size_t i = 0; i < ZtStatementFileActionCaptions.size(); ++i) {
    cbStatementFileAfterProcess->Items()->Add(ZtStatementFileActionCaptions[i]);
    // Each value is the item's position as text, "0" for the first caption and "1" for the second,
    // in line with the integer that saving writes.
    values.Add(rtl::IntToStr(Integer(i)));
  }
  cbStatementFileAfterProcess->SetValues(&values);
  // Comes last because the stacking depends on the visibility settled above.
  ArrangeRows();
}

void TZtCustomHBPropertiesDialog::FormDestroy(rtl::TObject* sender) {
  // The certificate stores are released before the base class does its own part of the teardown.
  fCertStores = nullptr;
  TModalDialog::FormDestroy(sender);
}

IPtr<IZtCryptCertStores> TZtCustomHBPropertiesDialog::CertStores() const { return fCertStores; }

void TZtCustomHBPropertiesDialog::cbStatementFileAfterProcessChange(rtl::TObject*) { UpdateMoveFolderState(); }

// With nothing chosen the index is -1, and the test on `i` keeps `Strings` from being called with
// it; the edit is then read-only. Its text is not cleared, so a folder entered earlier returns
// with the choice and is saved even while locked.
void TZtCustomHBPropertiesDialog::UpdateMoveFolderState() {
  const Integer i = cbStatementFileAfterProcess->ItemIndex();
  const bool move = i >= 0 && cbStatementFileAfterProcess->Items()->Strings(i) == ZtStatementFileActionCaptions[1];
  edStatementFileMoveToDirectory->SetReadOnly(!move);
}

// Loading from an empty set makes each lookup fall back to its default: index 0 for the lists,
// empty text for the edits. The call is virtual, so a derived dialog's override takes part.
// Entries created during the load land in this local set, not in the driver's settings.
void TZtCustomHBPropertiesDialog::btnDefaultClick(rtl::TObject*) {
  TZtParameters defaults;
  LoadingProperties(&defaults);
}

// [SECTION] settings ----------------------------------------------------------------------------

void TZtCustomHBPropertiesDialog::DoShow() {
  TModalDialog::DoShow();
  // A control that already has the focus keeps it, unless it is the page control itself.
  if (ActiveControl() != nullptr && ActiveControl() != pgcMain) return;
  const vcl::TWinControl* page = pgcMain->ActivePage();
  // Searches for the lowest order number instead of relying on the rows being sorted; among equals
  // the earlier row wins. Rows that are hidden or disabled are passed over, and with none left the
  // form's own choice stands.
  const TRow* first = nullptr;
  for (const TRow& row : fRows)
    if (row.Panel->Parent() == page && row.Control->Visible() && row.Control->Enabled() &&
        (first == nullptr || row.Order < first->Order))
      first = &row;
  if (first == nullptr) return;
  try {
    SetActiveControl(first->Control);
  } catch (const rtl::Exception&) {
    // Not focusable yet: the form chooses as it would.
  }
}

void TZtCustomHBPropertiesDialog::PropertiesLoaded() {
  TModalDialog::PropertiesLoaded();
  UpdateMoveFolderState();
}

// A null set still reaches the base class but leaves the controls of this one untouched. The set
// is not just read: the two after-processing entries are added to it when absent.
void TZtCustomHBPropertiesDialog::LoadingProperties(TZtParameters* params) {
  TModalDialog::LoadingProperties(params);
  if (!params) return;
  cbImportEncoding->SetItemIndex(params->ParamAsInteger(u"ImportEncoding", 0));
  cbExportEncoding->SetItemIndex(params->ParamAsInteger(u"ExportEncoding", 0));
  edDefaultImportFileName->SetText(params->ParamAsString(u"DefaultImportFileName", u""));
  fStoredSupportEncoding = params->ParamAsBoolean(u"SupportEncoding", false);
  fStoredSupportExportSignature = params->ParamAsBoolean(u"SupportExportSignature", false);
  if (!params->ParamExist(u"StatementFileAfterProcess")) PutInteger(params, u"StatementFileAfterProcess", 0);
  cbStatementFileAfterProcess->SetItemIndex(params->ParamAsInteger(u"StatementFileAfterProcess", 0));
  if (!params->ParamExist(u"StatementFileMoveToDirectory")) PutString(params, u"StatementFileMoveToDirectory", u"");
  edStatementFileMoveToDirectory->SetText(rtl::Trim(params->ParamAsString(u"StatementFileMoveToDirectory", u"")));
  UpdateMoveFolderState();
}

// Writes each setting, including those whose controls are hidden; these give back what the load
// put into them.
void TZtCustomHBPropertiesDialog::SavingProperties(TZtParameters* params) {
  TModalDialog::SavingProperties(params);
  if (!params) return;
  // A dialog that shows no encodings (no signature page) leaves them as
  // they were stored: OK with nothing changed changes nothing.
  PutBoolean(params, u"SupportEncoding", SupportEncoding() || fStoredSupportEncoding);
  // The position in the list is stored, so reordering the encodings would change the meaning of
  // settings already saved.
  PutInteger(params, u"ImportEncoding", cbImportEncoding->ItemIndex());
  PutInteger(params, u"ExportEncoding", cbExportEncoding->ItemIndex());
  PutBoolean(params, u"SupportDefaultImportFileName", SupportDefaultImportFileName());
  PutString(params, u"DefaultImportFileName", rtl::Trim(edDefaultImportFileName->Text()));
  // A loaded true survives in a dialog without signature support: false || true stores true.
  PutBoolean(params, u"SupportExportSignature", SupportExportSignature() || fStoredSupportExportSignature);
  PutInteger(params, u"StatementFileAfterProcess", cbStatementFileAfterProcess->ItemIndex());
  PutString(params, u"StatementFileMoveToDirectory", rtl::Trim(edStatementFileMoveToDirectory->Text()));
}

bool TZtCustomHBPropertiesDialog::ValidateValues() {
  // The base class is asked first, and each later check runs only while the result is still true,
  // so one press of OK stops at the first objection.
  bool result = TModalDialog::ValidateValues();
  const String fileName = edDefaultImportFileName->Text();
  // "vypis" brings up the question, "vypis.txt" does not; a blank name passes without one.
  if (result && SupportDefaultImportFileName() && !ZRLString::IsBlank(fileName) &&
      fileName.find(u'.') == String::npos) {
    // Only Yes goes on to the folder check; any other way of closing the box counts as a refusal.
    result = ShowMessageBox(SZtHBDPropertiesWarningCaption, SZtHBDPropertiesNoExtension, mdWarning, mdbYesNo, 0,
                            TMsgDlgParams{}, false) == vcl::mrYes;
    if (!result) {
      // The name is kept for the extension the person adds: the caret at
      // its end, nothing selected that the next key would replace.
      RevealAndFocus(edDefaultImportFileName);
      // Set after the focus, since focusing an edit may select its text. For "vypis" the caret
      // goes to position 5.
      edDefaultImportFileName->SetSelStart(Integer(fileName.size()));
      edDefaultImportFileName->SetSelLength(0);
    }
  }
  const Integer i = cbStatementFileAfterProcess->ItemIndex();
  // The folder is trimmed as it is on saving, so one made of spaces counts as missing instead of
  // being stored as empty text.
  if (result && i >= 0 && cbStatementFileAfterProcess->Items()->Strings(i) == ZtStatementFileActionCaptions[1] &&
      rtl::Trim(edStatementFileMoveToDirectory->Text()).empty()) {
    result = false;
    ShowMessageBox(SZtHBDPropertiesWarningCaption, SZtHBDPropertiesNoMoveFolder, mdWarning, mdbOk, 0,
                   TMsgDlgParams{}, false);
    RevealAndFocus(edStatementFileMoveToDirectory);
  }
  return result;
}

}  // namespace zt
