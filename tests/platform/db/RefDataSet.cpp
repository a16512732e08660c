/*
 * Keeps a table in memory by copying between a vector of owned records and the raw record buffers
 * of TDataSet. Opening lays out the buffer and fills the field offset table on which reading,
 * writing and posting rely. Fetching moves fRecordPos, applies the filter and copies a record out,
 * while posting copies the active buffer back. Blob values travel beside the buffers in
 * fBufferBlobs, keyed by buffer address. fById turns a bookmark into a position, so inserting and
 * deleting must keep it and the stored indexes in step with fRecords.
 */
#include "platform/db/RefDataSet.h"

#include <algorithm>
#include <cstring>

#include "platform/db/DbConsts.h"
#include "platform/rtl/RtlClasses.h"

namespace vcltest {

// A stream over one blob slot of a record buffer.
class TRefDataSet::TBlobStream : public rtl::TStream {
 public:
  // The stream writes straight through a raw pointer into the buffer's blob slot, so it must not
  // outlive that buffer or the data set. With a null blob it reads as empty and ignores writes.
  TBlobStream(TRefDataSet* dataSet, TField* field, TBytes* blob, bool writable)
      : fDataSet(dataSet), fField(field), fBlob(blob), fWritable(writable) {}

  // Reports the change once, when the stream is destroyed, however many writes it received. An
  // exception must not leave a destructor, hence the catch-all.
  ~TBlobStream() override {
    if (!fModified) return;
    try {
      if (auto* blobField = dynamic_cast<TBlobField*>(fField)) blobField->SetModified(true);
      const TDataSetState state = fDataSet->State();
      if (state != dsCalcFields && state != dsFilter && state != dsNewValue)
        fDataSet->DataEvent(deFieldChange, reinterpret_cast<NativeInt>(fField));
    } catch (...) {
      // A change handler failed; the value is written all the same.
    }
  }

  Integer Read(void* buffer, Integer count) override {
    if (!fBlob || count <= 0 || fPosition >= Int64(fBlob->size())) return 0;
    // With 10 bytes stored and the position at 8, a request for 5 bytes returns 2.
    const Integer n = Integer(std::min<Int64>(count, Int64(fBlob->size()) - fPosition));
    std::memcpy(buffer, fBlob->data() + fPosition, size_t(n));
    fPosition += n;
    return n;
  }

  Integer Write(const void* buffer, Integer count) override {
    if (!fBlob || !fWritable || count <= 0) return 0;
    // Seek may leave the position past the end, so the blob grows first: writing 3 bytes at
    // position 5 of a 2-byte blob makes it 8 bytes long.
    if (Int64(fBlob->size()) < fPosition + count) fBlob->resize(size_t(fPosition + count));
    std::memcpy(fBlob->data() + fPosition, buffer, size_t(count));
    fPosition += count;
    fModified = true;
    return count;
  }

  rtl::Int64 Seek(rtl::Int64 offset, rtl::TSeekOrigin origin) override {
    Int64 target = offset;
    if (origin == rtl::soCurrent) target = fPosition + offset;
    else if (origin == rtl::soEnd) target = Int64(fBlob ? fBlob->size() : 0) + offset;
    // A negative target fails and leaves the position as it was; a target past the end is
    // accepted.
    if (target < 0) return -1;
    fPosition = target;
    return fPosition;
  }

  rtl::Int64 GetSize() override { return fBlob ? Int64(fBlob->size()) : 0; }

  void SetSize(rtl::Int64 newSize) override {
    if (!fBlob || !fWritable || newSize < 0) return;
    fBlob->resize(size_t(newSize));
    if (fPosition > newSize) fPosition = newSize;
    fModified = true;
  }

  void Truncate() {
    if (!fBlob) return;
    fBlob->clear();
    fPosition = 0;
    fModified = true;
  }

