/*
 * Turns a sort request for one field into a change of order on the data set's collection. The
 * field is first resolved to a position among the class's keys, through a list of usable keys that
 * is built on first need and then kept. That key's name is looked up in the data set's keys
 * definition, and the place found there becomes the collection's order. The same path runs
 * backwards when the current order is reported as a sort crate. Class keys and keys definition
 * number their keys separately, so only the key name links the two.
 */
#include "base/lib/cmpl/uDataSetKeysSorter.h"

#include "base/lib/Core/iStructures.h"
#include "platform/rtl/RtlStringList.h"

namespace zt {

TZtDataDataSet* TZtCustomDatasetKeysSorter::DataDataSet() {
  auto* dataSet = dynamic_cast<TZtDataDataSet*>(ServicedDataSet());
  if (!dataSet) throw EInvalidCast(u"The sorted data set is no data data set");
  return dataSet;
}

IPtr<IZtKeysStructure> TZtCustomDatasetKeysSorter::GetClassKeys() {
  auto* dataSet = dynamic_cast<TZtCustomObjectDataSet*>(ServicedDataSet());
  if (!dataSet) throw EInvalidCast(u"The sorted data set is no object data set");
  IPtr<IZtObjectSpace> space = dataSet->ObjectSpace();
  if (!space) throw Exception(SZtObjectSpaceNotAssigned);
  // The keys are asked of the object space's dummy object for the data set's class ID, so the
  // current record plays no part.
  IPtr<IZtBusinessObjectKeys> keys =
      IntfCast<IZtBusinessObjectKeys>(space->GetDummyObject(dataSet->GetBusinessObjectCLSIDValue()));
  return keys->GetKeysStructure(nullptr);
}

// Fills the list once for the sorter's life. The flag is set last: if reading the keys throws, the
// next call starts afresh.
void TZtCustomDatasetKeysSorter::EnsureKeyLists() {
  if (fKeyListsMade) return;
  IPtr<IZtKeysStructure> keys = GetClassKeys();
  std::vector<TKeyEntry> entries;
  for (Integer i = 0; i < keys->GetCount(); ++i) {
    const TZtBusinessKeyDescRecord& key = *keys->GetDesc(i);
    // The class position is stored because unusable keys leave gaps: with four keys and key 1
    // unusable, entry 1 holds position 2.
    if (IsKeyUsable(key)) entries.push_back({key.Name(), key.Expression(), i});
  }
  fKeys = std::move(entries);
  fKeyListsMade = true;
}

String TZtCustomDatasetKeysSorter::MappedKeyName(const String& fieldName) {
  rtl::TStrings* map = GetFieldList();
  if (!map) return String();
  const Integer line = map->IndexOfName(fieldName);
  return line < 0 ? String() : map->ValueFromIndex(line);
}

// Tries four matches in turn, each over the whole list before the next, so an expression match on
// a late key beats a name match on an early one.
Integer TZtCustomDatasetKeysSorter::KeyIndexForField(const String& fieldName) {
  EnsureKeyLists();
  auto find = [&](auto matches) -> Integer {
    for (size_t i = 0; i < fKeys.size(); ++i)
      if (matches(fKeys[i])) return Integer(i);
    return -1;
  };
  Integer p = find([&](const TKeyEntry& k) { return SameText(k.Expression, fieldName); });
  if (p < 0) p = find([&](const TKeyEntry& k) { return SameText(k.Name, fieldName); });
  if (p < 0) {
    const String mapped = MappedKeyName(fieldName);
    if (!mapped.empty()) p = find([&](const TKeyEntry& k) { return SameText(k.Name, mapped); });
  }
  if (p < 0) p = find([&](const TKeyEntry& k) { return CZRLSorterLegacy::CompareField(fieldName, k.Name); });
  return p < 0 ? -1 : fKeys[size_t(p)].Position;
}

String TZtCustomDatasetKeysSorter::KeyNameByIndex(Integer index) {
  EnsureKeyLists();
  for (const TKeyEntry& k : fKeys)
    if (k.Position == index) return k.Name;
  return String();
}

String TZtCustomDatasetKeysSorter::KeyNameForField(const String& fieldName) {
  const Integer index = KeyIndexForField(fieldName);
  if (index == -1) return String();
  return GetClassKeys()->GetDesc(index)->Name();
}

void TZtCustomDatasetKeysSorter::AfterSortResync() {
  TZtDataDataSet* dataSet = DataDataSet();
  if (dataSet->Active() && dataSet->Collection()->GetSorted()) {
    dataSet->Resync({});
    dataSet->UpdateCursorPos();
  }
  if (dataSet->OnChangeOrder) dataSet->OnChangeOrder(dataSet);
}

bool TZtCustomDatasetKeysSorter::DoCanSortField(const String& fieldName) {
  const Integer index = KeyIndexForField(fieldName);
  if (index == -1) return false;
  IPtr<IZtKeysDefinition> keys = DataDataSet()->KeysDefinition();
  if (!keys) return false;
  // Only keys already in the definition count here; AddKeyIndex is not tried.
  return keys->GetKeyDescriptions()->IndexOfName(KeyNameByIndex(index)) >= 0;
}

bool TZtCustomDatasetKeysSorter::DoSortData(IZRLFieldsSortCrate* dataCrate) {
  if (dataCrate->GetCount() > 1) throw EZRLDataSetSorterException(SZtKeySorterManyFields);
  IPtr<IZRLFldSortProps> item = dataCrate->GetItems(0);
  const Integer index = KeyIndexForField(item->GetName());
  if (index == -1) return false;
  TZtDataDataSet* dataSet = DataDataSet();
  IPtr<IZtCustomDataCollection> collection = dataSet->Collection();
  // Sorting goes off before the order changes, so the GetSorted checks below tell whether a later
  // step has switched it on again.
  collection->SetSorted(false);
  const bool descending = item->GetSortingType() == dssDescending;
  const String name = KeyNameByIndex(index);
  IPtr<IZtKeysDefinition> keys = dataSet->KeysDefinition();
  Integer position = keys ? keys->GetKeyDescriptions()->IndexOfName(name) : -1;
  // AddKeyIndex receives position by reference and must set it when it returns true, because the
  // order is computed from it.
  if (position < 0 && !AddKeyIndex(name, descending, position)) return false;
  if (collection->GetSorted()) {
    ZT_ASSERT_MSG(collection->GetOrder() == position + 1, u"The collection is sorted by another key");
  } else {
    // Orders count from 1 and positions from 0, so the key at position 2 becomes order 3.
    collection->SetOrder(position + 1);
    collection->SetDescendingOrder(descending);
    dataSet->SetKeyTitle(item->GetTitle());
    if (!collection->GetSorted()) {
      collection->SetSorted(true);
      AfterSortResync();
    }
  }
  return true;
}

IPtr<IZRLFieldsSortCrate> TZtCustomDatasetKeysSorter::GetCurrentSortCrate() {
  IPtr<TZRLFieldsSortCrate> crate(NewObject<TZRLFieldsSortCrate>());
  TZtDataDataSet* dataSet = DataDataSet();
  IPtr<IZtCustomDataCollection> collection = dataSet->Collection();
  IPtr<IZtKeysDefinition> keys = dataSet->KeysDefinition();
  if (collection->GetSorted() && collection->GetOrder() >= 1 && keys) {
    TZtKeyDescriptions* descs = keys->GetKeyDescriptions();
    const Integer order = collection->GetOrder();
    if (order - 1 < descs->Count()) {
      String name = descs->GetItem(order - 1).Name();
      if (rtl::TStrings* map = GetFieldList()) {
        // Reverse use of the field map: with the line City=CityKey, an order on CityKey is
        // reported as City. The first matching line wins, and without one the key name itself is
        // reported.
        for (Integer i = 0; i < map->Count(); ++i)
          if (SameText(map->ValueFromIndex(i), name)) {
            name = map->Names(i);
            break;
          }
      }
      crate->Add(name, collection->GetDescendingOrder() ? dssDescending : dssAscending, String());
    }
  }
  return crate;
}

rtl::TStrings* TZtCustomDatasetKeysSorter::GetFieldList() {
  auto* dataSet = dynamic_cast<TZtCustomObjectDataSet*>(ServicedDataSet());
  return dataSet ? dataSet->Mappings() : nullptr;
}

}  // namespace zt
