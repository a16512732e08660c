// The driver's small routines: payment-field checks, the default statement
// file, messages for non-interactive runs, the user's commands (filled
// placeholders, one argument per word, no shell, waiting) and what becomes
// of a processed statement file (keep, move, delete into the trash).
#include "base/lib/Core/uMixFuncHBD.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "adopted/zal/iZipFileFactory.h"
#include "base/lib/Core/aConsts.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/ZrlScratch.h"
#include "FileFaults.h"
#include "TestSupport.h"

namespace {

using namespace zt;
using zrltest::ScopedEnv;
using zrltest::ScratchDir;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::unique_ptr<TZtParameters> NewParams() { return std::unique_ptr<TZtParameters>(NewObject<TZtParameters>()); }

// ---------------------------------------------------------------------------
// Payment fields, messages, the default statement file

TEST(HBDUtil, BankAccountIsEmpty) {
  struct Case {
    const char16_t* Account;
    bool Empty;
  } cases[] = {
      {u"", true}, {u"   ", true}, {u" / ", true}, {u"/", true},
      {u"0/0800", false}, {u"//", false}, {u"SK31 1200", false},
  };
  for (const auto& c : cases) EXPECT_EQ(CFxHBDUtil::BankAccountIsEmpty(c.Account), c.Empty) << U8(c.Account);
}

TEST(HBDUtil, CorrectSpecSymbolLooksAtTheFirstTenCharacters) {
  struct Case {
    const char16_t* Value;
    const char16_t* Result;
  } cases[] = {
      {u"0000000000123", u""},           // zeros in the first ten: the rest does not count
      {u"0000", u""},                    // zeros only
      {u"", u""},
      {u"0000012345", u"0000012345"},    // leading zeros, then digits: unchanged
      {u"12345678901", u"1234567890"},   // eleven digits: the first ten
      {u"0000000001", u"0000000001"},
  };
  for (const auto& c : cases) EXPECT_EQ(CFxHBDUtil::CorrectSpecSymbol(c.Value), c.Result) << U8(c.Value);
}

TEST(HBDUtil, AppendParamLine) {
  ZtAppendParamLine(nullptr, u"x", u"ErrorMessage_NV");  // no list: nothing, no fault

  auto params = NewParams();
  ZtAppendErrorMessageNV(params.get(), u"first");
  EXPECT_EQ(params->ParamAsString(u"ErrorMessage_NV", u"?"), u"first");  // created, the text alone
  ZtAppendErrorMessageNV(params.get(), u"second");
  EXPECT_EQ(params->ParamAsString(u"errormessage_nv", u"?"), u"first\r\nsecond");
  EXPECT_EQ(params->Count(), 1);

  params->NewFromDataType(dtString, u"Other")->SetAsString(u"  ");  // blank: no line break
  ZtAppendParamLine(params.get(), u"t", u"OTHER");
  EXPECT_EQ(params->ParamAsString(u"Other", u"?"), u"  t");
  EXPECT_EQ(params->Count(), 2);
}

TEST(HBDUtil, ExistsDefaultImportFileName) {
  ScratchDir dir;
  dir.MakeDir("in");
  dir.MakeFile("in/default.gpc", "x");
  const String folderWin = [&] {  // the folder as a Windows-made setting spells it
    String s = dir.U("in");
    std::replace(s.begin(), s.end(), u'/', u'\\');
    return s;
  }();

  struct Case {
    const char* What;
    const char16_t* Support;  // "1" True, "0" False, nullptr absent
    const char16_t* FileName;
    bool WithPath;
    bool Result;
    String Variable;  // after the call; "<unchanged>" when left alone
  };
  const String unchanged = u"<unchanged>";
  const Case cases[] = {
      {"switched off", u"0", u"default.gpc", true, false, unchanged},
      {"no switch", nullptr, u"default.gpc", true, false, unchanged},
      {"no file name", u"1", nullptr, true, false, unchanged},
      {"no path member", u"1", u"default.gpc", false, false, unchanged},
      {"found", u"1", u"  default.gpc ", true, true, dir.U("in/default.gpc")},
      {"missing", u"1", u"other.gpc", true, false, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    auto params = NewParams();
    if (c.Support) params->NewFromDataType(dtBoolean, u"SupportDefaultImportFileName")->SetAsBoolean(c.Support[0] == u'1');
    if (c.FileName) params->NewFromDataType(dtString, u"DefaultImportFileName")->SetAsString(c.FileName);
    if (c.WithPath) params->NewFromDataType(dtString, u"ImportPath")->SetAsString(u" " + folderWin + u" ");
    String variable = unchanged;
    EXPECT_EQ(CFxHBDUtil::ExistsDefaultImportFileName(params.get(), u"ImportPath", variable), c.Result);
    EXPECT_EQ(U8(variable), U8(c.Variable));
  }
  String variable = unchanged;
  EXPECT_FALSE(CFxHBDUtil::ExistsDefaultImportFileName(nullptr, u"ImportPath", variable));
  EXPECT_EQ(variable, unchanged);
}

// A folder or file whose name is no UTF-8 (Latin-1 "\xE9", a byte "\xFF"),
// named as the folder browser and the settings hand it over (each such byte
// a lone surrogate): the default statement file in it is found, and a
// processed statement is moved into such a folder and out of one.
TEST(HBDUtil, NamesThatAreNoUtf8AreTheFileSystemsOwn) {
  ScratchDir dir;
  dir.MakeDir("d\xE9");
  dir.MakeFile("d\xE9/a.CDF", "x");
  dir.MakeFile("d\xE9/s\xFF.CDF", "y");
  const String folder = FileNameToString(dir.Join("d\xE9"));
  ASSERT_NE(U8(folder), dir.Join("d\xE9")) << "the name holds a byte that is no UTF-8";
  for (const char* file : {"a.CDF", "s\xFF.CDF"}) {
    SCOPED_TRACE(file);
    auto params = NewParams();
    params->NewFromDataType(dtBoolean, u"SupportDefaultImportFileName")->SetAsBoolean(true);
    params->NewFromDataType(dtString, u"DefaultImportFileName")->SetAsString(FileNameToString(file));
    params->NewFromDataType(dtString, u"ImportPath")->SetAsString(folder);
    String variable;
    EXPECT_TRUE(CFxHBDUtil::ExistsDefaultImportFileName(params.get(), u"ImportPath", variable));
    EXPECT_EQ(StringToFileName(variable), dir.Join(std::string("d\xE9/") + file));
  }
  // Moved after processing: into a folder of such a name, made for it, and
  // from there on into another.
  TZtStatementFileAction a;
  a.ProcessedAll = true;
  a.ActionType = ZtStatementFileMove;
  a.StatementFileName = folder + u"/" + FileNameToString("s\xFF.CDF");
  a.StatementMoveFolder = FileNameToString(dir.Join("hotov\xE9"));
  EXPECT_TRUE(CFxHBDUtil::ManageStatementFileAfterProcesing(a, false));
  EXPECT_EQ(ReadAll(dir.Join("hotov\xE9/s\xFF.CDF")), "y");
  EXPECT_FALSE(PathExists(dir.Join("d\xE9/s\xFF.CDF")));
}

// ---------------------------------------------------------------------------
// Placeholders

TEST(UserCommand, FillCommandParams) {
  struct Case {
    const char16_t* Command;
    const char16_t* Path;
    const char16_t* FileName;
    const char16_t* Result;
  } cases[] = {
      // The after-export command: folder with its delimiter, bare file name.
      {u"cp %1 %2backup/%4.bak", u"/srv/out/", u"T05032024.CDF",
       u"cp /srv/out/T05032024.CDF /srv/out/backup/T05032024.bak"},
      // The before-import command: no file name, %1 is the folder alone.
      {u"%1|%2|%3|%4|%5", u"/srv/in/", u"", u"/srv/in/|/srv/in/|||"},
      {u"%3 %4 %5", u"", u"vypis.tar.gz", u"vypis.tar.gz vypis.tar gz"},  // the last point counts
      {u"%4|%5", u"", u"README", u"README|"},                              // no extension
      {u"%4|%5", u"", u".profile", u"|profile"},                           // a leading point starts it
      {u"%4|%5", u"", u"dir.d\\file", u"dir.d\\file|"},                   // not in a folder name
      {u"%4|%5", u"", u"dir.d/file", u"dir.d/file|"},
      {u"%%1 %10 %0 %6 %", u"/p/", u"f", u"%/p/f /p/f0 %0 %6 %"},          // other % signs stay
      // One pass: placeholders that a value brings in stay as they are.
      {u"%3", u"/p/", u"x%2y.txt", u"x%2y.txt"},
      {u"%2%3", u"/p%3/", u"%1", u"/p%3/%1"},
      {u"%1", u"/p/", u"%4.%5", u"/p/%4.%5"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(U8(ZtFillCommandParams(c.Command, c.Path, c.FileName)), U8(c.Result)) << U8(c.Command);
}

// ---------------------------------------------------------------------------
// Running user commands

// A scratch folder with a program that records its arguments: the first
// argument names the record file, the others are written one per line as
// "[arg]" after their count (into a temporary file renamed at the end, so
// the record is there completely or not at all).
class UserCommandRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(fDir.Path().empty());
    fDir.MakeDir("my tools");
    fRecorder = fDir.Join("my tools/rec.sh");
    fDir.MakeFile("my tools/rec.sh",
                  "#!/bin/sh\n"
                  "out=\"$1\"; shift\n"
                  "printf '%s\\n' \"$#\" > \"$out.tmp\"\n"
                  "for a in \"$@\"; do printf '[%s]\\n' \"$a\" >> \"$out.tmp\"; done\n"
                  "mv \"$out.tmp\" \"$out\"\n");
    ASSERT_EQ(::chmod(fRecorder.c_str(), 0755), 0);
  }

  // The recorder's words as a command: its quoted path and record file.
  String Recorder(const std::string& record) const {
    return u"'" + Utf8ToString(fRecorder) + u"' '" + fDir.U(record) + u"'";
  }
  std::string Record(const std::string& record) const { return ReadAll(fDir.Join(record)); }

  ScratchDir fDir;
  std::string fRecorder;
};

TEST_F(UserCommandRun, AFileNameReachesTheProgramAsOneArgumentAndRunsNothing) {
  const std::string marker = fDir.Join("pwned");
  const std::string hostile[] = {
      "a b; touch " + marker + " $(touch " + marker + "2) `touch " + marker + "3`",
      "x' ; touch " + marker + " ; '",     // closes a single quote
      "x\" ; touch " + marker + " ; \"",   // closes a double quote
      "a\\ b|touch " + marker + "&&id>" + marker + "4 *",
      "$HOME ~ ${PATH}",                    // nothing is expanded
      "line1\nline2\ttab",
  };
  int n = 0;
  for (const auto& name : hostile) {
    SCOPED_TRACE(name);
    const std::string record = "argv" + std::to_string(++n);
    ZtExecuteUserCommand(Recorder(record) + u" %1", u"/srv/out dir/", Utf8ToString(name));
    std::string expected = "1\n[/srv/out dir/" + name + "]\n";
    EXPECT_EQ(Record(record), expected);
  }
  for (const char* suffix : {"", "2", "3", "4"}) EXPECT_FALSE(PathExists(marker + suffix)) << suffix;
}

TEST_F(UserCommandRun, TheCommandIsSplitIntoWordsBeforeFilling) {
  struct Case {
    const char16_t* Args;  // after the recorder
    const char16_t* Path;
    const char16_t* FileName;
    const char* Record;
  } cases[] = {
      {u" %1 \"%2backup dir/%4.bak\"", u"/srv/out/", u"T05032024.CDF",
       "2\n[/srv/out/T05032024.CDF]\n[/srv/out/backup dir/T05032024.bak]\n"},
      {u" --name=%3 %5", u"/p/", u"a b.txt", "2\n[--name=a b.txt]\n[txt]\n"},
      // Before import: the words that only held %3/%4/%5 stay, empty, as a
      // quoted empty word of the command does; each word keeps its place.
      {u" %2 %3 %4%5 ''", u"/srv/in/", u"", "4\n[/srv/in/]\n[]\n[]\n[]\n"},
      // An export file without an extension: %5 is an empty argument before
      // the path, which stays the second.
      {u" %5 %1 \"\"", u"/srv/out/", u"T05032024.", "3\n[]\n[/srv/out/T05032024.]\n[]\n"},
      {u" %5 %1", u"/srv/out/", u"T05032024", "2\n[]\n[/srv/out/T05032024]\n"},
      {u" '%1' \"%1\"", u"/p/", u"$(id)", "2\n[/p/$(id)]\n[/p/$(id)]\n"},  // quoting cannot undo a value
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.Args));
    const std::string record = "words" + std::to_string(++n);
    ZtExecuteUserCommand(Recorder(record) + c.Args, c.Path, c.FileName);
    EXPECT_EQ(Record(record), c.Record);
  }
}

