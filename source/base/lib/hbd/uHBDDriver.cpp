#include "base/lib/hbd/uHBDDriver.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

#include "adopted/zal/iZipFileFactory.h"
#include "adopted/zal/uZipFile.h"
#include "base/lib/Core/aConsts.h"
#include "base/lib/Core/uCoreFunc.h"
#include "base/lib/Core/uMixFunc.h"
#include "base/lib/Core/uMixFuncHBD.h"
#include "base/lib/Core/uUtf8Latin.h"
#include "base/lib/hbd/fHBPropertiesDialog.h"
#include "base/objrepos/fFileSelectionDialog.h"
#include "platform/rtl/RtlPages.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlDateTime.h"
#include "platform/rtl/RtlEncoding.h"
#include "platform/rtl/RtlFd.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlSignals.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclBackend.h"
#include "zt/zrl/iZRLEncodings.h"
#include "zt/zrl/iZRLFileUtils.h"
#include "zt/zrl/iZRLStrings.h"
#include "zt/zrl/uZRLMemoryStream.h"
#include "zt/zcl/uGUIProject.h"
#include "zt/zrl/uDLLProject.h"
#include "zt/zrl/uError.h"

namespace zt {

namespace {

constexpr char16_t kSEPACountries[] =
    u"BE|EE|FI|FR|IE|IT|CY|LT|LV|LU|MT|DE|NL|PT|AT|GR|SK|SI|ES|MC|AD|GB|BG|HR|HU|IS|DK|CZ|LI|NO|PL|"
    u"RO|SM|SE|CH";

// A name as the file system has it: names read from it keep their bytes
// (FileNameToString), so that a name that is not UTF-8 names its file.
std::string SystemPath(StringView path) { return StringToFileName(ZRLFile::ToSystemPath(path)); }

bool FolderExists(StringView folder) {
  if (ZRLString::IsBlank(folder)) return false;
  struct stat st {};
  return ::stat(SystemPath(folder).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Any entry of that name, a dangling symbolic link included.
bool EntryExists(StringView name) {
  struct stat st {};
  return ::lstat(SystemPath(name).c_str(), &st) == 0;
}

String MessageOf(const std::exception& e) {
  if (const auto* re = dynamic_cast<const rtl::Exception*>(&e)) return re->Message();
  return Utf8ToString(e.what());
}

// The two names lead to one file (or, where either is missing, are one
// text).
bool SameEntry(StringView a, StringView b) {
  struct stat sa {}, sb {};
  if (::stat(SystemPath(a).c_str(), &sa) == 0 && ::stat(SystemPath(b).c_str(), &sb) == 0)
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  return a == b;
}

// The extension of a file name without the point; "" without one.
String ExtensionOf(StringView name) {
  const size_t slash = name.find_last_of(u"/\\");
  const size_t dot = name.rfind(u'.');
  if (dot == StringView::npos || (slash != StringView::npos && dot < slash)) return {};
  return String(name.substr(dot + 1));
}

}  // namespace

TZtHBDDriver::TZtHBDDriver()
    : fSettings(std::make_unique<TZtParameters>()),
      fSupportedUserFields(std::make_unique<TStringList>()),
      fExtraProperties(std::make_unique<TZtParameters>()) {
  FillSupportedUserFields(fSupportedUserFields.get());
}

TZtHBDDriver::~TZtHBDDriver() {
  fSupportedUserFields.reset();
  fSettings.reset();
  fReceivedData.clear();
  fReceivedStatement.reset();
  fExtraProperties.reset();
}

// ---------------------------------------------------------------------------
// Virtual operations with a base behaviour

bool TZtHBDDriver::IsLocalPayment(const TZtHBDPaymentOrderRow* row) {
  bool local = false;
  if (!CFxHBDriverCommon::LocalPaymentAccordingDriver(row->PaymentType(), local)) return local;
  const TZtHBDPaymentOrder* order = row->Owner();
  return SameText(order->BankAccount()->BankCountryCode(), row->TargetBankAccount()->BankCountryCode());
}

bool TZtHBDDriver::IsSEPACountryPayment(const TZtHBDPaymentOrderRow* row) {
  if (IsLocalPayment(row)) return false;
  const String& code = row->TargetBankAccount()->BankCountryCode();
  return !code.empty() && StringView(kSEPACountries).find(code) != StringView::npos;
}

bool TZtHBDDriver::IsEURPayment(const TZtHBDPaymentOrderRow* row) { return row->CurrencyCode() == u"EUR"; }

bool TZtHBDDriver::BeforeImport() {
  const String command = RunBeforeImportCommand();
  if (ZRLString::IsBlank(command)) return true;
  TZtUserCommandWait wait;
  wait.TimeLimit = CommandTimeLimit();
  const String failure = ZtExecuteUserCommand(command, ImportFolder(), u"", &wait);
  // A wait that a signal ended ends the import: the run is being ended, and
  // what the command was to make may be made in part.
  ReportCommandFailure(u"RunBeforeImport", failure, wait.Interrupted != 0);
  if (wait.Interrupted == 0) return true;
  fCommandsInterrupted = true;
  return false;
}

void TZtHBDDriver::AfterExport(StringView fileName) {
  const String command = RunAfterExportCommand();
  if (ZRLString::IsBlank(command)) return;
  // The run is being ended: no command is started any more.
  if (fCommandsInterrupted) {
    Report(Format(SZtHBDCommandNotRun, {u"RunAfterExport", fileName}), mdWarning, false);
    return;
  }
  const String folder = FolderOfFile(fileName);
  TZtUserCommandWait wait;
  wait.TimeLimit = CommandTimeLimit();
  ReportCommandFailure(u"RunAfterExport", ZtExecuteUserCommand(command, folder, fileName.substr(folder.size()), &wait));
  if (wait.Interrupted != 0) fCommandsInterrupted = true;
}

void TZtHBDDriver::ReportCommandFailure(StringView setting, StringView failure, bool failed) {
  if (failure.empty()) return;
  const String text = Format(SZtHBDCommandWarning, {setting, failure});
  ZtLogProjectEvent(llWarning, GetDriverName() + u": " + text);
  Report(text, mdWarning, failed);
}

bool TZtHBDDriver::CanExport(TZtHBDPaymentOrder*) { return true; }

void TZtHBDDriver::FillSupportedUserFields(TStrings*) {}

bool TZtHBDDriver::SignPaymentOrder(StringView, StringView, String& message) {
  message.clear();
  return !fSettings->ParamAsBoolean(u"SupportExportSignature", false);
}

void TZtHBDDriver::SolvePaymentOrderSaveFailureWRTSignature(StringView) {
  if (!fSettings->ParamAsBoolean(u"SupportExportSignature", false)) return;
  ZT_ASSERT_MSG(false, SZtHBDSolveSignFailure);
}

Integer TZtHBDDriver::GetSupportedStructureID() { return 1; }

Integer TZtHBDDriver::GetWhoIsWho() { return 37004; }

void TZtHBDDriver::SetExtraProperty(StringView name, StringView data) {
  TZtParameter* p = fExtraProperties->ParamByName(name);
  if (p == nullptr) p = fExtraProperties->New<TZtStringParameter>(name);
  p->SetAsString(data);
  // The host's explicit permission for the responder script of the
  // environment (tests and the host tool).
  if (SameText(name, ZtHBDUseResponderScript)) ZtAllowResponderScript(data == u"A");
}

String TZtHBDDriver::ExtraProperty(StringView name) const {
  const TZtParameter* p = fExtraProperties->ParamByName(name);
  return p ? p->AsString() : String();
}

// ---------------------------------------------------------------------------
// Settings

namespace {

// The host's bytes, read where they lie.
class TBlobView : public TZRLCustomMemoryStream {
 public:
  TBlobView(const Byte* data, Integer size) { SetMemoryBlock(const_cast<Byte*>(data), size); }
};

// What a writer writes goes into the host's buffer as far as it reaches,
// and all of it is counted (a null buffer: counted only).
class TBlobSink : public TStream {
 public:
  TBlobSink(Byte* buffer, Int64 capacity) : fBuffer(buffer), fCapacity(buffer ? capacity : 0) {}
  Integer Read(void*, Integer) override { return 0; }
  Integer Write(const void* buffer, Integer count) override {
    if (count <= 0 || fPosition < 0) return 0;
    if (fPosition < fCapacity)
      std::memcpy(fBuffer + fPosition, buffer, size_t(std::min<Int64>(count, fCapacity - fPosition)));
    fPosition += count;
    fSize = std::max(fSize, fPosition);
    return count;
  }
  Int64 Seek(Int64 offset, TSeekOrigin origin) override {
    fPosition = origin == soBeginning ? offset : origin == soCurrent ? fPosition + offset : fSize + offset;
    return fPosition;
  }
  Int64 GetSize() override { return fSize; }
  Int64 Copied() const { return std::min(fSize, fCapacity); }

 private:
  Byte* fBuffer;
  Int64 fCapacity;
  Int64 fPosition = 0;
  Int64 fSize = 0;
};

}  // namespace

void TZtHBDDriver::RefuseSettingsBlob(StringView reason) {
  const String text = Format(SZtHBDSettingsRefused, {reason});
  ZtAppendErrorMessageNV(fSettings.get(), text);
  ZtLogProjectEvent(llWarning, GetDriverName() + u": " + text);
  throw EReadError(text);
}

void TZtHBDDriver::LoadSettingsBlob(const Byte* data, Integer size) {
  if (size < 0) RefuseSettingsBlob(Format(SZtHBDSettingsNegativeSize, {size}));
  if (data == nullptr && size > 0) RefuseSettingsBlob(Format(SZtHBDSettingsNoData, {size}));
  if (size == 0) {
    fSettings->Clear();
    return;
  }
  // Every blob holds at least its version and member count: a shorter one
  // is cut short, refused as one read to its end would be.
  if (size == 1) RefuseSettingsBlob(Format(SZtHBDSettingsDamaged, {String(SReadError)}));
  {
    // Read into a new list first, so that a damaged blob loses nothing; it
    // is taken only when read whole, to its last byte (a member count made
    // smaller would otherwise read as fewer settings).
    auto loaded = std::make_unique<TZtParameters>();
    TBlobView view(data, size);
    String reason;
    try {
      loaded->LoadFromStream(&view);
      if (view.Position() != size)
        reason = Format(SZtHBDSettingsTrailing, {Integer(size - Integer(view.Position()))});
    } catch (const std::exception& e) {
      reason = Format(SZtHBDSettingsDamaged, {MessageOf(e)});
    }
    if (!reason.empty()) RefuseSettingsBlob(reason);
    fSettings = std::move(loaded);
  }
  fSettings->GetOrCreateParam(dtInteger, u"SupportNonVisualExecution")->SetAsInteger(11);
}

Int64 TZtHBDDriver::SettingsBlobSize() {
  TBlobSink sink(nullptr, 0);
  fSettings->SaveToStream(&sink);
  return sink.Size();
}

Int64 TZtHBDDriver::CopySettingsBlob(Byte* buffer, Int64 size) {
  TBlobSink sink(buffer, size);
  fSettings->SaveToStream(&sink);
  return sink.Copied();
}

bool TZtHBDDriver::EditProperties() {
  ZtShowOnGuiThread(Format(SZtHBDSettingsWindow, {GetDriverName()}), nullptr, [&] {
    // A form: freed as forms are (its OnDestroy first), whatever happens.
    struct TFreeDialog {
      void operator()(TZtCustomHBPropertiesDialog* form) const { rtl::FreeObject(form); }
    };
    std::unique_ptr<TZtCustomHBPropertiesDialog, TFreeDialog> dialog(CreatePropertiesDialogForm());
    dialog->LoadingProperties(fSettings.get());
    if (ZtRunModalForm(dialog.get(), nullptr) == mrOk) {
      // The dialog's values replace the settings; a setting it has no
      // control for (CommandTimeLimit, ZtHBDStatementZipped, the SEPA
      // encoding, a host's own key) stays as it was, so that OK with
      // nothing changed changes nothing the driver does. What the driver
      // wrote of its runs goes.
      const std::unique_ptr<TZtParameters> before(fSettings->Clone());
      fSettings->Clear();
      dialog->SavingProperties(fSettings.get());
      static constexpr const char16_t* kRunRecords[] = {u"ErrorMessage_NV", ZtHBDResultState, u"StatementFileName",
                                                       u"ZippedFileName", u"SupportNonVisualExecution"};
      for (Integer i = 0; i < before->Count(); ++i) {
        const TZtParameter* old = before->GetParam(i);
        const String name = old->Name();
        if (fSettings->ParamExist(name) ||
            std::any_of(std::begin(kRunRecords), std::end(kRunRecords),
                        [&](const char16_t* record) { return SameText(name, record); }))
          continue;
        fSettings->Add(old->Clone());
      }
    }
  });
  return true;
}

namespace {

// A file extension as the person means it: without the blanks around it
// (a padded column, a blank typed after it) and without one leading dot
// (".CDF" is CDF), which the file names would otherwise carry. Two dots
// stay as they are, for the name's check to refuse them.
String FileExtension(const String& setting) {
  String ext = Trim(setting);
  if (ext.size() > 1 && ext[0] == u'.' && ext[1] != u'.') ext.erase(0, 1);
  return ext;
}

}  // namespace

String TZtHBDDriver::ExportFileExt() const { return FileExtension(fSettings->ParamAsString(u"ExportFileExt", u"")); }
String TZtHBDDriver::ImportFileExt() const { return FileExtension(fSettings->ParamAsString(u"ImportFileExt", u"")); }
String TZtHBDDriver::RunAfterExportCommand() const {
  return fSettings->ParamAsString(u"RunAfterExport", u"");
}
String TZtHBDDriver::RunBeforeImportCommand() const {
  return fSettings->ParamAsString(u"RunBeforeImport", u"");
}
bool TZtHBDDriver::TrimZerosSetting() const { return fSettings->ParamAsBoolean(u"TrimZeros", false); }
Integer TZtHBDDriver::CommandTimeLimit() const { return fSettings->ParamAsInteger(u"CommandTimeLimit", 0); }

// ---------------------------------------------------------------------------
// Mode, folders, reporting

bool TZtHBDDriver::IsVisual() const { return ExtraProperty(u"RunVisual") == u"A"; }

String TZtHBDDriver::FolderOfFile(StringView fileName) {
  const size_t at = fileName.find_last_of(u"/\\");
  return at == StringView::npos ? String() : String(fileName.substr(0, at + 1));
}

String TZtHBDDriver::ImportFolder() const {
  String folder = ExtraProperty(u"ImportPath");
  if (ZRLString::IsBlank(folder)) folder = FolderOfFile(ExtraProperty(u"ImportFile"));
  if (ZRLString::IsBlank(folder)) folder = fSettings->ParamAsString(u"ImportPath", u"");
  return ZtTidyDirPath(folder);
}

String TZtHBDDriver::ExportFolder() const {
  String folder = ExtraProperty(u"ExportPath");
  if (ZRLString::IsBlank(folder)) folder = FolderOfFile(ExtraProperty(u"ExportFile"));
  if (ZRLString::IsBlank(folder)) folder = fSettings->ParamAsString(u"ExportPath", u"");
  return ZtTidyDirPath(folder);
}

void TZtHBDDriver::SetResultStateN() {
  fSettings->GetOrCreateParam(dtString, ZtHBDResultState)->SetAsString(u"N");
}

void TZtHBDDriver::SetErrorMessageNV(StringView text) {
  fSettings->GetOrCreateParam(dtString, ZtHBDErrorMessageNV)->SetAsString(text);
}

void TZtHBDDriver::RecordRefusedWindow(const ECannotShowWindow& refusal, bool failed) {
  RecordRefusedWindow(refusal.Message(), failed);
}

void TZtHBDDriver::RecordRefusedWindow(StringView text, bool failed) {
  ZtAppendErrorMessageNV(fSettings.get(), text);
  if (failed) SetResultStateN();
  ZtLogProjectEvent(llWarning, GetDriverName() + u": " + String(text));
}

String TZtHBDDriver::RefusedBoxText(const ECannotShowWindow& refusal, StringView caption, StringView text) {
  // A refusal names a message box by its caption and its text (the
  // framework's with a line break after them, uFunc.h); the refusal here
  // names it by its caption alone, after the text.
  String refused = refusal.Message();
  const String name = String(caption) + u": " + String(text);
  if (const size_t at = refused.find(name); at != String::npos) {
    size_t length = name.size();
    if (refused.compare(at + length, 2, u"\r\n") == 0) length += 2;
    refused.replace(at, length, caption);
  }
  return String(text) + u"\r\n" + refused;
}

void TZtHBDDriver::RecordDisplayLost(const Exception& lost, bool failed) {
  const String text = Format(SZtHBDDisplayLost, {lost.Message()});
  ZtAppendErrorMessageNV(fSettings.get(), text);
  if (failed) SetResultStateN();
  ZtLogProjectEvent(llCritical, GetDriverName() + u": " + text);
}

void TZtHBDDriver::Report(StringView text, TMsgDlgType type, bool failed, StringView prefix) {
  if (IsVisual()) {
    try {
      ZtNotifyMessage(GetDriverName(), text, type, nullptr, false, 0);
    } catch (const ECannotShowWindow& e) {
      RecordRefusedWindow(RefusedBoxText(e, GetDriverName(), text), failed);
    } catch (const vcl::EDisplayLost& e) {
      // The box went with the display: its text stays for the host. The
      // run ends, unless it is an export whose files are published.
      ZtAppendErrorMessageNV(fSettings.get(), text);
      if (fPublished && !failed) {
        RecordDisplayLost(e, false);
        return;
      }
      if (failed) SetResultStateN();
      throw;
    }
    return;
  }
  ZtAppendErrorMessageNV(fSettings.get(), String(prefix) + String(text));
  if (failed) SetResultStateN();
}

bool TZtHBDDriver::CheckFolderExists(StringView folder) {
  if (FolderExists(folder)) return true;
  Report(Format(SZtHBDFolderMissing, {folder}), mdError, true);
  return false;
}

bool TZtHBDDriver::CheckFileExists(StringView fileName) {
  if (ZRLString::IsBlank(fileName)) return false;
  struct stat st {};
  const bool found = ::stat(SystemPath(fileName).c_str(), &st) == 0;
  if (found && S_ISREG(st.st_mode)) return true;
  // A folder is told as such; anything else that is no regular file (a
  // FIFO, a device) counts as missing: it is never opened.
  if (found && S_ISDIR(st.st_mode))
    Report(Format(SZtHBDFileIsFolder, {fileName}), mdError, true);
  else
    Report(Format(SZtHBDFileMissing, {fileName}), mdError, true);
  return false;
}

bool TZtHBDDriver::ConfirmOverwrite(StringView fileName) {
  if (!EntryExists(fileName)) return true;
  const String question = Format(SZtHBDOverwrite, {fileName});
  try {
    return ZtMessageDialog(GetDriverName(), question, mdExclamation, mdbYesNo, 2, TMsgDlgParams(), nullptr, false,
                           0) == mrYes;
  } catch (const ECannotShowWindow& e) {
    throw ECannotShowWindow(RefusedBoxText(e, GetDriverName(), question));
  }
}

bool TZtHBDDriver::IsSafeFileNamePart(StringView part) {
  if (part.find_first_of(StringView(u"/\\\0", 3)) != StringView::npos) return false;
  return part.find(u"..") == StringView::npos;
}

String TZtHBDDriver::HBDFileDateDescription(StringView, const TZCLFileInfo& info) {
  return Format(SZtHBDFileDateDescription,
                {FormatDateTime(u"dd.mm.yyyy", ZtFileDateToDateTime(info.Time))});
}

// ---------------------------------------------------------------------------
// Export

void TZtHBDDriver::ReportExportFileFailure(StringView message) {
  Report(Format(SZtHBDExportFailed, {message}), mdInformation, true);
}

namespace {

// The bytes as a private file for `fileName` (made in its folder), on the
// disk; the read and write errors name the file. A private file with a
// hidden name (where files cannot be made without one) is registered in
// `removed`, so that a signal that ends the process takes it too.
void WritePrivateFile(rtl::TPrivateFile& file, rtl::TRemovedOnSignal& removed, StringView fileName,
                      const TBytes& bytes) {
  const std::string path = SystemPath(fileName);
  if (!file.Create(path)) {
    const int err = errno;
    throw EFCreateError(Format(SFCreateErrorEx, {ZRLFile::ToSystemPath(fileName), SysErrorMessage(err)}));
  }
  if (!file.Hidden().empty()) removed.Set(file.Hidden());
  if (!file.Write(bytes.data(), bytes.size()) || !file.Sync()) {
    const int err = errno;
    file.Close();
    throw EWriteError(Format(u"%s: %s", {ZRLFile::ToSystemPath(fileName), SysErrorMessage(err)}));
  }
}

// How far an order's publishing came, kept in its folder while its files
// take their names one after another: a run cut off between them (a kill,
// a power loss) leaves it, and the next export into that folder reads what
// of that order was published. Its lock (flock) is held by the living run
// that publishes, so that one left by a cut-off run is told from one in use,
// and two runs publishing into one folder take turns.
class TExportJournal {
 public:
  struct TEntry {
    // Noted as published, or found under its name; `Present`: found.
    bool Published = false;
    bool Present = false;
    uint64_t Size = 0;
    uint64_t Digest = 0;
    std::string Name;
  };

  // The bytes' digest (64-bit FNV-1a), continued from `h`.
  static constexpr uint64_t kDigestStart = 14695981039346656037ull;
  static uint64_t Digest(uint64_t h, const Byte* data, size_t size) {
    for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 1099511628211ull;
    return h;
  }

  const std::string& Folder() const { return fFolder; }
  const std::string& Path() const { return fPath; }

  // How long a run waits for another that publishes into the folder.
  static constexpr int kWaitSeconds = 10;

  // The journal of the folder `folder`, locked; False, errno set, when it
  // cannot be made. While another run holds it, this one waits its turn:
  // at most kWaitSeconds (then errno EWOULDBLOCK, and Holder() names the
  // run that holds it), and no longer than until a signal by which people
  // and systems end a program comes (then errno EINTR; the signal does
  // what it does once the wait is left).
  //
  // The folder's journal (kName) is every run's turn. A run notes its
  // order in it when it may: the journal is its own, or one it may write
  // that nobody else's rule keeps from it. One that holds nothing, or only
  // an order nothing of which was published, but that this run may not
  // write or remove (another user's left by a run killed before its first
  // file took its name, or one any user put in a sticky folder) stands for
  // no order: its lock is still held as the turn, and the order
  // is noted in a journal of this user beside it (".plavex-export.<uid>.
  // journal"). A journal that holds entries of a user who is neither this
  // one nor the folder's owner (nor root) in a sticky folder is not taken
  // (Stranger()): what it holds cannot be told from a cut-off order.
  bool Open(const std::string& folder) {
    fFolder = folder.empty() ? std::string(".") : folder;
    fPath = fFolder + "/" + kName;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kWaitSeconds);
    for (;;) {
      bool wait = false;
      {
        // A journal this run makes is known to the signal road before a
        // signal may end the run, so that none is left empty behind it;
        // one that holds what a cut-off run published never is.
        const rtl::TTerminatingSignalsHeld held(true);
        // Made as the order's files are (0666 less the umask), so that the
        // users who share the folder take turns at it; one that another
        // user made and keeps to himself is opened to wait and read.
        fReadOnly = false;
        fFd = rtl::TFd(::open(fPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!fFd.Valid() && errno == EACCES) {
          fReadOnly = true;
          fFd = rtl::TFd(::open(fPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
        }
        if (!fFd.Valid()) return false;
        // Whatever else stands under the name (a FIFO, a device, a file of
        // another name linked to it) is left as it is, never emptied.
        struct stat opened {};
        if (::fstat(fFd.Get(), &opened) != 0) return false;
        if (!S_ISREG(opened.st_mode) || opened.st_nlink > 1) {
          fFd.Reset();
          fForeign = true;
          return false;
        }
        if (::flock(fFd.Get(), LOCK_EX | LOCK_NB) == 0) {
          // The run before may have removed it meanwhile.
          struct stat locked {}, named {};
          if (::fstat(fFd.Get(), &locked) != 0) return false;
          if (::lstat(fPath.c_str(), &named) == 0 && named.st_dev == locked.st_dev &&
              named.st_ino == locked.st_ino) {
            fOwner = locked.st_uid;
            const bool stranger = Stranger(locked);
            // Nothing of an order it notes was published (a run killed
            // before its first file took its name): it stands for none.
            const bool none = locked.st_size == 0 || ((fReadOnly || stranger) && NonePublished(Left()));
            if (stranger && !none) {
              fFd.Reset();
              fStranger = true;
              errno = EPERM;
              return false;
            }
            if (none && (fReadOnly || stranger)) {
              fTurn = std::move(fFd);
              fReadOnly = false;
              if (!OpenOwn(until)) return false;
            } else if (locked.st_size == 0 && !fReadOnly) {
              fTakenEmpty = true;
              fRemoved.Set(fPath);
            }
            return FindLeft();
          }
        } else if (errno == EWOULDBLOCK || errno == EINTR) {
          wait = true;
        } else {
          return false;
        }
      }
      // Another run publishes into the folder: its turn ends first.
      if (wait && !WaitTurn(fFd, until)) return false;
      fFd.Reset();
    }
  }

  // What stands under the journal's name is no journal.
  bool Foreign() const { return fForeign; }
  // The journal of a sticky folder holds entries of a user who is neither
  // this one nor the folder's owner (Owner()).
  bool Stranger() const { return fStranger; }

  // Another user's journal that this one may read but not write.
  bool ReadOnly() const { return fReadOnly; }
  uid_t Owner() const { return fOwner; }

  // The process that held the journal when the wait ended; 0: unknown.
  pid_t Holder() const { return fHolder; }

  // A journal beside this run's that no living run holds and that holds
  // entries: what a cut-off run of another order (or of another user)
  // left. `Stranger`: of a user who is neither this one nor the folder's
  // owner (nor root) in a sticky folder; `Readable`: its entries could be
  // read (`Entries`).
  struct TOther {
    std::string Path;
    uid_t Owner = 0;
    bool Stranger = false;
    bool Readable = false;
    std::vector<TEntry> Entries;
  };
  const std::vector<TOther>& Others() const { return fOthers; }

  // What a cut-off run left: the files of its order, each with whether it
  // took its name (noted, or found under it).
  std::vector<TEntry> Left() const { return LeftOf(fFd.Get()); }

 private:
  std::vector<TEntry> LeftOf(int fd) const {
    std::string text;
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::pread(fd, buffer, sizeof buffer, off_t(text.size()));
      if (n <= 0 || text.size() > (1u << 20)) break;
      text.append(buffer, size_t(n));
    }
    std::vector<TEntry> entries;
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find('\n', at);
      if (end == std::string::npos) break;
      const std::string line = text.substr(at, end - at);
      at = end + 1;
      TEntry e;
      char flag = 0;
      unsigned long long size = 0, digest = 0;
      int used = 0;
      if (std::sscanf(line.c_str(), "%c %llx %llx %n", &flag, &size, &digest, &used) != 3 || used <= 0) continue;
      const std::string hex = line.substr(size_t(used));
      if (hex.empty() || hex.size() % 2 != 0) continue;
      bool valid = true;
      for (size_t i = 0; i < hex.size() && valid; i += 2) {
        unsigned v = 0;
        valid = std::sscanf(hex.c_str() + i, "%2x", &v) == 1;
        e.Name.push_back(char(v));
      }
      if (!valid) continue;
      e.Size = size;
      e.Digest = digest;
      e.Present = Holds(e);
      e.Published = flag == '1' || e.Present;
      entries.push_back(std::move(e));
    }
    return entries;
  }

 public:
  // Notes the order's files before any takes its name, on the disk; again
  // with the name a file is to take when its first is taken meanwhile.
  // What was noted is written over, never emptied first, so that a cut at
  // any moment leaves the old notes or the new ones (names only grow).
  bool Begin(const std::vector<TEntry>& entries) {
    std::string text;
    fFlags.clear();
    for (const TEntry& e : entries) {
      fFlags.push_back(off_t(text.size()));
      char head[64];
      std::snprintf(head, sizeof head, "%c %016llx %016llx ", e.Published ? '1' : '0',
                    static_cast<unsigned long long>(e.Size), static_cast<unsigned long long>(e.Digest));
      text += head;
      for (const unsigned char c : e.Name) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", c);
        text += hex;
      }
      text += '\n';
    }
    if (::pwrite(fFd.Get(), text.data(), text.size(), 0) != ssize_t(text.size()) ||
        ::ftruncate(fFd.Get(), off_t(text.size())) != 0 || ::fdatasync(fFd.Get()) != 0)
      return false;
    // The journal's name is on the disk before any file's.
    const rtl::TFd dir(::open(fFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return dir.Valid() && ::fsync(dir.Get()) == 0;
  }

  // The file `index` took its name.
  bool Published(size_t index) {
    return index < fFlags.size() && ::pwrite(fFd.Get(), "1", 1, fFlags[index]) == 1;
  }

  // The order is published whole, or nothing of it: the journal goes. A
  // journal that holds what a cut-off run published stays for that order
  // (or the person) to end whatever another run meets.
  void End() {
    if (fFd.Valid() && !fReadOnly) {
      (void)!::ftruncate(fFd.Get(), 0);
      ::unlink(fPath.c_str());
      fRemoved.Clear();
    }
    fFd.Reset();
    EndTurn();
  }

  // The run publishes nothing: a journal it took empty goes, one that
  // holds what a cut-off run published stays.
  void Leave() {
    if (fFd.Valid() && fTakenEmpty) {
      ::unlink(fPath.c_str());
      fRemoved.Clear();
    }
    fFd.Reset();
    EndTurn();
  }

  static constexpr const char* kName = ".plavex-export.journal";

 private:
  // A journal of a user who is neither this one nor the folder's owner
  // (nor root) in a folder where only a file's owner may remove it
  // (sticky, as /tmp), where any user may put a file under its name.
  bool Stranger(const struct stat& st) const {
    struct stat dir {};
    return ::stat(fFolder.c_str(), &dir) == 0 && (dir.st_mode & S_ISVTX) && st.st_uid != ::geteuid() &&
           st.st_uid != dir.st_uid && st.st_uid != 0;
  }

  // Takes the lock of `fd`, waiting while another run holds it, until
  // `until` (then errno EWOULDBLOCK, Holder() set) or a terminating signal
  // (errno EINTR); `fd` is reset when it fails.
  bool WaitTurn(rtl::TFd& fd, std::chrono::steady_clock::time_point until) {
    const rtl::TTerminatingSignalsHeld held(true);
    while (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK && errno != EINTR) return false;
      if (rtl::TTerminatingSignalsHeld::Came() != 0) {
        fd.Reset();
        errno = EINTR;
        return false;
      }
      if (std::chrono::steady_clock::now() >= until) {
        fHolder = HolderOf(fd.Get());
        fd.Reset();
        errno = EWOULDBLOCK;
        return false;
      }
      const struct timespec pause {0, 20 * 1000 * 1000};
      ::nanosleep(&pause, nullptr);
    }
    return true;
  }

  // The journal of this user beside the folder's, locked, as the journal
  // of this run; the folder's stays locked as the turn (fTurn). Under the
  // user's name, or, when another user put something there, under one
  // nobody can foresee.
  bool OpenOwn(std::chrono::steady_clock::time_point until) {
    const uid_t self = ::geteuid();
    const std::string base = fFolder + "/" + kUserPrefix + std::to_string(self);
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
      std::string path = base + kUserSuffix;
      int flags = O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
      if (attempt > 0) {
        char part[24];
        std::snprintf(part, sizeof part, ".%08x%08x", unsigned(random()), unsigned(random()));
        path = base + part + kUserSuffix;
        flags |= O_EXCL;
      }
      rtl::TFd fd(::open(path.c_str(), flags, 0644));
      if (!fd.Valid()) {
        if (errno == EACCES || errno == EPERM || errno == ELOOP || errno == EEXIST) continue;
        fPath = path;
        return false;
      }
      struct stat st {};
      if (::fstat(fd.Get(), &st) != 0) return false;
      if (!S_ISREG(st.st_mode) || st.st_nlink > 1 || st.st_uid != self) continue;
      // Another run of this user that took its turn at a folder journal
      // since removed and made again.
      if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0 && !WaitTurn(fd, until)) {
        fPath = path;
        return false;
      }
      struct stat named {};
      if (::fstat(fd.Get(), &st) != 0) return false;
      if (::lstat(path.c_str(), &named) != 0 || named.st_dev != st.st_dev || named.st_ino != st.st_ino) continue;
      fFd = std::move(fd);
      fPath = path;
      fOwner = self;
      fReadOnly = false;
      fTakenEmpty = st.st_size == 0;
      if (fTakenEmpty) fRemoved.Set(fPath);
      return true;
    }
    errno = EEXIST;
    return false;
  }

  static bool NonePublished(const std::vector<TEntry>& entries) {
    return std::none_of(entries.begin(), entries.end(), [](const TEntry& e) { return e.Published; });
  }

  // A journal of one user beside the folder's.
  static bool UserJournalName(const std::string& name) {
    const size_t prefix = std::strlen(kUserPrefix), suffix = std::strlen(kUserSuffix);
    if (name.size() <= prefix + suffix || name.compare(0, prefix, kUserPrefix) != 0 ||
        name.compare(name.size() - suffix, suffix, kUserSuffix) != 0)
      return false;
    size_t at = prefix;
    while (at < name.size() && std::isdigit(static_cast<unsigned char>(name[at]))) ++at;
    if (at == prefix) return false;
    if (at == name.size() - suffix) return true;
    if (name[at] != '.') return false;
    for (++at; at < name.size() - suffix; ++at)
      if (!std::isxdigit(static_cast<unsigned char>(name[at]))) return false;
    return true;
  }

  // The journals of users beside this run's that hold entries and that no
  // living run holds (Others()). A cut-off run's of this user, when this
  // run notes its order in the folder's journal, becomes this run's
  // journal, the folder's staying locked as the turn (and, when it holds
  // entries, being one of the others). False, errno set, when the folder
  // cannot be read.
  bool FindLeft() {
    fOthers.clear();
    std::vector<std::string> names;
    {
      DIR* dir = ::opendir(fFolder.c_str());
      // A folder that may be written but not listed: nothing of a user's
      // journal can be seen there, as nothing else is.
      if (dir == nullptr) return errno == EACCES;
      while (const dirent* e = ::readdir(dir))
        if (UserJournalName(e->d_name)) names.emplace_back(e->d_name);
      ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    const uid_t self = ::geteuid();
    for (const std::string& name : names) {
      const std::string path = fFolder + "/" + name;
      if (path == fPath) continue;
      struct stat st {};
      if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink > 1 || st.st_size == 0) continue;
      TOther other{path, st.st_uid, Stranger(st), false, {}};
      const bool own = st.st_uid == self && !fTurn.Valid();
      rtl::TFd fd(::open(path.c_str(), (own ? O_RDWR : O_RDONLY) | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
      if (fd.Valid()) {
        struct stat locked {}, named {};
        if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) continue;  // a living run's
        if (::fstat(fd.Get(), &locked) != 0 || locked.st_size == 0 || ::lstat(path.c_str(), &named) != 0 ||
            named.st_dev != locked.st_dev || named.st_ino != locked.st_ino)
          continue;
        if (own) {
          struct stat folder {};
          if (::fstat(fFd.Get(), &folder) != 0) return false;
          if (folder.st_size != 0) fOthers.push_back({fPath, fOwner, false, true, Left()});
          else if (fTakenEmpty) {
            fTurnPath = fPath;
            fTurnRemoved.Set(fTurnPath);
            fRemoved.Clear();
          }
          fTurn = std::move(fFd);
          fFd = std::move(fd);
          fPath = path;
          fOwner = self;
          fReadOnly = false;
          fTakenEmpty = false;
          continue;
        }
        other.Readable = true;
        other.Entries = LeftOf(fd.Get());
        if (NonePublished(other.Entries)) continue;
      } else if (HolderOfFile(st.st_dev, st.st_ino) != 0) {
        continue;  // a living run's
      }
      fOthers.push_back(std::move(other));
    }
    return true;
  }

  void EndTurn() {
    if (!fTurnPath.empty()) {
      ::unlink(fTurnPath.c_str());
      fTurnRemoved.Clear();
      fTurnPath.clear();
    }
    fTurn.Reset();
  }

  static constexpr const char* kUserPrefix = ".plavex-export.";
  static constexpr const char* kUserSuffix = ".journal";

  // The file of `e` stands under its name.
  bool Holds(const TEntry& e) const {
    const rtl::TFd fd(::open((fFolder + "/" + e.Name).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    struct stat st {};
    if (!fd.Valid() || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) || uint64_t(st.st_size) != e.Size)
      return false;
    uint64_t h = kDigestStart;
    Byte buffer[65536];
    uint64_t total = 0;
    for (;;) {
      const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      h = Digest(h, buffer, size_t(n));
      total += uint64_t(n);
    }
    return total == e.Size && h == e.Digest;
  }

  // The process holding the lock on the file `fd` (from /proc/locks).
  static pid_t HolderOf(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return 0;
    return HolderOfFile(st.st_dev, st.st_ino);
  }
  static pid_t HolderOfFile(dev_t dev, ino_t ino) {
    FILE* locks = std::fopen("/proc/locks", "re");
    if (locks == nullptr) return 0;
    pid_t holder = 0;
    char line[256];
    while (holder == 0 && std::fgets(line, sizeof line, locks) != nullptr) {
      int pid = 0;
      unsigned major_ = 0, minor_ = 0;
      unsigned long long inode = 0;
      if (std::strstr(line, "->") == nullptr &&
          std::sscanf(line, "%*d: FLOCK %*s %*s %d %x:%x:%llu", &pid, &major_, &minor_, &inode) == 4 &&
          inode == uint64_t(ino) && major_ == major(dev) && minor_ == minor(dev))
        holder = pid_t(pid);
    }
    std::fclose(locks);
    return holder;
  }

  std::string fFolder;
  std::string fPath;
  pid_t fHolder = 0;
  bool fReadOnly = false;
  bool fForeign = false;
  bool fStranger = false;
  uid_t fOwner = 0;
  rtl::TFd fFd;
  rtl::TRemovedOnSignal fRemoved;
  // This run's journal was taken empty (goes when the run publishes nothing).
  bool fTakenEmpty = false;
  // The folder's journal, held as the turn while this run notes its order
  // in its user's journal; `fTurnPath`: goes with this run's journal.
  rtl::TFd fTurn;
  std::string fTurnPath;
  rtl::TRemovedOnSignal fTurnRemoved;
  std::vector<TOther> fOthers;
  std::vector<off_t> fFlags;
};

}  // namespace

void TZtHBDDriver::ReportAfterPublishing(StringView text, TMsgDlgType type) {
  try {
    Report(text, type, false);
  } catch (...) {
    // Whatever kept it from being shown, the host reads it.
    ZtAppendErrorMessageNV(fSettings.get(), text);
  }
}

void TZtHBDDriver::SavePaymentOrderFiles(const std::vector<TZtExportFile>& files) {
  struct TStaged {
    // The first candidate free when the file was written: the name it is
    // signed and written for, and the one it takes when still free.
    String Name;
    Integer First = 0;
    bool Signed = false;
    String SignMessage;
    // The bytes written, as the journal notes them.
    uint64_t Size = 0;
    uint64_t Digest = 0;
    // Published by an earlier run of the order that was cut off: this
    // run's file is not published, the earlier one stands for it.
    bool Done = false;
    // Before the file: it goes after it.
    rtl::TRemovedOnSignal Removed;
    rtl::TPrivateFile File;
  };
  std::vector<TStaged> staged(files.size());
  const auto solveSigned = [&] {
    for (const TStaged& s : staged)
      if (s.Signed) SolvePaymentOrderSaveFailureWRTSignature(s.Name);
  };
  const auto failed = [&](const String& message) {
    for (TStaged& s : staged) s.File.Close();
    try {
      solveSigned();
      ReportExportFileFailure(message + u"\r\n" + SZtHBDNothingWritten);
    } catch (const vcl::EDisplayLost&) {
      throw;
    } catch (...) {
    }
  };
  try {
    for (size_t i = 0; i < files.size(); ++i) {
      TStaged& s = staged[i];
      for (Integer c = 0;; ++c) {
        const String path = files[i].Candidate(c);
        if (path.empty()) {
          const String first = files[i].Candidate(0);
          throw EFCreateError(Format(SZtHBDBadExportFileName, {first.empty() ? String(u"?") : first}));
        }
        if (!EntryExists(path)) {
          s.Name = path;
          s.First = c;
          break;
        }
      }
    }
    // Each file that cannot be signed is reported; then none is written.
    bool unsigned_ = false;
    for (size_t i = 0; i < files.size(); ++i) {
      TStaged& s = staged[i];
      if (SignPaymentOrder(s.Name, files[i].Content, s.SignMessage)) {
        s.Signed = true;
        continue;
      }
      const String text = Format(SZtHBDSignFailed, {s.SignMessage});
      if (IsVisual()) throw EZtHBDDriverSign(text);
      Report(text, mdInformation, true);
      unsigned_ = true;
    }
    if (unsigned_) {
      solveSigned();
      return;
    }
    for (size_t i = 0; i < files.size(); ++i) {
      const TBytes bytes = EncodeExportText(files[i].Content);
      staged[i].Size = bytes.size();
      staged[i].Digest = TExportJournal::Digest(TExportJournal::kDigestStart, bytes.data(), bytes.size());
      WritePrivateFile(staged[i].File, staged[i].Removed, staged[i].Name, bytes);
    }
  } catch (const EZtHBDDriverSign& e) {
    try {
      solveSigned();
      Report(e.Message(), mdInformation, false);
    } catch (const vcl::EDisplayLost&) {
      throw;
    } catch (...) {
    }
    return;
  } catch (const EAbort&) {
    throw;
  } catch (const vcl::EDisplayLost&) {
    throw;
  } catch (const std::exception& e) {
    failed(MessageOf(e));
    return;
  }

  // A run cut off between the links of its files (a kill, a power loss)
  // left part of its order published. When this order holds each file it
  // published, byte for byte, it is that order again: those files stand
  // for this run's and the rest is published, so that no payment goes to
  // the bank twice. Another order is refused, naming what was published.
  const std::string first = SystemPath(staged.front().Name);
  const size_t slash = first.rfind('/');
  TExportJournal journal;
  if (!journal.Open(slash == std::string::npos ? std::string(".") : first.substr(0, slash == 0 ? 1 : slash))) {
    const int err = errno;
    const String folder = FileNameToString(journal.Folder());
    if (journal.Foreign()) {
      failed(Format(SZtHBDExportJournalNoFile, {FileNameToString(journal.Path())}));
    } else if (journal.Stranger()) {
      failed(Format(SZtHBDExportJournalStranger,
                    {FileNameToString(journal.Path()), ZRLString::IntToStr(Integer(journal.Owner())), folder}));
    } else if (err == EINTR) {
      failed(Format(SZtHBDExportWaitInterrupted, {folder}));
    } else if (err == EWOULDBLOCK) {
      const String holder = journal.Holder() != 0 ? Format(SZtHBDExportProcess, {ZRLString::IntToStr(Integer(journal.Holder()))})
                                                  : String(SZtHBDExportAnotherRun);
      failed(Format(SZtHBDExportBusy, {folder, holder, ZRLString::IntToStr(Integer(TExportJournal::kWaitSeconds)),
                                       FileNameToString(journal.Path())}));
    } else {
      failed(Format(u"%s: %s", {FileNameToString(journal.Path()), SysErrorMessage(err)}));
    }
    return;
  }
  String early;
  std::vector<TExportJournal::TEntry> noted;
  {
    // What the journal holds is read and replaced without a signal between.
    const rtl::TTerminatingSignalsHeld held;
    // What a cut-off run left in the journal at `path` (of the user
    // `owner`) says of this run: the message that refuses it, or empty
    // when this run completes or starts it (the journal is this run's and
    // may be written; `apply`: the files published by the cut-off run then
    // stand for this run's).
    const auto judge = [&](const std::vector<TExportJournal::TEntry>& left, bool readOnly, const std::string& path,
                           uid_t owner, bool apply) {
      std::vector<bool> matched(left.size());
      // A published file that this run would not have named so (other
      // settings: another extension): the order would stand under two.
      String renamed;
      for (size_t i = 0; i < staged.size(); ++i) {
        TStaged& s = staged[i];
        if (s.Done) continue;
        for (size_t j = 0; j < left.size(); ++j)
          if (left[j].Present && !matched[j] && left[j].Size == s.Size && left[j].Digest == s.Digest) {
            matched[j] = true;
            bool named = false;
            for (Integer c = 0; !named; ++c) {
              const String candidate = files[i].Candidate(c);
              if (candidate.empty()) break;
              const std::string candidatePath = SystemPath(candidate);
              named = candidatePath.substr(candidatePath.rfind('/') + 1) == left[j].Name;
            }
            if (!named) {
              const std::string stagedPath = SystemPath(s.Name);
              renamed += (renamed.empty() ? u"" : u", ") + FileNameToString(left[j].Name) + u" (" +
                         FileNameToString(stagedPath.substr(stagedPath.rfind('/') + 1)) + u")";
            }
            if (apply) {
              s.Done = true;
              s.Name = FileNameToString(journal.Folder() + "/" + left[j].Name);
            }
            break;
          }
      }
      String published, missing, gone;
      bool other = false;
      for (size_t j = 0; j < left.size(); ++j) {
        String& list = left[j].Published ? published : missing;
        list += (list.empty() ? u"" : u", ") + FileNameToString(left[j].Name);
        if (left[j].Published && !matched[j]) other = true;
        // Published, and no longer there as it was written: it may be at
        // the bank, and is never reported as this run's.
        if (left[j].Published && !left[j].Present)
          gone += (gone.empty() ? u"" : u", ") + FileNameToString(left[j].Name);
      }
      // The journal stays in either case: only that order's completion, or
      // the person, ends it.
      if (!gone.empty())
        return Format(SZtHBDExportCutOffGone,
                      {FileNameToString(journal.Folder()), published, gone, FileNameToString(path)});
      if (other)
        return Format(SZtHBDExportCutOff, {FileNameToString(journal.Folder()), published,
                                           missing.empty() ? String(u"-") : missing, FileNameToString(path)});
      if (!renamed.empty())
        return Format(SZtHBDExportCutOffRenamed, {FileNameToString(journal.Folder()), renamed, FileNameToString(path)});
      if (readOnly)
        return Format(SZtHBDExportJournalForeign, {FileNameToString(path), ZRLString::IntToStr(Integer(owner))});
      return String();
    };
    // A journal beside this run's that a cut-off run left: this run waits
    // for that order to be completed or for the person to end it, as for
    // one in the folder's journal; one of a stranger is not taken.
    for (const TExportJournal::TOther& o : journal.Others()) {
      if (o.Stranger)
        early = Format(SZtHBDExportJournalStranger, {FileNameToString(o.Path), ZRLString::IntToStr(Integer(o.Owner)),
                                                     FileNameToString(journal.Folder())});
      else if (!o.Readable)
        early = Format(SZtHBDExportJournalForeign, {FileNameToString(o.Path), ZRLString::IntToStr(Integer(o.Owner))});
      else
        early = judge(o.Entries, true, o.Path, o.Owner, false);
      if (!early.empty()) break;
    }
    if (early.empty()) early = judge(journal.Left(), journal.ReadOnly(), journal.Path(), journal.Owner(), true);
    if (early.empty()) {
      for (const TStaged& s : staged) {
        const std::string path = SystemPath(s.Name);
        noted.push_back({s.Done, s.Done, s.Size, s.Digest, path.substr(path.rfind('/') + 1)});
      }
      if (!journal.Begin(noted)) {
        const int err = errno;
        journal.End();
        early = Format(u"%s: %s", {FileNameToString(journal.Path()), SysErrorMessage(err)});
      }
    } else {
      journal.Leave();
    }
  }
  if (!early.empty()) {
    failed(early);
    return;
  }

  // All files are whole: published together, each under the first of its
  // names still free; a name another run took meanwhile is passed over.
  String failure;
  {
    // No signal, whichever thread of the process it reaches, ends the
    // process between the links: it is taken once all are done.
    const rtl::TTerminatingSignalsHeld held;
    for (size_t i = 0; i < files.size() && failure.empty(); ++i) {
      TStaged& s = staged[i];
      if (s.Done) continue;
      for (Integer c = s.First;; ++c) {
        const String path = c == s.First ? s.Name : files[i].Candidate(c);
        if (path.empty()) {
          failure = Format(SZtHBDBadExportFileName, {s.Name});
          break;
        }
        if (c != s.First) {
          // The name it is to take is noted before it takes it.
          const std::string system = SystemPath(path);
          noted[i].Name = system.substr(system.rfind('/') + 1);
          if (!journal.Begin(noted)) {
            const int err = errno;
            failure = Format(u"%s: %s", {FileNameToString(journal.Path()), SysErrorMessage(err)});
            break;
          }
        }
        if (s.File.Publish(SystemPath(path))) {
          s.Name = path;
          noted[i].Published = true;
          if (!journal.Published(i)) {
            const int err = errno;
            failure = Format(u"%s: %s", {FileNameToString(journal.Path()), SysErrorMessage(err)});
          }
          break;
        }
        if (errno != EEXIST) {
          const int err = errno;
          failure = Format(u"%s: %s", {ZRLFile::ToSystemPath(path), SysErrorMessage(err)});
          break;
        }
      }
    }
    if (!failure.empty())
      for (TStaged& s : staged) s.File.Unpublish();
    journal.End();
  }
  if (!failure.empty()) {
    failed(failure);
    return;
  }
  fPublished = true;
  fExportFileCount += Integer(staged.size());
  const bool signing = fSettings->ParamAsBoolean(u"SupportExportSignature", false);
  for (TStaged& s : staged) {
    s.File.Close();
    String message = signing ? u"\r\n\r\n" + s.SignMessage : s.SignMessage;
    if (s.Done) message += u"\r\n" + String(SZtHBDExportWrittenBefore);
    ReportAfterPublishing(Format(SZtHBDExportWritten, {s.Name + message}), mdInformation);
    try {
      AfterExport(s.Name);
    } catch (const std::exception& e) {
      ReportAfterPublishing(MessageOf(e), mdWarning);
    }
  }
}

void TZtHBDDriver::SavePaymentOrderFile(StringView fileName, StringView content) {
  const String name(fileName);
  SavePaymentOrderFiles({TZtExportFile{String(content), [name](Integer index) {
                                         return index == 0 ? name : String();
                                       }}});
}

TBytes TZtHBDDriver::EncodeExportText(StringView content) {
  return CFxHBDEncoding::PaymentOrderTextBytes(content, fSettings.get());
}

void TZtHBDDriver::WriteExportFile(StringView fileName, StringView content) {
  WriteExportBytes(fileName, EncodeExportText(content));
}

void TZtHBDDriver::WriteExportBytes(StringView fileName, const TBytes& bytes) {
  rtl::TRemovedOnSignal removed;
  rtl::TPrivateFile file;
  WritePrivateFile(file, removed, fileName, bytes);
  if (!file.Publish(SystemPath(fileName))) {
    const int err = errno;
    throw EFCreateError(Format(SFCreateErrorEx, {ZRLFile::ToSystemPath(fileName), SysErrorMessage(err)}));
  }
}

bool TZtHBDDriver::SendPaymentOrder(const IPtr<IZtXMLDOMDocument>& xml) {
  SetErrorMessageNV(u"");
  auto order = std::make_unique<TZtHBDPaymentOrder>();
  order->LoadFromXML(xml);
  return SendLoadedOrder(order.get());
}

bool TZtHBDDriver::SendPaymentOrderBytes(std::span<const Byte> document) {
  // A document that cannot be read fails before the flow starts.
  const TZtHBDPaymentOrderDocument read(document);
  SetErrorMessageNV(u"");
  auto order = std::make_unique<TZtHBDPaymentOrder>();
  order->LoadFromDocument(read);
  return SendLoadedOrder(order.get());
}

bool TZtHBDDriver::SendLoadedOrder(TZtHBDPaymentOrder* order) {
  fPublished = false;
  fCommandsInterrupted = false;
  struct TEndExport {
    bool& Published;
    ~TEndExport() { Published = false; }
  } endExport{fPublished};
  if (!CanExport(order)) return false;
  fExportFileCount = 0;
  // The folder is checked once, not by each file that would fail in it.
  if (order->RowCount() > 0 && !CheckExportFolder()) return false;
  if (order->RowCount() > 0) ReportUnappliedEncoding(u"ExportEncoding");
  ExportPaymentOrder(order);
  return fExportFileCount > 0;
}

void TZtHBDDriver::ReportUnappliedEncoding(StringView key) {
  const TZtHBDEncodingSettings s = TZtHBDEncodingSettings::Of(fSettings.get());
  const bool import = key == u"ImportEncoding";
  const std::optional<Integer>& value = import ? s.ImportEncoding : s.ExportEncoding;
  // Only the lowest byte of the setting counts.
  if (!value || (*value & 0xFF) == Integer(hbdWINDOWS_1250) || s.SupportEncoding.value_or(false)) return;
  if (!import && s.SEPACheckEncoding) return;
  Report(Format(SZtHBDEncodingNotApplied, {key, *value}), mdWarning, false);
}

bool TZtHBDDriver::CheckExportFolder() {
  const String folder = ExportFolder();
  // No folder: the files go by their bare names.
  if (ZRLString::IsBlank(folder)) return true;
  if (!CheckFolderExists(folder)) return false;
  if (::access(SystemPath(folder).c_str(), W_OK | X_OK) == 0) return true;
  const int err = errno;
  Report(Format(SZtHBDFolderNotWritable, {folder, SysErrorMessage(err)}), mdError, true);
  return false;
}

// ---------------------------------------------------------------------------
// Import

namespace {

// The encoding a byte-order mark at the start of the bytes names, and the
// mark's length; 0 without a mark.
Integer MarkedCodePage(const Byte* p, size_t n, size_t& markLength) {
  markLength = 0;
  if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
    markLength = 3;
    return 65001;
  }
  if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
    markLength = 2;
    return 1200;
  }
  if (n >= 2 && p[0] == 0xFE && p[1] == 0xFF) {
    markLength = 2;
    return 1201;
  }
  return 0;
}

String EncodingNameOf(TZtHBDEncoding encoding) {
  if (size_t(encoding) >= ZtHBDEncodingNames.size()) return ZRLString::IntToStr(Integer(encoding));
  return String(StringView(ZtHBDEncodingNames[size_t(encoding)]).substr(3));
}

// Reads exactly `size` bytes at the descriptor's position; a file that
// ends sooner raises the read error.
void ReadExactly(int fd, Byte* out, size_t size, StringView fileName) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(fd, out + done, std::min<size_t>(size - done, size_t(1) << 30));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      throw EReadError(Format(u"%s: %s", {ZRLFile::ToSystemPath(fileName), SysErrorMessage(err)}));
    }
    if (n == 0) throw EReadError(Format(u"%s: %s", {ZRLFile::ToSystemPath(fileName), String(SReadError)}));
    done += size_t(n);
  }
}

