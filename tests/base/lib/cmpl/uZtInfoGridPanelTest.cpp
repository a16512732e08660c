// The record-count panel under a grid, headless: the texts of position,
// total and selection, the order and sizes of its parts, the filtered and
// paging forms, and the framework DB grid feeding a bound panel.
#include "base/lib/cmpl/uZtInfoGridPanel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "base/lib/cmpl/uZtDBGrid.h"
#include "base/lib/cmpl/uZtMemoryData.h"
#include "platform/db/DbDataLinks.h"
#include "platform/graphics/GfxGraphics.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlEvents.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclMessages.h"
#include "zt/zcl/uZtButton.h"
#include "zt/zcl/uZtLabel.h"
#include "zt/zcl/uZtPanel.h"

namespace {

using namespace zt;

std::string InfoText(vcl::TControl* c) { return rtl::StringToUtf8(c->Caption()); }

// Each test builds its own form with the panel on it. The headless backend has to be chosen before
// the form is created, and messages are run after Show so that the tests start from a shown form.
// The form is the panel's owner, so freeing the form takes the panel with it; a test that frees
// the panel itself must set Panel to null afterwards.
struct TInfoPanelFixture {
  vcl::TForm* Form = nullptr;
  TZtInfoGridPanel* Panel = nullptr;
  TInfoPanelFixture() {
    vcl::UseHeadlessBackend();
    Form = rtl::NewObject<vcl::TForm>(nullptr);
    Form->SetBounds(0, 0, 600, 120);
    Panel = new TZtInfoGridPanel(Form);
    Panel->SetParent(Form);
    Panel->SetTop(40);
    Form->Show();
    vcl::Application->ProcessMessages();
  }
  ~TInfoPanelFixture() { rtl::FreeObject(Form); }
  // The visible parts from the left, with the gaps between them.
  std::string Order() {
    std::string out;
    // Minus one means that no part has been seen yet, so the first visible part never reports a
    // gap, wherever it starts.
    Integer right = -1;
    struct TPart {
      vcl::TControl* Control;
      const char* Name;
    };
    std::vector<TPart> parts{{Panel->SummaryPanel(), "summary"},
                             {Panel->SpacePanel(), "space"},
                             {Panel->SelectedPanel(), "selected"},
                             {Panel->RecordCountButton(), "button"}};
    std::sort(parts.begin(), parts.end(),
              [](const TPart& a, const TPart& b) { return a.Control->Left() < b.Control->Left(); });
    for (const TPart& p : parts) {
      // A hidden part does not move the right edge, so it shows up as a gap only when the next
      // visible part was not moved up into its place.
      if (!p.Control->Visible()) continue;
      // With the summary at 0 and 100 wide, a space panel at 100 gives "summary space", while one
      // at 105 gives "summary(gap) space". Overlapping parts are reported in the same way, as any
      // difference counts.
      if (right >= 0 && p.Control->Left() != right) out += "(gap)";
      if (!out.empty()) out += " ";
      out += p.Name;
      right = p.Control->Left() + p.Control->Width();
    }
    return out;
  }
};

// Stands in for the owner of a paging data set. Only RecordCount raises Asked, since the tests
// need to know when the count is requested; questions about paging or position leave it alone.
struct TInfoPanelCounts : rtl::TObject {
  bool Paging = false;
  Integer Count = 0, Position = 0, Asked = 0;
  bool IsPaging() { return Paging; }
  Integer RecordCount() {
    ++Asked;
    return Count;
  }
  Integer RecordPosition() { return Position; }
};

TEST(ZtInfoGridPanel, ShowsPositionTotalAndNoRecords) {
  TInfoPanelFixture f;
  TZtInfoGridPanel* p = f.Panel;
  EXPECT_EQ(InfoText(p->SummaryCaption()), " Žiadne záznamy");
  EXPECT_FALSE(p->SelectedPanel()->Visible());
  EXPECT_EQ(p->SelectedCount(), 0);
  EXPECT_EQ(p->Width(), p->SummaryPanel()->Width()) << "sized to its parts, not 269";
  EXPECT_LT(p->Width(), 269);

  p->SetAllCount(120);
  p->SetActual(5);
  EXPECT_EQ(InfoText(p->SummaryCaption()), " Záznam: ");
  EXPECT_EQ(InfoText(p->ActualLabel()), "5 ");
  EXPECT_EQ(InfoText(p->DividerLabel()), "z ");
  EXPECT_EQ(InfoText(p->AllLabel()), "120 ");
  // Left to right, two pixels apart.
  EXPECT_EQ(p->ActualLabel()->Left(), p->SummaryCaption()->Left() + p->SummaryCaption()->Width() + 2);
  EXPECT_EQ(p->DividerLabel()->Left(), p->ActualLabel()->Left() + p->ActualLabel()->Width() + 2);
  EXPECT_EQ(p->AllLabel()->Left(), p->DividerLabel()->Left() + p->DividerLabel()->Width() + 2);
  EXPECT_EQ(p->SummaryPanel()->Width(), p->AllLabel()->Left() + p->AllLabel()->Width() + 2);
  EXPECT_EQ(p->SummaryCaption()->Left(), 5);
  // Setting the position it already has must not make the panel grow or shrink.
  const Integer width = p->Width();
  p->SetActual(5);
  EXPECT_EQ(p->Width(), width);

  // The total goes to zero first, so the position 7 that follows is dropped and Actual stays 0.
  p->SetAllCount(0);
  p->SetActual(7);
  EXPECT_EQ(p->Actual(), 0) << "no position without records";
  EXPECT_EQ(InfoText(p->SummaryCaption()), " Žiadne záznamy");
  EXPECT_EQ(InfoText(p->ActualLabel()), "");

  p->SetFiltered(true);
  p->SetAllCount(0);
  EXPECT_EQ(InfoText(p->SummaryCaption()), "");
  EXPECT_EQ(InfoText(p->ActualLabel()), "???");
  EXPECT_EQ(InfoText(p->AllLabel()), "");
  EXPECT_EQ(rtl::StringToUtf8(p->Hint()),
            "Spôsob filtrovania zoznamu neumožňuje zobraziť\r\npočet záznamov a aktuálnu pozíciu.");
  EXPECT_TRUE(p->ShowHint());

  // With automatic sizing off, neither leaving the filtered form nor a longer total may change the
  // width of 300.
  p->SetPanelAutoSize(false);
  p->SetWidth(300);
  p->SetFiltered(false);
  p->SetAllCount(99999);
  EXPECT_EQ(p->Width(), 300) << "a fixed width stays";
}

TEST(ZtInfoGridPanel, TheSelectedPartFollowsTheCountAndTheMultiSelection) {
  TInfoPanelFixture f;
  TZtInfoGridPanel* p = f.Panel;
  // The selected part needs both the multi selection and a count above zero; the steps below take
  // away one and then the other.
  p->SetMultiSelect(true);
  p->SetAllCount(50);
  p->SetActual(2);
  p->SetSelectedCount(3);
  EXPECT_EQ(f.Order(), "summary space selected");
  EXPECT_EQ(p->SpacePanel()->Width(), 5);
  EXPECT_EQ(InfoText(p->SelectedCaption()), " Označené: ");
  EXPECT_EQ(InfoText(p->SelectedLabel()), "3 ");
  // The 5 is the width of the space panel, which is shown and hidden together with the selected
  // part.
  EXPECT_EQ(p->Width(), p->SummaryPanel()->Width() + 5 + p->SelectedPanel()->Width());
  EXPECT_EQ(InfoText(p->SummaryCaption()), " Záznam: ") << "the summary keeps its texts";

  p->SetSelectedCount(0);
  EXPECT_EQ(f.Order(), "summary");
  p->SetSelectedCount(1);
  EXPECT_EQ(f.Order(), "summary space selected");
  // The count is still 1 here, so it is the multi selection alone that hides the part, and the
  // panel shrinks back to the summary.
  p->SetMultiSelect(false);
  EXPECT_EQ(f.Order(), "summary");
  EXPECT_EQ(p->Width(), p->SummaryPanel()->Width());
}

TEST(ZtInfoGridPanel, APagingDataSetGetsTheCountOnlyWhenTheButtonIsClicked) {
  TInfoPanelFixture f;
  TZtInfoGridPanel* p = f.Panel;
  TInfoPanelCounts counts;
  p->OnIsPagingDataSet = rtl::MethodOf<&TInfoPanelCounts::IsPaging>(&counts);
  p->OnRecordCount = rtl::MethodOf<&TInfoPanelCounts::RecordCount>(&counts);
  p->OnRecordPosition = rtl::MethodOf<&TInfoPanelCounts::RecordPosition>(&counts);
  p->UpdateRecordCount();
  EXPECT_EQ(counts.Asked, 0) << "nothing is fetched while the button is hidden";

  counts.Paging = true;
  // While the owner reports paging, a total handed in is not kept: 500 reads back as 0, and the
  // button takes the place of the summary.
  p->SetAllCount(500);
  EXPECT_EQ(p->AllCount(), 0);
  EXPECT_EQ(f.Order(), "button");
  EXPECT_EQ(InfoText(p->RecordCountButton()), "Počet záznamov");
  EXPECT_EQ(rtl::StringToUtf8(p->RecordCountButton()->Hint()),
            "Zobrazí počet záznamov v databáze vyhovujúcich vybranému filtru.");
  const Integer narrow = p->RecordCountButton()->Width();
  EXPECT_EQ(p->Width(), narrow);

  counts.Count = 500;
  counts.Position = 12;
  p->UpdateRecordCount();
  EXPECT_EQ(counts.Asked, 1);
  EXPECT_EQ(InfoText(p->RecordCountButton()), "Záznam: 12 z 500");
  // The button is the measured caption plus 23 pixels.
  EXPECT_EQ(p->RecordCountButton()->Width(), ZtInfoPanelMeasureText(u"Záznam: 12 z 500") + 23);
  EXPECT_GT(p->RecordCountButton()->Width(), narrow);
  counts.Count = 0;
  p->UpdateRecordCount();
  EXPECT_EQ(InfoText(p->RecordCountButton()), "Žiadne záznamy");

  // The owner puts the first caption back on every refresh: it is measured
  // once when it comes back and not again while it stays.
  const Integer measured = ZtInfoPanelMeasureCount();
  for (int i = 0; i < 50; ++i) p->InitRecordCountButtonCaption();
  // The caption was "Žiadne záznamy", so the first of the 50 calls changes it and measures once;
  // the other 49 find it unchanged.
  EXPECT_EQ(ZtInfoPanelMeasureCount(), measured + 1);
  EXPECT_EQ(p->RecordCountButton()->Width(), narrow);
  counts.Count = 500;
  p->UpdateRecordCount();
  EXPECT_EQ(ZtInfoPanelMeasureCount(), measured + 2) << "a new caption is measured";
  EXPECT_EQ(p->RecordCountButton()->Width(), ZtInfoPanelMeasureText(u"Záznam: 12 z 500") + 23);
  // A larger default font: the same caption is measured again and the
  // button grows with it; the old font back, the old width back.
  const vcl::TFontData font = vcl::DefaultFontData();
  const Integer normal = p->RecordCountButton()->Width();
  vcl::TFontData large = font;
  // Doubling keeps the sign of Height, so the larger font is given in the same kind of measure as
  // the normal one.
  large.Height = font.Height * 2;
  vcl::SetDefaultFontData(large);
  p->UpdateRecordCount();
  const Integer wide = p->RecordCountButton()->Width();
  // The default font is shared beyond this panel, so it is put back before anything is checked.
  // The wide width was read before that, and the next update measures with the normal font again.
  vcl::SetDefaultFontData(font);
  EXPECT_GT(wide, normal) << "the width of the larger font";
  p->UpdateRecordCount();
  EXPECT_EQ(p->RecordCountButton()->Width(), normal);
  counts.Count = 0;
  p->UpdateRecordCount();

  p->SetMultiSelect(true);
  p->SetSelectedCount(2);
  EXPECT_EQ(f.Order(), "button space selected");

  // Paging over: the summary comes back with the next selected part.
  counts.Paging = false;
  p->SetSelectedCount(0);
  p->SetAllCount(50);
  EXPECT_EQ(f.Order(), "button") << "not by the total alone";
  p->SetSelectedCount(4);
  EXPECT_EQ(f.Order(), "summary space selected");
}

// The framework DB grid feeds its bound panel: position and total follow
// the record, the marked count the selection; a panel freed first leaves
// the grid unbound.
TEST(ZtInfoGridPanel, TheGridFeedsItsBoundPanel) {
  TInfoPanelFixture f;
  auto data = std::make_unique<TZtMemoryDataset>();
  data->FieldDefs()->Add(u"CISLO", vcl::ftInteger);
  data->Open();
  for (Integer i = 1; i <= 40; ++i) data->AppendRecord({rtl::Variant(i)});
  data->First();
  vcl::TDataSource source;
  source.SetDataSet(data.get());
  auto* grid = new TZtDBGrid(f.Form);
  grid->SetParent(f.Form);
  grid->SetBounds(0, 0, 300, 40);
  grid->SetDataSource(&source);
  grid->SetMultiSelect(true);
  // The grid already has multi selection when the panel is bound, so the panel must take over that
  // state at binding and not only on a later change.
  grid->SetInfoGridPanel(f.Panel);
  vcl::Application->ProcessMessages();
  EXPECT_TRUE(f.Panel->MultiSelect());
  EXPECT_EQ(InfoText(f.Panel->ActualLabel()), "1 ");
  EXPECT_EQ(InfoText(f.Panel->AllLabel()), "40 ");

  // From record 1, six steps on is record 7.
  data->MoveBy(6);
  vcl::Application->ProcessMessages();
  EXPECT_EQ(InfoText(f.Panel->ActualLabel()), "7 ");
  // Each Insert marks the current record and moves one down: records 7 and 8 end up marked and the
  // position is 9, which the three checks below read.
  for (Word key : {vcl::VK_INSERT, vcl::VK_INSERT}) grid->KeyDown(key, {});
  EXPECT_EQ(f.Panel->SelectedCount(), 2);
  EXPECT_EQ(InfoText(f.Panel->SelectedLabel()), "2 ");
  EXPECT_EQ(InfoText(f.Panel->ActualLabel()), "9 ");
  grid->SetMultiSelect(false);
  EXPECT_FALSE(f.Panel->MultiSelect());
  EXPECT_FALSE(f.Panel->SelectedPanel()->Visible());

  // A grid freed first leaves the panel asking nobody; a panel freed first
  // leaves the grid unbound.
  grid->SetMultiSelect(true);
  rtl::FreeObject(grid);
  // The panel outlives this grid, so the handlers the grid had set must be gone before SetAllCount
  // runs, or the panel would call into a freed object.
  EXPECT_FALSE(f.Panel->OnRecordCount);
  f.Panel->SetAllCount(3);
  auto* second = new TZtDBGrid(f.Form);
  second->SetParent(f.Form);
  second->SetDataSource(&source);
  second->SetInfoGridPanel(f.Panel);
  rtl::FreeObject(f.Panel);
  // The fixture must not keep a pointer to the freed panel.
  f.Panel = nullptr;
  EXPECT_EQ(second->InfoGridPanel(), nullptr);
  // There is no expectation after this: moving the record and invalidating the grid must simply
  // run without reaching for the freed panel.
  data->Next();
  second->Invalidate();
}

}  // namespace
