// The list view in its four styles, held or virtual.
//
// Index of this file (each section opens with "// [SECTION]"):
//   Columns
//   Items
//   TCustomListView
//   TCustomListView: metrics
//   TCustomListView: scrolling
//   TCustomListView: selection
//   TCustomListView: input
//   TCustomListView: editing
//   TCustomListView: painting
#include "platform/vcl/VclListView.h"

#include <algorithm>

#include "platform/classes/ClassesMessages.h"
#include "platform/graphics/GfxDC.h"
#include "platform/graphics/GfxImageList.h"
#include "platform/graphics/GfxMeasureDevice.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/vcl/VclCaptionEdit.h"

namespace vcl {

namespace {

constexpr Integer kListScrollBarWidth = 16;
constexpr Integer kCellMargin = 4;
constexpr Integer kIconSpacing = 76;     // the width of an icon cell
constexpr Integer kDefaultIconSize = 32;  // without large images
constexpr Integer kDividerReach = 3;     // pixels either side of a column's edge
constexpr TCursor kSizeColumnCursor = -14;
constexpr NativeUInt kListEditTimer = 1;
constexpr char16_t SVirtualOnly[] = u"Only a virtual list view has a count of its own";
constexpr char16_t SHeldOnly[] = u"A virtual list view holds no items";

// Keeps both sides at 1 or more, because the layout code divides by them.
TSize CustomListViewCell(Integer width, Integer height) { return TSize(std::max(1, width), std::max(1, height)); }

[[noreturn]] void ListIndexError(Integer index) {
  throw rtl::EListError(rtl::Format(String(rtl::SListIndexError), {index}));
}

}  // namespace

// =============================================================================
// [SECTION] Columns

void TListColumn::SetCaption(StringView value) {
  if (fCaption == value) return;
  fCaption = String(value);
  fOwner->ColumnsChanged();
}

void TListColumn::SetWidth(Integer value) {
  // Clamped before the comparison, so a negative width on a column that is already 0 wide counts
  // as no change.
  value = std::max(0, value);
  if (fWidth == value) return;
  fWidth = value;
  fOwner->ColumnsChanged();
}

void TListColumn::SetAlignment(rtl::TAlignment value) {
  if (fAlignment == value) return;
  fAlignment = value;
  fOwner->ColumnsChanged();
}

// Found by searching the columns, so it follows a column as others before it are deleted, and is
// -1 for one the list does not hold.
Integer TListColumn::Index() const { return fOwner->Columns()->IndexOf(this); }

TListColumn* TListColumns::Add() {
  fColumns.push_back(std::make_unique<TListColumn>(fOwner));
  fOwner->ColumnsChanged();
  return fColumns.back().get();
}

TListColumn* TListColumns::Items(Integer index) const {
  if (index < 0 || index >= Count()) ListIndexError(index);
  return fColumns[size_t(index)].get();
}

void TListColumns::Delete(Integer index) {
  // Called for its range check alone: a bad index throws here, before anything is erased.
  Items(index);
  fColumns.erase(fColumns.begin() + index);
  fOwner->ColumnsChanged();
}

void TListColumns::Clear() {
  fColumns.clear();
  fOwner->ColumnsChanged();
}

Integer TListColumns::IndexOf(const TListColumn* column) const {
  for (size_t i = 0; i < fColumns.size(); ++i)
    if (fColumns[i].get() == column) return Integer(i);
  return -1;
}

// =============================================================================
// [SECTION] Items

TListItem::TListItem(TListItems* owner) : fOwner(owner), fSubItems(new rtl::TStringList) {}

TListItem::~TListItem() { delete fSubItems; }

TCustomListView* TListItem::ListView() const { return fOwner->Owner(); }

// Repaints after a caption or image change. A virtual list returns at once: its shared item is
// filled by OnData, also in the middle of painting, and a repaint from there would ask for the
// next one without end.
void TListItem::Changed() {
  TCustomListView* v = ListView();
  if (v->OwnerData() || fIndex < 0) return;
  if (v->ViewStyle() == vsList || v->ViewStyle() == vsSmallIcon) {
    // The cells follow the widest caption.
    v->fCellWidth = 0;
    v->Invalidate();
    return;
  }
  v->UpdateItems(fIndex, fIndex);
}

bool TListItem::EditCaption() { return ListView()->StartEdit(fIndex); }

void TListItem::CancelEdit() {
  // Does nothing unless the open edit is on this very item, so it cannot end another item's edit.
  if (fIndex >= 0 && ListView()->fEditIndex == fIndex) ListView()->CancelEditing();
}

void TListItem::SetCaption(StringView value) {
  if (fCaption == value) return;
  fCaption = String(value);
  Changed();
}

void TListItem::SetImageIndex(Integer value) {
  if (fImageIndex == value) return;
  fImageIndex = value;
  Changed();
}

// Selection and focus are kept by index in the list view and not in the item, so these accessors
// depend on fIndex being up to date.
bool TListItem::Selected() const { return ListView()->IsSelected(fIndex); }
void TListItem::SetSelected(bool value) { ListView()->SelectIndex(fIndex, value); }
bool TListItem::Focused() const { return ListView()->FocusedIndex() == fIndex && fIndex >= 0; }
void TListItem::SetFocused(bool value) {
  if (value) ListView()->SetFocusedIndex(fIndex);
  else if (Focused()) ListView()->SetFocusedIndex(-1);
}

void TListItem::MakeVisible(bool partialOK) {
  if (fIndex >= 0) ListView()->ScrollIntoView(fIndex, partialOK);
}

TRect TListItem::DisplayRect() const { return ListView()->RowRect(fIndex); }

TListItems::~TListItems() = default;

// A virtual list has just the number it was given; a held list counts its items.
Integer TListItems::Count() const { return fOwner->OwnerData() ? fCount : Integer(fItems.size()); }

// A smaller count also drops the selected and focused indices past the new end, by way of
// ItemsChanged.
void TListItems::SetCount(Integer value) {
  if (!fOwner->OwnerData()) throw rtl::EInvalidOperation(String(SVirtualOnly));
  value = std::max(0, value);
  if (value == fCount) return;
  fCount = value;
  fOwner->ItemsChanged();
}

// For a held list, returns the item itself. For a virtual one, the same scratch item is refilled
// on each call, so a pointer from an earlier call then shows the newer row; take what you need
// from it before asking for another index.
TListItem* TListItems::Item(Integer index) {
  if (index < 0 || index >= Count()) ListIndexError(index);
  if (!fOwner->OwnerData()) return fItems[size_t(index)].get();
  if (!fTemp) fTemp = std::make_unique<TListItem>(this);
  TListItem* item = fTemp.get();
  // Emptied before the fetch, so a field the OnData handler leaves alone comes out blank and not
  // with the previous row's value.
  item->fCaption.clear();
  item->fSubItems->Clear();
  item->fImageIndex = -1;
  item->fData = nullptr;
  item->fIndex = index;
  fOwner->OwnerDataFetch(item);
  return item;
}

TListItem* TListItems::Add() { return Insert(Integer(fItems.size())); }

// Takes an index from 0 to the count, the count itself meaning at the end, which is how Add uses
// it. A virtual list throws instead, since it has no items of its own.
TListItem* TListItems::Insert(Integer index) {
  if (fOwner->OwnerData()) throw rtl::EInvalidOperation(String(SHeldOnly));
  if (index < 0 || index > Integer(fItems.size())) ListIndexError(index);
  fItems.insert(fItems.begin() + index, std::make_unique<TListItem>(this));
  Renumber(size_t(index));
  // Selection and focus move with the items after it.
  std::set<Integer> moved;
  // With items 1 and 3 selected, an insert at 2 gives 1 and 4. The set is changed directly, so
  // OnSelectItem is not raised: the same items stay selected under new numbers.
  for (Integer s : fOwner->fSelected) moved.insert(s >= index ? s + 1 : s);
  fOwner->fSelected.swap(moved);
  if (fOwner->fFocused >= index) ++fOwner->fFocused;
  fOwner->ItemsChanged();
  return fItems[size_t(index)].get();
}

// Destroys the item, so pointers to it end here. A deleted item leaves the selection without an
// OnSelectItem, and if it had the focus no item has it afterwards.
void TListItems::Delete(Integer index) {
  if (fOwner->OwnerData()) throw rtl::EInvalidOperation(String(SHeldOnly));
  if (index < 0 || index >= Integer(fItems.size())) ListIndexError(index);
  fItems.erase(fItems.begin() + index);
  Renumber(size_t(index));
  std::set<Integer> moved;
  for (Integer s : fOwner->fSelected)
    if (s != index) moved.insert(s > index ? s - 1 : s);
  // The indices must be shifted before ItemsChanged trims them. With four items and item 3
  // selected, deleting item 0 turns 3 into 2, which survives; left at 3, it would be dropped as
  // past the end.
  fOwner->fSelected.swap(moved);
  if (fOwner->fFocused == index) fOwner->fFocused = -1;
  else if (fOwner->fFocused > index) --fOwner->fFocused;
  fOwner->ItemsChanged();
}

// Works for both kinds of list: it empties the held items and zeroes the virtual count. The
// selection goes without OnSelectItem.
void TListItems::Clear() {
  fItems.clear();
  fCount = 0;
  fOwner->fSelected.clear();
  fOwner->fFocused = -1;
  fOwner->ItemsChanged();
}

// Calls nest. Until the last EndUpdate, ItemsChanged neither scrolls nor repaints, and Paint draws
// nothing, though indices past the end are still dropped at each change.
void TListItems::BeginUpdate() { ++fUpdateCount; }

void TListItems::EndUpdate() {
  // The outermost call does the postponed scroll and repaint. A call without a matching
  // BeginUpdate finds the count at 0 and is ignored.
  if (fUpdateCount > 0 && --fUpdateCount == 0) fOwner->ItemsChanged();
}

void TListItems::Renumber(size_t from) {
  // Starts at the first item that moved, as those before it keep their numbers.
  for (size_t i = from; i < fItems.size(); ++i) fItems[i]->fIndex = Integer(i);
}

// =============================================================================
// [SECTION] TCustomListView

TCustomListView::TCustomListView(TComponent* owner)
    : TCustomControl(owner),
      fColumns(std::make_unique<TListColumns>(this)),
      fItems(std::make_unique<TListItems>(this)) {
  SetBounds(0, 0, 250, 150);
  SetColor(clWindow);
  fParentColor = false;
  SetTabStop(true);
  SetBorderStyle(bsSingle);
  fControlStyle.Include(csDoubleClicks);
}

TCustomListView::~TCustomListView() {
  if (fEdit) fEdit->Abandon();
  // With no index under edit, an end of edit that still arrives fails the first check in EditDone
  // and touches no item.
  fEditIndex = -1;
  // Going through the setters withdraws the free notifications, so an image list that outlives
  // this view does not notify a destroyed one.
  SetSmallImages(nullptr);
  SetLargeImages(nullptr);
}

// An open edit sits where the old layout put the caption, so it is cancelled first. The scroll
// positions go back to the start because the top index and the left offset of one style have no
// matching place in another.
void TCustomListView::SetViewStyle(TViewStyle value) {
  if (fViewStyle == value) return;
  CancelEditing();
  fViewStyle = value;
  fCellWidth = 0;
  fTopIndex = 0;
  fLeftOffset = 0;
  Invalidate();
}

// Switching either way empties the list: held items, virtual count, shared item, selection and
// focus all go, without OnSelectItem. Item and Count read the flag to choose their store, so
// nothing of one mode may be left for the other.
void TCustomListView::SetOwnerData(bool value) {
  if (fOwnerData == value) return;
  CancelEditing();
  fItems->fItems.clear();
  fItems->fCount = 0;
  fItems->fTemp.reset();
  fOwnerData = value;
  fSelected.clear();
  fFocused = fAnchor = -1;
  fTopIndex = 0;
  Invalidate();
}

void TCustomListView::SetRowSelect(bool value) {
  if (fRowSelect == value) return;
  fRowSelect = value;
  Invalidate();
}

void TCustomListView::SetMultiSelect(bool value) {
  if (fMultiSelect == value) return;
  fMultiSelect = value;
  if (!value && fSelected.size() > 1) {
    // Turning multiple selection off keeps one item: the focused one if it is selected, else the
    // lowest index. From 2, 5 and 7 with the focus on 5, item 5 stays; with the focus on 4, item 2
    // does.
    const Integer keep = fFocused >= 0 && IsSelected(fFocused) ? fFocused : *fSelected.begin();
    // Walks a copy, because SelectIndex erases from the set being read. OnSelectItem is raised for
    // each item that loses its selection.
    for (Integer s : std::vector<Integer>(fSelected.begin(), fSelected.end()))
      if (s != keep) SelectIndex(s, false);
  }
}

void TCustomListView::SetHideSelection(bool value) {
  if (fHideSelection == value) return;
  fHideSelection = value;
  Invalidate();
}

void TCustomListView::SetGridLines(bool value) {
  if (fGridLines == value) return;
  fGridLines = value;
  Invalidate();
}

void TCustomListView::SetShowColumnHeaders(bool value) {
  if (fShowColumnHeaders == value) return;
  fShowColumnHeaders = value;
  Invalidate();
}

// The image list is not owned; the view asks to be notified when it is freed and drops the pointer
// in Notification. Both cached sizes include the image's size and are reset to be measured again.
void TCustomListView::SetSmallImages(TCustomImageList* value) {
  if (fSmallImages == value) return;
  if (fSmallImages) fSmallImages->RemoveFreeNotification(this);
  fSmallImages = value;
  if (fSmallImages) fSmallImages->FreeNotification(this);
  fRowHeight = 0;
  fCellWidth = 0;
  if (!ComponentState().Contains(csDestroying)) Invalidate();
}

void TCustomListView::SetLargeImages(TCustomImageList* value) {
  if (fLargeImages == value) return;
  if (fLargeImages) fLargeImages->RemoveFreeNotification(this);
  fLargeImages = value;
  if (fLargeImages) fLargeImages->FreeNotification(this);
  if (!ComponentState().Contains(csDestroying)) Invalidate();
}

void TCustomListView::Notification(TComponent* component, TOperation operation) {
  TCustomControl::Notification(component, operation);
  // The image list is being destroyed, so the pointer is dropped without calling into the list,
  // and the sizes that counted its images are measured afresh when next needed.
  if (operation == opRemove && component == fSmallImages) {
    fSmallImages = nullptr;
    fRowHeight = 0;
    fCellWidth = 0;
  }
  if (operation == opRemove && component == fLargeImages) fLargeImages = nullptr;
}

void TCustomListView::OwnerDataFetch(TListItem* item) {
  if (OnData) OnData(this, item);
}

// Where each change of the number of items ends up. An edit is cancelled because its index may now
// stand for another item, and the selection, focus and anchor lose what lies past the new end.
void TCustomListView::ItemsChanged() {
  CancelEditing();
  fCellWidth = 0;
  const Integer count = fItems->Count();
  for (auto it = fSelected.begin(); it != fSelected.end();) it = *it >= count ? fSelected.erase(it) : std::next(it);
  if (fFocused >= count) fFocused = -1;
  if (fAnchor >= count) fAnchor = -1;
  if (fItems->fUpdateCount > 0) return;
  // Setting the same top index again clamps it to the new count, so a shortened list does not stay
  // scrolled past its end. It may find nothing to change and return, hence the Invalidate of its
  // own.
  SetTopIndex(fTopIndex);
  Invalidate();
}

void TCustomListView::ColumnsChanged() { Invalidate(); }

// =============================================================================
// [SECTION] TCustomListView: metrics

namespace {
// Measures on a device of its own and not on the control's canvas, so heights can be asked for
// before the window exists.
Integer FontTextHeight(TFont* font) {
  TMeasureDevice device;
  TDeviceContext context(&device);
  TCanvas canvas;
  canvas.SetHandle(&context);
  canvas.SetFont(font);
  const Integer h = canvas.TextHeight(u"Wy");
  canvas.SetHandle(nullptr);
  return h;
}
}  // namespace

// Cached, with 0 standing for not measured yet. Text 13 pixels high gives 17; with small images 16
// pixels high the row becomes 18.
Integer TCustomListView::RowHeight() {
  if (fRowHeight == 0) {
    fRowHeight = FontTextHeight(Font()) + 4;
    if (fSmallImages) fRowHeight = std::max(fRowHeight, fSmallImages->Height() + 2);
  }
  return fRowHeight;
}

// Is 0 when there is no header, so the callers can add or compare it without looking at the style
// first.
Integer TCustomListView::HeaderHeight() {
  return IsReport() && fShowColumnHeaders ? FontTextHeight(Font()) + 8 : 0;
}

TSize TCustomListView::CellSize() {
  if (fViewStyle == vsIcon) {
    const Integer w = fLargeImages ? fLargeImages->Width() : kDefaultIconSize;
    const Integer h = fLargeImages ? fLargeImages->Height() : kDefaultIconSize;
    // Room for the image and two lines of caption. With the default 32-pixel icon and text 13
    // pixels high, a cell is 76 wide and 32 + 6 + 26 + 6 = 70 high.
    return CustomListViewCell(std::max(kIconSpacing, w + 8), h + 6 + 2 * FontTextHeight(Font()) + 6);
  }
  if (fCellWidth == 0) {
    // The widest caption of held items; a virtual list's cells are as
    // wide as its first column, else a fixed width.
    Integer text = 0;
    if (fOwnerData) {
      // A virtual list is not asked for its captions here, since that would fetch every item. The
      // margins taken off are added back below, so a first column of 100 gives a cell of 100
      // without images.
      text = fColumns->Count() ? fColumns->Items(0)->Width() - 2 * kCellMargin : 150;
    } else {
      TMeasureDevice device;
      TDeviceContext context(&device);
      TCanvas canvas;
      canvas.SetHandle(&context);
      canvas.SetFont(Font());
      for (const auto& item : fItems->fItems) text = std::max(text, canvas.TextWidth(item->Caption()));
      canvas.SetHandle(nullptr);
    }
    // A widest caption of 80 pixels beside 16-pixel images gives 80 + 8 + 18 = 106. Never below
    // 50, so an empty list still has usable cells, and never 0, which would mean not measured.
    fCellWidth = std::max(50, text + 2 * kCellMargin + (fSmallImages ? fSmallImages->Width() + 2 : 0));
  }
  return CustomListViewCell(fCellWidth, RowHeight());
}

// Judges by the whole client area. It must not use ItemsArea, nor VisibleRowCount outside the
// report style, because those ask this method whether to leave room for the bar and would call
// back without end.
bool TCustomListView::ScrollBarShown() {
  if (IsReport()) return fItems->Count() > VisibleRowCount();
  // Whether the items fit without a bar.
  const TSize cell = CellSize();
  const Integer count = fItems->Count();
  if (fViewStyle == vsList) {
    const Integer perLine = std::max(1, ClientHeight() / cell.cy);
    // Ten items at four to a column need three columns; a client 250 wide has room for two of 100,
    // so the bar is shown.
    return (count + perLine - 1) / perLine > ClientWidth() / cell.cx;
  }
  const Integer perLine = std::max(1, ClientWidth() / cell.cx);
  return (count + perLine - 1) / perLine > ClientHeight() / cell.cy;
}

// The client area less the header and, when shown, the scroll bar: at the bottom in vsList, which
// scrolls sideways, and at the right in the other styles.
TRect TCustomListView::ItemsArea() {
  TRect a = ClientRect();
  a.Top += HeaderHeight();
  if (ScrollBarShown()) {
    if (fViewStyle == vsList) a.Bottom -= kListScrollBarWidth;
    else a.Right -= kListScrollBarWidth;
  }
  return a;
}

// A line is a column of cells in vsList, a row of cells in the icon styles and a single item in a
// report. The result is at least 1, so it can be divided by.
Integer TCustomListView::ItemsPerLine() {
  if (IsReport()) return 1;
  const TSize cell = CellSize();
  const TRect a = ItemsArea();
  return fViewStyle == vsList ? std::max(1, a.Height() / cell.cy) : std::max(1, a.Width() / cell.cx);
}

// Counts whole lines, leaving out one that is cut off. It can be 0 in a small window, so callers
// that page or clamp by it raise it to 1.
Integer TCustomListView::VisibleRowCount() {
  if (IsReport()) return std::max(0, (ClientHeight() - HeaderHeight()) / std::max(1, RowHeight()));
  const TSize cell = CellSize();
  const TRect a = ItemsArea();
  return std::max(0, fViewStyle == vsList ? a.Width() / cell.cx : a.Height() / cell.cy);
}

Integer TCustomListView::LineCount() {
  const Integer perLine = ItemsPerLine();
  // Rounded up, so a last line that is partly filled counts: 10 items at 4 to a line make 3 lines.
  return (fItems->Count() + perLine - 1) / perLine;
}

Integer TCustomListView::FirstLine() { return fTopIndex / ItemsPerLine(); }

void TCustomListView::SetFirstLine(Integer line) {
  // Stops where the last page is full: with 10 lines and 4 in view, the first line goes no further
  // than 6.
  line = std::clamp(line, 0, std::max(0, LineCount() - std::max(1, VisibleRowCount())));
  const Integer top = line * ItemsPerLine();
  if (top == fTopIndex) return;
  // An open edit is finished as accepted before the cells move from under it.
  if (IsEditing()) fEdit->Finish(true);
  fTopIndex = top;
  Invalidate();
}

// In a report the bar runs the full client height, beside the header too; painting and the mouse
// measure the thumb along that same track.
TRect TCustomListView::ScrollBarRect() {
  const TRect c = ClientRect();
  if (fViewStyle == vsList) return TRect(c.Left, c.Bottom - kListScrollBarWidth, c.Right, c.Bottom);
  return TRect(c.Right - kListScrollBarWidth, c.Top, c.Right, c.Bottom);
}

Integer TCustomListView::TotalColumnsWidth() const {
  Integer w = 0;
  for (Integer i = 0; i < fColumns->Count(); ++i) w += fColumns->Items(i)->Width();
  return w;
}

// Gives client coordinates for items out of view as well, so the result may lie above or below the
// window. The index is not checked.
TRect TCustomListView::RowRect(Integer index) {
  if (!IsReport()) {
    const TSize cell = CellSize();
    const Integer perLine = ItemsPerLine();
    const Integer line = index / perLine - FirstLine(), pos = index % perLine;
    const Integer x = fViewStyle == vsList ? line * cell.cx : pos * cell.cx;
    const Integer y = fViewStyle == vsList ? pos * cell.cy : line * cell.cy;
    return TRect(x, y, x + cell.cx, y + cell.cy);
  }
  // With a 21-pixel header, rows of 17 and the top index at 10, item 12 starts at 21 + 2 * 17 =
  // 55.
  const Integer top = HeaderHeight() + (index - fTopIndex) * RowHeight();
  // A row reaches at least to the client's right edge, so a highlight fills the width even when
  // the columns are narrower, but it stops at the scroll bar.
  Integer right = std::max(TotalColumnsWidth() - fLeftOffset, ClientWidth());
  if (ScrollBarShown()) right = std::min(right, ClientWidth() - kListScrollBarWidth);
  return TRect(-fLeftOffset, top, std::max(right, -fLeftOffset), top + RowHeight());
}

// The part of an item that holds its caption. It decides which clicks may start an edit, where the
// edit box goes and where DrawCell puts the label.
TRect TCustomListView::CaptionRect(Integer index) {
  TRect r = RowRect(index);
  if (fViewStyle == vsIcon) {
    r.Top += (fLargeImages ? fLargeImages->Height() : kDefaultIconSize) + 6;
    r.Left += 2;
    r.Right -= 2;
    return r;
  }
  if (IsReport() && fColumns->Count()) r.Right = r.Left + fColumns->Items(0)->Width();
  // Steps past the image: with 16-pixel images the caption area begins 4 + 16 + 2 - 2 = 20 pixels
  // in, half a margin before the text itself.
  if (fSmallImages) r.Left += kCellMargin + fSmallImages->Width() + 2 - kCellMargin / 2;
  return r;
}

void TCustomListView::CMFontChanged(TMessage& m) {
  TWinControl::CMFontChanged(m);
  // Both cached sizes come from the old font and are measured again on next use.
  fRowHeight = 0;
  fCellWidth = 0;
  Invalidate();
}

// =============================================================================
// [SECTION] TCustomListView: scrolling

void TCustomListView::SetTopIndex(Integer value) {
  if (!IsReport()) {
    SetFirstLine(std::max(0, value) / ItemsPerLine());
    return;
  }
  // The last page stays full: 20 items with 6 rows in view allow a top index up to 14.
  const Integer maxTop = std::max(0, fItems->Count() - VisibleRowCount());
  value = std::clamp(value, 0, maxTop);
  if (value == fTopIndex) return;
  if (IsEditing()) fEdit->Finish(true);
  fTopIndex = value;
  Invalidate();
}

// Scrolls no further than needed: an item above the view becomes the first, one below becomes the
// last whole one. With `partialOK`, an item directly after the last whole line is left as it is.
void TCustomListView::ScrollIntoView(Integer index, bool partialOK) {
  if (index < 0 || index >= fItems->Count()) return;
  if (!IsReport()) {
    const Integer line = index / ItemsPerLine(), first = FirstLine();
    const Integer lines = std::max(1, VisibleRowCount());
    if (line < first) SetFirstLine(line);
    else if (line >= first + lines && !(partialOK && line == first + lines)) SetFirstLine(line - lines + 1);
    return;
  }
  const Integer rows = std::max(1, VisibleRowCount());
  if (index < fTopIndex) SetTopIndex(index);
  else if (index >= fTopIndex + rows && !(partialOK && index == fTopIndex + rows)) SetTopIndex(index - rows + 1);
}

TListItem* TCustomListView::TopItem() { return fTopIndex < fItems->Count() ? fItems->Item(fTopIndex) : nullptr; }

// Takes distances in pixels, but lines move whole: 40 pixels over rows of 17 is 2 rows, and less
// than a row is nothing. The sideways offset of a report does move by single pixels.
void TCustomListView::Scroll(Integer dx, Integer dy) {
  if (!IsReport()) {
    const TSize cell = CellSize();
    if (fViewStyle == vsList && dx) SetFirstLine(FirstLine() + dx / cell.cx);
    if (fViewStyle != vsList && dy) SetFirstLine(FirstLine() + dy / cell.cy);
    return;
  }
  if (dy) SetTopIndex(fTopIndex + dy / std::max(1, RowHeight()));
  if (dx) {
    const Integer maxLeft = std::max(0, TotalColumnsWidth() - ClientWidth());
    const Integer left = std::clamp(fLeftOffset + dx, 0, maxLeft);
    if (left != fLeftOffset) {
      fLeftOffset = left;
      Invalidate();
    }
  }
}

// The reverse of RowRect. Returns -1 for the header, the scroll bar and the space past the last
// item, so callers can use any other result as an index.
Integer TCustomListView::IndexAt(Integer x, Integer y) {
  if (!IsReport()) {
    const TRect a = ItemsArea();
    if (!a.Contains(TPoint(x, y))) return -1;
    const TSize cell = CellSize();
    const Integer perLine = ItemsPerLine();
    const Integer line = FirstLine() + (fViewStyle == vsList ? x / cell.cx : y / cell.cy);
    const Integer pos = fViewStyle == vsList ? y / cell.cy : x / cell.cx;
    // The strip after the last whole cell belongs to no item. In a width of 250 with cells of 76
    // there are 3 to a line, and x = 240 gives position 3, which would otherwise pick the first
    // item of the next line.
    if (pos >= perLine) return -1;
    const Int64 index = Int64(line) * perLine + pos;
    return index < fItems->Count() ? Integer(index) : -1;
  }
  if (y < HeaderHeight() || x < 0 || x >= ClientWidth()) return -1;
  if (ScrollBarShown() && x >= ClientWidth() - kListScrollBarWidth) return -1;
  const Integer index = fTopIndex + (y - HeaderHeight()) / std::max(1, RowHeight());
  return index < fItems->Count() ? index : -1;
}

TListItem* TCustomListView::GetItemAt(Integer x, Integer y) {
  const Integer index = IndexAt(x, y);
  return index < 0 ? nullptr : fItems->Item(index);
}

void TCustomListView::UpdateItems(Integer first, Integer last) {
  // Without a window there is nothing on display to repaint, and asking for Handle() is avoided.
  if (!HandleAllocated()) return;
  if (!IsReport()) {
    Invalidate();
    return;
  }
  const TRect a = RowRect(first), b = RowRect(last);
  // The strip spans the client width however far the columns are scrolled sideways, and takes in
  // the rows between the two as well.
  TRect r(0, a.Top, ClientWidth(), b.Bottom);
  InvalidateRect(Handle(), &r, false);
}

// =============================================================================
// [SECTION] TCustomListView: selection

void TCustomListView::Changing(Integer index, bool selected) {
  // Raised after the selection set has changed, so the handler sees the new state. In a virtual
  // list this fetches into the shared item, replacing what it held.
  if (OnSelectItem) OnSelectItem(this, fItems->Item(index), selected);
}

// Where single changes of the selection are made. An index out of range or already in the wanted
// state returns without a repaint or an event.
void TCustomListView::SelectIndex(Integer index, bool selected) {
  if (index < 0 || index >= fItems->Count()) return;
  if (IsSelected(index) == selected) return;
  // In a single-selection list the old item goes first, so handlers hear of the deselection before
  // the new selection.
  if (selected && !fMultiSelect) ClearSelection();
  if (selected) fSelected.insert(index);
  else fSelected.erase(index);
  UpdateItems(index, index);
  Changing(index, selected);
}

void TCustomListView::ClearSelection() {
  // A copy is walked because SelectIndex erases from the set.
  for (Integer s : std::vector<Integer>(fSelected.begin(), fSelected.end())) SelectIndex(s, false);
}

void TCustomListView::SelectAll() {
  if (!fMultiSelect) return;
  SelectRange(0, fItems->Count() - 1);
}

// Makes the selection exactly this range, its ends in either order. With 1 and 4 selected, the
// range 6 to 3 deselects 1, leaves 4 alone and adds 3, 5 and 6. Callers check fMultiSelect first;
// without it each held item selected would clear the one before.
void TCustomListView::SelectRange(Integer from, Integer to) {
  if (from > to) std::swap(from, to);
  from = std::max(0, from);
  to = std::min(to, fItems->Count() - 1);
  for (Integer s : std::vector<Integer>(fSelected.begin(), fSelected.end()))
    if (s < from || s > to) SelectIndex(s, false);
  // Reached with an empty list: SelectAll asks for 0 to -1, which is swapped to -1 to 0 and
  // clamped to 0 to -1.
  if (to < from) return;
  if (fOwnerData) {
    // A virtual range is told once, for its focused (or last) item.
    for (Integer i = from; i <= to; ++i) fSelected.insert(i);
    Invalidate();
    const Integer told = fFocused >= from && fFocused <= to ? fFocused : to;
    Changing(told, true);
    return;
  }
  for (Integer i = from; i <= to; ++i) SelectIndex(i, true);
}

// Leaves one item selected, focused and as the anchor for a later Shift range. If it was selected
// already it is not dropped and picked again, so no event is raised for it. An index out of range
// clears the selection and leaves the focus where it was.
void TCustomListView::SetItemIndex(Integer value) {
  if (value < 0 || value >= fItems->Count()) {
    ClearSelection();
    return;
  }
  for (Integer s : std::vector<Integer>(fSelected.begin(), fSelected.end()))
    if (s != value) SelectIndex(s, false);
  SelectIndex(value, true);
  SetFocusedIndex(value);
  fAnchor = value;
}

TListItem* TCustomListView::Selected() {
  const Integer i = ItemIndex();
  return i < 0 ? nullptr : fItems->Item(i);
}

void TCustomListView::SetSelected(TListItem* item) { SetItemIndex(item ? item->Index() : -1); }

TListItem* TCustomListView::ItemFocused() { return fFocused < 0 ? nullptr : fItems->Item(fFocused); }

// Moves the focus alone; selecting and scrolling are up to the caller. Both the old and the new
// item are repainted, since the focus rectangle leaves one and appears on the other.
void TCustomListView::SetFocusedIndex(Integer value) {
  if (value >= fItems->Count()) value = -1;
  if (value == fFocused) return;
  if (fFocused >= 0) UpdateItems(fFocused, fFocused);
  fFocused = value;
  if (fFocused >= 0) UpdateItems(fFocused, fFocused);
}

// The common end of plain clicks and movement keys. In a multiple-selection list Shift selects
// from the anchor to the item and Ctrl moves just the focus; otherwise the item becomes the sole
// selection. The index is clamped, so callers may step past either end.
void TCustomListView::MoveFocus(Integer index, TShiftState shift) {
  const Integer count = fItems->Count();
  if (count == 0) return;
  index = std::clamp(index, 0, count - 1);
  if (fMultiSelect && shift.Contains(ssShift)) {
    // The first Shift move starts the range at the focused item. The anchor then stays, so going
    // back shrinks the range.
    if (fAnchor < 0) fAnchor = fFocused >= 0 ? fFocused : index;
    // The focus moves first because SelectRange, in a virtual list, reports the focused item if it
    // lies in the range.
    SetFocusedIndex(index);
    SelectRange(fAnchor, index);
  } else if (fMultiSelect && shift.Contains(ssCtrl)) {
    SetFocusedIndex(index);
  } else {
    SetFocusedIndex(index);
    SetItemIndex(index);
  }
  ScrollIntoView(index, false);
}

// =============================================================================
// [SECTION] TCustomListView: input

void TCustomListView::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  // Read before SetFocus below; otherwise the click that brings the focus to the list could count
  // as one that starts an edit.
  const bool wasFocused = Focused();
  if (CanFocus() && !Focused()) SetFocus();
  TCustomControl::MouseDown(button, shift, x, y);
  fPressedFocused = false;
  if (button != mbLeft) return;
  // Tested before the header, so a press within three pixels of a column's edge sizes the column
  // and does not raise OnColumnClick.
  if (const Integer divider = DividerAt(x, y); divider >= 0) {
    // Dragging the divider sizes the column at its left.
    fSizingColumn = divider;
    fSizingStartX = x;
    fSizingStartWidth = fColumns->Items(divider)->Width();
    // With the capture held, the drag goes on receiving moves outside the window until MouseUp or
    // WMCancelMode ends it.
    SetMouseCapture(true);
    return;
  }
  if (!IsReport() && ScrollBarShown() && ScrollBarRect().Contains(TPoint(x, y))) {
    // Before the thumb pages back, after it pages on.
    const bool vertical = fViewStyle != vsList;
    const Integer lines = std::max(1, VisibleRowCount()), total = std::max(1, LineCount());
    const TRect bar = ScrollBarRect();
    const Integer track = vertical ? bar.Height() : bar.Width();
    const Integer at = vertical ? y - bar.Top : x - bar.Left;
    const Integer first = FirstLine();
    if (at < Integer(Int64(track) * first / total)) SetFirstLine(first - lines);
    else if (at >= Integer(Int64(track) * std::min(total, first + lines) / total)) SetFirstLine(first + lines);
    return;
  }
  if (IsReport() && ScrollBarShown() && x >= ClientWidth() - kListScrollBarWidth) {
    // Above the thumb pages up, below it pages down.
    const Integer rows = std::max(1, VisibleRowCount());
    const Integer count = fItems->Count();
    const Integer track = ClientHeight();
    const Integer thumbTop = Integer(Int64(track) * fTopIndex / std::max(1, count));
    const Integer thumbBottom = Integer(Int64(track) * std::min(count, fTopIndex + rows) / std::max(1, count));
    if (y < thumbTop) SetTopIndex(fTopIndex - rows);
    else if (y >= thumbBottom) SetTopIndex(fTopIndex + rows);
    return;
  }
  if (y < HeaderHeight()) {
    Integer left = -fLeftOffset;
    for (Integer i = 0; i < fColumns->Count(); ++i) {
      TListColumn* col = fColumns->Items(i);
      if (x >= left && x < left + col->Width()) {
        if (OnColumnClick) OnColumnClick(this, col);
        return;
      }
      left += col->Width();
    }
    return;
  }
  const Integer index = IndexAt(x, y);
  if (index < 0) {
    // A press on empty space clears the selection but not the focus; with Ctrl held it changes
    // neither.
    if (!shift.Contains(ssCtrl)) ClearSelection();
    return;
  }
  // A press on the caption of the item already focused and selected may
  // become an edit (see MouseUp).
  fPressedFocused = wasFocused && index == fFocused && IsSelected(index) && !shift.Contains(ssDouble) &&
                    !shift.Contains(ssShift) && !shift.Contains(ssCtrl) && CaptionRect(index).Contains(TPoint(x, y));
  // Toggling is done here because the Ctrl case of MoveFocus moves the focus without selecting, as
  // the keyboard needs. In a single-selection list Ctrl is ignored and the click selects.
  if (fMultiSelect && shift.Contains(ssCtrl)) {
    SetFocusedIndex(index);
    SelectIndex(index, !IsSelected(index));
    fAnchor = index;
    return;
  }
  MoveFocus(index, shift);
}

