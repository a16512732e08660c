// The log classes with behaviour of their own, and the framework's named logs.
//
// Most named logs are plain `TZtCustomLog`s; the classes here add defaults,
// a group, extra configuration keys or operations that turn one kind of
// information into lines: the system log, the error logs with their
// exclusion lists, the debugger, profiling, window-message, object-tracking,
// stop-watch, service-timing, printer, GDI-handle and web-interface logs.
//
// This unit's initialisation creates the framework's 84 named logs in
// their fixed order (each creation re-reads the configuration for every log
// registered so far) and keeps each in a process-wide variable named after
// the log ("Log" + the name, "/" and "~" written "_"); its finalisation
// stops the refresh timer and frees the logs, members before their groups.
//
// The error log's exclusion lists are lists of whole items: a class name
// (compared upper-cased) or an error code must equal one item of the list
// (items separated by ";" or ",", blanks around an item ignored) - the code
// 11 is not excluded by "1511, 1107", and the code 0 of every wrapped
// foreign exception is excluded only when "0" is an item.
//
// Extra keys of these classes are read from [Log.N], [M:Logs], [M:N]
// and [M:Log.N] in that order (not from [Logs]), each value the default of
// the next, starting from the start value the class names.
//
// There is no GDI here: the GDI-handle log counts 0 handles (a subclass may
// count something else), so it never reports a difference by itself.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "platform/rtl/RtlGuid.h"
#include "zt/zrl/iZRLStrings.h"
#include "zt/zrl/uZRLLogs.h"

namespace zt {

class TThreadPrinter;

inline constexpr char16_t SZtLogDashes[] = u"-----";
inline constexpr char16_t SZtErrorLogExceptionFmt[] = u"%s exception";
inline constexpr char16_t SZtErrorLogMessageFmt[] = u"Message:\r\n%s";
inline constexpr char16_t SZtErrorLogCodeFmt[] = u"Code: %d";
inline constexpr char16_t ZtErrorLogDefaultExcludedClasses[] =
    u"EAbort;ZtHiddenError;EIdSocketError;EIdConnectTimeout;EIdNotASocket;EIdReadTimeout;"
    u"EDataProtection_CannotRead;EDataProtection_CannotWrite;EZtLinkBusinessObject";
inline constexpr char16_t ZtErrorLogDefaultExcludedCodes[] = u"1511, 1107";
inline constexpr char16_t ZtDebuggerDefaultLineFormat[] = u"%s {%s} %s";
inline constexpr char16_t SZtStopWatchStart[] = u"Start - Connect/Login";
inline constexpr char16_t SZtStopWatchConnect[] = u"Start - Connect: %d (mS)";
inline constexpr char16_t SZtStopWatchLogin[] = u"Start - Login: %d (mS)";
inline constexpr char16_t SZtStopWatchShellClick[] = u"ShellClick - SiteUp: %s";
inline constexpr char16_t SZtStopWatchSiteUp[] = u"ShellClick - SiteUp %s: %d (mS)";
inline constexpr char16_t SZtPrintIndexIn[] = u"nastavuji printer index %d";
inline constexpr char16_t SZtPrintIndexOut[] = u"nastaven printer index %d";
inline constexpr char16_t SZtPrintSetPrinter[] =
    u"SetPrinter parameters: Device: \"%s\" Driver: \"%s\" Port: \"%s\" DeviceMode: \"%d\"";
inline constexpr char16_t SZtPrintIndex[] = u"PrinterIndex = %d%s";
inline constexpr char16_t SZtPrintDeviceMode[] = u"DeviceMode = %d%s";
inline constexpr char16_t SZtPrintDriver[] = u"Driver = %s%s";
inline constexpr char16_t SZtPrintDevice[] = u"Device = %s%s";
inline constexpr char16_t SZtPrintPort[] = u"Port   = %s%s";
inline constexpr char16_t SZtPrintIndexOutOfRange[] =
    u"PrinterIndex je mimo rozsah, Printers.Count = %d%s";
inline constexpr char16_t SZtPrintInfoError[] = u"Vyjímka během GetPrinterInfo: ";
inline constexpr char16_t SZtGDIHandlesChangedInfo[] =
    u"%3:s - number of gdi handles changed from %0:d to %1:d (%2:s)";
inline constexpr char16_t SZtGDIHandlesChanged[] =
    u"Number of gdi handles changed from %0:d to %1:d (%2:s)";
inline constexpr char16_t SZtWebAPISecurityFmt[] =
    u"Security condition: Field %0:s(%1:s), Allowed IDs: %2:s";
inline constexpr char16_t SZtWebAPISecurityNoIDs[] = u"!!! empty can cause to show no records !!!";

// --- simple classes -------------------------------------------------------------

// The fallback of every other log; it has none itself.
class TZtSysLog : public TZtCustomLog {
 public:
  using TZtCustomLog::TZtCustomLog;
  TZtLogLevel DefaultLevel() const override { return logWarning; }
  TZtCustomLog* FallbackLog() const override { return nullptr; }
};

class TZtServerLog : public TZtCustomLog {
 public:
  using TZtCustomLog::TZtCustomLog;
  bool GetEnabled() const override { return TZtCustomLog::GetEnabled(); }
};

class TZtClientLog : public TZtCustomLog {
 public:
  using TZtCustomLog::TZtCustomLog;
};

class TZtRestoreDataLog : public TZtClientLog {
 public:
  using TZtClientLog::TZtClientLog;
  TZtLogLevel DefaultLevel() const override { return logInfo; }
};

class TZtUpdateDataLog : public TZtClientLog {
 public:
  using TZtClientLog::TZtClientLog;
  TZtLogLevel DefaultLevel() const override { return logInfo; }
};

class TZtOracleLog : public TZtCustomLog {
 public:
  using TZtCustomLog::TZtCustomLog;
  TZtLogTargets DefaultTargets() const override { return ZtLogTarget(ltMemory); }
};

// The log of the refresh timer.
class TZtLogsManagerLog : public TZtCustomLog {
 public:
  using TZtCustomLog::TZtCustomLog;
};

class TZtVeltoDataProtectionReportExportErrorLog : public TZtCustomLog {
 public:
  using TZtCustomLog::TZtCustomLog;
};

// --- the debugger log ---------------------------------------------------------------

class TZtDebuggerLog : public TZtCustomLog {
 public:
  TZtDebuggerLog(String name, bool canReadConfiguration);
  ~TZtDebuggerLog() override;

