// Data-collection navigators.
#include "base/lib/Core/uDataCollectionNavigators.h"

#include <algorithm>

#include "zt/zrl/iZRLSystem.h"
#include "zt/zrl/uError.h"

namespace zt {

namespace {
// Moves a cursor over a data collection and keeps the position, the item found there and a status
// in step. Relative moves run through Move and MoveBy to SetCurrent, which takes the item and may
// ask the collection to prefetch. Collection changes arrive through CollectionChanged and
// Synchronize, which end in Refresh (position kept) or Resync (item kept) unless a synchronize
// handler takes over. CheckCollection turns a missing collection into an error.
[[noreturn]] void RaiseNavigatorError(Integer code, StringView message) {
  throw ZtError::Create(code, String(message), esFatal);
}
}  // namespace

// ===========================================================================
// TZtNavigator

void TZtNavigator::SetStatusValue(TZtNavigatorStatus value) {
  // The changed flag stays set until the cursor lands on an item again. It tells SetCurrent and
  // SetBookmark that an equal position or item is no reason to return early.
  if (fStatus == value) return;
  fStatus = value;
  fStatusChanged = true;
}

// ===========================================================================
// TZtDataCollectionNavigator

TZtDataCollectionNavigator::~TZtDataCollectionNavigator() {
  // A link left registered would make the collection call a destroyed navigator. A failure is
  // swallowed because an exception must not leave a destructor.
  if (fCollection) {
    try {
      fCollection->RegisterLink(Link(), false);
    } catch (...) {
    }
  }
}

TNotifyEvent TZtDataCollectionNavigator::Link() {
  return MethodOf<&TZtDataCollectionNavigator::CollectionChanged>(this);
}

void TZtDataCollectionNavigator::CheckCollection() const {
  if (!fCollection) RaiseNavigatorError(ZtErrDataCollectionNotConnected, SZtDataCollectionNotConnected);
}

// --- connecting ------------------------------------------------------------------

void TZtDataCollectionNavigator::SetCollectionValue(const IPtr<IZtCustomDataCollection>& value) {
  if (fCollection == value) return;
  // The old collection is unlinked while fCollection still points to it; afterwards its changes
  // would still reach this navigator.
  if (fCollection) fCollection->RegisterLink(Link(), false);
  fCollection = value;
  fBookmark = nullptr;
  if (!fCollection) return;
  fCollection->RegisterLink(Link(), true);
  // Refresh returns at once at BOF or EOF, so a status left from the old collection has to be
  // reset first.
  SetStatusValue(nsBrowse);
  fCurrent = 0;
  Refresh();
}

void TZtDataCollectionNavigator::CollectionChanged(TObject*) {
  CheckCollection();
  if (fStatus == nsBrowse) Synchronize();
}

// --- re-finding the bookmark item --------------------------------------------------

void TZtDataCollectionNavigator::Synchronize() {
  const Integer position = fCollection->IndexOf(fBookmark);
  // A null bookmark does not count as unmoved, so a navigator without an item goes on to pick one
  // up.
  if (position == fCurrent && fBookmark) return;
  if (position == -1) {
    fBookmark = nullptr;
    SetStatusValue(nsDeleted);
  }
  // The handler replaces the default repositioning. When the item is gone, it finds the status at
  // nsDeleted and the bookmark already null.
  if (fOnSynchronize) {
    fOnSynchronize(this);
    return;
  }
  if (fStatus == nsDeleted)
    Refresh();
  else
    Resync();
}

void TZtDataCollectionNavigator::Refresh() {
  CheckCollection();
  if (fStatus == nsBOF || fStatus == nsEOF) return;
  if (fCollection->IsEmpty()) {
    SetStatusValue(nsBOF);
    return;
  }
  RefreshCurrent();
}

TZtDataItem* TZtDataCollectionNavigator::RefreshCurrent() {
  const Integer count = fCollection->GetCount();
  // With fCurrent 4 and a collection shrunk to 3 items the position becomes 2; with no items it
  // becomes 0 and the bookmark null.
  fCurrent = std::clamp(fCurrent, 0, std::max(count - 1, 0));
  // The status is written directly because SetStatusValue would raise the changed flag again.
  fStatus = nsBrowse;
  fStatusChanged = false;
  fBookmark = count > 0 ? fCollection->GetItem(fCurrent) : nullptr;
  return fBookmark;
}

void TZtDataCollectionNavigator::Resync() {
  CheckCollection();
  if (fStatus == nsBOF || fStatus == nsEOF) return;
  if (fCollection->IsEmpty()) {
    SetStatusValue(nsBOF);
    return;
  }
  ResyncCurrent();
}

Integer TZtDataCollectionNavigator::ResyncCurrent() {
  // The lookup comes before any field is written, so a missing item raises with the cursor as it
  // was.
  const Integer position = fCollection->IndexOf(fBookmark);
  if (position == -1) RaiseNavigatorError(ZtErrBookmarkNotFound, SZtBookmarkNotFound);
  fCurrent = position;
  fStatus = nsBrowse;
  fStatusChanged = false;
  return fCurrent;
}

// --- positioning -------------------------------------------------------------------

void TZtDataCollectionNavigator::SetCurrent(Integer value) {
  CheckCollection();
  // The early return also saves the prefetch request, but only while the cursor really stands on
  // an item.
  if (value == fCurrent && !fStatusChanged && fBookmark) return;
  const Integer count = fCollection->GetCount();
  if (value < 0 || value >= count) RaiseNavigatorError(ZtErrIndexOutOfBounds, SZtIndexOutOfBounds);
  fStatus = nsBrowse;
  fStatusChanged = false;
  // The last item has nothing after it, so arriving there prefetches backwards. With 10 items,
  // going from 3 to 4 asks for the next ones, going to 9 for the previous ones.
  const bool forward = value >= fCurrent && value != count - 1;
  fCurrent = value;
  fBookmark = fCollection->GetItem(value);
  if (!fIsClosing) {
    IPtr<IZtDataCollection> collection;
    if (Supports<IZtDataCollection>(fCollection, collection))
      collection->Prefetch(value, forward ? PrefetchNext : PrefetchPrev);
  }
}

void TZtDataCollectionNavigator::SetBookmark(TZtDataItem* value) {
  CheckCollection();
  if (value == fBookmark && !fStatusChanged && value) return;
  const Integer position = fCollection->IndexOf(value);
  if (position == -1) RaiseNavigatorError(ZtErrBookmarkNotFound, SZtBookmarkNotFound);
  fStatus = nsBrowse;
  fStatusChanged = false;
  fBookmark = value;
  fCurrent = position;
}

TBytes TZtDataCollectionNavigator::GetBookmarkBytes() {
  return fBookmark ? fBookmark->AsDataBookmark() : TBytes();
}

void TZtDataCollectionNavigator::SetBookmarkBytes(const TBytes& value) {
  // The size is tested before the bytes are looked up or turned into an item pointer.
  if (value.size() != size_t(ZtDataItemBookmarkSize)) throw EBookmark(SZtInvalidBookmark);
  CheckCollection();
  // The address is followed only for an item the collection holds.
  if (!fCollection->Exists(value)) RaiseNavigatorError(ZtErrBookmarkNotFound, SZtBookmarkNotFound);
  SetBookmark(ZtDataItemFromBookmark(value));
}

void TZtDataCollectionNavigator::GotoBookmark(const TBytes& bookmark, Integer& recNo) {
  SetBookmarkBytes(bookmark);
  recNo = fCurrent;
}

void TZtDataCollectionNavigator::Move(Integer rows) {
  CheckCollection();
  if (rows == 0) return;
  if (fCollection->IsEmpty()) {
    SetStatusValue(nsBOF);
    return;
  }
  MoveBy(rows);
}

void TZtDataCollectionNavigator::MoveBy(Integer rows) {
  // BOF counts as position -1 and EOF as position count. With 5 items, one step forward from BOF
  // gives 0 and one step back from EOF gives 4.
  const Integer count = fCollection->GetCount();
  Integer target;
  if (fStatus == nsBOF)
    target = rows - 1;
  else if (fStatus == nsEOF)
    target = rows + count;
  else
    target = rows + fCurrent;
  if (target < 0) {
    // Running off an end changes only the status; fCurrent and the bookmark keep their last
    // values.
    SetStatusValue(nsBOF);
    return;
  }
  if (target >= count) {
    SetStatusValue(nsEOF);
    return;
  }
  // Leaving BOF or EOF this way keeps the changed flag set, so SetCurrent does its work even when
  // the target equals fCurrent, as in a step from BOF to item 0.
  SetStatusValue(nsBrowse);
  SetCurrent(target);
}

void TZtDataCollectionNavigator::MoveFirst() {
  CheckCollection();
  if (fCollection->GetCount() > 0) SetCurrent(0);
}

void TZtDataCollectionNavigator::MoveLast() {
  CheckCollection();
  const Integer count = fCollection->GetCount();
  if (count > 0) SetCurrent(count - 1);
}

void TZtDataCollectionNavigator::MoveToBOF() {
  // Stepping back from item 0 gives target -1, which sets nsBOF. An empty collection already
  // counts as BOF, so no step is made.
  MoveFirst();
  if (!IsBOF()) MovePrev();
}

void TZtDataCollectionNavigator::MoveToEOF() {
  MoveLast();
  if (!IsEOF()) MoveNext();
}

void TZtDataCollectionNavigator::MovePrevAndGetResult(vcl::TGetResult& result) {
  MovePrev();
  if (IsBOF()) result = vcl::grBOF;
}

void TZtDataCollectionNavigator::MoveFirstBeforeClose() {
  // SetCurrent reads this flag to skip the prefetch. It is cleared on failure too, or later moves
  // would go without prefetching.
  fIsClosing = true;
  try {
    MoveFirst();
  } catch (...) {
    fIsClosing = false;
    throw;
  }
  fIsClosing = false;
}

bool TZtDataCollectionNavigator::InternalFirstGotoID(Integer& recNo, StringView idForOpen) {
  CheckCollection();
  const Integer count = fCollection->GetCount();
  for (Integer i = 0; i < count; ++i) {
    if (fCollection->GetItem(i)->GetID() != idForOpen) continue;
    // A match at position 0 leaves recNo at -1 and the cursor where it was; a match at 5 gives
    // recNo 4 and moves there.
    recNo = i - 1;
    if (recNo >= 0) {
      SetCurrent(i - 1);
      return true;
    }
    return false;
  }
  return false;
}

void TZtDataCollectionNavigator::SetPositionToID(Integer& recNo, StringView id) {
  CheckCollection();
  const Integer count = fCollection->GetCount();
  for (Integer i = 0; i < count; ++i) {
    if (fCollection->GetItem(i)->GetID() == id) {
      recNo = i;
      SetCurrent(i);
      return;
    }
  }
}

void TZtDataCollectionNavigator::SetChanged(StringView id) {
  CheckCollection();
  const Integer index = fCollection->IndexOfKey(id, false, false);
  if (index >= 0) fCollection->GetItem(index)->SetSelected(true);
}

// --- queries --------------------------------------------------------------------------

bool TZtDataCollectionNavigator::IsEmpty() {
  CheckCollection();
  return fCollection->IsEmpty();
}

Integer TZtDataCollectionNavigator::GetCount() {
  CheckCollection();
  return fCollection->GetCount();
}

bool TZtDataCollectionNavigator::IsBOF() { return fStatus == nsBOF || IsEmpty(); }

bool TZtDataCollectionNavigator::IsEOF() { return fStatus == nsEOF || IsEmpty(); }

TZtDataItem* TZtDataCollectionNavigator::GetCurrentItem() {
  CheckCollection();
  // At BOF, at EOF or after a deletion there is no current item, although fCurrent still holds a
  // position.
  if (fStatus != nsBrowse || fCollection->IsEmpty()) return nullptr;
  return fCollection->GetItem(fCurrent);
}

void TZtDataCollectionNavigator::FindInSort(StringView) { ZRLSystem::NotImplemented(); }

}  // namespace zt
