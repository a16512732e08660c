#include "platform/winapi/WinRegistry.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "FileFaults.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/winapi/WinEnvironment.h"

namespace {

using namespace rtl;

// Points the store at a scratch file for one test.
class WinRegistry : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/plavex_reg_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    fDir = tmpl;
    fFile = fDir + "/sub/registry.ini";
    fHadOld = GetEnvVar(u"PLAVEX_REGISTRY_FILE", fOld);
    ASSERT_TRUE(SetEnvVar(u"PLAVEX_REGISTRY_FILE", Utf8ToString(fFile)));
  }
  void TearDown() override {
    if (fHadOld)
      SetEnvVar(u"PLAVEX_REGISTRY_FILE", fOld);
    else
      UnsetEnvVar(u"PLAVEX_REGISTRY_FILE");
    std::system(("rm -rf '" + fDir + "'").c_str());
  }
  std::string ReadFile() {
    std::ifstream in(fFile, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  void WriteFile(const std::string& text) {
    ::mkdir((fDir + "/sub").c_str(), 0700);
    std::ofstream(fFile, std::ios::binary) << text;
  }

  std::string fDir, fFile;
  String fOld;
  bool fHadOld = false;
};

constexpr StringView kKey = u"\\Software\\Velto Software\\Zantor";

TEST_F(WinRegistry, MissingStoreReadsAsAbsent) {
  String s = u"unchanged";
  Integer n = 7;
  EXPECT_FALSE(RegReadString(HKEY_CURRENT_USER, kKey, u"Name", s));
  EXPECT_FALSE(RegReadInteger(HKEY_CURRENT_USER, kKey, u"Name", n));
  EXPECT_EQ(s, u"unchanged");
  EXPECT_EQ(n, 7);
  EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, kKey));
  EXPECT_FALSE(RegDeleteValue(HKEY_CURRENT_USER, kKey, u"Name"));
}

TEST_F(WinRegistry, ValuesRoundTripAndKeepTheirKind) {
  ASSERT_TRUE(RegWriteString(HKEY_CURRENT_USER, kKey, u"Text", u"a=b\\c\r\nďalší riadok; # x"));
  ASSERT_TRUE(RegWriteInteger(HKEY_CURRENT_USER, kKey, u"Count", -42));
  ASSERT_TRUE(RegWriteString(HKEY_CURRENT_USER, kKey, u"", u"default"));
  ASSERT_TRUE(RegWriteString(HKEY_CURRENT_USER, kKey, u"@", u"a name that is only @"));
  ASSERT_TRUE(RegWriteString(HKEY_CURRENT_USER, kKey, u"x=y", u"name with ="));

  String s;
  Integer n = 0;
  EXPECT_TRUE(RegReadString(HKEY_CURRENT_USER, kKey, u"Text", s));
  EXPECT_EQ(s, u"a=b\\c\r\nďalší riadok; # x");
  EXPECT_TRUE(RegReadInteger(HKEY_CURRENT_USER, kKey, u"Count", n));
  EXPECT_EQ(n, -42);
  EXPECT_TRUE(RegReadString(HKEY_CURRENT_USER, kKey, u"", s));
  EXPECT_EQ(s, u"default");
  EXPECT_TRUE(RegReadString(HKEY_CURRENT_USER, kKey, u"@", s));
  EXPECT_EQ(s, u"a name that is only @");
  EXPECT_TRUE(RegReadString(HKEY_CURRENT_USER, kKey, u"x=y", s));
  EXPECT_EQ(s, u"name with =");

  // A value of the other kind is no value of this kind.
  EXPECT_FALSE(RegReadInteger(HKEY_CURRENT_USER, kKey, u"Text", n));
  EXPECT_FALSE(RegReadString(HKEY_CURRENT_USER, kKey, u"Count", s));
  // Other roots are other keys.
  EXPECT_FALSE(RegReadString(HKEY_LOCAL_MACHINE, kKey, u"Text", s));
}

TEST_F(WinRegistry, KeysAndNamesIgnoreCaseAndSpareDelimiters) {
  ASSERT_TRUE(RegWriteInteger(HKEY_CURRENT_USER, u"Software\\Velto Software\\Zantor\\", u"Level", 3));
  Integer n = 0;
  for (StringView key : {StringView(u"\\SOFTWARE\\velto software\\zantor"),
                         StringView(u"Software\\\\Velto Software\\Zantor")}) {
    n = 0;
    EXPECT_TRUE(RegReadInteger(HKEY_CURRENT_USER, key, u"LEVEL", n));
    EXPECT_EQ(n, 3);
  }
  // Rewriting under another spelling replaces, not adds.
  ASSERT_TRUE(RegWriteInteger(HKEY_CURRENT_USER, u"SOFTWARE\\VELTO SOFTWARE\\ZANTOR", u"level", 4));
  const std::string text = ReadFile();
  EXPECT_EQ(text.find("evel="), text.rfind("evel="));
  EXPECT_TRUE(RegReadInteger(HKEY_CURRENT_USER, kKey, u"Level", n));
  EXPECT_EQ(n, 4);
  EXPECT_TRUE(RegKeyExists(HKEY_CURRENT_USER, kKey));
  EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, u"Software\\Velto Software"));
}

TEST_F(WinRegistry, RefusesKeysThatCannotStandInTheFile) {
  EXPECT_FALSE(RegWriteString(HKEY_CURRENT_USER, u"Software\\x]\\y", u"a", u"b"));
  EXPECT_FALSE(RegWriteString(HKEY_CURRENT_USER, u"Software\\x\ny", u"a", u"b"));
  EXPECT_FALSE(RegWriteString(HKEY(12345), kKey, u"a", u"b"));
}

