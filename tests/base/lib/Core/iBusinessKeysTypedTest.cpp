/*
 * Tests key comparison chosen by the general data type instead of the key data type, and the
 * mapping between the two kinds. Booleans have an order of their own, while numbers and texts
 * follow the rules for keys, with empty numbers last. Types without a key counterpart map to
 * ktUnknown, and the integers among them are therefore compared as text. A parameter can also be
 * compared directly with a text, by the parameter's own type.
 */
#include "base/lib/Core/iBusinessKeysTyped.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/rtl/RtlUnicode.h"
#include "TestSupport.h"

namespace {

using namespace zt;

TEST(BusinessKeysTyped, CompareByDataType) {
  // True sorts before false, so true against false gives -1. A value such as "Y,YES" or "ES" would
  // be found by a plain substring search in a list of true words, and the cases make sure it still
  // counts as false. For dtInt64, "10" comes before "9" because the character 1 is below 9.
  struct Case {
    TZtDataType type;
    const char16_t* a;
    const char16_t* b;
    int expected;
  } cases[] = {
      {dtBoolean, u"ano", u"N", -1},  // true sorts first
      {dtBoolean, u"N", u"Y", 1},
      {dtBoolean, u"1", u"TRUE", 0},
      {dtBoolean, u"+", u"yes", 0},
      {dtBoolean, u"t", u"a", 0},
      // Only whole words are true: these are all false.
      {dtBoolean, u"NO", u"N", 0},
      {dtBoolean, u"", u"0", 0},
      {dtBoolean, u"ES", u"false", 0},
      {dtBoolean, u"Y,YES", u"x", 0},
      {dtBoolean, u"YES,", u"N", 0},
      {dtBoolean, u"", u"A", 1},
      {dtGuid, u"{6A3B0C61-2F0E-4D8C-9A4B-1E2D3C4B5A69}", u"{6a3b0c61-2f0e-4d8c-9a4b-1e2d3c4b5a69}", 0},
      {dtString, u"Šaty", u"saty", 1},  // Š after s in Slovak
      {dtSmallint, u"10", u"9", 1},
      {dtInteger, u"", u"5", 1},  // empty numbers sort last
      {dtFloat, u"2,5", u"10", -1},
      {dtCurrency, u"1,00", u"1", 0},
      {dtDate, u"", u"", 0},
      {dtInt64, u"10", u"9", -1},  // unknown key type: compared as text
      {dtAutoInc, u"10", u"9", -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SignOf(CfxBusinessKeyTyped::Compare(c.type, c.a, c.b)), c.expected)
        << int(c.type) << " '" << rtl::StringToUtf8(c.a) << "' '" << rtl::StringToUtf8(c.b) << "'";
}

TEST(BusinessKeysTyped, CompareParameterWithString) {
  // A missing parameter sorts before every text, even before the empty one, so it is not treated
  // as an empty value.
  EXPECT_EQ(CfxBusinessKeyTyped::CompareParameterWithString(nullptr, u""), -1);
  EXPECT_EQ(CfxBusinessKeyTyped::CompareParameterWithString(nullptr, u"x"), -1);
  std::unique_ptr<TZtParameters> params(NewObject<TZtParameters>());
  TZtParameter* number = params->NewFromDataType(dtInteger, u"N");
  number->SetAsInteger(10);
  // The parameter's integer type decides: 10 against 9 gives 1, where a text comparison would give
  // -1.
  EXPECT_EQ(SignOf(CfxBusinessKeyTyped::CompareParameterWithString(number, u"9")), 1);
  TZtParameter* flag = params->NewFromDataType(dtBoolean, u"B");
  flag->SetAsBoolean(false);
  // "A" is read as true, and false sorts after true, hence 1.
  EXPECT_EQ(SignOf(CfxBusinessKeyTyped::CompareParameterWithString(flag, u"A")), 1);
}

TEST(BusinessKeysTyped, TypeMappings) {
  // dtBoolean and dtGuid are ktUnknown here although the typed Compare accepts both, so a boolean
  // order cannot be recovered from the key type alone.
  const std::pair<TZtDataType, TZtKeyDataType> toKey[] = {
      {dtString, ktString},     {dtSmallint, ktInteger},  {dtInteger, ktInteger},
      {dtWord, ktInteger},      {dtFloat, ktFloat},       {dtBCD, ktFloat},
      {dtCurrency, ktCurrency}, {dtDate, ktDateTime},     {dtTime, ktDateTime},
      {dtDateTime, ktDateTime}, {dtUnknown, ktUnknown},   {dtBoolean, ktUnknown},
      {dtAutoInc, ktUnknown},   {dtGuid, ktUnknown},      {dtInt64, ktUnknown},
      {dtMemo, ktUnknown},      {dtList, ktUnknown},      {dtInterface, ktUnknown},
  };
  for (const auto& [dt, kt] : toKey)
    EXPECT_EQ(CfxBusinessKeyTyped::KeyDataTypeFromDataType(dt), kt) << int(dt);
  const std::pair<TZtKeyDataType, TZtDataType> toData[] = {
      {ktString, dtString}, {ktASCIIString, dtString},   {ktInteger, dtInteger},
      {ktFloat, dtFloat},   {ktCurrency, dtCurrency},    {ktDateTime, dtDateTime},
      {ktUnknown, dtUnknown},
  };
  for (const auto& [kt, dt] : toData)
    EXPECT_EQ(CfxBusinessKeyTyped::DataTypeFromKeyDataType(kt), dt) << int(kt);
  // The way back is not exact: dtDate becomes ktDateTime and returns as dtDateTime, because date,
  // time and date-time share one key type.
  EXPECT_EQ(CfxBusinessKeyTyped::DataTypeFromKeyDataType(
                CfxBusinessKeyTyped::KeyDataTypeFromDataType(dtDate)),
            dtDateTime);
}

}  // namespace
