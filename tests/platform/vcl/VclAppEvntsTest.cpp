// Application events for components: several listeners hear one event of
// the application after its own handler, the most recent first; handled
// events stop, idle's done flag passes through all, exceptions go to
// every handler and are shown only when nobody has one; listeners freed
// or cancelling during a dispatch.
#include "platform/vcl/VclAppEvnts.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclHeadless.h"

namespace {

using namespace vcl;

struct TAppEventLog {
  std::vector<std::string> Lines;
};

// One listener that writes what it hears into a shared log.
struct TAppEventListener {
  TAppEventListener(TAppEventLog& log, std::string name) : Log(log), Name(std::move(name)), Events(new TApplicationEvents) {
    Events->OnMessage = rtl::MethodOf<&TAppEventListener::Message>(this);
    Events->OnIdle = rtl::MethodOf<&TAppEventListener::Idle>(this);
    Events->OnShortCut = rtl::MethodOf<&TAppEventListener::ShortCut>(this);
    Events->OnActionExecute = rtl::MethodOf<&TAppEventListener::ActionExecute>(this);
    Events->OnActivate = rtl::MethodOf<&TAppEventListener::Activate>(this);
    Events->OnDeactivate = rtl::MethodOf<&TAppEventListener::Deactivate>(this);
    Events->OnHint = rtl::MethodOf<&TAppEventListener::Hint>(this);
  }
  ~TAppEventListener() { delete Events; }
  void Message(TMsg& msg, bool& handled) {
    if (msg.message != WM_USER + 7) return;
    Log.Lines.push_back(Name + " message");
    handled = Handles;
    if (FreeOther) {
      delete FreeOther->Events;
      FreeOther->Events = nullptr;
    }
    if (Cancels) Events->CancelDispatch();
    if (Reposts) PostThreadMessage(WM_USER + 7, 0, 0);
  }
  void Idle(TObject*, bool& done) {
    Log.Lines.push_back(Name + (done ? " idle done" : " idle busy"));
    if (Busy) done = false;
  }
  void ShortCut(TMessage&, bool& handled) {
    Log.Lines.push_back(Name + " shortcut");
    handled = Handles;
  }
  void ActionExecute(TBasicAction*, bool& handled) {
    Log.Lines.push_back(Name + " action");
    handled = Handles;
  }
  void Activate(TObject*) { Log.Lines.push_back(Name + " activate"); }
  void Deactivate(TObject*) { Log.Lines.push_back(Name + " deactivate"); }
  void Hint(TObject*) { Log.Lines.push_back(Name + " hint"); }

