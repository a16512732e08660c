// The framework's data sets over data collections.
//
// Field and parameter conversion: record buffers keep field values in the
// platform's native form (DbFields.h), data items and business objects
// exchange them as typed parameters; the routines below convert between
// the two and map field types to parameter data types and back.
//
// `TZtCustomDataSet` is the abstract base of the framework data sets: the
// record-buffer layout, reading and writing field values in buffers,
// bookmarks and their flags in buffers, filtering through OnFilterRecord,
// a blob cache per buffer, the link to a master data source, the form for
// message boxes, the profiler and the log "DataSet". A buffer is laid out
// as:
//
//   data          0                 every stored data field's native value, packed
//   calculated    RecordSize        the platform's calculated-field area
//   blob cache    BlobCacheOfs      one stream pointer per blob field
//   record info   RecInfoOfs        16 bytes; byte 8 the bookmark flag
//   bookmark      BookmarkOfs       BookmarkSize bytes
//
// A data area above 65535 bytes is refused (EZtDataSetException) and the
// open fails. Errors of the data sets are EZtDatabaseError, a database
// error with an error code.
//
// `CFxDataset` offers static helpers on any data set; `TZtBlobStream` is the
// stream the framework data sets give for blob fields: a positioned view on
// the buffer's cached stream.
#pragma once

#include <memory>
#include <vector>

#include "base/lib/Core/iDataSet.h"
#include "base/lib/Core/uContain.h"
#include "base/lib/Core/uDataCollectionNavigators.h"
#include "base/lib/Core/uParams.h"
#include "base/lib/cmpl/uDbUtil.h"
#include "platform/db/DbDataLinks.h"
#include "platform/db/DbBookmarkList.h"
#include "platform/db/DbFields.h"
#include "platform/rtl/RtlStringList.h"
#include "zt/profilere/iProfiler.h"
#include "zt/zrl/uHelperTObject.h"
#include "zt/zrl/uZRLLogs.h"
#include "zt/zrl/uZRLMemoryStream.h"

namespace zt {

class TZtCustomDataSet;
class TZtRowBufferStructure;

// ---------------------------------------------------------------------------
// Errors and texts

using TZtDatabaseErrorBase = vcl::EDatabaseError;

// A database error of the framework data sets, with an error code.
class EZtDatabaseError : public TZtDatabaseErrorBase {
  RTL_EXCEPTION_BODY(EZtDatabaseError, TZtDatabaseErrorBase)
  EZtDatabaseError(String message, Integer errorCode)
      : TZtDatabaseErrorBase(std::move(message)), ErrorCode(errorCode) {}
  Integer ErrorCode = 0;
};

inline constexpr char16_t SZtRecordSizeExceeded[] =
    u"Bola prekročená max. veľkosť alokovanej pamäti pre riadok datasetu.\r\n"
    u"K tejto situácii môže dôjsť, pokiaľ select dopyt vracia viac stĺpcov s text. výrazmi.\r\n"
    u"Pokiaľ bola použitá konštrukcia pre vrátenie všetkých stĺpcov (select * from ...), je vhodné "
    u"vrátiť len stĺpce, ktoré sú skutočne potrebné.\r\n"
    u"Pokiaľ sa vracajú len stĺpce, ktoré sú potrebné, pretypujte stĺpce pomocou CAST funkcie na "
    u"text. typ s určenou dĺžkou.";
inline constexpr char16_t SZtUnknownGetFieldDataState[] = u"Neznámy stav datasetu pri volaní GetFieldData";
inline constexpr char16_t SZtNotEditing[] = u"Dataset not in edit or insert mode";
inline constexpr char16_t SZtCircularDataLink[] = u"Circular datalinks are not allowed";
inline constexpr char16_t SZtFieldToParamsError[] = u"Chyba pri prevode poľa do parametrov";
inline constexpr char16_t SZtUnsupportedFtString[] = u"Unsuported data type ftString.";

// The process-wide log "DataSet" (made by the unit's start-up).
TZtCustomLog* ZtDataSetLog();
void InitializeDataSetUnit();
void FinalizeDataSetUnit();

// ---------------------------------------------------------------------------
// Field and parameter conversion

// The parameter data type of each field type (dtUnknown for types that
// have none).
extern const TZtDataType ZtFieldTypeToDataType[vcl::FieldTypeCount];
// The field type of field definitions for each parameter data type.
extern const vcl::TFieldType ZtDataTypeToFieldType[ZtDataTypeCount];

// A new parameter (owned by the caller) of the field type's data type;
// nil for a type without one. dtBCD and dtAutoInc raise ZtError 1300.
TZtParameter* ZtParameterFromFieldType(vcl::TFieldType fieldType, StringView name);
// The same for the field, holding the field's current value; nil for a
// field type without data type.
TZtParameter* ZtParameterFromField(vcl::TField* field);
// A field's native value into the parameter (nil: nothing). Blob fields are
// read through SaveToStream into a raw or memo parameter
// (EZtDataSetException for any other parameter class); the buffer is not
// used for them. A zero date or date-time reads as 0001-01-01.
void ZtCopyFieldDataToParameter(TZtParameter* param, vcl::TField* field, const void* buffer);
// The parameter into the field's native buffer (nil parameter or buffer:
// nothing). Blob fields are not handled here.
void ZtCopyParameterToFieldData(TZtParameter* param, vcl::TField* field, void* buffer);
// Posts a data set that is being edited (edit, insert, set-key); with
// `noSoftValidate` a framework data set skips the soft-validation question
// for this post. The form and the reserved pointer are not used.
void ZtPostPendingChanges(vcl::TDataSet* dataSet, TObject* parentForm, void* reserved, bool noSoftValidate);

// ---------------------------------------------------------------------------
// Master data link

class TZtMasterDataLink : public vcl::TDataLink {
 public:
  explicit TZtMasterDataLink(TZtCustomDataSet* dataSet);
  ~TZtMasterDataLink() override;

