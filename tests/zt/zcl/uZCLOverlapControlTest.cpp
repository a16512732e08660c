/*
 * Tests how a control extends its coloured strip sideways over the borders of the containers
 * around it. The pure geometry comes first, then the order of fills in two nested containers, then
 * real pixels in a window frame. A request starts with a strip in screen coordinates and goes
 * outwards from the requester's parent; a container's executor turns it into a band in window
 * coordinates, stores it by requester and direction, and fills it or refuses. The stored bands
 * decide what a later request paints, so the steps within a test depend on their order.
 */
#include "zt/zcl/uZCLOverlapControl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/graphics/GfxDC.h"
#include "platform/vcl/VclExtCtrls.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "zt/zcl/ZclTestSupport.h"
#include "zt/zcl/uWmUser.h"

namespace {

using namespace zt;
using namespace zcltest;

using TOverlapLog = std::vector<std::string>;

// Gives left, top, right and bottom, so "0,4,4,24" in an expected line is a band 4 wide and 20
// high.
std::string RectText(const TRect& r) {
  return std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) + "," +
         std::to_string(r.Bottom);
}

// An executor that writes its fills into a log instead of painting.
class TLoggingExecutor : public TZCLOverlappedExecutor {
 public:
  TLoggingExecutor(IZCLOverlappedControlInfo* container, std::string name, TOverlapLog* log)
      : TZCLOverlappedExecutor(container), fName(std::move(name)), fLog(log) {}

 protected:
  void FillBand(const TRect& band, vcl::TColor color) override {
    // The kind of fill is told by its colour alone: the containers answer clBtnFace as their
    // background and the fixture asks with clNavy. A request made with clBtnFace would be logged
    // as "back".
    fLog->push_back(fName + " fill " + RectText(band) + (color == vcl::clBtnFace ? " back" : " strip"));
  }

 private:
  std::string fName;
  TOverlapLog* fLog;
};

// A container of a chosen geometry: its window lies at `Origin` on the
// screen, `Size` big, with the client area `Client` in window coordinates.
class TOverlapContainer : public vcl::TWinControl,
                          public virtual IZCLOverlappedControl,
                          public virtual IZCLOverlappedControlInfo {
 public:
  ZT_INTERFACE_TABLE(vcl::TWinControl, IZCLOverlappedControl, IZCLOverlappedControlInfo)
  TOverlapContainer(vcl::TComponent* owner, const std::string& name, TOverlapLog* log) : vcl::TWinControl(owner) {
    // The executor gets this container as its source of geometry and calls back into the methods
    // below, so the container owns it and must not be gone before it.
    fExecutor = std::make_unique<TLoggingExecutor>(this, name, log);
  }
  // The defaults leave a border of 4 on every side: 200 - 196 and 150 - 146 are both 4. These
  // fields stand apart from SetBounds, so a test can choose a geometry without a real window
  // frame.
  TPoint Origin{100, 100};
  TSize Size{200, 150};
  TRect Client{4, 4, 196, 146};

  bool Overlap(vcl::HWND handle, TRect& screenRect, TZCLOverlappingDirection direction,
               vcl::TColor color) override {
    return fExecutor->Overlap(handle, screenRect, direction, color);
  }
  void RemoveOverlap(vcl::HWND handle, TZCLOverlappingDirection direction) override {
    fExecutor->RemoveOverlap(handle, direction);
  }
  void RefreshOverlaps() override { fExecutor->RefreshOverlaps(); }

  TPoint GetScreenOrigin() override { return Origin; }
  TRect GetOverlapRect(const TRect& rect, TZCLOverlappingDirection direction) override {
    // The band runs to the edge of the made-up Size, not of the control's real width and height.
    return ZCLOverlapBand(rect, direction, Size.cx, Size.cy);
  }
  vcl::HWND GetHandle() override { return Handle(); }
  TRect GetClientRectInWindow() override { return Client; }
  vcl::TColor GetBackgroundColor() override { return vcl::clBtnFace; }

  const TZCLOverlappedExecutor& Executor() const { return *fExecutor; }

 private:
  std::unique_ptr<TZCLOverlappedExecutor> fExecutor;
};

