// The styled DB grid: record-state colours by focus, selection and current
// record (as a table and as painted), cell-parameter handlers and the
// highlight they cannot recolour, the multi-selection switch outside the
// base options, Ctrl+click, the wheel, the popup menu over titles, Locate
// with a target row, the suppressed indicator, the styled indicator
// glyphs, the traces of the grid's messages and the grid in a component
// stream.
#include "zt/zcl/uZCLDBGrid.h"

#include <gtest/gtest.h>

#include "platform/classes/ClassesFiler.h"
#include "platform/classes/ClassesFilerText.h"
#include "platform/classes/ClassesFilerTestSupport.h"
#include "platform/db/DbTestSupport.h"
#include "platform/rtl/RtlClasses.h"
#include "platform/vcl/VclStdCtrls.h"
#include "platform/vcl/VclMessages.h"
#include "platform/styles/StyleServices.h"
#include "zt/zcl/ZclControlsTestSupport.h"
#include "zt/zcl/uImageListACe.h"
#include "zt/zcl/uZCLImageList.h"
#include "zt/zcl/uZCLScrollingStyleHook.h"
#include "zt/zrl/iZRLMonitor.h"
#include "zt/zrl/iZRLSystem.h"
#include "zt/zrl/uZRLLogs.h"
#include "zt/zrl/uZRLSpecialLogs.h"

namespace {

using namespace zcltest;
using zt::TZCLDBGrid;

// Seven distinct colours per table: background entry n is 0x0000n0 + n,
// font entry n is 0x00n000 + n.
const char16_t* const kZclGridEntries[7] = {
    u"ActiveSelectedRecordHavingFocus",    u"InactiveSelectedRecordHavingFocus", u"ActiveRecordHavingFocus",
    u"InactiveSelectedRecordWithoutFocus", u"InactiveRecordHavingFocus",         u"ActiveSelectedRecordWithoutFocus",
    u"ActiveRecordWithoutFocus"};
vcl::TColor ZclGridBack(Integer n) { return vcl::TColor(0x10 * n + n); }
vcl::TColor ZclGridFont(Integer n) { return vcl::TColor(0x1000 * n + n); }

// A grid whose load a test can finish.
struct TZclLoadableGrid : TZCLDBGrid {
  using TZCLDBGrid::TZCLDBGrid;
  void Load() { Loaded(); }
};

// A grid that reports selected rows to its indicator, as the product grid
// does.
struct TZclIndicatingGrid : TZCLDBGrid {
  using TZCLDBGrid::TZCLDBGrid;
  void GetRowIndicator(Integer row, const TRect&, Integer& kind) override {
    const Integer record = row - TitleOffset();
    const Integer saved = DataLink()->ActiveRecord();
    DataLink()->SetActiveRecord(record);
    const bool selected = ActiveRowSelected();
    DataLink()->SetActiveRecord(saved);
    kind = record == saved ? (selected ? 4 : 0) : (selected ? 3 : -1);
  }
};

class ZCLDBGrid : public TControlsFixture {
 protected:
  void SetUp() override {
    TControlsFixture::SetUp();
    for (Integer n = 1; n <= 7; ++n) {
      Styles->Colors[u"qcl_" + String(kZclGridEntries[n - 1]) + u"Back"] = ZclGridBack(n);
      Styles->Colors[u"qcl_" + String(kZclGridEntries[n - 1]) + u"Font"] = ZclGridFont(n);
    }
    for (const char16_t* name : {u"qcl_GridLineColor", u"qcl_GridBackgroundColor", u"qcl_GridFixedBorderColor",
                                 u"qcl_GridFixedColor", u"qcl_StyleFontColor", u"qcl_SortingColumnTitleBack",
                                 u"qcl_SortingColumnTitleFont", u"qcl_ActiveFrameAroundRecordHavingFocus",
                                 u"qcl_InactiveFrameAroundRecordHavingFocus"})
      Styles->Colors[name] = 0x808080;
    Data = vcltest::MakeNumbered(40);
    Source.SetDataSet(Data.get());
    Edit = Add<vcl::TEdit>(Form.get(), 10, 270, 100, 20);
    Grid = Add<TZCLDBGrid>(Form.get(), 0, 0, 380, 260);
    Grid->SetDataSource(&Source);
    Form->Show();
    vcl::Application->ProcessMessages();
  }
  void TearDown() override {
    Form.reset();
    TControlsFixture::TearDown();
  }
  // Under the custom style, in place of the plain grid: a grid that
  // indicates its selected rows, record 2 selected, record 1 current, the
  // grid focused.
  TZclIndicatingGrid* StyledGridWithRecordTwoSelected() {
    UseCustomStyle();
    Grid->SetVisible(false);
    auto* g = Add<TZclIndicatingGrid>(Form.get(), 0, 0, 380, 260);
    g->SetDataSource(&Source);
    g->SetMultiSelect(true);
    Data->MoveBy(1);
    g->SelectedRows()->SetCurrentRowSelected(true);
    Data->First();
    g->SetFocus();
    vcl::Application->ProcessMessages();
    return g;
  }
  // The painted colour inside data row `row` (0 = first data row), past the
  // indicator and the edge strip.
  vcl::TColorRef RowColor(Integer row) {
    const TRect r = Grid->CellRect(2, row + Grid->TitleOffset());
    TPaintRecord paint(Grid);
    return paint.Pixel(r.Right - 4, r.Top + 2);
  }
  std::unique_ptr<vcltest::TRefDataSet> Data;
  vcl::TDataSource Source;
  vcl::TEdit* Edit = nullptr;
  TZCLDBGrid* Grid = nullptr;
};

TEST_F(ZCLDBGrid, RecordStateColoursFollowTheTableOfFocusSelectionAndCurrentRecord) {
  struct Case {
    bool focused, selected, current, greyed, styled;
    Integer back, font;
  } cases[] = {
      {true, true, true, false, false, 1, 1},   {true, true, false, false, false, 4, 2},
      {true, true, false, false, true, 2, 2},   {true, false, true, false, false, 3, 3},
      {true, false, false, false, false, 5, 5}, {true, false, false, true, false, 4, 4},
      {true, false, false, true, true, 5, 5},   {false, true, true, false, false, 6, 6},
      {false, true, false, false, false, 4, 4}, {false, false, true, false, false, 7, 7},
      {false, false, false, false, false, 5, 5}, {false, false, false, true, false, 4, 4},
  };
  Grid->Cell()->InitColors();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "focused " << c.focused << " selected " << c.selected << " current "
                                    << c.current << " greyed " << c.greyed << " styled " << c.styled);
    vcl::TStyleManager::Reset();
    if (c.styled) UseCustomStyle();
    if (c.focused)
      Grid->SetFocus();
    else
      Edit->SetFocus();
    Grid->SetGreyIfReadOnly(c.greyed);
    Grid->SetReadOnly(c.greyed);
    EXPECT_EQ(Grid->Cell()->GetHighlightBackgroundColor(c.current, c.selected), ZclGridBack(c.back));
    EXPECT_EQ(Grid->Cell()->GetHighlightFontColor(c.current, c.selected), ZclGridFont(c.font));
  }
}

