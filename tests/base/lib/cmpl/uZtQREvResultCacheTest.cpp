// The expression result cache of user-defined grid columns: values by
// object, version and sub-key, slots reused oldest first, staleness marks,
// the hash of short keys, and clearing.
#include "base/lib/cmpl/uZtQREvResultCache.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlException.h"

namespace {

using namespace zt;

TZtEvalDisplayResult ZtCacheValue(StringView text) {
  TZtEvalDisplayResult r;
  r.Data = String(text);
  return r;
}

// Gives state and value as one text, such as "valid b". The state starts as valid, so a miss that
// failed to set it would show; the default passed in, "caller's", is what a miss must return.
std::string ZtCacheLookup(const TZtQREvResultCache& cache, StringView oid, Integer version, Integer subKey = 0) {
  TQREvResultCacheFoundState found = cfsValid;
  const TZtEvalDisplayResult r = cache.ValueResultOf(oid, version, subKey, found, ZtCacheValue(u"caller's"));
  const char* state = found == cfsNotFound ? "not found" : found == cfsValid ? "valid" : "stale";
  return std::string(state) + " " + rtl::StringToUtf8(r.Data);
}

TEST(ZtQREvResultCache, SlotsAreReusedOldestFirstAndVersionsAreApart) {
  // Two slots for three entries: A takes the first, B the second, and C takes over the first, so A
  // is gone while B stays.
  TZtQREvResultCache cache(2);
  cache.AddResult(u"A00001", 1, 0, ZtCacheValue(u"a"));
  cache.AddResult(u"B00002", 1, 0, ZtCacheValue(u"b"));
  cache.AddResult(u"C00003", 1, 0, ZtCacheValue(u"c"));
  EXPECT_EQ(ZtCacheLookup(cache, u"A00001", 1), "not found caller's") << "A's slot went to C";
  EXPECT_EQ(ZtCacheLookup(cache, u"B00002", 1), "valid b");
  EXPECT_EQ(ZtCacheLookup(cache, u"C00003", 1), "valid c");
  EXPECT_EQ(ZtCacheLookup(cache, u"C00003", 1, 2), "not found caller's") << "another sub-key";

  TZtQREvResultCache versions(4);
  // Versions of one object are separate entries with a slot each, so adding version 6 does not
  // replace version 5.
  versions.AddResult(u"F00001", 5, 0, ZtCacheValue(u"v5"));
  versions.AddResult(u"F00001", 6, 0, ZtCacheValue(u"v6"));
  EXPECT_EQ(ZtCacheLookup(versions, u"F00001", 6), "valid v6");
  EXPECT_EQ(ZtCacheLookup(versions, u"F00001", 5), "valid v5");
  EXPECT_EQ(ZtCacheLookup(versions, u"F00001", 7), "not found caller's");

  // Conditions live under sub-key 1.
  versions.AddCondition(u"F00001", 6, ZtECRTrue);
  TQREvResultCacheFoundState found = cfsNotFound;
  EXPECT_EQ(versions.ValueConditionOf(u"F00001", 6, found), ZtECRTrue);
  EXPECT_EQ(found, cfsValid);
  // A missing condition also reads as false. Only the found state tells it apart from a stored
  // false.
  EXPECT_EQ(versions.ValueConditionOf(u"F00001", 5, found), ZtECRFalse);
  EXPECT_EQ(found, cfsNotFound);
}

TEST(ZtQREvResultCache, StaleValuesAreKeptUntilChangedAndMissingOnesRaise) {
  TZtQREvResultCache cache(3);
  cache.AddResult(u"A00001", 1, 0, ZtCacheValue(u"old"));
  // Marking an entry invalid keeps its value, and a lookup still returns it, reported as stale.
  // ChangeValueResult then replaces the value and makes the entry valid again.
  cache.SetIsValid(u"A00001", 1, 0, false);
  EXPECT_FALSE(cache.GetIsValid(u"A00001", 1, 0));
  EXPECT_EQ(ZtCacheLookup(cache, u"A00001", 1), "stale old");
  cache.ChangeValueResult(u"A00001", 1, 0, ZtCacheValue(u"new"));
  EXPECT_EQ(ZtCacheLookup(cache, u"A00001", 1), "valid new");
  cache.SetIsValid(u"X", 1, 0, false);  // nothing to mark
  EXPECT_FALSE(cache.GetIsValid(u"X", 1, 0));
  // The plus turns each lambda into a plain function pointer, giving both the same type for the
  // list. A00001 does exist, but under sub-key 0; its condition would be under sub-key 1, so that
  // change is refused too.
  for (const auto& change : {+[](TZtQREvResultCache& c) { c.ChangeValueResult(u"B00002", 1, 0, ZtCacheValue(u"x")); },
                             +[](TZtQREvResultCache& c) { c.ChangeValueCondition(u"A00001", 1, ZtECRTrue); }}) {
    try {
      change(cache);
      ADD_FAILURE() << "a missing entry is refused";
    } catch (const Exception& e) {
      EXPECT_EQ(rtl::StringToUtf8(e.Message()), "Hodnota v cachi nenájdená");
    }
  }
}

TEST(ZtQREvResultCache, ShortAndFreeLookingKeysAreOrdinaryEntries) {
  EXPECT_EQ(TZtQREvResultCache::Hash(u"", 0), 0);
  EXPECT_EQ(TZtQREvResultCache::Hash(u"AB", 2), 0);
  // The first three characters fill the upper bytes and the second argument the lowest, here
  // 0x41424302. Keys shorter than three characters give 0.
  EXPECT_EQ(TZtQREvResultCache::Hash(u"ABC", 2), (0x41 << 24) | (0x42 << 16) | (0x43 << 8) | 2);
  // 0xFF in the top byte would set the sign bit of a 32-bit number, so the hash has to clear it.
  EXPECT_GE(TZtQREvResultCache::Hash(u"\u00FF\u00FF\u00FF", 255), 0) << "never negative";

  TZtQREvResultCache cache(3);
  cache.AddResult(u"", 1, 0, ZtCacheValue(u"empty"));
  cache.AddResult(u"AB", 1, 0, ZtCacheValue(u"short"));
  cache.AddResult(u"0000000000", 1, 0, ZtCacheValue(u"zeros"));
  EXPECT_EQ(ZtCacheLookup(cache, u"", 1), "valid empty");
  EXPECT_EQ(ZtCacheLookup(cache, u"AB", 1), "valid short") << "both in the first bucket";
  EXPECT_EQ(ZtCacheLookup(cache, u"0000000000", 1), "valid zeros") << "a key like a free slot's is found";
  // The three slots are full, so D, E and G take them over in order: the empty key, "AB" and the
  // zeros. Each old entry must leave its chain first, or its key could still be found in a reused
  // slot.
  cache.AddResult(u"D00004", 1, 0, ZtCacheValue(u"d"));
  cache.AddResult(u"E00005", 1, 0, ZtCacheValue(u"e"));
  cache.AddResult(u"G00006", 1, 0, ZtCacheValue(u"g"));
  EXPECT_EQ(ZtCacheLookup(cache, u"0000000000", 1), "not found caller's") << "unlinked when its slot was reused";
  EXPECT_EQ(ZtCacheLookup(cache, u"G00006", 1), "valid g");

  cache.Clear();
  EXPECT_EQ(ZtCacheLookup(cache, u"G00006", 1), "not found caller's");
  EXPECT_EQ(ZtCacheLookup(cache, u"0000000000", 0), "not found caller's") << "free slots are in no chain";
  // Clearing an empty cache must do no harm. Of the four entries that follow, L takes the slot of
  // H, the oldest, and J stays.
  cache.Clear();
  cache.AddResult(u"H00007", 1, 0, ZtCacheValue(u"h"));
  cache.AddResult(u"J00008", 1, 0, ZtCacheValue(u"j"));
  cache.AddResult(u"K00009", 1, 0, ZtCacheValue(u"k"));
  cache.AddResult(u"L00010", 1, 0, ZtCacheValue(u"l"));
  EXPECT_EQ(ZtCacheLookup(cache, u"H00007", 1), "not found caller's") << "after Clear the ring starts at slot 0";
  EXPECT_EQ(ZtCacheLookup(cache, u"J00008", 1), "valid j");
}

}  // namespace
