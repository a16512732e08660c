/*
 * Checks a variant value type through its type codes, conversions, comparison, copying, custom
 * types and arrays. Conversion cases are table rows passed to one reader, which turns either the
 * result or the exception into a string, so values and error texts are compared alike. Number and
 * date texts depend on process-wide format settings, which the fixture replaces before a test and
 * restores after it. Lifetimes are followed with objects that count themselves in an int owned by
 * the test, so that int has to outlive the variants holding them.
 */
#include "platform/rtl/RtlVariant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <cstdio>
#include <limits>

#include "platform/rtl/RtlDateTime.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlFormatSettings.h"
#include "platform/rtl/RtlUnicode.h"

namespace {

using namespace rtl;

// The conversions read the process-wide settings: pin them to the Slovak
// ones (decimal comma) for every case and put the old ones back afterwards.
class RtlVariant : public ::testing::Test {
 protected:
  void SetUp() override {
    // The save has to come first, because TearDown puts back whatever fSaved holds.
    fSaved = FormatSettings;
    FormatSettings = TFormatSettings::Create();
  }
  void TearDown() override { FormatSettings = fSaved; }

 private:
  TFormatSettings fSaved;
};

// Adds itself to the test's counter when made and takes itself off when destroyed, so a test can
// see the moment the last reference goes. The destructor writes through the pointer, so the int
// must still exist then.
struct TCounted : TInterfacedObject {
  explicit TCounted(int* live) : fLive(live) { ++*fLive; }
  ~TCounted() override { --*fLive; }
  int* fLive;
};

// ------------------------------------------------------------ type codes

TEST_F(RtlVariant, CppTypesGiveTheirTypeCodes) {
  struct Row {
    Variant Value;
    Word Type;
  };
  // Declared before intf and rows and therefore destroyed after them; the last release still has
  // an int to decrement.
  int live = 0;
  IPtr<IInterface> intf(NewObject<TCounted>(&live));
  // Both long types take the 64-bit codes together with long long, while int and unsigned int keep
  // the 32-bit ones. A byte array has no code of its own: it is the array flag combined with the
  // element's code.
  const Row rows[] = {
      {Variant(), varEmpty},
      {Variant::Null(), varNull},
      {Variant(true), varBoolean},
      {Variant(static_cast<signed char>(-1)), varShortInt},
      {Variant(static_cast<unsigned char>(1)), varByte},
      {Variant(short(1)), varSmallint},
      {Variant(static_cast<unsigned short>(1)), varWord},
      {Variant(1), varInteger},
      {Variant(1u), varLongWord},
      {Variant(1l), varInt64},
      {Variant(1ll), varInt64},
      {Variant(Int64(1)), varInt64},
      {Variant(1ul), varUInt64},
      {Variant(1ull), varUInt64},
      {Variant(1.0f), varSingle},
      {Variant(1.0), varDouble},
      {Variant(Currency::FromInt(1)), varCurrency},
      {Variant::FromDate(1.0), varDate},
      {Variant(u"abc"), varUString},
      {Variant(String(u"abc")), varUString},
      {Variant(StringView(u"abc")), varUString},
      {Variant(u'x'), varUString},
      {Variant::FromOleStr(u"abc"), varOleStr},
      {Variant(intf), varUnknown},
      {VarArrayOfBytes({1, 2}), varArray | varByte},
  };
  for (size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_EQ(rows[i].Value.VarType(), rows[i].Type) << "row " << i;
  }
  // The type code cannot tell the text x from the text 120, the number of that character, so the
  // content is checked as well.
  EXPECT_EQ(Variant(u'x').AsString(), u"x");
}

TEST_F(RtlVariant, TypeNames) {
  struct Row {
    Word Type;
    const char16_t* Name;
  };
  // The array and by-reference flags become prefixes to the element's name, and a code without a
  // name is written as $ and four hexadecimal digits. Some names differ from their constants:
  // varLongWord reads Cardinal and varUString reads UnicodeString. The error texts expected
  // further down use these names.
  const Row rows[] = {
      {varEmpty, u"Empty"},       {varNull, u"Null"},         {varSmallint, u"Smallint"},
      {varInteger, u"Integer"},   {varSingle, u"Single"},     {varDouble, u"Double"},
      {varCurrency, u"Currency"}, {varDate, u"Date"},         {varOleStr, u"OleStr"},
      {varDispatch, u"Dispatch"}, {varError, u"Error"},       {varBoolean, u"Boolean"},
      {varVariant, u"Variant"},   {varUnknown, u"Unknown"},   {varShortInt, u"ShortInt"},
      {varByte, u"Byte"},         {varWord, u"Word"},         {varLongWord, u"Cardinal"},
      {varInt64, u"Int64"},       {varUInt64, u"UInt64"},     {varString, u"String"},
      {varAny, u"Any"},           {varUString, u"UnicodeString"},
      {varArray | varByte, u"Array Byte"},
      {varArray | varVariant, u"Array Variant"},
      {varByRef | varInteger, u"Ref Integer"},
      {0x0E, u"$000E"},           {0x0FF0, u"$0FF0"},  // no such type
  };
  for (const auto& row : rows) EXPECT_EQ(VarTypeAsText(row.Type), row.Name) << row.Type;
}

// ------------------------------------------------------------ conversions

enum class To { Integer, Int64, UInt64, Double, Currency, Date, String, Boolean, Bytes, Interface };

std::string Utf8(const String& s) { return StringToUtf8(s); }

// Seventeen significant digits tell any two different doubles apart, so a result that is off by
// one bit shows. That is why currency 12,3456 read as a double is expected as 12.345599999999999,
// while a whole value such as 42 prints without a fraction.
std::string Num(double d) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17g", d);
  return buf;
}

// The reader's result as text, or the class and message of its exception.
std::string Read(const Variant& v, To to) {
  try {
    switch (to) {
      case To::Integer: return std::to_string(v.AsInteger());
      case To::Int64: return std::to_string(v.AsInt64());
      case To::UInt64: return std::to_string(v.AsUInt64());
      case To::Double: return Num(v.AsDouble());
      // The raw value counts ten-thousandths, so 42 reads as raw 420000 and no rounding in a text
      // form can hide a difference.
      case To::Currency: return "raw " + std::to_string(v.AsCurrency().Value);
      case To::Date: return "date " + Num(v.AsDate());
      case To::String: return "'" + Utf8(v.AsString()) + "'";
      case To::Boolean: return v.AsBoolean() ? "True" : "False";
      case To::Bytes: {
        std::string s = "bytes";
        for (Byte b : v.AsBytes()) s += " " + std::to_string(b);
        return s;
      }
      case To::Interface: return v.AsInterface() ? "interface" : "nil";
    }
  } catch (const Exception& e) {
    // The class name is part of the text, so a row also fails when the right message comes with
    // another exception class.
    return Utf8(e.ClassName()) + ": " + Utf8(e.Message());
  }
  // Reached only with a value that is none of the enumerators, since the cases above return or
  // throw.
  return "?";
}