// A requesting control that notes the repaint requests it receives.
class TRequester : public vcl::TWinControl {
 public:
  TRequester(vcl::TComponent* owner, TOverlapLog* log) : vcl::TWinControl(owner), fLog(log) {}
  void WndProc(vcl::TMessage& m) override {
    // Noted before the inherited handling. The message is posted, so a test must run
    // ProcessMessages before it looks for this line.
    if (m.Msg == ZtWinMsgShowOverlap) fLog->push_back(U8(Name()) + " repaint " + std::to_string(m.LParam));
    vcl::TWinControl::WndProc(m);
  }

 private:
  TOverlapLog* fLog;
};

TEST(ZCLOverlapGeometry, BandsAndCutOuts) {
  // A side band fills the gap between the strip and the window's edge at the strip's own extent.
  // In a window of 200 by 150 the right band runs from 90 to 200 at heights 20 to 40, the bottom
  // band from 40 to 150 between 10 and 90.
  const TRect strip(10, 20, 90, 40);
  const struct {
    TZCLOverlappingDirection Direction;
    TRect Band;
  } bands[] = {{odLeft, {0, 20, 10, 40}}, {odRight, {90, 20, 200, 40}}, {odTop, {10, 0, 90, 20}},
               {odBottom, {10, 40, 90, 150}}};
  for (const auto& c : bands) EXPECT_EQ(ZCLOverlapBand(strip, c.Direction, 200, 150), c.Band) << int(c.Direction);

  // The result has to stay one rectangle. An obstacle from 10 to 20 inside a band from 0 to 30
  // would leave two pieces, and the upper one, 0 to 10, is kept. A band that is covered whole
  // comes back unchanged, not empty.
  const struct {
    const char* What;
    TRect Band, Obstacle, Result;
  } cuts[] = {
      {"apart", {0, 0, 4, 20}, {0, 30, 4, 40}, {0, 0, 4, 20}},
      {"the obstacle covers the lower part", {0, 0, 4, 20}, {0, 10, 4, 40}, {0, 0, 4, 10}},
      {"the obstacle covers the upper part", {0, 10, 4, 30}, {0, 0, 4, 20}, {0, 20, 4, 30}},
      {"the obstacle covers the right part", {0, 0, 20, 4}, {10, 0, 40, 4}, {0, 0, 10, 4}},
      {"the obstacle covers the left part", {10, 0, 30, 4}, {0, 0, 20, 4}, {20, 0, 30, 4}},
      {"inside: the top part remains", {0, 0, 4, 30}, {0, 10, 4, 20}, {0, 0, 4, 10}},
      {"all covered", {0, 5, 4, 10}, {0, 0, 4, 40}, {0, 5, 4, 10}},
  };
  for (const auto& c : cuts) {
    // CutOut changes the band it is given, so it works on a copy of the table's entry.
    TRect band = c.Band;
    TZCLOverlappedExecutor::CutOut(band, c.Obstacle);
    EXPECT_EQ(band, c.Result) << c.What;
  }
}

class ZCLOverlap : public ::testing::Test {
 protected:
  void SetUp() override {
    vcl::UseHeadlessBackend();
    Form = Make<vcl::TForm>(nullptr);
    Form->SetBounds(0, 0, 600, 500);
    Outer = rtl::NewObject<TOverlapContainer>(Form.get(), "outer", &Log);
    Outer->SetParent(Form.get());
    Outer->SetBounds(0, 0, 500, 400);
    // The inner container sits flush in the outer one's client area.
    Outer->Origin = TPoint(98, 98);
    // With a border of 2 the client area starts at 98 + 2 = 100, the inner container's origin, and
    // measures 200 by 150, the inner container's size.
    Outer->Size = TSize(204, 154);
    Outer->Client = TRect(2, 2, 202, 152);
    Inner = rtl::NewObject<TOverlapContainer>(Form.get(), "inner", &Log);
    Inner->SetParent(Outer);
    Inner->SetBounds(10, 10, 200, 150);
    First = rtl::NewObject<TRequester>(Form.get(), &Log);
    // The names appear in the "repaint" lines, so the expected logs rely on them.
    First->SetName(u"first");
    First->SetParent(Inner);
    Second = rtl::NewObject<TRequester>(Form.get(), &Log);
    Second->SetName(u"second");
    Second->SetParent(Inner);
    // The containers must be visible, since a hidden one refuses the band.
    Form->Show();
  }
  void TearDown() override { Form.reset(); }
  // Asks with a strip of the screen, as a page control does.
  void Request(TRequester* requester, const TRect& screenStrip, TZCLOverlappingDirection direction) {
    // Each request makes a new overlapper, so what is remembered from one request to the next lies
    // in the containers.
    auto overlapper = IPtr<IZCLOverlapper>(rtl::NewObject<TZCLOverlapper>(requester->Handle(), screenStrip));
    overlapper->Overlap(requester, direction, vcl::clNavy);
  }

