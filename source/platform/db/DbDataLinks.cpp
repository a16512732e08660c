/*
 * Carries a data set's state and events to the controls that follow it. Events enter at
 * TDataSource::DataEvent, pass through NotifyLinks to the DataEvent of the links, and end in
 * virtual notifications, which TFieldDataLink turns into its own events. A state change travels
 * the same way as deUpdateState: source and link each recompute their state from the level above
 * and react only to a difference. Edit requests run the other way, from link to source to data
 * set. Source and link point at each other, and AddDataLink and RemoveDataLink keep both sides in
 * step.
 */
#include "platform/db/DbDataLinks.h"

#include <algorithm>

#include "platform/db/DbConsts.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlFormat.h"

namespace vcl {

namespace {

// One handler shared by all field links; null until SetFocusHandler installs one, so FocusControl
// tests it before the call.
TFieldDataLink::TFocusHandler gFocusHandler = nullptr;

bool Contains(const std::vector<TDataLink*>& links, const TDataLink* link) {
  return std::find(links.begin(), links.end(), link) != links.end();
}

}  // namespace

// ===========================================================================
// TDataSource

TDataSource::TDataSource(TComponent* owner) : TComponent(owner) {}

TDataSource::~TDataSource() {
  Destroying();
  OnStateChange = nullptr;
  OnDataChange = nullptr;
  OnUpdateData = nullptr;
  if (fDataSet) fDataSet->RemoveDataSource(this);
  while (!fDataLinks.empty()) RemoveDataLink(fDataLinks.back());
}

// The cycle test comes before the detaching, so a refused data set leaves the old one in place.
// fDataSet is not assigned here: that is left to TDataSet, a friend.
void TDataSource::SetDataSet(TDataSet* value) {
  if (value == fDataSet) return;
  if (IsLinkedTo(value)) DatabaseError(SCircularDataLink, this);
  if (fDataSet) fDataSet->RemoveDataSource(this);
  if (value) value->AddDataSource(this);
}

void TDataSource::SetEnabled(bool value) {
  fEnabled = value;
  UpdateState();
}

void TDataSource::Edit() {
  if (fAutoEdit && fState == dsBrowse && fDataSet) fDataSet->Edit();
}

// Climbs from the data set to its master source, that source's data set, and so on. If D takes its
// master records through S, S.SetDataSet(D) finds S at the first step and is refused. A null data
// set is linked to nothing.
bool TDataSource::IsLinkedTo(const TDataSet* dataSet) const {
  while (dataSet) {
    const TDataSource* source = dataSet->GetDataSource();
    if (!source) break;
    if (source == this) return true;
    dataSet = source->DataSet();
  }
  return false;
}

// The back pointer must be set before UpdateState, which reads the source's state through it to
// activate the link.
void TDataSource::AddDataLink(TDataLink* link) {
  fDataLinks.push_back(link);
  link->fDataSource = this;
  if (fDataSet) fDataSet->UpdateBufferCount();
  link->UpdateState();
}

// With the back pointer cleared first, UpdateState finds no source and turns the link inactive.
// The buffer count is updated last, when the link is already off the list.
void TDataSource::RemoveDataLink(TDataLink* link) {
  link->fDataSource = nullptr;
  fDataLinks.erase(std::remove(fDataLinks.begin(), fDataLinks.end(), link), fDataLinks.end());
  link->UpdateState();
  if (fDataSet) fDataSet->UpdateBufferCount();
}

void TDataSource::UpdateState() {
  SetState(fEnabled && fDataSet ? fDataSet->State() : dsInactive);
}

void TDataSource::SetState(TDataSetState value) {
  if (fState == value) return;
  const TDataSetState prior = fState;
  // Stored before the links are told, because they read State() to work out their own. Going from
  // dsInactive to dsBrowse fires OnStateChange and then OnDataChange; from dsBrowse to dsEdit only
  // OnStateChange.
  fState = value;
  NotifyLinks(deUpdateState, 0);
  if (ComponentState().Contains(csDestroying)) return;
  if (OnStateChange) OnStateChange(this);
  if (prior == dsInactive && OnDataChange) OnDataChange(this, nullptr);
}

void TDataSource::NotifyLinks(TDataEvent event, NativeInt info) {
  // The links of visual controls first; a link that leaves meanwhile is
  // not told.
  const std::vector<TDataLink*> links = fDataLinks;
  for (const bool visual : {true, false})
    for (TDataLink* link : links)
      if (link->VisualControl() == visual && Contains(fDataLinks, link)) link->DataEvent(event, info);
}

void TDataSource::DataEvent(TDataEvent event, NativeInt info) {
  if (event == deUpdateState) {
    UpdateState();
    return;
  }
  if (fState == dsInactive) return;
  NotifyLinks(event, info);
  switch (event) {
    case deFieldChange:
    case deRecordChange:
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
      // `info` is a field pointer only for the two field and record events; for a scroll it is a
      // distance and must not be cast.
      if (OnDataChange)
        OnDataChange(this, event == deFieldChange || event == deRecordChange
                               ? reinterpret_cast<TField*>(info)
                               : nullptr);
      break;
    case deUpdateRecord:
      if (OnUpdateData) OnUpdateData(this);
      break;
    default:
      break;
  }
}

// ===========================================================================
// TDataLink

TDataLink::TDataLink() = default;

// The flags are cleared by hand so that UpdateState, run by RemoveDataLink, finds nothing to
// change, and the source is unfixed so that detaching cannot raise.
TDataLink::~TDataLink() {
  fActive = false;
  fEditing = false;
  fDataSourceFixed = false;
  SetDataSource(nullptr);
}

void TDataLink::SetDataSource(TDataSource* value) {
  if (value == fDataSource) return;
  if (fDataSourceFixed) DatabaseError(SDataSourceChange, value);
  if (fDataSource) fDataSource->RemoveDataLink(this);
  if (value) value->AddDataLink(this);
}

TDataSet* TDataLink::DataSet() const { return fDataSource ? fDataSource->DataSet() : nullptr; }

void TDataLink::SetReadOnly(bool value) {
  if (value == fReadOnly) return;
  fReadOnly = value;
  UpdateState();
}

Integer TDataLink::ActiveRecord() const {
  const TDataSet* ds = DataSet();
  if (!ds || !fActive || fDataSource->State() == dsSetKey) return 0;
  return ds->fActiveRecord - fFirstRecord;
}

void TDataLink::SetActiveRecord(Integer value) {
  TDataSet* ds = DataSet();
  if (!ds || !fActive || fDataSource->State() == dsSetKey) return;
  const Integer index = value + fFirstRecord;
  // The limit is at least 1, so index 0 is accepted on an empty data set. With first record 5 and
  // 8 filled records, 2 is accepted (index 7) and 3 raises. Nothing here restores the old record;
  // the caller must.
  if (value < 0 || index >= std::max<Integer>(ds->fRecordCount, 1))
    throw rtl::EListError(rtl::Format(rtl::SListIndexError, {value}));
  ds->fActiveRecord = index;
}

void TDataLink::SetBufferCount(Integer value) {
  if (value < 1) DatabaseErrorFmt(SInvalidBufferCount, {value});
  if (value == fBufferCount) return;
  fBufferCount = value;
  if (fActive) {
    // Fitted once to the new size and again after the data set has updated its buffers, which may
    // move the active record.
    UpdateRange();
    DataSet()->UpdateBufferCount();
    UpdateRange();
  }
}

Integer TDataLink::RecordCount() const {
  const TDataSet* ds = DataSet();
  if (!ds || !fActive) return 0;
  if (fDataSource->State() == dsSetKey) return 1;
  // With 8 filled records and first record 5, a link of 10 buffers has 3 records and a link of 2
  // has 2.
  return std::clamp<Integer>(ds->fRecordCount - fFirstRecord, 0, fBufferCount);
}

bool TDataLink::Bof() const { return DataSet()->Bof(); }

bool TDataLink::Eof() const { return DataSet()->Eof(); }

bool TDataLink::Edit() {
  if (!fReadOnly && fDataSource) fDataSource->Edit();
  return fEditing;
}

void TDataLink::UpdateRecord() {
  fUpdating = true;
  try {
    UpdateData();
  } catch (...) {
    fUpdating = false;
    throw;
  }
  fUpdating = false;
}

Integer TDataLink::MoveBy(Integer distance) { return DataSet()->MoveBy(distance); }

bool TDataLink::ExecuteAction(TBasicAction* action) {
  if (!action || !fDataSource || !action->HandlesTarget(fDataSource)) return false;
  action->ExecuteTarget(fDataSource);
  return true;
}

bool TDataLink::UpdateAction(TBasicAction* action) {
  if (!action || !fDataSource || !action->HandlesTarget(fDataSource)) return false;
  action->UpdateTarget(fDataSource);
  return true;
}

void TDataLink::DataSetChanged() { RecordChanged(nullptr); }

void TDataLink::DataSetScrolled(Integer) { DataSetChanged(); }

void TDataLink::FocusControl(TField**) {}

void TDataLink::LayoutChanged() { DataSetChanged(); }

void TDataLink::RecordChanged(TField*) {}

void TDataLink::UpdateRange() {
  const TDataSet* ds = DataSet();
  if (!ds) return;
  // The active record inside the window, and the window on filled records
  // as far as they reach.
  const Integer active = ds->fActiveRecord;
  // The lowest start that still shows the active record: active 7 with 3 buffers gives 5. With 10
  // filled records the highest start is 7, so a window at 2 moves to 5. The outer max below keeps
  // the bounds in order, as clamp requires.
  const Integer minFirst = std::max<Integer>(0, active - fBufferCount + 1);
  const Integer maxFirst =
      std::max(minFirst, std::min<Integer>(active, std::max<Integer>(0, ds->fRecordCount - fBufferCount)));
  fFirstRecord = std::clamp(fFirstRecord, minFirst, maxFirst);
}

void TDataLink::SetActive(bool value) {
  if (value == fActive) return;
  fActive = value;
  if (value) UpdateRange();
  else fFirstRecord = 0;
  ActiveChanged();
}

void TDataLink::SetEditing(bool value) {
  if (value == fEditing) return;
  fEditing = value;
  EditingChanged();
}

void TDataLink::UpdateState() {
  // Activation goes first: a field link binds its field in ActiveChanged, and EditingChanged needs
  // that field for CanModify.
  SetActive(fDataSource && fDataSource->State() != dsInactive);
  SetEditing(fDataSource && dsEditModes.Contains(fDataSource->State()) && !fReadOnly);
}

void TDataLink::DataEvent(TDataEvent event, NativeInt info) {
  if (event == deUpdateState) {
    UpdateState();
    return;
  }
  if (!fActive) return;
  switch (event) {
    case deFieldChange:
    case deRecordChange:
      if (!fUpdating) RecordChanged(reinterpret_cast<TField*>(info));
      break;
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange: {
      Integer count = 0;
      if (fDataSource->State() != dsSetKey) {
        const TDataSet* ds = DataSet();
        const Integer active = ds->fActiveRecord;
        // `info` shifts the window along with the records. Window at 2, 3 buffers, shift -1: first
        // is 1 and last 3. Active 3 is inside, so the distance is 0; active 4 gives distance 1 and
        // a window back at 2.
        const Integer first = fFirstRecord + (event == deDataSetScroll ? Integer(info) : 0);
        const Integer last = first + fBufferCount - 1;
        if (active > last) count = active - last;
        else if (active < first) count = active - first;
        fFirstRecord = first + count;
        if (event != deDataSetScroll) UpdateRange();
      }
      if (event == deDataSetChange) DataSetChanged();
      else if (event == deDataSetScroll) DataSetScrolled(count);
      else LayoutChanged();
      break;
    }
    case deUpdateRecord:
      UpdateRecord();
      break;
    case deCheckBrowseMode:
      CheckBrowseMode();
      break;
    case deFocusControl:
      FocusControl(reinterpret_cast<TField**>(info));
      break;
    default:
      break;
  }
}

// ===========================================================================
// TFieldDataLink

void TFieldDataLink::SetFocusHandler(TFocusHandler handler) { gFocusHandler = handler; }

bool TFieldDataLink::CanModify() const { return !ReadOnly() && fField && fField->CanModify(); }

bool TFieldDataLink::Edit() {
  if (CanModify()) TDataLink::Edit();
  // This is the class's own fEditing, which hides the base's and also requires a modifiable field.
  return fEditing;
}

void TFieldDataLink::SetFieldName(StringView value) {
  if (value == fFieldName) return;
  fFieldName = String(value);
  UpdateField();
}

void TFieldDataLink::SetField(TField* value) {
  if (value == fField) return;
  fField = value;
  EditingChanged();
  RecordChanged(nullptr);
}

void TFieldDataLink::UpdateField() {
  if (Active() && !fFieldName.empty()) {
    // Cleared first so that SetField sees a change and reloads the control even when the lookup
    // returns the same field; if the lookup raises, no old field stays bound.
    fField = nullptr;
    SetField(DataSet()->FieldByName(fFieldName));
  } else {
    SetField(nullptr);
  }
}

void TFieldDataLink::SetEditingState(bool value) {
  if (value == fEditing) return;
  fEditing = value;
  fModified = false;
  DoEditingChange();
}

void TFieldDataLink::ActiveChanged() {
  UpdateField();
  DoActiveChange();
}

void TFieldDataLink::EditingChanged() { SetEditingState(TDataLink::Editing() && CanModify()); }

void TFieldDataLink::FocusControl(TField** field) {
  // Setting the caller's pointer to null marks the request as answered, so links told later skip
  // it.
  if (field && *field && *field == fField && fControl && gFocusHandler && gFocusHandler(fControl))
    *field = nullptr;
}

void TFieldDataLink::LayoutChanged() { UpdateField(); }

void TFieldDataLink::RecordChanged(TField* field) {
  if (field && field != fField) return;
  DoDataChange();
  // Cleared after the handler, so a Modified() call made while the control loads its value does
  // not count as a change.
  fModified = false;
}

void TFieldDataLink::UpdateData() {
  if (!fModified) return;
  // If the handler raises, fModified stays set and the value is still pending; without a field the
  // change is dropped.
  if (fField) DoUpdateData();
  fModified = false;
}

void TFieldDataLink::DoDataChange() {
  if (OnDataChange) OnDataChange(this);
}

void TFieldDataLink::DoEditingChange() {
  if (OnEditingChange) OnEditingChange(this);
}

void TFieldDataLink::DoUpdateData() {
  if (OnUpdateData) OnUpdateData(this);
}

// Called after UpdateField, so a handler already finds the field bound or unbound.
void TFieldDataLink::DoActiveChange() {
  if (OnActiveChange) OnActiveChange(this);
}

}  // namespace vcl
