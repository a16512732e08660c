// The control box: controls lined up in the four directions with the
// four placements across the line, aligned controls left to the platform,
// what does not fit moved into the drop-down box behind the more button
// and brought back when there is room again, the top offset kept free and
// painted.
#include "zt/zcl/uZCLControlBox.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlTypInfo.h"
#include "platform/rtl/RtlVariant.h"
#include "platform/vcl/VclHeadless.h"
#include "zt/zcl/ZclControlsTestSupport.h"
#include "zt/zcl/iDPIScaling.h"
#include "zt/zcl/uZtControlBox.h"

namespace {

using namespace zt;
using namespace zcltest;
using ZCLBox = TZCLCustControlBox;

class ZCLControlBoxTest : public TControlsFixture {
 public:
  void SetUp() override {
    TControlsFixture::SetUp();
    CtlBox = Add<TZtControlBox>(Form.get(), 10, 10, 80, 120);
    CtlBox->SetBevelOuter(vcl::bvNone);
    Form->Show();
  }
  std::vector<TZCLButton*> Buttons(Integer count, Integer width, Integer height) {
    std::vector<TZCLButton*> result;
    // Added at once, as the action list controller adds them.
    CtlBox->DisableAlign();
    for (Integer i = 0; i < count; ++i) {
      auto* b = Add<TZCLButton>(CtlBox, 0, 200 + i, width, height);
      b->SetCaption(u"B" + rtl::IntToStr(i + 1));
      result.push_back(b);
    }
    CtlBox->EnableAlign();
    CtlBox->Realign();
    return result;
  }
  TZtControlBox* CtlBox = nullptr;
};

TEST_F(ZCLControlBoxTest, ControlsLineUpInEachDirectionAndPlacement) {
  struct TCase {
    ZCLBox::TLayoutDirection Direction;
    ZCLBox::TLayoutType Type;
    Integer Width, Height;
    std::vector<TRect> Expected;
  };
  const std::vector<TCase> cases{
      {ZCLBox::ldVertical, ZCLBox::ltAutosize, 40, 25,
       {TRect(8, 0, 72, 25), TRect(8, 33, 72, 58), TRect(8, 66, 72, 91)}},
      {ZCLBox::ldVertical, ZCLBox::ltFront, 40, 25, {TRect(8, 0, 48, 25), TRect(8, 33, 48, 58), TRect(8, 66, 48, 91)}},
      // Centred in what lies right of the left distance.
      {ZCLBox::ldVertical, ZCLBox::ltCenter, 40, 25,
       {TRect(24, 0, 64, 25), TRect(24, 33, 64, 58), TRect(24, 66, 64, 91)}},
      {ZCLBox::ldVertical, ZCLBox::ltOpposite, 40, 25,
       {TRect(40, 0, 80, 25), TRect(40, 33, 80, 58), TRect(40, 66, 80, 91)}},
      {ZCLBox::ldVerticalBottom, ZCLBox::ltAutosize, 40, 25,
       {TRect(8, 29, 72, 54), TRect(8, 62, 72, 87), TRect(8, 95, 72, 120)}},
      {ZCLBox::ldHorizontal, ZCLBox::ltAutosize, 20, 25,
       {TRect(0, 0, 20, 120), TRect(28, 0, 48, 120), TRect(56, 0, 76, 120)}},
      {ZCLBox::ldHorizontal, ZCLBox::ltCenter, 20, 30,
       {TRect(0, 45, 20, 75), TRect(28, 45, 48, 75), TRect(56, 45, 76, 75)}},
      {ZCLBox::ldHorizontalRight, ZCLBox::ltFront, 20, 25,
       {TRect(4, 0, 24, 25), TRect(32, 0, 52, 25), TRect(60, 0, 80, 25)}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "direction " << int(c.Direction) << ", type " << int(c.Type));
    CtlBox->SetLayoutDirection(c.Direction);
    CtlBox->SetLayoutType(c.Type);
    std::vector<TZCLButton*> buttons = Buttons(3, c.Width, c.Height);
    for (size_t i = 0; i < buttons.size(); ++i) EXPECT_EQ(buttons[i]->BoundsRect(), c.Expected[i]) << i;
    for (TZCLButton* b : buttons) delete b;
    CtlBox->SetLayoutDirection(ZCLBox::ldVertical);
    CtlBox->SetLayoutType(ZCLBox::ltAutosize);
  }
}

TEST_F(ZCLControlBoxTest, TheLayoutIsPublishedAndSetByNameLaysTheBoxOutAgain) {
  EXPECT_EQ(rtl::GetPropValue(CtlBox, u"LayoutType").AsString(), u"ltAutosize");
  EXPECT_EQ(rtl::GetPropValue(CtlBox, u"LayoutDirection").AsString(), u"ldVertical");
  rtl::SetPropValue(CtlBox, u"LayoutDirection", rtl::Variant(u"ldHorizontal"));
  rtl::SetPropValue(CtlBox, u"LayoutType", rtl::Variant(u"ltCenter"));
  EXPECT_EQ(CtlBox->LayoutDirection(), ZCLBox::ldHorizontal);
  EXPECT_EQ(CtlBox->LayoutType(), ZCLBox::ltCenter);
  std::vector<TZCLButton*> buttons = Buttons(2, 20, 25);
  EXPECT_EQ(buttons[1]->BoundsRect(), TRect(28, 47, 48, 72));
  EXPECT_THROW(rtl::SetPropValue(CtlBox, u"LayoutType", rtl::Variant(u"ltSideways")), rtl::Exception);
  EXPECT_EQ(CtlBox->LayoutType(), ZCLBox::ltCenter);
  for (TZCLButton* b : buttons) delete b;
}

TEST_F(ZCLControlBoxTest, AlignedControlsAndTheTopOffsetTakeTheirRoomFirst) {
  CtlBox->SetTopOffset(10);
  auto* bottom = Add<TZCLPanel>(CtlBox, 0, 0, 80, 20);
  bottom->SetAlign(vcl::alBottom);
  CtlBox->SetMoreButtonShow(true);
  std::vector<TZCLButton*> buttons = Buttons(3, 40, 25);
  EXPECT_EQ(buttons[0]->Top(), 10);
  EXPECT_EQ(bottom->BoundsRect(), TRect(0, 100, 80, 120)) << "the platform's alignment";
  // The third button would end at 101, past the bottom panel's band and
  // the distance; the more button placed after the second would reach into
  // it too: both go to the drop-down. The aligned panel never does.
  EXPECT_EQ(buttons[1]->Parent(), CtlBox->MoreBox());
  EXPECT_EQ(buttons[2]->Parent(), CtlBox->MoreBox());
  EXPECT_EQ(bottom->Parent(), CtlBox);
  EXPECT_EQ(CtlBox->MoreButton()->Top(), 45);
  EXPECT_TRUE(CtlBox->MoreButton()->Visible());
  EXPECT_EQ(CtlBox->MoreButton()->Parent(), CtlBox);
}

TEST_F(ZCLControlBoxTest, WhatDoesNotFitGoesBehindTheMoreButtonAndComesBack) {
  CtlBox->SetHeight(100);
  CtlBox->SetMoreButtonShow(true);
  std::vector<TZCLButton*> buttons = Buttons(5, 40, 25);
  // B3 would end below where the button must start: B3..B5 leave.
  EXPECT_EQ(buttons[0]->Parent(), CtlBox);
  EXPECT_EQ(buttons[1]->Parent(), CtlBox);
  for (Integer i = 2; i < 5; ++i) EXPECT_EQ(buttons[size_t(i)]->Parent(), CtlBox->MoreBox()) << i;
  TZCLButton* more = CtlBox->MoreButton();
  ASSERT_TRUE(more->Visible());
  // Below the last button that stays, half the box wide, at the right.
  EXPECT_EQ(more->BoundsRect(), TRect(36, 68, 72, 86));
  EXPECT_EQ(more->Caption(), u">");
  EXPECT_EQ(more->Hint(), u"Ďalšie tlačidlá");
  // In the drop-down box in their order.
  TZCLCustControlBox* inner = CtlBox->MoreBox();
  ASSERT_EQ(inner->ControlCount(), 3);
  EXPECT_LT(buttons[2]->Top(), buttons[3]->Top());
  EXPECT_LT(buttons[3]->Top(), buttons[4]->Top());

  // A click on the more button opens the drop-down next to it; Escape
  // closes it.
  vcl::MouseClick(more->ClientToScreen(vcl::TPoint(5, 5)));
  vcl::Application->ProcessMessages();
  ASSERT_TRUE(CtlBox->MoreForm()->Visible());
  EXPECT_GE(CtlBox->MoreForm()->Height(), 3 * 25);
  vcl::TypeKey(vcl::VK_ESCAPE, {});
  vcl::Application->ProcessMessages();
  EXPECT_FALSE(CtlBox->MoreForm()->Visible());

  // Room again: everything comes back, in order, and the button is parked.
  CtlBox->SetHeight(200);
  const Integer row = CFxDPIScaling::ScaleByFont(25);
  Integer top = 0;
  for (size_t i = 0; i < buttons.size(); ++i) {
    EXPECT_EQ(buttons[i]->Parent(), CtlBox) << i;
    EXPECT_EQ(buttons[i]->Top(), top) << i;
    top += buttons[i]->Height() + 8;
  }
  EXPECT_EQ(buttons[4]->Height(), row);
  EXPECT_FALSE(more->Visible());
  EXPECT_NE(more->Parent(), CtlBox);
}

TEST_F(ZCLControlBoxTest, TheTopOffsetIsPaintedInItsColourUnderAStyle) {
  CtlBox->SetTopOffset(10);
  CtlBox->SetTopOffsetColor(0x00FF00);
  for (const bool styled : {false, true}) {
    if (styled) UseCustomStyle();
    TPaintRecord paint(CtlBox);
    const vcl::TColorRef expected = styled ? 0x00FF00 : vcl::ColorToRGB(vcl::clWindow);
    EXPECT_EQ(paint.Pixel(40, 0), expected) << styled;
    EXPECT_EQ(paint.Pixel(40, 8), expected) << styled;
    EXPECT_NE(paint.Pixel(40, 9), 0x00FF00u) << styled;
  }
}

}  // namespace
