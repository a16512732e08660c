/*
 * Checks that a dispatcher passes a message to its registered listeners in the order they were
 * added, lists an object once however often it is added, and leaves the caller's message alone.
 * Listeners are reached through handler tables registered per class, so the fixture must register
 * these before a dispatch and take them out again afterwards. The listeners write to a log string
 * owned by the test, which makes the order of calls visible.
 */
#include "base/lib/Core/uEventDispatcher.h"

#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "platform/classes/ClassesPersistent.h"

namespace {

using namespace zt;

constexpr Cardinal kPing = 0x8123;

// Writes its name into a shared log and adds its weight to the result; a
// message it has no handler for is logged as "?".
class TPingListener : public vcl::TPersistent {
 public:
  TPingListener(std::string name, NativeInt weight, std::string& log)
      : fName(std::move(name)), fWeight(weight), fLog(log) {}
  // Adds to Result instead of setting it, so the change builds up from listener to listener.
  void Ping(vcl::TMessage& m) {
    fLog += fName;
    m.Result += fWeight;
  }
  void DefaultHandler(vcl::TMessage&) override { fLog += "?"; }

 private:
  std::string fName;
  NativeInt fWeight;
  std::string& fLog;
};

class TInterfacedListener : public TInterfacedObject {
 public:
  explicit TInterfacedListener(std::string& log) : fLog(log) {}
  void Ping(vcl::TMessage&) { fLog += "I"; }

 private:
  std::string& fLog;
};

class EventDispatcher : public ::testing::Test {
 protected:
  void SetUp() override {
    vcl::RegisterMessageHandlers<TPingListener>().Handler(kPing, &TPingListener::Ping);
    vcl::RegisterMessageHandlers<TInterfacedListener>().Handler(kPing, &TInterfacedListener::Ping);
  }
  // The registrations are kept per class outside the fixture, so without this they would outlast
  // the test.
  void TearDown() override {
    vcl::UnregisterMessageHandlers(typeid(TPingListener));
    vcl::UnregisterMessageHandlers(typeid(TInterfacedListener));
  }
};

TEST_F(EventDispatcher, ListenersShareOneCopyInOrder) {
  std::string log;
  TPingListener a("a", 1, log), b("b", 10, log);
  TZtEventDispatcher dispatcher;
  dispatcher.AddListener(&b);
  dispatcher.AddListener(&a);
  dispatcher.AddListener(&b);  // once only
  EXPECT_EQ(dispatcher.ListenerCount(), 2);

  // Result starts at 5. The weights 10 and 1 would make it 16 if the listeners worked on the
  // caller's own message.
  vcl::TMessage message{kPing, 0, 0, 5};
  dispatcher.DispatchEvent(message);
  EXPECT_EQ(log, "ba");
  EXPECT_EQ(message.Result, 5);  // the caller's message is untouched

  dispatcher.RemoveListener(&b);
  dispatcher.RemoveListener(&b);  // unknown now: ignored
  log.clear();
  dispatcher.DispatchEvent(message);
  EXPECT_EQ(log, "a");
}

TEST_F(EventDispatcher, UnknownMessagesReachTheDefaultHandler) {
  std::string log;
  TPingListener a("a", 1, log);
  TZtEventDispatcher dispatcher;
  dispatcher.AddListener(&a);
  // No handler is registered for kPing + 1, so the call must end in DefaultHandler.
  dispatcher.DispatchEvent(vcl::TMessage{kPing + 1, 0, 0, 0});
  EXPECT_EQ(log, "?");
}

TEST_F(EventDispatcher, InterfaceListenersAreTheirObjects) {
  std::string log;
  IPtr<IInterface> held(NewObject<TInterfacedListener>(log));
  auto* listener = dynamic_cast<TInterfacedListener*>(held.get());
  TZtEventDispatcher dispatcher;
  // The two casts may give different addresses for one object, so the dispatcher must compare the
  // objects behind them; comparing raw pointers could list the listener twice.
  dispatcher.AddListener(static_cast<IInterface*>(listener));
  dispatcher.AddListener(static_cast<TObject*>(listener));  // the same object
  EXPECT_EQ(dispatcher.ListenerCount(), 1);
  dispatcher.DispatchEvent(vcl::TMessage{kPing, 0, 0, 0});
  EXPECT_EQ(log, "I");
  dispatcher.RemoveListener(listener);
  EXPECT_EQ(dispatcher.ListenerCount(), 0);
}

}  // namespace
