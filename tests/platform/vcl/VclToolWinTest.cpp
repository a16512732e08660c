// The tool bar on a form of the headless back-end: one action drives a
// button, a menu item and a tool button; buttons line up and wrap; check
// groups; the drop-down menu.
#include "platform/vcl/VclToolWin.h"

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclResponder.h"
#include "platform/vcl/VclStdCtrls.h"
#include "platform/vcl/VclTestSupport.h"

namespace {

using namespace vcl;
using vcltest::TRecorder;

// Tests the tool bar and its buttons through a real form on the headless back-end. The fixture
// shows a form holding an empty bar before each test, and the tests put tool buttons on it, click
// them through a helper that also empties the message queue, and then compare the buttons' state,
// positions or the recorded events. The form is the owner of the components the tests make, so
// freeing it at the end is all the cleaning up they need. The back-end has to be chosen before the
// first control is made.
class ToolBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseHeadlessBackend(DefaultHeadlessScreen(), true);
    Form = new TForm;
    Form->SetBounds(50, 50, 300, 200);
    Bar = new TToolBar(Form);
    Bar->SetName(u"Bar");
    Bar->SetParent(Form);
    Bar->SetShowCaptions(true);
    Form->Show();
    Application->ProcessMessages();
  }
  void TearDown() override {
    rtl::FreeObject(Form);
    Application->ProcessMessages();
  }
  TToolButton* AddButton(StringView name, TToolButtonStyle style = tbsButton) {
    auto* b = new TToolButton(Form);
    b->SetName(name);
    b->SetStyle(style);
    // The name and style are set before the parent, so the bar receives a button whose kind, and
    // with it its width, is already settled.
    b->SetParent(Bar);
    return b;
  }
  static void Click(TControl* c) {
    ClickControl(c);
    // Work the click left in the message queue is done before the caller looks at the result.
    Application->ProcessMessages();
  }

  TForm* Form = nullptr;
  TToolBar* Bar = nullptr;
  TRecorder Events;
};

TEST_F(ToolBarTest, AnActionDrivesAButtonAMenuItemAndAToolButton) {
  auto* list = new TActionList(Form);
  auto* bold = new TAction(Form);
  bold->SetName(u"Bold");
  bold->SetActionList(list);
  bold->SetCaption(u"&Tučné");
  bold->SetAutoCheck(true);
  bold->SetShortCut(ShortCut('B', {ssCtrl}));
  bold->SetOnExecute(rtl::MethodOf<&TRecorder::Click>(&Events));
  auto* button = new TButton(Form);
  button->SetParent(Form);
  button->SetTop(100);
  button->SetAction(bold);
  auto* menu = new TMainMenu(Form);
  menu->SetAutoHotkeys(maManual);  // captions exactly as the action gives them
  auto* item = new TMenuItem(Form);
  menu->Items()->Add(item);
  Form->SetMenu(menu);
  item->SetAction(bold);
  TToolButton* tool = AddButton(u"ToolBold", tbsCheck);
  tool->SetAction(bold);

  struct TState {
    const char16_t* Caption;
    bool Enabled, Checked;
  };
  // Compares all three clients with one expected state. The plain button has no check to compare,
  // so the check is read from the menu item and, as Down, from the tool button.
  auto expect = [&](const TState& s) {
    EXPECT_EQ(button->Caption(), s.Caption);
    EXPECT_EQ(item->Caption(), s.Caption);
    EXPECT_EQ(tool->Caption(), s.Caption);
    EXPECT_EQ(button->Enabled(), s.Enabled);
    EXPECT_EQ(item->Enabled(), s.Enabled);
    EXPECT_EQ(tool->Enabled(), s.Enabled);
    EXPECT_EQ(item->Checked(), s.Checked);
    EXPECT_EQ(tool->Down(), s.Checked);
  };
  expect({u"&Tučné", true, false});
  // Each client runs the action, and the check follows everywhere.
  Click(tool);
  expect({u"&Tučné", true, true});
  item->Click();
  expect({u"&Tučné", true, false});
  // The shortcut belongs to the action, so the key runs it without any of the three clients being
  // clicked.
  TypeKey('B', {ssCtrl});
  Application->ProcessMessages();
  expect({u"&Tučné", true, true});
  Click(button);
  expect({u"&Tučné", true, false});
  // One execution each from the tool button, the menu item, the shortcut and the plain button.
  // AutoCheck flipped the check four times, which brings it back to false.
  EXPECT_EQ(Events.Log.size(), 4u);
  bold->SetCaption(u"Hrubé");
  bold->SetEnabled(false);
  expect({u"Hrubé", false, false});
  Click(tool);
  TypeKey('B', {ssCtrl});
  Application->ProcessMessages();
  EXPECT_EQ(Events.Log.size(), 4u) << "a disabled action runs from nowhere";

  // Without a handler, the idle update disables it.
  bold->SetEnabled(true);
  bold->SetOnExecute({});
  // The action was enabled again just above, so the disabled state expected next can only come
  // from this idle update.
  Application->DoActionIdle();
  expect({u"Hrubé", false, false});
}

