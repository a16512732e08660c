// The named logs, their configuration and the shared log file (see the
// header).
#include "zt/zrl/uZRLLogs.h"

#include "platform/rtl/RtlFd.h"
#include "platform/rtl/RtlThreadLocal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cxxabi.h>

#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlDateTime.h"
#include "platform/rtl/RtlLocks.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/winapi/WinEnvironment.h"
#include "zt/zrl/iDateTime.h"
#include "zt/zrl/iGenericsCollectionsFactory.h"
#include "zt/zrl/iVeltoSystem.h"
#include "zt/zrl/iZRLFileUtils.h"
#include "zt/zrl/iZRLMonitor.h"
#include "zt/zrl/iZRLStrings.h"
#include "zt/zrl/iZRLSystem.h"
#include "zt/zrl/uZRLTimer.h"

namespace zt {

// Null until a log is assigned here, so users test it first. CFxLog passes this log as the
// fallback writer for errors, and AppendOnce uses it to format the notice about a failed rotation.
TZtCustomLog* LogSysLog = nullptr;
TZtCustomLog* LogLogsManager = nullptr;

namespace {

// ---------------------------------------------------------------------------
// Process-wide state

// What the log-file lock guards.
struct TLogFileState {
  TCriticalSection Lock;
  String LogsDirectory;
  String FileName;
  String FileNameFormat;
  // The stamp format, not a stamp: ZtLogFileName applies it to FileTime to get the stamp part of
  // the file name.
  String FileNameStamp;
  // Set by ZtStartNewLogFile and left alone by a configuration refresh. A refresh therefore
  // arrives at the same stamp and goes on with the same file as long as the formats stay the same.
  TDateTime FileTime = 0;
  // True when the next append may create the file. AppendOnce clears it on use, so a file deleted
  // later makes the plain open fail, and the second try in ZtAppendToLogFile sets it again to
  // recreate the file.
  bool Reopen = true;
};

// Created in InitializeZRLLogs and deleted in FinalizeZRLLogs; null outside that span, which users
// treat as "no log file". Writers must have stopped before it is deleted, since they hold only the
// raw pointer.
std::atomic<TLogFileState*> gFileState{nullptr};
// Read without the lock as a cheap early check in ZtAppendToLogFile. Changes by appends and by
// ReadFileSettings happen under the log-file lock.
std::atomic<bool> gFileLogging{true};
// File logging went off because appends failed (not by the configuration):
// an append tries again once the clock reaches gFileRetryAt.
std::atomic<bool> gFileOffByFailure{false};
std::atomic<Int64> gFileRetryAt{0};
// A rotation that failed is tried again once the clock reaches
// gRotationRetryAt; the failure is reported once until one succeeds.
std::atomic<Int64> gRotationRetryAt{0};
std::atomic<bool> gRotationFailureReported{false};

// Milliseconds of a monotonic clock; a test may put its own in place.
Int64 SteadyMilliseconds() {
  return Int64(std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
                   .count());
}
std::atomic<Int64 (*)()> gLogClock{&SteadyMilliseconds};
Int64 LogClock() { return gLogClock.load()(); }
std::atomic<Integer> gRefreshInterval{ZtLogDefaultRefreshInterval};
std::atomic<Integer> gMaxLogSize{ZtLogDefaultMaxLogSize};
std::atomic<Integer> gMaxLogFileParts{ZtLogDefaultMaxLogFileParts};
// A negative value turns the alignment of the text off in FormatLine; from 0 upward it is the
// column up to which dots fill the line.
std::atomic<Integer> gTextIndent{-1};

// The refresh interval in milliseconds, at least what the refresh timer
// takes (10 s): the pace of the retries after failures.
Int64 RetryIntervalMs() {
  // The product is worked out in 64 bits, so a large interval in seconds does not overflow. An
  // interval of 60 gives 60000 ms; 3, 0 or a negative one gives 10000 ms.
  const Int64 seconds = gRefreshInterval.load();
  return std::max<Int64>(seconds * 1000, 10000);
}

// Holds the reference that keeps the registry alive; the raw pointer beside it can be tested
// atomically and goes null first at shutdown. The entries are plain pointers: a log adds itself in
// AfterConstruction and must remove itself before it is gone.
IPtr<IZtThreadList<TZtCustomLog*>> gRegistry;
std::atomic<IZtThreadList<TZtCustomLog*>*> gRegistryRaw{nullptr};
std::atomic<TZtLogsManager*> gManager{nullptr};

// Test settings and the module facts, taken once.
std::mutex gSettingsLock;
// Empty means that no override is set, here and for the directory below. Both are read and written
// under gSettingsLock, which is separate from the log-file lock.
String gConfigFileOverride;
String gDefaultDirOverride;

// Holds the log-file lock when it exists.
class TFileLockScope {
 public:
  // The pointer is loaded once and kept, so the destructor leaves the same lock that was entered.
  // Scopes nest on one thread (ZtStartNewLogFile calls ZtLogFileName, which opens its own), so the
  // lock has to be re-entrant.
  TFileLockScope() : fState(gFileState.load(std::memory_order_acquire)) {
    if (fState) fState->Lock.Enter();
  }
  ~TFileLockScope() {
    if (fState) fState->Lock.Leave();
  }
  TFileLockScope(const TFileLockScope&) = delete;
  TFileLockScope& operator=(const TFileLockScope&) = delete;
  // Null when the log-file state does not exist. In that case nothing is locked either, so callers
  // must test the result before using it.
  TLogFileState* State() const { return fState; }

