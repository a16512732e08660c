// Actions on a form of the headless back-end: one action drives a button
// and a menu item, its shortcut runs through the key path, idle updates
// disable an action nobody handles, and execution goes to the first that
// takes it.
#include "platform/vcl/VclActnList.h"

#include <gtest/gtest.h>

#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclKeyInputSupport.h"
#include "platform/vcl/VclMenus.h"
#include "platform/vcl/VclStdCtrls.h"
#include "platform/vcl/VclTestSupport.h"

namespace {

using namespace vcl;
using vcltest::TRecorder;

// Records what reached which handler.
class TActionSpy : public rtl::TObject {
 public:
  // Entries have the form "what:Name", in call order. Tests compare the whole vector, so an extra,
  // missing or reordered call fails them.
  std::vector<std::string> Log;
  // These flags are the answers the spy gives through a handler's handled parameter. With false,
  // the offer travels on to the next candidate.
  bool ListHandles = false;
  bool AppHandles = false;
  bool UpdateHandles = false;

  void Execute(rtl::TObject* sender) { Add("execute", sender); }
  void Update(rtl::TObject* sender) { Add("update", sender); }
  // The entry is written whatever the answer, so an offer that was turned down still shows in the
  // log.
  void ListExecute(TBasicAction* action, bool& handled) {
    Add("list", action);
    handled = ListHandles;
  }
  void AppExecute(TBasicAction* action, bool& handled) {
    Add("app", action);
    handled = AppHandles;
  }
  void ListUpdate(TBasicAction* action, bool& handled) {
    Add("list-update", action);
    handled = UpdateHandles;
  }

 private:
  // A sender that is null or not a TComponent fails the cast and is logged as "?", for example
  // "execute:?".
  void Add(const std::string& what, rtl::TObject* sender) {
    auto* c = dynamic_cast<TComponent*>(sender);
    Log.push_back(what + ":" + (c ? rtl::StringToUtf8(c->Name()) : std::string("?")));
  }
};

// The components name Form as their owner, so freeing the form in TearDown takes them along. Spy
// is a plain member and is destroyed after TearDown, so the handlers bound to it stay valid while
// the form goes down.
class ActionsTest : public ::testing::Test, protected vcltest::TKeyTyping {
 protected:
  void SetUp() override {
    UseHeadlessBackend();
    Form = new TForm;
    Form->SetBounds(0, 0, 400, 300);
    List = new TActionList(Form);
    List->SetName(u"List");
    Save = new TAction(Form);
    Save->SetName(u"Save");
    Save->SetActionList(List);
    Save->SetCaption(u"&Uložiť");
    Save->SetShortCut(ShortCut('S', {ssCtrl}));
    Save->SetOnExecute(rtl::MethodOf<&TActionSpy::Execute>(&Spy));
    Edit = new TEdit(Form);
    Edit->SetName(u"Edit");
    Edit->SetParent(Form);
    Button = new TButton(Form);
    Button->SetName(u"Button");
    Button->SetParent(Form);
    Button->SetTop(40);
    Item = new TMenuItem(Form);
    Item->SetName(u"Item");
    // The menu is filled but not made the form's menu. A test that wants its shortcuts in the key
    // path has to call SetMenu first.
    Menu = new TMainMenu(Form);
    Menu->Items()->Add(Item);
    Form->Show();
    // Typed keys start at the edit, which lets a test see whether a shortcut was taken before it
    // became text.
    Edit->SetFocus();
    Application->ProcessMessages();
  }
  void TearDown() override {
    rtl::FreeObject(Form);
    // Application outlives the fixture while Spy does not, so a handler left here would point at a
    // dead object in the next test.
    Application->OnActionExecute = {};
    Application->ProcessMessages();
  }

