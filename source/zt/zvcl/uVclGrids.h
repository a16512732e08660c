// The grid engine and the grids on it.
//
// `TZVclCustomGrid` is a window control that shows a rectangular array of
// cells; the first `FixedCols` columns and `FixedRows` rows are fixed (never
// scrolled). It keeps a current cell, a selection spanned by the current
// cell and an anchor, optional per-column widths, tab stops and alignments
// and per-row heights, and stores no cell contents: descendants draw cells
// in `DrawCell` and answer the editor through the Query* hooks.
//
// Geometry. The client area is divided per axis into a leading edge margin
// (`HorzEdgeSize`, `VertEdgeSize`; 0 here), the fixed cells, the scrolling
// cells from the top-left cell on, and a trailing edge margin. One moment's
// layout is a `TGridDrawInfo`; every pixel answer (point to cell, cell to
// rectangle, scroll ranges, painting) is computed from it, and it only ever
// walks the cells that are visible, so the cost of a layout or a paint does
// not grow with the number of rows or columns. Extents of -1 hide a column
// or row: no pixels, no grid line, skipped by scrolling.
//
// Scroll bars run on the scale 0..127 (the top-left cell between the fixed
// count and the largest useful top-left cell), except for a grid of one
// column, whose horizontal bar scrolls that column by pixels. The window is
// not blitted when the top-left cell moves: the moved area is repainted.
//
// Extent tables: element 0 holds the count N, elements 1..N the values of
// cells 0..N-1; an empty table means every cell has the default.
//
// Threads: the grids run on the thread that owns their windows.
#pragma once

#include <vector>

#include "platform/rtl/RtlEvents.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlSet.h"
#include "platform/rtl/RtlStringList.h"
#include "platform/vcl/VclControls.h"

namespace zt {

using rtl::Integer;
using rtl::String;
using rtl::StringView;
using rtl::TObject;
using rtl::TPoint;
using rtl::TRect;
using rtl::Word;
using vcl::TColor;
using vcl::TShiftState;

using rtl::Exception;
RTL_DECLARE_EXCEPTION(EInvalidGridOperation, Exception)

inline constexpr char16_t SGridIndexOutOfRange[] = u"Grid index out of range";
inline constexpr char16_t SGridTooManyDeleted[] = u"Too many rows or columns deleted";
inline constexpr char16_t SGridTooLarge[] = u"Grid too large for operation";
// A pick-list item longer than the cell's editor takes (its field's size).
inline constexpr char16_t SGridPickItemTooLong[] = u"Položka „%s“ je dlhšia, ako pole pojme.";
inline constexpr char16_t SGridFixedColTooBig[] = u"Fixed column count must be less than column count";
inline constexpr char16_t SGridFixedRowTooBig[] = u"Fixed row count must be less than row count";
inline constexpr char16_t SGridCannotInsertDelete[] = u"Cannot insert or delete rows from grid";

// --- coordinates ---------------------------------------------------------------

struct TGridCoord {
  Integer X = 0;
  Integer Y = 0;
  bool operator==(const TGridCoord&) const = default;
};

// Inclusive bounds.
struct TGridRect {
  Integer Left = 0, Top = 0, Right = 0, Bottom = 0;
  TGridCoord TopLeft() const { return {Left, Top}; }
  TGridCoord BottomRight() const { return {Right, Bottom}; }
  bool operator==(const TGridRect&) const = default;
  // "(Left, Top)(Right, Bottom)".
  String ToString() const;
};

// The normalised rectangle spanned by two cells.
TGridRect GridRectOf(TGridCoord a, TGridCoord b);
// Inclusive on all four sides.
bool GridRectContains(const TGridRect& r, Integer col, Integer row);

// --- enumerations ----------------------------------------------------------------

enum TGridOption : rtl::Byte {
  goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect, goDrawFocusSelected, goRowSizing,
  goColSizing, goRowMoving, goColMoving, goEditing, goTabs, goRowSelect, goAlwaysShowEditor, goThumbTracking,
  goFixedColClick, goFixedRowClick, goFixedHotTrack, goFixedColDefAlign, goFixedRowDefAlign
};
using TGridOptions = rtl::TSet<TGridOption>;
inline const TGridOptions DefaultGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine,
                                             goRangeSelect, goFixedRowDefAlign};

enum TGridDrawStateItem : rtl::Byte {
  gdSelected, gdFocused, gdFixed, gdRowSelected, gdHotTrack, gdPressed, gdSortMarker
};
using TGridDrawState = rtl::TSet<TGridDrawStateItem>;

