// The framework's string grid: column options, sorting by one or two keys
// with type detection, the current record kept, row insertion and deletion,
// proportional column resizing; the cursor glyph in both looks, the named
// colours of rows, lines and fixed cells, the sort-marker glyph, the
// heights and lines of the display settings, the hot header cell under a
// custom style and the scrolling style hook.
#include "zt/zvcl/uZCLStringGrid.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/lib/cmpl/uZtDBGridPainter.h"
#include "platform/graphics/GfxCanvas.h"
#include "platform/rtl/RtlStringList.h"
#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclMessages.h"
#include "platform/vcl/VclSimulatedInput.h"
#include "zt/zcl/ZclControlsTestSupport.h"
#include "zt/zcl/uZCLGridDisplayOptions.h"
#include "zt/zcl/uZCLScrollingStyleHook.h"
#include "zt/zrl/iFormatSettings.h"
#include "zt/zvcl/uVclDBGrids.h"
#include "zt/zvcl/uZtStringGrid.h"

namespace {

using namespace zt;

class ZclStringGridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fForm.reset(rtl::NewObject<vcl::TForm>(nullptr));
    fGrid = new TZtStringGrid(fForm.get());
    fGrid->SetParent(fForm.get());
    fGrid->SetBounds(0, 0, 400, 300);
  }
  // A grid with a header row and these data rows (one text per column).
  void Fill(const std::vector<std::vector<String>>& rows) {
    fGrid->SetColCount(Integer(rows.front().size()));
    fGrid->SetRowCount(Integer(rows.size()) + 1);
    fGrid->SetFixedRows(1);
    fGrid->SetFixedCols(0);
    for (size_t r = 0; r < rows.size(); ++r)
      for (size_t c = 0; c < rows[r].size(); ++c) fGrid->SetCells(Integer(c), Integer(r) + 1, rows[r][c]);
  }
  std::vector<String> Column(Integer col) {
    std::vector<String> texts;
    for (Integer r = 1; r < fGrid->RowCount(); ++r) texts.push_back(fGrid->Cells(col, r));
    return texts;
  }
  void SortBy(Integer col, TZCLSortDirection direction = sdAscending, Integer rank = 0) {
    TZCLColumnOptions* o = fGrid->ColumnsOptions()->GetColumnOptions(col);
    o->SetOrderSorted(rank);
    o->SetSortDirection(direction);
  }
  struct FormFree {
    void operator()(vcl::TForm* f) const { rtl::FreeObject(f); }
  };
  std::unique_ptr<vcl::TForm, FormFree> fForm;
  TZtStringGrid* fGrid = nullptr;
};

TEST_F(ZclStringGridTest, ColumnOptionsAreMadeOnDemandAndCaptionsGoToTheHeader) {
  Fill({{u"a", u"b"}});
  TZCLListColumnOptions* list = fGrid->ColumnsOptions();
  EXPECT_EQ(list->Count(), 0);
  EXPECT_EQ(list->GetColumnOptionsSort(0), nullptr);
  TZCLColumnOptions* o = list->GetColumnOptions(1);
  EXPECT_EQ(o->Column(), 1);
  EXPECT_EQ(o->OrderSorted(), -1);
  EXPECT_EQ(list->GetColumnOptions(1), o);
  o->SetCaption(u"Suma");
  EXPECT_EQ(fGrid->Cells(1, 0), u"Suma");
  list->GetColumnOptions(7)->SetCaption(u"outside");  // no such column: kept, no error
  o->SetOrderSorted(0);
  EXPECT_EQ(list->GetColumnOptionsSort(0), o);
  list->ClearOrderSort();
  EXPECT_EQ(o->OrderSorted(), -1);
  list->DeleteColumnOptions(1);
  EXPECT_EQ(list->Count(), 1);
  EXPECT_EQ(fGrid->DefaultRowHeight(), 25);
}

TEST_F(ZclStringGridTest, ColumnsSortAsNumbersDatesOrText) {
  const String thousands = String(1, ZRLFormatSettings::New().ThousandSeparator);
  Fill({{u"1" + thousands + u"000"}, {u"20"}, {u"3"}});
  SortBy(0);
  fGrid->SortByOptions();
  EXPECT_EQ(Column(0), (std::vector<String>{u"3", u"20", u"1" + thousands + u"000"}));
  EXPECT_EQ(fGrid->ColumnsOptions()->GetColumnOptions(0)->SortType(), gsNumeric);

  // An empty cell is no value: the column stays numeric, the cell last.
  Fill({{u"20"}, {u""}, {u"3"}});
  fGrid->ColumnsOptions()->GetColumnOptions(0)->SetSortType(gsAutomatic);
  fGrid->SortByOptions();
  EXPECT_EQ(Column(0), (std::vector<String>{u"3", u"20", u""}));
  EXPECT_EQ(fGrid->ColumnsOptions()->GetColumnOptions(0)->SortType(), gsNumeric);

  // Only ASCII letters fold: b after A, accented letters after all ASCII.
  Fill({{u"\u00e1"}, {u"b"}, {u"A"}, {u"\u00c1"}, {u"C"}});
  fGrid->ColumnsOptions()->GetColumnOptions(0)->SetSortType(gsString);
  fGrid->SortByOptions();
  EXPECT_EQ(Column(0), (std::vector<String>{u"A", u"b", u"C", u"\u00c1", u"\u00e1"}));
  SortBy(0, sdDescending);
  fGrid->SortByOptions();
  EXPECT_EQ(Column(0).front(), u"\u00e1");
}

