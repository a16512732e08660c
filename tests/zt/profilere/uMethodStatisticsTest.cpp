#include "zt/profilere/uMethodStatistics.h"

#include <gtest/gtest.h>

#include "ProfilerTestSupport.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlFormatSettings.h"
#include "zt/profilere/uProfilerArea.h"

namespace {

using namespace zt;
using namespace proftest;

// A prepared statistics output (frequency 1000 ticks per second) connected to
// a context with a profiler service, and shortcuts to make and fill entries.
class MethodStatistics : public ServiceFixture {
 protected:
  void SetUp() override {
    ServiceFixture::SetUp();
    fOutput = NewObject<TZtProfilerOutputStatistics>();
    fHandler->InitProfilerOutput(fOutput.get());
    fOutput->Init(1000);
  }
  void TearDown() override {
    fOutput->Dispose();
    fOutput = nullptr;
    ServiceFixture::TearDown();
  }
  IPtr<IZtMethodStatistics> Entry(const char16_t* method, Cardinal thread = 1,
                                  const char16_t* cls = u"T") {
    return fOutput->NewMethodStatistics(CallData(u"BO", cls, method, thread).get(),
                                        ogbAreaClassMethod);
  }
  static IPtr<IZtMethodStatisticsInternals> In(const IPtr<IZtMethodStatistics>& e) {
    return IntfCast<IZtMethodStatisticsInternals>(e);
  }
  // The methods of a list in its shown order.
  static std::vector<std::string> Names(IZtMethodsList& list) {
    std::vector<std::string> names;
    for (Integer i = 0; i < list.GetCount(); ++i)
      names.push_back(StringToUtf8(list.GetItem(i)->GetHashedData()->GetMethod()));
    return names;
  }
  // The names of a list's keys in their order.
  static std::vector<std::string> KeyNames(IZtMethodsList& list) {
    std::vector<std::string> names;
    for (Integer i = 0; i < list.GetKeyCount(); ++i) names.push_back(StringToUtf8(list.GetKeyName(i)));
    return names;
  }