TEST_F(UserCommandRun, CommandsThatRunNothing) {
  // An unclosed quote, and a program word that filled to nothing (the next
  // word must not become the program).
  ZtExecuteUserCommand(Recorder("r1") + u" 'unclosed", u"/p/", u"f");
  ZtExecuteUserCommand(u"%3 " + Recorder("r2"), u"/p/", u"");
  ZtExecuteUserCommand(u"   ", u"/p/", u"f");
  ZtExecuteUserCommand(u"'" + fDir.U("no such program") + u"' %1", u"/p/", u"f");
  EXPECT_FALSE(PathExists(fDir.Join("r1")));
  EXPECT_FALSE(PathExists(fDir.Join("r2")));
  // A program named by a placeholder runs as that one file.
  ZtExecuteUserCommand(u"%1 '" + fDir.U("r3") + u"' x", Utf8ToString(fDir.Join("my tools/")), u"rec.sh");
  EXPECT_EQ(Record("r3"), "1\n[x]\n");
}

TEST_F(UserCommandRun, WaitsForTheProgramToEnd) {
  fDir.MakeFile("slow.sh", "#!/bin/sh\nsleep 0.4\necho done > \"$1\"\n");
  ASSERT_EQ(::chmod(fDir.Join("slow.sh").c_str(), 0755), 0);
  const auto start = std::chrono::steady_clock::now();
  ZtExecuteUserCommand(u"'" + fDir.U("slow.sh") + u"' %1", Utf8ToString(fDir.Path() + "/"), u"done.txt");
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(ReadAll(fDir.Join("done.txt")), "done\n");
  EXPECT_GE(elapsed, std::chrono::milliseconds(400));
}

