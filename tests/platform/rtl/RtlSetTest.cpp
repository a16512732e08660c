#include "platform/rtl/RtlSet.h"

#include <gtest/gtest.h>

namespace {

using namespace rtl;

enum TColour : unsigned char { cRed = 0, cGreen = 1, cBlue = 7, cBeyond = 8 };
using TColours = TSet<TColour, std::uint8_t>;

TEST(RtlSet, BitsAreTheStoredFormAndValuesOutsideTheWidthAreNeverHeld) {
  constexpr TColours s{cRed, cBlue};
  static_assert(s.Bits() == 0x81);
  static_assert(sizeof(TColours) == 1);
  EXPECT_TRUE(s.Contains(cBlue));
  EXPECT_FALSE(s.Contains(cGreen));

  TColours t = s;
  t.Include(cBeyond);  // nothing: bit 8 does not exist in one byte
  EXPECT_EQ(t, s);
  EXPECT_FALSE(t.Contains(cBeyond));
  t.Exclude(cRed);
  t.Include(cGreen);
  EXPECT_EQ(t.Bits(), 0x82);
  EXPECT_EQ(TColours::FromBits(0x82), t);
}

TEST(RtlSet, TheDefaultMaskHas64Bits) {
  enum TBig : unsigned char { b0 = 0, b63 = 63, b64 = 64 };
  TSet<TBig> s{b0, b63, b64};
  static_assert(sizeof(s) == 8);
  EXPECT_EQ(s.Bits(), 0x8000000000000001ull);
  EXPECT_FALSE(s.Contains(b64));
}

TEST(RtlSet, SetAlgebraAndContainsAll) {
  const TColours rg{cRed, cGreen}, gb{cGreen, cBlue};
  EXPECT_EQ(rg + gb, (TColours{cRed, cGreen, cBlue}));
  EXPECT_EQ(rg * gb, TColours{cGreen});
  EXPECT_EQ(rg - gb, TColours{cRed});
  EXPECT_TRUE(rg.ContainsAll(TColours{cGreen}));
  EXPECT_FALSE(rg.ContainsAll(gb));
  EXPECT_TRUE(rg.ContainsAll(TColours{}));  // the empty set is in every set
  EXPECT_TRUE(TColours{}.Empty());
}

}  // namespace
