// `TZtHBDDriver`: the base of the bank drivers. It owns the driver's
// settings (the host's settings blob) and the run's extra properties, tells
// interactive from non-interactive runs, reports failures the way the mode
// asks for (message boxes, or lines in the setting "ErrorMessage_NV" and
// "Result_State" = "N"), runs the user's commands around export and import,
// picks and checks statement and export files, writes export files and reads
// statement files with the bank's code page, and carries the two flows: a
// payment order from XML to the bank's files, and a statement file to the
// statement XML. What belongs to one bank (file layouts and names, name and
// identity, settings dialog) is left to a descendant.
//
// Paths from the host and the settings may use "/" or "\"; files are
// written with "/". Names that a descendant joins into an export path are
// checked to stay inside the export folder (`IsSafeFileNamePart`).
// Statement archives are unpacked only as plain files into the import
// folder (the ZIP wrapper's guarded extraction), and user commands never
// pass through a shell (ZtExecuteUserCommand).
//
// Failure handling: the flows report the failures they expect themselves
// and end with False; anything else propagates to the exports' guard.
// Single-threaded: the host calls one export at a time.
#pragma once

#include <memory>
#include <vector>

#include "base/lib/Core/uParams.h"
#include "base/lib/Core/uXML.h"
#include "base/lib/hbd/uHBDObj.h"
#include "zt/zrl/uFileSelection.h"
#include "zt/zrl/uFunc.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlGuid.h"
#include "platform/rtl/RtlObject.h"
#include "platform/rtl/RtlStringList.h"

namespace zt {

class TZtCustomHBPropertiesDialog;

// A refused signature of an export file.
RTL_DECLARE_EXCEPTION(EZtHBDDriverSign, Exception)

inline constexpr char16_t SZtHBDFolderMissing[] =
    u"Adresár %s neexistuje, v operácii nie je možné pokračovať.";
inline constexpr char16_t SZtHBDFileMissing[] = u"Súbor %s neexistuje.";
inline constexpr char16_t SZtHBDOverwrite[] = u"Súbor %s existuje.\r\nSkutočne ho chcete prepísať?";
inline constexpr char16_t SZtHBDArchiveEmpty[] =
    u"Archív %s neobsahuje žiadne súbory alebo je porušený. Import bude ukončený.";
inline constexpr char16_t SZtHBDStatementFailed[] =
    u"Pri spracovaní obsahu výpisu došlo k chybe:\r\n%s";
inline constexpr char16_t SZtHBDExportWritten[] =
    u"Bol vytvorený súbor s platobnými príkazmi:\r\n%s";
inline constexpr char16_t SZtHBDSignFailed[] = u"Chyba pri podpisovaní platobného príkazu. %s";
inline constexpr char16_t SZtHBDExportFailed[] =
    u"Pri vytváraní súboru platobného príkazu došlo k chybe: \r\n%s";
inline constexpr char16_t SZtHBDCannotDelete[] = u"Súbor %s nie je možné zmazať.";
inline constexpr char16_t SZtHBDSelectArchive[] = u"Vyberte súbor archívu s výpismi.";
inline constexpr char16_t SZtHBDSelectStatement[] = u"Vyberte súbor výpisu.";
inline constexpr char16_t SZtHBDFileDateDescription[] = u"Z dňa: %s";
inline constexpr char16_t SZtHBDSolveSignFailure[] =
    u"Je třeba implementovat metodu SolvePaymentOrderSaveFailureWRTSignature";
// The export file name a descendant formed is not usable (it would leave the
// export folder, or every candidate name is taken).
inline constexpr char16_t SZtHBDBadExportFileName[] =
    u"Názov súboru platobného príkazu %s nie je možné použiť.";
// The root element of the statement document the host receives.
inline constexpr char16_t ZtHBDStatementRootName[] = u"VELTO-KV-BankStatement";
// The extra property and settings names the flows use.
inline constexpr char16_t ZtHBDErrorMessageNV[] = u"ErrorMessage_NV";
inline constexpr char16_t ZtHBDResultState[] = u"Result_State";

class TZtHBDDriver : public TObject {
 public:
  TZtHBDDriver();
  ~TZtHBDDriver() override;
  TZtHBDDriver(const TZtHBDDriver&) = delete;
  TZtHBDDriver& operator=(const TZtHBDDriver&) = delete;

