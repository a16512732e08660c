/*
 * Checks the program's named logs and the log classes behind them, mostly by making a log write
 * and comparing the text it produced. The named logs are shared by the whole program: their tests
 * reach them through the registry, ZtFindLog or the global Log variables, and the fixture tests
 * load a configuration with Configure before they look. Tests of a class's output build a private
 * ScopedLog, direct it to memory with ToMemory, open a MemoryCapture and then call the writing
 * methods, in that order. Lines that hold times or other changing values are compared by their
 * stable parts.
 */
#include "zt/zrl/uZRLSpecialLogs.h"

#include <gtest/gtest.h>


#include "LogTestSupport.h"
#include "zt/zrl/iZRLGuids.h"
#include "zt/zrl/uError.h"
#include "zt/zrl/uThreadPrinter.h"

namespace {

using namespace zt;
using namespace logtest;
using Texts = std::vector<std::string>;

// ---------------------------------------------------------------------------
// The named logs

struct Named {
  // Compared as UTF-8 with Name(), and also the key by which ZtFindLog must find the log.
  const char* name;
  const char* className;
  // The name of the superior log, not of its class. The empty string matches a log whose
  // SuperiorLog() is null. A group need not have members here: DataSets~Group has none.
  const char* group;  // "" for none
};

// Every named log in creation order, with its class and group.
const Named kNamedLogs[] = {
    {"SysLog", "TZtSysLog", ""},
    {"Proxy", "TZtClientLog", ""},
    {"Debugger", "TZtDebuggerLog", ""},
    {"GenOID", "TZtServerLog", ""},
    {"PersistChannel", "TZtServerLog", ""},
    {"ServerSocket", "TZtServerLog", ""},
    {"TCP", "TZtCustomLog", ""},
    {"PersistActionChannel", "TZtCustomLog", ""},
    {"DynSqlPstAct", "TZtCustomLog", ""},
    {"SQL", "TZtGroupLog", ""},
    {"PersistLoad", "TZtCustomLog", "SQL"},
    {"PersistCount", "TZtCustomLog", "SQL"},
    {"PersistTest", "TZtCustomLog", "SQL"},
    {"PersistInsert", "TZtCustomLog", "SQL"},
    {"PersistUpdate", "TZtCustomLog", "SQL"},
    {"PersistDelete", "TZtCustomLog", "SQL"},
    {"PersistActionRead", "TZtCustomLog", "SQL"},
    {"PersistActionWrite", "TZtCustomLog", "SQL"},
    {"ProfilingSQL", "TZtProfilingLog", ""},
    {"NonNativeClients", "TZtCustomLog", ""},
    {"PVSCommunications", "TZtCustomLog", ""},
    {"AS~TaskGroup", "TZtGroupLog", ""},
    {"LogsManager", "TZtLogsManagerLog", ""},
    {"RestoreData", "TZtRestoreDataLog", ""},
    {"Oracle", "TZtOracleLog", ""},
    {"Scripting", "TZtCustomLog", ""},
    {"ARCScripting", "TZtCustomLog", ""},
    {"UpdateData", "TZtUpdateDataLog", ""},
    {"WinMsg", "TZtWinMsgLog", ""},
    {"ObjectTracking", "TZtObjectTrackingLog", ""},
    {"ModalWindows", "TZtCustomLog", ""},
    {"StopWatch", "TZtStopWatchLog", ""},
    {"BOOperation", "TZtCustomLog", ""},
    {"SCM", "TZtSCMLog", ""},
    {"Email", "TZtCustomLog", ""},
    {"AccPreset", "TZtCustomLog", ""},
    {"DigSec", "TZtCustomLog", ""},
    {"FastSearch", "TZtCustomLog", ""},
    {"Authentication", "TZtCustomLog", ""},
    {"FailedQueries", "TZtFailedQueriesLog", ""},
    {"Print", "TZtPrintLog", ""},
    {"PhoneDrivers", "TZtCustomLog", ""},
    {"Styles", "TZtCustomLog", ""},
    {"GridPaintMsg", "TZtCustomLog", ""},
    {"SiteOperation", "TZtCustomLog", ""},
    {"AfterSave", "TZtCustomLog", ""},
    {"PLMValuation", "TZtCustomLog", ""},
    {"WindowsInfo~TaskGroup", "TZtGroupLog", ""},
    {"WindowsInfo", "TZtWindowsInfoLog", "WindowsInfo~TaskGroup"},
    {"ZOrderInfo", "TZtWindowsInfoLog", "WindowsInfo~TaskGroup"},
    {"AppServer", "TZtGroupLog", ""},
    {"VeltoHelp", "TZtCustomLog", ""},
    {"HTTP", "TZtCustomLog", ""},
    {"HTTPProxy", "TZtCustomLog", ""},
    {"VeltoBI~Group", "TZtGroupLog", ""},
    {"VeltoBI", "TZtVeltoBILog", "VeltoBI~Group"},
    {"UnusedNumbers", "TZtGroupLog", ""},
    {"UnusedNumbers/Cleaner", "TZtUnusedNumbersLog", "UnusedNumbers"},
    {"UnusedNumbers/Cleaner/Threads", "TZtUnusedNumbersLog", "UnusedNumbers"},
    {"UnusedNumbers/Server", "TZtUnusedNumbersLog", "UnusedNumbers"},
    {"UnusedNumbers/Client", "TZtUnusedNumbersLog", "UnusedNumbers"},
    {"NPS~Group", "TZtGroupLog", ""},
    {"NPS", "TZtNPSLog", "NPS~Group"},
    {"DataProtection~Group", "TZtGroupLog", ""},
    {"DataProtectionReportExport", "TZtVeltoDataProtectionReportExportErrorLog", ""},
    {"BlobBusinessObject", "TZtCustomLog", ""},
    {"CRPPlan", "TZtCustomLog", ""},
    {"Production", "TZtCustomLog", ""},
    {"Rolls~Group", "TZtGroupLog", ""},
    {"RollOperation", "TZtBusinessRollLog", "Rolls~Group"},
    {"DataSets~Group", "TZtGroupLog", ""},
    {"WA~Group", "TZtGroupLog", ""},
    {"WA~Monitoring", "TZtGroupLog", ""},
    {"WA/RESTApplication/Memory", "TZtWebAPIMonitoringLog", "WA~Monitoring"},
    {"WA/RESTApplication/ProfilingRequest", "TZtWebAPIMonitoringProfilingLog", "WA~Monitoring"},
    {"WA/RESTApplication/Pool", "TZtWebAPIMonitoringLog", "WA~Monitoring"},
    {"WA/RESTApplication/Security", "TZtWebAPISecurityLog", "WA~Monitoring"},
    {"ExceptionHooked", "TZtCustomLog", ""},
    {"ObjectSpace", "TZtCustomLog", ""},
    {"StoreDoc", "TZtCustomLog", ""},
    {"WageCalculator", "TZtCustomLog", ""},
    {"EDI", "TZtCustomLog", ""},
    {"GDIHandles", "TZtGDIHandlesLog", ""},
    {"HeaderAndRowsAmounts", "TZtCustomLog", ""},
};

// Row i of the table is compared with entry i of the registry, so a log created in the middle
// moves every later one and fails from there on.
TEST(ZtNamedLogs, NamedLogsInCreationOrder) {
  // A log added to the table must change this count too, and the index 83 below if it comes before
  // the last row.
  ASSERT_EQ(std::size(kNamedLogs), 84u);
  IZtThreadList<TZtCustomLog*>* registry = ZtLogRegistry();
  ASSERT_NE(registry, nullptr);
  std::vector<TZtCustomLog*> logs;
  {
    // The list is copied under the lock and compared after it, so no expectation runs while the
    // registry is locked.
    auto list = registry->LockList();
    logs = list->ToArray();
    // Lets go of the list reference while the lock is still held, so that nothing here refers to
    // the list once it is unlocked.
    list.Reset();
    registry->UnlockList();
  }
  // The registry may hold more logs than the table, for example those of other tests; just the
  // leading positions are fixed.
  ASSERT_GE(logs.size(), std::size(kNamedLogs));
  for (size_t i = 0; i < std::size(kNamedLogs); ++i) {
    const Named& n = kNamedLogs[i];
    TZtCustomLog* log = logs[i];
    EXPECT_EQ(U8(log->Name()), n.name) << i;
    EXPECT_EQ(U8(log->ClassName()), n.className) << n.name;
    const std::string group = log->SuperiorLog() ? U8(log->SuperiorLog()->Name()) : "";
    EXPECT_EQ(group, n.group) << n.name;
    EXPECT_TRUE(log->CanReadConfiguration()) << n.name;
  }
  // The variables hold the same objects.
  EXPECT_EQ(LogSysLog, logs[0]);
  // Indexes count table rows from 0: "SQL" is row 9 and "HeaderAndRowsAmounts" the last, row 83.
  // The cast brings both sides to the base pointer type.
  EXPECT_EQ(static_cast<TZtCustomLog*>(LogSQL), logs[9]);
  EXPECT_EQ(LogLogsManager, ZtFindLog(u"LogsManager"));
  EXPECT_EQ(static_cast<TZtCustomLog*>(LogHeaderAndRowsAmounts), logs[83]);
  EXPECT_EQ(static_cast<TZtCustomLog*>(LogWA_RESTApplication_Security),
            ZtFindLog(u"WA/RESTApplication/Security"));
}

// Asks for the Default values, which belong to the class, and not for the current level and
// targets, which depend on configuration.
TEST(ZtNamedLogs, ClassDefaults) {
  struct Row {
    TZtCustomLog* log;
    TZtLogLevel level;
    TZtLogTargets targets;
    // False for SysLog alone, which the others in the table fall back to.
    bool fallbackIsSysLog;
  };
  // A set with one target in it; comparing for equality also rules out additional targets.
  const TZtLogTargets file = ZtLogTarget(ltFile);
  const Row rows[] = {
      {LogSysLog, logWarning, file, false},
      {LogTCP, logSystem, file, true},
      {LogRestoreData, logInfo, file, true},
      {LogUpdateData, logInfo, file, true},
      {LogOracle, logSystem, ZtLogTarget(ltMemory), true},
      {LogFailedQueries, logError, file, true},
      {LogExceptionHooked, logSystem, file, true},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(r.log->DefaultLevel(), r.level) << U8(r.log->Name());
    EXPECT_EQ(r.log->DefaultTargets(), r.targets) << U8(r.log->Name());
    EXPECT_EQ(r.log->FallbackLog() == LogSysLog, r.fallbackIsSysLog) << U8(r.log->Name());
    // The same for each row, so it is not a column of the table.
    EXPECT_EQ(r.log->DefaultMemoryMaxLogCount(), 50);
  }
  // No named log is of this class, so its default level needs a log made for the purpose.
  ScopedLog<TZtErrorLog> error(u"ErrDefaults");
  EXPECT_EQ(error->DefaultLevel(), logDebug);
}

// No configuration read yet (none beside the test program): every named
// log is off, at level 0, with no targets.
TEST(ZtNamedLogs, WithoutConfigurationNothingIsOn) {
  // The named logs outlive each test, so this holds just as long as no other test leaves a
  // configuration behind.
  for (const Named& n : kNamedLogs) {
    TZtCustomLog* log = ZtFindLog(Utf8ToString(n.name));
    // Stops the test here, since the next lines dereference the log.
    ASSERT_NE(log, nullptr) << n.name;
    EXPECT_FALSE(log->Active()) << n.name;
    EXPECT_EQ(log->Targets(), 0) << n.name;
  }
}

using NamedLogConfiguration = LogConfigTest;

// Each Configure call replaces the whole configuration: keys given in one step are gone in the
// next unless they are repeated.
TEST_F(NamedLogConfiguration, GroupMembersFollowTheirGroup) {
  // No own Enabled key: a member is on exactly while its group is on.
  Configure("[Log.UnusedNumbers]\nEnabled=1\nLevel=5\n");
  EXPECT_TRUE(LogUnusedNumbers_Cleaner->Active());
  // The level comes from the group as well: Level=5 stands in the group's section and the member
  // reports logInfo.
  EXPECT_EQ(LogUnusedNumbers_Cleaner->Level(), logInfo);
  EXPECT_TRUE(LogUnusedNumbers_Client->Active());
  // A member of another group stays off, so enabling one group does not reach beyond it.
  EXPECT_FALSE(LogNPS->Active());
  Configure("[Log.UnusedNumbers]\nEnabled=0\n");
  EXPECT_FALSE(LogUnusedNumbers_Cleaner->Active());
  // A member's own key still switches it off.
  Configure("[Log.UnusedNumbers]\nEnabled=1\n[Log.UnusedNumbers/Server]\nEnabled=0\n");
  EXPECT_TRUE(LogUnusedNumbers_Cleaner->Active());
  // The group is on, yet the member's own Enabled=0 wins, while Cleaner, without a key, still
  // follows the group.
  EXPECT_FALSE(LogUnusedNumbers_Server->Active());
  // The persistence members of "SQL" likewise.
  Configure("[Log.SQL]\nEnabled=1\n");
  EXPECT_TRUE(LogPersistLoad->Active());
  EXPECT_TRUE(LogPersistActionWrite->Active());
}

// ---------------------------------------------------------------------------
// The error log

class ForeignError : public Exception {
  // Derives straight from Exception, so it is neither a ZtError nor a class in the exclusion list.
  RTL_EXCEPTION_BODY(ForeignError, Exception)
};

// An exception is excluded by its class name or, for ZtError itself, by its code. Both lists are
// matched item by item, so code 11 must not be found inside 1511.
TEST(ZtErrorLog, ExclusionByWholeItems) {
  ScopedLog<TZtErrorLog> log(u"Errors");
  ToMemory(log.get(), logDebug);
  // The names are kept in upper case while the classes are spelled in mixed case: EAbort has to
  // match EABORT.
  EXPECT_EQ(U8(log->ExcludedExceptionClasses()),
            "EABORT;ZTHIDDENERROR;EIDSOCKETERROR;EIDCONNECTTIMEOUT;EIDNOTASOCKET;EIDREADTIMEOUT;"
            "EDATAPROTECTION_CANNOTREAD;EDATAPROTECTION_CANNOTWRITE;EZTLINKBUSINESSOBJECT");
  EXPECT_EQ(log->ExcludedZtErrorCodes(), u"1511, 1107");
  struct Row {
    // Held through the base class, so IsExcluded has to find the actual class of the object at run
    // time.
    std::shared_ptr<Exception> e;
    bool excluded;
    const char* why;
  };
  const Row rows[] = {
      {std::make_shared<EAbort>(u"x"), true, "class in the list"},
      {std::make_shared<ZtHiddenError>(1, u"x", esSerious), true, "class in the list"},
      {std::make_shared<ZtError>(1511, u"x", esSerious), true, "code in the list"},
      {std::make_shared<ZtError>(1107, u"x", esSerious), true, "code in the list"},
      {std::make_shared<ZtError>(11, u"x", esSerious), false, "11 is contained in 1511 but is not an item"},
      {std::make_shared<ZtError>(1, u"x", esSerious), false, "1 is contained in 1511 but is not an item"},
      {std::make_shared<ZtError>(0, u"x", esSerious), false, "a wrapped foreign error"},
      {std::make_shared<ZtError>(ZtError::Convert(ForeignError(u"f"))), false, "wrapped"},
      {std::make_shared<ZtError>(42, u"x", esSerious), false, "not listed"},
      {std::make_shared<EConvertError>(u"x"), false, "not listed"},
      {std::make_shared<ForeignError>(u"x"), false, "a name containing a listed one does not count"},
  };
  for (const Row& r : rows) EXPECT_EQ(log->IsExcluded(*r.e), r.excluded) << r.why;
  // Items may be separated by "," or ";" with blanks around them; a
  // subclass of ZtError is not tested by code.
  log->SetExcludedZtErrorCodes(u" 42 ;7,0 ");
  EXPECT_TRUE(log->IsExcluded(ZtError(42, u"x", esSerious)));
  // Code 0 is excluded once it is listed, although the default list lets it through.
  EXPECT_TRUE(log->IsExcluded(ZtError(0, u"x", esSerious)));
  // 4 is only a part of the item 42.
  EXPECT_FALSE(log->IsExcluded(ZtError(4, u"x", esSerious)));
  log->SetExcludedExceptionClasses(u"ECONVERTERROR");
  EXPECT_TRUE(log->IsExcluded(EConvertError(u"x")));
  // Setting the classes replaces the default list, so EAbort is logged from here on.
  EXPECT_FALSE(log->IsExcluded(EAbort(u"x")));
  // Its code 42 is listed and its class no longer is, so this shows that the code test applies to
  // ZtError alone and not to a subclass.
  EXPECT_FALSE(log->IsExcluded(ZtHiddenError(42, u"x", esSerious)));
}

// One logged exception becomes a block of entries: header, rule, message, code, rule and an empty
// closing line.
TEST(ZtErrorLog, EntryLines) {
  ScopedLog<TZtErrorLog> log(u"Entries");
  ToMemory(log.get(), logDebug);
  MemoryCapture capture;
  // The accented letters show that the message reaches the output as UTF-8.
  const ZtError error(42, u"Zlé číslo", esSerious);
  log->LogException(&error);
  const auto entries = capture.Entries();
  ASSERT_EQ(entries.size(), 6u);
  EXPECT_EQ(entries[0].Text, "ZtError exception");
  // The level of the entry itself; the log is set to logDebug.
  EXPECT_EQ(entries[0].Level, 2);
  EXPECT_EQ(entries[1].Text, "-----");
  EXPECT_EQ(entries[2].Text, "Message:");  // the message follows on an indented line
  // Looked up in the raw text, because the entry's Text ends at "Message:" and leaves out the
  // indented line.
  EXPECT_NE(capture.Raw().find("Message:\r\n  Zlé číslo\r\n"), std::string::npos);
  EXPECT_EQ(entries[3].Text, "Code: 42");
  EXPECT_EQ(entries[4].Text, "-----");
  EXPECT_EQ(entries[5].Text, "");
  // Excluded, null, or below the level: nothing.
  capture.Clear();
  // Code 1511 is in the default list, so this is dropped although the level would let it through.
  const ZtError hidden(1511, u"x", esSerious);
  log->LogException(&hidden);
  log->LogException(nullptr);
  // The same error that gave six entries above is now held back by the level.
  log->SetLevel(logCritical);
  log->LogException(&error);
  EXPECT_TRUE(capture.Raw().empty());
  // Another class has no code line.
  log->SetLevel(logDebug);
  try {
    throw EConvertError(u"conv");
  } catch (...) {
    // Takes the exception being handled, so it has to be called inside the catch block.
    log->LogCurrentException();
  }
  // Five entries in place of six: "Code:" is written for ZtError and left out for EConvertError.
  EXPECT_EQ(capture.Texts(), (Texts{"EConvertError exception", "-----", "Message:", "-----", ""}));
}

TEST_F(NamedLogConfiguration, ErrorLogListsFromConfiguration) {
  ScopedLog<TZtErrorLog> log(u"CfgErrors", true);
  Configure("[Log.CfgErrors]\nExcludedExceptionClasses=EConvertError\nExcludedZtErrorCodes=7\n");
  // The configured name is turned to upper case, the same form as the defaults.
  EXPECT_EQ(log->ExcludedExceptionClasses(), u"ECONVERTERROR");
  EXPECT_TRUE(log->IsExcluded(ZtError(7, u"x", esSerious)));
  // The configured list replaces the default one and does not add to it, so 1511 is now logged.
  EXPECT_FALSE(log->IsExcluded(ZtError(1511, u"x", esSerious)));
  // Not read from [Logs]: the defaults stay.
  Configure("[Logs]\nExcludedZtErrorCodes=7\n");
  // With the log's own section gone, the defaults return even though a list had been read before.
  EXPECT_EQ(log->ExcludedZtErrorCodes(), u"1511, 1107");
}

// ---------------------------------------------------------------------------
// Other logs of their own kind

TEST(ZtProfilingLog, ProfileLines) {
  ScopedLog<TZtProfilingLog> log(u"Profiling");
  ToMemory(log.get(), logDebug);
  log->SetSQLOutputLength(20);
  const TGUID id = TGUID::Parse("{01234567-89AB-CDEF-0123-456789ABCDEF}");
  // Packed by the same routine the log is expected to use, so the lines below do not depend on the
  // packed form.
  const std::string packed = U8(ZRLGuid::Pack(id));
  MemoryCapture capture;
  // The number -1 leaves out the marker column; 7 with false gives "C 7" and 12 with true gives
  // "O12".
  log->WriteProfileEvent(logInfo, u"select *\r\nfrom t", 1234, id, -1, false);
  log->WriteProfileEvent(logInfo, u"select *\r\nfrom t", 1234, id, 7, false);
  // The remainder brings the value into 32 bits: 12345678901 - 2 * 4294967296 = 3755744309, which
  // fills all ten digits.
  log->WriteProfileEvent(logInfo, u"a very long statement text", 12345678901u % 4294967296u, id, 12, true);
  const auto texts = capture.Texts();
  ASSERT_EQ(texts.size(), 3u);
  // The time is padded with zeros to ten digits, and the line break in the statement becomes one
  // blank, so an entry stays on one line.
  EXPECT_EQ(texts[0], "0000001234 " + packed + " select * from t");
  EXPECT_EQ(texts[1], "0000001234 " + packed + " C 7 select * from t");
  // The statement is cut after 20 characters, the length set above: "a very long statemen".
  EXPECT_EQ(texts[2], "3755744309 " + packed + " O12 a very long statemen");
}

TEST_F(NamedLogConfiguration, ProfilingAndWebKeys) {
  Configure("[Log.ProfilingSQL]\nThreshold=500\nSQLOutputLength=0\n[Logs]\nThreshold=9\n");
  EXPECT_EQ(LogProfilingSQL->Threshold(), 500u);
  // A configured 0 is kept as 0 and not taken for a missing key.
  EXPECT_EQ(LogProfilingSQL->SQLOutputLength(), 0);
  Configure("[Logs]\nThreshold=9\n");  // extra keys are not read from [Logs]
  // The log's own section is gone, so its keys return to the class defaults, 60000 and 20, and not
  // to the 9 in [Logs].
  EXPECT_EQ(LogProfilingSQL->Threshold(), 60000u);
  EXPECT_EQ(LogProfilingSQL->SQLOutputLength(), 20);
  EXPECT_EQ(LogWA_RESTApplication_ProfilingRequest->Threshold(), 0u);
  // A section named by machine and log, without the "Log." prefix, is read too.
  Configure("[" + Machine() + ":WA/RESTApplication/ProfilingRequest]\nThreshold=250\n");
  EXPECT_EQ(LogWA_RESTApplication_ProfilingRequest->Threshold(), 250u);
}

TEST(ZtWinMsgLog, Filters) {
  ScopedLog<TZtWinMsgLog> log(u"WinMsgs");
  ToMemory(log.get(), logDebug);
  MemoryCapture capture;
  // Sets the message number and leaves the rest of the record at its defaults, since the filter
  // works on the number and the text.
  auto send = [&](Cardinal msg, const char16_t* text) {
    TMessage m;
    m.Msg = msg;
    log->WriteWndMessage(text, m, logDebug);
  };
  // Arguments are lowest number, highest number and a part of the text. A highest number of 0 sets
  // no upper limit, as 513 passes; an empty text lets every text through.
  log->SetFilter(512, 0, u"");
  send(15, u"low");
  send(513, u"high");
  log->SetFilter(0, 100, u"Grid");
  send(15, u"DBGrid1");
  send(15, u"Edit1");
  // The text matches, but 101 lies above the limit of 100: both conditions have to hold.
  send(101, u"Grid");
  const auto texts = capture.Texts();
  ASSERT_EQ(texts.size(), 2u);
  // Only the leading text is compared; what follows it describes the message.
  EXPECT_EQ(texts[0].substr(0, 5), "high ");
  EXPECT_EQ(texts[1].substr(0, 8), "DBGrid1 ");
}

TEST_F(NamedLogConfiguration, DebuggerSections) {
  Configure("[Log.Debugger]\nSections=A;B\n");
  // Section names are compared without regard to case: "a" finds the configured "A".
  EXPECT_TRUE(LogDebugger->IsDebuggerEnabled(u"a"));
  EXPECT_TRUE(LogDebugger->IsDebuggerEnabled(u"B"));
  EXPECT_FALSE(LogDebugger->IsDebuggerEnabled(u"C"));
  Configure("[Log.Debugger]\nSections=*\nDebuggerLineFormat=%s|%s|%s\n");
  // A "*" turns on every section, including names listed nowhere.
  EXPECT_TRUE(LogDebugger->IsDebuggerEnabled(u"anything"));
  EXPECT_EQ(LogDebugger->DebuggerLineFormat(), u"%s|%s|%s");
  Configure("[Log.Debugger]\nSections=\n");  // removed: the list is emptied
  EXPECT_FALSE(LogDebugger->IsDebuggerEnabled(u"a"));
  EXPECT_TRUE(LogDebugger->Sections().empty());
  // The format key is missing from this configuration, so the default format is back.
  EXPECT_EQ(LogDebugger->DebuggerLineFormat(), u"%s {%s} %s");
}

TEST(ZtDebuggerLog, EventWithData) {
  ScopedLog<TZtDebuggerLog> log(u"Dbg");
  ToMemory(log.get(), logDebug);
  MemoryCapture capture;
  const Char data[] = u"payload";
  // 7 is the length of the data in characters, without the terminating zero.
  log->WriteDebuggerEvent(u"NET", u"SEND", u"packet", data, 7);
  const auto lines = SplitCRLF(capture.Raw());
  ASSERT_EQ(lines.size(), 2u);
  // Searched for and not compared whole, since a prefix that changes stands before it. Event,
  // section and text fill the default format "%s {%s} %s".
  EXPECT_NE(lines[0].find(") SEND {NET} packet"), std::string::npos);
  EXPECT_EQ(lines[1], "payload");
}

TEST(ZtSCMLog, ElapsedAndWatchLines) {
  // 3723004 ms is 3600000 + 120000 + 3000 + 4, so 1 hour, 2 minutes, 3 seconds and 4 ms. Hours are
  // padded with blanks to four places.
  EXPECT_EQ(TZtSCMLog::ElapsedText(3723004), u"   1:02:03.004");
  EXPECT_EQ(TZtSCMLog::ElapsedText(0), u"   0:00:00.000");
  // The largest 32-bit value: 1193 hours take 4294800000 ms and leave 167295 ms, which is
  // 2:47.295. Four places for hours are therefore enough.
  EXPECT_EQ(TZtSCMLog::ElapsedText(4294967295u), u"1193:02:47.295");
  ScopedLog<TZtSCMLog> log(u"Scm");
  ToMemory(log.get(), logDebug);
  MemoryCapture capture;
  // Carries the times from one call to the next, so the same record must be passed to all three,
  // with StartWatch first.
  TZtLogWatchRec watch;
  log->StartWatch(watch);
  log->MeanTime(watch, u"half");
  log->StopWatch(watch);
  const auto texts = capture.Texts();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0], " >>    0:00:00.000 || ");
  // The measured time differs between runs, so the nines stand for digits, while hours and minutes
  // must be zero.
  EXPECT_TRUE(MatchesShape(texts[1], " ||    0:00:99.999 || half")) << texts[1];
  EXPECT_TRUE(MatchesShape(texts[2], " ||    0:00:99.999 << ")) << texts[2];
  // Equal times are allowed, as start and stop may fall on the same tick.
  EXPECT_GE(watch.LastStop, watch.Start);
}

