// Forms on the headless back-end: tabbing in tab order, the key path with
// the default and cancel buttons, the exit veto, the screen's active form
// and control, mouse clicks and popup menus, hints, nested loops.
#include "platform/vcl/VclForms.h"

#include <gtest/gtest.h>

#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclStdCtrls.h"
#include "platform/vcl/VclTestSupport.h"
#include "platform/winapi/WinShell.h"

namespace {

using namespace vcl;
using vcltest::TRecorder;

// Drives forms on the headless back-end with simulated keys, mouse input and posted messages, then
// checks focus, event logs, visibility and modal results. The fixture builds the same dialog
// afresh for its tests, and recorders turn events into strings such as "enter:Edit1" that can be
// compared in order. Typed keys and clicks are handled when the message queue is pumped, so a test
// acts, pumps and then asserts, while direct calls such as SetFocus or Hide show their effect at
// once. Application and Screen are globals that outlive a test, so handlers, the main form, the
// help file and the document launcher are put back after use. The tests after the fixture's own
// cover message loops, monitors, scroll boxes and help commands.
class TPanelBox : public TCustomControl {
 public:
  explicit TPanelBox(TComponent* owner = nullptr) : TCustomControl(owner) { fControlStyle.Include(csAcceptsControls); }
  // Key codes from CM_CHILDKEY in order of arrival. Nothing empties it on its own, so a test
  // clears it before a second round.
  std::vector<Word> ChildKeys;

  void WndProc(TMessage& m) override {
    // Only listens: the message still goes to the inherited handler, so recording a key does not
    // change what happens to it.
    if (m.Msg == CM_CHILDKEY) ChildKeys.push_back(Word(m.WParam));
    TCustomControl::WndProc(m);
  }
};

// An edit that wants every key (as a memo does).
class TAllKeysEdit : public TEdit {
 public:
  explicit TAllKeysEdit(TComponent* owner = nullptr) : TEdit(owner) {}
  void WndProc(TMessage& m) override {
    // Answers the query itself and skips the inherited answer. With DLGC_WANTALLKEYS set, Enter
    // stays with this control instead of clicking the form's default button.
    if (m.Msg == WM_GETDLGCODE) {
      m.Result = DLGC_WANTALLKEYS | DLGC_WANTTAB | DLGC_WANTARROWS | DLGC_WANTCHARS;
      return;
    }
    TEdit::WndProc(m);
  }
};

//  Form (bsDialog)
//    Edit1 (tab 0), Edit2 (tab 1), Panel [Edit3], OK (default), Cancel,
//    Hidden (invisible), Off (disabled), NoStop (no tab stop)
class FormTest : public ::testing::Test {
 protected:
  // Builds the dialog in the order that gives the controls their first tab positions. The back-end
  // is chosen before the form is made, so the windows belong to it.
  void SetUp() override {
    UseHeadlessBackend();
    Form = new TForm;
    Form->SetName(u"Form");
    Form->SetBorderStyle(bsDialog);
    Form->SetBounds(100, 100, 400, 300);
    Edit1 = MakeEdit(u"Edit1", Form, 10);
    Edit2 = MakeEdit(u"Edit2", Form, 40);
    Panel = new TPanelBox(Form);
    Panel->SetName(u"Panel");
    Panel->SetBounds(10, 70, 200, 50);
    Panel->SetParent(Form);
    Edit3 = MakeEdit(u"Edit3", Panel, 5);
    Ok = MakeButton(u"OK", 200);
    // Enter from another control clicks this button, and the click puts mrOk into the form's
    // ModalResult. Cancel does the same for Esc with mrCancel.
    Ok->SetDefault(true);
    Ok->SetModalResult(mrOk);
    Cancel = MakeButton(u"Cancel", 290);
    Cancel->SetCancel(true);
    Cancel->SetModalResult(mrCancel);
    Hidden = MakeEdit(u"Hidden", Form, 130);
    Hidden->Hide();
    Off = MakeEdit(u"Off", Form, 160);
    Off->SetEnabled(false);
    NoStop = MakeEdit(u"NoStop", Form, 190);
    NoStop->SetTabStop(false);
    // Hidden, Off and NoStop come before OK in the tab order.
    Ok->SetTabOrder(-1);
    // -1 moves a control to the end. The order is now Edit1 0, Edit2 1, Panel 2, Hidden 3, Off 4,
    // NoStop 5, OK 6, Cancel 7, so tabbing has to step over three controls to reach OK.
    Cancel->SetTabOrder(-1);
  }

