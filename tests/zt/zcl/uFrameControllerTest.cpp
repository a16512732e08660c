// Frame controllers: frames added, found and refused by name; activation,
// showing, leaving, focus and settings passed to frames and child
// controllers; disposal breaking the controller-frame and parent-child
// cycles, also with frames that leave while a walk runs.
#include "zt/zcl/uFrameController.h"

#include <gtest/gtest.h>

#include "zt/zcl/uFrame.h"
#include "zt/zcl/FrameTestSupport.h"
#include "zt/zrl/ZrlScratch.h"

namespace {

using namespace frametest;

// Holds a root controller connected to the world's app context. World is declared before Root, so
// it is destroyed after it, and the context and the scripted forms outlive the controller's last
// reference.
class FrameControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Root = IPtr<IZtFrameController>(static_cast<IZtFrameController*>(NewObject<TZtFrameController>()));
    IntfCast<IZtAppContext2>(Root)->ConnectToAppContext(World.Context.get());
  }
  // Controllers and frames refer to each other, so releasing Root alone would not free them. A
  // test may already have disposed Root, because a second Dispose does nothing; one that sets Root
  // to null skips this step.
  void TearDown() override {
    if (Root) IntfCast<IZtDisposable>(Root)->Dispose();
  }
  // A frame of class A on a dock with the path and visibility given.
  IPtr<IZtFrame> AddFrame(IZtFrameController* controller, const String& name, bool visible = true,
                          const String& path = String()) {
    return controller->Add(name, NewDock(path, visible).get(), CLSID_FormA, {}, nullptr, TGUID{}, nullptr);
  }
  static IPtr<IZtFrame> AsFrame(const IPtr<IZtFrameController>& c) { return IntfCast<IZtFrame>(c); }
  // Turns a raised error into "Class: Message" so that it can be compared as text. A call that
  // raises nothing gives "no error", which then fails the comparison with a readable value.
  static std::string ErrorOf(const std::function<void()>& fn) {
    try {
      fn();
    } catch (const rtl::Exception& e) {
      return U8(e.ClassName()) + ": " + U8(e.Message());
    }
    return "no error";
  }

  TFrameWorld World;
  IPtr<IZtFrameController> Root;
};

