// The profiler's window on a real X11 display (Xvfb of the test's own),
// driven with xdotool as a person would: recording started and stopped
// with the tool buttons, a filter typed (one with a group, its error beside
// the filter while it is incomplete), a column header clicked twice, a
// method of the "SG" area chosen (no detail) and one of the "TCP" area
// (its hex view), a list copied to the clipboard by its menu and by
// Ctrl+C, the thread list edited and cancelled with Escape, the second page
// chosen. Drawn as PNG in the system look and the framework's style.
// A second test records statements run through the host stand-in, saves
// the profile to a file and opens that file in the window again.
// Skipped, with the reason, without Xvfb or xdotool.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "HostTesting.h"
#include "ProfilerTestSupport.h"
#include "base/lib/Core/Backend.Run.h"
#include "base/lib/Core/EntityTestSupport.h"
#include "base/lib/paspar/uZtSynEdit.h"
#include "base/lib/profilerw/rProfilerPSAWrapper.h"
#include "base/lib/profilerw/iProfilerAreas.h"
#include "base/lib/profilerw/rProfilerArea.h"
#include "base/lib/profilerw/rProfilerTCPWrapper.h"
#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclActnList.h"
#include "platform/vcl/VclClipboard.h"
#include "platform/vcl/VclComCtrls.h"
#include "platform/vcl/VclDialogs.h"
#include "platform/vcl/VclMenus.h"
#include "platform/vcl/VclStdCtrls.h"
#include "platform/vcl/VclToolWin.h"
#include "platform/vcl/VclXvfbSupport.h"
#include "zt/zcl/ZclXvfbFormSupport.h"
#include "zt/profilere/fProfilingHandler.h"
#include "zt/profilere/fThreadsEdit.h"
#include "zt/profilere/rProfilingHandler.h"
#include "zt/profilere/uProfilerProject.h"
#include "zt/zcl/uImageListACe.h"
#include "zt/zrl/iProject.h"
#include "zt/zcl/uZCLLabel.h"
#include "zt/zcl/uZCLMemo.h"
#include "zt/zcl/uZCLPanel.h"
#include "zt/zcl/uZtCheckBox.h"

