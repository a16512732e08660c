/*
 * Checks colour arithmetic, text drawn with a soft shadow, theme queries and the default font. The
 * colour tests are pure tables of input and result. The text tests draw through a recording device
 * laid over a grey raster, so both the order of the drawing calls and the colours blended from the
 * background can be read back. The theme and font tests touch state that outlives a test, namely
 * the current style, the remembered tab colour, the default font data and the backend, and
 * therefore put it back when they end.
 */
#include "zt/zcl/uZCLFxFunc.h"

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/graphics/GfxBitmap.h"
#include "platform/graphics/GfxFonts.h"
#include "platform/graphics/GfxRasterDevice.h"
#include "platform/graphics/GfxRecordingDevice.h"
#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclComCtrls.h"
#include "zt/zcl/uZVclComCtrls.h"
#include "platform/vcl/VclExtCtrls.h"
#include "zt/zcl/ZclTestSupport.h"
#include "zt/zcl/iDPIScaling.h"
#include "zt/zcl/iVeltoStylesACe.h"

namespace {

using namespace zt;
using namespace zcltest;
using vcl::TColor;

TEST(FxColorMaths, DecodeEncodeAndBlendTable) {
  Integer r, g, b;
  // The results come in the order red, blue, green, and EncodeColor takes its arguments in that
  // order too. Red is the lowest byte: 0x123456 has red 0x56, green 0x34 and blue 0x12.
  CFxColor::DecodeColor(0x123456, r, b, g);
  EXPECT_EQ(r, 0x56);
  EXPECT_EQ(g, 0x34);
  EXPECT_EQ(b, 0x12);
  EXPECT_EQ(CFxColor::EncodeColor(0x56, 0x12, 0x34), 0x123456);
  // Parts above 255 are clamped, so they do not spill into the neighbouring byte.
  EXPECT_EQ(CFxColor::EncodeColor(300, 255, 1000), 0xFFFFFF);

  // The percentage is the share of the first colour, worked out per channel as floor((c1 - c2) *
  // share) + c2. For 200 over 0 at 25 percent that is 50, for 0 over 200 it is -50 + 200 = 150.
  // The floor matters for negative differences: -89.25 becomes -90, giving 165 where cutting the
  // fraction off would give 166.
  const struct {
    TColor C1, C2;
    Integer Percent;
    TColor Expected;
  } cases[] = {
      {vcl::clWhite, vcl::clBlack, 35, vcl::RGB(89, 89, 89)},
      {vcl::clWhite, vcl::clBlack, 50, vcl::RGB(127, 127, 127)},
      {vcl::clBlack, vcl::clWhite, 35, vcl::RGB(165, 165, 165)},  // floor(-255 * 0.35) + 255
      {vcl::clWhite, vcl::clBlack, 100, vcl::clWhite},              // 255 clamps at 255
      {vcl::clWhite, vcl::clBlack, 0, vcl::clBlack},
      {vcl::RGB(200, 100, 0), vcl::RGB(0, 100, 200), 25, vcl::RGB(50, 100, 150)},
      {vcl::clWhite, vcl::clBlack, 150, vcl::clWhite},   // above 254 -> 255
      {vcl::clBlack, vcl::clWhite, 150, vcl::clBlack},   // 0 or below -> 0
      {vcl::clBtnFace, vcl::clBtnFace, 35, TColor(vcl::ColorToRGB(vcl::clBtnFace))},  // system colours resolved
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CFxColor::BlendColors(c.C1, c.C2, c.Percent), c.Expected)
        << std::hex << c.C1 << " " << c.C2 << " " << std::dec << c.Percent;
  }
}

