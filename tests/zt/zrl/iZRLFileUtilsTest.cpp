#include "zt/zrl/iZRLFileUtils.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/ZrlScratch.h"

namespace {

using namespace zt;
using zrltest::ScopedEnv;
using zrltest::ScratchDir;

String Cwd() {
  char buf[4096];
  return Utf8ToString(::getcwd(buf, sizeof buf));
}

TEST(ZRLFile, GetFullPath) {
  struct Case {
    const char16_t* Path;
    const char16_t* Base;
    String Expected;
  } cases[] = {
      {u"x.txt", u"/base", u"/base/x.txt"},
      {u"x.txt", u"/base/", u"/base/x.txt"},
      {u"/x.txt", u"/base", u"/x.txt"},    // absolute paths are kept
      {u"\\x.txt", u"/base", u"/x.txt"},   // "\" accepted
      {u"../x", u"/a/b", u"/a/x"},
      {u"..\\..\\..\\x", u"/a/b", u"/x"},  // no way above the root
      {u"./c/./d/", u"\\a\\b", u"/a/b/c/d/"},
      {u"", u"/base", u"/base/"},
      {u"/a//b/../c", u"", u"/a/c"},
      {u"x.txt", u"", Cwd() + u"/x.txt"},
      {u"x.txt", u"rel", Cwd() + u"/rel/x.txt"},
      {u"", u"", u""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ZRLFile::GetFullPath(c.Path, c.Base), c.Expected)
        << StringToUtf8(c.Path) << " | " << StringToUtf8(c.Base);
  }
}

TEST(ZRLFile, SplitPathToParts) {
  struct Case {
    const char16_t* Full;
    const char16_t* Drive;
    const char16_t* Path;
    const char16_t* File;
  } cases[] = {
      {u"/a/b/c.txt", u"/", u"a/b/", u"c.txt"},
      {u"\\a\\b\\c.txt", u"/", u"a/b/", u"c.txt"},
      {u"  /a/c.txt  ", u"/", u"a/", u"c.txt"},
      {u"//srv/sh/e.txt", u"/", u"srv/sh/", u"e.txt"},
      {u"c.txt", u"", u"", u"c.txt"},
      {u"a/b/", u"", u"a/b/", u""},
      {u"/", u"/", u"", u""},
      {u"", u"", u"", u""},
  };
  for (const auto& c : cases) {
    String drive = u"?", path = u"?", file = u"?";
    ZRLFile::SplitPathToParts(c.Full, drive, path, file);
    EXPECT_EQ(drive, c.Drive) << StringToUtf8(c.Full);
    EXPECT_EQ(path, c.Path) << StringToUtf8(c.Full);
    EXPECT_EQ(file, c.File) << StringToUtf8(c.Full);
  }
}

TEST(ZRLFile, TrimPathWithEllipsis) {
  struct Case {
    const char16_t* Path;
    Integer Count;
    const char16_t* Expected;
  } cases[] = {
      {u"/long/folder/file.txt", 15, u"/lon...file.txt"},
      {u"/long/folder/file.txt", 12, u"/...file.txt"},
      {u"/long/folder/file.txt", 5, u"/...file.txt"},        // never shorter than that
      {u"/long/folder/file.txt", 100, u"/long/folder/...file.txt"},  // "..." even when it fits
      {u"file.txt", 20, u"...file.txt"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ZRLFile::TrimPathWithEllipsis(c.Path, c.Count), c.Expected) << c.Count;
}

TEST(ZRLFile, ExtractFileNameFromWindowsPath) {
  EXPECT_EQ(ZRLFile::ExtractFileNameFromWindowsPath(u"C:file.txt"), u"file.txt");
  EXPECT_EQ(ZRLFile::ExtractFileNameFromWindowsPath(u"C:\\a\\b.txt"), u"b.txt");
  EXPECT_EQ(ZRLFile::ExtractFileNameFromWindowsPath(u"\\\\srv\\share\\x"), u"x");
  EXPECT_EQ(ZRLFile::ExtractFileNameFromWindowsPath(u"plain.txt"), u"plain.txt");
  // A "/" is no delimiter of a Windows path.
  EXPECT_EQ(ZRLFile::ExtractFileNameFromWindowsPath(u"a/b.txt"), u"a/b.txt");
}

TEST(ZRLFile, MatchesMasks) {
  struct Case {
    const char16_t* Subject;
    const char16_t* Masks;
    bool Match;
  } cases[] = {
      {u"report.CSV", u"*.txt; *.csv", true},
      {u"report.csv", u";;", false},
      {u"report.csv", u"", false},
      {u"report.csv", u" \t*.CSV\t ", true},
      {u"a.txt", u"?.txt", true},
      {u"ab.txt", u"?.txt", false},
      {u"b1.txt", u"[a-c][0-9].*", true},
      {u"d1.txt", u"[a-c][0-9].*", false},
      {u"d1.txt", u"[!a-c]*", true},
      {u"čaj.txt", u"ČAJ.*", true},
      {u"abc", u"a*b*c*", true},
      {u"abxbc", u"a*bc", true},
      {u"abxbd", u"a*bc", false},
      {u"x[1", u"x[1", false},  // an unclosed set matches nothing
      {u"", u"*", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ZRLFile::MatchesMasks(c.Subject, c.Masks), c.Match)
        << StringToUtf8(c.Subject) << " | " << StringToUtf8(c.Masks);
}

TEST(ZRLFile, PathRelativePathTo) {
  struct Case {
    const char16_t* To;
    const char16_t* From;
    const char16_t* Expected;
  } cases[] = {
      {u"/a/b/c.txt", u"/a/x", u"../b/c.txt"},
      {u"/a/b/c.txt", u"/a/b", u"./c.txt"},
      {u"/a/b/c.txt", u"/a/b/", u"./c.txt"},
      {u"/a/c.txt", u"/a/b/d", u"../../c.txt"},
      {u"/x/y.txt", u"/a/b", u"../../x/y.txt"},
      {u"\\a\\b\\c.txt", u"\\a\\x", u"../b/c.txt"},
      {u"/a", u"/a/b", u".."},
      {u"/a/b", u"/a/b", u"."},
      {u"rel/c.txt", u"/a", u""},  // no common root
  };
  for (const auto& c : cases)
    EXPECT_EQ(ZRLFile::PathRelativePathTo(c.To, c.From), c.Expected)
        << StringToUtf8(c.To) << " | " << StringToUtf8(c.From);
}

TEST(ZRLFile, ExistsAndFileSize) {
  ScratchDir dir;
  dir.MakeFile("b.txt", "12345");
  dir.MakeFile("a.txt", "1");
  dir.MakeFile("c.dat", "");
  dir.MakeDir("sub.txt");
  EXPECT_TRUE(ZRLFile::Exists(dir.U("b.txt")));
  EXPECT_FALSE(ZRLFile::Exists(dir.U("sub.txt")));  // a folder is no file
  EXPECT_FALSE(ZRLFile::Exists(dir.U("none")));
  EXPECT_FALSE(ZRLFile::Exists(u""));
  struct Case {
    const char* Name;
    Int64 Size;
  } cases[] = {
      {"b.txt", 5},
      {"c.dat", 0},
      {"*.txt", 1},     // first by name: a.txt
      {"b?txt", 5},
      {"*.none", -1},
      {"none", -1},
      {"sub.txt", 0},
      {"nofolder/*", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(ZRLFile::FileSize(dir.U(c.Name)), c.Size) << c.Name;
  // "\" accepted.
  String backslashed = dir.U("b.txt");
  for (auto& ch : backslashed)
    if (ch == u'/') ch = u'\\';
  EXPECT_EQ(ZRLFile::FileSize(backslashed), 5);
}

// Names that are no UTF-8 (a folder in Latin-1, a byte 0xFF in a file's
// name) are looked at under their own bytes, as the folder dialogs and
// listings hand them over (each such byte a lone surrogate).
TEST(ZRLFile, NamesThatAreNoUtf8AreTheFileSystemsOwn) {
  ScratchDir dir;
  dir.MakeDir("d\xE9");
  dir.MakeFile("d\xE9/a\xFF.CDF", "12345");
  dir.MakeDir("d\xE9/sub\xE9");
  const String folder = FileNameToString(dir.Join("d\xE9"));
  const String file = folder + u"/" + FileNameToString("a\xFF.CDF");
  EXPECT_TRUE(ZRLFile::Exists(file));
  EXPECT_TRUE(ZRLFile::IsRegularFile(file));
  EXPECT_FALSE(ZRLFile::Exists(folder + u"/" + FileNameToString("sub\xE9")));  // a folder is no file
  EXPECT_FALSE(ZRLFile::Exists(folder + u"/a\uFFFD.CDF"));  // the replacement character names another file
  struct Case {
    const char* Name;
    Int64 Size;
  } cases[] = {
      {"a\xFF.CDF", 5},
      {"*.CDF", 5},  // found by a mask in the folder
      {"a?.CDF", 5},
      {"sub\xE9", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ZRLFile::FileSize(folder + u"/" + FileNameToString(c.Name)), c.Size) << c.Name;
}

TEST(ZRLFile, SpecialFolders) {
  ScopedEnv home(u"HOME", u"/home/tester");
  ScopedEnv data(u"XDG_DATA_HOME", nullptr);
  ScopedEnv docs(u"XDG_DOCUMENTS_DIR", nullptr);
  EXPECT_EQ(ZRLFile::GetSpecialFolderLocation(CSIDL_PERSONAL), u"/home/tester/Documents");
  EXPECT_EQ(ZRLFile::GetSpecialFolderLocation(CSIDL_LOCAL_APPDATA), u"/home/tester/.local/share");
  EXPECT_EQ(ZRLFile::GetSpecialFolderLocation(CSIDL_PROFILE), u"/home/tester");
  EXPECT_EQ(ZRLFile::GetSpecialFolderLocation(CSIDL_DRIVES), u"");  // virtual folder
  try {
    ZRLFile::GetSpecialFolderLocation(0x24);  // the Windows folder: none here
    ADD_FAILURE() << "no exception";
  } catch (const EZRLFile& e) {
    EXPECT_EQ(e.Message(), u"Chyba pri volaní winapi funkcie SHGetSpecialFolderLocation");
  }
}

TEST(ZRLFile, VeltoLocalAppDataDirIsCreatedPrivate) {
  ScratchDir dir;
  ScopedEnv data(u"XDG_DATA_HOME", dir.U("missing/share").c_str());
  const String velto = ZRLFile::GetVeltoLocalAppDataDir();
  EXPECT_EQ(velto, dir.U("missing/share/Velto Software/"));
  struct stat st{};
  ASSERT_EQ(::stat(dir.Join("missing/share/Velto Software").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // Asking again finds it.
  EXPECT_EQ(ZRLFile::GetVeltoLocalAppDataDir(), velto);
}

}  // namespace
