// Data sources and data links: how controls follow a data set.
//
// A data source (`TDataSource`, a component) stands between one data set
// and any number of data links; it mirrors the data set's state and passes
// the data set's events to its links (the links of visual controls first).
//
// A data link (`TDataLink`) looks at a window of `BufferCount` records of
// the data set's buffer window (the data set keeps as many buffers as the
// largest link asks for): `ActiveRecord` is the current record's index in
// the link's window, `RecordCount` the number of filled records in it. When
// the data set scrolls, the link keeps its window on the same records as
// long as the current record stays inside, else moves it just far enough,
// and tells `DataSetScrolled(distance)` how far its window moved (positive:
// towards the end). The other notifications: `ActiveChanged`,
// `DataSetChanged`, `RecordChanged(field)` (nullptr: the whole record),
// `EditingChanged`, `LayoutChanged`, `UpdateData` (write pending values),
// `FocusControl`, `CheckBrowseMode`. Defaults: a scroll and a layout change
// are a data-set change, a data-set change is a change of the whole record.
//
// A field data link (`TFieldDataLink`) binds one field by name: it follows
// the field through re-binding, knows whether its control edits
// (`Editing`) and has changed the value (`Modified`), and fires
// OnDataChange, OnEditingChange, OnUpdateData and OnActiveChange, each from
// a virtual step of its own (`DoDataChange`, ...), so that descendants can
// mute them.
//
// Lifetimes: a link is owned by its control; destroying a link, a data
// source or a data set detaches it from the others.
#pragma once

#include <vector>

#include "platform/db/DbDataSet.h"
#include "platform/db/DbTypes.h"
#include "platform/rtl/RtlEvents.h"
#include "platform/classes/ClassesComponent.h"

namespace vcl {

class TDataLink;

using TDataChangeEvent = rtl::TMethod<void(rtl::TObject*, TField*)>;

class TDataSource : public TComponent {
  VCL_CLASS(TDataSource, TComponent)
  explicit TDataSource(TComponent* owner = nullptr);
  ~TDataSource() override;

  TDataSet* DataSet() const { return fDataSet; }
  // EDatabaseError "Circular datalinks are not allowed" when `value`
  // depends on this data source (through its master sources); the data set
  // is unchanged then.
  void SetDataSet(TDataSet* value);
  bool Enabled() const { return fEnabled; }
  void SetEnabled(bool value);
  // Whether a control's edit request puts the data set into dsEdit.
  bool AutoEdit() const { return fAutoEdit; }
  void SetAutoEdit(bool value) { fAutoEdit = value; }
  // The data set's state, dsInactive while disabled or without a data set.
  TDataSetState State() const { return fState; }
  // Edit on the data set when AutoEdit is on and it browses.
  void Edit();
  bool IsLinkedTo(const TDataSet* dataSet) const;
  Integer DataLinkCount() const { return Integer(fDataLinks.size()); }

  rtl::TNotifyEvent OnStateChange;
  TDataChangeEvent OnDataChange;
  rtl::TNotifyEvent OnUpdateData;

 private:
  friend class TDataSet;
  friend class TDataLink;
  void AddDataLink(TDataLink* link);
  void RemoveDataLink(TDataLink* link);
  void DataEvent(TDataEvent event, NativeInt info);
  void NotifyLinks(TDataEvent event, NativeInt info);
  void UpdateState();
  void SetState(TDataSetState value);

  TDataSet* fDataSet = nullptr;
  std::vector<TDataLink*> fDataLinks;
  TDataSetState fState = dsInactive;
  bool fEnabled = true;
  bool fAutoEdit = true;
};

class TDataLink : public TPersistent {
  VCL_CLASS(TDataLink, TPersistent)

  TDataLink();
  ~TDataLink() override;

  TDataSource* DataSource() const { return fDataSource; }
  // EDatabaseError "DataSource cannot be changed" while the source is fixed.
  void SetDataSource(TDataSource* value);
  bool DataSourceFixed() const { return fDataSourceFixed; }
  void SetDataSourceFixed(bool value) { fDataSourceFixed = value; }
  TDataSet* DataSet() const;
  bool Active() const { return fActive; }
  bool Editing() const { return fEditing; }
  bool ReadOnly() const { return fReadOnly; }
  void SetReadOnly(bool value);
  // A link of a control that shows records (the data source tells such
  // links first).
  bool VisualControl() const { return fVisualControl; }
  void SetVisualControl(bool value) { fVisualControl = value; }

