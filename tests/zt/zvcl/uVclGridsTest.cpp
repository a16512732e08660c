// The grid engine: extent tables and resizing, the draw layout and point to
// cell with edges and hidden cells, scrolling on the 0..127 scale and by
// pixels, keyboard navigation and in-place editing under the scripted
// responder, painting (pixels and a picture), the sparse lists and the
// string grid.
#include "zt/zvcl/uVclGrids.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

#include "TestSupport.h"
#include "platform/graphics/GfxBitmap.h"
#include "platform/graphics/GfxColors.h"
#include "platform/graphics/GfxFonts.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclDialogs.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclMask.h"
#include "platform/vcl/VclResponder.h"
#include "platform/vcl/VclTestSupport.h"
#include "platform/styles/StyleTestSupport.h"
#include "zt/zvcl/uVclGridsEdit.h"

namespace {

using namespace vcl;
using zt::TGridCoord;
using zt::TGridDrawInfo;
using zt::TGridRect;
using zt::TZVclDrawGrid;
using zt::TZVclStringGrid;

// A grid with edge margins, the layout and scroll calls reachable.
class TGridProbe : public TZVclDrawGrid {
 public:
  // Both margins default to 0, which gives an ordinary draw grid. A base constructor cannot reach
  // the overrides below, so the margins take effect with layouts computed after construction.
  explicit TGridProbe(TComponent* owner, Integer horzEdge = 0, Integer vertEdge = 0)
      : TZVclDrawGrid(owner), fHorzEdge(horzEdge), fVertEdge(vertEdge) {}
  // Computes the layout anew on each call. A result kept in a variable does not follow later
  // changes of widths or options and has to be fetched again.
  TGridDrawInfo Info() {
    TGridDrawInfo di;
    ComputeDrawInfo(di);
    return di;
  }
  // Maps a client point to a cell through a fresh layout, so a test may change a width and ask
  // again at once.
  TGridCoord At(Integer x, Integer y) {
    const TGridDrawInfo di = Info();
    return CellAtPoint(x, y, di);
  }
  using TZVclDrawGrid::AdjustCellCount;
  using TZVclDrawGrid::SetTopLeftCell;

 protected:
  Integer HorzEdgeSize() override { return fHorzEdge; }
  Integer VertEdgeSize() override { return fVertEdge; }

 private:
  Integer fHorzEdge, fVertEdge;
};

// A shown form holding one probe grid of the given client size (no border).
struct TGridFormFixture {
  TForm* Form;
  TGridProbe* Grid;
  // Builds the form and the grid but does not show them, so a test can still set counts and widths
  // before the first paint. The backend comes first because the controls are made on it; the last
  // argument asks for real pixels, which the painting tests read.
  TGridFormFixture(Integer width, Integer height, zt::TScrollStyle bars, Integer horzEdge = 0, Integer vertEdge = 0,
                   bool pixels = false) {
    UseHeadlessBackend(DefaultHeadlessScreen(), pixels);
    Form = rtl::NewObject<TForm>(nullptr);
    Form->SetName(u"GridForm");
    // The form is larger than the grid by 60 and 80 pixels, leaving room for its frame and caption
    // around the grid.
    Form->SetBounds(0, 0, width + 60, height + 80);
    Grid = new TGridProbe(Form, horzEdge, vertEdge);
    Grid->SetName(u"Grid");
    // Without a border the client area equals the bounds, so the numbers in the tests can be
    // computed straight from width and height.
    Grid->SetGridBorderStyle(bsNone);
    Grid->SetScrollBars(bars);
    Grid->SetParent(Form);
    Grid->SetBounds(0, 0, width, height);
  }
  // The form owns the grid, so freeing it ends both.
  ~TGridFormFixture() { rtl::FreeObject(Form); }
  void Show() {
    Form->Show();
    // Works off the messages queued by showing, so that later checks see a settled window.
    Application->ProcessMessages();
  }
};

// Follows the width table through its life: made by the first single width, extended with the
// count, dropped by a new default. Reads beyond the count are harmless while writes there are
// refused.
TEST(VclGridModel, ExtentTablesFollowTheCountsAndRefuseBadIndexes) {
  TGridFormFixture f(300, 200, zt::ssNone);
  zt::TZVclCustomGrid* g = f.Grid;
  EXPECT_EQ(g->ColCount(), 5);
  EXPECT_EQ(g->RowCount(), 5);
  EXPECT_FALSE(g->HasColWidthTable());
  g->SetColWidths(1, 30);
  EXPECT_TRUE(g->HasColWidthTable());
  g->SetColCount(7);
  EXPECT_EQ(g->GetColWidths(1), 30);
  EXPECT_EQ(g->GetColWidths(6), 64) << "new columns take the default width";
  EXPECT_EQ(g->GetColWidths(7), 64) << "beyond the count: the default";
  try {
    g->SetColWidths(7, 10);
    ADD_FAILURE() << "an index at the count is refused";
  } catch (const zt::EInvalidGridOperation& e) {
    EXPECT_EQ(Msg(e), "Grid index out of range");
  }
  try {
    // At least one column has to scroll, so with 7 columns 6 is the highest fixed count and 7 is
    // refused.
    g->SetFixedCols(7);
    ADD_FAILURE();
  } catch (const zt::EInvalidGridOperation& e) {
    EXPECT_EQ(Msg(e), "Fixed column count must be less than column count");
  }
  EXPECT_EQ(g->FixedCols(), 1) << "a refused count changes nothing";
  EXPECT_THROW(g->SetFixedRows(-1), zt::EInvalidGridOperation);
  g->SetDefaultColWidth(50);
  EXPECT_FALSE(g->HasColWidthTable()) << "a new default drops the individual widths";
  EXPECT_EQ(g->GetColWidths(1), 50);
  // A count of 0 is raised to 1. The fixed count then drops from 1 to 0, because it has to stay
  // below the column count.
  g->SetColCount(0);
  EXPECT_EQ(g->ColCount(), 1);
  EXPECT_EQ(g->FixedCols(), 0);
  // Alignments: fixed rows take the default with the default options.
  g->SetColCount(4);
  g->SetColAlignments(2, zt::taRightJustify);
  // Row 0 is fixed and keeps the default alignment, while row 1 of the same column follows the
  // column's own.
  EXPECT_EQ(g->GetCellAlignments(2, 0), zt::taLeftJustify);
  EXPECT_EQ(g->GetCellAlignments(2, 1), zt::taRightJustify);
  // Update counter: an unmatched end is ignored, nesting counts.
  g->EndUpdate();
  EXPECT_FALSE(g->IsUpdating());
  g->BeginUpdate();
  g->BeginUpdate();
  g->EndUpdate();
  EXPECT_TRUE(g->IsUpdating());
  g->EndUpdate();
  EXPECT_FALSE(g->IsUpdating());
}

// Columns or rows inserted or deleted in the middle: the cells after them
// keep their widths, heights, tab stops and alignments.
TEST(VclGridModel, InsertedAndDeletedCellsShiftTheTablesBehindThem) {
  TGridFormFixture f(300, 200, zt::ssNone);
  TGridProbe* g = f.Grid;
  g->SetColCount(4);
  // Widths of 10, 20, 30 and 40 make it visible which column ended up where.
  for (Integer c = 0; c < 4; ++c) g->SetColWidths(c, 10 * (c + 1));
  g->SetTabStops(3, false);
  g->SetColAlignments(3, zt::taRightJustify);
  g->SetRowHeights(3, 40);

  // Arguments are the index, the number of cells (negative to delete) and whether rows are meant.
  // Two columns go in before column 1, so old columns 1 to 3 become 3 to 5 and the new ones have
  // the default width of 64.
  g->AdjustCellCount(1, 2, false);
  ASSERT_EQ(g->ColCount(), 6);
  const Integer widths[] = {10, 64, 64, 20, 30, 40};
  for (Integer c = 0; c < 6; ++c) EXPECT_EQ(g->GetColWidths(c), widths[c]) << "column " << c;
  EXPECT_TRUE(g->GetTabStops(1));
  EXPECT_FALSE(g->GetTabStops(5)) << "the tab stop went with its column";
  EXPECT_EQ(g->GetColAlignments(5), zt::taRightJustify);
  EXPECT_EQ(g->GetColAlignments(3), zt::taLeftJustify);

  // Removes columns 0 to 2 with their widths 10, 64 and 64. What remains is 20, 30 and 40, and the
  // tab stop and alignment of column 5 move to column 2.
  g->AdjustCellCount(0, -3, false);
  ASSERT_EQ(g->ColCount(), 3);
  EXPECT_EQ(g->GetColWidths(0), 20);
  EXPECT_EQ(g->GetColWidths(2), 40);
  EXPECT_FALSE(g->GetTabStops(2));
  EXPECT_EQ(g->GetColAlignments(2), zt::taRightJustify);

  g->AdjustCellCount(1, 1, true);
  EXPECT_EQ(g->RowCount(), 6);
  EXPECT_EQ(g->GetRowHeights(4), 40) << "the row height moved down with its row";
  // From row 2 on there are 4 rows, so 5 cannot be deleted. The call is refused as a whole and
  // does not delete the 4 that exist.
  EXPECT_THROW(g->AdjustCellCount(2, -5, true), zt::EInvalidGridOperation);
  EXPECT_EQ(g->RowCount(), 6) << "a refused deletion changes nothing";
}

TEST(VclGridModel, MovingAColumnCarriesItsWidthAndTheCurrentColumn) {
  TGridFormFixture f(300, 200, zt::ssNone);
  zt::TZVclCustomGrid* g = f.Grid;
  g->SetColCount(7);
  // Widths 10 to 16 identify the columns after the move.
  for (Integer i = 0; i < 7; ++i) g->SetColWidths(i, 10 + i);
  g->SetCol(4);
  std::vector<std::pair<Integer, Integer>> moves;
  // An event needs a method of an rtl::TObject, so a small local class passes the moved indexes on
  // to the vector.
  struct TMoves : rtl::TObject {
    std::vector<std::pair<Integer, Integer>>* Log;
    void Moved(rtl::TObject*, Integer a, Integer b) { Log->emplace_back(a, b); }
  } rec;
  rec.Log = &moves;
  f.Grid->OnColumnMoved = rtl::MethodOf<&TMoves::Moved>(&rec);
  // The order becomes 0, 1, 3, 4, 5, 2, 6. Index 5 now has width 12, index 2 has 13 and index 4
  // has 15; the current column 4 slides to index 3 and stays the same column.
  g->MoveColumnTo(2, 5);
  EXPECT_EQ(g->GetColWidths(5), 12);
  EXPECT_EQ(g->GetColWidths(2), 13);
  EXPECT_EQ(g->GetColWidths(4), 15);
  EXPECT_EQ(g->Col(), 3);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0], std::make_pair(2, 5));
  // Column 0 with width 10 goes, so the first width is now 11.
  g->RemoveColumn(0);
  EXPECT_EQ(g->ColCount(), 6);
  EXPECT_EQ(g->GetColWidths(0), 11);
}

