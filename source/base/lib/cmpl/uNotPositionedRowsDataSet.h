// The rows of a business document as an object data set under the data set
// of its header.
//
// The rows are the monikers of the header object's row collection. The
// rows data set works inside the header object: a new row is added to the
// header's rows, a deleted row is only marked for deletion there, editing a
// row puts the header data set into edit mode and marks it modified, and
// every posted or deleted row makes the header data set re-read its fields.
// Posting or cancelling the header first posts or cancels the pending row.
// The header data set is followed through a data source (`HeaderSource`).
#pragma once

#include <memory>

#include "base/lib/Core/iDataSet.h"
#include "base/lib/cmpl/uDataSetKeysSorter.h"
#include "platform/db/DbDataLinks.h"

namespace zt {

class TZtNotPositionedRowsObjectDataSet;

inline constexpr Integer ZtErrNotAssignedHeaderDataSet = 7400;
inline constexpr char16_t SZtNotAssignedHeaderDataSet[] = u"NotAssignedHeaderDataSet";
inline constexpr char16_t SZtRowsSoftValidateQuestion[] = u"Pokračovať?";

using TZtGetRowsCollectionEvent = TMethod<IPtr<IZtBusinessMonikerCollection>(IZtBusinessObject* header)>;
using TZtLinkedDatasetNotificationEvent = TMethod<void(TZtDataDataSet* sender, Integer code)>;

// The link through which the rows data set follows the header data source.
class TZtHeaderDataLink : public vcl::TDataLink {
 public:
  explicit TZtHeaderDataLink(TZtNotPositionedRowsObjectDataSet* rowsDataSet) : fRowsDataSet(rowsDataSet) {}

 protected:
  void ActiveChanged() override;

 private:
  TZtNotPositionedRowsObjectDataSet* fRowsDataSet;  // not owned
};

class TZtNotPositionedRowsObjectDataSet : public TZtObjectDataSet {
  VCL_CLASS(TZtNotPositionedRowsObjectDataSet, TZtObjectDataSet)

  class TZtSorter;

  explicit TZtNotPositionedRowsObjectDataSet(vcl::TComponent* owner = nullptr);
  // Leaves the header data set first, so it never notifies a data set that
  // is gone.
  ~TZtNotPositionedRowsObjectDataSet() override;

  vcl::TDataSource* HeaderSource() const { return fHeaderLink->DataSource(); }
  void SetHeaderSource(vcl::TDataSource* value);
  TZtCustomObjectDataSet* HeaderDataSet() const { return fHeaderDataSet; }
  bool UpdateHeaderDatasetFields() const { return fUpdateHeaderDatasetFields; }
  // Switching it on re-reads the header's fields at once.
  void SetUpdateHeaderDatasetFields(bool value);
  bool HideDeletedDependentRows() const { return fHideDeletedDependentRows; }
  void SetHideDeletedDependentRows(bool value) { fHideDeletedDependentRows = value; }
  TZtGetRowsCollectionEvent OnGetRowsCollection;
  vcl::TDataSetNotifyEvent HeaderDatasetBeforeSet;
  vcl::TDataSetNotifyEvent HeaderDatasetAfterSet;
  TZtLinkedDatasetNotificationEvent OnLinkedDatasetNotificationEvent;

  // ZtError 7400 without a header data set; nil without a header object;
  // else the event's answer or the header document's rows.
  virtual IPtr<IZtBusinessMonikerCollection> GetRowsCollection();
  // Puts the cursor on the row at that position of the header's rows and
  // focuses the field's control.
  void RowsFocusControl(Integer collectionIndex, StringView fieldName);
  void HeaderLinkChanged();

  // Sorting through the rows' own sorter.
  bool SortData(IZRLFieldsSortCrate* dataCrate) override;
  bool SortByField(const String& fieldName, TZRLDatasetSorting sortingType) override;
  bool CanSortField(const String& fieldName) override;
  Integer GetSortingItemsCount() override;
  IPtr<IZRLFldSortProps> GetSortingItems(Integer index) override;
  TNotifyEvent GetOnAfterSort() override { return fOnAfterSort; }
  void SetOnAfterSort(const TNotifyEvent& value) override { fOnAfterSort = value; }

  void DoDeleteItem(TZtDataItem* item) override;
  String GetSoftValidateQuestion() override { return SZtRowsSoftValidateQuestion; }
  void LinkedDatasetNotification(TZtDataDataSet* sender, Integer code) override;

 protected:
  virtual IPtr<IZRLSorter> CreateSorter();
  IPtr<IZRLSorter> RowsSorter();
  void SetHeaderDataSet(vcl::TDataSet* dataSet);
  void UpdateHeaderFields();
  void EditHeader();
  void FillFromRows(IZtBusinessMonikerCollection* rows);
  void HeaderBeforePost(vcl::TDataSet* dataSet);
  void HeaderBeforeCancel(vcl::TDataSet* dataSet);

  IPtr<IZtBusinessObject> DoInsertObject() override;
  void DoOpen() override;
  void InternalDelete() override;
  void DoBeforeCancel() override;
  void DoBeforeEdit() override;
  void DoBeforeInsert() override;
  void DoAfterPost() override;
  void DoAfterDelete() override;
  void DoAfterOpen() override;
  void Notification(vcl::TComponent* component, vcl::TOperation operation) override;

 private:
  friend class TZtSorter;
  std::unique_ptr<TZtHeaderDataLink> fHeaderLink;
  TZtCustomObjectDataSet* fHeaderDataSet = nullptr;
  bool fUpdateHeaderDatasetFields = true;
  bool fHideDeletedDependentRows = false;
  IPtr<IZRLSorter> fRowsSorter;
  TNotifyEvent fOnAfterSort;
  IPtr<IZtDataSetNotifyEventHandler> fHandlerOnBeforePost;
  IPtr<IZtDataSetNotifyEventHandler> fHandlerOnBeforeCancel;
};

class TZtNotPositionedRowsObjectDataSet::TZtSorter : public TZtCustomDatasetKeysSorter {
 public:
  using TZtCustomDatasetKeysSorter::TZtCustomDatasetKeysSorter;
  bool IsKeyUsable(const TZtBusinessKeyDescRecord& key) override { return !key.Flags.Contains(kfInternal); }

 protected:
  void DoAfterSort() override;
};

}  // namespace zt
