// The main thread's queue of calls from other threads.
#include "platform/classes/ClassesThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "platform/rtl/RtlException.h"
#include "platform/vcl/VclWindows.h"

namespace {

using namespace vcl;

// Every call queued wakes the main thread with a thread message (the window
// kernel's wake). No pump reads them here: each test takes its own out, as
// a pump would, and leaves the main thread's queue as it found it.
class ClassesThread : public ::testing::Test {
 protected:
  void TearDown() override {
    TMsg wake;
    while (PeekMessage(wake, HWND(-1), WM_NULL, WM_NULL, PM_REMOVE)) {
    }
  }
};

// Waits (on the main thread, without running the queue) until `count`
// calls are queued.
void WaitForQueued(Cardinal count) {
  while (PendingSynchronizeCount() < count) std::this_thread::yield();
}

TEST_F(ClassesThread, TheUnitsThreadIsTheMainThread) {
  EXPECT_TRUE(IsMainThread());
  EXPECT_EQ(MainThreadID(), CurrentThreadID());
  bool worker = true;
  std::thread t([&] { worker = IsMainThread(); });
  t.join();
  EXPECT_FALSE(worker);
}

TEST_F(ClassesThread, SynchronizedCallsRunOnTheMainThreadOnlyWhenItChecks) {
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

TEST_F(ClassesThread, FailuresReachTheRightThread) {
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

TEST_F(ClassesThread, QueueRunsAtOnceOnTheMainThreadAndQueuedCallsCanBeDropped) {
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

TEST_F(ClassesThread, CallsThatNeedALoopAreTakenOnlyWhileOneRuns) {
  EXPECT_FALSE(MainThreadRunsLoop());
  // No loop: refused at once, the procedure never runs.
  std::atomic<int> runs{0};
  bool taken = true;
  std::thread none([&] { taken = TThread::SynchronizeInLoop([&] { ++runs; }); });
  none.join();
  EXPECT_FALSE(taken);
  EXPECT_EQ(PendingSynchronizeCount(), 0u);
  // On the main thread it runs at once, loop or not.
  EXPECT_TRUE(TThread::SynchronizeInLoop([&] { ++runs; }));
  EXPECT_EQ(runs, 1);

  // While a loop runs the call is taken, on the main thread, and its
  // failure reaches the caller.
  std::atomic<bool> onMain{false};
  std::string caught;
  {
    const TMainThreadLoop loop;
    EXPECT_TRUE(MainThreadRunsLoop());
    std::thread t([&] {
      taken = TThread::SynchronizeInLoop([&] {
        onMain = IsMainThread();
        ++runs;
      });
      try {
        TThread::SynchronizeInLoop([] { throw rtl::EConvertError(u"on main"); });
      } catch (const rtl::EConvertError&) {
        caught = "EConvertError";
      }
    });
    for (int taken2 = 0; taken2 < 2;) {
      if (CheckSynchronize()) ++taken2;
      std::this_thread::yield();
    }
    t.join();
  }
  EXPECT_TRUE(taken);
  EXPECT_TRUE(onMain);
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(caught, "EConvertError");
  EXPECT_FALSE(MainThreadRunsLoop());

  // A loop that ends before it takes the call: the call is taken back and
  // never runs, not even at a later check.
  std::thread late;
  {
    const TMainThreadLoop outer;
    {
      const TMainThreadLoop inner;  // loops nest
      late = std::thread([&] { taken = TThread::SynchronizeInLoop([&] { ++runs; }); });
      WaitForQueued(1);
    }
    EXPECT_TRUE(MainThreadRunsLoop());
    EXPECT_EQ(PendingSynchronizeCount(), 1u) << "the outer loop still runs";
  }
  late.join();
  EXPECT_FALSE(taken);
  EXPECT_EQ(PendingSynchronizeCount(), 0u);
  EXPECT_FALSE(CheckSynchronize());
  EXPECT_EQ(runs, 2);
}

}  // namespace
