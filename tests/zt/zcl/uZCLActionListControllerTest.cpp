// The action list controller: one element per active framework action in
// the control box and under the menu item (button, check box, separator,
// combo button), bound tool controls, vetoes and the "*" category, shared
// shortcuts given up while disabled, kept-apart actions at the end, the
// box widened for wide buttons and hidden at width 0, and everything
// cleared when the action list goes.
#include "zt/zcl/uZtActionListController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/classes/ClassesFiler.h"
#include "platform/classes/ClassesFilerText.h"
#include "platform/rtl/RtlClasses.h"
#include "platform/vcl/VclForms.h"
#include "platform/graphics/GfxImageList.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclMenuImages.h"
#include "platform/vcl/VclMenus.h"
#include "platform/vcl/VclStdCtrls.h"
#include "zt/zcl/ZclControlsTestSupport.h"
#include "zt/zcl/ZclTestSupport.h"
#include "zt/zcl/uZCLCheckBox.h"
#include "zt/zcl/uZtButton.h"
#include "zt/zcl/uZtCheckBox.h"
#include "zt/zcl/uZtComboButton.h"
#include "zt/zcl/uZtControlBox.h"
#include "zt/zcl/uZtMultiAction.h"
#include "zt/zcl/uZtPanel.h"

namespace {

using namespace zt;
using namespace zcltest;

// Receives the two events the tests hook up: Lines collects the name of each action that ran, in
// order, and Vetoed names the actions that Prepare turns down.
struct TControllerLog {
  std::vector<std::string> Lines;
  std::vector<std::string> Vetoed;
  void Executed(rtl::TObject* sender) {
    // The cast is unchecked, so this handler may be attached only to events whose sender is a
    // component.
    Lines.push_back(rtl::StringToUtf8(static_cast<vcl::TComponent*>(sender)->Name()));
  }
  void Prepare(rtl::TObject*, vcl::TContainedAction* action, bool& active) {
    // Only ever sets active to false. For a name that is not listed, the value the controller
    // passed in stays as it was.
    for (const std::string& name : Vetoed)
      if (rtl::StringToUtf8(action->Name()) == name) active = false;
  }
};

class ZCLActionListControllerTest : public TControlsFixture {
 public:
  void SetUp() override {
    // Has to come first, because everything below is owned by the form.
    TControlsFixture::SetUp();
    List = new vcl::TActionList(Form.get());
    CtlBox = Add<TZtControlBox>(Form.get(), 0, 0, 100, 280);
    // Without a bevel an aligned child can be as wide as the box, which the test of the kept-apart
    // actions compares exactly.
    CtlBox->SetBevelOuter(vcl::bvNone);
    Menu = new vcl::TMainMenu(Form.get());
    Root = new vcl::TMenuItem(Form.get());
    Root->SetCaption(u"&Akcie");
    Menu->Items()->Add(Root);
    Controller = new TZtActionListController(Form.get());
    // Hooked up before a test connects the action list, so a veto already counts when the elements
    // are first generated.
    Controller->OnPrepare = rtl::MethodOf<&TControllerLog::Prepare>(&Log);
  }
  template <class A>
  A* NewAction(const char16_t* name, const char16_t* caption) {
    // Owned by the form, so no test has to free it. The names must differ within a form, and the
    // order of the calls is the order in which the elements are expected.
    auto* a = new A(Form.get());
    a->SetName(name);
    a->SetCaption(caption);
    a->SetOnExecute(rtl::MethodOf<&TControllerLog::Executed>(&Log));
    a->SetActionList(List);
    return a;
  }
  // Kept out of SetUp so that a test can prepare its actions first. An action added or changed
  // after this call may need RefreshActions before its elements are checked.
  void Connect() {
    Controller->SetControlBox(CtlBox);
    Controller->SetMenuItem(Root);
    Controller->SetActionList(List);
  }
  // Lists only the direct children of the root item; a separator appears as "-", and the sub-items
  // of a multi-action are left out.
  std::vector<std::string> MenuCaptions() const {
    std::vector<std::string> out;
    for (Integer i = 0; i < Root->Count(); ++i) out.push_back(rtl::StringToUtf8(Root->Items(i)->Caption()));
    return out;
  }

