// The module's windows as hosts meet them on threads: a host written in C
// that exports from a thread of its own while its attaching thread pumps no
// messages (without a display and with one), and the responder script of
// the environment, which answers the module's windows only when the host
// allowed it. The module is copied into a folder of its own whose
// ZANTOR.CFG turns the logs on.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "HBDTestSupport.h"
#include "Plavex.h"
#include "base/lib/Core/uParams.h"
#include "platform/vcl/VclXvfbSupport.h"

extern char** environ;

namespace {

using namespace hbdtest;

std::string ThreadedHost() {
  if (const char* env = std::getenv("PLAVEX_THREADED_HOST"); env != nullptr && *env != '\0') return env;
#ifdef PLAVEX_BUILT_THREADED_HOST
  return PLAVEX_BUILT_THREADED_HOST;
#else
  return "";
#endif
}

// Runs the program with this process's environment less DISPLAY and the
// responder script, plus `extra`; its standard output and exit status.
std::string RunHost(const std::vector<std::string>& args, const std::vector<std::string>& extra, int& status) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (entry.starts_with("DISPLAY=") || entry.starts_with("PLAVEX_RESPONDER_SCRIPT=")) continue;
    env.push_back(entry);
  }
  env.insert(env.end(), extra.begin(), extra.end());
  std::vector<char*> envp, argv;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> argsCopy = args;
  for (std::string& a : argsCopy) argv.push_back(a.data());
  argv.push_back(nullptr);
  int fds[2];
  if (::pipe(fds) != 0) return "";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  std::string out;
  char buf[256];
  for (ssize_t n; rc == 0 && (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
  ::close(fds[0]);
  status = -1;
  if (rc == 0) ::waitpid(pid, &status, 0);
  return out;
}

TEST(PlavexThreads, AHostThreadsRefusedMessageBoxReturnsWithTheReason) {
  if (const std::string missing = ModuleMissing(); !missing.empty()) GTEST_SKIP() << missing;
  const std::string host = ThreadedHost();
  if (host.empty()) GTEST_SKIP() << "no threaded host: set PLAVEX_THREADED_HOST";
  vcltest::TXvfb server;
  std::string noServer;
  const bool withServer = server.Start(noServer);
  const struct {
    const char* Case;
    std::string Display;
    const char* Refusal;  // the refusal of the box, after its message
  } cases[] = {
      // Nothing could show the box: refused as on the attaching thread.
      {"no display", "", "Okno Chyba nie je možné modálne zobraziť"},
      // The box could be shown, but the attaching thread pumps no messages.
      {"a display", withServer ? server.Display : "",
       "Okno Chyba nie je možné modálne zobraziť z vedľajšieho vlákna: hlavné vlákno programu nespracúva správy "
       "okien."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    if (std::string(c.Case) == "a display" && !withServer) {
      std::printf("skipped the case with a display: %s\n", noServer.c_str());
      continue;
    }
    ModuleFolder folder("");
    const std::string blobFile = (folder.Path() / "settings.blob").string();
    int status = 0;
    const std::string out = RunHost({host, folder.Module(), blobFile},
                                    c.Display.empty() ? std::vector<std::string>{}
                                                      : std::vector<std::string>{"DISPLAY=" + c.Display},
                                    status);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "host status " << status << ": " << out;
    int result = -1;
    long ms = -1;
    ASSERT_EQ(std::sscanf(out.c_str(), "result=%d ms=%ld", &result, &ms), 2) << out;
    EXPECT_EQ(result, 0);
    EXPECT_LT(ms, 1000) << "the refusal took too long";

    zt::TZtParameters settings;
    const std::string blob = ReadAll(blobFile);
    settings.LoadFromBytes(rtl::TBytes(blob.begin(), blob.end()));
    // The message first, then the refusal of its box, each on its own line.
    const std::string message = U8(settings.ParamAsString(u"ErrorMessage_NV", u""));
    EXPECT_TRUE(message.starts_with("Pri exporte platobného príkazu došlo k chybe:\r\n")) << message;
    EXPECT_TRUE(message.ends_with(std::string("\r\n") + c.Refusal)) << message;
    EXPECT_EQ(U8(settings.ParamAsString(u"Result_State", u"")), "N");
    // The project log has it too, named by the driver.
    EXPECT_NE(folder.LogText().find("VUB: " + message.substr(0, message.find('\r'))), std::string::npos)
        << folder.LogText();
  }
}

// The module of a folder loaded into this process, driven through its
// exports on this (the attaching) thread.
struct LoadedCopy {
  void* Handle = nullptr;
  decltype(&::InitDriverProperties) InitDriverProperties = nullptr;
  decltype(&::SetExtraProperty) SetExtraProperty = nullptr;
  decltype(&::SendPaymentOrder) SendPaymentOrder = nullptr;
  decltype(&::GetPropertiesSize) GetPropertiesSize = nullptr;
  decltype(&::GetPropertiesData) GetPropertiesData = nullptr;

  explicit LoadedCopy(const std::string& path) {
    Handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!Handle) return;
    InitDriverProperties = reinterpret_cast<decltype(InitDriverProperties)>(::dlsym(Handle, "InitDriverProperties"));
    SetExtraProperty = reinterpret_cast<decltype(SetExtraProperty)>(::dlsym(Handle, "SetExtraProperty"));
    SendPaymentOrder = reinterpret_cast<decltype(SendPaymentOrder)>(::dlsym(Handle, "SendPaymentOrder"));
    GetPropertiesSize = reinterpret_cast<decltype(GetPropertiesSize)>(::dlsym(Handle, "GetPropertiesSize"));
    GetPropertiesData = reinterpret_cast<decltype(GetPropertiesData)>(::dlsym(Handle, "GetPropertiesData"));
  }
  ~LoadedCopy() {
    if (Handle) ::dlclose(Handle);
  }
  void Set(const char16_t* name, const std::string& value) { SetExtraProperty(name, U16(value).c_str()); }
  String Setting(const char16_t* name) {
    rtl::TBytes blob(static_cast<size_t>(GetPropertiesSize()));
    GetPropertiesData(blob.data(), int32_t(blob.size()));
    zt::TZtParameters p;
    p.LoadFromBytes(blob);
    return p.ParamAsString(name, u"<none>");
  }
};

TEST(PlavexThreads, TheResponderScriptAnswersOnlyWhenTheHostAllowsIt) {
  if (const std::string missing = ModuleMissing(); !missing.empty()) GTEST_SKIP() << missing;
  ModuleFolder folder("");
  Scratch dir;
  // Both files of the order are confirmed with Enter.
  const std::string script = dir.Join("answers.txt");
  WriteAll(script, "expect VUB\nkey Enter\nexpect VUB\nkey Enter\n");
  const char* display = std::getenv("DISPLAY");
  const std::string oldDisplay = display ? display : "";
  ::unsetenv("DISPLAY");
  ::setenv("PLAVEX_RESPONDER_SCRIPT", script.c_str(), 1);
  struct TRestore {
    std::string Display;
    ~TRestore() {
      ::unsetenv("PLAVEX_RESPONDER_SCRIPT");
      if (!Display.empty()) ::setenv("DISPLAY", Display.c_str(), 1);
    }
  } restore{oldDisplay};
  {
    LoadedCopy m(folder.Module());
    ASSERT_NE(m.Handle, nullptr) << ::dlerror();
    const rtl::TBytes blob = Blob({Str(u"ExportFileExt", u"CDF")});
    m.InitDriverProperties(blob.data(), int32_t(blob.size()));
    m.Set(u"RunVisual", "A");
    const std::string order = SampleOrder();
    const auto send = [&](const std::string& folderName) {
      m.Set(u"ExportPath", dir.MakeDir(folderName));
      return m.SendPaymentOrder(reinterpret_cast<const uint8_t*>(order.data()), int32_t(order.size()));
    };
    // Not allowed: the script is left alone, the boxes are refused and
    // their texts reach the host; the files are written all the same.
    EXPECT_EQ(send("first"), 1);
    const std::string refused = U8(m.Setting(u"ErrorMessage_NV"));
    EXPECT_TRUE(refused.starts_with("Bol vytvorený súbor s platobnými príkazmi:")) << refused;
    EXPECT_NE(refused.find("Z05032024.CDF\r\nOkno VUB nie je možné modálne zobraziť"), std::string::npos) << refused;
    EXPECT_EQ(U8(m.Setting(u"Result_State")), "<none>");
    EXPECT_TRUE(Exists(dir.Join("first/T05032024.CDF")));
    // Allowed: the script answers both boxes.
    m.Set(u"UseResponderScript", "A");
    EXPECT_EQ(send("second"), 1);
    EXPECT_EQ(U8(m.Setting(u"ErrorMessage_NV")), "");
    EXPECT_TRUE(Exists(dir.Join("second/Z05032024.CDF")));
  }
  const std::string log = folder.LogText();
  const auto ignored = log.find("PLAVEX_RESPONDER_SCRIPT (" + script + ") sa nepoužije");
  const auto active = log.find("Modálne okná odpovedá skript " + script);
  EXPECT_NE(ignored, std::string::npos) << log;
  EXPECT_NE(active, std::string::npos) << log;
  EXPECT_LT(ignored, active);
  EXPECT_NE(log.find("VUB: Bol vytvorený súbor"), std::string::npos) << log;
}

}  // namespace

