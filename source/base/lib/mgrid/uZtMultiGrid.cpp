// The multi grid: the bookmark list of the selected rows, the grid's model,
// properties and geometry, painting, editing, commands and navigation, data
// binding, selection, the clipboard and bulk delete.
//
// Index of this file (each section opens with "// [SECTION]"):
//   TZtBookmarkList
//   TZtMultiGrid: creation
//   Model
//   Properties
//   Geometry
//   Painting
//   Editing
//   Commands and navigation
//   Data binding
//   Selection
//   Clipboard
//   Delete
//   Registration
#include "base/lib/mgrid/uZtMultiGrid.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <typeinfo>
#include <unordered_set>

#include "base/lib/Core/uCoreFunc.h"
#include "base/lib/Core/iBusinessKeysTyped.h"
#include "base/lib/Core/iDataSet.h"
#include "base/lib/Core/iOperations.h"
#include "base/lib/Core/uDataCol.h"
#include "base/lib/Core/uMixFunc.h"
#include "adopted/zal/rx/RxMemDS.h"
#include "base/lib/cmpl/iGridFindDialog.h"
#include "base/lib/cmpl/uDataSet.h"
#include "base/lib/cmpl/uNotPositionedRowsDataSet.h"
#include "base/lib/cmpl/uObjectDataSet.h"
#include "base/lib/cmpl/uZtGridCommon.h"
#include "base/lib/cmpl/uZtRollService.h"
#include "base/lib/mgrid/uZtInplaceEdit.h"
#include "platform/db/DbHeldFilterAnswers.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlLists.h"
#include "platform/rtl/RtlLocale.h"
#include "zt/zrl/iZRLGuids.h"
#include "platform/rtl/RtlStringList.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/classes/ClassesMessages.h"
#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclClipboard.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclMenus.h"
#include "platform/vcl/VclMessages.h"
#include "platform/vcl/VclShortCuts.h"
#include "platform/vcl/VclWindows.h"
#include "zt/zcl/uHelperTControl.h"
#include "zt/zcl/uZCLDBGrid.h"
#include "zt/zcl/uWaitWin.h"
#include "zt/zrl/uError.h"
#include "zt/zrl/uFunc.h"