// Builds the whole text that Read returns when a type or a text has no conversion to the target.
// Both names must be spelled as VarTypeAsText gives them, for example Array Byte for a byte array.
std::string CastError(const char* from, const char* to) {
  return std::string("EVariantTypeCastError: Could not convert variant of type (") + from +
         ") into type (" + to + ")";
}
// The counterpart of CastError for a source that does convert to a number, but to one outside the
// target's range.
std::string Overflow(const char* from, const char* to) {
  return std::string("EVariantOverflowError: Range check error converting variant of type (") +
         from + ") into type (" + to + ")";
}

// Expected holds what Read returns, so it is either the value as text or a complete error text.
struct ConversionRow {
  const char* Name;
  Variant Value;
  To Target;
  std::string Expected;
};

// A failing row does not stop the ones after it, and Name is what tells them apart in the output.
// Several rows may share a name when they check one rule against different targets.
void CheckRows(const std::vector<ConversionRow>& rows) {
  for (const auto& row : rows) EXPECT_EQ(Read(row.Value, row.Target), row.Expected) << row.Name;
}

TEST_F(RtlVariant, EmptyConvertsToZeroAndNullToNothing) {
  const Variant e, n = Variant::Null();
  // Empty gives each target its zero value, down to a nil interface and an array without bytes,
  // whereas Null is refused by all ten readers. The error names the type the reader produces, so
  // AsString reports UnicodeString and AsInterface reports Unknown.
  CheckRows({
      {"Empty", e, To::Integer, "0"},
      {"Empty", e, To::Int64, "0"},
      {"Empty", e, To::UInt64, "0"},
      {"Empty", e, To::Double, "0"},
      {"Empty", e, To::Currency, "raw 0"},
      {"Empty", e, To::Date, "date 0"},
      {"Empty", e, To::String, "''"},
      {"Empty", e, To::Boolean, "False"},
      {"Empty", e, To::Bytes, "bytes"},
      {"Empty", e, To::Interface, "nil"},
      {"Null", n, To::Integer, CastError("Null", "Integer")},
      {"Null", n, To::Int64, CastError("Null", "Int64")},
      {"Null", n, To::UInt64, CastError("Null", "UInt64")},
      {"Null", n, To::Double, CastError("Null", "Double")},
      {"Null", n, To::Currency, CastError("Null", "Currency")},
      {"Null", n, To::Date, CastError("Null", "Date")},
      {"Null", n, To::String, CastError("Null", "UnicodeString")},
      {"Null", n, To::Boolean, CastError("Null", "Boolean")},
      {"Null", n, To::Bytes, CastError("Null", "Array Byte")},
      {"Null", n, To::Interface, CastError("Null", "Unknown")},
  });
}

TEST_F(RtlVariant, NumbersBooleansAndCurrency) {
  const Variant t(true), f(false);
  // True counts as the number -1, which gives raw -10000 as currency and leaves no value for
  // UInt64. Currency is scaled by 10000 into a 64-bit integer: 5000000000 becomes 50000000000000
  // and fits, while the largest Int64 overflows. In the other direction any non-zero number is
  // True, negative fractions included.
  CheckRows({
      {"True is -1", t, To::Integer, "-1"},
      {"True is -1", t, To::Double, "-1"},
      {"True is -1", t, To::Currency, "raw -10000"},
      {"True as text", t, To::String, "'True'"},
      {"False", f, To::Integer, "0"},
      {"False as text", f, To::String, "'False'"},
      {"True has no unsigned value", t, To::UInt64, Overflow("Boolean", "UInt64")},
      {"non-zero is True", Variant(42), To::Boolean, "True"},
      {"negative is True", Variant(-0.5), To::Boolean, "True"},
      {"zero is False", Variant(0.0), To::Boolean, "False"},
      {"zero currency is False", Variant(Currency::FromRaw(0)), To::Boolean, "False"},
      {"integer to text", Variant(-42), To::String, "'-42'"},
      {"integer to double", Variant(42), To::Double, "42"},
      {"integer to currency", Variant(42), To::Currency, "raw 420000"},
      {"integer to date", Variant(42), To::Date, "date 42"},
      {"UInt64 max to text", Variant(UINT64_MAX), To::String, "'18446744073709551615'"},
      {"UInt64 max to Int64", Variant(UINT64_MAX), To::Int64, Overflow("UInt64", "Int64")},
      {"Int64 to Integer", Variant(Int64(5000000000)), To::Integer, Overflow("Int64", "Integer")},
      {"Int64 to currency", Variant(Int64(5000000000)), To::Currency, "raw 50000000000000"},
      {"Int64 max to currency", Variant(INT64_MAX), To::Currency, Overflow("Int64", "Currency")},
      {"negative to UInt64", Variant(-1), To::UInt64, Overflow("Integer", "UInt64")},
      {"Integer min", Variant(INT32_MIN), To::Integer, "-2147483648"},
      {"byte to Integer", Variant(static_cast<unsigned char>(200)), To::Integer, "200"},
      {"currency to text", Variant(Currency::FromRaw(123456)), To::String, "'12,3456'"},
      {"currency to double", Variant(Currency::FromRaw(123456)), To::Double, "12.345599999999999"},
      {"currency to Int64", Variant(Currency::FromRaw(-123456)), To::Int64, "-12"},
  });
}