TEST(FxColorMaths, HslBothWaysTable) {
  // Hue is a fraction of a full turn, not degrees; saturation and lightness run from 0 to 1. Greys
  // have no hue of their own and are expected to give 0 for both hue and saturation.
  const struct {
    Integer R, G, B;
    double H, S, L;
  } cases[] = {
      {255, 0, 0, 0.0, 1.0, 0.5},
      {0, 255, 0, 120.0 / 360, 1.0, 0.5},
      {0, 0, 255, 240.0 / 360, 1.0, 0.5},
      {255, 0, 255, 300.0 / 360, 1.0, 0.5},  // red max with G < B: + 360
      {255, 255, 255, 0.0, 0.0, 1.0},
      {0, 0, 0, 0.0, 0.0, 0.0},
      {128, 128, 128, 0.0, 0.0, 128.0 / 255},
      {255, 128, 128, 0.0, 1.0, (255.0 + 128) / 510},  // above one half: (max - min) / (2 - max - min)
  };
  for (const auto& c : cases) {
    double h, s, l;
    CFxColor::ConvertRGB2HSL(c.R, c.G, c.B, h, s, l);
    EXPECT_NEAR(h, c.H, 1e-9) << c.R << "," << c.G << "," << c.B;
    EXPECT_NEAR(s, c.S, 1e-9) << c.R << "," << c.G << "," << c.B;
    EXPECT_NEAR(l, c.L, 1e-9) << c.R << "," << c.G << "," << c.B;
    // The way back must restore the exact bytes, so the conversion has to round. Here the order is
    // red, green, blue, unlike DecodeColor.
    Integer r, g, b;
    CFxColor::ConvertHSL2RGB(h, s, l, r, g, b);
    EXPECT_EQ(std::make_tuple(r, g, b), std::make_tuple(c.R, c.G, c.B));
  }
  Integer r, g, b;
  // Without saturation the hue has no effect: 0.5 * 255 = 127.5, rounded to 128 in all three
  // channels.
  CFxColor::ConvertHSL2RGB(0.3, 0, 0.5, r, g, b);
  EXPECT_EQ(std::make_tuple(r, g, b), std::make_tuple(128, 128, 128));
  // At full lightness the result is white whatever the saturation.
  CFxColor::ConvertHSL2RGB(0.0, 0.5, 1.0, r, g, b);
  EXPECT_EQ(std::make_tuple(r, g, b), std::make_tuple(255, 255, 255));
  // q = 0.2 * (1 + 1) = 0.4, and 0.4 * 255 = 102 for green and blue; the low end 2 * 0.2 - 0.4 = 0
  // is red.
  CFxColor::ConvertHSL2RGB(0.5, 1.0, 0.2, r, g, b);  // dark cyan: q = L (1 + S)
  EXPECT_EQ(std::make_tuple(r, g, b), std::make_tuple(0, 102, 102));
}

TEST(FxColorMaths, ReadableTextColours) {
  EXPECT_EQ(CFxColor::FontColorForBackColor(0x00FF00), vcl::clBlack);
  EXPECT_EQ(CFxColor::FontColorForBackColor(0x800000), vcl::clWhite);
  // The two greys enclose the threshold: 74 gives 259 / 3, about 86.3, and black text, while 73
  // gives 255.5 / 3, about 85.2, and white text. Green weighs one and a half times as much as the
  // others.
  EXPECT_EQ(CFxColor::FontColorForBackColor(vcl::RGB(74, 74, 74)), vcl::clBlack);  // (74 + 74 + 111) / 3
  EXPECT_EQ(CFxColor::FontColorForBackColor(vcl::RGB(73, 73, 73)), vcl::clWhite);
  EXPECT_EQ(CFxColor::GetVisibleContrastColor(vcl::clDefault), vcl::clBlack);
  EXPECT_EQ(CFxColor::GetVisibleContrastColor(vcl::clBlack), vcl::clWhite);
  EXPECT_EQ(CFxColor::GetVisibleContrastColor(vcl::clWhite), vcl::clBlack);
  EXPECT_EQ(CFxColor::GetVisibleContrastColor(vcl::clYellow), vcl::clBlack);
  EXPECT_EQ(CFxColor::GetVisibleContrastColor(vcl::clNavy), vcl::clWhite);
  // System colours are resolved: the default window colour is white.
  EXPECT_EQ(CFxColor::GetVisibleContrastColor(vcl::clWindow), vcl::clBlack);
}