TEST(ZtStopWatchLog, LinesOnlyWhileOn) {
  ScopedLog<TZtStopWatchLog> log(u"Watch");
  ToMemory(log.get(), logDebug);
  MemoryCapture capture;
  // Opens a measurement; the next call closes it with the elapsed time. The shell click and the
  // shown site below form a second pair.
  log->AfterUnitInitialization();
  log->BeforeConnectonDialog();
  log->AfterShellClick(u"Faktúry");
  log->AfterShowSite(u"TSite");
  log->SetEnabled(false);
  // Comes after the log was switched off, so it must not add a fifth line.
  log->BeforeLoginDialog();
  const auto texts = capture.Texts();
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[0], "Start - Connect/Login");
  EXPECT_TRUE(texts[1].starts_with("Start - Connect: ") && texts[1].ends_with(" (mS)")) << texts[1];
  EXPECT_EQ(texts[2], "ShellClick - SiteUp: Faktúry");
  EXPECT_TRUE(texts[3].starts_with("ShellClick - SiteUp TSite: ") && texts[3].ends_with(" (mS)"))
      << texts[3];
}

// Empty classes are enough, since the log writes just their names and the address of the tracked
// object.
class Tracked : public TObject {};
class Owner : public TObject {};

TEST(ZtObjectTrackingLog, CreateAndDestroyLines) {
  ScopedLog<TZtObjectTrackingLog> log(u"Tracking");
  ToMemory(log.get(), logDebug);
  MemoryCapture capture;
  Tracked obj;
  Owner owner;
  log->WriteCreate(logDebug, &obj, &owner);
  // Without an owner the "Owner." part is left out.
  log->WriteDestroy(logDebug, &obj, nullptr);
  // Without an object there is nothing to track, so no line is written and the count below stays
  // at two.
  log->WriteCreate(logDebug, nullptr, &owner);
  const auto texts = capture.Texts();
  ASSERT_EQ(texts.size(), 2u);
  const std::string address = U8(rtl::Format(u"%p", {static_cast<const void*>(&obj)}));
  // Sixteen hexadecimal digits, so the test expects 64-bit pointers.
  EXPECT_EQ(address.size(), 16u);
  EXPECT_EQ(texts[0], "create Owner.Tracked @" + address);
  EXPECT_EQ(texts[1], "destroy Tracked @" + address);
}

