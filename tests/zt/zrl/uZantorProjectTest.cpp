/*
 * Checks how the project extension fills two application contexts, the top one handed to the call
 * and the project one it was connected to beforehand. Recording contexts first capture the plain
 * sequence of registrations, which is compared with kTable. Real contexts, with the project one as
 * child of the top one, then show who can find which service and when the configuration file is
 * read. The last two tests interrupt the sequence and check which rows remain.
 */
#include "zt/zrl/uZantorProject.h"

#include <gtest/gtest.h>

#include <iterator>

#include "ContextServiceTestSupport.h"
#include "zt/zrl/iFreeTimerLaterACe.h"
#include "zt/zrl/iInteractiveACe.h"
#include "zt/zrl/uBuildInfoACe.h"
#include "zt/zrl/uProjectShutdownACe.h"
#include "zt/zrl/uThreadPoolConfigACe.h"
#include "zt/zrl/uZantorBIACe.h"
#include "zt/zrl/uZantorClientACe.h"
#include "zt/zrl/uZantorDataProtectionACe.h"
#include "zt/zrl/uZantorEnvACe.h"
#include "zt/zrl/uZantorScriptDebuggerACe.h"
#include "zt/zrl/uZantorServerACe.h"
#include "zt/zrl/uZantorTasksACe.h"
#include "zt/zrl/uZantorTelemetryACe.h"
#include "zt/zrl/uZantorUnusedNumbersACe.h"

namespace {

using namespace zt;
using cstest::ScopedContext;
using cstest::ScopedZantorCfg;

// A project that only answers; the extension needs no more of it.
class TQuietProject : public TInterfacedObject, public virtual IZtProject {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtProject)
  void SetErrorExitCode() override {}
  void Log(TZtFineLogLevel, StringView) override {}
  void LogFmt(TZtFineLogLevel, StringView, TZtLogArgs) override {}
  String ApplicationTitle() override { return u"test"; }
  Integer GetExitCode() override { return 0; }
  IPtr<IZtApplication> GetApplication() override { return nullptr; }
};

// The counted pointer keeps a service alive after the registering call has returned, so that its
// state can be examined.
struct TRegistration {
  std::string Context;
  TGUID IID;
  IPtr<IInterface> Service;
};

// A context that records what is registered in it and answers nothing.
class TRecordingContext : public TInterfacedObject,
                          public virtual IZtApplicationContext,
                          public virtual IZtApplicationContextInternals {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtApplicationContext, IZtApplicationContextInternals)
  TRecordingContext(std::string name, std::vector<TRegistration>& log) : fName(std::move(name)), fLog(log) {}

  // The three lookups refuse in their own ways: by exception, by False and by result code. A
  // service that searched for another one during registration would therefore find nothing.
  void GetExtension(const TGUID&, IPtr<IInterface>&) override { throw EApplicationContext(String(u"none")); }
  bool SupportsExtension(const TGUID&, IPtr<IInterface>&) override { return false; }
  HResult QueryExtension(const TGUID&, IPtr<IInterface>&) override { return E_NOINTERFACE; }
  void RegisterExtension(const TGUID& iid, IInterface* extension) override {
    // Nothing is checked for duplicates, so a service registered twice shows up as an extra entry
    // in the log.
    fLog.push_back({fName, iid, IPtr<IInterface>(extension)});
  }
  void UnregisterExtension(const TGUID&, bool) override {}
  IPtr<IZtApplicationContext> NewChildContext() override { return nullptr; }
  void CheckNotInContext(const TGUID&) override {}

 private:
  std::string fName;
  // Both contexts append to the same vector, which keeps the order across them. It belongs to the
  // test and must outlive the contexts.
  std::vector<TRegistration>& fLog;
};

// A null context leaves the extension unconnected. Otherwise the connection has to be made before
// the services are registered, because some of them go into the project context.
IPtr<IZtProjectExtension> NewExtension(IZtApplicationContext* projectContext) {
  IPtr<IZtProjectExtension> ext(static_cast<IZtProjectExtension*>(NewObject<TZtZantorProject>()));
  if (projectContext) IntfCast<IZtAppContext2>(ext)->ConnectToAppContext(projectContext);
  return ext;
}

