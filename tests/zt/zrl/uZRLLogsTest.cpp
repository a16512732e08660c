/*
 * Checks the log classes from the outside, by writing to them and reading back what arrived. The
 * memory tests point a log at the memory target with ToMemory, open a MemoryCapture before writing
 * and compare the captured entries or raw text. The tests built on LogConfigTest go through a
 * configuration file instead: a refresh passes its values to the log and to the file settings, and
 * the test then reads the log file itself. File settings, SysLog, the clock and the refresh timer
 * are shared by the whole process, so a test that changes one of them has to set it back for the
 * tests after it.
 */
#include "zt/zrl/uZRLLogs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "LogTestSupport.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlDateTime.h"
#include "zt/zrl/iDateTime.h"
#include "zt/zrl/iVeltoSystem.h"
#include "zt/zrl/uZRLTimer.h"

namespace {

using namespace zt;
using namespace logtest;
using Texts = std::vector<std::string>;

// Uses lstat, so a symbolic link is seen as an entry of its own, even one whose target is gone.
// Any failure of the call reads as "no entry".
bool EntryExistsForTest(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// The thread part of a line's head. It names the calling thread, so a test must call it on the
// same thread that formats or writes the line.
String MyThreadHex() { return ZRLSystem::ThreadIDToHex(ZRLSystem::GetCurrentThreadId(), 4); }

// ---------------------------------------------------------------------------
// Line layout

TEST(ZtLogs, LineLayout) {
  ScopedLog<> log(u"SQLLayout");
  const TDateTime t = EncodeDateTime(2026, 12, 12, 8, 15, 30, 123);
  // FormatLine only puts the head in front; the line break inside the text stays as it is. The
  // two-space indent and the closing CRLF are added by FormatText.
  const String line = log->FormatLine(t, logInfo, u"SELECT 1\r\nFROM T");
  EXPECT_EQ(line, u"12.12.2026 08:15:30.123 [5] " + MyThreadHex() + u" (SQLLayout) SELECT 1\r\nFROM T");
  EXPECT_EQ(TZtCustomLog::FormatText(line, false),
            u"12.12.2026 08:15:30.123 [5] " + MyThreadHex() + u" (SQLLayout) SELECT 1\r\n  FROM T\r\n");

  // What a write sends: the same layout, the current time, this thread.
  ToMemory(log.get(), logDebug);
  MemoryCapture capture;
  // The two clock readings enclose the write, so the stamp in the captured line can be checked
  // against a range instead of an exact time.
  const TDateTime before = Now();
  log->WriteEvent(logWarning, u"hello");
  const TDateTime after = Now();
  const auto entries = capture.Entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].Level, 3);
  EXPECT_EQ(entries[0].Thread, U8(MyThreadHex()));
  EXPECT_EQ(entries[0].Name, "SQLLayout");
  EXPECT_EQ(entries[0].Text, "hello");
  // The first 19 characters are "dd.mm.yyyy hh:nn:ss"; the milliseconds are cut off. A write at
  // 30.900 s therefore reads as 30.000 s, which is why the lower bound allows a little over one
  // second. A TDateTime counts days, so a second is 1/86400.
  const TDateTime stamp = StrToDateTime(Utf8ToString(entries[0].Stamp.substr(0, 19)));
  // The time of the write, to the second, however long the write waited.
  EXPECT_GT(stamp, before - 1.001 / 86400);
  // Cutting the milliseconds can only make the stamp earlier, so the upper bound needs no
  // allowance.
  EXPECT_LE(stamp, after);
  EXPECT_EQ(capture.Raw().substr(capture.Raw().size() - 2), "\r\n");
}

TEST(ZtLogs, ConfiguredFormatsAndTheFifthValue) {
  ScopedLog<> log(u"Formats");
  const TDateTime t = EncodeDateTime(2026, 1, 2, 3, 4, 5, 6);
  // The values are numbered 0 stamp, 1 level, 2 thread, 3 log name, so this format reorders them
  // and leaves the thread out: level 6, then the date, then "Formats". The text follows the head
  // after one space.
  log->SetFormats(u"yyyy-mm-dd", u"%1:s|%0:s|%3:s");
  EXPECT_EQ(log->FormatLine(t, logDebug, u"x"), u"6|2026-01-02|Formats x");
  // A fifth value is the working set text.
  log->SetFormats(u"hh", u"%s %4:s");
  // The working set differs from run to run, so only the shape is checked. "03 " and " x" take
  // five characters, and a line longer than six therefore has at least two characters of working
  // set text.
  const String line = log->FormatLine(t, logDebug, u"x");
  EXPECT_TRUE(line.starts_with(u"03 ")) << U8(line);
  EXPECT_GT(line.size(), 6u) << U8(line);  // "... KB" and the like
}

TEST(ZtLogs, FormatTextAndMissingCRLF) {
  struct Row {
    const char16_t* text;
    bool indentFirst;
    const char16_t* formatted;
  };
  // A CRLF pair counts as one break, a lone CR or LF as one each, and the break characters are
  // kept. Two spaces follow every break, also before an empty line: "a\r\rb" has two breaks and
  // gives "a\r  \r  b". The closing CRLF is added even to an empty text.
  const Row rows[] = {
      {u"a", false, u"a\r\n"},
      {u"a\r\nb\r\nc", false, u"a\r\n  b\r\n  c\r\n"},
      {u"a\r\nb", true, u"  a\r\n  b\r\n"},
      // Every line break is indented: a lone LF or CR in a text (bank files
      // reach the logs) cannot start what looks like a log line.
      {u"a\nb\rc", false, u"a\n  b\r  c\r\n"},
      {u"x\n01.01.2026 00:00:00.000 [0] forged", false, u"x\n  01.01.2026 00:00:00.000 [0] forged\r\n"},
      {u"a\r\rb\n\nc", false, u"a\r  \r  b\n  \n  c\r\n"},
      {u"", true, u"  \r\n"},
  };
  for (const Row& r : rows) EXPECT_EQ(TZtCustomLog::FormatText(r.text, r.indentFirst), r.formatted);
  EXPECT_EQ(ZtAddMissingCRLF(u"abc"), u"abc\r\n");
  EXPECT_EQ(ZtAddMissingCRLF(u"abc\r\n"), u"abc\r\n");
  // Only the full CRLF pair counts as a terminator, so a text ending in a lone LF keeps it and
  // gets a CRLF as well.
  EXPECT_EQ(ZtAddMissingCRLF(u"abc\n"), u"abc\n\r\n");
  EXPECT_EQ(ZtAddMissingCRLF(u""), u"\r\n");
}