// A host whose threads call the module at once - two export, two import
// and fetch the statement, all read the settings back and hand in empty
// ones - gets from every call what it would get alone: the module has one
// driver object, and calls that shared it at once crashed the host or
// reported a written order as failed.
TEST(PlavexThreads, CallsFromManyThreadsAtOnceGiveWhatEachGivesAlone) {
  if (const std::string missing = ModuleMissing(); !missing.empty()) GTEST_SKIP() << missing;
  const std::string host = ThreadedHost();
  if (host.empty()) GTEST_SKIP() << "no threaded host: set PLAVEX_THREADED_HOST";
  ModuleFolder folder("");
  Scratch dir;
  const std::string order = dir.Join("order.xml");
  WriteAll(order, SampleOrder());
  const std::string statement = dir.Join("statement.csv");
  std::string lines;
  for (int i = 0; i < 50; ++i)
    lines += "01.03.24,19-1234567899/0200,Platba " + std::to_string(i) + ",2000145399,0200,\"-" + std::to_string(i + 1) +
             ",50\",EUR," + std::to_string(i) + ",0308,,01.03.24,x\r\n";
  WriteAll(statement, lines);
  const std::string exports = dir.MakeDir("out");
  constexpr int kRounds = 100;
  int status = 0;
  const std::string out =
      RunHost({host, "--many", folder.Module(), order, exports, statement, std::to_string(kRounds)}, {}, status);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "host status " << status << ": " << out;
  int exported = -1, imported = -1;
  ASSERT_EQ(std::sscanf(out.c_str(), "exports=%d imports=%d", &exported, &imported), 2) << out;
  EXPECT_EQ(exported, 2 * kRounds);
  EXPECT_EQ(imported, 2 * kRounds);
  // Two files an export, each under a name of its own.
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(exports)) ++files;
  EXPECT_EQ(files, size_t(4 * kRounds));
}

