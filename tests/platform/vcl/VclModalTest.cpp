// Modal forms on the headless back-end, answered by the scripted responder:
// closing with OK and Esc, refused closes that keep the form open, caFree,
// OnCreate/OnDestroy, nested message boxes, dialogs asked for by worker
// threads, the refusal without a user or a display (never a hang), and the
// responder's own failures.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "TestSupport.h"
#include "platform/classes/ClassesThread.h"
#include "platform/vcl/VclDialogs.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclResponder.h"
#include "platform/vcl/VclStdCtrls.h"
#include "platform/vcl/VclTestSupport.h"

namespace {

using namespace vcl;

// A dialog: Name (edit), Amount (edit that refuses to lose the focus while
// it holds "bad"), OK (default), Cancel (cancel).
class TModalTestDialog : public TForm {
 public:
  // Each child is built with the form as owner, so freeing the form frees them and the raw
  // pointers below are never deleted by hand. Scripts address the controls by the names given
  // here.
  explicit TModalTestDialog(TComponent* owner = nullptr) : TForm(owner) {
    SetName(u"Dialog");
    SetCaption(u"Nastavenie");
    SetBounds(0, 0, 300, 160);
    Name = AddEdit(u"Name", 10);
    Amount = AddEdit(u"Amount", 40);
    Amount->OnExit = rtl::MethodOf<&TModalTestDialog::AmountExit>(this);
    Ok = AddButton(u"OK", 120, mrOk);
    Ok->SetDefault(true);
    Cancel = AddButton(u"Cancel", 200, mrCancel);
    Cancel->SetCancel(true);
    OnCloseQuery = rtl::MethodOf<&TModalTestDialog::FormCloseQuery>(this);
    OnClose = rtl::MethodOf<&TModalTestDialog::FormClose>(this);
    OnCreate = rtl::MethodOf<&TModalTestDialog::FormCreate>(this);
    OnDestroy = rtl::MethodOf<&TModalTestDialog::FormDestroy>(this);
    // Both edits must start empty: FormCloseQuery refuses OK only while Name is empty, and the
    // refused-close test counts on its first OK being turned down.
    Name->SetText(u"");
    Amount->SetText(u"");
  }

  TEdit* AddEdit(StringView name, Integer top) {
    auto* e = new TEdit(this);
    e->SetName(name);
    e->SetParent(this);
    e->SetBounds(10, top, 200, 21);
    return e;
  }
  // The modal result on the button is what ends ShowModal when it is clicked. A test that wants a
  // click to run only OnClick sets it back to mrNone.
  TButton* AddButton(StringView name, Integer left, TModalResult result) {
    auto* b = new TButton(this);
    b->SetName(name);
    b->SetParent(this);
    b->SetBounds(left, 100, 75, 25);
    b->SetModalResult(result);
    return b;
  }

  // Runs while the focus is already leaving, so it pulls the focus back. A click on a button needs
  // the focus first and therefore comes to nothing while the text is "bad".
  void AmountExit(TObject*) {
    if (Amount->Text() == u"bad") Amount->SetFocus();
  }
  // Counts every query, refused or not. Only OK with an empty Name is refused; Esc, Cancel and the
  // close box arrive with another result and pass, because canClose is otherwise left as it came.
  void FormCloseQuery(TObject*, bool& canClose) {
    ++CloseQueries;
    if (ModalResult() == mrOk && Name->Text().empty()) canClose = false;
  }
  // Reads the field at the moment of closing, so a script step can change the outcome while the
  // dialog is open. The default caHide keeps the object alive, which lets a test inspect it after
  // ShowModal.
  void FormClose(TObject*, TCloseAction& action) { action = CloseAction; }
  void FormCreate(TObject*) { Created = true; }
  void FormDestroy(TObject*) {
    if (DestroyedFlag) *DestroyedFlag = true;
  }