// The stored name's part after its last "/" or "\".
String BareName(StringView name) {
  const size_t at = name.find_last_of(u"/\\");
  return String(at == StringView::npos ? name : name.substr(at + 1));
}

// The line (from 0) of the byte at `offset`: line breaks before it are
// CR LF, CR or LF.
Integer LineOfByte(const TBytes& bytes, size_t offset) {
  Integer line = 0;
  for (size_t i = 0; i < offset && i < bytes.size(); ++i)
    if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n'))) ++line;
  return line;
}

// The first byte that is no UTF-8, the probe having stopped at `at` (the
// end of the bytes when the last character is cut): where a character was
// begun and not finished (0xDA before "h", 0xE2 0x82 before the end), the
// byte that began it. Gives its line (from 0) and the byte as "0xDA".
// Records a UTF-8 Latin letter found in bytes read with a code page, on
// line `line` (from 0).
void NoteUtf8Latin(const TUtf8LatinFinder& latin, Integer line, auto& info) {
  info.LooksLikeUtf8 = true;
  info.Utf8LatinLine = line;
  const std::string bytes = latin.Bytes();
  info.Utf8LatinBytes = String(bytes.begin(), bytes.end());
  info.Utf8LatinCharacter = Utf8ToString(latin.Character());
}

void NoteNotUtf8(const TBytes& bytes, size_t at, Integer& line, String& byte) {
  at = std::min(at, bytes.size());
  size_t k = at;
  while (k > 0 && at - k < 3 && (bytes[k - 1] & 0xC0) == 0x80) --k;
  if (k > 0) {
    const Byte lead = bytes[k - 1];
    const size_t need = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    if (need > at - k) at = k - 1;
  }
  line = LineOfByte(bytes, at);
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  byte = u"0x";
  if (at < bytes.size()) {
    byte += kHex[bytes[at] >> 4];
    byte += kHex[bytes[at] & 15];
  }
}