  // Declared before Form and so destroyed after it: the executors and requesters keep plain
  // pointers to this log.
  TOverlapLog Log;
  TOwned<vcl::TForm> Form;
  TOverlapContainer* Outer = nullptr;
  TOverlapContainer* Inner = nullptr;
  TRequester* First = nullptr;
  TRequester* Second = nullptr;

  // The inner container's lines of the log.
  std::vector<std::string> Inners() const {
    // Searching backwards from position 0 can match at the start of the line only, which makes the
    // test below a prefix test.
    std::vector<std::string> out;
    for (const std::string& line : Log)
      if (line.rfind("inner", 0) == 0) out.push_back(line);
    return out;
  }
};

TEST_F(ZCLOverlap, EachContainerPaintsItsBandUntilOneRefusesAndThoseAboveDropTheirs) {
  // The inner border is 4 wide, the outer one 2: the band continues
  // outwards at the strip's height.
  Request(First, TRect(104, 104, 296, 124), odLeft);
  // For the inner container 104 - 100 gives 4 as the band's right end and its top. For the outer
  // one the top is 104 - 98 = 6, and the band ends at 2, where the inner window begins.
  EXPECT_EQ(Log, (TOverlapLog{"inner fill 0,4,4,24 strip", "outer fill 0,6,2,26 strip"}));

  // Without its border the outer container refuses: it restores its own
  // colour; the inner band is the same and is not painted again.
  Log.clear();
  // The client area now covers the whole window, so the band 0 to 2 would lie on it, which is the
  // reason for the refusal.
  Outer->Client = TRect(0, 0, 204, 154);
  Request(First, TRect(104, 104, 296, 124), odLeft);
  EXPECT_EQ(Log, (TOverlapLog{"outer fill 0,6,2,26 back"}));
  EXPECT_EQ(Outer->Executor().Cache(odLeft).Count(), 0);
  EXPECT_EQ(Inner->Executor().Cache(odLeft).Count(), 1);

  // A band that reaches into the inner client area is refused there, and
  // the inner container drops what it painted before.
  Log.clear();
  // The strip now starts at 110 - 100 = 10, while the inner client area starts at 4, so the band
  // would cover client pixels from 4 to 10. The outer container dropped its band in the step
  // before and has nothing to restore.
  Request(First, TRect(110, 104, 296, 124), odLeft);
  EXPECT_EQ(Log, (TOverlapLog{"inner fill 0,4,4,24 back"}));
  EXPECT_EQ(Inner->Executor().Cache(odLeft).Count(), 0);
}

TEST_F(ZCLOverlap, AHiddenContainerRefusesAndTheOnesAboveRestoreTheirColour) {
  Request(First, TRect(104, 104, 296, 124), odRight);
  // The strip ends at 296 - 100 = 196, so 4 pixels remain up to the inner width of 200. In the
  // outer container the band goes on from 202, the inner window's right edge, to 204.
  EXPECT_EQ(Log, (TOverlapLog{"inner fill 196,4,200,24 strip", "outer fill 202,6,204,26 strip"}));
  Log.clear();
  Inner->SetVisible(false);
  Request(First, TRect(104, 104, 296, 124), odRight);
  EXPECT_EQ(Log, (TOverlapLog{"outer fill 202,6,204,26 back"}))
      << "the hidden container forgets its band without painting";
  EXPECT_EQ(Inner->Executor().Cache(odRight).Count(), 0);
}