TEST(VclGridModel, MovingAColumnCarriesItsAlignmentAndTabStopWithoutWidths) {
  TGridFormFixture f(300, 200, zt::ssNone);
  zt::TZVclCustomGrid* g = f.Grid;
  g->SetColAlignments(1, zt::taRightJustify);
  g->SetTabStops(1, false);
  // Makes sure no width table exists: alignments and tab stops have tables of their own and must
  // move also when there are no widths to move.
  ASSERT_FALSE(g->HasColWidthTable());
  g->MoveColumnTo(1, 3);
  EXPECT_EQ(g->GetColAlignments(3), zt::taRightJustify);
  // Old column 2 has moved to index 1 and brings its default alignment and tab stop with it.
  EXPECT_EQ(g->GetColAlignments(1), zt::taLeftJustify);
  EXPECT_FALSE(g->GetTabStops(3));
  EXPECT_TRUE(g->GetTabStops(1));
}

// A column takes 64 + 1 pixels, so columns begin at 0, 65, 130, 195 and 260. Column 3 is the last
// that fits into 300, and column 4 is cut off there. Five rows of 25 end at 125, which leaves
// empty space below.
TEST(VclGridLayout, TheDrawLayoutAndPointToCell) {
  // 300 x 200, no edges: columns of 64 plus a line, rows of 24 plus a line.
  TGridFormFixture f(300, 200, zt::ssNone);
  f.Show();
  TGridDrawInfo di = f.Grid->Info();
  EXPECT_EQ(di.Horz.FixedBoundary, 65);
  EXPECT_EQ(di.Horz.GridExtent, 300);
  EXPECT_EQ(di.Horz.LastFullVisibleCell, 3);
  EXPECT_EQ(di.Horz.GridBoundary, 300) << "a partly shown column ends at the extent";
  EXPECT_EQ(di.Horz.FullVisBoundary, 260);
  EXPECT_EQ(di.Vert.LastFullVisibleCell, 4);
  EXPECT_EQ(di.Vert.GridBoundary, 125);
  // Counts scrolling columns shown in full, here 1 to 3; the fixed column is not among them.
  EXPECT_EQ(f.Grid->VisibleColCount(), 3);
  // A cell's rectangle leaves out its line: column 1 spans 65 to 129, and the line lies at 129.
  EXPECT_EQ(f.Grid->CellRect(1, 1), TRect(65, 25, 129, 49));
  EXPECT_EQ(f.Grid->CellRect(4, 1), TRect(260, 25, 300, 49)) << "clipped at the extent";
  struct TCase {
    Integer X, Y;
    // CellAtPoint answers each axis on its own, so below the last row the column is still found
    // and just the row is -1. MouseCoord gives -1 for both as soon as one axis misses. A point on
    // a line belongs to the cell before it, as at 64, 24.
    Integer Col, Row;       // CellAtPoint
    Integer MCol, MRow;     // MouseCoord
  };
  const TCase cases[] = {
      {0, 0, 0, 0, 0, 0},       {64, 24, 0, 0, 0, 0},   {65, 25, 1, 1, 1, 1},
      {129, 10, 1, 0, 1, 0},    {130, 10, 2, 0, 2, 0},  {299, 124, 4, 4, 4, 4},
      {100, 125, 1, -1, -1, -1}, {100, 199, 1, -1, -1, -1},
  };
  for (const TCase& c : cases) {
    const TGridCoord at = f.Grid->At(c.X, c.Y);
    EXPECT_EQ(at.X, c.Col) << c.X << "," << c.Y;
    EXPECT_EQ(at.Y, c.Row) << c.X << "," << c.Y;
    const TGridCoord m = f.Grid->MouseCoord(c.X, c.Y);
    EXPECT_EQ(m.X, c.MCol) << c.X << "," << c.Y;
    EXPECT_EQ(m.Y, c.MRow) << c.X << "," << c.Y;
  }
  // A hidden column takes no pixels and no line; a column of width 0 one line.
  f.Grid->SetColWidths(2, -1);
  // With column 2 hidden, column 3 starts at 2 * 65 = 130, so x 140 falls into it.
  EXPECT_EQ(f.Grid->At(140, 10).X, 3);
  EXPECT_EQ(f.Grid->CellRect(3, 1).Left, 130);
  f.Grid->SetColWidths(2, 0);
  // At width 0 the line of column 2 still takes x 130, which pushes column 3 to 131. That single
  // pixel is the one place where column 2 can be hit.
  EXPECT_EQ(f.Grid->CellRect(3, 1).Left, 131);
  EXPECT_EQ(f.Grid->At(130, 10).X, 2);
  // Without line options the cells touch.
  f.Grid->SetOptions(zt::TGridOptions{zt::goRangeSelect});
  di = f.Grid->Info();
  EXPECT_EQ(di.Horz.EffectiveLineWidth, 0);
  EXPECT_EQ(di.Vert.FixedBoundary, 24);
}

// The margins are taken off at both ends: 300 - 8 gives the extent of 292 and 200 - 4 gives 196.
// The fixed column ends at 8 + 65 = 73, and cell 1, 1 begins at 73 and 4 + 25 = 29.
TEST(VclGridLayout, EdgeMarginsShiftTheCellArea) {
  TGridFormFixture f(300, 200, zt::ssNone, 8, 4);
  f.Show();
  const TGridDrawInfo di = f.Grid->Info();
  EXPECT_EQ(di.Horz.GridBegin, 8);
  EXPECT_EQ(di.Horz.GridExtent, 292);
  EXPECT_EQ(di.Vert.GridBegin, 4);
  EXPECT_EQ(di.Vert.GridExtent, 196);
  EXPECT_EQ(di.Horz.FixedBoundary, 73);
  EXPECT_EQ(f.Grid->At(3, 10).X, 0) << "the leading margin maps to the first fixed cell";
  EXPECT_EQ(f.Grid->CellRect(1, 1), TRect(73, 29, 137, 53));
}