// Another style's colours (a switch of style or of its colour variant)
// show on the next paint: the record-state tables are not kept from the
// first paint.
TEST_F(ZCLDBGrid, PaintedRowsFollowAChangeOfTheStylesColours) {
  Grid->SetFocus();
  vcl::Application->ProcessMessages();
  EXPECT_EQ(RowColor(0), vcl::ColorToRGB(ZclGridBack(3))) << "current, focused";
  EXPECT_EQ(RowColor(1), vcl::ColorToRGB(ZclGridBack(5))) << "neither, focused";
  for (Integer n = 1; n <= 7; ++n) Styles->Colors[u"qcl_" + String(kZclGridEntries[n - 1]) + u"Back"] = 0x40404 * n;
  Grid->Invalidate();
  EXPECT_EQ(RowColor(0), vcl::ColorToRGB(0x40404 * 3)) << "current, focused";
  EXPECT_EQ(RowColor(1), vcl::ColorToRGB(0x40404 * 5)) << "neither, focused";
}

TEST_F(ZCLDBGrid, PaintedRowsTakeTheirRecordStateAndFollowTheFocus) {
  Grid->SetMultiSelect(true);
  Data->RecNo();
  Grid->SelectedRows()->SetCurrentRowSelected(true);  // record 1, current
  Data->MoveBy(2);
  Grid->SelectedRows()->SetCurrentRowSelected(true);  // record 3
  Data->First();
  Grid->SetFocus();
  vcl::Application->ProcessMessages();
  EXPECT_EQ(RowColor(0), vcl::ColorToRGB(ZclGridBack(1))) << "current and selected, focused";
  EXPECT_EQ(RowColor(1), vcl::ColorToRGB(ZclGridBack(5))) << "neither, focused";
  EXPECT_EQ(RowColor(2), vcl::ColorToRGB(ZclGridBack(4))) << "selected, focused, system style";
  Edit->SetFocus();
  vcl::Application->ProcessMessages();
  EXPECT_EQ(RowColor(0), vcl::ColorToRGB(ZclGridBack(6))) << "current and selected, unfocused";
  EXPECT_EQ(RowColor(2), vcl::ColorToRGB(ZclGridBack(4))) << "selected, unfocused";
  EXPECT_EQ(Grid->SelCount(), 2);
}

