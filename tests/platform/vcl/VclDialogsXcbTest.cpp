// The file dialogs on a real X11 display (Xvfb of the test's own), driven by
// xdotool as a person would while the dialog's modal loop runs on this
// thread: a name typed into the open dialog goes into that folder (a name
// without extension gets the default one, however the caller wrote it;
// names that are not UTF-8 are listed and taken as their bytes), a click
// on a file and Enter take it; the folder browser opens its start folder
// and moves down into it with the arrow keys, and Enter takes the folder; Escape cancels. Skipped, with
// the reason, without Xvfb or xdotool.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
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

// A display of the test's own (the shared X11 fixture), the folder the
// dialogs show, and a driver thread that acts on the display while a dialog
// runs here; a watchdog ends a dialog the driver did not close.
class DialogsXcb : public vcltest::X11Test {
 protected:
  void SetUp() override {
    vcltest::X11Test::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Dir = testing::TempDir() + "vcl_dialogs_xcb_" + std::to_string(::getpid());
    std::filesystem::remove_all(Dir);
    std::filesystem::create_directories(Dir + "/sub/deeper");
    for (const char* f : {"a.csv", "b.csv", "sub/c.csv", "sub/d.csv"}) std::ofstream(Dir + "/" + f) << "x";
  }
  void TearDown() override {
    if (Driver.joinable()) Driver.join();
    Watchdog.reset();
    if (!Dir.empty()) std::filesystem::remove_all(Dir);
    vcltest::X11Test::TearDown();
  }
  String D(const std::string& rest = "") const { return rtl::Utf8ToString(Dir + rest); }
  // xdotool from the driver thread (the main thread runs the dialog).
  bool Xdo(std::vector<std::string> args) {
    args.insert(args.begin(), XdotoolPath);
    return vcltest::RunAndWait(args, {"DISPLAY=" + Server.Display});
  }
  void Drive(std::function<void()> steps) {
    Watchdog = std::make_unique<vcltest::TQuitWatchdog>(120);
    Driver = std::thread(std::move(steps));
  }
  // The dialog has closed: the driver is done, the watchdog stands down.
  void Closed() {
    if (Driver.joinable()) Driver.join();
    Watchdog->Stop();
    EXPECT_FALSE(Watchdog->Fired()) << "nothing closed the dialog";
  }
  // Runs `what` on this thread while its modal loop pumps.
  template <class F>
  auto OnMain(F what) {
    std::optional<decltype(what())> out;
    TThread::Synchronize([&] { out = what(); });
    return *out;
  }
  // Waits (from the driver thread) until the display shows the dialog and
  // gives it the keyboard: keys sent earlier would go nowhere.
  bool FocusDialog(const std::string& title) {
    bool shown = false;
    for (int i = 0; i < 1200 && !shown; ++i) {
      shown = OnMain([] {
        TCustomForm* form = ModalForm();
        return form != nullptr && form->HandleAllocated() && vcltest::X11Test::OnScreen(form->Handle());
      });
      if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return shown && Xdo({"search", "--sync", "--onlyvisible", "--name", title, "windowfocus", "--sync"});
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

  std::string Dir;
  std::thread Driver;
  std::unique_ptr<vcltest::TQuitWatchdog> Watchdog;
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
    if (!FocusDialog("Vyberte výpis") || !Xdo({"type", "--delay", "20", "sub"})) return;
    if (!Xdo({"key", "Return"})) return;
    TPoint row(-1, -1);
    for (int i = 0; i < 1200 && row.X < 0; ++i) {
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

// A name typed without an extension gets the default extension however
// the caller wrote it: bare, with its dot or as the mask "*.csv".
TEST_F(DialogsXcb, ANameTypedWithoutExtensionGetsTheDefaultExtensionWithoutItsMask) {
  const struct {
    const char16_t* DefaultExt;
    const char* Typed;
    const char* Taken;
  } cases[] = {
      {u"csv", "zostava", "/zostava.csv"},
      {u".csv", "zostava", "/zostava.csv"},
      {u"*.csv", "zostava", "/zostava.csv"},
      {u"*.csv", "zostava.txt", "/zostava.txt"},  // an extension typed stays
      {u"*.", "zostava", "/zostava"},              // a mask with no extension adds nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(rtl::StringToUtf8(c.DefaultExt) + " " + c.Typed);
    TSaveDialog dialog;
    dialog.SetTitle(u"Uložiť zostavu");
    dialog.SetInitialDir(D());
    dialog.SetDefaultExt(c.DefaultExt);
    Drive([&] {
      if (FocusDialog("Uložiť zostavu") && Xdo({"type", "--delay", "20", c.Typed})) Xdo({"key", "Return"});
    });
    const bool taken = dialog.Execute();
    Closed();
    EXPECT_TRUE(taken);
    EXPECT_EQ(dialog.FileName(), D(c.Taken));
  }
}

// A folder and a file whose names are not UTF-8 (Latin-2 bytes) are listed
// and opened: a double click goes into the folder, a click and Enter take
// the file, and the name taken names the very same bytes.
TEST_F(DialogsXcb, NamesThatAreNotUtf8AreListedAndTaken) {
  const std::string folder = "v\xFDpisy", file = "j\xFAn.ap";
  std::filesystem::create_directories(Dir + "/" + folder);
  std::ofstream(Dir + "/" + folder + "/" + file) << "x";
  TOpenDialog dialog;
  dialog.SetTitle(u"Otvoriť profil");
  dialog.SetInitialDir(D());
  dialog.SetDefaultExt(u"*.ap");
  dialog.SetOptions({ofFileMustExist});
  const String folderName = rtl::FileNameToString(folder), fileName = rtl::FileNameToString(file);
  std::atomic<bool> entered{false}, clicked{false};
  Drive([&] {
    if (!FocusDialog("Otvoriť profil")) return;
    const auto find = [&](const String& caption) {
      TPoint row(-1, -1);
      for (int i = 0; i < 1200 && row.X < 0; ++i) {
        row = RowCentre(caption);
        if (row.X < 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      return row;
    };
    TPoint row = find(folderName + u"/");
    if (row.X < 0) return;
    entered = Xdo({"mousemove", std::to_string(row.X), std::to_string(row.Y), "click", "--repeat", "2", "1"});
    row = find(fileName);
    if (row.X < 0) return;
    clicked = Xdo({"mousemove", std::to_string(row.X), std::to_string(row.Y), "click", "1"});
    Xdo({"key", "Return"});
  });
  const bool taken = dialog.Execute();
  Closed();
  EXPECT_TRUE(entered);
  EXPECT_TRUE(clicked);
  EXPECT_TRUE(taken);
  EXPECT_EQ(rtl::StringToFileName(dialog.FileName()), Dir + "/" + folder + "/" + file);
}

TEST_F(DialogsXcb, EscapeCancelsTheSaveDialogAndLeavesTheName) {
  TSaveDialog dialog;
  dialog.SetTitle(u"Uložiť zostavu");
  dialog.SetInitialDir(D());
  dialog.SetFileName(u"zostava.csv");
  Drive([&] {
    if (FocusDialog("Uložiť zostavu")) Xdo({"key", "Escape"});
  });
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
    if (FocusDialog(rtl::StringToUtf8(SFolderDialogTitle)))
      Xdo({"key", "--delay", "40", "shift+Tab", "Right", "Down", "Return"});
  });
  const bool taken = SelectDirectory(u"Vyberte priečinok:", u"", folder);
  Closed();
  EXPECT_TRUE(taken);
  EXPECT_EQ(folder, D("/sub/deeper"));
}

}  // namespace
