// The multi-action: its menu item's sub-items built from the items (paths,
// tags, Ctrl numbering with the hidden twin, the choice entry on Shift,
// extended shortcuts, a single item without sub-menu), the control hint,
// execution through the item handler and the action's own Execute, the
// extended shortcuts, and a popup menu wrapped into a multi-action.
#include "zt/zcl/uZCLMultiAction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rtl/RtlException.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclMenus.h"
#include "zt/zcl/ZclControlsTestSupport.h"
#include "zt/zcl/uZCLPopupMenu.h"
#include "zt/zcl/uZtMultiAction.h"

namespace {

using namespace zt;
using namespace zcltest;

// Both handlers append to one list, so a test compares in a single sequence what ran: "item N"
// from the action's item handler, "click caption" from a menu item's OnClick.
struct TMultiActionLog {
  std::vector<std::string> Lines;
  void Item(rtl::TObject*, Integer index) { Lines.push_back("item " + std::to_string(index)); }
  void Clicked(rtl::TObject* sender) {
    // The sender is cast without a check, so this handler may be bound to menu items only.
    Lines.push_back("click " + rtl::StringToUtf8(static_cast<vcl::TMenuItem*>(sender)->Caption()));
  }
};

class ZCLMultiActionTest : public TControlsFixture {
 public:
  void SetUp() override {
    TControlsFixture::SetUp();
    Action = new TZtMultiAction(Form.get());
    Action->SetName(u"actTlac");
    Action->SetCaption(u"Tlač");
    Action->OnExecuteItem = rtl::MethodOf<&TMultiActionLog::Item>(&Log);
  }
  // The action's menu item after the items are set.
  vcl::TMenuItem* MenuWith(std::initializer_list<const char16_t*> items) {
    // The menu item exists before the texts are added, so its sub-items show that the action
    // passes later changes of Items on to it. The texts are appended to what Items already holds;
    // a caller that reuses the action has to clear it first.
    vcl::TMenuItem* item = Action->CreateMenuItem();
    for (const char16_t* text : items) Action->Items()->Add(text);
    return item;
  }
  static std::string ShortCutOf(vcl::TMenuItem* item) { return rtl::StringToUtf8(vcl::ShortCutToText(item->ShortCut())); }

