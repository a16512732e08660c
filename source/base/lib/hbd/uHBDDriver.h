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
// Statement archives are unpacked only as plain files, into a new folder
// of their own in the import folder (the ZIP wrapper's guarded
// extraction), so that no file is replaced, and only after their entries
// passed the limits; the unpacked copy is removed when the import ends,
// also when a terminating signal ends the process meanwhile (the archive
// stays, for the host's after-processing). User commands
// never pass through a shell (ZtExecuteUserCommand), and one that fails is
// reported as a warning. A command runs at most "CommandTimeLimit"
// seconds (0: no limit); an interrupt, a termination or a hang-up of the
// process ends the wait for it (the command is stopped, the signal then
// taken), starts no later command of the run and ends an import.
//
// Failure handling: the flows report the failures they expect themselves
// and end with False; anything else propagates to the exports' guard.
//
// Windows that cannot be shown: an interactive run (RunVisual "A") whose
// message box, question, picker or dialog is refused (ECannotShowWindow: a
// process that may not show windows, no display, or a host thread other
// than the GUI thread while that thread pumps no messages) hands the
// refusal to the host as a message: its text is appended to
// "ErrorMessage_NV" (`RecordRefusedWindow`) and written to the project log.
// For a message box or question that is the box's own text first and then,
// on a line of its own, the refusal of its box (`RefusedBoxText`). A
// refused report box leaves the flow going on as a non-interactive run
// would ("Result_State" "N" only when the report was a failure); a refused
// question or picker ends the flow as failed.
//
// A display that goes away while a window of the run is up (EDisplayLost)
// ends the run as failed: "ErrorMessage_NV" and the project log say so,
// with the display's reason and that the module's windows show again only
// after the program is started anew (`RecordDisplayLost`); every window of
// later runs is refused with a text that says the same. Once the files of
// an export are published, nothing turns it into a failure any more: a
// notice that cannot be shown, for whatever reason, is recorded with its
// text (which names the file) and the export's result stays a success.
//
// Export files: every file of an order is written under a private name in
// the export folder (rtl::TPrivateFile: without a name where the file
// system allows) and put on the disk; then all of them are published
// together, each under the first of its candidate names that is free at
// that moment, by a link that never replaces anything (a name another run
// took meanwhile is passed over). A failure before or while publishing
// removes what this export wrote and published, and nothing else: the
// export writes all files of an order or none. The publishing holds the
// process's terminating signals (rtl::TTerminatingSignalsHeld), whichever
// thread they reach: one that comes meanwhile ends the process after the
// last file is published.
//
// Single-threaded: the host calls one export at a time, on any thread; the
// windows themselves are made and shown on the GUI thread.
#pragma once

#include <functional>
#include <memory>
#include <span>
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
// A file of the order an earlier run published before it was cut off.
inline constexpr char16_t SZtHBDExportWrittenBefore[] =
    u"Súbor zapísal už predchádzajúci export tohto príkazu, ktorý bol prerušený.";
// An earlier run into the folder was cut off after publishing part of its
// order, and this order is another one.
inline constexpr char16_t SZtHBDExportCutOff[] =
    u"Predchádzajúci export do adresára %s bol prerušený po zapísaní súborov %s; súbory %s zapísané neboli. "
    u"Tento platobný príkaz sa od neho líši. Dokončite najprv export toho príkazu, alebo skontrolujte súbory "
    u"v adresári, zmažte súbor %s a export zopakujte.";
// The same order's earlier, cut-off run published files under names this
// run would not give them (other settings).
inline constexpr char16_t SZtHBDExportCutOffRenamed[] =
    u"Predchádzajúci export tohto príkazu do adresára %s bol prerušený po zapísaní súborov %s; tento export by "
    u"ich pomenoval inak (v zátvorke). Dokončite export s nastaveniami toho exportu, alebo skontrolujte súbory "
    u"v adresári, zmažte súbor %s a export zopakujte.";
