// plavex: runs the home-banking driver module Plavex.hbd the way a host does,
// through its thirteen exported functions only, without user interaction.
//
//   plavex [options] info
//   plavex [options] export ORDER.xml [FOLDER]
//   plavex [options] import STATEMENT [OUT.xml|-]
//   plavex [options] import FOLDER OUT.xml|-
//   plavex [options] edit [--script FILE] [--png OUT.png]
//   plavex settings write TEXT BLOB | settings read BLOB | settings list
//   plavex profile FILE.ap [--png OUT.png]
//   plavex --host-db FILE host load FIXTURE... | host query SQL
//   plavex -h | --help
//
// Options: --module PATH (default: Plavex.hbd beside this program), --settings
// BLOB (the settings blob handed to the module), -s KEY=VALUE (one setting on
// top of it, repeatable), --save-settings BLOB (the module's settings after
// the run), --strict (a setting the driver does not know is refused instead
// of warned about), --utf8 (import: write the statement XML as UTF-8 instead
// of the module's UTF-16LE), --zip (import: the statement is a ZIP archive;
// implied by the extension ".zip"), --host-db FILE (a SQLite file, created
// when missing, as the database of the host stand-in that the tool then runs
// in its own process for the data side: docs/HOST.md).
//
// The host commands work on that database: "load" fills it from fixture
// files, "query" runs one SQL statement through a session of the host and
// prints its rows (a header line of column names, then one line per row,
// fields separated by tabs; NULL as \N, tabs, line breaks and backslashes
// escaped, blobs in hexadecimal).
//
// "import" never replaces a file: an output that exists (the one named, or
// STATEMENT.xml beside the statement) is refused, naming it, before the
// module runs; a device or a pipe named as output is written into. The PNG
// files of "edit" and "profile" follow the same rule. A settings blob
// (--save-settings, "settings write") is the one file the tool replaces,
// and only a settings blob: whole, by a rename once the new one is written.
// Every output file is made under a private name beside its place before
// the module runs (so that one that cannot be made costs no run) and takes
// its name only once it is whole; the statement XML is fetched from the
// module and written a piece at a time (the extra property
// "ReceivedDataOffset"), as UTF-8 converted piece by piece.
//
// Ctrl+C, a hang-up or a termination while the module exports waits for
// the export, which publishes its files whole or not at all (a command
// after it that still runs is ended, and no later one starts); the tool
// then says that it was interrupted, names the files that stand and ends
// with 3 (1 when none was written). At any other moment it ends the tool at
// once, leaving no output behind.
//
// "export" writes into FOLDER, else into the folder of the setting
// ExportPath handed in, else into the current folder.
//
// "import" with a folder instead of a statement runs the import as an
// interactive host does: the module shows its statement picker over the
// folder's files (ImportFileExt) to the person at the display (X11: DISPLAY
// must be set), who picks one with the keys or the mouse; Esc cancels
// (exit status 1).
//
// "edit" runs the module's EditProperties: without --script the settings
// dialog is shown to the person at the display (X11: DISPLAY must be set);
// exit status 0 when they confirm it with OK, 1 when they cancel it (or it
// cannot be shown). --script FILE answers it with a responder script instead
// (the module reads the script named by PLAVEX_RESPONDER_SCRIPT, which the
// tool allows with the extra property "UseResponderScript" = "A";
// docs/ARCHITECTURE.md, modal windows), with the same exit status.
// --png OUT.png draws the dialog into a PNG file first; without a script
// it is then cancelled and the drawing counts as success. --save-settings
// keeps the module's settings afterwards: what the dialog saved on OK; on
// Cancel the settings as they were, with the two after-processing keys that
// loading the dialog creates when they are missing. A dialog the module
// cannot show is reported with the module's reason (its refusal in
// "ErrorMessage_NV").
//
// "profile" opens a profile file (*.ap) in the profiler's viewer: its
// window is shown to the person at the display (X11: DISPLAY must be set)
// until they close it or the display goes away (its reason to standard
// error, exit status 1), or, with --png OUT.png, drawn into a PNG file. The
// classes of the profiled calls are looked up in the host stand-in's
// repository (--host-db; a private empty database without it). A file that
// is no profile, or a damaged one, leaves the window empty; its error goes
// to standard error and the exit status is 1. A file that cannot be read is
// refused before anything is drawn (exit status 2).
//
// Settings text: one KEY=VALUE per line; blank lines and lines starting with
// "#" are skipped. Known keys get the driver's types (integers, Booleans
// written 1/0, true/false or A/N); "KEY:string=", "KEY:integer=",
// "KEY:boolean=" and "KEY:float=" name a type explicitly. In a value "\\"
// stands for a backslash and "\r", "\n" for a carriage return and a line
// feed, "\xHH" (80 to FF) for a byte of a file name that is no UTF-8 (a
// folder's name in another encoding, kept as the file system has it); any
// other backslash is taken as it stands. Reading a blob prints the same
// form (backslashes, line breaks and such bytes escaped that way), so what
// `settings read` prints, `settings write` turns back into the same blob.
// `settings list` prints every key the driver knows, its type and default.
//
// The messages the module leaves in "ErrorMessage_NV" go to standard output
// when the run succeeded, to standard error when it failed (always to
// standard error while the statement XML goes to standard output). The tool
// hands the module its settings without an old "Result_State", and a run
// counts as failed when the module's result is 0 or it set "Result_State"
// to "N".
// Exit status: 0 success, 1 the module reported failure, 2 the tool could
// not do its part before the module ran (usage, module, files), 3 the tool
// could not write an output after the module did its work (also standard
// output or error: a closed pipe no longer ends the tool by SIGPIPE), or an
// export was interrupted after its files were published.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "Plavex.h"
#include "PlavexSettings.h"
#include "base/lib/Core/uParams.h"
#include "base/lib/Core/uXML.h"
#include "host/HostFixture.h"
#include "host/HostSession.h"
#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlFd.h"
#include "platform/rtl/RtlUnicode.h"
#include "base/lib/profilerw/iProfilerAreas.h"
#include "platform/vcl/VclBackend.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclWindows.h"
#include "zt/profilere/fProfilingHandler.h"
#include "zt/profilere/uProfilerACe.h"
#include "zt/zcl/uImageListACe.h"
#include "zt/zrl/iZRLFileUtils.h"
#include "zt/zrl/uUnitList.h"
#include "zt/zrl/uZRLMemoryStream.h"

