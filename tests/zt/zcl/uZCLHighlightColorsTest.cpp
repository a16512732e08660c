// The highlight colours come from the named style colours at every call;
// the supplier signal colours past the three known ones are white without
// asking the style service.
#include "zt/zcl/uZCLHighlightColors.h"

#include <gtest/gtest.h>

#include "zt/zcl/ZclControlsTestSupport.h"

namespace {

using namespace zt;

class ZCLHighlightColorsTest : public zcltest::TControlsFixture {};

TEST_F(ZCLHighlightColorsTest, NamedColoursAreReadAtEveryCall) {
  Styles->Colors[u"qcl_SignalColor_Green"] = 0x00FF00;
  Styles->Colors[u"qcl_SignalColor_Yellow"] = 0x00FFFF;
  Styles->Colors[u"qcl_SignalColor_Red"] = 0x0000FF;
  Styles->Colors[u"qcl_GridGroupingColor"] = 0x112233;
  EXPECT_EQ(CFxHighlightColors::SCMSuppliersColors(0), vcl::TColor(0x00FF00));
  EXPECT_EQ(CFxHighlightColors::SCMSuppliersColors(1), vcl::TColor(0x00FFFF));
  EXPECT_EQ(CFxHighlightColors::SCMSuppliersColors(2), vcl::TColor(0x0000FF));
  EXPECT_EQ(CFxHighlightColors::GroupingColor(), vcl::TColor(0x112233));
  Styles->Colors[u"qcl_GridGroupingColor"] = 0x445566;
  EXPECT_EQ(CFxHighlightColors::GroupingColor(), vcl::TColor(0x445566)) << "nothing is cached";
  Styles->Colors.clear();  // any colour asked for now raises
  EXPECT_EQ(CFxHighlightColors::SCMSuppliersColors(3), vcl::TColor(0xFFFFFF));
  EXPECT_EQ(CFxHighlightColors::SCMSuppliersColors(-1), vcl::TColor(0xFFFFFF));
  EXPECT_THROW(CFxHighlightColors::Highlight(), EZtVELTOColorNotDefined);
}

}  // namespace