  // Clears `params`; with an active master data set adds, for every name
  // of the detail's MasterFields, a parameter of the master's field.
  void FillMasterValues(TZtParameters* params);

 protected:
  void ActiveChanged() override;
  void CheckBrowseMode() override;
  void RecordChanged(vcl::TField* field) override;

 private:
  TZtCustomDataSet* fDataSet;
  std::unique_ptr<TZtParameters> fMasterFields;
};

// ---------------------------------------------------------------------------
// The custom data set

class TZtCustomDataSet : public TZtCommonDataSet, public virtual IZtProfilerProperty {
  VCL_CLASS(TZtCustomDataSet, TZtCommonDataSet)
  ZT_INTERFACE_TABLE(TZtCommonDataSet, IZtProfilerProperty)

  explicit TZtCustomDataSet(vcl::TComponent* owner = nullptr);
  ~TZtCustomDataSet() override;

  // --- properties ------------------------------------------------------------
  vcl::TDataSource* MasterSource() const { return GetDataSource(); }
  // "Circular datalinks are not allowed" when the data set already depends
  // on the source (the link keeps its old source).
  virtual void SetMasterSource(vcl::TDataSource* value);
  const String& MasterFields() const { return fMasterFields; }
  // Only while closed.
  void SetMasterFields(StringView value);
  bool DirectFieldReading() const { return fDirectFieldReading; }
  void SetDirectFieldReading(bool value) { fDirectFieldReading = value; }
  TObject* DataPointer() const { return fDataPointer; }
  void SetDataPointer(TObject* value) { fDataPointer = value; }
  // The typed values of the data fields of the record being read or written.
  TZtParameters* Row() { return GetRow(); }
  virtual TZtParameters* GetRow() = 0;
  TZtParameters* DataParams() const { return fDataParams.get(); }
  virtual void SetDataParams(TZtParameters* value);
  vcl::TDataSource* GetDataSource() const override;

  // --- record layout -------------------------------------------------------------
  // Computes the layout (after the fields are bound) or drops it.
  void CalcRecordLayout(bool active);
  Word RecordSizeValue() const { return FRecordSize; }
  Word BlobCacheOfs() const { return FBlobCacheOfs; }
  Word RecInfoOfs() const { return FRecInfoOfs; }
  Word BookmarkOfs() const { return FBookmarkOfs; }
  Word RecBufSize() const { return FRecBufSize; }
  // The offset of a field's value in the data area (by field index).
  Integer FieldOffset(const vcl::TField* field) const;