  TForm* Form = nullptr;
  TActionList* List = nullptr;
  TAction* Save = nullptr;
  TEdit* Edit = nullptr;
  TButton* Button = nullptr;
  TMainMenu* Menu = nullptr;
  TMenuItem* Item = nullptr;
  TActionSpy Spy;
};

TEST_F(ActionsTest, OneActionDrivesAButtonAndAMenuItem) {
  Button->SetAction(Save);
  Item->SetAction(Save);
  EXPECT_EQ(Button->Caption(), u"&Uložiť");
  EXPECT_EQ(Item->Caption(), u"&Uložiť");
  // Linking copies the shortcut as well: the item was never given one itself.
  EXPECT_EQ(Item->ShortCut(), ShortCut('S', {ssCtrl}));

  Save->SetCaption(u"Zapísať");
  Save->SetEnabled(false);
  Save->SetChecked(true);
  Save->SetHint(u"Zapíše doklad");
  EXPECT_EQ(Button->Caption(), u"Zapísať");
  EXPECT_FALSE(Button->Enabled());
  EXPECT_EQ(Button->Hint(), u"Zapíše doklad");
  EXPECT_EQ(Item->Caption(), u"Zapísať");
  EXPECT_FALSE(Item->Enabled());
  EXPECT_TRUE(Item->Checked());

  // Clicks run the action only while it is enabled.
  Item->Click();
  EXPECT_TRUE(Spy.Log.empty());
  Save->SetEnabled(true);
  EXPECT_TRUE(Button->Enabled());
  // The button is clicked through real mouse input, the item through Click(), so both routes into
  // the action are covered.
  MouseClick(WindowCenter(Button->Handle()));
  Application->ProcessMessages();
  Item->Click();
  // Both entries name Save rather than Button or Item, because a linked client runs the action and
  // the action passes itself as sender.
  EXPECT_EQ(Spy.Log, (std::vector<std::string>{"execute:Save", "execute:Save"}));

  // A caption of the client's own stays until the action changes again.
  Button->SetCaption(u"Vlastný");
  EXPECT_EQ(Button->Caption(), u"Vlastný");
  // Only Enabled changes here, yet the caption returns too, so the button's own text lasts just
  // until the next change of any kind checked here.
  Save->SetEnabled(false);
  EXPECT_EQ(Button->Caption(), u"Zapísať");
  EXPECT_FALSE(Button->Enabled());
  Save->SetEnabled(true);

  // An OnClick of the control's own runs instead of the action.
  TRecorder clicks;
  Button->OnClick = rtl::MethodOf<&TRecorder::Click>(&clicks);
  Button->Click();
  EXPECT_EQ(clicks.Log, std::vector<std::string>{"click:Button"});
  // The count is still the two earlier runs, which shows that the button's own OnClick replaced
  // the action and did not merely precede it.
  EXPECT_EQ(Spy.Log.size(), 2u);
}

TEST_F(ActionsTest, TheShortcutRunsThroughTheKeyPath) {
  const String text = Edit->Text();
  Key('S', {ssCtrl});
  EXPECT_EQ(Spy.Log, std::vector<std::string>{"execute:Save"});
  EXPECT_EQ(Edit->Text(), text) << "the key went no further";

  // The form's main menu comes before its action lists.
  Form->SetMenu(Menu);
  Save->SetEnabled(false);
  Save->OnUpdate = rtl::MethodOf<&TActionSpy::Update>(&Spy);  // keeps it as it is
  TRecorder clicks;
  // Item and Save now share Ctrl+S. Item has no action in this test, so an entry in clicks can
  // only come from its own OnClick.
  Item->SetShortCut(ShortCut('S', {ssCtrl}));
  Item->OnClick = rtl::MethodOf<&TRecorder::Click>(&clicks);
  Spy.Log.clear();
  Key('S', {ssCtrl});
  EXPECT_EQ(clicks.Log, std::vector<std::string>{"click:Item"});
  // Moving the item to F5 also frees Ctrl+S again, which the suspended-list check below relies on:
  // the menu no longer takes that key.
  Item->SetShortCut(ShortCut(VK_F5, {}));
  Key(VK_F5);
  EXPECT_EQ(clicks.Log, (std::vector<std::string>{"click:Item", "click:Item"}));

  // Secondary shortcuts run the action too.
  Save->OnUpdate = {};
  Save->SetEnabled(true);
  // The secondary shortcut stands beside the primary one. Shift+F2 runs Save although its ShortCut
  // is still Ctrl+S.
  Save->SetSecondaryShortCuts({ShortCut(VK_F2, {ssShift})});
  Spy.Log.clear();
  Key(VK_F2, {ssShift});
  EXPECT_EQ(Spy.Log, std::vector<std::string>{"execute:Save"});
  // A suspended list runs nothing.
  List->SetState(asSuspended);
  Key('S', {ssCtrl});
  // The single entry is the one from Shift+F2. Ctrl+S added nothing while the list was suspended.
  EXPECT_EQ(Spy.Log.size(), 1u);
}

class THintChanger : public rtl::TObject {
 public:
  bool Refuse = false;
  void Hint(String& hint, bool& canShow) {
    // The hint is edited in place: "Uloží doklad" becomes "Uloží doklad (Ctrl+S)".
    hint += u" (" + ShortCutToText(ShortCut('S', {ssCtrl})) + u")";
    canShow = !Refuse;
  }
};

TEST_F(ActionsTest, TheActionHasTheLastWordOnItsClientsHints) {
  THintChanger changer;
  // The part before the bar is the short hint, and only that part reaches the hint window.
  Save->SetHint(u"Uloží doklad|Uloží doklad do databázy");
  Save->OnHint = rtl::MethodOf<&THintChanger::Hint>(&changer);
  Button->SetAction(Save);
  Button->SetShowHint(true);
  const TPoint at = WindowCenter(Button->Handle());
  Application->ActivateHint(at);
  ASSERT_NE(Application->HintWindow(), nullptr);
  EXPECT_EQ(Application->HintWindow()->Caption(), u"Uloží doklad (Ctrl+S)");
  // The shown hint is taken down first, so that a null window below can only come from the
  // refusal.
  Application->CancelHint();
  changer.Refuse = true;
  Application->ActivateHint(at);
  EXPECT_EQ(Application->HintWindow(), nullptr);
}

TEST_F(ActionsTest, TheMainFormsShortcutsReachOtherForms) {
  // The previous main form is put back at the end, since TearDown frees Form and Application would
  // otherwise keep pointing to it.
  TForm* main = Application->MainForm();
  Application->SetMainForm(Form);
  // This form has no action list or menu, so Ctrl+S typed in it can reach Save only by way of the
  // main form. It has no owner and is freed by hand.
  auto* other = new TForm;
  auto* edit = new TEdit(other);
  edit->SetParent(other);
  other->Show();
  edit->SetFocus();
  Application->ProcessMessages();
  Key('S', {ssCtrl});
  EXPECT_EQ(Spy.Log, std::vector<std::string>{"execute:Save"});
  rtl::FreeObject(other);
  Application->SetMainForm(main);
}

TEST_F(ActionsTest, IdleUpdatesDisableAnActionWithoutHandler) {
  auto* orphan = new TAction(Form);
  orphan->SetName(u"Orphan");
  orphan->SetActionList(List);
  orphan->SetCaption(u"Nič");
  Button->SetAction(orphan);
  ASSERT_TRUE(orphan->Enabled());
  Application->DoActionIdle();
  EXPECT_FALSE(orphan->Enabled()) << "no OnExecute, nobody answers the update";
  EXPECT_FALSE(Button->Enabled());

  // With an update handler the action keeps what the handler says.
  orphan->SetEnabled(true);
  List->OnUpdate = rtl::MethodOf<&TActionSpy::ListUpdate>(&Spy);
  Spy.UpdateHandles = true;
  Application->DoActionIdle();
  EXPECT_TRUE(orphan->Enabled());
  // Save sits in the same list but leaves no entry, because no control is linked to it here. Only
  // the button's action is asked.
  EXPECT_EQ(Spy.Log, std::vector<std::string>{"list-update:Orphan"});

  // Switched off, nothing disables it.
  List->OnUpdate = {};
  orphan->SetDisableIfNoHandler(false);
  Application->DoActionIdle();
  EXPECT_TRUE(orphan->Enabled());

  // A hidden form updates nothing.
  orphan->SetDisableIfNoHandler(true);
  Form->Hide();
  Application->DoActionIdle();
  EXPECT_TRUE(orphan->Enabled());
}

// The order is the list's OnExecute, then the application's, then the action's own. The first that
// sets handled ends the chain.
TEST_F(ActionsTest, ExecutionGoesToTheFirstThatTakesIt) {
  List->OnExecute = rtl::MethodOf<&TActionSpy::ListExecute>(&Spy);
  Application->OnActionExecute = rtl::MethodOf<&TActionSpy::AppExecute>(&Spy);
  struct TCase {
    bool List, App;
    std::vector<std::string> Log;
  };
  // With both flags false the offer passes list and application and ends at the action, giving
  // three entries. With List true it stops after one.
  const TCase cases[] = {
      {true, false, {"list:Save"}},
      {false, true, {"list:Save", "app:Save"}},
      {false, false, {"list:Save", "app:Save", "execute:Save"}},
  };
  for (const TCase& c : cases) {
    Spy.Log.clear();
    Spy.ListHandles = c.List;
    Spy.AppHandles = c.App;
    // Execute reports true in all three cases, whichever level took the action.
    EXPECT_TRUE(Save->Execute());
    EXPECT_EQ(Spy.Log, c.Log);
  }
}

TEST_F(ActionsTest, AutoCheckAndGroupsKeepOneChecked) {
  TAction* views[3];
  const char16_t* names[3] = {u"Small", u"Medium", u"Large"};
  for (int i = 0; i < 3; ++i) {
    views[i] = new TAction(Form);
    views[i]->SetName(names[i]);
    views[i]->SetActionList(List);
    // Sharing a non-zero group index within one list makes the three exclusive: checking one
    // unchecks the others.
    views[i]->SetGroupIndex(1);
    views[i]->SetAutoCheck(true);
    views[i]->SetOnExecute(rtl::MethodOf<&TActionSpy::Execute>(&Spy));
  }
  auto* item = new TMenuItem(Form);
  Menu->Items()->Add(item);
  item->SetAction(views[2]);
  // The item was not made a radio item by hand. It follows from linking it to an action that
  // belongs to a group.
  EXPECT_TRUE(item->RadioItem());
  views[0]->Execute();
  views[2]->Execute();
  EXPECT_FALSE(views[0]->Checked());
  EXPECT_TRUE(views[2]->Checked());
  EXPECT_TRUE(item->Checked());
  views[2]->Execute();
  EXPECT_TRUE(views[2]->Checked()) << "a checked member of a group stays checked";
  // Checking Medium unchecks Large, and the change travels on through the link to the item.
  views[1]->Execute();
  EXPECT_FALSE(item->Checked());
}

TEST_F(ActionsTest, FreeingEitherSideLeavesNoDanglingLink) {
  Button->SetAction(Save);
  Item->SetAction(Save);
  EXPECT_EQ(Save->ClientCount(), 2);
  rtl::FreeObject(Button);
  // The pointer is cleared because the button is gone before TearDown. The form no longer owns it
  // and will not free it twice.
  Button = nullptr;
  EXPECT_EQ(Save->ClientCount(), 1);
  rtl::FreeObject(Save);
  Save = nullptr;
  EXPECT_EQ(Item->Action(), nullptr);
  EXPECT_EQ(List->ActionCount(), 0);
  Key('S', {ssCtrl});
  EXPECT_TRUE(Spy.Log.empty());
  // The item keeps the click handler the action gave it.
  Item->Click();
  // The sender is now Item, not Save: without an action the item calls the handler directly and
  // passes itself.
  EXPECT_EQ(Spy.Log, std::vector<std::string>{"execute:Item"});
}

// An action whose handler frees the action itself (with the module that
// owns it) leaves the client that ran it intact.
class TSelfFreeing : public rtl::TObject {
 public:
  TComponent* Module = nullptr;
  // Freeing the module destroys the action whose Execute is still on the call stack, so nothing
  // here may touch the action afterwards.
  void Execute(rtl::TObject*) {
    rtl::FreeObject(Module);
    Module = nullptr;
  }
};

TEST_F(ActionsTest, AnActionMayFreeItselfWhileItRuns) {
  TSelfFreeing handler;
  // The module has no owner, so the handler alone decides when it dies and the form never frees
  // it.
  handler.Module = new TComponent;
  auto* quit = new TAction(handler.Module);
  quit->SetOnExecute(rtl::MethodOf<&TSelfFreeing::Execute>(&handler));
  Item->SetAction(quit);
  Item->Click();
  EXPECT_EQ(handler.Module, nullptr);
  // The item outlives the action that it was running and has dropped its link to it.
  EXPECT_EQ(Item->Action(), nullptr);
}

}  // namespace