TEST_F(FrameControllerTest, FramesAreFoundByTheirExactNameInTheirOwnControllerOnly) {
  // The two names differ only in case and still count as two frames, so neither is refused as a
  // duplicate.
  IPtr<IZtFrame> upper = AddFrame(Root.get(), u"A");
  IPtr<IZtFrame> lower = AddFrame(Root.get(), u"a");
  IPtr<IZtFrameController> child = Root->New(u"Child");
  IPtr<IZtFrame> inner = AddFrame(child.get(), u"Inner");
  EXPECT_EQ(Root->FindFrame(u"A"), upper);
  EXPECT_EQ(Root->FindFrame(u"a"), lower);
  EXPECT_EQ(Root->FrameByName(u"a"), lower);
  EXPECT_FALSE(Root->FindFrame(u"Inner")) << "children are not searched";
  EXPECT_EQ(child->FindFrame(u"Inner"), inner);
  EXPECT_EQ(U8(AsFrame(child)->GetName()), "Child");
  // Adding a frame also hands it its controller, and for the inner frame that is the child, not
  // the root.
  EXPECT_EQ(IntfCast<IZtFrameControllerKeeper>(inner)->GetFrameController(), child);

  struct TCase {
    const char* name;
    std::function<void()> call;
    std::string error;
  };
  const TCase cases[] = {
      {"a name already present", [&] { AddFrame(Root.get(), u"A"); },
       "EFrameController: Parameter AFrame with name \"A\" already exists in Frames collection"},
      {"nil", [&] { Root->Add(static_cast<IZtFrame*>(nullptr)); }, "EFrameController: Parameter AFrame is nil!"},
      {"a name not present", [&] { Root->FrameByName(u"B"); }, "EFrameController: Frame with name \"B\" not found"},
      {"GetActivated", [&] { AsFrame(Root)->GetActivated(); }, "EFrame: The method is not intended to call."},
      {"GetReadOnly", [&] { AsFrame(Root)->GetReadOnly(); }, "EFrame: The method is not intended to call."},
      {"a frame without the controller injection",
       [&] { Root->Add(IPtr<IZtFrame>(static_cast<IZtFrame*>(NewObject<TZtNullFrame>())).get()); },
       "EIntfCastError"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the beginning is compared, up to the length of the expected text. "EIntfCastError"
    // therefore matches by class name, whatever message follows.
    const std::string error = ErrorOf(c.call);
    EXPECT_EQ(error.substr(0, c.error.size()), c.error);
  }
  EXPECT_EQ(Root->FindFrame(u"A"), upper) << "the first frame of the name stays";
}

TEST_F(FrameControllerTest, ActivationReachesFramesOnVisiblePagesOfInteractiveControllers) {
  struct TCase {
    const char* name;
    bool rootInteractive;
    bool childInteractive;
    Log activated;
  };
  // The flag decides only about a controller's own frames. With the root off and the child on, the
  // root skips its frames but still passes the activation down, so ChildShown alone becomes
  // active.
  const TCase cases[] = {
      {"neither", false, false, {}},
      {"root only", true, false, {"RootShown"}},
      {"child only: the root still asks its children", false, true, {"ChildShown"}},
      {"both", true, true, {"RootShown", "ChildShown"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    IPtr<IZtFrameController> root(static_cast<IZtFrameController*>(NewObject<TZtFrameController>()));
    IntfCast<IZtAppContext2>(root)->ConnectToAppContext(World.Context.get());
    IPtr<IZtFrame> shown = AddFrame(root.get(), u"RootShown");
    IPtr<IZtFrame> hidden = AddFrame(root.get(), u"RootHidden", false);
    IPtr<IZtFrameController> child = root->New();
    IPtr<IZtFrame> childShown = AddFrame(child.get(), u"ChildShown");
    // The root's flag must be set first, because it overwrites the child's. In "root only" the
    // child receives true from the root and is then set to false; the other way round it would end
    // up true.
    root->SetIsInteractive(c.rootInteractive);
    EXPECT_EQ(child->GetIsInteractive(), c.rootInteractive) << "the flag goes down to children";
    child->SetIsInteractive(c.childInteractive);
    AsFrame(root)->Activate();
    Log activated;
    // The names are collected in this fixed order, whatever order the activation took, so the
    // comparison checks only which frames are active.
    for (const auto& f : {shown, hidden, childShown})
      if (f->GetActivated()) activated.push_back(U8(f->GetName()));
    EXPECT_EQ(activated, c.activated);
    // This root is local to the loop and unknown to TearDown, so its cycles have to be broken
    // here.
    IntfCast<IZtDisposable>(root)->Dispose();
  }
}

TEST_F(FrameControllerTest, FormShowActivatesVisibleInactiveFramesOnceWhateverTheFlag) {
  IPtr<IZtFrame> shown = AddFrame(Root.get(), u"Shown");
  IPtr<IZtFrame> hidden = AddFrame(Root.get(), u"Hidden", false);
  IPtr<IZtFrameController> child = Root->New();
  IPtr<IZtFrame> childShown = AddFrame(child.get(), u"ChildShown");
  EXPECT_FALSE(Root->GetIsInteractive());
  // Unlike Activate, FormShow does not look at the interactive flag, which is false here.
  // Visibility still counts, so the frame on the hidden page stays inactive.
  Root->FormShow();
  EXPECT_TRUE(shown->GetActivated());
  EXPECT_FALSE(hidden->GetActivated());
  EXPECT_TRUE(childShown->GetActivated());
  // Take returns the log and empties it, so the next comparison sees only what the second FormShow
  // does.
  World.Take();
  Root->FormShow();
  EXPECT_EQ(World.Take(), Log{}) << "nothing is activated twice";

  AsFrame(Root)->Deactivate();
  EXPECT_FALSE(shown->GetActivated());
  EXPECT_FALSE(childShown->GetActivated());
}

TEST_F(FrameControllerTest, LeavingAndFocusStopAtTheFirstFrameThatDecides) {
  IPtr<IZtFrame> first = AddFrame(Root.get(), u"First");
  IPtr<IZtFrame> second = AddFrame(Root.get(), u"Second");
  IPtr<IZtFrameController> child = Root->New();
  IPtr<IZtFrame> inner = AddFrame(child.get(), u"Inner");
  Root->FormShow();
  World.Take();

  // In the log A1, A2 and A3 stand for the forms of First, Second and Inner. The controller's own
  // frames are asked before its children.
  World.Script.CanLeave = false;
  EXPECT_FALSE(AsFrame(Root)->CanLeave());
  EXPECT_EQ(World.Take(), Log{"A1.CanLeave"}) << "the first False ends the walk, children are not asked";
  World.Script.CanLeave = true;
  EXPECT_TRUE(AsFrame(Root)->CanLeave());
  EXPECT_EQ(World.Take(), (Log{"A1.CanLeave", "A2.CanLeave", "A3.CanLeave"}));

  // The flag goes in and comes out through the same argument. While it stays false the walk goes
  // on, so all three forms are asked.
  bool focused = false;
  AsFrame(Root)->FocusControl(nullptr, u"F", focused);
  EXPECT_FALSE(focused) << "no form has the control";
  EXPECT_EQ(World.Take(), (Log{"A1.FocusControl(F)", "A2.FocusControl(F)", "A3.FocusControl(F)"}));

  focused = true;
  AsFrame(Root)->FocusControl(nullptr, u"F", focused);
  EXPECT_EQ(World.Take(), Log{}) << "already focused: nobody is asked";
  // Other calls on a disposed controller raise an error. This one returns because focused is
  // already true, so that test has to come before the check for disposal.
  IntfCast<IZtDisposable>(Root)->Dispose();
  AsFrame(Root)->FocusControl(nullptr, u"F", focused);
  EXPECT_TRUE(focused) << "not even after disposal";
}

TEST_F(FrameControllerTest, SettingsAndStateGoToEveryFrameAndChild) {
  TCrate crate;
  AsFrame(Root)->SaveProperties(crate.get());
  EXPECT_EQ(crate->Count(), 0) << "without frames the list is unchanged";

  // The entry key is the dock's path, a dot and the frame name: "Pages.One" and "Top" give
  // "Pages.One.Top". An empty path keeps the dot, hence ".Inner".
  IPtr<IZtFrame> top = AddFrame(Root.get(), u"Top", true, u"Pages.One");
  IPtr<IZtFrameController> child = Root->New(u"Nested");
  IPtr<IZtFrame> inner = AddFrame(child.get(), u"Inner");
  Root->FormShow();
  World.Take();
  AsFrame(Root)->SaveProperties(crate.get());
  ASSERT_NE(crate.Entry(u"Pages.One.Top"), nullptr);
  ASSERT_NE(crate.Entry(u".Inner"), nullptr);
  EXPECT_EQ(U8(crate.Entry(u".Inner")->ParamAsString(u"V", u"")), "A2");
  World.Take();

  // Each call reaches the root's frame and then the child's before the next call begins, which
  // gives the pairs in the log. The values in brackets show that every form received its own saved
  // entry back and not the other's.
  AsFrame(Root)->LoadProperties(crate.get());
  AsFrame(Root)->SetReadOnly(true);
  AsFrame(Root)->Refresh();
  AsFrame(Root)->Resync();
  AsFrame(Root)->ResetToDefault();
  AsFrame(Root)->SetFirstFocus();
  EXPECT_EQ(World.Take(),
            (Log{"A1.LoadProperties(A1)", "A2.LoadProperties(A2)", "A1.SetReadOnly(1)", "A2.SetReadOnly(1)",
                 "A1.Refresh", "A2.Refresh", "A1.Resync", "A2.Resync", "A1.ResetToDefault", "A2.ResetToDefault",
                 "A1.SetFirstFocus", "A2.SetFirstFocus"}));
}

TEST_F(FrameControllerTest, ContextsReachFramesAddedEarlierAndChildrenOnTheNextCall) {
  IPtr<IZtFrameController> child = Root->New();
  EXPECT_EQ(IntfCast<IZtAppContext>(child)->GetAppContext(), World.Context) << "a child gets the app context at once";
  IPtr<IZtFrame> inner = AddFrame(child.get(), u"Inner");
  EXPECT_EQ(IntfCast<IZtAppContext>(inner)->GetAppContext(), World.Context);
  // Passing null takes the context away again from the child's frame as well, and connecting anew
  // restores it. Frames added long before the call are reached each time, so no second Add is
  // needed.
  IntfCast<IZtAppContext2>(Root)->ConnectToAppContext(nullptr);
  EXPECT_FALSE(IntfCast<IZtAppContext>(inner)->GetAppContext());
  IntfCast<IZtAppContext2>(Root)->ConnectToAppContext(World.Context.get());
  EXPECT_EQ(IntfCast<IZtAppContext>(inner)->GetAppContext(), World.Context);
  // This is a separate context from the app context and has its own way down, so it is checked on
  // its own.
  IntfCast<IZtContextualObject2>(Root)->InitContext(nullptr);
  EXPECT_FALSE(IntfCast<IZtContextualObject>(inner)->GetContext());
}

TEST_F(FrameControllerTest, DisposalBreaksTheCyclesAndRefusesFurtherWork) {
  IPtr<IZtFrame> top = AddFrame(Root.get(), u"Top");
  IPtr<IZtFrameController> child = Root->New(u"Child");
  IPtr<IZtFrame> inner = AddFrame(child.get(), u"Inner");
  IPtr<IZtFrameController> grandChild = child->New();
  AddFrame(grandChild.get(), u"Deep");
  Root->FormShow();
  World.Take();

  IntfCast<IZtDisposable>(child)->Dispose();
  EXPECT_EQ(World.Take(), (Log{"A2.Dispose", "A3.Dispose"})) << "the child's frames, then its children's";
  EXPECT_EQ(U8(AsFrame(child)->GetName()), "Child") << "the name still answers";
  // Removing stays allowed on a disposed controller, for frames and for child controllers alike,
  // while the calls below are refused.
  child->Remove(inner.get());
  child->Remove(grandChild.get());
  const std::string disposed = "EFrameController: Was disposed!";
  EXPECT_EQ(ErrorOf([&] { AsFrame(child)->Activate(); }), disposed);
  EXPECT_EQ(ErrorOf([&] { child->FindFrame(u"Inner"); }), disposed);
  EXPECT_EQ(ErrorOf([&] { child->New(); }), disposed);
  EXPECT_EQ(ErrorOf([&] { AddFrame(child.get(), u"Late"); }), disposed);
  // Disposing a second time must raise nothing, although the controller refuses other work by now.
  IntfCast<IZtDisposable>(child)->Dispose();

  AsFrame(Root)->Refresh();
  EXPECT_EQ(World.Take(), Log{"A1.Refresh"}) << "the disposed child left its parent";
  IntfCast<IZtDisposable>(Root)->Dispose();
  EXPECT_EQ(World.Take(), Log{"A1.Dispose"});
  // Root is already disposed, and setting it to null keeps TearDown from calling Dispose on it
  // again.
  Root = nullptr;
}

TEST_F(FrameControllerTest, FrameFreedWhileActiveLeavesTheControllerWorking) {
  IPtr<IZtFrame> first = AddFrame(Root.get(), u"First");
  IPtr<IZtFrame> second = AddFrame(Root.get(), u"Second");
  Root->FormShow();
  World.Take();
  // The first form's deactivation removes and disposes its own frame while
  // the controller walks its frames.
  IZtFrame* const firstRaw = first.get();
  World.Script.OnDeactivate = [this, firstRaw] {
    // The script runs for every form that is deactivated. When the second form's turn comes, First
    // is already gone and the script must do nothing.
    if (!Root->FindFrame(u"First")) return;
    Root->Remove(firstRaw);
    IntfCast<IZtDisposable>(firstRaw)->Dispose();
  };
  // Gives up the test's own reference, so that from here on the frame lives only through the
  // controller's side.
  first = nullptr;
  AsFrame(Root)->Deactivate();
  EXPECT_FALSE(Root->FindFrame(u"First"));
  World.Script.OnDeactivate = nullptr;
  // The second frame is still deactivated although the collection shrank during the walk: removing
  // First must not make the walk skip its neighbour.
  EXPECT_EQ(World.Take(), (Log{"A1.Deactivate", "A1.Dispose", "A2.Deactivate"}));
  EXPECT_FALSE(Root->FindFrame(u"First"));

  // An active frame taken out and released by everyone else.
  Root->FormShow();
  // Remove only takes the frame out of the collection. It does not deactivate it, so ending the
  // frame's life remains the caller's task.
  Root->Remove(second.get());
  EXPECT_TRUE(second->GetActivated());
  IntfCast<IZtDisposable>(second)->Dispose();
  second = nullptr;
  World.Take();
  // With both frames gone these calls have nobody to reach. A reference left behind to the
  // disposed frame would show up here as a log entry or a crash.
  Root->FormShow();
  AsFrame(Root)->Refresh();
  EXPECT_EQ(World.Take(), Log{});
  IPtr<IZtFrame> again = AddFrame(Root.get(), u"First");
  EXPECT_EQ(Root->FindFrame(u"First"), again) << "the name is free again";
}

TEST_F(FrameControllerTest, FrameThatFailsStopsTheWalk) {
  AddFrame(Root.get(), u"One");
  AddFrame(Root.get(), u"Two");
  Root->FormShow();
  World.Take();
  // The script makes the named call raise in whichever form gets it first, which is the first
  // frame's. The error must pass through the controller to the caller, and frame Two is not
  // reached.
  World.Script.FailOn = "Refresh";
  EXPECT_THROW(AsFrame(Root)->Refresh(), rtl::Exception);
  World.Script.FailOn.clear();
  EXPECT_EQ(World.Take(), Log{}) << "the first frame raised; the second was not asked";
}

TEST_F(FrameControllerTest, FramesThatRaiseWhenDisposedNeitherEndTheProcessNorKeepTheOthers) {
  int disposed = 0;
  // Dispose: every frame and child goes; the first error reaches the caller.
  Root->Add(IPtr<IZtFrame>(static_cast<IZtFrame*>(NewObject<TFrameFailingDispose>(u"X", &disposed))).get());
  Root->Add(IPtr<IZtFrame>(static_cast<IZtFrame*>(NewObject<TFrameFailingDispose>(u"Y", &disposed))).get());
  // Z and Inner are ordinary frames placed behind the failing ones; being activated, their forms
  // appear in the log as A1 and A2 when they are disposed.
  AddFrame(Root.get(), u"Z")->Activate();
  IPtr<IZtFrameController> child = Root->New(u"Child");
  AddFrame(child.get(), u"Inner")->Activate();
  World.Take();
  // Both X and Y raise, but the caller gets the error of X, the first. It is raised only after the
  // whole walk, as the count of 2 and the log below show.
  EXPECT_EQ(ErrorOf([&] { IntfCast<IZtDisposable>(Root)->Dispose(); }),
            "Exception: the host form refuses to go: X");
  EXPECT_EQ(disposed, 2);
  EXPECT_EQ(World.Take(), (Log{"A1.Dispose", "A2.Dispose"})) << "the later frame and the child's were disposed";
  // A disposal that ended with an error still counts as done, so the controller refuses further
  // work.
  EXPECT_THROW(Root->FindFrame(u"Z"), EFrameController);
  Root = nullptr;

  // The last reference: the destructor disposes quietly and logs.
  zrltest::ScopedEnv ods(u"PLAVEX_ODS", u"1");
  // The capture has to begin before the block, because the log line is written at the block's end,
  // when the last reference goes.
  testing::internal::CaptureStderr();
  {
    IPtr<IZtFrameController> alone(static_cast<IZtFrameController*>(NewObject<TZtFrameController>()));
    // Nobody calls Dispose here, so the destructor does it. An exception leaving a destructor
    // would end the process, so the error goes to the log instead, and the frame is still counted
    // as the third.
    alone->Add(IPtr<IZtFrame>(static_cast<IZtFrame*>(NewObject<TFrameFailingDispose>(u"W", &disposed))).get());
  }
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(disposed, 3);
  EXPECT_NE(log.find("Error in TZtFrameController.Dispose"), std::string::npos) << log;
  EXPECT_NE(log.find("the host form refuses to go: W"), std::string::npos) << log;
}

}  // namespace