  // --- field values ------------------------------------------------------------------
  bool GetFieldData(const vcl::TField* field, void* buffer) override;
  bool GetFieldData(const vcl::TField* field, TBytes& buffer) {
    return GetFieldData(field, buffer.empty() ? nullptr : buffer.data());
  }
  void SetFieldData(vcl::TField* field, const void* buffer) override;
  std::unique_ptr<TStream> CreateBlobStream(vcl::TField* field, vcl::TBlobStreamMode mode) override;
  // The buffer of the current state; False when there is none.
  virtual bool GetActiveRecBuf(vcl::TRecordBuffer& recBuf);
  // Called after a field value was written into a buffer; nothing here.
  virtual void FieldValueChanged(vcl::TField* field, vcl::TRecordBuffer recBuf) {}
  // Field values of a buffer into the parameters of the same names, and
  // back (AWithChangeFields: fields whose value changed get their Change).
  void BufferToRow(TZtParameters* params, vcl::TRecordBuffer recBuf, bool withBlobs);
  void RowToBuffer(TZtParameters* params, vcl::TRecordBuffer recBuf, bool withBlobs, bool withChangeFields);
  // The cached stream of a blob field in a buffer (made when missing).
  TZRLMemoryStream* GetBlobStream(const vcl::TField* field, vcl::TRecordBuffer recBuf);
  void FreeBlobCache(vcl::TRecordBuffer recBuf);

  // --- filtering ------------------------------------------------------------------------
  // OnFilterRecord for a buffer (in dsFilter); True without filter. An
  // exception of the handler goes to ZtHandleDataSetException.
  virtual bool FilterRecord(vcl::TRecordBuffer recBuf);
  // OnFilterRecord in the current state, exceptions passing on.
  bool PassesFilter();

  // --- forms, profiler, log, errors --------------------------------------------------
  // The form that owns the data set (for message boxes), or its master's.
  virtual TObject* GetParentForm();
  // The data-set area's profiler of the top context, fetched once.
  IPtr<IZtProfiler> GetProfiler() override;
  void SetProfiler(IZtProfiler* value) override { fProfiler = value; }
  void ProfilerEnter(StringView text);
  void ProfilerExit(StringView text);
  void LogStep(TZtFineLogLevel level, StringView text, StringView extra);
  // EZtDatabaseError with the message (prefixed by a named component's name).
  [[noreturn]] void RaiseDatabaseError(StringView message, vcl::TComponent* component, Integer errorCode);
  // The form a component belongs to; nil for none.
  static TObject* FindParentForm(vcl::TComponent* component);

 protected:
  // Adds a field size to the data area (EZtDataSetException above 65535).
  void AddToRecordSize(Word& size, Integer dataSize);
  virtual Word CalcRecBufSize();
  // Called before a data field is read from its buffer place; subclasses
  // refresh the value there.
  virtual void LoadFieldData(const vcl::TField* field, void* fieldBuf);

  void ClearCalcFields(vcl::TRecordBuffer buffer) override;
  void CloseBlob(vcl::TField* field) override {}
  void InitRecord(vcl::TRecordBuffer buffer) override;
  void InternalRefresh() override;
  vcl::TRecordBuffer AllocRecordBuffer() override;
  void FreeRecordBuffer(vcl::TRecordBuffer& buffer) override;
  void GetBookmarkData(vcl::TRecordBuffer buffer, Byte* data) override;
  void SetBookmarkData(vcl::TRecordBuffer buffer, const Byte* data) override;
  vcl::TBookmarkFlag GetBookmarkFlag(vcl::TRecordBuffer buffer) override;
  void SetBookmarkFlag(vcl::TRecordBuffer buffer, vcl::TBookmarkFlag value) override;
  Integer GetRecordSize() override { return FRecordSize; }
  void InternalAddRecord(vcl::TRecordBuffer buffer, bool append) override {}
  void InternalInitRecord(vcl::TRecordBuffer buffer) override;
  void InternalSetToRecord(vcl::TRecordBuffer buffer) override;
  void InternalHandleException() override;