TEST_F(WinRegistry, FileIsPrivateAndReplacedWhole) {
  ASSERT_TRUE(RegWriteString(HKEY_CURRENT_USER, kKey, u"A", u"1"));
  struct stat st{};
  ASSERT_EQ(::stat(fFile.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat((fDir + "/sub").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(RegDeleteValue(HKEY_CURRENT_USER, kKey, u"a"));
  EXPECT_FALSE(RegValueExists(HKEY_CURRENT_USER, kKey, u"A"));
  // No temporary files are left beside the store.
  const std::string listing = "ls -A '" + fDir + "/sub' | grep -c tmp > /dev/null";
  EXPECT_NE(std::system(listing.c_str()), 0);
}

// A store kept elsewhere and reached through a link: the link stays and the
// file it names takes the change. A write cut off midway by a file size
// limit changes nothing.
TEST_F(WinRegistry, AStoreBehindALinkStaysALinkAndAFailedWriteKeepsIt) {
  ::mkdir((fDir + "/sub").c_str(), 0700);
  ::mkdir((fDir + "/kept").c_str(), 0700);
  const std::string real = fDir + "/kept/registry.ini";
  ::symlink("../kept/registry.ini", fFile.c_str());
  ASSERT_TRUE(RegWriteString(HKEY_CURRENT_USER, kKey, u"A", u"1"));
  struct stat st{};
  ASSERT_EQ(::lstat(fFile.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  const std::string written = filefaults::ReadAll(real);
  EXPECT_NE(written.find("A=sz:1"), std::string::npos) << written;
  const filefaults::TOutcome o = filefaults::UnderFileSizeLimit(64, true, [&] {
    if (!RegWriteString(HKEY_CURRENT_USER, kKey, u"B", String(200, u'x'))) throw Exception(u"refused");
  });
  EXPECT_EQ(o.Kind, filefaults::TOutcome::kRaised);
  EXPECT_EQ(filefaults::ReadAll(real), written);
  EXPECT_EQ(filefaults::Names(fDir + "/kept"), (std::set<std::string>{"registry.ini", "registry.ini.lock"}));
}

// A store that is there but cannot be read is not written either: a write
// made of it a store of the one new value and replaced the file with it
// (17 MB of settings gone for one value).
TEST_F(WinRegistry, AStoreThatCannotBeReadIsNotWrittenOver) {
  std::string large = "[HKEY_CURRENT_USER\\Software\\Velto Software\\Zantor]\n";
  for (int i = 0; large.size() <= (17u << 20); ++i) large += "Value" + std::to_string(i) + "=sz:" + std::string(100, 'v') + "\n";
  struct Case {
    const char* Name;
    std::function<void()> Make;
    bool AsRoot;  // the case holds for root too
  };
  const Case cases[] = {
      {"larger than a store", [&] { WriteFile(large); }, true},
      {"no right to read it",
       [&] {
         WriteFile("[HKEY_CURRENT_USER\\Software\\Velto Software\\Zantor]\nA=sz:1\n");
         ::chmod(fFile.c_str(), 0200);
       },
       false},
      {"a pipe", [&] { ::mkdir((fDir + "/sub").c_str(), 0700), ::mkfifo(fFile.c_str(), 0600); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    if (!c.AsRoot && ::geteuid() == 0) continue;
    std::system(("rm -rf '" + fDir + "/sub'").c_str());
    c.Make();
    struct stat before {};
    ASSERT_EQ(::stat(fFile.c_str(), &before), 0);
    const std::string bytes = S_ISREG(before.st_mode) ? filefaults::ReadAll(fFile) : std::string();
    EXPECT_FALSE(RegWriteString(HKEY_CURRENT_USER, kKey, u"Probe", u"v"));
    EXPECT_FALSE(RegDeleteValue(HKEY_CURRENT_USER, kKey, u"A"));
    struct stat after {};
    ASSERT_EQ(::stat(fFile.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    ::chmod(fFile.c_str(), 0600);
    if (S_ISREG(before.st_mode)) {
      const std::string now = filefaults::ReadAll(fFile);
      EXPECT_TRUE(now == bytes) << now.size() << " bytes now, " << bytes.size() << " before: "
                                << now.substr(0, 200);
    }
  }
}

// A write that would make the store larger than a reader takes (16 MiB)
// was stored and said it was: from then on every value read as absent and
// every write was refused. It is refused, nothing written, naming the
// limit; a store of just the limit is written and read back. The same for
// a store another user owns, written in place (root is needed).
TEST_F(WinRegistry, AWriteThatWouldMakeTheStoreTooLargeIsRefused) {
  constexpr size_t kLimit = 16u << 20;
  ASSERT_TRUE(RegWriteString(HKEY_CURRENT_USER, kKey, u"Keep", u"yes"));
  ASSERT_TRUE(RegWriteString(HKEY_CURRENT_USER, kKey, u"Huge", u"x"));
  // The value's length that makes the file just the limit.
  const size_t fits = kLimit - (ReadFile().size() - 1);
  const std::string kept = ReadFile();
  for (size_t size : {fits + 1, fits + 1000}) {
    SCOPED_TRACE(size);
    EXPECT_FALSE(RegWriteString(HKEY_CURRENT_USER, kKey, u"Huge", String(size, u'h')));
    const std::string why = StringToUtf8(RegLastWriteError());
    EXPECT_NE(why.find("16 MiB"), std::string::npos) << why;
    EXPECT_NE(why.find(fFile), std::string::npos) << why;
    EXPECT_TRUE(ReadFile() == kept) << ReadFile().size() << " bytes";
  }
  String value;
  ASSERT_TRUE(RegReadString(HKEY_CURRENT_USER, kKey, u"Keep", value));
  EXPECT_EQ(value, u"yes");
  ASSERT_TRUE(RegWriteString(HKEY_CURRENT_USER, kKey, u"Huge", String(fits, u'h')));
  EXPECT_EQ(ReadFile().size(), kLimit);
  ASSERT_TRUE(RegReadString(HKEY_CURRENT_USER, kKey, u"Huge", value));
  EXPECT_EQ(value.size(), fits);
  EXPECT_TRUE(RegWriteString(HKEY_CURRENT_USER, kKey, u"Huge", u"x"));

  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as other users (the write in place)";
  constexpr gid_t kGroup = 4000;
  const std::string shared = fDir + "/shared", store = shared + "/s.ini";
  ::chmod(fDir.c_str(), 0755);
  ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
  ASSERT_EQ(::chown(shared.c_str(), 0, kGroup), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 02775), 0);
  filefaults::WriteAll(store, ReadFile());
  ASSERT_EQ(::chown(store.c_str(), 12345, kGroup), 0);
  ASSERT_EQ(::chmod(store.c_str(), 0660), 0);
  const std::string before = filefaults::ReadAll(store);
  const filefaults::TOutcome o = filefaults::detail::InChild([&](filefaults::TOutcome& out) {
    const gid_t groups[] = {kGroup};
    if (::setgroups(1, groups) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) {
      out.Kind = filefaults::TOutcome::kSkipped;
      return;
    }
    ::setenv("PLAVEX_REGISTRY_FILE", store.c_str(), 1);
    out.Kind = filefaults::TOutcome::kReturned;
    const bool tooLarge = RegWriteString(HKEY_CURRENT_USER, kKey, u"Huge", String(fits + 1, u'h'));
    out.Message = (tooLarge ? "written; " : "refused: ") + StringToUtf8(RegLastWriteError()) + "; ";
    out.Message += RegWriteString(HKEY_CURRENT_USER, kKey, u"Huge", String(fits, u'h')) ? "fits written" : "fits refused";
  });
  if (o.Kind == filefaults::TOutcome::kSkipped) GTEST_SKIP() << "cannot act as another user";
  EXPECT_EQ(o.Message.find("refused: "), 0u) << o.Message.substr(0, 300);
  EXPECT_NE(o.Message.find("16 MiB"), std::string::npos) << o.Message.substr(0, 300);
  EXPECT_NE(o.Message.find("fits written"), std::string::npos) << o.Message.substr(0, 300);
  EXPECT_EQ(filefaults::ReadAll(store).size(), kLimit);
  struct stat st{};
  ASSERT_EQ(::stat((store + ".journal").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 0);
  ASSERT_EQ(::setenv("PLAVEX_REGISTRY_FILE", store.c_str(), 1), 0);
  ASSERT_TRUE(RegReadString(HKEY_CURRENT_USER, kKey, u"Keep", value));
  EXPECT_EQ(value, u"yes");
}

// A store whose path has bytes that are no UTF-8 (a home folder named in
// Latin-1) is that very file: such a path was written as U+FFFD, so that
// another file, and folders, were made and the store there never read.
TEST_F(WinRegistry, AStorePathIsKeptByteForByte) {
  struct Case {
    const char* Variable;  // set to `Value` under fDir, PLAVEX_REGISTRY_FILE unset for XDG_CONFIG_HOME
    const char* Value;
    const char* Store;  // the file written, under fDir
  };
  const Case cases[] = {
      {"PLAVEX_REGISTRY_FILE", "/reg\xff.ini", "/reg\xff.ini"},
      {"XDG_CONFIG_HOME", "/j\xfcrgen/.config", "/j\xfcrgen/.config/velto-software/registry.ini"},
  };
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const std::string oldXdg = xdg ? xdg : "";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Variable);
    if (std::string(c.Variable) != "PLAVEX_REGISTRY_FILE") ::unsetenv("PLAVEX_REGISTRY_FILE");
    ASSERT_EQ(::setenv(c.Variable, (fDir + c.Value).c_str(), 1), 0);
    const std::string store = fDir + c.Store;
    EXPECT_TRUE(RegWriteString(HKEY_CURRENT_USER, kKey, u"A", u"1"));
    EXPECT_NE(filefaults::ReadAll(store).find("A=sz:1"), std::string::npos);
    String value;
    EXPECT_TRUE(RegReadString(HKEY_CURRENT_USER, kKey, u"A", value));
    EXPECT_EQ(value, u"1");
    ::setenv("PLAVEX_REGISTRY_FILE", fFile.c_str(), 1);
  }
  if (xdg) ::setenv("XDG_CONFIG_HOME", oldXdg.c_str(), 1); else ::unsetenv("XDG_CONFIG_HOME");
  // Nothing else was made: no folder nor file of the mangled names.
  EXPECT_EQ(filefaults::Names(fDir), (std::set<std::string>{"j\xfcrgen", "reg\xff.ini", "reg\xff.ini.lock"}));
}

TEST_F(WinRegistry, ReadsAHandWrittenFile) {
  WriteFile(
      "; settings written by hand\r\n"
      "\n"
      "  [hkey_current_user\\Software\\Velto Software\\Zantor]  \r\n"
      "Name=sz:Ján\r\n"
      "Broken line without equals\n"
      "Number=dword: 17\n"
      "Odd=qword:5\n"
      "BadNumber=dword:12x\n"
      "# comment\n"
      "[NO_SUCH_ROOT\\Software]\n"
      "Lost=sz:nowhere\n"
      "[HKEY_CLASSES_ROOT\\https\\shell\\open\\command]\n"
      "@=sz:browser %1\n");
  String s;
  Integer n = 0;
  EXPECT_TRUE(RegReadString(HKEY_CURRENT_USER, kKey, u"Name", s));
  EXPECT_EQ(s, u"Ján");
  EXPECT_TRUE(RegReadInteger(HKEY_CURRENT_USER, kKey, u"Number", n));
  EXPECT_EQ(n, 17);
  EXPECT_FALSE(RegValueExists(HKEY_CURRENT_USER, kKey, u"Odd"));
  EXPECT_FALSE(RegValueExists(HKEY_CURRENT_USER, kKey, u"BadNumber"));
  EXPECT_TRUE(RegReadString(HKEY_CLASSES_ROOT, u"https\\shell\\open\\command", u"", s));
  EXPECT_EQ(s, u"browser %1");
  // Writing keeps the good values.
  ASSERT_TRUE(RegWriteInteger(HKEY_CURRENT_USER, kKey, u"Other", 1));
  EXPECT_TRUE(RegReadString(HKEY_CURRENT_USER, kKey, u"Name", s));
  EXPECT_EQ(s, u"Ján");
}

// A write of one value leaves every other line of the file as it was, also
// the lines this store does not understand: comments, kinds of values it
// does not know, numbers it cannot take, bytes that are no UTF-8, sections
// of unknown roots. A dword is 32 bits: 4294967295 reads as the Integer of
// those bits.
TEST_F(WinRegistry, AWriteKeepsEveryOtherLineAsItWas) {
  const std::string head =
      "; settings written by hand\r\n"
      "\n"
      "[HKEY_CURRENT_USER\\Software\\Velto Software\\Zantor]\n"
      "MaxSize=dword:4294967295\n"
      "Big=qword:5000000000\n"
      "Name=sz:Ko\xe8ice\n"
      "Keep=sz:ok\r\n";
  const std::string tail =
      "# comment\n"
      "\n"
      "[NO_SUCH_ROOT\\Software]\n"
      "Lost=sz:nowhere\n";
  WriteFile(head + tail);
  ASSERT_TRUE(RegWriteString(HKEY_CURRENT_USER, kKey, u"Probe", u"v"));
  std::string expected = head + "Probe=sz:v\n" + tail;
  EXPECT_EQ(ReadFile(), expected);
  Integer n = 0;
  EXPECT_TRUE(RegReadInteger(HKEY_CURRENT_USER, kKey, u"MaxSize", n));
  EXPECT_EQ(n, -1);
  EXPECT_FALSE(RegValueExists(HKEY_CURRENT_USER, kKey, u"Big"));
  // A value of a kind not known is replaced, in its place, by a write of
  // its name.
  ASSERT_TRUE(RegWriteInteger(HKEY_CURRENT_USER, kKey, u"big", 5));
  expected.replace(expected.find("Big=qword:5000000000"), 20, "Big=dword:5");
  EXPECT_EQ(ReadFile(), expected);
  EXPECT_TRUE(RegDeleteValue(HKEY_CURRENT_USER, kKey, u"Probe"));
  expected.erase(expected.find("Probe=sz:v\n"), 11);
  EXPECT_EQ(ReadFile(), expected);
  // A new key goes after an empty line.
  ASSERT_TRUE(RegWriteString(HKEY_CURRENT_USER, u"Software\\Other", u"A", u"1"));
  expected += "\n[HKEY_CURRENT_USER\\Software\\Other]\nA=sz:1\n";
  EXPECT_EQ(ReadFile(), expected);
  // A key holding only values this store does not read stays with them.
  const std::string unread = "[HKEY_CURRENT_USER\\Software\\Unread]\nWide=qword:1\n";
  WriteFile(expected + unread);
  ASSERT_TRUE(RegWriteString(HKEY_CURRENT_USER, u"Software\\Other", u"B", u"2"));
  expected.insert(expected.size() - std::string("\n").size(), "\nB=sz:2");
  EXPECT_EQ(ReadFile(), expected + unread);
}

// Two programs writing one store at once, one through its own name and the
// other through a link to it (or through a linked folder), take turns:
// every value either wrote is there.
TEST_F(WinRegistry, WritersThroughALinkAndTheOwnNameTakeTurns) {
  constexpr int kWrites = 40;
  struct Case {
    const char* Name;
    std::string Real;  // the store by its own name
    std::string Other;  // the name the second writer uses
    std::function<void()> Make;
  };
  const std::string kept = fDir + "/kept";
  const Case cases[] = {
      {"a link to the file", kept + "/a.ini", kept + "/link.ini",
       [&] { ASSERT_EQ(::symlink("a.ini", (kept + "/link.ini").c_str()), 0); }},
      {"a linked folder", kept + "/b.ini", fDir + "/linked/b.ini",
       [&] { ASSERT_EQ(::symlink(kept.c_str(), (fDir + "/linked").c_str()), 0); }},
  };
  ::mkdir(kept.c_str(), 0700);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Make();
    std::vector<pid_t> writers;
    for (const std::string* name : {&c.Real, &c.Other}) {
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        ::setenv("PLAVEX_REGISTRY_FILE", name->c_str(), 1);
        const std::string prefix = name == &c.Real ? "r" : "o";
        for (int i = 0; i < kWrites; ++i)
          if (!RegWriteString(HKEY_CURRENT_USER, kKey, Utf8ToString(prefix + std::to_string(i)), u"x")) ::_exit(1);
        ::_exit(0);
      }
      writers.push_back(child);
    }
    for (const pid_t child : writers) {
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    ASSERT_EQ(::setenv("PLAVEX_REGISTRY_FILE", c.Real.c_str(), 1), 0);
    int missing = 0;
    for (const char* prefix : {"r", "o"})
      for (int i = 0; i < kWrites; ++i)
        missing += RegValueExists(HKEY_CURRENT_USER, kKey, Utf8ToString(prefix + std::to_string(i))) ? 0 : 1;
    EXPECT_EQ(missing, 0);
  }
}

// A name that begins as a comment, a section or a blank the reader skips
// reads back: such values were written (success) and never found, and each
// write added another line. Ordinary names are written as before.
TEST_F(WinRegistry, EveryNameReadsBack) {
  struct Case {
    const char16_t* Name;
    const char* Line;  // as the file holds it
  };
  const Case cases[] = {
      {u"#", "\\#=sz:V"},     {u";x", "\\;x=sz:V"},     {u"[Amount]", "\\[Amount]=sz:V"},
      {u" lead", "\\ lead=sz:V"}, {u"\tlead", "\\\tlead=sz:V"}, {u"trail ", "trail =sz:V"},
      {u"a#b", "a#b=sz:V"},  {u"Plain", "Plain=sz:V"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Name));
    std::remove(fFile.c_str());
    for (const char16_t* value : {u"1", u"2", u"V"}) ASSERT_TRUE(RegWriteString(HKEY_CURRENT_USER, kKey, c.Name, value));
    String s;
    EXPECT_TRUE(RegReadString(HKEY_CURRENT_USER, kKey, c.Name, s));
    EXPECT_EQ(s, u"V");
    EXPECT_EQ(ReadFile(), "[HKEY_CURRENT_USER\\Software\\Velto Software\\Zantor]\n" + std::string(c.Line) + "\n");
    EXPECT_TRUE(RegDeleteValue(HKEY_CURRENT_USER, kKey, c.Name));
    EXPECT_FALSE(RegValueExists(HKEY_CURRENT_USER, kKey, c.Name));
  }
}

// A store that an editor saved with a byte-order mark: its first key was
// never read, and a write added a second section of that key. The mark is
// skipped and written back as it was.
TEST_F(WinRegistry, AByteOrderMarkBeforeTheFirstLineIsSkippedAndKept) {
  const std::string bom = "\xEF\xBB\xBF";
  const std::string head = "[HKEY_CURRENT_USER\\Software\\Velto Software\\Zantor]\nA=sz:1\n";
  const std::string other = "[HKEY_CURRENT_USER\\Software\\Other]\nC=sz:3\n";
  struct Case {
    const char* Note;
    std::string Before;
    std::string After;  // once B is written
  };
  const Case cases[] = {
      {"a section first", bom + head, bom + head + "B=sz:2\n"},
      {"a comment first", bom + "; settings\n" + head, bom + "; settings\n" + head + "B=sz:2\n"},
      {"two marks, as of two files joined", bom + bom + head, bom + bom + head + "B=sz:2\n"},
      {"three marks and a comment", bom + bom + bom + "; s\n" + head, bom + bom + bom + "; s\n" + head + "B=sz:2\n"},
      // Two stores with marks joined: the second's header has its mark.
      {"a mark before a later section", bom + other + bom + head, bom + other + bom + head + "B=sz:2\n"},
      {"a mark on a line of its own, then one before the section", bom + "\n" + bom + bom + head,
       bom + "\n" + bom + bom + head + "B=sz:2\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Note);
    WriteFile(c.Before);
    String s;
    EXPECT_TRUE(RegReadString(HKEY_CURRENT_USER, kKey, u"A", s));
    EXPECT_EQ(s, u"1");
    EXPECT_FALSE(RegValueExists(HKEY_CURRENT_USER, kKey, u"C"));
    ASSERT_TRUE(RegWriteString(HKEY_CURRENT_USER, kKey, u"B", u"2"));
    EXPECT_EQ(ReadFile(), c.After);
  }
}

// A key written in two sections of the file (two files joined, an edit by
// hand) keeps both: a write merged them into one and dropped the second
// header line. The key's values are those of both sections (of two lines
// of a name the later is read), a write of a name changes each of its
// lines and a new name goes to the first section, a deletion takes every
// line of the name.
TEST_F(WinRegistry, AKeyInTwoSectionsKeepsBoth) {
  const std::string k = "[HKEY_CURRENT_USER\\Software\\Velto Software\\Zantor]\n";
  const std::string file = k + "A=sz:1\nB=sz:2\n\n" + k + "C=sz:3\nB=sz:4\n";
  struct Case {
    const char* Note;
    std::function<bool()> Change;
    std::string After;
  };
  const Case cases[] = {
      {"a new name", [] { return RegWriteString(HKEY_CURRENT_USER, kKey, u"D", u"5"); },
       k + "A=sz:1\nB=sz:2\nD=sz:5\n\n" + k + "C=sz:3\nB=sz:4\n"},
      {"a name of the second section", [] { return RegWriteString(HKEY_CURRENT_USER, kKey, u"C", u"6"); },
       k + "A=sz:1\nB=sz:2\n\n" + k + "C=sz:6\nB=sz:4\n"},
      {"a name of both", [] { return RegWriteInteger(HKEY_CURRENT_USER, kKey, u"B", 7); },
       k + "A=sz:1\nB=dword:7\n\n" + k + "C=sz:3\nB=dword:7\n"},
      {"a name of both deleted", [] { return RegDeleteValue(HKEY_CURRENT_USER, kKey, u"B"); },
       k + "A=sz:1\n\n" + k + "C=sz:3\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Note);
    WriteFile(file);
    String value;
    for (const auto& [name, expected] : {std::pair{u"A", u"1"}, std::pair{u"B", u"4"}, std::pair{u"C", u"3"}}) {
      ASSERT_TRUE(RegReadString(HKEY_CURRENT_USER, kKey, name, value));
      EXPECT_EQ(value, expected);
    }
    ASSERT_TRUE(c.Change());
    EXPECT_EQ(ReadFile(), c.After);
  }
  EXPECT_FALSE(RegValueExists(HKEY_CURRENT_USER, kKey, u"B"));
  EXPECT_TRUE(RegKeyExists(HKEY_CURRENT_USER, kKey));
}

// Whoever may read the store's folder may take the writers' lock of it (and
// of a lock file others may read): a writer waited on such a one without
// bound and without a word. It now waits as long as a write could take and
// then fails; once the lock is let go, writes go through again.
TEST_F(WinRegistry, AWriterDoesNotWaitForEverOnALockAnotherHolds) {
  ASSERT_TRUE(RegWriteString(HKEY_CURRENT_USER, kKey, u"Before", u"1"));
  for (const std::string& held : {fDir + "/sub", fFile + ".lock"}) {
    SCOPED_TRACE(held);
    const int fd = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(RegWriteString(HKEY_CURRENT_USER, kKey, u"Held", u"2"));
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(waited, 5.0) << "a writer gives a short hold its time";
    EXPECT_LT(waited, 30.0);
    ::close(fd);
    EXPECT_TRUE(RegWriteString(HKEY_CURRENT_USER, kKey, u"After", u"3"));
  }
  String value;
  EXPECT_FALSE(RegReadString(HKEY_CURRENT_USER, kKey, u"Held", value));
  ASSERT_TRUE(RegReadString(HKEY_CURRENT_USER, kKey, u"Before", value));
  EXPECT_EQ(value, u"1");
}

// A store that its owner shares with a group (a folder of the group, the
// store made group-writable after its first write) is written by the
// group: the lock file the first writer made was its own alone (0600), so
// that another member could not take the lock and every write of it
// failed without a word. The lock's permissions follow the store's. The
// writers are children running as two users of one group; root is needed.
TEST_F(WinRegistry, AStoreSharedWithAGroupIsWrittenByTheGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as other users";
  constexpr gid_t kGroup = 4000;
  const std::string shared = fDir + "/shared", store = shared + "/s.ini";
  ::chmod(fDir.c_str(), 0755);
  ASSERT_EQ(::mkdir(shared.c_str(), 0775), 0);
  ASSERT_EQ(::chown(shared.c_str(), 0, kGroup), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 02775), 0);
  const auto writeAs = [&](uid_t user, const char16_t* name) {
    const filefaults::TOutcome o = filefaults::detail::InChild([&](filefaults::TOutcome& out) {
      const gid_t groups[] = {kGroup};
      if (::setgroups(1, groups) != 0 || ::setgid(user) != 0 || ::setuid(user) != 0) {
        out.Kind = filefaults::TOutcome::kSkipped;
        return;
      }
      ::umask(022);
      ::setenv("PLAVEX_REGISTRY_FILE", store.c_str(), 1);
      out.Kind = filefaults::TOutcome::kReturned;
      out.Message = RegWriteString(HKEY_CURRENT_USER, kKey, name, u"x") ? "written" : "refused";
    });
    return o;
  };
  filefaults::TOutcome o = writeAs(12345, u"A");
  if (o.Kind == filefaults::TOutcome::kSkipped) GTEST_SKIP() << "cannot act as another user";
  EXPECT_EQ(o.Message, "written");
  ASSERT_EQ(::chmod(store.c_str(), 0664), 0);  // the owner shares it
  EXPECT_EQ(writeAs(65534, u"B").Message, "written");
  EXPECT_EQ(writeAs(12345, u"C").Message, "written");
  EXPECT_EQ(writeAs(65534, u"D").Message, "written");
  ASSERT_EQ(::setenv("PLAVEX_REGISTRY_FILE", store.c_str(), 1), 0);
  for (const char16_t* name : {u"A", u"B", u"C", u"D"}) EXPECT_TRUE(RegValueExists(HKEY_CURRENT_USER, kKey, name));
  struct stat st{};
  ASSERT_EQ(::stat((store + ".lock").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0664u);
}

// Runs RegWriteString(kKey, name, "x") for the store `store` in a child
// acting as `user` of the groups `groups`: "written", "refused: <reason>",
// or "skipped" where the child cannot act as that user.
filefaults::TOutcome WriteStoreAs(const std::string& store, uid_t user, std::vector<gid_t> groups,
                                  const char16_t* name) {
  return filefaults::detail::InChild([&](filefaults::TOutcome& out) {
    if (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(user) != 0 || ::setuid(user) != 0) {
      out.Kind = filefaults::TOutcome::kSkipped;
      return;
    }
    ::umask(022);
    ::setenv("PLAVEX_REGISTRY_FILE", store.c_str(), 1);
    out.Kind = filefaults::TOutcome::kReturned;
    out.Message = RegWriteString(HKEY_CURRENT_USER, kKey, name, u"x")
                      ? std::string("written")
                      : "refused: " + StringToUtf8(RegLastWriteError());
  });
}

// A store its owner shares with a group in a shared folder is written by
// the other members and stays the owner's: in a sticky folder (3775, 1777)
// the replacing rename over another user's file was refused and every
// write of a member returned false without a word; in a plain group
// folder (2775) the member's write made the store the member's, so that
// its owner could no longer change its mode. A store of another user is
// written in place, keeping owner, group and mode. Root is needed.
TEST_F(WinRegistry, AStoreSharedInAGroupFolderIsWrittenByTheGroupAndStaysItsOwners) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as other users";
  constexpr gid_t kGroup = 4000;
  constexpr uid_t kOwner = 12345, kMember = 65534;
  struct Case {
    const char* Note;
    mode_t Folder;
  };
  const Case cases[] = {
      {"a group folder", 02775},
      {"a sticky group folder", 03775},
      {"a folder of all, as /tmp", 01777},
  };
  ::chmod(fDir.c_str(), 0755);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Note);
    const std::string shared = fDir + "/" + std::to_string(c.Folder), store = shared + "/s.ini";
    ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
    ASSERT_EQ(::chown(shared.c_str(), 0, kGroup), 0);
    ASSERT_EQ(::chmod(shared.c_str(), c.Folder), 0);
    filefaults::TOutcome o = WriteStoreAs(store, kOwner, {kGroup}, u"A");
    if (o.Kind == filefaults::TOutcome::kSkipped) GTEST_SKIP() << "cannot act as another user";
    EXPECT_EQ(o.Message, "written");
    // The owner shares it with the group.
    ASSERT_EQ(::chown(store.c_str(), kOwner, kGroup), 0);
    ASSERT_EQ(::chmod(store.c_str(), 0660), 0);
    EXPECT_EQ(WriteStoreAs(store, kMember, {kGroup}, u"B").Message, "written");
    EXPECT_EQ(WriteStoreAs(store, kOwner, {kGroup}, u"C").Message, "written");
    EXPECT_EQ(WriteStoreAs(store, kMember, {kGroup}, u"D").Message, "written");
    struct stat st{};
    ASSERT_EQ(::stat(store.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kOwner);
    EXPECT_EQ(st.st_gid, kGroup);
    EXPECT_EQ(st.st_mode & 07777, 0660u);
    ASSERT_EQ(::setenv("PLAVEX_REGISTRY_FILE", store.c_str(), 1), 0);
    for (const char16_t* name : {u"A", u"B", u"C", u"D"}) EXPECT_TRUE(RegValueExists(HKEY_CURRENT_USER, kKey, name));
    // A user outside the group is refused, and told which file and why.
    o = WriteStoreAs(store, 23456, {23456}, u"E");
    EXPECT_EQ(o.Message.find("refused: "), 0u) << o.Message;
    EXPECT_NE(o.Message.find(store), std::string::npos) << o.Message;
    EXPECT_NE(o.Message.find("Permission denied"), std::string::npos) << o.Message;
    EXPECT_FALSE(RegValueExists(HKEY_CURRENT_USER, kKey, u"E"));
  }
}

// The journal a write in place of `next` over the store `store` holding
// `old` leaves when it is cut off, as that write makes it.
std::string JournalOf(const std::string& store, const std::string& old, const std::string& next) {
  struct stat st{};
  if (::stat(store.c_str(), &st) != 0) return std::string();
  const auto check = [](const std::string& bytes) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char ch : bytes) h = (h ^ ch) * 1099511628211ull;
    return (unsigned long long)h;
  };
  char head[200];
  std::snprintf(head, sizeof head, "PLAVEX-REGISTRY-JOURNAL2 %llu %llu %zu %016llx %zu %016llx\n",
                (unsigned long long)st.st_dev, (unsigned long long)st.st_ino, old.size(), check(old), next.size(),
                check(next));
  return head + old + next;
}

// What a write of `next` over `old` cut off after `k` bytes leaves.
std::string CutWrite(const std::string& old, const std::string& next, size_t k) {
  return next.substr(0, k) + (k < old.size() ? old.substr(k) : std::string());
}

// A write in place cut off in the middle leaves the store half written and
// its old bytes whole in the journal: readers take the journal, and the
// next write starts from it and empties it. A journal that a user who may
// not write the store put there (a shared sticky folder) is no part of the
// store: readers pass it by, and a write in place is refused naming it
// and leaves it.
TEST_F(WinRegistry, AWriteInPlaceCutOffIsTakenBackWholeAndAPlantedJournalIsNot) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as other users";
  constexpr gid_t kGroup = 4000;
  constexpr uid_t kOwner = 12345, kMember = 65534, kOutsider = 23456;
  const std::string head = "[HKEY_CURRENT_USER\\Software\\Velto Software\\Zantor]\n";
  const std::string whole = head + "A=sz:1\nB=sz:2\n";
  struct Case {
    const char* Note;
    uid_t JournalOwner;
    std::string Store;    // as the cut-off write left it
    std::string Journal;  // the old bytes of the write
    std::string Next;     // the new bytes of the write
    bool Taken;           // readers and writers take the journal
    mode_t Folder;
  };
  const std::string next = whole + "N=sz:" + std::string(100, 'n') + "\n";
  const Case cases[] = {
      {"cut off by the owner", kOwner, CutWrite(whole, next, 20), whole, next, true, 02775},
      {"cut off, a store of root", 0, CutWrite(whole, next, whole.size() + 7), whole, next, true, 02775},
      // A folder that gives every new file the store's group and lets
      // anyone make one: the journal's group tells nothing.
      {"a journal put there by another", kOutsider, whole, head + "A=sz:666\n", whole + "Z", false, 03777},
  };
  ::chmod(fDir.c_str(), 0755);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Note);
    const std::string shared = fDir + "/j" + std::to_string(n++), store = shared + "/s.ini",
                      journal = store + ".journal";
    ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
    ASSERT_EQ(::chown(shared.c_str(), 0, kGroup), 0);
    ASSERT_EQ(::chmod(shared.c_str(), c.Folder), 0);
    std::ofstream(store, std::ios::binary) << c.Store;
    ASSERT_EQ(::chown(store.c_str(), kOwner, kGroup), 0);
    ASSERT_EQ(::chmod(store.c_str(), 0660), 0);
    std::ofstream(journal, std::ios::binary) << JournalOf(store, c.Journal, c.Next);
    ASSERT_EQ(::chown(journal.c_str(), c.JournalOwner, kGroup), 0);
    ASSERT_EQ(::chmod(journal.c_str(), 0666), 0);
    ASSERT_EQ(::setenv("PLAVEX_REGISTRY_FILE", store.c_str(), 1), 0);
    String value;
    ASSERT_TRUE(RegReadString(HKEY_CURRENT_USER, kKey, u"A", value));
    EXPECT_EQ(value, u"1");
    EXPECT_TRUE(RegValueExists(HKEY_CURRENT_USER, kKey, u"B"));
    const filefaults::TOutcome o = WriteStoreAs(store, kMember, {kGroup}, u"C");
    if (o.Kind == filefaults::TOutcome::kSkipped) GTEST_SKIP() << "cannot act as another user";
    std::ifstream in(store, std::ios::binary);
    std::ostringstream now;
    now << in.rdbuf();
    if (c.Taken) {
      EXPECT_EQ(o.Message, "written");
      EXPECT_EQ(now.str(), whole + "C=sz:x\n");
      struct stat st{};
      ASSERT_EQ(::stat(journal.c_str(), &st), 0);
      EXPECT_EQ(st.st_size, 0);
    } else {
      EXPECT_NE(o.Message.find(journal), std::string::npos) << o.Message;
      EXPECT_EQ(now.str(), c.Store);
      struct stat st{};
      ASSERT_EQ(::stat(journal.c_str(), &st), 0);
      EXPECT_GT(st.st_size, 0);
    }
  }
}