namespace {

using namespace zt;

// The host tool: PLAVEX_TOOL (as the suite sets it), else the one the build
// put beside the test programs' folder; "" when there is none.
std::string ProfilerHostToolPath() {
  if (const char* env = std::getenv("PLAVEX_TOOL"); env != nullptr && *env != '\0') return env;
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  const std::string built = (self.parent_path().parent_path() / "plavex").string();
  return ::access(built.c_str(), X_OK) == 0 ? built : std::string();
}

// A program started by a test: killed when the test ends before it did.
struct TProfilerToolProcess {
  pid_t Pid = -1;
  ~TProfilerToolProcess() {
    if (Pid <= 0) return;
    ::kill(Pid, SIGKILL);
    ::waitpid(Pid, nullptr, 0);
  }
  // Its exit status once it ended (within `ms`); -1 when it did not end
  // or was ended by a signal.
  int ExitStatus(int ms) {
    int status = 0;
    for (int waited = 0; Pid > 0 && waited < ms; waited += 20) {
      if (::waitpid(Pid, &status, WNOHANG) == Pid) {
        Pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }
};

class ProfilingWindowXcb : public zcltest::X11FormTest {
 protected:
  // A profile or a window's text in the temporary folder, named for this
  // process, so that two runs of the tests at once do not share it.
  static std::string TempFile(const std::string& name) { return Png(std::to_string(::getpid()) + "-" + name); }
  void SetUp() override {
    vcltest::X11Test::SetUp();
    if (IsSkipped()) return;
    fHost = std::make_unique<host::testing::THostFixtureBase>(host::THostOptions{}, true);
    fContext = ZtNewApplicationContext(nullptr);
    IntfCast<IZtApplicationContextInternals>(fContext)->RegisterExtension(
        IZtProfilerACe::IID, IPtr<IZtProfilerACe>(NewObject<TZtProfilerACe>()).get());
    fService = ContextGet<IZtProfilerACe>(fContext.get());
    fController = IntfCast<IZtProfilerACeController>(fService);
    fHandler = IntfCast<IZtProfilingHandler>(fService);
    ZtRegisterProfilerAreas(fService.get());
    // The tool bars' pictures.
    IntfCast<IZtApplicationContextInternals>(fContext)->RegisterExtension(
        IZtImageListACe::IID, static_cast<IZtImageListACe*>(IPtr<TZtImageListACe>(NewObject<TZtImageListACe>()).get()));
    fStore = proftest::NewMemoryStore();
    fController->SetDataStore(fStore.get());
  }
  void TearDown() override {
    Reap();
    if (fContext) {
      while (fHandler->GetEnabled()) fHandler->Stop();
      fHandler = nullptr;
      fController = nullptr;
      fService = nullptr;
      IntfCast<IZtDisposable>(fContext)->Dispose();
      fContext = nullptr;
      fStore->Dispose();
      fStore = nullptr;
    }
    fHost.reset();
    zcltest::X11FormTest::TearDown();
  }
  static vcl::TPoint Center(vcl::TControl* control) {
    return control->ClientToScreen(vcl::TPoint(control->Width() / 2, control->Height() / 2));
  }
  // The screen point of a row of a list view (its first cell).
  static vcl::TPoint RowAt(vcl::TListView* list, Integer row) {
    for (Integer y = 0; y < list->ClientHeight(); ++y)
      if (list->IndexAt(40, y) == row && list->IndexAt(40, y + 4) == row)
        return list->ClientToScreen(vcl::TPoint(40, y + 4));
    std::string layout;
    for (vcl::TWinControl* p = list->Parent(); p; p = p->Parent()) {
      layout += "\n" + rtl::StringToUtf8(p->Name()) + ":";
      for (Integer i = 0; i < p->ControlCount(); ++i) {
        vcl::TControl* c = p->Controls(i);
        layout += " [" + rtl::StringToUtf8(c->Name()) + (c->Visible() ? "" : " hidden") + " " +
                  std::to_string(c->Top()) + "+" + std::to_string(c->Height()) + "]";
      }
    }
    ADD_FAILURE() << layout << "\nrow " << row << " is not in view: client height " << list->ClientHeight() << ", top "
                  << list->TopIndex() << ", row height " << list->RowHeight() << ", rows " << list->Items()->Count();
    return list->ClientToScreen(vcl::TPoint(40, list->HeaderHeight() + 4));
  }
  static Integer RowOf(vcl::TListView* list, StringView caption) {
    for (Integer i = 0; i < list->Items()->Count(); ++i)
      if (list->Items()->Item(i)->Caption() == caption) return i;
    return -1;
  }
  // What a recorded session of a driver run leaves: a business object
  // loaded, its persistence action, a grid painted and a remote call.
  void RecordSession() {
    const std::pair<const char16_t*, const char16_t*> calls[] = {
        {u"BO", u"TPaymentOrder"}, {u"PA", u"Load?O12"}, {u"SG", u"Paint"}, {u"TCP", u"TSrv?Call?3?48656C6C6F00"}};
    Int64 t = 1000;
    for (int round = 0; round < 3; ++round) {
      fController->EnterProc(u"BO", u"TPaymentOrder", u"Load", nullptr, t);
      for (const auto& [area, method] : calls) {
        if (String(area) == u"BO") continue;
        fController->EnterProc(area, u"TPaymentOrder", method, nullptr, t += 7);
        fController->ExitProc(area, u"TPaymentOrder", method, nullptr, t += 13 * (round + 1));
      }
      fController->ExitProc(u"BO", u"TPaymentOrder", u"Load", nullptr, t += 5);
    }
  }

  // Records statements run through the host stand-in `db` (a count, a
  // paged read and a batch update of the numbers class) with the window's
  // commands and saves the profile to `file`.
  void RecordThroughHost(entitytest::TEntityHost& db, const std::string& file) {
  // The numbers class under a name: the rows show it as their class.
  db.fClassActions = {{1, u"SELECT ID, TXT FROM NUMBERS ORDER BY ID"}, {3, u"UPDATE NUMBERS SET TXT = :TXT WHERE ID = :ID"}};
  db.Define(entitytest::kNumbersPersist, u"NUMBERS", u"", u"", u"", u"", u"SELECT ID FROM NUMBERS", u"Čísla");
  const TMaybe<TSessionConnectionItem> connection = entitytest::Connection();
  auto run = [&](const auto& op) { return Run::Op(db.f.Context().get(), connection, op); };
  Run::ClearThreadState();
  // The window's commands record; it takes the recording when it stops.
  fHandler->ShowControlForm();
  TZtProfilingForm* form = dynamic_cast<TZtProfilerACe&>(*fService).ControlForm();
  ASSERT_TRUE(form);
  db.f.Host().SetSessionProfiler(fService->GetPSAProfiler());
  ASSERT_TRUE(form->actStart->Execute());
  run(Op::EntityCount(entitytest::kNumbersPersist));
  TActionItem read = TActionItem::Create(entitytest::kNumbersPersist, 1, true);
  read.DataSizeLimit = 20000;
  TActionResult part = run(Op::ExecuteAction(read));
  while (!part.HoldSQLCommandID.empty()) part = run(Op::ExecuteActionNextData(part));
  TActionItem batch = TActionItem::Create(entitytest::kNumbersPersist, 3, true);
  std::unique_ptr<TZtParameters> row(NewObject<TZtParameters>());
  row->NewFromDataType(dtInteger, u"ID")->SetAsInteger(1);
  row->NewFromDataType(dtString, u"TXT")->SetAsString(u"x");
  batch.AppendBatchRow(row.get());
  Run::Op(db.f.Context().get(), connection, Op::ExecuteVoidAction(batch));
  ASSERT_TRUE(form->actStop->Execute());
  db.f.Host().SetSessionProfiler(nullptr);
  Run::ClearThreadState();

  TZtProfilingHandlerFrame* frame = form->Frame(ogbAreaClassMethod);
  vcl::TListView* list = frame->lvMethodStatistics;
  ASSERT_TRUE(Until([&] { return list->Items()->Count() > 0; }));
  form->SaveProfile(rtl::Utf8ToString(file));
  EXPECT_EQ(ShownKinds(list), kRecordedKinds);
  // Where the calls title and the filter box lie in the window: a window
  // of another program laid out alike has them there too.
  const vcl::TRect surface = vcl::GetSurfaceRect(form->Handle());
  const vcl::TPoint title = CallsTitle(list), box = Center(frame->edMethodStatisticsFilter);
  fCallsTitle = vcl::TPoint(title.X - surface.Left, title.Y - surface.Top);
  fFilterBox = vcl::TPoint(box.X - surface.Left, box.Y - surface.Top);
  form->Close();
  }
  // One row per statement kind of the recording, named by area, class and
  // statement.
  static inline const std::vector<String> kRecordedKinds{u"PA.Čísla.BatchExecute", u"PA.Čísla.Execute",
                                                         u"PA.Čísla.ObjectCount", u"PA.Čísla.ReadNext"};
  static std::vector<String> ShownKinds(vcl::TListView* list) {
    std::vector<String> shown;
    for (Integer i = 0; i < list->Items()->Count(); ++i) shown.push_back(list->Items()->Item(i)->Caption());
    std::sort(shown.begin(), shown.end());
    return shown;
  }
  // The screen point of the "calls" title of a statistics list.
  static vcl::TPoint CallsTitle(vcl::TListView* list) {
    Integer x = 0;
    for (Integer c = 0; c < 3; ++c) x += list->Columns()->Items(c)->Width();
    return list->ClientToScreen(vcl::TPoint(x + 30, list->HeaderHeight() / 2));
  }

  std::unique_ptr<host::testing::THostFixtureBase> fHost;
  IPtr<IZtApplicationContext> fContext;
  IPtr<IZtProfilerACe> fService;
  IPtr<IZtProfilerACeController> fController;
  IPtr<IZtProfilingHandler> fHandler;
  IPtr<proftest::TMemoryStore> fStore;
  // The calls title and the filter box, from the window's top left corner.
  vcl::TPoint fCallsTitle, fFilterBox;
};

TEST_F(ProfilingWindowXcb, RecordFilterSortCopyAndDetails) {
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    UseStyle(styled);
    fHandler->ShowControlForm();
    TZtProfilingForm* form = dynamic_cast<TZtProfilerACe&>(*fService).ControlForm();
    ASSERT_TRUE(form);
    form->SetCaption(styled ? u"ProfilerStyled" : u"ProfilerSystem");
    ASSERT_TRUE(FocusWindow(styled ? "ProfilerStyled" : "ProfilerSystem"));
    ASSERT_TRUE(ShowsOnScreen(form->Handle()));
    vcltest::TQuitWatchdog watchdog(120);

    // Start and Stop with the tool buttons; the pages fill.
    // The pump of the test runs no idle time: the actions are updated as
    // the application's idle time would.
    ASSERT_TRUE(Until([&] {
      form->UpdateActions();
      return form->tbStart->Enabled() && !form->tbStop->Enabled();
    }));
    ASSERT_TRUE(ClickAt(Center(form->tbStart)));
    ASSERT_TRUE(Until([&] { return fHandler->GetEnabled(); }));
    RecordSession();
    ASSERT_TRUE(Until([&] {
      form->UpdateActions();
      return form->tbStop->Enabled() && !form->tbStart->Enabled();
    }));
    ASSERT_TRUE(ClickAt(Center(form->tbStop)));
    TZtProfilingHandlerFrame* frame = form->Frame(ogbAreaClassMethod);
    vcl::TListView* list = frame->lvMethodStatistics;
    ASSERT_TRUE(Until([&] { return !fHandler->GetEnabled() && list->Items()->Count() == 4; }))
        << "recording " << fHandler->GetEnabled() << ", rows " << list->Items()->Count();
    EXPECT_EQ(RowOf(list, u"BO.TPaymentOrder.Load"), 0);
    EXPECT_GE(RowOf(list, u"TCP.TPaymentOrder.TSrv.Call.CallMethod"), 0);

    // A filter typed into the box keeps the matching rows.
    ASSERT_TRUE(ClickAt(Center(frame->edMethodStatisticsFilter)));
    ASSERT_TRUE(Keys({"ctrl+a", "BackSpace", "L", "o", "a", "d", "dollar"}));
    ASSERT_TRUE(Until([&] { return list->Items()->Count() == 2; }));
    EXPECT_GE(RowOf(list, u"PA.TPaymentOrder.Load"), 0);
    ASSERT_TRUE(Keys({"ctrl+a", "BackSpace"}));
    ASSERT_TRUE(Until([&] { return list->Items()->Count() == 4; }));

    // A pattern with a group is typed as it stands: while it is not
    // complete the error stands beside the filter, no box comes up, the
    // keys go on into the filter and the last pattern that compiled keeps
    // filtering.
    const auto otherFormShown = [&] {
      for (Integer i = 0; i < vcl::Screen->CustomFormCount(); ++i)
        if (vcl::Screen->CustomForms(i) != form && vcl::Screen->CustomForms(i)->Visible()) return true;
      return false;
    };
    ASSERT_TRUE(Xdotool({"type", "--delay", "80", "Method"}));
    ASSERT_TRUE(Until([&] { return list->Items()->Count() == 1; }))
        << rtl::StringToUtf8(frame->edMethodStatisticsFilter->Text()) << " " << list->Items()->Count();
    // (Typed over the whole text: "Method|" on the way would be a pattern
    // that every name matches, by its empty alternative.)
    ASSERT_TRUE(Keys({"ctrl+a"}));
    ASSERT_TRUE(Xdotool({"type", "--delay", "80", "(Method|Pa"}));
    ASSERT_TRUE(Until([&] { return frame->edMethodStatisticsFilter->Text() == u"(Method|Pa"; }))
        << rtl::StringToUtf8(frame->edMethodStatisticsFilter->Text());
    EXPECT_TRUE(frame->lblFilterError->Visible());
    EXPECT_FALSE(frame->lblFilterError->Caption().empty());
    EXPECT_FALSE(otherFormShown());
    EXPECT_TRUE(frame->edMethodStatisticsFilter->Focused());
    EXPECT_EQ(list->Items()->Count(), 1);
    vcl::Application->ProcessMessages();
    form->Repaint();
    vcl::Application->ProcessMessages();
    EXPECT_TRUE(vcl::SaveWindowToPng(form->Handle(), rtl::Utf8ToString(Png(styled ? "profiler-filter-error-styled.png"
                                                                               : "profiler-filter-error.png"))));
    ASSERT_TRUE(Xdotool({"type", "--delay", "80", "int)"}));
    ASSERT_TRUE(Until([&] { return frame->edMethodStatisticsFilter->Text() == u"(Method|Paint)"; }));
    ASSERT_TRUE(Until([&] { return !frame->lblFilterError->Visible(); }));
    EXPECT_EQ(list->Items()->Count(), 2);
    EXPECT_GE(RowOf(list, u"TCP.TPaymentOrder.TSrv.Call.CallMethod"), 0);
    EXPECT_GE(RowOf(list, u"SG.TPaymentOrder.Paint"), 0);
    EXPECT_FALSE(otherFormShown());
    ASSERT_TRUE(Keys({"ctrl+a", "BackSpace"}));
    ASSERT_TRUE(Until([&] { return list->Items()->Count() == 4; }));

    // The "calls" header clicked twice reverses the order; the chosen
    // method stays chosen.
    ASSERT_TRUE(ClickAt(RowAt(list, 1)));
    ASSERT_TRUE(Until([&] { return list->ItemIndex() == 1; }));
    const String chosen = list->Items()->Item(1)->Caption();
    const vcl::TPoint callsHeader = CallsTitle(list);
    const Word before = frame->MethodsList()->GetSort();
    ASSERT_TRUE(ClickAt(callsHeader));
    ASSERT_TRUE(Until([&] { return frame->MethodsList()->GetSort() == Word(sfNumberOfCalls); }));
    ASSERT_TRUE(ClickAt(callsHeader));
    ASSERT_TRUE(Until([&] { return frame->MethodsList()->GetSort() == Word(256 + sfNumberOfCalls); }));
    EXPECT_NE(before, frame->MethodsList()->GetSort());
    EXPECT_EQ(list->Items()->Item(list->ItemIndex())->Caption(), chosen);

    // The TCP method shows its bytes; the SG method has no detail.
    const Integer tcp = RowOf(list, u"TCP.TPaymentOrder.TSrv.Call.CallMethod");
    ASSERT_TRUE(ClickAt(RowAt(list, tcp)));
    ASSERT_TRUE(Until([&] { return list->ItemIndex() == tcp && frame->SelectedFrameForm(); }));
    auto* hex = dynamic_cast<TZtProfilerTCPAreaForm*>(frame->SelectedFrameForm());
    ASSERT_TRUE(hex);
    EXPECT_TRUE(hex->pnBottom->Visible());
    vcl::Application->ProcessMessages();
    form->Repaint();
    vcl::Application->ProcessMessages();
    EXPECT_TRUE(vcl::SaveWindowToPng(form->Handle(), rtl::Utf8ToString(Png(styled ? "profiler-tcp-styled.png"
                                                                               : "profiler-tcp.png"))));
    const Integer sg = RowOf(list, u"SG.TPaymentOrder.Paint");
    ASSERT_TRUE(ClickAt(RowAt(list, sg)));
    ASSERT_TRUE(Until([&] { return list->ItemIndex() == sg; }));
    ASSERT_TRUE(frame->SelectedFrameForm());
    EXPECT_EQ(frame->SelectedFrameForm()->lblDescription->Caption(), u"No detail available.");

    // "Copy to clipboard" of the list's menu copies its export.
    vcl::Clipboard()->SetAsText(u"");
    frame->miCopyToClipboard->Click();
    ASSERT_TRUE(Until([&] { return vcl::Clipboard()->AsText().starts_with(u"\"method\"\t"); }));
    // Ctrl+C typed in the focused list copies the same text.
    ASSERT_TRUE(Until([&] { return list->Focused(); }));
    vcl::Clipboard()->SetAsText(u"");
    ASSERT_TRUE(Keys({"ctrl+c"}));
    const String exported = frame->ExportListView(list);
    ASSERT_TRUE(Until([&] { return vcl::Clipboard()->AsText() == exported; }))
        << rtl::StringToUtf8(vcl::Clipboard()->AsText());

    // The thread list: typed into and cancelled with Escape keeps its text.
    form->ThreadsEditor()->memThreads->SetText(u"77");
    ASSERT_GT(Spawn({"search", "--sync", "--onlyvisible", "--name", "Profiling threads", "windowfocus", "--sync",
                     "key", "--delay", "80", "End", "1", "2", "Escape"}),
              0);
    ASSERT_TRUE(form->actProfileThreads->Execute());
    Reap();
    EXPECT_EQ(form->ThreadsEditor()->memThreads->Text(), u"77");
    // An empty list records every thread again.
    form->ThreadsEditor()->memThreads->SetText(u"");

    // The second page: the thread and the sort come along.
    ASSERT_TRUE(ClickAt(RowAt(list, 0)));
    ASSERT_TRUE(Until([&] { return list->Focused(); }));
    ASSERT_TRUE(Keys({"ctrl+Tab"}));
    ASSERT_TRUE(Until([&] { return form->pgcGroupBy->ActivePage() == form->tabAreaMethod; }));
    EXPECT_EQ(form->Frame(ogbAreaMethod)->MethodsList()->GetSort(), frame->MethodsList()->GetSort());
    vcl::Application->ProcessMessages();
    form->Repaint();
    vcl::Application->ProcessMessages();
    EXPECT_TRUE(vcl::SaveWindowToPng(form->Handle(), rtl::Utf8ToString(Png(styled ? "profiler-page2-styled.png"
                                                                               : "profiler-page2.png"))));
    // The second and the third page come up with their methods list focused
    // and its first row drawn in the selection's colour.
    for (const TZtOutputGroupBy grouping : {ogbAreaMethod, ogbArea}) {
      vcl::TListView* shown = form->Frame(grouping)->lvMethodStatistics;
      if (grouping == ogbArea) {
        ASSERT_TRUE(Keys({"ctrl+Tab"}));
        ASSERT_TRUE(Until([&] { return form->pgcGroupBy->ActivePage() == form->tabArea; }));
      }
      ASSERT_TRUE(Until([&] { return shown->Focused(); })) << "grouping " << int(grouping);
      EXPECT_EQ(shown->ItemIndex(), 0);
      vcl::Application->ProcessMessages();
      form->Repaint();
      vcl::Application->ProcessMessages();
      const vcl::TPoint row0 = RowAt(shown, 0);
      EXPECT_EQ(DrawnColor(form->Handle(), vcl::TPoint(row0.X + 200, row0.Y)),
                vcl::ColorToRGB(vcl::StyleServices()->GetSystemColor(vcl::clHighlight)))
          << "grouping " << int(grouping);
    }
    EXPECT_TRUE(vcl::SaveWindowToPng(form->Handle(), rtl::Utf8ToString(Png(styled ? "profiler-page3-styled.png"
                                                                               : "profiler-page3.png"))));
    form->pgcGroupBy->SetActivePage(form->tabAreaClassMethod);
    // Escape does not close the window; closing only hides it.
    form->Close();
    EXPECT_FALSE(form->Visible());
  }
}

// A profile recorded from real statements through the host stand-in (a
// count, a paged read and a batch update of the numbers class), saved to a
// file and opened from it: the rows, their area's caption, a sort by a
// click on a title, a filter, the persistence detail, the list's export
// and the page switch, in both looks.
// Methods whose names differ only in a backslash of their own, a control or
// an invisible character each read apart in the list; typing what a row shows into the filter (as it stands, or anchored)
// keeps that row alone, and Ctrl+C copies the names as the list shows them.
TEST_F(ProfilingWindowXcb, NamesThatDifferInUnseenCharactersReadAndFilterApart) {
  const String methods[] = {u"M\u00FF", u"M\\xFF", u"C\r\nD", u"C\nD", u"C\rD", u"CD", u"A\tB",
                            u"Save", u"Save\u200B"};
  std::vector<String> shown = {u"BO.Cls.A\\x09B", u"BO.Cls.C\\x0AD", u"BO.Cls.C\\x0D\\x0AD", u"BO.Cls.C\\x0DD",
                               u"BO.Cls.CD", u"BO.Cls.M\\\\xFF", u"BO.Cls.M\u00FF", u"BO.Cls.Save",
                               u"BO.Cls.Save\\x{200B}"};
  std::sort(shown.begin(), shown.end());
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    UseStyle(styled);
    fHandler->ShowControlForm();
    TZtProfilingForm* form = dynamic_cast<TZtProfilerACe&>(*fService).ControlForm();
    ASSERT_TRUE(form);
    form->SetCaption(styled ? u"UnseenStyled" : u"UnseenSystem");
    ASSERT_TRUE(FocusWindow(styled ? "UnseenStyled" : "UnseenSystem"));
    vcltest::TQuitWatchdog watchdog(120);
    ASSERT_TRUE(form->actStart->Execute());
    Int64 t = 1000;
    for (const String& m : methods) {
      fController->EnterProc(u"BO", u"Cls", m, nullptr, t += 3);
      fController->ExitProc(u"BO", u"Cls", m, nullptr, t += 5);
    }
    ASSERT_TRUE(form->actStop->Execute());
    TZtProfilingHandlerFrame* frame = form->Frame(ogbAreaClassMethod);
    vcl::TListView* list = frame->lvMethodStatistics;
    ASSERT_TRUE(Until([&] { return list->Items()->Count() == Integer(std::size(methods)); }));
    EXPECT_EQ(ShownKinds(list), shown);

    const auto typeFilter = [&](const char* text) {
      ASSERT_TRUE(ClickAt(Center(frame->edMethodStatisticsFilter)));
      ASSERT_TRUE(Keys({"ctrl+a", "BackSpace"}));
      ASSERT_TRUE(Until([&] { return list->Items()->Count() == Integer(std::size(methods)); }));
      ASSERT_TRUE(Xdotool({"type", "--delay", "40", text}));
      ASSERT_TRUE(Until([&] { return frame->edMethodStatisticsFilter->Text() == rtl::Utf8ToString(text); }));
    };
    const struct {
      const char* Typed;
      std::vector<String> Kept;
    } cases[] = {
        {"\\xFF", {u"BO.Cls.M\u00FF"}},  // the letter, not the text \xFF (shown \\xFF)
        {"^BO.Cls.M\\\\xFF$", {u"BO.Cls.M\\\\xFF"}},
        {"C\\x0DD", {u"BO.Cls.C\\x0DD"}},
        {"^BO.Cls.Save$", {u"BO.Cls.Save"}},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.Typed);
      typeFilter(c.Typed);
      ASSERT_TRUE(Until([&] { return ShownKinds(list) == c.Kept; })) << list->Items()->Count();
    }
    vcl::Application->ProcessMessages();
    form->Repaint();
    vcl::Application->ProcessMessages();
    EXPECT_TRUE(vcl::SaveWindowToPng(form->Handle(), rtl::Utf8ToString(Png(styled ? "profiler-unseen-filter-styled.png"
                                                                               : "profiler-unseen-filter.png"))));
    ASSERT_TRUE(Keys({"ctrl+a", "BackSpace"}));
    ASSERT_TRUE(Until([&] { return list->Items()->Count() == Integer(std::size(methods)); }));
    vcl::Application->ProcessMessages();
    form->Repaint();
    vcl::Application->ProcessMessages();
    EXPECT_TRUE(vcl::SaveWindowToPng(form->Handle(), rtl::Utf8ToString(Png(styled ? "profiler-unseen-styled.png"
                                                                               : "profiler-unseen.png"))));