// Callers pass get() of the returned temporary, which lives to the end of the full expression and
// so for the whole registering call.
IPtr<IZtProject> NewProject() { return IPtr<IZtProject>(static_cast<IZtProject*>(NewObject<TQuietProject>())); }

// The fourteen services in their order: the interface, the context and
// whether the service is a section service (made with its defaults).
struct TRow {
  TGUID IID;
  const char* Context;
  // Used only to label failures; the comparison rests on IID and Context.
  const char* Name;
};
// The row numbers in the later tests count from 1, so row 5 is kTable[4], the server settings.
// Rows 8, 10, 11 and 12 belong to the project context, the other ten to the top one.
const TRow kTable[] = {
    {IZtZantorEnvACe::IID, "top", "environment"},
    {IZtZantorClientACe::IID, "top", "client settings"},
    {IZtInteractiveACe::IID, "top", "interactive mode"},
    {IZtFreeTimerLaterACe::IID, "top", "deferred timer release"},
    {IZtZantorServerACe::IID, "top", "Server"},
    {IZtZantorBIACe::IID, "top", "VeltoBI"},
    {IZtZantorScriptDebuggerACe::IID, "top", "ScriptDebugger"},
    {IZtZantorUnusedNumbersACe::IID, "project", "UnusedNumbers"},
    {IZtBuildInfoACe::IID, "top", "build information"},
    {IZtProjectShutdownACe::IID, "project", "shutdown flag"},
    {IZtZantorDataProtectionACe::IID, "project", "DataProtection"},
    {IZtZantorTasksACe::IID, "project", "Tasks"},
    {IZtZantorTelemetryACe::IID, "top", "Telemetry"},
    {IZtThreadPoolConfigACe::IID, "top", "AsynchronousTaskProcessing"},
};

TEST(ZantorProject, RegistersTheFourteenServicesInOrderUninitialisedAndUnloaded) {
  std::vector<TRegistration> log;
  IPtr<IZtApplicationContext> top(static_cast<IZtApplicationContext*>(NewObject<TRecordingContext>("top", log)));
  IPtr<IZtApplicationContext> project(
      static_cast<IZtApplicationContext*>(NewObject<TRecordingContext>("project", log)));
  const IPtr<IZtProjectExtension> ext = NewExtension(project.get());
  ext->RegisterAplicationContextExtensions(NewProject().get(), top.get());

  // Fatal on a different size, since the loop uses the log's index on kTable and a longer log
  // would read past its end.
  ASSERT_EQ(log.size(), std::size(kTable));
  for (size_t i = 0; i < log.size(); ++i) {
    SCOPED_TRACE(kTable[i].Name);
    EXPECT_EQ(log[i].IID, kTable[i].IID);
    EXPECT_EQ(log[i].Context, kTable[i].Context);
    const IPtr<IZtApplicationContextExtensionInternals> internals =
        IntfCast<IZtApplicationContextExtensionInternals>(log[i].Service);
    EXPECT_FALSE(internals->GetInitialized());
    IPtr<IZtCfgSectionACe> section;
    // Only services that offer the section interface have a configuration to load; the others skip
    // this check.
    if (Supports(log[i].Service, section)) {
      // Loaded is asked of the implementing class, so the interface pointer is cast back to it.
      auto* object = dynamic_cast<TZtConfigSectionACe*>(section.get());
      ASSERT_NE(object, nullptr);
      EXPECT_FALSE(object->Loaded());
    }
  }
  // Dispose what the recording kept, as a context would.
  for (TRegistration& r : log) {
    IPtr<IZtDisposable> d;
    if (Supports(r.Service, d)) d->Dispose();
  }
}