// A file an earlier, cut-off run published is no longer in the folder as
// it was written.
inline constexpr char16_t SZtHBDExportCutOffGone[] =
    u"Predchádzajúci export do adresára %s bol prerušený po zapísaní súborov %s; súbor %s tam už nie je "
    u"alebo bol zmenený a mohol byť už odoslaný do banky. Skontrolujte súbory v adresári, zmažte súbor %s "
    u"a export zopakujte.";
// Another run published into the folder for longer than this one waits.
inline constexpr char16_t SZtHBDExportBusy[] =
    u"Do adresára %s práve zapisuje iný export (%s) a ani po %s s nedokončil zápis (drží súbor %s). "
    u"Export zopakujte, keď skončí.";
inline constexpr char16_t SZtHBDExportProcess[] = u"proces %s";
inline constexpr char16_t SZtHBDExportAnotherRun[] = u"iný proces";
// The folder's journal belongs to another user and this one may not write it.
inline constexpr char16_t SZtHBDExportJournalForeign[] =
    u"Do súboru %s, v ktorom sa zaznamenáva zápis platobných príkazov do adresára, môže zapisovať len jeho "
    u"vlastník (používateľ s číslom %s). Požiadajte ho o export alebo o povolenie zápisu do tohto súboru.";
// The journal of a shared sticky folder belongs to a user who is neither
// the exporting one nor the folder's owner: neither waited on nor taken.
inline constexpr char16_t SZtHBDExportJournalStranger[] =
    u"Súbor %s, v ktorom sa zaznamenáva zápis platobných príkazov do adresára, patrí používateľovi s číslom %s, "
    u"ktorý nie je vlastníkom adresára %s ani tento používateľ; export naň nečaká a nepoužije ho. Požiadajte "
    u"vlastníka adresára o jeho odstránenie alebo exportujte do iného adresára.";
// Under the journal's name stands something else: left as it is.
inline constexpr char16_t SZtHBDExportJournalNoFile[] =
    u"%s nie je súbor, do ktorého export zaznamenáva zápis platobných príkazov (nie je to obyčajný súbor "
    u"s jediným menom), a zostal nezmenený. Premiestnite ho alebo exportujte do iného adresára.";
// The program was ended while it waited for another run's turn.
inline constexpr char16_t SZtHBDExportWaitInterrupted[] =
    u"Export bol prerušený, kým čakal, kým iný export dokončí zápis do adresára %s.";
inline constexpr char16_t SZtHBDSignFailed[] = u"Chyba pri podpisovaní platobného príkazu. %s";
inline constexpr char16_t SZtHBDExportFailed[] =
    u"Pri vytváraní súboru platobného príkazu došlo k chybe: \r\n%s";
inline constexpr char16_t SZtHBDCannotDelete[] = u"Súbor %s nie je možné zmazať.";
// After a file of an order could not be written: none of them was.
inline constexpr char16_t SZtHBDNothingWritten[] = u"Nebol zapísaný žiadny súbor platobného príkazu.";
inline constexpr char16_t SZtHBDSelectArchive[] = u"Vyberte súbor archívu s výpismi.";
inline constexpr char16_t SZtHBDSelectStatement[] = u"Vyberte súbor výpisu.";
inline constexpr char16_t SZtHBDFileDateDescription[] = u"Z dňa: %s";
inline constexpr char16_t SZtHBDSolveSignFailure[] =
    u"Je třeba implementovat metodu SolvePaymentOrderSaveFailureWRTSignature";
// The export file name a descendant formed is not usable (it would leave the
// export folder, or every candidate name is taken).
inline constexpr char16_t SZtHBDBadExportFileName[] =
    u"Názov súboru platobného príkazu %s nie je možné použiť.";
// A statement file named by the host is a folder.
inline constexpr char16_t SZtHBDFileIsFolder[] = u"Cesta %s vedie k adresáru, nie k súboru.";
// The statement file was replaced by something that is no regular file
// between the check and the reading.
inline constexpr char16_t SZtHBDNotARegularFile[] = u"Súbor %s nie je obyčajný súbor.";
// The statement document would not fit the size the host can take.
inline constexpr char16_t SZtHBDStatementTooLarge[] =
    u"XML výpisu by malo %d bajtov, odovzdať je možné najviac %d bajtov.";
