#include "zt/zrl/uZRLProcess.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/winapi/WinShell.h"
#include "zt/zrl/ZrlScratch.h"
#include "zt/zrl/iZRLSystem.h"
#include "TestSupport.h"

namespace {

using namespace zt;
using zrltest::ScopedEnv;
using zrltest::ScratchDir;

size_t OpenDescriptorCount() {
  size_t n = 0;
  if (DIR* d = ::opendir("/proc/self/fd")) {
    while (::readdir(d)) ++n;
    ::closedir(d);
  }
  return n;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

String RunConsole(StringView commandLine) {
  String out;
  ZRLSystem::RunConsoleApp(commandLine, out, false);
  return out;
}

// Single quotes around a path for a command line.
String Q(const std::string& path) { return u"'" + Utf8ToString(path) + u"'"; }

// ---------------------------------------------------------------------------
// Command-line words

TEST(ZtSplitCommandLine, QuotingRules) {
  struct Case {
    const char16_t* Line;
    std::vector<String> Words;
  } cases[] = {
      {u"", {}},
      {u" \t\r\n ", {}},
      {u"a  b\tc", {u"a", u"b", u"c"}},
      {u"'a b' \"c d\"", {u"a b", u"c d"}},
      {u"a\"b c\"d", {u"ab cd"}},                  // touching parts form one word
      {u"'' \"\"", {u"", u""}},                    // empty quoted words survive
      {u"\"a\\\"b\\\\c\\$d\\`e\"", {u"a\"b\\c$d`e"}},
      {u"\"x\\ny\"", {u"x\\ny"}},                  // other backslashes stay in double quotes
      {u"'x\\y\"z'", {u"x\\y\"z"}},                // nothing is special in single quotes
      {u"a\\ b \\'c", {u"a b", u"'c"}},
      // Shell characters are plain characters: nothing is expanded or run.
      {u"echo $(touch x); ls | cat && y *", {u"echo", u"$(touch", u"x);", u"ls", u"|", u"cat", u"&&", u"y", u"*"}},
      {u"\"/opt/my tools/run\" --name=\"a b\"", {u"/opt/my tools/run", u"--name=a b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Line));
    std::vector<String> words;
    EXPECT_TRUE(ZtSplitCommandLine(c.Line, words));
    EXPECT_EQ(words, c.Words);
  }
  for (const char16_t* bad : {u"\"unclosed", u"'unclosed", u"a b\\", u"x \"y\\\""}) {
    std::vector<String> words;
    EXPECT_FALSE(ZtSplitCommandLine(bad, words)) << StringToUtf8(bad);
  }
}

TEST(ZtFindProgram, SearchPathButNeverTheCurrentFolder) {
  ScratchDir dir;
  dir.MakeDir("bin");
  dir.MakeFile("bin/plx_tool", "#!/bin/sh\n");
  ::chmod(dir.Join("bin/plx_tool").c_str(), 0755);
  dir.MakeFile("bin/plx_plain", "not executable");
  dir.MakeFile("plx_here", "#!/bin/sh\n");
  ::chmod(dir.Join("plx_here").c_str(), 0755);

  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(::chdir(dir.Path().c_str()), 0);
  {
    // Empty, "." and relative entries all mean the current folder: skipped.
    const String path = u"::.:bin:" + dir.U("bin") + u":/usr/bin:/bin";
    ScopedEnv env(u"PATH", path.c_str());
    int error = 0;
    EXPECT_EQ(ZtFindProgram(u"plx_tool", error), dir.U("bin/plx_tool"));
    EXPECT_EQ(error, 0);
    EXPECT_EQ(ZtFindProgram(u"plx_here", error), u"");
    EXPECT_EQ(error, ENOENT);
    EXPECT_EQ(ZtFindProgram(u"plx_plain", error), u"");
    EXPECT_EQ(error, EACCES);
    // A name with "/" is a path of its own; relative to the current folder
    // only when written so.
    EXPECT_EQ(ZtFindProgram(u"./plx_here", error), u"./plx_here");
    EXPECT_EQ(ZtFindProgram(dir.U("bin"), error), u"");  // a folder does not run
    EXPECT_EQ(ZtFindProgram(u"", error), u"");
  }
  ASSERT_EQ(::chdir(cwd), 0);
}

TEST(ZtRunCaptured, TimeOutKillsTheWholeProcessGroup) {
  // The shell starts a child in the background, tells its id and waits. A
  // busy machine may not get the shell that far within the time: the run
  // is then made again with twice the time, until the id was told.
  std::string out;
  for (Cardinal timeout = 300;; timeout *= 2) {
    SCOPED_TRACE(timeout);
    out.clear();
    TZtRunResult result;
    int error = 0;
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(ZtRunCaptured({u"/bin/sh", u"-c", u"sleep 300 & echo $!; sleep 300"},
                              [&](const Byte* p, size_t n) { out.append(reinterpret_cast<const char*>(p), n); },
                              timeout, result, error));
    const auto elapsed = std::chrono::steady_clock::now() - t0;
    EXPECT_TRUE(result.TimedOut);
    EXPECT_EQ(result.ExitCode, 128u + 9u);  // SIGKILL
    // Ended at its time, not with the shell or its child (300 s).
    EXPECT_LT(elapsed, std::chrono::milliseconds(timeout) + std::chrono::seconds(60));
    if (out.find('\n') != std::string::npos || timeout >= 300u * 64u) break;
  }
  // The background child went with the group: soon gone, or a zombie
  // waiting for its new parent to collect it.
  const int background = std::atoi(out.c_str());
  ASSERT_GT(background, 0) << out;
  std::string stat;
  for (int i = 0; i < 1500; ++i) {
    stat = ReadAll("/proc/" + std::to_string(background) + "/stat");
    const size_t close = stat.rfind(')');
    if (stat.empty() || (close != std::string::npos && stat[close + 2] == 'Z')) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const size_t close = stat.rfind(')');
  EXPECT_TRUE(stat.empty() || (close != std::string::npos && stat[close + 2] == 'Z')) << stat;
}

TEST(ZtRunCaptured, ExitCodesAndWithinTime) {
  struct Case {
    const char16_t* Script;
    Cardinal ExitCode;
  } cases[] = {
      {u"exit 0", 0},
      {u"exit 7", 7},
      {u"kill -TERM $$", 128 + 15},
  };
  for (const auto& c : cases) {
    TZtRunResult result;
    int error = 0;
    ASSERT_TRUE(ZtRunCaptured({u"/bin/sh", u"-c", c.Script}, nullptr, 10000, result, error));
    EXPECT_FALSE(result.TimedOut);
    EXPECT_EQ(result.ExitCode, c.ExitCode) << StringToUtf8(c.Script);
  }
  TZtRunResult result;
  int error = 0;
  EXPECT_FALSE(ZtRunCaptured({u"plavex_no_such_program"}, nullptr, ZtInfinite, result, error));
  EXPECT_EQ(error, ENOENT);
}

TEST(ZtRunCaptured, DoesNotWaitForBackgroundChildrenHoldingTheOutput) {
  // The program ends at once; what it started keeps the pipe open for five
  // minutes (its id goes to a file, and the test ends it afterwards).
  ScratchDir dir;
  const std::string pidFile = dir.Join("background");
  std::string out;
  TZtRunResult result;
  int error = 0;
  const auto t0 = std::chrono::steady_clock::now();
  ASSERT_TRUE(ZtRunCaptured({u"/bin/sh", u"-c", u"echo first; sleep 300 & echo $! > \"$0\"; exit 4", dir.U("background")},
                            [&](const Byte* p, size_t n) { out.append(reinterpret_cast<const char*>(p), n); },
                            ZtInfinite, result, error));
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(60));
  EXPECT_EQ(out, "first\n");
  EXPECT_EQ(result.ExitCode, 4u);
  if (const int background = std::atoi(ReadAll(pidFile).c_str()); background > 0) ::kill(background, SIGKILL);
}

// ---------------------------------------------------------------------------
// ZRLSystem: starting programs

TEST(ZRLSystemExec, ExitCodesThroughTheHandle) {
  struct Case {
    const char16_t* CmdLine;
    Cardinal ExitCode;
  } cases[] = {
      {u"/bin/sh -c 'exit 0'", 0},
      {u"/bin/sh -c \"exit 7\"", 7},
      {u"sh -c 'kill -TERM $$'", 128 + 15},  // found on PATH
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.CmdLine));
    ZRLSystem::TProcessInformation info;
    ASSERT_TRUE(ZRLSystem::ExecFile(c.CmdLine, true, true, info, false));
    EXPECT_NE(info.hProcess, 0u);
    EXPECT_EQ(info.hThread, 0u);
    EXPECT_GT(info.dwProcessId, 0u);
    Cardinal code = 0;
    ASSERT_TRUE(ZRLSystem::GetExitCodeProcess(info.hProcess, code));
    EXPECT_EQ(code, c.ExitCode);
    EXPECT_TRUE(ZRLSystem::CloseHandle(info.hProcess));
    EXPECT_FALSE(ZRLSystem::CloseHandle(info.hProcess));
    EXPECT_FALSE(ZRLSystem::GetExitCodeProcess(info.hProcess, code));
  }
}

TEST(ZRLSystemExec, WaitingAndNotWaiting) {
  ScratchDir dir;
  const std::string marker = dir.Join("done");
  // Three-argument form with waiting: returns after the program has ended.
  ASSERT_TRUE(ZRLSystem::ExecFile(u"/bin/sh -c 'sleep 0.3; touch \"$0\"' " + Q(marker), false, true));
  EXPECT_TRUE(PathExists(marker));

  // Without waiting: returns while the program runs.
  ZRLSystem::TProcessInformation info;
  ASSERT_TRUE(ZRLSystem::ExecFile(u"/bin/sleep 0.5", true, false, info, false));
  Cardinal code = 0;
  ASSERT_TRUE(ZRLSystem::GetExitCodeProcess(info.hProcess, code));
  EXPECT_EQ(code, ZtStillActive);
  EXPECT_TRUE(ZRLSystem::WaitForProcess(info.hProcess, 10000));
  ASSERT_TRUE(ZRLSystem::GetExitCodeProcess(info.hProcess, code));
  EXPECT_EQ(code, 0u);
  EXPECT_TRUE(ZRLSystem::CloseHandle(info.hProcess));
}

// The threads of this process with that name.
size_t ThreadsNamed(const std::string& name) {
  size_t n = 0;
  if (DIR* d = ::opendir("/proc/self/task")) {
    while (const dirent* e = ::readdir(d)) {
      if (e->d_name[0] == '.') continue;
      std::string comm = ReadAll(std::string("/proc/self/task/") + e->d_name + "/comm");
      while (!comm.empty() && comm.back() == '\n') comm.pop_back();
      n += comm == name;
    }
    ::closedir(d);
  }
  return n;
}

// The unit's finalisation leaves no waiting thread running (a module is
// unloaded right after: a thread still in its code would crash the host),
// whether the child ended or still runs; a child still running is waited
// for without a thread afterwards.
TEST(ZtAdoptChild, FinalisationJoinsTheWaitingThreads) {
  int error = 0;
  const THandle ended = ZtAdoptChild(ZtSpawn({u"/bin/true"}, -1, error));
  ASSERT_TRUE(ZtWaitChild(ended, 10000));
  const THandle running = ZtAdoptChild(ZtSpawn({u"/bin/sleep", u"30"}, -1, error));
  EXPECT_GE(ThreadsNamed("ZtChildWait"), 1u);
  FinalizeZRLProcess();
  EXPECT_EQ(ThreadsNamed("ZtChildWait"), 0u);

  Cardinal code = 0;
  ASSERT_TRUE(ZtChildExitCode(running, code));
  EXPECT_EQ(code, ZtStillActive);
  EXPECT_FALSE(ZtWaitChild(running, 50));
  EXPECT_TRUE(ZtTerminateChild(running, 4));
  EXPECT_TRUE(ZtWaitChild(running, 10000));
  ASSERT_TRUE(ZtChildExitCode(running, code));
  EXPECT_EQ(code, 4u);
  EXPECT_TRUE(ZtCloseChild(running));
  EXPECT_TRUE(ZtCloseChild(ended));

  // Children started afterwards get their waiting threads again.
  const THandle later = ZtAdoptChild(ZtSpawn({u"/bin/sh", u"-c", u"exit 3"}, -1, error));
  ASSERT_TRUE(ZtWaitChild(later, 10000));
  ASSERT_TRUE(ZtChildExitCode(later, code));
  EXPECT_EQ(code, 3u);
  EXPECT_TRUE(ZtCloseChild(later));
}

TEST(ZRLSystemExec, TimeOutThenTerminate) {
  ZRLSystem::TProcessInformation info;
  ASSERT_TRUE(ZRLSystem::ExecFile(u"/bin/sh -c 'sleep 30 & sleep 30'", true, false, info, false));
  EXPECT_FALSE(ZRLSystem::WaitForProcess(info.hProcess, 200));
  EXPECT_TRUE(ZRLSystem::TerminateProcess(info.hProcess, 5));
  EXPECT_TRUE(ZRLSystem::WaitForProcess(info.hProcess, 5000));
  Cardinal code = 0;
  ASSERT_TRUE(ZRLSystem::GetExitCodeProcess(info.hProcess, code));
  EXPECT_EQ(code, 5u);
  EXPECT_FALSE(ZRLSystem::TerminateProcess(info.hProcess, 6));  // already ended
  EXPECT_TRUE(ZRLSystem::CloseHandle(info.hProcess));
  EXPECT_FALSE(ZRLSystem::WaitForProcess(0, 0));
}

TEST(ZRLSystemExec, ProgramsThatCannotStartLeaveNothingOpen) {
  const size_t before = OpenDescriptorCount();
  for (const char16_t* cmd : {u"/nonexistent/plavex_program", u"plavex_no_such_program --help", u"",
                              u"   ", u"\"/bin/echo x\"",  // the whole quoted text is the program name
                              u"/bin/echo 'unclosed", u"/tmp"}) {
    SCOPED_TRACE(StringToUtf8(cmd));
    ZRLSystem::TProcessInformation info;
    info.hProcess = 99;
    EXPECT_FALSE(ZRLSystem::ExecFile(cmd, true, true, info, false));
    EXPECT_EQ(info.hProcess, 0u);
    EXPECT_EQ(info.dwProcessId, 0u);
    EXPECT_FALSE(ZRLSystem::ExecFile(cmd, true, true));
  }
  EXPECT_EQ(OpenDescriptorCount(), before);
}

// The helper of the test below, run in a process of its own: starts a child
// that is to end with its process, reports the child's id and dies at once,
// finalising nothing.
TEST(ZRLSystemExecHelper, StartAChildAndDie) {
  const char* fd = std::getenv("PLAVEX_PDEATH_FD");
  if (!fd) GTEST_SKIP() << "runs only as the helper of ChildrenStartedToEndWithTheProcessDieWithIt";
  ZRLSystem::TProcessInformation info;
  if (!ZRLSystem::ExecFile(u"sleep 300", true, false, info, true)) ::_exit(3);
  const std::string pid = std::to_string(info.dwProcessId);
  (void)!::write(std::atoi(fd), pid.data(), pid.size());
  ::kill(::getpid(), SIGKILL);
}

bool Gone(pid_t pid) {
  const std::string stat = ReadAll("/proc/" + std::to_string(pid) + "/stat");
  if (stat.empty()) return true;
  const size_t paren = stat.rfind(')');
  return paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] == 'Z';
}

// A child started to end with the process (closeOnTerminate) is killed by
// the kernel when the process dies without finalising its units, not only
// at a normal exit.
TEST(ZRLSystemExec, ChildrenStartedToEndWithTheProcessDieWithIt) {
  int report[2];
  ASSERT_EQ(::pipe(report), 0);
  const pid_t helper = ::fork();
  ASSERT_GE(helper, 0);
  if (helper == 0) {
    ::close(report[0]);
    const std::string fd = std::to_string(report[1]);
    ::setenv("PLAVEX_PDEATH_FD", fd.c_str(), 1);
    ::execl("/proc/self/exe", "test_zrl", "--gtest_filter=ZRLSystemExecHelper.StartAChildAndDie",
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(report[1]);
  std::string text;
  char buffer[32];
  for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
  ::close(report[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(helper, &status, 0), helper);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the helper did not die as planned: " << status;
  ASSERT_FALSE(text.empty()) << "the helper started no child";
  const pid_t child = pid_t(std::stoi(text));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!Gone(child) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const bool gone = Gone(child);
  if (!gone) ::kill(child, SIGKILL);
  EXPECT_TRUE(gone) << "the child outlived its parent";
}

TEST(ZRLSystemExec, ShellCharactersRunNothing) {
  ScratchDir dir;
  const std::string f1 = dir.Join("f1"), f2 = dir.Join("f2"), f3 = dir.Join("f3"),
                    f4 = dir.Join("f4"), f5 = dir.Join("f5");
  const String tail = u"\"a; touch " + Utf8ToString(f1) + u"\" $(touch " + Utf8ToString(f2) +
                      u") ; touch " + Utf8ToString(f3) + u" && touch " + Utf8ToString(f4) +
                      u" | touch " + Utf8ToString(f5) + u" `touch " + Utf8ToString(f5) + u"`";
  ASSERT_TRUE(ZRLSystem::ExecFile(u"/bin/true " + tail, true, true));
  // The words reach the program as they were written, one argument each.
  const std::string x = dir.Join("x");
  const String printed =
      RunConsole(u"/usr/bin/printf '[%s]\\n' 'a; touch " + Utf8ToString(x) + u"' $(exit 3) ';' '|' \"&&\"");
  EXPECT_EQ(printed, u"[a; touch " + Utf8ToString(x) + u"]\n[$(exit]\n[3)]\n[;]\n[|]\n[&&]\n");
  EXPECT_FALSE(PathExists(x));
  // A program name holding a shell command is just a name that does not exist.
  EXPECT_FALSE(ZRLSystem::ExecFile(u"'touch " + Utf8ToString(f1) + u"'", true, true));
  EXPECT_FALSE(ZRLSystem::ExecFile(u"\"/bin/echo; touch " + Utf8ToString(f1) + u"\"", true, true));
  for (const auto& f : {f1, f2, f3, f4, f5}) EXPECT_FALSE(PathExists(f)) << f;
}

// ---------------------------------------------------------------------------
// ZRLSystem: console programs

TEST(ZRLSystemConsole, StandardOutputAndErrorInOrder) {
  EXPECT_EQ(RunConsole(u"/bin/sh -c 'echo out; echo err 1>&2; echo out2'"), u"out\nerr\nout2\n");
  // Text is decoded from UTF-8.
  EXPECT_EQ(RunConsole(u"/usr/bin/printf %s 'čučoriedka – ľad'"), S("čučoriedka – ľad"));
  // Standard input is empty: a program reading it ends at once.
  EXPECT_EQ(RunConsole(u"/bin/cat"), u"");
}

TEST(ZRLSystemConsole, LargeOutputArrivesWhole) {
  TBytesStream stream;
  ZRLSystem::RunConsoleApp(u"/usr/bin/seq 1 30000", &stream, false);
  std::string expected;
  for (int i = 1; i <= 30000; ++i) expected += std::to_string(i) + "\n";
  ASSERT_EQ(stream.Size(), Int64(expected.size()));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream.Bytes().data()), expected.size()), expected);
}

TEST(ZRLSystemConsole, WithoutStreamStillRunsToTheEnd) {
  ScratchDir dir;
  const std::string marker = dir.Join("done");
  // The output is read and dropped, so a chatty program cannot block.
  ZRLSystem::RunConsoleApp(u"/bin/sh -c 'seq 1 100000; sleep 0.2; touch \"$0\"' " + Q(marker), nullptr, false);
  EXPECT_TRUE(PathExists(marker));
}

TEST(ZRLSystemConsole, ChildInheritsNoDescriptors) {
  const int fd = ::open("/dev/null", O_RDONLY);  // deliberately without O_CLOEXEC
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::dup2(fd, 77), 77);
  const String out = RunConsole(u"/bin/sh -c 'for f in 3 4 5 6 77; do [ -e /proc/self/fd/$f ] && echo open $f; done; echo end'");
  ::close(77);
  ::close(fd);
  EXPECT_EQ(out, u"end\n");
}

