/*
 * Runs a DLL project through attach and detach with fake extensions and a fake style service, and
 * checks the order of their calls. The fakes append short texts such as "a.prepare" to one shared
 * log, which the tests compare with a plain vector of strings. RunApp takes a factory function and
 * a callback variable; the tests then call that variable with the detach reason, as a loader
 * would. The fixture empties the logs and the failure switch before a test, and inside a test the
 * log is cleared by hand between phases.
 */
#include "zt/zrl/uDLLProject.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "zt/zcl/iVeltoStylesACe.h"
#include "zt/zrl/uAppContext.h"
#include "zt/zrl/uProjectExtension.h"

namespace {

using namespace zt;

// Global because RunApp creates the project through a plain function without parameters, which
// leaves no way to hand a recorder in.
std::vector<std::string> gProjectCalls;

// With failAtPreparation the extension throws only after it has logged, so a broken preparation
// still leaves its entry.
class TRecordingExtension : public TZtProjectExtension {
 public:
  explicit TRecordingExtension(std::string name, bool failAtPreparation = false)
      : fName(std::move(name)), fFail(failAtPreparation) {}

 protected:
  void DoRegisterAplicationContextExtensions(IZtProject*, IZtApplicationContext*) override {
    gProjectCalls.push_back(fName + ".register");
  }
  void DoRunPreparation(IZtProject*) override {
    gProjectCalls.push_back(fName + ".prepare");
    if (fFail) throw EProjectException(u"broken extension");
  }
  void DoDispose() override { gProjectCalls.push_back(fName + ".dispose"); }

