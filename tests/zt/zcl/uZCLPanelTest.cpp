/*
 * Checks how a panel lays out the button row of a dialog, which colour it takes as its background,
 * and how it paints, overlaps and streams. The ButtonRow tests put buttons and sub-panels into a
 * bottom-aligned row, run the layout directly or through a resize, and compare exact rectangles.
 * The PanelColours tests set a role and ask for the background, often under three looks: no style
 * engine, the system look and a custom style. The look is global, so a test selects it before it
 * reads a colour. The last test needs no fixture and sends panels through component streams.
 */
#include "zt/zcl/uZCLPanel.h"

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/classes/ClassesFiler.h"
#include "platform/classes/ClassesFilerTestSupport.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclComCtrls.h"
#include "zt/zcl/uZVclComCtrls.h"
#include "zt/zcl/ZclControlsTestSupport.h"
#include "zt/zcl/uZCLButton.h"
#include "zt/zcl/uZCLFxFunc.h"
#include "zt/zcl/iZCLOverlapControl.h"

namespace {

using namespace zt;
using namespace zcltest;
using vcl::TColor;
using TPC = TZCLCustPanel;

// A bottom row (aligned alBottom in the 400-pixel client of the form).
class ButtonRow : public TControlsFixture {
 protected:
  void SetUp() override {
    TControlsFixture::SetUp();
    // The client width is set before the row exists, so that aligning it to the bottom gives it
    // the 400 pixels from which the expected positions are counted.
    Form->SetClientWidth(400);
    Row = Add<TZCLPanel>(Form.get(), 0, 0, 400, 50);
    Row->SetAlign(vcl::alBottom);
  }
  // Buttons start at 60 by 20, a size the layout never leaves them, so a width of 60 later shows
  // that no layout has run.
  TZCLButton* Button(vcl::TWinControl* parent, Integer left, StringView caption = u"OK") {
    auto* b = Add<TZCLButton>(parent, left, 0, 60, 20);
    b->SetCaption(caption);
    return b;
  }
  TZCLPanel* Row = nullptr;
};

TEST_F(ButtonRow, TwoButtonsGoToTheRightEdgeAt75By25) {
  auto* first = Button(Row, 0);
  auto* second = Button(Row, 100);
  ASSERT_EQ(Row->Width(), 400);
  Row->SetBottomInModalDialog(true);
  Row->BottomInModalDialogAdjust();
  // The height is the button's 25 plus 4 above and 4 below, which is why the buttons lie between 4
  // and 29.
  EXPECT_EQ(Row->Height(), 33);
  EXPECT_EQ(Row->PanelColor(), TPC::pcFormTitleBackground);
  EXPECT_EQ(Row->BevelOuter(), vcl::bvNone);
  EXPECT_EQ(second->BoundsRect(), TRect(319, 4, 394, 29));  // 400 - 75 - 6
  EXPECT_EQ(first->BoundsRect(), TRect(238, 4, 313, 29));   // 319 - 75 - 6
  // The optimal width counts each button with its gap and adds 42 once: 2 * 81 + 42 = 204.
  EXPECT_EQ(Row->GetOptimalWidth(), 2 * (75 + 6) + 42);
  // The same order whatever the order of creation: by the recorded Left.
  second->SetLeft(0);
  // The recorded positions are now swapped, 300 for the first and 0 for the second. The layout
  // fills from the right edge starting with the greatest Left, so the first button gets 319 and
  // the second 238.
  first->SetLeft(300);
  Row->BottomInModalDialogAdjust();
  EXPECT_EQ(first->Left(), 319);
  EXPECT_EQ(second->Left(), 238);
}

TEST_F(ButtonRow, ResizingLaysTheRowOutUnlessItIsBeingLoaded) {
  auto* b = Button(Row, 0);
  Form->Show();
  Row->SetBottomInModalDialog(true);  // laid out on the next resize
  EXPECT_EQ(b->Width(), 60);
  // The wider form stretches the aligned row, and the row's own resize starts the layout; nothing
  // calls BottomInModalDialogAdjust here.
  Form->SetClientWidth(500);
  EXPECT_EQ(b->BoundsRect(), TRect(500 - 81, 4, 494, 29));
  // While the form is being read the row waits.
  b->SetWidth(60);
  // A width of 60 is put back first, so that a layout run during loading would show up as 75.
  Row->BeginLoading();
  Form->SetClientWidth(450);
  EXPECT_EQ(b->Width(), 60);
  // The loading state is closed in the order a reader uses, EndReading and then Loaded, so the row
  // doesn't stay in it at the end of the test.
  Row->EndReading();
  Row->Loaded();
}

TEST_F(ButtonRow, WideCaptionsAndHiddenButtons) {
  auto* wide = Button(Row, 0, u"Pomocník k dialógu");
  auto* hidden = Button(Row, 50);
  hidden->SetVisible(false);
  auto* ok = Button(Row, 100);
  Row->SetBottomInModalDialog(true);
  const Integer wideWidth = wide->GetOptimalWidth();
  // The caption has to need more than 75, otherwise the minimum button width would apply and the
  // checks below would prove nothing about wide captions.
  ASSERT_GT(wideWidth, 75);
  Row->BottomInModalDialogAdjust();
  EXPECT_EQ(wide->Width(), wideWidth);
  EXPECT_EQ(hidden->BoundsRect(), TRect(50, 0, 125, 25));  // resized, not placed
  // The hidden button lies between the two others by Left but takes no space: the last button is
  // at 400 - 75 - 6 = 319 and the wide one ends 6 pixels before it.
  EXPECT_EQ(ok->Left(), 319);
  EXPECT_EQ(wide->Left(), 319 - 6 - wideWidth);
  EXPECT_EQ(Row->GetOptimalWidth(), wideWidth + 6 + 75 + 6 + 42);
}

TEST_F(ButtonRow, SubPanelsPlaceFromTheirEdgeWithoutAGapBeforeThem) {
  // alLeft sub-panel: its children from its left edge.
  auto* leftBox = Add<TZCLPanel>(Row, 0, 0, 10, 33);
  leftBox->SetAlign(vcl::alLeft);
  auto* help = Button(leftBox, 0, u"Help");
  // alNone sub-panel: from its right edge, and itself placed in the row
  // without a gap.
  auto* box = Add<TZCLPanel>(Row, 200, 0, 10, 33);
  auto* a = Button(box, 0, u"A");
  auto* b = Button(box, 10, u"B");
  // Other alignments are neither placed nor counted.
  auto* top = Add<vcl::TPanel>(Row, 300, 0, 50, 5);
  top->SetAlign(vcl::alTop);
  Row->SetBottomInModalDialog(true);
  Row->BottomInModalDialogAdjust();

  EXPECT_EQ(leftBox->Width(), 75 + 6);
  // In a left-aligned box the gap comes before the button: 6 + 75 = 81, which is also the width of
  // the box.
  EXPECT_EQ(help->Left(), 6);
  EXPECT_EQ(leftBox->PanelColor(), TPC::pcFormTitleBackground);
  EXPECT_EQ(box->Width(), 2 * (75 + 6));
  EXPECT_EQ(b->Left(), 81);  // 162 - 75 - 6
  EXPECT_EQ(a->Left(), 0);   // 81 - 75 - 6
  // The box already contains the gap after its last button, so the row subtracts just its width:
  // 400 - 162 = 238, not 232.
  EXPECT_EQ(box->Left(), 400 - 162);
  EXPECT_EQ(box->Height(), 33);  // the sub-panel keeps its height
  EXPECT_EQ(box->Top(), 0);
  // Both boxes count with their full widths, 81 + 162 + 42 = 285. The 50 pixels of the top-aligned
  // panel are left out.
  EXPECT_EQ(Row->GetOptimalWidth(), 81 + 162 + 42);
}

TEST_F(ButtonRow, EqualLeftsSortLeftAlignedThenFreeThenRightAlignedThenByWidth) {
  auto* right = Add<TZCLPanel>(Row, 0, 0, 30, 33);
  right->SetAlign(vcl::alRight);
  auto* widest = Add<vcl::TPanel>(Row, 0, 0, 40, 10);
  auto* narrow = Add<vcl::TPanel>(Row, 0, 0, 20, 10);
  auto* left = Add<TZCLPanel>(Row, 0, 0, 30, 33);
  left->SetAlign(vcl::alLeft);
  // The tree is built directly, without the adjusting call, so the order is checked apart from the
  // placing. The controls were added as right, widest, narrow, left, which differs from the order
  // expected below.
  const TZCLCustPanel::TAdjustInModalDialog tree(Row, false);
  // A wrong count ends the test here, before the indexing below could run past the list.
  ASSERT_EQ(tree.Controls().size(), 4u);
  EXPECT_EQ(tree.Controls()[0]->Control(), left);
  EXPECT_EQ(tree.Controls()[1]->Control(), narrow);
  EXPECT_EQ(tree.Controls()[2]->Control(), widest);
  EXPECT_EQ(tree.Controls()[3]->Control(), right);
  EXPECT_FALSE(tree.HasParent());
  EXPECT_TRUE(tree.Controls()[0]->HasParent());
}

TEST_F(ButtonRow, AnEmptyRowNeeds42) {
  Row->SetBottomInModalDialog(true);
  EXPECT_EQ(Row->GetOptimalWidth(), 42);
  Row->SetBottomInModalDialog(false);
  // With the flag off the panel reports its present width instead of a sum over its buttons.
  EXPECT_EQ(Row->GetOptimalWidth(), 400);
}

class ButtonRowAt144 : public ButtonRow {
 protected:
  // The fixture reads the resolution through this virtual method, so the inherited SetUp and
  // Button serve unchanged at 144, which is 1.5 times 96.
  Integer Ppi() const override { return 144; }
};

TEST_F(ButtonRowAt144, SizesScaleButGapsDoNot) {
  auto* b = Button(Row, 0);
  Row->SetBottomInModalDialog(true);
  Row->BottomInModalDialogAdjust();
  EXPECT_EQ(Row->Height(), 50);   // 33 x 1.5, halves away from zero
  EXPECT_EQ(b->Width(), 113);     // 75 x 1.5
  EXPECT_EQ(b->Height(), 38);     // 25 x 1.5
  EXPECT_EQ(b->Left(), 400 - 113 - 6);
  // The top is the centred position, (50 - 38) / 2 = 6. At 96 the same rule gives (33 - 25) / 2 =
  // 4, so the 4 seen in the other tests is a result and not a fixed margin.
  EXPECT_EQ(b->Top(), (50 - 38) / 2);
}

using PanelColours = TControlsFixture;

TEST_F(PanelColours, BackgroundByRoleInEachLook) {
  auto* p = Add<TZCLPanel>(Form.get(), 0, 0, 100, 50);
  p->SetColor(TColor(0x123456));
  struct TCase {
    TPC::TZCLPanelColor Role;
    bool Bottom;
    TColor NoStyles, System, Custom;
  };
  // Each case gives a role, the bottom-row flag and the background expected in each of the three
  // looks. The own colour 0x123456 shows through where a role has no colour of its own in that
  // look.
  const TCase cases[] = {
      {TPC::pcDefault, false, 0x123456, vcl::clBtnFace, 0xF1EDE9},
      {TPC::pcCustom, false, 0x123456, 0x123456, 0x123456},
      {TPC::pcCustomStrict, false, 0x123456, 0x123456, 0x123456},
      {TPC::pcWizardWhite, false, vcl::clWhite, 0xFEFEFE, 0xFEFEFE},
      {TPC::pcTabSheetGray, false, vcl::clAppWorkSpace, 0xF7F5F3, 0xF7F5F3},
      {TPC::pcFormTitleBackground, false, 0x123456, vcl::clBtnFace, 0xEBE5DF},
      {TPC::pcCustom, true, 0x123456, vcl::clBtnFace, 0xEBE5DF},  // a bottom row wins over the role
      {TPC::pcStyleDefined, false, 0x00FF00, 0x00FF00, 0x00FF00},
  };
  // The named colour is set once for all cases, but it shows in the result just for
  // pcStyleDefined.
  p->SetColorStyleDefName(u"qcl_Signal");
  for (int look = 0; look < 3; ++look) {
    if (look == 0) vcl::TStyleManager::SetEngineClass(nullptr);
    // Reset also undoes the missing engine of the look before it, so the order of the looks
    // matters.
    if (look == 1) vcl::TStyleManager::Reset();
    if (look == 2) UseCustomStyle();
    for (const TCase& c : cases) {
      p->SetPanelColor(c.Role);
      // Role and flag are both set for every case, so that no case inherits the flag of the one
      // before it.
      p->SetBottomInModalDialog(c.Bottom);
      const TColor expected = look == 0 ? c.NoStyles : look == 1 ? c.System : c.Custom;
      EXPECT_EQ(p->GetBackgroundColor(), expected) << "look " << look << " role " << int(c.Role);
    }
  }
}

TEST_F(PanelColours, TransparentPanelsReportTheirParentsBackgroundRecursively) {
  UseCustomStyle();
  auto* outer = Add<TZCLPanel>(Form.get(), 0, 0, 300, 200);
  outer->SetPanelColor(TPC::pcWizardWhite);
  auto* middle = Add<TZCLPanel>(outer, 0, 0, 200, 100);
  middle->SetPanelColor(TPC::pcTransparent);
  auto* inner = Add<TZCLPanel>(middle, 0, 0, 100, 50);
  inner->SetPanelColor(TPC::pcTransparent);
  // The question passes from inner through the transparent middle to outer, the first panel with a
  // colour to give.
  EXPECT_EQ(inner->GetBackgroundColor(), 0xFEFEFE);
  Form->SetColor(TColor(0x0000AA));
  outer->SetPanelColor(TPC::pcTransparent);
  EXPECT_EQ(inner->GetBackgroundColor(), 0x0000AA);  // the form's colour
  outer->SetParent(nullptr);
  EXPECT_EQ(inner->GetBackgroundColor(), 0);  // no parent at the top
  // The outer panel goes back under the form, so the three panels end the test in the tree they
  // were added to.
  outer->SetParent(Form.get());
}

TEST_F(PanelColours, NamedColoursFollowTheServiceAndAnEmptyNameKeepsTheLast) {
  auto* p = Add<TZCLPanel>(Form.get(), 0, 0, 100, 50);
  p->SetPanelColor(TPC::pcStyleDefined);
  p->SetColorStyleDefName(u"qcl_Signal");
  EXPECT_EQ(p->StyleDefColor(), 0x00FF00);
  p->SetColorStyleDefName(u"");
  EXPECT_EQ(p->StyleDefColor(), 0x00FF00);
  p->SetColorStyleDefName(u"qcl_Signal");
  // The entry has to change before the message goes out, because SendMessage returns only after
  // the panel has handled it.
  Styles->Colors[u"qcl_Signal"] = 0x0000FF;
  vcl::SendMessage(p->Handle(), 0x4424, 0, 0);  // the colours were reloaded
  EXPECT_EQ(p->GetBackgroundColor(), 0x0000FF);
  // While the service is there, an unknown name is an error for the caller and not a silent
  // fallback.
  EXPECT_THROW(p->SetColorStyleDefName(u"qcl_Missing"), EZtVELTOColorNotDefined);
}

TEST_F(PanelColours, WithoutAStyleServiceEachRolePaintsInItsPlatformColour) {
  // With the service gone the same named colour can't be looked up. The panel then falls back to
  // its own colour, where a missing name with a service present throws.
  Service.reset();
  UseCustomStyle();
  auto* p = Add<TZCLPanel>(Form.get(), 0, 0, 100, 50);
  p->SetColor(TColor(0x123456));
  p->SetCaption(u"Bez služby");
  p->SetPanelColor(TPC::pcStyleDefined);
  p->SetColorStyleDefName(u"qcl_Signal");
  EXPECT_EQ(p->StyleDefColor(), 0x123456);  // the panel's own colour
  struct TCase {
    TPC::TZCLPanelColor Role;
    bool Bottom;
    TColor Colour;
  };
  const TCase cases[] = {
      {TPC::pcDefault, false, vcl::clBtnFace},          {TPC::pcFormTitleBackground, false, vcl::clBtnFace},
      {TPC::pcCustom, true, vcl::clBtnFace},            {TPC::pcWizardWhite, false, vcl::clWhite},
      {TPC::pcTabSheetGray, false, vcl::clAppWorkSpace}, {TPC::pcStyleDefined, false, 0x123456},
      {TPC::pcTransparent, false, Form->Color()},
  };
  Form->Show();
  for (const TCase& c : cases) {
    p->SetPanelColor(c.Role);
    p->SetBottomInModalDialog(c.Bottom);
    EXPECT_EQ(p->GetBackgroundColor(), c.Colour) << int(c.Role);
    // Painting asks for the same colours and raises nothing.
    TPaintRecord paint(p);
    // The one DrawText is the caption set above. A count of zero would mean that painting stopped
    // before the text or left it out.
    EXPECT_EQ(paint.Of(u"DrawText").size(), 1u) << int(c.Role) << paint.Text();
  }
}

TEST_F(PanelColours, LoadedTurnsOldColoursIntoRoles) {
  struct TCase {
    TColor Color;
    TPC::TZCLPanelColor Stored, Loaded;
  } cases[] = {
      {vcl::clWindow, TPC::pcDefault, TPC::pcWizardWhite},
      {vcl::clWhite, TPC::pcDefault, TPC::pcWizardWhite},
      {vcl::clAppWorkSpace, TPC::pcDefault, TPC::pcTabSheetGray},
      {vcl::clBtnFace, TPC::pcDefault, TPC::pcDefault},
      {vcl::clWindow, TPC::pcCustom, TPC::pcCustom},
  };
  for (const auto& c : cases) {
    auto* p = Add<TZCLPanel>(Form.get(), 0, 0, 100, 50);
    p->SetColor(c.Color);
    p->SetPanelColor(c.Stored);
    // Loaded converts by colour just for a panel stored with pcDefault. That is why clWindow
    // becomes pcWizardWhite in the first case but stays pcCustom in the last.
    p->Loaded();
    EXPECT_EQ(p->PanelColor(), c.Loaded) << c.Color;
  }
  // A custom role read with the default colour is an old transparent panel.
  auto* p = Add<TZCLPanel>(Form.get(), 0, 0, 100, 50);
  p->BeginLoading();
  // The setter itself converts during reading, so the role is already pcTransparent before Loaded
  // runs. The strict role is the way to keep a custom colour in that state.
  p->SetPanelColor(TPC::pcCustom);
  EXPECT_EQ(p->PanelColor(), TPC::pcTransparent);
  p->SetPanelColor(TPC::pcCustomStrict);
  EXPECT_EQ(p->PanelColor(), TPC::pcCustomStrict);
  p->EndReading();
  p->Loaded();
  // Outside reading a custom role stays.
  p->SetPanelColor(TPC::pcCustom);
  EXPECT_EQ(p->PanelColor(), TPC::pcCustom);
}

TEST_F(PanelColours, CaptionIsOneLineOfWHeightCentredVertically) {
  auto* p = Add<TZCLPanel>(Form.get(), 0, 0, 200, 60);
  p->SetCaption(u"Dva\nriadky");
  p->SetVerticalAlignment(vcl::taAlignTop);
  p->SetAlignment(rtl::taLeftJustify);
  TPaintRecord paint(p);
  const auto draws = paint.Of(u"DrawText");
  ASSERT_EQ(draws.size(), 1u) << paint.Text();
  // "W" at -11 is 14 high: (0 + 60 - 14) div 2 = 23.
  EXPECT_EQ(draws[0].Line.rfind(u"DrawText (0, 23, 200, 37)", 0), 0u) << paint.Text();
}

TEST_F(PanelColours, LabelColourOnlyOnTabSheetGray) {
  auto* p = Add<TZCLPanel>(Form.get(), 0, 0, 100, 50);
  TColor c = 0;
  // False means that the panel has no wish about label colours and the caller keeps its own.
  EXPECT_FALSE(p->GetLabelFontColor(c));
  p->SetPanelColor(TPC::pcTabSheetGray);
  ASSERT_TRUE(p->GetLabelFontColor(c));
  EXPECT_EQ(c, vcl::clWindowText);
  UseCustomStyle();
  ASSERT_TRUE(p->GetLabelFontColor(c));
  EXPECT_EQ(c, vcl::StyleServices()->GetSystemColor(vcl::clWindowText));
}

TEST_F(PanelColours, SystemLookOnAVisibleTabSheetTakesTheTabBody) {
  auto* pages = Add<vcl::TPageControl>(Form.get(), 0, 0, 300, 200);
  auto* sheet = new TZvclTabSheet(Form.get());
  sheet->SetPageControl(pages);
  auto* p = Add<TZCLPanel>(sheet, 0, 0, 100, 50);
  // The tab colour is held by the class and not by the panel, so it is reset here and again at the
  // end to keep this test apart from its neighbours.
  CFxTheme::ResetTabSheetColor();
  EXPECT_EQ(p->GetBackgroundColor(), CFxTheme::GetTabSheetColor());
  sheet->SetTabVisible(false);
  EXPECT_EQ(p->GetBackgroundColor(), vcl::clBtnFace);
  CFxTheme::ResetTabSheetColor();
}

}  // namespace

