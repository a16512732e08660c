// The data set: a cursor over records with a window of record buffers that
// its data sources' links look through, the editing cycle, bookmarks,
// locating, filtering hooks and calculated fields.
//
// The record-buffer cycle. A concrete data set owns the records and says how
// a record lives in a buffer; this class drives it:
//
// - Buffers: `AllocRecordBuffer`/`FreeRecordBuffer` make and free one
//   record buffer. The data set keeps `BufferCount` buffers in a window
//   (ring) plus one spare at index `BufferCount`: `RecordCount` of them are
//   filled, `ActiveRecord` is the index of the current record,
//   `CurrentRecord` the index of the buffer whose record the cursor of the
//   concrete data set stands on (-1 when unknown). `BufferCount` is the
//   largest buffer count that the links of the data sources ask for (at
//   least 1).
// - Fetching: `GetRecord(buffer, gmCurrent|gmNext|gmPrior, doCheck)` moves
//   the cursor and fills the buffer, answering grOK, grBOF, grEOF or
//   grError. The window is filled forward (`GetNextRecord`: the cursor is
//   first put on the last buffered record, the next record is fetched into
//   the spare buffer, which then joins the window at its end, dropping the
//   first buffer when the window is full) and backward (`GetPriorRecord`,
//   the mirror image at the front). Putting the cursor on a buffered record
//   (`SetCurrentRecord`) goes by the buffer's bookmark flag: bfCurrent
//   `InternalSetToRecord`, bfBOF `InternalFirst`, bfEOF `InternalLast`,
//   bfInserted nothing.
// - Positioning: `InternalFirst`/`InternalLast` put the cursor before the
//   first/after the last record; `InternalGotoBookmark` on a bookmarked
//   record. `First`, `Last`, `MoveBy`, `GotoBookmark` and `Resync` refill the
//   window from there.
// - Editing: `InternalInitRecord` prepares a new record's buffer,
//   `InternalPost` stores the active buffer (in dsEdit the record the cursor
//   stands on, in dsInsert a new record at the cursor, or at the end when
//   the cursor is after the last record), `InternalDelete` removes the
//   record at the cursor, `InternalAddRecord` adds a record from a buffer
//   (AppendRecord/InsertRecord), `InternalCancel` drops an edit. The
//   cursor is put on the active record (`UpdateCursorPos`) before each of
//   them; after a post or delete the window is refilled around the cursor.
// - Bookmarks: `GetBookmarkData`/`SetBookmarkData` (BookmarkSize bytes)
//   and `GetBookmarkFlag`/`SetBookmarkFlag` read and write a buffer's
//   bookmark; a bookmark handed out is a byte array of BookmarkSize bytes.
// - Field values: `GetFieldData`/`SetFieldData` read and write a field's
//   native value in the buffer of the current state (the active buffer,
//   the calculation buffer in dsCalcFields, the spare one while filtering);
//   calculated and lookup fields live in an area of CalcFieldsSize bytes
//   whose place the concrete data set chooses (`GetRecordSize` is commonly
//   its offset); `GetCalcFields` runs the calculation for a buffer (the
//   concrete data set calls it when it fetches a record).
//
// Events. Open, close, insert, edit, post, cancel, delete and scroll have
// Before/After events (a virtual DoBefore.../DoAfter... step each); the
// scroll events surround every cursor move. Data sources hear every change
// through `DataEvent` (suppressed while controls are disabled; the
// outermost `EnableControls` sends one data-set-changed event, and a
// state change that happened meanwhile).
//
// Errors are EDatabaseError with the texts of DbConsts.h; an error of the
// concrete data set's step passes through, after the data set was brought
// back to a consistent window.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/db/DbFieldDefs.h"
#include "platform/db/DbFields.h"
#include "platform/db/DbTypes.h"
#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/RtlEvents.h"
#include "platform/rtl/RtlVariant.h"
#include "platform/classes/ClassesComponent.h"

