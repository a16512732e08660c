/*
 * Shows the entries of a moniker package as data set records, where each collection item holds a
 * cookie that leads back to its package entry. The package hangs on the collection as its data
 * pointer, and most operations reach it through `Package()`, so the package has to be set before
 * the class, keys or object space are touched. Opening hands the package's keys definition to the
 * collection, then fills it when asked. Sorting goes through a sorter made on first use, which can
 * add a missing key to the package and switch the collection to it. The compact variant owns its
 * package and prepares the keys before the common opening runs.
 */
#include "base/lib/cmpl/uPackageDataSet.h"

#include "base/lib/Core/iKeysDefinitionFunc.h"
#include "base/lib/Core/iStructures.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlStringList.h"
#include "zt/zrl/Core.System.h"
#include "zt/zrl/iZRLGuids.h"

namespace zt {

// ---------------------------------------------------------------------------
// TZtPackageDataCollection

TZtMonikerPackage* TZtPackageDataCollection::Package() {
  TObject* pointer = DataPointer();
  if (!pointer) return nullptr;
  auto* package = dynamic_cast<TZtMonikerPackage*>(pointer);
  if (!package) throw EInvalidCast(u"The collection's data is no moniker package");
  return package;
}

// Without a package the progress calls are silently dropped, because the collection's `Package()`
// gives nil where the data set's own `Package()` raises.
void TZtPackageDataCollection::ProgressStart(StringView caption) {
  if (TZtMonikerPackage* package = Package()) package->WaitWinStart(caption);
}

void TZtPackageDataCollection::ProgressText(StringView text) {
  if (TZtMonikerPackage* package = Package()) package->WaitWinChangeText(text);
}

void TZtPackageDataCollection::ProgressStop() {
  if (TZtMonikerPackage* package = Package()) package->WaitWinStop();
}

// ---------------------------------------------------------------------------
// TZtPackageDataSet

TZtPackageDataSet::TZtPackageDataSet(vcl::TComponent* owner) : TZtCustomObjectDataSet(owner) {}

TZtPackageDataSet::~TZtPackageDataSet() {
  try {
    Dispose::Now(fRollFilters);
  } catch (const Exception&) {
    // Roll filters that cannot be disposed are released all the same.
  }
  // Closing belongs in this destructor, since virtual calls made from a base destructor no longer
  // reach the overrides of this class.
  CloseOnDestroy();
  fSorter = nullptr;
}

TZtPackageDataCollection* TZtPackageDataSet::PackageCollection() {
  auto* collection = dynamic_cast<TZtPackageDataCollection*>(Collection().get());
  ZT_ASSERT_MSG(collection != nullptr, u"The package data set's collection is no package collection");
  return collection;
}

TZtMonikerPackage* TZtPackageDataSet::Package() {
  TZtMonikerPackage* package = PackageCollection()->Package();
  if (!package) RaiseDatabaseError(SZtPackageNotSet, nullptr, 0);
  return package;
}

void TZtPackageDataSet::SetPackage(TZtMonikerPackage* value) {
  CheckInactive();
  Collection()->SetDataPointer(value);
}

void TZtPackageDataSet::SetRollFilters(IZtRollFilters* value) {
  if (fRollFilters) rtl::AssertFailed({}, "base/lib/cmpl/uDataset", 6048);
  fRollFilters = value;
  // The event is passed on as it stands now; `SetOnGetObjectSpace` does not forward later changes,
  // so the event has to be set before the filters.
  if (fRollFilters) fRollFilters->SetOnGetObjectSpace(OnGetObjectSpace());
}

TGUID TZtPackageDataSet::GetBusinessObjectCLSIDValue() { return Package()->BusinessObjectCLSID(); }

void TZtPackageDataSet::SetBusinessObjectCLSID(StringView value) {
  CheckInactive();
  Package()->SetBusinessObjectCLSID(ZRLGuid::Unpack(value));
}

IPtr<IZtKeysDefinition> TZtPackageDataSet::GetKeysDefinition() { return Package()->KeysDefinition(); }

void TZtPackageDataSet::SetKeysDefinition(IZtKeysDefinition* value) {
  CheckInactive();
  // Only the package's definition changes here; the collection gets it through
  // `UpdateKeysDefinitions` when the data set opens.
  Package()->KeysDefinition()->Assign(value);
}

void TZtPackageDataSet::UpdateKeysDefinitions() { Collection()->SetKeysDefinition(Package()->KeysDefinition().get()); }

// Picks the way to search by the current order. A collection sorted in order 0 is searched
// directly; in another order, say 2, or unsorted, the package's index 0 gives the cookie and the
// collection its item. Without indexes the inherited search does the work.
bool TZtPackageDataSet::SeekID(StringView id) {
  IPtr<IZtCustomDataCollection> collection = Collection();
  if (collection->GetSorted() && collection->GetOrder() == 0) return Seek(id, {});
  TZtMonikerPackage* package = Package();
  if (!package->Indexed()) return TZtCustomObjectDataSet::SeekID(id);
  NativeInt cookie = -1;
  if (!package->GetIndex(0)->SeekKey(String(id), cookie)) return false;
  TZtDataItem* item = PackageCollection()->FindDataItem(Integer(cookie));
  // The package can know an entry that this collection does not hold; that counts as not found and
  // the cursor stays put.
  if (!item) return false;
  SetDataBookmark(item);
  return true;
}

Integer TZtPackageDataSet::AddCookie(Integer cookie) { return PackageCollection()->AddCookie(cookie); }

void TZtPackageDataSet::DeleteCookie(Integer cookie) {
  TZtPackageDataCollection* collection = PackageCollection();
  // Only the item is removed here; unlike `DeleteItem`, this makes no call to delete the package's
  // entry.
  if (TZtDataItem* item = collection->FindDataItem(cookie)) collection->Remove(item);
}

void TZtPackageDataSet::SetOnGetObjectSpace(const TZtOnGetObjectSpaceEvent& value) {
  TZtCustomObjectDataSet::SetOnGetObjectSpace(value);
  // An empty event leaves the package's object space as it was, while an event that answers nil
  // passes that nil on.
  if (value) {
    TZtMonikerPackage* package = Package();
    IPtr<IZtObjectSpace> space;
    value(this, space);
    package->SetObjectSpace(space.get());
  }
}

IPtr<IZtObjectSpace> TZtPackageDataSet::LocateObjectSpace() {
  TZtMonikerPackage* package = Package();
  // A space already held by the package wins over the inherited lookup.
  if (package->ObjectSpace()) return package->ObjectSpace();
  return TZtCustomObjectDataSet::LocateObjectSpace();
}

IPtr<IZtCustomDataCollection> TZtPackageDataSet::CreateCollection() {
  return IPtr<IZtCustomDataCollection>(NewObject<TZtPackageDataCollection>(this));
}

void TZtPackageDataSet::AddItem(TZtDataItem* item, bool append) {
  IPtr<IZtCustomDataCollection> collection = Collection();
  if (append)
    collection->AddItem(item);
  else
    collection->InsertItem(Navigator()->GetCurrent(), item);
}

TZtDataItem* TZtPackageDataSet::NewDataItem() {
  IPtr<IZtBusinessObject> object = CurrentObject();
  if (!object) throw Exception(SZtNoInsertingData);
  IPtr<IZtBusinessMoniker> moniker = object->CreateMoniker();
  // The entry joins the package before the item reaches the collection, which is why `DiscardItem`
  // has to take it out again when the record is given up.
  return new TZtMonikerPackageData(Package()->Add(moniker.get()));
}

void TZtPackageDataSet::DeleteItem(TZtDataItem* item) {
  // The object goes first: if the inherited delete raises, the package entry stays. The item must
  // still exist afterwards, as its cookie is read then.
  TZtCustomObjectDataSet::DeleteItem(item);
  if (auto* data = dynamic_cast<TZtMonikerPackageData*>(item)) Package()->Delete(data->Cookie());
}

void TZtPackageDataSet::DiscardItem(TZtDataItem* item) {
  TZtCustomObjectDataSet::DiscardItem(item);
  auto* data = dynamic_cast<TZtMonikerPackageData*>(item);
  // The cookie is checked first so that an entry already gone from the package is not deleted a
  // second time.
  if (data && Package()->IsValidCookie(data->Cookie())) Package()->Delete(data->Cookie());
}

void TZtPackageDataSet::DoOpen() {
  IPtr<IZtCustomDataCollection> collection = Collection();
  const bool sorted = collection->GetSorted();
  // Sorting is off while the keys definition is exchanged, so the collection is not kept in order
  // by keys that are just being replaced; the former state returns afterwards.
  collection->SetSorted(false);
  UpdateKeysDefinitions();
  collection->SetSorted(sorted);
  TZtCustomObjectDataSet::DoOpen();
  if (fAutoFill) Package()->FillCollection(PackageCollection());
}

void TZtPackageDataSet::DoAfterOpen() {
  TZtCustomObjectDataSet::DoAfterOpen();
  Sorter()->ActualizeSortingInfo();
}

IPtr<IZRLSorter> TZtPackageDataSet::CreateSorter() {
  return IPtr<IZRLSorter>(static_cast<IZRLSorter*>(NewObject<TZtSorter>(this)));
}

IPtr<IZRLSorter> TZtPackageDataSet::Sorter() {
  // `CreateSorter` is virtual and runs once, on the first need, so a derived class can supply its
  // own sorter.
  if (!fSorter) fSorter = CreateSorter();
  return fSorter;
}

bool TZtPackageDataSet::SortData(IZRLFieldsSortCrate* dataCrate) { return Sorter()->SortData(dataCrate); }

bool TZtPackageDataSet::SortByField(const String& fieldName, TZRLDatasetSorting sortingType) {
  return Sorter()->SortByField(fieldName, sortingType);
}

bool TZtPackageDataSet::CanSortField(const String& fieldName) {
  // The class id is read from the package, so without a package this raises instead of answering
  // false.
  if (ZRLGuid::IsNull(GetBusinessObjectCLSIDValue())) return false;
  return Sorter()->CanSortField(fieldName);
}

Integer TZtPackageDataSet::GetSortingItemsCount() { return Sorter()->GetSortingItemsCount(); }

IPtr<IZRLFldSortProps> TZtPackageDataSet::GetSortingItems(Integer index) { return Sorter()->GetSortingItems(index); }

// ---------------------------------------------------------------------------
// TZtPackageDataSet::TZtSorter

TZtPackageDataSet* TZtPackageDataSet::TZtSorter::PackageDataSet() {
  auto* dataSet = dynamic_cast<TZtPackageDataSet*>(ServicedDataSet());
  if (!dataSet) throw EInvalidCast(u"The sorted data set is no package data set");
  return dataSet;
}

// Adds the key to the package's definition, rebuilds the indexes and makes the key the current
// order. When `OnCanAddIndex` refuses, the result is false and `index` is left untouched; a key
// unknown to the class raises.
bool TZtPackageDataSet::TZtSorter::AddKeyIndex(const String& keyName, bool descending, Integer& index) {
  TZtPackageDataSet* dataSet = PackageDataSet();
  if (dataSet->OnCanAddIndex && !dataSet->OnCanAddIndex()) return false;
  IPtr<IZtKeysStructure> keys = GetClassKeys();
  PZtBusinessKeyDescRecord desc = nullptr;
  if (!keys->FindDesc(keyName, desc)) throw EZRLDataSetSorterException(Format(SZtKeySorterKeyNotFound, {keyName}));
  TZtMonikerPackage* package = dataSet->Package();
  index = package->KeysDefinition()->GetKeyDescriptions()->Add(*desc);
  package->RebuildIndexes();
  IPtr<IZtCustomDataCollection> collection = dataSet->Collection();
  // Order 0 is not a business key, so key positions are shifted by one: a key added at index 2
  // becomes order 3.
  collection->SetOrder(index + 1);
  collection->SetDescendingOrder(descending);
  AfterSortResync();
  if (dataSet->OnAddIndex) dataSet->OnAddIndex(this);
  return true;
}

void TZtPackageDataSet::TZtSorter::DoAfterSort() {
  TZtPackageDataSet* dataSet = PackageDataSet();
  if (dataSet->fOnAfterSort) dataSet->fOnAfterSort(dataSet);
}

// ---------------------------------------------------------------------------
// TZtCompactDataSet

TZtCompactDataSet::TZtCompactDataSet(vcl::TComponent* owner)
    : TZtPackageDataSet(owner),
      fOwnPackage(std::make_unique<TZtMonikerPackage>()),
      fKeyNames(std::make_unique<rtl::TStringList>()) {
  // Attached at once, so that settings which go through `Package()`, such as the moniker limits,
  // work right after construction.
  SetPackage(fOwnPackage.get());
}

TZtCompactDataSet::~TZtCompactDataSet() {
  CloseOnDestroy();
  // The collection's items go before the package they refer to.
  Collection()->Clear();
  // `fOwnPackage` is destroyed before the base destructor runs, so the collection must not keep
  // pointing to it.
  Collection()->SetDataPointer(nullptr);
}

rtl::TStrings* TZtCompactDataSet::KeyNames() const { return fKeyNames.get(); }

void TZtCompactDataSet::SetKeyNames(rtl::TStrings* value) {
  CheckInactive();
  fKeyNames->Assign(value);
}

void TZtCompactDataSet::DoOpen() {
  // Raises when no object space is found, before the keys are touched; the lookup also gives the
  // space to the package.
  IPtr<IZtObjectSpace> space = CheckObjectSpace();
  CfxKeysDefinitionFunc::SetKeys(KeysDefinition().get(), GetBusinessObjectCLSIDValue(), fKeyNames.get(),
                                 space.get());
  // Must follow `SetKeys`, because the inherited opening passes the package's definition to the
  // collection and may fill it at once.
  TZtPackageDataSet::DoOpen();
}

IPtr<IZtObjectSpace> TZtCompactDataSet::LocateObjectSpace() {
  IPtr<IZtObjectSpace> space = TZtPackageDataSet::LocateObjectSpace();
  // Once stored, the package's space answers later lookups, and the inherited lookup is not asked
  // again while it stays set.
  if (space && !Package()->ObjectSpace()) Package()->SetObjectSpace(space.get());
  return space;
}

}  // namespace zt
