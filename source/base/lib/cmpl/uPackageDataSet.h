// Package data sets: object data sets over the entries of a moniker
// package, one small item (the entry's cookie) per record, objects loaded
// only when a record needs them.
//
// `TZtPackageDataSet` shows a package it does not own; sorting by a
// business key switches the collection to that key's order, and a key the
// package's keys definition lacks is added to it (and indexed) on demand.
// `TZtCompactDataSet` owns its package and fills the package's keys
// definition with the keys named in `KeyNames` when it opens.
#pragma once

#include <memory>

#include "base/lib/Core/Roll.Interfaces.h"
#include "base/lib/Core/uDataPkg.h"
#include "base/lib/cmpl/uDataSetKeysSorter.h"

namespace zt {

inline constexpr char16_t SZtPackageNotSet[] = u"Package doesn't set.";
inline constexpr char16_t SZtKeySorterKeyNotFound[] =
    u"Definícia kľúča %s nebola nájdená, kľúč nie je možné pridať do package datasetu.";

struct IZtPackageDatasetInternals : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{FC448180-0E3B-42DF-8BA6-9DACF6571424}");
  virtual TZtMonikerPackage* GetPackage() = 0;
  virtual void SetPackage(TZtMonikerPackage* value) = 0;
  virtual bool GetAutoFill() = 0;
  virtual void SetAutoFill(bool value) = 0;
  // The data set's number of record buffers.
  virtual Integer GetBufferCount() = 0;
};

// The collection of a package data set: package items; sorting progress
// goes to the package's wait window.
class TZtPackageDataCollection : public TZtCustPackageDataCollection {
 public:
  using TZtCustPackageDataCollection::TZtCustPackageDataCollection;
  // The data pointer as a package (EInvalidCast for another object; nil
  // when none).
  TZtMonikerPackage* Package();
  TZtDataItem* CreateDataItem() override { return new TZtMonikerPackageData(); }

 protected:
  void ProgressStart(StringView caption) override;
  void ProgressText(StringView text) override;
  void ProgressStop() override;
};

using TZtCanAddIndexEvent = TMethod<bool()>;