TEST_F(ToolBarTest, ButtonsLineUpAndWrap) {
  Bar->SetShowCaptions(false);
  Bar->SetButtonWidth(30);
  TToolButton* a = AddButton(u"A");
  TToolButton* sep = AddButton(u"Sep", tbsSeparator);
  TToolButton* b = AddButton(u"B");
  TToolButton* c = AddButton(u"C", tbsDropDown);
  // Each button starts where the one before it ends: 0, 0 + 30 = 30, 30 + 8 = 38 and 38 + 30 = 68.
  // The drop-down button is 30 + 14 = 44 wide.
  EXPECT_EQ(a->BoundsRect(), rtl::Bounds(0, 2, 30, 22));
  EXPECT_EQ(sep->BoundsRect(), rtl::Bounds(30, 2, 8, 22));
  EXPECT_EQ(b->BoundsRect(), rtl::Bounds(38, 2, 30, 22));
  EXPECT_EQ(c->BoundsRect(), rtl::Bounds(68, 2, 44, 22)) << "the arrow widens a drop-down button";
  EXPECT_EQ(Bar->RowCount(), 1);
  // The separator counts as a button, so A is 0, Sep is 1 and B is 2.
  EXPECT_EQ(b->Index(), 2);
  // Narrower than the buttons: they wrap; an explicit wrap starts a row.
  Bar->SetAlign(alNone);
  Bar->SetAutoSize(true);
  // A, Sep and B end at 68, and C would reach 68 + 44 = 112, past the 80 given here. C therefore
  // opens a second row at 2 + 22 = 24.
  Bar->SetWidth(80);
  Bar->Realign();
  EXPECT_EQ(Bar->RowCount(), 2);
  EXPECT_EQ(c->BoundsRect(), rtl::Bounds(0, 24, 44, 22));
  EXPECT_EQ(Bar->Height(), 2 + 2 * 22);
  // The wrap ends the row after A. Sep and B then take 8 + 30 = 38 of the second row, and C would
  // end at 82, past 80, so it needs a third.
  a->SetWrap(true);
  EXPECT_EQ(Bar->RowCount(), 3);
  EXPECT_EQ(sep->Top(), 24);
  Bar->MoveButton(c, 0);
  EXPECT_EQ(c->Index(), 0);
  rtl::FreeObject(b);
  EXPECT_EQ(Bar->ButtonCount(), 3);
}

TEST_F(ToolBarTest, GroupedCheckButtonsKeepOneDown) {
  TToolButton* left = AddButton(u"Left", tbsCheck);
  TToolButton* center = AddButton(u"Center", tbsCheck);
  TToolButton* right = AddButton(u"Right", tbsCheck);
  TToolButton* other = AddButton(u"Other", tbsCheck);
  for (TToolButton* b : {left, center, right}) {
    b->SetGrouped(true);
    b->SetCaption(b->Name());
  }
  other->SetCaption(u"Other");
  // Two buttons start down, one in the group and one outside it, so the next click shows which of
  // them it releases.
  left->SetDown(true);
  other->SetDown(true);
  Click(right);
  EXPECT_FALSE(left->Down());
  EXPECT_TRUE(right->Down());
  EXPECT_TRUE(other->Down()) << "not grouped";
  Click(right);
  EXPECT_TRUE(right->Down()) << "one stays down";
  // With this set, a click on the button that is down may release it and leave the whole group up.
  right->SetAllowAllUp(true);
  Click(right);
  EXPECT_FALSE(right->Down());
  Click(other);
  EXPECT_FALSE(other->Down());
  const std::string png = testing::TempDir() + "toolbar.png";
  center->SetDown(true);
  SaveControlToPng(Form, rtl::Utf8ToString(png));
  EXPECT_TRUE(PathExists(png));
}

TEST_F(ToolBarTest, TheArrowOpensTheDropDownMenu) {
  vcltest::TInteractiveScope interactive(true);
  // The handler in place before is kept and put back at the end, so later tests find it unchanged.
  TModalRefusalHandler refusal = SetModalRefusalHandler(nullptr);
  auto* menu = new TPopupMenu(Form);
  menu->SetName(u"Recent");
  auto* item = new TMenuItem(Form);
  item->SetName(u"First");
  item->SetCaption(u"Prvý");
  item->OnClick = rtl::MethodOf<&TRecorder::Click>(&Events);
  menu->Items()->Add(item);
  TToolButton* open = AddButton(u"Open", tbsDropDown);
  open->SetCaption(u"Otvoriť");
  open->OnClick = rtl::MethodOf<&TRecorder::Click>(&Events);
  open->SetDropdownMenu(menu);
  TScriptedResponder responder;
  responder.Expect(u"Recent").Menu(u"Prvý");
  // Installed before the click, because the menu is answered while it is open.
  responder.Install();
  // The arrow opens the menu, the rest of the button clicks.
  const TPoint arrow = Bar->ClientToScreen(TPoint(open->Left() + open->Width() - 4, open->Top() + 5));
  MouseClick(arrow);
  Application->ProcessMessages();
  EXPECT_EQ(menu->PopupComponent(), open);
  Click(open);
  EXPECT_TRUE(responder.Finished()) << rtl::StringToUtf8(responder.Failure());
  // The arrow's click ran the chosen item and not the button's own handler; the second click ran
  // only the button's.
  EXPECT_EQ(Events.Log, (std::vector<std::string>{"click:First", "click:Open"}));
  responder.Uninstall();
  SetModalRefusalHandler(refusal);
}

}  // namespace
