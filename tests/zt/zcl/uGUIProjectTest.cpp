#include "zt/zcl/uGUIProject.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>

#include "TestSupport.h"
#include "platform/classes/ClassesThread.h"
#include "platform/vcl/VclDialogs.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclResponder.h"
#include "platform/vcl/VclXcb.h"
#include "platform/vcl/VclXvfbSupport.h"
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
#include "zt/zcl/uZCLFileDialogs.h"
#include "zt/zcl/uZRLMessageBox.h"
#include "base/objrepos/fFileSelectionDialog.h"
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
    // The worker asks once the main thread runs its loop (before that, the
    // box is refused at once: nothing would show it).
    while (!vcl::MainThreadRunsLoop()) std::this_thread::yield();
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
      ZtAllowResponderScript(false);
      vcl::SetModalResponder(nullptr);
    }
  } clear;
  // Only once the host allowed it: before, nothing answers and the window
  // is refused.
  EXPECT_THROW(ZtRunModalForm(form.get(), nullptr), ECannotShowWindow);
  EXPECT_EQ(vcl::ModalResponder(), nullptr);
  ZtAllowResponderScript(true);
  EXPECT_EQ(ZtRunModalForm(form.get(), nullptr), vcl::mrOk);
  EXPECT_EQ(edit->Text(), u"Ján");
  EXPECT_NE(vcl::ModalResponder(), nullptr);
  // Taking the permission back drops the script at the next window.
  ZtAllowResponderScript(false);
  EXPECT_THROW(ZtRunModalForm(form.get(), nullptr), ECannotShowWindow);
  EXPECT_EQ(vcl::ModalResponder(), nullptr);
  // A script that cannot be read is the caller's error.
  ZtAllowResponderScript(true);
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

namespace {

using namespace zt;
using TThreadClock = std::chrono::steady_clock;

// A person at the screen: answers the innermost modal window only after
// the main thread's timer has ticked a few times while it was up, so that
// an answer proves the main thread went on with its own work meanwhile.
class TPatientPerson : public vcl::TModalResponder {
 public:
  std::atomic<int> Ticks{0};
  Integer Answer = vcl::mrOk;
  std::vector<String> Seen;
  bool OnMain = true;
  int TicksWhileUp = 0;

  // The next window is a new one (a new form may take a freed one's place).
  void Expect(Integer answer) {
    Answer = answer;
    TicksWhileUp = 0;
    fForm = nullptr;
  }

  void Respond(vcl::TCustomForm* form) override {
    if (fForm != form) {
      fForm = form;
      fTicksAtShow = Ticks.load();
      Seen.push_back(form->Caption());
      OnMain = OnMain && vcl::IsMainThread();
    }
    if (Ticks.load() - fTicksAtShow < 3) {
      vcl::WaitMessage(20);
      return;
    }
    TicksWhileUp = Ticks.load() - fTicksAtShow;
    form->SetModalResult(Answer);
  }

 private:
  vcl::TCustomForm* fForm = nullptr;
  int fTicksAtShow = 0;
};

// Every road by which the framework shows a window, asked for on a worker
// thread: message boxes (the framework's form and the plain box), a
// question, a modal dialog, the file picker, the save dialog and the folder
// browser. The refusal names the window as the road names it.
class GuiThreadWindows : public ::testing::Test {
 protected:
  struct TRoad {
    const char* Name;
    std::function<Integer()> Ask;  // the answer; a refusal raises
    String Window;                  // the window's name in a refusal
  };
  // What one ask from a worker thread came to.
  struct TOutcome {
    Integer Answer = -1;
    String Refusal;
    long Ms = 0;
  };

  void SetUp() override {
    vcl::UseHeadlessBackend();
    fForm->SetName(u"Settings");
    fForm->SetCaption(u"Nastavenie");
    fDir = testing::TempDir() + "gui_thread_picker";
    std::filesystem::create_directories(fDir);
    std::ofstream(fDir + "/vypis.csv") << "x";
  }
  void TearDown() override {
    vcl::SetModalResponder(nullptr);
    vcl::SetInteractiveCheck(fOldCheck);
    ZtSetShowModalHook(nullptr);
    std::filesystem::remove_all(fDir);
  }
  void Interactive(bool on) {
    vcl::SetInteractiveCheck([on] { return on; });
  }

