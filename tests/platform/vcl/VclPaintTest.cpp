// Painting windows into the pixels of their top-level window: erasing with
// the control's colour, frames, clipping to the window and its siblings,
// graphic controls painted by their parent, and what reaches the back-end.
#include "platform/vcl/VclPaint.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/graphics/GfxColors.h"
#include "platform/vcl/VclExtCtrls.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclStdCtrls.h"
#include "platform/vcl/VclTestSupport.h"

namespace {

using namespace vcl;

// A headless back-end that shows windows and remembers what it was given.
class TPaintRecordingBackend : public THeadlessBackend {
 public:
  TPaintRecordingBackend() { SetWantsPixels(true); }
  void Present(HWND wnd, const TRect& rect, const std::uint32_t*, Integer) override { Presented.push_back({wnd, rect}); }
  std::vector<std::pair<HWND, TRect>> Presented;
};

// Fills its client area with one colour.
class TSwatch : public TCustomControl {
 public:
  explicit TSwatch(TComponent* owner, TColor color) : TCustomControl(owner), fFill(color) {}

 protected:
  void Paint() override {
    Canvas()->Brush()->SetColor(fFill);
    Canvas()->FillRect(TRect(-100, -100, 1000, 1000));  // clipped to the window
  }

 private:
  TColor fFill;
};

class TGraphicSwatch : public TGraphicControl {
 public:
  explicit TGraphicSwatch(TComponent* owner) : TGraphicControl(owner) {}

 protected:
  void Paint() override {
    Canvas()->Brush()->SetColor(clBlue);
    Canvas()->FillRect(TRect(0, 0, Width(), Height()));
  }
};

class PaintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto backend = std::make_unique<TPaintRecordingBackend>();
    Backend = backend.get();
    SetWindowBackend(std::move(backend));
    Form = new TForm;
    Form->SetBorderStyle(bsNone);
    Form->SetBounds(0, 0, 200, 100);
  }
  void TearDown() override {
    rtl::FreeObject(Form);
    UseHeadlessBackend();
  }

  TColorRef PixelAt(Integer x, Integer y) {
    TSize size;
    Integer stride = 0;
    const std::uint32_t* px = WindowPixels(Form->Handle(), size, stride);
    if (!px || x >= size.cx || y >= size.cy) return 0xFFFFFFFF;
    return PixelToColorRef(px[size_t(y) * size_t(stride) + size_t(x)]);
  }

  TPaintRecordingBackend* Backend = nullptr;
  TForm* Form = nullptr;
};

TEST_F(PaintTest, WindowsPaintTheirPartOfTheTopLevelPixels) {
  auto* red = new TSwatch(Form, clRed);
  red->SetParent(Form);
  red->SetBounds(10, 10, 50, 30);
  auto* green = new TSwatch(Form, clLime);  // above red, overlapping it
  green->SetParent(Form);
  green->SetBounds(40, 20, 50, 30);
  auto* blue = new TGraphicSwatch(Form);
  blue->SetParent(Form);
  blue->SetBounds(120, 10, 20, 20);
  auto* edit = new TEdit(Form);
  edit->SetParent(Form);
  edit->SetBounds(100, 60, 80, 22);
  Form->Show();
  Application->ProcessMessages();
  struct TCase {
    TPoint At;
    TColorRef Color;
  };
  const TCase cases[] = {
      {{5, 5}, ColorToRGB(clBtnFace)},     // the form, erased with its colour
      {{15, 15}, 0x0000FF},                // red
      {{45, 25}, 0x00FF00},                // green covers red where they overlap
      {{95, 15}, ColorToRGB(clBtnFace)},   // nothing painted beyond the windows
      {{125, 15}, 0xFF0000},               // the graphic control, painted by the form
      {{150, 15}, ColorToRGB(clBtnFace)},
      {{100, 60}, ColorToRGB(clBtnShadow)},  // the edit's sunken frame
      {{176, 66}, ColorToRGB(clWindow)},     // its client area
  };
  for (const TCase& c : cases)
    EXPECT_EQ(PixelAt(c.At.X, c.At.Y), c.Color) << c.At.X << ", " << c.At.Y;
  // What was painted went to the back-end.
  ASSERT_FALSE(Backend->Presented.empty());
  TRect all;
  for (const auto& [wnd, rect] : Backend->Presented) {
    EXPECT_EQ(wnd, Form->Handle());
    rtl::UnionRect(all, all, rect);
  }
  EXPECT_EQ(all, TRect(0, 0, 200, 100));
  // A repaint of one control presents only its part.
  Backend->Presented.clear();
  green->Repaint();
  ASSERT_FALSE(Backend->Presented.empty());
  for (const auto& [wnd, rect] : Backend->Presented) EXPECT_EQ(rect, TRect(40, 20, 90, 50));
}

TEST_F(PaintTest, ContextsOutsideAPaintDrawAndPresent) {
  auto* box = new TSwatch(Form, clRed);
  box->SetParent(Form);
  box->SetBounds(20, 20, 40, 40);
  Form->Show();
  Application->ProcessMessages();
  Backend->Presented.clear();
  box->Canvas()->Brush()->SetColor(clYellow);
  box->Canvas()->FillRect(TRect(0, 0, 10, 10));
  FreeDeviceContexts();
  EXPECT_EQ(PixelAt(25, 25), 0x00FFFF);
  EXPECT_EQ(PixelAt(35, 35), 0x0000FF);
  EXPECT_TRUE(Backend->Presented.empty()) << "presented at the pump's next turn";
  Application->ProcessMessages();
  ASSERT_EQ(Backend->Presented.size(), 1u);
  EXPECT_EQ(Backend->Presented[0].second, TRect(20, 20, 60, 60));
}

