/*
 * Pins down the rectangle helpers, the placement of popups and the postponing of events by exact
 * expected values. The arithmetic runs on plain numbers, while placement needs a headless backend
 * with two monitors and, in some tests, an active form that decides which monitor counts. The
 * postponed events run through the application's message loop: a handler is triggered, nothing
 * happens until the messages are processed, and the handler then has to release its mark before it
 * can be postponed again.
 */
#include "zt/zcl/uZCLFunc.h"

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "zt/zcl/ZclTestSupport.h"

namespace {

using namespace zt;
using namespace zcltest;

// Right and bottom are plain coordinates, so the width is 110 - 10 = 100 and the centre is ((10 +
// 110) / 2, (20 + 70) / 2) = (60, 45).
TEST(ZCLRectArithmetic, EdgesCornersAndIntersections) {
  const TRect r(10, 20, 110, 70);
  EXPECT_FALSE(ZCLRect::Point(r, {10, 20}));  // a corner lies on the edge
  EXPECT_FALSE(ZCLRect::Point(r, {110, 50}));
  EXPECT_TRUE(ZCLRect::Point(r, {11, 21}));
  EXPECT_TRUE(ZCLRect::Include(r, r));
  EXPECT_FALSE(ZCLRect::Include(ZCLRect::Grow(r, 1), r));
  EXPECT_EQ(ZCLRect::Intersection(r, TRect(200, 200, 300, 300)), ZCLRect::Null());
  EXPECT_FALSE(ZCLRect::IsIntersection(r, TRect(200, 200, 300, 300)));
  EXPECT_EQ(ZCLRect::Intersection(r, TRect(100, 60, 300, 300)), TRect(100, 60, 110, 70));
  EXPECT_EQ(ZCLRect::MoveTo(r, 0, 0), TRect(0, 0, 100, 50));
  EXPECT_EQ(ZCLRect::MoveBy(r, TPoint(5, -5)), TRect(15, 15, 115, 65));
  EXPECT_EQ(ZCLRect::CentralPoint(r), TPoint(60, 45));
  // The shift is the second point minus the first: (4 - 1, 8 - 2).
  EXPECT_EQ(ZCLRect::Shift({1, 2}, {4, 8}), TPoint(3, 6));
  // A rectangle without size is not yet the null rectangle, as its corner may lie away from the
  // origin.
  EXPECT_TRUE(ZCLRect::IsNullSize(TRect(5, 5, 5, 5)));
  EXPECT_FALSE(ZCLRect::IsNull(TRect(5, 5, 5, 5)));
  // The second rectangle has its right edge 4 before its left edge 5, so the check passes for 0
  // and fails for 1.
  const TRect arr[] = {r, TRect(5, 5, 4, 6)};
  EXPECT_TRUE(ZCLRect::sAreValid(arr, 0));
  EXPECT_FALSE(ZCLRect::sAreValid(arr, 1));
}

class PopupPlacement : public ::testing::Test {
 protected:
  void SetUp() override { vcl::UseHeadlessBackend(TwoMonitors()); }
  // The form goes first, while the backend that holds its window is still in place.
  void TearDown() override {
    Form.reset();
    vcl::UseHeadlessBackend();
  }
  // An active form on the second monitor.
  void ActiveOnSecondMonitor() {
    Form = Make<vcl::TForm>(nullptr);
    Form->SetBounds(2200, 200, 400, 300);
    Form->Show();
    vcl::SetActiveWindow(Form->Handle());
    ASSERT_EQ(vcl::Screen->ActiveCustomForm(), Form.get());
  }
  TOwned<vcl::TForm> Form;
};

TEST_F(PopupPlacement, APopupStaysOnTheWorkAreaOfTheActiveFormsMonitor) {
  ActiveOnSecondMonitor();
  // The second monitor starts at 1920 and its task bar takes 60 pixels at the left, so the work
  // area starts at 1980 while the monitor's own corner stays at 1920.
  EXPECT_EQ(ZCLRect::GetScreenBounds(), TRect(1980, 0, 3200, 1024));
  EXPECT_EQ(ZCLRect::GetMonitorLeftTopPoint(), TPoint(1920, 0));
  EXPECT_EQ(ZCLRect::GetPrimaryMonitorZeroPoint(), TPoint(0, 0));
  EXPECT_EQ(ZCLRect::GetScreenBounds(1), TRect(1980, 0, 3200, 1024));
  // The work area is 1220 by 1024. Centred, 200 by 100 gives 1980 + (1220 - 200) / 2 = 2490 and
  // (1024 - 100) / 2 = 462; a width of 1300 gives 1980 - 40 = 1940, outside the work area.
  // Shifting takes the task bar's 60 off: 2100 becomes 2040. Right edges align when the left ones
  // do not fit: 3100 + 200 passes 3200, so 3190 - 200 = 2990.
  const struct {
    const char* Name;
    TRect Control;
    Integer W, H;
    bool Shifted;
    TPoint Expected;
  } cases[] = {
      {"below, left edges aligned", {2100, 300, 2200, 320}, 200, 100, false, {2100, 320}},
      {"near the bottom: above", {2100, 980, 2200, 1000}, 200, 100, false, {2100, 880}},
      {"above, shifted by the task bar at the left", {2100, 980, 2200, 1000}, 200, 100, true, {2040, 880}},
      {"at the right edge: below, right edges aligned", {3100, 300, 3190, 320}, 200, 100, false, {2990, 320}},
      {"near the bottom right: above, right edges aligned", {3100, 980, 3190, 1000}, 200, 100, false,
       {2990, 880}},
      {"beside the task bar: not over it", {1985, 300, 2000, 320}, 200, 100, false, {1985, 320}},
      {"no rectangle: centred", {0, 0, 0, 0}, 200, 100, false, {2490, 462}},
      {"no rectangle, shifted: centred all the same", {0, 0, 0, 0}, 200, 100, true, {2490, 462}},
      {"too wide for any place: centred, unshifted", {2500, 500, 2600, 520}, 1300, 100, true, {1940, 462}},
      {"taller than the space above and below: right, top edges aligned", {2100, 10, 2200, 1010}, 200, 500, false,
       {2200, 10}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ZCLRect::GetHappyPosition(c.Control, c.W, c.H, c.Shifted), c.Expected) << c.Name;
}

TEST_F(PopupPlacement, WithoutAnActiveFormTheScreensWorkAreaCounts) {
  EXPECT_EQ(ZCLRect::GetScreenBounds(), TRect(0, 0, 1920, 1040));
  EXPECT_EQ(ZCLRect::GetMonitorLeftTopPoint(), ZCLRect::NullPoint());
  // Below does not fit above the task bar; above does.
  EXPECT_EQ(ZCLRect::GetHappyPosition({100, 1000, 200, 1020}, 150, 60, true), TPoint(100, 940));
  EXPECT_TRUE(ZCLRect::IsRectInAnyMonitor({2000, 10, 2100, 20}));
  EXPECT_FALSE(ZCLRect::IsRectInAnyMonitor({1900, 10, 2000, 20}));  // across two monitors
  EXPECT_FALSE(ZCLRect::IsRectInAnyMonitor({1930, 10, 1970, 20}));  // on the second's task bar
}

TEST_F(PopupPlacement, AbsoluteBoundsAreInScreenCoordinates) {
  ActiveOnSecondMonitor();
  auto* panel = new vcl::TWinControl(Form.get());
  panel->SetParent(Form.get());
  panel->SetBounds(10, 20, 50, 30);
  const TPoint origin = Form->ClientOrigin();
  // The far corner is the origin plus position plus size: 10 + 50 = 60 and 20 + 30 = 50.
  EXPECT_EQ(ZCLRect::AbsoluteBoundsRect(panel), TRect(origin.X + 10, origin.Y + 20, origin.X + 60, origin.Y + 50));
  EXPECT_EQ(ZCLRect::AbsoluteBoundsRect(Form.get()), Form->BoundsRect());
}

// An action-like handler that postpones its own work.
class TPostponing : public TObject {
 public:
  // Runs twice for one trigger: the first call is postponed and returns at once, the second comes
  // from the message loop and does the work. The guard is declared after the early return, so a
  // call that was just postponed does not cancel itself.
  void Click(TObject* sender) {
    TObject* s = sender;
    if (PostponeEvent(MethodOf<&TPostponing::Click>(this), s, this)) return;
    struct TCancel {
      TPostponing* Self;
      ~TCancel() {
        if (Self->Cancels) CancelPostponedEvent(Self);
      }
    } cancel{this};
    Senders.push_back(s);
  }
  // When false, the mark stays after the run and further triggers are swallowed.
  bool Cancels = true;
  std::vector<TObject*> Senders;
};

TEST(PostponedEvents, RepeatedTriggersAreSwallowedUntilTheHandlerRan) {
  vcl::UseHeadlessBackend();
  TPostponing action;
  TObject first, second, third;
  action.Click(&first);
  action.Click(&second);  // pending: swallowed
  EXPECT_TRUE(action.Senders.empty());
  vcl::Application->ProcessMessages();
  EXPECT_EQ(action.Senders, (std::vector<TObject*>{&first}));
  action.Click(&third);  // cancelled after the run: postponed again
  vcl::Application->ProcessMessages();
  EXPECT_EQ(action.Senders, (std::vector<TObject*>{&first, &third}));
  // A handler that does not cancel blocks later postponements.
  action.Cancels = false;
  // This run still happens and is the third sender noted; the mark it leaves swallows the next
  // click, so the count stays at 3.
  action.Click(&first);
  vcl::Application->ProcessMessages();
  action.Click(&second);
  vcl::Application->ProcessMessages();
  EXPECT_EQ(action.Senders.size(), 3u);
  CancelPostponedEvent(&action);
  CancelPostponedEvent(&action);  // nothing left: nothing happens
  action.Click(&second);
  vcl::Application->ProcessMessages();
  EXPECT_EQ(action.Senders.size(), 4u);
  // Cancels is still false, so the fourth run left its mark too; it is removed before the local
  // action it belongs to is gone.
  CancelPostponedEvent(&action);
}

}  // namespace
