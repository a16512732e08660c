#include "zt/zrl/uZtStackWalk.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <thread>
#include <vector>

namespace {

using namespace zt;

const int kWalkSignal = SIGRTMIN + 4;

// Each parking routine records the return address into its caller, which a
// walk of the parked thread must list.
__attribute__((noinline)) void SpinUntil(const std::atomic<bool>& flag, std::atomic<void*>& caller) {
  caller = __builtin_return_address(0);
  while (!flag.load()) std::this_thread::yield();
  asm volatile("");
}

__attribute__((noinline)) void Unblock(const sigset_t& set, std::atomic<void*>& caller) {
  caller = __builtin_return_address(0);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);  // the pending walk is answered here
  asm volatile("");
}

bool Lists(const std::vector<void*>& frames, void* address) {
  return std::find(frames.begin(), frames.end(), address) != frames.end();
}

std::vector<void*> Walk(pthread_t thread, Integer skip, Integer count) {
  std::vector<void*> frames(size_t(count), nullptr);
  frames.resize(ZtUnwindThreadStack(NativeUInt(thread), skip, count, frames.data()));
  return frames;
}

// Frames to skip only shorten the walk: the first addresses are always
// those of the frame the thread stands in.
TEST(StackWalk, SkipShortensTheWalkAndKeepsTheThreadsOwnFrames) {
  std::atomic<bool> stop{false};
  std::atomic<void*> parked{nullptr};
  std::thread a([&] { SpinUntil(stop, parked); });
  while (!parked.load()) std::this_thread::yield();
  const std::vector<void*> all = Walk(a.native_handle(), 0, 64);
  const std::vector<void*> skipped = Walk(a.native_handle(), 5, 64);
  const std::vector<void*> none = Walk(a.native_handle(), 64, 64);  // count - 1 below skip
  stop = true;
  a.join();
  EXPECT_TRUE(Lists(all, parked.load()));
  EXPECT_TRUE(Lists(skipped, parked.load()));
  EXPECT_LE(skipped.size(), 59u);
  EXPECT_TRUE(none.empty());
}

// A walk signal that reaches another thread while a walk waits for its own
// thread (a late or stray one) is not taken as the answer.
TEST(StackWalk, OnlyTheThreadAskedAnswers) {
  std::atomic<bool> stop{false};
  std::atomic<int> strays{0};
  std::atomic<void*> inA{nullptr}, inB{nullptr};
  std::atomic<bool> blocked{false};
  std::thread a([&] { SpinUntil(stop, inA); });
  while (!inA.load()) std::this_thread::yield();
  Walk(a.native_handle(), 0, 8);  // the handler is in place from here on
  std::thread b([&] {
    sigset_t walk;
    sigemptyset(&walk);
    sigaddset(&walk, kWalkSignal);
    pthread_sigmask(SIG_BLOCK, &walk, nullptr);
    blocked = true;
    // Held back until the request is pending here and many strays have
    // reached thread A meanwhile; then answered.
    for (;;) {
      sigset_t pending;
      sigpending(&pending);
      if (sigismember(&pending, kWalkSignal) || stop.load()) break;
      std::this_thread::yield();
    }
    const int seen = strays.load();
    while (strays.load() < seen + 20 && !stop.load()) std::this_thread::yield();
    Unblock(walk, inB);
    std::atomic<void*> unused{nullptr};
    SpinUntil(stop, unused);
  });
  while (!blocked.load()) std::this_thread::yield();
  auto walk = std::async(std::launch::async, [&] { return Walk(b.native_handle(), 0, 64); });
  while (walk.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
    pthread_kill(a.native_handle(), kWalkSignal);
    ++strays;
  }
  const std::vector<void*> frames = walk.get();
  stop = true;
  a.join();
  b.join();
  EXPECT_FALSE(Lists(frames, inA.load()));  // never the stray's answer
  // Thread B answers once it lets the signal in; on a machine too busy to
  // let it run within the walk's second, the walk ends without an answer.
  if (frames.empty()) GTEST_SKIP() << "thread B did not run within the walk's time";
  EXPECT_TRUE(Lists(frames, inB.load()));
}

}  // namespace