namespace {

using namespace zt;
using namespace plavex;

constexpr int kOk = 0, kFailed = 1, kError = 2, kErrorAfterRun = 3;

// A failure of the tool's own part; main prints it and exits with 2, or
// with 3 once the module has done the run's work (gModuleRan).
struct ToolError {
  std::string Text;
};

[[noreturn]] void Fail(std::string text) { throw ToolError{std::move(text)}; }

// The module has done (or is doing) the run's work: an export may have
// published the bank's files. What fails after that is no longer "before
// the module ran" (exit status 3, not 2).
bool gModuleRan = false;

// ---------------------------------------------------------------------------
// Signals
//
// A signal that ends the tool (an interrupt, a hang-up, a termination)
// first removes the private names of the outputs not yet published (on a
// file system that cannot make files without a name; elsewhere they have
// none and go with the process), then ends the tool as the signal would.
// While the module exports, such a signal waits instead: the export is
// finished first, its files published whole or not at all, and the tool
// then tells what happened, with the exit status of the export.

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

struct PrivateName {
  volatile sig_atomic_t Used = 0;
  bool Folder = false;
  char Path[PATH_MAX] = {};
};
PrivateName gPrivateNames[4];
// The signal that came while the module exported (0: none).
volatile sig_atomic_t gSignalDuringExport = 0;

void RemovePrivateNames() {
  for (const bool folders : {false, true})
    for (PrivateName& n : gPrivateNames)
      if (n.Used && n.Folder == folders) {
        if (folders)
          ::rmdir(n.Path);
        else
          ::unlink(n.Path);
      }
}

void OnEndingSignal(int signal) {
  RemovePrivateNames();
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

void OnSignalDuringExport(int signal) {
  if (gSignalDuringExport != 0) return;
  gSignalDuringExport = signal;
  static const char kText[] =
      "plavex: interrupted: the export is finished first, its files written whole or not at all\n";
  if (::write(2, kText, sizeof kText - 1) < 0) return;
}

// `handler` for every ending signal that is not ignored (a tool started
// with an ignored hang-up keeps ignoring it).
void HandleEndingSignals(void (*handler)(int)) {
  for (const int signal : kEndingSignals) {
    struct sigaction old {};
    if (::sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    struct sigaction now {};
    now.sa_handler = handler;
    ::sigemptyset(&now.sa_mask);
    ::sigaction(signal, &now, nullptr);
  }
}

void RegisterPrivateName(const std::string& path, bool folder) {
  if (path.empty() || path.size() >= PATH_MAX) return;
  for (PrivateName& n : gPrivateNames)
    if (!n.Used) {
      n.Folder = folder;
      std::memcpy(n.Path, path.c_str(), path.size() + 1);
      n.Used = 1;
      return;
    }
}

void ForgetPrivateName(const std::string& path) {
  for (PrivateName& n : gPrivateNames)
    if (n.Used && path == n.Path) n.Used = 0;
}

// ---------------------------------------------------------------------------
// The module

struct Module {
  void* Handle = nullptr;
  decltype(&::GetDriverName) GetDriverName = nullptr;
  decltype(&::GetDriverID) GetDriverID = nullptr;
  decltype(&::GetBankInfo) GetBankInfo = nullptr;
  decltype(&::GetSupportedStructureID) GetSupportedStructureID = nullptr;
  decltype(&::InitDriverProperties) InitDriverProperties = nullptr;
  decltype(&::EditProperties) EditProperties = nullptr;
  decltype(&::GetPropertiesSize) GetPropertiesSize = nullptr;
  decltype(&::GetPropertiesData) GetPropertiesData = nullptr;
  decltype(&::SendPaymentOrder) SendPaymentOrder = nullptr;
  decltype(&::ReceiveBankStatement) ReceiveBankStatement = nullptr;
  decltype(&::GetReceivedData) GetReceivedData = nullptr;
  decltype(&::GetWhoIsWho) GetWhoIsWho = nullptr;
  decltype(&::SetExtraProperty) SetExtraProperty = nullptr;
};

std::string OwnFolder() {
  std::vector<char> buf(PATH_MAX + 1);
  const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return ".";
  std::string path(buf.data(), size_t(n));
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

bool IsFile(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The module named on the command line, else Plavex.hbd beside this program
// (the build folder), else where an installation puts it.
std::string ModulePath(const std::string& given) {
  if (!given.empty()) return given;
  const std::string own = OwnFolder();
  for (const std::string& candidate : {own + "/Plavex.hbd", own + "/../lib/plavex/Plavex.hbd"})
    if (IsFile(candidate)) return candidate;
  return own + "/Plavex.hbd";
}

template <class F>
void Resolve(void* handle, const char* name, F& fn) {
  fn = reinterpret_cast<F>(::dlsym(handle, name));
  if (!fn) Fail(std::string("the module lacks the function ") + name);
}

Module LoadModule(const std::string& given) {
  const std::string path = ModulePath(given);
  // A name without "/" would make dlopen search the library path.
  const std::string opened = path.find('/') == std::string::npos ? "./" + path : path;
  Module m;
  m.Handle = ::dlopen(opened.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!m.Handle) Fail("cannot load " + path + ": " + ::dlerror());
  Resolve(m.Handle, "GetDriverName", m.GetDriverName);
  Resolve(m.Handle, "GetDriverID", m.GetDriverID);
  Resolve(m.Handle, "GetBankInfo", m.GetBankInfo);
  Resolve(m.Handle, "GetSupportedStructureID", m.GetSupportedStructureID);
  Resolve(m.Handle, "InitDriverProperties", m.InitDriverProperties);
  Resolve(m.Handle, "EditProperties", m.EditProperties);
  Resolve(m.Handle, "GetPropertiesSize", m.GetPropertiesSize);
  Resolve(m.Handle, "GetPropertiesData", m.GetPropertiesData);
  Resolve(m.Handle, "SendPaymentOrder", m.SendPaymentOrder);
  Resolve(m.Handle, "ReceiveBankStatement", m.ReceiveBankStatement);
  Resolve(m.Handle, "GetReceivedData", m.GetReceivedData);
  Resolve(m.Handle, "GetWhoIsWho", m.GetWhoIsWho);
  Resolve(m.Handle, "SetExtraProperty", m.SetExtraProperty);
  return m;
}

void SetExtra(const Module& m, const char16_t* name, const std::string& valueUtf8) {
  const String value = Utf8ToString(valueUtf8);
  m.SetExtraProperty(name, value.c_str());
}

// A file or folder name handed to the module: its bytes kept, also where
// they are no UTF-8 (as the framework keeps such a name).
void SetExtraPath(const Module& m, const char16_t* name, const std::string& path) {
  const String value = FileNameToString(path);
  m.SetExtraProperty(name, value.c_str());
}

TBytes ModuleSettings(const Module& m) {
  const int32_t size = m.GetPropertiesSize();
  if (size <= 0) return {};
  TBytes blob(static_cast<size_t>(size));
  const int32_t got = m.GetPropertiesData(blob.data(), size);
  blob.resize(size_t(got < 0 ? 0 : got));
  return blob;
}

// ---------------------------------------------------------------------------
// Files

TBytes ReadFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail("cannot open " + path + ": " + std::strerror(errno));
  TBytes bytes;
  struct stat st{};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    Fail(path + " is a folder, not a file");
  }
  if (S_ISREG(st.st_mode)) bytes.reserve(size_t(st.st_size));
  Byte chunk[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int e = errno;
      ::close(fd);
      Fail("cannot read " + path + ": " + std::strerror(e));
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  ::close(fd);
  return bytes;
}

// A file the module is to read: a regular file that can be opened for
// reading, else the tool's failure naming why.
void CheckReadableFile(const std::string& path, const char* what) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) Fail(std::string("cannot open the ") + what + " " + path + ": " + std::strerror(errno));
  struct stat st{};
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  if (!regular) Fail(std::string("the ") + what + " " + path + " is no regular file");
}

// A folder the module is to write files into.
void CheckWritableFolder(const std::string& path, const char* what) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0)
    Fail(std::string("the ") + what + " " + path + " cannot be used: " + std::strerror(errno));
  if (!S_ISDIR(st.st_mode)) Fail(std::string("the ") + what + " " + path + " is no folder");
  if (::access(path.c_str(), W_OK | X_OK) != 0)
    Fail(std::string("the ") + what + " " + path + " cannot be written: " + std::strerror(errno));
}

// An output that must not replace a file: nothing of that name yet, or a
// device or a pipe (/dev/null), which is written into and kept (true).
// Anything else there (a file, a folder, a link) is the tool's failure,
// naming it.
bool CheckNewOutput(const std::string& path) {
  struct stat st{};
  if (::lstat(path.c_str(), &st) != 0) return false;
  if (::stat(path.c_str(), &st) == 0 && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) return true;
  Fail("the output " + path + " exists and is not replaced: name a new file, or remove it first");
}

