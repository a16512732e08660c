/*
 * Checks ZRLSystem on Linux against expected values, mostly from tables of inputs and results that
 * a loop walks case by case. Much of what it checks depends on state outside the call: environment
 * variables, per-thread caches, the process-wide idle mark and callstack provider, and a registry
 * file. Each test therefore sets that state up first, and uses a new thread or a new process where
 * an earlier call could have left a value behind. Figures that vary from run to run, such as
 * times, memory and CPU load, are checked by bounds or by how they relate to each other.
 */
#include "zt/zrl/iZRLSystem.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include "zt/zrl/uZtStackWalk.h"
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <thread>

#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/winapi/WinRegistry.h"
#include "zt/zrl/ZrlScratch.h"
#include "zt/zrl/uThreadVars.h"

namespace {

using namespace zt;
using zrltest::ScopedEnv;
using zrltest::ScratchDir;

// Runs `body` on a new thread (whose per-thread caches start empty) and
// ends it as framework threads end.
template <class F>
void OnFreshThread(F body) {
  // Capturing by reference is sound because the join below ends the thread before `body` or the
  // caller's locals can go away. FinalizeThreadVars has to run inside the thread, since it clears
  // the caches of the thread that calls it.
  std::thread t([&] {
    body();
    FinalizeThreadVars();
  });
  t.join();
}

// The size counts bytes, and each byte gives two upper-case digits padded with zeros, so 255
// becomes 8 digits for size 4 and 16 digits for size 8.
TEST(ZRLSystem, ThreadIDToHex) {
  EXPECT_EQ(ZRLSystem::ThreadIDToHex(255, 4), u"000000FF");
  EXPECT_EQ(ZRLSystem::ThreadIDToHex(255, 8), u"00000000000000FF");
  EXPECT_EQ(ZRLSystem::ThreadIDToHex(0x1234567890ABCDEFull, 8), u"1234567890ABCDEF");
  // Four bytes show the low half only.
  EXPECT_EQ(ZRLSystem::ThreadIDToHex(0x1234567890ABCDEFull, 4), u"90ABCDEF");
  for (Integer size : {0, 2, 16, -4}) {
    try {
      ZRLSystem::ThreadIDToHex(1, size);
      ADD_FAILURE() << "no exception for size " << size;
    } catch (const EArgumentOutOfRangeException& e) {
      EXPECT_EQ(e.Message(), u"ASize must be 4 or 8");
    }
  }
}

// A non-empty VELTO_NET decides both names. Without it the machine name is the host, followed by a
// dot and the client name only when SESSIONNAME is set, not empty and not "console" in whatever
// case. Outside such a session the client name is empty even though CLIENTNAME is set.
TEST(ZRLSystem, MachineNameFromTheEnvironment) {
  // The host part of a machine name is sanitised too, so the expected values must be built from
  // the sanitised form to match on a host with unusual characters.
  const String host = ZRLSystem::SanitizeNamePart(ZRLSystem::GetHostComputerName());
  ASSERT_FALSE(host.empty());
  // Must outlive the table below, which keeps a pointer to its characters. The 200 characters come
  // back cut to 63.
  const String long200(200, u'x');
  struct Case {
    const char16_t* VeltoNet;  // nullptr: unset
    const char16_t* Session;
    const char16_t* Client;
    String Expected;
    String ExpectedClient;  // GetSessionClientName
  };
  // The sanitised results fit three steps: a run of dots shrinks to one, a character outside the
  // accepted set becomes an underscore, and a leading dot becomes one too. So "../../etc/passwd"
  // turns into "./._etc_passwd" style pieces and ends as "__._etc_passwd". The client is cleaned
  // before it is joined to the host: ".." gives host + "._", never three dots in a row.
  const Case cases[] = {
      {u"BUILD7", u"RDP-Tcp#3", u"LAPTOP", u"BUILD7", u"BUILD7"},
      {nullptr, u"RDP-Tcp#3", u"LAPTOP", host + u".LAPTOP", u"LAPTOP"},
      {nullptr, u"console", u"LAPTOP", host, u""},
      {nullptr, u"CONSOLE", u"LAPTOP", host, u""},
      {u"", u"RDP-Tcp#3", u"LAPTOP", host + u".LAPTOP", u"LAPTOP"},  // empty counts as unset
      {nullptr, u"RDP-Tcp#3", nullptr, host, u""},
      {nullptr, u"", u"LAPTOP", host, u""},
      {nullptr, nullptr, u"LAPTOP", host, u""},
      // Hostile values never bring a path delimiter or ".." into the name.
      {u"../../etc/passwd", nullptr, nullptr, u"__._etc_passwd", u"__._etc_passwd"},
      {u"..", nullptr, nullptr, u"_", u"_"},
      {u"/", nullptr, nullptr, u"_", u"_"},
      {u"a\\b c", nullptr, nullptr, u"a_b_c", u"a_b_c"},
      {u"$(rm -rf ~)", nullptr, nullptr, u"__rm_-rf___", u"__rm_-rf___"},
      {u"Stroj-Č1.firma..sk", nullptr, nullptr, u"Stroj-_1.firma.sk", u"Stroj-_1.firma.sk"},
      {nullptr, u"RDP-Tcp#3", u"../LAPTOP", host + u".__LAPTOP", u"__LAPTOP"},
      {nullptr, u"RDP-Tcp#3", u"..", host + u"._", u"_"},
      {long200.c_str(), nullptr, nullptr, String(63, u'x'), String(63, u'x')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Expected));
    ScopedEnv e1(u"VELTO_NET", c.VeltoNet);
    ScopedEnv e2(u"SESSIONNAME", c.Session);
    ScopedEnv e3(u"CLIENTNAME", c.Client);
    String name, client;
    // The names are cached per thread, so on the test's own thread the second case would still see
    // the values of the first. The results are copied out and compared after the join.
    OnFreshThread([&] {
      name = ZRLSystem::GetMachineName();
      client = ZRLSystem::GetSessionClientName();
    });
    EXPECT_EQ(name, c.Expected);
    EXPECT_EQ(client, c.ExpectedClient);
    EXPECT_EQ(name.find(u'/'), String::npos);
    EXPECT_EQ(name.find(u".."), String::npos);
  }
}

