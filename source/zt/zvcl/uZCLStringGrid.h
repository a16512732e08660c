// `TZCLCustStringGrid`, the framework's string grid: the platform's string
// grid with per-column options, sorting of the data rows by one or several
// columns (a click on a sortable header makes that column the only key and
// flips its direction when it already was), type-aware comparison (text,
// number, date-time; detected per column on the first sort), proportional
// column resizing, painting with the style's named colours and a sort
// marker, a cursor glyph in the first column of the current row, and row
// insertion and deletion. `TZCLStringGrid` publishes it.
//
// Painting: the style's named colours give the grid lines, the background,
// the fixed cells and the rows: the current row in the active record's
// colours (focused or not), with a rounded frame round it and 10-pixel edge
// strips left and right in each row's colour. A sortable header shows the
// DB grid's sort-marker glyph right of its caption: an outline square while
// the column is not sorted, a triangle down or up for its direction.
//
// With `OnDrawCell` assigned the grid still paints the backgrounds, the
// sort marker and the cursor glyph, and the handler draws the texts: a
// header's in the cell less its last 10 pixels, a data cell's in the
// rectangle indented by the column's level.
//
// Under a custom style the header cell under the mouse is drawn hot: its
// right-most 10 pixels (the part the caption never uses) take the style's
// hot header colour until the mouse moves to another cell or leaves. The
// cursor glyph is the module's bitmap "ADVSG_CURSOR" in the system look and
// a triangle in the style's active-record colours under a custom style.
// Both published classes draw their scroll bars through the framework's
// scrolling style hook.
//
// Sorting: the cells of the sort columns are read once per sort, each
// into its key (a blank cell, a number or date-time, or a text); the rows
// are ordered by their keys (rows with equal keys keep their order), moved
// through a copy, and the current record stays current. The order is total:
// blank cells (empty or only blanks) come last in either direction; in a
// numeric or date-time column the values that convert come first, in their
// order, then those that do not, as texts. Texts compare after upper-casing
// ASCII letters only, ordinally; numbers after removing the framework's
// thousands separator. Each cell is its own key, whatever it holds (line
// breaks included). Detection passes over blank cells: a column of numbers
// with some cells left blank is numeric.
//
// GUI thread only; one sort at a time.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "base/lib/cmpl/uZtDBGridPainter.h"
#include "platform/graphics/GfxBitmap.h"
#include "zt/zcl/iVeltoStylesACe.h"
#include "zt/zvcl/uVclGrids.h"

namespace zt {

enum TZCLStringGridSortType : Byte { gsAutomatic, gsString, gsNumeric, gsDateTime };
enum TZCLSortDirection : Byte { sdAscending, sdDescending };
enum TZVclAlignHoriz : Byte { ahLeft, ahRight, ahMiddle };
enum TZVclAlignVert : Byte { avMiddle, avTop, avBottom };

class TZCLCustStringGrid;
class TZCLListColumnOptions;

using TZCLOnAlignHoriz = rtl::TMethod<TZVclAlignHoriz(rtl::TObject*, Integer, Integer)>;
using TZCLClickSortEvent = rtl::TMethod<void(rtl::TObject*, Integer, Integer)>;

struct TZCLCellOptions {
  TZVclAlignVert AlignVert = avMiddle;
  TZVclAlignHoriz AlignHoriz = ahLeft;
  vcl::TFont* Font = nullptr;  // not owned
  vcl::TColor BackgroundColor = 0;
  // Data cells are indented by this many pixels.
  Integer Level = 0;
};

class TZCLColumnOptions : public rtl::TObject {
 public:
  explicit TZCLColumnOptions(TZCLListColumnOptions* aOwner) : fOwner(aOwner) {}

  Integer Column() const { return fColumn; }
  void SetColumn(Integer aValue) { fColumn = aValue; }
  // 0 the primary key, 1 the secondary, ...; -1 not sorted.
  Integer OrderSorted() const { return fOrderSorted; }
  void SetOrderSorted(Integer aValue) { fOrderSorted = aValue; }
  bool EnableSort() const { return fEnableSort; }
  void SetEnableSort(bool aValue) { fEnableSort = aValue; }
  TZCLSortDirection SortDirection() const { return fSortDirection; }
  void SetSortDirection(TZCLSortDirection aValue) { fSortDirection = aValue; }
  TZCLStringGridSortType SortType() const { return fSortType; }
  void SetSortType(TZCLStringGridSortType aValue) { fSortType = aValue; }
  bool SortCaseSensitive() const { return fSortCaseSensitive; }
  void SetSortCaseSensitive(bool aValue) { fSortCaseSensitive = aValue; }
  Integer MinResize() const { return fMinResize; }
  void SetMinResize(Integer aValue) { fMinResize = aValue; }
  bool EnableResize() const { return fEnableResize; }
  void SetEnableResize(bool aValue) { fEnableResize = aValue; }
  const String& Caption() const { return fCaption; }
  // Also the grid's header cell (row 0) when the column is set.
  void SetCaption(StringView aValue);
  TZCLCellOptions* HeaderOptions() { return &fHeaderOptions; }
  TZCLCellOptions* ColOptions() { return &fColOptions; }