// The folder of a path ("." for a bare name).
std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// An output file (or standard output for "-"), written in full or not at
// all. Its file is made under a private name beside its place when the
// output is made - before the module runs, so that an output that cannot
// be written (a folder that is not there, no right to write) costs no run
// - and published at the end (Commit), once it is whole. kNew: an output
// that exists is refused (CheckNewOutput), and the publishing link never
// replaces one made meanwhile. kReplace: the framework's rule for a file
// replaced (rtl::TFileReplacement): a rename over the old file, which
// keeps its permissions and owner, through a link to the file it names; a
// file that may not be written is refused; a failure at any point leaves
// the old file as it was. A device or a pipe is written into. Output not
// committed leaves nothing behind.
class Output {
 public:
  enum class Mode { kNew, kReplace };
  Output(std::string path, Mode mode) : fPath(std::move(path)), fMode(mode) {
    if (fPath == "-") {
      fFd = 1;
      return;
    }
    if (mode == Mode::kReplace) {
      if (const int error = fReplacement.Open(fPath))
        Fail("cannot " + std::string(error == EACCES || error == EPERM ? "write " : "create ") + fPath + ": " +
             std::strerror(error));
      fFd = fReplacement.Fd();
      fHidden = fReplacement.Hidden();
      RegisterPrivateName(fHidden, false);
      return;
    }
    if (CheckNewOutput(fPath)) {
      // Without waiting: a pipe that nobody reads is refused ("No such
      // device or address") instead of holding the tool for ever; once
      // open, writes wait as they would.
      fFd = ::open(fPath.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
      const int flags = fFd < 0 ? -1 : ::fcntl(fFd, F_GETFL);
      if (flags < 0 || ::fcntl(fFd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        Fail("cannot write " + fPath + ": " + std::strerror(errno));
      return;
    }
    if (!fFile.Create(fPath, 0666)) Fail("cannot create " + fPath + ": " + std::strerror(errno));
    fFd = fFile.Fd();
    fHidden = fFile.Hidden();
    RegisterPrivateName(fHidden, false);
  }
  ~Output() {
    if (fFd > 1 && !fFile.Valid() && fMode == Mode::kNew) ::close(fFd);
    ForgetPrivateName(fHidden);
  }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  void Write(const void* data, size_t size) {
    if (!TryWrite(data, size)) Failed(errno);
  }
  // Write without the failure: False, errno set.
  bool TryWrite(const void* data, size_t size) { return rtl::FdWriteAll(fFd, data, size); }
  [[noreturn]] void Failed(int error) {
    Fail("cannot write " + (fPath == "-" ? std::string("the standard output") : fPath) + ": " + std::strerror(error));
  }
  void Commit() {
    if (fMode == Mode::kReplace) {
      if (fPath != "-" && !fReplacement.Commit()) Failed(errno);
      ForgetPrivateName(fHidden);
      return;
    }
    if (!fFile.Valid()) return;
    bool done = fFile.Publish(fPath);
    if (!done && errno == EEXIST) CheckNewOutput(fPath);
    const int e = errno;
    if (done && !fFile.Close()) done = false;
    if (!done) {
      fFile.Unpublish();
      Fail("cannot write " + fPath + ": " + std::strerror(e));
    }
    ForgetPrivateName(fHidden);
  }

 private:
  std::string fPath;
  Mode fMode;
  rtl::TPrivateFile fFile;
  rtl::TFileReplacement fReplacement;
  std::string fHidden;
  int fFd = -1;
};

// An output that another part writes by its name (a PNG file drawn by the
// module or by the window toolkit), under the rule of CheckNewOutput: it is
// drawn into a private folder beside the output and then moved to the
// output's name only where nothing has that name, so that one made
// meanwhile is refused too. A device or a pipe is drawn into straight.
class DrawnOutput {
 public:
  explicit DrawnOutput(std::string path) : fPath(std::move(path)) {
    if (CheckNewOutput(fPath)) {
      fDrawn = fPath;
      return;
    }
    RemoveLeftFolders(FolderOf(fPath));
    std::string folder = FolderOf(fPath) + "/.plavex-XXXXXX";
    if (!::mkdtemp(folder.data())) Fail("cannot create " + fPath + ": " + std::strerror(errno));
    fFolder = folder;
    // Held while this run lives: a drawing folder whose lock nobody holds
    // was left by a run that was killed.
    fLock = ::open(fFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fLock >= 0) ::flock(fLock, LOCK_EX);
    fDrawn = fFolder + "/drawn.png";
    RegisterPrivateName(fDrawn, false);
    RegisterPrivateName(fFolder, true);
  }
  ~DrawnOutput() {
    if (fFolder.empty()) return;
    ::unlink(fDrawn.c_str());
    ::rmdir(fFolder.c_str());
    if (fLock >= 0) ::close(fLock);
    ForgetPrivateName(fDrawn);
    ForgetPrivateName(fFolder);
  }
  DrawnOutput(const DrawnOutput&) = delete;
  DrawnOutput& operator=(const DrawnOutput&) = delete;

  // Where the drawing goes.
  const std::string& Path() const { return fDrawn; }
  // Why the drawing failed, as `reason` (a text that names the private
  // file) says it of the output.
  std::string Failure(std::string reason) const {
    for (size_t at = 0; !fFolder.empty() && (at = reason.find(fDrawn, at)) != std::string::npos; at += fPath.size())
      reason.replace(at, fDrawn.size(), fPath);
    return "cannot write " + fPath + (reason.empty() ? "" : ": " + reason);
  }
  // The drawing under the output's name; false where nothing was drawn.
  bool Publish() {
    struct stat st{};
    if (::lstat(fDrawn.c_str(), &st) != 0) return false;
    if (fFolder.empty()) return true;
    int r = ::renameat2(AT_FDCWD, fDrawn.c_str(), AT_FDCWD, fPath.c_str(), RENAME_NOREPLACE);
    if (r != 0 && (errno == EINVAL || errno == ENOSYS)) r = ::link(fDrawn.c_str(), fPath.c_str());
    if (r != 0 && errno == EEXIST) CheckNewOutput(fPath);
    if (r != 0) Fail("cannot create " + fPath + ": " + std::strerror(errno));
    return true;
  }

 private:
  // Removes the drawing folders that killed runs left in `folder`: hidden
  // ".plavex-XXXXXX" folders of this user, holding nothing but a drawing,
  // whose lock no living run holds. Anything else stays.
  static void RemoveLeftFolders(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return;
    const int dirFd = ::dirfd(dir);
    while (const dirent* e = ::readdir(dir)) {
      const std::string name = e->d_name;
      if (name.size() != 14 || name.compare(0, 8, ".plavex-") != 0) continue;
      const int fd = ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (fd < 0) continue;
      struct stat st{};
      if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 07777) == 0700 &&
          OnlyADrawing(fd) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        ::unlinkat(fd, "drawn.png", 0);
        ::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR);  // only when nothing else is in it
      }
      ::close(fd);
    }
    ::closedir(dir);
  }

  // The folder holds nothing, or nothing but "drawn.png".
  static bool OnlyADrawing(int folderFd) {
    const int fd = ::dup(folderFd);
    DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (dir == nullptr) {
      if (fd >= 0) ::close(fd);
      return false;
    }
    bool only = true;
    while (const dirent* e = ::readdir(dir)) {
      const std::string_view name = e->d_name;
      if (name != "." && name != ".." && name != "drawn.png") only = false;
    }
    ::closedir(dir);
    return only;
  }

  std::string fPath, fFolder, fDrawn;
  int fLock = -1;
};

// The path made absolute, without "." and ".." steps and without a final
// "/".
std::string Absolute(const std::string& path) {
  std::error_code ec;
  std::string p = std::filesystem::absolute(path, ec).lexically_normal().string();
  if (ec) p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

// ---------------------------------------------------------------------------
// Settings

using Params = std::unique_ptr<TZtParameters>;

Params NewParams() { return Params(NewObject<TZtParameters>()); }

// A settings blob is taken only when it is read whole, to its last byte:
// a blob whose counts were damaged would otherwise read as fewer settings.
Params ParamsFromBlob(const TBytes& blob, const std::string& what) {
  Params p = NewParams();
  Int64 left = 0;
  try {
    TZRLMemoryStream stream(blob);
    p->LoadFromStream(&stream);
    left = stream.Size() - stream.Position();
  } catch (const Exception& e) {
    Fail(what + " is no settings blob: " + StringToUtf8(e.Message()));
  }
  if (left > 0)
    Fail(what + " is no settings blob: " + std::to_string(left) + " of its " + std::to_string(blob.size()) +
         " bytes are not part of the settings");
  return p;
}

// Where a settings blob is written, checked before anything runs: nothing
// of that name yet, or a settings blob (an empty file counts), which is
// replaced whole (see Output), or a device or a pipe, which is written
// into. A link is followed: the file it names is replaced, the link kept.
// Anything else there (a folder, a link to nothing, a file that is no
// settings blob) is refused, naming it, so that a mistyped name never costs
// a file that holds something else. The path to write is returned.
std::string SettingsTarget(const std::string& path) {
  struct stat st{};
  if (::lstat(path.c_str(), &st) != 0) return path;
  const bool link = S_ISLNK(st.st_mode);
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) return path;
    if (S_ISREG(st.st_mode)) {
      if (st.st_size > 0) {
        const Params old = NewParams();
        try {
          old->LoadFromBytes(ReadFile(path));
        } catch (const Exception&) {
          Fail("the settings blob " + path + " exists and holds no settings: it is not replaced");
        }
      }
      if (!link) return path;
      std::error_code ec;
      const std::filesystem::path file = std::filesystem::canonical(path, ec);
      if (!ec) return file.string();
    }
  }
  Fail("the settings blob " + path + " exists and is no file: it is not replaced");
}

void WriteSettingsBlob(Output& out, const TBytes& blob) {
  out.Write(blob.data(), blob.size());
  out.Commit();
}

// Where --save-settings writes the module's settings after the run: made
// before the module runs.
Output* gSaveSettings = nullptr;

// A setting the driver does not know is a warning, or with --strict a
// refusal.
bool gStrict = false;

SettingsReading Reading() {
  return {gStrict, [](const std::string& text) {
            std::fprintf(stderr, "plavex: warning: %s; it is handed in all the same\n", text.c_str());
          }};
}


Params ParamsFromText(const std::string& text, const std::string& what) {
  std::string error;
  Params p = SettingsFromText(text, Reading(), error);
  if (!p) Fail(what + ", " + error);
  return p;
}

// What the module left for the host after a call.
struct Outcome {
  std::string Messages;  // "ErrorMessage_NV", CR LF as LF
  bool StateN = false;   // "Result_State" = "N"
};

Outcome ReadOutcome(const Module& m) {
  Outcome out;
  const TBytes blob = ModuleSettings(m);
  if (blob.empty()) return out;
  Params p = NewParams();
  try {
    p->LoadFromBytes(blob);
  } catch (const Exception& e) {
    std::fprintf(stderr, "plavex: the module's settings cannot be read: %s\n",
                 StringToUtf8(e.Message()).c_str());
    return out;
  }
  for (char c : StringToUtf8(p->ParamAsString(u"ErrorMessage_NV", u"")))
    if (c != '\r') out.Messages += c;
  out.StateN = p->ParamAsString(u"Result_State", u"") == u"N";
  return out;
}

