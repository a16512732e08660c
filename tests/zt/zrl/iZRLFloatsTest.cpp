#include "zt/zrl/iZRLFloats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlUnicode.h"

namespace {

using namespace zt;

const char* RoundTypeName(TZtRoundTypes t) {
  static const char* const names[] = {"ctNone", "ctArithmetic", "ctUp", "ctDown", "ctArithmeticSK"};
  return names[t];
}

// ---------------------------------------------------------------------------
// Rounding

TEST(ZRLFloat, RoundToPrecisionTable) {
  struct Case {
    double Value;
    TZtRoundTypes Type;
    Integer Precision;
    double Expected;
  };
  const Case cases[] = {
      {2.345, ctArithmetic, 2, 2.35},
      {-2.345, ctArithmetic, 2, -2.35},      // ties away from zero for both signs
      {1.005, ctArithmetic, 2, 1.01},        // stored as 1.00499999999999989...
      {2.675, ctArithmetic, 2, 2.68},        // stored as 2.67499999999999982...
      {-2.675, ctArithmetic, 2, -2.68},
      {1.115, ctArithmetic, 2, 1.12},
      {2.5, ctArithmetic, 0, 3},
      {-2.5, ctArithmetic, 0, -3},
      {3.5, ctArithmetic, 0, 4},             // not halves to even
      {2.34499999, ctArithmetic, 2, 2.34},   // 0.499999 of a step: below the mark
      {2.3449999995, ctArithmetic, 2, 2.35}, // 0.49999995 of a step: a half
      {2.34000001, ctUp, 2, 2.35},
      {2.3400000005, ctUp, 2, 2.34},         // within 1e-7 of a step
      {-2.341, ctUp, 2, -2.35},              // away from zero
      {2.349, ctDown, 2, 2.34},
      {2.3499999995, ctDown, 2, 2.35},       // at least 0.9999999 of a step
      {-2.349, ctDown, 2, -2.34},            // towards zero
      {0.004, ctArithmeticSK, 2, 0.01},
      {2.345, ctNone, 2, 2.345},
      {1234.5, ctArithmetic, -2, 1200},      // a step of 100
      {1250, ctArithmetic, -2, 1300},
      {1e15 + 0.125, ctArithmetic, 2, 1e15 + 0.13},  // the integer part stays exact
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Value << " " << RoundTypeName(c.Type) << " " << c.Precision);
    EXPECT_DOUBLE_EQ(ZRLFloat::Round(c.Value, c.Type, c.Precision), c.Expected);
  }
  EXPECT_DOUBLE_EQ(ZRLFloat::RoundArithmetic(2.675, 2), 2.68);
  EXPECT_DOUBLE_EQ(ZRLFloat::RoundUp(2.301, 2), 2.31);
  EXPECT_DOUBLE_EQ(ZRLFloat::RoundDown(2.309, 2), 2.30);
}

TEST(ZRLFloat, RoundByValueTable) {
  struct Case {
    double Value;
    TZtRoundTypes Type;
    double Step;
    double Expected;
  };
  const Case cases[] = {
      {0.004, ctArithmeticSK, 0.01, 0.01},   // below one step, not zero: one step
      {-0.004, ctArithmeticSK, 0.01, -0.01},
      {0.006, ctArithmeticSK, 0.01, 0.01},
      {0.014, ctArithmeticSK, 0.01, 0.01},   // a step or more: arithmetic
      {0.016, ctArithmeticSK, 0.01, 0.02},
      {0, ctArithmeticSK, 0.01, 0},
      {0.0000004, ctArithmeticSK, 0.01, 0},  // zero at six places
      {0.004, ctArithmetic, 0.01, 0},
      {12345678.125, ctArithmetic, 0.25, 12345678.25},  // only the fraction is rounded
      {12345678.1, ctArithmetic, 0.25, 12345678.0},
      {17, ctArithmetic, 5, 15},
      {17.5, ctArithmetic, 5, 20},
      {-17.5, ctArithmetic, 5, -20},
      {16, ctUp, 5, 20},
      {19, ctDown, 5, 15},
      {1.23, ctArithmetic, 0.05, 1.25},
      {1.22, ctArithmetic, 0.05, 1.20},
      {7.77, ctArithmetic, 0, 7.77},         // a step of 0 leaves the value
      {1e300, ctArithmetic, 7, 1e300},       // a quotient beyond the 64-bit range
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Value << " " << RoundTypeName(c.Type) << " " << c.Step);
    EXPECT_DOUBLE_EQ(ZRLFloat::RoundByValue(c.Value, c.Type, c.Step), c.Expected);
  }
}

