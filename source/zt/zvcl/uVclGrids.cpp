// The base grid of the framework's control library: the grid engine (model,
// layout, scrolling, navigation, the editor, mouse, messages, painting), the
// draw grid, and the sparse arrays and views beneath the string grid.
//
// Index of this file (each section opens with "// [SECTION]"):
//   The grid engine: construction and the model
//   Layout
//   Scrolling
//   Navigation
//   The editor, grid side
//   Mouse
//   Messages
//   Painting
//   Draw grids
//   Sparse pointer array
#include "zt/zvcl/uVclGrids.h"

#include <algorithm>
#include <cstdlib>

#include "platform/graphics/GfxColors.h"
#include "platform/graphics/GfxDC.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclWindows.h"
#include "zt/zvcl/uVclGridsEdit.h"

namespace zt {

using namespace vcl;
using rtl::Cardinal;

namespace {

// The largest count an extent table may reach.
constexpr Integer GridMaxTableCount = 134217726;
// Names the timer that MouseDown starts for a selection or a move drag; WMTimer hands any other id
// to the inherited window procedure.
constexpr NativeUInt GridScrollTimer = 1;
// Milliseconds, as SetTimer takes them. While a drag is held beyond the visible cells, the
// selection or the move target advances about one cell per tick.
constexpr Cardinal GridScrollInterval = 60;
// The edit control's notification of a changed text (WM_COMMAND).
constexpr Word GridEnChange = 0x0300;

// Declared [[noreturn]], so the callers can use it as the last statement of a check and go on as
// if the checked condition held.
[[noreturn]] void GridError(const char16_t* text) { throw EInvalidGridOperation(rtl::String(text)); }

// Table operations (element 0 holds the count).
// Opens a gap of `amount` entries of `def` at `index` (or closes one of
// -`amount` entries there); the entries behind it keep their values.
void GridModifyExtents(std::vector<Integer>& table, Integer index, Integer amount, Integer def) {
  // A zero amount leaves even an empty table empty, so a grid whose cells all have the default
  // size does not acquire a table here.
  if (amount == 0) return;
  const Integer oldCount = table.empty() ? 0 : table[0];
  // An index equal to the count is accepted: it appends behind the last entry.
  if (index < 0 || index > oldCount) GridError(SGridIndexOutOfRange);
  // Added in 64 bits, so that a count near the top of the Integer range cannot wrap before the two
  // limits below are checked.
  const rtl::Int64 newCount = rtl::Int64(oldCount) + amount;
  if (newCount < 0) GridError(SGridTooManyDeleted);
  if (newCount >= GridMaxTableCount) GridError(SGridTooLarge);
  // A table with no entries goes back to the empty vector, the state in which the getters answer
  // with the defaults.
  if (newCount == 0) {
    table.clear();
    table.shrink_to_fit();
    return;
  }
  // Slot 0 must exist before the insertion, because entry i is kept at position i + 1.
  if (table.empty()) table.push_back(0);
  if (amount > 0) {
    table.insert(table.begin() + index + 1, size_t(amount), def);
  } else {
    // With a negative amount, index - amount is the end of the cut, limited to the entries there
    // are. With 5 entries, index 3 and amount -4 the end is min(5, 7) = 5, so entries 3 and 4 go.
    const Integer last = Integer(std::min<rtl::Int64>(oldCount, rtl::Int64(index) - amount));
    table.erase(table.begin() + index + 1, table.begin() + last + 1);
  }
  // Taken from the vector and not from newCount, since a cut limited at the table's end removes
  // fewer entries than were asked for. In the example above 3 entries stay, while newCount is 1.
  table[0] = Integer(table.size()) - 1;
}

// Grows or cuts the table at its end to `newSize` entries.
void GridUpdateExtents(std::vector<Integer>& table, Integer newSize, Integer def) {
  // The change is applied at the smaller of the two counts. From 5 to 8 entries, three defaults
  // are appended at 5; from 5 to 3, the amount -2 at index 3 removes entries 3 and 4.
  const Integer oldCount = table.empty() ? 0 : table[0];
  GridModifyExtents(table, std::max(0, std::min(oldCount, newSize)), newSize - oldCount, def);
}

// Where an index lands after the entry at `from` moved to `to`.
void FollowMovedIndex(Integer& v, Integer from, Integer to) {
  // Example with a move from 1 to 3: index 1 becomes 3, 2 becomes 1, 3 becomes 2, and 0 and 4
  // stay. The moved entry is tested first, so the range tests below concern just the entries that
  // slid over to fill its place.
  if (v == from)
    v = to;
  else if (from < to && v > from && v <= to)
    --v;
  else if (from > to && v >= to && v < from)
    ++v;
}

// `from` and `to` are positions in the vector, not cell indices: callers pass the cell index plus
// 1 to step over the count in slot 0. An empty table has no entry to move, as every cell then has
// the default.
void GridMoveExtent(std::vector<Integer>& table, Integer from, Integer to) {
  if (table.empty()) return;
  const Integer v = table[size_t(from)];
  // The entries between the two places slide by one to fill the hole. Source and target overlap,
  // so a slide towards the front copies forwards and a slide towards the back copies backwards;
  // the other way round, entries would be overwritten before they were copied.
  if (from < to)
    std::move(table.begin() + from + 1, table.begin() + to + 1, table.begin() + from);
  else
    std::move_backward(table.begin() + to, table.begin() + from, table.begin() + from + 1);
  table[size_t(to)] = v;
}

// --- the platform's luminance shifts (hue, luminance, saturation on 0..240) ----

constexpr Integer HlsMax = 240;
// The channel maximum; together with HlsMax it converts between the byte range of a channel and
// the 0..240 range used for hue, luminance and saturation.
constexpr Integer RgbMax = 255;

// Splits a colour into hue, luminance and saturation with integer arithmetic. Pure red (255, 0, 0)
// gives l = 61455 / 510 = 120, s = 61327 / 255 = 240 and h = 0, which GridHlsToRgb turns back into
// the same red.
void GridRgbToHls(TColorRef rgb, Integer& h, Integer& l, Integer& s) {
  const Integer r = GetRValue(rgb), g = GetGValue(rgb), b = GetBValue(rgb);
  const Integer cMax = std::max({r, g, b}), cMin = std::min({r, g, b});
  // Adding RgbMax, half of the divisor, rounds to the nearest value instead of cutting off.
  l = ((cMax + cMin) * HlsMax + RgbMax) / (2 * RgbMax);
  // A grey has no hue, and it must leave here: the divisions below are by cMax - cMin, which is
  // zero for it. The hue of 160 is a filler, since GridHlsToRgb does not read the hue when the
  // saturation is 0.
  if (cMax == cMin) {
    s = 0;
    h = HlsMax * 2 / 3;
    return;
  }
  // The two formulas measure the spread of the channels against the largest spread possible at
  // this luminance, which shrinks towards black in the lower half and towards white in the upper
  // half.
  if (l <= HlsMax / 2)
    s = ((cMax - cMin) * HlsMax + (cMax + cMin) / 2) / (cMax + cMin);
  else
    s = ((cMax - cMin) * HlsMax + (2 * RgbMax - cMax - cMin) / 2) / (2 * RgbMax - cMax - cMin);
  // The distance of each channel from the largest one, scaled to a sixth of the hue circle
  // (0..40). The differences of two of them then place the hue around the sector of the largest
  // channel: 0 for red, 80 for green, 160 for blue.
  const Integer rd = ((cMax - r) * (HlsMax / 6) + (cMax - cMin) / 2) / (cMax - cMin);
  const Integer gd = ((cMax - g) * (HlsMax / 6) + (cMax - cMin) / 2) / (cMax - cMin);
  const Integer bd = ((cMax - b) * (HlsMax / 6) + (cMax - cMin) / 2) / (cMax - cMin);
  if (r == cMax)
    h = bd - gd;
  else if (g == cMax)
    h = HlsMax / 3 + rd - bd;
  else
    h = 2 * HlsMax / 3 + gd - rd;
  // Red hues that lean towards blue come out negative and are brought back onto the circle, so -10
  // becomes 230.
  if (h < 0) h += HlsMax;
  if (h > HlsMax) h -= HlsMax;
}

// Value of one channel for its position on the hue circle: it climbs from n1 to n2 over the first
// sixth, stays at n2 up to the half, falls back until two thirds and rests at n1. Adding HlsMax /
// 12 rounds the division by 40.
Integer GridHueToRgb(Integer n1, Integer n2, Integer hue) {
  // The caller asks for a third of the circle to either side of its hue, so positions from -80 to
  // 320 arrive here and are wrapped first.
  if (hue < 0) hue += HlsMax;
  if (hue > HlsMax) hue -= HlsMax;
  if (hue < HlsMax / 6) return n1 + ((n2 - n1) * hue + HlsMax / 12) / (HlsMax / 6);
  if (hue < HlsMax / 2) return n2;
  if (hue < HlsMax * 2 / 3) return n1 + ((n2 - n1) * (HlsMax * 2 / 3 - hue) + HlsMax / 12) / (HlsMax / 6);
  return n1;
}

// Inverse of GridRgbToHls. m2 and m1 are the upper and lower channel levels for the luminance and
// saturation. For h 0, l 120, s 240 they are 240 and 0; the red channel, read at hue 80, gets 240
// and so 255, the other two get 0.
TColor GridHlsToRgb(Integer h, Integer l, Integer s) {
  if (s == 0) {
    // A grey is scaled directly and cut off, not rounded: a luminance of 201 gives 201 * 255 / 240
    // = 213 in each channel.
    const Integer v = l * RgbMax / HlsMax;
    return RGB(Byte(v), Byte(v), Byte(v));
  }
  const Integer m2 = l <= HlsMax / 2 ? (l * (HlsMax + s) + HlsMax / 2) / HlsMax : l + s - (l * s + HlsMax / 2) / HlsMax;
  const Integer m1 = 2 * l - m2;
  auto c = [&](Integer hue) {
    // The clamp keeps a value that rounding pushed past either end from wrapping when it is cut to
    // a byte.
    return Byte(std::clamp((GridHueToRgb(m1, m2, hue) * RgbMax + HlsMax / 2) / HlsMax, 0, RgbMax));
  };
  return RGB(c(h + HlsMax / 3), c(h), c(h - HlsMax / 3));
}

// Compares after ColorToRGB, so that a system colour equals a literal colour with the same value,
// which a plain comparison of the two TColor values would miss.
bool GridSameRgb(TColor a, TColor b) { return ColorToRGB(a) == ColorToRGB(b); }

}  // namespace

// Shifts just the luminance and keeps hue and saturation; negative amounts darken, positive ones
// lighten, and the result stops at black or white. 0xF0F0F0 has luminance 226: -25 leaves 201 and
// gives 213 per channel, -45 leaves 181 and gives 192.
TColor GridShadowColor(TColor color, Integer luminance) {
  Integer h, l, s;
  GridRgbToHls(ColorToRGB(color), h, l, s);
  return GridHlsToRgb(h, std::clamp(l + luminance, 0, HlsMax), s);
}

// Works exactly as GridShadowColor; it is the sign of `luminance` that decides between lighter and
// darker, not the choice of function.
TColor GridHighLightColor(TColor color, Integer luminance) { return GridShadowColor(color, luminance); }

// --- coordinates ---------------------------------------------------------------

String TGridRect::ToString() const {
  return rtl::Format(u"(%d, %d)(%d, %d)", {Left, Top, Right, Bottom});
}

// Puts the corners in order, so that a selection whose anchor lies right of or below the current
// cell still gives Left <= Right and Top <= Bottom.
TGridRect GridRectOf(TGridCoord a, TGridCoord b) {
  return {std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
}

// Both borders belong to the rectangle. A hot-track rectangle that was reset to -1 on all sides
// therefore contains no real cell.
bool GridRectContains(const TGridRect& r, Integer col, Integer row) {
  return col >= r.Left && col <= r.Right && row >= r.Top && row <= r.Bottom;
}

// Lets the layout code walk either axis with the same loop. It goes through the grid's getters, so
// cells without a table entry answer with the default size.
Integer TGetExtentsFunc::operator()(Integer index) const {
  return Rows ? Grid->GetRowHeights(index) : Grid->GetColWidths(index);
}

// --- the horizontal scroll range ---------------------------------------------------

void TZtUpdateScrollRange::CalcGridDrawInfo(TGridDrawInfo& drawInfo, Integer width, Integer height) {
  fGrid->ComputeDrawInfoFor(drawInfo, width, height);
}
Integer TZtUpdateScrollRange::GridColCount() { return fGrid->ColCount(); }
Integer TZtUpdateScrollRange::GridRowCount() { return fGrid->RowCount(); }
HWND TZtUpdateScrollRange::GridHandle() { return fGrid->Handle(); }
void TZtUpdateScrollRange::UpdateGridWindow() { fGrid->Update(); }

Integer TZtUpdateScrollRange::CalcMaxCell(const TGridAxisDrawInfo& axis, Integer start) {
  Integer result = start;
  if (start < axis.FixedCellCount) return start;
  // One line width is added because the last cell may lose its trailing line beyond the edge.
  Integer line = axis.GridExtent + axis.EffectiveLineWidth;
  for (Integer i = start; i >= axis.FixedCellCount; --i) {
    const Integer e = axis.GetExtent(i);
    // A hidden or zero-sized cell takes no room and is passed over without its line width.
    if (e > 0) {
      line -= e + axis.EffectiveLineWidth;
      if (line < axis.FixedBoundary) break;
    }
    result = i;
  }
  if (result == start && axis.GetExtent(start) <= 0) result = start;
  return result;
}

// The column walk of CalcMaxCell, which also remembers the extent of the last column it looked at.
Integer TZtUpdateScrollRange::CalcMaxCellX(const TGridAxisDrawInfo& axis, Integer start) {
  if (start < axis.FixedCellCount) return start;
  Integer result = start;
  Integer line = axis.GridExtent + axis.EffectiveLineWidth;
  Integer lastExtent = 0;
  for (Integer i = start; i >= axis.FixedCellCount; --i) {
    const Integer e = axis.GetExtent(i);
    lastExtent = e;
    if (e > 0) {
      line -= e + axis.EffectiveLineWidth;
      if (line < axis.FixedBoundary) break;
    }
    result = i;
  }
  // The walk breaks off only at a column with a positive extent. An extent of zero or less here
  // therefore means that it ran all the way to the first scrolling column and found that one
  // hidden.
  if (lastExtent <= 0) result = axis.FixedCellCount;
  return result;
}

TGridCoord TZtUpdateScrollRange::MaxTopLeftOf(const TGridDrawInfo& drawInfo, TGridCoord start) {
  return {CalcMaxCellX(drawInfo.Horz, start.X), CalcMaxCell(drawInfo.Vert, start.Y)};
}

// The GridExtent fields are input as well as output: the caller stores the size to be tried in
// them, and the layout is worked out for that size and not for the present client area.
// SyncScrollRanges uses this to allow for bars that may go away.
void TZtUpdateScrollRange::ComputeSizeInfo(TGridDrawInfo& drawInfo, TGridCoord& maxTopLeft) {
  CalcGridDrawInfo(drawInfo, drawInfo.Horz.GridExtent, drawInfo.Vert.GridExtent);
  maxTopLeft = MaxTopLeftOf(drawInfo, {GridColCount() - 1, GridRowCount() - 1});
}

// Paints what is outstanding at most once for a flag, before the first change of the scroll
// position, so that old invalid areas are not left to be painted with the new position.
void TZtUpdateScrollRange::EnsureUpdated(bool& updated) {
  if (!updated) UpdateGridWindow();
  updated = true;
}

// Sets the range of one scroll bar and pulls the first visible cell back when it lies beyond the
// new limit. The bar runs from 0 to 127 whatever the cell count, as positions are proportional; a
// range of 0 to 0 makes the system hide it.
void TZtUpdateScrollRange::SetAxisRange(Integer& max, Integer old, Integer& current, Integer code, Integer fixeds,
                                        TGridDrawInfo& drawInfo, TGridCoord& maxTopLeft, bool& updated) {
  // `max` has to refer to a field of `maxTopLeft`, as SyncScrollRanges passes it: this call fills
  // the pair, and the tests below read the new limit through `max`. With an unrelated variable
  // they would see an old value.
  ComputeSizeInfo(drawInfo, maxTopLeft);
  if (fixeds < max)
    SetScrollRange(GridHandle(), code, 0, 127, true);
  else
    SetScrollRange(GridHandle(), code, 0, 0, true);
  // Without this, cutting columns or enlarging the window would leave blank space behind the last
  // cell although there are cells to the left to fill it.
  if (old > max) {
    EnsureUpdated(updated);
    current = max;
  }
}

// =============================================================================
// [SECTION] The grid engine: construction and the model

TZVclCustomGrid::TZVclCustomGrid(TComponent* owner) : TCustomControl(owner) {
  TControlStyle style = ControlStyle();
  // csCaptureMouse keeps the mouse messages coming when a drag leaves the window; csOpaque tells
  // the framework that the grid fills its own area, which Paint does.
  style = style + TControlStyle{csCaptureMouse, csOpaque, csDoubleClicks, csNeedsBorderPaint, csPannable, csGestures};
  SetControlStyle(style);
  fOptions = DefaultGridOptions;
  fFixedColor = clBtnFace;
  fGradientEndColor = GridShadowColor(0xF0F0F0, -25);
  fGradientStartColor = clWhite;
  SetBorderStyle(bsSingle);
  SetColor(clWindow);
  SetParentColor(false);
  SetTabStop(true);
  // The first size shows the default number of cells at their default size; borders and grid lines
  // are not added.
  SetBounds(Left(), Top(), fColCount * fDefaultColWidth, fRowCount * fDefaultRowHeight);
  fInternalColor = clNone;
  // Comes after the options are set, since ResetPositions looks at goRowSelect to place the
  // anchor.
  ResetPositions();
}

TZVclCustomGrid::~TZVclCustomGrid() {
  if (fInplaceEdit) {
    // The field is cleared before the editor is freed, so that grid code reached while the editor
    // goes down, such as the message handling, finds no editor instead of a dying one.
    TZVclInplaceEdit* e = fInplaceEdit;
    fInplaceEdit = nullptr;
    rtl::FreeObject(e);
  }
  if (fTimerOn && HandleAllocated()) KillTimer(fHandle, GridScrollTimer);
}

// The first scrolling cell becomes both top left and current. With row selection the anchor goes
// to the last column, because Selection is the rectangle between current cell and anchor and has
// to span the row.
void TZVclCustomGrid::ResetPositions() {
  fTopLeft = {fFixedCols, fFixedRows};
  fCurrent = fTopLeft;
  fAnchor = fCurrent;
  if (fOptions.Contains(goRowSelect)) fAnchor.X = fColCount - 1;
}

// Ends one level of BeginUpdate; a call without a matching begin is ignored. The scroll ranges and
// the repaint wait for the outermost level, since SyncScrollRanges returns at once while the grid
// is updating.
void TZVclCustomGrid::EndUpdate() {
  if (fUpdateCount <= 0) return;
  if (--fUpdateCount == 0) {
    SyncScrollRanges();
    InvalidateAll();
  }
}

// An index outside the grid yields the default width instead of an error, so that layout code may
// look one cell past the end. Entry `index` sits at `index + 1`, behind the count.
Integer TZVclCustomGrid::GetColWidths(Integer index) const {
  if (fColWidths.empty() || index >= fColCount || index < 0) return fDefaultColWidth;
  return fColWidths[size_t(index) + 1];
}

Integer TZVclCustomGrid::GetRowHeights(Integer index) const {
  if (fRowHeights.empty() || index >= fRowCount || index < 0) return fDefaultRowHeight;
  return fRowHeights[size_t(index) + 1];
}

// Columns are tab stops unless switched off. The index is tested against the table's own count in
// slot 0, not against the column count.
bool TZVclCustomGrid::GetTabStops(Integer index) const {
  if (fTabStops.empty() || index < 0 || index >= fTabStops[0]) return true;
  return fTabStops[size_t(index) + 1] != 0;
}

TAlignment TZVclCustomGrid::GetColAlignments(Integer index) const {
  if (fColAlignments.empty() || index < 0 || index >= fColAlignments[0]) return fDefaultColAlignment;
  return TAlignment(fColAlignments[size_t(index) + 1]);
}

// The options goFixedColDefAlign and goFixedRowDefAlign keep the header cells at the default
// alignment even where the column has its own. A cell in the corner takes the default when either
// option applies to it.
TAlignment TZVclCustomGrid::GetCellAlignments(Integer col, Integer row) const {
  if ((col < fFixedCols && fOptions.Contains(goFixedColDefAlign)) ||
      (row < fFixedRows && fOptions.Contains(goFixedRowDefAlign)))
    return fDefaultColAlignment;
  return GetColAlignments(col);
}

// Runs before a new width is stored, while the old layout still holds. During ChangeScale
// alignment is off and nothing is invalidated per column, because the whole grid is repainted at
// the end.
void TZVclCustomGrid::ColWidthChanging() {
  if (!AlignDisabled()) InvalidateAll();
}

// A negative width hides the column: the layout then gives it neither room nor a grid line. The
// value itself is not checked here.
void TZVclCustomGrid::SetColWidths(Integer index, Integer value) {
  // The first width set makes a table with the default for every column. It stays until
  // SetDefaultColWidth clears it or the last entry is removed.
  if (fColWidths.empty()) GridUpdateExtents(fColWidths, fColCount, fDefaultColWidth);
  if (index < 0 || index >= fColCount) GridError(SGridIndexOutOfRange);
  // Leaving here for an unchanged value spares the repaint and the new scroll ranges.
  if (value == fColWidths[size_t(index) + 1]) return;
  ColWidthChanging();
  fColWidths[size_t(index) + 1] = value;
  ColWidthsChanged();
}

// Works as SetColWidths does, on the row table: made at the first use, checked against the row
// count, repainted and then followed by new scroll ranges and a new place for the editor.
void TZVclCustomGrid::SetRowHeights(Integer index, Integer value) {
  if (fRowHeights.empty()) GridUpdateExtents(fRowHeights, fRowCount, fDefaultRowHeight);
  if (index < 0 || index >= fRowCount) GridError(SGridIndexOutOfRange);
  if (value == fRowHeights[size_t(index) + 1]) return;
  if (!AlignDisabled()) InvalidateAll();
  fRowHeights[size_t(index) + 1] = value;
  RowHeightsUpdated();
}

// Affects just the Tab walk in KeyDown, so nothing is repainted. The table holds 1 or 0 per column
// and starts with 1 everywhere.
void TZVclCustomGrid::SetTabStops(Integer index, bool value) {
  if (fTabStops.empty()) GridUpdateExtents(fTabStops, fColCount, 1);
  if (index < 0 || index >= fColCount) GridError(SGridIndexOutOfRange);
  fTabStops[size_t(index) + 1] = value ? 1 : 0;
}

void TZVclCustomGrid::SetColAlignments(Integer index, TAlignment value) {
  if (fColAlignments.empty()) GridUpdateExtents(fColAlignments, fColCount, Integer(fDefaultColAlignment));
  if (index < 0 || index >= fColCount) GridError(SGridIndexOutOfRange);
  fColAlignments[size_t(index) + 1] = Integer(value);
  InvalidateColumn(index);
}

// Called after a width has changed. The editor is moved even while alignment is off; the scroll
// ranges are left to the caller that switched alignment off.
void TZVclCustomGrid::ColWidthsChanged() {
  if (!AlignDisabled()) SyncScrollRanges();
  SyncEditor();
}

void TZVclCustomGrid::RowHeightsUpdated() {
  if (!AlignDisabled()) SyncScrollRanges();
  SyncEditor();
}

// Brings all that depends on the counts in line after fColCount and fRowCount have changed: the
// tables, the current cell, the anchor, the repaint and the scroll bars. ResizeGrid calls it a
// second time with the old counts to go back after an exception.
void TZVclCustomGrid::ApplyResize(Integer oldCols, Integer oldRows, bool hadHandle, const TGridDrawInfo& oldInfo) {
  // Tables that were not made stay absent; the existing ones must match the count, because the
  // getters index them after checking against the grid's counts.
  if (!fColWidths.empty()) GridUpdateExtents(fColWidths, fColCount, fDefaultColWidth);
  if (!fTabStops.empty()) GridUpdateExtents(fTabStops, fColCount, 1);
  if (!fColAlignments.empty()) GridUpdateExtents(fColAlignments, fColCount, Integer(fDefaultColAlignment));
  if (!fRowHeights.empty()) GridUpdateExtents(fRowHeights, fRowCount, fDefaultRowHeight);
  TGridCoord c = fCurrent;
  if (c.X >= fColCount) c.X = fColCount - 1;
  if (c.Y >= fRowCount) c.Y = fRowCount - 1;
  if (!(c == fCurrent)) SetCurrentCell(c.X, c.Y, true, true);
  // An anchor away from the current cell is brought to it, so that no selection reaches beyond the
  // new last column or row.
  if (!(c == fAnchor)) MoveAnchorTo(c);
  if (!IsUpdating()) {
    // When the first visible cell has changed, every cell is in another place and the whole window
    // is repainted.
    if (fVirtualView || LeftCol() != oldInfo.Horz.FirstGridCell || TopRow() != oldInfo.Vert.FirstGridCell) {
      InvalidateAll();
    } else if (hadHandle && HandleAllocated()) {
      TGridDrawInfo ni;
      ComputeDrawInfo(ni);
      const TRect client = ClientRect();
      // Otherwise the cells up to the last one fully visible both before and after keep their
      // picture. Two areas are repainted: from that column to the right edge and from that row to
      // the bottom.
      TRect r = CellRect(std::min(oldInfo.Horz.LastFullVisibleCell, ni.Horz.LastFullVisibleCell), 0);
      r.Right = client.Right;
      r.Bottom = client.Bottom;
      InvalidateRect(fHandle, &r, false);
      r = CellRect(0, std::min(oldInfo.Vert.LastFullVisibleCell, ni.Vert.LastFullVisibleCell));
      r.Right = client.Right;
      r.Bottom = client.Bottom;
      InvalidateRect(fHandle, &r, false);
    }
    SyncScrollRanges();
  }
  // Comes last, so that an override sees tables, current cell and scroll position that already fit
  // the new counts.
  DimensionsChanged(oldCols, oldRows);
}

// Stores the new counts and lets ApplyResize adjust the rest. If that throws, the old counts are
// restored and ApplyResize runs again for them; a second failure is swallowed, so that the caller
// gets the first exception.
void TZVclCustomGrid::ResizeGrid(Integer newColCount, Integer newRowCount) {
  TGridDrawInfo oldInfo;
  const bool hadHandle = HandleAllocated();
  if (hadHandle)
    ComputeDrawInfo(oldInfo);
  else {
    // Without a window there is no client area to measure. The first visible cells are all that
    // ApplyResize reads from oldInfo in that case.
    oldInfo.Horz.FirstGridCell = LeftCol();
    oldInfo.Vert.FirstGridCell = TopRow();
  }
  const Integer oldCols = fColCount, oldRows = fRowCount;
  fColCount = newColCount;
  fRowCount = newRowCount;
  if (fFixedCols > newColCount) fFixedCols = newColCount - 1;
  if (fFixedRows > newRowCount) fFixedRows = newRowCount - 1;
  try {
    ApplyResize(oldCols, oldRows, hadHandle, oldInfo);
  } catch (...) {
    fColCount = oldCols;
    fRowCount = oldRows;
    try {
      ApplyResize(oldCols, oldRows, hadHandle, oldInfo);
    } catch (...) {
    }
    InvalidateAll();
    throw;
  }
}

// Inserts `amount` cells at `index`, or deletes -`amount` cells starting there. Unlike ResizeGrid,
// which works at the end, it lets the cells behind the place keep their sizes, tab stops and
// alignments.
void TZVclCustomGrid::AdjustCellCount(Integer index, Integer amount, bool rows) {
  if (amount == 0) return;
  const Integer oldCols = fColCount, oldRows = fRowCount;
  // A reference to the field itself, so the later assignment of newCount changes the grid's column
  // or row count.
  Integer& count = rows ? fRowCount : fColCount;
  std::vector<Integer>& table = rows ? fRowHeights : fColWidths;
  const Integer def = rows ? fDefaultRowHeight : fDefaultColWidth;
  const Integer newCount = count + amount;
  // Refuses a block that runs past the end. With 5 cells, index 3 and amount -3 the new count
  // would be 2, which is below 3: just cells 3 and 4 are there to delete.
  if (newCount < index) GridError(SGridTooManyDeleted);
  Integer movement = 0;
  if (amount < 0 && !table.empty()) {
    for (Integer i = index; i <= index - amount - 1; ++i) movement += (rows ? GetRowHeights(i) : GetColWidths(i));
    movement = -movement;
  } else {
    movement = amount * def;
  }
  // The cells after Index keep their extents, and columns their tab stops
  // and alignments: each table that exists opens or closes a gap at Index.
  const auto shift = [&](std::vector<Integer>& t, Integer fill) {
    if (!t.empty()) GridModifyExtents(t, index, amount, fill);
  };
  shift(table, def);
  if (!rows) {
    shift(fTabStops, 1);
    shift(fColAlignments, Integer(fDefaultColAlignment));
  }
  count = newCount;
  TGridCoord newCur = fCurrent;
  Integer& cur = rows ? newCur.Y : newCur.X;
  // The current cell stays with its content. Deleting three cells at 2 moves a current cell 3,
  // which is gone, to 2 and a current cell 6 to 3; inserting two cells at 2 moves 2 to 4.
  if (cur >= index) {
    if (amount < 0 && cur < index - amount)
      cur = index;
    else
      cur += amount;
  }
  // Deleting the block at the end leaves `cur` one past the last cell, and this brings it back
  // inside.
  cur = std::clamp(cur, 0, std::max(0, count - 1));
  // The moved block is repainted (the window is not blitted).
  (void)movement;
  if (HandleAllocated() && !IsUpdating()) InvalidateAll();
  DimensionsChanged(oldCols, oldRows);
  // The range check in SetCurrentCell is made against the new count, which is already stored. The
  // cell it replaces in fCurrent is still the old position.
  if (!(newCur == fCurrent)) SetCurrentCell(newCur.X, newCur.Y, true, true);
}

// Moves a column's settings and lets ColumnMoved move the data. The columns between the two places
// shift by one to fill the gap.
void TZVclCustomGrid::MoveColumnTo(Integer fromIndex, Integer toIndex) {
  if (fromIndex == toIndex) return;
  // Each table exists on its own (an alignment may be set with no width).
  GridMoveExtent(fColWidths, fromIndex + 1, toIndex + 1);
  GridMoveExtent(fTabStops, fromIndex + 1, toIndex + 1);
  GridMoveExtent(fColAlignments, fromIndex + 1, toIndex + 1);
  // Current cell, anchor and editor follow the content, so that the same data stays selected after
  // the move.
  auto adjust = [&](Integer& v) { FollowMovedIndex(v, fromIndex, toIndex); };
  adjust(fCurrent.X);
  adjust(fAnchor.X);
  // The value -1 means that the editor stands on no cell; shifting it could make it look like a
  // real column.
  if (fInplaceCol != -1) adjust(fInplaceCol);
  InvalidateGridRect({std::min(fromIndex, toIndex), 0, std::max(fromIndex, toIndex), VisibleRowCount() + 1});
  // The override in the string grid moves the cell texts and objects here, so the settings above
  // and the data below change within one call.
  ColumnMoved(fromIndex, toIndex);
  if (!fColWidths.empty()) ColWidthsChanged();
  // fInplaceCol has moved along with fCurrent, so SyncEditor finds the editor on its own cell: it
  // is placed anew but not reloaded.
  SyncEditor();
}

// The row counterpart of MoveColumnTo. RowPositionChanged is the point at which a descendant moves
// its row data.
void TZVclCustomGrid::MoveRowTo(Integer fromIndex, Integer toIndex) {
  if (fromIndex == toIndex) return;
  GridMoveExtent(fRowHeights, fromIndex + 1, toIndex + 1);
  auto adjust = [&](Integer& v) { FollowMovedIndex(v, fromIndex, toIndex); };
  adjust(fCurrent.Y);
  adjust(fAnchor.Y);
  if (fInplaceRow != -1) adjust(fInplaceRow);
  RowPositionChanged(fromIndex, toIndex);
  if (!fRowHeights.empty()) RowHeightsUpdated();
  SyncEditor();
}

// Moves the column to the end and cuts it off there, so settings, data and current cell all go
// through the one move. The last remaining column stays, because SetColCount raises 0 to 1.
void TZVclCustomGrid::RemoveColumn(Integer col) {
  MoveColumnTo(col, fColCount - 1);
  SetColCount(fColCount - 1);
}

void TZVclCustomGrid::DeleteRow(Integer row) {
  MoveRowTo(row, fRowCount - 1);
  SetRowCount(fRowCount - 1);
}

// Scales every extent by m / d; from 96 to 120 dots, a width of 64 becomes 80. Alignment is off
// meanwhile, so that the scroll ranges are worked out once at the end and not for each column;
// both ways out switch it on again.
void TZVclCustomGrid::ChangeScale(Integer m, Integer d, bool isDpiChange) {
  DisableAlign();
  try {
    // The default is written to the field directly. SetDefaultColWidth would clear the table with
    // the individual widths that the loop below is about to scale.
    fDefaultColWidth = vcl::MulDiv(fDefaultColWidth, m, d);
    // Without a table the loop must not run: SetColWidths would make one, and the columns would
    // stop following the default.
    for (Integer i = 0; !fColWidths.empty() && i < fColCount; ++i)
      SetColWidths(i, vcl::MulDiv(GetColWidths(i), m, d));
    fDefaultRowHeight = vcl::MulDiv(fDefaultRowHeight, m, d);
    for (Integer i = 0; !fRowHeights.empty() && i < fRowCount; ++i)
      SetRowHeights(i, vcl::MulDiv(GetRowHeights(i), m, d));
    TCustomControl::ChangeScale(m, d, isDpiChange);
    if (fEditorMode && fInplaceEdit) fInplaceEdit->UpdateLoc(CellRect(Col(), Row()));
  } catch (...) {
    EnableAlign();
    SyncScrollRanges();
    InvalidateAll();
    throw;
  }
  EnableAlign();
  SyncScrollRanges();
  InvalidateAll();
}

// Room for `textLength` digits of the grid's font plus 4 pixels, but at least enough for the
// caption plus 4. With a digit 7 pixels wide, 10 characters give 74.
Integer TZVclCustomGrid::CalcColWidthForText(Integer textLength, StringView caption, TObject*) {
  TCanvas* c = Canvas();
  // Set before measuring, since drawing cells may have left another font on the canvas.
  c->SetFont(Font());
  const Integer zero = c->TextWidth(u"0");
  Integer result = textLength * zero + 4;
  if (!caption.empty()) result = std::max(result, c->TextWidth(caption) + 4);
  return result;
}

Integer TZVclCustomGrid::TextWidthToColWidth(Integer textLength, StringView caption, TObject* columnObj) {
  return CalcColWidthForText(textLength, caption, columnObj);
}

// --- property writers -----------------------------------------------------------------

void TZVclCustomGrid::SetColCount(Integer value) {
  if (value == fColCount) return;
  if (value < 1) value = 1;
  // At least one scrolling column must remain, so the fixed count is lowered first. That also
  // resets the current cell and the scroll position to the first scrolling cell.
  if (fFixedCols >= value) SetFixedCols(value - 1);
  ResizeGrid(value, fRowCount);
  // With row selection the anchor marks the last column; after a change of the count it has to be
  // put there again or the selection would stop short of the row's end.
  if (fOptions.Contains(goRowSelect)) {
    fAnchor.X = fColCount - 1;
    InvalidateAll();
  }
}

// Values below 1 become 1, and fixed rows that would fill the grid are reduced first, as for the
// columns.
void TZVclCustomGrid::SetRowCount(Integer value) {
  if (value == fRowCount) return;
  if (value < 1) value = 1;
  if (fFixedRows >= value) SetFixedRows(value - 1);
  ResizeGrid(fColCount, value);
}

// Fixed columns must leave at least one scrolling column. A change resets the scroll position,
// current cell and selection, since the old ones may now lie in the fixed part.
void TZVclCustomGrid::SetFixedCols(Integer value) {
  if (value == fFixedCols) return;
  if (value < 0) GridError(SGridIndexOutOfRange);
  if (value >= fColCount) GridError(SGridFixedColTooBig);
  fFixedCols = value;
  ResetPositions();
  InvalidateAll();
}

void TZVclCustomGrid::SetFixedRows(Integer value) {
  if (value == fFixedRows) return;
  if (value < 0) GridError(SGridIndexOutOfRange);
  if (value >= fRowCount) GridError(SGridFixedRowTooBig);
  fFixedRows = value;
  ResetPositions();
  InvalidateAll();
}

// There is no early return for an equal value: assigning the default again also drops all widths
// set one by one. SetDefaultRowHeight differs and keeps the row heights when the value is
// unchanged.
void TZVclCustomGrid::SetDefaultColWidth(Integer value) {
  fColWidths.clear();
  fDefaultColWidth = value;
  ColWidthsChanged();
  InvalidateAll();
}

void TZVclCustomGrid::SetDefaultRowHeight(Integer value) {
  if (value == fDefaultRowHeight) return;
  fRowHeights.clear();
  fDefaultRowHeight = value;
  RowHeightsUpdated();
  InvalidateAll();
}

// Clears the alignments of the single columns even when the new default equals the old one.
void TZVclCustomGrid::SetDefaultColAlignment(TAlignment value) {
  fColAlignments.clear();
  fDefaultColAlignment = value;
  InvalidateAll();
}

void TZVclCustomGrid::SetGridLineWidth(Integer value) {
  if (value == fGridLineWidth) return;
  fGridLineWidth = value;
  if (!AlignDisabled()) SyncScrollRanges();
  SyncEditor();
  InvalidateAll();
}

// Row selection and a permanently visible editor exclude each other, and row selection wins:
// goAlwaysShowEditor is taken out before the options are stored.
void TZVclCustomGrid::SetOptions(TGridOptions value) {
  if (value == fOptions) return;
  if (value.Contains(goRowSelect)) value.Exclude(goAlwaysShowEditor);
  fOptions = value;
  if (!fEditorMode) {
    if (value.Contains(goAlwaysShowEditor))
      SetEditorMode(true);
    else
      CloseEditor();
  }
  // Setting the same cell again stretches the anchor to the last column, so the row appears
  // selected at once. The view is not scrolled.
  if (value.Contains(goRowSelect)) SetCurrentCell(Col(), Row(), true, false);
  InvalidateAll();
}

void TZVclCustomGrid::SetFixedColor(TColor value) {
  if (value == fFixedColor) return;
  fFixedColor = value;
  InvalidateAll();
}

void TZVclCustomGrid::SetGradientStartColor(TColor value) {
  if (value == fGradientStartColor) return;
  fGradientStartColor = value;
  if (HandleAllocated()) Repaint();
}

void TZVclCustomGrid::SetGradientEndColor(TColor value) {
  if (value == fGradientEndColor) return;
  fGradientEndColor = value;
  if (HandleAllocated()) Repaint();
}

void TZVclCustomGrid::SetDrawingStyle(TGridDrawingStyle value) {
  if (value == fDrawingStyle) return;
  fDrawingStyle = value;
  // The paint code reads fInternalDrawingStyle and not fDrawingStyle, so both have to change
  // together.
  fInternalDrawingStyle = value;
  InvalidateAll();
}

void TZVclCustomGrid::SetScrollBars(TScrollStyle value) {
  if (value == fScrollBars) return;
  fScrollBars = value;
  // The bars are window styles that CreateParams sets, so an existing window is made again to get
  // or lose them.
  if (HandleAllocated()) RecreateWnd();
}

void TZVclCustomGrid::SetGridBorderStyle(TBorderStyle value) {
  if (value == BorderStyle()) return;
  SetBorderStyle(value);
  if (HandleAllocated()) RecreateWnd();
}

// Behaves like a move by the user: the selection collapses to the new cell, the editor follows and
// Click runs. SetCurrentCell alone does not click.
void TZVclCustomGrid::SetCol(Integer value) {
  if (value != Col()) FocusCellAt(value, Row(), true);
}

void TZVclCustomGrid::SetRow(Integer value) {
  if (value != Row()) FocusCellAt(Col(), value, true);
}

void TZVclCustomGrid::SetLeftCol(Integer value) {
  if (value != LeftCol()) SetTopLeftCell(value, TopRow());
}

void TZVclCustomGrid::SetTopRow(Integer value) {
  if (value != TopRow()) SetTopLeftCell(LeftCol(), value);
}

// The two corners are kept as they were made and put in order on each read, so the current cell
// may be any corner of the result.
TGridRect TZVclCustomGrid::Selection() const { return GridRectOf(fCurrent, fAnchor); }

// Takes the rectangle as it is given: neither its range nor IsCellSelectable is checked here, the
// view is not scrolled, and the current cell becomes the bottom right corner. SetCurrentCell is
// the way that checks.
void TZVclCustomGrid::SetSelection(const TGridRect& value) {
  const TGridRect old = Selection();
  fAnchor = value.TopLeft();
  fCurrent = value.BottomRight();
  RepaintSelectionChange(old);
}

void TZVclCustomGrid::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  params.Style |= WS_TABSTOP;
  if (fScrollBars == ssVertical || fScrollBars == ssBoth) params.Style |= WS_VSCROLL;
  if (fScrollBars == ssHorizontal || fScrollBars == ssBoth) params.Style |= WS_HSCROLL;
  // Double clicks reach a window only with CS_DBLCLKS. The redraw styles are left out, because
  // WMSize invalidates the grid itself.
  params.WindowClassStyle = CS_DBLCLKS;
  // A single border is shown as the sunken client edge; the flat border is removed so that the two
  // do not add up.
  if (BorderStyle() == bsSingle) {
    params.Style &= ~WS_BORDER;
    params.ExStyle |= WS_EX_CLIENTEDGE;
  }
}

void TZVclCustomGrid::CreateWnd() {
  TCustomControl::CreateWnd();
  fInternalDrawingStyle = fDrawingStyle;
}

// =============================================================================
// [SECTION] Layout

void TZVclCustomGrid::ComputeFixedInfo(TGridDrawInfo& di) {
  // Fills the part of the layout that does not depend on the window's size: the edge, the line
  // width, the access to the extents and the end of the fixed cells.
  const bool vertLines = DrawsVertLines();
  auto fixedAxis = [&](TGridAxisDrawInfo& a, Integer edge, bool hasLine, Integer fixedCount, Integer first,
                       Integer count, bool rows) {
    a.GridBegin = edge;
    a.EffectiveLineWidth = hasLine ? CurrentGridLineWidth() : 0;
    a.GetExtent = TGetExtentsFunc{this, rows};
    a.FixedBoundary = a.GridBegin;
    for (Integer i = 0; i < fixedCount; ++i) {
      const Integer e = a.GetExtent(i);
      // A hidden cell of extent -1 adds neither its size nor a line; a cell of extent 0 still adds
      // its line.
      if (e != -1) a.FixedBoundary += e + a.EffectiveLineWidth;
    }
    a.FixedCellCount = fixedCount;
    a.FirstGridCell = first;
    a.GridCellCount = count;
  };
  // The fixed and the scrolling part share one line width per axis, which counts as soon as either
  // part shows lines. With separate widths the header cells would drift away from the cells they
  // belong to.
  fixedAxis(di.Horz, HorzEdgeSize(),
            vertLines && (fOptions.Contains(goFixedVertLine) || fOptions.Contains(goVertLine)), fFixedCols, LeftCol(),
            fColCount, false);
  fixedAxis(di.Vert, VertEdgeSize(), fOptions.Contains(goFixedHorzLine) || fOptions.Contains(goHorzLine),
            fFixedRows, TopRow(), fRowCount, true);
}

namespace {
void GridCalcAxis(TGridAxisDrawInfo& a, Integer useExtent) {
  // GridExtent is a coordinate, the end of the cell area, and no longer a width once the leading
  // edge has been added.
  a.GridExtent = useExtent + a.GridBegin;
  a.GridBoundary = a.FixedBoundary;
  a.FullVisBoundary = a.FixedBoundary;
  a.LastFullVisibleCell = a.FirstGridCell;
  for (Integer i = a.FirstGridCell; i < a.GridCellCount; ++i) {
    const Integer e = a.GetExtent(i);
    if (e < 0) continue;
    a.GridBoundary += e + a.EffectiveLineWidth;
    // The limit allows one extra line width: a cell counts as fully visible even when its trailing
    // line falls outside.
    if (a.GridBoundary > a.GridExtent + a.EffectiveLineWidth) {
      // If already the first scrolling cell does not fit, this is the cell before it, and
      // VisibleColCount or VisibleRowCount then gives 0.
      a.LastFullVisibleCell = i - 1;
      // A boundary equal to GridExtent marks a cell cut off by the window's edge;
      // ComputeSizingState relies on that to find it.
      a.GridBoundary = a.GridExtent;
      break;
    }
    a.LastFullVisibleCell = i;
    a.FullVisBoundary = a.GridBoundary;
  }
}
}  // namespace

void TZVclCustomGrid::ComputeDrawInfoFor(TGridDrawInfo& di, Integer useWidth, Integer useHeight) {
  // Has to come first, because GridCalcAxis starts from the GridBegin, FixedBoundary and
  // FirstGridCell stored here.
  ComputeFixedInfo(di);
  GridCalcAxis(di.Horz, useWidth);
  GridCalcAxis(di.Vert, useHeight);
}

// The layout for the present client area, without the edges on both sides. With a client width of
// 200 and an edge of 5, 190 is passed on, and GridExtent becomes 195.
void TZVclCustomGrid::ComputeDrawInfo(TGridDrawInfo& di) {
  const TRect c = ClientRect();
  ComputeDrawInfoFor(di, c.Width() - 2 * HorzEdgeSize(), c.Height() - 2 * VertEdgeSize());
}

// Returns -1 on an axis where the point hits no cell; the two axes are independent, so one may be
// valid and the other not. MouseCoord evens that out.
TGridCoord TZVclCustomGrid::CellAtPoint(Integer x, Integer y, const TGridDrawInfo& di) {
  auto axis = [](const TGridAxisDrawInfo& a, Integer n) -> Integer {
    Integer start, stop, line;
    // Points in the fixed part are looked up from cell 0, the others from the first visible cell.
    // The cells scrolled away in between are not considered.
    if (n < a.FixedBoundary) {
      start = 0;
      stop = a.FixedCellCount;
      line = a.GridBegin;
    } else {
      start = a.FirstGridCell;
      stop = a.GridCellCount;
      line = a.FixedBoundary;
      if (n >= a.GridExtent + a.EffectiveLineWidth + a.GridBegin) return -1;
    }
    for (Integer i = start; i < stop; ++i) {
      const Integer e = a.GetExtent(i);
      if (e < 0) continue;
      line += e + a.EffectiveLineWidth;
      // `line` already includes the cell's grid line, so a point on the line belongs to the cell
      // before it.
      if (n < line) return i;
      if (line > a.GridExtent + a.EffectiveLineWidth + a.GridBegin) break;
    }
    return -1;
  };
  // The layout is worked out from left to right in every case; for a right-to-left grid the point
  // is mirrored instead.
  if (UseRightToLeftAlignment()) x = ClientWidth() - x;
  return {axis(di.Horz, x), axis(di.Vert, y)};
}

// Gives either a full cell or (-1, -1), so callers need to test just one of the two numbers.
TGridCoord TZVclCustomGrid::MouseCoord(Integer x, Integer y) {
  TGridDrawInfo di;
  ComputeDrawInfo(di);
  TGridCoord r = CellAtPoint(x, y, di);
  if (r.X < 0)
    r.Y = -1;
  else if (r.Y < 0)
    r.X = -1;
  return r;
}

// Turns a block of cells into pixels. The result is empty when the corners are in the wrong order,
// when the block begins beyond the visible cells or when it has been scrolled away entirely.
// `includeLine` adds the trailing grid line, which a repaint needs.
void TZVclCustomGrid::GridRectToClientRect(TGridRect g, TRect& cr, bool includeLine) {
  cr = TRect(0, 0, 0, 0);
  if (g.Left > g.Right || g.Top > g.Bottom) return;
  TGridDrawInfo di;
  ComputeDrawInfo(di);
  // One cell past the last full one is still let through, as it may be partly visible.
  if (g.Left > di.Horz.LastFullVisibleCell + 1 || g.Top > di.Vert.LastFullVisibleCell + 1) return;
  // Start coordinate of cell `l`: fixed and scrolled-away cells are measured from the grid's
  // start, the others from the fixed boundary and the first visible cell. Beyond the visible area
  // it answers with the grid's start.
  auto linePos = [](const TGridAxisDrawInfo& a, Integer l) -> Integer {
    Integer start = 0, pos = a.GridBegin;
    if (l >= a.FixedCellCount && l >= a.FirstGridCell) {
      start = a.FirstGridCell;
      pos = a.FixedBoundary;
    }
    for (Integer i = start; i < l; ++i) {
      const Integer e = a.GetExtent(i);
      if (e == -1) continue;
      pos += e + a.EffectiveLineWidth;
      if (pos > a.GridExtent) return a.GridBegin;
    }
    return pos;
  };
  // One axis; false when the rectangle is scrolled away entirely.
  auto axis = [&](const TGridAxisDrawInfo& a, Integer mn, Integer mx, Integer& lo, Integer& hi) -> bool {
    // A block that starts among the scrolled-away cells begins at the first visible one instead.
    // One that starts in the fixed part keeps its start and so covers the fixed cells as well.
    if (mn >= a.FixedCellCount && mn < a.FirstGridCell) {
      if (mx < a.FirstGridCell) return false;
      mn = a.FirstGridCell;
    }
    // The far end is limited to the cell after the last full one, if there is one, so that a
    // partly visible cell is included.
    if (mx > a.LastFullVisibleCell) {
      mx = a.LastFullVisibleCell;
      if (mx < a.GridCellCount - 1) ++mx;
      if (linePos(a, mx) == 0) --mx;
    }
    lo = linePos(a, mn);
    hi = std::max(linePos(a, mx), lo);
    hi += std::max(a.GetExtent(mx), 0);
    // A partly visible cell ends at the edge of the cell area and not where its full size would
    // take it.
    hi = std::min(hi, a.GridBegin + a.GridExtent);
    if (includeLine) hi += a.EffectiveLineWidth;
    return true;
  };
  TRect r;
  if (!axis(di.Horz, g.Left, g.Right, r.Left, r.Right)) return;
  if (!axis(di.Vert, g.Top, g.Bottom, r.Top, r.Bottom)) return;
  // Mirrored at the very end. Left and right swap roles, so that the rectangle still has Left
  // before Right.
  if (UseRightToLeftAlignment()) {
    const Integer w = ClientWidth();
    const Integer l = r.Left;
    r.Left = w - r.Right;
    r.Right = w - l;
  }
  cr = r;
}

// Leaves out the trailing grid line, so the result is the area of the cells themselves, as the
// editor and the cell painting use it.
TRect TZVclCustomGrid::CellsBoundsRect(Integer left, Integer top, Integer right, Integer bottom) {
  TRect r;
  GridRectToClientRect({left, top, right, bottom}, r, false);
  return r;
}

TRect TZVclCustomGrid::CellRect(Integer col, Integer row) { return CellsBoundsRect(col, row, col, row); }

// For each axis the first visible cell with which `coord` is just fully visible at the far end.
// Called with the last cell of the grid it gives the furthest scroll position, called with another
// cell the position that brings it into view.
TGridCoord TZVclCustomGrid::MaxTopLeftFor(TGridCoord coord, const TGridDrawInfo& di) {
  auto axis = [](const TGridAxisDrawInfo& a, Integer start) -> Integer {
    if (start < a.FixedCellCount) return start;
    Integer result = start;
    Integer line = a.GridExtent + a.EffectiveLineWidth;
    for (Integer i = start; i >= a.FixedCellCount; --i) {
      const Integer e = a.GetExtent(i);
      if (e >= 0) {
        line -= e + a.EffectiveLineWidth;
        if (line < a.FixedBoundary) {
          // If `start` itself is hidden or empty and the next cell back does not fit, that cell is
          // taken all the same. Otherwise the view would begin at a cell that shows nothing.
          if (result == start && a.GetExtent(start) <= 0) result = i;
          break;
        }
      }
      result = i;
    }
    return result;
  };
  return {axis(di.Horz, coord.X), axis(di.Vert, coord.Y)};
}

// Counts from the first visible column to the last one that fits completely. Hidden columns in
// between are counted, a column cut off at the edge is not.
Integer TZVclCustomGrid::VisibleColCount() {
  TGridDrawInfo di;
  ComputeDrawInfo(di);
  return di.Horz.LastFullVisibleCell - LeftCol() + 1;
}

Integer TZVclCustomGrid::VisibleRowCount() {
  TGridDrawInfo di;
  ComputeDrawInfo(di);
  return di.Vert.LastFullVisibleCell - TopRow() + 1;
}

// The coordinate where the cells end, with the leading edge and the fixed cells included; it does
// not go beyond the end of the visible area.
Integer TZVclCustomGrid::GridWidth() {
  TGridDrawInfo di;
  ComputeDrawInfo(di);
  return di.Horz.GridBoundary;
}

Integer TZVclCustomGrid::GridHeight() {
  TGridDrawInfo di;
  ComputeDrawInfo(di);
  return di.Vert.GridBoundary;
}

// =============================================================================
// [SECTION] Scrolling

void TZVclCustomGrid::PaintPending() {
  // Carries out the outstanding paint now. Callers do this before they move the scroll position,
  // so that areas already invalid are painted with the position they were marked for.
  if (HandleAllocated()) Update();
}

void TZVclCustomGrid::SyncScrollRanges() {
  // Decides which scroll bars are needed and pulls the view back from beyond the last cell. It
  // does nothing during an update or before the grid shows, so EndUpdate and the showing message
  // call it later.
  if (fScrollBars == ssNone || !HandleAllocated() || !fShowing || IsUpdating()) return;
  const TRect client = ClientRect();
  TGridDrawInfo w;
  // A bar counts as visible when its range is not empty, which is how the system decides whether
  // to show it.
  auto barVisible = [&](Integer bar, bool chosen) {
    if (!chosen) return false;
    Integer mn = 0, mx = 0;
    GetScrollRange(fHandle, bar, mn, mx);
    return mn != mx;
  };
  const bool horzChosen = fScrollBars == ssHorizontal || fScrollBars == ssBoth;
  const bool vertChosen = fScrollBars == ssVertical || fScrollBars == ssBoth;
  w.Horz.GridBegin = HorzEdgeSize();
  w.Horz.GridExtent = client.Width() - HorzEdgeSize();
  w.Vert.GridBegin = VertEdgeSize();
  w.Vert.GridExtent = client.Height() - VertEdgeSize();
  // A visible bar has taken its thickness from the client area. The room is given back for the
  // first calculation, because the bar may turn out not to be needed.
  if (barVisible(SB_HORZ, horzChosen)) w.Vert.GridExtent += GetSystemMetrics(SM_CYHSCROLL);
  if (barVisible(SB_VERT, vertChosen)) w.Horz.GridExtent += GetSystemMetrics(SM_CXVSCROLL);
  const TGridCoord oldTopLeft = fTopLeft;
  const TScrollStyle saved = fScrollBars;
  // Setting a range can show or hide a bar, which resizes the client area and leads back here
  // through WM_SIZE. With ssNone that nested call returns at once. The real value is restored on
  // both ways out.
  fScrollBars = ssNone;
  bool updated = false;
  auto horzRange = [&]() {
    if (!horzChosen) return;
    // A single column has no other column to scroll to and is scrolled by pixels: the range is the
    // part of its width that does not fit.
    if (fColCount == 1) {
      const Integer mx = std::max(0, GetColWidths(0) - ClientWidth());
      SetScrollRange(fHandle, SB_HORZ, 0, mx, true);
    } else {
      TZtUpdateScrollRange range(this);
      TGridCoord maxTopLeft;
      range.SetAxisRange(maxTopLeft.X, oldTopLeft.X, fTopLeft.X, SB_HORZ, fFixedCols, w, maxTopLeft, updated);
    }
  };
  try {
    horzRange();
    w.Vert.GridBegin = VertEdgeSize();
    w.Vert.GridExtent = client.Height() - VertEdgeSize();
    if (vertChosen) {
      ComputeDrawInfoFor(w, w.Horz.GridExtent, w.Vert.GridExtent);
      const TGridCoord maxTopLeft = MaxTopLeftFor({fColCount - 1, fRowCount - 1}, w);
      // Scrolling down is possible only if the furthest top row lies behind the first scrolling
      // one; otherwise the range is emptied and the bar disappears.
      SetScrollRange(fHandle, SB_VERT, 0, fFixedRows < maxTopLeft.Y ? 127 : 0, true);
      // After rows were removed or the window grew, the top row may be too far down. It moves
      // back, so that the last rows fill the window.
      if (oldTopLeft.Y > maxTopLeft.Y) {
        if (!updated) PaintPending();
        updated = true;
        fTopLeft.Y = maxTopLeft.Y;
      }
    }
    if (w.Horz.GridExtent != client.Width()) {
      w.Horz.GridBegin = HorzEdgeSize();
      w.Horz.GridExtent = client.Width() - HorzEdgeSize();
      horzRange();
    }
  } catch (...) {
    fScrollBars = saved;
    throw;
  }
  fScrollBars = saved;
  // Has to follow the restoring of fScrollBars, since SyncScrollPositions returns at once for
  // ssNone.
  SyncScrollPositions();
  if (!(fTopLeft == oldTopLeft)) AfterTopLeftMove(oldTopLeft);
}

// Sets the thumbs from the first visible cells, scaled to 0..127. With one fixed column, a
// furthest left column of 21 and a left column of 11, the thumb goes to MulDiv(10, 127, 20) = 64.
void TZVclCustomGrid::SyncScrollPositions() {
  if (!HandleAllocated() || fScrollBars == ssNone) return;
  TGridDrawInfo di;
  ComputeDrawInfo(di);
  const TGridCoord maxTL = MaxTopLeftFor({fColCount - 1, fRowCount - 1}, di);
  const bool rtl = UseRightToLeftAlignment();
  auto setThumb = [&](Integer bar, Integer value) {
    if (GetScrollPos(fHandle, bar) != value) SetScrollPos(fHandle, bar, value, true);
  };
  if (fScrollBars == ssHorizontal || fScrollBars == ssBoth) {
    if (fColCount == 1) {
      const Integer colWidth = GetColWidths(di.Horz.FirstGridCell);
      const Integer gridSpace = ClientWidth() - di.Horz.FixedBoundary;
      // When the window has grown, a scrolled single column would leave blank space at its right.
      // The offset is then reduced through ApplyScrollCode, which calls back here; by then the
      // offset fits and the thumb is set.
      if (fColOffset > 0 && colWidth - fColOffset < gridSpace)
        ApplyScrollCode(SB_HORZ, SB_THUMBPOSITION, colWidth - gridSpace, true);
      else
        setThumb(SB_HORZ, rtl ? (colWidth - gridSpace) - fColOffset : fColOffset);
    } else {
      // A span of zero means that everything fits. The test keeps it from becoming a divisor.
      const Integer span = maxTL.X - fFixedCols;
      const Integer v = span > 0 ? vcl::MulDiv(LeftCol() - fFixedCols, 127, span) : 0;
      setThumb(SB_HORZ, rtl ? 127 - v : v);
    }
  }
  if (fScrollBars == ssVertical || fScrollBars == ssBoth) {
    const Integer span = maxTL.Y - fFixedRows;
    setThumb(SB_VERT, span > 0 ? vcl::MulDiv(TopRow() - fFixedRows, 127, span) : 0);
  }
}

// Carries out one scroll request for either bar, from the bar itself, a pan or a drag at the
// border. `useRightToLeft` lets a caller that already thinks in cells, such as TrackMovePosition,
// switch off the mirroring.
void TZVclCustomGrid::ApplyScrollCode(Integer scrollBar, Integer scrollCode, Integer pos, bool useRightToLeft) {
  const Integer rtlFactor = (UseRightToLeftAlignment() && useRightToLeft) ? -1 : 1;
  // Using a bar takes the focus as a click on the grid would, provided that the grid is a tab stop
  // and can have it.
  if (Visible() && HandleAllocated() && TabStop() && !Designing() && CanFocus() && !Focused()) SetFocus();
  TGridDrawInfo di;
  ComputeDrawInfo(di);
  // A single column moves by pixels in fColOffset: a line is the width of one digit, a page the
  // visible width.
  if (scrollBar == SB_HORZ && fColCount == 1) {
    const Integer colWidth = GetColWidths(di.Horz.FirstGridCell);
    const Integer gridSpace = ClientWidth() - di.Horz.FixedBoundary;
    const Integer maxOffset = colWidth - gridSpace;
    Integer v = fColOffset;
    switch (scrollCode) {
      case SB_LINEUP: v -= Canvas()->TextWidth(u"0") * rtlFactor; break;
      case SB_LINEDOWN: v += Canvas()->TextWidth(u"0") * rtlFactor; break;
      case SB_PAGEUP: v -= gridSpace * rtlFactor; break;
      case SB_PAGEDOWN: v += gridSpace * rtlFactor; break;
      case SB_THUMBPOSITION: v = rtlFactor == 1 ? pos : maxOffset - pos; break;
      case SB_THUMBTRACK:
        // Without goThumbTracking the drag is ignored, and the view jumps when the thumb is
        // released with SB_THUMBPOSITION.
        if (fOptions.Contains(goThumbTracking)) v = rtlFactor == 1 ? pos : maxOffset - pos;
        break;
      case SB_TOP: v = 0; break;
      case SB_BOTTOM: v = maxOffset; break;
      default: break;
    }
    // A column that fits in the window has no offset. Testing this first also keeps std::clamp
    // from getting an upper limit below the lower one.
    v = maxOffset < 0 ? 0 : std::clamp(v, 0, maxOffset);
    if (v != fColOffset) {
      const Integer old = fColOffset;
      fColOffset = v;
      ScrollBy(old - v, 0);
      InvalidateGridRect({0, 0, 0, fFixedRows});
      PaintPending();
      SyncScrollPositions();
    }
    return;
  }
  const TGridCoord maxTL = MaxTopLeftFor({fColCount - 1, fRowCount - 1}, di);
  const bool horz = scrollBar == SB_HORZ;
  const TGridAxisDrawInfo& a = horz ? di.Horz : di.Vert;
  const Integer factor = horz ? rtlFactor : 1;
  const Integer mn = horz ? fFixedCols : fFixedRows;
  const Integer mx = horz ? maxTL.X : maxTL.Y;
  const Integer cur = horz ? fTopLeft.X : fTopLeft.Y;
  // One step from `old` for the scroll code. It is a function because the loop below repeats the
  // step until it lands on a cell that can be seen.
  auto f = [&](Integer old) -> Integer {
    switch (scrollCode) {
      case SB_LINEUP: return old - factor;
      case SB_LINEDOWN: return old + factor;
      case SB_PAGEUP: {
        TGridCoord start = fTopLeft;
        (horz ? start.X : start.Y) = cur;
        // The position that has the present first cell as its last full one; the distance to it is
        // the page. It is at least 1, so that a cell larger than the window can still be left.
        const TGridCoord m = MaxTopLeftFor(start, di);
        const Integer page = std::max<Integer>(1, cur - (horz ? m.X : m.Y));
        return old - factor * page;
      }
      // The last fully visible cell becomes the first one, so one cell stays in view across the
      // jump.
      case SB_PAGEDOWN: return old + factor * std::max<Integer>(1, a.LastFullVisibleCell - cur);
      case SB_THUMBPOSITION:
      case SB_THUMBTRACK:
        if (scrollCode == SB_THUMBTRACK && !fOptions.Contains(goThumbTracking)) return old;
        if (UseRightToLeftAlignment() && factor != 1) return mx - vcl::MulDiv(pos, mx - mn, 127);
        // Inverse of the scaling in SyncScrollPositions: with `mn` 1 and `mx` 21, position 64
        // gives 1 + MulDiv(64, 20, 127) = 11.
        return mn + vcl::MulDiv(pos, mx - mn, 127);
      case SB_TOP: return mn;
      case SB_BOTTOM: return mx;
      default: return old;
    }
  };
  Integer v = cur;
  for (;;) {
    const Integer nv = f(v);
    const bool same = nv == v;
    v = nv;
    // Stops when the step changes nothing, a limit is reached or the cell has a visible size.
    // Without the last test a line scroll could rest on a hidden cell and seem to do nothing.
    if (same || v <= mn || v >= mx || a.GetExtent(v) >= 1) break;
  }
  TGridCoord tl = fTopLeft;
  (horz ? tl.X : tl.Y) = v;
  // The step may overshoot a limit. The inner std::max keeps the upper bound of std::clamp from
  // falling below the lower one, which std::clamp does not allow.
  tl.X = std::clamp(tl.X, fFixedCols, std::max(fFixedCols, maxTL.X));
  tl.Y = std::clamp(tl.Y, fFixedRows, std::max(fFixedRows, maxTL.Y));
  if (!(tl == fTopLeft)) SetTopLeftCell(tl.X, tl.Y);
}

// Stores the position without checking it; the callers limit it to the scrolling cells first.
void TZVclCustomGrid::SetTopLeftCell(Integer left, Integer top) {
  if (left == fTopLeft.X && top == fTopLeft.Y) return;
  PaintPending();
  const TGridCoord old = fTopLeft;
  fTopLeft = {left, top};
  AfterTopLeftMove(old);
}

// Follows up a change of fTopLeft that has already been made; the old value is needed to find how
// far the picture moved. Thumbs, repaint and editor are brought up to date here.
void TZVclCustomGrid::AfterTopLeftMove(TGridCoord oldTopLeft) {
  SyncScrollPositions();
  TGridDrawInfo di;
  ComputeDrawInfo(di);
  // Adds up the extents between the old and the new first cell. Once the sum exceeds the visible
  // scrolling area nothing of the old picture remains, and the caller repaints the whole grid.
  auto amount = [](const TGridAxisDrawInfo& a, Integer oldFirst, Integer newFirst, Integer& delta) -> bool {
    Integer sum = 0;
    for (Integer i = std::min(oldFirst, newFirst); i < std::max(oldFirst, newFirst); ++i) {
      const Integer e = a.GetExtent(i);
      if (e >= 0) sum += e + a.EffectiveLineWidth;
      if (sum > a.GridBoundary - a.FixedBoundary) return false;
    }
    // Scrolling forward moves the picture back, hence the negative sign: passing two rows of 24
    // with lines of 1 gives -50.
    delta = newFirst > oldFirst ? -sum : sum;
    return true;
  };
  Integer dx = 0, dy = 0;
  if (amount(di.Horz, oldTopLeft.X, fTopLeft.X, dx) && amount(di.Vert, oldTopLeft.Y, fTopLeft.Y, dy))
    ScrollCells(dx, dy, di);
  else
    InvalidateAll();
  DoTopLeftChanged();
}

void TZVclCustomGrid::ScrollBy(Integer dx, Integer dy) {
  TGridDrawInfo di;
  ComputeDrawInfo(di);
  ScrollCells(dx, dy, di);
}

// The window's pixels are not moved: the scrolled area is painted again,
// which gives the same picture.
void TZVclCustomGrid::ScrollCells(Integer dx, Integer dy, const TGridDrawInfo& di) {
  // The amounts serve just to tell which axes moved. The fixed cells of an axis that did not move
  // go with the repaint, while the corner of fixed rows and columns stays as it is.
  if (!HandleAllocated()) return;
  const Integer he = HorzEdgeSize();
  auto inval = [&](Integer l, Integer t, Integer r, Integer b) {
    TRect rc(l, t, r, b);
    // The background is erased only when the default drawing is off, since the paint code then
    // fills no cell background itself.
    InvalidateRect(fHandle, &rc, !fDefaultDrawing);
  };
  if (dy != 0 && dx != 0) {
    inval(di.Horz.FixedBoundary, 0, he + di.Horz.GridExtent, di.Vert.FixedBoundary);
    inval(0, di.Vert.FixedBoundary, di.Horz.FixedBoundary, di.Vert.GridExtent);
    inval(di.Horz.FixedBoundary, di.Vert.FixedBoundary, he + di.Horz.GridExtent, di.Vert.GridExtent);
  } else if (dy != 0) {
    inval(0, di.Vert.FixedBoundary, he + di.Horz.GridExtent, di.Vert.GridExtent);
  } else if (dx != 0) {
    if (UseRightToLeftAlignment()) {
      const Integer w = ClientWidth();
      inval(w - di.Horz.GridExtent, 0, w - di.Horz.FixedBoundary, di.Vert.GridExtent);
    } else {
      if (he > 0) {
        Integer sum = 0, first = 0;
        // Looks from the last column back for the columns that together are wider than the edge,
        // and repaints them with the two edge strips.
        for (Integer c = fColCount - 1; c >= 0; --c) {
          sum += std::max(GetColWidths(c), 0);
          if (sum > he) {
            first = c;
            break;
          }
        }
        InvalidateGridRect({first, 0, fColCount - 1, fRowCount});
        InvalidateEdgeStrips({first, 0, fColCount - 1, fRowCount});
      }
      inval(di.Horz.FixedBoundary, 0, di.Horz.GridExtent, di.Vert.GridExtent);
    }
  }
  if (fOptions.Contains(goRowSelect)) {
    // With row selection the current column has no meaning of its own and is tied to the first
    // visible one, so the selection starts at a visible cell.
    if (dx != 0) fCurrent.X = LeftCol();
    if (HasSelectionFrame())
      InvalidateRowsFullWidth(Selection(), di);
    else
      InvalidateGridRect(Selection());
  }
}

// Moves each axis as little as needed: a cell before the view becomes the first one, a cell behind
// it the last full one. A cell already in full view changes nothing.
void TZVclCustomGrid::ScrollIntoView(TGridCoord coord) {
  if (!HandleAllocated()) return;
  TGridDrawInfo di;
  ComputeDrawInfo(di);
  if (coord.X > di.Horz.LastFullVisibleCell || coord.Y > di.Vert.LastFullVisibleCell || coord.X < LeftCol() ||
      coord.Y < TopRow()) {
    const TGridCoord old = fTopLeft;
    const TGridCoord maxTL = MaxTopLeftFor(coord, di);
    // Must run before fTopLeft is written below, for the reason given at PaintPending.
    PaintPending();
    if (coord.X < LeftCol())
      fTopLeft.X = coord.X;
    else if (coord.X > di.Horz.LastFullVisibleCell)
      fTopLeft.X = maxTL.X;
    if (coord.Y < TopRow())
      fTopLeft.Y = coord.Y;
    else if (coord.Y > di.Vert.LastFullVisibleCell)
      fTopLeft.Y = maxTL.Y;
    if (!(old == fTopLeft)) AfterTopLeftMove(old);
  }
}

// Turns a drag over the surface into line scrolls. The start point is remembered at the beginning
// and moved on after each step taken, so every call handles the distance since the last step.
void TZVclCustomGrid::PanGesture(TPoint location, bool begin, bool end) {
  if (begin) {
    fPanPoint = location;
    return;
  }
  if (end) return;
  const Integer dy = location.Y - fPanPoint.Y;
  const Integer dx = location.X - fPanPoint.X;
  auto pan = [&](Integer delta, bool rows) {
    Integer h = 0;
    const Integer first = rows ? TopRow() : LeftCol();
    const Integer count = rows ? fRowCount : fColCount;
    for (Integer i = first; i < count; ++i) {
      h = rows ? GetRowHeights(i) : GetColWidths(i);
      if (h != 0) break;
    }
    if (h <= 0) return;
    // With rows of 24 and a movement of 50 pixels, two lines are scrolled and 2 pixels remain. The
    // start point is set 2 pixels behind the finger, so slow movements add up instead of getting
    // lost.
    const Integer n = std::abs(delta) / h;
    if (n == 0) return;
    // Moving the finger down or right pulls earlier cells into view, hence SB_LINEUP for a
    // positive distance.
    for (Integer i = 0; i < n; ++i)
      ApplyScrollCode(rows ? SB_VERT : SB_HORZ, delta > 0 ? SB_LINEUP : SB_LINEDOWN, 0, true);
    const Integer rest = delta % h;
    if (rows)
      fPanPoint = {location.X, location.Y - rest};
    else
      fPanPoint = {location.X - rest, location.Y};
  };
  // One axis is handled per call and the vertical one has precedence; movements under 2 pixels are
  // taken as jitter.
  if (std::abs(dy) >= 2)
    pan(dy, true);
  else if (std::abs(dx) >= 2)
    pan(dx, false);
}

// --- invalidation --------------------------------------------------------------------

void TZVclCustomGrid::InvalidateAll() {
  if (HandleAllocated()) InvalidateRect(fHandle, nullptr, false);
}

void TZVclCustomGrid::InvalidateGridRect(const TGridRect& r) {
  if (!HandleAllocated()) return;
  TRect rc;
  GridRectToClientRect(r, rc, true);
  // An empty rectangle stands for cells out of view, for which there is nothing to repaint.
  if (!rc.IsEmpty()) InvalidateRect(fHandle, &rc, false);
}

void TZVclCustomGrid::InvalidateCellAt(Integer col, Integer row) { InvalidateGridRect({col, row, col, row}); }

// Reaches from the header to one row past the visible count; rows beyond the view are cut off by
// GridRectToClientRect.
void TZVclCustomGrid::InvalidateColumn(Integer col) {
  if (!HandleAllocated()) return;
  InvalidateGridRect({col, 0, col, VisibleRowCount() + 1});
}

void TZVclCustomGrid::InvalidateRowWithEdges(Integer row) {
  if (!HandleAllocated()) return;
  InvalidateGridRect({0, row, VisibleColCount() + 1, row});
  InvalidateEdgeStrips({0, row, 0, row});
}

// Just the height of `r` matters: the strips are the left and right margins of the window beside
// those rows, which lie outside the cells and are missed by InvalidateGridRect.
void TZVclCustomGrid::InvalidateEdgeStrips(const TGridRect& r) {
  if (!HandleAllocated()) return;
  TRect rc;
  GridRectToClientRect(r, rc, true);
  if (rc.Bottom <= rc.Top) return;
  // Raised by one line width to include the line above the rows.
  rc.Top -= fGridLineWidth;
  const Integer he = HorzEdgeSize();
  if (he <= 0) return;
  TRect left(0, rc.Top, he, rc.Bottom), right(ClientWidth() - he, rc.Top, ClientWidth(), rc.Bottom);
  InvalidateRect(fHandle, &left, false);
  InvalidateRect(fHandle, &right, false);
}

void TZVclCustomGrid::InvalidateRowsFullWidth(const TGridRect& r, const TGridDrawInfo& di) {
  if (!HandleAllocated()) return;
  TRect rc;
  GridRectToClientRect(r, rc, true);
  rc.Top -= di.Vert.EffectiveLineWidth;
  rc.Bottom += di.Vert.EffectiveLineWidth;
  rc.Left = 0;
  rc.Right = ClientWidth();
  InvalidateRect(fHandle, &rc, false);
}

// Repaints just the cells whose selection changed. For the old and the new rectangle in turn, the
// four strips around their common part are invalidated; when rows 2 to 4 grow to 2 to 5, what is
// left is row 5 alone.
void TZVclCustomGrid::RepaintSelectionChange(const TGridRect& oldSel) {
  if (!HandleAllocated()) return;
  TRect o, n;
  GridRectToClientRect(oldSel, o, true);
  GridRectToClientRect(Selection(), n, true);
  TRect x;
  auto inval = [&](const TRect& r) {
    if (!r.IsEmpty()) InvalidateRect(fHandle, &r, false);
  };
  // Without a common part both rectangles are repainted in full.
  if (!rtl::IntersectRect(x, o, n)) {
    inval(o);
    inval(n);
    return;
  }
  for (const TRect& r : {o, n}) {
    inval(TRect(r.Left, r.Top, x.Left, r.Bottom));
    inval(TRect(x.Left, r.Top, x.Right, x.Top));
    inval(TRect(x.Right, r.Top, r.Right, r.Bottom));
    inval(TRect(x.Left, x.Bottom, x.Right, r.Bottom));
  }
}

void TZVclCustomGrid::InvalidateSelectionOnFocus(bool) {
  if (CustomStyleActive())
    InvalidateAll();
  else
    InvalidateGridRect(Selection());
}

// =============================================================================
// [SECTION] Navigation

void TZVclCustomGrid::SetCurrentCell(Integer col, Integer row, bool moveAnchor, bool show) {
  // A cell outside the grid is an error, while a cell that IsCellSelectable turns down is ignored
  // without a message; callers must not assume that the current cell is the one they asked for.
  if (col < 0 || row < 0 || col >= fColCount || row >= fRowCount) GridError(SGridIndexOutOfRange);
  if (!IsCellSelectable(col, row)) return;
  const TGridRect oldSel = Selection();
  const TGridCoord oldCur = fCurrent;
  fCurrent = {col, row};
  // Closing stores the edited text. The editor remembers its own cell in fInplaceCol and
  // fInplaceRow, so the text goes to the old cell although fCurrent is already the new one.
  if (!fOptions.Contains(goAlwaysShowEditor)) CloseEditor();
  // The anchor stays behind, and a range is selected, only if the caller asks for it and
  // goRangeSelect allows it.
  if (moveAnchor || !fOptions.Contains(goRangeSelect)) {
    fAnchor = fCurrent;
    if (fOptions.Contains(goRowSelect)) fAnchor.X = fColCount - 1;
  }
  // Both ends of a row selection are set here: the current cell to the first visible column, the
  // anchor to the last column.
  if (fOptions.Contains(goRowSelect)) fCurrent.X = LeftCol();
  if (show) ScrollIntoView(fCurrent);
  RepaintSelectionChange(oldSel);
  // The old and the new current cell are repainted even where the selection is unchanged, since
  // the focus mark moves with the current cell.
  InvalidateCellAt(oldCur.X, oldCur.Y);
  InvalidateCellAt(fCurrent.X, fCurrent.Y);
}

// The move as the user makes it. The editor is already on the new cell when Click runs.
void TZVclCustomGrid::FocusCellAt(Integer col, Integer row, bool moveAnchor) {
  SetCurrentCell(col, row, moveAnchor, true);
  SyncEditor();
  Click();
}

// Stretches the selection to `newAnchor` while the current cell stays. Where ranges are not
// allowed, or the grid can be edited, it becomes a plain move of the current cell.
void TZVclCustomGrid::MoveAnchorTo(TGridCoord newAnchor) {
  if (fOptions.Contains(goRangeSelect) && !fOptions.Contains(goEditing)) {
    const TGridRect oldSel = Selection();
    fAnchor = newAnchor;
    if (fOptions.Contains(goRowSelect)) fAnchor.X = fColCount - 1;
    ScrollIntoView(newAnchor);
    RepaintSelectionChange(oldSel);
  } else {
    SetCurrentCell(newAnchor.X, newAnchor.Y, true, true);
  }
}

// On a form, the grid has to be the active control of the form that is active. Without a form the
// focused window is followed up through its parents, so that the focus in the editor, a child of
// the grid, counts as well.
bool TZVclCustomGrid::HasActiveFocus() {
  TCustomForm* form = GetParentForm(this);
  if (form) return form->ActiveControl() == this && Screen && Screen->ActiveCustomForm() == form;
  if (!HandleAllocated()) return false;
  for (HWND w = GetFocus(); w; w = GetParent(w))
    if (w == fHandle) return true;
  return false;
}

void TZVclCustomGrid::KeyDown(Word& key, TShiftState shift) {
  TCustomControl::KeyDown(key, shift);
  // The inherited call may clear the key to show that it was used; CanGridAcceptKey below can
  // suppress it too.
  if (key == 0) return;
  if (!CanGridAcceptKey(key, shift)) key = 0;
  if (key == 0) return;
  const Integer rtlFactor = UseRightToLeftAlignment() ? -1 : 1;
  // The keys change just these two copies. Limits and moves are applied together at the end, so
  // that each key need not check the grid's borders itself.
  TGridCoord newCur = fCurrent, newTL = fTopLeft;
  TGridDrawInfo di;
  ComputeDrawInfo(di);
  // The distance leaves one cell of the old page in view, and is at least 1 so that the key has an
  // effect in a very small window.
  const Integer pageWidth = std::max<Integer>(1, di.Horz.LastFullVisibleCell - LeftCol());
  const Integer pageHeight = std::max<Integer>(1, di.Vert.LastFullVisibleCell - TopRow());
  bool repaintAll = false;
  const bool rowSelect = fOptions.Contains(goRowSelect);
  if (shift.Contains(ssCtrl)) {
    switch (key) {
      // With Ctrl, up and down scroll the view by one row and leave the current cell alone.
      case VK_UP: --newTL.Y; break;
      case VK_DOWN: ++newTL.Y; break;
      case VK_LEFT:
        if (!rowSelect) {
          newCur.X -= pageWidth * rtlFactor;
          newTL.X -= pageWidth * rtlFactor;
        }
        break;
      case VK_RIGHT:
        if (!rowSelect) {
          newCur.X += pageWidth * rtlFactor;
          newTL.X += pageWidth * rtlFactor;
        }
        break;
      case VK_PRIOR: newCur.Y = TopRow(); break;
      case VK_NEXT: newCur.Y = di.Vert.LastFullVisibleCell; break;
      case VK_HOME:
        newCur = {fFixedCols, fFixedRows};
        repaintAll = UseRightToLeftAlignment();
        break;
      case VK_END:
        newCur = {fColCount - 1, fRowCount - 1};
        repaintAll = UseRightToLeftAlignment();
        break;
      default: break;
    }
  } else {
    switch (key) {
      case VK_UP: --newCur.Y; break;
      case VK_DOWN: ++newCur.Y; break;
      case VK_LEFT:
        // With row selection there is no column to go to, so left and right step through the rows.
        if (rowSelect)
          newCur.Y -= rtlFactor;
        else
          newCur.X -= rtlFactor;
        break;
      case VK_RIGHT:
        if (rowSelect)
          newCur.Y += rtlFactor;
        else
          newCur.X += rtlFactor;
        break;
      case VK_PRIOR:
        newCur.Y -= pageHeight;
        newTL.Y -= pageHeight;
        break;
      case VK_NEXT:
        newCur.Y += pageHeight;
        newTL.Y += pageHeight;
        break;
      case VK_HOME:
        if (rowSelect)
          newCur.Y = fFixedRows;
        else
          newCur.X = fFixedCols;
        break;
      case VK_END:
        if (rowSelect)
          newCur.Y = fRowCount - 1;
        else
          newCur.X = fColCount - 1;
        break;
      case VK_TAB:
        if (!shift.Contains(ssAlt)) {
          // The walk ends at a tab stop or after one cycle through the
          // scrolling columns: back at the current column, or, when a fixed
          // column is current, back at the first column the walk reached.
          Integer stopCol = fCurrent.X >= fFixedCols ? fCurrent.X : -1;
          for (;;) {
            if (shift.Contains(ssShift)) {
              --newCur.X;
              if (newCur.X < fFixedCols) {
                newCur.X = fColCount - 1;
                --newCur.Y;
                if (newCur.Y < fFixedRows) newCur.Y = fRowCount - 1;
              }
              shift.Exclude(ssShift);
            } else {
              ++newCur.X;
              if (newCur.X >= fColCount) {
                // Past the last column the walk goes on at the first scrolling column of the next
                // row, and from the last row back to the first scrolling one.
                newCur.X = fFixedCols;
                ++newCur.Y;
                if (newCur.Y >= fRowCount) newCur.Y = fFixedRows;
              }
            }
            if (GetTabStops(newCur.X) || newCur.X == stopCol) break;
            if (stopCol < 0 && newCur.X >= fFixedCols) stopCol = newCur.X;
          }
        }
        break;
      case VK_F2: SetEditorMode(true); break;
      default: break;
    }
  }
  const TGridCoord maxTL = MaxTopLeftFor({fColCount - 1, fRowCount - 1}, di);
  if (newTL.X > maxTL.X)
    newTL.X = maxTL.X;
  else if (newTL.X < fFixedCols)
    newTL.X = fFixedCols;
  if (newTL.Y > maxTL.Y)
    newTL.Y = maxTL.Y;
  else if (newTL.Y < fFixedRows)
    newTL.Y = fFixedRows;
  // The view is moved before the cell, so that a page key finds its target already in view and
  // keeps the cell's place on the screen.
  if (!(newTL == fTopLeft)) SetTopLeftCell(newTL.X, newTL.Y);
  // A key that moves nothing (Shift alone, say) leaves the current cell
  // where it is, also on a fixed column where the program put it.
  if (newCur == fCurrent) {
    if (repaintAll) InvalidateAll();
    return;
  }
  // The fixed counts stay below the cell counts, so the lower limit here is not above the upper
  // one.
  newCur.X = std::clamp(newCur.X, fFixedCols, fColCount - 1);
  newCur.Y = std::clamp(newCur.Y, fFixedRows, fRowCount - 1);
  // Shift leaves the anchor in place, so the selection stretches if the options allow it.
  if (!(newCur == fCurrent)) FocusCellAt(newCur.X, newCur.Y, !shift.Contains(ssShift));
  if (repaintAll) InvalidateAll();
}

// Enter opens and closes the editor in turn, unless the editor is shown permanently. The key is
// cleared so that nobody else acts on it.
void TZVclCustomGrid::KeyPress(rtl::Char& key) {
  TCustomControl::KeyPress(key);
  if (!fOptions.Contains(goAlwaysShowEditor) && key == u'\r') {
    if (fEditorMode)
      CloseEditor();
    else
      OpenEditor();
    key = 0;
  }
}

void TZVclCustomGrid::DoExit() {
  TCustomControl::DoExit();
  // Leaving the grid stores the edited text through the closing of the editor.
  if (!fOptions.Contains(goAlwaysShowEditor)) CloseEditor();
}

bool TZVclCustomGrid::DoMouseWheel(TShiftState shift, Integer wheelDelta, TPoint mousePos) {
  return wheelDelta < 0 ? DoMouseWheelDown(shift, mousePos) : DoMouseWheelUp(shift, mousePos);
}

bool TZVclCustomGrid::DoMouseWheelDown(TShiftState shift, TPoint mousePos) {
  bool handled = false;
  if (OnMouseWheelDown) OnMouseWheelDown(this, shift, mousePos, handled);
  if (!handled) WheelMoveRow(true);
  // The wheel counts as handled in either case, whether the event took it or the grid moved by
  // itself.
  return true;
}

bool TZVclCustomGrid::DoMouseWheelUp(TShiftState shift, TPoint mousePos) {
  bool handled = false;
  if (OnMouseWheelUp) OnMouseWheelUp(this, shift, mousePos, handled);
  if (!handled) WheelMoveRow(false);
  return true;
}

// The wheel moves the current row, and the view follows it. When there is no current cell (-1),
// the view alone is scrolled.
void TZVclCustomGrid::WheelMoveRow(bool down) {
  if (Row() == -1 || Col() == -1) {
    if (down && TopRow() < fRowCount - 1)
      SetTopRow(TopRow() + 1);
    else if (!down && TopRow() > fFixedRows)
      SetTopRow(TopRow() - 1);
  } else {
    if (down && Row() < fRowCount - 1)
      SetRow(Row() + 1);
    else if (!down && Row() > fFixedRows)
      SetRow(Row() - 1);
  }
}

// =============================================================================
// [SECTION] The editor, grid side

bool TZVclCustomGrid::MayShowEditor() {
  // All conditions for a visible editor in one place: editing allowed, no row selection, editor
  // mode on, running and not being designed, a window, and the focus unless the editor is always
  // shown.
  return fOptions.Contains(goEditing) && !fOptions.Contains(goRowSelect) && fEditorMode && !Designing() &&
         HandleAllocated() && (fOptions.Contains(goAlwaysShowEditor) || HasActiveFocus());
}

// Made by a method of its own, so that a descendant can supply another editor; SyncEditor sets its
// grid and parent afterwards.
TZVclInplaceEdit* TZVclCustomGrid::NewInplaceEditor() { return new TZVclInplaceEdit(this); }

// Brings the editor to the current cell. It is made on first use; when it stands on another cell
// its text is stored there and the new cell is loaded; on the same cell it is just placed again,
// so typing is not disturbed.
void TZVclCustomGrid::SyncEditor() {
  if (!MayShowEditor()) return;
  bool load = false;
  if (!fInplaceEdit) {
    fInplaceEdit = NewInplaceEditor();
    fInplaceEdit->SetGrid(this);
    fInplaceEdit->SetParent(this);
    load = true;
  } else if (fInplaceCol != Col() || fInplaceRow != Row()) {
    // Stores the text while fInplaceCol and fInplaceRow still name the old cell; the new position
    // is written after that.
    HideEditorWindow();
    load = true;
  }
  if (load) {
    fInplaceCol = Col();
    fInplaceRow = Row();
    fInplaceEdit->LoadCellContents();
    // A limit of -1 stands for a cell whose text must not be changed.
    fCanEditModify = fInplaceEdit->EditLimit() != -1;
    fInplaceEdit->SetColor(Color());
    fInplaceEdit->SetFont(Font());
    fInplaceEdit->SelectAll();
  }
  // Asked a second time because storing and loading can run event handlers, which may have ended
  // the editor mode or taken the focus.
  if (MayShowEditor()) fInplaceEdit->Move(CellRect(Col(), Row()));
}

void TZVclCustomGrid::FlushEditorText() {
  // The text goes to the cell the editor was loaded from, which may differ from the current one.
  // With -1 there is no such cell and nothing is stored.
  if (fInplaceEdit && fInplaceCol != -1 && fInplaceRow != -1)
    StoreEditText(fInplaceCol, fInplaceRow, fInplaceEdit->Text());
}

void TZVclCustomGrid::HideEditorWindow() {
  if (!fInplaceEdit) return;
  // If storing the text fails, the editor is still hidden and detached from its cell, so that the
  // refused text is not stored again at the next move. The exception then goes on to the caller.
  try {
    FlushEditorText();
  } catch (...) {
    fInplaceCol = fInplaceRow = -1;
    fInplaceEdit->HideEditor();
    throw;
  }
  fInplaceCol = fInplaceRow = -1;
  fInplaceEdit->HideEditor();
}

void TZVclCustomGrid::CloseEditor() {
  // Cleared first, so that a SyncEditor called while the text is being stored does not show the
  // editor again.
  fEditorMode = false;
  HideEditorWindow();
}

void TZVclCustomGrid::OpenEditor() {
  fEditorMode = true;
  SyncEditor();
}

void TZVclCustomGrid::OpenEditorWithChar(rtl::Char ch) {
  OpenEditor();
  // The character is posted, so it arrives after the present message. As loading a cell selects
  // its whole text, the typed character replaces the old contents.
  if (fInplaceEdit && fInplaceEdit->HandleAllocated()) PostMessage(fInplaceEdit->Handle(), WM_CHAR, ch, 0);
}

// Reloads the editor after the cell's value changed from outside. The position is cleared without
// storing: the editor's old text would otherwise be written over the new value.
void TZVclCustomGrid::RefreshEditor() {
  fInplaceCol = fInplaceRow = -1;
  SyncEditor();
}

void TZVclCustomGrid::SetEditorMode(bool value) {
  if (value) {
    OpenEditor();
    if (fInplaceEdit) fInplaceEdit->Deselect();
  } else {
    CloseEditor();
  }
}

void TZVclCustomGrid::DoTopLeftChanged() {
  // The editor is a window of its own and has to be moved along when the cells scroll.
  if (fEditorMode && fInplaceEdit) fInplaceEdit->UpdateLoc(CellRect(Col(), Row()));
}

// =============================================================================
// [SECTION] Mouse

void TZVclCustomGrid::ComputeSizingState(Integer x, Integer y, TGridState& state, Integer& index, Integer& sizingPos,
                                         Integer& sizingOfs, TGridDrawInfo& fi) {
  // Finds out whether a point lies on a border that can be dragged. `state` and `index` are set in
  // every case, `sizingPos` and `sizingOfs` on a hit alone, so callers give them a value
  // beforehand.
  state = gsNormal;
  index = -1;
  TGridOptions eff = fOptions;
  // In the designer further options apply, so that sizes can be dragged there even where the
  // running grid forbids it.
  if (Designing()) eff = eff + fDesignOptionsBoost;
  if (!eff.Contains(goColSizing) && !eff.Contains(goRowSizing)) return;
  fi.Vert.GridBegin = VertEdgeSize();
  fi.Horz.GridBegin = HorzEdgeSize();
  fi.Vert.GridExtent = ClientHeight() - fi.Vert.GridBegin;
  fi.Horz.GridExtent = ClientWidth() - fi.Horz.GridBegin;
  const bool rtl = UseRightToLeftAlignment();
  const Integer cw = ClientWidth();
  auto search = [&](const TGridAxisDrawInfo& a, Integer p, TGridState newState) {
    const Integer zone = std::max<Integer>(a.EffectiveLineWidth, 7);
    const Integer back = a.EffectiveLineWidth < 7 ? (7 - a.EffectiveLineWidth) / 2 : 0;
    Integer line = a.FixedBoundary;
    for (Integer i = a.FirstGridCell; i < a.GridCellCount; ++i) {
      const Integer e = a.GetExtent(i);
      if (e < 0) continue;
      line += e;
      if (line > a.GridBoundary) break;
      if (p >= line - back && p <= line - back + zone) {
        state = newState;
        sizingPos = line;
        // The distance between the border and the pointer is kept and added during the drag, so
        // that the border does not jump to the pointer at the first move.
        sizingOfs = line - p;
        index = i;
        return;
      }
      line += a.EffectiveLineWidth;
    }
    // The cell cut off by the window's edge has its real border out of view; it can be sized by
    // dragging the edge of the visible area instead.
    if (a.GridBoundary == a.GridExtent && p >= a.GridExtent - back && p <= a.GridExtent) {
      state = newState;
      sizingPos = a.GridExtent;
      sizingOfs = a.GridExtent - p;
      index = std::min(a.LastFullVisibleCell + 1, a.GridCellCount - 1);
    }
  };
  // Columns are sized in the fixed rows and rows in the fixed columns. The comparison is mirrored
  // for a right-to-left grid.
  const bool beyondFixedX = rtl ? x < cw - fi.Horz.FixedBoundary : x > fi.Horz.FixedBoundary;
  if (beyondFixedX && eff.Contains(goColSizing)) {
    if (y < fi.Vert.FixedBoundary) search(fi.Horz, rtl ? cw - x : x, gsColSizing);
  } else if (y > fi.Vert.FixedBoundary && eff.Contains(goRowSizing) &&
             (rtl ? x > cw - fi.Horz.FixedBoundary : x < fi.Horz.FixedBoundary)) {
    search(fi.Vert, y, gsRowSizing);
  }
}

bool TZVclCustomGrid::IsOverSizingZone(Integer x, Integer y) {
  if (fGridState != gsNormal) return true;
  TGridDrawInfo di;
  ComputeDrawInfo(di);
  TGridState st;
  // Local copies, so that merely asking about a point does not disturb the fields of a drag.
  Integer idx, pos = fSizingPos, ofs = fSizingOfs;
  ComputeSizingState(x, y, st, idx, pos, ofs, di);
  return st != gsNormal;
}

// The line is drawn with an XOR pen: drawing it a second time at the same place removes it. Every
// call to show it therefore needs a matching one before fSizingPos changes or the drag ends.
void TZVclCustomGrid::DrawSizingMarker(const TGridDrawInfo& di) {
  TCanvas* c = Canvas();
  TPen saved;
  saved.Assign(c->Pen());
  c->Pen()->SetStyle(psDot);
  c->Pen()->SetMode(pmXor);
  c->Pen()->SetColor(clWhite);
  c->Pen()->SetWidth(std::max<Integer>(1, vcl::MulDiv(1, fCurrentPPI, 96)));
  if (fGridState == gsRowSizing) {
    c->MoveTo(0, fSizingPos);
    c->LineTo(di.Horz.GridBoundary, fSizingPos);
  } else if (fGridState == gsColSizing) {
    c->MoveTo(fSizingPos, 0);
    c->LineTo(fSizingPos, di.Vert.GridBoundary);
  }
  c->Pen()->Assign(&saved);
}

// An XOR marker as in DrawSizingMarker; here fMovePos and the scroll position must be the same for
// the call that shows it and the call that removes it.
void TZVclCustomGrid::DrawMoveMarker() {
  TCanvas* c = Canvas();
  TPen saved;
  saved.Assign(c->Pen());
  c->Pen()->SetStyle(psDot);
  c->Pen()->SetMode(pmXor);
  c->Pen()->SetColor(clWhite);
  c->Pen()->SetWidth(5);
  if (fGridState == gsRowMoving) {
    const TRect r = CellRect(0, fMovePos);
    // The line shows where the row will land: below the target when it moves down, above it when
    // it moves up.
    const Integer y = fMoveIndex < fMovePos ? r.Bottom : r.Top;
    c->MoveTo(0, y);
    c->LineTo(ClientWidth(), y);
  } else if (fGridState == gsColMoving) {
    const TRect r = CellRect(fMovePos, 0);
    const Integer x = fMoveIndex < fMovePos ? r.Right : r.Left;
    c->MoveTo(x, 0);
    c->LineTo(x, ClientHeight());
  }
  c->Pen()->Assign(&saved);
}

void TZVclCustomGrid::TrackMovePosition(Integer mouse, Integer cellHit, TGridDrawInfo& di, bool horz,
                                        Integer scrollBar, TPoint mousePt) {
  if (horz && UseRightToLeftAlignment()) mouse = ClientWidth() - mouse;
  // Points into `di`, so the numbers are the new ones after each ComputeDrawInfo that follows a
  // scroll.
  const TGridAxisDrawInfo* a = horz ? &di.Horz : &di.Vert;
  // Nothing to do when the target has not changed, or when the pointer is beyond the end while the
  // target is already the first or last possible cell.
  if (cellHit == fMovePos || (fMovePos == a->FixedCellCount && mouse < a->FixedBoundary) ||
      (fMovePos == a->GridCellCount - 1 && mouse > a->GridBoundary))
    return;
  // The marker is removed before any scroll or change of target and drawn again at the end;
  // scrolling with it on the screen would leave traces.
  DrawMoveMarker();
  if (mouse < a->FixedBoundary) {
    // With the pointer over the fixed part, the view scrolls back by one cell and the first
    // visible cell becomes the target. The timer repeats this while the pointer rests there.
    if (fMovePos > a->FixedCellCount) {
      ApplyScrollCode(scrollBar, SB_LINEUP, 0, false);
      PaintPending();
      ComputeDrawInfo(di);
    }
    cellHit = a->FirstGridCell;
  } else if (mouse >= a->FullVisBoundary) {
    if (fMovePos == a->LastFullVisibleCell && fMovePos < a->GridCellCount - 1) {
      ApplyScrollCode(scrollBar, SB_LINEDOWN, 0, false);
      PaintPending();
      ComputeDrawInfo(di);
    }
    cellHit = a->LastFullVisibleCell;
  } else if (cellHit < 0) {
    cellHit = fMovePos;
  }
  // An override can refuse the new target, and the marker then returns to the old place.
  if ((fGridState == gsColMoving && ColumnDragMoving(fMoveIndex, cellHit, mousePt)) ||
      (fGridState == gsRowMoving && RowDragMoving(fMoveIndex, cellHit, mousePt)))
    fMovePos = cellHit;
  DrawMoveMarker();
}

// Moves the anchor one cell towards the side the pointer has left by and stops at the grid's
// borders. MoveAnchorTo brings the new cell into view, which produces the scrolling.
void TZVclCustomGrid::ScrollSelectionTimed(bool left, bool right, bool up, bool down) {
  TGridCoord a = fAnchor;
  if (left && a.X > fFixedCols) --a.X;
  if (right && a.X < fColCount - 1) ++a.X;
  if (up && a.Y > fFixedRows) --a.Y;
  if (down && a.Y < fRowCount - 1) ++a.Y;
  if (!(a == fAnchor)) MoveAnchorTo(a);
}

// Breaks off a drag without carrying it out. The marker is removed by drawing it once more, and
// the state returns to normal even when that throws.
void TZVclCustomGrid::CancelGridState() {
  try {
    if (fGridState == gsSelecting) {
      if (fTimerOn) KillTimer(fHandle, GridScrollTimer);
      fTimerOn = false;
    } else if (fGridState == gsRowSizing || fGridState == gsColSizing) {
      TGridDrawInfo di;
      ComputeDrawInfo(di);
      DrawSizingMarker(di);
    } else if (fGridState == gsRowMoving || fGridState == gsColMoving) {
      DrawMoveMarker();
      if (fTimerOn) KillTimer(fHandle, GridScrollTimer);
      fTimerOn = false;
    }
  } catch (...) {
    fGridState = gsNormal;
    throw;
  }
  fGridState = gsNormal;
}

void TZVclCustomGrid::FixedCellClicked(Integer col, Integer row) {
  if (OnFixedCellClick) OnFixedCellClick(this, col, row);
}

void TZVclCustomGrid::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  // Stores the edited text before the click can change the current cell.
  HideEditorWindow();
  if (!Designing() && CanFocus()) {
    SetFocus();
    // Taking the focus may have failed or been undone by another control's exit handling. The
    // click is dropped then, and the capture released so that no drag begins.
    if (!HasActiveFocus()) {
      SetMouseCapture(false);
      return;
    }
  }
  if (button == mbLeft && shift.Contains(ssDouble)) {
    DblClick();
  } else if (button == mbLeft) {
    TGridDrawInfo di;
    ComputeDrawInfo(di);
    // Borders are tested before cells, because the zone around a border overlaps the cells beside
    // it.
    ComputeSizingState(x, y, fGridState, fSizingIndex, fSizingPos, fSizingOfs, di);
    if (fGridState != gsNormal) {
      // The search works in unmirrored coordinates, while the marker is drawn in window
      // coordinates.
      if (fGridState == gsColSizing && UseRightToLeftAlignment()) fSizingPos = ClientWidth() - fSizingPos;
      DrawSizingMarker(di);
      return;
    }
    const TGridCoord cell = CellAtPoint(x, y, di);
    const TPoint mp(x, y);
    // Also taken for a point that hits no cell, as -1 is below any fixed count. The tests for a
    // move below ask for an index of 0 or more, so no drag starts there.
    if (cell.X < fFixedCols || cell.Y < fFixedRows) {
      // The editor is closed during a possible move, and its mode remembered here. It is restored
      // below if no move begins, otherwise in MouseUp.
      fEditorModeBeforeMoving = fEditorMode;
      if (fEditorMode) CloseEditor();
      if (fHotTrackCell.IsSet()) {
        fHotTrackCell.Pressed = true;
        fHotTrackCell.Button = button;
        InvalidateGridRect(fHotTrackCell.Rect);
      }
      bool moving = false;
      if (fOptions.Contains(goRowMoving) && cell.X >= 0 && cell.X < fFixedCols && cell.Y >= fFixedRows) {
        fMoveIndex = fMovePos = cell.Y;
        // The hook has the last word on whether a drag may start.
        if (RowDragStarting(fMoveIndex, fMovePos, mp)) {
          fGridState = gsRowMoving;
          moving = true;
        }
      } else if (fOptions.Contains(goColMoving) && cell.Y >= 0 && cell.Y < fFixedRows && cell.X >= fFixedCols) {
        fMoveIndex = fMovePos = cell.X;
        if (ColumnDragStarting(fMoveIndex, fMovePos, mp)) {
          fGridState = gsColMoving;
          moving = true;
        }
      }
      if (moving) {
        // Outstanding paint has to be done before the XOR marker appears; painted later it would
        // wipe out part of the marker, and removing the marker would then leave traces.
        PaintPending();
        DrawMoveMarker();
        // The timer keeps the view scrolling while the pointer rests outside the cells and no
        // mouse messages arrive.
        fTimerOn = SetTimer(fHandle, GridScrollTimer, GridScrollInterval) != 0;
      } else {
        fEditorMode = fEditorModeBeforeMoving;
        SyncEditor();
      }
    } else if (fOptions.Contains(goEditing)) {
      // A click on the current cell opens the editor. A click on another cell moves there, and the
      // editor appears only if the editor mode was already on.
      if (cell == fCurrent)
        OpenEditor();
      else {
        SetCurrentCell(cell.X, cell.Y, true, true);
        SyncEditor();
      }
      Click();
    } else {
      fGridState = gsSelecting;
      fTimerOn = SetTimer(fHandle, GridScrollTimer, GridScrollInterval) != 0;
      // Shift stretches the selection from the present current cell; without it a new selection
      // begins at the clicked cell.
      if (shift.Contains(ssShift))
        MoveAnchorTo(cell);
      else
        SetCurrentCell(cell.X, cell.Y, true, true);
    }
  }
  TCustomControl::MouseDown(button, shift, x, y);
}

