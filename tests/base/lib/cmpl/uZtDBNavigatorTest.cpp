// The record navigator over a memory data set on the headless back-end:
// its layout and "Viac" menu, keys, the enabled states as the data set
// moves and the actions of its buttons; serving a multi grid or a DB grid,
// its buttons clicked find, delete and move the grid's rows.
#include "base/lib/cmpl/uZtDBNavigator.h"

#include <gtest/gtest.h>

#include "adopted/zal/MemDataTestSupport.h"
#include "adopted/zal/uZALMemoryData.h"
#include "base/lib/Core/uMixFunc.h"
#include "base/lib/cmpl/iGridFindDialog.h"
#include "base/lib/cmpl/uZtDBGrid.h"
#include "base/lib/cmpl/uZtPopupMenu.h"
#include "base/lib/mgrid/MultiGridTestSupport.h"
#include "host/HostGridFindDialog.h"
#include "platform/vcl/VclKeyInputSupport.h"
#include "platform/vcl/VclResponder.h"
#include "platform/vcl/VclSimulatedInput.h"
#include "zt/zrl/uAppContext.h"
#include "platform/db/DbDataLinks.h"
#include "platform/graphics/GfxFonts.h"
#include "platform/vcl/VclHeadless.h"
#include "zt/zcl/ZclTestSupport.h"
#include "zt/zrl/iRTTI.h"
#include "zt/zrl/uFunc.h"

namespace {

using namespace zcltest;
using memtest::MakeMemTable;
using memtest::MemNames;

// Which of the ten data buttons are enabled, as a string of 0 and 1 in
// the order of TZtNavigateBtn.
std::string NavStates(TZtDBNavigator* nav) {
  std::string s;
  for (Integer i = ztnbFirst; i <= ztnbDelete; ++i) s += nav->GetButton(TZtNavigateBtn(i))->Enabled() ? '1' : '0';
  return s;
}

class ZtDBNavigatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vcl::UseHeadlessBackend();
    Form = Make<vcl::TForm>(nullptr);
    Form->SetBounds(10, 10, 600, 300);
    Nav = new TZtDBNavigator(Form.get());
    Nav->SetParent(Form.get());
    Nav->SetLeft(0);
    Nav->SetTop(0);
    Nav->HandleNeeded();
    Nav->LayoutButtons();
    Source = new vcl::TDataSource(Form.get());
  }
  void TearDown() override {
    Form.reset();
    Data.reset();
  }
  void Bind(std::initializer_list<const char16_t*> names) {
    std::vector<String> list(names.begin(), names.end());
    Data = MakeMemTable<TZALMemoryDataset>(list);
    Source->SetDataSet(Data.get());
    Nav->SetDataSource(Source);
  }
  vcl::TTestFontScope Font;
  TOwned<vcl::TForm> Form;
  TZtDBNavigator* Nav = nullptr;
  vcl::TDataSource* Source = nullptr;
  std::unique_ptr<TZALMemoryDataset> Data;
};

TEST_F(ZtDBNavigatorTest, DefaultLayoutMovesWhatDoesNotFitIntoTheMoreMenu) {
  Nav->SetWidth(241);
  const Integer moveEnd = 7 * 24;
  for (Integer i = ztnbFirst; i <= ztnbFind; ++i) {
    TZtNavButton* b = Nav->GetButton(TZtNavigateBtn(i));
    EXPECT_EQ(b->Width(), 24);
    EXPECT_TRUE(b->Visible());
  }
  EXPECT_EQ(Nav->GetButton(ztnbPrior)->Left(), 0);
  EXPECT_EQ(Nav->GetButton(ztnbFind)->Left(), 6 * 24);
  // 168 + 35 leaves 38 pixels: no action button fits beside "Viac".
  TZtNavButton* more = Nav->DropDownButton();
  ASSERT_TRUE(more->Visible());
  EXPECT_EQ(more->Left(), moveEnd + 35);
  EXPECT_NE(dynamic_cast<TZtPopupMenu*>(more->DropDownMenu()), nullptr) << "the product's popup menu";
  vcl::TMenuItem* menu = more->DropDownMenu()->Items();
  ASSERT_EQ(menu->Count(), 3);
  const char16_t* expected[] = {u"Vložiť", u"Pridať", u"Vymazať"};
  for (Integer i = 0; i < 3; ++i) {
    auto* item = dynamic_cast<TZtNavMenuItem*>(menu->Items(i));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Caption(), expected[i]);
    EXPECT_FALSE(item->NavButton()->Visible());
  }
  // The items follow their buttons' Enabled.
  auto* deleteItem = dynamic_cast<TZtNavMenuItem*>(menu->Items(2));
  Nav->GetButton(ztnbDelete)->SetEnabled(false);
  EXPECT_FALSE(deleteItem->Enabled());
  Nav->GetButton(ztnbDelete)->SetEnabled(true);
  EXPECT_TRUE(deleteItem->Enabled());

  // Wide enough: every button shows and "Viac" goes.
  Nav->SetWidth(560);
  EXPECT_FALSE(more->Visible());
  for (Integer i = ztnbInsert; i <= ztnbDelete; ++i) EXPECT_TRUE(Nav->GetButton(TZtNavigateBtn(i))->Visible());
  EXPECT_EQ(Nav->GetButton(ztnbInsert)->Left(), moveEnd + 35);
  EXPECT_EQ(Nav->GetButton(ztnbAppend)->Left(),
            Nav->GetButton(ztnbInsert)->Left() + Nav->GetButton(ztnbInsert)->Width());
  // Width 40 sits between, so only some action buttons move into the menu.
  Nav->SetWidth(moveEnd + 35 + Nav->GetButton(ztnbInsert)->Width() + more->Width() + 2);
  EXPECT_TRUE(Nav->GetButton(ztnbInsert)->Visible());
  EXPECT_EQ(more->DropDownMenu()->Items()->Count(), 2);
}