 private:
  TLogFileState* fState;
};

// ---------------------------------------------------------------------------
// Small path helpers

String FileNameOf(StringView path) {
  const size_t slash = path.find_last_of(u'/');
  return String(slash == StringView::npos ? path : path.substr(slash + 1));
}

String FolderOf(StringView path) {
  const size_t slash = path.find_last_of(u'/');
  return slash == StringView::npos ? String() : String(path.substr(0, slash + 1));
}

String LogExtensionOf(StringView fileName) {
  const String name = FileNameOf(fileName);
  const size_t dot = name.find_last_of(u'.');
  // A dot in first place does not start an extension: ".profile" gives an empty result, while
  // "/opt/app.exe" gives ".exe". WithoutExtension follows the same rule, so ".profile" stays whole
  // there.
  return (dot == String::npos || dot == 0) ? String() : name.substr(dot);
}

String WithoutExtension(StringView fileName) {
  String name = FileNameOf(fileName);
  const size_t dot = name.find_last_of(u'.');
  if (dot != String::npos && dot != 0) name.resize(dot);
  return name;
}

String WithTrailingDelimiter(String dir) {
  if (dir.empty() || dir.back() != u'/') dir += u'/';
  return dir;
}

bool IsDirectory(StringView path) {
  struct stat st {};
  return ::stat(StringToUtf8(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool LogEntryExists(const std::string& path) {
  struct stat st {};
  // lstat looks at the entry itself, so a symbolic link counts as existing even when its target is
  // missing. WriteToFile then leaves O_CREAT out, and O_NOFOLLOW makes the open fail.
  return ::lstat(path.c_str(), &st) == 0;
}

// Renames without ever replacing an existing file; failures are silent.
void RenameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return;
  if (errno != EINVAL && errno != ENOSYS) return;
  // A file system without the flag: a link fails when the target exists.
  if (::link(from.c_str(), to.c_str()) == 0) ::unlink(from.c_str());
}

const String& ModuleFileName() {
  static const String name = ZRLSystem::GetDLLName(ZRLSystem::HInstance());
  return name;
}

// ---------------------------------------------------------------------------
// Formatting helpers

const String& ThreadHex() {
  thread_local String* tHex = nullptr;
  String& hex = rtl::ThreadObject(tHex);
  // A thread's id does not change while it runs, so the text is made once per thread and an empty
  // string means it has not been made yet.
  if (hex.empty()) hex = ZRLSystem::ThreadIDToHex(ZRLSystem::GetCurrentThreadId(), 4);
  return hex;
}

// Whether a line format asks for a fifth value (the working set): a
// specifier at argument index 4 or beyond, or a "*" (conservative).
bool AsksForFifthValue(StringView format) {
  // `next` is the argument index the coming specifier takes. It counts up by one per specifier,
  // and an explicit index such as "%4:s" sets it. Five plain "%s" reach index 4 at the fifth one,
  // and "%4:s" reaches it at once; "%%" takes no argument.
  Integer next = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != u'%') continue;
    if (i + 1 < format.size() && format[i + 1] == u'%') {
      ++i;
      continue;
    }
    size_t j = i + 1;
    Integer number = 0;
    bool digits = false;
    while (j < format.size() && IsAsciiDigit(format[j])) {
      number = number * 10 + Integer(format[j] - u'0');
      digits = true;
      // Stops long before the number could overflow. Such digits may be a width rather than an
      // index, but a wrong "true" costs no more than an unneeded working-set query.
      if (number > 1000) return true;
      ++j;
    }
    if (j < format.size() && format[j] == u':') {
      if (digits) next = number;
      ++j;
    }
    // Flags, width and precision; "*" takes an argument.
    while (j < format.size() && !((format[j] >= u'A' && format[j] <= u'Z') ||
                                  (format[j] >= u'a' && format[j] <= u'z'))) {
      if (format[j] == u'*') return true;
      ++j;
    }
    if (next >= 4) return true;
    ++next;
    // `j` stands on the conversion letter, and the loop's own increment steps past it.
    i = j;
  }
  return false;
}

bool EndsWithCRLF(StringView text) {
  return text.size() >= 2 && text[text.size() - 2] == u'\r' && text.back() == u'\n';
}

// The target rule: an empty text keeps `kept`; otherwise the words "file",
// "memory" and "debugstring" (ignoring case) between "," and ";" select.
TZtLogTargets TargetRule(StringView text, TZtLogTargets kept) {
  // A blank text keeps the targets, but a text with no known word gives 0, which means no target
  // at all. "File;memory" selects two targets. Items are compared untrimmed, so the blank in
  // "file, memory" keeps the second word from matching.
  if (Trim(text).empty()) return kept;
  TZtLogTargets result = 0;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find_first_of(u",;", pos);
    if (end == StringView::npos) end = text.size();
    const StringView item = text.substr(pos, end - pos);
    if (!item.empty()) {
      if (SameText(item, u"file"))
        result |= ZtLogTarget(ltFile);
      else if (SameText(item, u"memory"))
        result |= ZtLogTarget(ltMemory);
      else if (SameText(item, u"debugstring"))
        result |= ZtLogTarget(ltDebugString);
    }
    // After the last item `end` is the text size, so `pos` becomes size + 1 and the loop ends.
    // With `<=` in the condition, a text ending in a separator gets one more pass with an empty
    // item, which is skipped.
    pos = end + 1;
  }
  return result;
}

// Whether one ";"-separated item of `apps` names the host program.
bool AppsAllowHost(StringView apps) {
  const String host = ZtHostApplicationName();
  String rest(apps);
  while (!rest.empty()) {
    const String item = ZRLToken::GetToken(rest, u";");
    // An empty item ends the search, so names after a doubled ";" are not looked at.
    if (item.empty()) break;
    if (SameText(item, host)) return true;
  }
  return false;
}

TZtCustomLog* ChooseWriter(TZtCustomLog* log, TZtCustomLog* fallback, TZtLogLevel level) {
  if (log->GetActive()) return log;
  // Lower numbers are more serious. The fallback steps in only for events up to logError and only
  // when the log itself is inactive; an active log whose level is too low does not hand its events
  // over.
  if (fallback && Byte(level) <= Byte(logError) && fallback->GetActive()) return fallback;
  return nullptr;
}

// A log at some level takes that level and the more serious, lower-numbered ones.
bool Admits(TZtCustomLog* log, TZtLogLevel level) { return Byte(log->GetLevel()) >= Byte(level); }

// The event rules, text form.
void WriteKindText(TZtCustomLog* log, TZtCustomLog* fallback, TZtFineLogLevel kind,
                   StringView text) noexcept {
  try {
    const TZtLogLevel level = ZtLogLevelOf(kind);
    TZtCustomLog* w = ChooseWriter(log, fallback, level);
    // The level is tested against the chosen writer, so a fallback log applies its own level and
    // not that of the log first asked.
    if (!w || !Admits(w, level)) return;
    switch (kind) {
      case llEnter: {
        w->WriteEvent(level, SZtLogEmptyText);
        String t(text);
        // Brackets are added unless they are there already, so a bare method name and one written
        // with brackets come out the same. WriteKindFmt leaves its text as formatted.
        if (!(t.size() >= 2 && StringView(t).substr(t.size() - 2) == SZtLogBrackets)) t += SZtLogBrackets;
        w->WriteEvent(level, t);
        w->WriteEvent(level, SZtLogEnter);
        break;
      }
      case llLeave:
        if (!text.empty())
          w->WriteEventFmt(level, SZtLogLeaveFmt, {text});
        else
          w->WriteEvent(level, SZtLogLeave);
        w->WriteEvent(level, SZtLogEmptyText);
        break;
      default:
        w->WriteEvent(level, text);
    }
  } catch (...) {
  }
}

// The event rules, format form.
void WriteKindFmt(TZtCustomLog* log, TZtCustomLog* fallback, TZtFineLogLevel kind,
                  StringView text, TZtLogArgs params) noexcept {
  try {
    const TZtLogLevel level = ZtLogLevelOf(kind);
    TZtCustomLog* w = ChooseWriter(log, fallback, level);
    if (!w || !Admits(w, level)) return;
    switch (kind) {
      case llEnter:
        w->WriteEvent(level, SZtLogEmptyText);
        w->WriteEvent(level, ZtLogSafeFormat(text, params));
        w->WriteEvent(level, SZtLogEnter);
        break;
      case llLeave: {
        // Formatted before the test, because a format that is not empty can still yield an empty
        // text, and that must take the form without brackets around nothing.
        const String t = ZtLogSafeFormat(text, params);
        if (!t.empty())
          w->WriteEventFmt(level, SZtLogLeaveFmt, {t});
        else
          w->WriteEvent(level, SZtLogLeave);
        w->WriteEvent(level, SZtLogEmptyText);
        break;
      }
      default:
        w->WriteEventFmt(level, text, params);
    }
  } catch (...) {
  }
}

// ---------------------------------------------------------------------------
// The log file

// Opens the file at `path` and appends `bytes`; the size the file had when
// it was opened. Raises EInOutError when the file cannot be opened or
// written.
Int64 WriteToFile(const std::string& path, bool create, const std::string& bytes) {
  // O_APPEND puts each write at the current end of the file. O_NOFOLLOW refuses a symbolic link as
  // the last path part, and O_NONBLOCK keeps the open from waiting on a pipe without a reader; the
  // check on the open descriptor below then rejects anything but a regular file.
  int flags = O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
  if (create && !LogEntryExists(path)) flags |= O_CREAT;
  const int fd = ::open(path.c_str(), flags, 0600);
  if (fd < 0) throw EInOutError(SysErrorMessage(errno));
  struct stat st {};
  // Only a regular file of this user: nothing planted in a shared folder.
  static const uid_t me = ::geteuid();
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != me) {
    ::close(fd);
    throw EInOutError(u"not a log file of this user");
  }
  if (!rtl::FdWriteAll(fd, bytes.data(), bytes.size())) {
    // Saved first, because close may change errno.
    const int error = errno;
    ::close(fd);
    throw EInOutError(SysErrorMessage(error));
  }
  ::close(fd);
  // The size from before this write, which AppendOnce compares with the limit.
  return Int64(st.st_size);
}

