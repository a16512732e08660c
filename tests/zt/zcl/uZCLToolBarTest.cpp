// The framework tool bar under the Kestrix style: the element of each
// button state (the keyboard's hot button too), gradient bars drawing only
// the bodies that stand out, captions and separators drawn by the hook
// alone, the pressed arrow while a drop-down menu is open; the caption
// following the name and the product bar's image-list names.
#include "zt/zcl/uZCLToolBar.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/graphics/GfxImageList.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclMenus.h"
#include "zt/zcl/ZclControlsTestSupport.h"
#include "zt/zcl/uZtToolBar.h"

namespace {

using namespace zt;
using namespace zcltest;
using vcl::TToolButton;

class ZCLToolBarTest : public TControlsFixture {
 public:
  void SetUp() override {
    TControlsFixture::SetUp();
    RegisterZCLToolBarStyleHook(TZCLToolBar::StaticClass());
    Bar = rtl::NewObject<TZCLToolBar>(Form.get());
    Bar->SetParent(Form.get());
    Bar->SetShowCaptions(true);
    Bar->SetButtonWidth(60);
    Bar->SetButtonHeight(26);
    New = AddButton(vcl::tbsButton, u"Nový");
    Bold = AddButton(vcl::tbsCheck, u"Tučné");
    Line = AddButton(vcl::tbsSeparator, u"");
    Print = AddButton(vcl::tbsDropDown, u"Tlač");
    Erase = AddButton(vcl::tbsButton, u"Zmaž");
    Erase->SetEnabled(false);
    Menu = new vcl::TPopupMenu(Form.get());
    Menu->SetName(u"PrintMenu");
    Print->SetDropdownMenu(Menu);
    Form->Show();
    UseCustomStyle();
  }
  TToolButton* AddButton(vcl::TToolButtonStyle style, const char16_t* caption) {
    auto* b = new TToolButton(Form.get());
    b->SetStyle(style);
    b->SetCaption(caption);
    b->SetParent(Bar);
    return b;
  }
  // A point inside the button's body near its left edge (off the caption).
  static vcl::TPoint BodyPoint(TToolButton* b) { return vcl::TPoint(b->Left() + 3, b->Top() + 4); }

