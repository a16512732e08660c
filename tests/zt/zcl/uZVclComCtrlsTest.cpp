/*
 * Checks the page control and its sheets: page changes, hidden tabs, tab sizes under two looks,
 * and streaming. The fixture's sheets and page control write what they are told into one shared
 * log, so a test checks the exact order of calls by comparing lists of strings. The fixture builds
 * a form with pages A, B and C, makes A active and then clears the log. The current style belongs
 * to the whole process, so the tests that load a custom one reset it before they end. The
 * streaming tests use plain controls and compare the written bytes with what is read back.
 */
#include "zt/zcl/uZVclComCtrls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/classes/ClassesFiler.h"
#include "platform/classes/ClassesFilerTestSupport.h"
#include "platform/graphics/GfxFonts.h"
#include "platform/rtl/RtlTypInfo.h"
#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "zt/zcl/ZclTestSupport.h"

namespace {

using namespace zt;
using namespace zcltest;

using TPageLog = std::vector<std::string>;

// A sheet whose frame controller writes what it hears into a log.
class TControlledSheet : public TZvclTabSheet, public virtual IZtFrameControllerTabSheet {
 public:
  ZT_INTERFACE_TABLE(TZvclTabSheet, IZtFrameControllerTabSheet)
  TControlledSheet(vcl::TComponent* owner, TPageLog* log) : TZvclTabSheet(owner), fLog(log) {}
  // Adds "(hidden)" when the page is already out of sight, so a plain "deactivate A" in the log
  // proves that the page was still visible when it was told.
  void DeactivatePage() override { fLog->push_back("deactivate " + U8(Name()) + Shown()); }
  void ActivatePage() override { fLog->push_back("activate " + U8(Name())); }
  bool CanChange() override { return AllowLeave; }
  bool AllowLeave = true;

 private:
  std::string Shown() const { return Visible() ? "" : " (hidden)"; }
  // Borrowed; the log must outlive the sheet.
  TPageLog* fLog;
};

// A page control that logs the pages it activates and may fix its tab
// height.
class TLoggingPageControl : public TZVclPageControl {
 public:
  TLoggingPageControl(vcl::TComponent* owner, TPageLog* log) : TZVclPageControl(owner), fLog(log) {}
  // 0 means undecided: DetermineTabHeight then asks the base class.
  SmallInt FixedTabHeight = 0;
  using TZVclPageControl::CanChangeTab;

 protected:
  void ChangeActivePage(vcl::TTabSheet* page) override {
    // Written before the base class acts, so "page C" comes ahead of the "deactivate A" that the
    // change causes. Choosing the page that is already active adds no line.
    if (page != ActivePage()) fLog->push_back("page " + (page ? U8(page->Name()) : std::string("nil")));
    TZVclPageControl::ChangeActivePage(page);
  }
  SmallInt DetermineTabHeight() override {
    return FixedTabHeight ? FixedTabHeight : TZVclPageControl::DetermineTabHeight();
  }

 private:
  TPageLog* fLog;
};

class ZVclPageControl : public ::testing::Test {
 protected:
  void SetUp() override {
    vcl::UseHeadlessBackend();
    Form = Make<vcl::TForm>(nullptr);
    Form->SetBounds(0, 0, 400, 300);
    // Owned by the form, like the sheets; the raw pointers in the fixture are good until TearDown
    // drops the form.
    Control = rtl::NewObject<TLoggingPageControl>(Form.get(), &Log);
    Control->SetName(u"PC");
    Control->SetParent(Form.get());
    Control->SetBounds(10, 10, 380, 250);
    for (const char16_t* name : {u"A", u"B", u"C"}) {
      auto* sheet = rtl::NewObject<TControlledSheet>(Form.get(), &Log);
      sheet->SetName(name);
      sheet->SetCaption(name);
      sheet->SetPageControl(Control);
      Sheets.push_back(sheet);
    }
    Control->OnChange = rtl::MethodOf<&ZVclPageControl::Changed>(this);
    Control->SetActivePage(Sheets[0]);
    // Drops what building the pages and choosing A wrote, so the tests start from an empty log.
    Log.clear();
  }
  void TearDown() override { Form.reset(); }
  void Changed(rtl::TObject*) { Log.push_back("OnChange"); }
  // Takes a tab number, which differs from the page index once a tab before it is hidden. The
  // click goes to the middle of the tab, and the messages are processed so that the change is done
  // on return.
  void ClickTab(Integer tab) {
    const vcl::TRect r = Control->TabRect(tab);
    vcl::MouseClick(Control->ClientToScreen(vcl::TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2)));
    vcl::Application->ProcessMessages();
  }

