/*
 * Checks on the headless backend which window counts as the active form, how the task bar button
 * follows the extended style bits, and what the popup and modal handlers do to creation parameters
 * and to the wait window. The tests share the process-wide vcl::Application, whose window handle
 * changes the answers, so the fixture clears that handle after each test.
 */
#include "zt/zcl/iShowWindowsACe.h"

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "zt/zcl/ZclTestSupport.h"
#include "zt/zcl/uWaitWin.h"

namespace {

using namespace zt;
using namespace zcltest;

class ShowWindows : public ::testing::Test {
 protected:
  void SetUp() override { vcl::UseHeadlessBackend(); }
  void TearDown() override { vcl::Application->SetHandle(0); }
};

TEST_F(ShowWindows, TheActiveFormIsNeverTheApplicationWindowNorAnInvisibleOne) {
  EXPECT_EQ(CFxShowWindows::ActiveFormHandle(), 0u);
  auto app = Make<vcl::TForm>(nullptr);
  app->Show();
  vcl::SetActiveWindow(app->Handle());
  EXPECT_EQ(CFxShowWindows::ActiveFormHandle(), app->Handle());
  EXPECT_EQ(CFxShowWindows::ActiveForm(), app.get());
  EXPECT_EQ(CFxShowWindows::ActiveWindowHandle(), app->Handle());
  // As the application window: no longer the active form.
  vcl::Application->SetHandle(app->Handle());
  EXPECT_EQ(CFxShowWindows::ActiveFormHandle(), 0u);
  EXPECT_EQ(CFxShowWindows::ActiveForm(), nullptr);
  // A visible popup of it that was active last counts.
  auto popup = Make<vcl::TForm>(nullptr);
  popup->SetPopupParent(app.get());
  popup->Show();
  vcl::SetActiveWindow(popup->Handle());
  EXPECT_EQ(CFxShowWindows::ActiveFormHandle(), popup->Handle());
  // A popup must be visible to count, so hiding it takes its handle out of the answer although no
  // other window was activated here.
  popup->Hide();
  EXPECT_NE(CFxShowWindows::ActiveFormHandle(), popup->Handle());
}

TEST_F(ShowWindows, TheTaskBarButtonIsHiddenAndShownByTheExtendedStyle) {
  auto form = Make<vcl::TForm>(nullptr);
  form->Show();
  const vcl::HWND wnd = form->Handle();
  // The tool window bit is set beforehand so that the later check proves ShowAppOnTaskBar removes
  // it as well as adding the application window bit.
  vcl::SetWindowLong(wnd, vcl::GWL_EXSTYLE, vcl::GetWindowLong(wnd, vcl::GWL_EXSTYLE) | vcl::WS_EX_TOOLWINDOW);
  CFxShowWindows::HideAppOnTaskBar(wnd);
  EXPECT_FALSE(vcl::IsWindowVisible(wnd));
  EXPECT_FALSE(vcl::GetWindowLong(wnd, vcl::GWL_EXSTYLE) & vcl::WS_EX_APPWINDOW);
  CFxShowWindows::ShowAppOnTaskBar(wnd);
  const NativeInt ex = vcl::GetWindowLong(wnd, vcl::GWL_EXSTYLE);
  EXPECT_TRUE(ex & vcl::WS_EX_APPWINDOW);
  EXPECT_FALSE(ex & vcl::WS_EX_TOOLWINDOW);
  EXPECT_FALSE(vcl::IsWindowVisible(wnd));  // stays hidden
  // Without an application window the application's style is nothing.
  EXPECT_EQ(CFxShowWindows::GetAppExtStyle(), 0);
  CFxShowWindows::HideAppOnTaskBar(0);  // no window: nothing
}

TEST_F(ShowWindows, PopupParamsAndTheWaitWindowHandlers) {
  vcl::TCreateParams params;
  params.ExStyle = vcl::WS_EX_TOOLWINDOW;
  CFxShowWindows::CreatePopupFormParams(nullptr, params);
  EXPECT_EQ(params.ExStyle, vcl::WS_EX_APPWINDOW);
  EXPECT_EQ(params.WndParent, vcl::GetDesktopWindow());
  CFxShowWindows::CreateTestingPopupFormParams(nullptr, params);
  EXPECT_EQ(params.ExStyle, vcl::WS_EX_NOACTIVATE);
  OpenWaitWindow(u"A", u"t", 0);
  // The two handlers nest: two calls with true leave a break count of 2 on the top wait window and
  // hide it. It is shown again after both matching calls with false, so every opening call needs
  // its closing one.
  CFxShowWindows::MessageBoxHandler(0, true);
  CFxShowWindows::ModalDialogHandler(0, true);
  EXPECT_EQ(ThreadWaitWinManager().Top()->BreakCount, 2);
  EXPECT_EQ(ThreadWaitWinManager().State(), wwHidden);
  CFxShowWindows::ModalDialogHandler(0, false);
  CFxShowWindows::MessageBoxHandler(0, false);
  EXPECT_EQ(ThreadWaitWinManager().State(), wwShown);
  CloseWaitWindow(0);
}

}  // namespace
