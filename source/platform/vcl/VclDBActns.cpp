// The standard data-set actions.
#include "platform/vcl/VclDBActns.h"

namespace vcl {

// Withdraws the free notification, so the data source keeps no reference to a destroyed action.
TDataSetAction::~TDataSetAction() { SetDataSource(nullptr); }

// The early return keeps the same source from being registered twice. The old source is
// unregistered before the field is overwritten, while it can still be reached.
void TDataSetAction::SetDataSource(TDataSource* value) {
  if (fDataSource == value) return;
  if (fDataSource) fDataSource->RemoveFreeNotification(this);
  fDataSource = value;
  if (fDataSource) fDataSource->FreeNotification(this);
}

// With no source assigned, any data source that has a data set is accepted; with one assigned,
// only that one is. The data set may still be closed here, as `UpdateTarget` tests for that.
bool TDataSetAction::HandlesTarget(TObject* target) {
  auto* source = dynamic_cast<TDataSource*>(target);
  if (!source || !source->DataSet()) return false;
  return !fDataSource || source == fDataSource;
}

// A null target or one of another type gives null, which turns the `ExecuteTarget` methods into
// no-ops.
TDataSet* TDataSetAction::DataSetOf(TObject* target) {
  auto* source = dynamic_cast<TDataSource*>(target);
  return source ? source->DataSet() : nullptr;
}

// Forgets a source that is being freed, so the destructor's `SetDataSource(nullptr)` returns early
// and doesn't call into a dead object.
void TDataSetAction::Notification(TComponent* component, TOperation operation) {
  TAction::Notification(component, operation);
  if (operation == opRemove && component == fDataSource) fDataSource = nullptr;
}

namespace {

// What the update rules look at: an open data set, else nothing.
TDataSet* OpenActionDataSet(TDataSet* dataSet) { return dataSet && dataSet->Active() ? dataSet : nullptr; }

// Needs a non-null data set; callers test `d` first in the same `&&` chain.
bool ActionDataSetEditing(TDataSet* dataSet) { return dsEditModes.Contains(dataSet->State()); }

}  // namespace

void TDataSetFirst::ExecuteTarget(TObject* target) {
  if (TDataSet* d = DataSetOf(target)) d->First();
}
void TDataSetFirst::UpdateTarget(TObject* target) {
  TDataSet* d = OpenActionDataSet(DataSetOf(target));
  // A missing or closed data set arrives as null and disables the action before `Bof` is asked.
  SetEnabled(d && !d->Bof());
}

void TDataSetPrior::ExecuteTarget(TObject* target) {
  if (TDataSet* d = DataSetOf(target)) d->Prior();
}
void TDataSetPrior::UpdateTarget(TObject* target) {
  TDataSet* d = OpenActionDataSet(DataSetOf(target));
  SetEnabled(d && !d->Bof());
}

void TDataSetNext::ExecuteTarget(TObject* target) {
  if (TDataSet* d = DataSetOf(target)) d->Next();
}
void TDataSetNext::UpdateTarget(TObject* target) {
  TDataSet* d = OpenActionDataSet(DataSetOf(target));
  SetEnabled(d && !d->Eof());
}

void TDataSetLast::ExecuteTarget(TObject* target) {
  if (TDataSet* d = DataSetOf(target)) d->Last();
}
void TDataSetLast::UpdateTarget(TObject* target) {
  TDataSet* d = OpenActionDataSet(DataSetOf(target));
  SetEnabled(d && !d->Eof());
}

void TDataSetInsert::ExecuteTarget(TObject* target) {
  if (TDataSet* d = DataSetOf(target)) d->Insert();
}
void TDataSetInsert::UpdateTarget(TObject* target) {
  TDataSet* d = OpenActionDataSet(DataSetOf(target));
  // Editing state isn't tested, so insert stays enabled during an edit.
  SetEnabled(d && d->CanModify());
}

void TDataSetDelete::ExecuteTarget(TObject* target) {
  if (TDataSet* d = DataSetOf(target)) d->Delete();
}
void TDataSetDelete::UpdateTarget(TObject* target) {
  TDataSet* d = OpenActionDataSet(DataSetOf(target));
  // `Bof` and `Eof` are both true for an empty set, which leaves nothing to delete. On the first
  // of several records after `First`, `Bof` is true but `Eof` is false, so delete stays enabled.
  SetEnabled(d && d->CanModify() && !(d->Bof() && d->Eof()));
}

void TDataSetEdit::ExecuteTarget(TObject* target) {
  if (TDataSet* d = DataSetOf(target)) d->Edit();
}
void TDataSetEdit::UpdateTarget(TObject* target) {
  TDataSet* d = OpenActionDataSet(DataSetOf(target));
  // Edit is disabled in the very states that enable post and cancel.
  SetEnabled(d && d->CanModify() && !ActionDataSetEditing(d));
}

void TDataSetPost::ExecuteTarget(TObject* target) {
  if (TDataSet* d = DataSetOf(target)) d->Post();
}
void TDataSetPost::UpdateTarget(TObject* target) {
  TDataSet* d = OpenActionDataSet(DataSetOf(target));
  SetEnabled(d && ActionDataSetEditing(d));
}

void TDataSetCancel::ExecuteTarget(TObject* target) {
  if (TDataSet* d = DataSetOf(target)) d->Cancel();
}
void TDataSetCancel::UpdateTarget(TObject* target) {
  TDataSet* d = OpenActionDataSet(DataSetOf(target));
  SetEnabled(d && ActionDataSetEditing(d));
}

void TDataSetRefresh::ExecuteTarget(TObject* target) {
  if (TDataSet* d = DataSetOf(target)) d->Refresh();
}
// Being open is enough: neither position nor `CanModify` matters.
void TDataSetRefresh::UpdateTarget(TObject* target) { SetEnabled(OpenActionDataSet(DataSetOf(target)) != nullptr); }

}  // namespace vcl
