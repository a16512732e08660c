// The framework's combo button: the drop-down part only with two items or
// a forced menu, items split into sub-menus by the delimiter with their
// index as tag, clicks of the main part and of items, OnPopup and the
// default item, Alt+Down, the arrow drawn in both looks, and what a form
// stream keeps of it.
#include "zt/zcl/uZCLComboButton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/classes/ClassesFiler.h"
#include "platform/classes/ClassesFilerText.h"
#include "platform/rtl/RtlClasses.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "zt/zcl/ZclControlsTestSupport.h"
#include "zt/zcl/ZclTestSupport.h"

namespace {

using namespace zt;
using namespace zcltest;

struct TComboLog {
  std::vector<std::string> Lines;
  void Click(rtl::TObject*, Integer index) { Lines.push_back("click " + std::to_string(index)); }
  void Popup(rtl::TObject*) { Lines.push_back("popup"); }
};

class ZCLComboButtonTest : public TControlsFixture {
 public:
  void SetUp() override {
    TControlsFixture::SetUp();
    RegisterZCLComboButtonStyleHook(TZCLComboButton::StaticClass());
    Button = rtl::NewObject<TZCLComboButton>(Form.get());
    Button->SetParent(Form.get());
    Button->SetBounds(10, 10, 120, 25);
    Button->SetCaption(u"Uložiť");
    Button->OnClick = rtl::MethodOf<&TComboLog::Click>(&Log);
    Button->OnPopup = rtl::MethodOf<&TComboLog::Popup>(&Log);
    Button->SetDoNotPopupMenu(true);
    Form->Show();
  }
  TZCLComboButton* Button = nullptr;
  TComboLog Log;
};

TEST_F(ZCLComboButtonTest, OneItemMakesAPlainButton) {
  const Integer plainWidth = Button->GetOptimalWidth();
  Button->Items()->Add(u"Uložiť");
  EXPECT_FALSE(Button->HasDropDown());
  EXPECT_EQ(Button->GetOptimalWidth(), plainWidth);
  // A click anywhere, the right edge too, is the main part's.
  vcl::MouseClick(Button->ClientToScreen(vcl::TPoint(Button->Width() - 4, 12)));
  vcl::Application->ProcessMessages();
  EXPECT_EQ(Log.Lines, std::vector<std::string>{"click 0"});
  Button->Items()->Add(u"Uložiť ako");
  EXPECT_TRUE(Button->HasDropDown());
  EXPECT_EQ(Button->GetOptimalWidth(), plainWidth + 20);
  EXPECT_EQ(Button->GetCaptionRight(), Button->Width() - 2 - 20);
}

TEST_F(ZCLComboButtonTest, TheDelimiterMakesSubMenusAndItemsTellTheirIndex) {
  Button->SetSubItemsDelimiter(u"\\");
  for (const char16_t* text : {u"A\\B\\X", u"A\\B\\Y", u"A\\C"}) Button->Items()->Add(text);
  vcl::TMenuItem* root = Button->Popup()->Items();
  ASSERT_EQ(root->Count(), 1);
  vcl::TMenuItem* a = root->Items(0);
  EXPECT_EQ(a->Caption(), u"A");
  ASSERT_EQ(a->Count(), 2);
  vcl::TMenuItem* b = a->Items(0);
  ASSERT_EQ(b->Count(), 2);
  EXPECT_EQ(b->Items(0)->Caption(), u"X");
  EXPECT_EQ(b->Items(1)->Tag(), 1);
  EXPECT_EQ(a->Items(1)->Caption(), u"C");
  EXPECT_EQ(a->Items(1)->Tag(), 2);
  a->Items(1)->Click();
  EXPECT_EQ(Log.Lines, std::vector<std::string>{"click 2"});
  // Without the delimiter the texts are items as they stand.
  Button->SetSubItemsDelimiter(u"");
  EXPECT_EQ(root->Count(), 3);
  EXPECT_EQ(root->Items(0)->Caption(), u"A\\B\\X");
}

TEST_F(ZCLComboButtonTest, TheDropDownTellsOnPopupAndMarksTheDefaultItem) {
  Button->Items()->Add(u"Uložiť");
  Button->Items()->Add(u"Uložiť ako");
  // A press on the drop-down part opens it; Alt+Down too.
  vcl::MouseClick(Button->ClientToScreen(vcl::TPoint(Button->Width() - 6, 12)));
  vcl::Application->ProcessMessages();
  EXPECT_EQ(Log.Lines, std::vector<std::string>{"popup"});
  EXPECT_TRUE(Button->Popup()->Items()->Items(0)->Default());
  EXPECT_FALSE(Button->Popup()->MenuActive()) << "do-not-popup";
  Button->SetFocus();
  vcl::TypeKey(vcl::VK_DOWN, {vcl::ssAlt});
  vcl::Application->ProcessMessages();
  EXPECT_EQ(Log.Lines.size(), 2u);
  // A forced menu without items still drops down, with no default item.
  Button->Items()->Clear();
  Button->SetForcedMenu(true);
  EXPECT_TRUE(Button->HasDropDown());
  Button->ShowDropDown();
  EXPECT_EQ(Log.Lines.size(), 3u);
}

TEST_F(ZCLComboButtonTest, TheArrowIsDrawnInBothLooks) {
  Button->Items()->Add(u"Uložiť");
  Button->Items()->Add(u"Uložiť ako");
  for (const bool styled : {false, true}) {
    if (styled) UseCustomStyle();
    TPaintRecord paint(Button);
    // The top row of the triangle: 7 pixels of the text colour.
    const Integer cx = Button->Width() - 19 / 2 - 1, top = Button->Height() / 2 + 1 - 3;
    const vcl::TColorRef arrow = paint.Pixel(cx, top);
    EXPECT_EQ(paint.Pixel(cx - 3, top), arrow) << styled;
    EXPECT_EQ(paint.Pixel(cx + 3, top), arrow) << styled;
    EXPECT_NE(paint.Pixel(cx, top - 3), arrow) << "above the arrow: the face, " << styled;
    const Integer light = (arrow & 0xFF) + ((arrow >> 8) & 0xFF) + ((arrow >> 16) & 0xFF);
    EXPECT_LT(light, 3 * 128) << "dark on the light face, " << styled;
  }
}

TEST(ZCLComboButtonStreaming, ItsItemsSwitchesAndFontFlagTravelInTheFormStream) {
  vcl::UseHeadlessBackend();
  auto form = zcltest::NewStreamRoot();
  auto* button = rtl::NewObject<TZCLComboButton>(form.get());
  button->SetName(u"Tlac");
  button->SetParent(form.get());
  // The button's part of the form text.
  const auto buttonText = [&] {
    const String text = vcl::ComponentToText(form.get());
    const size_t start = text.find(u"object Tlac");
    return start == String::npos ? String() : text.substr(start);
  };
  // A new button writes nothing of its own (its font flag is off).
  String text = buttonText();
  ASSERT_FALSE(text.empty());
  for (const char16_t* absent : {u"Font.", u"ParentFont", u"ForcedMenu", u"PopupOnly", u"DoNotPopupMenu",
                                 u"SubItemsDelimiter", u"PaintStyle", u"CaptionAlignment"})
    EXPECT_EQ(text.find(absent), String::npos) << rtl::StringToUtf8(absent) << "\n" << rtl::StringToUtf8(text);

  button->SetCaption(u"Tlač");
  button->Items()->Add(u"Náhľad");
  button->Items()->Add(u"Tlačiť\\Všetko");
  button->SetForcedMenu(true);
  button->SetPopupOnly(true);
  button->SetSubItemsDelimiter(u"\\");
  button->SetDoNotPopupMenu(true);
  button->SetCaptionAlignment(rtl::taLeftJustify);
  button->SetPaintStyle(bpsLinkStyle);
  button->SetParentFontFlag(true);
  button->Font()->SetHeight(-15);
  text = buttonText();
  zcltest::ExpectTextHolds(text, {u"ForcedMenu = True", u"PopupOnly = True", u"DoNotPopupMenu = True",
                                  u"CaptionAlignment = taLeftJustify", u"PaintStyle = bpsLinkStyle",
                                  u"ParentFont = True", u"Font.Height = -15"});

  auto read = zcltest::StreamedCopy(form.get());
  auto* back = dynamic_cast<TZCLComboButton*>(read->FindComponent(u"Tlac"));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Caption(), u"Tlač");
  ASSERT_EQ(back->Items()->Count(), 2);
  EXPECT_EQ(back->Items()->Strings(1), u"Tlačiť\\Všetko");
  EXPECT_TRUE(back->ForcedMenu());
  EXPECT_TRUE(back->PopupOnly());
  EXPECT_EQ(back->SubItemsDelimiter(), u"\\");
  EXPECT_TRUE(back->DoNotPopupMenu());
  EXPECT_EQ(back->CaptionAlignment(), rtl::taLeftJustify);
  EXPECT_EQ(back->PaintStyle(), bpsLinkStyle);
  EXPECT_TRUE(back->ParentFontFlag());
  EXPECT_EQ(back->Font()->Height(), -15);
}

}  // namespace