  // Frees the form and with it the controls it owns. A test that has already had the form freed
  // must set Form to null, or it would be freed a second time here. OnException is cleared because
  // Application outlives the test's local handler object, and the last pump empties the queue for
  // the next test.
  void TearDown() override {
    rtl::FreeObject(Form);
    Application->OnException = nullptr;
    Pump();
  }

  // The form is the owner even when the parent is the panel, so parent and owner differ for Edit3.
  // The name is needed for the logs and for FocusedName.
  TEdit* MakeEdit(String name, TWinControl* parent, Integer top) {
    auto* e = new TEdit(Form);
    e->SetName(name);
    e->SetBounds(10, top, 150, 21);
    e->SetParent(parent);
    e->OnEnter = rtl::MethodOf<&TRecorder::Enter>(&Events);
    e->OnExit = rtl::MethodOf<&TRecorder::Exit>(&Events);
    return e;
  }

  // Clicks go to a recorder of their own, so a test can compare them without the focus events that
  // come with them.
  TButton* MakeButton(String name, Integer left) {
    auto* b = new TButton(Form);
    b->SetName(name);
    b->SetBounds(left, 240, 75, 25);
    b->SetParent(Form);
    b->OnClick = rtl::MethodOf<&TRecorder::Click>(&Clicks);
    return b;
  }

  static void Pump() { Application->ProcessMessages(); }

  // Goes from the focused window back to its control, so it checks the window focus itself and not
  // the form's ActiveControl. The two are asserted side by side where they could drift apart.
  // Gives "none" when the focused window has no control.
  std::string FocusedName() {
    TWinControl* c = FindControl(GetFocus());
    return c ? rtl::StringToUtf8(c->Name()) : std::string("none");
  }

