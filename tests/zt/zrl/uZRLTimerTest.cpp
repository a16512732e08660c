#include "zt/zrl/uZRLTimer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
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

TEST(ZtTimer, RunsAtItsIntervalOnItsOwnThread) {
  TZtTimer timer(u"T");
  EXPECT_EQ(timer.Interval(), 1000u);
  EXPECT_FALSE(timer.Started());
  EXPECT_EQ(timer.ThreadID(), 0u);
  timer.SetInterval(60);
  std::atomic<int> calls{0};
  std::atomic<Cardinal> seenThread{0};
  std::atomic<TObject*> sender{nullptr};
  timer.StartTimer([&](TObject* s) {
    sender = s;
    seenThread = ZRLSystem::GetCurrentThreadId();
    ++calls;
  });
  EXPECT_TRUE(timer.Started());
  EXPECT_NE(timer.ThreadID(), 0u);
  EXPECT_NE(timer.ThreadID(), ZRLSystem::GetCurrentThreadId());
  const auto start = Clock::now();
  while (calls < 3 && MsSince(start) < 5000) std::this_thread::sleep_for(std::chrono::milliseconds(5));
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
  while (calls < after + 10 && MsSince(start) < 10000) std::this_thread::yield();
  timer.StopTimer(false);
  EXPECT_GE(calls.load(), after + 10);  // interval 0: back to back
}

TEST(ZtTimer, StopDuringALongIntervalIsQuick) {
  TZtTimer timer(u"Long");
  timer.SetInterval(60000);
  timer.StartTimer([](TObject*) {});
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const auto start = Clock::now();
  timer.StopTimer(false);
  EXPECT_LT(MsSince(start), 600);
}

TEST(ZtTimer, NewIntervalTakesEffectAtTheNextCycle) {
  TZtTimer timer(u"Change");
  timer.SetInterval(400);
  std::vector<long long> at;
  std::mutex lock;
  const auto start = Clock::now();
  timer.StartTimer([&](TObject*) {
    std::lock_guard lk(lock);
    at.push_back(MsSince(start));
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  timer.SetInterval(100);  // the running wait still lasts 400 ms
  while (true) {
    {
      std::lock_guard lk(lock);
      if (at.size() >= 2) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  timer.StopTimer(false);
  EXPECT_GE(at[0], 390);
  EXPECT_LT(at[1] - at[0], 350);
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
  while (calls < 3 && MsSince(start) < 5000) std::this_thread::sleep_for(std::chrono::milliseconds(5));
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
  while (!raw->Terminated() && MsSince(start) < 5000) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(calls.load(), 1);
  EXPECT_TRUE(timer->Started());  // only the owner's stop completes it
  timer->StopTimer(false);
  EXPECT_FALSE(timer->Started());
}

// A thread that does not end within WaitTimeout: the stop reports the
// timeout, and freeing the timer then waits for the thread instead of
// freeing what the running procedure still uses.
TEST(ZtTimer, FreeingATimerWhoseThreadOverranWaitsForIt) {
  struct Owned {
    std::atomic<int> value{0};
  };
  auto owned = std::make_unique<Owned>();
  std::atomic<bool> inside{false};
  std::atomic<bool> procedureEnded{false};
  auto timer = std::make_unique<TZtTimer>(u"Slow");
  timer->SetWaitTimeout(50);
  timer->SetInterval(0);
  Owned* data = owned.get();
  timer->StartTimer([&, data](TObject*) {
    if (procedureEnded) return;
    inside = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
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
  while (done < kTimers && MsSince(start) < 5000) std::this_thread::yield();
  EXPECT_EQ(done.load(), kTimers);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

// The thread's last act is the per-thread clean-up.
thread_local bool tCleanedUp = false;
std::atomic<int> gCleanUps{0};
void CountCleanUp() {
  if (!tCleanedUp) ++gCleanUps;
  tCleanedUp = true;
}

TEST(ZtTimer, ThreadEndsWithThePerThreadCleanUp) {
  RegisterThreadVarFinalizer(CountCleanUp);
  const int before = gCleanUps;
  {
    TZtTimer timer(u"CleanUp");
    timer.SetInterval(0);
    timer.StartTimer([](TObject*) {});
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    timer.StopTimer(false);
  }
  EXPECT_EQ(gCleanUps.load(), before + 1);
  UnregisterThreadVarFinalizer(CountCleanUp);
}

}  // namespace