    // Ctrl+C of the list: every name as its row shows it, one a line.
    ASSERT_TRUE(ClickAt(RowAt(list, 0)));
    ASSERT_TRUE(Until([&] { return list->Focused(); }));
    vcl::Clipboard()->SetAsText(u"");
    ASSERT_TRUE(Keys({"ctrl+c"}));
    ASSERT_TRUE(Until([&] { return !vcl::Clipboard()->AsText().empty(); }));
    const String copied = vcl::Clipboard()->AsText();
    EXPECT_EQ(copied, frame->ExportListView(list));
    for (const String& name : shown)
      EXPECT_NE(copied.find(u"\r\n\"" + name + u"\"\t"), String::npos) << rtl::StringToUtf8(name);
    EXPECT_EQ(std::count(copied.begin(), copied.end(), u'\n'), Integer(std::size(methods)) + 1);
    form->Close();
    vcl::Application->ProcessMessages();
  }
}

TEST_F(ProfilingWindowXcb, AProfileRecordedThroughTheHostOpensFromItsFile) {
  // The database's host takes the place of the fixture's empty one.
  fHost.reset();
  entitytest::TEntityHost db(true);
  const std::string file = TempFile("recorded.ap");
  ASSERT_NO_FATAL_FAILURE(RecordThroughHost(db, file));
  TZtProfilingForm* form = dynamic_cast<TZtProfilerACe&>(*fService).ControlForm();
  ASSERT_TRUE(form);
  TZtProfilingHandlerFrame* frame = nullptr;
  vcl::TListView* list = nullptr;
  const std::vector<String>& kinds = kRecordedKinds;
  auto shownKinds = [&] { return ShownKinds(list); };
  const Integer recorded = Integer(kinds.size());

  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    UseStyle(styled);
    fHandler->ShowControlForm();
    form->LoadProfile(rtl::Utf8ToString(file));
    form->SetCaption(styled ? u"RecordedStyled" : u"RecordedSystem");
    ASSERT_TRUE(FocusWindow(styled ? "RecordedStyled" : "RecordedSystem"));
    vcltest::TQuitWatchdog watchdog(120);
    frame = form->Frame(ogbAreaClassMethod);
    list = frame->lvMethodStatistics;
    ASSERT_TRUE(Until([&] { return list->Items()->Count() == recorded; })) << list->Items()->Count();
    EXPECT_EQ(shownKinds(), kinds);
    auto rowOf = [&](const char16_t* caption) { return RowOf(list, caption); };

    // The "calls" title clicked twice: the paged read (most calls) comes
    // first one way and last the other.
    const vcl::TPoint callsHeader = CallsTitle(list);
    std::vector<Integer> readNextAt;
    for (const Word sort : {Word(sfNumberOfCalls), Word(256 + sfNumberOfCalls)}) {
      ASSERT_TRUE(ClickAt(callsHeader));
      ASSERT_TRUE(Until([&] { return frame->MethodsList()->GetSort() == sort; }));
      readNextAt.push_back(rowOf(u"PA.Čísla.ReadNext"));
    }
    std::sort(readNextAt.begin(), readNextAt.end());
    EXPECT_EQ(readNextAt, (std::vector<Integer>{0, recorded - 1}));

    // A filter typed into the box keeps the matching row; cleared, all come back.
    ASSERT_TRUE(ClickAt(Center(frame->edMethodStatisticsFilter)));
    ASSERT_TRUE(Keys({"ctrl+a", "BackSpace", "N", "e", "x", "t"}));
    ASSERT_TRUE(Until([&] { return list->Items()->Count() == 1; }));
    EXPECT_EQ(list->Items()->Item(0)->Caption(), u"PA.Čísla.ReadNext");
    ASSERT_TRUE(Keys({"ctrl+a", "BackSpace"}));
    ASSERT_TRUE(Until([&] { return list->Items()->Count() == recorded; }));

    // The statement's detail follows the chosen row: its action's SQL,
    // chosen with a click and with the arrow keys.
    const Integer read = rowOf(u"PA.Čísla.Execute");
    ASSERT_TRUE(ClickAt(RowAt(list, read)));
    ASSERT_TRUE(Until([&] { return list->ItemIndex() == read && frame->SelectedFrameForm(); }));
    auto* detail = dynamic_cast<TZtProfilerPSAAreaForm*>(frame->SelectedFrameForm());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->DetailText(), u"SELECT ID, TXT FROM NUMBERS ORDER BY ID");
    const Integer update = rowOf(u"PA.Čísla.BatchExecute");
    ASSERT_TRUE(Until([&] { return list->Focused(); }));
    ASSERT_TRUE(Keys({update < read ? "Up" : "Down"}));
    ASSERT_TRUE(Until([&] { return list->ItemIndex() == read + (update < read ? -1 : 1); }));
    const Integer target = update < read ? read - 1 : read + 1;
    if (target == update) {
      ASSERT_TRUE(Until([&] {
        auto* d = dynamic_cast<TZtProfilerPSAAreaForm*>(frame->SelectedFrameForm());
        return d && d->DetailText().starts_with(u"UPDATE NUMBERS SET TXT = :TXT WHERE ID = :ID");
      }));
    }
    ASSERT_TRUE(ClickAt(RowAt(list, read)));
    ASSERT_TRUE(Until([&] { return list->ItemIndex() == read; }));
    vcl::Application->ProcessMessages();
    form->Repaint();
    vcl::Application->ProcessMessages();
    EXPECT_TRUE(vcl::SaveWindowToPng(form->Handle(), rtl::Utf8ToString(Png(styled ? "profiler-recorded-styled.png"
                                                                               : "profiler-recorded.png"))));

    // Ctrl+C in the list copies its export, the rows of the file included.
    vcl::Clipboard()->SetAsText(u"");
    ASSERT_TRUE(Keys({"ctrl+c"}));
    const String exported = frame->ExportListView(list);
    ASSERT_TRUE(Until([&] { return vcl::Clipboard()->AsText() == exported; }))
        << rtl::StringToUtf8(vcl::Clipboard()->AsText());
    EXPECT_NE(exported.find(u"PA.Čísla.BatchExecute"), String::npos);

    // The areas page: the one area with its caption.
    ASSERT_TRUE(Keys({"ctrl+Tab"}));
    ASSERT_TRUE(Until([&] { return form->pgcGroupBy->ActivePage() == form->tabAreaMethod; }));
    ASSERT_TRUE(Keys({"ctrl+Tab"}));
    ASSERT_TRUE(Until([&] { return form->pgcGroupBy->ActivePage() == form->tabArea; }));
    vcl::TListView* areas = form->Frame(ogbArea)->lvMethodStatistics;
    ASSERT_EQ(areas->Items()->Count(), 1);
    EXPECT_EQ(areas->Items()->Item(0)->Caption(), u"PA.PersistAction");
    vcl::Application->ProcessMessages();
    form->Repaint();
    vcl::Application->ProcessMessages();
    EXPECT_TRUE(vcl::SaveWindowToPng(form->Handle(), rtl::Utf8ToString(Png(styled ? "profiler-recorded-areas-styled.png"
                                                                               : "profiler-recorded-areas.png"))));
    form->pgcGroupBy->SetActivePage(form->tabAreaClassMethod);
    form->Close();
  }
  std::filesystem::remove(file);
}