TEST(ZRLFloat, RoundingRaisesThePlatformFloatErrors) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  try {
    ZRLFloat::RoundByValue(0.5, ctArithmetic, 1e-320);  // 0.5 / 1e-320 is infinite
    FAIL();
  } catch (const EOverflow& e) {
    EXPECT_EQ(e.Message(), u"Floating point overflow");
  }
  EXPECT_THROW(ZRLFloat::RoundByValue(inf, ctArithmetic, 5), EOverflow);
  try {
    ZRLFloat::RoundByValue(inf, ctArithmetic, 0.01);  // the fraction of infinity is no number
    FAIL();
  } catch (const EInvalidOp& e) {
    EXPECT_EQ(e.Message(), u"Invalid floating point operation");
  }
  EXPECT_THROW(ZRLFloat::Round(nan, ctUp, 2), EInvalidOp);
  EXPECT_TRUE(std::isnan(ZRLFloat::Round(nan, ctNone, 2)));
}

TEST(ZRLFloat, RoundToIntHalvesToEven) {
  EXPECT_EQ(ZRLFloat::RoundToInt(2.5), 2);
  EXPECT_EQ(ZRLFloat::RoundToInt(3.5), 4);
  EXPECT_EQ(ZRLFloat::RoundToInt(-2.5), -2);
  EXPECT_EQ(ZRLFloat::RoundToInt(-2.51), -3);
  EXPECT_THROW(ZRLFloat::RoundToInt(1e19), EInvalidOp);
  EXPECT_THROW(ZRLFloat::RoundToInt(std::numeric_limits<double>::quiet_NaN()), EInvalidOp);
}

// ---------------------------------------------------------------------------
// Comparison

TEST(ZRLFloat, CompareAtPrecision) {
  struct Case {
    double A, B;
    Integer Precision;
    Integer Expected;
  };
  const Case cases[] = {
      {1.005, 1.0149, 2, 0},  // both 1.01
      {0.005, 0.0149, 2, 0},
      {1.004, 1.005, 2, -1},  // 1.00 and 1.01
      {1.005, 1.004, 2, 1},
      {0.004, 0.005, 2, -1},
      {-0.005, -0.0149, 2, 0},
      {2.675, 2.68, 2, 0},
      {0.1 + 0.2, 0.3, 6, 0},
      {0.3000004, 0.3000005, 6, -1},
      {1, 1.4, 0, 0},
      {1, 1.5, 0, -1},
      {149, 100, -2, 0},      // both 100
      {150, 100, -2, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.A << " " << c.B << " " << c.Precision);
    EXPECT_EQ(ZRLFloat::Compare(c.A, c.B, c.Precision), c.Expected);
  }
  EXPECT_EQ(ZRLFloat::Compare2(1.005, 1.0149), 0);
  EXPECT_EQ(ZRLFloat::Compare2(1.004, 1.005), -1);
  EXPECT_EQ(ZRLFloat::Compare3(1.0004, 1.0005), -1);
  EXPECT_EQ(ZRLFloat::Compare4(1.00004, 1.00001), 0);
}