 private:
  std::string fName;
  bool fFail;
};

// Read while the project adds its extensions, so it has to be set before RunApp.
bool gFailSecond = false;

class TTestProject : public TZtDLLProject {
 protected:
  String GetProjectName() override { return u"Project test"; }
  void AddProjectExtensions(IZtProjectExtensionsInternals* list) override {
    // The temporary pointer lets go at the end of the statement; the extension lives on only
    // through the reference the list takes.
    list->RegisterExtension(IPtr<IZtProjectExtension>(NewObject<TRecordingExtension>("a")).get());
    list->RegisterExtension(IPtr<IZtProjectExtension>(NewObject<TRecordingExtension>("b", gFailSecond)).get());
  }
  void DoFinalize() override { gProjectCalls.push_back("finalize"); }
  IPtr<IZtApplication> NewApplication() override { return IPtr<IZtApplication>(NewObject<TZtDLLApplication>()); }
};

TZtDLLProject* NewTestProject() { return NewObject<TTestProject>(); }

// Stands for the callback that was installed before the project took over, and shows which reasons
// are still passed on to it.
std::vector<Integer> gPreviousReasons;
void PreviousProc(Integer reason) { gPreviousReasons.push_back(reason); }

class DLLProject : public ::testing::Test {
 protected:
  void SetUp() override {
    gProjectCalls.clear();
    gPreviousReasons.clear();
    gFailSecond = false;
  }
};

TEST_F(DLLProject, AttachAndDetachRunThePhasesInOrder) {
  // The variable goes in holding PreviousProc and comes back holding the project's callback, which
  // is why the test can send the detach through it below.
  TDLLProc proc = PreviousProc;
  TZtDLLProject::RunApp(NewTestProject, proc);
  ASSERT_TRUE(TZtDLLProject::RunningProject());
  // The phases run across the whole list: both registrations come before the first preparation,
  // not extension by extension.
  EXPECT_EQ(gProjectCalls, (std::vector<std::string>{"a.register", "b.register", "a.prepare", "b.prepare"}));
  EXPECT_EQ(gPreviousReasons, std::vector<Integer>{DLL_PROCESS_ATTACH});

  gProjectCalls.clear();
  proc(DLL_PROCESS_DETACH);
  EXPECT_FALSE(TZtDLLProject::RunningProject());
  // Destroying an extension disposes it once more (harmless by contract).
  ASSERT_GE(gProjectCalls.size(), 3u);
  // Only the first three entries are compared, since destruction may add further dispose entries.
  // Finalizing comes before the extensions go, and these are disposed in the order of their
  // registration.
  EXPECT_EQ(std::vector<std::string>(gProjectCalls.begin(), gProjectCalls.begin() + 3),
            (std::vector<std::string>{"finalize", "a.dispose", "b.dispose"}));
  EXPECT_EQ(gPreviousReasons, (std::vector<Integer>{DLL_PROCESS_ATTACH, DLL_PROCESS_DETACH}));
}

TEST_F(DLLProject, AFailingExtensionEndsTheAttachAndDisposesTheProject) {
  gFailSecond = true;
  TDLLProc proc = PreviousProc;
  EXPECT_THROW(TZtDLLProject::RunApp(NewTestProject, proc), EProjectException);
  // The exception leaves RunApp, but no half-attached project may stay behind as the running one.
  EXPECT_FALSE(TZtDLLProject::RunningProject());
  // The extension whose preparation failed is disposed as well, and as the last of the list.
  EXPECT_EQ(gProjectCalls.back(), "b.dispose");
  // The previous callback still heard of the attach; a detach is harmless.
  EXPECT_EQ(gPreviousReasons, std::vector<Integer>{DLL_PROCESS_ATTACH});
  gProjectCalls.clear();
  proc(DLL_PROCESS_DETACH);
  // An empty log shows that the late detach neither finalizes nor disposes a second time.
  EXPECT_TRUE(gProjectCalls.empty());
}

// Every phase of the extension list that takes a project refuses none, with
// or without extensions, before it logs or calls anything.
TEST_F(DLLProject, ThePhasesOfTheListRefuseAMissingProject) {
  const IPtr<IZtApplicationContext> context = ZtNewApplicationContext(nullptr);
  for (bool withExtension : {false, true}) {
    SCOPED_TRACE(withExtension);
    IPtr<IZtProjectExtensions> list(NewObject<TZtProjectExtensions>());
    // The context is a real one, so the project is the only thing missing and the message checked
    // below can have no other cause.
    IntfCast<IZtAppContext2>(list)->ConnectToAppContext(context.get());
    if (withExtension)
      IntfCast<IZtProjectExtensionsInternals>(list)->RegisterExtension(
          IPtr<IZtProjectExtension>(NewObject<TRecordingExtension>("a")).get());
    bool handled = false;
    const std::function<void()> phases[] = {
        [&] { list->RegisterAplicationContextExtensions(nullptr, context.get()); },
        [&] { list->InitializeAplicationContextExtensions(nullptr, context.get()); },
        [&] { list->RunPreparation(nullptr); },
        [&] { list->OnAbort(nullptr); },
        [&] { list->DisconnectedFromServer(nullptr, handled); },
        [&] { list->AfterLogin(nullptr, true); },
        [&] { list->CheckActiveCodePage(nullptr); },
        [&] { list->UpdateConfiguration(nullptr); },
        [&] { list->SetNonInteractiveMode(nullptr, true); },
        [&] { list->Stop(nullptr); },
    };
    for (const auto& phase : phases) {
      try {
        phase();
        // A non-fatal failure, so that one run reports all the phases that accept a missing
        // project.
        ADD_FAILURE() << "a phase ran without a project";
      } catch (const EProjectException& e) {
        EXPECT_EQ(e.Message(), u"Project cannot be nil!");
      }
    }
    // Must be checked before the disposal, which itself logs "a.dispose" in the second pass.
    EXPECT_TRUE(gProjectCalls.empty());
    IntfCast<IZtDisposable>(list)->Dispose();
    gProjectCalls.clear();
  }
  // The context goes last, after both lists that were connected to it.
  IntfCast<IZtDisposable>(context)->Dispose();
}

TEST_F(DLLProject, TheApplicationObjectOnlyInitialisesAndRuns) {
  IPtr<IZtApplication> app(NewObject<TZtDLLApplication>());
  app->Initialize();
  app->Run();
  try {
    app->GetTitle();
    FAIL() << "no exception";
  } catch (const ENotImplmented& e) {
    EXPECT_EQ(e.Message(), u"Method not implemented in DLLApplication");
  }
}

// A style service that records what the project asks of it.
class TRecordingStyles : public TZtApplicationContextExtension, public virtual IZtVeltoStyleManagerACe {
 public:
  ZT_INTERFACE_TABLE(TZtApplicationContextExtension, IZtVeltoStyleManagerACe)
  explicit TRecordingStyles(bool fail) : fFail(fail) {}
  void SetStyleFromRegistry(TSelectedStyle defaultStyle) override {
    // The style is logged as its enum number and before the throw, so a failing load leaves the
    // same "style 2" as a successful one.
    gProjectCalls.push_back("style " + std::to_string(int(defaultStyle)));
    if (fFail) throw ECannotLoadVSF(u"no style file");
  }
  void SetSystemStyle(bool) override {}
  void SetVeltoStyle() override {}
  vcl::TColor GetVELTOColor(StringView) override { return 0; }
  TSelectedStyle GetSelectedStyle() override { return ssVelto; }
  void SetSelectedStyle(Integer, TSelectedStyle) override {}
  void SaveSelectedStyleToRegistry() override {}
  void SaveStyleToRegistry(TSelectedStyle) override {}
  void ReloadColorForVeltoStyle(Integer) override {}
  void ReloadColorAndBitmapsForVeltoStyle(Integer) override {}

