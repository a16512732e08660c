// The grids' scrolling style hook: absurd bar rectangles, the thumb that
// scrolls only when it is let go, the corner's named colour and the trace
// of the log "GridPaintMsg".
#include "zt/zcl/uZCLScrollingStyleHook.h"

#include <gtest/gtest.h>

#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclSimulatedInput.h"
#include "platform/vcl/VclWindows.h"
#include "zt/zcl/ZclControlsTestSupport.h"
#include "zt/zrl/iZRLMonitor.h"
#include "zt/zrl/iZRLSystem.h"
#include "zt/zrl/uZRLSpecialLogs.h"
#include "zt/zvcl/uVclGrids.h"

namespace {

using namespace zt;
using namespace zcltest;

// The limit holds for each extent, not for the coordinates: a width of exactly 1048576 still
// passes and 1048577 does not. The last case has no coordinate beyond 1048576, yet its width is 1
// + 1048576 = 1048577, so it is out. An empty rectangle passes, while a right edge left of the
// left one (10 to 9) or a bottom above the top is out.
TEST(ZCLScrollingStyleHook, RectanglesOutOfRange) {
  struct TCase {
    TRect Rect;
    bool Out;
  } cases[] = {
      {TRect(0, 0, 17, 200), false},          {TRect(5, 5, 5, 5), false},
      {TRect(0, 0, 1048576, 17), false},      {TRect(0, 0, 1048577, 17), true},
      {TRect(0, 0, 17, 1048577), true},       {TRect(10, 0, 9, 17), true},
      {TRect(0, 10, 17, 9), true},            {TRect(-1048576, 0, 1, 17), true},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(TZCLScrollingStyleHook::IsRectOutOfRange(c.Rect), c.Out)
        << c.Rect.Left << "," << c.Rect.Top << "," << c.Rect.Right << "," << c.Rect.Bottom;
}

// Twelve columns and eighty rows overflow a grid of 220 x 160, so both bars have something to
// scroll and a corner lies between them. The tests choose the hook before they turn the custom
// style on and show the form.
class ZCLScrollingHookGrid : public TControlsFixture {
 protected:
  void SetUp() override {
    TControlsFixture::SetUp();
    Styles->Colors[u"qcl_ScrollBarBetweenColor"] = 0x3366CC;
    Form->SetBounds(0, 0, 400, 300);
    Grid = Add<TZVclStringGrid>(Form.get(), 10, 10, 220, 160);
    Grid->SetColCount(12);
    Grid->SetRowCount(80);
    Grid->SetScrollBars(ssBoth);
    TGridOptions options = Grid->Options();
    // With thumb tracking on, the platform's grid scrolls during the drag; without it both passes
    // of the thumb test would hold the top row still and show no difference.
    options.Include(goThumbTracking);
    Grid->SetOptions(options);
  }
  void Hook() {
    vcl::TStyleManager::RegisterStyleHook(TZVclStringGrid::StaticClass(),
                                          vcl::StyleHookClass<TZCLScrollingStyleHook>(u"TZCLScrollingStyleHook"));
  }
  // Takes back the registration the framework made at its start-up (the
  // style manager's reset gives it again).
  void Unhook() {
    vcl::TStyleManager::UnRegisterStyleHook(TZVclStringGrid::StaticClass(),
                                            vcl::StyleHookClass<TZCLScrollingStyleHook>(u"TZCLScrollingStyleHook"));
  }
  // Drags the vertical thumb down by `distance`; answers the top row seen
  // while it is still held.
  Integer DragThumb(Integer distance) {
    vcl::TScrollBarInfo info;
    EXPECT_TRUE(vcl::GetScrollBarInfo(Grid->Handle(), vcl::OBJID_VSCROLL, info));
    // The thumb's ends count from the top of the bar, the bar's rectangle is in screen
    // coordinates: a thumb from 20 to 40 is grabbed 30 below the bar's top.
    const vcl::TPoint start((info.rcScrollBar.Left + info.rcScrollBar.Right) / 2,
                            info.rcScrollBar.Top + (info.xyThumbTop + info.xyThumbBottom) / 2);
    vcl::MouseMove(start);
    vcl::MouseDown(start);
    vcl::Application->ProcessMessages();
    // Multiplying before dividing makes the last step land exactly on the distance: 40 gives 10,
    // 20, 30, 40, and 10 gives 2, 5, 7, 10.
    for (Integer step = 1; step <= 4; ++step) {
      vcl::MouseMove(vcl::TPoint(start.X, start.Y + distance * step / 4));
      vcl::Application->ProcessMessages();
    }
    // Read before the button goes up, because the release itself may scroll the grid.
    const Integer held = Grid->TopRow();
    vcl::MouseUp(vcl::TPoint(start.X, start.Y + distance));
    vcl::Application->ProcessMessages();
    return held;
  }
  TZVclStringGrid* Grid = nullptr;
};

TEST_F(ZCLScrollingHookGrid, TheThumbScrollsOnlyWhenLetGo) {
  for (const bool hooked : {false, true}) {
    SCOPED_TRACE(hooked ? "hooked" : "platform");
    vcl::TStyleManager::Reset();
    if (hooked)
      Hook();
    else
      Unhook();
    // Makes sure that the two passes really differ in their registration before anything is
    // measured.
    ASSERT_EQ(vcl::TStyleManager::HookClassFor(TZVclStringGrid::StaticClass()) ==
                  vcl::StyleHookClass<TZCLScrollingStyleHook>(u"TZCLScrollingStyleHook"),
              hooked);
    UseCustomStyle();
    Form->Show();
    // Both passes use the same grid, and the first leaves it scrolled, so each starts again from
    // row 1.
    Grid->SetTopRow(1);
    vcl::Application->ProcessMessages();
    const Integer held = DragThumb(40);
    // The platform's grid follows the thumb; the hooked one waits.
    EXPECT_EQ(held == 1, hooked) << held;
    EXPECT_GT(Grid->TopRow(), 1);
    Form->Hide();
  }
}

TEST_F(ZCLScrollingHookGrid, TheCornerLiesBetweenTheTwoBars) {
  Hook();
  UseCustomStyle();
  Form->Show();
  vcl::Application->ProcessMessages();
  auto* hook = dynamic_cast<TZCLScrollingStyleHook*>(vcl::TStyleManager::Engine()->HookOf(Grid, true));
  ASSERT_NE(hook, nullptr);
  const TRect corner = hook->CornerRect();
  EXPECT_EQ(corner.Width(), vcl::GetSystemMetrics(vcl::SM_CXVSCROLL));
  EXPECT_EQ(corner.Height(), vcl::GetSystemMetrics(vcl::SM_CYHSCROLL));
  // Right of the client area and below it, in window coordinates.
  vcl::TRect window;
  vcl::GetWindowRect(Grid->Handle(), window);
  // Both points are in screen coordinates, so their difference is the offset inside the window,
  // with the border counted in.
  const vcl::TPoint client = Grid->ClientToScreen(vcl::TPoint(Grid->ClientWidth(), Grid->ClientHeight()));
  EXPECT_EQ(corner.Left, client.X - window.Left);
  EXPECT_EQ(corner.Top, client.Y - window.Top);
  // With one bar there is no corner.
  Grid->SetScrollBars(ssVertical);
  vcl::Application->ProcessMessages();
  EXPECT_TRUE(hook->CornerRect().IsEmpty());
}

TEST_F(ZCLScrollingHookGrid, TracesMessagesAndPaintingWhileTheLogIsActive) {
  Hook();
  UseCustomStyle();
  Grid->SetName(u"Mriezka");
  Form->Show();
  vcl::Application->ProcessMessages();
  TZtMonitor* monitor = ZtMonitorList()->Get();
  auto captured = [&] { return ZtMonitorList()->Summary(ZRLSystem::GetCurrentThreadId()); };
  // Inactive: nothing is written.
  monitor->Clear();
  // RDW_FRAME brings in the non-client area where the bars lie, and RDW_UPDATENOW paints before
  // the call returns, so the log can be read at once.
  vcl::RedrawWindow(Grid->Handle(), nullptr, vcl::RDW_FRAME | vcl::RDW_INVALIDATE | vcl::RDW_UPDATENOW);
  EXPECT_EQ(captured().find(u"TZCLScrollingStyleHook"), String::npos);

  // The log object outlives this test, so its three settings are kept here and put back once the
  // text has been taken.
  const bool enabled = LogGridPaintMsg->GetEnabled();
  const TZtLogLevel level = LogGridPaintMsg->GetLevel();
  const TZtLogTargets targets = LogGridPaintMsg->Targets();
  LogGridPaintMsg->SetEnabled(true);
  LogGridPaintMsg->SetLevel(logDebug);
  LogGridPaintMsg->SetTargets(ZtLogTarget(ltMemory));
  monitor->Clear();
  vcl::RedrawWindow(Grid->Handle(), nullptr, vcl::RDW_FRAME | vcl::RDW_INVALIDATE | vcl::RDW_UPDATENOW);
  // WM_NULL asks for nothing, but it still passes through the window procedure.
  vcl::SendMessage(Grid->Handle(), vcl::WM_NULL, 0, 0);
  const String log = captured();
  LogGridPaintMsg->SetEnabled(enabled);
  LogGridPaintMsg->SetLevel(level);
  LogGridPaintMsg->SetTargets(targets);
  // The blanks belong to the match: method names are padded to the fourteen characters of
  // DrawVertScroll, and "_After " to the length of "_Before"; only WndProc stands unpadded.
  for (const char16_t* text :
       {u"TZCLScrollingStyleHook.WndProc_Before:Mriezka_", u"TZCLScrollingStyleHook.WndProc_After :Mriezka_",
        u"TZCLScrollingStyleHook.PaintNC       _Before:Mriezka_", u"TZCLScrollingStyleHook.PaintNC       _After :Mriezka_",
        u"TZCLScrollingStyleHook.DrawBorder    _Before:Mriezka_", u"TZCLScrollingStyleHook.DrawVertScroll_Before:Mriezka_",
        u"TZCLScrollingStyleHook.DrawVertScroll_After :Mriezka_", u"TZCLScrollingStyleHook.DrawHorzScroll_After :Mriezka_"})
    EXPECT_NE(log.find(text), String::npos) << rtl::StringToUtf8(text) << "\n" << rtl::StringToUtf8(log);
}

}  // namespace