TEST_F(ZtDBNavigatorTest, LeftAlignedWidensAndMovementOnlyShowsNoActions) {
  Nav->SetWidth(241);
  Nav->SetAlign(vcl::alLeft);
  EXPECT_FALSE(Nav->DropDownButton()->Visible());
  const TZtNavButton* last = Nav->GetButton(ztnbDelete);
  EXPECT_TRUE(last->Visible());
  EXPECT_EQ(Nav->Width(), last->Left() + last->Width());

  Nav->SetAlign(vcl::alNone);
  TZtButtonSet moves;
  for (Integer i = ztnbFirst; i <= ztnbFind; ++i) moves.Include(TZtNavigateBtn(i));
  Nav->SetWidth(241);
  Nav->SetVisibleButtons(moves);
  for (Integer i = ztnbInsert; i < ZtNavButtonCount; ++i) EXPECT_FALSE(Nav->GetButton(TZtNavigateBtn(i))->Visible());
  EXPECT_FALSE(Nav->DropDownButton()->Visible());
}

TEST_F(ZtDBNavigatorTest, CaptionsHintsAndWhatIsStored) {
  EXPECT_TRUE(Nav->GetButton(ztnbFirst)->Caption().empty());  // glyph buttons show no caption
  EXPECT_EQ(Nav->GetButton(ztnbDelete)->Caption(), u"Vymazať");
  EXPECT_EQ(Nav->GetButton(ztnbAppend)->Hint(), u"Pridať (Ctrl+Alt+Ins)");
  Nav->SetBtnMoveCaptionType(ztnbtText);
  EXPECT_EQ(Nav->GetButton(ztnbFirst)->Caption(), u"Prvý");
  EXPECT_TRUE(Nav->GetButton(ztnbFirst)->Glyph()->Empty());

  EXPECT_FALSE(CFxRTTI::HasProp(Nav, u"CaptionDelete") && Nav->IsCaptionStored(ztnbDelete));
  CFxRTTI::SetPropValue(Nav, u"CaptionDelete", Variant(String(u"Vymazať")));
  EXPECT_FALSE(Nav->IsCaptionStored(ztnbDelete));
  CFxRTTI::SetPropValue(Nav, u"CaptionDelete", Variant(String(u"Zmazať")));
  EXPECT_TRUE(Nav->IsCaptionStored(ztnbDelete));
  EXPECT_EQ(Nav->GetButton(ztnbDelete)->Caption(), u"Zmazať");
  CFxRTTI::SetPropValue(Nav, u"HintUser3", Variant(String(u"Tlač")));
  EXPECT_EQ(Nav->GetButton(ztnbUser3)->Hint(), u"Tlač");
  EXPECT_TRUE(Nav->IsHintStored(ztnbUser3));
  EXPECT_FALSE(Nav->IsConfirmTextStored());

  // BtnWidth is only kept.
  const Integer before = Nav->GetButton(ztnbInsert)->Width();
  Nav->SetBtnWidth(90);
  EXPECT_EQ(Nav->GetButton(ztnbInsert)->Width(), before);
}

