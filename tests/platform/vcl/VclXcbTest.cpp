// The X11 back-end on a display of its own: the test starts Xvfb on a free
// display number (Xvfb picks it and reports it), shows a form as a real
// window and lets xdotool type into its edit and press Enter. Skipped, with
// the reason, when Xvfb or xdotool is not installed.
#include "platform/vcl/VclXcb.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/vcl/VclDialogs.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclStdCtrls.h"
#include "platform/vcl/VclTestSupport.h"
#include "platform/vcl/VclXvfbSupport.h"

namespace {

using namespace vcl;
using vcltest::FindProgram;
using vcltest::Spawn;
using vcltest::TXvfb;

TEST(VclXcb, AFormShowsAsARealWindowAndTakesTypedText) {
  TXvfb server;
  std::string reason;
  if (!server.Start(reason)) GTEST_SKIP() << reason;
  const std::string xdotool = FindProgram("xdotool");
  if (xdotool.empty()) GTEST_SKIP() << "xdotool is not installed";

  SetWindowBackend(NewX11Backend(rtl::Utf8ToString(server.Display)));
  ASSERT_EQ(WindowBackend().Name(), u"x11");
  EXPECT_EQ(Screen->Width(), 1024);
  EXPECT_EQ(Screen->Height(), 768);

  vcltest::TRecorder clicks;
  auto* form = new TForm;
  form->SetCaption(u"Príkaz na úhradu");
  form->SetBounds(100, 100, 320, 160);
  auto* edit = new TEdit(form);
  edit->SetParent(form);
  edit->SetBounds(10, 10, 200, 24);
  auto* ok = new TButton(form);
  ok->SetName(u"OK");
  ok->SetParent(form);
  ok->SetBounds(10, 50, 75, 25);
  ok->SetDefault(true);
  ok->OnClick = rtl::MethodOf<&vcltest::TRecorder::Click>(&clicks);
  form->Show();
  ASSERT_TRUE(Application->ProcessMessagesUntil([&] { return form->Active() && edit->Focused(); }, 10000));

  // The display's keyboard types the text; then Enter. The pump runs while
  // xdotool does, and a waiting thread wakes it when xdotool ends.
  auto run = [&](std::vector<std::string> args) {
    const pid_t pid = Spawn(args, {"DISPLAY=" + server.Display});
    if (pid <= 0) return false;
    std::atomic<bool> exited{false};
    int status = 0;
    std::thread waiter([&] {
      ::waitpid(pid, &status, 0);
      exited = true;
      PostThreadMessage(WM_NULL, 0, 0);
    });
    Application->ProcessMessagesUntil([&] { return exited.load(); }, 20000);
    waiter.join();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  };
  // Typing starts once the server has given the window the keyboard.
  ASSERT_TRUE(run({xdotool, "search", "--sync", "--classname", "plavex", "windowfocus", "--sync", "type", "--delay", "1",
                   "Hello"}));
  EXPECT_TRUE(Application->ProcessMessagesUntil([&] { return edit->Text() == u"Hello"; }, 10000));
  ASSERT_TRUE(run({xdotool, "key", "Return"}));
  const bool done = Application->ProcessMessagesUntil([&] { return !clicks.Log.empty(); }, 10000);
  EXPECT_TRUE(done) << "the default button was not clicked";
  EXPECT_EQ(edit->Text(), u"Hello");
  EXPECT_EQ(clicks.Log, std::vector<std::string>{"click:OK"});
  EXPECT_EQ(form->ModalResult(), mrNone);

  rtl::FreeObject(form);
  UseHeadlessBackend();
}

TEST(VclXcb, AMessageBoxIsARealWindowThatEnterAnswers) {
  TXvfb server;
  std::string reason;
  if (!server.Start(reason)) GTEST_SKIP() << reason;
  const std::string xdotool = FindProgram("xdotool");
  if (xdotool.empty()) GTEST_SKIP() << "xdotool is not installed";
  SetWindowBackend(NewX11Backend(rtl::Utf8ToString(server.Display)));
  ASSERT_TRUE(WindowBackend().ShowsWindows());
  vcltest::TInteractiveScope interactive(true);

  // xdotool waits for the box's window, gives it the keyboard and presses
  // Return while the box's modal loop runs on this thread.
  const pid_t pid = Spawn({xdotool, "search", "--sync", "--name", "Potvrdenie", "windowfocus", "--sync", "key",
                           "Return"},
                          {"DISPLAY=" + server.Display});
  ASSERT_GT(pid, 0);
  std::atomic<int> status{-1};
  std::thread waiter([&] {
    int s = 0;
    ::waitpid(pid, &s, 0);
    status = s;
  });
  // A watchdog ends the box should nothing answer it (WM_QUIT ends a modal
  // loop with mrCancel).
  std::mutex m;
  std::condition_variable cv;
  bool answered = false;
  std::thread watchdog([&] {
    std::unique_lock lock(m);
    if (!cv.wait_for(lock, std::chrono::seconds(30), [&] { return answered; })) PostThreadMessage(WM_QUIT, 0, 0);
  });
  const Integer result = MessageBox(0, u"Uložiť zmeny?", u"Potvrdenie", MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION);
  {
    std::lock_guard lock(m);
    answered = true;
  }
  cv.notify_all();
  watchdog.join();
  waiter.join();
  EXPECT_EQ(result, IDNO) << "Return answers with the default button";
  EXPECT_TRUE(WIFEXITED(status.load()) && WEXITSTATUS(status.load()) == 0);
  TMsg quit;
  while (PeekMessage(quit, 0, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
  UseHeadlessBackend();
}

TEST(VclXcb, WithoutADisplayTheBackEndRefusesToStart) {
  // A display that cannot exist.
  EXPECT_THROW(NewX11Backend(u":9999"), EX11Error);
}

}  // namespace
