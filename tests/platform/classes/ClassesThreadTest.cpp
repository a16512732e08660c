// The main thread's queue of calls from other threads.
#include "platform/classes/ClassesThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/rtl/RtlException.h"

namespace {

using namespace vcl;

// Waits (on the main thread, without running the queue) until `count`
// calls are queued.
void WaitForQueued(Cardinal count) {
  while (PendingSynchronizeCount() < count) std::this_thread::yield();
}

TEST(ClassesThread, TheUnitsThreadIsTheMainThread) {
  EXPECT_TRUE(IsMainThread());
  EXPECT_EQ(MainThreadID(), CurrentThreadID());
  bool worker = true;
  std::thread t([&] { worker = IsMainThread(); });
  t.join();
  EXPECT_FALSE(worker);
}

TEST(ClassesThread, SynchronizedCallsRunOnTheMainThreadOnlyWhenItChecks) {
  std::atomic<bool> ran{false};
  std::atomic<bool> onMain{false};
  std::atomic<bool> returned{false};
  std::thread t([&] {
    TThread::Synchronize([&] {
      onMain = IsMainThread();
      ran = true;
    });
    returned = true;
  });
  WaitForQueued(1);
  EXPECT_FALSE(ran) << "nothing runs while the main thread does not check";
  EXPECT_FALSE(returned);
  EXPECT_TRUE(CheckSynchronize());
  t.join();
  EXPECT_TRUE(ran);
  EXPECT_TRUE(onMain);
  EXPECT_TRUE(returned);
  EXPECT_FALSE(CheckSynchronize());
}

TEST(ClassesThread, FailuresReachTheRightThread) {
  std::string caught;
  std::thread t([&] {
    try {
      TThread::Synchronize([] { throw rtl::EConvertError(u"on main"); });
    } catch (const rtl::EConvertError& e) {
      caught = "EConvertError";
    }
  });
  WaitForQueued(1);
  CheckSynchronize();
  t.join();
  EXPECT_EQ(caught, "EConvertError");
  // A queued call's failure leaves CheckSynchronize; the next call waits.
  int later = 0;
  std::thread q([&] {
    TThread::Queue([] { throw rtl::EConvertError(u"queued"); });
    TThread::Queue([&] { later = 1; });
  });
  q.join();
  EXPECT_THROW(CheckSynchronize(), rtl::EConvertError);
  EXPECT_EQ(later, 0);
  EXPECT_TRUE(CheckSynchronize());
  EXPECT_EQ(later, 1);
}

TEST(ClassesThread, QueueRunsAtOnceOnTheMainThreadAndQueuedCallsCanBeDropped) {
  int n = 0;
  TThread::Queue([&] { ++n; });
  EXPECT_EQ(n, 1);
  TThread::ForceQueue(nullptr, [&] { ++n; });
  EXPECT_EQ(n, 1);
  auto* tag = reinterpret_cast<TThread*>(&n);
  TThread::ForceQueue(tag, [&] { n += 10; });
  TThread::RemoveQueuedEvents(tag);
  CheckSynchronize();
  EXPECT_EQ(n, 2);
  std::thread t([] { EXPECT_THROW(CheckSynchronize(), rtl::EThread); });
  t.join();
}

}  // namespace
