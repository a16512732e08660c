// Server locks through the host's lock service: keys within a lock family
// and connection, the set forms, and access to a local file that waits for
// its lock in bounded steps.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "HostTesting.h"
#include "base/lib/Core/uServerLock.h"
#include "host/HostLocks.h"
#include "zt/zrl/iGenericsCollectionsFactory.h"
#include "zt/zrl/iZALJclUtils.h"
#include "zt/zrl/iZRLGuids.h"

namespace zt {
namespace {

const TGUID kFamily = TGUID::Parse("{0A0B0C0D-1111-2222-3333-444455556666}");
const TGUID kConnection1 = TGUID::Parse("{00000000-0000-0000-0000-000000000001}");
const TGUID kConnection2 = TGUID::Parse("{00000000-0000-0000-0000-000000000002}");
// ClientAccessToLocalFile takes its locks under this family; a probe or holder built with it and a
// null connection works on the very same keys.
const TGUID kLocalFile = TGUID::Parse("{C8D83020-198C-413A-99D0-B804D5A84202}");

host::THostOptions ServerLockRecording() {
  host::THostOptions options;
  options.Record = true;
  return options;
}

class ServerLock : public ::testing::Test {
 protected:
  // The lock objects find the service through the top context.
  host::testing::THostFixtureBase f{ServerLockRecording(), true};
};

TEST_F(ServerLock, KeysCarryTheFamilyAndTheConnection) {
  TZtServerLock a(kFamily, kConnection1, -1);
  TZtServerLock b(kFamily, kConnection2, -1);
  EXPECT_EQ(a.FullKey(u"K"), ZRLGuid::Pack(kFamily) + ZRLGuid::Pack(kConnection1) + u"K");
  // The two packed GUIDs take 26 characters each, so the short key starts at 2 * 26 = 52.
  EXPECT_EQ(a.FullKey(u"K").substr(52), u"K");
  EXPECT_NE(a.FullKey(u"K"), b.FullKey(u"K"));
  EXPECT_TRUE(a.Acquire(u"K"));
  EXPECT_TRUE(b.Acquire(u"K")) << "another connection's key";
  EXPECT_TRUE(a.IsAcquired(u"K"));
  // With an empty key the question is about no key in particular; the object of another family
  // below shows that the answer stops at the family.
  EXPECT_TRUE(a.IsAnyAcquired(u""));
  TZtServerLock other(TGUID::Parse("{99999999-0000-0000-0000-000000000000}"), kConnection1, -1);
  EXPECT_FALSE(other.IsAnyAcquired(u"")) << "only its own family";
  a.Release(u"K");
  EXPECT_FALSE(a.IsAcquired(u"K"));
  EXPECT_TRUE(b.IsAcquired(u"K"));
  b.ReleaseAll();
  EXPECT_FALSE(b.IsAnyAcquired(u""));
}

TEST_F(ServerLock, LockInformationAndSets) {
  // The two objects share family and connection, so they compete for one full key; the third
  // argument comes back as the lock's TimeOut.
  TZtServerLock a(kFamily, kConnection1, 15);
  TZtServerLock b(kFamily, kConnection1, 15);
  TZtParameters params;
  // The parameters travel with the lock: the other object reads N = 3 back through IsAcquired.
  params.NewFromDataType(dtInteger, u"N")->SetAsInteger(3);
  TZtLockInfo info;
  ASSERT_TRUE(a.Acquire(u"K", info, &params));
  EXPECT_EQ(info.TimeOut, 15);
  EXPECT_TRUE(a.Acquire(u"K", info)) << "asked again with the Boolean True";
  EXPECT_FALSE(a.AcquireWA(u"K", info)) << "with the Boolean False";
  TZtLockInfo theirs;
  TZtParameters read;
  EXPECT_FALSE(b.Acquire(u"K", theirs));
  ASSERT_TRUE(b.IsAcquired(u"K", theirs, &read));
  EXPECT_EQ(read.ParamAsInteger(u"N", 0), 3);
  // The holder's GUID, learnt from IsAcquired, lets an object that does not hold the lock release
  // it.
  b.Release(u"K", theirs.GUID);
  EXPECT_FALSE(a.IsAcquired(u"K"));

  const IPtr<IZtHashSet<String>> keys = CFxHashSetFactory<String>::New(0);
  keys->Add(u"X");
  keys->Add(u"Y");
  // With Y held by b, the set form takes what it can: a gets X and reports only that.
  ASSERT_TRUE(b.Acquire(u"Y"));
  const IPtr<IZtHashSet<String>> got = a.Acquire(keys.get());
  EXPECT_EQ(got->ToArray(), std::vector<String>{u"X"}) << "the caller's keys, without the prefix";
  a.Release(keys.get());
  EXPECT_FALSE(a.IsAcquired(u"X"));
  EXPECT_TRUE(a.IsAcquired(u"Y"));
}

TEST_F(ServerLock, LocalFileAccessHoldsTheComputersFileKey) {
  const String file = u"/data/x.dat";
  // The key as the static method builds it: computer name, a blank and the file path, so the same
  // path on another computer is another key.
  const String key = ZALJclUtils::GetLocalComputerName() + u" " + file;
  // The probe never locks anything; IsAcquired answers for the key whoever holds it.
  TZtServerLock probe(kLocalFile, TGUID(), -1);
  bool inside = false;
  TZtServerLock::ClientAccessToLocalFile(file, [&] {
    inside = true;
    EXPECT_TRUE(probe.IsAcquired(key));
  });
  EXPECT_TRUE(inside);
  EXPECT_FALSE(probe.IsAcquired(key));
  EXPECT_THROW(TZtServerLock::ClientAccessToLocalFile(file, [] { throw TError(u"proc failed"); }), TError);
  EXPECT_FALSE(probe.IsAcquired(key)) << "released when the procedure fails";
}

TEST_F(ServerLock, LocalFileAccessWaitsForTheHolder) {
  const String file = u"/data/y.dat";
  const String key = ZALJclUtils::GetLocalComputerName() + u" " + file;
  TZtServerLock holder(kLocalFile, TGUID(), -1);
  ASSERT_TRUE(holder.Acquire(key));
  // The text under which the host records a lock attempt on this key, refused ones included.
  const String lockCall = u"ServerLock.Lock " + holder.FullKey(key);
  // Written on the waiter's thread and read here while it runs, hence atomic.
  std::atomic<bool> ran{false};
  std::thread waiter([&] { TZtServerLock::ClientAccessToLocalFile(file, [&] { ran = true; }); });
  // Let go only once the waiter has been refused twice.
  while (f.Host().CountCalls(lockCall) < 3) std::this_thread::yield();
  // Three calls are the holder's own and two refused tries; the procedure must not have run while
  // the key is held.
  EXPECT_FALSE(ran);
  holder.Release(key);
  waiter.join();
  EXPECT_TRUE(ran);
}

TEST_F(ServerLock, LocalFileAccessGivesUpWithAClearError) {
  // The wait is a process-wide setting, so it is saved here and put back for the tests that
  // follow.
  const Integer saved = ZtLocalFileLockWait();
  ZtSetLocalFileLockWait(30);
  const String file = u"/data/z.dat";
  TZtServerLock holder(kLocalFile, TGUID(), -1);
  ASSERT_TRUE(holder.Acquire(ZALJclUtils::GetLocalComputerName() + u" " + file));
  bool ran = false;
  try {
    TZtServerLock::ClientAccessToLocalFile(file, [&] { ran = true; });
    ADD_FAILURE() << "no error";
  } catch (const EZtServerLockTimeout& e) {
    EXPECT_NE(e.Message().find(file), String::npos);
  }
  ZtSetLocalFileLockWait(saved);
  EXPECT_FALSE(ran);
  EXPECT_EQ(f.Host().CountCalls(u"ServerLock.Lock " + holder.FullKey(ZALJclUtils::GetLocalComputerName() + u" " + file)),
            1 + 3) << "the holder's, then three tries 10 ms apart";
}

// A plain TEST without the fixture: no host is set up, so the constructor itself fails when it
// asks for the lock service.
TEST(ServerLockWithoutHost, TheServiceIsRequired) {
  EXPECT_THROW(TZtServerLock(kFamily, kConnection1, -1), EIntfCastError);
}

}  // namespace
}  // namespace zt