void TCustomListView::MouseMove(TShiftState shift, Integer x, Integer y) {
  TCustomControl::MouseMove(shift, x, y);
  if (fSizingColumn >= 0) {
    // The column may have been deleted during the drag, so its index is checked. The width is
    // worked out from where the drag began and not step by step: pressed at 98 with a width of
    // 100, the mouse at 120 gives 122.
    if (fSizingColumn < fColumns->Count())
      fColumns->Items(fSizingColumn)->SetWidth(std::max(0, fSizingStartWidth + x - fSizingStartX));
    return;
  }
  if (IsReport()) SetCursor(DividerAt(x, y) >= 0 ? kSizeColumnCursor : crDefault);
}

void TCustomListView::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  if (fSizingColumn >= 0 && button == mbLeft) {
    // Cleared before the capture is released, so the drag is already over for anything the release
    // sets off.
    fSizingColumn = -1;
    SetMouseCapture(false);
  }
  TCustomControl::MouseUp(button, shift, x, y);
  // A click on the caption of the item that was focused and selected
  // edits it, unless a second click makes it a double click in time.
  const bool edit = fPressedFocused && button == mbLeft && !fReadOnly && fFocused >= 0 &&
                    IndexAt(x, y) == fFocused && CaptionRect(fFocused).Contains(TPoint(x, y));
  fPressedFocused = false;
  // The edit waits for the double-click time: DblClick stops the timer if a second click comes,
  // otherwise WMTimer starts the edit.
  if (edit && HandleAllocated()) SetTimer(Handle(), kListEditTimer, GetDoubleClickTime());
}