TEST(ZRLFloat, RelationsMinMaxAndBetween) {
  EXPECT_TRUE(ZRLFloat::Equal2(1.005, 1.0149));
  EXPECT_TRUE(ZRLFloat::LessThan2(1.004, 1.005));
  EXPECT_FALSE(ZRLFloat::LessThan2(1.005, 1.0149));
  EXPECT_TRUE(ZRLFloat::LessOrEqual2(1.0149, 1.005));
  EXPECT_TRUE(ZRLFloat::GreaterOrEqual3(1.0004, 1.0));
  EXPECT_FALSE(ZRLFloat::GreaterThan3(1.0004, 1.0));
  EXPECT_TRUE(ZRLFloat::IsZero2(0.004));
  EXPECT_FALSE(ZRLFloat::IsZero2(0.005));
  EXPECT_TRUE(ZRLFloat::IsZero6(-0.0000004));

  // The originals come back, not the rounded values; at equal values the second.
  EXPECT_EQ(ZRLFloat::Min2(1.001, 1.004), 1.004);
  EXPECT_EQ(ZRLFloat::Min2(1.001, 2.0), 1.001);
  EXPECT_EQ(ZRLFloat::Max2(2.001, 2.0), 2.0);
  EXPECT_EQ(ZRLFloat::Max6(2.001, 2.0), 2.001);

  EXPECT_TRUE(ZRLFloat::Between2(1.0, 1.004, 1.0));
  EXPECT_TRUE(ZRLFloat::Between2(1.0, 0.996, 2.0));
  EXPECT_FALSE(ZRLFloat::Between2(1.0, 2.006, 2.0));
  EXPECT_NO_THROW(ZRLFloat::Between2(1.004, 1.0, 1.0));  // bounds equal at two places
  try {
    ZRLFloat::Between2(2.0, 1.5, 1.0);
    FAIL();
  } catch (const EAssertionFailed& e) {
    EXPECT_NE(e.Message().find(u"iZRLFloats.cpp"), String::npos);
  }
}

// ---------------------------------------------------------------------------
// Division

TEST(ZRLFloat, Divide) {
  EXPECT_DOUBLE_EQ(ZRLFloat::Divide(1, 4), 0.25);
  try {
    ZRLFloat::Divide(1, 0);
    FAIL();
  } catch (const EZeroDivide& e) {
    EXPECT_EQ(e.Message(), u"Floating point division by zero");
  }
  try {
    ZRLFloat::Divide(0, 0);
    FAIL();
  } catch (const EInvalidOp& e) {
    EXPECT_EQ(e.Message(), u"Invalid floating point operation");
  }
  try {
    ZRLFloat::Divide(1e308, 1e-308);
    FAIL();
  } catch (const EOverflow& e) {
    EXPECT_EQ(e.Message(), u"Floating point overflow");
  }

  EXPECT_EQ(ZRLFloat::DivideDef2(1, 0.001), 0);  // the divisor is zero at two places
  EXPECT_EQ(ZRLFloat::DivideDef2(1, 0), 0);
  EXPECT_DOUBLE_EQ(ZRLFloat::DivideDef2(2, 3), 0.67);
  EXPECT_DOUBLE_EQ(ZRLFloat::DivideDef3(1, 0.001), 1000);
  EXPECT_DOUBLE_EQ(ZRLFloat::DivideDef(-10, 3, 4), -3.3333);
  EXPECT_THROW(ZRLFloat::DivideDef2(1e308, 0.01), EOverflow);
}

// ---------------------------------------------------------------------------
// Decimal places, steps, powers

TEST(ZRLFloat, DecimalPlacesCount) {
  struct Case {
    double Value;
    Integer Expected;
  };
  const Case cases[] = {
      {123.45, 2}, {7, 0},      {1500, -2}, {-1500, -2}, {0, -1},
      {1e-5, 0},   // written "1E-5"
      {0.1 + 0.2, 1},           // 15 significant digits: "0.3"
      {-0.125, 3}, {100.5, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Value);
    EXPECT_EQ(ZRLFloat::DecimalPlacesCount(c.Value), c.Expected);
  }
}