// A statement file larger than the import takes is refused before it is
// read.
void CheckStatementSize(StringView fileName, size_t size) {
  if (Int64(size) > ZtHBDStatementMaxBytes)
    throw EFOpenError(Format(SZtHBDStatementFileTooLarge, {fileName, Int64(size), ZtHBDStatementMaxBytes}));
}

// The line (from 0) of the byte at `offset` of the open file, counted as
// LineOfByte counts; the file is read again from its start.
Integer LineOfFileOffset(int fd, size_t offset, StringView fileName) {
  Integer line = 0;
  bool pendingCR = false;
  std::vector<Byte> buffer(size_t(1) << 16);
  for (size_t at = 0; at < offset;) {
    const size_t n = std::min(buffer.size(), offset - at);
    const ssize_t got = ::pread(fd, buffer.data(), n, off_t(at));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) throw EReadError(Format(u"%s: %s", {ZRLFile::ToSystemPath(fileName), String(SReadError)}));
    for (ssize_t i = 0; i < got; ++i) {
      const Byte b = buffer[size_t(i)];
      if (pendingCR && b != '\n') ++line;
      pendingCR = b == '\r';
      if (b == '\n') ++line;
    }
    at += size_t(got);
  }
  return pendingCR ? line + 1 : line;
}

// The failure of a statement whose byte 0 at `offset` on `line` no text of
// its encoding holds: a byte 0 after a character (an odd offset) is
// UTF-16LE, before one UTF-16BE.
EConvertError NulInStatement(StringView fileName, Integer line, StringView encoding, size_t offset) {
  return EConvertError(
      Format(SZtHBDStatementNul, {fileName, line, encoding, String(offset % 2 ? u"UTF-16LE" : u"UTF-16BE")}));
}

