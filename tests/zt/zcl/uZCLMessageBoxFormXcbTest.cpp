// The framework's message box on a real X11 display (Xvfb of the test's
// own), driven with xdotool as a person would: Ctrl+C copies the message as
// it was given, Tab and Space unfold the additional text with "Viac",
// Ctrl+C copies that too, and Escape answers the OK box. Skipped, with the
// reason, without Xvfb or xdotool.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclClipboard.h"
#include "platform/vcl/VclExtCtrls.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclStdCtrls.h"
#include "platform/vcl/VclWindows.h"
#include "platform/vcl/VclXcb.h"
#include "platform/vcl/VclXvfbSupport.h"
#include "zt/zcl/iZCLDialogs.h"
#include "zt/zcl/uZCLMessageBoxForm.h"

namespace {

using namespace zt;

TEST(ZCLMessageBoxXcb, CopyUnfoldAndEscapeAsAPersonWould) {
  vcltest::TXvfb server;
  std::string reason;
  if (!server.Start(reason)) GTEST_SKIP() << reason;
  const std::string xdotool = vcltest::FindProgram("xdotool");
  if (xdotool.empty()) GTEST_SKIP() << "xdotool is not installed";
  vcl::SetWindowBackend(vcl::NewX11Backend(rtl::Utf8ToString(server.Display)));
  const auto oldCheck = vcl::InteractiveCheck();
  vcl::SetInteractiveCheck([] { return true; });
  vcl::ResetClipboardStore();

  auto* form = rtl::NewObject<TZCLMessageBoxForm>(u"Chyba exportu", u"Súbor A & B sa nedá zapísať.", u"Kód & 42",
                                                  mdError, mdbOk, 1, TMsgDlgParams{}, 0);
  // The copies as they are made, one per Ctrl+C.
  std::vector<String> copies;
  const auto copied = [&copies] {
    const String text = vcl::Clipboard()->AsText();
    if (!text.empty() && (copies.empty() || copies.back() != text)) copies.push_back(text);
  };
  // xdotool waits for the box's window, gives it the keyboard and types
  // while the box's modal loop runs on this thread.
  const pid_t pid =
      vcltest::Spawn(vcltest::FocusThenKeys(xdotool, "Chyba exportu", {"ctrl+c", "Tab", "space", "ctrl+c", "Escape"}, 300),
                     {"DISPLAY=" + server.Display});
  ASSERT_GT(pid, 0);
  std::atomic<bool> exited{false};
  int status = 0;
  std::thread waiter([&] {
    ::waitpid(pid, &status, 0);
    exited = true;
  });
  // Looks at the clipboard between the keys; ends the box should nothing
  // answer it (WM_QUIT ends a modal loop with mrCancel).
  vcl::TTimer watch;
  int rounds = 0;
  struct TWatch {
    std::function<void()> Tick;
    void OnTimer(rtl::TObject*) { Tick(); }
  } tick{[&] {
    copied();
    if (++rounds > 600) vcl::PostThreadMessage(vcl::WM_QUIT, 0, 0);
  }};
  watch.SetInterval(50);
  watch.SetOnTimer(rtl::MethodOf<&TWatch::OnTimer>(&tick));
  const Integer result = ZCLDialog::ShowModal(form, static_cast<TObject*>(nullptr));
  watch.SetEnabled(false);
  copied();
  waiter.join();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(result, vcl::mrOk) << "Escape answers an OK box with OK";

  const String d = u"---------------------------\r\n";
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(copies[0], d + u"Chyba exportu\r\n" + d + u"Súbor A & B sa nedá zapísať.\r\n" + d + u"OK   \r\n" + d);
  EXPECT_EQ(copies[1], d + u"Chyba exportu\r\n" + d +
                           u"Súbor A & B sa nedá zapísať.\r\n\r\nDoplňujúce informácie:\r\nKód & 42\r\n" + d +
                           u"OK   \r\n" + d);
  EXPECT_EQ(form->MessageLabel()->Caption(),
            u"Súbor A && B sa nedá zapísať.\r\n\r\nDoplňujúce informácie:\r\nKód && 42");

  rtl::FreeObject(form);
  vcl::TMsg quit;
  while (vcl::PeekMessage(quit, 0, vcl::WM_QUIT, vcl::WM_QUIT, vcl::PM_REMOVE)) {
  }
  vcl::SetInteractiveCheck(oldCheck);
  vcl::UseHeadlessBackend();
}

}  // namespace