TEST(ZtLogs, CanFormatTextOffSendsTheLineAsItIs) {
  ScopedLog<> log(u"Raw");
  ToMemory(log.get(), logDebug);
  log->SetCanFormatText(false);
  MemoryCapture capture;
  // With formatting off, the caller has to supply the terminator; without one the next line would
  // continue on this one.
  log->WriteEvent(logInfo, u"a\r\nb");
  const std::string raw = capture.Raw();
  EXPECT_EQ(raw.substr(raw.size() - 4), "a\r\nb");  // no indent, no terminator
}

// ---------------------------------------------------------------------------
// Levels and kinds

// Nine kinds onto seven levels: the level each kind is written at, checked
// by writing every kind to a log at every level.
TEST(ZtLogs, KindsMapOntoLevels) {
  // Both arrays are indexed by k. Enter, leave and serious text share level 4, which is how nine
  // kinds fit seven levels.
  const int expected[9] = {0, 1, 2, 3, 4, 4, 4, 5, 6};
  const TZtFineLogLevel kinds[9] = {llSystem,  llCritical, llException, llWarning, llEnter,
                                    llLeave,   llSeriousText, llText,   llDebug};
  ScopedLog<> log(u"Kinds");
  for (int k = 0; k < 9; ++k) {
    for (int level = 0; level <= 6; ++level) {
      ToMemory(log.get(), TZtLogLevel(level));
      MemoryCapture capture;
      CFxLog::Log(log.get(), kinds[k], u"t");
      const auto entries = capture.Entries();
      // A line passes when its level is not above the log's. llText is level 5, so it is dropped
      // at log levels 0 to 4 and written at 5 and 6.
      const bool written = level >= expected[k];
      EXPECT_EQ(!entries.empty(), written) << "kind " << k << " level " << level;
      // Enter and leave kinds produce several entries, and every one of them must carry the level
      // of its kind.
      for (const auto& e : entries) EXPECT_EQ(e.Level, expected[k]) << "kind " << k;
    }
  }
}

TEST(ZtLogs, WriteOperationsTestTheLevelOnlyNotTheSwitch) {
  ScopedLog<> log(u"Switch");
  ToMemory(log.get(), logInfo);
  log->SetEnabled(false);
  MemoryCapture capture;
  log->WriteEvent(logInfo, u"written");
  // Level 6 against a log at 5: dropped by the level test, whereas the line before passed although
  // the log is switched off.
  log->WriteEvent(logDebug, u"below");
  CFxLog::Log(log.get(), llText, u"through CFxLog");  // respects the switch
  EXPECT_EQ(capture.Texts(), (Texts{"written"}));
  EXPECT_FALSE(log->Active());
}

TEST(ZtLogs, ApplyLevel) {
  ScopedLog<> log(u"ApplyLevel");
  struct Row {
    Integer value;
    int level;
  };
  // Values above 6 are cut to 6, while -1 is not raised to 0: it reads back as 255, the value of
  // -1 in one unsigned byte.
  for (const Row r : {Row{0, 0}, Row{6, 6}, Row{7, 6}, Row{9, 6}, Row{-1, 255}}) {
    log->ApplyLevel(r.value);
    EXPECT_EQ(int(log->Level()), r.level) << r.value;
  }
}

// ---------------------------------------------------------------------------
// Event rules

TEST(ZtLogs, EnterAndLeaveSections) {
  ScopedLog<> log(u"Sections");
  ToMemory(log.get(), logNotice);
  MemoryCapture capture;
  struct Row {
    TZtFineLogLevel kind;
    const char16_t* text;
    Texts expected;
  };
  // An enter writes a blank line before the name, a leave writes one after it. "()" is added only
  // where the text does not already end with it, and an empty leave text gives the bare arrow
  // without brackets.
  const Row rows[] = {
      {llEnter, u"Load", {"", "Load()", "-->"}},
      {llEnter, u"Load()", {"", "Load()", "-->"}},
      {llLeave, u"Load", {"<-- (Load)", ""}},
      {llLeave, u"", {"<--", ""}},
  };
  for (const Row& r : rows) {
    capture.Clear();
    CFxLog::Log(log.get(), r.kind, r.text);
    EXPECT_EQ(capture.Texts(), r.expected) << U8(r.text);
  }
  // Format forms: no "()" is added; the leave text is formatted first.
  capture.Clear();
  CFxLog::LogFmt(log.get(), llEnter, u"Load %d", {7});
  CFxLog::LogFmt(log.get(), llLeave, u"Load %d", {7});
  // The format is not empty but its result is, so the bare "<--" is expected here too.
  CFxLog::LogFmt(log.get(), llLeave, u"%s", {u""});
  EXPECT_EQ(capture.Texts(), (Texts{"", "Load 7", "-->", "<-- (Load 7)", "", "<--", ""}));
  // The section operations of the log itself.
  capture.Clear();
  // Unlike the CFxLog kinds, these operations write no blank lines and add no "()" to the name.
  log->EnterSection(u"Work", logNotice);
  log->LeaveSection(u"Work", logNotice);
  log->LeaveSection(u"", logNotice);
  log->EnterSection(u"N %d", {5}, logNotice);
  EXPECT_EQ(capture.Texts(), (Texts{"Work", "-->", "<-- (Work)", "<--", "N 5", "-->"}));
}