  // Adds Sections and DebuggerLineFormat. A changed Sections value empties
  // the list; "*" enables every identifier, anything else is taken apart at
  // ";". An unchanged value leaves the list alone.
  void ReadConfiguration(const TCustomIniFile* ini) override;
  // Every section enabled, or the identifier is in the list (ignoring case).
  bool IsDebuggerEnabled(StringView debuggerId) const;
  // WriteEventAndData(logDebug, Format(DebuggerLineFormat, [msgType,
  // debuggerId, text]), data, dataSize).
  void WriteDebuggerEvent(StringView debuggerId, StringView msgType, StringView text,
                          const void* data, Integer dataSize);

  // A copy of the section list, sorted.
  std::vector<String> Sections() const;
  String DebuggerLineFormat() const;
  bool AllSectionsEnabled() const;

 private:
  mutable std::mutex fLock;  // guards the fields below
  TStringList* fSections;
  bool fAllSectionsEnabled = false;
  String fOldSections;
  String fDebuggerLineFormat = ZtDebuggerDefaultLineFormat;
};

// --- the profiling log ----------------------------------------------------------------

class TZtProfilingLog : public TZtCustomLog {
 public:
  using TZtCustomLog::TZtCustomLog;

  // Adds Threshold (60000) and SQLOutputLength (20).
  void ReadConfiguration(const TCustomIniFile* ini) override;
  // One line: the time as 10 digits, the packed class GUID, with an action
  // code other than -1 "O"/"C" and the code in two columns, and the text cut
  // to SQLOutputLength characters (when positive) with CR LF made a blank.
  void WriteProfileEvent(TZtLogLevel level, StringView text, Cardinal time, const TGUID& classId,
                         Integer actionCode, bool isObjectAction);

  // Read by the code that profiles; the log itself does not use it.
  Cardinal Threshold() const { return fThreshold.load(); }
  void SetThreshold(Cardinal value) { fThreshold.store(value); }
  Integer SQLOutputLength() const { return fSQLOutputLength.load(); }
  void SetSQLOutputLength(Integer value) { fSQLOutputLength.store(value); }