void TCustomListView::DblClick() {
  if (HandleAllocated()) KillTimer(Handle(), kListEditTimer);
  fPressedFocused = false;
  TCustomControl::DblClick();
}

void TCustomListView::WMTimer(TMessage& m) {
  if (m.WParam != kListEditTimer) return;
  // Window timers repeat, so this one is stopped at its first tick. The edit then opens on the
  // item focused at that moment, provided the list still has the focus.
  KillTimer(Handle(), kListEditTimer);
  if (fFocused >= 0 && Focused()) StartEdit(fFocused);
}

// Ends a column drag when the system cancels the mouse mode. The width reached so far is kept.
void TCustomListView::WMCancelMode(TMessage& m) {
  if (fSizingColumn >= 0) {
    fSizingColumn = -1;
    SetMouseCapture(false);
  }
  DefaultHandler(m);
}

// Finds the column whose right edge is within reach of a point in the header, or -1. Edges are
// tried from the left, so where two lie close together the column further left is taken.
Integer TCustomListView::DividerAt(Integer x, Integer y) {
  if (!IsReport() || y < 0 || y >= HeaderHeight()) return -1;
  Integer edge = -fLeftOffset;
  for (Integer i = 0; i < fColumns->Count(); ++i) {
    edge += fColumns->Items(i)->Width();
    if (std::abs(x - edge) <= kDividerReach) return i;
  }
  return -1;
}

