/*
 * Checks the conversions between design and screen pixels at several densities, the client setting
 * that turns scaling on or off, and the rounding of ZtMulDiv. The density comes from the headless
 * screen, so a test installs a screen before it asks CFxDPIScaling.
 */
#include "zt/zcl/iDPIScaling.h"

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "zt/zcl/ZclTestSupport.h"

namespace {

using namespace zt;
using namespace zcltest;

class DPIScaling : public ::testing::Test {
 protected:
  void TearDown() override { vcl::UseHeadlessBackend(); }
};

TEST_F(DPIScaling, ConversionsFollowTheScreensDensity) {
  const struct {
    Integer PPI;
    Integer N;
    Integer Scale, Unscale, ScaleByFont, UnscaleByFont, FontHeight;
  } vectors[] = {
      {96, 25, 25, 25, 25, 25, -11},     {96, 482, 482, 482, 482, 482, -11},
      {120, 25, 31, 20, 32, 20, -14},    {120, 482, 603, 386, 613, 379, -14},
      {120, 11, 14, 9, 14, 9, -14},      {120, -25, -31, -20, -32, -20, -14},
      {144, 25, 38, 17, 39, 16, -17},    {144, 11, 17, 7, 17, 7, -17},
      {144, 0, 0, 0, 0, 0, -17},
  };
  // For 25 at 120 PPI, Scale gives 25 * 120 / 96 = 31.25, so 31, while ScaleByFont goes by the
  // font heights, 25 * 14 / 11 = 31.8, so 32.
  for (const auto& v : vectors) {
    vcl::UseHeadlessBackend(OneMonitor(v.PPI));
    SCOPED_TRACE(testing::Message() << v.PPI << " PPI, " << v.N);
    EXPECT_EQ(CFxDPIScaling::IsDefaultDPI(), v.PPI == 96);
    EXPECT_EQ(CFxDPIScaling::Scale(v.N), v.Scale);
    EXPECT_EQ(CFxDPIScaling::Unscale(v.N), v.Unscale);
    EXPECT_EQ(CFxDPIScaling::ScaleByFont(v.N), v.ScaleByFont);
    EXPECT_EQ(CFxDPIScaling::UnscaleByFont(v.N), v.UnscaleByFont);
    EXPECT_EQ(CFxDPIScaling::ScreenFontHeight(), v.FontHeight);
  }
  // 72 PPI gives the same height as 96, so the font does not shrink below the design density.
  EXPECT_EQ(CFxDPIScaling::FontHeightForPPI(72), -11);
  EXPECT_EQ(CFxDPIScaling::FontHeightForPPI(97), -12);
}

TEST_F(DPIScaling, StoredSizesScaleAboveTheDesignDensityAsTheClientSettingSays) {
  const IPtr<IZtApplicationContext> top = ZtTopContext();
  vcl::UseHeadlessBackend(OneMonitor(96));
  {
    TTopService client(IZtZantorClientACe::IID, ChosenClientSettings(true, true).get());
    EXPECT_FALSE(CFxDPIScaling::ScaleUI(top.get()));  // never at 96
    // The 120 PPI screen stays for the blocks that follow, so their answers depend on the settings
    // alone.
    vcl::UseHeadlessBackend(OneMonitor(120));
    EXPECT_TRUE(CFxDPIScaling::ScaleUI(top.get()));
  }
  {
    TTopService client(IZtZantorClientACe::IID, ChosenClientSettings(true, false).get());
    EXPECT_FALSE(CFxDPIScaling::ScaleUI(top.get()));
  }
  // Without client settings: scaled.
  EXPECT_TRUE(CFxDPIScaling::ScaleUI(top.get()));
  EXPECT_EQ(U8(AssertionText([] { CFxDPIScaling::ScaleUI(nullptr); })).rfind(
                "CFxDPIScaling.ScaleUI(): param AAppContext = nil", 0),
            0u);
}

TEST(MulDiv, RoundsHalvesAwayFromZero) {
  EXPECT_EQ(ZtMulDiv(11, -14, -11), 14);
  EXPECT_EQ(ZtMulDiv(1, 3, 2), 2);
  EXPECT_EQ(ZtMulDiv(-1, 3, 2), -2);
  // A zero divisor answers -1 and does not divide.
  EXPECT_EQ(ZtMulDiv(5, 1, 0), -1);
}

}  // namespace