// Names are compared without regard to case, and the numbers are the ordinals of the style
// colours. Unknown, empty and padded names do not fail but fall back to 12.
TEST(FxColorMaths, StyleColourNames) {
  EXPECT_EQ(CFxColor::StringToStyleColor(u"Window"), vcl::TStyleColor(29));
  EXPECT_EQ(CFxColor::StringToStyleColor(u"border"), vcl::TStyleColor(0));
  EXPECT_EQ(CFxColor::StringToStyleColor(u"GENERICBACKGROUND"), vcl::TStyleColor(15));
  EXPECT_EQ(CFxColor::StringToStyleColor(u"grid"), vcl::TStyleColor(14));
  EXPECT_EQ(CFxColor::StringToStyleColor(u"ToolBarGradientEnd"), vcl::TStyleColor(27));
  EXPECT_EQ(CFxColor::StringToStyleColor(u"nothing"), vcl::TStyleColor(12));
  EXPECT_EQ(CFxColor::StringToStyleColor(u""), vcl::TStyleColor(12));
  EXPECT_EQ(CFxColor::StringToStyleColor(u" window"), vcl::TStyleColor(12));  // not trimmed
}

// A canvas over a grey raster whose calls are recorded.
class FxEmbossedText : public ::testing::Test {
 protected:
  FxEmbossedText() : Raster(200, 200, 0xFF808080), Recorder({200, 200}, &Raster), DC(&Recorder) {
    Canvas.SetHandle(&DC);
    Canvas.Font()->SetColor(vcl::clWhite);
  }
  // The canvas lets go of the device context here, before the members are destroyed.
  ~FxEmbossedText() override { Canvas.SetHandle(nullptr); }
  // (origin, colour) of every text run.
  std::vector<std::pair<TPoint, vcl::TColorRef>> Runs() {
    std::vector<std::pair<TPoint, vcl::TColorRef>> runs;
    // A record without a point makes at() throw, so the test fails instead of reading past the
    // end.
    for (const auto& r : Recorder.RecordsOf(u"TextOut")) runs.push_back({r.Points.at(0), r.Color});
    return runs;
  }
  // The declaration order matters: the recorder takes the raster's address and the context takes
  // the recorder's, so they are built in this order and destroyed in reverse.
  vcl::TTestFontScope Font;
  vcl::TRasterDevice Raster;
  vcl::TRecordingDevice Recorder;
  vcl::TDeviceContext DC;
  vcl::TCanvas Canvas;
};

// The shadow over grey (128) with white text: floor(127 / 100 * 35) + 128.
constexpr vcl::TColorRef kShadowOnGrey = 0xACACAC;

TEST_F(FxEmbossedText, ShadowOnePixelRightThenTheText) {
  // Set to solid beforehand, so that the check further down shows the style being restored after
  // the text was drawn.
  Canvas.Brush()->SetStyle(vcl::bsSolid);
  CFxCanvas::TextOutCondens(&Canvas, 10, 20, u"Ab");
  const auto runs = Runs();
  ASSERT_EQ(runs.size(), 2u) << rtl::StringToUtf8(Recorder.Text());
  EXPECT_EQ(runs[0].first.X, 11);
  // White at 35 percent over grey 128 adds floor(44.45) = 44, which makes 172 or 0xAC per channel.
  EXPECT_EQ(runs[0].second, kShadowOnGrey);
  EXPECT_EQ(runs[1].first.X, 10);
  EXPECT_EQ(runs[1].first.Y, runs[0].first.Y);
  EXPECT_EQ(runs[1].second, 0xFFFFFFu);
  // The brush style and the font colour are back.
  EXPECT_EQ(Canvas.Brush()->Style(), vcl::bsSolid);
  EXPECT_EQ(Canvas.Font()->Color(), vcl::clWhite);
  // Neither pass filled a background.
  EXPECT_TRUE(Recorder.RecordsOf(u"FillRect").empty()) << rtl::StringToUtf8(Recorder.Text());
}