// Floating values, dates and currency become integers rounding half to even.
TEST_F(RtlVariant, RoundingToIntegers) {
  // The range is checked after rounding. 2147483647.4 becomes 2147483647 and fits Integer, while
  // 2147483647.5 lies on a half, goes to the even 2147483648 and overflows. In the same way -0.4
  // becomes an unsigned 0, but -0.6 becomes -1 and is refused. Currency 2,5001 is past the half,
  // so it goes up to 3. The double 2^63 is one above the largest Int64, while -2^63 is exactly the
  // smallest. NaN and infinity are reported as overflows, not as failed casts.
  CheckRows({
      {"2.5", Variant(2.5), To::Integer, "2"},
      {"3.5", Variant(3.5), To::Integer, "4"},
      {"-2.5", Variant(-2.5), To::Integer, "-2"},
      {"-3.5", Variant(-3.5), To::Int64, "-4"},
      {"2.4999", Variant(2.4999), To::Integer, "2"},
      {"-0.4 to unsigned", Variant(-0.4), To::UInt64, "0"},
      {"-0.6 to unsigned", Variant(-0.6), To::UInt64, Overflow("Double", "UInt64")},
      {"currency 2.5", Variant(Currency::FromRaw(25000)), To::Integer, "2"},
      {"currency 3.5", Variant(Currency::FromRaw(35000)), To::Integer, "4"},
      {"currency -2.5", Variant(Currency::FromRaw(-25000)), To::Integer, "-2"},
      {"currency -3.5", Variant(Currency::FromRaw(-35000)), To::Integer, "-4"},
      {"currency 2.5001", Variant(Currency::FromRaw(25001)), To::Integer, "3"},
      {"date noon", Variant::FromDate(44196.5), To::Integer, "44196"},
      {"single 1.5", Variant(1.5f), To::Integer, "2"},
      {"Integer max", Variant(2147483647.4), To::Integer, "2147483647"},
      {"just above Integer max", Variant(2147483647.5), To::Integer, Overflow("Double", "Integer")},
      {"Integer min", Variant(-2147483648.0), To::Integer, "-2147483648"},
      {"1e10", Variant(1e10), To::Integer, Overflow("Double", "Integer")},
      {"1e10 to Int64", Variant(1e10), To::Int64, "10000000000"},
      {"2^63", Variant(9223372036854775808.0), To::Int64, Overflow("Double", "Int64")},
      {"-2^63", Variant(-9223372036854775808.0), To::Int64, "-9223372036854775808"},
      {"2^64", Variant(18446744073709551616.0), To::UInt64, Overflow("Double", "UInt64")},
      {"NaN", Variant(std::nan("")), To::Integer, Overflow("Double", "Integer")},
      {"infinity", Variant(std::numeric_limits<double>::infinity()), To::Int64, Overflow("Double", "Int64")},
      {"NaN to currency", Variant(std::nan("")), To::Currency, Overflow("Double", "Currency")},
      {"1e15 to currency", Variant(1e15), To::Currency, Overflow("Double", "Currency")},
      {"date and double are one number", Variant::FromDate(44196.25), To::Double, "44196.25"},
      {"double as date", Variant(44196.25), To::Date, "date 44196.25"},
  });
}

TEST_F(RtlVariant, StringsToNumbers) {
  // Text that is no number gives a cast error, and a number too large for the target gives an
  // overflow, so 3000000000 fails for Integer and works for Int64. The empty text is no number
  // either, unlike an Empty variant, which reads as 0. A fraction in the text is rounded like a
  // double: 12,5 becomes 12. Errors name the source's own type, OleStr or UnicodeString, although
  // both kinds of string convert alike.
  CheckRows({
      {"integer text", Variant(u"123"), To::Integer, "123"},
      {"leading blanks and sign", Variant(u" -7"), To::Integer, "-7"},
      {"hexadecimal", Variant(u"$FF"), To::Integer, "255"},
      {"hexadecimal 0x", Variant(u"0x10"), To::Int64, "16"},
      {"decimal comma", Variant(u"12,5"), To::Double, "12.5"},
      {"decimal comma rounds to even", Variant(u"12,5"), To::Integer, "12"},
      {"decimal point is not the separator", Variant(u"12.5"), To::Double,
       CastError("UnicodeString", "Double")},
      {"no number", Variant(u"abc"), To::Integer, CastError("UnicodeString", "Integer")},
      {"empty text", Variant(u""), To::Integer, CastError("UnicodeString", "Integer")},
      {"too big for Integer", Variant(u"3000000000"), To::Integer,
       Overflow("UnicodeString", "Integer")},
      {"fits Int64", Variant(u"3000000000"), To::Int64, "3000000000"},
      {"UInt64 max", Variant(u"18446744073709551615"), To::UInt64, "18446744073709551615"},
      {"currency text is exact", Variant(u"12,3456"), To::Currency, "raw 123456"},
      {"currency from a tenth", Variant(u"0,1"), To::Currency, "raw 1000"},
      {"currency from hexadecimal", Variant(u"$10"), To::Currency, "raw 160000"},
      {"OLE string names its type", Variant::FromOleStr(u"x"), To::Integer,
       CastError("OleStr", "Integer")},
      {"OLE string converts", Variant::FromOleStr(u"7"), To::Integer, "7"},
  });
}

TEST_F(RtlVariant, StringsToBooleansAndDates) {
  // A text is a Boolean if it is one of the two words in any letter case, or a number, where
  // non-zero means True; 0,5 is therefore True and does not round to 0 first. Dates are read with
  // the pinned settings, and 31. 12. 2020 is day 44196 counted from 30 December 1899.
  CheckRows({
      {"True", Variant(u"True"), To::Boolean, "True"},
      {"letter case", Variant(u"fALSE"), To::Boolean, "False"},
      {"zero", Variant(u"0"), To::Boolean, "False"},
      {"number", Variant(u"2"), To::Boolean, "True"},
      {"decimal number", Variant(u"0,5"), To::Boolean, "True"},
      {"yes is no Boolean", Variant(u"yes"), To::Boolean, CastError("UnicodeString", "Boolean")},
      {"date text", Variant(u"31. 12. 2020"), To::Date, "date 44196"},
      {"no date", Variant(u"x"), To::Date, CastError("UnicodeString", "Date")},
  });
}

TEST_F(RtlVariant, ToText) {
  // The digits are limited to what the source type can carry. Written with 15 digits, the single
  // 0.1f would read 0,100000001490116 instead of 0,1.
  CheckRows({
      {"double", Variant(1.5), To::String, "'1,5'"},
      {"double, 15 digits", Variant(0.1), To::String, "'0,1'"},
      {"single, 7 digits", Variant(0.1f), To::String, "'0,1'"},
      {"Int64 min", Variant(INT64_MIN), To::String, "'-9223372036854775808'"},
      {"byte", Variant(static_cast<unsigned char>(255)), To::String, "'255'"},
  });
  // The expected text is made by DateTimeToStr under the same settings, so these lines check that
  // the two agree, not how a date looks. One value has a time of day, noon, and the other is a
  // whole day.
  EXPECT_EQ(Variant::FromDate(44196.5).AsString(), DateTimeToStr(44196.5));
  EXPECT_EQ(Variant::FromDate(44196).AsString(), DateTimeToStr(44196));
}