// A journal stands only for the store it was written for, in a state a
// cut-off of its write leaves (the new bytes' start over the old bytes'
// rest). A journal left beside a store removed and made again, copied over
// from a backup, edited by hand or written whole was taken over it: the
// new values read as absent, and the next write put the old store back
// over them. Such a journal is stale: readers read the store as it is,
// the next write starts from it and empties the journal.
TEST_F(WinRegistry, AJournalIsTakenOnlyForTheStoreAndTheStateItWasWrittenFor) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as other users";
  constexpr gid_t kGroup = 4000;
  constexpr uid_t kOwner = 12345, kMember = 65534;
  const std::string head = "[HKEY_CURRENT_USER\\Software\\Velto Software\\Zantor]\n";
  const std::string old = head + "A=sz:old\nB=sz:2\n" + "L=sz:" + std::string(9000, 'l') + "\n";
  const std::string longer = head + "A=sz:NEW\nB=sz:2\n" + "L=sz:" + std::string(9000, 'm') + "\n" + "N=sz:" +
                             std::string(5000, 'n') + "\n";
  const std::string shorter = head + "A=sz:new\n";
  const std::string fresh = head + "Fresh=sz:1\n";
  enum TRoad { kCut, kRemadeStore, kBackupCopied, kEditedByHand, kWrittenWhole };
  struct Case {
    const char* Note;
    TRoad Road;
    std::string Next;  // what the cut-off write was making
    size_t Cut;        // its bytes written when it was cut off
    std::string Then;  // the store after the road (not kCut)
    const char16_t* Expect;  // A as readers find it
  };
  const Case cases[] = {
      {"cut off in the first page", kCut, longer, head.size() + 6, "", u"old"},
      {"cut off after a few pages", kCut, longer, 8200, "", u"old"},
      {"cut off past the old bytes", kCut, longer, old.size() + 100, "", u"old"},
      {"cut off making it shorter", kCut, shorter, head.size() + 7, "", u"old"},
      {"cut off before a byte was written", kCut, longer, 0, "", u"old"},
      {"the store removed and made again", kRemadeStore, longer, 8200, fresh, nullptr},
      {"a backup copied over the store", kBackupCopied, longer, 8200, head + "A=sz:bak\n" + old.substr(head.size() + 9),
       u"bak"},
      {"the store edited by hand", kEditedByHand, longer, old.size() + 100, "", u"NEWt"},
      {"the store written whole", kWrittenWhole, longer, 0, longer, u"NEW"},
      {"a shorter store written whole", kWrittenWhole, shorter, 0, shorter, u"new"},
  };
  ::chmod(fDir.c_str(), 0755);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Note);
    const std::string shared = fDir + "/f" + std::to_string(n++), store = shared + "/s.ini",
                      journal = store + ".journal";
    ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
    ASSERT_EQ(::chown(shared.c_str(), 0, kGroup), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 02775), 0);
    const auto share = [&] {
      ASSERT_EQ(::chown(store.c_str(), kOwner, kGroup), 0);
      ASSERT_EQ(::chmod(store.c_str(), 0660), 0);
    };
    filefaults::WriteAll(store, CutWrite(old, c.Next, c.Cut));
    share();
    filefaults::WriteAll(journal, JournalOf(store, old, c.Next));
    ASSERT_EQ(::chown(journal.c_str(), kMember, kGroup), 0);
    ASSERT_EQ(::chmod(journal.c_str(), 0660), 0);
    std::string then = c.Then;
    switch (c.Road) {
      case kCut: then = old; break;
      case kRemadeStore:
        ASSERT_EQ(::unlink(store.c_str()), 0);
        filefaults::WriteAll(store, c.Then);
        share();
        break;
      case kBackupCopied:
      case kWrittenWhole: {
        // Over the same file, as cp does.
        std::ofstream(store, std::ios::binary | std::ios::trunc) << c.Then;
        break;
      }
      case kEditedByHand: {
        // One line changed in the same file, as an editor saving in place.
        then = filefaults::ReadAll(store);
        then.insert(then.find("A=sz:NEW") + 8, "t");
        then.erase(then.find("B=sz:2") + 5, 1);
        std::ofstream(store, std::ios::binary | std::ios::trunc) << then;
        break;
      }
    }
    struct stat before{};
    ASSERT_EQ(::stat(store.c_str(), &before), 0);
    ASSERT_EQ(::setenv("PLAVEX_REGISTRY_FILE", store.c_str(), 1), 0);
    String value;
    if (c.Expect) {
      ASSERT_TRUE(RegReadString(HKEY_CURRENT_USER, kKey, u"A", value));
      EXPECT_EQ(value, c.Expect);
    } else {
      EXPECT_FALSE(RegValueExists(HKEY_CURRENT_USER, kKey, u"A"));
      EXPECT_TRUE(RegValueExists(HKEY_CURRENT_USER, kKey, u"Fresh"));
    }
    if (c.Road != kCut) {
      EXPECT_TRUE(filefaults::ReadAll(store) == then) << "a reader changed the store";
    }
    const filefaults::TOutcome o = WriteStoreAs(store, kMember, {kGroup}, u"C");
    if (o.Kind == filefaults::TOutcome::kSkipped) GTEST_SKIP() << "cannot act as another user";
    EXPECT_EQ(o.Message, "written");
    // The write started from the store as readers found it.
    std::string expected = then;
    if (expected.back() != '\n') expected += '\n';
    expected += "C=sz:x\n";
    const std::string now = filefaults::ReadAll(store);
    EXPECT_TRUE(now == expected) << "the store begins " << now.substr(0, 80) << "\nmeant " << expected.substr(0, 80);
    struct stat st{};
    ASSERT_EQ(::stat(journal.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 0);
    ASSERT_EQ(::stat(store.c_str(), &st), 0);
    EXPECT_EQ(st.st_ino, before.st_ino);
    EXPECT_EQ(st.st_uid, kOwner);
  }
}