  TForm* Form = nullptr;
  TEdit *Edit1 = nullptr, *Edit2 = nullptr, *Edit3 = nullptr, *Hidden = nullptr, *Off = nullptr, *NoStop = nullptr;
  TPanelBox* Panel = nullptr;
  TButton *Ok = nullptr, *Cancel = nullptr;
  TRecorder Events, Clicks;
};

TEST_F(FormTest, ShowingActivatesTheFormAndFocusesTheFirstTabStop) {
  EXPECT_FALSE(Form->HandleAllocated());
  Form->Show();
  Pump();
  EXPECT_TRUE(Form->Active());
  EXPECT_EQ(GetActiveWindow(), Form->Handle());
  EXPECT_EQ(FocusedName(), "Edit1");
  EXPECT_EQ(Form->ActiveControl(), Edit1);
  EXPECT_EQ(Screen->ActiveCustomForm(), Form);
  EXPECT_EQ(Screen->ActiveForm(), Form);
  EXPECT_EQ(Screen->ActiveControl(), Edit1);
  // A single entry: the focus goes straight to Edit1 and enters no other edit on the way.
  EXPECT_EQ(Events.Log, std::vector<std::string>{"enter:Edit1"});
  EXPECT_FALSE(Hidden->HandleAllocated()) << "a hidden control gets no window";
  EXPECT_EQ(Application->Handle(), 0u);
}

TEST_F(FormTest, TabMovesThroughTheTabOrder) {
  Form->Show();
  struct TStep {
    Word Key;
    TShiftState Shift;
    const char* Focused;
  };
  // A step starts where the one before it left the focus, so inserting or removing one shifts
  // those after it. The panel is never a stop itself: Tab from Edit2 lands on Edit3 inside it, and
  // Shift+Tab from OK goes back into it.
  const TStep steps[] = {
      {VK_TAB, {}, "Edit2"},   {VK_TAB, {}, "Edit3"},         {VK_TAB, {}, "OK"},
      {VK_TAB, {}, "Cancel"},  {VK_TAB, {}, "Edit1"},         // around, past Hidden, Off and NoStop
      {VK_TAB, {ssShift}, "Cancel"}, {VK_TAB, {ssShift}, "OK"}, {VK_TAB, {ssShift}, "Edit3"},
      {VK_DOWN, {}, "Edit3"},  // an edit wants its arrows
  };
  for (const TStep& s : steps) {
    TypeKey(s.Key, s.Shift);
    Pump();
    EXPECT_EQ(FocusedName(), s.Focused) << "after key " << s.Key;
  }
  // A new tab order takes effect at once.
  Cancel->SetTabOrder(0);
  Edit1->SetFocus();
  TypeKey(VK_TAB, {ssShift});
  Pump();
  EXPECT_EQ(FocusedName(), "Cancel");
  EXPECT_EQ(Cancel->TabOrder(), 0);
  EXPECT_EQ(Edit1->TabOrder(), 1);
  // Arrows move among the siblings of a control that does not want them.
  // Arrows move among the siblings of a control that does not want them,
  // tab stop or not.
  Ok->SetFocus();
  // With Cancel moved to the front the order ends in NoStop 6, OK 7. Left takes the sibling just
  // before OK, which is NoStop, although Tab would pass it by.
  TypeKey(VK_LEFT);
  Pump();
  EXPECT_EQ(FocusedName(), "NoStop");
}

TEST_F(FormTest, EnterAndEscReachTheDefaultAndCancelButtons) {
  // Added after the fixture's controls and owned by the form, which frees it.
  auto* wantsAll = new TAllKeysEdit(Form);
  wantsAll->SetName(u"Memo");
  wantsAll->SetParent(Form);
  wantsAll->SetBounds(220, 10, 100, 60);
  Form->Show();
  struct TCase {
    TWinControl* Focused;
    Word Key;
    TShiftState Shift;
    bool Preview;  // the form's KeyPreview swallows Enter
    std::vector<std::string> Clicks;
    TModalResult Result;
  };
  const TCase cases[] = {
      {Edit1, VK_RETURN, {}, false, {"click:OK"}, mrOk},
      {Edit3, VK_RETURN, {}, false, {"click:OK"}, mrOk},             // from inside a panel
      {Edit1, VK_ESCAPE, {}, false, {"click:Cancel"}, mrCancel},
      {Cancel, VK_RETURN, {}, false, {"click:Cancel"}, mrCancel},    // the focused button takes Enter
      {Ok, VK_ESCAPE, {}, false, {"click:Cancel"}, mrCancel},
      {Edit1, VK_RETURN, {ssCtrl}, false, {}, mrNone},               // only plain Enter
      {wantsAll, VK_RETURN, {}, false, {}, mrNone},                  // a control that wants the key keeps it
      {Edit1, VK_RETURN, {}, true, {}, mrNone},                      // KeyPreview comes first
  };
  // The key is passed by reference, and setting it to 0 ends its path: neither the focused control
  // nor the default button gets it.
  struct TSwallow : TObject {
    void KeyDown(TObject*, Word& key, TShiftState) {
      if (key == VK_RETURN) key = 0;
    }
  } swallow;
  // The cases share one form, so the log, the modal result, the preview flag and the handler are
  // set again for each. The form was opened with Show, not ShowModal, so a modal result is only
  // stored and the next case still finds the form open.
  for (const TCase& c : cases) {
    Clicks.Clear();
    Form->SetModalResult(mrNone);
    Form->SetKeyPreview(c.Preview);
    Form->OnKeyDown = c.Preview ? rtl::MethodOf<&TSwallow::KeyDown>(&swallow) : TKeyEvent();
    c.Focused->SetFocus();
    Pump();
    TypeKey(c.Key, c.Shift);
    Pump();
    EXPECT_EQ(Clicks.Log, c.Clicks) << rtl::StringToUtf8(c.Focused->Name()) << " key " << c.Key;
    EXPECT_EQ(Form->ModalResult(), c.Result) << rtl::StringToUtf8(c.Focused->Name()) << " key " << c.Key;
  }
  // A disabled default button is not clicked.
  Clicks.Clear();
  // The last case left the preview on with a handler that swallows Enter. Without this line the
  // key would stop there, and the check below would pass without ever trying the disabled button.
  Form->SetKeyPreview(false);
  Ok->SetEnabled(false);
  Edit1->SetFocus();
  TypeKey(VK_RETURN);
  Pump();
  EXPECT_TRUE(Clicks.Log.empty());
}

// Shows the whole path of a key: the form's OnKeyDown when KeyPreview is on, the application's
// shortcuts, CM_CHILDKEY to the parent, the control's OnKeyDown, then OnKeyPress on the form and
// on the control.
TEST_F(FormTest, TheKeyPathRunsInItsOrder) {
  Form->Show();
  Edit3->SetFocus();
  Pump();
  // One recorder serves both the form and the edit, so the log also shows which of them came
  // first.
  TRecorder order;
  Form->SetKeyPreview(true);
  Form->OnKeyDown = rtl::MethodOf<&TRecorder::KeyDown>(&order);
  Form->OnKeyPress = rtl::MethodOf<&TRecorder::KeyPress>(&order);
  Edit3->OnKeyDown = rtl::MethodOf<&TRecorder::KeyDown>(&order);
  Edit3->OnKeyPress = rtl::MethodOf<&TRecorder::KeyPress>(&order);
  TypeText(u"x");
  Pump();
  // 88 is the key code of the X key, while the key press carries the typed character x. Both pairs
  // have the form ahead of the edit.
  EXPECT_EQ(order.Log, (std::vector<std::string>{"keydown 88:Form", "keydown 88:Edit3", "keypress x:Form",
                                                 "keypress x:Edit3"}));
  EXPECT_EQ(Panel->ChildKeys, std::vector<Word>{'X'}) << "the parent hears of the key between the two";
  EXPECT_EQ(Edit3->Text(), u"x");
  // The application's shortcuts come before the parents.
  struct TShortCuts : TObject {
    std::vector<TShortCut> Seen;
    // Called for Ctrl alone as well as for Ctrl+Q. Only the combination is marked handled, so the
    // bare Ctrl key goes on to the parent and the edit.
    void OnShortCut(TMessage& m, bool& handled) {
      Seen.push_back(ShortCutFromMessage(m));
      handled = ShortCutFromMessage(m) == TextToShortCut(u"Ctrl+Q");
    }
  } shortcuts;
  Application->OnShortCut = rtl::MethodOf<&TShortCuts::OnShortCut>(&shortcuts);
  order.Clear();
  Panel->ChildKeys.clear();
  TypeKey('Q', {ssCtrl});
  Pump();
  // The handler object is a local of this test and Application is not, so the link has to go
  // before the test ends.
  Application->OnShortCut = nullptr;
  // Ctrl itself goes the whole way; Ctrl+Q stops at the shortcut.
  EXPECT_EQ(order.Log, (std::vector<std::string>{"keydown 17:Form", "keydown 17:Edit3", "keydown 81:Form"}));
  // Q is missing here and Edit3 never logs key 81, which places the shortcut check after the
  // form's preview and before the parent.
  EXPECT_EQ(Panel->ChildKeys, std::vector<Word>{VK_CONTROL});
  EXPECT_EQ(Edit3->Text(), u"x") << "a handled shortcut types nothing";
}

TEST_F(FormTest, AControlThatRefusesToLoseTheFocusKeepsIt) {
  Form->Show();
  struct TVeto : TObject {
    TWinControl* Keeper = nullptr;
    // Runs while Tab is moving the focus away, and asks for it back from inside that change.
    void Exit(TObject*) { Keeper->SetFocus(); }
  } veto;
  Edit2->SetFocus();
  Pump();
  Events.Clear();
  veto.Keeper = Edit2;
  // Replaces the recorder on this event, which is why the log below has no "exit:Edit2" although
  // the exit handler ran.
  Edit2->OnExit = rtl::MethodOf<&TVeto::Exit>(&veto);
  TypeKey(VK_TAB);
  Pump();
  EXPECT_EQ(FocusedName(), "Edit2");
  EXPECT_EQ(Form->ActiveControl(), Edit2);
  EXPECT_EQ(Screen->ActiveControl(), Edit2);
  // Taking the focus back enters the control again; Edit3 was never
  // entered.
  EXPECT_EQ(Events.Log, std::vector<std::string>{"enter:Edit2"});
  // Without the veto the focus moves on.
  Events.Clear();
  // Putting the recorder back also removes the veto, as an event holds one handler.
  Edit2->OnExit = rtl::MethodOf<&TRecorder::Exit>(&Events);
  TypeKey(VK_TAB);
  Pump();
  EXPECT_EQ(FocusedName(), "Edit3");
  EXPECT_EQ(Events.Log, (std::vector<std::string>{"exit:Edit2", "enter:Edit3"}));
}

TEST_F(FormTest, FocusLeavesAControlThatIsHiddenDisabledOrFreed) {
  Form->Show();
  Edit2->SetFocus();
  Edit2->Hide();
  // Checks only that the focus has left Edit2, not which control receives it.
  EXPECT_NE(FocusedName(), "Edit2");
  EXPECT_NE(Form->ActiveControl(), Edit2);
  Edit3->SetFocus();
  // Edit3 is still enabled itself. It loses the focus because its parent no longer is, and for the
  // same reason SetFocus throws below.
  Panel->SetEnabled(false);
  EXPECT_EQ(Form->ActiveControl(), nullptr);
  EXPECT_THROW(Edit3->SetFocus(), rtl::EInvalidOperation);
  Panel->SetEnabled(true);
  Edit3->SetFocus();
  // Frees the parent of the focused control ahead of the form. The form and the screen must both
  // let go of Edit3, or they would keep a pointer to a control that has lost its place.
  rtl::FreeObject(Panel);
  Panel = nullptr;
  EXPECT_EQ(Form->ActiveControl(), nullptr);
  EXPECT_EQ(Screen->ActiveControl(), Form) << "the form itself has the focus";
  EXPECT_EQ(FocusedName(), "Form");
}

TEST_F(FormTest, TheActiveFormFollowsActivation) {
  Form->Show();
  auto* other = new TForm;
  other->SetName(u"Other");
  auto* otherEdit = new TEdit(other);
  otherEdit->SetParent(other);
  TRecorder activation;
  // The recorder's Exit and Enter serve here for deactivation and activation. Sharing one log
  // proves that the old form is told before the new one.
  Form->OnDeactivate = rtl::MethodOf<&TRecorder::Exit>(&activation);
  other->OnActivate = rtl::MethodOf<&TRecorder::Enter>(&activation);
  other->Show();
  EXPECT_EQ(Screen->ActiveForm(), other);
  EXPECT_EQ(Screen->ActiveControl(), otherEdit);
  // The screen's list puts the form activated last at index 0.
  EXPECT_EQ(Screen->CustomForms(0), other);
  EXPECT_EQ(activation.Log, (std::vector<std::string>{"exit:Form", "enter:Other"}));
  other->Hide();
  EXPECT_EQ(Screen->ActiveForm(), Form);
  EXPECT_EQ(FocusedName(), "Edit1");
  rtl::FreeObject(other);
  // Only the fixture's form is left, so a freed form takes itself off the screen's list.
  EXPECT_EQ(Screen->CustomFormCount(), 1);
}

// A passing window (a wait window: a tool window shown while work runs,
// then freed or hidden) gives the activation back to the form that had it,
// also where both are owned by a main form, which would otherwise take it.
TEST_F(FormTest, KeysAfterAPassingWindowReachTheFormThatWasActive) {
  struct TCase {
    const char* Name;
    bool MainForm;  // an application with a main form owning both
    bool Freed;     // freed, else hidden
  };
  const TCase cases[] = {
      {"freed", false, true},
      {"hidden", false, false},
      {"freed, with a main form", true, true},
      {"hidden, with a main form", true, false},
  };
  // Kept so that the loop can put it back: Application must not be left pointing at a main form
  // that a case has freed.
  TForm* const mainBefore = Application->MainForm();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TForm* main = nullptr;
    if (c.MainForm) {
      main = new TForm;
      main->SetBounds(0, 0, 600, 500);
      main->Show();
      Application->SetMainForm(main);
    }
    auto* work = new TForm;
    work->SetBounds(50, 50, 300, 200);
    auto* edit = new TEdit(work);
    edit->SetParent(work);
    edit->SetBounds(10, 10, 150, 21);
    work->Show();
    EXPECT_EQ(Screen->ActiveControl(), edit);
    // Has no controls, so while it is shown no control can take the keys meant for the edit.
    auto* wait = new TForm;
    wait->SetBorderStyle(bsToolWindow);
    wait->SetBounds(150, 150, 300, 90);
    wait->Show();
    EXPECT_EQ(Screen->ActiveForm(), wait);
    if (c.Freed)
      rtl::FreeObject(wait);
    else
      wait->Hide();
    // Checked without a pump: the activation has to return as part of freeing or hiding the
    // window.
    EXPECT_EQ(Screen->ActiveForm(), work);
    // Typing checks more than the active form. The text arrives only if the focus has also gone
    // back to the edit inside it.
    TypeText(u"ok");
    Pump();
    EXPECT_EQ(rtl::StringToUtf8(edit->Text()), "ok");
    if (!c.Freed) rtl::FreeObject(wait);
    rtl::FreeObject(work);
    // Comes before main is freed, so Application never holds a pointer to a dead form.
    Application->SetMainForm(mainBefore);
    if (main) rtl::FreeObject(main);
    Pump();
  }
}