  IPtr<TZtProfilerOutputStatistics> fOutput;
};

TEST_F(MethodStatistics, CallsGiveCountTotalsAndExtremes) {
  IPtr<IZtMethodStatistics> e = Entry(u"M");
  EXPECT_EQ(e->GetNumberOfCalls(), 0);
  EXPECT_EQ(e->GetMinCall(), -1);
  EXPECT_EQ(e->GetMaxCall(), 0);

  auto md = [](const char16_t* v) {
    IPtr<TZtProfilerDataStore::TZtMethodData> m = NewObject<TZtProfilerDataStore::TZtMethodData>();
    m->Add(u"v", v);
    return m;
  };
  auto a = md(u"a"), b = md(u"b"), c = md(u"c");
  In(e)->AddCall(30, a.get(), nullptr);
  In(e)->AddCall(10, b.get(), nullptr);
  In(e)->AddCall(10, c.get(), nullptr);  // a tie keeps the earlier call
  EXPECT_EQ(e->GetNumberOfCalls(), 3);
  EXPECT_EQ(e->GetSpendTime(), 50);
  EXPECT_EQ(e->GetMinCall(), 10);
  EXPECT_EQ(e->GetMaxCall(), 30);
  auto& s = dynamic_cast<TZtMethodStatistics&>(*e);
  EXPECT_EQ(s.MinCallEnterMD().get(), static_cast<IZtMethodData*>(b.get()));
  EXPECT_EQ(s.MaxCallEnterMD().get(), static_cast<IZtMethodData*>(a.get()));

  // Texts: seconds with six decimals in the user's number format.
  const String dec(1, FormatSettings.DecimalSeparator);
  EXPECT_EQ(e->GetNumberOfCallsText(), u"3");
  EXPECT_EQ(e->GetSpendTimeText(), u"0" + dec + u"050000");
  EXPECT_EQ(e->GetMinCallText(), u"0" + dec + u"010000");
  EXPECT_EQ(e->GetMaxCallText(), u"0" + dec + u"030000");
  EXPECT_EQ(e->GetAvgCallText(), u"0" + dec + u"016667");
  for (int i = 0; i < 1234564; ++i) In(e)->AddCall(0, nullptr, nullptr);
  const String th(1, FormatSettings.ThousandSeparator);
  EXPECT_EQ(e->GetNumberOfCallsText(), u"1" + th + u"234" + th + u"567");
}

TEST_F(MethodStatistics, ChildrenAndMerging) {
  IPtr<IZtMethodStatistics> parent = Entry(u"P");
  IPtr<IZtMethodStatistics> child = Entry(u"C");
  In(parent)->AddCall(100, nullptr, nullptr);
  In(parent)->AddChildCall(child.get(), 30);
  In(parent)->AddChildCall(child.get(), 20);
  EXPECT_EQ(parent->GetSpendTimeWithoutChildren(), 50);
  IPtr<IZtMethodsList> children = parent->GetChildrenCalls();
  ASSERT_EQ(children->GetCount(), 1);
  EXPECT_EQ(children->GetItem(0)->GetNumberOfCalls(), 2);
  EXPECT_EQ(children->GetItem(0)->GetMinCall(), 20);
  EXPECT_NE(children->GetItem(0).get(), child.get());  // the parent's own entry

  // Merging adds counts and times and keeps the extremes; an entry without
  // calls has no minimum to give.
  IPtr<IZtMethodStatistics> sum = Entry(u"S");
  In(sum)->Merge(Entry(u"empty").get());
  EXPECT_EQ(sum->GetMinCall(), -1);
  In(sum)->Merge(parent.get());
  In(sum)->Merge(children->GetItem(0).get());
  EXPECT_EQ(sum->GetNumberOfCalls(), 3);
  EXPECT_EQ(sum->GetSpendTime(), 150);
  EXPECT_EQ(sum->GetMinCall(), 20);
  EXPECT_EQ(sum->GetMaxCall(), 100);
  EXPECT_EQ(sum->GetSpendTimeWithoutChildren(), 150);  // children time is not merged
  EXPECT_NE(AssertText([&] { In(sum)->Merge(nullptr); }), "<none>");
  EXPECT_NE(AssertText([&] { In(sum)->MergeChildren(nullptr, ogbArea); }), "<none>");

  // Children regrouped by area: one child entry with the sums.
  IPtr<IZtMethodStatistics> byArea = Entry(u"A");
  In(byArea)->MergeChildren(parent.get(), ogbArea);
  ASSERT_EQ(byArea->GetChildrenCalls()->GetCount(), 1);
  EXPECT_EQ(byArea->GetChildrenCalls()->GetItem(0)->GetGroupBy(), ogbArea);
  EXPECT_EQ(byArea->GetSpendTime() - byArea->GetSpendTimeWithoutChildren(), 50);
}

TEST_F(MethodStatistics, SortingByFieldAndOrder) {
  // name, calls (each 10 ticks) plus one extra call of `extra` ticks.
  struct Row {
    const char16_t* name;
    int calls;
    Int64 extra;
  };
  for (const Row& r : {Row{u"b", 2, 5}, Row{u"C", 5, 1}, Row{u"a", 1, 50}}) {
    IPtr<IZtMethodStatistics> e = Entry(r.name);
    for (int i = 0; i < r.calls; ++i) In(e)->AddCall(10, nullptr, nullptr);
    In(e)->AddCall(r.extra, nullptr, nullptr);
    fOutput->Add(e.get());
  }
  IZtMethodsList& list = *fOutput;
  EXPECT_EQ(Names(list), (std::vector<std::string>{"b", "C", "a"}));  // order of addition

  list.SortBy(sfNumberOfCalls);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"C", "b", "a"}));  // most calls first
  list.SortBy(sfNumberOfCalls);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"a", "b", "C"}));
  EXPECT_EQ(list.GetSort(), 0x0104);

  list.SetSort(0x0105);  // minimum, descending: smallest first
  EXPECT_EQ(Names(list), (std::vector<std::string>{"C", "b", "a"}));
  EXPECT_EQ(list.GetSort(), 0x0105);

  struct Case {
    TZtSortField field;
    std::vector<std::string> ascending;
  };
  const std::vector<Case> cases = {
      {sfMethod, {"a", "b", "C"}},            // display texts, case-insensitive
      {sfWithChildren, {"a", "C", "b"}},      // 60, 51, 25
      {sfWithoutChildren, {"a", "C", "b"}},
      {sfMaxCall, {"a", "b", "C"}},           // 50, 10, 10 (tie unordered below)
      {sfAvgCall, {"a", "C", "b"}},           // 25, 8.5, 8.33
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.field));
    list.SetSort(Word(c.field));
    std::vector<std::string> names = Names(list);
    if (c.field == sfMaxCall) {
      EXPECT_EQ(names[0], "a");
      continue;
    }
    EXPECT_EQ(names, c.ascending);
  }
  // sfUnknown leaves the order as it is.
  list.SetSort(sfUnknown);
  const auto before = Names(list);
  list.SortBy(sfUnknown);
  EXPECT_EQ(Names(list), before);
}

