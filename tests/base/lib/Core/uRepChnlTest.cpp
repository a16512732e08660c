/*
 * Checks how a report channel turns a dotted path and an object id into a typed result. The first
 * two parts of the path are looked up in the channel's definition lines and give a packed class
 * id; the object is then loaded from an object space, and the last part names the field to read.
 * The field's data type selects the kind of result. Where there is nothing to load the result is
 * an empty string, whereas a protected field raises.
 */
#include <gtest/gtest.h>

#include "base/lib/Core/ExprTestSupport.h"
#include "base/lib/Core/uRepChnl.h"
#include "platform/rtl/RtlDateTime.h"
#include "zt/zrl/iDateTime.h"

namespace repchnltest {

using namespace zt;
using exprtest::TExprObjectSpace;

// An exact name is tried first, and the fallback then takes the first line that begins with the
// name. Line order matters: "ORDERS.EMPTY" begins two lines and gets the empty one, while
// "ORDERS.EMPTYN" fits only the later line.
TEST(RepChannelDefinitions, ExactMatchThenPrefixFallback) {
  TZtReportChannel channel;
  rtl::TStringList* d = channel.Definitions();
  d->Add(u"orders.customer=CUSTOMER");
  d->Add(u"ORDERS.EMPTY=");
  d->Add(u"ORDERS.EMPTYNOT=later");
  d->Add(u"NOEQUALS");
  struct Case {
    const char16_t* name;
    bool fallback;
    const char16_t* expected;
  };
  const Case cases[] = {
      {u"ORDERS.CUSTOMER", false, u"CUSTOMER"},  // case is ignored
      {u"ORDERS.CUST", false, u""},
      {u"ORDERS.CUST", true, u"CUSTOMER"},       // the name may end inside a line's name
      {u"ORDERS.EMPTY", false, u""},
      {u"ORDERS.EMPTY", true, u""},              // the fallback finds the same line first
      {u"ORDERS.EMPTYN", true, u"later"},
      {u"noequals", true, u"NOEQUALS"},          // a line without '=' gives its whole text
      {u"NOTHING", true, u""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(channel.GetDefinition(c.name, c.fallback), c.expected) << StringToUtf8(c.name);
}

class RepChannelValues : public ::testing::Test {
 protected:
  void SetUp() override {
    // The channel needs its object space before the first Get, because field values are read from
    // objects loaded there.
    channel.SetObjectSpace(space.get());
    channel.Definitions()->Add(u"ORDERS.CUSTOMER=" + ZRLGuid::Pack(customer));
    channel.Definitions()->Add(u"ORDERS.NONE=" + ZRLGuid::NullPacked());
    exprtest::TExprFields& row = space->Row(customer, u"C000000001");
    row.SetString(u"Name", u"Firma");
    row.SetInteger(u"Count", 7);
    // Above the 32-bit range, so a result shortened to 32 bits would show.
    row.Set(u"Big", dtInt64)->SetAsInt64(5000000000LL);
    row.SetFloat(u"Rate", 1.25);
    row.Set(u"Ok", dtBoolean)->SetAsBoolean(true);
    row.Set(u"Word", dtWord)->SetAsInteger(3);
    row.SetDate(u"Day", EncodeDate(2021, 3, 5));
    row.SetDate(u"NoDay", 0);
    row.Set(u"Bytes", dtBytes);
    row.SetString(u"Secret", u"x");
    row.Protect(u"Secret");
  }
  std::string Get(StringView path, StringView oid = u"C000000001", StringView dateFormat = u"") {
    TQREvResult r;
    // Old text is put in first, so an expected "string:" or "error:" proves that the call clears
    // it.
    r.strResult = u"stale";
    channel.GetFieldValue(r, dateFormat, path, oid);
    // Indexed by r.Kind, so the order of the names must follow the order of the enumeration's
    // values.
    static const char* kinds[] = {"int", "double", "string", "bool", "error"};
    std::string shown = std::string(kinds[r.Kind]) + ":";
    switch (r.Kind) {
      case resInt: return shown + std::to_string(r.intResult);
      case resDouble: return shown + std::to_string(r.dblResult);
      case resBool: return shown + (r.booResult ? "true" : "false");
      default: return shown + StringToUtf8(r.strResult);
    }
  }

  const TGUID customer = TGUID::Parse("{31111111-2222-3333-4444-555555555555}");
  IPtr<TExprObjectSpace> space = NewObject<TExprObjectSpace>();
  // Declared after the space, so it is destroyed first and never outlives the space it was given.
  TZtReportChannel channel;
};

TEST_F(RepChannelValues, FieldsByDataType) {
  EXPECT_EQ(Get(u"Orders.Customer.Name"), "string:Firma");
  EXPECT_EQ(Get(u"Orders.Customer.Count"), "int:7");
  EXPECT_EQ(Get(u"Orders.Customer.Big"), "int:5000000000");
  // std::to_string prints six decimals, hence 1.250000 for 1.25.
  EXPECT_EQ(Get(u"Orders.Customer.Rate"), "double:1.250000");
  EXPECT_EQ(Get(u"Orders.Customer.Ok"), "bool:true");
  EXPECT_EQ(Get(u"Orders.Customer.Word"), "string:3");        // a word comes as text
  EXPECT_EQ(Get(u"Orders.Customer.Day", u"C000000001", u"yyyy-mm-dd"), "string:2021-03-05");
  // Without a format the date must look as FormatDateTime renders it for an empty format, so no
  // fixed text is expected here.
  EXPECT_EQ(Get(u"Orders.Customer.Day"),
            "string:" + StringToUtf8(CFxDateTime::FormatDateTime(u"", EncodeDate(2021, 3, 5))));
  EXPECT_EQ(Get(u"Orders.Customer.NoDay"), "string:");
  EXPECT_EQ(Get(u"Orders.Customer.Bytes"), "error:");           // no value of this type
  EXPECT_EQ(Get(u"Orders.Customer.Missing"), "error:");         // no field: no type
  // The protection error reaches the caller and is not turned into an "error" result.
  EXPECT_THROW(Get(u"Orders.Customer.Secret"), EDataProtection);
}

TEST_F(RepChannelValues, NothingToLoadGivesAnEmptyString) {
  // Comparing this counter after the first five calls shows that blank ids, the null class and
  // unknown definitions end before a load is tried, which the empty result alone would not prove.
  const Integer loads = space->Loads;
  EXPECT_EQ(Get(u"Orders.Customer.Name", u"0000000000"), "string:");
  EXPECT_EQ(Get(u"Orders.Customer.Name", u"          "), "string:");
  EXPECT_EQ(Get(u"Orders.Customer.Name", u""), "string:");
  EXPECT_EQ(Get(u"Orders.None.Name"), "string:");                 // the null class never loads
  EXPECT_EQ(Get(u"Orders.Unknown.Name"), "string:");              // no definition
  EXPECT_EQ(space->Loads, loads);
  EXPECT_EQ(Get(u"Orders.Customer"), "string:");                  // one dot: no field part
  EXPECT_EQ(Get(u"Orders.Customer.Name", u"C000000002"), "string:");  // no such object
  space->FailLoads = true;
  EXPECT_EQ(Get(u"Orders.Customer.Name"), "string:");            // a failing load is silent
  // Reset first, so that the last check depends on the invalid state and not on a failing load.
  space->FailLoads = false;
  space->LoadedState = TZtBusinessObjectStates{osInvalid};
  EXPECT_EQ(Get(u"Orders.Customer.Name"), "string:");            // invalid objects are not read
}

}  // namespace repchnltest