  TEdit* Name;
  TEdit* Amount;
  TButton* Ok;
  TButton* Cancel;
  Integer CloseQueries = 0;
  TCloseAction CloseAction = caHide;
  bool Created = false;
  // Stays null unless a test wants to see the destruction. The bool it points to belongs to the
  // test and has to outlive the form.
  bool* DestroyedFlag = nullptr;
};

class ModalTest : public ::testing::Test {
 protected:
  // The window kernel's own refusal (not the framework's).
  void SetUp() override {
    UseHeadlessBackend();
    ClearMessageBoxLog();
    // The setter returns the handler it replaces, which is kept so that TearDown can put it back
    // for tests outside this fixture.
    FrameworkRefusal = SetModalRefusalHandler(nullptr);
  }
  void TearDown() override {
    SetModalRefusalHandler(FrameworkRefusal);
    Responder.Uninstall();
    // A test that frees the form itself, or lets caFree do it, must set Dialog to null first, or
    // the form would be freed twice here.
    if (Dialog) rtl::FreeObject(Dialog);
    Application->ProcessMessages();
  }
  // Only the latest form is remembered. A loop that calls this again has to free the previous form
  // itself, or TearDown will miss it.
  TModalTestDialog* NewDialog() { return Dialog = rtl::NewObject<TModalTestDialog>(nullptr); }