// =============================================================================
// [SECTION] TCustomListView: editing

bool TCustomListView::IsEditing() const { return fEdit && fEdit->Editing(); }

// A read-only list refuses without asking the handler. Without a handler editing is allowed.
bool TCustomListView::CanEdit(TListItem* item) {
  if (fReadOnly) return false;
  bool allow = true;
  if (OnEditing) OnEditing(this, item, allow);
  return allow;
}

// The handler may alter the text before it is stored. A virtual list stores nothing, so there
// OnEdited is the owner's chance to take the new caption.
void TCustomListView::Edit(TListItem* item, String& text) {
  if (OnEdited) OnEdited(this, item, text);
  if (!fOwnerData) item->SetCaption(text);
}

// Opens the caption editor over an item and returns whether it did. It is refused without a
// window, without the ability to take the focus, or by CanEdit.
bool TCustomListView::StartEdit(Integer index) {
  if (index < 0 || index >= fItems->Count() || !HandleAllocated() || !CanFocus()) return false;
  if (IsEditing()) fEdit->Finish(true);
  // Accepting the previous edit runs OnEdited, and CanEdit runs OnEditing; either handler may
  // remove items, so the index is checked again after each.
  if (index >= fItems->Count() || !CanEdit(fItems->Item(index))) return false;
  if (index >= fItems->Count()) return false;
  // Scrolled before the rectangle is taken, because CaptionRect depends on the top index.
  ScrollIntoView(index, false);
  if (!fEdit) fEdit = new TCaptionEdit(this);
  TRect r = CaptionRect(index);
  r.Left = std::max(0, r.Left);
  // At least 60 pixels wide for a narrow column, yet not past the client's right edge.
  r.Right = std::min(ClientWidth(), std::max(r.Right, r.Left + 60));
  // The box may be taller than its row: with text 13 pixels high it gets 19 where the row has 17.
  if (fViewStyle != vsIcon) r.Bottom = std::max(r.Bottom, r.Top + FontTextHeight(Font()) + 6);
  // EditDone compares the index it is given with this one, so it is set before the editor starts.
  fEditIndex = index;
  fEdit->SetFont(Font());
  fEdit->Start(r, fItems->Item(index)->Caption(),
               [this, index](const String& text, bool accepted) { EditDone(index, text, accepted); });
  return true;
}

