// The framework DB grid's data link, typed string list and sort-arrow
// images.
#include "base/lib/cmpl/uZtDBGridUtils.h"

#include <mutex>

#include "base/lib/cmpl/uDataSet.h"
#include "base/lib/cmpl/uZtDBGrid.h"
#include "platform/graphics/GfxBitmap.h"
#include "platform/graphics/GfxCanvas.h"
#include "platform/rtl/RtlLocks.h"
#include "platform/styles/StyleImageAssets.h"

namespace zt {

// --- the data link ------------------------------------------------------------------------

void TZtDBGridDataLink::DataSetChanged() {
  TGridDataLink::DataSetChanged();
  auto* grid = dynamic_cast<TZtDBGrid*>(Grid());
  TDataSet* dataSet = DataSet();
  // A sort or a change of the rows changes their order.
  if (grid) grid->DropSortedSelectedRows();
  // The sorted list is already dropped by now; only the refresh of the selection is skipped while
  // a record is edited, when nothing is selected or during a cursor walk.
  if (!grid || !dataSet || vcl::dsEditModes.Contains(dataSet->State()) || grid->SelectedRows()->Count() == 0 ||
      grid->InCursorWalk())
    return;
  // The refresh tells nobody: the rows the user chose are the same.
  const TZtDbGridAfterSelectionChangedEvent saved = grid->AfterSelectionChanged;
  // The handler is taken out for the refresh and put back on both ways out, so an exception cannot
  // leave the grid without it.
  grid->AfterSelectionChanged = nullptr;
  try {
    IPtr<IZtDataSetKeepsGridSelection> keeps;
    if (!Supports<IZtDataSetKeepsGridSelection>(static_cast<TObject*>(dataSet), keeps))
      grid->SelectedRows()->Refresh();
  } catch (...) {
    grid->AfterSelectionChanged = saved;
    throw;
  }
  grid->AfterSelectionChanged = saved;
}

void TZtDBGridDataLink::EditingChanged() {
  TGridDataLink::EditingChanged();
  auto* grid = dynamic_cast<TZtDBGrid*>(Grid());
  TDataSet* dataSet = DataSet();
  // Passes only once the data set has left its edit modes, after a post or a cancel; values kept
  // for the record may then no longer match its fields. Entering an edit ends here.
  if (!grid || !dataSet || vcl::dsEditModes.Contains(dataSet->State())) return;
  if (TZtDBGridColumns* columns = grid->Columns()) columns->ClearCacheOnCurrentRow(dataSet);
}

void TZtDBGridDataLink::FocusControl(TField** field) {
  if (IsModified()) TGridDataLink::FocusControl(field);
}

// --- the grid's sorted selection -------------------------------------------------------------

const std::vector<TBookmark>& TZtDBGrid::GetSortedSelectedRows() {
  // The flag, not the list's size, tells whether the list is built, so an empty selection is kept
  // as a result too.
  if (fSortedSelectedRowsValid) return fSortedSelectedRows;
  fSortedSelectedRows.clear();
  // Leaves the flag unset, so a later call tries again once the grid has a data set.
  if (!IsDataSetDriven()) return fSortedSelectedRows;
  if (auto* dataDs = dynamic_cast<TZtDataDataSet*>(DataSource()->DataSet())) {
    // The data set knows its order.
    const IPtr<IZtList<TBytes>> sorted = dataDs->SortBookmarkList(SelectedRows());
    // A nil answer gives an empty list, which still counts as built.
    for (Integer i = 0; sorted && i < sorted->GetCount(); ++i) fSortedSelectedRows.push_back(sorted->GetItem(i));
  } else {
    FillSortedListFromSelectedRows(fSortedSelectedRows);
  }
  fSortedSelectedRowsValid = true;
  return fSortedSelectedRows;
}

// --- the typed string list ------------------------------------------------------------------

void TZtDBGridTypedStringList::Sort() {
  // Orders by the typed comparison of fDataType, the same one IndexOfKey searches with.
  CustomSort([](rtl::TStringList* list, Integer a, Integer b) {
    return CfxBusinessKey::Compare(static_cast<TZtDBGridTypedStringList*>(list)->fDataType, list->Strings(a),
                                   list->Strings(b));
  });
}

// Binary search: the list must be in Sort's order for the current fDataType. With five items it
// looks at index 2 first, and for a greater key at 3, then 4. Among equal keys it returns
// whichever it meets first, not necessarily the lowest index; an empty list gives -1.
Integer TZtDBGridTypedStringList::IndexOfKey(StringView key) {
  Integer low = 0, high = Count() - 1;
  while (low <= high) {
    const Integer middle = low + (high - low) / 2;
    const Integer order = CfxBusinessKey::Compare(fDataType, Strings(middle), key);
    if (order == 0) return middle;
    if (order < 0)
      low = middle + 1;
    else
      high = middle - 1;
  }
  return -1;
}

// --- the sort-arrow images ------------------------------------------------------------------

namespace {

struct TZtUtilityImagesFree {
  void operator()(TObject* object) const { rtl::FreeObject(object); }
};

struct TZtUtilityImagesState {
  std::unique_ptr<rtl::TCriticalSection> Lock;
  std::unique_ptr<TZCLImageList, TZtUtilityImagesFree> Images;
  bool Stale = false;
};

// The state is built on the first call, so it does not depend on the order in which other statics
// are initialised.
TZtUtilityImagesState& ZtUtilityImages() {
  static TZtUtilityImagesState state;
  return state;
}

}  // namespace

void CFxUtilityImages::InitImages() {
  TZtUtilityImagesState& state = ZtUtilityImages();
  // The lock and the list must both exist before LoadImages, which returns without loading if
  // either is missing.
  state.Lock = std::make_unique<rtl::TCriticalSection>();
  state.Images.reset(rtl::NewObject<TZCLImageList>(16, 16, nullptr));
  LoadImages();
}

void CFxUtilityImages::LoadImages() {
  TZtUtilityImagesState& state = ZtUtilityImages();
  if (!state.Lock || !state.Images) return;
  std::lock_guard<rtl::TCriticalSection> guard(*state.Lock);
  // Cleared under the lock before the colours are read: a MarkImagesStale during the load waits,
  // then sets the flag again and causes another load.
  state.Stale = false;
  vcl::TBitmap strip;
  if (vcl::FindBitmapResource(kZtSortArrowsResource)) vcl::LoadBitmapResource(&strip, kZtSortArrowsResource);
  // The height is the side of each square and the divisor below, so it must not be 0.
  ZT_ASSERT_MSG(strip.Height() >= 1, u"Internal image \"THEME_SORTARROWS\" is missing or corrupt.");
  // White, silver and grey become the window, button face and shadow.
  const struct {
    vcl::TColorRef From;
    vcl::TColor To;
  } map[] = {{0xFFFFFF, vcl::clWindow}, {0xC0C0C0, vcl::clBtnFace}, {0x808080, vcl::clBtnShadow}};
  vcl::TCanvas* canvas = strip.Canvas();
  for (Integer y = 0; y < strip.Height(); ++y)
    for (Integer x = 0; x < strip.Width(); ++x) {
      const vcl::TColorRef pixel = vcl::ColorToRGB(canvas->Pixels(x, y));
      for (const auto& m : map)
        if (pixel == m.From) {
          canvas->SetPixels(x, y, vcl::ColorToRGB(m.To));
          break;
        }
    }
  const Integer size = strip.Height();
  // The same list object is emptied and refilled, so pointers handed out by Images stay valid
  // across a reload.
  state.Images->Clear();
  state.Images->SetSize(size, size);
  // Read after the recolouring, because the squares are copied from the recoloured strip: a white
  // corner is the window colour by now, and the mask has to match that.
  const vcl::TColor transparent = canvas->Pixels(0, 0);
  // A strip 64 wide and 16 high gives four images; columns beyond the last whole square are
  // ignored.
  for (Integer i = 0; i < strip.Width() / size; ++i) {
    vcl::TBitmap square;
    square.SetSize(size, size);
    square.Canvas()->CopyRect(TRect(0, 0, size, size), canvas, TRect(i * size, 0, (i + 1) * size, size));
    state.Images->AddMasked(&square, transparent);
  }
}

void CFxUtilityImages::DoneImages() {
  TZtUtilityImagesState& state = ZtUtilityImages();
  state.Images.reset();
  state.Lock.reset();
}

void CFxUtilityImages::MarkImagesStale() {
  TZtUtilityImagesState& state = ZtUtilityImages();
  // Before InitImages and after DoneImages there is nothing to mark.
  if (!state.Lock) return;
  std::lock_guard<rtl::TCriticalSection> guard(*state.Lock);
  state.Stale = true;
}

TZCLImageList* CFxUtilityImages::Images() {
  TZtUtilityImagesState& state = ZtUtilityImages();
  if (!state.Lock) return state.Images.get();
  bool stale;
  {
    // The lock is held only to read the flag, since LoadImages takes it itself. The reload thus
    // happens at the next request for the images, not when they are marked.
    std::lock_guard<rtl::TCriticalSection> guard(*state.Lock);
    stale = state.Stale;
  }
  if (stale) LoadImages();
  return state.Images.get();
}

}  // namespace zt