TEST_F(ZCLOverlap, TheSameBandIsPaintedAgainOnlyAfterARefresh) {
  Request(First, TRect(104, 104, 296, 124), odLeft);
  Log.clear();
  Request(First, TRect(104, 104, 296, 124), odLeft);
  EXPECT_EQ(Log, TOverlapLog{});

  // Refreshing empties the stored bands and posts a message to the control that had asked for
  // them; the repaint is left to that control.
  Inner->RefreshOverlaps();
  vcl::Application->ProcessMessages();
  EXPECT_EQ(Log, (TOverlapLog{"first repaint 0"}));
  EXPECT_EQ(Inner->Executor().Cache(odLeft).Count(), 0);
  Log.clear();
  Request(First, TRect(104, 104, 296, 124), odLeft);
  // The outer container was not refreshed, so just the inner lines are compared.
  EXPECT_EQ(Inners(), (TOverlapLog{"inner fill 0,4,4,24 strip"}));

  // Empty caches post nothing.
  Log.clear();
  // The request above filled the store again, so the first call posts one message and the second
  // finds nothing: two calls, one line.
  Inner->RefreshOverlaps();
  Inner->RefreshOverlaps();
  vcl::Application->ProcessMessages();
  EXPECT_EQ(Log, (TOverlapLog{"first repaint 0"}));
}

TEST_F(ZCLOverlap, AChangedBandIsRestoredExceptWhereAnotherChildsBandLies) {
  Request(First, TRect(104, 104, 296, 124), odLeft);
  Request(Second, TRect(104, 120, 296, 140), odLeft);
  Log.clear();
  Request(First, TRect(104, 104, 296, 110), odLeft);
  // The bands were 4 to 24 for the first requester and 20 to 40 for the second. The old band is
  // restored down to 20 only, so the second one's colour survives. The restoring comes before the
  // new fill, otherwise it would wipe out the new band from 4 to 10.
  EXPECT_EQ(Inners(), (TOverlapLog{"inner fill 0,4,4,20 back", "inner fill 0,4,4,10 strip"}));

  // Withdrawing restores the whole band (no cut-outs) in every container.
  Log.clear();
  // An empty strip is enough here, because a withdrawal finds the stored band by the requester and
  // the direction.
  auto overlapper = IPtr<IZCLOverlapper>(rtl::NewObject<TZCLOverlapper>(Second->Handle(), TRect()));
  overlapper->RemoveOverlap(Second, odLeft);
  EXPECT_EQ(Log, (TOverlapLog{"inner fill 0,20,4,40 back", "outer fill 0,22,2,42 back"}));
  Log.clear();
  overlapper->RemoveOverlap(Second, odLeft);
  Inner->RemoveOverlap(First->Handle(), odTop);
  EXPECT_EQ(Log, TOverlapLog{}) << "nothing stored, nothing done";
}

// A panel with a sunken client edge that takes part as a container, its
// answers from its window.
class TEdgePanel : public vcl::TPanel,
                   public virtual IZCLOverlappedControl,
                   public virtual IZCLOverlappedControlInfo {
 public:
  ZT_INTERFACE_TABLE(vcl::TPanel, IZCLOverlappedControl, IZCLOverlappedControlInfo)
  explicit TEdgePanel(vcl::TComponent* owner) : vcl::TPanel(owner) {
    fExecutor = rtl::NewObject<TZCLOverlappedExecutor>(this);
  }

  bool Overlap(vcl::HWND handle, TRect& screenRect, TZCLOverlappingDirection direction,
               vcl::TColor color) override {
    return fExecutor->Overlap(handle, screenRect, direction, color);
  }
  void RemoveOverlap(vcl::HWND handle, TZCLOverlappingDirection direction) override {
    fExecutor->RemoveOverlap(handle, direction);
  }
  void RefreshOverlaps() override { fExecutor->RefreshOverlaps(); }
  // Unlike the container above, this one takes its geometry from the real window, so the
  // conversion helpers are tested as well.
  TPoint GetScreenOrigin() override { return ZCLScreenOrigin(this); }
  TRect GetOverlapRect(const TRect& rect, TZCLOverlappingDirection direction) override {
    return ZCLOverlapBand(rect, direction, Width(), Height());
  }
  vcl::HWND GetHandle() override { return Handle(); }
  TRect GetClientRectInWindow() override { return ZCLClientRectInWindow(this); }
  vcl::TColor GetBackgroundColor() override { return Color(); }

 protected:
  void CreateParams(vcl::TCreateParams& params) override {
    vcl::TPanel::CreateParams(params);
    // Added after the inherited call has filled the parameters. The edge gives the panel a frame 2
    // pixels wide; without it there would be no room beside the client area for a band.
    params.ExStyle |= vcl::WS_EX_CLIENTEDGE;
  }

 private:
  IPtr<IZCLOverlappedControl> fExecutor;
};