TEST(ZtPrintLog, PrinterTexts) {
  // An empty name leaves out the brackets as well.
  EXPECT_EQ(TZtPrintLog::FormatPrinterIndexIn(2, u""), u"nastavuji printer index 2");
  EXPECT_EQ(TZtPrintLog::FormatPrinterIndexIn(2, u"report"), u"nastavuji printer index 2(report)");
  EXPECT_EQ(TZtPrintLog::FormatSetPrinterInfo(u"HP", u"drv", u"LPT1", 77, u""),
            u"SetPrinter parameters: Device: \"HP\" Driver: \"drv\" Port: \"LPT1\" DeviceMode: \"77\"");
  // The list of printers is replaced before the printer object is created, so the test does not
  // depend on the printers of the machine.
  vcl::TPrinter::SetInstalledPrinters({u"First", u"Second"});
  TThreadPrinter printer;
  printer.SetPrinterIndex(1);
  EXPECT_EQ(TZtPrintLog::FormatPrinterIndexOut(&printer), u"nastaven printer index 1");
  // Index 1 is the second printer, as indexes start at 0. Fields without a value keep their line.
  EXPECT_EQ(TZtPrintLog::GetPrinterInfo(&printer),
            u"PrinterIndex = 1\r\nDeviceMode = 0\r\nDriver = \r\nDevice = Second\r\nPort   = \r\n");
  // With no printers the index is -1, and one line saying that it is out of range replaces the
  // details. The list stays empty after this test.
  vcl::TPrinter::SetInstalledPrinters({});
  TThreadPrinter none;
  EXPECT_EQ(TZtPrintLog::GetPrinterInfo(&none),
            u"PrinterIndex = -1\r\nPrinterIndex je mimo rozsah, Printers.Count = 0\r\n");
}

