/*
 * Exercises a sorted index of text keys with a number attached to each. An index is filled between
 * BeginBuild and EndBuild, which puts the pairs in order, and is then searched or walked with a
 * cursor that the seek and step calls share. The tests cover how the key type decides the order,
 * how duplicates are kept, and what a failed call leaves in its output arguments. The misuse test
 * pins down the order of calls: seeking needs a built index, and the key type and duplicate
 * setting are fixed once a build starts.
 */
#include "base/lib/Core/uIndexes.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"

namespace {

using namespace zt;

using TPairs = std::vector<std::pair<std::string, NativeInt>>;

// Walks from the first key until NextKey fails, so it moves the cursor of the index it is given.
TPairs Walk(TZtIndex& index) {
  TPairs out;
  String key;
  NativeInt data = 0;
  for (bool ok = index.FirstKey(key, data); ok; ok = index.NextKey(key, data)) out.emplace_back(U8(key), data);
  return out;
}

// Pairs may come in any order. An index can be built once only, unless Clear is called in between,
// because BeginBuild asserts on a built one.
void Build(TZtIndex& index, const TPairs& pairs) {
  index.BeginBuild();
  for (const auto& [key, data] : pairs) index.AddKey(rtl::Utf8ToString(key), data);
  index.EndBuild();
}

TEST(KeyIndex, EmptyIndexGivesNothing) {
  TZtIndex index(true);
  Build(index, {});
  // The stale values prove that a failed call overwrites its outputs, the key with an empty string
  // and the data with -1.
  String key = u"stale";
  NativeInt data = 5;
  EXPECT_FALSE(index.FirstKey(key, data));
  EXPECT_EQ(key, u"");
  EXPECT_EQ(data, -1);
  data = 5;
  EXPECT_FALSE(index.LastKey(key, data));
  EXPECT_EQ(data, -1);
  EXPECT_FALSE(index.SeekKeyEx(u"a", key, data, {sfApprox}));
}

TEST(KeyIndex, KeyTypesOrderTheKeys) {
  // As numbers 9 comes before 10, where text order would reverse them, and keys that are no number
  // go last. The float "2,5" shows a decimal comma being accepted. ASCII keys follow character
  // codes, so "B" precedes "a", while ktString sorts by language: "čaj" comes after "cesta" but
  // before "dom".
  struct Case {
    TZtKeyDataType Type;
    bool CaseSensitive;
    TPairs Keys;
    std::vector<std::string> Order;
  } cases[] = {
      {ktInteger, true, {{"10", 1}, {"9", 2}, {"x", 3}, {"-4", 4}}, {"-4", "9", "10", "x"}},
      {ktFloat, true, {{"2,5", 1}, {"10", 2}, {"", 3}, {"-1", 4}}, {"-1", "2,5", "10", ""}},
      {ktASCIIString, true, {{"b", 1}, {"B", 2}, {"a", 3}}, {"B", "a", "b"}},
      {ktString, false, {{"čaj", 1}, {"cesta", 2}, {"dom", 3}}, {"cesta", "čaj", "dom"}},
  };
  for (const auto& c : cases) {
    TZtIndex index(c.CaseSensitive);
    index.SetKeyDataType(c.Type);
    Build(index, c.Keys);
    std::vector<std::string> order;
    for (const auto& p : Walk(index)) order.push_back(p.first);
    EXPECT_EQ(order, c.Order) << int(c.Type);
  }
}

TEST(KeyIndex, UnparsableIntegersSortLast) {
  TZtIndex index(true);
  index.SetKeyDataType(ktInteger);
  Build(index, {{"10", 1}, {"9", 2}, {"x", 3}});
  NativeInt data = 0;
  // The largest 32-bit integer finds "x" with data 3, so a key that cannot be parsed compares
  // equal to that value. This is what places it last.
  EXPECT_TRUE(index.SeekKey(u"2147483647", data));
  EXPECT_EQ(data, 3);
  String found;
  EXPECT_TRUE(index.SeekKeyEx(u"1", found, data, {sfPartial}) == false);  // no prefixes on numbers
}

TEST(KeyIndex, CaseSensitivity) {
  TZtIndex text(false);
  Build(text, {{"abc", 1}});
  NativeInt data = 0;
  EXPECT_TRUE(text.SeekKey(u"ABC", data));
  TZtIndex oids(true);
  oids.SetKeyDataType(ktASCIIString);
  Build(oids, {{"abc", 1}});
  EXPECT_FALSE(oids.SeekKey(u"ABC", data));
  // A failed SeekKey also resets the data, which still held 1 from the search above.
  EXPECT_EQ(data, -1);
}

TEST(KeyIndex, PartialAndApproximateSeeks) {
  TZtIndex index(true);
  index.SetKeyDataType(ktASCIIString);
  Build(index, {{"B", 4}, {"ABD", 3}, {"AA", 1}, {"ABC", 2}});
  String found;
  NativeInt data = 0;
  // The sorted order is AA, ABC, ABD, B. A partial seek for "AB" stops at the first key with that
  // prefix, and SeekNextKey goes on while the prefix still matches.
  ASSERT_TRUE(index.SeekKeyEx(u"AB", found, data, {sfPartial}));
  EXPECT_EQ(found, u"ABC");
  EXPECT_EQ(data, 2);
  ASSERT_TRUE(index.SeekNextKey(u"AB", found, data, {sfPartial}));
  EXPECT_EQ(found, u"ABD");
  EXPECT_FALSE(index.SeekNextKey(u"AB", found, data, {sfPartial}));
  EXPECT_EQ(found, u"");
  EXPECT_EQ(data, -1);
  // The step that failed has still moved the cursor, from ABD at position 2 to B at 3.
  EXPECT_EQ(index.CursorPosition(), 3);  // on B

  // An approximate seek takes the nearest key at or after the one asked for. "AAZ" falls between
  // AA and ABC and gives ABC; "C" lies behind the last key and gives nothing.
  ASSERT_TRUE(index.SeekKeyEx(u"AAZ", found, data, {sfApprox}));
  EXPECT_EQ(found, u"ABC");
  EXPECT_FALSE(index.SeekKeyEx(u"C", found, data, {sfApprox}));
  ASSERT_TRUE(index.SeekKeyEx(u"A", found, data, {sfApprox}));  // before every key
  EXPECT_EQ(found, u"AA");
}

TEST(KeyIndex, WalkStopsAtTheEnds) {
  TZtIndex index(true);
  Build(index, {{"a", 1}, {"b", 2}, {"c", 3}});
  String key;
  NativeInt data = 0;
  ASSERT_TRUE(index.LastKey(key, data));
  EXPECT_FALSE(index.NextKey(key, data));
  EXPECT_EQ(key, u"");
  EXPECT_EQ(data, -1);
  // The failed NextKey left the cursor on "c" rather than behind it, so one step back is "b".
  ASSERT_TRUE(index.PrevKey(key, data));
  EXPECT_EQ(key, u"b");
  ASSERT_TRUE(index.FirstKey(key, data));
  EXPECT_FALSE(index.PrevKey(key, data));
  EXPECT_EQ(index.CursorPosition(), 0);
}

TEST(KeyIndex, DuplicatesAreOrderedByData) {
  TZtIndex index(true);
  Build(index, {{"k", 7}, {"k", 3}, {"j", 1}, {"k", 5}});
  EXPECT_EQ(Walk(index), (TPairs{{"j", 1}, {"k", 3}, {"k", 5}, {"k", 7}}));
  index.AddKey(u"k", 9);  // after the build: in front of the run
  EXPECT_EQ(Walk(index), (TPairs{{"j", 1}, {"k", 9}, {"k", 3}, {"k", 5}, {"k", 7}}));

  EXPECT_FALSE(index.DeleteKey(u"k", 4));  // not in the run: nothing goes
  EXPECT_EQ(index.Count(), 5);
  EXPECT_TRUE(index.DeleteKey(u"k", 5));
  // Only the pair with data 3 moves to "a"; the others under "k" stay in their order.
  EXPECT_TRUE(index.ChangeKey(u"k", 3, u"a"));
  EXPECT_FALSE(index.ChangeKey(u"zz", 3, u"b"));
  EXPECT_EQ(Walk(index), (TPairs{{"a", 3}, {"j", 1}, {"k", 9}, {"k", 7}}));
}

TEST(KeyIndex, WithoutDuplicates) {
  TZtIndex index(true);
  index.SetAllowDuplicates(false);
  Build(index, {{"b", 2}, {"a", 1}, {"a", 3}});  // a build neither removes nor reports them
  EXPECT_FALSE(index.AllowDuplicates());
  EXPECT_EQ(index.Count(), 3);
  // The refusal applies to single additions after the build, here because "b" is already present.
  try {
    index.AddKey(u"b", 4);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(Msg(e), "String list does not allow duplicates");
  }
  EXPECT_TRUE(index.DeleteKey(u"b", 99));  // without duplicates the key alone decides
  EXPECT_EQ(index.Count(), 3 - 1);
}

TEST(KeyIndex, MisuseIsAnAssertion) {
  TZtIndex index(true);
  String key;
  NativeInt data = 0;
  EXPECT_THROW(index.SeekKey(u"a", data), EAssertionFailed);        // not built
  EXPECT_THROW(index.NextKey(key, data), EAssertionFailed);         // no cursor
  index.BeginBuild();
  EXPECT_THROW(index.SetAllowDuplicates(false), EAssertionFailed);  // while building
  EXPECT_THROW(index.SetKeyDataType(ktInteger), EAssertionFailed);
  index.EndBuild();
  EXPECT_THROW(index.BeginBuild(), EAssertionFailed);  // built
  EXPECT_THROW(index.SetKeyDataType(ktInteger), EAssertionFailed);

  TZtIndex other(true);
  EXPECT_THROW(other.SetKeyDataType(ktCurrency), EAssertionFailed);
  // The assertion comes after the type has been set, so a caller that catches it is left with the
  // new type.
  EXPECT_EQ(other.KeyDataType(), ktCurrency);  // stored, but text keys still compare
  Build(other, {{"b", 1}, {"a", 2}});
  EXPECT_EQ(Walk(other), (TPairs{{"a", 2}, {"b", 1}}));

  index.Clear();
  EXPECT_FALSE(index.Builded());
  index.BeginBuild();  // fresh again
  index.EndBuild();
}

TEST(KeyIndex, IterateCopiesAndReportsNothingForShortWalks) {
  TZtIndex index(true);
  Build(index, {{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}});
  std::string keys;
  std::vector<Integer> positions;
  const int marker = 42;
  // The second argument asks for a backward walk, hence "dcba". Key and data reach the callback by
  // reference, yet changing them does not touch the index, as the walk afterwards shows. The
  // position is -1 for each of these four keys.
  index.Iterate(
      [&](String& key, NativeInt& data, const void* d, Integer pos) {
        keys += U8(key);
        positions.push_back(pos);
        EXPECT_EQ(d, &marker);
        key = u"changed";
        data = -7;
      },
      true, &marker);
  EXPECT_EQ(keys, "dcba");
  EXPECT_EQ(positions, (std::vector<Integer>{-1, -1, -1, -1}));
  EXPECT_EQ(Walk(index), (TPairs{{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}}));
}

}  // namespace