// Blank cells, cells that do not convert and cells of several lines in
// every type of column: a total order, blanks last either way, and every
// cell stays in its row.
TEST_F(ZclStringGridTest, BlanksGoLastAndEveryCellStaysInItsRow) {
  const struct {
    const char* What;
    TZCLStringGridSortType Type;  // gsAutomatic: detected
    TZCLSortDirection Direction;
    std::vector<String> Cells;
    std::vector<String> Sorted;
    TZCLStringGridSortType Detected;
  } cases[] = {
      {"numbers and blanks", gsAutomatic, sdAscending, {u"20", u"", u"3", u"  ", u"100"},
       {u"3", u"20", u"100", u"", u"  "}, gsNumeric},
      {"numbers and blanks, descending", gsAutomatic, sdDescending, {u"20", u"", u"3", u"100"},
       {u"100", u"20", u"3", u""}, gsNumeric},
      {"dates and blanks", gsAutomatic, sdAscending, {u"3.2.2024", u"", u"1.12.2023", u"15.1.2024"},
       {u"1.12.2023", u"15.1.2024", u"3.2.2024", u""}, gsDateTime},
      {"texts and blanks", gsString, sdAscending, {u"b", u"", u"A", u"c"}, {u"A", u"b", u"c", u""}, gsString},
      {"texts and blanks, descending", gsString, sdDescending, {u"b", u"", u"A", u"c"}, {u"c", u"b", u"A", u""},
       gsString},
      // A column set numeric with texts in it: the numbers first, then the
      // texts in their order, the blank last.
      {"a numeric column with texts", gsNumeric, sdAscending, {u"x", u"5", u"", u"a", u"-1", u"5"},
       {u"-1", u"5", u"5", u"a", u"x", u""}, gsNumeric},
      {"all blank", gsAutomatic, sdAscending, {u"", u" "}, {u"", u" "}, gsString},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    // The second column names each row, so that rows can be told apart; a
    // line break in it shifts nothing.
    std::vector<std::vector<String>> rows;
    for (size_t i = 0; i < c.Cells.size(); ++i)
      rows.push_back({c.Cells[i], u"row\n" + rtl::IntToStr(Integer(i)) + u"\r\nend", u"z" + rtl::IntToStr(Integer(i))});
    Fill(rows);
    fGrid->ColumnsOptions()->ClearOrderSort();
    fGrid->ColumnsOptions()->GetColumnOptions(0)->SetSortType(c.Type);
    SortBy(0, c.Direction);
    fGrid->SortByOptions();
    EXPECT_EQ(Column(0), c.Sorted);
    EXPECT_EQ(fGrid->ColumnsOptions()->GetColumnOptions(0)->SortType(), c.Detected);
    for (Integer r = 1; r < fGrid->RowCount(); ++r) {
      const String name = fGrid->Cells(1, r);
      const Integer i = rtl::StrToInt(name.substr(4, name.find(u'\r') - 4));
      EXPECT_EQ(fGrid->Cells(0, r), c.Cells[size_t(i)]) << "row " << r;
      EXPECT_EQ(fGrid->Cells(2, r), u"z" + rtl::IntToStr(i)) << "row " << r;
    }
  }
}

// The objects a program hangs on the cells (a record behind each row, say)
// go with their rows when the rows are sorted, as the texts do; the fixed
// row keeps its own.
TEST_F(ZclStringGridTest, TheCellsObjectsGoWithTheirRows) {
  Fill({{u"30", u"c"}, {u"10", u"a"}, {u"", u"d"}, {u"20", u"b"}});
  std::vector<rtl::TObject> things(10);
  const auto thing = [&](Integer col, Integer row) { return &things[size_t(row * 2 + col)]; };
  for (Integer r = 0; r < fGrid->RowCount(); ++r)
    for (Integer c = 0; c < 2; ++c)
      if (!(r == 3 && c == 1)) fGrid->SetObjects(c, r, thing(c, r));
  SortBy(0);
  fGrid->SortByOptions();
  ASSERT_EQ(Column(1), (std::vector<String>{u"a", u"b", u"c", u"d"}));
  // Row 2 held "10", row 4 "20", row 1 "30", row 3 the blank (its second
  // cell without an object).
  const Integer from[] = {0, 2, 4, 1, 3};
  for (Integer r = 0; r < fGrid->RowCount(); ++r) {
    EXPECT_EQ(fGrid->Objects(0, r), thing(0, from[r])) << "row " << r;
    EXPECT_EQ(fGrid->Objects(1, r), from[r] == 3 ? nullptr : thing(1, from[r])) << "row " << r;
  }
}

