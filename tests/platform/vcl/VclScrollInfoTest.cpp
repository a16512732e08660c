// The scroll-bar state the kernel keeps for a window: clamping, showing
// and hiding the bar, and the requests a press on the bar sends.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclWindows.h"

using namespace vcl;

namespace {

// Gives a child window scroll-bar state and checks what comes back from the getters, the hit test
// and the messages. The fixture makes a popup with one child, whose window procedure notes each
// scroll request, the track position read during it, and the widths told by WM_SIZE. The tests set
// a range, page and position, then press points worked out from the client area and the system
// metrics. Mouse input is queued, so Pump has to run before the log is read. The child does not
// scroll in answer to a request, so its position stays where the test put it.
class ScrollInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseHeadlessBackend();
    TWindowCreateInfo top;
    top.ClassName = u"ScrollTop";
    top.Style = WS_POPUP | WS_VISIBLE;
    top.X = 100;
    top.Y = 100;
    top.Width = 300;
    top.Height = 300;
    fTop = CreateWindowEx(top);
    TWindowCreateInfo child;
    child.ClassName = u"ScrollChild";
    child.Style = WS_CHILD | WS_VISIBLE;
    child.X = 10;
    child.Y = 10;
    child.Width = 100;
    child.Height = 200;
    child.Parent = fTop;
    // Entries read as bar, request code and position: v5:47 is a vertical request with 5 in the
    // low word and 47 in the high word. The procedure holds the fixture's address, so the window
    // must be gone before the fixture is.
    child.WndProc = [this](HWND h, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
      if (msg == WM_VSCROLL || msg == WM_HSCROLL)
        Log.push_back(std::string(msg == WM_VSCROLL ? "v" : "h") + std::to_string(w & 0xFFFF) + ":" +
                      std::to_string((w >> 16) & 0xFFFF));
      if (msg == WM_VSCROLL || msg == WM_HSCROLL) {
        TScrollInfo track;
        track.fMask = SIF_TRACKPOS;
        GetScrollInfo(h, msg == WM_VSCROLL ? SB_VERT : SB_HORZ, track);
        TrackSeen.push_back(track.nTrackPos);
      }
      // The low word of WM_SIZE's LParam is the new client width.
      if (msg == WM_SIZE) Sizes.push_back(Integer(l & 0xFFFF));
      return DefWindowProc(h, msg, w, l);
    };
    fChild = CreateWindowEx(child);
  }
  void TearDown() override {
    // Takes the child with it, if a test has not destroyed it already; the pump then clears what
    // is left in the queue, so nothing reaches the next test.
    DestroyWindow(fTop);
    Pump();
  }
  static void Pump() {
    TMsg m;
    while (PeekMessage(m, 0, 0, 0, PM_REMOVE)) DispatchMessage(m);
  }
  TScrollInfo Get(Integer bar = SB_VERT) {
    TScrollInfo info;
    info.fMask = SIF_ALL;
    EXPECT_TRUE(GetScrollInfo(fChild, bar, info));
    return info;
  }
  // A point of the child's vertical bar, `y` pixels from its top, on the screen.
  TPoint BarPoint(Integer y) {
    TPoint p(0, y);
    ClientToScreen(fChild, p);
    TRect client;
    GetClientRect(fChild, client);
    // The bar lies just right of the client area, so half its width past the client's right edge
    // is its middle. The client area is read anew on each call because showing or hiding a bar
    // changes it.
    p.X += client.Right + GetSystemMetrics(SM_CXVSCROLL) / 2;
    return p;
  }

  HWND fTop = 0, fChild = 0;
  std::vector<std::string> Log;
  std::vector<Integer> TrackSeen;  // the track position each scroll request read
  std::vector<Integer> Sizes;
};