TEST(ZRLFloat, BaseAndExponent) {
  struct Case {
    double Value;
    SmallInt Base;
    ShortInt Exponent;
  };
  const Case cases[] = {
      {0.05, 5, -2}, {0.01, 1, -2}, {0.001, 1, -3}, {0, 0, 1},    {1, 1, 0},
      {25, 2, 1},    {300, 3, 2},   {0.3, 3, -1},   {3e-6, 3, -6}, {1000, 1, 3},
      {-0.05, -5, -2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Value);
    SmallInt base = 99;
    ShortInt exponent = 99;
    ZRLFloat::ValueToBaseAndExponent(c.Value, base, exponent);
    EXPECT_EQ(base, c.Base);
    EXPECT_EQ(exponent, c.Exponent);
  }
  EXPECT_DOUBLE_EQ(ZRLFloat::BaseAndExponentToValue(5, -2), 0.05);
  EXPECT_DOUBLE_EQ(ZRLFloat::BaseAndExponentToValue(25, 3), 25000);
  EXPECT_EQ(ZRLFloat::BaseAndExponentToValue(1, -2), 0.01);
  EXPECT_EQ(ZRLFloat::IntPower(10, -3), 1 / 1000.0);
  EXPECT_EQ(ZRLFloat::IntPower(2, 10), 1024);
  EXPECT_EQ(ZRLFloat::IntPower(7, 0), 1);
  EXPECT_DOUBLE_EQ(ZRLFloat::Frac(-2.75), -0.75);
}

// ---------------------------------------------------------------------------
// Text

TEST(ZRLFloat, TextWithAndWithoutSeparator) {
  EXPECT_EQ(ZRLFloat::FloatToStr(1.5), u"1,5");
  EXPECT_EQ(ZRLFloat::FloatToStr(1.5, u'.'), u"1.5");
  EXPECT_EQ(ZRLFloat::FloatToStrF(1234.5, TFloatFormat::ffFixed, 15, 2, u'.'), u"1234.50");
  // The platform's picture format rounds the stored double (2.67499...),
  // unlike the business rounding above.
  EXPECT_EQ(ZRLFloat::FormatFloat(u"0.00", 2.675, u'.'), u"2.67");
  EXPECT_EQ(ZRLFloat::FormatFloat(u"0.00", ZRLFloat::RoundArithmetic(2.675, 2), u'.'), u"2.68");
  EXPECT_EQ(ZRLFloat::Format(u"%.1f", {2.25}, u'.'), u"2.3");
  EXPECT_EQ(ZRLFloat::Format(u"%.1f", {2.25}), u"2,3");

  double v = 0;
  EXPECT_TRUE(ZRLFloat::TryStrToFloat(u"1.25", v, u'.'));
  EXPECT_EQ(v, 1.25);
  EXPECT_FALSE(ZRLFloat::TryStrToFloat(u"1.25", v));
  EXPECT_EQ(ZRLFloat::StrToFloat(u"1,25"), 1.25);
  EXPECT_EQ(ZRLFloat::StrToFloatDef(u"x", 7), 7);
  try {
    ZRLFloat::StrToFloat(u"1.25");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"'1.25' is not a valid floating point value");
  }
}

TEST(ZRLFloat, TextToFloatReadsALoneSeparatorAsZero) {
  struct Case {
    const char16_t* Text;
    TZtDecimalSeparator Separator;
    bool Ok;
    double Value;
  };
  const Case cases[] = {
      {u",", std::nullopt, true, 0},  {u"-,", std::nullopt, true, 0},
      {u".", u'.', true, 0},          {u"-.", u'.', true, 0},
      {u"1,5", std::nullopt, true, 1.5},
      {u"a", std::nullopt, false, 0}, {u"", std::nullopt, false, 0},
      {u"--,", std::nullopt, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Text));
    double v = -1;
    EXPECT_EQ(ZRLFloat::TextToFloat(c.Text, v, ZRLSystem::fvExtended, c.Separator), c.Ok);
    if (c.Ok) {
      EXPECT_EQ(v, c.Value);
    }
  }
  double v = 0;
  EXPECT_TRUE(ZRLFloat::TextToFloat(u"1,23456", v, ZRLSystem::fvCurrency));
  EXPECT_DOUBLE_EQ(v, 1.2346);
}

}  // namespace