// Reads the value `name` of kKey from the store `store` in a child acting
// as `user` of the groups `groups`: the value, "absent", or "skipped".
std::string ReadStoreAs(const std::string& store, uid_t user, std::vector<gid_t> groups, const char16_t* name) {
  const filefaults::TOutcome o = filefaults::detail::InChild([&](filefaults::TOutcome& out) {
    if (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(user) != 0 || ::setuid(user) != 0) {
      out.Kind = filefaults::TOutcome::kSkipped;
      return;
    }
    ::setenv("PLAVEX_REGISTRY_FILE", store.c_str(), 1);
    out.Kind = filefaults::TOutcome::kReturned;
    String value;
    out.Message = RegReadString(HKEY_CURRENT_USER, kKey, name, value) ? StringToUtf8(value) : "absent";
  });
  return o.Kind == filefaults::TOutcome::kSkipped ? "skipped" : o.Message;
}

// The journal of a member whose group is his process's but not the user
// database's (a user without a line in it, as in a container run with a
// uid and gid of its own) was passed by by every other user: after his
// write was cut off they read the half store and wrote it on, while he
// read the old one. A journal is judged by the files, the same for every
// reader: one with the store's group that grants what the store grants
// is a writer's, also after the owner took the group's write away; in a
// folder where anyone makes files of the store's group it proves nothing,
// and there such a member's write in place is refused before it leaves a
// journal the others would pass by.
TEST_F(WinRegistry, AJournalOfAWriterIsTakenByEveryReader) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as other users";
  constexpr gid_t kGroup = 4000;
  constexpr uid_t kOwner = 12345, kMember = 65534, kWriter = 54321;
  if (::getpwuid(kWriter) != nullptr || ::getgrgid(kGroup) != nullptr)
    GTEST_SKIP() << "user " << kWriter << " or group " << kGroup << " is known to the user database here";
  const std::string head = "[HKEY_CURRENT_USER\\Software\\Velto Software\\Zantor]\n";
  const std::string old = head + "A=sz:old\n", next = head + "A=sz:newN\nN=sz:" + std::string(200, 'n') + "\n";
  struct Case {
    const char* Note;
    mode_t Folder;
    mode_t StoreThen;        // the store's mode after the cut write
    const char* Read;        // A as every reader finds it
    const char* Write;       // the writer's next write: "written" or the start of the refusal
  };
  const Case cases[] = {
      {"a group folder", 02775, 0660, "old", "written"},
      {"a group folder, the group's write then taken away", 02775, 0640, "old", nullptr},
      {"a sticky group folder", 03775, 0660, "old", "written"},
      {"a folder where anyone makes files of the group", 03777, 0660, "newN", "refused: "},
  };
  ::chmod(fDir.c_str(), 0755);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Note);
    const std::string shared = fDir + "/g" + std::to_string(n++), store = shared + "/s.ini",
                      journal = store + ".journal";
    ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
    ASSERT_EQ(::chown(shared.c_str(), 0, kGroup), 0);
    ASSERT_EQ(::chmod(shared.c_str(), c.Folder), 0);
    // The writer's cut write: the store half written, his journal as his
    // write makes it (the store's group and mode).
    filefaults::WriteAll(store, CutWrite(old, next, head.size() + 9));
    ASSERT_EQ(::chown(store.c_str(), kOwner, kGroup), 0);
    ASSERT_EQ(::chmod(store.c_str(), 0660), 0);
    filefaults::WriteAll(journal, JournalOf(store, old, next));
    ASSERT_EQ(::chown(journal.c_str(), kWriter, kGroup), 0);
    ASSERT_EQ(::chmod(journal.c_str(), 0660), 0);
    ASSERT_EQ(::chmod(store.c_str(), c.StoreThen), 0);
    const std::string half = filefaults::ReadAll(store);
    ASSERT_EQ(::setenv("PLAVEX_REGISTRY_FILE", store.c_str(), 1), 0);
    String value;
    ASSERT_TRUE(RegReadString(HKEY_CURRENT_USER, kKey, u"A", value));
    EXPECT_EQ(StringToUtf8(value), c.Read) << "root";
    for (uid_t reader : {kOwner, kMember, kWriter}) {
      const std::string got = ReadStoreAs(store, reader, {kGroup}, u"A");
      if (got == "skipped") GTEST_SKIP() << "cannot act as another user";
      EXPECT_EQ(got, c.Read) << "user " << reader;
    }
    if (!c.Write) continue;
    // The writer writes again: from the old store, or refused before he
    // leaves a journal the others pass by.
    if (c.Folder == 03777) {
      ASSERT_EQ(::unlink(journal.c_str()), 0);
    }
    const filefaults::TOutcome o = WriteStoreAs(store, kWriter, {kGroup}, u"C");
    EXPECT_EQ(o.Message.substr(0, std::string(c.Write).size()), c.Write) << o.Message;
    struct stat st{};
    if (std::string(c.Write) == "written") {
      EXPECT_TRUE(filefaults::ReadAll(store) == old + "C=sz:x\n") << filefaults::ReadAll(store);
      ASSERT_EQ(::stat(journal.c_str(), &st), 0);
      EXPECT_EQ(st.st_gid, kGroup);
      EXPECT_EQ(st.st_mode & 07777, 0660u);
      EXPECT_EQ(st.st_size, 0);
    } else {
      EXPECT_NE(o.Message.find("would not be taken"), std::string::npos) << o.Message;
      EXPECT_NE(::stat(journal.c_str(), &st), 0) << "the refused write left its journal";
      EXPECT_TRUE(filefaults::ReadAll(store) == half);
    }
  }
}