TEST(ZRLSystem, MachineNameIsCachedPerThreadUntilCleanUp) {
  ScopedEnv velto(u"VELTO_NET", u"FIRST");
  OnFreshThread([&] {
    EXPECT_EQ(ZRLSystem::GetMachineName(), u"FIRST");
    // The change comes after the first call has filled this thread's cache, so getting FIRST again
    // shows that the environment is not read a second time.
    SetEnvVar(u"VELTO_NET", u"SECOND");
    EXPECT_EQ(ZRLSystem::GetMachineName(), u"FIRST");
    // Another thread computes its own.
    OnFreshThread([] { EXPECT_EQ(ZRLSystem::GetMachineName(), u"SECOND"); });
    // Clears the cache in the middle of the thread's life. The thread goes on to fill it again,
    // and OnFreshThread finalises once more at the end, so FinalizeThreadVars must bear repeated
    // calls on one thread.
    FinalizeThreadVars();
    EXPECT_EQ(ZRLSystem::GetMachineName(), u"SECOND");
  });
}

// In a process of the test program's own: writes whether the idle mark
// was unset, whether a reset set it to now, and the session's idle time to
// standard error, and ends the process.
[[noreturn]] void ReportTheIdleMarkAndExit() {
  // Has to be read before the reset, as 0 is what an unset mark reports.
  const UInt64 before = ZRLSystem::GetAppIdleTime();
  ZRLSystem::ResetAppIdleTime();
  const UInt64 after = ZRLSystem::GetAppIdleTime();
  std::fprintf(stderr, "unset %s, reset %s, session %u", before == 0 ? "yes" : "no", after <= 1 ? "yes" : "no",
               ZRLSystem::GetIdleTime());
  // Leaves without running exit handlers or static destructors. The report is not lost, because
  // standard error is not held back in a buffer.
  std::_Exit(0);
}