TEST_F(PaintTest, WhatATurnOfThePumpPaintedGoesToTheBackEndInOnePiece) {
  std::vector<TSwatch*> boxes;
  for (Integer i = 0; i < 6; ++i) {
    boxes.push_back(new TSwatch(Form, i % 2 ? clRed : clLime));
    boxes.back()->SetParent(Form);
    boxes.back()->SetBounds(10 + 30 * i, 10, 25, 25);
  }
  Form->Show();
  Application->ProcessMessages();
  // The form and every box repaint in one turn: one hand-over of the part
  // they cover, not one per window.
  Backend->Presented.clear();
  RedrawWindow(Form->Handle(), nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  Application->ProcessMessages();
  ASSERT_EQ(Backend->Presented.size(), 1u);
  EXPECT_EQ(Backend->Presented[0], std::make_pair(Form->Handle(), TRect(0, 0, 200, 100)));
  // Two boxes repainted by the loop: one piece around both.
  Backend->Presented.clear();
  boxes[1]->Invalidate();
  boxes[3]->Invalidate();
  Application->ProcessMessages();
  ASSERT_EQ(Backend->Presented.size(), 1u);
  EXPECT_EQ(Backend->Presented[0].second, TRect(40, 10, 125, 35));
  // An update asked for goes at once, without the pump; so does a window's
  // whole update with its children.
  Backend->Presented.clear();
  boxes[2]->Repaint();
  ASSERT_EQ(Backend->Presented.size(), 1u);
  EXPECT_EQ(Backend->Presented[0].second, TRect(70, 10, 95, 35));
  RedrawWindow(Form->Handle(), nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  ASSERT_EQ(Backend->Presented.size(), 2u);
  EXPECT_EQ(Backend->Presented[1].second, TRect(0, 0, 200, 100));
  // A window freed with pixels not yet handed over leaves nothing behind.
  boxes[4]->Invalidate();
  boxes[4]->Update();
  boxes[5]->Canvas()->FillRect(TRect(0, 0, 5, 5));
  FreeDeviceContexts();
  Backend->Presented.clear();
  rtl::FreeObject(Form);
  Form = nullptr;
  Application->ProcessMessages();
  EXPECT_TRUE(Backend->Presented.empty());
}

// A timer whose handler takes longer than its interval never lets the
// queue run dry, and neither does a window that keeps posting to itself:
// what a window painted still reaches the display while they run (a dialog
// opened beside such a timer stayed blank for as long as it ran).
TEST_F(PaintTest, WhatWasPaintedReachesTheDisplayWhileTheQueueNeverRunsDry) {
  struct TBusy {
    TTimer Timer;
    Integer Ticks = 0;
    size_t PresentedAtTick = 0;
    TPaintRecordingBackend* Backend = nullptr;
    void Tick(rtl::TObject*) {
      if (++Ticks == 6) PresentedAtTick = Backend->Presented.size();
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
  };
  auto* box = new TSwatch(Form, clRed);
  box->SetParent(Form);
  box->SetBounds(20, 20, 40, 40);
  Form->Show();
  Application->ProcessMessages();
  for (const bool posting : {false, true}) {
    SCOPED_TRACE(posting ? "posted messages" : "a slow timer");
    TBusy busy;
    busy.Backend = Backend;
    Backend->Presented.clear();
    if (posting) {
      // Posted messages come before paints: the box draws outside a paint.
      box->Canvas()->Brush()->SetColor(clYellow);
      box->Canvas()->FillRect(TRect(0, 0, 10, 10));
      FreeDeviceContexts();
      // Each message posts the next one: the queue always holds one.
      Integer handled = 0;
      PostMessage(Form->Handle(), WM_NULL, 0, 0);
      const auto start = std::chrono::steady_clock::now();
      while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(300)) {
        TMsg msg;
        if (!PeekMessage(msg, 0, 0, 0, PM_REMOVE)) continue;
        if (msg.message == WM_NULL) {
          ++handled;
          PostMessage(Form->Handle(), WM_NULL, 0, 0);
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        DispatchMessage(msg);
      }
      EXPECT_GT(handled, 10);
      EXPECT_FALSE(Backend->Presented.empty()) << "nothing reached the display in 300 ms of posts";
      Application->ProcessMessages();
    } else {
      busy.Timer.SetInterval(10);
      busy.Timer.SetOnTimer(rtl::MethodOf<&TBusy::Tick>(&busy));
      box->Invalidate();
      // Due when the box has painted, and due again after every tick.
      std::this_thread::sleep_for(std::chrono::milliseconds(15));
      while (busy.Ticks < 6) Application->HandleMessage();
      busy.Timer.SetEnabled(false);
      EXPECT_GT(busy.PresentedAtTick, 0u) << "nothing reached the display in six ticks";
    }
    bool boxShown = false;
    for (const auto& [wnd, rect] : Backend->Presented) boxShown = boxShown || rect.Contains(TPoint(25, 25));
    EXPECT_TRUE(boxShown);
  }
}

TEST_F(PaintTest, WithoutPixelsPaintsMeasureAndDrawNothing) {
  UseHeadlessBackend();
  auto* edit = new TEdit(Form);
  edit->SetParent(Form);
  edit->SetText(u"text");
  Form->Show();
  Application->ProcessMessages();
  TSize size;
  Integer stride = 0;
  EXPECT_EQ(WindowPixels(Form->Handle(), size, stride), nullptr);
  // Text is still measured (a click places the caret).
  EXPECT_GT(edit->Canvas()->TextWidth(u"text"), 0);
  FreeDeviceContexts();
}

}  // namespace