TEST_F(RtlVariant, ArraysAndInterfacesConvertOnlyToThemselves) {
  int live = 0;
  const Variant bytes = VarArrayOfBytes({1, 2, 255});
  const Variant intf(IPtr<IInterface>(NewObject<TCounted>(&live)));
  // No conversion looks inside these values: text is not turned into its bytes, nor bytes into
  // text. A nil interface still has the interface type and reads back as nil, while the number 1
  // is refused.
  CheckRows({
      {"bytes", bytes, To::Bytes, "bytes 1 2 255"},
      {"bytes to Integer", bytes, To::Integer, CastError("Array Byte", "Integer")},
      {"bytes to text", bytes, To::String, CastError("Array Byte", "UnicodeString")},
      {"bytes to Boolean", bytes, To::Boolean, CastError("Array Byte", "Boolean")},
      {"interface", intf, To::Interface, "interface"},
      {"interface to text", intf, To::String, CastError("Unknown", "UnicodeString")},
      {"interface to Integer", intf, To::Integer, CastError("Unknown", "Integer")},
      {"interface to bytes", intf, To::Bytes, CastError("Unknown", "Array Byte")},
      {"text to bytes", Variant(u"ab"), To::Bytes, CastError("UnicodeString", "Array Byte")},
      {"text to interface", Variant(u"ab"), To::Interface, CastError("UnicodeString", "Unknown")},
      {"number to interface", Variant(1), To::Interface, CastError("Integer", "Unknown")},
      {"nil interface", Variant(IPtr<IInterface>()), To::Interface, "nil"},
  });
}

// VarAsType to the narrow types checks their ranges.
TEST_F(RtlVariant, VarAsTypeNarrowsWithRangeChecks) {
  struct Row {
    Variant Value;
    Word Target;
    std::string Expected;  // type name and text, or the error
  };
  // The value is converted first and then checked against the narrow range. True is -1 and so does
  // not fit a Byte, and 1e39 is beyond the largest Single, about 3.4e38. Null and Empty work as
  // targets too: 5 cast to either loses its value without an error. The last row shows that Empty
  // becomes an array without bytes, while 5 cannot become an array at all.
  const Row rows[] = {
      {Variant(255), varByte, "Byte 255"},
      {Variant(256), varByte, Overflow("Integer", "Byte")},
      {Variant(-1), varByte, Overflow("Integer", "Byte")},
      {Variant(65535), varWord, "Word 65535"},
      {Variant(-1), varWord, Overflow("Integer", "Word")},
      {Variant(-32768), varSmallint, "Smallint -32768"},
      {Variant(40000), varSmallint, Overflow("Integer", "Smallint")},
      {Variant(-128), varShortInt, "ShortInt -128"},
      {Variant(128), varShortInt, Overflow("Integer", "ShortInt")},
      {Variant(u"4294967295"), varLongWord, "Cardinal 4294967295"},
      {Variant(-1), varLongWord, Overflow("Integer", "Cardinal")},
      {Variant(1e39), varSingle, Overflow("Double", "Single")},
      {Variant(0.5), varSingle, "Single 0,5"},
      {Variant(true), varByte, Overflow("Boolean", "Byte")},
      {Variant(u"12,5"), varCurrency, "Currency 12,5"},
      {Variant(5), varOleStr, "OleStr 5"},
      {Variant(5), varUString, "UnicodeString 5"},
      {Variant(5), varBoolean, "Boolean True"},
      {Variant(44196.0), varDate, "Date " + Utf8(DateTimeToStr(44196))},
      {Variant(), varInteger, "Integer 0"},
      {Variant(5), varNull, "Null"},
      {Variant(5), varEmpty, "Empty"},
      {Variant::Null(), varNull, "Null"},
      {Variant::Null(), varInteger, CastError("Null", "Integer")},
      {Variant(5), varString, CastError("Integer", "String")},
      {Variant(5), varDispatch, CastError("Integer", "Dispatch")},
      {Variant(5), varArray | varByte, CastError("Integer", "Array Byte")},
      {Variant(), varArray | varByte, "Array Byte "},
  };
  for (size_t i = 0; i < std::size(rows); ++i) {
    std::string got;
    try {
      const Variant r = VarAsType(rows[i].Value, rows[i].Target);
      EXPECT_EQ(r.VarType(), rows[i].Target) << "row " << i;
      got = Utf8(VarTypeAsText(r.VarType()));
      // Null and Empty add no text after their type name. An array has no conversion to text, so
      // an Empty variant is passed in its place and yields an empty string; this is where the
      // trailing blank in the expected Array Byte text comes from.
      if (!r.IsNull() && !r.IsEmpty()) got += " " + Utf8(VarToStrDef(r.IsArray() ? Variant() : r, u""));
    } catch (const Exception& e) {
      got = Utf8(e.ClassName()) + ": " + Utf8(e.Message());
    }
    EXPECT_EQ(got, rows[i].Expected) << "row " << i;
  }
}

// ------------------------------------------------------------ free functions

TEST_F(RtlVariant, TextFunctionsAndPredicates) {
  // VarToStr gives an empty text for Null, where AsString throws. Nothing else is softened: the
  // byte array below still ends in a cast error.
  EXPECT_EQ(VarToStr(Variant::Null()), u"");
  EXPECT_EQ(VarToStr(Variant()), u"");
  EXPECT_EQ(VarToStr(Variant(5)), u"5");
  EXPECT_EQ(VarToStrDef(Variant::Null(), u"d"), u"d");
  EXPECT_EQ(VarToStrDef(Variant(), u"d"), u"");  // only Null takes the default
  EXPECT_EQ(VarToStrDef(Variant(u"x"), u"d"), u"x");
  EXPECT_THROW(VarToStr(VarArrayOfBytes({1})), EVariantTypeCastError);

  EXPECT_TRUE(VarIsEmpty(Variant()));
  EXPECT_FALSE(VarIsEmpty(Variant::Null()));
  EXPECT_TRUE(VarIsNull(Variant::Null()));
  EXPECT_FALSE(VarIsNull(Variant()));
  EXPECT_TRUE(VarIsClear(Variant()));
  // Clear is wider than Empty. An interface variant holding nil counts as clear although its type
  // is not Empty, but Null and the number 0 do not.
  EXPECT_TRUE(VarIsClear(Variant(IPtr<IInterface>())));
  EXPECT_FALSE(VarIsClear(Variant::Null()));
  EXPECT_FALSE(VarIsClear(Variant(0)));
  // The type decides, not the content, so an array without elements is still an array.
  EXPECT_TRUE(VarIsArray(VarArrayOfBytes({})));
  EXPECT_FALSE(VarIsArray(Variant(u"ab")));
}

