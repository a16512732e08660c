/*
 * Exercises a data collection with items whose key, group key and ID the tests set by hand, and
 * checks the order, lookups, ownership and notifications that follow. TColFixture makes the
 * collection, fills it through Add and prints its keys or IDs as one comma-separated string, so a
 * test can state a whole order in one line. TColItem can change its key with a notification,
 * change its ID without one, or throw from GetKey. ErrorCodeOf turns a raised ZtError into its
 * number, and TColListener counts what the collection reports.
 */
#include "base/lib/Core/uDataCol.h"

#include <gtest/gtest.h>

#include <random>

#include "BusinessObjectFakes.h"
#include "TestSupport.h"
#include "base/lib/Core/uKeysDefinition.h"
#include "base/lib/Core/uParams.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/uError.h"

namespace {

using namespace zt;

// An item with a settable key, group key and ID; it counts its own
// destruction and can refuse its key.
class TColItem : public TZtDataItem {
 public:
  // The counter may be null. When one is given it must outlive the item, because the destructor
  // still writes through the pointer.
  TColItem(String key, String id = String(), Integer* destroyed = nullptr)
      : fKey(std::move(key)), fId(std::move(id)), fDestroyed(destroyed) {}
  ~TColItem() override {
    if (fDestroyed) ++*fDestroyed;
  }
  String GetKey() override {
    // Lets a test see how sorting treats an item whose key cannot be read; the failure comes from
    // the read itself, not from an empty key.
    if (FailKey) throw Exception(u"no key");
    return fKey;
  }
  String GetGroupKey() override { return GroupKeyValue; }
  String GetID() override { return fId; }
  // Changes the ID without telling the collection (as a saved object does).
  void SetId(String id) { fId = std::move(id); }
  void GetFieldValues(TZtParameters*) override {}
  void SetFieldValues(TZtParameters*) override {}
  void Refresh() override {}
  void Save() override {}
  void Delete() override {}
  // Changes the key and tells the collection.
  void ChangeKey(String key) {
    // The key is stored before the notification because the event carries no key: the collection
    // has to call GetKey again to find the new place.
    fKey = std::move(key);
    NotifyCollection(deChangeKey);
  }
  bool FailKey = false;
  String GroupKeyValue;

 private:
  String fKey;
  String fId;
  Integer* fDestroyed;
};

// A collection the tests hold by interface, with its class at hand.
struct TColFixture {
  // Declared before intf, which is initialised from it. The interface pointer keeps the collection
  // alive, so col must not be used once intf is released.
  TZtDataCollection* col = NewObject<TZtDataCollection>(nullptr);
  IPtr<IZtDataCollection> intf{col};