// The same recording opened by a person with the host tool's "plavex
// profile FILE": the tool's own window on the display, a click on the
// calls title sorts, a filter typed narrows the list, Ctrl+Tab switches
// the page, each drawn anew; Escape leaves the window open, closing it
// ends the tool with status 0. The tool has no choice of look: it is
// drawn in the system look.
TEST_F(ProfilingWindowXcb, TheHostToolShowsARecordedProfileFromItsFile) {
  const std::string tool = ProfilerHostToolPath();
  if (tool.empty()) GTEST_SKIP() << "the host tool plavex is not built";
  const std::string file = TempFile("recorded-by-host.ap");
  {
    fHost.reset();
    entitytest::TEntityHost db(true);
    ASSERT_NO_FATAL_FAILURE(RecordThroughHost(db, file));
  }
  TProfilerToolProcess viewer{vcltest::Spawn({tool, "profile", file}, {"DISPLAY=" + Server.Display})};
  ASSERT_GT(viewer.Pid, 0);

  // The tool's window, found by the file in its caption. xdotool's search
  // gives up when a window goes away under it: a failed one is tried again.
  const std::string out = TempFile("viewer-window.txt");
  auto xdoOut = [&](const std::vector<std::string>& args) {
    std::vector<std::string> all{XdotoolPath};
    all.insert(all.end(), args.begin(), args.end());
    if (!vcltest::RunOnDisplay(all, Server.Display, 20000, out)) return std::string();
    std::ifstream in(out);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  std::string window;
  for (int attempt = 0; attempt < 3 && window.empty(); ++attempt)
    window = xdoOut({"search", "--sync", "--onlyvisible", "--name", "recorded-by-host"});
  window = window.substr(0, window.find('\n'));
  ASSERT_FALSE(window.empty()) << "the tool's window did not show";
  ASSERT_TRUE(Xdotool({"windowfocus", "--sync", window}));
  std::istringstream geometry(xdoOut({"getwindowgeometry", "--shell", window}));
  Integer x = -1, y = -1, width = 0, height = 0;
  for (std::string line; std::getline(geometry, line);) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq);
    const Integer value = std::atoi(line.c_str() + eq + 1);
    if (key == "X") x = value;
    if (key == "Y") y = value;
    if (key == "WIDTH") width = value;
    if (key == "HEIGHT") height = value;
  }
  ASSERT_GT(width, fCallsTitle.X);
  ASSERT_GT(height, fFilterBox.Y);
  const vcl::TRect shown(x, y, x + width, y + height);
  auto pixels = [&] {
    std::vector<std::uint32_t> p;
    vcl::WindowBackend().ReadScreen(shown, p);
    return p;
  };
  // The window no longer changing.
  auto settled = [&] {
    std::vector<std::uint32_t> last = pixels();
    return Until([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      std::vector<std::uint32_t> now = pixels();
      const bool still = now == last;
      last = std::move(now);
      return still;
    });
  };
  // The window drawn anew after a step (and then no longer changing).
  auto redrawn = [&](const std::vector<std::uint32_t>& before) {
    return Until([&] { return pixels() != before; }) && settled();
  };
  auto clickAt = [&](vcl::TPoint p) {
    return Xdotool({"mousemove", "--window", window, std::to_string(p.X), std::to_string(p.Y), "click", "1"});
  };
  auto snapshot = [&](const char* name) { EXPECT_TRUE(vcl::SaveScreenToPng(shown, rtl::Utf8ToString(Png(name)))); };
  std::vector<std::uint32_t> before;
  ASSERT_TRUE(Until([&] { return !(before = pixels()).empty(); }));
  ASSERT_TRUE(redrawn({})) << "the tool's window never settled";
  before = pixels();
  snapshot("profile-tool.png");

  // The calls title clicked twice: most calls first (the paged read leads,
  // as it does at first), then fewest first. The second click, the pointer
  // where it was, turns the order round.
  ASSERT_TRUE(clickAt(fCallsTitle));
  ASSERT_TRUE(settled());
  before = pixels();
  ASSERT_TRUE(clickAt(fCallsTitle));
  EXPECT_TRUE(redrawn(before)) << "the calls title clicked twice did not turn the order round";
  snapshot("profile-tool-sorted.png");
  const std::vector<std::uint32_t> sorted = pixels();

  // A filter typed narrows the list; cleared, the rows come back.
  ASSERT_TRUE(clickAt(fFilterBox));
  before = pixels();
  ASSERT_TRUE(Keys({"ctrl+a", "BackSpace", "N", "e", "x", "t"}));
  EXPECT_TRUE(redrawn(before)) << "the filter changed nothing";
  snapshot("profile-tool-filtered.png");
  before = pixels();
  ASSERT_TRUE(Keys({"ctrl+a", "BackSpace"}));
  EXPECT_TRUE(redrawn(before)) << "clearing the filter changed nothing";

  // Ctrl+Tab: the next page, then the areas page.
  for (int page = 0; page < 2; ++page) {
    before = pixels();
    ASSERT_TRUE(Keys({"ctrl+Tab"}));
    EXPECT_TRUE(redrawn(before)) << "Ctrl+Tab " << page << " showed no other page";
  }
  snapshot("profile-tool-areas.png");
  EXPECT_NE(pixels(), sorted);

  // Escape does not close the profiler; closing the window ends the tool.
  ASSERT_TRUE(Keys({"Escape"}));
  EXPECT_EQ(viewer.ExitStatus(500), -1) << "Escape closed the window";
  ASSERT_TRUE(Xdotool({"windowclose", window}));
  EXPECT_EQ(viewer.ExitStatus(20000), 0);
  std::filesystem::remove(file);
}