TEST_F(FormTest, ClosingHidesOrFreesAsOnCloseDecides) {
  Form->Show();
  // Supplies both answers of a close: Query says whether it may go on, and Close picks the action.
  struct TCloser : TObject {
    TCloseAction Action = caHide;
    bool Allow = true;
    void Close(TObject*, TCloseAction& a) { a = Action; }
    void Query(TObject*, bool& can) { can = Allow; }
  } closer;
  Form->OnClose = rtl::MethodOf<&TCloser::Close>(&closer);
  Form->OnCloseQuery = rtl::MethodOf<&TCloser::Query>(&closer);
  closer.Allow = false;
  // Posted, as a window's close button would do, so nothing happens until the pump. With Allow
  // false the form stays visible.
  PostMessage(Form->Handle(), WM_CLOSE);
  Pump();
  EXPECT_TRUE(Form->Visible());
  closer.Allow = true;
  PostMessage(Form->Handle(), WM_CLOSE);
  Pump();
  EXPECT_FALSE(Form->Visible());
  EXPECT_FALSE(IsWindowVisible(Form->Handle()));
  Form->Show();
  closer.Action = caFree;
  // Learns of the form's end through opRemove. The flag only ever goes from false to true, so a
  // later notification cannot undo it.
  struct TWatch : TComponent {
    bool Freed = false;
    void Notification(TComponent*, TOperation op) override { Freed = Freed || op == opRemove; }
  } watch;
  // The watcher is neither owner nor owned, so it must register to be told when the form goes.
  Form->FreeNotification(&watch);
  // With caFree the form outlives this call and is freed by the next pump, so code still running
  // in its methods does not lose it underfoot.
  Form->Close();
  EXPECT_FALSE(watch.Freed) << "freed only when the queue is handled";
  Pump();
  EXPECT_TRUE(watch.Freed);
  // The form is gone, and TearDown must not free it again.
  Form = nullptr;
}