 private:
  std::atomic<Cardinal> fThreshold{0};
  std::atomic<Integer> fSQLOutputLength{0};
};

// --- the error logs ---------------------------------------------------------------------

class TZtErrorLog : public TZtCustomLog {
 public:
  // The exclusion lists start with their default values.
  TZtErrorLog(String name, bool canReadConfiguration);

  TZtLogLevel DefaultLevel() const override { return logDebug; }
  // Adds ExcludedExceptionClasses (upper-cased after reading) and
  // ExcludedZtErrorCodes.
  void ReadConfiguration(const TCustomIniFile* ini) override;
  // Writes the exception at logError through the write operations (Active
  // is not tested: callers test it): "%s exception", "-----", "Message:
  // \r\n%s", for an exception of exactly the class ZtError "Code: %d",
  // NoOpHook, "-----" and an empty line. Nothing for null or an excluded
  // exception (see the unit comment). Never raises.
  void LogException(const Exception* e);
  // LogException of the exception being handled (call inside a catch).
  void LogCurrentException();
  // Whether `e` is excluded by the two lists.
  bool IsExcluded(const Exception& e) const;

  String ExcludedExceptionClasses() const;
  void SetExcludedExceptionClasses(StringView value);
  String ExcludedZtErrorCodes() const;
  void SetExcludedZtErrorCodes(StringView value);

 protected:
  // Lines a subclass adds inside an entry; empty here.
  virtual void NoOpHook(const Exception& e) {}

 private:
  static std::vector<String> Items(StringView list);

  mutable std::mutex fLock;  // guards the lists
  String fExcludedExceptionClasses;
  String fExcludedZtErrorCodes;
  std::vector<String> fClassItems;
  std::vector<String> fCodeItems;
};

class TZtFailedQueriesLog : public TZtErrorLog {
 public:
  using TZtErrorLog::TZtErrorLog;
  TZtLogLevel DefaultLevel() const override { return logError; }
};

// --- the window-message log ----------------------------------------------------------

class TZtWinMsgLog : public TZtCustomLog {
 public:
  using TZtCustomLog::TZtCustomLog;

  // Adds SourceContain, MinWinMsg and MaxWinMsg (all empty/0 at start).
  void ReadConfiguration(const TCustomIniFile* ini) override;
  // Skips a message below MinWinMsg or above MaxWinMsg (each when not 0),
  // or whose text lacks SourceContain (case-sensitive; when not empty).
  void WriteWndMessage(StringView text, const TMessage& m, TZtLogLevel level) override;

  void SetFilter(Cardinal msgMin, Cardinal msgMax, StringView sourceContain);

 private:
  mutable std::mutex fLock;
  Cardinal fMsgMin = 0;
  Cardinal fMsgMax = 0;
  String fSourceContain;
};

// --- object tracking ------------------------------------------------------------------

class TZtObjectTrackingLog : public TZtCustomLog {
 public:
  using TZtCustomLog::TZtCustomLog;
  // "create [<owner class>.]<class> @<address>"; nothing for null.
  void WriteCreate(TZtLogLevel level, const TObject* object, const TObject* owner);
  // The same with "destroy ".
  void WriteDestroy(TZtLogLevel level, const TObject* object, const TObject* owner);

 private:
  void WriteTracking(StringView verb, TZtLogLevel level, const TObject* object, const TObject* owner);
};

// --- the start-up stop watch ------------------------------------------------------------

// Each operation works only while the log's own switch is on; every line is
// at logDebug; ticks are 32-bit milliseconds.
class TZtStopWatchLog : public TZtCustomLog {
 public:
  using TZtCustomLog::TZtCustomLog;
  void AfterUnitInitialization();
  void BeforeConnectonDialog();
  void BeforeLoginDialog();
  void AfterShellClick(StringView caption);
  void AfterShowSite(StringView className);