enum TGridState : rtl::Byte { gsNormal, gsSelecting, gsRowSizing, gsColSizing, gsRowMoving, gsColMoving };
enum TGridDrawingStyle : rtl::Byte { gdsClassic, gdsThemed, gdsGradient };
enum TEditStyle : rtl::Byte { esSimple, esEllipsis, esPickList };
enum TZtSortStateItem : rtl::Byte { sstZtNone, sstZtUp, sstZtDown };
using TZtSortState = rtl::TSet<TZtSortStateItem>;
enum TScrollStyle : rtl::Byte { ssNone, ssHorizontal, ssVertical, ssBoth };
using rtl::TAlignment;
using rtl::taCenter;
using rtl::taLeftJustify;
using rtl::taRightJustify;

// --- events ------------------------------------------------------------------------

using TSelectCellEvent = rtl::TMethod<void(TObject*, Integer, Integer, bool&)>;
using TDrawCellEvent = rtl::TMethod<void(TObject*, Integer, Integer, TRect, TGridDrawState)>;
using TFixedCellClickEvent = rtl::TMethod<void(TObject*, Integer, Integer)>;
using TGetEditEvent = rtl::TMethod<void(TObject*, Integer, Integer, String&)>;
using TSetEditEvent = rtl::TMethod<void(TObject*, Integer, Integer, const String&)>;
using TMovedEvent = rtl::TMethod<void(TObject*, Integer, Integer)>;
// A wheel notch: shift state, mouse position (client); set Handled to keep
// the grid from moving.
using TGridMouseWheelUpDownEvent = rtl::TMethod<void(TObject*, TShiftState, TPoint, bool&)>;

class TZVclCustomGrid;

// The fixed cell or block of cells under the mouse.
struct THotTrackCellInfo {
  bool Pressed = false;
  vcl::TMouseButton Button = vcl::mbLeft;
  TGridRect Rect{-1, -1, -1, -1};
  bool IsSet() const { return Rect.Left != -1 || Rect.Top != -1; }
};

// The extent of a column (width) or row (height) of a grid.
struct TGetExtentsFunc {
  const TZVclCustomGrid* Grid = nullptr;
  bool Rows = false;
  Integer operator()(Integer index) const;
};

// The layout of one axis, in client pixels.
struct TGridAxisDrawInfo {
  Integer GridBegin = 0;            // start of the cell area (the edge size)
  Integer EffectiveLineWidth = 0;   // 0 when no line option of the axis is on
  Integer FixedBoundary = 0;        // end of the fixed cells, lines included
  Integer GridBoundary = 0;         // end of the last drawn scrolling cell
  Integer GridExtent = 0;           // end of the usable area
  Integer LastFullVisibleCell = 0;  // last fully visible scrolling cell
  Integer FullVisBoundary = 0;      // end of that cell
  Integer FixedCellCount = 0;
  Integer FirstGridCell = 0;
  Integer GridCellCount = 0;
  TGetExtentsFunc GetExtent;
};

struct TGridDrawInfo {
  TGridAxisDrawInfo Horz;
  TGridAxisDrawInfo Vert;
};

// The horizontal scroll range of one synchronisation.
class TZtUpdateScrollRange : public TObject {
 public:
  explicit TZtUpdateScrollRange(TZVclCustomGrid* grid) : fGrid(grid) {}
  virtual void CalcGridDrawInfo(TGridDrawInfo& drawInfo, Integer width, Integer height);
  virtual Integer GridColCount();
  virtual Integer GridRowCount();
  virtual vcl::HWND GridHandle();
  virtual void UpdateGridWindow();

  // Sets the range of bar `code` (0..127, or 0..0 when nothing scrolls) and
  // clamps `current` to the largest useful top-left value `max` (which is
  // `maxTopLeft`'s member of the axis).
  void SetAxisRange(Integer& max, Integer old, Integer& current, Integer code, Integer fixeds,
                    TGridDrawInfo& drawInfo, TGridCoord& maxTopLeft, bool& updated);
  // The largest useful top-left cell of an axis counting only cells with a
  // positive extent.
  Integer CalcMaxCell(const TGridAxisDrawInfo& axis, Integer start);
  // As CalcMaxCell, but the fixed count when the walk ends on a hidden or
  // empty cell.
  Integer CalcMaxCellX(const TGridAxisDrawInfo& axis, Integer start);
  TGridCoord MaxTopLeftOf(const TGridDrawInfo& drawInfo, TGridCoord start);
  void ComputeSizeInfo(TGridDrawInfo& drawInfo, TGridCoord& maxTopLeft);
  void EnsureUpdated(bool& updated);