// The child hands its findings over as text because a failed expectation inside it would not be
// counted in the parent. Both the exit code and the text must match.
TEST(ZRLSystem, AppIdleTime) {
  // The mark belongs to the process and the framework never sets it by
  // itself: a process of its own (the test program started afresh, its
  // units initialised) finds it unset, whatever ran here before.
  EXPECT_EXIT(ReportTheIdleMarkAndExit(), ::testing::ExitedWithCode(0), "unset yes, reset yes, session 0");
}

TEST(ZRLSystem, TickCountsAgree) {
  const UInt64 t64 = ZRLSystem::GetTickCount64();
  const Cardinal t32 = ZRLSystem::GetTickCount();
  // The 64-bit count is taken first, so the difference is never negative. Unsigned subtraction
  // also keeps it right when the 32-bit count wraps: a low half of 0xFFFFFFFE followed by 3 gives
  // 5. Swapping the two reads could turn a one-tick step into a huge number.
  EXPECT_LE(Cardinal(t32 - Cardinal(t64)), 1000u);
  Int64 c1 = 0, c2 = 0, f = 0;
  EXPECT_TRUE(ZRLSystem::QueryPerformanceFrequency(f));
  EXPECT_EQ(f, 1000000000);
  ZRLSystem::QueryPerformanceCounter(c1);
  ZRLSystem::Sleep(2);
  ZRLSystem::QueryPerformanceCounter(c2);
  // At 1000000000 counts a second one count is a nanosecond, so 2 ms are 2000000 counts. There is
  // no upper bound because a sleep may last longer than asked.
  EXPECT_GE(c2 - c1, 2000000);
}

// Units change at powers of 1024, and from KB upwards the number has two decimals after a comma.
// For example 5 * 1048576 + 524288 bytes is 5767168 / 1048576 = 5.5, shown as "5,50 MB".
TEST(ZRLSystem, WorkingSetText) {
  struct Case {
    UInt64 Bytes;
    const char16_t* Text;
  } cases[] = {
      {0, u"0 bytes"},
      {1023, u"1023 bytes"},
      {1024, u"1,00 KB"},
      {1536, u"1,50 KB"},
      {1048576, u"1,00 MB"},
      {5u * 1048576 + 524288, u"5,50 MB"},
      {1073741824ull, u"1,00 GB"},
      {1099511627776ull, u"1,00 TB"},
  };
  for (const auto& c : cases) EXPECT_EQ(ZRLSystem::WorkingSetSizeHuman(c.Bytes), c.Text) << c.Bytes;
  EXPECT_GT(ZRLSystem::WorkingSetSize(), 0u);
  EXPECT_GT(ZRLSystem::PageFileUsage(), 0u);
}

TEST(ZRLSystem, EnvironmentReferencesExpand) {
  ScopedEnv root(u"PLX_TEST_ROOT", u"/opt/velto");
  ScopedEnv path(u"PLX_TEST_PATH", u"%PLX_TEST_ROOT%/bin");
  ScopedEnv none(u"PLX_TEST_NONE", nullptr);
  ScopedEnv empty(u"PLX_TEST_EMPTY", u"");
  // Reading a variable expands the references in its value, and an unset variable reads the same
  // as an empty one.
  EXPECT_EQ(ZRLSystem::GetEnvironmentVariable(u"PLX_TEST_PATH"), u"/opt/velto/bin");
  EXPECT_EQ(ZRLSystem::GetEnvironmentVariable(u"PLX_TEST_NONE"), u"");
  EXPECT_EQ(ZRLSystem::GetEnvironmentVariable(u"PLX_TEST_EMPTY"), u"");
  // A percent sign that opens no known name is copied, and the scan goes on right after it, so the
  // closing sign of a failed reference may open the next one. That is how
  // "%PLX_TEST_NONE%PLX_TEST_ROOT%" keeps its first part and still expands the root. Inserted text
  // is not scanned again, which is why the value of PLX_TEST_PATH keeps its own reference here.
  struct Case {
    const char16_t* In;
    const char16_t* Out;
  } cases[] = {
      {u"%PLX_TEST_ROOT%", u"/opt/velto"},
      {u"a%PLX_TEST_NONE%b", u"a%PLX_TEST_NONE%b"},  // unknown reference stays
      {u"100%", u"100%"},
      {u"%%PLX_TEST_ROOT%", u"%/opt/velto"},
      {u"%PLX_TEST_NONE%PLX_TEST_ROOT%", u"%PLX_TEST_NONE/opt/velto"},
      {u"%PLX_TEST_PATH%", u"%PLX_TEST_ROOT%/bin"},  // one pass only
      {u"$HOME", u"$HOME"},
  };
  for (const auto& c : cases) EXPECT_EQ(ZRLSystem::ExpandEnvironmentStrings(c.In), c.Out);
}

