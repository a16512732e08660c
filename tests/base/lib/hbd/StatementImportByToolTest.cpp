// Statements imported through the host tool, as a person runs it: dates
// written in another form than the bank's, statement files whose byte-order
// mark names the encoding, and a zipped statement whose import is ended by
// a signal.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "adopted/zal/iZipFileFactory.h"
#include "platform/rtl/RtlUnicode.h"

namespace {

namespace fs = std::filesystem;

// The tool of this build: beside the folder of the test programs.
fs::path ToolPath() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return self.parent_path().parent_path() / "plavex";
}

struct TRun {
  int Status = -1;  // exit status; 128 + n for a signal n
  std::string Out;
  std::string Err;
};

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

class StatementImportByTool : public ::testing::Test {
 protected:
  void SetUp() override {
    fTool = ToolPath();
    if (fTool.empty() || !fs::exists(fTool)) GTEST_SKIP() << "the host tool of this build is not built";
    const char* tmp = std::getenv("TMPDIR");
    fs::path base = tmp && *tmp ? fs::path(tmp) : fs::path("/tmp");
    std::string pattern = (base / "plavex-stmt-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    fDir = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    if (!fDir.empty()) fs::remove_all(fDir, ec);
  }

  // The tool run with `args`, its output and messages kept in files.
  TRun Run(const std::vector<std::string>& args) {
    const fs::path out = fDir / "run.out", err = fDir / "run.err";
    const pid_t pid = Start(args, out, err);
    return Wait(pid, out, err);
  }

  pid_t Start(const std::vector<std::string>& args, const fs::path& out, const fs::path& err) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      std::FILE* o = std::freopen(out.c_str(), "wb", stdout);
      std::FILE* e = std::freopen(err.c_str(), "wb", stderr);
      if (o == nullptr || e == nullptr) ::_exit(120);
      std::vector<char*> argv;
      std::string tool = fTool.string();
      argv.push_back(tool.data());
      std::vector<std::string> copy = args;
      for (std::string& a : copy) argv.push_back(a.data());
      argv.push_back(nullptr);
      // The signals as a person's terminal gives them.
      for (const int s : {SIGINT, SIGTERM, SIGHUP}) ::signal(s, SIG_DFL);
      ::execv(tool.c_str(), argv.data());
      ::_exit(121);
    }
    return pid;
  }

  TRun Wait(pid_t pid, const fs::path& out, const fs::path& err) {
    TRun run;
    int status = 0;
    if (::waitpid(pid, &status, 0) == pid)
      run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.Out = ReadAll(out);
    run.Err = ReadAll(err);
    return run;
  }

  // What is left in the working folder besides `keep`.
  std::vector<std::string> Left(const std::vector<std::string>& keep) {
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(fDir)) {
      const std::string name = e.path().filename().string();
      if (name == "run.out" || name == "run.err") continue;
      if (std::find(keep.begin(), keep.end(), name) == keep.end()) left.push_back(name);
    }
    return left;
  }

  fs::path fTool;
  fs::path fDir;
};

// One line of the bank's statement with the booking date `booked`.
std::string Line(const std::string& booked, const std::string& account = "2000145399") {
  return booked + ",19-1234567899/0200,\"Platba\"," + account +
         ",0200,\"-1250,50\",EUR,2024000117,0308,,,\"Faktura\"\r\n";
}

std::string Utf16(const std::string& ascii, bool bigEndian) {
  std::string out;
  for (const char c : ascii) {
    if (bigEndian) out += '\0';
    out += c;
    if (!bigEndian) out += '\0';
  }
  return out;
}

TEST_F(StatementImportByTool, BookingDatesOnlyInTheBanksForm) {
  struct TCase {
    const char* Date;
    bool Taken;
    const char* Written;  // the statement's date when taken
  } cases[] = {
      {"01.03.24", true, "20240301"},  {"01.03.2024", true, "20240301"}, {"03/01/24", false, ""},
      {"01-03-24", false, ""},         {"01 03 24", false, ""},          {"01/03/2024", false, ""},
      {"0103.24", false, ""},          {"01.0324", false, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Date);
    const fs::path st = fDir / "st.csv";
    WriteAll(st, Line(c.Date) + Line(c.Date));
    const TRun run = Run({"import", st.string(), "-", "--utf8"});
    if (c.Taken) {
      EXPECT_EQ(run.Status, 0) << run.Err;
      EXPECT_NE(run.Out.find(std::string("<DocDate>") + c.Written + "</DocDate>"), std::string::npos) << run.Out;
    } else {
      EXPECT_EQ(run.Status, 1) << run.Out;
      EXPECT_EQ(run.Out.find("<Row>"), std::string::npos);
      EXPECT_NE(run.Err.find(std::string("\"") + c.Date + "\" (polo"), std::string::npos) << run.Err;
    }
  }
}