void TZVclCustomGrid::MouseMove(TShiftState shift, Integer x, Integer y) {
  TGridDrawInfo di;
  ComputeDrawInfo(di);
  switch (fGridState) {
    case gsSelecting:
    case gsRowMoving:
    case gsColMoving: {
      const TGridCoord cell = CellAtPoint(x, y, di);
      // Accepts cells up to one past the last full one, so a partly visible cell can be a target.
      // A pointer outside the cells is dealt with by the timer.
      if (cell.X >= fFixedCols && cell.Y >= fFixedRows && cell.X <= di.Horz.LastFullVisibleCell + 1 &&
          cell.Y <= di.Vert.LastFullVisibleCell + 1) {
        if (fGridState == gsSelecting) {
          if (!(cell == fAnchor)) MoveAnchorTo(cell);
        } else if (fGridState == gsRowMoving) {
          TrackMovePosition(y, cell.Y, di, false, SB_VERT, TPoint(x, y));
        } else {
          TrackMovePosition(x, cell.X, di, true, SB_HORZ, TPoint(x, y));
        }
      }
      break;
    }
    case gsRowSizing:
    case gsColSizing:
      // Removes the line at the old position; fSizingPos may change only between the two calls.
      DrawSizingMarker(di);
      fSizingPos = (fGridState == gsRowSizing ? y : x) + fSizingOfs;
      DrawSizingMarker(di);
      break;
    case gsNormal: {
      // No hot tracking in the designer, and the inherited handling is skipped there too.
      if (Designing()) return;
      const TGridCoord cell = CellAtPoint(x, y, di);
      if (TracksHotCell(cell)) {
        if (fHotTrackCell.IsSet()) InvalidateGridRect(fHotTrackCell.Rect);
        // A pointer still over the same hot cell leaves the pressed state alone; moving to another
        // cell clears it, so that no click is reported for a button pressed elsewhere.
        if (!GridRectContains(fHotTrackCell.Rect, cell.X, cell.Y)) {
          fHotTrackCell.Rect = HotTrackRectFor(cell);
          fHotTrackCell.Pressed = false;
          InvalidateGridRect(fHotTrackCell.Rect);
        }
      } else if (fHotTrackCell.IsSet()) {
        InvalidateGridRect(fHotTrackCell.Rect);
        fHotTrackCell.Rect = {-1, -1, -1, -1};
        fHotTrackCell.Pressed = false;
      }
      break;
    }
  }
  TCustomControl::MouseMove(shift, x, y);
}