namespace {

TEST_F(PanelColours, TakesPartInOverlapPaintingAsAContainer) {
  auto* p = Add<TZCLPanel>(Form.get(), 10, 20, 100, 50);
  p->SetPanelColor(TPC::pcWizardWhite);
  Form->Show();
  IPtr<IZCLOverlappedControlInfo> info;
  ASSERT_TRUE(Supports<IZCLOverlappedControlInfo>(static_cast<IInterface*>(p), info));
  EXPECT_EQ(info->GetScreenOrigin(), Form->ClientToScreen(TPoint(10, 20)));
  EXPECT_EQ(info->GetOverlapRect(TRect(10, 10, 20, 20), odLeft),
            ZCLOverlapBand(TRect(10, 10, 20, 20), odLeft, 100, 50));
  // The client rectangle starts at the panel's own corner, so the position (10, 20) on the form
  // doesn't appear in it.
  EXPECT_EQ(info->GetClientRectInWindow(), TRect(0, 0, 100, 50));
  EXPECT_EQ(info->GetHandle(), p->Handle());
  EXPECT_EQ(info->GetBackgroundColor(), 0xFEFEFE);
  IPtr<IZCLOverlappedControl> overlapped;
  ASSERT_TRUE(Supports<IZCLOverlappedControl>(static_cast<IInterface*>(p), overlapped));
  // A band beside a child's strip, then a fresh border asks again.
  auto* child = Add<TZCLPanel>(p, 5, 5, 50, 30);
  TRect band = child->BoundsRect();
  // The child's bounds are relative to the panel, while the band is handed over in screen
  // coordinates, so both corners are converted. The band is then cut to the top 4 pixel rows.
  band = TRect(p->ClientToScreen(band.TopLeft()), p->ClientToScreen(band.BottomRight()));
  band.Bottom = band.Top + 4;
  const bool painted = overlapped->Overlap(child->Handle(), band, odTop, vcl::clRed);
  (void)painted;
  // RDW_FRAME marks the border area as well as the client area, and processing the messages then
  // delivers the painting while the overlap is still registered.
  vcl::RedrawWindow(p->Handle(), nullptr, vcl::RDW_FRAME | vcl::RDW_INVALIDATE);
  vcl::Application->ProcessMessages();
  overlapped->RemoveOverlap(child->Handle(), odTop);
}

}  // namespace

