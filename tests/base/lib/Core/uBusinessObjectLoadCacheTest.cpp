/*
 * Checks an object cache that answers repeated loads with the same instance, first on the bare
 * cache and then through its interfaces. A stub object space counts the loads that reach it, so a
 * hit shows as an unchanged Loads and a miss as one more. What the cache lacks it has the
 * connected space load, and beyond 10000 entries it drops the one unused for longest. A space must
 * therefore be connected before the first load.
 */
#include "base/lib/Core/uBusinessObjectLoadCache.h"

#include <gtest/gtest.h>

#include <map>

#include "BusinessObjectStubs.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iZRLGuids.h"

namespace {

using namespace zt;

const TGUID kCachedFirm = TGUID::Parse("{5D2C9A61-7E3B-4F10-A8C4-9B0E1D2F3A4B}");
const TGUID kCard = TGUID::Parse("{9A0B1C2D-3E4F-4051-8263-748596A7B8C9}");

class TObject_ : public botest::TStubBusinessObject {
 public:
  explicit TObject_(String oid) : OID(std::move(oid)) {}
  String GetOID() override { return OID; }
  String OID;
};

// Loads a new object per call, except for ids it is told have none.
class TCacheSpace : public botest::TStubObjectSpace {
 public:
  IPtr<IZtBusinessObject> Load(const TGUID& clsid, StringView oid, bool callTest,
                               TZtSupportsBOCaching caching) override {
    // Counted before the failure and the null result, so loads that bring no object count as well.
    ++Loads;
    LastTest = callTest;
    LastCaching = caching;
    LastClass = clsid;
    if (Fail) throw Exception(u"load failed");
    if (String(oid) == u"missing") return nullptr;
    return IPtr<IZtBusinessObject>(NewObject<TObject_>(String(oid)));
  }
  Integer Loads = 0;
  bool LastTest = false;
  bool Fail = false;
  TZtSupportsBOCaching LastCaching = sbocDisable;
  TGUID LastClass;
};

struct TFixture {
  // Members are destroyed in reverse order, so the cache goes first, while the fixture still holds
  // its reference to the space.
  IPtr<TCacheSpace> space = NewObject<TCacheSpace>();
  TZtBusinessObjectCache cache;
  TFixture() { cache.ConnectToObjectSpace(space.get()); }
  IPtr<IZtBusinessObject> Load(const TGUID& clsid, StringView oid) { return cache.LoadBusinessObject(clsid, oid, true); }
};

String Oid(Integer i) { return rtl::Utf8ToString(std::to_string(i)); }

TEST(BusinessObjectCache, ASecondRequestGetsTheSameInstance) {
  TFixture f;
  IPtr<IZtBusinessObject> first = f.Load(kCachedFirm, u"0000000101");
  EXPECT_EQ(f.space->Loads, 1);
  EXPECT_TRUE(f.space->LastTest);
  EXPECT_EQ(f.space->LastCaching, sbocEnable);
  EXPECT_EQ(f.Load(kCachedFirm, u"0000000101").get(), first.get());
  EXPECT_EQ(f.space->Loads, 1);
  // Another class, the same id: another entry; ids differing in case too.
  EXPECT_NE(f.Load(kCard, u"0000000101").get(), first.get());
  EXPECT_EQ(f.space->LastClass, kCard);
  f.Load(kCachedFirm, u"00000001AB");
  f.Load(kCachedFirm, u"00000001ab");
  // One load each for firm 101, card 101, AB and ab; the repeated request for firm 101 added none.
  EXPECT_EQ(f.space->Loads, 4);
  EXPECT_EQ(f.cache.Count(), 4);
  // The key is the packed class id followed by the object id in its own case, which keeps the
  // entries above apart.
  EXPECT_EQ(TZtBusinessObjectCache::KeyOf(kCachedFirm, u"X"), ZRLGuid::Pack(kCachedFirm) + u"X");
}

TEST(BusinessObjectCache, AStaleObjectIsLoadedAgain) {
  TFixture f;
  IPtr<IZtBusinessObject> first = f.Load(kCachedFirm, u"A");
  dynamic_cast<TObject_*>(first.get())->OID = u"B";  // it now stands for another id
  // Key A still finds the entry, but its GetOID now answers B, so the cache must not hand it out.
  IPtr<IZtBusinessObject> again = f.Load(kCachedFirm, u"A");
  EXPECT_NE(again.get(), first.get());
  EXPECT_EQ(f.space->Loads, 2);
  EXPECT_EQ(f.Load(kCachedFirm, u"A").get(), again.get());  // cached under the same key
  // The new object took the place of the stale one; a second entry would make this 2.
  EXPECT_EQ(f.cache.Count(), 1);
}

TEST(BusinessObjectCache, NothingLoadedIsNotCached) {
  TFixture f;
  EXPECT_FALSE(f.Load(kCachedFirm, u"missing"));
  EXPECT_FALSE(f.Load(kCachedFirm, u"missing"));
  // A null result leaves no entry behind, so the second request asks the space again.
  EXPECT_EQ(f.space->Loads, 2);
  EXPECT_EQ(f.cache.Count(), 0);
  f.Load(kCachedFirm, u"A");
  f.space->Fail = true;
  EXPECT_THROW(f.Load(kCachedFirm, u"B"), Exception);
  // The exception reaches the caller and B leaves no entry; only A is held.
  EXPECT_EQ(f.cache.Count(), 1);
  EXPECT_TRUE(f.Load(kCachedFirm, u"A"));  // a hit needs no object space

  TZtBusinessObjectCache unconnected;
  EXPECT_THROW(unconnected.LoadBusinessObject(kCachedFirm, u"A", false), EAssertionFailed);
}

TEST(BusinessObjectCache, TheLeastRecentlyUsedOf10000Goes) {
  TFixture f;
  IPtr<IZtBusinessObject> first = f.Load(kCachedFirm, Oid(0));
  IPtr<IZtBusinessObject> second = f.Load(kCachedFirm, Oid(1));
  // Ids 0 and 1 are in already, so the loop fills the cache exactly to its limit. The extra
  // request at 5000 is a hit: it adds no load but makes 1 newer than 5000, which leaves 0 as the
  // oldest.
  for (Integer i = 2; i < ZtBusinessObjectCacheMaxItems; ++i) {
    f.Load(kCachedFirm, Oid(i));
    if (i == 5000) f.Load(kCachedFirm, Oid(1));  // used again in between
  }
  EXPECT_EQ(f.cache.Count(), 10000);
  EXPECT_EQ(f.space->Loads, 10000);
  f.Load(kCachedFirm, Oid(10000));  // the 10001st
  EXPECT_EQ(f.cache.Count(), 10000);
  // Asked before id 0, because loading 0 again pushes out one more entry.
  EXPECT_EQ(f.Load(kCachedFirm, Oid(1)).get(), second.get());
  EXPECT_EQ(f.space->Loads, 10001);
  EXPECT_NE(f.Load(kCachedFirm, Oid(0)).get(), first.get());  // was dropped: loaded anew
  EXPECT_EQ(f.space->Loads, 10002);
}

TEST(BusinessObjectCache, AssignTakesTheSourceEntriesInTheirOrder) {
  TFixture source, target;
  IPtr<IZtBusinessObject> a = source.Load(kCachedFirm, u"A");
  IPtr<IZtBusinessObject> b = source.Load(kCachedFirm, u"B");
  source.Load(kCachedFirm, u"A");  // A is now the newest
  target.Load(kCard, u"X");
  target.cache.Assign(&source.cache);
  EXPECT_EQ(target.cache.Count(), 2);
  // Assign takes over entries, not the connection: a miss in the target still goes to its own
  // space.
  EXPECT_EQ(target.cache.ObjectSpace().get(), static_cast<IZtObjectSpace*>(target.space.get()));
  EXPECT_EQ(target.Load(kCachedFirm, u"B").get(), b.get());
  EXPECT_EQ(target.space->Loads, 1);  // only X was ever loaded by the target
  target.Load(kCard, u"X");
  EXPECT_EQ(target.space->Loads, 2);  // X went with the assignment

  // The order: fill up to the limit, then the oldest (A, untouched since the
  // assignment) goes first, while B (used above) stays.
  for (Integer i = 0; i < ZtBusinessObjectCacheMaxItems - 2; ++i) target.Load(kCard, Oid(i));
  EXPECT_EQ(target.Load(kCachedFirm, u"B").get(), b.get());
  EXPECT_NE(target.Load(kCachedFirm, u"A").get(), a.get());

  target.cache.Assign(&target.cache);  // itself: kept
  EXPECT_EQ(target.cache.Count(), 10000);
}

TEST(BusinessObjectLoadCache, InterfacesAndOwnership) {
  IPtr<TCacheSpace> space = NewObject<TCacheSpace>();
  IPtr<IZtBusinessObjectLoadCache> cache = TZtBusinessObjectLoadCache::New();
  // Both interfaces are queried from the same cache object, so the space set through one is seen
  // through the other.
  IntfCast<IZtObjectSpaceInjection>(cache)->SetObjectSpace(space.get());
  EXPECT_EQ(IntfCast<IZtObtainObjectSpace>(cache)->GetObjectSpace().get(),
            static_cast<IZtObjectSpace*>(space.get()));

  IPtr<IZtBusinessObject> object = cache->LoadBusinessObject(kCachedFirm, u"A", false);
  EXPECT_FALSE(space->LastTest);
  EXPECT_EQ(cache->LoadBusinessObject(kCachedFirm, u"A", false).get(), object.get());

  // A query by the shared identifier answers the internal services.
  IPtr<IZtBusinessObjectLoadCacheInternalServices> services =
      IntfCast<IZtBusinessObjectLoadCacheInternalServices>(cache);
  EXPECT_EQ(services->GetBusinessObjectCache()->Count(), 1);
  TZtBusinessObjectCache other;
  services->AssignBusinessObjectLoadCache(nullptr);  // nothing
  EXPECT_EQ(services->GetBusinessObjectCache()->Count(), 1);
  // The assigned cache is empty, so taking over its entries empties this one.
  services->AssignBusinessObjectLoadCache(&other);
  EXPECT_EQ(services->GetBusinessObjectCache()->Count(), 0);

  cache->LoadBusinessObject(kCachedFirm, u"B", false);
  cache->ClearLoadedBusinessObjects();
  EXPECT_EQ(services->GetBusinessObjectCache()->Count(), 0);

  // Destroying the load cache releases the cached objects and the space.
  cache->LoadBusinessObject(kCachedFirm, u"C", false);
  // Taken while the cache still holds the space. Both services and cache refer to the same object,
  // so both must be released before it is destroyed; the drop by one is its own reference.
  const Integer before = space->RefCount();
  services = nullptr;
  cache = nullptr;
  EXPECT_EQ(space->RefCount(), before - 1);
}

}  // namespace
