/*
 * Shows the rows of a header's business object and keeps both data sets in step. The data link
 * reports the header data set, `SetHeaderDataSet` attaches to it, and opening fills the collection
 * with the row monikers that are not deleted. Edits and inserts first put the header into edit
 * mode; posts and deletes then re-read its fields, and the header's own post or cancel first
 * finishes the pending row. Attaching and detaching must stay mirrored: linked data set, two
 * events and free notification.
 */
#include "base/lib/cmpl/uNotPositionedRowsDataSet.h"

#include "base/lib/Core/iBOHostInterfaces.h"
#include "base/lib/Core/uDataSetEventHandlers.h"
#include "zt/zrl/Core.System.h"

namespace zt {

// ---------------------------------------------------------------------------
// TZtHeaderDataLink

void TZtHeaderDataLink::ActiveChanged() {
  // Called for opening, closing and a change of data set alike; `HeaderLinkChanged` sorts out
  // which of them matters.
  fRowsDataSet->HeaderLinkChanged();
  vcl::TDataLink::ActiveChanged();
}

// ---------------------------------------------------------------------------
// TZtNotPositionedRowsObjectDataSet

TZtNotPositionedRowsObjectDataSet::TZtNotPositionedRowsObjectDataSet(vcl::TComponent* owner)
    : TZtObjectDataSet(owner), fHeaderLink(std::make_unique<TZtHeaderDataLink>(this)) {
  // Both handlers are made once and kept, because `RemoveEvent` must get the same object that
  // `AddEvent` got.
  fHandlerOnBeforePost = IPtr<IZtDataSetNotifyEventHandler>(NewObject<TZtDataSetNotifyEventHandler>(
      neBeforePost, true, MethodOf<&TZtNotPositionedRowsObjectDataSet::HeaderBeforePost>(this)));
  fHandlerOnBeforeCancel = IPtr<IZtDataSetNotifyEventHandler>(NewObject<TZtDataSetNotifyEventHandler>(
      neBeforeCancel, true, MethodOf<&TZtNotPositionedRowsObjectDataSet::HeaderBeforeCancel>(this)));
}

TZtNotPositionedRowsObjectDataSet::~TZtNotPositionedRowsObjectDataSet() {
  // Closing has to happen in this destructor: once it ends, virtual calls no longer reach this
  // class's overrides.
  CloseOnDestroy();
  if (fHeaderDataSet) {
    fHeaderDataSet->RemoveLinkedDataset(this);
    fHeaderDataSet->RemoveEvent(fHandlerOnBeforePost.get());
    fHeaderDataSet->RemoveEvent(fHandlerOnBeforeCancel.get());
    fHeaderDataSet->RemoveFreeNotification(this);
    fHeaderDataSet = nullptr;
  }
  Dispose::Now(fHandlerOnBeforePost);
  Dispose::Now(fHandlerOnBeforeCancel);
  // `reset` empties the pointer before it deletes the link, so a late `HeaderLinkChanged` finds no
  // link and cannot attach to a header again.
  fHeaderLink.reset();
  fRowsSorter = nullptr;
}

void TZtNotPositionedRowsObjectDataSet::SetHeaderSource(vcl::TDataSource* value) {
  fHeaderLink->SetDataSource(value);
  // The link may already have reported the change; a second call does no harm, since
  // `SetHeaderDataSet` returns at once for the same data set.
  HeaderLinkChanged();
}

void TZtNotPositionedRowsObjectDataSet::SetUpdateHeaderDatasetFields(bool value) {
  const bool switchedOn = value && !fUpdateHeaderDatasetFields;
  fUpdateHeaderDatasetFields = value;
  // The flag must be stored before this call, because `UpdateHeaderFields` does nothing while it
  // is off.
  if (switchedOn) UpdateHeaderFields();
}

void TZtNotPositionedRowsObjectDataSet::HeaderLinkChanged() {
  // An inactive link changes nothing, so closing the header keeps the rows attached to it and
  // reopening it needs no new attachment.
  if (fHeaderLink && fHeaderLink->Active()) SetHeaderDataSet(fHeaderLink->DataSet());
}

// Detaches fully from the old header before attaching to the new one. The before event gets the
// old data set and the after event the new one; each is skipped when its side is nil.
void TZtNotPositionedRowsObjectDataSet::SetHeaderDataSet(vcl::TDataSet* dataSet) {
  if (dataSet == fHeaderDataSet) return;
  if (fHeaderDataSet) {
    TZtCustomObjectDataSet* old = fHeaderDataSet;
    old->RemoveLinkedDataset(this);
    old->RemoveEvent(fHandlerOnBeforePost.get());
    old->RemoveEvent(fHandlerOnBeforeCancel.get());
    old->RemoveFreeNotification(this);
    if (HeaderDatasetBeforeSet) HeaderDatasetBeforeSet(old);
  }
  // A data set of another class gives nil here. The rows then have no header, and
  // `GetRowsCollection` raises its error.
  fHeaderDataSet = dynamic_cast<TZtCustomObjectDataSet*>(dataSet);
  if (fHeaderDataSet) {
    fHeaderDataSet->AddLinkedDataset(this);
    fHeaderDataSet->AddEvent(fHandlerOnBeforePost.get());
    fHeaderDataSet->AddEvent(fHandlerOnBeforeCancel.get());
    fHeaderDataSet->FreeNotification(this);
    if (HeaderDatasetAfterSet) HeaderDatasetAfterSet(fHeaderDataSet);
  }
}

void TZtNotPositionedRowsObjectDataSet::Notification(vcl::TComponent* component, vcl::TOperation operation) {
  TZtObjectDataSet::Notification(component, operation);
  // The header is being destroyed, so the pointer is just cleared; nothing is detached from it.
  if (operation == vcl::opRemove && fHeaderDataSet && component == static_cast<vcl::TComponent*>(fHeaderDataSet))
    fHeaderDataSet = nullptr;
}

IPtr<IZtBusinessMonikerCollection> TZtNotPositionedRowsObjectDataSet::GetRowsCollection() {
  if (!fHeaderDataSet)
    throw ZtError::Create(ZtErrNotAssignedHeaderDataSet, SZtNotAssignedHeaderDataSet, esFatal);
  IPtr<IZtBusinessObject> header = fHeaderDataSet->CurrentObject();
  if (!header) return nullptr;
  IPtr<IZtBusinessMonikerCollection> rows;
  if (OnGetRowsCollection) rows = OnGetRowsCollection(header.get());
  // An event that answers nil does not mean "no rows": the header document's own rows are used
  // instead.
  if (!rows) rows = IntfCast<IZtBusinessDocument>(header)->GetRows();
  return rows;
}

void TZtNotPositionedRowsObjectDataSet::UpdateHeaderFields() {
  vcl::TDataSource* source = HeaderSource();
  if (!source || !source->DataSet() || !fUpdateHeaderDatasetFields) return;
  if (auto* header = dynamic_cast<TZtCustomObjectDataSet*>(source->DataSet())) header->UpdateFields(false, false);
}

void TZtNotPositionedRowsObjectDataSet::EditHeader() {
  vcl::TDataSource* source = HeaderSource();
  vcl::TDataSet* header = source ? source->DataSet() : nullptr;
  if (!header) return;
  const vcl::TDataSetState state = header->State();
  // A header already being changed is left as it is, so a second row edit neither restarts its
  // edit nor touches its modified flag.
  if (state == vcl::dsEdit || state == vcl::dsInsert || state == vcl::dsSetKey) return;
  header->Edit();
  // Other data sets keep the flag the edit gave them (the platform's
  // setter is not public).
  if (auto* common = dynamic_cast<TZtCommonDataSet*>(header)) common->SetModifiedFlag(true);
}

// Runs as the header's before-post event and posts the pending row first. Unless validation is off
// altogether, soft validation is switched off for this one post.
void TZtNotPositionedRowsObjectDataSet::HeaderBeforePost(vcl::TDataSet*) {
  if (State() != vcl::dsEdit && State() != vcl::dsInsert) return;
  const bool addNoSoft = !Options().Contains(doNoValidate);
  auto options = Options();
  if (addNoSoft) {
    options.Include(doNoSoftValidate);
    SetOptions(options);
  }
  auto restore = [&] {
    if (addNoSoft) {
      // The options are read again rather than put back from a copy, so other changes made to them
      // during the post are kept.
      auto now = Options();
      now.Exclude(doNoSoftValidate);
      SetOptions(now);
    }
  };
  try {
    Post();
  } catch (...) {
    restore();
    // The error goes on to the header's post, which started this call.
    throw;
  }
  restore();
}

void TZtNotPositionedRowsObjectDataSet::HeaderBeforeCancel(vcl::TDataSet*) {
  if (State() == vcl::dsEdit || State() == vcl::dsInsert) Cancel();
}

// Adds the header's own monikers, not new ones bound to the same objects, so the rows shown and
// the header's rows share their state. Sorting is off while adding and gets its former value back
// on success and on error.
void TZtNotPositionedRowsObjectDataSet::FillFromRows(IZtBusinessMonikerCollection* rows) {
  if (!rows) rtl::AssertFailed({}, "base/lib/cmpl/uDataset", 6873);
  IPtr<IZtCustomDataCollection> collection = Collection();
  const bool sorted = collection->GetSorted();
  collection->SetSorted(false);
  try {
    collection->Clear();
    IPtr<IZtBusinessMonikerEnumerator> rowsEnum = rows->GetEnumerator(nullptr);
    while (rowsEnum->MoveNext()) {
      IPtr<IZtBusinessMoniker> row = rowsEnum->GetCurrent();
      const TZtBusinessObjectStates state = row->GetState();
      // Skipped rows make positions differ: with header rows A, B (deleted) and C, row C is at 2
      // there but at 1 here. `RowsFocusControl` therefore searches by OID.
      if (state.Contains(osDeleted) || state.Contains(osMarkForDelete)) continue;
      if (OnFilterRowEvent) {
        bool accept = true;
        OnFilterRowEvent(row.get(), accept);
        if (!accept) continue;
      }
      MonikerCollection()->AddMoniker(row.get());
    }
  } catch (...) {
    collection->SetSorted(sorted);
    throw;
  }
  collection->SetSorted(sorted);
}

void TZtNotPositionedRowsObjectDataSet::DoOpen() {
  TZtObjectDataSet::DoOpen();
  if (IPtr<IZtBusinessMonikerCollection> rows = GetRowsCollection()) FillFromRows(rows.get());
}

IPtr<IZtBusinessObject> TZtNotPositionedRowsObjectDataSet::DoInsertObject() {
  IPtr<IZtBusinessObject> object = TZtObjectDataSet::DoInsertObject();
  if (!object) {
    // Reached when no insert event supplied an object. The new object joins the header's rows at
    // once, which is why cancelling the insert has to take it out again.
    if (IPtr<IZtBusinessMonikerCollection> rows = GetRowsCollection()) {
      object = rows->AddNewObject();
      if (object) object->Prefill();
    }
  }
  return object;
}

void TZtNotPositionedRowsObjectDataSet::DoDeleteItem(TZtDataItem* item) {
  IPtr<IZtBusinessObject> object = ObjectOfItem(item);
  // The object stays in the header's rows, marked, so the deletion takes effect with the header
  // document and not here.
  if (object) object->MarkForDelete();
}

void TZtNotPositionedRowsObjectDataSet::InternalDelete() {
  TZtObjectDataSet::InternalDelete();
  // Deleting one row can leave others marked too. With this switch on, the items of all marked
  // rows leave the collection, not just the current one.
  if (!fHideDeletedDependentRows) return;
  IPtr<IZtBusinessMonikerCollection> rows = GetRowsCollection();
  if (!rows) return;
  IPtr<IZtCustomDataCollection> collection = Collection();
  for (Integer i = 0; i < rows->GetCount(); ++i) {
    IPtr<IZtBusinessObject> object = rows->GetBusinessObject(i);
    if (!object || !object->GetState().Contains(osMarkForDelete)) continue;
    const String oid = object->GetOID();
    for (Integer j = 0; j < collection->GetCount(); ++j) {
      if (collection->GetItem(j)->GetID() == oid) {
        collection->Delete(j);
        // Stops after one match; the indexes behind the deleted item have just shifted.
        break;
      }
    }
  }
}

void TZtNotPositionedRowsObjectDataSet::DoBeforeCancel() {
  TZtObjectDataSet::DoBeforeCancel();
  // A cancelled edit ends here. The rest must run before the cancel completes, because
  // `DoAfterCancel` forgets the new object.
  if (State() != vcl::dsInsert) return;
  if (IPtr<IZtBusinessObject> object = CurrentObject()) {
    if (OnDeleteObject)
      OnDeleteObject(this, object.get());
    else
      object->MarkForDelete();
    if (IPtr<IZtBusinessMonikerCollection> rows = GetRowsCollection()) {
      const Integer index = rows->IndexOfObject(object.get());
      // The index is tested because the delete event may have removed the object from the rows
      // already.
      if (index >= 0) rows->Remove(index);
    }
  }
  UpdateHeaderFields();
}

void TZtNotPositionedRowsObjectDataSet::DoBeforeEdit() {
  TZtObjectDataSet::DoBeforeEdit();
  EditHeader();
}

void TZtNotPositionedRowsObjectDataSet::DoBeforeInsert() {
  TZtObjectDataSet::DoBeforeInsert();
  EditHeader();
}

void TZtNotPositionedRowsObjectDataSet::DoAfterPost() {
  TZtObjectDataSet::DoAfterPost();
  UpdateHeaderFields();
}

void TZtNotPositionedRowsObjectDataSet::DoAfterDelete() {
  TZtObjectDataSet::DoAfterDelete();
  UpdateHeaderFields();
}

void TZtNotPositionedRowsObjectDataSet::DoAfterOpen() {
  TZtObjectDataSet::DoAfterOpen();
  // Done after opening, when the fields and rows that the sorting refers to exist.
  RowsSorter()->ActualizeSortingInfo();
}

void TZtNotPositionedRowsObjectDataSet::LinkedDatasetNotification(TZtDataDataSet* sender, Integer code) {
  TZtObjectDataSet::LinkedDatasetNotification(sender, code);
  if (OnLinkedDatasetNotificationEvent) OnLinkedDatasetNotificationEvent(sender, code);
  // Code 1 means the sender's record changed: the pending change is dropped, the rows are loaded
  // again and the news is passed on. Code 2 means that only field values changed, so re-reading
  // the fields is enough.
  if (code == 1) {
    const vcl::TDataSetState state = State();
    if (state == vcl::dsEdit || state == vcl::dsInsert || state == vcl::dsSetKey) Cancel();
    if (Active()) {
      RefreshAndRestoreLastSelectedItem();
      NotifyLinkedDatasets(1);
    }
  } else if (code == 2) {
    UpdateFields(false, false);
  }
}

void TZtNotPositionedRowsObjectDataSet::RowsFocusControl(Integer collectionIndex, StringView fieldName) {
  IPtr<IZtBusinessMonikerCollection> rows = GetRowsCollection();
  if (!rows) return;
  const String oid = rows->GetOID(collectionIndex);
  IPtr<IZtCustomDataCollection> collection = Collection();
  for (Integer p = 0; p < collection->GetCount(); ++p) {
    auto* item = dynamic_cast<TZtMonikerData*>(collection->GetItem(p));
    // The match is made by OID, and the position found in this collection, not `collectionIndex`,
    // moves the cursor. A row that is not shown leaves cursor and focus alone.
    if (item && item->GetMonikerOID() == oid) {
      First();
      MoveBy(p);
      FocusControl(fieldName);
      return;
    }
  }
}

IPtr<IZRLSorter> TZtNotPositionedRowsObjectDataSet::CreateSorter() {
  return IPtr<IZRLSorter>(static_cast<IZRLSorter*>(NewObject<TZtSorter>(this)));
}

IPtr<IZRLSorter> TZtNotPositionedRowsObjectDataSet::RowsSorter() {
  // Made at first use and not in the constructor, where a derived class's `CreateSorter` would not
  // yet be reached.
  if (!fRowsSorter) fRowsSorter = CreateSorter();
  return fRowsSorter;
}

bool TZtNotPositionedRowsObjectDataSet::SortData(IZRLFieldsSortCrate* dataCrate) {
  return RowsSorter()->SortData(dataCrate);
}

bool TZtNotPositionedRowsObjectDataSet::SortByField(const String& fieldName, TZRLDatasetSorting sortingType) {
  return RowsSorter()->SortByField(fieldName, sortingType);
}

bool TZtNotPositionedRowsObjectDataSet::CanSortField(const String& fieldName) {
  return RowsSorter()->CanSortField(fieldName);
}

Integer TZtNotPositionedRowsObjectDataSet::GetSortingItemsCount() { return RowsSorter()->GetSortingItemsCount(); }

IPtr<IZRLFldSortProps> TZtNotPositionedRowsObjectDataSet::GetSortingItems(Integer index) {
  return RowsSorter()->GetSortingItems(index);
}

void TZtNotPositionedRowsObjectDataSet::TZtSorter::DoAfterSort() {
  auto* dataSet = dynamic_cast<TZtNotPositionedRowsObjectDataSet*>(ServicedDataSet());
  if (dataSet && dataSet->fOnAfterSort) dataSet->fOnAfterSort(dataSet);
}

}  // namespace zt
