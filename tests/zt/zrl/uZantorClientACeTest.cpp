/*
 * Reads the client settings service under different configuration texts: none, a single key, and
 * one with several kinds of value. In each test the configuration object comes first, then the
 * context, then the service taken from that context, so they are released in the opposite order.
 * The last test reaches the same object through its section interface and compares the lines that
 * it logs.
 */
#include "zt/zrl/uZantorClientACe.h"

#include <gtest/gtest.h>

#include <thread>

#include "ContextServiceTestSupport.h"

namespace {

using namespace zt;
using cstest::ScopedContext;
using cstest::ScopedServiceLog;
using cstest::ScopedZantorCfg;
using cstest::U8;

IPtr<IZtZantorClientACe> Serve(ScopedContext& context) {
  return context.Serve<TZtZantorClientACE, IZtZantorClientACe>();
}

TEST(ZantorClient, WithoutTheFileEverySettingHasItsDefault) {
  ScopedZantorCfg cfg;
  ScopedContext context;
  const IPtr<IZtZantorClientACe> c = Serve(context);
  EXPECT_TRUE(c->GetLocal());
  EXPECT_EQ(c->GetHelpUrl(), u"");
  EXPECT_EQ(c->GetLimitForUseSeldat(), 200);
  EXPECT_FALSE(c->GetUseCzechCollate());
  EXPECT_TRUE(c->GetScaleUI());
  EXPECT_EQ(c->GetNPSMinMinToDownload(), 180);
  EXPECT_EQ(c->GetNPSMinMinToShowOtherQuestion(), 259200);
  EXPECT_EQ(c->GetServerName(), u"localhost");
  EXPECT_EQ(c->GetPagingCacheMaxItems(), 20);
  EXPECT_EQ(c->GetBusinessObjectCacheMaxItems(), 1000);
  EXPECT_EQ(c->GetDelayToShowWhisperer(), 600);
  EXPECT_EQ(c->GetSecurityRollAllowedIDsCacheMaxAge(), 0);
  EXPECT_TRUE(c->GetModalDialogVeil());
  EXPECT_EQ(c->ScriptingStackCount(), 1000);
  // This default follows the machine. The standard allows hardware_concurrency to return 0 when
  // the count is unknown, and 0 is then the expected setting too.
  EXPECT_EQ(c->GetDBExportThreadCount(), Integer(std::thread::hardware_concurrency()));
  EXPECT_EQ(c->GetIdleMinutToTest(), -1);
  EXPECT_FALSE(c->SafeDDL());
  EXPECT_FALSE(c->GetPreviewWithoutPrinter());
}

TEST(ZantorClient, OneKeyChangesOnlyItsSettingAndTheSectionNameIgnoresCase) {
  // ScaleUI is on by default, so 0 gives a visible change; the checks after it show that
  // neighbouring settings keep their defaults.
  ScopedZantorCfg cfg("[client]\nScaleUI=0\n");
  ScopedContext context;
  const IPtr<IZtZantorClientACe> c = Serve(context);
  EXPECT_FALSE(c->GetScaleUI());
  EXPECT_TRUE(c->GetLocal());
  EXPECT_TRUE(c->GetModalDialogVeil());
  EXPECT_EQ(c->GetServerName(), u"localhost");
  EXPECT_EQ(c->GetIdleMinutToTest(), -1);
  EXPECT_EQ(c->ScriptingStackCount(), 1000);
}

TEST(ZantorClient, EveryKindOfSettingIsReadFromTheFile) {
  ScopedZantorCfg cfg(
      "[Client]\n"
      "Local=0\nHelpUrl=https://help.example/\nLimitForUseSeldat=0x20\nServerName=db1\n"
      "ScriptingStackCount=50\nDBExportThreadCount=3\nIdleMinutToTest=15\nSafeDDL=1\n"
      "BackupReadCommited=1\nQRFuncIfErrorAsFalse=1\nThrottleLatency=abc\n");
  ScopedContext context;
  const IPtr<IZtZantorClientACe> c = Serve(context);
  EXPECT_FALSE(c->GetLocal());
  EXPECT_EQ(c->GetHelpUrl(), u"https://help.example/");
  // The 0x prefix makes the text hexadecimal: 2 * 16 + 0 = 32, which also differs from the default
  // of 200.
  EXPECT_EQ(c->GetLimitForUseSeldat(), 32);
  EXPECT_EQ(c->GetServerName(), u"db1");
  EXPECT_EQ(c->ScriptingStackCount(), 50);
  EXPECT_EQ(c->GetDBExportThreadCount(), 3);
  EXPECT_EQ(c->GetIdleMinutToTest(), 15);
  EXPECT_TRUE(c->SafeDDL());
  EXPECT_TRUE(c->BackupReadCommited());
  EXPECT_TRUE(c->GetQRFuncIfErrorAsFalse());
  EXPECT_EQ(c->GetThrottleLatency(), 0);  // no integer: the default
}

TEST(ZantorClient, TheConfigurationLogHasThirtyTwoValueLinesInTableOrder) {
  ScopedZantorCfg cfg("[Client]\nScaleUI=0\nServerName=db1\n");
  ScopedContext context;
  const IPtr<IZtZantorClientACe> c = Serve(context);
  ScopedServiceLog log;
  IntfCast<IZtCfgSectionACe>(c)->LogConfiguration();
  const std::vector<std::string> values = log.ValueLines();
  // Fatal on a wrong count, because the checks below index up to 31.
  ASSERT_EQ(values.size(), 32u);
  // Booleans are logged as words: Local keeps its default of true and gives Áno, ScaleUI=0 gives
  // Nie.
  EXPECT_EQ(values[0], "Local: Áno");
  EXPECT_EQ(values[1], "HelpUrl: ");
  EXPECT_EQ(values[2], "LimitForUseSeldat: 200");
  EXPECT_EQ(values[4], "ScaleUI: Nie");
  EXPECT_EQ(values[9], "ServerName: db1");
  EXPECT_EQ(values[31], "PreviewWithoutPrinter: Nie");
  // Two of these names, QRFuncIfErrorAsFalse and ScriptingStackCount, can be read through the
  // interface, yet must stay out of the log.
  for (const std::string& line : values) {
    EXPECT_EQ(line.find("ScriptingARCELogCallstackWhenCreated"), std::string::npos);
    EXPECT_EQ(line.find("QRFuncIfErrorAsFalse"), std::string::npos);
    EXPECT_EQ(line.find("ScriptingStackCount"), std::string::npos);
  }
}

}  // namespace
