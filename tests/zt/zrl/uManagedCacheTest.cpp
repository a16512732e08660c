// The managed cache: forgetting by count (least recently used), by age, by
// both, copying between caches and the rule object. Time comes from a
// hand-driven tick source so that ages are exact.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/uManagedCache.h"

namespace {

using namespace zt;

using TCache = TZtManagedCache<String, Integer>;
using ICache = IZtManagedCache<String, Integer>;

// A cache with a clock the test moves.
struct Clocked {
  UInt64 Now = 1000;
  IPtr<ICache> Make(Integer maxAge, Integer maxItems) {
    return IPtr<ICache>(NewObject<TCache>(maxAge, maxItems, nullptr, [this] { return Now; }));
  }
};

// The keys oldest first, as "A,B,C".
std::string Keys(ICache* cache) {
  IPtr<IZtManagedCacheInternal<String, Integer>> internal =
      IntfCast<IZtManagedCacheInternal<String, Integer>>(cache);
  std::string out;
  for (const auto& pair : internal->GetAllItems()) {
    if (!out.empty()) out += ',';
    out += rtl::StringToUtf8(pair.fFirst);
  }
  return out;
}

void AddAll(ICache* cache, std::initializer_list<const char16_t*> keys) {
  Integer value = 1;
  for (const char16_t* key : keys) cache->Add(key, value++);
}

TEST(ZtManagedCache, CountLimitForgetsTheLeastRecentlyUsed) {
  Clocked clock;
  auto cache = clock.Make(0, 2);
  AddAll(cache.get(), {u"A", u"B", u"C"});
  EXPECT_EQ(Keys(cache.get()), "B,C");  // A, the oldest, went

  cache->Clear();
  AddAll(cache.get(), {u"A", u"B"});
  Integer value = 0;
  ASSERT_TRUE(cache->Find(u"A", value));  // the hit refreshes A
  EXPECT_EQ(value, 1);
  cache->Add(u"C", 3);
  EXPECT_EQ(Keys(cache.get()), "A,C");  // B was the least recently used

  // A miss leaves the value alone.
  value = 77;
  EXPECT_FALSE(cache->Find(u"B", value));
  EXPECT_EQ(value, 77);
}

TEST(ZtManagedCache, CountLimitZeroKeepsNothing) {
  Clocked clock;
  auto cache = clock.Make(0, 0);
  cache->Add(u"A", 1);
  EXPECT_EQ(cache->GetCount(), 0);
  Integer value = 0;
  EXPECT_FALSE(cache->Find(u"A", value));
}

TEST(ZtManagedCache, AgeLimitForgetsOnTheNextLookup) {
  Clocked clock;
  auto cache = clock.Make(100, -1);
  cache->Add(u"old", 1);
  clock.Now += 60;
  cache->Add(u"young", 2);
  clock.Now += 50;                  // old: 110 ms, young: 50 ms
  EXPECT_EQ(cache->GetCount(), 2);  // nothing is forgotten between calls
  Integer value = 0;
  EXPECT_FALSE(cache->Find(u"old", value));
  EXPECT_EQ(cache->GetCount(), 1);
  EXPECT_TRUE(cache->Find(u"young", value));
  EXPECT_EQ(value, 2);
  // Lookups do not refresh under an age limit: young expires on time.
  clock.Now += 51;  // young: 101 ms
  EXPECT_FALSE(cache->Find(u"young", value));
  EXPECT_EQ(cache->GetCount(), 0);
}

TEST(ZtManagedCache, AgeExactlyAtTheLimitIsKept) {
  Clocked clock;
  auto cache = clock.Make(100, -1);
  cache->Add(u"A", 1);
  clock.Now += 100;
  Integer value = 0;
  EXPECT_TRUE(cache->Find(u"A", value));
  clock.Now += 1;
  EXPECT_FALSE(cache->Find(u"A", value));
}

TEST(ZtManagedCache, ReplacingAValueKeepsItsPlaceAndAge) {
  Clocked clock;
  auto cache = clock.Make(100, -1);
  cache->Add(u"A", 1);
  clock.Now += 60;
  cache->Add(u"B", 2);
  cache->Add(u"A", 10);  // in place: A stays the oldest, with its first time
  EXPECT_EQ(Keys(cache.get()), "A,B");
  clock.Now += 50;  // A is 110 ms old
  Integer value = 0;
  EXPECT_FALSE(cache->Find(u"A", value));
  EXPECT_TRUE(cache->Find(u"B", value));
}

TEST(ZtManagedCache, BothLimitsExpireByAgeThenTrimByInsertionOrder) {
  Clocked clock;
  auto cache = clock.Make(100, 2);
  AddAll(cache.get(), {u"A", u"B"});
  Integer value = 0;
  ASSERT_TRUE(cache->Find(u"A", value));  // no refresh with an age limit
  cache->Add(u"C", 3);
  EXPECT_EQ(Keys(cache.get()), "B,C");
  clock.Now += 101;
  cache->Add(u"D", 4);  // B and C expired
  EXPECT_EQ(Keys(cache.get()), "D");
}

TEST(ZtManagedCache, NegativeAgeWithCountLimitIsFirstInFirstOut) {
  Clocked clock;
  auto cache = clock.Make(-5, 2);
  AddAll(cache.get(), {u"A", u"B"});
  Integer value = 0;
  ASSERT_TRUE(cache->Find(u"A", value));  // hits do not move entries
  cache->Add(u"C", 3);
  EXPECT_EQ(Keys(cache.get()), "B,C");
}

TEST(ZtManagedCache, FindingTheNewestEntryDoesNotRecreateIt) {
  Clocked clock;
  auto cache = clock.Make(0, 5);
  cache->Add(u"A", 1);
  TZtManagedCacheForgetWhen* rule = cache->GetForgetWhen();
  cache->Add(u"B", 2);
  clock.Now += 500;
  Integer value = 0;
  ASSERT_TRUE(cache->Find(u"B", value));
  // Switching to an age limit shows B still carries its first time.
  rule->SetAgeGreater(400);
  EXPECT_FALSE(cache->Find(u"B", value));
}

TEST(ZtManagedCache, AssignCopiesOldestFirstUnderItsOwnRule) {
  Clocked clock;
  auto source = clock.Make(0, -1);
  AddAll(source.get(), {u"A", u"B", u"C", u"D", u"E"});
  auto target = clock.Make(0, 3);
  target->Add(u"X", 99);
  target->Assign(source.get());
  EXPECT_EQ(Keys(target.get()), "C,D,E");
  EXPECT_EQ(target->GetForgetWhen()->MaxItems(), 3);  // the rule is not copied
  Integer value = 0;
  EXPECT_TRUE(target->Find(u"E", value));
  EXPECT_EQ(value, 5);
}

// An interface that answers IZtManagedCache but not its internal side.
class TFakeCache : public TInterfacedObject, public virtual ICache {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, ICache)
  void Assign(ICache*) override {}
  void Clear() override {}
  void Add(const String&, const Integer&) override {}
  bool Find(const String&, Integer&) override { return false; }
  TZtManagedCacheForgetWhen* GetForgetWhen() override { return nullptr; }
  void SetForgetWhen(const TZtManagedCacheForgetWhen*) override {}
  void Remove(const String&) override {}
  Integer GetCount() override { return 0; }
};