struct TZclGridCellParams : rtl::TObject {
  Integer Calls = 0;
  void Params(rtl::TObject*, vcl::TField*, vcl::TFont* font, vcl::TColor& background, bool) {
    ++Calls;
    background = vcl::clRed;
    font->SetColor(vcl::clLime);
  }
};

TEST_F(ZCLDBGrid, CellHandlersColourOrdinaryCellsButNotHighlightedOnesUnlessAllowed) {
  TZclGridCellParams handler;
  Grid->OnGetCellParams = rtl::MethodOf<&TZclGridCellParams::Params>(&handler);
  Grid->SetFocus();
  vcl::Application->ProcessMessages();
  EXPECT_EQ(RowColor(1), vcl::ColorToRGB(vcl::clRed)) << "an ordinary row";
  EXPECT_EQ(RowColor(0), vcl::ColorToRGB(ZclGridBack(3))) << "the current row keeps its highlight";
  EXPECT_GT(handler.Calls, 0);
  Grid->SetIgnoreRestoreHighlightColor(true);
  EXPECT_EQ(RowColor(0), vcl::ColorToRGB(vcl::clRed)) << "allowed to recolour the highlight";
}

TEST_F(ZCLDBGrid, MultiSelectLivesOutsideTheBaseOptions) {
  using zt::TDBGridOptions;
  Grid->SetDBOptions(TDBGridOptions{zt::dgMultiSelect, zt::dgTitles});
  EXPECT_TRUE(Grid->MultiSelect());
  EXPECT_EQ(Grid->zt::TZVclCustomDBGrid::DBOptions(), TDBGridOptions{zt::dgTitles});
  EXPECT_EQ(Grid->DBOptions(), (TDBGridOptions{zt::dgMultiSelect, zt::dgTitles}));

  Grid->SelectedRows()->SetCurrentRowSelected(true);
  EXPECT_EQ(Grid->SelCount(), 1);
  Grid->SetMultiSelect(false);
  EXPECT_EQ(Grid->SelectedRows()->Count(), 0) << "switching off clears the selection";
  EXPECT_EQ(Grid->SelCount(), 0);

  TZCLDBGrid fresh(nullptr);
  EXPECT_TRUE(fresh.DBOptions().Contains(zt::dgRowSelect));
  EXPECT_TRUE(fresh.DBOptions().Contains(zt::dgAlwaysShowSelection));
  EXPECT_FALSE(fresh.DBOptions().Contains(zt::dgEditing));
  EXPECT_FALSE(fresh.MultiSelect());
}

TEST_F(ZCLDBGrid, CtrlClickTogglesTheClickedRecord) {
  Grid->SetMultiSelect(true);
  Grid->SetFocus();
  const TRect r = Grid->CellRect(2, 3);  // the third record
  const auto click = [&](bool ctrl) {
    const vcl::WPARAM keys = vcl::MK_LBUTTON | (ctrl ? vcl::MK_CONTROL : 0);
    const vcl::LPARAM at = vcl::MakeLParam(Word(r.Left + 5), Word(r.Top + 5));
    Grid->Perform(vcl::WM_LBUTTONDOWN, keys, at);
    Grid->Perform(vcl::WM_LBUTTONUP, keys & ~vcl::WPARAM(vcl::MK_LBUTTON), at);
  };
  click(true);
  EXPECT_EQ(Data->RecNo(), 3);
  EXPECT_EQ(Grid->SelCount(), 1);
  EXPECT_EQ(Grid->PressedCol(), Grid->Columns()->GetColumn(1));
  click(true);
  EXPECT_EQ(Grid->SelCount(), 0) << "a second Ctrl+click unmarks it";
  click(false);
  EXPECT_EQ(Grid->SelCount(), 0) << "a plain click marks nothing";
}