// Below the fixed row 7 rows fit, so the top row runs from 1 to 93, which is 92 steps laid on 127
// positions. Top row 8 gives 7 * 127 / 92, rounded to 10; position 64 leads back to 1 + 64 * 92 /
// 127, which is row 47.
TEST(VclGridScroll, ThumbPositionsRunOnTheScaleOf127) {
  // 100 rows of 25 pixels in 200: rows 93..99 fill the last page.
  TGridFormFixture f(400, 200, zt::ssVertical);
  f.Grid->SetRowCount(100);
  f.Show();
  HWND h = f.Grid->Handle();
  Integer mn = -1, mx = -1;
  GetScrollRange(h, SB_VERT, mn, mx);
  EXPECT_EQ(mn, 0);
  EXPECT_EQ(mx, 127);
  struct TCase {
    // The scroll code with its thumb position, then the top row and thumb expected afterwards.
    Integer Code, Pos;
    Integer Top, Thumb;
  };
  // The cases build on each other and have to stay in this order. A page makes the last full row
  // the top one, 2 to 8, and back again. At the bottom another line down changes nothing, and
  // tracking is ignored while its option is off.
  const TCase cases[] = {
      {SB_LINEDOWN, 0, 2, 1},      {SB_PAGEDOWN, 0, 8, 10},  {SB_PAGEUP, 0, 2, 1},
      {SB_THUMBPOSITION, 64, 47, 64}, {SB_BOTTOM, 0, 93, 127}, {SB_LINEDOWN, 0, 93, 127},
      {SB_TOP, 0, 1, 0},            {SB_THUMBTRACK, 100, 1, 0},
  };
  for (const TCase& c : cases) {
    f.Grid->ApplyScrollCode(SB_VERT, c.Code, c.Pos, true);
    EXPECT_EQ(f.Grid->TopRow(), c.Top) << "code " << c.Code << " pos " << c.Pos;
    EXPECT_EQ(GetScrollPos(h, SB_VERT), c.Thumb) << "code " << c.Code << " pos " << c.Pos;
  }
  // The bar's own messages go the same way; thumb tracking only when asked.
  f.Grid->SetOptions(f.Grid->Options() + zt::TGridOptions{zt::goThumbTracking});
  // The message carries the code in the low and the position in the high 16 bits. Position 127 is
  // the end of the scale and so means top row 93.
  SendMessage(h, WM_VSCROLL, WPARAM(SB_THUMBTRACK | (127 << 16)), 0);
  EXPECT_EQ(f.Grid->TopRow(), 93);
  // Moving the current cell below the view scrolls it into view.
  f.Grid->SetRow(20);
  EXPECT_EQ(f.Grid->TopRow(), 20) << "the cell is above the view: it becomes the top row";
  // Rows 20 to 26 are in view. Row 40 becomes the last of seven, which puts row 34 at the top.
  f.Grid->SetRow(40);
  EXPECT_EQ(f.Grid->TopRow(), 34) << "below the view: it becomes the last full row";
  // A shorter grid clamps the top row.
  f.Grid->SetRowCount(10);
  EXPECT_EQ(f.Grid->TopRow(), 3);
  // Nothing scrolls while updating.
  f.Grid->BeginUpdate();
  f.Grid->SetRowCount(4);
  GetScrollRange(h, SB_VERT, mn, mx);
  EXPECT_EQ(mx, 127) << "ranges wait for the end of the update";
  f.Grid->EndUpdate();
  GetScrollRange(h, SB_VERT, mn, mx);
  // Four rows fit into the view, so the range that was held back during the update now becomes 0.
  EXPECT_EQ(mx, 0);
}

// A single column cannot be scrolled cell by cell, so the bar counts pixels here. The range is the
// hidden part, 500 - 300 = 200, and a page back from there would go below 0 and stops at it.
TEST(VclGridScroll, OneColumnScrollsByPixels) {
  TGridFormFixture f(300, 200, zt::ssHorizontal);
  f.Grid->SetColCount(1);
  f.Grid->SetColWidths(0, 500);
  f.Show();
  HWND h = f.Grid->Handle();
  Integer mn = -1, mx = -1;
  GetScrollRange(h, SB_HORZ, mn, mx);
  EXPECT_EQ(mx, 200);
  f.Grid->ApplyScrollCode(SB_HORZ, SB_BOTTOM, 0, true);
  EXPECT_EQ(f.Grid->ColOffset(), 200);
  EXPECT_EQ(GetScrollPos(h, SB_HORZ), 200);
  f.Grid->ApplyScrollCode(SB_HORZ, SB_PAGEUP, 0, true);
  EXPECT_EQ(f.Grid->ColOffset(), 0) << "clamped at 0";
  f.Grid->ApplyScrollCode(SB_HORZ, SB_THUMBPOSITION, 120, true);
  EXPECT_EQ(f.Grid->ColOffset(), 120);
  f.Grid->ApplyScrollCode(SB_HORZ, SB_TOP, 0, true);
  EXPECT_EQ(f.Grid->ColOffset(), 0);
}

// The column is 70000 wide and the offset can reach 69700, more than 16 bits can hold. A position
// taken from the scroll message alone would be cut off.
TEST(VclGridScroll, DraggingTheThumbOfOneWideColumnScrollsToWhereItIsLetGo) {
  // A column wider than the 16 bits of the scroll message: the grid reads
  // the released track position in full.
  TGridFormFixture f(300, 200, zt::ssHorizontal);
  f.Grid->SetColCount(1);
  f.Grid->SetColWidths(0, 70000);
  f.Show();
  const HWND h = f.Grid->Handle();
  TRect client;
  GetClientRect(h, client);
  const Integer arrow = GetSystemMetrics(SM_CXHSCROLL);
  TScrollBarInfo bar;
  ASSERT_TRUE(GetScrollBarInfo(h, OBJID_HSCROLL, bar));
  const Integer y = (bar.rcScrollBar.Top + bar.rcScrollBar.Bottom) / 2;
  // Two pixels into the thumb, whose top is given relative to the bar. A press beside the thumb
  // would page and not drag.
  const Integer grab = bar.rcScrollBar.Left + bar.xyThumbTop + 2;
  // The way the thumb can travel: the length of the bar without its two arrows and without the
  // thumb itself. Half of it must therefore give half of the largest offset.
  const Integer free = bar.rcScrollBar.Width() - 2 * arrow - (bar.xyThumbBottom - bar.xyThumbTop);
  MouseDown(TPoint(grab, y));
  MouseMove(TPoint(grab + free / 2, y));
  MouseUp(TPoint(grab + free / 2, y));
  Application->ProcessMessages();
  const Integer maxOffset = 70000 - client.Width();
  // One pixel of the mouse stands for many pixels of the column, so the offset can be expected
  // just within 2 percent of the maximum.
  EXPECT_NEAR(f.Grid->ColOffset(), maxOffset / 2, maxOffset / 50);
  EXPECT_EQ(GetScrollPos(h, SB_HORZ), f.Grid->ColOffset());
}

TEST(VclGridScroll, HiddenColumnsAreSkippedAndAFittingGridHasNoRange) {
  TGridFormFixture f(300, 200, zt::ssBoth);
  f.Grid->SetColCount(8);
  // Columns 2 and 3 are hidden with -1, so one line to the right from column 1 must end at column
  // 4.
  f.Grid->SetColWidths(2, -1);
  f.Grid->SetColWidths(3, -1);
  f.Show();
  EXPECT_EQ(f.Grid->LeftCol(), 1);
  f.Grid->SetTopLeftCell(1, 1);
  f.Grid->ApplyScrollCode(SB_HORZ, SB_LINEDOWN, 0, true);
  EXPECT_EQ(f.Grid->LeftCol(), 4) << "hidden columns are passed over";
  // All columns fit and the first scrolling column is hidden: no range.
  f.Grid->SetColCount(4);
  // The new default also brings the hidden columns back, so column 1 has to be hidden after it.
  // The three columns left take 3 * 41 = 123 of 300 pixels.
  f.Grid->SetDefaultColWidth(40);
  f.Grid->SetColWidths(1, -1);
  Integer mn = -1, mx = -1;
  GetScrollRange(f.Grid->Handle(), SB_HORZ, mn, mx);
  EXPECT_EQ(mx, 0);
  // A pan of 5 pixels with rows 24 high scrolls nothing; one of 50 two rows.
  f.Grid->SetRowCount(40);
  // Begins the pan at y 100. The next call moves 5 pixels, less than a row, and the one after it
  // 50 more, which is two rows of 24 plus their lines.
  f.Grid->PanGesture(TPoint(10, 100), true, false);
  f.Grid->PanGesture(TPoint(10, 95), false, false);
  EXPECT_EQ(f.Grid->TopRow(), 1);
  f.Grid->PanGesture(TPoint(10, 45), false, false);
  EXPECT_EQ(f.Grid->TopRow(), 3);
}