  // Whether a calculated field's value changed against the saved area.
  bool CalcFieldChanged(const vcl::TField* field, const TBytes& oldCalcBuffer, const void* newValue) const;

  vcl::TRecordBuffer fFilterBuffer = nullptr;

 private:
  std::unique_ptr<TZtMasterDataLink> fMasterLink;
  String fMasterFields;
  TObject* fDataPointer = nullptr;
  Word FRecordSize = 0;
  Word FBookmarkOfs = 0;
  Word FRecInfoOfs = 0;
  Word FBlobCacheOfs = 0;
  Word FRecBufSize = 0;
  std::vector<Integer> fOffsets;
  std::unique_ptr<TZtParameters> fDataParams;
  bool fDirectFieldReading = false;
  TBytes fOldCalcFieldsBuffer;
  Integer fRecursionCnt = 0;
  bool fWithChangeFields = false;
  IPtr<IZtProfiler> fProfiler;
  bool fProfilerAsked = false;
};

// A profiler bracket of a data set for the scope.
class TZtDataSetProfilerScope {
 public:
  TZtDataSetProfilerScope(TZtCustomDataSet* dataSet, StringView text) : fDataSet(dataSet), fText(text) {
    fDataSet->ProfilerEnter(fText);
  }
  ~TZtDataSetProfilerScope() {
    try {
      fDataSet->ProfilerExit(fText);
    } catch (...) {
    }
  }
  TZtDataSetProfilerScope(const TZtDataSetProfilerScope&) = delete;
  TZtDataSetProfilerScope& operator=(const TZtDataSetProfilerScope&) = delete;

 private:
  TZtCustomDataSet* fDataSet;
  StringView fText;
};

// ---------------------------------------------------------------------------
// The data data set: one record per data item of a data collection

class TZtDataDataSet;

enum TZtDataDataSetOption : Byte {
  doNoDelete, doNoSave, doNoRefresh, doNoUpdate, doAutoSelectOnPost, doNoValidate, doNoValidateDelete,
  doNoSoftValidate, doNoSoftDelete
};
using TZtDataDataSetOptions = TSet<TZtDataDataSetOption, Word>;

enum TZtDataUpdateOperation : Byte { uoNew, uoUpdate, uoDelete };
using TZtDataUpdateOperations = TSet<TZtDataUpdateOperation, Byte>;

using TZtDataDataSetValidateEvent = TMethod<void(TZtDataDataSet* dataSet, const String& msg, bool& perform)>;
using TZtDataDataSetFakeFieldsEvent = TMethod<void(TZtDataDataSet* dataSet, TZtParameters* fakeFields)>;
using TZtDataDataParentFormEvent = TMethod<TObject*()>;
using TZtDataDatasetBeforeFocusControlEvent = TMethod<void(TObject* sender, const String& fieldName, bool& focused)>;
using TZtDataDatasetFocusControlEvent = TMethod<void(TObject* sender, const String& fieldName, bool& focused)>;
using TZtDataDataSetCorrectFieldEvent = TMethod<void(TObject* sender, vcl::TField* field)>;
using TZtLinkedDatasetNotificationEvent = TMethod<void(TZtDataDataSet* sender, Integer code)>;

inline constexpr char16_t SZtNotAllowedInDesignMode[] = u"Not allowed in design mode.";
inline constexpr char16_t SZtBookmarkNotFoundText[] = u"Bookmark not found";
inline constexpr char16_t SZtNoRecords[] = u"No Records";
inline constexpr char16_t SZtCannotSaveRecord[] = u"Záznam nie je možné uložiť.";
inline constexpr char16_t SZtWarningCaption[] = u"Upozornenie";
inline constexpr char16_t SZtFieldValuesRefused[] = u"Zmena hodnoty niektorých položiek nie je povolená.";
inline constexpr char16_t SZtValidationFailed[] =
    u"Objekt nespĺňa podmienky pre uloženie. Konkrétnu príčinu nie je možné v tejto chvíli špecifikovať.";
inline constexpr char16_t SZtSoftValidateQuestion[] = u"Chcete záznam napriek tomu uložiť?";
inline constexpr char16_t SZtSoftDeleteQuestion[] = u"Chcete záznam napriek tomu zmazať?";
inline constexpr char16_t SZtCannotDeleteRecord[] = u"Záznam nie je možné zmazať.";
inline constexpr Integer ZtErrFieldCannotBeChanged = 1531;

// One pending change of one data item: the item is the bucket's object
// value.
class TZtDataUpdateBucket : public TZtBucket {
 public:
  explicit TZtDataUpdateBucket(const TZtVarRec& data) : TZtBucket(data) {}
  TZtDataUpdateOperations State() const { return fState; }
  void SetState(TZtDataUpdateOperations value) { fState = value; }
  TZtDataItem* DataItem() const { return static_cast<TZtDataItem*>(AsObject()); }
  // The data set of the update collection that owns the bucket.
  TZtDataDataSet* DataSet() const;
  // Carries the change out, then leaves the updates (stays when it fails).
  void Apply();
  // Takes the change back, then leaves the updates.
  void Cancel();