// A zipped statement: the archive held more files than the one imported.
inline constexpr char16_t SZtHBDArchiveOthers[] =
    u"Archív %s obsahuje viac súborov; importovaný bol súbor %s, rozbalený do zložky %s. Ostatné súbory "
    u"archívu neboli rozbalené: %s";
// A non-interactive import of an archive of more than one statement: the
// statement XML carries one, and the host's after-processing of the
// archive would lose the others.
inline constexpr char16_t SZtHBDArchiveSeveralStatements[] =
    u"Archív %s obsahuje viac výpisov: %s. Import bez okien načíta jeden výpis; importujte každý výpis zo "
    u"samostatného súboru alebo ho vyberte v okne importu. Import bude ukončený.";
// The limits of a statement archive, checked before anything is unpacked.
inline constexpr Integer ZtHBDArchiveMaxEntries = 1000;
inline constexpr Int64 ZtHBDArchiveMaxBytes = Int64(256) << 20;
inline constexpr char16_t SZtHBDArchiveTooManyEntries[] =
    u"Archív %s obsahuje %d položiek; spracovať je možné najviac %d. Import bude ukončený.";
inline constexpr char16_t SZtHBDArchiveTooLarge[] =
    u"Súbory archívu %s by po rozbalení mali %d bajtov; rozbaliť je možné najviac %d bajtov. Import bude "
    u"ukončený.";
// The new folder a statement archive is unpacked into cannot be made.
inline constexpr char16_t SZtHBDArchiveNoFolder[] =
    u"Zložku na rozbalenie archívu %s nie je možné vytvoriť v adresári %s: %s.";
// Lists of names in messages name at most this many, then how many more.
inline constexpr char16_t SZtHBDMoreNames[] = u"a ďalšie (%d)";
// A statement read as UTF-8 holds bytes that are no UTF-8: read on, each
// would become U+FFFD, so the import fails naming the first and its line.
inline constexpr char16_t SZtHBDNotUtf8[] =
    u"Súbor výpisu %s nie je platný text v kódovaní UTF-8 (prvý chybný bajt, %s, je na riadku %d): texty "
    u"výpisu by neboli tie, ktoré zapísala banka. Import bude ukončený. Súbor je zrejme v kódovaní "
    u"WINDOWS_1250; skontrolujte kódovanie vstupného súboru (ImportEncoding).";
// The same, where the file's other letters of several bytes are UTF-8 (a
// character the bank cut in two at a field's width).
inline constexpr char16_t SZtHBDNotUtf8BesideUtf8[] =
    u"Súbor výpisu %s je v kódovaní UTF-8, ale obsahuje bajt, ktorý v UTF-8 nie je (%s, na riadku %d; zrejme "
    u"znak rozdelený na hranici poľa): texty výpisu by neboli tie, ktoré zapísala banka. Import bude ukončený.";
// A statement read as UTF-16 holds half of a character written as two
// units without its other half: read on, the statement would show U+FFFD
// in its place, so the import fails naming the line.
inline constexpr char16_t SZtHBDNotUtf16[] =
    u"Súbor výpisu %s nie je platný text v kódovaní %s (na riadku %d je polovica znaku bez druhej polovice): "
    u"texty výpisu by neboli tie, ktoré zapísala banka. Import bude ukončený.";
// The default statement file (SupportDefaultImportFileName) was imported
// in place of the file the host named.
inline constexpr char16_t SZtHBDDefaultFileTaken[] =
    u"Upozornenie: namiesto súboru %s bol importovaný predvolený súbor výpisu %s "
    u"(SupportDefaultImportFileName, DefaultImportFileName).";
// A statement file larger than the import takes, refused before it is read.
inline constexpr Int64 ZtHBDStatementMaxBytes = Int64(256) << 20;
inline constexpr char16_t SZtHBDStatementFileTooLarge[] =
    u"Súbor výpisu %s má %d bajtov; spracovať je možné najviac %d bajtov. Import bude ukončený.";