TEST_F(FormTest, MouseClicksFocusAndClickButtons) {
  TFakeClock clock;
  Form->Show();
  Pump();
  MouseClick(WindowCenter(Ok->Handle()));
  Pump();
  EXPECT_EQ(Clicks.Log, std::vector<std::string>{"click:OK"});
  EXPECT_EQ(FocusedName(), "OK");
  // A press that ends outside the button does not click it.
  Clicks.Clear();
  const TPoint on = WindowCenter(Cancel->Handle());
  MouseMove(on);
  MouseDown(on);
  // The press was at the centre of a button 75 wide, so its edge is about 37 away and 200 to the
  // right is well outside.
  MouseUp(TPoint(on.X + 200, on.Y));
  Pump();
  EXPECT_TRUE(Clicks.Log.empty());
  EXPECT_EQ(GetCapture(), 0u) << "the capture ends with the button";
}

TEST_F(FormTest, ARightClickOpensThePopupMenu) {
  Form->Show();
  TPopupMenu menu;
  menu.SetName(u"Menu");
  TRecorder popups;
  menu.OnPopup = rtl::MethodOf<&TRecorder::Popup>(&popups);
  Edit2->SetPopupMenu(&menu);
  const TPoint at = WindowCenter(Edit2->Handle());
  MouseClick(at, mbRight);
  Pump();
  EXPECT_EQ(popups.Log, std::vector<std::string>{"popup:Menu"});
  // The popup point is in screen coordinates, the same as the click.
  EXPECT_EQ(menu.PopupPoint(), at);
  EXPECT_EQ(menu.PopupComponent(), Edit2);
  // A menu freed first leaves no dangling reference.
  Edit2->SetPopupMenu(nullptr);
}