 private:
  TRefDataSet* fDataSet;
  TField* fField;
  TBytes* fBlob;
  Int64 fPosition = 0;
  bool fWritable;
  bool fModified = false;
};

TRefDataSet::TRefDataSet(TComponent* owner) : TDataSet(owner) {}

// Closing has to start here, while this class's overrides and members still exist; from the base
// destructor virtual calls would no longer reach them.
TRefDataSet::~TRefDataSet() { CloseOnDestroy(); }

// --- buffers ------------------------------------------------------------------

TRecordBuffer TRefDataSet::AllocRecordBuffer() {
  // The trailing parentheses zero the buffer, so its presence bytes start as null. InternalOpen
  // must have set fBufferSize before this runs.
  TRecordBuffer buffer = new Byte[size_t(fBufferSize)]();
  fBufferBlobs[buffer].resize(size_t(BlobFieldCount()));
  return buffer;
}

void TRefDataSet::FreeRecordBuffer(TRecordBuffer& buffer) {
  // The blob entry goes together with the buffer, because a later allocation can get the same
  // address and would otherwise find the old values.
  fBufferBlobs.erase(buffer);
  delete[] buffer;
  buffer = nullptr;
}

std::vector<TBytes>& TRefDataSet::BufferBlobs(TRecordBuffer buffer) { return fBufferBlobs[buffer]; }

// Chooses the buffer that field access works on in the present state. A null result means there is
// no record to use: GetFieldData then reports a null value and SetFieldData raises an error.
TRecordBuffer TRefDataSet::CurrentBuffer() const {
  switch (State()) {
    case dsBrowse: return IsEmpty() ? nullptr : ActiveBuffer();
    case dsEdit:
    case dsInsert: return ActiveBuffer();
    case dsCalcFields: return CalcBuffer();
    case dsFilter: return fFilterBuffer;
    default: return nullptr;
  }
}

Integer TRefDataSet::IdOf(TRecordBuffer buffer) const {
  Integer id;
  std::memcpy(&id, buffer + fBookmarkOffset, 4);
  return id;
}

void TRefDataSet::GetBookmarkData(TRecordBuffer buffer, Byte* data) {
  std::memcpy(data, buffer + fBookmarkOffset, 4);
}

void TRefDataSet::SetBookmarkData(TRecordBuffer buffer, const Byte* data) {
  std::memcpy(buffer + fBookmarkOffset, data, 4);
}

TBookmarkFlag TRefDataSet::GetBookmarkFlag(TRecordBuffer buffer) {
  return TBookmarkFlag(buffer[fBookmarkOffset + 4]);
}

void TRefDataSet::SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag value) {
  buffer[fBookmarkOffset + 4] = Byte(value);
}

void TRefDataSet::InternalInitRecord(TRecordBuffer buffer) {
  // Clears stored and calculated fields but stops before the identifier and bookmark flag, which
  // keep their values.
  std::memset(buffer, 0, size_t(fBookmarkOffset));
  for (TBytes& blob : BufferBlobs(buffer)) blob.clear();
}

void TRefDataSet::RecordToBuffer(const TRecord& record, TRecordBuffer buffer) {
  std::memcpy(buffer, record.Data.get(), size_t(fDataSize));
  std::memcpy(buffer + fBookmarkOffset, &record.Id, 4);
  buffer[fBookmarkOffset + 4] = Byte(bfCurrent);
  BufferBlobs(buffer) = record.Blobs;
  // This comes last, because calculating fields may read the data and blobs just copied.
  GetCalcFields(buffer);
}

// Calculated values and the identifier are not written back, so the record keeps the Id that
// NewRecord gave it.
void TRefDataSet::BufferToRecord(TRecordBuffer buffer, TRecord& record) {
  std::memcpy(record.Data.get(), buffer, size_t(fDataSize));
  record.Blobs = BufferBlobs(buffer);
}

// --- opening ------------------------------------------------------------------

void TRefDataSet::InternalInitFieldDefs() {
  if (FieldDefs()->Count() == 0) InitFieldDefsFromFields();
}

// The order matters: fields must exist and be bound before their sizes can be added up, and the
// sizes must be known before the filter buffer is allocated.
void TRefDataSet::InternalOpen() {
  SetBookmarkSize(4);
  InitFieldDefs();
  if (DefaultFields()) CreateFields();
  BindFields(true);
  // One presence byte and the native value per stored data field.
  std::vector<TField*> data;
  // A work list replaces recursion. An object field takes no space itself; the fields nested in it
  // are queued and measured instead.
  std::vector<const TFields*> pending{Fields()};
  while (!pending.empty()) {
    const TFields* list = pending.back();
    pending.pop_back();
    for (TField* f : *list) {
      if (auto* obj = dynamic_cast<TObjectField*>(f)) {
        pending.push_back(obj->Fields());
        continue;
      }
      if (f->FieldNo() <= 0 || f->IsBlob()) continue;
      if (f->DataSize() <= 0) DatabaseErrorFmt(SUnknownFieldType, {f->DisplayName()}, this);
      data.push_back(f);
    }
  }
  Integer maxNo = 0;
  for (TField* f : data) maxNo = std::max(maxNo, f->FieldNo());
  // Entries of -1 mark field numbers without a stored value, such as those of blobs.
  fOffsets.assign(size_t(maxNo) + 1, -1);
  Integer size = 0;
  for (TField* f : data) {
    fOffsets[size_t(f->FieldNo())] = size;
    // Two 4-byte fields get offsets 0 and 5, and the data part is 10 bytes long.
    size += 1 + f->DataSize();
  }
  fDataSize = size;
  // The buffer holds data fields, calculated fields, a 4-byte identifier and a flag byte. With 10
  // data bytes and 5 calculated ones, the identifier is at 15 and the buffer is 20 bytes long.
  fBookmarkOffset = size + CalcFieldsSize();
  fBufferSize = fBookmarkOffset + 5;
  fFilterBuffer = AllocRecordBuffer();
  fRecordPos = -1;
  fIsOpen = true;
}

