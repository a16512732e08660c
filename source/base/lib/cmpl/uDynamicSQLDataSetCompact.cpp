/*
 * Sorts a data set fed by dynamic SQL in one of two ways. A single field may be served by a
 * business object key, which is left to the inherited keys sorter; otherwise each requested field
 * is matched to an order link of the dynamic SQL, and the link records direction and rank. The
 * sorted-by-object-key flag on the dynamic SQL tells which way is in force, and the steps after a
 * sort and the report of the current sort both read it. Order links are cleared on either way, so
 * settings of an earlier sort do not linger.
 */
#include "base/lib/cmpl/uDynamicSQLDataSetCompact.h"

#include "base/lib/Core/uCoreFunc.h"
#include "base/lib/Core/uDynamicSQLDescriptor.h"
#include "platform/rtl/RtlStringList.h"

namespace zt {

// Null without a factory; the sorter's methods check for this before using the result.
IPtr<IZtDynamicSQL> TZtDynSQLCompactDataSet::DynSQL() const {
  return fDatasetFactory ? fDatasetFactory->DynSQL() : IPtr<IZtDynamicSQL>();
}

IPtr<IZRLSorter> TZtDynSQLCompactDataSet::CreateSorter() {
  return IPtr<IZRLSorter>(static_cast<IZRLSorter*>(NewObject<TZtSorter>(this)));
}

// --- the sorter ------------------------------------------------------------------

TZtDynSQLCompactDataSet* TZtDynSQLCompactDataSet::TZtSorter::DynSQLDataSet() {
  // The cast is unchecked, so this sorter must serve no other kind of data set; CreateSorter
  // passes the right one.
  return static_cast<TZtDynSQLCompactDataSet*>(ServicedDataSet());
}

IPtr<IZtDynamicSQL> TZtDynSQLCompactDataSet::TZtSorter::GetDynSQL() { return DynSQLDataSet()->DynSQL(); }

bool TZtDynSQLCompactDataSet::TZtSorter::CanSortByObjectKey(const String& fieldName) {
  IPtr<IZtDynamicSQL> dynSQL = GetDynSQL();
  return dynSQL && dynSQL->SupportsObjectKeySorting() && IsKnownField(fieldName);
}

bool TZtDynSQLCompactDataSet::TZtSorter::MatchOrderID(const String& fieldName, const String& orderID) {
  rtl::TStrings* map = DynSQLDataSet()->Mappings();
  const Integer index = map ? map->IndexOfName(fieldName) : -1;
  // A map line decides alone: with City=TOWN, the field City matches the order TOWN and no other,
  // and the legacy name matching is not consulted.
  if (index >= 0) return CFxString::AnsiSame(map->ValueFromIndex(index), orderID);
  return CZRLSorterLegacy::CompareField(fieldName, orderID);
}

IPtr<IZtOrderLink> TZtDynSQLCompactDataSet::TZtSorter::FindOrderLink(const String& fieldName) {
  IPtr<IZtDynamicSQL> dynSQL = GetDynSQL();
  if (!dynSQL) return nullptr;
  for (Integer i = 0; i < dynSQL->GetOrderCount(); ++i) {
    IPtr<IZtOrderLink> link = dynSQL->GetOrders(i);
    if (link && MatchOrderID(fieldName, link->GetID())) return link;
  }
  return nullptr;
}

void TZtDynSQLCompactDataSet::TZtSorter::ResetOrders() {
  IPtr<IZtDynamicSQL> dynSQL = GetDynSQL();
  if (!dynSQL) return;
  for (Integer i = 0; i < dynSQL->GetOrderCount(); ++i) {
    IPtr<IZtOrderLink> link = dynSQL->GetOrders(i);
    link->SetUsedKind(okNone);
    link->SetOrder(-1);
  }
}

// A key counts only if it is flagged for search and the MAIN data set of the dynamic SQL has a
// field of the key's name.
bool TZtDynSQLCompactDataSet::TZtSorter::IsKeyUsable(const TZtBusinessKeyDescRecord& key) {
  if (!key.Flags.Contains(kfForSearch)) return false;
  IPtr<IZtDynamicSQL> dynSQL = GetDynSQL();
  if (!dynSQL) return false;
  const TZtDynamicSQLDatasetDesc* main = dynSQL->DataSetByName(u"MAIN");
  return main && main->FieldByName(key.Name()) != nullptr;
}

bool TZtDynSQLCompactDataSet::TZtSorter::DoSortData(IZRLFieldsSortCrate* dataCrate) {
  IPtr<IZtDynamicSQL> dynSQL = GetDynSQL();
  if (!dynSQL) return false;
  // The object key way needs the flag or the preference already set and exactly one field; the
  // inherited sort throws on more than one.
  if ((dynSQL->GetSortedByObjectKey() || dynSQL->GetPreferSortedByObjectKey()) && dataCrate->GetCount() == 1 &&
      CanSortByObjectKey(dataCrate->GetItems(0)->GetName())) {
    dynSQL->SetSortedbyObjectKey(true);
    const bool sorted = TZtCustomDatasetKeysSorter::DoSortData(dataCrate);
    ResetOrders();
    return sorted;
  }
  // The flag goes off before the links are filled, so that later readers take the sort from the
  // links.
  dynSQL->SetSortedbyObjectKey(false);
  ResetOrders();
  for (Integer i = 0; i < dataCrate->GetCount(); ++i) {
    IPtr<IZRLFldSortProps> item = dataCrate->GetItems(i);
    IPtr<IZtOrderLink> link = FindOrderLink(item->GetName());
    if (!link) return false;
    link->SetUsedKind(item->GetSortingType() == dssAscending ? okAscending : okDescending);
    // The rank is the place in the request, from 0: for City ascending then Name descending,
    // City's link gets 0 and Name's gets 1. ResetOrders has left the unused links at -1.
    link->SetOrder(i);
    // The host may take this name into its SQL: only a field of this data
    // set is passed on; any other name that matched stands as the link's
    // own identifier.
    const String name = item->GetName();
    link->SetTemporarySortFieldName(DynSQLDataSet()->FindField(name) ? name : link->GetID());
  }
  return true;
}

bool TZtDynSQLCompactDataSet::TZtSorter::DoCanSortField(const String& fieldName) {
  // Both tests are needed: the first asks whether the dynamic SQL supports key sorting and the
  // field has a usable key, the second whether the keys definition holds that key. Failing either,
  // an order link can still serve the field.
  if (CanSortByObjectKey(fieldName) && TZtCustomDatasetKeysSorter::DoCanSortField(fieldName)) return true;
  return FindOrderLink(fieldName) != nullptr;
}

void TZtDynSQLCompactDataSet::TZtSorter::DoAfterSort() {
  IPtr<IZtDynamicSQL> dynSQL = GetDynSQL();
  if (dynSQL && dynSQL->GetSortedByObjectKey()) {
    const String field = GetSortingItemsCount() > 0 ? GetSortingItems(0)->GetName() : String();
    // The dynamic SQL is given the key's name rather than the field's, and an empty name when no
    // sorting item is left.
    dynSQL->SetSortObjectKeyName(field.empty() ? String() : KeyNameForField(field));
  }
  TZtDynSQLCompactDataSet* dataSet = DynSQLDataSet();
  if (TNotifyEvent event = dataSet->GetOnAfterSort()) event(this);
}

IPtr<IZRLFieldsSortCrate> TZtDynSQLCompactDataSet::TZtSorter::GetCurrentSortCrate() {
  IPtr<IZtDynamicSQL> dynSQL = GetDynSQL();
  if (dynSQL && dynSQL->GetSortedByObjectKey()) return TZtCustomDatasetKeysSorter::GetCurrentSortCrate();
  IPtr<TZRLFieldsSortCrate> crate = NewObject<TZRLFieldsSortCrate>();
  if (dynSQL) {
    for (Integer i = 0; i < dynSQL->GetOrderCount(); ++i) {
      IPtr<IZtOrderLink> link = dynSQL->GetOrders(i);
      const TZtOrderKind kind = link->GetUsedKind();
      if (kind == okNone) continue;
      const String name = link->GetTemporarySortFieldName();
      // The name stored by DoSortData is preferred, so the sort is reported under the field that
      // was asked for; a link without one is reported by its identifier.
      crate->Add(name.empty() ? link->GetID() : name, kind == okAscending ? dssAscending : dssDescending, String());
    }
  }
  return IPtr<IZRLFieldsSortCrate>(crate.get());
}

}  // namespace zt
