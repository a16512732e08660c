#include "zt/zcl/uGUIProject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>

#include "TestSupport.h"
#include "platform/vcl/VclDialogs.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclResponder.h"
#include "zt/zrl/uInteractiveACe.h"

#include "zt/zcl/iImageListACe.h"
#include "zt/zcl/iVeltoStylesACe.h"
#include "zt/zcl/iZRLStyle.h"
#include "zt/zcl/uGUIServicesACe.h"
#include "zt/zcl/uMessageBoxWhenErrorProject.h"
#include "zt/zcl/uWaitWin.h"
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
  // The image-list registry and the style service answer from the top
  // context, and the stored style (the own style) is applied.
  const IPtr<IZtImageListACe> imageLists = ContextQuery<IZtImageListACe>(top.get());
  ASSERT_TRUE(imageLists);
  EXPECT_EQ(imageLists->ImageListCount(), 58);
  const IPtr<IZtVeltoStyleManagerACe> styles = ContextQuery<IZtVeltoStyleManagerACe>(top.get());
  ASSERT_TRUE(styles);
  EXPECT_EQ(styles->GetSelectedStyle(), ssVelto);
  EXPECT_TRUE(vcl::TStyleManager::IsCustomStyleActive());
  EXPECT_NE(styles->GetVELTOColor(u"qcl_PanelColorDefault"), 0xFFFFFFu);
  EXPECT_THROW(styles->GetVELTOColor(u"qcl_NoSuchColour"), EZtVELTOColorNotDefined);
  // The project context reaches them too (controls ask the style context).
  EXPECT_EQ(ContextQuery<IZtVeltoStyleManagerACe>(own.get()).get(), styles.get());
  IPtr<IZtThreadPoolACe> pool = ContextQuery<IZtThreadPoolACe>(top.get());
  EXPECT_TRUE(pool);
  EXPECT_FALSE(ContextQuery<IZtGUIServicesACe>(top.get()));
  IPtr<IZtGUIServicesACe> services = ContextQuery<IZtGUIServicesACe>(own.get());
  ASSERT_TRUE(services);
  EXPECT_TRUE(services->GetDialogServices());  // given at run preparation
  EXPECT_FALSE(services->AdjustControlsNeeded());
  EXPECT_EQ(ZtStyleContext().get(), own.get());
  // The attaching thread's wait windows reach the task bar and let forms paint.
  EXPECT_TRUE(ThreadWaitWinManager().ProcessFormsMessages());
  EXPECT_EQ(ThreadWaitWinManager().WinTaskBarACe().get(), ContextQuery<IZtWinTaskBarACe>(top.get()).get());

  IntfCast<IZtDisposable>(project)->Dispose();
  EXPECT_FALSE(ThreadWaitWinManager().WinTaskBarACe());
  ThreadWaitWinManager().SetProcessFormsMessages(false);
  // The extension shut the pool down and the registrations go with the
  // test's top context entries.
  auto internals = IntfCast<IZtApplicationContextInternals>(top);
  internals->UnregisterExtension(IZtWinTaskBarACe::IID, true);
  internals->UnregisterExtension(IZtThreadPoolACe::IID, true);
  internals->UnregisterExtension(IZtVeltoStyleManagerACe::IID, true);
  internals->UnregisterExtension(IZtImageListACe::IID, true);
  ZtSetStyleContext(nullptr);
  EXPECT_FALSE(vcl::TStyleManager::IsCustomStyleActive());
  vcl::TStyleManager::Reset();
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

namespace {

using namespace zt;

// The window kernel is the default display of the framework's modal forms
// and messages: a form of the kernel runs its modal loop on the main thread
// (also for a worker that asks), anything else is refused, and a window
// that cannot be shown is refused with the framework's error.
class GuiModalDisplay : public ::testing::Test {
 protected:
  void SetUp() override { vcl::UseHeadlessBackend(); }
  void TearDown() override {
    Responder.Uninstall();
    vcl::SetInteractiveCheck(OldCheck);
  }
  void Interactive(bool on) {
    vcl::SetInteractiveCheck([on] { return on; });
  }
  std::function<bool()> OldCheck = vcl::InteractiveCheck();
  vcl::TScriptedResponder Responder;
};

TEST_F(GuiModalDisplay, KernelFormsAndMessagesGoThroughTheModalLoop) {
  Interactive(true);
  std::unique_ptr<vcl::TForm, void (*)(vcl::TForm*)> form(rtl::NewObject<vcl::TForm>(nullptr),
                                                           [](vcl::TForm* f) { rtl::FreeObject(f); });
  form->SetName(u"Settings");
  form->SetCaption(u"Nastavenie");
  Responder.Expect(u"Settings").Close().Expect(u"Otázka").Answer(vcl::IDNO).Expect(u"Správa").Key(u"Enter");
  Responder.Install();
  EXPECT_EQ(ZtRunModalForm(form.get(), nullptr), vcl::mrCancel);
  // A worker's message waits for the main thread, which pumps meanwhile.
  std::atomic<bool> done{false};
  Integer answer = 0;
  std::thread worker([&] {
    answer = ZtMessageDialog(u"Otázka", u"Pokračovať?", mdConfirm, mdbYesNo, 0, {}, nullptr, false, 0);
    ZtNotifyMessage(u"Správa", u"Hotovo", mdInformation, nullptr, false, 0);
    done = true;
    vcl::PostThreadMessage(vcl::WM_NULL, 0, 0);
  });
  EXPECT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return done.load(); }, 20000));
  worker.join();
  EXPECT_EQ(answer, vcl::IDNO);
  EXPECT_TRUE(Responder.Finished());
  // What is not a window of the kernel cannot be shown.
  TObject plain;
  EXPECT_THROW(ZtRunModalForm(&plain, nullptr), EZtCannotShowWindow);
}