// A command that does not end: its time limit, or a terminating signal
// that reaches the process on another thread while it waits, ends the
// wait. The command is asked to end (SIGTERM to its process group) and
// killed a second later when it ignores that; the signal reaches the
// process's own handler once the command is gone.
volatile sig_atomic_t gCommandTestSignals = 0;
void CountCommandTestSignal(int) { gCommandTestSignals = gCommandTestSignals + 1; }

TEST_F(UserCommandRun, AWaitEndsAtItsTimeLimitOrAtASignal) {
  fDir.MakeFile("hang.sh", "#!/bin/sh\necho $$ > \"$1\"\nexec sleep 1000\n");
  fDir.MakeFile("stubborn.sh", "#!/bin/sh\ntrap '' TERM\necho $$ > \"$1\"\nexec sleep 1000\n");
  for (const char* script : {"hang.sh", "stubborn.sh"}) ASSERT_EQ(::chmod(fDir.Join(script).c_str(), 0755), 0);
  struct sigaction own {}, old {};
  own.sa_handler = &CountCommandTestSignal;
  ASSERT_EQ(::sigaction(SIGTERM, &own, &old), 0);
  struct TRestore {
    struct sigaction Old;
    ~TRestore() { ::sigaction(SIGTERM, &Old, nullptr); }
  } restore{old};
  const struct {
    const char* Script;
    Integer TimeLimit;
    bool Signal;  // a SIGTERM comes after 300 ms
    const char* Said;
  } cases[] = {
      {"hang.sh", 1, false, "neskončil do 1 s (CommandTimeLimit), a preto bol ukončený."},
      {"hang.sh", 0, true, "prerušil signál SIGTERM; príkaz bol ukončený."},
      {"stubborn.sh", 30, true, "prerušil signál SIGTERM; príkaz bol ukončený."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Script);
    gCommandTestSignals = 0;
    const std::string pidFile = fDir.Join("pid");
    ::unlink(pidFile.c_str());
    std::thread sender;
    if (c.Signal)
      sender = std::thread([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ::kill(::getpid(), SIGTERM);
      });
    TZtUserCommandWait wait;
    wait.TimeLimit = c.TimeLimit;
    const String said = ZtExecuteUserCommand(u"'" + fDir.U(c.Script) + u"' %1", u"", Utf8ToString(pidFile), &wait);
    if (sender.joinable()) sender.join();
    EXPECT_NE(U8(said).find(c.Said), std::string::npos) << U8(said);
    EXPECT_EQ(wait.Interrupted, c.Signal ? SIGTERM : 0);
    // The signal came to the process's handler, once, after the wait.
    for (int i = 0; i < 200 && c.Signal && gCommandTestSignals == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(int(gCommandTestSignals), c.Signal ? 1 : 0);
    const int pid = std::atoi(ReadAll(pidFile).c_str());
    ASSERT_GT(pid, 0);
    EXPECT_NE(::kill(pid, 0), 0) << "the command still runs";
  }
}

// ---------------------------------------------------------------------------
// Statement files after processing

TEST(StatementFileAction, EqualityComparesEveryFieldExactly) {
  TZtStatementFileAction a;
  a.ProcessedAll = true;
  a.StatementFileName = u"/in/T.CDF";
  a.ZipExt = u"zip";
  TZtStatementFileAction b = a;
  EXPECT_TRUE(a == b);
  b.ZipExt = u"ZIP";
  EXPECT_FALSE(a == b);
  b = a;
  b.Zipped = true;
  EXPECT_FALSE(a == b);
  EXPECT_EQ(ZtStatementFileActionCaptions[ZtStatementFileKeep], S("Ponechať v pôvodnej zložke"));
  EXPECT_EQ(ZtStatementFileActionCaptions[ZtStatementFileMove], S("Presunúť do vybranej zložky"));
  EXPECT_EQ(ZtStatementFileActionCaptions[ZtStatementFileDelete], S("Zmazať"));
}

// A scratch folder with an "in" folder holding statements, and the user's
// trash inside the scratch folder.
class StatementFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(fDir.Path().empty());
    fDir.MakeDir("in");
    fDir.MakeDir("data");
  }

  std::string In(const std::string& name) const { return fDir.Join("in/" + name); }
  // A statement file in "in" with its name as content.
  std::string Statement(const std::string& name) const {
    fDir.MakeFile("in/" + name, "statement " + name);
    return In(name);
  }
  // An archive in "in" holding the given files of "in".
  std::string Archive(const std::string& name, const std::vector<std::string>& entries) const {
    IPtr<IZtZipFile> zip = CfxZipFileFactory::NewZipFile();
    zip->Open(Utf8ToString(In(name)), zfomWrite);
    for (const auto& e : entries) zip->Add(Utf8ToString(In(e)), Utf8ToString(e));
    zip->Close();
    return In(name);
  }
  TZtStatementFileAction Action(Integer type, const std::string& statement) const {
    TZtStatementFileAction a;
    a.ProcessedAll = true;
    a.ActionType = type;
    a.StatementFileName = Utf8ToString(statement);
    a.StatementMoveFolder = fDir.U("out");
    return a;
  }
  std::string TrashFile(const std::string& name) const { return fDir.Join("data/Trash/files/" + name); }
  std::string TrashInfo(const std::string& name) const {
    return ReadAll(fDir.Join("data/Trash/info/" + name + ".trashinfo"));
  }

  ScratchDir fDir;
  ScopedEnv fDataHome{u"XDG_DATA_HOME", fDir.U("data").c_str()};
};