  // Declared before Form and so destroyed after it, since the control and the sheets write into it
  // through a pointer.
  TPageLog Log;
  TOwned<vcl::TForm> Form;
  TLoggingPageControl* Control = nullptr;
  std::vector<TControlledSheet*> Sheets;
};

TEST_F(ZVclPageControl, TabChangesLeaveTheOldPageAndEnterTheNewOne) {
  Form->Show();
  ClickTab(2);
  EXPECT_EQ(Control->ActivePage(), Sheets[2]);
  EXPECT_EQ(Log, (TPageLog{"page C", "deactivate A", "OnChange", "activate C"}))
      << "the old page hears it before it is hidden; the new one after OnChange";

  Log.clear();
  // C is the last page, so going forward wraps round to A. This takes the same road as a click,
  // OnChange and activate included.
  Control->SelectNextPage(true);
  EXPECT_EQ(Log, (TPageLog{"page A", "deactivate C", "OnChange", "activate A"}));

  Log.clear();
  Control->SetActivePage(Sheets[1]);
  EXPECT_EQ(Log, (TPageLog{"page B", "deactivate A"})) << "code does not call TabChanged";

  // CanChangeTab asks the page that would be left, here B, through its CanChange.
  Sheets[1]->AllowLeave = false;
  EXPECT_FALSE(Control->CanChangeTab());
  Sheets[1]->AllowLeave = true;
  EXPECT_TRUE(Control->CanChangeTab());
}

TEST_F(ZVclPageControl, HiddenTabsAreSkippedByTabIndexes) {
  Sheets[1]->SetTabVisible(false);
  // With B hidden the tabs are A and C: tab 1 is page 2, while 2 and 3 lie past the last tab and
  // give -1, as -1 itself does.
  const struct {
    Integer Tab, Page;
  } cases[] = {{0, 0}, {1, 2}, {2, -1}, {3, -1}, {-1, -1}};
  for (const auto& c : cases) EXPECT_EQ(Control->TabIndexToPageIndex(c.Tab), c.Page) << c.Tab;
  // Takes a tab number, so 1 picks C, whose page index is 2.
  Control->SetTabIndex(1);
  EXPECT_EQ(Control->ActivePage(), Sheets[2]);
  EXPECT_EQ(Control->Tabs()->Count(), 2);

  // Showing the tab again puts it back in its place and makes it the last
  // inserted one.
  Sheets[1]->SetTabVisible(true);
  EXPECT_EQ(Control->Tabs()->Count(), 3);
  EXPECT_EQ(Control->Tabs()->Strings(1), u"B");
  EXPECT_EQ(Control->LastInsertedPage(), Sheets[1]);
  EXPECT_EQ(Control->ActivePage(), Sheets[2]);
  // The active page is still C; its tab number went from 1 to 2 as B came back in front of it.
  EXPECT_EQ(Control->TabIndex(), 2);
}

TEST_F(ZVclPageControl, ADeterminedTabHeightIsWhatTheTabsGet) {
  vcl::TTestFontScope testFont;
  EXPECT_EQ(Control->TabHeight(), 0);
  Control->FixedTabHeight = 30;
  // FixedTabHeight is a plain field, so TabsChanged is what makes the control take up the new
  // height.
  Control->TabsChanged();
  EXPECT_EQ(Control->TabHeight(), 30);
  EXPECT_EQ(Control->TabRect(0).Height(), 30);
  EXPECT_THROW(Control->SetTabHeight(-1), rtl::EInvalidOperation);

  // Stored only without a custom style and when not 0.
  const rtl::PPropInfo prop = rtl::GetPropInfo(Control, u"TabHeight");
  ASSERT_NE(prop, nullptr);
  EXPECT_TRUE(rtl::IsStoredProp(Control, prop));
  // No TabsChanged follows, yet the answer flips: it goes by the height determined now, not by the
  // one applied last.
  Control->FixedTabHeight = 0;
  EXPECT_FALSE(rtl::IsStoredProp(Control, prop));
}