// Why a write to standard output or error failed first (0: none failed).
int gStdoutError = 0, gStderrError = 0;

// Writes out what the stream holds; the first failure's reason is kept for
// the end (StandardStreamsWritten).
void Flush(FILE* stream) {
  errno = 0;
  if (std::fflush(stream) == 0) return;
  int& error = stream == stdout ? gStdoutError : gStderrError;
  if (error == 0) error = errno != 0 ? errno : EIO;
}

void PrintMessages(const Outcome& outcome, FILE* to) {
  if (!outcome.Messages.empty()) std::fprintf(to, "%s\n", outcome.Messages.c_str());
  Flush(to);
}

// ---------------------------------------------------------------------------
// Commands

struct Options {
  std::string ModulePath;
  std::string SettingsFile;
  std::vector<std::string> Settings;
  std::string SaveSettings;
  bool Utf8 = false;
  bool Zip = false;
  bool Help = false;
  std::string HostDb;
  std::string Script;
  std::string Png;
  std::vector<std::string> Args;
};

// The settings handed to the module: the settings blob and the -s
// settings on top of it; `extra` adds settings the command itself needs.
// None at all (null) when nothing was given.
Params SettingsToHandIn(const Options& o, const std::vector<std::string>& extra) {
  if (o.SettingsFile.empty() && o.Settings.empty() && extra.empty()) return nullptr;
  Params p = o.SettingsFile.empty() ? NewParams()
                                    : ParamsFromBlob(ReadFile(o.SettingsFile), o.SettingsFile);
  // A stored failure state of an earlier run is not this run's.
  p->DeleteByName(u"Result_State");
  for (const std::vector<std::string>* list : {&extra, &o.Settings})
    for (const std::string& s : *list) {
      if (const std::string why = NotUtf8Reason(s); !why.empty()) Fail("-s " + s + ": " + why);
      if (auto error = SetSetting(p.get(), s, Reading())) Fail("-s " + s + ": " + *error);
    }
  return p;
}

// Hands the settings to the module (nothing when none were given).
void HandInSettings(const Module& m, const Params& p) {
  if (!p) return;
  const TBytes blob = p->SaveToBytes();
  if (blob.size() > size_t(INT32_MAX)) Fail("the settings are too large");
  if (m.InitDriverProperties(blob.data(), int32_t(blob.size())) != 1) {
    const std::string why = ReadOutcome(m).Messages;
    Fail("the module refused the settings" + (why.empty() ? std::string() : ": " + why));
  }
}

void InitSettings(const Module& m, const Options& o, const std::vector<std::string>& extra) {
  HandInSettings(m, SettingsToHandIn(o, extra));
}

void SaveModuleSettings(const Module& m) {
  if (gSaveSettings) WriteSettingsBlob(*gSaveSettings, ModuleSettings(m));
}

// Saves the module's settings with the setting `name` as `given` held it
// (absent when null): a setting the tool set for this run alone.
void SaveModuleSettingsKeeping(const Module& m, const char16_t* name, const TZtParameters* given) {
  if (!gSaveSettings) return;
  const TBytes blob = ModuleSettings(m);
  if (blob.empty()) return SaveModuleSettings(m);
  Params p = ParamsFromBlob(blob, "the module's settings");
  p->DeleteByName(name);
  if (const TZtParameter* old = given ? given->ParamByName(name) : nullptr) p->Add(old->Clone());
  WriteSettingsBlob(*gSaveSettings, p->SaveToBytes());
}

int Info(const Module& m, const Options& o) {
  InitSettings(m, o, {});
  gModuleRan = true;
  char16_t name[256];
  const int32_t n = m.GetDriverName(name, int32_t(sizeof name));
  uint8_t g[16] = {};
  m.GetDriverID(g);
  char guid[40];
  std::snprintf(guid, sizeof guid,
                "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g[3], g[2],
                g[1], g[0], g[5], g[4], g[7], g[6], g[8], g[9], g[10], g[11], g[12], g[13], g[14],
                g[15]);
  std::printf("name: %s\nid: %s\nbank: %d\nstructure: %d\nwho-is-who: %d\n",
              StringToUtf8(StringView(name, size_t(n > 0 ? n : 0))).c_str(), guid, m.GetBankInfo(),
              m.GetSupportedStructureID(), m.GetWhoIsWho());
  Flush(stdout);
  SaveModuleSettings(m);
  return n > 0 ? kOk : kFailed;
}

// Did the dialog end with OK? EditProperties answers 1 either way; OK
// replaces the settings by exactly the dialog's keys, so the settings then
// hold "SupportExportSignature" (which the dialog always writes) and no
// longer "SupportNonVisualExecution" (which InitDriverProperties adds to
// every blob it is given and the dialog never writes).
bool EditConfirmed(const Module& m) {
  const TBytes blob = ModuleSettings(m);
  if (blob.empty()) return false;
  Params p = ParamsFromBlob(blob, "the module's settings");
  return p->ParamExist(u"SupportExportSignature") && !p->ParamExist(u"SupportNonVisualExecution");
}

// The settings dialog (see the top): shown to the person at the display,
// or answered by a script, or drawn.
int Edit(const Module& m, const Options& o) {
  if (o.Args.size() != 1) Fail("usage: plavex edit [--script FILE] [--png OUT.png]");
  // The person at the display answers: without one the dialog cannot show.
  const char* display = std::getenv("DISPLAY");
  if (o.Script.empty() && o.Png.empty() && (display == nullptr || *display == '\0'))
    Fail("no display: DISPLAY is not set; the settings dialog is shown on an X11 display (or answered with "
         "--script, or drawn with --png)");
  std::optional<DrawnOutput> png;
  std::string script;
  if (!o.Png.empty()) {
    png.emplace(o.Png);
    script += "png " + png->Path() + "\n";
  }
  if (!o.Script.empty()) {
    const TBytes steps = ReadFile(o.Script);
    script.append(steps.begin(), steps.end());
  } else if (!o.Png.empty()) {
    script += "cancel\n";
  }
  // The script is a file without a name, read through its descriptor's
  // entry in /proc, so that a run killed meanwhile leaves nothing behind;
  // where /proc is not there, a named file in /tmp, removed at the end.
  char path[] = "/tmp/plavex-script-XXXXXX";
  struct TRemove {
    const char* Path = nullptr;
    int Fd = -1;
    ~TRemove() {
      if (Path) ::unlink(Path);
      if (Fd >= 0) ::close(Fd);
    }
  } remove;
  if (!script.empty()) {
    std::string named;
    int fd = ::memfd_create("plavex-script", MFD_CLOEXEC);
    if (fd >= 0) {
      named = "/proc/self/fd/" + std::to_string(fd);
      if (::access(named.c_str(), R_OK) != 0) {
        ::close(fd);
        fd = -1;
      }
    }
    if (fd < 0) {
      fd = ::mkstemp(path);
      if (fd < 0) Fail("cannot make a temporary file for the script");
      remove.Path = path;
      named = path;
    }
    remove.Fd = fd;
    const bool written = ::write(fd, script.data(), script.size()) == ssize_t(script.size());
    if (!written) Fail("cannot write the script");
    ::setenv("PLAVEX_RESPONDER_SCRIPT", named.c_str(), 1);
  } else {
    // A person answers: no script of an outer run may stand in.
    ::unsetenv("PLAVEX_RESPONDER_SCRIPT");
  }
  InitSettings(m, o, {});
  // The module answers its windows by the script only when allowed to.
  if (!script.empty()) SetExtra(m, u"UseResponderScript", "A");
  const std::string before = ReadOutcome(m).Messages;
  gModuleRan = true;
  const int32_t shown = m.EditProperties();
  if (!script.empty()) ::unsetenv("PLAVEX_RESPONDER_SCRIPT");
  if (!shown) {
    // Why: the refusal the module left in "ErrorMessage_NV".
    const std::string after = ReadOutcome(m).Messages;
    const std::string reason = after.starts_with(before) ? after.substr(before.size()) : after;
    // The dialog was shown, but its drawing could not be written (a full
    // disk): the output is what failed.
    if (png && reason.find(png->Path()) != std::string::npos) Fail(png->Failure(reason));
    std::fprintf(stderr, "plavex: the module could not show its settings dialog%s%s\n",
                 reason.empty() ? "" : ": ", reason.c_str());
    return kFailed;
  }
  if (png && !png->Publish()) Fail("the settings dialog was not drawn into " + o.Png);
  SaveModuleSettings(m);
  // Drawing the dialog alone is the whole job.
  if (!o.Png.empty() && o.Script.empty()) return kOk;
  return EditConfirmed(m) ? kOk : kFailed;
}