// A host ended by SIGTERM while a thread of its own exports: the signal
// reaches the host's other thread (the exporting one holds it), and each
// order's two files stand both or neither, whatever moment it comes at -
// right before or after a file is published (the host's own link and
// rename tell it when), or after a time of its own.
TEST(PlavexThreads, ATerminatedHostKeepsBothFilesOfAnOrderOrNeither) {
  if (const std::string missing = ModuleMissing(); !missing.empty()) GTEST_SKIP() << missing;
#if defined(__SANITIZE_THREAD__)
  // The thread sanitizer's runtime delivers a signal at a moment of its own
  // choosing (the next call it intercepts), so the host's moments before and
  // after a file are not the moments the module sees; run 5 of 46 went past
  // every export without the signal. The race it reported here is mended.
  GTEST_SKIP() << "the thread sanitizer moves the moment a signal arrives";
#endif
  const std::string host = ThreadedHost();
  if (host.empty()) GTEST_SKIP() << "no threaded host: set PLAVEX_THREADED_HOST";
  Scratch dir;
  const std::string order = dir.Join("order.xml");
  WriteAll(order, SampleOrder());
  std::vector<std::pair<std::string, int>> runs = {
      // when the signal comes, and the orders it leaves written (-1: any)
      {"before:1", 1}, {"link:1", 1}, {"before:2", 1}, {"link:2", 1}, {"link:3", 2}, {"before:5", 3},
  };
  for (int i = 0; i < 40; ++i) runs.emplace_back("us:" + std::to_string(i * 997 % 20000), -1);
  for (size_t r = 0; r < runs.size(); ++r) {
    const auto& [when, orders] = runs[r];
    SCOPED_TRACE(when);
    const std::string out = dir.MakeDir("term" + std::to_string(r));
    int status = 0;
    RunHost({host, "--term", ModulePath(), order, out, when}, {"PLAVEX_EXPORT_TODAY=20240301"}, status);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "host status " << status;
    int t = 0, z = 0, other = 0;
    for (const auto& entry : std::filesystem::directory_iterator(out)) {
      const std::string name = entry.path().filename().string();
      (name.starts_with("T05032024") ? t : name.starts_with("Z05032024") ? z : other)++;
    }
    EXPECT_EQ(t, z);
    EXPECT_EQ(other, 0);
    if (orders >= 0) {
      EXPECT_EQ(t, orders);
    }
  }
}