  // Holds for the whole test, since modal windows are refused when the session is not interactive.
  // The refusal test nests a second scope with false to get that state.
  vcltest::TInteractiveScope Interactive{true};
  TScriptedResponder Responder;
  TModalTestDialog* Dialog = nullptr;
  TModalRefusalHandler FrameworkRefusal;
};

std::string ModalTranscript(const TScriptedResponder& r) {
  std::string t;
  for (const String& line : r.Transcript()) t += U8(line) + "\n";
  return t;
}

TEST_F(ModalTest, AScriptedFormClosesWithOkAndWithEsc) {
  struct TCase {
    const char16_t* Script;
    TModalResult Result;
    const char16_t* Name;
  };
  // In the second case Ev is set, End puts the caret behind it and the typed a makes Eva. Both
  // cases that expect mrOk fill Name first, because FormCloseQuery would otherwise keep the form
  // open.
  const TCase cases[] = {
      {u"set Name Ján\nclick OK", mrOk, u"Ján"},
      {u"set Name Ev\nclick Name\nkey End\ntype a\nkey Enter", mrOk, u"Eva"},  // Enter reaches the default button
      {u"set Name x\nkey Esc", mrCancel, u"x"},              // Esc reaches the cancel button
      {u"set Name x\nclose", mrCancel, u"x"},                // the close box
      {u"set Name y\nclick Cancel", mrCancel, u"y"},
  };
  for (const TCase& c : cases) {
    TScriptedResponder r;
    r.Expect(u"Dialog").Load(c.Script);
    r.Install();
    TModalTestDialog* d = NewDialog();
    EXPECT_EQ(d->ShowModal(), c.Result) << U8(c.Script);
    EXPECT_EQ(d->Name->Text(), c.Name);
    EXPECT_TRUE(r.Finished());
    // With caHide the form survives the loop, so its state can be checked: hidden, no longer
    // flagged modal, and not left behind as the current modal form.
    EXPECT_FALSE(d->Visible());
    EXPECT_FALSE(d->FormState().Contains(fsModal));
    EXPECT_EQ(ModalForm(), nullptr);
    rtl::FreeObject(d);
    // Cleared so that TearDown does not free the form a second time.
    Dialog = nullptr;
  }
}

TEST_F(ModalTest, ARefusedCloseKeepsTheFormOpenUntilTheScriptFixesIt) {
  TModalTestDialog* d = NewDialog();
  EXPECT_TRUE(d->Created) << "OnCreate runs after the constructor";
  // Minus one is no possible count, so it also shows if the callback never ran.
  Integer queriesAfterFirstOk = -1;
  Responder.Expect(u"Dialog")
      .Click(u"OK")  // Name is empty: OnCloseQuery says no
      .Do(u"look", [&](TCustomForm* f) {
        queriesAfterFirstOk = d->CloseQueries;
        EXPECT_TRUE(f->Visible());
        EXPECT_EQ(f->ModalResult(), mrNone) << "a refused close resets ModalResult";
      })
      .SetText(u"Name", u"Ján")
      .Click(u"Amount")
      .SetText(u"Amount", u"bad")
      .Click(u"OK")  // Amount keeps the focus: the button is not clicked
      .Do(u"look again", [&](TCustomForm* f) {
        EXPECT_TRUE(f->Visible());
        EXPECT_TRUE(d->Amount->Focused());
      })
      .SetText(u"Amount", u"10")
      .Click(u"OK");
  Responder.Install();
  EXPECT_EQ(d->ShowModal(), mrOk);
  EXPECT_EQ(queriesAfterFirstOk, 1);
  // Three clicks on OK give two queries: the first is refused for the empty Name, the second never
  // gets past Amount's focus check, the third closes the form.
  EXPECT_EQ(d->CloseQueries, 2);
  EXPECT_TRUE(Responder.Finished());
  const std::vector<String>& t = Responder.Transcript();
  // One entry per step, nine in all: three clicks on OK, one on Amount, three texts set and two
  // callbacks. Expect adds no entry of its own.
  ASSERT_EQ(t.size(), 9u);
  EXPECT_EQ(t[0], u"Dialog (TModalTestDialog, \"Nastavenie\"): click OK");
}

TEST_F(ModalTest, OnCloseDecidesAndCaFreeFreesAfterTheLoop) {
  // caNone keeps the form open.
  TModalTestDialog* d = NewDialog();
  d->CloseAction = caNone;
  // The first Esc meets caNone and the loop goes on; the callback then switches to caFree, so the
  // second Esc ends the loop and releases the form.
  Responder.Expect(u"Dialog").Key(u"Esc").Do(u"allow", [&](TCustomForm*) { d->CloseAction = caFree; }).Key(u"Esc");
  Responder.Install();
  bool destroyed = false;
  d->DestroyedFlag = &destroyed;
  EXPECT_EQ(d->ShowModal(), mrCancel);
  EXPECT_FALSE(destroyed) << "the form is freed only once the loop is over";
  Dialog = nullptr;  // released
  // The release is deferred to the pump, so the form is still valid when ShowModal returns. After
  // this call d must not be used; the flag is a local and can still be read.
  Application->ProcessMessages();
  EXPECT_TRUE(destroyed);
}

TEST_F(ModalTest, OtherWindowsAreDisabledMeanwhileAndTheOwnerIsActiveAgain) {
  auto* main = new TForm;
  main->SetBounds(0, 0, 400, 300);
  main->Show();
  Application->ProcessMessages();
  // Without this starting point the later check that main is active again would prove nothing.
  ASSERT_EQ(GetActiveWindow(), main->Handle());
  TModalTestDialog* d = NewDialog();
  bool mainEnabled = true;
  // The state has to be read from inside the loop, because main is enabled again by the time
  // ShowModal returns.
  Responder.Do(u"look", [&](TCustomForm*) { mainEnabled = IsWindowEnabled(main->Handle()); }).Key(u"Esc");
  Responder.Install();
  EXPECT_EQ(d->ShowModal(), mrCancel);
  EXPECT_FALSE(mainEnabled);
  EXPECT_TRUE(IsWindowEnabled(main->Handle()));
  EXPECT_EQ(GetActiveWindow(), main->Handle());
  EXPECT_THROW(
      {
        main->Hide();
        main->SetEnabled(true);
        d->Show();
        d->ShowModal();
      },
      rtl::EInvalidOperation)
      << "a visible form cannot be made modal";
  // Show left the dialog visible and the refused ShowModal does not end that, so it is hidden by
  // hand. TearDown frees it.
  d->Hide();
  rtl::FreeObject(main);
}

// The centred position is worked out in the work area, not the full monitor: (1920 - 300) / 2 =
// 810 and (1040 - 160) / 2 = 440, where the full height would give 460. Without a main form,
// poMainFormCenter gives the same place as poScreenCenter.
TEST_F(ModalTest, TheFormIsPlacedAsItsPositionSays) {
  struct TCase {
    TPosition Position;
    TPoint TopLeft;
  };
  // One monitor of 1920 x 1080 with a work area 1040 high; no main form.
  const TCase cases[] = {
      {poDesigned, {5, 7}}, {poScreenCenter, {810, 440}}, {poMainFormCenter, {810, 440}}};
  for (const TCase& c : cases) {
    TModalTestDialog* d = NewDialog();
    d->SetBounds(5, 7, 300, 160);
    d->SetPosition(c.Position);
    TPoint seen;
    TScriptedResponder r;
    r.Do(u"where", [&](TCustomForm* f) { seen = TPoint(f->Left(), f->Top()); }).Key(u"Esc");
    r.Install();
    d->ShowModal();
    EXPECT_EQ(seen, c.TopLeft) << int(c.Position);
    rtl::FreeObject(d);
    Dialog = nullptr;
  }
}

TEST_F(ModalTest, ANestedMessageBoxIsAnsweredWithAnId) {
  TModalTestDialog* d = NewDialog();
  Integer answer = 0;
  // The handler opens a second modal window from within the first one's loop. Owner is filled in
  // by the first script step, before the click that uses it.
  struct TAsk : TObject {
    Integer* Answer;
    HWND Owner;
    void Click(TObject*) { *Answer = MessageBox(Owner, u"Naozaj?", u"Otázka", MB_YESNO | MB_ICONQUESTION); }
  } ask;
  ask.Answer = &answer;
  d->Cancel->OnClick = rtl::MethodOf<&TAsk::Click>(&ask);
  // With no modal result the click on Cancel only asks the question and the dialog stays open for
  // the rest of the script.
  d->Cancel->SetModalResult(mrNone);
  // Each Expect names the window the next steps are meant for, by its name or its caption. The box
  // is answered while the click on Cancel is still being handled, then the script returns to the
  // dialog.
  Responder.Expect(u"Dialog")
      .Do(u"owner", [&](TCustomForm* f) { ask.Owner = f->Handle(); })
      .Click(u"Cancel")
      .Expect(u"Otázka")
      .Answer(IDNO)
      .Expect(u"Dialog")
      .Click(u"OK");
  // OK would be refused with an empty Name.
  d->Name->SetText(u"x");
  Responder.Install();
  // An exception from the loop is caught to print the steps that ran before it, which shows where
  // the nested script went wrong.
  try {
    EXPECT_EQ(d->ShowModal(), mrOk) << ModalTranscript(Responder);
  } catch (const rtl::Exception& e) {
    FAIL() << Msg(e) << "\n" << ModalTranscript(Responder);
  }
  EXPECT_EQ(answer, IDNO);
  const std::vector<TMessageBoxRecord> log = MessageBoxLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].Text, u"Naozaj?");
  EXPECT_EQ(log[0].Result, IDNO);
}