// Why an export that the module ended without a word wrote nothing: an
// order without rows is no failure to the driver.
std::string WhyNoFile(const TBytes& order) {
  try {
    IPtr<IZtXMLDOMDocument> doc = ZtNewXMLDOMDocument();
    doc->LoadFromBytes(order, true);
    const std::string root = StringToUtf8(doc->GetElementName());
    IPtr<IZtXMLDOMDocument> rows = doc->Clone();
    if (!rows->OpenElement(u"Rows"))
      return "no rows: the order's root element <" + root + "> has no \"Rows\" element; nothing was written";
    if (!rows->HasSubElements()) return "no rows: the order's \"Rows\" element is empty; nothing was written";
  } catch (const Exception&) {
  }
  return "the module wrote no file and gave no reason";
}

// The files an export wrote, as the module's messages name them ("Bol
// vytvorený súbor s platobnými príkazmi:" and the path on the next line),
// joined by ", ".
std::string WrittenFiles(const Outcome& outcome) {
  static constexpr std::string_view kWritten = "Bol vytvorený súbor s platobnými príkazmi:";
  std::string files;
  size_t at = 0;
  while ((at = outcome.Messages.find(kWritten, at)) != std::string::npos) {
    at += kWritten.size();
    if (at >= outcome.Messages.size() || outcome.Messages[at] != '\n') continue;
    const size_t end = outcome.Messages.find('\n', at + 1);
    files += (files.empty() ? "" : ", ") + outcome.Messages.substr(at + 1, end == std::string::npos ? end : end - at - 1);
  }
  return files.empty() ? "(named above)" : files;
}

int Export(const Module& m, const Options& o) {
  if (o.Args.size() < 2 || o.Args.size() > 3) Fail("usage: plavex export ORDER.xml [FOLDER]");
  const TBytes order = ReadFile(o.Args[1]);
  if (order.size() > size_t(INT32_MAX)) Fail(o.Args[1] + " is too large");
  // The folder named here, else the settings' ExportPath, else this one.
  const Params settings = SettingsToHandIn(o, {});
  std::string folder = o.Args.size() > 2 ? o.Args[2] : std::string();
  if (folder.empty() && settings)
    folder = StringToFileName(ZRLFile::ToSystemPath(Trim(settings->ParamAsString(u"ExportPath", u""))));
  folder = Absolute(folder.empty() ? "." : folder);
  CheckWritableFolder(folder, "export folder");
  HandInSettings(m, settings);
  SetExtra(m, u"RunVisual", "N");
  SetExtraPath(m, u"ExportPath", folder + "/");
  // An interrupt waits for the export: its files are published whole or
  // not at all, and the exit status says which (see Signals).
  HandleEndingSignals(OnSignalDuringExport);
  gModuleRan = true;
  const int32_t r = m.SendPaymentOrder(order.data(), int32_t(order.size()));
  HandleEndingSignals(OnEndingSignal);
  const Outcome outcome = ReadOutcome(m);
  const bool ok = r == 1 && !outcome.StateN;
  PrintMessages(outcome, ok ? stdout : stderr);
  if (r != 1 && outcome.Messages.empty()) std::fprintf(stderr, "plavex: %s\n", WhyNoFile(order).c_str());
  // Interrupted: the export was finished first (a command after it was
  // stopped); files that stand end the run with 3, so that nobody exports
  // the order again.
  if (gSignalDuringExport != 0) {
    const std::string files = WrittenFiles(outcome);
    std::fprintf(stderr, "plavex: interrupted (%s) while the export ran; it was finished first: %s\n",
                 ::strsignal(gSignalDuringExport),
                 ok ? ("its files stand: " + files + "; do not run the export again").c_str()
                    : "no file of the order was written");
    SaveModuleSettings(m);
    return ok ? kErrorAfterRun : kFailed;
  }
  SaveModuleSettings(m);
  return ok ? kOk : kFailed;
}

// UTF-16LE text as UTF-8, converted in bulk piece by piece: runs of ASCII
// eight units at a time; a surrogate pair that two pieces cut in two is
// joined again. The declaration at the start of the text names UTF-8
// instead of the module's UTF-16LE.
class Utf8Converter {
 public:
  // The room Convert needs for `units` units.
  static size_t Room(size_t units) { return 3 * units + 8; }
  // `units` code units of UTF-16LE (without the byte-order mark) into
  // `start` (Room(units) bytes); the bytes made.
  size_t Convert(const Byte* data, size_t units, char* start) {
    char* o = start;
    const auto unit = [data](size_t i) { return char16_t(data[2 * i] | (data[2 * i + 1] << 8)); };
    size_t i = 0;
    if (fHigh != 0 && units > 0) {
      const char16_t low = unit(0);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        o = Put(o, 0x10000 + ((char32_t(fHigh) - 0xD800) << 10) + (low - 0xDC00));
        i = 1;
      } else {
        o = Put(o, 0xFFFD);
      }
      fHigh = 0;
    }
    while (i < units) {
#if defined(__SSE2__)
      // Sixteen units of ASCII at a time, then eight, narrowed to bytes.
      while (i + 16 <= units) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 2 * i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 2 * i + 16));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(_mm_or_si128(a, b), _mm_set1_epi16(short(0xFF80))),
                                              _mm_setzero_si128())) != 0xFFFF)
          break;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_packus_epi16(a, b));
        o += 16;
        i += 16;
      }
      while (i + 8 <= units) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 2 * i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(short(0xFF80))),
                                              _mm_setzero_si128())) != 0xFFFF)
          break;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(o), _mm_packus_epi16(v, v));
        o += 8;
        i += 8;
      }
      if (i >= units) break;
#endif
      const char16_t c = unit(i++);
      if (c < 0x80) {
        *o++ = char(c);
      } else if (c >= 0xD800 && c <= 0xDBFF) {
        if (i == units) {
          fHigh = c;  // its partner comes with the next piece
        } else if (const char16_t low = unit(i); low >= 0xDC00 && low <= 0xDFFF) {
          o = Put(o, 0x10000 + ((char32_t(c) - 0xD800) << 10) + (low - 0xDC00));
          ++i;
        } else {
          o = Put(o, 0xFFFD);
        }
      } else if (c >= 0xDC00 && c <= 0xDFFF) {
        o = Put(o, 0xFFFD);
      } else {
        o = Put(o, c);
      }
    }
    size_t n = size_t(o - start);
    if (fFirst && n > 0) {
      fFirst = false;
      // The module's declaration comes first: <?xml ... encoding="UTF-16LE"?>.
      static constexpr std::string_view kFrom = "encoding=\"UTF-16LE\"", kTo = "encoding=\"UTF-8\"";
      const std::string_view head(start, std::min<size_t>(n, 80));
      const size_t close = head.find("?>");
      const size_t at = head.find(kFrom);
      if (head.starts_with("<?xml") && at != std::string_view::npos && close != std::string_view::npos && at < close) {
        std::memmove(start + at + kTo.size(), start + at + kFrom.size(), n - at - kFrom.size());
        std::memcpy(start + at, kTo.data(), kTo.size());
        n -= kFrom.size() - kTo.size();
      }
    }
    return n;
  }
  // A high surrogate that no unit followed, into `out` (4 bytes); the
  // bytes made.
  size_t Finish(char* out) {
    if (fHigh == 0) return 0;
    fHigh = 0;
    return size_t(Put(out, 0xFFFD) - out);
  }

 private:
  static char* Put(char* o, char32_t c) {
    if (c < 0x80) {
      *o++ = char(c);
    } else if (c < 0x800) {
      *o++ = char(0xC0 | (c >> 6));
      *o++ = char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      *o++ = char(0xE0 | (c >> 12));
      *o++ = char(0x80 | ((c >> 6) & 0x3F));
      *o++ = char(0x80 | (c & 0x3F));
    } else {
      *o++ = char(0xF0 | (c >> 18));
      *o++ = char(0x80 | ((c >> 12) & 0x3F));
      *o++ = char(0x80 | ((c >> 6) & 0x3F));
      *o++ = char(0x80 | (c & 0x3F));
    }
    return o;
  }

  char16_t fHigh = 0;
  bool fFirst = true;
};

// Pieces written into an output on a thread of its own while the next
// piece is made: a few buffers go round between the two. A piece may be
// changed on that thread before it is written (`change`: the bytes to
// write for the piece's bytes, in memory of its own), so that the two
// threads share that work too.
class PieceWriter {
 public:
  using Change = std::function<std::string_view(const char* data, size_t size)>;
  explicit PieceWriter(Output& out, Change change = nullptr)
      : fOut(out), fChange(std::move(change)), fThread([this] { Run(); }) {}
  ~PieceWriter() {
    {
      std::lock_guard<std::mutex> lock(fLock);
      fStop = true;
    }
    fChanged.notify_all();
    fThread.join();
  }
  PieceWriter(const PieceWriter&) = delete;
  PieceWriter& operator=(const PieceWriter&) = delete;

