// The settings dialog on a real X11 display, as a person meets it: the host
// tool loads the module through its exports and calls EditProperties on the
// thread that loaded it, with no responder script; xdotool presses the keys.
// Skipped, with the reason, without Xvfb, xdotool, the module or the tool.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "HBDTestSupport.h"
#include "base/lib/Core/uParams.h"
#include "platform/vcl/VclXvfbSupport.h"

using namespace hbdtest;

namespace {

class PlavexEditXcb : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ModuleMissing().empty()) GTEST_SKIP() << ModuleMissing();
    fTool = BuiltToolPath();
    if (fTool.empty() || ::access(fTool.c_str(), X_OK) != 0) GTEST_SKIP() << "the host tool plavex is not built";
    fXdotool = vcltest::FindProgram("xdotool");
    if (fXdotool.empty()) GTEST_SKIP() << "xdotool is not installed";
    std::string reason;
    if (!fServer.Start(reason)) GTEST_SKIP() << reason;
  }

  // Runs a program to its end (at most 20 s); its exit status, -1 when it
  // did not end.
  int Run(const std::vector<std::string>& args) {
    const pid_t pid = vcltest::Spawn(args, {"DISPLAY=" + fServer.Display});
    return Wait(pid, 20000);
  }
  static int Wait(pid_t pid, int ms) {
    if (pid <= 0) return -1;
    int status = 0;
    for (int waited = 0; waited < ms; waited += 20) {
      if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -1;
  }
  // xdotool waits for a visible window of that name and gives it the focus.
  bool FocusWindow(const std::string& name) {
    return Run({fXdotool, "search", "--sync", "--onlyvisible", "--name", name, "windowfocus", "--sync"}) == 0;
  }
  bool Keys(const std::vector<std::string>& keys) {
    std::vector<std::string> args{fXdotool, "key", "--delay", "50"};
    args.insert(args.end(), keys.begin(), keys.end());
    return Run(args) == 0;
  }
  bool Type(const std::string& text) { return Run({fXdotool, "type", "--delay", "50", text}) == 0; }

  // The tool's edit command on its own display: `settings` (KEY=VALUE lines)
  // go in, the saved settings come back in `out`.
  pid_t StartEdit(const std::string& settings) {
    const std::string text = fDir.Join("settings.txt");
    std::ofstream(text) << settings;
    const std::string blob = fDir.Join("in.blob");
    if (Run({fTool, "settings", "write", text, blob}) != 0) return -1;
    return vcltest::Spawn({fTool, "--module", ModulePath(), "--settings", blob, "--save-settings", Out(), "edit"},
                          {"DISPLAY=" + fServer.Display});
  }
  std::string Out() const { return fDir.Join("out.blob"); }
  std::unique_ptr<zt::TZtParameters> Saved() {
    std::ifstream in(Out(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto p = std::make_unique<zt::TZtParameters>();
    if (!bytes.empty()) p->LoadFromBytes(zt::TBytes(bytes.begin(), bytes.end()));
    return p;
  }

  vcltest::TXvfb fServer;
  std::string fTool, fXdotool;
  Scratch fDir;
};

// The dialog's window is titled for a person, not by its class.
constexpr char kDialog[] = "Nastavenie ovládača VUB";

// The keys a person types first land in the first field of the page that
// shows (the statements' folder), not on the page control's tabs.
TEST_F(PlavexEditXcb, TheFirstKeysTypedLandInTheFirstField) {
  const pid_t tool = StartEdit("");
  ASSERT_TRUE(FocusWindow(kDialog));
  ASSERT_TRUE(Type("/data/vypisy"));
  ASSERT_TRUE(Keys({"Return"}));
  EXPECT_EQ(Wait(tool, 20000), 0);
  EXPECT_EQ(Saved()->ParamAsString(u"ImportPath", u"<none>"), u"/data/vypisy");
}

TEST_F(PlavexEditXcb, EscapeCancelsAndLeavesTheSettings) {
  const pid_t tool = StartEdit("ExportPath=/x\n");
  ASSERT_TRUE(FocusWindow(kDialog));
  ASSERT_TRUE(Keys({"Escape"}));
  EXPECT_EQ(Wait(tool, 20000), 1);
  const auto saved = Saved();
  const zt::TZtParameters& p = *saved;
  EXPECT_EQ(p.ParamAsString(u"ExportPath", u""), u"/x");
  EXPECT_TRUE(p.ParamExist(u"SupportNonVisualExecution"));
  EXPECT_FALSE(p.ParamExist(u"ExportFileExt"));
}

TEST_F(PlavexEditXcb, EnterConfirmsEmptySettingsWithTheDefaults) {
  const pid_t tool = StartEdit("");
  ASSERT_TRUE(FocusWindow(kDialog));
  ASSERT_TRUE(Keys({"Return"}));
  EXPECT_EQ(Wait(tool, 20000), 0);
  const auto saved = Saved();
  const zt::TZtParameters& p = *saved;
  EXPECT_EQ(p.ParamAsString(u"ExportFileExt", u""), u"CDF");
  EXPECT_EQ(p.ParamAsString(u"ImportFileExt", u""), u"CDF");
  EXPECT_TRUE(p.ParamAsBoolean(u"TrimZeros", false));
  EXPECT_FALSE(p.ParamAsBoolean(u"SupportEncoding", true));
  EXPECT_TRUE(p.ParamAsBoolean(u"SupportDefaultImportFileName", false));
  EXPECT_FALSE(p.ParamExist(u"SupportNonVisualExecution"));
}

TEST_F(PlavexEditXcb, MovingWithoutAFolderWarnsAndTheDialogStaysOpen) {
  const pid_t tool = StartEdit("StatementFileAfterProcess=1\n");
  ASSERT_TRUE(FocusWindow(kDialog));
  ASSERT_TRUE(Keys({"Return"}));
  ASSERT_TRUE(FocusWindow("Upozornenie"));
  ASSERT_TRUE(Keys({"Return"}));
  // The dialog is still there and still answers.
  ASSERT_TRUE(FocusWindow(kDialog));
  ASSERT_TRUE(Keys({"Escape"}));
  EXPECT_EQ(Wait(tool, 20000), 1);
}

TEST_F(PlavexEditXcb, ADefaultFileWithoutAnExtensionAsksAndNoFocusesTheEdit) {
  const pid_t tool = StartEdit("DefaultImportFileName=vypis\n");
  ASSERT_TRUE(FocusWindow(kDialog));
  ASSERT_TRUE(Keys({"Return"}));
  ASSERT_TRUE(FocusWindow("Upozornenie"));
  ASSERT_TRUE(Keys({"alt+n"}));
  // What is typed now goes into the default file's edit.
  ASSERT_TRUE(FocusWindow(kDialog));
  ASSERT_TRUE(Keys({"End"}));
  ASSERT_TRUE(Type(".cdf"));
  ASSERT_TRUE(Keys({"Return"}));
  EXPECT_EQ(Wait(tool, 20000), 0);
  EXPECT_EQ(Saved()->ParamAsString(u"DefaultImportFileName", u""), u"vypis.cdf");
}

}  // namespace