TEST_F(ScrollInfoTest, PageAndPositionAreClampedToTheRange) {
  struct Row {
    const char* what;
    Integer min, max;
    UINT page;
    Integer pos;
    Integer wantMin, wantMax;
    UINT wantPage;
    Integer wantPos;
  };
  // The highest position is max - page + 1, so 0 to 100 with a page of 10 stops at 91. The page is
  // held to max - min + 1: for 0 to 9 a page of 20 becomes 10, which leaves just position 0. A
  // page of 0 lets the position reach the maximum. A reversed range, or one wider than 2^31 - 1,
  // becomes 0 to 0.
  const Row rows[] = {
      {"within", 0, 100, 10, 50, 0, 100, 10, 50},
      {"past the last page", 0, 100, 10, 200, 0, 100, 10, 91},
      {"below the minimum", 0, 100, 10, -5, 0, 100, 10, 0},
      {"page larger than the range", 0, 9, 20, 5, 0, 9, 10, 0},
      {"no page: up to the maximum", 0, 100, 0, 100, 0, 100, 0, 100},
      {"negative range", -50, 50, 1, -60, -50, 50, 1, -50},
      {"maximum below the minimum", 10, 5, 0, 7, 0, 0, 0, 0},
      {"range over 2^31 - 1", INT_MIN, INT_MAX, 0, 3, 0, 0, 0, 0},
  };
  // The rows run on the same bar, so each must fully replace what the row before left.
  for (const Row& r : rows) {
    TScrollInfo in;
    in.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    in.nMin = r.min;
    in.nMax = r.max;
    in.nPage = r.page;
    in.nPos = r.pos;
    // The return value is the position after clamping, not the one asked for.
    EXPECT_EQ(SetScrollInfo(fChild, SB_VERT, in, true), r.wantPos) << r.what;
    const TScrollInfo out = Get();
    EXPECT_EQ(out.nMin, r.wantMin) << r.what;
    EXPECT_EQ(out.nMax, r.wantMax) << r.what;
    EXPECT_EQ(out.nPage, r.wantPage) << r.what;
    EXPECT_EQ(out.nPos, r.wantPos) << r.what;
    // With no drag going on, the track position equals the position.
    EXPECT_EQ(out.nTrackPos, r.wantPos) << r.what;
  }
  // Only what the mask names changes; a narrower range pulls the position in.
  TScrollInfo range;
  range.fMask = SIF_RANGE;
  range.nMin = 0;
  range.nMax = 1000;
  SetScrollInfo(fChild, SB_VERT, range, false);
  // SetScrollPos returns the position before the call, which is 0 from the last row.
  EXPECT_EQ(SetScrollPos(fChild, SB_VERT, 700, false), 0);
  range.nMax = 300;
  SetScrollInfo(fChild, SB_VERT, range, false);
  // The page is still 0 from the last row, so the position of 700 is pulled in to the new maximum
  // itself.
  EXPECT_EQ(GetScrollPos(fChild, SB_VERT), 300);
  // Starts from values the range does not have, so a call that fills in nothing is noticed.
  Integer lo = -1, hi = -1;
  EXPECT_TRUE(GetScrollRange(fChild, SB_VERT, lo, hi));
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 300);
  TScrollInfo bad;
  bad.fMask = SIF_ALL;
  // An unknown bar and a handle that is no window both make the call fail.
  EXPECT_FALSE(GetScrollInfo(fChild, 7, bad));
  EXPECT_FALSE(GetScrollInfo(0x7FFFFF, SB_VERT, bad));
}

TEST_F(ScrollInfoTest, TheBarShowsOnlyWhileThereIsSomethingToScroll) {
  TRect client;
  GetClientRect(fChild, client);
  EXPECT_EQ(client.Width(), 100);
  TScrollInfo in;
  in.fMask = SIF_RANGE | SIF_PAGE;
  in.nMin = 0;
  in.nMax = 99;
  in.nPage = 50;
  // A page of 50 in a range of 100 leaves something to scroll, so the bar appears and takes its
  // width from the client area.
  SetScrollInfo(fChild, SB_VERT, in, true);
  EXPECT_TRUE(GetWindowLong(fChild, GWL_STYLE) & WS_VSCROLL);
  GetClientRect(fChild, client);
  EXPECT_EQ(client.Width(), 100 - GetSystemMetrics(SM_CXVSCROLL));
  ASSERT_FALSE(Sizes.empty());
  EXPECT_EQ(Sizes.back(), client.Width()) << "WM_SIZE tells the narrower client area";
  in.nPage = 100;  // the whole range fits: the bar goes
  SetScrollInfo(fChild, SB_VERT, in, true);
  EXPECT_FALSE(GetWindowLong(fChild, GWL_STYLE) & WS_VSCROLL);
  in.fMask |= SIF_DISABLENOSCROLL;  // kept, but nothing to press
  SetScrollInfo(fChild, SB_VERT, in, true);
  EXPECT_TRUE(GetWindowLong(fChild, GWL_STYLE) & WS_VSCROLL);
  MouseClick(BarPoint(5));
  Pump();
  EXPECT_TRUE(Log.empty());
}