  // The current record's index in the link's window (0 in dsSetKey).
  Integer ActiveRecord() const;
  // Makes the record at that index of the window current (for drawing;
  // the cursor of the data set does not move). An index outside the
  // filled records raises EListError "List index out of bounds (%d)".
  void SetActiveRecord(Integer value);
  Integer BufferCount() const { return fBufferCount; }
  virtual void SetBufferCount(Integer value);
  // Filled records in the link's window (1 in dsSetKey).
  Integer RecordCount() const;
  bool Bof() const;
  bool Eof() const;
  // Puts the data set into dsEdit through the data source (unless the link
  // is read only); answers Editing.
  bool Edit();
  // UpdateData with RecordChanged notifications muted meanwhile.
  void UpdateRecord();
  Integer MoveBy(Integer distance);

  // The link's control passes actions on here: an action that handles the
  // data source (the standard data-set actions do) is run on it or updated
  // from it, and the answer is true; false without a data source.
  virtual bool ExecuteAction(TBasicAction* action);
  virtual bool UpdateAction(TBasicAction* action);

 protected:
  virtual void ActiveChanged() {}
  virtual void CheckBrowseMode() {}
  virtual void DataSetChanged();
  virtual void DataSetScrolled(Integer distance);
  virtual void EditingChanged() {}
  // `field` points to the field to focus; a link that focuses a control
  // sets it to nullptr.
  virtual void FocusControl(TField** field);
  virtual void LayoutChanged();
  virtual void RecordChanged(TField* field);
  virtual void UpdateData() {}
  // The first record of the link's window in the data set's window.
  Integer FirstRecord() const { return fFirstRecord; }

 private:
  friend class TDataSource;
  friend class TDataSet;
  void DataEvent(TDataEvent event, NativeInt info);
  void UpdateState();
  void UpdateRange();
  void SetActive(bool value);
  void SetEditing(bool value);

  TDataSource* fDataSource = nullptr;
  Integer fFirstRecord = 0;
  Integer fBufferCount = 1;
  bool fActive = false;
  bool fEditing = false;
  bool fUpdating = false;
  bool fReadOnly = false;
  bool fDataSourceFixed = false;
  bool fVisualControl = false;
};

class TFieldDataLink : public TDataLink {
  VCL_CLASS(TFieldDataLink, TDataLink)
  TFieldDataLink() = default;

  TField* Field() const { return fField; }
  const String& FieldName() const { return fFieldName; }
  // Binds the field of that name while the link is active ("Field '%s'
  // not found" when the data set has none).
  void SetFieldName(StringView value);
  TComponent* Control() const { return fControl; }
  void SetControl(TComponent* value) { fControl = value; }
  // Editing: the data set edits and the field can be modified.
  bool Editing() const { return fEditing; }
  bool IsModified() const { return fModified; }
  // Not read only, a field bound and the field modifiable.
  bool CanModify() const;
  // Edit on the data set when the link can modify; answers Editing.
  bool Edit();
  // The control changed the value (UpdateData will write it).
  void Modified() { fModified = true; }
  // The control reloads the value (RecordChanged for the whole record).
  void Reset() { RecordChanged(nullptr); }

  rtl::TNotifyEvent OnDataChange;
  rtl::TNotifyEvent OnEditingChange;
  rtl::TNotifyEvent OnUpdateData;
  rtl::TNotifyEvent OnActiveChange;

  // How a focus request reaches the control of a link: the window layer
  // installs a function that focuses `control` and answers whether it took
  // the focus. Without one, requests stay unanswered.
  using TFocusHandler = bool (*)(TComponent* control);
  static void SetFocusHandler(TFocusHandler handler);

 protected:
  void ActiveChanged() override;
  void EditingChanged() override;
  void FocusControl(TField** field) override;
  void LayoutChanged() override;
  void RecordChanged(TField* field) override;
  void UpdateData() override;

  virtual void DoDataChange();
  virtual void DoEditingChange();
  virtual void DoUpdateData();
  virtual void DoActiveChange();

 private:
  void SetField(TField* value);
  void SetEditingState(bool value);
  void UpdateField();

  TField* fField = nullptr;
  String fFieldName;
  TComponent* fControl = nullptr;
  bool fEditing = false;
  bool fModified = false;
};

}  // namespace vcl