TEST(ZRLSystemConsole, CreationFailureText) {
  const size_t before = OpenDescriptorCount();
  struct Case {
    const char16_t* CmdLine;
  } cases[] = {{u"plavex_no_such_program -x"}, {u"/bin/echo \"open"}, {u""}};
  for (const auto& c : cases) {
    try {
      RunConsole(c.CmdLine);
      ADD_FAILURE() << StringToUtf8(c.CmdLine);
    } catch (const Exception& e) {
      EXPECT_EQ(e.ClassName(), u"Exception");
      EXPECT_EQ(e.Message(), u"Create process \"" + String(c.CmdLine) + u"\" failed.");
    }
  }
  EXPECT_EQ(OpenDescriptorCount(), before);
}

TEST(ZRLSystemConsole, StreamWriteErrorsPassOn) {
  // A stream that refuses every write.
  class TFullStream : public TStream {
   public:
    Integer Read(void*, Integer) override { return 0; }
    Integer Write(const void*, Integer) override { return 0; }
    Int64 Seek(Int64, TSeekOrigin) override { return 0; }
  } full;
  EXPECT_THROW(ZRLSystem::RunConsoleApp(u"/usr/bin/seq 1 10", &full, false), EWriteError);
}

// ---------------------------------------------------------------------------
// ZRLSystem: the guard tool and library registration

