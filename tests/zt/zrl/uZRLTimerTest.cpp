#include "zt/zrl/uZRLTimer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/rtl/RtlException.h"
#include "zt/zrl/iZRLSystem.h"
#include "zt/zrl/uThreadVars.h"

namespace {

using namespace zt;
using Clock = std::chrono::steady_clock;

long long MsSince(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

// How long a test waits for what a timer's thread does before it calls the
// timer hung: a time only a hang reaches, however busy the machine.
constexpr long long kHangMs = 120000;

TEST(ZtTimer, RunsAtItsIntervalOnItsOwnThread) {
  TZtTimer timer(u"T");
  EXPECT_EQ(timer.Interval(), 1000u);
  EXPECT_FALSE(timer.Started());
  EXPECT_EQ(timer.ThreadID(), 0u);
  timer.SetInterval(60);
  std::atomic<int> calls{0};
  std::atomic<Cardinal> seenThread{0};
  std::atomic<TObject*> sender{nullptr};
  // Before the start: the thread's first wait begins inside StartTimer.
  const auto start = Clock::now();
  timer.StartTimer([&](TObject* s) {
    sender = s;
    seenThread = ZRLSystem::GetCurrentThreadId();
    ++calls;
  });
  EXPECT_TRUE(timer.Started());
  EXPECT_NE(timer.ThreadID(), 0u);
  EXPECT_NE(timer.ThreadID(), ZRLSystem::GetCurrentThreadId());
  while (calls < 3 && MsSince(start) < kHangMs) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  timer.StopTimer(false);
  EXPECT_FALSE(timer.Started());
  EXPECT_GE(calls.load(), 3);
  EXPECT_GE(MsSince(start), 3 * 60 - 20);  // no call before its interval
  EXPECT_EQ(seenThread.load(), timer.ThreadID());
  EXPECT_EQ(sender.load(), &timer);
  const int after = calls;
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_EQ(calls.load(), after);  // stopped means no more calls

  // A stopped timer starts again.
  timer.SetInterval(0);
  timer.StartTimer([&](TObject*) { ++calls; });
  const auto restart = Clock::now();
  while (calls < after + 10 && MsSince(restart) < kHangMs) std::this_thread::yield();
  timer.StopTimer(false);
  EXPECT_GE(calls.load(), after + 10);  // interval 0: back to back
}

// A stop wakes the thread's wait instead of waiting it out. The stop is
// given all the time the interval takes (a thread that slept on would be
// measured, not reported as a timeout), and must end within a tenth of it:
// a busy machine delays the wake-up by far less, a wait that runs on
// misses the bound by ten times.
TEST(ZtTimer, StopDuringALongIntervalIsQuick) {
  constexpr Cardinal kInterval = 60000;
  TZtTimer timer(u"Long");
  timer.SetWaitTimeout(Integer(2 * kInterval));
  timer.SetInterval(kInterval);
  timer.StartTimer([](TObject*) {});
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const auto start = Clock::now();
  timer.StopTimer(false);
  EXPECT_LT(MsSince(start), kInterval / 10);
}

// The interval changes while the thread waits its first cycle: that wait
// still lasts the old interval, the next one the new. The change comes a
// while into a long first wait, so that the thread has long begun it
// however busy the machine; the second wait, a tenth of the first, is told
// from another long one with room to spare.
TEST(ZtTimer, NewIntervalTakesEffectAtTheNextCycle) {
  TZtTimer timer(u"Change");
  timer.SetInterval(1000);
  std::vector<long long> at;
  std::mutex lock;
  const auto start = Clock::now();
  timer.StartTimer([&](TObject*) {
    std::lock_guard lk(lock);
    at.push_back(MsSince(start));
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  timer.SetInterval(100);  // the running wait still lasts 1000 ms
  while (true) {
    {
      std::lock_guard lk(lock);
      if (at.size() >= 2) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  timer.StopTimer(false);
  EXPECT_GE(at[0], 990);
  EXPECT_LT(at[1] - at[0], 700);
}

TEST(ZtTimer, MisuseIsAnAssertionAndProcedureFailuresAreSwallowed) {
  TZtTimer timer(u"Misuse");
  EXPECT_THROW(timer.StartTimer(nullptr), EAssertionFailed);
  EXPECT_FALSE(timer.Started());
  timer.SetInterval(10);
  std::atomic<int> calls{0};
  timer.StartTimer([&](TObject*) {
    ++calls;
    throw rtl::Exception(u"boom");
  });
  EXPECT_THROW(timer.StartTimer([](TObject*) {}), EAssertionFailed);
  const auto start = Clock::now();
  while (calls < 3 && MsSince(start) < kHangMs) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_GE(calls.load(), 3);  // the failures did not end the timer
  timer.StopTimer(false);
}

TEST(ZtTimer, DisposeWaitsForARunningCallAndDisarms) {
  TZtTimer timer(u"Dispose");
  timer.SetInterval(0);
  std::atomic<bool> inside{false};
  std::atomic<bool> finished{false};
  std::atomic<int> calls{0};
  timer.StartTimer([&](TObject*) {
    ++calls;
    inside = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    finished = true;
  });
  while (!inside) std::this_thread::yield();
  timer.Dispose();
  EXPECT_TRUE(finished.load());  // Dispose returned after the call ended
  const int n = calls;
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(calls.load(), n);
  timer.StopTimer(false);
}

TEST(ZtTimer, StopFromInsideTheProcedureOnlyAsks) {
  auto timer = std::make_unique<TZtTimer>(u"Inside");
  timer->SetInterval(0);
  std::atomic<int> calls{0};
  TZtTimer* raw = timer.get();
  timer->StartTimer([&](TObject*) {
    ++calls;
    raw->StopTimer(true);
  });
  const auto start = Clock::now();
  while (!raw->Terminated() && MsSince(start) < kHangMs) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(calls.load(), 1);
  EXPECT_TRUE(timer->Started());  // only the owner's stop completes it
  timer->StopTimer(false);
  EXPECT_FALSE(timer->Started());
}

// A thread that does not end within WaitTimeout: the stop reports the
// timeout, and freeing the timer then waits for the thread instead of
// freeing what the running procedure still uses. The procedure is held
// until the stop has timed out, and let go a while after, while the timer
// is being freed.
TEST(ZtTimer, FreeingATimerWhoseThreadOverranWaitsForIt) {
  struct Owned {
    std::atomic<int> value{0};
  };
  auto owned = std::make_unique<Owned>();
  std::atomic<bool> inside{false};
  std::atomic<bool> procedureEnded{false};
  std::mutex gateLock;
  std::condition_variable gateSignal;
  bool gateOpen = false;
  auto timer = std::make_unique<TZtTimer>(u"Slow");
  timer->SetWaitTimeout(50);
  timer->SetInterval(0);
  Owned* data = owned.get();
  timer->StartTimer([&, data](TObject*) {
    if (procedureEnded) return;
    inside = true;
    {
      std::unique_lock lk(gateLock);
      gateSignal.wait(lk, [&] { return gateOpen; });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    data->value = 42;  // still using its owner's data after the timeout
    procedureEnded = true;
  });
  while (!inside) std::this_thread::yield();
  try {
    timer->StopTimer(false);
    FAIL() << "no timeout reported";
  } catch (const EAssertionFailed& e) {
    EXPECT_NE(e.Message().find(u"Timer (Slow): TIMEOUT"), String::npos);
  }
  EXPECT_TRUE(timer->Started());
  {
    std::lock_guard lk(gateLock);
    gateOpen = true;
  }
  gateSignal.notify_all();
  timer.reset();  // must wait for the thread
  EXPECT_TRUE(procedureEnded.load());
  EXPECT_EQ(owned->value.load(), 42);
  owned.reset();  // now safe: the thread is gone
}

// Freed at once by its first call, even before StartTimer has returned:
// the starter touches the timer no more once the procedure may run.
TEST(ZtTimer, FreedFromItsOwnProcedure) {
  constexpr int kTimers = 50;
  std::atomic<int> done{0};
  for (int i = 0; i < kTimers; ++i) {
    auto* timer = new TZtTimer(u"Self");
    timer->SetInterval(0);
    timer->StartTimer([&](TObject* sender) {
      delete static_cast<TZtTimer*>(sender);  // the thread finishes alone
      ++done;
    });
  }
  const auto start = Clock::now();
  while (done < kTimers && MsSince(start) < kHangMs) std::this_thread::yield();
  EXPECT_EQ(done.load(), kTimers);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

// The thread's last act is the per-thread clean-up. Other threads of the
// program (those of the tests before, ending on their own) may clean up at
// the same time: each clean-up notes its thread, and the timer's is looked
// for among them.
thread_local bool tCleanedUp = false;
std::mutex gCleanUpLock;
std::vector<Cardinal> gCleanedUp;
void NoteCleanUp() {
  if (tCleanedUp) return;
  tCleanedUp = true;
  std::lock_guard lk(gCleanUpLock);
  gCleanedUp.push_back(ZRLSystem::GetCurrentThreadId());
}

TEST(ZtTimer, ThreadEndsWithThePerThreadCleanUp) {
  {
    std::lock_guard lk(gCleanUpLock);
    gCleanedUp.clear();
  }
  RegisterThreadVarFinalizer(NoteCleanUp);
  Cardinal thread = 0;
  {
    TZtTimer timer(u"CleanUp");
    timer.SetInterval(0);
    timer.StartTimer([](TObject*) {});
    thread = timer.ThreadID();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    timer.StopTimer(false);
  }
  UnregisterThreadVarFinalizer(NoteCleanUp);
  std::lock_guard lk(gCleanUpLock);
  EXPECT_EQ(std::count(gCleanedUp.begin(), gCleanedUp.end(), thread), 1);
}

}  // namespace