namespace vcl {

class TDataSet;
class TDataSource;
class TDataLink;

using TDataSetNotifyEvent = rtl::TMethod<void(TDataSet*)>;
using TDataSetErrorEvent = rtl::TMethod<void(TDataSet*, EDatabaseError&, TDataAction&)>;
using TFilterRecordEvent = rtl::TMethod<void(TDataSet*, bool&)>;

class TDataSet : public TComponent {
  VCL_CLASS(TDataSet, TComponent)
  explicit TDataSet(TComponent* owner = nullptr);
  // Closes the data set (without its close events), detaches its data
  // sources and destroys its fields.
  ~TDataSet() override;

  // --- opening and state ---------------------------------------------------
  bool Active() const { return fState != dsInactive && fState != dsOpening; }
  // Opening: BeforeOpen, OpenCursor, browse state, AfterOpen and, when
  // there are records, AfterScroll; on failure the cursor is closed again
  // and the error passed on. Closing: BeforeClose, inactive state,
  // CloseCursor, AfterClose (the events not while being destroyed). While
  // the data set is read from a stream the value waits for Loaded.
  virtual void SetActive(bool value);
  void Open() { SetActive(true); }
  // Opens a data set whose Active was read as True.
  void Loaded() override;
  void Close() { SetActive(false); }
  TDataSetState State() const { return fState; }
  bool Modified() const { return fModified; }
  // EDatabaseError "Cannot perform this operation on a closed dataset".
  void CheckActive() const;
  // EDatabaseError "Cannot perform this operation on an open dataset".
  void CheckInactive() const;
  // Posts a changed record or cancels an unchanged one in dsEdit/dsInsert
  // (after the controls wrote their pending values); posts in dsSetKey.
  void CheckBrowseMode();
  bool CanModify() { return GetCanModify(); }
  bool IsUniDirectional() const { return fUniDirectional; }
  // Lets the concrete data set read its records again (InternalRefresh)
  // and refills the window around the current record.
  void Refresh();

  // --- navigation ----------------------------------------------------------
  void First();
  void Last();
  void Next() { MoveBy(1); }
  void Prior() { MoveBy(-1); }
  // Moves `distance` records (negative: backwards) and answers how far it
  // got; 0 at the edge in that direction. Ends at BOF/EOF when the edge was
  // reached.
  Integer MoveBy(Integer distance);
  bool Bof() const { return fBOF; }
  bool Eof() const { return fEOF; }
  bool IsEmpty() const { return fActiveRecord >= fRecordCount; }
  // 1-based position of the current record; -1 when the data set does not
  // count.
  Integer RecNo() { return GetRecNo(); }
  void SetRecNo(Integer value) { SetRecNoValue(value); }
  // Number of records; -1 when the data set does not count.
  Integer RecordCount() { return GetRecordCount(); }
  // Whether record numbers follow the record order.
  virtual bool IsSequenced();
  // Refills the window around the cursor: rmExact requires the cursor's
  // record (EDatabaseError "Record not found"), else the nearest record is
  // taken; rmCenter puts it in the middle of the window, else at the active
  // record's place.
  virtual void Resync(TResyncMode mode);
  void CursorPosChanged() { fCurrentRecord = -1; }
  // Puts the cursor on the active record.
  void UpdateCursorPos();

  // --- editing -------------------------------------------------------------
  void Edit();
  void Insert();
  void Append();
  // EDatabaseError "Dataset not in edit or insert mode" outside dsEdit and
  // dsInsert (after asking the controls for pending values).
  void Post();
  void Cancel();
  // EDatabaseError "Cannot perform this operation on an empty dataset"
  // without records; cancels in dsInsert and dsSetKey.
  void Delete();
  // A new record with the values for the fields in field order (Empty:
  // left as is, Null: cleared), posted at once at the end or at the cursor.
  void AppendRecord(const std::vector<Variant>& values);
  void InsertRecord(const std::vector<Variant>& values);
  // Fields in order take the values (Empty: left as is, Null: cleared).
  void SetFields(const std::vector<Variant>& values);
  // Clears every field of the record being edited.
  void ClearFields();
  // Lets the controls write their pending values (dsEdit, dsInsert,
  // dsSetKey; else "Dataset not in edit or insert mode").
  void UpdateRecord();