// Called by the editor when an edit ends. The index is cleared before any handler runs, so a
// second call for the same edit does nothing. The item may be gone by now, hence the check against
// the count.
void TCustomListView::EditDone(Integer index, const String& text, bool accepted) {
  if (fEditIndex != index) return;
  fEditIndex = -1;
  if (!accepted || index >= fItems->Count()) return;
  String value = text;
  Edit(fItems->Item(index), value);
}

// Closes an open edit with its text discarded, and leaves no index under edit whether one was open
// or not.
void TCustomListView::CancelEditing() {
  if (IsEditing()) fEdit->Finish(false);
  fEditIndex = -1;
}

// The inherited call comes first and may set the key to 0 to swallow it; 0 then matches no case
// below. Here too, a key that was used is set to 0, and others are left for whoever comes next.
void TCustomListView::KeyDown(Word& key, TShiftState shift) {
  TCustomControl::KeyDown(key, shift);
  const Integer rows = std::max(1, VisibleRowCount());
  const Integer current = fFocused >= 0 ? fFocused : -1;
  if (key == VK_F2 && shift.Empty()) {
    // If the edit is refused, the key is passed on unused.
    if (current >= 0 && StartEdit(current)) key = 0;
    return;
  }
  if (!IsReport()) {
    // Along a line and across the lines.
    const Integer perLine = ItemsPerLine(), page = perLine * rows;
    const bool list = fViewStyle == vsList;
    Integer next = -2;
    // Left and Right cross lines in vsList and run along them in the icon styles; Up and Down do
    // the opposite. With 4 items to a line, Right from item 5 leads to 9 in vsList and to 6 in
    // vsIcon.
    switch (key) {
      case VK_LEFT: next = current - (list ? perLine : 1); break;
      case VK_RIGHT: next = current + (list ? perLine : 1); break;
      case VK_UP: next = current - (list ? 1 : perLine); break;
      case VK_DOWN: next = current + (list ? 1 : perLine); break;
      case VK_PRIOR: next = current - page; break;
      case VK_NEXT: next = current + page; break;
      case VK_HOME: next = 0; break;
      case VK_END: next = fItems->Count() - 1; break;
      default: break;
    }
    if (next != -2) {
      // Without a focused item an arrow takes the first one.
      MoveFocus(current < 0 && key != VK_HOME && key != VK_END ? 0 : next, shift);
      key = 0;
      return;
    }
  }
  // Moves in a report, and handles Space and Ctrl+A in every style, as the branch above returns
  // for movement keys. Steps past the ends are clamped by MoveFocus.
  switch (key) {
    // Without a focused item `current` is -1, so Down reaches item 0.
    case VK_DOWN: MoveFocus(current + 1, shift); break;
    case VK_UP: MoveFocus(current < 0 ? 0 : current - 1, shift); break;
    // With 6 rows in view, Page Down leads from row 3 to 9; without a focused item it goes to row
    // 5, the last of a first page.
    case VK_NEXT: MoveFocus(current < 0 ? rows - 1 : current + rows, shift); break;
    case VK_PRIOR: MoveFocus(current - rows, shift); break;
    case VK_HOME: MoveFocus(0, shift); break;
    case VK_END: MoveFocus(fItems->Count() - 1, shift); break;
    case VK_SPACE:
      // Ctrl with an arrow moves the focus without selecting, and Ctrl+Space then toggles the item
      // reached, so scattered items can be picked by keyboard.
      if (fMultiSelect && shift.Contains(ssCtrl) && fFocused >= 0) SelectIndex(fFocused, !IsSelected(fFocused));
      else return;
      break;
    case 'A':
      // The modifiers must be Ctrl alone; with Shift or Alt as well the key is passed on.
      if (fMultiSelect && shift == TShiftState{ssCtrl}) SelectAll();
      else return;
      break;
    default: return;
  }
  key = 0;
}