TEST(ZantorProject, ServicesAnswerFromTheirContextsAndReadTheFileOnlyWhenAsked) {
  ScopedZantorCfg cfg;  // no file while the services are registered
  ScopedContext top;
  // As a child of top, this context also answers for services registered there, while top does not
  // see what is registered here.
  ScopedContext project(top.get());
  const IPtr<IZtProjectExtension> ext = NewExtension(project.get());
  ext->RegisterAplicationContextExtensions(NewProject().get(), top.get());
  // Written only after registration. Had the client settings been loaded earlier, ScaleUI would
  // still have its default of True below.
  cfg.Write("[Client]\nScaleUI=0\n[Tasks]\nURL=https://tasks.example/\n");

  const IPtr<IZtZantorClientACe> fromTop = ContextQuery<IZtZantorClientACe>(top.get());
  const IPtr<IZtZantorClientACe> fromProject = ContextQuery<IZtZantorClientACe>(project.get());
  ASSERT_TRUE(fromTop);
  // The child hands out the parent's own object, not a second instance.
  EXPECT_EQ(fromTop.get(), fromProject.get());
  EXPECT_FALSE(fromProject->GetScaleUI());  // the file written after registration
  EXPECT_FALSE(ContextQuery<IZtZantorTasksACe>(top.get()));
  const IPtr<IZtZantorTasksACe> tasks = ContextQuery<IZtZantorTasksACe>(project.get());
  ASSERT_TRUE(tasks);
  EXPECT_EQ(tasks->GetURL(), u"https://tasks.example/");
  for (const TRow& row : kTable) {
    SCOPED_TRACE(row.Name);
    IPtr<IInterface> service;
    EXPECT_EQ(project->QueryExtension(row.IID, service), S_OK);
    // Compares two truth values: top must find the rows marked "top" and must fail on the four
    // project rows.
    EXPECT_EQ(top->QueryExtension(row.IID, service) == S_OK, std::string(row.Context) == "top");
  }
  // The services work together: VeltoBI in the top context finds the
  // client settings beside it.
  EXPECT_EQ(ContextQuery<IZtZantorBIACe>(project.get())->GetServer(), u"http://localhost:8081/");
  EXPECT_TRUE(ContextQuery<IZtInteractiveACe>(project.get())->GetIsInteractive());
}

TEST(ZantorProject, ARowRegisteredTwiceEndsTheStepAndKeepsTheEarlierRows) {
  ScopedContext top;
  ScopedContext project(top.get());
  // Taking the place of row 6 makes the sixth registration raise. Rows 1 to 5 are already in and
  // are not rolled back.
  top.Serve<TZtZantorBIACE, IZtZantorBIACe>();  // row 6 is taken
  const IPtr<IZtProjectExtension> ext = NewExtension(project.get());
  EXPECT_THROW(ext->RegisterAplicationContextExtensions(NewProject().get(), top.get()), EApplicationContext);
  IPtr<IInterface> service;
  EXPECT_EQ(top->QueryExtension(IZtZantorServerACe::IID, service), S_OK);             // row 5
  // Row 7 would go to the top context and row 8 to the project one, so these two checks show that
  // the step went no further in either.
  EXPECT_NE(top->QueryExtension(IZtZantorScriptDebuggerACe::IID, service), S_OK);     // row 7
  EXPECT_NE(project->QueryExtension(IZtZantorUnusedNumbersACe::IID, service), S_OK);  // row 8
}

TEST(ZantorProject, WithoutItsContextTheStepStopsAtTheFirstProjectRow) {
  ScopedContext top;
  // Never connected to a project context. Rows 1 to 7 need only the top context given to the call,
  // so the lack is first noticed at row 8.
  const IPtr<IZtProjectExtension> ext = NewExtension(nullptr);
  try {
    ext->RegisterAplicationContextExtensions(NewProject().get(), top.get());
    FAIL() << "registered";
  } catch (const EProjectException& e) {
    EXPECT_EQ(e.Message(), u"Aplikačný kontext nie je k dispozícii!");
  }
  IPtr<IInterface> service;
  EXPECT_EQ(top->QueryExtension(IZtZantorScriptDebuggerACe::IID, service), S_OK);  // row 7
  // Row 9 belongs to the top context and could have been registered; its absence shows that the
  // step ends at row 8 and does not skip it.
  EXPECT_NE(top->QueryExtension(IZtBuildInfoACe::IID, service), S_OK);            // row 9
}

}  // namespace