// In a process of the test program's own: starts the guard (a stand-in on
// PATH that writes its arguments) twice, writes what each call started to
// standard error and ends the process.
[[noreturn]] void StartTheGuardTwiceAndExit() {
  std::string first, second;
  {
    ScratchDir dir;
    const std::string args = dir.Join("args");
    dir.MakeFile("VeltoGuard.exe", "#!/bin/sh\necho \"$@\" > '" + args + "'\n");
    ::chmod(dir.Join("VeltoGuard.exe").c_str(), 0755);
    String path;
    rtl::GetEnvVar(u"PATH", path);
    const String newPath = dir.U() + u":" + path;
    ScopedEnv env(u"PATH", newPath.c_str());

    ZRLSystem::TerminateAppByVeltoGuard(UInt64(0x100003039ull), 1500, 3);  // id taken as 32 bits
    for (int i = 0; i < 1200 && ReadAll(args).empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    first = ReadAll(args);
    if (!first.empty() && first.back() == '\n') first.back() = '.';

    ::unlink(args.c_str());
    ZRLSystem::TerminateAppByVeltoGuard(1000, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    second = PathExists(args) ? "a second guard" : "nothing";
  }
  std::fprintf(stderr, "first call: [%s] second call: [%s]", first.c_str(), second.c_str());
  std::_Exit(0);
}

TEST(ZRLSystemGuard, StartedOnceWithItsCommandLine) {
  // Only the first call in the process starts the guard: checked in a
  // process of its own (the test program started afresh), so that the test
  // finds the guard unstarted however often and in whatever order it runs.
  // A second call starts nothing.
  EXPECT_EXIT(StartTheGuardTwiceAndExit(), ::testing::ExitedWithCode(0),
              "first call: \\[-KillProcess 12345 -ExitCode 3 -Timeout 1500\\.\\] second call: \\[nothing\\]");
}

TEST(ZRLSystemRegisterAxLib, LibraryAndEntryPoint) {
  // A library that cannot be loaded.
  EXPECT_EQ(ZRLSystem::RegisterAxLib(u"/nonexistent/plavex.so", ZRLSystem::raReg, true), u"");
  try {
    ZRLSystem::RegisterAxLib(u"/nonexistent/plavex.so", ZRLSystem::raReg, false);
    ADD_FAILURE();
  } catch (const Exception& e) {
    const String start = u"Nie je možné načítať \"/nonexistent/plavex.so\" - ";
    EXPECT_EQ(e.Message().substr(0, start.size()), start) << StringToUtf8(e.Message());
    EXPECT_NE(e.Message().find(u"(err.code 2)"), String::npos) << StringToUtf8(e.Message());
  }
  // A library without the entry point: silent reports success, else an error.
  EXPECT_EQ(ZRLSystem::RegisterAxLib(u"libm.so.6", ZRLSystem::raReg, true),
            u"Vyvolanie DllRegisterServer bolo úspešné!");
  EXPECT_EQ(ZRLSystem::RegisterAxLib(u"libm.so.6", ZRLSystem::raUnreg, true),
            u"Vyvolanie DllUnregisterServer bolo úspešné!");
  try {
    ZRLSystem::RegisterAxLib(u"libm.so.6", ZRLSystem::raUnreg, false);
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"DllUnregisterServer procedúra nenájdená v \"libm.so.6\"");
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// The desktop's default application

TEST(ZtOpenDocument, TheTargetReachesXdgOpenAsItsOneArgument) {
  ScratchDir dir;
  const std::string args = dir.Join("args");
  // Prints how many arguments came and each on a line of its own, into a
  // file of its own first: the test reads the list once it is whole.
  dir.MakeFile("xdg-open", "#!/bin/sh\n{ echo $#; for a in \"$@\"; do echo \"$a\"; done; } > '" + args +
                               ".part' && mv '" + args + ".part' '" + args + "'\n");
  ::chmod(dir.Join("xdg-open").c_str(), 0755);
  String path;
  rtl::GetEnvVar(u"PATH", path);
  const String newPath = dir.U() + u":" + path;
  ScopedEnv env(u"PATH", newPath.c_str());

  // Blanks, quotes and shell characters start nothing and stay one argument;
  // the help seam hands its target to the launcher the units installed.
  const String target = dir.U("help me") + u"; touch '" + dir.U("pwned") + u"' $(id).html";
  ASSERT_TRUE(rtl::ShellOpenDocument(target));
  for (int i = 0; i < 2400 && ReadAll(args).empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(ReadAll(args), "1\n" + StringToUtf8(target) + "\n");
  EXPECT_FALSE(PathExists(dir.Join("pwned")));

  // Without xdg-open nothing starts, and the answer says so.
  const String nowhere = dir.U("nothing-here");
  ScopedEnv none(u"PATH", nowhere.c_str());
  EXPECT_FALSE(ZtOpenDocument(u"/tmp/any.html"));
}

// The opener tells, on its own thread once xdg-open has ended, whether the
// document opened: xdg-open's exit status 0 says it did, any other that it
// did not (3: no program for the file); through the launcher seam too.
TEST(ZtOpenDocument, XdgOpensExitStatusTellsWhetherTheDocumentOpened) {
  ScratchDir dir;
  String path;
  rtl::GetEnvVar(u"PATH", path);
  const String newPath = dir.U() + u":" + path;
  ScopedEnv env(u"PATH", newPath.c_str());
  for (const int status : {0, 3, 4}) {
    SCOPED_TRACE(status);
    dir.MakeFile("xdg-open", "#!/bin/sh\nexit " + std::to_string(status) + "\n");
    ::chmod(dir.Join("xdg-open").c_str(), 0755);
    std::mutex lock;
    std::condition_variable told;
    std::vector<bool> answers;
    const auto record = [&](bool opened) {
      std::lock_guard lk(lock);
      answers.push_back(opened);
      told.notify_all();
    };
    ASSERT_TRUE(rtl::ShellOpenDocument(dir.U("a.xlsx"), record));
    std::unique_lock lk(lock);
    ASSERT_TRUE(told.wait_for(lk, std::chrono::seconds(20), [&] { return !answers.empty(); }));
    EXPECT_EQ(answers, std::vector<bool>{status == 0});
  }
}
