/*
 * Drives a navigator over a small collection and checks its status, position and current item
 * after moves, deletes, sorts and bookmark jumps. TNavFixture fills a TNavCollection with numbered
 * items and connects the navigator to it, so changes made directly to the collection reach the
 * navigator as well. The collection notes the prefetch requests that position changes cause.
 * NavErrorCode reduces a raised ZtError to its number for the error cases.
 */
#include "base/lib/Core/uDataCollectionNavigators.h"

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "zt/zrl/uError.h"

namespace {

using namespace zt;

class TNavItem : public TZtDataItem {
 public:
  // Key and ID are separate texts, so a test can tell which of the two an operation looks up.
  TNavItem(String key, String id) : fKey(std::move(key)), fId(std::move(id)) {}
  String GetKey() override { return fKey; }
  String GetID() override { return fId; }
  void GetFieldValues(TZtParameters*) override {}
  void SetFieldValues(TZtParameters*) override {}
  void Refresh() override {}
  void Save() override {}
  void Delete() override {}

 private:
  String fKey;
  String fId;
};

// A collection that records the prefetch requests the navigator makes.
class TNavCollection : public TZtDataCollection {
 public:
  std::vector<std::pair<Integer, TZtPrefetchDirection>> Requests;

 protected:
  bool NeedPrefetch(Integer item, TZtPrefetchDirection direction) override {
    // Records the request and then declines it, so no page is loaded and the list holds just the
    // positions and directions asked for.
    Requests.emplace_back(item, direction);
    return false;
  }
};

struct TNavFixture {
  TNavCollection* col = NewObject<TNavCollection>();
  IPtr<IZtDataCollection> colIntf{col};
  // Declared last and therefore destroyed first: the navigator goes while colIntf still holds the
  // collection it is linked to.
  IPtr<IZtDataCollectionNavigator> nav{NewObject<TZtDataCollectionNavigator>()};

