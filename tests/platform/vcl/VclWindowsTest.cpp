/*
 * Exercises the window layer on the headless back-end: creation and destruction, the message
 * queue, timers, activation and stacking order, painting, mouse and keys, and what a back-end is
 * told about windows. Windows come from Make, whose shared window procedure feeds Log and Painted
 * and asks OnMessage before the default handling. Sent messages reach it during the call that
 * causes them, while posted, timer, paint and input messages wait in the main thread's queue until
 * Pump runs. Tests therefore act, pump and then compare. Where elapsed time matters, a TFakeClock
 * usually drives it.
 */
#include "platform/vcl/VclWindows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <thread>

#include "platform/classes/ClassesThread.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclBackend.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclTestSupport.h"

using namespace vcl;

namespace {

// Windows whose procedure logs the messages named in `Watch`.
class WindowsTest : public ::testing::Test {
 protected:
  // The tests read the main thread's queue message by message: it starts
  // empty, whatever ran before, and is left so.
  void SetUp() override {
    // Installing the back-end anew drops a screen or a recording back-end that an earlier test put
    // in place.
    UseHeadlessBackend();
    DropQueuedMessages();
  }
  // DestroyWindow still calls the window procedures, so the hooks have to be gone before the
  // windows are.
  void TearDown() override {
    OnMessage = nullptr;  // it may refer to the test's locals
    Watch.clear();
    // Latest first, so children and owned windows go before the windows they were made under. The
    // list may hold 0 from a refused creation and handles already destroyed, which IsWindow skips.
    for (auto it = fWindows.rbegin(); it != fWindows.rend(); ++it)
      if (IsWindow(*it)) DestroyWindow(*it);
    DropQueuedMessages();
  }
  // Takes messages without dispatching them, so no window procedure runs. WM_PAINT comes back for
  // as long as a window is invalid, which is why TearDown destroys the windows before calling
  // this.
  static void DropQueuedMessages() {
    TMsg m;
    while (PeekMessage(m, 0, 0, 0, PM_REMOVE)) {
    }
  }

  // With WS_CHILD the parent contains the window and r is in its client coordinates; with WS_POPUP
  // the same argument makes it the owner and r is in screen coordinates. The right and bottom
  // edges are exclusive: the default rectangle is 100 by 50.
  HWND Make(String name, Cardinal style, HWND parent = 0, TRect r = {10, 10, 110, 60}, Cardinal classStyle = 0,
            Cardinal exStyle = 0) {
    TWindowCreateInfo info;
    info.ExStyle = exStyle;
    info.ClassName = u"Test";
    info.ClassStyle = classStyle;
    info.WindowName = name;
    info.Style = style;
    info.X = r.Left;
    info.Y = r.Top;
    info.Width = r.Width();
    info.Height = r.Height();
    info.Parent = parent;
    // Logging comes first, so Log also shows messages that OnMessage answers. The name is captured
    // by value because the procedure outlives this call, and `this` ties the windows to the
    // fixture's lifetime.
    info.WndProc = [this, name](HWND h, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
      if (Watch.count(msg)) Log.push_back(rtl::StringToUtf8(name) + ":" + Watch.at(msg));
      if (msg == WM_PAINT && !PaintLeavesInvalid) {
        // BeginPaint makes the window valid again. Without it WM_PAINT would be retrieved over and
        // over and Pump would not end.
        TPaintStruct ps;
        BeginPaint(h, ps);
        Painted.push_back({h, ps.rcPaint});
        EndPaint(h, ps);
        return 0;
      }
      // A hook that returns true has handled the message and r is its result; on false the message
      // goes on to the default handling. Painting returned earlier, so a hook sees WM_PAINT only
      // while PaintLeavesInvalid is set.
      if (OnMessage) {
        LRESULT r = 0;
        if (OnMessage(h, msg, w, l, r)) return r;
      }
      return DefWindowProc(h, msg, w, l);
    };
    HWND h = CreateWindowEx(info);
    // Recorded even when creation failed and the handle is 0.
    fWindows.push_back(h);
    return h;
  }

  // Runs until nothing is left, including messages posted by the procedures it calls.
  // TranslateMessage is what turns key presses into WM_CHAR.
  void Pump() {
    TMsg m;
    while (PeekMessage(m, 0, 0, 0, PM_REMOVE)) {
      TranslateMessage(m);
      DispatchMessage(m);
    }
  }

  // Message number to the word logged for it; entries in Log read "window:word", such as
  // "top:destroy".
  std::map<UINT, std::string> Watch;
  std::vector<std::string> Log;
  // Each painted window with its update rectangle in client coordinates, in the order of painting.
  std::vector<std::pair<HWND, TRect>> Painted;
  // When set, WM_PAINT skips the recording branch and goes to OnMessage and DefWindowProc.
  bool PaintLeavesInvalid = false;
  std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT&)> OnMessage;

 private:
  std::vector<HWND> fWindows;
};

TEST_F(WindowsTest, CreationAndDestructionSendTheirMessagesInOrder) {
  Watch = {{WM_CREATE, "create"}, {WM_DESTROY, "destroy"}, {WM_NCDESTROY, "ncdestroy"}};
  HWND top = Make(u"top", WS_OVERLAPPEDWINDOW);
  HWND child = Make(u"child", WS_CHILD | WS_VISIBLE, top);
  HWND owned = Make(u"owned", WS_POPUP, top);
  ASSERT_NE(top, 0u);
  EXPECT_NE(top, child);
  EXPECT_EQ(GetParent(child), top);
  EXPECT_EQ(GetWindow(owned, GW_OWNER), top);
  EXPECT_EQ(GetAncestor(child, GA_ROOT), top);
  // Drops the "create" entries, so that only the destruction is compared.
  Log.clear();
  EXPECT_TRUE(DestroyWindow(top));
  // Owned windows first; then the window before its children; the
  // non-client destruction from the children up.
  EXPECT_EQ(Log, (std::vector<std::string>{"owned:destroy", "owned:ncdestroy", "top:destroy", "child:destroy",
                                           "child:ncdestroy", "top:ncdestroy"}));
  EXPECT_FALSE(IsWindow(top));
  EXPECT_FALSE(IsWindow(child));
  EXPECT_FALSE(IsWindow(owned));
  // The handle is dead by now, so a second destruction reports failure.
  EXPECT_FALSE(DestroyWindow(top));
}