TEST_F(ZtDBNavigatorTest, ArrowKeysMoveTheFocusOverVisibleButtons) {
  Nav->SetWidth(560);
  TZtButtonSet visible = Nav->VisibleButtons();
  visible.Exclude(ztnbUp);
  visible.Exclude(ztnbDown);
  Nav->SetVisibleButtons(visible);
  struct Access : TZtDBNavigator {
    static void Key(TZtDBNavigator* n, Word k) { static_cast<Access*>(n)->KeyDown(k, {}); }
  };
  Access::Key(Nav, vcl::VK_LEFT);
  EXPECT_EQ(Nav->FocusedButton(), ztnbFirst);
  Access::Key(Nav, vcl::VK_RIGHT);
  Access::Key(Nav, vcl::VK_RIGHT);
  Access::Key(Nav, vcl::VK_RIGHT);
  EXPECT_EQ(Nav->FocusedButton(), ztnbLast);
  Access::Key(Nav, vcl::VK_RIGHT);
  EXPECT_EQ(Nav->FocusedButton(), ztnbFind);  // up and down are skipped
  for (int i = 0; i < 3; ++i) Access::Key(Nav, vcl::VK_RIGHT);
  EXPECT_EQ(Nav->FocusedButton(), ztnbDelete);
  Access::Key(Nav, vcl::VK_RIGHT);
  EXPECT_EQ(Nav->FocusedButton(), ztnbUser9);  // nothing visible after delete
  EXPECT_EQ(Nav->Perform(vcl::WM_GETDLGCODE, 0, 0), vcl::DLGC_WANTARROWS);
}

TEST_F(ZtDBNavigatorTest, EnabledStatesFollowTheDataSet) {
  EXPECT_EQ(NavStates(Nav), "0000000000");  // no data source
  Bind({u"a", u"b", u"c"});
  //                        FPNLUDFIAD
  EXPECT_EQ(NavStates(Nav), "0011010111");
  Data->Next();
  EXPECT_EQ(NavStates(Nav), "1111110111");
  Data->Last();
  EXPECT_EQ(NavStates(Nav), "1100100111");
  Nav->SetReadOnly(true);
  EXPECT_EQ(NavStates(Nav), "1100000000");
  Nav->SetReadOnly(false);
  Data->Close();
  EXPECT_EQ(NavStates(Nav), "0000000000");

  // User buttons keep their state; an always-enabled one comes back on.
  Nav->GetButton(ztnbUser1)->SetEnabled(false);
  Nav->GetButton(ztnbUser2)->SetEnabled(false);
  Nav->SetAllwaysEnabledUser(2, true);
  Data->Open();
  EXPECT_FALSE(Nav->GetButton(ztnbUser1)->Enabled());
  EXPECT_TRUE(Nav->GetButton(ztnbUser2)->Enabled());

  // Empty: no delete, insert and append stay.
  while (!Data->IsEmpty()) Data->Delete();
  EXPECT_EQ(NavStates(Nav), "0000000110");
  // Disabling the navigator disables the data buttons.
  Nav->SetEnabled(false);
  EXPECT_EQ(NavStates(Nav), "0000000000");
}

TEST_F(ZtDBNavigatorTest, ClicksRunTheirActionsBetweenTheEvents) {
  struct TLog : rtl::TObject {
    std::string Text;
    bool Allow = true;
    void Before(TObject*, TZtNavigateBtn b) { Text += "B" + std::to_string(int(b)); }
    void Action(TObject*, TZtNavigateBtn b, bool& allow) {
      Text += "A" + std::to_string(int(b));
      allow = Allow;
    }
    void Click(TObject*, TZtNavigateBtn b) { Text += "C" + std::to_string(int(b)) + " "; }
  } log;
  Nav->OnBeforeClick = rtl::MethodOf<&TLog::Before>(&log);
  Nav->BeforeAction = rtl::MethodOf<&TLog::Action>(&log);
  Nav->OnClick = rtl::MethodOf<&TLog::Click>(&log);

  Nav->BtnClick(ztnbNext);  // no data source: the two events only
  EXPECT_EQ(log.Text, "B2C2 ");
  Bind({u"a", u"b", u"c"});
  log.Text.clear();
  Nav->BtnClick(ztnbNext);
  EXPECT_EQ(log.Text, "B2A2C2 ");
  EXPECT_EQ(Data->FieldByName(u"NAME")->AsString(), u"b");
  log.Allow = false;
  log.Text.clear();
  Nav->BtnClick(ztnbLast);
  EXPECT_EQ(log.Text, "B3A3");
  EXPECT_EQ(Data->FieldByName(u"NAME")->AsString(), u"b");
  log.Allow = true;
  Nav->BtnClick(ztnbLast);
  EXPECT_EQ(Data->FieldByName(u"NAME")->AsString(), u"c");
  Nav->BtnClick(ztnbFirst);
  EXPECT_EQ(Data->FieldByName(u"NAME")->AsString(), u"a");

  // Up and down move the record through the data set.
  Nav->BtnClick(ztnbDown);
  EXPECT_EQ(MemNames(*Data), "b,a,c");
  Data->Last();
  Nav->BtnClick(ztnbUp);
  EXPECT_EQ(MemNames(*Data), "b,c,a");
}

