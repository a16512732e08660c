// Merging a hosted form's menu into a main menu and taking it out again:
// items of one name merged into the existing one, rightmost items last
// and without their ">", merges undone most recent first, changes made
// while merged going back to the source, and the consistency check.
#include "base/lib/cmpl/uZtMainMenu.h"

#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "zt/zcl/ZclTestSupport.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclForms.h"

namespace {

using namespace zt;
using namespace zcltest;

vcl::TMenuItem* MergerItem(vcl::TComponent* owner, vcl::TMenuItem* parent, const char16_t* name,
                           const char16_t* caption) {
  auto* item = new vcl::TMenuItem(owner);
  item->SetName(name);
  item->SetCaption(caption);
  parent->Add(item);
  return item;
}

// The captions of a level, "/" between them; sub-items in brackets.
std::string MergerShape(vcl::TMenuItem* level) {
  std::string out;
  for (Integer i = 0; i < level->Count(); ++i) {
    vcl::TMenuItem* item = level->Items(i);
    if (i) out += "/";
    out += rtl::StringToUtf8(item->Caption());
    if (item->Count()) out += "[" + MergerShape(item) + "]";
  }
  return out;
}

class ZtMenuMergerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Container = Make<vcl::TForm>(nullptr);
    Container->SetName(u"Container");
    Menu = new TZtMainMenu(Container.get());
    vcl::TMenuItem* file = MergerItem(Container.get(), Menu->Items(), u"miSubor", u"Súbor");
    MergerItem(Container.get(), file, u"miKoniec", u"Koniec");
    MergerItem(Container.get(), Menu->Items(), u"miPomoc", u"Pomoc");

    Site = Make<vcl::TForm>(nullptr);
    Site->SetName(u"Site");
    SiteMenu = new vcl::TMainMenu(Site.get());
    vcl::TMenuItem* siteFile = MergerItem(Site.get(), SiteMenu->Items(), u"miSubor", u"Súbor platieb");
    Export = MergerItem(Site.get(), siteFile, u"miExport", u"Export");
    vcl::TMenuItem* tools = MergerItem(Site.get(), SiteMenu->Items(), u"miNastroje", u">Nástroje");
    MergerItem(Site.get(), tools, u"miVolby", u"Voľby");
    MergerItem(Site.get(), SiteMenu->Items(), u"miPlatby", u"Platby");
  }

  TOwned<vcl::TForm> Container, Site;
  TZtMainMenu* Menu = nullptr;
  vcl::TMainMenu* SiteMenu = nullptr;
  vcl::TMenuItem* Export = nullptr;
};

TEST_F(ZtMenuMergerTest, AMergeJoinsItemsOfOneNameAndPutsRightmostItemsLast) {
  Menu->Merge(SiteMenu);
  EXPECT_EQ(MergerShape(Menu->Items()), "Súbor platieb[Koniec/Export]/Pomoc/Platby/Nástroje[Voľby]");
  vcl::TMenuItem* copy = TZtMainMenu::MenuItemByName(u"MIEXPORT", Menu->Items());
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, Export);
  EXPECT_EQ(copy->Owner(), Container.get()) << "the copies belong to the menu's owner";

  // What changed while merged goes back to the site's item.
  copy->SetChecked(true);
  Menu->UnMerge();
  EXPECT_EQ(MergerShape(Menu->Items()), "Súbor[Koniec]/Pomoc");
  EXPECT_TRUE(Export->Checked());
  EXPECT_EQ(MergerShape(SiteMenu->Items()), "Súbor platieb[Export]/>Nástroje[Voľby]/Platby")
      << "the rightmost item has its > again";
  EXPECT_EQ(TZtMainMenu::MenuItemByName(u"miExport", Menu->Items()), nullptr);
}

TEST_F(ZtMenuMergerTest, MergesAreUndoneMostRecentFirst) {
  auto other = Make<vcl::TForm>(nullptr);
  other->SetName(u"Other");
  auto* otherMenu = new vcl::TMainMenu(other.get());
  MergerItem(other.get(), otherMenu->Items(), u"miUcty", u"Účty");

  Menu->Merge(SiteMenu);
  Menu->Merge(otherMenu);
  EXPECT_EQ(MergerShape(Menu->Items()), "Súbor platieb[Koniec/Export]/Pomoc/Platby/Nástroje[Voľby]/Účty");
  Menu->UnMerge();
  EXPECT_EQ(MergerShape(Menu->Items()), "Súbor platieb[Koniec/Export]/Pomoc/Platby/Nástroje[Voľby]");
  // A property other than caption and break of an item that was there
  // before stays as the merge left it.
  vcl::TMenuItem* file = TZtMainMenu::MenuItemByName(u"miSubor", Menu->Items());
  file->SetEnabled(false);
  Menu->UnMerge();
  EXPECT_EQ(MergerShape(Menu->Items()), "Súbor[Koniec]/Pomoc");
  EXPECT_FALSE(file->Enabled());
  Menu->UnMerge();  // nothing left: nothing happens
  EXPECT_EQ(MergerShape(Menu->Items()), "Súbor[Koniec]/Pomoc");
}

TEST_F(ZtMenuMergerTest, LeftOverMergesFailTheConsistencyCheck) {
  Menu->UnMergeAll();
  EXPECT_FALSE(Menu->HasMerger()) << "a menu that never merged makes no merger";
  Menu->Merge(SiteMenu);
  try {
    Menu->UnMergeAll();
    ADD_FAILURE() << "a merge left over passed the check";
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message().substr(0, 40), String(SZtMenuMergeInconsistent).substr(0, 40));
  }
  Menu->UnMerge();
  Menu->UnMergeAll();

  TZtMenuMerger merger;
  EXPECT_THROW(merger.Merge(nullptr, Menu, SiteMenu), rtl::EAssertionFailed);
  EXPECT_EQ(merger.MergeCount(), 0);
}

TEST_F(ZtMenuMergerTest, ItemsAreFoundDepthFirst) {
  vcl::TMenuItem* file = Menu->Items()->Items(0);
  vcl::TMenuItem* deep = MergerItem(Container.get(), file, u"miTlac", u"Tlač hlboko");
  MergerItem(Container.get(), Menu->Items(), u"miTlac2", u"Tlač hore");
  deep->SetName(u"miTlac");
  EXPECT_EQ(TZtMainMenu::MenuItemByName(u"MITLAC", Menu->Items()), deep);
  EXPECT_EQ(TZtMainMenu::MenuItemByName(u"miNic", Menu->Items()), nullptr);
}

}  // namespace
