// The wait form and its board: the application's icon and the framework's
// progress bar, the form 24 pixels lower without progress, a repaint only
// of what changed (at once, without a message loop), a hide asked for
// while the form is being shown, the close message, and the form on a
// real display in both looks.
#include "zt/zcl/fWaitWin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics/GfxIcon.h"
#include "platform/graphics/GfxPicture.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclWindows.h"
#include "zt/zcl/ZclXvfbFormSupport.h"
#include "zt/zcl/uZCLImage.h"
#include "zt/zcl/uZCLLabel.h"
#include "zt/zcl/uZCLMemo.h"

namespace {

using namespace zt;

class WaitForm : public ::testing::Test {
 protected:
  void SetUp() override { vcl::UseHeadlessBackend(vcl::DefaultHeadlessScreen(), true); }
  void TearDown() override {
    ZtDisposeWaitWinBoard(fHeld);
    vcl::SetInvalidationLog(false);
    vcl::UseHeadlessBackend();
  }
  static TZtWaitWinItem Item(Integer max, Integer position, const char16_t* text = u"Prebieha import výpisu.") {
    TZtWaitWinItem item;
    item.Caption = u"Import";
    item.Text = text;
    item.Max = max;
    item.Position = position;
    return item;
  }
  // The colour the form painted at a client point.
  static std::uint32_t Painted(TWaitWinForm* form, vcl::TPoint p) {
    vcl::TSize size;
    Integer stride = 0;
    const std::uint32_t* pixels = vcl::WindowPixels(form->Handle(), size, stride);
    const vcl::TPoint at = form->ClientToScreen(p);
    const vcl::TRect surface = vcl::GetSurfaceRect(form->Handle());
    const Integer x = at.X - surface.Left, y = at.Y - surface.Top;
    if (!pixels || x < 0 || y < 0 || x >= size.cx || y >= size.cy) return 0xFFFFFFFF;
    return pixels[size_t(y) * size_t(stride) + size_t(x)] & 0xFFFFFF;
  }
  // The client rectangles repainted since the log was cleared, in form
  // coordinates.
  static std::vector<vcl::TRect> Repainted(TWaitWinForm* form) {
    std::vector<vcl::TRect> rects;
    for (const vcl::TInvalidation& i : vcl::InvalidationLog()) {
      vcl::TRect r = i.Rect;
      if (i.Window != form->Handle()) {
        vcl::TPoint origin(0, 0);
        vcl::MapWindowPoints(i.Window, form->Handle(), &origin, 1);
        r.Offset(origin.X, origin.Y);
      }
      rects.push_back(r);
    }
    return rects;
  }
  static std::string Describe(const std::vector<vcl::TRect>& rects) {
    std::string text;
    for (const vcl::TRect& r : rects)
      text += "(" + std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) + "," +
              std::to_string(r.Bottom) + ") ";
    return text;
  }
  // Every rectangle lies within the control's bounds.
  static bool Within(const std::vector<vcl::TRect>& rects, vcl::TControl* control) {
    for (const vcl::TRect& r : rects) {
      vcl::TRect both;
      if (!rtl::IntersectRect(both, r, control->BoundsRect()) || both != r) return false;
    }
    return !rects.empty();
  }

  TZtFormWaitWinBoard* Board = rtl::NewObject<TZtFormWaitWinBoard>();
  IPtr<IZtWaitWinBoard> fHeld{Board};
};

TEST_F(WaitForm, ShowsTheApplicationsIconAndTheFrameworksProgressBar) {
  Board->ShowItem(Item(10, 3));
  TWaitWinForm* form = Board->Form();
  ASSERT_NE(form, nullptr);
  auto* icon = dynamic_cast<vcl::TIcon*>(form->img->Picture()->Graphic());
  ASSERT_NE(icon, nullptr) << "no icon";
  EXPECT_FALSE(icon->Empty());
  EXPECT_EQ(icon->PixelData().Data(), vcl::Application->Icon()->PixelData().Data());
  EXPECT_NE(dynamic_cast<TZCLProgressBar*>(form->barProgress), nullptr);
  EXPECT_EQ(form->Caption(), u"Import");
  EXPECT_EQ(form->lblText->Caption(), u"Prebieha import výpisu.");
}

// Items with and without progress, one after the other: the bar shows
// exactly for a maximum of 0 or more, and the form is 24 pixels lower
// without it, each time it changes.
TEST_F(WaitForm, TheFormIs24PixelsLowerWithoutProgress) {
  Board->ShowItem(Item(100, 0));
  const Integer withBar = Board->Form()->Height();
  const struct {
    Integer Max;
    bool Bar;
    Integer Height;
  } steps[] = {{-1, false, withBar - 24}, {-1, false, withBar - 24}, {0, true, withBar},
               {5, true, withBar},        {-1, false, withBar - 24}, {100, true, withBar}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.Max);
    Board->ShowItem(Item(s.Max, 0));
    EXPECT_EQ(Board->Form()->barProgress->Visible(), s.Bar);
    EXPECT_EQ(Board->Form()->Height(), s.Height);
  }
}

