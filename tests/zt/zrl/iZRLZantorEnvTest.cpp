/*
 * Checks how the package folder is derived from the path of a module. The module's own folder wins
 * if zrl280.bpl is there, then its parent, and with neither the answer falls back to the module's
 * folder. Results keep their trailing "/". One test builds small trees in a scratch folder, the
 * other uses the running test program.
 */
#include "zt/zrl/iZRLZantorEnv.h"

#include <gtest/gtest.h>

#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/ZrlScratch.h"
#include "zt/zrl/iZRLSystem.h"

namespace {

using namespace zt;
using zrltest::ScratchDir;

TEST(ZRLZantorEnv, PackageFolderBesideOrAboveTheModule) {
  ScratchDir dir;
  dir.MakeDir("app");
  dir.MakeDir("app/bin");
  dir.MakeDir("both");
  dir.MakeDir("both/bin");
  dir.MakeDir("none");
  dir.MakeDir("none/bin");
  dir.MakeFile("app/zrl280.bpl");
  dir.MakeFile("both/zrl280.bpl");
  dir.MakeFile("both/bin/zrl280.bpl");
  struct Case {
    const char* Module;
    const char* Expected;
  } cases[] = {
      {"app/bin/module.so", "app/"},        // only in the parent
      {"both/bin/module.so", "both/bin/"},  // beside the module wins
      {"none/bin/module.so", "none/bin/"},  // nowhere: the module's folder
  };
  for (const auto& c : cases)
    EXPECT_EQ(ZRLZantorEnv::PackagePathOf(dir.U(c.Module)), dir.U(c.Expected)) << c.Module;
  // "\" accepted.
  String backslashed = dir.U("app/bin/module.so");
  for (auto& ch : backslashed)
    if (ch == u'/') ch = u'\\';
  EXPECT_EQ(ZRLZantorEnv::PackagePathOf(backslashed), dir.U("app/"));
  // A module in the root has no parent to try, so the answer stays the root.
  EXPECT_EQ(ZRLZantorEnv::PackagePathOf(u"/module.so"), u"/");
}

TEST(ZRLZantorEnv, OwnModule) {
  const String program = ZRLSystem::GetDLLName(0);
  const String folder = program.substr(0, program.find_last_of(u'/') + 1);
  EXPECT_EQ(ZRLZantorEnv::ZRLPackagePath(), folder);
  // The backslash inside the relative name is converted too, while its letter case is kept.
  EXPECT_EQ(ZRLZantorEnv::GetFilePath(u"conf\\ZANTOR.CFG"), folder + u"conf/ZANTOR.CFG");
}

}  // namespace