 private:
  std::atomic<Cardinal> fStartGx{0};
  std::atomic<Cardinal> fStartSite{0};
};

// --- service timing ---------------------------------------------------------------------

struct TZtLogWatchRec {
  Cardinal Start = 0;
  Cardinal LastStop = 0;
};

class TZtSCMLog : public TZtCustomLog {
 public:
  using TZtCustomLog::TZtCustomLog;
  // " >> <elapsed 0> || "
  void StartWatch(TZtLogWatchRec& watch);
  // " || <elapsed> || <text>"
  void MeanTime(TZtLogWatchRec& watch, StringView text);
  // " || <elapsed> << "
  void StopWatch(TZtLogWatchRec& watch);
  // "%4d:%s:%s.%s": hours in four columns, minutes and seconds in two
  // digits, milliseconds in three ("   1:02:03.004" for 3723004).
  static String ElapsedText(Cardinal ms);
};

// --- printer texts ---------------------------------------------------------------------

// Builds texts; the caller writes them.
class TZtPrintLog : public TZtCustomLog {
 public:
  using TZtCustomLog::TZtCustomLog;
  static String FormatPrinterIndexIn(Integer index, StringView remark);
  static String FormatPrinterIndexOut(const TThreadPrinter* printer);
  static String FormatSetPrinterInfo(StringView device, StringView driver, StringView port,
                                     NativeUInt deviceMode, StringView remark);
  // The index, and the selected printer's device, driver, port and device
  // mode (here: its name, no driver, no port, no device mode), or the
  // out-of-range line; a failure on the way ends the text with its message.
  static String GetPrinterInfo(const TThreadPrinter* printer);
};

// --- GDI handles -------------------------------------------------------------------------

class TZtGDIHandlesLog : public TZtCustomLog {
 public:
  using TZtCustomLog::TZtCustomLog;
  // An active log counts the handles around `proc` (also when it raises;
  // the exception goes on after the line) and writes a warning when the
  // count changed.
  void LogDifference(const std::function<void()>& proc, StringView info);

 protected:
  // The process's count of GDI objects: none here.
  virtual Cardinal GdiObjectCount() { return 0; }
};

// --- logs that join a group ----------------------------------------------------------------

// Joins "WindowsInfo~TaskGroup" after its creation, then refreshes once more.
class TZtWindowsInfoLog : public TZtCustomLog {
 public:
  using TZtCustomLog::TZtCustomLog;
  void AfterConstruction() override;
};

// Each joins its group before the first configuration read.
class TZtUnusedNumbersLog : public TZtCustomLog {
 public:
  TZtUnusedNumbersLog(String name, bool canReadConfiguration);
};
class TZtVeltoBILog : public TZtCustomLog {
 public:
  TZtVeltoBILog(String name, bool canReadConfiguration);
};
class TZtNPSLog : public TZtCustomLog {
 public:
  TZtNPSLog(String name, bool canReadConfiguration);
};
class TZtBusinessRollLog : public TZtCustomLog {
 public:
  TZtBusinessRollLog(String name, bool canReadConfiguration);
};
class TZtDatasetLog : public TZtCustomLog {
 public:
  TZtDatasetLog(String name, bool canReadConfiguration);
};

class TZtWebAPIMonitoringLog : public TZtCustomLog {
 public:
  TZtWebAPIMonitoringLog(String name, bool canReadConfiguration);
};

class TZtWebAPIMonitoringProfilingLog : public TZtWebAPIMonitoringLog {
 public:
  using TZtWebAPIMonitoringLog::TZtWebAPIMonitoringLog;
  // Adds Threshold (0).
  void ReadConfiguration(const TCustomIniFile* ini) override;
  Cardinal Threshold() const { return fThreshold.load(); }