  // A buffer of at least `size` bytes to fill, once the thread is done with
  // it.
  char* Next(size_t size) {
    std::unique_lock<std::mutex> lock(fLock);
    fChanged.wait(lock, [this] { return fFilled - fWritten < kSlots || fError != 0; });
    // A write failed: nothing more is made.
    if (fError != 0) fOut.Failed(fError);
    Slot& slot = fSlots[fFilled % kSlots];
    if (slot.Data.size() < size) slot.Data.resize(size);
    return slot.Data.data();
  }
  // The buffer Next gave, its first `size` bytes, handed to the thread;
  // `asIs`: written without the change.
  void Hand(size_t size, bool asIs = false) {
    {
      std::lock_guard<std::mutex> lock(fLock);
      fSlots[fFilled % kSlots].Size = size;
      fSlots[fFilled % kSlots].AsIs = asIs;
      ++fFilled;
    }
    fChanged.notify_all();
  }
  // Waits until everything handed is written; a failed write is the tool's
  // failure.
  void Finish() {
    std::unique_lock<std::mutex> lock(fLock);
    fChanged.wait(lock, [this] { return fWritten == fFilled || fError != 0; });
    if (fError != 0) fOut.Failed(fError);
  }

 private:
  static constexpr size_t kSlots = 3;
  struct Slot {
    std::vector<char> Data;
    size_t Size = 0;
    bool AsIs = false;
  };
  void Run() {
    std::unique_lock<std::mutex> lock(fLock);
    for (;;) {
      fChanged.wait(lock, [this] { return fStop || fWritten < fFilled; });
      if (fWritten == fFilled) return;
      if (fError != 0) {
        fWritten = fFilled;
        fChanged.notify_all();
        continue;
      }
      const Slot& slot = fSlots[fWritten % kSlots];
      lock.unlock();
      std::string_view bytes(slot.Data.data(), slot.Size);
      if (fChange && !slot.AsIs) bytes = fChange(bytes.data(), bytes.size());
      const int error = fOut.TryWrite(bytes.data(), bytes.size()) ? 0 : errno;
      lock.lock();
      if (error != 0) {
        fError = error;
        fWritten = fFilled;
      } else {
        ++fWritten;
      }
      fChanged.notify_all();
    }
  }

  Output& fOut;
  const Change fChange;
  std::mutex fLock;
  std::condition_variable fChanged;
  Slot fSlots[kSlots];
  size_t fFilled = 0, fWritten = 0;
  int fError = 0;
  bool fStop = false;
  std::thread fThread;
};

// Bytes of statement XML fetched and written at a time.
constexpr size_t kXmlPiece = size_t(1) << 17;

// Whether the module hands the received document out in pieces (the extra
// property "ReceivedDataOffset"): one that does not answers the piece from
// byte 2 with the document's first bytes, its byte-order mark.
bool ReadsInPieces(const Module& m, int32_t size) {
  if (size < 4) return false;
  uint8_t probe[2] = {0xFF, 0xFE};
  SetExtra(m, u"ReceivedDataOffset", "2");
  const int32_t got = m.GetReceivedData(probe, 2);
  SetExtra(m, u"ReceivedDataOffset", "");
  return got == 2 && !(probe[0] == 0xFF && probe[1] == 0xFE);
}

// The received statement XML (`size` bytes, UTF-16LE with its byte-order
// mark) written into `out`, as it is or as UTF-8: fetched, converted and
// written a piece at a time, the writing on a thread of its own, where the
// module hands the document out in pieces; else fetched whole first. A
// module that delivers less than it announced is the tool's failure.
void WriteReceived(const Module& m, Output& out, int32_t size, bool utf8) {
  Utf8Converter text;
  const bool pieces = ReadsInPieces(m, size);
  // Pieces fetched from the module are made UTF-8 on the writing thread
  // (the document's first piece without its mark).
  std::vector<char> converted;
  bool atStart = true;
  PieceWriter::Change change;
  if (utf8 && pieces) {
    change = [&text, &converted, &atStart](const char* data, size_t n) {
      const Byte* bytes = reinterpret_cast<const Byte*>(data);
      if (atStart && n >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        bytes += 2;
        n -= 2;
      }
      atStart = false;
      if (converted.size() < Utf8Converter::Room(n / 2)) converted.resize(Utf8Converter::Room(n / 2));
      return std::string_view(converted.data(), text.Convert(bytes, n / 2, converted.data()));
    };
  }
  PieceWriter writer(out, std::move(change));
  // The bytes [at, at + n) of the document at `data` handed to the writer,
  // the mark left out as UTF-8.
  const auto put = [&](const Byte* data, size_t at, size_t n) {
    if (utf8 && at == 0 && n >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
      data += 2;
      n -= 2;
    }
    if (!utf8) {
      std::memcpy(writer.Next(n), data, n);
      writer.Hand(n);
      return;
    }
    char* const to = writer.Next(Utf8Converter::Room(n / 2));
    writer.Hand(text.Convert(data, n / 2, to));
  };
  const auto delivered = [&](int32_t got, size_t wanted) {
    if (got != int32_t(wanted))
      Fail("the module delivered " + std::to_string(got) + " of " + std::to_string(wanted) + " bytes");
  };
  if (pieces) {
    for (size_t at = 0; at < size_t(size);) {
      const size_t n = std::min(kXmlPiece, size_t(size) - at);
      SetExtra(m, u"ReceivedDataOffset", std::to_string(at));
      // Fetched straight into the writer's buffer (made UTF-8 there).
      delivered(m.GetReceivedData(reinterpret_cast<uint8_t*>(writer.Next(n)), int32_t(n)), n);
      writer.Hand(n);
      at += n;
    }
    SetExtra(m, u"ReceivedDataOffset", "");
  } else {
    // Mapped without being touched, with large pages asked for: only
    // GetReceivedData writes it.
    struct Mapping {
      void* Start;
      size_t Size;
      ~Mapping() {
        if (Start != MAP_FAILED) ::munmap(Start, Size);
      }
    } buf{::mmap(nullptr, size_t(size), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0),
          size_t(size)};
    if (buf.Start == MAP_FAILED) Fail("no memory for " + std::to_string(size) + " bytes of statement XML");
#ifdef MADV_HUGEPAGE
    ::madvise(buf.Start, buf.Size, MADV_HUGEPAGE);
#endif
    delivered(m.GetReceivedData(static_cast<uint8_t*>(buf.Start), size), size_t(size));
    const Byte* data = static_cast<const Byte*>(buf.Start);
    for (size_t at = 0; at < size_t(size); at += kXmlPiece) put(data + at, at, std::min(kXmlPiece, size_t(size) - at));
  }
  if (utf8) {
    // The converter is the writing thread's until all pieces are written.
    writer.Finish();
    char* const to = writer.Next(4);
    writer.Hand(text.Finish(to), true);
  }
  writer.Finish();
}

bool EndsWithNoCase(const std::string& s, const std::string& tail) {
  if (s.size() < tail.size()) return false;
  for (size_t k = 0; k < tail.size(); ++k)
    if (std::tolower(Byte(s[s.size() - tail.size() + k])) != std::tolower(Byte(tail[k]))) return false;
  return true;
}

// The two paths name one file: the same entry when both exist, else the
// same absolute path.
bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa{}, sb{};
  if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  return Absolute(a) == Absolute(b);
}

