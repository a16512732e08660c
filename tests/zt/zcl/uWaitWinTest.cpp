/*
 * Drives a wait window manager through a fake clock and checks, after each action, its state, the
 * calls its board received and the screen cursor. The manager reports to a board that appends each
 * call to a text log, and reading the log empties it, so an expectation covers just what happened
 * since the last read. Time moves only when a test advances the clock, and timers fire only when
 * messages are pumped after that, so refreshes made by a call can be told from those made by a
 * timer. Later tests swap in other boards, a form's label and bar, a recording task bar and a
 * second thread.
 */
#include "zt/zcl/uWaitWin.h"

#include <gtest/gtest.h>

#include <thread>

#include "TestSupport.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/vcl/VclComCtrls.h"
#include "platform/vcl/VclStdCtrls.h"
#include "zt/zcl/ZclTestSupport.h"
#include "zt/zcl/uDialogWaitWinBoard.h"
#include "zt/zcl/uWinTaskBarACe.h"

namespace {

using namespace zt;
using namespace zcltest;

// A board that writes what it is asked to show: "show C|T|pos/max", "hide".
class TLogBoard : public TZtWaitWinBoard {
 public:
  // An entry A with text t and maximum 10 logs "show A|t|1/10;" after one step; an entry without
  // progress logs its maximum as -1. The closing semicolon keeps several calls apart when they are
  // read in one go.
  void ShowItem(const TZtWaitWinItem& item) override {
    Log += "show " + U8(item.Caption) + "|" + U8(item.Text) + "|" + std::to_string(item.Position) + "/" +
           std::to_string(item.Max) + ";";
  }
  void HideBoard() override { Log += "hide;"; }
  std::string Take() {
    std::string out = std::move(Log);
    // A moved-from string may hold anything, so it is cleared before the next call appends to it.
    Log.clear();
    return out;
  }
  std::string Log;
};

class WaitWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    vcl::UseHeadlessBackend();
    Board = IPtr<IZtWaitWinBoard>(rtl::NewObject<TLogBoard>());
    Manager = std::make_unique<TZtWaitWinManager>(Board.get());
  }
  void TearDown() override {
    // Destroyed here and not with the members, so that the cursor is put back after whatever the
    // manager does on its way out. The board is still alive at this point and can be told to hide.
    Manager.reset();
    // The screen outlives the fixture, so an hourglass left by one test would be seen by the next.
    vcl::Screen->SetCursor(vcl::crDefault);
  }
  TLogBoard& Log() { return dynamic_cast<TLogBoard&>(*Board); }
  // The clock moves and the due timers fire.
  void Pass(UInt64 ms) {
    // The clock has to move before the pumping, otherwise no timer would be due yet.
    Clock.Advance(ms);
    vcl::Application->ProcessMessages();
  }
  // Declared first and so destroyed last, after the board and the manager.
  vcl::TFakeClock Clock;
  IPtr<IZtWaitWinBoard> Board;
  std::unique_ptr<TZtWaitWinManager> Manager;
};

// One step: what is done, then the state, what the board was told since
// the step before, and the screen cursor.
struct TWaitStep {
  const char* What;
  // Gets the fixture as well as the manager, because some steps call the manager and others only
  // let time pass.
  std::function<void(TZtWaitWinManager&, WaitWindows&)> Do;
  TZtWaitWinState State;
  // Compared with the whole log of the step: "" means the board must have heard nothing, and a
  // null pointer is not allowed.
  const char* Board;
  bool Hourglass;
};

// The steps build on each other: each starts from the state the one before it left behind.
struct TWaitCase {
  const char* Name;
  std::vector<TWaitStep> Steps;
};