TEST_F(StatementFiles, NothingIsDoneUnlessProcessedWithAKnownAction) {
  const std::string file = Statement("T.CDF");
  struct Case {
    const char* What;
    bool ProcessedAll;
    Integer Type;
  } cases[] = {
      {"keep", true, ZtStatementFileKeep},
      {"not processed completely", false, ZtStatementFileDelete},
      {"not processed, move", false, ZtStatementFileMove},
      {"unknown action", true, 3},
      {"negative action", true, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TZtStatementFileAction a = Action(c.Type, file);
    a.ProcessedAll = c.ProcessedAll;
    EXPECT_FALSE(CFxHBDUtil::ManageStatementFileAfterProcesing(a, false));
    EXPECT_EQ(ReadAll(file), "statement T.CDF");
    EXPECT_FALSE(PathExists(fDir.Join("out")));
    EXPECT_FALSE(PathExists(fDir.Join("data/Trash")));
  }
}

TEST_F(StatementFiles, MoveIntoAFolderCreatedWhenMissing) {
  const std::string file = Statement("T05032024.CDF");
  TZtStatementFileAction a = Action(ZtStatementFileMove, file);
  // Paths from outside may use "\".
  std::replace(a.StatementFileName.begin(), a.StatementFileName.end(), u'/', u'\\');
  std::replace(a.StatementMoveFolder.begin(), a.StatementMoveFolder.end(), u'/', u'\\');
  a.StatementMoveFolder += u"\\";
  EXPECT_TRUE(CFxHBDUtil::ManageStatementFileAfterProcesing(a, false));
  EXPECT_FALSE(PathExists(file));
  EXPECT_EQ(ReadAll(fDir.Join("out/T05032024.CDF")), "statement T05032024.CDF");
  struct stat st{};
  ASSERT_EQ(::stat(fDir.Join("out").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // A file that already lies in the folder is where it should be.
  TZtStatementFileAction again = Action(ZtStatementFileMove, fDir.Join("out/T05032024.CDF"));
  EXPECT_TRUE(CFxHBDUtil::ManageStatementFileAfterProcesing(again, false));
  EXPECT_EQ(ReadAll(fDir.Join("out/T05032024.CDF")), "statement T05032024.CDF");
}

TEST_F(StatementFiles, MoveRefusedIsReportedAndLeavesEverythingInPlace) {
  fDir.MakeDir("out");
  fDir.MakeFile("elsewhere.txt", "keep me");
  struct Case {
    const char* What;
    std::function<void()> Prepare;  // makes the target name taken or the folder unusable
    String Folder;
    std::vector<std::string> Untouched;  // path, content
  };
  const std::string target = fDir.Join("out/T.CDF");
  const Case cases[] = {
      {"a file of that name",
       [&] { fDir.MakeFile("out/T.CDF", "older statement"); }, fDir.U("out"), {target, "older statement"}},
      {"a link of that name to a file",
       [&] { ::symlink(fDir.Join("elsewhere.txt").c_str(), target.c_str()); }, fDir.U("out"),
       {fDir.Join("elsewhere.txt"), "keep me"}},
      {"a dangling link of that name",
       [&] { ::symlink(fDir.Join("not-there.txt").c_str(), target.c_str()); }, fDir.U("out"), {}},
      {"a folder of that name", [&] { ::mkdir(target.c_str(), 0755); }, fDir.U("out"), {}},
      {"a relative folder", [] {}, u"out", {}},
      {"two missing levels", [] {}, fDir.U("new/deeper"), {}},
      {"a file as folder", [&] { fDir.MakeFile("plain", ""); }, fDir.U("plain"), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const std::string file = Statement("T.CDF");
    c.Prepare();
    TZtStatementFileAction a = Action(ZtStatementFileMove, file);
    a.StatementMoveFolder = c.Folder;
    EXPECT_FALSE(CFxHBDUtil::ManageStatementFileAfterProcesing(a, false));
    EXPECT_EQ(ReadAll(file), "statement T.CDF");
    if (!c.Untouched.empty()) {
      EXPECT_EQ(ReadAll(c.Untouched[0]), c.Untouched[1]);
    }
    EXPECT_FALSE(PathExists(fDir.Join("not-there.txt")));
    EXPECT_FALSE(PathExists(fDir.Join("new")));
    std::system(("rm -rf '" + target + "'").c_str());
  }
  // A statement that is not there.
  EXPECT_FALSE(CFxHBDUtil::ManageStatementFileAfterProcesing(Action(ZtStatementFileMove, In("none.CDF")), false));
}

TEST_F(StatementFiles, MoveAcrossFileSystemsCopiesAndDeletes) {
  // The moved statement keeps its mode whatever the process's umask would
  // take from a new file's (a umask of 077 took the group's read).
  struct TUmask077 {
    const mode_t Before = ::umask(077);
    ~TUmask077() { ::umask(Before); }
  } umask077;
  struct stat shm{}, scratch{};
  if (::stat("/dev/shm", &shm) != 0 || ::stat(fDir.Path().c_str(), &scratch) != 0 ||
      shm.st_dev == scratch.st_dev)
    GTEST_SKIP() << "no second file system at hand";
  char tmpl[] = "/dev/shm/plavex_hbd_XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::string source = std::string(tmpl) + "/T.CDF";
  std::ofstream(source, std::ios::binary) << "far statement";
  ::chmod(source.c_str(), 0640);
  EXPECT_TRUE(CFxHBDUtil::ManageStatementFileAfterProcesing(Action(ZtStatementFileMove, source), false));
  EXPECT_FALSE(PathExists(source));
  EXPECT_EQ(ReadAll(fDir.Join("out/T.CDF")), "far statement");
  struct stat st{};
  ASSERT_EQ(::stat(fDir.Join("out/T.CDF").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // Into the trash across file systems as well.
  std::ofstream(source, std::ios::binary) << "far again";
  EXPECT_TRUE(CFxHBDUtil::ManageStatementFileAfterProcesing(Action(ZtStatementFileDelete, source), false));
  EXPECT_FALSE(PathExists(source));
  EXPECT_EQ(ReadAll(TrashFile("T.CDF")), "far again");
  std::system(("rm -rf '" + std::string(tmpl) + "'").c_str());
}

// A statement copied to another file system and cut off midway (a full
// disk, a kill) leaves nothing under its name in the folder: the statement
// stays where it was, whole, and the next move takes it there.
TEST_F(StatementFiles, AMoveAcrossFileSystemsCutOffLeavesNothingUnderTheName) {
  struct stat shm{}, scratch{};
  if (::stat("/dev/shm", &shm) != 0 || ::stat(fDir.Path().c_str(), &scratch) != 0 ||
      shm.st_dev == scratch.st_dev)
    GTEST_SKIP() << "no second file system at hand";
  char tmpl[] = "/dev/shm/plavex_hbd_XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::string source = std::string(tmpl) + "/T.CDF";
  const std::string content(1 << 20, 's');
  std::ofstream(source, std::ios::binary) << content;
  fDir.MakeDir("out");
  for (const bool killed : {true, false}) {
    SCOPED_TRACE(killed);
    const filefaults::TOutcome o = filefaults::UnderFileSizeLimit(64 * 1024, !killed, [&] {
      if (!CFxHBDUtil::ManageStatementFileAfterProcesing(Action(ZtStatementFileMove, source), false))
        throw rtl::Exception(u"not moved");
    });
    EXPECT_EQ(o.Kind, killed ? filefaults::TOutcome::kSignalled : filefaults::TOutcome::kRaised) << o.Message;
    EXPECT_FALSE(PathExists(fDir.Join("out/T.CDF")));
    EXPECT_EQ(ReadAll(source), content);
  }
  EXPECT_TRUE(CFxHBDUtil::ManageStatementFileAfterProcesing(Action(ZtStatementFileMove, source), false));
  EXPECT_EQ(ReadAll(fDir.Join("out/T.CDF")), content);
  EXPECT_EQ(filefaults::Names(fDir.Join("out")), std::set<std::string>{"T.CDF"});
  std::system(("rm -rf '" + std::string(tmpl) + "'").c_str());
}

TEST_F(StatementFiles, ASingleFileArchiveGoesAlong) {
  struct Case {
    const char* What;
    std::vector<std::string> Entries;
    bool Auto;
    bool ArchiveMoved;
  } cases[] = {
      {"one entry", {"T.CDF"}, false, true},
      {"two entries", {"T.CDF", "U.CDF"}, false, false},
      {"automatic run", {"T.CDF"}, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    for (const auto& e : c.Entries) Statement(e);
    const std::string zip = Archive("T.zip", c.Entries);
    for (const Integer type : {ZtStatementFileMove, ZtStatementFileDelete}) {
      SCOPED_TRACE(type);
      const std::string file = Statement("T.CDF");
      if (!PathExists(zip)) Archive("T.zip", c.Entries);
      TZtStatementFileAction a = Action(type, file);
      a.Zipped = true;
      a.ZipExt = u"zip";
      a.ZippedFileName = Utf8ToString(zip);
      EXPECT_TRUE(CFxHBDUtil::ManageStatementFileAfterProcesing(a, c.Auto));
      EXPECT_FALSE(PathExists(file));
      EXPECT_EQ(PathExists(zip), !c.ArchiveMoved);
      const std::string archiveThere = type == ZtStatementFileMove ? fDir.Join("out/T.zip") : TrashFile("T.zip");
      EXPECT_EQ(PathExists(archiveThere), c.ArchiveMoved);
      std::system(("rm -rf '" + fDir.Join("out") + "' '" + fDir.Join("data/Trash") + "'").c_str());
    }
    std::system(("rm -f '" + fDir.Join("in") + "'/*").c_str());
  }
}

TEST_F(StatementFiles, ArchiveNameTakenIsReported) {
  Statement("T.CDF");
  const std::string zip = Archive("T.zip", {"T.CDF"});
  fDir.MakeDir("out");
  fDir.MakeFile("out/T.zip", "older archive");
  TZtStatementFileAction a = Action(ZtStatementFileMove, In("T.CDF"));
  a.Zipped = true;
  a.ZippedFileName = Utf8ToString(zip);
  EXPECT_FALSE(CFxHBDUtil::ManageStatementFileAfterProcesing(a, false));
  EXPECT_EQ(ReadAll(fDir.Join("out/T.CDF")), "statement T.CDF");  // the statement itself went
  EXPECT_TRUE(PathExists(zip));
  EXPECT_EQ(ReadAll(fDir.Join("out/T.zip")), "older archive");
}

TEST_F(StatementFiles, DeleteMovesIntoTheTrash) {
  const std::string file = Statement("výpis 1%.CDF");
  EXPECT_TRUE(CFxHBDUtil::ManageStatementFileAfterProcesing(Action(ZtStatementFileDelete, file), false));
  EXPECT_FALSE(PathExists(file));
  EXPECT_EQ(ReadAll(TrashFile("výpis 1%.CDF")), "statement výpis 1%.CDF");
  const std::string info = TrashInfo("výpis 1%.CDF");
  EXPECT_EQ(info.rfind("[Trash Info]\nPath=" + fDir.Path() + "/in/v%C3%BDpis%201%25.CDF\nDeletionDate=", 0), 0u)
      << info;
  EXPECT_EQ(info.size(), info.find("DeletionDate=") + 13 + 19 + 1);  // yyyy-mm-ddThh:mm:ss and LF

  // The same name again takes the next free name in the trash.
  Statement("výpis 1%.CDF");
  EXPECT_TRUE(CFxHBDUtil::ManageStatementFileAfterProcesing(Action(ZtStatementFileDelete, file), false));
  EXPECT_EQ(ReadAll(TrashFile("výpis 1%.CDF.2")), "statement výpis 1%.CDF");
  EXPECT_NE(TrashInfo("výpis 1%.CDF.2").find("Path="), std::string::npos);

  // Nothing to delete: done.
  EXPECT_TRUE(CFxHBDUtil::ManageStatementFileAfterProcesing(Action(ZtStatementFileDelete, In("none")), false));
}

TEST_F(StatementFiles, DeleteWithoutATrashIsReportedAndKeepsTheFile) {
  fDir.MakeFile("blocker", "");
  ScopedEnv noTrash(u"XDG_DATA_HOME", fDir.U("blocker/data").c_str());  // below a plain file
  const std::string file = Statement("T.CDF");
  EXPECT_FALSE(CFxHBDUtil::ManageStatementFileAfterProcesing(Action(ZtStatementFileDelete, file), false));
  EXPECT_EQ(ReadAll(file), "statement T.CDF");
}

}  // namespace
