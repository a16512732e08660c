// The named logs, their configuration and the one log file they share.
//
// A named log (`TZtCustomLog`) decides for each event whether it is written,
// turns it into one line - time stamp, level, writing thread, log name, text
// - and sends the line to its targets: the shared log file, the calling
// thread's in-memory buffer (iZRLMonitor.h) and the debugger output. Every
// log registers itself in one process-wide registry; all of them are
// configured from the logging sections of the INI file "ZANTOR.CFG" in the
// module's folder, and only when that file has both a [Client] and a
// [Server] section. Callers mostly write through `CFxLog`, naming one of
// nine event kinds, which map onto seven levels (0,1,2,3,4,4,4,5,6).
//
// Diagnostics never raise: a text whose formatting fails is written followed
// by " (FmtError!)", any failure while a line is formatted or written ends
// in `HandleWriteError`, and failures of the log file are swallowed (after
// one retry the file target is off until the next configuration read).
//
// Cost: an event below a log's level costs a few atomic loads behind the
// switch and level getters - no formatting, no lock, no allocation (the
// format arguments are passed as a view, `TZtLogArgs`). Each written line opens, appends to and closes the
// file under the one log-file lock; nothing is buffered.
//
// Locks: the log-file lock (re-entrant) serialises every append, rotation
// and change of the file's folder, name and formats; the registry of logs
// has its own lock, taken for a configuration walk; the buffers sit behind
// the buffer registry's multi-reader, exclusive-writer lock. An append never
// takes the registry lock, so the locks are never taken in opposite orders.
// A log's settings are atomics (the two formats one immutable record swapped
// whole), so a configuration read never tears what a writer sees, and a read
// computes every setting first and stores each once: a log that stays on
// never reads as off in between.
//
// The file: "<LogsDirectory><file name>", the name from the format
// "%s %s %s %s %s.log" (file time, host program, process id, machine,
// system identification); created with mode 0600, never through a symbolic
// link, and only as a regular file of this user. When it is found larger than
// MaxLogSize at an append, it is rotated into ".1" .. ".<MaxLogFileParts>".
// Without a configured folder the per-user state folder is used
// ($XDG_STATE_HOME/velto-software, or ~/.local/state/velto-software, made
// with mode 0700), or the temporary folder when there is no home folder.
//
// Creation: a log's constructor checks the name; `NewObject` then runs
// `AfterConstruction`, which registers the log and runs the configuration
// refresh, so the read already reaches the most derived class's operations.
// Create logs with NewObject and free them with FreeObject (or delete).
//
// The refresh timer thread "Logs" runs only when the module's own file has
// the extension ".exe", ".bpl" or none (a program); a module loaded as a
// shared library reads the configuration only when a log is created.
#pragma once

#include <atomic>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlIniFiles.h"
#include "platform/rtl/RtlObject.h"
#include "platform/rtl/RtlTypes.h"
#include "zt/zrl/iGenericsCollections.h"