// A profile whose longest call is one of the profiler's own store-closing
// calls (STCL, an area without a detail form of its own): the first row,
// chosen at once when the file opens. The window opens it in both looks,
// the row shows the base detail and the keys move on and back; the host
// tool opens it on the display (its caption names the application, Start
// is not offered: a click on it changes nothing) and draws it into a PNG
// file, both with status 0.
TEST_F(ProfilingWindowXcb, AProfileWhoseFirstRowIsTheStoreClosingAreaOpens) {
  const std::string file = TempFile("stcl-first.ap");
  fHandler->Start();
  RecordSession();
  fController->EnterProc(u"STCL", u"TStore", u"Close", nullptr, 100000);
  fController->ExitProc(u"STCL", u"TStore", u"Close", nullptr, 900000);
  fHandler->Stop();
  CFxProfilerOutputStatistic::SaveToFile(fHandler.get(), rtl::Utf8ToString(file));
  TZtProfilingForm* form = nullptr;
  vcl::TPoint startButton;
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    UseStyle(styled);
    fHandler->ShowControlForm();
    form = dynamic_cast<TZtProfilerACe&>(*fService).ControlForm();
    ASSERT_TRUE(form);
    ASSERT_NO_THROW(form->LoadProfile(rtl::Utf8ToString(file)));
    form->SetCaption(styled ? u"StoreClosingStyled" : u"StoreClosingSystem");
    ASSERT_TRUE(FocusWindow(styled ? "StoreClosingStyled" : "StoreClosingSystem"));
    ASSERT_TRUE(ShowsOnScreen(form->Handle()));
    vcltest::TQuitWatchdog watchdog(120);
    TZtProfilingHandlerFrame* frame = form->Frame(ogbAreaClassMethod);
    vcl::TListView* list = frame->lvMethodStatistics;
    ASSERT_EQ(list->Items()->Count(), 5);
    EXPECT_EQ(list->Items()->Item(0)->Caption(), u"STCL.TStore.Close");
    EXPECT_EQ(list->ItemIndex(), 0);
    ASSERT_TRUE(frame->SelectedFrameForm());
    EXPECT_EQ(frame->SelectedFrameForm()->lblDescription->Caption(), u"No detail available.");
    EXPECT_EQ(form->Frame(ogbArea)->lvMethodStatistics->Items()->Item(0)->Caption(), u"STCL.STCL");
    ASSERT_TRUE(ClickAt(RowAt(list, 1)));
    ASSERT_TRUE(Until([&] { return list->ItemIndex() == 1 && list->Focused(); }));
    ASSERT_TRUE(Keys({"Up"}));
    ASSERT_TRUE(Until([&] { return list->ItemIndex() == 0; }));
    ASSERT_TRUE(frame->SelectedFrameForm());
    EXPECT_TRUE(frame->SelectedFrameForm()->lblDescription->Visible());
    EXPECT_FALSE(frame->lblDetailError->Visible());
    vcl::Application->ProcessMessages();
    form->Repaint();
    vcl::Application->ProcessMessages();
    EXPECT_TRUE(vcl::SaveWindowToPng(form->Handle(), rtl::Utf8ToString(Png(styled ? "profiler-stcl-styled.png"
                                                                               : "profiler-stcl.png"))));
    const vcl::TRect surface = vcl::GetSurfaceRect(form->Handle());
    const vcl::TPoint start = Center(form->tbStart);
    startButton = vcl::TPoint(start.X - surface.Left, start.Y - surface.Top);
    form->Close();
  }

  const std::string tool = ProfilerHostToolPath();
  if (tool.empty()) GTEST_SKIP() << "the host tool plavex is not built";
  // Drawn into a PNG file.
  // The tool never replaces a file: it draws into a name of this run's,
  // which then takes the place of an earlier run's drawing.
  const std::string png = TempFile("profile-tool-stcl.png");
  {
    TProfilerToolProcess drawer{vcltest::Spawn({tool, "profile", file, "--png", png})};
    ASSERT_GT(drawer.Pid, 0);
    EXPECT_EQ(drawer.ExitStatus(60000), 0);
    EXPECT_TRUE(std::filesystem::exists(png));
    std::error_code ec;
    std::filesystem::rename(png, Png("profile-tool-stcl.png"), ec);
  }
  // On the display.
  TProfilerToolProcess viewer{vcltest::Spawn({tool, "profile", file}, {"DISPLAY=" + Server.Display})};
  ASSERT_GT(viewer.Pid, 0);
  const std::string out = TempFile("stcl-window.txt");
  std::string window;
  for (int attempt = 0; attempt < 3 && window.empty(); ++attempt) {
    if (!vcltest::RunOnDisplay({XdotoolPath, "search", "--sync", "--onlyvisible", "--name",
                                "^Plavex Profiler \\[.*stcl-first"},
                               Server.Display, 20000, out))
      continue;
    std::ifstream in(out);
    std::getline(in, window);
  }
  ASSERT_FALSE(window.empty()) << "the tool's window did not show with the application's title";
  ASSERT_TRUE(Xdotool({"windowfocus", "--sync", window}));
  EXPECT_EQ(viewer.ExitStatus(1000), -1) << "the tool ended on a valid profile";
  // Start is not offered: a click on it leaves the tool running and brings
  // up no other window (such as an error's).
  const auto visibleWindows = [&] {
    std::vector<std::string> windows;
    if (!vcltest::RunOnDisplay({XdotoolPath, "search", "--onlyvisible", "--name", "."}, Server.Display, 20000, out))
      return windows;
    std::ifstream in(out);
    windows.assign(std::istream_iterator<std::string>(in), std::istream_iterator<std::string>());
    std::sort(windows.begin(), windows.end());
    return windows;
  };
  const std::vector<std::string> before = visibleWindows();
  ASSERT_TRUE(Xdotool({"mousemove", "--window", window, std::to_string(startButton.X),
                       std::to_string(startButton.Y), "click", "1"}));
  EXPECT_EQ(viewer.ExitStatus(1000), -1) << "a click on Start ended the tool";
  EXPECT_EQ(visibleWindows(), before) << "a window came up beside the tool's";
  ASSERT_TRUE(Xdotool({"windowclose", window}));
  EXPECT_EQ(viewer.ExitStatus(20000), 0);
  std::filesystem::remove(file);
}

