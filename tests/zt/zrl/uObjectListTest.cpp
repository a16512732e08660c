/*
 * Pins down when an object list frees the objects it holds and when it leaves them to the caller.
 * A tracked object appends its id to a vector as it is destroyed, so the tests compare that vector
 * with the expected ids, in order; Fixture bundles it with the raw pointers and the list. The
 * thread-safe list is checked the same way, then under adds from four threads and a release while
 * another thread holds the lock. Each LockList there is paired with an UnlockList on the same
 * thread.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <thread>

#include "zt/zrl/iGenericsCollectionsFactory.h"

namespace {

using namespace zt;

// Objects that record their own destruction, so a test sees exactly which
// were freed, in which order and how often.
class TListTracked : public TObject {
 public:
  // Keeps a reference to the vector, which must therefore outlive the object.
  TListTracked(int id, std::vector<int>& freed) : fId(id), fFreed(freed) {}
  ~TListTracked() override { fFreed.push_back(fId); }
  int Id() const { return fId; }

 private:
  int fId;
  std::vector<int>& fFreed;
};

using TTrackedList = IPtr<IZtObjectList<TListTracked*>>;

// A list holding objects 0..n-1.
struct Fixture {
  // Declared before the list, so it is destroyed after it: objects freed by the list's destruction
  // still have a vector to write to.
  std::vector<int> freed;
  std::vector<TListTracked*> objects;
  TTrackedList list;

  Fixture(bool owns, int n) : list(CFxObjectCollectionsFactory<TListTracked*>::NewObjectList(owns)) {
    for (int i = 0; i < n; ++i) objects.push_back(new TListTracked(i, freed));
    for (TListTracked* o : objects) list->Add(o);
  }
  // The ids in list order, with -1 standing for a nil item.
  std::vector<int> Ids() {
    std::vector<int> ids;
    for (TListTracked* o : list->ToArray()) ids.push_back(o ? o->Id() : -1);
    return ids;
  }
};

TEST(ZtObjectList, OwningListFreesWhatLeavesByRemoval) {
  using Op = std::function<void(Fixture&)>;
  const struct {
    const char* name;
    Op op;
    std::vector<int> freed;      // by the operation, in order
    std::vector<int> remaining;  // ids left in the list
  } table[] = {
      {"Delete", [](Fixture& f) { f.list->Delete(1); }, {1}, {0, 2, 3}},
      {"Remove", [](Fixture& f) { EXPECT_EQ(f.list->Remove(f.objects[2]), 2); }, {2}, {0, 1, 3}},
      {"DeleteRange", [](Fixture& f) { f.list->DeleteRange(1, 2); }, {1, 2}, {0, 3}},
      {"Clear", [](Fixture& f) { f.list->Clear(); }, {0, 1, 2, 3}, {}},
      {"SetItem", [](Fixture& f) { f.list->SetItem(0, new TListTracked(4, f.freed)); }, {0}, {4, 1, 2, 3}},
      {"SetCount", [](Fixture& f) { f.list->SetCount(2); }, {2, 3}, {0, 1}},
      {"SetCapacity", [](Fixture& f) { f.list->SetCapacity(1); }, {1, 2, 3}, {0}},
      {"Exchange, Move, Reverse",
       [](Fixture& f) {
         // From 0,1,2,3 the exchange gives 3,1,2,0, the move gives 1,3,2,0 and the reversal gives
         // 0,2,3,1; reordering frees nothing.
         f.list->Exchange(0, 3);
         f.list->Move(0, 1);
         f.list->Reverse();
       },
       {},
       {0, 2, 3, 1}},
      {"SetItem with the object already there",
       [](Fixture& f) { f.list->SetItem(1, f.objects[1]); },
       {},
       {0, 1, 2, 3}},
  };
  for (const auto& row : table) {
    // A new owning list for each row, so no operation sees the effects of another.
    Fixture f(true, 4);
    row.op(f);
    EXPECT_EQ(f.freed, row.freed) << row.name;
    EXPECT_EQ(f.Ids(), row.remaining) << row.name;
    // Drops the ids recorded by the operation, so the last comparison covers destruction alone.
    f.freed.clear();
    f.list.Reset();  // destruction frees the rest, in index order
    EXPECT_EQ(f.freed, row.remaining) << row.name;
  }
}

TEST(ZtObjectList, ExtractHandsTheObjectOut) {
  Fixture f(true, 3);
  TListTracked* b = f.list->Extract(f.objects[1]);
  EXPECT_EQ(b, f.objects[1]);
  EXPECT_TRUE(f.freed.empty());
  EXPECT_EQ(f.Ids(), (std::vector<int>{0, 2}));
  f.list.Reset();
  EXPECT_EQ(f.freed, (std::vector<int>{0, 2}));
  EXPECT_EQ(b->Id(), 1);  // still alive: the caller owns it
  // Writes id 1 into the fixture's vector, which is still alive here.
  delete b;
}

TEST(ZtObjectList, OwnershipFlag) {
  {
    Fixture f(false, 3);  // frees nothing, also on destruction
    EXPECT_FALSE(f.list->GetOwnsObjects());
    f.list->Delete(0);
    f.list.Reset();
    EXPECT_TRUE(f.freed.empty());
    // The fixture's own pointers are the only way left to reach the objects, including the one
    // deleted from the list.
    for (TListTracked* o : f.objects) delete o;
  }
  {
    Fixture f(true, 3);  // switched off before Clear: the objects live on
    f.list->SetOwnsObjects(false);
    f.list->Clear();
    EXPECT_TRUE(f.freed.empty());
    for (TListTracked* o : f.objects) delete o;
  }
  {
    Fixture f(false, 3);  // switched on: objects added earlier are freed too
    f.list->SetOwnsObjects(true);
    f.list->Delete(2);
    EXPECT_EQ(f.freed, (std::vector<int>{2}));
    f.list.Reset();
    // 2 comes from Delete, then 0 and 1 from the destruction in index order.
    EXPECT_EQ(f.freed, (std::vector<int>{2, 0, 1}));
  }
}

TEST(ZtObjectList, PackDropsNilItemsInOrder) {
  Fixture f(true, 2);
  f.list->Insert(1, nullptr);
  f.list->Add(nullptr);  // A, nil, B, nil
  f.list->Pack();
  // A nil left behind would show up as -1.
  EXPECT_EQ(f.Ids(), (std::vector<int>{0, 1}));
  EXPECT_TRUE(f.freed.empty());
}

TEST(ZtObjectList, AnswersForTheListInterface) {
  Fixture f(true, 2);
  IPtr<IZtList<TListTracked*>> asList;
  ASSERT_TRUE(Supports(f.list, asList));
  EXPECT_EQ(asList->GetCount(), 2);
  asList->Delete(0);  // through the list interface the object is still freed
  EXPECT_EQ(f.freed, (std::vector<int>{0}));
  // Object 0 is gone, so object 1 has moved up to the front.
  EXPECT_EQ(f.list->First(), f.objects[1]);
  // An independent second list from the factory.
  auto other = CFxObjectCollectionsFactory<TListTracked*>::NewObjectList(true);
  EXPECT_EQ(other->GetCount(), 0);
  EXPECT_TRUE(other->GetOwnsObjects());
}

// ---------------------------------------------------------------------------
// Thread-safe object list

TEST(ZtThreadObjectList, AddRemoveClearAndDestruction) {
  std::vector<int> freed;
  auto list = CFxObjectCollectionsFactory<TListTracked*>::NewThreadObjectList(true);
  TListTracked* a = new TListTracked(0, freed);
  TListTracked* b = new TListTracked(1, freed);
  TListTracked* c = new TListTracked(2, freed);
  EXPECT_EQ(list->Add(a), 0);
  EXPECT_EQ(list->Add(b), 1);
  EXPECT_EQ(list->Add(c), 2);
  EXPECT_EQ(list->Remove(b), 1);
  EXPECT_EQ(freed, (std::vector<int>{1}));
  EXPECT_EQ(list->Remove(b), -1);  // compares the pointer only: b is not touched
  {
    // This reference ends with the block, before the list itself is released.
    IPtr<IZtObjectList<TListTracked*>> inner = list->LockList();
    EXPECT_TRUE(inner->GetOwnsObjects());
    EXPECT_EQ(inner->GetCount(), 2);
    list->UnlockList();
  }
  list.Reset();
  EXPECT_EQ(freed, (std::vector<int>{1, 0, 2}));

  auto cleared = CFxObjectCollectionsFactory<TListTracked*>::NewThreadObjectList(true);
  cleared->Add(new TListTracked(5, freed));
  cleared->Clear();
  EXPECT_EQ(freed.back(), 5);
}

TEST(ZtThreadObjectList, AddDoesNotCheckForDuplicates) {
  std::vector<int> freed;
  // Lives on the stack, so the list must not own it: freeing it would delete memory that never
  // came from new.
  TListTracked a(0, freed);
  auto list = CFxObjectCollectionsFactory<TListTracked*>::NewThreadObjectList(false);
  list->Add(&a);
  list->Add(&a);
  EXPECT_EQ(list->LockList()->GetCount(), 2);
  list->UnlockList();
  list.Reset();
  EXPECT_TRUE(freed.empty());
}

TEST(ZtThreadObjectList, ConcurrentAddsAndLockedRelease) {
  // Needs no lock of its own: the adding threads only pass a reference to it, and it is written
  // when objects are destroyed.
  std::vector<int> freed;
  auto list = CFxObjectCollectionsFactory<TListTracked*>::NewThreadObjectList(true);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      // Ids are unique across threads, as thread 3 adds 3000 to 3249, so a repeated id later means
      // a double free.
      for (int i = 0; i < 250; ++i) list->Add(new TListTracked(t * 1000 + i, freed));
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(list->LockList()->GetCount(), 1000);
  list->UnlockList();

  // A plain pointer, because a counted reference in the holder would keep the releaser from
  // dropping the last one.
  IZtThreadObjectList<TListTracked*>* raw = list.get();
  std::promise<void> locked, resume;
  std::thread holder([&] {
    raw->LockList();
    locked.set_value();
    resume.get_future().wait();
    // Locks again on the thread that already holds the lock, hence the two unlocks below.
    EXPECT_EQ(raw->LockList()->GetCount(), 1000);  // not torn down under the holder
    raw->UnlockList();
    raw->UnlockList();
  });
  // The release must not start before the lock is held, or the list could be gone when the holder
  // uses it.
  locked.get_future().wait();
  // The last reference dropped by a destructor on another thread waits for
  // the holder instead of raising.
  std::thread releaser([moved = std::move(list)]() mutable { auto last = std::move(moved); });
  // Holds whether or not the releaser has reached the lock yet.
  EXPECT_TRUE(freed.empty());
  resume.set_value();
  holder.join();
  releaser.join();
  ASSERT_EQ(freed.size(), 1000u);  // each object freed exactly once
  // Sorting brings equal ids together, so one pass over neighbours finds a repeat.
  std::sort(freed.begin(), freed.end());
  EXPECT_TRUE(std::adjacent_find(freed.begin(), freed.end()) == freed.end());
}

}  // namespace