TEST_F(FormTest, HintsShowAfterThePauseAndHideAfterTheirTime) {
  // Time stands still until Advance is called, so the pauses are tested exactly and without
  // waiting.
  TFakeClock clock;
  Form->Show();
  // The bar splits the text: the part before it goes to the hint window after the pause, and the
  // part after it is in Application->Hint as soon as the mouse is over the control.
  Edit2->SetHint(u"Short text|Longer text");
  Edit2->SetShowHint(true);
  MouseMove(WindowCenter(Edit2->Handle()));
  Pump();
  EXPECT_EQ(Application->Hint(), u"Longer text");
  EXPECT_EQ(Application->HintWindow(), nullptr);
  // Moving the clock shows nothing by itself; the pump that follows acts on the time that has
  // passed.
  clock.Advance(Application->HintPause());
  Pump();
  ASSERT_NE(Application->HintWindow(), nullptr);
  EXPECT_EQ(Application->HintWindow()->Text(), u"Short text");
  EXPECT_TRUE(IsWindowVisible(Application->HintWindow()->Handle()));
  clock.Advance(Application->HintHidePause());
  Pump();
  EXPECT_EQ(Application->HintWindow(), nullptr);
  // A control without ShowHint gets none.
  MouseMove(WindowCenter(Edit1->Handle()));
  Edit1->SetHint(u"never");
  clock.Advance(5000);
  Pump();
  EXPECT_EQ(Application->HintWindow(), nullptr);
}