TEST_F(RtlVariant, ByteArrays) {
  const TBytes data = {0, 1, 128, 255};
  const Variant v = VarArrayOfBytes(data);
  EXPECT_EQ(v.AsBytes(), data);
  EXPECT_EQ(VarToBytes(v), data);
  EXPECT_EQ(v.BytesView().size(), 4u);
  // VarToBytes accepts Null and returns no bytes, unlike AsBytes, which throws for it. Text is
  // refused by both.
  EXPECT_TRUE(VarToBytes(Variant()).empty());
  EXPECT_TRUE(VarToBytes(Variant::Null()).empty());
  EXPECT_THROW(VarToBytes(Variant(u"x")), EVariantTypeCastError);
  EXPECT_TRUE(VarArrayOfBytes({}).AsBytes().empty());
  // The second argument is a count, so only the first two of the four bytes are taken.
  EXPECT_EQ(Variant::FromBytes(data.data(), 2).AsBytes(), TBytes({0, 1}));
}

// ------------------------------------------------------------ copies

TEST_F(RtlVariant, CopiesAreIndependentValues) {
  TBytes data = {1, 2, 3};
  Variant a = VarArrayOfBytes(data);
  data[0] = 9;  // the variant took its own copy
  Variant b = a;
  // Giving a new array to one copy must leave the other with its 1, 2, 3, however the two held
  // their bytes until now.
  a = VarArrayOfBytes({7});
  EXPECT_EQ(b.AsBytes(), TBytes({1, 2, 3}));
  EXPECT_EQ(a.AsBytes(), TBytes({7}));

  String text = u"abc";
  Variant s = text;
  // The text is changed before t is copied from s, and s is reassigned after that. Finding abc in
  // t therefore shows two things: s did not follow text, and t does not follow s.
  text[0] = u'x';
  Variant t = s;
  s = u"other";
  EXPECT_EQ(t.AsString(), u"abc");

  Variant m = std::move(t);
  EXPECT_TRUE(t.IsEmpty());  // NOLINT: moved-from variants are Empty
  EXPECT_EQ(m.AsString(), u"abc");

  // An assignment that let go of the old value before taking the new one would lose the text when
  // both are the same variant.
  Variant& self = m;
  m = self;
  EXPECT_EQ(m.AsString(), u"abc");
}

TEST_F(RtlVariant, InterfacesAreCountedByEachCopy) {
  int live = 0;
  {
    // The temporary pointer is gone at the end of this statement, so the count of 1 below rests on
    // the reference held by the variant.
    Variant a(IPtr<IInterface>(NewObject<TCounted>(&live)));
    EXPECT_EQ(live, 1);
    // Copying adds references to the one object and never makes a second, so live stays at 1.
    // After a is cleared and b overwritten, c is the last holder, and the object goes with it at
    // the end of the inner scope.
    Variant b = a;
    Variant c;
    c = b;
    a.Clear();
    b = 5;
    EXPECT_EQ(live, 1);
    EXPECT_TRUE(c.AsInterface());
  }
  EXPECT_EQ(live, 0);
}

// ------------------------------------------------------------ comparison

TEST_F(RtlVariant, SameValue) {
  int live = 0;
  IPtr<IInterface> i1(NewObject<TCounted>(&live)), i2(NewObject<TCounted>(&live));
  struct Row {
    const char* Name;
    Variant A, B;
    bool Same;
  };
  // Numbers of different types compare by value, with large integers kept exact: 9007199254740993
  // would round to 9007199254740992 as a double, and the largest UInt64 has the same bits as -1
  // but is a different value. Text compared with a number, Boolean or date is converted first, and
  // if it cannot be, the two simply differ. Interfaces are equal when they are the same object. A
  // byte array holding 49, the character code of 1, does not equal the text 1.
  const Row rows[] = {
      {"Empty = Empty", Variant(), Variant(), true},
      {"Null = Null", Variant::Null(), Variant::Null(), true},
      {"Empty <> Null", Variant(), Variant::Null(), false},
      {"Empty <> 0", Variant(), Variant(0), false},
      {"Empty <> ''", Variant(), Variant(u""), false},
      {"Null <> 0", Variant::Null(), Variant(0), false},
      {"1 = 1.0", Variant(1), Variant(1.0), true},
      {"Byte = Smallint", Variant(static_cast<unsigned char>(255)), Variant(short(255)), true},
      {"UInt64 max <> Int64 -1", Variant(UINT64_MAX), Variant(Int64(-1)), false},
      {"Int64 exact", Variant(Int64(9007199254740993)), Variant(Int64(9007199254740992)), false},
      {"currency = double", Variant(Currency::FromRaw(15000)), Variant(1.5), true},
      {"currency = integer", Variant(Currency::FromInt(3)), Variant(3), true},
      {"currency <> integer", Variant(Currency::FromRaw(1)), Variant(0), false},
      {"True = -1", Variant(true), Variant(-1), true},
      {"True <> 1", Variant(true), Variant(1), false},
      {"False = 0", Variant(false), Variant(0.0), true},
      {"strings", Variant(u"abc"), Variant(u"abc"), true},
      {"strings are ordinal", Variant(u"abc"), Variant(u"ABC"), false},
      {"UnicodeString = OleStr", Variant(u"a"), Variant::FromOleStr(u"a"), true},
      {"'1' = 1", Variant(u"1"), Variant(1), true},
      {"'1,5' = 1.5", Variant(u"1,5"), Variant(1.5), true},
      {"'abc' <> 1, no exception", Variant(u"abc"), Variant(1), false},
      {"'True' = True", Variant(u"True"), Variant(true), true},
      {"'x' <> True", Variant(u"x"), Variant(true), false},
      {"date = double", Variant::FromDate(44196), Variant(44196.0), true},
      {"date = date text", Variant::FromDate(44196), Variant(u"31. 12. 2020"), true},
      {"NaN <> NaN", Variant(std::nan("")), Variant(std::nan("")), false},
      {"byte arrays", VarArrayOfBytes({1, 2}), VarArrayOfBytes({1, 2}), true},
      {"byte arrays differ", VarArrayOfBytes({1, 2}), VarArrayOfBytes({1, 3}), false},
      {"byte array <> text", VarArrayOfBytes({49}), Variant(u"1"), false},
      {"same interface", Variant(i1), Variant(i1), true},
      {"other interface", Variant(i1), Variant(i2), false},
      {"interface <> number", Variant(i1), Variant(0), false},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(VarSameValue(row.A, row.B), row.Same) << row.Name;
    // Swapping the sides and using the operator checks two rules at once: the order of the
    // operands does not matter, and == agrees with VarSameValue.
    EXPECT_EQ(row.B == row.A, row.Same) << row.Name << " (swapped)";
  }
}