  // The collection owns the new item. The returned pointer is for further changes and goes stale
  // once the item is removed or the collection is cleared.
  TColItem* Add(String key, String id = String()) {
    auto* item = NewObject<TColItem>(std::move(key), std::move(id));
    col->AddItem(item);
    return item;
  }
  std::string Keys() {
    std::string out;
    for (Integer i = 0; i < col->Count(); ++i) {
      if (i) out += ",";
      out += U8(col->GetItem(i)->GetKey());
    }
    return out;
  }
  // Used where keys repeat: two items with the key "B" look the same in Keys() but differ here.
  std::string Ids() {
    std::string out;
    for (Integer i = 0; i < col->Count(); ++i) {
      if (i) out += ",";
      out += U8(col->GetItem(i)->GetID());
    }
    return out;
  }
};

// Counts the calls of a notify event and of the delete-item event.
struct TColListener {
  Integer Changes = 0;
  // Holds addresses of items that may already be freed, so compare them but do not follow them.
  std::vector<TZtDataItem*> Deleted;
  void Changed(TObject*) { ++Changes; }
  void ItemDeleted(TZtDataItem* item) { Deleted.push_back(item); }
};

// Returns -1 when f raises nothing; an exception of another type passes through to the test. The
// severity is checked on the way, so a caller also fails if the error is not fatal.
Integer ErrorCodeOf(const std::function<void()>& f, String* message = nullptr) {
  try {
    f();
  } catch (const ZtError& e) {
    if (message) *message = e.Message();
    EXPECT_EQ(e.Severity(), esFatal);
    return e.ErrorCode();
  }
  return -1;
}

TEST(DataCollection, SortedInsertPlacesANewItemBeforeEqualKeysAndAChangedKeyMovesToTheFirstOfItsKey) {
  TColFixture f;
  // Sorting is switched on while the list is empty, so the order below comes from insertion alone
  // and not from a full sort.
  f.col->SetSorted(true);
  f.Add(u"B", u"1");
  f.Add(u"A", u"2");
  f.Add(u"B", u"3");
  // The third item joins before the first "B".
  EXPECT_EQ(f.Ids(), "2,3,1");
  TColItem* c = f.Add(u"C", u"4");
  // Before this the order is 2,3,1,4. With the key "B" item 4 leaves the end and goes in front of
  // 3 and 1, to index 1.
  c->ChangeKey(u"B");
  EXPECT_EQ(f.Ids(), "2,4,3,1");
  EXPECT_EQ(f.col->IndexOf(c), 1);
}

TEST(DataCollection, SortingReadsFailedKeysLastAscendingAndFirstDescendingAndBreaksTiesByID) {
  TColFixture f;
  f.Add(u"b", u"2");
  // This item has a valid key text "x", but reading it throws, so its place at the end comes from
  // the failure and not from the letter.
  f.Add(u"x", u"9")->FailKey = true;
  f.Add(u"a", u"5");
  f.Add(u"B", u"1");  // equal to "b" ignoring case: the ID decides
  f.col->SetSorted(true);
  EXPECT_EQ(f.Ids(), "5,1,2,9");
  // Descending is the exact mirror of the ascending order: the ID tie between 2 and 1 is turned
  // round as well, and the failed key comes first.
  f.col->SetDescendingOrder(true);
  EXPECT_EQ(f.Ids(), "9,2,1,5");
}

TEST(DataCollection, TheSortGivesTheComparersOrderForEveryKeyKind) {
  // Keys drawn from texts with accents, digraphs, numbers and garbage: the
  // sorted list must be ordered by the collection's own comparer.
  const std::vector<String> pool = {u"čaj", u"Cesta", u"chata", u"hora", u"Ähm", u"azúr", u"10",
                                    u"9",   u"-3",    u"2,5",   u"x",    u"",    u"ab",   u"AB"};
  for (TZtKeyDataType kind : {ktString, ktASCIIString, ktInteger, ktFloat, ktDateTime}) {
    for (bool desc : {false, true}) {
      TColFixture f;
      f.col->SetKeyDataType(kind);
      // The seed depends on the kind and direction alone, so a failing combination repeats with
      // the same items on the next run.
      std::mt19937 random(unsigned(kind) * 7 + desc);
      // 200 items drawn from 14 texts and 50 IDs give many equal keys, and these exercise the ID
      // as tie-breaker too.
      for (Integer i = 0; i < 200; ++i)
        f.Add(pool[random() % pool.size()], rtl::Utf8ToString(std::to_string(random() % 50)));
      f.col->SetDescendingOrder(desc);
      f.col->SetSorted(true);
      IPtr<IComparer<TZtDataItem*>> comparer = f.col->GetComparer(kind, desc);
      // Comparing neighbours is enough for a consistent order. Zero is allowed because the same
      // key and ID can be drawn twice.
      for (Integer i = 1; i < f.col->Count(); ++i)
        ASSERT_LE(comparer->Compare(f.col->GetItem(i - 1), f.col->GetItem(i)), 0)
            << "kind " << int(kind) << " desc " << desc << " at " << i;
    }
  }
}

// Each row runs on the same four keys. Without approx a key that is not there gives -1. With
// approx on a sorted list the answer is the first item that does not come before the key: "c"
// gives 3 ascending (the "d") but 1 descending (the first "b"). When no such item exists, as for
// "e" ascending, the result is still -1. An unsorted list ignores approx, and an empty partial key
// matches the first item.
TEST(DataCollection, IndexOfKeyFindsTheFirstEqualKeyOrTheInsertionPlace) {
  struct TCase {
    bool sorted, desc, partial, approx;
    const char16_t* key;
    Integer expected;
  };
  // Ascending: a b b d; descending: d b b a.
  const TCase cases[] = {
      {true, false, false, false, u"b", 1},  {true, false, false, false, u"c", -1},
      {true, false, false, true, u"c", 3},   {true, false, false, true, u"e", -1},
      {true, true, false, false, u"b", 1},   {true, true, false, true, u"c", 1},
      {true, true, false, true, u"0", -1},   {false, false, false, true, u"c", -1},
      {false, false, false, false, u"d", 3}, {true, false, true, false, u"", 0},
  };
  for (const TCase& c : cases) {
    TColFixture f;
    // Added out of order on purpose: b d a b. The sorted rows rely on SetSorted to arrange them,
    // the others on the two moves below.
    for (const char16_t* k : {u"b", u"d", u"a", u"b"}) f.Add(k);
    if (!c.sorted) {
      // a known unsorted order: a b b d by hand
      f.col->Move(2, 0);
      // The first move gave a b d b; moving index 2 to 3 gives a b b d.
      f.col->Move(2, 3);
    } else {
      // The direction is set before sorting, so the list is sorted once in its final direction.
      f.col->SetDescendingOrder(c.desc);
      f.col->SetSorted(true);
    }
    EXPECT_EQ(f.col->IndexOfKey(c.key, c.partial, c.approx), c.expected)
        << U8(c.key) << " sorted " << c.sorted << " desc " << c.desc << " approx " << c.approx;
  }
}

TEST(DataCollection, SeekPartialCutsStringKeysButComparesWholeNumericKeys) {
  TColFixture f;
  f.Add(u"Kovac", u"1");
  f.Add(u"Kolar", u"2");
  f.Add(u"Novak", u"3");
  f.col->SetSorted(true);
  TBytes bookmark;
  // Both "Kolar" and "Kovac" begin with "Ko". The first in sorted order is "Kolar", which has ID 2
  // although it was added second.
  ASSERT_TRUE(f.col->Seek(u"Ko", {sfPartial}, bookmark));
  EXPECT_EQ(U8(ZtDataItemFromBookmark(bookmark)->GetID()), "2");
  // Without sfPartial the whole key must match, and no key is just "Ko".
  EXPECT_FALSE(f.col->Seek(u"Ko", {}, bookmark));

  TColFixture n;
  n.col->SetKeyDataType(ktInteger);
  n.Add(u"120", u"a");
  n.Add(u"12", u"b");
  n.col->SetSorted(true);
  // As a number 12 sorts before 120 and equals the sought key. The next check shows that 1 is not
  // taken as a prefix of 12 or 120.
  ASSERT_TRUE(n.col->Seek(u"12", {sfPartial}, bookmark));
  EXPECT_EQ(U8(ZtDataItemFromBookmark(bookmark)->GetID()), "b");
  EXPECT_FALSE(n.col->Seek(u"1", {sfPartial}, bookmark));
  // No key is 50, so sfApprox takes the next larger one, 120.
  ASSERT_TRUE(n.col->Seek(u"50", {sfApprox}, bookmark));
  EXPECT_EQ(U8(ZtDataItemFromBookmark(bookmark)->GetID()), "a");
}

// Walks through changes that could leave an ID index out of date: appending, exchanging, IDs
// changed without notice, removing, inserting at the front and clearing. Each step is followed by
// a lookup, so a stale answer shows at the step that caused it.
TEST(DataCollection, LookupsByIdFollowChangedIdsAndListOrder) {
  TColFixture f;
  TColItem* a = f.Add(u"a", u"1");
  TColItem* b = f.Add(u"b", u"2");
  TColItem* c = f.Add(u"c", u"2");
  EXPECT_EQ(f.col->GetItemFromMemory(u"2"), b);  // the first of equal IDs
  TColItem* d = f.Add(u"d", u"4");                // appended after the index was made
  EXPECT_EQ(f.col->GetItemFromMemory(u"4"), d);
  EXPECT_EQ(f.col->GetItemFromMemory(u"2"), b);
  // The order is now a, c, b. Both c and b have ID 2, so the first match changes from b to c.
  f.col->Exchange(1, 2);
  EXPECT_EQ(f.col->GetItemFromMemory(u"2"), c);
  // IDs that change behind the collection's back.
  c->SetId(u"3");
  EXPECT_EQ(f.col->GetItemFromMemory(u"2"), b);
  EXPECT_EQ(f.col->GetItemFromMemory(u"3"), c);
  a->SetId(u"9");
  EXPECT_EQ(f.col->GetItemFromMemory(u"1"), nullptr);
  EXPECT_EQ(f.col->GetDataItemIndexByOID(u"9"), 0);
  f.col->Remove(b);
  EXPECT_EQ(f.col->GetItemFromMemory(u"2"), nullptr);
  // ID 4 now occurs twice, at index 0 and on the older d, and the lookup has to return the one
  // nearer the front.
  f.col->InsertItem(0, NewObject<TColItem>(u"e", u"4"));
  EXPECT_EQ(f.col->GetDataItemIndexByOID(u"4"), 0);
  f.col->Clear();
  EXPECT_EQ(f.col->GetItemFromMemory(u"4"), nullptr);
}

TEST(DataCollection, SeekIdAndLookupsByIdFindExactIdsOnly) {
  TColFixture f;
  f.Add(u"x", u"0000000001");
  TColItem* second = f.Add(u"y", u"0000000002");
  TBytes bookmark;
  EXPECT_TRUE(f.col->SeekID(u"0000000002", bookmark));
  EXPECT_EQ(ZtDataItemFromBookmark(bookmark), second);
  EXPECT_EQ(f.col->GetDataItemIndexByOID(u"0000000002"), 1);
  // IDs are compared as text: "2" does not match "0000000002", although the numbers are equal.
  EXPECT_EQ(f.col->GetDataItemIndexByOID(u"2"), -1);
  EXPECT_EQ(f.col->GetItemFromMemory(u"0000000001"), f.col->GetItem(0));
  // "x" is a key of the first item and not an ID, so the lookup finds nothing.
  EXPECT_EQ(f.col->GetItemFromMemory(u"x"), nullptr);

  TZtParameters ids;
  // A parameter is put in beforehand to show that FillAllIDToParam appends: 1 kept plus 2 IDs
  // makes 3, and the first ID is at index 1.
  ids.NewFromDataType(dtInteger, u"kept");
  f.col->FillAllIDToParam(&ids);
  ASSERT_EQ(ids.Count(), 3);
  EXPECT_EQ(U8(ids.GetParam(1)->AsString()), "0000000001");
  EXPECT_EQ(ids.GetParam(2)->DataType(), dtString);
}

TEST(DataCollection, GroupsNumberRunsOfEqualGroupKeys) {
  TColFixture f;
  // A group number counts runs and not distinct keys: the last "A" follows a "B", so it gets 2 and
  // does not rejoin group 0.
  for (const char16_t* g : {u"A", u"A", u"B", u"A"}) f.Add(u"k")->GroupKeyValue = g;
  f.col->SetGrouped(true);
  std::vector<Integer> groups;
  for (Integer i = 0; i < f.col->Count(); ++i) groups.push_back(f.col->GetItem(i)->GroupID());
  EXPECT_EQ(groups, (std::vector<Integer>{0, 0, 1, 2}));
}

TEST(DataCollection, ExchangeAndMoveOnASortedCollection) {
  TColFixture f;
  TColListener l;
  f.Add(u"a", u"1");
  f.Add(u"b", u"2");
  f.col->SetSorted(true);
  // Connected after the items are added and sorted, so the count starts at zero for the calls
  // below.
  f.col->SetOnDataChange(MethodOf<&TColListener::Changed>(&l));
  // On a sorted list the exchange leaves the order as it was but still reports one change. Move,
  // tried next, neither changes the order nor reports anything.
  f.col->Exchange(0, 1);
  EXPECT_EQ(f.Ids(), "1,2");
  EXPECT_EQ(l.Changes, 1);
  f.col->Move(0, 1);
  EXPECT_EQ(f.Ids(), "1,2");
  EXPECT_EQ(l.Changes, 1);
  f.col->SetSorted(false);
  f.col->Move(0, 1);
  EXPECT_EQ(f.Ids(), "2,1");
  EXPECT_EQ(f.col->IndexOf(f.col->GetItem(1)), 1);
}

TEST(DataCollection, OwnedItemsAreFreedOnRemoveClearAndDestructionButNotWhenTheyMoveAway) {
  // Declared outside the block, like the listener, because the collections free their last items
  // when the block ends and still write to it.
  Integer destroyed = 0;
  TColListener l;
  TZtDataItem* moved;
  {
    TColFixture a, b;
    a.col->SetOnDeleteDataItem(MethodOf<&TColListener::ItemDeleted>(&l));
    a.col->SetOnDataChange(MethodOf<&TColListener::Changed>(&l));
    std::vector<TColItem*> items;
    for (int i = 0; i < 4; ++i) {
      items.push_back(NewObject<TColItem>(u"k", String(), &destroyed));
      a.col->AddItem(items.back());
    }
    l.Changes = 0;
    EXPECT_EQ(a.col->Remove(items[0]), 0);
    EXPECT_EQ(destroyed, 1);
    moved = items[1];
    // Moving an item to another collection hands over ownership: the counter stays at 1, and b
    // becomes responsible for freeing it.
    moved->SetCollection(b.intf.get());
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(b.col->Count(), 1);
    l.Deleted.clear();
    l.Changes = 0;
    a.col->Clear();
    EXPECT_EQ(destroyed, 3);
    // Clear works from the back, so the fourth item is reported before the third, and the change
    // event fires once per item.
    EXPECT_EQ(l.Deleted, (std::vector<TZtDataItem*>{items[3], items[2]}));
    EXPECT_EQ(l.Changes, 2);
    EXPECT_EQ(a.col->Remove(moved), -1);
  }
  // b went with the moved item.
  EXPECT_EQ(destroyed, 4);
}

TEST(DataCollection, AnItemDestroyedDirectlyLeavesItsCollection) {
  TColFixture f;
  TColItem* item = f.Add(u"a");
  f.Add(u"b");
  // Freeing an item directly must also take it out of the list, or the collection would keep a
  // dangling pointer that Keys() would follow.
  FreeObject(item);
  EXPECT_EQ(f.Keys(), "b");
}

TEST(DataCollection, KeyDataTypeAndOrderErrors) {
  TColFixture f;
  // The same refused type gives two different errors: invalid while there is no keys definition,
  // and "cannot be changed" once a definition decides the type.
  EXPECT_EQ(ErrorCodeOf([&] { f.col->SetKeyDataType(ktCurrency); }), ZtErrKeyDataTypeInvalid);
  EXPECT_EQ(f.col->KeyDataType(), ktString);
  f.col->SetKeysDefinition(botest::MakeKeys({{u"Name", u"Name", ktString}, {u"Code", u"Code", ktInteger}}).get());
  String message;
  EXPECT_EQ(ErrorCodeOf([&] { f.col->SetKeyDataType(ktCurrency); }, &message), ZtErrKeyDataTypeCannotBeChanged);
  EXPECT_EQ(U8(message), "KeyDataTypeCannotBeChanged");
  // Orders that name a key count from 1, so 2 picks "Code" and takes over its integer type. With
  // two keys, 3 is out of range.
  f.col->SetOrder(2);
  EXPECT_EQ(f.col->KeyDataType(), ktInteger);
  EXPECT_EQ(U8(f.col->OrderKeyName()), "Code");
  EXPECT_EQ(ErrorCodeOf([&] { f.col->SetOrder(3); }, &message), ZtErrDataCollectionInvalidOrder);
  EXPECT_EQ(U8(message), "DataCollectionInvalidOrder");
}

TEST(DataCollection, SortRefusesAnOrderWhoseKeyNameChanged) {
  TColFixture f;
  IPtr<IZtKeysDefinition> keys = botest::MakeKeys({{u"Name", u"Name", ktString}});
  f.col->SetKeysDefinition(keys.get());
  f.col->SetOrder(1);
  // This is a copy, so renaming it does not touch the definition; the list has to be cleared and
  // refilled for the new name to count.
  TZtBusinessKeyDescRecord renamed = keys->GetKeyDescriptions()->GetItem(0);
  renamed.SetName(u"Other");
  keys->GetKeyDescriptions()->Clear();
  keys->GetKeyDescriptions()->Add(renamed);
  String message;
  // The order number 1 is still in range, but the name behind it is no longer the one chosen in
  // SetOrder. The sort is refused and the collection stays unsorted.
  EXPECT_EQ(ErrorCodeOf([&] { f.col->SetSorted(true); }, &message), ZtErrDataCollectionInvalidOrder);
  EXPECT_EQ(U8(message), "DataCollectionInvalidOrderName");
  EXPECT_FALSE(f.col->Sorted());
}

TEST(DataCollection, ChangingTheOrderOfASortedCollectionIsAnInternalFaultWhenChecked) {
  TColFixture f;
  f.col->SetSorted(true);
  // Switched on after the sort, so the assertions below come from changing the order of a list
  // that is already sorted.
  f.col->SetCheckBeforeSort(true);
  EXPECT_NE(AssertionText([&] { f.col->SetDescendingOrder(true); }), u"(no assertion)");
  EXPECT_NE(AssertionText([&] { f.col->SortedSoftly(); }), u"(no assertion)");
}

TEST(DataCollection, GetItemOutsideTheListRaises3400) {
  TColFixture f;
  f.Add(u"a");
  EXPECT_EQ(ErrorCodeOf([&] { f.col->GetItem(1); }), ZtErrIndexOutOfBounds);
  EXPECT_EQ(ErrorCodeOf([&] { f.col->GetItem(-1); }), ZtErrIndexOutOfBounds);
}

// A collection that records the prefetch requests and the progress caption.
class TPrefetchCollection : public TZtDataCollection {
 public:
  // Holds the last request and not a sum of them, because DoPrefetch assigns the list.
  std::vector<TZtDataItem*> Requested;
  String Caption;
  bool Stopped = false;