// A decimal comma without digits counts as zero, with or without one minus sign. A sign alone, a
// doubled sign, a trailing space or a dot is refused. Currency values are rounded to four
// decimals, so 1,23456 gives 1.2346.
TEST(ZRLSystem, TextToFloatAcceptsALoneSeparator) {
  const TFormatSettings fs = TFormatSettings::Create();  // decimal comma
  struct Case {
    const char16_t* Text;
    ZRLSystem::TFloatValue Kind;
    bool Ok;
    double Value;
  } cases[] = {
      {u",", ZRLSystem::fvExtended, true, 0},
      {u"-,", ZRLSystem::fvExtended, true, 0},
      {u",", ZRLSystem::fvCurrency, true, 0},
      {u"1,5", ZRLSystem::fvExtended, true, 1.5},
      {u"1,23456", ZRLSystem::fvCurrency, true, 1.2346},
      {u"a", ZRLSystem::fvExtended, false, 0},
      {u".", ZRLSystem::fvExtended, false, 0},
      {u"-", ZRLSystem::fvExtended, false, 0},
      {u"--,", ZRLSystem::fvExtended, false, 0},
      {u", ", ZRLSystem::fvExtended, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Text));
    // Starts at a value no case expects, so a zero result proves that the call wrote it. After a
    // refusal the value is not checked.
    double v = 99;
    EXPECT_EQ(ZRLSystem::TextToFloat(c.Text, v, c.Kind, fs), c.Ok);
    if (c.Ok) {
      EXPECT_DOUBLE_EQ(v, c.Value);
    }
  }
}

TEST(ZRLSystem, WindowsOnlyFactsAreNeutral) {
  EXPECT_EQ(ZRLSystem::PlatformName(), u"Linux");
  EXPECT_EQ(ZRLSystem::GetWindowsVersion(), ZRLSystem::wvUnknown);
  EXPECT_EQ(ZRLSystem::GetWindowsVersionStr(), u"");
  EXPECT_FALSE(ZRLSystem::WindowsVersionHigherThanVista());
  EXPECT_FALSE(ZRLSystem::RunningOnNT());
  EXPECT_TRUE(ZRLSystem::IsWindows64bit());
  EXPECT_EQ(ZRLSystem::GetAccessToken(), 0u);
  // Filled beforehand to show that the call empties all three even though it returns false.
  String user = u"x", domain = u"y", id = u"z";
  EXPECT_FALSE(ZRLSystem::GetDomainAndUser(user, domain, id));
  EXPECT_TRUE(user.empty() && domain.empty() && id.empty());
  EXPECT_FALSE(ZRLSystem::IsLoggedInDomain());
  Cardinal size = 10;
  EXPECT_FALSE(ZRLSystem::GetUserNameEx(1, nullptr, size));
  EXPECT_FALSE(ZRLSystem::FreeConsole());
  EXPECT_TRUE(std::regex_match(StringToUtf8(ZRLSystem::OperationSystemVersion()),
                               std::regex(R"(\d+\.\d+ Build: \d+, SP: 0\.0)")));
  EXPECT_FALSE(ZRLSystem::OperationSystemVersionName().empty());
  EXPECT_FALSE(ZRLSystem::GetUserName().empty());
}

