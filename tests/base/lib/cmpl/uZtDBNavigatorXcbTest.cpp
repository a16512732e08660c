// The record navigator serving a multi grid and a DB grid on a real X11
// display (Xvfb of the test's own), driven with xdotool as a person would,
// in the system look and the framework's style: rows selected in the multi
// grid with Insert moved down and up by the navigator's buttons, and
// Find opening the grid's find dialog, where a number typed and Enter find
// the row; the same Find over the DB grid. The forms are drawn as PNG.
// Skipped, with the reason, without Xvfb or xdotool.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/lib/cmpl/iGridFindDialog.h"
#include "base/lib/cmpl/uZtDBGrid.h"
#include "base/lib/cmpl/uZtDBNavigator.h"
#include "base/lib/mgrid/MultiGridTestSupport.h"
#include "host/HostGridFindDialog.h"
#include "zt/zcl/ZclXvfbFormSupport.h"

namespace {

using namespace zt;

// The host's find dialog, which the grids ask the object factory for.
class TNavXcbFactory : public TZtApplicationContextExtension, public virtual IZtObjectFactoryACe {
 public:
  using inherited = TZtApplicationContextExtension;
  ZT_INTERFACE_TABLE(inherited, IZtObjectFactoryACe)
  IPtr<IInterface> CreateObject(const TGUID& classId) override {
    if (classId != CLSID_ZtGridFindDialog) return nullptr;
    return IPtr<IInterface>(static_cast<IZtGridFindDialog*>(rtl::NewObject<host::THostGridFindDialog>()));
  }
};

class ZtDBNavigatorXcb : public zcltest::StyledX11Test {
 protected:
  void SetUp() override {
    StyledX11Test::SetUp();
    if (IsSkipped()) return;
    Factory = IPtr<TNavXcbFactory>(rtl::NewObject<TNavXcbFactory>());
    FactoryService = std::make_unique<zcltest::TTopService>(IZtObjectFactoryACe::IID,
                                                           static_cast<IZtObjectFactoryACe*>(Factory.get()));
  }
  void TearDown() override {
    FactoryService.reset();
    Factory = nullptr;
    StyledX11Test::TearDown();
  }
  // The screen point in the middle of a navigator's button.
  static vcl::TPoint ButtonAt(TZtDBNavigator* nav, TZtNavigateBtn button) {
    TZtNavButton* b = nav->GetButton(button);
    return nav->ClientToScreen(vcl::TPoint(b->Left() + b->Width() / 2, b->Top() + b->Height() / 2));
  }
  // The payments' numbers in the data set's order.
  static std::vector<Integer> Order(vcl::TDataSet* data) {
    std::vector<Integer> out;
    const vcl::TBookmark here = data->GetBookmark();
    data->DisableControls();
    for (data->First(); !data->Eof(); data->Next()) out.push_back(data->FieldByName(u"CISLO")->AsInteger());
    data->GotoBookmark(here);
    data->EnableControls();
    return out;
  }

  IPtr<TNavXcbFactory> Factory;
  std::unique_ptr<zcltest::TTopService> FactoryService;
};

TEST_F(ZtDBNavigatorXcb, TheNavigatorMovesAndFindsTheRowsOfItsGrid) {
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    UseLook(styled);
    const std::string suffix = Look(styled);
    const std::string title = styled ? "PlatbyStyled" : "Platby";
    mgtest::TMgForm grids(6);
    grids.Form->SetCaption(rtl::Utf8ToString(title));
    grids.Form->SetBounds(60, 60, 640, 470);
    auto* nav = new TZtDBNavigator(grids.Form);
    nav->SetParent(grids.Form);
    nav->SetBounds(0, 410, 620, 25);
    nav->SetDataSource(&grids.Source);
    nav->SetZtMultiGrid(grids.Grid);
    ASSERT_TRUE(FocusWindow(title));
    ASSERT_TRUE(ShowsOnScreen(grids.Form->Handle()));
    ASSERT_TRUE(nav->GetButton(ztnbFind)->Enabled());

    // Rows 2 and 4 marked with Insert, then moved down and back up.
    grids.Grid->SetFocus();
    ASSERT_TRUE(Until([&] { return grids.Grid->Focused(); }));
    ASSERT_TRUE(Keys({"Down", "Insert", "Down", "Insert"}));
    ASSERT_TRUE(Until([&] { return grids.Selected() == std::vector<Integer>{2, 4}; }));
    ASSERT_TRUE(ClickAt(ButtonAt(nav, ztnbDown)));
    ASSERT_TRUE(Until([&] { return Order(grids.Data.get()) == std::vector<Integer>{1, 3, 2, 5, 4, 6}; }));
    EXPECT_EQ(grids.Selected(), (std::vector<Integer>{2, 4}));
    grids.Form->Update();
    vcl::Application->ProcessMessages();
    EXPECT_TRUE(vcl::SaveWindowToPng(grids.Form->Handle(), rtl::Utf8ToString(Png("zt-navigator-multigrid" + suffix))));
    ASSERT_TRUE(ClickAt(ButtonAt(nav, ztnbUp)));
    ASSERT_TRUE(Until([&] { return Order(grids.Data.get()) == std::vector<Integer>{1, 2, 3, 4, 5, 6}; }));

    // Find: the grid's dialog; "5" and Enter find payment 5.
    grids.Data->First();
    {
      TModalFormDriver<host::THostGridFindForm> driver(this, Png("zt-navigator-find" + suffix),
                                                        {"5", "Return", "Escape"}, 200);
      ASSERT_TRUE(ClickAt(ButtonAt(nav, ztnbFind)));
      ASSERT_TRUE(Until([&] { return driver.Started(); }));
      EXPECT_TRUE(driver.Finished());
      EXPECT_TRUE(driver.Saved());
    }
    ASSERT_TRUE(Until([&] { return grids.Current() == 5; }));

    // The same over a DB grid in its place.
    auto* dbGrid = new TZtDBGrid(grids.Form);
    dbGrid->SetParent(grids.Form);
    dbGrid->SetBounds(0, 0, 620, 400);
    dbGrid->SetDataSource(&grids.Source);
    grids.Grid->SetVisible(false);
    nav->SetZtDBGrid(dbGrid);
    EXPECT_EQ(nav->ZtMultiGrid(), nullptr);
    grids.Data->First();
    {
      TModalFormDriver<host::THostGridFindForm> driver(this, Png("zt-navigator-find-dbgrid" + suffix),
                                                        {"6", "Return", "Escape"}, 200);
      ASSERT_TRUE(ClickAt(ButtonAt(nav, ztnbFind)));
      ASSERT_TRUE(Until([&] { return driver.Started(); }));
      EXPECT_TRUE(driver.Finished());
    }
    ASSERT_TRUE(Until([&] { return grids.Current() == 6; }));
    grids.Form->Update();
    vcl::Application->ProcessMessages();
    EXPECT_TRUE(vcl::SaveWindowToPng(grids.Form->Handle(), rtl::Utf8ToString(Png("zt-navigator-dbgrid" + suffix))));
  }
}

}  // namespace
