#include "platform/db/DbBookmarkList.h"

#include "platform/db/DbConsts.h"
#include "platform/db/DbDataLinks.h"
#include "platform/rtl/RtlConsts.h"

namespace vcl {

size_t TBookmarkList::THash::operator()(const TBookmark& b) const noexcept {
  // FNV-1a over the bytes.
  size_t h = 14695981039346656037ull;
  for (Byte c : b) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

TBookmarkList::TBookmarkList(TDataLink* link) : fLink(link) {}

TBookmarkList::~TBookmarkList() = default;

TDataSet* TBookmarkList::ActiveDataSet() const {
  if (!fLink || !fLink->Active() || !fLink->DataSet()) DatabaseError(SDataSetClosed);
  return fLink->DataSet();
}

TBookmark TBookmarkList::CurrentRowBookmark() const { return ActiveDataSet()->GetBookmark(); }

void TBookmarkList::Changed() {
  if (OnChange) OnChange(this);
}

void TBookmarkList::InsertBookmark(const TBookmark& bookmark) {
  fList.insert(bookmark);
  fArrayValid = false;
  if (fUpdates == 0) Changed();
}

void TBookmarkList::RemoveBookmark(const TBookmark& bookmark) {
  const auto it = fList.find(bookmark);
  if (it == fList.end()) throw rtl::EListError(rtl::SListIndexError);
  fList.erase(it);
  fArrayValid = false;
  Changed();
}

void TBookmarkList::Clear() {
  if (fList.empty()) return;
  fList.clear();
  fArrayValid = false;
  if (fUpdates != 0) return;
  InvalidateAll();
  Changed();
}

void TBookmarkList::Swap(TBookmarkList& other) {
  if (&other == this || (fList.empty() && other.fList.empty())) return;
  fList.swap(other.fList);
  for (TBookmarkList* list : {this, &other}) {
    list->fArrayValid = false;
    if (list->fUpdates != 0) continue;
    list->InvalidateAll();
    list->Changed();
  }
}

void TBookmarkList::EndUpdate() {
  if (fUpdates == 0) return;
  if (--fUpdates != 0) return;
  Changed();
  InvalidateAll();
}

bool TBookmarkList::CurrentRowSelected() {
  const TBookmark current = CurrentRowBookmark();
  return !current.empty() && Find(current);
}

void TBookmarkList::SetCurrentRowSelected(bool value) {
  const TBookmark current = CurrentRowBookmark();
  if (current.empty() || Find(current) == value) return;
  if (value) InsertBookmark(current);
  else RemoveBookmark(current);
  InvalidateCurrentRow();
}

void TBookmarkList::SetSelected(const TBookmark& bookmark, bool value) {
  if (bookmark.empty() || Find(bookmark) == value) return;
  if (value) InsertBookmark(bookmark);
  else RemoveBookmark(bookmark);
  if (fUpdates == 0) InvalidateCurrentRow();
}

const std::vector<TBookmark>& TBookmarkList::ToArray() {
  if (!fArrayValid) {
    fArray.assign(fList.begin(), fList.end());
    fArrayValid = true;
  }
  return fArray;
}

const TBookmark& TBookmarkList::SomeOne() const {
  ZT_ASSERT_MSG(!fList.empty(), u"TBookmarkList.SomeOne of an empty list");
  return *fList.begin();
}

bool TBookmarkList::FindInArray(const TBookmark& bookmark, Integer& index) {
  const std::vector<TBookmark>& items = ToArray();
  if (items.empty()) return false;
  TDataSet* ds = ActiveDataSet();
  for (index = 0; index < Integer(items.size()); ++index)
    if (ds->CompareBookmarks(items[size_t(index)], bookmark) == 0) return true;
  index = Integer(items.size()) - 1;
  return false;
}

Integer TBookmarkList::IndexOfInArray(const TBookmark& bookmark) {
  Integer index = -1;
  return FindInArray(bookmark, index) ? index : -1;
}

bool TBookmarkList::Refresh() {
  TDataSet* ds = ActiveDataSet();
  ds->CheckBrowseMode();
  bool dropped = false;
  const std::vector<TBookmark> snapshot(fList.begin(), fList.end());
  for (const TBookmark& b : snapshot) {
    if (!ds->BookmarkValid(b)) {
      RemoveBookmark(b);
      dropped = true;
    }
  }
  return dropped;
}

void TBookmarkList::Delete() {
  TDataSet* ds = ActiveDataSet();
  ds->DisableControls();
  try {
    const std::vector<TBookmark> snapshot(fList.begin(), fList.end());
    for (const TBookmark& b : snapshot) {
      ds->GotoBookmark(b);
      // A bookmark whose record is gone leaves the cursor where it was:
      // only the record the bookmark names is deleted.
      if (ds->CompareBookmarks(ds->GetBookmark(), b) == 0) ds->Delete();
      RemoveBookmark(b);
    }
  } catch (...) {
    ds->EnableControls();
    throw;
  }
  ds->EnableControls();
}

}  // namespace vcl
