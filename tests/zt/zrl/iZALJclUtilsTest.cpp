/*
 * Runs the file listing of ZALJclUtils over a small scratch tree, then its string, path,
 * environment and host helpers. The fixture builds the tree anew for each listing test, so the
 * expected lists can name the whole content. Results are joined into one string, which makes the
 * order of the entries part of what is checked.
 */
#include "zt/zrl/iZALJclUtils.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/rtl/RtlStringList.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/ZrlScratch.h"

namespace {

using namespace zt;
using zrltest::ScopedEnv;
using zrltest::ScratchDir;

String Listed(TStringList& list) {
  String out;
  for (Integer i = 0; i < list.Count(); ++i) out += (i ? u"|" : u"") + list.Get(i);
  return out;
}

// The tree has mixed-case extensions, a hidden file, two levels of subfolders and a link named
// loop that points to sub.
class ZALJclUtilsFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    fDir.MakeFile("b.txt", "bb");
    fDir.MakeFile("a.CSV", "a");
    fDir.MakeFile(".hidden.txt");
    fDir.MakeDir("sub");
    fDir.MakeFile("sub/c.txt");
    fDir.MakeDir("sub/deep");
    fDir.MakeFile("sub/deep/d.txt");
    fDir.MakeDir("other");
    fDir.MakeFile("other/e.txt");
    ::symlink(fDir.Join("sub").c_str(), fDir.Join("loop").c_str());
  }
  ScratchDir fDir;
};

TEST_F(ZALJclUtilsFiles, BuildFileList) {
  struct Case {
    const char* Mask;
    Integer Attr;
    TJclAttributeMatch Match;
    TFileListOptions Options;
    const char16_t* SubMask;
    const char16_t* Expected;
  } cases[] = {
      {"*.txt;*.csv", 0, amAny, 0, u"", u".hidden.txt|a.CSV|b.txt"},
      {"*.txt", faHidden, amSuperSetOf, 0, u"", u".hidden.txt"},
      {"*", faDirectory, amSuperSetOf, 0, u"", u"loop|other|sub"},
      {"*", faDirectory, amExact, 0, u"", u"other|sub"},  // the link has faSymLink too
      {"*", faArchive, amSubSetOf, 0, u"", u"a.CSV|b.txt"},
      {"*.txt", faArchive, amSuperSetOf, flRecursive, u"",
       u".hidden.txt|b.txt|other/e.txt|sub/c.txt|sub/deep/d.txt"},
      {"*.txt", faArchive, amSuperSetOf, flRecursive | flMaskedSubfolders, u"s*",
       u".hidden.txt|b.txt|sub/c.txt"},
      {"", faArchive, amSuperSetOf, 0, u"", u".hidden.txt|a.CSV|b.txt"},  // empty mask is "*"
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Mask);
    TStringList list;
    EXPECT_TRUE(ZALJclUtils::AdvBuildFileList(fDir.U() + u"/" + Utf8ToString(c.Mask), c.Attr, &list, c.Match, c.Options,
                                              c.SubMask));
    EXPECT_EQ(Listed(list), c.Expected);
  }
}

TEST_F(ZALJclUtilsFiles, FullNamesCustomMatchAndMissingFolder) {
  TStringList list;
  // An entry present beforehand shows that the call appends to the list and does not clear it.
  list.Add(u"kept");
  ASSERT_TRUE(ZALJclUtils::AdvBuildFileList(fDir.U("*.txt"), 0, &list, amCustom, flFullNames, u"",
                                            [](Integer, const TZALFileInfo& f) { return f.Size == 2; }));
  EXPECT_EQ(Listed(list), u"kept|" + fDir.U("b.txt"));
  // amCustom without a function takes nothing.
  TStringList none;
  // An empty result is still a success; false is returned for the missing folder below.
  EXPECT_TRUE(ZALJclUtils::AdvBuildFileList(fDir.U("*"), 0, &none, amCustom, 0));
  EXPECT_EQ(none.Count(), 0);
  EXPECT_FALSE(ZALJclUtils::AdvBuildFileList(fDir.U("missing/*"), 0, &none, amAny, 0));
}

TEST(ZALJclUtils, StringHelpers) {
  struct Cmp {
    const char16_t* A;
    const char16_t* B;
    bool Case;
    int Sign;  // expected sign, or the exact length difference when != -1/0/1 below
  } cmp[] = {
      {u"abc", u"ABC", false, 0},
      {u"abc", u"ABC", true, 1},
      {u"abd", u"abc", false, 1},
      {u"Abc", u"abd", false, -1},
  };
  for (const auto& c : cmp) {
    const Integer r = ZALJclUtils::StrCompare(c.A, c.B, c.Case);
    // Reduces the result to -1, 0 or 1, since the size of a character difference is not fixed
    // here.
    EXPECT_EQ((r > 0) - (r < 0), c.Sign) << StringToUtf8(c.A) << " " << StringToUtf8(c.B);
  }
  // Different lengths: the length difference, whatever the characters.
  EXPECT_EQ(ZALJclUtils::StrCompare(u"zz", u"aaaaa", true), -3);
  EXPECT_EQ(ZALJclUtils::StrCompare(u"aaaaa", u"z", false), 4);

  // The mark is found regardless of case; without a hit the whole text is returned.
  EXPECT_EQ(ZALJclUtils::StrBefore(u"-X-", u"left-x-right"), u"left");
  EXPECT_EQ(ZALJclUtils::StrBefore(u"#", u"no mark"), u"no mark");
  EXPECT_EQ(ZALJclUtils::StrUpper(u"čaj"), u"ČAJ");
  EXPECT_EQ(ZALJclUtils::PathExtractFileDirFixed(u"/a/b/c.txt"), u"/a/b/");
  // Backslashes become slashes and the trailing separator stays.
  EXPECT_EQ(ZALJclUtils::PathExtractFileDirFixed(u"a\\b.txt"), u"a/");
  EXPECT_EQ(ZALJclUtils::PathExtractFileDirFixed(u"b.txt"), u"");
}

TEST(ZALJclUtils, EnvironmentAndHost) {
  ScopedEnv root(u"PLX_JCL_ROOT", u"/r");
  ScopedEnv ref(u"PLX_JCL_REF", u"%PLX_JCL_ROOT%/x");
  String v = u"old";
  // The last argument asks for %NAME% references to be expanded: with the root at /r the value
  // becomes /r/x.
  EXPECT_TRUE(ZALJclUtils::GetEnvironmentVar(u"PLX_JCL_REF", v, true));
  EXPECT_EQ(v, u"/r/x");
  EXPECT_TRUE(ZALJclUtils::GetEnvironmentVar(u"PLX_JCL_REF", v, false));
  EXPECT_EQ(v, u"%PLX_JCL_ROOT%/x");
  // A variable that is not set also empties v, so the old value can't be taken for a result.
  EXPECT_FALSE(ZALJclUtils::GetEnvironmentVar(u"PLX_JCL_NOT_SET", v, true));
  EXPECT_EQ(v, u"");
  EXPECT_EQ(ZALJclUtils::GetIPAddress(u"127.0.0.1"), u"127.0.0.1");
  EXPECT_EQ(ZALJclUtils::GetIPAddress(u""), u"");
  EXPECT_FALSE(ZALJclUtils::GetLocalComputerName().empty());
}

}  // namespace