 private:
  std::atomic<Cardinal> fThreshold{0};
};

class TZtWebAPISecurityLog : public TZtWebAPIMonitoringLog {
 public:
  using TZtWebAPIMonitoringLog::TZtWebAPIMonitoringLog;
  // When the level admits `level`: "Security condition: Field %0:s(%1:s),
  // Allowed IDs: %2:s" with the ids joined by "," (or the warning text when
  // there are none).
  void FilterSecurityObjects(TZtLogLevel level, StringView name, StringView description,
                             IZtListString* oids);
};

// --- the named logs --------------------------------------------------------------------------

// LogSysLog and LogLogsManager are declared in uZRLLogs.h.
extern TZtClientLog* LogProxy;
extern TZtDebuggerLog* LogDebugger;
extern TZtServerLog* LogGenOID;
extern TZtServerLog* LogPersistChannel;
extern TZtServerLog* LogServerSocket;
extern TZtCustomLog* LogTCP;
extern TZtCustomLog* LogPersistActionChannel;
extern TZtCustomLog* LogDynSqlPstAct;
extern TZtGroupLog* LogSQL;
extern TZtCustomLog* LogPersistLoad;
extern TZtCustomLog* LogPersistCount;
extern TZtCustomLog* LogPersistTest;
extern TZtCustomLog* LogPersistInsert;
extern TZtCustomLog* LogPersistUpdate;
extern TZtCustomLog* LogPersistDelete;
extern TZtCustomLog* LogPersistActionRead;
extern TZtCustomLog* LogPersistActionWrite;
extern TZtProfilingLog* LogProfilingSQL;
extern TZtCustomLog* LogNonNativeClients;
extern TZtCustomLog* LogPVSCommunications;
extern TZtGroupLog* LogAS_TaskGroup;
extern TZtRestoreDataLog* LogRestoreData;
extern TZtOracleLog* LogOracle;
extern TZtCustomLog* LogScripting;
extern TZtCustomLog* LogARCScripting;
extern TZtUpdateDataLog* LogUpdateData;
extern TZtWinMsgLog* LogWinMsg;
extern TZtObjectTrackingLog* LogObjectTracking;
extern TZtCustomLog* LogModalWindows;
extern TZtStopWatchLog* LogStopWatch;
extern TZtCustomLog* LogBOOperation;
extern TZtSCMLog* LogSCM;
extern TZtCustomLog* LogEmail;
extern TZtCustomLog* LogAccPreset;
extern TZtCustomLog* LogDigSec;
extern TZtCustomLog* LogFastSearch;
extern TZtCustomLog* LogAuthentication;
extern TZtFailedQueriesLog* LogFailedQueries;
extern TZtPrintLog* LogPrint;
extern TZtCustomLog* LogPhoneDrivers;
extern TZtCustomLog* LogStyles;
extern TZtCustomLog* LogGridPaintMsg;
extern TZtCustomLog* LogSiteOperation;
extern TZtCustomLog* LogAfterSave;
extern TZtCustomLog* LogPLMValuation;
extern TZtGroupLog* LogWindowsInfo_TaskGroup;
extern TZtWindowsInfoLog* LogWindowsInfo;
extern TZtWindowsInfoLog* LogZOrderInfo;
extern TZtGroupLog* LogAppServer;
extern TZtCustomLog* LogVeltoHelp;
extern TZtCustomLog* LogHTTP;
extern TZtCustomLog* LogHTTPProxy;
extern TZtGroupLog* LogVeltoBI_Group;
extern TZtVeltoBILog* LogVeltoBI;
extern TZtGroupLog* LogUnusedNumbers;
extern TZtUnusedNumbersLog* LogUnusedNumbers_Cleaner;
extern TZtUnusedNumbersLog* LogUnusedNumbers_Cleaner_Threads;
extern TZtUnusedNumbersLog* LogUnusedNumbers_Server;
extern TZtUnusedNumbersLog* LogUnusedNumbers_Client;
extern TZtGroupLog* LogNPS_Group;
extern TZtNPSLog* LogNPS;
extern TZtGroupLog* LogDataProtection_Group;
extern TZtVeltoDataProtectionReportExportErrorLog* LogDataProtectionReportExport;
extern TZtCustomLog* LogBlobBusinessObject;
extern TZtCustomLog* LogCRPPlan;
extern TZtCustomLog* LogProduction;
extern TZtGroupLog* LogRolls_Group;
extern TZtBusinessRollLog* LogRollOperation;
extern TZtGroupLog* LogDataSets_Group;
extern TZtGroupLog* LogWA_Group;
extern TZtGroupLog* LogWA_Monitoring;
extern TZtWebAPIMonitoringLog* LogWA_RESTApplication_Memory;
extern TZtWebAPIMonitoringProfilingLog* LogWA_RESTApplication_ProfilingRequest;
extern TZtWebAPIMonitoringLog* LogWA_RESTApplication_Pool;
extern TZtWebAPISecurityLog* LogWA_RESTApplication_Security;
extern TZtCustomLog* LogExceptionHooked;
extern TZtCustomLog* LogObjectSpace;
extern TZtCustomLog* LogStoreDoc;
extern TZtCustomLog* LogWageCalculator;
extern TZtCustomLog* LogEDI;
extern TZtGDIHandlesLog* LogGDIHandles;
extern TZtCustomLog* LogHeaderAndRowsAmounts;

// Unit initialisation (creates the named logs, then starts the refresh timer
// of a program) / finalisation (stops the refresh timer, frees the logs in
// reverse order of creation).
void InitializeZRLSpecialLogs();
void FinalizeZRLSpecialLogs();

}  // namespace zt