void TRefDataSet::InternalClose() {
  fRecords.clear();
  fById.clear();
  // Identifiers start again from 1 at the next opening, so a bookmark has no meaning once the data
  // set is closed.
  fLastId = 0;
  fAutoInc = 1;
  fRecordPos = -1;
  if (fFilterBuffer) FreeRecordBuffer(fFilterBuffer);
  BindFields(false);
  if (DefaultFields()) DestroyFields();
  fIsOpen = false;
}

// --- fetching -----------------------------------------------------------------

bool TRefDataSet::PassesFilter(const TRecord& record) {
  if (!Filtered() || !OnFilterRecord()) return true;
  // The record is loaded before the switch to dsFilter, so its calculated fields are worked out
  // under the caller's state.
  RecordToBuffer(record, fFilterBuffer);
  const TDataSetState saved = SetTempState(dsFilter);
  bool accept = true;
  try {
    OnFilterRecord()(this, accept);
  } catch (...) {
    // The temporary state must be undone on this path too, or the data set would stay in dsFilter
    // after a failing handler.
    RestoreState(saved);
    throw;
  }
  RestoreState(saved);
  return accept;
}

// Moves the cursor and copies the record it reaches. The position runs from -1, before the first
// record, to n, after the last; records that fail the filter are stepped over.
TGetResult TRefDataSet::GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) {
  const Integer n = Integer(fRecords.size());
  TGetResult result = grOK;
  switch (mode) {
    case gmCurrent:
      if (fRecordPos < 0 || fRecordPos >= n || !PassesFilter(*fRecords[size_t(fRecordPos)]))
        result = grError;
      break;
    case gmNext:
      for (;;) {
        if (fRecordPos >= n - 1) {
          // Resting at n lets a following gmPrior begin with the last record, as resting at -1
          // lets gmNext begin with the first.
          fRecordPos = n;
          result = grEOF;
          break;
        }
        ++fRecordPos;
        if (PassesFilter(*fRecords[size_t(fRecordPos)])) break;
      }
      break;
    case gmPrior:
      for (;;) {
        if (fRecordPos <= 0) {
          fRecordPos = -1;
          result = grBOF;
          break;
        }
        --fRecordPos;
        if (PassesFilter(*fRecords[size_t(fRecordPos)])) break;
      }
      break;
  }
  if (result == grOK) {
    ++fFetchCount;
    RecordToBuffer(*fRecords[size_t(fRecordPos)], buffer);
  } else if (result == grError && doCheck) {
    DatabaseError(SNoRecords, this);
  }
  return result;
}

// --- positioning --------------------------------------------------------------

void TRefDataSet::InternalGotoBookmark(const TBookmark& bookmark) {
  if (bookmark.size() != 4) DatabaseError(SInvalidBookmarkSize, this);
  Integer id;
  std::memcpy(&id, bookmark.data(), 4);
  const auto it = fById.find(id);
  if (it == fById.end()) DatabaseError(SBookmarkNotFound, this);
  // The stored Index saves a search, which is why Reindex must follow each insertion and deletion.
  // The filter is not consulted here.
  fRecordPos = it->second->Index;
}

void TRefDataSet::InternalSetToRecord(TRecordBuffer buffer) {
  ++fSetToRecordCount;
  TBookmark bookmark(4);
  std::memcpy(bookmark.data(), buffer + fBookmarkOffset, 4);
  InternalGotoBookmark(bookmark);
}

bool TRefDataSet::BookmarkValid(const TBookmark& bookmark) {
  if (!fIsOpen || bookmark.size() != 4) return false;
  Integer id;
  std::memcpy(&id, bookmark.data(), 4);
  return fById.count(id) != 0;
}

