#include "zt/zrl/uBuildInfoACe.h"

#include <gtest/gtest.h>

#include "ContextServiceTestSupport.h"
#include "zt/zrl/iZRLFileUtils.h"
#include "zt/zrl/iZRLSystem.h"

namespace {

using namespace zt;
using cstest::ScopedContext;
using cstest::ScopedServiceLog;

class BuildInfo : public ::testing::Test {
 protected:
  IPtr<IZtBuildInfoACe> Serve() {
    fObject = NewObject<TZtBuildInfoACe>();
    IPtr<IZtBuildInfoACe> service(static_cast<IZtBuildInfoACe*>(fObject));
    fContext.Register<IZtBuildInfoACe>(service.get());
    return ContextQuery<IZtBuildInfoACe>(fContext.get());
  }
  // Points the service at a scratch "ServicePack.ver" holding `text` (none
  // when `text` is null).
  void UseFile(IZtBuildInfoACe* b, const char* text) {
    if (text) fDir.MakeFile("ServicePack.ver", text);
    IntfCast<IZtCfgSectionACe>(b)->Reload(fDir.U("ServicePack.ver"));
  }

  zrltest::ScratchDir fDir;
  ScopedContext fContext;
  TZtBuildInfoACe* fObject = nullptr;
};

TEST_F(BuildInfo, FixedAnswersNeedNoFile) {
  const IPtr<IZtBuildInfoACe> b = Serve();
  EXPECT_EQ(b->GetMajorVersion(), 24);
  EXPECT_EQ(b->GetMinorVersion(), 0);
  EXPECT_EQ(b->GetBuildVersion(), 11);
  EXPECT_EQ(b->VersionString(), u"24.0.11");
  EXPECT_EQ(b->BuildConfiguration(), u"release");
  EXPECT_EQ(b->GetNationalLocalization(), u"SK");
  EXPECT_EQ(b->GetRawSystemCode().size(), 2u);
  EXPECT_GE(b->GetSystemID(), 0);
  EXPECT_LE(b->GetSystemID(), 255);
  // None of these loaded the file.
  EXPECT_FALSE(fObject->Loaded());
}

TEST_F(BuildInfo, TheHotfixComesFromServicePackVer) {
  struct Case {
    const char* File;  // null: no file
    bool HasHotfix;
    const char16_t* Version;
  };
  const Case cases[] = {
      {nullptr, false, u"24.0.11"},
      {"[SERVICEPACK]\nVersion=3\n", true, u"24.0.11.3"},
      {"[servicepack]\nversion=12\n", true, u"24.0.11.12"},
      {"[SERVICEPACK]\nVersion=0\n", false, u"24.0.11"},  // 0: no hotfix
      {"[SERVICEPACK]\nVersion=three\n", false, u"24.0.11"},
      {"[Other]\nVersion=3\n", false, u"24.0.11"},
  };
  const IPtr<IZtBuildInfoACe> b = Serve();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.File ? c.File : "(no file)");
    UseFile(b.get(), c.File);
    EXPECT_EQ(b->HasHotfix(), c.HasHotfix);
    EXPECT_EQ(b->VersionStringWithHotFix(), c.Version);
  }
}

TEST_F(BuildInfo, TheDefaultFileLiesBesideTheModuleWhateverTheLocalFolder) {
  zrltest::ScopedEnv local(u"LOCALDIR", fDir.U().c_str());
  fDir.MakeFile("ServicePack.ver", "[SERVICEPACK]\nVersion=9\n");
  const IPtr<IZtBuildInfoACe> b = Serve();
  const String module = ZRLFile::ToSystemPath(ZRLSystem::GetDLLName(ZRLSystem::HInstance()));
  const String folder = module.substr(0, module.find_last_of(u'/') + 1);
  EXPECT_EQ(fObject->ConfigFileName(), folder + u"ServicePack.ver");
  EXPECT_NE(b->GetHotfixVersion(), 9);
}

TEST_F(BuildInfo, TheLogShowsTheHotfixVersion) {
  const IPtr<IZtBuildInfoACe> b = Serve();
  UseFile(b.get(), "[SERVICEPACK]\nVersion=4\n");
  ScopedServiceLog log;
  IntfCast<IZtCfgSectionACe>(b)->LogConfiguration();
  EXPECT_EQ(log.ValueLines(), (std::vector<std::string>{"Version: 4"}));
}

}  // namespace