// Asks for the arrow keys, which a dialog would otherwise use to move between its controls.
void TCustomListView::WMGetDlgCode(TMessage& m) { m.Result = DLGC_WANTARROWS; }

void TCustomListView::CMMouseWheel(TMessage& m) {
  // The wheel distance is the signed high word, positive when turned away from the user.
  const Integer delta = SmallInt((m.WParam >> 16) & 0xFFFF);
  if (!IsReport()) {
    SetFirstLine(FirstLine() - delta / WHEEL_DELTA);
    m.Result = 1;
    return;
  }
  // Three rows a notch. Multiplying before dividing lets small turns count: 40 of the 120 in a
  // notch moves 3 * 40 / 120 = 1 row.
  SetTopIndex(fTopIndex - 3 * delta / WHEEL_DELTA);
  m.Result = 1;
}

void TCustomListView::DoEnter() {
  TCustomControl::DoEnter();
  // The highlight colour, a selection hidden without focus and the focus rectangle all depend on
  // the focus, so gaining it repaints; DoExit does the same on losing it.
  Invalidate();
}

void TCustomListView::DoExit() {
  TCustomControl::DoExit();
  Invalidate();
}

// =============================================================================
// [SECTION] TCustomListView: painting

void TCustomListView::Paint() {
  // Between BeginUpdate and EndUpdate nothing is drawn; the last EndUpdate asks for the repaint.
  if (fItems->fUpdateCount > 0) return;
  TCanvas* c = Canvas();
  if (!IsReport()) {
    PaintCells(c, c->ClipRect());
    return;
  }
  const TRect client = ClientRect();
  const bool bar = ScrollBarShown();
  const Integer right = bar ? client.Right - kListScrollBarWidth : client.Right;
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  // Leaves out the strip of the scroll bar, which is filled when the bar is drawn below.
  c->FillRect(TRect(client.Left, client.Top, right, client.Bottom));
  const TRect clip = c->ClipRect();

  // The header.
  const Integer header = HeaderHeight();
  if (header > 0) {
    Integer x = -fLeftOffset;
    c->Font()->Assign(Font());
    for (Integer i = 0; i < fColumns->Count(); ++i) {
      TListColumn* col = fColumns->Items(i);
      TRect cell(x, 0, x + col->Width(), header);
      // Advanced before the skip, so columns scrolled out of view still push the later ones into
      // place.
      x += col->Width();
      if (cell.Right <= 0 || cell.Left >= right) continue;
      c->Brush()->SetStyle(bsSolid);
      c->Brush()->SetColor(clBtnFace);
      c->FillRect(cell);
      c->Pen()->SetColor(clBtnShadow);
      c->MoveTo(cell.Right - 1, cell.Top);
      c->LineTo(cell.Right - 1, cell.Bottom - 1);
      c->LineTo(cell.Left - 1, cell.Bottom - 1);
      c->Pen()->SetColor(clBtnHighlight);
      c->MoveTo(cell.Left, cell.Bottom - 2);
      c->LineTo(cell.Left, cell.Top);
      c->LineTo(cell.Right - 1, cell.Top);
      TRect text(cell.Left + kCellMargin, cell.Top, cell.Right - kCellMargin, cell.Bottom);
      String caption = col->Caption();
      c->Font()->SetColor(clBtnText);
      c->Brush()->SetStyle(bsClear);
      TTextFormat format{tfSingleLine, tfVerticalCenter, tfEndEllipsis, tfNoPrefix};
      format.Include(col->Alignment() == rtl::taRightJustify ? tfRight
                     : col->Alignment() == rtl::taCenter     ? tfCenter
                                                             : tfLeft);
      c->TextRect(text, caption, format);
    }
    // Fills the header past the last column, or all of it when there are no columns.
    if (x < right) {
      c->Brush()->SetStyle(bsSolid);
      c->Brush()->SetColor(clBtnFace);
      c->FillRect(TRect(std::max(x, 0), 0, right, header));
    }
  }

  // The rows in view (and only those).
  const Integer rowHeight = std::max(1, RowHeight());
  const Integer count = fItems->Count();
  // With a 21-pixel header and rows of 17, a clip starting at 60 skips (60 - 21) / 17 = 2 rows. A
  // clip starting inside the header gives a negative number, raised to 0. In a virtual list rows
  // outside the clip are thus never fetched.
  Integer first = fTopIndex + std::max(0, (clip.Top - header) / rowHeight);
  const Integer last = std::min(count - 1, fTopIndex + (std::min(clip.Bottom, client.Bottom) - header) / rowHeight);
  for (Integer i = first; i <= last; ++i) {
    const TRect row = RowRect(i);
    if (row.Bottom <= header) continue;
    DrawRow(c, i, row);
  }

  // The scroll bar.
  if (bar) {
    const TRect track = ScrollBarRect();
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clBtnFace);
    c->FillRect(track);
    const Integer rows = std::max(1, VisibleRowCount());
    const Integer h = track.Height();
    Integer thumbTop = Integer(Int64(h) * fTopIndex / std::max(1, count));
    Integer thumbBottom = Integer(Int64(h) * std::min(count, fTopIndex + rows) / std::max(1, count));
    // The thumb is kept at 8 pixels where the track allows. At the end of a 200-pixel track a
    // thumb from 198 to 200 cannot grow downwards, so the next line moves its top up to 192.
    if (thumbBottom - thumbTop < 8) thumbBottom = std::min(h, thumbTop + 8);
    if (thumbBottom - thumbTop < 8) thumbTop = std::max(0, thumbBottom - 8);
    TRect thumb(track.Left + 1, track.Top + thumbTop, track.Right - 1, track.Top + thumbBottom);
    c->Brush()->SetColor(clBtnShadow);
    c->FillRect(thumb);
  }
}