 private:
  TZCLListColumnOptions* fOwner;
  Integer fColumn = -1;
  bool fEnableSort = false;
  Integer fOrderSorted = -1;
  TZCLSortDirection fSortDirection = sdAscending;
  TZCLStringGridSortType fSortType = gsAutomatic;
  bool fSortCaseSensitive = false;
  String fCaption;
  TZCLCellOptions fHeaderOptions;
  TZCLCellOptions fColOptions;
  bool fEnableResize = false;
  Integer fMinResize = 0;
};

class TZCLListColumnOptions : public rtl::TObject {
 public:
  explicit TZCLListColumnOptions(TZCLCustStringGrid* aOwner) : fOwner(aOwner) {}

  TZCLCustStringGrid* Owner() const { return fOwner; }
  Integer Count() const { return Integer(fItems.size()); }
  TZCLColumnOptions* Items(Integer aIndex) const { return fItems.at(size_t(aIndex)).get(); }
  // The options of the column, made (and appended) when it has none.
  TZCLColumnOptions* GetColumnOptions(Integer aCol);
  // The first options with that sort rank, nil when none.
  TZCLColumnOptions* GetColumnOptionsSort(Integer aOrder) const;
  void ClearOrderSort();
  void DeleteColumnOptions(Integer aCol);

 private:
  Integer IndexOfColumn(Integer aCol) const;

  TZCLCustStringGrid* fOwner;
  std::vector<std::unique_ptr<TZCLColumnOptions>> fItems;
};

// One data row of a sort: its cells joined (each followed by a line
// break) and its row before the sort.
struct TZCLSortedListEntry {
  String s;
  Integer RowNum = 0;
};

class TZCLSortedList : public rtl::TObject {
 public:
  Integer Count() const { return Integer(fItems.size()); }
  TZCLSortedListEntry* GetItem(Integer aIndex) { return fItems.at(size_t(aIndex)).get(); }
  void Add(String aText, Integer aRow);
  void Reset() { fItems.clear(); }
  std::vector<std::unique_ptr<TZCLSortedListEntry>>& Items() { return fItems; }

 private:
  std::vector<std::unique_ptr<TZCLSortedListEntry>> fItems;
};

class TZCLCustStringGrid : public TZVclStringGrid {
  VCL_CLASS(TZCLCustStringGrid, TZVclStringGrid)
 public:
  explicit TZCLCustStringGrid(vcl::TComponent* aOwner = nullptr);
  ~TZCLCustStringGrid() override;

  void Loaded() override;
  // The options' captions into the header row (when there is one).
  void UpdateOptions();
  // Sorts the data rows by the columns with a sort rank (see the top).
  virtual void SortByOptions();
  // Makes the cell current (clamped to the data cells) when selectable.
  virtual void MoveTo(Integer aCol, Integer aRow);
  // A new row at `aIndex` (outside the rows: the last), a copy of
  // `aStrings` or empty.
  void InsertRow(Integer aIndex, rtl::TStrings* aStrings);
  // Rows below move up; an index at or past the row count does nothing.
  void DeleteRow(Integer aIndex) override;
  // The cells of the current row.
  rtl::TStrings* SelRow();

  void DrawStandartText(const vcl::TRect& aRect, StringView aText, TZVclAlignHoriz aAlign = ahLeft);
  void DrawStandartHeaderText(const vcl::TRect& aRect, TZVclAlignHoriz aAlign, StringView aText);
  void DrawStandartHeaderText(const vcl::TRect& aRect, StringView aText) { DrawStandartHeaderText(aRect, ahLeft, aText); }

  TZCLListColumnOptions* ColumnsOptions() const { return fColumnsOptions.get(); }
  bool ResizeCol() const { return fResizeCol; }
  void SetResizeCol(bool aValue) { fResizeCol = aValue; }
  Integer ResizeSpace() const { return fResizeSpace; }
  void SetResizeSpace(Integer aValue) { fResizeSpace = aValue; }
  bool ClickSort() const { return fClickSort; }
  void SetClickSort(bool aValue);
  bool VisibleCursor() const { return fVisibleCursor; }
  void SetVisibleCursor(bool aValue);
  Integer DefaultHeaderHeight() const { return fDefaultHeaderHeight; }
  void SetDefaultHeaderHeight(Integer aValue);

