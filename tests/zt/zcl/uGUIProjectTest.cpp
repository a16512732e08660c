#include "zt/zcl/uGUIProject.h"

#include <gtest/gtest.h>

#include "zt/zcl/iZRLStyle.h"
#include "zt/zcl/uGUIServicesACe.h"
#include "zt/zcl/uMessageBoxWhenErrorProject.h"
#include "zt/zcl/uWinTaskBarACe.h"
#include "zt/zrl/iThreadPoolACe.h"
#include "zt/zrl/uDLLProject.h"
#include "zt/zrl/uFunc.h"

namespace {

using namespace zt;

// A project with only the GUI extension; it leaves the top context alone
// at its end, so the other tests keep theirs.
class TGUIOnlyProject : public TZtDLLProject {
 protected:
  String GetProjectName() override { return u"GUI test"; }
  void AddProjectExtensions(IZtProjectExtensionsInternals* list) override {
    list->RegisterExtension(IPtr<IZtProjectExtension>(NewObject<TZtGUIProject>()).get());
  }
  IPtr<IZtApplication> NewApplication() override { return IPtr<IZtApplication>(NewObject<TZtDLLApplication>()); }
};

TEST(GUIProject, ServicesLandInTheirContexts) {
  IPtr<IZtDLLProject> project(NewObject<TGUIOnlyProject>());
  project->ProcessAttach();
  const IPtr<IZtApplicationContext> top = ZtTopContext();
  const IPtr<IZtApplicationContext> own = IntfCast<IZtAppContext>(project)->GetAppContext();

  EXPECT_TRUE(ContextQuery<IZtWinTaskBarACe>(top.get()));
  IPtr<IZtThreadPoolACe> pool = ContextQuery<IZtThreadPoolACe>(top.get());
  EXPECT_TRUE(pool);
  EXPECT_FALSE(ContextQuery<IZtGUIServicesACe>(top.get()));
  IPtr<IZtGUIServicesACe> services = ContextQuery<IZtGUIServicesACe>(own.get());
  ASSERT_TRUE(services);
  EXPECT_TRUE(services->GetDialogServices());  // given at run preparation
  EXPECT_FALSE(services->AdjustControlsNeeded());
  EXPECT_EQ(ZtStyleContext().get(), own.get());

  IntfCast<IZtDisposable>(project)->Dispose();
  // The extension shut the pool down and the registrations go with the
  // test's top context entries.
  auto internals = IntfCast<IZtApplicationContextInternals>(top);
  internals->UnregisterExtension(IZtWinTaskBarACe::IID, true);
  internals->UnregisterExtension(IZtThreadPoolACe::IID, true);
  ZtSetStyleContext(nullptr);
}

TEST(GUIProject, TaskBarWithoutAnObjectReportsFalse) {
  const struct {
    TZtTaskBarProgressState state;
    Cardinal flag;
  } flags[] = {{tbpsNone, 0}, {tbpsIndeterminate, 1}, {tbpsNormal, 2}, {tbpsError, 4}, {tbpsPaused, 8}};
  for (const auto& f : flags) EXPECT_EQ(ZtTaskBarProgressFlag(f.state), f.flag);
  IPtr<IZtWinTaskBarACe> taskBar(NewObject<TZtWinTaskBarACe>());
  EXPECT_FALSE(taskBar->SetProgressValue(1, 1, 2));
  EXPECT_FALSE(taskBar->SetProgressState(1, tbpsError));
  EXPECT_FALSE(taskBar->AddTab(1));
  taskBar->SetProgressValueAll(1, 2);  // does nothing
}

TEST(GUIProject, ControlsAreAdjustedForEnglishAndGermanOnly) {
  EXPECT_TRUE(ZtAdjustControlsNeededFor(u"en"));
  EXPECT_TRUE(ZtAdjustControlsNeededFor(u"de"));
  EXPECT_FALSE(ZtAdjustControlsNeededFor(u"cs"));
  EXPECT_FALSE(ZtAdjustControlsNeededFor(u"sk"));
}

}  // namespace