// A project for the profiler's extension: its log goes nowhere.
class TChordTestProject : public TInterfacedObject, public virtual IZtProject {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtProject)
  void SetErrorExitCode() override {}
  void Log(TZtFineLogLevel, StringView) override {}
  void LogFmt(TZtFineLogLevel, StringView, TZtLogArgs) override {}
  String ApplicationTitle() override { return u"Plavex"; }
  Integer GetExitCode() override { return 0; }
  IPtr<IZtApplication> GetApplication() override { return nullptr; }
};

// Ctrl+Shift+Alt+F12 pressed on the display in a window of the program
// (here an edit of a plain form) opens the profiler's window through the
// profiler extension of a started project, as it does in the module; the
// window comes up on the display with the keyboard. Ctrl+Shift+F12 before
// it opens nothing. Drawn in both looks.
TEST_F(ProfilingWindowXcb, TheChordOnTheDisplayOpensTheWindowThroughTheProjectExtension) {
  IPtr<TChordTestProject> project = NewObject<TChordTestProject>();
  IPtr<IZtApplicationContext> context = ZtNewApplicationContext(nullptr);
  IntfCast<IZtApplicationContextInternals>(context)->RegisterExtension(
      IZtImageListACe::IID, static_cast<IZtImageListACe*>(IPtr<TZtImageListACe>(NewObject<TZtImageListACe>()).get()));
  IPtr<TZtProfilerProject> extension = NewObject<TZtProfilerProject>();
  extension->ConnectToAppContext(context.get());
  extension->RegisterAplicationContextExtensions(project.get(), context.get());
  extension->InitializeAplicationContextExtensions(project.get(), context.get());
  struct TShutDown {
    IPtr<IZtApplicationContext> Context;
    IPtr<TZtProfilerProject> Extension;
    ~TShutDown() {
      IntfCast<IZtDisposable>(Context)->Dispose();
      Extension->Dispose();
    }
  } shutDown{context, extension};
  TZtProfilerACe& service = dynamic_cast<TZtProfilerACe&>(*ContextGet<IZtProfilerACe>(context.get()));
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    UseStyle(styled);
    std::unique_ptr<vcl::TForm> host(new vcl::TForm(nullptr));
    host->SetCaption(styled ? u"ChordHostStyled" : u"ChordHostSystem");
    host->SetBounds(40, 40, 320, 120);
    auto* edit = new vcl::TEdit(host.get());
    edit->SetParent(host.get());
    host->Show();
    edit->SetFocus();
    ASSERT_TRUE(FocusWindow(rtl::StringToUtf8(host->Caption())));
    ASSERT_TRUE(ShowsOnScreen(host->Handle()));
    vcltest::TQuitWatchdog watchdog(120);
    ASSERT_TRUE(Keys({"ctrl+shift+F12"}));
    vcl::Application->ProcessMessages();
    EXPECT_FALSE(service.ControlForm() && service.ControlForm()->Visible());
    ASSERT_TRUE(Keys({"ctrl+shift+alt+F12"}));
    ASSERT_TRUE(Until([&] {
      TZtProfilingForm* form = service.ControlForm();
      return form && form->Visible() && vcltest::ShownWithKeyboard(form->Handle());
    }));
    TZtProfilingForm* form = service.ControlForm();
    EXPECT_EQ(form->Caption(), vcl::Application->Title() + u" Profiler");
    vcl::Application->ProcessMessages();
    form->Repaint();
    vcl::Application->ProcessMessages();
    EXPECT_TRUE(vcl::SaveWindowToPng(form->Handle(), rtl::Utf8ToString(Png(styled ? "profiler-chord-styled.png"
                                                                               : "profiler-chord.png"))));
    form->Close();
    host.reset();
    vcl::Application->ProcessMessages();
  }
}