  TZCLOnAlignHoriz OnAlignHoriz;
  TZCLClickSortEvent OnClickSort;

  // The comparison of two data rows by the sort keys (-1, 0, 1).
  Integer CompareRows(Integer aLeftRow, Integer aRightRow);
  // The type every data cell of the column that is not blank converts to.
  TZCLStringGridSortType DetectSortType(Integer aCol);
  // The header cell drawn hot ((-1, -1) when none) and whether it is.
  TGridCoord MouseCell() const { return {HotTrackCell().Rect.Left, HotTrackCell().Rect.Top}; }
  bool MouseCellPainted() const { return HotTrackCell().IsSet(); }
  // The cursor glyph (empty when the module lacks it).
  vcl::TBitmap* CursorBitmap() const { return fBtmCursor.get(); }
  // The margin left and right of the cells, where the rows' edge strips go.
  Integer EdgeHorizontal() { return HorzEdgeSize(); }
  TZtDBGridPainter* Painter() const { return fPainter.get(); }

 protected:
  virtual void SortRows();
  virtual Integer GetDefaultRowHeight() { return 25; }
  virtual Integer GetDefaultHeaderHeight() { return 30; }
  // The current row's colour or another row's (focused or not).
  vcl::TColor RowColor(Integer aRow);
  // Vertical lines are drawn between the cells (the option and the hook).
  bool VertLinesDrawn() { return Options().Contains(goVertLine) && DrawsVertLines(); }
  void PaintSelectedCellBackground(const vcl::TRect& aRect, TGridDrawState aState, Integer aCol,
                                   Integer aRow) override;
  Integer HorzEdgeSize() override { return 10; }
  void PaintRowEdge(const vcl::TRect& aRect, Integer aRow, bool aLeft, Integer aLineWidth) override;
  bool HasSelectionFrame() override { return true; }
  vcl::TColor SelectionFrameColor() override;
  vcl::TColor SelectionHighlightColor() override { return RowColor(Row()); }
  vcl::TColor ThemedLineColor() override;
  vcl::TColor ThemedCellColor() override;
  vcl::TColor ThemedFixedLineColor() override;
  vcl::TColor ThemedFixedCellColor() override;
  bool ShowsRowSelectFocusRect() override { return !CustomStyleActive(); }
  void DoTopLeftChanged() override;
  void DrawCell(Integer aCol, Integer aRow, const vcl::TRect& aRect, TGridDrawState aState) override;
  void MouseUp(vcl::TMouseButton aButton, vcl::TShiftState aShift, Integer aX, Integer aY) override;
  // Besides the base's, under a custom style the header cells.
  bool TracksHotCell(TGridCoord aCell) override;
  void Resize() override;
  void DimensionsChanged(Integer aOldColCount, Integer aOldRowCount) override;
  // Besides the base's cells, the rows left and entered are repainted, so
  // that the cursor glyph and the row frame follow the current row.
  void RepaintSelectionChange(const TGridRect& aOldSel) override;
  void Paint() override;

 private:
  // A named colour of the style: once per paint while one runs.
  vcl::TColor Named(StringView aName, vcl::TColor aFallback);
  void DrawHeaderCell(Integer aCol, Integer aRow, const vcl::TRect& aRect, TGridDrawState aState, bool aSortable);
  void DrawCursorGlyph(const vcl::TRect& aRect);
  // The current data row (or any forced one) across the whole width with
  // the lines above and below, which its frame covers; other rows by their
  // cells and edge strips.
  void RepaintRow(Integer aRow, bool aForced);

  bool fResizeCol = false;
  Integer fResizeSpace = 4;
  std::unique_ptr<TZCLListColumnOptions> fColumnsOptions;
  std::unique_ptr<TZCLSortedList> fSortedList;
  bool fClickSort = false;
  bool fVisibleCursor = false;
  Integer fDefaultHeaderHeight = 30;
  std::unique_ptr<rtl::TStringList> fSelRow;
  std::unique_ptr<vcl::TBitmap> fBtmCursor;
  std::unique_ptr<TZtDBGridPainter> fPainter;
  std::optional<TZtPaintNamedColors> fPaintColors;
};

class TZCLStringGrid : public TZCLCustStringGrid {
  VCL_CLASS(TZCLStringGrid, TZCLCustStringGrid)
 public:
  using TZCLCustStringGrid::TZCLCustStringGrid;
};

// Registers (and takes back) the scrolling style hook of the two published
// string grids; run by the unit list.
void InitializeZCLStringGrid();
void FinalizeZCLStringGrid();

}  // namespace zt
