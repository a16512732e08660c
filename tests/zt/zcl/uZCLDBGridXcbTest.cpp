// The styled DB grid on a real X11 display (Xvfb of the test's own), driven
// with xdotool as a person would, in the system look and in the framework's
// style with the style service's own colour files: a click makes a record
// current and Ctrl+clicks mark and unmark records, a wheel notch moves one
// record each way, a right click on a title button offers no menu, one on a
// data row opens the grid's menu, which Escape closes and whose item Down
// and Enter choose. The pictures go to the test output folder. Skipped,
// with the reason, without Xvfb or xdotool.
#include <gtest/gtest.h>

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

class ZclDBGridXcb : public zcltest::StyledX11Test {
 protected:
  static std::string At(Integer v) { return std::to_string(v); }
  // A point in the middle left of a grid cell, on the screen.
  static vcl::TPoint CellPoint(TZCLDBGrid* grid, Integer col, Integer row) {
    const vcl::TRect r = grid->CellRect(col, row);
    return grid->ClientToScreen(vcl::TPoint(r.Left + 12, (r.Top + r.Bottom) / 2));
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
    // the grid as it is). The wheel notch after them reaches the grid, so
    // the click has been handled and opened nothing that takes the input.
    {
      vcltest::TXdotoolSteps steps(XdotoolPath, Server.Display);
      std::vector<std::string> args = vcltest::ClickArgs(CellPoint(grid, 1, 0), 3);
      args.insert(args.end(), {"key", "Escape", "click", "5"});
      steps.Then(args);
      ASSERT_TRUE(steps.Run([&] { return data->RecNo() == 5; })) << data->RecNo();
    }
    EXPECT_EQ(log.Shown, 0) << "a title button offers no menu";
    EXPECT_TRUE(form->Visible());
    // On a data row the menu shows; Escape closes it unchosen.
    {
      vcltest::TXdotoolSteps steps(XdotoolPath, Server.Display);
      steps.Then(vcltest::ClickArgs(CellPoint(grid, 2, 2), 3)).Then({"key", "Escape"}, [&] {
        return vcltest::MenuUp(menu);
      });
      ASSERT_TRUE(steps.Run([&] { return log.Shown == 1 && !menu->MenuActive(); }));
    }
    EXPECT_EQ(log.Chosen, 0);
    // Again, with the menu drawn once it shows, and Down and Enter choose
    // its item.
    bool saved = false;
    {
      vcl::TRect area = vcl::GetSurfaceRect(form->Handle());
      area.Right += 160;
      area.Bottom += 120;
      vcltest::TXdotoolSteps steps(XdotoolPath, Server.Display);
      steps.Then(vcltest::ClickArgs(CellPoint(grid, 2, 2), 3))
          .Then({"key", "--delay", "200", "Down", "Return"}, [&] {
            if (!vcltest::MenuUp(menu)) return false;
            saved = vcl::SaveScreenToPng(area, rtl::Utf8ToString(Png("zcldbgrid-menu" + Look(styled))));
            return true;
          });
      ASSERT_TRUE(steps.Run([&] { return log.Chosen == 1; }));
    }
    EXPECT_EQ(log.Shown, 2);
    EXPECT_TRUE(saved);
    form->Hide();
    vcl::Application->ProcessMessages();
  }
}

}  // namespace