  // --- virtual operations ---------------------------------------------
  virtual bool IsLocalPayment(const TZtHBDPaymentOrderRow* row);
  virtual bool IsSEPACountryPayment(const TZtHBDPaymentOrderRow* row);
  // The row's currency is "EUR" (case-sensitive).
  virtual bool IsEURPayment(const TZtHBDPaymentOrderRow* row);
  virtual void ParseBankStatement(StringView content, TZtHBDBankStatement* statement) = 0;
  virtual void ExportPaymentOrder(TZtHBDPaymentOrder* order) = 0;
  // Runs the before-import command; True.
  virtual bool BeforeImport();
  // Runs the after-export command for the written file.
  virtual void AfterExport(StringView fileName);
  virtual bool CanExport(TZtHBDPaymentOrder* order);
  virtual void FillSupportedUserFields(TStrings* list);
  // True when "SupportExportSignature" is off; else False, message empty.
  virtual bool SignPaymentOrder(StringView fileName, StringView content, String& message);
  // Nothing unless signing is on; then an assertion failure.
  virtual void SolvePaymentOrderSaveFailureWRTSignature(StringView fileName);
  virtual String GetDriverName() = 0;
  virtual TGUID GetDriverID() = 0;
  virtual Integer GetBankInfo() = 0;
  // A new settings dialog owned by the caller.
  virtual TZtCustomHBPropertiesDialog* CreatePropertiesDialogForm() = 0;
  virtual Integer GetSupportedStructureID();
  virtual Integer GetWhoIsWho();
  virtual void SetExtraProperty(StringView name, StringView data);
  // The export flow: True when at least one export file was written.
  virtual bool SendPaymentOrder(const IPtr<IZtXMLDOMDocument>& xml);
  // The import flow: the statement written into the document's current
  // element; False when the flow ended early or failed (reported).
  virtual bool ReceiveBankStatement(const IPtr<IZtXMLDOMDocument>& xml);

  // The import flow that hands back the finished statement document as
  // UTF-16LE bytes with the byte-order mark and the declaration (what
  // ReceiveBankStatement into a document made with CreateEmpty of the root
  // element and saved with code page 1200 gives), without building a
  // document tree. False, `bytes` untouched, when the flow ended early.
  bool ReceiveBankStatementBytes(TBytes& bytes);
  // The same flow for a host that fetches the document afterwards
  // (CopyReceivedData): the statement is kept and written only when
  // fetched, straight into the host's buffer. `size` is the document's size
  // in bytes. False, the received data as it was, when the flow ended early.
  bool PrepareReceivedStatement(Int64& size);
  // Up to `size` bytes of the received document copied into `buf` from its
  // start; the count copied (0 for a null `buf` or a `size` below 1).
  Int64 CopyReceivedData(Byte* buf, Int64 size);
  // Forgets the received document.
  void ClearReceivedData();

  // --- settings and properties ----------------------------------------
  TZtParameters* Settings() const { return fSettings.get(); }
  TZtParameters* ExtraProperties() const { return fExtraProperties.get(); }
  // The value of an extra property (names ignore case); "" when absent.
  String ExtraProperty(StringView name) const;
  TBytes& ReceivedData() { return fReceivedData; }
  Integer ExportFileCount() const { return fExportFileCount; }
  void SetExportFileCount(Integer value) { fExportFileCount = value; }
  TStrings* SupportedUserFields() const { return fSupportedUserFields.get(); }