  TZCLToolBar* Bar = nullptr;
  TToolButton *New = nullptr, *Bold = nullptr, *Line = nullptr, *Print = nullptr, *Erase = nullptr;
  vcl::TPopupMenu* Menu = nullptr;
};

TEST_F(ZCLToolBarTest, EachButtonStateHasItsElement) {
  Bold->SetDown(true);
  TZCLToolBarStyleHook hook(Bar);
  bool body = false;
  EXPECT_EQ(hook.ButtonElement(New->Index(), body), vcl::ttbButtonNormal);
  EXPECT_EQ(hook.ButtonElement(Bold->Index(), body), vcl::ttbButtonChecked);
  EXPECT_EQ(hook.ButtonElement(Erase->Index(), body), vcl::ttbButtonDisabled);
  // The keyboard's hot button is hot wherever the mouse is.
  Bar->SetHotButton(New->Index());
  EXPECT_EQ(hook.ButtonElement(New->Index(), body), vcl::ttbButtonHot);
  Bar->SetHotButton(Bold->Index());
  EXPECT_EQ(hook.ButtonElement(Bold->Index(), body), vcl::ttbButtonCheckedHot);
  EXPECT_EQ(Bar->Perform(vcl::TB_GETHOTITEM, 0, 0), Bold->Index());
  Bar->SetHotButton(99);
  EXPECT_EQ(Bar->HotButton(), -1) << "no such button";
  // A gradient bar draws the body of a button only when it stands out.
  Bar->SetDrawingStyle(vcl::tdsGradient);
  hook.ButtonElement(New->Index(), body);
  EXPECT_FALSE(body);
  hook.ButtonElement(Bold->Index(), body);
  EXPECT_TRUE(body);
}

TEST_F(ZCLToolBarTest, TheHookPaintsTheButtonsAndTheKeyboardsHotOne) {
  Bar->SetHotButton(New->Index());
  Bold->SetDown(true);
  {
    TPaintRecord paint(Bar);
    // Kestrix: hot #E6F0F5, checked #D7EAF0.
    EXPECT_EQ(paint.Pixel(BodyPoint(New).X, BodyPoint(New).Y), vcl::ColorToRGB(0xF5F0E6)) << paint.Text();
    EXPECT_EQ(paint.Pixel(BodyPoint(Bold).X, BodyPoint(Bold).Y), vcl::ColorToRGB(0xF0EAD7));
    // Each caption once (the buttons draw nothing of their own), none on
    // the separator.
    for (const char* caption : {"Nový", "Tučné", "Tlač", "Zmaž"}) {
      int n = 0;
      for (const auto& r : paint.Of(u"DrawText"))
        if (rtl::StringToUtf8(r.Line).find("\"" + std::string(caption) + "\"") != std::string::npos) ++n;
      EXPECT_EQ(n, 1) << caption << "\n" << paint.Text();
    }
    for (const auto& r : paint.Of(u"DrawText")) {
      vcl::TRect overlap;
      EXPECT_FALSE(rtl::IntersectRect(overlap, r.Rect, Line->BoundsRect())) << paint.Text();
    }
  }
  // Gradient: the plain button shows the bar beneath, the checked one its body.
  Bar->SetHotButton(-1);
  Bar->SetDrawingStyle(vcl::tdsGradient);
  {
    TPaintRecord paint(Bar);
    const vcl::TPoint p = BodyPoint(New);
    const vcl::TColorRef beside = paint.Pixel(Bar->Width() - 3, p.Y);
    EXPECT_EQ(paint.Pixel(p.X, p.Y), beside);
    EXPECT_EQ(paint.Pixel(BodyPoint(Bold).X, BodyPoint(Bold).Y), vcl::ColorToRGB(0xF0EAD7));
  }
}

struct TArrowWhileOpen {
  TZCLToolBar* Bar = nullptr;
  TToolButton* Button = nullptr;
  vcl::TColorRef Arrow = 0;
  int Popups = 0;
  void Popup(rtl::TObject*) {
    ++Popups;
    TPaintRecord paint(Bar);
    Arrow = paint.Pixel(Button->Left() + Button->Width() - 3, Button->Top() + 4);
  }
};

TEST_F(ZCLToolBarTest, TheArrowShowsPressedWhileItsMenuIsOpen) {
  TArrowWhileOpen open{Bar, Print};
  Menu->OnPopup = rtl::MethodOf<&TArrowWhileOpen::Popup>(&open);
  vcl::MouseClick(Bar->ClientToScreen(vcl::TPoint(Print->Left() + Print->Width() - 4, Print->Top() + 10)));
  vcl::Application->ProcessMessages();
  ASSERT_EQ(open.Popups, 1);
  EXPECT_EQ(open.Arrow, vcl::ColorToRGB(0xE6DCC9)) << "the pressed arrow (#C9DCE6)";
  TPaintRecord after(Bar);
  EXPECT_NE(after.Pixel(Print->Left() + Print->Width() - 3, Print->Top() + 4), vcl::ColorToRGB(0xE6DCC9));
}

TEST_F(ZCLToolBarTest, TheCaptionFollowsTheNameAndTheProductBarTakesListNames) {
  auto* bar = rtl::NewObject<TZtToolBar>(Form.get());
  bar->SetDesigning(true);
  bar->SetName(u"tbMain");
  EXPECT_EQ(bar->Caption(), u"tbMain") << "an empty caption at design time takes the name";
  bar->SetCaption(u"Nástroje");
  bar->SetName(u"tbOther");
  EXPECT_EQ(bar->Caption(), u"Nástroje");
  vcl::TImageList images(16, 16), disabled(16, 16);
  bar->SetImages(&images);
  bar->SetDisabledImages(&disabled);
  bar->SetImageListName(u"ButtonImages");
  EXPECT_EQ(bar->Images(), nullptr);
  EXPECT_EQ(bar->DisabledImages(), &disabled);
  bar->SetDisableImageListName(u"ButtonImagesDisabled");
  EXPECT_EQ(bar->DisabledImages(), nullptr);
  EXPECT_EQ(bar->ImageListName(), u"ButtonImages");
}

}  // namespace
