// The framework's data sets: conversions, the custom data set, blob streams
// and the data-set helpers.
//
// Index of this file (each section opens with "// [SECTION]"):
//   Conversion tables
//   Conversions
//   TZtMasterDataLink
//   TZtCustomDataSet
//   TZtBlobStream
//   CFxDataset
//   The data data set
//   ZtPostPendingChanges
#include "base/lib/cmpl/uDataSet.h"

#include "base/lib/cmpl/uObjectDataSet.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/lib/Core/iDataSet.h"
#include "base/lib/Core/uDataSetEventHandlers.h"
#include "base/lib/Core/uHelperTDataSet.h"
#include "base/lib/Core/uMonikerStandaloneData.h"
#include "base/lib/Core/iStructures.h"
#include "base/lib/Core/uCoreFunc.h"
#include "base/lib/Core/uCoreFunc.h"
#include "base/lib/Core/uData.h"
#include "platform/db/DbConsts.h"
#include "platform/rtl/RtlDateTime.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlLocale.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/profilere/iProfiler.h"
#include "zt/zcl/uParentForms.h"
#include "zt/zrl/iAppContext.h"
#include "zt/zrl/iDateTime.h"
#include "zt/zrl/iFormatSettings.h"
#include "zt/zrl/iZRLBuffers.h"
#include "zt/zrl/iZRLStrings.h"
#include "zt/zrl/uFunc.h"
#include "zt/zrl/uRegex.h"
#include "zt/zrl/uError.h"
#include "zt/zrl/uZRLSpecialLogs.h"

