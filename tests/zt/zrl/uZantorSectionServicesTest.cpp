// The small section services of ZANTOR.CFG: VeltoBI, Server, UnusedNumbers,
// DataProtection, Tasks, ScriptDebugger, Telemetry and
// AsynchronousTaskProcessing.
#include <gtest/gtest.h>

#include <atomic>

#include "ContextServiceTestSupport.h"
#include "zt/zrl/uThreadPoolConfigACe.h"
#include "zt/zrl/uZantorBIACe.h"
#include "zt/zrl/uZantorClientACe.h"
#include "zt/zrl/uZantorDataProtectionACe.h"
#include "zt/zrl/uZantorScriptDebuggerACe.h"
#include "zt/zrl/uZantorServerACe.h"
#include "zt/zrl/uZantorTasksACe.h"
#include "zt/zrl/uZantorTelemetryACe.h"
#include "zt/zrl/uZantorUnusedNumbersACe.h"
#include "zt/zrl/uVers.h"

namespace {

using namespace zt;
using cstest::ScopedContext;
using cstest::ScopedServiceLog;
using cstest::ScopedZantorCfg;
using cstest::U8;

template <class I>
std::vector<std::string> ValueLog(I* service) {
  ScopedServiceLog log;
  IntfCast<IZtCfgSectionACe>(service)->LogConfiguration();
  return log.ValueLines();
}

// ---------------------------------------------------------------------------
// VeltoBI

// Client settings that count how often the server name is asked for.
class TCountingClient : public TZtZantorClientACE {
 public:
  static inline std::atomic<int> Asked{0};
  String GetServerName() override {
    ++Asked;
    return TZtZantorClientACE::GetServerName();
  }
};

TEST(ZantorBI, WithoutTheFileTheServerIsTheDefaultProtocolTheClientHostAndPort) {
  ScopedZantorCfg cfg;
  ScopedContext top;
  top.Serve<TZtZantorClientACE, IZtZantorClientACe>();
  // Asked through a child context: the client settings come from the parent.
  ScopedContext project(top.get());
  const IPtr<IZtZantorBIACe> bi = project.Serve<TZtZantorBIACE, IZtZantorBIACe>();
  EXPECT_EQ(bi->GetServer(), u"http://localhost:8081/");
  EXPECT_EQ(bi->GetJREPath(), u"jre.win\\");
  EXPECT_TRUE(bi->GetEnabled());
  EXPECT_TRUE(bi->GetAutoStart());
  EXPECT_TRUE(bi->GetAutoClean());
}

TEST(ZantorBI, AConfiguredServerNameIsKeptAndTheClientIsNotAsked) {
  ScopedZantorCfg cfg("[VeltoBI]\nServerName=bi.example\nPort=9090\nProtocol=https\nPath=reports\n");
  ScopedContext context;
  context.Serve<TCountingClient, IZtZantorClientACe>();
  const IPtr<IZtZantorBIACe> bi = context.Serve<TZtZantorBIACE, IZtZantorBIACe>();
  TCountingClient::Asked = 0;
  EXPECT_EQ(bi->GetServer(), u"https://bi.example:9090/reports/");
  EXPECT_EQ(TCountingClient::Asked.load(), 0);
}

TEST(ZantorBI, TheClientNameIsTakenOnceAndKeptUntilTheNextLoad) {
  ScopedZantorCfg cfg("[Client]\nServerName=first\n");
  ScopedContext context;
  const IPtr<IZtZantorClientACe> client = context.Serve<TCountingClient, IZtZantorClientACe>();
  const IPtr<IZtZantorBIACe> bi = context.Serve<TZtZantorBIACE, IZtZantorBIACe>();
  TCountingClient::Asked = 0;
  EXPECT_EQ(bi->GetServerName(), u"first");
  EXPECT_EQ(bi->GetServerName(), u"first");
  EXPECT_EQ(TCountingClient::Asked.load(), 1);
  cfg.Write("[Client]\nServerName=second\n");
  IntfCast<IZtCfgSectionACe>(client)->Reload();
  EXPECT_EQ(bi->GetServerName(), u"first");
  IntfCast<IZtCfgSectionACe>(bi)->Reload();
  EXPECT_EQ(bi->GetServerName(), u"second");
}

TEST(ZantorBI, WithoutClientSettingsTheServerNameStaysEmpty) {
  ScopedZantorCfg cfg;
  ScopedContext context;
  const IPtr<IZtZantorBIACe> bi = context.Serve<TZtZantorBIACE, IZtZantorBIACe>();
  EXPECT_EQ(bi->GetServer(), u"http://:8081/");
}

TEST(ZantorBI, ProtocolAndPathAreNormalised) {
  struct Case {
    const char* Protocol;
    const char* Path;
    const char16_t* ExpectedProtocol;
    const char16_t* ExpectedPath;
  };
  const Case cases[] = {
      {"  HTTPS  ", "/bi", u"https", u"bi/"},       // trimmed, lower case; slash moved
      {"Http", "/", u"http", u""},                  // a single slash reads as empty
      {"ftp", "bi/", u"http", u"bi/"},              // unknown protocol; already ends with /
      {"", "  /a/b  ", u"http", u"a/b/"},           // empty protocol; blanks around the path
      {"https", "   ", u"https", u""},              // a blank path stays blank
      {"HTTPS", "//x", u"https", u"/x/"},           // only one leading slash goes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Protocol) + " | " + c.Path);
    ScopedZantorCfg cfg(std::string("[VeltoBI]\nProtocol=") + c.Protocol + "\nPath=" + c.Path + "\n");
    ScopedContext context;
    const IPtr<IZtZantorBIACe> bi = context.Serve<TZtZantorBIACE, IZtZantorBIACe>();
    EXPECT_EQ(U8(bi->GetProtocol()), U8(c.ExpectedProtocol));
    EXPECT_EQ(U8(bi->GetServerPath()), U8(c.ExpectedPath));
  }
}

TEST(ZantorBI, TheLogShowsThePathUnderTheKeyPathAndTheServerNameAsFound) {
  ScopedZantorCfg cfg("[VeltoBI]\nPath=/x\nAdditionalJavaParam=-Dpassword=hunter2 -Xmx1g\n");
  ScopedContext context;
  context.Serve<TZtZantorClientACE, IZtZantorClientACe>();
  const IPtr<IZtZantorBIACe> bi = context.Serve<TZtZantorBIACE, IZtZantorBIACe>();
  EXPECT_EQ(ValueLog(bi.get()), (std::vector<std::string>{
                                    "JREPath: jre.win\\",
                                    "Enabled: Áno",
                                    "Port: 8081",
                                    "ServerName: localhost",
                                    "Protocol: http",
                                    "Path: x/",
                                    "AdditionalJavaParam: -Dpassword=***** -Xmx1g",
                                    "AutoStart: Áno",
                                    "AutoClean: Áno",
                                }));
  EXPECT_EQ(bi->GetAdditionalJavaParam(), u"-Dpassword=hunter2 -Xmx1g");
}

// ---------------------------------------------------------------------------
// UnusedNumbers, DataProtection, Server, Tasks, ScriptDebugger

TEST(ZantorUnusedNumbers, ClampedReads) {
  struct Case {
    const char* File;
    Integer CleanInterval, CleanCorrectedTimeDelta, NewOrdNumberTryInterval, MaxProcessed;
  };
  const Case cases[] = {
      {"", 20, 30, 30, 20},                                         // no section
      {"CleanInterval=5\nMaxProcessed=0\n", 10, 30, 30, 1},         // below the minimum
      {"CleanInterval=abc\nCleanCorrectedTimeDelta=x\n", 20, 30, 30, 20},  // no integer
      {"CleanCorrectedTimeDelta=9\nNewOrdNumberTryInterval=-4\n", 20, 10, 1, 20},
      {"CleanInterval=2147483647\nMaxProcessed=0x10\n", 2147483647, 30, 30, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.File);
    ScopedZantorCfg cfg(std::string("[UnusedNumbers]\n") + c.File);
    ScopedContext context;
    const IPtr<IZtZantorUnusedNumbersACe> u =
        context.Serve<TZtZantorUnusedNumbersACe, IZtZantorUnusedNumbersACe>();
    EXPECT_EQ(u->CleanInterval(), c.CleanInterval);
    EXPECT_EQ(u->CleanCorrectedTimeDelta(), c.CleanCorrectedTimeDelta);
    EXPECT_EQ(u->NewOrdNumberTryInterval(), c.NewOrdNumberTryInterval);
    EXPECT_EQ(u->MaxProcessed(), c.MaxProcessed);
    EXPECT_FALSE(u->CleanerDeactivate());
  }
}

TEST(ZantorUnusedNumbers, TheLogHoldsOnlyTheTwoCleanerIntervals) {
  ScopedZantorCfg cfg("[UnusedNumbers]\nCleanInterval=50\nMaxProcessed=3\nCleanerDeactivate=1\n");
  ScopedContext context;
  const IPtr<IZtZantorUnusedNumbersACe> u =
      context.Serve<TZtZantorUnusedNumbersACe, IZtZantorUnusedNumbersACe>();
  EXPECT_TRUE(u->CleanerDeactivate());
  EXPECT_EQ(ValueLog(u.get()), (std::vector<std::string>{"CleanInterval: 50", "CleanCorrectedTimeDelta: 30"}));
}

TEST(ZantorDataProtection, CacheLifeSpanDefaultsTo36000) {
  const std::pair<const char*, Integer> cases[] = {
      {"", 36000}, {"[DataProtection]\n", 36000}, {"[DataProtection]\nCacheLifeSpan=60\n", 60},
      {"[DataProtection]\nCacheLifeSpan=soon\n", 36000}};
  for (const auto& [file, expected] : cases) {
    SCOPED_TRACE(file);
    ScopedZantorCfg cfg(file);
    ScopedContext context;
    const IPtr<IZtZantorDataProtectionACe> d =
        context.Serve<TZtZantorDataProtectionACe, IZtZantorDataProtectionACe>();
    EXPECT_EQ(d->GetCacheLifeSpan(), expected);
    EXPECT_EQ(ValueLog(d.get()), (std::vector<std::string>{"CacheLifeSpan: " + std::to_string(expected)}));
  }
}

TEST(ZantorServer, ReadsAndLogsTheClientLibraries) {
  ScopedZantorCfg cfg("[Server]\nOCIDLL=/opt/oci.so\nFBClientDLL=fb.so\n");
  ScopedContext context;
  const IPtr<IZtZantorServerACe> s = context.Serve<TZtZantorServerACe, IZtZantorServerACe>();
  EXPECT_EQ(s->GetOCIDLL(), u"/opt/oci.so");
  EXPECT_EQ(s->GetFBClientDLL(), u"fb.so");
  EXPECT_EQ(s->GetSQLNCLIGUID(), u"");
  EXPECT_EQ(ValueLog(s.get()),
            (std::vector<std::string>{"FBClientDLL: fb.so", "OCIDLL: /opt/oci.so", "SQLNCLIGUID: "}));
}

TEST(ZantorTasksAndScriptDebugger, DefaultsAndValues) {
  {
    ScopedZantorCfg cfg;
    ScopedContext context;
    const IPtr<IZtZantorTasksACe> t = context.Serve<TZtZantorTasksACe, IZtZantorTasksACe>();
    const IPtr<IZtZantorScriptDebuggerACe> d =
        context.Serve<TZtZantorScriptDebuggerACe, IZtZantorScriptDebuggerACe>();
    EXPECT_EQ(t->GetURL(), u"");
    EXPECT_EQ(d->GetIP(), u"localhost");
    EXPECT_EQ(d->GetPort(), 8438);
    EXPECT_TRUE(d->GetEnabled());
  }
  {
    ScopedZantorCfg cfg("[Tasks]\nURL=https://tasks.example/\n[ScriptDebugger]\nIP=10.0.0.5\nPORT=9000\nEnabled=0\n");
    ScopedContext context;
    const IPtr<IZtZantorTasksACe> t = context.Serve<TZtZantorTasksACe, IZtZantorTasksACe>();
    const IPtr<IZtZantorScriptDebuggerACe> d =
        context.Serve<TZtZantorScriptDebuggerACe, IZtZantorScriptDebuggerACe>();
    EXPECT_EQ(t->GetURL(), u"https://tasks.example/");
    EXPECT_EQ(d->GetIP(), u"10.0.0.5");
    EXPECT_EQ(d->GetPort(), 9000);
    EXPECT_FALSE(d->GetEnabled());
    EXPECT_EQ(ValueLog(d.get()), (std::vector<std::string>{"IP: 10.0.0.5", "PORT: 9000", "Enabled: Nie"}));
  }
}

// ---------------------------------------------------------------------------
// Telemetry

// A production build's telemetry service.
class TTelemetryKind1 : public TZtZantorTelemetryACe {
 protected:
  Integer BuildKind() override { return 1; }
};

TEST(ZantorTelemetry, DevelopmentDefaultsWithoutTheFile) {
  ASSERT_EQ(ZtBuildKind(), 0);
  ScopedZantorCfg cfg;
  ScopedContext context;
  const IPtr<IZtZantorTelemetryACe> t = context.Serve<TZtZantorTelemetryACe, IZtZantorTelemetryACe>();
  EXPECT_TRUE(t->GetEnabled());
  EXPECT_EQ(t->GetTimer(), 60);
  for (size_t m = 0; m < ZtTelemetryMeasurementCount; ++m)
    EXPECT_EQ(t->GetInterval(TZtTelemetryMeasurements(m)), m == tmCrashInfo ? 60 : 600) << m;
  EXPECT_EQ(t->GetMaximumRecordsForOneSend(), 50);
  EXPECT_EQ(t->GetTelemetryTrySendDays(), 14);
  EXPECT_EQ(t->GetTelemetryDataPreservationDays(), 37);
  EXPECT_EQ(t->GetAppServerConnectionsLogMaxTimeToSave(), 600);
  EXPECT_EQ(t->GetRaiseException(tmOSVersion), u"");
  EXPECT_NE(t->GetMainURL(), t->GetRoleURL());
  EXPECT_TRUE(t->IsSetDefaultValues());
}

TEST(ZantorTelemetry, ProductionDefaultsFollowTheIntervalClasses) {
  ScopedZantorCfg cfg;
  ScopedContext context;
  const IPtr<IZtZantorTelemetryACe> t = context.Serve<TTelemetryKind1, IZtZantorTelemetryACe>();
  EXPECT_EQ(t->GetTimer(), 600);
  EXPECT_EQ(t->GetInterval(tmCrashInfo), 600);
  EXPECT_EQ(t->GetInterval(tmBasicPerformance), 3600);
  EXPECT_EQ(t->GetInterval(tmOSVersion), 86400);
  EXPECT_EQ(t->GetInterval(tmFirmParameters), 604800);
  EXPECT_EQ(t->GetInterval(tmClientConnections), 604800);
  EXPECT_EQ(t->GetInterval(tmUsedSitesActions), 2592000);
  EXPECT_EQ(t->GetAppServerConnectionsLogMaxTimeToSave(), 86400);
  EXPECT_EQ(t->GetMainURL(), ZtTelemetryMainURL);
  EXPECT_TRUE(t->IsSetDefaultValues());
}

TEST(ZantorTelemetry, IsSetDefaultValues) {
  struct Case {
    const char* Body;
    bool Expected;
  };
  const Case cases[] = {
      {"Labels=customer-a\n", true},                 // labels play no part
      {"osversion.RaiseException=boom\n", true},     // nor do the raise texts
      {"Timer=60\nfirmparameters.Interval=600\n", true},  // written, but the defaults
      {"firmparameters.Interval=601\n", false},
      {"crashinfo.Interval=600\n", false},
      {"Enabled=0\n", false},
      {"Timer=61\n", false},
      {"MaximumRecordsForOneSend=51\n", false},
      {"RoleURL=https://other.example/\n", false},
      {"TrySendDays=15\n", false},
      {"DataPreservationDays=1\n", false},
      {"AppServerConnectionsLogMaxTimeToSave=1\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Body);
    ScopedZantorCfg cfg(std::string("[Telemetry]\n") + c.Body);
    ScopedContext context;
    const IPtr<IZtZantorTelemetryACe> t = context.Serve<TZtZantorTelemetryACe, IZtZantorTelemetryACe>();
    EXPECT_EQ(t->IsSetDefaultValues(), c.Expected);
  }
}

TEST(ZantorTelemetry, PerMeasurementKeysAndTheLogWithoutTheConnectionsLogTime) {
  ScopedZantorCfg cfg(
      "[Telemetry]\nusedsiteactions.Interval=5\nusedsiteactions.RaiseException=now\n"
      "MainURL=https://u:pw@collector.example/\nAppServerConnectionsLogMaxTimeToSave=7\n");
  ScopedContext context;
  const IPtr<IZtZantorTelemetryACe> t = context.Serve<TZtZantorTelemetryACe, IZtZantorTelemetryACe>();
  EXPECT_EQ(t->GetInterval(tmUsedSitesActions), 5);
  EXPECT_EQ(t->GetRaiseException(tmUsedSitesActions), u"now");
  EXPECT_EQ(t->GetAppServerConnectionsLogMaxTimeToSave(), 7);
  const std::vector<std::string> lines = ValueLog(t.get());
  ASSERT_EQ(lines.size(), 2u + 2 * ZtTelemetryMeasurementCount + 6);
  EXPECT_EQ(lines[0], "Enabled: Áno");
  EXPECT_EQ(lines[1], "Timer: 60");
  EXPECT_EQ(lines[2], "osversion.Interval: 600");
  EXPECT_EQ(lines[3], "osversion.RaiseException: ");
  EXPECT_EQ(lines[26], "usedsiteactions.Interval: 5");
  EXPECT_EQ(lines[27], "usedsiteactions.RaiseException: now");
  EXPECT_EQ(lines[33], "MainURL: https://u:*****@collector.example/");
  EXPECT_EQ(lines.back().rfind("Labels: ", 0), 0u);
  for (const std::string& line : lines)
    EXPECT_EQ(line.find("AppServerConnectionsLogMaxTimeToSave"), std::string::npos);
}

// ---------------------------------------------------------------------------
// AsynchronousTaskProcessing

TEST(ThreadPoolConfig, DefaultsValuesAndLog) {
  {
    ScopedZantorCfg cfg;
    ScopedContext context;
    const IPtr<IZtThreadPoolConfigACe> c = context.Serve<TZtThreadPoolConfigACe, IZtThreadPoolConfigACe>();
    EXPECT_EQ(c->GetThreadMaxAge(), 300u);
    EXPECT_EQ(c->GetThreadMainCount(), 1);
    EXPECT_EQ(c->GetThreadExecutingCount(), 1);
  }
  {
    ScopedZantorCfg cfg("[AsynchronousTaskProcessing]\nThreadMaxAge=-1\nThreadMainCount=4\nThreadExecutingCount=x\n");
    ScopedContext context;
    const IPtr<IZtThreadPoolConfigACe> c = context.Serve<TZtThreadPoolConfigACe, IZtThreadPoolConfigACe>();
    EXPECT_EQ(c->GetThreadMaxAge(), 0xFFFFFFFFu);  // kept as its unsigned pattern
    EXPECT_EQ(c->GetThreadMainCount(), 4);
    EXPECT_EQ(c->GetThreadExecutingCount(), 1);
    EXPECT_EQ(ValueLog(c.get()), (std::vector<std::string>{"ThreadMaxAge: -1", "ThreadMainCount: 4",
                                                            "ThreadExecutingCount: 1"}));
  }
}

}  // namespace
