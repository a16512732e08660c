// The file dialogs on a real X11 display (Xvfb of the test's own), driven by
// xdotool as a person would while the dialog's modal loop runs on this
// thread: a name typed into the open dialog goes into that folder, a click
// on a file and Enter take it; the folder browser opens its start folder
// and moves down into it with the arrow keys, and Enter takes the folder; Escape cancels. Skipped, with
// the reason, without Xvfb or xdotool.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/classes/ClassesThread.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclDialogs.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclTestSupport.h"
#include "platform/vcl/VclXcb.h"
#include "platform/vcl/VclXvfbSupport.h"

namespace {

using namespace vcl;


// A display of the test's own, the folder the dialogs show, and a driver
// thread that acts on the display while a dialog runs here.
class DialogsXcb : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string reason;
    if (!Server.Start(reason)) GTEST_SKIP() << reason;
    Xdotool = vcltest::FindProgram("xdotool");
    if (Xdotool.empty()) GTEST_SKIP() << "xdotool is not installed";
    SetWindowBackend(NewX11Backend(rtl::Utf8ToString(Server.Display)));
    Dir = testing::TempDir() + "vcl_dialogs_xcb_" + std::to_string(::getpid());
    std::filesystem::remove_all(Dir);
    std::filesystem::create_directories(Dir + "/sub/deeper");
    for (const char* f : {"a.csv", "b.csv", "sub/c.csv", "sub/d.csv"}) std::ofstream(Dir + "/" + f) << "x";
  }
  void TearDown() override {
    if (Driver.joinable()) Driver.join();
    std::filesystem::remove_all(Dir);
    TMsg quit;
    while (PeekMessage(quit, 0, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    UseHeadlessBackend();
  }
  String D(const std::string& rest = "") const { return rtl::Utf8ToString(Dir + rest); }
  bool Xdo(std::vector<std::string> args) {
    args.insert(args.begin(), Xdotool);
    return vcltest::RunAndWait(args, {"DISPLAY=" + Server.Display});
  }
  // Starts `steps` on the driver thread; a watchdog ends the modal loop
  // (WM_QUIT) should the steps not close the dialog in time.
  void Drive(std::function<void()> steps) {
    Driver = std::thread([this, steps = std::move(steps)] {
      steps();
      std::unique_lock lock(fLock);
      if (!fDone.wait_for(lock, std::chrono::seconds(30), [&] { return fClosed; })) PostThreadMessage(WM_QUIT, 0, 0);
    });
  }
  void Closed() {
    std::lock_guard lock(fLock);
    fClosed = true;
    fDone.notify_all();
  }
  // Runs `what` on this thread while its modal loop pumps.
  template <class F>
  auto OnMain(F what) {
    std::optional<decltype(what())> out;
    TThread::Synchronize([&] { out = what(); });
    return *out;
  }
  // The screen centre of the file list's row `caption`; (-1, -1) when the
  // dialog up is not the file dialog or has no such row.
  TPoint RowCentre(StringView caption) {
    return OnMain([&] {
      auto* dialog = dynamic_cast<TFileDialogForm*>(ModalForm());
      if (!dialog) return TPoint(-1, -1);
      TListView* list = dialog->FileList();
      for (Integer i = 0; i < list->Items()->Count(); ++i)
        if (list->Items()->Item(i)->Caption() == caption) {
          const TRect r = list->Items()->Item(i)->DisplayRect();
          return list->ClientToScreen(TPoint(r.Left + 20, (r.Top + r.Bottom) / 2));
        }
      return TPoint(-1, -1);
    });
  }

  vcltest::TXvfb Server;
  vcltest::TInteractiveScope Interactive{true};
  std::string Xdotool;
  std::string Dir;
  std::thread Driver;

 private:
  std::mutex fLock;
  std::condition_variable fDone;
  bool fClosed = false;
};

TEST_F(DialogsXcb, TheOpenDialogGoesIntoATypedFolderAndTakesAClickedFile) {
  TOpenDialog dialog;
  dialog.SetTitle(u"Vyberte výpis");
  dialog.SetFilter(u"Výpisy (*.csv)|*.csv");
  dialog.SetInitialDir(D());
  dialog.SetOptions({ofFileMustExist});
  std::atomic<bool> clicked{false};
  Drive([&] {
    // The name edit has the focus: a folder typed there is gone into.
    if (!Xdo({"search", "--sync", "--name", "Vyberte výpis", "windowfocus", "--sync", "type", "--delay", "20", "sub"}))
      return;
    if (!Xdo({"key", "Return"})) return;
    TPoint row(-1, -1);
    for (int i = 0; i < 100 && row.X < 0; ++i) {
      row = RowCentre(u"d.csv");
      if (row.X < 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (row.X < 0) return;
    clicked = Xdo({"mousemove", std::to_string(row.X), std::to_string(row.Y), "click", "1"});
    Xdo({"key", "Return"});
  });
  const bool taken = dialog.Execute();
  Closed();
  EXPECT_TRUE(clicked);
  EXPECT_TRUE(taken);
  EXPECT_EQ(dialog.FileName(), D("/sub/d.csv"));
}

TEST_F(DialogsXcb, EscapeCancelsTheSaveDialogAndLeavesTheName) {
  TSaveDialog dialog;
  dialog.SetTitle(u"Uložiť zostavu");
  dialog.SetInitialDir(D());
  dialog.SetFileName(u"zostava.csv");
  Drive([&] { Xdo({"search", "--sync", "--name", "Uložiť zostavu", "windowfocus", "--sync", "key", "Escape"}); });
  const bool taken = dialog.Execute();
  Closed();
  EXPECT_FALSE(taken);
  EXPECT_EQ(dialog.FileName(), u"zostava.csv");
}

TEST_F(DialogsXcb, TheFolderBrowserMovesDownItsTreeAndEnterTakesTheFolder) {
  String folder = D("/sub");
  Drive([&] {
    // The edit has the focus first: Shift+Tab goes back to the tree, where
    // Right opens the start folder and Down moves into it.
    Xdo({"search", "--sync", "--name", rtl::StringToUtf8(SFolderDialogTitle), "windowfocus", "--sync", "key",
         "shift+Tab", "Right", "Down", "Return"});
  });
  const bool taken = SelectDirectory(u"Vyberte priečinok:", u"", folder);
  Closed();
  EXPECT_TRUE(taken);
  EXPECT_EQ(folder, D("/sub/deeper"));
}

}  // namespace