// Tabs "A", "B", "C" under the fixed test font: in the system look the
// platform's padding (6 beside, 3 above and below the caption), under a
// custom style 30 beside and 7 above and below; a determined tab height
// wins over the vertical padding.
TEST_F(ZVclPageControl, TabBandsFollowThePaddingOfTheLook) {
  vcl::TTestFontScope testFont;
  vcl::TStyleManager::Reset();
  Control->FixedTabHeight = 0;
  struct TBand {
    Integer Left, Width, Height;
  };
  const auto bands = [this] {
    // Lays the tabs out anew, since the look or the fixed height may have changed since the last
    // call.
    Control->TabsChanged();
    std::vector<TBand> out;
    for (Integer i = 0; i < 3; ++i) {
      const vcl::TRect r = Control->TabRect(i);
      out.push_back({r.Left, r.Width(), r.Height()});
    }
    return out;
  };
  // Gives one piece such as "2+20x20 " for a tab, left + width x height, so a mismatch shows the
  // three bands at once.
  const auto text = [](const std::vector<TBand>& v) {
    std::string out;
    for (const TBand& b : v)
      out += std::to_string(b.Left) + "+" + std::to_string(b.Width) + "x" + std::to_string(b.Height) + " ";
    return out;
  };
  // The test font's "A" is 8 wide and 14 high.
  EXPECT_EQ(text(bands()), "2+20x20 22+20x20 42+20x20 ");
  vcl::TStyleManager::LoadFromFile(rtl::Utf8ToString(std::string(PLAVEX_STYLE_FILES) + "/Kestrix.vsf"));
  vcl::TStyleManager::SetStyle(u"kestrix");
  // Width 8 + 2 * 30 = 68 and height 14 + 2 * 7 = 28. The tabs lie side by side from 2 on, hence
  // 70 and 138. In the system look the sums were 8 + 2 * 6 and 14 + 2 * 3, 20 both ways.
  EXPECT_EQ(text(bands()), "2+68x28 70+68x28 138+68x28 ");
  // Replaces the height of 28 and leaves the width at 68.
  Control->FixedTabHeight = 30;
  EXPECT_EQ(text(bands()), "2+68x30 70+68x30 138+68x30 ");
  vcl::TStyleManager::Reset();
}

TEST_F(ZVclPageControl, TabSizesScaleWithTheControl) {
  Control->SetTabHeight(20);
  Control->SetTabWidth(50);
  // 20 * 3 / 2 = 30 and 50 * 3 / 2 = 75.
  Form->ScaleBy(3, 2);
  EXPECT_EQ(Control->TabHeight(), 30);
  EXPECT_EQ(Control->TabWidth(), 75);
  Control->FixedTabHeight = 24;
  // Half of 75 is 37.5, rounded up to 38. The height would become 15, but the fixed value holds it
  // at 24.
  Form->ScaleBy(1, 2);
  EXPECT_EQ(Control->TabHeight(), 24) << "a determined height stays what the descendant says";
  EXPECT_EQ(Control->TabWidth(), 38);
}

TEST_F(ZVclPageControl, AfterLoadingTheLastInsertedPageWasActivatedOnceBeforeTheStoredOne) {
  auto* pc = rtl::NewObject<TLoggingPageControl>(Form.get(), &Log);
  pc->SetParent(Form.get());
  // Puts the control in its loading state, as if the pages came from a stream; EndReading and then
  // Loaded finish it below.
  pc->BeginLoading();
  std::vector<TControlledSheet*> sheets;
  for (const char16_t* name : {u"P1", u"P2", u"P3"}) {
    auto* sheet = rtl::NewObject<TControlledSheet>(Form.get(), &Log);
    sheet->SetName(name);
    sheet->SetPageControl(pc);
    sheets.push_back(sheet);
  }
  // Plays the stored active page, while P3 is the last one inserted.
  pc->SetActivePage(sheets[0]);
  sheets[2]->SetHighlighted(true);
  Log.clear();
  pc->EndReading();
  pc->Loaded();
  EXPECT_EQ(pc->LastInsertedPage(), sheets[2]);
  // There and back: P3 is made active once, then P1 again. No "activate" line appears, as with a
  // page set from code.
  EXPECT_EQ(Log, (TPageLog{"page P3", "deactivate P1", "page P1", "deactivate P3"}));
  EXPECT_EQ(pc->ActivePage(), sheets[0]);
  EXPECT_TRUE(sheets[2]->Highlighted());
}

TEST_F(ZVclPageControl, TheSheetsResizeFlagIsPublishedAndOnlyStored) {
  TZvclTabSheet sheet;
  EXPECT_FALSE(sheet.DoNotAutoResize());
  const rtl::PPropInfo prop = rtl::GetPropInfo(&sheet, u"DoNotAutoResize");
  ASSERT_NE(prop, nullptr);
  // Set by its published name, as a form reader would; the getter then shows that the value
  // arrived.
  rtl::SetPropValue(&sheet, u"DoNotAutoResize", Variant(true));
  EXPECT_TRUE(sheet.DoNotAutoResize());
  EXPECT_EQ(Control->GetTabSheetClass(), TZvclTabSheet::StaticClass());
}