 protected:
  // Answers yes for any position, so Prefetch goes on to DoPrefetch with the page it has worked
  // out.
  bool NeedPrefetch(Integer, TZtPrefetchDirection) override { return true; }
  void DoPrefetch(const std::vector<TZtDataItem*>& items) override { Requested = items; }
  void ProgressStart(StringView caption) override { Caption = String(caption); }
  void ProgressStop() override { Stopped = true; }
};

TEST(DataCollection, PrefetchCoversAPageInTheDirectionOfTravel) {
  IPtr<IZtDataCollection> intf(NewObject<TPrefetchCollection>());
  auto* col = dynamic_cast<TPrefetchCollection*>(intf.get());
  for (int i = 0; i < 100; ++i) col->AddItem(NewObject<TColItem>(u"k"));
  // Going backward the list starts at the position itself and runs down to 0, so position 10 gives
  // 11 items.
  col->Prefetch(10, PrefetchPrev);
  ASSERT_EQ(col->Requested.size(), 11u);
  EXPECT_EQ(col->Requested.front(), col->GetItem(10));
  EXPECT_EQ(col->Requested.back(), col->GetItem(0));
  // Going forward from 70 the page is cut off at the end of the list: 70 to 99 is 30 items. From 0
  // there is room for the full page of 60.
  col->Prefetch(70, PrefetchNext);
  ASSERT_EQ(col->Requested.size(), 30u);
  EXPECT_EQ(col->Requested.back(), col->GetItem(99));
  col->Prefetch(0, PrefetchNext);
  EXPECT_EQ(col->Requested.size(), 60u);
}

TEST(DataCollection, TheSortCaptionNamesTheKeyTitleWithoutASpace) {
  IPtr<IZtDataCollection> intf(NewObject<TPrefetchCollection>());
  auto* col = dynamic_cast<TPrefetchCollection*>(intf.get());
  col->SetKeyTitle(u"Názov");
  // The collection is empty, yet the sort still announces itself and stops its progress display.
  col->SetSorted(true);
  EXPECT_EQ(U8(col->Caption), "Radenie kolekcie...podľa kľúča: Názov");
  EXPECT_TRUE(col->Stopped);
}

TEST(DataCollection, LinksAreCalledAfterChangesAndOnceAfterAStopBracket) {
  TColFixture f;
  TColListener a, b;
  f.col->RegisterLink(MethodOf<&TColListener::Changed>(&a), true);
  f.col->RegisterLink(MethodOf<&TColListener::Changed>(&b), true);
  f.Add(u"x");
  EXPECT_EQ(a.Changes, 1);
  f.col->RegisterLink(MethodOf<&TColListener::Changed>(&b), false);
  // The brackets nest: the two adds inside stay silent after the first End, and the outer End
  // makes a single call for both.
  f.col->BeginStopNotifyLinks();
  f.col->BeginStopNotifyLinks();
  f.Add(u"y");
  f.Add(u"z");
  f.col->EndStopNotifyLinks();
  EXPECT_EQ(a.Changes, 1);
  f.col->EndStopNotifyLinks();
  EXPECT_EQ(a.Changes, 2);
  EXPECT_EQ(b.Changes, 1);
}

TEST(DataItemBookmark, OnlyEightBytesNameALiveItem) {
  TColFixture f;
  TColItem* item = f.Add(u"a");
  const TBytes bookmark = item->AsDataBookmark();
  ASSERT_EQ(bookmark.size(), 8u);
  EXPECT_EQ(ZtDataItemFromBookmark(bookmark), item);
  EXPECT_TRUE(f.col->Exists(bookmark));
  // Sizes on both sides of 8, and empty. The free function raises for each of them, while Exists
  // answers false without raising.
  for (size_t n : {0u, 7u, 9u}) {
    TBytes wrong(n, 1);
    try {
      ZtDataItemFromBookmark(wrong);
      ADD_FAILURE() << n;
    } catch (const EBookmark& e) {
      EXPECT_EQ(Msg(e), "Invalid bookmark");
    }
    EXPECT_FALSE(f.col->Exists(wrong));
  }
  TColItem other(u"free");
  EXPECT_FALSE(f.col->Exists(other.AsDataBookmark()));
  EXPECT_EQ(ZtDataItemFromBookmark(TBytes(8, 0)), nullptr);

  // The collection follows only its own items' addresses.
  TZtDataItem* got = nullptr;
  f.col->GetDataItemByBookmark(bookmark, got);
  EXPECT_EQ(got, item);
  for (const TBytes& foreign : {other.AsDataBookmark(), TBytes(8, 0x41), TBytes(8, 0)}) {
    // Set to a valid item before each call, so the null afterwards proves that the collection
    // wrote the result itself.
    got = item;
    f.col->GetDataItemByBookmark(foreign, got);
    EXPECT_EQ(got, nullptr);
  }
  EXPECT_THROW(f.col->GetDataItemByBookmark(TBytes(9, 1), got), EBookmark);
}

TEST(DataCollection, NotImplementedCursorOperations) {
  TColFixture f;
  EXPECT_THROW(f.col->CurrentItem(), ENotImplemented);
  EXPECT_THROW(f.col->MoveNext(), ENotImplemented);
  EXPECT_THROW(f.col->SetMaxCapacity(10), ENotImplemented);
}

}  // namespace
