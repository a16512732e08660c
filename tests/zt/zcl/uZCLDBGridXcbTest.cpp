// The styled DB grid on a real X11 display (Xvfb of the test's own), driven
// with xdotool as a person would, in the system look and in the framework's
// style with the style service's own colour files: a click makes a record
// current and Ctrl+clicks mark and unmark records, a wheel notch moves one
// record each way, a right click on a title button offers no menu, one on a
// data row opens the grid's menu, which Escape closes and whose item Down
// and Enter choose. The pictures go to the test output folder. Skipped,
// with the reason, without Xvfb or xdotool.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/db/DbTestSupport.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclMenus.h"
#include "platform/vcl/VclWindows.h"
#include "zt/zcl/ZclXvfbFormSupport.h"
#include "zt/zcl/uZCLDBGrid.h"

namespace {

using namespace zt;

// What the grid's menu saw: its showings and its item's clicks.
struct TZclGridXcbMenuLog : rtl::TObject {
  Integer Shown = 0, Chosen = 0;
  void Popup(rtl::TObject*) { ++Shown; }
  void Click(rtl::TObject*) { ++Chosen; }
};

// Takes the screen round the form once, a second after it was made (while
// a menu opened by the test shows).
struct TZclGridXcbShot : rtl::TObject {
  vcl::TRect Area;
  std::string File;
  bool Saved = false;
  vcl::TTimer Timer;
  TZclGridXcbShot(vcl::TRect area, std::string file) : Area(area), File(std::move(file)) {
    Area.Right += 160;
    Area.Bottom += 120;
    Timer.SetInterval(1000);
    Timer.SetOnTimer(rtl::MethodOf<&TZclGridXcbShot::Tick>(this));
  }
  ~TZclGridXcbShot() override { Timer.SetEnabled(false); }
  void Tick(rtl::TObject*) {
    Timer.SetEnabled(false);
    Saved = vcl::SaveScreenToPng(Area, rtl::Utf8ToString(File));
  }
};

// Wakes the message pump every 50 ms while it lives, so that a wait sees
// a background program end.
struct TZclGridXcbTicker : rtl::TObject {
  vcl::TTimer Timer;
  TZclGridXcbTicker() {
    Timer.SetInterval(50);
    Timer.SetOnTimer(rtl::MethodOf<&TZclGridXcbTicker::Tick>(this));
  }
  ~TZclGridXcbTicker() override { Timer.SetEnabled(false); }
  void Tick(rtl::TObject*) {}
};

class ZclDBGridXcb : public zcltest::StyledX11Test {
 protected:
  static std::string At(Integer v) { return std::to_string(v); }
  // A point in the middle left of a grid cell, on the screen.
  static vcl::TPoint CellPoint(TZCLDBGrid* grid, Integer col, Integer row) {
    const vcl::TRect r = grid->CellRect(col, row);
    return grid->ClientToScreen(vcl::TPoint(r.Left + 12, (r.Top + r.Bottom) / 2));
  }
  // xdotool in the background (a menu runs its own loop) doing `args` at
  // `p`; pumps until it has ended and `done` holds.
  bool InBackground(vcl::TPoint p, std::vector<std::string> args, const std::function<bool()>& done) {
    args.insert(args.begin(), {XdotoolPath, "mousemove", At(p.X), At(p.Y)});
    const pid_t pid = vcltest::Spawn(args, {"DISPLAY=" + Server.Display});
    if (pid <= 0) return false;
    TZclGridXcbTicker ticker;
    int status = 0;
    bool ended = false;
    const bool reached = vcl::Application->ProcessMessagesUntil(
        [&] {
          if (!ended && ::waitpid(pid, &status, WNOHANG) == pid) ended = true;
          return ended && done();
        },
        15000);
    if (!ended) ::waitpid(pid, &status, 0);
    vcl::Application->ProcessMessages();
    return reached && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
};

TEST_F(ZclDBGridXcb, MarksScrollsAndOffersItsMenuAsAPersonWould) {
  auto data = vcltest::MakeNumbered(40);
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    UseLook(styled);
    data->First();
    vcl::TDataSource source;
    source.SetDataSet(data.get());
    zcltest::TOwned<vcl::TForm> form = zcltest::Make<vcl::TForm>(nullptr);
    const std::string title = styled ? "StyledGridStyled" : "StyledGrid";
    form->SetCaption(rtl::Utf8ToString(title));
    form->SetBounds(60, 60, 460, 330);
    auto* grid = new TZCLDBGrid(form.get());
    grid->SetParent(form.get());
    grid->SetBounds(8, 8, 430, 280);
    grid->SetDataSource(&source);
    grid->SetMultiSelect(true);
    grid->SetTitleButtons(true);
    TZclGridXcbMenuLog log;
    auto* menu = new vcl::TPopupMenu(form.get());
    menu->OnPopup = rtl::MethodOf<&TZclGridXcbMenuLog::Popup>(&log);
    auto* item = new vcl::TMenuItem(form.get());
    item->SetCaption(u"Označiť všetko");
    item->OnClick = rtl::MethodOf<&TZclGridXcbMenuLog::Click>(&log);
    menu->Items()->Add(item);
    grid->SetPopupMenu(menu);
    form->Show();
    ASSERT_TRUE(FocusWindow(title));
    ASSERT_TRUE(ShowsOnScreen(form->Handle()));

    // A click on the third record, Ctrl+clicks on the fifth and the third:
    // both marked, the third current.
    ASSERT_TRUE(ClickAt(CellPoint(grid, 2, 3)));
    ASSERT_TRUE(Until([&] { return data->RecNo() == 3; })) << data->RecNo();
    for (const Integer row : {5, 3}) {
      const vcl::TPoint p = CellPoint(grid, 2, row);
      ASSERT_TRUE(Xdotool({"mousemove", At(p.X), At(p.Y), "keydown", "ctrl", "click", "1", "keyup", "ctrl"}));
    }
    ASSERT_TRUE(Until([&] { return grid->SelCount() == 2; })) << grid->SelCount();
    EXPECT_EQ(data->RecNo(), 3);
    // A Ctrl+click on a marked record unmarks it.
    {
      const vcl::TPoint p = CellPoint(grid, 2, 5);
      ASSERT_TRUE(Xdotool({"mousemove", At(p.X), At(p.Y), "keydown", "ctrl", "click", "1", "keyup", "ctrl"}));
      ASSERT_TRUE(Until([&] { return grid->SelCount() == 1 && data->RecNo() == 5; }));
      ASSERT_TRUE(Xdotool({"keydown", "ctrl", "click", "1", "keyup", "ctrl"}));
      ASSERT_TRUE(Until([&] { return grid->SelCount() == 2; }));
    }

    // Wheel notches down and up: one record each.
    ASSERT_TRUE(Xdotool({"click", "5"}));
    ASSERT_TRUE(Until([&] { return data->RecNo() == 6; })) << data->RecNo();
    ASSERT_TRUE(Xdotool({"click", "4", "click", "4"}));
    ASSERT_TRUE(Until([&] { return data->RecNo() == 4; })) << data->RecNo();
    vcl::Application->ProcessMessages();
    form->Update();
    EXPECT_TRUE(vcl::SaveWindowToPng(form->Handle(), rtl::Utf8ToString(Png("zcldbgrid-marked" + Look(styled)))));

    // A right click on a title button: no menu (Escape afterwards leaves
    // the grid as it is).
    ASSERT_TRUE(InBackground(CellPoint(grid, 1, 0), {"click", "3", "sleep", "1", "key", "Escape"}, [] { return true; }));
    EXPECT_EQ(log.Shown, 0) << "a title button offers no menu";
    EXPECT_TRUE(form->Visible());
    // On a data row the menu shows; Escape closes it unchosen.
    ASSERT_TRUE(InBackground(CellPoint(grid, 2, 2), {"click", "3", "sleep", "1", "key", "Escape"},
                             [&] { return log.Shown == 1; }));
    EXPECT_EQ(log.Chosen, 0);
    // Again, with the menu drawn, and Down and Enter choose its item.
    TZclGridXcbShot shot(vcl::GetSurfaceRect(form->Handle()), Png("zcldbgrid-menu" + Look(styled)));
    ASSERT_TRUE(InBackground(CellPoint(grid, 2, 2), {"click", "3", "sleep", "1.6", "key", "--delay", "200", "Down", "Return"},
                             [&] { return log.Chosen == 1; }));
    EXPECT_EQ(log.Shown, 2);
    EXPECT_TRUE(shot.Saved);
    form->Hide();
    vcl::Application->ProcessMessages();
  }
}

}  // namespace
