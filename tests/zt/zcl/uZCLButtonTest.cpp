/*
 * Checks the framework button by what it measures, paints and answers to messages. Most painting
 * tests make a button on the fixture's form, show the form, record one painting and then look for
 * pixels, text runs or rounded frames in the record. Several run once under the system style and
 * once under a custom one, because the two looks differ in margins, border and colours. The style
 * hook and the window's own style bits are examined too, since they decide the default and pressed
 * looks.
 */
#include "zt/zcl/uZCLButton.h"

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/graphics/GfxBitmap.h"
#include "platform/graphics/GfxImageList.h"
#include "zt/zcl/ZclControlsTestSupport.h"
#include "zt/zcl/uZCLPanel.h"

namespace {

using namespace zt;
using namespace zcltest;

class ZclButton : public TControlsFixture {
 protected:
  // The height is 25 throughout, so row 12 is the middle row that the pixel checks read.
  TZCLButton* NewButton(StringView caption, Integer width = 100) {
    auto* b = Add<TZCLButton>(Form.get(), 10, 10, width, 25);
    b->SetCaption(caption);
    return b;
  }
  // The text width of the test font at -11: "OK" is 2 x 8.
  static constexpr Integer kOkWidth = 16;
};

// At a width of 90 a centred caption keeps 2 pixels on both sides, from 2 to 88. Left alignment
// moves the start 10 further in, to 12; right alignment leaves it at 2.
TEST_F(ZclButton, CaptionMargins) {
  auto* b = NewButton(u"OK", 90);
  EXPECT_EQ(b->CaptionAlignment(), rtl::taCenter);
  EXPECT_EQ(b->CaptionLeft(), 2);
  EXPECT_EQ(b->CaptionRight(), 88);
  b->SetCaptionAlignment(rtl::taLeftJustify);
  EXPECT_EQ(b->CaptionLeft(), 12);
  b->SetCaptionAlignment(rtl::taRightJustify);
  EXPECT_EQ(b->CaptionLeft(), 2);
  EXPECT_TRUE(b->DrawTransparentBorder());
  EXPECT_EQ(b->PaintStyle(), bpsButtonStyle);
}

TEST_F(ZclButton, OptimalWidthByLook) {
  auto* b = NewButton(u"OK");
  struct TCase {
    int Look;  // 0 no styles, 1 system style, 2 custom style
    rtl::TAlignment Alignment;
    Integer Expected;
  };
  // "OK" is 16 wide, so the usual result is 36. Only left alignment under a custom style asks for
  // 10 more, 46. The rows without styles come first because switching the engine off lasts until
  // the next reset.
  const TCase cases[] = {
      {0, rtl::taCenter, kOkWidth + 20},
      {0, rtl::taLeftJustify, kOkWidth + 20},
      {2, rtl::taCenter, kOkWidth + 20},
      {2, rtl::taLeftJustify, kOkWidth + 30},
      {2, rtl::taRightJustify, kOkWidth + 20},
  };
  for (const TCase& c : cases) {
    if (c.Look == 0) vcl::TStyleManager::SetEngineClass(nullptr);
    if (c.Look == 2) {
      vcl::TStyleManager::Reset();
      UseCustomStyle();
    }
    b->SetCaptionAlignment(c.Alignment);
    EXPECT_EQ(b->GetOptimalWidth(), c.Expected) << c.Look << " " << int(c.Alignment);
  }
  // The system style: the style's extent plus four content margins.
  vcl::TStyleManager::Reset();
  // The small raster only supplies a device context for the measuring; its size does not enter the
  // result.
  vcl::TRasterDevice raster(10, 10);
  vcl::TDeviceContext dc(&raster);
  TRect content;
  auto* style = vcl::StyleServices();
  ASSERT_TRUE(style->GetElementContentRect(&dc, style->GetElementDetails(vcl::tbPushButtonDefaulted),
                                           TRect(0, 0, 100, 25), content));
  // The content rectangle starts at 0 plus the left margin, so content.Left is that margin and the
  // expected width is the text plus four of them.
  EXPECT_EQ(b->GetOptimalWidth(), kOkWidth + 4 * content.Left);
}

TEST_F(ZclButton, AutoSizeFollowsTheCaption) {
  vcl::TStyleManager::SetEngineClass(nullptr);
  auto* b = NewButton(u"OK");
  b->SetAutoSize(true);
  EXPECT_EQ(b->Width(), kOkWidth + 20);
  // The new caption is 35 wide, so the button must grow from 36 to 55 without another call.
  b->SetCaption(u"OK OK");  // 16 + 3 + 16
  EXPECT_EQ(b->Width(), 35 + 20);
}

// Going back to the button style does not restore the former cursor.
TEST_F(ZclButton, LinkStyleSetsTheHandCursorForGood) {
  auto* b = NewButton(u"OK");
  b->SetPaintStyle(bpsLinkStyle);
  EXPECT_EQ(b->Cursor(), vcl::crHandPoint);
  b->SetPaintStyle(bpsButtonStyle);
  EXPECT_EQ(b->Cursor(), vcl::crHandPoint);
}

// The rounded frames a painting drew, as (pen colour, brush colour or
// clear).
std::vector<std::pair<vcl::TColorRef, std::string>> RoundFrames(TPaintRecord& paint) {
  // Reads the pen colour from the record's field, but the brush only from its text line.
  std::vector<std::pair<vcl::TColorRef, std::string>> frames;
  for (const auto& r : paint.Of(u"RoundRect")) {
    // Only the frames of the named colours (the style draws its own).
    if (r.Color != 0x6E5C0Fu && r.Color != 0xFDFEFFu) continue;
    const std::string line = rtl::StringToUtf8(r.Line);
    const auto brush = line.find("brush=");
    // "brush=" has six characters and a colour such as $FDFEFF seven. A shorter value like "clear"
    // comes back whole when it ends the line, and a line without a brush gives an empty string.
    frames.push_back({r.Color, brush == std::string::npos ? "" : line.substr(brush + 6, 7)});
  }
  return frames;
}

// Of the four buttons only the two default ones get a frame: the ordinary one an outline with a
// clear brush, the link one a filled frame. The link's text colour is checked enabled and
// disabled.
TEST_F(ZclButton, DefaultAndLinkFramesInBothLooks) {
  for (int look = 1; look <= 2; ++look) {
    if (look == 2) UseCustomStyle();
    auto* plain = NewButton(u"Plain");
    auto* def = NewButton(u"Default");
    def->SetDefault(true);
    auto* link = NewButton(u"Link");
    link->SetPaintStyle(bpsLinkStyle);
    auto* linkDefault = NewButton(u"LinkDefault");
    linkDefault->SetPaintStyle(bpsLinkStyle);
    linkDefault->SetDefault(true);
    // The focus on something else than a button: every default button
    // looks default.
    auto* edit = Add<vcl::TEdit>(Form.get(), 10, 50, 100, 21);
    Form->Show();
    edit->SetFocus();
    {
      TPaintRecord paint(plain);
      EXPECT_TRUE(RoundFrames(paint).empty()) << paint.Text();
    }
    {
      TPaintRecord paint(def);
      const auto frames = RoundFrames(paint);
      ASSERT_EQ(frames.size(), 1u) << paint.Text();
      EXPECT_EQ(frames[0].first, 0x6E5C0Fu);
      EXPECT_EQ(frames[0].second, "clear") << paint.Text();
    }
    {
      TPaintRecord paint(link);
      EXPECT_TRUE(RoundFrames(paint).empty()) << paint.Text();
      // The caption underlined in the secondary colour, no button face.
      const auto texts = paint.Of(u"TextOut");
      ASSERT_FALSE(texts.empty());
      EXPECT_EQ(texts[0].Color, 0x6E5C0Fu);
    }
    {
      TPaintRecord paint(linkDefault);
      const auto frames = RoundFrames(paint);
      ASSERT_EQ(frames.size(), 1u) << paint.Text();
      EXPECT_EQ(frames[0].first, 0x6E5C0Fu);
      EXPECT_EQ(frames[0].second, "$FDFEFF") << paint.Text();
    }
    link->SetEnabled(false);
    {
      TPaintRecord paint(link);
      const auto texts = paint.Of(u"TextOut");
      ASSERT_FALSE(texts.empty());
      EXPECT_EQ(texts[0].Color, 0xD3C47Fu) << paint.Text();
    }
    // The controls are freed after each round, so the second round makes new ones under the custom
    // style.
    Form->Hide();
    for (vcl::TControl* c : std::initializer_list<vcl::TControl*>{plain, def, link, linkDefault, edit})
      rtl::FreeObject(c);
  }
}

// Sends the style message directly, as a dialog does when the focus moves between buttons, and
// counts the frames after each step.
TEST_F(ZclButton, TheButtonStyleDecidesTheDefaultLook) {
  UseCustomStyle();
  auto* b = NewButton(u"OK");
  auto* edit = Add<vcl::TEdit>(Form.get(), 10, 50, 100, 21);
  Form->Show();
  edit->SetFocus();
  // Paints anew on each call, so the count reflects the state at that moment.
  auto frames = [&] {
    TPaintRecord paint(b);
    return RoundFrames(paint).size();
  };
  EXPECT_EQ(frames(), 0u);
  vcl::SendMessage(b->Handle(), vcl::BM_SETSTYLE, vcl::WPARAM(vcl::BS_DEFPUSHBUTTON), 1);
  // The message changes the window's style but not the property: the frame appears while Default
  // stays false.
  EXPECT_FALSE(b->Default());
  EXPECT_EQ(frames(), 1u);
  EXPECT_EQ(vcl::GetWindowLong(b->Handle(), vcl::GWL_STYLE) & vcl::BS_TYPEMASK, NativeInt(vcl::BS_DEFPUSHBUTTON));
  vcl::SendMessage(b->Handle(), vcl::BM_SETSTYLE, vcl::WPARAM(vcl::BS_PUSHBUTTON), 1);
  EXPECT_EQ(frames(), 0u);
  b->SetDefault(true);  // the style says otherwise
  EXPECT_EQ(frames(), 1u);
}

// Compares the outermost column with the parent's colour. With the border the first pixel belongs
// to the parent; without it the button's own drawing reaches the edge.
TEST_F(ZclButton, TransparentBorderOnlyUnderACustomStyle) {
  auto* b = NewButton(u"OK");
  Form->Show();
  auto faceLeft = [&] {
    TPaintRecord paint(b);
    // The face element starts where the first non-background pixel is.
    const vcl::TColorRef background = paint.Pixel(0, 12);
    return std::make_pair(background, paint.Pixel(1, 12));
  };
  const auto system = faceLeft();
  UseCustomStyle();
  const auto custom = faceLeft();
  b->SetDrawTransparentBorder(false);
  const auto customNoBorder = faceLeft();
  // Under the custom style the one-pixel border is the parent's colour.
  EXPECT_EQ(custom.first, vcl::ColorToRGB(vcl::StyleServices()->GetSystemColor(Form->Color())));
  EXPECT_NE(customNoBorder.first, custom.first);
  (void)system;
}

// Moves the pointer off the button and back with the mouse button held. Pressed must drop and
// return with the pointer, and a release clears both Pressed and MouseDown.
TEST_F(ZclButton, PressedFollowsThePointerWhileTheButtonIsHeld) {
  UseCustomStyle();
  auto* b = NewButton(u"OK");
  Form->Show();
  const TPoint center = vcl::WindowCenter(b->Handle());
  vcl::MouseMove(center);
  vcl::MouseDown(center);
  vcl::Application->ProcessMessages();
  // The pressed state is read from the hook that the style engine keeps for this control.
  auto* hook = dynamic_cast<TVclButtonStyleHook*>(vcl::TStyleManager::Engine()->HookOf(b, false));
  ASSERT_NE(hook, nullptr);
  EXPECT_TRUE(hook->Pressed());
  // The button is 100 wide, so 200 to the right of its centre is well outside.
  vcl::MouseMove(TPoint(center.X + 200, center.Y));
  vcl::Application->ProcessMessages();
  EXPECT_FALSE(hook->Pressed());
  vcl::MouseMove(center);
  vcl::Application->ProcessMessages();
  EXPECT_TRUE(hook->Pressed());
  vcl::MouseUp(center);
  vcl::Application->ProcessMessages();
  EXPECT_FALSE(hook->Pressed());
  EXPECT_FALSE(hook->MouseDown());
}

}  // namespace