TEST_F(ScrollInfoTest, PressesOnTheBarSendTheScrollRequests) {
  TScrollInfo in;
  in.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  in.nMin = 0;
  in.nMax = 99;
  in.nPage = 10;
  in.nPos = 0;
  SetScrollInfo(fChild, SB_VERT, in, true);
  const Integer arrow = GetSystemMetrics(SM_CYVSCROLL);
  TRect client;
  GetClientRect(fChild, client);
  // Half an arrow's height up from the bottom is the middle of the lower arrow.
  MouseClick(BarPoint(client.Bottom - arrow / 2));  // the lower arrow
  Pump();
  // Five pixels above the lower arrow is free track, as the thumb sits at the top and covers about
  // a tenth of it.
  MouseClick(BarPoint(client.Bottom - arrow - 5));  // the track below the thumb
  Pump();
  // Codes 1 and 3 are SB_LINEDOWN and SB_PAGEDOWN; each click ends with 8, SB_ENDSCROLL.
  EXPECT_EQ(Log, (std::vector<std::string>{"v1:0", "v8:0", "v3:0", "v8:0"}))
      << "the window scrolls; the bar only reports";
  Log.clear();
  TrackSeen.clear();
  // Dragging the thumb: the track position follows, the position does not.
  const Integer track = client.Height() - 2 * arrow;
  // At position 0 the thumb starts right below the upper arrow, so two pixels further is on it.
  MouseDown(BarPoint(arrow + 2));
  Pump();
  MouseMove(BarPoint(arrow + 2 + track / 2));
  Pump();
  TScrollInfo held;
  held.fMask = SIF_POS | SIF_TRACKPOS;
  GetScrollInfo(fChild, SB_VERT, held);
  EXPECT_EQ(held.nPos, 0);
  // The thumb takes about a tenth of the track, so nine tenths of travel stand for positions 0 to
  // 90. Half a track is then 0.5 / 0.9 * 90 = 50, and the limits leave room for rounding to
  // pixels.
  EXPECT_GT(held.nTrackPos, 40);
  EXPECT_LT(held.nTrackPos, 60);
  MouseUp(BarPoint(arrow + 2 + track / 2));
  Pump();
  const std::string dragged = std::to_string(held.nTrackPos);
  // The press alone already sends SB_THUMBTRACK (5) at 0, the move sends it again, and the release
  // sends SB_THUMBPOSITION (4) before the end.
  EXPECT_EQ(Log, (std::vector<std::string>{"v5:0", "v5:" + dragged, "v4:" + dragged, "v8:0"}));
  EXPECT_EQ(TrackSeen, (std::vector<Integer>{0, held.nTrackPos, held.nTrackPos, held.nTrackPos}))
      << "the window reads where the thumb was let go until its SB_ENDSCROLL";
  held.fMask = SIF_TRACKPOS;
  GetScrollInfo(fChild, SB_VERT, held);
  EXPECT_EQ(held.nTrackPos, 0) << "after the drag the track position is the position again";
}

TEST_F(ScrollInfoTest, AWindowDestroyedWhileItsThumbIsHeldLeavesNothingBehind) {
  TScrollInfo in;
  in.fMask = SIF_RANGE | SIF_PAGE;
  in.nMax = 99;
  in.nPage = 10;
  SetScrollInfo(fChild, SB_VERT, in, true);
  MouseDown(BarPoint(GetSystemMetrics(SM_CYVSCROLL) + 2));
  Pump();
  DestroyWindow(fChild);
  MouseMove(BarPoint(100));
  MouseUp(BarPoint(100));
  Pump();
  // Just the request from the press is there: neither the move nor the release after the
  // destruction reaches the window.
  EXPECT_EQ(Log, (std::vector<std::string>{"v5:0"}));
}

