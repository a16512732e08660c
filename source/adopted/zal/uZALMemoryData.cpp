/*
 * An in-memory dataset that sorts through a sorter object and can move its current record up or
 * down. A sort request goes to the sorter, whose DoSortData turns the crate into field names and
 * calls back SortOnFields; that sorts the records and has the sorter reread the index fields, so
 * its items match the order in force. The sorter works on the dataset it was created for and reads
 * the dataset's mappings as its field list.
 */
#include "adopted/zal/uZALMemoryData.h"

#include "platform/rtl/RtlStringList.h"

namespace zt {

using namespace vcl;

TZALMemoryDataset::TZALMemoryDataset(TComponent* owner)
    : TRxMemoryData(owner), fMappings(std::make_unique<rtl::TStringList>()) {
  // Created after fMappings, which the sorter hands out as its field list.
  fSorter = CreateSorter();
}

TZALMemoryDataset::~TZALMemoryDataset() {
  // Closing comes first, while the sorter and the mappings still exist.
  CloseOnDestroy();
  fSorter = nullptr;
}

IPtr<IZRLSorter> TZALMemoryDataset::CreateSorter() { return NewObject<TZALSorter>(this); }

rtl::TStrings* TZALMemoryDataset::Mappings() const { return fMappings.get(); }

// The strings are copied, so the caller keeps its own list; null empties the mappings.
void TZALMemoryDataset::SetMappings(rtl::TStrings* value) {
  if (value) fMappings->Assign(value);
  else fMappings->Clear();
}

void TZALMemoryDataset::SortOnFields(StringView fieldNames, bool caseInsensitive, bool descending) {
  TRxMemoryData::SortOnFields(fieldNames, caseInsensitive, descending);
  fSorter->ActualizeSortingInfo();
}

void TZALMemoryDataset::DoAfterOpen() {
  TRxMemoryData::DoAfterOpen();
  fSorter->ActualizeSortingInfo();
}

void TZALMemoryDataset::DoBeforeSort(String& fieldNames, bool& caseInsensitive, bool& descending) {
  if (OnBeforeSort) OnBeforeSort(this, fieldNames, caseInsensitive, descending);
}

void TZALMemoryDataset::DoBeforeLoad() {
  if (!fDisableRequiredFields) return;
  for (TField* f : *Fields()) f->SetRequired(false);
}

bool TZALMemoryDataset::SortData(IZRLFieldsSortCrate* dataCrate) { return fSorter->SortData(dataCrate); }

bool TZALMemoryDataset::SortByField(const String& fieldName, TZRLDatasetSorting sortingType) {
  return fSorter->SortByField(fieldName, sortingType);
}

bool TZALMemoryDataset::CanSortField(const String& fieldName) { return fSorter->CanSortField(fieldName); }

Integer TZALMemoryDataset::GetSortingItemsCount() { return fSorter->GetSortingItemsCount(); }

IPtr<IZRLFldSortProps> TZALMemoryDataset::GetSortingItems(Integer index) {
  return fSorter->GetSortingItems(index);
}

// Without a handler, or with one that leaves the flag alone, the answer is true.
bool TZALMemoryDataset::HasUnicodeData(StringView fieldName) {
  bool isUnicode = true;
  if (OnGetHasUnicodeData) OnGetHasUnicodeData(this, fieldName, isUnicode);
  return isUnicode;
}

void TZALMemoryDataset::MoveCurrent(bool down) {
  if (State() == dsEdit || State() == dsInsert || !Active()) return;
  const Integer count = RecordCount();
  if (count <= 0) return;
  const Integer recNo = RecNo();
  // RecNo counts from 1: with 5 records, moving down from 5 or up from 1 does nothing.
  if (down ? recNo >= count : recNo <= 1) return;
  const TBookmark bookmark = GetBookmark();
  // ExchangeRecords takes indexes from 0: from record 3, down swaps 2 and 3, up swaps 2 and 1.
  const Integer other = down ? recNo : recNo - 2;
  ExchangeRecords(recNo - 1, other);
  if (down) Next();
  else Prior();
  Resync({});
  // The bookmark was taken before the swap, so the cursor ends on the record it marks.
  GotoBookmark(bookmark);
}

void TZALMemoryDataset::MoveUp() { MoveCurrent(false); }

void TZALMemoryDataset::MoveDown() { MoveCurrent(true); }

// --- the sorter ------------------------------------------------------------------

bool TZALMemoryDataset::TZALSorter::DoSortData(IZRLFieldsSortCrate* dataCrate) {
  const String names = GetSortFieldsText(dataCrate);
  // The first item decides the direction for all fields: A descending with B ascending sorts both
  // descending. An empty crate gives ascending.
  const bool descending = dataCrate->GetCount() > 0 && dataCrate->GetItems(0)->GetSortingType() == dssDescending;
  fDataSet->SortOnFields(names, true, descending);
  if (fDataSet->OnDatasetSorted) fDataSet->OnDatasetSorted(this);
  return true;
}

bool TZALMemoryDataset::TZALSorter::DoCanSortField(const String& fieldName) {
  return TZRLCustomFieldListDataSetSorter::DoCanSortField(fieldName) || fDataSet->IsSortableField(fieldName);
}

void TZALMemoryDataset::TZALSorter::DoActualizeSortingInfo() {
  IPtr<TZRLFieldsSortCrate> crate = NewObject<TZRLFieldsSortCrate>();
  // The dataset has a single direction, so each index field is listed with the same one.
  const TZRLDatasetSorting direction = fDataSet->DescendingSort() ? dssDescending : dssAscending;
  for (Integer i = 0; i < fDataSet->IndexFieldCount(); ++i) crate->Add(fDataSet->GetIndexField(i), direction, String());
  RefreshSortingItems(crate.get());
}

void TZALMemoryDataset::TZALSorter::DoAfterSort() {
  // This event gets the dataset as its sender, while OnDatasetSorted gets the sorter.
  if (TNotifyEvent event = fDataSet->GetOnAfterSort()) event(fDataSet);
}

rtl::TStrings* TZALMemoryDataset::TZALSorter::GetFieldList() { return fDataSet->Mappings(); }

}  // namespace zt
