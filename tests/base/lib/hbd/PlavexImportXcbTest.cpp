// The interactive import on a real X11 display, as a person meets it: the
// host tool imports from a folder, the module shows its statement picker,
// and xdotool picks a file with the keys or a double click (also one whose
// name is not UTF-8), or cancels.
// Skipped, with the reason, without Xvfb, xdotool, the module or the tool.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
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

const std::string kStatementLine =
    "01.03.24,19-1234567899/0200,Platba,123456789,1100,\"-125,50\",EUR,0001234,0308,,05.03.24,x\r\n";

class PlavexImportXcb : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ModuleMissing().empty()) GTEST_SKIP() << ModuleMissing();
    fTool = BuiltToolPath();
    if (fTool.empty() || ::access(fTool.c_str(), X_OK) != 0) GTEST_SKIP() << "the host tool plavex is not built";
    fXdotool = vcltest::FindProgram("xdotool");
    if (fXdotool.empty()) GTEST_SKIP() << "xdotool is not installed";
    std::string reason;
    if (!fServer.Start(reason)) GTEST_SKIP() << reason;
    fIn = fDir.MakeDir("in");
    WriteAll(fIn + "/a.csv", kStatementLine);
    WriteAll(fIn + "/B.csv", kStatementLine);
    WriteAll(fIn + "/notes.txt", "not a statement");
  }

  // Runs a program to its end (at most 20 s); its exit status, -1 when it
  // did not end.
  int Run(const std::vector<std::string>& args) {
    return Wait(vcltest::Spawn(args, {"DISPLAY=" + fServer.Display}), 20000);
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
  bool Xdo(std::vector<std::string> args) {
    args.insert(args.begin(), fXdotool);
    return Run(args) == 0;
  }
  // xdotool's search gives up when a window goes away under its walk of the
  // tree (BadWindow), which the tool's passing windows do on a busy display;
  // nothing after the search has run then, so the command is tried again.
  bool XdoSearching(const std::vector<std::string>& args) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (Xdo(args)) return true;
    }
    return false;
  }
  // Waits for the picker and gives it the keyboard.
  bool FocusPicker() {
    return XdoSearching({"search", "--sync", "--onlyvisible", "--name", kPicker, "windowfocus", "--sync"});
  }

  // The tool imports from the folder with the picker on the display; what
  // it says on standard error goes to Err().
  pid_t StartImport() {
    return vcltest::Spawn({vcltest::kShell, "-c", "e=$1; shift; exec \"$@\" 2>\"$e\"", "sh", Err(), fTool, "--module",
                           ModulePath(), "-s", "ImportFileExt=csv", "--save-settings", Blob(), "import", fIn, Out(),
                           "--utf8"},
                          {"DISPLAY=" + fServer.Display});
  }
  std::string Err() const { return fDir.Join("err.txt"); }
  std::string Out() const { return fDir.Join("out.xml"); }
  std::string Blob() const { return fDir.Join("out.blob"); }
  String Picked() {
    const std::string bytes = ReadAll(Blob());
    zt::TZtParameters p;
    if (!bytes.empty()) p.LoadFromBytes(zt::TBytes(bytes.begin(), bytes.end()));
    return p.ParamAsString(u"StatementFileName", u"");
  }

  static constexpr char kPicker[] = "Vyberte súbor výpisu.";
  vcltest::TXvfb fServer;
  std::string fTool, fXdotool, fIn;
  Scratch fDir;
};

TEST_F(PlavexImportXcb, TheArrowKeyAndEnterImportThePickedStatement) {
  const pid_t tool = StartImport();
  ASSERT_TRUE(FocusPicker());
  // The rows are a.csv and B.csv (names without regard to case).
  ASSERT_TRUE(Xdo({"key", "--delay", "60", "Down", "Return"}));
  EXPECT_EQ(Wait(tool, 20000), 0);
  EXPECT_EQ(Picked(), rtl::Utf8ToString(fIn + "/B.csv"));
  EXPECT_NE(ReadAll(Out()).find("1234567899"), std::string::npos) << ReadAll(Out());
  // The settings the picker saved (its size and columns, a list) read as
  // text and write back into the same blob.
  std::string text, written;
  ASSERT_EQ(RunProgram({fTool, "settings", "read", Blob()}, text), 0) << text;
  EXPECT_NE(text.find("FileSelDialogForm=\n"), std::string::npos) << text;
  EXPECT_NE(text.find("FileSelDialogForm/"), std::string::npos) << text;
  WriteAll(fDir.Join("read.txt"), text);
  ASSERT_EQ(RunProgram({fTool, "settings", "write", fDir.Join("read.txt"), fDir.Join("again.blob")}, written), 0)
      << written;
  EXPECT_EQ(ReadAll(fDir.Join("again.blob")), ReadAll(Blob()));
}