class TZtPackageDataSet : public TZtCustomObjectDataSet,
                          public virtual IZtPackageDatasetInternals,
                          public virtual IZRLDataSetSort {
  VCL_CLASS(TZtPackageDataSet, TZtCustomObjectDataSet)
  ZT_INTERFACE_TABLE(TZtCustomObjectDataSet, IZtPackageDatasetInternals, IZRLDataSetSort, IZRLSort)

  class TZtSorter;

  explicit TZtPackageDataSet(vcl::TComponent* owner = nullptr);
  // Disposes the roll filters.
  ~TZtPackageDataSet() override;

  // --- the package ---------------------------------------------------------------------
  // EZtDatabaseError "Package doesn't set." without one.
  TZtMonikerPackage* Package();
  // Only while closed; the data set never frees it.
  void SetPackage(TZtMonikerPackage* value) override;
  TZtPackageDataCollection* PackageCollection();
  bool AutoFill() const { return fAutoFill; }
  void SetAutoFill(bool value) override { fAutoFill = value; }
  const IPtr<IZtRollFilters>& RollFilters() const { return fRollFilters; }
  // Once only (an assertion otherwise); the filters get the data set's
  // object-space event.
  void SetRollFilters(IZtRollFilters* value);
  TZtCanAddIndexEvent OnCanAddIndex;
  TNotifyEvent OnAddIndex;

  TGUID GetBusinessObjectCLSIDValue() override;
  // Only while closed: the package's class.
  void SetBusinessObjectCLSID(StringView value) override;
  // The package's keys definition.
  IPtr<IZtKeysDefinition> GetKeysDefinition() override;
  // Only while closed: the package's definition takes the keys of `value`.
  void SetKeysDefinition(IZtKeysDefinition* value) override;
  // The collection takes the package's keys definition.
  void UpdateKeysDefinitions();
  // Through the package's OID index when it is indexed.
  bool SeekID(StringView id) override;
  Integer AddCookie(Integer cookie);
  // Removes (and frees) the item of the cookie, when there is one.
  void DeleteCookie(Integer cookie);
  // Asks the event at once and gives its answer to the package.
  void SetOnGetObjectSpace(const TZtOnGetObjectSpaceEvent& value) override;

  // --- IZtPackageDatasetInternals -----------------------------------------------------------
  TZtMonikerPackage* GetPackage() override { return Package(); }
  bool GetAutoFill() override { return fAutoFill; }
  Integer GetBufferCount() override { return BufferCount(); }

  // --- sorting, through the sorter ---------------------------------------------------------
  bool SortData(IZRLFieldsSortCrate* dataCrate) override;
  bool SortByField(const String& fieldName, TZRLDatasetSorting sortingType) override;
  // False for the null class id.
  bool CanSortField(const String& fieldName) override;
  Integer GetSortingItemsCount() override;
  IPtr<IZRLFldSortProps> GetSortingItems(Integer index) override;
  TNotifyEvent GetOnAfterSort() override { return fOnAfterSort; }
  void SetOnAfterSort(const TNotifyEvent& value) override { fOnAfterSort = value; }

  // A new entry of the package for the current object's moniker.
  TZtDataItem* NewDataItem() override;
  // Deletes the object, then the entry.
  void DeleteItem(TZtDataItem* item) override;
  // A record that could not be posted: its entry leaves the package.
  void DiscardItem(TZtDataItem* item) override;

 protected:
  virtual IPtr<IZRLSorter> CreateSorter();
  IPtr<IZRLSorter> Sorter();
  IPtr<IZtObjectSpace> LocateObjectSpace() override;
  IPtr<IZtCustomDataCollection> CreateCollection() override;
  void AddItem(TZtDataItem* item, bool append) override;
  void DoOpen() override;
  void DoAfterOpen() override;

 private:
  bool fAutoFill = false;
  IPtr<IZtRollFilters> fRollFilters;
  IPtr<IZRLSorter> fSorter;
  TNotifyEvent fOnAfterSort;
};

// The package data set's sorter: any usable key of the class, added to the
// package when missing.
class TZtPackageDataSet::TZtSorter : public TZtCustomDatasetKeysSorter {
 public:
  using TZtCustomDatasetKeysSorter::TZtCustomDatasetKeysSorter;
  bool IsKeyUsable(const TZtBusinessKeyDescRecord& key) override { return !key.Flags.Contains(kfInternal); }
  bool AddKeyIndex(const String& keyName, bool descending, Integer& index) override;

 protected:
  bool DoCanSortField(const String& fieldName) override { return IsKnownField(fieldName); }
  void DoAfterSort() override;

 private:
  TZtPackageDataSet* PackageDataSet();
};

// A package data set with a package of its own, keyed by `KeyNames`.
class TZtCompactDataSet : public TZtPackageDataSet {
  VCL_CLASS(TZtCompactDataSet, TZtPackageDataSet)

  explicit TZtCompactDataSet(vcl::TComponent* owner = nullptr);
  ~TZtCompactDataSet() override;

  rtl::TStrings* KeyNames() const;
  // Only while closed.
  void SetKeyNames(rtl::TStrings* value);
  Integer MaxMonikers() { return Package()->MaxMonikers(); }
  void SetMaxMonikers(Integer value) { Package()->SetMaxMonikers(value); }
  Integer MinMonikers() { return Package()->MinMonikers(); }
  void SetMinMonikers(Integer value) { Package()->SetMinMonikers(value); }
  const TZtGetBusinessObjectEvent& OnGetBusinessObject() { return Package()->OnGetBusinessObject(); }
  void SetOnGetBusinessObject(const TZtGetBusinessObjectEvent& value) { Package()->SetOnGetBusinessObject(value); }

 protected:
  void DoOpen() override;
  // The package takes the object space found when it has none.
  IPtr<IZtObjectSpace> LocateObjectSpace() override;

 private:
  std::unique_ptr<TZtMonikerPackage> fOwnPackage;
  std::unique_ptr<rtl::TStringList> fKeyNames;
};

}  // namespace zt