TEST_F(StatementImportByTool, MarkedStatementWithCharacterZeroIsRefused) {
  // A byte 0 joins the digits around it once the XML drops it: the account
  // 2000<0>145399 would come out as 2000145399 without its prefix's zeros.
  const std::string clean = Line("01.03.24") + Line("01.03.24");
  const std::string spoiled = Line("01.03.24") + Line("01.03.24", std::string("2000\0", 5) + "145399");
  struct TCase {
    const char* Name;
    std::string Mark;
    bool Utf16;
    bool BigEndian;
  } cases[] = {
      {"UTF-8", "\xEF\xBB\xBF", false, false},
      {"UTF-16LE", "\xFF\xFE", true, false},
      {"UTF-16BE", "\xFE\xFF", true, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const fs::path st = fDir / "st.csv";
    WriteAll(st, c.Mark + (c.Utf16 ? Utf16(clean, c.BigEndian) : clean));
    TRun run = Run({"import", st.string(), "-", "--utf8"});
    EXPECT_EQ(run.Status, 0) << run.Err;
    WriteAll(st, c.Mark + (c.Utf16 ? Utf16(spoiled, c.BigEndian) : spoiled));
    run = Run({"import", st.string(), "-", "--utf8"});
    EXPECT_EQ(run.Status, 1) << run.Out;
    EXPECT_EQ(run.Out.find("<Row>"), std::string::npos) << run.Out;
    EXPECT_NE(run.Err.find(std::string(c.Name) + " (pod"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("na riadku 1 znak s k"), std::string::npos) << run.Err;
  }
}

// Read on, the byte would reach the statement as U+FFFD: refused, naming
// the byte and its line.
TEST_F(StatementImportByTool, MarkedUtf8WithBytesThatAreNoUtf8IsRefused) {
  const fs::path st = fDir / "st.csv";
  std::string second = Line("01.03.24");
  second.replace(second.find("Platba"), 6, "Pla\xFFtba");
  WriteAll(st, "\xEF\xBB\xBF" + Line("01.03.24") + second);
  const TRun run = Run({"import", st.string(), "-", "--utf8"});
  EXPECT_EQ(run.Status, 1) << run.Err;
  EXPECT_EQ(run.Out.find("<Row>"), std::string::npos) << run.Out;
  EXPECT_NE(run.Err.find("nie je platn"), std::string::npos) << run.Err;
  EXPECT_NE(run.Err.find("(prvý chybný bajt, 0xFF, je na riadku 1)"), std::string::npos) << run.Err;
}

TEST_F(StatementImportByTool, SignalDuringZippedImportLeavesNothingUnpacked) {
  // A statement large enough that unpacking and reading it take a while.
  const fs::path plain = fDir / "big.csv";
  {
    std::ofstream out(plain, std::ios::binary);
    const std::string line = Line("01.03.24");
    for (size_t n = 0; n < (size_t(120) << 20) / line.size(); ++n) out << line;
  }
  const fs::path archive = fDir / "big.zip";
  {
    auto zip = zt::CfxZipFileFactory::NewZipFile();
    zip->Open(rtl::Utf8ToString(archive.string()), zt::zfomWrite);
    zip->Add(rtl::Utf8ToString(plain.string()), u"big.csv");
    zip->Close();
  }
  fs::remove(plain);
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    const fs::path out = fDir / "run.out", err = fDir / "run.err";
    const pid_t pid = Start({"import", archive.string(), "/dev/null", "--utf8"}, out, err);
    // The signal once the import's own folder is there.
    bool seen = false;
    for (int i = 0; i < 3000 && !seen; ++i) {
      for (const auto& e : fs::directory_iterator(fDir))
        if (e.path().filename().string().rfind("big_", 0) == 0) seen = true;
      if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ::kill(pid, sig);
    const TRun run = Wait(pid, out, err);
    EXPECT_TRUE(run.Status == 128 + sig || run.Status == 0) << run.Status << " " << run.Err;
    EXPECT_EQ(Left({"big.zip"}), std::vector<std::string>{});
  }
}

// What --save-settings keeps of an import is what the person's settings
// held and what the import took: the archive flag that an archive's name
// sets is for that run (the next import of a plain statement with the
// saved settings is no archive), and an import that fails names neither
// an archive nor a statement file (a host that moves or deletes the
// archive named after an import would otherwise take one no import took).
TEST_F(StatementImportByTool, SavedSettingsHoldOnlyWhatTheImportTook) {
  const auto zip = [&](const std::string& name, const std::vector<std::string>& entries) {
    const fs::path archive = fDir / name;
    auto file = zt::CfxZipFileFactory::NewZipFile();
    file->Open(rtl::Utf8ToString(archive.string()), zt::zfomWrite);
    for (const std::string& entry : entries) {
      const fs::path plain = fDir / entry;
      WriteAll(plain, Line("01.03.24"));
      file->Add(rtl::Utf8ToString(plain.string()), rtl::Utf8ToString(entry));
    }
    file->Close();
    for (const std::string& entry : entries) fs::remove(fDir / entry);
    return archive.string();
  };
  const std::string one = zip("one.zip", {"s1.CDF"}), two = zip("two.zip", {"s1.CDF", "s2.CDF"});
  const std::string plain = (fDir / "st.csv").string(), blob = (fDir / "b.blob").string();
  WriteAll(plain, Line("01.03.24"));
  const auto saved = [&] {
    const TRun run = Run({"settings", "read", blob});
    EXPECT_EQ(run.Status, 0) << run.Err;
    return run.Out;
  };

  TRun run = Run({"-s", "ImportFileExt=CDF", "--save-settings", blob, "import", one, "/dev/null"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  std::string settings = saved();
  EXPECT_EQ(settings.find("ZtHBDStatementZipped"), std::string::npos) << settings;
  EXPECT_NE(settings.find("ZippedFileName=" + one + "\n"), std::string::npos) << settings;
  run = Run({"--settings", blob, "import", plain, "-", "--utf8"});
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_NE(run.Out.find("<Row>"), std::string::npos);

  // Refused: two statements in one archive.
  run = Run({"--settings", blob, "--save-settings", blob, "import", two, "/dev/null"});
  EXPECT_EQ(run.Status, 1) << run.Err;
  settings = saved();
  EXPECT_EQ(settings.find("ZippedFileName"), std::string::npos) << settings;
  EXPECT_EQ(settings.find("StatementFileName"), std::string::npos) << settings;

  // A flag the person set is the person's: kept.
  run = Run({"-s", "ZtHBDStatementZipped=1", "-s", "ImportFileExt=CDF", "--save-settings", blob, "import", one,
             "/dev/null"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  settings = saved();
  EXPECT_NE(settings.find("ZtHBDStatementZipped="), std::string::npos) << settings;
}

}  // namespace

namespace {

// The settings text a person saved with an editor: a byte-order mark first
// is no part of the first key; a text in another encoding than UTF-8 is
// refused, naming its line, rather than handed in with replacement
// characters in place of its letters.
TEST_F(StatementImportByTool, SettingsTextWithMarkOrInAnotherEncoding) {
  struct TCase {
    const char* Name;
    std::string Text;
    int Status;
    const char* Printed;  // in "settings read" of the blob; or in the refusal
  } cases[] = {
      {"mark", "\xEF\xBB\xBF" "ExportFileExt=CDF\r\nTrimZeros=1\r\n", 0, "ExportFileExt=CDF\n"},
      {"plain", "ExportFileExt=CDF\nExportPath=/tmp/p\xC3\xA1th\n", 0, "ExportPath=/tmp/p\xC3\xA1th\n"},
      {"Latin-2", "ExportFileExt=CDF\nExportPath=/tmp/p\xE1th\n", 2, "line 2"},
      {"cut sequence", "ExportPath=/tmp/p\xC3", 2, "line 1"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const fs::path text = fDir / "settings.txt", blob = fDir / "settings.blob";
    fs::remove(blob);
    WriteAll(text, c.Text);
    TRun run = Run({"settings", "write", text.string(), blob.string()});
    EXPECT_EQ(run.Status, c.Status) << run.Err;
    if (c.Status == 0) {
      EXPECT_EQ(run.Err.find("warning"), std::string::npos) << run.Err;
      run = Run({"settings", "read", blob.string()});
      EXPECT_EQ(run.Status, 0);
      EXPECT_EQ(run.Out.rfind(c.Name == std::string("mark") ? "ExportFileExt=CDF" : "ExportFileExt", 0), 0u)
          << run.Out;
      EXPECT_NE(run.Out.find(c.Printed), std::string::npos) << run.Out;
    } else {
      EXPECT_FALSE(fs::exists(blob));
      EXPECT_NE(run.Err.find(c.Printed), std::string::npos) << run.Err;
    }
  }
}

// A first key that begins with U+FEFF (read from a text that bore a mark
// before it) is printed after a mark of its own: `settings read` printed
// it at the text's start, where `settings write` took it for the mark, so
// the key read back as another one (here the known ExportFileExt).
TEST_F(StatementImportByTool, FirstKeyBeginningWithTheMarksCharacterReadsBack) {
  const fs::path text = fDir / "settings.txt", blob = fDir / "settings.blob";
  WriteAll(text, "\xEF\xBB\xBF" "\xEF\xBB\xBF" "ExportFileExt=CDF\nTrimZeros=1\n");
  TRun run = Run({"settings", "write", text.string(), blob.string()});
  ASSERT_EQ(run.Status, 0) << run.Err;
  run = Run({"settings", "read", blob.string()});
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Out.rfind("\xEF\xBB\xBF" "\xEF\xBB\xBF" "ExportFileExt=CDF\n", 0), 0u) << run.Out;
  const fs::path printed = fDir / "printed.txt", again = fDir / "again.blob";
  WriteAll(printed, run.Out);
  run = Run({"settings", "write", printed.string(), again.string()});
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(ReadAll(again), ReadAll(blob));
}

}  // namespace