class WaitWindowSteps : public WaitWindows {
 public:
  // The base method is protected and the step functions below are not members, so they need this
  // public way in.
  void Pass(UInt64 ms) { WaitWindows::Pass(ms); }
  void Run(const TWaitCase& c) {
    for (const TWaitStep& step : c.Steps) {
      step.Do(*Manager, *this);
      EXPECT_EQ(Manager->State(), step.State) << c.Name << ": " << step.What;
      // Reading also empties the log, so a mismatch here is not reported again by the next step.
      EXPECT_EQ(Log().Take(), step.Board) << c.Name << ": " << step.What;
      // Compares two truth values, so a cursor that stays an hourglass for too long fails just
      // like one that is missing.
      EXPECT_EQ(vcl::Screen->Cursor() == vcl::crHourGlass, step.Hourglass) << c.Name << ": " << step.What;
      // What the display is told at once.
      EXPECT_EQ(vcl::GetCursor() == vcl::TCursorShape::Wait, step.Hourglass) << c.Name << ": " << step.What;
    }
  }
};

// Captures by value, the caption as a bare pointer, so the caption must be a literal or something
// else that outlives the step. The text is fixed to "t" to keep the expected logs short, and a max
// of -1 makes an entry without progress.
auto StartIt(const char16_t* caption, Integer max, Integer delay) {
  return [=](TZtWaitWinManager& m, WaitWindows&) { m.Start(caption, u"t", max, delay); };
}
auto StopIt(Integer delay) {
  return [=](TZtWaitWinManager& m, WaitWindows&) { m.Stop(delay); };
}
// The cast holds only because Run passes its own object, which is a WaitWindowSteps; a plain
// WaitWindows must not be handed to this step.
auto PassIt(UInt64 ms) {
  return [=](TZtWaitWinManager&, WaitWindows& t) { static_cast<WaitWindowSteps&>(t).Pass(ms); };
}