 private:
  TZVclCustomGrid* fGrid;
};

// The one-cell editor the grid places over its current cell; see
// uVclGridsEdit.h for the editor itself.
class TZVclInplaceEdit;

// ---------------------------------------------------------------------------------
// The grid engine

class TZVclCustomGrid : public vcl::TCustomControl {
  VCL_CLASS(TZVclCustomGrid, vcl::TCustomControl)

  explicit TZVclCustomGrid(vcl::TComponent* owner = nullptr);
  ~TZVclCustomGrid() override;

  // --- update counter ----------------------------------------------------------
  void BeginUpdate() { ++fUpdateCount; }
  // The outermost one synchronises the scroll ranges and repaints.
  void EndUpdate();
  bool IsUpdating() const { return fUpdateCount > 0; }

  // --- geometry ------------------------------------------------------------------
  void ComputeDrawInfo(TGridDrawInfo& drawInfo);
  void ComputeDrawInfoFor(TGridDrawInfo& drawInfo, Integer useWidth, Integer useHeight);
  void ComputeFixedInfo(TGridDrawInfo& drawInfo);
  TGridCoord CellAtPoint(Integer x, Integer y, const TGridDrawInfo& drawInfo);
  TGridCoord MouseCoord(Integer x, Integer y);
  TRect CellRect(Integer col, Integer row);
  TRect CellsBoundsRect(Integer left, Integer top, Integer right, Integer bottom);
  void GridRectToClientRect(TGridRect gridRect, TRect& clientRect, bool includeLine);
  TGridCoord MaxTopLeftFor(TGridCoord coord, const TGridDrawInfo& drawInfo);
  Integer VisibleColCount();
  Integer VisibleRowCount();
  Integer GridWidth();
  Integer GridHeight();
  Integer TextWidthToColWidth(Integer textLength, StringView caption, TObject* columnObj);

  // --- scrolling -------------------------------------------------------------------
  void ScrollIntoView(TGridCoord coord);
  void SetTopLeftCell(Integer left, Integer top);
  void ApplyScrollCode(Integer scrollBar, Integer scrollCode, Integer pos, bool useRightToLeft);
  void SyncScrollPositions();
  void SyncScrollRanges();
  // A pan gesture: `begin` starts it at `location`, `end` ends it; every
  // other call scrolls by whole rows (or columns) moved since.
  void PanGesture(TPoint location, bool begin, bool end);

  // --- invalidation ------------------------------------------------------------------
  void InvalidateAll();
  void InvalidateCellAt(Integer col, Integer row);
  void InvalidateColumn(Integer col);
  void InvalidateRowWithEdges(Integer row);
  void InvalidateGridRect(const TGridRect& r);
  void InvalidateRowsFullWidth(const TGridRect& r, const TGridDrawInfo& drawInfo);
  void InvalidateEdgeStrips(const TGridRect& r);

  // --- properties ----------------------------------------------------------------------
  Integer ColCount() const { return fColCount; }
  void SetColCount(Integer value);
  Integer RowCount() const { return fRowCount; }
  void SetRowCount(Integer value);
  Integer FixedCols() const { return fFixedCols; }
  void SetFixedCols(Integer value);
  Integer FixedRows() const { return fFixedRows; }
  void SetFixedRows(Integer value);
  Integer DefaultColWidth() const { return fDefaultColWidth; }
  void SetDefaultColWidth(Integer value);
  Integer DefaultRowHeight() const { return fDefaultRowHeight; }
  void SetDefaultRowHeight(Integer value);
  TAlignment DefaultColAlignment() const { return fDefaultColAlignment; }
  void SetDefaultColAlignment(TAlignment value);
  Integer GridLineWidth() const { return fGridLineWidth; }
  void SetGridLineWidth(Integer value);
  TGridOptions Options() const { return fOptions; }
  void SetOptions(TGridOptions value);
  TColor FixedColor() const { return fFixedColor; }
  void SetFixedColor(TColor value);
  TColor GradientStartColor() const { return fGradientStartColor; }
  void SetGradientStartColor(TColor value);
  TColor GradientEndColor() const { return fGradientEndColor; }
  void SetGradientEndColor(TColor value);
  TGridDrawingStyle DrawingStyle() const { return fDrawingStyle; }
  void SetDrawingStyle(TGridDrawingStyle value);
  TScrollStyle ScrollBars() const { return fScrollBars; }
  void SetScrollBars(TScrollStyle value);
  void SetGridBorderStyle(vcl::TBorderStyle value);
  bool DefaultDrawing() const { return fDefaultDrawing; }
  void SetDefaultDrawing(bool value) { fDefaultDrawing = value; }
  bool GreyIfReadOnly() const { return fGreyIfReadOnly; }
  void SetGreyIfReadOnly(bool value) { fGreyIfReadOnly = value; }
  bool SaveCellExtents() const { return fSaveCellExtents; }
  void SetSaveCellExtents(bool value) { fSaveCellExtents = value; }
  bool VirtualView() const { return fVirtualView; }
  void SetVirtualView(bool value) { fVirtualView = value; }
  TGridState GridState() const { return fGridState; }
  const THotTrackCellInfo& HotTrackCell() const { return fHotTrackCell; }
  TGridDrawingStyle InternalDrawingStyle() const { return fInternalDrawingStyle; }
  // The colour the scrolling cells are painted in: the style's cell colour
  // in the themed look, else `Color`; known before the first paint.
  TColor CellAreaColor();

