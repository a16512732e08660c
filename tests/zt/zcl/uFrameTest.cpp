// Frames: created, named and configured before their form exists; the
// operations recorded while the form is missing or hidden and replayed in
// order on activation; settings entries; changing the form's class; focus
// requests on hidden frames; the context container.
#include "zt/zcl/uFrame.h"

#include <gtest/gtest.h>

#include "../../platform/db/RefDataSet.h"
#include "platform/db/DbDataLinks.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclStdCtrls.h"
#include "zt/zcl/uFrameContextContainer.h"
#include "zt/zcl/uFrameNull.h"
#include "zt/zcl/FrameTestSupport.h"
#include "zt/zrl/ZrlScratch.h"

namespace {

using namespace frametest;

// Drives real frames against scripted forms and checks the exact calls that reach each form. World
// hands out the forms, logs every call under a name such as A1 (class letter plus creation
// number), and lets a test script a failure or a focus target. The usual path is NewFrame, a few
// requests, Activate, then a comparison with World.Take(), which returns the log and empties it,
// so each check sees only what happened since the previous Take. World.Calls reads the same log
// without emptying it. Frames made by NewFrame stay in fFrames until TearDown disposes them.
class FrameTest : public ::testing::Test {
 protected:
  // A frame of class A named `name` on a dock with `path`, connected to the
  // test's application context.
  IPtr<IZtFrame> NewFrame(const String& name = u"F", const String& path = String(), const TGUID& clsid = CLSID_FormA) {
    IPtr<IZtFrame> frame(static_cast<IZtFrame*>(NewObject<TZtFrame>()));
    frame->SetName(name);
    IPtr<IZtFrameSetup> setup = IntfCast<IZtFrameSetup>(frame);
    setup->SetDock(NewDock(path).get());
    setup->SetCLSID(clsid);
    IntfCast<IZtAppContext2>(frame)->ConnectToAppContext(World.Context.get());
    fFrames.push_back(frame);
    return frame;
  }
  void TearDown() override {
    // This also reaches frames that a test has disposed itself, so it relies on a second Dispose
    // being harmless. A scripted failure must be cleared before the test ends, or it could strike
    // here.
    for (auto& f : fFrames) IntfCast<IZtDisposable>(f)->Dispose();
  }
  // Declared before fFrames, so the frames are released first and the world they are connected to
  // goes last.
  TFrameWorld World;
  std::vector<IPtr<IZtFrame>> fFrames;
};

TEST_F(FrameTest, EverythingAskedBeforeTheFirstActivationReachesTheNewFormInOrder) {
  IPtr<IZtFrame> frame = NewFrame(u"Main");
  TCrate crate;
  // An entry's key is the dock path, a dot and the frame name. The dock here has an empty path,
  // which leaves ".Main" with its leading dot.
  crate->GetOrCreateParam(dtList, u"Frames")->AsList()->NewFromDataType(dtList, u".Main")->AsList()
      ->GetOrCreateParam(dtString, u"V")->SetAsString(u"stored");
  frame->SetReadOnly(true);
  frame->LoadProperties(crate.get());
  frame->Resync();
  frame->Refresh();
  frame->SetFirstFocus();
  EXPECT_EQ(U8(frame->GetName()), "Main");
  EXPECT_TRUE(frame->GetReadOnly());
  EXPECT_TRUE(frame->CanLeave());
  EXPECT_FALSE(frame->GetActivated());
  EXPECT_EQ(World.Take(), Log{}) << "no form before the first activation";

  frame->Activate();
  EXPECT_TRUE(frame->GetActivated());
  // The replay has an order of its own: read-only was asked for before the load, yet it reaches
  // the form after it. Set-up and docking come first, the recorded requests follow
  // ActivateDataSource, and Activate closes the list.
  EXPECT_EQ(World.Take(), (Log{"new A1", "A1.SetFrameController(nil)", "A1.SetFrameContext", "A1.ConnectToAppContext",
                               "A1.InitContext", "A1.Dock()", "A1.SetDataSource(nil)", "A1.AfterDocked",
                               "A1.SetName(Main)", "A1.ActivateDataSource", "A1.LoadProperties(stored)",
                               "A1.SetReadOnly(1)", "A1.Refresh", "A1.SetFirstFocus", "A1.Activate"}))
      << "the resync recorded before the form existed is dropped by the form's first refresh";

  // Activating a visible frame is not a no-op: the form still gets its data source and Activate
  // calls, but the recorded requests were used up by the first activation.
  frame->Activate();
  EXPECT_EQ(World.Take(), (Log{"A1.ActivateDataSource", "A1.Activate"})) << "nothing recorded since, nothing replayed";
}

// What a hidden (created, then deactivated) frame passes on at once and what
// it replays on the next activation.
TEST_F(FrameTest, HiddenFrameRecordsAndReplaysOnlyWhatWasAskedSinceTheLastActivation) {
  struct TCase {
    const char* name;
    std::function<void(IZtFrame*, TZtParameters*)> ask;
    // Calls that reach the form while it is hidden, compared before the frame is activated again.
    Log whileHidden;
    // The complete log of the next activation. In each case ActivateDataSource opens it and
    // Activate ends it, and what was recorded stands in between.
    Log onActivation;
  };
  const TCase cases[] = {
      {"nothing", [](IZtFrame*, TZtParameters*) {}, {}, {"A1.ActivateDataSource", "A1.Activate"}},
      {"resync then refresh drops the resync",
       [](IZtFrame* f, TZtParameters*) {
         // A later refresh makes the pending resync pointless. The next case reverses the two
         // calls and both survive, so the order of asking matters here.
         f->Resync();
         f->Refresh();
       },
       {},
       {"A1.ActivateDataSource", "A1.Refresh", "A1.Activate"}},
      {"refresh then resync keeps both, refresh first",
       [](IZtFrame* f, TZtParameters*) {
         f->Refresh();
         f->Resync();
       },
       {},
       {"A1.ActivateDataSource", "A1.Refresh", "A1.Resync", "A1.Activate"}},
      {"the last read-only value wins",
       [](IZtFrame* f, TZtParameters*) {
         f->SetReadOnly(true);
         f->SetReadOnly(false);
       },
       {},
       {"A1.ActivateDataSource", "A1.SetReadOnly(0)", "A1.Activate"}},
      {"a reset after a load loads the defaults",
       [](IZtFrame* f, TZtParameters* crate) {
         // The reset replaces the pending load instead of joining it: one LoadProperties call
         // arrives, with nil in place of the entry.
         f->LoadProperties(crate);
         f->ResetToDefault();
       },
       {},
       {"A1.ActivateDataSource", "A1.LoadProperties(nil)", "A1.Activate"}},
      {"a load is replayed from a copy",
       [](IZtFrame* f, TZtParameters* crate) { f->LoadProperties(crate); },
       {},
       {"A1.ActivateDataSource", "A1.LoadProperties(-)", "A1.Activate"}},
      {"name, save and leaving go to the form at once",
       [](IZtFrame* f, TZtParameters* crate) {
         f->SetName(u"Other");
         f->SaveProperties(crate);
         EXPECT_TRUE(f->CanLeave()) << "a hidden frame may always be left";
       },
       {"A1.SetName(Other)", "A1.SaveProperties"},
       {"A1.ActivateDataSource", "A1.Activate"}},
      {"first focus",
       [](IZtFrame* f, TZtParameters*) { f->SetFirstFocus(); },
       {},
       {"A1.ActivateDataSource", "A1.SetFirstFocus", "A1.Activate"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Restarts the numbering so that each case's form is called A1 again. Without it the second
    // case would log A2 and miss its expected text.
    World.Factory->Created = 0;
    IPtr<IZtFrame> frame = NewFrame();
    // Activating and then deactivating yields a frame that has a form but does not show it, unlike
    // a new frame, which has none. The Take below throws away the calls this causes.
    frame->Activate();
    frame->Deactivate();
    EXPECT_FALSE(frame->GetActivated());
    World.Take();
    // The crate starts empty, so the entry that a load finds in it has no V value and the form
    // logs "-" for it.
    TCrate crate;
    c.ask(frame.get(), crate.get());
    EXPECT_EQ(World.Take(), c.whileHidden);
    frame->Activate();
    EXPECT_EQ(World.Take(), c.onActivation);
  }
}

TEST_F(FrameTest, ReadOnlyOfAHiddenFrameIsTheLastRecordedValueNotTheForms) {
  IPtr<IZtFrame> frame = NewFrame();
  EXPECT_FALSE(frame->GetReadOnly()) << "nothing recorded";
  frame->Activate();
  // A visible frame hands the value straight to its form and records nothing. That is why the
  // answer falls back to False after Deactivate, although the form was told True.
  frame->SetReadOnly(true);
  EXPECT_TRUE(frame->GetReadOnly()) << "the visible frame asks its form";
  frame->Deactivate();
  EXPECT_FALSE(frame->GetReadOnly()) << "the hidden frame answers what was recorded (nothing: False)";
  frame->SetReadOnly(true);
  EXPECT_TRUE(frame->GetReadOnly());
}

TEST_F(FrameTest, DeactivatingAFrameNeverActivatedLeavesItWithoutAForm) {
  IPtr<IZtFrame> frame = NewFrame();
  frame->Deactivate();
  frame->Refresh();
  frame->Resync();
  EXPECT_FALSE(frame->GetActivated());
  EXPECT_EQ(World.Take(), Log{});
  frame->Activate();
  // Only the first entry is checked: the form is made now, so the earlier Deactivate did not make
  // one.
  EXPECT_EQ(World.Calls.front(), "new A1");
}

TEST_F(FrameTest, NeverShownFrameSavesBackWhatItWasGiven) {
  IPtr<IZtFrame> frame = NewFrame(u"P", u"Pages.Sheet1");
  TCrate given;
  given->GetOrCreateParam(dtList, u"Frames")->AsList()->NewFromDataType(dtList, u"Pages.Sheet1.P")->AsList()
      ->GetOrCreateParam(dtString, u"V")->SetAsString(u"kept");
  // No form exists to take the settings, so the frame has to hold them itself. The save below
  // writes them into a different crate under the same key, Pages.Sheet1.P.
  frame->LoadProperties(given.get());
  TCrate saved;
  frame->SaveProperties(saved.get());
  ASSERT_NE(saved.Entry(u"Pages.Sheet1.P"), nullptr);
  EXPECT_EQ(U8(saved.Entry(u"Pages.Sheet1.P")->ParamAsString(u"V", u"")), "kept");

  TCrate untouched;
  IPtr<IZtFrame> fresh = NewFrame(u"Q");
  fresh->SaveProperties(untouched.get());
  ASSERT_NE(untouched.Entry(u".Q"), nullptr) << "the entry is made";
  EXPECT_EQ(untouched.Entry(u".Q")->Count(), 0) << "and stays empty";
}

TEST_F(FrameTest, SettingsEntriesAreKeyedByTabbedPathAndName) {
  IPtr<IZtFrame> first = NewFrame(u"Same", u"Pages.One");
  IPtr<IZtFrame> second = NewFrame(u"Same", u"Pages.Two");
  IPtr<IZtFrame> plain = NewFrame(u"Same");
  // The order of activation fixes the form numbers: first gets A1, second A2 and plain A3. Each
  // form saves its own name as V, which shows later whose settings landed in which entry.
  first->Activate();
  second->Activate();
  plain->Activate();
  TCrate crate;
  first->SaveProperties(crate.get());
  second->SaveProperties(crate.get());
  plain->SaveProperties(crate.get());
  ASSERT_NE(crate.Entry(u"Pages.One.Same"), nullptr);
  ASSERT_NE(crate.Entry(u"Pages.Two.Same"), nullptr);
  ASSERT_NE(crate.Entry(u".Same"), nullptr) << "a dock on a plain form has an empty path";
  EXPECT_EQ(U8(crate.Entry(u"Pages.One.Same")->ParamAsString(u"V", u"")), "A1");
  EXPECT_EQ(U8(crate.Entry(u"Pages.Two.Same")->ParamAsString(u"V", u"")), "A2");
  EXPECT_EQ(U8(crate.Entry(u".Same")->ParamAsString(u"V", u"")), "A3");
  World.Take();
  // All three frames are named Same, so getting A1 back, and not A2 or A3, proves that the path
  // takes part in the lookup as well as in the save.
  first->LoadProperties(crate.get());
  EXPECT_EQ(World.Take(), Log{"A1.LoadProperties(A1)"});
}

TEST_F(FrameTest, LoadingWithoutAnEntryMakesOneAndRunsTheConversion) {
  IPtr<IZtFrame> plain = NewFrame(u"N");
  TCrate crate;
  // The missing entry is added to the caller's crate by the load itself, even though the frame has
  // no form yet.
  plain->LoadProperties(crate.get());
  ASSERT_NE(crate.Entry(u".N"), nullptr);
  EXPECT_EQ(crate->ParamByName(u"Frames")->AsList()->Count(), 1);
  EXPECT_EQ(World.Factory->Conversions, 0) << "no converter set";

  IPtr<IZtFrame> converted = NewFrame(u"C");
  IntfCast<IZtFrameSetup>(converted)->SetDataConversionCLSID(CLSID_Converter);
  // The crate already holds .N but not .C, so this load has to make an entry, and that is what
  // sets off the converter. The next load finds .C and leaves the count at 1.
  converted->LoadProperties(crate.get());
  EXPECT_EQ(World.Factory->Conversions, 1);
  converted->LoadProperties(crate.get());
  EXPECT_EQ(World.Factory->Conversions, 1) << "an existing entry is not converted again";
  // The form is A1 because the other frame was never activated. It receives the converted value,
  // so the second load did not lose the result of the conversion.
  converted->Activate();
  EXPECT_NE(std::find(World.Calls.begin(), World.Calls.end(), "A1.LoadProperties(Converted)"), World.Calls.end());

  World.Take();
  converted->LoadProperties(nullptr);
  EXPECT_EQ(World.Take(), Log{"A1.LoadProperties(nil)"});
}

TEST_F(FrameTest, ChangingTheClassDisposesTheFormAndTheNextActivationMakesTheNewOne) {
  IPtr<IZtFrame> frame = NewFrame(u"X");
  IPtr<IZtFrameSetup> setup = IntfCast<IZtFrameSetup>(frame);
  frame->Activate();
  World.Take();
  // Setting the class it already has must not cost the frame its form: it stays active and nothing
  // is logged.
  setup->SetCLSID(CLSID_FormA);
  EXPECT_TRUE(frame->GetActivated()) << "the same class changes nothing";
  EXPECT_EQ(World.Take(), Log{});

  frame->SetReadOnly(true);
  setup->SetCLSID(CLSID_FormB);
  EXPECT_FALSE(frame->GetActivated());
  EXPECT_EQ(World.Take(), (Log{"A1.SetReadOnly(1)", "A1.Dispose"}));
  // At this point the old form is gone and the new one is not made yet, so the name has to be kept
  // by the frame until B2 exists.
  frame->SetName(u"Y");
  frame->Activate();
  const Log calls = World.Take();
  ASSERT_FALSE(calls.empty());
  // The creation number runs on across classes: the first form was A1, so the first form of class
  // B is B2.
  EXPECT_EQ(calls.front(), "new B2");
  EXPECT_NE(std::find(calls.begin(), calls.end(), "B2.SetName(Y)"), calls.end());
  EXPECT_EQ(U8(frame->GetName()), "Y");
}

TEST_F(FrameTest, ActivationFailuresLeaveTheFrameWithoutAForm) {
  struct TCase {
    const char* name;
    TGUID clsid;
    // The form call that raises, or empty when the class itself is what makes the activation fail.
    std::string failOn;
    // The expected class name, followed by a colon and the message when the message matters too.
    std::string error;
  };
  const TCase cases[] = {
      {"no class", TGUID{}, "", "ENewAndDock: Parameter ACLSID must be specified"},
      {"not a frame form", CLSID_NotAForm, "", "EIntfCastError"},
      {"no controller injection", CLSID_NoInjection, "", "EIntfCastError"},
      {"the form fails while docking", CLSID_FormA, "Dock", "Exception: fails: Dock()"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    IPtr<IZtFrame> frame = NewFrame(u"F", String(), c.clsid);
    World.Script.FailOn = c.failOn;
    try {
      frame->Activate();
      ADD_FAILURE() << "no error";
    } catch (const rtl::Exception& e) {
      // A colon in the expected text decides how much is compared. "EIntfCastError" checks the
      // class name alone, while "Exception: fails: Dock()" checks the message as well.
      const std::string text = U8(e.ClassName()) + (c.error.find(':') != std::string::npos ? ": " + U8(e.Message()) : "");
      EXPECT_EQ(text, c.error);
    }
    EXPECT_FALSE(frame->GetActivated());
    World.Script.FailOn.clear();
    // Only this class can succeed on a second try, since its failure came from the script, which
    // has just been cleared. The other classes would fail again in the same way.
    if (c.clsid == CLSID_FormA) {
      World.Take();
      frame->Activate();
      EXPECT_TRUE(frame->GetActivated()) << "the next activation makes the form again";
      const Log calls = World.Take();
      EXPECT_EQ(std::count(calls.begin(), calls.end(), "A1.Dispose"), 0);
    }
  }
  EXPECT_EQ(World.Factory->NoInjectionDisposed, 1) << "a form that could not be set up is disposed";
}

TEST_F(FrameTest, FocusRequestsOnHiddenFramesActivateThemOnlyWhileTheyTakeTheFocus) {
  vcl::UseHeadlessBackend();
  auto* form = new vcl::TForm;
  auto* first = new vcl::TEdit(form);
  first->SetParent(form);
  auto* second = new vcl::TEdit(form);
  second->SetParent(form);
  second->SetTop(40);
  form->Show();
  vcl::Application->ProcessMessages();
  first->SetFocus();
  struct TCase {
    const char* name;
    bool shownBefore;
    bool canFocus;
    // The value passed in for the by-reference focused argument; focusedAfter is what it must hold
    // on return.
    bool alreadyFocused;
    bool activatedAfter;
    bool focusedAfter;
  };
  const TCase cases[] = {
      {"not created, cannot focus", false, false, false, false, false},
      {"not created, focuses", false, true, false, true, true},
      {"hidden, cannot focus", true, false, false, false, false},
      {"hidden, focuses", true, true, false, true, true},
      {"already focused: nothing", false, true, true, false, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Takes the focus back from the second edit, which an earlier case may have left focused.
    first->SetFocus();
    IPtr<IZtFrame> frame = NewFrame();
    if (c.shownBefore) {
      frame->Activate();
      frame->Deactivate();
    }
    // The control that the scripted form will focus when asked; null makes the request fail.
    World.Script.FocusTarget = c.canFocus ? second : nullptr;
    World.Take();
    bool focused = c.alreadyFocused;
    frame->FocusControl(nullptr, u"Field", focused);
    EXPECT_EQ(frame->GetActivated(), c.activatedAfter);
    EXPECT_EQ(focused, c.focusedAfter);
    const Log calls = World.Take();
    if (c.alreadyFocused) {
      EXPECT_EQ(calls, Log{});
    } else {
      // The counter is not reset between cases, so the form's name is built from the number of
      // forms made so far, and the newest form belongs to this frame.
      EXPECT_NE(std::find(calls.begin(), calls.end(), "A" + std::to_string(World.Factory->Created) + ".FocusControl(Field)"),
                calls.end());
      // The hidden frame is activated just to try the request. If nothing took the focus it is
      // deactivated again, which gives one Deactivate; if something did, it stays active and there
      // is none.
      EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& s) { return s.ends_with(".Deactivate"); }),
                c.canFocus ? 0 : 1);
    }
  }
  // The target points at an edit owned by the form, so it is cleared before the form is freed.
  World.Script.FocusTarget = nullptr;
  rtl::FreeObject(form);
  vcl::Application->ProcessMessages();
}

TEST_F(FrameTest, VisibleFramePassesFocusRequestsEvenWhenAlreadyFocused) {
  IPtr<IZtFrame> frame = NewFrame();
  frame->Activate();
  World.Take();
  // For a hidden frame a True here stops the request; a visible frame passes it on regardless.
  bool focused = true;
  frame->FocusControl(nullptr, u"Field", focused);
  EXPECT_EQ(World.Take(), Log{"A1.FocusControl(Field)"});
}

// A data set that records which handlers it is given.
class TRecordingDatasetEvents : public TInterfacedObject, public virtual IZtDatasetEvents {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtDatasetEvents)
  void AddEvent(IZtDataSetNotifyEventHandler* event) override { Handler = event; }
  void RemoveEvent(IZtDataSetNotifyEventHandler*) override { Handler = nullptr; }
  // Holds only the handler added last, and keeps a reference to it, so the test can still invoke
  // it after the frame has been disposed.
  IPtr<IZtDataSetNotifyEventHandler> Handler;
};

TEST_F(FrameTest, ScrollingTheDataSetRefreshesAVisibleFrameAndRecordsForAHiddenOne) {
  vcl::TDataSource source;
  vcl::TDataSource other;
  vcltest::TRefDataSet data;
  IPtr<IZtFrame> frame = NewFrame();
  IntfCast<IZtFrameSetup>(frame)->SetDataSource(&source);
  IPtr<TRecordingDatasetEvents> events(NewObject<TRecordingDatasetEvents>());
  IPtr<IZtFrame2> frame2 = IntfCast<IZtFrame2>(frame);

  frame2->DatasetChangedOn(&source, events.get());
  EXPECT_FALSE(events->Handler) << "a data source without a data set detaches";
  source.SetDataSet(&data);
  frame2->DatasetChangedOn(&other, events.get());
  EXPECT_FALSE(events->Handler) << "another data source changes nothing";
  frame2->DatasetChangedOn(&source, events.get());
  ASSERT_TRUE(events->Handler);

  // Stands in for the data set scrolling: the handler is called directly, and the frame's state
  // decides whether that means nothing, an immediate refresh or a recorded one.
  events->Handler->Invoke(&data);
  EXPECT_EQ(World.Take(), Log{}) << "no form yet: nothing";
  frame->Activate();
  World.Take();
  events->Handler->Invoke(&data);
  EXPECT_EQ(World.Take(), Log{"A1.Refresh"});
  frame->Deactivate();
  World.Take();
  events->Handler->Invoke(&data);
  EXPECT_EQ(World.Take(), Log{});
  frame->Activate();
  EXPECT_EQ(World.Take(), (Log{"A1.ActivateDataSource", "A1.Refresh", "A1.Activate"}));

  IntfCast<IZtDisposable>(frame)->Dispose();
  EXPECT_EQ(World.Take(), Log{"A1.Dispose"});
  events->Handler->Invoke(&data);
  EXPECT_EQ(World.Take(), Log{}) << "a disposed frame's handler does nothing";
  // Locals are destroyed in reverse order, data before source, so the link between them is cut
  // first.
  source.SetDataSet(nullptr);
}

TEST_F(FrameTest, ContextContainerAsksTheAddedObjectsInOrder) {
  IPtr<IZtFrame> frame = NewFrame();
  IPtr<IZtFrameContextContainer> container = IntfCast<IZtFrameSetup>(frame)->GetFrameContext();
  ASSERT_TRUE(container);
  IPtr<IInterface> dock(static_cast<IZtWinControl*>(NewDock(u"D1").get()));
  IPtr<IInterface> secondDock(static_cast<IZtWinControl*>(NewDock(u"D2").get()));
  IPtr<IInterface> nullFrame(static_cast<IZtFrame*>(NewObject<TZtNullFrame>()));
  // The null item checks that the container copes with gaps. The two docks offer the same
  // interface, so their order decides which one answers: D1.
  const IPtr<IInterface> items[] = {nullFrame, nullptr, dock, secondDock};
  container->Add(items);
  IPtr<IZtWinControl> found;
  ASSERT_TRUE(Supports(container, found)) << "only the second object offers it";
  EXPECT_EQ(U8(found->TabbedParentPath()), "D1") << "the first that supports it answers";
  IPtr<IZtFrame> asFrame;
  EXPECT_TRUE(Supports(container, asFrame));
  // None of the added objects offers this interface, so the query has to fail instead of returning
  // some other object.
  IPtr<IZtFrameControllerKeeper> none;
  EXPECT_FALSE(Supports(container, none));
  IPtr<IZtFrameContextContainer> self;
  ASSERT_TRUE(Supports(container, self));
  EXPECT_EQ(self.get(), container.get());

  frame->Activate();
  EXPECT_NE(std::find(World.Calls.begin(), World.Calls.end(), "A1.SetFrameContext"), World.Calls.end());
}

TEST_F(FrameTest, DisposedFrameRefusesWorkAndLetsItsFormGo) {
  IPtr<IZtFrame> frame = NewFrame();
  frame->Activate();
  World.Take();
  IntfCast<IZtDisposable>(frame)->Dispose();
  EXPECT_EQ(World.Take(), Log{"A1.Dispose"});
  EXPECT_THROW(frame->Activate(), EFrame);
  EXPECT_THROW(frame->Refresh(), EFrame);
  EXPECT_THROW(frame->Deactivate(), EFrame);
  // Unlike the calls above, asking for the controller does not raise after Dispose; it answers
  // null.
  EXPECT_FALSE(IntfCast<IZtFrameControllerKeeper>(frame)->GetFrameController());
  IntfCast<IZtDisposable>(frame)->Dispose();
}

TEST_F(FrameTest, FormThatRaisesWhenDisposedIsLoggedWhenTheFrameGoesAndRaisedWhenDisposedExplicitly) {
  // Dispose: the error reaches the caller, and the frame lets go all the same.
  IPtr<IZtFrame> frame = NewFrame();
  frame->Activate();
  World.Take();
  World.Script.FailOn = "Dispose";
  EXPECT_THROW(IntfCast<IZtDisposable>(frame)->Dispose(), rtl::Exception);
  EXPECT_THROW(frame->Activate(), EFrame);

  // The last reference of an active frame: its destructor disposes the form.
  zrltest::ScopedEnv ods(u"PLAVEX_ODS", u"1");
  testing::internal::CaptureStderr();
  {
    // Built by hand because NewFrame would keep a second reference in fFrames, and the frame would
    // then outlive this block without its destructor running.
    IPtr<IZtFrame> lone(static_cast<IZtFrame*>(NewObject<TZtFrame>()));
    IntfCast<IZtFrameSetup>(lone)->SetCLSID(CLSID_FormB);
    IntfCast<IZtAppContext2>(lone)->ConnectToAppContext(World.Context.get());
    // The failure is lifted while the form is made and activated, then set again just before the
    // closing brace drops the last reference.
    World.Script.FailOn.clear();
    lone->Activate();
    World.Script.FailOn = "Dispose";
  }
  const std::string log = testing::internal::GetCapturedStderr();
  // Must happen before TearDown, which disposes the first frame once more.
  World.Script.FailOn.clear();
  EXPECT_NE(log.find("Error in TZtFrame"), std::string::npos) << log;
  EXPECT_NE(log.find("fails: Dispose"), std::string::npos) << log;
}

}  // namespace