  // --- bookmarks -----------------------------------------------------------
  // The current record's bookmark; empty when there is none (no record, an
  // inserted record, or a state without one).
  TBookmark GetBookmark();
  // The same into `bookmark`, whose storage is used again: a walk over a
  // million records reads each one's bookmark without an allocation.
  void GetBookmarkInto(TBookmark& bookmark);
  TBookmark Bookmark() { return GetBookmark(); }
  void SetBookmark(const TBookmark& value) { GotoBookmark(value); }
  // Makes the bookmarked record current (nothing for an empty bookmark).
  void GotoBookmark(const TBookmark& bookmark);
  bool BookmarkAvailable();
  // Whether the bookmark still names a record; False here.
  virtual bool BookmarkValid(const TBookmark& bookmark);
  // -1, 0 or 1 in the data set's order of bookmarks; 0 here.
  virtual Integer CompareBookmarks(const TBookmark& bookmark1, const TBookmark& bookmark2);
  Integer BookmarkSize() const { return fBookmarkSize; }

  // --- locating ------------------------------------------------------------
  // Makes the first record whose key fields (names separated by ";") hold
  // the key values current: a single value for one field, an array of
  // values for several. Texts compare with the user's locale, ignoring case
  // with loCaseInsensitive, as a leading part with loPartialKey; a Null
  // value matches a null field; other values compare as variants. The
  // current record is tried first, then the records from the first; when
  // none matches, the cursor stays where it was. Answers whether a record
  // was found.
  virtual bool Locate(StringView keyFields, const Variant& keyValues, TLocateOptions options);
  // The result fields' values (one value, or an array for several names)
  // of the first record matching as in Locate without options; Null when
  // none does. The cursor does not move. A pending edit is posted first.
  // Asked while the data set calculates its own fields (a lookup field into
  // its own data set, two data sets looking each other up), it neither posts
  // nor moves anything: a data set that can put its cursor back exactly
  // (KeepCursor) reads all its records, its filter aside, in a buffer of
  // their own, without their calculated fields, and leaves the record being
  // read or edited, its state and its modified flag as they were; another
  // answers Null. A lookup asked from within such a walk answers Null.
  virtual Variant Lookup(StringView keyFields, const Variant& keyValues,
                         StringView resultFields);
  // The result fields' values (as Lookup) of the first record for which
  // `matches` answers true, `matches` reading the data set's fields of
  // each record in turn, the filter aside (as while calculating); Null when none does. Nothing else moves: the
  // window, the current record and an edit or insert in progress stay as
  // they are (a lookup field into its own data set finds a typed name while
  // its record is edited). Only a data set that can put its cursor back
  // exactly answers while it edits (KeepCursor); another is left in its
  // state and answers Null.
  Variant LookupAside(const std::function<bool()>& matches, StringView resultFields);