TEST_F(ZtDBNavigatorTest, DeleteAsksUnlessToldNotToAndAppendOnEmptyInserts) {
  Bind({u"a", u"b"});
  std::vector<TZtMessageBoxRequest> asked;
  Integer answer = vcl::mrCancel;
  ZtSetMessageBoxHook([&](const TZtMessageBoxRequest& r) {
    asked.push_back(r);
    return answer;
  });
  Nav->BtnClick(ztnbDelete);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].Caption, u"Potvrdenie");
  EXPECT_EQ(asked[0].Text, u"Vymazať riadok?");
  EXPECT_EQ(asked[0].Type, mdConfirm);
  EXPECT_EQ(asked[0].Buttons, mdbOkCancel);
  EXPECT_EQ(Data->RecordCount(), 2);
  answer = vcl::mrOk;
  Nav->BtnClick(ztnbDelete);
  EXPECT_EQ(Data->RecordCount(), 1);
  Nav->SetConfirmDelete(false);
  Nav->BtnClick(ztnbDelete);
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_TRUE(Data->IsEmpty());
  ZtSetMessageBoxHook(nullptr);

  Nav->BtnClick(ztnbAppend);
  EXPECT_EQ(Data->State(), vcl::dsInsert);
  Data->FieldByName(u"NAME")->SetAsString(u"new");
  Data->Post();
  EXPECT_EQ(MemNames(*Data), "new");
}

TEST_F(ZtDBNavigatorTest, AFreedDataSourceLeavesTheNavigatorInactive) {
  Bind({u"a"});
  rtl::FreeObject(Source);
  Source = nullptr;
  EXPECT_EQ(Nav->DataSource(), nullptr);
  EXPECT_EQ(NavStates(Nav), "0000000000");
  Nav->BtnClick(ztnbNext);  // nothing to move, nothing raised
}