 private:
  bool fFail;
};

// Registers the recording style service in the project context.
class TStyleExtension : public TZtProjectExtension {
 public:
  explicit TStyleExtension(bool fail) : fFail(fail) {}

 protected:
  void DoRegisterAplicationContextExtensions(IZtProject*, IZtApplicationContext*) override {
    // The cast selects the interface that belongs to the IID; the service is looked up by that id,
    // so the two have to match.
    IntfCast<IZtApplicationContextInternals>(GetAppContext())
        ->RegisterExtension(IZtVeltoStyleManagerACe::IID,
                            static_cast<IZtVeltoStyleManagerACe*>(NewObject<TRecordingStyles>(fFail)));
  }

 private:
  bool fFail;
};

class TStyledProject : public TZtDLLProject {
 public:
  // Set in the constructor because the flag must be in place before ProcessAttach decides about
  // the style.
  TStyledProject(bool fail, bool internalOLE) : fFail(fail) { fIsInternalOLE = internalOLE; }

 protected:
  String GetProjectName() override { return u"Project test"; }
  void AddProjectExtensions(IZtProjectExtensionsInternals* list) override {
    list->RegisterExtension(IPtr<IZtProjectExtension>(NewObject<TStyleExtension>(fFail)).get());
  }
  IPtr<IZtApplication> NewApplication() override { return IPtr<IZtApplication>(NewObject<TZtDLLApplication>()); }

 private:
  bool fFail;
};

TEST_F(DLLProject, TheProjectAppliesTheStoredStyleAndIgnoresItsFailure) {
  const struct {
    bool Fail, InternalOLE;
    std::vector<std::string> Calls;
  } cases[] = {
      {false, false, {"style 2"}},
      {true, false, {"style 2"}},  // the attach goes on
      {false, true, {}},           // an in-process server leaves the style alone
  };
  for (const auto& c : cases) {
    gProjectCalls.clear();
    // Attached directly instead of through RunApp, so no detach callback follows and the loop has
    // to dispose the project itself.
    IPtr<IZtDLLProject> project(NewObject<TStyledProject>(c.Fail, c.InternalOLE));
    project->ProcessAttach();
    EXPECT_EQ(gProjectCalls, c.Calls) << c.Fail << c.InternalOLE;
    IntfCast<IZtDisposable>(project)->Dispose();
  }
}

}  // namespace