TEST_F(ModalTest, ADialogAskedForByAWorkerRunsOnTheMainThread) {
  TModalTestDialog* d = NewDialog();
  bool shownOnMain = false;
  Responder.Expect(u"Dialog").Do(u"where", [&](TCustomForm*) { shownOnMain = IsMainThread(); }).SetText(u"Name", u"z").Key(u"Enter");
  Responder.Install();
  std::atomic<bool> done{false};
  TModalResult result = mrNone;
  Integer box = 0;
  // Synchronize holds the worker until the main thread has run the call, so the main thread must
  // be pumping meanwhile. The results are plain variables: they are written on the main thread,
  // and only done crosses threads by itself.
  std::thread worker([&] {
    TThread::Synchronize([&] { result = d->ShowModal(); });
    TThread::Synchronize([&] { box = 0; });
    done = true;
    // Setting done sends no message, so an empty one is posted to wake the pump and have it test
    // its condition again.
    PostThreadMessage(WM_NULL, 0, 0);
  });
  EXPECT_TRUE(Application->ProcessMessagesUntil([&] { return done.load(); }, 20000));
  // Joined only after the pump has finished; joining earlier would block the very thread that
  // Synchronize waits for.
  worker.join();
  EXPECT_TRUE(shownOnMain);
  EXPECT_EQ(result, mrOk);
  EXPECT_EQ(box, 0);
}

// Runs `f` on the main thread; a watchdog ends a modal loop that would
// wait anyway (WM_QUIT), so that a hang shows as a failure, not a stuck test.
template <class F>
void ModalWithGuard(F&& f) {
  // The mutex, the condition variable and the flag are declared before the thread and stop, so
  // they are destroyed after the thread has been joined.
  std::mutex m;
  std::condition_variable cv;
  bool finished = false;
  std::thread guard([&] {
    std::unique_lock lock(m);
    // The predicate covers both a spurious wake-up and an f that finished before this wait began.
    // WM_QUIT is posted only if the 20 seconds run out with finished still false.
    if (!cv.wait_for(lock, std::chrono::seconds(20), [&] { return finished; })) PostThreadMessage(WM_QUIT, 0, 0);
  });
  // Stops the watchdog from a destructor so that it also happens when f throws; destroying a
  // thread that was not joined would end the whole test program.
  struct TStop {
    std::mutex& M;
    std::condition_variable& Cv;
    bool& Finished;
    std::thread& Guard;
    ~TStop() {
      {
        // The lock sits in its own block because the watchdog needs the mutex to return from its
        // wait. Holding it during the join would be a deadlock.
        std::lock_guard lock(M);
        Finished = true;
      }
      Cv.notify_all();
      Guard.join();
      TMsg quit;
      // A WM_QUIT posted just before the stop would end the next loop that reads the queue. It is
      // drained after the join, when the watchdog can post no more.
      while (PeekMessage(quit, 0, WM_QUIT, WM_QUIT, PM_REMOVE)) {
      }
    }
  } stop{m, cv, finished, guard};
  f();
}