// A long column of numbers, blanks and texts sorts into an order that every
// pair of neighbours keeps (the comparison is a total order).
TEST_F(ZclStringGridTest, ALongMixedColumnSortsIntoAConsistentOrder) {
  std::vector<std::vector<String>> rows;
  for (Integer i = 0; i < 2000; ++i) {
    const Integer v = (i * 7919) % 1009;
    rows.push_back({v % 7 == 0 ? String() : v % 11 == 0 ? u"n" + rtl::IntToStr(v) : rtl::IntToStr(v - 500),
                    rtl::IntToStr(i)});
  }
  Fill(rows);
  TZCLColumnOptions* o = fGrid->ColumnsOptions()->GetColumnOptions(0);
  o->SetSortType(gsNumeric);
  SortBy(0);
  SortBy(1, sdDescending, 1);
  fGrid->SortByOptions();
  for (Integer r = 2; r < fGrid->RowCount(); ++r) EXPECT_LE(fGrid->CompareRows(r - 1, r), 0) << "rows " << r - 1 << ", " << r;
  EXPECT_EQ(fGrid->Cells(0, fGrid->RowCount() - 1), u"");
  EXPECT_EQ(fGrid->CompareRows(1, 1), 0);
}

TEST_F(ZclStringGridTest, SecondaryKeyAndCurrentRecordAndSingleRow) {
  Fill({{u"x", u"2"}, {u"y", u"1"}, {u"x", u"1"}, {u"y", u"3"}});
  SortBy(0, sdAscending, 0);
  SortBy(1, sdDescending, 1);
  fGrid->MoveTo(1, 2);  // the record y / 1
  ASSERT_EQ(fGrid->Row(), 2);
  fGrid->SortByOptions();
  EXPECT_EQ(Column(0), (std::vector<String>{u"x", u"x", u"y", u"y"}));
  EXPECT_EQ(Column(1), (std::vector<String>{u"2", u"1", u"3", u"1"}));
  EXPECT_EQ(fGrid->Row(), 4);
  EXPECT_EQ(fGrid->Col(), 1);
  EXPECT_EQ(fGrid->SelRow()->Strings(0), u"y");

  // One data row: nothing to sort.
  Fill({{u"b", u"1"}});
  fGrid->SortByOptions();
  EXPECT_EQ(Column(0), (std::vector<String>{u"b"}));
}

// Rows chosen with Shift+Down stay chosen while the scroll bar moves the
// rows, and the current row stays current.
TEST_F(ZclStringGridTest, ARangeOfRowsStaysSelectedWhileTheGridScrolls) {
  std::vector<std::vector<String>> rows;
  for (Integer i = 1; i <= 40; ++i) rows.push_back({u"riadok " + rtl::IntToStr(i)});
  Fill(rows);
  TGridOptions options = fGrid->Options();
  options.Include(goRowSelect);
  options.Include(goRangeSelect);
  fGrid->SetOptions(options);
  fForm->SetBounds(0, 0, 420, 320);
  fForm->Show();
  fGrid->SetFocus();
  fGrid->MoveTo(0, 2);
  for (int i = 0; i < 2; ++i) vcl::TypeKey(vcl::VK_DOWN, vcl::TShiftState{vcl::ssShift});
  vcl::Application->ProcessMessages();
  ASSERT_EQ(fGrid->Selection().Top, 2);
  ASSERT_EQ(fGrid->Selection().Bottom, 4);
  const Integer top = fGrid->TopRow(), current = fGrid->Row();
  for (const vcl::WPARAM code : {vcl::SB_LINEDOWN, vcl::SB_PAGEDOWN, vcl::SB_LINEUP}) {
    SCOPED_TRACE(code);
    fGrid->Perform(vcl::WM_VSCROLL, code, 0);
    EXPECT_EQ(fGrid->Selection().Top, 2);
    EXPECT_EQ(fGrid->Selection().Bottom, 4);
    EXPECT_EQ(fGrid->Row(), current);
  }
  EXPECT_GT(fGrid->TopRow(), top);
}