 protected:
  TZtBucket* NewInstance(const TZtVarRec& data) const override { return new TZtDataUpdateBucket(data); }

 private:
  TZtDataUpdateOperations fState;
};

// The pending changes of a data set (at most one bucket per item).
class TZtDataUpdateCollection : public TZtBasicCollection {
 public:
  explicit TZtDataUpdateCollection(TZtDataDataSet* dataSet) : fDataSet(dataSet) {}
  TZtDataDataSet* DataSet() const { return fDataSet; }
  // The bucket of an item, or nil.
  TZtDataUpdateBucket* BucketOf(TZtDataItem* item) const;

 private:
  TZtDataDataSet* fDataSet;
};

class TZtDataDataSet : public TZtCustomDataSet,
                       public virtual IZtDatasetEvents,
                       public virtual IZtValidationCharObject,
                       public virtual IZtOwnGetInvalidBookmaks {
  VCL_CLASS(TZtDataDataSet, TZtCustomDataSet)
  ZT_INTERFACE_TABLE(TZtCustomDataSet, IZtDatasetEvents, IZtValidationCharObject, IZtOwnGetInvalidBookmaks)

  explicit TZtDataDataSet(vcl::TComponent* owner = nullptr);
  ~TZtDataDataSet() override;

  // --- the collection and the cursor ----------------------------------------------
  IPtr<IZtCustomDataCollection> Collection();
  IPtr<IZtDataCollectionNavigator> Navigator();
  // The item of the cursor; nil when inactive, inserting or empty.
  TZtDataItem* CurrentItem();
  // The item of the active record buffer; nil without one.
  TZtDataItem* ActiveItem();
  // The item whose address the active buffer's bookmark holds.
  TZtDataItem* DataBookmark();
  void SetDataBookmark(TZtDataItem* item);
  TZtCollection* Updates() const { return fUpdates.get(); }
  IPtr<IZtCustomDataCollection> Deleted() const { return fDeleted; }

  // --- properties ------------------------------------------------------------------
  bool CachedUpdates() const { return fCachedUpdates; }
  void SetCachedUpdates(bool value);
  bool ReadOnly() const { return fReadOnly; }
  void SetReadOnly(bool value);
  TZtDataDataSetOptions Options() const { return fOptions; }
  void SetOptions(TZtDataDataSetOptions value) { fOptions = value; }
  const String& GroupFieldName() const { return fGroupFieldName; }
  void SetGroupFieldName(StringView value);
  const String& SelectFieldName() const { return fSelectFieldName; }
  void SetSelectFieldName(StringView value);
  String GroupKeyName();
  void SetGroupKeyName(StringView value);
  bool Grouped();
  void SetGrouped(bool value);
  virtual IPtr<IZtKeysDefinition> GetKeysDefinition();
  virtual void SetKeysDefinition(IZtKeysDefinition* value);
  IPtr<IZtKeysDefinition> KeysDefinition() { return GetKeysDefinition(); }
  String KeyTitle();
  void SetKeyTitle(StringView value);
  bool CheckBeforeSort();
  void SetCheckBeforeSort(bool value);
  bool InteractiveErrorMessages() const { return fInteractiveErrorMessages; }
  void SetInteractiveErrorMessages(bool value) { fInteractiveErrorMessages = value; }
  TZtParameters* FakeFields() const { return fFakeFields.get(); }

  // --- events --------------------------------------------------------------------------
  TNotifyEvent OnChangeOrder;
  TZtDataDataSetValidateEvent OnValidate;
  TZtDataDataSetValidateEvent OnValidateDelete;
  TZtDataDataSetValidateEvent OnItemValidateCannotDeleteMessage;
  TZtDataDataSetFakeFieldsEvent OnGetFakeFields;
  TZtDataDataSetFakeFieldsEvent OnSetFakeFields;
  TZtDataDatasetFocusControlEvent OnFocusControl;
  TZtDataDatasetBeforeFocusControlEvent OnBeforeFocusControl;
  TZtDataDataSetCorrectFieldEvent OnCorrectField;
  vcl::TDataSetNotifyEvent OnSoftValidateAbort;
  TZtDataDataParentFormEvent OnParentForm;

  // --- reading -----------------------------------------------------------------------------
  TZtParameters* GetRow() override { return fRow.get(); }
  bool GetActiveRecBuf(vcl::TRecordBuffer& recBuf) override;
  bool GetFieldData(const vcl::TField* field, void* buffer) override;
  using TZtCustomDataSet::GetFieldData;
  TObject* GetParentForm() override;
  bool BookmarkValid(const vcl::TBookmark& bookmark) override;
  Integer CompareBookmarks(const vcl::TBookmark& bookmark1, const vcl::TBookmark& bookmark2) override;
  bool IsSequenced() override;
  bool Locate(StringView keyFields, const Variant& keyValues, vcl::TLocateOptions options) override;
  // Seeks the collection by key and goes to the found item.
  bool Seek(StringView key, TZtSeekFlags flags);
  virtual bool SeekID(StringView id);
  void FindInSort(StringView sortValue);
  void SetChanged(StringView id);
  // Opens positioned at the item with the ID (the first when not found).
  void OpenWithSeek(StringView id, bool doResync);
  void CreateDefaultFields();
  void PerfectFields();
  // Focuses the control of a field (or asks OnFocusControl for a name that
  // is no field); whether a control was focused. Exceptions are swallowed.
  bool FocusControl(StringView fieldName);
  IPtr<IZtListOfMonikers> GetAllMonikers() { return DoGetAllMonikers(); }
  void SortedSoftly();
  virtual void FillAllIDToParam(TZtParameter* param);
  virtual void BeginGroupUpdate();
  virtual void EndGroupUpdate();
  // Shows a duration in seconds as "h:mm:ss" (display text only).
  void FormatDurationText(vcl::TField* sender, String& text, bool displayText);

  // --- editing and cached updates ------------------------------------------------------
  void ApplyUpdates();
  void CancelUpdates();
  void CacheUpdate(TZtDataItem* item, TZtDataUpdateOperation operation);
  // Copies of the writable data fields' parameters (of `field` only, when
  // given) from the fake fields or from Row.
  void CollectFieldParams(TZtParameters* params, vcl::TField* field, bool fromFake);
  void AppendRecordWithoutData();
  void InsertRecordWithoutData();
  // Validates the record being edited without posting it.
  virtual bool ValidateNow();
  virtual void AppendWithCarry();

  // --- linked data sets ------------------------------------------------------------------
  void AddLinkedDataset(TZtDataDataSet* dataSet);
  void RemoveLinkedDataset(TZtDataDataSet* dataSet);
  void NotifyLinkedDatasets(Integer code);
  // Takes over the source's linked data sets.
  void AssignLinks(TZtDataDataSet* source);
  virtual void LinkedDatasetNotification(TZtDataDataSet* sender, Integer code) {}

  // --- interfaces -------------------------------------------------------------------------------
  void AddEvent(IZtDataSetNotifyEventHandler* event) override;
  void RemoveEvent(IZtDataSetNotifyEventHandler* event) override;
  bool IsValidChar(StringView fieldName, Char key) override;
  IPtr<IZtHashSet<TBytes>> GetInvalidBookmarks(vcl::TBookmarkList* bookmarks) override;
  // The selected bookmarks in the data set's order.
  virtual IPtr<IZtList<TBytes>> SortBookmarkList(vcl::TBookmarkList* bookmarks);

  // --- the items' operations (overridden by the object data sets) ----------------------
  virtual IPtr<IZtFieldsStructure> GetFieldsStructure(rtl::TStringList* fieldNames) = 0;
  virtual void GetFieldsData(rtl::TStringList* fieldNames, TZtParameters* row) = 0;
  virtual TZtDataItem* NewDataItem() = 0;
  virtual String GetSoftValidateQuestion();
  virtual void RefreshItem(TZtDataItem* item);
  virtual void ReadItem(TZtDataItem* item, vcl::TRecordBuffer recBuf);
  virtual void WriteItem(TZtDataItem* item, vcl::TRecordBuffer recBuf);
  virtual void ValidateItem(TZtDataItem* item);
  virtual void ValidateItemDelete(TZtDataItem* item);
  virtual void SaveItem(TZtDataItem* item);
  virtual void DoDeleteItem(TZtDataItem* item);
  virtual void DeleteItem(TZtDataItem* item);
  virtual void DiscardItem(TZtDataItem* item) {}
  virtual void ApplyItem(TZtDataItem* item, TZtDataUpdateOperation operation);
  virtual String GetItemDisplayName(TZtDataItem* item);
  virtual void AfterReadItem(vcl::TRecordBuffer recBuf);
  virtual void AfterWriteItem(vcl::TRecordBuffer recBuf, vcl::TField* field);
  virtual void SoftValidateAbort();

 protected:
  virtual void DoOpen() {}
  virtual void DoClose() {}
  virtual IPtr<IZtCustomDataCollection> CreateCollection() = 0;
  virtual IPtr<IZtDataCollectionNavigator> CreateNavigator();
  virtual void AddItem(TZtDataItem* item, bool append) = 0;
  virtual void UpdateRecNo(vcl::TGetResult result, bool doCheck, Integer& recNo);
  virtual void InitRecordBookmark(vcl::TRecordBuffer recBuf);
  virtual void InitBookmarkSize();
  virtual TBytes ItemToBookmark(TZtDataItem* item);
  virtual IPtr<IZtListOfMonikers> DoGetAllMonikers();

  // --- the platform's cycle --------------------------------------------------------------
  vcl::TGetResult GetRecord(vcl::TRecordBuffer buffer, vcl::TGetMode mode, bool doCheck) override;
  void InternalOpen() override;
  void InternalClose() override;
  bool IsCursorOpen() const override { return fIsOpen; }
  void InternalInitFieldDefs() override;
  void InternalFirst() override;
  void InternalLast() override;
  void InternalGotoBookmark(const vcl::TBookmark& bookmark) override;
  void InternalAddRecord(vcl::TRecordBuffer buffer, bool append) override;
  void InternalPost() override;
  void InternalDelete() override;
  Integer GetRecordCount() override;
  Integer GetRecNo() override;
  void SetRecNoValue(Integer value) override;
  bool GetCanModify() override;
  void LoadFieldData(const vcl::TField* field, void* fieldBuf) override;
  void DoOnCalcFields() override;
  void DoBeforeOpen() override;
  void DoAfterOpen() override;
  void DoBeforeClose() override;
  void DoAfterClose() override;
  void DoBeforeInsert() override;
  void DoAfterInsert() override;
  void DoBeforeEdit() override;
  void DoAfterEdit() override;
  void DoBeforePost() override;
  void DoAfterPost() override;
  void DoBeforeCancel() override;
  void DoAfterCancel() override;
  void DoBeforeDelete() override;
  void DoAfterDelete() override;
  void DoBeforeScroll() override;
  void DoAfterScroll() override;

  // Raises the exception of a failed post (see InternalPost).
  [[noreturn]] void RaisePostError(const Exception& e);
  bool IsFakeField(const vcl::TField* field) const;
  void InvokeHandlers(TZtDataSetNotifyEventType type);
  void EnsureCollection();

  Integer fRecNo = -1;
  bool fAfterInsertCalcFields = false;
  String fIDForOpen;

 private:
  friend class TZtDataUpdateBucket;
  void ResyncIfActive(bool condition);
  bool FieldMatches(vcl::TField* field, const Variant& value, vcl::TLocateOptions options);
  bool RecordMatches(const std::vector<vcl::TField*>& fields, const Variant& keyValues, vcl::TLocateOptions options);
  void DropNewItem(TZtDataItem* item, bool atEnd);

  bool fIsOpen = false;
  std::unique_ptr<TZtParameters> fRow;
  IPtr<IZtCustomDataCollection> fCollection;
  IPtr<IZtDataCollectionNavigator> fNavigator;
  bool fCachedUpdates = false;
  std::unique_ptr<TZtDataUpdateCollection> fUpdates;
  IPtr<IZtCustomDataCollection> fDeleted;
  bool fReadOnly = false;
  String fGroupFieldName;
  String fSelectFieldName;
  TZtDataDataSetOptions fOptions;
  std::unique_ptr<TZtParameters> fFakeFields;
  vcl::TRecordBuffer fFakeFieldsBuffer = nullptr;
  std::vector<TZtDataDataSet*> fLinkedDatasetList;
  bool fAppendRecordWithoutData = false;
  bool fInteractiveErrorMessages = true;
  IPtr<IZtDataSetNotifyEventHandlers> fEventHandlers;
};

// ---------------------------------------------------------------------------
// Blob streams

// A positioned view on the blob cache of the field's record buffer. Reads
// in bmWrite and writes in bmRead are refused; without a buffer at creation
// nothing moves. At destruction a modified stream marks the field modified
// and, for an object data set, writes the value into the current object.
class TZtBlobStream : public TStream {
 public:
  // EInvalidCast for a field of another data-set class; "Cannot access
  // field '%s' in a filter" while the data set filters.
  TZtBlobStream(vcl::TBlobField* field, vcl::TBlobStreamMode mode);
  ~TZtBlobStream() override;