TEST_F(ModalTest, WithoutAUserOrADisplayModalWindowsAreRefusedAtOnce) {
  TModalTestDialog* d = NewDialog();
  const std::string refusal = "Okno Nastavenie (TModalTestDialog) nie je možné modálne zobraziť";
  // Headless, no responder: nothing could answer.
  ModalWithGuard([&] {
    try {
      d->ShowModal();
      ADD_FAILURE() << "not refused";
    } catch (const ECannotShowModal& e) {
      EXPECT_EQ(Msg(e), refusal);
    }
  });
  EXPECT_FALSE(d->Visible());
  // Not interactive: refused even with a responder.
  Responder.Key(u"Esc");
  Responder.Install();
  // Stays in force to the end of the test, so the refusal handler further down is given
  // NotInteractive as the reason.
  vcltest::TInteractiveScope notInteractive(false);
  ModalWithGuard([&] {
    EXPECT_THROW(d->ShowModal(), ECannotShowModal);
    EXPECT_THROW(MessageBox(0, u"Text", u"Titulok", MB_OK), ECannotShowModal);
    String folder;
    EXPECT_THROW(SelectDirectory(u"Priečinok", u"", folder), ECannotShowModal);
  });
  EXPECT_FALSE(Responder.Finished()) << "nothing was shown";
  // A refusal handler raises the caller's own error.
  TModalRefusal seen{};
  // The handler throws, and that exception reaches the caller of ShowModal in place of
  // ECannotShowModal.
  const TModalRefusalHandler old = SetModalRefusalHandler([&](TCustomForm*, TModalRefusal reason) {
    seen = reason;
    throw rtl::EAbort(u"refused");
  });
  EXPECT_THROW(d->ShowModal(), rtl::EAbort);
  EXPECT_EQ(seen, TModalRefusal::NotInteractive);
  // The handler refers to the local seen, so it has to be taken out before the test returns.
  SetModalRefusalHandler(old);
}

TEST_F(ModalTest, TheResponderFailsOnWhatItCannotDo) {
  struct TCase {
    const char16_t* Script;
    const char* Failure;
  };
  // The messages are compared word for word. "set Name x" is a valid step, but the script then has
  // nothing left for the open form, and that is a failure rather than a wait. Yes stands for id 6,
  // which neither button of the dialog carries.
  const TCase cases[] = {
      {u"expect Other\nkey Esc", "Unexpected window Dialog (TModalTestDialog, \"Nastavenie\") while 'Other' was expected"},
      {u"click Missing", "No control 'Missing' in Dialog (TModalTestDialog, \"Nastavenie\")"},
      {u"set Name x", "The script ended while Dialog (TModalTestDialog, \"Nastavenie\") is open"},
      {u"pick Name x", "Control 'Name' is neither a combo box nor a list box"},
      {u"answer Yes", "No button 6 in Dialog (TModalTestDialog, \"Nastavenie\")"},
  };
  for (const TCase& c : cases) {
    TScriptedResponder r;
    r.Load(c.Script);
    r.Install();
    TModalTestDialog* d = NewDialog();
    try {
      d->ShowModal();
      ADD_FAILURE() << "no failure for " << U8(c.Script);
    } catch (const EResponderError& e) {
      EXPECT_EQ(Msg(e), c.Failure);
    }
    // The responder's exception travels out through ShowModal, and the form must be hidden on that
    // path as well.
    EXPECT_FALSE(d->Visible());
    EXPECT_EQ(r.Failure(), rtl::Utf8ToString(c.Failure));
    rtl::FreeObject(d);
    Dialog = nullptr;
  }
  // A step budget ends a script that goes round in circles.
  TScriptedResponder r;
  // Ten steps against a budget of five, so the run is cut off even though the script still has
  // steps to give.
  for (int i = 0; i < 10; ++i) r.Type(u"a");
  r.SetStepBudget(5);
  r.Install();
  // The form has no local name here; NewDialog stored it in Dialog and TearDown frees it.
  EXPECT_THROW(NewDialog()->ShowModal(), EResponderError);
  EXPECT_EQ(r.Failure(), u"More than 5 steps");
  // Script texts that cannot be read.
  for (const char16_t* bad : {u"jump x", u"check Box maybe", u"answer Perhaps", u"key Hyper+Q"}) {
    TScriptedResponder s;
    // Reading fails in Load itself, so neither a form nor an installed responder is needed.
    EXPECT_THROW(s.Load(bad), EResponderError) << U8(bad);
  }
}

