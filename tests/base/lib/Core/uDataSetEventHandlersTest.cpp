/*
 * Checks how a list of data set notification handlers picks the handlers to call for an event
 * type, in what order, and what silences or stops it. A listener records one letter per call; its
 * methods are bound into handlers, the handlers go into a list, and the record is compared after
 * Invoke. Listeners are declared before the handlers bound to them, so they outlive them.
 */
#include "base/lib/Core/uDataSetEventHandlers.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

namespace {

using namespace zt;

struct THandlerListener {
  std::vector<std::string> Calls;
  std::string Name;
  void A(vcl::TDataSet*) { Calls.push_back("a"); }
  void B(vcl::TDataSet*) { Calls.push_back("b"); }
  void C(vcl::TDataSet*) { Calls.push_back("c"); }
};

IPtr<IZtDataSetNotifyEventHandler> Handler(TZtDataSetNotifyEventType type, vcl::TDataSetNotifyEvent e,
                                           bool active = true) {
  return IPtr<IZtDataSetNotifyEventHandler>(NewObject<TZtDataSetNotifyEventHandler>(type, active, e));
}

TEST(DataSetNotifyEventHandlers, InvokeCallsTheActiveHandlersOfTheTypeInTheOrderOfAdding) {
  THandlerListener l;
  IPtr<IZtDataSetNotifyEventHandlers> list(NewObject<TZtDataSetNotifyEventHandlers>());
  auto a = Handler(neAfterScroll, MethodOf<&THandlerListener::A>(&l));
  auto b = Handler(neAfterScroll, MethodOf<&THandlerListener::B>(&l));
  auto c = Handler(neBeforePost, MethodOf<&THandlerListener::C>(&l));
  list->Add(b.get());
  list->Add(c.get());
  // Added last though created first, so the expected "b", "a" can come only from the order of
  // adding. The handler of the other event type lies between them and must be skipped.
  list->Add(a.get());
  list->Invoke(neAfterScroll, nullptr);
  EXPECT_EQ(l.Calls, (std::vector<std::string>{"b", "a"}));

  l.Calls.clear();
  b->SetActive(false);
  list->Invoke(neAfterScroll, nullptr);
  EXPECT_EQ(l.Calls, (std::vector<std::string>{"a"}));
  b->SetActive(true);
  // Disposing silences the handler for good: neither the list nor the direct Invoke below adds an
  // "a", while b, switched back on, is heard again.
  IntfCast<IZtDisposable>(a)->Dispose();
  l.Calls.clear();
  list->Invoke(neAfterScroll, nullptr);
  a->Invoke(nullptr);
  EXPECT_EQ(l.Calls, (std::vector<std::string>{"b"}));
}

TEST(DataSetNotifyEventHandlers, AddingTwiceKeepsOneEntryAndADisposedListDoesNothing) {
  THandlerListener l;
  TZtDataSetNotifyEventHandlers* list = NewObject<TZtDataSetNotifyEventHandlers>();
  IPtr<IZtDataSetNotifyEventHandlers> intf(list);
  auto a = Handler(neAfterOpen, MethodOf<&THandlerListener::A>(&l));
  list->Add(a.get());
  list->Add(a.get());
  // One Remove after two Adds must leave nothing; a second entry would still record an "a".
  list->Remove(a.get());
  list->Invoke(neAfterOpen, nullptr);
  EXPECT_TRUE(l.Calls.empty());
  list->Add(a.get());
  list->Dispose();
  // Adding to a disposed list is quietly ignored: it neither raises nor brings the list back to
  // life.
  list->Add(a.get());
  list->Invoke(neAfterOpen, nullptr);
  EXPECT_TRUE(l.Calls.empty());
}

TEST(DataSetNotifyEventHandlers, AHandlerThatRaisesEndsTheWalk) {
  struct TThrower {
    void Raise(vcl::TDataSet*) { throw Exception(u"stop"); }
  } thrower;
  THandlerListener l;
  IPtr<IZtDataSetNotifyEventHandlers> list(NewObject<TZtDataSetNotifyEventHandlers>());
  auto t = Handler(neBeforeDelete, MethodOf<&TThrower::Raise>(&thrower));
  auto a = Handler(neBeforeDelete, MethodOf<&THandlerListener::A>(&l));
  list->Add(t.get());
  list->Add(a.get());
  // The exception leaves Invoke unchanged in type, and the handler added after the thrower is not
  // reached.
  EXPECT_THROW(list->Invoke(neBeforeDelete, nullptr), Exception);
  EXPECT_TRUE(l.Calls.empty());
}

}  // namespace