TEST_F(WindowsTest, ARefusedCreationGivesNoWindow) {
  // Answering WM_CREATE with -1 refuses the window; other messages return false and get the
  // default handling.
  OnMessage = [](HWND, UINT msg, WPARAM, LPARAM, LRESULT& r) {
    if (msg != WM_CREATE) return false;
    r = -1;
    return true;
  };
  EXPECT_EQ(Make(u"refused", WS_OVERLAPPED), 0u);
  // The refused window must not linger in the top-level list either.
  EXPECT_TRUE(GetTopLevelWindows().empty());
}

TEST_F(WindowsTest, ClientAreaLeavesOutTheFrame) {
  HWND top = Make(u"top", WS_CAPTION | WS_THICKFRAME, 0, {100, 50, 500, 350});
  TRect client, window;
  GetClientRect(top, client);
  GetWindowRect(top, window);
  EXPECT_EQ(window, TRect(100, 50, 500, 350));
  // The sizing border on each side is the frame plus its padding, so the client area loses it
  // twice in each direction and the caption once more in height.
  const Integer frame = GetSystemMetrics(SM_CXFRAME) + GetSystemMetrics(SM_CXPADDEDBORDER);
  EXPECT_EQ(client.Width(), 400 - 2 * frame);
  EXPECT_EQ(client.Height(), 300 - 2 * frame - GetSystemMetrics(SM_CYCAPTION));
  // The reverse way: the client rectangle, moved to its place on the screen, has to grow back to
  // exactly the window rectangle.
  TRect adjusted = client;
  adjusted.Offset(100 + frame, 50 + frame + GetSystemMetrics(SM_CYCAPTION));
  AdjustWindowRectEx(adjusted, WS_CAPTION | WS_THICKFRAME, false, 0);
  EXPECT_EQ(adjusted, window);

  HWND child = Make(u"child", WS_CHILD | WS_VISIBLE | WS_BORDER, top, {5, 6, 25, 36});
  TPoint p(0, 0);
  ClientToScreen(child, p);
  // The top window's client origin, plus the child's position (5, 6), plus the child's own border
  // of one pixel. Relative to the parent's client area that leaves (6, 7), as checked below.
  EXPECT_EQ(p, TPoint(100 + frame + 5 + 1, 50 + frame + GetSystemMetrics(SM_CYCAPTION) + 6 + 1));
  ScreenToClient(top, p);
  EXPECT_EQ(p, TPoint(6, 7));
}