// The same item again repaints nothing; a new position repaints the bar
// alone, and at once: the form shows it although nobody pumps messages.
TEST_F(WaitForm, OnlyWhatChangedIsRepaintedAtOnce) {
  Board->ShowItem(Item(100, 0));
  TWaitWinForm* form = Board->Form();
  vcl::Application->ProcessMessages();
  const vcl::TPoint middle(form->barProgress->Left() + form->barProgress->Width() / 2,
                           form->barProgress->Top() + form->barProgress->Height() / 2);
  const std::uint32_t empty = Painted(form, middle);
  vcl::SetInvalidationLog(true);
  Board->ShowItem(Item(100, 0));
  EXPECT_TRUE(Repainted(form).empty()) << Describe(Repainted(form));
  Board->ShowItem(Item(100, 90));
  EXPECT_TRUE(Within(Repainted(form), form->barProgress)) << Describe(Repainted(form));
  EXPECT_NE(Painted(form, middle), empty) << "the bar was not drawn anew";
  // A new text repaints the label alone.
  vcl::ClearInvalidationLog();
  Board->ShowItem(Item(100, 90, u"Prebieha kontrola súborov."));
  EXPECT_TRUE(Within(Repainted(form), form->lblText)) << Describe(Repainted(form));
  EXPECT_EQ(form->lblText->Caption(), u"Prebieha kontrola súborov.");
}

// Told to hide while its form is being shown (its OnShow runs), the board
// leaves the form on screen; the next hide frees it.
TEST_F(WaitForm, AHideWhileTheFormIsBeingShownWaitsForTheNext) {
  Board->EnsureForm();
  TWaitWinForm* form = Board->Form();
  struct THideOnShow : rtl::TObject {
    TZtFormWaitWinBoard* Board;
    rtl::TNotifyEvent Own;
    void Show(rtl::TObject* sender) {
      Own(sender);
      Board->HideBoard();
    }
  } hider;
  hider.Board = Board;
  hider.Own = form->OnShow;
  form->OnShow = rtl::MethodOf<&THideOnShow::Show>(&hider);
  Board->ShowItem(Item(-1, 0));
  ASSERT_EQ(Board->Form(), form);
  EXPECT_TRUE(form->Visible());
  Board->HideBoard();
  EXPECT_EQ(Board->Form(), nullptr);
}

// WM_USER + 1 closes the form and frees it; the board forgets it and makes
// a new one for the next item.
TEST_F(WaitForm, TheCloseMessageFreesTheFormAndTheNextItemMakesANewOne) {
  Board->ShowItem(Item(-1, 0));
  TWaitWinForm* form = Board->Form();
  ASSERT_NE(form, nullptr);
  const vcl::HWND handle = form->Handle();
  ASSERT_TRUE(vcl::PostMessage(handle, WM_WAITWINFORM_CLOSE, 0, 0));
  EXPECT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return Board->Form() == nullptr; }, 10000));
  EXPECT_FALSE(vcl::IsWindow(handle));
  Board->ShowItem(Item(-1, 0, u"Znova."));
  ASSERT_NE(Board->Form(), nullptr);
  EXPECT_TRUE(Board->Form()->Visible());
  EXPECT_EQ(Board->Form()->lblText->Caption(), u"Znova.");
}

// The wait form over a form a person works in, on a real display, drawn
// in the system look and in the framework's style.
class WaitFormXcb : public zcltest::X11FormTest {};

TEST_F(WaitFormXcb, ShowsOnTheDisplayInBothLooks) {
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "styled" : "system look");
    UseLook(styled);
    IPtr<IZtWaitWinBoard> held(rtl::NewObject<TZtFormWaitWinBoard>());
    auto* board = dynamic_cast<TZtFormWaitWinBoard*>(held.get());
    TZtWaitWinItem item;
    item.Caption = u"Načítanie dát";
    item.Text = u"Prebieha načítanie dát zo zložky s výpismi.";
    item.Max = 100;
    item.Position = 40;
    board->ShowItem(item);
    TWaitWinForm* form = board->Form();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(ShowsOnScreen(form->Handle()));
    EXPECT_TRUE(vcl::SaveWindowToPng(form->Handle(), rtl::Utf8ToString(Png("wait-form" + Look(styled)))));
    item.Max = -1;
    item.Text = u"Prebieha kontrola súborov.";
    board->ShowItem(item);
    EXPECT_TRUE(ShowsOnScreen(form->Handle()));
    EXPECT_TRUE(vcl::SaveWindowToPng(form->Handle(), rtl::Utf8ToString(Png("wait-form-text" + Look(styled)))));
    board->HideBoard();
    EXPECT_EQ(board->Form(), nullptr);
    ZtDisposeWaitWinBoard(held);
  }
}

}  // namespace