// ------------------------------------------------------------ Format support

TEST_F(RtlVariant, FormatArguments) {
  EXPECT_EQ(VarToFormatText(Variant::Null()), u"");
  EXPECT_EQ(VarToFormatText(Variant()), u"");
  EXPECT_EQ(VarToFormatText(Variant(1.5)), u"1,5");

  // Signed integers are widened, so a Smallint arrives as kind Int64 with its sign kept.
  auto n = VarToFormatNumber(Variant(short(-5)));
  ASSERT_TRUE(n);
  EXPECT_EQ(n->GetKind(), TVarRec::Kind::Int64);
  EXPECT_EQ(n->AsInt64(), -5);
  n = VarToFormatNumber(Variant(UINT64_MAX));
  ASSERT_TRUE(n);
  EXPECT_EQ(n->GetKind(), TVarRec::Kind::UInt64);
  // AsInt64 returns the bits of the unsigned value, and the cast turns them back. A reader has to
  // look at the kind first, since the same bits would mean -1 for kind Int64.
  EXPECT_EQ(UInt64(n->AsInt64()), UINT64_MAX);
  n = VarToFormatNumber(Variant::FromDate(2.5));
  ASSERT_TRUE(n);
  EXPECT_EQ(n->GetKind(), TVarRec::Kind::Extended);
  EXPECT_EQ(n->AsDouble(), 2.5);
  n = VarToFormatNumber(Variant(Currency::FromRaw(12345)));
  ASSERT_TRUE(n);
  EXPECT_EQ(n->GetKind(), TVarRec::Kind::Currency);
  // For currency AsInt64 gives the raw ten-thousandths, so 1,2345 is 12345.
  EXPECT_EQ(n->AsInt64(), 12345);
  // True and the text 5 convert to numbers elsewhere, yet they yield no format number here, just
  // like Empty, Null and arrays.
  for (const Variant& v : {Variant(), Variant::Null(), Variant(true), Variant(u"5"), VarArrayOfBytes({1})})
    EXPECT_FALSE(VarToFormatNumber(v)) << Utf8(VarTypeAsText(v.VarType()));
}

// ------------------------------------------------------------ custom types

// A counted payload: each variant copy holds it once; the last one frees it.
struct Payload {
  // Starts at 1 because FromCustom takes over the creator's hold and adds none of its own.
  int Refs = 1;
  Int64 Id;
  int* Live;
  Payload(Int64 id, int* live) : Id(id), Live(live) { ++*Live; }
  ~Payload() { --*Live; }
};

// The hooks a variant calls for a custom type: Copy and Clear when a copy is made or let go,
// CastTo, Equals and IsClear for conversions and comparisons. Constructing an instance registers
// its type code and destroying it withdraws the code, so it should outlive the variants that carry
// the code. The inherited constructors either pick a free code or ask for a given one.
class TCountedVariantType : public TCustomVariantType {
 public:
  using TCustomVariantType::TCustomVariantType;
  String TypeName() const override { return u"Counted"; }
  void Clear(void* payload) const noexcept override {
    auto* p = static_cast<Payload*>(payload);
    if (--p->Refs == 0) delete p;
  }
  // The returned pointer becomes the payload of the new copy. Here it is the same object with one
  // more hold, which Clear takes off again.
  void* Copy(void* payload) const override {
    ++static_cast<Payload*>(payload)->Refs;
    return payload;
  }
  // Like the scripting instances: only the 64-bit integer is offered.
  Variant CastTo(const Variant& source, Word varType) const override {
    // The answer is an Int64 variant even when Integer was asked for, so narrowing it is left to
    // the caller.
    if (varType == varInt64 || varType == varInteger)
      return Variant(static_cast<Payload*>(source.CustomPayload())->Id);
    // Other targets go to the base class, which refuses them with the usual cast error; the String
    // and Double cases below rely on that.
    return TCustomVariantType::CastTo(source, varType);
  }
  bool Equals(const Variant& a, const Variant& b) const override {
    // Either operand may be of another type, as this is asked for both orders. Without a custom
    // payload only a Byte is taken as an id and everything else has none. Two values without an id
    // never match, so id 0 equals Byte 0 but not Integer 0.
    auto id = [](const Variant& v) -> std::optional<Int64> {
      if (auto* p = static_cast<Payload*>(v.CustomPayload())) return p->Id;
      if (v.VarType() == varByte) return v.AsInt64();
      return std::nullopt;
    };
    const auto x = id(a), y = id(b);
    return x && y && *x == *y;
  }
  // Called for values of this type, so the payload is used without a null check; id 0 counts as
  // clear.
  bool IsClear(const Variant& v) const override {
    return static_cast<Payload*>(v.CustomPayload())->Id == 0;
  }
};

TEST_F(RtlVariant, CustomPayloadGoesWithTheLastCopy) {
  TCountedVariantType type;
  int live = 0;
  {
    Variant a = Variant::FromCustom(type.VarType(), new Payload(7, &live));
    EXPECT_EQ(a.VarType(), type.VarType());
    // The three copies and a make four holds. Moving out of copies[0] hands its hold on, and
    // assigning copies[1] adds the fifth.
    std::vector<Variant> copies(3, a);
    Variant moved = std::move(copies[0]);  // a move takes no new hold
    Variant assigned;
    assigned = copies[1];
    EXPECT_EQ(static_cast<Payload*>(a.CustomPayload())->Refs, 5);
    // Here a gives up one hold, the vector two, as its moved-from element has none left, and moved
    // one. That leaves assigned with the last of the five.
    a.Clear();
    copies.clear();
    moved = 5;  // overwriting lets go too
    EXPECT_EQ(live, 1);
    EXPECT_EQ(static_cast<Payload*>(assigned.CustomPayload())->Refs, 1);
    EXPECT_EQ(assigned.AsInt64(), 7);
  }
  EXPECT_EQ(live, 0);
}