// Open with a file that holds no profile (its first text differs from the
// profiler's in letter case) and with a FIFO that nobody writes, as a person
// meets them: Ctrl+O, the file's name typed into the open dialog, Enter.
// The error reaches the person in a stop box over the window, captioned
// with the application's title and naming the file (the FIFO is refused at
// once, never waited for); Enter closes it and the window stays, empty,
// its caption naming no file. A FIFO still waited for gets a writer after
// a minute, so that the fault fails the test instead of hanging it. Drawn
// in both looks.
TEST_F(ProfilingWindowXcb, AFailedOpenIsReportedInABoxOverTheWindow) {
  // Its first text differs from the profiler's only in letter case.
  const std::string file = TempFile("no-profile.ap");
  std::ofstream(file, std::ios::binary) << std::string("\x0e\0\0\0", 4) << "VELTO Profiler";
  const std::string fifo = TempFile("fifo.ap");
  std::filesystem::remove(fifo);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  std::thread writer([&] {
    std::unique_lock lock(mutex);
    while (!done.wait_for(lock, std::chrono::seconds(60), [&] { return finished; })) {
      const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) ::close(fd);
    }
  });
  struct TFinish {
    std::mutex& Mutex;
    std::condition_variable& Done;
    bool& Finished;
    std::thread& Writer;
    ~TFinish() {
      {
        std::lock_guard lock(Mutex);
        Finished = true;
      }
      Done.notify_all();
      Writer.join();
    }
  } finish{mutex, done, finished, writer};
  struct TTitle {
    String Before = vcl::Application->Title();
    ~TTitle() { vcl::Application->SetTitle(Before); }
  } title;
  vcl::Application->SetTitle(u"Plavex");
  const struct {
    std::string File;
    const char16_t* Reason;
    const char* Png;
  } cases[] = {
      {file, u"neobsahuje profilovacie údaje", "profiler-open-failed"},
      {fifo, u"nie je obyčajný súbor", "profiler-open-fifo"},
  };
  for (const bool styled : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(styled ? "Kestrix " : "system ") + c.Png);
      UseStyle(styled);
      fHandler->ShowControlForm();
      TZtProfilingForm* form = dynamic_cast<TZtProfilerACe&>(*fService).ControlForm();
      ASSERT_TRUE(form);
      const String caption = String(styled ? u"FailedOpenStyled" : u"FailedOpenSystem") + rtl::Utf8ToString(c.Png);
      form->SetCaption(caption);
      ASSERT_TRUE(FocusWindow(rtl::StringToUtf8(caption)));
      ASSERT_TRUE(ShowsOnScreen(form->Handle()));
      vcl::ClearMessageBoxLog();
      const std::string png = Png(std::string(c.Png) + (styled ? "-styled.png" : ".png"));
      bool drawn = false;
      // The window of class F that shows and has the keyboard (0: none).
      const auto keyboardIn = []<class F>(F*) -> vcl::HWND {
        const vcl::HWND top = vcltest::KeyboardWindow();
        for (Integer i = 0; i < vcl::Screen->CustomFormCount(); ++i)
          if (auto* f = dynamic_cast<F*>(vcl::Screen->CustomForms(i)); f && f->Visible() && f->Handle() == top)
            return top;
        return 0;
      };
      vcltest::TXdotoolSteps steps(XdotoolPath, Server.Display);
      steps.Then({"key", "ctrl+o"})
          .Then({"type", "--delay", "20", c.File},
                [&] { return keyboardIn(static_cast<vcl::TFileDialogForm*>(nullptr)) != 0; })
          .Then({"key", "Return"})
          .ThenMade(
              [&] {
                const vcl::HWND box = keyboardIn(static_cast<vcl::TMessageBoxForm*>(nullptr));
                vcl::Application->ProcessMessages();
                drawn = box && vcl::SaveWindowToPng(box, rtl::Utf8ToString(png));
                return std::vector<std::string>{"key", "Return"};
              },
              [&] { return keyboardIn(static_cast<vcl::TMessageBoxForm*>(nullptr)) != 0; });
      ASSERT_TRUE(
          steps.Run([&] { return vcl::MessageBoxLog().size() == 1 && vcltest::KeyboardWindow() == form->Handle(); }))
          << "boxes " << vcl::MessageBoxLog().size();
      steps.Stop();
      EXPECT_TRUE(drawn);
      const vcl::TMessageBoxRecord box = vcl::MessageBoxLog().front();
      EXPECT_EQ(box.Caption, u"Plavex");
      EXPECT_NE(box.Text.find(c.Reason), String::npos) << rtl::StringToUtf8(box.Text);
      EXPECT_NE(box.Text.find(rtl::Utf8ToString(c.File)), String::npos) << rtl::StringToUtf8(box.Text);
      EXPECT_TRUE(box.Flags & vcl::MB_ICONSTOP);
      EXPECT_TRUE(form->Visible());
      // The pages show no file, nor does the caption.
      EXPECT_EQ(form->Caption(), ZtProfilerCaption(u"Plavex", u""));
      EXPECT_EQ(form->Frame(ogbAreaClassMethod)->lvMethodStatistics->Items()->Count(), 0);
      form->Close();
    }
  }
  std::filesystem::remove(file);
  std::filesystem::remove(fifo);
}

// A double click on a caller chooses its method in the methods list, which
// keeps the focus: the chosen row is drawn in the selection's colour, not
// in the faint one of a list without focus.
TEST_F(ProfilingWindowXcb, ADoubleClickOnACallerChoosesItWithTheFocus) {
  fHandler->Start();
  RecordSession();
  fHandler->Stop();
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    UseStyle(styled);
    fHandler->ShowControlForm();
    TZtProfilingForm* form = dynamic_cast<TZtProfilerACe&>(*fService).ControlForm();
    ASSERT_TRUE(form);
    if (!styled) form->ShowStatistics();
    form->SetCaption(styled ? u"CallersStyled" : u"CallersSystem");
    ASSERT_TRUE(FocusWindow(styled ? "CallersStyled" : "CallersSystem"));
    ASSERT_TRUE(ShowsOnScreen(form->Handle()));
    vcltest::TQuitWatchdog watchdog(120);
    TZtProfilingHandlerFrame* frame = form->Frame(ogbAreaClassMethod);
    vcl::TListView* list = frame->lvMethodStatistics;
    ASSERT_EQ(list->Items()->Count(), 4);
    if (!frame->pnCallers->Visible()) {
      ASSERT_TRUE(ClickAt(Center(frame->tbShowCallers)));
    }
    ASSERT_TRUE(Until([&] { return frame->pnCallers->Visible(); }));
    const Integer sg = RowOf(list, u"SG.TPaymentOrder.Paint");
    ASSERT_TRUE(ClickAt(RowAt(list, sg)));
    ASSERT_TRUE(Until([&] { return list->ItemIndex() == sg && frame->lvCallers->Items()->Count() == 1; }));
    const vcl::TPoint caller = RowAt(frame->lvCallers, 0);
    ASSERT_TRUE(Xdotool({"mousemove", std::to_string(caller.X), std::to_string(caller.Y), "click", "--repeat", "2",
                         "--delay", "80", "1"}));
    const Integer bo = RowOf(list, u"BO.TPaymentOrder.Load");
    ASSERT_TRUE(Until([&] { return list->ItemIndex() == bo; }));
    vcl::Application->ProcessMessages();
    EXPECT_TRUE(list->Focused());
    EXPECT_FALSE(frame->lvCallers->Focused());
    form->Repaint();
    vcl::Application->ProcessMessages();
    const vcl::TPoint row = RowAt(list, bo);
    EXPECT_EQ(DrawnColor(form->Handle(), vcl::TPoint(row.X + 200, row.Y)),
              vcl::ColorToRGB(vcl::StyleServices()->GetSystemColor(vcl::clHighlight)));
    EXPECT_TRUE(vcl::SaveWindowToPng(form->Handle(), rtl::Utf8ToString(Png(styled ? "profiler-caller-styled.png"
                                                                               : "profiler-caller.png"))));
    form->Close();
  }
}

