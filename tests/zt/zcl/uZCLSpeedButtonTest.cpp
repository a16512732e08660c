#include "zt/zcl/uZCLSpeedButton.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "TestSupport.h"
#include "platform/classes/ClassesFiler.h"
#include "platform/classes/ClassesFilerTestSupport.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclExtCtrls.h"
#include "zt/zcl/ZclControlsTestSupport.h"
#include "zt/zcl/uImageListACe.h"
#include "platform/vcl/VclExtCtrls.h"
#include "zt/zcl/uZCLImageList.h"

namespace {

using namespace zt;
using namespace zcltest;

class ZclSpeedButton : public TControlsFixture {
 protected:
  void SetUp() override {
    TControlsFixture::SetUp();
    // A borderless host, painted in its own client coordinates.
    Host = Add<vcl::TPanel>(Form.get(), 0, 0, 200, 100);
    Host->SetBevelOuter(vcl::bvNone);
    Host->SetCaption(u"");
  }
  TZCLSpeedButton* NewButton(StringView caption) {
    auto* b = new TZCLSpeedButton(Form.get());
    b->SetBounds(20, 20, 80, 24);
    b->SetCaption(caption);
    b->SetParent(Host);
    return b;
  }
  vcl::TPanel* Host = nullptr;
  vcl::TPopupMenu* NewMenu(bool autoPopup) {
    auto* menu = new vcl::TPopupMenu(Form.get());
    menu->SetAutoPopup(autoPopup);
    return menu;
  }
  // The text runs of a caption when the form is painted.
  std::vector<vcl::TDrawRecord> CaptionRuns(TPaintRecord& paint, StringView caption) {
    std::vector<vcl::TDrawRecord> runs;
    for (const auto& r : paint.Of(u"TextOut"))
      if (r.Text == caption) runs.push_back(r);
    return runs;
  }
};

TEST_F(ZclSpeedButton, CreatedAsThePlatformButtonPlusItsOwnDefaults) {
  auto* b = NewButton(u"Ab");
  EXPECT_TRUE(b->DrawTransparentBorder());
  EXPECT_FALSE(b->DrawAsLink());
  EXPECT_EQ(b->DrawTextFlags(), 0);
  EXPECT_TRUE(b->MarkDropDown());
  EXPECT_EQ(b->ImageIndex(), -1);
  EXPECT_TRUE(b->ControlStyle().Contains(vcl::csReplicatable));
  EXPECT_EQ(b->Spacing(), 4);
  EXPECT_EQ(b->Margin(), -1);
  b->SetDrawAsLink(true);
  EXPECT_EQ(b->Cursor(), vcl::crHandPoint);
  b->SetDrawAsLink(false);
  EXPECT_EQ(b->Cursor(), vcl::crHandPoint);
  EXPECT_FALSE(b->ButtonGlyph()->fDrawAsLink);
  b->SetDrawAsLinkEnabledColor(0x112233);
  EXPECT_EQ(b->ButtonGlyph()->fDrawAsLinkEnabledColor, 0x112233);
}

TEST_F(ZclSpeedButton, LinkLookUnderACustomStyle) {
  UseCustomStyle();
  auto* b = NewButton(u"Odkaz");
  b->SetDrawAsLink(true);
  b->SetDrawAsLinkEnabledColor(0x0000C0);
  b->SetDrawAsLinkDisabledColor(0x808000);
  Form->Show();
  {
    TPaintRecord paint(Host);
    const auto runs = CaptionRuns(paint, u"Odkaz");
    ASSERT_EQ(runs.size(), 1u) << paint.Text();
    EXPECT_EQ(runs[0].Color, 0x0000C0u);
    // Underlined: a line of the link colour under the baseline.
    const TPoint base = runs[0].Points.at(0);
    Integer underline = 0;
    for (Integer y = base.Y; y <= base.Y + 3; ++y)
      for (Integer x = base.X; x < base.X + 20; ++x) underline += paint.Pixel(x, y) == 0x0000C0u;
    EXPECT_GE(underline, 15) << paint.Text();
    // No face: the pixels under the button are the form's.
    EXPECT_EQ(paint.Pixel(22, 22), paint.Pixel(5, 5));
  }
  b->SetEnabled(false);
  {
    TPaintRecord paint(Host);
    const auto runs = CaptionRuns(paint, u"Odkaz");
    ASSERT_EQ(runs.size(), 1u) << paint.Text();
    EXPECT_EQ(runs[0].Color, 0x808000u);
  }
}

TEST_F(ZclSpeedButton, TransparentBorderOnlyShowsUnderACustomStyle) {
  auto* b = NewButton(u"Ab");
  b->SetGroupIndex(1);
  b->SetDown(true);  // a face in every style
  Form->Show();
  auto edge = [&] {
    TPaintRecord paint(Host);
    return paint.Pixel(20, 30);
  };
  const auto systemWith = edge();
  b->SetDrawTransparentBorder(false);
  EXPECT_EQ(edge(), systemWith);
  UseCustomStyle();
  const auto customWithout = edge();
  b->SetDrawTransparentBorder(true);
  const auto customWith = edge();
  EXPECT_NE(customWith, customWithout);
  TPaintRecord paint(Host);
  EXPECT_EQ(customWith, paint.Pixel(5, 5));  // the form shows through
}

TEST_F(ZclSpeedButton, DropDownMarkNarrowsTheCaptionArea) {
  auto* b = NewButton(u"Ab");
  EXPECT_EQ(b->GetGlyphAndCaptionRect(TRect(0, 0, 80, 24)), TRect(0, 0, 80, 24));
  auto* menu = NewMenu(true);
  b->SetDropDownMenu(menu);
  EXPECT_EQ(b->GetGlyphAndCaptionRect(TRect(0, 0, 80, 24)), TRect(0, 0, 69, 24));
  b->SetMarkDropDown(false);
  EXPECT_EQ(b->GetGlyphAndCaptionRect(TRect(0, 0, 80, 24)), TRect(0, 0, 80, 24));
  b->SetMarkDropDown(true);
  Form->Show();
  TPaintRecord paint(Host);
  // The triangle at x = 20 + 80 - 11, y = 20 + 12.
  const vcl::TColorRef text = vcl::ColorToRGB(vcl::clBtnText);
  const Integer x = 89, y = 32;
  for (Integer i = 0; i <= 6; ++i) EXPECT_EQ(paint.Pixel(x + i, y - 1), text) << i;
  for (Integer i = 1; i <= 5; ++i) EXPECT_EQ(paint.Pixel(x + i, y), text) << i;
  EXPECT_NE(paint.Pixel(x, y), text);
  EXPECT_EQ(paint.Pixel(x + 3, y + 2), text);
  EXPECT_NE(paint.Pixel(x + 2, y + 2), text);
  // A freed menu is forgotten.
  rtl::FreeObject(menu);
  EXPECT_EQ(b->DropDownMenu(), nullptr);
}

TEST_F(ZclSpeedButton, MenuOpensOnPressOnlyWhenItPopsUpByItself) {
  auto* b = NewButton(u"Ab");
  auto* menu = NewMenu(false);
  b->SetDropDownMenu(menu);
  EXPECT_EQ(b->PopupPoint(), TPoint(-1, 24));
  menu->SetAlignment(vcl::paRight);
  EXPECT_EQ(b->PopupPoint(), TPoint(81, 24));
  menu->SetAlignment(vcl::paCenter);
  EXPECT_EQ(b->PopupPoint(), TPoint(40, 24));
  Form->Show();
  const TPoint center = b->ClientToScreen(TPoint(40, 12));
  vcl::MouseDown(center);
  vcl::Application->ProcessMessages();
  EXPECT_EQ(menu->PopupComponent(), nullptr);
  vcl::MouseUp(center);
  vcl::Application->ProcessMessages();
  EXPECT_TRUE(b->CheckBtnMenuDropDown());
  EXPECT_EQ(menu->PopupComponent(), b);
  menu->SetPopupComponent(nullptr);
  menu->SetAutoPopup(true);
  vcl::MouseDown(center);
  vcl::Application->ProcessMessages();
  EXPECT_EQ(menu->PopupComponent(), b);
  EXPECT_EQ(b->State(), vcl::bsUp);  // released once the menu closed
  vcl::MouseUp(center);
  vcl::Application->ProcessMessages();
  b->SetDropDownMenu(nullptr);
  EXPECT_FALSE(b->CheckBtnMenuDropDown());
}

TEST_F(ZclSpeedButton, ImageIndexAloneLoadsNothing) {
  auto* b = NewButton(u"Ab");
  b->SetImageIndex(-5);
  EXPECT_EQ(b->ImageIndex(), -1);
  b->SetImageIndex(3);
  EXPECT_EQ(b->ImageIndex(), 3);
  EXPECT_EQ(b->Glyph()->Width(), 0);
}

TEST_F(ZclSpeedButton, StateImagesComeFromTheirCells) {
  auto* b = NewButton(u"");
  // Four 4 x 4 cells: red, green, blue, yellow; the transparent colour in
  // the bottom-left corner is white, so fill everything but that pixel.
  vcl::TBitmap glyph;
  glyph.SetSize(16, 4);
  const vcl::TColor cells[] = {vcl::clRed, vcl::clLime, vcl::clBlue, vcl::clYellow};
  for (Integer i = 0; i < 4; ++i) {
    glyph.Canvas()->Brush()->SetColor(cells[i]);
    glyph.Canvas()->FillRect(TRect(i * 4, 0, i * 4 + 4, 4));
  }
  glyph.Canvas()->SetPixels(0, 3, vcl::clWhite);
  b->SetGlyph(&glyph);
  b->SetNumGlyphs(4);
  auto up = b->ButtonGlyph()->StateImage(vcl::bsUp);
  auto down = b->ButtonGlyph()->StateImage(vcl::bsDown);
  ASSERT_TRUE(up && down);
  EXPECT_EQ(vcl::ColorToRGB(up->Canvas()->Pixels(1, 1)), vcl::ColorToRGB(vcl::clRed));
  EXPECT_EQ(vcl::ColorToRGB(down->Canvas()->Pixels(1, 1)), vcl::ColorToRGB(vcl::clBlue));
  EXPECT_EQ(vcl::ColorToRGB(b->ButtonGlyph()->StateImage(vcl::bsDisabled)->Canvas()->Pixels(1, 1)),
            vcl::ColorToRGB(vcl::clLime));
  EXPECT_EQ(vcl::ColorToRGB(b->ButtonGlyph()->StateImage(vcl::bsExclusive)->Canvas()->Pixels(1, 1)),
            vcl::ColorToRGB(vcl::clYellow));
  b->SetNumGlyphs(2);  // cells of 8: red and green, then blue and yellow
  EXPECT_EQ(vcl::ColorToRGB(b->ButtonGlyph()->StateImage(vcl::bsDown)->Canvas()->Pixels(1, 1)),
            vcl::ColorToRGB(vcl::clRed));  // fewer than 3 cells: the up cell
}

}  // namespace