TEST_F(FormTest, ExceptionsInHandlersGoToTheApplication) {
  Form->Show();
  struct TThrower : TObject {
    void Click(TObject*) { throw rtl::EConvertError(u"bad value"); }
    void Abort(TObject*) { throw rtl::EAbort(u"quiet"); }
  } thrower;
  struct TCatcher : TObject {
    std::vector<rtl::String> Seen;
    // Class name and message are joined, so one comparison checks both the type that arrived and
    // its text.
    void OnException(TObject*, const rtl::Exception& e) { Seen.push_back(e.ClassName() + u": " + e.Message()); }
  } catcher;
  Application->OnException = rtl::MethodOf<&TCatcher::OnException>(&catcher);
  Ok->OnClick = rtl::MethodOf<&TThrower::Click>(&thrower);
  Edit1->SetFocus();
  // Enter in Edit1 clicks OK, whose handler throws. The exception must not come out of Pump, or
  // the test would end here.
  TypeKey(VK_RETURN);
  Pump();
  Cancel->OnClick = rtl::MethodOf<&TThrower::Abort>(&thrower);
  TypeKey(VK_ESCAPE);
  Pump();
  // Two handlers threw and one entry is expected.
  EXPECT_EQ(catcher.Seen, std::vector<rtl::String>{u"EConvertError: bad value"}) << "EAbort is silent";
}

TEST(ApplicationLoops, NestedLoopsPutWMQuitBack) {
  UseHeadlessBackend();
  // An ordinary message ahead of the quit, so the loop has something to handle before it stops.
  PostThreadMessage(WM_USER, 0, 0);
  PostQuitMessage(5);
  bool ran = false;
  // The condition never holds, so the loop can end only through WM_QUIT, and it reports that with
  // false.
  EXPECT_FALSE(Application->RunLoop([&] { return ran; }));
  EXPECT_TRUE(Application->Terminated());
  // Still there for the loop outside.
  Application->ProcessMessages();
  TMsg m;
  // Removing the message proves that it was put back and also clears it from the queue. Its wParam
  // still carries the exit code 5.
  ASSERT_TRUE(PeekMessage(m, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 5u);
  // A loop whose condition holds ends at once.
  ran = true;
  EXPECT_TRUE(Application->RunLoop([&] { return ran; }));
}

TEST(ApplicationLoops, TheScreenKnowsMonitorsAndDensity) {
  TScreenInfo info;
  // Two monitors side by side, meeting at x = 1280. The work areas differ from the bounds, by 40
  // at the bottom of the first and 30 at the top of the second, so mixing up the two rectangles
  // would show.
  info.Monitors.push_back({{0, 0, 1280, 1024}, {0, 0, 1280, 984}, true});
  info.Monitors.push_back({{1280, 0, 2560, 1024}, {1280, 30, 2560, 1024}, false});
  info.PixelsPerInch = 144;
  UseHeadlessBackend(info);
  EXPECT_EQ(Screen->MonitorCount(), 2);
  EXPECT_EQ(Screen->PixelsPerInch(), 144);
  EXPECT_EQ(Screen->PrimaryMonitor()->WorkareaRect(), TRect(0, 0, 1280, 984));
  // x = 2000 lies between 1280 and 2560, on the second monitor, whose number is 1. x = 5000 is on
  // neither, and mdNull asks for null then instead of a nearby monitor.
  EXPECT_EQ(Screen->MonitorFromPoint({2000, 500})->MonitorNum(), 1);
  EXPECT_EQ(Screen->MonitorFromPoint({5000, 500}, mdNull), nullptr);
  EXPECT_EQ(Screen->Monitors(1)->WorkareaRect(), TRect(1280, 30, 2560, 1024));
  EXPECT_EQ(Screen->DesktopRect(), TRect(0, 0, 2560, 1024));
  EXPECT_EQ(Screen->WorkAreaRect(), TRect(0, 0, 1280, 984));
  // The screen layout stays with the back-end, so a plain one is set up again for later tests.
  UseHeadlessBackend();
}

}  // namespace