// Draws one report row: the row's colours are set, OnCustomDrawItem may change them or take over,
// then each column is drawn, followed by the grid line and the focus rectangle.
void TCustomListView::DrawRow(TCanvas* c, Integer index, const TRect& row) {
  TListItem* item = fItems->Item(index);
  const bool showSelection = !fHideSelection || Focused();
  const bool selected = showSelection && IsSelected(index);
  TCustomDrawState state;
  if (selected) state.Include(cdsSelected);
  if (index == fFocused && Focused()) state.Include(cdsFocused);
  if (!Enabled()) state.Include(cdsDisabled);
  c->Font()->Assign(Font());
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  if (selected) {
    // A selection in a list without the focus is shown in the button colour.
    c->Brush()->SetColor(Focused() ? clHighlight : clBtnFace);
    c->Font()->SetColor(Focused() ? clHighlightText : clWindowText);
  }
  bool defaultDraw = true;
  if (OnCustomDrawItem) OnCustomDrawItem(this, item, state, defaultDraw);
  // A handler that clears the flag takes over the whole row, its grid lines and focus rectangle
  // included.
  if (!defaultDraw) return;
  // Read back after the handler, so colours it set apply to the row. They are put on the canvas
  // again for each cell, because drawing a cell or its own handler may change them.
  const TColor rowBrush = c->Brush()->Color();
  const TColor rowFont = c->Font()->Color();
  Integer x = row.Left;
  // Without columns the row is one cell as wide as the row, showing the caption.
  const Integer columns = std::max(1, fColumns->Count());
  for (Integer col = 0; col < columns; ++col) {
    const Integer width = fColumns->Count() ? fColumns->Items(col)->Width() : row.Width();
    TRect cell(x, row.Top, x + width, row.Bottom);
    x += width;
    if (cell.Right <= 0) continue;
    if (cell.Left >= row.Right) break;
    cell.Right = std::min(cell.Right, row.Right);
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(rowBrush);
    c->Font()->SetColor(rowFont);
    // Without row selection just the first column is highlighted; the others return to the list's
    // own colours.
    if (selected && !fRowSelect && col > 0) {
      c->Brush()->SetColor(Color());
      c->Font()->SetColor(Font()->Color());
    }
    bool cellDefault = true;
    if (col > 0 && OnCustomDrawSubItem) OnCustomDrawSubItem(this, item, col, state, cellDefault);
    // The handler drew this cell itself, so its background, text and right-hand grid line are left
    // out.
    if (!cellDefault) continue;
    c->FillRect(cell);
    TRect text(cell.Left + kCellMargin, cell.Top, cell.Right - kCellMargin, cell.Bottom);
    // An image index outside the image list draws nothing, and the text keeps its place at the
    // margin.
    if (col == 0 && fSmallImages && item->ImageIndex() >= 0 && item->ImageIndex() < fSmallImages->Count()) {
      fSmallImages->Draw(c, text.Left, cell.Top + (cell.Height() - fSmallImages->Height()) / 2, item->ImageIndex(),
                         Enabled());
      text.Left += fSmallImages->Width() + 2;
    }
    String value;
    // Column 0 shows the caption and column n the sub-item n - 1, so column 2 reads Strings(1). An
    // item with too few sub-items leaves the cell blank.
    if (col == 0) value = item->Caption();
    else if (col - 1 < item->SubItems()->Count()) value = item->SubItems()->Strings(col - 1);
    if (!value.empty()) {
      const rtl::TAlignment align = fColumns->Count() ? fColumns->Items(col)->Alignment() : rtl::taLeftJustify;
      TTextFormat format{tfSingleLine, tfVerticalCenter, tfEndEllipsis, tfNoPrefix};
      format.Include(align == rtl::taRightJustify ? tfRight : align == rtl::taCenter ? tfCenter : tfLeft);
      c->Brush()->SetStyle(bsClear);
      c->TextRect(text, value, format);
    }
    if (fGridLines) {
      c->Pen()->SetColor(clBtnFace);
      c->MoveTo(cell.Right - 1, cell.Top);
      c->LineTo(cell.Right - 1, cell.Bottom);
    }
  }
  if (fGridLines) {
    c->Pen()->SetColor(clBtnFace);
    c->MoveTo(row.Left, row.Bottom - 1);
    c->LineTo(row.Right, row.Bottom - 1);
  }
  if (index == fFocused && Focused()) {
    TRect focus = row;
    // Without row selection the rectangle surrounds the first column; with it, it ends at the last
    // column and not at the edge of the window.
    if (!fRowSelect && fColumns->Count()) focus.Right = focus.Left + fColumns->Items(0)->Width();
    else if (fColumns->Count()) focus.Right = std::min(focus.Right, focus.Left + TotalColumnsWidth());
    c->Brush()->SetStyle(bsSolid);
    c->DrawFocusRect(focus);
  }
}