TEST_F(ZCLDBGrid, TheWheelMovesOneRowOrWithCtrlOneColumnOnlyInTheActiveWindow) {
  Grid->SetFocus();
  const auto wheel = [&](Integer delta, bool ctrl) {
    return Grid->Perform(vcl::WM_MOUSEWHEEL,
                         vcl::WPARAM((vcl::Cardinal(Word(SmallInt(delta))) << 16) | (ctrl ? vcl::MK_CONTROL : 0)),
                         0);
  };
  wheel(-120, false);
  EXPECT_EQ(Data->RecNo(), 2);
  wheel(-120, false);
  wheel(120, false);
  EXPECT_EQ(Data->RecNo(), 2) << "one record per notch";
  const Integer left = Grid->LeftCol();
  ASSERT_EQ(left, Grid->FixedCols());
  wheel(120, true);
  EXPECT_EQ(Grid->LeftCol(), left) << "nothing left of the first column";
  EXPECT_EQ(Data->RecNo(), 2) << "the Ctrl notch is dropped";

  auto other = Make<vcl::TForm>(nullptr);
  other->SetBounds(500, 0, 100, 100);
  other->Show();
  vcl::Application->ProcessMessages();
  wheel(-120, false);
  EXPECT_EQ(Data->RecNo(), 2) << "a grid outside the active window ignores the wheel";
}

struct TZclGridPopupLog : rtl::TObject {
  Integer Asked = 0;
  void Popup(rtl::TObject*, TPoint, bool& handled) {
    ++Asked;
    handled = true;
  }
};

TEST_F(ZCLDBGrid, NoPopupMenuOverTitleButtons) {
  TZclGridPopupLog log;
  Grid->OnContextPopup = rtl::MethodOf<&TZclGridPopupLog::Popup>(&log);
  const auto rightClick = [&](Integer col, Integer row) {
    const TRect r = Grid->CellRect(col, row);
    const TPoint p = Grid->ClientToScreen(TPoint(r.Left + 5, r.Top + 5));
    Grid->Perform(vcl::WM_CONTEXTMENU, vcl::WPARAM(Grid->Handle()), vcl::MakeLParam(Word(p.X), Word(p.Y)));
  };
  rightClick(1, 0);
  EXPECT_EQ(log.Asked, 1) << "titles that are no buttons offer the menu";
  Grid->SetTitleButtons(true);
  rightClick(1, 0);
  EXPECT_EQ(log.Asked, 1) << "a title button offers no menu";
  rightClick(1, 2);
  EXPECT_EQ(log.Asked, 2) << "a data cell does";
  Grid->Perform(vcl::WM_CONTEXTMENU, vcl::WPARAM(Grid->Handle()), vcl::MakeLParam(Word(0xFFFF), Word(0xFFFF)));
  EXPECT_EQ(log.Asked, 3) << "so does the keyboard's menu key";
}

TEST_F(ZCLDBGrid, LocateBringsAFoundRecordUpToTheTargetRow) {
  const Integer visible = Grid->VisibleRowCount();
  ASSERT_GE(visible, 8);
  // Found on visible row 8: moved up to row 3.
  EXPECT_TRUE(Grid->Locate(u"ID", rtl::Variant(8), 3));
  EXPECT_EQ(Data->RecNo(), 8);
  EXPECT_EQ(Grid->Row() - Grid->TitleOffset(), 2) << "the third visible row";
  // Found on a row above the target: stays.
  Data->First();
  EXPECT_TRUE(Grid->Locate(u"ID", rtl::Variant(2), 3));
  EXPECT_EQ(Grid->Row() - Grid->TitleOffset(), 1);
  // The last record cannot come up.
  EXPECT_TRUE(Grid->Locate(u"ID", rtl::Variant(40), 3));
  EXPECT_EQ(Grid->Row() - Grid->TitleOffset(), visible - 1);
  EXPECT_FALSE(Grid->Locate(u"ID", rtl::Variant(4000), 3));
  TZCLDBGrid unbound(nullptr);
  EXPECT_FALSE(unbound.Locate(u"ID", rtl::Variant(1), 1));
}

