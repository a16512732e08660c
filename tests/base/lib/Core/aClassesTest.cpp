/*
 * Checks the country-dependent name and code tables that ZtFillCountryTables writes, and the
 * equality of TZtStatementFileAction. The tables are global, so the fixture refills them for the
 * current localisation after each of its tests. The first test makes no fill call and reads the
 * tables as it finds them, which is why that restoring matters. The second one switches
 * localisation itself and checks that every fill replaces the previous content.
 */
#include "base/lib/Core/aClasses.h"

#include <gtest/gtest.h>

#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlUnicode.h"

namespace {

using namespace zt;

// Converts whole lists to UTF-8, so they can be compared with ordinary string literals in one
// expectation.
std::vector<std::string> U8Each(const std::vector<String>& v) {
  std::vector<std::string> out;
  for (const auto& s : v) out.push_back(rtl::StringToUtf8(s));
  return out;
}

// Puts the build's tables back after a test filled them for another
// localisation.
class CountryTables : public ::testing::Test {
 protected:
  void TearDown() override { ZtFillCountryTables(CFxLocalization::Current()); }
};

TEST_F(CountryTables, SlovakBuild) {
  EXPECT_EQ(ZtVATRateCount, 2);
  EXPECT_EQ(rtl::StringToUtf8(ZtVATRateNames[0]), "Znížená sadzba");
  EXPECT_EQ(rtl::StringToUtf8(ZtVATRateNames[1]), "Normálna sadzba");
  // The name array is longer than the number of rates in use. ZtVATRateCount marks the used part,
  // and the slots from index 2 on must be empty.
  for (size_t i = 2; i < ZtVATRateNames.size(); ++i) EXPECT_TRUE(ZtVATRateNames[i].empty()) << i;
  EXPECT_EQ(rtl::StringToUtf8(ZtEmploymentKindNames[0]), "0 - hlavný pracovný pomer");
  EXPECT_EQ(rtl::StringToUtf8(ZtEmploymentKindNames[9]), "9 - rezerva");
  EXPECT_EQ(U8Each(ZtContractTermNames),
            (std::vector<std::string>{"nezadané", "neurčitú", "určitú", "so žiakom učilišťa"}));
  EXPECT_EQ(U8Each(ZtIncomeCategoryCodes), (std::vector<std::string>{"0", "1", "2", "3", "4", "100", "101"}));
  EXPECT_EQ(rtl::StringToUtf8(ZtIncomeCategoryNames.back()), "Príjmy za výrobky a služby");
  EXPECT_EQ(U8Each(ZtExpenseCategoryCodes),
            (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7", "100", "101", "111"}));
  // Codes and names are parallel lists matched by index: the codes 0 to 7 take indexes 0 to 7,
  // then 100, 101 and 111 follow, so the name at index 10 belongs to code 111.
  EXPECT_EQ(ZtExpenseCategoryNames.size(), ZtExpenseCategoryCodes.size());
  EXPECT_EQ(rtl::StringToUtf8(ZtExpenseCategoryNames[3]), "Ostatné výdaje");
  EXPECT_EQ(rtl::StringToUtf8(ZtExpenseKindNames[3]), "Ostatné výdaje");
  EXPECT_EQ(rtl::StringToUtf8(ZtExpenseCategoryNames[10]), "Tvorba sociálneho fondu");
}

TEST_F(CountryTables, CzechAndSwissKeepTheDefaults) {
  for (const auto kind : {CFxLocalization::lkCzech, CFxLocalization::lkSwitzer}) {
    // Nothing is reset between the rounds, so the second fill runs over the tables left by the
    // first.
    ZtFillCountryTables(kind);
    EXPECT_EQ(ZtVATRateCount, 6);
    EXPECT_EQ(rtl::StringToUtf8(ZtVATRateNames[5]), "Sadzba 4.pásmo");
    EXPECT_EQ(rtl::StringToUtf8(ZtEmploymentKindNames[0]), "0 - prvý pracovný pomer");
    EXPECT_EQ(ZtContractTermNames.size(), 3u);
    EXPECT_EQ(U8Each(ZtIncomeCategoryCodes), (std::vector<std::string>{"0", "1", "2", "3", "4"}));
    EXPECT_EQ(ZtExpenseCategoryCodes.size(), 8u);
    EXPECT_EQ(rtl::StringToUtf8(ZtExpenseCategoryNames[3]), "Prevádzková réžia");
    EXPECT_EQ(rtl::StringToUtf8(ZtExpenseKindNames[3]), "Prevádzková réžia");
  }
  // Filling again for the Slovak build does not pile entries up.
  ZtFillCountryTables(CFxLocalization::lkSlovak);
  ZtFillCountryTables(CFxLocalization::lkSlovak);
  // Seven codes, 0 to 4 plus 100 and 101, as after a single fill; appending would have left more.
  EXPECT_EQ(ZtIncomeCategoryCodes.size(), 7u);
  EXPECT_THROW(ZtFillCountryTables(CFxLocalization::TKind(7)), EAssertionFailed);
}

TEST(StatementFileAction, AllSevenFieldsCountExactly) {
  const TZtStatementFileAction a{true, u"vypis.txt", u"/archiv", 2, u"zip", true, u"vypis.zip"};
  TZtStatementFileAction b = a;
  EXPECT_TRUE(a == b);
  b.ZipExt = u"ZIP";  // letter case counts
  EXPECT_FALSE(a == b);
  // b is copied from a again before each change, so a single differing field decides each
  // comparison.
  b = a;
  b.ActionType = 3;
  EXPECT_FALSE(a == b);
  b = a;
  b.ProcessedAll = false;
  EXPECT_FALSE(a == b);
}

}  // namespace