TEST(ZtLogs, FormattingFailuresAreMarkedNeverRaised) {
  ScopedLog<> log(u"FmtErr");
  ToMemory(log.get(), logDebug);
  MemoryCapture capture;
  // These cases cover a value of the wrong type and too few values. The unformatted format string
  // is written with the mark behind it, so the event still leaves a trace in the log.
  log->WriteEventFmt(logInfo, u"%d items", {u"x"});
  log->WriteEventFmt(logInfo, u"%d of %d", {1});
  CFxLog::LogFmt(log.get(), llText, u"%s and %s", {u"one"});
  log->TextEvent(u"%x", {u"y"});
  EXPECT_EQ(capture.Texts(), (Texts{"%d items (FmtError!)", "%d of %d (FmtError!)",
                                    "%s and %s (FmtError!)", "%x (FmtError!)"}));
}

TEST(ZtLogs, ExceptionAndWindowMessageTexts) {
  ScopedLog<> log(u"Texts");
  ToMemory(log.get(), logDebug);
  MemoryCapture capture;
  log->WriteException(u"Open", EConvertError(u"bad"), logError);
  TMessage m;
  m.Msg = 513;
  m.WParam = 3;
  m.LParam = -7;
  m.Result = 1;
  log->WriteWndMessage(u"Grid", m, logDebug);
  log->WriteWndMessageFmt(u"Grid %d", {2}, m, logDebug);
  const std::string raw = capture.Raw();
  // The message stands on a second line of the same event, so FormatText indents it by two spaces.
  EXPECT_NE(raw.find("Error in Open (EConvertError):\r\n  bad\r\n"), std::string::npos) << raw;
  // 513 is shown in hexadecimal as $201 and again in decimal. "LP--7" is the label "LP-" followed
  // by the value -7.
  EXPECT_EQ(capture.Entries().back().Text, "Grid 2 M-$201(513) LP--7 WP-3 Res-1");
}

TEST(ZtLogs, InactiveLogsHandSeriousEventsToSysLog) {
  ASSERT_NE(LogSysLog, nullptr);
  ScopedLog<> log(u"Quiet");
  ToMemory(log.get(), logDebug);
  // SysLog is shared by the whole process, so its switch, level and targets are read before
  // ToMemory changes them.
  log->SetEnabled(false);
  // SysLog on at level 2 (restored at the end).
  const bool sysEnabled = LogSysLog->GetEnabled();
  const TZtLogLevel sysLevel = LogSysLog->GetLevel();
  const TZtLogTargets sysTargets = LogSysLog->Targets();
  ToMemory(LogSysLog, logError);
  MemoryCapture capture;
  // The log itself is off, so the event goes to SysLog and the entry carries the name SysLog
  // instead of Quiet.
  CFxLog::Log(log.get(), llException, u"failed");
  CFxLog::Log(log.get(), llWarning, u"only a warning");
  log->CriticalEvent(u"critical");  // the event operations use FallbackLog
  CFxLog::Log(log.get(), llException, u"%d", {1});  // this form has no fallback
  const auto entries = capture.Entries();
  // Two of the four calls arrive: the plain exception text and the critical event. The warning and
  // the formatted exception leave nothing.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].Name, "SysLog");
  EXPECT_EQ(entries[0].Text, "failed");
  EXPECT_EQ(entries[0].Level, 2);
  EXPECT_EQ(entries[1].Text, "critical");
  // With SysLog off nothing is written anywhere.
  LogSysLog->SetEnabled(false);
  capture.Clear();
  CFxLog::Log(log.get(), llException, u"lost");
  EXPECT_TRUE(capture.Entries().empty());
  LogSysLog->SetEnabled(sysEnabled);
  LogSysLog->SetLevel(sysLevel);
  LogSysLog->SetTargets(sysTargets);
}

TEST(ZtLogs, TextFunctionIsCalledOnlyWhenTheLineIsWritten) {
  ScopedLog<> log(u"Lazy");
  ToMemory(log.get(), logInfo);
  int calls = 0;
  // Counts its calls, so the test can see whether the text was built at all and not just whether
  // it was written.
  const CFxLog::TGetText text = [&] {
    ++calls;
    return String(u"expensive");
  };
  MemoryCapture capture;
  CFxLog::Log(log.get(), llDebug, text);  // below the level
  log->SetEnabled(false);
  CFxLog::Log(log.get(), llText, text);  // inactive
  // This form quietly ignores a null log, while LogFmt raises EAssertionFailed for one.
  CFxLog::Log(nullptr, llText, text);
  // A line that is refused for its level, for the switch or for a missing log must not cost the
  // work of building its text.
  EXPECT_EQ(calls, 0);
  log->SetEnabled(true);
  CFxLog::Log(log.get(), llText, text);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(capture.Texts(), (Texts{"expensive"}));
  // A failing text function is swallowed.
  EXPECT_NO_THROW(CFxLog::Log(log.get(), llText, CFxLog::TGetText([]() -> String {
                                throw EConvertError(u"no");
                              })));
}