  // The form owns the objects behind these pointers. A test that deletes one itself has to reset
  // the pointer, as the last fixture test does with the list.
  vcl::TActionList* List = nullptr;
  TZtControlBox* CtlBox = nullptr;
  vcl::TMainMenu* Menu = nullptr;
  vcl::TMenuItem* Root = nullptr;
  TZtActionListController* Controller = nullptr;
  TControllerLog Log;
};

TEST_F(ZCLActionListControllerTest, EachActionGetsItsElementInTheBoxAndTheMenu) {
  NewAction<TZCLAction>(u"actUlozit", u"&Uložiť");
  NewAction<TZCLCustSeparatorAction>(u"actSep", u"");
  // Checked before the controller is connected, so the check box has to pick the state up when it
  // is made.
  NewAction<TZCLCustCheckAction>(u"actDetail", u"&Detail")->SetChecked(true);
  auto* multi = NewAction<TZtMultiAction>(u"actTlac", u"&Tlač");
  multi->Items()->Add(u"Náhľad");
  multi->Items()->Add(u"Tlačiť");
  auto* hidden = NewAction<TZCLAction>(u"actSkryta", u"Skrytá");
  hidden->SetShowControl(false);
  hidden->SetShowMenuItem(false);
  // A plain platform action, not one of the framework's own classes. It is in the list but must
  // get neither a control nor a menu item.
  auto* platformAction = new vcl::TAction(Form.get());
  platformAction->SetName(u"actPlatform");
  platformAction->SetActionList(List);
  Connect();
  Form->Show();
  const std::vector<vcl::TControl*>& controls = Controller->GeneratedControls();
  // Six actions are in the list, but the hidden one and the platform one yield nothing, which
  // leaves four.
  ASSERT_EQ(controls.size(), 4u);
  EXPECT_NE(dynamic_cast<TZtButton*>(controls[0]), nullptr);
  EXPECT_NE(dynamic_cast<TZtPanel*>(controls[1]), nullptr);
  auto* check = dynamic_cast<TZtCheckBox*>(controls[2]);
  ASSERT_NE(check, nullptr);
  EXPECT_TRUE(check->Checked());
  auto* combo = dynamic_cast<TZtComboButton*>(controls[3]);
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->Items()->Count(), 2);
  // The control's name is the action's with a C in front, the menu item's the same with an M, so
  // the three can live in one form without a clash.
  EXPECT_EQ(controls[0]->Name(), u"CactUlozit");
  EXPECT_EQ(controls[0]->Caption(), u"&Uložiť");
  // In the box in the actions' order, the separator thin.
  for (size_t i = 1; i < controls.size(); ++i) EXPECT_GT(controls[i]->Top(), controls[i - 1]->Top()) << i;
  EXPECT_EQ(controls[1]->Height(), 2);
  // The menu: one item each, the separator a line, the multi-action with
  // its sub-items.
  EXPECT_EQ(MenuCaptions(), (std::vector<std::string>{"&Uložiť", "-", "&Detail", "&Tlač"}));
  EXPECT_EQ(Root->Items(0)->Name(), u"MactUlozit");
  EXPECT_EQ(Root->Items(3)->Count(), 2);
  // The button and the menu item run the action.
  vcl::MouseClick(controls[0]->ClientToScreen(vcl::TPoint(5, 5)));
  vcl::Application->ProcessMessages();
  Root->Items(0)->Click();
  vcl::Application->ProcessMessages();
  // One line from the mouse click and one from the menu item: each ran the action exactly once.
  EXPECT_EQ(Log.Lines, (std::vector<std::string>{"actUlozit", "actUlozit"}));
  // A refresh rebuilds the same set.
  Controller->RefreshActions();
  // Still four and not eight, so the old elements went before the new ones were made.
  EXPECT_EQ(Controller->GeneratedControls().size(), 4u);
  EXPECT_EQ(Root->Count(), 4);
}

TEST_F(ZCLActionListControllerTest, TheGeneratedMenuItemsDrawFromTheActionListsImages) {
  auto* images = new vcl::TImageList(Form.get());
  auto* menuImages = new vcl::TImageList(Form.get());
  // The menu and the action list get different image lists, so the checks below can tell which of
  // the two an item draws from.
  Menu->SetImages(menuImages);
  List->SetImages(images);
  NewAction<TZCLAction>(u"actUlozit", u"&Uložiť");
  Connect();
  ASSERT_EQ(Root->Count(), 1);
  EXPECT_EQ(vcl::SubMenuImages(Root), images);
  EXPECT_EQ(vcl::MenuItemImageList(Root->Items(0)), images);
  // The bar's own item keeps the menu's images.
  EXPECT_EQ(vcl::MenuItemImageList(Root), menuImages);
  // A freed list is forgotten: the items fall back to the menu's.
  delete images;
  EXPECT_EQ(vcl::SubMenuImages(Root), nullptr);
  // The menu's own list was there all along, hidden behind the one set for the submenu.
  EXPECT_EQ(vcl::MenuItemImageList(Root->Items(0)), menuImages);
  // A list taken away, and a freed item, leave nothing behind.
  auto* other = new vcl::TImageList(Form.get());
  auto* item = new vcl::TMenuItem(Form.get());
  vcl::SetSubMenuImages(item, other);
  EXPECT_EQ(vcl::SubMenuImages(item), other);
  vcl::SetSubMenuImages(item, nullptr);
  EXPECT_EQ(vcl::SubMenuImages(item), nullptr);
  vcl::SetSubMenuImages(item, other);
  // The item goes first and the list after it: freeing the list must not reach for an item that no
  // longer exists.
  delete item;
  delete other;  // no entry of the freed item is left to hear of it
}

