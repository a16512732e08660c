// The key sorters of the object data sets: a sort request for one field of
// the data set is served by the business key of the class that the field
// stands for (the key's expression, its name, the field map's name for the
// field, or the legacy matching of names), by switching the data set's
// collection to that key's order.
//
// `TZtCustomDatasetKeysSorter` does the translation and the sorting; its
// subclasses decide which keys count (never the internal ones) and whether
// a key the data set's keys definition lacks can be added. The object data
// set's own sorter (`TZtObjectDataSet::TZtSorter`) is registered in every
// object data set's container under `ZtObjectDataSetSorterName`.
#pragma once

#include <vector>

#include "base/lib/Core/uZRLDataSetSorter.h"
#include "base/lib/cmpl/uObjectDataSet.h"

namespace zt {

inline constexpr char16_t SZtKeySorterManyFields[] =
    u"Nie je možné triediť prostredníctvom viacerých položiek pomocou kľúča na business objekte";

class TZtCustomDatasetKeysSorter : public TZRLCustomFieldListDataSetSorter {
 public:
  using TZRLCustomFieldListDataSetSorter::TZRLCustomFieldListDataSetSorter;

  // Every key of the served object data set's class (EInvalidCast when the
  // data set is no object data set).
  IPtr<IZtKeysStructure> GetClassKeys();
  // The position in the class's keys of the usable key that the field
  // sorts by; -1 when none.
  Integer KeyIndexForField(const String& fieldName);
  // The name of the usable key at that position of the class's keys; empty
  // when none.
  String KeyNameByIndex(Integer index);
  String KeyNameForField(const String& fieldName);
  bool IsKnownField(const String& fieldName) { return KeyIndexForField(fieldName) != -1; }
  // The field map's value for the field; empty without a map or a line.
  String MappedKeyName(const String& fieldName);
  // Re-reads the records after the order changed, then OnChangeOrder.
  void AfterSortResync();

  // Whether the key may serve a sort.
  virtual bool IsKeyUsable(const TZtBusinessKeyDescRecord& key) = 0;
  // Adds a key the keys definition lacks; False here (nothing is added).
  virtual bool AddKeyIndex(const String& keyName, bool descending, Integer& index) { return false; }
  // The sort the collection's order stands for.
  virtual IPtr<IZRLFieldsSortCrate> GetCurrentSortCrate();

 protected:
  bool DoSortData(IZRLFieldsSortCrate* dataCrate) override;
  bool DoCanSortField(const String& fieldName) override;
  void DoActualizeSortingInfo() override { RefreshSortingItems(GetCurrentSortCrate().get()); }
  rtl::TStrings* GetFieldList() override;

  TZtDataDataSet* DataDataSet();

 private:
  struct TKeyEntry {
    String Name;
    String Expression;
    Integer Position;
  };
  void EnsureKeyLists();

  bool fKeyListsMade = false;
  std::vector<TKeyEntry> fKeys;
};

// The object data set's sorter: every key but the internal ones.
class TZtObjectDataSet::TZtSorter : public TZtCustomDatasetKeysSorter {
 public:
  using TZtCustomDatasetKeysSorter::TZtCustomDatasetKeysSorter;
  bool IsKeyUsable(const TZtBusinessKeyDescRecord& key) override { return !key.Flags.Contains(kfInternal); }
};

}  // namespace zt