int Import(const Module& m, const Options& o) {
  if (o.Args.size() < 2 || o.Args.size() > 3)
    Fail("usage: plavex import STATEMENT [OUT.xml|-] [--utf8] [--zip]");
  const std::string statement = Absolute(o.Args[1]);
  // A folder: the person at the display picks the statement in it.
  struct stat st{};
  const bool pick = ::stat(statement.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  const bool named = o.Args.size() > 2;
  if (pick && !named) Fail("name the output when the statement is picked from a folder");
  const std::string target = named ? o.Args[2] : o.Args[1] + ".xml";
  const bool toStdout = target == "-";
  if (!toStdout && SameFile(target, o.Args[1]))
    Fail("the output " + target + " is the statement itself: name another file");
  if (toStdout && !o.Utf8 && ::isatty(1))
    Fail("the statement XML is UTF-16LE, which a terminal cannot show: add --utf8, or redirect the output");
  // Made before the module runs (under a private name, published once
  // whole), so that an output that cannot be written costs no import (nor
  // an archive unpacked).
  Output out(target, Output::Mode::kNew);
  if (!pick) CheckReadableFile(statement, "statement");
  std::vector<std::string> extra;
  if (o.Zip || EndsWithNoCase(statement, ".zip")) extra.push_back("ZtHBDStatementZipped=1");
  // The archive flag that --zip or the name sets is for this run: saved
  // settings keep what the given ones held, so that the next import of a
  // plain statement with them is no archive.
  const Params given = extra.empty() ? nullptr : SettingsToHandIn(o, {});
  InitSettings(m, o, extra);
  if (pick) {
    // A person answers: no script of an outer run may stand in.
    ::unsetenv("PLAVEX_RESPONDER_SCRIPT");
    SetExtra(m, u"RunVisual", "A");
    SetExtraPath(m, u"ImportPath", statement);
  } else {
    SetExtra(m, u"RunVisual", "N");
    SetExtraPath(m, u"ImportFile", statement);
  }
  gModuleRan = true;
  const int32_t r = m.ReceiveBankStatement();
  const Outcome outcome = ReadOutcome(m);
  const bool ok = r > 0 && !outcome.StateN;
  // The XML may go to standard output: the messages stay out of it.
  PrintMessages(outcome, ok && !toStdout ? stdout : stderr);
  if (pick && r <= 0 && outcome.Messages.empty())
    std::fprintf(stderr, "plavex: no statement was picked (the picker was closed without one); nothing was written\n");
  if (extra.empty())
    SaveModuleSettings(m);
  else
    SaveModuleSettingsKeeping(m, u"ZtHBDStatementZipped", given.get());
  if (!ok) return kFailed;
  // The result is the statement's size in bytes.
  WriteReceived(m, out, r, o.Utf8);
  out.Commit();
  if (!named) std::printf("plavex: statement XML written to %s\n", target.c_str());
  return kOk;
}

int Settings(const Options& o) {
  if (o.Args.size() == 4 && o.Args[1] == "write") {
    const TBytes text = ReadFile(o.Args[2]);
    Params p = ParamsFromText(std::string(text.begin(), text.end()), o.Args[2]);
    // An encoding the driver would not apply: said now, not only when a run
    // reads its files in code page 1250.
    for (const char16_t* key : {u"ImportEncoding", u"ExportEncoding"}) {
      const bool sepa = key[0] == u'E' && p->ParamExist(u"SEPACheckEncoding");
      if (p->ParamExist(key) && (p->ParamAsInteger(key, 0) & 0xFF) != 0 && !sepa &&
          !p->ParamAsBoolean(u"SupportEncoding", false))
        std::fprintf(stderr,
                     "plavex: warning: %s=%d does nothing without SupportEncoding=1: the driver keeps code page "
                     "1250; the blob is written all the same\n",
                     StringToUtf8(key).c_str(), int(p->ParamAsInteger(key, 0)));
    }
    Output out(SettingsTarget(o.Args[3]), Output::Mode::kReplace);
    WriteSettingsBlob(out, p->SaveToBytes());
    return kOk;
  }
  if (o.Args.size() == 3 && o.Args[1] == "read") {
    Params p = ParamsFromBlob(ReadFile(o.Args[2]), o.Args[2]);
    const std::string text = SettingsText(p.get());
    std::fwrite(text.data(), 1, text.size(), stdout);
    return kOk;
  }
  if (o.Args.size() == 2 && o.Args[1] == "list") {
    // DEFAULT: what the driver reads when the key is absent; DIALOG: what
    // the settings dialog proposes ("-": no control for it).
    std::printf("%-29s %-8s %-14s %-7s %s\n", "KEY", "TYPE", "DEFAULT", "DIALOG", "MEANING");
    for (const KnownSetting& k : KnownSettings())
      std::printf("%-29s %-8s %-14s %-7s %s\n", StringToUtf8(k.Name).c_str(), k.TypeName, k.Default,
                  k.Proposed ? k.Proposed : "-", k.Meaning);
    std::printf("The settings dialog proposes the DIALOG values: with no settings it shows them, its button\n"
                "\"Východiskové\" brings them back, and OK stores them.\n");
    return kOk;
  }
  Fail("usage: plavex settings write TEXT BLOB | settings read BLOB | settings list");
}

// ---------------------------------------------------------------------------
// The host stand-in

// A field of "host query": \N for NULL; tab, line breaks and backslash
// escaped; blobs in hexadecimal.
std::string QueryField(TZtMultiRowsBuffer& rows, Integer column) {
  if (rows.IsNull(column)) return "\\N";
  if (rows.Structure()->Field(column).fDataType == dtVarBytes) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string hex;
    for (Byte b : rows.GetBlobData(column)) {
      hex += kHex[b >> 4];
      hex += kHex[b & 15];
    }
    return hex;
  }
  std::string out;
  for (char c : StringToUtf8(rows.GetDataAsString(column))) {
    switch (c) {
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\\': out += "\\\\"; break;
      default: out += c;
    }
  }
  return out;
}

int Host(const Options& o, host::THost& h) {
  if (o.Args.size() >= 3 && o.Args[1] == "load") {
    for (size_t i = 2; i < o.Args.size(); ++i) host::THostFixture::LoadFile(h, FileNameToString(o.Args[i]));
    return kOk;
  }
  if (o.Args.size() == 3 && o.Args[1] == "query") {
    const String sql = Utf8ToString(o.Args[2]);
    const IPtr<host::THostSession> session = h.Session(Maybe::Nothing<TSessionConnectionItem>());
    const IPtr<IZtSQLCommand> command =
        session->GetCommand(sql, [sql]() { return TPair<String, bool>(sql, true); }).fSecond;
    TZtMultiRowsBuffer rows;
    command->Execute(nullptr, &rows);
    std::string out;
    const Integer columns = rows.Structure()->FieldCount();
    for (Integer c = 0; c < columns; ++c)
      out += (c ? "\t" : "") + StringToUtf8(rows.Structure()->Field(c).fFieldName);
    if (columns) out += "\n";
    while (!command->GetEOF()) {
      rows.ClearRowsData();
      rows.NewRow();
      command->Fetch(&rows);
      for (Integer c = 0; c < columns; ++c) out += (c ? "\t" : "") + QueryField(rows, c);
      out += "\n";
      command->Next();
    }
    command->Close();
    if (!columns) out += "rows changed: " + std::to_string(command->RowsAffected()) + "\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    return kOk;
  }
  Fail("usage: plavex --host-db FILE host load FIXTURE... | host query SQL");
}

const char kUsage[] =
    "usage: plavex [OPTIONS] info\n"
    "       plavex [OPTIONS] export ORDER.xml [FOLDER]       payment order -> the bank's CSV files in FOLDER,\n"
    "                                                        else in the setting ExportPath, else here\n"
    "       plavex [OPTIONS] import STATEMENT [OUT.xml|-]    bank statement (CSV or .zip) -> statement XML\n"
    "       plavex [OPTIONS] import FOLDER OUT.xml|-         the same, the statement picked at the display\n"
    "       plavex [OPTIONS] edit [--script FILE] [--png OUT.png]  the settings dialog (0 OK, 1 Cancel)\n"
    "       plavex settings write TEXT BLOB                  KEY=VALUE lines -> settings blob\n"
    "       plavex settings read BLOB                        settings blob -> KEY=VALUE lines\n"
    "       plavex settings list                             the settings the driver knows\n"
    "       plavex [--host-db FILE] profile FILE.ap [--png OUT.png]  a profile file in the profiler's window\n"
    "       plavex --host-db FILE host load FIXTURE...       fill the host stand-in's database\n"
    "       plavex --host-db FILE host query SQL             one SQL statement through a host session\n"
    "options:\n"
    "  --module PATH         the module (default: Plavex.hbd beside this program)\n"
    "  --settings BLOB       settings blob handed to the module\n"
    "  -s KEY=VALUE          one setting on top of it (repeatable)\n"
    "  --strict              refuse settings the driver does not know (default: warn)\n"
    "  --save-settings BLOB  the module's settings after the run\n"
    "  --utf8                import: write the statement XML as UTF-8 (default: UTF-16LE)\n"
    "  --zip                 import: the statement is a ZIP archive (implied by .zip)\n"
    "  --host-db FILE        run the host stand-in over this SQLite file (docs/HOST.md)\n"
    "  --script FILE         edit: a responder script answers the dialog (default: the person\n"
    "                        at the display answers it)\n"
    "  --png OUT.png         edit: the dialog drawn into a PNG file (alone: drawn, then cancelled);\n"
    "                        profile: the window drawn into a PNG file instead of shown\n"
    "  -h, --help            this text\n"
    "import writes STATEMENT.xml when no output is named; - is standard output.\n"
    "exit status: 0 success, 1 the module reported a failure, 2 the tool could not do its part before the\n"
    "module ran, 3 the tool could not write an output (standard output too) after the module did its work,\n"
    "or an export was interrupted after its files were written: they stand\n";

// ---------------------------------------------------------------------------
// The profiler's viewer