namespace zt {

namespace {

// Null before InitializeDataSetUnit and again after FinalizeDataSetUnit; LogStep checks for that,
// so a data set used outside that span runs without logging.
TZtCustomLog* gDataSetLog = nullptr;

// Whether the object's class or one of its ancestors has the name.
bool ClassIsNamed(const vcl::TPersistent* object, StringView name) {
  for (vcl::TPersistentClass c = object->ClassType(); c; c = c->ClassParent())
    if (c->ClassNameIs(name)) return true;
  return false;
}

// Types answered with true are entered in field definitions with size 0, because the type alone
// settles how many bytes they take. Everything else, strings and blobs above all, needs an
// explicit size from the caller.
bool IsFixedSizeFieldType(vcl::TFieldType type) {
  switch (type) {
    case vcl::ftUnknown:
    case vcl::ftSmallint:
    case vcl::ftInteger:
    case vcl::ftWord:
    case vcl::ftBoolean:
    case vcl::ftFloat:
    case vcl::ftCurrency:
    case vcl::ftBCD:
    case vcl::ftDate:
    case vcl::ftTime:
    case vcl::ftDateTime:
    case vcl::ftAutoInc:
    case vcl::ftLargeint: return true;
    default: return false;
  }
}

// A time stamp of a native date, time or date-time value, normalised so that
// the date is at least 1 and the time not negative.
TTimeStamp NativeToTimeStamp(vcl::TFieldType type, const void* buffer) {
  TTimeStamp ts{0, 0};
  Byte work[8] = {};
  // Native dates and times are 4-byte integers and a date-time is an 8-byte double. Copying into a
  // zeroed work area reads no byte beyond the value and needs no particular alignment of the
  // record buffer.
  std::memcpy(work, buffer, type == vcl::ftDateTime ? 8 : 4);
  Integer low;
  std::memcpy(&low, work, 4);
  switch (type) {
    case vcl::ftDate: ts.Date = low; break;
    case vcl::ftTime:
      ts.Time = low;
      // A time alone carries no date, so it gets a fixed day; being above 0, it passes the lower
      // limit on Date below unchanged.
      ts.Date = 693594;
      break;
    default: {
      double msecs;
      std::memcpy(&msecs, work, 8);
      // Zero milliseconds stand for an empty value: the stamp stays {0, 0} and leaves the function
      // as day 1, time 0.
      if (msecs != 0) {
        try {
          ts = MSecsToTimeStamp(std::round(msecs));
        } catch (const std::exception&) {
          // A number the conversion rejects is treated like an empty value instead of failing the
          // read of the whole record.
          ts = TTimeStamp{0, 0};
        }
      }
      break;
    }
  }
  // These two limits hold for every branch. A native date of 0 comes out as day 1 with time 0, and
  // a native time of -5 as time 0 on the fixed day.
  if (ts.Time < 0) ts.Time = 0;
  if (ts.Date < 1) ts.Date = 1;
  return ts;
}

// An object data set that refreshes its current item makes its details
// refresh even when the master values stayed.
bool MasterInRefreshCurrentItemMode(vcl::TDataSet* master) {
  // The cast gives null for a null master and for a data set of another class, so both answer
  // false.
  auto* objectDataSet = dynamic_cast<TZtCustomObjectDataSet*>(master);
  return objectDataSet && objectDataSet->RefreshCurrentItemMode();
}

// Being noreturn, it lets the ftString cases of the two copy routines stand without a break. Text
// travels as ftWideString only.
[[noreturn]] void RaiseUnsupportedFtString() {
  rtl::AssertFailed(SZtUnsupportedFtString, __FILE__, __LINE__);
}

}  // namespace

TZtCustomLog* ZtDataSetLog() { return gDataSetLog; }

// A second call keeps the log that is already there, so it neither leaks nor replaces a log in
// use.
void InitializeDataSetUnit() {
  if (!gDataSetLog) gDataSetLog = NewObject<TZtDatasetLog>(String(u"DataSet"), true);
}

void FinalizeDataSetUnit() {
  TZtCustomLog* log = gDataSetLog;
  // The global is cleared before the object is freed, so that anything logging during the log's
  // own destruction finds null and not a half-destroyed object.
  gDataSetLog = nullptr;
  FreeObject(log);
}

// =============================================================================
// [SECTION] Conversion tables

const TZtDataType ZtFieldTypeToDataType[vcl::FieldTypeCount] = {
    dtUnknown,  // ftUnknown
    dtString,   // ftString
    dtSmallint, dtInteger, dtWord, dtBoolean, dtFloat, dtCurrency, dtBCD, dtDate, dtTime, dtDateTime,
    dtBytes, dtVarBytes, dtAutoInc, dtBlob, dtMemo, dtGraphic, dtFmtMemo,
    dtUnknown,  // ftParadoxOle
    dtUnknown,  // ftDBaseOle
    dtTypedBinary, dtCursor,
    dtUnknown,  // ftFixedChar
    dtString,   // ftWideString
    dtInt64,    // ftLargeint
    dtUnknown, dtUnknown, dtUnknown, dtUnknown, dtUnknown, dtUnknown, dtUnknown, dtUnknown,  // ftADT .. ftInterface
    dtUnknown, dtUnknown, dtUnknown, dtUnknown,                                              // ftIDispatch .. ftFMTBcd
    dtUnknown,  // ftFixedWideChar
    dtMemo,     // ftWideMemo
    dtUnknown, dtUnknown, dtUnknown, dtUnknown, dtUnknown, dtUnknown, dtUnknown, dtUnknown, dtUnknown,
    dtUnknown, dtUnknown, dtUnknown,  // ftOraTimeStamp .. ftSingle
};
static_assert(sizeof(ZtFieldTypeToDataType) / sizeof(ZtFieldTypeToDataType[0]) == vcl::FieldTypeCount);

// Entries stand by position, so a new data type needs its entry at its own ordinal. The table is
// not the inverse of the one above: ftString becomes dtString and comes back as ftWideString,
// ftMemo becomes dtMemo and comes back as ftWideMemo.
const vcl::TFieldType ZtDataTypeToFieldType[ZtDataTypeCount] = {
    vcl::ftUnknown,    vcl::ftWideString, vcl::ftSmallint, vcl::ftInteger,  vcl::ftWord,
    vcl::ftBoolean,    vcl::ftFloat,      vcl::ftCurrency, vcl::ftBCD,      vcl::ftDate,
    vcl::ftTime,       vcl::ftDateTime,   vcl::ftBlob,     vcl::ftBlob,     vcl::ftAutoInc,
    vcl::ftBlob,       vcl::ftWideMemo,   vcl::ftGraphic,  vcl::ftFmtMemo,  vcl::ftTypedBinary,
    vcl::ftCursor,     vcl::ftUnknown,    vcl::ftUnknown,  vcl::ftUnknown,  vcl::ftUnknown,
    vcl::ftLargeint,
};
static_assert(sizeof(ZtDataTypeToFieldType) / sizeof(ZtDataTypeToFieldType[0]) == ZtDataTypeCount);

// =============================================================================
// [SECTION] Conversions

TZtParameter* ZtParameterFromFieldType(vcl::TFieldType fieldType, StringView name) {
  const TZtDataType dataType = ZtFieldTypeToDataType[fieldType];
  // Several field types have no counterpart in the table. They give null and not an error, so each
  // caller has to test the result before using it.
  if (dataType == dtUnknown) return nullptr;
  return TZtParameter::CreateFromDataType(dataType, name);
}

TZtParameter* ZtParameterFromField(vcl::TField* field) {
  TZtParameter* param = ZtParameterFromFieldType(field->DataType(), field->FieldName());
  if (!param) return nullptr;
  try {
    const Integer size = std::max(field->DataSize(), 0);
    // ZtCopyFieldDataToParameter reads 4 or 8 bytes for some types whatever DataSize says; the 8
    // spare bytes keep those reads inside the buffer. A DataSize of 2 gives 10 bytes, all zero at
    // first.
    std::vector<Byte> buffer(size_t(size) + 8, 0);
    field->GetData(buffer.data());
    ZtCopyFieldDataToParameter(param, field, buffer.data());
  } catch (...) {
    // The caller owns the parameter only once it is returned, so a failed read has to free it
    // here.
    FreeObject(param);
    throw;
  }
  return param;
}

void ZtCopyFieldDataToParameter(TZtParameter* param, vcl::TField* field, const void* buffer) {
  if (!param) return;
  // Blob contents do not lie in the record buffer, which holds just a stream pointer for them.
  // They are therefore fetched through the field itself and `buffer` is ignored, even when it is
  // null.
  if (field->IsBlob()) {
    auto stream = std::make_unique<TZRLMemoryStream>();
    static_cast<vcl::TBlobField*>(field)->SaveToStream(stream.get());
    // Saving leaves the position behind the last byte; without the rewind the parameter would load
    // from the end.
    stream->SetPosition(0);
    if (auto* raw = dynamic_cast<TZtRawParameter*>(param))
      raw->LoadDataFromStream(stream.get());
    else if (auto* memo = dynamic_cast<TZtCustomMemoParameter*>(param))
      memo->LoadDataFromStream(stream.get());
    else
      throw EZtDataSetException(SZtFieldToParamsError);
    return;
  }
  // Without a buffer the parameter keeps the value it had; it is not cleared.
  if (!buffer) return;
  switch (field->DataType()) {
    case vcl::ftString: RaiseUnsupportedFtString();
    case vcl::ftInteger: {
      Integer v;
      std::memcpy(&v, buffer, 4);
      param->SetAsInteger(v);
      break;
    }
    case vcl::ftBoolean: param->SetAsBoolean(*static_cast<const Byte*>(buffer) != 0); break;
    case vcl::ftFloat: {
      double v;
      std::memcpy(&v, buffer, 8);
      param->SetAsFloat(v);
      break;
    }
    case vcl::ftDate:
    case vcl::ftTime:
    case vcl::ftDateTime:
      // Passing through NativeToTimeStamp gives the conversion a day of at least 1 and a time that
      // is not negative, even for a zeroed record buffer.
      param->SetAsDateTime(TimeStampToDateTime(NativeToTimeStamp(field->DataType(), buffer)));
      break;
    case vcl::ftWideString: {
      const auto* text = static_cast<const Char*>(buffer);
      // The text ends at its terminator or at the field's capacity, whichever comes first. With
      // DataSize 12 the limit is 6 characters; "abc" stops at 3 and hands over 6 bytes, without
      // the terminator.
      const size_t limit = size_t(std::max(field->DataSize(), 0)) / 2;
      size_t length = 0;
      while (length < limit && text[length] != 0) ++length;
      param->SetData(buffer, Integer(length * 2));
      break;
    }
    case vcl::ftLargeint: {
      Int64 v;
      std::memcpy(&v, buffer, 8);
      param->SetAsInt64(v);
      break;
    }
    default: param->SetData(buffer, field->DataSize()); break;
  }
}

// The counterpart of ZtCopyFieldDataToParameter for everything but blobs, whose contents
// RowToBuffer puts into the blob streams instead. A null parameter or buffer makes it do nothing.
void ZtCopyParameterToFieldData(TZtParameter* param, vcl::TField* field, void* buffer) {
  if (!param || !buffer) return;
  const Integer size = field->DataSize();
  switch (field->DataType()) {
    case vcl::ftString: RaiseUnsupportedFtString();
    case vcl::ftSmallint:
    case vcl::ftWord: {
      // One signed 16-bit copy serves both types, since only the two bytes matter: 40000 becomes
      // -25536, which read back as an unsigned word is 40000 again.
      const std::int16_t v = std::int16_t(param->AsInteger());
      std::memcpy(buffer, &v, 2);
      break;
    }
    case vcl::ftInteger: {
      const Integer v = param->AsInteger();
      std::memcpy(buffer, &v, 4);
      break;
    }
    case vcl::ftBoolean: *static_cast<Byte*>(buffer) = param->AsBoolean() ? 1 : 0; break;
    case vcl::ftFloat:
    case vcl::ftCurrency: {
      const double v = param->AsFloat();
      std::memcpy(buffer, &v, 8);
      break;
    }
    case vcl::ftDate:
    case vcl::ftTime:
    case vcl::ftDateTime: {
      const TTimeStamp ts = DateTimeToTimeStamp(param->AsDateTime());
      // The value is built in 8 zeroed bytes and then cut to the field's DataSize, so a 4-byte
      // date or time never writes over the field that follows it in the record.
      Byte work[8] = {};
      if (field->DataType() == vcl::ftDate) {
        std::memcpy(work, &ts.Date, 4);
      } else if (field->DataType() == vcl::ftTime) {
        std::memcpy(work, &ts.Time, 4);
      } else {
        const double msecs = TimeStampToMSecs(ts);
        std::memcpy(work, &msecs, 8);
      }
      std::memcpy(buffer, work, size_t(std::min(size, 8)));
      break;
    }
    case vcl::ftWideString:
      // The whole place is cleared first, so that a short text leaves no tail of a longer earlier
      // one. With size 12 at most 10 bytes, 5 characters, are copied in after that.
      std::memset(buffer, 0, size_t(std::max(size, 0)));
      // The terminator's two bytes stay zero.
      param->GetData(buffer, std::max(size - 2, 0));
      break;
    case vcl::ftLargeint: {
      const Int64 v = param->AsInt64();
      std::memcpy(buffer, &v, 8);
      break;
    }
    default: param->GetData(buffer, size); break;
  }
}

// =============================================================================
// [SECTION] TZtMasterDataLink

TZtMasterDataLink::TZtMasterDataLink(TZtCustomDataSet* dataSet)
    : fDataSet(dataSet), fMasterFields(std::make_unique<TZtParameters>()) {}

TZtMasterDataLink::~TZtMasterDataLink() = default;

// The list is emptied before anything is checked, so a missing or closed master leaves no values
// at all; RecordChanged counts an empty stored list as changed.
void TZtMasterDataLink::FillMasterValues(TZtParameters* params) {
  params->Clear();
  vcl::TDataSource* source = fDataSet->MasterSource();
  vcl::TDataSet* master = source ? source->DataSet() : nullptr;
  if (!master || !master->Active()) return;
  String names = fDataSet->MasterFields();
  while (!names.empty()) {
    const String name = ZtCutFirstToken(names, u"; ,\r\n");
    // ZtCutFirstToken shortens `names` with each call, which is what ends the loop. Doubled
    // separators, as in "A;;B", yield an empty token that is skipped.
    if (name.empty()) continue;
    TZtParameter* param = ZtParameterFromField(master->FieldByName(name));
    // A master field whose type has no parameter counterpart gives null and does not take part in
    // the comparison.
    if (param) params->Add(param);
  }
}

void TZtMasterDataLink::ActiveChanged() {
  // The master values are stored before the refresh, so that the next RecordChanged compares
  // against the state this refresh was made for.
  if (!fDataSet->MasterFields().empty() && fDataSet->Active()) FillMasterValues(fMasterFields.get());
  if (fDataSet->Active() && Active()) fDataSet->Refresh();
}

void TZtMasterDataLink::CheckBrowseMode() {
  // Called before the master moves or closes: pending changes of the detail record are settled
  // while it still belongs to the old master record.
  if (fDataSet->Active()) fDataSet->CheckBrowseMode();
}

void TZtMasterDataLink::RecordChanged(vcl::TField*) {
  if (fDataSet->MasterFields().empty() || !fDataSet->Active()) return;
  TZtParameters current;
  FillMasterValues(&current);
  // Refreshing a detail closes and reopens it, so it is done only when a linking value really
  // differs from the stored ones. Nothing stored yet counts as a difference.
  bool changed = fMasterFields->Count() == 0 || !ZtParametersEqual(fMasterFields.get(), &current);
  if (changed) fMasterFields->Assign(&current);
  // A master refreshing its current item may have new contents behind the same key values, so
  // equal values do not hold back the refresh then.
  if (!changed && MasterInRefreshCurrentItemMode(DataSource() ? DataSource()->DataSet() : nullptr)) changed = true;
  if (changed && !Eof()) fDataSet->Refresh();
}

// =============================================================================
// [SECTION] TZtCustomDataSet

TZtCustomDataSet::TZtCustomDataSet(vcl::TComponent* owner)
    : TZtCommonDataSet(owner),
      fMasterLink(std::make_unique<TZtMasterDataLink>(this)),
      fDataParams(std::make_unique<TZtParameters>()) {}

TZtCustomDataSet::~TZtCustomDataSet() {
  // Closing comes first because it may still use the master link and the parameters released on
  // the next two lines.
  CloseOnDestroy();
  fMasterLink.reset();
  fDataParams.reset();
}

// The link is already gone during the last part of destruction, so a query arriving then gets
// null.
vcl::TDataSource* TZtCustomDataSet::GetDataSource() const { return fMasterLink ? fMasterLink->DataSource() : nullptr; }

void TZtCustomDataSet::SetMasterSource(vcl::TDataSource* value) {
  // A source that depends on this data set, directly or through others, would make master and
  // detail refresh each other without end.
  if (value && IsLinkedTo(value)) RaiseDatabaseError(SZtCircularDataLink, this, 0);
  fMasterLink->SetDataSource(value);
}

void TZtCustomDataSet::SetMasterFields(StringView value) {
  CheckInactive();
  fMasterFields = String(value);
}

void TZtCustomDataSet::SetDataParams(TZtParameters* value) { fDataParams->Assign(value); }

// --- layout ------------------------------------------------------------------------------

void TZtCustomDataSet::AddToRecordSize(Word& size, Integer dataSize) {
  // The sum is taken in 32 bits because a Word would wrap unnoticed: 65000 + 1000 gives 66000 and
  // is refused, where 16 bits would hold 464.
  const Integer total = Integer(size) + dataSize;
  if (total > 65535) throw EZtDataSetException(SZtRecordSizeExceeded);
  size = Word(total);
}

void TZtCustomDataSet::CalcRecordLayout(bool active) {
  if (!active) {
    fOffsets.clear();
    return;
  }
  // Buffer order: data fields, calculated fields, 8 bytes per blob, 16 bytes of record info,
  // bookmark. An integer (4), a blob and a text (42) get offsets 0, 4, 4 and 46 data bytes; with 5
  // calculated bytes the blob slot is at 51, the record info at 59, the bookmark at 75, and an
  // 8-byte bookmark ends the buffer at 83.
  std::vector<Integer> offsets(size_t(Fields()->Count()), 0);
  Word size = 0;
  for (Integer i = 0; i < Fields()->Count(); ++i) {
    vcl::TField* field = Fields()->Fields(i);
    offsets[size_t(i)] = size;
    // Calculated fields have no positive FieldNo and live in their own area, and blobs live in
    // streams. Both still get an offset entry, because the table is indexed by field index.
    if (field->FieldNo() > 0 && !field->IsBlob()) AddToRecordSize(size, field->DataSize());
  }
  // Every offset of the buffer is 16 bits: the whole buffer (data,
  // calculated fields, blob slots, record info and bookmark) must fit, not
  // only the data area, or the offsets wrap and the areas overlap.
  const Int64 blobCacheOfs = Int64(size) + Int64(CalcFieldsSize());
  const Int64 recInfoOfs = blobCacheOfs + 8 * Int64(BlobFieldCount());
  if (recInfoOfs + Int64(BookmarkSize()) + 16 > 65535) throw EZtDataSetException(SZtRecordSizeExceeded);
  // The members change only after the checks above have passed, so a record that is too large
  // leaves the former layout in place.
  fOffsets = std::move(offsets);
  FRecordSize = size;
  FBlobCacheOfs = Word(blobCacheOfs);
  FRecInfoOfs = Word(recInfoOfs);
  CalcRecBufSize();
}

Word TZtCustomDataSet::CalcRecBufSize() {
  // Builds on FRecInfoOfs, so CalcRecordLayout has to set that first. The bookmark lies last,
  // behind the 16 bytes of record info, and its size decides where the buffer ends.
  const Int64 bufSize = Int64(FRecInfoOfs) + Int64(BookmarkSize()) + 16;
  if (bufSize > 65535) throw EZtDataSetException(SZtRecordSizeExceeded);
  FBookmarkOfs = Word(FRecInfoOfs + 16);
  FRecBufSize = Word(bufSize);
  return FRecBufSize;
}

Integer TZtCustomDataSet::FieldOffset(const vcl::TField* field) const {
  const Integer index = field->Index();
  // The table is empty while the data set is closed and covers just the fields present at the last
  // layout; an index outside it gives 0.
  if (index < 0 || size_t(index) >= fOffsets.size()) return 0;
  return fOffsets[size_t(index)];
}

// --- buffers ---------------------------------------------------------------------------

vcl::TRecordBuffer TZtCustomDataSet::AllocRecordBuffer() { return new Byte[size_t(FRecBufSize) + 1](); }

void TZtCustomDataSet::FreeRecordBuffer(vcl::TRecordBuffer& buffer) {
  if (!buffer) return;
  // The buffer holds plain pointers to the blob streams, so they have to be freed while it can
  // still be read.
  FreeBlobCache(buffer);
  delete[] buffer;
  buffer = nullptr;
}

void TZtCustomDataSet::InitRecord(vcl::TRecordBuffer buffer) {
  // The inherited initialisation zeroes the buffer, blob slots included; streams not freed before
  // that would be lost.
  FreeBlobCache(buffer);
  vcl::TDataSet::InitRecord(buffer);
}

// Clears every area, the blob pointers too, without freeing anything. The caller must have emptied
// the blob slots, as InitRecord does.
void TZtCustomDataSet::InternalInitRecord(vcl::TRecordBuffer buffer) { std::memset(buffer, 0, FRecBufSize); }

void TZtCustomDataSet::ClearCalcFields(vcl::TRecordBuffer buffer) {
  const Integer size = CalcFieldsSize();
  const Integer at = GetRecordSize();
  // The old calculated values are kept before clearing, so that SetFieldData can tell whether a
  // recalculation changed a field and notify only then.
  fOldCalcFieldsBuffer.assign(buffer + at, buffer + at + size);
  std::memset(buffer + at, 0, size_t(size));
}

void TZtCustomDataSet::GetBookmarkData(vcl::TRecordBuffer buffer, Byte* data) {
  std::memcpy(data, buffer + FBookmarkOfs, size_t(BookmarkSize()));
}

void TZtCustomDataSet::SetBookmarkData(vcl::TRecordBuffer buffer, const Byte* data) {
  std::memcpy(buffer + FBookmarkOfs, data, size_t(BookmarkSize()));
}

vcl::TBookmarkFlag TZtCustomDataSet::GetBookmarkFlag(vcl::TRecordBuffer buffer) {
  // The flag is byte 8 of the 16-byte record info; SetBookmarkFlag writes the same place, so the
  // two offsets must change together.
  return vcl::TBookmarkFlag(buffer[FRecInfoOfs + 8]);
}

void TZtCustomDataSet::SetBookmarkFlag(vcl::TRecordBuffer buffer, vcl::TBookmarkFlag value) {
  buffer[FRecInfoOfs + 8] = Byte(value);
}

void TZtCustomDataSet::InternalSetToRecord(vcl::TRecordBuffer buffer) {
  // Positions by the bookmark stored in the record, not by its place in the window of buffers, so
  // it works for any filled record buffer.
  TBytes bookmark(buffer + FBookmarkOfs, buffer + FBookmarkOfs + BookmarkSize());
  InternalGotoBookmark(bookmark);
}

TZRLMemoryStream* TZtCustomDataSet::GetBlobStream(const vcl::TField* field, vcl::TRecordBuffer recBuf) {
  // For a blob field Offset counts blob slots, not bytes, hence the factor 8. The pointer is moved
  // with memcpy because the slot may lie at an odd address.
  Byte* slot = recBuf + FBlobCacheOfs + 8 * field->Offset();
  TZRLMemoryStream* stream;
  std::memcpy(&stream, slot, sizeof(stream));
  if (!stream) {
    // The stream is made on first use and its pointer stored in the record, so later calls for the
    // same record and field share it. The record buffer owns it until FreeBlobCache runs; callers
    // must not free it.
    stream = new TZRLMemoryStream();
    std::memcpy(slot, &stream, sizeof(stream));
  }
  return stream;
}

void TZtCustomDataSet::FreeBlobCache(vcl::TRecordBuffer recBuf) {
  if (!recBuf) return;
  for (Integer i = 0; i < BlobFieldCount(); ++i) {
    Byte* slot = recBuf + FBlobCacheOfs + 8 * i;
    TZRLMemoryStream* stream;
    std::memcpy(&stream, slot, sizeof(stream));
    if (!stream) continue;
    // The slot is cleared before the stream goes, so no pointer to a freed stream stays in the
    // record, and a second call finds nothing to do.
    std::memset(slot, 0, sizeof(stream));
    FreeObject(stream);
  }
}

// --- field data -------------------------------------------------------------------------

bool TZtCustomDataSet::GetActiveRecBuf(vcl::TRecordBuffer& recBuf) {
  switch (State()) {
    // With no records ActiveRecord is 0 and BufferRecordCount is 0 as well, so browsing an empty
    // set gives no buffer and its fields read as having no value.
    case vcl::dsBrowse: recBuf = ActiveRecord() < BufferRecordCount() ? ActiveBuffer() : nullptr; break;
    case vcl::dsEdit:
    case vcl::dsInsert:
    case vcl::dsNewValue:
    case vcl::dsOldValue: recBuf = ActiveBuffer(); break;
    // During calculation and filtering the record in question is generally not the active one; the
    // first is supplied by the base class, the second by FilterRecord through fFilterBuffer.
    case vcl::dsCalcFields: recBuf = CalcBuffer(); break;
    case vcl::dsFilter: recBuf = fFilterBuffer; break;
    default: recBuf = nullptr; break;
  }
  return recBuf != nullptr;
}

// The value already lies in the record buffer here, so only the arguments are checked.
// TZtDataDataSet overrides this step to bring the value from the item before GetFieldData copies
// it out.
void TZtCustomDataSet::LoadFieldData(const vcl::TField* field, void* fieldBuf) {
  ZT_ASSERT(field != nullptr);
  ZT_ASSERT(fieldBuf != nullptr);
}

bool TZtCustomDataSet::GetFieldData(const vcl::TField* field, void* buffer) {
  // A caller that passes no buffer gets true without the record being looked at.
  if (!buffer) return true;
  vcl::TRecordBuffer recBuf;
  if (!GetActiveRecBuf(recBuf)) return false;
  if (field->FieldNo() <= 0) {
    switch (State()) {
      case vcl::dsBrowse:
      case vcl::dsEdit:
      case vcl::dsInsert:
      case vcl::dsCalcFields:
      case vcl::dsFilter: break;
      default: rtl::AssertFailed(SZtUnknownGetFieldDataState, __FILE__, __LINE__);
    }
    // A calculated field takes one presence byte followed by its value. An integer at offset 0
    // uses byte 0 for presence and bytes 1 to 4 for the number; presence 0 reads as null and
    // leaves `buffer` untouched.
    const Byte* at = recBuf + GetRecordSize() + field->Offset();
    const bool present = at[0] != 0;
    if (present) std::memcpy(buffer, at + 1, size_t(field->DataSize()));
    return present;
  }
  Byte* place = recBuf + FieldOffset(field);
  // LoadFieldData may write a fresher value into the record's own place, so it has to run before
  // the copy to the caller.
  LoadFieldData(field, place);
  std::memcpy(buffer, place, size_t(field->DataSize()));
  const vcl::TFieldType type = field->DataType();
  // A zeroed date place is not a valid day, so date values are normalised in the caller's copy: a
  // stored date of 0 is handed out as day 1. The record itself keeps its bytes.
  if (type == vcl::ftDate || type == vcl::ftTime || type == vcl::ftDateTime) {
    const TTimeStamp ts = NativeToTimeStamp(type, buffer);
    if (type == vcl::ftDate) {
      std::memcpy(buffer, &ts.Date, 4);
    } else if (type == vcl::ftTime) {
      std::memcpy(buffer, &ts.Time, 4);
    } else {
      const double msecs = TimeStampToMSecs(ts);
      std::memcpy(buffer, &msecs, 8);
    }
  }
  return true;
}

bool TZtCustomDataSet::CalcFieldChanged(const vcl::TField* field, const TBytes& oldCalcBuffer,
                                        const void* newValue) const {
  const Integer offset = field->Offset();
  const Integer size = field->DataSize();
  // The old bytes must cover the presence byte and the value, 5 bytes for an integer at offset 0.
  // If they don't, no comparison is possible and the field counts as changed.
  if (Integer(oldCalcBuffer.size()) < offset + size + 1) return true;
  const bool oldPresent = oldCalcBuffer[size_t(offset)] != 0;
  const bool newPresent = newValue != nullptr;
  if (oldPresent != newPresent) return true;
  // Both sides are absent at this point, so there are no values to compare and nothing has
  // changed.
  if (!oldPresent) return false;
  return size > 0 && std::memcmp(oldCalcBuffer.data() + offset + 1, newValue, size_t(size)) != 0;
}

void TZtCustomDataSet::SetFieldData(vcl::TField* field, const void* buffer) {
  const vcl::TDataSetState state = State();
  if (!vcl::dsWriteModes.Contains(state)) RaiseDatabaseError(SZtNotEditing, this, 0);
  vcl::TRecordBuffer recBuf;
  if (!GetActiveRecBuf(recBuf)) return;
  bool changed = true;
  if (field->FieldNo() <= 0) {
    Byte* at = recBuf + GetRecordSize() + field->Offset();
    // The comparison needs a copy with the same layout as the present calculated area; without one
    // `changed` stays true, so that a change is rather reported once too often than missed.
    if (Integer(fOldCalcFieldsBuffer.size()) == CalcFieldsSize())
      changed = CalcFieldChanged(field, fOldCalcFieldsBuffer, buffer);
    at[0] = buffer ? 1 : 0;
    if (buffer) std::memcpy(at + 1, buffer, size_t(field->DataSize()));
  } else {
    // Calculation may write calculated fields only; a write to a data field from such a handler is
    // refused.
    if (state == vcl::dsCalcFields) RaiseDatabaseError(SZtNotEditing, this, 0);
    if (field->ReadOnly() && state != vcl::dsSetKey && state != vcl::dsFilter)
      vcl::DatabaseErrorFmt(vcl::SFieldReadOnly, {field->DisplayName()}, this);
    // Validation comes before the store, so a validator that raises leaves the old value in the
    // record.
    field->Validate(buffer);
    if (field->FieldKind() != vcl::fkInternalCalc) {
      Byte* place = recBuf + FieldOffset(field);
      if (buffer)
        std::memcpy(place, buffer, size_t(field->DataSize()));
      else
        std::memset(place, 0, size_t(field->DataSize()));
    }
    if (state == vcl::dsEdit || state == vcl::dsInsert || state == vcl::dsSetKey) FieldValueChanged(field, recBuf);
  }
  // No notification goes out while calculating, filtering or supplying a new value: these writes
  // happen inside the data set's own processing, and controls reacting to them would read a record
  // that is not finished.
  if (changed && state != vcl::dsCalcFields && state != vcl::dsFilter && state != vcl::dsNewValue)
    DataEvent(vcl::deFieldChange, reinterpret_cast<NativeInt>(field));
}

// --- rows -----------------------------------------------------------------------------------

void TZtCustomDataSet::BufferToRow(TZtParameters* params, vcl::TRecordBuffer recBuf, bool withBlobs) {
  for (Integer i = 0; i < Fields()->Count(); ++i) {
    vcl::TField* field = Fields()->Fields(i);
    if (field->FieldNo() <= 0) continue;
    // The list decides which fields are copied: names missing from it are skipped, and nothing is
    // added. AfterWriteItem uses this by preparing a list that holds only the wanted fields.
    TZtParameter* param = params->ParamByName(field->FieldName());
    if (!param) continue;
    if (!field->IsBlob()) {
      ZtCopyFieldDataToParameter(param, field, recBuf + FieldOffset(field));
    } else if (withBlobs) {
      TZRLMemoryStream* stream = GetBlobStream(field, recBuf);
      if (auto* raw = dynamic_cast<TZtRawParameter*>(param))
        raw->LoadDataFromStream(stream);
      else if (auto* memo = dynamic_cast<TZtCustomMemoParameter*>(param))
        memo->LoadDataFromStream(stream);
    }
  }
}

void TZtCustomDataSet::RowToBuffer(TZtParameters* params, vcl::TRecordBuffer recBuf, bool withBlobs,
                                   bool withChangeFields) {
  // Field change handlers called below may lead back into this method. The outermost call settles
  // whether changes are reported and the nested ones follow it, whatever they pass themselves.
  if (fRecursionCnt == 0) fWithChangeFields = withChangeFields;
  ++fRecursionCnt;
  try {
    IPtr<IZtFastFind> index = params->FastFind();
    for (Integer i = 0; i < Fields()->Count(); ++i) {
      vcl::TField* field = Fields()->Fields(i);
      if (field->FieldNo() <= 0) continue;
      TZtParameter* param = nullptr;
      if (!index->TryGetParam(field->FieldName(), param) || !param) continue;
      if (!field->IsBlob()) {
        Byte* place = recBuf + FieldOffset(field);
        bool changed = false;
        if (fWithChangeFields) {
          // The old value is read into a clone, so that both sides have the same parameter type
          // and compare by value. This must happen before the new value overwrites the place.
          std::unique_ptr<TZtParameter, void (*)(TZtParameter*)> old(param->Clone(),
                                                                      [](TZtParameter* p) { FreeObject(p); });
          ZtCopyFieldDataToParameter(old.get(), field, place);
          changed = !ZtParametersEqual(param, old.get());
        }
        ZtCopyParameterToFieldData(param, field, place);
        // Reported after the store, so that handlers reading the field already see the new value.
        if (changed) field->Change();
      } else if (withBlobs) {
        TZRLMemoryStream* stream = GetBlobStream(field, recBuf);
        if (auto* raw = dynamic_cast<TZtRawParameter*>(param))
          raw->SaveDataToStream(stream);
        else if (auto* memo = dynamic_cast<TZtCustomMemoParameter*>(param))
          memo->SaveDataToStream(stream);
      }
    }
  } catch (...) {
    // The counter has to come down on failure as well; otherwise the next outer call would be
    // taken for a nested one and its own setting ignored.
    if (--fRecursionCnt == 0) fWithChangeFields = false;
    throw;
  }
  if (--fRecursionCnt == 0) fWithChangeFields = false;
}

// --- blobs ----------------------------------------------------------------------------------

std::unique_ptr<TStream> TZtCustomDataSet::CreateBlobStream(vcl::TField* field, vcl::TBlobStreamMode mode) {
  auto* blob = dynamic_cast<vcl::TBlobField*>(field);
  if (!blob) throw EInvalidCast(SInvalidCast);
  return std::make_unique<TZtBlobStream>(blob, mode);
}

// --- filtering -----------------------------------------------------------------------------

bool TZtCustomDataSet::FilterRecord(vcl::TRecordBuffer recBuf) {
  if (!Filtered() || !OnFilterRecord()) return true;
  // Entering and leaving a temporary state clears the Modified flag, so it is remembered here and
  // set again afterwards. Otherwise filtering during an edit would make the record look unchanged.
  const bool wasModified = Modified();
  const vcl::TDataSetState saved = SetTempState(vcl::dsFilter);
  vcl::TRecordBuffer savedBuffer = fFilterBuffer;
  // In the filter state GetActiveRecBuf hands out this buffer, so the handler's field reads see
  // the record under test. The previous buffer is restored afterwards, which allows one filter
  // call inside another.
  fFilterBuffer = recBuf;
  bool accept = true;
  try {
    OnFilterRecord()(this, accept);
  } catch (...) {
    try {
      // An exception of the handler goes to the common exception handling first. If that swallows
      // it, the record is judged by what `accept` holds so far, true unless the handler had
      // changed it; if it passes on, state and buffer are restored before it leaves.
      ZtHandleDataSetException(this);
    } catch (...) {
      fFilterBuffer = savedBuffer;
      RestoreState(saved);
      if (wasModified && !Modified()) SetModified(true);
      throw;
    }
  }
  fFilterBuffer = savedBuffer;
  RestoreState(saved);
  if (wasModified && !Modified()) SetModified(true);
  return accept;
}

// Asks the same handler as FilterRecord, but about the record the fields show now: neither the
// state nor the filter buffer is changed.
bool TZtCustomDataSet::PassesFilter() {
  bool accept = true;
  if (Filtered() && OnFilterRecord()) OnFilterRecord()(this, accept);
  return accept;
}

// --- refresh, exceptions ---------------------------------------------------------------------

void TZtCustomDataSet::InternalRefresh() {
  // A refresh is a full close and reopen, so everything bound to closing happens too; in
  // TZtDataDataSet that includes applying the cached updates.
  Close();
  Open();
}

void TZtCustomDataSet::InternalHandleException() { ZtHandleDataSetException(this); }

// --- parent form -----------------------------------------------------------------------------

TObject* TZtCustomDataSet::FindParentForm(vcl::TComponent* component) {
  if (!component) return nullptr;
  // Forms and frames are recognised by class name along the ancestors, so derived classes count as
  // well.
  if (ClassIsNamed(component, u"TCustomForm")) {
    IPtr<IZtParentFormProvider> provider;
    if (Supports<IZtParentFormProvider>(static_cast<IInterface*>(component), provider))
      return provider->ProvideParentForm(true);
    return component;
  }
  if (ClassIsNamed(component, u"TCustomFrame")) {
    // A frame is not a form itself, so the search climbs through its owner first and through its
    // parent component if that leads nowhere. Owners of other classes end the search with null.
    if (TObject* form = FindParentForm(component->Owner())) return form;
    return FindParentForm(component->GetParentComponent());
  }
  return nullptr;
}

TObject* TZtCustomDataSet::GetParentForm() {
  TObject* form = FindParentForm(Owner());
  // A data set whose owner leads to no form takes the form of its master source's owner.
  if (!form && MasterSource()) form = FindParentForm(MasterSource()->Owner());
  return form;
}

// --- profiler and log --------------------------------------------------------------------------

IPtr<IZtProfiler> TZtCustomDataSet::GetProfiler() {
  if (!fProfiler && !fProfilerAsked) {
    // The question is put once for each data set. A missing profiler is remembered as null, so
    // that the many profiled steps don't search the context each time.
    fProfilerAsked = true;
    if (IPtr<IZtApplicationContext> context = ZtTopContext()) {
      IPtr<IInterface> extension;
      if (context->SupportsExtension(IZtProfilerACe::IID, extension) && extension) {
        IPtr<IZtProfilerACe> profilerACe;
        if (Supports<IZtProfilerACe>(extension.get(), profilerACe)) fProfiler = profilerACe->GetDataSetProfiler();
      }
    }
  }
  return fProfiler;
}

void TZtCustomDataSet::ProfilerEnter(StringView text) {
  if (IPtr<IZtProfiler> profiler = GetProfiler()) profiler->EnterProc(ClassName(), text, nullptr);
}

void TZtCustomDataSet::ProfilerExit(StringView text) {
  if (IPtr<IZtProfiler> profiler = GetProfiler()) profiler->ExitProc(ClassName(), text, nullptr);
}

void TZtCustomDataSet::LogStep(TZtFineLogLevel level, StringView text, StringView extra) {
  TZtCustomLog* log = ZtDataSetLog();
  if (!log || !log->Active()) return;
  // The closing entry carries no extra text, so whatever a caller passes in `extra` with llLeave
  // is not logged.
  if (level == llLeave)
    CFxLog::Log(log, level, Format(u"%0:s(%1:s).%2:s", {ClassName(), Name(), String(text)}));
  else
    CFxLog::LogFmt(log, level, u"%0:s(%1:s).%2:s %3:s ", {ClassName(), Name(), String(text), String(extra)});
}

void TZtCustomDataSet::RaiseDatabaseError(StringView message, vcl::TComponent* component, Integer errorCode) {
  String text(message);
  // The component's name is put in front of the message, so a component called Orders gives
  // "Orders: " and the text. Without a component or a name the message stands alone.
  if (component && !component->Name().empty()) text = Format(u"%s: %s", {component->Name(), String(message)});
  throw EZtDatabaseError(std::move(text), errorCode);
}

// =============================================================================
// [SECTION] TZtBlobStream

TZtBlobStream::TZtBlobStream(vcl::TBlobField* field, vcl::TBlobStreamMode mode)
    : FField(field), FDataSet(nullptr), FMode(mode), FFieldNo(field->FieldNo()) {
  FDataSet = dynamic_cast<TZtCustomDataSet*>(field->DataSet());
  if (!FDataSet) throw EInvalidCast(SInvalidCast);
  vcl::TRecordBuffer buffer;
  // The record buffer is fixed here: the stream goes on working with this record's blob cache for
  // its whole life. Without an active record the stream stays unopened, reads and writes return 0,
  // and nothing is marked modified.
  if (FDataSet->GetActiveRecBuf(buffer)) {
    FBuffer = buffer;
    if (FDataSet->State() == vcl::dsFilter)
      vcl::DatabaseErrorFmt(vcl::SFieldInFilter, {field->DisplayName()}, FDataSet);
    FOpened = true;
    // Opening for writing starts from empty contents and sets FModified at once, so closing such a
    // stream without a single write still passes the emptied blob on.
    if (mode == vcl::bmWrite) Truncate();
  }
}

TZtBlobStream::~TZtBlobStream() {
  // The field is flagged first, then the value goes to the business object, and only then are the
  // controls told, so that whatever they read in response is already up to date.
  if (FOpened && FModified) FField->SetModified(true);
  if (FModified) {
    try {
      PushToObject();
      FDataSet->DataEvent(vcl::deFieldChange, reinterpret_cast<NativeInt>(FField));
    } catch (...) {
      try {
        ZtHandleDataSetException(FDataSet);
      } catch (...) {
        // Without the application's handler the failure is dropped here:
        // a destructor cannot pass it on.
      }
    }
  }
}

void TZtBlobStream::PushToObject() {
  // Only the object data sets keep their values in business objects.
  auto* objectDataSet = dynamic_cast<TZtCustomObjectDataSet*>(FDataSet);
  if (!objectDataSet) return;
  IPtr<IZtBusinessObject> object = objectDataSet->CurrentObject();
  if (!object) return;
  IPtr<IZtBusinessData> data = IntfCast<IZtBusinessData>(object);
  TZtParameters params;
  rtl::TStringList names;
  names.Add(FField->FieldName());
  // The object supplies the parameter, so it has the type the object expects; the cached contents
  // are loaded into it and the list is written back.
  data->GetFields(&names, &params);
  if (TZtParameter* param = params.ParamByName(FField->FieldName())) {
    TZRLMemoryStream* cache = FDataSet->GetBlobStream(FField, FBuffer);
    if (auto* raw = dynamic_cast<TZtRawParameter*>(param))
      raw->LoadDataFromStream(cache);
    else if (auto* memo = dynamic_cast<TZtCustomMemoParameter*>(param))
      memo->LoadDataFromStream(cache);
  }
  data->SetFieldValues(&params);
}

Integer TZtBlobStream::Read(void* buffer, Integer count) {
  if (FMode == vcl::bmWrite) vcl::DatabaseErrorFmt(vcl::SFieldCannotRead, {FField->DisplayName()}, FDataSet);
  if (!FOpened) return 0;
  TZRLMemoryStream* cache = FDataSet->GetBlobStream(FField, FBuffer);
  // The cache is shared by all streams on this record and field, so its position belongs to none
  // of them. Each stream keeps its own FPosition and sets it before every access.
  cache->SetPosition(FPosition);
  const Integer n = cache->Read(buffer, count);
  FPosition = Integer(cache->Position());
  return n;
}

Integer TZtBlobStream::Write(const void* buffer, Integer count) {
  if (FMode == vcl::bmRead) vcl::DatabaseErrorFmt(vcl::SFieldReadOnly, {FField->DisplayName()}, FDataSet);
  if (!FOpened) return 0;
  TZRLMemoryStream* cache = FDataSet->GetBlobStream(FField, FBuffer);
  cache->SetPosition(FPosition);
  const Integer n = cache->Write(buffer, count);
  FPosition = Integer(cache->Position());
  FModified = true;
  vcl::TRecordBuffer active = FDataSet->ActiveBuffer();
  // Reports the change to the data set with each write, while the business object gets the
  // contents once, when the stream is destroyed.
  FDataSet->FieldValueChanged(FField, active);
  return n;
}

Int64 TZtBlobStream::Seek(Int64 offset, TSeekOrigin origin) {
  switch (origin) {
    case soBeginning: FPosition = Integer(offset); break;
    case soCurrent: FPosition = Integer(FPosition + offset); break;
    // The offset is added to the size, so moving back from the end takes a negative one: size 100
    // and offset -10 give 90. No branch limits the result to the contents.
    case soEnd: FPosition = Integer(offset + GetSize()); break;
    default: break;
  }
  return FPosition;
}

Int64 TZtBlobStream::GetSize() {
  if (!FOpened) return 0;
  return FDataSet->GetBlobStream(FField, FBuffer)->GetSize();
}

void TZtBlobStream::SetSize(Int64 newSize) {
  if (FMode == vcl::bmRead) vcl::DatabaseErrorFmt(vcl::SFieldReadOnly, {FField->DisplayName()}, FDataSet);
  if (!FOpened) return;
  TZRLMemoryStream* cache = FDataSet->GetBlobStream(FField, FBuffer);
  cache->SetSize(newSize);
  // After shrinking, the position may lie behind the end; it is pulled back so that the next write
  // continues at the end and leaves no gap.
  if (FPosition > newSize) FPosition = Integer(newSize);
  FModified = true;
}

void TZtBlobStream::Truncate() {
  if (FMode == vcl::bmRead) vcl::DatabaseErrorFmt(vcl::SFieldReadOnly, {FField->DisplayName()}, FDataSet);
  if (!FOpened) return;
  // The content ends at the stream's position, which stays where it is
  // (the cache's own position is wherever its last user left it).
  FDataSet->GetBlobStream(FField, FBuffer)->SetSize(std::max(FPosition, 0));
  FModified = true;
}

// =============================================================================
// [SECTION] CFxDataset

void CFxDataset::Append(vcl::TDataSet* dataSet) {
  if (!dataSet) rtl::AssertFailed({}, "base/lib/cmpl/uDataset", 7601);
  // RecordCount stays 0 while the very first record is still being entered, so the state is asked
  // as well; in an edit mode the call goes to Append.
  if (dataSet->RecordCount() == 0 && !vcl::dsEditModes.Contains(dataSet->State()))
    dataSet->Insert();
  else
    dataSet->Append();
}

// A null data set answers false, which lets PostIfInEditModes be called without a test of its own.
bool CFxDataset::CanChangeDataset(vcl::TDataSet* dataSet) {
  return dataSet && vcl::dsEditModes.Contains(dataSet->State());
}

void CFxDataset::PostIfInEditModes(vcl::TDataSet* dataSet) {
  if (CanChangeDataset(dataSet)) dataSet->Post();
}

void CFxDataset::FillDatasetDefs(TZtRowBufferStructure* structure, TZtCustomDataSet* dataSet) {
  vcl::TFieldDefs* defs = dataSet->FieldDefs();
  defs->Clear();
  for (Integer i = 0; i < structure->FieldCount(); ++i) {
    PZtRowBufferField field = structure->GetField(i);
    vcl::TFieldType type = ZtDataTypeToFieldType[field->fDataType];
    // Such a name makes the column a date-time whatever type the structure gives. It has to be
    // settled before the size, since a date-time is then entered with size 0.
    if (AnsiUpperCase(field->fFieldName).find(u"$DATE") != String::npos) type = vcl::ftDateTime;
    Integer size = 0;
    // Text is sized in characters, everything else in bytes. A text column of 20 characters is
    // therefore defined with 20 and not with its byte length.
    if (!IsFixedSizeFieldType(type)) size = field->fDataType == dtString ? field->CharLength() : field->DataLength();
    defs->Add(field->fFieldName, type, size, true);
  }
}

// =============================================================================
// [SECTION] The data data set

namespace {

constexpr char16_t kDataSetLineBreak[] = u"\r\n";

bool IsFakeFieldName(StringView name) {
  // Case is ignored and the underscore belongs to the prefix: "fake_Total" matches, "FAKE" and
  // "FAKETOTAL" don't.
  return name.size() >= 5 && SameText(name.substr(0, 5), u"FAKE_");
}

// Frees a parameter list made here.
struct TDataSetParamsDeleter {
  void operator()(TZtParameters* p) const { FreeObject(p); }
};
using TDataSetOwnedParams = std::unique_ptr<TZtParameters, TDataSetParamsDeleter>;

}  // namespace

// --- TZtDataUpdateBucket / TZtDataUpdateCollection ------------------------------------------

TZtDataDataSet* TZtDataUpdateBucket::DataSet() const {
  // The bucket reaches its data set only through the collection that owns it; outside such a
  // collection the answer is null, which Apply and Cancel do not accept.
  auto* owner = dynamic_cast<TZtDataUpdateCollection*>(Owner());
  return owner ? owner->DataSet() : nullptr;
}

void TZtDataUpdateBucket::Apply() {
  TZtDataDataSet* ds = DataSet();
  ZT_ASSERT(ds != nullptr);
  TZtDataItem* item = DataItem();
  if (fState.Contains(uoDelete)) {
    bool isNew = false;
    if (auto* monikerData = dynamic_cast<TZtMonikerData*>(item)) {
      IPtr<IZtBusinessMoniker> moniker = monikerData->GetMoniker();
      IPtr<IZtBusinessObject> object = moniker ? moniker->GetBusinessObject() : nullptr;
      // An object that was never saved has nothing stored to delete, so its deletion only takes
      // the item out of the list of deleted ones.
      isNew = object && object->GetState().Contains(osNew);
    }
    if (!isNew) ds->DeleteItem(item);
    // CacheUpdate parked the item in fDeleted when the row was removed. It leaves that list only
    // after the deletion succeeded, so a failure keeps item and bucket for another try.
    ds->fDeleted->Remove(item);
  } else {
    ds->SaveItem(item);
  }
  ds->fUpdates->Remove(this);  // frees this bucket
}

void TZtDataUpdateBucket::Cancel() {
  TZtDataDataSet* ds = DataSet();
  ZT_ASSERT(ds != nullptr);
  TZtDataItem* item = DataItem();
  // Takes back the selection that ApplyItem set when the change was posted.
  if (ds->Options().Contains(doAutoSelectOnPost)) item->SetSelected(false);
  // The order of the tests matters, because an item that was added and then edited carries uoNew
  // and uoUpdate together. New comes first, since such an item has to vanish and not be refreshed.
  if (fState.Contains(uoNew)) {
    ds->DiscardItem(item);
    ds->Collection()->Remove(item);
  } else if (fState.Contains(uoDelete)) {
    // Reassigning the collection moves the item from the deleted list back among the visible rows.
    item->SetCollection(ds->Collection().get());
  } else {
    ds->RefreshItem(item);
  }
  ds->fUpdates->Remove(this);  // frees this bucket
}

TZtDataUpdateBucket* TZtDataUpdateCollection::BucketOf(TZtDataItem* item) const {
  for (Integer i = 0; i < Count(); ++i) {
    auto* bucket = static_cast<TZtDataUpdateBucket*>(GetBucket(i));
    // Items are matched by identity, not by contents, so the answer is the bucket made for exactly
    // this object.
    if (bucket->Data().VType == vtObject && bucket->Data().VObject == item) return bucket;
  }
  return nullptr;
}

// --- construction ---------------------------------------------------------------------------

TZtDataDataSet::TZtDataDataSet(vcl::TComponent* owner)
    : TZtCustomDataSet(owner),
      fRow(std::make_unique<TZtParameters>()),
      fUpdates(std::make_unique<TZtDataUpdateCollection>(this)),
      fDeleted(NewObject<TZtDataCollection>()),
      fFakeFields(std::make_unique<TZtParameters>()),
      fEventHandlers(NewObject<TZtDataSetNotifyEventHandlers>()) {}

TZtDataDataSet::~TZtDataDataSet() {
  // Called here although the base destructor does it too: once that one runs, the overrides of
  // this class can no longer be reached, and closing has to apply updates and clear these
  // collections.
  CloseOnDestroy();
  // The buckets refer to items, so they go before the collections that hold those items.
  fUpdates.reset();
  fDeleted = nullptr;
  fNavigator = nullptr;
  if (fCollection) {
    IPtr<IZtDisposable> disposable;
    if (Supports<IZtDisposable>(fCollection, disposable)) {
      try {
        disposable->Dispose();
      } catch (...) {
      }
    }
    fCollection = nullptr;
  }
  fLinkedDatasetList.clear();
}

// Collection and navigator are made together on first use, so properties such as the group key can
// be set before the data set is opened. The navigator is useless without its collection, which is
// why it is attached at once.
void TZtDataDataSet::EnsureCollection() {
  if (fCollection) return;
  fCollection = CreateCollection();
  fNavigator = CreateNavigator();
  fNavigator->SetCollection(fCollection);
}

IPtr<IZtCustomDataCollection> TZtDataDataSet::Collection() {
  EnsureCollection();
  return fCollection;
}

IPtr<IZtDataCollectionNavigator> TZtDataDataSet::Navigator() {
  EnsureCollection();
  return fNavigator;
}

IPtr<IZtDataCollectionNavigator> TZtDataDataSet::CreateNavigator() {
  return IPtr<IZtDataCollectionNavigator>(NewObject<TZtDataCollectionNavigator>());
}

void TZtDataDataSet::InitBookmarkSize() { SetBookmarkSize(ZtDataItemBookmarkSize); }

// A bookmark is the address of the item in bytes. It therefore lives only as long as the item and
// has to be checked against a collection before use, as ItemOfBookmark does.
TBytes TZtDataDataSet::ItemToBookmark(TZtDataItem* item) { return ZRLBytes::PointerToBytes(item); }

IPtr<IZtListOfMonikers> TZtDataDataSet::DoGetAllMonikers() {
  IPtr<IZtListOfMonikers> list = TZtListOfMonikers::New();
  IPtr<IZtDataItemList> items = Collection()->GetAllItems();
  for (Integer i = 0; i < items->GetCount(); ++i) {
    auto* item = dynamic_cast<TZtMonikerData*>(items->GetItem(i));
    // The list can be built only when every item carries a moniker; a single other item makes the
    // whole call fail.
    if (!item) throw EInvalidCast(SInvalidCast);
    list->Add(item->GetMoniker());
  }
  return list;
}

// --- properties -----------------------------------------------------------------------------

void TZtDataDataSet::SetCachedUpdates(bool value) {
  // Refused while open, so that the changes of one opening are either all cached or all saved at
  // once.
  CheckInactive();
  fCachedUpdates = value;
}

void TZtDataDataSet::SetReadOnly(bool value) {
  CheckInactive();
  fReadOnly = value;
}

void TZtDataDataSet::ResyncIfActive(bool condition) {
  if (Active() && condition) Resync({});
}

void TZtDataDataSet::SetGroupFieldName(StringView value) {
  fGroupFieldName = String(value);
  ResyncIfActive(Grouped());
}

void TZtDataDataSet::SetSelectFieldName(StringView value) {
  fSelectFieldName = String(value);
  ResyncIfActive(true);
}

String TZtDataDataSet::GroupKeyName() { return Collection()->GetGroupKeyName(); }

void TZtDataDataSet::SetGroupKeyName(StringView value) {
  Collection()->SetGroupKeyName(value);
  ResyncIfActive(Grouped());
}

bool TZtDataDataSet::Grouped() { return Collection()->GetGrouped(); }

void TZtDataDataSet::SetGrouped(bool value) {
  Collection()->SetGrouped(value);
  ResyncIfActive(value);
}

IPtr<IZtKeysDefinition> TZtDataDataSet::GetKeysDefinition() { return Collection()->GetKeysDefinition(); }

void TZtDataDataSet::SetKeysDefinition(IZtKeysDefinition* value) {
  Collection()->SetKeysDefinition(value);
  // The key order affects the rows only while the collection is sorted; then the visible records
  // are fetched again and the cursor is put back on the active one.
  if (Active() && Collection()->GetSorted()) {
    Resync({});
    UpdateCursorPos();
  }
}

String TZtDataDataSet::KeyTitle() { return Collection()->GetKeyTitle(); }
void TZtDataDataSet::SetKeyTitle(StringView value) { Collection()->SetKeyTitle(value); }
bool TZtDataDataSet::CheckBeforeSort() { return Collection()->GetCheckBeforeSort(); }
void TZtDataDataSet::SetCheckBeforeSort(bool value) { Collection()->SetCheckBeforeSort(value); }
void TZtDataDataSet::SortedSoftly() { Collection()->SortedSoftly(); }
void TZtDataDataSet::FillAllIDToParam(TZtParameter* param) { Collection()->FillAllIDToParam(param); }
void TZtDataDataSet::BeginGroupUpdate() { Collection()->BeginGroupUpdate(); }

void TZtDataDataSet::EndGroupUpdate() {
  Collection()->EndGroupUpdate();
  ResyncIfActive(Grouped());
}

// Looks at data fields only; a calculated field with the same prefix is handled like other
// calculated fields.
bool TZtDataDataSet::IsFakeField(const vcl::TField* field) const {
  return field->FieldKind() == vcl::fkData && IsFakeFieldName(field->FieldName());
}

// --- field definitions and fields --------------------------------------------------------------

void TZtDataDataSet::InternalInitFieldDefs() {
  TZtDataSetProfilerScope scope(this, u"InternalInitFieldDefs");
  FieldDefs()->Clear();
  rtl::TStringList names;
  for (vcl::TField* field : *Fields()) {
    if (field->FieldKind() == vcl::fkData && !IsFakeField(field)) {
      names.Add(field->FieldName());
    } else if (field->FieldKind() == vcl::fkCalculated && field->Visible() &&
               std::count(field->FieldName().begin(), field->FieldName().end(), u'.') == 1) {
      names.Add(field->FieldName());
    }
  }
  IPtr<IZtFieldsStructure> structure = GetFieldsStructure(&names);
  const Integer count = structure ? structure->GetCount() : 0;
  for (Integer i = 0; i < count; ++i) {
    const TZtBusinessFieldDescRecord& desc = *structure->GetDesc(i);
    const vcl::TFieldType type = ZtDataTypeToFieldType[desc.DataType];
    const Integer size = IsFixedSizeFieldType(type) ? 0 : std::max(desc.Size, 0);
    FieldDefs()->Add(desc.Name, type, size, false);
    // Without existing fields only the definitions are needed. The rest of the loop brings
    // existing fields into line with their descriptions.
    if (Fields()->Count() == 0) continue;
    vcl::TField* field = FindField(desc.Name);
    if (!field) continue;
    if (field->Size() != size && !Active()) {
      try {
        field->SetSize(size);
      } catch (const vcl::EDatabaseError&) {
      }
    }
    if (auto* numeric = dynamic_cast<vcl::TNumericField*>(field)) {
      // A format set by the program wins, so the description's format is taken only when the field
      // has none. The same holds for the label and the duration handler below, while the alignment
      // is always overwritten.
      if (numeric->DisplayFormat().empty() && desc.DisplayFormat() != ZtDefaultDisplayFormat)
        numeric->SetDisplayFormat(desc.DisplayFormat());
    } else if (auto* dateTime = dynamic_cast<vcl::TDateTimeField*>(field)) {
      if (dateTime->DisplayFormat().empty() && desc.DisplayFormat() != ZtDefaultDisplayFormat)
        dateTime->SetDisplayFormat(desc.DisplayFormat());
    }
    field->SetAlignment(vcl::TAlignment(ZtFieldAlignmentToAlignment(desc.Alignment)));
    if (field->DisplayLabel() == field->FieldName() || field->DisplayLabel().empty())
      field->SetDisplayLabel(desc.DisplayLabel());
    if (auto* floatField = dynamic_cast<vcl::TFloatField*>(field)) {
      // A precision outside 2 to 15 is not handed to the field, which then keeps its own; the
      // format built on the next line still uses the described value.
      if (desc.Precision >= 2 && desc.Precision <= 15) floatField->SetPrecision(desc.Precision);
      if (floatField->DisplayFormat().empty()) floatField->SetDisplayFormat(ZtMakeNumberFormat(desc.Size, desc.Precision));
      if (desc.Kind.Contains(fkDurationInS) && !floatField->OnGetText)
        floatField->OnGetText = MethodOf<&TZtDataDataSet::FormatDurationText>(this);
    }
  }
  for (vcl::TField* field : *Fields()) {
    if (!IsFakeField(field)) continue;
    const Integer size = IsFixedSizeFieldType(field->DataType()) ? 0 : field->Size();
    // The structure knows nothing of the fake fields, so their definitions are derived from the
    // fields themselves; without a definition they could not be bound.
    FieldDefs()->Add(field->FieldName(), field->DataType(), size, false);
  }
  const TFormatSettings settings = ZRLFormatSettings::New();
  for (vcl::TField* field : *Fields()) {
    if (auto* dateTime = dynamic_cast<vcl::TDateTimeField*>(field)) {
      // Only date fields that were not asked for above, calculated ones for instance, fall back to
      // the short date format.
      if (names.IndexOf(field->FieldName()) < 0 && dateTime->DisplayFormat().empty())
        dateTime->SetDisplayFormat(settings.ShortDateFormat);
    } else if (auto* floatField = dynamic_cast<vcl::TFloatField*>(field)) {
      if (settings.ThousandSeparator != 0 && floatField->DisplayFormat().find(u',') == String::npos) {
        if (floatField->DisplayFormat().empty())
          floatField->SetDisplayFormat(ZtMakeNumberFormat(floatField->DisplayWidth(), floatField->Precision()));
        // A comma anywhere in a float format switches thousand separators on: "0.00" becomes
        // "0.00,". The search for an existing comma keeps the next opening from adding another.
        floatField->SetDisplayFormat(floatField->DisplayFormat() + u",");
      }
    }
  }
  // The handler runs last, so its corrections are not overwritten by this method.
  if (OnCorrectField)
    for (vcl::TField* field : *Fields()) OnCorrectField(this, field);
}

void TZtDataDataSet::PerfectFields() {
  rtl::TStringList names;
  for (vcl::TField* field : *Fields())
    if (field->FieldKind() == vcl::fkData) names.Add(field->FieldName());
  IPtr<IZtFieldsStructure> structure = GetFieldsStructure(&names);
  const Integer count = structure ? structure->GetCount() : 0;
  for (Integer i = 0; i < count; ++i) {
    const TZtBusinessFieldDescRecord& desc = *structure->GetDesc(i);
    vcl::TField* field = FieldByName(desc.Name);
    if (field->DisplayLabel() == field->FieldName()) field->SetDisplayLabel(desc.DisplayLabel());
    field->SetDisplayWidth(desc.DisplayWidth);
    // A field can be edited only when it is persistent; one from the user range is locked as well
    // when it is marked fkAutoRO. The assignment goes both ways, so it also replaces a ReadOnly
    // set earlier.
    field->SetReadOnly(!desc.Kind.Contains(fkPersistent) ||
                       (desc.Code >= ZtFirstUserFieldCode && desc.Kind.Contains(fkAutoRO)));
  }
}

void TZtDataDataSet::CreateDefaultFields() {
  if (Fields()->Count() > 0) return;
  // The order is fixed: fields are created from the definitions, and PerfectFields needs the
  // fields to exist. With fields already present nothing is touched.
  InitFieldDefs();
  CreateFields();
  PerfectFields();
}

void TZtDataDataSet::FormatDurationText(vcl::TField* sender, String& text, bool displayText) {
  // The conversion is for display only; while the field is being edited the text keeps the plain
  // number, which can be read back.
  if (!displayText) return;
  if (auto* floatField = dynamic_cast<vcl::TFloatField*>(sender))
    text = CFxDateTime::FormatDurationInS(floatField->AsFloat(), floatField->Precision(), false);
  else if (dynamic_cast<vcl::TNumericField*>(sender))
    text = CFxDateTime::FormatDurationInS(sender->AsInteger(), 0, false);
  else
    text = sender->AsString();
}

// --- opening and closing -------------------------------------------------------------------------

void TZtDataDataSet::InternalOpen() {
  TZtDataSetProfilerScope scope(this, u"InternalOpen");
  LogStep(llEnter, u"InternalOpen", u"");
  try {
    if (ComponentState().Contains(vcl::csDesigning)) RaiseDatabaseError(SZtNotAllowedInDesignMode, this, 0);
    EnsureCollection();
    // The bookmark is part of the record buffer, so its size has to be known before
    // CalcRecordLayout computes the offsets.
    InitBookmarkSize();
    InternalInitFieldDefs();
    if (HasAutoFields(*this)) {
      CreateFields();
      PerfectFields();
      auto addCalculated = [this](const String& name, vcl::TField* field) {
        try {
          field->SetFieldName(name);
          field->SetFieldKind(vcl::fkCalculated);
          field->SetDataSet(this);
        } catch (const std::exception&) {
          // A field that cannot be attached is freed and the opening continues without it.
          FreeObject(field);
        }
      };
      // The group and selection fields are added only along with automatic fields, and before
      // BindFields, so that the layout counts them among the calculated fields.
      if (!fGroupFieldName.empty() && !FindField(fGroupFieldName))
        addCalculated(fGroupFieldName, new vcl::TIntegerField(this));
      if (!fSelectFieldName.empty() && !FindField(fSelectFieldName))
        addCalculated(fSelectFieldName, new vcl::TBooleanField(this));
    }
    // Binding comes before the layout, which relies on the field numbers and on the size of the
    // calculated area that binding settles.
    BindFields(true);
    CalcRecordLayout(true);
    fFakeFields->Clear();
    rtl::TStringList names;
    for (vcl::TField* field : *Fields()) {
      if (field->FieldKind() != vcl::fkData) continue;
      if (IsFakeField(field)) {
        if (TZtParameter* param = ZtParameterFromField(field)) fFakeFields->Add(param);
      } else {
        names.Add(field->FieldName());
      }
    }
    fRow->Clear();
    // Prepares fRow as the list of parameters for the real data fields. ReadItem fills this same
    // list for each record, so it must match the fields bound above.
    GetFieldsData(&names, fRow.get());
    // Items move between the main and the deleted collection, so both have to work with the same
    // data pointer.
    fDeleted->SetDataPointer(fCollection->GetDataPointer());
    BeginGroupUpdate();
    try {
      DoOpen();
    } catch (...) {
      // The group update must be closed on failure too, or the collection would stay in its
      // updating state.
      EndGroupUpdate();
      throw;
    }
    EndGroupUpdate();
    fRecNo = -1;
    // From here on ApplyUpdates and CancelUpdates may resynchronise the records; InternalClose
    // resets this before it applies updates, when there is nothing left to show.
    fIsOpen = true;
    InternalFirst();
  } catch (...) {
    LogStep(llLeave, u"InternalOpen", u"");
    throw;
  }
  LogStep(llLeave, u"InternalOpen", u"");
}

void TZtDataDataSet::InternalClose() {
  TZtDataSetProfilerScope scope(this, u"InternalClose");
  LogStep(llEnter, u"InternalClose", u"");
  try {
    TZtCommonDataSet::InternalClose();
    if (fNavigator) fNavigator->MoveFirstBeforeClose();
    fIsOpen = false;
    DoClose();
    // Closing applies the cached updates, it does not drop them; a caller who wants them gone has
    // to use CancelUpdates before. It must precede the clearing below, because the buckets refer
    // to items of both collections.
    ApplyUpdates();
    if (fCollection) fCollection->Clear();
    fDeleted->Clear();
    fUpdates->Clear();
    CalcRecordLayout(false);
    BindFields(false);
    if (HasAutoFields(*this)) DestroyFields();
  } catch (...) {
    LogStep(llLeave, u"InternalClose", u"");
    throw;
  }
  LogStep(llLeave, u"InternalClose", u"");
}

// --- fetching ------------------------------------------------------------------------------------

void TZtDataDataSet::InitRecordBookmark(vcl::TRecordBuffer recBuf) {
  SetBookmarkFlag(recBuf, vcl::bfCurrent);
  const TBytes bookmark = Navigator()->GetBookmarkBytes();
  // A bookmark of another length would not fit its place in the buffer, so it is left out.
  if (Integer(bookmark.size()) == BookmarkSize()) SetBookmarkData(recBuf, bookmark.data());
}

vcl::TGetResult TZtDataDataSet::GetRecord(vcl::TRecordBuffer buffer, vcl::TGetMode mode, bool doCheck) {
  TZtDataSetProfilerScope scope(this, u"GetRecord");
  fFieldValueFromBusinessObjectToDatasetLastErrorText.clear();
  vcl::TGetResult result = vcl::grOK;
  try {
    IPtr<IZtDataCollectionNavigator> nav = Navigator();
    // An empty collection ends the fetch before the navigator is moved, and fRecNo stays as it is.
    if (fCollection->IsEmpty()) return vcl::grEOF;
    bool accepted = true;
    // Repeats while a record was read but rejected by the filter. With items 0, 1 and 2 and item 1
    // rejected, gmNext from item 0 passes over 1 and returns 2.
    do {
      result = vcl::grOK;
      accepted = true;
      switch (mode) {
        case vcl::gmCurrent:
          if (nav->IsBOF())
            result = vcl::grBOF;
          else if (nav->IsEOF())
            result = vcl::grEOF;
          break;
        case vcl::gmNext:
          nav->MoveNext();
          if (nav->IsEOF()) result = vcl::grEOF;
          break;
        case vcl::gmPrior: nav->MovePrevAndGetResult(result); break;
      }
      if (result == vcl::grOK) {
        try {
          TZtDataItem* item = nav->GetCurrentItem();
          if (!item) {
            result = vcl::grError;
          } else {
            // The bookmark goes in first, because ActiveItem finds the item of a buffer through
            // it. Then the data is read, the calculated fields are built on it, and the filter may
            // use both.
            InitRecordBookmark(buffer);
            ReadItem(item, buffer);
            GetCalcFields(buffer);
            accepted = FilterRecord(buffer);
          }
        } catch (const Exception& e) {
          fFieldValueFromBusinessObjectToDatasetLastErrorText = e.Message();
          result = vcl::grError;
        }
        // For gmCurrent the navigator does not move, so repeating would test the same rejected
        // record forever; the error result ends the loop.
        if (result == vcl::grOK && mode == vcl::gmCurrent && !accepted) result = vcl::grError;
      }
    } while (result == vcl::grOK && !accepted);
    UpdateRecNo(result, doCheck, fRecNo);
  } catch (const std::exception&) {
    result = vcl::grError;
  }
  return result;
}

// Turns a fetch result into the zero-based record index: -1 before the first record, the record
// count behind the last. An error leaves the index unchanged.
void TZtDataDataSet::UpdateRecNo(vcl::TGetResult result, bool doCheck, Integer& recNo) {
  switch (result) {
    case vcl::grOK: recNo = Navigator()->GetCurrent(); break;
    case vcl::grBOF: recNo = -1; break;
    case vcl::grEOF: recNo = GetRecordCount(); break;
    case vcl::grError:
      if (doCheck) RaiseDatabaseError(SZtNoRecords, this, 0);
      break;
  }
}

// --- navigation ----------------------------------------------------------------------------------

void TZtDataDataSet::InternalFirst() {
  fRecNo = -1;
  IPtr<IZtDataCollectionNavigator> nav = Navigator();
  // When OpenWithSeek has set an ID and it is found, the cursor starts there, and the ID stays set
  // as a sign of success. Clearing it on the next line tells OpenWithSeek that the search failed.
  if (!fIDForOpen.empty() && nav->InternalFirstGotoID(fRecNo, fIDForOpen)) return;
  fIDForOpen.clear();
  nav->MoveToBOF();
}

void TZtDataDataSet::InternalLast() {
  fRecNo = GetRecordCount();
  Navigator()->MoveToEOF();
}

Integer TZtDataDataSet::GetRecordCount() { return Collection()->RecordCount(); }

Integer TZtDataDataSet::GetRecNo() {
  UpdateCursorPos();
  // The index is zero-based and the answer one-based. Before the first record of a filled set the
  // answer is 1, and an empty set with index -1 gives 0.
  if (fRecNo == -1 && GetRecordCount() > 0) return 1;
  return fRecNo + 1;
}

void TZtDataDataSet::SetRecNoValue(Integer value) {
  CheckBrowseMode();
  // Numbers outside 1 to the record count are ignored without an error and without scroll events,
  // though pending changes have already been settled by the line above.
  if (value < 1 || value > GetRecordCount()) return;
  DoBeforeScroll();
  fRecNo = value - 1;
  try {
    Navigator()->SetCurrent(value - 1);
    Resync({});
  } catch (...) {
    // The before-scroll event has already gone out, so its counterpart follows on failure as well.
    DoAfterScroll();
    throw;
  }
  DoAfterScroll();
}

void TZtDataDataSet::InternalGotoBookmark(const vcl::TBookmark& bookmark) {
  // Whatever goes wrong in the navigator reaches the caller as one database error; only the code
  // of a ZtError is carried over.
  try {
    Navigator()->GotoBookmark(bookmark, fRecNo);
  } catch (const ZtError& e) {
    RaiseDatabaseError(SZtBookmarkNotFoundText, this, e.ErrorCode());
  } catch (const std::exception&) {
    RaiseDatabaseError(SZtBookmarkNotFoundText, this, 0);
  }
}

bool TZtDataDataSet::BookmarkValid(const vcl::TBookmark& bookmark) { return Collection()->Exists(bookmark); }

Integer TZtDataDataSet::CompareBookmarks(const vcl::TBookmark& bookmark1, const vcl::TBookmark& bookmark2) {
  // Two empty bookmarks are equal, and an empty one sorts behind any other. The rest is ordered by
  // item address, which tells whether two bookmarks name the same item but not which row comes
  // first.
  if (bookmark1.empty() && bookmark2.empty()) return 0;
  if (bookmark1.empty()) return 1;
  if (bookmark2.empty()) return -1;
  const auto a = reinterpret_cast<std::uintptr_t>(CFxBookmark::BookmarkToObject(bookmark1));
  const auto b = reinterpret_cast<std::uintptr_t>(CFxBookmark::BookmarkToObject(bookmark2));
  return a < b ? -1 : (a > b ? 1 : 0);
}

bool TZtDataDataSet::IsSequenced() {
  if (!Filtered()) return true;
  vcl::TDataSource* source = MasterSource();
  vcl::TDataSet* master = source ? source->DataSet() : nullptr;
  return !(master && master->OnFilterRecord());
}

bool TZtDataDataSet::GetCanModify() { return TZtCustomDataSet::GetCanModify() && !fReadOnly; }

void TZtDataDataSet::FindInSort(StringView sortValue) {
  Navigator()->FindInSort(sortValue);
  if (!IsEmpty()) {
    Resync({vcl::rmExact});
    DoAfterScroll();
  }
}

void TZtDataDataSet::SetChanged(StringView id) { Navigator()->SetChanged(id); }

void TZtDataDataSet::OpenWithSeek(StringView id, bool doResync) {
  fIDForOpen = String(id);
  try {
    Open();
    if (doResync) {
      // InternalFirst has emptied fIDForOpen if the ID was not found, so a value still present
      // means it can be positioned on; otherwise the cursor goes to the first record.
      if (!fIDForOpen.empty())
        Navigator()->SetPositionToID(fRecNo, fIDForOpen);
      else
        Navigator()->MoveFirst();
      Resync({});
    }
  } catch (...) {
    // The ID counts for this opening only. Left set, it would send every later First to that
    // record instead of the beginning.
    fIDForOpen.clear();
    throw;
  }
  fIDForOpen.clear();
}

// --- field data --------------------------------------------------------------------------------------

bool TZtDataDataSet::GetActiveRecBuf(vcl::TRecordBuffer& recBuf) {
  // While the fake-field handlers run, all field access goes to the record being read or written,
  // whatever the state says. The pointer is set only by AfterReadItem and AfterWriteItem and reset
  // on every way out.
  if (fFakeFieldsBuffer) {
    recBuf = fFakeFieldsBuffer;
    return true;
  }
  return TZtCustomDataSet::GetActiveRecBuf(recBuf);
}

bool TZtDataDataSet::GetFieldData(const vcl::TField* field, void* buffer) {
  const bool result = TZtCustomDataSet::GetFieldData(field, buffer);
  if (!result) return false;
  const vcl::TDataSetState state = State();
  if (state == vcl::dsInsert || state == vcl::dsCalcFields || state == vcl::dsFilter || fFakeFieldsBuffer)
    return true;
  // When browsing or editing, a set that is at its beginning and its end at once is empty, so a
  // buffer that exists still has no value to show. The states let through above work on a record
  // that need not be among the fetched ones.
  return !(Bof() && Eof());
}

void TZtDataDataSet::LoadFieldData(const vcl::TField* field, void* fieldBuf) {
  TZtCustomDataSet::LoadFieldData(field, fieldBuf);
  if (!DirectFieldReading()) return;
  const bool editing = vcl::dsEditModes.Contains(State());
  // While editing, the record being edited keeps the values typed into its buffer. Only when
  // another row is the active one for the moment, as when a grid paints its rows, is the value
  // taken from the item.
  if (editing && !(CurrentRecord() != -1 && CurrentRecord() != ActiveRecord())) return;
  TZtDataItem* item = ActiveItem();
  if (!item) return;
  ZT_ASSERT(!field->IsBlob());
  TDataSetOwnedParams params(new TZtParameters());
  // The list holds a single parameter of the field's type, so the item is asked for just this
  // field.
  params->NewFromDataType(ZtFieldTypeToDataType[field->DataType()], field->FieldName());
  item->GetFieldValues(params.get());
  for (Integer i = 0; i < params->Count(); ++i) {
    TZtParameter* member = params->GetParam(i);
    if (member->Name() == field->FieldName())
      ZtCopyParameterToFieldData(member, const_cast<vcl::TField*>(field), fieldBuf);
  }
}

// --- the current and the active item ------------------------------------------------------------

TZtDataItem* TZtDataDataSet::CurrentItem() {
  const vcl::TDataSetState state = State();
  // A record being inserted has no item yet. fAfterInsertCalcFields covers the calculation right
  // after an insert, when the state is dsCalcFields and would not show it.
  if (state == vcl::dsInactive || state == vcl::dsInsert || fAfterInsertCalcFields) return nullptr;
  IPtr<IZtDataCollectionNavigator> nav = Navigator();
  if (nav->IsEmpty()) return nullptr;
  UpdateCursorPos();
  // When the navigator is not on a record, the records are fetched again to bring it back. This is
  // left out during calculation, which itself runs inside a fetch.
  if (state != vcl::dsCalcFields && nav->GetStatus() != nsBrowse && !IsEmpty()) Resync({});
  return nav->GetCurrentItem();
}

namespace {
// The item a record buffer's bookmark names, when `collection` holds it.
TZtDataItem* ItemOfBookmark(IZtCustomDataCollection* collection, const TBytes& bookmark) {
  // The bookmark may name an item that has since been removed, so membership is tested before the
  // item is asked for.
  if (!collection || !collection->Exists(bookmark)) return nullptr;
  TZtDataItem* item = nullptr;
  collection->GetDataItemByBookmark(bookmark, item);
  return item;
}
}  // namespace

// Goes by the bookmark in the active record buffer, not by the navigator, so it neither moves the
// cursor nor depends on it. A row deleted under cached updates is still found, in fDeleted.
TZtDataItem* TZtDataDataSet::ActiveItem() {
  if (Navigator()->IsEmpty()) return nullptr;
  vcl::TRecordBuffer recBuf;
  if (!GetActiveRecBuf(recBuf)) return nullptr;
  TBytes bookmark(static_cast<size_t>(BookmarkSize()));
  GetBookmarkData(recBuf, bookmark.data());
  if (TZtDataItem* item = ItemOfBookmark(fCollection.get(), bookmark)) return item;
  return ItemOfBookmark(fDeleted.get(), bookmark);
}

TZtDataItem* TZtDataDataSet::DataBookmark() {
  if (!BookmarkAvailable()) return nullptr;
  const TBytes bookmark = GetBookmark();
  if (TZtDataItem* item = ItemOfBookmark(Collection().get(), bookmark)) return item;
  return ItemOfBookmark(fDeleted.get(), bookmark);
}

void TZtDataDataSet::SetDataBookmark(TZtDataItem* item) {
  if (item) GotoBookmark(item->AsDataBookmark());
}

// --- seeking and locating -------------------------------------------------------------------------

bool TZtDataDataSet::Seek(StringView key, TZtSeekFlags flags) {
  TZtDataSetProfilerScope scope(this, u"Seek");
  TBytes bookmark = GetBookmark();
  const bool found = Collection()->Seek(key, flags, bookmark);
  // The collection gets the present bookmark and may replace it. The cursor follows in either
  // case, so after a failed search it stands wherever the collection left the bookmark.
  GotoBookmark(bookmark);
  return found;
}

bool TZtDataDataSet::SeekID(StringView id) {
  TZtDataSetProfilerScope scope(this, u"SeekID");
  IPtr<IZtCustomDataCollection> collection = Collection();
  // In this case the sort key is searched for the ID; otherwise the collection looks the ID up
  // itself. Only that second way is sure to leave the cursor alone when nothing is found.
  if (IsSequenced() && collection->GetSorted() && collection->GetOrder() == 0) return Seek(id, {});
  if (ZtOIDIsUnset(id)) return false;
  TBytes bookmark = GetBookmark();
  if (!collection->SeekID(id, bookmark)) return false;
  GotoBookmark(bookmark);
  return true;
}

bool TZtDataDataSet::FieldMatches(vcl::TField* field, const Variant& value, vcl::TLocateOptions options) {
  if (field->DataType() == vcl::ftWideString) {
    if (value.IsNull()) return field->IsNull();
    const String text = value.AsString();
    String fieldText = field->AsString();
    // For a partial key the field's text is cut to the key's length: "Anderson" against "And" is
    // compared as "And" and matches. A text shorter than the key stays whole and so differs.
    if (options.Contains(vcl::loPartialKey) && fieldText.size() > text.size()) fieldText.resize(text.size());
    return options.Contains(vcl::loCaseInsensitive) ? AnsiCompareText(fieldText, text) == 0
                                                   : AnsiCompareStr(fieldText, text) == 0;
  }
  // The locate options apply to text only; other types have to be equal to the key.
  return field->AsVariant() == value;
}

bool TZtDataDataSet::RecordMatches(const std::vector<vcl::TField*>& fields, const Variant& keyValues,
                                   vcl::TLocateOptions options) {
  // A single field takes the key value itself, several take an array with one value per field. Too
  // few values match nothing, and surplus ones are ignored.
  if (fields.size() == 1) return FieldMatches(fields[0], keyValues, options);
  std::span<const Variant> values = keyValues.ArrayView();
  if (values.size() < fields.size()) return false;
  for (size_t i = 0; i < fields.size(); ++i)
    if (!FieldMatches(fields[i], values[i], options)) return false;
  return true;
}

bool TZtDataDataSet::Locate(StringView keyFields, const Variant& keyValues, vcl::TLocateOptions options) {
  CheckBrowseMode();
  if (IsEmpty()) return false;
  const std::vector<vcl::TField*> fields = GetFieldList(keyFields);
  if (fields.empty()) return false;
  // The shortcut applies to the field name "ID" in exactly this spelling. When it finds nothing,
  // the search still goes on through the records.
  if (fields.size() == 1 && keyFields == u"ID" && SeekID(keyValues.AsString())) return true;
  // The current record is tested before moving, so a match there costs no scroll; the scan
  // afterwards starts at the first record and not behind the current one.
  if (RecordMatches(fields, keyValues, options)) return true;
  bool found = false;
  DisableControls();
  try {
    const TBytes saved = GetBookmark();
    First();
    while (!Eof()) {
      if (RecordMatches(fields, keyValues, options)) {
        found = true;
        break;
      }
      Next();
    }
    // A failed search returns to the starting record, provided that record still exists.
    if (!found && !saved.empty() && BookmarkValid(saved)) GotoBookmark(saved);
  } catch (...) {
    EnableControls();
    throw;
  }
  EnableControls();
  return found;
}

// --- calculated group and selection fields ----------------------------------------------------------

void TZtDataDataSet::DoOnCalcFields() {
  TZtDataSetProfilerScope scope(this, u"DoOnCalcFields2");
  if (!fGroupFieldName.empty() && Collection()->GetGrouped()) {
    vcl::TField* field = FieldByName(fGroupFieldName);
    // Only calculated fields are filled; a data field of the same name keeps the value from the
    // item. The navigator's current item is used because a fetch stands on the record being
    // calculated.
    if (field->Calculated())
      if (TZtDataItem* item = Navigator()->GetCurrentItem()) field->SetAsInteger(item->GroupID());
  }
  if (!fSelectFieldName.empty()) {
    vcl::TField* field = FieldByName(fSelectFieldName);
    if (field->Calculated())
      if (TZtDataItem* item = Navigator()->GetCurrentItem()) field->SetAsBoolean(item->Selected());
  }
  // The inherited step runs last, so the program's own calculation can already read the group
  // number and the selection.
  TZtCustomDataSet::DoOnCalcFields();
}

// --- notify events ----------------------------------------------------------------------------------

void TZtDataDataSet::InvokeHandlers(TZtDataSetNotifyEventType type) { fEventHandlers->Invoke(type, this); }

void TZtDataDataSet::AddEvent(IZtDataSetNotifyEventHandler* event) { fEventHandlers->Add(event); }
void TZtDataDataSet::RemoveEvent(IZtDataSetNotifyEventHandler* event) { fEventHandlers->Remove(event); }

// The registered handlers enclose the inherited events: they run first in the steps before an
// operation and last in those after it. A handler that raises in a before step thus stops the
// inherited event as well.
#define ZT_BEFORE_STEP(Name, Type) \
  void TZtDataDataSet::Name() {    \
    InvokeHandlers(Type);          \
    TZtCustomDataSet::Name();      \
  }
#define ZT_AFTER_STEP(Name, Type) \
  void TZtDataDataSet::Name() {   \
    TZtCustomDataSet::Name();     \
    InvokeHandlers(Type);         \
  }
ZT_BEFORE_STEP(DoBeforeOpen, neBeforeOpen)
ZT_BEFORE_STEP(DoBeforeClose, neBeforeClose)
ZT_BEFORE_STEP(DoBeforeInsert, neBeforeInsert)
ZT_BEFORE_STEP(DoBeforeEdit, neBeforeEdit)
ZT_BEFORE_STEP(DoBeforePost, neBeforePost)
ZT_BEFORE_STEP(DoBeforeCancel, neBeforeCancel)
ZT_BEFORE_STEP(DoBeforeDelete, neBeforeDelete)
ZT_BEFORE_STEP(DoBeforeScroll, neBeforeScroll)
ZT_AFTER_STEP(DoAfterOpen, neAfterOpen)
ZT_AFTER_STEP(DoAfterClose, neAfterClose)
ZT_AFTER_STEP(DoAfterEdit, neAfterEdit)
ZT_AFTER_STEP(DoAfterPost, neAfterPost)
ZT_AFTER_STEP(DoAfterCancel, neAfterCancel)
ZT_AFTER_STEP(DoAfterDelete, neAfterDelete)
ZT_AFTER_STEP(DoAfterScroll, neAfterScroll)
#undef ZT_BEFORE_STEP
#undef ZT_AFTER_STEP

void TZtDataDataSet::DoAfterInsert() {
  const bool saved = fAfterInsertCalcFields;
  // Makes CurrentItem answer null during this calculation, since the inserted record has no item
  // yet and the navigator still stands on another one. The former value is restored for nested
  // inserts.
  fAfterInsertCalcFields = true;
  try {
    GetCalcFields(ActiveBuffer());
  } catch (...) {
    fAfterInsertCalcFields = saved;
    throw;
  }
  fAfterInsertCalcFields = saved;
  TZtCustomDataSet::DoAfterInsert();
  InvokeHandlers(neAfterInsert);
}

// --- linked data sets -------------------------------------------------------------------------------

void TZtDataDataSet::AddLinkedDataset(TZtDataDataSet* dataSet) {
  if (dataSet) fLinkedDatasetList.push_back(dataSet);
}

void TZtDataDataSet::RemoveLinkedDataset(TZtDataDataSet* dataSet) {
  // Removes one entry per call. AddLinkedDataset doesn't look for duplicates, so a data set linked
  // twice is notified twice and has to be removed twice.
  auto it = std::find(fLinkedDatasetList.begin(), fLinkedDatasetList.end(), dataSet);
  if (it != fLinkedDatasetList.end()) fLinkedDatasetList.erase(it);
}

void TZtDataDataSet::NotifyLinkedDatasets(Integer code) {
  // Works on a copy, because a notified data set may add or remove links and so change the list
  // during the loop.
  const std::vector<TZtDataDataSet*> linked = fLinkedDatasetList;
  for (TZtDataDataSet* dataSet : linked) dataSet->LinkedDatasetNotification(this, code);
}

void TZtDataDataSet::AssignLinks(TZtDataDataSet* source) {
  // The links are moved, not shared: they are appended to those already here, and the source ends
  // up with none.
  for (TZtDataDataSet* dataSet : source->fLinkedDatasetList) fLinkedDatasetList.push_back(dataSet);
  source->fLinkedDatasetList.clear();
}

// --- controls and grids -------------------------------------------------------------------------------

bool TZtDataDataSet::IsValidChar(StringView fieldName, Char key) {
  // Every case without a rule lets the key through: no field name, a fake or calculated field, a
  // field not described exactly once, or a blank pattern. Only a described pattern can refuse a
  // character.
  if (ZRLString::IsBlank(fieldName) || IsFakeFieldName(fieldName)) return true;
  vcl::TField* field = Fields()->FieldByName(fieldName);
  if (field->FieldKind() == vcl::fkCalculated) return true;
  rtl::TStringList names;
  names.Add(String(fieldName));
  IPtr<IZtFieldsStructure> structure = GetFieldsStructure(&names);
  if (!structure || structure->GetCount() != 1) return true;
  const String validChars = structure->GetDesc(0)->ValidChars;
  if (ZRLString::IsBlank(validChars)) return true;
  return ZRLRegEx::Match(String(1, key), validChars);
}

IPtr<IZtHashSet<TBytes>> TZtDataDataSet::GetInvalidBookmarks(vcl::TBookmarkList* bookmarks) {
  IPtr<IZtCustomDataCollection> collection = Collection();
  // Collecting the existing bookmarks in a hash set first avoids a walk through the collection for
  // each selected one.
  IPtr<IZtHashSet<TBytes>> present = CFxHashSetFactory<TBytes>::New(collection->GetCount());
  for (Integer i = 0; i < collection->GetCount(); ++i) present->Add(collection->GetItem(i)->AsDataBookmark());
  IPtr<IZtHashSet<TBytes>> invalid = CFxHashSetFactory<TBytes>::New(0);
  for (const TBytes& bookmark : *bookmarks)
    if (!present->Contains(bookmark)) invalid->Add(bookmark);
  return invalid;
}

IPtr<IZtList<TBytes>> TZtDataDataSet::SortBookmarkList(vcl::TBookmarkList* bookmarks) {
  IPtr<IZtList<TBytes>> result = CFxCollectionsFactory<TBytes>::NewList();
  DisableControls();
  try {
    const TBytes saved = GetBookmark();
    First();
    // The order comes from walking the records and asking for each whether it is selected.
    // Selected bookmarks the walk doesn't meet, filtered rows for instance, are missing from the
    // result.
    while (!Eof()) {
      const TBytes bookmark = GetBookmark();
      if (bookmarks->Find(bookmark)) result->Add(bookmark);
      Next();
    }
    GotoBookmark(saved);
  } catch (...) {
    EnableControls();
    throw;
  }
  EnableControls();
  return result;
}

bool TZtDataDataSet::FocusControl(StringView fieldName) {
  bool focused = false;
  try {
    const String name(fieldName);
    // The program's handler is asked first and can settle the matter by setting `focused`. Then
    // comes the field's own control, and OnFocusControl is asked only when no such field exists.
    if (OnBeforeFocusControl) {
      OnBeforeFocusControl(this, name, focused);
      if (focused && ZtHighlightErrorControls()) ZtHighlightActiveControl();
    }
    if (!focused) {
      if (vcl::TField* field = FindField(name)) {
        field->FocusControl();
        focused = true;
        if (ZtHighlightErrorControls()) ZtHighlightActiveControl();
      } else if (OnFocusControl) {
        OnFocusControl(this, name, focused);
      }
    }
  } catch (...) {
  }
  return focused;
}

TObject* TZtDataDataSet::GetParentForm() {
  TObject* form = TZtCustomDataSet::GetParentForm();
  // An assigned handler has the last word, even when it answers null.
  if (OnParentForm) form = OnParentForm();
  return form;
}

// --- the items' operations ------------------------------------------------------------------------------

String TZtDataDataSet::GetSoftValidateQuestion() { return SZtSoftValidateQuestion; }

void TZtDataDataSet::RefreshItem(TZtDataItem* item) {
  if (fOptions.Contains(doNoRefresh) || !item) return;
  item->Refresh();
}

void TZtDataDataSet::SaveItem(TZtDataItem* item) {
  // With doNoSave the item keeps its new values in memory and posting still counts as successful.
  if (!fOptions.Contains(doNoSave)) item->Save();
}

void TZtDataDataSet::DeleteItem(TZtDataItem* item) { DoDeleteItem(item); }

void TZtDataDataSet::DoDeleteItem(TZtDataItem* item) {
  if (!fOptions.Contains(doNoDelete)) item->Delete();
}

String TZtDataDataSet::GetItemDisplayName(TZtDataItem* item) {
  String name = item ? item->GetDisplayName() : String();
  // The name serves as the caption of the messages below, so a missing or blank one is replaced by
  // the application's title.
  if (ZRLString::IsBlank(name)) name = ZtApplicationTitle();
  return name;
}

void TZtDataDataSet::SoftValidateAbort() {
  if (OnSoftValidateAbort) OnSoftValidateAbort(this);
  // Abort raises a silent exception, so control does not return to the caller; ValidateItem relies
  // on this to stop the post.
  Abort();
}

void TZtDataDataSet::AppendWithCarry() { Append(); }

void TZtDataDataSet::ReadItem(TZtDataItem* item, vcl::TRecordBuffer recBuf) {
  // fRow is one list reused for every record read or written, so its values hold only until the
  // next read or write. No change events are wanted while loading, hence the final false.
  item->GetFieldValues(fRow.get());
  RowToBuffer(fRow.get(), recBuf, true, false);
  AfterReadItem(recBuf);
}

void TZtDataDataSet::AfterReadItem(vcl::TRecordBuffer recBuf) {
  if (fFakeFields->Count() == 0 || !OnGetFakeFields) return;
  // The handler may read other fields of this record to work out its values; the pointer directs
  // those reads to the buffer being filled instead of the active one.
  fFakeFieldsBuffer = recBuf;
  try {
    OnGetFakeFields(this, fFakeFields.get());
    RowToBuffer(fFakeFields.get(), recBuf, true, false);
  } catch (...) {
    fFakeFieldsBuffer = nullptr;
    throw;
  }
  fFakeFieldsBuffer = nullptr;
}

void TZtDataDataSet::CollectFieldParams(TZtParameters* params, vcl::TField* field, bool fromFake) {
  params->Clear();
  TZtParameters* source = fromFake ? fFakeFields.get() : fRow.get();
  auto collect = [&](vcl::TField* f) {
    // Read-only and calculated fields are left out, so the item never receives a value the user
    // could not have entered. The others are cloned, which keeps the source list complete for the
    // next record.
    if (f->FieldKind() != vcl::fkData || f->ReadOnly()) return;
    if (TZtParameter* param = source->ParamByName(f->FieldName())) params->Add(param->Clone());
  };
  if (field)
    collect(field);
  else
    for (vcl::TField* f : *Fields()) collect(f);
}

void TZtDataDataSet::WriteItem(TZtDataItem* item, vcl::TRecordBuffer recBuf) {
  // With this option neither the item nor the fake-field handler receives anything.
  if (fOptions.Contains(doNoUpdate)) return;
  BufferToRow(fRow.get(), recBuf, true);
  {
    TDataSetOwnedParams params(new TZtParameters());
    CollectFieldParams(params.get(), nullptr, false);
    if (params->Count() > 0) {
      try {
        item->SetFieldValues(params.get());
      } catch (const ZtError& e) {
        // One error code is expected here: it is shown as a warning and ends in a silent abort.
        // All others go on to the caller, InternalPost for example, which decides how they are
        // reported.
        if (e.ErrorCode() != ZtErrFieldCannotBeChanged) throw;
        ZtNotifyMessage(SZtWarningCaption, SZtFieldValuesRefused, mdWarning, GetParentForm(), false, 0);
        Abort();
      }
    }
  }
  AfterWriteItem(recBuf, nullptr);
}

void TZtDataDataSet::AfterWriteItem(vcl::TRecordBuffer recBuf, vcl::TField* field) {
  if (fFakeFields->Count() == 0 || !OnSetFakeFields) return;
  TDataSetOwnedParams params(new TZtParameters());
  CollectFieldParams(params.get(), field, true);
  if (params->Count() == 0) return;
  fFakeFieldsBuffer = recBuf;
  try {
    // The list holds only the writable fake fields, or the one asked for, so just those are filled
    // from the buffer and handed to the handler.
    BufferToRow(params.get(), recBuf, true);
    OnSetFakeFields(this, params.get());
  } catch (...) {
    fFakeFieldsBuffer = nullptr;
    throw;
  }
  fFakeFieldsBuffer = nullptr;
}

void TZtDataDataSet::ValidateItem(TZtDataItem* item) {
  if (fOptions.Contains(doNoValidate)) return;
  String msg;
  bool canSave = true;
  const String fieldName = item->Validate(msg, canSave);
  // First outcome: the item forbids saving. The message is shown, the field it named gets the
  // focus, and the abort keeps the record in its edit state.
  if (!canSave) {
    if (msg.empty()) msg = SZtValidationFailed;
    ZtNotifyMessage(GetItemDisplayName(item), msg, mdWarning, GetParentForm(), false, 0);
    FocusControl(fieldName);
    Abort();
  }
  // An empty field name means there was no complaint. With a name and canSave still true it is
  // only a doubt, put to the user below unless the option silences it.
  if (fieldName.empty() || fOptions.Contains(doNoSoftValidate)) return;
  bool perform = true;
  if (OnValidate) {
    OnValidate(this, msg, perform);
  } else {
    // Only the answer 6 lets the post go on; any other, a closed dialog included, leads to the
    // abort below.
    perform = ZtMessageDialog(GetItemDisplayName(item), msg + kDataSetLineBreak + GetSoftValidateQuestion(), mdConfirm,
                              mdbYesNo, 0, {}, GetParentForm(), false, 0) == 6;
  }
  if (!perform) {
    FocusControl(fieldName);
    SoftValidateAbort();
  }
}

void TZtDataDataSet::ValidateItemDelete(TZtDataItem* item) {
  if (fOptions.Contains(doNoValidateDelete)) return;
  String msg;
  bool canDelete = true;
  if (item->ValidateDelete(msg, canDelete)) return;
  if (fOptions.Contains(doNoSoftDelete)) return;
  // The item has doubts but permits the deletion, so the decision lies with the handler or,
  // without one, with the user.
  if (canDelete) {
    bool perform = true;
    if (OnValidateDelete) {
      OnValidateDelete(this, msg, perform);
    } else {
      perform = ZtMessageDialog(GetItemDisplayName(item), msg + kDataSetLineBreak + SZtSoftDeleteQuestion, mdConfirm,
                                mdbYesNo, 0, {}, GetParentForm(), false, 0) == 6;
    }
    if (!perform) Abort();
    return;
  }
  // The item refuses its deletion: with a question handler assigned, its
  // answer decides, and a row it does not let go stays.
  if (OnValidateDelete) {
    bool perform = true;
    OnValidateDelete(this, msg, perform);
    if (!perform) Abort();
    return;
  }
  const String text = msg + kDataSetLineBreak + SZtCannotDeleteRecord;
  bool show = true;
  // The handler may show the text in its own way and switch this message off; the deletion is
  // aborted either way.
  if (OnItemValidateCannotDeleteMessage) OnItemValidateCannotDeleteMessage(this, text, show);
  if (show) ZtNotifyMessage(GetItemDisplayName(item), text, mdWarning, GetParentForm(), false, 0);
  Abort();
}

void TZtDataDataSet::ApplyItem(TZtDataItem* item, TZtDataUpdateOperation operation) {
  if (fOptions.Contains(doAutoSelectOnPost)) item->SetSelected(true);
  if (fCachedUpdates) {
    CacheUpdate(item, operation);
    return;
  }
  if (operation == uoDelete) {
    // The deletion itself comes before the removal from the collection, so that a failure leaves
    // the row where it was.
    DeleteItem(item);
    Collection()->Remove(item);
  } else {
    SaveItem(item);
  }
}

void TZtDataDataSet::CacheUpdate(TZtDataItem* item, TZtDataUpdateOperation operation) {
  // There is at most one bucket per item; later changes are merged into its set of operations.
  TZtDataUpdateBucket* bucket = fUpdates->BucketOf(item);
  const TZtDataUpdateOperations old = bucket ? bucket->State() : TZtDataUpdateOperations();
  if (operation == uoDelete) {
    if (bucket) fUpdates->Remove(bucket);
    // An item added and deleted within the same batch was never saved, so it disappears without
    // leaving a bucket.
    if (old.Contains(uoNew)) {
      DiscardItem(item);
      Collection()->Remove(item);
      return;
    }
    // The item leaves the visible rows but has to stay alive until Apply or Cancel, so it is
    // parked in the deleted collection.
    item->SetCollection(fDeleted.get());
    auto* added = ZtCreateBucket<TZtDataUpdateBucket>({TZtVarRec::OfObject(item)});
    TZtDataUpdateOperations state = old;
    // The earlier operations are kept beside the deletion: an edited and then deleted item has
    // uoUpdate and uoDelete, and Apply, which tests for uoDelete first, deletes it without saving.
    state.Include(uoDelete);
    added->SetState(state);
    fUpdates->Add(added);
    return;
  }
  if (!bucket) {
    bucket = ZtCreateBucket<TZtDataUpdateBucket>({TZtVarRec::OfObject(item)});
    fUpdates->Add(bucket);
  }
  TZtDataUpdateOperations state = bucket->State();
  // Editing an item that is still new gives uoNew and uoUpdate in one bucket, so it is saved once
  // and a cancel still treats it as new.
  state.Include(operation);
  bucket->SetState(state);
}

void TZtDataDataSet::ApplyUpdates() {
  while (fUpdates->Count() > 0) static_cast<TZtDataUpdateBucket*>(fUpdates->GetBucket(0))->Apply();
  // The loop ends because each bucket removes itself when done; if one raises, it and those behind
  // it stay for a later call. The records are fetched again only while open, since InternalClose
  // calls this as well.
  if (fIsOpen) {
    UpdateCursorPos();
    Resync({});
  }
}

void TZtDataDataSet::CancelUpdates() {
  while (fUpdates->Count() > 0) static_cast<TZtDataUpdateBucket*>(fUpdates->GetBucket(0))->Cancel();
  if (fIsOpen) {
    UpdateCursorPos();
    Resync({});
  }
}

void TZtDataDataSet::DropNewItem(TZtDataItem* item, bool atEnd) {
  DiscardItem(item);
  // An item that reached the collection is taken out there; one that belongs to no collection has
  // no other owner and is freed here. An item held by some other collection is left to it.
  if (Collection()->IndexOf(item) >= 0)
    Collection()->Remove(item);
  else if (!item->Collection())
    FreeObject(item);
  if (atEnd) Navigator()->MoveToNavigatorCountIncOne();
}

void TZtDataDataSet::RaisePostError(const Exception& e) {
  // Wraps any error as a database error, the kind that callers of a post expect. It does not
  // return, which ValidateNow depends on for having no value to give after the call.
  String message = e.Message();
  if (fInteractiveErrorMessages) message += String(kDataSetLineBreak) + SZtCannotSaveRecord;
  RaiseDatabaseError(message, nullptr, 0);
}

void TZtDataDataSet::InternalPost() {
  const vcl::TDataSetState state = State();
  if (!vcl::dsEditModes.Contains(state)) return;
  TZtDataItem* item = nullptr;
  bool atEnd = false;
  const bool isNew = state != vcl::dsEdit;
  try {
    TZtDataUpdateOperation operation;
    if (!isNew) {
      item = CurrentItem();
      operation = uoUpdate;
    } else {
      item = NewDataItem();
      operation = uoNew;
      // The end position has to be read before the item is added, because adding changes what the
      // navigator stands on. The failure path needs the same value to undo the step.
      atEnd = Navigator()->IsEOF();
      AddItem(item, atEnd);
      // The navigator is put on the new item, so that the record buffers are rebuilt around it
      // once the post has succeeded.
      Navigator()->SetBookmarkBytes(ItemToBookmark(item));
    }
    if (!item) RaiseDatabaseError(SZtNoRecords, this, 0);
    // Values go into the item first, since the item validates its own contents. Saving or caching
    // follows only when the validation did not abort.
    WriteItem(item, ActiveBuffer());
    ValidateItem(item);
    ApplyItem(item, operation);
  } catch (const Exception& e) {
    // A new item that could not be posted is withdrawn, so a second try starts with a fresh one
    // instead of leaving two rows.
    if (isNew && item) DropNewItem(item, atEnd);
    // Silent aborts, database errors and known errors already have the right form and pass
    // unchanged; the rest get the text and type made by RaisePostError.
    if (dynamic_cast<const EAbort*>(&e) || dynamic_cast<const vcl::EDatabaseError*>(&e)) throw;
    if (auto* error = dynamic_cast<const ZtError*>(&e); error && error->Known()) throw;
    RaisePostError(e);
  }
  Collection()->PostFinished(item);
}

void TZtDataDataSet::InternalAddRecord(vcl::TRecordBuffer buffer, bool append) {
  TZtDataItem* item = NewDataItem();
  try {
    AddItem(item, append);
    // Records added this way are saved without ValidateItem. The flag set by the two methods below
    // even leaves out the copying of the field values, so the item keeps what NewDataItem gave it.
    if (!fAppendRecordWithoutData) WriteItem(item, buffer);
    ApplyItem(item, uoNew);
  } catch (...) {
    DropNewItem(item, false);
    throw;
  }
}

void TZtDataDataSet::AppendRecordWithoutData() {
  fAppendRecordWithoutData = true;
  try {
    AppendRecord({});
  } catch (...) {
    // The flag must not outlive the call, or later records would be added without their values
    // too.
    fAppendRecordWithoutData = false;
    throw;
  }
  fAppendRecordWithoutData = false;
}

void TZtDataDataSet::InsertRecordWithoutData() {
  fAppendRecordWithoutData = true;
  try {
    // An empty set has no record to insert before, so the first one is appended.
    if (GetRecordCount() == 0)
      AppendRecord({});
    else
      InsertRecord({});
  } catch (...) {
    fAppendRecordWithoutData = false;
    throw;
  }
  fAppendRecordWithoutData = false;
}

void TZtDataDataSet::InternalDelete() {
  TZtDataSetProfilerScope scope(this, u"InternalDelete");
  TZtDataItem* item = CurrentItem();
  if (!item) RaiseDatabaseError(SZtNoRecords, this, 0);
  ValidateItemDelete(item);
  ApplyItem(item, uoDelete);
  // When the last row is deleted the index points behind the end: with 5 rows and index 4 the
  // count drops to 4 and the index to 3. Deleting the only row gives -1.
  if (fRecNo >= GetRecordCount()) --fRecNo;
}

bool TZtDataDataSet::ValidateNow() {
  if (!vcl::dsEditModes.Contains(State())) rtl::AssertFailed({}, __FILE__, __LINE__);
  try {
    if (State() == vcl::dsEdit) {
      TZtDataItem* item = CurrentItem();
      // For an existing record the values really go into the item, as in a post, but nothing is
      // saved.
      WriteItem(item, ActiveBuffer());
      ValidateItem(item);
    } else {
      // A record being inserted is tried out on a temporary item, added like in InternalPost so
      // that validation finds the same surroundings, and withdrawn again whatever the outcome.
      TZtDataItem* item = NewDataItem();
      const bool atEnd = Navigator()->IsEOF();
      try {
        AddItem(item, atEnd);
        Navigator()->SetBookmarkBytes(ItemToBookmark(item));
        WriteItem(item, ActiveBuffer());
        ValidateItem(item);
      } catch (...) {
        DropNewItem(item, atEnd);
        throw;
      }
      DropNewItem(item, atEnd);
    }
    return true;
  } catch (const EAbort&) {
    // The validation has already shown its message by the time it aborts, so the refusal is
    // reported as a plain false.
    return false;
  } catch (const vcl::EDatabaseError& e) {
    RaisePostError(e);
  }
}

// =============================================================================
// [SECTION] ZtPostPendingChanges

void ZtPostPendingChanges(vcl::TDataSet* dataSet, TObject*, void*, bool noSoftValidate) {
  ZT_ASSERT(dataSet != nullptr);
  if (!vcl::dsEditModes.Contains(dataSet->State())) return;
  auto* dataDataSet = noSoftValidate ? dynamic_cast<TZtDataDataSet*>(dataSet) : nullptr;
  bool added = false;
  // The option is added only if it is missing, and `added` remembers that, so an option the
  // program set itself survives the restore.
  if (dataDataSet && !dataDataSet->Options().Contains(doNoSoftValidate)) {
    TZtDataDataSetOptions options = dataDataSet->Options();
    options.Include(doNoSoftValidate);
    dataDataSet->SetOptions(options);
    added = true;
  }
  auto restore = [&] {
    if (!added) return;
    // The options are read anew, so that changes made by handlers during the post are kept and
    // only the added one is taken out.
    TZtDataDataSetOptions options = dataDataSet->Options();
    options.Exclude(doNoSoftValidate);
    dataDataSet->SetOptions(options);
  };
  try {
    dataSet->Post();
  } catch (...) {
    // A failed post leaves the record in its edit state for another try, which must ask its
    // questions again as usual.
    restore();
    throw;
  }
  restore();
}

}  // namespace zt