namespace zt {

class TZtTimer;

// --- texts ------------------------------------------------------------------
inline constexpr char16_t SZtLogEnter[] = u"-->";
inline constexpr char16_t SZtLogLeave[] = u"<--";
inline constexpr char16_t SZtLogLeaveFmt[] = u"<-- (%s)";
inline constexpr char16_t SZtLogBrackets[] = u"()";
inline constexpr char16_t SZtLogEmptyText[] = u"";
inline constexpr char16_t SZtLogFmtError[] = u" (FmtError!)";
inline constexpr char16_t SZtLogWriteExceptionFmt[] = u"Error in %s (%s):\r\n%s";
inline constexpr char16_t SZtLogWriteExceptionError[] = u"WriteException Internal Error.";
inline constexpr char16_t SZtLogWndMessageFmt[] = u"%s M-$%x(%d) LP-%d WP-%d Res-%d";
inline constexpr char16_t SZtLogThreadEnded[] = u"Thread %s has ended!";
inline constexpr char16_t SZtLogReadingConfiguration[] = u"Reading configuration...";
inline constexpr char16_t SZtLogConfigurationRead[] = u"Configuration was read.";
inline constexpr char16_t SZtLogPathNotAccessible[] =
    u"LogsPath %0:s was not accessible up till now, part of log could be missing";

inline constexpr char16_t ZtLogDefaultStampFormat[] = u"dd.mm.yyyy hh:nn:ss.zzz";
inline constexpr char16_t ZtLogDefaultLineFormat[] = u"%s [%s] %s (%s)";
inline constexpr char16_t ZtLogDefaultFileNameFormat[] = u"%s %s %s %s %s.log";
inline constexpr char16_t ZtLogDefaultFileNameStamp[] = u"yy-mm-dd hh-nn-ss-zzz";
inline constexpr char16_t ZtLogConfigurationFileName[] = u"ZANTOR.CFG";
inline constexpr Integer ZtLogDefaultMaxLogSize = 1073741824;
inline constexpr Integer ZtLogDefaultMaxLogFileParts = 5;
inline constexpr Integer ZtLogDefaultRefreshInterval = 60;

// --- levels, kinds and targets ------------------------------------------------

// A lower number is more important; a log at level L writes levels 0..L.
enum TZtLogLevel : Byte {
  logSystem = 0,
  logCritical = 1,
  logError = 2,
  logWarning = 3,
  logNotice = 4,
  logInfo = 5,
  logDebug = 6,
};

// The kinds of event callers name.
enum TZtFineLogLevel : Byte {
  llSystem = 0,
  llCritical = 1,
  llException = 2,
  llWarning = 3,
  llEnter = 4,
  llLeave = 5,
  llSeriousText = 6,
  llText = 7,
  llDebug = 8,
};

// The level each kind is written at.
inline constexpr TZtLogLevel ZtFineLogLevelMap[9] = {logSystem, logCritical, logError,
                                                     logWarning, logNotice, logNotice,
                                                     logNotice, logInfo, logDebug};
inline constexpr TZtLogLevel ZtLogLevelOf(TZtFineLogLevel kind) {
  return Byte(kind) < 9 ? ZtFineLogLevelMap[Byte(kind)] : logDebug;
}

enum TZtLogTarget : Byte { ltFile = 0, ltMemory = 1, ltDebugString = 2 };
// A set of targets: bit 0 file, bit 1 memory, bit 2 debugger output.
using TZtLogTargets = Byte;
inline constexpr TZtLogTargets ZtLogTarget(TZtLogTarget t) { return TZtLogTargets(1u << t); }
inline constexpr bool ZtHasTarget(TZtLogTargets set, TZtLogTarget t) {
  return (set & ZtLogTarget(t)) != 0;
}

// The platform's window message record.
struct TMessage {
  Cardinal Msg = 0;
  NativeUInt WParam = 0;
  NativeInt LParam = 0;
  NativeInt Result = 0;
};

// Format arguments as a view: built from a braced list ({a, b}) or a
// TVarRecs vector, without copying. Valid for the call it is passed to.
class TZtLogArgs {
 public:
  TZtLogArgs() = default;
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winit-list-lifetime"
#endif
  // The list's array lives until the end of the call's full expression.
  TZtLogArgs(std::initializer_list<TVarRec> args) : fData(args.begin()), fSize(args.size()) {}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
  TZtLogArgs(const TVarRecs& args) : fData(args.data()), fSize(args.size()) {}
  TVarRecs ToVector() const { return TVarRecs(fData, fData + fSize); }
  size_t size() const { return fSize; }

 private:
  const TVarRec* fData = nullptr;
  size_t fSize = 0;
};

// `format` filled with `args`; when that raises, `format` + " (FmtError!)".
String ZtLogSafeFormat(StringView format, TZtLogArgs args);

// --- the abstract log -----------------------------------------------------------

class TZtMonitorLog : public TObject {
 public:
  // Active: GetEnabled here; a configurable log adds its group's switch.
  virtual bool GetActive() const;
  virtual TZtLogLevel GetLevel() const;
  virtual void SetLevel(TZtLogLevel value);
  virtual bool GetEnabled() const;
  virtual void SetEnabled(bool value);