TEST(ZtLogs, WithLogProcAndThreadProc) {
  ScopedLog<> log(u"Procs");
  ToMemory(log.get(), logNotice);
  MemoryCapture capture;
  int ran = 0;
  CFxLog::WithLogProc(log.get(), u"M", [&] { ++ran; });
  // The exception reaches the caller, but only after the leave line is written: the "<-- (F)"
  // expected below proves that the section is closed on the way out.
  EXPECT_THROW(CFxLog::WithLogProc(log.get(), u"F", [] { throw EConvertError(u"x"); }),
               EConvertError);
  EXPECT_EQ(capture.Texts(), (Texts{"", "M()", "-->", "<-- (M)", "", "", "F()", "-->", "<-- (F)", ""}));
  capture.Clear();
  // As the outermost procedure of a thread, this one keeps the exception in; an exception leaving
  // a std::thread's function would end the program. The "has ended!" line comes before the leave
  // line.
  CFxLog::ThreadProc(log.get(), u"Worker", [] { throw EConvertError(u"x"); });
  EXPECT_EQ(capture.Texts(),
            (Texts{"", "Worker()", "-->", "Thread Worker has ended!", "<-- (Worker)", ""}));
  log->SetEnabled(false);
  // Switching the log off drops the section lines only. The body still runs, which brings the
  // count to 2.
  CFxLog::WithLogProc(log.get(), u"M", [&] { ++ran; });
  EXPECT_EQ(ran, 2);
  // Neither a null log nor a thrown value that is no Exception object, here an int, may get out of
  // ThreadProc.
  EXPECT_NO_THROW(CFxLog::ThreadProc(nullptr, u"T", [] { throw 1; }));
  EXPECT_THROW(CFxLog::LogFmt(nullptr, llText, u"x", {}), EAssertionFailed);
}

// ---------------------------------------------------------------------------
// Groups, creation, failures

TEST(ZtLogs, GroupRules) {
  // The group is declared before its member because locals are destroyed in reverse order: the
  // member goes first, while the group it refers to still exists.
  ScopedLog<TZtGroupLog> group(u"TestGroup");
  ScopedLog<> member(u"TestMember");
  member->SetSuperiorLog(group.get());
  EXPECT_TRUE(member->HasSuperiorLog());
  // The two levels differ, 3 for the member and 6 for the group, so Level() shows which of the two
  // logs it was taken from.
  member->SetLevel(logWarning);
  group->SetLevel(logDebug);
  struct Row {
    bool groupOn, memberOn;
    bool active;
    int level;
  };
  // The member is active only when both switches are on. Its level depends on the group's switch
  // alone: the group's level while the group is on, its own otherwise.
  const Row rows[] = {
      {false, true, false, 3},  // the group off: inactive, its own level
      {true, false, false, 6},  // the member off: inactive, the group's level
      {true, true, true, 6},
      {false, false, false, 3},
  };
  for (const Row& r : rows) {
    group->SetEnabled(r.groupOn);
    member->SetEnabled(r.memberOn);
    EXPECT_EQ(member->Active(), r.active) << r.groupOn << r.memberOn;
    EXPECT_EQ(int(member->Level()), r.level) << r.groupOn << r.memberOn;
  }
  // A group writes nothing; its failure is swallowed.
  ToMemory(group.get(), logDebug);
  MemoryCapture capture;
  EXPECT_NO_THROW(group->WriteEvent(logSystem, u"never"));
  EXPECT_TRUE(capture.Entries().empty());
}

TEST(ZtLogs, CreationChecksTheNameAndRegisters) {
  // A dot or a colon is refused like an empty name; both characters separate the parts of section
  // names such as [Log.N] and [M:Log.N].
  for (const char16_t* bad : {u"", u"A.B", u"A:B"}) {
    EXPECT_THROW(NewObject<TZtCustomLog>(String(bad), false), EAssertionFailed) << U8(bad);
    // A refused creation must leave no entry behind in the register of logs.
    EXPECT_EQ(ZtFindLog(bad), nullptr);
  }
  // Held by a plain pointer, because the test frees the log itself to see that it then leaves the
  // register.
  TZtCustomLog* log = NewObject<TZtCustomLog>(String(u"Registered/One~x"), false);
  EXPECT_EQ(ZtFindLog(u"Registered/One~x"), log);
  // A new log is off, at the lowest level and without targets until code or a configuration sets
  // it up.
  EXPECT_FALSE(log->GetEnabled());
  EXPECT_EQ(log->Level(), logSystem);
  EXPECT_EQ(log->Targets(), 0);
  EXPECT_EQ(log->StampFormat(), u"dd.mm.yyyy hh:nn:ss.zzz");
  EXPECT_EQ(log->LineFormat(), u"%s [%s] %s (%s)");
  EXPECT_TRUE(log->CanFormatText());
  FreeObject(log);
  EXPECT_EQ(ZtFindLog(u"Registered/One~x"), nullptr);
}

// A log that records its write failures instead of handling them as its base class does. A write
// operation that fails calls HandleWriteError with the exception; the count and the last class
// name are kept for the test to read. It inherits the constructors, so ScopedLog can create it
// like a plain log.
class CountingLog : public TZtCustomLog {
 public:
  using TZtCustomLog::TZtCustomLog;
  void HandleWriteError(const Exception& e) override {
    ++Errors;
    LastClass = e.ClassName();
  }
  int Errors = 0;
  String LastClass;
};

TEST(ZtLogs, WriteFailuresEndInHandleWriteError) {
  ScopedLog<CountingLog> log(u"Failing");
  ToMemory(log.get(), logDebug);
  // The first value is the stamp, a text, so "%d" raises EConvertError while the head is being
  // built.
  log->SetFormats(u"hh", u"%d");  // a head format that does not fit
  MemoryCapture capture;
  EXPECT_NO_THROW(log->WriteEvent(logInfo, u"x"));
  EXPECT_NO_THROW(log->WriteEventAndData(logInfo, u"x", u"data"));
  // One failure for each operation. WriteEventAndData stops at its head line, so it reports once
  // and does not send the data alone.
  EXPECT_EQ(log->Errors, 2);
  EXPECT_EQ(log->LastClass, u"EConvertError");
  EXPECT_TRUE(capture.Raw().empty());
}