namespace zt::mg {

using vcl::TBookmark;

namespace {

constexpr char16_t SZtMgDeleteResultCaption[] = u"Upozornenie";

// The items of a data collection, in its order.
std::vector<TZtDataItem*> ZtMgItems(const IPtr<IZtList<TZtDataItem*>>& list) {
  // A collection without a list gives an empty vector, so callers loop over the result with no
  // null test of their own. The pointers are copied out once, which makes the result a snapshot:
  // an item added to the collection during the loop is not met.
  std::vector<TZtDataItem*> out;
  if (!list) return out;
  const Integer n = list->GetCount();
  out.reserve(size_t(n));
  for (Integer i = 0; i < n; ++i) out.push_back(list->GetItem(i));
  return out;
}

// Where columns past any screen's width stand.
constexpr Integer ZtMgFarLeft = 1 << 24;

}  // namespace

// What a new grid starts with. Neither goMultiSelect nor goAlwaysShowEditor is in the set, so rows
// cannot be marked and the editor comes up only when edit mode is entered, until SetOptions adds
// them.
TZtMultiGridOptions ZtMultiGridDefaultOptions() {
  return {goHeaders, goGap,       goFixRowLines, goFixColLines, goRowLines,
          goColLines, goAllowDelete, goAllowInsert, goAllowAppend, goAllowEdit};
}

// [SECTION] TZtBookmarkList

TDataSet* TZtBookmarkList::DataSet() const {
  // Read through the grid's link at each call instead of being kept, so the list follows a change
  // of data source by itself. The answer is null while no source is set, and the methods below
  // test for that before they compare or walk.
  vcl::TDataSource* s = fGrid->DataLink()->DataSource();
  return s ? s->DataSet() : nullptr;
}

// An empty list returns before the repaint, so callers may clear as often as they like. Invalidate
// also brings the info panel's count of marked rows up to date.
void TZtBookmarkList::Clear() {
  if (fList.empty()) return;
  fList.clear();
  fGrid->Invalidate();
}

// Hands the marks over by moving them out; the list is empty before the repaint is asked for.
// Loaded uses this to keep the dropped marks for a refused read, where Clear would lose them.
std::vector<TBookmark> TZtBookmarkList::TakeItems() {
  std::vector<TBookmark> items = std::exchange(fList, {});
  if (!items.empty()) fGrid->Invalidate();
  return items;
}

// Needs the list sorted as the data set's CompareBookmarks orders it, which is why marks go in
// only at the place found here or by a sorted merge. The index is set in both outcomes: the mark's
// own place when found, else the place where inserting it keeps the order.
bool TZtBookmarkList::Find(const TBookmark& item, Integer& index) {
  // A plain binary search: callers pass temporaries, so a cache keyed by
  // the bookmark's address could answer for another bookmark.
  TDataSet* ds = DataSet();
  Integer low = 0, high = Count() - 1;
  bool found = false;
  while (low <= high) {
    const Integer mid = (low + high) / 2;
    const Integer c = ds ? ds->CompareBookmarks(fList[size_t(mid)], item) : 0;
    if (c < 0) {
      low = mid + 1;
    } else {
      // Equality ends the loop as well: high drops below mid and low is set to mid. With the marks
      // A, C, E, a search for C takes mid 1 and stops with index 1; a search for D goes low = 2,
      // then high = 1, and leaves index 2, the place between C and E.
      high = mid - 1;
      if (c == 0) {
        found = true;
        low = mid;
      }
    }
  }
  index = low;
  return found;
}

Integer TZtBookmarkList::IndexOf(const TBookmark& item) {
  Integer i = -1;
  return Find(item, i) ? i : -1;
}

// The index may equal the count, which appends. Nothing here checks the order of the list, so the
// caller has to pass the place Find gave for this very bookmark; a mark put elsewhere would hide
// others from the binary search.
void TZtBookmarkList::InsertBookmarkAt(Integer index, const TBookmark& item) {
  if (index < 0 || index > Count()) throw rtl::EListError(rtl::Format(u"List index out of bounds (%d)", {index}));
  fList.insert(fList.begin() + index, item);
}

void TZtBookmarkList::DeleteBookmarkAt(Integer index) {
  if (index < 0 || index >= Count()) throw rtl::EListError(rtl::Format(u"List index out of bounds (%d)", {index}));
  fList.erase(fList.begin() + index);
}

// An empty bookmark (no record to name) and one already marked are passed over, so the list holds
// no duplicates. There is no repaint here; MoveSelection, which adds and removes marks step by
// step, repaints the grid itself.
void TZtBookmarkList::AddItem(const TBookmark& item) {
  if (item.empty()) return;
  Integer i = 0;
  if (!Find(item, i)) InsertBookmarkAt(i, item);
}

void TZtBookmarkList::DeleteItem(const TBookmark& item) {
  if (item.empty()) return;
  Integer i = 0;
  if (Find(item, i)) DeleteBookmarkAt(i);
}

// Prepares a batch for the std set algorithms, which need both inputs sorted under the same
// comparison. Duplicates go too: in a symmetric difference a bookmark named twice would otherwise
// leave a mark behind that should have been toggled off.
void TZtBookmarkList::SortByDataSet(std::vector<TBookmark>& items) {
  TDataSet* ds = DataSet();
  std::erase_if(items, [](const TBookmark& b) { return b.empty(); });
  if (!ds) return;
  std::sort(items.begin(), items.end(), [ds](const TBookmark& a, const TBookmark& b) { return ds->CompareBookmarks(a, b) < 0; });
  items.erase(std::unique(items.begin(), items.end(),
                          [ds](const TBookmark& a, const TBookmark& b) { return ds->CompareBookmarks(a, b) == 0; }),
              items.end());
}

// The common body of adding, removing and inverting a batch: sort the batch once, then walk both
// sorted lists side by side. With the marks 1, 3 and the batch 3, 4, the union gives 1, 3, 4, the
// difference 1 and the symmetric difference 1, 4. The result is built beside the list and moved in
// at the end, so a comparison that throws leaves the old marks. Without a data set there is no
// order to merge by and the list stays as it is.
template <class TMerge>
void TZtBookmarkList::MergeItems(std::vector<TBookmark> items, TMerge merge) {
  TDataSet* ds = DataSet();
  if (!ds) return;
  SortByDataSet(items);
  std::vector<TBookmark> merged;
  merged.reserve(fList.size() + items.size());
  merge(fList.begin(), fList.end(), items.begin(), items.end(), std::back_inserter(merged),
        [ds](const TBookmark& a, const TBookmark& b) { return ds->CompareBookmarks(a, b) < 0; });
  fList = std::move(merged);
}

// The algorithm is wrapped in a generic lambda because the name of an overloaded function template
// cannot be passed as an argument by itself. The arguments are the two ranges, the output iterator
// and the comparison, in the order the std algorithms take them.
void TZtBookmarkList::AddItems(std::vector<TBookmark> items) {
  MergeItems(std::move(items), [](auto... args) { std::set_union(args...); });
}

void TZtBookmarkList::DeleteItems(std::vector<TBookmark> items) {
  MergeItems(std::move(items), [](auto... args) { std::set_difference(args...); });
}

void TZtBookmarkList::InvertItems(std::vector<TBookmark> items) {
  MergeItems(std::move(items), [](auto... args) { std::set_symmetric_difference(args...); });
}

// The flags belong to the list positions at the time they were set, so the list must not change
// between flagging and this call. The marks kept close up in their old order, which keeps the list
// sorted: a, b, c, d with b and d flagged becomes a, c. A position past the end of the flags is
// kept.
void TZtBookmarkList::KeepUnflagged(const std::vector<char>& gone) {
  size_t kept = 0;
  for (size_t i = 0; i < fList.size(); ++i) {
    if (i < gone.size() && gone[i]) continue;
    if (kept != i) fList[kept] = std::move(fList[i]);
    ++kept;
  }
  fList.resize(kept);
}

// Marks are matched by their bytes and not by CompareBookmarks, so the records they name need not
// exist any more. That fits DoDelete, whose bookmarks are copies of this list's own entries and
// are dropped after their records have been deleted.
void TZtBookmarkList::DropItems(const std::vector<TBookmark>& items) {
  if (items.empty() || fList.empty()) return;
  // The set holds views into the bookmarks of `items`, not copies, so that vector must stay
  // unchanged while the set is in use. Hashing makes the cost grow with the two lengths added, not
  // multiplied.
  std::unordered_set<std::string_view> bytes;
  bytes.reserve(items.size());
  const auto view = [](const TBookmark& b) {
    return std::string_view(reinterpret_cast<const char*>(b.data()), b.size());
  };
  for (const TBookmark& b : items)
    if (!b.empty()) bytes.insert(view(b));
  std::vector<char> gone(fList.size());
  bool any = false;
  for (size_t i = 0; i < fList.size(); ++i)
    if (bytes.count(view(fList[i])) != 0) gone[i] = any = true;
  if (any) KeepUnflagged(gone);
}

// One search serves both branches: its index is the mark's place when found and the sorted
// insertion place when not.
void TZtBookmarkList::InvertItem(const TBookmark& item) {
  if (item.empty()) return;
  Integer i = 0;
  if (Find(item, i))
    DeleteBookmarkAt(i);
  else
    InsertBookmarkAt(i, item);
}

// A closed link is an error here, while a missing data set only gives an empty bookmark. The
// grid's IsCurrentRowSelected therefore tests the link before it asks for the current row.
TBookmark TZtBookmarkList::CurrentRowBookmark() {
  if (!fLinkActive) throw ZtError::Create(5401, u"Dataset is closed", esSerious);
  TDataSet* ds = DataSet();
  return ds ? ds->GetBookmark() : TBookmark();
}

bool TZtBookmarkList::CurrentRowSelected() {
  const TBookmark b = CurrentRowBookmark();
  if (b.empty()) return false;
  Integer i = 0;
  return Find(b, i);
}

// Nothing is changed or repainted when the row already has the wanted state. Otherwise the index
// left by Find is right for either step, and only the current row is drawn again.
void TZtBookmarkList::SetCurrentRowSelected(bool value) {
  const TBookmark b = CurrentRowBookmark();
  if (b.empty()) return;
  Integer i = 0;
  if (Find(b, i) == value) return;
  if (value)
    InsertBookmarkAt(i, b);
  else
    DeleteBookmarkAt(i);
  fGrid->RepaintCurrentRow();
}

// Drops the marks whose records no longer exist and tells whether there were any. Unlike
// SetLinkActive it keeps the marks that still name a record, so it suits a data set that was
// reread and not closed.
bool TZtBookmarkList::Refresh() {
  TDataSet* ds = DataSet();
  if (!ds) return false;
  bool removed = false;
  // The marks that went leave the list in one pass, also when a test fails
  // midway (those found by then go).
  std::vector<char> gone(fList.size());
  try {
    // A pending edit is settled first, as the bookmarks are tested against the stored records. The
    // tests may shift the data set's cursor, hence the UpdateCursorPos on both ways out, which
    // sets it back on the active record.
    ds->CheckBrowseMode();
    for (Integer i = Count() - 1; i >= 0; --i)
      if (!ds->BookmarkValid(fList[size_t(i)])) gone[size_t(i)] = removed = true;
  } catch (...) {
    // The flags are applied even while an error is on its way out, so marks already found dead do
    // not stay in the list; the marks not yet tested remain.
    if (removed) KeepUnflagged(gone);
    ds->UpdateCursorPos();
    if (removed) fGrid->Invalidate();
    throw;
  }
  if (removed) KeepUnflagged(gone);
  ds->UpdateCursorPos();
  if (removed) fGrid->Invalidate();
  return removed;
}

void TZtBookmarkList::Delete() {
  TDataSet* ds = DataSet();
  if (!ds) return;
  // Nothing the filter reads changes while the rows go.
  const vcl::THeldFilterAnswers held(ds);
  TZtGridDisabledControls off(ds);
  // The marks of the records deleted leave the list at the end, in one
  // pass; a delete that fails keeps its record's mark and those after it.
  // The records go from the first mark on, as the grid's delete takes them:
  // a filtered table's records found hidden before them are passed over
  // while the answers are held, where a walk from the last mark found the
  // hidden records behind it again at every delete.
  std::vector<char> gone(fList.size());
  try {
    // The flag is set only after Delete returns, so a record that refuses to go leaves its mark
    // unflagged. The list itself is not touched inside the loop, which keeps the index and the
    // flags in step.
    for (Integer i = 0; i < Count(); ++i) {
      ds->GotoBookmark(fList[size_t(i)]);
      ds->Delete();
      gone[size_t(i)] = true;
    }
  } catch (...) {
    KeepUnflagged(gone);
    throw;
  }
  KeepUnflagged(gone);
}

// Marks belong to one opening of the data set, so opening and closing both drop them. The early
// return matters: UpdateRowCount runs ActiveChanged after a mere resize, with the link as active
// as before, and the marks have to survive that.
void TZtBookmarkList::SetLinkActive(bool value) {
  if (value == fLinkActive) return;
  Clear();
  fLinkActive = value;
}

// [SECTION] TZtMultiGrid: creation

TZtMultiGrid::TZtMultiGrid(vcl::TComponent* owner) : vcl::TCustomControl(owner) {
  fCanEditModify = true;
  fRowHeight = DefaultTextHeight();
  fGapSize = 12;
  fGridLink = std::make_unique<TZtGridLink>();
  // The link reports data events straight to the grid, so it gets the grid before any data source
  // can be set.
  fGridLink->SetGrid(this);
  fOptions = ZtMultiGridDefaultOptions();
  fActiveRows = std::make_unique<TZtActiveRows>(this);
  // The rows start one text line high; the first CalcLayoutGeometry outside loading replaces this
  // with the height of the tallest layout.
  fActiveRows->SetHeight(DefaultTextHeight());
  SetControlStyle(ControlStyle() + vcl::TControlStyle{vcl::csCaptureMouse, vcl::csClickEvents, vcl::csSetCaption,
                                                 vcl::csOpaque, vcl::csDoubleClicks, vcl::csNeedsBorderPaint});
  SetBounds(Left(), Top(), 100, 100);
  SetParentColor(false);
  SetColor(vcl::clWindow);
  SetTabStop(true);
  fImageChangeLink = std::make_unique<vcl::TChangeLink>();
  fImageChangeLink->SetOnChange(rtl::MethodOf<&TZtMultiGrid::ImageListChange>(this));
  fBookmarks = std::make_unique<TZtBookmarkList>(this);
  fVisibleLinePopupMenu = new TZtPopupMenu(this);
  fDeleteAutoConfirmation = std::make_unique<TZtAutoConfirmationMaster>(true);
  // Taken once per grid and given back once in the destructor; the two calls have to stay paired.
  ZtAcquireGridIndicators();
  // Even without columns this makes layout 0, so a grid built in code has a layout from the start.
  // CanEdit asks for at least one, and ActiveLayout falls back to 0.
  UpdateLayouts();
}

TZtMultiGrid::~TZtMultiGrid() {
  // Marked first: freeing the columns rebuilds no layouts and tells no
  // listener.
  vcl::TCustomControl::Destroying();
  // Columns set aside have no parent component, so ClearColums would not reach them and they are
  // freed here. The loop runs over a copy, and each column's back pointer is cleared first so that
  // a dying column no longer refers to this grid.
  for (TZtMultiGridCustomColumn* c : fHiddenColumns.ToVector()) {
    c->fAsideGrid = nullptr;
    rtl::FreeObject(c);
  }
  fHiddenColumns.Clear();
  if (fInfoGridPanel) fInfoGridPanel->RemoveFreeNotification(this);
  fInfoGridPanel = nullptr;
  if (fImages) fImages->UnRegisterChanges(fImageChangeLink.get());
  // The sinks are plain pointers that the grid does not own; dropping the list here frees none of
  // them.
  fSinks.clear();
  ReleaseRowBitmaps();
  ClearColums();
  ClearLayouts();
  // The grid is taken off the link before the source is, so that what the link notices on losing
  // its source finds no half-destroyed grid to report to.
  fGridLink->SetGrid(nullptr);
  fGridLink->SetDataSource(nullptr);
  ZtReleaseGridIndicators();
}

// Settles what had to wait while the stream was read: the field names, the marks, the layouts and
// the edit mode. UpdateLayouts and CalcLayoutGeometry return at once while the grid is loading, so
// this is where the columns read get their places.
void TZtMultiGrid::Loaded() {
  vcl::TCustomControl::Loaded();
  // Its columns read with it name fields of the data source it was left
  // with, or the read is refused before the grid acts on what it read.
  for (TZtMultiGridCustomColumn* c : fColumns)
    if (c->ComponentState().Contains(vcl::csLoading)) c->CheckReadField();
  // The pending flag is cleared as it is tested, so one read is settled once. A different source
  // means the marks name foreign rows and they go; the same source means the change was undone,
  // and the marks that left with the link are put back.
  if (std::exchange(fMarksSourcePending, false)) {
    if (DataSource() != fMarksSource) {
      fBookmarks->Clear();
    } else if (fBookmarks->Count() == 0 && !fMarksAside.empty() && fGridLink->Active()) {
      // Back on the source they were made in (a refused read).
      fBookmarks->AddItems(std::move(fMarksAside));
    }
    UpdateInfoGridPanel();
  }
  fMarksSource = nullptr;
  fMarksAside.clear();
  // The option is looked at again because it may have been switched back on later in the same
  // read, in which case the marks stay.
  if (std::exchange(fSelectionDropPending, false) && !fOptions.Contains(goMultiSelect)) {
    // A component read after this one can still refuse the read: the marks
    // wait beside it (moved, not copied) for the refusal to put them back,
    // and go with it when the read goes through.
    std::vector<vcl::TBookmark> dropped = fBookmarks->TakeItems();
    // The place beside the grid is held by a weak pointer and lives only as long as the function
    // KeepReadState returned. If that function is gone, or already keeps marks from an earlier
    // drop, the marks taken here end with this block.
    if (const auto aside = fDroppedMarks.lock(); aside && aside->empty()) *aside = std::move(dropped);
    UpdateInfoGridPanel();
  }
  UpdateLayouts();
  SetEditMode(fOptions.Contains(goAlwaysShowEditor));
  InvalidateEditor();
  if (fOptions.Contains(goAlwaysShowEditor)) SetEditMode(true);
  // Taken after layouts and edit mode are settled, so the text describes the grid as it was
  // designed, before a person changes anything. At design time there is no such starting point to
  // keep.
  if (!ComponentState().Contains(vcl::csDesigning)) fDefaultSetting = ZtMultiGridSettingToText(this);
}

// Gives back a function that restores what a refused read disturbed: the selected column, the edit
// mode and the marks dropped with multi-select. The column is held as a plain pointer, so it must
// still exist when the function is called. Asking for SelectedColumn here may itself choose a
// column, as that getter fills in a missing choice.
std::function<void()> TZtMultiGrid::KeepReadState() {
  auto dropped = std::make_shared<std::vector<vcl::TBookmark>>();
  fDroppedMarks = dropped;
  return [this, column = SelectedColumn(), editing = fEditMode, dropped] {
    // Each part comes back only if the grid can take it now: the column has to be visible and in
    // the active layout, edit mode needs a grid that is not read-only, and the marks need
    // multi-select and an empty list.
    if (column && SelectedColumn() != column && column->Visible())
      if (const TZtColumnList* layout = GetLayouts(ActiveLayout()); layout && layout->IndexOf(column) >= 0)
        SetSelectedColumn(column);
    if (editing && !fEditMode && !fReadOnly) SetEditMode(true);
    // The marks the read dropped, back with multi-select.
    if (!dropped->empty() && fBookmarks->Count() == 0 && fOptions.Contains(goMultiSelect)) {
      fBookmarks->AddItems(std::move(*dropped));
      UpdateInfoGridPanel();
    }
  };
}

// The data source, the info panel and the image list are plain pointers to components with lives
// of their own. Each is let go here when its component is freed; for the images that goes through
// SetImages, which also takes the change link off the list while the list is still there.
void TZtMultiGrid::Notification(vcl::TComponent* component, vcl::TOperation operation) {
  vcl::TCustomControl::Notification(component, operation);
  if (operation != vcl::opRemove) return;
  if (DataSource() && component == DataSource()) SetDataSource(nullptr);
  if (component == fInfoGridPanel) fInfoGridPanel = nullptr;
  if (component == fImages) SetImages(nullptr);
}

// [SECTION] Model

IPtr<TZtMultiGrid::IZtColumnComparer> TZtMultiGrid::TZtColumnComparer::New() {
  return rtl::NewObject<TZtColumnComparer>();
}

Integer TZtMultiGrid::TZtColumnComparer::CompareColumns(const TZtMultiGridCustomColumn* left,
                                                        const TZtMultiGridCustomColumn* right) {
  if (left->Layout() != right->Layout()) return left->Layout() < right->Layout() ? -1 : 1;
  if (left->Line() != right->Line()) return left->Line() < right->Line() ? -1 : 1;
  if (left->Order() != right->Order()) return left->Order() < right->Order() ? -1 : 1;
  return 0;
}

// The map remembers where in the vector the column stands, counting the holes left by removals. A
// column already present is refused by the map before the vector is touched, so the two cannot
// drift apart.
bool TZtMultiGrid::TZtColumnList::Add(TZtMultiGridCustomColumn* column) {
  if (!fPositions.emplace(column, fItems.size()).second) return false;
  fItems.push_back(column);
  return true;
}

// Leaves a null in the vector instead of closing the gap, so the positions of the other columns
// stay valid and a removal costs no shifting. Holes at the end are popped at once.
bool TZtMultiGrid::TZtColumnList::Remove(const TZtMultiGridCustomColumn* column) {
  const auto it = fPositions.find(column);
  if (it == fPositions.end()) return false;
  fItems[it->second] = nullptr;
  fPositions.erase(it);
  ++fHoles;
  while (!fItems.empty() && !fItems.back()) {
    fItems.pop_back();
    --fHoles;
  }
  // Rewriting waits until more than 16 holes make up more than half of the vector. With 40
  // entries, 20 holes are left alone (40 is not above 40) and the 21st starts the compaction (42
  // is).
  if (fHoles > 16 && fHoles * 2 > fItems.size()) Compact();
  return true;
}

Integer TZtMultiGrid::TZtColumnList::IndexOf(const TZtMultiGridCustomColumn* column) const {
  if (!Contains(column)) return -1;
  // The stored position counts the holes before it, so they are closed before it is given out as
  // an index. A column that is not in the list answers -1 without that work.
  Compact();
  return Integer(fPositions.find(column)->second);
}

TZtMultiGridCustomColumn* TZtMultiGrid::TZtColumnList::operator[](size_t index) const {
  if (index >= size()) throw rtl::EListError(rtl::Format(rtl::SListIndexError, {Integer(index)}));
  Compact();
  return fItems[index];
}

// Closes the holes first, so a loop meets no null. A loop that detaches or adds columns must run
// over ToVector instead, since either changes the vector under the iterators.
TZtMultiGrid::TZtColumnList::const_iterator TZtMultiGrid::TZtColumnList::begin() const {
  Compact();
  return fItems.begin();
}

TZtMultiGrid::TZtColumnList::const_iterator TZtMultiGrid::TZtColumnList::end() const {
  Compact();
  return fItems.end();
}

void TZtMultiGrid::TZtColumnList::Clear() {
  fItems.clear();
  fPositions.clear();
  fHoles = 0;
}

// The sort moves the pointers only, so the map is rewritten afterwards; until then IndexOf and
// Remove would act on the old places.
void TZtMultiGrid::TZtColumnList::Sort() {
  Compact();
  std::stable_sort(fItems.begin(), fItems.end(), [](const TZtMultiGridCustomColumn* a, const TZtMultiGridCustomColumn* b) {
    return TZtColumnComparer::CompareColumns(a, b) < 0;
  });
  for (size_t i = 0; i < fItems.size(); ++i) fPositions[fItems[i]] = i;
}

std::vector<TZtMultiGridCustomColumn*> TZtMultiGrid::TZtColumnList::ToVector() const {
  Compact();
  return fItems;
}

// Closing the holes changes the representation but not the contents, so readers that are const may
// do it. With A, null, C the last one moves to place 1, its map entry is corrected and the vector
// shrinks to two.
void TZtMultiGrid::TZtColumnList::Compact() const {
  if (fHoles == 0) return;
  size_t to = 0;
  for (size_t i = 0; i < fItems.size(); ++i) {
    if (!fItems[i]) continue;
    if (to != i) {
      fItems[to] = fItems[i];
      fPositions[fItems[to]] = to;
    }
    ++to;
  }
  fItems.resize(to);
  fHoles = 0;
}

// Only the call that brings the count to zero lays the columns out, so nested pairs cost one
// layout pass. An EndLayout without its BeginLayout takes the count to -1, which is set back to 0
// without laying anything out.
void TZtMultiGrid::EndLayout() {
  if (--fLayoutSupressCount == 0) UpdateLayouts();
  if (fLayoutSupressCount < 0) fLayoutSupressCount = 0;
}

void TZtMultiGrid::AttachColumn(TZtMultiGridCustomColumn* column) {
  if (!column) throw EMultiGrid(u"Assertion failure");
  fColumns.Add(column);
  // Between BeginLayout and EndLayout the layouts are made once, at the end.
  if (fLayoutSupressCount == 0) UpdateLayouts();
}

// Each remembered pointer to the column is cleared before anything is laid out, as the column may
// be on its way to being freed. If its border was just being dragged, the drag ends too.
void TZtMultiGrid::DetachColumn(TZtMultiGridCustomColumn* column) {
  if (!column) throw EMultiGrid(u"Assertion failure");
  if (fLastSelectedColumn == column) fLastSelectedColumn = nullptr;
  if (fSelectedColumn == column) fSelectedColumn = nullptr;
  if (fEditTextColumn == column) fEditTextColumn = nullptr;
  if (fSizingColumn == column) {
    fSizingColumn = nullptr;
    fGridState = gsNormal;
  }
  fColumns.Remove(column);
  TakeBack(column);
  // The layouts are cleaned by hand because the rebuild below may not run now: it is skipped
  // between BeginLayout and EndLayout and while the grid is loading, and the old lists would keep
  // the pointer until then.
  for (TZtColumnList& l : fLayouts) l.Remove(column);
  if (fLayoutSupressCount == 0) UpdateLayouts();
}

void TZtMultiGrid::ColumnChanged(TZtMultiGridCustomColumn*) {
  // Between BeginLayout and EndLayout the layouts are made once, at the
  // end, however many columns change.
  if (!Loading() && fLayoutSupressCount == 0) UpdateLayouts();
}

// A column is either a child of the grid or set aside, depending on whether its line is the one
// shown; with no visible line chosen every column is a child. When it has to be set aside its
// parent is dropped first: DetachColumn takes a column off the aside list, so the other order
// would undo the setting aside.
void TZtMultiGrid::AddColumn(TZtMultiGridCustomColumn* column) {
  if (fVisibleLine < 0 || column->Line() == fVisibleLine) {
    TakeBack(column);
    column->SetParentComponent(this);
  } else if (column->AsideGrid() != this) {
    column->SetParentComponent(nullptr);
    SetAside(column);
  }
}

// Makes room, then adds. With orders 0, 1, 2 on the line and a new column of order 1, the old ones
// become 0, 2, 3. When an order cannot move up IncrementOrders throws and the column is not added.
void TZtMultiGrid::InsertColumn(TZtMultiGridCustomColumn* column) {
  IncrementOrders(column->Layout(), column->Line(), column->Order());
  AddColumn(column);
}

void TZtMultiGrid::IncrementOrders(Integer layout, Integer line, Integer from) {
  const TZtColumnList* l = GetLayouts(layout);
  if (!l) return;
  // A copy, because SetOrder can have the grid rebuild its layouts, which frees the list `l`
  // points to in the middle of the loop.
  const TColumnList copy = l->ToVector();
  // All move or none: an order that would pass the highest is refused
  // before any moves.
  for (TZtMultiGridCustomColumn* c : copy)
    if (c->Line() == line && c->Order() >= from && c->Order() >= ZtMultiGridMaxPlace)
      throw rtl::EPropertyError(rtl::SInvalidPropertyValue);
  // From the highest order down, so that no two columns of the line share an order between two
  // steps, when the layouts may be sorted again.
  for (auto it = copy.rbegin(); it != copy.rend(); ++it)
    if ((*it)->Line() == line && (*it)->Order() >= from) (*it)->SetOrder((*it)->Order() + 1);
}

// Being in this list and having the back pointer set belong together: TakeBack clears the pointer
// only for a column that was in the list.
void TZtMultiGrid::SetAside(TZtMultiGridCustomColumn* column) {
  fHiddenColumns.Add(column);
  column->fAsideGrid = this;
}

void TZtMultiGrid::TakeBack(TZtMultiGridCustomColumn* column) {
  if (fHiddenColumns.Remove(column)) column->fAsideGrid = nullptr;
}

void TZtMultiGrid::RemoveColumn(TZtMultiGridCustomColumn* column) {
  TakeBack(column);
  column->SetParentComponent(nullptr);
}

void TZtMultiGrid::ClearColums() {
  fLastSelectedColumn = nullptr;
  fSelectedColumn = nullptr;
  // The layouts are made once, when every column has gone (or when a
  // column's destruction fails, for those still there).
  ++fLayoutSupressCount;
  try {
    // From the back, where removing an entry only pops it and leaves no hole.
    while (!fColumns.empty()) {
      TZtMultiGridCustomColumn* c = fColumns.back();
      rtl::FreeObject(c);
      // A column that did not leave by itself is taken off here.
      fColumns.Remove(c);
    }
  } catch (...) {
    // The count is taken back by hand on both ways out, and is kept from going below zero in case
    // something called while the columns went changed it.
    fLayoutSupressCount = std::max(0, fLayoutSupressCount - 1);
    if (!IsDestroying() && fLayoutSupressCount == 0) UpdateLayouts();
    throw;
  }
  fLayoutSupressCount = std::max(0, fLayoutSupressCount - 1);
  if (!IsDestroying() && fLayoutSupressCount == 0) UpdateLayouts();
}

// All the columns given end up on the same line with the same order. A width of 3 or less means
// the width is left alone. Each setter may lay the grid out again; a caller moving many columns
// can put the call between BeginLayout and EndLayout.
void TZtMultiGrid::RelocateColumns(const TColumnList& columns, Integer newLine, Integer newOrder, Integer newWidth,
                                   bool newReadOnly, bool newElastic) {
  for (TZtMultiGridCustomColumn* c : columns) {
    c->SetLine(newLine);
    c->SetOrder(newOrder);
    c->SetElastic(newElastic);
    if (newWidth > 3) c->SetWidth(newWidth);
    c->SetReadOnly(newReadOnly);
  }
}

// Looks only among the grid's child columns, so while one line is shown a column of another line
// is not found.
TZtMultiGridCustomColumn* TZtMultiGrid::ColumnByName(StringView name) const {
  for (TZtMultiGridCustomColumn* c : fColumns)
    if (c->Name() == name) return c;
  return nullptr;
}

// The pointer leads into the vector that UpdateLayouts clears and fills again. Use it at once and
// do not keep it over anything that can change a column; an index outside the layouts gives null.
const TZtMultiGrid::TZtColumnList* TZtMultiGrid::GetLayouts(Integer index) const {
  if (index < 0 || index >= LayoutCount()) return nullptr;
  return &fLayouts[size_t(index)];
}

void TZtMultiGrid::AddSink(TZtGridEventCustomSink* sink) { fSinks.push_back(sink); }

void TZtMultiGrid::RemoveSink(TZtGridEventCustomSink* sink) {
  fSinks.erase(std::remove(fSinks.begin(), fSinks.end(), sink), fSinks.end());
}

// Reports only what the event handler says, and false without a handler. The column's own
// read-only flag is not looked at here.
bool TZtMultiGrid::IsColumnReadOnly(TZtMultiGridCustomColumn* column) {
  if (!column) throw EMultiGridNilColumn(SZtMultiGridNilColumn);
  bool ro = false;
  if (OnGetColumnReadOnly) OnGetColumnReadOnly(column, ro);
  return ro;
}

// The event comes while the old layouts can still be read; its counterpart OnLayoutsChanged
// follows in UpdateLayouts once the new ones stand. Both column choices are dropped, since the
// columns may not appear in what is built next.
void TZtMultiGrid::ClearLayouts() {
  if (OnLayoutsChange) OnLayoutsChange(this);
  fLayouts.clear();
  fSelectedColumn = nullptr;
  fLastSelectedColumn = nullptr;
}

// The one place where layouts are made: columns are sorted, dealt out to their layouts, given
// their positions, and then the listeners are told and the grid repainted. While the grid loads or
// is being destroyed it does nothing; Loaded runs it later.
void TZtMultiGrid::UpdateLayouts() {
  if (Loading() || IsDestroying()) return;
  // The cell being edited stays selected when its column is still shown
  // (a column resized, the visible line switched): the editor comes back
  // over it, with what was typed into it.
  TZtMultiGridCustomColumn* selected = fEditMode ? fSelectedColumn : nullptr;
  fColumns.Sort();
  ClearLayouts();
  fActiveRows->Refresh();
  // Layout 0 exists even when no column names it. Lower numbers that are skipped become empty
  // layouts, so columns in layout 2 alone give three layouts of which two are empty; a negative
  // layout number counts as 0.
  fLayouts.emplace_back();
  for (TZtMultiGridCustomColumn* c : fColumns) {
    const Integer l = std::max<Integer>(c->Layout(), 0);
    while (LayoutCount() <= l) fLayouts.emplace_back();
    fLayouts[size_t(l)].Add(c);
  }
  if (selected && selected->Visible() && !selected->ReadOnly())
    if (const TZtColumnList* layout = GetLayouts(ActiveLayout()))
      if (const Integer at = layout->IndexOf(selected); at >= 0) {
        // The index is looked up again, as the sort may have moved the column within its layout.
        // This has to come before the geometry pass, whose closing ShowEditor puts the editor over
        // the selected column.
        fInplaceCol = at;
        fSelectedColumn = fLastSelectedColumn = selected;
      }
  CalcLayoutGeometry();
  if (OnLayoutsChanged) OnLayoutsChanged(this);
  // The listeners are called from a copy of the list, so one may add or remove sinks from inside
  // its call.
  for (TZtGridEventCustomSink* s : TZtSinkList(fSinks)) s->ColumnLayoutChanged();
  RepaintGrid();
}

Integer TZtMultiGrid::MaxLine() const {
  Integer m = -1;
  for (TZtMultiGridCustomColumn* c : fColumns) m = std::max(m, c->Line());
  for (TZtMultiGridCustomColumn* c : fHiddenColumns) m = std::max(m, c->Line());
  return m;
}

// A negative value shows whole rows; any other shows the columns of that line alone, by moving the
// rest out of the grid into the aside list. Columns are never freed here, so switching back finds
// them with all their settings.
void TZtMultiGrid::SetVisibleLine(Integer value) {
  if (value == fVisibleLine) return;
  // What was typed is written before its cell may go out of sight (a text
  // the field refuses keeps the line as it is).
  if (TypedIntoColumn()) UpdateData();
  // Row counting is held off while columns come and go, because a new count has the rows read
  // again and edit mode left. It is done once, after the switch.
  fEnableCalculateRowCount = false;
  try {
    BeginLayout();
    // Both loops run over copies, since each step moves a column from one list to the other.
    for (TZtMultiGridCustomColumn* c : fHiddenColumns.ToVector())
      if (value < 0 || c->Line() == value) {
        TakeBack(c);
        c->SetParentComponent(this);
      }
    if (value >= 0)
      for (TZtMultiGridCustomColumn* c : fColumns.ToVector())
        if (c->Line() != value) {
          // The parent goes first and the aside list second: leaving the grid takes a column off
          // that list.
          c->SetParentComponent(nullptr);
          SetAside(c);
        }
    fVisibleLine = value;
    // Counted down by hand instead of through EndLayout, which would lay the columns out at once.
    // The row count and the current row are settled first and the layouts follow at the end.
    fLayoutSupressCount = std::max(0, fLayoutSupressCount - 1);
  } catch (...) {
    fLayoutSupressCount = std::max(0, fLayoutSupressCount - 1);
    fEnableCalculateRowCount = true;
    if (fLayoutSupressCount == 0) UpdateLayouts();
    throw;
  }
  fEnableCalculateRowCount = true;
  UpdateRowCount();
  UpdateActive();
  UpdateLayouts();
}

void TZtMultiGrid::VisibleLineClick(rtl::TObject* sender) {
  if (auto* item = dynamic_cast<vcl::TMenuItem*>(sender)) SetVisibleLine(Integer(item->Tag()) - 1);
}

// The items are made anew each time, as columns and their lines can change between two openings.
// They share a group and are radio items, and the one for the present state is checked.
void TZtMultiGrid::PopupVisibleLineMenu(Integer x, Integer y) {
  vcl::TMenuItem* items = fVisibleLinePopupMenu->Items();
  items->Clear();
  auto add = [&](const String& caption, Integer tag) {
    auto* it = new vcl::TMenuItem(fVisibleLinePopupMenu);
    it->SetCaption(caption);
    it->SetTag(tag);
    it->SetRadioItem(true);
    it->SetGroupIndex(1);
    it->SetChecked(tag - 1 == fVisibleLine || (tag == 0 && fVisibleLine < 0));
    it->OnClick = rtl::MethodOf<&TZtMultiGrid::VisibleLineClick>(this);
    items->Add(it);
  };
  const Integer maxLine = MaxLine();
  if (maxLine > 0)
    for (Integer l = 0; l <= maxLine; ++l) add(rtl::Format(SZtMultiGridLinePart, {l + 1}), l + 1);
  add(SZtMultiGridWholeRow, 0);
  const vcl::TPoint p = ClientToScreen(vcl::TPoint(x, y));
  fVisibleLinePopupMenu->Popup(p.X, p.Y);
}

// [SECTION] Properties

void TZtMultiGrid::SetOptions(TZtMultiGridOptions value) {
  TZtMultiGridOptions changed;
  // The options are compared one by one up to the last one named here, so this bound has to be the
  // highest option of the enumeration.
  for (Integer b = 0; b <= Integer(goClearHighlightRowOnLostFocus); ++b) {
    const auto o = TZtMultiGridOption(b);
    if (value.Contains(o) != fOptions.Contains(o)) changed.Include(o);
  }
  if (changed.Empty()) return;
  fOptions = value;
  // A change of an option outside this set is only stored and takes effect when the code that
  // reads it runs next. Those inside need marks, geometry, rows or the editor brought in line at
  // once.
  const TZtMultiGridOptions visual{goHeaders, goGap, goFixRowLines, goFixColLines, goRowLines,
                                   goColLines, goAlwaysShowEditor, goAlwaysShowSelection, goMultiSelect};
  bool any = false;
  for (Integer b = 0; b <= Integer(goClearHighlightRowOnLostFocus); ++b)
    if (changed.Contains(TZtMultiGridOption(b)) && visual.Contains(TZtMultiGridOption(b))) any = true;
  if (any) {
    // The selection goes when the rows can no longer be marked; while a
    // stream is read only once the read is through (Loaded), so that a
    // refused stream, which puts the options back, leaves the person's
    // marks as they were.
    if (changed.Contains(goMultiSelect)) {
      // Taken back first, so a stream that switches multi-select off and then on again leaves the
      // marks alone.
      fSelectionDropPending = false;
      if (!value.Contains(goMultiSelect)) {
        if (Loading())
          fSelectionDropPending = true;
        else
          fBookmarks->Clear();
      }
    }
    // Geometry comes before the row count, because the gap and the lines decide the row's height
    // and the count divides by it.
    if (changed.Contains(goGap) || changed.Contains(goRowLines) || changed.Contains(goColLines)) CalcLayoutGeometry();
    if (changed.Contains(goHeaders) || changed.Contains(goRowLines)) UpdateRowCount();
    if (changed.Contains(goHeaders) && DataSource()) DataSetChanged();
    if (changed.Contains(goAlwaysShowEditor)) {
      // An editor that is already open is closed even when the option is being switched on, so the
      // edit mode starts fresh; the last line of the method then opens it again. When the mode is
      // already right, that last call changes nothing.
      if (!value.Contains(goAlwaysShowEditor) || fEditMode)
        LeaveEditMode();
      else
        SetEditMode(true);
      InvalidateEditor();
    }
    RepaintGrid();
  }
  if (changed.Contains(goAlwaysShowEditor) && value.Contains(goAlwaysShowEditor) && !Loading()) SetEditMode(true);
}

void TZtMultiGrid::SetReadOnly(bool value) {
  if (value == fReadOnly) return;
  // Set before the edit mode is touched: CanEdit reads this flag, so on becoming writable the
  // editor could not open with the old value still in place.
  fReadOnly = value;
  if (value)
    SetEditMode(false);
  else if (fOptions.Contains(goAlwaysShowEditor))
    SetEditMode(true);
  RepaintGrid();
}

void TZtMultiGrid::SetGapSize(Integer value) {
  // As wide as a cell at most: the sums of the layout stay in range.
  if (value < 0 || value > ZtMultiGridMaxExtent) throw rtl::EPropertyError(rtl::SInvalidPropertyValue);
  if (value == fGapSize) return;
  fGapSize = value;
  CalcLayoutGeometry();
  RepaintGrid();
}

void TZtMultiGrid::SetDefaultLayout(Integer value) {
  // A layout a column can name.
  if (value < 0 || value > ZtMultiGridMaxPlace) throw rtl::EPropertyError(rtl::SInvalidPropertyValue);
  if (value == fDefaultLayout) return;
  fDefaultLayout = value;
  RepaintGrid();
}

void TZtMultiGrid::SetDataSource(vcl::TDataSource* value) {
  if (value == DataSource()) return;
  // A source whose data set lacks a column's field is refused before
  // anything changes ("Field 'X' not found"); a column being read is
  // looked up once it is read.
  if (vcl::TDataSet* ds = value ? value->DataSet() : nullptr; ds && ds->Active())
    for (TZtMultiGridCustomColumn* c : fColumns)
      if (!c->FieldName().empty() && !c->ComponentState().Contains(vcl::csLoading)) ds->FieldByName(c->FieldName());
  // The marks name rows of the source they were made in. While a stream
  // is read they go once it is read and the grid shows another source: a
  // refused read leaves them.
  if (!ComponentState().Contains(vcl::csLoading)) {
    fBookmarks->Clear();
  } else if (!fMarksSourcePending) {
    // Only the first change of source during a read is remembered. A stream that sets the source
    // twice is still judged against the one the marks were made in.
    fMarksSourcePending = true;
    fMarksSource = DataSource();
    // The link lets go of them as it leaves the old source.
    fMarksAside = fBookmarks->Items();
  }
  fGridLink->SetDataSource(value);
  // Has the source tell the grid when it is freed; Notification then sets the source to null.
  if (value) value->FreeNotification(this);
  // The columns look up their fields again in the new source, and the greatest text widths
  // measured from the old data start over.
  for (TZtMultiGridCustomColumn* c : fColumns) c->BindDataLink();
  ClearMaxTextWidths();
}

void TZtMultiGrid::SetImages(vcl::TCustomImageList* value) {
  // The old list loses the change link before the pointer moves on; otherwise the grid would go on
  // being told of changes in images it no longer shows.
  if (fImages) fImages->UnRegisterChanges(fImageChangeLink.get());
  fImages = value;
  if (fImages) {
    fImages->RegisterChanges(fImageChangeLink.get());
    fImages->FreeNotification(this);
  }
  RepaintGrid();
}

void TZtMultiGrid::SetImageFieldName(StringView value) {
  if (value == fImageFieldName) return;
  fImageFieldName = String(value);
  RepaintGrid();
}

void TZtMultiGrid::SetDataRowCount(Integer value) {
  if (value == fDataRowCount) return;
  fDataRowCount = value;
  // One more than the data rows, for the title row. With 5 data rows the count is 6 and the data
  // rows are 0 to 4, which is why other methods test a data row against Count() - 1.
  fActiveRows->SetCount(value + 1);
  Invalidate();
}

// Kept between the height of one text line and the greatest extent a cell may have. A different
// height changes how many rows fit, so the row count follows, and with it the buffer of the link.
void TZtMultiGrid::SetRowHeight(Integer value) {
  if (value == fRowHeight) return;
  // A row taller than any screen is drawn cut: its bitmap stays bounded.
  fRowHeight = std::clamp(value, DefaultTextHeight(), ZtMultiGridMaxExtent);
  fActiveRows->SetHeight(fRowHeight);
  UpdateRowCount();
}

Integer TZtMultiGrid::RowWidth() {
  // The client width leaves out the border and the scroll bar but needs a window, which a control
  // without a parent form cannot have; until then the full width stands in. Both leave out the
  // margins on the two sides.
  if (Parent() && vcl::GetParentForm(this)) return ClientWidth() - EdgeLeft - EdgeRight;
  return Width() - EdgeLeft - EdgeRight;
}

String TZtMultiGrid::InplaceEditText() const { return fInplaceEdit ? fInplaceEdit->Text() : String(); }

void TZtMultiGrid::SetInplaceEditText(StringView value) {
  if (fInplaceEdit) fInplaceEdit->SetText(value);
}

// Rows may have different layouts, so the answer is that of the row the editor stands in, or of
// the current row when no editor row is set. A row outside the list gives layout 0.
Integer TZtMultiGrid::ActiveLayout() {
  const Integer row = fInplaceRow < 0 ? fRowIndex : fInplaceRow;
  if (row < 0 || row >= fActiveRows->Count()) return 0;
  return fActiveRows->GetRows(row)->Layout();
}

void TZtMultiGrid::SetBounds(Integer left, Integer top, Integer width, Integer height) {
  const Integer oldW = Width(), oldH = Height();
  vcl::TCustomControl::SetBounds(left, top, width, height);
  // Without a parent there is nothing to measure against; SetParent does the same work once there
  // is one.
  if (!Parent() || !fActiveRows) return;
  // Height and width are handled apart: a new height changes the number of rows, a new width the
  // elastic columns and the size of the row bitmaps.
  if (height != oldH) UpdateRowCount();
  if (width != oldW) {
    CalcLayoutGeometry();
    fActiveRows->SetWidth(Width());
    Invalidate();
  }
}

void TZtMultiGrid::SetParent(vcl::TWinControl* parent) {
  vcl::TCustomControl::SetParent(parent);
  if (!parent || !fActiveRows) return;
  UpdateRowCount();
  fActiveRows->SetWidth(Width());
  CalcLayoutGeometry();
  if (fOptions.Contains(goAlwaysShowEditor)) {
    // SetEditMode does nothing when the mode is already on, so an edit mode kept from before is
    // entered again directly, which shows the editor under the new parent.
    if (fEditMode)
      EnterEditMode();
    else
      SetEditMode(true);
  }
}

void TZtMultiGrid::CreateParams(vcl::TCreateParams& params) {
  vcl::TCustomControl::CreateParams(params);
  // Keeps the grid's painting out of the area of its child windows, so the in-place editor is not
  // drawn over. Without the two redraw styles a resize does not invalidate the whole window;
  // SetBounds and the WM_SIZE case ask for what has to be drawn.
  params.Style |= vcl::WS_CLIPCHILDREN;
  params.WindowClassStyle &= ~(vcl::CS_HREDRAW | vcl::CS_VREDRAW);
  // A single border is the sunken client edge of the platform's controls.
  if (fBorderStyle == vcl::bsSingle) {
    params.Style &= ~vcl::WS_BORDER;
    params.ExStyle |= vcl::WS_EX_CLIENTEDGE;
  }
}

void TZtMultiGrid::CreateWnd() {
  vcl::TCustomControl::CreateWnd();
  // The columns' heights follow the font once the window exists.
  CalcLayoutGeometry();
  UpdateScrollBar();
}

void TZtMultiGrid::DestroyWnd() {
  ReleaseRowBitmaps();
  vcl::TCustomControl::DestroyWnd();
}

// [SECTION] Geometry

Integer TZtMultiGrid::FontRowHeight() {
  // Measured once and kept, with 0 meaning not measured yet. A bitmap of one pixel lends its
  // canvas for it, so the height is known before the grid has a window.
  if (fDefaultTextHeightByFont == 0) {
    vcl::TBitmap measure(1, 1);
    measure.Canvas()->Font()->Assign(Font());
    fDefaultTextHeightByFont = measure.Canvas()->TextHeight(u"W") + 4;
  }
  return fDefaultTextHeightByFont;
}

// With row lines each row above adds one pixel. At a height of 20, row 3 spans 63 to 83, its line
// lies on pixel row 83 and row 4 starts at 84. The index is that of the screen row, where the
// title counts as row 0 when headers are shown.
TRect TZtMultiGrid::GetRowRect(Integer screenRow) {
  const Integer top = screenRow * fRowHeight + (fOptions.Contains(goRowLines) ? screenRow : 0);
  return TRect(EdgeLeft, top, EdgeLeft + RowWidth(), top + fRowHeight);
}

// The part of a row right of the gap and the image. Columns store their left edge relative to this
// point, so cell rectangles are made by adding it.
TRect TZtMultiGrid::GetCellsRect(Integer screenRow) {
  TRect r = GetRowRect(screenRow);
  r.Left += GapSize();
  if (ImagesShown()) r.Left += fImages->Width() + 3;
  return r;
}

// Gives each column its place: the height of a line is that of its tallest visible column, lines
// are stacked, and columns stand side by side within a line. The row height is the greatest over
// the layouts, since all rows share one height whatever layout they use.
void TZtMultiGrid::CalcLayoutGeometry() {
  if (Loading()) return;
  const bool rowLines = fOptions.Contains(goRowLines), colLines = fOptions.Contains(goColLines);
  const Integer besideCells = GapSize() + (ImagesShown() ? fImages->Width() + 3 : 0);
  Integer rowHeight = 0;
  // The visible columns of each line of a layout, in the layout's order:
  // every column is looked at a fixed number of times, however many share
  // a line.
  std::vector<std::vector<TZtMultiGridCustomColumn*>> lines;
  std::vector<Integer> heights;
  for (const TZtColumnList& layout : fLayouts) {
    Integer lastLine = 0;
    for (TZtMultiGridCustomColumn* c : layout) lastLine = std::max(lastLine, c->Line());
    lines.assign(size_t(lastLine + 1), {});
    heights.assign(size_t(lastLine + 1), 0);
    for (TZtMultiGridCustomColumn* c : layout)
      if (c->Visible() && c->Line() >= 0) {
        lines[size_t(c->Line())].push_back(c);
        heights[size_t(c->Line())] = std::max(heights[size_t(c->Line())], c->Height());
      }
    Integer h = 0;
    // Two lines of 20 pixels make 41 with row lines, as the separator between them takes a pixel,
    // and 40 without.
    for (Integer i = 0; i <= lastLine; ++i) h += heights[size_t(i)] + (rowLines && i > 0 ? 1 : 0);
    rowHeight = std::max(rowHeight, h);
    Integer top = 0;
    for (Integer line = 0; line <= lastLine; ++line) {
      // The first elastic column of the line takes what the others leave;
      // a further one loses the flag quietly (telling the grid would lay
      // the layouts out again in the middle of this pass).
      TZtMultiGridCustomColumn* elastic = nullptr;
      rtl::Int64 fixed = 0;
      for (TZtMultiGridCustomColumn* c : lines[size_t(line)]) {
        if (c->Elastic()) {
          if (!elastic) {
            elastic = c;
            // The elastic column has a separator of its own to leave room for, though its width is
            // not added to the fixed part.
            if (colLines) ++fixed;
            continue;
          }
          c->DropElastic();
        }
        fixed += c->Width() + (colLines ? 1 : 0);
      }
      if (elastic)
        elastic->StoreWidth(Integer(std::clamp<rtl::Int64>(RowWidth() - fixed - besideCells, 3, ZtMultiGridMaxExtent)));
      // Columns past any screen's width all stand at the same far place,
      // where sums with their widths stay within range.
      rtl::Int64 left = 0;
      for (TZtMultiGridCustomColumn* c : lines[size_t(line)]) {
        c->SetTop(top);
        c->SetLeft(Integer(std::min<rtl::Int64>(left, ZtMgFarLeft)));
        left += c->Width() + (colLines ? 1 : 0);
      }
      top += heights[size_t(line)] + (rowLines && heights[size_t(line)] > 0 ? 1 : 0);
    }
  }
  if (rowHeight < 1) rowHeight = DefaultTextHeight();
  // The editor is placed last, when both the columns' positions and the row height are final. The
  // new height may lead to a new row count and to the rows being read again.
  SetRowHeight(rowHeight);
  ShowEditor();
}

// [SECTION] Painting

void TZtMultiGrid::InvalidateRow(Integer screenRow) {
  if (!HandleAllocated()) return;
  TRect r = GetRowRect(screenRow);
  r.Left = 0;
  r.Right = ClientWidth();
  // One pixel more above and below, because the frame of the current row and the separator lines
  // are drawn just outside the row's own rectangle.
  r.Inflate(0, 1);
  vcl::InvalidateRect(Handle(), &r, false);
  // The title goes with it, as it shows the selected column highlighted and takes its layout from
  // the current row.
  if (fOptions.Contains(goHeaders)) {
    TRect h = GetRowRect(0);
    h.Left = 0;
    h.Right = ClientWidth();
    vcl::InvalidateRect(Handle(), &h, false);
  }
}

void TZtMultiGrid::InvalidateDataRow(Integer row) {
  // The last entry of the row list is the title's and is not reached by a data row number. A row
  // without an entry still has its screen area invalidated.
  if (row >= 0 && row < fActiveRows->Count() - 1) fActiveRows->GetRows(row)->SetDirty(true);
  InvalidateRow(ScreenRowOf(row));
}

void TZtMultiGrid::RepaintSelectedRows() {
  if (!MultiSelect() || !fGridLink->Active() || fGridLink->DataSet()->IsEmpty()) return;
  for (Integer i = 0; i < fDataRowCount; ++i)
    if (IsRowSelected(i)) InvalidateDataRow(i);
}

// Refresh makes the kept row bitmaps be drawn anew. Invalidate alone would let Paint copy the ones
// that are not dirty, which is enough after a move but shows old contents after a change of data
// or colours.
void TZtMultiGrid::RepaintGrid() {
  fActiveRows->Refresh();
  Invalidate();
}

void TZtMultiGrid::Invalidate() {
  // The panel is updated with each request to repaint, so code that changes rows or marks and then
  // invalidates needs no call of its own for the panel.
  vcl::TCustomControl::Invalidate();
  UpdateInfoGridPanel();
}

void TZtMultiGrid::ReleaseRowBitmaps() {
  fActiveRows->ReleaseWorkDC();
  fActiveRows->Clear();
}

void TZtMultiGrid::ClearMaxTextWidths() {
  // Auto-sized columns start again from their caption's width, so a column does not shrink below
  // its title. For the others 0 means there is no measured width, and Paint leaves them alone.
  for (TZtMultiGridCustomColumn* c : fColumns)
    c->SetMaxTextWidth(c->AutoSize() ? ZtPaddedTextWidth(this, c->Caption()) : 0);
}

bool TZtMultiGrid::IsCurrentRowSelected() {
  // These tests come first because asking the bookmark list about the current row throws while the
  // link is closed; with no marks at all no bookmark has to be fetched.
  if (!MultiSelect() || !fGridLink->Active() || !fGridLink->DataSet() || fBookmarks->Count() == 0) return false;
  return fBookmarks->CurrentRowSelected();
}

bool TZtMultiGrid::IsRowSelected(Integer row) {
  if (!fGridLink->Active()) return false;
  if (row >= fGridLink->RecordCount()) return false;
  const Integer saved = fGridLink->ActiveRecord();
  // The link is pointed at the row for a moment, so that the bookmark read is that row's, and is
  // put back on both ways out. If it stayed there, the grid would take the wrong record for the
  // current one.
  fGridLink->SetActiveRecord(row);
  bool r = false;
  try {
    r = IsCurrentRowSelected();
  } catch (...) {
    fGridLink->SetActiveRecord(saved);
    throw;
  }
  fGridLink->SetActiveRecord(saved);
  return r;
}

void TZtMultiGrid::GetRowColors(Integer row, bool header, bool forcedRO, bool isGap, TColor& brush, TColor& pen,
                                TColor& font) {
  const bool selected = MultiSelect() && fGridLink->Active() && !fGridLink->DataSet()->IsEmpty() && IsRowSelected(row);
  TZtMultiGridColors::GetColorsForRow(fReadOnly, IsGridFocused(), row == fRowIndex, selected, forcedRO, isGap, brush, pen,
                                      font);
  // The title keeps the pen and font worked out for the row and replaces only the background.
  if (header) brush = TZtMultiGridColors::GetBackgroundColor();
}

void TZtMultiGrid::PaintDataCell(vcl::TCanvas* canvas, TZtMultiGridCustomColumn* column, Integer row,
                                 const TRect& rect, bool selected, bool current) {
  TColor brush, pen, font;
  GetRowColors(row, false, column->ReadOnly(), false, brush, pen, font);
  canvas->Brush()->SetColor(brush);
  canvas->Pen()->SetColor(pen);
  canvas->Font()->SetColor(font);
  TRect fill = rect;
  // One pixel wider than the cell, to cover the place of the column line; otherwise a strip of the
  // row's colour would show beside a cell that has a colour of its own.
  fill.Right += 1;
  if (OnGetBackgroundCellColor) {
    TColor c = brush;
    OnGetBackgroundCellColor(this, column, row, selected, current, c);
    canvas->Brush()->SetColor(c);
  }
  canvas->FillRect(fill);
  // Asked after the fill, so this colour does not go into it but is the brush in force when
  // TextRect draws the text. The handler is given the colour chosen so far as its starting value.
  if (OnGetBackgroundColor) {
    TColor c = canvas->Brush()->Color();
    OnGetBackgroundColor(this, column, row, selected, current, c);
    canvas->Brush()->SetColor(c);
  }
  vcl::TFont* f = canvas->Font();
  if (OnGetCellFontProps) OnGetCellFontProps(this, column, f);
  vcl::TAlignment alignment = vcl::taLeftJustify;
  bool use = false;
  if (OnGetCellAlignment) OnGetCellAlignment(this, column, alignment, use);
  // A handler that sets `use` decides; failing that, a column with a field uses its own alignment.
  // With neither, the text starts 2 pixels from the left edge.
  if (!use && column->Field()) {
    alignment = column->Alignment();
    use = true;
  }
  String text;
  try {
    text = column->DisplayText();
  } catch (const rtl::Exception&) {
    // An error while the text is made is shown in the cell itself, so one bad value does not stop
    // the rest of the grid from being painted.
    text = SZtMultiGridCellError;
  }
  Integer x = 2;
  const Integer tw = canvas->TextWidth(text), sp = canvas->TextWidth(u" ");
  if (use) {
    if (alignment == vcl::taLeftJustify)
      x = sp;
    else if (alignment == vcl::taRightJustify)
      x = rect.Width() - tw - sp;
    else
      x = (rect.Width() - tw) / 2;
  }
  const Integer y = (rect.Height() - canvas->TextHeight(u"W")) / 2;
  canvas->TextRect(rect, rect.Left + x, rect.Top + y, text);
  // The canvas goes on to the next cell, so a style set by the font handler is taken back here;
  // the colour is set afresh for each cell anyway.
  canvas->Font()->SetStyle(Font()->Style());
}

void TZtMultiGrid::PaintTitleCell(vcl::TCanvas* canvas, TZtMultiGridCustomColumn* column, bool, const TRect& rect) {
  const String caption = column ? column->Caption() : String();
  TRect r = rect;
  if (fOptions.Contains(goFixColLines) && fOptions.Contains(goColLines)) r.Right += 1;
  if (!fOptions.Contains(goRowLines)) r.Bottom -= 1;
  // The title of the column being edited is highlighted, and only in edit mode: outside it no
  // column counts as selected for the person.
  const bool selected = fEditMode && column && column == fSelectedColumn;
  if (TZtMultiGridColors::CustomStyle()) {
    canvas->Brush()->SetColor(TZtMultiGridColors::GetBackgroundColor());
    canvas->Font()->SetColor(TZtMultiGridColors::GetHeaderFontColor(IsGridFocused(), selected));
  } else {
    canvas->Brush()->SetColor(selected ? vcl::clHighlight : vcl::clBtnFace);
    canvas->Font()->SetColor(selected ? vcl::clHighlightText : vcl::clWindowText);
  }
  canvas->FillRect(r);
  canvas->Pen()->SetColor(TZtMultiGridColors::GetColorForHorizontalLineRow(false));
  if (fOptions.Contains(goFixRowLines)) {
    canvas->MoveTo(r.Left, r.Bottom - 1);
    canvas->LineTo(r.Right, r.Bottom - 1);
  }
  if (fOptions.Contains(goFixColLines)) {
    canvas->MoveTo(r.Right - 1, r.Top);
    canvas->LineTo(r.Right - 1, r.Bottom);
  }
  const Integer y = (rect.Height() - canvas->TextHeight(u"W")) / 2;
  TRect clip = r;
  clip.Right -= 1;
  clip.Bottom -= 1;
  // The text is drawn without a background of its own so that it leaves the fill and the lines
  // alone. The solid brush comes back afterwards, since later fills on this canvas depend on it.
  canvas->Brush()->SetStyle(vcl::bsClear);
  canvas->TextRect(clip, r.Left + canvas->TextWidth(u" "), r.Top + y, caption);
  canvas->Brush()->SetStyle(vcl::bsSolid);
}

// Made once in Paint and handed to each row, so one repaint uses the same two image lists
// throughout.
struct TZtMultiGrid::TIndicatorImages {
  TZCLGridListImages Marks{u"GridIndicators"};
  TZCLGridListImages LineToggle{u"GridsImages2020"};
};

// True means the indicator is done, also when there is nothing to show. False means a picture was
// wanted but could not be drawn, and PaintIndicator goes on with its own glyphs. A data row below
// 0 stands for the title.
bool TZtMultiGrid::PaintStyledIndicator(vcl::TCanvas* c, const TRect& r, Integer dataRow,
                                        const TIndicatorImages& images) {
  if (dataRow < 0) {
    // The visible-line toggle: whole rows (0) or one line (1), a 16-pixel
    // square centred left of the cells.
    if (MaxLine() <= 0) return true;
    const TRect square(0, r.Top, EdgeLeft + GapSize(), r.Bottom);
    return images.LineToggle.Draw(c, fVisibleLine < 0 ? 0 : 1, square);
  }
  if (!fGridLink->Active()) return true;
  const bool current = dataRow == fRowIndex;
  const bool selected = MultiSelect() && IsRowSelected(dataRow);
  const bool focused = IsGridFocused();
  Integer index = -1;
  // A record being inserted wins over its mark; a marked row has different pictures for current
  // and not current. Each case has one picture with the focus and one without: a marked current
  // row takes 0 with it and 2 without. A current row that is not marked shows none.
  if (current && fGridLink->DataSet()->State() == vcl::dsInsert)
    index = focused ? 5 : 7;
  else if (selected && current)
    index = focused ? 0 : 2;
  else if (selected)
    index = focused ? 1 : 3;
  return index < 0 || images.Marks.Draw(c, index, r);
}

void TZtMultiGrid::PaintIndicator(vcl::TCanvas* c, Integer screenRow, Integer dataRow,
                                  const TIndicatorImages& images) {
  TRect r = GetRowRect(screenRow);
  r.Right = r.Left + GapSize();
  c->Brush()->SetColor(TZtMultiGridColors::CustomStyle() ? TZtMultiGridColors::GetBackgroundColor() : vcl::clBtnFace);
  c->FillRect(r);
  // Under a custom style the pictures come from the registered image lists
  // (the glyphs below stand in when a list is missing).
  if (TZtMultiGridColors::CustomStyle() && PaintStyledIndicator(c, r, dataRow, images)) return;
  c->Pen()->SetColor(TZtMultiGridColors::GetColorForHorizontalLineRow(true));
  c->MoveTo(r.Right - 1, r.Top);
  c->LineTo(r.Right - 1, r.Bottom);
  if (dataRow < 0) {
    // The visible-line toggle: two chevrons, pointing up while whole rows
    // show (a press shows one line) and down while one line shows.
    if (MaxLine() <= 0) return;
    const bool up = fVisibleLine < 0;
    const Integer cx = r.Left + r.Width() / 2 - 1 + (vcl::TStyleManager::Enabled() ? 0 : 2);
    c->Pen()->SetColor(vcl::clBlack);
    c->Pen()->SetWidth(2);
    for (const Integer top : {r.Top + 2, r.Top + 6}) {
      // Each chevron is three points: for the first one pointing up the tip is at Top + 2 and the
      // ends at Top + 5, for pointing down the other way round. The second lies 4 pixels lower.
      const Integer tip = up ? top : top + 3, ends = up ? top + 3 : top;
      c->MoveTo(cx - 3, ends);
      c->LineTo(cx, tip);
      c->LineTo(cx + 3, ends);
    }
    c->Pen()->SetWidth(1);
    return;
  }
  if (!fGridLink->Active()) return;
  const bool current = dataRow == fRowIndex;
  const bool selected = MultiSelect() && IsRowSelected(dataRow);
  const vcl::TDataSetState state = fGridLink->DataSet()->State();
  Integer glyph = -1;
  // Inserting comes before editing, and both before the plain arrow, so the mark of a row is not
  // seen on the glyph while its record is being changed. Rows that are neither current nor marked
  // keep -1 and show no glyph.
  if (current && state == vcl::dsInsert)
    glyph = giInsert;
  else if (current && state == vcl::dsEdit)
    glyph = giEdit;
  else if (current)
    glyph = selected ? giMultiArrow : giArrow;
  else if (selected)
    glyph = giMultiDot;
  vcl::TCustomImageList* glyphs = ZtGridIndicatorImages();
  if (glyph < 0 || !glyphs) return;
  glyphs->Draw(c, r.Left + (r.Width() - glyphs->Width()) / 2, r.Top + (r.Height() - glyphs->Height()) / 2, glyph,
               true);
}

void TZtMultiGrid::PaintImageCell(vcl::TCanvas* c, Integer screenRow, Integer dataRow) {
  TRect r = GetRowRect(screenRow);
  r.Left += GapSize();
  r.Right = r.Left + fImages->Width() + 3;
  c->Brush()->SetColor(vcl::clBtnFace);
  c->FillRect(r);
  if (dataRow < 0 || dataRow >= fActiveRows->Count() - 1) return;
  // The row's image number counts from 1, and 0 or less means no image. A number past the end
  // shows the last image: 7 with five images gives index 4.
  const Integer n = fActiveRows->GetRows(dataRow)->ImageIndex();
  if (n <= 0 || fImages->Count() == 0) return;
  const Integer index = std::min(n, fImages->Count()) - 1;
  fImages->Draw(c, r.Right - fImages->Width(), r.Top + (r.Height() - fImages->Height()) / 2, index, true);
}

// Draws one row into the bitmap chosen by SetWorkBitmapIndex, from its own top at 0; Paint then
// copies it to the window. Data rows read their text through the link, so the caller must have
// pointed the link at the row's record first.
void TZtMultiGrid::RenderRow(Integer row, bool header, bool current) {
  vcl::TCanvas* c = fActiveRows->Canvas();
  if (!c) return;
  ++fRowsRendered;
  c->Font()->Assign(Font());
  TRect cells(EdgeLeft + GapSize() + (ImagesShown() ? fImages->Width() + 3 : 0), 0, EdgeLeft + RowWidth(), fRowHeight);
  TColor brush, pen, font;
  GetRowColors(row, header, false, false, brush, pen, font);
  c->Brush()->SetStyle(vcl::bsSolid);
  c->Brush()->SetColor(brush);
  c->FillRect(TRect(0, 0, fActiveRows->Width(), fRowHeight));
  Integer layout = 0;
  // For the title Paint passes the current row, so the captions are those of the layout the
  // current row uses and change when the current row has another one.
  if (row >= 0 && row < fActiveRows->Count() - 1) layout = fActiveRows->GetRows(row)->Layout();
  const TZtColumnList* columns = GetLayouts(layout);
  const bool selected = !header && IsRowSelected(row);
  if (columns) {
    bool first = true;
    for (TZtMultiGridCustomColumn* col : *columns) {
      if (!col->Visible()) continue;
      TRect cell(cells.Left + col->Left(), col->Top(), cells.Left + col->Left() + col->Width(), col->Top() + col->Height());
      if (header)
        PaintTitleCell(c, col, first, cell);
      else
        PaintDataCell(c, col, row, cell, selected, current);
      first = false;
    }
  }
  // The lines of a row are parted by a line of their own.
  if (columns && fOptions.Contains(goRowLines)) {
    c->Pen()->SetColor(TZtMultiGridColors::GetColorForHorizontalLineRow(false));
    // Columns of one line share their top, so each height is collected once and gets one
    // separator, drawn on the pixel row just above it. The first line, at top 0, has none.
    std::vector<Integer> tops;
    for (TZtMultiGridCustomColumn* col : *columns)
      if (col->Visible() && col->Top() > 0 && std::find(tops.begin(), tops.end(), col->Top()) == tops.end())
        tops.push_back(col->Top());
    for (Integer top : tops) {
      c->MoveTo(cells.Left, top - 1);
      c->LineTo(cells.Right, top - 1);
    }
  }
  // Only data rows become clean. The title is rendered each time it has to be painted, so it needs
  // no such state.
  if (!header && row >= 0 && row < fActiveRows->Count() - 1) fActiveRows->GetRows(row)->SetDirty(false);
}

void TZtMultiGrid::PaintEdgeLines(vcl::TCanvas* canvas, const TRect& rect, Integer row, bool header) {
  // The separator lines run through the cells only: out in the margins
  // the row's own background closes them.
  TColor brush, pen, font;
  GetRowColors(header ? 0 : row, header, false, false, brush, pen, font);
  canvas->Pen()->SetColor(brush);
  const Integer right = EdgeLeft + RowWidth();
  const auto across = [&](Integer y) {
    canvas->MoveTo(0, y);
    canvas->LineTo(EdgeLeft, y);
    canvas->MoveTo(right, y);
    canvas->LineTo(ClientWidth(), y);
  };
  // A data row closes the line above it and the one below; the title has nothing above it.
  if (!header) across(rect.Top);
  across(rect.Bottom);
}

void TZtMultiGrid::Paint() {
  vcl::TCanvas* canvas = Canvas();
  // Only the part of the window that asks for it: rows beyond it are
  // neither rendered nor copied.
  fPaintRect = canvas->ClipRect();
  const TRect client = ClientRect();
  fPaintRect.Left = std::max(fPaintRect.Left, client.Left);
  fPaintRect.Top = std::max(fPaintRect.Top, client.Top);
  fPaintRect.Right = std::min(fPaintRect.Right, client.Right);
  fPaintRect.Bottom = std::min(fPaintRect.Bottom, client.Bottom);
  // Only what the screen can show of it: a grid sized far past the screen
  // (10,000 pixels square from a stream) renders, and keeps bitmaps for,
  // the rows and the width on the screen; the rest is drawn when it comes
  // into sight (a move exposes it).
  Integer shownRight = client.Right;
  if (HandleAllocated() && vcl::Screen) {
    const TRect desk = vcl::Screen->DesktopRect();
    const TPoint from = ScreenToClient(TPoint(desk.Left, desk.Top));
    const TPoint to = ScreenToClient(TPoint(desk.Right, desk.Bottom));
    fPaintRect.Left = std::max(fPaintRect.Left, from.X);
    fPaintRect.Top = std::max(fPaintRect.Top, from.Y);
    fPaintRect.Right = std::min(fPaintRect.Right, to.X);
    fPaintRect.Bottom = std::min(fPaintRect.Bottom, to.Y);
    // The width the row bitmaps get. A client area of 10,000 pixels starting at the left edge of a
    // desktop 1,920 wide gives 1,920; at least one pixel is kept so that a grid beyond the edge
    // still has valid bitmaps.
    shownRight = std::clamp(to.X, 1, std::max(client.Right, 1));
  }
  const auto askedFor = [&](const TRect& r) {
    TRect common;
    return rtl::IntersectRect(common, r, fPaintRect);
  };
  const auto wholeRow = [&](Integer screenRow) {
    TRect rr = GetRowRect(screenRow);
    rr.Left = 0;
    rr.Right = shownRight;
    return rr;
  };
  const bool active = fGridLink->Active();
  const Integer saved = active ? fGridLink->ActiveRecord() : 0;
  const Integer first = fOptions.Contains(goHeaders) ? 1 : 0;
  fActiveRows->SetWidth(shownRight);
  fActiveRows->SetHeight(fRowHeight);
  fActiveRows->SetCount(fDataRowCount + 1);
  try {
    for (Integer i = 0; i < fDataRowCount; ++i) {
      const TRect rr = wholeRow(i + first);
      if (!askedFor(rr)) continue;
      // The columns read the record the link points at, so it follows the row being drawn. The
      // record found at the start is put back after the loop and in the error branch alike.
      if (active && i < fGridLink->RecordCount()) fGridLink->SetActiveRecord(i);
      fActiveRows->SetWorkBitmapIndex(i);
      const bool current = i == fRowIndex;
      // The current row is rendered at each painting, as its record may be changing; the others
      // only when something marked them dirty. That is what makes scrolling cheap, because rows
      // that stay are merely copied.
      if (current || fActiveRows->GetRows(i)->Dirty()) {
        // The grid keeps at least one data row even for an empty data set. Such a row has no
        // record to read, so it is filled with the plain colour instead of being rendered.
        if (active && i >= fGridLink->RecordCount()) {
          vcl::TCanvas* c = fActiveRows->Canvas();
          c->Brush()->SetColor(ZtNamedColor(u"qcl_InactiveRecordWithoutFocusBack", Color()));
          c->FillRect(TRect(0, 0, fActiveRows->Width(), fRowHeight));
          fActiveRows->GetRows(i)->SetDirty(false);
        } else {
          RenderRow(i, false, current);
        }
      }
      canvas->CopyRect(rr, fActiveRows->Canvas(), TRect(0, 0, rr.Width(), rr.Height()));
      ++fRowsCopied;
    }
  } catch (...) {
    if (active) fGridLink->SetActiveRecord(saved);
    fActiveRows->ReleaseWorkDC();
    throw;
  }
  if (active) fGridLink->SetActiveRecord(saved);
  if (fOptions.Contains(goHeaders) && askedFor(wholeRow(0))) {
    // The index -1 chooses the title's own bitmap. The title is rendered after the link is back on
    // the current record.
    fActiveRows->SetWorkBitmapIndex(-1);
    RenderRow(fRowIndex, true, false);
    const TRect rr = wholeRow(0);
    canvas->CopyRect(rr, fActiveRows->Canvas(), TRect(0, 0, rr.Width(), rr.Height()));
    ++fRowsCopied;
  }
  fActiveRows->ReleaseWorkDC();
  // Margins, gap and image cells straight onto the window.
  const Integer last = fDataRowCount + first;
  const TIndicatorImages indicatorImages;
  for (Integer s = 0; s < last; ++s) {
    TRect rr = GetRowRect(s);
    // Tested with one pixel more on both sides, because a repaint may ask for just the separator
    // line or the frame next to a row.
    if (!askedFor(TRect(0, rr.Top - 1, ClientWidth(), rr.Bottom + 1))) continue;
    const bool isHeader = fOptions.Contains(goHeaders) && s == 0;
    const Integer dataRow = s - first;
    TColor brush, pen, font;
    GetRowColors(isHeader ? fRowIndex : dataRow, isHeader, false, false, brush, pen, font);
    canvas->Brush()->SetColor(brush);
    canvas->FillRect(TRect(0, rr.Top, EdgeLeft, rr.Bottom));
    canvas->FillRect(TRect(EdgeLeft + RowWidth(), rr.Top, ClientWidth(), rr.Bottom));
    if (fOptions.Contains(goGap)) {
      // The indicator is drawn with the link on the current record, while the image cell below
      // needs the row's own record and sets the link back afterwards.
      if (active) fGridLink->SetActiveRecord(saved);
      PaintIndicator(canvas, s, isHeader ? -1 : dataRow, indicatorImages);
    }
    if (ImagesShown()) {
      if (active && !isHeader && dataRow < fGridLink->RecordCount()) fGridLink->SetActiveRecord(dataRow);
      PaintImageCell(canvas, s, isHeader ? -1 : dataRow);
      if (active) fGridLink->SetActiveRecord(saved);
    }
  }
  const TColor line = TZtMultiGridColors::GetColorForHorizontalLineRow(true);
  const bool rowLines = fOptions.Contains(goRowLines);
  // The line under the title row, from the gap to the row's end (inside
  // the title row when the rows have no lines between them).
  if (fOptions.Contains(goHeaders) && (rowLines || fOptions.Contains(goFixRowLines))) {
    const TRect title = GetRowRect(0);
    const Integer y = rowLines ? title.Bottom : title.Bottom - 1;
    canvas->Pen()->SetColor(line);
    canvas->MoveTo(EdgeLeft, y);
    canvas->LineTo(EdgeLeft + RowWidth(), y);
    PaintEdgeLines(canvas, TRect(title.Left, title.Top, title.Right, y), 0, true);
  }
  if (rowLines)
    for (Integer s = first; s < last; ++s) {
      const TRect rr = GetRowRect(s);
      if (!askedFor(TRect(0, rr.Top - 1, ClientWidth(), rr.Bottom + 1))) continue;
      const TRect cells = GetCellsRect(s);
      canvas->Pen()->SetColor(line);
      canvas->MoveTo(vcl::TStyleManager::Enabled() ? EdgeLeft : cells.Left, rr.Bottom);
      canvas->LineTo(EdgeLeft + RowWidth(), rr.Bottom);
      PaintEdgeLines(canvas, TRect(rr.Left, rr.Top - 1, rr.Right, rr.Bottom), s - first, false);
    }
  // Drawn after rows and lines, so nothing covers the frame of the current row. It reaches one
  // pixel beyond the row above and below, which is the strip InvalidateRow includes.
  if (fGridLink->Active()) {
    TRect f = GetRowRect(ScreenRowOf(fRowIndex));
    f.Inflate(0, 1);
    canvas->Brush()->SetStyle(vcl::bsClear);
    canvas->Pen()->SetColor(TZtMultiGridColors::GetFocusedRowFrameColor(IsGridFocused()));
    canvas->RoundRect(f, 2, 2);
    canvas->Brush()->SetStyle(vcl::bsSolid);
  }
  // From the top of the row after the last one: the last row's line lies
  // above it, and nothing else paints that pixel row.
  const Integer below = GetRowRect(last).Top;
  if (below < ClientHeight()) {
    canvas->Brush()->SetColor(ZtNamedColor(u"qcl_InactiveRecordWithoutFocusBack", Color()));
    canvas->FillRect(TRect(0, below, ClientWidth(), ClientHeight()));
  }
  UpdateScrollBar();
  // Widths wait until all is painted: SetWidth can lay the columns out again, which would move
  // them under the loops above. A column whose width already matches is skipped, so the repaint
  // that follows does not ask for another.
  if (!ComponentState().Contains(vcl::csDesigning))
    for (TZtMultiGridCustomColumn* c : fColumns)
      if (c->AutoSize() && c->MaxTextWidth() > 0 && c->Width() != c->MaxTextWidth())
        c->SetWidth(std::min(c->MaxTextWidth(), ZtMultiGridMaxExtent));
}

// [SECTION] Editing

bool TZtMultiGrid::CanEditData() {
  if (!fGridLink->Active() || fReadOnly || !fGridLink->DataSet()->CanModify() ||
      ComponentState().Contains(vcl::csDesigning))
    return false;
  // One writable column is enough; with all columns read-only edit mode would have no cell to put
  // the editor on.
  for (TZtMultiGridCustomColumn* c : fColumns)
    if (!c->ReadOnly()) return true;
  return false;
}

bool TZtMultiGrid::CanEdit() { return LayoutCount() > 0 && fOptions.Contains(goAllowEdit) && CanEditData(); }

// Leaving always goes through, entering only when CanEdit agrees. After asking for edit mode a
// caller therefore has to look at fEditMode before relying on it, as RestoreTypedText does.
void TZtMultiGrid::SetEditMode(bool value) {
  if (value == fEditMode) return;
  if (fEditMode)
    LeaveEditMode();
  else if (CanEdit())
    EnterEditMode();
}

void TZtMultiGrid::EnterEditMode() {
  RepaintCurrentRow();
  // Set before ShowEditor, which returns at once outside edit mode. Whether editing is allowed is
  // not asked here; that is up to the caller.
  fEditMode = true;
  ShowEditor();
}

void TZtMultiGrid::LeaveEditMode() {
  // The order carries the typed text to the field: HideEditor takes it from the editor while the
  // column is still selected, and ResetSelectedColumn writes it and then lets go of the column.
  fEditMode = false;
  HideEditor();
  ResetSelectedColumn(true);
}

// Chooses a column when none is selected, so that callers need not care how the choice was lost.
// It tries the column at the place of the last selected one, then the direction of a wrap, then
// the remembered index, and last the first editable column. The choice is stored and stays until
// ResetSelectedColumn. Null comes back only when the layout has no columns.
TZtMultiGridCustomColumn* TZtMultiGrid::SelectedColumn() {
  if (fInplaceRow < 0) fInplaceRow = fRowIndex;
  if (fSelectedColumn) return fSelectedColumn;
  const TZtColumnList* layout = GetLayouts(ActiveLayout());
  if (!layout || layout->empty()) return nullptr;
  const Integer n = Integer(layout->size());
  Integer index = fInplaceCol;
  Integer wrap = 0;
  if (fLastSelectedColumn) {
    Integer found = -1;
    for (Integer i = 0; i < n; ++i) {
      TZtMultiGridCustomColumn* c = (*layout)[size_t(i)];
      // The same line and order count only if the field matches too, since another layout may have
      // a different field at that place. The search ends at the first column with that place
      // either way.
      if (c->Visible() && c->Order() == fLastSelectedColumn->Order() && c->Line() == fLastSelectedColumn->Line()) {
        if (c->FieldName() == fLastSelectedColumn->FieldName()) found = i;
        break;
      }
    }
    if (found < 0)
      for (Integer i = 0; i < n; ++i) {
        TZtMultiGridCustomColumn* c = (*layout)[size_t(i)];
        // Failing that, the column lying under the old one's left edge: with an old left of 120, a
        // column from 100 with a width of 50 matches, as 100 <= 120 < 150. Moving to a row with
        // another layout so keeps the person about where they were.
        if (c->Visible() && c->Line() == fLastSelectedColumn->Line() && c->Left() <= fLastSelectedColumn->Left() &&
            fLastSelectedColumn->Left() < c->Left() + c->Width()) {
          found = i;
          break;
        }
      }
    index = found < 0 ? 0 : found;
    if (index > 0 && index < n) {
      const Integer f = FindEditableColumn(true, index, wrap);
      // From the place found the search goes right to the first editable column and, when there is
      // none, left from the same place.
      index = wrap == 0 ? f : FindEditableColumn(false, index, wrap);
    } else {
      index = FindEditableColumn(true, 0, wrap);
    }
  } else if (fWrapFlag != 0) {
    const Integer start = fWrapFlag < 0 ? n - 1 : 0;
    index = FindEditableColumn(fWrapFlag > 0, start, wrap);
  } else if (index <= 0 || index >= n) {
    index = FindEditableColumn(true, 0, wrap);
  }
  // When no column can be edited the first one is chosen all the same; ShowEditor then hides the
  // editor over a read-only column.
  if (index < 0 || index >= n) index = 0;
  fInplaceCol = index;
  fSelectedColumn = (*layout)[size_t(index)];
  if (!fLastSelectedColumn) fLastSelectedColumn = fSelectedColumn;
  return fSelectedColumn;
}

void TZtMultiGrid::SetSelectedColumn(TZtMultiGridCustomColumn* value) {
  TZtMultiGridCustomColumn* old = SelectedColumn();
  if (value == old) return;
  // Told before anything changes, so the handler still finds the old cell. ResetSelectedColumn
  // then writes what was typed there, before the new column takes its place.
  if (OnCellChange) OnCellChange(old, value);
  ResetSelectedColumn(true);
  if (const TZtColumnList* layout = GetLayouts(ActiveLayout())) {
    if (const Integer at = layout->IndexOf(value); at >= 0) fInplaceCol = at;
  }
  fSelectedColumn = value;
  fLastSelectedColumn = value;
  ShowEditor();
}

// A column is editable when it is visible, not read-only and has a width. The result 0 has two
// meanings, told apart by `wrap`: 0 for a column found, 1 or -1 for none left in that direction.
// With four columns of which 1 and 2 are editable, forward from 3 gives wrap 1, and backward from
// 3 gives column 2.
Integer TZtMultiGrid::FindEditableColumn(bool forward, Integer from, Integer& wrap) {
  wrap = 0;
  const TZtColumnList* layout = GetLayouts(ActiveLayout());
  if (!layout) return 0;
  const Integer n = Integer(layout->size());
  auto editable = [&](Integer i) {
    TZtMultiGridCustomColumn* c = (*layout)[size_t(i)];
    return c->Visible() && !c->ReadOnly() && c->Width() > 0;
  };
  if (forward) {
    for (Integer i = std::max(from, 0); i < n; ++i)
      if (editable(i)) return i;
    wrap = 1;
  } else {
    for (Integer i = std::min(from, n - 1); i >= 0; --i)
      if (editable(i)) return i;
    wrap = -1;
  }
  return 0;
}

// Puts the editor over the selected cell, or hides it when that cell cannot be edited. It is
// called after nearly every change of row, column or geometry and may be repeated freely; outside
// edit mode it does nothing.
void TZtMultiGrid::ShowEditor() {
  if (!fEditMode || IsDestroying() || Loading()) return;
  fInPlaceEditUpdating = true;
  try {
    if (fInplaceRow < 0) fInplaceRow = fRowIndex;
    TZtMultiGridCustomColumn* col = SelectedColumn();
    if (!col || col->ReadOnly()) {
      if (fInplaceEdit) fInplaceEdit->Hide();
    } else {
      if (!fInplaceEdit) {
        // Made at the first need and then moved from cell to cell. The grid is its owner and its
        // parent window, and the editor needs the grid set before it is first shown.
        fInplaceEdit = new TZtInplaceEdit(this);
        fInplaceEdit->SetGrid(this);
        fInplaceEdit->SetParent(this);
      }
      // The button starts out hidden for each cell, before the column has its say in
      // AfterSetInplaceEdit, so that nothing is left over from the column edited before.
      fInplaceEdit->Button()->SetVisible(false);
      col->AfterSetInplaceEdit();
      const TRect cells = GetCellsRect(ScreenRowOf(fInplaceRow));
      const TRect loc(cells.Left + col->Left(), cells.Top + col->Top(), cells.Left + col->Left() + col->Width(),
                      cells.Top + col->Top() + col->Height());
      // Placed again over the cell typed into, the editor keeps the typed
      // text instead of the stored one.
      const bool keep = TypedIntoColumn() == col;
      const String typed = fEditText;
      fInplaceEdit->Move(loc);
      if (keep && !loc.IsEmpty() && fInplaceEdit->Text() != typed) {
        fInplaceEdit->InitValue(typed);
        fEditText = typed;
        fEditTextModified = true;
        fEditTextColumn = col;
      }
      // A greatest length of -1 is the sign that the text in the cell may not be changed.
      fCanEditModify = fInplaceEdit->MaxLength() != -1;
      if (IsGridFocused()) fInplaceEdit->SelectAll();
    }
  } catch (...) {
    fInPlaceEditUpdating = false;
    throw;
  }
  fInPlaceEditUpdating = false;
}

void TZtMultiGrid::HideEditor() {
  if (!fInplaceEdit) return;
  try {
    // The text has to be taken while the editor still belongs to the selected column. If that
    // fails the editor is hidden nevertheless, and the error goes on to the caller.
    UpdateText();
  } catch (...) {
    fInplaceEdit->Hide();
    throw;
  }
  fInplaceEdit->Hide();
}

void TZtMultiGrid::UpdateText() {
  if (fSelectedColumn && fInplaceEdit) SetEditText(fSelectedColumn, fInplaceEdit->Text());
}

void TZtMultiGrid::SetEditText(TZtMultiGridCustomColumn* column, StringView value) {
  // The column is noted in any case, the modified flag only when the text differs. An editor that
  // was shown and left without a change so writes nothing to the record.
  fEditTextColumn = column;
  if (value != fEditText) {
    fEditText = String(value);
    fEditTextModified = true;
  }
}

bool TZtMultiGrid::RecordBeingEdited() {
  if (!fGridLink->Active()) return false;
  const vcl::TDataSetState st = fGridLink->DataSet()->State();
  return st == vcl::dsEdit || st == vcl::dsInsert;
}

// The column whose typed text is still waiting to be written, or null. The text has to belong to
// the selected column and the record has to be in edit or insert state; otherwise it counts as a
// leftover of another cell or an edit that has ended.
TZtMultiGridCustomColumn* TZtMultiGrid::TypedIntoColumn() {
  if (!fEditTextModified || !fEditTextColumn || fEditTextColumn != fSelectedColumn || !RecordBeingEdited()) return nullptr;
  return fEditTextColumn;
}

void TZtMultiGrid::RestoreTypedText(TZtMultiGridCustomColumn* column, const String& text) {
  // Gives up quietly where the text has no cell to return to: no record being edited, or a column
  // now hidden, read-only or not in the row's layout.
  if (!column || IsDestroying() || !RecordBeingEdited() || !column->Visible() || column->ReadOnly()) return;
  const TZtColumnList* layout = GetLayouts(ActiveLayout());
  if (!layout || layout->IndexOf(column) < 0) return;
  // Nothing of the text the rows' rebuild loaded is written.
  fEditTextModified = false;
  if (!fEditMode) SetEditMode(true);
  if (!fEditMode) return;
  SetSelectedColumn(column);
  // Checked again because selecting a column runs event handlers and writes to the data, either of
  // which may have chosen another cell.
  if (fSelectedColumn != column || !fInplaceEdit) return;
  fInplaceEdit->InitValue(text);
  fEditText = text;
  fEditTextModified = true;
  fEditTextColumn = column;
  // Posting the record writes it.
  fGridLink->Modified();
}

String TZtMultiGrid::GetEditText() {
  // With the edit suspended, as after the focus went to another window, the typed text is what the
  // editor gets back. Otherwise the column reads its text anew from the record.
  if (fEditTextModified && fSuspendedEditMode) return fEditText;
  if (fGridLink->Active())
    if (TZtMultiGridCustomColumn* c = SelectedColumn()) {
      c->RefreshText();
      return c->Text();
    }
  return {};
}

// More than a question: when nothing speaks against it, the data set is put into edit state and
// marked as modified. Call it only when a change is really about to follow.
bool TZtMultiGrid::CanEditModify() {
  if (fReadOnly || !fGridLink->Active() || fGridLink->ReadOnly()) return false;
  TZtMultiGridCustomColumn* c = SelectedColumn();
  if (!c || c->ReadOnly()) return false;
  TField* f = c->Field();
  if (!f || !f->CanModify()) return false;
  // Of the fields that hold blobs only wide memos are text that can be typed into a cell.
  if (f->IsBlob() && f->DataType() != vcl::ftWideMemo) return false;
  if (fGridLink->Edit()) {
    fGridLink->Modified();
    return true;
  }
  return false;
}

bool TZtMultiGrid::CanEditAcceptKey(rtl::Char key) {
  TZtMultiGridCustomColumn* c = SelectedColumn();
  if (!c) return false;
  if (!c->IsValidChar(key)) return false;
  if (c->Kind() == ckLookup && fInplaceEdit && c->HasPickList()) {
    const Integer start = fInplaceEdit->SelStart(), len = fInplaceEdit->SelLength();
    const String text = fInplaceEdit->Text();
    // With the whole text selected the key replaces it and so is accepted; the search in the pick
    // list starts over with that character.
    if (len == Integer(text.size()) && len > 0) return true;
    // What the text up to the caret would become. With "Bra", the caret at 2 and the key n, it is
    // "Brn", and some item has to begin with that, whatever its case. With the caret at the very
    // start and nothing selected, the key is taken as added to the end.
    const String would = (len == 0 && start == 0 ? text : text.substr(0, size_t(start))) + key;
    for (Integer i = 0; i < c->PickList()->Count(); ++i) {
      const String& s = c->PickList()->Strings(i);
      if (s.size() >= would.size() && rtl::AnsiCompareText(StringView(s).substr(0, would.size()), would) == 0) return true;
    }
    return false;
  }
  return true;
}

void TZtMultiGrid::EditButtonClick() {
  TZtMultiGridCustomColumn* c = SelectedColumn();
  if (!c) return;
  try {
    bool allowed = CanEditModify();
    // The handler gets the grid's own answer and may turn it either way.
    if (c->OnAllowUserAction) c->OnAllowUserAction(c, allowed);
    if (allowed) {
      // What was typed goes into the field before the column's action runs, so the action starts
      // from the text the person sees.
      UpdateText();
      UpdateData();
      c->UserAction();
      ShowEditor();
    }
  } catch (const rtl::EAbort&) {
    throw;
  } catch (const rtl::Exception& e) {
    ZtNotifyMessage(u"Chyba", e.Message(), mdExclamation, vcl::GetParentForm(this), false, 0);
  }
}

// Writes a pending text, closes the open popups and lets go of the column. An error in this does
// not get out. Callers that must stay in the cell when the field refuses the text, such as
// MoveToNextColumn, SetVisibleLine and LeftButtonDown, therefore call UpdateData themselves
// beforehand.
void TZtMultiGrid::ResetSelectedColumn(bool clearLast) {
  try {
    if (fEditTextModified && !IsDestroying()) UpdateData();
    if (fLastSelectedColumn) fLastSelectedColumn->CloseEditorPopup();
    if (fInplaceEdit && fInplaceEdit->ListVisible()) fInplaceEdit->CloseList(true);
  } catch (...) {
    fLastSelectedColumn = nullptr;
  }
  // With false the last column is remembered, so SelectedColumn finds the matching one in the next
  // row; with true the choice starts from the stored index or from the first column.
  if (clearLast) fLastSelectedColumn = nullptr;
  fSelectedColumn = nullptr;
  RepaintCurrentRow();
}

void TZtMultiGrid::InvalidateEditor() {
  // During a click the row may change under this call, but LeftButtonDown is about to choose the
  // clicked cell itself, and a reset here would lose its choice.
  if (fClicking && fEditMode) return;
  ResetSelectedColumn(false);
  fInplaceCol = -1;
  fInplaceRow = -1;
  ShowEditor();
}

// Where a new record starts. The event may name another column than the first editable one, which
// is taken only if it is in the active layout, visible and writable. The index is set before the
// reset, since SelectedColumn reads it when the editor is shown.
void TZtMultiGrid::SetFirstColumn() {
  Integer wrap = 0;
  Integer index = FindEditableColumn(true, 0, wrap);
  if (OnSelectFirstColumn) {
    TZtMultiGridCustomColumn* c = nullptr;
    OnSelectFirstColumn(this, c);
    if (const TZtColumnList* layout = GetLayouts(ActiveLayout()); c && layout) {
      const Integer at = layout->IndexOf(c);
      if (at >= 0 && c->Visible() && !c->ReadOnly()) index = at;
    }
  }
  fInplaceCol = index;
  ResetSelectedColumn(true);
  ShowEditor();
}

bool TZtMultiGrid::IsGridFocused() {
  if (!HandleAllocated()) return false;
  const vcl::HWND f = vcl::GetFocus();
  // The editor is a window of its own, so the focus there counts as the grid's; otherwise the
  // colours would turn to the unfocused ones as soon as editing began.
  return f == Handle() || (fInplaceEdit && fInplaceEdit->HandleAllocated() && f == fInplaceEdit->Handle());
}

bool TZtMultiGrid::AcquireFocus() {
  if (IsGridFocused()) return true;
  if (CanFocus()) {
    SetFocus();
    return IsGridFocused();
  }
  // A grid that cannot take the focus answers true, so clicks in it are still handled. False means
  // that it tried and the focus ended up elsewhere, for instance because the control being left
  // refused.
  return true;
}

// [SECTION] Commands and navigation

bool TZtMultiGrid::IsDataSetSequenced() {
  TDataSet* ds = fGridLink->DataSet();
  return ds && ds->IsSequenced();
}

// The numbers tie KeyDown, ChildKey, the scroll bar and the wheel to one set of actions, so a
// number may not change its meaning without changing those. With a closed link no command does
// anything, edit mode included.
void TZtMultiGrid::ExecuteGridCommand(Integer command) {
  if (!fGridLink->Active()) return;
  TDataSet* ds = fGridLink->DataSet();
  const Integer page = fGridLink->BufferCount();
  switch (command) {
    case 1: SetEditMode(!fEditMode); break;
    case 2: MoveToNextColumn(false); break;
    case 3: MoveToNextColumn(true); break;
    case 4:
    // Plain moves set the anchor on the record reached, so a range selected with Shift afterwards
    // starts there.
    case 6: MoveRecord(-1, false); UpdateSelectionAnchor(); break;
    case 5:
    case 7: MoveRecord(1, false); UpdateSelectionAnchor(); break;
    case 8: MoveRecord(-1, true); UpdateSelectionAnchor(); break;
    case 9: MoveRecord(1, true); UpdateSelectionAnchor(); break;
    case 10: MoveRecord(-page, false); UpdateSelectionAnchor(); break;
    case 11: MoveRecord(page, false); UpdateSelectionAnchor(); break;
    case 12: ds->First(); UpdateSelectionAnchor(); break;
    case 13: ds->Last(); UpdateSelectionAnchor(); break;
    case 14:
      if (fOptions.Contains(goAllowInsert) && CanEdit() && !fReadOnly) StartNewRecord(false);
      break;
    case 15:
      if (fOptions.Contains(goAllowAppend) && CanEdit() && !fReadOnly) StartNewRecord(true);
      break;
    case 16: DoDelete(); break;
    case 17:
      // The typed text is dropped first: cancelling must not write it.
      fEditTextModified = false;
      fGridLink->Reset();
      ds->Cancel();
      // The editor shows the stored text again, so that leaving edit mode
      // writes nothing.
      if (fInplaceEdit && fEditMode) fInplaceEdit->UpdateContents();
      fEditTextModified = false;
      if (!fOptions.Contains(goAlwaysShowEditor)) SetEditMode(false);
      break;
    // With Shift the marks spread from the anchor, which stays put from one such move to the next
    // (kind 1).
    case 18: MoveSelection(true, -1, 2, true, 1); break;
    case 19: MoveSelection(true, 1, 2, true, 1); break;
    case 20: MoveSelection(true, -page, 2, true, 1); Invalidate(); break;
    case 21: MoveSelection(true, page, 2, true, 1); Invalidate(); break;
    // These two toggle the row left behind and move on; the page moves below also toggle each row
    // they pass, apart from the anchor.
    case 22: MoveSelection(true, -1, 1, false, 5); break;
    case 23: MoveSelection(true, 1, 1, false, 5); break;
    case 24: MoveSelection(true, -page, 1, true, 5); Invalidate(); break;
    case 25: MoveSelection(true, page, 1, true, 5); Invalidate(); break;
    // Toggles the current row and goes one down, so that pressing the key repeatedly marks one row
    // after another.
    case 26: MoveSelection(true, 1, 1, false, 0); break;
    case 27: SelectAll(); break;
    case 28: UnselectAll(); break;
    case 29: SaveSelectedRowsToClipboard(); break;
    default: break;
  }
}

void TZtMultiGrid::StartNewRecord(bool append) {
  TDataSet* ds = fGridLink->DataSet();
  if (append)
    ds->Append();
  else
    ds->Insert();
  // Edit mode first, because it settles which row and layout are active; then the cell moves to
  // the first column of the new record.
  SetEditMode(true);
  SetFirstColumn();
}

void TZtMultiGrid::MoveRecord(Integer distance, bool scroll) {
  if (!fGridLink->Active() || distance == 0) return;
  TDataSet* ds = fGridLink->DataSet();
  if (ds->State() == vcl::dsInsert) {
    // The record asks its controls for their texts before it is judged; otherwise something just
    // typed would look like an untouched record and be lost.
    ds->UpdateRecord();
    if (!ds->Modified() && !fGridLink->IsModified()) {
      // An untouched new record is given up when moving on. The exception is going down from one
      // at the end: there is nowhere to go, so the empty record stays.
      if (distance < 0 || !ds->Eof()) {
        ds->Cancel();
        ResetSelectedColumn(true);
        InvalidateEditor();
      }
      return;
    }
    ds->Post();
  }
  ds->CheckBrowseMode();
  InvalidateDataRow(fRowIndex);
  const Integer oldRow = fRowIndex;
  if (scroll) {
    // Scrolls while the current row stays at its height on the screen. With 10 rows, row 3 current
    // and a distance of 1, it first moves 1 + 10 - 3 - 1 = 7, one past the bottom row, which
    // shifts the rows by one, and then 1 - 7 = -6, back to row 3. Going up, -1 - 3 = -4 leaves by
    // the top and +3 comes back. The second step uses the distance really moved, which is shorter
    // near either end.
    const Integer there = distance <= 0 ? distance - fRowIndex : distance + fGridLink->BufferCount() - fRowIndex - 1;
    const Integer moved = ds->MoveBy(there);
    ds->MoveBy(distance - moved);
  } else {
    // Noted before the move. Going down by one from the last record reaches the end and starts a
    // new record when appending is allowed; longer moves merely stop there.
    const bool wasEof = ds->Eof();
    ds->MoveBy(distance);
    if (distance == 1 && (ds->Eof() || wasEof) && fOptions.Contains(goAllowAppend) && CanEdit() && !fReadOnly) {
      StartNewRecord(true);
    } else if (fEditMode && !fSelectedColumn) {
      ShowEditor();
    }
  }
  // The row where the current record should now be is drawn again as well; one outside the rows
  // shown needs nothing.
  const Integer target = scroll ? fRowIndex : oldRow + distance;
  if (target >= 0 && target < fDataRowCount) InvalidateDataRow(target);
}

// The way of Tab and Shift+Tab through the editable cells, from the end of one record to the start
// of the next and back. OnCellChange comes last, when the new cell is settled.
void TZtMultiGrid::MoveToNextColumn(bool forward) {
  // The typed text is written before the cell is left: a text the column
  // refuses keeps the person in the cell, as Down does (leaving it dropped
  // the text).
  if (TypedIntoColumn()) UpdateData();
  TZtMultiGridCustomColumn* old = SelectedColumn();
  const Integer col = fInplaceCol;
  ResetSelectedColumn(true);
  Integer wrap = 0;
  fInplaceCol = FindEditableColumn(forward, forward ? col + 1 : col - 1, wrap);
  // Kept set while the record changes, because the data events of MoveRecord ask for a selected
  // column in the middle of it and have to enter the new record from the right side.
  fWrapFlag = wrap;
  if (wrap != 0) {
    // The wrap value is the distance too: past the last column 1 leads to the next record, before
    // the first one -1 to the record above. The column is then looked up again in the new row's
    // layout, which may have another number of columns.
    MoveRecord(wrap, false);
    UpdateSelectionAnchor();
    if (wrap < 0) {
      const TZtColumnList* layout = GetLayouts(ActiveLayout());
      Integer w2 = 0;
      fInplaceCol = layout ? FindEditableColumn(false, Integer(layout->size()) - 1, w2) : 0;
    } else {
      Integer w2 = 0;
      fInplaceCol = FindEditableColumn(true, 0, w2);
    }
    fSelectedColumn = nullptr;
  }
  fWrapFlag = 0;
  ShowEditor();
  if (OnCellChange && SelectedColumn() != old) OnCellChange(old, SelectedColumn());
}

void TZtMultiGrid::MoveToRow(Integer row) {
  InvalidateDataRow(fRowIndex);
  if (fGridLink->Active() && row < fDataRowCount) {
    TDataSet* ds = fGridLink->DataSet();
    Integer from = fRowIndex;
    // An untouched new record in the last row vanishes as soon as the data set moves, so the count
    // starts from the row above it. With the new record in row 5, a click on row 2 then moves by 2
    // - 4 = -2.
    if (ds->State() == vcl::dsInsert && !ds->Modified() && fRowIndex == fGridLink->RecordCount() - 1) --from;
    ds->MoveBy(row - from);
    UpdateSelectionAnchor();
  }
  InvalidateDataRow(row);
}

// Moves step by step and changes marks on the way. `toggle` inverts the row started from, `range`
// lets the rows passed take part, and `mode` says how: 1 inverts each, 2 gives them the anchor's
// state. `kind` names the key combination, and 1 is the one that keeps its anchor over repeated
// moves.
void TZtMultiGrid::MoveSelection(bool toggle, Integer distance, Integer mode, bool range, Integer kind) {
  ZtGridChangeSelection(
      *this,
      [&] {
        TDataSet* ds = fGridLink->Active() ? fGridLink->DataSet() : nullptr;
        if (!ds || ds->IsEmpty()) return;
        const bool sequenced = ds->IsSequenced();
        const Integer recNo = sequenced ? ds->RecNo() : 0;
        // A move stops at the first and the last record, and never turns
        // back: a record appended past the last (numbered count + 1) stays
        // where it is when no move is asked for.
        if (sequenced && distance < 0) distance = std::min<Integer>(0, std::max(distance, 1 - recNo));
        if (sequenced && distance > 0) distance = std::max<Integer>(0, std::min(distance, ds->RecordCount() - recNo));
        if (fAnchorRecNo == 0) fAnchorRecNo = 1;
        // A new anchor is set by a different key combination, and by each move that is not of kind
        // 1. The anchor row is toggled here, and its state afterwards is what the range will
        // spread.
        if (fLastShift != kind || kind != 1) {
          fAnchorRecNo = sequenced ? recNo : 0;
          fAnchorBookmark = ds->GetBookmark();
          if (MultiSelect() && toggle) fBookmarks->InvertItem(fAnchorBookmark);
          fLastSelection = MultiSelect() && fBookmarks->CurrentRowSelected();
          InvalidateDataRow(fRowIndex);
        }
        if (distance == 0) {
          RepaintCurrentRow();
          return;
        }
        const bool rangeMode = MultiSelect() && toggle && range;
        const Integer dir = distance > 0 ? 1 : -1;
        for (Integer steps = distance * dir; steps > 0; --steps) {
          const TBookmark before = ds->GetBookmark();
          MoveRecord(dir, false);
          const TBookmark here = ds->GetBookmark();
          // Standing on the same record after a move means the end was reached or the move was not
          // carried out, so the loop stops and does not change the same mark over and over.
          if (here.empty() || ds->CompareBookmarks(here, before) == 0) break;
          if (!rangeMode) continue;
          const bool atAnchor = !fAnchorBookmark.empty() && ds->CompareBookmarks(here, fAnchorBookmark) == 0;
          if (mode == 1) {
            if (!atAnchor) fBookmarks->InvertItem(here);
          } else {
            // Moving away from the anchor gives the row the anchor's mark;
            // moving back towards it takes the mark off the row left.
            const Integer side = fAnchorBookmark.empty() ? dir : ds->CompareBookmarks(here, fAnchorBookmark);
            if (!atAnchor && (side > 0) == (dir > 0)) {
              if (fLastSelection)
                fBookmarks->AddItem(here);
              else
                fBookmarks->DeleteItem(here);
            } else if (fAnchorBookmark.empty() || ds->CompareBookmarks(before, fAnchorBookmark) != 0) {
              if (fLastSelection)
                fBookmarks->DeleteItem(before);
              else
                fBookmarks->AddItem(before);
            }
          }
          RepaintGrid();
        }
      },
      [&] {
        // Remembered after the move, so the next call can tell whether the same combination goes
        // on.
        fLastShift = kind;
        UpdateInfoGridPanel();
      });
}

// Answers whether Tab should leave the grid instead of going to another cell. Backwards that is so
// on the first record with no editable column before the present one, forwards on the last record
// with none after it. The shift state must be exactly Shift or nothing at all.
bool TZtMultiGrid::AtRowEdge(TShiftState shift) {
  TDataSet* ds = fGridLink->Active() ? fGridLink->DataSet() : nullptr;
  if (!ds) return false;
  Integer wrap = 0;
  const bool seq = ds->IsSequenced();
  if (shift == TShiftState{vcl::ssShift} && (ds->Bof() || (seq && ds->RecNo() == 1))) {
    FindEditableColumn(false, fInplaceCol - 1, wrap);
    return wrap != 0;
  }
  if (shift.Empty() && (ds->Eof() || (seq && ds->RecNo() == ds->RecordCount()))) {
    // Where a new record could be appended, Tab goes on into it. From a new record nothing has
    // been typed into, a further one would make no sense, so there Tab may leave.
    const bool canAppend =
        fOptions.Contains(goAllowAppend) && !(ds->State() == vcl::dsInsert && !ds->Modified() && !fGridLink->IsModified());
    if (canAppend) return false;
    FindEditableColumn(true, fInplaceCol + 1, wrap);
    return wrap != 0;
  }
  return false;
}

void TZtMultiGrid::KeyDown(Word& key, TShiftState shift) {
  // The base runs first, so a key handler of the host can use the key up by setting it to 0.
  vcl::TCustomControl::KeyDown(key, shift);
  if (key == 0) return;
  const TShiftState s = ZtGridKeyShift(shift);
  const TShiftState ctrl{vcl::ssCtrl}, sh{vcl::ssShift}, ctrlShift{vcl::ssCtrl, vcl::ssShift}, alt{vcl::ssAlt},
      ctrlAlt{vcl::ssCtrl, vcl::ssAlt}, shiftAlt{vcl::ssShift, vcl::ssAlt};
  if (s == shiftAlt && (key == vcl::VK_LEFT || key == vcl::VK_RIGHT)) {
    // Alt+Shift with the arrows changes the width of the selected column in steps of 2 pixels, in
    // the other layouts as well.
    if (TZtMultiGridCustomColumn* c = SelectedColumn()) ResizeColumn(c, c->Width() + (key == vcl::VK_LEFT ? -2 : 2), false);
    key = 0;
    return;
  }
  Integer cmd = 0;
  switch (key) {
    case vcl::VK_ESCAPE: cmd = 17; break;
    case vcl::VK_SPACE:
      if (s == ctrl) {
        SetVisibleLine(fVisibleLine >= 0 ? -1 : 0);
        key = 0;
      } else if (s == ctrlShift) {
        PopupVisibleLineMenu(0, 0);
        key = 0;
      }
      break;
    // The two combinations with Shift select; any other state, plain or not, just moves by a page.
    case vcl::VK_PRIOR: cmd = s == sh ? 20 : s == ctrlShift ? 24 : 10; break;
    case vcl::VK_NEXT: cmd = s == sh ? 21 : s == ctrlShift ? 25 : 11; break;
    case vcl::VK_END: cmd = 13; break;
    case vcl::VK_HOME: cmd = 12; break;
    case vcl::VK_LEFT: cmd = 4; break;
    case vcl::VK_UP: cmd = s == sh ? 18 : s == ctrlShift ? 22 : 6; break;
    case vcl::VK_RIGHT: cmd = 5; break;
    case vcl::VK_DOWN: cmd = s == sh ? 19 : s == ctrlShift ? 23 : 7; break;
    // The Insert key marks by itself, inserts a record with Alt, selects all with Ctrl and appends
    // with both. Other combinations give 0 and leave the key to others.
    case vcl::VK_INSERT: cmd = s.Empty() ? 26 : s == alt ? 14 : s == ctrl ? 27 : s == ctrlAlt ? 15 : 0; break;
    // Delete by itself does nothing here: Ctrl takes off all marks and Alt deletes records.
    case vcl::VK_DELETE: cmd = s == ctrl ? 28 : s == alt ? 16 : 0; break;
    case u'A': cmd = s == ctrlShift ? 28 : s == ctrl ? 27 : 0; break;
    case u'C':
    case 0x63: cmd = s == ctrl ? 29 : 0; break;
    case u'F':
      // Only where the host can make its find dialog, as the navigator's
      // button asks.
      if (s == ctrl && fGridLink->Active() && !fGridLink->DataSet()->IsEmpty()) {
        FindValueInGrid(true);
        key = 0;
      }
      break;
    case vcl::VK_F2: cmd = 1; break;
    default: break;
  }
  if (cmd != 0) {
    // The key counts as used even when the command turned out to have nothing to do, so it does
    // not go on to other handlers.
    ExecuteGridCommand(cmd);
    key = 0;
  }
}

// Keys pressed in the editor come here first; true means the grid used the key and the editor does
// not get it. The message carries only the key, so the shift state is read from the live keyboard.
bool TZtMultiGrid::ChildKey(Word key, vcl::TWinControl* child) {
  const TShiftState s = ZtKeyboardShiftState();
  const TShiftState sh{vcl::ssShift}, ctrl{vcl::ssCtrl}, ctrlShift{vcl::ssCtrl, vcl::ssShift}, alt{vcl::ssAlt};
  // While a list, a calendar or suggestions are open, the arrows and page keys belong to them and
  // the grid leaves them alone.
  const bool popupOpen =
      fInplaceEdit && (fInplaceEdit->ListVisible() || fInplaceEdit->DatePopupVisible() || fInplaceEdit->SuggestionsShown());
  auto* date = dynamic_cast<TZtMultiGridDateColumn*>(fSelectedColumn);
  Integer cmd = 0;
  switch (key) {
    case vcl::VK_TAB:
      if (s.Contains(vcl::ssCtrl)) break;
      // At the edge of the grid Tab is not claimed, so it goes the usual way to the next control.
      if (AtRowEdge(s)) return false;
      cmd = s.Contains(vcl::ssShift) ? 2 : 3;
      break;
    case vcl::VK_RETURN:
      if (popupOpen) {
        if (fInplaceEdit->ListVisible()) fInplaceEdit->CloseList(true);
        if (date) date->ClosePopup(true);
        return true;
      }
      if (s.Empty()) {
        UpdateText();
        // Enter writes the text but is not claimed, so the editor and the form still see it. With
        // an open popup, above, it only accepts the choice.
        if (!ZtGridTrimTrailingTabs(fEditText).empty() || fEditTextModified) UpdateData();
      }
      return false;
    case vcl::VK_ESCAPE:
      if (popupOpen) {
        if (fInplaceEdit->ListVisible()) fInplaceEdit->CloseList(false);
        if (date) date->ClosePopup(false);
        // Suggestions have no list of the grid's to close: the timer is stopped first, so that
        // they do not come back by themselves after the popup has gone.
        if (fInplaceEdit->SuggestionsShown()) {
          fInplaceEdit->StopChangeTimer();
          fInplaceEdit->CloseUp(false);
        }
        return true;
      }
      return false;
    case vcl::VK_SPACE:
      if (s == ctrl) {
        SetVisibleLine(fVisibleLine >= 0 ? -1 : 0);
        return true;
      }
      if (s == ctrlShift) {
        PopupVisibleLineMenu(0, 0);
        return true;
      }
      return false;
    case vcl::VK_PRIOR:
      if (!popupOpen) cmd = s == sh ? 20 : s == ctrlShift ? 24 : 10;
      break;
    case vcl::VK_NEXT:
      if (!popupOpen) cmd = s == sh ? 21 : s == ctrlShift ? 25 : 11;
      break;
    case vcl::VK_END:
      // Home and End without Ctrl move the caret within the text, so only the combinations with
      // Ctrl move between records.
      if (s.Contains(vcl::ssCtrl)) cmd = 13;
      break;
    case vcl::VK_HOME:
      if (s.Contains(vcl::ssCtrl)) cmd = 12;
      break;
    case vcl::VK_UP:
      if (!popupOpen) cmd = s == sh ? 18 : s == ctrlShift ? 22 : 6;
      break;
    case vcl::VK_DOWN:
      if (popupOpen) {
        if (s.Contains(vcl::ssAlt)) {
          if (fInplaceEdit->ListVisible()) fInplaceEdit->CloseList(true);
          if (date) date->ClosePopup(true);
          return true;
        }
      } else if (!s.Contains(vcl::ssAlt)) {
        cmd = s == sh ? 19 : s == ctrlShift ? 23 : 7;
      }
      break;
    case vcl::VK_DELETE: cmd = s == ctrl ? 28 : s == alt ? 16 : 0; break;
    case vcl::VK_F2: cmd = 1; break;
    default: break;
  }
  (void)child;
  if (cmd == 0) return false;
  ExecuteGridCommand(cmd);
  return true;
}

void TZtMultiGrid::KeyPress(rtl::Char& key) {
  const bool always = fOptions.Contains(goAlwaysShowEditor);
  // The pending text is written before the base class tells the host's handler, so the handler
  // finds the record up to date. A text that is refused throws here, and the key goes no further.
  if (!always && key == u'\r') UpdateData();
  vcl::TCustomControl::KeyPress(key);
  if (!always && key == u'\r') {
    if (!fEditMode) {
      ResetSelectedColumn(true);
      // Enter on a grid that is not being edited opens the editor at the first suitable column.
      EnterEditMode();
    }
    key = 0;
  }
}

void TZtMultiGrid::WMChar(vcl::TMessage& m) {
  const rtl::Char ch = rtl::Char(m.WParam);
  // Typing over the grid starts editing. The character is posted to the editor, which has only
  // just been created or shown, so the first one typed is not lost. Control characters other than
  // 8 go the ordinary way.
  if (CanEdit() && !fReadOnly && (ch == 8 || ch >= 32)) {
    EnterEditMode();
    if (fInplaceEdit && fInplaceEdit->HandleAllocated() && fInplaceEdit->IsVisible())
      vcl::PostMessage(fInplaceEdit->Handle(), vcl::WM_CHAR, m.WParam, 0);
    m.Result = 0;
    return;
  }
  vcl::TCustomControl::WndProc(m);
}

void TZtMultiGrid::WMVScroll(vcl::TMessage& m) {
  // A command can repaint the scroll bar and run handlers, and a scroll message arriving meanwhile
  // would start a second move inside the first. The flag is cleared on both ways out.
  if (fScrolling) return;
  fScrolling = true;
  try {
    if (fEditMode || AcquireFocus()) {
      const Integer code = vcl::LoWord(m.WParam);
      Integer cmd = 0;
      switch (code) {
        case vcl::SB_LINEUP: cmd = 8; break;
        case vcl::SB_LINEDOWN: cmd = 9; break;
        case vcl::SB_PAGEUP: cmd = 10; break;
        case vcl::SB_PAGEDOWN: cmd = 11; break;
        case vcl::SB_TOP: cmd = 12; break;
        case vcl::SB_BOTTOM: cmd = 13; break;
        case vcl::SB_THUMBPOSITION:
        case vcl::SB_THUMBTRACK: {
          vcl::TScrollInfo info;
          info.fMask = vcl::SIF_TRACKPOS;
          vcl::GetScrollInfo(Handle(), vcl::SB_VERT, info);
          const Integer pos = info.nTrackPos;
          if (!fGridLink->Active() || !IsDataSetSequenced()) {
            // A data set without record numbers has a bar of five positions, as UpdateScrollBar
            // sets it, with the thumb resting at 2. Dragged to 0 it goes to the first record, to 1
            // a page up, to 3 a page down and to 4 to the last; at 2 nothing happens.
            cmd = pos <= 0 ? 12 : pos == 1 ? 10 : pos == 3 ? 11 : pos >= 4 ? 13 : 0;
          } else if (pos > 1) {
            TDataSet* ds = fGridLink->DataSet();
            if (pos >= ds->RecordCount())
              cmd = 13;
            else {
              // With record numbers the thumb's position is the number of the record, so the grid
              // follows the drag directly. The first and last positions use the commands, which
              // reach the true ends.
              ds->SetRecNo(pos);
              UpdateSelectionAnchor();
            }
          } else {
            cmd = 12;
          }
          break;
        }
        default: break;
      }
      if (cmd) ExecuteGridCommand(cmd);
    }
  } catch (...) {
    fScrolling = false;
    throw;
  }
  fScrolling = false;
  m.Result = 0;
}

void TZtMultiGrid::WndProc(vcl::TMessage& m) {
  switch (m.Msg) {
    // Answered without erasing, because Paint covers the whole area and erasing first would
    // flicker.
    case vcl::WM_ERASEBKGND: m.Result = 1; return;
    case vcl::WM_SIZE:
      vcl::TCustomControl::WndProc(m);
      // The client width changes with the scroll bar too.
      if (ClientWidth() != fLaidOutClientWidth) {
        fLaidOutClientWidth = ClientWidth();
        CalcLayoutGeometry();
        fActiveRows->Refresh();
        vcl::TCustomControl::Invalidate();
      }
      return;
    case vcl::WM_GETDLGCODE: m.Result = 0x81; return;
    case vcl::WM_CHAR: WMChar(m); return;
    case vcl::WM_VSCROLL: WMVScroll(m); return;
    case vcl::CM_CHILDKEY:
      if (!ComponentState().Contains(vcl::csDesigning) && reinterpret_cast<vcl::TWinControl*>(m.LParam) != this) {
        Word key = Word(m.WParam);
        // The host's handler sees keys from the editor before the grid and can use one up by
        // setting it to 0. A key nobody claims falls through to the base class.
        if (OnKeyDown) OnKeyDown(reinterpret_cast<vcl::TWinControl*>(m.LParam), key, ZtKeyboardShiftState());
        if (key != 0 && ChildKey(key, reinterpret_cast<vcl::TWinControl*>(m.LParam))) {
          m.Result = 1;
          return;
        }
      }
      break;
    case 0x2B0E:
      SetReadOnly(m.WParam != 0);
      m.Result = 1;
      return;
    case 0x2B0F: ReleaseRowBitmaps(); break;
    case vcl::WM_SETFOCUS:
      vcl::TCustomControl::WndProc(m);
      RepaintCurrentRow();
      // Coming back brings the editor up again where the edit was suspended. The flag is cleared
      // after ShowEditor, because GetEditText hands out the typed text only while it is set.
      if (fSuspendedEditMode || fEditMode) ShowEditor();
      fSuspendedEditMode = false;
      RepaintGrid();
      return;
    case vcl::WM_KILLFOCUS: {
      vcl::TCustomControl::WndProc(m);
      const vcl::HWND to = vcl::HWND(m.WParam);
      const bool toEditor = fInplaceEdit && fInplaceEdit->HandleAllocated() && to == fInplaceEdit->Handle();
      // The focus going into the grid's own editor suspends nothing: the
      // edit goes on there (and its text stays the typed one, not the
      // stored one the editor reloads on Escape).
      if (!toEditor) fSuspendedEditMode = fEditMode;
      if (fEditMode && !toEditor && !fOptions.Contains(goAlwaysShowEditor)) HideEditor();
      RepaintCurrentRow();
      RepaintSelectedRows();
      return;
    }
    case vcl::WM_LBUTTONDOWN:
      if (fGridLink->Active()) {
        LeftButtonDown(vcl::XFromLParam(m.LParam), vcl::YFromLParam(m.LParam));
        // A press on the toggle does nothing more until the button is released.
        if (fVisibleLineClick) return;
        // A click on a title goes to the base class without the grid taking the focus, so the
        // person stays in the control they were in. Near a column border it is the start of a
        // resize and takes the ordinary way.
        if (fOptions.Contains(goHeaders) && vcl::YFromLParam(m.LParam) <= fRowHeight && vcl::XFromLParam(m.LParam) >= GapSize() + EdgeLeft &&
            !ColumnSizingHitTest(vcl::XFromLParam(m.LParam), vcl::YFromLParam(m.LParam))) {
          vcl::TCustomControl::WndProc(m);
          return;
        }
        if (!AcquireFocus()) return;
      }
      break;
    case vcl::WM_LBUTTONUP:
      if (fVisibleLineClick) {
        // The line is switched only when the button also comes up over the toggle, so a press can
        // be called off by moving away, as with a button.
        const bool on = OnVisibleLineToggle(vcl::XFromLParam(m.LParam), vcl::YFromLParam(m.LParam));
        fVisibleLineClick = false;
        if (on) SetVisibleLine(fVisibleLine >= 0 ? -1 : 0);
        return;
      }
      break;
    case vcl::WM_MOUSEWHEEL: {
      // The upper word is read as a signed number, or turning the wheel down would look like a
      // large positive step. Each message moves by one record, however far the wheel was turned.
      const short delta = short(vcl::HiWord(m.WParam));
      if (fGridLink->Active()) ExecuteGridCommand(delta < 0 ? 7 : 6);
      m.Result = 1;
      return;
    }
    default: break;
  }
  vcl::TCustomControl::WndProc(m);
}

bool TZtMultiGrid::OnVisibleLineToggle(Integer x, Integer y) {
  // Covers the gap and the left margin of the title row, and only in a grid whose columns use more
  // than one line.
  return fOptions.Contains(goHeaders) && MaxLine() > 0 && x >= 0 && x <= EdgeLeft + GapSize() && y >= 0 &&
         y <= fRowHeight;
}

void TZtMultiGrid::LeftButtonDown(Integer x, Integer y) {
  if (OnVisibleLineToggle(x, y) && !ComponentState().Contains(vcl::csDesigning)) {
    fVisibleLineClick = true;
    return;
  }
  if (fOptions.Contains(goHeaders) && x >= GapSize() + EdgeLeft && y >= 0 && y <= fRowHeight) return;
  TZtMultiGridCustomColumn* old = fSelectedColumn;
  for (Integer row = 0; row < fDataRowCount; ++row) {
    TRect r = GetRowRect(ScreenRowOf(row));
    r.Left = 0;
    r.Right = ClientWidth();
    if (!r.Contains(vcl::TPoint(x, y))) continue;
    // A place kept for a row that has no record, as in an empty data set: there is nothing to go
    // to.
    if (row >= fGridLink->RecordCount()) break;
    // Set before the record changes, so that InvalidateEditor, called by the data events of the
    // move, leaves the column alone until the clicked cell is known.
    fClicking = true;
    try {
      if (row != fRowIndex) MoveToRow(row);
      if (fEditMode) {
        const TRect cells = GetCellsRect(ScreenRowOf(fRowIndex));
        bool writable = false;
        if (const TZtColumnList* layout = GetLayouts(ActiveLayout()))
          for (size_t i = 0; i < layout->size(); ++i) {
            TZtMultiGridCustomColumn* c = (*layout)[i];
            if (!c->Visible()) continue;
            const TRect cr(cells.Left + c->Left(), cells.Top + c->Top(), cells.Left + c->Left() + c->Width(),
                           cells.Top + c->Top() + c->Height());
            if (cr.Contains(vcl::TPoint(x, y)) && !c->ReadOnly()) {
              // Only a visible and writable cell takes the editor. A click on a read-only one
              // changes the row but leaves the column as it was.
              fInplaceCol = Integer(i);
              writable = true;
            }
          }
        // What was typed in the old cell is written before the column is let go. When it is
        // refused the error leaves from here, and the old column is still the selected one.
        UpdateData();
        if (writable) ResetSelectedColumn(true);
        fClicking = false;
        ShowEditor();
      }
    } catch (...) {
      fClicking = false;
      throw;
    }
    fClicking = false;
    break;
  }
  if (OnCellChange && fSelectedColumn != old) OnCellChange(old, fSelectedColumn);
}

void TZtMultiGrid::MouseDown(vcl::TMouseButton button, TShiftState shift, Integer x, Integer y) {
  if (button == vcl::mbRight && MaxLine() > 0 && x <= EdgeLeft + GapSize() && y <= fRowHeight) {
    PopupVisibleLineMenu(x, y);
    return;
  }
  if (button == vcl::mbLeft)
    if (TZtMultiGridCustomColumn* c = ColumnSizingHitTest(x, y)) {
      fGridState = gsColSizing;
      fSizingColumn = c;
      fSizingPos = x;
      // The starting width and pointer position are kept, so each movement works out the width
      // from the start of the drag and rounding or limits on the way do not add up.
      fOriginalSize = c->Width();
      return;
    }
  vcl::TCustomControl::MouseDown(button, shift, x, y);
}

void TZtMultiGrid::UpdateTitleHint(Integer x, Integer y) {
  // What the pointer is over (the grid itself for the visible-line
  // toggle); the hint text is made only when that changes.
  rtl::TObject* about = nullptr;
  // Only the title row has hints of this kind. The column is looked for by its left edge and width
  // over the whole height of the title.
  if (fOptions.Contains(goHeaders) && !ComponentState().Contains(vcl::csDesigning) && y >= 0 && y <= fRowHeight) {
    if (OnVisibleLineToggle(x, y)) {
      about = this;
    } else if (const TZtColumnList* layout = GetLayouts(ActiveLayout())) {
      const TRect cells = GetCellsRect(0);
      for (TZtMultiGridCustomColumn* c : *layout) {
        if (!c->Visible()) continue;
        const TRect r(cells.Left + c->Left(), cells.Top, cells.Left + c->Left() + c->Width() + 1, cells.Bottom);
        if (!r.Contains(vcl::TPoint(x, y))) continue;
        about = c;
        break;
      }
    }
  }
  if (!about) {
    // Cleared once when the pointer leaves the title; further movements elsewhere find nothing to
    // do.
    if (fHintColumn) {
      fHintColumn = nullptr;
      SetHint(u"");
      vcl::Application->CancelHint();
    }
    return;
  }
  if (about == fHintColumn) return;
  fHintColumn = about;
  String hint;
  if (about == this) {
    hint = rtl::Format(SZtMultiGridToggleHint, {vcl::ShortCutToText(vcl::ShortCut(vcl::VK_SPACE, {vcl::ssCtrl}))}) +
           u"\r\n" +
           rtl::Format(SZtMultiGridMenuHint,
                       {vcl::ShortCutToText(vcl::ShortCut(vcl::VK_SPACE, {vcl::ssCtrl, vcl::ssShift}))});
  } else {
    auto* c = static_cast<TZtMultiGridCustomColumn*>(about);
    // A hint of blanks counts as none, and the caption is shown in its place, which helps where
    // the title is cut off.
    hint = c->Hint().find_first_not_of(u' ') == String::npos ? c->Caption() : c->Hint();
  }
  SetHint(hint);
  // The old hint is taken down before the new one is asked for, so moving from one title to the
  // next changes the text at once.
  vcl::Application->CancelHint();
  if (HandleAllocated()) vcl::Application->ActivateHint(ClientToScreen(vcl::TPoint(x, y)));
}

void TZtMultiGrid::MouseMove(TShiftState shift, Integer x, Integer y) {
  UpdateTitleHint(x, y);
  if (fGridState == gsColSizing && fSizingColumn)
    ResizeColumn(fSizingColumn, fOriginalSize + x - fSizingPos, shift.Contains(vcl::ssCtrl));
  vcl::TCustomControl::MouseMove(shift, x, y);
}

void TZtMultiGrid::MouseUp(vcl::TMouseButton button, TShiftState shift, Integer x, Integer y) {
  // The last position counts as well, in case the pointer moved between the last movement and the
  // release. A width of 100 gripped at 200 and released at 215 becomes 115; with Ctrl held only
  // the column's own layout follows.
  if (fGridState == gsColSizing && fSizingColumn)
    ResizeColumn(fSizingColumn, fOriginalSize + x - fSizingPos, shift.Contains(vcl::ssCtrl));
  fGridState = gsNormal;
  fSizingColumn = nullptr;
  vcl::TCustomControl::MouseUp(button, shift, x, y);
}

void TZtMultiGrid::DblClick() { vcl::TCustomControl::DblClick(); }

TZtMultiGridCustomColumn* TZtMultiGrid::ColumnSizingHitTest(Integer x, Integer y) {
  if (!fOptions.Contains(goHeaders)) return nullptr;
  const TRect cells = GetCellsRect(0);
  if (y < cells.Top || y >= cells.Bottom) return nullptr;
  const TZtColumnList* layout = GetLayouts(ActiveLayout());
  if (!layout) return nullptr;
  for (TZtMultiGridCustomColumn* c : *layout) {
    if (!c->Visible()) continue;
    // The grip is two pixels to either side of the column's right edge: for an edge at 150 it
    // takes 148 to 152. In a title of several lines the pointer must also be at the height of the
    // column itself.
    const Integer border = cells.Left + c->Left() + c->Width();
    if (y >= cells.Top + c->Top() && y < cells.Top + c->Top() + c->Height() && x > border - 3 && x < border + 3)
      return c;
  }
  return nullptr;
}

// Changes a width while keeping the rest of the line consistent, and leaves everything alone when
// a column would get narrower than 3 pixels or wider than allowed. The busy flag is shared by all
// grids and stops a resize caused by this one from starting another.
void TZtMultiGrid::ResizeColumn(TZtMultiGridCustomColumn* column, Integer newWidth, bool ownLayoutOnly) {
  static bool busy = false;
  if (busy || !column) return;
  const Integer delta = newWidth - column->Width();
  if (delta == 0) return;
  TZtMultiGridCustomColumn *rightmost = nullptr, *elastic = nullptr, *next = nullptr;
  for (TZtMultiGridCustomColumn* c : fColumns) {
    if (!c->Visible() || c->Line() != column->Line() || c->Layout() != column->Layout()) continue;
    if (!rightmost || c->Left() > rightmost->Left()) rightmost = c;
    if (c->Elastic()) elastic = c;
    // The direct neighbour on the right: the column that starts where this one and its separator
    // end.
    if (c->Left() == column->Left() + column->Width() + (fOptions.Contains(goColLines) ? 1 : 0)) next = c;
  }
  // Without an elastic column the line simply gets longer. Growing stops once its right end comes
  // within 11 pixels of the client's edge; shrinking is still possible.
  if (!elastic && delta > 0 && rightmost &&
      GetCellsRect(0).Left + rightmost->Left() + rightmost->Width() > ClientWidth() - 11)
    return;
  // Left of the elastic column, or without one, the column changes alone and the elastic one makes
  // up for it (1). For the elastic column itself the neighbour gives way and the elastic width
  // follows from the layout (2). Right of it, the column and its neighbour trade: widths 100 and
  // 80 moved by 10 become 110 and 70 (3). The last column to the right of an elastic one has no
  // partner and cannot be resized.
  Integer mode = 0;
  if (!elastic || column->Left() < elastic->Left())
    mode = 1;
  else if (column == elastic && next)
    mode = 2;
  else if (elastic->Left() < column->Left() && next)
    mode = 3;
  if (mode == 0) return;
  if (column->Width() + (mode == 2 ? 0 : delta) < 3) return;
  if (column->Width() + delta > ZtMultiGridMaxExtent || (next && next->Width() - delta > ZtMultiGridMaxExtent)) return;
  if (next && (mode == 2 || mode == 3) && next->Width() - delta < 3) return;
  if (elastic && mode == 1 && elastic->Width() - delta < 3) return;
  busy = true;
  // Noted before the loop, as it changes the very widths it compares with.
  const Integer oldLeft = column->Left(), oldWidth = column->Width();
  const Integer nextLeft = next ? next->Left() : -1;
  try {
    BeginLayout();
    // Columns of other layouts at the same place with the same width are changed too, so rows with
    // different layouts stay lined up, unless the caller wants only the column's own layout.
    for (TZtMultiGridCustomColumn* c : fColumns) {
      if (!c->Visible() || c->Line() != column->Line()) continue;
      if (ownLayoutOnly && c->Layout() != column->Layout()) continue;
      if ((mode == 1 || mode == 3) && c->Left() == oldLeft && c->Width() == oldWidth) c->SetWidth(c->Width() + delta);
      if ((mode == 2 || mode == 3) && next && c->Left() == nextLeft) c->SetWidth(c->Width() - delta);
    }
    EndLayout();
  } catch (...) {
    busy = false;
    throw;
  }
  busy = false;
}

void TZtMultiGrid::DoEnter() { vcl::TCustomControl::DoEnter(); }

void TZtMultiGrid::DoExit() {
  if (fOptions.Contains(goClearHighlightRowOnLostFocus)) fActiveRows->Refresh();
  if (fGridLink->Active()) {
    TDataSet* ds = fGridLink->DataSet();
    try {
      // An untouched new record is dropped where the option says so; in the other cases the link
      // passes the controls' texts on to the record.
      if (fOptions.Contains(goCancelOnExit) && ds->State() == vcl::dsInsert && !ds->Modified() &&
          !fGridLink->IsModified())
        ds->Cancel();
      else
        fGridLink->UpdateRecord();
    } catch (...) {
      // A text the record refuses brings the focus back to the grid, and the error goes on, so the
      // person can correct it.
      if (CanFocus()) SetFocus();
      throw;
    }
  }
  vcl::TCustomControl::DoExit();
}

// [SECTION] Data binding

void TZtMultiGrid::UpdateRowCount() {
  if (!fEnableCalculateRowCount) return;
  const Integer h = Parent() ? ClientHeight() : Height();
  // A height of 400 with rows of 20 and row lines gives 400 / 21 = 19, less one for the title, 18.
  // A grid too low for any row counts 0; an unchanged count ends the method, as the steps below
  // read the rows again.
  Integer n = h / (fRowHeight + (fOptions.Contains(goRowLines) ? 1 : 0));
  if (fOptions.Contains(goHeaders)) --n;
  if (n < 0) n = 0;
  if (n == fRowCount) return;
  fRowCount = n;
  // The rows are read again (which leaves edit mode); the record and what
  // was typed into it stay.
  TZtMultiGridCustomColumn* typedInto = fEditMode ? TypedIntoColumn() : nullptr;
  const String typed = fEditText;
  UpdateBufferCount();
  UpdateDataRowCount();
  ActiveChanged();
  if (typedInto) RestoreTypedText(typedInto, typed);
}

void TZtMultiGrid::UpdateBufferCount() {
  // The link keeps at least one record even when no row fits, because the current record has to be
  // held somewhere.
  const Integer n = std::max<Integer>(fRowCount, 1);
  if (fGridLink->BufferCount() != n) fGridLink->SetBufferCount(n);
}

void TZtMultiGrid::UpdateDataRowCount() {
  const Integer n = fGridLink->Active() ? fGridLink->RecordCount() : 0;
  // At least one row is shown, so an empty data set still has a current row to draw.
  SetDataRowCount(std::max<Integer>(n, 1));
}

void TZtMultiGrid::SetCurrentRow(Integer row) {
  // The old row is drawn again without the current look before the index moves on. The editor's
  // row is set after InvalidateEditor, which resets it.
  InvalidateDataRow(fRowIndex);
  fRowIndex = row;
  InvalidateEditor();
  fInplaceRow = fRowIndex;
  if (fOptions.Contains(goHeaders)) InvalidateRow(0);
  InvalidateDataRow(fRowIndex);
}

void TZtMultiGrid::UpdateActive() {
  SetCurrentRow(fGridLink->Active() ? fGridLink->ActiveRecord() : 0);
  // The column is let go but remembered, so the editor comes up at the same column of the record
  // just reached.
  if (fSelectedColumn) ResetSelectedColumn(false);
  UpdateScrollBar();
  UpdateInfoGridPanel();
}

void TZtMultiGrid::UpdateScrollBar() {
  if (!fGridLink->Active() || !HandleAllocated()) return;
  TDataSet* ds = fGridLink->DataSet();
  vcl::TScrollInfo now;
  now.fMask = vcl::SIF_ALL;
  vcl::GetScrollInfo(Handle(), vcl::SB_VERT, now);
  vcl::TScrollInfo info;
  info.fMask = vcl::SIF_ALL;
  if (ds->IsSequenced()) {
    info.nMin = 1;
    // The furthest a thumb can go is the maximum less the page plus one, so the page is added
    // here: with 100 records and 20 rows the maximum is 119, and the thumb stops at 119 - 20 + 1 =
    // 100, the last record.
    info.nMax = ds->RecordCount() + fRowCount - 1;
    // With few records the page would cover the whole range and the bar would vanish, which would
    // change the client width; one more than the page keeps it there.
    if (info.nMax <= fRowCount) info.nMax = fRowCount + 1;
    info.nPage = vcl::UINT(fRowCount);
    const vcl::TDataSetState st = ds->State();
    // A record being inserted has no settled number, so the thumb stays where it is.
    info.nPos = (st == vcl::dsInactive || st == vcl::dsBrowse || st == vcl::dsEdit) ? ds->RecNo() : now.nPos;
  } else {
    info.nMin = 0;
    info.nMax = 4;
    info.nPage = 0;
    info.nPos = ds->Bof() ? 0 : ds->Eof() ? 4 : 2;
  }
  // Set only when something differs, because Paint calls this each time and setting the bar causes
  // drawing of its own.
  if (info.nMin != now.nMin || info.nMax != now.nMax || info.nPage != now.nPage || info.nPos != now.nPos)
    vcl::SetScrollInfo(Handle(), vcl::SB_VERT, info, true);
}

// Writes the typed text into the selected column's field, putting the record into edit state when
// it is not yet. When nothing was typed it does nothing, so callers use it freely before leaving a
// cell.
void TZtMultiGrid::UpdateData() {
  try {
    if (fSelectedColumn && fEditTextModified) {
      vcl::TDataSource* s = DataSource();
      if (s && (s->State() == vcl::dsEdit || s->State() == vcl::dsInsert || fGridLink->Edit())) {
        // A text the cell's edit mask refuses is never written: named as a
        // column names a value it refuses, the person stays in the cell.
        if (fInplaceEdit && fInplaceEdit->IsMasked() && fEditTextColumn == fSelectedColumn) {
          try {
            fInplaceEdit->ValidateEdit();
          } catch (const vcl::EDBEditError& e) {
            ZtNotifyMessage(fSelectedColumn->Caption(), e.Message(), mdError, vcl::GetParentForm(this), false, 0);
            // The message has been shown, so a silent exception stops whatever wanted to leave the
            // cell.
            rtl::Abort();
          }
        }
        fSelectedColumn->SetText(fEditText);
        if (!IsDestroying()) RepaintCurrentRow();
      }
    }
  } catch (...) {
    // Cleared after a failure too, so the refused text is not tried again by the next step, such
    // as the reset of the column or the leaving of edit mode.
    fEditTextModified = false;
    throw;
  }
  fEditTextModified = false;
}

void TZtMultiGrid::FinalizeColumns() {
  if (!fGridLink->Active()) return;
  TDataSet* ds = fGridLink->DataSet();
  // A new record nobody typed into is cancelled instead of being written; otherwise the texts
  // still in the controls go into the record.
  if (ds->State() != vcl::dsInsert || ds->Modified() || fGridLink->IsModified())
    fGridLink->UpdateRecord();
  else
    ds->Cancel();
}

void TZtMultiGrid::FindValueInGrid(bool onlyWhereOffered) {
  TDataSet* ds = fGridLink->DataSet();
  if (!ds) return;
  // Changes still being made are posted first, so the search looks at the stored records.
  ZtPostPendingChanges(ds, vcl::GetParentForm(this), nullptr, false);
  // The host's dialog finds the value and may set
  // LastFindingValueInGridSuccessful.
  if (onlyWhereOffered)
    CFxGridFindDialog::TryMultiGridFindDialog(this);
  else
    CFxGridFindDialog::ExecuteMultiGridFindDialog(this);
}

bool TZtMultiGrid::CanDelete() {
  return fGridLink->Active() && !fReadOnly && fGridLink->DataSet()->CanModify() &&
         !ComponentState().Contains(vcl::csDesigning);
}

// Brings the grid in line with an opened or closed data set. It also runs when the number of rows
// changes, so it must not assume the state is new; the marks stay in that case because
// SetLinkActive compares first.
void TZtMultiGrid::ActiveChanged() {
  const bool active = fGridLink->Active();
  fBookmarks->SetLinkActive(active);
  Integer row = 0;
  if (active) {
    row = fGridLink->ActiveRecord();
    // What was typed belonged to the rows as they were; UpdateRowCount, which wants to keep it,
    // saves it beforehand and puts it back.
    fEditTextModified = false;
    fOldRecordCount = fGridLink->DataSet()->RecordCount();
  } else {
    SetEditMode(false);
    fOldRecordCount = 0;
  }
  UpdateDataRowCount();
  SetCurrentRow(row);
  UpdateScrollBar();
  if (active) SetEditMode(fOptions.Contains(goAlwaysShowEditor));
  RepaintGrid();
}

void TZtMultiGrid::DataSetChanged() {
  UpdateDataRowCount();
  // Set by EditingChanged when just the current record ended its edit with the number of records
  // unchanged. One row is then drawn instead of all, and the editor shows what was stored.
  if (fRecordChanged) {
    RepaintCurrentRow();
    if (fEditMode && fInplaceEdit) fInplaceEdit->UpdateContents();
  } else if (!fGridLink->InScroll()) {
    // A scroll keeps the rows that stay (DataSetScrolled).
    fActiveRows->Refresh();
    Invalidate();
  }
  fRecordChanged = false;
  UpdateActive();
  // The record changed in the middle of a step to the next or previous cell: the column is looked
  // up in the new row's layout from the side it is entered.
  if (fWrapFlag != 0) {
    Integer wrap = 0;
    if (fWrapFlag > 0) {
      fInplaceCol = FindEditableColumn(true, fInplaceCol, wrap);
      fWrapFlag = wrap;
    }
    if (fWrapFlag < 0) {
      const TZtColumnList* layout = GetLayouts(ActiveLayout());
      fInplaceCol = layout ? FindEditableColumn(false, Integer(layout->size()) - 1, wrap) : 0;
    }
    ResetSelectedColumn(true);
  }
  ShowEditor();
  if (fGridLink->Active()) fOldRecordCount = fGridLink->DataSet()->RecordCount();
}

void TZtMultiGrid::DataSetScrolled(Integer distance) {
  if (distance != 0) {
    // The rows that stay show the records they showed; only the rows that
    // come in and the row that held the current record (it loses the
    // current row's look) are drawn again.
    const Integer wasCurrent = fGridLink->RowIndexBeforeScroll() - distance;
    fActiveRows->Scroll(distance);
    if (wasCurrent >= 0 && wasCurrent < fActiveRows->RowListCount()) fActiveRows->GetRows(wasCurrent)->SetDirty(true);
    Invalidate();
  }
  UpdateActive();
}

// Comes when an edit begins and when it ends. It only prepares the notes from which the
// DataSetChanged that follows decides how much to draw.
void TZtMultiGrid::EditingChanged() {
  const bool editing = fGridLink->Editing();
  // A text typed belongs to the edit it was typed in: once the record is
  // posted or cancelled, nothing of it is written.
  if (!editing) {
    fEditTextColumn = nullptr;
    fEditTextModified = false;
  }
  // An edit begun by other means than typing, such as a button, opens the editor, provided the
  // focus is in the grid.
  if (editing && IsGridFocused()) SetEditMode(true);
  if (!editing && !fOptions.Contains(goAlwaysShowEditor)) SetEditMode(false);
  bool repainted = false;
  // The flag still tells of the state before this call: an insertion that was under way adds or
  // removes a row when it changes, so all rows are drawn.
  if (fInserting) {
    RepaintGrid();
    repainted = true;
  }
  TDataSet* ds = fGridLink->DataSet();
  fInserting = ds && ds->State() == vcl::dsInsert;
  fRecordChanged = !editing;
  // A changed number of records shifts rows, so drawing the current one alone would not do.
  if (!editing && !repainted && ds && ds->RecordCount() != fOldRecordCount) fRecordChanged = false;
  if (!editing && fHideLinesAfterEdit >= 0) {
    // FocusControl showed whole rows to reach a field on a hidden line; with the edit over, the
    // line chosen by the person comes back. The note is cleared first, because SetVisibleLine can
    // lead back here.
    const Integer line = fHideLinesAfterEdit;
    fHideLinesAfterEdit = -1;
    SetVisibleLine(line);
  }
}

void TZtMultiGrid::FocusControl(vcl::TField** field) {
  if (!fEditMode || !field || !*field) return;
  // The first pass looks among the columns shown now, the second, after showing whole rows, among
  // those of the other lines. On success the caller's field pointer is cleared, which tells it
  // that the field has been dealt with.
  for (Integer pass = 0; pass < 2; ++pass) {
    const TZtColumnList* layout = GetLayouts(ActiveLayout());
    if (layout)
      for (size_t i = 0; i < layout->size(); ++i) {
        TZtMultiGridCustomColumn* c = (*layout)[i];
        if (c->Visible() && !c->ReadOnly() && c->Field() == *field) {
          ResetSelectedColumn(true);
          if (CanFocus()) SetFocus();
          fInplaceCol = Integer(i);
          fWrapFlag = 0;
          ShowEditor();
          *field = nullptr;
          return;
        }
      }
    if (fVisibleLine < 0) break;
    // Remembered so that EditingChanged can go back to the one line when the edit ends.
    fHideLinesAfterEdit = fVisibleLine;
    SetVisibleLine(-1);
  }
  fWrapFlag = 0;
}

void TZtMultiGrid::RecordChanged(vcl::TField* field) {
  // No field means the whole record changed. A change in a field other than the one being edited
  // draws nothing here.
  if (fEditMode && (!field || (fSelectedColumn && fSelectedColumn->Field() == field))) {
    if (fOptions.Contains(goRepaintAllLines))
      RepaintGrid();
    else
      RepaintCurrentRow();
  }
  if (fGridLink->Active()) fOldRecordCount = fGridLink->DataSet()->RecordCount();
}

// [SECTION] Selection

void TZtMultiGrid::EndSelectedRowsChange() {
  // Only the outermost end sends the event, so a batch of changes is reported once. One end too
  // many is a programming error: the count is repaired and an exception thrown.
  if (--fBeginEndSelectedRowsChangeCounter < 0) {
    fBeginEndSelectedRowsChangeCounter = 0;
    throw EMultiGrid(u"Assertion failure (uZtMultiGrid)");
  }
  if (fBeginEndSelectedRowsChangeCounter == 0) {
    fSelectedRowsChangeCounter = 0;
    DoSelectedRowsChange();
    if (HandleAllocated()) Update();
  }
}

void TZtMultiGrid::ChangeSelection(const std::function<void()>& change) {
  ZtGridChangeSelection(*this, change, [this] { RepaintGrid(); });
}

bool TZtMultiGrid::HasDataDataSet() const {
  vcl::TDataSource* s = DataSource();
  return s && dynamic_cast<TZtDataDataSet*>(s->DataSet());
}

namespace {

constexpr char16_t SZtMgUnselectText[] = u"Odznačovanie záznamov v gride";
constexpr char16_t SZtMgUnselectProgress[] = u"Odznačovanie záznamov v gride: %s";

// The data data set whose collection the fast path may read: none when a
// filter is in force, as the collection holds the records it hides too.
TZtDataDataSet* ZtMgUnfilteredData(TDataSet* ds) {
  auto* dds = dynamic_cast<TZtDataDataSet*>(ds);
  return dds && !(dds->Filtered() && dds->OnFilterRecord()) ? dds : nullptr;
}

// The items of a collection with their IDs, sorted by `less` for binary
// searches by ID.
struct TZtMgItemsById {
  std::vector<std::pair<String, TZtDataItem*>> Items;
  template <class TLess>
  void Sort(TLess less) {
    std::stable_sort(Items.begin(), Items.end(), [&](const auto& a, const auto& b) { return less(a.first, b.first); });
  }
  // The items whose ID `compare` finds equal to the key (negative: the ID
  // lies before the key).
  template <class TCompare>
  void Find(TCompare compare, const std::function<void(TZtDataItem*)>& found) const {
    // Needs the items sorted in the same order in which `compare` judges them. With the IDs A, B,
    // B, C and the key B the first place not below the key is the first B, and both B items are
    // reported.
    auto it = std::partition_point(Items.begin(), Items.end(), [&](const auto& e) { return compare(e.first) < 0; });
    for (; it != Items.end() && compare(it->first) == 0; ++it) found(it->second);
  }
};

TZtMgItemsById ZtMgItemsById(TZtDataDataSet* dds) {
  TZtMgItemsById out;
  for (TZtDataItem* item : ZtMgItems(dds->Collection()->GetAllItems())) out.Items.emplace_back(item->GetID(), item);
  return out;
}

// Calls `found` with every item whose ID equals a member of `ids` as the
// member's data type compares; the IDs are sorted once per data type among
// the members. `step` runs before each member, with its index.
void ZtMgFindByParams(TZtDataDataSet* dds, TZtParameters* ids, const std::function<void(Integer)>& step,
                      const std::function<void(TZtDataItem*)>& found) {
  TZtMgItemsById byId = ZtMgItemsById(dds);
  std::vector<TZtDataType> sortedBy;
  for (Integer i = 0; i < ids->Count(); ++i) {
    step(i);
    const TZtParameter* member = ids->GetParam(i);
    const TZtDataType type = member->DataType();
    // Compared with the type of the member before only: two numbers and then a text sort twice,
    // while number, text, number sort three times. Members grouped by type are therefore the
    // cheapest.
    if (sortedBy.empty() || sortedBy.back() != type) {
      byId.Sort([type](const String& a, const String& b) { return CfxBusinessKeyTyped::Compare(type, a, b) < 0; });
      sortedBy.push_back(type);
    }
    // The member's own comparison, turned round: the ID against the member.
    byId.Find([member](const String& id) { return -CfxBusinessKeyTyped::CompareParameterWithString(member, id); },
              found);
  }
}

}  // namespace

void TZtMultiGrid::SetInfoGridPanel(TZtInfoGridPanel* value) {
  if (value == fInfoGridPanel) return;
  if (fInfoGridPanel) fInfoGridPanel->RemoveFreeNotification(this);
  fInfoGridPanel = value;
  if (fInfoGridPanel) {
    fInfoGridPanel->SetMultiSelect(MultiSelect());
    fInfoGridPanel->FreeNotification(this);
  }
  // Fills the new panel, as the grid's Invalidate passes it the present counts.
  Invalidate();
}

void TZtMultiGrid::UpdateInfoGridPanel() {
  if (IsDestroying() || !fInfoGridPanel || !fGridLink->Active()) return;
  TDataSet* ds = fGridLink->DataSet();
  fInfoGridPanel->SetMultiSelect(MultiSelect());
  fInfoGridPanel->SetAllCount(ds->RecordCount());
  fInfoGridPanel->SetActual(ds->RecNo());
  fInfoGridPanel->SetSelectedCount(fBookmarks->Count());
}

TZtDataItem* TZtMultiGrid::GetSelectedDataItem(Integer index) {
  if (index < 0 || index >= fBookmarks->Count()) return nullptr;
  return ZtGridDataItemOf(fBookmarks->GetItem(index));
}

void TZtMultiGrid::SelectAll() {
  if (!MultiSelect() || !fGridLink->Active()) return;
  // Without a filter the marks are made straight from the collection, with no record being
  // visited. Under a filter the shown rows are walked, since the collection includes those it
  // hides.
  if (ZtMgUnfilteredData(fGridLink->DataSet())) {
    // The cast picks the overload that takes parameters; there a null pointer means all rows.
    SelectRows(static_cast<TZtParameters*>(nullptr));
    return;
  }
  ChangeSelection([&] { SelectRowsInCommonDataSet(hsAll, nullptr); });
}

void TZtMultiGrid::UnselectAll() {
  if (!MultiSelect()) return;
  ChangeSelection([&] { fBookmarks->Clear(); });
  UpdateInfoGridPanel();
}

void TZtMultiGrid::InvertSelectedRows() {
  if (!MultiSelect() || !fGridLink->Active()) return;
  TDataSet* ds = fGridLink->DataSet();
  if (ds->IsEmpty()) return;
  if (TZtDataDataSet* dds = ZtMgUnfilteredData(ds)) {
    ChangeSelection([&] {
      std::vector<TBookmark> all;
      for (TZtDataItem* item : ZtMgItems(dds->Collection()->GetAllItems())) all.push_back(item->AsDataBookmark());
      // Merged with the marks in one pass, so marked rows lose their mark and the others get one
      // without a search for each row.
      fBookmarks->InvertItems(std::move(all));
    });
    UpdateInfoGridPanel();
    return;
  }
  ChangeSelection([&] { SelectRowsInCommonDataSet(hsInverse, nullptr); });
}

// Adds to the marks already there and returns how many there are in all, not how many were new.
// Null stands for all rows, while an empty set of IDs selects none and returns 0.
Integer TZtMultiGrid::SelectRows(TZtParameters* ids) {
  if (!HasDataDataSet() || !fGridLink->Active() || (ids && ids->Count() == 0)) return 0;
  TZtDataDataSet* dds = ZtMgUnfilteredData(fGridLink->DataSet());
  if (!dds) return SelectRowsInCommonDataSet(hsAll, ids);
  ChangeSelection([&] {
    OpenWaitWindow(SZtGridSelectCaption, SZtGridSelectText, 0);
    std::vector<TBookmark> found;
    const auto progress = [&](Integer i) {
      // The text is renewed at each hundredth row, since drawing it for each one would cost more
      // than the selecting.
      if (i % 100 == 0)
        SetWaitWindowText(rtl::Format(SZtGridSelectProgress, {rtl::IntToStr(fBookmarks->Count() + Integer(found.size()))}));
    };
    try {
      if (!ids) {
        Integer i = 0;
        for (TZtDataItem* item : ZtMgItems(dds->Collection()->GetAllItems())) {
          progress(i++);
          found.push_back(item->AsDataBookmark());
        }
      } else {
        ZtMgFindByParams(dds, ids, progress, [&](TZtDataItem* item) { found.push_back(item->AsDataBookmark()); });
      }
      fBookmarks->AddItems(std::move(found));
    } catch (...) {
      // The waiting window is closed on both ways out; otherwise it would stay on the screen over
      // the error message.
      CloseWaitWindow(100);
      throw;
    }
    CloseWaitWindow(100);
  });
  UpdateInfoGridPanel();
  return fBookmarks->Count();
}

Integer TZtMultiGrid::SelectRows(StringView rows) {
  if (!HasDataDataSet() || !fGridLink->Active()) return 0;
  std::vector<String> tokens;
  size_t pos = 0;
  while (pos < rows.size()) {
    while (pos < rows.size() && rows[pos] == u';') ++pos;
    if (pos >= rows.size()) break;
    size_t end = rows.find(u';', pos);
    if (end == StringView::npos) end = rows.size();
    const String token(rows.substr(pos, end - pos));
    if (token.find_first_not_of(u' ') == String::npos) break;
    tokens.push_back(token);
    pos = end;
  }
  TZtDataDataSet* dds = ZtMgUnfilteredData(fGridLink->DataSet());
  if (!dds) {
    // The common walk matches the IDs' texts exactly.
    TZtParameters ids;
    for (const String& t : tokens) ids.New<TZtStringParameter>(u"")->SetAsString(t);
    // With no IDs the walk must not be started, because it takes an empty set as a wish for all
    // rows.
    return tokens.empty() ? fBookmarks->Count() : SelectRowsInCommonDataSet(hsAll, &ids);
  }
  ChangeSelection([&] {
    TZtMgItemsById byId = ZtMgItemsById(dds);
    const auto compare = [](StringView a, StringView b) {
      return CFxString::AnsiCompareTextWithStringSort(a, b, true);
    };
    // Sorted with the very comparison used for searching; the binary search would miss items if
    // the two differed.
    byId.Sort([&](const String& a, const String& b) { return compare(a, b) < 0; });
    std::vector<TBookmark> found;
    for (const String& t : tokens)
      byId.Find([&](const String& id) { return compare(id, t); },
                [&](TZtDataItem* item) { found.push_back(item->AsDataBookmark()); });
    fBookmarks->AddItems(std::move(found));
  });
  UpdateInfoGridPanel();
  return fBookmarks->Count();
}

// Walks the rows as the data set shows them, so a filter is respected and any kind of data set
// will do. With hsInverse each row is toggled and the IDs are not looked at; without IDs, or with
// a data set whose items have none to offer, all rows are added.
Integer TZtMultiGrid::SelectRowsInCommonDataSet(TZtHowToSelectCommonDataSet how, TZtParameters* ids) {
  TDataSet* ds = fGridLink->Active() ? fGridLink->DataSet() : nullptr;
  if (!ds) return fBookmarks->Count();
  auto* dds = dynamic_cast<TZtDataDataSet*>(ds);
  // Matching IDs: their texts, looked up at once.
  std::vector<String> wanted;
  const bool match = dds && ids && ids->Count() > 0;
  if (match) {
    for (Integer i = 0; i < ids->Count(); ++i) wanted.push_back(ids->GetParam(i)->AsString());
    std::sort(wanted.begin(), wanted.end());
  }
  ChangeSelection([&] {
    OpenWaitWindow(SZtGridSelectCaption, SZtGridSelectText, 0);
    // The rows' marks are gathered in the shown order and merged into the
    // list at once, sorted once: put in one by one, every row of a list
    // sorted against the marks' order (a descending sort) went to the front
    // of the list, moving all the marks before it.
    std::vector<TBookmark> found;
    const auto merge = [&] {
      if (how == hsInverse) fBookmarks->InvertItems(std::move(found));
      else fBookmarks->AddItems(std::move(found));
      found.clear();
    };
    try {
      TZtGridDisabledControls off(ds);
      // The walk moves the current record, so its bookmark is kept and gone back to at the end, if
      // the record is still there.
      const TBookmark here = ds->GetBookmark();
      ds->First();
      Integer n = 0;
      while (!ds->Eof()) {
        if (how == hsInverse || !match) {
          found.push_back(ds->GetBookmark());
        } else if (TZtDataItem* item = dds->CurrentItem();
                   item && std::binary_search(wanted.begin(), wanted.end(), item->GetID())) {
          found.push_back(ds->GetBookmark());
        }
        ds->Next();
        if (++n % 100 == 0)
          SetWaitWindowText(rtl::Format(
              SZtGridSelectProgress, {rtl::IntToStr(how == hsInverse ? n : Integer(found.size()))}));
      }
      merge();
      if (!here.empty() && ds->BookmarkValid(here)) ds->GotoBookmark(here);
    } catch (...) {
      // What the walk reached before it failed is selected, as before.
      try {
        merge();
      } catch (...) {
      }
      CloseWaitWindow(100);
      throw;
    }
    CloseWaitWindow(100);
  });
  UpdateInfoGridPanel();
  return fBookmarks->Count();
}

// Reads the collection even under a filter: taking marks away for rows that are hidden does no
// harm to the rest. Null clears all marks, an empty set of IDs changes nothing.
Integer TZtMultiGrid::UnSelectRows(TZtParameters* ids) {
  auto* dds = fGridLink->Active() ? dynamic_cast<TZtDataDataSet*>(fGridLink->DataSet()) : nullptr;
  if (!dds || (ids && ids->Count() == 0)) return 0;
  if (!ids) {
    ChangeSelection([&] { fBookmarks->Clear(); });
    return fBookmarks->Count();
  }
  ChangeSelection([&] {
    OpenWaitWindow(SZtGridSelectCaption, SZtMgUnselectText, 0);
    try {
      std::vector<TBookmark> found;
      ZtMgFindByParams(
          dds, ids,
          [&](Integer i) {
            if (i % 100 == 0)
              SetWaitWindowText(rtl::Format(SZtMgUnselectProgress, {rtl::IntToStr(fBookmarks->Count())}));
          },
          [&](TZtDataItem* item) { found.push_back(item->AsDataBookmark()); });
      fBookmarks->DeleteItems(std::move(found));
    } catch (...) {
      CloseWaitWindow(100);
      throw;
    }
    CloseWaitWindow(100);
  });
  UpdateInfoGridPanel();
  return fBookmarks->Count();
}

void TZtMultiGrid::FillListFromSelectedRows(std::vector<TBookmark>& list, bool useRowSelect) {
  list.clear();
  list = fBookmarks->Items();
  // With no marks the current record stands for the selection, where the caller wants that.
  if (list.empty() && useRowSelect && fGridLink->Active() && !fGridLink->DataSet()->IsEmpty())
    list.push_back(fGridLink->DataSet()->GetBookmark());
}

// No value means that the data set has no data items at all, which is different from an empty
// selection. Unsorted, the items come in the order of their marks; sorted, in the order of the
// collection, where each item is looked up among the marks and the walk stops once as many as
// there are marks have been found.
std::optional<std::vector<TZtDataItem*>> TZtMultiGrid::SelectedItems(bool useRowSelect, bool sorted) {
  auto* dds = dynamic_cast<TZtDataDataSet*>(fGridLink->DataSet());
  if (!dds) return std::nullopt;
  std::vector<TZtDataItem*> items;
  if (fBookmarks->Count() == 0) {
    if (TZtDataItem* item = useRowSelect ? dds->CurrentItem() : nullptr) items.push_back(item);
  } else if (!sorted) {
    for (const TBookmark& b : fBookmarks->Items())
      if (TZtDataItem* item = ZtGridDataItemOf(b)) items.push_back(item);
  } else {
    const size_t selected = size_t(fBookmarks->Count());
    for (TZtDataItem* item : ZtMgItems(dds->Collection()->GetAllItems())) {
      if (items.size() >= selected) break;
      if (fBookmarks->IndexOf(item->AsDataBookmark()) >= 0) items.push_back(item);
    }
  }
  return items;
}

void TZtMultiGrid::FillListFromSelectedRows(IZtDataItemList* list, bool useRowSelect) {
  const auto items = list ? SelectedItems(useRowSelect, false) : std::nullopt;
  // Where the data set has no items the list is left as it was, not emptied.
  if (!items) return;
  list->Clear();
  for (TZtDataItem* item : *items) list->Add(item);
}

void TZtMultiGrid::FillListFromSelectedRows(rtl::TList* list, bool useRowSelect) {
  if (!list) throw EMultiGrid(u"Assertion failure (uZtMultiGrid)");
  // Emptied before the items are asked for, so here the caller gets an empty list also from a data
  // set without items.
  list->Clear();
  if (const auto items = SelectedItems(useRowSelect, false))
    for (TZtDataItem* item : *items) list->Add(item);
}

void TZtMultiGrid::FillListFromSelectedRows(rtl::TStrings* list, bool useRowSelect) {
  if (!list) throw EMultiGrid(u"Assertion failure (uZtMultiGrid)");
  list->Clear();
  if (const auto items = SelectedItems(useRowSelect, false))
    for (TZtDataItem* item : *items) list->Add(item->GetID());
}

void TZtMultiGrid::FillSortedListFromSelectedRows(IZtDataItemList* list) {
  const auto items = list ? SelectedItems(true, true) : std::nullopt;
  if (!items) return;
  list->Clear();
  for (TZtDataItem* item : *items) list->Add(item);
}

void TZtMultiGrid::FillSortedListFromSelectedRows(rtl::TList* list) {
  if (!list) throw EMultiGrid(u"Assertion failure (uZtMultiGrid)");
  list->Clear();
  if (const auto items = SelectedItems(true, true))
    for (TZtDataItem* item : *items) list->Add(item);
}

void TZtMultiGrid::FillStringsFromSelectedRows(rtl::TStrings* list) {
  if (!list) throw EMultiGrid(u"Assertion failure (uZtMultiGrid)");
  const auto items = SelectedItems(true, false);
  // Keeps the strings already in the list when the data set has no items, unlike the plain fill
  // above.
  if (!items) return;
  list->Clear();
  for (TZtDataItem* item : *items) list->Add(item->GetID());
}

void TZtMultiGrid::FillSortedStringsFromSelectedRows(rtl::TStrings* list) {
  if (!list) throw EMultiGrid(u"Assertion failure (uZtMultiGrid)");
  const auto items = SelectedItems(true, true);
  if (!items) return;
  list->Clear();
  for (TZtDataItem* item : *items) list->Add(item->GetID());
}

// [SECTION] Clipboard

String TZtMultiGrid::GetTitleForClipboard(TColumnList& columns) {
  // Gives the title line and fills `columns` with the columns it names, in the same order, so
  // titles and cells of the copy cannot get out of step. A field shown in several layouts is
  // copied once.
  String line;
  std::vector<String> keys;
  for (TZtMultiGridCustomColumn* c : fColumns) {
    if (!c->Visible() || !c->Field()) continue;
    if (c->FieldName().find_first_not_of(u' ') == String::npos) continue;
    // A roll column shows a field of the object it refers to: a field of
    // its own beside a plain column of the same reference.
    String key = c->FieldName();
    if (auto* roll = dynamic_cast<TZtMultiGridCustomRollColumn*>(c))
      if (const String text = roll->TextField(); !text.empty()) key += u"." + text;
    // Compared without regard to case. A roll column on FIRM showing NAME has the key FIRM.NAME
    // and is copied beside a plain column FIRM, whose key is just FIRM.
    key = rtl::UpperCase(key);
    if (std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
    keys.push_back(key);
    columns.push_back(c);
    line += c->Caption() + u"\t";
  }
  return ZtGridTrimTrailingTabs(line);
}

// Reads whatever record the data set stands on, so the caller moves it first. Numbers go in
// without quotes, other texts quoted, and empty dates leave an empty cell that still takes its
// TAB.
String TZtMultiGrid::BuildClipboardRow(const TColumnList& columns, TDataSet* ds) {
  String line;
  for (TZtMultiGridCustomColumn* c : columns) {
    // For a lookup column the field is left out on purpose: its key may be a number while the text
    // shown is not, and the text has to be quoted.
    TField* f = dynamic_cast<TZtMultiGridLookupColumn*>(c) ? nullptr : ds->FindField(c->FieldName());
    const String text = c->DisplayText();
    // Every quoted cell doubles the quotes inside it: a memo or a lookup
    // text with a quote and a TAB stays in its column when pasted.
    // A null date, and a day outside the calendar's years, is an empty
    // cell, as in the DB grid's copy (a date column shows either as its
    // empty date, which is no text of the cell).
    const bool dateField = f && dynamic_cast<vcl::TDateTimeField*>(f) &&
                           TComponentHelper::DataSetAccessible(ds, f->FieldName(), u"");
    if ((dateField && f->DataType() == vcl::ftDateTime && (f->IsNull() || f->AsDateTime() == CFxDate::NullDate())) ||
        (dateField && !f->IsNull() && !ZtGridCalendarDate(f->AsDateTime())) ||
        (dynamic_cast<TZtMultiGridDateColumn*>(c) && text == SZtMultiGridEmptyDate)) {
      line += u"\t";
    } else if (f && dynamic_cast<vcl::TNumericField*>(f)) {
      line += text + u"\t";
    } else {
      ZtGridAppendQuotedCell(line, text);
    }
  }
  return ZtGridTrimTrailingTabs(line);
}

String TZtMultiGrid::SelectedRowsText() {
  TDataSet* ds = fGridLink->Active() ? fGridLink->DataSet() : nullptr;
  if (!ds) return {};
  TColumnList columns;
  String text = GetTitleForClipboard(columns) + u"\r\n";
  const TBookmark here = ds->GetBookmark();
  // The record the copy started on comes back however the walk ends.
  const auto returnHere = [&] {
    if (!here.empty() && ds->BookmarkValid(here)) ds->GotoBookmark(here);
  };
  OpenProgressWaitWindow(u"", SZtGridCopyWait, fBookmarks->Count(), 0);
  try {
    TZtGridDisabledControls off(ds);
    if (fBookmarks->Count() > 0) {
      // The rows in the order the grid shows them: a data data set's in its
      // collection's order, a memory data set's in its records' (a sort
      // puts them in another than that of their bookmarks), another's as a
      // walk over its rows meets them.
      std::vector<TBookmark> rows;
      if (HasDataDataSet()) {
        IPtr<IZtDataItemList> items = CFxDataItemListFactory::New();
        FillSortedListFromSelectedRows(items.get());
        for (Integer i = 0; i < items->GetCount(); ++i) rows.push_back(items->GetItem(i)->AsDataBookmark());
      } else if (auto* records = dynamic_cast<TRxMemoryData*>(ds)) {
        std::vector<std::pair<Integer, const TBookmark*>> placed;
        placed.reserve(fBookmarks->Items().size());
        for (const TBookmark& b : fBookmarks->Items()) {
          const TMemoryRecord* record = records->RecordOfBookmark(b.data(), b.size());
          // A mark that names no record is passed over as the walk below
          // passes it.
          if (record) placed.emplace_back(records->RecordPosition(record), &b);
        }
        std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        rows.reserve(placed.size());
        for (const auto& entry : placed) rows.push_back(*entry.second);
      } else {
        TBookmark current;
        // Ends as soon as as many rows have been found as there are marks, so a few marks near the
        // start do not cost a walk to the end.
        for (ds->First(); !ds->Eof() && rows.size() < fBookmarks->Items().size(); ds->Next()) {
          ds->GetBookmarkInto(current);
          Integer at = 0;
          if (fBookmarks->Find(current, at)) rows.push_back(current);
        }
      }
      for (const TBookmark& b : rows) {
        // A mark whose record has gone gives no line but still counts as progress.
        if (ds->BookmarkValid(b)) {
          ds->GotoBookmark(b);
          text += BuildClipboardRow(columns, ds) + u"\r\n";
        }
        AdvanceWaitWindow();
      }
      returnHere();
    } else if (!ds->IsEmpty()) {
      text += BuildClipboardRow(columns, ds) + u"\r\n";
    }
  } catch (...) {
    returnHere();
    CloseWaitWindow(100);
    throw;
  }
  CloseWaitWindow(100);
  return text;
}

bool TZtMultiGrid::CopyAllowed() {
  // A grid outside any user's session has nobody whose right could be
  // asked: the copy is refused, saying so.
  IPtr<IZtContext> context = Context();
  if (!context) {
    ZtNotifyMessage(SZtGridNoRightCaption, SZtMultiGridNoContext, mdExclamation, vcl::GetParentForm(this), false, 0);
    return false;
  }
  return ZtGridCopyAllowed(context.get(), vcl::GetParentForm(this));
}

void TZtMultiGrid::SaveSelectedRowsToClipboard() {
  if (!fGridLink->Active() || !CopyAllowed()) return;
  // The text is complete before the clipboard is touched, so a copy that fails leaves there what
  // was there before.
  const String text = SelectedRowsText();
  vcl::Clipboard()->SetAsText(text);
}

// [SECTION] Delete

void TZtMultiGrid::DoAfterDelete() {
  if (OnAfterDelete) OnAfterDelete(this);
}

// The question asked for a record during the deletion of marked rows. Yes and No decide about this
// record; Cancel also ends the walk, by way of the flag DoDelete looks at. With any other answer
// `perform` stays as it was given.
void TZtMultiGrid::ConfirmDeleteRecord(TDataSet*, StringView msg, bool& perform) {
  const Integer answer = fDeleteAutoConfirmation->ShowDialog(
      vcl::GetParentForm(this), ZtApplicationTitle() + u" " + fActualConfirmationObjectName,
      String(msg) + u"\r\n" + SZtSoftDeleteQuestion, 2, fDeleteDlgIdent);
  if (answer == vcl::mrCancel) {
    perform = false;
    fCancelDeleteSelected = true;
  } else if (answer == vcl::mrYes) {
    perform = true;
  } else if (answer == vcl::mrNo) {
    perform = false;
  }
}

namespace {
// The data set's event wants a method of an object, so this one carries the call on to a function.
// It lives on the stack of DoDelete and must be out of the event again before that method ends.
struct TZtMgValidateHook : rtl::TObject {
  TZtMultiGrid* Grid = nullptr;
  std::function<void(TDataSet*, StringView, bool&)> Fn;
  void Handle(TZtDataDataSet* ds, const String& msg, bool& perform) { Fn(ds, msg, perform); }
};
}  // namespace

// Two ways: with marks each marked record is deleted in turn and the outcome reported; without
// them only the current record goes. Both ask first, with the second button as the default.
void TZtMultiGrid::DoDelete() {
  if (!fOptions.Contains(goAllowDelete) || !CanDelete() || fReadOnly) return;
  TDataSet* ds = fGridLink->DataSet();
  vcl::TCustomForm* parent = vcl::GetParentForm(this);
  if (MultiSelect() && fBookmarks->Count() > 0) {
    // Deleting marked rows would first have to post or cancel the record being changed, and that
    // is not decided here: the command stops silently.
    if (ds->State() == vcl::dsEdit || ds->State() == vcl::dsInsert || ds->State() == vcl::dsSetKey) rtl::Abort();
    if (ZtMessageDialog(ZtApplicationTitle(), ZtDeleteMarkedPrompt(fBookmarks->Count()), mdWarning, mdbYesNo, 2, {},
                        parent, false, 0) != vcl::mrYes)
      return;
    // A copy, because the walk goes on over it while the data set's events may change the marks.
    const std::vector<TBookmark> list = fBookmarks->Items();
    auto* dds = dynamic_cast<TZtDataDataSet*>(ds);
    TZtMgValidateHook hook;
    hook.Fn = [this](TDataSet* d, StringView m, bool& p) { ConfirmDeleteRecord(d, m, p); };
    Integer deleted = 0;
    // The marks of the records deleted (or gone) leave the selection in one
    // pass when the walk ends, however it ends.
    std::vector<TBookmark> gone;
    const auto dropGone = [&] {
      fBookmarks->DropItems(gone);
      gone.clear();
    };
    // Nothing the filter reads changes while the rows go.
    const vcl::THeldFilterAnswers held(ds);
    ds->DisableControls();
    // The data set's own handler stands aside for the walk and is put back
    // afterwards.
    const TZtDataDataSetValidateEvent ownValidate = dds ? dds->OnValidateDelete : TZtDataDataSetValidateEvent{};
    if (dds) dds->OnValidateDelete = rtl::MethodOf<&TZtMgValidateHook::Handle>(&hook);
    // The rows of a document refresh their header's fields once, after the
    // walk, instead of after every row deleted.
    auto* rows = dynamic_cast<TZtNotPositionedRowsObjectDataSet*>(ds);
    const bool headerRefresh = rows && rows->UpdateHeaderDatasetFields();
    if (headerRefresh) rows->SetUpdateHeaderDatasetFields(false);
    // On failure the refresh's own error does not hide the one that ended
    // the delete.
    auto cleanUp = [&](bool failing) {
      if (dds) dds->OnValidateDelete = ownValidate;
      ds->EnableControls();
      if (!headerRefresh) return;
      try {
        rows->SetUpdateHeaderDatasetFields(true);
      } catch (...) {
        if (!failing) throw;
      }
    };
    try {
      fDeleteAutoConfirmation->Start(SZtGridDeleteCaption, SZtGridDeleteWait);
      // One new identifier for the whole walk, handed to each question, so that all of them belong
      // to this one deletion. It is cleared again when the walk is over.
      fDeleteDlgIdent = ZRLGuid::CreateNew();
      fCancelDeleteSelected = false;
      try {
        for (const TBookmark& b : list) {
          fDeleteAutoConfirmation->Update();
          try {
            ds->GotoBookmark(b);
            fActualConfirmationObjectName.clear();
            if (auto* ods = dynamic_cast<TZtCustomObjectDataSet*>(ds))
              if (TZtDataItem* item = ods->CurrentItem()) fActualConfirmationObjectName = item->GetDisplayName();
          } catch (const rtl::Exception& e) {
            // The record is gone: the data set's error for a bookmark it no
            // longer has, or a bookmark it no longer finds.
            const auto* navigator = dynamic_cast<const ZtError*>(&e);
            const auto* database = dynamic_cast<const EZtDatabaseError*>(&e);
            // A record someone else has already deleted counts as deleted: its mark goes and the
            // walk continues. Any other error in reaching a record ends the walk.
            if ((navigator && navigator->ErrorCode() == ZtErrBookmarkNotFound) ||
                (database && database->ErrorCode == ZtErrBookmarkNotFound) || !ds->BookmarkValid(b)) {
              gone.push_back(b);
              ++deleted;
              continue;
            }
            // The walk cannot go on; what it deleted is reported with the
            // error that stopped it.
            fDeleteAutoConfirmation->AddConvertedError(e, fActualConfirmationObjectName);
            break;
          }
          try {
            ds->Delete();
            gone.push_back(b);
            ++deleted;
          } catch (const rtl::Exception& e) {
            // A record that refuses to be deleted is noted for the result and keeps its mark; the
            // walk goes on with the next one unless Cancel was chosen.
            fDeleteAutoConfirmation->AddConvertedError(e, fActualConfirmationObjectName);
            if (fCancelDeleteSelected) break;
          }
        }
        // Before the result is shown, so the rows behind the dialog and the count of marks already
        // agree with what happened. Calling it again in the error branch does no harm, as the list
        // has been emptied.
        dropGone();
        fDeleteAutoConfirmation->ShowResultDialog(parent, SZtMgDeleteResultCaption,
                                                  rtl::Format(SZtGridDeleteResultText, {rtl::IntToStr(deleted)}));
      } catch (...) {
        dropGone();
        fDeleteDlgIdent = rtl::TGUID{};
        fDeleteAutoConfirmation->Stop();
        throw;
      }
      fDeleteDlgIdent = rtl::TGUID{};
      fDeleteAutoConfirmation->Stop();
    } catch (...) {
      cleanUp(true);
      RepaintGrid();
      throw;
    }
    cleanUp(false);
    RepaintGrid();
    ZtShowDeletedCount(deleted, parent);
    DoAfterDelete();
    return;
  }
  const bool editing = ds->State() == vcl::dsEdit || ds->State() == vcl::dsInsert || ds->State() == vcl::dsSetKey;
  // An empty data set has nothing to delete, except when a first record is just being entered:
  // deleting then gives up that record.
  if (ds->IsEmpty() && !editing) return;
  if (ZtMessageDialog(ZtApplicationTitle(), SZtGridDeleteCurrent, mdWarning, mdbYesNo, 2, {}, parent, false, 0) !=
      vcl::mrYes)
    return;
  OpenWaitWindow(SZtGridDeleteCaption, SZtGridDeleteWait, 0);
  try {
    ds->Delete();
  } catch (...) {
    CloseWaitWindow(100);
    throw;
  }
  CloseWaitWindow(100);
  DoAfterDelete();
}

// [SECTION] Registration

void TZtMultiGrid::SetBorderStyle(vcl::TBorderStyle value) {
  if (fBorderStyle == value) return;
  fBorderStyle = value;
  // Border styles are given to a window when it is created, in CreateParams, so a change needs a
  // new window.
  RecreateWnd();
}

void TZtMultiGrid::GetChildren(const vcl::TGetChildProc& proc, vcl::TComponent* root) {
  // The columns set aside while one line is shown belong to the grid as
  // much as the shown ones: written under it, they read back into it.
  TColumnList columns = fColumns.ToVector();
  columns.insert(columns.end(), fHiddenColumns.begin(), fHiddenColumns.end());
  // Only columns owned by the component being written are reported; others belong to some other
  // owner's stream.
  for (TZtMultiGridCustomColumn* column : columns)
    if (column->Owner() == root) proc(column);
}

void InitializeZtMultiGrid() {
  // Makes the classes known by name so that forms can be read from their streams. It has to run
  // before the first form with such a grid is loaded.
  vcl::RegisterClasses({TZtMultiGrid::StaticClass(), TZtMultiGridColumn::StaticClass(),
                        TZtMultiGridBooleanColumn::StaticClass(), TZtMultiGridLookupColumn::StaticClass(),
                        TZtMultiGridDateColumn::StaticClass(), TZtMultiGridNumericTimeColumn::StaticClass(),
                        TZtMultiGridRollColumn::StaticClass(), TZtMultiGridObjectRollColumn::StaticClass()});
  vcl::RegisterMessageHandlers<TZtMultiGridCustomRollColumn, TZtMultiGridCustomColumn>().Handler(
      ZtMsgValidateRequestDone, &TZtMultiGridCustomRollColumn::WMAsyncValidate);
  vcl::TStyleManager::RegisterStyleHook(TZtInplaceEdit::StaticClass(),
                                        vcl::StyleHookClass<TZtInplaceEditStyleHook>(u"TZtInplaceEditStyleHook"));
}

void FinalizeZtMultiGrid() {
  // Takes back the style hook and the message handler; the names and classes have to match those
  // given at registration.
  vcl::TStyleManager::UnRegisterStyleHook(TZtInplaceEdit::StaticClass(),
                                          vcl::StyleHookClass<TZtInplaceEditStyleHook>(u"TZtInplaceEditStyleHook"));
  vcl::UnregisterMessageHandlers(typeid(TZtMultiGridCustomRollColumn));
}

}  // namespace zt::mg