  virtual void WriteEvent(TZtLogLevel level, StringView text) = 0;
  virtual void WriteEventFmt(TZtLogLevel level, StringView text, TZtLogArgs params) = 0;
  // `dataSize` UTF-16 characters at `data` as a second message.
  virtual void WriteEventAndData(TZtLogLevel level, StringView text, const void* data,
                                 Integer dataSize) = 0;
  virtual void WriteEventAndData(TZtLogLevel level, StringView text, StringView data) = 0;
  virtual void WriteEventAndDataFmt(TZtLogLevel level, StringView text, TZtLogArgs params,
                                    const void* data, Integer dataSize) = 0;
  virtual void WriteEventAndDataFmt(TZtLogLevel level, StringView text, TZtLogArgs params,
                                    StringView data) = 0;
  virtual void WriteException(StringView text, const Exception& e, TZtLogLevel level) = 0;
  virtual void WriteExceptionFmt(StringView text, TZtLogArgs params, const Exception& e,
                                 TZtLogLevel level) = 0;
  virtual void WriteWndMessage(StringView text, const TMessage& m, TZtLogLevel level) = 0;
  virtual void WriteWndMessageFmt(StringView text, TZtLogArgs params, const TMessage& m,
                                  TZtLogLevel level) = 0;
  virtual void EnterSection(StringView text, TZtLogLevel level) = 0;
  virtual void EnterSection(StringView text, TZtLogArgs params, TZtLogLevel level) = 0;
  virtual void LeaveSection(StringView text, TZtLogLevel level) = 0;
  virtual void LeaveSection(StringView text, TZtLogArgs params, TZtLogLevel level) = 0;

  bool Active() const { return GetActive(); }
  TZtLogLevel Level() const { return GetLevel(); }

  // SetEnabled(False).
  void InternalDisable() { SetEnabled(false); }

 protected:
  std::atomic<Byte> fLevel{logSystem};
  std::atomic<bool> fEnabled{false};
};

// --- the configurable named log -------------------------------------------------

class TZtCustomLog : public TZtMonitorLog {
 public:
  // An empty name, or one holding "." or ":", and a missing registry are
  // assertion failures. Registration and the configuration refresh follow
  // in AfterConstruction (create with NewObject).
  TZtCustomLog(String name, bool canReadConfiguration);
  // Leaves the registry (when it still exists). Group membership is not
  // undone: a group must outlive its members.
  ~TZtCustomLog() override;

  // Registers the log, then ZtRefreshLogConfiguration(Name).
  void AfterConstruction() override;
  // Leaves the registry before the derived parts are gone.
  void BeforeDestruction() override;

  // Group rules: active when (no group, or the group is active) and the own
  // switch is on; the level is the group's while the group is active.
  bool GetActive() const override;
  TZtLogLevel GetLevel() const override;

  // The write operations test the level only (not Active).
  void WriteEvent(TZtLogLevel level, StringView text) override;
  void WriteEventFmt(TZtLogLevel level, StringView text, TZtLogArgs params) override;
  // Holds the log-file lock over both messages, so no other line comes
  // between them. The data gets CR LF appended unless it ends with one.
  void WriteEventAndData(TZtLogLevel level, StringView text, const void* data,
                         Integer dataSize) override;
  void WriteEventAndData(TZtLogLevel level, StringView text, StringView data) override;
  void WriteEventAndDataFmt(TZtLogLevel level, StringView text, TZtLogArgs params,
                            const void* data, Integer dataSize) override;
  void WriteEventAndDataFmt(TZtLogLevel level, StringView text, TZtLogArgs params,
                            StringView data) override;
  void WriteException(StringView text, const Exception& e, TZtLogLevel level) override;
  void WriteExceptionFmt(StringView text, TZtLogArgs params, const Exception& e,
                         TZtLogLevel level) override;
  void WriteWndMessage(StringView text, const TMessage& m, TZtLogLevel level) override;
  void WriteWndMessageFmt(StringView text, TZtLogArgs params, const TMessage& m,
                          TZtLogLevel level) override;
  void EnterSection(StringView text, TZtLogLevel level) override;
  void EnterSection(StringView text, TZtLogArgs params, TZtLogLevel level) override;
  void LeaveSection(StringView text, TZtLogLevel level) override;
  void LeaveSection(StringView text, TZtLogArgs params, TZtLogLevel level) override;

