/*
 * Checks the generic list behind IZtList: growth, index errors, editing, notifications, searching,
 * sorting and how the kind of element decides equality. Lists come from CFxCollectionsFactory,
 * except where TRecordingList is needed to log what a list reports through Notify. IntList fills a
 * list by Add and Items copies it to a vector, so a whole state is compared at once. Several tests
 * are one chain of edits on one list, so changing or moving a step shifts the expected values
 * after it.
 */
#include "zt/zrl/uGenericsCollections.h"

#include <gtest/gtest.h>

#include "zt/zrl/iGenericsCollectionsFactory.h"

namespace {

using namespace zt;

// Records every notification a list sends.
template <class T>
class TRecordingList : public TZtList<T> {
 public:
  // The log is borrowed and must outlive the list, because destroying the list still writes to it.
  explicit TRecordingList(std::vector<std::pair<T, TCollectionNotification>>* log) : fLog(log) {}

 protected:
  void Notify(const T& value, TCollectionNotification action) override {
    fLog->emplace_back(value, action);
  }

 private:
  std::vector<std::pair<T, TCollectionNotification>>* fLog;
};

using Log = std::vector<std::pair<Integer, TCollectionNotification>>;

IPtr<IZtList<Integer>> IntList(std::initializer_list<Integer> items) {
  // Items go in one by one, so the capacity follows the growth steps: three items leave a capacity
  // of 4, which CapacityAndCount relies on.
  auto l = CFxCollectionsFactory<Integer>::NewList();
  for (Integer i : items) l->Add(i);
  return l;
}

std::vector<Integer> Items(IZtList<Integer>* l) { return l->ToArray(); }

TEST(ZtList, FactoryGivesIndependentEmptyLists) {
  auto a = CFxCollectionsFactory<Integer>::NewList();
  auto b = CFxCollectionsFactory<Integer>::NewList();
  EXPECT_EQ(a->Add(5), 0);
  EXPECT_EQ(a->Add(6), 1);
  EXPECT_EQ(b->GetCount(), 0);
  EXPECT_EQ(b->GetCapacity(), 0);
  EXPECT_TRUE(Supports(a.get(), IZtList<Integer>::IID));
}

TEST(ZtList, GrowthFollowsTheCapacitySteps) {
  // Capacity after n additions to a new list.
  const std::pair<int, int> table[] = {{1, 4}, {5, 8}, {9, 12}, {13, 28}, {29, 44},
                                       {45, 60}, {61, 76}, {77, 114}, {115, 171}};
  // After the first, each row adds one item more than the previous capacity holds, which forces
  // exactly one more growth step. The steps are 4 up to 12, then 16 up to 76, then half the
  // capacity: 76 + 38 = 114 and 114 + 57 = 171.
  for (auto [adds, capacity] : table) {
    auto l = CFxCollectionsFactory<Integer>::NewList();
    for (int i = 0; i < adds; ++i) l->Add(i);
    EXPECT_EQ(l->GetCapacity(), capacity) << adds << " additions";
  }
  EXPECT_THROW(ZtListGrowCapacity(0, Int64(MaxInt) + 1), EOutOfMemory);
}

TEST(ZtList, IndexErrorsRaiseAndLeaveTheListUnchanged) {
  auto l = IntList({1, 2, 3});
  using Op = std::function<void()>;
  // With three items the last readable index is 2, but Insert and InsertRange also accept 3, so
  // their first bad index is 4. DeleteRange(2,2) starts inside the list and fails because it would
  // end at 4.
  const std::pair<const char*, Op> bad[] = {
      {"GetItem(-1)", [&] { l->GetItem(-1); }},
      {"GetItem(Count)", [&] { l->GetItem(3); }},
      {"SetItem(3)", [&] { l->SetItem(3, 9); }},
      {"Delete(3)", [&] { l->Delete(3); }},
      {"Insert(Count+1)", [&] { l->Insert(4, 9); }},
      {"Insert(-1)", [&] { l->Insert(-1, 9); }},
      {"InsertRange(Count+1)", [&] { l->InsertRange(4, std::vector<Integer>{9}); }},
      {"DeleteRange(-1,1)", [&] { l->DeleteRange(-1, 1); }},
      {"DeleteRange(1,-1)", [&] { l->DeleteRange(1, -1); }},
      {"DeleteRange(2,2)", [&] { l->DeleteRange(2, 2); }},
      {"Move(0,3)", [&] { l->Move(0, 3); }},
      {"Move(-1,0)", [&] { l->Move(-1, 0); }},
      {"Exchange(0,3)", [&] { l->Exchange(0, 3); }},
      {"SetCount(-1)", [&] { l->SetCount(-1); }},
      {"SetCapacity(-1)", [&] { l->SetCapacity(-1); }},
  };
  // All operations share one list, so a call that raised after a partial change would show up in
  // the comparison below.
  for (const auto& [name, op] : bad) {
    try {
      op();
      ADD_FAILURE() << name << " did not raise";
    } catch (const EArgumentOutOfRangeException& e) {
      EXPECT_EQ(e.Message(), u"Argument out of range") << name;
    }
    EXPECT_EQ(Items(l.get()), (std::vector<Integer>{1, 2, 3})) << name;
  }
  auto empty = CFxCollectionsFactory<Integer>::NewList();
  EXPECT_THROW(empty->First(), EArgumentOutOfRangeException);
  EXPECT_THROW(empty->Last(), EArgumentOutOfRangeException);
  l->Move(3, 3);  // equal indices change nothing, even out of range
  EXPECT_EQ(Items(l.get()), (std::vector<Integer>{1, 2, 3}));
}

TEST(ZtList, EditingOperations) {
  auto l = IntList({1, 2, 3, 4, 5});
  l->Insert(5, 6);  // Count appends
  l->Insert(0, 0);
  EXPECT_EQ(Items(l.get()), (std::vector<Integer>{0, 1, 2, 3, 4, 5, 6}));
  // The target index counts after the item is taken out: without the 0 six items remain, and
  // position 6 is their end.
  l->Move(0, 6);
  EXPECT_EQ(Items(l.get()), (std::vector<Integer>{1, 2, 3, 4, 5, 6, 0}));
  l->Move(6, 1);
  EXPECT_EQ(Items(l.get()), (std::vector<Integer>{1, 0, 2, 3, 4, 5, 6}));
  l->Exchange(0, 1);
  // The exchange has restored 0 to 6 in order, so this removes 4 and 5.
  l->DeleteRange(4, 2);
  EXPECT_EQ(Items(l.get()), (std::vector<Integer>{0, 1, 2, 3, 6}));
  l->DeleteRange(2, 0);
  l->Reverse();
  EXPECT_EQ(Items(l.get()), (std::vector<Integer>{6, 3, 2, 1, 0}));
  EXPECT_EQ(l->First(), 6);
  EXPECT_EQ(l->Last(), 0);
  l->InsertRange(1, std::vector<Integer>{7, 8});
  EXPECT_EQ(Items(l.get()), (std::vector<Integer>{6, 7, 8, 3, 2, 1, 0}));
  EXPECT_EQ(l->Remove(42), -1);
  EXPECT_EQ(l->Remove(8), 2);
  // A miss returns the default value. The list also holds a real 0 here, so the result alone
  // cannot tell a miss from a hit.
  EXPECT_EQ(l->Extract(42), 0);
  EXPECT_EQ(l->Extract(7), 7);
  EXPECT_EQ(Items(l.get()), (std::vector<Integer>{6, 3, 2, 1, 0}));
  l->Add(3);
  EXPECT_EQ(l->IndexOf(3), 1);
  EXPECT_EQ(l->LastIndexOf(3), 5);
  EXPECT_TRUE(l->Contains(0));
  EXPECT_FALSE(l->Contains(9));
}

TEST(ZtList, AddListOfItselfDoublesOnce) {
  auto l = IntList({1, 2});
  // The source grows while it is read, so the number of items to copy has to be fixed at the
  // start; otherwise the loop would chase its own additions.
  l->AddList(l.get());
  EXPECT_EQ(Items(l.get()), (std::vector<Integer>{1, 2, 1, 2}));
  // The temporary array lives until the end of the statement, which keeps the span valid during
  // the call.
  l->AddRange(std::span<const Integer>(l->ToArray()));
  EXPECT_EQ(l->GetCount(), 8);
  EXPECT_THROW(l->AddList(nullptr), EAssertionFailed);
}

TEST(ZtList, CapacityAndCount) {
  auto l = IntList({1, 2, 3});
  EXPECT_EQ(l->GetCapacity(), 4);
  l->TrimExcess();
  EXPECT_EQ(l->GetCapacity(), 3);
  // Growing by SetCount allocates exactly the count asked for, 5, while five additions to a new
  // list give 8.
  l->SetCount(5);
  EXPECT_EQ(Items(l.get()), (std::vector<Integer>{1, 2, 3, 0, 0}));
  EXPECT_EQ(l->GetCapacity(), 5);
  // A capacity below the count is not an error: it cuts off the items at the end.
  l->SetCapacity(2);
  EXPECT_EQ(Items(l.get()), (std::vector<Integer>{1, 2}));
  EXPECT_EQ(l->GetCapacity(), 2);
  l->Clear();
  EXPECT_EQ(l->GetCount(), 0);
  EXPECT_EQ(l->GetCapacity(), 0);
}

TEST(ZtList, NotificationsFollowEachOperation) {
  Log log;
  IPtr<IZtList<Integer>> l = NewObject<TRecordingList<Integer>>(&log);
  l->Add(1);
  l->AddRange(std::vector<Integer>{2, 3});
  EXPECT_EQ(log, (Log{{1, cnAdded}, {2, cnAdded}, {3, cnAdded}}));
  log.clear();
  // The old value is reported before the new one.
  l->SetItem(2, 9);
  EXPECT_EQ(log, (Log{{3, cnRemoved}, {9, cnAdded}}));
  log.clear();
  EXPECT_EQ(l->Remove(7), -1);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(l->Extract(9), 9);
  EXPECT_EQ(log, (Log{{9, cnExtracted}}));
  log.clear();
  l->SetCount(5);  // grows with default items, silently
  EXPECT_TRUE(log.empty());
  l->Exchange(0, 1);
  l->Move(0, 1);
  l->Reverse();
  l->Sort();
  l->TrimExcess();
  EXPECT_TRUE(log.empty());
  // Five distinct values make the order of the removals below visible.
  l->SetItem(0, 10);
  l->SetItem(1, 11);
  l->SetItem(2, 12);
  l->SetItem(3, 13);
  l->SetItem(4, 14);
  log.clear();
  l->SetCount(2);
  EXPECT_EQ(log, (Log{{12, cnRemoved}, {13, cnRemoved}, {14, cnRemoved}}));
  log.clear();
  l->Add(15);
  // The override is still reached, so the reports must go out before the TRecordingList part is
  // destroyed; a virtual call from the base destructor would no longer get here.
  l.Reset();  // destruction reports the rest in index order
  EXPECT_EQ(log, (Log{{15, cnAdded}, {10, cnRemoved}, {11, cnRemoved}, {15, cnRemoved}}));
}

TEST(ZtList, BinarySearchFindsTheFirstOfEqualItems) {
  auto l = IntList({1, 3, 3, 3, 7});
  const struct {
    Integer item;
    bool found;
    Integer index;
  } table[] = {{3, true, 1}, {4, false, 4}, {0, false, 0}, {9, false, 5}, {1, true, 0}, {7, true, 4}};
  // On a miss the index is where the item would have to be inserted: 4 belongs at index 4, before
  // the 7, and 9 at index 5, which is Count.
  for (const auto& row : table) {
    Integer index = -1;
    EXPECT_EQ(l->BinarySearch(row.item, index), row.found) << row.item;
    EXPECT_EQ(index, row.index) << row.item;
  }
  Integer index = -1;
  EXPECT_FALSE(CFxCollectionsFactory<Integer>::NewList()->BinarySearch(5, index));
  EXPECT_EQ(index, 0);
}

TEST(ZtList, SortOrdersByNaturalOrderOrComparer) {
  std::vector<Integer> values;
  // 1009 is prime and does not divide 7919, so the 1000 values are all different and lie between
  // -500 and 508. Subtraction in the descending comparer below therefore cannot overflow.
  for (int i = 0; i < 1000; ++i) values.push_back((i * 7919) % 1009 - 500);
  auto l = CFxCollectionsFactory<Integer>::NewList();
  l->AddRange(values);
  l->Sort();
  std::vector<Integer> sorted = values;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(l->ToArray(), sorted);
  auto descending = MakeComparer<Integer>([](const Integer& a, const Integer& b) { return b - a; });
  l->Sort(descending.get());
  std::reverse(sorted.begin(), sorted.end());
  EXPECT_EQ(l->ToArray(), sorted);
  Integer index = -1;
  // The search needs the comparer the list was sorted with; natural order would send it to the
  // wrong half.
  EXPECT_TRUE(l->BinarySearch(sorted[10], index, descending.get()));
  EXPECT_EQ(l->GetItem(index), sorted[10]);
}

TEST(ZtList, ElementKindsDecideEquality) {
  auto strings = CFxCollectionsFactory<String>::NewList();
  String stored = u"Abc";
  strings->Add(stored);
  // Built by concatenation, so the match must come from the characters and not from a shared
  // buffer.
  String sameChars = String(u"Ab") + u"c";
  EXPECT_EQ(strings->IndexOf(sameChars), 0);
  EXPECT_EQ(strings->IndexOf(u"abc"), -1);
  EXPECT_EQ(strings->Extract(u"zz"), u"");

  auto arrays = CFxCollectionsFactory<std::shared_ptr<TBytes>>::NewList();
  auto a = std::make_shared<TBytes>(TBytes{1, 2, 3});
  auto sameBytes = std::make_shared<TBytes>(TBytes{1, 2, 3});
  arrays->Add(a);
  // Array references are equal by identity, yet Sort below orders them by content, so two arrays
  // that sort as equal need not be found as equal.
  EXPECT_EQ(arrays->IndexOf(sameBytes), -1);
  EXPECT_EQ(arrays->IndexOf(a), 0);
  arrays->Add(std::make_shared<TBytes>(TBytes{1, 2}));
  arrays->Add(std::make_shared<TBytes>(TBytes{0, 9, 9}));
  arrays->Sort();
  EXPECT_EQ(*arrays->GetItem(0), (TBytes{0, 9, 9}));
  EXPECT_EQ(*arrays->GetItem(1), (TBytes{1, 2}));  // shorter first on an equal common part

  auto guids = CFxCollectionsFactory<TGUID>::NewList();
  // Bytewise in memory order: D1's low byte comes first.
  const TGUID g1 = TGUID::Parse("{000000FF-0000-0000-0000-000000000000}");
  const TGUID g2 = TGUID::Parse("{01000000-0000-0000-0000-000000000000}");
  guids->Add(g1);
  guids->Add(g2);
  guids->Sort();
  // In memory g1 starts with FF and g2 with 00, so g2 comes first although its D1 is the larger
  // number.
  EXPECT_EQ(guids->First(), g2);
}

int gLive = 0;
struct IProbe : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{3D3B2D7C-0C37-4F2B-8B0B-7C2B7A0F0001}");
};
class TProbe : public TInterfacedObject, public virtual IProbe {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IProbe)
  TProbe() { ++gLive; }
  ~TProbe() override { --gLive; }
};

TEST(ZtList, InterfaceItemsAreCountedReferences) {
  gLive = 0;
  {
    auto l = CFxCollectionsFactory<IPtr<IProbe>>::NewList();
    for (int i = 0; i < 3; ++i) l->Add(NewObject<TProbe>());
    EXPECT_EQ(gLive, 3);
    l->Delete(0);
    EXPECT_EQ(gLive, 2);
    // The new probe is counted and the replaced one is released, 2 + 1 - 1, so the total stays at
    // 2.
    l->SetItem(0, NewObject<TProbe>());
    EXPECT_EQ(gLive, 2);
  }
  // Leaving the scope destroyed the list, which released the two references it still held.
  EXPECT_EQ(gLive, 0);
}

TEST(ZtList, EnumeratorWalksTheLiveList) {
  auto l = IntList({4, 5, 6});
  auto e = l->GetEnumerator();
  std::vector<Integer> seen;
  while (e->MoveNext()) seen.push_back(e->Current());
  EXPECT_EQ(seen, (std::vector<Integer>{4, 5, 6}));
}

}  // namespace
