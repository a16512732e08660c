/*
 * Tests the thread list, an inner list guarded by a lock that its holder may take again. Add
 * applies the duplicate policy, while LockList hands out the inner list and must be paired with
 * UnlockList on the same thread. The later tests cover contention between threads and lifetime:
 * dropping the last reference while the lock is held puts off the destruction until the lock is
 * free. Live probe objects show the moment at which the items really go.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "zt/zrl/iGenericsCollectionsFactory.h"

namespace {

using namespace zt;
using namespace std::chrono_literals;

// A plain int is enough, because the tests order the threads with promises and joins before they
// read it.
int gLiveProbes = 0;
struct IThreadProbe : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{7A0C5E1B-2F41-4C8E-9D3A-5B6E0F1C2D01}");
};
class TThreadProbe : public TInterfacedObject, public virtual IThreadProbe {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IThreadProbe)
  TThreadProbe() { ++gLiveProbes; }
  ~TThreadProbe() override { --gLiveProbes; }
};

// Counts the items under the lock and gives it back before returning, so the result may be out of
// date once other threads add.
template <class T>
Integer CountOf(IZtThreadList<T>* list) {
  const Integer n = list->LockList()->GetCount();
  list->UnlockList();
  return n;
}

TEST(ZtThreadList, DuplicatePolicies) {
  // An ignored duplicate returns -1 in place of an index; an accepted one returns its new index,
  // here 1.
  const struct {
    TDuplicates policy;
    Integer secondResult;  // of adding 7 again
    Integer count;
  } table[] = {{dupIgnore, -1, 1}, {dupAccept, 1, 2}};
  for (const auto& row : table) {
    auto list = CFxCollectionsFactory<Integer>::NewThreadList(row.policy);
    EXPECT_EQ(list->Add(7), 0);
    EXPECT_EQ(list->Add(7), row.secondResult) << int(row.policy);
    EXPECT_EQ(CountOf(list.get()), row.count) << int(row.policy);
  }

  auto list = CFxCollectionsFactory<Integer>::NewThreadList(dupError);
  list->Add(7);
  try {
    list->Add(7);
    ADD_FAILURE() << "a duplicate under dupError was accepted";
  } catch (const EZRLGenericsCollectionsException& e) {
    EXPECT_EQ(e.Message(), S("Pokus o pridanie duplicitnej položky do TZtThreadList<Integer> zoznamu."));
  }
  EXPECT_EQ(CountOf(list.get()), 1);
  // The lock was given back: another thread gets through at once.
  auto other = std::async(std::launch::async, [&] { list->Add(8); });
  if (other.wait_for(5s) != std::future_status::ready) {
    ADD_FAILURE() << "the failed Add kept the lock";
    // Without this the other thread would stay blocked and the get below would never return.
    list->UnlockList();
  }
  other.get();
  EXPECT_EQ(CountOf(list.get()), 2);
}

TEST(ZtThreadList, DuplicateCheckUsesTheNaturalEquality) {
  auto strings = CFxCollectionsFactory<String>::NewThreadList(dupError);
  strings->Add(u"Abc");
  EXPECT_EQ(strings->Add(u"abc"), 1);  // another letter case is another string
  // Strings put together at run time have their own buffers, so a match on the later "Abc" shows
  // that characters are compared, not pointers.
  EXPECT_EQ(strings->Add(String(u"Ab") + u"c" + u"d"), 2);
  try {
    strings->Add(String(u"Ab") + u"c");
    ADD_FAILURE() << "same characters were not a duplicate";
  } catch (const EZRLGenericsCollectionsException& e) {
    EXPECT_EQ(e.Message(), S("Pokus o pridanie duplicitnej položky do TZtThreadList<string> zoznamu."));
  }

  auto guids = CFxCollectionsFactory<TGUID>::NewThreadList(dupError);
  guids->Add(IZtThreadList<Integer>::IID);
  try {
    // Parsed from text instead of reusing the constant, so the duplicate is found by value.
    guids->Add(TGUID::Parse("{1CE6184E-9947-45BA-8214-83CBFFFF9B70}"));
    ADD_FAILURE();
  } catch (const EZRLGenericsCollectionsException& e) {
    EXPECT_EQ(e.Message(), S("Pokus o pridanie duplicitnej položky do TZtThreadList<TGUID> zoznamu."));
  }
}

TEST(ZtThreadList, ClearRemoveAndTheInnerList) {
  auto list = CFxCollectionsFactory<Integer>::NewThreadList(dupAccept);
  for (Integer i : {1, 2, 3, 2}) list->Add(i);
  EXPECT_EQ(list->Remove(2), 1);
  EXPECT_EQ(list->Remove(9), -1);
  {
    IPtr<IZtList<Integer>> inner = list->LockList();
    EXPECT_EQ(inner->ToArray(), (std::vector<Integer>{1, 3, 2}));
    // The sort acts on the guarded list itself, not on a copy. The Add that follows appends, so 0
    // ends up last although it is the smallest.
    inner->Sort();
    list->Add(0);  // re-entrant for the holder
    EXPECT_EQ(inner->ToArray(), (std::vector<Integer>{1, 2, 3, 0}));
    list->UnlockList();
  }
  list->Clear();
  EXPECT_EQ(CountOf(list.get()), 0);
  // The thread list interface has the same IID for every element type tried here, so a positive
  // answer says nothing about the type of the items.
  EXPECT_TRUE(Supports(list.get(), IZtThreadList<String>::IID));
  EXPECT_FALSE(Supports(list.get(), IZtList<Integer>::IID));
}

TEST(ZtThreadList, AnotherThreadWaitsWhileTheLockIsHeld) {
  auto list = CFxCollectionsFactory<Integer>::NewThreadList(dupIgnore);
  IPtr<IZtList<Integer>> inner = list->LockList();
  std::atomic<bool> added{false};
  std::thread other([&] {
    list->Add(1);
    added = true;
  });
  // Gives the other thread time to reach Add. The checks below hold however slowly it runs,
  // because it cannot pass the lock before UnlockList.
  std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(added.load());
  EXPECT_EQ(inner->GetCount(), 0);
  inner.Reset();
  list->UnlockList();
  other.join();
  EXPECT_TRUE(added.load());
  EXPECT_EQ(CountOf(list.get()), 1);
}

TEST(ZtThreadList, ConcurrentAddsKeepOneCopyPerValue) {
  constexpr int kThreads = 8, kValues = 500;
  const struct {
    TDuplicates policy;
    Integer count;
    int errors;
  } table[] = {{dupIgnore, kValues, 0},
               {dupError, kValues, (kThreads - 1) * kValues},
               {dupAccept, kThreads * kValues, 0}};
  for (const auto& row : table) {
    auto list = CFxCollectionsFactory<Integer>::NewThreadList(row.policy);
    std::atomic<int> errors{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] {
        for (int i = 0; i < kValues; ++i) {
          try {
            // 7 and 500 have no common factor, so i from 0 to 499 yields each value once; thread
            // 1, for example, adds 1, 8, 15 and so on. With 8 threads, dupError therefore raises 7
            // * 500 = 3500 times and dupAccept keeps 4000 items.
            list->Add((i * 7 + t) % kValues);  // every thread adds every value, in its own order
          } catch (const EZRLGenericsCollectionsException&) {
            ++errors;
          }
        }
      });
    for (auto& th : threads) th.join();
    // ToArray copies the items while the lock is held, so the sort and the checks afterwards need
    // no lock.
    std::vector<Integer> items = list->LockList()->ToArray();
    list->UnlockList();
    EXPECT_EQ(Integer(items.size()), row.count) << int(row.policy);
    EXPECT_EQ(errors.load(), row.errors) << int(row.policy);
    std::sort(items.begin(), items.end());
    if (row.policy != dupAccept) {
      EXPECT_TRUE(std::adjacent_find(items.begin(), items.end()) == items.end()) << int(row.policy);
    }
  }
}

TEST(ZtThreadList, LastReleaseWhileAnotherThreadHoldsTheLockWaitsForTheUnlock) {
  gLiveProbes = 0;
  auto list = CFxCollectionsFactory<IPtr<IThreadProbe>>::NewThreadList(dupAccept);
  list->Add(NewObject<TThreadProbe>());
  // A raw pointer adds no reference, so the one moved to the releaser below really is the last.
  IZtThreadList<IPtr<IThreadProbe>>* raw = list.get();
  std::promise<void> locked, resume;
  std::thread holder([&] {
    IPtr<IZtList<IPtr<IThreadProbe>>> inner = raw->LockList();
    locked.set_value();
    resume.get_future().wait();
    inner->Add(NewObject<TThreadProbe>());  // the list is still whole
    inner.Reset();
    raw->UnlockList();
  });
  // The holder must own the lock before the release starts; otherwise the list could be freed
  // before LockList is called on it.
  locked.get_future().wait();
  // The last reference goes out of scope (a destructor: it must not raise)
  // on a thread of its own, which waits for the holder.
  std::thread releaser([moved = std::move(list)]() mutable { auto last = std::move(moved); });
  // The holder is still waiting for the promise, so only the first probe exists; 0 here would mean
  // that the list was freed under the lock.
  EXPECT_EQ(gLiveProbes, 1);
  resume.set_value();
  holder.join();
  releaser.join();
  EXPECT_EQ(gLiveProbes, 0);  // freed once the lock was free, items and all
}

TEST(ZtThreadList, LastReleaseByTheHolderOfTheLockFreesAtItsUnlock) {
  gLiveProbes = 0;
  auto list = CFxCollectionsFactory<IPtr<IThreadProbe>>::NewThreadList(dupAccept);
  IZtThreadList<IPtr<IThreadProbe>>* raw = list.get();
  list->Add(NewObject<TThreadProbe>());
  // Each call adds a level to the lock and needs an UnlockList of its own; the returned inner list
  // is not kept.
  list->LockList();
  list->LockList();  // twice: only the last UnlockList frees
  list.Reset();      // no error, nothing freed yet
  // The raw pointer stays valid without any reference, but only until the outermost UnlockList.
  raw->Add(NewObject<TThreadProbe>());
  EXPECT_EQ(gLiveProbes, 2);
  raw->UnlockList();
  EXPECT_EQ(gLiveProbes, 2);
  raw->UnlockList();
  EXPECT_EQ(gLiveProbes, 0);

  // A reference taken again inside the bracket keeps the list.
  auto again = CFxCollectionsFactory<IPtr<IThreadProbe>>::NewThreadList(dupAccept);
  auto* raw2 = again.get();
  again->Add(NewObject<TThreadProbe>());
  again->LockList();
  again.Reset();
  // Taken before the unlock, so UnlockList finds a reference again and leaves the list alive;
  // after the unlock the pointer would already dangle.
  IPtr<IZtThreadList<IPtr<IThreadProbe>>> revived(raw2);
  raw2->UnlockList();
  EXPECT_EQ(CountOf(revived.get()), 1);
  revived.Reset();
  EXPECT_EQ(gLiveProbes, 0);
}

TEST(ZtThreadList, UnlockWithoutLockIsAnInternalFault) {
  auto list = CFxCollectionsFactory<Integer>::NewThreadList(dupAccept);
  EXPECT_THROW(list->UnlockList(), EAssertionFailed);
  list->LockList();
  // Another thread cannot give back a lock it does not hold.
  bool raised = false;
  // The exception is caught inside the thread, since one that leaves a thread function ends the
  // program. The join comes before raised is read, so a plain bool will do.
  std::thread([&] {
    try {
      list->UnlockList();
    } catch (const EAssertionFailed&) {
      raised = true;
    }
  }).join();
  EXPECT_TRUE(raised);
  list->UnlockList();
  list->Add(1);  // still usable
}

TEST(ZtThreadList, InnerListOutlivesTheThreadListWhileReferenced) {
  auto list = CFxCollectionsFactory<Integer>::NewThreadList(dupIgnore);
  list->Add(4);
  // This reference belongs to the inner list alone. It keeps the items alive after the thread list
  // is gone, but no longer under any lock.
  IPtr<IZtList<Integer>> inner = list->LockList();
  list->UnlockList();
  list.Reset();
  EXPECT_EQ(inner->ToArray(), (std::vector<Integer>{4}));
}

}  // namespace