// The line (from 0) of the character at `at` of a text whose lines end
// with CR LF, CR or LF.
Integer LineOfCharacter(StringView text, size_t at) {
  Integer line = 0;
  for (size_t i = 0; i < at; ++i)
    if (text[i] == u'\n' || (text[i] == u'\r' && (i + 1 >= text.size() || text[i + 1] != u'\n'))) ++line;
  return line;
}

// The place of the first unit of a surrogate pair without its partner;
// npos when every pair is whole.
size_t FirstLoneSurrogate(StringView text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const Char c = text[i];
    if (c < 0xD800 || c > 0xDFFF) continue;
    if (c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      ++i;
      continue;
    }
    return i;
  }
  return StringView::npos;
}

// Names joined by ", ": at most 20, then how many more.
String NameList(const std::vector<String>& names) {
  constexpr size_t kNamed = 20;
  String list;
  for (size_t i = 0; i < names.size() && i < kNamed; ++i) list += (i == 0 ? u"" : u", ") + names[i];
  if (names.size() > kNamed) list += u", " + Format(SZtHBDMoreNames, {Integer(names.size() - kNamed)});
  return list;
}

}  // namespace

bool TZtHBDDriver::OneByteImportTable(Char (&table)[256]) const {
  const TZtHBDEncoding encoding =
      CFxHBDEncoding::ImportEncoding(TZtHBDEncodingSettings::Of(fSettings.get()), hbdWINDOWS_1250);
  const Integer codePage = ZtHBDEncodingCodePage(encoding);
  if (encoding == hbdUTF_16 || codePage == 65001) return false;
  const std::unique_ptr<TEncoding> source = ZRLEncoding::NewEncoding(codePage);
  for (int b = 0; b < 256; ++b) {
    const char byte = char(b);
    const String c = source->GetString(std::string_view(&byte, 1));
    if (c.size() != 1) return false;
    table[b] = c[0];
  }
  return true;
}