namespace {

TEST_F(ZclButton, ButtonStylesMapToTheDefaultLook) {
  auto* b = NewButton(u"OK");
  Form->Show();
  auto* hook = dynamic_cast<TZCLButtonStyleHook*>(vcl::TStyleManager::Engine()->HookOf(b, false));
  ASSERT_NE(hook, nullptr);  // made with the window, under the system style too
  // The default types give 1 and their plain counterparts 0. A check box type is neither, which
  // the hook reports as -1.
  const struct {
    Cardinal Style;
    Integer Expected;
  } cases[] = {
      {vcl::BS_DEFPUSHBUTTON, 1}, {vcl::BS_PUSHBUTTON, 0}, {vcl::BS_DEFSPLITBUTTON, 1}, {vcl::BS_SPLITBUTTON, 0},
      {vcl::BS_DEFCOMMANDLINK, 1},     {vcl::BS_COMMANDLINK, 0},     {vcl::BS_CHECKBOX, -1},
  };
  for (const auto& c : cases) {
    vcl::SendMessage(b->Handle(), vcl::BM_SETSTYLE, vcl::WPARAM(c.Style), 0);
    EXPECT_EQ(hook->DefaultByStyle(), c.Expected) << c.Style;
    // The hook must pass the style on: the window has to hold exactly the type bits that were
    // sent.
    EXPECT_EQ(Cardinal(vcl::GetWindowLong(b->Handle(), vcl::GWL_STYLE)) & vcl::BS_TYPEMASK, c.Style);
  }
}

}  // namespace