TEST_F(ZCLDBGrid, MinimumRowHeightsEdgeStripsAndTheSuppressedIndicator) {
  EXPECT_GE(Grid->GetRowHeights(0), 30);
  EXPECT_GE(Grid->GetRowHeights(1), 25);
  EXPECT_EQ(Grid->EdgeHorizontal(), 5);
  EXPECT_EQ(Grid->EdgeVertical(), 0);
  EXPECT_EQ(Grid->FixedRowsHeight(), Grid->CellRect(0, 1).Top);
  EXPECT_EQ(Grid->GetColumnAt(0), nullptr) << "the indicator";
  EXPECT_EQ(Grid->GetColumnAt(1), Grid->Columns()->GetColumn(0));
  EXPECT_EQ(Grid->GetColumnAt(4), nullptr);
  // The rows' height, the title two pixels higher.
  Grid->SetRowsHeight(40);
  EXPECT_EQ(Grid->RowsHeight(), 40);
  EXPECT_EQ(Grid->GetRowHeights(1), 40);
  EXPECT_EQ(Grid->GetRowHeights(0), 42);

  auto* loaded = Add<TZclLoadableGrid>(Form.get(), 0, 0, 200, 100);
  loaded->SetDataSource(&Source);
  loaded->SetSuppressIndicatorColumn(true);
  EXPECT_TRUE(loaded->DBOptions().Contains(zt::dgIndicator)) << "only a load applies it";
  loaded->Load();
  EXPECT_FALSE(loaded->DBOptions().Contains(zt::dgIndicator));
  EXPECT_EQ(loaded->GetColumnAt(0), loaded->Columns()->GetColumn(0));
}

TEST_F(ZCLDBGrid, UnderAStyleSelectedRowsShowTheCheckGlyphs) {
  TZclIndicatingGrid* g = StyledGridWithRecordTwoSelected();
  const auto glyphField = [&](Integer row) {
    const TRect r = g->CellRect(0, row + g->TitleOffset());
    TPaintRecord paint(g);
    // The glyph's field is 9 x 7 centred; its bottom-left pixel is free of
    // the mark.
    return paint.Pixel(r.Left + (r.Width() - 9) / 2, r.Top + (r.Height() - 7) / 2 + 6);
  };
  EXPECT_EQ(glyphField(1), vcl::RGB(0xFC, 0xDB, 0xE1)) << "glyph 1: selected, not current, focused";
  EXPECT_NE(glyphField(0), vcl::RGB(0xF7, 0xA4, 0xB4)) << "the current record that is not selected";
  Edit->SetFocus();
  vcl::Application->ProcessMessages();
  EXPECT_EQ(glyphField(1), vcl::RGB(0xD1, 0xD1, 0xD1)) << "glyph 3: not focused";
  // The current record selected too keeps the arrow, white on its dark
  // row, which the current row's images would not show on.
  g->SelectedRows()->SetCurrentRowSelected(true);  // record 1
  g->SetFocus();
  vcl::Application->ProcessMessages();
  const TRect r = g->CellRect(0, g->TitleOffset());
  TPaintRecord paint(g);
  EXPECT_EQ(paint.Pixel((r.Left + r.Right) / 2 - 2, (r.Top + r.Bottom) / 2), vcl::ColorToRGB(vcl::clWhite));
  EXPECT_NE(glyphField(0), vcl::RGB(0xF7, 0xA4, 0xB4)) << "no check glyph on the current row";
}