  std::vector<TRoad> Roads() {
    const String folder = rtl::Utf8ToString(fDir);
    return {
        {"message box",
         [] { return ZtMessageDialog(u"Správa", u"Hotovo", mdInformation, mdbOk, 0, {}, nullptr, false, 0); },
         u"Správa: Hotovo\r\n"},
        {"plain box",
         [] { return ZRLMessageBox::Show(u"Hlásenie", u"Uložené", mdInformation, mdbOk, 0, {}, false, nullptr); },
         u"Hlásenie Uložené"},
        {"question",
         [] { return ZtMessageDialog(u"Otázka", u"Pokračovať?", mdConfirm, mdbYesNo, 0, {}, nullptr, false, 0); },
         u"Otázka: Pokračovať?\r\n"},
        {"modal dialog", [this] { return ZtRunModalForm(fForm.get(), nullptr); }, u"Nastavenie (TForm)"},
        {"file picker",
         [folder] {
           const String chosen = ZtSelectFileInDirectory(nullptr, u"Vyberte súbor.", folder, u"*.csv", nullptr,
                                                         u"", nullptr);
           return chosen.empty() ? Integer(0) : Integer(1);
         },
         u"Vyberte súbor. (TZtFileSelectionDialog)"},
        {"save dialog",
         [folder] {
           String fileName;
           Integer filterIndex = 1;
           return Integer(TZCLSaveDialog::ExecuteSimpleDialog(u"CSV|*.csv", u"csv", folder, u"Uložiť výpis",
                                                              filterIndex, fileName, nullptr));
         },
         u"TZCLSaveDialog"},
        {"folder browser",
         [folder] {
           String chosen = folder;
           return Integer(ZtBrowseForFolder(u"Vyberte zložku.", chosen, nullptr));
         },
         u"Vyberte zložku. (ZtBrowseForFolder)"},
    };
  }

  // Asks on a worker thread while the main thread only waits for it (it
  // pumps no messages).
  static TOutcome AskWithoutPump(const TRoad& road) {
    TOutcome out;
    std::thread worker([&] { out = Ask(road); });
    worker.join();
    return out;
  }

  // Asks on a worker thread while the main thread runs a message loop and
  // a timer of its own.
  static TOutcome AskWhilePumping(const TRoad& road, std::atomic<int>& ticks) {
    const vcl::NativeUInt timer =
        vcl::SetTimer(0, 0, 5, [&](vcl::HWND, vcl::UINT, vcl::NativeUInt, Cardinal) { ++ticks; });
    std::atomic<bool> done{false};
    TOutcome out;
    std::thread worker([&] {
      // A host's worker asks while the main thread runs its loop.
      while (!vcl::MainThreadRunsLoop()) std::this_thread::yield();
      out = Ask(road);
      done = true;
      vcl::PostThreadMessage(vcl::WM_NULL, 0, 0);
    });
    EXPECT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return done.load(); }, 20000)) << road.Name;
    worker.join();
    vcl::KillTimer(0, timer);
    return out;
  }

  static TOutcome Ask(const TRoad& road) {
    TOutcome out;
    const auto start = TThreadClock::now();
    try {
      out.Answer = road.Ask();
    } catch (const ECannotShowWindow& e) {
      out.Refusal = e.Message();
    } catch (const rtl::Exception& e) {
      out.Refusal = u"unexpected " + e.ClassName() + u": " + e.Message();
    }
    out.Ms = long(std::chrono::duration_cast<std::chrono::milliseconds>(TThreadClock::now() - start).count());
    return out;
  }

  std::function<bool()> fOldCheck = vcl::InteractiveCheck();
  std::unique_ptr<vcl::TForm, void (*)(vcl::TForm*)> fForm{rtl::NewObject<vcl::TForm>(nullptr),
                                                           [](vcl::TForm* f) { rtl::FreeObject(f); }};
  std::string fDir;
};