  // --- fields --------------------------------------------------------------
  TFields* Fields() const { return fFields.get(); }
  TFieldDefs* FieldDefs() const { return fFieldDefs.get(); }
  TFieldDefList* FieldDefList() const { return fFieldDefList.get(); }
  Integer FieldCount() const { return fFields->Count(); }
  // Every field, the child fields of ADT and array fields included.
  TFieldList* FieldList() const;
  // The field of that name, also a child field by its full name; nullptr
  // when there is none.
  TField* FindField(StringView fieldName) const;
  // EDatabaseError "Field '%s' not found" when there is none.
  TField* FieldByName(StringView fieldName) const;
  // The fields named in `fieldNames` (separated by ";"), in order; raises
  // "Field '%s' not found" for a name that is none.
  std::vector<TField*> GetFieldList(StringView fieldNames) const;
  // One field's value, or an array of the values of several.
  Variant FieldValues(StringView fieldNames) const;
  void SetFieldValues(StringView fieldNames, const Variant& values);
  // Whether the fields were made from the definitions when the data set
  // opened (and are destroyed when it closes).
  bool DefaultFields() const { return fDefaultFields; }
  // Builds the field definitions (`InternalInitFieldDefs`) unless they are
  // up to date.
  void InitFieldDefs();
  // The field definitions from the persistent data fields (when there are
  // no definitions yet).
  void InitFieldDefsFromFields();
  // Default fields for every definition with a field class.
  virtual void CreateFields();
  // Destroys every field.
  virtual void DestroyFields();
  // Binds the fields to their definitions and lays out the calculated-field
  // area and the blob numbering (Binding True), or unbinds them. A data
  // field without a definition raises "Field '%s' not found", a field
  // whose type differs from its definition "Type mismatch for field '%s',
  // expecting: %s actual: %s", a calculated field of a type that cannot be
  // calculated "Field '%s' cannot be a calculated or lookup field".
  void BindFields(bool binding);
  // The field class for a type: DefaultFieldClass here.
  virtual TFieldClass GetFieldClass(TFieldType type) const;
  bool ObjectView() const { return fObjectView; }
  void SetObjectView(bool value);
  bool AutoCalcFields() const { return fAutoCalcFields; }
  void SetAutoCalcFields(bool value) { fAutoCalcFields = value; }
  // A field's native value in the record of the current state (nullptr:
  // only whether it is present). False for a null value or when there is
  // no record; False here.
  virtual bool GetFieldData(const TField* field, void* buffer);
  // Writes a field's native value (nullptr: null) into the record of the
  // current state; nothing here.
  virtual void SetFieldData(TField* field, const void* buffer);
  // A stream over a blob field's value in the current record; nullptr here.
  virtual std::unique_ptr<rtl::TStream> CreateBlobStream(TField* field, TBlobStreamMode mode);
  // Whether a field belongs to the current index (for dsSetKey).
  virtual bool GetIsIndexField(const TField* field);
  // Copies the stored part of the current record into `buffer` when the
  // data set can; False here.
  virtual bool GetCurrentRecord(TRecordBuffer buffer);

  // --- filtering -----------------------------------------------------------
  // The filter text is kept for data sets that read it; this class does
  // not evaluate it.
  const String& Filter() const { return fFilterText; }
  virtual void SetFilterText(StringView value);
  bool Filtered() const { return fFiltered; }
  virtual void SetFiltered(bool value);
  const TFilterRecordEvent& OnFilterRecord() const { return fOnFilterRecord; }
  virtual void SetOnFilterRecord(const TFilterRecordEvent& value);

  // --- data sources and controls -------------------------------------------
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return fDisableCount != 0; }
  // Tells the data set and its data sources of an event (info: the field
  // for deFieldChange, the scroll distance for deDataSetScroll, a pointer
  // to a field pointer for deFocusControl).
  virtual void DataEvent(TDataEvent event, NativeInt info);
  // The master data source of a detail data set; nullptr here.
  virtual TDataSource* GetDataSource() const { return nullptr; }
  TDataSource* DataSource() const { return GetDataSource(); }
  // Whether the data set is `dataSource`'s data set or (through masters)
  // depends on it.
  bool IsLinkedTo(const TDataSource* dataSource) const;
  // The buffer of the active record (nullptr without buffers).
  TRecordBuffer ActiveBuffer() const;

  // --- events --------------------------------------------------------------
  TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
  TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
  TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
  TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
  TDataSetNotifyEvent OnNewRecord, OnCalcFields;
  TDataSetErrorEvent OnEditError, OnPostError, OnDeleteError;

