/*
 * Checks the field description record and the helpers that build its display formats. A record is
 * filled, cleared or asked for its default format, and the result is read back. The default format
 * combines data type, size, precision and kind with the number format functions, or takes the date
 * pattern from the settings passed in.
 */
#include "base/lib/Core/iFieldDescriptions.h"

#include <gtest/gtest.h>

#include "platform/rtl/RtlException.h"

namespace {

using namespace zt;

// The fields are set to other values first, so that Clear has something to reset. Size goes to -1,
// which the number formats treat as not given, and not to 0.
TEST(FieldDescriptions, ClearedRecord) {
  TZtBusinessFieldDescRecord r;
  r.Name = u"X";
  r.Size = 5;
  r.CLSID = TGUID::Parse("{11111111-2222-3333-4444-555555555555}");
  r.SetDisplayFormat(u"0.00");
  r.Kind.Include(fkPersistent);
  r.Clear();
  EXPECT_EQ(r.Name, u"");
  EXPECT_EQ(r.Size, -1);
  EXPECT_EQ(r.DisplayWidth, 1);
  EXPECT_TRUE(r.CLSID.IsNull());
  EXPECT_EQ(r.DisplayFormat(), u"<Default>");
  EXPECT_TRUE(r.Kind.Empty());
  EXPECT_EQ(r.Alignment, faDefault);
  EXPECT_EQ(r.DataType, dtUnknown);
}

TEST(FieldDescriptions, DisplayTextsKeepTheirFirst100Characters) {
  TZtBusinessFieldDescRecord r;
  r.SetDisplayHint(String(150, u'h'));
  EXPECT_EQ(r.DisplayHint(), String(100, u'h'));
  r.SetDisplayLabel(String(100, u'l'));
  EXPECT_EQ(r.DisplayLabel().size(), 100u);
  // A character outside the BMP at the cut is dropped whole, not split.
  String label(99, u'x');
  // The emoji takes two UTF-16 units, so the label has 101. A cut after 100 would leave half a
  // pair, and the expected result is therefore 99 characters.
  label += u"\U0001F600";
  r.SetDisplayLabel(label);
  EXPECT_EQ(r.DisplayLabel(), String(99, u'x'));
}

TEST(FieldDescriptions, NumberFormats) {
  // The integer part has size minus decimals digits, at least one, with the last written as 0.
  // Size 10 with 2 decimals gives seven # and a 0. The minimum decimals are zeros and the rest are
  // #. The optional flag widens the decimals to 9: 12, 4, 2 gives two zeros and seven #.
  struct Case {
    Integer size, decimals, minDecimals;
    bool optional;
    const char16_t* expected;
  } cases[] = {
      {10, 2, 2, false, u"#######0,.00"},
      {5, 0, 0, false, u"####0,"},
      {1, 0, 0, false, u"0,"},
      {-1, 0, 0, false, u"0,"},  // size not given: no optional digits
      {12, 4, 2, true, u"#######0,.00#######"},
      {12, 12, 2, true, u"0,.00##########"},  // more than 9 decimals stay as asked
      {6, 3, 1, false, u"##0,.0##"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ZtMakeNumberFormatEx(c.size, c.decimals, c.minDecimals, c.optional), c.expected)
        << c.size << " " << c.decimals << " " << c.minDecimals;
  EXPECT_EQ(ZtMakeNumberFormat(10, 2), u"#######0,.00");
  EXPECT_THROW(ZtMakeDecimalsFormat(1, 2, false), EAssertionFailed);
}

TEST(FieldDescriptions, DefaultDisplayFormatByDataType) {
  // The settings are built here and passed in, so the expected date pattern does not depend on the
  // machine's regional settings.
  TFormatSettings settings = TFormatSettings::Create();
  settings.ShortDateFormat = u"dd/MM/yyyy";
  struct Case {
    TZtDataType type;
    Integer size, precision;
    bool enumeration;
    const char16_t* expected;
  } cases[] = {
      {dtInteger, 5, 0, false, u"####0,"},
      {dtInteger, 5, 0, true, u"0"},
      {dtWord, 3, 0, false, u"##0,"},
      {dtFloat, 10, 2, false, u"#######0,.00"},
      {dtCurrency, 4, 2, false, u"#0,.00"},
      {dtDateTime, 10, 0, false, u"dd/MM/yyyy"},
      {dtTime, 10, 0, false, u"dd/MM/yyyy"},
      {dtString, 20, 0, false, u""},
      {dtBoolean, 1, 0, false, u""},
  };
  // An enumeration gets a bare 0 without digit grouping, whatever its size. Strings and booleans
  // get an empty format, which differs from the <Default> text of a cleared record.
  for (const Case& c : cases) {
    TZtBusinessFieldDescRecord r;
    r.DataType = c.type;
    r.Size = c.size;
    r.Precision = c.precision;
    if (c.enumeration) r.Kind.Include(fkEnumeration);
    r.InitDefaultDisplayFormat(settings);
    EXPECT_EQ(r.DisplayFormat(), c.expected) << int(c.type);
  }
}

TEST(FieldDescriptions, CodesAndAlignment) {
  // The limit is exclusive: 799999 is still predefined and 800000 is not.
  EXPECT_TRUE(ZtIsPredefinedFieldCode(799999));
  EXPECT_FALSE(ZtIsPredefinedFieldCode(800000));
  EXPECT_EQ(ZtFieldAlignmentToAlignment(faDefault), taLeftJustify);
  EXPECT_EQ(ZtFieldAlignmentToAlignment(faLeftJustify), taLeftJustify);
  EXPECT_EQ(ZtFieldAlignmentToAlignment(faRightJustify), taRightJustify);
  EXPECT_EQ(ZtFieldAlignmentToAlignment(faCenter), taCenter);
}

}  // namespace