namespace {

// A glyph on a button without a caption is drawn whole, in the middle of
// the button (the record navigator's buttons are so): its 16 x 16 cell on
// buttons of several sizes, also narrower than the glyph's whole strip.
TEST_F(ZclSpeedButton, AGlyphWithoutACaptionIsDrawnWholeInTheMiddle) {
  vcl::TBitmap glyph;
  glyph.SetSize(64, 16);
  glyph.Canvas()->Brush()->SetColor(vcl::clWhite);
  glyph.Canvas()->FillRect(TRect(0, 0, 64, 16));
  glyph.Canvas()->Brush()->SetColor(vcl::clRed);
  glyph.Canvas()->FillRect(TRect(0, 0, 16, 15));  // the corner row stays white: transparent
  for (const vcl::TSize size : {vcl::TSize{24, 28}, vcl::TSize{50, 25}, vcl::TSize{18, 18}}) {
    SCOPED_TRACE(std::to_string(size.cx) + " x " + std::to_string(size.cy));
    auto* b = NewButton(u"");
    b->SetBounds(20, 20, size.cx, size.cy);
    b->SetGlyph(&glyph);
    b->SetNumGlyphs(4);
    TPaintRecord paint(Host);
    Integer red = 0, left = 1000, top = 1000;
    for (Integer y = 20; y < 20 + size.cy; ++y)
      for (Integer x = 20; x < 20 + size.cx; ++x)
        if (vcl::ColorToRGB(TColor(paint.Pixel(x, y))) == vcl::ColorToRGB(vcl::clRed)) {
          ++red;
          left = std::min(left, x);
          top = std::min(top, y);
        }
    EXPECT_EQ(red, 16 * 15);
    EXPECT_EQ(left, 20 + (size.cx - 16) / 2);
    rtl::FreeObject(b);
  }
}

TEST_F(ZclSpeedButton, GlyphsFromANamedImageList) {
  auto* b = NewButton(u"Ab");
  // Without a registry: the glyph stays, the glyph count cannot be asked.
  b->SetImageListName(u"MessageBoxTypeImages");
  EXPECT_THROW(b->SetImageIndex(2), rtl::EIntfCastError);
  EXPECT_EQ(b->ImageIndex(), 2);  // stored all the same
  EXPECT_EQ(b->Glyph()->Width(), 0);

  IPtr<TZtImageListACe> registry(NewObject<TZtImageListACe>());
  TTopService service(IZtImageListACe::IID, static_cast<IZtImageListACe*>(registry.get()));
  b->SetImageListName(u"");
  b->SetImageListName(u"MessageBoxTypeImages");  // the index is set: loads
  EXPECT_EQ(b->Glyph()->Width(), 32);
  EXPECT_EQ(b->NumGlyphs(), registry->GetGlyphCount(u"MessageBoxTypeImages"));
  // A list of six glyphs per image gives at most four.
  registry->RegisterImageList(u"SixGlyphs", new TZCLImageList(nullptr), 6, vcl::clFuchsia);
  b->SetImageListName(u"SixGlyphs");
  EXPECT_EQ(b->NumGlyphs(), 4);
  // An unknown name: the list's error, the name already stored.
  EXPECT_THROW(b->SetImageListName(u"Nothing"), EImageListACe);
  EXPECT_EQ(b->ImageListName(), u"Nothing");
  // A name while the index is unset loads nothing.
  auto* fresh = NewButton(u"Cd");
  fresh->SetImageListName(u"MessageBoxTypeImages");
  EXPECT_EQ(fresh->Glyph()->Width(), 0);
  fresh->SetImageIndex(0);
  EXPECT_EQ(fresh->Glyph()->Width(), 32);
}

// A button whose glyph comes from a named list keeps the name and index in
// the component stream, not the glyph; it reads back without the list
// service (the glyph stays empty) and with it (the glyph is loaded). A
// glyph of its own is kept.
TEST(ZclSpeedButtonStreaming, AListedGlyphIsKeptByNameAndReadsBackWithOrWithoutTheListService) {
  vcl::UseHeadlessBackend();
  const auto written = [](vcl::TComponent* root) {
    rtl::TMemoryStream stream;
    vcl::WriteComponentToStream(&stream, root);
    return filertest::WrittenProperties(stream, u"btnList");
  };
  const auto has = [](const std::vector<String>& names, const char16_t* name) {
    return std::find(names.begin(), names.end(), String(name)) != names.end();
  };
  TOwned<vcl::TForm> form = Make<vcl::TForm>(nullptr);
  form->SetName(u"Root");
  auto* listed = new TZCLSpeedButton(form.get());
  listed->SetName(u"btnList");
  listed->SetParent(form.get());
  auto* own = new TZCLSpeedButton(form.get());
  own->SetName(u"btnOwn");
  own->SetParent(form.get());
  vcl::TBitmap glyph;
  glyph.SetSize(6, 4);
  glyph.Canvas()->Brush()->SetColor(vcl::clGreen);
  glyph.Canvas()->FillRect(TRect(0, 0, 6, 4));
  own->SetGlyph(&glyph);
  rtl::TMemoryStream stream;
  {
    IPtr<TZtImageListACe> registry(NewObject<TZtImageListACe>());
    TTopService service(IZtImageListACe::IID, static_cast<IZtImageListACe*>(registry.get()));
    listed->SetImageIndex(1);
    listed->SetImageListName(u"MessageBoxTypeImages");
    ASSERT_EQ(listed->Glyph()->Width(), 32);
    const std::vector<String> names = written(form.get());
    EXPECT_TRUE(has(names, u"ImageListName"));
    EXPECT_TRUE(has(names, u"ImageIndex"));
    EXPECT_FALSE(has(names, u"Glyph.Data"));
    vcl::WriteComponentToStream(&stream, form.get());
  }
  const std::string bytes = filertest::StreamBytes(stream);

  // No list service: nothing raised, the name and index kept.
  TOwned<vcl::TForm> bare = Make<vcl::TForm>(nullptr);
  stream.SetPosition(0);
  vcl::ReadComponentIntoRoot(&stream, bare.get());
  auto* readListed = dynamic_cast<TZCLSpeedButton*>(bare->FindComponent(u"btnList"));
  auto* readOwn = dynamic_cast<TZCLSpeedButton*>(bare->FindComponent(u"btnOwn"));
  ASSERT_TRUE(readListed && readOwn);
  EXPECT_EQ(readListed->ImageListName(), u"MessageBoxTypeImages");
  EXPECT_EQ(readListed->ImageIndex(), 1);
  EXPECT_EQ(readListed->Glyph()->Width(), 0);
  EXPECT_EQ(readOwn->Glyph()->Width(), 6);
  EXPECT_EQ(vcl::ColorToRGB(readOwn->Glyph()->Canvas()->Pixels(2, 2)), vcl::ColorToRGB(vcl::clGreen));
  rtl::TMemoryStream again;
  vcl::WriteComponentToStream(&again, bare.get());
  EXPECT_EQ(filertest::StreamBytes(again), bytes);

  // With the service the glyph comes from the list once everything is read.
  IPtr<TZtImageListACe> registry(NewObject<TZtImageListACe>());
  TTopService service(IZtImageListACe::IID, static_cast<IZtImageListACe*>(registry.get()));
  TOwned<vcl::TForm> served = Make<vcl::TForm>(nullptr);
  stream.SetPosition(0);
  vcl::ReadComponentIntoRoot(&stream, served.get());
  auto* servedListed = dynamic_cast<TZCLSpeedButton*>(served->FindComponent(u"btnList"));
  ASSERT_NE(servedListed, nullptr);
  EXPECT_EQ(servedListed->Glyph()->Width(), 32);
}

}  // namespace