TEST_F(WaitWindowSteps, DelaysNestingAndSuspensionFollowTheTimer) {
  // Times add up within a case. In "a second start keeps the first plan" A is due at 500 ms, B
  // arrives at 300 with a delay of 1000, and at 300 + 200 the first timer shows the top entry,
  // which is B. In "texts, maximum and reset" seven steps bring the position to 7 while the board
  // hears only of 1/10, and the new maximum of 3 pulls it down to 3/3.
  const TWaitCase cases[] = {
      {"short work shows nothing",
       {{"start 500", StartIt(u"A", -1, 500), wwShowing, "", false},
        {"100 ms", PassIt(100), wwShowing, "", false},
        {"stop 0", StopIt(0), wwHidden, "hide;", false},
        {"later", PassIt(1000), wwHidden, "", false}}},
      {"a delay that passes shows the entry",
       {{"start 500", StartIt(u"A", -1, 500), wwShowing, "", false},
        {"499 ms", PassIt(499), wwShowing, "", false},
        {"1 ms", PassIt(1), wwShown, "show A|t|0/-1;", true},
        {"stop 0", StopIt(0), wwHidden, "hide;", false}}},
      {"the outer entry shows again at once",
       {{"start A", StartIt(u"A", -1, 0), wwShown, "show A|t|0/-1;", true},
        {"start B", StartIt(u"B", -1, 500), wwShown, "show B|t|0/-1;", true},
        {"stop B", StopIt(300), wwShown, "show A|t|0/-1;", true},
        {"stop A", StopIt(0), wwHidden, "hide;", false}}},
      {"a new entry cancels the pending hide",
       {{"start A", StartIt(u"A", -1, 0), wwShown, "show A|t|0/-1;", true},
        {"stop 300", StopIt(300), wwHiding, "", true},
        {"100 ms", PassIt(100), wwHiding, "", true},
        {"start B at once", StartIt(u"B", -1, 0), wwShown, "show B|t|0/-1;", true},
        {"the old hide time", PassIt(300), wwShown, "", true},
        {"stop 0", StopIt(0), wwHidden, "hide;", false}}},
      {"a delayed hide",
       {{"start A", StartIt(u"A", -1, 0), wwShown, "show A|t|0/-1;", true},
        {"stop 300", StopIt(300), wwHiding, "", true},
        {"300 ms", PassIt(300), wwHidden, "hide;", false}}},
      {"a second start keeps the first plan",
       {{"start 500", StartIt(u"A", -1, 500), wwShowing, "", false},
        {"300 ms", PassIt(300), wwShowing, "", false},
        {"start 1000", StartIt(u"B", -1, 1000), wwShowing, "", false},
        {"200 ms", PassIt(200), wwShown, "show B|t|0/-1;", true},
        {"stop all", [](TZtWaitWinManager& m, WaitWindows&) { m.StopAll(); }, wwHidden, "hide;", false}}},
      {"suspensions are counted",
       {{"start A", StartIt(u"A", -1, 0), wwShown, "show A|t|0/-1;", true},
        {"break", [](TZtWaitWinManager& m, WaitWindows&) { m.Break(); }, wwHidden, "hide;", false},
        {"break", [](TZtWaitWinManager& m, WaitWindows&) { m.Break(); }, wwHidden, "hide;", false},
        {"unbreak", [](TZtWaitWinManager& m, WaitWindows&) { m.UnBreak(); }, wwHidden, "", false},
        {"refresh while suspended", [](TZtWaitWinManager& m, WaitWindows&) { m.Update(); }, wwHidden, "hide;",
         false},
        {"unbreak", [](TZtWaitWinManager& m, WaitWindows&) { m.UnBreak(); }, wwShown, "show A|t|0/-1;", true}}},
      {"a suspension ends with the entry shown even before its delay",
       {{"start 500", StartIt(u"A", -1, 500), wwShowing, "", false},
        {"break", [](TZtWaitWinManager& m, WaitWindows&) { m.Break(); }, wwHidden, "hide;", false},
        {"unbreak", [](TZtWaitWinManager& m, WaitWindows&) { m.UnBreak(); }, wwShown, "show A|t|0/-1;", true},
        {"stop 0", StopIt(0), wwHidden, "hide;", false}}},
      {"a break during a pending hide ends everything",
       {{"start A", StartIt(u"A", -1, 0), wwShown, "show A|t|0/-1;", true},
        {"stop 300", StopIt(300), wwHiding, "", true},
        {"break", [](TZtWaitWinManager& m, WaitWindows&) { m.Break(); }, wwHidden, "hide;", false},
        {"300 ms", PassIt(300), wwHidden, "", false}}},
      {"texts, maximum and reset",
       {{"start A", StartIt(u"A", 10, 0), wwShown, "show A|t|0/10;", true},
        // A text replaced right after the showing waits for the interval.
        {"text", [](TZtWaitWinManager& m, WaitWindows&) { m.SetText(u"u"); }, wwShown, "", true},
        {"50 ms", PassIt(50), wwShown, "show A|u|0/10;", true},
        // More than a second after the manager was made: the first step
        // refreshes, the others within the second do not.
        {"steps", [](TZtWaitWinManager& m, WaitWindows&) { for (int i = 0; i < 7; ++i) m.StepIt(); }, wwShown,
         "show A|u|1/10;", true},
        {"max 3", [](TZtWaitWinManager& m, WaitWindows&) { m.SetMax(3); }, wwShown, "show A|u|3/3;", true},
        {"reset", [](TZtWaitWinManager& m, WaitWindows&) { m.Reset(); }, wwShown, "show A|u|0/3;", true},
        {"stop 0", StopIt(0), wwHidden, "hide;", false}}},
      {"calls on an empty stack do nothing",
       {{"stop", StopIt(0), wwHidden, "", false},
        {"text", [](TZtWaitWinManager& m, WaitWindows&) { m.SetText(u"x"); }, wwHidden, "", false},
        {"step", [](TZtWaitWinManager& m, WaitWindows&) { EXPECT_FALSE(m.StepIt()); }, wwHidden, "", false},
        {"unbreak", [](TZtWaitWinManager& m, WaitWindows&) { m.UnBreak(); }, wwHidden, "", false},
        {"break", [](TZtWaitWinManager& m, WaitWindows&) { m.Break(); }, wwHidden, "", false}}},
  };
  // The cases share one manager and one clock that is never set back. The case with the texts
  // needs more than a second to have gone by, which the first case alone supplies with 100 + 1000
  // ms, so it must not be moved to the front.
  for (const TWaitCase& c : cases) {
    Run(c);
    // Some cases end with an entry still up. The stack is emptied here and the "hide;" this may
    // cause is thrown away below, so the next case starts with nothing shown and an empty log.
    Manager->StopAll();
    Log().Take();
  }
}

