/*
 * Counts live objects to follow per-thread instances from their first request to their release. A
 * test notes the count on entry and compares against that, so objects left by earlier tests do not
 * disturb it. The slot is a thread-local pointer, null until the first request fills it and null
 * again after a release.
 */
#include "platform/rtl/RtlThreadLocal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

std::atomic<int> gAlive{0};

struct TAliveCounted {
  TAliveCounted() { ++gAlive; }
  ~TAliveCounted() { --gAlive; }
  int Value = 0;
};

thread_local TAliveCounted* tCounted = nullptr;

TEST(ThreadObjects, MadeOnFirstUseAndFreedWithTheirThread) {
  const int before = gAlive.load();
  std::thread worker([before] {
    EXPECT_EQ(tCounted, nullptr);
    rtl::ThreadObject(tCounted);
    EXPECT_EQ(gAlive.load(), before + 1);
    rtl::ThreadObject(tCounted).Value = 7;
    EXPECT_EQ(rtl::ThreadObject(tCounted).Value, 7);  // the same object
  });
  worker.join();
  // Read after join, when the worker has ended and its object must be gone.
  EXPECT_EQ(gAlive.load(), before);
}

TEST(ThreadObjects, ReleasedOnRequestAndMadeAgain) {
  const int before = gAlive.load();
  rtl::ThreadObject(tCounted).Value = 3;
  EXPECT_EQ(gAlive.load(), before + 1);
  rtl::ReleaseThreadObject(tCounted);
  EXPECT_EQ(tCounted, nullptr);
  EXPECT_EQ(gAlive.load(), before);
  EXPECT_EQ(rtl::ThreadObject(tCounted).Value, 0);
  rtl::ReleaseThreadObject(tCounted);
  rtl::ReleaseThreadObject(tCounted);  // nothing left: no effect
  EXPECT_EQ(gAlive.load(), before);
}

TEST(ThreadObjects, FreeingAllReachesThreadsStillRunning) {
  const int before = gAlive.load();
  std::atomic<bool> made{false}, release{false};
  std::thread worker([&] {
    rtl::ThreadObject(tCounted);
    made = true;
    while (!release) std::this_thread::yield();
    // The object was freed for this thread; the slot reads empty.
    EXPECT_EQ(tCounted, nullptr);
  });
  while (!made) std::this_thread::yield();
  // The worker's object exists once made is set, so this one is the second. Holding release back
  // keeps the worker alive during the freeing call.
  rtl::ThreadObject(tCounted);
  EXPECT_EQ(gAlive.load(), before + 2);
  rtl::FreeAllThreadObjects();
  EXPECT_EQ(gAlive.load(), before);
  EXPECT_EQ(tCounted, nullptr);
  release = true;
  worker.join();
  EXPECT_EQ(gAlive.load(), before);
}

}  // namespace