// A statement whose name is not UTF-8 (Latin-2 bytes, as an older bank
// program writes "úhrada") is listed after the others and imported when
// picked: its name reaches the file system as the very same bytes.
TEST_F(PlavexImportXcb, AStatementWhoseNameIsNotUtf8IsListedAndImported) {
  const std::string latin2 = fIn + "/\xFAhrada.csv";
  WriteAll(latin2, "02.03.24,19-1234567899/0200,Platba,123456789,1100,\"-7,25\",EUR,0009876,0308,,05.03.24,x\r\n");
  const pid_t tool = StartImport();
  ASSERT_TRUE(FocusPicker());
  // The rows are a.csv, B.csv and the Latin-2 name.
  ASSERT_TRUE(Xdo({"key", "--delay", "60", "Down", "Down", "Return"}));
  EXPECT_EQ(Wait(tool, 20000), 0) << ReadAll(Err());
  EXPECT_EQ(Picked(), rtl::FileNameToString(latin2));
  EXPECT_NE(ReadAll(Out()).find("0009876"), std::string::npos) << ReadAll(Out()) << ReadAll(Err());
}

TEST_F(PlavexImportXcb, ADoubleClickOnARowImportsIt) {
  const pid_t tool = StartImport();
  ASSERT_TRUE(FocusPicker());
  // The first row lies under the grid's title row, inside the client panel.
  ASSERT_TRUE(XdoSearching({"search", "--onlyvisible", "--name", kPicker, "mousemove", "--window", "%1", "80", "45",
                   "click", "--repeat", "2", "--delay", "80", "1"}));
  EXPECT_EQ(Wait(tool, 20000), 0);
  EXPECT_EQ(Picked(), rtl::Utf8ToString(fIn + "/a.csv"));
}

TEST_F(PlavexImportXcb, EscapeCancelsAndImportsNothing) {
  const pid_t tool = StartImport();
  ASSERT_TRUE(FocusPicker());
  ASSERT_TRUE(Xdo({"key", "Escape"}));
  EXPECT_EQ(Wait(tool, 20000), 1);
  EXPECT_FALSE(Exists(Out()));
  // The tool says why nothing was written.
  EXPECT_NE(ReadAll(Err()).find("no statement was picked"), std::string::npos) << ReadAll(Err());
}

// Ctrl+C (or a termination, or a hang-up) while the person picks among an
// archive's statements: the statements unpacked for the picker go with the
// tool, their folder too; the archive stays alone.
TEST_F(PlavexImportXcb, AnInterruptAtTheArchivesPickerRemovesWhatWasUnpacked) {
  const std::string zips = fDir.MakeDir("zips");
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    MakeZip(zips + "/two.zip", {{"a.csv", kStatementLine}, {"b.csv", kStatementLine}});
    // The signals at their default, as a terminal's process has them (a
    // test run in the background ignores SIGINT, which the tool keeps).
    std::vector<std::string> args = {fTool, "--module", ModulePath(), "-s", "ImportFileExt=csv", "-s",
                                     "ZtHBDStatementZipExt=zip", "--zip", "import", zips, Out()};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = vcltest::EnvironmentWith({"DISPLAY=" + fServer.Display});
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&defaults, s);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
    pid_t tool = -1;
    ASSERT_EQ(::posix_spawn(&tool, argv[0], nullptr, &attr, argv.data(), envp.data()), 0);
    posix_spawnattr_destroy(&attr);
    // The archive picked, then the picker over its unpacked statements.
    ASSERT_TRUE(XdoSearching({"search", "--sync", "--onlyvisible", "--name", "Vyberte súbor archívu s výpismi.",
                              "windowfocus", "--sync"}));
    ASSERT_TRUE(Xdo({"key", "Return"}));
    ASSERT_TRUE(FocusPicker());
    size_t entries = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(zips)) entries += entry.is_regular_file();
    EXPECT_EQ(entries, 3u) << "the statements were not unpacked for the picker";
    ::kill(tool, signal);
    int status = 0;
    for (int waited = 0; ::waitpid(tool, &status, WNOHANG) != tool; waited += 20) {
      if (waited > 20000) {
        ::kill(tool, SIGKILL);
        ::waitpid(tool, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(zips)) left.push_back(entry.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"two.zip"});
    EXPECT_FALSE(Exists(Out()));
    std::filesystem::remove(zips + "/two.zip");
  }
}

}  // namespace
