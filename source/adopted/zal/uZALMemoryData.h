// `TZALMemoryDataset`: the memory data set as a member of the framework's
// data-set family. It sorts through the framework's sorting contract with
// a sorter of its own (a field map translates the names a grid sorts by
// into field names), moves the current record up or down, can drop the
// "required" flag of every field before data are loaded, and tells per
// field whether its texts are Unicode.
#pragma once

#include <memory>

#include "adopted/zal/rx/RxMemDS.h"
#include "base/lib/Core/iDataSet.h"
#include "base/lib/Core/iMoveRecords.h"
#include "base/lib/Core/uZRLDataSetSorter.h"

namespace rtl {
class TStrings;
class TStringList;
}  // namespace rtl

namespace zt {

// ACaseSensitive carries the case-insensitivity flag of the sort (True:
// texts compare without regard to case).
using TZALOnBeforeSortEvent =
    rtl::TMethod<void(TObject* sender, String& fieldNames, bool& caseSensitive, bool& descending)>;
using TZALOnGetHasUnicodeDataEvent =
    rtl::TMethod<void(TObject* sender, StringView fieldName, bool& isUnicode)>;

class TZALMemoryDataset : public TRxMemoryData,
                          public virtual IZtDatasetFields,
                          public virtual IZtMoveRecord,
                          public virtual IZRLDataSetSort {
  VCL_CLASS(TZALMemoryDataset, TRxMemoryData)
  ZT_INTERFACE_TABLE(TRxMemoryData, IZtDatasetFields, IZtMoveRecord, IZRLDataSetSort, IZRLSort)

  class TZALSorter;

  explicit TZALMemoryDataset(vcl::TComponent* owner = nullptr);
  ~TZALMemoryDataset() override;

  // Every field loses its "required" flag before LoadFromDataSet copies.
  bool DisableRequiredFields() const { return fDisableRequiredFields; }
  void SetDisableRequiredFields(bool value) { fDisableRequiredFields = value; }
  // The sorter's field map: "field name=sort name" lines. The setter
  // copies the lines.
  rtl::TStrings* Mappings() const;
  void SetMappings(rtl::TStrings* value);

  TNotifyEvent OnDatasetSorted;
  TZALOnBeforeSortEvent OnBeforeSort;
  TZALOnGetHasUnicodeDataEvent OnGetHasUnicodeData;

  // The memory data set's sort, then the sorting items rebuilt from it.
  void SortOnFields(StringView fieldNames, bool caseInsensitive, bool descending) override;

  // IZRLDataSetSort, through the sorter.
  bool SortData(IZRLFieldsSortCrate* dataCrate) override;
  bool SortByField(const String& fieldName, TZRLDatasetSorting sortingType) override;
  bool CanSortField(const String& fieldName) override;
  Integer GetSortingItemsCount() override;
  IPtr<IZRLFldSortProps> GetSortingItems(Integer index) override;
  TNotifyEvent GetOnAfterSort() override { return fOnAfterSort; }
  void SetOnAfterSort(const TNotifyEvent& value) override { fOnAfterSort = value; }

  // IZtDatasetFields: True unless OnGetHasUnicodeData says otherwise.
  bool HasUnicodeData(StringView fieldName) override;
  // IZtMoveRecord: the current record moves one place and stays current;
  // nothing in edit or insert state or at the edge.
  void MoveUp() override;
  void MoveDown() override;

 protected:
  virtual IPtr<IZRLSorter> CreateSorter();
  void DoAfterOpen() override;
  void DoBeforeSort(String& fieldNames, bool& caseInsensitive, bool& descending) override;
  void DoBeforeLoad() override;

 private:
  void MoveCurrent(bool down);

  bool fDisableRequiredFields = false;
  TNotifyEvent fOnAfterSort;
  std::unique_ptr<rtl::TStringList> fMappings;
  IPtr<IZRLSorter> fSorter;
};

class TZALMemoryDataset::TZALSorter : public TZRLCustomFieldListDataSetSorter {
 public:
  explicit TZALSorter(TZALMemoryDataset* dataSet)
      : TZRLCustomFieldListDataSetSorter(dataSet), fDataSet(dataSet) {}

 protected:
  // Sorts by the mapped names of the crate, texts without regard to case,
  // in the direction of the crate's first item.
  bool DoSortData(IZRLFieldsSortCrate* dataCrate) override;
  // A mapped name, else a sortable field of the data set.
  bool DoCanSortField(const String& fieldName) override;
  // One ascending or descending item per sort field of the data set.
  void DoActualizeSortingInfo() override;
  void DoAfterSort() override;
  rtl::TStrings* GetFieldList() override;

 private:
  TZALMemoryDataset* fDataSet;
};

}  // namespace zt
