// The framework's radio-button hook under the framework's style: the mark
// shows what the button answers (a plain radio button and a radio group's
// item alike), and the caption takes the named colour of its state whatever
// the font's own colour.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclExtCtrls.h"
#include "platform/vcl/VclStdCtrls.h"
#include "zt/zcl/ZclControlsTestSupport.h"
#include "zt/zcl/uVeltoStylesACe.h"
#include "zt/zcl/uZtRadioGroup.h"

namespace {

using namespace zt;
using namespace zcltest;

class ZCLRadioMarks : public TControlsFixture {
 protected:
  void SetUp() override {
    TControlsFixture::SetUp();
    Styles->Colors[u"qcl_StyleFontColor"] = 0x0000C0;
    Styles->Colors[u"qcl_GlyphFaceEnabled"] = 0x00A000;
    const vcl::TStyleHookClass hook =
        vcl::StyleHookClass<TZCLCustRadioButtonStyleHook>(u"TZCLCustRadioButtonStyleHook");
    vcl::TStyleManager::RegisterStyleHook(vcl::TRadioButton::StaticClass(), hook);
    vcl::TStyleManager::RegisterStyleHook(vcl::TGroupButton::StaticClass(), hook);
    UseCustomStyle();
  }
  // The pixels of the mark's circle (13 x 14 at the left, centred).
  static std::vector<vcl::TColorRef> Mark(vcl::TWinControl* button) {
    TPaintRecord paint(button);
    std::vector<vcl::TColorRef> pixels;
    const Integer top = (button->Height() - 14) / 2;
    for (Integer y = top; y < top + 14; ++y)
      for (Integer x = 0; x < 13; ++x) pixels.push_back(paint.Pixel(x, y));
    return pixels;
  }
};

TEST_F(ZCLRadioMarks, TheMarkShowsTheCheckedState) {
  auto* radio = Add<vcl::TRadioButton>(Form.get(), 10, 10, 120, 20);
  radio->SetCaption(u"Denne");
  Form->Show();
  const auto unchecked = Mark(radio);
  radio->SetChecked(true);
  const auto checked = Mark(radio);
  EXPECT_NE(checked, unchecked);
  radio->SetChecked(false);
  EXPECT_EQ(Mark(radio), unchecked);

  // A radio group's items draw the same marks.
  auto* group = Add<TZtRadioGroup>(Form.get(), 10, 40, 160, 90);
  for (const char16_t* item : {u"CSV", u"XML"}) group->Items()->Add(item);
  group->SetItemIndex(1);
  Form->Show();
  ASSERT_NE(group->Buttons(1), nullptr);
  EXPECT_EQ(Mark(group->Buttons(1)), checked);
  EXPECT_EQ(Mark(group->Buttons(0)), unchecked);
}

TEST_F(ZCLRadioMarks, TheCaptionTakesTheNamedColourOfItsState) {
  auto* radio = Add<vcl::TRadioButton>(Form.get(), 10, 10, 120, 20);
  radio->SetCaption(u"Mesačne");
  radio->Font()->SetColor(vcl::clFuchsia);  // the font's own colour does not count
  Form->Show();
  auto colours = [&] {
    TPaintRecord paint(radio);
    std::set<vcl::TColorRef> seen;
    for (Integer y = 0; y < radio->Height(); ++y)
      for (Integer x = 17; x < radio->Width(); ++x) seen.insert(paint.Pixel(x, y));
    return seen;
  };
  auto has = [](const std::set<vcl::TColorRef>& seen, vcl::TColorRef c) { return seen.count(c) > 0; };
  const auto enabled = colours();
  EXPECT_TRUE(has(enabled, 0x0000C0));
  EXPECT_FALSE(has(enabled, vcl::ColorToRGB(vcl::clFuchsia)));
  radio->SetEnabled(false);
  const auto disabled = colours();
  EXPECT_TRUE(has(disabled, 0x00A000));
  EXPECT_FALSE(has(disabled, 0x0000C0));
}

}  // namespace