// A statement whose parameter is one long line, chosen in the list: its
// detail shows the line with a horizontal bar. A click on the word-wrap
// box breaks it into rows that fit and leaves the vertical bar alone;
// Space on the focused box puts the long line and both bars back. In both
// looks.
TEST_F(ProfilingWindowXcb, TheStatementDetailWrapsItsLinesAtAClick) {
  String words;
  for (int i = 0; i < 40; ++i) words += u"hodnota" + rtl::IntToStr(i) + u" ";
  fHandler->Start();
  RecordSession();
  fController->EnterProc(u"PA", u"TPaymentOrder", u"Filter?C2where=" + words, nullptr, 5000);
  fController->ExitProc(u"PA", u"TPaymentOrder", u"Filter?C2where=" + words, nullptr, 5100);
  fHandler->Stop();
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    UseStyle(styled);
    fHandler->ShowControlForm();
    TZtProfilingForm* form = dynamic_cast<TZtProfilerACe&>(*fService).ControlForm();
    ASSERT_TRUE(form);
    if (!styled) form->ShowStatistics();
    form->SetCaption(styled ? u"WrapStyled" : u"WrapSystem");
    ASSERT_TRUE(FocusWindow(styled ? "WrapStyled" : "WrapSystem"));
    ASSERT_TRUE(ShowsOnScreen(form->Handle()));
    vcltest::TQuitWatchdog watchdog(120);
    TZtProfilingHandlerFrame* frame = form->Frame(ogbAreaClassMethod);
    vcl::TListView* list = frame->lvMethodStatistics;
    const Integer filter = RowOf(list, u"PA.TPaymentOrder.Filter");
    ASSERT_GE(filter, 0);
    ASSERT_TRUE(ClickAt(RowAt(list, filter)));
    ASSERT_TRUE(Until([&] { return list->ItemIndex() == filter && frame->SelectedFrameForm(); }));
    auto* detail = dynamic_cast<TZtProfilerPSAAreaForm*>(frame->SelectedFrameForm());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->DetailText(), u"where:\r\n" + words);
    TZtSynEdit* text = detail->synText;
    const auto bars = [&] {
      const NativeInt style = vcl::GetWindowLong(text->Handle(), vcl::GWL_STYLE);
      return std::pair<bool, bool>((style & vcl::WS_HSCROLL) != 0, (style & vcl::WS_VSCROLL) != 0);
    };
    ASSERT_FALSE(detail->cbxWordWrap->Checked());
    EXPECT_EQ(text->DisplayLineCount(), 2);
    EXPECT_TRUE(bars().first) << "the long line needs the horizontal bar";

    ASSERT_TRUE(ClickAt(Center(detail->cbxWordWrap)));
    ASSERT_TRUE(Until([&] { return text->WordWrap(); }));
    EXPECT_TRUE(detail->cbxWordWrap->Checked());
    EXPECT_GT(text->DisplayLineCount(), 3) << "the line is broken into rows";
    EXPECT_FALSE(bars().first);
    vcl::Application->ProcessMessages();
    form->Repaint();
    vcl::Application->ProcessMessages();
    EXPECT_TRUE(vcl::SaveWindowToPng(form->Handle(), rtl::Utf8ToString(Png(styled ? "profiler-wrap-styled.png"
                                                                               : "profiler-wrap.png"))));

    ASSERT_TRUE(Until([&] { return detail->cbxWordWrap->Focused(); }));
    ASSERT_TRUE(Keys({"space"}));
    ASSERT_TRUE(Until([&] { return !text->WordWrap(); }));
    EXPECT_FALSE(detail->cbxWordWrap->Checked());
    EXPECT_EQ(text->DisplayLineCount(), 2);
    EXPECT_EQ(text->ScrollBars(), vcl::TScrollStyle::ssBoth);
    EXPECT_TRUE(bars().first);
    form->Close();
  }
}

}  // namespace

// A remote call whose payload is 5 MB, chosen in the list: its dump shows
// the first lines; Ctrl+End in the dump goes to its last line, which shows
// the payload's last bytes, offset and characters, as every line shown
// does. In both looks.
TEST_F(ProfilingWindowXcb, TheDumpOfALargePayloadShowsItsLastLineAtCtrlEnd) {
  static const char16_t kDigits[] = u"0123456789ABCDEF";
  constexpr size_t kBytes = 5 * 1000 * 1000;
  // Byte i is i % 95 + 32 (printable), the last three "END".
  String payload;
  payload.reserve(2 * kBytes);
  for (size_t i = 0; i < kBytes; ++i) {
    const Byte b = i + 3 >= kBytes ? Byte("END"[i + 3 - kBytes]) : Byte(i % 95 + 32);
    payload += kDigits[b >> 4];
    payload += kDigits[b & 0xF];
  }
  fHandler->Start();
  const String method = u"TSrv?Send?3?" + payload;
  payload = String();
  fController->EnterProc(u"TCP", u"TPaymentOrder", method, nullptr, 1000);
  fController->ExitProc(u"TCP", u"TPaymentOrder", method, nullptr, 1100);
  fHandler->Stop();
  const Integer rows = Integer((kBytes + 23) / 24);
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    UseStyle(styled);
    fHandler->ShowControlForm();
    TZtProfilingForm* form = dynamic_cast<TZtProfilerACe&>(*fService).ControlForm();
    ASSERT_TRUE(form);
    if (!styled) form->ShowStatistics();
    form->SetCaption(styled ? u"DumpStyled" : u"DumpSystem");
    ASSERT_TRUE(FocusWindow(styled ? "DumpStyled" : "DumpSystem"));
    ASSERT_TRUE(ShowsOnScreen(form->Handle()));
    vcltest::TQuitWatchdog watchdog(120);
    TZtProfilingHandlerFrame* frame = form->Frame(ogbAreaClassMethod);
    vcl::TListView* list = frame->lvMethodStatistics;
    ASSERT_TRUE(Until([&] { return list->Items()->Count() == 1; })) << list->Items()->Count();
    ASSERT_TRUE(ClickAt(RowAt(list, 0)));
    ASSERT_TRUE(Until([&] { return list->ItemIndex() == 0 && frame->SelectedFrameForm(); }));
    auto* dump = dynamic_cast<TZtProfilerTCPAreaForm*>(frame->SelectedFrameForm());
    ASSERT_TRUE(dump);
    ASSERT_TRUE(Until([&] { return dump->pnBottom->Visible() && dump->grdData->RowCount() == rows; }));
    EXPECT_EQ(dump->DumpCell(0, 0), u"00000000:");
    EXPECT_EQ(dump->DumpCell(1, 0), u"20");
    EXPECT_EQ(dump->DumpCell(25, 0), u" !\"#$%&'()*+,-./01234567");

    ASSERT_TRUE(ClickAt(Center(dump->grdData)));
    ASSERT_TRUE(Until([&] { return dump->grdData->Focused(); }));
    ASSERT_TRUE(Keys({"ctrl+End"}));
    ASSERT_TRUE(Until([&] { return dump->grdData->Row() == rows - 1; }));
    vcl::Application->ProcessMessages();
    EXPECT_GT(dump->grdData->TopRow(), rows - 40);
    // 5,000,000 bytes: 208,333 full lines of 24 and 8 bytes on the last.
    EXPECT_EQ(dump->DumpCell(0, rows - 1), u"004C4B38:");
    EXPECT_EQ(dump->DumpCell(6, rows - 1), u"45");
    EXPECT_EQ(dump->DumpCell(8, rows - 1), u"44");
    EXPECT_EQ(dump->DumpCell(9, rows - 1), u"");
    EXPECT_EQ(rtl::StringToUtf8(dump->DumpCell(25, rows - 1)).substr(5), "END");
    form->Repaint();
    vcl::Application->ProcessMessages();
    EXPECT_TRUE(vcl::SaveWindowToPng(form->Handle(), rtl::Utf8ToString(Png(styled ? "profiler-tcp-end-styled.png"
                                                                               : "profiler-tcp-end.png"))));
    form->Close();
  }
}