// Each paint takes the indicator images from the list "GridIndicators" as
// the registry holds it then: a list registered again in other colours
// shows on the next paint.
TEST_F(ZCLDBGrid, UnderAStyleEachPaintTakesTheIndicatorImagesRegisteredThen) {
  IPtr<zt::TZtImageListACe> registry(rtl::NewObject<zt::TZtImageListACe>());
  ASSERT_TRUE(registry->Init(nullptr));
  TTopService lists(zt::IZtImageListACe::IID, static_cast<zt::IZtImageListACe*>(registry.get()));
  TZclIndicatingGrid* g = StyledGridWithRecordTwoSelected();
  const TRect r = g->CellRect(0, 1 + g->TitleOffset());
  for (const vcl::TColor colour : {vcl::clRed, vcl::clBlue}) {
    auto* images = new zt::TZCLImageList(9, 7, nullptr);
    vcl::TBitmap picture(9, 7);
    picture.Canvas()->Brush()->SetColor(colour);
    picture.Canvas()->FillRect(TRect(0, 0, 9, 7));
    for (Integer i = 0; i < 4; ++i) images->AddMasked(&picture, vcl::clFuchsia);
    registry->DeleteImageList(u"GridIndicators");
    registry->RegisterImageList(u"GridIndicators", images, 1, vcl::clFuchsia);
    TPaintRecord paint(g);
    EXPECT_EQ(paint.Pixel((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2), vcl::ColorToRGB(colour));
  }
}

// Reports the first data column as sorted upwards.
struct TZclSortedFirstGrid : TZCLDBGrid {
  using TZCLDBGrid::TZCLDBGrid;
  void GetBtnParams(zt::TColumn* column, vcl::TFont*, vcl::TColor&, zt::TSortMarker& marker, bool) override {
    if (column && column->Index() == 0) marker = zt::smUp;
  }
};

// Under a style the sorted column's title, the edge strips and the area
// below the last row of a greyed read-only grid take their named colours.
TEST_F(ZCLDBGrid, UnderAStyleTitlesStripsAndTheEmptyAreaTakeTheirNamedColours) {
  Styles->Colors[u"qcl_SortingColumnTitleBack"] = 0x204060;
  Styles->Colors[u"qcl_BlankColor"] = 0xF0E0D0;
  auto few = vcltest::MakeNumbered(3);
  vcl::TDataSource fewSource;
  fewSource.SetDataSet(few.get());
  Grid->SetVisible(false);
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "styled" : "system");
    vcl::TStyleManager::Reset();
    if (styled) UseCustomStyle();
    auto* g = Add<TZclSortedFirstGrid>(Form.get(), 0, 0, 380, 260);
    g->SetDataSource(&fewSource);
    g->SetGreyIfReadOnly(true);
    g->SetReadOnly(true);
    vcl::Application->ProcessMessages();
    TPaintRecord paint(g);
    const TRect sorted = g->CellRect(1, 0), plain = g->CellRect(2, 0), row = g->CellRect(2, g->TitleOffset());
    const TRect last = g->CellRect(2, g->TitleOffset() + 2);
    const vcl::TColorRef below = paint.Pixel(row.Left + 20, last.Bottom + 20);
    if (styled) {
      EXPECT_EQ(paint.Pixel(sorted.Right - 3, sorted.Top + 3), vcl::ColorToRGB(0x204060)) << "the sorted title";
      EXPECT_EQ(paint.Pixel(plain.Right - 3, plain.Top + 3), vcl::ColorToRGB(0xF0E0D0)) << "another title";
      EXPECT_EQ(paint.Pixel(2, (row.Top + row.Bottom) / 2), vcl::ColorToRGB(0xF0E0D0)) << "the left edge strip";
      EXPECT_EQ(below, vcl::ColorToRGB(ZclGridBack(4))) << "the greyed grid's empty area";
    } else {
      EXPECT_NE(below, vcl::ColorToRGB(ZclGridBack(4))) << "the platform's empty area";
    }
    g->SetVisible(false);
  }
}

// The grids' scrolling style hook draws the styled grid's bars too.
TEST_F(ZCLDBGrid, TheGridsScrollingStyleHookIsItsHook) {
  const vcl::TStyleHookClass hook = vcl::StyleHookClass<zt::TZCLScrollingStyleHook>(u"TZCLScrollingStyleHook");
  zt::InitializeZCLScrollingStyleHook();
  EXPECT_EQ(vcl::TStyleManager::HookClassFor(TZCLDBGrid::StaticClass()), hook);
  zt::FinalizeZCLScrollingStyleHook();
}

