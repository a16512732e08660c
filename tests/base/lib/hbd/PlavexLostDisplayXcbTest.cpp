// The display going away under a window (the X server ends, as at a logout
// or when a forwarded display drops): every road of the host tool ends
// soon with the reason, and a host that calls the module's exports finds
// the reason in "ErrorMessage_NV" - for the run whose window went, and for
// every later run whose windows are refused. Skipped, with the reason,
// without Xvfb, xdotool, the module or the tool.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "HBDTestSupport.h"
#include "Plavex.h"
#include "base/lib/Core/uParams.h"
#include "platform/vcl/VclXvfbSupport.h"

using namespace hbdtest;

namespace {

constexpr char kLost[] = "connection to the X11 display lost";
// What the module records when the display goes under one of its windows.
const std::string kRunLost = std::string("Spojenie s obrazovkou sa prerušilo (") + kLost + ")";
// How every later window of the module is refused.
const std::string kRefusedLater = std::string(" nie je možné zobraziť: spojenie s obrazovkou sa prerušilo (") + kLost +
                                  "). Okná sa znova zobrazia až po novom spustení programu.";

class PlavexLostDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ModuleMissing().empty()) GTEST_SKIP() << ModuleMissing();
    fXdotool = vcltest::FindProgram("xdotool");
    if (fXdotool.empty()) GTEST_SKIP() << "xdotool is not installed";
    std::string reason;
    if (!fServer.Start(reason)) GTEST_SKIP() << reason;
  }

  // Ends the server once a visible window named `name` shows (`shown`), or
  // after half a minute without one, on a thread of its own so that the
  // caller may sit in a modal loop meanwhile.
  std::thread EndServerOnceShown(const std::string& name, bool& shown) {
    return std::thread([this, name, &shown] {
      shown = vcltest::WaitOrKill(vcltest::Spawn({fXdotool, "search", "--sync", "--onlyvisible", "--name", name},
                                                 {"DISPLAY=" + fServer.Display}),
                                  30000);
      fServer.Stop();
    });
  }

  vcltest::TXvfb fServer;
  std::string fXdotool;
  Scratch fDir;
};

// A road of the host tool: the tool shows a window, the display ends under
// it, and the tool ends soon with status 1 and the reason on standard
// error.
TEST_F(PlavexLostDisplay, EveryRoadOfTheHostToolEndsWithTheReason) {
  const std::string tool = BuiltToolPath();
  if (tool.empty()) GTEST_SKIP() << "the host tool plavex is not built";
  WriteAll(fDir.Join("lost-display.ap"), "no profile");
  const std::string folder = fDir.MakeDir("statements");
  WriteAll(folder + "/a.csv", "01.03.24,19-1234567899/0200,Platba\r\n");
  const struct {
    const char* Road;
    std::vector<std::string> Args;
    const char* Window;
    std::string Reason;  // on standard error
  } roads[] = {
      {"the profiler's window (the tool's own loop)", {tool, "profile", fDir.Join("lost-display.ap")},
       "Profiler", kLost},
      {"the settings dialog", {tool, "--module", ModulePath(), "edit"}, "Nastavenie ovládača VUB", kRunLost},
      {"the statement picker",
       {tool, "--module", ModulePath(), "-s", "ImportFileExt=csv", "import", folder, fDir.Join("out.xml")},
       "Vyberte súbor výpisu.", kRunLost},
  };
  for (const auto& r : roads) {
    SCOPED_TRACE(r.Road);
    // A server of its own for each road.
    fServer.Stop();
    std::string reason;
    ASSERT_TRUE(fServer.Start(reason)) << reason;
    const std::string err = fDir.Join("err.txt");
    std::vector<std::string> args = {vcltest::kShell, "-c", "e=$1; shift; exec \"$@\" 2>\"$e\"", "sh", err};
    args.insert(args.end(), r.Args.begin(), r.Args.end());
    const pid_t pid = vcltest::Spawn(args, {"DISPLAY=" + fServer.Display});
    ASSERT_GT(pid, 0);
    bool shown = false;
    std::thread end = EndServerOnceShown(r.Window, shown);
    end.join();
    EXPECT_TRUE(shown) << "no window " << r.Window;
    // A generous bound: a tool that waits for the display never ends.
    const auto start = std::chrono::steady_clock::now();
    int status = -1;
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(15)) {
      if (::waitpid(pid, &status, WNOHANG) == pid) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      status = -1;
    }
    if (status == -1) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
      ADD_FAILURE() << "the tool did not end";
      continue;
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    const std::string said = ReadAll(err);
    EXPECT_NE(said.find(r.Reason), std::string::npos) << said;
  }
}