// The tab height is kept in a component stream in the system look and
// reads back; under a custom style it is not written.
TEST(ZVclPageControlStreaming, TheTabHeightIsWrittenOnlyWithoutACustomStyle) {
  vcl::UseHeadlessBackend();
  vcl::TStyleManager::Reset();
  TZVclPageControl control(nullptr);
  control.SetName(u"PC");
  control.SetTabHeight(26);
  // A second control that is given no height here, so the 26 found in it later comes from the
  // stream.
  TZVclPageControl existing(nullptr);
  const filertest::TFtRoundTrip r = filertest::RoundTrip(&control, &existing);
  EXPECT_EQ(r.Existing, r.Original);
  EXPECT_EQ(r.BytesFromText, r.Bytes);
  EXPECT_EQ(existing.TabHeight(), 26);
  rtl::TMemoryStream stream;
  vcl::WriteComponentToStream(&stream, &control);
  const auto written = [](rtl::TMemoryStream& s) {
    const std::vector<String> names = filertest::WrittenProperties(s, u"PC");
    return std::find(names.begin(), names.end(), String(u"TabHeight")) != names.end();
  };
  EXPECT_TRUE(written(stream));

  // The same control, its height still set, is written once more; the look is what has changed.
  vcl::TStyleManager::LoadFromFile(rtl::Utf8ToString(std::string(PLAVEX_STYLE_FILES) + "/Kestrix.vsf"));
  vcl::TStyleManager::SetStyle(u"kestrix");
  rtl::TMemoryStream styled;
  vcl::WriteComponentToStream(&styled, &control);
  EXPECT_FALSE(written(styled));
  vcl::TStyleManager::Reset();
}

// The pages of a page control stream in page order, whatever order they
// were made in; a hidden tab stays hidden and the stored active page is
// the active one once the form is read (after the last inserted page had
// its turn, see above).
TEST(ZVclPageControlStreaming, PagesReadBackInPageOrderWithTheStoredActivePage) {
  vcl::UseHeadlessBackend();
  TOwned<vcl::TForm> form = Make<vcl::TForm>(nullptr);
  form->SetName(u"Root");
  form->SetBounds(0, 0, 400, 300);
  auto* pc = new TZVclPageControl(form.get());
  pc->SetName(u"PC");
  pc->SetParent(form.get());
  pc->SetBounds(0, 0, 300, 200);
  std::vector<TZvclTabSheet*> sheets;
  for (const char16_t* name : {u"P1", u"P2", u"P3", u"P4"}) {
    auto* sheet = new TZvclTabSheet(form.get());
    sheet->SetName(name);
    sheet->SetCaption(String(u"Strana ") + name);
    sheet->SetPageControl(pc);
    sheets.push_back(sheet);
  }
  sheets[2]->SetPageIndex(0);   // P3 P1 P2 P4
  sheets[1]->SetTabVisible(false);
  pc->SetActivePage(sheets[3]);
  ASSERT_EQ(pc->Pages(0), sheets[2]);

  rtl::TMemoryStream stream;
  vcl::WriteComponentToStream(&stream, form.get());
  const std::string bytes = filertest::StreamBytes(stream);
  TOwned<vcl::TForm> read = Make<vcl::TForm>(nullptr);
  // Writing left the position at the end, and reading starts from the front.
  stream.SetPosition(0);
  vcl::ReadComponentIntoRoot(&stream, read.get());
  // The cast gives null if the component is missing or of another class, hence the assert before
  // it is used.
  auto* readPc = dynamic_cast<TZVclPageControl*>(read->FindComponent(u"PC"));
  ASSERT_NE(readPc, nullptr);
  std::vector<std::string> order;
  for (Integer i = 0; i < readPc->PageCount(); ++i) order.push_back(U8(readPc->Pages(i)->Name()));
  EXPECT_EQ(order, (std::vector<std::string>{"P3", "P1", "P2", "P4"}));
  ASSERT_NE(readPc->ActivePage(), nullptr);
  EXPECT_EQ(readPc->ActivePage()->Name(), u"P4");
  EXPECT_TRUE(readPc->ActivePage()->Visible());
  EXPECT_FALSE(readPc->Pages(0)->Visible());
  // Page 2 is P2, whose tab was hidden before writing.
  EXPECT_FALSE(readPc->Pages(2)->TabVisible());
  EXPECT_EQ(readPc->Pages(1)->Caption(), u"Strana P1");
  // The form that was read must write the same bytes again, which also catches a property lost or
  // added that no check above names.
  rtl::TMemoryStream again;
  vcl::WriteComponentToStream(&again, read.get());
  EXPECT_EQ(filertest::StreamBytes(again), bytes);
}

}  // namespace