namespace {

// A blue square the form paints itself.
class TPanelTestSquare : public vcl::TGraphicControl {
 public:
  explicit TPanelTestSquare(vcl::TComponent* owner) : vcl::TGraphicControl(owner) {}

 protected:
  // A graphic control has no window of its own. It paints on its parent's surface, below the
  // panel's window, which makes it a probe for what a transparent panel lets through.
  void Paint() override {
    Canvas()->Brush()->SetColor(vcl::clBlue);
    Canvas()->FillRect(ClientRect());
  }
};

TEST_F(PanelColours, UnderAStyleATransparentPanelShowsWhatItsParentPaints) {
  auto* host = Add<vcl::TPanel>(Form.get(), 0, 0, 300, 200);
  host->SetBevelOuter(vcl::bvNone);
  host->SetParentBackground(false);
  host->SetColor(TColor(0x336699));
  auto* square = new TPanelTestSquare(Form.get());
  square->SetBounds(20, 20, 30, 30);
  square->SetParent(host);
  auto* p = Add<TZCLPanel>(host, 10, 10, 100, 60);
  p->SetPanelColor(TPC::pcTransparent);
  Form->Show();
  for (int look = 0; look < 3; ++look) {
    if (look == 0) vcl::TStyleManager::SetEngineClass(nullptr);
    if (look == 1) vcl::TStyleManager::Reset();
    if (look == 2) UseCustomStyle();
    TPaintRecord paint(host);
    // The square lies at (10, 10) .. (40, 40) of the panel; without the
    // style engine the panel fills itself with its parent's colour.
    const vcl::TColorRef blue = vcl::ColorToRGB(vcl::clBlue);
    // The point (25, 25) of the host lies in the square, which spans 20 to 50, and under the
    // panel, which starts at 10. The point (80, 50) is under the panel but outside the square, so
    // it has the host's colour in each look.
    EXPECT_EQ(paint.Pixel(25, 25) == blue, look != 0) << "look " << look;
    EXPECT_EQ(paint.Pixel(80, 50), 0x336699u) << "look " << look;
  }
  // Another role paints its own background over the square.
  p->SetPanelColor(TPC::pcWizardWhite);
  TPaintRecord paint(host);
  EXPECT_EQ(paint.Pixel(25, 25), 0xFEFEFEu);
}

TEST_F(PanelColours, UnderAStyleTheBorderIsTheStylesEditBorder) {
  vcl::UseHeadlessBackend(OneMonitor(96), true);
  auto* p = Add<TZCLPanel>(Form.get(), 10, 10, 100, 60);
  p->SetBorderStyle(vcl::bsSingle);
  p->SetPaintBorder(true);
  Form->Show();
  // The pixel is taken from the window's device context because the border lies outside the client
  // area. Column 0 at row 30 is the left edge halfway down the 60-pixel panel.
  auto border = [&] {
    p->Repaint();
    vcl::HDC dc = vcl::GetWindowDC(p->Handle());
    const vcl::TColorRef color = vcl::GetPixel(dc, 0, 30);
    vcl::ReleaseDC(p->Handle(), dc);
    return color;
  };
  EXPECT_EQ(border(), vcl::ColorToRGB(vcl::clBtnShadow));  // the sunken client edge
  UseCustomStyle();
  EXPECT_EQ(border(), vcl::TColorRef(vcl::RGB(0xA7, 0xB3, 0xBE)));
  p->SetEnabled(false);
  EXPECT_EQ(border(), vcl::TColorRef(vcl::RGB(0xCB, 0xD2, 0xD9)));
}

// An old form file keeps a transparent panel as "custom" with the button
// face: read from a stream such a panel becomes transparent; any other
// colour, or the strict role, stays as written; setting it outside
// reading keeps it.
TEST(PanelStreaming, ACustomPanelWithTheButtonFaceIsReadAsTransparent) {
  vcl::UseHeadlessBackend();
  struct TCase {
    const char* What;
    TPC::TZCLPanelColor Role;
    TColor Color;
    TPC::TZCLPanelColor Read;
  };
  const TCase cases[] = {
      {"custom on the button face", TPC::pcCustom, vcl::clBtnFace, TPC::pcTransparent},
      {"custom on its own colour", TPC::pcCustom, TColor(0x123456), TPC::pcCustom},
      {"strict on the button face", TPC::pcCustomStrict, vcl::clBtnFace, TPC::pcCustomStrict},
      {"wizard white", TPC::pcWizardWhite, vcl::clBtnFace, TPC::pcWizardWhite},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TZCLPanel panel(nullptr);
    panel.SetName(u"Panel");
    panel.SetColor(c.Color);
    panel.SetPanelColor(c.Role);
    EXPECT_EQ(panel.PanelColor(), c.Role);
    TZCLPanel existing(nullptr);
    // The round trip reads into a second, existing panel as well as a fresh one, so the conversion
    // is checked on a component that already had a role.
    const filertest::TFtRoundTrip r = filertest::RoundTrip(&panel, &existing);
    EXPECT_EQ(existing.PanelColor(), c.Read);
    EXPECT_EQ(existing.Color(), c.Color);
    EXPECT_EQ(r.BytesFromText, r.Bytes);
    // A converted role no longer matches what was written, so the results are compared with the
    // original just where the role is kept.
    if (c.Read == c.Role) {
      EXPECT_EQ(r.Fresh, r.Original);
      EXPECT_EQ(r.Existing, r.Original);
    }
    rtl::TMemoryStream stream;
    stream.WriteBuffer(r.Bytes.data(), Integer(r.Bytes.size()));
    stream.SetPosition(0);
    vcl::TComponent* fresh = vcl::ReadComponentFromStream(&stream, nullptr);
    EXPECT_EQ(dynamic_cast<TZCLPanel*>(fresh)->PanelColor(), c.Read);
    // The component was read without an owner, so the test has to free it.
    rtl::FreeObject(fresh);
  }
}

}  // namespace