TEST_F(ZtDBNavigatorTest, HeldNextRepeatsAfter400ThenEvery100Ms) {
  vcl::TFakeClock clock;
  Form->SetVisible(true);
  Nav->SetWidth(560);
  Bind({u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8"});
  TZtNavButton* next = Nav->GetButton(ztnbNext);
  const TPoint at = next->ClientToScreen(TPoint(next->Width() / 2, next->Height() / 2));
  auto pump = [&](UInt64 ms) {
    clock.Advance(ms);
    vcl::Application->ProcessMessages();
  };
  vcl::MouseDown(at);
  pump(0);
  pump(399);
  EXPECT_EQ(Data->FieldByName(u"NAME")->AsString(), u"1");
  pump(1);
  EXPECT_EQ(Data->FieldByName(u"NAME")->AsString(), u"2");
  pump(100);
  pump(100);
  EXPECT_EQ(Data->FieldByName(u"NAME")->AsString(), u"4");
  vcl::MouseUp(at);
  pump(0);  // the release clicks once more
  const String released = Data->FieldByName(u"NAME")->AsString();
  pump(500);
  EXPECT_EQ(Data->FieldByName(u"NAME")->AsString(), released);
}

}  // namespace

// --- the navigator serving a grid -----------------------------------------------------------------

namespace {

using namespace zt;

// The host's find dialog, which the grids ask the object factory for.
class TNavFindFactory : public TZtApplicationContextExtension, public virtual IZtObjectFactoryACe {
 public:
  using inherited = TZtApplicationContextExtension;
  ZT_INTERFACE_TABLE(inherited, IZtObjectFactoryACe)
  IPtr<IInterface> CreateObject(const TGUID& classId) override {
    if (classId != CLSID_ZtGridFindDialog) return nullptr;
    return IPtr<IInterface>(static_cast<IZtGridFindDialog*>(rtl::NewObject<host::THostGridFindDialog>()));
  }
};

// A navigator under a multi grid of six payments (CISLO 1..6) that may
// delete them, and the questions asked on the way.
class ZtDBNavigatorGrid : public ::testing::Test, protected vcltest::TKeyTyping {
 protected:
  void SetUp() override {
    fInteractive = vcl::InteractiveCheck();
    vcl::SetInteractiveCheck([] { return true; });
    vcl::UseHeadlessBackend();
    Factory = IPtr<TNavFindFactory>(rtl::NewObject<TNavFindFactory>());
    FactoryService = std::make_unique<TTopService>(IZtObjectFactoryACe::IID,
                                                   static_cast<IZtObjectFactoryACe*>(Factory.get()));
    Grids = std::make_unique<mgtest::TMgForm>(6);
    Grids->Form->SetBounds(0, 0, 640, 470);
    Grids->Grid->SetOptions(Grids->Grid->Options() + mg::TZtMultiGridOptions{mg::goAllowDelete});
    Nav = new TZtDBNavigator(Grids->Form);
    Nav->SetParent(Grids->Form);
    Nav->SetBounds(0, 410, 620, 25);
    Nav->SetDataSource(&Grids->Source);
    ZtSetMessageBoxHook([this](const TZtMessageBoxRequest& r) {
      Asked.push_back(r.Text);
      return Answer;
    });
    ZtSetShowModalHook([](TObject*, TObject*) { return Integer(vcl::mrOk); });
    Pump();
  }
  void TearDown() override {
    ZtSetMessageBoxHook(nullptr);
    ZtSetShowModalHook(nullptr);
    Grids.reset();
    FactoryService.reset();
    Factory = nullptr;
    vcl::SetInteractiveCheck(fInteractive);
  }
  // A click on one of the navigator's buttons.
  void Press(TZtNavigateBtn button) {
    TZtNavButton* b = Nav->GetButton(button);
    ASSERT_TRUE(b->Visible());
    vcl::MouseClick(Nav->ClientToScreen(vcl::TPoint(b->Left() + b->Width() / 2, b->Top() + b->Height() / 2)));
    Pump();
  }
  // The payments' numbers in the data set's order.
  std::vector<Integer> Order() {
    std::vector<Integer> out;
    const vcl::TBookmark here = Grids->Data->GetBookmark();
    Grids->Data->DisableControls();
    for (Grids->Data->First(); !Grids->Data->Eof(); Grids->Data->Next())
      out.push_back(Grids->Data->FieldByName(u"CISLO")->AsInteger());
    Grids->Data->GotoBookmark(here);
    Grids->Data->EnableControls();
    return out;
  }

  // The grid asked first about its marked rows (then it may report what
  // it deleted); the navigator's own question never came.
  void ExpectTheGridsQuestion(Integer marked) {
    ASSERT_FALSE(Asked.empty());
    EXPECT_EQ(Asked[0], ZtDeleteMarkedPrompt(marked));
    for (const String& text : Asked) EXPECT_NE(text, u"Vymazať riadok?");
  }

  vcl::TTestFontScope Font;
  IPtr<TNavFindFactory> Factory;
  std::unique_ptr<TTopService> FactoryService;
  std::unique_ptr<mgtest::TMgForm> Grids;
  TZtDBNavigator* Nav = nullptr;
  std::vector<String> Asked;
  Integer Answer = vcl::mrYes;

 private:
  std::function<bool()> fInteractive;
};

TEST_F(ZtDBNavigatorGrid, FindIsEnabledOnlyWithAGridAndARecord) {
  EXPECT_EQ(NavStates(Nav)[ztnbFind], '0') << "no grid";
  Nav->SetZtMultiGrid(Grids->Grid);
  EXPECT_EQ(NavStates(Nav)[ztnbFind], '1');
  auto* dbGrid = new TZtDBGrid(Grids->Form);
  Nav->SetZtDBGrid(dbGrid);
  EXPECT_EQ(Nav->ZtMultiGrid(), nullptr) << "one grid at a time";
  EXPECT_EQ(NavStates(Nav)[ztnbFind], '1');
  rtl::FreeObject(dbGrid);
  EXPECT_EQ(Nav->ZtDBGrid(), nullptr) << "a freed grid is forgotten";
  EXPECT_EQ(NavStates(Nav)[ztnbFind], '0');
  Nav->SetZtMultiGrid(Grids->Grid);
  Grids->Data->DisableControls();
  while (!Grids->Data->IsEmpty()) Grids->Data->Delete();
  Grids->Data->EnableControls();
  EXPECT_EQ(NavStates(Nav)[ztnbFind], '0') << "no record";
}

// Up and Down move every selected row of the multi grid one place, the
// row nearest the edge first, and keep them selected; at the edge nothing
// moves.
TEST_F(ZtDBNavigatorGrid, UpAndDownMoveTheRowsSelectedInTheMultiGrid) {
  Nav->SetZtMultiGrid(Grids->Grid);
  Grids->Grid->SetFocus();
  Pump();
  // Insert marks the row and goes on to the next.
  Key(vcl::VK_DOWN);
  Key(vcl::VK_INSERT);
  Key(vcl::VK_DOWN);
  Key(vcl::VK_INSERT);
  ASSERT_EQ(Grids->Selected(), (std::vector<Integer>{2, 4}));
  Press(ztnbDown);
  EXPECT_EQ(Order(), (std::vector<Integer>{1, 3, 2, 5, 4, 6}));
  EXPECT_EQ(Grids->Selected(), (std::vector<Integer>{2, 4}));
  Press(ztnbUp);
  Press(ztnbUp);
  EXPECT_EQ(Order(), (std::vector<Integer>{2, 1, 4, 3, 5, 6}));
  Press(ztnbUp);
  EXPECT_EQ(Order(), (std::vector<Integer>{2, 1, 4, 3, 5, 6})) << "the selection touches the top";
  EXPECT_EQ(Grids->Selected(), (std::vector<Integer>{2, 4}));
  // Without a selection the current row moves alone.
  Grids->Grid->UnselectAll();
  Grids->Data->Last();
  Press(ztnbUp);
  EXPECT_EQ(Order(), (std::vector<Integer>{2, 1, 4, 3, 6, 5}));
}

// Delete with a grid is the grid's: its selected rows after its own
// question; the navigator's "Vymazať riadok?" is never asked.
TEST_F(ZtDBNavigatorGrid, DeleteIsTheGridsOwn) {
  Nav->SetZtMultiGrid(Grids->Grid);
  Grids->Grid->SetFocus();
  Pump();
  Key(vcl::VK_INSERT);
  Key(vcl::VK_DOWN);
  Key(vcl::VK_INSERT);
  ASSERT_EQ(Grids->Selected(), (std::vector<Integer>{1, 3}));
  Press(ztnbDelete);
  ExpectTheGridsQuestion(2);
  EXPECT_EQ(Order(), (std::vector<Integer>{2, 4, 5, 6}));

  // The DB grid deletes its marked rows the same way.
  auto* dbGrid = new TZtDBGrid(Grids->Form);
  dbGrid->SetParent(Grids->Form);
  dbGrid->SetBounds(0, 0, 300, 200);
  dbGrid->SetDataSource(&Grids->Source);
  dbGrid->SetMultiSelect(true);
  Nav->SetZtDBGrid(dbGrid);
  Grids->Data->First();
  dbGrid->SetFocus();
  Pump();
  Key(vcl::VK_INSERT);
  Key(vcl::VK_INSERT);
  Asked.clear();
  Press(ztnbDelete);
  ExpectTheGridsQuestion(2);
  EXPECT_EQ(Order(), (std::vector<Integer>{5, 6}));
}

// Find opens the grid's find dialog; the record found is the current one.
TEST_F(ZtDBNavigatorGrid, FindOpensTheGridsFindDialog) {
  for (const bool multi : {true, false}) {
    SCOPED_TRACE(multi ? "multi grid" : "DB grid");
    auto* dbGrid = new TZtDBGrid(Grids->Form);
    dbGrid->SetParent(Grids->Form);
    dbGrid->SetBounds(0, 0, 300, 200);
    dbGrid->SetDataSource(&Grids->Source);
    if (multi) Nav->SetZtMultiGrid(Grids->Grid);
    else Nav->SetZtDBGrid(dbGrid);
    Grids->Data->First();
    vcl::TScriptedResponder responder;
    responder.Expect(host::SHostFindCaption).Type(u"5").Key(u"Enter").Key(u"Esc");
    responder.Install();
    Press(ztnbFind);
    responder.Uninstall();
    EXPECT_TRUE(responder.Finished()) << rtl::StringToUtf8(responder.Failure());
    EXPECT_EQ(Grids->Current(), 5);
    rtl::FreeObject(dbGrid);
  }
}

}  // namespace
