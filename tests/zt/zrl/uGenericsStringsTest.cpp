/*
 * Checks string lists that carry a typed value beside every string, their pair enumerator and the
 * locked thread-safe variant. The values sit in a data array, and the object slot of an inner
 * string holds the number of its place there. TProbeStrings opens that storage so tests can check
 * that slots stay distinct, in range and without leftovers. TChangeCounter counts events of the
 * inner list, while gProbesAlive and gProbesFreed track when interface values are released.
 * Thread-safe lists hand out their inner list between LockList and UnlockList, and these calls
 * have to pair up.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <random>
#include <thread>

#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/RtlEncoding.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlLocale.h"
#include "zt/zrl/iGenericsCollectionsFactory.h"
#include "zt/zrl/uGenericsCollections.h"

namespace {

using namespace zt;

using Strings = std::vector<String>;

// Exposes the storage, to check the invariant between strings and data
// slots: every string refers to its own slot inside the data array.
template <class T>
class TProbeStrings : public TZtStrings<T> {
 public:
  // The object slot of an inner string is not a real object pointer but an integer index into the
  // data array, so it must never be dereferenced.
  std::vector<Integer> Slots() {
    std::vector<Integer> slots;
    for (Integer i = 0; i < this->GetCount(); ++i)
      slots.push_back(Integer(ZRLTypeCast::TObjectToNativeInt(this->Items().GetObject(i))));
    return slots;
  }
  // Comparing this with the number of strings reveals abandoned slots, which ExpectInvariant does
  // not look for.
  size_t DataCount() const { return this->DataValues().size(); }
  TZRLStringList& Inner() { return this->Items(); }

  // Works on a sorted copy: a shared slot then shows as two equal neighbours, and checking the
  // first and last value covers the range of all of them.
  void ExpectInvariant(const char* where) {
    std::vector<Integer> slots = Slots();
    std::sort(slots.begin(), slots.end());
    EXPECT_TRUE(std::adjacent_find(slots.begin(), slots.end()) == slots.end()) << where << ": shared slot";
    // front and back are undefined on an empty vector, and an empty list has nothing to check.
    if (!slots.empty()) {
      EXPECT_GE(slots.front(), 0) << where;
      EXPECT_LT(size_t(slots.back()), DataCount()) << where;
    }
  }
};

template <class T>
IPtr<TProbeStrings<T>> Probe() {
  return IPtr<TProbeStrings<T>>(NewObject<TProbeStrings<T>>());
}

// Reports the change notifications of a list's inner string list.
class TChangeCounter : public TObject {
 public:
  void Changing(TObject* sender) {
    ++changing;
    // Kept so that a test can show that the events name the inner list as their sender, not the
    // generic wrapper.
    senderClass = sender->ClassName();
  }
  void Changed(TObject*) { ++changed; }
  int changing = 0;
  int changed = 0;
  String senderClass;
};

TEST(ZtStrings, NewListAndFactories) {
  auto l = CFxCollectionsFactory<Integer>::NewStrings();
  auto other = CFxCollectionsFactory<Integer>::NewStrings();
  EXPECT_EQ(l->GetCount(), 0);
  EXPECT_FALSE(l->GetSorted());
  EXPECT_EQ(l->GetDuplicates(), dupIgnore);
  EXPECT_FALSE(l->GetCaseSensitive());
  EXPECT_EQ(l->GetCommaText(), u"");
  EXPECT_EQ(l->GetTextStr(), u"");
  EXPECT_TRUE(l->ToDataValuesArray().empty());
  EXPECT_EQ(l->GetDelimiter(), u',');
  EXPECT_EQ(l->GetNameValueSeparator(), u'=');
  EXPECT_EQ(l->GetLineBreak(), u"\r\n");
  EXPECT_TRUE(l->GetWriteBOM());
  EXPECT_EQ(l->GetDefaultEncoding()->CodePage(), 1250u);
  // Stays null until a load has found an encoding; the default encoding is a separate setting.
  EXPECT_EQ(l->GetEncoding(), nullptr);
  l->Add(u"x");
  EXPECT_EQ(other->GetCount(), 0);
  EXPECT_TRUE(Supports(l.get(), IZtStrings<Integer>::IID));
  // A successful query therefore says nothing about the element type, and the caller has to know T
  // already.
  EXPECT_TRUE(Supports(TZtStrings<String>::New().get(), IZtStrings<Integer>::IID));  // one IID for every T
}

TEST(ZtStrings, DataTravelsWithItsString) {
  auto l = CFxCollectionsFactory<Integer>::NewStrings();
  EXPECT_EQ(l->Add(u"b"), 0);
  EXPECT_EQ(l->AddData(u"a", 42), 1);
  EXPECT_EQ(l->ToDataValuesArray(), (std::vector<Integer>{0, 42}));
  // Switching sorting on reorders the existing entries at once, so "a" moves to the front and
  // brings its 42 along.
  l->SetSorted(true);
  EXPECT_EQ(l->ToStringArray(), (Strings{u"a", u"b"}));
  EXPECT_EQ(l->GetDataValue(0), 42);
  EXPECT_EQ(l->GetDataValue(1), 0);
  // SetString below raises on a sorted list, so sorting has to be off again.
  l->SetSorted(false);
  l->Exchange(0, 1);
  // Undoes the exchange: a b became b a, and moving the first entry to index 1 gives a b again.
  l->Move(0, 1);
  EXPECT_EQ(l->GetDataValue(0), 42);
  l->SetString(0, u"renamed");  // the data stays
  EXPECT_EQ(l->GetDataValue(0), 42);
  l->SetDataValue(1, 7);
  EXPECT_EQ(l->ToDataValuesArray(), (std::vector<Integer>{42, 7}));
}

// Random edits against a plain model: every string must keep its own value,
// and the slots must stay distinct and inside the data array.
TEST(ZtStrings, SlotInvariantUnderRandomEdits) {
  // The fixed seed repeats the same edits on each run, so the step number in a failure message can
  // be reproduced.
  std::mt19937 rng(1124);
  auto l = Probe<Integer>();
  std::vector<std::pair<String, Integer>> model;
  // Values are handed out once and never reused. With 26 possible strings many repeat, and the
  // value is what tells equal strings apart.
  Integer next = 1;
  for (int step = 0; step < 3000; ++step) {
    const Integer n = Integer(model.size());
    // Two of the eight cases add and one inserts, against one that deletes, so the list tends to
    // grow. An empty list also goes to the add branch, which keeps rng() % n below from dividing
    // by zero.
    const int op = int(rng() % 8);
    const String s = u"s" + String(1, Char(u'a' + rng() % 26));
    if (op <= 1 || n == 0) {  // add
      l->AddData(s, next);
      model.emplace_back(s, next++);
    } else if (op == 2) {  // insert
      // The modulus n + 1 lets the position equal Count, which inserts at the end.
      const Integer at = Integer(rng() % (n + 1));
      l->InsertData(at, s, next);
      model.insert(model.begin() + at, {s, next++});
    } else if (op == 3) {  // delete
      const Integer at = Integer(rng() % n);
      l->Delete(at);
      model.erase(model.begin() + at);
    } else if (op == 4) {  // exchange
      const Integer a = Integer(rng() % n), b = Integer(rng() % n);
      l->Exchange(a, b);
      std::swap(model[a], model[b]);
    } else if (op == 5) {  // move
      const Integer a = Integer(rng() % n), b = Integer(rng() % n);
      l->Move(a, b);
      // Copied before the erase, because a reference into the vector would no longer be valid. The
      // insert at b then counts positions without the moved item, as Move does.
      auto item = model[a];
      model.erase(model.begin() + a);
      model.insert(model.begin() + b, item);
    } else if (op == 6) {  // overwrite a value
      const Integer a = Integer(rng() % n);
      l->SetDataValue(a, next);
      model[a].second = next++;
    } else {  // sort: each string keeps its value (values differ, so the pairs decide)
      // Sort looks at the strings, so the order among equal strings is not fixed. Both sides are
      // compared as sorted sets of pairs, and then the model takes over the order the list has
      // chosen.
      l->Sort();
      std::vector<std::pair<String, Integer>> sorted(model);
      std::sort(sorted.begin(), sorted.end());
      std::vector<std::pair<String, Integer>> got;
      for (Integer i = 0; i < l->GetCount(); ++i) got.emplace_back(l->GetString(i), l->GetDataValue(i));
      std::sort(got.begin(), got.end());
      ASSERT_EQ(got, sorted) << "step " << step;
      model.clear();
      for (Integer i = 0; i < l->GetCount(); ++i) model.emplace_back(l->GetString(i), l->GetDataValue(i));
    }
    // Assertions stop at the first difference; after it the model's indices would no longer
    // describe the list.
    ASSERT_EQ(l->GetCount(), Integer(model.size())) << "step " << step;
    for (Integer i = 0; i < l->GetCount(); ++i) {
      ASSERT_EQ(l->GetString(i), model[i].first) << "step " << step;
      ASSERT_EQ(l->GetDataValue(i), model[i].second) << "step " << step;
    }
    l->ExpectInvariant("random edits");
  }
  EXPECT_EQ(l->DataCount(), model.size());  // no slot left behind by these edits
}

TEST(ZtStrings, SortedAddsFollowThePolicyAndLeaveNoSlotBehind) {
  // The lists are not case sensitive, so "A" counts as a duplicate of "a". Under dupIgnore the
  // result is the index of the entry already there.
  const struct {
    TDuplicates policy;
    Integer second;  // result of adding "A" after "a"; -1: raises
    Strings strings;
    std::vector<Integer> data;
  } cases[] = {
      {dupIgnore, 0, {u"a"}, {10}},
      {dupAccept, 0, {u"A", u"a"}, {20, 10}},  // before the equal string
      {dupError, -1, {u"a"}, {10}},
  };
  for (const auto& c : cases) {
    auto l = Probe<Integer>();
    l->SetSorted(true);
    l->SetDuplicates(c.policy);
    l->AddData(u"a", 10);
    if (c.second < 0) {
      try {
        l->AddData(u"A", 20);
        ADD_FAILURE() << "dupError did not raise";
      } catch (const EStringListError& e) {
        EXPECT_EQ(e.Message(), u"String list does not allow duplicates");
      }
    } else {
      EXPECT_EQ(l->AddData(u"A", 20), c.second);
    }
    EXPECT_EQ(l->ToStringArray(), c.strings) << int(c.policy);
    EXPECT_EQ(l->ToDataValuesArray(), c.data) << int(c.policy);
    // A refused value must not stay findable, so 20 is present under dupAccept alone.
    EXPECT_EQ(l->IndexOfData(20), c.policy == dupAccept ? 0 : -1);
    EXPECT_EQ(l->DataCount(), c.data.size()) << int(c.policy);
    l->ExpectInvariant("sorted add");
  }
  auto sorted = Probe<Integer>();
  sorted->SetSorted(true);
  sorted->AddData(u"b", 1);
  // A sorted list chooses positions itself, so inserting at an index raises. The data count
  // checked below shows that the failed call took back any slot it had made for the value 2.
  EXPECT_THROW(sorted->InsertData(0, u"a", 2), EStringListError);
  EXPECT_THROW(sorted->SetString(0, u"c"), EStringListError);
  EXPECT_EQ(sorted->DataCount(), 1u);
  auto unsorted = Probe<Integer>();
  EXPECT_THROW(unsorted->InsertData(1, u"a", 2), EStringListError);  // past Count
  EXPECT_EQ(unsorted->DataCount(), 0u);
}

TEST(ZtStrings, DeleteKeepsTheOtherValues) {
  auto l = Probe<String>();
  l->AddData(u"x", u"X");
  l->AddData(u"y", u"Y");
  l->AddData(u"z", u"Z");
  l->Exchange(0, 2);  // z y x, slots 2 1 0
  // The slots above the removed one move down by one, so z and y go from 2 and 1 to 1 and 0.
  l->Delete(2);       // removes slot 0: the others are renumbered
  EXPECT_EQ(l->ToStringArray(), (Strings{u"z", u"y"}));
  EXPECT_EQ(l->ToDataValuesArray(), (Strings{u"Z", u"Y"}));
  l->ExpectInvariant("delete");
  // This removes "y" with slot 0, so "z" has to be renumbered again, from 1 to 0.
  l->Delete(1);
  EXPECT_EQ(l->ToDataValuesArray(), (Strings{u"Z"}));
  l->Delete(0);
  EXPECT_EQ(l->GetCount(), 0);
  EXPECT_EQ(l->DataCount(), 0u);
}

TEST(ZtStrings, IndexOfDataPrefersTheValueCreatedFirst) {
  auto l = CFxCollectionsFactory<Integer>::NewStrings();
  l->AddData(u"a", 5);
  l->InsertData(0, u"b", 5);
  // The search runs over the data array and not in list order. "a" holds slot 0 but stands at
  // index 1, while "b" holds slot 1 at index 0.
  EXPECT_EQ(l->IndexOfData(5), 1);  // "a": its value came first
  EXPECT_EQ(l->IndexOfData(6), -1);
  l->Delete(1);
  EXPECT_EQ(l->IndexOfData(5), 0);
}

TEST(ZtStrings, TextReplacementGivesDefaultValues) {
  const std::function<void(IZtStrings<Integer>*)> replace[] = {
      [](IZtStrings<Integer>* l) { l->SetCommaText(u"p,q"); },
      [](IZtStrings<Integer>* l) { l->SetDelimitedText(u"p,q"); },
      [](IZtStrings<Integer>* l) { l->SetTextStr(u"p\r\nq\r\n"); },
      [](IZtStrings<Integer>* l) {
        // A lone line feed also ends a line, and the last line needs no break after it.
        TBytesStream in(TBytes{'p', '\n', 'q'});
        l->LoadFromStream(&in);
      },
  };
  for (const auto& op : replace) {
    auto l = Probe<Integer>();
    l->AddData(u"old1", 1);
    // This value equals the default. If its slot survived the replacement, the search for 0 below
    // could stop at it instead of at the new "p".
    l->AddData(u"old2", 0);
    l->AddData(u"old3", 3);
    op(l.get());
    EXPECT_EQ(l->ToStringArray(), (Strings{u"p", u"q"}));
    EXPECT_EQ(l->ToDataValuesArray(), (std::vector<Integer>{0, 0}));
    EXPECT_EQ(l->IndexOfData(0), 0);
    EXPECT_EQ(l->IndexOfData(3), -1);
    EXPECT_EQ(l->DataCount(), 2u);  // the replaced values are gone
    l->ExpectInvariant("text replacement");
  }
}

TEST(ZtStrings, LoadAndSaveTouchTheStringsOnly) {
  auto l = CFxCollectionsFactory<Integer>::NewStrings();
  l->AddData(u"gone", 9);
  // The literal starts with EF BB BF, the UTF-8 byte order mark, from which the load recognises
  // the encoding.
  const TBytes utf8 = TEncoding::UTF8()->GetBytes(S("\xEF\xBB\xBFjeden\r\ndva\r\ntri\r\n"));
  TBytesStream in(utf8);
  l->LoadFromStream(&in);
  EXPECT_EQ(l->ToStringArray(), (Strings{u"jeden", u"dva", u"tri"}));
  EXPECT_EQ(l->ToDataValuesArray(), (std::vector<Integer>{0, 0, 0}));
  EXPECT_EQ(l->GetEncoding(), TEncoding::UTF8());
  // Set so that the comparison of the saved bytes proves that values are not written.
  l->SetDataValue(0, 5);
  TBytesStream out;
  l->SaveToStream(&out);
  EXPECT_EQ(out.Bytes(), utf8);  // the mark again, no data
}

TEST(ZtStrings, NameValueLinesKeepSlotsInStep) {
  auto l = Probe<Integer>();
  // A name that is not found appends a new line, whose value is the default 0.
  l->SetValue(u"k", u"v");
  EXPECT_EQ(l->ToStringArray(), (Strings{u"k=v"}));
  EXPECT_EQ(l->GetDataValue(0), 0);
  EXPECT_EQ(l->GetValue(u"K"), u"v");
  l->SetDataValue(0, 4);
  // The name is matched without regard to case, but the whole line is rewritten with the caller's
  // spelling, so "k=v" becomes "K=w".
  l->SetValue(u"K", u"w");  // replaced in place: the value stays
  EXPECT_EQ(l->GetString(0), u"K=w");
  EXPECT_EQ(l->GetDataValue(0), 4);
  // Index -1 appends a line with an empty name.
  l->SetValueFromIndex(-1, u"z");
  EXPECT_EQ(l->GetString(1), u"=z");
  EXPECT_EQ(l->GetName(0), u"K");
  EXPECT_EQ(l->GetValueFromIndex(1), u"z");
  EXPECT_EQ(l->IndexOfName(u"k"), 0);
  l->ExpectInvariant("values");
  // An empty value deletes the line and its slot, so "=z" moves to index 0 with its own 0.
  l->SetValue(u"k", u"");
  EXPECT_EQ(l->ToStringArray(), (Strings{u"=z"}));
  EXPECT_EQ(l->GetDataValue(0), 0);
  l->ExpectInvariant("value removed");
  l->SetValueFromIndex(0, u"");
  EXPECT_EQ(l->GetCount(), 0);

  l->SetSorted(true);
  l->Add(u"a=1");
  // Although Add works on a sorted list, setting a value raises, both for a new name and for an
  // existing line, and leaves the strings as they were.
  EXPECT_THROW(l->SetValue(u"b", u"2"), EStringListError);
  EXPECT_THROW(l->SetValueFromIndex(0, u"2"), EStringListError);
  EXPECT_EQ(l->ToStringArray(), (Strings{u"a=1"}));
}

struct TDataOnlyComparer : TInterfacedObject, virtual IZtStringsComparer<Integer> {
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtStringsComparer<Integer>)
  int calls = 0;
  // Ignores the strings, so the resulting order can come from the values alone. The call count
  // lets a test see whether a sort compared anything.
  Integer Compare(const String&, const String&, const Integer& a, const Integer& b) override {
    ++calls;
    return a < b ? -1 : (a > b ? 1 : 0);
  }
};

TEST(ZtStrings, CustomSortUsesStringsAndData) {
  auto l = CFxCollectionsFactory<Integer>::NewStrings();
  l->AddData(u"x", 3);
  l->AddData(u"y", 1);
  l->AddData(u"z", 2);
  IPtr<TDataOnlyComparer> byData(NewObject<TDataOnlyComparer>());
  l->CustomSort(byData.get());
  // Sorting by 3, 1, 2 moves the strings with their values, which gives y, z, x.
  EXPECT_EQ(l->ToStringArray(), (Strings{u"y", u"z", u"x"}));
  EXPECT_EQ(l->ToDataValuesArray(), (std::vector<Integer>{1, 2, 3}));

  auto one = CFxCollectionsFactory<Integer>::NewStrings();
  one->AddData(u"only", 1);
  byData->calls = 0;
  one->CustomSort(byData.get());
  // With a single entry there is nothing to order, so the comparer must not be called.
  EXPECT_EQ(byData->calls, 0);

  // A long list in reverse order, with runs of equal values.
  auto many = CFxCollectionsFactory<Integer>::NewStrings();
  // The values fall from 1666 to 0 in runs of three, with two zeros at the end. That gives the
  // sort both a reversed input and many ties.
  for (Integer i = 0; i < 5000; ++i) many->AddData(u"s" + String(1, Char(u'a' + i % 26)), (5000 - i) / 3);
  many->CustomSort(byData.get());
  const auto data = many->ToDataValuesArray();
  EXPECT_TRUE(std::is_sorted(data.begin(), data.end()));
}

TEST(ZtStrings, EqualityComparesStringsExactlyAndDataByComparer) {
  // Lists returned from here are temporaries in the checks below; they live to the end of the full
  // expression, so passing get() is valid.
  auto make = [](std::initializer_list<std::pair<const char16_t*, Integer>> items) {
    auto l = CFxCollectionsFactory<Integer>::NewStrings();
    for (auto [s, d] : items) l->AddData(s, d);
    return l;
  };
  auto a = make({{u"x", 1}, {u"y", 2}});
  EXPECT_TRUE(a->Equals(make({{u"x", 1}, {u"y", 2}}).get()));
  EXPECT_FALSE(a->Equals(make({{u"X", 1}, {u"y", 2}}).get()));  // case counts, whatever CaseSensitive says
  EXPECT_FALSE(a->Equals(make({{u"x", 1}, {u"y", 3}}).get()));
  EXPECT_FALSE(a->Equals(make({{u"x", 1}}).get()));
  EXPECT_TRUE(make({})->Equals(make({}).get()));
  // Equality and hash must agree: numbers equal by this rule leave the same remainder and so get
  // the same hash.
  auto parity = MakeEqualityComparer<Integer>([](const Integer& l, const Integer& r) { return l % 2 == r % 2; },
                                              [](const Integer& v) { return v % 2; });
  // 1 matches 3 and 2 matches 4 by parity, so the lists are equal although no value is.
  EXPECT_TRUE(a->Equals(make({{u"x", 3}, {u"y", 4}}).get(), parity.get()));
}

TEST(ZtStrings, TryGetValueClearsOnlyCountedValues) {
  auto strings = CFxCollectionsFactory<String>::NewStrings();
  strings->AddData(u"k", u"v");
  String s = u"stale";
  EXPECT_FALSE(strings->TryGetValue(u"missing", s));
  // A miss overwrites a String with its empty default.
  EXPECT_EQ(s, u"");
  // The whole string is looked up, without regard to case; it is not split into a name and a
  // value.
  EXPECT_TRUE(strings->TryGetValue(u"K", s));
  EXPECT_EQ(s, u"v");

  auto ints = CFxCollectionsFactory<Integer>::NewStrings();
  Integer i = 77;
  EXPECT_FALSE(ints->TryGetValue(u"missing", i));
  // For a plain Integer a miss leaves the variable untouched, so the caller must check the result
  // before using it.
  EXPECT_EQ(i, 77);
}

TEST(ZtStrings, IndexErrorsNameTheInnerList) {
  auto l = CFxCollectionsFactory<TGUID>::NewStrings();
  l->Add(u"a");
  // The range in the message depends on the operation: with one entry, access allows 0..0, while
  // Insert also takes Count and reports 0..1. SetCapacity below the count raises here, whereas
  // TZtList would drop the items.
  const struct {
    const char* what;
    std::function<void()> op;
    const char16_t* message;
  } cases[] = {
      {"GetDataValue(-1)", [&] { l->GetDataValue(-1); },
       u"List index out of bounds (-1).  TZRLStringList object range is 0..0"},
      {"GetString(Count)", [&] { l->GetString(1); },
       u"List index out of bounds (1).  TZRLStringList object range is 0..0"},
      {"SetDataValue(1)", [&] { l->SetDataValue(1, TGUID()); },
       u"List index out of bounds (1).  TZRLStringList object range is 0..0"},
      {"Delete(1)", [&] { l->Delete(1); }, u"List index out of bounds (1).  TZRLStringList object range is 0..0"},
      {"Insert(2)", [&] { l->Insert(2, u"x"); },
       u"List index out of bounds (2).  TZRLStringList object range is 0..1"},
      {"SetCapacity(0)", [&] { l->SetCapacity(0); }, u"List capacity out of bounds (0)"},
  };
  for (const auto& c : cases) {
    try {
      c.op();
      ADD_FAILURE() << c.what << " did not raise";
    } catch (const EStringListError& e) {
      EXPECT_EQ(e.Message(), c.message) << c.what;
    }
    EXPECT_EQ(l->GetCount(), 1) << c.what;
  }
}

TEST(ZtStrings, NotificationsComeFromTheInnerList) {
  auto l = CFxCollectionsFactory<Integer>::NewStrings();
  TChangeCounter counter;
  l->SetOnChanging(MethodOf<&TChangeCounter::Changing>(&counter));
  l->SetOnChange(MethodOf<&TChangeCounter::Changed>(&counter));
  EXPECT_TRUE(l->GetOnChange() == MethodOf<&TChangeCounter::Changed>(&counter));
  // The cases run in order on one list. After the first it holds "a", the second replaces that
  // with three entries, and the third leaves "b" and "c" for the last two.
  const struct {
    const char* what;
    std::function<void()> op;
    int changes;
  } cases[] = {
      {"AddData", [&] { l->AddData(u"a", 1); }, 1},
      {"SetCommaText of three", [&] { l->SetCommaText(u"a,b,c"); }, 1 + 3},  // one bracket, one per slot
      {"Delete(0) renumbers two", [&] { l->Delete(0); }, 1 + 2},
      {"SetDataValue", [&] { l->SetDataValue(0, 9); }, 0},
      {"Exchange", [&] { l->Exchange(0, 1); }, 1},
  };
  for (const auto& c : cases) {
    // Counting starts afresh for each case, so an expected number covers one operation.
    counter.changing = counter.changed = 0;
    c.op();
    EXPECT_EQ(counter.changing, c.changes) << c.what;
    EXPECT_EQ(counter.changed, c.changes) << c.what;
  }
  EXPECT_EQ(counter.senderClass, u"TZRLStringList");

  // Bulk adds run in one bracket.
  TStringList source;
  source.SetCommaText(u"p,q,r");
  auto other = CFxCollectionsFactory<Integer>::NewStrings();
  other->AddStrings(&source);
  counter.changing = counter.changed = 0;
  l->AddStrings(&source);
  l->AddGenericStrings(other.get());
  // One bracket for each of the two calls, however many strings they add.
  EXPECT_EQ(counter.changing, 2);
  EXPECT_EQ(counter.changed, 2);
  // Two entries were left by the cases above, and both calls added three.
  EXPECT_EQ(l->GetCount(), 2 + 3 + 3);
}

TEST(ZtStrings, AddingAndAssigningLists) {
  auto a = CFxCollectionsFactory<String>::NewStrings();
  a->AddData(u"x", u"1");
  a->AddData(u"y", u"2");
  auto b = CFxCollectionsFactory<String>::NewStrings();
  b->AddData(u"old", u"0");
  // The former content goes away completely, so "old" must not survive in the comparison below.
  b->Assign(a.get());
  EXPECT_TRUE(b->Equals(a.get()));
  b->AddGenericStrings(b.get());  // itself: doubled once
  EXPECT_EQ(b->ToStringArray(), (Strings{u"x", u"y", u"x", u"y"}));
  EXPECT_EQ(b->ToDataValuesArray(), (Strings{u"1", u"2", u"1", u"2"}));
  // Clearing the target before copying would empty the source as well, so assigning a list to
  // itself has to be a special case.
  b->Assign(b.get());  // itself: unchanged
  EXPECT_EQ(b->GetCount(), 4);

  TStringList platform;
  // The 7 in the foreign object slot must not be taken over: in this list it would be read as an
  // index into the data array, far beyond its five entries.
  platform.AddObject(u"p", ZRLTypeCast::NativeIntToTObject(7));
  b->AddStrings(&platform);
  EXPECT_EQ(b->GetDataValue(4), u"");  // object slots give the default value here
}

TEST(ZtStrings, FindWithTheCallersComparer) {
  auto l = CFxCollectionsFactory<Integer>::NewStrings();
  l->SetCaseSensitive(true);
  l->SetSorted(true);
  l->SetDuplicates(dupAccept);
  for (const char16_t* s : {u"b", u"B", u"a", u"A", u"c"}) l->Add(s);  // a A b B c
  // The search relies on the list being ordered by the comparer it is given, so this one has to
  // agree with the list's own order.
  auto ordinalWithinLocale = MakeComparer<String>([](const String& x, const String& y) {
    return AnsiCompareStr(x, y);
  });
  Integer index = -1;
  EXPECT_TRUE(l->Find(u"B", index, ordinalWithinLocale.get()));
  EXPECT_EQ(index, 3);
  // Nothing equal exists, and the letter sorts after "c", so the index is the insertion point 5,
  // which is Count.
  EXPECT_FALSE(l->Find(u"Č", index, ordinalWithinLocale.get()));
  EXPECT_EQ(index, 5);
  // Without a comparer the list uses its own case-sensitive comparison and finds "b" at 2, not "B"
  // at 3.
  EXPECT_TRUE(l->Find(u"b", index));
  EXPECT_EQ(index, 2);
}

// ---------------------------------------------------------------------------
// Counted data

int gProbesAlive = 0;
// The live count shows leaks and late releases; this one shows that a value really was freed at a
// given step, even when another was created in the same step.
int gProbesFreed = 0;
struct IStringsProbe : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{5B0C2E61-7D4F-4A8C-9E1B-3A6F0D2C8B47}");
};
class TStringsProbe : public TInterfacedObject, public virtual IStringsProbe {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IStringsProbe)
  TStringsProbe() { ++gProbesAlive; }
  ~TStringsProbe() override {
    --gProbesAlive;
    ++gProbesFreed;
  }
};

IPtr<IInterface> NewProbe() { return IPtr<IInterface>(NewObject<TStringsProbe>()); }

TEST(ZtStrings, InterfaceDataIsReleasedOnce) {
  gProbesAlive = gProbesFreed = 0;
  {
    auto l = CFxCollectionsFactory<IPtr<IInterface>>::NewStrings();
    for (const char16_t* s : {u"a", u"b", u"c", u"d"}) l->AddData(s, NewProbe());
    EXPECT_EQ(gProbesAlive, 4);
    l->Delete(0);
    EXPECT_EQ(gProbesFreed, 1);
    // One probe is created and one freed, so the live count stays at 3 and the freed count rises
    // to 2.
    l->SetDataValue(0, NewProbe());  // the old value goes
    EXPECT_EQ(gProbesFreed, 2);
    l->SetSorted(true);
    // "B" equals the "b" already in the list. The list does not keep the new probe, so it dies
    // with the call's temporary.
    l->AddData(u"B", NewProbe());  // refused under dupIgnore: its value goes at once
    EXPECT_EQ(gProbesFreed, 3);
    EXPECT_EQ(gProbesAlive, 3);
    // Declared outside the block so that the pair outlives the enumerator that made it.
    IPtr<IZtStringsPair<IPtr<IInterface>>> kept;
    {
      auto e = l->GetEnumerator();
      ASSERT_TRUE(e->MoveNext());
      kept = e->GetCurrent();
    }
    l->Delete(0);  // the pair still holds its value
    EXPECT_EQ(gProbesAlive, 3);
    // The list gave up its reference at the Delete, so the pair held the last one.
    kept.Reset();
    EXPECT_EQ(gProbesAlive, 2);
    l->SetCommaText(u"x,y");  // replaced entries release their values
    EXPECT_EQ(gProbesAlive, 0);
    l->AddData(u"z", NewProbe());
  }
  EXPECT_EQ(gProbesAlive, 0);
  // Seven probes were made: four at the start, one by SetDataValue, the refused one and the last
  // one. Equal numbers mean that each was freed once.
  EXPECT_EQ(gProbesFreed, 7);
}

// ---------------------------------------------------------------------------
// Pairs and their enumerator

TEST(ZtStringsPairs, EnumeratorWalksTheLiveList) {
  auto l = CFxCollectionsFactory<Integer>::NewStrings();
  EXPECT_FALSE(l->GetEnumerator()->MoveNext());
  l->AddData(u"a", 1);
  l->AddData(u"b", 2);
  l->AddData(u"c", 3);
  auto e = l->GetEnumerator();
  // The position starts at -1 and goes to the inner list as it is, which is why the message names
  // that index.
  try {
    e->GetCurrent();
    ADD_FAILURE() << "Current before MoveNext did not raise";
  } catch (const EStringListError& err) {
    EXPECT_EQ(err.Message(), u"List index out of bounds (-1).  TZRLStringList object range is 0..2");
  }
  std::vector<std::pair<String, Integer>> seen;
  while (e->MoveNext()) {
    auto pair = e->GetCurrent();
    seen.emplace_back(pair->GetStr(), pair->GetData());
    // MoveNext compares with the current count and not with one taken at the start, so the new
    // entry at index 3 is still reached.
    if (seen.size() == 1) l->Add(u"late");  // added during the walk: visited last
  }
  EXPECT_EQ(seen, (std::vector<std::pair<String, Integer>>{{u"a", 1}, {u"b", 2}, {u"c", 3}, {u"late", 0}}));
  EXPECT_FALSE(e->MoveNext());
  // A MoveNext that fails leaves the position where it was, so Current remains readable.
  auto last = e->GetCurrent();  // still on the last entry
  EXPECT_EQ(last->GetStr(), u"late");
  EXPECT_NE(e->GetCurrent().get(), last.get());  // a new pair on every read

  // The pair holds copies, so its setters do not write back to the list.
  last->SetStr(u"changed");
  last->SetData(99);
  EXPECT_EQ(l->GetString(3), u"late");
  EXPECT_EQ(l->GetDataValue(3), 0);
}

TEST(ZtStringsPairs, StringDataOutlivesTheEntry) {
  auto l = CFxCollectionsFactory<String>::NewStrings();
  l->AddData(u"k", S("hodnota"));
  auto e = l->GetEnumerator();
  ASSERT_TRUE(e->MoveNext());
  auto pair = e->GetCurrent();
  l->Clear();
  // The pair owns its copy of the string, so clearing the list does not affect it.
  EXPECT_EQ(pair->GetData(), S("hodnota"));
  // The position is still 0 while the count is now 0.
  EXPECT_THROW(e->GetCurrent(), EStringListError);  // the list shrank below the position
}

// ---------------------------------------------------------------------------
// Thread-safe strings

TEST(ZtThreadStrings, DuplicatePolicies) {
  // The thread-safe list applies its policy without being sorted, so under dupAccept the new
  // string goes to the end, not before its equal as in a sorted list.
  const struct {
    TDuplicates policy;
    Strings expected;
  } cases[] = {
      {dupIgnore, {u"a"}},
      {dupAccept, {u"a", u"A"}},
      {dupError, {u"a"}},
  };
  for (const auto& c : cases) {
    auto t = CFxCollectionsFactory<String>::NewThreadStrings(c.policy);
    EXPECT_EQ(t->AddData(u"a", u"first"), 0);
    if (c.policy == dupError) {
      // The thread-safe list raises its own exception type with the element type in the text, not
      // the EStringListError of the plain list.
      try {
        t->Add(u"A");
        ADD_FAILURE() << "dupError did not raise";
      } catch (const EZRLGenericsCollectionsException& e) {
        EXPECT_EQ(e.Message(), S("Pokus o pridanie duplicitnej položky do TZtThreadStrings<string> zoznamu."));
      }
      // The lock is free again: another thread adds at once.
      auto other = std::async(std::launch::async, [&] { return t->Add(u"b"); });
      // The check needs a second thread because the lock is re-entrant: this thread would get in
      // even if the raise had left it held.
      ASSERT_EQ(other.wait_for(std::chrono::seconds(10)), std::future_status::ready);
      EXPECT_EQ(other.get(), 1);
      // Takes the extra entry out again, so the comparison shared by all policies finds "a" alone.
      t->Remove(u"b");
    } else {
      // A refused string gives -1 here, unlike the sorted plain list, which returns the index of
      // the existing entry.
      EXPECT_EQ(t->Add(u"A"), c.policy == dupIgnore ? -1 : 1);
    }
    // The inner list may be used until UnlockList, which has to follow once for every LockList.
    auto inner = t->LockList();
    EXPECT_EQ(inner->ToStringArray(), c.expected) << int(c.policy);
    EXPECT_EQ(inner->GetDataValue(0), u"first");
    t->UnlockList();
  }
}

TEST(ZtThreadStrings, RemoveClearAndSorted) {
  auto t = CFxCollectionsFactory<Integer>::NewThreadStrings(dupIgnore);
  t->AddData(u"b", 2);
  t->AddData(u"a", 1);
  t->AddData(u"c", 3);
  EXPECT_EQ(t->Remove(u"zz"), -1);
  // Remove matches without regard to case and returns the index the entry had; -1 above means that
  // nothing was found.
  EXPECT_EQ(t->Remove(u"B"), 0);
  {
    auto inner = t->LockList();
    EXPECT_EQ(inner->ToDataValuesArray(), (std::vector<Integer>{1, 3}));
    t->UnlockList();
  }
  EXPECT_FALSE(t->GetSorted());
  t->SetSorted(true);
  EXPECT_TRUE(t->GetSorted());
  // Sorting is now on, so "0" goes to the front and not to the end.
  t->AddData(u"0", 0);
  {
    auto inner = t->LockList();
    EXPECT_EQ(inner->ToStringArray(), (Strings{u"0", u"a", u"c"}));
    t->UnlockList();
  }
  t->Clear();
  auto inner = t->LockList();
  EXPECT_EQ(inner->GetCount(), 0);
  t->UnlockList();
  // A query for the thread-safe list's identifier succeeds.
  EXPECT_TRUE(Supports(t.get(), IZtThreadList<Integer>::IID));
}

TEST(ZtThreadStrings, LockIsReentrantForItsHolder) {
  auto t = CFxCollectionsFactory<Integer>::NewThreadStrings(dupIgnore);
  auto inner = t->LockList();
  // Add takes the lock by itself. With a lock that its holder could not take again, this thread
  // would wait for itself forever.
  EXPECT_EQ(t->Add(u"x"), 0);  // no deadlock inside the bracket
  EXPECT_EQ(t->Remove(u"x"), 0);
  t->UnlockList();
}

TEST(ZtThreadStrings, ConcurrentAddsKeepEachStringOnce) {
  auto t = CFxCollectionsFactory<Integer>::NewThreadStrings(dupIgnore);
  std::vector<std::thread> threads;
  for (int w = 0; w < 4; ++w)
    threads.emplace_back([&, w] {
      // Digit and letter together give 300 different keys, for instance i = 123 gives "k3m". All
      // four threads offer the same keys, so they compete for each one.
      for (int i = 0; i < 300; ++i) t->AddData(u"k" + String(1, Char(u'0' + i % 10)) + String(1, Char(u'a' + i / 10)), w);
    });
  for (auto& th : threads) th.join();
  auto inner = t->LockList();
  EXPECT_EQ(inner->GetCount(), 300);
  // Sorting brings equal strings together, so comparing neighbours is enough to find a duplicate.
  inner->SetSorted(true);
  for (Integer i = 1; i < inner->GetCount(); ++i) EXPECT_NE(inner->GetString(i - 1), inner->GetString(i));
  t->UnlockList();
}

TEST(ZtThreadStrings, LastReleaseWhileLockedWaitsOrIsPutOff) {
  auto t = CFxCollectionsFactory<TGUID>::NewThreadStrings(dupAccept);
  t->Add(u"x");
  std::promise<void> locked, release;
  // The raw pointer is taken before t is moved away below, and it adds no reference, so the
  // releaser really does drop the last one.
  std::thread holder([&, raw = t.get()] {
    raw->LockList();
    // Signalled once the lock is held, so that the release cannot start before the holder is
    // inside its bracket.
    locked.set_value();
    release.get_future().wait();
    EXPECT_EQ(raw->LockList()->GetCount(), 1);  // nothing was torn down
    // Closes the nested lock taken in the check above; the next call closes the outer one.
    raw->UnlockList();
    raw->UnlockList();
  });
  locked.get_future().wait();
  // The only reference moves into this thread, whose Reset has to wait for the lock or leave the
  // freeing to the holder.
  std::thread releaser([moved = std::move(t)]() mutable { moved.Reset(); });
  // The releaser may or may not have reached its Reset by now; the test holds for both timings.
  release.set_value();
  holder.join();
  releaser.join();

  // Inside its own bracket the releasing thread frees at its UnlockList.
  auto own = CFxCollectionsFactory<Integer>::NewThreadStrings(dupIgnore);
  // Needed because own is empty after Reset, although the object must live on until the lock is
  // given back.
  IZtThreadStrings<Integer>* raw = own.get();
  own->LockList();
  own.Reset();
  EXPECT_EQ(raw->Add(u"y"), 0);  // still whole inside the bracket
  // This call ends the object's life, so raw must not be used after it.
  raw->UnlockList();
}

}  // namespace