// The grid's own properties go through a component stream: values at their
// declared defaults are left out, the others read back, and a suppressed
// indicator is gone once the grid is loaded.
TEST_F(ZCLDBGrid, ItsPropertiesGoThroughAComponentStream) {
  if (!vcl::GetClass(u"TForm")) vcl::RegisterClass(vcl::TForm::StaticClass());
  TOwned<vcl::TForm> form = Make<vcl::TForm>(nullptr);
  form->SetName(u"Frm");
  form->SetBounds(0, 0, 400, 300);
  // Owned by the streamed form, as a designer would place them.
  const auto place = [&](const char16_t* name, Integer top) {
    auto* grid = new TZCLDBGrid(form.get());
    grid->SetName(name);
    grid->SetBounds(0, top, 200, 100);
    grid->SetParent(form.get());
    return grid;
  };
  TZCLDBGrid* plain = place(u"Plain", 0);
  TZCLDBGrid* g = place(u"Db", 120);
  g->SetMultiSelect(true);
  g->SetTitleButtons(true);
  g->SetSuppressIndicatorColumn(true);
  g->SetScrollBars(zt::ssBoth);
  g->SetGridBorderStyle(vcl::bsSingle);
  g->SetRowsHeight(31);
  ASSERT_TRUE(g->DBOptions().Contains(zt::dgIndicator));

  rtl::TMemoryStream stream;
  vcl::WriteComponentToStream(&stream, form.get());
  const std::string written = filertest::ComponentText(stream);
  const size_t db = written.find("object Db: TZCLDBGrid");
  ASSERT_NE(db, std::string::npos) << written;
  const std::string plainText = written.substr(0, db), dbText = written.substr(db);
  for (const char* defaulted : {"MultiSelect", "TitleButtons", "SuppressIndicatorColumn", "ScrollBars", "BorderStyle",
                                "FixedCols"})
    EXPECT_EQ(plainText.find(defaulted), std::string::npos) << defaulted << "\n" << written;
  for (const char* line : {"MultiSelect = True", "TitleButtons = True", "SuppressIndicatorColumn = True",
                           "ScrollBars = ssBoth", "BorderStyle = bsSingle", "RowsHeight = 31", "dgMultiSelect"})
    EXPECT_NE(dbText.find(line), std::string::npos) << line << "\n" << written;

  TOwned<vcl::TForm> back = Make<vcl::TForm>(nullptr);
  stream.SetPosition(0);
  vcl::ReadComponentIntoRoot(&stream, back.get());
  auto* read = dynamic_cast<TZCLDBGrid*>(back->FindComponent(u"Db"));
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(read->MultiSelect());
  EXPECT_TRUE(read->TitleButtons());
  EXPECT_TRUE(read->SuppressIndicatorColumn());
  EXPECT_FALSE(read->DBOptions().Contains(zt::dgIndicator)) << "no indicator after loading";
  EXPECT_EQ(read->ScrollBars(), zt::ssBoth);
  EXPECT_EQ(read->BorderStyle(), vcl::bsSingle);
  // (RowsHeight is read too, but the layout after loading measures the rows
  // again, as it does after every change of the font.)
  auto* readPlain = dynamic_cast<TZCLDBGrid*>(back->FindComponent(u"Plain"));
  ASSERT_NE(readPlain, nullptr);
  EXPECT_EQ(readPlain->DBOptions(), plain->DBOptions());
  EXPECT_TRUE(readPlain->DBOptions().Contains(zt::dgIndicator));
}

struct TZclGridFailingKey : rtl::TObject {
  void KeyDown(rtl::TObject*, Word&, vcl::TShiftState) { throw rtl::Exception(u"klávesa zlyhala"); }
};