bool TZtHBDDriver::OneByteExportTable(Char (&table)[256], String& name) const {
  const TZtHBDEncoding encoding = CFxHBDEncoding::ExportEncoding(TZtHBDEncodingSettings::Of(fSettings.get()));
  const Integer codePage = ZtHBDEncodingCodePage(encoding);
  name = EncodingNameOf(encoding);
  if (encoding == hbdUTF_16 || codePage == 65001) return false;
  const std::unique_ptr<TEncoding> target = ZRLEncoding::NewEncoding(codePage);
  for (int b = 0; b < 256; ++b) {
    const char byte = char(b);
    const String c = target->GetString(std::string_view(&byte, 1));
    if (c.size() != 1) return false;
    table[b] = c[0];
  }
  return true;
}

TDateTime TZtHBDDriver::ExportDay() {
  if (const char* given = std::getenv("PLAVEX_EXPORT_TODAY"); given != nullptr && std::strlen(given) == 8) {
    Word part[3] = {};
    const int widths[3] = {4, 2, 2};
    bool digits = true;
    for (int k = 0, at = 0; k < 3; at += widths[k++])
      for (int i = at; i < at + widths[k]; ++i) {
        digits = digits && given[i] >= '0' && given[i] <= '9';
        part[k] = Word(part[k] * 10 + (given[i] - '0'));
      }
    TDateTime day = 0;
    if (digits && TryEncodeDate(part[0], part[1], part[2], day)) return day;
  }
  return Date();
}