TEST_F(ZCLActionListControllerTest, VetoesAndSharedShortCuts) {
  const vcl::TShortCut f5 = vcl::TextToShortCut(u"F5");
  auto* a = NewAction<TZCLAction>(u"actA", u"A");
  auto* b = NewAction<TZCLAction>(u"actB", u"B");
  auto* c = NewAction<TZCLAction>(u"actC", u"C");
  auto* unique = NewAction<TZCLAction>(u"actD", u"D");
  // Three actions share F5 while the fourth has F6 to itself.
  for (TZCLAction* x : {a, b, c}) x->SetShortCut(f5);
  unique->SetShortCut(vcl::TextToShortCut(u"F6"));
  // Set to true on purpose: connecting has to turn it off again for a shortcut nobody shares, and
  // turn it on for the three that share one.
  unique->SetClearShortCutWhenDisable(true);
  auto* vetoed = NewAction<TZCLAction>(u"actE", u"E");
  auto* star = NewAction<TZCLAction>(u"actF", u"F");
  // Both E and F are vetoed below, but the "*" category outweighs the veto, so only E is missing
  // from the menu.
  star->SetCategory(u"*");
  Log.Vetoed = {"actE", "actF"};
  Connect();
  EXPECT_TRUE(a->ClearShortCutWhenDisable());
  EXPECT_TRUE(b->ClearShortCutWhenDisable());
  EXPECT_TRUE(c->ClearShortCutWhenDisable());
  EXPECT_FALSE(unique->ClearShortCutWhenDisable());
  EXPECT_EQ(MenuCaptions(), (std::vector<std::string>{"A", "B", "C", "D", "F"})) << "E vetoed, F of every page";
  (void)vetoed;
  // The disabled ones give the key up to the enabled one.
  a->SetEnabled(false);
  c->SetEnabled(false);
  EXPECT_EQ(a->ShortCut(), 0);
  EXPECT_EQ(b->ShortCut(), f5);
  Form->Show();
  vcl::TypeKey(vcl::VK_F5, {});
  vcl::Application->ProcessMessages();
  EXPECT_EQ(Log.Lines, std::vector<std::string>{"actB"});
}

TEST_F(ZCLActionListControllerTest, KeptApartActionsComeLast) {
  NewAction<TZCLAction>(u"actA", u"A");
  // Created second on purpose: it keeps index 1 among the generated controls, which follow the
  // actions, while on screen and in the menu it moves behind B.
  NewAction<TZCLAction>(u"actZavriet", u"Zavrieť")->SetKeepApart(true);
  NewAction<TZCLAction>(u"actB", u"B");
  Connect();
  TZCLCustControlBox* apart = Controller->KeepApartBox();
  ASSERT_NE(apart, nullptr);
  EXPECT_NE(dynamic_cast<TZtControlBox*>(apart), nullptr);
  EXPECT_EQ(apart->Align(), vcl::alBottom);
  EXPECT_EQ(Controller->GeneratedControls()[1]->Parent(), apart);
  EXPECT_EQ(apart->Parent(), CtlBox);
  EXPECT_EQ(apart->TabOrder(), CtlBox->ControlCount() - 1);
  // At the bottom of the box, the kept-apart button inside it.
  vcl::TControl* zavriet = Controller->GeneratedControls()[1];
  EXPECT_EQ(apart->BoundsRect().Bottom, CtlBox->Height()) << apart->Top() << " " << apart->Height();
  EXPECT_EQ(apart->Width(), CtlBox->Width());
  EXPECT_GE(apart->Height(), zavriet->Height());
  EXPECT_TRUE(zavriet->Visible());
  EXPECT_GE(zavriet->Top(), 0);
  EXPECT_LE(zavriet->BoundsRect().Bottom, apart->Height()) << zavriet->Top() << " " << zavriet->Height();
  EXPECT_GT(zavriet->Width(), 0);
  // No separator action exists in this test: the controller puts the line before the kept-apart
  // items itself.
  EXPECT_EQ(MenuCaptions(), (std::vector<std::string>{"A", "B", "-", "Zavrieť"}));
  // A horizontal box keeps them at the right.
  CtlBox->SetLayoutDirection(TZCLCustControlBox::ldHorizontal);
  Controller->RefreshActions();
  // Asked for again and not taken from the earlier pointer, because a refresh rebuilds what was
  // generated.
  ASSERT_NE(Controller->KeepApartBox(), nullptr);
  EXPECT_EQ(Controller->KeepApartBox()->Align(), vcl::alRight);
}