Integer TRefDataSet::CompareBookmarks(const TBookmark& bookmark1, const TBookmark& bookmark2) {
  // Two empty bookmarks are equal, and an empty one sorts before any other.
  if (bookmark1.empty() || bookmark2.empty())
    return bookmark1.empty() == bookmark2.empty() ? 0 : (bookmark1.empty() ? -1 : 1);
  Integer a = 0;
  Integer b = 0;
  std::memcpy(&a, bookmark1.data(), std::min<size_t>(4, bookmark1.size()));
  std::memcpy(&b, bookmark2.data(), std::min<size_t>(4, bookmark2.size()));
  return a < b ? -1 : (a > b ? 1 : 0);
}

// Record numbers count unfiltered records, so they do not form a plain sequence while a filter
// handler is in effect.
bool TRefDataSet::IsSequenced() { return !(Filtered() && OnFilterRecord()); }

Integer TRefDataSet::GetRecordCount() { return Integer(fRecords.size()); }

Integer TRefDataSet::GetRecNo() {
  CheckActive();
  UpdateCursorPos();
  if (fRecordPos < 0) return fRecords.empty() ? 0 : 1;
  return fRecordPos + 1;
}

void TRefDataSet::SetRecNoValue(Integer value) {
  CheckBrowseMode();
  if (value < 1 || value > Integer(fRecords.size())) return;
  DoBeforeScroll();
  fRecordPos = value - 1;
  try {
    Resync({});
  } catch (...) {
    // The after-scroll call pairs with the before-scroll one even when the window cannot be
    // refilled.
    DoAfterScroll();
    throw;
  }
  DoAfterScroll();
}

void TRefDataSet::SetFiltered(bool value) {
  if (Active()) {
    CheckBrowseMode();
    if (value == Filtered()) return;
    TDataSet::SetFiltered(value);
    First();
  } else {
    TDataSet::SetFiltered(value);
  }
}

void TRefDataSet::SetOnFilterRecord(const TFilterRecordEvent& value) {
  if (Active()) {
    CheckBrowseMode();
    TDataSet::SetOnFilterRecord(value);
    if (Filtered()) First();
  } else {
    TDataSet::SetOnFilterRecord(value);
  }
}

// --- editing ------------------------------------------------------------------

TRefDataSet::TRecord* TRefDataSet::NewRecord(Integer index) {
  auto record = std::make_unique<TRecord>();
  record->Id = ++fLastId;
  record->Data = std::make_unique<Byte[]>(size_t(fDataSize));
  record->Blobs.resize(size_t(BlobFieldCount()));
  TRecord* r = record.get();
  // Records are held by pointer, so shifting the vector does not move them and the addresses in
  // fById stay valid.
  fRecords.insert(fRecords.begin() + index, std::move(record));
  fById[r->Id] = r;
  Reindex(index);
  return r;
}

void TRefDataSet::Reindex(Integer from) {
  for (size_t i = size_t(from); i < fRecords.size(); ++i) fRecords[i]->Index = Integer(i);
}

// Gives the next number to the auto-increment fields that are still null. Several such fields in
// one record share the number, and a value already present is kept without advancing the counter.
void TRefDataSet::FillAutoIncFields(TRecordBuffer buffer) {
  bool used = false;
  for (TField* f : *Fields()) {
    if (f->DataType() != ftAutoInc || f->FieldNo() <= 0) continue;
    const Integer offset = DataOffset(f);
    if (offset < 0 || buffer[offset] != 0) continue;
    buffer[offset] = 1;
    std::memcpy(buffer + offset + 1, &fAutoInc, 4);
    used = true;
  }
  if (used) ++fAutoInc;
}

void TRefDataSet::InternalPost() {
  TDataSet::InternalPost();
  TRecordBuffer buffer = ActiveBuffer();
  const Integer n = Integer(fRecords.size());
  if (State() == dsEdit) {
    if (fRecordPos < 0 || fRecordPos >= n) DatabaseError(SRecordNotFound, this);
    BufferToRecord(buffer, *fRecords[size_t(fRecordPos)]);
    return;
  }
  FillAutoIncFields(buffer);
  // A cursor before the first record inserts at 0, and one past the last appends. In between, the
  // new record takes the cursor's place and pushes the rest down.
  const Integer index = fRecordPos >= n ? n : std::max(fRecordPos, 0);
  BufferToRecord(buffer, *NewRecord(index));
  fRecordPos = index;
}