// The statement picker lists a folder of 100,000 statements under its
// wait window ("Načítanie dát"); the display ends while it lists. The
// listing notices it at its next file: the tool ends within a second of
// the display's end (a listing that went on to its end took seconds), with
// status 1 and the reason, and writes nothing.
TEST_F(PlavexLostDisplay, AStatementPickerListingAFullFolderEndsSoon) {
  const std::string tool = BuiltToolPath();
  if (tool.empty()) GTEST_SKIP() << "the host tool plavex is not built";
  const std::string folder = fDir.MakeDir("many");
  for (int i = 0; i < 100000; ++i) {
    const std::string name = folder + "/v" + std::to_string(100000 + i) + ".csv";
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0) << name;
    ::close(fd);
  }
  const std::string err = fDir.Join("err.txt"), out = fDir.Join("out.xml");
  const pid_t pid = vcltest::Spawn({vcltest::kShell, "-c", "e=$1; shift; exec \"$@\" 2>\"$e\"", "sh", err, tool,
                                    "--module", ModulePath(), "-s", "ImportFileExt=csv", "import", folder, out},
                                   {"DISPLAY=" + fServer.Display});
  ASSERT_GT(pid, 0);
  const bool shown = vcltest::WaitOrKill(vcltest::Spawn({fXdotool, "search", "--sync", "--onlyvisible", "--name",
                                                         "Načítanie dát"},
                                                        {"DISPLAY=" + fServer.Display}),
                                         30000);
  EXPECT_TRUE(shown) << "no wait window";
  const auto lost = std::chrono::steady_clock::now();
  fServer.Stop();
  int status = -1;
  while (std::chrono::steady_clock::now() - lost < std::chrono::seconds(30)) {
    if (::waitpid(pid, &status, WNOHANG) == pid) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    status = -1;
  }
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - lost).count();
  if (status == -1) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  // A second, and some room for a loaded machine and the sanitizers.
  EXPECT_LT(took, 2.0) << "the tool ended " << took << " s after the display";
  std::fprintf(stderr, "the tool ended %.3f s after the display\n", took);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  const std::string said = ReadAll(err);
  EXPECT_NE(said.find(kRunLost), std::string::npos) << said;
  EXPECT_FALSE(std::filesystem::exists(out));
}

// The module of a folder loaded into this process, driven through its
// exports on this (the attaching) thread, with its windows on the server.
struct TLoadedModule {
  void* Handle = nullptr;
  decltype(&::InitDriverProperties) InitDriverProperties = nullptr;
  decltype(&::SetExtraProperty) SetExtraProperty = nullptr;
  decltype(&::SendPaymentOrder) SendPaymentOrder = nullptr;
  decltype(&::EditProperties) EditProperties = nullptr;
  decltype(&::ReceiveBankStatement) ReceiveBankStatement = nullptr;
  decltype(&::GetPropertiesSize) GetPropertiesSize = nullptr;
  decltype(&::GetPropertiesData) GetPropertiesData = nullptr;

  explicit TLoadedModule(const std::string& path) {
    Handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!Handle) return;
    Bind(InitDriverProperties, "InitDriverProperties");
    Bind(SetExtraProperty, "SetExtraProperty");
    Bind(SendPaymentOrder, "SendPaymentOrder");
    Bind(EditProperties, "EditProperties");
    Bind(ReceiveBankStatement, "ReceiveBankStatement");
    Bind(GetPropertiesSize, "GetPropertiesSize");
    Bind(GetPropertiesData, "GetPropertiesData");
  }
  ~TLoadedModule() {
    if (Handle) ::dlclose(Handle);
  }
  template <class F>
  void Bind(F& f, const char* name) {
    f = reinterpret_cast<F>(::dlsym(Handle, name));
  }
  void Set(const char16_t* name, const std::string& value) { SetExtraProperty(name, U16(value).c_str()); }
  int32_t Send(const std::string& xml) {
    return SendPaymentOrder(reinterpret_cast<const uint8_t*>(xml.data()), int32_t(xml.size()));
  }
  std::string Setting(const char16_t* name) {
    rtl::TBytes blob(static_cast<size_t>(GetPropertiesSize()));
    GetPropertiesData(blob.data(), int32_t(blob.size()));
    zt::TZtParameters p;
    p.LoadFromBytes(blob);
    return U8(p.ParamAsString(name, u"<none>"));
  }
  // Each run starts from settings without messages.
  void Reset() {
    const rtl::TBytes blob = Blob({Str(u"ExportFileExt", u"CDF"), Str(u"ImportFileExt", u"csv")});
    InitDriverProperties(blob.data(), int32_t(blob.size()));
  }
};