TEST_F(GuiThreadWindows, AWorkerIsRefusedAtOnceWhenTheWindowCannotBeShownOrTheMainThreadDoesNotPump) {
  TPatientPerson person;
  const struct {
    const char* What;
    bool Interactive;
    bool Responder;
    const char16_t* Refusal;
  } cases[] = {
      // Nothing could show it: the framework's refusal, as on the main thread.
      {"no display, no responder", true, false, SZtCannotShowWindow},
      {"not interactive", false, true, SZtCannotShowWindow},
      // It could be shown, but the main thread runs no message loop.
      {"main thread not pumping", true, true, SZtWindowNeedsGuiThread},
  };
  for (const auto& c : cases) {
    Interactive(c.Interactive);
    vcl::SetModalResponder(c.Responder ? &person : nullptr);
    for (const TRoad& road : Roads()) {
      const TOutcome out = AskWithoutPump(road);
      EXPECT_EQ(out.Answer, -1) << c.What << ", " << road.Name;
      EXPECT_EQ(U8(out.Refusal), U8(Format(c.Refusal, {road.Window}))) << c.What << ", " << road.Name;
      EXPECT_LT(out.Ms, 1000) << c.What << ", " << road.Name;
    }
  }
  EXPECT_TRUE(person.Seen.empty());
  EXPECT_EQ(vcl::PendingSynchronizeCount(), 0u);
}

TEST_F(GuiThreadWindows, AWorkersWindowIsShownByTheMainThreadsLoopWhichKeepsWorking) {
  TPatientPerson person;
  Interactive(true);
  vcl::SetModalResponder(&person);
  const struct {
    const char* Road;
    Integer PersonAnswers;
    Integer Expected;
  } answers[] = {{"message box", vcl::mrOk, vcl::IDOK},
                 {"plain box", vcl::mrOk, vcl::IDOK},
                 {"question", vcl::mrNo, vcl::IDNO},
                 {"modal dialog", vcl::mrCancel, vcl::mrCancel},
                 {"file picker", vcl::mrOk, 1},
                 {"save dialog", vcl::mrCancel, 0},
                 {"folder browser", vcl::mrCancel, 0}};
  const std::vector<TRoad> roads = Roads();
  for (size_t i = 0; i < roads.size(); ++i) {
    ASSERT_STREQ(roads[i].Name, answers[i].Road);
    person.Expect(answers[i].PersonAnswers);
    const TOutcome out = AskWhilePumping(roads[i], person.Ticks);
    EXPECT_EQ(U8(out.Refusal), "") << roads[i].Name;
    EXPECT_EQ(out.Answer, answers[i].Expected) << roads[i].Name;
    EXPECT_GE(person.TicksWhileUp, 3) << roads[i].Name;
  }
  EXPECT_EQ(person.Seen,
            (std::vector<String>{u"Správa", u"Hlásenie", u"Otázka", u"Nastavenie", u"Vyberte súbor.", u"Uložiť výpis",
                                 vcl::SFolderDialogTitle}));
  EXPECT_TRUE(person.OnMain);
}

}  // namespace