  TAppEventLog& Log;
  std::string Name;
  TApplicationEvents* Events;
  bool Handles = false;
  bool Busy = false;
  bool Cancels = false;
  bool Reposts = false;  // a message that comes back for ever
  TAppEventListener* FreeOther = nullptr;
};

class AppEvents : public ::testing::Test {
 public:
  void SetUp() override { UseHeadlessBackend(); }
  void TearDown() override {
    Application->OnMessage = nullptr;
    Application->OnException = nullptr;
    if (fShowException) TApplication::SetShowExceptionHook(std::move(*fShowException));
  }
  // The report the test sets; the program's own comes back at its end.
  void SetShowException(std::function<void(const rtl::Exception&)> hook) {
    auto before = TApplication::SetShowExceptionHook(std::move(hook));
    if (!fShowException) fShowException = std::move(before);
  }
  std::optional<std::function<void(const rtl::Exception&)>> fShowException;
  // Posts the test's message and handles it.
  void Deliver() {
    PostThreadMessage(WM_USER + 7, 0, 0);
    Application->ProcessMessages();
  }
  void OwnMessage(TMsg& msg, bool&) {
    if (msg.message == WM_USER + 7) Log.Lines.push_back("application message");
  }
  TAppEventLog Log;
};

TEST_F(AppEvents, EveryListenerHearsAfterTheApplicationTheMostRecentFirst) {
  TAppEventListener first(Log, "first"), second(Log, "second");
  Application->OnMessage = rtl::MethodOf<&AppEvents::OwnMessage>(this);
  Deliver();
  EXPECT_EQ(Log.Lines, (std::vector<std::string>{"application message", "second message", "first message"}));
  // Activate puts a listener first; a handled message goes no further.
  Log.Lines.clear();
  first.Events->Activate();
  first.Handles = true;
  Deliver();
  EXPECT_EQ(Log.Lines, (std::vector<std::string>{"application message", "first message"}));
  // The activation and the hint reach all of them.
  Application->ActivateApp(false);
  Application->SetHint(u"");
  Log.Lines.clear();
  Application->ActivateApp(true);
  Application->ActivateApp(false);
  Application->SetHint(u"Uložiť zmeny");
  EXPECT_EQ(Log.Lines, (std::vector<std::string>{"first activate", "second activate", "first deactivate",
                                                 "second deactivate", "first hint", "second hint"}));
}

TEST_F(AppEvents, ShortCutsAndActionsStopAtTheFirstThatHandlesThem) {
  TAppEventListener first(Log, "first"), second(Log, "second"), third(Log, "third");
  second.Handles = true;
  TMessage key{WM_KEYDOWN, VK_F5, 0, 0};
  EXPECT_TRUE(Application->IsShortCut(key));
  TAction action;
  EXPECT_TRUE(Application->ExecuteAction(&action));
  EXPECT_EQ(Log.Lines, (std::vector<std::string>{"third shortcut", "second shortcut", "third action", "second action"}));
  second.Handles = false;
  Log.Lines.clear();
  EXPECT_FALSE(Application->ExecuteAction(&action)) << "nobody handled it";
  EXPECT_EQ(Log.Lines.size(), 3u);
}

TEST_F(AppEvents, IdleHandsOneDoneFlagThroughAll) {
  TAppEventListener first(Log, "first"), second(Log, "second");
  second.Busy = true;
  bool idled = false;
  // The loop waits when idle is done: a busy listener keeps it running.
  Application->RunLoop([&] {
    if (idled) return true;
    idled = !Log.Lines.empty();
    return false;
  });
  ASSERT_GE(Log.Lines.size(), 2u);
  EXPECT_EQ(Log.Lines[0], "second idle done");
  EXPECT_EQ(Log.Lines[1], "first idle busy") << "the flag the newer listener cleared";
}

TEST_F(AppEvents, EveryLoopThatWaitsRunsTheIdleWorkFirst) {
  TAppEventListener listener(Log, "listener");
  const auto idled = [&] { return !Log.Lines.empty(); };
  // A waiting loop with a time limit, as tests and modal waits use it:
  // the idle work runs before it waits (nothing else would wake it here).
  EXPECT_TRUE(Application->ProcessMessagesUntil(idled, 20000));
  EXPECT_EQ(Log.Lines.front(), "listener idle done");
  // A busy idle handler keeps the loop turning until its condition holds.
  Log.Lines.clear();
  listener.Busy = true;
  EXPECT_TRUE(Application->ProcessMessagesUntil([&] { return Log.Lines.size() >= 3; }, 20000));
}

TEST_F(AppEvents, AWaitEndsAtItsTimeWhileMessagesKeepComing) {
  // Each message posts the next, so the queue never runs dry: the wait
  // still gives up when its time is out, and says whether it got there.
  TAppEventListener listener(Log, "listener");
  listener.Reposts = true;
  PostThreadMessage(WM_USER + 7, 0, 0);
  EXPECT_FALSE(Application->ProcessMessagesUntil([] { return false; }, 200));
  EXPECT_GT(Log.Lines.size(), 1u);
  EXPECT_TRUE(Application->ProcessMessagesUntil([&] { return Log.Lines.size() > 2; }, 200));
  listener.Reposts = false;
  Application->ProcessMessages();
}

TEST_F(AppEvents, AListenerFreedOrCancellingDuringADispatchStopsOnlyWhatComesAfter) {
  auto older = std::make_unique<TAppEventListener>(Log, "older");
  TAppEventListener newer(Log, "newer");
  newer.FreeOther = older.get();
  Deliver();
  EXPECT_EQ(Log.Lines, (std::vector<std::string>{"newer message"})) << "the freed one is skipped";
  newer.FreeOther = nullptr;
  older.reset();

  Log.Lines.clear();
  TAppEventListener last(Log, "last");
  last.Cancels = true;
  Deliver();
  EXPECT_EQ(Log.Lines, (std::vector<std::string>{"last message"}));
  // The next event goes to all again.
  last.Cancels = false;
  Log.Lines.clear();
  Deliver();
  EXPECT_EQ(Log.Lines, (std::vector<std::string>{"last message", "newer message"}));
}

struct TExceptionSeen {
  std::vector<std::string> Lines;
  void Own(TObject*, const rtl::Exception& e) { Lines.push_back("own " + rtl::StringToUtf8(e.Message())); }
  void Listener(TObject*, const rtl::Exception& e) { Lines.push_back("listener " + rtl::StringToUtf8(e.Message())); }
};

TEST_F(AppEvents, ExceptionsGoToEveryHandlerAndAreShownOnlyWhenNobodyHasOne) {
  TExceptionSeen seen;
  SetShowException([&](const rtl::Exception& e) { seen.Lines.push_back("shown " + rtl::StringToUtf8(e.Message())); });
  const auto raise = [](const char16_t* text) {
    try {
      throw rtl::Exception(text);
    } catch (...) {
      Application->HandleException(nullptr);
    }
  };
  raise(u"first");
  {
    TApplicationEvents events;
    events.OnException = rtl::MethodOf<&TExceptionSeen::Listener>(&seen);
    raise(u"second");
    Application->OnException = rtl::MethodOf<&TExceptionSeen::Own>(&seen);
    raise(u"third");
  }
  Application->OnException = nullptr;
  raise(u"fourth");
  EXPECT_EQ(seen.Lines, (std::vector<std::string>{"shown first", "listener second", "own third", "listener third",
                                                  "shown fourth"}));
}

}  // namespace
