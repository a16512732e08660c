// The handler frame's rules: the export text, the filter of the methods
// list and finding a method's row again.
#include "zt/profilere/rProfilingHandler.h"

#include <gtest/gtest.h>

#include <ctime>

#include "ProfilerTestSupport.h"
#include "TestSupport.h"

namespace {

using namespace zt;

class HandlerFrameRules : public proftest::ServiceFixture {
 protected:
  void SetUp() override {
    proftest::ServiceFixture::SetUp();
    fOutput = CFxProfilerOutputStatistic::New(fHandler.get());
    for (const char16_t* method : {u"Load", u"LoadAll", u"load", u"Save", u"LoadEntityValues"})
      Add(u"PA", u"TFirm", method);
    fList = IntfCast<IZtMethodsList>(fOutput);
  }
  void TearDown() override {
    fList = nullptr;
    IntfCast<IZtDisposable>(fOutput)->Dispose();
    fOutput = nullptr;
    proftest::ServiceFixture::TearDown();
  }
  void Add(const char16_t* area, const char16_t* cls, const char16_t* method) {
    IPtr<IZtProfilerMathodCallData> data = NewObject<TZtProfilerMathodCallData>(area, cls, method, 5);
    IntfCast<IZtProfilerOutputExportStatistics>(fOutput)->AddMethod(data.get(), ogbAreaClassMethod);
  }
  std::vector<String> Names(const std::vector<Integer>& positions) {
    std::vector<String> names;
    for (Integer p : positions) names.push_back(fList->GetItem(p)->GetDisplayMethod());
    return names;
  }
  IPtr<IZtProfilerOutput> fOutput;
  IPtr<IZtMethodsList> fList;
};

TEST(HandlerFrameExport, QuotesTheHeaderAndTheFirstCellOnly) {
  EXPECT_EQ(QuoteCell(u"a\"b"), u"\"a\"\"b\"\t");
  EXPECT_EQ(QuoteCell(u""), u"\"\"\t");
  const std::vector<String> captions{u"method", u"w/children", u"wo/children", u"calls",
                                     u"min",    u"max",        u"avg",         u"ThreadId"};
  EXPECT_EQ(ZtProfilerExportHeader(captions),
            u"\"method\"\t\"w/children\"\t\"wo/children\"\t\"calls\"\t\"min\"\t\"max\"\t\"avg\"\t\"ThreadId\"\t\r\n");
  EXPECT_EQ(ZtProfilerExportRow({u"PA.\"x\"", u"1,5", u"3"}), u"\"PA.\"\"x\"\"\"\t1,5\t3\t\r\n");
  EXPECT_EQ(ZtProfilerExportRow({}), u"\r\n");
}

TEST_F(HandlerFrameRules, RowCellsFollowTheColumns) {
  const std::vector<String> cells = ZtProfilerRowCells(fList->GetItem(0).get());
  ASSERT_EQ(cells.size(), 8u);
  EXPECT_EQ(cells[0], u"PA.TFirm.Load");
  EXPECT_EQ(cells[3], u"0");
  EXPECT_EQ(cells[7], u"5");
}

TEST_F(HandlerFrameRules, FilterMatchesAnywhereIgnoringCase) {
  EXPECT_EQ(Names(ZtProfilerFilterPositions(fList.get(), u"[.]Load$")),
            (std::vector<String>{u"PA.TFirm.Load", u"PA.TFirm.load"}));
  EXPECT_EQ(Names(ZtProfilerFilterPositions(fList.get(), u"[.]Load$|[.]LoadEntityValues$")).size(), 3u);
  EXPECT_EQ(ZtProfilerFilterPositions(fList.get(), u"Firm").size(), 5u);
  EXPECT_TRUE(ZtProfilerFilterPositions(fList.get(), u"^SRV").empty());
  // An incomplete pattern is the engine's error.
  EXPECT_ANY_THROW(ZtProfilerFilterPositions(fList.get(), u"("));
}

// A pattern that matches a name at an empty place keeps it: the look-ahead
// that hides an area, and ^ or x* that every name matches, listed nothing.
TEST_F(HandlerFrameRules, AnEmptyMatchKeepsTheName) {
  Add(u"TCP", u"TFirm", u"Send");
  const struct {
    const char16_t* Pattern;
    size_t Kept;
  } cases[] = {
      {u"^(?!.*TCP)", 5}, {u"(?=.*LoadAll)", 1}, {u"^x*", 6}, {u"^", 6}, {u"$", 6}, {u"\\b", 6}, {u"^(?!)", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(rtl::StringToUtf8(c.Pattern));
    EXPECT_EQ(ZtProfilerFilterPositions(fList.get(), c.Pattern).size(), c.Kept);
  }
  for (const String& name : Names(ZtProfilerFilterPositions(fList.get(), u"^(?!.*TCP)")))
    EXPECT_EQ(name.find(u"TCP"), String::npos) << rtl::StringToUtf8(name);
}

// A name of millions of characters that the engine gives up on is not
// kept and counted; every other name is still decided by the same pattern,
// which stays in force (the list was shown whole, unfiltered).
TEST_F(HandlerFrameRules, ANameTheEngineGivesUpOnLeavesTheOthersFiltered) {
  std::u16string huge;
  for (int i = 0; i < 3400000; ++i) huge += u"TCP";
  Add(u"BO", u"TFirm", huge.c_str());
  Integer undecided = -1;
  String reason;
  const std::vector<String> names =
      Names(ZtProfilerFilterPositions(fList.get(), u"TCP.*(Send|Recv)|[.]Load$", &undecided, &reason));
  EXPECT_EQ(names, (std::vector<String>{u"PA.TFirm.Load", u"PA.TFirm.load"}));
  EXPECT_EQ(undecided, 1);
  EXPECT_FALSE(reason.empty());
  EXPECT_EQ(ZtProfilerFilterPositions(fList.get(), u"Firm", &undecided).size(), 6u);
  EXPECT_EQ(undecided, 0);
}

// A pattern of a thousand characters pasted over a name of millions: the
// engine tried it at every start of the name (50 s of processor time at 10
// million). A key now spends at most the filter's budget on the engine, the
// name it could not finish is counted undecided, every other name is still
// decided, and ten times the name costs about the same.
TEST_F(HandlerFrameRules, ALongPatternOverAHugeNameStaysWithinTheKeysBudget) {
  const String pattern = String(1000, u'k') + u"\\$";
  Add(u"BO", u"Cls", (String(1000, u'k') + u"$").c_str());
  const auto cpu = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
  };
  double seconds[2] = {};
  const Integer sizes[2] = {1000000, 10000000};
  for (int n = 0; n < 2; ++n) {
    Add(u"BO", u"Cls", (u"Z" + String(size_t(sizes[n]), u'k')).c_str());
    TZtProfilerFilterTexts texts;
    Integer undecided = -1;
    String reason;
    // The first key makes the names' texts; the next ones use them.
    ZtProfilerFilterPositions(fList.get(), pattern, &undecided, &reason, &texts);
    const double before = cpu();
    const std::vector<String> names = Names(ZtProfilerFilterPositions(fList.get(), pattern, &undecided, &reason, &texts));
    seconds[n] = cpu() - before;
    EXPECT_EQ(names, std::vector<String>{u"BO.Cls." + String(1000, u'k') + u"$"});
    EXPECT_EQ(undecided, n + 1);
    EXPECT_FALSE(reason.empty());
  }
  EXPECT_LT(seconds[1], 3 * seconds[0] + 0.05) << seconds[0] << " s at 1M, " << seconds[1] << " s at 10M";
  EXPECT_LT(seconds[1], (kSanitized ? 5 : 1) * 4 * ZtProfilerFilterBudgetSeconds) << seconds[1];
}

TEST_F(HandlerFrameRules, FindRowFallsBackToTheFirstRow) {
  const Cardinal save = fList->GetItem(3)->GetHash();
  EXPECT_EQ(ZtProfilerFindRow(fList.get(), nullptr, save), 3);
  EXPECT_EQ(ZtProfilerFindRow(fList.get(), nullptr, 0), 0);
  EXPECT_EQ(ZtProfilerFindRow(fList.get(), nullptr, 12345), 0);
  const std::vector<Integer> visible{1, 3};
  EXPECT_EQ(ZtProfilerFindRow(fList.get(), &visible, save), 1);
  // Hidden by the filter: the first row.
  EXPECT_EQ(ZtProfilerFindRow(fList.get(), &visible, fList->GetItem(2)->GetHash()), 0);
  const std::vector<Integer> stale{99, 3};
  EXPECT_EQ(ZtProfilerFindRow(fList.get(), &stale, save), 1);
  EXPECT_EQ(ZtProfilerFindRow(nullptr, nullptr, save), 0);
}

}  // namespace