TEST_F(MethodStatistics, KeysPerThreadAndSelection) {
  fOutput->Add(Entry(u"x", 7).get());
  fOutput->Add(Entry(u"y", 12).get());
  fOutput->Add(Entry(u"z", 7).get());
  EXPECT_EQ(KeyNames(*fOutput), (std::vector<std::string>{"All thread", "Thread_12", "Thread_7"}));
  EXPECT_THROW(fOutput->GetKeyName(3), EListError);
  EXPECT_THROW(fOutput->GetKeyName(-1), EListError);
  EXPECT_EQ(fOutput->GetCount(), 3);

  fOutput->SetSelectedKey(2);
  EXPECT_EQ(fOutput->GetSelectedKey(), 2);
  EXPECT_EQ(Names(*fOutput), (std::vector<std::string>{"x", "z"}));
  // Find looks at every entry whatever key is selected.
  EXPECT_TRUE(fOutput->Find(CallData(u"BO", u"T", u"y", 12)->GetHash(ogbAreaClassMethod)));
  EXPECT_FALSE(fOutput->Find(CallData(u"BO", u"T", u"y", 7)->GetHash(ogbAreaClassMethod)));
  EXPECT_THROW(fOutput->SetSelectedKey(3), EListError);

  // A grouping id that is already filed is refused.
  EXPECT_THROW(fOutput->Add(Entry(u"x", 7).get()), EStringListError);
}

// Methods whose area, class and method texts read alike when joined are
// counted apart, also once regrouped by area and method.
TEST_F(MethodStatistics, MethodsWhoseTextsJoinAlikeAreCountedApart) {
  IPtr<IZtProfilerMathodCallData> a = CallData(u"AB", u"C", u"m", 1);
  IPtr<IZtProfilerMathodCallData> b = CallData(u"A", u"BC", u"m", 1);
  IPtr<IZtProfilerMathodCallData> c = CallData(u"A", u"B", u"Cm", 1);
  fOutput->AddMethod(a.get(), ogbAreaClassMethod);
  fOutput->AddMethod(b.get(), ogbAreaClassMethod);
  fOutput->AddMethod(c.get(), ogbAreaClassMethod);
  fOutput->AddCall(a.get(), ogbAreaClassMethod, nullptr, 5, nullptr, nullptr);
  fOutput->AddCall(b.get(), ogbAreaClassMethod, nullptr, 7, nullptr, nullptr);
  fOutput->AddCall(b.get(), ogbAreaClassMethod, nullptr, 7, nullptr, nullptr);
  fOutput->AddCall(c.get(), ogbAreaClassMethod, nullptr, 9, nullptr, nullptr);
  ASSERT_EQ(fOutput->GetCount(), 3);
  EXPECT_EQ(fOutput->Find(a->GetHash(ogbAreaClassMethod))->GetNumberOfCalls(), 1);
  EXPECT_EQ(fOutput->Find(b->GetHash(ogbAreaClassMethod))->GetNumberOfCalls(), 2);
  EXPECT_EQ(fOutput->Find(c->GetHash(ogbAreaClassMethod))->GetNumberOfCalls(), 1);

  IPtr<TZtProfilerOutputStatistics> byMethod = NewObject<TZtProfilerOutputStatistics>();
  fHandler->InitProfilerOutput(byMethod.get());
  byMethod->Init(1000);
  fOutput->ExportStatistics(byMethod.get(), ogbAreaMethod);
  ASSERT_EQ(byMethod->GetCount(), 3);
  EXPECT_EQ(byMethod->Find(a->GetHash(ogbAreaMethod))->GetSpendTime(), 5);
  EXPECT_EQ(byMethod->Find(b->GetHash(ogbAreaMethod))->GetSpendTime(), 14);
  EXPECT_EQ(byMethod->Find(c->GetHash(ogbAreaMethod))->GetSpendTime(), 9);
  byMethod->Dispose();
}

// Thread keys sort as their names do as text, whatever the number of
// digits, and a key lists its thread's entries in order of addition, for
// the keys made at once and for those an entry added later makes.
TEST_F(MethodStatistics, ThreadKeysSortAsTextAndKeepOrderOfAddition) {
  const Cardinal threads[] = {7, 4294967295u, 10, 1, 0, 100, 12, 2, 1000000000, 99};
  std::vector<std::string> expected;
  for (Cardinal t : threads) expected.push_back(StringToUtf8(u"Thread_" + IntToStr(Int64(t))));
  std::sort(expected.begin(), expected.end());
  expected.insert(expected.begin(), "All thread");
  for (const bool keysFirst : {false, true}) {
    SCOPED_TRACE(keysFirst ? "keys made before the entries" : "keys made after the entries");
    IPtr<TZtProfilerOutputStatistics> output = NewObject<TZtProfilerOutputStatistics>();
    fHandler->InitProfilerOutput(output.get());
    output->Init(1000);
    if (keysFirst) {
      ASSERT_EQ(output->GetKeyCount(), 1);
    }
    // Three rounds over the threads: entries "<round>-<thread>".
    for (int round = 0; round < 3; ++round)
      for (Cardinal t : threads) {
        const String method = IntToStr(round) + u"-" + IntToStr(Int64(t));
        output->Add(output->NewMethodStatistics(CallData(u"BO", u"T", method.c_str(), t).get(), ogbAreaClassMethod)
                        .get());
      }
    ASSERT_EQ(KeyNames(*output), expected);
    for (Integer key = 1; key < output->GetKeyCount(); ++key) {
      output->SetSelectedKey(key);
      const String thread = output->GetKeyName(key).substr(7);
      std::vector<std::string> rows;
      for (const char16_t* round : {u"0-", u"1-", u"2-"}) rows.push_back(StringToUtf8(round + thread));
      EXPECT_EQ(Names(*output), rows);
    }
    output->Dispose();
  }
}

