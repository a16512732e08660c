// The framework bevel: one colour for all its lines, chosen by its style,
// its visual style and the look; the shapes' lines where the pixels are.
#include "zt/zcl/uZCLBevel.h"

#include <gtest/gtest.h>

#include "platform/rtl/RtlTypInfo.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/styles/StyleServices.h"
#include "zt/zcl/ZclControlsTestSupport.h"
#include "zt/zcl/uZtBevel.h"

namespace {

using namespace zt;
using namespace zcltest;

// Puts the bevel on a flat green panel without a bevel of its own, so each pixel that is not green
// comes from the bevel. The two named colours differ from each other and from the platform's,
// which shows which source was used.
class ZCLBevel : public TControlsFixture {
 protected:
  void SetUp() override {
    TControlsFixture::SetUp();
    Styles->Colors[u"qcl_BevelPosColorRaised"] = 0x112233;
    Styles->Colors[u"qcl_BevelPosColorLowered"] = 0x445566;
    Host = Add<vcl::TPanel>(Form.get(), 0, 0, 200, 100);
    Host->SetBevelOuter(vcl::bvNone);
    Host->SetParentBackground(false);
    Host->SetColor(vcl::TColor(0x00FF00));
    Bevel = new TZtBevel(Form.get());
    // The offset of 10 is what the pixel checks add to get from bevel to panel coordinates.
    Bevel->SetBounds(10, 10, 40, 20);
    Bevel->SetParent(Host);
  }
  vcl::TPanel* Host = nullptr;
  TZtBevel* Bevel = nullptr;
};

TEST_F(ZCLBevel, OneColourByStyleVisualStyleAndLook) {
  struct TCase {
    bool Custom;
    TZtBevelVisualStyle Visual;
    vcl::TBevelStyle Style;
    vcl::TColor Expected;  // nil: the custom style's own colour, below
  };
  // The custom style is switched on only to read its colours for the table, then reset so that the
  // cases start from the system look.
  UseCustomStyle();
  vcl::TCustomStyleServices* style = vcl::StyleServices();
  const vcl::TColor styledShadow = style->GetSystemColor(vcl::clBtnShadow);
  const vcl::TColor styledButton = style->GetStyleColor(vcl::scButtonNormal);
  vcl::TStyleManager::Reset();
  // With bvsDefault the look decides: a lowered bevel takes the highlight colour in the system
  // look but the button colour of a custom style. With bvsVisibleInAllStyles the named colours
  // hold in both looks.
  const TCase cases[] = {
      {false, bvsDefault, vcl::bsRaised, vcl::clBtnShadow},
      {false, bvsDefault, vcl::bsLowered, vcl::clBtnHighlight},
      {true, bvsDefault, vcl::bsRaised, styledShadow},
      {true, bvsDefault, vcl::bsLowered, styledButton},
      {false, bvsVisibleInAllStyles, vcl::bsRaised, 0x112233},
      {false, bvsVisibleInAllStyles, vcl::bsLowered, 0x445566},
      {true, bvsVisibleInAllStyles, vcl::bsRaised, 0x112233},
      {true, bvsVisibleInAllStyles, vcl::bsLowered, 0x445566},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Custom) + "/" + std::to_string(int(c.Visual)) + "/" + std::to_string(int(c.Style)));
    // Resetting before each case keeps a custom style from one row out of the next.
    vcl::TStyleManager::Reset();
    if (c.Custom) UseCustomStyle();
    Bevel->SetVisualStyle(c.Visual);
    Bevel->SetStyle(c.Style);
    EXPECT_EQ(Bevel->LineColor(), c.Expected);
  }
  // Without the style service the named colours give way to the platform's.
  Service.reset();
  vcl::TStyleManager::Reset();
  Bevel->SetVisualStyle(bvsVisibleInAllStyles);
  Bevel->SetStyle(vcl::bsLowered);
  // The same settings gave 0x445566 while the service was there.
  EXPECT_EQ(Bevel->LineColor(), vcl::clBtnHighlight);
}

TEST_F(ZCLBevel, ShapesDrawTheirLinesInTheOneColour) {
  Bevel->SetVisualStyle(bvsVisibleInAllStyles);
  Bevel->SetStyle(vcl::bsRaised);
  const vcl::TColorRef line = 0x112233, back = 0x00FF00;
  struct TCase {
    vcl::TBevelShape Shape;
    std::vector<vcl::TPoint> On, Off;  // bevel coordinates (40 x 20)
  };
  // The bevel covers columns 0 to 39 and rows 0 to 19. The box is one pixel thick, so (1,1) is
  // clear; the frame is two, so (1,1) is drawn and (2,2) is clear. The single lines are two pixels
  // thick as well: the bottom line fills rows 18 and 19.
  const TCase cases[] = {
      {vcl::bsBox, {{0, 0}, {39, 0}, {0, 19}, {39, 19}, {20, 0}, {0, 10}}, {{1, 1}, {20, 10}, {38, 18}}},
      {vcl::bsFrame, {{0, 0}, {1, 1}, {38, 18}, {39, 19}, {38, 1}}, {{2, 2}, {20, 10}}},
      {vcl::bsTopLine, {{0, 0}, {39, 1}}, {{0, 2}, {20, 19}}},
      {vcl::bsBottomLine, {{0, 18}, {39, 19}}, {{0, 17}, {20, 0}}},
      {vcl::bsLeftLine, {{0, 0}, {1, 19}}, {{2, 0}, {39, 10}}},
      {vcl::bsRightLine, {{38, 0}, {39, 19}}, {{37, 0}, {0, 10}}},
      {vcl::bsSpacer, {}, {{0, 0}, {20, 10}, {39, 19}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(int(c.Shape));
    Bevel->SetShape(c.Shape);
    // The panel is painted rather than the bevel alone, so pixels the bevel leaves out show the
    // panel's green.
    TPaintRecord paint(Host);
    for (const vcl::TPoint& p : c.On) EXPECT_EQ(paint.Pixel(10 + p.X, 10 + p.Y), line) << p.X << "," << p.Y;
    for (const vcl::TPoint& p : c.Off) EXPECT_EQ(paint.Pixel(10 + p.X, 10 + p.Y), back) << p.X << "," << p.Y;
  }
}

TEST_F(ZCLBevel, ShapeStyleAndVisualStyleArePublished) {
  Bevel->SetVisualStyle(bvsVisibleInAllStyles);
  Bevel->SetShape(vcl::bsTopLine);
  // Style is not set in this test, so bsLowered is its default. The values are read by property
  // name and compared as enum names, the way a form stream would hold them.
  for (const auto& [name, value] : std::initializer_list<std::pair<const char16_t*, const char16_t*>>{
           {u"VisualStyle", u"bvsVisibleInAllStyles"}, {u"Shape", u"bsTopLine"}, {u"Style", u"bsLowered"}}) {
    rtl::PPropInfo info = rtl::GetPropInfo(Bevel, name);
    ASSERT_NE(info, nullptr) << rtl::StringToUtf8(name);
    EXPECT_EQ(rtl::GetEnumProp(Bevel, info), value);
  }
}

}  // namespace