// These overloads take the version as an argument, which lets the texts be checked for systems
// that the running platform never reports.
TEST(ZRLSystem, WindowsVersionTexts) {
  using Z = ZRLSystem;
  struct Case {
    Z::TWindowsVersion V;
    Cardinal Minor;
    const char16_t* Text;
    bool AboveVista;
  } cases[] = {
      {Z::wvUnknown, 0, u"", false},
      {Z::wvWinNT351, 51, u"Windows NT 3.51", false},
      {Z::wvWinNT4, 0, u"Windows NT 4.0", false},
      {Z::wvWinXP, 1, u"Windows XP", false},
      {Z::wvWinVista, 0, u"Windows Vista", true},
      {Z::wvWinServer2008R2, 1, u"Windows Server 2008 R2", true},
      {Z::wvWin8, 2, u"Windows 8", false},
      {Z::wvWin10, 0, u"Windows 10", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Z::GetWindowsVersionStr(c.V, c.Minor), c.Text);
    EXPECT_EQ(Z::WindowsVersionHigherThanVista(c.V), c.AboveVista) << StringToUtf8(c.Text);
  }
}

// TMPDIR counts only when it is an absolute path; unset, empty and relative values fall back to
// /tmp/. The result ends in exactly one slash, so "/var/tmp//" loses one and "/" stays as it is.
// The value is read at each call, so no fresh thread is needed.
TEST(ZRLSystem, TempDirFollowsTmpdir) {
  struct Case {
    const char16_t* TmpDir;
    const char16_t* Expected;
  } cases[] = {
      {nullptr, u"/tmp/"},
      {u"/var/tmp//", u"/var/tmp/"},
      {u"relative/tmp", u"/tmp/"},
      {u"", u"/tmp/"},
      {u"/", u"/"},
  };
  for (const auto& c : cases) {
    ScopedEnv tmp(u"TMPDIR", c.TmpDir);
    EXPECT_EQ(ZRLSystem::GetTempDir(), c.Expected);
  }
}

// Unlike the temporary directory, these paths come back without a closing slash.
TEST(ZRLSystem, AppDataFolders) {
  ScopedEnv data(u"XDG_DATA_HOME", u"/data/home");
  EXPECT_EQ(ZRLSystem::GetUserAppDataPath(), u"/data/home");
  EXPECT_EQ(ZRLSystem::GetUserVeltoAppDataPath(), u"/data/home/Velto Software");
}

TEST(ZRLSystem, ModuleNames) {
  // Handle 0 stands for the running program, and the result is an absolute path.
  const String program = ZRLSystem::GetDLLName(0);
  ASSERT_FALSE(program.empty());
  EXPECT_EQ(program[0], u'/');
  // The framework is linked into the test program.
  EXPECT_EQ(ZRLSystem::GetDLLName(ZRLSystem::HInstance()), program);
  EXPECT_EQ(ZRLSystem::GetCurrentProcessId(), Cardinal(::getpid()));
}

// The steps build on each other and must keep their order. The lookup takes the command of the
// program the user chose, then the general https command, and gives an empty text when neither
// exists. The command comes back as stored, with its quotes and the %1 placeholder.
TEST(ZRLSystem, DefaultBrowserFromTheRegistryStore) {
  ScratchDir dir;
  ScopedEnv reg(u"PLAVEX_REGISTRY_FILE", dir.U("registry.ini").c_str());
  EXPECT_EQ(ZRLSystem::GetDefaultBrowser(), u"");
  const StringView choice =
      u"Software\\Microsoft\\Windows\\Shell\\Associations\\UrlAssociations\\https\\UserChoice";
  ASSERT_TRUE(RegWriteString(HKEY_CLASSES_ROOT, u"https\\shell\\open\\command", u"", u"generic %1"));
  EXPECT_EQ(ZRLSystem::GetDefaultBrowser(), u"generic %1");
  // A chosen program without a command falls back to the generic one.
  ASSERT_TRUE(RegWriteString(HKEY_CURRENT_USER, choice, u"Progid", u"MyBrowserURL"));
  EXPECT_EQ(ZRLSystem::GetDefaultBrowser(), u"generic %1");
  ASSERT_TRUE(RegWriteString(HKEY_CLASSES_ROOT, u"MyBrowserURL\\shell\\open\\command", u"",
                             u"\"/usr/bin/mybrowser\" \"%1\""));
  EXPECT_EQ(ZRLSystem::GetDefaultBrowser(), u"\"/usr/bin/mybrowser\" \"%1\"");
}