TEST_F(WaitWindows, StepsRefreshTheBoardAtMostOncePerSecond) {
  Manager->Start(u"A", u"t", 5, 0);
  Log().Take();
  std::vector<bool> results;
  // Ten steps 50 ms apart take 500 ms. With a maximum of 5 the first five move the position and
  // return true, the other five find it at its end and return false.
  for (int i = 0; i < 10; ++i) {
    results.push_back(Manager->StepIt());
    Clock.Advance(50);
  }
  EXPECT_EQ(results, (std::vector<bool>{true, true, true, true, true, false, false, false, false, false}));
  EXPECT_EQ(Manager->Top()->Position, 5);
  EXPECT_EQ(Log().Take(), "");  // within the second of the manager's creation
  // Now 1500 ms have passed. Both steps below are refused at 5 of 5, yet between them they refresh
  // the board once, which had last been shown 0/5.
  Clock.Advance(1000);
  EXPECT_FALSE(Manager->StepIt());
  Manager->StepIt();
  EXPECT_EQ(Log().Take(), "show A|t|5/5;");
  // An entry without progress never steps.
  Manager->Start(u"B", u"t", -1, 0);
  Log().Take();
  // Two seconds rule out the refresh interval as the reason for the silence that follows.
  Clock.Advance(2000);
  EXPECT_FALSE(Manager->StepIt());
  EXPECT_EQ(Log().Take(), "");
}

// A walk replaces its progress text every few rows: the board shows the
// latest text at most once per interval. A text owed at the end of a run
// shows with the next step after the interval, or by the timer once the
// messages are pumped; a replacement after a quiet time shows at once.
TEST_F(WaitWindows, ReplacedTextsReachTheBoardAtMostOncePerInterval) {
  Manager->Start(u"A", u"0", 10, 0);
  EXPECT_EQ(Log().Take(), "show A|0|0/10;");
  // The start showed the entry at 0 ms and the interval is 50 ms, so of 200 texts set one per
  // millisecond only those at 50, 100, 150 and 200 get through. No messages are pumped, so SetText
  // itself does the showing.
  for (int i = 1; i <= 200; ++i) {
    Clock.Advance(1);
    Manager->SetText(rtl::IntToStr(i));
  }
  EXPECT_EQ(Log().Take(), "show A|50|0/10;show A|100|0/10;show A|150|0/10;show A|200|0/10;");
  // The entry takes each text at once; only the board lags behind.
  EXPECT_EQ(Manager->Top()->Text, u"200");

  // 10 ms after the last show the text is owed, and the step moves the position to 1 unseen. After
  // 40 ms more the interval is over, and the second step shows the text and the position 2
  // together.
  Clock.Advance(10);
  Manager->SetText(u"step");
  Manager->StepIt();
  EXPECT_EQ(Log().Take(), "") << "owed";
  Clock.Advance(40);
  Manager->StepIt();
  EXPECT_EQ(Log().Take(), "show A|step|2/10;");

  Clock.Advance(10);
  Manager->SetText(u"timer");
  EXPECT_EQ(Log().Take(), "");
  // 10 + 40 ms since the last show: the timer is due and, with no further call to the manager,
  // pays the owed text. It is then off again.
  Pass(40);
  EXPECT_EQ(Log().Take(), "show A|timer|2/10;");
  EXPECT_FALSE(Manager->TimerOn());

  Clock.Advance(500);
  Manager->SetText(u"quiet");
  EXPECT_EQ(Log().Take(), "show A|quiet|2/10;");
  // An owed text goes with the entry.
  Manager->SetText(u"never");
  Manager->Stop(0);
  // Well past the interval, so a timer left running would have shown the text after the hide.
  Pass(100);
  EXPECT_EQ(Log().Take(), "hide;");
}