// Draws the bar of the cell styles. `total`, `first` and `page` count lines, not items, and the
// thumb is kept at 8 pixels where the track allows.
void TCustomListView::DrawScrollBar(TCanvas* c, const TRect& bar, bool vertical, Integer total, Integer first,
                                    Integer page) {
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(clBtnFace);
  c->FillRect(bar);
  total = std::max(1, total);
  const Integer track = vertical ? bar.Height() : bar.Width();
  Integer from = Integer(Int64(track) * first / total);
  Integer to = Integer(Int64(track) * std::min(total, first + page) / total);
  if (to - from < 8) to = std::min(track, from + 8);
  if (to - from < 8) from = std::max(0, to - 8);
  const TRect thumb = vertical ? TRect(bar.Left + 1, bar.Top + from, bar.Right - 1, bar.Top + to)
                               : TRect(bar.Left + from, bar.Top + 1, bar.Left + to, bar.Bottom - 1);
  c->Brush()->SetColor(clBtnShadow);
  c->FillRect(thumb);
}

void TCustomListView::PaintCells(TCanvas* c, const TRect& clip) {
  const TRect client = ClientRect();
  const TRect area = ItemsArea();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  c->FillRect(area);
  // The cells in view (and only those).
  const Integer perLine = ItemsPerLine(), first = FirstLine(), count = fItems->Count();
  // One line more than fits whole, for the one cut off at the edge.
  const Integer lines = VisibleRowCount() + 1;
  for (Integer line = first; line < first + lines; ++line)
    for (Integer pos = 0; pos < perLine; ++pos) {
      const Int64 index = Int64(line) * perLine + pos;
      // Past the last item; this leaves the current line, and later lines stop at their first
      // cell.
      if (index >= count) break;
      const TRect cell = RowRect(Integer(index));
      if (cell.Right <= clip.Left || cell.Left >= clip.Right || cell.Bottom <= clip.Top || cell.Top >= clip.Bottom)
        continue;
      // Cells lying wholly beyond the items' area, beneath the scroll bar, are skipped.
      if (cell.Left >= area.Right || cell.Top >= area.Bottom) continue;
      DrawCell(c, Integer(index), cell);
    }
  if (ScrollBarShown()) {
    const bool vertical = fViewStyle != vsList;
    TRect bar = ScrollBarRect();
    if (vertical) bar.Bottom = client.Bottom;
    DrawScrollBar(c, bar, vertical, LineCount(), first, std::max(1, VisibleRowCount()));
  }
}

// Draws one item outside the report style. The same handler as for report rows may change the
// colours or take over; the highlight and the focus rectangle fit the caption and not the whole
// cell.
void TCustomListView::DrawCell(TCanvas* c, Integer index, const TRect& cell) {
  TListItem* item = fItems->Item(index);
  const bool showSelection = !fHideSelection || Focused();
  const bool selected = showSelection && IsSelected(index);
  TCustomDrawState state;
  if (selected) state.Include(cdsSelected);
  if (index == fFocused && Focused()) state.Include(cdsFocused);
  if (!Enabled()) state.Include(cdsDisabled);
  c->Font()->Assign(Font());
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  if (selected) {
    c->Brush()->SetColor(Focused() ? clHighlight : clBtnFace);
    c->Font()->SetColor(Focused() ? clHighlightText : clWindowText);
  }
  bool defaultDraw = true;
  if (OnCustomDrawItem) OnCustomDrawItem(this, item, state, defaultDraw);
  if (!defaultDraw) return;
  const TColor labelBrush = c->Brush()->Color();
  TRect label = CaptionRect(index);
  const String caption = item->Caption();
  if (fViewStyle == vsIcon) {
    // The image centred at the top, the caption below it on up to two lines.
    if (fLargeImages && item->ImageIndex() >= 0 && item->ImageIndex() < fLargeImages->Count())
      fLargeImages->Draw(c, cell.Left + (cell.Width() - fLargeImages->Width()) / 2, cell.Top + 3, item->ImageIndex(),
                         Enabled());
    TRect text(label.Left + 2, label.Top, label.Right - 2, label.Bottom);
    // In a cell of 76 the text has 68 pixels. A caption of 40 gets a label from 16 to 60, centred
    // with 2 pixels to spare at each side; one of 100 is held to 68 and given two lines.
    const Integer width = std::min(text.Width(), c->TextWidth(caption));
    label = TRect(cell.Left + (cell.Width() - width) / 2 - 2, label.Top, cell.Left + (cell.Width() + width) / 2 + 2,
                  std::min(label.Bottom, label.Top + (width < c->TextWidth(caption) ? 2 : 1) * c->TextHeight(u"Wy") + 2));
    // PaintCells has already filled the background, so the label is filled just when its colour
    // differs by selection or by the handler.
    if (selected || labelBrush != Color()) {
      c->Brush()->SetColor(labelBrush);
      c->FillRect(label);
    }
    c->Brush()->SetStyle(bsClear);
    String shown = caption;
    c->TextRect(text, shown, {tfCenter, tfWordBreak, tfEndEllipsis, tfNoPrefix, tfTop});
  } else {
    // The small image at the left, the caption beside it on one line.
    if (fSmallImages && item->ImageIndex() >= 0 && item->ImageIndex() < fSmallImages->Count())
      fSmallImages->Draw(c, cell.Left + kCellMargin / 2, cell.Top + (cell.Height() - fSmallImages->Height()) / 2,
                         item->ImageIndex(), Enabled());
    // The highlight ends shortly after the caption, or at the cell's edge if the caption is
    // longer.
    label.Right = std::min(label.Right, label.Left + c->TextWidth(caption) + kCellMargin);
    if (selected || labelBrush != Color()) {
      c->Brush()->SetColor(labelBrush);
      c->FillRect(label);
    }
    c->Brush()->SetStyle(bsClear);
    TRect text(label.Left + kCellMargin / 2, label.Top, label.Right, label.Bottom);
    String shown = caption;
    c->TextRect(text, shown, {tfSingleLine, tfVerticalCenter, tfEndEllipsis, tfNoPrefix, tfLeft});
  }
  if (index == fFocused && Focused()) {
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(labelBrush);
    c->DrawFocusRect(label);
  }
}

// Ties each window message to its method, on top of the handlers of TCustomControl. Until this has
// run, the WM and CM methods named here are not reached through the list view's table.
void TCustomListView::RegisterMessages() {
  RegisterMessageHandlers<TCustomListView, TCustomControl>()
      .Handler(WM_TIMER, &TCustomListView::WMTimer)
      .Handler(WM_CANCELMODE, &TCustomListView::WMCancelMode)
      .Handler(WM_GETDLGCODE, &TCustomListView::WMGetDlgCode)
      .Handler(CM_MOUSEWHEEL, &TCustomListView::CMMouseWheel)
      .Handler(CM_FONTCHANGED, &TCustomListView::CMFontChanged);
}

// Must run before list views are used, since it registers the message handlers. It also publishes
// ReadOnly, with false as its default, and registers TListView by class.
void InitializeVclListView() {
  TCustomListView::RegisterMessages();
  rtl::RegisterPublishedClass<TCustomListView, TCustomControl>()
      .Property(u"ReadOnly", &TCustomListView::ReadOnly, &TCustomListView::SetReadOnly)
      .Default(false);
  RegisterClass(TListView::StaticClass());
}

// Takes back the three registrations made by InitializeVclListView.
void FinalizeVclListView() {
  UnRegisterClass(TListView::StaticClass());
  UnregisterMessageHandlers(typeid(TCustomListView));
  rtl::UnregisterPublishedClass(typeid(TCustomListView));
}

}  // namespace vcl