TEST_F(ZclStringGridTest, RowsAreInsertedAndDeleted) {
  Fill({{u"a"}, {u"b"}});
  std::unique_ptr<rtl::TStringList> values(new rtl::TStringList());
  values->Add(u"new");
  fGrid->InsertRow(-1, values.get());
  EXPECT_EQ(Column(0), (std::vector<String>{u"a", u"b", u"new"}));
  fGrid->InsertRow(1, nullptr);
  EXPECT_EQ(Column(0), (std::vector<String>{u"", u"a", u"b", u"new"}));
  fGrid->DeleteRow(2);
  EXPECT_EQ(Column(0), (std::vector<String>{u"", u"b", u"new"}));
  fGrid->DeleteRow(fGrid->RowCount());
  EXPECT_EQ(fGrid->RowCount(), 4);

  // The objects hung on the cells go with their rows, and a row inserted
  // from a list takes the list's objects.
  rtl::TObject first, second, given;
  fGrid->SetObjects(0, 2, &first);
  fGrid->SetObjects(0, 3, &second);
  values->Clear();
  values->AddObject(u"given", &given);
  fGrid->InsertRow(2, values.get());
  EXPECT_EQ(Column(0), (std::vector<String>{u"", u"given", u"b", u"new"}));
  EXPECT_EQ(fGrid->Objects(0, 1), nullptr);
  EXPECT_EQ(fGrid->Objects(0, 2), &given);
  EXPECT_EQ(fGrid->Objects(0, 3), &first);
  EXPECT_EQ(fGrid->Objects(0, 4), &second);
  fGrid->InsertRow(1, nullptr);
  EXPECT_EQ(fGrid->Objects(0, 1), nullptr);
  EXPECT_EQ(fGrid->Objects(0, 3), &given);
  fGrid->DeleteRow(3);
  EXPECT_EQ(fGrid->Objects(0, 3), &first);
  EXPECT_EQ(fGrid->Objects(0, 4), &second);
}

TEST_F(ZclStringGridTest, ResizableColumnsShareTheWidth) {
  Fill({{u"a", u"b", u"c"}});
  for (Integer c = 0; c < 3; ++c) fGrid->SetColWidths(c, 50);
  fGrid->SetResizeCol(true);
  fGrid->SetBounds(0, 0, 400, 300);
  fGrid->SetBounds(0, 0, 401, 300);
  // No column takes part: nothing changes.
  EXPECT_EQ(fGrid->GetColWidths(1), 50);
  fGrid->ColumnsOptions()->GetColumnOptions(1)->SetEnableResize(true);
  fGrid->ColumnsOptions()->GetColumnOptions(2)->SetEnableResize(true);
  fGrid->ColumnsOptions()->GetColumnOptions(2)->SetMinResize(200);
  fGrid->SetBounds(0, 0, 300, 300);
  EXPECT_GT(fGrid->GetColWidths(1), 50);
  EXPECT_EQ(fGrid->GetColWidths(0), 50);
  EXPECT_GE(fGrid->GetColWidths(2), 200);
  fGrid->SetBounds(0, 0, 120, 300);
  EXPECT_EQ(fGrid->GetColWidths(2), 200);
}

// The grid painted headless with named colours of the test's choosing.
class ZclStringGridLook : public zcltest::TControlsFixture {
 protected:
  static constexpr vcl::TColor kActiveBack = 0x224466, kActiveFont = 0x33CC99;
  void SetUp() override {
    zcltest::TControlsFixture::SetUp();
    for (const char16_t* name : {u"qcl_StyleFontColor", u"qcl_SortingColumnTitleFont", u"qcl_ActiveRecordHavingFocusFont"})
      Styles->Colors[name] = 0x101010;
    Styles->Colors[u"qcl_SortingColumnTitleBack"] = 0xEEDDCC;
    Styles->Colors[u"qcl_ActiveRecordHavingFocusBack"] = 0x998877;
    Styles->Colors[u"qcl_ActiveRecordWithoutFocusBack"] = kActiveBack;
    Styles->Colors[u"qcl_ActiveRecordWithoutFocusFont"] = kActiveFont;
    Grid = Add<TZtStringGrid>(Form.get(), 0, 0, 300, 200);
    Grid->SetColCount(3);
    Grid->SetRowCount(5);
    Grid->SetFixedRows(1);
    Grid->SetFixedCols(0);
    for (Integer c = 0; c < 3; ++c) Grid->SetColWidths(c, 90);
    for (Integer r = 1; r < 5; ++r) Grid->SetCells(1, r, u"riadok");
  }
  static vcl::TColorRef Rgb(vcl::TColor c) { return vcl::ColorToRGB(c); }
  TZtStringGrid* Grid = nullptr;
};

TEST_F(ZclStringGridLook, CursorBitmapIsAnArrowOnWhite) {
  vcl::TBitmap* cursor = Grid->CursorBitmap();
  ASSERT_FALSE(cursor->Empty());
  EXPECT_EQ(cursor->Width(), 9);
  EXPECT_EQ(cursor->Height(), 17);
  EXPECT_TRUE(cursor->Transparent());
  EXPECT_EQ(cursor->PixelFormat(), vcl::pf4bit);
  // The base is 11 pixels high in column 2 (rows 3-13), the point 6 pixels
  // to the right in row 8.
  const struct {
    Integer X, Y;
    bool Black;
  } cases[] = {{2, 3, true},  {2, 13, true}, {2, 2, false}, {2, 14, false}, {7, 8, true},
               {8, 8, false}, {7, 7, false}, {1, 8, false}, {4, 5, true},   {0, 0, false}};
  for (const auto& c : cases)
    EXPECT_EQ(Rgb(cursor->Canvas()->Pixels(c.X, c.Y)), c.Black ? 0x000000u : 0xFFFFFFu) << c.X << "," << c.Y;
}

