// `TZtDynSQLCompactDataSet`: the compact data set whose rows come from a
// host's dynamic SQL, reached through a dynamic-SQL data-set factory. It
// sorts in one of two ways: a request for one field that a searchable
// business key of the class serves is answered in memory by the key sorter
// (the dynamic SQL is told it is sorted by an object key); any other
// request is written into the dynamic SQL's order links, which the host's
// next read uses.
#pragma once

#include "base/lib/Core/iDynamicSQL.h"
#include "base/lib/cmpl/uDataSetKeysSorter.h"
#include "base/lib/cmpl/uDynamicSQLDataSetFactory.h"
#include "base/lib/cmpl/uPackageDataSet.h"

namespace zt {

class TZtDynSQLCompactDataSet : public TZtCompactDataSet {
  VCL_CLASS(TZtDynSQLCompactDataSet, TZtCompactDataSet)

  class TZtSorter;

  // The factory is not owned.
  explicit TZtDynSQLCompactDataSet(vcl::TComponent* owner = nullptr,
                                   TZtDynamicSQLDataSetFactory* datasetFactory = nullptr)
      : TZtCompactDataSet(owner), fDatasetFactory(datasetFactory) {}

  TZtDynamicSQLDataSetFactory* DatasetFactory() const { return fDatasetFactory; }
  // The factory's dynamic SQL at each read; nil without a factory or when
  // it has none.
  IPtr<IZtDynamicSQL> DynSQL() const;

 protected:
  IPtr<IZRLSorter> CreateSorter() override;

 private:
  TZtDynamicSQLDataSetFactory* fDatasetFactory;
};

// Every operation needs the dynamic SQL: without one the sorter cannot
// sort (SortData answers False, CanSortField False).
class TZtDynSQLCompactDataSet::TZtSorter : public TZtCustomDatasetKeysSorter {
 public:
  using TZtCustomDatasetKeysSorter::TZtCustomDatasetKeysSorter;

  IPtr<IZtDynamicSQL> GetDynSQL();
  // The dynamic SQL supports object-key sorting and a usable key serves
  // the field.
  bool CanSortByObjectKey(const String& fieldName);
  // Through the data set's field map when it has a line for the field,
  // else by the legacy matching of names.
  bool MatchOrderID(const String& fieldName, const String& orderID);
  // The first order link (in link order) that matches the field; nil when
  // none does.
  IPtr<IZtOrderLink> FindOrderLink(const String& fieldName);
  // Every order link unused, without a place.
  void ResetOrders();

  // A key flagged for search whose name is a field of the dataset "MAIN".
  bool IsKeyUsable(const TZtBusinessKeyDescRecord& key) override;
  // By object key: the key sorter's answer; else the used order links in
  // link order.
  IPtr<IZRLFieldsSortCrate> GetCurrentSortCrate() override;

 protected:
  bool DoSortData(IZRLFieldsSortCrate* dataCrate) override;
  bool DoCanSortField(const String& fieldName) override;
  void DoAfterSort() override;

 private:
  TZtDynSQLCompactDataSet* DynSQLDataSet();
};

}  // namespace zt