// Rotation of `path` into its parts: the oldest deleted, the others renamed
// one up (a rename never replaces a file), the file itself to part 1.
// Raises EInOutError when the oldest part cannot be deleted.
void Rotate(const std::string& path, Integer parts) {
  // Runs from the highest part down, because RenameNoReplace refuses a taken name: each part moves
  // only after the one above has made room. With 3 parts, ".3" is deleted, ".2" becomes ".3", ".1"
  // becomes ".2" and the file becomes ".1". With 1 part, the old ".1" is deleted. Gaps are
  // skipped.
  for (Integer i = parts; i >= 1; --i) {
    const std::string part = path + "." + std::to_string(i);
    if (!LogEntryExists(part)) continue;
    if (i == parts) {
      if (::unlink(part.c_str()) != 0 && errno != ENOENT) throw EInOutError(SysErrorMessage(errno));
    } else {
      RenameNoReplace(part, path + "." + std::to_string(i + 1));
    }
  }
  RenameNoReplace(path, path + ".1");
}

// Opens, appends and closes; rotates when the file was above the limit.
// Raises EInOutError when the file cannot be opened or written. A rotation
// that fails is not waited for under the lock: the file goes on growing,
// the failure is written into it once, and the rotation is tried again
// after the refresh interval.
void AppendOnce(TLogFileState& s, StringView message) {
  const std::string path = StringToUtf8(s.LogsDirectory + s.FileName);
  const bool create = s.Reopen;
  // Cleared before the write, so a failure leaves it false. ZtAppendToLogFile sets it again for
  // its second try.
  s.Reopen = false;
  const Int64 sizeAtOpening = WriteToFile(path, create, StringToUtf8(message));
  // The size is the one before this message, so rotation comes one append late. With a limit of
  // 1000, a file of 990 bytes takes 50 more and stays; the next append finds 1040, adds its
  // message and then rotates, so that message ends up in part 1.
  if (sizeAtOpening <= Int64(gMaxLogSize.load())) return;
  if (LogClock() < gRotationRetryAt.load()) return;
  try {
    // At least one part is kept, so a configured 0 or negative count still moves the full file to
    // ".1".
    Rotate(path, std::max<Integer>(gMaxLogFileParts.load(), 1));
  } catch (const Exception& e) {
    gRotationRetryAt.store(LogClock() + RetryIntervalMs());
    if (!gRotationFailureReported.exchange(true)) {
      const String text = u"The log file could not be rotated and keeps growing: " + e.Message();
      // The notice is built and written directly rather than through the log's write methods,
      // which would come back into ZtAppendToLogFile in the middle of this append.
      const String line = LogSysLog ? TZtCustomLog::FormatText(LogSysLog->FormatLine(Now(), logError, text), false)
                                    : text + u"\r\n";
      try {
        WriteToFile(path, false, StringToUtf8(line));
      } catch (...) {
      }
    }
    // A normal return, since the message itself has been written. An exception here would make
    // ZtAppendToLogFile write it a second time.
    return;
  }
  gRotationFailureReported.store(false);
  gRotationRetryAt.store(0);
  // The file has been moved away, so the next append must be allowed to create a new one.
  s.Reopen = true;
}

// ---------------------------------------------------------------------------
// Configuration

String ConfigurationFileName() {
  {
    std::lock_guard lk(gSettingsLock);
    if (!gConfigFileOverride.empty()) return gConfigFileOverride;
  }
  return FolderOf(ModuleFileName()) + ZtLogConfigurationFileName;
}