// A statement read with a one-byte code page or as UTF-8 holds a byte 0,
// which no such text holds: most likely UTF-16 without a byte-order mark.
inline constexpr char16_t SZtHBDStatementNul[] =
    u"Súbor výpisu %s obsahuje na riadku %d bajt 0, ktorý text v kódovaní %s nemá; zrejme je v kódovaní %s bez "
    u"značky BOM. Skontrolujte kódovanie vstupného súboru (ImportEncoding).";
// A statement file without rows.
// A statement file whose byte-order mark names its encoding holds the
// character 0, which no statement text holds.
inline constexpr char16_t SZtHBDStatementMarkedNul[] =
    u"Súbor výpisu %s v kódovaní %s (podľa značky BOM) obsahuje na riadku %d znak s kódom 0, ktorý text výpisu "
    u"nemá; súbor je zrejme poškodený.";
// A statement file in UTF-16 (by its byte-order mark or by ImportEncoding)
// of an odd number of bytes: its last character is cut, or the file is no
// UTF-16 at all.
inline constexpr char16_t SZtHBDStatementOddUtf16[] =
    u"Súbor výpisu %s v kódovaní %s má nepárny počet bajtov (%d): jeho posledný znak je neúplný; súbor je zrejme "
    u"poškodený alebo nie je v kódovaní %s.";
// A statement file read as UTF-16 by ImportEncoding holds the character 0.
inline constexpr char16_t SZtHBDStatementUtf16Nul[] =
    u"Súbor výpisu %s v kódovaní %s (ImportEncoding) obsahuje na riadku %d znak s kódom 0, ktorý text výpisu "
    u"nemá; súbor je zrejme poškodený alebo nie je v kódovaní %s.";
inline constexpr char16_t SZtHBDStatementNoRows[] = u"Upozornenie: súbor výpisu %s neobsahuje žiadne riadky.";
// A statement to be read with an 8-bit code page is well-formed UTF-8: its
// letters would reach the statement as other characters, so it is refused.
inline constexpr char16_t SZtHBDLooksLikeUtf8[] =
    u"Súbor výpisu %s je zrejme v kódovaní UTF-8, ale mal by sa čítať v kódovaní %s (na riadku %d sú bajty %s, "
    u"v UTF-8 znak „%s“): texty výpisu by neboli "
    u"tie, ktoré zapísala banka. Import bude ukončený. Nastavte kódovanie vstupného súboru (SupportEncoding=1, "
    u"ImportEncoding=1 pre UTF-8).";
// The export folder exists but no file can be made in it.
inline constexpr char16_t SZtHBDFolderNotWritable[] = u"Do adresára %s nie je možné zapisovať: %s.";
// A user's command around export or import did not do its work: the
// setting that names it and why (ZtExecuteUserCommand).
inline constexpr char16_t SZtHBDCommandWarning[] = u"Upozornenie (%s): %s";
// A command after the export that was not started, as a signal ended the
// wait for an earlier one: the setting and the file.
inline constexpr char16_t SZtHBDCommandNotRun[] =
    u"Upozornenie (%s): príkaz pre súbor %s nebol spustený, lebo beh bol prerušený.";
// A settings blob that is not taken (InitDriverProperties), and why: it
// cannot be read to its end, or bytes follow its end.
inline constexpr char16_t SZtHBDSettingsRefused[] = u"Nastavenia neboli prevzaté, platia doterajšie: %s.";
inline constexpr char16_t SZtHBDSettingsDamaged[] = u"nastavenia sú neúplné alebo poškodené (%s)";
inline constexpr char16_t SZtHBDSettingsTrailing[] = u"za koncom nastavení sú ďalšie bajty (%d), ktoré k nim nepatria";
// An encoding setting that the settings leave without effect.
inline constexpr char16_t SZtHBDEncodingNotApplied[] =
    u"Upozornenie: nastavenie %s (%d) sa nepoužilo, lebo nastavenie SupportEncoding nie je zapnuté (1); platí "
    u"kódovanie WINDOWS_1250.";
