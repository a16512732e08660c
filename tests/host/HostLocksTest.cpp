// The host stand-in's server locks: one client holds a key at a time, what
// the lock information tells, and two threads that take one lock run one at
// a time.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "HostTesting.h"
#include "host/HostLocks.h"
#include "zt/zrl/iGenericsCollectionsFactory.h"

namespace zt::host {
namespace {

TEST(HostServerLock, OneClientHoldsAKey) {
  // Two lock objects from one host act as two clients; ownership belongs to the object, not to the
  // thread or the host.
  testing::THostFixtureBase f;
  const IPtr<IZtComServerLock> a = f.Host().NewServerLock();
  const IPtr<IZtComServerLock> b = f.Host().NewServerLock();
  EXPECT_TRUE(a->Lock(u"K", -1));
  EXPECT_TRUE(a->Lock(u"K", -1)) << "its own key again";
  EXPECT_FALSE(b->Lock(u"K", -1));
  EXPECT_TRUE(b->IsLocked(u"K"));
  b->Unlock(u"K");  // not its key: nothing happens
  EXPECT_TRUE(a->IsLocked(u"K"));
  a->Unlock(u"K");
  EXPECT_FALSE(a->IsLocked(u"K"));
  EXPECT_TRUE(b->Lock(u"K", -1));
  EXPECT_FALSE(b->IsLocked(u"k")) << "keys compare exactly";
}

TEST(HostServerLock, LockInformation) {
  THostOptions options;
  options.LoginUserName = u"JANO";
  testing::THostFixtureBase f(options);
  const IPtr<IZtComServerLock> a = f.Host().NewServerLock();
  const IPtr<IZtComServerLock> b = f.Host().NewServerLock();
  TZtParameters params;
  params.NewFromDataType(dtString, u"Why")->SetAsString(u"editing");
  TZtLockInfo info;
  ASSERT_TRUE(a->Lock(u"K", 30, info, &params, true));
  EXPECT_TRUE(info.IsOwnLock);
  EXPECT_EQ(info.TimeOut, 30);
  EXPECT_EQ(info.VeltoLoginUserName, u"JANO");
  EXPECT_FALSE(info.GUID.IsNull());
  EXPECT_GT(info.CreatedAt, 0);
  // This GUID identifies one taking of the lock. It is compared below to see that asking again
  // does not start a new one, and it serves at the end to release the lock from the other client.
  const TGUID acquisition = info.GUID;

  // Asking again: the Boolean decides about one's own key.
  TZtLockInfo again;
  // With false, asking for a key one already holds is refused, but the information is still filled
  // in and says that the lock is one's own.
  EXPECT_FALSE(a->Lock(u"K", 30, again, false));
  EXPECT_TRUE(again.IsOwnLock);
  EXPECT_TRUE(a->Lock(u"K", 30, again, true));
  EXPECT_EQ(again.GUID, acquisition);

  // Another client learns who holds it, and with what.
  TZtLockInfo theirs;
  EXPECT_FALSE(b->Lock(u"K", 30, theirs, true));
  EXPECT_FALSE(theirs.IsOwnLock);
  EXPECT_EQ(theirs.GUID, acquisition);
  TZtParameters read;
  ASSERT_TRUE(b->IsLocked(u"K", theirs, &read));
  EXPECT_EQ(read.ParamAsString(u"Why", u""), u"editing");
  TZtLockInfo none;
  // Filled with a stale value on purpose; `read` likewise still holds "Why" from the call before.
  // Asking about a free key must reset both, not leave old data that looks like an answer.
  none.ClientPID = 7;
  EXPECT_FALSE(b->IsLocked(u"other", none, &read));
  EXPECT_EQ(none.ClientPID, 0u);
  EXPECT_EQ(read.Count(), 0);

  // The acquisition's GUID lets anyone end it.
  b->Unlock(u"K", TGUID::Parse("{00000000-0000-0000-0000-000000000001}"));
  // A GUID that does not match the acquisition leaves the lock in place.
  EXPECT_TRUE(b->IsLocked(u"K"));
  b->Unlock(u"K", acquisition);
  EXPECT_FALSE(b->IsLocked(u"K"));
}

TEST(HostServerLock, PrefixesSetsAndUnlockAll) {
  testing::THostFixtureBase f;
  const IPtr<IZtComServerLock> a = f.Host().NewServerLock();
  const IPtr<IZtComServerLock> b = f.Host().NewServerLock();
  // Taken by the other client first, so that the set locked below is only partly free.
  ASSERT_TRUE(b->Lock(u"AB2", -1));
  const IPtr<IZtHashSet<String>> keys = CFxHashSetFactory<String>::New(0);
  for (const char16_t* k : {u"AB1", u"AB2", u"AC1"}) keys->Add(k);
  // Locking a set is not all or nothing: the result holds the keys that were obtained, here AB1
  // and AC1, while AB2 stays with its holder.
  const IPtr<IZtHashSet<String>> got = a->Lock(keys.get(), -1);
  EXPECT_EQ(got->GetCount(), 2);
  EXPECT_TRUE(got->Contains(u"AB1"));
  EXPECT_FALSE(got->Contains(u"AB2"));
  EXPECT_TRUE(a->IsAnyLocked(u"AB"));
  // The empty prefix matches any key, so this asks whether anything is locked at all.
  EXPECT_TRUE(a->IsAnyLocked(u""));
  EXPECT_FALSE(a->IsAnyLocked(u"AD"));
  a->UnlockAll();
  EXPECT_FALSE(a->IsLocked(u"AB1"));
  EXPECT_FALSE(a->IsLocked(u"AC1"));
  EXPECT_TRUE(a->IsLocked(u"AB2")) << "another client's";
  // Only AB2 is still held, by this client; the other keys in the set are already free and do no
  // harm.
  b->Unlock(keys.get());
  EXPECT_FALSE(a->IsAnyLocked(u""));
}

TEST(HostServerLock, TwoThreadsTakingOneLockRunOneAtATime) {
  testing::THostFixtureBase f;
  constexpr int kRounds = 300;
  std::atomic<int> inside{0};
  std::atomic<int> most{0};
  // A plain int on purpose. If both threads were inside at once, both could read 5 and both write
  // 6, and the total would fall short of 600.
  int total = 0;  // guarded by the lock alone
  auto worker = [&] {
    // Each thread needs its own lock object. A client may take its own key again, so one shared
    // object would let both threads in.
    const IPtr<IZtComServerLock> lock = f.Host().NewServerLock();
    for (int i = 0; i < kRounds; ++i) {
      while (!lock->Lock(u"the file", -1)) std::this_thread::yield();
      const int now = ++inside;
      int seen = most.load();
      // Raises `most` to `now` unless it is already that high. A failed exchange loads the current
      // value into `seen`, so the loop ends once another thread has stored an equal or larger
      // number.
      while (now > seen && !most.compare_exchange_weak(seen, now)) {
      }
      const int before = total;
      // Gives the other thread a chance to run between the read and the write, which makes a lock
      // that does not exclude far more likely to show.
      std::this_thread::yield();
      total = before + 1;
      // Must come before the unlock. Otherwise the other thread could enter while this one is
      // still counted, and `most` would reach 2 with a working lock.
      --inside;
      lock->Unlock(u"the file");
    }
  };
  std::thread t1(worker), t2(worker);
  t1.join();
  t2.join();
  EXPECT_EQ(most.load(), 1);
  EXPECT_EQ(total, 2 * kRounds);
  // Released keys leave no entries behind in the host's table.
  EXPECT_EQ(f.Host().ServerLocks().Count(), 0);
}

TEST(HostServerLock, TheApplicationServersTableIsOne) {
  testing::THostFixtureBase f;
  const IPtr<IZtAppServerLocksACe> service = IntfCast<IZtAppServerLocksACe>(f.Context());
  const IPtr<IZtServerLockTable> table = service->GetLocks();
  ASSERT_TRUE(table);
  // Both calls must give the same object, since clients with separate tables would not see each
  // other's locks.
  EXPECT_EQ(service->GetLocks().get(), table.get());
}

}  // namespace
}  // namespace zt::host
