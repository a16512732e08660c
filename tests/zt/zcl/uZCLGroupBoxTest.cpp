// The group box's style hook geometry and its caption storing rule.
#include "zt/zcl/uZCLGroupBox.h"

#include <gtest/gtest.h>

#include "platform/graphics/GfxBitmap.h"
#include "platform/graphics/GfxCanvas.h"
#include "platform/graphics/GfxFonts.h"
#include "platform/vcl/VclHeadless.h"
#include "zt/zcl/ZclControlsTestSupport.h"
#include "zt/zcl/ZclTestSupport.h"

namespace {

using namespace zcltest;

// The canvas is given the box's font first, so that the width and height measured here are the
// ones the hook must arrive at. The bitmap only supplies a canvas.
TEST(ZCLGroupBox, HookPlacesCaptionAndFrame) {
  vcl::UseHeadlessBackend();
  vcl::TTestFontScope font;
  auto form = Make<vcl::TForm>(nullptr);
  auto* box = new TZCLGroupBox(form.get());
  box->SetParent(form.get());
  box->SetBounds(0, 0, 200, 100);
  box->SetCaption(u"Platby");
  TZCLGroupBoxStyleHook hook(box);
  vcl::TBitmap bitmap;
  bitmap.SetSize(200, 100);
  vcl::TCanvas* c = bitmap.Canvas();
  c->SetFont(box->Font());
  const Integer w = c->TextWidth(u"Platby"), h = c->TextHeight(u"Platby");
  EXPECT_EQ(hook.CaptionRect(c), TRect(10, 0, 10 + w, h));
  // The frame starts just below half the caption's height, so its top line runs behind the text.
  // The division is a whole-number one: a height of 13 gives 13 / 2 + 1 = 7.
  EXPECT_EQ(hook.BoxRect(c), TRect(0, h / 2 + 1, 200, 100));
  box->SetBiDiMode(vcl::bdRightToLeft);
  // Read from right to left, the caption keeps the 10 pixel margin on the other side: its right
  // edge is 200 - 10 = 190.
  EXPECT_EQ(hook.CaptionRect(c), TRect(200 - w - 10, 0, 190, h));
  box->SetBiDiMode(vcl::bdLeftToRight);
  box->SetCaption(u"");
  const Integer hw = c->TextHeight(u"Wy");
  // An empty caption has no width but keeps the height of a text line, measured with "Wy".
  EXPECT_EQ(hook.CaptionRect(c), TRect(10, 0, 10, hw));
}

TEST(ZCLGroupBox, CaptionTakesTheNameAndIsStoredOnlyWhenItsOwn) {
  vcl::UseHeadlessBackend();
  auto form = Make<vcl::TForm>(nullptr);
  auto* box = new TZCLGroupBox(form.get());
  box->SetParent(form.get());
  box->SetName(u"Skupina");
  EXPECT_FALSE(box->IsCaptionStored());
  box->SetCaption(u"Platby");
  EXPECT_TRUE(box->IsCaptionStored());
}

}  // namespace

namespace {

using GroupBoxCaption = zcltest::TControlsFixture;

TEST_F(GroupBoxCaption, UnderAStyleTheCaptionHasAShadowOnePixelRight) {
  UseCustomStyle();
  const vcl::TStyleHookClass hook = vcl::StyleHookClass<TZCLGroupBoxStyleHook>(u"TZCLGroupBoxStyleHook");
  vcl::TStyleManager::RegisterStyleHook(TZCLGroupBox::StaticClass(), hook);
  Styles->Colors[u"qcl_StyleFontColor"] = 0x202020;
  auto* box = Add<TZCLGroupBox>(Form.get(), 10, 10, 200, 100);
  box->SetCaption(u"&Platby");
  Form->Show();
  TPaintRecord paint(box);
  std::vector<vcl::TDrawRecord> captions;
  // The accelerator pass draws the same text again, marked "prefixonly". Counted in, it would
  // break the expected two draws and their order.
  for (const auto& r : paint.Of(u"TextOut"))  // not the accelerator's pass
    if (r.Text == u"Platby" && r.Line.find(u"prefixonly") == String::npos) captions.push_back(r);
  ASSERT_EQ(captions.size(), 2u) << paint.Text();
  // First the shadow, blended towards the background, one pixel right.
  EXPECT_EQ(captions[0].Rect.Left, captions[1].Rect.Left + 1) << paint.Text();
  EXPECT_EQ(captions[1].Color, 0x202020u);
  // The shadow must differ from the text colour, or the two draws would look like one smeared
  // caption.
  EXPECT_NE(captions[0].Color, captions[1].Color);
}

}  // namespace
