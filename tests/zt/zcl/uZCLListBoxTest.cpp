// The framework list box: rows in the named style colours under a custom
// style, the hover highlight, and when the item height is stored.
#include "zt/zcl/uZCLListBox.h"

#include <gtest/gtest.h>

#include "platform/rtl/RtlTypInfo.h"
#include "platform/vcl/VclStdCtrls.h"
#include "zt/zcl/ZclControlsTestSupport.h"

namespace {

using namespace zcltest;

class ZCLListBox : public TControlsFixture {
 protected:
  void SetUp() override {
    TControlsFixture::SetUp();
    Styles->Colors[u"qcl_InactiveSelectedRecordHavingFocusBack"] = 0x102030;
    Styles->Colors[u"qcl_InactiveSelectedRecordHavingFocusFont"] = 0x405060;
    Styles->Colors[u"qcl_ActiveRecordHavingFocusBack"] = 0x0000C0;
    Styles->Colors[u"qcl_ActiveRecordHavingFocusFont"] = 0xFFFFFF;
    Styles->Colors[u"qcl_ActiveSelectedRecordWithoutFocusBack"] = 0x00C000;
    List = Add<TZCLListBox>(Form.get(), 10, 10, 150, 120);
    for (const char16_t* s : {u"alfa", u"beta", u"gama", u"delta"}) List->Items()->Add(s);
    Form->Show();
    vcl::Application->ProcessMessages();
  }
  // The colour of a row's left edge as painted.
  vcl::TColorRef RowColor(Integer index) {
    TPaintRecord paint(List);
    const vcl::TRect r = List->ItemRect(index);
    // The client area lies inside the list's frame.
    const Integer frame = (List->Width() - List->ClientWidth()) / 2;
    return paint.Pixel(frame + r.Right - 3, frame + r.Top + r.Height() / 2);
  }
  void MoveTo(Integer index) {
    const vcl::TRect r = List->ItemRect(index);
    List->Perform(vcl::WM_MOUSEMOVE, 0, vcl::MakeLParam(Word(r.Left + 5), Word(r.Top + 2)));
  }
  TZCLListBox* List = nullptr;
};

TEST_F(ZCLListBox, WithoutAStyleRowsKeepThePlatformColoursAndOnlyTheHoverRowChanges) {
  List->SetItemIndex(1);
  EXPECT_EQ(RowColor(0), vcl::ColorToRGB(vcl::clWindow));
  EXPECT_EQ(RowColor(1), vcl::ColorToRGB(vcl::clHighlight));
  // HighLightRow off: moving the mouse changes nothing.
  MoveTo(2);
  EXPECT_EQ(List->HighLightIndex(), -1);
  EXPECT_EQ(RowColor(2), vcl::ColorToRGB(vcl::clWindow));
  List->SetHighLightRow(true);
  MoveTo(2);
  EXPECT_EQ(List->HighLightIndex(), 2);
  EXPECT_EQ(RowColor(2), 0x102030u);
  MoveTo(3);
  EXPECT_EQ(RowColor(2), vcl::ColorToRGB(vcl::clWindow));
  EXPECT_EQ(RowColor(3), 0x102030u);
  // Below the last row nothing is highlighted.
  List->Perform(vcl::WM_MOUSEMOVE, 0, vcl::MakeLParam(5, 115));
  EXPECT_EQ(List->HighLightIndex(), -1);
  MoveTo(0);
  List->Perform(vcl::CM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(List->HighLightIndex(), -1);
  EXPECT_EQ(RowColor(0), vcl::ColorToRGB(vcl::clWindow));
}

TEST_F(ZCLListBox, UnderACustomStyleSelectedRowsTakeTheNamedColoursOfTheFocus) {
  UseCustomStyle();
  auto* other = Add<vcl::TEdit>(Form.get(), 200, 10, 80, 23);
  other->SetFocus();
  vcl::Application->ProcessMessages();
  List->SetItemIndex(1);
  EXPECT_EQ(RowColor(0), vcl::ColorToRGB(vcl::StyleServices()->GetStyleColor(vcl::scListBox)));
  EXPECT_EQ(RowColor(1), 0x00C000u);  // not focused
  // Forced, an unfocused list paints its selection as focused.
  vcl::TCanvas* c = List->Canvas();
  List->SetItemColors(1, vcl::TOwnerDrawState{vcl::odSelected}, true);
  EXPECT_EQ(c->Brush()->Color(), vcl::TColor(0x0000C0));
  EXPECT_EQ(c->Font()->Color(), vcl::TColor(0xFFFFFF));
  List->SetFocus();
  vcl::Application->ProcessMessages();
  EXPECT_EQ(RowColor(1), 0x0000C0u);
  // Without the style service the style's list colours.
  Service.reset();
  List->SetItemColors(1, vcl::TOwnerDrawState{vcl::odSelected}, true);
  EXPECT_EQ(c->Brush()->Color(), vcl::StyleServices()->GetStyleColor(vcl::scListBox));
}

TEST_F(ZCLListBox, TheItemHeightIsStoredOnlyForOwnerDrawnListsNotOf16) {
  struct Case {
    vcl::TListBoxStyle Style;
    Integer Height;
    bool Stored;
  } cases[] = {
      {vcl::lbStandard, 16, false},
      {vcl::lbStandard, 24, false},
      {vcl::lbOwnerDrawFixed, 16, false},
      {vcl::lbOwnerDrawFixed, 24, true},
  };
  rtl::PPropInfo prop = rtl::GetPropInfo(List, u"ItemHeight");
  ASSERT_NE(prop, nullptr);
  for (const Case& c : cases) {
    List->SetStyle(c.Style);
    List->SetItemHeight(c.Height);
    EXPECT_EQ(List->IsItemHeightStored(), c.Stored);
    EXPECT_EQ(rtl::IsStoredProp(List, prop), c.Stored);
  }
}

}  // namespace