// A host's interactive export shows the notice that a file was written;
// the display ends under it. The export stands: its files are published,
// the result is 1, and the messages name both files and the lost display.
// Every later run's windows are refused with a text that names the lost
// display and says that the host must run again.
TEST_F(PlavexLostDisplay, AHostLearnsWhyFromEveryRunAfterwards) {
  ModuleFolder folder("");
  const std::string out = fDir.MakeDir("out");
  WriteAll(out + "/T05032024.CDF", "older");
  const std::string statements = fDir.MakeDir("statements");
  WriteAll(statements + "/a.csv", "x\r\n");
  const char* display = std::getenv("DISPLAY");
  const std::string oldDisplay = display ? display : "";
  ::setenv("DISPLAY", fServer.Display.c_str(), 1);
  struct TRestore {
    std::string Display;
    ~TRestore() {
      if (Display.empty())
        ::unsetenv("DISPLAY");
      else
        ::setenv("DISPLAY", Display.c_str(), 1);
    }
  } restore{oldDisplay};
  TLoadedModule m(folder.Module());
  ASSERT_NE(m.Handle, nullptr) << ::dlerror();
  m.Reset();
  m.Set(u"RunVisual", "A");
  m.Set(u"ExportPath", out);
  m.Set(u"ImportPath", statements);

  bool shown = false;
  std::thread end = EndServerOnceShown("VUB", shown);
  EXPECT_EQ(m.Send(SampleOrder()), 1);
  end.join();
  EXPECT_TRUE(shown) << "the notice never showed";
  const std::string lost = m.Setting(u"ErrorMessage_NV");
  EXPECT_NE(lost.find(kRunLost), std::string::npos) << lost;
  const std::string written = "Bol vytvorený súbor s platobnými príkazmi:\r\n";
  EXPECT_NE(lost.find(written + out + "/T05032024_001.CDF"), std::string::npos) << lost;
  EXPECT_NE(lost.find(written + out + "/Z05032024.CDF"), std::string::npos) << lost;
  EXPECT_EQ(m.Setting(u"Result_State"), "<none>");
  EXPECT_EQ(ReadAll(out + "/T05032024.CDF"), "older");
  EXPECT_FALSE(ReadAll(out + "/T05032024_001.CDF").empty());
  EXPECT_FALSE(ReadAll(out + "/Z05032024.CDF").empty());
  EXPECT_NE(folder.LogText().find("VUB: " + kRunLost), std::string::npos) << folder.LogText();

  const struct {
    const char* Run;
    std::function<int32_t()> Call;
    std::string Before;  // what the record holds before the refusal
    std::string Window;  // the refused window's name
  } later[] = {
      {"an export's error box", [&] { return m.Send("no order at all"); },
       "Pri exporte platobného príkazu došlo k chybe:\r\n", "\r\nOkno Chyba"},
      {"the settings dialog", [&] { return m.EditProperties(); }, "",
       "Okno Nastavenie ovládača VUB (TZtVUBPropertiesDialog)"},
      {"the statement picker", [&] { return m.ReceiveBankStatement(); }, "",
       "Okno Vyberte súbor výpisu. (TZtFileSelectionDialog)"},
  };
  for (const auto& run : later) {
    SCOPED_TRACE(run.Run);
    m.Reset();
    EXPECT_EQ(run.Call(), 0);
    const std::string said = m.Setting(u"ErrorMessage_NV");
    EXPECT_TRUE(said.starts_with(run.Before)) << said;
    EXPECT_TRUE(said.ends_with(run.Window + kRefusedLater)) << said;
  }
}

}  // namespace