// The keyboard, through the form's key path, as a person types.
class TGridKeyForm : public TForm {
 public:
  // The form owns the grid. With a height of 200 and rows of 25 pixels the fixed row and 7
  // scrolling rows are visible, and the paging cases count on that. The extra options are added to
  // the default ones.
  explicit TGridKeyForm(zt::TGridOptions extra, Integer rows = 5) {
    SetName(u"Keys");
    SetBounds(0, 0, 400, 260);
    Grid = new TZVclStringGrid(this);
    Grid->SetName(u"Grid");
    Grid->SetParent(this);
    Grid->SetGridBorderStyle(bsNone);
    Grid->SetScrollBars(zt::ssVertical);
    Grid->SetBounds(0, 0, 360, 200);
    Grid->SetRowCount(rows);
    Grid->SetOptions(Grid->Options() + extra);
  }
  TZVclStringGrid* Grid;
};

// Each case gets a form of its own, starts at a given cell, types the script through a modal loop
// and then compares selection, current cell and top row.
TEST(VclGridKeyboard, KeysMoveTheCurrentCellAndTheSelection) {
  vcltest::TInteractiveScope interactive(true);
  using zt::TGridOptions;
  struct TCase {
    const char* What;
    TGridOptions Extra;
    Integer Rows;
    // Set before the form is shown, so the script starts from this cell.
    TGridCoord Start;
    const char16_t* Script;
    TGridRect Selection;  // anchor and current cell, normalised
    Integer Col, Row, TopRow;
  };
  const TGridOptions none{}, tabs{zt::goTabs}, rowSelect{zt::goRowSelect};
  // Some cases worked out: Down, Down, Right leads from 1, 1 to column 2, row 3. Tab from the last
  // cell 4, 4 wraps to 1, 1. Page Down with rows 1 to 7 in view makes row 7 current and the top
  // one. Down from fixed column 0 goes on in the first scrolling column.
  const TCase cases[] = {
      {"arrows", none, 5, {1, 1}, u"key Down\nkey Down\nkey Right", {2, 3, 2, 3}, 2, 3, 1},
      {"clamped at the edges", none, 5, {1, 1}, u"key Up\nkey Left\nkey Left", {1, 1, 1, 1}, 1, 1, 1},
      {"Home and End", none, 5, {2, 2}, u"key End", {4, 2, 4, 2}, 4, 2, 1},
      {"Ctrl+End and Ctrl+Home", none, 5, {2, 2}, u"key Ctrl+End", {4, 4, 4, 4}, 4, 4, 1},
      {"Shift extends from the anchor", none, 5, {1, 1}, u"key Shift+Down\nkey Shift+Right", {1, 1, 2, 2}, 2, 2, 1},
      {"a plain move collapses it", none, 5, {1, 1}, u"key Shift+Down\nkey Right", {2, 2, 2, 2}, 2, 2, 1},
      {"Tab wraps to the first cell", tabs, 5, {4, 4}, u"key Tab", {1, 1, 1, 1}, 1, 1, 1},
      {"Shift+Tab goes back a row", tabs, 5, {1, 2}, u"key Shift+Tab", {4, 1, 4, 1}, 4, 1, 1},
      {"row select: Right is Down", rowSelect, 5, {1, 1}, u"key Right", {1, 2, 4, 2}, 1, 2, 1},
      {"Ctrl+Down scrolls only", none, 40, {1, 3}, u"key Ctrl+Down\nkey Ctrl+Down", {1, 3, 1, 3}, 1, 3, 3},
      {"Page Down", none, 40, {1, 1}, u"key PgDn", {1, 7, 1, 7}, 1, 7, 7},
      {"a key that moves nothing leaves a fixed column current", none, 5, {0, 2}, u"key F5\nkey Shift+F5",
       {0, 2, 0, 2}, 0, 2, 1},
      {"Down from a fixed column", none, 5, {0, 2}, u"key Down", {1, 3, 1, 3}, 1, 3, 1},
  };
  for (const TCase& c : cases) {
    UseHeadlessBackend();
    auto* form = new TGridKeyForm(c.Extra, c.Rows);
    form->Grid->FocusCellAt(c.Start.X, c.Start.Y, true);
    TScriptedResponder r;
    // The script waits for the form by its name and closes it at the end. Without the close
    // ShowModal would not return.
    r.Expect(u"Keys").Load(c.Script).Close();
    // The responder has to be installed before ShowModal, which does not come back until the form
    // is closed.
    r.Install();
    form->ShowModal();
    EXPECT_TRUE(r.Finished()) << c.What << ": " << U8(r.Failure());
    EXPECT_EQ(form->Grid->Selection(), c.Selection) << c.What << ": " << U8(form->Grid->Selection().ToString());
    EXPECT_EQ(form->Grid->Col(), c.Col) << c.What;
    EXPECT_EQ(form->Grid->Row(), c.Row) << c.What;
    EXPECT_EQ(form->Grid->TopRow(), c.TopRow) << c.What;
    // Removed before the form goes and before the next case installs its own.
    r.Uninstall();
    rtl::FreeObject(form);
  }
}

TEST(VclGridKeyboard, TabWithoutTabStopsEndsAfterOneCycle) {
  // Tab walks at most one cycle of the scrolling columns and ends, also
  // when a fixed column is current (without tab stops it once walked
  // forever).
  vcltest::TInteractiveScope interactive(true);
  struct TCase {
    const char* What;
    TGridCoord Start;
    Integer TabStop;  // the one column that is a tab stop, -1 for none
    Integer Col, Row;
  };
  // From 2, 1 the walk passes columns 3 and 4, wraps to row 2 and ends after columns 1 and 2, at
  // 2, 2. From fixed column 0 it passes 1 to 4 and ends at column 1 of row 2. With column 3 as a
  // stop it ends there in the same row.
  const TCase cases[] = {
      {"from a scrolling column: the same column one row down", {2, 1}, -1, 2, 2},
      {"from the fixed column: the first scrolling column one row down", {0, 1}, -1, 1, 2},
      {"from the fixed column to the one tab stop", {0, 1}, 3, 3, 1},
  };
  for (const TCase& c : cases) {
    UseHeadlessBackend();
    auto* form = new TGridKeyForm(zt::TGridOptions{zt::goTabs});
    // New columns are tab stops, so each one is set. With -1 the comparison matches no column and
    // none remains a stop.
    for (Integer col = 0; col < form->Grid->ColCount(); ++col) form->Grid->SetTabStops(col, col == c.TabStop);
    form->Grid->FocusCellAt(c.Start.X, c.Start.Y, true);
    TScriptedResponder r;
    r.Expect(u"Keys").Key(u"Tab").Close();
    r.Install();
    form->ShowModal();
    EXPECT_TRUE(r.Finished()) << c.What << ": " << U8(r.Failure());
    EXPECT_EQ(form->Grid->Col(), c.Col) << c.What;
    EXPECT_EQ(form->Grid->Row(), c.Row) << c.What;
    r.Uninstall();
    rtl::FreeObject(form);
  }
}

// Claims the wheel's notches upward only.
struct TGridWheelClaim : rtl::TObject {
  Integer Calls = 0;
  // Counts the call and leaves the flag alone, so the grid goes on to move the row itself.
  void Down(rtl::TObject*, TShiftState, TPoint, bool&) { ++Calls; }
  void Up(rtl::TObject*, TShiftState, TPoint, bool& handled) {
    ++Calls;
    handled = true;
  }
};

TEST(VclGridKeyboard, TheWheelEventsAreAskedBeforeTheRowMoves) {
  TGridFormFixture f(300, 200, zt::ssVertical);
  f.Grid->SetRowCount(20);
  f.Show();
  TGridWheelClaim claim;
  f.Grid->OnMouseWheelDown = rtl::MethodOf<&TGridWheelClaim::Down>(&claim);
  f.Grid->OnMouseWheelUp = rtl::MethodOf<&TGridWheelClaim::Up>(&claim);
  f.Grid->SetRow(3);
  // The distance is in the high word: 120 is one notch up, and -120 is passed as the unsigned word
  // 65416. The row stays at 3 for the first and goes to 4 for the second, while both handlers are
  // called.
  SendMessage(f.Grid->Handle(), WM_MOUSEWHEEL, MakeWParam(0, Word(120)), 0);
  EXPECT_EQ(f.Grid->Row(), 3) << "the handler took the notch";
  SendMessage(f.Grid->Handle(), WM_MOUSEWHEEL, MakeWParam(0, Word(-120)), 0);
  EXPECT_EQ(f.Grid->Row(), 4) << "the handler left it";
  EXPECT_EQ(claim.Calls, 2);
}

// Refuses every cell of column 2.
class TColumnTwoRefuser : public rtl::TObject {
 public:
  // Decides on each call by the column alone, whatever the flag held before.
  void SelectCell(rtl::TObject*, Integer col, Integer, bool& can) { can = col != 2; }
};