TEST_F(ZclStringGridLook, VisibleCursorMarksTheCurrentRowInBothLooks) {
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "styled" : "system");
    vcl::TStyleManager::Reset();
    if (styled) UseCustomStyle();
    Grid->SetVisibleCursor(true);
    Grid->MoveTo(1, 2);
    ASSERT_EQ(Grid->Row(), 2);
    ASSERT_GT(Grid->GetColWidths(0), 0);
    zcltest::TPaintRecord paint(Grid);
    const vcl::TRect current = Grid->CellRect(0, 2), other = Grid->CellRect(0, 3);
    if (!styled) {
      // The bitmap at the cell's top-left corner: its point and its base;
      // its white stays out.
      EXPECT_EQ(paint.Pixel(current.Left + 7, current.Top + 8), 0x000000u);
      EXPECT_EQ(paint.Pixel(current.Left + 2, current.Top + 3), 0x000000u);
      EXPECT_NE(paint.Pixel(current.Left + 8, current.Top + 8), 0x000000u);
      EXPECT_NE(paint.Pixel(other.Left + 7, other.Top + 8), 0x000000u);
    } else {
      // The active record's colours (the grid has no focus) and the
      // triangle of five lines round the cell's centre: its base column at
      // cx - 1 spans cy - 5 .. cy + 3, its point is at cx + 3, cy - 1.
      const Integer cx = (current.Left + current.Right) / 2, cy = (current.Top + current.Bottom) / 2 + 1;
      EXPECT_EQ(paint.Pixel(cx - 1, cy - 5), Rgb(kActiveFont));
      EXPECT_EQ(paint.Pixel(cx - 1, cy + 3), Rgb(kActiveFont));
      EXPECT_EQ(paint.Pixel(cx + 3, cy - 1), Rgb(kActiveFont));
      EXPECT_EQ(paint.Pixel(cx - 1, cy + 4), Rgb(kActiveBack));
      EXPECT_EQ(paint.Pixel(cx + 4, cy - 1), Rgb(kActiveBack));
      EXPECT_EQ(paint.Pixel(current.Left + 2, current.Top + 2), Rgb(kActiveBack));
      EXPECT_NE(paint.Pixel((other.Left + other.Right) / 2, (other.Top + other.Bottom) / 2), Rgb(kActiveFont));
    }
  }
}

TEST_F(ZclStringGridLook, TheCursorColumnGivesWayUnderACustomStyle) {
  Grid->SetVisibleCursor(true);
  Grid->SetRowCount(6);
  EXPECT_EQ(Grid->GetColWidths(0), 90);
  EXPECT_EQ(Grid->GetRowHeights(0), Grid->DefaultHeaderHeight());
  UseCustomStyle();
  Grid->SetRowCount(7);
  EXPECT_EQ(Grid->GetColWidths(0), 0);
}

TEST_F(ZclStringGridLook, HeaderCellUnderTheMouseIsHotOnlyUnderACustomStyle) {
  Form->Show();
  auto at = [&](Integer col, Integer row) {
    const vcl::TRect r = Grid->CellRect(col, row);
    return Grid->ClientToScreen(vcl::TPoint(r.Left + 20, (r.Top + r.Bottom) / 2));
  };
  auto move = [&](vcl::TPoint p) {
    vcl::MouseMove(p);
    vcl::Application->ProcessMessages();
  };
  auto strip = [&](Integer col) {
    const vcl::TRect r = Grid->CellRect(col, 0);
    return zcltest::TPaintRecord(Grid).Pixel(r.Right - 3, r.Top + 3);
  };
  // The system look tracks nothing.
  move(at(1, 0));
  EXPECT_FALSE(Grid->MouseCellPainted());
  move(at(1, 2));

  UseCustomStyle();
  const vcl::TColorRef plain = strip(1);
  const struct {
    Integer Col, Row;
    bool Painted;
    Integer HotCol;
  } steps[] = {{1, 0, true, 1}, {2, 0, true, 2}, {2, 3, false, -1}, {0, 0, true, 0}};
  for (const auto& step : steps) {
    SCOPED_TRACE(std::to_string(step.Col) + "," + std::to_string(step.Row));
    move(at(step.Col, step.Row));
    EXPECT_EQ(Grid->MouseCellPainted(), step.Painted);
    if (step.Painted) {
      EXPECT_EQ(Grid->MouseCell().X, step.HotCol);
    }
    for (Integer c = 0; c < 3; ++c)
      EXPECT_EQ(strip(c) != plain, c == step.HotCol) << "column " << c;
  }
  // The mouse leaving the grid drops the hot cell.
  Grid->Perform(vcl::CM_MOUSELEAVE, 0, 0);
  EXPECT_FALSE(Grid->MouseCellPainted());
  EXPECT_EQ(Grid->MouseCell().X, -1);
  EXPECT_EQ(strip(0), plain);
}