  Integer Col() const { return fCurrent.X; }
  void SetCol(Integer value);
  Integer Row() const { return fCurrent.Y; }
  void SetRow(Integer value);
  Integer LeftCol() const { return fTopLeft.X; }
  void SetLeftCol(Integer value);
  Integer TopRow() const { return fTopLeft.Y; }
  void SetTopRow(Integer value);
  TGridCoord TopLeft() const { return fTopLeft; }
  TGridRect Selection() const;
  void SetSelection(const TGridRect& value);
  Integer ColOffset() const { return fColOffset; }

  // Per-column and per-row values (index checked on writing).
  Integer GetColWidths(Integer index) const;
  void SetColWidths(Integer index, Integer value);
  Integer GetRowHeights(Integer index) const;
  void SetRowHeights(Integer index, Integer value);
  bool GetTabStops(Integer index) const;
  void SetTabStops(Integer index, bool value);
  TAlignment GetColAlignments(Integer index) const;
  void SetColAlignments(Integer index, TAlignment value);
  TAlignment GetCellAlignments(Integer col, Integer row) const;
  bool HasColWidthTable() const { return !fColWidths.empty(); }
  bool HasRowHeightTable() const { return !fRowHeights.empty(); }

  // --- the editor ------------------------------------------------------------------------
  bool EditorMode() const { return fEditorMode; }
  void SetEditorMode(bool value);
  TZVclInplaceEdit* InplaceEditor() const { return fInplaceEdit; }
  Integer InplaceCol() const { return fInplaceCol; }
  Integer InplaceRow() const { return fInplaceRow; }

  TFixedCellClickEvent OnFixedCellClick;
  TGridMouseWheelUpDownEvent OnMouseWheelDown;
  TGridMouseWheelUpDownEvent OnMouseWheelUp;

  void WndProc(vcl::TMessage& message) override;

  // --- for descendants and tests -----------------------------------------------------------
  void ResizeGrid(Integer newColCount, Integer newRowCount);
  void MoveColumnTo(Integer fromIndex, Integer toIndex);
  void MoveRowTo(Integer fromIndex, Integer toIndex);
  void MoveCurrentCell(Integer col, Integer row, bool moveAnchor, bool show) {
    SetCurrentCell(col, row, moveAnchor, show);
  }
  void FocusCellAt(Integer col, Integer row, bool moveAnchor);
  void MoveAnchorTo(TGridCoord newAnchor);
  bool HasActiveFocus();
  void SetCurrentCell(Integer col, Integer row, bool moveAnchor, bool show);
  void ResetPositions();
  virtual void RemoveColumn(Integer col);
  virtual void DeleteRow(Integer row);
  virtual void AdjustCellCount(Integer index, Integer amount, bool rows);

  // Editor cooperation.
  void SyncEditor();
  void HideEditorWindow();
  void FlushEditorText();
  void CloseEditor();
  void OpenEditor();
  void OpenEditorWithChar(rtl::Char ch);
  void RefreshEditor();