  // Item n has the key "k" plus n and the ID "id" plus n, so with the default count position 3
  // holds k3 and id3. A count of 0 gives an empty but connected collection.
  explicit TNavFixture(Integer count = 5) {
    for (Integer i = 0; i < count; ++i) {
      const String n = rtl::Utf8ToString(std::to_string(i));
      col->AddItem(NewObject<TNavItem>(u"k" + n, u"id" + n));
    }
    nav->SetCollection(colIntf);
  }
  String CurrentId() {
    TZtDataItem* item = nav->GetCurrentItem();
    // The text "nil" stands for no current item, so a comparison fails readably where a null
    // pointer would crash.
    return item ? item->GetID() : String(u"nil");
  }
};

// Returns -1 when no ZtError is raised; exceptions of other types pass through.
Integer NavErrorCode(const std::function<void()>& f) {
  try {
    f();
  } catch (const ZtError& e) {
    return e.ErrorCode();
  }
  return -1;
}

TEST(Navigator, MovingPastTheEdgesAndBack) {
  TNavFixture f;
  EXPECT_EQ(f.nav->GetStatus(), nsBrowse);
  EXPECT_EQ(U8(f.CurrentId()), "id0");
  // One step before the first item is a state of its own: the status is nsBOF and there is no
  // current item, and one step forward leads back to id0.
  f.nav->Move(-1);
  EXPECT_EQ(f.nav->GetStatus(), nsBOF);
  EXPECT_EQ(f.nav->GetCurrentItem(), nullptr);
  f.nav->MoveNext();
  EXPECT_EQ(f.nav->GetStatus(), nsBrowse);
  EXPECT_EQ(U8(f.CurrentId()), "id0");
  // A move beyond the end stops at nsEOF however far it would go, so a single step back lands on
  // the last item, id4.
  f.nav->Move(10);
  EXPECT_EQ(f.nav->GetStatus(), nsEOF);
  f.nav->Move(-1);
  EXPECT_EQ(U8(f.CurrentId()), "id4");
  f.nav->MoveToNavigatorCountIncOne();
  EXPECT_TRUE(f.nav->IsEOF());
  f.nav->MoveToBOF();
  EXPECT_TRUE(f.nav->IsBOF());
  vcl::TGetResult result = vcl::grOK;
  f.nav->MoveFirst();
  f.nav->MovePrevAndGetResult(result);
  EXPECT_EQ(result, vcl::grBOF);
}

TEST(Navigator, SettingCurrentRequestsAPrefetchInTheDirectionOfTravel) {
  TNavFixture f;
  // Drops whatever connecting the collection requested, so the indexes below count from the first
  // SetCurrent.
  f.col->Requests.clear();
  // The position was 0, so going to 2 is forward travel. Going from 4 to 1 later is backward.
  f.nav->SetCurrent(2);
  f.nav->SetCurrent(4);  // the last position: backward
  f.nav->SetCurrent(1);
  f.nav->SetCurrent(1);  // unchanged, no pending status change: nothing
  ASSERT_EQ(f.col->Requests.size(), 3u);
  EXPECT_EQ(f.col->Requests[0], std::make_pair(2, PrefetchNext));
  EXPECT_EQ(f.col->Requests[1], std::make_pair(4, PrefetchPrev));
  EXPECT_EQ(f.col->Requests[2], std::make_pair(1, PrefetchPrev));
  // After a status change the same position is applied again.
  f.nav->Move(-5);
  f.nav->SetCurrent(1);
  EXPECT_EQ(f.col->Requests.size(), 4u);
  f.nav->MoveFirstBeforeClose();
  EXPECT_EQ(f.col->Requests.size(), 4u);
  // Positions run from 0 to 4, so 5 raises an error, unlike Move, which ends at nsEOF.
  EXPECT_EQ(NavErrorCode([&] { f.nav->SetCurrent(5); }), ZtErrIndexOutOfBounds);
}

TEST(Navigator, DeletingTheBookmarkItemTakesTheItemNowAtThePosition) {
  TNavFixture f;
  f.nav->SetCurrent(4);
  // The last item goes, so position 4 no longer exists and the navigator steps back to 3.
  f.col->Delete(4);
  EXPECT_EQ(f.nav->GetStatus(), nsBrowse);
  EXPECT_EQ(f.nav->GetCurrent(), 3);
  EXPECT_EQ(U8(f.CurrentId()), "id3");
  f.nav->SetCurrent(1);
  // Position 1 still exists after this delete, and the item that moved up into it, id2, becomes
  // the current one.
  f.col->Delete(1);
  EXPECT_EQ(U8(f.CurrentId()), "id2");
}

TEST(Navigator, SortingKeepsTheBookmarkItemAndMovesThePosition) {
  TNavFixture f;
  f.nav->SetCurrent(1);
  f.col->SetDescendingOrder(true);
  f.col->SetSorted(true);
  EXPECT_EQ(U8(f.CurrentId()), "id1");
  // In descending order the keys are k4 k3 k2 k1 k0, so id1 moved from position 1 to 3 and the
  // navigator followed it.
  EXPECT_EQ(f.nav->GetCurrent(), 3);
}

TEST(Navigator, OnSynchronizeReplacesTheRepositioning) {
  TNavFixture f;
  struct TListener {
    Integer Calls = 0;
    void Sync(TObject*) { ++Calls; }
  } listener;
  f.nav->SetOnSynchronize(MethodOf<&TListener::Sync>(&listener));
  f.nav->SetCurrent(1);
  // The current item moves to position 3, but the navigator stays at 1, because with a handler set
  // it calls the handler and does not follow the item.
  f.col->Move(1, 3);
  EXPECT_EQ(listener.Calls, 1);
  EXPECT_EQ(f.nav->GetCurrent(), 1);
}

TEST(Navigator, ChangesAtBofAreIgnored) {
  TNavFixture f;
  f.nav->Move(-1);
  // With no current item there is nothing to follow, so the delete must not bring the navigator
  // back into the list.
  f.col->Delete(0);
  EXPECT_EQ(f.nav->GetStatus(), nsBOF);
}

TEST(Navigator, BookmarksAndIds) {
  TNavFixture f;
  TZtDataItem* third = f.col->GetItem(2);
  Integer recNo = -1;
  f.nav->GotoBookmark(third->AsDataBookmark(), recNo);
  EXPECT_EQ(recNo, 2);
  EXPECT_EQ(f.nav->GetBookmarkBytes(), third->AsDataBookmark());
  // A wrong length is a malformed bookmark and raises EBookmark. A well-formed one of an item
  // outside the collection raises ZtErrBookmarkNotFound.
  EXPECT_THROW(f.nav->SetBookmarkBytes(TBytes(7, 0)), EBookmark);
  TNavItem stranger(u"x", u"x");
  EXPECT_EQ(NavErrorCode([&] { f.nav->SetBookmark(&stranger); }), ZtErrBookmarkNotFound);
  EXPECT_EQ(NavErrorCode([&] { f.nav->SetBookmarkBytes(stranger.AsDataBookmark()); }), ZtErrBookmarkNotFound);

  recNo = 99;
  // The call goes to the position before the item with the given ID. For id0 that would be -1, so
  // it returns false with recNo -1; for id2 it is 1.
  EXPECT_FALSE(f.nav->InternalFirstGotoID(recNo, u"id0"));
  EXPECT_EQ(recNo, -1);
  EXPECT_TRUE(f.nav->InternalFirstGotoID(recNo, u"id2"));
  EXPECT_EQ(recNo, 1);
  EXPECT_EQ(f.nav->GetCurrent(), 1);
  recNo = 99;
  EXPECT_FALSE(f.nav->InternalFirstGotoID(recNo, u"none"));
  // An unknown ID leaves recNo untouched, which tells it apart from the -1 for the first item.
  EXPECT_EQ(recNo, 99);
  f.nav->SetPositionToID(recNo, u"id4");
  EXPECT_EQ(recNo, 4);
  EXPECT_EQ(U8(f.CurrentId()), "id4");

  // SetChanged looks the item up by key, not by ID.
  f.nav->SetChanged(u"id3");
  EXPECT_FALSE(f.col->GetItem(3)->Selected());
  f.nav->SetChanged(u"k3");
  EXPECT_TRUE(f.col->GetItem(3)->Selected());
}

TEST(Navigator, EveryGuardedOperationWithoutCollectionRaises3403) {
  IPtr<IZtDataCollectionNavigator> nav(NewObject<TZtDataCollectionNavigator>());
  // Captured by reference in one of the operations below, so it has to live as long as the list of
  // them.
  Integer recNo = 0;
  const std::vector<std::function<void()>> ops = {
      [&] { nav->Refresh(); },          [&] { nav->Resync(); },
      [&] { nav->SetCurrent(0); },      [&] { nav->SetBookmark(nullptr); },
      [&] { nav->GetCurrentItem(); },   [&] { nav->Move(1); },
      [&] { nav->MoveFirst(); },        [&] { nav->InternalFirstGotoID(recNo, u"x"); },
      [&] { nav->SetChanged(u"x"); },   [&] { nav->GetCount(); },
  };
  for (size_t i = 0; i < ops.size(); ++i) EXPECT_EQ(NavErrorCode(ops[i]), ZtErrDataCollectionNotConnected) << i;
}

TEST(Navigator, AnEmptyCollectionIsBofAndEof) {
  TNavFixture f(0);
  EXPECT_EQ(f.nav->GetStatus(), nsBOF);
  // With no items both ends hold at once, while GetStatus has to choose one and reports nsBOF,
  // even after MoveFirst.
  EXPECT_TRUE(f.nav->IsBOF());
  EXPECT_TRUE(f.nav->IsEOF());
  EXPECT_EQ(f.nav->GetCurrentItem(), nullptr);
  EXPECT_TRUE(f.nav->GetBookmarkBytes().empty());
  f.nav->MoveFirst();
  EXPECT_EQ(f.nav->GetStatus(), nsBOF);
  EXPECT_THROW(f.nav->FindInSort(u"x"), ENotImplemented);
}

TEST(Navigator, ReleasingTheNavigatorUnregistersItsLink) {
  TNavFixture f;
  f.nav = nullptr;
  f.col->Delete(0);  // would call a dead navigator if still linked
  EXPECT_EQ(f.col->Count(), 4);
}

}  // namespace