// The rows in the style's named colours: the current row, its edge strips
// and the frame round it in the active colours, the other rows' strips in
// the inactive ones, the lines, the fixed column and the empty background
// in the grid colours; focused or not, in both looks.
TEST_F(ZclStringGridLook, RowsLinesAndFixedCellsTakeTheNamedColours) {
  const struct {
    const char16_t* Name;
    vcl::TColor Color;
  } named[] = {{u"qcl_ActiveRecordHavingFocusBack", 0x3355AA},
               {u"qcl_InactiveRecordHavingFocusBack", 0x66EEAA},
               {u"qcl_InactiveRecordWithoutFocusBack", 0x44DD88},
               {u"qcl_ActiveFrameAroundRecordHavingFocus", 0x0000C0},
               {u"qcl_InactiveFrameAroundRecordHavingFocus", 0x00C000},
               {u"qcl_GridLineColor", 0x8899AA},
               {u"qcl_GridBackgroundColor", 0xF4F0EA},
               {u"qcl_GridFixedBorderColor", 0x556677},
               {u"qcl_GridFixedColor", 0xDDE1E5}};
  for (const auto& n : named) Styles->Colors[n.Name] = n.Color;
  Grid->SetFixedCols(1);
  TGridOptions options = Grid->Options();
  options.Include(goRowSelect);
  Grid->SetOptions(options);
  Grid->MoveTo(1, 2);
  auto* elsewhere = Add<TZCLStringGrid>(Form.get(), 0, 250, 100, 40);
  Form->Show();
  for (const bool styled : {false, true})
    for (const bool focused : {false, true}) {
      SCOPED_TRACE(std::string(styled ? "styled" : "system") + (focused ? ", focused" : ", not focused"));
      vcl::TStyleManager::Reset();
      if (styled) UseCustomStyle();
      if (focused) {
        Grid->SetFocus();
        ASSERT_TRUE(Grid->Focused());
      } else {
        elsewhere->SetFocus();
        ASSERT_FALSE(Grid->Focused());
      }
      ASSERT_EQ(Grid->EdgeHorizontal(), 10);
      zcltest::TPaintRecord paint(Grid);
      const vcl::TRect current = Grid->CellRect(1, 2), other = Grid->CellRect(1, 3), fixed = Grid->CellRect(0, 3);
      const Integer right = Grid->CellRect(2, 2).Right;
      const vcl::TColor activeBack = focused ? 0x3355AA : kActiveBack;
      const vcl::TColor otherBack = focused ? 0x66EEAA : 0x44DD88;
      const Integer mid = (current.Top + current.Bottom) / 2, otherMid = (other.Top + other.Bottom) / 2;
      // The edge strips, left and right, of the current row and another.
      EXPECT_EQ(paint.Pixel(4, mid), Rgb(activeBack));
      EXPECT_EQ(paint.Pixel(right + 5, mid), Rgb(activeBack));
      EXPECT_EQ(paint.Pixel(4, otherMid), Rgb(otherBack));
      EXPECT_EQ(paint.Pixel(right + 5, otherMid), Rgb(otherBack));
      // The current row's cells: the active colour under the style, the
      // platform's selection in its own look.
      EXPECT_EQ(paint.Pixel(current.Right - 5, mid),
                styled ? Rgb(activeBack) : vcl::TColorRef(vcl::RGB(0xCC, 0xE8, 0xFF)));
      // The frame round the current row, on the line above it.
      EXPECT_EQ(paint.Pixel((current.Left + current.Right) / 2, current.Top - 1), Rgb(focused ? 0x0000C0 : 0x00C000));
      // The line under another row, the fixed column's cell and its line,
      // and the background below the last row.
      EXPECT_EQ(paint.Pixel((other.Left + other.Right) / 2, other.Bottom), Rgb(0x8899AA));
      EXPECT_EQ(paint.Pixel(fixed.Right - 5, (fixed.Top + fixed.Bottom) / 2), Rgb(0xDDE1E5));
      // (The platform's own look paints its fixed cells over their lines.)
      if (styled) {
        EXPECT_EQ(paint.Pixel(fixed.Right - 5, fixed.Bottom), Rgb(0x556677));
      }
      EXPECT_EQ(paint.Pixel(150, Grid->ClientHeight() - 5), Rgb(0xF4F0EA));
    }
}

// A paint asks the style for each named colour once, however many cells it
// paints; the next paint takes a colour the style changed meanwhile.
TEST_F(ZclStringGridLook, APaintAsksForEachNamedColourOnceAndTheNextFollowsTheStyle) {
  UseCustomStyle();
  Grid->SetRowCount(30);
  for (Integer r = 1; r < 30; ++r) Grid->SetCells(1, r, u"riadok");
  Grid->MoveTo(1, 2);
  Form->Show();
  Grid->SetFocus();
  ASSERT_TRUE(Grid->Focused());
  const vcl::TRect other = Grid->CellRect(1, 3);
  const Integer otherMid = (other.Top + other.Bottom) / 2;
  for (const vcl::TColor back : {vcl::TColor(0x66EEAA), vcl::TColor(0x2288CC)}) {
    Styles->Colors[u"qcl_InactiveRecordHavingFocusBack"] = back;
    Styles->Asked.clear();
    zcltest::TPaintRecord paint(Grid);
    EXPECT_EQ(paint.Pixel(4, otherMid), Rgb(back)) << "another row's edge strip";
    ASSERT_FALSE(Styles->Asked.empty());
    for (const auto& [name, times] : Styles->Asked) EXPECT_EQ(times, 1) << rtl::StringToUtf8(name);
  }
}

