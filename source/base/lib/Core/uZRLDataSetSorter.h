// The sorters of sortable data sets and the values of a sort request.
//
// A sortable data set hands the sorting calls to a sorter object bound to
// it. The base sorter fixes the order of a sort: check the request, let the
// concrete sorter sort, keep a copy of the request as the sort in force,
// and run the after-sort step. A sort request is a crate of sort fields,
// the first the most significant.
//
// The sorter does not keep its data set alive: the data set that makes it
// releases it before it goes.
#pragma once

#include <vector>

#include "base/lib/Core/iZRLDataSetSorter.h"
#include "zt/zrl/uZRLObjects.h"

namespace rtl {
class TStrings;
}
namespace vcl {
class TDataSet;
}

namespace zt {

inline constexpr char16_t SZRLNoSortInformation[] = u"Neboli odovzdané informácie potrebné na zotriedenie datasetu.";

// One sort field; its values never change.
class TZRLFldSortProps : public TZRLInterfacedObject, public virtual IZRLFldSortProps {
 public:
  ZT_INTERFACE_TABLE(TZRLInterfacedObject, IZRLFldSortProps)
  TZRLFldSortProps(const String& name, TZRLDatasetSorting sortingType, const String& title)
      : fName(name), fSortingType(sortingType), fTitle(title) {}
  String GetName() override { return fName; }
  TZRLDatasetSorting GetSortingType() override { return fSortingType; }
  String GetTitle() override { return fTitle; }

 private:
  String fName;
  TZRLDatasetSorting fSortingType;
  String fTitle;
};

// The sort fields of a request in the order they were added (a name may
// come twice).
class TZRLFieldsSortCrate : public TZRLInterfacedObject, public virtual IZRLFieldsSortCrate {
 public:
  ZT_INTERFACE_TABLE(TZRLInterfacedObject, IZRLFieldsSortCrate)
  Integer Count() const { return Integer(fList.size()); }
  Integer GetCount() override { return Count(); }
  // EListError for an index outside the crate.
  IPtr<IZRLFldSortProps> GetItems(Integer index) override;
  void Add(const String& name, TZRLDatasetSorting sortingType, const String& title) override;

 private:
  std::vector<IPtr<IZRLFldSortProps>> fList;
};

class TZRLCustomDataSetSorter : public TZRLInterfacedObject, public virtual IZRLSorter {
 public:
  ZT_INTERFACE_TABLE(TZRLInterfacedObject, IZRLSorter, IZRLSort)

  // The sort in force: a copy of a crate.
  class TZtSortingItems {
   public:
    Integer Count() const { return Integer(fItems.size()); }
    // EListError for an index outside the list.
    IPtr<IZRLFldSortProps> GetItems(Integer index) const;
    // The list becomes a copy of the crate's items.
    void Refresh(IZRLFieldsSortCrate* dataCrate);

   private:
    std::vector<IPtr<IZRLFldSortProps>> fItems;
  };

  // The data set is not owned.
  explicit TZRLCustomDataSetSorter(vcl::TDataSet* dataSet) : fServicedDataSet(dataSet) {}

  // EZRLDataSetSorterException without a crate; False for an empty crate
  // or when the concrete sorter cannot sort so (the sort in force stays);
  // otherwise the crate becomes the sort in force, the after-sort step runs
  // and the answer is True.
  bool SortData(IZRLFieldsSortCrate* dataCrate) override;
  bool SortByField(const String& fieldName, TZRLDatasetSorting sortingType) override;
  bool CanSortField(const String& fieldName) override { return DoCanSortField(fieldName); }
  Integer GetSortingItemsCount() override { return fSortingItems.Count(); }
  IPtr<IZRLFldSortProps> GetSortingItems(Integer index) override { return fSortingItems.GetItems(index); }
  void ActualizeSortingInfo() override { DoActualizeSortingInfo(); }

  vcl::TDataSet* ServicedDataSet() const { return fServicedDataSet; }

 protected:
  // Re-orders the data set by the crate; True when it is now sorted so.
  virtual bool DoSortData(IZRLFieldsSortCrate* dataCrate) = 0;
  virtual bool DoCanSortField(const String& fieldName) = 0;
  // Finds the sort in force and stores it with RefreshSortingItems.
  virtual void DoActualizeSortingInfo() = 0;
  // Runs after every successful DoSortData.
  virtual void DoAfterSort() = 0;
  void RefreshSortingItems(IZRLFieldsSortCrate* dataCrate) { fSortingItems.Refresh(dataCrate); }

 private:
  TZtSortingItems fSortingItems;
  vcl::TDataSet* fServicedDataSet;
};

// A sorter that translates the data set's field names through a field map
// of "field name=sort name" lines.
class TZRLCustomFieldListDataSetSorter : public TZRLCustomDataSetSorter {
 public:
  using TZRLCustomDataSetSorter::TZRLCustomDataSetSorter;

  // The sort name of a field: the map's value for it, else the name itself.
  String MapFieldName(const String& fieldName);
  // The mapped names of the crate's fields, each followed by ";".
  String GetSortFieldsText(IZRLFieldsSortCrate* dataCrate);

 protected:
  // True when the map has a line for the field.
  bool DoCanSortField(const String& fieldName) override;
  void DoAfterSort() override {}
  // The data set's field map (not owned, never nil for the operations above).
  virtual rtl::TStrings* GetFieldList() = 0;
};

}  // namespace zt