TEST_F(WindowsTest, RetrievalOrderAndFilters) {
  HWND a = Make(u"a", WS_OVERLAPPED);
  HWND b = Make(u"b", WS_OVERLAPPED);
  // Posted before everything else, yet expected last: the quit is held back until the posted
  // messages are taken.
  PostQuitMessage(3);
  PostMessage(a, WM_USER + 1);
  PostMessage(b, WM_USER + 2);
  PostThreadMessage(WM_USER + 3, 0, 0);
  PostMessage(a, WM_APP);
  TMsg m;
  // Window filter, range filter, keeping the message.
  ASSERT_TRUE(PeekMessage(m, b, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.message, WM_USER + 2u);
  // Taken out of turn: the range filter passes over the earlier messages, which stay queued in
  // their order.
  ASSERT_TRUE(PeekMessage(m, 0, WM_APP, WM_APP, PM_REMOVE));
  EXPECT_EQ(m.hwnd, a);
  // The window filter -1 selects messages that belong to no window, here the one from
  // PostThreadMessage.
  ASSERT_TRUE(PeekMessage(m, HWND(-1), 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER + 3u);
  EXPECT_EQ(m.hwnd, 0u);
  // WM_QUIT only after the posted messages, whatever the filter.
  ASSERT_TRUE(PeekMessage(m, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER + 1u);
  ASSERT_TRUE(PeekMessage(m, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER + 2u);
  // Nothing queued matches this window and range any more; WM_QUIT is returned all the same, with
  // the exit code in wParam.
  ASSERT_TRUE(PeekMessage(m, a, WM_USER, WM_USER, PM_REMOVE));
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 3u);
  EXPECT_FALSE(PeekMessage(m, 0, 0, 0, PM_REMOVE));
  // Messages of a destroyed window go with it; posting to it fails.
  PostMessage(b, WM_USER);
  DestroyWindow(b);
  EXPECT_FALSE(PeekMessage(m, 0, 0, 0, PM_REMOVE));
  EXPECT_FALSE(PostMessage(b, WM_USER));
}

// A window that pumps its own messages between the steps of a long job
// (a wait window) takes those of its children and grandchildren with its
// own: each step's change is painted, whatever the other windows hold.
TEST_F(WindowsTest, AWindowFilterTakesItsChildrensMessagesToo) {
  HWND top = Make(u"top", WS_OVERLAPPED | WS_VISIBLE, 0, {10, 10, 310, 110});
  HWND panel = Make(u"panel", WS_CHILD | WS_VISIBLE, top, {0, 0, 300, 100});
  HWND bar = Make(u"bar", WS_CHILD | WS_VISIBLE, panel, {10, 60, 290, 76});
  HWND other = Make(u"other", WS_OVERLAPPED | WS_VISIBLE, 0, {400, 10, 500, 110});
  Pump();
  // Pumps with `top` as the filter and notes the receiver of each message. Dispatching is needed
  // to validate the painted window, or its WM_PAINT would keep the loop going.
  auto pumpOwn = [&] {
    std::vector<HWND> seen;
    TMsg m;
    while (PeekMessage(m, top, 0, 0, PM_REMOVE)) {
      seen.push_back(m.hwnd);
      DispatchMessage(m);
    }
    return seen;
  };
  for (int step = 0; step < 3; ++step) {
    SCOPED_TRACE(step);
    Painted.clear();
    InvalidateRect(bar, nullptr, false);
    InvalidateRect(other, nullptr, false);
    PostMessage(bar, WM_USER);
    PostMessage(other, WM_USER);
    // One entry for the posted WM_USER and one for WM_PAINT. `bar` is a grandchild of `top`, so
    // the filter has to look through `panel`.
    EXPECT_EQ(pumpOwn(), (std::vector<HWND>{bar, bar}));
    ASSERT_EQ(Painted.size(), 1u);
    EXPECT_EQ(Painted[0].first, bar);
    // The other window's messages wait for the general loop.
    Painted.clear();
    Pump();
    ASSERT_EQ(Painted.size(), 1u);
    EXPECT_EQ(Painted[0].first, other);
  }
  // A hidden window's children have nothing to paint, as the window.
  ShowWindow(top, SW_HIDE);
  // `bar` still has its own visible style; it is the hidden ancestor that keeps it from being
  // painted.
  InvalidateRect(bar, nullptr, false);
  EXPECT_TRUE(pumpOwn().empty());
}

TEST_F(WindowsTest, TimersFollowTheFakeClockOnlyWhenItAdvancesAndThePumpRuns) {
  TFakeClock clock(5000);
  HWND w = Make(u"w", WS_OVERLAPPED);
  std::vector<NativeUInt> fired;
  // Returning false lets the default handling run after the timer's id is noted.
  OnMessage = [&](HWND, UINT msg, WPARAM wp, LPARAM, LRESULT&) {
    if (msg == WM_TIMER) fired.push_back(wp);
    return false;
  };
  SetTimer(w, 7, 100);
  Pump();
  EXPECT_TRUE(fired.empty());
  // One millisecond short of the interval; the next step completes the 100.
  clock.Advance(99);
  Pump();
  EXPECT_TRUE(fired.empty());
  clock.Advance(1);
  EXPECT_TRUE(fired.empty()) << "nothing fires while the pump does not run";
  Pump();
  EXPECT_EQ(fired, std::vector<NativeUInt>{7});
  // Many intervals missed: one WM_TIMER, due again an interval later.
  clock.Advance(1000);
  Pump();
  EXPECT_EQ(fired.size(), 2u);
  // The late timer fired at 6100 on the fake clock, so it is due at 6200: 99 more milliseconds
  // give nothing and the hundredth fires it.
  clock.Advance(99);
  Pump();
  EXPECT_EQ(fired.size(), 2u);
  clock.Advance(1);
  Pump();
  EXPECT_EQ(fired.size(), 3u);
  EXPECT_TRUE(KillTimer(w, 7));
  clock.Advance(500);
  Pump();
  EXPECT_EQ(fired.size(), 3u);
  // The timer is already gone, so there is nothing to end and the call says so.
  EXPECT_FALSE(KillTimer(w, 7));
}

TEST_F(WindowsTest, TickCountWrapsWithoutDisturbingTimers) {
  // The clock starts 16 ms before the 32-bit count wraps. Advancing by 0x20 gives 0x100000010: the
  // 64-bit count shows it whole, the 32-bit one keeps 0x10, and the timer must still come due
  // once.
  TFakeClock clock(0xFFFFFFF0ull);
  EXPECT_EQ(GetTickCount(), 0xFFFFFFF0u);
  int calls = 0;
  // Without a window the requested id is not used: the call returns a new one, which KillTimer
  // needs later, and the callback runs when the pump dispatches the message.
  const NativeUInt id = SetTimer(0, 0, 0x20, [&](HWND, UINT, NativeUInt, Cardinal) { ++calls; });
  EXPECT_NE(id, 0u);
  clock.Advance(0x20);
  EXPECT_EQ(GetTickCount(), 0x10u);
  EXPECT_EQ(GetTickCount64(), 0x100000010ull);
  Pump();
  EXPECT_EQ(calls, 1);
  KillTimer(0, id);
}

TEST_F(WindowsTest, CoarseTickCountKeepsTimeAndFollowsATestClock) {
  // The real coarse clock: a sleep shows, give or take its coarseness.
  const Cardinal before = GetCoarseTickCount();
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  // Unsigned subtraction stays right even if the count wraps during the sleep. The lower bound
  // allows the 40 ms to read 15 short, and the upper one is wide enough for a busy machine.
  const Cardinal slept = GetCoarseTickCount() - before;
  EXPECT_GE(slept, 25u);
  EXPECT_LT(slept, 5000u);
  // A test clock drives it exactly, wrap included.
  TFakeClock clock(0xFFFFFFF8ull);
  EXPECT_EQ(GetCoarseTickCount(), 0xFFFFFFF8u);
  clock.Advance(0x10);
  // 0xFFFFFFF8 plus 0x10 passes 32 bits, leaving 8.
  EXPECT_EQ(GetCoarseTickCount(), 0x8u);
}

TEST_F(WindowsTest, MessagesFromOtherThreadsArriveWhenThePumpRuns) {
  HWND w = Make(u"w", WS_OVERLAPPED);
  std::vector<std::pair<UINT, bool>> seen;
  // Messages below WM_USER get the default handling. For the others the result 42 travels back to
  // the worker as the return value of its SendMessage, and the thread that ran the procedure is
  // noted.
  OnMessage = [&](HWND, UINT msg, WPARAM, LPARAM, LRESULT& r) {
    if (msg < WM_USER) return false;
    seen.push_back({msg, IsMainThread()});
    r = 42;
    return true;
  };
  std::atomic<LRESULT> sent{0};
  std::atomic<bool> posted{false};
  // The flag is set between the post and the send, so the main thread starts pumping only once the
  // posted message is queued. SendMessage then blocks the worker until that pumping serves it.
  std::thread worker([&] {
    PostMessage(w, WM_USER + 1);
    posted = true;
    sent = SendMessage(w, WM_USER + 2);
  });
  while (!posted) std::this_thread::yield();
  // The sent call waits for the main thread to retrieve messages.
  while (seen.size() < 2) {
    // The wait has a time limit, so the loop looks at `seen` again even if no wake-up comes.
    WaitMessage(1000);
    Pump();
  }
  // Joining is right only after the loop: earlier, the worker would still be waiting in
  // SendMessage for this thread. `sent` is stored after that call returns, so it is read after the
  // join.
  worker.join();
  EXPECT_EQ(sent.load(), 42);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_TRUE(seen[0].second && seen[1].second);
}

TEST_F(WindowsTest, WaitMessageWakesForAPostFromAnotherThread) {
  // Posting from the worker goes to the main thread's queue. It may happen before or after the
  // wait begins; either way WaitMessage has to return true well within its limit.
  std::thread worker([] { PostThreadMessage(WM_USER + 9, 0, 0); });
  EXPECT_TRUE(WaitMessage(5000));
  worker.join();
  TMsg m;
  ASSERT_TRUE(PeekMessage(m, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER + 9u);
}

TEST_F(WindowsTest, WindowFunctionsRefuseOtherThreads) {
  HWND w = Make(u"w", WS_OVERLAPPED);
  bool refused = false;
  std::thread worker([&] {
    // The exception is caught inside the worker because one leaving a thread function ends the
    // whole program. The plain bool is enough, as it is read only after the join.
    try {
      ShowWindow(w, SW_SHOW);
    } catch (const rtl::EInvalidOperation&) {
      refused = true;
    }
  });
  worker.join();
  EXPECT_TRUE(refused);
  EXPECT_FALSE(IsWindowVisible(w));
}

TEST_F(WindowsTest, ActivationAndFocusMessages) {
  Watch = {{WM_ACTIVATE, "activate"}, {WM_SETFOCUS, "setfocus"}, {WM_KILLFOCUS, "killfocus"}};
  HWND a = Make(u"a", WS_OVERLAPPED);
  HWND ac = Make(u"ac", WS_CHILD | WS_VISIBLE, a);
  HWND b = Make(u"b", WS_OVERLAPPED);
  ShowWindow(a, SW_SHOW);
  EXPECT_EQ(GetActiveWindow(), a);
  // Showing a top-level window activates it, and activation gives it the focus.
  EXPECT_EQ(GetFocus(), a);
  SetFocus(ac);
  EXPECT_EQ(GetFocus(), ac);
  Log.clear();
  ShowWindow(b, SW_SHOW);
  // Both activation messages come before the focus moves, and the focus is lost by the child that
  // had it, not by its top-level window.
  EXPECT_EQ(Log, (std::vector<std::string>{"a:activate", "b:activate", "ac:killfocus", "b:setfocus"}));
  EXPECT_EQ(GetActiveWindow(), b);
  // Focusing a window of another top-level window activates that one.
  Log.clear();
  SetFocus(ac);
  EXPECT_EQ(GetActiveWindow(), a);
  EXPECT_EQ(GetFocus(), ac);
  // A hidden active window passes the activation on.
  ShowWindow(a, SW_HIDE);
  EXPECT_EQ(GetActiveWindow(), b);
  // A disabled window takes no focus.
  EnableWindow(ac, false);
  // The refusal returns 0 and the focus stays where it was.
  EXPECT_EQ(SetFocus(ac), 0u);
  EXPECT_EQ(GetFocus(), b);
}

TEST_F(WindowsTest, OwnedWindowsStayAboveTheirOwnerAndTopmostAboveAll) {
  HWND owner = Make(u"owner", WS_OVERLAPPED | WS_VISIBLE);
  HWND owned = Make(u"owned", WS_POPUP | WS_VISIBLE, owner);
  HWND other = Make(u"other", WS_OVERLAPPED | WS_VISIBLE);
  // Front to back: each new window goes on top.
  EXPECT_EQ(GetTopLevelWindows(), (std::vector<HWND>{other, owned, owner}));
  SetActiveWindow(owner);
  // Activating the owner raises the owned window with it, and keeps it in front.
  EXPECT_EQ(GetTopLevelWindows(), (std::vector<HWND>{owned, owner, other}));
  SetWindowPos(other, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_TRUE(GetWindowLong(other, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_EQ(GetTopLevelWindows().front(), other);
  SetActiveWindow(owner);
  EXPECT_EQ(GetTopLevelWindows().front(), other) << "topmost stays above an activated window";
  // Right below the topmost window comes the group that was just activated, led by the owned
  // window.
  EXPECT_EQ(GetWindow(other, GW_HWNDNEXT), owned);
  // The owner was itself the last one active, so it is its own answer; once the owned window has
  // been active, that one is returned.
  EXPECT_EQ(GetLastActivePopup(owner), owner);
  SetActiveWindow(owned);
  EXPECT_EQ(GetLastActivePopup(owner), owned);
  // A disabled owner passes its activation to its last active popup.
  SetActiveWindow(other);
  EnableWindow(owner, false);
  SetActiveWindow(owner);
  EXPECT_EQ(GetActiveWindow(), owned);
}

TEST_F(WindowsTest, ExtendedStylesAreKeptAsData) {
  HWND w = Make(u"w", WS_OVERLAPPED);
  SetWindowLong(w, GWL_EXSTYLE, WS_EX_APPWINDOW | WS_EX_LAYERED);
  NativeInt ex = GetWindowLong(w, GWL_EXSTYLE);
  // Swaps one bit and leaves the rest, so WS_EX_LAYERED must come through unchanged.
  ex = (ex & ~NativeInt(WS_EX_APPWINDOW)) | NativeInt(WS_EX_TOOLWINDOW);
  SetWindowLong(w, GWL_EXSTYLE, ex);
  EXPECT_EQ(Cardinal(GetWindowLong(w, GWL_EXSTYLE)), WS_EX_TOOLWINDOW | WS_EX_LAYERED);
  // Showing and hiding through SetWindowPos keeps the styles.
  SetWindowPos(w, 0, 0, 0, 0, 0, 0xB7);
  EXPECT_FALSE(IsWindowVisible(w));
  EXPECT_EQ(Cardinal(GetWindowLong(w, GWL_EXSTYLE)), WS_EX_TOOLWINDOW | WS_EX_LAYERED);
}

TEST_F(WindowsTest, PlacementUsesWorkspaceCoordinatesAndStates) {
  TScreenInfo screen;
  screen.Monitors.push_back({{0, 0, 1000, 800}, {100, 0, 1000, 800}, true});  // task bar at the left
  UseHeadlessBackend(screen);
  HWND w = Make(u"w", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, {300, 200, 700, 500});
  TWindowPlacement p;
  ASSERT_TRUE(GetWindowPlacement(w, p));
  EXPECT_EQ(p.showCmd, SW_SHOWNORMAL);
  // Placement is measured from the work area, which begins at x = 100: the screen's 300 and 700
  // become 200 and 600, and y stays the same.
  EXPECT_EQ(p.rcNormalPosition, TRect(200, 200, 600, 500));
  ShowWindow(w, SW_MAXIMIZE);
  EXPECT_TRUE(IsZoomed(w));
  TRect r;
  GetWindowRect(w, r);
  // Maximized, the window fills the work area and leaves the task bar free.
  EXPECT_EQ(r, TRect(100, 0, 1000, 800));
  GetWindowPlacement(w, p);
  EXPECT_EQ(p.showCmd, SW_SHOWMAXIMIZED);
  // The normal position is remembered while the window is maximized.
  EXPECT_EQ(p.rcNormalPosition, TRect(200, 200, 600, 500));
  p.showCmd = SW_SHOWNORMAL;
  p.rcNormalPosition = TRect(0, 0, 100, 100);
  SetWindowPlacement(w, p);
  GetWindowRect(w, r);
  // Back to screen coordinates: 100 is added to the left and right edges. The new show command
  // also ends the maximized state.
  EXPECT_EQ(r, TRect(100, 0, 200, 100));
  EXPECT_FALSE(IsZoomed(w));
}

TEST_F(WindowsTest, InvalidationsAreRecordedAndPaintedUntilValid) {
  // The log is a switch outside the fixture, so the test turns it off again at its end.
  SetInvalidationLog(true);
  HWND top = Make(u"top", WS_OVERLAPPED | WS_VISIBLE | WS_CLIPCHILDREN, 0, {0, 0, 200, 100});
  HWND child = Make(u"child", WS_CHILD | WS_VISIBLE, top, {10, 10, 60, 40});
  // Gets the first painting of the new windows out of the way before anything is recorded.
  Pump();
  Painted.clear();
  ClearInvalidationLog();
  const TRect r(5, 5, 20, 15);
  InvalidateRect(child, &r, true);
  InvalidateRect(child, nullptr, false);
  auto log = InvalidationLog();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].Window, child);
  EXPECT_EQ(log[0].Rect, r);
  EXPECT_TRUE(log[0].Erase);
  // No rectangle means the whole client area: 60 - 10 by 40 - 10. Both calls are logged, though
  // the first area lies within the second.
  EXPECT_EQ(log[1].Rect, TRect(0, 0, 50, 30));
  Pump();
  // Two invalidations gather into a single painting that covers both.
  ASSERT_EQ(Painted.size(), 1u);
  EXPECT_EQ(Painted[0].second, TRect(0, 0, 50, 30));
  // A window procedure that does not paint keeps getting WM_PAINT.
  PaintLeavesInvalid = true;
  InvalidateRect(top, nullptr, false);
  TMsg m;
  ASSERT_TRUE(PeekMessage(m, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, UINT(WM_PAINT));
  ASSERT_TRUE(PeekMessage(m, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, UINT(WM_PAINT));
  // PM_REMOVE does not take WM_PAINT away; only validating the window stops it from coming.
  ValidateRect(top, nullptr);
  EXPECT_FALSE(PeekMessage(m, 0, 0, 0, PM_REMOVE));
  // WM_SETREDRAW off: nothing is invalidated.
  PaintLeavesInvalid = false;
  // With redrawing off the invalidation is dropped, so there is no update area to report.
  SendMessage(top, WM_SETREDRAW, 0, 0);
  InvalidateRect(top, nullptr, true);
  EXPECT_FALSE(GetUpdateRect(top, nullptr, false));
  SendMessage(top, WM_SETREDRAW, 1, 0);
  SetInvalidationLog(false);
}

TEST_F(WindowsTest, MouseInputGoesToTheWindowUnderTheCursorInClientCoordinates) {
  // Keeps the time between the clicks under the test's control, whatever the speed of the machine.
  TFakeClock clock;
  Watch = {{WM_LBUTTONDOWN, "down"}, {WM_LBUTTONUP, "up"}, {WM_LBUTTONDBLCLK, "dbl"}};
  HWND top = Make(u"top", WS_POPUP | WS_VISIBLE, 0, {100, 100, 300, 300});
  HWND child = Make(u"child", WS_CHILD | WS_VISIBLE, top, {10, 20, 60, 70}, CS_DBLCLKS);
  TPoint at;
  OnMessage = [&](HWND h, UINT msg, WPARAM, LPARAM l, LRESULT&) {
    // The child begins at (110, 120) on the screen, so a press at (115, 125) arrives as (5, 5).
    if (h == child && msg == WM_LBUTTONDOWN) at = TPoint(XFromLParam(l), YFromLParam(l));
    return false;
  };
  MouseClick({115, 125});
  MouseClick({115, 125});
  // Longer than a double click allows, so the third click starts afresh with "down". The clock is
  // read as the clicks are made: all three are queued before the one Pump.
  clock.Advance(600);
  MouseClick({115, 125});
  Pump();
  EXPECT_EQ(at, TPoint(5, 5));
  EXPECT_EQ(Log, (std::vector<std::string>{"child:down", "child:up", "child:dbl", "child:up", "child:down",
                                           "child:up"}));
  // A click after the window was disabled in between (the first one
  // opened a modal window, which has gone) is a click of its own.
  Log.clear();
  clock.Advance(600);
  MouseClick({115, 125});
  EnableWindow(top, false);
  EnableWindow(top, true);
  MouseClick({115, 125});
  Pump();
  EXPECT_EQ(Log, (std::vector<std::string>{"child:down", "child:up", "child:down", "child:up"}));
  // Capture takes the mouse wherever it is.
  Log.clear();
  SetCapture(child);
  // This spot lies in `top` but outside `child`; only the capture sends the click to `child`.
  MouseClick({290, 290});
  Pump();
  EXPECT_EQ(Log, (std::vector<std::string>{"child:down", "child:up"}));
  ReleaseCapture();
  // A disabled window gets nothing.
  Log.clear();
  EnableWindow(child, false);
  MouseClick({115, 125});
  Pump();
  // The watch covers `top` too, so an empty log shows that the click does not fall through to the
  // parent.
  EXPECT_TRUE(Log.empty());
}

// The display's times of two presses decide a double click, not when the
// program took them: a busy program that takes the second press of a quick
// double click seconds later still sees a double click, and two presses
// seconds apart taken together are two clicks. Presses without times (a
// backend that has none) are timed by the clock.
TEST_F(WindowsTest, EventTimesOfTwoPressesDecideADoubleClickHoweverLateTheyAreTaken) {
  TFakeClock clock;
  Watch = {{WM_LBUTTONDOWN, "down"}, {WM_LBUTTONDBLCLK, "dbl"}};
  HWND top = Make(u"top", WS_POPUP | WS_VISIBLE, 0, {100, 100, 300, 300});
  Make(u"child", WS_CHILD | WS_VISIBLE, top, {10, 20, 60, 70}, CS_DBLCLKS);
  struct TCase {
    const char* Name;
    bool FirstTimed, SecondTimed;
    Cardinal First, Second;  // event times
    UInt64 ReadLater;        // the clock's advance between taking them
    bool Double;
  };
  // Across the wrap the difference is taken in 32 bits: from 0xFFFFFFC0 to 0x20 is 0x60, or 96 ms,
  // a double click; from 0xFFFFFF00 to 0x800 is 0x900, or 2304 ms, two clicks. In the last row one
  // time is missing, so both are ignored and the clock's 2000 ms decide.
  const TCase cases[] = {
      {"quick presses taken late", true, true, 50000, 50100, 2000, true},
      {"slow presses taken at once", true, true, 50000, 52000, 0, false},
      {"quick presses over the wrap of the display's time", true, true, 0xFFFFFFC0u, 0x20u, 2000, true},
      {"slow presses over the wrap", true, true, 0xFFFFFF00u, 0x800u, 0, false},
      {"no times: quick by the clock", false, false, 0, 0, 100, true},
      {"no times: slow by the clock", false, false, 0, 0, 2000, false},
      {"one press without a time: the clock", true, false, 50000, 0, 2000, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Separates the cases, so that the last press of one cannot pair with the first press of the
    // next.
    clock.Advance(10000);  // nothing before counts
    Log.clear();
    // Press and release go in as raw input carrying the same event time; `timed` says whether that
    // time counts.
    auto click = [](bool timed, Cardinal time) {
      for (TMouseAction action : {TMouseAction::Down, TMouseAction::Up}) {
        TMouseInput m;
        m.Action = action;
        m.ScreenPos = TPoint(115, 125);
        m.HasEventTime = timed;
        m.EventTime = time;
        InputMouse(m);
      }
    };
    click(c.FirstTimed, c.First);
    clock.Advance(c.ReadLater);
    click(c.SecondTimed, c.Second);
    Pump();
    EXPECT_EQ(Log, (std::vector<std::string>{"child:down", c.Double ? "child:dbl" : "child:down"}));
  }
}

TEST_F(WindowsTest, KeyStateFollowsTheMessagesTakenFromTheQueue) {
  HWND w = Make(u"w", WS_OVERLAPPED | WS_VISIBLE);
  SetFocus(w);
  std::vector<UINT> chars;
  OnMessage = [&](HWND, UINT msg, WPARAM wp, LPARAM, LRESULT&) {
    if (msg == WM_CHAR) chars.push_back(UINT(wp));
    // Checked inside the procedure, when the shift press has been taken and its release has not. A
    // negative value means that the key is down.
    if (msg == WM_KEYDOWN && wp == 'A') {
      EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    }
    return false;
  };
  TypeKey('A', {ssShift});
  EXPECT_GE(GetKeyState(VK_SHIFT), 0) << "not before the message is taken";
  Pump();
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);
  // The capital letter shows that the translation used the shift state of that moment.
  EXPECT_EQ(chars, std::vector<UINT>{'A'});
  // The lowest bit is the toggle. It is compared with its earlier value, so the test does not
  // depend on how the lock stood before.
  const SmallInt before = GetKeyState(VK_CAPITAL);
  TypeKey(VK_CAPITAL);
  Pump();
  EXPECT_NE(GetKeyState(VK_CAPITAL) & 1, before & 1) << "toggled";
}

// A headless back-end that writes down what the kernel tells it.
class TRecordingBackend : public THeadlessBackend {
 public:
  // Points to a vector local to the test, so the plain back-end is put back before that vector
  // goes. With null the notes are dropped.
  std::vector<std::string>* Log = nullptr;
  std::vector<std::vector<HWND>> Orders;  // the kernel's order at each change
  void WindowCreated(HWND) override { Note("created"); }
  void WindowShown(HWND, bool) override { Note("shown"); }
  void WindowTraitsChanged(HWND) override { Note("traits"); }
  // Reads the order back inside the call, which shows that the kernel has updated its list before
  // it tells the back-end.
  void ZOrderChanged() override { Orders.push_back(GetTopLevelWindows()); }
  void CaptureChanged(HWND wnd) override { Note(wnd ? "capture" : "capture released"); }

 private:
  void Note(const char* what) {
    if (Log) Log->push_back(what);
  }
};

TEST_F(WindowsTest, TraitsTellABackEndWhatEachWindowIs) {
  HWND owner = Make(u"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, {0, 0, 400, 300});
  HWND dialog = Make(u"dialog", WS_POPUP | WS_CAPTION | WS_SYSMENU, owner, {0, 0, 200, 100});
  HWND tool = Make(u"tool", WS_OVERLAPPEDWINDOW, 0, {0, 0, 200, 100}, 0, WS_EX_TOOLWINDOW);
  HWND hint = Make(u"hint", WS_POPUP | WS_BORDER, 0, {0, 0, 80, 20}, 0,
                   WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE);
  HWND bare = Make(u"bare", WS_POPUP, owner, {0, 0, 50, 50});
  HWND list = Make(u"list", WS_CHILD | WS_BORDER, owner, {0, 0, 60, 90}, 0, WS_EX_TOOLWINDOW);
  // Given no parent, the former child becomes a top-level window and gets the traits of one.
  SetParent(list, 0);  // a dropped list floats on its own
  struct TCase {
    HWND Wnd;
    TWindowKind Kind;
    HWND Owner;
    bool Framed, Topmost;
    bool Fixed;  // not resizable: its size is both limits
  };
  // The tool window style alone does not decide the kind: with a full frame it gives Utility, with
  // only a border Popup. Being owned makes a Dialog, even of `bare`, which has no caption.
  const TCase cases[] = {
      {owner, TWindowKind::Normal, 0, true, false, false},
      {dialog, TWindowKind::Dialog, owner, true, false, true},
      {tool, TWindowKind::Utility, 0, true, false, false},
      {hint, TWindowKind::Popup, 0, false, true, true},
      {bare, TWindowKind::Dialog, owner, false, false, true},  // owned, framed by nobody
      {list, TWindowKind::Popup, 0, false, false, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(rtl::StringToUtf8(GetWindowText(c.Wnd)));
    const TWindowTraits t = WindowTraits(c.Wnd);
    EXPECT_EQ(t.Kind, c.Kind);
    EXPECT_EQ(t.Owner, c.Owner);
    EXPECT_EQ(t.Framed, c.Framed);
    EXPECT_EQ(t.Topmost, c.Topmost);
    // For a fixed size both limits equal the window's surface; a resizable window reports the
    // default size in both.
    const TSize limit = c.Fixed ? GetSurfaceRect(c.Wnd).Size() : TSize();
    EXPECT_EQ(t.MinSize, limit);
    EXPECT_EQ(t.MaxSize, limit);
    EXPECT_EQ(t.Title, GetWindowText(c.Wnd));
    EXPECT_EQ(t.State, TWindowShowState::Normal);
  }
  ShowWindow(owner, SW_MAXIMIZE);
  EXPECT_EQ(WindowTraits(owner).State, TWindowShowState::Maximized);
  ShowWindow(owner, SW_MINIMIZE);
  EXPECT_EQ(WindowTraits(owner).State, TWindowShowState::Minimized);
  // A child window is no top-level window: the defaults.
  HWND child = Make(u"child", WS_CHILD | WS_CAPTION, owner);
  EXPECT_EQ(WindowTraits(child).Kind, TWindowKind::Normal);
  // Its parent is not reported as an owner.
  EXPECT_EQ(WindowTraits(child).Owner, 0u);
}

TEST_F(WindowsTest, TheBackEndHearsOfEveryOrderTraitsAndCaptureChange) {
  auto backend = std::make_unique<TRecordingBackend>();
  // Ownership passes to SetWindowBackend. This pointer stays good only until UseHeadlessBackend
  // replaces the back-end at the end.
  TRecordingBackend* b = backend.get();
  std::vector<std::string> heard;
  b->Log = &heard;
  SetWindowBackend(std::move(backend));
  HWND form = Make(u"form", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND list = Make(u"list", WS_POPUP | WS_BORDER, 0, {10, 10, 110, 60}, 0, WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE);
  HWND other = Make(u"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  // Every change of the order is heard, and what is heard is the order.
  b->Orders.clear();
  SetWindowPos(list, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  SetActiveWindow(form);
  SetActiveWindow(other);
  ASSERT_FALSE(b->Orders.empty());
  EXPECT_EQ(b->Orders.back(), GetTopLevelWindows());
  // `other` was activated last and so lies above `form`, but the topmost list stays in front of
  // both.
  EXPECT_EQ(GetTopLevelWindows(), (std::vector<HWND>{list, other, form}));
  for (const auto& order : b->Orders) EXPECT_EQ(order.front(), list) << "the topmost list stays first";
  EXPECT_NE(std::find(heard.begin(), heard.end(), "traits"), heard.end()) << "topmost is a trait";
  // The owner is a trait too; so are the styles.
  heard.clear();
  SetWindowLong(list, GWL_HWNDPARENT, NativeInt(form));
  SetWindowLong(list, GWL_EXSTYLE, GetWindowLong(list, GWL_EXSTYLE) & ~NativeInt(WS_EX_TOPMOST));
  // One note for the new owner and one for the lost topmost style.
  EXPECT_EQ(heard, (std::vector<std::string>{"traits", "traits"}));
  // The capture, taken, moved and released.
  heard.clear();
  SetCapture(list);
  SetCapture(list);
  ReleaseCapture();
  SetCapture(form);
  DestroyWindow(form);  // its capture ends with it
  // Capturing with the same window again is no change and is not told. The last release comes from
  // destroying the window that held the capture.
  EXPECT_EQ(heard, (std::vector<std::string>{"capture", "capture released", "capture", "capture released"}));
  UseHeadlessBackend();
}

TEST_F(WindowsTest, AWindowThatStopsCoveringASpotRepaintsTheSiblingsBeneathIt) {
  // Three siblings, `over` topmost, `cover` over `below`, the parent
  // keeping out of its children's pixels: what `cover` stops covering is
  // painted again by the parent and by `below` (its own coordinates), and
  // not by `over`, which lies above.
  const struct {
    const char* Name;
    std::function<void(HWND cover, HWND elsewhere)> Act;
    // In the parent's coordinates. For "moved away" it is the box around the old place and the new
    // one, (40, 20, 120, 50) and (150, 60, 180, 90), which gives (40, 20, 180, 90).
    TRect TopPainted;  // the parent also paints under a new place
  } actions[] = {
      {"hidden", [](HWND cover, HWND) { ShowWindow(cover, SW_HIDE); }, {40, 20, 120, 50}},
      {"destroyed", [](HWND cover, HWND) { DestroyWindow(cover); }, {40, 20, 120, 50}},
      {"moved away", [](HWND cover, HWND) { MoveWindow(cover, 150, 60, 30, 30, true); }, {40, 20, 180, 90}},
      {"given another parent", [](HWND cover, HWND elsewhere) { SetParent(cover, elsewhere); }, {40, 20, 120, 50}},
  };
  for (const auto& action : actions) {
    SCOPED_TRACE(action.Name);
    HWND top = Make(u"top", WS_OVERLAPPED | WS_VISIBLE | WS_CLIPCHILDREN, 0, {0, 0, 200, 100});
    HWND elsewhere = Make(u"elsewhere", WS_OVERLAPPED | WS_VISIBLE, 0, {300, 0, 400, 100});
    HWND below = Make(u"below", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, top, {10, 10, 90, 60});
    HWND cover = Make(u"cover", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, top, {40, 20, 120, 50});
    HWND over = Make(u"over", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, top, {100, 70, 140, 90});
    Pump();
    Painted.clear();
    action.Act(cover, elsewhere);
    Pump();
    std::map<HWND, TRect> painted;
    // Keeps the last rectangle of each window. A window that was never painted reads as an empty
    // one below, so the comparison fails instead of the lookup.
    for (const auto& [h, r] : Painted) painted[h] = r;
    EXPECT_EQ(painted[top], action.TopPainted);
    // `cover` and `below` share (40, 20, 90, 50) in the parent; less the origin (10, 10) of
    // `below`, that is (30, 10, 80, 40).
    EXPECT_EQ(painted[below], TRect(30, 10, 80, 40)) << "the part it had covered";
    EXPECT_EQ(painted.count(over), 0u);
    // Every round makes its windows anew, so the old ones go first, children before parents.
    // `cover` may already be destroyed.
    for (HWND h : {over, cover, below, elsewhere, top})
      if (IsWindow(h)) DestroyWindow(h);
  }
}

TEST_F(WindowsTest, TheDisplaysCloseAndDestroyOfAWindowEndInItsCloseRequest) {
  auto backend = std::make_unique<TRecordingBackend>();
  std::vector<std::string> heard;
  backend->Log = &heard;
  SetWindowBackend(std::move(backend));
  Watch = {{WM_CLOSE, "close"}};
  // Answering WM_CLOSE keeps it from the default handling, which would destroy the window.
  OnMessage = [](HWND, UINT msg, WPARAM, LPARAM, LRESULT&) { return msg == WM_CLOSE; };  // kept
  HWND owner = Make(u"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND dialog = Make(u"dialog", WS_POPUP | WS_CAPTION | WS_VISIBLE, owner);
  // While its modal dialog is up, the owner takes no close request: the
  // dialog comes forward instead.
  EnableWindow(owner, false);
  // With nothing active, the dialog's activation below can only come from the close request.
  SetActiveWindow(0);
  const Cardinal beeps = MessageBeepCount();
  InputClose(owner);
  Pump();
  EXPECT_TRUE(Log.empty());
  EXPECT_EQ(GetActiveWindow(), dialog);
  // The refused request is answered with exactly one beep.
  EXPECT_EQ(MessageBeepCount(), beeps + 1);
  InputClose(dialog);
  Pump();
  EXPECT_EQ(Log, std::vector<std::string>{"dialog:close"});
  // A window the display destroyed is asked to close and, kept by its
  // program, made and shown on the display again; a disabled one is not
  // asked.
  Log.clear();
  heard.clear();
  InputDestroyed(dialog);
  InputDestroyed(owner);
  Pump();
  EXPECT_EQ(Log, std::vector<std::string>{"dialog:close"});
  // One pair for each window: the disabled owner is not asked to close, but is made and shown
  // again like the dialog.
  EXPECT_EQ(heard, (std::vector<std::string>{"created", "shown", "created", "shown"}));
  EXPECT_TRUE(IsWindow(dialog));
  UseHeadlessBackend();
}

TEST_F(WindowsTest, ALostDisplayIsToldOnceAndEndsTheLoops) {
  // Claims to show windows, so that DisplayMayShowWindows starts out true and its change can be
  // seen.
  struct TShowingBackend : THeadlessBackend {
    bool ShowsWindows() const override { return true; }
  };
  SetWindowBackend(std::make_unique<TShowingBackend>());
  std::vector<String> told;
  SetDisplayLostHandler([&](const String& reason) { told.push_back(reason); });
  EXPECT_EQ(DisplayLostReason(), u"");
  EXPECT_TRUE(DisplayMayShowWindows());
  InputDisplayLost(u"connection lost");
  InputDisplayLost(u"again");
  // The second loss is ignored, and the first reason stays in force.
  EXPECT_EQ(told, std::vector<String>{u"connection lost"});
  EXPECT_EQ(DisplayLostReason(), u"connection lost");
  EXPECT_FALSE(DisplayMayShowWindows()) << "any thread knows at once";
  // The wait wakes at once: WM_QUIT is there for the loops.
  EXPECT_TRUE(WaitMessage(5000));
  TMsg m;
  ASSERT_TRUE(PeekMessage(m, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, UINT(WM_QUIT));
  // Another back-end starts afresh.
  UseHeadlessBackend();
  EXPECT_EQ(DisplayLostReason(), u"");
  // The handler refers to `told`, a local of this test, so it must not stay installed.
  SetDisplayLostHandler(nullptr);
}

TEST_F(WindowsTest, MonitorsOfTheFakeScreen) {
  TScreenInfo screen;
  // Monitor handles count from 1 in the order of this list; the first has 40 pixels at the bottom
  // outside its work area.
  screen.Monitors.push_back({{0, 0, 1000, 800}, {0, 0, 1000, 760}, true});
  screen.Monitors.push_back({{1000, 0, 2000, 600}, {1000, 0, 2000, 600}, false});
  screen.PixelsPerInch = 120;
  UseHeadlessBackend(screen);
  EXPECT_EQ(ScreenPixelsPerInch(), 120);
  EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
  EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 2000);
  EXPECT_EQ(MonitorFromPoint({1500, 100}, MONITOR_DEFAULTTONULL), 2u);
  // The second monitor is only 600 high, so this point is on neither. It lies 100 below the second
  // and 500 to the right of the first, which makes the second the nearest.
  EXPECT_EQ(MonitorFromPoint({1500, 700}, MONITOR_DEFAULTTONULL), 0u);
  EXPECT_EQ(MonitorFromPoint({1500, 700}, MONITOR_DEFAULTTONEAREST), 2u);
  // The rectangle has 100 pixels of its width on the first monitor and 300 on the second.
  EXPECT_EQ(MonitorFromRect({900, 0, 1300, 100}, MONITOR_DEFAULTTONEAREST), 2u);
  TMonitorInfo info;
  ASSERT_TRUE(GetMonitorInfo(1, info));
  EXPECT_EQ(info.rcWork, TRect(0, 0, 1000, 760));
  EXPECT_EQ(info.dwFlags, MONITORINFOF_PRIMARY);
  EXPECT_FALSE(GetMonitorInfo(3, info));
  // 23 * 120 / 96 is 28.75, rounded to 29.
  EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 29);  // 23 at 96, scaled
}

}  // namespace
