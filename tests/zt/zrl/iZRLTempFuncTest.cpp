#include "zt/zrl/iZRLTempFunc.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/ZrlScratch.h"
#include "zt/zrl/iZRLGuids.h"

namespace {

using namespace zt;
using zrltest::ScopedEnv;
using zrltest::ScratchDir;

struct stat StatOf(const String& path) {
  struct stat st{};
  if (::stat(StringToUtf8(path).c_str(), &st) != 0) st.st_mode = 0;
  return st;
}

TEST(ZRLTempFunc, NameFromGuid) {
  struct Case {
    const char* Guid;
    const char16_t* Name;
  } cases[] = {
      {"{0A1B2C3D-0001-4E5F-8899-AABBCCDDEEFF}", u"File_ A1B2C3D   14E5FFFEEDDCCBBAA9988_~ZTT"},
      {"{00000000-0000-0000-0000-000000000000}", u"File_       0   0   0               0_~ZTT"},
      {"{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}", u"File_FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF_~ZTT"},
  };
  for (const auto& c : cases) EXPECT_EQ(ZRLTempFunc::TempFileName(TGUID::Parse(c.Guid)), c.Name);
}

TEST(ZRLTempFunc, CreatesDistinctPrivateEmptyFiles) {
  ScratchDir dir;
  ScopedEnv tmp(u"TMPDIR", dir.U().c_str());
  String a, b;
  ASSERT_TRUE(ZRLTempFunc::CreateTempFile(a));
  ASSERT_TRUE(ZRLTempFunc::CreateTempFile(b));
  EXPECT_NE(a, b);
  for (const String& f : {a, b}) {
    SCOPED_TRACE(StringToUtf8(f));
    EXPECT_EQ(f.rfind(dir.U() + u"/File_", 0), 0u);
    EXPECT_EQ(f.substr(f.size() - 5), u"_~ZTT");
    const struct stat st = StatOf(f);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_size, 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
}

// A GUID source that hands each of its first GUIDs out three times in a row
// (across all threads), so that creations keep meeting names already taken,
// and unique ones after that: however the threads are scheduled, no thread
// can meet taken names on every one of its attempts.
constexpr unsigned kRepeatedCalls = 96;
std::atomic<unsigned> gCalls{0};
TGUID RepeatingGuid() {
  TGUID g = TGUID::Parse("{00000000-1111-2222-3333-444444444444}");
  const unsigned call = gCalls.fetch_add(1);
  g.D1 = call < kRepeatedCalls ? call / 3 : call;
  return g;
}

// Always the same GUID first, then others.
std::atomic<unsigned> gFixedCalls{0};
TGUID FixedThenNew() {
  TGUID g = TGUID::Parse("{0A1B2C3D-0001-4E5F-8899-AABBCCDDEEFF}");
  g.D1 += gFixedCalls.fetch_add(1) < 2 ? 0 : gFixedCalls.load();
  return g;
}

class ZRLTempFuncCollisions : public ::testing::Test {
 protected:
  void TearDown() override { ZRLTempFunc::SetGuidSource(nullptr); }
};

TEST_F(ZRLTempFuncCollisions, ConcurrentCreationsNeverShareAFile) {
  ScratchDir dir;
  gCalls = 0;
  ZRLTempFunc::SetGuidSource(RepeatingGuid);
  constexpr int kThreads = 8, kEach = 40;
  std::vector<std::vector<String>> made(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        String name;
        if (ZRLTempFunc::CreateTempFileEx(dir.U(), name)) made[size_t(t)].push_back(name);
      }
    });
  for (auto& th : threads) th.join();
  std::set<String> all;
  size_t count = 0;
  for (const auto& list : made) {
    count += list.size();
    for (const auto& n : list) all.insert(n);
  }
  EXPECT_EQ(count, size_t(kThreads * kEach));  // every creation found a free name
  EXPECT_EQ(all.size(), count);                // and no two got the same file
}

TEST_F(ZRLTempFuncCollisions, ATakenNameIsNeverReused) {
  ScratchDir dir;
  const String taken = dir.U() + u"/" + ZRLTempFunc::TempFileName(FixedThenNew());
  dir.MakeFile(StringToUtf8(taken.substr(dir.U().size() + 1)), "keep");
  gFixedCalls = 0;
  ZRLTempFunc::SetGuidSource(FixedThenNew);
  String name;
  ASSERT_TRUE(ZRLTempFunc::CreateTempFileEx(dir.U(), name));
  EXPECT_NE(name, taken);
  EXPECT_EQ(StatOf(taken).st_size, 4);  // the old file is untouched
  EXPECT_EQ(StatOf(name).st_size, 0);

  // The same for folders.
  ScopedEnv tmp(u"TMPDIR", dir.U().c_str());
  gFixedCalls = 0;
  const String takenDir = dir.U() + u"/" + ZRLGuid::Pack(FixedThenNew());
  ::mkdir(StringToUtf8(takenDir).c_str(), 0755);
  ::chmod(StringToUtf8(takenDir).c_str(), 0755);  // whatever the umask took from it
  gFixedCalls = 0;
  String path;
  ASSERT_TRUE(ZRLTempFunc::CreateTempDir(path));
  EXPECT_NE(path, takenDir);
  EXPECT_EQ(StatOf(takenDir).st_mode & 0777, 0755u);
}

TEST(ZRLTempFunc, FolderArgument) {
  ScratchDir dir;
  dir.MakeDir("in");
  String name;
  // "\" delimiters are accepted.
  String backslashed = dir.U("in");
  for (auto& c : backslashed)
    if (c == u'/') c = u'\\';
  ASSERT_TRUE(ZRLTempFunc::CreateTempFileEx(backslashed + u"\\", name));
  EXPECT_EQ(name.rfind(dir.U("in/File_"), 0), 0u) << StringToUtf8(name);

  // A missing folder: False, and the name tried is reported.
  name.clear();
  EXPECT_FALSE(ZRLTempFunc::CreateTempFileEx(dir.U("missing"), name));
  EXPECT_EQ(name.rfind(dir.U("missing/File_"), 0), 0u);

  // An empty folder means the temporary folder, not the root.
  ScopedEnv tmp(u"TMPDIR", dir.U().c_str());
  ASSERT_TRUE(ZRLTempFunc::CreateTempFileEx(u"", name));
  EXPECT_EQ(name.rfind(dir.U() + u"/File_", 0), 0u);
}

TEST(ZRLTempFunc, CreateTempDir) {
  ScratchDir dir;
  {
    ScopedEnv tmp(u"TMPDIR", dir.U().c_str());
    String a, b;
    ASSERT_TRUE(ZRLTempFunc::CreateTempDir(a));
    ASSERT_TRUE(ZRLTempFunc::CreateTempDir(b));
    EXPECT_NE(a, b);
    const String leaf = a.substr(a.find_last_of(u'/') + 1);
    EXPECT_EQ(a.substr(0, a.size() - leaf.size()), dir.U() + u"/");
    EXPECT_TRUE(ZRLGuid::IsValidPackedGUID(leaf)) << StringToUtf8(leaf);
    const struct stat st = StatOf(a);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
  }
  {
    ScopedEnv tmp(u"TMPDIR", dir.U("missing").c_str());
    String path = u"unchanged";
    EXPECT_FALSE(ZRLTempFunc::CreateTempDir(path));
    EXPECT_EQ(path, u"unchanged");
  }
}

}  // namespace