// While the log "GridPaintMsg" is active every message is traced before
// and after with a running number; a paint is traced once more inside it
// with the number grown by 100001, and a failure is logged and passed on.
TEST_F(ZCLDBGrid, MessagesAndPaintsAreTracedWhileTheLogIsActive) {
  Grid->SetName(u"Mriezka");
  zt::TZtMonitor* monitor = zt::ZtMonitorList()->Get();
  const auto captured = [] { return zt::ZtMonitorList()->Summary(zt::ZRLSystem::GetCurrentThreadId()); };
  monitor->Clear();
  Grid->Perform(vcl::WM_NULL, 0, 0);
  EXPECT_EQ(captured().find(u"TZCLDBGrid."), String::npos) << "nothing while the log is off";

  struct TRestore {
    bool Enabled = zt::LogGridPaintMsg->GetEnabled();
    zt::TZtLogLevel Level = zt::LogGridPaintMsg->GetLevel();
    zt::TZtLogTargets Targets = zt::LogGridPaintMsg->Targets();
    ~TRestore() {
      zt::LogGridPaintMsg->SetEnabled(Enabled);
      zt::LogGridPaintMsg->SetLevel(Level);
      zt::LogGridPaintMsg->SetTargets(Targets);
    }
  } restore;
  zt::LogGridPaintMsg->SetEnabled(true);
  zt::LogGridPaintMsg->SetLevel(zt::logDebug);
  zt::LogGridPaintMsg->SetTargets(zt::ZtLogTarget(zt::ltMemory));
  // The number after a prefix in the log, -1 when the prefix is missing.
  const auto numberAfter = [](const String& log, StringView prefix, size_t from = 0) -> Integer {
    const size_t at = log.find(prefix, from);
    if (at == String::npos) return -1;
    Integer n = 0;
    for (size_t i = at + prefix.size(); i < log.size() && log[i] >= u'0' && log[i] <= u'9'; ++i)
      n = n * 10 + Integer(log[i] - u'0');
    return n;
  };

  monitor->Clear();
  Grid->Perform(vcl::WM_NULL, 0, 0);
  Grid->Perform(vcl::WM_NULL, 0, 0);
  String log = captured();
  const Integer first = numberAfter(log, u"TZCLDBGrid.WndProc_Before:Mriezka_");
  ASSERT_GE(first, 0) << rtl::StringToUtf8(log);
  EXPECT_EQ(numberAfter(log, u"TZCLDBGrid.WndProc_After :Mriezka_"), first);
  EXPECT_EQ(numberAfter(log, u"TZCLDBGrid.WndProc_Before:Mriezka_", log.find(u"WndProc_After")), first + 1)
      << "the next message takes the next number";

  monitor->Clear();
  vcl::RedrawWindow(Grid->Handle(), nullptr, vcl::RDW_INVALIDATE | vcl::RDW_UPDATENOW);
  log = captured();
  const size_t paintAt = log.find(u"TZCLDBGrid.WMPaint_Before:Mriezka_");
  ASSERT_NE(paintAt, String::npos) << rtl::StringToUtf8(log);
  const Integer inner = numberAfter(log, u"TZCLDBGrid.WMPaint_Before:Mriezka_");
  const String outer = rtl::IntToStr(inner - 100001);
  const size_t before = log.find(u"TZCLDBGrid.WndProc_Before:Mriezka_" + outer);
  const size_t innerAfter = log.find(u"TZCLDBGrid.WMPaint_After :Mriezka_" + rtl::IntToStr(inner));
  const size_t after = log.find(u"TZCLDBGrid.WndProc_After :Mriezka_" + outer);
  ASSERT_NE(before, String::npos) << "the paint is a message too\n" << rtl::StringToUtf8(log);
  EXPECT_LT(before, paintAt);
  ASSERT_NE(innerAfter, String::npos) << rtl::StringToUtf8(log);
  ASSERT_NE(after, String::npos) << rtl::StringToUtf8(log);
  EXPECT_LT(innerAfter, after);

  TZclGridFailingKey failing;
  Grid->OnKeyDown = rtl::MethodOf<&TZclGridFailingKey::KeyDown>(&failing);
  monitor->Clear();
  EXPECT_THROW(Grid->Perform(vcl::WM_KEYDOWN, vcl::VK_DOWN, 0), rtl::Exception);
  Grid->OnKeyDown = nullptr;
  log = captured();
  EXPECT_NE(log.find(u"TZCLDBGrid.WndProc.ExceptMessage:"), String::npos) << rtl::StringToUtf8(log);
  EXPECT_NE(log.find(u"TZCLDBGrid.WndProc.Exception:"), String::npos);
  EXPECT_NE(log.find(u"klávesa zlyhala"), String::npos);
  EXPECT_EQ(log.find(u"TZCLDBGrid.WndProc_After"), String::npos) << "no after line for a failed message";
}

// The current row's arrow stands out from the row's colour under a style:
// white on the dark current-row colour, the style's text colour on a
// light one (two grids: the colours are read once per grid).
TEST_F(ZCLDBGrid, UnderAStyleTheCurrentRowsArrowShowsAgainstItsColour) {
  UseCustomStyle();
  Grid->SetVisible(false);
  for (const bool light : {false, true}) {
    SCOPED_TRACE(light ? "light current row" : "dark current row");
    if (light) Styles->Colors[u"qcl_ActiveRecordHavingFocusBack"] = vcl::RGB(0xF0, 0xF0, 0xE0);
    auto* g = Add<TZCLDBGrid>(Form.get(), 0, 0, 380, 260);
    g->SetDataSource(&Source);
    Data->First();
    g->SetFocus();
    vcl::Application->ProcessMessages();
    const TRect r = g->CellRect(0, g->TitleOffset());
    TPaintRecord paint(g);
    // The arrow is 4 pixels wide and 7 high, centred: its left column
    // runs through the middle row, its tip is one pixel.
    const Integer left = (r.Left + r.Right) / 2 - 2, middle = (r.Top + r.Bottom) / 2;
    const vcl::TColorRef back = paint.Pixel(left, r.Top + 1);
    EXPECT_EQ(back, vcl::ColorToRGB(light ? vcl::RGB(0xF0, 0xF0, 0xE0) : ZclGridBack(3)));
    const vcl::TColorRef ink = light ? vcl::TColorRef(0x808080) : vcl::ColorToRGB(vcl::clWhite);
    for (Integer y = middle - 3; y <= middle + 3; ++y) EXPECT_EQ(paint.Pixel(left, y), ink) << "y " << y;
    EXPECT_EQ(paint.Pixel(left + 3, middle), ink) << "the tip";
    EXPECT_EQ(paint.Pixel(left + 3, middle - 1), back) << "beside the tip";
    g->SetVisible(false);
  }
}

}  // namespace
