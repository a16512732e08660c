#include "platform/db/DbBcd.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/db/DbTestSupport.h"

namespace vcltest {
namespace {

TEST(DbBcd, CurrencyRoundTrips) {
  struct TCase {
    rtl::Int64 raw;  // ten-thousandths
    int precision;
    int decimals;
    bool fits;
    rtl::Int64 back;
  };
  const TCase cases[] = {
      {123456, 32, 4, true, 123456},            // 12,3456
      {-123456, 32, 4, true, -123456},
      {123456, 32, 2, true, 123500},            // 12,35 (half away from zero)
      {-125000, 32, 0, true, -130000},          // -13
      {0, 32, 4, true, 0},
      {999999, 4, 2, false, 0},                 // 99,9999 -> 100,00 needs five digits
      {std::numeric_limits<rtl::Int64>::max(), 32, 4, true, std::numeric_limits<rtl::Int64>::max()},
      {std::numeric_limits<rtl::Int64>::min(), 32, 4, true, std::numeric_limits<rtl::Int64>::min()},
      {123456, 5, 4, false, 0},                 // six digits do not fit five
  };
  for (const TCase& c : cases) {
    TBcd bcd;
    const bool fits = CurrToBCD(rtl::Currency::FromRaw(c.raw), bcd, c.precision, c.decimals);
    EXPECT_EQ(fits, c.fits) << c.raw;
    if (!fits) continue;
    rtl::Currency back;
    ASSERT_TRUE(BCDToCurr(bcd, back));
    EXPECT_EQ(back.Value, c.back) << c.raw;
  }
  // A malformed value does not convert.
  TBcd bad;
  bad.Precision = 2;
  bad.Fraction[0] = 0xA1;
  rtl::Currency v = rtl::Currency::FromInt(5);
  EXPECT_FALSE(BCDToCurr(bad, v));
  EXPECT_EQ(v, rtl::Currency::FromInt(5));
  TBcd zero;
  ASSERT_TRUE(BCDToCurr(zero, v));
  EXPECT_EQ(v.Value, 0);
  // More than a Currency holds.
  TBcd big;
  ASSERT_TRUE(CurrToBCD(rtl::Currency::FromInt(900000000000000), big, 32, 0));
  big.Precision = 17;  // one more digit: 10 times the value
  EXPECT_FALSE(BCDToCurr(big, v));
}

}  // namespace
}  // namespace vcltest