TEST(ZCLOverlapPainting, TheBandIsPaintedIntoTheContainersFrame) {
  vcl::UseHeadlessBackend(vcl::DefaultHeadlessScreen(), true);
  auto form = Make<vcl::TForm>(nullptr);
  form->SetBounds(0, 0, 300, 200);
  auto* panel = rtl::NewObject<TEdgePanel>(form.get());
  panel->SetParent(form.get());
  panel->SetBounds(20, 20, 200, 100);
  auto* strip = rtl::NewObject<vcl::TPanel>(form.get());
  strip->SetParent(panel);
  // The strip fills the client width, 198 - 2 = 196, so in window coordinates it spans 2 to 198
  // across and 2 to 26 down. The bands then take the columns 0 and 1 on the left, 198 and 199 on
  // the right.
  strip->SetBounds(0, 0, 196, 24);
  form->Show();
  vcl::Application->ProcessMessages();
  EXPECT_EQ(ZCLClientRectInWindow(panel), TRect(2, 2, 198, 98));

  // The overlapper expects screen coordinates, so the strip's client corner is converted first.
  const TPoint origin = strip->ClientToScreen(TPoint(0, 0));
  auto overlapper = IPtr<IZCLOverlapper>(
      rtl::NewObject<TZCLOverlapper>(strip->Handle(), TRect(origin.X, origin.Y, origin.X + 196, origin.Y + 24)));
  overlapper->Overlap(strip, odLeft, vcl::clRed);
  overlapper->Overlap(strip, odRight, vcl::clRed);
  // A window DC counts from the window's corner and reaches the frame; a client DC would start at
  // the client area, inside the bands.
  vcl::HDC dc = vcl::GetWindowDC(panel->Handle());
  ASSERT_NE(dc, nullptr);
  // A colour reference holds red in its lowest byte, so 0x0000FF is pure red.
  EXPECT_EQ(vcl::GetPixel(dc, 0, 10), vcl::TColorRef(0x0000FF)) << "left of the strip";
  // Column 199 and row 25 are the last ones inside the band, as its right end 200 and its bottom
  // 26 are exclusive.
  EXPECT_EQ(vcl::GetPixel(dc, 199, 25), vcl::TColorRef(0x0000FF)) << "right of the strip";
  EXPECT_NE(vcl::GetPixel(dc, 0, 40), vcl::TColorRef(0x0000FF)) << "below the strip";
  vcl::ReleaseDC(panel->Handle(), dc);

  overlapper->RemoveOverlap(strip, odLeft);
  dc = vcl::GetWindowDC(panel->Handle());
  // The panel's colour may be a system colour, so it is resolved to RGB before it is compared with
  // a pixel.
  EXPECT_EQ(vcl::GetPixel(dc, 0, 10), vcl::ColorToRGB(panel->Color())) << "restored";
  vcl::ReleaseDC(panel->Handle(), dc);
  // The form goes before the backend is replaced, as its windows were made by the current one. The
  // plain headless backend is then set again for the tests that follow.
  form.reset();
  vcl::UseHeadlessBackend();
}

}  // namespace