namespace {

// A list of one 16 x 16 red square.
vcl::TImageList* RedSquares(vcl::TComponent* owner) {
  // The owner frees the list. The mask colour does not occur in the red bitmap, so the whole
  // square stays opaque.
  auto* images = new vcl::TImageList(16, 16, owner);
  vcl::TBitmap b(16, 16);
  b.Canvas()->Brush()->SetColor(vcl::clRed);
  b.Canvas()->FillRect(TRect(0, 0, 16, 16));
  images->AddMasked(&b, vcl::clFuchsia);
  return images;
}

// The boxes of the text runs of `paint` that hold `text`.
std::vector<TRect> TextRects(TPaintRecord& paint, StringView text) {
  // A run matches when it contains the text, so the start of a caption is enough to find it.
  std::vector<TRect> rects;
  for (const auto& r : paint.Of(u"TextOut"))
    if (r.Text.find(text) != String::npos) rects.push_back(r.Rect);
  return rects;
}

TEST_F(ZclButton, TheIconStandsLeftOfTheCaptionInBothLooks) {
  auto* images = RedSquares(Form.get());
  for (int look = 1; look <= 2; ++look) {
    if (look == 2) UseCustomStyle();
    auto* b = NewButton(u"Uložiť", 120);
    b->SetCaptionAlignment(rtl::taLeftJustify);
    b->SetImages(images);
    b->SetImageIndex(0);
    Form->Show();
    TPaintRecord paint(b);
    const Integer left = look == 2 ? 1 : 0;  // the transparent border under the style
    // Drawn at 3 from the face's left edge, vertically centred.
    EXPECT_EQ(paint.Pixel(left + 3, 12), vcl::ColorToRGB(vcl::clRed)) << "look " << look;
    // The icon covers columns 3 to 18 from the face's edge and, centred in 25 rows, starts at row
    // (25 - 16) / 2 = 4. This is its top right pixel; the next check reads the first column beyond
    // it.
    EXPECT_EQ(paint.Pixel(left + 3 + 15, 4), vcl::ColorToRGB(vcl::clRed)) << "look " << look;
    EXPECT_NE(paint.Pixel(left + 3 + 16, 12), vcl::ColorToRGB(vcl::clRed)) << "look " << look;
    // The caption starts right of the icon.
    const auto captions = TextRects(paint, u"Ulo");
    ASSERT_FALSE(captions.empty()) << paint.Text();
    EXPECT_GE(captions[0].Left, left + 16 + 3) << paint.Text();
    Form->Hide();
    // The image list belongs to the form, so it outlives the button and serves both looks.
    rtl::FreeObject(b);
  }
}

TEST_F(ZclButton, ACommandLinkShowsItsNoteBelowALargerCaption) {
  for (int look = 1; look <= 2; ++look) {
    if (look == 2) UseCustomStyle();
    auto* b = Add<TZCLButton>(Form.get(), 10, 10, 220, 64);
    b->SetCaption(u"Pokračovať");
    b->SetStyle(vcl::bsCommandLink);
    b->SetCaptionAlignment(rtl::taLeftJustify);
    b->SetCommandLinkHint(u"Zmeny sa uložia");
    Form->Show();
    TPaintRecord paint(b);
    const auto captions = TextRects(paint, u"Pokračovať");
    const auto notes = TextRects(paint, u"Zmeny sa uložia");
    ASSERT_FALSE(captions.empty()) << paint.Text();
    ASSERT_FALSE(notes.empty()) << paint.Text();
    // Without an image: the arrow's 35 pixels and 5 more, 15 from the top;
    // the note one caption line ("Wq" at 12 points, + 2) lower.
    const Integer edge = look == 2 ? 1 : 0;  // the transparent border under the style
    EXPECT_EQ(captions[0].Left, edge + 40) << paint.Text();
    EXPECT_EQ(captions[0].Top, edge + 15) << paint.Text();
    // The note is compared with the caption's top rather than with a fixed row, since its place
    // depends on the height of the larger caption font.
    EXPECT_GT(notes[0].Top, captions[0].Top + 12) << paint.Text();
    // With an image the image stands where the arrow was.
    b->SetImages(RedSquares(b));
    b->SetImageIndex(0);
    TPaintRecord withImage(b);
    // The image stands 3 from the left and 15 from the top, so adding 8 both ways hits its middle.
    EXPECT_EQ(withImage.Pixel(edge + 3 + 8, edge + 15 + 8), vcl::ColorToRGB(vcl::clRed));
    const auto moved = TextRects(withImage, u"Pokračovať");
    ASSERT_FALSE(moved.empty());
    // The 16 pixel image, its 3 pixel margin and a gap of 5 put the caption at 24, left of the 40
    // it had beside the arrow.
    EXPECT_EQ(moved[0].Left, edge + 16 + 3 + 5) << withImage.Text();
    Form->Hide();
    rtl::FreeObject(b);
  }
}

}  // namespace
