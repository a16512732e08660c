// The framework's actions: the shortcut given up while disabled, hints with
// shortcuts, postponed clicks of generated controls and menu items, the
// execution depth, the caption following the name, and actions freed by
// their own handlers or before their postponed click runs.
#include "zt/zcl/uZCLAction.h"

#include <gtest/gtest.h>

#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclShortCuts.h"
#include "zt/zcl/ZclTestSupport.h"
#include "zt/zcl/uHelperTControl.h"
#include "zt/zcl/uZtButton.h"
#include "zt/zcl/uZtPanel.h"

namespace {

using namespace zcltest;
using vcl::TShortCut;

// Counts EnabledChanged.
class TCountingAction : public TZCLAction {
 public:
  using TZCLAction::TZCLAction;
  // Passes nothing on to the base class, so Changes tells a call that altered something from one
  // that did not.
  void EnabledChanged() override { ++Changes; }
  int Changes = 0;
};

// What the handlers saw.
struct TActionRecorder {
  int Runs = 0;
  // Both flags start opposite to what the test expects, so a handler that never ran cannot pass
  // for one that saw the right depth.
  bool RootInOuter = false, RootInInner = true;
  TZCLAction* Inner = nullptr;
  TZCLAction* ToFree = nullptr;
  void Run(TObject*) { ++Runs; }
  // Asks for the root only after the inner action has returned, which shows that the nested
  // execution took its own level off the depth again.
  void Outer(TObject*) {
    ++Runs;
    Inner->Execute();
    RootInOuter = TActionExecuteDeep::IsRootExecute();
  }
  void InnerRun(TObject*) { RootInInner = TActionExecuteDeep::IsRootExecute(); }
  // Frees the action whose OnExecute is still on the call stack. ToFree is set to null last, so
  // the test can see that the handler got past the free.
  void FreeSelf(TObject*) {
    ++Runs;
    rtl::FreeObject(ToFree);
    ToFree = nullptr;
  }
};

// Each test gets a new form on the headless back-end. The form owns the actions and controls made
// with new, so the tests free only those whose early end they examine.
class ZCLAction : public ::testing::Test {
 protected:
  void SetUp() override {
    vcl::UseHeadlessBackend();
    Form = Make<vcl::TForm>(nullptr);
    Form->SetBounds(10, 10, 300, 200);
  }
  void TearDown() override { Form.reset(); }
  // Postponed clicks wait as messages, so what they run shows in Rec only after this call.
  static void Pump() { vcl::Application->ProcessMessages(); }
  TActionRecorder Rec;
  TOwned<vcl::TForm> Form;
};

// Follows one action through disabling and enabling. Changes is 1 after the first disable, 2 when
// the shortcut is cleared later, still 2 after a repeat and 3 on enabling.
TEST_F(ZCLAction, ShortCutIsGivenUpWhileDisabledAndAShortCutSetMeanwhileWins) {
  const TShortCut ctrlS = vcl::TextToShortCut(u"Ctrl+S"), ctrlT = vcl::TextToShortCut(u"Ctrl+T");
  auto* a = new TCountingAction(Form.get());
  EXPECT_TRUE(a->ShowControl());
  EXPECT_TRUE(a->ShowMenuItem());
  EXPECT_FALSE(a->ClearShortCutWhenDisable());
  a->SetShortCut(ctrlS);
  // Without the switch the shortcut stays.
  a->SetEnabled(false);
  EXPECT_EQ(a->ShortCut(), ctrlS);
  EXPECT_EQ(a->Changes, 1);
  // Disabling an action that is already disabled still clears and saves it.
  a->SetClearShortCutWhenDisable(true);
  a->SetEnabled(false);
  EXPECT_EQ(a->ShortCut(), 0);
  EXPECT_EQ(a->SavedShortCut(), ctrlS);
  EXPECT_EQ(a->Changes, 2);
  // A repeated disable with nothing to clear changes nothing.
  a->SetEnabled(false);
  EXPECT_EQ(a->Changes, 2);
  a->SetEnabled(true);
  EXPECT_EQ(a->ShortCut(), ctrlS);
  EXPECT_EQ(a->Changes, 3);
  // A shortcut assigned while disabled is kept on enabling.
  a->SetEnabled(false);
  // The last disable left ShortCut at 0 with Ctrl+S saved. Because ShortCut is no longer 0 when
  // the action is enabled, the saved one is not put back over Ctrl+T.
  a->SetShortCut(ctrlT);
  a->SetEnabled(true);
  EXPECT_EQ(a->ShortCut(), ctrlT);
  // Switching off restores the saved one only while ShortCut is 0.
  a->SetEnabled(false);
  EXPECT_EQ(a->ShortCut(), 0);
  // The action is still disabled here: ShortCut is 0 and the last disable saved Ctrl+T, which now
  // returns without any enabling.
  a->SetClearShortCutWhenDisable(false);
  EXPECT_EQ(a->ShortCut(), ctrlT);
}

TEST_F(ZCLAction, HintsShowTheShortCutOfFrameworkActions) {
  auto* button = new TZtButton(Form.get());
  button->SetParent(Form.get());
  auto* action = new TZCLAction(Form.get());
  button->SetAction(action);
  auto* link = button->ActionLink();
  ASSERT_NE(dynamic_cast<TZCLActionLink*>(link), nullptr);
  const String enter = vcl::ShortCutToText(vcl::TextToShortCut(u"Enter"));
  struct Case {
    bool Default;
    const char16_t* ShortCut;
    bool HintShortCuts;
    const char16_t* Hint;
    String Expected;
  } cases[] = {
      {true, u"", true, u"Uložiť", u"Uložiť (" + enter + u")"},
      {false, u"", true, u"Uložiť", u"Uložiť"},
      {false, u"Ctrl+S", true, u"Uložiť", u"Uložiť (" + vcl::ShortCutToText(vcl::TextToShortCut(u"Ctrl+S")) + u")"},
      {true, u"", true, u"", u""},
      {true, u"", false, u"Uložiť", u"Uložiť"},
  };
  // The switch belongs to the whole application, so its old value is put back at the end for the
  // tests that follow.
  const bool saved = vcl::Application->HintShortCuts();
  for (const Case& c : cases) {
    action->SetDefault(c.Default);
    action->SetShortCut(vcl::TextToShortCut(c.ShortCut));
    vcl::Application->SetHintShortCuts(c.HintShortCuts);
    // DoShowHint changes the string it is given, so each case starts from its own copy.
    String hint = c.Hint;
    EXPECT_TRUE(link->DoShowHint(hint));
    EXPECT_EQ(hint, c.Expected);
  }
  // The platform's own actions keep their hint.
  auto* plain = new vcl::TAction(Form.get());
  // The button stays the same and the action has a shortcut, so the unchanged hint comes from the
  // kind of action alone.
  plain->SetShortCut(vcl::TextToShortCut(u"Ctrl+S"));
  button->SetAction(plain);
  vcl::Application->SetHintShortCuts(true);
  String hint = u"Uložiť";
  EXPECT_TRUE(button->ActionLink()->DoShowHint(hint));
  EXPECT_EQ(hint, u"Uložiť");
  vcl::Application->SetHintShortCuts(saved);
}

// Two clicks before the messages are handled give one run, not two, and the handler must not run
// inside the click itself.
TEST_F(ZCLAction, ClicksOfGeneratedControlsRunOnceAfterTheirMessage) {
  auto* action = new TZCLAction(Form.get());
  action->SetOnExecute(rtl::MethodOf<&TActionRecorder::Run>(&Rec));
  action->StandardClickEvent(Form.get());
  action->StandardClickEvent(Form.get());
  EXPECT_EQ(Rec.Runs, 0) << "ran inside the click";
  Pump();
  EXPECT_EQ(Rec.Runs, 1);
  // The next click runs again.
  action->StandardClickEvent(Form.get());
  Pump();
  EXPECT_EQ(Rec.Runs, 2);

  // A menu item made for the action clicks the same way.
  vcl::TMenuItem* item = action->CreateMenuItem();
  // The action owns the item, so the test does not free it; it goes with the action.
  EXPECT_EQ(item->Owner(), action);
  EXPECT_EQ(item->Action(), action);
  item->Click();
  item->Click();
  Pump();
  EXPECT_EQ(Rec.Runs, 3);
}

TEST_F(ZCLAction, AnActionFreedByItsOwnHandlerIsNotTouchedAfterwards) {
  // Through the postponed click.
  Rec.ToFree = new TZCLAction(Form.get());
  Rec.ToFree->SetOnExecute(rtl::MethodOf<&TActionRecorder::FreeSelf>(&Rec));
  Rec.ToFree->StandardClickEvent(Form.get());
  Pump();
  EXPECT_EQ(Rec.Runs, 1);
  EXPECT_EQ(Rec.ToFree, nullptr);
  // The depth must come back to 0 although the action that raised it is gone, or later executions
  // would no longer count as the root.
  EXPECT_EQ(TActionExecuteDeep::Depth(), 0);

  // Through a button's click.
  auto* button = new TZtButton(Form.get());
  button->SetParent(Form.get());
  Rec.ToFree = new TZCLAction(Form.get());
  Rec.ToFree->SetOnExecute(rtl::MethodOf<&TActionRecorder::FreeSelf>(&Rec));
  button->SetAction(Rec.ToFree);
  button->Click();
  EXPECT_EQ(Rec.Runs, 2);
  // Freeing the action also takes it off the button, which would otherwise keep a dangling
  // pointer.
  EXPECT_EQ(button->Action(), nullptr);
  EXPECT_EQ(TActionExecuteDeep::Depth(), 0);
}

TEST_F(ZCLAction, AnActionFreedBeforeItsPostponedClickDropsTheClick) {
  auto* action = new TZCLAction(Form.get());
  action->SetOnExecute(rtl::MethodOf<&TActionRecorder::Run>(&Rec));
  action->StandardClickEvent(Form.get());
  // The click is still waiting at this point; handling it must not reach the freed action.
  rtl::FreeObject(action);
  Pump();
  EXPECT_EQ(Rec.Runs, 0);
}

TEST_F(ZCLAction, OnlyTheOutermostExecutionIsTheRoot) {
  auto* inner = new TZCLAction(Form.get());
  inner->SetOnExecute(rtl::MethodOf<&TActionRecorder::InnerRun>(&Rec));
  auto* outer = new TZCLAction(Form.get());
  outer->SetOnExecute(rtl::MethodOf<&TActionRecorder::Outer>(&Rec));
  Rec.Inner = inner;
  EXPECT_TRUE(outer->Execute());
  EXPECT_FALSE(Rec.RootInInner);
  EXPECT_TRUE(Rec.RootInOuter);
  EXPECT_EQ(TActionExecuteDeep::Depth(), 0);
}

TEST_F(ZCLAction, ADesignedActionTakesItsNameAsCaptionOnlyWithoutClients) {
  auto* action = new TZCLAction(Form.get());
  TComponentHelper::CallSetDesigning(action, true);
  action->SetName(u"actSave");
  EXPECT_EQ(action->Caption(), u"actSave");
  action->SetCaption(u"");
  auto* button = new TZtButton(Form.get());
  // The caption was emptied first, so a caption after the next renaming could only come from the
  // name. With a button as client it has to stay empty.
  button->SetAction(action);
  action->SetName(u"actStore");
  EXPECT_EQ(action->Caption(), u"");
  // At run time the name never becomes the caption.
  auto* running = new TZCLAction(Form.get());
  running->SetName(u"actRun");
  EXPECT_EQ(running->Caption(), u"");
}

// The action refers to the panel without owning it, so the panel's end must set the reference to
// null.
TEST_F(ZCLAction, AToolControlThatGoesIsForgotten) {
  auto* action = new TZCLAction(Form.get());
  auto* panel = new TZtPanel(Form.get());
  action->SetToolControl(panel);
  EXPECT_EQ(action->ToolControl(), panel);
  rtl::FreeObject(panel);
  EXPECT_EQ(action->ToolControl(), nullptr);
}

TEST_F(ZCLAction, TheCaptionIsStoredOnlyWhenTheActionHasItsOwn) {
  auto* action = new TZCLAction(Form.get());
  action->SetName(u"actSave");
  EXPECT_FALSE(action->IsCaptionStored());
  action->SetCaption(u"actSave");
  // A caption equal to the name counts as not the action's own, even when it was set explicitly.
  EXPECT_FALSE(action->IsCaptionStored());
  action->SetCaption(u"Uložiť");
  EXPECT_TRUE(action->IsCaptionStored());
}

}  // namespace