TEST(ZtLogs, WriteEventAndDataSendsTwoMessages) {
  ScopedLog<> log(u"Data");
  ToMemory(log.get(), logDebug);
  MemoryCapture capture;
  const Char abc[] = u"abcdef";
  // The length counts, not the terminating null: 3 takes "abc" out of "abcdef". Data given by
  // pointer is written without an indent.
  log->WriteEventAndData(logInfo, u"T", abc, 3);
  // Data given as a string is indented on all its lines, the first included, which sets it apart
  // from the head line above it.
  log->WriteEventAndData(logInfo, u"S", u"x\r\ny");
  log->WriteEventAndDataFmt(logInfo, u"F%d", {1}, abc, 0);  // no data: one message
  const auto lines = SplitCRLF(capture.Raw());
  // Two lines for T, three for S and its two data lines, one for F1.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_NE(lines[0].find("(Data) T"), std::string::npos);
  EXPECT_EQ(lines[1], "abc");
  EXPECT_NE(lines[2].find("(Data) S"), std::string::npos);
  EXPECT_EQ(lines[3], "  x");
  EXPECT_EQ(lines[4], "  y");
  EXPECT_NE(lines[5].find("(Data) F1"), std::string::npos);
}

// ---------------------------------------------------------------------------
// Configuration

using LogConfiguration = LogConfigTest;

TEST_F(LogConfiguration, TakenOnlyWithBothClientAndServer) {
  ScopedLog<> log(u"CfgGate", true);
  Configure("[Log.CfgGate]\nEnabled=1\nLevel=5\n", false);  // neither
  EXPECT_FALSE(log->GetEnabled());
  // Written by hand, so that the file has [Client] without [Server]. Replacing the file changes
  // nothing by itself; the refresh after it reads the new content.
  fDir.MakeFile("ZANTOR.CFG", "[Client]\n[Log.CfgGate]\nEnabled=1\n");
  ZtRefreshLogConfiguration(u"x");
  EXPECT_FALSE(log->GetEnabled());
  EXPECT_EQ(log->Level(), logSystem);
  EXPECT_EQ(log->Targets(), 0);
  // Section names compare ignoring case.
  fDir.MakeFile("ZANTOR.CFG", "[client]\n[SERVER]\n[log.cfggate]\nenabled=1\n");
  ZtRefreshLogConfiguration(u"x");
  EXPECT_TRUE(log->GetEnabled());
  // Enabled with no Target: the file target, the class's default level.
  EXPECT_EQ(log->Targets(), ZtLogTarget(ltFile));
  EXPECT_EQ(log->Level(), logSystem);
}

TEST_F(LogConfiguration, SectionPrecedence) {
  ScopedLog<> log(u"Prec", true);
  const std::string m = Machine();
  struct Row {
    std::string config;
    int level;
    bool enabled;
  };
  // Sections are read from general to specific, and a later one overrides single keys: [Logs],
  // [Log.N], [M:Logs], [M:N], [M:Log.N]. In the fourth row the level goes 2, 5, 3, 6 and ends at
  // 6. The last row shows the cut of 9 to 6.
  const Row rows[] = {
      {"[Logs]\nLevel=2\n", 2, false},
      {"[Logs]\nLevel=2\n[Log.Prec]\nLevel=5\nEnabled=1\n", 5, true},
      // The machine's [M:Logs] overrides [Log.N].
      {"[Logs]\nLevel=2\n[Log.Prec]\nLevel=5\n[" + m + ":Logs]\nLevel=3\n", 3, false},
      {"[Logs]\nLevel=2\n[Log.Prec]\nLevel=5\n[" + m + ":Logs]\nLevel=3\n[" + m + ":Prec]\nLevel=6\n", 6, false},
      {"[Log.Prec]\nLevel=5\n[" + m + ":Prec]\nLevel=6\n[" + m + ":Log.Prec]\nLevel=1\nEnabled=1\n", 1, true},
      {"[Log.Prec]\nEnabled=1\n[" + m + ":Logs]\nEnabled=0\n", 0, false},
      // Another machine's sections are not read.
      {"[Log.Prec]\nLevel=4\n[OTHER-PC:Prec]\nLevel=6\n", 4, false},
      {"[Log.Prec]\nLevel=9\n", 6, false},
  };
  // The rows run on one log, so they also show that a refresh starts from the defaults: the sixth
  // row names no level and expects 0, although the fifth left 1.
  for (const Row& r : rows) {
    Configure(r.config);
    EXPECT_EQ(int(log->Level()), r.level) << r.config;
    EXPECT_EQ(log->GetEnabled(), r.enabled) << r.config;
  }
}

TEST_F(LogConfiguration, ReadingConfigurationCanBeRefused) {
  // With false as its second argument the log keeps the state it was created with, even though a
  // section bears its name.
  ScopedLog<> log(u"NoRead", false);
  Configure("[Log.NoRead]\nEnabled=1\nLevel=6\n");
  EXPECT_FALSE(log->GetEnabled());
  EXPECT_EQ(log->Level(), logSystem);
}

TEST_F(LogConfiguration, TargetRule) {
  ScopedLog<> log(u"Targets", true);
  const TZtLogTargets file = ZtLogTarget(ltFile), memory = ZtLogTarget(ltMemory),
                      debug = ZtLogTarget(ltDebugString);
  struct Row {
    const char* value;
    TZtLogTargets expected;
  };
  // Words are separated by ";" or ",", compared without regard to case and not trimmed; empty
  // words are skipped. A list with unknown words only gives no target at all, while a blank value
  // counts as not given and leaves the default.
  const Row rows[] = {
      {"memory;file", TZtLogTargets(file | memory)},
      {"FILE", file},
      {"file, memory", file},  // " memory" is no word
      {"xyz", 0},
      {",,debugstring;;", debug},
      {"   ", file},  // blank: the class's default
  };
  for (const Row& r : rows) {
    Configure(std::string("[Log.Targets]\nTarget=") + r.value + "\n");
    EXPECT_EQ(log->Targets(), r.expected) << r.value;
  }
  // A later section's empty Target keeps what the earlier ones gave.
  Configure("[Logs]\nTarget=memory\n[Log.Targets]\nTarget=\n");
  EXPECT_EQ(log->Targets(), memory);
}