  // Hooks the editor calls.
  virtual bool EditorAcceptsKey(rtl::Char) { return true; }
  virtual bool CanEditorModify() { return fCanEditModify; }
  virtual String QueryEditText(Integer, Integer) { return {}; }
  virtual void StoreEditText(Integer, Integer, const String&) {}
  virtual Integer QueryEditLimit() { return 0; }
  virtual String QueryEditMask(Integer, Integer) { return {}; }
  virtual TEditStyle QueryEditStyle(Integer, Integer) { return esSimple; }
  void KeyDown(Word& key, TShiftState shift) override;
  void KeyUp(Word& key, TShiftState shift) override { TCustomControl::KeyUp(key, shift); }
  void KeyPress(rtl::Char& key) override;
  void DblClick() override { TCustomControl::DblClick(); }
  void Click() override { TCustomControl::Click(); }
  // The wheel: one notch down or up (DoMouseWheelDown/Up); true when handled
  // (always).
  bool DoMouseWheel(TShiftState shift, Integer wheelDelta, TPoint mousePos);
  // Offered first to OnMouseWheelDown/Up; unless that handles it, the
  // current row (or, without one, the top row) moves by one.
  virtual bool DoMouseWheelDown(TShiftState shift, TPoint mousePos);
  virtual bool DoMouseWheelUp(TShiftState shift, TPoint mousePos);

 protected:
  friend class TZtUpdateScrollRange;
  friend struct TGetExtentsFunc;
  friend class TZVclInplaceEdit;

  void CreateParams(vcl::TCreateParams& params) override;
  void CreateWnd() override;
  void Paint() override;
  void ChangeScale(Integer m, Integer d, bool isDpiChange) override;
  void MouseDown(vcl::TMouseButton button, TShiftState shift, Integer x, Integer y) override;
  void MouseMove(TShiftState shift, Integer x, Integer y) override;
  void MouseUp(vcl::TMouseButton button, TShiftState shift, Integer x, Integer y) override;
  void DoExit() override;

  // --- the grid's own virtuals ------------------------------------------------------------
  virtual void AfterEraseBackground(vcl::TMessage&) {}
  virtual void ComputeSizingState(Integer x, Integer y, TGridState& state, Integer& index, Integer& sizingPos,
                                  Integer& sizingOfs, TGridDrawInfo& fixedInfo);
  virtual Integer CalcColWidthForText(Integer textLength, StringView caption, TObject* columnObj);
  virtual TZVclInplaceEdit* NewInplaceEditor();
  virtual TGridRect HotTrackRectFor(TGridCoord coord) { return {coord.X, coord.Y, coord.X, coord.Y}; }
  // The cell under the mouse is tracked hot (HotTrackCell): here a fixed
  // cell that the options make clickable.
  virtual bool TracksHotCell(TGridCoord cell) {
    return (fOptions.Contains(goFixedRowClick) && cell.Y < fFixedRows) ||
           (fOptions.Contains(goFixedColClick) && cell.X < fFixedCols);
  }
  virtual bool MayShowEditor();
  virtual void RepaintSelectionChange(const TGridRect& oldSel);
  virtual void DrawCell(Integer col, Integer row, const TRect& rect, TGridDrawState state) {
    DrawGridCell(col, row, rect, state, true);
  }
  virtual void DrawGridCell(Integer, Integer, const TRect&, TGridDrawState, bool) {}
  virtual void PaintCellBackground(const TRect& rect, TColor color, TGridDrawState state, Integer col, Integer row,
                                   TZtSortState sortState);
  virtual void PaintSelectedCellBackground(const TRect& rect, TGridDrawState state, Integer col, Integer row);
  virtual bool IsCellSelectable(Integer, Integer) { return true; }
  virtual TColor EmptyAreaColor() { return fInternalColor; }
  virtual bool DrawsVertLines() { return !CustomStyleActive(); }
  virtual void InvalidateSelectionOnFocus(bool focused);
  virtual Integer HorzEdgeSize() { return 0; }
  virtual Integer VertEdgeSize() { return 0; }
  virtual void PaintRowEdge(const TRect&, Integer, bool, Integer) {}
  virtual bool HasSelectionFrame() { return false; }
  virtual TColor SelectionFrameColor() { return 0; }
  virtual TColor SelectionHighlightColor();
  virtual TColor ThemedLineColor();
  virtual TColor ThemedCellColor();
  virtual TColor ThemedFixedLineColor();
  virtual TColor ThemedFixedCellColor();
  virtual bool ShowsRowSelectFocusRect() { return true; }

  // A custom style is active (the system style is the platform's look,
  // which the grid paints itself).
  virtual bool CustomStyleActive();