  // The line without its terminator (head by the line format, then the
  // text, aligned at TextIndent when that is 0 or more).
  virtual String FormatLine(TDateTime time, TZtLogLevel level, StringView text);
  // Receives every exception raised while a line is formatted or written;
  // empty: such exceptions end here.
  virtual void HandleWriteError(const Exception& e);
  // Reads this log's settings; subclasses read more keys after these.
  virtual void ReadConfiguration(const TCustomIniFile* ini);
  virtual TZtLogLevel DefaultLevel() const { return logSystem; }
  // Memory, then file, then debugger output, as the targets say.
  virtual void WriteToTargets(StringView message);
  virtual TZtLogTargets DefaultTargets() const { return ZtLogTarget(ltFile); }
  virtual Integer DefaultMemoryMaxLogCount() const { return 50; }
  // The log that takes this log's serious events while it is inactive:
  // "SysLog" here.
  virtual TZtCustomLog* FallbackLog() const;
  // SetEnabled(True), SetLevel(logDebug).
  virtual void InitInternalLog();

  // The event operations: write with the kinds llSystem .. llDebug by the
  // event rules (the fallback log takes levels 0-2 of an inactive log).
  void SystemEvent(StringView text);
  void SystemEvent(StringView text, TZtLogArgs params);
  void CriticalEvent(StringView text);
  void CriticalEvent(StringView text, TZtLogArgs params);
  void ExceptionEvent(StringView text);
  void ExceptionEvent(StringView text, TZtLogArgs params);
  void WarningEvent(StringView text);
  void WarningEvent(StringView text, TZtLogArgs params);
  void EnterSectionEvent(StringView text);
  void EnterSectionEvent(StringView text, TZtLogArgs params);
  void LeaveSectionEvent(StringView text);
  void LeaveSectionEvent(StringView text, TZtLogArgs params);
  void SeriousTextEvent(StringView text);
  void SeriousTextEvent(StringView text, TZtLogArgs params);
  void TextEvent(StringView text);
  void TextEvent(StringView text, TZtLogArgs params);
  void DebugEvent(StringView text);
  void DebugEvent(StringView text, TZtLogArgs params);

  // Makes `log` this log's group; reads no configuration.
  void SetSuperiorLog(TZtCustomLog* log) { fSupperiorLog.store(log); }
  bool HasSuperiorLog() const { return fSupperiorLog.load() != nullptr; }
  TZtCustomLog* SuperiorLog() const { return fSupperiorLog.load(); }
  // Every CR LF becomes CR LF and two spaces; with indentFirst two spaces
  // go in front; CR LF is appended.
  static String FormatText(StringView text, bool indentFirst);

  // ApplyConfiguration: `ini` must be given (assertion); reads only when the
  // log may read configuration.
  void ApplyConfiguration(const TCustomIniFile* ini);
  // Above 6: logDebug; otherwise the value's low byte.
  void ApplyLevel(Integer value);
  // Only when the own switch is on and `apps` is not "*": the switch stays
  // on exactly when one ";"-separated item names the host program (its file
  // name without folder and extension, ignoring case).
  void ApplyAllowedApps(StringView apps);

  const String& Name() const { return fName; }
  bool CanFormatText() const { return fCanFormatText.load(std::memory_order_relaxed); }
  void SetCanFormatText(bool value) { fCanFormatText.store(value); }
  bool CanReadConfiguration() const { return fCanReadConfiguration; }
  TZtLogTargets Targets() const { return fTargets.load(std::memory_order_relaxed); }
  void SetTargets(TZtLogTargets value) { fTargets.store(value); }
  Integer MemoryMaxLogCount() const { return fMemoryMaxLogCount.load(); }
  String StampFormat() const;
  String LineFormat() const;
  void SetFormats(StringView stampFormat, StringView lineFormat);