// A store its owner shares with one user by its access list (setfacl -m
// u:USER:rw) was refused to that user, blaming the journal his own write
// had just made as no file of the store's writers, and that journal was
// left behind, in a sticky folder for good, refusing the group's members
// too. Such a user writes in place, his journal takes the store's access
// list, and the members write after him.
TEST_F(WinRegistry, AStoreSharedByItsAccessListIsWrittenByTheUserItNames) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as other users";
  constexpr gid_t kGroup = 4000;
  constexpr uid_t kOwner = 12345, kMember = 65534, kNamed = 23456;
  // user::rw- user:kNamed:rw- group::rw- mask::rw- other::---
  std::string acl;
  const auto put = [&](uint32_t v, int size) {
    for (int i = 0; i < size; ++i) acl.push_back(char((v >> (8 * i)) & 0xFF));
  };
  put(2, 4);
  for (const auto& [tag, perm, id] : std::vector<std::tuple<uint16_t, uint16_t, uint32_t>>{
           {0x01, 6, ~0u}, {0x02, 6, kNamed}, {0x04, 6, ~0u}, {0x10, 6, ~0u}, {0x20, 0, ~0u}}) {
    put(tag, 2);
    put(perm, 2);
    put(id, 4);
  }
  const std::string head = "[HKEY_CURRENT_USER\\Software\\Velto Software\\Zantor]\n";
  ::chmod(fDir.c_str(), 0755);
  for (mode_t folder : {mode_t(01777), mode_t(03777)}) {
    SCOPED_TRACE(folder == 01777 ? "a folder of all" : "a sticky group folder of all");
    const std::string shared = fDir + "/a" + std::to_string(folder), store = shared + "/s.ini",
                      journal = store + ".journal";
    ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
    ASSERT_EQ(::chown(shared.c_str(), 0, kGroup), 0);
    ASSERT_EQ(::chmod(shared.c_str(), folder), 0);
    filefaults::WriteAll(store, head + "A=sz:1\n");
    ASSERT_EQ(::chown(store.c_str(), kOwner, kGroup), 0);
    ASSERT_EQ(::chmod(store.c_str(), 0660), 0);
    if (::setxattr(store.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
      GTEST_SKIP() << "no access lists here: " << std::strerror(errno);
    filefaults::TOutcome o = WriteStoreAs(store, kNamed, {kNamed}, u"B");
    if (o.Kind == filefaults::TOutcome::kSkipped) GTEST_SKIP() << "cannot act as another user";
    EXPECT_EQ(o.Message, "written");
    EXPECT_EQ(WriteStoreAs(store, kMember, {kGroup}, u"C").Message, "written");
    EXPECT_EQ(WriteStoreAs(store, kNamed, {kNamed}, u"D").Message, "written");
    EXPECT_TRUE(filefaults::ReadAll(store) == head + "A=sz:1\nB=sz:x\nC=sz:x\nD=sz:x\n") << filefaults::ReadAll(store);
    struct stat st{};
    ASSERT_EQ(::stat(store.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kOwner);
    EXPECT_EQ(st.st_gid, kGroup);
    char now[256];
    const ssize_t size = ::getxattr(store.c_str(), "system.posix_acl_access", now, sizeof now);
    EXPECT_TRUE(size == ssize_t(acl.size()) && std::memcmp(now, acl.data(), acl.size()) == 0) << "the access list changed";
    ASSERT_EQ(::stat(journal.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 0);
  }
}

// A store of two names (a hard link) had a journal beside each name: a
// write in place cut off through one left the readers through the other
// the half store. Such a store is not written in place: refused, naming
// why, nothing written and no journal left.
TEST_F(WinRegistry, AStoreOfTwoNamesIsNotWrittenInPlace) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as other users";
  constexpr gid_t kGroup = 4000;
  const std::string shared = fDir + "/l", store = shared + "/s.ini", other = shared + "/hard.ini";
  ::chmod(fDir.c_str(), 0755);
  ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
  ASSERT_EQ(::chown(shared.c_str(), 0, kGroup), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 02775), 0);
  const std::string text = "[HKEY_CURRENT_USER\\Software\\Velto Software\\Zantor]\nA=sz:1\n";
  filefaults::WriteAll(store, text);
  ASSERT_EQ(::chown(store.c_str(), 12345, kGroup), 0);
  ASSERT_EQ(::chmod(store.c_str(), 0660), 0);
  ASSERT_EQ(::link(store.c_str(), other.c_str()), 0);
  for (const std::string& name : {store, other}) {
    SCOPED_TRACE(name);
    const filefaults::TOutcome o = WriteStoreAs(name, 65534, {kGroup}, u"B");
    if (o.Kind == filefaults::TOutcome::kSkipped) GTEST_SKIP() << "cannot act as another user";
    EXPECT_EQ(o.Message.find("refused: "), 0u) << o.Message;
    EXPECT_NE(o.Message.find("hard links"), std::string::npos) << o.Message;
    EXPECT_EQ(filefaults::ReadAll(store), text);
    struct stat st{};
    EXPECT_NE(::stat((name + ".journal").c_str(), &st), 0);
  }
  ASSERT_EQ(::unlink(other.c_str()), 0);
  EXPECT_EQ(WriteStoreAs(store, 65534, {kGroup}, u"B").Message, "written");
}

// A write whose writers' lock file and folder cannot be opened (a folder
// others may only pass, a lock file its owner's alone) was refused as if
// another process held the lock, sending the person after a process that
// is not there. The reason names the lock file and what failed.
TEST_F(WinRegistry, ALockFileThatCannotBeOpenedIsNamedAsSuch) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as other users";
  const std::string folder = fDir + "/x", store = folder + "/s.ini";
  ::chmod(fDir.c_str(), 0755);
  ASSERT_EQ(::mkdir(folder.c_str(), 0711), 0);
  ASSERT_EQ(::chown(folder.c_str(), 12345, 12345), 0);
  filefaults::WriteAll(store, "[HKEY_CURRENT_USER\\Software\\Velto Software\\Zantor]\nA=sz:1\n");
  ASSERT_EQ(::chown(store.c_str(), 12345, 12345), 0);
  ASSERT_EQ(::chmod(store.c_str(), 0666), 0);
  filefaults::WriteAll(store + ".lock", "");
  ASSERT_EQ(::chown((store + ".lock").c_str(), 12345, 12345), 0);
  ASSERT_EQ(::chmod((store + ".lock").c_str(), 0600), 0);
  const filefaults::TOutcome o = WriteStoreAs(store, 23456, {23456}, u"B");
  if (o.Kind == filefaults::TOutcome::kSkipped) GTEST_SKIP() << "cannot act as another user";
  EXPECT_EQ(o.Message.find("refused: "), 0u) << o.Message;
  EXPECT_NE(o.Message.find(store + ".lock\" cannot be opened: Permission denied"), std::string::npos) << o.Message;
  EXPECT_EQ(o.Message.find("another process"), std::string::npos) << o.Message;
}

