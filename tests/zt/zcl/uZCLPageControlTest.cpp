// The framework page control: activation through its interfaces and
// events, the tab-to-page mapping, nesting, sheet margins, overlap
// geometry and colours, the mouse wheel over the tabs, and the styled
// painting of the tab band, the selected tab's marker and the border
// strips.
#include "zt/zcl/uZCLPageControl.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclSimulatedInput.h"
#include "platform/vcl/VclStdCtrls.h"
#include "zt/zcl/ZclControlsTestSupport.h"
#include "zt/zcl/iDPIScaling.h"

namespace {

using namespace zt;
using namespace zcltest;

// Each test drives a three-page control on the fixture's form and checks what it answers, fires or
// draws. SetUp registers the style hook and the named colours before it builds the control, and
// attaches the two event handlers last. The handlers write "changing" and "change" to Log, so the
// log gives both the number and the order of the events; tests clear it before the step they
// measure. Setting Allow to false makes the changing handler refuse the switch. Geometry and
// colours are read either from the control's own methods or from a TPaintRecord, which keeps the
// drawing calls and the pixels.
class ZCLPageControlTest : public TControlsFixture {
 public:
  void SetUp() override {
    TControlsFixture::SetUp();
    RegisterZCLPageControlStyleHook(TZCLPageControl::StaticClass());
    // Colours are in BGR order, so 0x0000C0 is a red of 192. The values all differ, which lets a
    // pixel or brush seen in a paint show which name it was looked up by.
    Styles->Colors[u"qcl_UnfocusedControlHighlightLight"] = 0xEBE5DF;
    Styles->Colors[u"qcl_PageControlFocusLight"] = 0xF0EAD7;
    Styles->Colors[u"qcl_PageControlFocusDark"] = 0x897312;
    Styles->Colors[u"qcl_PageControlMarker"] = 0x0000C0;
    Styles->Colors[u"qcl_TabControlFontColorNormal"] = 0x6D6052;
    Control = MakeControl(Form.get(), {u"First", u"Second", u"Third"});
    Control->SetBounds(10, 10, 380, 250);
    // The handlers are attached after MakeControl has set the first page, so nothing in the set-up
    // can reach Log.
    Control->OnChanging = rtl::MethodOf<&ZCLPageControlTest::Changing>(this);
    Control->OnChange = rtl::MethodOf<&ZCLPageControlTest::Changed>(this);
  }
  // The form owns the control and its sheets, whatever their parent is. Names must therefore
  // differ across all controls of one form, which is why the nested control uses InnerA and
  // InnerB. At least one page name is needed, because page 0 is made active at the end.
  TZCLPageControl* MakeControl(vcl::TWinControl* parent, std::initializer_list<const char16_t*> pages) {
    auto* control = rtl::NewObject<TZCLPageControl>(Form.get());
    control->SetParent(parent);
    for (const char16_t* name : pages) {
      auto* sheet = rtl::NewObject<TZCLTabSheet>(Form.get());
      sheet->SetName(name);
      sheet->SetCaption(name);
      sheet->SetPageControl(control);
    }
    control->SetActivePage(control->Pages(0));
    return control;
  }
  // The index counts pages, including those with a hidden tab. The cast is unchecked and relies on
  // every sheet added here being a TZCLTabSheet.
  TZCLTabSheet* Page(Integer i) { return static_cast<TZCLTabSheet*>(Control->Pages(i)); }
  void Changing(rtl::TObject*, bool& allow) {
    Log.push_back("changing");
    allow = Allow;
  }
  void Changed(rtl::TObject*) { Log.push_back("change"); }