  Integer Read(void* buffer, Integer count) override;
  Integer Write(const void* buffer, Integer count) override;
  Int64 Seek(Int64 offset, TSeekOrigin origin) override;
  Int64 GetSize() override;
  void SetSize(Int64 newSize) override;
  void Truncate();

 private:
  // Writes the cached value into the current business object (object data
  // sets only).
  void PushToObject();

  vcl::TBlobField* FField;
  TZtCustomDataSet* FDataSet;
  vcl::TRecordBuffer FBuffer = nullptr;
  vcl::TBlobStreamMode FMode;
  Integer FFieldNo;
  bool FOpened = false;
  bool FModified = false;
  Integer FPosition = 0;
};

// ---------------------------------------------------------------------------
// Data-set helpers

struct CFxDataset {
  CFxDataset() = delete;
  // Insert on an empty data set that is not being edited, Append otherwise.
  static void Append(vcl::TDataSet* dataSet);
  // True in dsEdit, dsInsert and dsSetKey.
  static bool CanChangeDataset(vcl::TDataSet* dataSet);
  static void PostIfInEditModes(vcl::TDataSet* dataSet);
  // One field definition per row-buffer field (required; "$DATE" in the
  // name makes a date-time).
  static void FillDatasetDefs(TZtRowBufferStructure* structure, TZtCustomDataSet* dataSet);
  // Scripting access to an object, as TObjectHelper gives it.
  static NativeInt ToScriptingInstance(const TObject* object) { return TObjectHelper::ToScriptingInstance(object); }
  static NativeInt ZtToNativeInt(const TObject* object) { return TObjectHelper::ZtToNativeInt(object); }
  static void* ToPointer(TObject* object) { return TObjectHelper::ToPointer(object); }
  static Variant ToARCScriptingInstance(TObject* object) { return TObjectHelper::ToARCScriptingInstance(object); }
  static Variant ToARCScriptingInstance(TObject* object, TARCFreeProc freeProc) {
    return TObjectHelper::ToARCScriptingInstance(object, freeProc);
  }
};

}  // namespace zt