void TRefDataSet::InternalAddRecord(TRecordBuffer buffer, bool append) {
  FillAutoIncFields(buffer);
  const Integer n = Integer(fRecords.size());
  const Integer index = append || fRecordPos >= n ? n : std::max(fRecordPos, 0);
  BufferToRecord(buffer, *NewRecord(index));
  fRecordPos = index;
}

void TRefDataSet::InternalDelete() {
  const Integer n = Integer(fRecords.size());
  if (fRecordPos < 0 || fRecordPos >= n) DatabaseError(SRecordNotFound, this);
  // The map entry goes first, since erasing from fRecords destroys the record that holds the Id.
  fById.erase(fRecords[size_t(fRecordPos)]->Id);
  fRecords.erase(fRecords.begin() + fRecordPos);
  Reindex(fRecordPos);
  // Deleting the last of three records moves the cursor from 2 to 1; deleting a sole record leaves
  // it at -1.
  if (fRecordPos >= Integer(fRecords.size())) fRecordPos = Integer(fRecords.size()) - 1;
}

// --- field values -------------------------------------------------------------

Integer TRefDataSet::DataOffset(const TField* field) const {
  const Integer no = field->FieldNo();
  return no > 0 && size_t(no) < fOffsets.size() ? fOffsets[size_t(no)] : -1;
}

bool TRefDataSet::GetFieldData(const TField* field, void* buffer) {
  TRecordBuffer record = CurrentBuffer();
  if (!record || field->FieldNo() == 0) return false;
  // A blob counts as null when it is empty, and its bytes are read through CreateBlobStream
  // instead of this buffer.
  if (field->IsBlob()) return !BufferBlobs(record)[size_t(field->Offset())].empty();
  const Byte* p = nullptr;
  if (field->FieldNo() < 0) {
    p = record + fDataSize + field->Offset();
  } else {
    const Integer offset = DataOffset(field);
    if (offset < 0) return false;
    p = record + offset;
  }
  if (p[0] == 0) return false;
  // A caller may pass a null buffer just to learn whether the field has a value.
  if (buffer) std::memcpy(buffer, p + 1, size_t(field->DataSize()));
  return true;
}

void TRefDataSet::SetFieldData(TField* field, const void* buffer) {
  const TDataSetState state = State();
  if (!dsWriteModes.Contains(state)) DatabaseError(SNotEditing, this);
  TRecordBuffer record = CurrentBuffer();
  if (!record) DatabaseError(SNotEditing, this);
  Byte* p = nullptr;
  if (field->FieldNo() < 0) {
    p = record + fDataSize + field->Offset();
  } else {
    // Calculating and filtering may fill calculated fields, but must not change stored ones.
    if (state == dsCalcFields || state == dsFilter) DatabaseError(SNotEditing, this);
    if (field->ReadOnly() && state != dsSetKey && state != dsFilter)
      DatabaseErrorFmt(SFieldReadOnly, {field->DisplayName()}, this);
    // Validation runs before the buffer is touched, so an exception from it leaves the old value
    // in place.
    field->Validate(buffer);
    const Integer offset = DataOffset(field);
    if (offset < 0) return;
    p = record + offset;
  }
  const size_t size = size_t(field->DataSize());
  if (buffer) {
    p[0] = 1;
    std::memcpy(p + 1, buffer, size);
  } else {
    // A null buffer clears the presence byte along with the value, which makes the field null.
    std::memset(p, 0, size + 1);
  }
  if (state != dsCalcFields && state != dsFilter && state != dsNewValue)
    DataEvent(deFieldChange, reinterpret_cast<NativeInt>(field));
}

std::unique_ptr<rtl::TStream> TRefDataSet::CreateBlobStream(TField* field, TBlobStreamMode mode) {
  TRecordBuffer record = CurrentBuffer();
  const bool writing = mode != bmRead;
  if (writing) {
    if (State() != dsEdit && State() != dsInsert) DatabaseError(SNotEditing, this);
    if (field->ReadOnly()) DatabaseErrorFmt(SFieldReadOnly, {field->DisplayName()}, this);
  }
  TBytes* blob = record ? &BufferBlobs(record)[size_t(field->Offset())] : nullptr;
  auto stream = std::make_unique<TBlobStream>(this, field, blob, writing);
  // Write mode starts from an empty blob and counts as a change even if nothing is written
  // afterwards; the other writing modes keep the contents.
  if (mode == bmWrite) stream->Truncate();
  return stream;
}

}  // namespace vcltest
