// The standard data-set actions: First, Prior, Next, Last, Insert,
// Delete, Edit, Post, Cancel and Refresh.
//
// A data-set action has no target of its own: it acts on the data source
// that the action dispatch offers it (VclForms.h), which is the data
// source of the focused data-aware control, else of the first visible
// control bound to one. With `DataSource` set it takes that data source
// only. A data source without a data set is not taken.
//
// Updating enables the action exactly when it can act: First and Prior
// off the first record, Next and Last off the last, Insert on a data set
// that can be modified, Delete on one that can and has a record, Edit on
// one that can and is not being changed, Post and Cancel while a record
// is being changed, Refresh on an open data set. A closed data set
// disables every one of them, so a dispatched Execute (which updates
// first) never reaches it.
//
// Threads: as every action, the main thread.
#pragma once

#include "platform/db/DbDataLinks.h"
#include "platform/vcl/VclActnList.h"

namespace vcl {

class TDataSetAction : public TAction {
  VCL_CLASS(TDataSetAction, TAction)
  explicit TDataSetAction(TComponent* owner = nullptr) : TAction(owner) {}
  ~TDataSetAction() override;

  TDataSource* DataSource() const { return fDataSource; }
  void SetDataSource(TDataSource* value);

  // A data source with a data set: any, or the one of `DataSource`.
  bool HandlesTarget(TObject* target) override;

 protected:
  // The data set of the target (nil when it is no data source).
  static TDataSet* DataSetOf(TObject* target);
  void Notification(TComponent* component, TOperation operation) override;

 private:
  TDataSource* fDataSource = nullptr;
};

class TDataSetFirst : public TDataSetAction {
  VCL_CLASS(TDataSetFirst, TDataSetAction)
  explicit TDataSetFirst(TComponent* owner = nullptr) : TDataSetAction(owner) {}
  void ExecuteTarget(TObject* target) override;
  void UpdateTarget(TObject* target) override;
};

class TDataSetPrior : public TDataSetAction {
  VCL_CLASS(TDataSetPrior, TDataSetAction)
  explicit TDataSetPrior(TComponent* owner = nullptr) : TDataSetAction(owner) {}
  void ExecuteTarget(TObject* target) override;
  void UpdateTarget(TObject* target) override;
};

class TDataSetNext : public TDataSetAction {
  VCL_CLASS(TDataSetNext, TDataSetAction)
  explicit TDataSetNext(TComponent* owner = nullptr) : TDataSetAction(owner) {}
  void ExecuteTarget(TObject* target) override;
  void UpdateTarget(TObject* target) override;
};

class TDataSetLast : public TDataSetAction {
  VCL_CLASS(TDataSetLast, TDataSetAction)
  explicit TDataSetLast(TComponent* owner = nullptr) : TDataSetAction(owner) {}
  void ExecuteTarget(TObject* target) override;
  void UpdateTarget(TObject* target) override;
};

class TDataSetInsert : public TDataSetAction {
  VCL_CLASS(TDataSetInsert, TDataSetAction)
  explicit TDataSetInsert(TComponent* owner = nullptr) : TDataSetAction(owner) {}
  void ExecuteTarget(TObject* target) override;
  void UpdateTarget(TObject* target) override;
};

class TDataSetDelete : public TDataSetAction {
  VCL_CLASS(TDataSetDelete, TDataSetAction)
  explicit TDataSetDelete(TComponent* owner = nullptr) : TDataSetAction(owner) {}
  void ExecuteTarget(TObject* target) override;
  void UpdateTarget(TObject* target) override;
};

class TDataSetEdit : public TDataSetAction {
  VCL_CLASS(TDataSetEdit, TDataSetAction)
  explicit TDataSetEdit(TComponent* owner = nullptr) : TDataSetAction(owner) {}
  void ExecuteTarget(TObject* target) override;
  void UpdateTarget(TObject* target) override;
};

class TDataSetPost : public TDataSetAction {
  VCL_CLASS(TDataSetPost, TDataSetAction)
  explicit TDataSetPost(TComponent* owner = nullptr) : TDataSetAction(owner) {}
  void ExecuteTarget(TObject* target) override;
  void UpdateTarget(TObject* target) override;
};

class TDataSetCancel : public TDataSetAction {
  VCL_CLASS(TDataSetCancel, TDataSetAction)
  explicit TDataSetCancel(TComponent* owner = nullptr) : TDataSetAction(owner) {}
  void ExecuteTarget(TObject* target) override;
  void UpdateTarget(TObject* target) override;
};

class TDataSetRefresh : public TDataSetAction {
  VCL_CLASS(TDataSetRefresh, TDataSetAction)
  explicit TDataSetRefresh(TComponent* owner = nullptr) : TDataSetAction(owner) {}
  void ExecuteTarget(TObject* target) override;
  void UpdateTarget(TObject* target) override;
};

}  // namespace vcl