TEST(VclGridKeyboard, ARefusedCellStopsKeysClicksAndWrites) {
  vcltest::TInteractiveScope interactive(true);
  UseHeadlessBackend();
  auto* form = new TGridKeyForm({});
  TColumnTwoRefuser refuser;
  form->Grid->OnSelectCell = rtl::MethodOf<&TColumnTwoRefuser::SelectCell>(&refuser);
  // A refused cell is no error: the call returns and the current column stays 1.
  form->Grid->SetCol(2);
  EXPECT_EQ(form->Grid->Col(), 1);
  // Column 5 lies outside the default 0 to 4. That throws, unlike a cell that the handler refuses.
  EXPECT_THROW(form->Grid->SetCurrentCell(5, 0, true, true), zt::EInvalidGridOperation);
  TScriptedResponder r;
  // Right would lead from column 1 to the refused column 2. The key is dropped and does not jump
  // on to column 3.
  r.Expect(u"Keys").Key(u"Right").Close();
  r.Install();
  form->ShowModal();
  EXPECT_TRUE(r.Finished()) << U8(r.Failure());
  EXPECT_EQ(form->Grid->Col(), 1);
  r.Uninstall();
  rtl::FreeObject(form);
}

TEST(VclGridEditor, TypingOpensTheEditorAndEnterStoresTheText) {
  vcltest::TInteractiveScope interactive(true);
  UseHeadlessBackend();
  auto* form = new TGridKeyForm(zt::TGridOptions{zt::goEditing});
  form->Grid->SetCells(2, 1, u"old");
  TScriptedResponder r;
  // The script step by step: "abc" opens the editor in cell 1, 1 and Enter stores it. Right goes
  // to 2, 1, where F2 opens the editor on "old" and "!" is added. After Enter, Down moves to 2, 2
  // and a last Enter opens the editor there, which is the moment the check runs.
  r.Expect(u"Keys")
      .Load(u"type abc\nkey Enter\nkey Right\nkey F2\ntype !\nkey Enter\nkey Down\nkey Enter")
      .Do(u"look", [&](TCustomForm*) {
        EXPECT_TRUE(form->Grid->EditorMode()) << "Enter opens the editor";
        ASSERT_NE(form->Grid->InplaceEditor(), nullptr);
        // Cell 2, 2 was not filled, so its whole text is empty and so is the selection.
        EXPECT_EQ(U8(form->Grid->InplaceEditor()->SelText()), "") << "in editor mode the whole text is selected";
      })
      .Key(u"Esc")
      .Close();
  r.Install();
  form->ShowModal();
  EXPECT_TRUE(r.Finished()) << U8(r.Failure());
  EXPECT_EQ(U8(form->Grid->Cells(1, 1)), "abc") << "the typed letter replaced the empty text";
  EXPECT_EQ(U8(form->Grid->Cells(2, 1)), "old!") << "F2 put the caret at the end";
  r.Uninstall();
  rtl::FreeObject(form);
}

// Gives the cells of column 2 a mask of three digits.
struct TGridDigitMask : rtl::TObject {
  // Writes the mask for column 2 and leaves the text untouched for other columns, which therefore
  // have none.
  void Mask(rtl::TObject*, Integer col, Integer, String& mask) {
    if (col == 2) mask = u"000;1;_";
  }
};

// A cell's edit mask shapes what is typed into the in-place editor, and a
// character the mask refuses beeps; a cell without a mask takes anything.
// Leaving the masked cell with a digit missing reports the mask's error to
// the person (the application's error report: a box).
TEST(VclGridEditor, ACellsEditMaskShapesWhatIsTypedAndARefusedKeyBeeps) {
  vcltest::TInteractiveScope interactive(true);
  UseHeadlessBackend();
  auto* form = new TGridKeyForm(zt::TGridOptions{zt::goEditing});
  TGridDigitMask mask;
  form->Grid->OnGetEditMask = rtl::MethodOf<&TGridDigitMask::Mask>(&mask);
  form->Grid->FocusCellAt(2, 1, true);
  // The beep counter runs on through the process, so the test compares with its value at the
  // start.
  const rtl::Cardinal beeps = MessageBeepCount();
  ClearMessageBoxLog();
  TScriptedResponder r;
  // F2 and Home put the caret on the first place. "1" is taken, "a" is refused with a beep, and
  // "2" fills the second place. Enter then reports the missing third digit in a box, and the
  // script goes on with the form after OK. Left leads to column 1, where "x9" is stored as typed.
  r.Expect(u"Keys")
      .Load(u"key F2\nkey Home\ntype 1a2\nkey Enter")
      .Expect(u"MessageBox")
      .Answer(IDOK)
      .Expect(u"Keys")
      .Load(u"key Left\nkey F2\ntype x9\nkey Enter")
      .Close();
  r.Install();
  form->ShowModal();
  EXPECT_TRUE(r.Finished()) << U8(r.Failure());
  EXPECT_EQ(U8(form->Grid->Cells(2, 1)), "12 ") << "the letter was refused; the missing digit is a blank";
  EXPECT_EQ(U8(form->Grid->Cells(1, 1)), "x9") << "no mask in another column";
  EXPECT_EQ(MessageBeepCount(), beeps + 1) << "one refused key";
  ASSERT_EQ(MessageBoxLog().size(), 1u);
  // Position 0 means that the report begins with the mask's error text, whatever follows it.
  EXPECT_EQ(MessageBoxLog()[0].Text.find(SMaskEditErr), 0u) << U8(MessageBoxLog()[0].Text);
  r.Uninstall();
  rtl::FreeObject(form);
}

// Records fixed-cell clicks.
class TFixedClicks : public rtl::TObject {
 public:
  std::vector<std::pair<Integer, Integer>> Log;
  void Clicked(rtl::TObject*, Integer col, Integer row) { Log.emplace_back(col, row); }
};

// A string grid on a shown, active form, driven by queued mouse input.
struct TGridMouseFixture {
  // The scope and the clock are declared before the form pointer. They are in force when the
  // constructor body makes and shows the form, and until the destructor has freed it.
  vcltest::TInteractiveScope Interactive{true};
  TFakeClock Clock;
  TForm* Form;
  TZVclStringGrid* Grid;
  TGridMouseFixture() {
    UseHeadlessBackend();
    Form = rtl::NewObject<TForm>(nullptr);
    // The form does not lie at the screen's origin, so client and screen coordinates differ and a
    // missing conversion would show.
    Form->SetBounds(100, 100, 400, 300);
    Grid = new TZVclStringGrid(Form);
    Grid->SetParent(Form);
    Grid->SetGridBorderStyle(bsNone);
    Grid->SetScrollBars(zt::ssNone);
    Grid->SetBounds(0, 0, 340, 200);
    Form->Show();
    Application->ProcessMessages();
  }
  ~TGridMouseFixture() { rtl::FreeObject(Form); }
  // Converts a client point of the grid to the screen point the mouse functions take.
  TPoint At(Integer x, Integer y) { return Grid->ClientToScreen(TPoint(x, y)); }
  // Moves the clock on before pressing, so presses at the same place, as in the title test, are
  // well apart in time and count as single ones. Working off the queue lets the caller check the
  // grid's state directly afterwards.
  void Down(Integer x, Integer y) {
    Clock.Advance(1000);
    vcl::MouseDown(At(x, y));
    Application->ProcessMessages();
  }
  void Move(Integer x, Integer y) {
    vcl::MouseMove(At(x, y));
    Application->ProcessMessages();
  }
  void Up(Integer x, Integer y) {
    vcl::MouseUp(At(x, y));
    Application->ProcessMessages();
  }
};