TEST_F(LogConfiguration, AllowedApps) {
  ScopedLog<> log(u"Apps", true);
  const std::string host = U8(ZtHostApplicationName());
  struct Row {
    std::string apps;
    bool enabled;
  };
  // Names are compared without regard to case, and "*" admits every program. If the host is not in
  // the list, the log goes off in spite of Enabled=1.
  const Row rows[] = {{"other;" + host, true}, {"other", false}, {"*", true}, {"OTHER;" + host, true}};
  for (const Row& r : rows) {
    Configure("[Log.Apps]\nEnabled=1\nAllowedApps=" + r.apps + "\n");
    EXPECT_EQ(log->GetEnabled(), r.enabled) << r.apps;
  }
  // Only a log that is on is looked at.
  log->SetEnabled(false);
  // The host is in the list, yet the log stays off: the list can switch a log off but never on.
  log->ApplyAllowedApps(Utf8ToString(host));
  EXPECT_FALSE(log->GetEnabled());
}

TEST_F(LogConfiguration, FormatsCanFormatTextAndMemoryLength) {
  ScopedLog<> log(u"Fmts", true);
  Configure(
      "[Log.Fmts]\nEnabled=1\nStampFormat=hh:nn\nLineFormat=%s <%s> %s\nCanFormatText=0\n"
      "MemoryMaxLogCount=7\n");
  EXPECT_EQ(log->StampFormat(), u"hh:nn");
  EXPECT_EQ(log->LineFormat(), u"%s <%s> %s");
  EXPECT_FALSE(log->CanFormatText());
  EXPECT_EQ(log->MemoryMaxLogCount(), 7);
}

TEST_F(LogConfiguration, TextIndentAlignsTheText) {
  ScopedLog<> log(u"Indent", true);
  const TDateTime t = EncodeDateTime(2026, 12, 12, 8, 15, 30, 123);
  struct Row {
    int indent;
    const char16_t* line;  // head is the 23-character stamp
  };
  // The head is 23 characters long, and the gap is filled with dots up to the configured column:
  // TextIndent minus 24 of them, so 27 gives three and 25 gives one. At 24 or below no dot fits
  // and just the two spaces remain; -1 turns the alignment off and leaves one.
  const Row rows[] = {
      {-1, u"12.12.2026 08:15:30.123 x"},
      {27, u"12.12.2026 08:15:30.123 ... x"},
      {25, u"12.12.2026 08:15:30.123 . x"},
      {24, u"12.12.2026 08:15:30.123  x"},
      {10, u"12.12.2026 08:15:30.123  x"},
  };
  for (const Row& r : rows) {
    Configure("[Logs]\nTextIndent=" + std::to_string(r.indent) + "\n[Log.Indent]\nLineFormat=%s\n");
    EXPECT_EQ(ZtGetLogFileSettings().TextIndent, r.indent);
    EXPECT_EQ(log->FormatLine(t, logInfo, u"x"), r.line) << r.indent;
  }
}

TEST_F(LogConfiguration, RefreshIntervalOfTheTimer) {
  TZtLogsManager* manager = ZtLogsManager();
  ASSERT_NE(manager, nullptr);
  ASSERT_NE(manager->Timer(), nullptr);  // the tests run as a program
  struct Row {
    int seconds;
    Cardinal ms;
  };
  // The timer runs no faster than every 10 seconds: 5 and -3 both give 10000 ms, 120 gives 120000.
  // The settings keep the number as configured; only the timer is limited.
  for (const Row r : {Row{5, 10000}, Row{120, 120000}, Row{-3, 10000}}) {
    Configure("[Logs]\nRefreshConfigurationInterval=" + std::to_string(r.seconds) + "\n");
    EXPECT_EQ(ZtGetLogFileSettings().RefreshConfigurationInterval, r.seconds);
    ZtRefreshLogConfiguration(u"");  // the timer's refresh sets the timer
    EXPECT_EQ(manager->Timer()->Interval(), r.ms) << r.seconds;
  }
  Configure("[Logs]\n");
  ZtRefreshLogConfiguration(u"");
  EXPECT_EQ(manager->Timer()->Interval(), 60000u);
  // The timer's refresh with no configuration file at all still updates.
  manager->Timer()->SetInterval(10000);
  ZtSetLogConfigurationFile(fDir.U("missing.cfg"));
  ZtRefreshLogConfiguration(u"");
  EXPECT_EQ(manager->Timer()->Interval(), 60000u);
  // Points back to the file the fixture writes, as the path was changed for the whole process.
  ZtSetLogConfigurationFile(fDir.U("ZANTOR.CFG"));
}

// ---------------------------------------------------------------------------
// The log file

