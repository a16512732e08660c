/*
 * Tests the comparison of business keys held as text, the record describing one key, and the list
 * of such records. Compare interprets both texts by the key's data type, while
 * CompareTakeIntoAccountKeyType adds a rule of its own for empty numbers. The record cuts long
 * names and can be cleared or set up as the identity key. The list works on copies, so changing a
 * record taken from it does not change the list.
 */
#include "base/lib/Core/iBusinessKeys.h"

#include <gtest/gtest.h>

#include "base/lib/Core/iStructures.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlUnicode.h"
#include "TestSupport.h"

namespace {

using namespace zt;

struct CompareCase {
  TZtKeyDataType type;
  const char16_t* a;
  const char16_t* b;
  int expected;  // compared by sign
};

TEST(BusinessKeys, CompareByKeyDataType) {
  // Numbers are compared by value: as integers 10 is above 9, although as text it would come
  // first. The currency pair 10,4999 and 10,5 must differ, so the amounts may not be rounded to
  // two decimals before comparing.
  const CompareCase cases[] = {
      {ktInteger, u"10", u"9", 1},
      {ktInteger, u"abc", u"0", 0},  // not a number: 0
      {ktInteger, u"", u"-1", 1},    // empty counts as 0
      {ktInteger, u"-5", u"-5", 0},
      {ktString, u"abc", u"ABC", 0},
      {ktString, u"čaj", u"dom", -1},   // Slovak: č between c and d
      {ktString, u"chata", u"hrad", 1},  // Slovak: ch after h
      {ktASCIIString, u"abc", u"ABD", -1},
      {ktASCIIString, u"abc", u"ABC", 0},
      {ktFloat, u"1,5", u"1,25", 1},  // thread format: decimal comma
      {ktFloat, u"x", u"0", 0},
      {ktDateTime, u"45000,5", u"45000", 1},  // compared as numbers
      // Equal keys of the currency and unknown kinds compare equal.
      {ktCurrency, u"10,50", u"10,5", 0},
      {ktCurrency, u"10,4999", u"10,5", -1},
      {ktCurrency, u"", u"0", 0},
      {ktUnknown, u"Abc", u"abc", 0},
      {ktUnknown, u"a", u"b", -1},
  };
  // Only the sign of the result is promised, so it is reduced with SignOf before the check.
  for (const CompareCase& c : cases)
    EXPECT_EQ(SignOf(CfxBusinessKey::Compare(c.type, c.a, c.b)), c.expected)
        << int(c.type) << " '" << rtl::StringToUtf8(c.a) << "' '" << rtl::StringToUtf8(c.b) << "'";
}

TEST(BusinessKeys, CompareTakeIntoAccountKeyTypeSortsEmptyNumbersLast) {
  // For numeric and date keys an empty text sorts after any value, even after 5, and two empty
  // texts are equal. Under plain Compare an empty integer counts as 0 and would come before 5.
  const CompareCase cases[] = {
      {ktInteger, u"", u"5", 1},   {ktInteger, u"5", u"", -1}, {ktInteger, u"", u"", 0},
      {ktFloat, u"", u"-1", 1},    {ktDateTime, u"1", u"", -1}, {ktString, u"", u"", 0},
      {ktString, u"", u"a", -1},   // texts: empty is simply the smallest
      {ktUnknown, u"b", u"A", 1},  // text comparison
      {ktInteger, u"10", u"9", 1},
  };
  for (const CompareCase& c : cases)
    EXPECT_EQ(SignOf(CfxBusinessKey::CompareTakeIntoAccountKeyType(c.a, c.b, c.type)), c.expected)
        << int(c.type) << " '" << rtl::StringToUtf8(c.a) << "' '" << rtl::StringToUtf8(c.b) << "'";
}

TEST(BusinessKeys, RecordClearIdentityKeyAndNameLength) {
  TZtBusinessKeyDescRecord key;
  // A fresh record with no key set answers MaxInt, not 0 or a negative number.
  EXPECT_EQ(key.CheckClearKeyStructure(), MaxInt);
  key.InitializeIDKey();
  EXPECT_EQ(key.Name(), u"ID");
  EXPECT_EQ(key.DataType, ktString);
  EXPECT_EQ(key.Flags, TZtBusinessKeyFlags{kfInternal});
  EXPECT_TRUE(key.Map.Empty());
  EXPECT_EQ(key.DisplayName(), u"Interný identifikátor");
  EXPECT_EQ(key.Expression(), u"ID");
  EXPECT_EQ(key.SQL(), u"A.ID");
  EXPECT_TRUE(CFxStructure::ValidateNameForSQL(key.Name()));

  // Names and display names are cut to 30 characters without an error; 40 characters become 30,
  // and 31 lose just the last one.
  key.SetName(String(40, u'N'));
  EXPECT_EQ(key.Name(), String(30, u'N'));
  key.SetDisplayName(String(31, u'D'));
  EXPECT_EQ(key.DisplayName(), String(30, u'D'));

  // Gives the field code and the map values other than their defaults, so that the checks after
  // Clear can show they were reset.
  key.InitializeExpressionFieldCode(7);
  key.Map.Include(3);
  key.Clear();
  EXPECT_EQ(key.Name(), u"");
  EXPECT_EQ(key.ExpressionFieldCode(), 0);
  EXPECT_EQ(key.DataType, ktUnknown);
  EXPECT_TRUE(key.Flags.Empty());
  EXPECT_TRUE(key.Map.Empty());
}

TZtBusinessKeyDescRecord Key(const char16_t* name, const char16_t* expression) {
  TZtBusinessKeyDescRecord key;
  key.SetName(name);
  key.SetExpression(expression);
  return key;
}

TEST(BusinessKeys, DescriptionsOwnTheirCopies) {
  TZtKeyDescriptions list;
  // Add returns the index of the new entry, counted from 0.
  EXPECT_EQ(list.Add(Key(u"ID", u"ID")), 0);
  EXPECT_EQ(list.Add(Key(u"Code", u"Code")), 1);
  EXPECT_EQ(list.Add(Key(u"Názov", u"Name")), 2);
  EXPECT_EQ(list.IndexOfName(u"id"), 0);
  // The search ignores letter case for accented letters too, so Á matches á.
  EXPECT_EQ(list.IndexOfName(u"NÁZOV"), 2);
  EXPECT_EQ(list.IndexOfName(u"Missing"), -1);
  EXPECT_EQ(list.IndexOfExpression(u"name"), 2);
  // With three entries the valid indexes are 0 to 2; the first one past the end and the first
  // below zero both raise.
  EXPECT_THROW(list.GetItem(3), EListError);
  EXPECT_THROW(list.GetItem(-1), EListError);

  TZtBusinessKeyDescRecord item = list.GetItem(1);
  item.SetName(u"Changed");
  EXPECT_EQ(list.GetItem(1).Name(), u"Code");  // a copy

  TZtKeyDescriptions copy;
  // An entry present beforehand shows that Assign replaces the content instead of appending to it.
  copy.Add(Key(u"Old", u"Old"));
  copy.Assign(&list);
  EXPECT_EQ(copy.Count(), 3);
  EXPECT_EQ(copy.IndexOfName(u"Old"), -1);
  copy.Assign(&copy);  // to itself: unchanged
  EXPECT_EQ(copy.Count(), 3);
  // The cast gives the null a type, so that the Assign overload for descriptions is chosen. A null
  // source empties the list.
  copy.Assign(static_cast<const TZtKeyDescriptions*>(nullptr));
  EXPECT_EQ(copy.Count(), 0);
}

}  // namespace