// A value of the environment that is no UTF-8 (a path in Latin-1) goes
// back to the environment as the same bytes.
TEST(WinEnvironment, AValueComesAndGoesByteForByte) {
  for (const char* bytes : {"/home/j\xfcrgen", "a\xff\xfe b", "plain"}) {
    SCOPED_TRACE(bytes);
    ASSERT_EQ(::setenv("PLAVEX_TEST_BYTES", bytes, 1), 0);
    String value;
    ASSERT_TRUE(GetEnvVar(u"PLAVEX_TEST_BYTES", value));
    ASSERT_TRUE(SetEnvVar(u"PLAVEX_TEST_BYTES_BACK", value));
    EXPECT_STREQ(std::getenv("PLAVEX_TEST_BYTES_BACK"), bytes);
  }
  ::unsetenv("PLAVEX_TEST_BYTES");
  ::unsetenv("PLAVEX_TEST_BYTES_BACK");
}

TEST(WinEnvironment, XdgFolderTakesOnlyAbsolutePaths) {
  String oldXdg, oldHome;
  const bool hadXdg = GetEnvVar(u"XDG_DATA_HOME", oldXdg);
  const bool hadHome = GetEnvVar(u"HOME", oldHome);
  ASSERT_TRUE(SetEnvVar(u"HOME", u"/home/tester/"));
  struct Case {
    const char16_t* Xdg;  // nullptr: unset
    const char16_t* Expected;
  } cases[] = {
      {u"/data/xdg//", u"/data/xdg"},
      {u"relative/dir", u"/home/tester/.local/share"},
      {u"", u"/home/tester/.local/share"},
      {nullptr, u"/home/tester/.local/share"},
  };
  for (const auto& c : cases) {
    if (c.Xdg)
      SetEnvVar(u"XDG_DATA_HOME", c.Xdg);
    else
      UnsetEnvVar(u"XDG_DATA_HOME");
    EXPECT_EQ(XdgFolder(u"XDG_DATA_HOME", u".local/share"), c.Expected);
  }
  EXPECT_FALSE(SetEnvVar(u"A=B", u"x"));
  EXPECT_FALSE(SetEnvVar(u"", u"x"));
  if (hadXdg) SetEnvVar(u"XDG_DATA_HOME", oldXdg); else UnsetEnvVar(u"XDG_DATA_HOME");
  if (hadHome) SetEnvVar(u"HOME", oldHome); else UnsetEnvVar(u"HOME");
}

}  // namespace