TEST(ZRLSystem, ThreadsStartWithTheirId) {
  EXPECT_TRUE(ZRLSystem::IsMainThread());
  // Main starts as true so that only a write by the new thread can make the later check pass.
  struct Shared {
    std::atomic<Cardinal> Id{0};
    std::atomic<bool> Main{true};
    std::atomic<bool> Done{false};
  } shared;
  // Done is set last: once the waiting thread sees it, Id and Main are already visible, and the
  // new thread no longer touches the shared object, which lives on the test's stack.
  auto body = [](void* p) -> Integer {
    auto* s = static_cast<Shared*>(p);
    s->Id = ZRLSystem::GetCurrentThreadId();
    s->Main = ZRLSystem::IsMainThread();
    s->Done = true;
    return 0;
  };
  Cardinal id = 0;
  const THandle h = ZRLSystem::BeginThread(nullptr, 256 * 1024, body, &shared, 0, id);
  ASSERT_NE(h, 0u);
  while (!shared.Done) ZRLSystem::Sleep(1);
  EXPECT_EQ(id, shared.Id.load());
  EXPECT_NE(id, ZRLSystem::GetCurrentThreadId());
  EXPECT_FALSE(shared.Main);
  // Threads cannot start suspended here.
  Cardinal none = 5;
  // A refused start returns handle 0 and also resets the id, here from 5 to 0.
  EXPECT_EQ(ZRLSystem::BeginThread(nullptr, 0, body, &shared, 4, none), 0u);
  EXPECT_EQ(none, 0u);
}

// The provider is one setting for the whole process, so the test clears it first instead of
// relying on what ran before. Without a provider the result is empty, and an exception thrown by
// the provider reaches the caller.
TEST(ZRLSystem, CallstackProvider) {
  ZRLSystem::SetRetrieveCallstack(nullptr);
  EXPECT_EQ(ZRLSystem::GetCallstack(42), u"");
  ZRLSystem::SetRetrieveCallstack([](NativeUInt h) { return u"stack of " + IntToStr(Int64(h)); });
  EXPECT_EQ(ZRLSystem::GetCallstack(42), u"stack of 42");
  ZRLSystem::SetRetrieveCallstack([](NativeUInt) -> String { throw EAbort(u"walk failed"); });
  EXPECT_THROW(ZRLSystem::GetCallstack(42), EAbort);
  ZRLSystem::SetRetrieveCallstack(nullptr);
  EXPECT_EQ(ZRLSystem::GetCallstack(42), u"");
  // The framework's own provider walks the stack of a real thread; a value
  // that is no thread handle gives no stack.
  InitializeStackWalk();
  // A failed walk gives this fixed text, not the empty one that means no provider is set.
  EXPECT_EQ(ZRLSystem::GetCallstack(42), u"no callstack returned\r\n");
  EXPECT_NE(ZRLSystem::GetCallstack(NativeUInt(::pthread_self())), u"");
}