TEST_F(GuiModalDisplay, AScriptNamedByTheEnvironmentAnswersWhenNoResponderIsSet) {
  Interactive(true);
  std::unique_ptr<vcl::TForm, void (*)(vcl::TForm*)> form(rtl::NewObject<vcl::TForm>(nullptr),
                                                           [](vcl::TForm* f) { rtl::FreeObject(f); });
  form->SetCaption(u"Nastavenie");
  auto* edit = new vcl::TEdit(form.get());
  edit->SetName(u"Name");
  edit->SetParent(form.get());
  auto* ok = new vcl::TButton(form.get());
  ok->SetParent(form.get());
  ok->SetTop(40);
  ok->SetDefault(true);
  ok->SetModalResult(vcl::mrOk);
  const std::string file = testing::TempDir() + "gui_responder_script.txt";
  std::ofstream(file) << "# the settings\nexpect Nastavenie\nset Name Ján\nkey Enter\n";
  ::setenv("PLAVEX_RESPONDER_SCRIPT", file.c_str(), 1);
  struct TClear {
    ~TClear() {
      ::unsetenv("PLAVEX_RESPONDER_SCRIPT");
      vcl::SetModalResponder(nullptr);
    }
  } clear;
  EXPECT_EQ(ZtRunModalForm(form.get(), nullptr), vcl::mrOk);
  EXPECT_EQ(edit->Text(), u"Ján");
  // A script that cannot be read is the caller's error.
  vcl::SetModalResponder(nullptr);
  std::ofstream(file) << "wave Name\n";
  EXPECT_THROW(ZtRunModalForm(form.get(), nullptr), vcl::EResponderError);
}

TEST_F(GuiModalDisplay, WindowsThatCannotBeShownAreRefusedWithTheFrameworksError) {
  std::unique_ptr<vcl::TForm, void (*)(vcl::TForm*)> form(rtl::NewObject<vcl::TForm>(nullptr),
                                                           [](vcl::TForm* f) { rtl::FreeObject(f); });
  form->SetCaption(u"Nastavenie");
  Interactive(true);  // but headless, and nothing answers
  try {
    ZtRunModalForm(form.get(), nullptr);
    ADD_FAILURE() << "not refused";
  } catch (const ECannotShowWindow& e) {
    EXPECT_EQ(U8(e.Message()), "Okno Nastavenie (TForm) nie je možné modálne zobraziť");
  }
  Interactive(false);
  Responder.Key(u"Esc");
  Responder.Install();
  EXPECT_THROW(form->ShowModal(), ECannotShowWindow);
  try {
    ZtMessageDialog(u"Otázka", u"Text", mdConfirm, mdbYesNo, 0, {}, nullptr, false, 0);
    ADD_FAILURE() << "not refused";
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(U8(e.Message()), "Okno Otázka: Text\r\n nie je možné modálne zobraziť");
  }
  EXPECT_FALSE(Responder.Finished());
}

}  // namespace

namespace {

TEST(GUIProject, TheClassGridTableMustListItsRowsInOrder) {
  struct TCase {
    std::vector<Integer> FirstFields;
    bool Valid;
  };
  const TCase cases[] = {{{}, true}, {{0}, true}, {{0, 1, 2, 3}, true}, {{1}, false}, {{0, 2, 1}, false},
                         {{0, 1, 1}, false}};
  for (const TCase& c : cases) {
    if (c.Valid) {
      EXPECT_NO_THROW(ZtCheckClassesGridGuidsOrder(c.FirstFields)) << c.FirstFields.size();
    } else {
      const String text = AssertionText([&] { ZtCheckClassesGridGuidsOrder(c.FirstFields); });
      EXPECT_NE(text.find(u"Invalid order in aClassesGridGuids"), String::npos) << rtl::StringToUtf8(text);
    }
  }
  // A broken table stops the attach.
  static const Integer broken[] = {0, 2};
  ZtSetClassesGridGuidsOrder(broken);
  IPtr<IZtDLLProject> project(NewObject<TGUIOnlyProject>());
  EXPECT_THROW(project->ProcessAttach(), EAssertionFailed);
  ZtSetClassesGridGuidsOrder({});
  IntfCast<IZtDisposable>(project)->Dispose();
  const IPtr<IZtApplicationContext> top = ZtTopContext();
  auto internals = IntfCast<IZtApplicationContextInternals>(top);
  internals->UnregisterExtension(IZtWinTaskBarACe::IID, true);
  internals->UnregisterExtension(IZtThreadPoolACe::IID, true);
  internals->UnregisterExtension(IZtVeltoStyleManagerACe::IID, true);
  internals->UnregisterExtension(IZtImageListACe::IID, true);
  ZtSetStyleContext(nullptr);
  vcl::TStyleManager::Reset();
  ThreadWaitWinManager().SetWinTaskBarACe(nullptr);
  ThreadWaitWinManager().SetProcessFormsMessages(false);
}

}  // namespace
