#include "base/lib/Core/iZRLDataSetSorter.h"

#include <gtest/gtest.h>

#include "base/lib/Core/iDynamicSQLAggregate.h"
#include "platform/rtl/RtlUnicode.h"

namespace {

using namespace zt;

TEST(SorterLegacyTest, CompareField) {
  struct Case {
    const char* Field;
    const char* OrderID;
    bool Expected;
  } cases[] = {
      {"Name", "name", true},                      // plain names ignore case
      {"Firm_ID.Name", "Firm", true},              // the link, without its _ID
      {"Firm_ID.Name", "Firm_ID", true},           // the link field itself
      {"Firm_ID.Code", "FirmCode", true},          // path joined
      {"Firm_ID.Code", "Firm_Code", true},         // path joined after "ID."
      {"Firm_ID", "FIRM", true},                   // link field without its _ID
      {"Firm", "FIRM_ID", true},
      {"DocDate$DATE", "docdate", true},           // date type suffix
      {"CreatedAt", "CreatedAtDATETIME", true},
      {"$Firm$Name", "Firm", true},                // between the dollar signs
      {"$Firm$Name$DATE", "Firm", true},
      {"$FirmName", "$FIRMNAME", true},
      {"$FirmName", "FirmName", false},            // no second dollar: the first one stays
      {"$F$Name", "F", true},
      {"$$Name", "Name", false},                   // a second dollar right after the first is no split
      {"DisplayName", "DocNumber", true},
      {"displayname", "DOCUMENTNUMBER", true},
      {"DisplayName", "Number", false},
      {"Firm.Name", "Firm_Name", true},            // dots as underscores
      {"Rows.Firm.Name", "ROWS_FIRM_NAME", true},
      {"Rows.Firm.Name", "X_Firm_Name", true},     // the rest after the first step ends the id
      {"Rows.Firm.Date", "X_FIRM_DATEDATETIME", true},
      {"Rows.Firm.Name", "X_Firm_Nam", false},     // the last test's answer is final
      {"Rows.Name", "X_Name", false},              // one dot: no such test
      {"firm_id.name", "Firm", false},             // path markers are case-sensitive
      {"", "", false},
      {" ", "Name", false},
      {"Name", "\t ", false},
      {"Other", "Name", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CZRLSorterLegacy::CompareField(S(c.Field), S(c.OrderID)), c.Expected)
        << c.Field << " / " << c.OrderID;
}

TEST(SorterLegacyTest, AggregateTables) {
  EXPECT_EQ(String(ZtAggregateFunctionSQL[afRowNumber]), u"ROWNUMBER");
  EXPECT_EQ(String(ZtAggregateFunctionNames[afAvg]), u"afAvg");
}

}  // namespace