namespace {

using namespace zt;
using namespace zcltest;

// A glyph of `cells` cells of 8 x 8, each filled with its own colour, the
// bottom-left pixel of each the transparent fuchsia.
std::unique_ptr<vcl::TBitmap> CellGlyph(Integer cells) {
  auto glyph = std::make_unique<vcl::TBitmap>();
  glyph->SetSize(8 * cells, 8);
  for (Integer i = 0; i < cells; ++i) {
    glyph->Canvas()->Brush()->SetColor(vcl::TColor(0x100000 * (i + 1)));
    glyph->Canvas()->FillRect(vcl::TRect(8 * i, 0, 8 * i + 8, 8));
  }
  glyph->Canvas()->SetPixels(0, 7, vcl::clFuchsia);
  return glyph;
}

TEST(VCLGlyphList, FreedIndexesAreTakenAgainAndTheOthersStay) {
  TVCLGlyphList list(8, 8);
  auto glyph = CellGlyph(1);
  const Integer a = list.AddMasked(glyph.get(), vcl::clFuchsia);
  const Integer b = list.AddMasked(glyph.get(), vcl::clFuchsia);
  const Integer c = list.AddMasked(glyph.get(), vcl::clFuchsia);
  EXPECT_EQ(std::vector<Integer>({a, b, c}), std::vector<Integer>({0, 1, 2}));
  list.Delete(b);
  list.Delete(b);  // once only
  list.Delete(7);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.AddMasked(glyph.get(), vcl::clFuchsia), 1);
  EXPECT_EQ(list.Count(), 3);
}

