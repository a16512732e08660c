// The settings dialog on a real X11 display, as a person meets it: the host
// tool loads the module through its exports and calls EditProperties on the
// thread that loaded it, with no responder script; xdotool presses the keys.
// Skipped, with the reason, without Xvfb, xdotool, the module or the tool.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "HBDTestSupport.h"
#include "base/lib/Core/uParams.h"
#include "platform/graphics/GfxLibPng.h"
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

// The profiler's shortcut in the module, as a person uses it: with the
// settings dialog of "plavex edit" focused, Ctrl+Shift+Alt+F12 opens the
// module's profiler window on the display (its caption ends with
// "Profiler"), over which the dialog goes on: Escape cancels it and the
// tool ends as after any cancel, the window going with the module. What
// the display shows of the window is drawn into a PNG file.
class PlavexProfilerChordXcb : public vcltest::X11Test {
 protected:
  void SetUp() override {
    if (!ModuleMissing().empty()) GTEST_SKIP() << ModuleMissing();
    fTool = BuiltToolPath();
    if (fTool.empty() || ::access(fTool.c_str(), X_OK) != 0) GTEST_SKIP() << "the host tool plavex is not built";
    vcltest::X11Test::SetUp();
  }
  // What xdotool printed, run on the display while the pump runs.
  std::string XdotoolOutput(const std::vector<std::string>& args) {
    std::vector<std::string> command{XdotoolPath};
    command.insert(command.end(), args.begin(), args.end());
    const std::string out = fDir.Join("xdotool.txt");
    if (!vcltest::RunOnDisplay(command, Server.Display, 30000, out)) return {};
    return ReadAll(out);
  }
  // The screen under a window, as a PNG file.
  bool DrawScreenOf(const std::string& window, const std::string& png) {
    const std::string geometry = XdotoolOutput({"getwindowgeometry", "--shell", window});
    const auto value = [&](const char* name) {
      const size_t at = geometry.find(std::string(name) + "=");
      return at == std::string::npos ? -1 : std::atoi(geometry.c_str() + at + std::strlen(name) + 1);
    };
    const vcl::TRect r(value("X"), value("Y"), value("X") + value("WIDTH"), value("Y") + value("HEIGHT"));
    std::vector<std::uint32_t> pixels;
    if (r.Left < 0 || r.Top < 0 || r.IsEmpty() || !vcl::WindowBackend().ReadScreen(r, pixels)) return false;
    std::vector<std::uint8_t> rgba(pixels.size() * 4);
    for (size_t i = 0; i < pixels.size(); ++i) {
      rgba[i * 4] = std::uint8_t(pixels[i] >> 16);
      rgba[i * 4 + 1] = std::uint8_t(pixels[i] >> 8);
      rgba[i * 4 + 2] = std::uint8_t(pixels[i]);
      rgba[i * 4 + 3] = 0xFF;
    }
    vcl::gfxpng::TPngEncodeParams params;
    params.Width = r.Width();
    params.Height = r.Height();
    params.Rgba = rgba.data();
    const std::vector<std::uint8_t> bytes = vcl::gfxpng::Encode(params);
    std::ofstream(png, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return !bytes.empty();
  }

  std::string fTool;
  Scratch fDir;
};

TEST_F(PlavexProfilerChordXcb, TheChordInTheSettingsDialogOpensTheModulesProfilerWindow) {
  const pid_t tool = vcltest::Spawn({fTool, "--module", ModulePath(), "edit"}, {"DISPLAY=" + Server.Display});
  ASSERT_GT(tool, 0);
  struct TReap {
    pid_t Pid;
    ~TReap() {
      if (Pid > 0 && ::waitpid(Pid, nullptr, WNOHANG) == 0) {
        ::kill(Pid, SIGKILL);
        ::waitpid(Pid, nullptr, 0);
      }
    }
  } reap{tool};
  ASSERT_TRUE(FocusWindow(kDialog));
  ASSERT_TRUE(Keys({"ctrl+shift+alt+F12"}));
  std::string window;
  for (int attempt = 0; attempt < 3 && window.empty(); ++attempt)
    window = XdotoolOutput({"search", "--sync", "--onlyvisible", "--name", "Profiler$"});
  while (!window.empty() && (window.back() == '\n' || window.back() == ' ')) window.pop_back();
  ASSERT_FALSE(window.empty()) << "the profiler's window did not show";
  ASSERT_EQ(window.find('\n'), std::string::npos) << "more than one profiler window: " << window;
  const std::string png = (std::filesystem::path(testing::TempDir()) / "module-profiler-chord.png").string();
  EXPECT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return DrawScreenOf(window, png); }, 10000));
  // The dialog goes on and Escape cancels it.
  ASSERT_TRUE(FocusWindow(kDialog));
  ASSERT_TRUE(Keys({"Escape"}));
  int status = -1;
  ASSERT_TRUE(vcl::Application->ProcessMessagesUntil(
      [&] {
        int s = 0;
        if (::waitpid(tool, &s, WNOHANG) != tool) return false;
        status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
        reap.Pid = -1;
        return true;
      },
      20000));
  EXPECT_EQ(status, 1);
}

}  // namespace