TEST_F(RtlVariant, CustomConversionsAndComparison) {
  // The type and the counter come before the variants, so they are destroyed after them and can
  // still be used when the payloads are let go.
  TCountedVariantType type;
  int live = 0;
  const Variant a = Variant::FromCustom(type.VarType(), new Payload(300, &live));
  const Variant none = Variant::FromCustom(type.VarType(), new Payload(0, &live));
  EXPECT_EQ(FindCustomVariantType(type.VarType()), &type);
  EXPECT_GE(type.VarType(), CFirstUserType);
  EXPECT_EQ(VarTypeAsText(type.VarType()), u"Counted");
  EXPECT_EQ(VarTypeAsText(type.VarType() | varArray), u"Array Counted");

  EXPECT_EQ(a.AsInt64(), 300);
  EXPECT_EQ(a.AsInteger(), 300);  // through the Int64 the type offers
  EXPECT_EQ(VarAsType(a, varInt64).AsInt64(), 300);
  // The type offers only integers, and no detour is tried from the Int64 on to text or to a
  // double. The error carries the name from TypeName.
  EXPECT_EQ(Read(a, To::String), CastError("Counted", "UnicodeString"));
  EXPECT_EQ(Read(a, To::Double), CastError("Counted", "Double"));
  EXPECT_THROW(VarToStr(a), EVariantTypeCastError);
  try {
    VarAsType(Variant(5), type.VarType());
    // Without this line a cast that throws nothing would let the test pass.
    ADD_FAILURE() << "no exception";
  } catch (const EVariantTypeCastError& e) {
    EXPECT_EQ(e.Message(), u"Could not convert variant of type (Integer) into type (Counted)");
  }

  EXPECT_TRUE(a == Variant(a));
  EXPECT_FALSE(a == none);
  EXPECT_TRUE(none == Variant(static_cast<unsigned char>(0)));  // the type decides, either side
  EXPECT_TRUE(Variant(static_cast<unsigned char>(0)) == none);
  EXPECT_FALSE(none == Variant(0));
  EXPECT_FALSE(a == Variant());
  EXPECT_FALSE(a == Variant::Null());

  EXPECT_TRUE(VarIsClear(none));
  EXPECT_FALSE(VarIsClear(a));
}

TEST_F(RtlVariant, CustomTypeRegistration) {
  // Held by pointer so that the type can be destroyed in the middle of the test, which frees its
  // code.
  auto fixed = std::make_unique<TCountedVariantType>(Word(0x0F00));
  EXPECT_EQ(fixed->VarType(), 0x0F00);
  struct Row {
    Word Code;
    const char16_t* Message;
  };
  // The first code is within range but taken, and the message names the class of its holder. Of
  // the others, 0x0100 and 0x010E lie below the range for custom types and 0x1000 above it.
  const Row rows[] = {
      {0x0F00, u"Custom variant type ($0F00) already used by TCountedVariantType"},
      {0x0100, u"Custom variant type ($0100) is out of range"},
      {0x010E, u"Custom variant type ($010E) is out of range"},
      {0x1000, u"Custom variant type ($1000) is out of range"},
  };
  for (const auto& row : rows) {
    try {
      // The exception leaves the constructor, so no object exists whose destructor could withdraw
      // the code that fixed still holds.
      TCountedVariantType clash(row.Code);
      ADD_FAILURE() << "no exception for " << row.Code;
    } catch (const EVariantError& e) {
      EXPECT_EQ(e.Message(), row.Message);
    }
  }
  EXPECT_EQ(FindCustomVariantType(0x0F00), fixed.get());  // the failed ones took nothing

  // Without a code given, each instance gets a free one within the range, so two types can live
  // side by side.
  TCountedVariantType first, second;
  EXPECT_NE(first.VarType(), second.VarType());
  EXPECT_GE(first.VarType(), CFirstUserType);
  EXPECT_LE(second.VarType(), CMaxUserType);

  // Once the type is gone, a lookup by its code finds nothing, the name falls back to hexadecimal
  // digits and no new variant can be made with it.
  fixed.reset();
  EXPECT_EQ(FindCustomVariantType(0x0F00), nullptr);
  EXPECT_EQ(VarTypeAsText(0x0F00), u"$0F00");
  try {
    Variant::FromCustom(0x0F00, nullptr);
    ADD_FAILURE() << "no exception";
  } catch (const EVariantError& e) {
    EXPECT_EQ(e.Message(), u"Invalid variant type");
  }
}

// A variant that outlives its type can no longer be copied; letting it go
// frees nothing (the payload is the owner's problem) instead of crashing.
TEST_F(RtlVariant, VariantOutlivingItsType) {
  int live = 0;
  auto type = std::make_unique<TCountedVariantType>();
  // The pointer is kept outside the variant, since the test has to delete the payload itself once
  // the type is gone.
  auto* payload = new Payload(1, &live);
  {
    Variant v = Variant::FromCustom(type->VarType(), payload);
    type.reset();
    // A copy needs the type's Copy, and the type can no longer be found by its code, so the
    // constructor throws and leaves v as it was.
    EXPECT_THROW(Variant copy(v), EVariantError);
  }
  EXPECT_EQ(live, 1);
  delete payload;
}

// ------------------------------------------------------------ arrays of variants