TEST(VCLGlyphCache, PaintersOfOneSizeShareAListThatGoesWithTheirLastImage) {
  auto small = CellGlyph(2), other = CellGlyph(2);
  other->Canvas()->SetPixels(3, 3, vcl::clRed);
  {
    TVCLButtonGlyph first, second;
    TVCLGlyphCache* cache = TVCLGlyphCache::Shared();
    ASSERT_NE(cache, nullptr);
    first.SetGlyph(small.get(), 2);
    second.SetGlyph(other.get(), 2);
    const Integer up = first.StateImageIndex(vcl::bsUp);
    EXPECT_EQ(first.StateImageIndex(vcl::bsUp), up) << "kept, not cut again";
    EXPECT_NE(first.StateImageIndex(vcl::bsDisabled), up);
    second.StateImageIndex(vcl::bsUp);
    ASSERT_NE(first.GlyphList(), nullptr);
    EXPECT_EQ(first.GlyphList(), second.GlyphList());
    EXPECT_EQ(first.GlyphList()->Count(), 3);
    // The disabled image is the glyph's second cell as it is.
    vcl::TBitmap disabled;
    first.GlyphList()->GetBitmap(first.StateImageIndex(vcl::bsDisabled), &disabled);
    EXPECT_EQ(disabled.Canvas()->Pixels(4, 4), vcl::TColor(0x200000));
    // A changed glyph is cut again; its old images are given back.
    small->Canvas()->SetPixels(4, 4, vcl::clBlue);
    first.SetGlyph(small.get(), 2);
    EXPECT_EQ(second.GlyphList()->Count(), 1);
    first.StateImageIndex(vcl::bsUp);
    EXPECT_EQ(second.GlyphList()->Count(), 2);
  }
  // The last painter took the cache with it.
  EXPECT_EQ(TVCLGlyphCache::Shared(), nullptr);
}

class ZclSpeedButtonAction : public TControlsFixture {};

TEST_F(ZclSpeedButtonAction, DownAndGroupFollowTheAction) {
  auto* button = Add<TVCLSpeedButton>(Form.get(), 10, 10, 60, 24);
  auto* action = new vcl::TAction(Form.get());
  action->SetGroupIndex(3);
  action->SetChecked(true);
  button->SetAllowAllUp(true);
  button->SetAction(action);
  EXPECT_NE(dynamic_cast<TVCLSpeedButtonActionLink*>(button->ActionLink()), nullptr);
  EXPECT_EQ(button->GroupIndex(), 3);
  EXPECT_TRUE(button->Down());
  action->SetChecked(false);
  EXPECT_FALSE(button->Down());
  action->SetGroupIndex(5);
  EXPECT_EQ(button->GroupIndex(), 5);
}

}  // namespace
