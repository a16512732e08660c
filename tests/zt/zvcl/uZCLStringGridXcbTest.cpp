// The framework's sortable string grid on a real X11 display (Xvfb of the
// test's own), driven with xdotool as a person would: a row chosen with a
// click, the current row moved with Down and End, a sortable header
// clicked twice (ascending, then descending, the chosen record staying
// current, the sort marker following), Enter and Escape leaving the rows as
// they are, and the pointer resting on a header; the current row's edge
// strips and frame in the named colours, gone from the row left. Drawn as PNG in the system look and the framework's
// style (with its named colours from the style files). Skipped, with the
// reason, without Xvfb or xdotool.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics/GfxCanvas.h"
#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclForms.h"
#include "zt/zcl/ZclXvfbFormSupport.h"
#include "zt/zrl/iFormatSettings.h"
#include "zt/zvcl/uVclDBGrids.h"
#include "zt/zvcl/uZCLStringGrid.h"
#include "zt/zvcl/uZtStringGrid.h"

namespace {

using namespace zt;

class StringGridXcb : public zcltest::StyledX11Test {
 protected:
  void RegisterHooks() override { InitializeZCLStringGrid(); }
  std::vector<String> Column(TZtStringGrid* grid, Integer col) {
    std::vector<String> texts;
    for (Integer r = 1; r < grid->RowCount(); ++r) texts.push_back(grid->Cells(col, r));
    return texts;
  }
  // The drawn pixels of the glyph column's cell in a row.
  std::vector<vcl::TColor> CursorCell(TZtStringGrid* grid, Integer row) {
    const vcl::TRect r = grid->CellRect(0, row);
    std::vector<vcl::TColor> pixels;
    for (Integer y = r.Top + 1; y < r.Bottom - 1; ++y)
      for (Integer x = r.Left + 1; x < r.Right - 1; ++x)
        pixels.push_back(DrawnColor(vcl::GetParentForm(grid)->Handle(), grid->ClientToScreen(vcl::TPoint(x, y))));
    return pixels;
  }
  // What the display shows at a client point of the grid.
  vcl::TColorRef Drawn(TZtStringGrid* grid, Integer x, Integer y) {
    return vcl::ColorToRGB(DrawnColor(vcl::GetParentForm(grid)->Handle(), grid->ClientToScreen(vcl::TPoint(x, y))));
  }
  // A named colour of the look as drawn.
  vcl::TColorRef Named(const char16_t* name) {
    return vcl::ColorToRGB(vcl::StyleServices()->GetSystemColor(SourceStyles->GetVELTOColor(name)));
  }
  // The sort-marker glyph's top-left corner in a header cell: 3 pixels
  // right of the caption, in the cell's height less a pixel each side.
  vcl::TPoint MarkerAt(TZtStringGrid* grid, Integer col) {
    vcl::TRect cell = grid->CellRect(col, 0);
    cell.Right -= 10;
    grid->Canvas()->SetFont(grid->Font());
    const vcl::TRect caption =
        ComputeTitleCaptionRect(grid->Canvas(), cell, TGridDrawState{}, grid->Cells(col, 0), taLeftJustify);
    return vcl::TPoint(caption.Right + 4, cell.Top + 1 + (cell.Bottom - cell.Top - 2 - 7) / 2);
  }
  vcl::TPoint CellCenter(TZtStringGrid* grid, Integer col, Integer row) {
    const vcl::TRect r = grid->CellRect(col, row);
    return grid->ClientToScreen(vcl::TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
  }
};

TEST_F(StringGridXcb, ClickedHeadersSortAndTheCurrentRecordStays) {
  const String thousand = u"1" + String(1, ZRLFormatSettings::New().ThousandSeparator) + u"200";
  const std::vector<std::vector<String>> rows = {
      {u"Banka", thousand}, {u"Účet", u"35"}, {u"Platba", u"7"}, {u"Avízo", u"410"}, {u"Obrat", u"88"}};
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    UseLook(styled);
    zcltest::TOwned<vcl::TForm> form = zcltest::Make<vcl::TForm>(nullptr);
    const std::string title = styled ? "SortGridStyled" : "SortGrid";
    form->SetCaption(rtl::Utf8ToString(title));
    form->SetBounds(80, 80, 420, 260);
    auto* grid = new TZtStringGrid(form.get());
    grid->SetParent(form.get());
    grid->SetBounds(8, 8, 390, 180);
    grid->SetColCount(3);
    grid->SetRowCount(Integer(rows.size()) + 1);
    grid->SetFixedRows(1);
    grid->SetFixedCols(1);
    grid->SetColWidths(0, 14);
    grid->SetColWidths(1, 180);
    grid->SetColWidths(2, 150);
    for (size_t r = 0; r < rows.size(); ++r)
      for (size_t c = 0; c < rows[r].size(); ++c) grid->SetCells(Integer(c) + 1, Integer(r) + 1, rows[r][c]);
    const char16_t* captions[] = {u"", u"Názov", u"Suma"};
    for (Integer c = 0; c < 3; ++c) {
      TZCLColumnOptions* o = grid->ColumnsOptions()->GetColumnOptions(c);
      o->SetEnableSort(c > 0);
      o->SetCaption(captions[c]);
    }
    grid->SetClickSort(true);
    grid->SetVisibleCursor(true);
    form->Show();
    ASSERT_TRUE(FocusWindow(title));
    ASSERT_TRUE(ShowsOnScreen(form->Handle()));

    // A click chooses a record; Down and End move the current row.
    ASSERT_TRUE(ClickAt(CellCenter(grid, 1, 2)));
    ASSERT_TRUE(Until([&] { return grid->Row() == 2 && grid->Focused(); }));
    ASSERT_TRUE(Keys({"Down"}));
    ASSERT_TRUE(Until([&] { return grid->Row() == 3; }));
    EXPECT_EQ(grid->Cells(1, grid->Row()), u"Platba");
    // The current row's edge strips and the frame round it in the look's
    // named colours; the row left keeps neither.
    vcl::Application->ProcessMessages();
    form->Update();
    const vcl::TRect entered = grid->CellRect(1, 3), rowLeft = grid->CellRect(1, 2);
    const Integer middle = (entered.Left + entered.Right) / 2;
    EXPECT_EQ(Drawn(grid, 4, (entered.Top + entered.Bottom) / 2), Named(u"qcl_ActiveRecordHavingFocusBack"));
    EXPECT_EQ(Drawn(grid, grid->CellRect(2, 3).Right + 5, (entered.Top + entered.Bottom) / 2),
              Named(u"qcl_ActiveRecordHavingFocusBack"));
    EXPECT_EQ(Drawn(grid, middle, entered.Top - 1), Named(u"qcl_ActiveFrameAroundRecordHavingFocus"));
    EXPECT_EQ(Drawn(grid, middle, rowLeft.Top - 1), Named(u"qcl_GridLineColor"));
    EXPECT_EQ(Drawn(grid, 4, (rowLeft.Top + rowLeft.Bottom) / 2), Named(u"qcl_InactiveRecordHavingFocusBack"));

    // "Suma" clicked: numbers ascending, with the thousands separator; the
    // chosen record stays current.
    ASSERT_TRUE(ClickAt(CellCenter(grid, 2, 0)));
    ASSERT_TRUE(Until([&] { return grid->Cells(2, 1) == u"7"; }));
    EXPECT_EQ(Column(grid, 2), (std::vector<String>{u"7", u"35", u"88", u"410", thousand}));
    EXPECT_EQ(grid->Cells(1, grid->Row()), u"Platba");
    // The DB grid's marker right of the caption: the triangle up (its
    // bottom row full), beside "Názov" the square of a column not sorted.
    vcl::Application->ProcessMessages();
    form->Update();
    const vcl::TColorRef ink = vcl::ColorToRGB(grid->Painter()->GetSortMarkerBitmap(smUp)->Canvas()->Pixels(3, 3));
    vcl::TPoint marker = MarkerAt(grid, 2);
    EXPECT_EQ(Drawn(grid, marker.X + 3, marker.Y + 3), ink);
    EXPECT_EQ(Drawn(grid, marker.X, marker.Y + 4), ink);
    EXPECT_NE(Drawn(grid, marker.X, marker.Y + 1), ink);
    const vcl::TPoint square = MarkerAt(grid, 1);
    EXPECT_NE(Drawn(grid, square.X, square.Y), Drawn(grid, square.X + 3, square.Y + 3));
    // Clicked again: descending.
    ASSERT_TRUE(ClickAt(CellCenter(grid, 2, 0)));
    ASSERT_TRUE(Until([&] { return grid->Cells(2, 1) == thousand; }));
    EXPECT_EQ(grid->ColumnsOptions()->GetColumnOptions(2)->SortDirection(), sdDescending);
    EXPECT_EQ(grid->Cells(1, grid->Row()), u"Platba");
    // Now the triangle down: its top row full.
    vcl::Application->ProcessMessages();
    form->Update();
    marker = MarkerAt(grid, 2);
    EXPECT_EQ(Drawn(grid, marker.X, marker.Y + 1), ink);
    EXPECT_NE(Drawn(grid, marker.X, marker.Y + 4), ink);
    // "Názov" clicked: the only key now, as text; accented capitals after
    // every ASCII letter.
    ASSERT_TRUE(ClickAt(CellCenter(grid, 1, 0)));
    ASSERT_TRUE(Until([&] { return grid->Cells(1, 1) == u"Avízo"; }));
    EXPECT_EQ(Column(grid, 1), (std::vector<String>{u"Avízo", u"Banka", u"Obrat", u"Platba", u"Účet"}));
    EXPECT_EQ(grid->ColumnsOptions()->GetColumnOptions(2)->OrderSorted(), -1);
    EXPECT_EQ(grid->Cells(1, grid->Row()), u"Platba");

    // Enter and Escape change nothing; Ctrl+End goes to the last record and
    // the cursor glyph with it: the row left looks like any other row.
    const std::vector<String> before = Column(grid, 1);
    const Integer left = grid->Row();
    ASSERT_TRUE(Keys({"Return", "Escape", "ctrl+End"}));
    ASSERT_TRUE(Until([&] { return grid->Row() == grid->RowCount() - 1; }));
    EXPECT_EQ(Column(grid, 1), before);
    EXPECT_TRUE(form->Visible());
    vcl::Application->ProcessMessages();
    form->Update();
    EXPECT_EQ(CursorCell(grid, left), CursorCell(grid, 1));
    EXPECT_NE(CursorCell(grid, grid->Row()), CursorCell(grid, 1));

    // The pointer resting on the "Suma" header: hot under the style only.
    ASSERT_TRUE(Xdotool({"mousemove", std::to_string(CellCenter(grid, 2, 0).X),
                         std::to_string(CellCenter(grid, 2, 0).Y)}));
    if (styled) {
      ASSERT_TRUE(Until([&] { return grid->MouseCellPainted() && grid->MouseCell().X == 2; }));
    } else {
      vcl::Application->ProcessMessages();
      EXPECT_FALSE(grid->MouseCellPainted());
    }
    vcl::Application->ProcessMessages();
    form->Update();
    EXPECT_TRUE(vcl::SaveWindowToPng(form->Handle(), rtl::Utf8ToString(Png("string-grid-sorted" + Look(styled)))));
    // The pointer leaving the grid for the form drops the hot cell.
    const vcl::TPoint outside = form->ClientToScreen(vcl::TPoint(200, 200));
    ASSERT_TRUE(Xdotool({"mousemove", std::to_string(outside.X), std::to_string(outside.Y)}));
    ASSERT_TRUE(Until([&] { return !grid->MouseCellPainted(); }));
    form->Hide();
  }
}

// A person sorts a column of amounts with a cell left blank and names of
// two lines: a click on "Suma" puts the numbers in order and the blank cell
// last, a second click turns the numbers round and leaves the blank last;
// a click on "Názov" sorts the names, and each name of two lines keeps its
// amount beside it (a line break in a cell shifts no cell).
TEST_F(StringGridXcb, ClickedHeadersPutBlanksLastAndKeepEachCellInItsRow) {
  const std::vector<std::vector<String>> rows = {
      {u"Dve\nriadky", u"35"}, {u"Banka", u""}, {u"Avízo\r\nk platbe", u"7"}, {u"Obrat", u"410"}};
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    UseLook(styled);
    zcltest::TOwned<vcl::TForm> form = zcltest::Make<vcl::TForm>(nullptr);
    const std::string title = styled ? "BlankGridStyled" : "BlankGrid";
    form->SetCaption(rtl::Utf8ToString(title));
    form->SetBounds(80, 80, 420, 260);
    auto* grid = new TZtStringGrid(form.get());
    grid->SetParent(form.get());
    grid->SetBounds(8, 8, 390, 180);
    grid->SetColCount(2);
    grid->SetRowCount(Integer(rows.size()) + 1);
    grid->SetFixedRows(1);
    grid->SetFixedCols(0);
    grid->SetColWidths(0, 200);
    grid->SetColWidths(1, 150);
    for (size_t r = 0; r < rows.size(); ++r)
      for (size_t c = 0; c < rows[r].size(); ++c) grid->SetCells(Integer(c), Integer(r) + 1, rows[r][c]);
    const char16_t* captions[] = {u"Názov", u"Suma"};
    for (Integer c = 0; c < 2; ++c) {
      TZCLColumnOptions* o = grid->ColumnsOptions()->GetColumnOptions(c);
      o->SetEnableSort(true);
      o->SetCaption(captions[c]);
    }
    grid->SetClickSort(true);
    form->Show();
    ASSERT_TRUE(FocusWindow(title));
    ASSERT_TRUE(ShowsOnScreen(form->Handle()));
    ASSERT_TRUE(ClickAt(CellCenter(grid, 0, 2)));
    ASSERT_TRUE(Until([&] { return grid->Focused(); }));

    ASSERT_TRUE(ClickAt(CellCenter(grid, 1, 0)));
    ASSERT_TRUE(Until([&] { return grid->Cells(1, 1) == u"7"; }));
    EXPECT_EQ(Column(grid, 1), (std::vector<String>{u"7", u"35", u"410", u""}));
    EXPECT_EQ(grid->ColumnsOptions()->GetColumnOptions(1)->SortType(), gsNumeric);
    ASSERT_TRUE(ClickAt(CellCenter(grid, 1, 0)));
    ASSERT_TRUE(Until([&] { return grid->Cells(1, 1) == u"410"; }));
    EXPECT_EQ(Column(grid, 1), (std::vector<String>{u"410", u"35", u"7", u""}));
    ASSERT_TRUE(ClickAt(CellCenter(grid, 0, 0)));
    ASSERT_TRUE(Until([&] { return grid->Cells(0, 1) != u"Obrat"; }));
    EXPECT_EQ(Column(grid, 0), (std::vector<String>{u"Avízo\r\nk platbe", u"Banka", u"Dve\nriadky", u"Obrat"}));
    EXPECT_EQ(Column(grid, 1), (std::vector<String>{u"7", u"", u"35", u"410"})) << "each amount beside its name";
    vcl::Application->ProcessMessages();
    form->Update();
    EXPECT_TRUE(vcl::SaveWindowToPng(form->Handle(), rtl::Utf8ToString(Png("string-grid-blanks" + Look(styled)))));
    form->Hide();
  }
}

}  // namespace