// Entries added once the keys were shown are filed in their thread's key;
// a new thread's key takes its sorted place and the chosen key stays
// chosen. Grouping ids are found before and after the collection grows
// past the size it searches.
TEST_F(MethodStatistics, KeysFollowEntriesAddedAfterThem) {
  for (int i = 0; i < 4; ++i) fOutput->Add(Entry((u"a" + IntToStr(i)).c_str(), 5).get());
  fOutput->Add(Entry(u"b", 7).get());
  ASSERT_EQ(KeyNames(*fOutput), (std::vector<std::string>{"All thread", "Thread_5", "Thread_7"}));
  fOutput->SetSelectedKey(2);
  for (int i = 0; i < 12; ++i) {
    const String name = u"c" + IntToStr(i);
    fOutput->Add(Entry(name.c_str(), i % 2 == 0 ? 7 : 3).get());
  }
  EXPECT_EQ(KeyNames(*fOutput), (std::vector<std::string>{"All thread", "Thread_3", "Thread_5", "Thread_7"}));
  EXPECT_EQ(fOutput->GetKeyName(fOutput->GetSelectedKey()), u"Thread_7");
  EXPECT_EQ(Names(*fOutput), (std::vector<std::string>{"b", "c0", "c2", "c4", "c6", "c8", "c10"}));
  for (const char16_t* method : {u"a0", u"a3", u"b", u"c11"})
    EXPECT_TRUE(fOutput->Find(Entry(method, method[0] == u'c' ? 3 : method[0] == u'b' ? 7 : 5)->GetHash()))
        << StringToUtf8(method);
  EXPECT_FALSE(fOutput->Find(Entry(u"b", 5)->GetHash()));
  EXPECT_THROW(fOutput->Add(Entry(u"c3", 3).get()), EStringListError);
  fOutput->SetSelectedKey(0);
  EXPECT_EQ(fOutput->GetCount(), 17);
}

TEST_F(MethodStatistics, CallersAndDisplayTexts) {
  IPtr<IZtProfilerArea> area = NewObject<TZtProfilerArea>(u"BO", u"Business objects");
  fController->RegisterArea(area.get());
  IPtr<IZtMethodStatistics> p = Entry(u"P", 1, u"TA");
  IPtr<IZtMethodStatistics> q = Entry(u"Q", 1, u"TB");
  IPtr<IZtMethodStatistics> c = Entry(u"C", 1, u"TC");
  for (auto& e : {p, q, c}) fOutput->Add(e.get());
  In(p)->AddChildCall(c.get(), 1);
  In(q)->AddChildCall(c.get(), 1);
  EXPECT_EQ(Names(*c->GetCallers()), (std::vector<std::string>{"P", "Q"}));
  EXPECT_EQ(p->GetCallers()->GetCount(), 0);

  EXPECT_EQ(p->GetDisplayMethod(), u"BO.TA.P");
  IPtr<IZtMethodStatistics> byMethod =
      fOutput->NewMethodStatistics(CallData(u"BO", u"TA", u"P", 1).get(), ogbAreaMethod);
  EXPECT_EQ(byMethod->GetDisplayMethod(), u"BO.Business objects.P");
  IPtr<IZtMethodStatistics> byArea =
      fOutput->NewMethodStatistics(CallData(u"XX", u"TA", u"P", 1).get(), ogbArea);
  EXPECT_EQ(byArea->GetDisplayMethod(), u"XX.XX");  // a null helper for an unknown code

  // Without a context the error's text becomes the display text.
  IPtr<TZtProfilerOutputStatistics> lone = NewObject<TZtProfilerOutputStatistics>();
  lone->Init(1);
  IPtr<IZtMethodStatistics> orphan =
      lone->NewMethodStatistics(CallData(u"BO", u"T", u"M", 1).get(), ogbArea);
  EXPECT_FALSE(orphan->GetDisplayMethod().empty());
  lone->Dispose();
}

}  // namespace