  // --- dynamic hooks ---------------------------------------------------------------------
  virtual bool CanGridAcceptKey(Word, TShiftState) { return true; }
  virtual void FixedCellClicked(Integer col, Integer row);
  virtual void ColumnMoved(Integer, Integer) {}
  virtual void RowPositionChanged(Integer, Integer) {}
  virtual void DimensionsChanged(Integer, Integer) {}
  virtual void DoTopLeftChanged();
  virtual void ScrollSelectionTimed(bool left, bool right, bool up, bool down);
  virtual void ColWidthsChanged();
  virtual void RowHeightsUpdated();
  virtual bool ColumnDragStarting(Integer&, Integer&, TPoint) { return true; }
  virtual bool RowDragStarting(Integer&, Integer&, TPoint) { return true; }
  virtual bool ColumnDragMoving(Integer&, Integer&, TPoint) { return true; }
  virtual bool RowDragMoving(Integer&, Integer&, TPoint) { return true; }
  virtual bool ColumnDragEnding(Integer&, Integer&, TPoint) { return true; }
  virtual bool RowDragEnding(Integer&, Integer&, TPoint) { return true; }

  // --- internals shared with descendants -------------------------------------------------
  Integer CurrentGridLineWidth() const { return fGridLineWidth; }
  void AfterTopLeftMove(TGridCoord oldTopLeft);
  void ScrollBy(Integer dx, Integer dy);
  void ScrollCells(Integer dx, Integer dy, const TGridDrawInfo& drawInfo);
  void CancelGridState();
  // The wheel's own move: the current row, or without one the top row, by one.
  void WheelMoveRow(bool down);
  bool IsOverSizingZone(Integer x, Integer y);
  void NotifyDesigner() {}
  void DrawSizingMarker(const TGridDrawInfo& drawInfo);
  void DrawMoveMarker();
  void TrackMovePosition(Integer mouse, Integer cellHit, TGridDrawInfo& drawInfo, bool horz, Integer scrollBar,
                         TPoint mousePt);
  void PaintEdgeMargins(const TGridDrawInfo& drawInfo, TColor color);
  void PaintRowEdges(Integer startRow, const TGridDrawInfo& drawInfo);
  TRect SelectionFrameRect(const TGridDrawInfo& drawInfo);
  void DrawSelectionFrame(const TGridDrawInfo& drawInfo);
  bool Designing() const { return ComponentState().Contains(vcl::csDesigning); }
  void PaintPending();

  TGridCoord fAnchor;
  Integer fColCount = 5;
  TGridCoord fCurrent;
  Integer fDefaultColWidth = 64;
  Integer fDefaultRowHeight = 24;
  TGridDrawingStyle fDrawingStyle = gdsThemed;
  Integer fFixedCols = 1;
  Integer fFixedRows = 1;
  TColor fFixedColor;
  TColor fGradientEndColor;
  TColor fGradientStartColor;
  Integer fGridLineWidth = 1;
  TGridOptions fOptions;
  TPoint fPanPoint;
  Integer fRowCount = 5;
  TScrollStyle fScrollBars = ssBoth;
  TGridCoord fTopLeft;
  Integer fSizingIndex = 0, fSizingPos = 0, fSizingOfs = 0;
  Integer fMoveIndex = 0, fMovePos = 0;
  TPoint fHitTest;
  TZVclInplaceEdit* fInplaceEdit = nullptr;
  Integer fInplaceCol = -1, fInplaceRow = -1;
  Integer fColOffset = 0;
  bool fDefaultDrawing = true;
  bool fEditorMode = false;
  bool fCanEditModify = true;
  std::vector<Integer> fColWidths, fRowHeights, fTabStops, fColAlignments;
  Integer fUpdateCount = 0;
  TAlignment fDefaultColAlignment = taLeftJustify;
  bool fEditorModeBeforeMoving = false;
  bool fGreyIfReadOnly = false;
  TGridState fGridState = gsNormal;
  bool fSaveCellExtents = true;
  TGridOptions fDesignOptionsBoost{goRowSizing, goColSizing};
  bool fVirtualView = false;
  TColor fInternalColor;
  TGridDrawingStyle fInternalDrawingStyle = gdsThemed;
  THotTrackCellInfo fHotTrackCell;