// The drag runs from cell 1, 1 at 100, 40 to cell 2, 3 at 180, 90, where row 3 covers y 75 to 99.
// The current cell stays at the start of the drag.
TEST(VclGridMouse, DraggingSelectsAndAColumnLineSizesTheColumn) {
  TGridMouseFixture f;
  f.Grid->SetOptions(f.Grid->Options() + zt::TGridOptions{zt::goColSizing});
  // Cells: columns of 64 plus a line from x 65, rows of 24 plus a line from y 25.
  f.Move(100, 40);
  f.Down(100, 40);
  f.Move(150, 60);
  f.Move(180, 90);
  f.Up(180, 90);
  EXPECT_EQ(f.Grid->Selection(), (TGridRect{1, 1, 2, 3})) << U8(f.Grid->Selection().ToString());
  EXPECT_EQ(f.Grid->Col(), 1);
  EXPECT_EQ(f.Grid->GridState(), zt::gsNormal);
  EXPECT_EQ(GetCursor(), TCursorShape::Arrow);
  // The line right of column 1 lies at x 129; its zone starts 3 pixels before.
  f.Move(127, 10);
  EXPECT_EQ(GetCursor(), TCursorShape::HSplit) << "over the line, the sizing cursor";
  f.Down(127, 10);
  EXPECT_EQ(f.Grid->GridState(), zt::gsColSizing);
  // 20 pixels to the right of the press make the width 64 + 20 = 84. The line then lies at 65 + 84
  // = 149, where the next drag takes hold of it.
  f.Move(147, 10);
  EXPECT_EQ(GetCursor(), TCursorShape::HSplit) << "it stays while sizing";
  f.Up(147, 10);
  EXPECT_EQ(f.Grid->GetColWidths(1), 84);
  EXPECT_EQ(f.Grid->Selection(), (TGridRect{1, 1, 2, 3})) << "sizing leaves the selection";
  // A line dragged to one pixel or less leaves the width.
  f.Move(149, 10);
  f.Down(149, 10);
  // x 60 lies left of the column's start at 65, so the width would be negative.
  f.Move(60, 10);
  f.Up(60, 10);
  EXPECT_EQ(f.Grid->GetColWidths(1), 84);
  // Rows are not sized from the fixed row, nor without the option.
  f.Move(10, 49);
  EXPECT_EQ(GetCursor(), TCursorShape::Arrow);
  f.Down(10, 49);
  EXPECT_EQ(f.Grid->GridState(), zt::gsNormal);
  f.Up(10, 49);
  f.Grid->SetOptions(f.Grid->Options() + zt::TGridOptions{zt::goRowSizing});
  f.Move(10, 49);
  EXPECT_EQ(GetCursor(), TCursorShape::VSplit);
}

// Follows the hot cell through hover, press and release. A click is reported on release, and only
// if the title under the mouse is the one that was pressed.
TEST(VclGridMouse, ATitleClickFiresOnceAndOnlyWhereItWasPressed) {
  TGridMouseFixture f;
  f.Grid->SetOptions(f.Grid->Options() + zt::TGridOptions{zt::goFixedRowClick, zt::goFixedHotTrack});
  TFixedClicks clicks;
  f.Grid->OnFixedCellClick = rtl::MethodOf<&TFixedClicks::Clicked>(&clicks);
  f.Move(100, 10);
  // x 100 lies in column 1 and y 10 in fixed row 0; the rectangle covers that one cell.
  EXPECT_EQ(f.Grid->HotTrackCell().Rect, (TGridRect{1, 0, 1, 0}));
  f.Down(100, 10);
  EXPECT_TRUE(f.Grid->HotTrackCell().Pressed);
  f.Up(100, 10);
  ASSERT_EQ(clicks.Log.size(), 1u);
  EXPECT_EQ(clicks.Log[0], std::make_pair(1, 0));
  EXPECT_FALSE(f.Grid->HotTrackCell().Pressed);
  // Pressed on one title, released on another: no click.
  f.Down(100, 10);
  f.Move(170, 10);
  EXPECT_EQ(f.Grid->HotTrackCell().Rect, (TGridRect{2, 0, 2, 0}));
  f.Up(170, 10);
  EXPECT_EQ(clicks.Log.size(), 1u);
  // Leaving the title row clears the hot cell.
  f.Move(170, 100);
  EXPECT_FALSE(f.Grid->HotTrackCell().IsSet());
}

TEST(VclGridMouse, DraggingARowByItsFixedCellMovesItsCells) {
  TGridMouseFixture f;
  f.Grid->SetOptions(f.Grid->Options() + zt::TGridOptions{zt::goRowMoving});
  for (Integer r = 1; r < 5; ++r) f.Grid->SetCells(1, r, u"r" + rtl::IntToStr(r));
  // 30, 35 is the fixed cell of row 1, which takes hold of the row.
  f.Move(30, 35);
  f.Down(30, 35);
  EXPECT_EQ(f.Grid->GridState(), zt::gsRowMoving);
  // The drop position follows the mouse over the scrolling cells.
  f.Move(100, 60);
  f.Move(100, 85);
  // y 85 lies in row 3, so the row moves from 1 to 3 and the order becomes r2, r3, r1, r4.
  f.Up(100, 85);
  EXPECT_EQ(f.Grid->GridState(), zt::gsNormal);
  EXPECT_EQ(U8(f.Grid->Cells(1, 3)), "r1");
  EXPECT_EQ(U8(f.Grid->Cells(1, 1)), "r2");
  // A cancel during a drag keeps the order.
  f.Down(30, 35);
  f.Move(100, 60);
  // Sent and not posted, so the drag is over before the button is released. The release then finds
  // nothing to finish.
  SendMessage(f.Grid->Handle(), WM_CANCELMODE, 0, 0);
  EXPECT_EQ(f.Grid->GridState(), zt::gsNormal);
  f.Up(30, 60);
  EXPECT_EQ(U8(f.Grid->Cells(1, 1)), "r2");
}

// Paints a cell's coordinates.
class TCellPainter : public rtl::TObject {
 public:
  // Has to be set before the first paint, because DrawCell uses it without a check.
  TZVclDrawGrid* Grid = nullptr;
  Integer Calls = 0;
  void DrawCell(rtl::TObject*, Integer col, Integer row, TRect rect, zt::TGridDrawState) {
    ++Calls;
    // A clear brush keeps the text from filling its background over the cell colour the grid has
    // already painted.
    Grid->Canvas()->Brush()->SetStyle(bsClear);
    Grid->Canvas()->TextOut(rect.Left + 3, rect.Top + 4, rtl::IntToStr(col) + u":" + rtl::IntToStr(row));
  }
};

// Paints into a bitmap and compares single pixels. With 64 + 1 by 24 + 1 pixels a cell, 64 and 129
// are line columns, 200, 60 lies in the selected cell 3, 2, and x 280 lies past the last column,
// which ends at 260.
TEST(VclGridPaint, ClassicCellsLinesAndSelectionInPixels) {
  TGridFormFixture f(300, 200, zt::ssNone, 0, 0, true);
  f.Grid->SetDrawingStyle(zt::gdsClassic);
  f.Grid->SetColCount(4);
  f.Grid->SetRowCount(1000000);
  TCellPainter painter;
  painter.Grid = f.Grid;
  f.Grid->OnDrawCell = rtl::MethodOf<&TCellPainter::DrawCell>(&painter);
  f.Grid->SetSelection({2, 2, 3, 3});
  f.Show();
  TBitmap bmp;
  bmp.SetSize(300, 200);
  // Showing the form may have painted already; the count is to cover the one paint that follows.
  painter.Calls = 0;
  f.Grid->PaintTo(bmp.Canvas()->Handle(), 0, 0);
  // Both sides go through ColorToRGB because constants such as clWindow name a system colour and
  // not its value.
  auto px = [&](Integer x, Integer y) { return ColorToRGB(bmp.Canvas()->Pixels(x, y)); };
  EXPECT_EQ(px(30, 2), ColorToRGB(clBtnFace)) << "a fixed cell";
  EXPECT_EQ(px(64, 30), ColorToRGB(clBlack)) << "the line right of a fixed cell";
  EXPECT_EQ(px(129, 30), ColorToRGB(clSilver)) << "a line between cells";
  EXPECT_EQ(px(100, 40), ColorToRGB(clWindow)) << "a cell";
  EXPECT_EQ(px(200, 60), ColorToRGB(clHighlight)) << "a selected cell";
  EXPECT_EQ(px(280, 100), ColorToRGB(clWindow)) << "right of the last column";
  // Eight rows of 25 pixels fill the height of 200. Nine leave room for one more row, so 36 cells
  // are the limit.
  EXPECT_LE(painter.Calls, 4 * 9) << "only the visible cells of a million rows are drawn";
}

// Draws the rows of a list that may shrink before the grid is told, and
// notes every row drawn that the list no longer has.
class TShrinkingRowsPainter : public rtl::TObject {
 public:
  // The length the list has now. A row at or beyond it no longer exists, even if the grid still
  // counts it.
  Integer Rows = 0;
  std::vector<Integer> Missing;
  Integer Drawn = 0;
  void DrawCell(rtl::TObject*, Integer, Integer row, TRect, zt::TGridDrawState) {
    ++Drawn;
    if (row >= Rows) Missing.push_back(row);
  }
};