// A sortable header shows the DB grid's own marker glyph 3 pixels right of
// its caption: the square while not sorted, the triangles for the two
// directions; a header that does not sort shows none.
TEST_F(ZclStringGridLook, SortableHeadersShowTheDBGridsMarkerGlyph) {
  const char16_t* captions[] = {u"K\u00f3d", u"N\u00e1zov", u"Suma"};
  for (Integer c = 0; c < 3; ++c) {
    TZCLColumnOptions* o = Grid->ColumnsOptions()->GetColumnOptions(c);
    o->SetCaption(captions[c]);
    o->SetEnableSort(c > 0);
  }
  Grid->ColumnsOptions()->GetColumnOptions(2)->SetOrderSorted(0);
  Grid->SetClickSort(true);
  TZtDBGridPainter reference;
  for (const auto direction : {sdAscending, sdDescending}) {
    Grid->ColumnsOptions()->GetColumnOptions(2)->SetSortDirection(direction);
    zcltest::TPaintRecord paint(Grid);
    Grid->Canvas()->SetFont(Grid->Font());
    const struct {
      Integer Col;
      TSortMarker Marker;
    } cases[] = {{0, smNA}, {1, smNone}, {2, direction == sdAscending ? smUp : smDown}};
    for (const auto& c : cases) {
      SCOPED_TRACE("column " + std::to_string(c.Col) + (direction == sdAscending ? " up" : " down"));
      vcl::TRect cell = Grid->CellRect(c.Col, 0);
      const vcl::TColorRef back = paint.Pixel(cell.Right - 12, cell.Top + 2);
      cell.Right -= 10;
      const vcl::TRect caption =
          ComputeTitleCaptionRect(Grid->Canvas(), cell, TGridDrawState{}, captions[c.Col], taLeftJustify);
      const Integer x0 = caption.Right + 4, y0 = cell.Top + 1 + (cell.Bottom - cell.Top - 2 - 7) / 2;
      vcl::TBitmap* glyph = reference.GetSortMarkerBitmap(c.Marker == smNA ? smNone : c.Marker);
      Integer ink = 0;
      for (Integer y = 0; y < 7; ++y)
        for (Integer x = 0; x < 7; ++x) {
          const vcl::TColorRef g = vcl::ColorToRGB(glyph->Canvas()->Pixels(x, y));
          const bool drawn = c.Marker != smNA && g != vcl::ColorToRGB(vcl::clRed);
          ink += drawn;
          EXPECT_EQ(paint.Pixel(x0 + x, y0 + y), drawn ? g : back) << x << "," << y;
        }
      EXPECT_EQ(ink > 0, c.Marker != smNA);
    }
  }
}

// Draws nothing itself; notes where the grid asked it to draw.
struct TZclSgDrawLog : rtl::TObject {
  struct TCall {
    Integer Col, Row;
    vcl::TRect Rect;
  };
  std::vector<TCall> Calls;
  void Draw(rtl::TObject*, Integer col, Integer row, vcl::TRect rect, TGridDrawState) {
    Calls.push_back({col, row, rect});
  }
  const TCall* Find(Integer col, Integer row) const {
    for (const TCall& c : Calls)
      if (c.Col == col && c.Row == row) return &c;
    return nullptr;
  }
};

