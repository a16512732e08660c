// The string hash and the hashed string list: lookups stay right through
// every change of strings and positions, the case rule, the duplicates
// rule while unsorted, sorting, and the bucket growth steps.
#include <gtest/gtest.h>

#include <memory>

#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/uZRLHashes.h"

namespace {

using namespace zt;

// Every string of the list is found at its own position (the first of
// equal strings by the list's own scan is not asked: the index gives the
// newest, tested separately).
void ExpectEveryStringFound(TZRLHashedStringList& list) {
  for (Integer i = 0; i < list.GetCount(); ++i)
    EXPECT_EQ(list.IndexOf(list.Get(i)), i) << rtl::StringToUtf8(list.Get(i));
}

std::unique_ptr<TZRLHashedStringList> ListOf(std::initializer_list<const char16_t*> items) {
  auto list = std::make_unique<TZRLHashedStringList>();
  for (const char16_t* s : items) list->Add(s);
  return list;
}

TEST(ZtSLHash, TheHashFunction) {
  // h := rotl(h, 2) xor c over the UTF-16 units.
  EXPECT_EQ(TZtSLHash::HashOf(u"", true), 0u);
  EXPECT_EQ(TZtSLHash::HashOf(u"A", true), 0x41u);
  EXPECT_EQ(TZtSLHash::HashOf(u"AB", true), (0x41u << 2) ^ 0x42u);
  // The rotation carries the top bits round.
  const Cardinal high = TZtSLHash::HashOf(String(16, u'\xC000'), true);
  Cardinal expected = 0;
  for (int i = 0; i < 16; ++i) expected = ((expected << 2) | (expected >> 30)) ^ 0xC000u;
  EXPECT_EQ(high, expected);
  // Case-insensitive: over the locale upper case (accented letters too).
  EXPECT_EQ(TZtSLHash::HashOf(u"čaj", false), TZtSLHash::HashOf(u"ČAJ", true));
  EXPECT_NE(TZtSLHash::HashOf(u"čaj", true), TZtSLHash::HashOf(u"ČAJ", true));
}

TEST(ZRLHashedStringList, LetterCaseFollowsTheList) {
  auto list = ListOf({u"Alfa", u"Beta", u"Čaj"});
  EXPECT_EQ(list->IndexOf(u"BETA"), 1);
  EXPECT_EQ(list->IndexOf(u"čAJ"), 2);

  auto sensitive = std::make_unique<TZRLHashedStringList>();
  sensitive->SetCaseSensitive(true);
  sensitive->Add(u"Alfa");
  EXPECT_EQ(sensitive->IndexOf(u"alfa"), -1);  // also on the very first lookup
  EXPECT_EQ(sensitive->IndexOf(u"Alfa"), 0);
  sensitive->SetCaseSensitive(false);
  EXPECT_EQ(sensitive->IndexOf(u"alfa"), 0);
}

TEST(ZRLHashedStringList, ChangesKeepLookupsRight) {
  struct Case {
    const char* What;
    void (*Change)(TZRLHashedStringList&);
    const char16_t* Gone;  // no longer in the list (nullptr: none)
  };
  const Case cases[] = {
      {"delete in the middle", [](TZRLHashedStringList& l) { l.Delete(1); }, u"b"},
      {"delete the first", [](TZRLHashedStringList& l) { l.Delete(0); }, u"a"},
      {"delete the last", [](TZRLHashedStringList& l) { l.Delete(3); }, u"d"},
      {"insert at 0", [](TZRLHashedStringList& l) { l.Insert(0, u"new"); }, nullptr},
      {"insert in the middle", [](TZRLHashedStringList& l) { l.Insert(2, u"new"); }, nullptr},
      {"replace", [](TZRLHashedStringList& l) { l.Put(2, u"new"); }, u"c"},
      {"exchange", [](TZRLHashedStringList& l) { l.Exchange(0, 3); }, nullptr},
      {"move", [](TZRLHashedStringList& l) { l.Move(0, 2); }, nullptr},
      {"clear and add",
       [](TZRLHashedStringList& l) {
         l.Clear();
         l.Add(u"x");
       },
       u"a"},
  };
  for (const auto& c : cases) {
    auto list = ListOf({u"a", u"b", u"c", u"d"});
    ASSERT_EQ(list->IndexOf(u"c"), 2);  // the index exists before the change
    c.Change(*list);
    SCOPED_TRACE(c.What);
    ExpectEveryStringFound(*list);
    if (c.Gone) {
      EXPECT_EQ(list->IndexOf(c.Gone), -1);
    }
    EXPECT_EQ(list->IndexOf(u"zzz"), -1);
  }
}

TEST(ZRLHashedStringList, DuplicatesWhileUnsorted) {
  auto list = ListOf({u"a", u"b"});
  list->SetDuplicates(dupIgnore);
  EXPECT_EQ(list->Add(u"A"), 0);
  EXPECT_EQ(list->GetCount(), 2);

  list->SetDuplicates(dupError);
  try {
    list->Add(u"b");
    FAIL() << "a duplicate was added";
  } catch (const EStringListError& e) {
    EXPECT_EQ(e.Message(), u"String list does not allow duplicates");
  }
  EXPECT_EQ(list->GetCount(), 2);

  list->SetDuplicates(dupAccept);
  EXPECT_EQ(list->Add(u"a"), 2);
  EXPECT_EQ(list->IndexOf(u"a"), 2);  // the newer of the equal strings
}

TEST(ZRLHashedStringList, SortedListsUseTheSortedSearch) {
  auto list = ListOf({u"d", u"b", u"a", u"c"});
  EXPECT_NE(list->Hash(), nullptr);
  (void)list->IndexOf(u"a");
  list->Sort();
  EXPECT_EQ(list->Hash(), nullptr);
  ExpectEveryStringFound(*list);  // unsorted again: a new index after the sort
  EXPECT_EQ(list->Get(0), u"a");

  list->SetSorted(true);
  EXPECT_EQ(list->IndexOf(u"c"), 2);
  EXPECT_EQ(list->Hash(), nullptr);  // none while sorted
  list->Add(u"bb");
  EXPECT_EQ(list->IndexOf(u"bb"), 2);

  list->SetSorted(false);
  list->Insert(0, u"z");
  ExpectEveryStringFound(*list);
  EXPECT_NE(list->Hash(), nullptr);  // built again on the next need
}

TEST(ZRLHashedStringList, BucketsGrowInFourSteps) {
  struct Step {
    Integer Count;
    Cardinal Buckets;
  };
  const Step steps[] = {{1, 37},      {100, 37},     {101, 151},   {1000, 151},
                        {1001, 1031}, {10000, 1031}, {10001, 2017}};
  TZRLHashedStringList list;
  Integer added = 0;
  for (const auto& step : steps) {
    while (added < step.Count) list.Add(IntToStr(added++));
    ASSERT_NE(list.Hash(), nullptr);
    EXPECT_EQ(list.Hash()->BucketSize(), step.Buckets) << step.Count;
    // Every string stays findable across the rebuild.
    EXPECT_EQ(list.IndexOf(u"0"), 0);
    EXPECT_EQ(list.IndexOf(IntToStr(added - 1)), added - 1);
    EXPECT_EQ(list.IndexOf(IntToStr(added / 2)), added / 2);
  }
  // Shrinking does not happen on deletion; the next insertion follows.
  while (list.GetCount() > 50) list.Delete(list.GetCount() - 1);
  EXPECT_EQ(list.Hash()->BucketSize(), 2017u);
  list.Add(u"x");
  EXPECT_EQ(list.Hash()->BucketSize(), 37u);
  ExpectEveryStringFound(list);
}

TEST(ZtSLHash, OverAPlainList) {
  TStringList strings;
  for (const char16_t* s : {u"a", u"b", u"a"}) strings.Add(s);
  TZtSLHash hash(&strings, 1);       // one chain holds everything
  EXPECT_EQ(hash.IndexOf(u"A"), 2);  // after a build: the highest position
  hash.Remove(2);
  EXPECT_EQ(hash.IndexOf(u"a"), 0);
  hash.Remove(2);         // not indexed any more: nothing
  hash.SetBucketSize(7);  // rebuilds from the list
  EXPECT_EQ(hash.IndexOf(u"a"), 2);
  EXPECT_THROW(hash.Modify(3, 0), EAssertionFailed);  // beyond the count
  hash.Clear();
  EXPECT_EQ(hash.IndexOf(u"b"), -1);
}

}  // namespace