TEST_F(ModalTest, TheResponderPicksChecksAndDrawsTheWindow) {
  TModalTestDialog* d = NewDialog();
  auto* combo = new TComboBox(d);
  combo->SetName(u"Kind");
  combo->SetParent(d);
  combo->SetBounds(10, 70, 120, 21);
  combo->Items()->Add(u"Jeden");
  combo->Items()->Add(u"Dva");
  combo->Items()->Add(u"Tri");
  auto* box = new TCheckBox(d);
  box->SetName(u"Trim");
  box->SetParent(d);
  box->SetCaption(u"Orezať");
  box->SetBounds(140, 70, 100, 17);
  vcltest::TRecorder events;
  combo->OnChange = rtl::MethodOf<&vcltest::TRecorder::Change>(&events);
  box->OnClick = rtl::MethodOf<&vcltest::TRecorder::Click>(&events);
  const std::string png = testing::TempDir() + "modal_dialog.png";
  // A picture left by an earlier run would make the final PathExists check pass without anything
  // being drawn.
  std::remove(png.c_str());
  Responder.Expect(u"Nastavenie")
      .Load(u"pick Kind Dva\ncheck Trim on\ncheck Trim on\nset Name Ján\npick Kind #2\npng " +
            rtl::Utf8ToString(png) + u"\nkey Enter");
  Responder.Install();
  EXPECT_EQ(d->ShowModal(), mrOk);
  EXPECT_EQ(combo->ItemIndex(), 2);
  EXPECT_EQ(combo->Text(), u"Tri");
  EXPECT_TRUE(box->Checked());
  // Five steps touch the controls but only three events come: the second "check Trim on" finds the
  // box already checked and does not click it, and the edit is not recorded. "#2" counts from zero
  // and picks Tri.
  EXPECT_EQ(events.Log, (std::vector<std::string>{"change:Kind", "click:Trim", "change:Kind"}));
  EXPECT_TRUE(PathExists(png));
}

TEST_F(ModalTest, TheCheckBoxAndTheComboBoxTakeKeys) {
  auto* form = new TForm;
  form->SetBounds(0, 0, 300, 200);
  auto* box = new TCheckBox(form);
  box->SetParent(form);
  box->SetAllowGrayed(true);
  auto* combo = new TComboBox(form);
  combo->SetStyle(csDropDownList);
  combo->SetParent(form);
  combo->SetTop(40);
  for (const char16_t* s : {u"a", u"b", u"c"}) combo->Items()->Add(s);
  form->Show();
  box->SetFocus();
  // With AllowGrayed the space bar goes round three states: from unchecked to grayed, to checked
  // and back to unchecked.
  const TCheckBoxState states[] = {cbGrayed, cbChecked, cbUnchecked};
  for (TCheckBoxState s : states) {
    TypeKey(VK_SPACE);
    Application->ProcessMessages();
    EXPECT_EQ(box->State(), s);
  }
  EXPECT_EQ(SendMessage(box->Handle(), BM_GETCHECK), cbUnchecked);
  combo->SetFocus();
  // Starts with nothing selected, so the first Down gives 0. At the ends the selection stays put:
  // Down on 2 remains 2 and Up on 0 remains 0.
  const struct {
    Word Key;
    Integer Index;
  } keys[] = {{VK_DOWN, 0}, {VK_DOWN, 1}, {VK_END, 2}, {VK_DOWN, 2}, {VK_HOME, 0}, {VK_UP, 0}};
  for (const auto& k : keys) {
    TypeKey(k.Key);
    Application->ProcessMessages();
    EXPECT_EQ(combo->ItemIndex(), k.Index) << "key " << k.Key;
  }
  const String c = u"C";
  // The exact search ignores case, so "C" finds the item "c" at index 2; a start of -1 searches
  // from the top.
  EXPECT_EQ(SendMessage(combo->Handle(), CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(c.c_str())), 2);
  EXPECT_EQ(SendMessage(combo->Handle(), CB_GETCOUNT), 3);
  rtl::FreeObject(form);
}

}  // namespace