// A host's call that names no blob to read: a size below 0, or bytes
// announced without the place that holds them.
inline constexpr char16_t SZtHBDSettingsNegativeSize[] = u"veľkosť nastavení %d je záporná";
inline constexpr char16_t SZtHBDSettingsNoData[] = u"nastavenia s veľkosťou %d bajtov neboli odovzdané (prázdny ukazovateľ)";
// The root element of the statement document the host receives.
inline constexpr char16_t ZtHBDStatementRootName[] = u"VELTO-KV-BankStatement";
// The extra property and settings names the flows use.
inline constexpr char16_t ZtHBDErrorMessageNV[] = u"ErrorMessage_NV";
inline constexpr char16_t ZtHBDResultState[] = u"Result_State";
// The extra property by which the host allows the responder script named
// by PLAVEX_RESPONDER_SCRIPT to answer the module's windows ("A": allowed;
// anything else takes the permission back).
inline constexpr char16_t ZtHBDUseResponderScript[] = u"UseResponderScript";
// The extra property by which a host reads the received document in pieces:
// GetReceivedData copies from the byte it names (decimal; blank: 0).
inline constexpr char16_t ZtHBDReceivedDataOffset[] = u"ReceivedDataOffset";
// A display that went away under a window of the run, with its reason.
inline constexpr char16_t SZtHBDDisplayLost[] =
    u"Spojenie s obrazovkou sa prerušilo (%s), okno ovládača sa zatvorilo. "
    u"Okná ovládača sa znova zobrazia až po novom spustení programu.";
// The settings dialog's name in the refusal of a dialog that cannot be
// shown, filled with the driver's name.
inline constexpr char16_t SZtHBDSettingsWindow[] = u"Nastavenie ovládača %s";

// The text of a statement, handed to the parser piece by piece, so that a
// large file is never held as one text. Each piece ends at a line break
// (CR LF never split) or at the end of the text, so no line spans two
// pieces; pieces are valid until the next call of Next. Reading may raise
// the file's read errors.
class TZtStatementText {
 public:
  virtual ~TZtStatementText() = default;
  // The next piece (never empty); False at the end of the text.
  virtual bool Next(StringView& piece) = 0;
};

// A whole text as one piece.
class TZtWholeStatementText : public TZtStatementText {
 public:
  explicit TZtWholeStatementText(StringView text) : fText(text) {}
  bool Next(StringView& piece) override {
    if (fDone || fText.empty()) return false;
    fDone = true;
    piece = fText;
    return true;
  }

 private:
  StringView fText;
  bool fDone = false;
};