// The functions return true whether or not something was written, so the result says nothing about
// output. PLAVEX_ODS is looked at again after it changes, and ODSD writes only in builds without
// NDEBUG.
TEST(ZRLSystem, DebugOutputOnlyWhenAsked) {
  {
    ScopedEnv ods(u"PLAVEX_ODS", nullptr);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(ZRLSystem::ODS(u"quiet"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }
  {
    ScopedEnv ods(u"PLAVEX_ODS", u"1");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(ZRLSystem::ODS(u"hello"));
    EXPECT_TRUE(ZRLSystem::ODS(u"x=%d", {5}));
    EXPECT_TRUE(ZRLSystem::ODS(-7));
    EXPECT_TRUE(ZRLSystem::ODSD(u"debug only"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
#ifdef NDEBUG
              "hello\nx=5\n-7\n"
#else
              "hello\nx=5\n-7\ndebug only\n"
#endif
    );
    // Debugger output never raises: a bad format is written as it stands.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(ZRLSystem::ODS(u"n=%d", {u"text"}));
    EXPECT_TRUE(ZRLSystem::ODSD(u"n=%d", {u"text"}));
    const std::string bad = testing::internal::GetCapturedStderr();
    // Only the start is compared, because a second line from ODSD follows in debug builds.
    EXPECT_EQ(bad.rfind("n=%d (FmtError!)\n", 0), 0u) << bad;
  }
}

TEST(ZRLSystem, ManagementQueriesFromProc) {
  TZtWMIHelper wmi;
  const Int64 pid = ::getpid();
  // Values come back in the order of the property list passed here, not in that of the select
  // list: ThreadCount is own[0] although the query names IDProcess first. A selected column that
  // is not asked for, such as PercentProcessorTime, is left out.
  const auto own = wmi.WMISelectProperties(
      Format(u"select IDProcess, ThreadCount, WorkingSet, PercentProcessorTime from "
             u"Win32_PerfRawData_PerfProc_Process where (IDProcess = %d)",
             {pid}),
      {u"ThreadCount", u"IDProcess", u"WorkingSet"});
  ASSERT_EQ(own.size(), 3u);
  EXPECT_GE(own[0], 1);
  EXPECT_EQ(own[1], pid);
  EXPECT_GT(own[2], 0);

  // An unknown process is no error: its values stay 0.
  const auto none = wmi.WMISelectProperties(
      u"SELECT ThreadCount FROM Win32_PerfRawData_PerfProc_Process WHERE IDProcess=2147483647",
      {u"ThreadCount"});
  EXPECT_EQ(none, std::vector<Int64>{0});

  const auto cpu = wmi.WMISelectProperties(
      u"SELECT PercentProcessorTime, PercentIdleTime FROM Win32_PerfFormattedData_PerfOS_Processor "
      u"WHERE name = '_Total'",
      {u"PercentProcessorTime", u"PercentIdleTime"});
  EXPECT_GE(cpu[0], 0);
  EXPECT_LE(cpu[0], 100);
  // The spare point leaves room for both percentages being rounded up.
  EXPECT_LE(cpu[0] + cpu[1], 101);

  // The invalid queries lack FROM, leave a bracket open or carry text after the class name.
  // WBEM_E_NOT_FOUND covers both a real property missing from the select list and a name the class
  // does not have.
  struct Bad {
    const char16_t* Query;
    const char16_t* Property;
    HResult Code;
  } bad[] = {
      {u"SELECT ThreadCount FROM Win32_NoSuchClass", u"ThreadCount", WBEM_E_INVALID_CLASS},
      {u"SELECT ThreadCount Win32_PerfRawData_PerfProc_Process", u"ThreadCount", WBEM_E_INVALID_QUERY},
      {u"SELECT ThreadCount FROM Win32_PerfRawData_PerfProc_Process WHERE (IDProcess=1",
       u"ThreadCount", WBEM_E_INVALID_QUERY},
      {u"SELECT ThreadCount FROM Win32_PerfRawData_PerfProc_Process; DROP", u"ThreadCount",
       WBEM_E_INVALID_QUERY},
      // A property the select list does not name.
      {u"SELECT ThreadCount FROM Win32_PerfRawData_PerfProc_Process", u"WorkingSet", WBEM_E_NOT_FOUND},
      {u"SELECT Bogus FROM Win32_PerfRawData_PerfProc_Process", u"Bogus", WBEM_E_NOT_FOUND},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(StringToUtf8(b.Query));
    try {
      wmi.WMISelectProperties(b.Query, {b.Property});
      ADD_FAILURE() << "no exception";
    } catch (const EOleSysError& e) {
      EXPECT_EQ(e.ErrorCode, b.Code);
    }
  }
}

TEST(ZRLSystem, ProcInfoOfThisProcess) {
  const auto info = ZRLSystem::GetProcInfo(NativeUInt(::getpid()));
  EXPECT_GT(info.WorkingSet, 0);
  // The peak must cover the current size within one result, whatever the process allocates
  // meanwhile.
  EXPECT_GE(info.WorkingSetPeak, info.WorkingSet);
  EXPECT_GE(info.ThreadCount, 1);
  EXPECT_GE(info.CPU, 0);
  EXPECT_GE(info.ProcessorTime, 0);
  EXPECT_GE(info.CPUTotal, 0);
}

TEST(ZRLSystem, TextForwards) {
  struct Quoted {
    const char16_t* Src;
    const char16_t* Result;
    const char16_t* Rest;
  } quoted[] = {
      {u"'ab''c'rest", u"ab'c", u"rest"},
      {u"'open", u"open", u""},
      {u"''", u"", u""},
      {u"x'y'", u"", u"x'y'"},  // not starting with the quote: untouched
      {u"", u"", u""},
  };
  for (const auto& q : quoted) {
    // A copy is needed because the call moves its argument past the closing quote. In 'ab''c'rest
    // the doubled quote yields one quote, giving ab'c and leaving rest; without a closing quote
    // everything is taken.
    String src = q.Src;
    EXPECT_EQ(ZRLSystem::AnsiExtractQuotedStr(src, u'\''), q.Result) << StringToUtf8(q.Src);
    EXPECT_EQ(src, q.Rest);
  }
  // The index counts from 0 and the first match wins regardless of case, so BETA at 1 is found
  // before the exact beta at 2. Accents do matter, and no match gives -1.
  EXPECT_EQ(ZRLSystem::AnsiIndexText(u"beta", {u"Alfa", u"BETA", u"beta"}), 1);
  EXPECT_EQ(ZRLSystem::AnsiIndexText(u"Čaj", {u"čaj"}), 0);
  EXPECT_EQ(ZRLSystem::AnsiIndexText(u"caj", {u"čaj"}), -1);
  EXPECT_EQ(ZRLSystem::AnsiLastChar(u"ab"), u"b");
  // This character takes two UTF-16 units, and both must come back together.
  EXPECT_EQ(ZRLSystem::AnsiLastChar(u"a\U0001F600"), u"\U0001F600");
  EXPECT_EQ(ZRLSystem::AnsiLastChar(u""), u"");
  EXPECT_EQ(ZRLSystem::StrIComp(u"abc", u"ABC"), 0);
  EXPECT_LT(ZRLSystem::StrIComp(u"abc", u"ABD"), 0);
  EXPECT_GT(ZRLSystem::StrIComp(u"abcd", u"ABC"), 0);
  EXPECT_EQ(ZRLSystem::StrLComp(u"abcX", u"abcY", 3), 0);
  EXPECT_LT(ZRLSystem::StrLComp(u"abcX", u"abcY", 4), 0);
  // Positions count from 1: the search starts at the second "a" and finds "b" at 4.
  EXPECT_EQ(ZRLSystem::PosEx(u"b", u"abab", 3), 4);
  String r;
  ZRLSystem::FmtStr(r, u"%s-%d", {u"a", 1});
  EXPECT_EQ(r, u"a-1");
  try {
    ZRLSystem::NotImplemented();
    ADD_FAILURE();
  } catch (const ENotImplemented& e) {
    EXPECT_EQ(e.Message(), u"not implemented");
  }
}

TEST(ZRLSystem, ExceptionErrorMessage) {
  EXPECT_EQ(ZRLSystem::ExceptionErrorMessage(nullptr, nullptr), u"");
  const EConvertError e(u"bad value");
  // Any function address in a loaded module will do here. The module name and address differ
  // between systems, so only the text around them is compared.
  const String text = ZRLSystem::ExceptionErrorMessage(&e, reinterpret_cast<const void*>(&::getpid));
  EXPECT_EQ(text.rfind(u"Exception EConvertError in module ", 0), 0u) << StringToUtf8(text);
  EXPECT_NE(text.find(u" at "), String::npos);
  const String tail = u".\nbad value.";
  ASSERT_GT(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  // A full stop is added only when the message lacks one: "bad value" gains it, "done." does not
  // get a second. The code address may be null.
  const EConvertError dotted(u"done.");
  const String t2 = ZRLSystem::ExceptionErrorMessage(&dotted, nullptr);
  EXPECT_EQ(t2.substr(t2.size() - 6), u"\ndone.");
}

}  // namespace