  TZtMultiAction* Action = nullptr;
  TMultiActionLog Log;
};

TEST_F(ZCLMultiActionTest, ItemPathsBecomeSubMenusWithTheItemIndexAsTag) {
  Action->SetSubItemsDelimiter(u"\\");
  vcl::TMenuItem* menu = MenuWith({u"A\\B\\X", u"A\\B\\Y", u"A\\C"});
  EXPECT_EQ(menu->Caption(), u"Tlač");
  // The three paths share the part A, so one entry stands at the top and holds the sub-menu B and
  // the leaf C.
  ASSERT_EQ(menu->Count(), 1);
  vcl::TMenuItem* a = menu->Items(0);
  ASSERT_EQ(a->Count(), 2);
  vcl::TMenuItem* b = a->Items(0);
  ASSERT_EQ(b->Count(), 2);
  EXPECT_EQ(b->Items(0)->Caption(), u"X");
  EXPECT_EQ(b->Items(0)->Tag(), 0);
  EXPECT_EQ(b->Items(1)->Tag(), 1);
  EXPECT_EQ(a->Items(1)->Caption(), u"C");
  // The tag counts through the flat Items list, not within a sub-menu: C is the second child of A
  // but the third item, hence 2.
  EXPECT_EQ(a->Items(1)->Tag(), 2);
  // A leaf's click runs its item once the click's message is done.
  b->Items(1)->Click();
  vcl::Application->ProcessMessages();
  EXPECT_EQ(Log.Lines, std::vector<std::string>{"item 1"});
  EXPECT_EQ(Action->ExecuteItem_Index(), 1);
  // The caption and the enabled state reach the menu item through the link.
  Action->SetCaption(u"Tlačiť");
  Action->SetEnabled(false);
  EXPECT_EQ(menu->Caption(), u"Tlačiť");
  EXPECT_FALSE(menu->Enabled());
}

TEST_F(ZCLMultiActionTest, ShortCutsNumberTheItemsAndShiftOpensTheChoice) {
  // With Ctrl numbering the visible items show Ctrl+1 and Ctrl+2, so a hidden copy of the first
  // item carries F5 itself. The choice entry adds Shift to the action's key; Shift+F6 already has
  // it, so there the entry stays without a key. With no shortcut the numbers, the separator and
  // the choice entry are absent, but the hidden copy is still made because numbering is on.
  struct TCase {
    const char* Name;
    const char16_t* ShortCut;
    bool CtrlNumbers;
    std::vector<const char16_t*> Extended;
    std::vector<std::string> Expected;  // caption=shortcut, hidden items in brackets
  };
  const std::vector<TCase> cases{
      {"ctrl numbers", u"F5", true, {},
       {"Jeden=Ctrl+1", "Dva=Ctrl+2", "-=", "Tlač...=Shift+F5", "[Jeden=F5]"}},
      {"plain", u"F5", false, {}, {"Jeden=F5", "Dva=", "-=", "Tlač...=Shift+F5"}},
      {"shift in the shortcut", u"Shift+F6", false, {}, {"Jeden=Shift+F6", "Dva=", "-=", "Tlač...="}},
      {"extended shortcut wins", u"F5", true, {u"", u"Alt+D"},
       {"Jeden=Ctrl+1", "Dva=Alt+D", "-=", "Tlač...=Shift+F5", "[Jeden=F5]"}},
      {"no shortcut", u"", true, {}, {"Jeden=", "Dva=", "[Jeden=]"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The cases share one action, so its items, shortcut, numbering and extended shortcuts are set
    // anew here; a leftover would change the next case's menu.
    Action->Items()->Clear();
    Action->SetShortCut(vcl::TextToShortCut(c.ShortCut));
    Action->SetShortCutCtrlNumber(c.CtrlNumbers);
    Action->ExtendedShortCuts()->Clear();
    // An extended shortcut belongs to the item at the same position: the empty first text leaves
    // Jeden its Ctrl+1, while Dva gets Alt+D in place of Ctrl+2.
    for (const char16_t* s : c.Extended) Action->ExtendedShortCuts()->Add(s);
    vcl::TMenuItem* menu = MenuWith({u"Jeden", u"Dva"});
    std::vector<std::string> got;
    for (Integer i = 0; i < menu->Count(); ++i) {
      vcl::TMenuItem* item = menu->Items(i);
      std::string text = rtl::StringToUtf8(item->Caption()) + "=" + (item->ShortCut() ? ShortCutOf(item) : "");
      got.push_back(item->Visible() ? text : "[" + text + "]");
    }
    EXPECT_EQ(got, c.Expected);
    delete menu;
  }
}

TEST_F(ZCLMultiActionTest, TheHiddenTwinAndASingleItemRunItemZero) {
  Action->SetShortCut(vcl::TextToShortCut(u"F5"));
  Action->SetShortCutCtrlNumber(true);
  vcl::TMenuItem* menu = MenuWith({u"Jeden", u"Dva"});
  // The menu holds Jeden, Dva, the separator, the choice entry and the hidden twin, so Count() - 1
  // is 4, the twin. Being hidden does not stop its Click.
  menu->Items(menu->Count() - 1)->Click();
  vcl::Application->ProcessMessages();
  EXPECT_EQ(Log.Lines, std::vector<std::string>{"item 0"});
  // One item: no sub-menu, the item itself runs item 0 and has the key.
  Action->Items()->Delete(1);
  // The menu item made earlier is rebuilt in place: its sub-items go and F5 moves onto the item
  // itself.
  EXPECT_EQ(menu->Count(), 0);
  EXPECT_EQ(ShortCutOf(menu), "F5");
  menu->Click();
  vcl::Application->ProcessMessages();
  EXPECT_EQ(Log.Lines, (std::vector<std::string>{"item 0", "item 0"}));
  // The framework's control has no choice dialog.
  TZCLMultiMenuControl plain(nullptr);
  EXPECT_THROW(plain.Choice(), rtl::Exception);
}

TEST_F(ZCLMultiActionTest, TheControlHintTellsTheKeyAndTheFirstItem) {
  Action->SetHint(u"Vytlačí doklad\r\ndruhý riadok");
  Action->Items()->Add(u"&Náhľad");
  Action->Items()->Add(u"Tlač");
  // The hint ends at its first line break, and the item's caption is added without its ampersand.
  EXPECT_EQ(Action->ControlHint(), u"Vytlačí doklad - Náhľad");
  Action->SetDefault(true);
  EXPECT_EQ(Action->ControlHint(), u"Vytlačí doklad (Enter) - Náhľad");
  Action->SetForcedMenu(true);
  EXPECT_EQ(Action->ControlHint(), u"Vytlačí doklad (Enter)");
  Action->SetShortCut(vcl::TextToShortCut(u"F5"));
  // "(Enter)" stood for a default action without a shortcut; once F5 is set it disappears, and F5
  // itself is not written into the hint.
  EXPECT_EQ(Action->ControlHint(), u"Vytlačí doklad");
}

TEST_F(ZCLMultiActionTest, ExecuteRunsItemZeroAndExtendedShortCutsRunTheirItem) {
  // Nobody else handles it: the item handler gets item 0.
  EXPECT_TRUE(Action->Execute());
  // No items were added in this test, so the index reaches the handler without an entry in Items
  // behind it; the same holds for the indexes 1, 2 and 3 below.
  EXPECT_EQ(Log.Lines, std::vector<std::string>{"item 0"});
  for (const char16_t* s : {u"", u"Ctrl+D"}) Action->ExtendedShortCuts()->Add(s);
  EXPECT_TRUE(Action->HandleExtendedShortCuts(vcl::TextToShortCut(u"Ctrl+D"), {}));
  EXPECT_FALSE(Action->HandleExtendedShortCuts(vcl::TextToShortCut(u"Ctrl+E"), {}));
  Action->SetEnabled(false);
  // A disabled action reports the key as not handled and runs nothing, so the log keeps its two
  // lines.
  EXPECT_FALSE(Action->HandleExtendedShortCuts(vcl::TextToShortCut(u"Ctrl+D"), {}));
  EXPECT_EQ(Log.Lines, (std::vector<std::string>{"item 0", "item 1"}));
  // The action list answers first: the item handler is not asked.
  auto* list = new vcl::TActionList(Form.get());
  struct TListHandler {
    Integer Seen = -1;
    void Execute(vcl::TBasicAction* action, bool& handled) {
      // The index is read while the list is being asked, so the action must have set it before it
      // calls the list.
      Seen = static_cast<TZCLCustMultiAction*>(action)->ExecuteItem_Index();
      handled = true;
    }
  } handler;
  list->OnExecute = rtl::MethodOf<&TListHandler::Execute>(&handler);
  Action->SetActionList(list);
  Action->SetEnabled(true);
  // With false the list is asked first, and its handled = true keeps the item handler from
  // running. With true, as in the next call, the list is passed over.
  Action->ExecuteItem(3, false);
  EXPECT_EQ(handler.Seen, 3);
  EXPECT_EQ(Log.Lines.size(), 2u);
  Action->ExecuteItem(2, true);
  EXPECT_EQ(Log.Lines.back(), "item 2") << "without the list";
}

TEST_F(ZCLMultiActionTest, AWrappedPopupMenuGivesItsLeavesAsItems) {
  auto* menu = new TZCLPopupMenu(Form.get());
  const auto add = [&](vcl::TMenuItem* parent, const char16_t* caption) {
    auto* item = new vcl::TMenuItem(Form.get());
    item->SetCaption(caption);
    item->OnClick = rtl::MethodOf<&TMultiActionLog::Clicked>(&Log);
    parent->Add(item);
    return item;
  };
  add(menu->Items(), u"Náhľad")->SetHint(u"Ukáže doklad");
  vcl::TMenuItem* export_ = add(menu->Items(), u"Export");
  add(export_, u"PDF");
  add(export_, u"CSV")->SetEnabled(false);
  TZCLCustMultiAction* action = TZCLCustMultiAction::CreatePopupMenuAction(Form.get(), u"Doklad", menu);
  // The action takes its hint from the menu's first entry, Náhľad.
  EXPECT_EQ(action->Hint(), u"Ukáže doklad");
  bool active = true;
  ASSERT_TRUE(action->OnPrepare);
  // The handler is called by hand, as no control prepares the action here; it answers through the
  // last argument.
  action->OnPrepare(action, action, active);
  EXPECT_TRUE(active);
  std::vector<std::string> items;
  for (Integer i = 0; i < action->Items()->Count(); ++i) items.push_back(rtl::StringToUtf8(action->Items()->Strings(i)));
  // Export has children, so it appears as the front part of their paths and not as an item. The
  // disabled CSV stays in the list and keeps index 2.
  EXPECT_EQ(items, (std::vector<std::string>{"Náhľad", "Export\\PDF", "Export\\CSV"}));
  EXPECT_EQ(action->SubItemsDelimiter(), u"\\");
  action->ExecuteItem(1, true);
  action->ExecuteItem(2, true);  // disabled: nothing
  EXPECT_EQ(Log.Lines, std::vector<std::string>{"click PDF"});
  // A change of the menu rebuilds the items.
  add(menu->Items(), u"Koniec");
  // The count is read without another OnPrepare, so the rebuild follows from the menu's change
  // alone.
  EXPECT_EQ(action->Items()->Count(), 4);
  // Without the menu the action is not active.
  delete menu;
  // Set back to true so that the false below can come from the handler alone.
  active = true;
  action->OnPrepare(action, action, active);
  EXPECT_FALSE(active);
}

}  // namespace