// One file of an export: its text and the names it may take.
struct TZtExportFile {
  String Content;
  // The path of the candidate name `index` (0, 1, ...): the file takes the
  // first that is free when it is published; "" past the last candidate.
  std::function<String(Integer index)> Candidate;
};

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
  // ParseBankStatement of the text that `text` hands out; the import flow
  // calls this one. The base joins the pieces and calls
  // ParseBankStatement; a driver that reads line by line parses piece by
  // piece.
  virtual void ParseBankStatementText(TZtStatementText& text, TZtHBDBankStatement* statement);
  virtual void ExportPaymentOrder(TZtHBDPaymentOrder* order) = 0;
  // Runs the before-import command; True unless a signal ended the wait
  // for it (the import then ends as failed).
  virtual bool BeforeImport();
  // Runs the after-export command for the written file; once a signal
  // ended the wait for a command, the later ones of the run are not
  // started (a warning names the file).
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
  // The same flow from the bytes of the order document, read without
  // building the document (TZtHBDPaymentOrderDocument): what the module's
  // entry uses. A document that cannot be read raises before the flow
  // starts, as loading the document does.
  bool SendPaymentOrderBytes(std::span<const Byte> document);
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
  // in bytes. False, the received data as it was, when the flow ended early
  // or failed - also when the document would be larger than `limit` bytes
  // (reported like a statement that cannot be parsed).
  bool PrepareReceivedStatement(Int64& size, Int64 limit);
  // Up to `size` bytes of the received document copied into `buf`, from
  // its start or from the byte the extra property "ReceivedDataOffset"
  // names; the count copied (0 for a null `buf`, a `size` below 1, an
  // offset at or past the end, or one that is no decimal number). Pieces
  // read one after the other cost one pass over the document together.
  Int64 CopyReceivedData(Byte* buf, Int64 size);
  // The extra property "ReceivedDataOffset": 0 when blank, -1 when it is
  // no decimal number of bytes.
  Int64 ReceivedDataOffset() const;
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
  // that cannot be read to its last byte (cut short, damaged, or followed
  // by bytes that are no part of it) is refused: the settings stay as they
  // were, the reason is appended to their "ErrorMessage_NV" and logged, and
  // EReadError is raised with it; so is a blob of one byte, which no
  // settings make. Afterwards "SupportNonVisualExecution" is 11 (not for an
  // empty blob).
  // The blob is read where it lies and written straight into the host's
  // buffer: the settings cost their objects, no copy of the blob.
  void LoadSettingsBlob(const Byte* data, Integer size);
  // Appends the refusal of a blob with its reason to "ErrorMessage_NV",
  // logs it and raises EReadError with it.
  [[noreturn]] void RefuseSettingsBlob(StringView reason);
  // The size of the settings' blob, and its first `size` bytes written to
  // `buffer` (the bytes written).
  Int64 SettingsBlobSize();
  Int64 CopySettingsBlob(Byte* buffer, Int64 size);
  // Shows the settings dialog; on OK the settings become the dialog's
  // values, with the settings it has no control for kept as they were and
  // the records of the driver's runs (messages, result state, file names)
  // dropped. True in either case. The dialog is made, shown and freed on
  // the GUI thread (ZtShowOnGuiThread).
  bool EditProperties();
  // A refused window (see the top): its text appended to "ErrorMessage_NV"
  // and logged; with `failed`, "Result_State" := "N".
  void RecordRefusedWindow(const ECannotShowWindow& refusal, bool failed);
  void RecordRefusedWindow(StringView text, bool failed);
  // The refusal of a message box with `caption` and `text` as the host
  // reads it: the text, a line break, and the refusal naming the box by
  // its caption.
  static String RefusedBoxText(const ECannotShowWindow& refusal, StringView caption, StringView text);
  // The display went away under a window of the run (see the top):
  // recorded and logged with `lost`'s reason; "Result_State" := "N".
  // `failed` False: the run stands (an export whose files are published),
  // "Result_State" is not touched.
  void RecordDisplayLost(const Exception& lost, bool failed = true);

  // --- helpers for descendants ----------------------------------------
  // "RunVisual" = "A".
  bool IsVisual() const;
  String ImportFolder() const;
  String ExportFolder() const;
  // The text up to and including its last "/" or "\"; "" without one.
  static String FolderOfFile(StringView fileName);
  bool CheckFolderExists(StringView folder);
  // The export folder of the run exists and files can be made in it
  // (reported otherwise, as a failure); True without a folder.
  bool CheckExportFolder();
  // "ImportEncoding" or "ExportEncoding" (`key`) set to another encoding
  // than code page 1250 does nothing without "SupportEncoding" = 1 (nor,
  // for the export, where "SEPACheckEncoding" decides): a warning says so.
  void ReportUnappliedEncoding(StringView key);
  // True for a regular file (links followed). A folder is reported as one
  // (SZtHBDFileIsFolder), anything else as missing; a blank name gives
  // False without a report.
  bool CheckFileExists(StringView fileName);
  bool ConfirmOverwrite(StringView fileName);
  // The files of one order, written and published all or none (see the
  // top); each file published counts in ExportFileCount, is reported
  // ("Bol vytvorený súbor ...") and gets the after-export command. A file
  // that cannot be signed, written or published fails the whole order:
  // reported, nothing left behind. Nothing propagates but an abort and a
  // display lost before the files were published.
  void SavePaymentOrderFiles(const std::vector<TZtExportFile>& files);
  // One export file under exactly this name (SavePaymentOrderFiles with
  // one candidate): a name that is taken fails the file, nothing is
  // replaced.
  void SavePaymentOrderFile(StringView fileName, StringView content);
  // Writes `content` in the export encoding as a new file of that name
  // (private first, then published): a name that is taken raises
  // EFCreateError; nothing is ever replaced or removed but what this call
  // wrote.
  void WriteExportFile(StringView fileName, StringView content);
  TBytes EncodeExportText(StringView content);
  void WriteExportBytes(StringView fileName, const TBytes& bytes);
  // The file's text. A byte-order mark (UTF-8, UTF-16LE, UTF-16BE) names
  // the encoding and is left out; without one the bytes are decoded with
  // the import encoding (DecodeStatementBytes). Only a regular file is
  // read, never waited for: anything else raises EFOpenError, as a file
  // that cannot be opened does; a read error raises EReadError. A file
  // larger than ZtHBDStatementMaxBytes is refused before it is read
  // (EFOpenError, SZtHBDStatementFileTooLarge); one read with a one-byte
  // code page or as UTF-8 that holds a byte 0 raises EConvertError
  // (SZtHBDStatementNul, naming its line).
  String ReadStatementFile(StringView fileName);
  // Statement file bytes in the import encoding of the settings (default
  // code page 1250) as text: what CFxHBDEncoding::BankStatementConvertCharSet
  // gives, made without intermediate copies.
  String DecodeStatementBytes(const TBytes& raw);
  // Reports that an export file could not be written, as a failure inside
  // SavePaymentOrderFile would be ("Pri vytváraní súboru platobného príkazu
  // došlo k chybe: ..." filled with `message`).
  void ReportExportFileFailure(StringView message);

  // The characters of the 256 bytes in the export encoding of the
  // settings, and the encoding's name (WINDOWS_1250, ...); False where the
  // encoding is no one-byte code page (UTF-8 and UTF-16 hold every
  // character).
  bool OneByteExportTable(Char (&table)[256], String& name) const;
  // The day of the export: today, or the day the environment variable
  // PLAVEX_EXPORT_TODAY gives as "yyyymmdd" (for tests).
  static TDateTime ExportDay();

  String ExportFileExt() const;
  String ImportFileExt() const;
  String RunAfterExportCommand() const;
  String RunBeforeImportCommand() const;
  bool TrimZerosSetting() const;
  // "CommandTimeLimit": the seconds a user's command may run (0: no limit).
  Integer CommandTimeLimit() const;

  // A name part (extension, stem) may be joined into a path: it holds no
  // "/", "\", NUL and no "..".
  static bool IsSafeFileNamePart(StringView part);
  // "Z dňa: dd.mm.yyyy" of the file's modification date.
  static String HBDFileDateDescription(StringView fileName, const TZCLFileInfo& info);

 protected:
  // Reports in the mode's way: interactive, a box of `type` with the driver
  // name as caption (a refused box is recorded, RecordRefusedWindow);
  // otherwise `text` (after `prefix`) appended to "ErrorMessage_NV" and,
  // with `failed`, "Result_State" := "N".
  void Report(StringView text, TMsgDlgType type, bool failed, StringView prefix = {});
  void SetResultStateN();
  // A user's command that did not do its work (`failure` not empty) is
  // reported as a warning (with `failed`, as a failure) and written to the
  // project log.
  void ReportCommandFailure(StringView setting, StringView failure, bool failed = false);
  void SetErrorMessageNV(StringView text);
  // A warning about a value the statement's parse read by a rule of its
  // own (an empty amount read as 0): the import reports it after the
  // warnings about the file's encoding, when the parse succeeded.
  void AddImportWarning(String text);

 private:
  // What reading a statement file found besides its text.
  struct TStatementRead {
    // The encoding was named by a byte-order mark.
    bool ByMark = false;
    // Otherwise the import encoding's name (as the settings list names it).
    String Encoding;
    // Read with an 8-bit code page, the bytes are well-formed UTF-8 with
    // characters beyond ASCII.
    bool LooksLikeUtf8 = false;
    // Then the line (from 0) of the first such letter, its bytes ("C3 AD")
    // and the letter.
    Integer Utf8LatinLine = -1;
    String Utf8LatinBytes, Utf8LatinCharacter;
    // Read as UTF-8, the line (from 0) of the first byte that is no UTF-8;
    // -1 when all are.
    Integer NotUtf8Line = -1;
    // That byte, as "0xE8".
    String NotUtf8Byte;
    // Letters of several bytes elsewhere in the file are UTF-8.
    bool NotUtf8BesideUtf8 = false;
    // Read as UTF-16, the line (from 0) of the first half of a character
    // that has no other half, and the encoding's name; -1 when none.
    Integer NotUtf16Line = -1;
    String Utf16Name;
  };

  // The export flow after the order is read.
  bool SendLoadedOrder(TZtHBDPaymentOrder* order);
  // A notice or warning of an export whose files are published: shown or
  // recorded, never a failure of the export.
  void ReportAfterPublishing(StringView text, TMsgDlgType type);
  // The import flow up to the parsed statement: True with `statement` set,
  // or True with none when there was no content to parse (an empty file,
  // or none at all). False when the flow ended; every failure on the way
  // is reported (an unexpected one like a statement that cannot be
  // parsed), an abort silently; StatementFileName and ZippedFileName then
  // name nothing (they name only what an import that ended well took).
  bool RunImport(std::unique_ptr<TZtHBDBankStatement>& statement);
  bool RunImportTaking(std::unique_ptr<TZtHBDBankStatement>& statement);
  bool RunImportSteps(std::unique_ptr<TZtHBDBankStatement>& statement);
  String ReadStatementText(StringView fileName, TStatementRead& info);
  // The statement file's text, read while it is parsed where the import
  // encoding is a one-byte code page (and no byte-order mark names
  // another), else read whole first. `info.LooksLikeUtf8` is known once
  // the text has been read to its end (Finish).
  class TFileText;
  std::unique_ptr<TFileText> OpenStatementText(StringView fileName, TStatementRead& info);
  // The characters of the 256 bytes in the import encoding of the settings;
  // False where that encoding is not a one-byte code page.
  bool OneByteImportTable(Char (&table)[256]) const;
  // The statement files of a zipped import without a default file, among
  // the bare names of the archive's files: the single one, else those whose
  // extension is ImportFileExt (case ignored), else all of them. A
  // non-interactive import reads one statement: more than one is refused.
  std::vector<String> StatementFilesInArchive(const std::vector<String>& entries) const;
  // A zipped import's archive: its entries checked (count, one bare name
  // each, the size of what is to be unpacked) before anything is unpacked;
  // then the statement - the chosen one (non-interactive), or every file
  // for the person to pick from - unpacked under its bare name into a new
  // folder of its own in the import folder, so that no file is replaced.
  // `copy` gets that folder (with a final "/") and the bare names of the
  // files unpacked, `chosen` the statement's bare name (non-interactive
  // runs), `others` the archive's other files. False after a reported
  // failure. The import removes the unpacked copy when it ends.
  struct TUnpackedCopy;
  bool UnpackArchive(const String& archive, TUnpackedCopy& copy, String& chosen, std::vector<String>& others);

  TBytes fReceivedData;
  // The warnings of the statement being parsed (AddImportWarning).
  std::vector<String> fImportWarnings;
  // The received statement still to be written (PrepareReceivedStatement);
  // while it is set, fReceivedData is empty.
  std::unique_ptr<TZtHBDBankStatement> fReceivedStatement;
  Int64 fReceivedSize = 0;
  // Where the last piece of the received statement ended.
  TZtHBDStatementCursor fReceivedCursor;
  std::unique_ptr<TZtParameters> fSettings;
  Integer fExportFileCount = 0;
  std::unique_ptr<TStringList> fSupportedUserFields;
  std::unique_ptr<TZtParameters> fExtraProperties;
  // The files of the running export are published: Report records what it
  // cannot show and fails nothing.
  bool fPublished = false;
  // A signal ended the wait for a user's command of the running export or
  // import.
  bool fCommandsInterrupted = false;
};

}  // namespace zt