TEST_F(WaitWindows, BoardsChooseTheirPlaceAndSwitchingHidesTheOldOne) {
  IPtr<IZtWaitWinBoard> other(rtl::NewObject<TLogBoard>());
  Manager->Start(u"A", u"t", -1, 0);
  Log().Take();
  EXPECT_EQ(Manager->ActiveBoard().get(), Board.get());
  // The entry stays on the stack during the switch, so the new board shows it without another
  // start. With false the old board is told to hide, with true it hears nothing.
  Manager->SetBoard(other.get(), false);
  EXPECT_EQ(Log().Take(), "hide;");
  EXPECT_EQ(dynamic_cast<TLogBoard&>(*other).Take(), "show A|t|0/-1;");
  Manager->SetBoard(nullptr, true);  // back to the default board, the other one left as it is
  EXPECT_EQ(dynamic_cast<TLogBoard&>(*other).Take(), "");
  EXPECT_EQ(Log().Take(), "show A|t|0/-1;");
  // A new manager copies the switches but not the stack.
  Manager->SetProcessFormsMessages(true);
  // Made while A is still up in the first manager, so a count of 0 proves the stack was not taken
  // along.
  auto fresh = Manager->New(nullptr);
  EXPECT_TRUE(fresh->ProcessFormsMessages());
  EXPECT_EQ(fresh->Count(), 0);
  EXPECT_FALSE(fresh->ActiveBoard());
  fresh->Start(u"X", u"t", -1, 0);  // no board: nothing to show on, no failure
  EXPECT_EQ(fresh->State(), wwShown);
}

TEST_F(WaitWindows, EmbeddedAndDialogBoardsShowTheEntryInTheirForm) {
  auto form = Make<vcl::TForm>(nullptr);
  form->SetCaption(u"Dialóg");
  auto* label = new vcl::TLabel(form.get());
  label->SetParent(form.get());
  auto* bar = new vcl::TProgressBar(form.get());
  bar->SetParent(form.get());
  auto embedded = Manager->NewEmbedded(label, bar, nullptr);
  embedded->Start(u"C", u"Počítam", 8, 0);
  embedded->StepIt();
  // The manager is less than a second old, so the step alone need not reach the bar; the update
  // pushes the position 1 through at once.
  embedded->Update();
  EXPECT_EQ(label->Caption(), u"Počítam");
  EXPECT_EQ(bar->Max(), 8);
  EXPECT_EQ(bar->Position(), 1);
  embedded->Stop(0);
  EXPECT_EQ(label->Caption(), u"");
  EXPECT_EQ(bar->Position(), 0);
  embedded.reset();

  IPtr<IZtWaitWinBoard> dialog(rtl::NewObject<TZtDialogWaitWinBoard>(form.get()));
  const struct {
    const char16_t* Caption;
    const char16_t* Text;
    const char* Shown;
  } captions[] = {{u"", u"T", "Dialóg - T"}, {u"C", u"", "Dialóg - C"}, {u"C", u"T", "Dialóg - C - T"},
                  {u"", u"", "Dialóg"}};
  // Empty parts are left out together with their " - ". Each title starts from the form's own
  // caption and not from the one shown before; otherwise the second row would read "Dialóg - T -
  // C".
  for (const auto& c : captions) {
    TZtWaitWinItem item;
    item.Caption = c.Caption;
    item.Text = c.Text;
    dialog->ShowItem(item);
    EXPECT_EQ(U8(form->Caption()), c.Shown);
  }
  dialog->HideBoard();
  EXPECT_EQ(form->Caption(), u"Dialóg");
  ZtDisposeWaitWinBoard(dialog);
  EXPECT_FALSE(dialog);
}