  // The settings replaced by the blob; an empty blob clears them. A blob
  // that cannot be read raises its read error and leaves the settings as
  // they were; a blob of fewer than 2 bytes changes nothing. Afterwards
  // "SupportNonVisualExecution" is 11 (not for an empty blob).
  void LoadSettingsBlob(const Byte* data, Integer size);
  TBytes SaveSettingsBlob();
  // Shows the settings dialog; on OK the settings become the dialog's
  // values. True in either case.
  bool EditProperties();

  // --- helpers for descendants ----------------------------------------
  // "RunVisual" = "A".
  bool IsVisual() const;
  String ImportFolder() const;
  String ExportFolder() const;
  // The text up to and including its last "/" or "\"; "" without one.
  static String FolderOfFile(StringView fileName);
  bool CheckFolderExists(StringView folder);
  bool CheckFileExists(StringView fileName);
  bool ConfirmOverwrite(StringView fileName);
  void SavePaymentOrderFile(StringView fileName, StringView content);
  void WriteExportFile(StringView fileName, StringView content);
  TBytes EncodeExportText(StringView content);
  void WriteExportBytes(StringView fileName, const TBytes& bytes);
  // The file's bytes read and decoded (DecodeStatementBytes).
  String ReadStatementFile(StringView fileName);
  // Statement file bytes in the import encoding of the settings (default
  // code page 1250) as text: what CFxHBDEncoding::BankStatementConvertCharSet
  // gives, made without intermediate copies.
  String DecodeStatementBytes(const TBytes& raw);
  // Reports that an export file could not be written, as a failure inside
  // SavePaymentOrderFile would be ("Pri vytváraní súboru platobného príkazu
  // došlo k chybe: ..." filled with `message`).
  void ReportExportFileFailure(StringView message);

  String ExportFileExt() const;
  String ImportFileExt() const;
  String RunAfterExportCommand() const;
  String RunBeforeImportCommand() const;
  bool TrimZerosSetting() const;

  // A name part (extension, stem) may be joined into a path: it holds no
  // "/", "\", NUL and no "..".
  static bool IsSafeFileNamePart(StringView part);
  // "Z dňa: dd.mm.yyyy" of the file's modification date.
  static String HBDFileDateDescription(StringView fileName, const TZCLFileInfo& info);

 protected:
  // Reports in the mode's way: interactive, a box of `type` with the driver
  // name as caption; otherwise `text` (after `prefix`) appended to
  // "ErrorMessage_NV" and, with `failed`, "Result_State" := "N".
  void Report(StringView text, TMsgDlgType type, bool failed, StringView prefix = {});
  void SetResultStateN();
  void SetErrorMessageNV(StringView text);

 private:
  // The import flow up to the parsed statement. `statement` is filled when
  // the result is True and `parsed` is set; with True and `parsed` False the
  // statement is empty (empty file or no file content).
  bool RunImport(std::unique_ptr<TZtHBDBankStatement>& statement);
  // The characters of the 256 bytes in the import encoding of the settings;
  // False where that encoding is not a one-byte code page.
  bool OneByteImportTable(Char (&table)[256]) const;
  // The statement file of a zipped import without a default file: the
  // archive's single entry, or the first one whose extension is
  // ImportFileExt (case ignored), else the first entry, in `folder`.
  String StatementFileFromArchive(const std::vector<String>& entries, StringView folder) const;

  TBytes fReceivedData;
  // The received statement still to be written (PrepareReceivedStatement);
  // while it is set, fReceivedData is empty.
  std::unique_ptr<TZtHBDBankStatement> fReceivedStatement;
  Int64 fReceivedSize = 0;
  std::unique_ptr<TZtParameters> fSettings;
  Integer fExportFileCount = 0;
  std::unique_ptr<TStringList> fSupportedUserFields;
  std::unique_ptr<TZtParameters> fExtraProperties;
};

}  // namespace zt