TEST(ZtManagedCache, AssignFromAForeignCacheRaisesAfterClearing) {
  Clocked clock;
  auto target = clock.Make(0, -1);
  target->Add(u"A", 1);
  IPtr<ICache> foreign(NewObject<TFakeCache>());
  EXPECT_THROW(target->Assign(foreign.get()), EIntfCastError);
  EXPECT_EQ(target->GetCount(), 0);
}

TEST(ZtManagedCache, RemoveRelinksEveryPosition) {
  struct Case {
    const char16_t* Removed;
    const char* Left;
  };
  const Case cases[] = {
      {u"A", "B,C"},    // the oldest
      {u"B", "A,C"},    // the middle
      {u"C", "A,B"},    // the newest
      {u"Z", "A,B,C"},  // absent
  };
  for (const auto& c : cases) {
    Clocked clock;
    auto cache = clock.Make(0, -1);
    AddAll(cache.get(), {u"A", u"B", u"C"});
    cache->Remove(c.Removed);
    EXPECT_EQ(Keys(cache.get()), c.Left) << rtl::StringToUtf8(c.Removed);
    cache->Add(u"D", 4);  // the chain's ends still right
    EXPECT_EQ(Keys(cache.get()), std::string(c.Left) + ",D");
  }
}

TEST(ZtManagedCache, TheRuleObject) {
  TZtManagedCacheForgetWhen rule(100, 5);
  EXPECT_FALSE(rule.Unlimited());
  EXPECT_FALSE(rule.IsOutdated(100));
  EXPECT_TRUE(rule.IsOutdated(101));
  EXPECT_TRUE(rule.IsOutdated(UInt64(1) << 40));  // compared as 64 bits
  EXPECT_FALSE(rule.IsOverloaded(5));
  EXPECT_TRUE(rule.IsOverloaded(6));
  TZtManagedCacheForgetWhen none(0, -1);
  EXPECT_TRUE(none.Unlimited());
  EXPECT_FALSE(none.IsOutdated(~UInt64(0)));
  EXPECT_FALSE(none.IsOverloaded(1 << 30));

  Clocked clock;
  auto cache = clock.Make(0, 2);
  cache->SetForgetWhen(nullptr);  // ignored
  EXPECT_EQ(cache->GetForgetWhen()->MaxItems(), 2);
  cache->SetForgetWhen(&rule);
  EXPECT_EQ(cache->GetForgetWhen()->AgeGreater(), 100);
  EXPECT_EQ(cache->GetForgetWhen()->MaxItems(), 5);
  EXPECT_NE(cache->GetForgetWhen(), &rule);  // copied, not shared
}

TEST(ZtManagedCache, InterfaceValuesAreReleasedWhenForgotten) {
  struct TCounted : TInterfacedObject {};
  TCounted* object = NewObject<TCounted>();
  IPtr<IInterface> held(object);
  IPtr<IZtManagedCache<Integer, IPtr<IInterface>>> cache(
      NewObject<TZtManagedCache<Integer, IPtr<IInterface>>>(0, 1));
  cache->Add(1, held);
  EXPECT_EQ(object->RefCount(), 2);
  cache->Add(2, nullptr);  // 1 is forgotten
  EXPECT_EQ(object->RefCount(), 1);
}

}  // namespace
