/*
 * Exercises the hash set made by CFxHashSetFactory, mostly through its interface. Small sets are
 * built by one helper and compared through a sorted copy by another, so no expectation depends on
 * hash order. The central rule is that a live enumerator blocks Add, Clear and both forms of
 * Remove, while lookups, ToArray and Each still work. Releasing the last enumerator makes the set
 * changeable again. The final test builds the enumerator class directly to check the callback it
 * runs on release.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "zt/zrl/iGenericsCollectionsFactory.h"

namespace {

using namespace zt;

// Goes through Add one item at a time, so repeated values in the list reach the set as repeated
// Adds.
IPtr<IZtHashSet<Integer>> IntSet(std::initializer_list<Integer> items) {
  auto s = CFxHashSetFactory<Integer>::New(0);
  for (Integer i : items) s->Add(i);
  return s;
}

std::vector<Integer> Sorted(IZtHashSet<Integer>* s) {
  auto items = s->ToArray();
  std::sort(items.begin(), items.end());
  return items;
}

// Start of the expected refusal message; each row of the table below appends its own source line
// to it.
const String kIterationText = S(
    "Nie je možné meniť položky v priebehu iterácie.\r\n"
    "Bolo nájdené problematické miesto v programe.\r\n\r\n"
    "Prosím, zavolajte na zákaznícku podporu a povedzte jej, pri akej operácii došlo k tejto "
    "chybe.\r\n\r\n"
    "Zobrazenie tejto chyby súvisí s úpravou vykonanou v Bug (id=69133), ktorá zabezpečuje "
    "konzistenciu dát priebehu iterácie.");

TEST(ZtHashSet, ElementsAreDistinct) {
  auto s = IntSet({3, 1, 3, 2, 1});
  EXPECT_EQ(s->GetCount(), 3);
  EXPECT_EQ(Sorted(s.get()), (std::vector<Integer>{1, 2, 3}));
  EXPECT_TRUE(s->Contains(2));
  s->Remove(2);
  s->Remove(42);  // absent: ignored
  EXPECT_FALSE(s->Contains(2));
  s->Clear();
  EXPECT_EQ(s->GetCount(), 0);
  // Succeeds although the set holds integers: it also answers to the identifier of the String
  // instantiation.
  EXPECT_TRUE(Supports(s.get(), IZtHashSet<String>::IID));
}

TEST(ZtHashSet, ChangesWhileAnEnumeratorLivesAreRefused) {
  auto s = IntSet({1, 2, 3});
  using Op = std::function<void()>;
  // The line is part of the expected message. Both forms of Remove expect 1844, so they are
  // refused at the same place.
  const struct {
    const char* name;
    Op op;
    int line;
  } table[] = {
      {"Add", [&] { s->Add(4); }, 1789},
      {"Clear", [&] { s->Clear(); }, 1795},
      {"Remove", [&] { s->Remove(1); }, 1844},
      {"Remove (predicate)", [&] { s->Remove([](const Integer&) { return true; }); }, 1844},
  };
  // Two enumerators show that the set counts them: after the first is released, the second must
  // still block every change.
  IPtr<IEnumerator<Integer>> first = s->GetEnumerator();
  IPtr<IEnumerator<Integer>> second = s->GetEnumerator();
  for (int pass = 0; pass < 2; ++pass) {  // with two enumerators, then with one
    for (const auto& row : table) {
      try {
        row.op();
        ADD_FAILURE() << row.name << " changed a set under iteration";
      } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.Message(), kIterationText + u" (uGenericsCollections.h, line " +
                                   S(std::to_string(row.line)) + u")")
            << row.name;
      }
      // A refused operation must leave the contents as they were, not fail halfway.
      EXPECT_EQ(Sorted(s.get()), (std::vector<Integer>{1, 2, 3})) << row.name;
    }
    first.Reset();
  }
  // Reading and snapshots are allowed meanwhile.
  EXPECT_TRUE(s->Contains(1));
  std::vector<Integer> seen;
  s->Each([&](const Integer& v) { seen.push_back(v); });
  EXPECT_EQ(seen.size(), 3u);
  // No enumerator is left, so changes work: {1, 2, 3} plus 4 minus 1 gives {2, 3, 4}.
  second.Reset();
  s->Add(4);
  s->Remove(1);
  EXPECT_EQ(Sorted(s.get()), (std::vector<Integer>{2, 3, 4}));
  s->Clear();
}

TEST(ZtHashSet, EnumeratorVisitsEveryElementOnce) {
  auto s = CFxHashSetFactory<String>::New(2);
  for (int i = 0; i < 100; ++i) s->Add(S(std::to_string(i)));
  std::vector<String> seen;
  {
    // The inner block ends the enumerator's life; without it the Add at the end of the test would
    // be refused.
    IPtr<IEnumerator<String>> e = s->GetEnumerator();
    while (e->MoveNext()) seen.push_back(e->GetCurrent());
  }
  // adjacent_find sees only neighbouring duplicates, so the values must be sorted first.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen.size(), 100u);
  EXPECT_TRUE(std::adjacent_find(seen.begin(), seen.end()) == seen.end());
  EXPECT_EQ(s->ToArray().size(), 100u);
  EXPECT_FALSE(s->Contains(u"100"));
  s->Add(u"100");  // the enumerator is gone: the set is changeable again
}

TEST(ZtHashSet, EnumeratorKeepsItsSet) {
  auto s = IntSet({5});
  IPtr<IEnumerator<Integer>> e = s->GetEnumerator();
  // Drops the test's only reference; the enumerator must hold its own for MoveNext to reach the
  // element.
  s.Reset();
  ASSERT_TRUE(e->MoveNext());
  EXPECT_EQ(e->GetCurrent(), 5);
  e.Reset();  // updates the set's counter, then lets the set go
}

TEST(ZtHashSet, SnapshotOperations) {
  auto s = IntSet({1, 2, 3, 4, 5, 6});
  // Each may change the set: it walks a snapshot.
  int calls = 0;
  // For v = 2 the callback removes 2 and adds 102. The added values are not visited, so there are
  // six calls, and 1, 3, 5 remain beside 101 to 106.
  s->Each([&](const Integer& v) {
    ++calls;
    if (v % 2 == 0) s->Remove(v);
    s->Add(v + 100);
  });
  EXPECT_EQ(calls, 6);
  EXPECT_EQ(Sorted(s.get()), (std::vector<Integer>{1, 3, 5, 101, 102, 103, 104, 105, 106}));
  s->Remove([](const Integer& v) { return v > 100; });
  EXPECT_EQ(Sorted(s.get()), (std::vector<Integer>{1, 3, 5}));
  s->Remove([](const Integer&) { return true; });
  EXPECT_EQ(s->GetCount(), 0);
}

TEST(ZtHashSet, ContainsCountsSharedElements) {
  auto s = IntSet({1, 2, 3, 4, 5});
  // Given a set, Contains returns how many elements are shared, here 4 and 5.
  EXPECT_EQ(s->Contains(IntSet({4, 5, 6, 7, 8}).get()), 2);
  EXPECT_EQ(s->Contains(IntSet({}).get()), 0);
  // The cast selects the overload that takes a set; null counts as an empty one.
  EXPECT_EQ(s->Contains(static_cast<IZtHashSet<Integer>*>(nullptr)), 0);
  EXPECT_EQ(s->Contains(s.get()), 5);
  auto other = IntSet({1});
  other->Contains(s.get());
  other->Add(2);  // the enumerator Contains used is released
}

TEST(ZtHashSet, ByteArraysAreFoundByContents) {
  // The elements are pointers to separate arrays, so the second Add is a duplicate only because
  // contents are compared, not addresses.
  auto s = CFxHashSetFactory<std::shared_ptr<TBytes>>::New(0);
  s->Add(std::make_shared<TBytes>(TBytes{1, 2, 3}));
  s->Add(std::make_shared<TBytes>(TBytes{1, 2, 3}));
  EXPECT_EQ(s->GetCount(), 1);
  EXPECT_TRUE(s->Contains(std::make_shared<TBytes>(TBytes{1, 2, 3})));
  EXPECT_FALSE(s->Contains(std::make_shared<TBytes>(TBytes{1, 2})));
}

TEST(ZtHashSet, EnumeratorNeedsItsDestroyProcedureAndNeverFailsOnRelease) {
  using TSet = TZtHashSet<Integer>;
  TZtHashDictionary<Integer, Integer> table(nullptr, 0);
  try {
    // An empty destroy procedure must be refused on construction.
    NewObject<TSet::TEnumerator>(table.Keys().GetEnumerator(), TSet::TEnumeratorDestroy(), nullptr);
    ADD_FAILURE();
  } catch (const EAssertionFailed& e) {
    EXPECT_EQ(e.Message(), u"Assertion failure (uGenericsCollections.h, line 1891)");
  }

  struct TFailing {
    int calls = 0;
    void Destroyed() {
      ++calls;
      throw Exception(u"boom");
    }
  } failing;
  IPtr<IEnumerator<Integer>> e = NewObject<TSet::TEnumerator>(
      table.Keys().GetEnumerator(), MethodOf<&TFailing::Destroyed>(&failing), nullptr);
  // The callback's exception must stay inside the release; the call count shows that the callback
  // did run.
  EXPECT_NO_THROW(e.Reset());
  EXPECT_EQ(failing.calls, 1);
}

}  // namespace
