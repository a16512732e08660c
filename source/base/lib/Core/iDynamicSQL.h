// What the framework uses of the host's dynamic SQL: the object through
// which lists and conditions run their SQL, with its datasets, its SQL
// actions and its order links (the ordering parts of its SQL).
#pragma once

#include "base/lib/Core/iBusinessObjects.h"
#include "base/lib/Core/iZRLDataSetSorter.h"
#include "platform/rtl/RtlInterface.h"

namespace zt {

class TZtCustomDataSet;
class TZtDynamicSQLDatasetDesc;

enum TZtOrderKind : Byte { okNone, okAscending, okDescending };

// One ordering part of a dynamic SQL.
struct IZtOrderLink : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{31A68516-EBDC-4E77-BF13-5BDD4C66867B}");
  virtual TZtOrderKind GetUsedKind() = 0;
  virtual void SetUsedKind(TZtOrderKind value) = 0;
  virtual String GetID() = 0;
  // The link's place in the ORDER BY (-1: not used).
  virtual void SetOrder(Integer value) = 0;
  // The field name a control sorted by, kept for showing the sort.
  virtual String GetTemporarySortFieldName() = 0;
  virtual void SetTemporarySortFieldName(StringView value) = 0;
};

struct IZtDynamicSQL : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{E1FE321F-E25F-4FB6-9FF7-175668B576EE}");
  // Whether the rows are ordered in memory by a business key of the class
  // rather than by the order links.
  virtual bool GetSortedByObjectKey() = 0;
  virtual void SetSortedbyObjectKey(bool value) = 0;
  virtual void SetSortObjectKeyName(StringView value) = 0;
  virtual bool SupportsObjectKeySorting() = 0;
  virtual bool GetPreferSortedByObjectKey() = 0;
  // The description of the dataset of that name (not owned); nil when
  // there is none.
  virtual TZtDynamicSQLDatasetDesc* DataSetByName(StringView name) = 0;
  virtual Integer GetOrderCount() = 0;
  virtual IPtr<IZtOrderLink> GetOrders(Integer index) = 0;
  // The index of a framework data set among the dynamic SQL's datasets.
  virtual Integer IndexOfDataSet(TZtCustomDataSet* dataSet) = 0;
  // The SQL action serving the dataset of that index.
  virtual IPtr<IZtPersistAction> GetSQLAction(Integer index) = 0;
  // Adds the sort fields chosen for the dynamic SQL (after the order-by
  // dialog) to `crate`, in their order.
  virtual void FillSortCrate(IZRLFieldsSortCrate* crate) = 0;
};

}  // namespace zt