void TZVclCustomGrid::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  // Runs on both ways out, so that an exception in a handler does not leave the grid in a drag.
  auto finish = [&] {
    fGridState = gsNormal;
    fHotTrackCell.Pressed = false;
    if (fHotTrackCell.IsSet()) InvalidateGridRect(fHotTrackCell.Rect);
  };
  try {
    switch (fGridState) {
      case gsSelecting:
        // The final pointer position is taken into the selection before it is closed.
        MouseMove(shift, x, y);
        if (fTimerOn) KillTimer(fHandle, GridScrollTimer);
        fTimerOn = false;
        SyncEditor();
        Click();
        break;
      case gsRowSizing:
      case gsColSizing: {
        TGridDrawInfo di;
        ComputeDrawInfo(di);
        DrawSizingMarker(di);
        if (fGridState == gsColSizing && UseRightToLeftAlignment()) fSizingPos = ClientWidth() - fSizingPos;
        const TGridAxisDrawInfo& a = fGridState == gsColSizing ? di.Horz : di.Vert;
        // Finds where the sized cell begins and takes the new size from there to the marker. With
        // a fixed boundary of 20, a first column of 64 and a line of 1, the second starts at 85; a
        // marker at 150 gives 65.
        Integer start = a.FixedBoundary;
        for (Integer i = a.FirstGridCell; i < fSizingIndex; ++i) {
          const Integer e = a.GetExtent(i);
          if (e >= 0) start += e + a.EffectiveLineWidth;
        }
        const Integer newSize = fSizingPos - start;
        // A size of 1 or less is dropped, so a cell cannot be dragged away to nothing.
        if (newSize > 1) {
          if (fGridState == gsColSizing)
            SetColWidths(fSizingIndex, newSize);
          else
            SetRowHeights(fSizingIndex, newSize);
          NotifyDesigner();
        }
        break;
      }
      case gsRowMoving:
      case gsColMoving: {
        // Removed before the hooks run and the cells move, since its place depends on the present
        // layout.
        DrawMoveMarker();
        if (fTimerOn) KillTimer(fHandle, GridScrollTimer);
        fTimerOn = false;
        const TPoint mp(x, y);
        if (fGridState == gsRowMoving) {
          if (RowDragEnding(fMoveIndex, fMovePos, mp) && fMoveIndex != fMovePos) {
            MoveRowTo(fMoveIndex, fMovePos);
            NotifyDesigner();
          }
        } else if (ColumnDragEnding(fMoveIndex, fMovePos, mp) && fMoveIndex != fMovePos) {
          MoveColumnTo(fMoveIndex, fMovePos);
          NotifyDesigner();
        }
        fEditorMode = fEditorModeBeforeMoving;
        SyncEditor();
        break;
      }
      case gsNormal: {
        SyncEditor();
        const TGridCoord cell = MouseCoord(x, y);
        // A fixed cell counts as clicked when the button went down on the hot cell, the press
        // still holds and the release is over a fixed column or row for which clicks are switched
        // on.
        if (button == mbLeft && fHotTrackCell.Pressed && fHotTrackCell.Rect.Left != -1 &&
            fHotTrackCell.Rect.Top != -1 &&
            ((fOptions.Contains(goFixedColClick) && cell.X >= 0 && cell.X < fFixedCols) ||
             (fOptions.Contains(goFixedRowClick) && cell.Y >= 0 && cell.Y < fFixedRows)))
          FixedCellClicked(cell.X, cell.Y);
        break;
      }
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
  TCustomControl::MouseUp(button, shift, x, y);
}

// =============================================================================
// [SECTION] Messages

void TZVclCustomGrid::WMSize(vcl::TMessage& m) {
  // The inherited handling comes first, so that the new client size is known when the ranges are
  // worked out.
  TCustomControl::WndProc(m);
  SyncScrollRanges();
  InvalidateAll();
}

void TZVclCustomGrid::WMScroll(vcl::TMessage& m, Integer bar) {
  const Integer code = LoWord(m.WParam);
  Integer pos = SmallInt(HiWord(m.WParam));
  if (fColCount == 1 && bar == SB_HORZ && (code == SB_THUMBTRACK || code == SB_THUMBPOSITION)) {
    // The message carries the position in 16 bits. That suffices for the range up to 127, but a
    // single wide column has a range in pixels, so the full position is fetched from the system.
    TScrollInfo info;
    info.fMask = SIF_TRACKPOS;
    if (GetScrollInfo(fHandle, bar, info)) pos = info.nTrackPos;
  }
  ApplyScrollCode(bar, code, pos, true);
  m.Result = 0;
}

void TZVclCustomGrid::WMGetDlgCode(vcl::TMessage& m) {
  // Without this the dialog handling of the form would use the arrow keys to change the control.
  // Tab and characters are asked for only if the options use them, and not with row selection.
  m.Result = DLGC_WANTARROWS;
  if (!fOptions.Contains(goRowSelect)) {
    if (fOptions.Contains(goTabs)) m.Result |= DLGC_WANTTAB;
    if (fOptions.Contains(goEditing)) m.Result |= DLGC_WANTCHARS;
  }
}

void TZVclCustomGrid::WMChar(vcl::TMessage& m) {
  const rtl::Char ch = rtl::Char(m.WParam);
  // Backspace and printable characters start the editor with that character; control characters go
  // the normal way, so that Enter reaches KeyPress.
  if (fOptions.Contains(goEditing) && (ch == 8 || ch >= 32)) {
    OpenEditorWithChar(ch);
    m.Result = 0;
  } else {
    TCustomControl::WndProc(m);
  }
}

void TZVclCustomGrid::WMSetFocus(vcl::TMessage& m) {
  TCustomControl::WndProc(m);
  const HWND from = HWND(m.WParam);
  // Focus coming back from the grid's own editor changes nothing visible, and syncing here could
  // show the editor again just as it is being closed.
  if (!fInplaceEdit || !fInplaceEdit->HandleAllocated() || from != fInplaceEdit->Handle()) {
    InvalidateSelectionOnFocus(true);
    SyncEditor();
  }
}

void TZVclCustomGrid::WMKillFocus(vcl::TMessage& m) {
  TCustomControl::WndProc(m);
  InvalidateSelectionOnFocus(false);
  const HWND to = HWND(m.WParam);
  // Focus that goes to the editor stays within the grid. In any other case the text is stored and
  // the editor hidden.
  if (fInplaceEdit && (!fInplaceEdit->HandleAllocated() || to != fInplaceEdit->Handle())) HideEditorWindow();
}

void TZVclCustomGrid::WMTimer(vcl::TMessage& m) {
  // Answers the scroll timer only during a drag that needs it.
  if (m.WParam != GridScrollTimer || (fGridState != gsSelecting && fGridState != gsRowMoving &&
                                       fGridState != gsColMoving)) {
    TCustomControl::WndProc(m);
    return;
  }
  TPoint p;
  // A timer message has no pointer position of its own, and the pointer may be resting outside the
  // window, so the cursor is asked for directly.
  GetCursorPos(p);
  p = ScreenToClient(p);
  TGridDrawInfo di;
  ComputeDrawInfo(di);
  const TGridCoord cell = CellAtPoint(p.X, p.Y, di);
  if (fGridState == gsColMoving) {
    TrackMovePosition(p.X, cell.X, di, true, SB_HORZ, p);
  } else if (fGridState == gsRowMoving) {
    TrackMovePosition(p.Y, cell.Y, di, false, SB_VERT, p);
  } else {
    bool left, right;
    // In a right-to-left grid the fixed columns are at the right, so the tests for the two sides
    // change places; `left` still means towards the lower columns.
    if (UseRightToLeftAlignment()) {
      right = p.X < ClientWidth() - di.Horz.FullVisBoundary;
      left = p.X > ClientWidth() - di.Horz.FixedBoundary;
    } else {
      left = p.X < di.Horz.FixedBoundary;
      right = p.X > di.Horz.FullVisBoundary;
    }
    const bool up = p.Y < di.Vert.FixedBoundary, down = p.Y > di.Vert.FullVisBoundary;
    if (left || right || up || down) ScrollSelectionTimed(left, right, up, down);
  }
}

void TZVclCustomGrid::WMSetCursor(vcl::TMessage& m) {
  TGridState st = fGridState;
  if (st == gsNormal && LoWord(NativeUInt(m.LParam)) == HTCLIENT) {
    TGridDrawInfo di;
    ComputeDrawInfo(di);
    Integer idx, pos = fSizingPos, ofs = fSizingOfs;
    // Uses the point stored at WM_NCHITTEST, which the system sends before WM_SETCURSOR. The local
    // copies keep this query from changing the fields of a drag.
    ComputeSizingState(fHitTest.X, fHitTest.Y, st, idx, pos, ofs, di);
  }
  if (st == gsRowSizing || st == gsColSizing) {
    vcl::SetCursor(CursorShape(st == gsRowSizing ? crVSplit : crHSplit));
    // A result of 1 tells the system that the cursor has been set, so it does not put its own in
    // place.
    m.Result = 1;
    return;
  }
  TCustomControl::WndProc(m);
}

// The background is not erased, as Paint covers the client area itself and erasing first would
// flicker.
void TZVclCustomGrid::WMEraseBkgnd(vcl::TMessage& m) {
  AfterEraseBackground(m);
  m.Result = 1;
}

void TZVclCustomGrid::WndProc(vcl::TMessage& m) {
  switch (m.Msg) {
    case WM_SIZE: WMSize(m); return;
    case WM_HSCROLL:
    case WM_VSCROLL:
      // The grid's style hook sees its scroll requests first, as it sees
      // every other message (it may hold back a thumb's tracking).
      if (vcl::TStyleEngine* engine = vcl::TStyleManager::Engine(); engine && engine->HandleMessage(this, m)) return;
      if (m.Msg == WM_HSCROLL) WMScroll(m, SB_HORZ);
      else if (m.Msg == WM_VSCROLL) WMScroll(m, SB_VERT);
      return;
    case WM_GETDLGCODE: WMGetDlgCode(m); return;
    case WM_CHAR: WMChar(m); return;
    case WM_SETFOCUS: WMSetFocus(m); return;
    case WM_KILLFOCUS: WMKillFocus(m); return;
    case WM_TIMER: WMTimer(m); return;
    case WM_SETCURSOR: WMSetCursor(m); return;
    case WM_ERASEBKGND: WMEraseBkgnd(m); return;
    case WM_UPDATEUISTATE: m.Result = 1; return;
    case WM_NCHITTEST:
      TCustomControl::WndProc(m);
      fHitTest = ScreenToClient(TPoint(XFromLParam(m.LParam), YFromLParam(m.LParam)));
      return;
    case WM_CANCELMODE:
      TCustomControl::WndProc(m);
      CancelGridState();
      return;
    case CM_CANCELMODE:
      // The editor hears of the cancel first, as it may have something open over the grid.
      if (fInplaceEdit) fInplaceEdit->WindowProc()(m);
      TCustomControl::WndProc(m);
      CancelGridState();
      return;
    case WM_MOUSEWHEEL: {
      const TShiftState shift = KeyboardStateToShiftState();
      m.Result = DoMouseWheel(shift, SmallInt(HiWord(m.WParam)),
                              TPoint(XFromLParam(m.LParam), YFromLParam(m.LParam)))
                     ? 1
                     : 0;
      return;
    }
    case WM_COMMAND:
      // Each change of the text is stored in the cell at once, so the cell does not lag behind the
      // editor.
      if (HiWord(m.WParam) == GridEnChange && fInplaceEdit && fInplaceEdit->HandleAllocated() &&
          HWND(m.LParam) == fInplaceEdit->Handle()) {
        FlushEditorText();
        return;
      }
      break;
    case WM_LBUTTONDOWN:
      TCustomControl::WndProc(m);
      // Given to the editor after the inherited handling, which may have just created it in
      // MouseDown.
      if (fInplaceEdit) fInplaceEdit->SetClickTime(GetMessageTime());
      return;
    case CM_MOUSELEAVE:
      TCustomControl::WndProc(m);
      if (fHotTrackCell.IsSet()) {
        InvalidateGridRect(fHotTrackCell.Rect);
        fHotTrackCell.Rect = {-1, -1, -1, -1};
      }
      return;
    case CM_SHOWINGCHANGED:
      TCustomControl::WndProc(m);
      if (fShowing) SyncScrollRanges();
      return;
    case CM_WANTSPECIALKEY:
      TCustomControl::WndProc(m);
      // Claims Enter for a grid that can be edited; otherwise the form's default button would take
      // the key before KeyPress sees it.
      if (m.WParam == VK_RETURN && fOptions.Contains(goEditing)) m.Result = 1;
      return;
    case CM_FONTCHANGED:
      if (fInplaceEdit) fInplaceEdit->SetFont(Font());
      break;
    case CM_DESIGNHITTEST:
      // In the designer a nonzero answer sends the mouse to the grid itself, so that sizes can be
      // dragged; elsewhere the designer keeps it.
      m.Result = IsOverSizingZone(XFromLParam(m.LParam), YFromLParam(m.LParam)) ? -1 : 0;
      return;
    default: break;
  }
  TCustomControl::WndProc(m);
}

// =============================================================================
// [SECTION] Painting

bool TZVclCustomGrid::CustomStyleActive() { return !StyleServices()->IsSystemStyle(); }

namespace {
// A colour of a grid element under a custom style; `fallback` in the
// platform's look or when the style has none.
TColor GridElementColor(bool custom, TThemedGrid element, TElementColor kind, TColor fallback) {
  // A style that reports no colour for the element is treated like one that does not know it, so
  // that no empty colour gets into the painting.
  TColor c;
  if (custom && StyleServices()->GetElementColor(GetElementDetails(element), kind, c) && !IsNoColor(c)) return c;
  return fallback;
}

// The selected cell under a custom style: the style's selected grid cell,
// else its highlight colours. (The style's plain grid colour would hide the
// current row.)
TColor GridSelectedFillColor() {
  return GridElementColor(true, tgCellSelected, ecFillColor, StyleServices()->GetSystemColor(clHighlight));
}
TColor GridSelectedTextColor() {
  return GridElementColor(true, tgCellSelected, ecTextColor, StyleServices()->GetSystemColor(clHighlightText));
}
}  // namespace

TColor TZVclCustomGrid::SelectionHighlightColor() {
  if (fInternalDrawingStyle == gdsThemed && CustomStyleActive()) return GridSelectedFillColor();
  return clHighlight;
}
TColor TZVclCustomGrid::ThemedLineColor() {
  return GridElementColor(CustomStyleActive(), tgCellNormal, ecBorderColor, RGB(0xF0, 0xF0, 0xF0));
}
TColor TZVclCustomGrid::ThemedCellColor() {
  return GridElementColor(CustomStyleActive(), tgCellNormal, ecFillColor, Color());
}
TColor TZVclCustomGrid::ThemedFixedLineColor() {
  return GridElementColor(CustomStyleActive(), tgFixedCellNormal, ecBorderColor, RGB(0xE5, 0xE5, 0xE5));
}
TColor TZVclCustomGrid::ThemedFixedCellColor() {
  return GridElementColor(CustomStyleActive(), tgFixedCellNormal, ecFillColor, RGB(0xFF, 0xFF, 0xFF));
}

// Fills the margins around the cell area, which no cell or line pass touches. Their colour is the
// same as that of the cells, so the grid looks seamless.
void TZVclCustomGrid::PaintEdgeMargins(const TGridDrawInfo& di, TColor color) {
  TCanvas* c = Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(color);
  const Integer cw = ClientWidth(), ch = ClientHeight();
  if (di.Horz.GridBegin > 0) c->FillRect(TRect(0, 0, di.Horz.GridBegin, di.Vert.FixedBoundary));
  if (di.Horz.GridExtent < cw) c->FillRect(TRect(di.Horz.GridExtent, 0, cw, di.Vert.FixedBoundary));
  if (di.Vert.GridBegin > 0) c->FillRect(TRect(0, 0, cw, di.Vert.GridBegin));
  if (di.Vert.GridExtent < ch) c->FillRect(TRect(0, di.Vert.GridExtent, cw, ch));
}

// Draws the grid lines of one of the grid's four areas, given by its bounds `b` and its first
// cell. Lines that are switched off are drawn all the same in the colour `off`, because the layout
// has left room for them.
void TZVclCustomGrid::PaintLinePass(bool horzFlag, bool vertFlag, Integer col0, Integer row0, const TRect& b,
                                    TColor on, TColor off, const TGridDrawInfo& di) {
  if (b.Left == b.Right || b.Top == b.Bottom) return;
  TCanvas* c = Canvas();
  // An upper limit for the lines of one axis, taken from the visible cells of both; it sizes the
  // buffer and bounds the loop.
  const Integer maxStroke = std::max(di.Horz.LastFullVisibleCell - LeftCol() + fFixedCols,
                                     di.Vert.LastFullVisibleCell - TopRow() + fFixedRows) +
                            3;
  std::vector<TPoint> points;
  std::vector<Cardinal> counts;
  points.reserve(size_t(maxStroke) * 2);
  // Lines along one axis: vertical lines (major = x) or horizontal (major = y).
  auto lines = [&](bool vertical, bool flag) {
    const TGridAxisDrawInfo& a = vertical ? di.Horz : di.Vert;
    if (a.EffectiveLineWidth == 0) return;
    const Integer lw = CurrentGridLineWidth();
    c->Pen()->SetStyle(psSolid);
    c->Pen()->SetMode(pmCopy);
    c->Pen()->SetWidth(lw);
    c->Pen()->SetColor(flag ? on : off);
    points.clear();
    counts.clear();
    Integer cell = vertical ? col0 : row0;
    const Integer majorLo = vertical ? b.Left : b.Top, majorHi = vertical ? b.Right : b.Bottom;
    const Integer minorLo = vertical ? b.Top : b.Left, minorHi = vertical ? b.Bottom : b.Right;
    while (cell < a.GridCellCount && a.GetExtent(cell) < 0) ++cell;
    // The pen is centred on its coordinate, hence half the line width. With the area starting at
    // 20 and a first cell of 30, a line of 1 is drawn at 50, right behind the cell's pixels 20 to
    // 49.
    Integer pos = majorLo + a.EffectiveLineWidth / 2 + std::max(a.GetExtent(cell), 0);
    for (;;) {
      if (vertical) {
        points.emplace_back(pos, minorLo);
        points.emplace_back(pos, minorHi);
      } else {
        points.emplace_back(minorLo, pos);
        points.emplace_back(minorHi, pos);
      }
      counts.push_back(2);
      Integer step = 0;
      // Hidden cells produce no line of their own; the loop goes on to the next cell that takes up
      // room.
      do {
        ++cell;
        if (cell >= a.GridCellCount) break;
        step = a.GetExtent(cell) + a.EffectiveLineWidth;
      } while (step <= 0 && cell <= a.LastFullVisibleCell);
      if (cell >= a.GridCellCount || cell > a.LastFullVisibleCell + 1) break;
      pos += step;
      if (pos > majorHi + a.EffectiveLineWidth || Integer(points.size()) * 2 > maxStroke * 4) break;
    }
    // All lines of an axis go out in one call: `points` holds two ends per line and `counts` a 2
    // for each.
    c->PolyPolyline(points, counts);
  };
  const bool vertOk = DrawsVertLines();
  // The axis drawn last wins where lines cross. If the horizontal lines are off they go first, so
  // that their background colour does not cut gaps into the vertical ones.
  if (!horzFlag) {
    lines(false, horzFlag);
    if (vertOk) lines(true, vertFlag);
  } else {
    if (vertOk) lines(true, vertFlag);
    lines(false, horzFlag);
  }
}

void TZVclCustomGrid::PaintCellBackground(const TRect& w, TColor color, TGridDrawState state, Integer col,
                                          Integer row, TZtSortState sortState) {
  TCanvas* c = Canvas();
  TRect r = w;
  // Fixed cells have their own look in the themed and the gradient style; all others end in the
  // plain fill at the bottom.
  const bool fixed = state.Contains(gdFixed);
  if (fInternalDrawingStyle == gdsThemed && fixed) {
    if (!CustomStyleActive()) {
      r.Top -= 1;
      r.Bottom += 1;
    }
    r.Left = std::max<Integer>(0, r.Left);
    r.Right += 1;
    if (row != 0) {
      c->Brush()->SetStyle(bsSolid);
      c->Brush()->SetColor(color);
      // The first fixed column fills the width of all fixed columns at once, so no seams show
      // between them.
      if (col == 0) {
        Integer sum = 0;
        for (Integer i = 0; i < fFixedCols; ++i) sum += std::max(GetColWidths(i), 0);
        r.Right = r.Left + sum;
      }
      c->FillRect(r);
    } else if (CustomStyleActive()) {
      r.Bottom += 1;
      const bool pressed = sortState.Contains(sstZtUp) || sortState.Contains(sstZtDown) ||
                           state.Contains(gdPressed);
      const TThemedHeader item = pressed                          ? thHeaderItemPressed
                                 : state.Contains(gdHotTrack) ? thHeaderItemHot
                                                              : thHeaderItemNormal;
      const TThemedElementDetails details = GetElementDetails(item);
      HDC dc = c->Handle();
      // The style's drawing may change the device context behind the canvas's back. The state is
      // restored, and Refresh makes the canvas select its own tools again.
      const Integer saved = SaveDC(dc);
      StyleServices()->DrawElement(dc, details, r, &w);
      RestoreDC(dc, saved);
      c->Refresh();
      TColor text;
      if (StyleServices()->GetElementColor(details, ecTextColor, text) && !IsNoColor(text)) c->Font()->SetColor(text);
    } else {
      // The header item in the platform's look: a light vertical gradient,
      // bluish when hot, darker when pressed or sorted, and a divider on
      // its right.
      TRect hr;
      rtl::IntersectRect(hr, r, w);
      const bool pressed = sortState.Contains(sstZtUp) || sortState.Contains(sstZtDown) ||
                           state.Contains(gdPressed);
      TColorRef from = 0xFFFFFF, to = 0xF3F3F3;
      if (pressed) {
        from = RGB(0xBC, 0xDC, 0xF4);
        to = RGB(0xA8, 0xD1, 0xF0);
      } else if (state.Contains(gdHotTrack)) {
        from = RGB(0xE3, 0xF1, 0xFB);
        to = RGB(0xD9, 0xEB, 0xF9);
      }
      GradientFillRect(c->Handle(), hr, from, to, GRADIENT_FILL_RECT_V);
      c->Pen()->SetStyle(psSolid);
      c->Pen()->SetMode(pmCopy);
      c->Pen()->SetWidth(1);
      c->Pen()->SetColor(RGB(0xD5, 0xD5, 0xD5));
      c->MoveTo(hr.Right - 1, hr.Top);
      c->LineTo(hr.Right - 1, hr.Bottom);
      c->MoveTo(hr.Left, hr.Bottom - 1);
      c->LineTo(hr.Right, hr.Bottom - 1);
    }
    // Leaves a clear brush, so that the text drawn next does not paint a box over the background.
    c->Brush()->SetStyle(bsClear);
    return;
  }
  if (fInternalDrawingStyle == gdsGradient && fixed) {
    // Where a fixed line is switched off, the gradient also covers the room the layout left for
    // it.
    if (!fOptions.Contains(goFixedVertLine)) r.Right += 1;
    if (!fOptions.Contains(goFixedHorzLine)) r.Bottom += 1;
    TColor start = fGradientStartColor, end = fGradientEndColor;
    // A pressed cell shows the gradient upside down, a hot one the same gradient 19 steps lighter.
    if (state.Contains(gdPressed))
      std::swap(start, end);
    else if (state.Contains(gdHotTrack)) {
      start = GridHighLightColor(start, 19);
      end = GridHighLightColor(end, 19);
    }
    GradientFillRect(c->Handle(), r, ColorToRGB(start), ColorToRGB(end), GRADIENT_FILL_RECT_V);
    c->Brush()->SetStyle(bsClear);
    return;
  }
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(color);
  c->FillRect(r);
  if (state.Contains(gdPressed)) {
    if (!CustomStyleActive()) {
      // The sunken edge is drawn one pixel short of the right and the bottom, in two halves.
      r.Right -= 1;
      r.Bottom -= 1;
      TRect e = r;
      DrawEdge(c->Handle(), e, BDR_SUNKENINNER, BF_TOPLEFT);
      e = r;
      DrawEdge(c->Handle(), e, BDR_SUNKENINNER, BF_BOTTOMRIGHT);
    }
    c->Brush()->SetStyle(bsClear);
  }
}

// Paints the fill of a selected cell and sets the matching text colour; the cell's text is drawn
// afterwards with the font left here.
void TZVclCustomGrid::PaintSelectedCellBackground(const TRect& w, TGridDrawState state, Integer col, Integer) {
  TCanvas* c = Canvas();
  const bool rowSelectMode = fOptions.Contains(goRowSelect) || state.Contains(gdRowSelected);
  switch (fInternalDrawingStyle) {
    case gdsThemed: {
      if (CustomStyleActive()) {
        c->Brush()->SetStyle(bsSolid);
        c->Brush()->SetColor(GridSelectedFillColor());
        c->FillRect(w);
        c->Font()->SetColor(GridSelectedTextColor());
        c->Brush()->SetStyle(bsClear);
        break;
      }
      // The platform's selected cell: a light blue fill with a blue frame.
      c->Brush()->SetStyle(bsSolid);
      c->Brush()->SetColor(RGB(0xCC, 0xE8, 0xFF));
      c->FillRect(w);
      c->Brush()->SetColor(RGB(0x99, 0xD1, 0xFF));
      c->FrameRect(w);
      c->Font()->SetColor(clWindowText);
      c->Brush()->SetStyle(bsClear);
      break;
    }
    case gdsGradient: {
      TRect r = w;
      c->Brush()->SetStyle(bsSolid);
      c->Brush()->SetColor(clHighlight);
      c->FrameRect(r);
      if (!rowSelectMode) {
        r.Inflate(-1, -1);
      } else {
        r.Top += 1;
        r.Bottom -= 1;
        // In a selected row the cells lose their side borders except at the two ends, so the row
        // reads as one bar. A single selected cell is inset on all four sides.
        if (col == fFixedCols) r.Left += 1;
        if (col == fColCount - 1) r.Right -= 1;
      }
      GradientFillRect(c->Handle(), r, ColorToRGB(GridShadowColor(clHighlight, 45)),
                       ColorToRGB(GridShadowColor(clHighlight, 10)), GRADIENT_FILL_RECT_V);
      c->Font()->SetColor(clHighlightText);
      c->Brush()->SetStyle(bsClear);
      break;
    }
    case gdsClassic:
      c->Brush()->SetStyle(bsSolid);
      c->Brush()->SetColor(clHighlight);
      c->Font()->SetColor(clHighlightText);
      c->FillRect(w);
      break;
  }
}

// Paints the cells of one of the four areas, starting from the given cell and position until the
// area or the grid ends. `passState` says whether they are fixed cells, and the loop adds the
// states of the single cell.
void TZVclCustomGrid::PaintCellPass(Integer col0, Integer row0, Integer x0, Integer y0, Integer x1, Integer y1,
                                    TColor color, TGridDrawState passState, const TGridDrawInfo& di,
                                    const TGridRect& sel, Cardinal flags1, Cardinal flags2) {
  TCanvas* c = Canvas();
  HDC dc = c->Handle();
  const bool focused = HasActiveFocus();
  Integer top = y0;
  for (Integer row = row0; top < y1 && row < fRowCount; ++row) {
    const Integer rh = GetRowHeights(row);
    if (rh == -1) continue;
    const Integer bottom = top + rh;
    Integer left = x0;
    for (Integer col = col0; left < x1 && col < fColCount; ++col) {
      const Integer cw = GetColWidths(col);
      if (cw == -1) continue;
      const Integer right = left + cw;
      const TRect w(left, top, right, bottom);
      // Cells outside the region to be repainted are skipped, which keeps small repaints cheap.
      // The position still advances for them below.
      if (right > left && bottom > top && RectVisible(dc, w)) {
        TGridDrawState state = passState;
        if (GridRectContains(fHotTrackCell.Rect, col, row)) {
          if (fOptions.Contains(goFixedHotTrack)) state.Include(gdHotTrack);
          if (fHotTrackCell.Pressed) state.Include(gdPressed);
        }
        if (focused && col == fCurrent.X && row == fCurrent.Y) state.Include(gdFocused);
        if (GridRectContains(sel, col, row)) state.Include(gdSelected);
        // The cell under the visible editor is left out, since the editor's window covers it.
        const bool editorCovers = state.Contains(gdFocused) && fOptions.Contains(goEditing) && fEditorMode &&
                                  !Designing() && fInplaceEdit && fInplaceEdit->EditorVisible();
        if (!editorCovers) {
          // Set anew for each cell, because drawing the previous one may have changed the font or
          // its colour.
          c->SetFont(Font());
          if (fDefaultDrawing || Designing()) {
            // The focused cell looks unselected within a range, so that it can be told apart,
            // unless goDrawFocusSelected or row selection says otherwise.
            if (state.Contains(gdSelected) &&
                (!state.Contains(gdFocused) || fOptions.Contains(goDrawFocusSelected) ||
                 fOptions.Contains(goRowSelect)))
              PaintSelectedCellBackground(w, state, col, row);
            else
              PaintCellBackground(w, color, state, col, row, TZtSortState{sstZtNone});
          }
          TRect d = w;
          // Shifting the contents by one pixel makes the cell look pushed in.
          if (state.Contains(gdPressed)) d.Offset(1, 1);
          DrawCell(col, row, d, state);
          if (fDefaultDrawing && state.Contains(gdFixed) && (flags1 | flags2) != 0 &&
              fInternalDrawingStyle == gdsClassic && !state.Contains(gdPressed)) {
            TRect t = w;
            // When one kind of fixed line is missing, the raised edge is widened over the room of
            // that line to close the gap.
            if (!(flags1 & BF_RIGHT))
              t.Right += di.Horz.EffectiveLineWidth;
            else if (!(flags1 & BF_BOTTOM))
              t.Bottom += di.Vert.EffectiveLineWidth;
            if (!CustomStyleActive()) {
              TRect e = t;
              DrawEdge(dc, e, BDR_RAISEDINNER, flags1);
              e = t;
              DrawEdge(dc, e, BDR_RAISEDINNER, flags2);
            }
          }
          // The focus mark of a single cell. It is left out where the editor marks the cell
          // permanently, and with row selection, for which Paint draws one frame around the row.
          if (fDefaultDrawing && !Designing() && state.Contains(gdFocused) &&
              !(fOptions.Contains(goEditing) && fOptions.Contains(goAlwaysShowEditor)) &&
              !fOptions.Contains(goRowSelect)) {
            TRect t = w;
            if (fInternalDrawingStyle == gdsThemed) t.Inflate(-1, -1);
            c->Brush()->SetStyle(bsSolid);
            c->Brush()->SetColor(color);
            c->DrawFocusRect(t);
          }
        }
      }
      left = right + di.Horz.EffectiveLineWidth;
    }
    top = bottom + di.Vert.EffectiveLineWidth;
  }
}

// Walks the visible scrolling rows and has the margins beside each painted by PaintRowEdge. The
// position moves on by the same steps as in PaintCellPass, so margins and cells stay level.
void TZVclCustomGrid::PaintRowEdges(Integer startRow, const TGridDrawInfo& di) {
  const Integer he = HorzEdgeSize();
  if (he <= 0) return;
  HDC dc = Canvas()->Handle();
  Integer y = di.Vert.FixedBoundary;
  for (Integer row = startRow; y < di.Vert.GridBoundary && row < fRowCount; ++row) {
    const Integer h = GetRowHeights(row);
    if (h < 0) continue;
    const TRect l(0, y, he, y + h), r(di.Horz.GridBoundary, y, di.Horz.GridBoundary + he, y + h);
    if (!l.IsEmpty() && RectVisible(dc, l)) PaintRowEdge(l, row, true, di.Vert.EffectiveLineWidth);
    if (!r.IsEmpty() && RectVisible(dc, r)) PaintRowEdge(r, row, false, di.Vert.EffectiveLineWidth);
    y += h + di.Vert.EffectiveLineWidth;
  }
}

// The frame spans the full width, edges included, and reaches one grid line above and below the
// selected rows. Without row selection the range is first widened to all columns.
TRect TZVclCustomGrid::SelectionFrameRect(const TGridDrawInfo& di) {
  TGridRect s = Selection();
  if (!fOptions.Contains(goRowSelect)) {
    s.Left = 0;
    s.Right = fColCount - 1;
  }
  TRect r;
  GridRectToClientRect(s, r, false);
  r.Top -= di.Vert.EffectiveLineWidth;
  r.Bottom += di.Vert.EffectiveLineWidth;
  r.Left = 0;
  r.Right = di.Horz.GridBoundary + di.Horz.GridBegin;
  return r;
}

void TZVclCustomGrid::DrawSelectionFrame(const TGridDrawInfo& di) {
  TCanvas* c = Canvas();
  const TRect r = SelectionFrameRect(di);
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetStyle(bsClear);
  c->Pen()->SetStyle(psSolid);
  c->Pen()->SetMode(pmCopy);
  c->Pen()->SetWidth(1);
  c->Pen()->SetColor(SelectionFrameColor());
  c->RoundRect(r, 2, 2);
}

// The colour of ordinary cells. The style's own cell colour applies only in the themed look and if
// the control lets the style colour its client area.
TColor TZVclCustomGrid::CellAreaColor() {
  return fInternalDrawingStyle == gdsThemed && StyleElements().Contains(seClient) ? ThemedCellColor() : Color();
}

// Paints from the back to the front: margins, grid lines, the cells of the four areas, row edges,
// focus mark, the empty area behind the last cells and finally the selection frame. All steps
// share one layout, computed once, so they must not change extents or the scroll position.
void TZVclCustomGrid::Paint() {
  TCanvas* c = Canvas();
  fInternalColor = CellAreaColor();
  TColor lineColor, fixedColor, fixedLineColor;
  switch (fInternalDrawingStyle) {
    case gdsThemed:
      lineColor = ThemedLineColor();
      fixedLineColor = ThemedFixedLineColor();
      fixedColor = ThemedFixedCellColor();
      break;
    case gdsGradient:
      lineColor = RGB(0xF0, 0xF0, 0xF0);
      fixedColor = Color();
      // A line in the colour of the background would be invisible, so it is darkened; 0xF0F0F0
      // becomes 0xC0C0C0.
      if (GridSameRgb(lineColor, Color())) lineColor = GridShadowColor(lineColor, -45);
      fixedLineColor = GridShadowColor(RGB(0xF0, 0xF0, 0xF0), -45);
      break;
    default:
      lineColor = clSilver;
      fixedColor = fFixedColor;
      if (GridSameRgb(clSilver, Color())) lineColor = GridShadowColor(lineColor, -45);
      fixedLineColor = clBlack;
      break;
  }
  TGridDrawInfo di;
  ComputeDrawInfo(di);
  PaintEdgeMargins(di, fInternalColor);
  if (di.Horz.EffectiveLineWidth > 0 || di.Vert.EffectiveLineWidth > 0) {
    if (GridSameRgb(fInternalColor, clSilver)) lineColor = clGray;
    // Four passes, since the areas differ in colours, options and first cell: the fixed corner,
    // the header above the scrolling columns, the scrolling cells and the fixed columns.
    PaintLinePass(fOptions.Contains(goFixedHorzLine), fOptions.Contains(goFixedVertLine), 0, 0,
                  TRect(di.Horz.GridBegin, di.Vert.GridBegin, di.Horz.FixedBoundary, di.Vert.FixedBoundary),
                  fixedLineColor, fixedColor, di);
    PaintLinePass(fOptions.Contains(goFixedHorzLine), fOptions.Contains(goFixedVertLine), LeftCol(), 0,
                  TRect(di.Horz.FixedBoundary, di.Vert.GridBegin, di.Horz.GridBoundary, di.Vert.FixedBoundary),
                  lineColor, fInternalColor, di);
    PaintLinePass(fOptions.Contains(goHorzLine), fOptions.Contains(goVertLine) && DrawsVertLines(), LeftCol(),
                  TopRow(),
                  TRect(di.Horz.FixedBoundary, di.Vert.FixedBoundary, di.Horz.GridBoundary, di.Vert.GridBoundary),
                  lineColor, fInternalColor, di);
    PaintLinePass(fOptions.Contains(goFixedHorzLine), fOptions.Contains(goFixedVertLine), 0, TopRow(),
                  TRect(di.Horz.GridBegin, di.Vert.FixedBoundary, di.Horz.FixedBoundary, di.Vert.GridBoundary),
                  fixedLineColor, fixedColor, di);
  }
  const TGridRect sel = Selection();
  Cardinal flags1 = 0, flags2 = 0;
  if (fOptions.Contains(goFixedVertLine)) {
    // flags1 draws the right and lower part of the raised edge of a fixed cell, flags2 the left
    // and upper part. Without fixed lines both stay 0, and the cells remain flat.
    flags1 |= BF_RIGHT;
    flags2 |= BF_LEFT;
  }
  if (fOptions.Contains(goFixedHorzLine)) {
    flags1 |= BF_BOTTOM;
    flags2 |= BF_TOP;
  }
  PaintCellPass(0, 0, di.Horz.GridBegin, di.Vert.GridBegin, di.Horz.FixedBoundary, di.Vert.FixedBoundary, fixedColor,
                TGridDrawState{gdFixed}, di, sel, flags1, flags2);
  // A single column scrolled by pixels starts fColOffset to the left; its header takes the same
  // shift, so it stays above its cells.
  PaintCellPass(LeftCol(), 0, di.Horz.FixedBoundary - fColOffset, di.Vert.GridBegin, di.Horz.GridBoundary,
                di.Vert.FixedBoundary, fixedColor, TGridDrawState{gdFixed}, di, sel, flags1, flags2);
  PaintCellPass(0, TopRow(), di.Horz.GridBegin, di.Vert.FixedBoundary, di.Horz.FixedBoundary, di.Vert.GridBoundary,
                fixedColor, TGridDrawState{gdFixed}, di, sel, flags1, flags2);
  PaintCellPass(LeftCol(), TopRow(), di.Horz.FixedBoundary - fColOffset, di.Vert.FixedBoundary, di.Horz.GridBoundary,
                di.Vert.GridBoundary, fInternalColor, TGridDrawState{}, di, sel, flags1, flags2);
  PaintRowEdges(TopRow(), di);
  // With row selection the whole selection gets one focus mark here, since PaintCellPass gives
  // none to its cells.
  if (!Designing() && fOptions.Contains(goRowSelect) && fDefaultDrawing && Focused() && ShowsRowSelectFocusRect()) {
    TRect r;
    GridRectToClientRect(sel, r, false);
    c->Brush()->SetStyle(bsSolid);
    if (fInternalDrawingStyle == gdsThemed) r.Inflate(-1, -1);
    c->DrawFocusRect(r);
  }
  if (!StyleElements().Contains(seClient)) fInternalColor = Color();
  const Integer cw = ClientWidth(), ch = ClientHeight();
  c->Brush()->SetStyle(bsSolid);
  // A descendant's own colour for the area beyond the cells holds in every
  // drawing style; without one the themed style takes its cell colour.
  const TColor ownEmptyArea = EmptyAreaColor();
  const TColor emptyArea =
      fInternalDrawingStyle == gdsThemed && ownEmptyArea == fInternalColor ? ThemedCellColor() : ownEmptyArea;
  // A boundary short of the extent means that all columns fit and an area without cells remains at
  // the right; below, the same is tested for the rows.
  if (di.Horz.GridBoundary < di.Horz.GridExtent) {
    c->Brush()->SetColor(emptyArea);
    const Integer he = HorzEdgeSize();
    c->FillRect(TRect(di.Horz.GridBoundary + he, 0, di.Horz.GridExtent + he, ch));
    c->FillRect(TRect(0, 0, di.Horz.GridBegin, di.Vert.FixedBoundary));
    c->FillRect(TRect(di.Horz.GridBoundary, 0, cw, di.Vert.FixedBoundary));
  }
  if (di.Vert.GridBoundary < di.Vert.GridExtent) {
    c->Brush()->SetColor(emptyArea);
    c->FillRect(TRect(0, di.Vert.GridBoundary, cw, ch));
  }
  // Comes last, because it lies over the lines and cells and would be painted over otherwise.
  if (HasSelectionFrame()) DrawSelectionFrame(di);
}

// =============================================================================
// [SECTION] Draw grids

void TZVclCustomDrawGrid::MouseToCell(Integer x, Integer y, Integer& col, Integer& row) {
  // Both results are -1 when the point hits no cell.
  const TGridCoord c = MouseCoord(x, y);
  col = c.X;
  row = c.Y;
}

void TZVclCustomDrawGrid::DrawCell(Integer col, Integer row, const TRect& rect, TGridDrawState state) {
  if (OnDrawCell) OnDrawCell(this, col, row, rect, state);
}

// Every cell can be selected unless a handler objects. It is asked before each move of the current
// cell, also for moves the program makes.
bool TZVclCustomDrawGrid::IsCellSelectable(Integer col, Integer row) {
  bool canSelect = true;
  if (OnSelectCell) OnSelectCell(this, col, row, canSelect);
  return canSelect;
}

void TZVclCustomDrawGrid::ColumnMoved(Integer from, Integer to) {
  if (OnColumnMoved) OnColumnMoved(this, from, to);
}

void TZVclCustomDrawGrid::RowPositionChanged(Integer from, Integer to) {
  if (OnRowMoved) OnRowMoved(this, from, to);
}

String TZVclCustomDrawGrid::QueryEditMask(Integer col, Integer row) {
  String v;
  if (OnGetEditMask) OnGetEditMask(this, col, row, v);
  return v;
}

String TZVclCustomDrawGrid::QueryEditText(Integer col, Integer row) {
  String v;
  if (OnGetEditText) OnGetEditText(this, col, row, v);
  return v;
}

void TZVclCustomDrawGrid::StoreEditText(Integer col, Integer row, const String& value) {
  if (OnSetEditText) OnSetEditText(this, col, row, value);
}

void TZVclCustomDrawGrid::DoTopLeftChanged() {
  // The inherited part moves the editor first, so a handler finds it in its new place.
  TZVclCustomGrid::DoTopLeftChanged();
  if (OnTopLeftChanged) OnTopLeftChanged(this);
}

// =============================================================================
// [SECTION] Sparse pointer array

TSparsePointerArray::TSparsePointerArray(TSPAQuantum quantum)
    : fIndexMask(quantum == SPASmall ? 15 : 255),
      fSecShift(quantum == SPASmall ? 4 : 8),
      fSectionSize(quantum == SPASmall ? 16 : 256) {}

// Frees the sections and the directory; the items belong to whoever stored them.
TSparsePointerArray::~TSparsePointerArray() {
  for (Cardinal s = 0; s < fSlotsInDir; ++s) delete[] fSecDir[s];
  delete[] fSecDir;
}

// Splits the index into section and place: with sections of 16, index 37 is place 5 of section 2.
// A missing section means that none of its items was set, and the answer is null. The last lookup
// is kept, since grids often read the same cell several times in a row.
void* TSparsePointerArray::GetAt(Integer index) {
  if (index == fCachedIndex) return fCachedValue;
  const Cardinal sec = Cardinal(index) >> fSecShift;
  void* v = nullptr;
  if (index >= 0 && sec < fSlotsInDir && fSecDir[sec]) v = fSecDir[sec][index & fIndexMask];
  fCachedIndex = index;
  fCachedValue = v;
  return v;
}

void** TSparsePointerArray::MakeSlot(Integer index) {
  const Cardinal sec = Cardinal(index) >> fSecShift;
  if (sec >= fSlotsInDir) {
    // The directory at least doubles: filled row by row, a million rows
    // would copy it at every section's start (quadratic).
    const Cardinal slots = std::max(sec + 1, fSlotsInDir * 2);
    // The trailing parentheses set all entries to null, which marks the sections as not yet made.
    void*** dir = new void**[slots]();
    std::copy(fSecDir, fSecDir + fSlotsInDir, dir);
    delete[] fSecDir;
    fSecDir = dir;
    fSlotsInDir = slots;
  }
  if (!fSecDir[sec]) fSecDir[sec] = new void*[size_t(fSectionSize)]();
  // Raised before the item is written. PutAt calls this for an index beyond the bound only with an
  // item to store, so the bound ends on an occupied place.
  if (index > fHighBound) fHighBound = index;
  // The caller writes through the returned slot, and a remembered lookup would then give an old
  // value.
  fCachedIndex = -1;
  return &fSecDir[sec][index & fIndexMask];
}

void TSparsePointerArray::PutAt(Integer index, void* item) {
  // Clearing a place that is already empty must not make a section for it.
  if (!item && GetAt(index) == nullptr) return;
  *MakeSlot(index) = item;
  // Only the last item's going moves the bound.
  if (!item && index == fHighBound) ResetHighBound();
}

void TSparsePointerArray::ResetHighBound() {
  // The last index up to the bound that holds an item, looked for from the
  // bound down: an item cleared at the end costs the gap before the next,
  // not a walk over the whole array (rows deleted one by one at the end of
  // a long grid would be quadratic).
  Integer i = fHighBound;
  while (i >= 0) {
    void** section = fSecDir[Cardinal(i) >> fSecShift];
    if (!section) {
      // A section that was not made is jumped over as a whole: from index 37 with sections of 16
      // the search goes on at 31.
      i = Integer((Cardinal(i) >> fSecShift) << fSecShift) - 1;
    } else if (section[i & fIndexMask]) {
      break;
    } else {
      --i;
    }
  }
  // The value -1 stands for an empty array, so that bound plus 1 is a count of 0.
  fHighBound = i;
}

// --- sparse list -----------------------------------------------------------------------

TSparseList::TSparseList(TSPAQuantum quantum) : fList(new TSparsePointerArray(quantum)), fQuantum(quantum) {}

// The items themselves are not freed; the owners of the list do that before.
TSparseList::~TSparseList() { delete fList; }

namespace {
[[noreturn]] void SparseIndexError(Integer index) {
  throw rtl::EListError(rtl::Format(rtl::SListIndexError, {index}));
}
}  // namespace

void* TSparseList::Get(Integer index) {
  // A negative index is an error, while an index past the end reads as null, as any unset place
  // does.
  if (index < 0) SparseIndexError(index);
  return fList->GetAt(index);
}

void TSparseList::Put(Integer index, void* item) {
  if (index < 0) SparseIndexError(index);
  fList->PutAt(index, item);
  // The count follows the last occupied place. Storing an item at 9 in an empty list gives a count
  // of 10, and clearing it again gives 0.
  fCount = fList->HighBound() + 1;
}

void TSparseList::Insert(Integer index, void* item) {
  if (index < 0) SparseIndexError(index);
  // Shifted from the end backwards, so that no item is overwritten before it has been moved.
  for (Integer i = fCount - 1; i >= index; --i) fList->PutAt(i + 1, fList->GetAt(i));
  fList->PutAt(index, item);
  // An insertion past the end leaves a gap: with 3 entries, inserting at 7 gives a count of 8. An
  // inserted null is counted as well, unlike in Put.
  if (index > fCount) fCount = index;
  ++fCount;
}

void TSparseList::Delete(Integer index) {
  // An index without an entry is ignored, not refused. Move depends on this when it takes an item
  // from beyond the count.
  if (index < 0 || index >= fCount) return;
  for (Integer i = index + 1; i < fCount; ++i) fList->PutAt(i - 1, fList->GetAt(i));
  // The last place still holds the item that was copied one down; cleared, the list does not hold
  // it twice.
  fList->PutAt(fCount - 1, nullptr);
  --fCount;
}

void TSparseList::Exchange(Integer index1, Integer index2) {
  void* a = Get(index1);
  void* b = Get(index2);
  Put(index1, b);
  Put(index2, a);
}

// Works for places without an item too. In a list of 5, moving 9 to 2 deletes nothing and inserts
// a null at 2, which shifts the rest up by one, just what moving an empty column in front of
// filled ones requires.
void TSparseList::Move(Integer curIndex, Integer newIndex) {
  if (curIndex == newIndex) return;
  void* item = Get(curIndex);
  Delete(curIndex);
  Insert(newIndex, item);
}

void TSparseList::Clear() {
  // Replaces the array instead of clearing it place by place. The items are not freed here.
  delete fList;
  fList = new TSparsePointerArray(fQuantum);
  fCount = 0;
}

// --- string sparse list ------------------------------------------------------------------

namespace {
// The content of one place in a string list. A place with neither text nor object usually has no
// item at all, which is what keeps large empty grids small.
struct TStrItem {
  TObject* FObject = nullptr;
  String FString;
};
}  // namespace

TStringSparseList::TStringSparseList(TSPAQuantum quantum) : fList(new TSparseList(quantum)) {}

// The items are owned by this list and freed with it; the objects attached to them are not.
TStringSparseList::~TStringSparseList() {
  fList->ForAll([](Integer, void* p) -> Integer {
    delete static_cast<TStrItem*>(p);
    return 0;
  });
  delete fList;
}

Integer TStringSparseList::GetCount() const { return fList->Count(); }

String TStringSparseList::Get(Integer index) const {
  auto* item = static_cast<TStrItem*>(fList->Get(index));
  return item ? item->FString : String();
}

TObject* TStringSparseList::GetObject(Integer index) const {
  auto* item = static_cast<TStrItem*>(fList->Get(index));
  return item ? item->FObject : nullptr;
}

// Stores a text and keeps the attached object. An empty text without an object removes the item,
// so that the place takes no memory.
void TStringSparseList::Put(Integer index, const String& s) {
  auto* old = static_cast<TStrItem*>(fList->Get(index));
  TObject* obj = old ? old->FObject : nullptr;
  TStrItem* item = nullptr;
  if (!s.empty() || obj) item = new TStrItem{obj, s};
  // The new item is stored before the old one is freed. If the store fails, the new one is
  // released and the list still holds the old.
  try {
    fList->Put(index, item);
  } catch (...) {
    delete item;
    throw;
  }
  delete old;
  Changed();
}

// Changes the object in place where an item exists. Clearing the object does not remove an item
// that has no text; a Put with an empty text afterwards does, so code that empties a place calls
// PutObject first and Put second.
void TStringSparseList::PutObject(Integer index, TObject* object) {
  auto* item = static_cast<TStrItem*>(fList->Get(index));
  if (item)
    item->FObject = object;
  else if (object)
    fList->Put(index, new TStrItem{object, String()});
  Changed();
}

void TStringSparseList::Insert(Integer index, const String& s) {
  // Makes an item even for an empty text, so the place is occupied and WriteData lists it.
  auto* item = new TStrItem{nullptr, s};
  try {
    fList->Insert(index, item);
  } catch (...) {
    delete item;
    throw;
  }
  Changed();
}

void TStringSparseList::Delete(Integer index) {
  // Freed while the list still holds it, since the deletion below closes the gap over it. The
  // range test is needed because Get throws for a negative index.
  if (index >= 0 && index < fList->Count()) delete static_cast<TStrItem*>(fList->Get(index));
  fList->Delete(index);
  Changed();
}

void TStringSparseList::Exchange(Integer index1, Integer index2) { fList->Exchange(index1, index2); }

void TStringSparseList::Clear() {
  // Frees the items before the list that leads to them is emptied.
  fList->ForAll([](Integer, void* p) -> Integer {
    delete static_cast<TStrItem*>(p);
    return 0;
  });
  fList->Clear();
  Changed();
}

void TStringSparseList::Changed() {
  if (OnChange) OnChange(this);
}

// Lists the occupied places with their texts; empty places and attached objects are left out.
std::vector<std::pair<Integer, String>> TStringSparseList::WriteData() const {
  std::vector<std::pair<Integer, String>> out;
  fList->ForAll([&](Integer i, void* p) -> Integer {
    out.emplace_back(i, static_cast<TStrItem*>(p)->FString);
    return 0;
  });
  return out;
}

void TStringSparseList::ReadData(const std::vector<std::pair<Integer, String>>& data) {
  // Inserts into what is already there, without clearing it. The pairs have to come in ascending
  // order: (2, a), (5, b) land on 2 and 5, but with 5 first, the insertion at 2 would push that
  // text on to 6.
  for (const auto& [index, text] : data) Insert(index, text);
}

// --- row and column views ------------------------------------------------------------------

String TStringGridStrings::Get(Integer index) const {
  // The sign of fIndex tells the kind of view: n is row n - 1, -n is column n - 1, and 0 is
  // attached to nothing. Column 3 is therefore -4, and -(-4) - 1 gives 3 again. The other methods
  // of the view decode it in the same way.
  if (fIndex == 0) return {};
  return fIndex > 0 ? fGrid->Cells(index, fIndex - 1) : fGrid->Cells(-fIndex - 1, index);
}

TObject* TStringGridStrings::GetObject(Integer index) const {
  if (fIndex == 0) return nullptr;
  return fIndex > 0 ? fGrid->Objects(index, fIndex - 1) : fGrid->Objects(-fIndex - 1, index);
}

// The length comes from the grid, so a row view has one entry per column, whether filled or not.
Integer TStringGridStrings::GetCount() const {
  if (fIndex == 0) return 0;
  return fIndex > 0 ? fGrid->ColCount() : fGrid->RowCount();
}

void TStringGridStrings::Put(Integer index, const String& s) {
  if (fIndex == 0) return;
  if (fIndex > 0)
    fGrid->SetCells(index, fIndex - 1, s);
  else
    fGrid->SetCells(-fIndex - 1, index, s);
}

void TStringGridStrings::PutObject(Integer index, TObject* object) {
  if (fIndex == 0) return;
  if (fIndex > 0)
    fGrid->SetObjects(index, fIndex - 1, object);
  else
    fGrid->SetObjects(-fIndex - 1, index, object);
}

// A view cannot grow, so the text goes into the first empty cell. An empty text is stored as a
// space; otherwise the next Add would find the same cell empty and use it again. A full row or
// column gives -1.
Integer TStringGridStrings::Add(const String& s) {
  const Integer n = GetCount();
  for (Integer i = 0; i < n; ++i)
    if (Get(i).empty()) {
      Put(i, s.empty() ? String(u" ") : s);
      return i;
    }
  return -1;
}

void TStringGridStrings::Assign(rtl::TStrings* source) {
  if (!source) {
    rtl::TStrings::Assign(source);
    return;
  }
  BeginUpdate();
  try {
    // Copies up to the shorter of the two lengths. Cells beyond the end of the source keep their
    // contents.
    const Integer n = std::min(source->GetCount(), GetCount());
    for (Integer i = 0; i < n; ++i) {
      Put(i, source->Get(i));
      PutObject(i, source->GetObject(i));
    }
  } catch (...) {
    // The update has to be closed on this way out too, or the grid would go on holding back its
    // repaints.
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TStringGridStrings::Clear() {
  if (fIndex > 0) {
    TStringSparseList* row = fGrid->RowData(fIndex - 1);
    if (!row) return;
    // The places are collected first and cleared afterwards, because clearing changes the very
    // list that is being walked.
    std::vector<Integer> cols;
    row->List()->ForAll([&](Integer i, void*) -> Integer {
      // Data kept for columns beyond the present count is left alone; writing there through the
      // grid would raise an index error.
      if (i < fGrid->ColCount()) cols.push_back(i);
      return 0;
    });
    for (Integer c : cols) {
      // The object goes first: Put drops the item only when no object is attached any more.
      PutObject(c, nullptr);
      Put(c, String());
    }
  } else if (fIndex < 0) {
    // Only rows that hold data can hold a cell of the column.
    const Integer col = -fIndex - 1;
    std::vector<Integer> rows;
    fGrid->fData->ForAll([&](Integer r, void* p) -> Integer {
      auto* row = static_cast<TStringSparseList*>(p);
      // Asks the row's inner list for an item instead of comparing texts, so that a cell with an
      // object but no text is found as well.
      if (r < fGrid->RowCount() && row->List()->Get(col)) rows.push_back(r);
      return 0;
    });
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
      PutObject(*it, nullptr);
      Put(*it, String());
    }
  }
}

void TStringGridStrings::Delete(Integer) { throw EInvalidGridOperation(rtl::String(SGridCannotInsertDelete)); }

void TStringGridStrings::Insert(Integer, const String&) {
  throw EInvalidGridOperation(rtl::String(SGridCannotInsertDelete));
}

// BeginUpdate and EndUpdate of a view thus hold back the repaints of the whole grid.
void TStringGridStrings::SetUpdateState(bool updating) { fGrid->SetUpdateState(updating); }

// --- string grid ----------------------------------------------------------------------------

TZVclStringGrid::TZVclStringGrid(TComponent* owner)
    : TZVclDrawGrid(owner),
      fData(new TSparseList(RowCount() > 256 ? SPALarge : SPASmall)),
      fRows(new TSparseList(RowCount() > 256 ? SPALarge : SPASmall)),
      fCols(new TSparseList(ColCount() > 512 ? SPALarge : SPASmall)) {}

// Frees the views and the rows with their texts. Objects attached to cells belong to the program
// and are left alone.
TZVclStringGrid::~TZVclStringGrid() {
  auto freeViews = [](Integer, void* p) -> Integer {
    delete static_cast<TStringGridStrings*>(p);
    return 0;
  };
  fRows->ForAll(freeViews);
  delete fRows;
  fCols->ForAll(freeViews);
  delete fCols;
  fData->ForAll([](Integer, void* p) -> Integer {
    delete static_cast<TStringSparseList*>(p);
    return 0;
  });
  delete fData;
}

// Null for a row in which nothing was ever stored; readers treat it as a row of empty cells.
TStringSparseList* TZVclStringGrid::RowData(Integer row) const {
  return static_cast<TStringSparseList*>(fData->Get(row));
}

// Makes the row's list at the first write. If it cannot be stored it is freed again, as nothing
// else would know of it.
TStringSparseList* TZVclStringGrid::EnsureRow(Integer row) {
  auto* list = static_cast<TStringSparseList*>(fData->Get(row));
  if (!list) {
    list = new TStringSparseList(ColCount() > 512 ? SPALarge : SPASmall);
    try {
      fData->Put(row, list);
    } catch (...) {
      delete list;
      throw;
    }
  }
  return list;
}

// Views are made on first use and kept, so repeated calls return the same object, which the grid
// owns. `index` is the place in the list, `viewIndex` the signed number the view decodes.
TStringGridStrings* TZVclStringGrid::EnsureView(TSparseList* list, Integer index, Integer viewIndex) {
  auto* view = static_cast<TStringGridStrings*>(list->Get(index));
  if (!view) {
    view = new TStringGridStrings(this, viewIndex);
    try {
      list->Put(index, view);
    } catch (...) {
      delete view;
      throw;
    }
  }
  return view;
}

bool TZVclStringGrid::IsCellInGrid(Integer col, Integer row) const {
  return col >= 0 && row >= 0 && col < ColCount() && row < RowCount();
}

void TZVclStringGrid::CheckCellIndex(Integer col, Integer row) const {
  if (!IsCellInGrid(col, row)) GridError(SGridIndexOutOfRange);
}

// Reading outside the grid gives an empty text, whereas SetCells raises an error there.
String TZVclStringGrid::Cells(Integer col, Integer row) const {
  TStringSparseList* list = IsCellInGrid(col, row) ? RowData(row) : nullptr;
  return list ? list->Get(col) : String();
}

TObject* TZVclStringGrid::Objects(Integer col, Integer row) const {
  TStringSparseList* list = IsCellInGrid(col, row) ? RowData(row) : nullptr;
  return list ? list->GetObject(col) : nullptr;
}

void TZVclStringGrid::SetCells(Integer col, Integer row, const String& value) {
  CheckCellIndex(col, row);
  EnsureRow(row)->Put(col, value);
  // Writing a cell also makes the views of its column and row.
  EnsureView(fCols, col, -(col + 1));
  EnsureView(fRows, row, row + 1);
  UpdateCell(col, row);
}

void TZVclStringGrid::SetObjects(Integer col, Integer row, TObject* value) {
  CheckCellIndex(col, row);
  EnsureRow(row)->PutObject(col, value);
  EnsureView(fCols, col, -(col + 1));
  EnsureView(fRows, row, row + 1);
  UpdateCell(col, row);
}

rtl::TStrings* TZVclStringGrid::Cols(Integer index) {
  // Row 0 exists in any grid, since the row count does not go below 1, so this tests the column
  // alone.
  CheckCellIndex(index, 0);
  return EnsureView(fCols, index, -(index + 1));
}

rtl::TStrings* TZVclStringGrid::Rows(Integer index) {
  CheckCellIndex(0, index);
  return EnsureView(fRows, index, index + 1);
}

void TZVclStringGrid::SetCols(Integer index, rtl::TStrings* value) { Cols(index)->Assign(value); }

void TZVclStringGrid::SetRows(Integer index, rtl::TStrings* value) { Rows(index)->Assign(value); }

void TZVclStringGrid::UpdateCell(Integer col, Integer row) {
  // During an update the cell is just noted; SetUpdateState then repaints the grid once.
  if (fUpdating || IsUpdating())
    fNeedsUpdating = true;
  else
    InvalidateCellAt(col, row);
  // A changed current cell has to show in the editor too. When the change comes from the editor
  // itself (fEditUpdate is not 0) it is not reloaded, because that would select the whole text
  // while the user types.
  if (col == Col() && row == Row() && fEditUpdate == 0) RefreshEditor();
}

void TZVclStringGrid::SetUpdateState(bool updating) {
  fUpdating = updating;
  // The repaint waits until both kinds of update are over, that of the views and that of the grid.
  if (!updating && !IsUpdating() && fNeedsUpdating) {
    InvalidateAll();
    fNeedsUpdating = false;
  }
}

String TZVclStringGrid::QueryEditText(Integer col, Integer row) {
  // The stored text is the starting value, which a handler may replace.
  String v = Cells(col, row);
  if (OnGetEditText) OnGetEditText(this, col, row, v);
  return v;
}

void TZVclStringGrid::StoreEditText(Integer col, Integer row, const String& value) {
  // Tells UpdateCell that the new text comes from the editor. It is a counter, so nested calls are
  // covered, and it is lowered on both ways out.
  ++fEditUpdate;
  try {
    if (value != Cells(col, row)) SetCells(col, row, value);
  } catch (...) {
    --fEditUpdate;
    throw;
  }
  --fEditUpdate;
  // The event runs after the text is stored and outside the counted part, so a cell that the
  // handler changes does reach the editor.
  TZVclDrawGrid::StoreEditText(col, row, value);
}

void TZVclStringGrid::ColumnMoved(Integer from, Integer to) {
  // Just the rows that hold data need a change. The items move as they are, with text and object,
  // so the data stays under its column.
  fData->ForAll([&](Integer, void* p) -> Integer {
    auto* row = static_cast<TStringSparseList*>(p);
    TSparseList* list = row->List();
    list->Move(from, to);
    return 0;
  });
  InvalidateAll();
  TZVclDrawGrid::ColumnMoved(from, to);
}

void TZVclStringGrid::DeleteRow(Integer row) {
  // Taken before the deletion, as it is the place to which the deleted row's data is moved.
  const Integer last = RowCount() - 1;
  TZVclDrawGrid::DeleteRow(row);
  // The deleted row's data moved to the old last row: it goes with the row,
  // so that a row added later starts empty.
  if (RowCount() > last) return;
  auto* list = static_cast<TStringSparseList*>(fData->Get(last));
  if (!list) return;
  // The grid's reference goes first and the list after it, so that fData at no time points to a
  // freed list.
  fData->Put(last, nullptr);
  delete list;
}

void TZVclStringGrid::RemoveColumn(Integer col) {
  // The removed column's cells end up here, as in DeleteRow.
  const Integer last = ColCount() - 1;
  TZVclDrawGrid::RemoveColumn(col);
  // The last remaining column is not removed, and its contents stay.
  if (ColCount() > last) return;
  fData->ForAll([&](Integer, void* p) -> Integer {
    auto* row = static_cast<TStringSparseList*>(p);
    // Object before text, so that the second call finds no object and drops the item.
    row->PutObject(last, nullptr);
    row->Put(last, String());
    return 0;
  });
}

void TZVclStringGrid::RowPositionChanged(Integer from, Integer to) {
  // One move of the row list carries all cells of the row along.
  fData->Move(from, to);
  InvalidateAll();
  TZVclDrawGrid::RowPositionChanged(from, to);
}

void TZVclStringGrid::DrawCell(Integer col, Integer row, const TRect& rect, TGridDrawState state) {
  // Without default drawing the cell is left entirely to the inherited event; no text is drawn
  // here.
  if (!DefaultDrawing()) {
    TZVclDrawGrid::DrawCell(col, row, rect, state);
    return;
  }
  TRect r = rect;
  r.Inflate(-1, -1);
  if (r.IsEmpty()) return;
  // A handler replaces the default text. It gets the rectangle that is already smaller by one
  // pixel on each side.
  if (OnDrawCell) {
    OnDrawCell(this, col, row, r, state);
    return;
  }
  const String text = Cells(col, row);
  TCanvas* c = Canvas();
  const Integer tw = c->TextWidth(text);
  Integer x;
  // The text keeps 5 pixels from the side it is aligned to. In a rectangle from 1 to 63, a text 20
  // wide starts at 6 on the left, at 38 on the right and at 22 in the centre.
  switch (GetCellAlignments(col, row)) {
    case taRightJustify: x = r.Right - tw - 5; break;
    case taCenter: x = r.Left + (r.Width() - tw) / 2; break;
    default: x = r.Left + 5; break;
  }
  // The background, perhaps a selection or a gradient, is already painted and must show through
  // behind the letters.
  c->Brush()->SetStyle(bsClear);
  // The text is centred in height and clipped to the rectangle, so long texts do not run into the
  // next cell.
  c->TextRect(r, x, r.Top + (r.Height() - c->TextHeight(text)) / 2, text);
}


}  // namespace zt