int Profile(const Options& o) {
  if (o.Args.size() != 2) Fail(std::string("profile needs one profile file\n") + kUsage);
  // A file that cannot be read is the tool's failure, before anything is
  // drawn.
  CheckReadableFile(o.Args[1], "profile file");
  std::optional<DrawnOutput> png;
  if (!o.Png.empty()) {
    png.emplace(o.Png);
    vcl::UseHeadlessBackend(vcl::DefaultHeadlessScreen(), true);
  } else {
    // The back-end is chosen at the first window: interactive before it.
    vcl::SetInteractiveCheck([] { return true; });
    if (vcl::WindowBackend().Name() == u"headless")
      Fail("no display: " + StringToUtf8(vcl::BackendFailure()));
  }
  // The window's caption starts with the application's title.
  vcl::Application->SetTitle(u"Plavex");
  // A profiler service of its own, with the area helpers, in a context of
  // the tool's. It has no record store: the window opens profiles, it
  // records nothing.
  IPtr<IZtApplicationContext> context = ZtNewApplicationContext(ZtTopContext().get());
  struct DisposeContext {
    IPtr<IZtApplicationContext>& Context;
    ~DisposeContext() { IntfCast<IZtDisposable>(Context)->Dispose(); }
  } dispose{context};
  IntfCast<IZtApplicationContextInternals>(context)->RegisterExtension(
      IZtProfilerACe::IID, IPtr<IZtProfilerACe>(NewObject<TZtProfilerACe>()).get());
  IPtr<IZtProfilerACe> service = ContextGet<IZtProfilerACe>(context.get());
  ZtRegisterProfilerAreas(service.get());
  // The pictures of the window's tool bars.
  IntfCast<IZtApplicationContextInternals>(context)->RegisterExtension(
      IZtImageListACe::IID, static_cast<IZtImageListACe*>(IPtr<TZtImageListACe>(NewObject<TZtImageListACe>()).get()));
  IntfCast<IZtProfilingHandler>(service)->ShowControlForm();
  TZtProfilingForm* form = dynamic_cast<TZtProfilerACe&>(*service).ControlForm();
  if (!form) Fail("the profiler's window was not made");
  int status = kOk;
  gModuleRan = true;
  try {
    form->LoadProfile(FileNameToString(Absolute(o.Args[1])));
  } catch (const Exception& e) {
    std::fprintf(stderr, "plavex: %s\n", StringToUtf8(e.Message()).c_str());
    status = kFailed;
  }
  if (png) {
    // No idle time passes before the drawing: the buttons' states are
    // brought up to date as it would.
    form->UpdateActions();
    vcl::Application->ProcessMessages();
    form->Repaint();
    vcl::Application->ProcessMessages();
    bool drawn = false;
    try {
      drawn = vcl::SaveWindowToPng(form->Handle(), FileNameToString(png->Path()));
    } catch (const Exception& e) {
      Fail(png->Failure(StringToUtf8(e.Message())));
    }
    if (!drawn || !png->Publish()) Fail("the window was not drawn: " + o.Png);
    return status;
  }
  // The application's own loop, idle time included (the window's commands
  // follow the recording state there), until the window is closed or the
  // loop is told to end (a lost display posts the quit).
  while (form->Visible() && !vcl::Application->Terminated()) vcl::Application->HandleMessage();
  if (const String lost = vcl::DisplayLostReason(); !lost.empty()) {
    std::fprintf(stderr, "plavex: %s\n", StringToUtf8(lost).c_str());
    return kFailed;
  }
  return status;
}

Options ParseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](const char* name) -> std::string {
      if (i + 1 >= argc) Fail(std::string(name) + " needs a value");
      return argv[++i];
    };
    if (a == "--module")
      o.ModulePath = value("--module");
    else if (a == "--settings")
      o.SettingsFile = value("--settings");
    else if (a == "-s")
      o.Settings.push_back(value("-s"));
    else if (a == "--save-settings")
      o.SaveSettings = value("--save-settings");
    else if (a == "--utf8")
      o.Utf8 = true;
    else if (a == "--zip")
      o.Zip = true;
    else if (a == "--strict")
      gStrict = true;
    else if (a == "--host-db")
      o.HostDb = value("--host-db");
    else if (a == "--script")
      o.Script = value("--script");
    else if (a == "--png")
      o.Png = value("--png");
    else if (a == "-h" || a == "--help")
      o.Help = true;
    else if (a.size() > 1 && a[0] == '-' && a != "-")
      Fail("unknown option " + a + "\n" + kUsage);
    else
      o.Args.push_back(a);
  }
  if (o.Args.empty() && !o.Help) Fail(kUsage);
  return o;
}

int Run(int argc, char** argv) {
  const Options o = ParseOptions(argc, argv);
  if (o.Help) {
    std::fputs(kUsage, stdout);
    return kOk;
  }
  const std::string& command = o.Args[0];
  // The fixtures are read before the database is made: a fixture that
  // cannot be read leaves no database behind.
  if (command == "host" && o.Args.size() >= 3 && o.Args[1] == "load")
    for (size_t i = 2; i < o.Args.size(); ++i) CheckReadableFile(o.Args[i], "fixture");
  // The host stand-in, in the tool's own application context, for as long
  // as the command runs.
  std::unique_ptr<host::THost> h;
  if (!o.HostDb.empty()) {
    host::THostOptions options;
    options.DatabaseFile = FileNameToString(o.HostDb);
    h = std::make_unique<host::THost>(options, ZtTopContext().get());
  }
  if (command == "host") {
    if (!h) Fail("the host commands need --host-db FILE");
    return Host(o, *h);
  }
  if (command == "settings") return Settings(o);
  if (command == "profile") {
    if (!h) {
      host::THostOptions options;
      h = std::make_unique<host::THost>(options, ZtTopContext().get());
    }
    return Profile(o);
  }
  if (command != "info" && command != "export" && command != "import" && command != "edit")
    Fail("unknown command " + command + "\n" + kUsage);
  // Made before the module runs, so that a blob that cannot be written
  // costs no export or import.
  std::optional<Output> saveSettings;
  if (!o.SaveSettings.empty()) {
    saveSettings.emplace(SettingsTarget(o.SaveSettings), Output::Mode::kReplace);
    gSaveSettings = &*saveSettings;
  }
  struct TForget {
    ~TForget() { gSaveSettings = nullptr; }
  } forget;
  const Module m = LoadModule(o.ModulePath);
  // The module is unloaded before the process ends, as a host does: its
  // finalisation then runs before its static objects are destroyed.
  struct Unload {
    void* Handle;
    ~Unload() { ::dlclose(Handle); }
  } unload{m.Handle};
  if (command == "info") return Info(m, o);
  if (command == "export") return Export(m, o);
  if (command == "edit") return Edit(m, o);
  return Import(m, o);
}

}  // namespace

// The standard streams took everything written to them: a closed pipe
// (`plavex export ... | true`), a full disk. Otherwise the reason, once
// for each stream, on standard error (where it still takes it).
bool StandardStreamsWritten() {
  bool written = true;
  for (FILE* stream : {stdout, stderr}) {
    Flush(stream);
    const int error = stream == stdout ? gStdoutError : gStderrError;
    if (error == 0 && !std::ferror(stream)) continue;
    written = false;
    std::clearerr(stderr);
    std::fprintf(stderr, "plavex: cannot write the standard %s: %s\n", stream == stdout ? "output" : "error",
                 std::strerror(error != 0 ? error : EIO));
    std::fflush(stderr);
  }
  return written;
}

int main(int argc, char** argv) {
  int status = kError;
  // A standard output that is closed fails its writes instead of ending the
  // tool (after an export published its files, say): the exit status says
  // so (StandardStreamsWritten). Commands the module starts get the
  // default action back. A file size limit likewise fails the write that
  // reaches it, which then names the file, instead of ending the tool
  // without a word.
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
  HandleEndingSignals(OnEndingSignal);
  try {
    ZtInitializeUnits();
    status = Run(argc, argv);
  } catch (const ToolError& e) {
    std::fprintf(stderr, "plavex: %s%s", e.Text.c_str(),
                 e.Text.empty() || e.Text.back() != '\n' ? "\n" : "");
    status = gModuleRan ? kErrorAfterRun : kError;
  } catch (const Exception& e) {
    std::fprintf(stderr, "plavex: %s\n", StringToUtf8(e.Message()).c_str());
    status = gModuleRan ? kErrorAfterRun : kError;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "plavex: %s\n", e.what());
    status = gModuleRan ? kErrorAfterRun : kError;
  }
  // A run that did its work but could not say so ends with 3 (2 when no
  // module ran); a failure keeps its own status.
  if (!StandardStreamsWritten() && status == kOk) status = gModuleRan ? kErrorAfterRun : kError;
  try {
    ZtFinalizeUnits();
  } catch (...) {
  }
  return status;
}