TEST_F(ZCLActionListControllerTest, TheBoxWidensForWideButtonsAndHidesAtWidthZero) {
  CtlBox->SetWidth(60);
  NewAction<TZCLAction>(u"actKratka", u"OK");
  Connect();
  auto* button = dynamic_cast<TZCLCustButton*>(Controller->GeneratedControls()[0]);
  ASSERT_NE(button, nullptr);
  // The button's best width plus a margin of 8 on each side. A best width of 75 would need 91 and
  // widen the box from 60 to 91; one of 40 would need 56 and leave it at 60.
  const Integer needed = button->GetOptimalWidth() + 2 * 8;
  EXPECT_EQ(CtlBox->Width(), std::max(60, needed));
  CtlBox->SetWidth(300);
  NewAction<TZCLAction>(u"actDlha", u"Veľmi dlhý popis tlačidla, ktorý sa nezmestí");
  Controller->RefreshActions();
  auto* wide = dynamic_cast<TZCLCustButton*>(Controller->GeneratedControls()[1]);
  ASSERT_NE(wide, nullptr);
  // The same rule from a wider start: the box grows if the long caption needs more than 300, and
  // it never shrinks below what it had.
  EXPECT_EQ(CtlBox->Width(), std::max(300, wide->GetOptimalWidth() + 16));
  // Remembered because hiding sets the width to 0, and showing the box must bring back exactly
  // this value, even after a refresh in between.
  const Integer width = CtlBox->Width();
  Controller->SetHiddenControlBox(true);
  EXPECT_EQ(CtlBox->Width(), 0);
  Controller->RefreshActions();
  EXPECT_EQ(CtlBox->Width(), 0) << "placing controls does not widen a hidden box";
  Controller->SetHiddenControlBox(false);
  EXPECT_EQ(CtlBox->Width(), width);
}

TEST_F(ZCLActionListControllerTest, ToolControlsAreBoundAndLetGoWithTheList) {
  auto* tool = Add<vcl::TButton>(Form.get(), 200, 0, 60, 25);
  tool->SetName(u"btnTool");
  auto* action = NewAction<TZCLAction>(u"actNastroj", u"Nástroj");
  // Two lines, of which the tool control is to show only the first as its hint.
  action->SetHint(u"Prvý riadok\nDruhý riadok");
  action->SetToolControl(tool);
  Connect();
  EXPECT_EQ(tool->Action(), action);
  EXPECT_EQ(tool->Hint(), u"Prvý riadok");
  EXPECT_EQ(Controller->ToolControls().size(), 1u);
  // Being bound to a tool control does not replace the generated elements; the action gets them as
  // well.
  EXPECT_FALSE(Controller->GeneratedControls().empty());
  // The list goes: everything generated goes, the tool control is unbound.
  delete List;
  // The fixture's pointer would otherwise keep pointing at the freed list.
  List = nullptr;
  EXPECT_EQ(Controller->ActionList(), nullptr);
  EXPECT_TRUE(Controller->GeneratedControls().empty());
  EXPECT_EQ(Root->Count(), 0);
  EXPECT_EQ(tool->Action(), nullptr);
  // Without its action the button has nothing to run, so it is left disabled as well as unbound.
  EXPECT_FALSE(tool->Enabled());
  EXPECT_EQ(CtlBox->ControlCount(), 0);
}

