// Statement-file actions, the default statement file, payment-field checks,
// non-interactive messages and user commands of the home-banking driver.
//
// Moves go through one routine (MoveIntoFolder) that works on an open
// descriptor of the target folder and a bare name: rename without
// replacing, else a hard link and unlink, else (across file systems) a copy
// into a file created exclusively beside the name and the source's removal.
// None of these follows a symbolic link at the target name. The trash is
// the XDG home trash: an exclusively created "info/<name>.trashinfo" claims
// a name, then the file is moved into "files/<name>" the same way.
#include "base/lib/Core/uMixFuncHBD.h"

#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "adopted/zal/iZipFileFactory.h"
#include "base/lib/Core/uCoreFunc.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlFd.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlSignals.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/winapi/WinEnvironment.h"
#include "zt/zrl/iZRLFileUtils.h"
#include "zt/zrl/iZRLStrings.h"
#include "zt/zrl/uZRLProcess.h"

namespace zt {

namespace {

using rtl::TFd;

// The last part of a "/" path.
std::string BareName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

enum class TMoveResult { Moved, AlreadyThere, NameTaken, Failed };

// Copies the regular file `source` into a new file `name` of `dirFd`
// (created exclusively, never through a link), keeps its mode and times,
// flushes it to disk and then removes `source`. Anything that fails removes
// the new file again and leaves `source` as it was.
TMoveResult CopyIntoFolder(const std::string& source, int dirFd, const std::string& name) {
  TFd in(::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  struct stat st{};
  if (in.Get() < 0 || ::fstat(in.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return TMoveResult::Failed;
  struct stat dst{};
  if (::fstatat(dirFd, name.c_str(), &dst, AT_SYMLINK_NOFOLLOW) == 0) return TMoveResult::NameTaken;
  // The copy is made under a private name in the folder and takes the
  // statement's name only when whole: a copy cut off (a full disk, a kill)
  // never stands under that name, and what a killed copy left is removed
  // by the next one.
  const std::string place = "/proc/self/fd/" + std::to_string(dirFd) + "/" + name;
  rtl::TPrivateFile out;
  if (!out.Create(place, st.st_mode & 0777)) return TMoveResult::Failed;
  bool ok = true;
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    const ssize_t n = ::read(in.Get(), buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    if (!out.Write(buffer.data(), size_t(n))) {
      ok = false;
      break;
    }
  }
  if (ok) {
    // The source's mode, which the process's umask took bits from at the
    // open, where the file system keeps modes.
    (void)::fchmod(out.Fd(), st.st_mode & 0777);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(out.Fd(), times);  // times are kept where the file system allows
    ok = out.Sync();
  }
  if (!ok) return TMoveResult::Failed;
  if (!out.Publish(place)) return errno == EEXIST ? TMoveResult::NameTaken : TMoveResult::Failed;
  if (::unlink(source.c_str()) != 0) {
    out.Unpublish();
    return TMoveResult::Failed;
  }
  out.Close();  // its bytes are on the disk (Sync)
  return TMoveResult::Moved;
}

// Moves `source` to `name` inside the folder `dirFd` without replacing
// anything there and without following a link at `name`.
TMoveResult MoveIntoFolder(const std::string& source, int dirFd, const std::string& name) {
  struct stat src{};
  if (name.empty() || name == "." || name == ".." || ::lstat(source.c_str(), &src) != 0)
    return TMoveResult::Failed;
  struct stat dst{};
  if (::fstatat(dirFd, name.c_str(), &dst, AT_SYMLINK_NOFOLLOW) == 0)
    return dst.st_dev == src.st_dev && dst.st_ino == src.st_ino ? TMoveResult::AlreadyThere
                                                                 : TMoveResult::NameTaken;
  if (::renameat2(AT_FDCWD, source.c_str(), dirFd, name.c_str(), RENAME_NOREPLACE) == 0)
    return TMoveResult::Moved;
  int error = errno;
  if (error == EEXIST) return TMoveResult::NameTaken;
  if (error == EINVAL || error == ENOSYS) {  // no RENAME_NOREPLACE on this file system
    if (::linkat(AT_FDCWD, source.c_str(), dirFd, name.c_str(), 0) == 0) {
      if (::unlink(source.c_str()) == 0) return TMoveResult::Moved;
      ::unlinkat(dirFd, name.c_str(), 0);
      return TMoveResult::Failed;
    }
    error = errno;
    if (error == EEXIST) return TMoveResult::NameTaken;
    if (error != EXDEV && error != EPERM) return TMoveResult::Failed;
    error = EXDEV;
  }
  if (error != EXDEV) return TMoveResult::Failed;
  return CopyIntoFolder(source, dirFd, name);
}

// Creates the folder and the missing folders above it (mode 0700).
bool MakeStatementFolders(const std::string& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  const size_t slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !MakeStatementFolders(path.substr(0, slash))) return false;
  return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

// The path for the "Path=" line of a trash entry: bytes other than
// unreserved characters and "/" as %XX.
std::string EscapeTrashPath(const std::string& path) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : path) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '_' || c == '.' || c == '~' || c == '/') {
      out += char(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// Moves the file into the user's trash; False when that cannot be done (no
// home folder, a trash folder that cannot be made, a failed move), in which
// case the file stays where it was.
bool MoveToTrash(const String& fileName) {
  const String dataHome = rtl::XdgFolder(u"XDG_DATA_HOME", u".local/share");
  if (dataHome.empty()) return false;
  const std::string trash = rtl::StringToFileName(dataHome) + "/Trash";
  if (!MakeStatementFolders(trash + "/files") || !MakeStatementFolders(trash + "/info")) return false;
  TFd files(::open((trash + "/files").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  TFd info(::open((trash + "/info").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (files.Get() < 0 || info.Get() < 0) return false;

  const std::string source = rtl::StringToFileName(fileName);
  const std::string original = rtl::StringToFileName(ZRLFile::GetFullPath(fileName, u""));
  const std::string base = BareName(source);
  char stamp[32] = "";
  const std::time_t now = std::time(nullptr);
  struct tm local{};
  if (::localtime_r(&now, &local)) std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &local);
  const std::string content =
      "[Trash Info]\nPath=" + EscapeTrashPath(original) + "\nDeletionDate=" + stamp + "\n";

  for (int i = 1; i <= 1000; ++i) {
    const std::string name = i == 1 ? base : base + "." + std::to_string(i);
    const std::string infoName = name + ".trashinfo";
    TFd entry(::openat(info.Get(), infoName.c_str(),
                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (entry.Get() < 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    const bool written = rtl::FdWriteAll(entry.Get(), content.data(), content.size()) && entry.Close();
    const TMoveResult moved =
        written ? MoveIntoFolder(source, files.Get(), name) : TMoveResult::Failed;
    if (moved == TMoveResult::Moved) return true;
    ::unlinkat(info.Get(), infoName.c_str(), 0);
    if (moved != TMoveResult::NameTaken) return false;
  }
  return false;
}

// The archive counts as a single-file archive when it holds one entry.
bool IsSingleFileArchive(const String& zipFileName) {
  IPtr<IZtZipFile> zip = CfxZipFileFactory::NewZipFile();
  zip->Open(zipFileName, zfomRead);
  const Integer count = zip->FileCount();
  zip->Close();
  return count == 1;
}

bool Done(TMoveResult r) { return r == TMoveResult::Moved || r == TMoveResult::AlreadyThere; }

}  // namespace

// ===========================================================================
// CFxHBDUtil

bool CFxHBDUtil::BankAccountIsEmpty(StringView bankAccount) {
  const String account = rtl::Trim(bankAccount);
  return account.empty() || account == u"/";
}

String CFxHBDUtil::CorrectSpecSymbol(StringView value) {
  const String first(value.substr(0, std::min<size_t>(value.size(), 10)));
  return first.find_first_not_of(u'0') == String::npos ? String() : first;
}

bool CFxHBDUtil::ExistsDefaultImportFileName(const TZtParameters* hbdParams,
                                             StringView importPathParamName,
                                             String& defaultImportFileName) {
  if (hbdParams == nullptr || !hbdParams->ParamExist(u"SupportDefaultImportFileName") ||
      !hbdParams->ParamExist(u"DefaultImportFileName") ||
      !hbdParams->ParamExist(importPathParamName) ||
      !hbdParams->ParamAsBoolean(u"SupportDefaultImportFileName", false))
    return false;
  defaultImportFileName =
      ZRLFile::ToSystemPath(ZtTidyDirPath(hbdParams->ParamAsString(importPathParamName, u"")) +
                            rtl::Trim(hbdParams->ParamAsString(u"DefaultImportFileName", u"")));
  const bool exists = ZRLFile::Exists(defaultImportFileName);
  if (!exists) defaultImportFileName.clear();
  return exists;
}

bool CFxHBDUtil::ManageStatementFileAfterProcesing(const TZtStatementFileAction& fileAct,
                                                   bool isAuto) {
  if (!fileAct.ProcessedAll || fileAct.ActionType < ZtStatementFileKeep ||
      fileAct.ActionType > ZtStatementFileDelete)
    return false;
  const String statement = ZRLFile::ToSystemPath(fileAct.StatementFileName);
  const String archive = ZRLFile::ToSystemPath(fileAct.ZippedFileName);
  const bool singleFileArchive = fileAct.Zipped && !ZRLString::IsBlank(archive) && !isAuto &&
                                 ZRLFile::Exists(archive) && IsSingleFileArchive(archive);

  switch (fileAct.ActionType) {
    case ZtStatementFileDelete: {
      bool ok = true;
      if (ZRLFile::Exists(statement)) ok = MoveToTrash(statement);
      if (singleFileArchive && ZRLFile::Exists(archive)) ok = MoveToTrash(archive) && ok;
      return ok;
    }
    case ZtStatementFileMove: {
      const String folder = ZRLFile::ToSystemPath(fileAct.StatementMoveFolder);
      if (!ZRLFile::Exists(statement) || folder.empty() || folder[0] != u'/') return false;
      const std::string folder8 = rtl::StringToFileName(folder);
      if (::mkdir(folder8.c_str(), 0700) != 0 && errno != EEXIST) return false;
      TFd dir(::open(folder8.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      if (dir.Get() < 0) return false;
      const std::string statement8 = rtl::StringToFileName(statement);
      bool ok = Done(MoveIntoFolder(statement8, dir.Get(), BareName(statement8)));
      if (singleFileArchive) {
        const std::string archive8 = rtl::StringToFileName(archive);
        ok = Done(MoveIntoFolder(archive8, dir.Get(), BareName(archive8))) && ok;
      }
      return ok;
    }
    default:  // keep
      return false;
  }
}

// ===========================================================================
// Messages and user commands

void ZtAppendParamLine(TZtParameters* params, StringView text, StringView name) {
  if (params == nullptr) return;
  TZtParameter* member = params->GetOrCreateParam(dtString, name);
  String value = member->AsString();
  if (!ZRLString::IsBlank(value)) value += u"\r\n";
  value += text;
  member->SetAsString(value);
}

void ZtAppendErrorMessageNV(TZtParameters* params, StringView text) {
  ZtAppendParamLine(params, text, u"ErrorMessage_NV");
}

String ZtFillCommandParams(StringView command, StringView path, StringView fileName) {
  // The extension starts at the last "." after the last delimiter.
  const size_t mark = fileName.find_last_of(u"./\\");
  const bool hasExt = mark != StringView::npos && fileName[mark] == u'.';
  const StringView bare = hasExt ? fileName.substr(0, mark) : fileName;
  const StringView ext = hasExt ? fileName.substr(mark + 1) : StringView();

  String out;
  out.reserve(command.size());
  for (size_t i = 0; i < command.size(); ++i) {
    const Char c = command[i];
    const Char next = i + 1 < command.size() ? command[i + 1] : Char(0);
    if (c != u'%' || next < u'1' || next > u'5') {
      out += c;
      continue;
    }
    switch (next) {
      case u'1':
        out += path;
        out += fileName;
        break;
      case u'2':
        out += path;
        break;
      case u'3':
        out += fileName;
        break;
      case u'4':
        out += bare;
        break;
      default:
        out += ext;
        break;
    }
    ++i;
  }
  return out;
}

String ZtExecuteUserCommand(StringView command, StringView path, StringView fileName, TZtUserCommandWait* wait) {
  if (ZRLString::IsBlank(command)) return String();
  std::vector<String> words;
  if (!ZtSplitCommandLine(command, words)) return Format(SZtCommandCannotSplit, {command});
  std::vector<String> argv;
  for (const String& word : words) {
    String filled = ZtFillCommandParams(word, path, fileName);
    // The program word that filled to nothing: an argument never takes its
    // place. Any other word stays an argument, empty or not, so that each
    // keeps its place (an empty %5 before %1 must not make the path the
    // extension).
    if (filled.empty() && !word.empty() && argv.empty()) return Format(SZtCommandNoProgram, {command});
    argv.push_back(std::move(filled));
  }
  if (argv.empty()) return String();
  String shown;
  for (const String& word : argv) shown += (shown.empty() ? u"" : u" ") + word;
  // A signal that would end the process ends the wait first: the command
  // is stopped, and the signal is taken once the hold ends. The hold
  // begins before the command starts, so that a signal the command brings
  // about at once (or one that comes as it starts) is one of them too,
  // never one that ends the process with the command left running.
  std::optional<rtl::TTerminatingSignalsHeld> held(std::in_place, true);
  int error = 0;
  const int pid = ZtSpawn(argv, -1, error);
  if (pid < 0) return Format(SZtCommandCannotStart, {shown, SysErrorMessage(error)});
  const THandle child = ZtAdoptChild(pid);
  struct TClose {
    THandle Child;
    ~TClose() { ZtCloseChild(Child); }
  } close{child};
  const Integer limit = wait ? wait->TimeLimit : 0;
  String stopped;
  {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(std::max<Integer>(limit, 0));
    for (;;) {
      if (ZtWaitChild(child, 20)) break;
      if (const int signal = rtl::TTerminatingSignalsHeld::Came(); signal != 0) {
        if (wait) wait->Interrupted = signal;
        const char* name = ::sigabbrev_np(signal);
        stopped = Format(SZtCommandInterrupted,
                         {shown, name ? u"SIG" + Utf8ToString(name) : ZRLString::IntToStr(signal)});
      } else if (limit > 0 && std::chrono::steady_clock::now() >= deadline) {
        stopped = Format(SZtCommandTimedOut, {shown, limit});
      } else {
        continue;
      }
      // Asked to end, then killed after a grace.
      ZtSignalChild(child, SIGTERM);
      if (!ZtWaitChild(child, 1000)) {
        ZtTerminateChild(child, 128 + SIGKILL);
        ZtWaitChild(child, ZtInfinite);
      }
      break;
    }
    // A signal that came as the command ended by itself ends the run all
    // the same: read once the hold has ended, since its end takes up a
    // signal sent to the process that no thread had taken yet.
    held.reset();
    if (wait && wait->Interrupted == 0) wait->Interrupted = rtl::TTerminatingSignalsHeld::Came();
  }
  if (!stopped.empty()) return stopped;
  Cardinal code = 0;
  const bool known = ZtChildExitCode(child, code);
  if (known && code != 0) return Format(SZtCommandFailed, {shown, Integer(code)});
  return String();
}

}  // namespace zt