String TZtHBDDriver::ReadStatementFile(StringView fileName) {
  TStatementRead info;
  return ReadStatementText(fileName, info);
}

// The statement file as the parser's text: either decoded whole (a
// byte-order mark, or an import encoding of more than one byte a
// character), or read and decoded piece by piece through the code page's
// table of 256 characters.
class TZtHBDDriver::TFileText : public TZtStatementText {
 public:
  // The whole text, already decoded.
  explicit TFileText(String whole) : fWhole(std::move(whole)), fStreaming(false) {
    // One leading U+FEFF is a byte-order mark that came through a code
    // page, never part of the first value.
    if (!fWhole.empty() && fWhole.front() == u'\uFEFF') fWhole.erase(0, 1);
  }
  // Read from `fd` (`size` bytes from its start) while parsed.
  TFileText(rtl::TFd fd, size_t size, const Char (&table)[256], StringView fileName, TStatementRead& info)
      : fStreaming(true), fFd(std::move(fd)), fLeft(size), fSize(size), fFileName(fileName), fInfo(&info) {
    std::memcpy(fTable, table, sizeof fTable);
    fAsciiSame = true;
    for (int b = 0; b < 0x80; ++b) fAsciiSame &= fTable[b] == Char(b);
  }

  // Whether the text is empty (a file of nothing but a mark).
  bool Empty() {
    if (!fStreaming) return fWhole.empty();
    if (fSize == 0) return true;
    if (fSize > 1) return false;
    Byte b = 0;
    if (::pread(fFd.Get(), &b, 1, 0) != 1) return false;  // the read error comes with Next
    return fTable[b] == u'\uFEFF';
  }

  bool Next(StringView& piece) override {
    if (!fStreaming) {
      if (fWholeDone || fWhole.empty()) return false;
      fWholeDone = true;
      piece = fWhole;
      return true;
    }
    // What the last piece left (the start of a line) moves to the front.
    if (fCut > 0) {
      std::memmove(fChars.get(), fChars.get() + fCut, (fUsed - fCut) * sizeof(Char));
      fUsed -= fCut;
      fCut = 0;
    }
    while (fLeft > 0) {
      ReadMore();
      // The piece ends after the last line break whose end is certain (a
      // CR at the very end may still be followed by its LF).
      size_t cut = fUsed;
      while (cut > fScanned) {
        const Char c = fChars[cut - 1];
        if (c == u'\n' || (c == u'\r' && cut < fUsed)) break;
        --cut;
      }
      if (cut > fScanned && cut > 0) return Hand(cut, piece);
      // No whole line yet: a line longer than a piece, read on (a CR at the
      // end is looked at again).
      fScanned = fChars[fUsed - 1] == u'\r' ? fUsed - 1 : fUsed;
    }
    if (fUsed == 0) return false;
    return Hand(fUsed, piece);
  }

  // Reads what the parse left unread when the byte check still needs it,
  // and records its finding.
  void Finish() {
    if (!fStreaming || fNoText) return;
    std::vector<Byte> bytes(fLeft > 0 && !fLatin.Found() ? kPiece : 0);
    while (fLeft > 0 && !fLatin.Found()) {
      const size_t n = std::min(fLeft, kPiece);
      ReadExactly(fFd.Get(), bytes.data(), n, fFileName);
      fLatin.Feed(bytes.data(), n);
      fLeft -= n;
    }
    if (fLeft == 0) fLatin.End();
    if (fLatin.Found())
      NoteUtf8Latin(fLatin, LineOfFileOffset(fFd.Get(), fLatin.Offset(), fFileName), *fInfo);
  }

 private:
  static constexpr size_t kPiece = size_t(1) << 18;

  bool Hand(size_t cut, StringView& piece) {
    size_t from = 0;
    if (fFirst) {
      fFirst = false;
      if (fChars[0] == u'\uFEFF') from = 1;
    }
    fCut = cut;
    fScanned = 0;
    if (from == cut) return Next(piece);
    piece = StringView(fChars.get() + from, cut - from);
    return true;
  }

  // Reads the next bytes and decodes them behind what is kept.
  void ReadMore() {
    const size_t n = std::min(fLeft, kPiece);
    if (fBytes.size() < n) fBytes.resize(n);
    ReadExactly(fFd.Get(), fBytes.data(), n, fFileName);
    // A byte 0 is no text of a one-byte code page: UTF-16 without a mark.
    if (const void* nul = std::memchr(fBytes.data(), 0, n)) {
      const size_t offset = fSize - fLeft + size_t(static_cast<const Byte*>(nul) - fBytes.data());
      fNoText = true;
      throw NulInStatement(fFileName, LineOfFileOffset(fFd.Get(), offset, fFileName), fInfo->Encoding, offset);
    }
    fLeft -= n;
    fLatin.Feed(fBytes.data(), n);
    if (fCapacity < fUsed + n) {
      // Doubled, but never beyond the file's size (a character a byte),
      // and not filled before it is written.
      const size_t capacity = std::max(fUsed + n, std::min(2 * fCapacity, fSize));
      std::unique_ptr<Char[]> larger(new Char[capacity]);
      rtl::AdviseLargePages(larger.get(), capacity * sizeof(Char), 4 * rtl::kLargePageSize);
      if (fUsed > 0) std::memcpy(larger.get(), fChars.get(), fUsed * sizeof(Char));
      fChars = std::move(larger);
      fCapacity = capacity;
    }
    Char* out = fChars.get() + fUsed;
    const Byte* in = fBytes.data();
    size_t i = 0;
    if (fAsciiSame) {
      // Runs of ASCII, the common case, are widened 16 bytes at a time.
      while (i + 16 <= n) {
#if defined(__SSE2__)
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        if (_mm_movemask_epi8(v) == 0) {
          const __m128i zero = _mm_setzero_si128();
          _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(v, zero));
          _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(v, zero));
#else
        uint64_t a, b;
        std::memcpy(&a, in + i, 8);
        std::memcpy(&b, in + i + 8, 8);
        if (((a | b) & 0x8080808080808080ull) == 0) {
          for (size_t k = 0; k < 16; ++k) out[i + k] = Char(in[i + k]);
#endif
        } else {
          for (size_t k = 0; k < 16; ++k) out[i + k] = fTable[in[i + k]];
        }
        i += 16;
      }
    }
    for (; i < n; ++i) out[i] = fTable[in[i]];
    fUsed += n;
  }

  String fWhole;
  bool fWholeDone = false;
  const bool fStreaming;
  rtl::TFd fFd;
  size_t fLeft = 0;
  size_t fSize = 0;
  String fFileName;
  TStatementRead* fInfo = nullptr;
  Char fTable[256] = {};
  bool fAsciiSame = false;
  TUtf8LatinFinder fLatin;
  // A byte 0 was met: no text of the code page nor of UTF-8.
  bool fNoText = false;
  std::vector<Byte> fBytes;
  // Decoded characters: [0, fUsed) held, [0, fCut) handed out last time,
  // [0, fScanned) known to hold no line break that ends a piece.
  std::unique_ptr<Char[]> fChars;
  size_t fCapacity = 0;
  size_t fUsed = 0;
  size_t fCut = 0;
  size_t fScanned = 0;
  bool fFirst = true;
};

std::unique_ptr<TZtHBDDriver::TFileText> TZtHBDDriver::OpenStatementText(StringView fileName,
                                                                         TStatementRead& info) {
  info = TStatementRead();
  rtl::TFd fd(::open(SystemPath(fileName).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.Valid()) {
    const int err = errno;
    throw EFOpenError(Format(SFOpenErrorEx, {ZRLFile::ToSystemPath(fileName), SysErrorMessage(err)}));
  }
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode))
    throw EFOpenError(Format(SZtHBDNotARegularFile, {fileName}));
  Byte head[3] = {};
  const size_t size = size_t(st.st_size);
  CheckStatementSize(fileName, size);
  const ssize_t headSize = size > 0 ? ::pread(fd.Get(), head, std::min<size_t>(size, 3), 0) : 0;
  size_t markLength = 0;
  const bool marked = headSize > 0 && MarkedCodePage(head, size_t(headSize), markLength) != 0;
  Char table[256];
  if (marked || !OneByteImportTable(table)) {
    fd.Reset();
    return std::make_unique<TFileText>(ReadStatementText(fileName, info));
  }
  info.Encoding = EncodingNameOf(
      CFxHBDEncoding::ImportEncoding(TZtHBDEncodingSettings::Of(fSettings.get()), hbdWINDOWS_1250));
  return std::make_unique<TFileText>(std::move(fd), size, table, fileName, info);
}