// Replaces the handle count of the system with a plain field, so that a test decides what is
// counted before and after an action.
class CountingGDIHandlesLog : public TZtGDIHandlesLog {
 public:
  using TZtGDIHandlesLog::TZtGDIHandlesLog;
  Cardinal Handles = 10;

 protected:
  Cardinal GdiObjectCount() override { return Handles; }
};

// The count runs on from step to step: 10, 12, 9, 9, 10. Each line reports the value before and
// after its action, with the signed difference.
TEST(ZtGDIHandlesLog, DifferenceLines) {
  ScopedLog<CountingGDIHandlesLog> log(u"Gdi");
  ToMemory(log.get(), logDebug);
  MemoryCapture capture;
  log->LogDifference([&] { log->Handles += 2; }, u"");
  log->LogDifference([&] { log->Handles -= 3; }, u"Grid");
  // An unchanged count writes no line.
  log->LogDifference([] {}, u"same");
  // The difference is logged even though the action throws, and the exception still reaches the
  // caller.
  EXPECT_THROW(log->LogDifference([&] {
    ++log->Handles;
    throw EConvertError(u"x");
  }, u"raise"), EConvertError);
  log->SetEnabled(false);
  int ran = 0;
  // The action is the caller's real work, so it has to run when the log is off; just the line is
  // left out.
  log->LogDifference([&] { ++ran; log->Handles += 5; }, u"off");
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(capture.Texts(),
            (Texts{"Number of gdi handles changed from 10 to 12 (+2)",
                   "Grid - number of gdi handles changed from 12 to 9 (-3)",
                   "raise - number of gdi handles changed from 9 to 10 (+1)"}));
}

TEST(ZtWebAPISecurityLog, SecurityLine) {
  ScopedLog<TZtWebAPISecurityLog> log(u"Security");
  ToMemory(log.get(), logInfo);
  MemoryCapture capture;
  // The list is owned here by the reference; the log receives a plain pointer for the length of
  // the call.
  IPtr<IZtListString> ids = NewObject<TZtListString>();
  ids->Add(u"A1");
  ids->Add(u"B2");
  log->FilterSecurityObjects(logInfo, u"Firma", u"Company", ids.get());
  // A missing list of IDs is written as a marked warning and not as an empty list.
  log->FilterSecurityObjects(logInfo, u"Firma", u"Company", nullptr);
  // The log stands at logInfo, so the more detailed logDebug line is dropped.
  log->FilterSecurityObjects(logDebug, u"Hidden", u"below the level", nullptr);
  EXPECT_EQ(capture.Texts(),
            (Texts{"Security condition: Field Firma(Company), Allowed IDs: A1,B2",
                   "Security condition: Field Firma(Company), Allowed IDs: !!! empty can cause to "
                   "show no records !!!"}));
}

}  // namespace