TEST_F(FxEmbossedText, BoldTextHasNoShadow) {
  Canvas.Font()->SetStyle({vcl::fsBold});
  CFxCanvas::TextOutCondens(&Canvas, 10, 20, u"Ab");
  const auto runs = Runs();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].first.X, 10);
  EXPECT_TRUE(Canvas.Font()->Style().Contains(vcl::fsBold));
}

TEST_F(FxEmbossedText, RectangleTextShadowMovesTheRectangleRight) {
  CFxCanvas::TextRectCondens(&Canvas, TRect(10, 10, 110, 30), u"Ab", {vcl::tfLeft, vcl::tfSingleLine});
  const auto draws = Recorder.RecordsOf(u"DrawText");
  ASSERT_EQ(draws.size(), 2u) << rtl::StringToUtf8(Recorder.Text());
  // rfind with position 0 tests for a prefix, so the flags and text that follow in the record do
  // not matter. Both edges move, 10 to 11 and 110 to 111, and the width stays 100.
  EXPECT_EQ(draws[0].Line.rfind(u"DrawText (11, 10, 111, 30)", 0), 0u) << rtl::StringToUtf8(draws[0].Line);
  EXPECT_EQ(draws[1].Line.rfind(u"DrawText (10, 10, 110, 30)", 0), 0u) << rtl::StringToUtf8(draws[1].Line);
  const auto runs = Runs();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].second, kShadowOnGrey);
  EXPECT_EQ(runs[1].first.X + 1, runs[0].first.X);
}