 private:
  void ApplyResize(Integer oldCols, Integer oldRows, bool hadHandle, const TGridDrawInfo& oldInfo);
  void ColWidthChanging();
  void WMSize(vcl::TMessage& m);
  void WMScroll(vcl::TMessage& m, Integer bar);
  void WMGetDlgCode(vcl::TMessage& m);
  void WMChar(vcl::TMessage& m);
  void WMSetFocus(vcl::TMessage& m);
  void WMKillFocus(vcl::TMessage& m);
  void WMTimer(vcl::TMessage& m);
  void WMSetCursor(vcl::TMessage& m);
  void WMEraseBkgnd(vcl::TMessage& m);
  void PaintLinePass(bool horzFlag, bool vertFlag, Integer col0, Integer row0, const TRect& bounds, TColor on,
                     TColor off, const TGridDrawInfo& di);
  void PaintCellPass(Integer col0, Integer row0, Integer x0, Integer y0, Integer x1, Integer y1, TColor color,
                     TGridDrawState state, const TGridDrawInfo& di, const TGridRect& sel, vcl::Cardinal flags1,
                     vcl::Cardinal flags2);
  bool fTimerOn = false;
};

// ---------------------------------------------------------------------------------
// Draw grids

class TZVclCustomDrawGrid : public TZVclCustomGrid {
  VCL_CLASS(TZVclCustomDrawGrid, TZVclCustomGrid)
  explicit TZVclCustomDrawGrid(vcl::TComponent* owner = nullptr) : TZVclCustomGrid(owner) {}

  void MouseToCell(Integer x, Integer y, Integer& col, Integer& row);

  TMovedEvent OnColumnMoved;
  TDrawCellEvent OnDrawCell;
  TGetEditEvent OnGetEditMask;
  TGetEditEvent OnGetEditText;
  TMovedEvent OnRowMoved;
  TSelectCellEvent OnSelectCell;
  TSetEditEvent OnSetEditText;
  vcl::TNotifyEvent OnTopLeftChanged;

 protected:
  void DrawCell(Integer col, Integer row, const TRect& rect, TGridDrawState state) override;
  bool IsCellSelectable(Integer col, Integer row) override;
  bool DrawsVertLines() override { return true; }
  void ColumnMoved(Integer from, Integer to) override;
  void RowPositionChanged(Integer from, Integer to) override;
  String QueryEditMask(Integer col, Integer row) override;
  String QueryEditText(Integer col, Integer row) override;
  void StoreEditText(Integer col, Integer row, const String& value) override;
  void DoTopLeftChanged() override;
};

class TZVclDrawGrid : public TZVclCustomDrawGrid {
  VCL_CLASS(TZVclDrawGrid, TZVclCustomDrawGrid)
  explicit TZVclDrawGrid(vcl::TComponent* owner = nullptr) : TZVclCustomDrawGrid(owner) {}
};

// ---------------------------------------------------------------------------------
// Sparse lists and the string grid

enum TSPAQuantum : rtl::Byte { SPASmall, SPALarge };

// A sparse array of pointers in sections of 16 (small) or 256 (large)
// slots; the items are not owned.
class TSparsePointerArray : public TObject {
 public:
  explicit TSparsePointerArray(TSPAQuantum quantum);
  ~TSparsePointerArray() override;
  TSparsePointerArray(const TSparsePointerArray&) = delete;
  TSparsePointerArray& operator=(const TSparsePointerArray&) = delete;

  void* GetAt(Integer index);
  void PutAt(Integer index, void* item);
  // Calls `apply` (index, item) for every item in index order until it
  // answers non-zero, which is returned (0 when the walk completes).
  template <class F>
  Integer ForAll(F&& apply) const {
    for (rtl::Cardinal s = 0; s < fSlotsInDir; ++s) {
      void** sec = fSecDir[s];
      if (!sec) continue;
      for (Integer i = 0; i < fSectionSize; ++i)
        if (sec[i]) {
          const Integer r = apply(Integer((s << fSecShift) + rtl::Cardinal(i)), sec[i]);
          if (r != 0) return r;
        }
    }
    return 0;
  }
  void ResetHighBound();
  Integer HighBound() const { return fHighBound; }
  Integer SectionSize() const { return fSectionSize; }

 private:
  void** MakeSlot(Integer index);

  void*** fSecDir = nullptr;
  rtl::Cardinal fSlotsInDir = 0;
  Integer fIndexMask;
  Integer fSecShift;
  Integer fHighBound = -1;
  Integer fSectionSize;
  Integer fCachedIndex = -1;
  void* fCachedValue = nullptr;
};

class TSparseList : public TObject {
 public:
  explicit TSparseList(TSPAQuantum quantum);
  ~TSparseList() override;
  TSparseList(const TSparseList&) = delete;
  TSparseList& operator=(const TSparseList&) = delete;