String TZtHBDDriver::ReadStatementText(StringView fileName, TStatementRead& info) {
  info = TStatementRead();
  // Without blocking: a FIFO or a device named as the statement must not
  // hang the host; only a regular file is read.
  rtl::TFd fd(::open(SystemPath(fileName).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.Valid()) {
    const int err = errno;
    throw EFOpenError(Format(SFOpenErrorEx, {ZRLFile::ToSystemPath(fileName), SysErrorMessage(err)}));
  }
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode))
    throw EFOpenError(Format(SZtHBDNotARegularFile, {fileName}));
  const size_t size = size_t(st.st_size);
  CheckStatementSize(fileName, size);

  // A byte-order mark names the encoding, whatever the settings say: a mark
  // is never bank data.
  Byte head[3] = {};
  const ssize_t headSize = size > 0 ? ::pread(fd.Get(), head, std::min<size_t>(size, 3), 0) : 0;
  size_t markLength = 0;
  const Integer marked = headSize > 0 ? MarkedCodePage(head, size_t(headSize), markLength) : 0;
  if (marked != 0) {
    TBytes raw(size);
    ReadExactly(fd.Get(), raw.data(), size, fileName);
    info.ByMark = true;
    const std::unique_ptr<TEncoding> source = ZRLEncoding::NewEncoding(marked);
    const String markName = marked == 65001 ? u"UTF-8" : marked == 1200 ? u"UTF-16LE" : u"UTF-16BE";
    // Half a character at the end is no character: it is no text the bank
    // wrote, and dropping it would cut the last value.
    if (marked != 65001 && (size - markLength) % 2 != 0)
      throw EConvertError(Format(SZtHBDStatementOddUtf16, {fileName, markName, Integer(size), markName}));
    if (marked == 65001 && size > markLength) {
      // Bytes that are no UTF-8 would come through as replacement
      // characters: said as for a file read as UTF-8 by the settings.
      TUtf8Decoder probe;
      probe.Feed(raw.data() + markLength, size - markLength);
      probe.End();
      if (const size_t at = probe.FirstIllFormed(); at != size_t(-1))
        NoteNotUtf8(raw, markLength + at, info.NotUtf8Line, info.NotUtf8Byte);
    }
    String text = source->GetString(std::string_view(reinterpret_cast<const char*>(raw.data()) + markLength,
                                                     size - markLength));
    // The character 0 is no text of a statement: the values around it would
    // be joined when the statement XML drops it (an account, a symbol).
    if (const size_t nul = text.find(u'\0'); nul != String::npos)
      throw EConvertError(Format(SZtHBDStatementMarkedNul, {fileName, markName, LineOfCharacter(text, nul)}));
    if (marked != 65001)
      if (const size_t lone = FirstLoneSurrogate(text); lone != StringView::npos) {
        info.NotUtf16Line = LineOfCharacter(text, lone);
        info.Utf16Name = markName;
      }
    return text;
  }

  info.Encoding = EncodingNameOf(
      CFxHBDEncoding::ImportEncoding(TZtHBDEncodingSettings::Of(fSettings.get()), hbdWINDOWS_1250));
  TBytes raw;
  raw.reserve(size);
  rtl::AdviseLargePages(raw.data(), size, 4 * rtl::kLargePageSize);
  raw.resize(size);
  ReadExactly(fd.Get(), raw.data(), size, fileName);
  Char table[256];
  const bool oneByte = OneByteImportTable(table);
  const bool utf8 = !oneByte && ZtHBDEncodingCodePage(CFxHBDEncoding::ImportEncoding(
                                    TZtHBDEncodingSettings::Of(fSettings.get()), hbdWINDOWS_1250)) == 65001;
  // A byte 0 is no text of a one-byte code page nor of UTF-8. (An empty
  // file's buffer is no pointer memchr may be given.)
  if ((oneByte || utf8) && !raw.empty())
    if (const void* nul = std::memchr(raw.data(), 0, raw.size())) {
      const size_t offset = size_t(static_cast<const Byte*>(nul) - raw.data());
      throw NulInStatement(fileName, LineOfByte(raw, offset), info.Encoding, offset);
    }
  if (oneByte) {
    TUtf8LatinFinder latin;
    latin.Feed(raw.data(), raw.size());
    latin.End();
    if (latin.Found()) NoteUtf8Latin(latin, LineOfByte(raw, latin.Offset()), info);
  } else if (utf8) {
    // Bytes that are no UTF-8 would come through as replacement characters.
    TUtf8Decoder probe;
    probe.Feed(raw.data(), raw.size());
    probe.End();
    if (const size_t at = probe.FirstIllFormed(); at != size_t(-1)) {
      NoteNotUtf8(raw, at, info.NotUtf8Line, info.NotUtf8Byte);
      // Beside UTF-8 letters, the stray byte is no sign of a code page.
      TUtf8LatinFinder latin;
      latin.Feed(raw.data(), raw.size());
      latin.End();
      info.NotUtf8BesideUtf8 = latin.Found();
    }
  } else if (raw.size() % 2 != 0) {
    // UTF-16 (the one import encoding of two bytes a character): half a
    // character at the end would be dropped with the last value's end.
    throw EConvertError(Format(SZtHBDStatementOddUtf16, {fileName, info.Encoding, Integer(size), info.Encoding}));
  }
  String text = DecodeStatementBytes(raw);
  if (!oneByte && !utf8) {
    if (const size_t nul = text.find(u'\0'); nul != String::npos)
      throw EConvertError(
          Format(SZtHBDStatementUtf16Nul, {fileName, info.Encoding, LineOfCharacter(text, nul), info.Encoding}));
    if (const size_t lone = FirstLoneSurrogate(text); lone != StringView::npos) {
      info.NotUtf16Line = LineOfCharacter(text, lone);
      info.Utf16Name = info.Encoding;
    }
  }
  return text;
}

String TZtHBDDriver::DecodeStatementBytes(const TBytes& raw) {
  // A one-byte code page: each byte is one character, so the text is made
  // in one pass through a table of the code page's 256 characters.
  Char table[256];
  if (OneByteImportTable(table)) {
    String text;
    text.reserve(raw.size());
    rtl::AdviseLargePages(text.data(), raw.size() * sizeof(Char), 4 * rtl::kLargePageSize);
    text.resize(raw.size());
    Char* out = text.data();
    for (const Byte b : raw) *out++ = table[b];
    return text;
  }
  const TBytes utf16 = CFxHBDEncoding::BankStatementConvertCharSet(raw, fSettings.get(), hbdWINDOWS_1250);
  String text;
  text.reserve(utf16.size() / 2);
  rtl::AdviseLargePages(text.data(), utf16.size(), 4 * rtl::kLargePageSize);
  text.resize(utf16.size() / 2);
  if (!text.empty()) std::memcpy(text.data(), utf16.data(), text.size() * 2);
  return text;
}

std::vector<String> TZtHBDDriver::StatementFilesInArchive(const std::vector<String>& entries) const {
  if (entries.size() <= 1) return entries;
  const String ext = ImportFileExt();
  std::vector<String> statements;
  for (const String& entry : entries)
    if (SameText(ExtensionOf(entry), ext)) statements.push_back(entry);
  return statements.empty() ? entries : statements;
}

// The copy an import unpacked from an archive: its folder of its own and
// the files unpacked into it. They go when the import ends, whatever the
// end: on the ordinary road here, and on the road of a signal that ends the
// process (an interrupt at the terminal, a termination) by the signal
// handler, which knows every path from the moment it may exist - the
// folder once it is made, each file before it is unpacked. Only what the
// import unpacked is removed, then the folder when nothing else is in it.
// The folder is locked (flock) while its import lives, so that one a killed
// import left - its lock held by nobody - is told apart and removed by the
// next import of an archive of that name.
struct TZtHBDDriver::TUnpackedCopy {
  String Folder;
  std::vector<String> Files;
  std::vector<rtl::TRemovedOnSignal> OnSignal;
  rtl::TFd Lock;

  TUnpackedCopy() = default;
  TUnpackedCopy(const TUnpackedCopy&) = delete;
  TUnpackedCopy& operator=(const TUnpackedCopy&) = delete;
  ~TUnpackedCopy() { Remove(); }

  void Remove() {
    if (!Folder.empty()) {
      for (const String& name : Files) ::unlink(SystemPath(Folder + name).c_str());
      ::rmdir(SystemPath(Folder).c_str());
    }
    Folder.clear();
    Files.clear();
    OnSignal.clear();
    Lock.Close();
  }
};