TEST_F(RtlVariant, ArrayOfVariantsBoundsElementsAndErrors) {
  const Variant a = VarArrayOf({Variant(1), Variant(u"x"), Variant::Null()});
  EXPECT_EQ(a.VarType(), varArray | varVariant);
  EXPECT_TRUE(VarIsArray(a));
  EXPECT_EQ(VarTypeAsText(a.VarType()), u"Array Variant");
  // The dimension count is 0 for a value that is no array, so it can be asked before the bounds,
  // which throw in that case. Dimensions are numbered from 1, while the elements given to
  // VarArrayOf are numbered from 0; three of them have the bounds 0 and 2.
  EXPECT_EQ(VarArrayDimCount(a), 1);
  EXPECT_EQ(VarArrayDimCount(Variant(1)), 0);
  EXPECT_EQ(VarArrayLowBound(a, 1), 0);
  EXPECT_EQ(VarArrayHighBound(a, 1), 2);
  EXPECT_EQ(VarArrayGet(a, 1).AsString(), u"x");
  EXPECT_TRUE(VarArrayGet(a, 2).IsNull());

  // A low bound other than 0; an empty array has high bound low - 1.
  Variant b = VarArrayCreate(5, 7, varVariant);
  EXPECT_EQ(VarArrayLowBound(b, 1), 5);
  EXPECT_EQ(VarArrayHighBound(b, 1), 7);
  // Indexes count from the low bound, so 6 is the middle one of three elements. A new element is
  // Empty until something is written to it.
  EXPECT_TRUE(VarArrayGet(b, 6).IsEmpty());
  const Variant empty = VarArrayCreate(0, -1, varVariant);
  EXPECT_EQ(VarArrayHighBound(empty, 1), -1);
  EXPECT_TRUE(empty.ArrayView().empty());

  // Byte arrays answer the readers.
  const Variant bytes = VarArrayCreate(0, 1, varByte);
  EXPECT_EQ(bytes.VarType(), varArray | varByte);
  EXPECT_EQ(VarArrayHighBound(bytes, 1), 1);
  // A byte read as an element comes back as a Byte variant, not widened to Integer.
  EXPECT_EQ(VarArrayGet(bytes, 0).VarType(), varByte);

  struct Case {
    const char* What;
    // Wrapped in a function so that the call runs inside the try block below and not while the
    // table is being built.
    std::function<void()> Call;
    const char16_t* Message;
  };
  Variant scalar(1);
  // Writing needs a variable that may change, and bytes is const.
  Variant bytesCopy = bytes;
  // Indexes 4 and 8 lie just outside the bounds 5 to 7 of b. The bounds 3 and 1 would mean -1
  // elements, one step beyond the empty array with bounds 0 and -1, which is allowed. Elements can
  // be variants or bytes but not integers, and a byte array has to start at 0. Byte arrays can be
  // read element by element but not written that way.
  const Case cases[] = {
      {"below the low bound", [&] { (void)VarArrayGet(b, 4); }, u"Variant or safe array index out of bounds"},
      {"past the high bound", [&] { VarArrayPut(b, Variant(1), 8); }, u"Variant or safe array index out of bounds"},
      {"second dimension", [&] { (void)VarArrayLowBound(a, 2); }, u"Variant or safe array index out of bounds"},
      {"no array", [&] { (void)VarArrayGet(scalar, 0); }, u"Variant is not an array"},
      {"no array to write", [&] { VarArrayPut(scalar, Variant(1), 0); }, u"Variant is not an array"},
      {"bounds of no array", [&] { (void)VarArrayHighBound(scalar, 1); }, u"Variant is not an array"},
      {"negative count", [&] { (void)VarArrayCreate(3, 1, varVariant); }, u"Error creating variant or safe array"},
      {"unsupported element type", [&] { (void)VarArrayCreate(0, 1, varInteger); }, u"Error creating variant or safe array"},
      {"bytes from 1", [&] { (void)VarArrayCreate(1, 2, varByte); }, u"Error creating variant or safe array"},
      {"write into bytes", [&] { VarArrayPut(bytesCopy, Variant(1), 0); },
       u"Could not convert variant of type (Array Byte) into type (Array Variant)"},
  };
  for (const auto& c : cases) {
    try {
      c.Call();
      ADD_FAILURE() << c.What << ": no exception";
    } catch (const EVariantError& e) {
      EXPECT_EQ(e.Message(), String(c.Message)) << c.What;
    }
  }
  // Arrays convert to nothing else.
  EXPECT_THROW((void)a.AsString(), EVariantTypeCastError);
  EXPECT_THROW((void)a.AsInteger(), EVariantTypeCastError);
}

TEST_F(RtlVariant, WritingAnElementChangesOnlyThatCopy) {
  Variant a = VarArrayOf({Variant(1), Variant(2)});
  const Variant copy = a;
  // If the two variants still share their elements, the write has to give this one its own set
  // first, or copy would change as well.
  VarArrayPut(a, Variant(u"changed"), 0);
  EXPECT_EQ(VarArrayGet(a, 0).AsString(), u"changed");
  EXPECT_EQ(VarArrayGet(copy, 0).AsInteger(), 1);

  // An unshared array is written in place, and an array may take a copy of
  // itself as an element.
  Variant own = VarArrayOf({Variant(1)});
  // The address of the elements is noted before the write; finding it unchanged afterwards shows
  // that no new storage was made.
  const Variant* before = own.ArrayView().data();
  VarArrayPut(own, Variant(7), 0);
  EXPECT_EQ(own.ArrayView().data(), before);
  // The stored element has to be the array as it was before the write, holding 7, or the array
  // would contain itself. The first read below returns that inner array and the second its element
  // 7.
  VarArrayPut(own, own, 0);
  EXPECT_EQ(VarArrayGet(VarArrayGet(own, 0), 0).AsInteger(), 7);

  // Elements hold what they carry until the last copy of the array goes.
  int live = 0;
  {
    Variant holder = VarArrayOf({Variant(IPtr<IInterface>(NewObject<TCounted>(&live)))});
    Variant second = holder;
    EXPECT_EQ(live, 1);
    holder.Clear();
    EXPECT_EQ(live, 1);
  }
  EXPECT_EQ(live, 0);
}

TEST_F(RtlVariant, ArraysCompareByBoundsAndElements) {
  const Variant a = VarArrayOf({Variant(1), Variant(u"x")});
  // Elements follow the same rules as single values, so 1 in one array matches 1.0 in the other.
  EXPECT_TRUE(VarSameValue(a, VarArrayOf({Variant(1.0), Variant(u"x")})));
  EXPECT_FALSE(VarSameValue(a, VarArrayOf({Variant(1), Variant(u"y")})));
  EXPECT_FALSE(VarSameValue(a, VarArrayOf({Variant(1)})));
  // Holds the same two elements as a, but at 1 and 2 instead of 0 and 1. The bounds alone make the
  // arrays differ.
  Variant shifted = VarArrayCreate(1, 2, varVariant);
  VarArrayPut(shifted, Variant(1), 1);
  VarArrayPut(shifted, Variant(u"x"), 2);
  EXPECT_FALSE(VarSameValue(a, shifted));
  EXPECT_FALSE(VarSameValue(a, Variant::FromBytes(TBytes{1, 2})));
  EXPECT_FALSE(VarSameValue(a, Variant(1)));
}

}  // namespace
