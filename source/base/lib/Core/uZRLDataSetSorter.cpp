// Data-set sorters.
#include "base/lib/Core/uZRLDataSetSorter.h"

#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlStringList.h"

namespace zt {

namespace {
[[noreturn]] void RaiseSortListIndex(Integer index) { throw EListError(Format(SListIndexError, {index})); }
}  // namespace

IPtr<IZRLFldSortProps> TZRLFieldsSortCrate::GetItems(Integer index) {
  // The check comes before the cast: a negative index turned into size_t would become a huge
  // position.
  if (index < 0 || index >= Count()) RaiseSortListIndex(index);
  return fList[size_t(index)];
}

void TZRLFieldsSortCrate::Add(const String& name, TZRLDatasetSorting sortingType, const String& title) {
  fList.emplace_back(NewObject<TZRLFldSortProps>(name, sortingType, title));
}

IPtr<IZRLFldSortProps> TZRLCustomDataSetSorter::TZtSortingItems::GetItems(Integer index) const {
  if (index < 0 || index >= Count()) RaiseSortListIndex(index);
  return fItems[size_t(index)];
}

void TZRLCustomDataSetSorter::TZtSortingItems::Refresh(IZRLFieldsSortCrate* dataCrate) {
  // The copy is built aside and swapped in last, so an exception from the crate leaves the old
  // list whole; a null crate empties the list.
  std::vector<IPtr<IZRLFldSortProps>> items;
  const Integer count = dataCrate ? dataCrate->GetCount() : 0;
  items.reserve(size_t(count));
  for (Integer i = 0; i < count; ++i) {
    IPtr<IZRLFldSortProps> item = dataCrate->GetItems(i);
    // New objects take over the values, so a later Add to the caller's crate does not reach the
    // sort in force.
    items.emplace_back(NewObject<TZRLFldSortProps>(item->GetName(), item->GetSortingType(), item->GetTitle()));
  }
  fItems.swap(items);
}

bool TZRLCustomDataSetSorter::SortData(IZRLFieldsSortCrate* dataCrate) {
  if (!dataCrate) throw EZRLDataSetSorterException(SZRLNoSortInformation);
  if (dataCrate->GetCount() == 0) return false;
  if (!DoSortData(dataCrate)) return false;
  // Stored before the after-sort step, so that DoAfterSort already reads the new sort through
  // GetSortingItems.
  RefreshSortingItems(dataCrate);
  DoAfterSort();
  return true;
}

bool TZRLCustomDataSetSorter::SortByField(const String& fieldName, TZRLDatasetSorting sortingType) {
  // A one-field crate with an empty title takes the same path as any other request.
  IPtr<IZRLFieldsSortCrate> crate(NewObject<TZRLFieldsSortCrate>());
  crate->Add(fieldName, sortingType, String());
  return SortData(crate.get());
}

String TZRLCustomFieldListDataSetSorter::MapFieldName(const String& fieldName) {
  rtl::TStrings* map = GetFieldList();
  const Integer index = map->IndexOfName(fieldName);
  return index >= 0 ? map->ValueFromIndex(index) : fieldName;
}

String TZRLCustomFieldListDataSetSorter::GetSortFieldsText(IZRLFieldsSortCrate* dataCrate) {
  String text;
  // With the map line "A=X", a crate of A and B gives "X;B;"; the last semicolon stays, and an
  // empty crate gives an empty text.
  for (Integer i = 0; i < dataCrate->GetCount(); ++i) text += MapFieldName(dataCrate->GetItems(i)->GetName()) + u";";
  return text;
}

bool TZRLCustomFieldListDataSetSorter::DoCanSortField(const String& fieldName) {
  // Stricter than MapFieldName, which passes an unmapped name through; SortData itself does not
  // ask this.
  return GetFieldList()->IndexOfName(fieldName) > -1;
}

}  // namespace zt