TEST_F(WaitWindows, TheTaskBarShowsProgressWhileAnEntryShows) {
  TZtTaskbarListFactory previous = ZtSetTaskbarListFactory(nullptr);
  IPtr<IZtWinTaskBarACe> taskBar(rtl::NewObject<TZtWinTaskBarACe>());
  TTopService registered(IZtWinTaskBarACe::IID, taskBar.get());
  taskBar = ContextGet<IZtWinTaskBarACe>(ZtTopContext().get());  // initialised on the query
  auto* service = dynamic_cast<TZtWinTaskBarACe*>(taskBar.get());
  ASSERT_TRUE(service && service->TaskBarList());
  auto* list = dynamic_cast<TZtRecordingTaskbarList*>(service->TaskBarList().get());
  ASSERT_TRUE(list);
  Manager->SetWinTaskBarACe(taskBar.get());
  Manager->Start(u"A", u"t", -1, 0);
  Manager->Start(u"B", u"t", 4, 0);
  Manager->StopAll();
  // A has no maximum and gives a state, B gives the value 0 of 4. Stopping both gives a single
  // closing state, with no return to A in between.
  const std::vector<TZtTaskbarCall> expected = {
      {u"SetProgressState", 0, 1, 0}, {u"SetProgressValue", 0, 0, 4}, {u"SetProgressState", 0, 0, 0}};
  EXPECT_EQ(list->Calls(), expected);
  // The manager lives on until TearDown while the service belongs to this test, so the two are
  // parted here.
  Manager->SetWinTaskBarACe(nullptr);
  ZtSetTaskbarListFactory(previous);
}

TEST_F(WaitWindows, EachThreadHasItsOwnStackFreedWhenTheThreadEnds) {
  TZtWaitWinManager& main = ThreadWaitWinManager();
  OpenWaitWindow(u"Hlavné", u"t", 0);
  // Held by the main thread, so its log can still be read when the worker and its manager are
  // gone.
  IPtr<IZtWaitWinBoard> workerBoard(rtl::NewObject<TLogBoard>());
  Integer workerCount = -1, mainCountSeen = -1;
  bool sameManager = true;
  std::thread worker([&] {
    TZtWaitWinManager& own = ThreadWaitWinManager();
    sameManager = &own == &main;
    AssignWaitWindowBoard(workerBoard.get());
    OpenProgressWaitWindow(u"Vlákno", u"t", 3, 0);
    OpenWaitWindow(u"Vnorené", u"t", 0);
    CloseWaitWindow(0);
    // Two entries opened and one closed leave 1. The main count is read from here without a lock,
    // which works because the main thread is waiting in join and changes nothing.
    workerCount = own.Count();
    mainCountSeen = main.Count();
    // Closing the nested entry made the progress entry the top one again, so there is something to
    // advance: 0 to 1 of 3.
    EXPECT_TRUE(AdvanceWaitWindow());
    EXPECT_TRUE(ThreadNullWaitWinBoard());
    // The worker's delays wait for a refresh: its timers would need a
    // message pump of its own.
    OpenWaitWindow(u"Neskôr", u"t", 100000);
  });
  // The variables the worker fills are plain ones and may be read only after the join.
  worker.join();
  EXPECT_FALSE(sameManager);
  EXPECT_EQ(workerCount, 1);
  EXPECT_EQ(mainCountSeen, 1);
  EXPECT_EQ(main.Count(), 1);
  // The worker's manager went with the thread, hiding its board.
  const std::string log = dynamic_cast<TLogBoard&>(*workerBoard).Take();
  EXPECT_EQ(log.substr(log.size() - 5), "hide;");
  // This manager belongs to the thread, not to the fixture, so an entry left open would still be
  // there for later tests.
  CloseWaitWindow(0);
  EXPECT_EQ(main.Count(), 0);
}

}  // namespace
