// The log classes with behaviour of their own, and the named logs (see the header).
#include "zt/zrl/uZRLSpecialLogs.h"

#include <typeinfo>

#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlStringList.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iPerformance.h"
#include "zt/zrl/iZRLGuids.h"
#include "zt/zrl/uError.h"
#include "zt/zrl/uThreadPrinter.h"

namespace zt {

// ---------------------------------------------------------------------------
// TZtDebuggerLog

TZtDebuggerLog::TZtDebuggerLog(String name, bool canReadConfiguration)
    : TZtCustomLog(std::move(name), canReadConfiguration), fSections(new TStringList) {
  // Duplicates are dropped only while the list is sorted, so sorting and `dupIgnore` belong
  // together. With case ignored, a section configured as "Sql" also answers for the debugger id
  // "SQL".
  fSections->SetSorted(true);
  fSections->SetCaseSensitive(false);
  fSections->SetDuplicates(dupIgnore);
}

TZtDebuggerLog::~TZtDebuggerLog() { delete fSections; }

// Both settings are looked up before `fLock` is taken, so the lock covers only the change of the
// cached values that `IsDebuggerEnabled` and `WriteDebuggerEvent` read.
void TZtDebuggerLog::ReadConfiguration(const TCustomIniFile* ini) {
  TZtCustomLog::ReadConfiguration(ini);
  const String sections = ReadChained(ini, u"Sections", u"");
  const String lineFormat = ReadChained(ini, u"DebuggerLineFormat", ZtDebuggerDefaultLineFormat);
  std::lock_guard lk(fLock);
  fDebuggerLineFormat = lineFormat;
  // The section list is rebuilt only when its text changed. The line format is already stored at
  // this point, so a change of the format alone still takes effect.
  if (sections == fOldSections) return;
  fOldSections = sections;
  fAllSectionsEnabled = false;
  fSections->Clear();
  // The star counts only as the whole value. In "*;SQL" it is an ordinary entry that matches
  // nothing but a debugger id spelled "*".
  if (sections == u"*") {
    fAllSectionsEnabled = true;
    return;
  }
  // Tokens are taken off a copy until it is used up. An empty token ends the loop as well, and
  // entries behind it are not added.
  String rest = sections;
  while (!rest.empty()) {
    const String item = ZRLToken::GetToken(rest, u";");
    if (item.empty()) break;
    fSections->Add(item);
  }
}

// The lock is needed even for this plain lookup, because `ReadConfiguration` empties and refills
// the same list.
bool TZtDebuggerLog::IsDebuggerEnabled(StringView debuggerId) const {
  std::lock_guard lk(fLock);
  return fAllSectionsEnabled || fSections->IndexOf(String(debuggerId)) >= 0;
}

// Only the level is tested here, not the section list: a caller that wants the section filter asks
// `IsDebuggerEnabled` first. The line format comes from the configuration and is filled in the
// order message type, debugger id, text, so a configured format has to place its arguments in that
// order.
void TZtDebuggerLog::WriteDebuggerEvent(StringView debuggerId, StringView msgType, StringView text,
                                        const void* data, Integer dataSize) {
  if (!LevelPasses(logDebug)) return;
  const String head = ZtLogSafeFormat(DebuggerLineFormat(), {msgType, debuggerId, text});
  WriteEventAndData(logDebug, head, data, dataSize);
}

// Returns a copy made under the lock, so the caller can walk it while the configuration is read
// again.
std::vector<String> TZtDebuggerLog::Sections() const {
  std::lock_guard lk(fLock);
  return fSections->ToStringArray();
}

String TZtDebuggerLog::DebuggerLineFormat() const {
  std::lock_guard lk(fLock);
  return fDebuggerLineFormat;
}

bool TZtDebuggerLog::AllSectionsEnabled() const {
  std::lock_guard lk(fLock);
  return fAllSectionsEnabled;
}

// ---------------------------------------------------------------------------
// TZtProfilingLog

void TZtProfilingLog::ReadConfiguration(const TCustomIniFile* ini) {
  TZtCustomLog::ReadConfiguration(ini);
  // Both settings are stored atomically, so `WriteProfileEvent` can read the length without a
  // lock. The conversion to Cardinal turns a negative threshold into a very large one: -1 becomes
  // 4294967295.
  fThreshold.store(Cardinal(ReadChained(ini, u"Threshold", Integer(60000))));
  fSQLOutputLength.store(ReadChained(ini, u"SQLOutputLength", Integer(20)));
}

// Builds one line from the time, the packed class id, an optional action mark and the shortened
// text, then passes it to `WriteEvent`. The level is tested first so that a suppressed event costs
// no formatting.
void TZtProfilingLog::WriteProfileEvent(TZtLogLevel level, StringView text, Cardinal time,
                                        const TGUID& classId, Integer actionCode,
                                        bool isObjectAction) {
  if (!LevelPasses(level)) return;
  Guarded([&] {
    String t(text);
    const Integer cut = fSQLOutputLength.load();
    // The length is applied before the line breaks are folded, so it counts characters of the
    // original text. A configured value of 0 or less leaves the text whole.
    if (cut > 0 && !t.empty() && Integer(t.size()) > cut) t.resize(size_t(cut));
    // Each CR LF pair becomes one blank, which keeps the event on one line; a CR or LF standing
    // alone is left. The search goes on behind the inserted blank, so two pairs in a row give two
    // blanks.
    for (size_t pos = t.find(u"\r\n"); pos != String::npos; pos = t.find(u"\r\n", pos + 1))
      t.replace(pos, 2, u" ");
    // Pads the time to ten digits by taking the last ten characters: 12345 gives "000000000012345"
    // and then "0000012345". The largest Cardinal, 4294967295, has exactly ten digits, so no digit
    // is ever cut off.
    String digits = u"0000000000" + UIntToStr(time);
    digits = digits.substr(digits.size() - 10);
    const String packed = ZRLGuid::Pack(classId);
    String line;
    // An action code of -1 means that there is no action to name. Otherwise the code follows "O"
    // for an object action or "C" for a class action, two places wide: object action 5 gives "O
    // 5", class action 12 gives "C12".
    if (actionCode == -1)
      line = rtl::Format(u"%s %s %s", {digits, packed, t});
    else
      line = rtl::Format(u"%s %s %s%2d %s",
                         {digits, packed, isObjectAction ? u"O" : u"C", actionCode, t});
    WriteEvent(level, line);
  });
}

// ---------------------------------------------------------------------------
// TZtErrorLog

TZtErrorLog::TZtErrorLog(String name, bool canReadConfiguration)
    : TZtCustomLog(std::move(name), canReadConfiguration) {
  // The defaults go in through the setters, which also fill the parsed item lists, so `IsExcluded`
  // works before any configuration has been read.
  SetExcludedExceptionClasses(UpperCase(ZtErrorLogDefaultExcludedClasses));
  SetExcludedZtErrorCodes(ZtErrorLogDefaultExcludedCodes);
}

// Splits at both ";" and ",", trims each part, drops empty ones and converts the rest to upper
// case: " EAbort; ,EFoo" gives "EABORT" and "EFOO".
std::vector<String> TZtErrorLog::Items(StringView list) {
  std::vector<String> items;
  size_t pos = 0;
  // The bound includes `list.size()` so that an empty list takes the same path: it yields one
  // empty part, which is dropped. After the last part `pos` is size + 1, and that ends the loop.
  while (pos <= list.size()) {
    size_t end = list.find_first_of(u";,", pos);
    if (end == StringView::npos) end = list.size();
    String item = Trim(list.substr(pos, end - pos));
    if (!item.empty()) items.push_back(UpperCase(item));
    pos = end + 1;
  }
  return items;
}

void TZtErrorLog::ReadConfiguration(const TCustomIniFile* ini) {
  TZtCustomLog::ReadConfiguration(ini);
  const String classes = ReadChained(ini, u"ExcludedExceptionClasses", ZtErrorLogDefaultExcludedClasses);
  const String codes = ReadChained(ini, u"ExcludedZtErrorCodes", ZtErrorLogDefaultExcludedCodes);
  // The class names are also stored in upper case, so `ExcludedExceptionClasses` returns them that
  // way and not as they were configured.
  SetExcludedExceptionClasses(UpperCase(classes));
  SetExcludedZtErrorCodes(codes);
}

String TZtErrorLog::ExcludedExceptionClasses() const {
  std::lock_guard lk(fLock);
  return fExcludedExceptionClasses;
}

// The list is parsed before the lock is taken. The text and its parsed items are then replaced
// under one lock, so a reader never meets the text of one setting with the items of another.
void TZtErrorLog::SetExcludedExceptionClasses(StringView value) {
  auto items = Items(value);
  std::lock_guard lk(fLock);
  fExcludedExceptionClasses = String(value);
  fClassItems = std::move(items);
}

String TZtErrorLog::ExcludedZtErrorCodes() const {
  std::lock_guard lk(fLock);
  return fExcludedZtErrorCodes;
}

// Works like the setter for the classes: the text returned to callers and the items used by
// `IsExcluded` change together.
void TZtErrorLog::SetExcludedZtErrorCodes(StringView value) {
  auto items = Items(value);
  std::lock_guard lk(fLock);
  fExcludedZtErrorCodes = String(value);
  fCodeItems = std::move(items);
}

// A class is matched by its whole name without regard to case. Naming a base class therefore does
// not exclude the classes derived from it; each has to be listed.
bool TZtErrorLog::IsExcluded(const Exception& e) const {
  const String className = UpperCase(e.ClassName());
  std::lock_guard lk(fLock);
  for (const String& item : fClassItems)
    if (item == className) return true;
  // Codes count only for the class ZtError itself, not its subclasses.
  if (typeid(e) == typeid(ZtError)) {
    // Codes are compared as decimal text, so an entry "007" does not match the error code 7.
    const String code = IntToStr(static_cast<const ZtError&>(e).ErrorCode());
    for (const String& item : fCodeItems)
      if (item == code) return true;
  }
  return false;
}

// Writes a block for one exception: class name, dashes, message, the code if there is one, dashes
// and an empty line. A null or excluded exception writes nothing. What fails on the way goes to
// `HandleCurrentWriteError` and not straight to the caller, who is usually busy handling an error
// already.
void TZtErrorLog::LogException(const Exception* e) {
  if (!e || !LevelPasses(logError)) return;
  try {
    if (IsExcluded(*e)) return;
    WriteEventFmt(logError, SZtErrorLogExceptionFmt, {e->ClassName()});
    WriteEvent(logError, SZtLogDashes);
    WriteEventFmt(logError, SZtErrorLogMessageFmt, {e->Message()});
    // This is the same exact type test as in `IsExcluded`: an exception of a class derived from
    // `ZtError` gets no code line.
    if (typeid(*e) == typeid(ZtError))
      WriteEventFmt(logError, SZtErrorLogCodeFmt, {static_cast<const ZtError*>(e)->ErrorCode()});
    NoOpHook(*e);
    WriteEvent(logError, SZtLogDashes);
    WriteEvent(logError, SZtLogEmptyText);
  } catch (...) {
    // This has to be called inside the handler, since it works on the exception being handled at
    // that moment.
    HandleCurrentWriteError();
  }
}

// Meant to be called from within a catch block. `e` keeps the exception alive until `LogException`
// returns, and nothing is let out, because a new exception would take the place of the one the
// caller is handling.
void TZtErrorLog::LogCurrentException() {
  try {
    const auto e = AcquireCurrentException();
    LogException(e.get());
  } catch (...) {
  }
}

// ---------------------------------------------------------------------------
// TZtWinMsgLog

void TZtWinMsgLog::ReadConfiguration(const TCustomIniFile* ini) {
  TZtCustomLog::ReadConfiguration(ini);
  const String source = ReadChained(ini, u"SourceContain", u"");
  // A missing limit is read as 0, which `WriteWndMessage` takes as no limit on that side.
  const Cardinal msgMin = Cardinal(ReadChained(ini, u"MinWinMsg", Integer(0)));
  const Cardinal msgMax = Cardinal(ReadChained(ini, u"MaxWinMsg", Integer(0)));
  SetFilter(msgMin, msgMax, source);
}

// All three parts change under one lock, so a message is never tested against the lower limit of
// one filter and the upper limit of another.
void TZtWinMsgLog::SetFilter(Cardinal msgMin, Cardinal msgMax, StringView sourceContain) {
  std::lock_guard lk(fLock);
  fMsgMin = msgMin;
  fMsgMax = msgMax;
  fSourceContain = String(sourceContain);
}

// Lets a message through when its number lies within the limits, both included, and `text`
// contains the configured source text, with case respected. With a minimum of 256 and a maximum of
// 0, every number from 256 up passes the range test.
void TZtWinMsgLog::WriteWndMessage(StringView text, const TMessage& m, TZtLogLevel level) {
  if (!LevelPasses(level)) return;
  {
    // The inner block releases `fLock` before the base class writes, so the lock is not held
    // during output.
    std::lock_guard lk(fLock);
    if (fMsgMin != 0 && m.Msg < fMsgMin) return;
    if (fMsgMax != 0 && m.Msg > fMsgMax) return;
    if (!fSourceContain.empty() && text.find(fSourceContain) == StringView::npos) return;
  }
  TZtCustomLog::WriteWndMessage(text, m, level);
}

// ---------------------------------------------------------------------------
// TZtObjectTrackingLog

void TZtObjectTrackingLog::WriteTracking(StringView verb, TZtLogLevel level, const TObject* object,
                                         const TObject* owner) {
  // Gives a line such as "create TOwner.TChild @" followed by the address, or without the owner's
  // part when there is none. The address tells objects of one class apart and lets a destroy line
  // be paired with its create line. `object` and `owner` are asked for their class names, so both
  // must still be alive, also for `WriteDestroy`.
  if (!object || !LevelPasses(level)) return;
  Guarded([&] {
    String text(verb);
    if (owner) text += owner->ClassName() + u".";
    text += object->ClassName();
    text += u" @";
    text += rtl::Format(u"%p", {static_cast<const void*>(object)});
    WriteEvent(level, text);
  });
}

void TZtObjectTrackingLog::WriteCreate(TZtLogLevel level, const TObject* object, const TObject* owner) {
  WriteTracking(u"create ", level, object, owner);
}

void TZtObjectTrackingLog::WriteDestroy(TZtLogLevel level, const TObject* object,
                                        const TObject* owner) {
  WriteTracking(u"destroy ", level, object, owner);
}

// ---------------------------------------------------------------------------
// TZtStopWatchLog

void TZtStopWatchLog::AfterUnitInitialization() {
  if (!GetEnabled()) return;
  fStartGx.store(CFxPerformance::GetTickCount());
  WriteEvent(logDebug, SZtStopWatchStart);
}

void TZtStopWatchLog::BeforeConnectonDialog() {
  if (!GetEnabled()) return;
  WriteEventFmt(logDebug, SZtStopWatchConnect, {CFxPerformance::GetTickCount() - fStartGx.load()});
}

void TZtStopWatchLog::BeforeLoginDialog() {
  if (!GetEnabled()) return;
  WriteEventFmt(logDebug, SZtStopWatchLogin, {CFxPerformance::GetTickCount() - fStartGx.load()});
}

// Stores the start that `AfterShowSite` measures from. There is one start for the whole log, so a
// second click before the site appears replaces the first.
void TZtStopWatchLog::AfterShellClick(StringView caption) {
  if (!GetEnabled()) return;
  fStartSite.store(CFxPerformance::GetTickCount());
  WriteEventFmt(logDebug, SZtStopWatchShellClick, {caption});
}

void TZtStopWatchLog::AfterShowSite(StringView className) {
  if (!GetEnabled()) return;
  WriteEventFmt(logDebug, SZtStopWatchSiteUp,
                {className, CFxPerformance::GetTickCount() - fStartSite.load()});
}

// ---------------------------------------------------------------------------
// TZtSCMLog

String TZtSCMLog::ElapsedText(Cardinal ms) {
  const String minutes = rtl::Format(u"%.2d", {ms % 3600000u / 60000u});
  const String seconds = rtl::Format(u"%.2d", {ms % 60000u / 1000u});
  const String millis = rtl::Format(u"%.3d", {ms % 1000u});
  return rtl::Format(u"%4d:%s:%s.%s", {ms / 3600000u, minutes, seconds, millis});
}

// The watch record belongs to the caller and holds the whole state of a measurement, so several
// can run side by side. It has to be started here before `MeanTime` or `StopWatch` is called with
// it.
void TZtSCMLog::StartWatch(TZtLogWatchRec& watch) {
  watch.Start = watch.LastStop = CFxPerformance::GetTickCount();
  TextEvent(u" >> " + ElapsedText(0) + u" || ");
}

// Reports the time since the start, not since the previous reading: readings taken 100 ms and 250
// ms after the start show 100 and 250.
void TZtSCMLog::MeanTime(TZtLogWatchRec& watch, StringView text) {
  watch.LastStop = CFxPerformance::GetTickCount();
  TextEvent(u" || " + ElapsedText(watch.LastStop - watch.Start) + u" || " + String(text));
}

// `Start` is left as it is, so a further call on the same watch reports a longer time from the
// same start.
void TZtSCMLog::StopWatch(TZtLogWatchRec& watch) {
  watch.LastStop = CFxPerformance::GetTickCount();
  TextEvent(u" || " + ElapsedText(watch.LastStop - watch.Start) + u" << ");
}

// ---------------------------------------------------------------------------
// TZtPrintLog

namespace {
// The remark is put in parentheses right behind the text, with no blank between; an empty remark
// adds nothing.
String WithRemark(String text, StringView remark) {
  if (!remark.empty()) text += u"(" + String(remark) + u")";
  return text;
}
}  // namespace

String TZtPrintLog::FormatPrinterIndexIn(Integer index, StringView remark) {
  return WithRemark(rtl::Format(SZtPrintIndexIn, {index}), remark);
}

// Without a printer the index is reported as -1.
String TZtPrintLog::FormatPrinterIndexOut(const TThreadPrinter* printer) {
  return rtl::Format(SZtPrintIndexOut, {printer ? printer->GetPrinterIndex() : -1});
}

String TZtPrintLog::FormatSetPrinterInfo(StringView device, StringView driver, StringView port,
                                         NativeUInt deviceMode, StringView remark) {
  return WithRemark(rtl::Format(SZtPrintSetPrinter, {device, driver, port, Int64(deviceMode)}), remark);
}

// Collects the text piece by piece, so when an `Exception` interrupts it, the lines gathered so
// far are returned with the error message behind them. Unlike in `FormatPrinterIndexOut`,
// `printer` must not be null here.
String TZtPrintLog::GetPrinterInfo(const TThreadPrinter* printer) {
  static constexpr char16_t kCRLF[] = u"\r\n";
  String text;
  try {
    const Integer index = printer->GetPrinterIndex();
    text += rtl::Format(SZtPrintIndex, {index, kCRLF});
    const auto& printers = printer->Printers();
    const Integer count = Integer(printers.size());
    // The index is checked against the list before it is used, as it may be negative or past the
    // end. In that case the number of printers is written instead of the device lines.
    if (index >= 0 && index < count) {
      // The headless printer knows its name only.
      text += rtl::Format(SZtPrintDeviceMode, {0, kCRLF});
      text += rtl::Format(SZtPrintDriver, {u"", kCRLF});
      text += rtl::Format(SZtPrintDevice, {printers[size_t(index)], kCRLF});
      text += rtl::Format(SZtPrintPort, {u"", kCRLF});
    } else {
      text += rtl::Format(SZtPrintIndexOutOfRange, {count, kCRLF});
    }
  } catch (const Exception& e) {
    text += SZtPrintInfoError + e.Message();
  }
  return text;
}

// ---------------------------------------------------------------------------
// TZtGDIHandlesLog

void TZtGDIHandlesLog::LogDifference(const std::function<void()>& proc, StringView info) {
  // `proc` runs exactly once whether or not the log is active; an inactive log only skips the
  // counting.
  if (!GetActive()) {
    proc();
    return;
  }
  const Cardinal before = GdiObjectCount();
  // Shared by the normal and the failing way out of `proc`. An unchanged count writes nothing.
  auto report = [&] {
    const Cardinal after = GdiObjectCount();
    if (after == before) return;
    // Both counts are widened before the subtraction, since unsigned arithmetic would wrap: from
    // 10 to 7 must give -3 and not 4294967293. A growth from 7 to 10 is shown as "+3".
    const Int64 diff = Int64(after) - Int64(before);
    const String diffText = diff > 0 ? u"+" + IntToStr(diff) : IntToStr(diff);
    if (!info.empty())
      WarningEvent(SZtGDIHandlesChangedInfo, {before, after, diffText, info});
    else
      WarningEvent(SZtGDIHandlesChanged, {before, after, diffText, info});
  };
  try {
    proc();
  } catch (...) {
    // Handles left behind by a failing `proc` are reported too, before its exception passes on
    // unchanged.
    report();
    throw;
  }
  report();
}

// ---------------------------------------------------------------------------
// Logs that join a group

void TZtWindowsInfoLog::AfterConstruction() {
  TZtCustomLog::AfterConstruction();
  // The group variable is read at this moment, so the group must have been created before. The
  // configuration is refreshed after joining, so that it is read with the superior log in place.
  SetSuperiorLog(LogWindowsInfo_TaskGroup);
  ZtRefreshLogConfiguration(Name());
}

TZtUnusedNumbersLog::TZtUnusedNumbersLog(String name, bool canReadConfiguration)
    : TZtCustomLog(std::move(name), canReadConfiguration) {
  // Like the other constructors below, this reads the group's variable once, at construction. The
  // group therefore has to come earlier in `CreateNamedLogs`, or the log would be given a null
  // superior.
  SetSuperiorLog(LogUnusedNumbers);
}

TZtVeltoBILog::TZtVeltoBILog(String name, bool canReadConfiguration)
    : TZtCustomLog(std::move(name), canReadConfiguration) {
  SetSuperiorLog(LogVeltoBI_Group);
}

TZtNPSLog::TZtNPSLog(String name, bool canReadConfiguration)
    : TZtCustomLog(std::move(name), canReadConfiguration) {
  SetSuperiorLog(LogNPS_Group);
}

TZtBusinessRollLog::TZtBusinessRollLog(String name, bool canReadConfiguration)
    : TZtCustomLog(std::move(name), canReadConfiguration) {
  SetSuperiorLog(LogRolls_Group);
}

TZtDatasetLog::TZtDatasetLog(String name, bool canReadConfiguration)
    : TZtCustomLog(std::move(name), canReadConfiguration) {
  // No named log has this class. An instance finds its group only while the named logs exist, that
  // is between `InitializeZRLSpecialLogs` and `FinalizeZRLSpecialLogs`.
  SetSuperiorLog(LogDataSets_Group);
}

TZtWebAPIMonitoringLog::TZtWebAPIMonitoringLog(String name, bool canReadConfiguration)
    : TZtCustomLog(std::move(name), canReadConfiguration) {
  SetSuperiorLog(LogWA_Monitoring);
}

void TZtWebAPIMonitoringProfilingLog::ReadConfiguration(const TCustomIniFile* ini) {
  TZtWebAPIMonitoringLog::ReadConfiguration(ini);
  // Without a configured value the threshold is 0 here, against 60000 in `TZtProfilingLog`.
  fThreshold.store(Cardinal(ReadChained(ini, u"Threshold", Integer(0))));
}

void TZtWebAPISecurityLog::FilterSecurityObjects(TZtLogLevel level, StringView name,
                                                 StringView description, IZtListString* oids) {
  if (!LevelPasses(level)) return;
  Guarded([&] {
    String ids;
    // The ids are joined with commas and no blanks, as in "A,B,C". A null list and an empty one
    // are treated alike and give the fixed text for no ids.
    if (oids && oids->GetCount() > 0) {
      for (Integer i = 0; i < oids->GetCount(); ++i) {
        if (i > 0) ids += u",";
        ids += oids->GetItem(i);
      }
    } else {
      ids = SZtWebAPISecurityNoIDs;
    }
    WriteEventFmt(level, SZtWebAPISecurityFmt, {name, description, ids});
  });
}

// ---------------------------------------------------------------------------
// The named logs

TZtClientLog* LogProxy = nullptr;
// The named logs are null until `CreateNamedLogs` reaches them and null again once `FreeNamedLogs`
// has run, so code that may run outside that span has to test them before use.
TZtDebuggerLog* LogDebugger = nullptr;
TZtServerLog* LogGenOID = nullptr;
TZtServerLog* LogPersistChannel = nullptr;
TZtServerLog* LogServerSocket = nullptr;
TZtCustomLog* LogTCP = nullptr;
TZtCustomLog* LogPersistActionChannel = nullptr;
TZtCustomLog* LogDynSqlPstAct = nullptr;
TZtGroupLog* LogSQL = nullptr;
TZtCustomLog* LogPersistLoad = nullptr;
TZtCustomLog* LogPersistCount = nullptr;
TZtCustomLog* LogPersistTest = nullptr;
TZtCustomLog* LogPersistInsert = nullptr;
TZtCustomLog* LogPersistUpdate = nullptr;
TZtCustomLog* LogPersistDelete = nullptr;
TZtCustomLog* LogPersistActionRead = nullptr;
TZtCustomLog* LogPersistActionWrite = nullptr;
TZtProfilingLog* LogProfilingSQL = nullptr;
TZtCustomLog* LogNonNativeClients = nullptr;
TZtCustomLog* LogPVSCommunications = nullptr;
TZtGroupLog* LogAS_TaskGroup = nullptr;
TZtRestoreDataLog* LogRestoreData = nullptr;
TZtOracleLog* LogOracle = nullptr;
TZtCustomLog* LogScripting = nullptr;
TZtCustomLog* LogARCScripting = nullptr;
TZtUpdateDataLog* LogUpdateData = nullptr;
TZtWinMsgLog* LogWinMsg = nullptr;
TZtObjectTrackingLog* LogObjectTracking = nullptr;
TZtCustomLog* LogModalWindows = nullptr;
TZtStopWatchLog* LogStopWatch = nullptr;
TZtCustomLog* LogBOOperation = nullptr;
TZtSCMLog* LogSCM = nullptr;
TZtCustomLog* LogEmail = nullptr;
TZtCustomLog* LogAccPreset = nullptr;
TZtCustomLog* LogDigSec = nullptr;
TZtCustomLog* LogFastSearch = nullptr;
TZtCustomLog* LogAuthentication = nullptr;
TZtFailedQueriesLog* LogFailedQueries = nullptr;
TZtPrintLog* LogPrint = nullptr;
TZtCustomLog* LogPhoneDrivers = nullptr;
TZtCustomLog* LogStyles = nullptr;
TZtCustomLog* LogGridPaintMsg = nullptr;
TZtCustomLog* LogSiteOperation = nullptr;
TZtCustomLog* LogAfterSave = nullptr;
TZtCustomLog* LogPLMValuation = nullptr;
TZtGroupLog* LogWindowsInfo_TaskGroup = nullptr;
TZtWindowsInfoLog* LogWindowsInfo = nullptr;
TZtWindowsInfoLog* LogZOrderInfo = nullptr;
TZtGroupLog* LogAppServer = nullptr;
TZtCustomLog* LogVeltoHelp = nullptr;
TZtCustomLog* LogHTTP = nullptr;
TZtCustomLog* LogHTTPProxy = nullptr;
TZtGroupLog* LogVeltoBI_Group = nullptr;
TZtVeltoBILog* LogVeltoBI = nullptr;
TZtGroupLog* LogUnusedNumbers = nullptr;
TZtUnusedNumbersLog* LogUnusedNumbers_Cleaner = nullptr;
TZtUnusedNumbersLog* LogUnusedNumbers_Cleaner_Threads = nullptr;
TZtUnusedNumbersLog* LogUnusedNumbers_Server = nullptr;
TZtUnusedNumbersLog* LogUnusedNumbers_Client = nullptr;
TZtGroupLog* LogNPS_Group = nullptr;
TZtNPSLog* LogNPS = nullptr;
TZtGroupLog* LogDataProtection_Group = nullptr;
TZtVeltoDataProtectionReportExportErrorLog* LogDataProtectionReportExport = nullptr;
TZtCustomLog* LogBlobBusinessObject = nullptr;
TZtCustomLog* LogCRPPlan = nullptr;
TZtCustomLog* LogProduction = nullptr;
TZtGroupLog* LogRolls_Group = nullptr;
TZtBusinessRollLog* LogRollOperation = nullptr;
TZtGroupLog* LogDataSets_Group = nullptr;
TZtGroupLog* LogWA_Group = nullptr;
TZtGroupLog* LogWA_Monitoring = nullptr;
TZtWebAPIMonitoringLog* LogWA_RESTApplication_Memory = nullptr;
TZtWebAPIMonitoringProfilingLog* LogWA_RESTApplication_ProfilingRequest = nullptr;
TZtWebAPIMonitoringLog* LogWA_RESTApplication_Pool = nullptr;
TZtWebAPISecurityLog* LogWA_RESTApplication_Security = nullptr;
TZtCustomLog* LogExceptionHooked = nullptr;
TZtCustomLog* LogObjectSpace = nullptr;
TZtCustomLog* LogStoreDoc = nullptr;
TZtCustomLog* LogWageCalculator = nullptr;
TZtCustomLog* LogEDI = nullptr;
TZtGDIHandlesLog* LogGDIHandles = nullptr;
TZtCustomLog* LogHeaderAndRowsAmounts = nullptr;

namespace {

// What the finalisation frees, in order of creation, with a way to clear
// the variable that holds each.
struct TCreated {
  // Held as the common base class so that one list can own logs of every kind.
  TZtCustomLog* Log;
  // The variables have different pointer types, so each entry carries its own function to set the
  // right one to null.
  std::function<void()> ClearVariable;
};
// Exists only from `InitializeZRLSpecialLogs` to `FinalizeZRLSpecialLogs`. `Make` relies on it
// being there.
std::vector<TCreated>* gCreated = nullptr;

template <class C, class V>
C* Make(V*& variable, const char16_t* name) {
  // The variable is set only after `NewObject` returns, so a log cannot reach itself through its
  // named variable while it is being constructed.
  C* log = NewObject<C>(String(name), true);
  variable = log;
  // The function keeps a reference to the variable, so `Make` may only be given variables that
  // outlive the list, as the global ones do.
  gCreated->push_back(TCreated{log, [&variable] { variable = nullptr; }});
  return log;
}

void CreateNamedLogs() {
  // The order of these calls matters: a group has to be made before its members, which read the
  // group's variable on joining, and `FreeNamedLogs` goes through the same order backwards.
  Make<TZtSysLog>(LogSysLog, u"SysLog");
  Make<TZtClientLog>(LogProxy, u"Proxy");
  Make<TZtDebuggerLog>(LogDebugger, u"Debugger");
  Make<TZtServerLog>(LogGenOID, u"GenOID");
  Make<TZtServerLog>(LogPersistChannel, u"PersistChannel");
  Make<TZtServerLog>(LogServerSocket, u"ServerSocket");
  Make<TZtCustomLog>(LogTCP, u"TCP");
  Make<TZtCustomLog>(LogPersistActionChannel, u"PersistActionChannel");
  Make<TZtCustomLog>(LogDynSqlPstAct, u"DynSqlPstAct");
  Make<TZtGroupLog>(LogSQL, u"SQL");
  // The persistence logs join "SQL" right after their creation.
  Make<TZtCustomLog>(LogPersistLoad, u"PersistLoad")->SetSuperiorLog(LogSQL);
  // These are plain `TZtCustomLog` objects whose class joins no group in its constructor, so each
  // is attached to "SQL" by hand.
  Make<TZtCustomLog>(LogPersistCount, u"PersistCount")->SetSuperiorLog(LogSQL);
  Make<TZtCustomLog>(LogPersistTest, u"PersistTest")->SetSuperiorLog(LogSQL);
  Make<TZtCustomLog>(LogPersistInsert, u"PersistInsert")->SetSuperiorLog(LogSQL);
  Make<TZtCustomLog>(LogPersistUpdate, u"PersistUpdate")->SetSuperiorLog(LogSQL);
  Make<TZtCustomLog>(LogPersistDelete, u"PersistDelete")->SetSuperiorLog(LogSQL);
  Make<TZtCustomLog>(LogPersistActionRead, u"PersistActionRead")->SetSuperiorLog(LogSQL);
  Make<TZtCustomLog>(LogPersistActionWrite, u"PersistActionWrite")->SetSuperiorLog(LogSQL);
  Make<TZtProfilingLog>(LogProfilingSQL, u"ProfilingSQL");
  Make<TZtCustomLog>(LogNonNativeClients, u"NonNativeClients");
  Make<TZtCustomLog>(LogPVSCommunications, u"PVSCommunications");
  Make<TZtGroupLog>(LogAS_TaskGroup, u"AS~TaskGroup");
  Make<TZtLogsManagerLog>(LogLogsManager, u"LogsManager");
  Make<TZtRestoreDataLog>(LogRestoreData, u"RestoreData");
  Make<TZtOracleLog>(LogOracle, u"Oracle");
  Make<TZtCustomLog>(LogScripting, u"Scripting");
  Make<TZtCustomLog>(LogARCScripting, u"ARCScripting");
  Make<TZtUpdateDataLog>(LogUpdateData, u"UpdateData");
  Make<TZtWinMsgLog>(LogWinMsg, u"WinMsg");
  Make<TZtObjectTrackingLog>(LogObjectTracking, u"ObjectTracking");
  Make<TZtCustomLog>(LogModalWindows, u"ModalWindows");
  Make<TZtStopWatchLog>(LogStopWatch, u"StopWatch")->AfterUnitInitialization();
  Make<TZtCustomLog>(LogBOOperation, u"BOOperation");
  Make<TZtSCMLog>(LogSCM, u"SCM");
  Make<TZtCustomLog>(LogEmail, u"Email");
  Make<TZtCustomLog>(LogAccPreset, u"AccPreset");
  Make<TZtCustomLog>(LogDigSec, u"DigSec");
  Make<TZtCustomLog>(LogFastSearch, u"FastSearch");
  Make<TZtCustomLog>(LogAuthentication, u"Authentication");
  Make<TZtFailedQueriesLog>(LogFailedQueries, u"FailedQueries");
  Make<TZtPrintLog>(LogPrint, u"Print");
  Make<TZtCustomLog>(LogPhoneDrivers, u"PhoneDrivers");
  Make<TZtCustomLog>(LogStyles, u"Styles");
  Make<TZtCustomLog>(LogGridPaintMsg, u"GridPaintMsg");
  Make<TZtCustomLog>(LogSiteOperation, u"SiteOperation");
  Make<TZtCustomLog>(LogAfterSave, u"AfterSave");
  Make<TZtCustomLog>(LogPLMValuation, u"PLMValuation");
  // Has to precede the two logs below, whose `AfterConstruction` takes this group as their
  // superior.
  Make<TZtGroupLog>(LogWindowsInfo_TaskGroup, u"WindowsInfo~TaskGroup");
  Make<TZtWindowsInfoLog>(LogWindowsInfo, u"WindowsInfo");
  Make<TZtWindowsInfoLog>(LogZOrderInfo, u"ZOrderInfo");
  Make<TZtGroupLog>(LogAppServer, u"AppServer");
  Make<TZtCustomLog>(LogVeltoHelp, u"VeltoHelp");
  Make<TZtCustomLog>(LogHTTP, u"HTTP");
  Make<TZtCustomLog>(LogHTTPProxy, u"HTTPProxy");
  Make<TZtGroupLog>(LogVeltoBI_Group, u"VeltoBI~Group");
  Make<TZtVeltoBILog>(LogVeltoBI, u"VeltoBI");
  Make<TZtGroupLog>(LogUnusedNumbers, u"UnusedNumbers");
  Make<TZtUnusedNumbersLog>(LogUnusedNumbers_Cleaner, u"UnusedNumbers/Cleaner");
  Make<TZtUnusedNumbersLog>(LogUnusedNumbers_Cleaner_Threads, u"UnusedNumbers/Cleaner/Threads");
  Make<TZtUnusedNumbersLog>(LogUnusedNumbers_Server, u"UnusedNumbers/Server");
  Make<TZtUnusedNumbersLog>(LogUnusedNumbers_Client, u"UnusedNumbers/Client");
  Make<TZtGroupLog>(LogNPS_Group, u"NPS~Group");
  Make<TZtNPSLog>(LogNPS, u"NPS");
  Make<TZtGroupLog>(LogDataProtection_Group, u"DataProtection~Group");
  Make<TZtVeltoDataProtectionReportExportErrorLog>(LogDataProtectionReportExport,
                                                   u"DataProtectionReportExport");
  Make<TZtCustomLog>(LogBlobBusinessObject, u"BlobBusinessObject");
  Make<TZtCustomLog>(LogCRPPlan, u"CRPPlan");
  Make<TZtCustomLog>(LogProduction, u"Production");
  Make<TZtGroupLog>(LogRolls_Group, u"Rolls~Group");
  Make<TZtBusinessRollLog>(LogRollOperation, u"RollOperation");
  Make<TZtGroupLog>(LogDataSets_Group, u"DataSets~Group");
  Make<TZtGroupLog>(LogWA_Group, u"WA~Group");
  // The `TZtWebAPIMonitoringLog` constructor joins this group and not "WA~Group", so this one must
  // exist before the monitoring logs are made.
  Make<TZtGroupLog>(LogWA_Monitoring, u"WA~Monitoring");
  Make<TZtWebAPIMonitoringLog>(LogWA_RESTApplication_Memory, u"WA/RESTApplication/Memory");
  Make<TZtWebAPIMonitoringProfilingLog>(LogWA_RESTApplication_ProfilingRequest,
                                        u"WA/RESTApplication/ProfilingRequest");
  Make<TZtWebAPIMonitoringLog>(LogWA_RESTApplication_Pool, u"WA/RESTApplication/Pool");
  Make<TZtWebAPISecurityLog>(LogWA_RESTApplication_Security, u"WA/RESTApplication/Security");
  Make<TZtCustomLog>(LogExceptionHooked, u"ExceptionHooked");
  Make<TZtCustomLog>(LogObjectSpace, u"ObjectSpace");
  Make<TZtCustomLog>(LogStoreDoc, u"StoreDoc");
  Make<TZtCustomLog>(LogWageCalculator, u"WageCalculator");
  Make<TZtCustomLog>(LogEDI, u"EDI");
  Make<TZtGDIHandlesLog>(LogGDIHandles, u"GDIHandles");
  Make<TZtCustomLog>(LogHeaderAndRowsAmounts, u"HeaderAndRowsAmounts");
}

void FreeNamedLogs() {
  // There is no list before the initialisation or after a failed one, and then there is nothing to
  // free.
  if (!gCreated) return;
  // Members were created after their groups: reverse order frees them first.
  for (auto it = gCreated->rbegin(); it != gCreated->rend(); ++it) {
    // The variable is cleared before the log is freed, so code that runs during or after the
    // destruction finds null and not a dangling pointer.
    it->ClearVariable();
    FreeObject(it->Log);
  }
  gCreated->clear();
}

}  // namespace

// Either every named log exists afterwards or none does: when a creation or the start of the timer
// fails, the logs made so far are freed and the exception passes on. The timer is started last,
// when the set of logs is complete.
void InitializeZRLSpecialLogs() {
  gCreated = new std::vector<TCreated>;
  try {
    CreateNamedLogs();
    ZtStartLogRefreshTimer();
  } catch (...) {
    FreeNamedLogs();
    delete gCreated;
    // Back at null, the pointer makes a later `FinalizeZRLSpecialLogs` harmless: `FreeNamedLogs`
    // returns at once and deleting null does nothing.
    gCreated = nullptr;
    throw;
  }
}

void FinalizeZRLSpecialLogs() {
  // No refresh may walk the logs while they go.
  if (TZtLogsManager* manager = ZtLogsManager()) manager->StopRefreshThread();
  FreeNamedLogs();
  delete gCreated;
  gCreated = nullptr;
}

}  // namespace zt