  TZCLPageControl* Control = nullptr;
  std::vector<std::string> Log;
  bool Allow = true;
};

TEST_F(ZCLPageControlTest, ActivationGoesThroughTheEventsUnlessThePageIsAlreadyActive) {
  EXPECT_TRUE(Control->ZtSetActivePage(Page(0)));
  EXPECT_TRUE(Log.empty()) << "the active page fires nothing";

  Allow = false;
  // A refused change stops after the question: "changing" is logged, "change" is not, and page 0
  // stays active.
  EXPECT_FALSE(Control->ZtSetActivePage(Page(1)));
  EXPECT_EQ(Control->ActivePage(), Page(0));
  EXPECT_EQ(Log, (std::vector<std::string>{"changing"}));

  Log.clear();
  Allow = true;
  IPtr<IZCLPageControl> intf;
  ASSERT_TRUE(Supports<IZCLPageControl>(static_cast<rtl::TObject*>(Control), intf));
  IPtr<IZCLTabSheet> sheet;
  ASSERT_TRUE(Supports<IZCLTabSheet>(static_cast<rtl::TObject*>(Page(2)), sheet));
  EXPECT_TRUE(intf->ZtSetActivePage(sheet.get()));
  EXPECT_EQ(Control->ActivePage(), Page(2));
  EXPECT_EQ(Log, (std::vector<std::string>{"changing", "change"}));
  // These compare addresses, so the getters must hand back the very interface that Supports gives
  // for the same object.
  EXPECT_EQ(intf->GetActivePage().get(), sheet.get());
  EXPECT_EQ(sheet->GetPageControl().get(), intf.get());

  Log.clear();
  intf->SetActivePage(nullptr);
  EXPECT_EQ(Control->ActivePage(), nullptr);
  EXPECT_TRUE(Log.empty()) << "setting the page through the interface fires nothing";
  EXPECT_EQ(intf->GetActivePage().get(), nullptr);
}

TEST_F(ZCLPageControlTest, VisibleTabsMapToThePagesThatOwnThem) {
  Page(0)->SetTabVisible(false);
  // With the tab of page 0 hidden, tabs 0 and 1 stand for pages 1 and 2. Tab 2 is past the end and
  // -1 is no tab, and both give -1.
  const struct {
    Integer Tab, Page;
  } cases[] = {{0, 1}, {1, 2}, {2, -1}, {-1, -1}};
  for (const auto& c : cases) EXPECT_EQ(Control->TabIndexToPageIndex(c.Tab), c.Page) << c.Tab;
  Control->SetTabIndex(2);  // no such tab: no page, no exception
}

TEST_F(ZCLPageControlTest, WritingTheActivePageIndexTellsOnlyARealChange) {
  struct TCountingSheet : TZCLTabSheet {
    using TZCLTabSheet::TZCLTabSheet;
    int Activated = 0;
    void DoActivatePage() override { ++Activated; }
  };
  auto* extra = rtl::NewObject<TCountingSheet>(Form.get());
  extra->SetPageControl(Control);
  // The set-up made pages 0 to 2, so the extra sheet has index 3.
  Control->SetActivePageIndexNotified(3);
  EXPECT_EQ(extra->Activated, 1);
  Control->SetActivePageIndexNotified(3);
  EXPECT_EQ(extra->Activated, 1) << "the same index tells nothing";
}

TEST_F(ZCLPageControlTest, NestedControlsTakeTheBlankColourAndGiveTheirSheetsNoMargins) {
  Form->Show();
  // The inner control sits on page 0, the active one, and that is what makes the outer control no
  // longer the uppermost.
  auto* inner = MakeControl(Page(0), {u"InnerA", u"InnerB"});
  inner->SetBounds(0, 0, 200, 150);
  EXPECT_FALSE(Control->IsNested());
  EXPECT_TRUE(inner->IsNested());
  EXPECT_FALSE(Control->Uppermost()) << "its active page holds a page control";
  EXPECT_TRUE(inner->Uppermost());

  EXPECT_EQ(Control->GetBackgroundColor(), vcl::TColor(0xEBE5DF));
  EXPECT_EQ(inner->GetBackgroundColor(), vcl::TColor(0xFDFEFF));
  inner->SetTabSpecialColor(0x123456);
  EXPECT_EQ(inner->GetBackgroundColor(), vcl::TColor(0x123456));
  Page(1)->SetTabVisible(true);
  auto* innerSheet = static_cast<TZCLTabSheet*>(inner->Pages(1));
  innerSheet->AdjustSheetMargins();
  EXPECT_FALSE(innerSheet->AlignWithMargins());

  // A control of its own gives its sheets margins on all sides but the tabs'.
  const Integer m = CFxDPIScaling::ScaleByFont(10) - CFxDPIScaling::ScaleByFont(4);
  // Each row has its zero on the side of the tabs: tpLeft gives 0, m, m, m. The two scaled values
  // are subtracted after scaling, because scaling 6 directly could round differently.
  const struct {
    vcl::TTabPosition Position;
    Integer L, T, R, B;
  } cases[] = {{vcl::tpTop, m, 0, m, m}, {vcl::tpBottom, m, m, m, 0}, {vcl::tpLeft, 0, m, m, m},
               {vcl::tpRight, m, m, 0, m}};
  for (const auto& c : cases) {
    Control->SetTabPosition(c.Position);
    Page(1)->AdjustSheetMargins();
    EXPECT_TRUE(Page(1)->AlignWithMargins());
    const vcl::TMargins* mg = Page(1)->Margins();
    EXPECT_EQ((std::vector<Integer>{mg->Left(), mg->Top(), mg->Right(), mg->Bottom()}),
              (std::vector<Integer>{c.L, c.T, c.R, c.B}))
        << int(c.Position);
  }
  // A page with a hidden tab that is active takes no margins.
  Control->SetTabPosition(vcl::tpTop);
  // The tab is hidden first and the page activated afterwards, which leaves an active page that
  // has no tab. Even a control that is not nested then answers with the blank colour.
  Page(1)->SetTabVisible(false);
  Control->SetActivePage(static_cast<vcl::TTabSheet*>(Page(1)));
  Page(1)->AdjustSheetMargins();
  EXPECT_FALSE(Page(1)->AlignWithMargins());
  EXPECT_TRUE(Control->IsActiveTabHidden());
  EXPECT_EQ(Control->GetBackgroundColor(), vcl::TColor(0xFDFEFF));
}

TEST_F(ZCLPageControlTest, OverlapBandsStayOutOfTheTabBand) {
  Control->SetTabHeight(24);
  const Integer w = Control->Width(), h = Control->Height();
  const Integer t = Control->TabHeight();
  const TRect inside(50, 2, 100, 30);
  // The band left of the inner rectangle would be (0, 2, 50, 30). With tabs on top its upper edge
  // moves from 2 down to t, giving (0, t, 50, 30). Bottom and right tabs cut the far edge instead,
  // to h - t and w - t. The row for tpBottom with odTop lies away from the tabs and is not cut.
  const struct {
    vcl::TTabPosition Position;
    TZCLOverlappingDirection Direction;
    TRect Band;
  } cases[] = {
      {vcl::tpTop, odLeft, TRect(0, t, 50, 30)},
      {vcl::tpTop, odRight, TRect(100, t, w, 30)},
      {vcl::tpBottom, odTop, TRect(50, 0, 100, 2)},
      {vcl::tpBottom, odBottom, TRect(50, 30, 100, h - t)},
      {vcl::tpLeft, odLeft, TRect(t, 2, 50, 30)},
      {vcl::tpRight, odRight, TRect(100, 2, w - t, 30)},
  };
  for (const auto& c : cases) {
    Control->SetTabPosition(c.Position);
    EXPECT_EQ(Control->GetOverlapRect(inside, c.Direction), c.Band) << int(c.Position) << " " << int(c.Direction);
  }
  EXPECT_EQ(Page(0)->GetOverlapRect(inside, odTop), TRect(50, 0, 100, 2)) << "a sheet keeps its whole band";
}

TEST_F(ZCLPageControlTest, TheWheelScrollsOnlyTabsThatOverflowAndOnlyOverTheTabs) {
  Form->Show();
  // The message carries the wheel delta in the high word of WParam and the screen position in
  // LParam, X low and Y high. The Word casts keep a negative number inside its 16 bits: -120
  // becomes 0xFF88. The result starts at 0 and becomes 1 when the control has scrolled.
  auto wheel = [&](TPoint client, SmallInt delta) {
    const TPoint p = Control->ClientToScreen(client);
    vcl::TMessage m{};
    m.Msg = vcl::CM_MOUSEWHEEL;
    m.WParam = vcl::WPARAM(Word(delta)) << 16;
    m.LParam = vcl::LPARAM((Word(p.Y) << 16) | Word(p.X));
    Control->Dispatch(m);
    return m.Result;
  };
  EXPECT_FALSE(Control->TabsOverflow());
  EXPECT_EQ(wheel(TPoint(20, 5), -120), 0) << "tabs that fit do not scroll";
  for (int i = 0; i < 20; ++i) {
    auto* sheet = rtl::NewObject<TZCLTabSheet>(Form.get());
    sheet->SetCaption(u"Stránka s dlhým názvom");
    sheet->SetPageControl(Control);
  }
  ASSERT_TRUE(Control->TabsOverflow());
  EXPECT_EQ(wheel(TPoint(20, 120), -120), 0) << "below the tab band";
  EXPECT_EQ(Control->FirstVisibleTab(), 0);
  // One notch of 120 moves the first visible tab by one, down for a negative delta and back for a
  // positive one.
  EXPECT_EQ(wheel(TPoint(20, 5), -120), 1);
  EXPECT_EQ(Control->FirstVisibleTab(), 1);
  EXPECT_EQ(wheel(TPoint(20, 5), 120), 1);
  EXPECT_EQ(Control->FirstVisibleTab(), 0);
}

TEST_F(ZCLPageControlTest, TheStyledTabBandTakesTheNamedColours) {
  UseCustomStyle();
  Control->UpdateTabSize();  // as the framework's style-changed message does
  // The edit takes the focus, so that the first paint shows the control without it.
  auto* edit = Add<vcl::TEdit>(Form.get(), 10, 270, 100, 21);
  Form->Show();
  edit->SetFocus();
  Control->SetForcedBorderLeft(true);
  const Integer tabs = CFxDPIScaling::ScaleByFont(45);
  EXPECT_EQ(Control->TabRect(0).Bottom - Control->TabRect(0).Top, tabs) << "styled tabs are high";
  // Counts the recorded calls of one operation whose text contains `what`; an empty `what` matches
  // every call.
  const auto count = [](TPaintRecord& paint, const std::string& op, const std::string& what) {
    int n = 0;
    for (const auto& r : paint.Of(rtl::Utf8ToString(op)))
      if (rtl::StringToUtf8(r.Line).find(what) != std::string::npos) ++n;
    return n;
  };
  {
    // The band's colour beside the tabs, the separator in the blank
    // colour, the forced border two tab heights down; the selected tab's
    // three marker lines and no highlight without the focus.
    TPaintRecord paint(Control);
    EXPECT_EQ(paint.Pixel(Control->Width() - 3, 2), vcl::ColorToRGB(0xEBE5DF));
    EXPECT_EQ(paint.Pixel(1, 2 * tabs + 5), vcl::ColorToRGB(0xEBE5DF));
    // Without at least one such fill the loop below would check nothing and still pass.
    ASSERT_GT(count(paint, "FillRect", "brush=$FDFEFF"), 0) << paint.Text();
    for (const auto& r : paint.Of(u"FillRect")) {
      if (rtl::StringToUtf8(r.Line).find("brush=$FDFEFF") == std::string::npos) continue;
      EXPECT_EQ((std::vector<Integer>{r.Rect.Top, r.Rect.Bottom}), (std::vector<Integer>{tabs, tabs + 6}))
          << "the separator lies just below the tabs";
    }
    EXPECT_EQ(count(paint, "Polyline", "pen=$0000C0"), 3) << paint.Text();
    EXPECT_EQ(count(paint, "RoundRect", ""), 0);
  }
  Control->SetFocus();
  {
    TPaintRecord paint(Control);
    EXPECT_EQ(count(paint, "RoundRect", "brush=$897312"), 1) << "the focused control's highlight";
    // The selected caption lies on the dark highlight and must stand out
    // from it: light letters there, none as dark as the highlight (the
    // marker lines cross its lowest rows).
    const auto light = [](vcl::TColorRef c) {
      return 0.3 * (c & 0xFF) + 0.59 * ((c >> 8) & 0xFF) + 0.11 * ((c >> 16) & 0xFF);
    };
    // The highlight has red 18, green 115 and blue 137, a lightness of about 88. A pixel counts as
    // a letter above about 168 and as dark below about 68; blended edge pixels in between count as
    // neither.
    const vcl::TColorRef back = vcl::ColorToRGB(0x897312);
    ASSERT_EQ(paint.Of(u"RoundRect").size(), 1u);
    const vcl::TRect h = paint.Of(u"RoundRect")[0].Rect;
    int letters = 0, dark = 0;
    for (Integer y = h.Top + 1; y < h.Bottom - 1; ++y)
      for (Integer x = h.Left + 1; x < h.Right - 1; ++x) {
        const vcl::TColorRef c = paint.Pixel(x, y);
        // The marker's red has a lightness of about 58 and would be counted as dark, so it is left
        // out.
        if (c == back || c == vcl::ColorToRGB(0x0000C0)) continue;
        if (light(c) > light(back) + 80) ++letters;
        if (light(c) < light(back) - 20) ++dark;
      }
    EXPECT_GT(letters, 20) << "the caption in a light colour on the highlight";
    EXPECT_EQ(dark, 0) << "no dark letters on the dark highlight";
  }
  Control->SetTabSpecialColor(0x00AA00);
  {
    TPaintRecord paint(Control);
    EXPECT_EQ(paint.Pixel(Control->Width() - 3, 2), vcl::ColorToRGB(0x00AA00));
    EXPECT_EQ(paint.Pixel(1, 2 * tabs + 5), vcl::ColorToRGB(0x00AA00)) << "the border strips too";
  }
}

// In the framework's style, Ctrl+Tab and a repaint among twenty thousand
// tabs draw only the tabs in view and find each tab's page from the tab
// itself: a paint used to draw every tab and walk the pages before each.
TEST_F(ZCLPageControlTest, TheStyledTabsOfTwentyThousandPagesPaintOnlyThoseInView) {
  UseCustomStyle();
  constexpr Integer kTabs = 20000, kSteps = 20, kMiddle = kTabs / 2;
  for (Integer i = Control->PageCount(); i < kTabs; ++i) {
    auto* sheet = rtl::NewObject<TZCLTabSheet>(Form.get());
    sheet->SetCaption(u"Strana " + rtl::IntToStr(i));
    sheet->SetPageControl(Control);
  }
  Control->UpdateTabSize();
  Form->Show();
  Control->SetFocus();
  Control->SetActivePageIndex(kMiddle);
  vcl::Application->ProcessMessages();
  // Activating the middle page is not part of the measurement. From here each of the 20 steps adds
  // "changing" and "change", 40 entries in all.
  Log.clear();
  // std::clock measures processor time, so time spent waiting is not held against the limit.
  const std::clock_t start = std::clock();
  for (Integer i = 0; i < kSteps; ++i) {
    vcl::TypeKey(vcl::VK_TAB, {vcl::ssCtrl});
    vcl::Application->ProcessMessages();
    Control->Repaint();
  }
  const double spent = double(std::clock() - start) / CLOCKS_PER_SEC;
  EXPECT_EQ(Control->ActivePageIndex(), kMiddle + kSteps);
  // No tab is hidden here, so tab and page indexes agree, and both end at 10020.
  EXPECT_EQ(Control->TabIndexToPageIndex(Control->TabIndex()), kMiddle + kSteps);
  EXPECT_EQ(Log.size(), size_t(2 * kSteps)) << "each step asked and told";
  const TRect shown = Control->TabRect(Control->TabIndex());
  EXPECT_TRUE(shown.Left >= 0 && shown.Right <= Control->Width()) << "the chosen tab is in view";
  // Each paint walked the pages before every one of the twenty thousand
  // tabs: seconds for each step, against milliseconds now.
  EXPECT_LT(spent, kSanitized ? 8.0 : 2.0) << kSteps << " Ctrl+Tab and repaints";
}

TEST_F(ZCLPageControlTest, TheSystemLookLeavesTheControlToThePlatform) {
  Form->Show();
  Styles->Colors.clear();  // any colour asked for would raise
  TPaintRecord paint(Control);
  EXPECT_FALSE(paint.Of(u"FillRect").empty());
}

}  // namespace
