// The sorting contract of the framework's sortable data sets, and the one
// rule by which a sort-field name given by a control is matched to a key or
// an order identifier that a data source knows under another name.
//
// A sort request is a crate of sort fields (`IZRLFieldsSortCrate`), each
// with a name, a direction and a title (`IZRLFldSortProps`); the first is
// the most significant. A sortable data set answers `IZRLDataSetSort`, and
// the sorter object it holds answers `IZRLSorter`. Every implementation
// follows the same rules: `SortData` without a crate raises
// EZRLDataSetSorterException, an empty crate answers False without sorting,
// a successful sort answers True and afterwards the sorting items are a
// copy of the crate.
#pragma once

#include "platform/rtl/RtlEvents.h"
#include "platform/rtl/RtlInterface.h"

namespace zt {

enum TZRLDatasetSorting : Byte { dssAscending = 0, dssDescending = 1 };

// Raised by the sorters.
RTL_DECLARE_EXCEPTION(EZRLDataSetSorterException, Exception)

struct IZRLFldSortProps : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{2465A714-E4DB-43E3-BBEA-000CE213D839}");
  virtual String GetName() = 0;
  virtual TZRLDatasetSorting GetSortingType() = 0;
  // A display title: the DB grid puts the column caption here.
  virtual String GetTitle() = 0;
};

struct IZRLFieldsSortCrate : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{82F40685-E9C8-4905-9AC8-3397CD6FBAEA}");
  virtual Integer GetCount() = 0;
  virtual IPtr<IZRLFldSortProps> GetItems(Integer index) = 0;
  virtual void Add(const String& name, TZRLDatasetSorting sortingType, const String& title) = 0;
};

struct IZRLSort : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{D4327D2D-A6E8-4A41-A6F1-2C93F2221031}");
  virtual bool SortData(IZRLFieldsSortCrate* dataCrate) = 0;
  virtual bool SortByField(const String& fieldName, TZRLDatasetSorting sortingType) = 0;
  virtual bool CanSortField(const String& fieldName) = 0;
  // The sort in force.
  virtual Integer GetSortingItemsCount() = 0;
  virtual IPtr<IZRLFldSortProps> GetSortingItems(Integer index) = 0;
};

// The form in which a data set offers sorting; the after-sort event is
// fired by its sorter after a successful sort.
struct IZRLDataSetSort : virtual IZRLSort {
  static constexpr TGUID IID = TGUID::Parse("{15039598-4A86-4E59-AA91-4A4A5565E771}");
  virtual TNotifyEvent GetOnAfterSort() = 0;
  virtual void SetOnAfterSort(const TNotifyEvent& value) = 0;
};

// The form in which a data set holds its sorter.
struct IZRLSorter : virtual IZRLSort {
  static constexpr TGUID IID = TGUID::Parse("{0D4E5B72-121A-430C-9FD6-09CCB096BDD1}");
  // Re-reads from the data set which sort is in force.
  virtual void ActualizeSortingInfo() = 0;
};

struct CZRLSorterLegacy {
  CZRLSorterLegacy() = delete;
  // Whether the sort-field name of a control (`sortingField`: a link
  // field's path such as "Firm_ID.Name", a dotted path, a date field with a
  // type suffix) and the identifier of a key, order link or mapped field
  // (`orderID`) denote the same field. Blank names never match. Pure; never
  // raises.
  static bool CompareField(const String& sortingField, const String& orderID);
};

}  // namespace zt