TEST(VclGridPaint, ShrinkingAScrolledGridPaintsOnlyRowsThatRemain) {
  TGridFormFixture f(300, 200, zt::ssBoth);
  f.Grid->SetColCount(3);
  f.Grid->SetRowCount(100);
  TShrinkingRowsPainter painter;
  painter.Rows = 100;
  f.Grid->OnDrawCell = rtl::MethodOf<&TShrinkingRowsPainter::DrawCell>(&painter);
  f.Show();
  // Scrolls to the end, so the top row lies far beyond the row counts set below.
  f.Grid->SetRow(99);
  f.Grid->Update();
  ASSERT_GT(f.Grid->TopRow(), 80);
  // The second round starts from the grid as the first left it: 20 rows, with the last one
  // current.
  for (const Integer rows : {20, 5}) {
    SCOPED_TRACE(rows);
    // The list shrinks first; a paint already pending comes during the resize.
    painter.Rows = rows;
    painter.Drawn = 0;
    // Marks the grid for painting before the count changes, so a paint is waiting when the resize
    // runs. The old top row must not be used for it.
    f.Grid->InvalidateAll();
    f.Grid->SetRowCount(rows);
    f.Grid->Update();
    // The message is built when the check fails, and then the vector has an element. front() is
    // not called on an empty one.
    EXPECT_TRUE(painter.Missing.empty()) << "first missing row " << painter.Missing.front();
    EXPECT_GT(painter.Drawn, 0);
    // The current row is pulled back to the last one that remains, 19 and then 4.
    EXPECT_EQ(f.Grid->Row(), rows - 1);
    EXPECT_LE(f.Grid->TopRow(), rows - 1);
  }
}

TEST(VclGridPaint, ADrawGridAndAStringGridInAPicture) {
  UseHeadlessBackend(DefaultHeadlessScreen(), true);
  TForm* form = rtl::NewObject<TForm>(nullptr);
  form->SetBounds(0, 0, 660, 300);
  form->SetCaption(u"Mriežky");
  auto* draw = new TZVclDrawGrid(form);
  draw->SetParent(form);
  draw->SetBounds(8, 8, 310, 240);
  draw->SetRowCount(40);
  draw->SetColCount(6);
  draw->SetOptions(draw->Options() + zt::TGridOptions{zt::goRowSelect});
  TCellPainter painter;
  painter.Grid = draw;
  draw->OnDrawCell = rtl::MethodOf<&TCellPainter::DrawCell>(&painter);
  draw->SetRow(3);
  auto* strings = new TZVclStringGrid(form);
  strings->SetParent(form);
  strings->SetBounds(330, 8, 310, 240);
  strings->SetDrawingStyle(zt::gdsClassic);
  strings->SetColCount(4);
  strings->SetRowCount(8);
  strings->SetColWidths(1, 110);
  strings->SetColAlignments(2, zt::taRightJustify);
  const char16_t* names[] = {u"Účet", u"Názov", u"Suma", u"Mena"};
  for (Integer c = 0; c < 4; ++c) strings->SetCells(c, 0, names[c]);
  const char16_t* rows[][3] = {{u"Nájomné", u"650,00", u"EUR"}, {u"Energie", u"128,40", u"EUR"},
                               {u"Poistenie", u"42,10", u"EUR"}, {u"Leasing", u"310,00", u"CZK"}};
  // Row 0 holds the titles, so the data starts at r + 1. Column 0 is computed and the three texts
  // of each line go to columns 1 to 3.
  for (Integer r = 0; r < 4; ++r) {
    strings->SetCells(0, r + 1, rtl::IntToStr(221000 + r));
    for (Integer c = 0; c < 3; ++c) strings->SetCells(c + 1, r + 1, rows[r][c]);
  }
  strings->SetSelection({1, 2, 2, 3});
  form->Show();
  form->Update();
  Application->ProcessMessages();
  const std::filesystem::path out = std::filesystem::path(testing::TempDir()) / "grids.png";
  // Checks that the picture can be saved; its content is not compared.
  EXPECT_TRUE(SaveWindowToPng(form->Handle(), rtl::Utf8ToString(out.string())));
  EXPECT_GT(painter.Calls, 0);
  rtl::FreeObject(form);
}

// The bare engine, without the draw grid's vertical lines under styles.
class TBareGrid : public zt::TZVclCustomGrid {
 public:
  explicit TBareGrid(TComponent* owner) : zt::TZVclCustomGrid(owner) {}
  // Needed again here because the class descends from the engine and not from the draw grid the
  // other probe uses.
  TGridDrawInfo Info() {
    TGridDrawInfo di;
    ComputeDrawInfo(di);
    return di;
  }
};

TEST(VclGridPaint, UnderACustomStyleTheEngineDropsVerticalLines) {
  UseHeadlessBackend(DefaultHeadlessScreen(), true);
  // The active style belongs to the whole process. It is reset before the test for a known start
  // and again at the end, so later tests paint without it.
  TStyleManager::Reset();
  TStyleManager::SetStyle(TStyleManager::LoadFromFile(styletest::StyleFile("Kestrix.vsf")));
  TForm* form = rtl::NewObject<TForm>(nullptr);
  form->SetBounds(0, 0, 700, 300);
  auto* bare = new TBareGrid(form);
  bare->SetParent(form);
  bare->SetBounds(0, 0, 330, 200);
  auto* draw = new TGridProbe(form);
  draw->SetParent(form);
  draw->SetBounds(340, 0, 330, 200);
  draw->SetRow(2);
  form->Show();
  form->Update();
  Application->ProcessMessages();
  // A line width of 0 in the layout means that the columns touch, not just that the line is left
  // unpainted.
  EXPECT_EQ(bare->Info().Horz.EffectiveLineWidth, 0) << "no vertical lines, and no room for them";
  EXPECT_EQ(bare->Info().Vert.EffectiveLineWidth, 1);
  EXPECT_EQ(draw->Info().Horz.EffectiveLineWidth, 1) << "the draw grid keeps its vertical lines";
  const std::filesystem::path out = std::filesystem::path(testing::TempDir()) / "grids-styled.png";
  EXPECT_TRUE(SaveWindowToPng(form->Handle(), rtl::Utf8ToString(out.string())));
  rtl::FreeObject(form);
  TStyleManager::Reset();
}

TEST(VclSparseList, SlotsCountsAndErrors) {
  zt::TSparseList list(zt::SPASmall);
  int a = 1, b = 2;
  // Inserting at 10 into an empty list leaves slots 0 to 9 empty and makes the count 11. The next
  // insertion at 0 moves the item to 11 and the count to 12.
  list.Insert(10, &a);
  EXPECT_EQ(list.Count(), 11);
  EXPECT_EQ(list.Get(10), &a);
  EXPECT_EQ(list.Get(3), nullptr);
  list.Insert(0, &b);
  EXPECT_EQ(list.Count(), 12);
  EXPECT_EQ(list.Get(11), &a);
  list.Move(11, 2);
  EXPECT_EQ(list.Get(2), &a);
  // Deleting past the end does nothing, whereas reading a negative index throws.
  list.Delete(50);
  EXPECT_EQ(list.Count(), 12) << "out of range: ignored";
  try {
    list.Get(-1);
    ADD_FAILURE();
  } catch (const rtl::EListError& e) {
    EXPECT_EQ(Msg(e), "List index out of bounds (-1)");
  }
  zt::TSparsePointerArray arr(zt::SPALarge);
  arr.PutAt(700, &a);
  arr.PutAt(3, &b);
  EXPECT_EQ(arr.HighBound(), 700);
  // Storing null is how an item is removed. The bound falls back to the next item still there,
  // index 3.
  arr.PutAt(700, nullptr);
  EXPECT_EQ(arr.HighBound(), 3);
  EXPECT_EQ(arr.SectionSize(), 256);
}

// A sparse array filled item by item and emptied from its end costs each
// item a constant: its directory grows by doubling (grown by one section at
// a time, four million items copied it 250,000 times, minutes), and the
// bound goes down past the gap under the item cleared, not over the whole
// array (200,000 items cleared from the end took as many walks). The bound
// is what the walk finds: the last item, -1 when none is left, unmoved by
// an item cleared below it.
TEST(VclSparseList, ItemsPutAndClearedAtTheEndCostAConstantEach) {
  constexpr Integer kItems = 4000000, kCleared = 200000;
  int item = 0;
  // std::clock measures processor time, so waiting for other processes counts little in the limit
  // below.
  const std::clock_t started = std::clock();
  zt::TSparsePointerArray arr(zt::SPASmall);
  for (Integer i = 0; i < kItems; ++i) arr.PutAt(i, &item);
  EXPECT_EQ(arr.HighBound(), kItems - 1);
  // Clears from the end downward, indexes 3999999 to 3800000, so each step lowers the bound by one
  // and leaves 3799999 as the last item.
  for (Integer i = kItems - 1; i >= kItems - kCleared; --i) arr.PutAt(i, nullptr);
  const double seconds = double(std::clock() - started) / CLOCKS_PER_SEC;
  EXPECT_EQ(arr.HighBound(), kItems - kCleared - 1);
  EXPECT_EQ(arr.GetAt(kItems - kCleared - 1), &item);
  EXPECT_EQ(arr.GetAt(kItems - kCleared), nullptr);
  // Both walks are linear in a few hundredths of a second; the quadratic
  // ones took minutes.
  EXPECT_LT(seconds, 5.0) << "the processor time of the walks";

  zt::TSparsePointerArray gaps(zt::SPASmall);
  for (const Integer i : {0, 5, 40, 41, 1000})
    gaps.PutAt(i, &item);
  const struct {
    Integer Cleared;
    Integer Bound;
  } steps[] = {{40, 1000}, {1000, 41}, {999, 41}, {41, 5}, {0, 5}, {5, -1}};
  for (const auto& step : steps) {
    gaps.PutAt(step.Cleared, nullptr);
    EXPECT_EQ(gaps.HighBound(), step.Bound) << "after clearing " << step.Cleared;
  }
  // An array that was emptied can be filled again and finds its bound anew.
  gaps.PutAt(3, &item);
  EXPECT_EQ(gaps.HighBound(), 3);
}