TEST_F(LogConfiguration, FileNameAndLines) {
  ScopedLog<> log(u"FileLog", true);
  Configure("[Log.FileLog]\nEnabled=1\nLevel=6\n");
  const TZtLogFileSettings s = ZtGetLogFileSettings();
  EXPECT_EQ(U8(s.LogsDirectory), fDir.Join("logs") + "/");
  EXPECT_TRUE(s.FileLogging);
  String identification;
  // The identification may not be available. It then stays blank, and the file name is expected to
  // have nothing in its place.
  try {
    identification = ZRLVeltoSystem::SystemIdentification();
  } catch (...) {
  }
  // Built from the time kept in the settings and not from the current time, since the file name is
  // fixed when the settings are made.
  const String expected = CFxDateTime::FormatDateTime(u"yy-mm-dd hh-nn-ss-zzz", s.FileTime) + u" " +
                          ZtHostApplicationName() + u" " +
                          IntToStr(ZRLSystem::GetCurrentProcessId()) + u" " +
                          ZRLSystem::GetMachineName() + u" " + identification + u".log";
  EXPECT_EQ(s.FileName, expected);
  EXPECT_EQ(ZtLogFileName(), expected);

  log->TextEvent(u"first");
  log->TextEvent(S("druhý riadok"));
  const std::string bytes = ReadFileBytes(LogFile());
  const auto lines = SplitCRLF(bytes);
  ASSERT_EQ(lines.size(), 2u) << bytes;
  Entry e;
  ASSERT_TRUE(ParseLine(lines[1], e)) << lines[1];
  EXPECT_EQ(e.Text, "druhý riadok");  // UTF-8, no byte-order mark
  EXPECT_NE(bytes.substr(0, 3), "\xEF\xBB\xBF");
  struct stat st {};
  ASSERT_EQ(::stat(LogFile().c_str(), &st), 0);
  // Only the owner may read or write the file. The mask removes the file type bits that st_mode
  // also holds.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // "/" in a configured name stays inside the folder; a format that does
  // not fit falls back to the default one.
  Configure("[Logs]\nFileNameFormat=../%1:s/x.log\n");
  EXPECT_EQ(U8(ZtGetLogFileSettings().FileName), ".._" + U8(ZtHostApplicationName()) + "_x.log");
  Configure("[Logs]\nFileNameFormat=%d.log\n");
  EXPECT_EQ(ZtGetLogFileSettings().FileName, expected);
}

TEST_F(LogConfiguration, DefaultFolderWhenNoneIsConfigured) {
  ScopedLog<> log(u"DefDir", true);
  // This configuration names no LogsDirectory, so the fixture's "default" folder has to be used.
  fDir.MakeFile("ZANTOR.CFG", "[Client]\n[Server]\n[Log.DefDir]\nEnabled=1\n");
  ZtRefreshLogConfiguration(u"x");
  EXPECT_EQ(U8(ZtGetLogFileSettings().LogsDirectory), fDir.Join("default") + "/");
  log->SystemEvent(u"to the default folder");
  EXPECT_NE(ReadFileBytes(LogFile()).find("to the default folder"), std::string::npos);
}

TEST_F(LogConfiguration, FolderChangesAndMissingFolders) {
  ScopedLog<> log(u"Folders", true);
  Configure("[Log.Folders]\nEnabled=1\n");
  log->SystemEvent(u"one");
  // Kept now, because LogFile() follows the current settings and will point into the other folder
  // later.
  const std::string first = LogFile();
  // A folder that does not exist: file logging off, lines dropped silently.
  Configure("[Logs]\nLogsDirectory=" + fDir.Join("later") + "\n[Log.Folders]\nEnabled=1\n");
  EXPECT_FALSE(ZtGetLogFileSettings().FileLogging);
  log->SystemEvent(u"dropped");
  // The folder appears: the next refresh turns it on; the file is created.
  fDir.MakeDir("later");
  ZtRefreshLogConfiguration(u"x");
  EXPECT_TRUE(ZtGetLogFileSettings().FileLogging);
  log->SystemEvent(u"two");
  EXPECT_EQ(LogFile(), fDir.Join("later") + "/" + U8(ZtGetLogFileSettings().FileName));
  EXPECT_NE(ReadFileBytes(first).find(") one"), std::string::npos);
  const std::string second = ReadFileBytes(LogFile());
  // Lines written while file logging is off are not saved up for the time when it is on again.
  EXPECT_EQ(second.find("dropped"), std::string::npos);
  EXPECT_NE(second.find(") two"), std::string::npos);
  // "\" in a configured folder reads as "/".
  std::string windowsStyle = fDir.Join("later");
  for (char& c : windowsStyle)
    if (c == '/') c = '\\';
  Configure("[Logs]\nLogsDirectory=" + windowsStyle + "\n");
  EXPECT_EQ(U8(ZtGetLogFileSettings().LogsDirectory), fDir.Join("later") + "/");
}

TEST_F(LogConfiguration, NeverWritesThroughASymbolicLink) {
  ScopedLog<> log(u"Links", true);
  Configure("[Log.Links]\nEnabled=1\n");
  fDir.MakeFile("victim", "");
  // The link must be in place before the first line is written: symlink fails if the log file
  // already exists.
  ASSERT_EQ(::symlink(fDir.Join("victim").c_str(), LogFile().c_str()), 0);
  log->SystemEvent(u"secret");
  EXPECT_EQ(ReadFileBytes(fDir.Join("victim")), "");
  EXPECT_FALSE(ZtGetLogFileSettings().FileLogging);  // failed twice: off until a refresh
  ::unlink(LogFile().c_str());
  ZtRefreshLogConfiguration(u"x");
  log->SystemEvent(u"after");
  EXPECT_NE(ReadFileBytes(LogFile()).find("after"), std::string::npos);
}

// The module has no refresh timer: file logging that went off after two
// failed appends comes back by itself, an append trying again once per
// refresh interval (a fake clock here).
std::atomic<Int64> gFakeNow{0};
// Stands in for the log's clock and counts milliseconds, so a test can move time forward without
// waiting.
Int64 FakeClock() { return gFakeNow.load(); }