// Under default drawing a cell handler draws the texts: a header's in the
// cell less its last 10 pixels, a data cell's in the rectangle indented by
// the column's level; the grid still paints the backgrounds and the sort
// marker, and no text of its own.
TEST_F(ZclStringGridLook, ACellHandlerDrawsTheTextsOverTheGridsBackgrounds) {
  Grid->ColumnsOptions()->GetColumnOptions(1)->SetCaption(u"Suma");
  Grid->ColumnsOptions()->GetColumnOptions(1)->SetEnableSort(true);
  Grid->ColumnsOptions()->GetColumnOptions(1)->ColOptions()->Level = 6;
  Grid->ColumnsOptions()->GetColumnOptions(1)->SetOrderSorted(0);
  Grid->SetClickSort(true);
  {
    zcltest::TPaintRecord paint(Grid);
    ASSERT_NE(paint.Text().find("Suma"), std::string::npos) << "without a handler the grid writes the texts";
    ASSERT_NE(paint.Text().find("riadok"), std::string::npos);
  }
  TZclSgDrawLog log;
  Grid->OnDrawCell = rtl::MethodOf<&TZclSgDrawLog::Draw>(&log);
  zcltest::TPaintRecord paint(Grid);
  EXPECT_EQ(paint.Text().find("Suma"), std::string::npos);
  EXPECT_EQ(paint.Text().find("riadok"), std::string::npos);

  const TZclSgDrawLog::TCall* header = log.Find(1, 0);
  ASSERT_NE(header, nullptr) << "the sortable header";
  vcl::TRect expected = Grid->CellRect(1, 0);
  expected.Right -= 10;
  EXPECT_EQ(header->Rect, expected);
  ASSERT_NE(log.Find(0, 0), nullptr) << "a header that does not sort";
  const TZclSgDrawLog::TCall* data = log.Find(1, 2);
  ASSERT_NE(data, nullptr);
  expected = Grid->CellRect(1, 2);
  expected.Left += -1 + 6;  // widened by the missing vertical line, then indented
  expected.Right += 1;
  EXPECT_EQ(data->Rect, expected);

  // The sorted column's background and its marker stay the grid's.
  const vcl::TRect cell = Grid->CellRect(1, 0);
  EXPECT_EQ(paint.Pixel(cell.Right - 12, cell.Top + 2), Rgb(0xEEDDCC));
  Integer marker = 0;
  for (Integer x = cell.Left; x < cell.Right - 10; ++x)
    for (Integer y = cell.Top + 1; y < cell.Bottom - 1; ++y) marker += paint.Pixel(x, y) != Rgb(0xEEDDCC);
  EXPECT_GT(marker, 0) << "the sort marker is drawn";
}

// The row and header heights follow the row-size setting when the grid is
// loaded (the framework grid keeps 25 and 30), and vertical lines follow
// the line setting.
TEST_F(ZclStringGridLook, HeightsAndVerticalLinesFollowTheDisplaySettings) {
  const TZCLGridDisplayOptions saved = ZCLGridDisplayOptions();
  struct Restore {
    TZCLGridDisplayOptions Options;
    ~Restore() { ZCLGridDisplayOptions() = Options; }
  } restore{saved};
  const struct {
    rtl::Byte RowSize;
    Integer Row, Header;
  } cases[] = {{0, 25, 30}, {1, 20, 25}, {2, 25, 30}};
  for (const auto& c : cases) {
    SCOPED_TRACE("row size " + std::to_string(c.RowSize));
    ZCLGridDisplayOptions().GridRowSize = c.RowSize;
    auto* zt = Add<TZtStringGrid>(Form.get(), 0, 0, 200, 100);
    auto* zcl = Add<TZCLStringGrid>(Form.get(), 0, 0, 200, 100);
    for (TZCLCustStringGrid* g : {static_cast<TZCLCustStringGrid*>(zt), static_cast<TZCLCustStringGrid*>(zcl)}) {
      EXPECT_EQ(g->DefaultRowHeight(), 25);
      g->Loaded();
    }
    EXPECT_EQ(zt->DefaultRowHeight(), c.Row);
    EXPECT_EQ(zt->DefaultHeaderHeight(), c.Header);
    EXPECT_EQ(zt->GetRowHeights(0), c.Header);
    EXPECT_EQ(zcl->DefaultRowHeight(), 25);
    EXPECT_EQ(zcl->DefaultHeaderHeight(), 30);
    // A height set before loading stays.
    auto* set = Add<TZtStringGrid>(Form.get(), 0, 0, 200, 100);
    set->SetDefaultRowHeight(31);
    set->Loaded();
    EXPECT_EQ(set->DefaultRowHeight(), 31);
  }
  for (const bool lines : {false, true}) {
    ZCLGridDisplayOptions().VerticalGridLines = lines;
    EXPECT_EQ(Grid->CellRect(1, 1).Left - Grid->CellRect(0, 1).Right, lines ? 1 : 0) << lines;
  }
}

TEST_F(ZclStringGridLook, BothPublishedGridsTakeTheScrollingStyleHook) {
  // The unit registered the hook for both at its start-up and takes it back
  // at its clean-up; the test ends with the unit started again.
  const vcl::TStyleHookClass hook = vcl::StyleHookClass<TZCLScrollingStyleHook>(u"TZCLScrollingStyleHook");
  const vcl::TPersistentClass grids[] = {TZCLStringGrid::StaticClass(), TZtStringGrid::StaticClass()};
  for (vcl::TPersistentClass grid : grids) {
    EXPECT_EQ(vcl::TStyleManager::StyleHookRegistrations(grid, hook), 1);
    EXPECT_EQ(vcl::TStyleManager::HookClassFor(grid), hook);
  }
  FinalizeZCLStringGrid();
  for (vcl::TPersistentClass grid : grids) EXPECT_EQ(vcl::TStyleManager::StyleHookRegistrations(grid, hook), 0);
  InitializeZCLStringGrid();
  for (vcl::TPersistentClass grid : grids) {
    EXPECT_EQ(vcl::TStyleManager::StyleHookRegistrations(grid, hook), 1);
    EXPECT_EQ(vcl::TStyleManager::HookClassFor(grid), hook);
  }
}

}  // namespace