  void* Get(Integer index);
  void Put(Integer index, void* item);
  void Insert(Integer index, void* item);
  void Delete(Integer index);
  void Exchange(Integer index1, Integer index2);
  void Move(Integer curIndex, Integer newIndex);
  void Clear();
  template <class F>
  Integer ForAll(F&& apply) const {
    return fList->ForAll(std::forward<F>(apply));
  }
  Integer Count() const { return fCount; }
  TSparsePointerArray* Array() const { return fList; }

 private:
  TSparsePointerArray* fList;
  Integer fCount = 0;
  TSPAQuantum fQuantum;
};

// A string list over a sparse list: one (text, object) item per stored
// string; empty positions read "" and nil.
class TStringSparseList : public rtl::TStrings {
 public:
  explicit TStringSparseList(TSPAQuantum quantum);
  ~TStringSparseList() override;

  Integer GetCount() const override;
  String Get(Integer index) const override;
  TObject* GetObject(Integer index) const override;
  void Put(Integer index, const String& s) override;
  void PutObject(Integer index, TObject* object) override;
  void Clear() override;
  void Delete(Integer index) override;
  void Exchange(Integer index1, Integer index2) override;
  void Insert(Integer index, const String& s) override;
  TSparseList* List() const { return fList; }
  // The stored form: the item count, then (index, text) per item in index
  // order; objects are not stored.
  std::vector<std::pair<Integer, String>> WriteData() const;
  void ReadData(const std::vector<std::pair<Integer, String>>& data);

  vcl::TNotifyEvent OnChange;

 private:
  void Changed();
  TSparseList* fList;
};

class TZVclStringGrid;

// One row (index R + 1) or column (index -(C + 1)) of a string grid.
class TStringGridStrings : public rtl::TStrings {
 public:
  TStringGridStrings(TZVclStringGrid* grid, Integer index) : fGrid(grid), fIndex(index) {}

  void Assign(rtl::TStrings* source) override;
  String Get(Integer index) const override;
  Integer GetCount() const override;
  TObject* GetObject(Integer index) const override;
  void Put(Integer index, const String& s) override;
  void PutObject(Integer index, TObject* object) override;
  Integer Add(const String& s) override;
  void Clear() override;
  void Delete(Integer index) override;
  void Insert(Integer index, const String& s) override;

 protected:
  void SetUpdateState(bool updating) override;

 private:
  TZVclStringGrid* fGrid;
  Integer fIndex;
};

class TZVclStringGrid : public TZVclDrawGrid {
  VCL_CLASS(TZVclStringGrid, TZVclDrawGrid)
  explicit TZVclStringGrid(vcl::TComponent* owner = nullptr);
  ~TZVclStringGrid() override;

  // Reading a cell outside the grid gives "" and nil; writing one, or
  // asking for the view of a row or column outside it, raises "Grid index
  // out of range".
  String Cells(Integer col, Integer row) const;
  void SetCells(Integer col, Integer row, const String& value);
  TObject* Objects(Integer col, Integer row) const;
  void SetObjects(Integer col, Integer row, TObject* value);
  rtl::TStrings* Cols(Integer index);
  void SetCols(Integer index, rtl::TStrings* value);
  rtl::TStrings* Rows(Integer index);
  void SetRows(Integer index, rtl::TStrings* value);
  // The stored row list of a row (nil when none was written).
  TStringSparseList* RowData(Integer row) const;
  // A deleted row or removed column takes its cells with it.
  void DeleteRow(Integer row) override;
  void RemoveColumn(Integer col) override;

 protected:
  friend class TStringGridStrings;
  void DrawCell(Integer col, Integer row, const TRect& rect, TGridDrawState state) override;
  String QueryEditText(Integer col, Integer row) override;
  void StoreEditText(Integer col, Integer row, const String& value) override;
  void ColumnMoved(Integer from, Integer to) override;
  void RowPositionChanged(Integer from, Integer to) override;

 private:
  bool IsCellInGrid(Integer col, Integer row) const;
  // Raises "Grid index out of range" for a cell outside the grid.
  void CheckCellIndex(Integer col, Integer row) const;
  TStringSparseList* EnsureRow(Integer row);
  TStringGridStrings* EnsureView(TSparseList* list, Integer index, Integer viewIndex);
  void UpdateCell(Integer col, Integer row);
  void SetUpdateState(bool updating);

  bool fUpdating = false;
  bool fNeedsUpdating = false;
  Integer fEditUpdate = 0;
  TSparseList* fData;
  TSparseList* fRows;
  TSparseList* fCols;
};

// Colours of the platform's look, as the grid paints them.
TColor GridShadowColor(TColor color, Integer luminance);
TColor GridHighLightColor(TColor color, Integer luminance);

}  // namespace zt
