// The framework's splitter: its size and settings when made, what it
// stores, and its paint in the named colours of each colour set, with the
// line growing while the mouse is over it.
#include "zt/zvcl/uZCLSplitter.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/classes/ClassesFilerText.h"
#include "platform/rtl/RtlEvents.h"
#include "platform/vcl/VclExtCtrls.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclMessages.h"
#include "zt/zcl/ZclControlsTestSupport.h"

namespace {

using namespace zt;

// Paints a splitter inside a host panel and reads single pixels back, so each test can tell which
// colour was used and how thick the line is. SetUp gives the six named colours distinct values,
// NewSplitter builds the scene and sets Host, and Measure then samples what Host paints, so
// NewSplitter has to run before Measure.
class ZclSplitterTest : public zcltest::TControlsFixture {
 protected:
  void SetUp() override {
    zcltest::TControlsFixture::SetUp();
    const struct {
      const char16_t* Name;
      vcl::TColor Color;
    } named[] = {{u"qcl_SplitterBackColor", 0x101080},      {u"qcl_SplitterLineColor", 0x2020A0},
                 {u"qcl_SplitterLineColorOver", 0x3030C0},  {u"qcl_SplitterPaperBackColor", 0x80F0F0},
                 {u"qcl_SplitterPaperLineColor", 0x40A040}, {u"qcl_SplitterPaperLineColorOver", 0x60C060}};
    for (const auto& n : named) Styles->Colors[n.Name] = n.Color;
  }
  // A splitter of 9 pixels across, beside a panel, in a host panel.
  TZCLSplitter* NewSplitter(vcl::TAlign align) {
    // Each call points Host at a new panel, so Measure reads only the latest splitter's
    // surroundings.
    Host = Add<vcl::TPanel>(Form.get(), 0, 0, 300, 200);
    auto* panel = Add<vcl::TPanel>(Host, 0, 0, 100, 100);
    panel->SetAlign(align);
    auto* splitter = Add<TZCLSplitter>(Host, 0, 0, 9, 9);
    splitter->SetAlign(align);
    // Measure takes pixel 4 as the middle and counts pixels 0 to 8, so the side across the line
    // must be exactly 9; the default of 5 would put pixel 4 on the edge.
    if (align == vcl::alLeft)
      splitter->SetWidth(9);
    else
      splitter->SetHeight(9);
    // Differs from all six named colours, so a pixel of this value can only come from the
    // splitter's own Color.
    splitter->SetColor(0x123456);
    Form->Show();
    return splitter;
  }
  // The thickness and colour of the line across the splitter's middle, and
  // the background beside it.
  struct Look {
    Integer Thickness;
    vcl::TColorRef Line, Back;
  };
  Look Measure(TZCLSplitter* s) {
    zcltest::TPaintRecord paint(Host);
    const bool across = s->Align() == vcl::alTop || s->Align() == vcl::alBottom;
    // Maps i to a pixel counted across the splitter: down from its top for alTop and alBottom,
    // rightwards from its left otherwise, halfway along its length.
    auto at = [&](Integer i) {
      return across ? paint.Pixel(s->Left() + s->Width() / 2, s->Top() + i)
                    : paint.Pixel(s->Left() + i, s->Top() + s->Height() / 2);
    };
    Look look{0, at(4), at(0)};
    // Counts the pixels matching the middle one. If line and background share a colour, the
    // background counts too and the result is 9, so callers check Thickness only when the two
    // differ.
    for (Integer i = 0; i < 9; ++i) look.Thickness += at(i) == look.Line;
    return look;
  }
  static vcl::TColorRef Rgb(vcl::TColor c) { return vcl::ColorToRGB(c); }
  vcl::TPanel* Host = nullptr;
};

TEST_F(ZclSplitterTest, StartsSmallOnPaperWithoutSnapping) {
  zcltest::TOwned<TZCLSplitter> made = zcltest::Make<TZCLSplitter>(nullptr);
  TZCLSplitter& fresh = *made;
  EXPECT_EQ(fresh.Width(), 5);
  EXPECT_EQ(fresh.Height(), 5);
  EXPECT_EQ(fresh.SplitterColor(), TZCLCustSplitter::scPaper);
  EXPECT_EQ(fresh.MinSize(), 30);
  EXPECT_FALSE(fresh.AutoSnap());
  EXPECT_FALSE(fresh.ParentColor());
  EXPECT_EQ(fresh.Color(), vcl::clBtnFace);
  EXPECT_FALSE(fresh.MouseOn());
  // The base class starts at a height of 3, so the 5 above belongs to TZCLSplitter.
  EXPECT_EQ(zcltest::Make<TZCLCustSplitter>(nullptr)->Height(), 3);

  // Stored: a size other than 5 and the colour set; read back alike.
  fresh.SetName(u"spl");
  const std::string small = rtl::StringToUtf8(vcl::ComponentToText(&fresh));
  EXPECT_EQ(small.find("Width"), std::string::npos) << small;
  EXPECT_EQ(small.find("Height"), std::string::npos) << small;
  // Only the width leaves 5; the height stays, so the copy read back must still show 5 for it.
  fresh.SetWidth(8);
  fresh.SetSplitterColor(TZCLCustSplitter::scDivider);
  fresh.SetMinSize(44);
  const String text = vcl::ComponentToText(&fresh);
  EXPECT_NE(rtl::StringToUtf8(text).find("Width = 8"), std::string::npos) << rtl::StringToUtf8(text);
  zcltest::TOwned<vcl::TComponent> back(vcl::ComponentFromText(text, nullptr));
  auto* read = dynamic_cast<TZCLSplitter*>(back.get());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Width(), 8);
  EXPECT_EQ(read->Height(), 5);
  EXPECT_EQ(read->SplitterColor(), TZCLCustSplitter::scDivider);
  EXPECT_EQ(read->MinSize(), 44);
  EXPECT_FALSE(read->AutoSnap());
}