 protected:
  // The sections after [Logs] that a log reads, in order: [Log.N], [M:Logs],
  // [M:N], [M:Log.N] (N the log's name, M the machine).
  std::vector<String> LogSections() const;
  // Reads `key` through LogSections, each section's value the default of
  // the next, starting with `start` (the extra keys of special logs).
  String ReadChained(const TCustomIniFile* ini, StringView key, StringView start) const;
  Integer ReadChained(const TCustomIniFile* ini, StringView key, Integer start) const;
  // True when an event of `level` passes this log's level.
  bool LevelPasses(TZtLogLevel level) const { return Byte(GetLevel()) >= Byte(level); }
  // Runs `body`; any exception goes to HandleWriteError (never further).
  template <class F>
  void Guarded(F&& body) noexcept;
  void HandleCurrentWriteError() noexcept;

 private:
  struct TFormats {
    String StampFormat;
    String LineFormat;
    bool UsesWorkingSet = false;  // a fifth value is asked for
  };
  std::shared_ptr<const TFormats> Formats() const { return fFormats.load(); }
  void StoreFormats(String stampFormat, String lineFormat);

  std::atomic<std::shared_ptr<const TFormats>> fFormats;
  const String fName;
  std::atomic<bool> fCanFormatText{true};
  const bool fCanReadConfiguration;
  std::atomic<TZtCustomLog*> fSupperiorLog{nullptr};
  std::atomic<TZtLogTargets> fTargets{0};
  std::atomic<Integer> fMemoryMaxLogCount{0};
  bool fRegistered = false;
};

template <class F>
void TZtCustomLog::Guarded(F&& body) noexcept {
  try {
    body();
  } catch (...) {
    HandleCurrentWriteError();
  }
}

// A log that only groups others: it writes nothing (its WriteToTargets is
// an assertion failure, which the write operations swallow); its switch and
// level govern its members.
class TZtGroupLog : public TZtCustomLog {
 public:
  using TZtCustomLog::TZtCustomLog;
  void WriteToTargets(StringView message) override;
};

// --- CFxLog -------------------------------------------------------------------

struct CFxLog {
  CFxLog() = delete;

  using TGetText = std::function<String()>;