TEST_F(ScrollInfoTest, AHeldArrowRepeatsUntilItIsLetGo) {
  TFakeClock clock;
  TScrollInfo in;
  in.fMask = SIF_RANGE | SIF_PAGE;
  in.nMax = 99;
  in.nPage = 10;
  SetScrollInfo(fChild, SB_VERT, in, true);
  TRect client;
  GetClientRect(fChild, client);
  const TPoint arrow = BarPoint(client.Bottom - GetSystemMetrics(SM_CYVSCROLL) / 2);
  MouseDown(arrow);
  Pump();
  // The press sends one request at once. The first repeat is due after 400 ms, so 399 brings none,
  // 1 more brings the second request and another 50 the third.
  clock.Advance(399);
  Pump();
  EXPECT_EQ(Log.size(), 1u) << "the first repeat waits";
  clock.Advance(1);
  Pump();
  clock.Advance(50);
  Pump();
  EXPECT_EQ(Log.size(), 3u);
  MouseMove(BarPoint(client.Bottom / 2));  // off the arrow: no repeats
  clock.Advance(50);
  Pump();
  EXPECT_EQ(Log.size(), 3u);
  MouseUp(BarPoint(client.Bottom / 2));
  // Longer than the first delay, so a timer still running after the release would add to the log.
  clock.Advance(500);
  Pump();
  EXPECT_EQ(Log, (std::vector<std::string>{"v1:0", "v1:0", "v1:0", "v8:0"}));
}

