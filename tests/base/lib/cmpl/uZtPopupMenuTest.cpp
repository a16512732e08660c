// The product's popup menu: another menu's items merged in and taken out
// again, no merger made by a menu that never merged, items found by name
// two levels deep, the first in item order.
#include "base/lib/cmpl/uZtPopupMenu.h"

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/vcl/VclForms.h"
#include "zt/zcl/ZclTestSupport.h"

namespace {

using namespace zt;
using namespace zcltest;

vcl::TMenuItem* PopupItem(vcl::TComponent* owner, vcl::TMenuItem* parent, const char16_t* name,
                          const char16_t* caption) {
  auto* item = new vcl::TMenuItem(owner);
  item->SetName(name);
  item->SetCaption(caption);
  parent->Add(item);
  return item;
}

TEST(ZtPopupMenu, AnotherMenusItemsJoinAndLeaveAgain) {
  TOwned<vcl::TForm> owner = Make<vcl::TForm>(nullptr);
  auto* menu = new TZtPopupMenu(owner.get());
  PopupItem(owner.get(), menu->Items(), u"miKopirovat", u"Kopírovať");
  EXPECT_FALSE(menu->HasMerger());
  menu->UnMergeAll();
  EXPECT_FALSE(menu->HasMerger()) << "checking makes no merger";

  TOwned<vcl::TForm> site = Make<vcl::TForm>(nullptr);
  auto* source = new vcl::TPopupMenu(site.get());
  vcl::TMenuItem* more = PopupItem(site.get(), source->Items(), u"miDalsie", u"Ďalšie");
  PopupItem(site.get(), more, u"miDetail", u"Detail");
  menu->Merge(source);
  EXPECT_TRUE(menu->HasMerger());
  ASSERT_EQ(menu->Items()->Count(), 2);
  EXPECT_NE(TZtPopupMenu::MenuItemByName(u"MIDETAIL", menu->Items()), nullptr) << "two levels deep";
  menu->UnMerge();
  EXPECT_EQ(menu->Items()->Count(), 1);
  EXPECT_EQ(TZtPopupMenu::MenuItemByName(u"miDetail", menu->Items()), nullptr);
  EXPECT_EQ(source->Items()->Count(), 1) << "the source keeps its items";
}

TEST(ZtPopupMenu, ItemsAreFoundFirstInItemOrder) {
  TOwned<vcl::TForm> owner = Make<vcl::TForm>(nullptr);
  auto* menu = new TZtPopupMenu(owner.get());
  vcl::TMenuItem* a = PopupItem(owner.get(), menu->Items(), u"miA", u"A");
  vcl::TMenuItem* deep = PopupItem(owner.get(), PopupItem(owner.get(), a, u"miB", u"B"), u"miCiel", u"Cieľ");
  // A second item of that name later in the menu is not the one found.
  auto* later = new vcl::TMenuItem(nullptr);
  later->SetName(u"miCiel");
  later->SetCaption(u"Cieľ 2");
  menu->Items()->Add(later);
  EXPECT_EQ(TZtPopupMenu::MenuItemByName(u"miciel", menu->Items()), deep);
  EXPECT_EQ(TZtPopupMenu::MenuItemByName(u"miNic", menu->Items()), nullptr);
}

}  // namespace