TEST(VclStringGrid, CellsViewsAndTheStoredForm) {
  UseHeadlessBackend();
  TForm* form = rtl::NewObject<TForm>(nullptr);
  auto* g = new TZVclStringGrid(form);
  g->SetParent(form);
  g->SetColCount(10);
  EXPECT_EQ(U8(g->Cells(3, 2)), "");
  EXPECT_EQ(g->RowData(2), nullptr) << "reading creates nothing";
  g->SetCells(3, 2, u"x");
  g->SetCells(7, 2, u"y");
  ASSERT_NE(g->RowData(2), nullptr);
  // The count of a row's data is its last used column plus one, 7 + 1, and not the 10 columns of
  // the grid.
  EXPECT_EQ(g->RowData(2)->GetCount(), 8);
  // The stored form lists pairs of index and text for used cells alone; objects are not part of
  // it, so the copy has none.
  const auto stored = g->RowData(2)->WriteData();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].first, 3);
  EXPECT_EQ(stored[1].first, 7);
  EXPECT_EQ(U8(stored[1].second), "y");
  zt::TStringSparseList copy(zt::SPASmall);
  copy.ReadData(stored);
  EXPECT_EQ(U8(copy.Get(7)), "y");
  EXPECT_EQ(copy.GetObject(7), nullptr);
  g->SetCells(7, 2, u"");
  // With column 7 gone the last used column is 3, so the count is 4.
  EXPECT_EQ(g->RowData(2)->GetCount(), 4) << "an empty text without object removes the item";
  // Row and column views.
  rtl::TStrings* row2 = g->Rows(2);
  // The view counts the grid's columns, while the row data behind it counts to the last used cell.
  EXPECT_EQ(row2->GetCount(), 10);
  EXPECT_EQ(U8(row2->Get(3)), "x");
  EXPECT_EQ(row2->Add(u""), 0) << "a blank goes to the first empty cell";
  // The empty text was stored as one blank. A stored empty text would leave the cell empty, and
  // the next Add would find it again.
  EXPECT_EQ(U8(g->Cells(0, 2)), " ");
  try {
    // A view cannot change the number of rows, so inserting is refused.
    g->Cols(0)->Insert(0, u"x");
    ADD_FAILURE();
  } catch (const zt::EInvalidGridOperation& e) {
    EXPECT_EQ(Msg(e), "Cannot insert or delete rows from grid");
  }
  // The lines go down the column from row 0, so "b" lands in row 1.
  g->Cols(5)->SetTextStr(u"a\nb\nc\n");
  EXPECT_EQ(U8(g->Cells(5, 1)), "b");
  // Moving rows and columns moves the cells.
  g->MoveColumnTo(3, 1);
  EXPECT_EQ(U8(g->Cells(1, 2)), "x");
  g->MoveRowTo(2, 4);
  EXPECT_EQ(U8(g->Cells(1, 4)), "x");
  g->Rows(4)->Clear();
  EXPECT_EQ(U8(g->Cells(1, 4)), "");
  // A row written while the grid is wide gets large sections.
  g->SetColCount(600);
  g->SetRowCount(10);
  // The section size is chosen when a row's data is created, so the grid has to be wide before
  // this first write to row 9.
  g->SetCells(0, 9, u"w");
  EXPECT_EQ(g->RowData(9)->List()->Array()->SectionSize(), 256);
  rtl::FreeObject(form);
}

TEST(VclStringGrid, CellsOutsideTheGridAreRefusedAndCostNothing) {
  UseHeadlessBackend();
  TForm* form = rtl::NewObject<TForm>(nullptr);
  auto* g = new TZVclStringGrid(form);
  g->SetParent(form);
  // The default grid is 5 by 5. The points cover indexes far outside, the first one past the end
  // and -1, each for columns and for rows.
  const TGridCoord outside[] = {{0, 2000000000}, {2000000000, 0}, {5, 0}, {0, 5}, {-1, 0}, {0, -1}};
  rtl::TObject marker;
  for (const TGridCoord& at : outside) {
    for (const bool object : {false, true}) {
      try {
        if (object)
          g->SetObjects(at.X, at.Y, &marker);
        else
          g->SetCells(at.X, at.Y, u"x");
        ADD_FAILURE() << at.X << "," << at.Y;
      } catch (const zt::EInvalidGridOperation& e) {
        EXPECT_EQ(Msg(e), "Grid index out of range");
      }
    }
    // Reading outside gives an empty text and no object, where writing throws.
    EXPECT_EQ(U8(g->Cells(at.X, at.Y)), "");
    EXPECT_EQ(g->Objects(at.X, at.Y), nullptr);
  }
  EXPECT_THROW(g->Rows(2000000000), zt::EInvalidGridOperation);
  EXPECT_THROW(g->Cols(-1), zt::EInvalidGridOperation);
  // Some refused writes named the valid row 0 with a bad column. The check has to come before the
  // row's data is made.
  EXPECT_EQ(g->RowData(0), nullptr) << "a refused write stores nothing";
  // Index 4 is the last valid one in both directions.
  g->SetCells(4, 4, u"corner");
  EXPECT_EQ(U8(g->Cells(4, 4)), "corner");
  rtl::FreeObject(form);
}

TEST(VclStringGrid, ClearingAColumnOfAMillionRowsTouchesOnlyStoredRows) {
  UseHeadlessBackend();
  TForm* form = rtl::NewObject<TForm>(nullptr);
  auto* g = new TZVclStringGrid(form);
  g->SetParent(form);
  g->SetRowCount(1000000);
  rtl::TObject marker;
  g->SetCells(2, 10, u"a");
  g->SetCells(3, 10, u"keep");
  // An object without a text in the very last row; clearing has to find it too.
  g->SetObjects(2, 999999, &marker);
  g->SetCells(1, 500000, u"other column");
  g->Cols(2)->Clear();
  EXPECT_EQ(U8(g->Cells(2, 10)), "");
  EXPECT_EQ(g->Objects(2, 999999), nullptr);
  EXPECT_EQ(U8(g->Cells(3, 10)), "keep");
  EXPECT_EQ(U8(g->Cells(1, 500000)), "other column");
  // Rows beside the stored ones must still have no data, so the clear passed over them without
  // creating any.
  for (const Integer row : {0, 11, 499999, 999998})
    EXPECT_EQ(g->RowData(row), nullptr) << "no row data was made for row " << row;
  rtl::FreeObject(form);
}

TEST(VclStringGrid, ADeletedRowOrColumnTakesItsCellsAlong) {
  UseHeadlessBackend();
  TForm* form = rtl::NewObject<TForm>(nullptr);
  auto* g = new TZVclStringGrid(form);
  g->SetParent(form);
  rtl::TObject marker;
  g->SetCells(1, 2, u"deleted row");
  g->SetObjects(2, 2, &marker);
  g->SetCells(1, 3, u"moves up");
  // Row 3 becomes row 2 together with its cells, and the marker stored in the old row 2 is gone
  // from the grid.
  g->DeleteRow(2);
  EXPECT_EQ(g->RowCount(), 4);
  EXPECT_EQ(U8(g->Cells(1, 2)), "moves up");
  // Brings the count back to 5 to show that the last row left nothing behind when the rows moved
  // up.
  g->SetRowCount(5);
  EXPECT_EQ(U8(g->Cells(1, 4)), "") << "a row added back starts empty";
  EXPECT_EQ(g->Objects(2, 4), nullptr);
  g->SetCells(3, 1, u"deleted column");
  g->SetCells(4, 1, u"moves left");
  // Column 4 moves to 3. Widening the grid again must not bring the old text back in column 4.
  g->RemoveColumn(3);
  EXPECT_EQ(U8(g->Cells(3, 1)), "moves left");
  g->SetColCount(5);
  EXPECT_EQ(U8(g->Cells(4, 1)), "") << "a column added back starts empty";
  rtl::FreeObject(form);
}

}  // namespace