namespace {

// Removes, in the folder `parent`, what killed imports of an archive whose
// folders are named `stem` + "_XXXXXX" left: folders of this user, mode
// 0700, whose lock nobody holds and which hold nothing but files unpacked
// (of the names `names`) or the unpacker's ".zt-*.part" files. A folder
// holding anything else stays as it is.
void RemoveLeftUnpackedCopies(const std::string& parent, const std::string& stem,
                              const std::vector<std::string>& names) {
  DIR* dir = ::opendir(parent.empty() ? "." : parent.c_str());
  if (dir == nullptr) return;
  const int parentFd = ::dirfd(dir);
  const auto unpacked = [&](std::string_view name) {
    if (name.size() > 8 && name.substr(0, 4) == ".zt-" && name.substr(name.size() - 5) == ".part") return true;
    for (const std::string& n : names)
      if (name == n) return true;
    return false;
  };
  while (const dirent* e = ::readdir(dir)) {
    const std::string_view name = e->d_name;
    if (name.size() != stem.size() + 7 || name.substr(0, stem.size()) != stem || name[stem.size()] != '_')
      continue;
    rtl::TFd folder(::openat(parentFd, e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st{};
    if (!folder.Valid() || ::fstat(folder.Get(), &st) != 0 || st.st_uid != ::geteuid() ||
        (st.st_mode & 07777) != 0700 || ::flock(folder.Get(), LOCK_EX | LOCK_NB) != 0)
      continue;
    std::vector<std::string> inside;
    bool only = true;
    {
      const int listFd = ::dup(folder.Get());
      DIR* list = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
      if (list == nullptr) {
        if (listFd >= 0) ::close(listFd);
        continue;
      }
      while (const dirent* f = ::readdir(list)) {
        const std::string_view n = f->d_name;
        if (n == "." || n == "..") continue;
        if (unpacked(n))
          inside.emplace_back(n);
        else
          only = false;
      }
      ::closedir(list);
    }
    if (!only) continue;
    for (const std::string& n : inside) ::unlinkat(folder.Get(), n.c_str(), 0);
    ::unlinkat(parentFd, e->d_name, AT_REMOVEDIR);
  }
  ::closedir(dir);
}

}  // namespace

bool TZtHBDDriver::UnpackArchive(const String& archive, TUnpackedCopy& copy, String& chosen,
                                 std::vector<String>& others) {
  const String prefix = GetDriverName() + u": ";
  struct TEntry {
    String Name;  // as stored
    String Bare;
    Int64 Size = 0;
  };
  std::vector<TEntry> entries;
  IPtr<IZtZipFile> zip = CfxZipFileFactory::NewZipFile();
  try {
    zip->Open(archive, zfomRead);
    const Integer count = zip->GetFileCount();
    if (count > ZtHBDArchiveMaxEntries) {
      Report(Format(SZtHBDArchiveTooManyEntries, {archive, count, ZtHBDArchiveMaxEntries}), mdError, true,
             prefix);
      return false;
    }
    for (Integer i = 0; i < count; ++i) {
      if (zip->IsFolder(i)) continue;
      String name = zip->GetFileName(i);
      String bare = BareName(name);
      entries.push_back({std::move(name), std::move(bare), zip->GetUncompressSize(i)});
    }
  } catch (const EZipFile&) {
    // A damaged archive is reported as one without files.
    entries.clear();
  }
  if (entries.empty()) {
    Report(Format(SZtHBDArchiveEmpty, {archive}), mdError, true, prefix);
    return false;
  }
  // Files go flat into the folder: one name twice is no statement to choose.
  std::vector<String> names;
  for (const TEntry& entry : entries) {
    if (std::find(names.begin(), names.end(), entry.Bare) != names.end()) {
      Report(Format(SZtZipExtractError, {entry.Name}) + u" " + Format(SZtZipSameBareName, {entry.Bare}), mdError,
             true, prefix);
      return false;
    }
    names.push_back(entry.Bare);
  }
  // What is unpacked: every file for the person to pick from, else the
  // statement alone.
  std::vector<const TEntry*> wanted;
  others.clear();
  if (IsVisual()) {
    for (const TEntry& entry : entries) wanted.push_back(&entry);
  } else {
    const std::vector<String> statements = StatementFilesInArchive(names);
    if (statements.size() > 1) {
      Report(Format(SZtHBDArchiveSeveralStatements, {archive, NameList(statements)}), mdError, true, prefix);
      return false;
    }
    chosen = statements.front();
    for (const TEntry& entry : entries) {
      if (entry.Bare == chosen && wanted.empty())
        wanted.push_back(&entry);
      else
        others.push_back(entry.Bare);
    }
  }
  Int64 bytes = 0;
  for (const TEntry* entry : wanted) bytes += entry->Size;
  if (bytes > ZtHBDArchiveMaxBytes) {
    Report(Format(SZtHBDArchiveTooLarge, {archive, bytes, ZtHBDArchiveMaxBytes}), mdError, true, prefix);
    return false;
  }
  // A new folder of the archive's own: nothing of the same name can be in
  // the way, and the archive itself is never touched.
  const String parent = ImportFolder();
  String stem = BareName(archive);
  if (const size_t dot = stem.rfind(u'.'); dot != String::npos && dot > 0) stem.resize(dot);
  if (stem.size() > 60) stem.resize(60);
  // The private folder's name is plain text whatever the archive's name
  // holds: a byte kept from a name that is not UTF-8 becomes "_".
  for (char16_t& c : stem)
    if (c >= 0xD800 && c <= 0xDFFF) c = u'_';
  std::string path = SystemPath(parent + stem + u"_XXXXXX");
  {
    std::vector<std::string> names;
    for (const TEntry* entry : wanted) names.push_back(SystemPath(entry->Bare));
    RemoveLeftUnpackedCopies(SystemPath(parent), SystemPath(stem), names);
  }
  copy.OnSignal.reserve(wanted.size() + 1);
  int err = 0;
  {
    // No signal comes between the folder's making and its being known to
    // the signal road: one that comes meanwhile waits until it is known.
    const rtl::TTerminatingSignalsHeld held(true);
    if (::mkdtemp(path.data()) == nullptr) {
      err = errno;
    } else {
      copy.OnSignal.emplace_back(path, true);
      copy.Lock = rtl::TFd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      if (copy.Lock.Valid()) ::flock(copy.Lock.Get(), LOCK_EX);
    }
  }
  if (err != 0) {
    Report(Format(SZtHBDArchiveNoFolder, {archive, parent, SysErrorMessage(err)}), mdError, true, prefix);
    return false;
  }
  const String folder = parent + BareName(FileNameToString(path)) + u"/";
  copy.Folder = folder;
  try {
    for (const TEntry* entry : wanted) {
      // Known to the signal road before a byte of it is written (the
      // wrapper's temporary file while it is written is known there too).
      copy.OnSignal.emplace_back(SystemPath(folder + entry->Bare));
      copy.Files.push_back(entry->Bare);
      zip->Extract(entry->Name, folder, false);
    }
  } catch (const std::exception& e) {
    // Refused entry names (paths, links) and unwritable folders end here;
    // what was unpacked goes with its folder.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
    copy.Folder.clear();
    copy.Remove();
    Report(MessageOf(e), mdError, true, prefix);
    return false;
  }
  zip->Close();
  return true;
}

void TZtHBDDriver::AddImportWarning(String text) { fImportWarnings.push_back(std::move(text)); }

bool TZtHBDDriver::RunImport(std::unique_ptr<TZtHBDBankStatement>& statement) {
  // The statement file and the archive named are those of the import that
  // took them: an earlier run's go now, and this run's go again when it
  // fails, so that a host's after-processing never moves or deletes an
  // archive or a file that no import took.
  const auto forgetFiles = [this] {
    fSettings->DeleteByName(u"StatementFileName");
    fSettings->DeleteByName(u"ZippedFileName");
  };
  forgetFiles();
  const bool ok = RunImportTaking(statement);
  if (!ok) forgetFiles();
  return ok;
}

bool TZtHBDDriver::RunImportTaking(std::unique_ptr<TZtHBDBankStatement>& statement) {
  statement.reset();
  fImportWarnings.clear();
  fCommandsInterrupted = false;
  SetErrorMessageNV(u"");
  try {
    return RunImportSteps(statement);
  } catch (const EAbort&) {
    statement.reset();
    return false;
  } catch (const ECannotShowWindow& e) {
    // The picker could not be shown.
    statement.reset();
    RecordRefusedWindow(e, true);
    return false;
  } catch (const vcl::EDisplayLost& e) {
    statement.reset();
    RecordDisplayLost(e);
    return false;
  } catch (const std::exception& e) {
    // Whatever ends the flow unexpectedly (reading or decoding the file, an
    // unknown encoding, the archive) is reported like a statement that
    // cannot be parsed.
    statement.reset();
    Report(Format(SZtHBDStatementFailed, {MessageOf(e)}), mdError, true, GetDriverName() + u": ");
    return false;
  }
}

bool TZtHBDDriver::RunImportSteps(std::unique_ptr<TZtHBDBankStatement>& statement) {
  if (!BeforeImport()) return false;
  const bool zipped = fSettings->ParamAsBoolean(u"ZtHBDStatementZipped", false);
  const String zipExt = fSettings->ParamAsString(u"ZtHBDStatementZipExt", u"ZIP");
  const TZtGetFileDescriptionRoutine describe = &TZtHBDDriver::HBDFileDateDescription;
  const String prefix = GetDriverName() + u": ";
  String archive;
  // The statement chosen in the archive and the archive's other files.
  String chosen;
  std::vector<String> others;
  // The unpacked copy goes when the import ends, whatever the end: the
  // statement has been read by then (the archive itself is what stays, for
  // the host's after-processing).
  TUnpackedCopy copy;
  const String& unpacked = copy.Folder;
  if (zipped) {
    if (IsVisual()) {
      if (!CheckFolderExists(ImportFolder())) return false;
      archive = ZtSelectFileInDirectory(nullptr, SZtHBDSelectArchive, ImportFolder(), u"*." + zipExt,
                                        describe, u"", fSettings.get());
    } else {
      archive = ExtraProperty(u"ImportFile");
    }
    if (!CheckFileExists(archive)) return false;
    fSettings->GetOrCreateParam(dtString, u"ZippedFileName")->SetAsString(archive);
    if (!UnpackArchive(archive, copy, chosen, others)) return false;
  }
  std::unique_ptr<TFileText> text;
  TStatementRead info;
  String file;
  if (fSettings->ParamAsInteger(u"SEPAStatementMode", 0) != 1) {
    const String folder = ImportFolder();
    if (!CheckFolderExists(folder)) return false;
    ReportUnappliedEncoding(u"ImportEncoding");
    if (CFxHBDUtil::ExistsDefaultImportFileName(fSettings.get(), u"ImportPath", file)) {
      // The default file takes the place of the file (or archive) the host
      // named: kept as the rule is, but said.
      const String named = zipped ? archive : ExtraProperty(u"ImportFile");
      if (!IsVisual() && !ZRLString::IsBlank(named) && !SameEntry(named, file))
        Report(Format(SZtHBDDefaultFileTaken, {named, file}), mdWarning, false);
    } else {
      if (IsVisual()) {
        // A zipped statement is picked among the archive's files.
        file = ZtSelectFileInDirectory(nullptr, SZtHBDSelectStatement, zipped ? unpacked : folder,
                                       u"*." + ImportFileExt(), describe, u"", fSettings.get());
      } else if (zipped) {
        file = unpacked + chosen;
        if (!others.empty())
          Report(Format(SZtHBDArchiveOthers, {archive, chosen, unpacked, NameList(others)}), mdInformation, false);
      } else {
        file = ExtraProperty(u"ImportFile");
      }
    }
    if (!CheckFileExists(file)) return false;
    fSettings->GetOrCreateParam(dtString, u"StatementFileName")->SetAsString(file);
    text = OpenStatementText(file, info);
    if (text->Empty()) {
      text.reset();
      Report(Format(SZtHBDStatementNoRows, {file}), mdWarning, false);
      return true;
    }
  } else {
    text = std::make_unique<TFileText>(String());
  }
  auto parsed = std::make_unique<TZtHBDBankStatement>();
  String failure;
  try {
    ParseBankStatementText(*text, parsed.get());
  } catch (const std::exception& e) {
    parsed.reset();
    failure = MessageOf(e);
  }
  // The warning about the bytes comes first, as they were read before the
  // text was parsed; it needs the rest of a file whose parse failed early.
  try {
    text->Finish();
  } catch (const std::exception&) {
    info.LooksLikeUtf8 = false;
  }
  text.reset();
  if (info.LooksLikeUtf8)
    Report(Format(SZtHBDLooksLikeUtf8, {file, info.Encoding, info.Utf8LatinLine, info.Utf8LatinBytes,
                                        info.Utf8LatinCharacter}),
           mdError, true, prefix);
  if (info.NotUtf8Line >= 0)
    Report(Format(info.NotUtf8BesideUtf8 ? SZtHBDNotUtf8BesideUtf8 : SZtHBDNotUtf8,
                  {file, info.NotUtf8Byte, info.NotUtf8Line}),
           mdError, true, prefix);
  if (info.NotUtf16Line >= 0)
    Report(Format(SZtHBDNotUtf16, {file, info.Utf16Name, info.NotUtf16Line}), mdError, true, prefix);
  // What the parse read by rules of its own, when it read the whole file.
  std::vector<String> warnings;
  warnings.swap(fImportWarnings);
  if (parsed)
    for (const String& warning : warnings) Report(warning, mdWarning, false);
  if (!parsed) {
    Report(Format(SZtHBDStatementFailed, {failure}), mdError, true, prefix);
    return false;
  }
  if (info.LooksLikeUtf8 || info.NotUtf8Line >= 0 || info.NotUtf16Line >= 0) return false;
  // Lines of blanks alone: no rows either (a statement skipped by the
  // statement mode is meant to be empty).
  if (!file.empty() && parsed->RowCount() == 0) Report(Format(SZtHBDStatementNoRows, {file}), mdWarning, false);
  statement = std::move(parsed);
  return true;
}

void TZtHBDDriver::ParseBankStatementText(TZtStatementText& text, TZtHBDBankStatement* statement) {
  String whole;
  StringView piece;
  while (text.Next(piece)) whole += piece;
  ParseBankStatement(whole, statement);
}

bool TZtHBDDriver::ReceiveBankStatement(const IPtr<IZtXMLDOMDocument>& xml) {
  std::unique_ptr<TZtHBDBankStatement> statement;
  if (!RunImport(statement)) return false;
  if (!statement) return true;
  try {
    statement->SaveToXML(xml);
  } catch (const std::exception& e) {
    Report(Format(SZtHBDStatementFailed, {MessageOf(e)}), mdError, true, GetDriverName() + u": ");
    return false;
  }
  return true;
}

namespace {

// The statement document with only the root element, made the ordinary way.
void EmptyStatementBytes(TBytes& bytes) {
  IPtr<IZtXMLDOMDocument> doc = ZtNewXMLDOMDocument();
  doc->CreateEmpty(ZtHBDStatementRootName, u"");
  doc->SaveToBytes(bytes, 1200);
}

}  // namespace

bool TZtHBDDriver::ReceiveBankStatementBytes(TBytes& bytes) {
  std::unique_ptr<TZtHBDBankStatement> statement;
  if (!RunImport(statement)) return false;
  if (!statement) {
    EmptyStatementBytes(bytes);
    return true;
  }
  try {
    TBytes out;
    statement->SaveToUtf16Bytes(ZtHBDStatementRootName, out);
    bytes = std::move(out);
  } catch (const std::exception& e) {
    statement.reset();
    Report(Format(SZtHBDStatementFailed, {MessageOf(e)}), mdError, true, GetDriverName() + u": ");
    return false;
  }
  return true;
}

bool TZtHBDDriver::PrepareReceivedStatement(Int64& size, Int64 limit) {
  std::unique_ptr<TZtHBDBankStatement> statement;
  if (!RunImport(statement)) return false;
  TBytes empty;
  if (!statement) EmptyStatementBytes(empty);
  const Int64 bytes = statement ? statement->Utf16XMLSize(ZtHBDStatementRootName) : Int64(empty.size());
  if (bytes > limit) {
    // The host could not take it: reported, and the last statement stays.
    statement.reset();
    Report(Format(SZtHBDStatementFailed, {Format(SZtHBDStatementTooLarge, {bytes, limit})}), mdError,
           true, GetDriverName() + u": ");
    return false;
  }
  if (!statement) {
    ClearReceivedData();
    fReceivedData = std::move(empty);
    size = Int64(fReceivedData.size());
    return true;
  }
  ClearReceivedData();
  fReceivedSize = bytes;
  fReceivedStatement = std::move(statement);
  size = fReceivedSize;
  return true;
}

Int64 TZtHBDDriver::ReceivedDataOffset() const {
  const String text = Trim(ExtraProperty(ZtHBDReceivedDataOffset));
  if (text.empty()) return 0;
  Int64 offset = 0;
  for (const Char c : text) {
    if (c < u'0' || c > u'9' || offset > (Int64(1) << 40)) return -1;
    offset = offset * 10 + (c - u'0');
  }
  return offset;
}

Int64 TZtHBDDriver::CopyReceivedData(Byte* buf, Int64 size) {
  if (buf == nullptr || size < 1) return 0;
  const Int64 offset = ReceivedDataOffset();
  if (offset < 0) return 0;
  if (fReceivedStatement) {
    if (offset >= fReceivedSize) return 0;
    const Int64 n = std::min(size, fReceivedSize - offset);
    return Int64(fReceivedStatement->WriteUtf16Window(ZtHBDStatementRootName, offset, buf, size_t(n),
                                                      fReceivedCursor));
  }
  if (offset >= Int64(fReceivedData.size())) return 0;
  const size_t n = std::min(fReceivedData.size() - size_t(offset), size_t(size));
  std::memcpy(buf, fReceivedData.data() + offset, n);
  return Int64(n);
}

void TZtHBDDriver::ClearReceivedData() {
  fReceivedStatement.reset();
  fReceivedSize = 0;
  fReceivedCursor = TZtHBDStatementCursor();
  TBytes().swap(fReceivedData);
}

}  // namespace zt