namespace {

TEST(ScrollBox, BarsAppearForChildrenBeyondTheClientAreaAndScrollThem) {
  vcl::UseHeadlessBackend();
  auto* form = new vcl::TForm;
  form->SetBounds(0, 0, 300, 200);
  auto* box = new vcl::TScrollBox(form);
  box->SetParent(form);
  box->SetBounds(10, 10, 100, 80);
  auto* below = new vcl::TEdit(form);
  below->SetParent(box);
  // The bottom edge is at 150 + 21 = 171, beyond the box's height of 80, which gives the vertical
  // range below. The right edge is at 10 + 50 = 60, which fits, so no horizontal bar is wanted.
  below->SetBounds(10, 150, 50, 21);
  form->Show();
  vcl::Application->ProcessMessages();
  EXPECT_TRUE(box->VertScrollBar()->IsScrollBarVisible());
  EXPECT_FALSE(box->HorzScrollBar()->IsScrollBarVisible());
  EXPECT_EQ(box->VertScrollBar()->Range(), 171);
  EXPECT_TRUE(vcl::GetWindowLong(box->Handle(), vcl::GWL_STYLE) & vcl::WS_VSCROLL);
  box->ScrollInView(below);
  // Scrolling moves the child itself, so its Top changes. It moves just far enough for its bottom
  // edge to meet the bottom of the client area.
  EXPECT_EQ(below->Top() + below->Height(), box->ClientHeight());
  EXPECT_EQ(box->VertScrollBar()->Position(), 171 - box->ClientHeight());
  vcl::SendMessage(box->Handle(), vcl::WM_VSCROLL, vcl::SB_TOP, 0);
  // Back at position 0 the child has its unscrolled Top again.
  EXPECT_EQ(below->Top(), 150);
  // Without the child beyond the edge the bar goes.
  below->SetTop(10);
  box->UpdateScrollBars();
  EXPECT_FALSE(box->VertScrollBar()->IsScrollBarVisible());
  rtl::FreeObject(form);
}

}  // namespace

namespace {

// Help opens the help file through the document launcher, whatever the
// topic; without a help file, or for an unknown command, nothing opens.
TEST(ApplicationHelp, HelpCommandsOpenTheHelpFile) {
  std::vector<rtl::String> opened;
  // Stands in for opening a document: it notes the target and reports success. The setter hands
  // back the launcher that was there, which the end of the test restores.
  rtl::TDocumentLauncher old = rtl::SetDocumentLauncher([&](const rtl::String& target) {
    opened.push_back(target);
    return true;
  });
  const rtl::String before = Application->HelpFile();

  Application->SetHelpFile(u"");
  EXPECT_FALSE(Application->HelpCommand(HELP_CONTEXT, 1200));
  EXPECT_TRUE(opened.empty());

  Application->SetHelpFile(u"https://help.example.sk/plavex/");
  EXPECT_TRUE(Application->HelpCommand(HELP_CONTEXT, 1200));
  EXPECT_TRUE(Application->HelpCommand(HELP_CONTENTS, 0));
  EXPECT_TRUE(Application->HelpCommand(HELP_QUIT, 0));
  EXPECT_FALSE(Application->HelpCommand(0x0105, 0));
  // Three commands returned true but only two opened the file: HELP_QUIT counts as handled and
  // opens nothing.
  EXPECT_EQ(opened, (std::vector<rtl::String>{u"https://help.example.sk/plavex/", u"https://help.example.sk/plavex/"}));

  // A help file the launcher must not get (an option, another scheme).
  opened.clear();
  Application->SetHelpFile(u"--new-window");
  EXPECT_FALSE(Application->HelpCommand(HELP_CONTEXT, 1));
  EXPECT_TRUE(opened.empty());

  Application->SetHelpFile(before);
  rtl::SetDocumentLauncher(std::move(old));
}

}  // namespace