 protected:
  // --- the cycle the concrete data set provides -----------------------------
  virtual TRecordBuffer AllocRecordBuffer();
  // Frees the buffer and sets it to nullptr.
  virtual void FreeRecordBuffer(TRecordBuffer& buffer);
  virtual TGetResult GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck);
  virtual Integer GetRecordSize();
  virtual void InternalOpen();
  virtual void InternalClose();
  virtual bool IsCursorOpen() const;
  virtual void InternalInitFieldDefs();
  virtual void InternalFirst();
  virtual void InternalLast();
  virtual void InternalGotoBookmark(const TBookmark& bookmark);
  virtual void InternalSetToRecord(TRecordBuffer buffer);
  // Where the cursor stands, to be put back by RestoreCursor after a walk
  // of the records (LookupAside); false where the data set cannot.
  virtual bool KeepCursor(Int64& where) { (void)where; return false; }
  virtual void RestoreCursor(Int64 where) { (void)where; }
  virtual void InternalInitRecord(TRecordBuffer buffer);
  virtual void InternalAddRecord(TRecordBuffer buffer, bool append);
  virtual void InternalEdit();
  virtual void InternalInsert();
  // Checks the required fields ("Field '%s' must have a value"); concrete
  // data sets call it before storing.
  virtual void InternalPost();
  virtual void InternalCancel();
  virtual void InternalDelete();
  virtual void InternalRefresh();
  // Passes the exception being handled on (re-raises it) here.
  virtual void InternalHandleException();
  virtual void GetBookmarkData(TRecordBuffer buffer, Byte* data);
  virtual void SetBookmarkData(TRecordBuffer buffer, const Byte* data);
  virtual TBookmarkFlag GetBookmarkFlag(TRecordBuffer buffer);
  virtual void SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag value);
  virtual Integer GetRecordCount();
  virtual Integer GetRecNo();
  virtual void SetRecNoValue(Integer value);
  virtual bool GetCanModify();
  // Nothing here; data sets that cache blob data drop it.
  virtual void CloseBlob(TField* field);

  // Marks the data set as being destroyed and closes it without its close
  // events; a concrete data set calls it first in its destructor (the
  // cursor steps are its own and are gone once the base destructor runs).
  void CloseOnDestroy() noexcept;
  bool InDestruction() const { return ComponentState().Contains(csDestroying); }

  // --- steps the concrete data set may refine ------------------------------
  // InternalInitRecord, ClearCalcFields, then the flag bfInserted.
  virtual void InitRecord(TRecordBuffer buffer);
  // Zeroes the calculated-field area (at GetRecordSize) here.
  virtual void ClearCalcFields(TRecordBuffer buffer);
  // Clears the calculated fields, fills the lookup fields and runs
  // DoOnCalcFields for `buffer` (as the calculation buffer).
  virtual void CalculateFields(TRecordBuffer buffer);
  virtual void DoOnCalcFields();
  // CalculateFields in dsCalcFields when there are calculated fields.
  void GetCalcFields(TRecordBuffer buffer);
  virtual void OpenCursor(bool infoQuery);
  virtual void CloseCursor();
  void OpenCursorComplete();
  void DoInternalOpen();
  virtual void SetModified(bool value) { fModified = value; }
  void SetState(TDataSetState value);
  TDataSetState SetTempState(TDataSetState value);
  void RestoreState(TDataSetState value);
  void SetBookmarkSize(Integer value) { fBookmarkSize = value; }
  void SetUniDirectional(bool value) { fUniDirectional = value; }
  // Runs `operation` with the cursor on the active record; an
  // EDatabaseError goes to `errorEvent`, which may let it fail (raise),
  // abort (silently) or retry.
  template <class Op>
  void CheckOperation(Op&& operation, const TDataSetErrorEvent& errorEvent);
  void CheckCanModify();
  void CheckRequiredFields();

  virtual void DoBeforeOpen();
  virtual void DoAfterOpen();
  virtual void DoBeforeClose();
  virtual void DoAfterClose();
  virtual void DoBeforeInsert();
  virtual void DoAfterInsert();
  virtual void DoBeforeEdit();
  virtual void DoAfterEdit();
  virtual void DoBeforePost();
  virtual void DoAfterPost();
  virtual void DoBeforeCancel();
  virtual void DoAfterCancel();
  virtual void DoBeforeDelete();
  virtual void DoAfterDelete();
  virtual void DoBeforeScroll();
  virtual void DoAfterScroll();
  virtual void DoOnNewRecord();

  // --- the buffer window ---------------------------------------------------
  Integer BufferCount() const { return fBufferCount; }
  // The buffer at `index` (0 .. BufferCount; BufferCount is the spare).
  TRecordBuffer Buffers(Integer index) const { return fBuffers[size_t(index)]; }
  Integer BufferRecordCount() const { return fRecordCount; }
  Integer ActiveRecord() const { return fActiveRecord; }
  Integer CurrentRecord() const { return fCurrentRecord; }
  // The buffer being calculated (dsCalcFields).
  TRecordBuffer CalcBuffer() const { return fCalcBuffer; }
  // The spare buffer after the filled ones (filtering works on it).
  TRecordBuffer TempBuffer() const { return fBuffers[size_t(fRecordCount)]; }
  Integer CalcFieldsSize() const { return fCalcFieldsSize; }
  Integer BlobFieldCount() const { return fBlobFieldCount; }
  bool InternalCalcFields() const { return fInternalCalcFields; }
  void SetBufferCount(Integer value);
  void UpdateBufferCount();
  void ClearBuffers();
  void ActivateBuffers();
  void MoveBuffer(Integer curIndex, Integer newIndex);
  void SetCurrentRecord(Integer index);
  bool GetNextRecord();
  bool GetPriorRecord();
  Integer GetNextRecords();
  Integer GetPriorRecords();
  void SetBof(bool value) { fBOF = value; }
  void SetEof(bool value) { fEOF = value; }
  // The field definitions changed: the flat list is rebuilt on next use.
  void FieldDefsChanged();

 private:
  friend class TField;
  friend class TFields;
  friend class TFieldDefs;
  friend class TDataSource;
  friend class TDataLink;

  void AddDataSource(TDataSource* dataSource);
  void RemoveDataSource(TDataSource* dataSource);
  void BeginInsertAppend();
  void EndInsertAppend();
  void AddRecordFromValues(const std::vector<Variant>& values, bool append);
  void UpdateCalcFields();
  void FreeFieldBuffers();
  // The walk of LookupAside and of Lookup while calculating: the records
  // from the first read in `buffer`, `matches` asked of each.
  Variant WalkAside(TRecordBuffer buffer, const std::function<bool()>& matches,
                    const std::vector<TField*>& results);
  Variant ResultOf(const std::vector<TField*>& results);
  Variant LookupWhileCalculating(StringView keyFields, const Variant& keyValues, StringView resultFields);
  bool RecordMatches(const std::vector<TField*>& fields, const Variant& keyValues,
                     TLocateOptions options);
  // Moves the cursor to the first record that matches (the window is left
  // alone); False, the cursor anywhere, when none does.
  bool LocateRecord(const std::vector<TField*>& fields, const Variant& keyValues,
                    TLocateOptions options);

  std::unique_ptr<TFields> fFields;
  std::unique_ptr<TFieldDefs> fFieldDefs;
  std::unique_ptr<TFieldDefList> fFieldDefList;
  std::unique_ptr<TFieldList> fFieldList;
  mutable bool fFieldListValid = false;
  std::vector<TDataSource*> fDataSources;
  std::vector<TRecordBuffer> fBuffers;
  TRecordBuffer fCalcBuffer = nullptr;
  String fFilterText;
  TFilterRecordEvent fOnFilterRecord;
  Integer fBufferCount = 0;
  Integer fRecordCount = 0;
  Integer fActiveRecord = 0;
  Integer fCurrentRecord = -1;
  Integer fBookmarkSize = 0;
  Integer fCalcFieldsSize = 0;
  Integer fBlobFieldCount = 0;
  Integer fDisableCount = 0;
  TDataSetState fState = dsInactive;
  TDataSetState fDisableState = dsInactive;
  TDataEvent fEnableEvent = deDataSetChange;
  bool fBOF = true;
  bool fEOF = true;
  bool fModified = false;
  bool fDefaultFields = false;
  bool fInternalOpenComplete = false;
  bool fInternalCalcFields = false;
  bool fAutoCalcFields = true;
  bool fObjectView = false;
  bool fFiltered = false;
  bool fUniDirectional = false;
  bool fCalculating = false;
  // A walk of Lookup while calculating reads records without their
  // calculated fields.
  bool fReadingAside = false;
  bool fStreamedActive = false;
};

template <class Op>
void TDataSet::CheckOperation(Op&& operation, const TDataSetErrorEvent& errorEvent) {
  for (;;) {
    try {
      UpdateCursorPos();
      operation();
      return;
    } catch (EDatabaseError& e) {
      TDataAction action = daFail;
      if (errorEvent) errorEvent(this, e, action);
      if (action == daFail) throw;
      if (action == daAbort) rtl::Abort();
    }
  }
}

}  // namespace vcl