namespace {

using namespace zt;

// The roads on a real display (an Xvfb server of the test's own): a
// worker's window is a real window of the main thread, which a person (xdotool)
// answers with Return (the file picker: Return takes its only file); and
// while the main thread pumps no messages the worker is refused at once
// even though the display could show it.
TEST(GuiThreadWindowsXcb, AWorkersWindowsAreRealWindowsOfTheMainThread) {
  vcltest::TXvfb server;
  std::string reason;
  if (!server.Start(reason)) GTEST_SKIP() << reason;
  const std::string xdotool = vcltest::FindProgram("xdotool");
  if (xdotool.empty()) GTEST_SKIP() << "xdotool is not installed";
  vcl::SetWindowBackend(vcl::NewX11Backend(rtl::Utf8ToString(server.Display)));
  const std::function<bool()> oldCheck = vcl::InteractiveCheck();
  vcl::SetInteractiveCheck([] { return true; });
  struct TRestore {
    std::function<bool()> Check;
    ~TRestore() {
      vcl::SetInteractiveCheck(Check);
      vcl::UseHeadlessBackend();
    }
  } restore{oldCheck};

  std::unique_ptr<vcl::TForm, void (*)(vcl::TForm*)> form(rtl::NewObject<vcl::TForm>(nullptr),
                                                           [](vcl::TForm* f) { rtl::FreeObject(f); });
  form->SetCaption(u"Settings");
  form->SetBounds(100, 100, 300, 120);
  auto* ok = new vcl::TButton(form.get());
  ok->SetParent(form.get());
  ok->SetCaption(u"OK");
  ok->SetDefault(true);
  ok->SetModalResult(vcl::mrOk);
  const std::string dir = testing::TempDir() + "gui_thread_xcb_picker_" + std::to_string(::getpid());
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/vypis.csv") << "x";
  struct TRemoveDir {
    std::string Dir;
    ~TRemoveDir() { std::filesystem::remove_all(Dir); }
  } removeDir{dir};
  const String folder = rtl::Utf8ToString(dir);

  const struct {
    const char* Window;  // the X11 window's title
    std::function<Integer()> Ask;
    Integer Expected;
  } roads[] = {
      {"Notice", [] { return ZtMessageDialog(u"Notice", u"Saved.", mdInformation, mdbOk, 0, {}, nullptr, false, 0); },
       vcl::IDOK},
      {"Plain", [] { return ZRLMessageBox::Show(u"Plain", u"Saved.", mdInformation, mdbOk, 0, {}, false, nullptr); },
       vcl::IDOK},
      {"Question",
       [] { return ZtMessageDialog(u"Question", u"Go on?", mdConfirm, mdbYesNo, 0, {}, nullptr, false, 0); },
       vcl::IDYES},
      {"Settings", [&] { return ZtRunModalForm(form.get(), nullptr); }, vcl::mrOk},
      {"Pick a statement",
       [&] {
         const String chosen =
             ZtSelectFileInDirectory(nullptr, u"Pick a statement", folder, u"*.csv", nullptr, u"", nullptr);
         return chosen == folder + u"/vypis.csv" ? Integer(1) : Integer(0);
       },
       1},
  };
  for (const auto& road : roads) {
    SCOPED_TRACE(road.Window);
    // Not pumping: refused at once, though the display is there.
    std::string refusal;
    std::thread lonely([&] {
      try {
        road.Ask();
      } catch (const ECannotShowWindow& e) {
        refusal = U8(e.Message());
      }
    });
    lonely.join();
    EXPECT_TRUE(refusal.ends_with("hlavné vlákno programu nespracúva správy okien.")) << refusal;

    // Pumping: the window comes up, Return answers it, the worker gets it.
    // The person waits until the window shows and has the keyboard, then
    // presses Return on the keyboard (two runs of xdotool: keys typed
    // into the window that has the keyboard, as a person's are).
    std::atomic<bool> over{false};
    std::atomic<pid_t> waiting{0};  // the search for the window
    std::thread person([&] {
      const std::string title = "^" + std::string(road.Window) + "$";
      // A window found as it is being made again (a dialog's borders) is
      // looked for once more.
      int status = 0;
      for (int attempt = 0; attempt < 5 && !over; ++attempt) {
        const pid_t search =
            vcltest::Spawn({xdotool, "search", "--sync", "--onlyvisible", "--name", title, "windowfocus", "--sync"},
                           {"DISPLAY=" + server.Display});
        if (search <= 0) return;
        waiting = search;
        ::waitpid(search, &status, 0);
        waiting = 0;
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) break;
      }
      if (over || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return;
      // The key goes in whole (pressed and released), whatever it closes.
      const pid_t key = vcltest::Spawn({xdotool, "key", "Return"}, {"DISPLAY=" + server.Display});
      if (key > 0) ::waitpid(key, &status, 0);
    });
    std::atomic<bool> done{false};
    Integer answer = -1;
    std::thread worker([&] {
      while (!vcl::MainThreadRunsLoop()) std::this_thread::yield();
      try {
        answer = road.Ask();
      } catch (const rtl::Exception& e) {
        ADD_FAILURE() << U8(e.Message());
      }
      done = true;
      vcl::PostThreadMessage(vcl::WM_NULL, 0, 0);
    });
    // A watchdog ends the window should nobody answer it (WM_QUIT ends a
    // modal loop with mrCancel).
    std::mutex lock;
    std::condition_variable finished;
    bool ended = false, timedOut = false;
    std::thread watchdog([&] {
      std::unique_lock hold(lock);
      if (finished.wait_for(hold, std::chrono::seconds(30), [&] { return ended; })) return;
      timedOut = true;
      vcl::PostThreadMessage(vcl::WM_QUIT, 0, 0);
    });
    vcl::Application->ProcessMessagesUntil([&] { return done.load(); }, 40000);
    {
      std::lock_guard hold(lock);
      ended = true;
    }
    finished.notify_all();
    watchdog.join();
    worker.join();
    over = true;
    if (const pid_t pid = waiting.load(); pid > 0) ::kill(pid, SIGTERM);  // no window came
    person.join();
    vcl::TMsg quit;
    while (vcl::PeekMessage(quit, 0, vcl::WM_QUIT, vcl::WM_QUIT, vcl::PM_REMOVE)) {
    }
    EXPECT_FALSE(timedOut) << "nobody answered the window";
    EXPECT_EQ(answer, road.Expected);
  }
}

}  // namespace