TEST_F(ZclSplitterTest, ColourSetsPaintBackgroundAndALineThatGrowsUnderTheMouse) {
  // Under scPaper the line has the "over" colour even without the mouse, so only its thickness
  // shows the change. Under scColor background and line are both the splitter's own colour,
  // leaving no line to measure.
  const struct {
    TZCLCustSplitter::TZCLSplitterColor Set;
    vcl::TColor Back, Line, Hot;
  } cases[] = {{TZCLCustSplitter::scDivider, 0x101080, 0x2020A0, 0x3030C0},
               {TZCLCustSplitter::scPaper, 0x80F0F0, 0x60C060, 0x60C060},
               {TZCLCustSplitter::scColor, 0x123456, 0x123456, 0x123456},
               {TZCLCustSplitter::scInvisible, 0x80F0F0, 0x40A040, 0x60C060}};
  for (const vcl::TAlign align : {vcl::alLeft, vcl::alTop}) {
    TZCLSplitter* s = NewSplitter(align);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(c.Set) + (align == vcl::alLeft ? " left" : " top"));
      s->SetSplitterColor(c.Set);
      // The previous colour set ended with the mouse over the splitter, so this returns it to the
      // plain state first.
      s->Perform(vcl::CM_MOUSELEAVE, 0, 0);
      EXPECT_FALSE(s->MouseOn());
      Look look = Measure(s);
      EXPECT_EQ(look.Back, Rgb(c.Back));
      if (c.Line != c.Back) {
        EXPECT_EQ(look.Line, Rgb(c.Line));
        EXPECT_EQ(look.Thickness, 1);
      }
      s->Perform(vcl::CM_MOUSEENTER, 0, 0);
      EXPECT_TRUE(s->MouseOn());
      look = Measure(s);
      EXPECT_EQ(look.Back, Rgb(c.Back));
      if (c.Hot != c.Back) {
        EXPECT_EQ(look.Line, Rgb(c.Hot));
        EXPECT_EQ(look.Thickness, 3);
      }
      // A splitter that does not resize keeps its thin line.
      s->SetResizeStyle(vcl::rsNone);
      // The mouse is still over the splitter here, so a thickness of 1 comes from rsNone alone.
      if (c.Hot != c.Back) {
        EXPECT_EQ(Measure(s).Thickness, 1);
      }
      // Without this the next colour set would start with rsNone and its line would not grow to 3.
      s->SetResizeStyle(vcl::rsPattern);
    }
  }
}

TEST_F(ZclSplitterTest, WithoutTheStyleServiceEverythingIsTheSplittersColour) {
  TZCLSplitter* s = NewSplitter(vcl::alLeft);
  // scDivider normally paints in named colours, so finding 0x123456 everywhere below shows the
  // fallback at work; scColor would give that colour anyway.
  s->SetSplitterColor(TZCLCustSplitter::scDivider);
  Service.reset();
  // With the mouse off and on, all nine pixels across must match, so neither a thin nor a grown
  // line may appear.
  for (const bool over : {false, true}) {
    s->Perform(over ? vcl::CM_MOUSEENTER : vcl::CM_MOUSELEAVE, 0, 0);
    zcltest::TPaintRecord paint(Host);
    for (Integer x = 0; x < 9; ++x)
      EXPECT_EQ(paint.Pixel(s->Left() + x, s->Top() + 20), Rgb(0x123456)) << x << " " << over;
  }
  struct Listener {
    rtl::TObject* Sender = nullptr;
    void Painted(rtl::TObject* sender) { Sender = sender; }
  } listener;
  s->OnPaint = rtl::MethodOf<&Listener::Painted>(&listener);
  zcltest::TPaintRecord again(Host);
  EXPECT_EQ(listener.Sender, s);
}

}  // namespace