TEST(ZCLActionListControllerStreaming, ItsReferencesAndSizesTravelInTheFormStream) {
  // These tests run without the fixture, so they choose the headless backend themselves before any
  // form is made.
  vcl::UseHeadlessBackend();
  auto form = zcltest::NewStreamRoot();
  auto* list = new vcl::TActionList(form.get());
  list->SetName(u"Akcie");
  auto* box = rtl::NewObject<TZtControlBox>(form.get());
  box->SetName(u"Box");
  box->SetParent(form.get());
  auto* menu = new vcl::TMainMenu(form.get());
  menu->SetName(u"Menu");
  auto* item = new vcl::TMenuItem(form.get());
  item->SetName(u"miAkcie");
  item->SetCaption(u"&Akcie");
  menu->Items()->Add(item);
  auto* controller = new TZtActionListController(form.get());
  controller->SetName(u"Ovladac");
  // Taken before anything is set: references that are empty and sizes at their defaults must not
  // be written at all.
  String text = vcl::ComponentToText(form.get());
  for (const char16_t* absent : {u"ActionList =", u"ControlBox =", u"MenuItem =", u"ButtonHeight", u"HiddenControlBox"})
    EXPECT_EQ(text.find(absent), String::npos) << rtl::StringToUtf8(absent);

  controller->SetActionList(list);
  controller->SetControlBox(box);
  controller->SetMenuItem(item);
  controller->SetButtonHeight(30);
  controller->SetMarginWidth(12);
  controller->SetControlsDistance(6);
  text = vcl::ComponentToText(form.get());
  zcltest::ExpectTextHolds(text, {u"ActionList = Akcie", u"ControlBox = Box", u"MenuItem = miAkcie",
                                  u"ButtonHeight = 30", u"MarginWidth = 12", u"ControlsDistance = 6"});
  EXPECT_EQ(text.find(u"SeparatorHeight"), String::npos) << "at its default";

  // Writes the form and reads it into a second one, where the references are stored as names and
  // have to be resolved again.
  auto read = zcltest::StreamedCopy(form.get());
  auto* back = dynamic_cast<TZtActionListController*>(read->FindComponent(u"Ovladac"));
  ASSERT_NE(back, nullptr);
  // Compared with the components of the copy, so a reference still pointing into the first form
  // would fail.
  EXPECT_EQ(back->ActionList(), read->FindComponent(u"Akcie"));
  EXPECT_EQ(back->ControlBox(), read->FindComponent(u"Box"));
  EXPECT_EQ(back->MenuItem(), read->FindComponent(u"miAkcie"));
  EXPECT_EQ(back->ButtonHeight(), 30);
  EXPECT_EQ(back->MarginWidth(), 12);
  EXPECT_EQ(back->ControlsDistance(), 6);
  // This value was not in the text, so the copy has it from its own default.
  EXPECT_EQ(back->SeparatorHeight(), 2);
}

// HiddenControlBox is read before the ControlBox reference is fixed up: the
// box read with its width is hidden once the form is loaded. A box written
// hidden (width 0) stays so. Either way showing it gives its width back.
TEST(ZCLActionListControllerStreaming, AHiddenControlBoxReadFromAStreamIsHidden) {
  vcl::UseHeadlessBackend();
  const struct {
    bool hiddenFirst;  // hidden before the box was assigned: the box keeps its width
  } cases[] = {{true}, {false}};
  for (const auto& c : cases) {
    auto form = zcltest::NewStreamRoot();
    auto* box = rtl::NewObject<TZtControlBox>(form.get());
    box->SetName(u"Box");
    box->SetParent(form.get());
    box->SetWidth(120);
    auto* controller = new TZtActionListController(form.get());
    controller->SetName(u"Ovladac");
    // There is no box yet, so only the flag is set and nothing is narrowed.
    if (c.hiddenFirst) controller->SetHiddenControlBox(true);
    controller->SetControlBox(box);
    // In the first case the flag is already true and the call changes nothing, so the box keeps
    // its 120. In the second the box is there and the flag is new, so the width drops to 0.
    controller->SetHiddenControlBox(true);
    EXPECT_EQ(box->Width(), c.hiddenFirst ? 120 : 0);

    auto read = zcltest::StreamedCopy(form.get());
    auto* back = dynamic_cast<TZtActionListController*>(read->FindComponent(u"Ovladac"));
    auto* backBox = dynamic_cast<TZtControlBox*>(read->FindComponent(u"Box"));
    ASSERT_TRUE(back && backBox);
    EXPECT_TRUE(back->HiddenControlBox());
    // The box was written with 120 in one case and 0 in the other, and both have to end up hidden
    // once loaded.
    EXPECT_EQ(backBox->Width(), 0) << "hidden first: " << c.hiddenFirst;
    back->SetHiddenControlBox(false);
    // In the second case the box itself was written with width 0, so the 120 has to reach the copy
    // by another way than the box's own width.
    EXPECT_EQ(backBox->Width(), 120) << "hidden first: " << c.hiddenFirst;
  }
}

}  // namespace
