// `TZtCustomHBPropertiesDialog`: the settings dialog every bank driver
// shares (file encodings, the default statement file, what becomes of a
// processed statement file), and `TZtVUBPropertiesDialog`, the bank
// driver's dialog with its folders, commands, file extensions and statement
// options.
//
// Headless for now: the dialog holds the values its controls would show,
// loads them from the driver's settings and saves them back. It is shown
// through the framework's modal-form routine (ZtRunModalForm), whose
// registered display (the component library's form, or a scripted
// responder in tests) may change the values before it closes the dialog.
// No window geometry is stored while there is no window.
#pragma once

#include "platform/rtl/RtlObject.h"
#include "platform/rtl/RtlTypes.h"

namespace zt {

class TZtParameters;

inline constexpr char16_t SZtHBDAfterProcessKeep[] = u"Ponechať v pôvodnej zložke";
inline constexpr char16_t SZtHBDAfterProcessMove[] = u"Presunúť do vybranej zložky";
inline constexpr char16_t SZtHBDAfterProcessDelete[] = u"Zmazať";

class TZtCustomHBPropertiesDialog : public TObject {
 public:
  TZtCustomHBPropertiesDialog() = default;

  String Caption() const { return fCaption; }
  void SetCaption(StringView value) { fCaption = String(value); }

  // Settings into the values (members the loading needs are created with
  // their defaults when missing) and back.
  virtual void LoadingProperties(TZtParameters* params);
  virtual void SavingProperties(TZtParameters* params);

  virtual bool SupportEncoding() { return false; }
  virtual bool SupportDefaultImportFileName() { return false; }
  virtual bool SupportExportSignature() { return false; }

  // The values of the controls.
  Integer ImportEncoding = 0;
  Integer ExportEncoding = 0;
  String DefaultImportFileName;
  Integer StatementFileAfterProcess = 0;  // 0 keep, 1 move, 2 delete
  String StatementFileMoveToDirectory;

 private:
  String fCaption;
};

class TZtVUBPropertiesDialog : public TZtCustomHBPropertiesDialog {
 public:
  TZtVUBPropertiesDialog() { SetCaption(u"ZtVUBPropertiesDialog"); }

  void LoadingProperties(TZtParameters* params) override;
  void SavingProperties(TZtParameters* params) override;
  bool SupportDefaultImportFileName() override { return true; }

  String ExportPath;
  String ImportPath;
  String RunAfterExport;
  String RunBeforeImport;
  bool TrimZeros = true;
  String ExportFileExt = u"CDF";
  String ImportFileExt = u"CDF";
  bool RecogniseOwnBankAccount = true;
  bool UseBookDate = false;
};

}  // namespace zt
