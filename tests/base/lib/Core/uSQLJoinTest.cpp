#include "base/lib/Core/uSQLJoin.h"

#include <gtest/gtest.h>

#include "base/lib/Core/uTokenizer.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/LogTestSupport.h"
#include "zt/zrl/uZRLSpecialLogs.h"

namespace zt {
void PrintTo(const TZtSQLJoinBindingResult& r, std::ostream* os) {
  *os << "{" << rtl::StringToUtf8(r.Alias) << ", " << rtl::StringToUtf8(r.FieldName) << "}";
}
}  // namespace zt

namespace {

using namespace zt;

// The analysis log switched to the calling thread's memory for one test.
class SQLJoinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fLog = LogDataProtectionReportExport;
    ASSERT_NE(fLog, nullptr);
    fEnabled = fLog->GetEnabled();
    fLevel = fLog->GetLevel();
    fTargets = fLog->Targets();
    logtest::ToMemory(fLog, logDebug);
    fCapture.Clear();
  }
  void TearDown() override {
    fLog->SetTargets(fTargets);
    fLog->SetLevel(fLevel);
    fLog->SetEnabled(fEnabled);
  }

  TZtCustomLog* fLog = nullptr;
  bool fEnabled = false;
  TZtLogLevel fLevel{};
  TZtLogTargets fTargets{};
  logtest::MemoryCapture fCapture;
};

TEST_F(SQLJoinTest, ParentBindings) {
  struct Case {
    const char* Fragment;
    const char* Alias;
    const char* Field;
  } cases[] = {
      {"LEFT JOIN Firms F ON F.ID = A.Firm_ID", "A", "Firm_ID"},
      {"JOIN T ON A.X = T.ID", "A", "X"},                     // the joined alias on the right
      {"JOIN T ON t.id = a.x", "a", "x"},                     // alias compared ignoring case
      {"JOIN dbo.Firms AS F ON F.ID = A.FirmID", "A", "FirmID"},  // own alias: last name before ON
      {"JOIN T ON T.ID = A.X AND T.Kind = 2", "A", "X"},      // the first comparison decides
      {"JOIN T ON T.Kind = 2 AND T.ID = A.X", "A", "X"},      // ... unless it gave no field
      {"JOIN T ON (T.ID = A.X) OR T.ID = B.Y", "A", "X"},
      {"JOIN T ON T.ID = :Param", "", ""},                    // a parameter: empty alias and field
      {"JOIN T ON :P = T.ID", "", ""},
      {"JOIN T ON T.A = :P AND :Q = :R", "", ""},             // a parameter with no room left
      {"JOIN T", "", ""},                                     // no ON
      {"JOIN T ON T.A = B.C.D", "", ""},                      // a fifth part
      {"JOIN T ON T.Code = 'X' ", "'X'", ""},                 // a string: an alias without a field
      {"JOIN T ON \"T\".ID = \"A\".X", "", ""},               // quoted names keep their quotes
      {"JOIN \"T\" ON \"T\".ID = \"A\".X", "\"A\"", "X"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    TZtSQLJoinBindingResult r{u"stale", u"stale"};
    EXPECT_TRUE(TZtSQLJoin::New()->FindParentBinding(S(c.Fragment), r)) << c.Fragment;
    EXPECT_EQ(r, (TZtSQLJoinBindingResult{S(c.Alias), S(c.Field)})) << c.Fragment;
  }
}

TEST_F(SQLJoinTest, FailedAnalysisAnswersFalseAndLogs) {
  TZtSQLJoinBindingResult r{u"stale", u"stale"};
  EXPECT_FALSE(TZtSQLJoin::New()->FindParentBinding(u"JOIN T ON T.ID ? A.X", r));
  EXPECT_EQ(r, TZtSQLJoinBindingResult{});
  const auto texts = fCapture.Texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], "Parse SQL JOIN Fragment: \"JOIN T ON T.ID ? A.X\"");
  EXPECT_EQ(texts[1], "Parse SQL JOIN Error.");
}

TEST(SQLJoinMarksTest, EveryTopLevelFromHasBothMarks) {
  struct Case {
    const char* Sql;
    bool Expected;
  } cases[] = {
      {"SELECT {FIELDS} FROM T A {JOIN} {WHERE}", true},
      {"SELECT * FROM T {WHERE}", false},
      {"SELECT * FROM T A {JOIN} {ANDWHERE} UNION SELECT * FROM U B {JOIN}", false},
      {"SELECT * FROM T A {JOIN} {ANDWHERE} UNION SELECT * FROM U B {JOIN} {WHERE}", true},
      {"SELECT (SELECT X FROM U) FROM T {join} {where}", true},
      {"SELECT * FROM (SELECT * FROM U {JOIN} {WHERE}) X", false},  // marks inside parentheses count for nothing
      {"{JOIN} {WHERE} SELECT * FROM T", false},                  // marks before the FROM count for nothing
      {"SELECT 1", true},
      {"", true},
      {"SELECT * FROM T A {JOIN} /* {WHERE} */", false},          // a comment is no mark
  };
  for (const auto& c : cases) EXPECT_EQ(ZtMatchingJoinWhereMarks(S(c.Sql)), c.Expected) << c.Sql;
  EXPECT_THROW(ZtMatchingJoinWhereMarks(u"SELECT * FROM T WHERE a ? b"), ENotMatched);
}

}  // namespace
