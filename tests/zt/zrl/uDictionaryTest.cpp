/*
 * Checks the generic dictionary and its case-insensitive variant, both created by factories and
 * used through the same interface. Contents copies a dictionary into a sorted std::map, so that
 * results can be compared whatever order the enumeration has. The central test makes the same
 * random changes to a dictionary and a reference map and compares them as it goes. The others fix
 * the behaviour at the edges: absent keys, growth from nothing, enumerators that outlive or outrun
 * their dictionary, the choice of equality, and the release of interface values.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "platform/rtl/RtlConvert.h"
#include "zt/zrl/iGenericsSpecializedCollectionsFactory.h"

namespace {

using namespace zt;

// Besides copying, this checks the enumeration itself: emplace reports a key that comes twice, and
// the number of pairs must equal GetCount.
template <class K, class V>
std::map<K, V> Contents(IZtDictionary<K, V>* d) {
  std::map<K, V> m;
  auto e = d->GetEnumerator();
  while (e->MoveNext()) {
    auto pair = e->Current();
    EXPECT_TRUE(m.emplace(pair.Key, pair.Value).second) << "a key enumerated twice";
  }
  EXPECT_EQ(Integer(m.size()), d->GetCount());
  return m;
}

TEST(ZtDictionary, OperationsAndTheirErrors) {
  auto d = CFxDictionaryFactory<String, Integer>::New(nullptr, 0);
  d->Add(u"one", 1);
  d->Add(u"two", 2);
  try {
    d->Add(u"one", 9);
    ADD_FAILURE() << "a duplicate key was added";
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), u"Duplicates not allowed");
  }
  // The refused Add must leave the stored value alone: 1, not 9.
  EXPECT_EQ(d->GetItem(u"one"), 1);
  // "ONE" shows that the default equality of strings respects case. SetItem only replaces the
  // value of a present key; AddOrSetValue is the one that may insert.
  for (auto op : std::initializer_list<std::function<void()>>{[&] { d->GetItem(u"ONE"); },
                                                                [&] { d->SetItem(u"three", 3); }}) {
    try {
      op();
      ADD_FAILURE() << "an absent key was found";
    } catch (const EListError& e) {
      EXPECT_EQ(e.Message(), u"Item not found");
    }
  }
  EXPECT_EQ(Contents(d.get()), (std::map<String, Integer>{{u"one", 1}, {u"two", 2}}));

  // Starts at 42 to show that a failed lookup still writes the variable and resets it to the
  // default value.
  Integer value = 42;
  EXPECT_FALSE(d->TryGetValue(u"three", value));
  EXPECT_EQ(value, 0);
  EXPECT_TRUE(d->TryGetValue(u"two", value));
  EXPECT_EQ(value, 2);
  d->SetItem(u"two", 22);
  d->AddOrSetValue(u"two", 20);
  d->AddOrSetValue(u"three", 3);
  // The value of "two" went from 2 to 22 to 20, so finding 22 would mean that a replaced value was
  // left in the table.
  EXPECT_TRUE(d->ContainsValue(20));
  EXPECT_FALSE(d->ContainsValue(22));

  // Extracting an absent key does not throw: the pair holds the requested key and a default value,
  // so the result alone cannot tell absent from a stored 0.
  auto absent = d->ExtractPair(u"four");
  EXPECT_EQ(absent.Key, u"four");
  EXPECT_EQ(absent.Value, 0);
  auto two = d->ExtractPair(u"two");
  EXPECT_EQ(two.Key, u"two");
  EXPECT_EQ(two.Value, 20);
  d->Remove(u"nothing");  // silently
  d->Remove(u"one");
  EXPECT_EQ(Contents(d.get()), (std::map<String, Integer>{{u"three", 3}}));
  d->Clear();
  EXPECT_EQ(d->GetCount(), 0);
  EXPECT_FALSE(d->ContainsKey(u"three"));
  d->Add(u"again", 1);  // usable after Clear
  EXPECT_TRUE(d->ContainsKey(u"again"));
  // A dictionary of String and Integer answers to the interface id of one with other type
  // arguments. A successful query therefore proves nothing about the key and value types.
  EXPECT_TRUE(Supports(d.get(), IZtDictionary<Integer, TGUID>::IID));
}

TEST(ZtDictionary, NegativeCapacityIsRefused) {
  try {
    CFxDictionaryFactory<Integer, Integer>::New(nullptr, -1);
    ADD_FAILURE();
  } catch (const EArgumentOutOfRangeException& e) {
    EXPECT_EQ(e.Message(), u"Argument out of range");
  }
  EXPECT_THROW(CFxHashSetFactory<Integer>::New(-1), EArgumentOutOfRangeException);
}

// Random operations checked against a reference map. The comparer folds the
// keys onto few hash codes, so that long probe runs, wrap-around at the end
// of the array and the back-shifting on removal are all exercised.
TEST(ZtDictionary, AgreesWithAReferenceMapUnderRandomChanges) {
  // One bucket gives all keys the same hash code, three make long mixed runs, and 1 << 20 spreads
  // the keys almost apart.
  for (int buckets : {1, 3, 1 << 20}) {
    // The product is unsigned and wraps at 2^32, so the hash always lies in 0..buckets-1. With
    // three buckets, key 1 gives 2654435761 % 3 = 1, and key 2 wraps to 1013904226, which gives 1
    // again: two different keys that collide.
    auto comparer = MakeEqualityComparer<Integer>(
        [](const Integer& a, const Integer& b) { return a == b; },
        [buckets](const Integer& v) { return Integer((v * 2654435761u) % Cardinal(buckets)); });
    auto d = CFxDictionaryFactory<Integer, Integer>::New(comparer, 0);
    std::map<Integer, Integer> reference;
    // Seeded with the bucket count, so the sequence is the same in each run and a reported step
    // can be reproduced.
    std::mt19937 random(buckets);
    const int keys = buckets == 1 ? 40 : 400;
    for (int step = 0; step < 20000; ++step) {
      const Integer key = Integer(random() % keys);
      // Two of five draws add or set, one removes, one extracts, and one leaves the contents as
      // they are. The last may trim the table, but only on a step divisible by 1000, so a run
      // trims at most 20 times.
      switch (random() % 5) {
        case 0:
        case 1:
          d->AddOrSetValue(key, step);
          reference[key] = step;
          break;
        case 2:
          d->Remove(key);
          reference.erase(key);
          break;
        case 3: {
          auto pair = d->ExtractPair(key);
          auto it = reference.find(key);
          EXPECT_EQ(pair.Value, it == reference.end() ? 0 : it->second);
          if (it != reference.end()) reference.erase(it);
          break;
        }
        default:
          if (step % 1000 == 0) d->TrimExcess();
          break;
      }
      Integer value = -1;
      // The assertion ends the test at the first step where the two disagree about a key, close to
      // the change that caused it. The values are compared after the loop.
      ASSERT_EQ(d->TryGetValue(key, value), reference.count(key) == 1) << "step " << step;
    }
    EXPECT_EQ(Contents(d.get()), reference) << buckets << " hash codes";
    for (const auto& [key, value] : reference) EXPECT_EQ(d->GetItem(key), value);
  }
}

TEST(ZtDictionary, GrowsFromCapacityZeroAndTrims) {
  auto d = CFxDictionaryFactory<Integer, String>::New(nullptr, 0);
  for (Integer i = 0; i < 5000; ++i) d->Add(i * 31, IntToStr(i));
  EXPECT_EQ(d->GetCount(), 5000);
  // Removes the even i and keeps 2500 entries; the survivors must still be found after the trim
  // has rebuilt the table around them.
  for (Integer i = 0; i < 5000; i += 2) d->Remove(i * 31);
  d->TrimExcess();
  EXPECT_EQ(d->GetCount(), 2500);
  for (Integer i = 1; i < 5000; i += 2) EXPECT_EQ(d->GetItem(i * 31), IntToStr(i));
  // Key 0 belongs to i = 0, which was among the removed ones.
  EXPECT_FALSE(d->ContainsKey(0));

  // Sized up front, the same holds.
  auto sized = CFxDictionaryFactory<Integer, Integer>::New(nullptr, 100);
  for (Integer i = 0; i < 300; ++i) sized->Add(i, i);
  EXPECT_EQ(sized->GetCount(), 300);
}

TEST(ZtDictionary, KeysAndValuesFollowTheDictionary) {
  auto d = CFxDictionaryFactory<String, Integer>::New(nullptr, 0);
  // Both are references to live views, not snapshots: taken while the dictionary is empty, they
  // show the pairs added later.
  TZtDictionaryKeys<String, Integer>& keys = d->GetKeys();
  TZtDictionaryValues<String, Integer>& values = d->GetValues();
  EXPECT_EQ(keys.Count(), 0);
  EXPECT_FALSE(keys.begin() != keys.end());
  d->Add(u"a", 1);
  d->Add(u"b", 2);
  d->Add(u"c", 3);
  std::vector<String> k = keys.ToArray();
  // Sorted first, because the enumeration promises no alphabetical order.
  std::sort(k.begin(), k.end());
  EXPECT_EQ(k, (std::vector<String>{u"a", u"b", u"c"}));
  Integer sum = 0;
  for (Integer v : values) sum += v;
  EXPECT_EQ(sum, 6);
  // Keys, values and pairs come in the same order.
  std::vector<std::pair<String, Integer>> pairs, zipped;
  auto e = d->GetEnumerator();
  while (e->MoveNext()) pairs.emplace_back(e->Current().Key, e->Current().Value);
  auto ke = keys.GetEnumerator();
  auto ve = values.GetEnumerator();
  while (ke->MoveNext() && ve->MoveNext()) zipped.emplace_back(ke->Current(), ve->Current());
  EXPECT_EQ(pairs, zipped);
  d->Remove(u"b");
  EXPECT_EQ(keys.Count(), 2);
}

TEST(ZtDictionary, EnumeratorKeepsItsDictionary) {
  auto d = CFxDictionaryFactory<Integer, String>::New(nullptr, 0);
  d->Add(1, u"x");
  auto e = d->GetEnumerator();
  // Drops the only reference the test holds. The enumerator must own one itself, or the next
  // MoveNext would read a freed table.
  d.Reset();
  ASSERT_TRUE(e->MoveNext());
  EXPECT_EQ(e->Current().Value, u"x");
  EXPECT_FALSE(e->MoveNext());
}

TEST(ZtDictionary, ChangesDuringEnumerationStayInBounds) {
  auto d = CFxDictionaryFactory<Integer, Integer>::New(nullptr, 0);
  for (Integer i = 0; i < 8; ++i) d->Add(i, i);
  auto e = d->GetEnumerator();
  int seen = 0;
  // The limit of 1000 ends the loop if the enumerator should never finish. After Clear it has to
  // measure its position against the present table, not the one it started with, and so stop after
  // one entry.
  while (e->MoveNext() && seen < 1000) {
    ++seen;
    d->Clear();  // shrinks the table under the enumerator
  }
  EXPECT_EQ(seen, 1);
}

TEST(ZtDictionary, DefaultEqualityByKeyKind) {
  auto guids = CFxDictionaryFactory<TGUID, Integer>::New(nullptr, 0);
  guids->Add(IZtDictionary<Integer, Integer>::IID, 1);
  EXPECT_TRUE(guids->ContainsKey(TGUID::Parse("{159D94F0-E6BE-4CF6-8AB9-F72C57529DD9}")));

  // Byte arrays are equal by their contents here (unlike in lists).
  auto arrays = CFxDictionaryFactory<std::shared_ptr<TBytes>, Integer>::New(nullptr, 0);
  arrays->Add(std::make_shared<TBytes>(TBytes{1, 2}), 1);
  // A second array with the same bytes is a different pointer, so only a comparison of the
  // contents can find it; the length counts as well.
  EXPECT_TRUE(arrays->ContainsKey(std::make_shared<TBytes>(TBytes{1, 2})));
  EXPECT_FALSE(arrays->ContainsKey(std::make_shared<TBytes>(TBytes{1, 2, 0})));
  arrays->Add(nullptr, 2);
  EXPECT_TRUE(arrays->ContainsKey(std::make_shared<TBytes>()));  // nil is the empty array

  // A comparer replaces the default equality: keys keep their own case.
  auto ci = CFxDictionaryFactory<String, Integer>::New(
      MakeEqualityComparer<String>(
          [](const String& a, const String& b) { return SameText(a, b); },
          [](const String& v) { return Integer(std::hash<String>{}(UpperCase(v)) & 0x7FFFFFFF); }),
      4);
  // Equality and hash have to agree: SameText ignores case, so the hash is taken from the
  // upper-cased key, otherwise "kEY" would be searched for in the wrong place. The mask clears the
  // sign bit and keeps the hash non-negative.
  ci->Add(u"Key", 1);
  EXPECT_TRUE(ci->ContainsKey(u"kEY"));
  EXPECT_EQ(ci->GetKeys().ToArray(), (std::vector<String>{u"Key"}));
}

// Raised by the probe's constructor and lowered by its destructor, so a leaked value leaves it too
// high and a value released too early too low.
int gLiveValues = 0;
struct IValueProbe : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{7A0C5E1B-2F41-4C8E-9D3A-5B6E0F1C2D02}");
};
class TValueProbe : public TInterfacedObject, public virtual IValueProbe {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IValueProbe)
  TValueProbe() { ++gLiveValues; }
  ~TValueProbe() override { --gLiveValues; }
};

TEST(ZtDictionary, InterfaceValuesAreReleasedOnce) {
  gLiveValues = 0;
  {
    auto d = CFxDictionaryFactory<Integer, IPtr<IValueProbe>>::New(nullptr, 0);
    for (Integer i = 0; i < 10; ++i) d->Add(i, NewObject<TValueProbe>());
    EXPECT_EQ(gLiveValues, 10);
    d->Remove(0);
    d->AddOrSetValue(1, NewObject<TValueProbe>());
    d->SetItem(2, NewObject<TValueProbe>());
    // Of ten values, Remove(0) frees one. The next two calls each bring a new value and free the
    // one they replace, so the count stays at 9.
    EXPECT_EQ(gLiveValues, 9);
    // Extraction hands the reference over: the value is still alive in kept and dies only with the
    // Reset below.
    IPtr<IValueProbe> kept = d->ExtractPair(3).Value;
    EXPECT_EQ(gLiveValues, 9);
    kept.Reset();
    EXPECT_EQ(gLiveValues, 8);
    EXPECT_TRUE(d->ContainsValue(d->GetItem(4)));
    EXPECT_FALSE(d->ContainsValue(NewObject<TValueProbe>()));  // identity
  }
  // The inner block has destroyed the dictionary by now, and with it the values it still held.
  EXPECT_EQ(gLiveValues, 0);
}

// ---------------------------------------------------------------------------
// Case-insensitive dictionary

TEST(ZtCaseInsensitiveDictionary, KeysAreUpperCased) {
  auto d = CFxSpecializedCollectionsFactory::NewCaseInsensitiveDictionary<String>();
  d->Add(u"name", u"value");
  for (const String key : {u"name", u"NAME", u"nAmE"}) {
    EXPECT_TRUE(d->ContainsKey(key));
    EXPECT_EQ(d->GetItem(key), u"value");
  }
  EXPECT_THROW(d->Add(u"NAME", u"other"), EListError);
  // The spelling "name" is lost, because the key itself is converted when stored; a dictionary
  // with a case-blind comparer would have kept it.
  EXPECT_EQ(d->GetKeys().ToArray(), (std::vector<String>{u"NAME"}));
  EXPECT_TRUE(d->ContainsValue(u"value"));
  EXPECT_FALSE(d->ContainsValue(u"VALUE"));  // values are not converted

  d->AddOrSetValue(u"Name", u"v2");
  d->SetItem(u"nAME", u"v3");
  String value;
  EXPECT_TRUE(d->TryGetValue(u"name", value));
  EXPECT_EQ(value, u"v3");
  auto pair = d->ExtractPair(u"name");
  EXPECT_EQ(pair.Key, u"NAME");
  EXPECT_EQ(pair.Value, u"v3");
  EXPECT_EQ(d->GetCount(), 0);
  // The converted key comes back even when nothing was found.
  EXPECT_EQ(d->ExtractPair(u"gone").Key, u"GONE");

  // Letters beyond ASCII fold as well.
  d->Add(S("čaj"), u"tea");
  EXPECT_TRUE(d->ContainsKey(S("ČAJ")));
  // Only the case is folded; the accent still distinguishes two keys.
  EXPECT_FALSE(d->ContainsKey(u"CAJ"));
  d->Remove(S("Čaj"));
  EXPECT_EQ(d->GetCount(), 0);
  EXPECT_TRUE(Supports(d.get(), IZtDictionary<String, String>::IID));
}

}  // namespace