TEST_F(ScrollInfoTest, TheHitTestAndTheBarInfoFindAChildsBarsAndBorder) {
  // A bordered child with both bars, as a tree view has them.
  SetWindowLong(fChild, GWL_STYLE, GetWindowLong(fChild, GWL_STYLE) | WS_BORDER);
  // A changed border style counts for the frame once SWP_FRAMECHANGED has it worked out again; the
  // other flags keep place, size and order.
  SetWindowPos(fChild, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  TScrollInfo in;
  in.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  in.nMax = 99;
  in.nPage = 25;
  in.nPos = 0;
  SetScrollInfo(fChild, SB_VERT, in, true);
  SetScrollInfo(fChild, SB_HORZ, in, true);
  // Read after both bars are set, as each takes its part of the client area.
  TRect client;
  GetClientRect(fChild, client);
  const Integer bar = GetSystemMetrics(SM_CXVSCROLL);
  // Takes client coordinates and turns them into the screen coordinates WM_NCHITTEST expects.
  auto at = [&](Integer x, Integer y) {
    TPoint p(x, y);
    ClientToScreen(fChild, p);
    return Integer(SendMessage(fChild, WM_NCHITTEST, 0, MakeLParam(p.X, p.Y)));
  };
  struct Row {
    const char* what;
    Integer x, y, hit;
  };
  // Negative coordinates lie left of or above the client area: -1 is on the border, -5 is past it.
  // The vertical bar covers client.Right up to client.Right + bar - 1, so client.Right + bar is
  // the border beside it.
  const Row rows[] = {
      {"client", 10, 10, HTCLIENT},
      {"vertical bar", client.Right + bar / 2, 30, HTVSCROLL},
      {"horizontal bar", 30, client.Bottom + bar / 2, HTHSCROLL},
      {"corner between the bars", client.Right + 2, client.Bottom + 2, HTSIZE},
      {"left border", -1, 30, HTBORDER},
      {"top border", 30, -1, HTBORDER},
      {"right border, beside the bar", client.Right + bar, 30, HTBORDER},
      {"outside", -5, 30, HTNOWHERE},
  };
  for (const Row& r : rows) EXPECT_EQ(at(r.x, r.y), r.hit) << r.what;

  TScrollBarInfo info;
  ASSERT_TRUE(GetScrollBarInfo(fChild, OBJID_VSCROLL, info));
  TPoint corner(client.Right, 0);
  ClientToScreen(fChild, corner);
  // The rectangle is in screen coordinates and as high as the client area, so it ends above the
  // corner between the bars.
  EXPECT_EQ(info.rcScrollBar, rtl::Bounds(corner.X, corner.Y, bar, client.Height()));
  const Integer arrow = GetSystemMetrics(SM_CYVSCROLL);
  EXPECT_EQ(info.dxyLineButton, arrow);
  EXPECT_EQ(info.xyThumbTop, arrow) << "at position 0 the thumb follows the arrow";
  EXPECT_NEAR(info.xyThumbBottom - info.xyThumbTop, (client.Height() - 2 * arrow) / 4, 2) << "a quarter of the track";
  EXPECT_EQ(info.rgstate[0], 0u);
  // Held on the thumb: pressed; nothing to scroll: unavailable; hidden:
  // invisible.
  MouseDown(BarPoint(arrow + 2));
  Pump();
  ASSERT_TRUE(GetScrollBarInfo(fChild, OBJID_VSCROLL, info));
  // Entry 3 of rgstate is the thumb and entry 0 the bar as a whole; the others are the arrows and
  // the track on either side of the thumb.
  EXPECT_EQ(info.rgstate[3], STATE_SYSTEM_PRESSED);
  EXPECT_EQ(info.rgstate[1] | info.rgstate[2] | info.rgstate[4] | info.rgstate[5], 0u);
  MouseUp(BarPoint(arrow + 2));
  Pump();
  // The range is left out of the mask and stays 0 to 99, so a page of 100 covers it all, while
  // SIF_DISABLENOSCROLL keeps the bar shown.
  in.fMask = SIF_PAGE | SIF_DISABLENOSCROLL;
  in.nPage = 100;
  SetScrollInfo(fChild, SB_VERT, in, true);
  ASSERT_TRUE(GetScrollBarInfo(fChild, OBJID_VSCROLL, info));
  EXPECT_EQ(info.rgstate[0], STATE_SYSTEM_UNAVAILABLE);
  ShowScrollBar(fChild, SB_HORZ, false);
  // The call still succeeds for a hidden bar and tells its state with an empty rectangle.
  ASSERT_TRUE(GetScrollBarInfo(fChild, OBJID_HSCROLL, info));
  EXPECT_EQ(info.rgstate[0], STATE_SYSTEM_INVISIBLE);
  EXPECT_TRUE(info.rcScrollBar.IsEmpty());
  EXPECT_FALSE(GetScrollBarInfo(fChild, 0, info));
  EXPECT_FALSE(GetScrollBarInfo(0x7FFFFF, OBJID_VSCROLL, info));
}

TEST_F(ScrollInfoTest, ATopLevelWindowsCaptionIsTheCaptionAndItsEdgeTheBorder) {
  TWindowCreateInfo top;
  top.ClassName = u"CaptionTop";
  top.Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
  top.X = 100;
  top.Y = 100;
  top.Width = 300;
  top.Height = 200;
  const HWND wnd = CreateWindowEx(top);
  TPoint origin(0, 0);
  ClientToScreen(wnd, origin);
  // Takes screen coordinates as they are, unlike the helper of the test before.
  auto at = [&](Integer x, Integer y) { return Integer(SendMessage(wnd, WM_NCHITTEST, 0, MakeLParam(x, y))); };
  EXPECT_EQ(at(origin.X + 20, origin.Y - 3), HTCAPTION);
  EXPECT_EQ(at(origin.X + 20, origin.Y + 3), HTCLIENT);
  EXPECT_EQ(at(100, origin.Y + 20), HTBORDER) << "the left edge";
  // The window starts at 100 and is 200 high, so 299 is its last row.
  EXPECT_EQ(at(origin.X + 20, 299), HTBORDER) << "the bottom edge";
  // TearDown destroys just the fixture's own window, so this one has to go here.
  DestroyWindow(wnd);
}

}  // namespace