// The file settings of [Logs] and then [<machine>:Logs] (refresh steps 4-13).
void ReadFileSettings(const TCustomIniFile& ini) {
  const String machineLogs = ZRLSystem::GetMachineName() + u":Logs";
  Integer interval = ini.ReadInteger(u"Logs", u"RefreshConfigurationInterval", ZtLogDefaultRefreshInterval);
  String directory = ini.ReadString(u"Logs", u"LogsDirectory", u"");
  String format = ini.ReadString(u"Logs", u"FileNameFormat", ZtLogDefaultFileNameFormat);
  String stamp = ini.ReadString(u"Logs", u"FileNameStamp", ZtLogDefaultFileNameStamp);
  Integer maxSize = ini.ReadInteger(u"Logs", u"MaxLogSize", ZtLogDefaultMaxLogSize);
  Integer parts = ini.ReadInteger(u"Logs", u"MaxLogFileParts", ZtLogDefaultMaxLogFileParts);
  Integer indent = ini.ReadInteger(u"Logs", u"TextIndent", -1);

  // The value read from [Logs] is the default for the machine's own section, so a key missing
  // there keeps the general value and a present one overrides it.
  interval = ini.ReadInteger(machineLogs, u"RefreshConfigurationInterval", interval);
  directory = ini.ReadString(machineLogs, u"LogsDirectory", directory);
  format = ini.ReadString(machineLogs, u"FileNameFormat", format);
  stamp = ini.ReadString(machineLogs, u"FileNameStamp", stamp);
  maxSize = ini.ReadInteger(machineLogs, u"MaxLogSize", maxSize);
  parts = ini.ReadInteger(machineLogs, u"MaxLogFileParts", parts);
  indent = ini.ReadInteger(machineLogs, u"TextIndent", indent);

  // A missing or blank folder is the default one; "\" reads as "/".
  directory = Trim(directory);
  if (directory.empty())
    directory = ZtDefaultLogsDirectory();
  else
    directory = ZRLFile::ToSystemPath(directory);

  gRefreshInterval.store(interval);
  gMaxLogSize.store(maxSize);
  gMaxLogFileParts.store(parts);
  gTextIndent.store(indent);
  {
    TFileLockScope lock;
    if (TLogFileState* s = lock.State()) {
      // Stored in a step of its own, because ZtLogFileName reads the formats from the shared
      // state: the name below has to be built from the new ones.
      s->FileNameFormat = format;
      s->FileNameStamp = stamp;
    }
  }
  const String name = ZtLogFileName();
  // The delimiter is added before the comparison below. Otherwise a folder configured without it
  // would differ from the stored one at every refresh, and AppendOnce joins folder and name
  // without adding one.
  directory = WithTrailingDelimiter(directory);
  {
    TFileLockScope lock;
    if (TLogFileState* s = lock.State()) {
      if (directory != s->LogsDirectory || name != s->FileName) {
        s->LogsDirectory = directory;
        s->FileName = name;
        s->Reopen = true;
      }
      gFileOffByFailure.store(false);
      // A missing folder turns file logging off with the failure flag cleared, so appends do not
      // try again by themselves; the next reading of the configuration decides anew. An existing
      // folder ends a pause caused by failed appends at once.
      gFileLogging.store(IsDirectory(directory));
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Public helpers

String ZtLogSafeFormat(StringView format, TZtLogArgs args) {
  try {
    return rtl::Format(format, args.ToVector());
  } catch (...) {
    // Log texts must come through even when the arguments do not fit the format: the raw format
    // goes out with an error mark appended.
    return String(format) + SZtLogFmtError;
  }
}

String ZtAddMissingCRLF(StringView text) {
  String result(text);
  // The pair CR LF must be complete: "abc\n" becomes "abc\n\r\n", while "abc\r\n" stays as it is.
  if (!EndsWithCRLF(text)) result += u"\r\n";
  return result;
}

String ZtHostApplicationName() {
  static const String name = WithoutExtension(ZRLSystem::GetDLLName(0));
  return name;
}

// ---------------------------------------------------------------------------
// TZtMonitorLog

bool TZtMonitorLog::GetActive() const { return GetEnabled(); }
TZtLogLevel TZtMonitorLog::GetLevel() const {
  return TZtLogLevel(fLevel.load(std::memory_order_relaxed));
}
void TZtMonitorLog::SetLevel(TZtLogLevel value) { fLevel.store(Byte(value)); }
bool TZtMonitorLog::GetEnabled() const { return fEnabled.load(std::memory_order_relaxed); }
void TZtMonitorLog::SetEnabled(bool value) { fEnabled.store(value); }

// ---------------------------------------------------------------------------
// TZtCustomLog

TZtCustomLog::TZtCustomLog(String name, bool canReadConfiguration)
    : fName(std::move(name)), fCanReadConfiguration(canReadConfiguration) {
  ZT_ASSERT(!fName.empty());
  // The name becomes part of section names such as "Log." + name and machine + ":" + name, in
  // which these two characters are the separators (see LogSections).
  ZT_ASSERT(fName.find(u'.') == String::npos);
  ZT_ASSERT(fName.find(u':') == String::npos);
  // Logs can be created only after InitializeZRLLogs has set up the registry.
  ZT_ASSERT(gRegistryRaw.load() != nullptr);
  StoreFormats(ZtLogDefaultStampFormat, ZtLogDefaultLineFormat);
  // A new log is off until AfterConstruction has the configuration read, or until InitInternalLog
  // or SetEnabled turns it on.
  SetEnabled(false);
  fCanFormatText.store(true);
}

TZtCustomLog::~TZtCustomLog() {
  // Does something only when BeforeDestruction has not unregistered the log already. A log that
  // outlives FinalizeZRLLogs finds a null registry and skips the removal.
  if (fRegistered) {
    if (auto* registry = gRegistryRaw.load()) {
      try {
        registry->Remove(this);
      } catch (...) {
      }
    }
    fRegistered = false;
  }
}

void TZtCustomLog::AfterConstruction() {
  TZtMonitorLog::AfterConstruction();
  auto* registry = gRegistryRaw.load();
  ZT_ASSERT(registry != nullptr);
  registry->Add(this);
  fRegistered = true;
  // Registration comes first, because the refresh reaches logs through the registry. It reads the
  // configuration again for all registered logs; the name passed as the reason is not empty, so
  // the refresh timer's interval stays untouched.
  ZtRefreshLogConfiguration(fName);
}

void TZtCustomLog::BeforeDestruction() {
  if (fRegistered) {
    // Taken off the registry while the object is still whole, so that a later refresh no longer
    // finds it there once its destructors run.
    if (auto* registry = gRegistryRaw.load()) registry->Remove(this);
    fRegistered = false;
  }
  TZtMonitorLog::BeforeDestruction();
}

bool TZtCustomLog::GetActive() const {
  const TZtCustomLog* group = fSupperiorLog.load(std::memory_order_relaxed);
  // The whole chain of groups has to be active as well as this log. The chain is followed by
  // recursion and must not lead back to itself.
  return (!group || group->GetActive()) && GetEnabled();
}

TZtLogLevel TZtCustomLog::GetLevel() const {
  const TZtCustomLog* group = fSupperiorLog.load(std::memory_order_relaxed);
  // An active group's level replaces the log's own, and that group may in turn take the level of
  // its superior. The own level counts without a group or under an inactive one.
  if (group && group->GetActive()) return group->GetLevel();
  return TZtLogLevel(fLevel.load(std::memory_order_relaxed));
}

void TZtCustomLog::HandleCurrentWriteError() noexcept {
  try {
    // Needs an exception in flight, so it belongs inside a catch block. Whatever HandleWriteError
    // raises is dropped here, since this method is noexcept.
    const auto e = AcquireCurrentException();
    HandleWriteError(*e);
  } catch (...) {
  }
}

void TZtCustomLog::HandleWriteError(const Exception&) {}

void TZtCustomLog::StoreFormats(String stampFormat, String lineFormat) {
  // Both formats and the flag derived from the line format are published as one new object. A
  // writer takes that object once per line and so cannot combine an old stamp format with a new
  // line format.
  auto f = std::make_shared<TFormats>();
  f->UsesWorkingSet = AsksForFifthValue(lineFormat);
  f->StampFormat = std::move(stampFormat);
  f->LineFormat = std::move(lineFormat);
  fFormats.store(std::move(f));
}

String TZtCustomLog::StampFormat() const { return Formats()->StampFormat; }
String TZtCustomLog::LineFormat() const { return Formats()->LineFormat; }
void TZtCustomLog::SetFormats(StringView stampFormat, StringView lineFormat) {
  StoreFormats(String(stampFormat), String(lineFormat));
}

String TZtCustomLog::FormatLine(TDateTime time, TZtLogLevel level, StringView text) {
  const auto f = Formats();
  const String stamp = CFxDateTime::FormatDateTime(f->StampFormat, time);
  const String levelText = IntToStr(Byte(level));
  // Asked for only when the line format uses it; otherwise an empty string fills argument 4. The
  // arguments are 0 the stamp, 1 the level, 2 the thread, 3 the log's name and 4 the working set.
  const String workingSet = f->UsesWorkingSet ? ZRLSystem::WorkingSetSizeHuman() : String();
  const String head = rtl::Format(f->LineFormat, {stamp, levelText, ThreadHex(), fName, workingSet});
  const Integer indent = gTextIndent.load(std::memory_order_relaxed);
  String line;
  line.reserve(head.size() + text.size() + 2 + (indent > 0 ? size_t(indent) : 0));
  line += head;
  line += u' ';
  if (indent >= 0) {
    // Dots bring the texts of lines with heads of different length to one column. With an indent
    // of 40 and a head of 30 characters there is a blank, 9 dots and another blank, so the text
    // starts after 41 characters. A longer head gets no dots.
    const Integer dots = indent - Integer(head.size()) - 1;
    if (dots > 0) line.append(size_t(dots), u'.');
    line += u' ';
  }
  line += text;
  return line;
}

String TZtCustomLog::FormatText(StringView text, bool indentFirst) {
  String result;
  result.reserve(text.size() + 8);
  if (indentFirst) result += u"  ";
  // Every line break (CR LF, a lone LF or a lone CR) is followed by the
  // continuation indent, so that no text can start a line of its own that
  // looks like a log line.
  for (size_t i = 0; i < text.size(); ++i) {
    const Char c = text[i];
    result += c;
    // CR LF counts as one break: both characters are copied before a single indent follows. "a\nb"
    // becomes "a\n  b\r\n", and "a\r\n" becomes "a\r\n  \r\n", since the closing CR LF is added
    // whatever the text ends with.
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
      result += u'\n';
      ++i;
    } else if (c != u'\r' && c != u'\n') {
      continue;
    }
    result += u"  ";
  }
  result += u"\r\n";
  return result;
}

void TZtCustomLog::WriteToTargets(StringView message) {
  const TZtLogTargets targets = Targets();
  // The targets are read once above, so a refresh during the call cannot change the selection
  // halfway. Any combination may be set, and with none the message goes nowhere.
  if (ZtHasTarget(targets, ltMemory)) {
    if (TZtMonitorList* list = ZtMonitorList()) list->Get()->LogIt(message);
  }
  if (ZtHasTarget(targets, ltFile)) ZtAppendToLogFile(message);
  if (ZtHasTarget(targets, ltDebugString)) ZRLSystem::ODS(message);
}

TZtCustomLog* TZtCustomLog::FallbackLog() const { return LogSysLog; }

void TZtCustomLog::InitInternalLog() {
  SetEnabled(true);
  SetLevel(logDebug);
}

// --- write operations ---------------------------------------------------------

void TZtCustomLog::WriteEvent(TZtLogLevel level, StringView text) {
  // Tested before anything is formatted, so an event that is not wanted costs little. The other
  // write operations start with the same test.
  if (!LevelPasses(level)) return;
  Guarded([&] {
    String line = FormatLine(Now(), level, text);
    if (CanFormatText()) line = FormatText(line, false);
    WriteToTargets(line);
  });
}

void TZtCustomLog::WriteEventFmt(TZtLogLevel level, StringView text, TZtLogArgs params) {
  if (!LevelPasses(level)) return;
  Guarded([&] { WriteEvent(level, ZtLogSafeFormat(text, params)); });
}

void TZtCustomLog::WriteEventAndData(TZtLogLevel level, StringView text, const void* data,
                                     Integer dataSize) {
  if (!LevelPasses(level)) return;
  Guarded([&] {
    // Held across both messages. The append inside enters the same lock again, which works because
    // it is re-entrant.
    TFileLockScope lock;  // no other line between the two messages
    String line = FormatLine(Now(), level, text);
    if (CanFormatText()) line = FormatText(line, false);
    WriteToTargets(line);
    if (dataSize > 0 && data)
      WriteToTargets(ZtAddMissingCRLF(StringView(static_cast<const Char*>(data), size_t(dataSize))));
  });
}

void TZtCustomLog::WriteEventAndData(TZtLogLevel level, StringView text, StringView data) {
  if (!LevelPasses(level)) return;
  Guarded([&] {
    // The data is indented from its first line on, so it reads as a continuation of the event
    // line. Formatted data ends with CR LF already, so the call below adds no second one.
    const String d = CanFormatText() ? FormatText(data, true) : String(data);
    WriteEventAndData(level, text, d.data(), Integer(d.size()));
  });
}

void TZtCustomLog::WriteEventAndDataFmt(TZtLogLevel level, StringView text, TZtLogArgs params,
                                        const void* data, Integer dataSize) {
  if (!LevelPasses(level)) return;
  Guarded([&] { WriteEventAndData(level, ZtLogSafeFormat(text, params), data, dataSize); });
}

void TZtCustomLog::WriteEventAndDataFmt(TZtLogLevel level, StringView text, TZtLogArgs params,
                                        StringView data) {
  if (!LevelPasses(level)) return;
  Guarded([&] { WriteEventAndData(level, ZtLogSafeFormat(text, params), data); });
}

void TZtCustomLog::WriteException(StringView text, const Exception& e, TZtLogLevel level) {
  if (!LevelPasses(level)) return;
  Guarded([&] {
    String message;
    try {
      // Formatting can fail, as can the calls that supply the class name and message; a fixed text
      // then takes the place of the details, and the event is still written.
      message = rtl::Format(SZtLogWriteExceptionFmt, {text, e.ClassName(), e.Message()});
    } catch (...) {
      message = SZtLogWriteExceptionError;
    }
    WriteEvent(level, message);
  });
}

void TZtCustomLog::WriteExceptionFmt(StringView text, TZtLogArgs params, const Exception& e,
                                     TZtLogLevel level) {
  if (!LevelPasses(level)) return;
  Guarded([&] { WriteException(ZtLogSafeFormat(text, params), e, level); });
}

void TZtCustomLog::WriteWndMessage(StringView text, const TMessage& m, TZtLogLevel level) {
  if (!LevelPasses(level)) return;
  Guarded([&] {
    String message;
    try {
      message = rtl::Format(SZtLogWndMessageFmt, {text, m.Msg, m.Msg, Int64(m.LParam),
                                                  Int64(m.WParam), Int64(m.Result)});
    } catch (...) {
      message = SZtLogWriteExceptionError;
    }
    WriteEvent(level, message);
  });
}

void TZtCustomLog::WriteWndMessageFmt(StringView text, TZtLogArgs params, const TMessage& m,
                                      TZtLogLevel level) {
  if (!LevelPasses(level)) return;
  Guarded([&] { WriteWndMessage(ZtLogSafeFormat(text, params), m, level); });
}

void TZtCustomLog::EnterSection(StringView text, TZtLogLevel level) {
  // The text is passed as an argument and not as the format, so a "%" in it is written as it
  // stands.
  WriteEventFmt(level, u"%s", {text});
  WriteEvent(level, SZtLogEnter);
}

void TZtCustomLog::EnterSection(StringView text, TZtLogArgs params, TZtLogLevel level) {
  if (!LevelPasses(level)) return;
  Guarded([&] { EnterSection(ZtLogSafeFormat(text, params), level); });
}

void TZtCustomLog::LeaveSection(StringView text, TZtLogLevel level) {
  if (!text.empty())
    WriteEventFmt(level, u"%s (%s)", {SZtLogLeave, text});
  else
    WriteEvent(level, SZtLogLeave);
}

void TZtCustomLog::LeaveSection(StringView text, TZtLogArgs params, TZtLogLevel level) {
  if (!LevelPasses(level)) return;
  Guarded([&] { LeaveSection(ZtLogSafeFormat(text, params), level); });
}

// --- event operations -----------------------------------------------------------

#define ZT_EVENT_PAIR(Op, Kind)                                                         \
  void TZtCustomLog::Op(StringView text) { WriteKindText(this, FallbackLog(), Kind, text); } \
  void TZtCustomLog::Op(StringView text, TZtLogArgs params) {                           \
    WriteKindFmt(this, FallbackLog(), Kind, text, params);                              \
  }
// Each pair defines a text form and a format form that differ only in the kind, from which
// ZtLogLevelOf gives the level. Unlike the write operations above, they may hand an error to
// FallbackLog when this log is inactive, and the helpers they call let no exception out.
ZT_EVENT_PAIR(SystemEvent, llSystem)
ZT_EVENT_PAIR(CriticalEvent, llCritical)
ZT_EVENT_PAIR(ExceptionEvent, llException)
ZT_EVENT_PAIR(WarningEvent, llWarning)
ZT_EVENT_PAIR(EnterSectionEvent, llEnter)
ZT_EVENT_PAIR(LeaveSectionEvent, llLeave)
ZT_EVENT_PAIR(SeriousTextEvent, llSeriousText)
ZT_EVENT_PAIR(TextEvent, llText)
ZT_EVENT_PAIR(DebugEvent, llDebug)
#undef ZT_EVENT_PAIR

// --- configuration ------------------------------------------------------------------

std::vector<String> TZtCustomLog::LogSections() const {
  const String machine = ZRLSystem::GetMachineName();
  // The order is the precedence: a later section overrides an earlier one. For log Main on machine
  // PC1 it is [Log.Main], [PC1:Logs], [PC1:Main], [PC1:Log.Main], so the machine's general section
  // wins over the log's own general one.
  return {u"Log." + fName, machine + u":Logs", machine + u":" + fName, machine + u":Log." + fName};
}

String TZtCustomLog::ReadChained(const TCustomIniFile* ini, StringView key, StringView start) const {
  String value(start);
  // Each section gets the value so far as its default, so a missing key passes it on and the last
  // section that has the key decides.
  for (const String& section : LogSections()) value = ini->ReadString(section, key, value);
  return value;
}

Integer TZtCustomLog::ReadChained(const TCustomIniFile* ini, StringView key, Integer start) const {
  Integer value = start;
  for (const String& section : LogSections()) value = ini->ReadInteger(section, key, value);
  return value;
}

void TZtCustomLog::ApplyConfiguration(const TCustomIniFile* ini) {
  ZT_ASSERT(ini != nullptr);
  if (fCanReadConfiguration) ReadConfiguration(ini);
}

void TZtCustomLog::ReadConfiguration(const TCustomIniFile* ini) {
  // Every setting is worked out first and stored once at the end, so a
  // writer never sees a switch that is only passing through "off".
  bool enabled = ini->ReadBool(u"Logs", u"Enabled", HasSuperiorLog());
  Integer level = ini->ReadInteger(u"Logs", u"Level", Integer(DefaultLevel()));
  String stamp = ini->ReadString(u"Logs", u"StampFormat", ZtLogDefaultStampFormat);
  String line = ini->ReadString(u"Logs", u"LineFormat", ZtLogDefaultLineFormat);
  String apps = ini->ReadString(u"Logs", u"AllowedApps", u"*");
  bool canFormat = ini->ReadBool(u"Logs", u"CanFormatText", true);
  TZtLogTargets targets = TargetRule(ini->ReadString(u"Logs", u"Target", u""), DefaultTargets());
  Integer memoryCount = ini->ReadInteger(u"Logs", u"MemoryMaxLogCount", DefaultMemoryMaxLogCount());
  for (const String& section : LogSections()) {
    enabled = ini->ReadBool(section, u"Enabled", enabled);
    level = ini->ReadInteger(section, u"Level", level);
    stamp = ini->ReadString(section, u"StampFormat", stamp);
    line = ini->ReadString(section, u"LineFormat", line);
    apps = ini->ReadString(section, u"AllowedApps", apps);
    canFormat = ini->ReadBool(section, u"CanFormatText", canFormat);
    memoryCount = ini->ReadInteger(section, u"MemoryMaxLogCount", memoryCount);
    // Read with an empty default, so that a section without the key makes TargetRule keep the
    // targets found so far.
    targets = TargetRule(ini->ReadString(section, u"Target", u""), targets);
  }
  // Skipped when nothing changed, which spares a new formats object at every refresh.
  if (stamp != StampFormat() || line != LineFormat()) StoreFormats(std::move(stamp), std::move(line));
  fCanFormatText.store(canFormat);
  fTargets.store(targets);
  fMemoryMaxLogCount.store(memoryCount);
  ApplyLevel(level);
  // The list of programs can only turn an enabled log off. "*" must be the whole value to admit
  // every program; inside a longer list it is compared like any other name.
  if (enabled && apps != u"*") enabled = AppsAllowHost(apps);
  SetEnabled(enabled);
  if (TZtMonitorList* list = ZtMonitorList()) list->SetMaxLogCount(memoryCount);
}

void TZtCustomLog::ApplyLevel(Integer value) {
  // Values above the most detailed level count as that level, so a configured 99 means logDebug.
  if (value > Integer(logDebug))
    SetLevel(logDebug);
  else
    SetLevel(TZtLogLevel(Byte(value & 0xFF)));
}

void TZtCustomLog::ApplyAllowedApps(StringView apps) {
  if (!GetEnabled() || apps == u"*") return;
  SetEnabled(AppsAllowHost(apps));
}

// ---------------------------------------------------------------------------
// TZtGroupLog

void TZtGroupLog::WriteToTargets(StringView) {
  // A group only passes its active state and level on to the logs below it. A message that arrives
  // here means that somebody writes to the group itself.
  ZT_ASSERT_MSG(false, u"A group log writes nothing");
}

// ---------------------------------------------------------------------------
// CFxLog

void CFxLog::Log(TZtCustomLog* log, TZtFineLogLevel kind, StringView text) {
  if (!log) return;
  WriteKindText(log, LogSysLog, kind, text);
}

void CFxLog::Log(TZtCustomLog* log, TZtFineLogLevel kind, const TGetText& getText) {
  // Tested before the text is made, so a costly getText runs only for an event that will be
  // written. An inactive log ends the call here, without the switch to LogSysLog that the plain
  // text form allows for errors.
  if (!log || !log->GetActive() || !Admits(log, ZtLogLevelOf(kind))) return;
  String text;
  try {
    text = getText();
  } catch (...) {
    return;  // diagnostics never raise
  }
  Log(log, kind, text);
}

void CFxLog::LogFmt(TZtCustomLog* log, TZtFineLogLevel kind, StringView text, TZtLogArgs params) {
  ZT_ASSERT(log != nullptr);
  WriteKindFmt(log, LogSysLog, kind, text, params);
}

void CFxLog::Log(TZtCustomLog* log, TZtFineLogLevel kind, StringView text, TZtLogArgs params) {
  // Accepts a null log and skips an inactive one, so errors do not go to LogSysLog by this way.
  // LogFmt requires a log and leaves that choice to WriteKindFmt.
  if (log && log->GetActive()) LogFmt(log, kind, text, params);
}

void CFxLog::WithLogProc(TZtCustomLog* log, StringView methodName,
                         const std::function<void()>& proc) {
  if (!log || !log->GetActive()) {
    proc();
    return;
  }
  Log(log, llEnter, methodName);
  try {
    proc();
  } catch (...) {
    // The leaving line is written on this way out too, so entries and exits stay paired in the
    // log; the exception then goes on to the caller unchanged.
    Log(log, llLeave, methodName);
    throw;
  }
  Log(log, llLeave, methodName);
}

void CFxLog::ThreadProc(TZtCustomLog* log, StringView threadName, const std::function<void()>& proc) {
  if (log && log->GetActive()) Log(log, llEnter, threadName);
  try {
    proc();
  } catch (const abi::__forced_unwind&) {
    // Thread cancellation unwinds the stack with this exception, and the C++ runtime ends the
    // process if a handler swallows it. It therefore has its own handler before the general one.
    throw;
  } catch (...) {
    // Other exceptions end here, so they do not leave the thread's procedure. The log is tested
    // anew because a refresh may have switched it while the procedure ran.
    if (log && log->GetActive()) LogFmt(log, llCritical, SZtLogThreadEnded, {threadName});
  }
  if (log && log->GetActive()) Log(log, llLeave, threadName);
}

// ---------------------------------------------------------------------------
// Configuration refresh and the log file

void ZtRefreshLogConfiguration(StringView reason) {
  try {
    const String fileName = ConfigurationFileName();
    if (ZRLFile::Exists(fileName)) {
      const TMemIniFile ini(fileName);
      // Both sections must be there before anything is taken from the file; otherwise all settings
      // stay as they are.
      if (ini.SectionExists(u"Client") && ini.SectionExists(u"Server")) {
        // The shared file settings come first, so whatever the logs write while being configured
        // already uses the new folder and name.
        ReadFileSettings(ini);
        if (auto* registry = gRegistryRaw.load()) {
          IPtr<IZtList<TZtCustomLog*>> list = registry->LockList();
          try {
            const Integer n = list->GetCount();
            for (Integer i = 0; i < n; ++i) {
              try {
                list->GetItem(i)->ApplyConfiguration(&ini);
              } catch (...) {
                // One log's failure does not stop the others.
              }
            }
          } catch (...) {
            list.Reset();
            registry->UnlockList();
            throw;
          }
          // The reference to the list is given up before the lock is released, here and on the
          // error path, so that it is not used or released while another thread holds the list.
          list.Reset();
          registry->UnlockList();
        }
      }
    }
  } catch (...) {
    // Diagnostics never raise.
  }
  // An empty reason marks the refresh made by the timer. It passes a changed interval on to the
  // timer even when the file was missing or could not be read.
  if (reason.empty()) {
    if (TZtLogsManager* manager = gManager.load()) {
      try {
        manager->UpdateRefreshInterval();
      } catch (...) {
      }
    }
  }
}

void ZtStartNewLogFile() {
  TFileLockScope lock;
  TLogFileState* s = lock.State();
  if (!s) return;
  // The time must be set before the name is built, because ZtLogFileName puts it into the stamp.
  s->FileTime = Now();
  s->FileName = ZtLogFileName();
  s->Reopen = true;
}

String ZtLogFileName() {
  TFileLockScope lock;
  TLogFileState* s = lock.State();
  // The name stays empty until a configuration has supplied a format, which includes the first
  // call from InitializeZRLLogs.
  if (!s || s->FileNameFormat.empty()) return String();
  String identification;
  try {
    identification = ZRLVeltoSystem::SystemIdentification();
  } catch (...) {
  }
  // Names from outside the program become part of a file name: sanitised
  // (the machine name is already; doing it again changes nothing).
  const String host = ZRLSystem::SanitizeNamePart(ZtHostApplicationName());
  const String pid = IntToStr(ZRLSystem::GetCurrentProcessId());
  const String machine = ZRLSystem::SanitizeNamePart(ZRLSystem::GetMachineName());
  String name;
  try {
    const String stamp = CFxDateTime::FormatDateTime(s->FileNameStamp, s->FileTime);
    name = rtl::Format(s->FileNameFormat, {stamp, host, pid, machine, identification});
  } catch (...) {
    // A configured format that does not fit: the default one.
    const String stamp = CFxDateTime::FormatDateTime(ZtLogDefaultFileNameStamp, s->FileTime);
    // The default format takes the same five arguments in the same order: 0 stamp, 1 host, 2
    // process id, 3 machine, 4 identification.
    name = rtl::Format(ZtLogDefaultFileNameFormat, {stamp, host, pid, machine, identification});
  }
  // The name stays one entry of the log folder.
  for (Char& c : name)
    if (c == u'/' || c == u'\\' || c == 0) c = u'_';
  // These two names would denote a folder rather than a file in it. The loop above has already
  // turned separators into "_", so "a/b" becomes "a_b".
  if (name == u"." || name == u"..") name = u"_";
  return name;
}

void ZtAppendToLogFile(StringView message) {
  TLogFileState* s = gFileState.load(std::memory_order_acquire);
  if (!s || message.empty()) return;
  bool retrying = false;
  if (!gFileLogging.load(std::memory_order_relaxed)) {
    // Off because appends failed: a later append tries again, at most once
    // per refresh interval (a program's refresh timer also turns it back on;
    // the module has no such timer).
    if (!gFileOffByFailure.load() || LogClock() < gFileRetryAt.load()) return;
    retrying = true;
  }
  std::lock_guard lock(s->Lock);
  if (retrying) {
    // Decided again under the lock: another append or a refresh may have
    // come first.
    if (gFileLogging.load()) {
      retrying = false;
    } else if (!gFileOffByFailure.load() || LogClock() < gFileRetryAt.load()) {
      return;
    } else {
      // The file or its folder may have gone during the pause, so this try may create the file.
      s->Reopen = true;
    }
  }
  try {
    AppendOnce(*s, message);
  } catch (...) {
    try {
      // The first try may have failed just because the file was deleted or moved meanwhile; the
      // second one may create it. If that fails too, the message is dropped and the file pauses
      // for the retry interval, so that later messages do not each pay for two failing tries.
      s->Reopen = true;
      AppendOnce(*s, message);
    } catch (...) {
      gFileRetryAt.store(LogClock() + RetryIntervalMs());
      gFileOffByFailure.store(true);
      gFileLogging.store(false);
      return;
    }
  }
  // File logging goes on again only after a real write has succeeded. Until then other threads
  // keep returning at the early test.
  if (retrying) {
    gFileOffByFailure.store(false);
    gFileLogging.store(true);
  }
}

// Null puts the steady clock back. The retry times are values of this clock, so after a change
// they are compared with the new one.
void ZtSetLogClock(Int64 (*clock)()) { gLogClock.store(clock ? clock : &SteadyMilliseconds); }

TZtLogFileSettings ZtGetLogFileSettings() {
  TZtLogFileSettings r;
  TFileLockScope lock;
  if (TLogFileState* s = lock.State()) {
    r.LogsDirectory = s->LogsDirectory;
    r.FileName = s->FileName;
    r.FileNameFormat = s->FileNameFormat;
    r.FileNameStamp = s->FileNameStamp;
    r.FileTime = s->FileTime;
  }
  r.FileLogging = gFileLogging.load();
  r.RefreshConfigurationInterval = gRefreshInterval.load();
  r.MaxLogSize = gMaxLogSize.load();
  r.MaxLogFileParts = gMaxLogFileParts.load();
  r.TextIndent = gTextIndent.load();
  return r;
}

String ZtLogFilePath() {
  TFileLockScope lock;
  TLogFileState* s = lock.State();
  return s ? s->LogsDirectory + s->FileName : String();
}

String ZtLogConfigurationFile() { return ConfigurationFileName(); }

void ZtSetLogConfigurationFile(StringView fileName) {
  std::lock_guard lk(gSettingsLock);
  gConfigFileOverride = String(fileName);
}

String ZtDefaultLogsDirectory() {
  {
    std::lock_guard lk(gSettingsLock);
    if (!gDefaultDirOverride.empty()) return gDefaultDirOverride;
  }
  // The per-user state folder, made (0700) when missing.
  const String state = XdgFolder(u"XDG_STATE_HOME", u".local/state");
  if (!state.empty()) {
    const std::string base = StringToUtf8(state);
    const std::string dir = base + "/velto-software";
    if (!IsDirectory(state)) {
      // Make the missing folders on the way, each private.
      std::string partial;
      size_t pos = 0;
      while (pos != std::string::npos) {
        // The search starts behind the last slash found, so the leading one is skipped.
        // "/home/u/.local/state" yields "/home", "/home/u", "/home/u/.local" and at the end, with
        // npos, the whole path. Folders that exist make mkdir fail without harm.
        pos = base.find('/', pos + 1);
        partial = base.substr(0, pos);
        if (!partial.empty()) ::mkdir(partial.c_str(), 0700);
      }
    }
    ::mkdir(dir.c_str(), 0700);
    const String result = Utf8ToString(dir);
    // The folder itself is tested instead of the results of mkdir, so one that was there already
    // counts as well. If it cannot be had, the temporary folder serves.
    if (IsDirectory(result)) return result + u"/";
  }
  return ZRLSystem::GetTempDir();
}

void ZtSetDefaultLogsDirectory(StringView directory) {
  std::lock_guard lk(gSettingsLock);
  gDefaultDirOverride = String(directory);
}

IZtThreadList<TZtCustomLog*>* ZtLogRegistry() { return gRegistryRaw.load(); }

TZtCustomLog* ZtFindLog(StringView name) {
  auto* registry = gRegistryRaw.load();
  if (!registry) return nullptr;
  TZtCustomLog* found = nullptr;
  IPtr<IZtList<TZtCustomLog*>> list = registry->LockList();
  const Integer n = list->GetCount();
  for (Integer i = 0; i < n && !found; ++i)
    if (list->GetItem(i)->Name() == name) found = list->GetItem(i);
  list.Reset();
  registry->UnlockList();
  // The registry is unlocked again by now and the pointer is not owned: the caller has to know
  // that the log stays alive while it is used.
  return found;
}

// ---------------------------------------------------------------------------
// TZtLogsManager

TZtLogsManager::TZtLogsManager() = default;

TZtLogsManager::~TZtLogsManager() { StopRefreshThread(); }

void TZtLogsManager::StartRefreshThread() {
  fTimer = std::make_unique<TZtTimer>(u"Logs");
  // Starts at the 10 s minimum; the first refresh by the timer then sets the configured interval
  // through UpdateRefreshInterval.
  fTimer->SetInterval(10000);
  fTimer->StartTimer(&TZtLogsManager::RefreshTimerProc);
}

void TZtLogsManager::StopRefreshThread() {
  if (!fTimer) return;
  fTimer->Dispose();
  fTimer.reset();  // stops the thread (and waits for it)
}

void TZtLogsManager::UpdateRefreshInterval() {
  // At least 10 s; a negative value counts as below that too (it would
  // otherwise wrap round to about 49 days).
  const Int64 seconds = gRefreshInterval.load();
  Cardinal interval = seconds <= 10 ? 10000 : Cardinal(UInt64(seconds * 1000));
  // The cast keeps 32 bits, so a huge interval can come out small: 4294968 s are 4294968000 ms, of
  // which 704 remain. This second test lifts such a result to the minimum.
  if (interval < 10000) interval = 10000;
  if (fTimer && fTimer->Interval() != interval) fTimer->SetInterval(interval);
}

void TZtLogsManager::RefreshTimerProc(TObject*) {
  try {
    TZtCustomLog* log = LogLogsManager;
    if (log && log->GetActive()) log->WriteEvent(logInfo, SZtLogReadingConfiguration);
    const bool before = gFileLogging.load();
    // The empty reason makes the refresh also update the interval of this timer.
    ZtRefreshLogConfiguration(u"");
    if (log && log->GetActive()) {
      log->WriteEvent(logInfo, SZtLogConfigurationRead);
      if (!before && gFileLogging.load())
        log->WriteEventFmt(logWarning, SZtLogPathNotAccessible, {ZtGetLogFileSettings().LogsDirectory});
    }
  } catch (const abi::__forced_unwind&) {
    throw;
  } catch (...) {
  }
}

TZtLogsManager* ZtLogsManager() { return gManager.load(); }

// ---------------------------------------------------------------------------
// Unit initialisation

void InitializeZRLLogs() {
  gFileLogging.store(true);
  gFileOffByFailure.store(false);
  gFileRetryAt.store(0);
  gRotationRetryAt.store(0);
  gRotationFailureReported.store(false);
  gRefreshInterval.store(ZtLogDefaultRefreshInterval);
  gMaxLogSize.store(ZtLogDefaultMaxLogSize);
  gMaxLogFileParts.store(ZtLogDefaultMaxLogFileParts);
  gTextIndent.store(-1);
  gFileState.store(new TLogFileState, std::memory_order_release);
  // Needs the state created just above, and sets the time from which all later file names take
  // their stamp until a new file is started.
  ZtStartNewLogFile();
  gRegistry = CFxCollectionsFactory<TZtCustomLog*>::NewThreadList(dupIgnore);
  // From here on logs can be constructed, since their constructor asserts this pointer.
  gRegistryRaw.store(gRegistry.get());
  gManager.store(new TZtLogsManager);
}

void ZtStartLogRefreshTimer() {
  TZtLogsManager* manager = gManager.load();
  // A second call does nothing once the timer exists, so no second refresh thread is started.
  if (!manager || manager->Timer()) return;
  // A program (or a run-time package) refreshes on a timer; a module loaded
  // as a library reads the configuration when logs are created.
  const String ext = LogExtensionOf(ModuleFileName());
  // A name without an extension, or with one of these two, counts as a program: "app" and
  // "app.exe" get the timer, "plugin.so" does not.
  if (ext.empty() || SameText(ext, u".exe") || SameText(ext, u".bpl")) manager->StartRefreshThread();
}

void FinalizeZRLLogs() {
  // The manager goes first: its destructor stops the refresh thread and waits for it, and that
  // thread uses both the registry and the file state deleted below.
  delete gManager.exchange(nullptr);
  // Cleared before the registry is released, so that a log destroyed later sees null and does not
  // reach for it.
  gRegistryRaw.store(nullptr);
  gRegistry.Reset();
  delete gFileState.exchange(nullptr, std::memory_order_acq_rel);
}

}  // namespace zt