TEST_F(LogConfiguration, FileLoggingComesBackWithoutATimer) {
  ScopedLog<> log(u"Retry", true);
  // As in the module: no refresh timer turns file logging back on.
  if (ZtLogsManager()) ZtLogsManager()->StopRefreshThread();
  // Set before the configuration is read and before the first line, so that all times the log
  // compares come from the same clock.
  ZtSetLogClock(&FakeClock);
  gFakeNow = 1000000;
  Configure("[Logs]\nRefreshConfigurationInterval=30\n[Log.Retry]\nEnabled=1\n");
  log->SystemEvent(u"before");
  const std::string file = LogFile();
  // The folder is away for a moment: two failed appends, file logging off.
  ASSERT_EQ(::rename(fDir.Join("logs").c_str(), fDir.Join("away").c_str()), 0);
  // This one event uses up both attempts, the append and its repetition, so file logging is off
  // right after it.
  log->SystemEvent(u"lost");
  EXPECT_FALSE(ZtGetLogFileSettings().FileLogging);
  ASSERT_EQ(::rename(fDir.Join("away").c_str(), fDir.Join("logs").c_str()), 0);
  // The interval is 30 s, or 30000 ms, counted from the failure at 1000000. At 1029999 the append
  // is not tried although the folder is back; one millisecond later it is, so reaching the
  // interval is enough.
  gFakeNow += 29999;  // not yet a refresh interval
  log->SystemEvent(u"too early");
  EXPECT_FALSE(ZtGetLogFileSettings().FileLogging);
  gFakeNow += 1;
  log->SystemEvent(u"after");
  EXPECT_TRUE(ZtGetLogFileSettings().FileLogging);
  const std::string text = ReadFileBytes(file);
  EXPECT_NE(text.find(") before"), std::string::npos);
  EXPECT_EQ(text.find("lost"), std::string::npos);
  EXPECT_EQ(text.find("too early"), std::string::npos);
  EXPECT_NE(text.find(") after"), std::string::npos);
  // The clock and the refresh timer belong to the whole process, and the tests that follow rely on
  // both.
  ZtSetLogClock(nullptr);
  ZtStartLogRefreshTimer();
}

// A part that cannot be deleted makes the rotation fail: reported once in
// the file, logging goes on without waiting, the rotation is tried again
// after a refresh interval.
TEST_F(LogConfiguration, AFailedRotationIsReportedOnceAndLoggingGoesOn) {
  ScopedLog<> log(u"Stuck", true);
  ZtSetLogClock(&FakeClock);
  gFakeNow = 5000000;
  // With one part allowed, a rotation has to remove ".1" before the current file can take that
  // name.
  Configure("[Logs]\nMaxLogSize=1000\nMaxLogFileParts=1\nRefreshConfigurationInterval=10\n"
            "[Log.Stuck]\nEnabled=1\nLevel=6\n");
  const std::string path = LogFile();
  // The oldest part is a folder with something in it: it cannot be deleted.
  fDir.MakeDir("logs/" + U8(ZtGetLogFileSettings().FileName) + ".1");
  // A folder that is not empty can be removed neither as a file nor as an empty folder.
  fDir.MakeFile("logs/" + U8(ZtGetLogFileSettings().FileName) + ".1/keep", "x");
  int n = 0;
  while (ReadFileBytes(path).size() <= 1000) log->TextEvent(u"fill %d", {n++});
  // The fake clock stands still, so no interval passes during these fifty lines: the rotation is
  // tried once and its failure reported once.
  for (int i = 0; i < 50; ++i) log->TextEvent(u"above the limit %d", {i});
  std::string text = ReadFileBytes(path);
  size_t reports = 0;
  for (size_t p = text.find("could not be rotated"); p != std::string::npos;
       p = text.find("could not be rotated", p + 1))
    ++reports;
  EXPECT_EQ(reports, 1u);
  EXPECT_NE(text.find("above the limit 49"), std::string::npos);
  // A failed rotation does not count as a failed append, so file logging stays on and the file
  // grows past its limit.
  EXPECT_TRUE(ZtGetLogFileSettings().FileLogging);
  // The obstacle goes; after the interval the next line rotates the file.
  std::system(("rm -rf '" + path + ".1'").c_str());
  gFakeNow += 10000;
  log->TextEvent(u"rotates now");
  // The line is appended first and the file renamed after it, so the line that sets off the
  // rotation ends up in ".1".
  EXPECT_NE(ReadFileBytes(path + ".1").find("rotates now"), std::string::npos);
  ZtSetLogClock(nullptr);
}

TEST_F(LogConfiguration, RotationAtMaxLogSize) {
  ScopedLog<> log(u"Rot", true);
  Configure("[Logs]\nMaxLogSize=1000\nMaxLogFileParts=2\n[Log.Rot]\nEnabled=1\nLevel=6\n");
  const std::string path = LogFile();
  // Fill the file past 1000 bytes; the line that finds it above the limit
  // is still appended, then the file becomes ".1".
  int n = 0;
  while (ReadFileBytes(path).size() <= 1000) log->TextEvent(u"fill %d", {n++});
  // Already above 1000 bytes, so the very next line is the one that triggers the rotation.
  const size_t before = ReadFileBytes(path).size();
  log->TextEvent(u"last of part one");
  // A rotation leaves no current file behind; the next line creates it.
  EXPECT_FALSE(EntryExistsForTest(path));
  const std::string part1 = ReadFileBytes(path + ".1");
  EXPECT_GT(part1.size(), before);
  EXPECT_NE(part1.find("last of part one"), std::string::npos);
  log->TextEvent(u"new file");
  EXPECT_NE(ReadFileBytes(path).find("new file"), std::string::npos);

  // With .1 and .2 present a rotation drops .2, shifts .1 to .2 and the
  // current file to .1.
  fDir.MakeFile("logs/" + U8(ZtGetLogFileSettings().FileName) + ".2", "oldest\r\n");
  while (ReadFileBytes(path).size() <= 1000) log->TextEvent(u"more %d", {n++});
  log->TextEvent(u"rotated again");
  // What was ".1" is now ".2", so the part made by the first rotation has taken the place of the
  // "oldest" file.
  EXPECT_NE(ReadFileBytes(path + ".2").find("last of part one"), std::string::npos);
  EXPECT_NE(ReadFileBytes(path + ".1").find("rotated again"), std::string::npos);
  // MaxLogFileParts is 2, so the shift ends at ".2" and its former content is dropped instead of
  // moved on.
  EXPECT_FALSE(EntryExistsForTest(path + ".3"));
}

}  // namespace