TEST_F(FxEmbossedText, RotatedShadowOffsetsByAngle) {
  // Angles are tenths of a degree, 900 being a quarter turn. The limits are not symmetric: 225
  // still counts as level but -225 is already diagonal, and 1125 still gets a shadow while -1125
  // gets none.
  const struct {
    Integer Angle;
    TPoint Offset;
  } cases[] = {
      {900, {0, 1}}, {676, {0, 1}}, {1125, {0, 1}}, {450, {1, 1}}, {226, {1, 1}},   {675, {1, 1}},
      {0, {1, 0}},   {225, {1, 0}}, {-224, {1, 0}}, {-450, {1, -1}}, {-225, {1, -1}}, {-900, {0, -1}},
      {-1124, {0, -1}}, {1800, {0, 0}}, {1126, {0, 0}}, {-1125, {0, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CFxCanvas::AngleShadowOffset(c.Angle), c.Offset) << c.Angle;
  }
  // Bold is set on purpose: unlike TextOutCondens, the rotated variant draws its shadow for bold
  // text too, and takes bold off while it draws.
  Canvas.Font()->SetStyle({vcl::fsBold});
  CFxCanvas::AngleTextOutCondens(&Canvas, 900, 50, 100, u"Ab");
  const auto texts = Recorder.RecordsOf(u"TextOut");
  ASSERT_EQ(texts.size(), 2u) << rtl::StringToUtf8(Recorder.Text());
  // Both passes drew, the shadow one pixel down, and bold came back.
  EXPECT_EQ(texts[0].Color, kShadowOnGrey);
  EXPECT_EQ(texts[1].Color, 0xFFFFFFu);
  // The font keeps the angle after the call, while bold is restored.
  EXPECT_EQ(Canvas.Font()->Orientation(), 900);
  EXPECT_TRUE(Canvas.Font()->Style().Contains(vcl::fsBold));
  EXPECT_EQ(texts[0].Line.find(u"Bold"), String::npos) << rtl::StringToUtf8(texts[0].Line);
}

class FxThemeFunctions : public ::testing::Test {
 protected:
  // The style and the tab colour are shared by the whole process, so they are cleared on both
  // sides of a test and the order in which tests run does not matter.
  void SetUp() override {
    vcl::UseHeadlessBackend(OneMonitor());
    vcl::TStyleManager::Reset();
    CFxTheme::ResetTabSheetColor();
  }
  void TearDown() override {
    CFxTheme::ResetTabSheetColor();
    vcl::TStyleManager::Reset();
    vcl::UseHeadlessBackend();
  }
};

TEST_F(FxThemeFunctions, TabSheetAncestryLooksForAVisibleTab) {
  // The panel sits two tab sheets deep: form, pages, outer, innerPages, inner, panel. The loose
  // panel hangs directly on the form.
  auto form = Make<vcl::TForm>(nullptr);
  auto* pages = new vcl::TPageControl(form.get());
  pages->SetParent(form.get());
  auto* outer = new TZvclTabSheet(form.get());
  outer->SetPageControl(pages);
  auto* innerPages = new vcl::TPageControl(form.get());
  innerPages->SetParent(outer);
  auto* inner = new TZvclTabSheet(form.get());
  inner->SetPageControl(innerPages);
  auto* panel = new vcl::TPanel(form.get());
  panel->SetParent(inner);
  auto* loose = new vcl::TPanel(form.get());
  loose->SetParent(form.get());

  // With the inner tab hidden the search must not stop at the nearest sheet but go on up to the
  // outer one.
  inner->SetTabVisible(false);
  EXPECT_TRUE(CFxTheme::CheckTabSheetParent(panel));  // the outer tab is visible
  outer->SetTabVisible(false);
  EXPECT_FALSE(CFxTheme::CheckTabSheetParent(panel));
  EXPECT_FALSE(CFxTheme::CheckTabSheetParent(loose));
  // The platform's own tab sheets do not count.
  auto* platformSheet = new vcl::TTabSheet(form.get());
  platformSheet->SetPageControl(pages);
  loose->SetParent(platformSheet);
  EXPECT_FALSE(CFxTheme::CheckTabSheetParent(loose));
  EXPECT_THROW(CFxTheme::CheckTabSheetParent(nullptr), rtl::EAssertionFailed);
}

// The first call stores the colour, so changing the style alone has no effect; whoever switches
// styles has to call ResetTabSheetColor before the new colour is seen.
TEST_F(FxThemeFunctions, TabSheetColourIsReadOnceUntilReset) {
  const TColor system = CFxTheme::GetTabSheetColor();
  vcl::TCustomStyleServices* style =
      vcl::TStyleManager::LoadFromFile(rtl::S(PLAVEX_STYLE_FILES) + u"/Kestrix.vsf");
  vcl::TStyleManager::SetStyle(style);
  EXPECT_EQ(CFxTheme::GetTabSheetColor(), system);  // cached
  CFxTheme::ResetTabSheetColor();
  const TColor styled = CFxTheme::GetTabSheetColor();
  // The style's tab body, as drawn into a bitmap.
  vcl::TBitmap bitmap;
  bitmap.SetSize(20, 20);
  // The element is drawn far larger than the bitmap, so its right and bottom borders fall outside
  // and the pixel at (10, 10) shows the body.
  style->DrawElement(bitmap.Canvas()->Handle(), style->GetElementDetails(vcl::ttBody), TRect(0, 0, 300, 300));
  EXPECT_EQ(vcl::TColorRef(styled), vcl::TColorRef(bitmap.Canvas()->Pixels(10, 10)) & 0xFFFFFF);
  // The top byte is zero, so the result is a plain RGB value and not a system colour index.
  EXPECT_EQ(vcl::TColorRef(styled) >> 24, 0u);
}

TEST_F(FxThemeFunctions, TextHeightsThroughTheStyle) {
  vcl::TTestFontScope font;
  vcl::TRasterDevice raster(50, 50);
  vcl::TDeviceContext dc(&raster);
  const auto details = vcl::GetElementDetails(vcl::tbPushButtonNormal);
  // The test font at -11: ascent 11, descent 3.
  EXPECT_EQ(CFxTheme::TextHeight(&dc, vcl::teButton, details), 14);
  // Two lines of 14 each.
  EXPECT_EQ(CFxTheme::TextHeightEx(&dc, vcl::teButton, details, u"a\nb", {}), 28);
  TRect extent;
  EXPECT_EQ(CFxTheme::GetThemeTextExtent(vcl::teButton, &dc, details.Part, details.State, u"OK",
                                         vcl::DT_SINGLELINE, nullptr, extent),
            S_OK);
  EXPECT_EQ(extent, TRect(0, 0, 16, 14));  // two upper-case letters of 8
  // Without a device context the query reports an error code and does not throw.
  EXPECT_NE(CFxTheme::GetThemeTextExtent(vcl::teButton, nullptr, 1, 1, u"OK", 0, nullptr, extent), S_OK);
}

TEST_F(FxThemeFunctions, TabCaptionsLoseTheirTwoBlanksOutsideTheSystemLook) {
  // This platform reports no Windows version, so the captions never get the
  // blanks the system look of that platform needs.
  auto form = Make<vcl::TForm>(nullptr);
  auto* pages = new vcl::TPageControl(form.get());
  pages->SetParent(form.get());
  // The four cases are two blanks, no blank, a single blank and an empty text. One trailing blank
  // is enough to trigger the cut, which then takes two characters: "Tretia " loses "a ".
  const char16_t* captions[] = {u"Prvá  ", u"Druhá", u"Tretia ", u""};
  for (const char16_t* caption : captions) {
    auto* sheet = new TZvclTabSheet(form.get());
    sheet->SetPageControl(pages);
    sheet->SetCaption(caption);
  }
  CFxTheme::UpdateTabsCaption(nullptr, pages);
  EXPECT_EQ(pages->Pages(0)->Caption(), u"Prvá");
  EXPECT_EQ(pages->Pages(1)->Caption(), u"Druhá");
  EXPECT_EQ(pages->Pages(2)->Caption(), u"Treti");  // the last two characters, whatever they are
  EXPECT_EQ(pages->Pages(3)->Caption(), u"");
  // A second call changes nothing, because the caption no longer ends in a blank.
  CFxTheme::UpdateTabsCaption(nullptr, pages);
  EXPECT_EQ(pages->Pages(0)->Caption(), u"Prvá");
  EXPECT_THROW(CFxTheme::UpdateTabsCaption(nullptr, nullptr), rtl::EAssertionFailed);
}

TEST(FxDefaultFont, NewFontsAreTahomaOfMinusElevenAt96) {
  vcl::UseHeadlessBackend(OneMonitor(96));
  // This test has no fixture, so it keeps the default font itself and puts it back at the end; the
  // checks are EXPECTs, which let the test run on to that point after a failure.
  const vcl::TFontData saved = vcl::DefaultFontData();
  vcl::TFontData other = saved;
  // Deliberately different from the expected font, so that Tahoma at -11 can come from the
  // initialisation alone.
  other.Name = u"Arial";
  other.Height = -20;
  vcl::SetDefaultFontData(other);
  InitializeVeltoStylesIntf();
  vcl::TFont font;
  EXPECT_EQ(font.Name(), u"Tahoma");
  EXPECT_EQ(font.Height(), -11);
  vcl::UseHeadlessBackend(OneMonitor(144));
  // Called again because the monitor's resolution has changed. 144 * -11 / 96 = -16.5, and the
  // floor makes it -17, the larger size.
  InitializeVeltoStylesIntf();
  EXPECT_EQ(vcl::TFont().Height(), CFxDPIScaling::ScaleByFont(-11));
  EXPECT_EQ(vcl::TFont().Height(), -17);  // -11 x floor(144 x -11 / 96) / -11
  vcl::SetDefaultFontData(saved);
  vcl::UseHeadlessBackend();
}

}  // namespace