  // No log: nothing. Otherwise the event rules with "SysLog" as the
  // fallback of an inactive log (levels 0-2 only).
  static void Log(TZtCustomLog* log, TZtFineLogLevel kind, StringView text);
  // Only when the log exists, is active and its level admits the kind:
  // calls getText once and writes its text. No fallback.
  static void Log(TZtCustomLog* log, TZtFineLogLevel kind, const TGetText& getText);
  // The log must be given (assertion). The format form of the event rules,
  // with "SysLog" as the fallback.
  static void LogFmt(TZtCustomLog* log, TZtFineLogLevel kind, StringView text, TZtLogArgs params);
  // Only when the log exists and is active: LogFmt. No fallback.
  static void Log(TZtCustomLog* log, TZtFineLogLevel kind, StringView text, TZtLogArgs params);
  // An active log frames the procedure with llEnter/llLeave lines (the
  // leave line also when it raises; the exception goes on).
  static void WithLogProc(TZtCustomLog* log, StringView methodName, const std::function<void()>& proc);
  // The body of a framework thread: framed as WithLogProc, but an exception
  // of the procedure is swallowed after "Thread %s has ended!" (llCritical).
  static void ThreadProc(TZtCustomLog* log, StringView threadName, const std::function<void()>& proc);
};

// --- configuration and the log file -------------------------------------------------

// The configuration refresh: when the configuration file exists and has
// both [Client] and [Server], the file settings and then every registered
// log's settings are read again. With an empty reason (the refresh timer)
// the timer's interval follows RefreshConfigurationInterval afterwards.
// Never raises.
void ZtRefreshLogConfiguration(StringView reason);
// Takes the current time as the file time, computes the file name and sets
// the reopen flag, under the log-file lock.
void ZtStartNewLogFile();
// The file name by the file-name format (empty before the first
// configuration read). "/" never reaches the name (it becomes "_").
String ZtLogFileName();
// `text` with CR LF appended unless it ends with CR LF.
String ZtAddMissingCRLF(StringView text);
// Appends `message` to the shared log file (the file target). Never raises.
// When the file cannot be written twice in a row, file logging goes off;
// an append tries again once the refresh interval (at least 10 s) has
// passed, so a folder that is away for a moment does not silence a module
// that has no refresh timer. A rotation that fails does not hold up the
// line: it is reported once in the file and tried again after the refresh
// interval, the file growing meanwhile.
void ZtAppendToLogFile(StringView message);
// The monotonic millisecond clock of those retries; a test may put its own
// in place (null restores the real one).
void ZtSetLogClock(Int64 (*clock)());

// The process-wide file settings, as a copy.
struct TZtLogFileSettings {
  String LogsDirectory;  // with a trailing "/"; empty before the first read
  String FileName;
  String FileNameFormat;
  String FileNameStamp;
  TDateTime FileTime = 0;
  bool FileLogging = true;
  Integer RefreshConfigurationInterval = ZtLogDefaultRefreshInterval;
  Integer MaxLogSize = ZtLogDefaultMaxLogSize;
  Integer MaxLogFileParts = ZtLogDefaultMaxLogFileParts;
  Integer TextIndent = -1;
};
TZtLogFileSettings ZtGetLogFileSettings();
// LogsDirectory + the file name.
String ZtLogFilePath();

// The configuration file: the module's folder + "ZANTOR.CFG", unless a
// test named another one (an empty name restores the module's).
String ZtLogConfigurationFile();
void ZtSetLogConfigurationFile(StringView fileName);
// The folder used when the configuration names none (see the unit
// comment); a test may name another one (empty restores the rule).
String ZtDefaultLogsDirectory();
void ZtSetDefaultLogsDirectory(StringView directory);

// The registry of logs (null outside the unit's lifetime). Lock it for a
// walk (LockList/UnlockList).
IZtThreadList<TZtCustomLog*>* ZtLogRegistry();
// The registered log of that name (exact), or null.
TZtCustomLog* ZtFindLog(StringView name);
// The host program's file name without folder and extension.
String ZtHostApplicationName();

// --- the logs manager and the refresh timer ---------------------------------------

class TZtLogsManager : public TObject {
 public:
  TZtLogsManager();
  // Frees the timer, which stops its thread.
  ~TZtLogsManager() override;
  // Creates the timer "Logs" (10000 ms) and starts it with the refresh
  // procedure.
  void StartRefreshThread();
  // interval := RefreshConfigurationInterval x 1000 ms, at least 10000; set
  // on the timer when it exists and differs.
  void UpdateRefreshInterval();
  TZtTimer* Timer() const { return fTimer.get(); }
  // Stops and frees the timer (nothing when there is none).
  void StopRefreshThread();
  // The timer procedure: logs "Reading configuration...", refreshes, logs
  // "Configuration was read." and, when the file target came back, the
  // warning about the folder. Swallows every failure.
  static void RefreshTimerProc(TObject* sender);

 private:
  std::unique_ptr<TZtTimer> fTimer;
};

// The logs manager (null outside the unit's lifetime).
TZtLogsManager* ZtLogsManager();

// The two named logs this unit itself writes through; set by uZRLSpecialLogs.
extern TZtCustomLog* LogSysLog;
extern TZtCustomLog* LogLogsManager;

// Starts the refresh timer "Logs" when the module is a program (or a
// run-time package) and the timer is not running yet. uZRLSpecialLogs'
// initialisation calls it once every named log exists, so the timer thread
// never meets a log that is still being made.
void ZtStartLogRefreshTimer();

// Unit initialisation: the log-file lock, the file name, the registry and
// the logs manager. Finalisation frees them (uZRLSpecialLogs stops the timer
// and frees the logs first).
void InitializeZRLLogs();
void FinalizeZRLLogs();

}  // namespace zt
