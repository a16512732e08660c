/*
 * Keeps records of typed columns in raw memory, as one row or many, and moves them through a TCP
 * reader and writer. The structure lays columns end to end, each with its data and a null-mark
 * byte. Out-of-line columns hold a 12-byte slot with a length and a pointer to a heap block owned
 * by that record. Typed getters and setters reach the current record through Column, which
 * allocates memory on first use. Columns must be initialised and CalculateRecordSize run before
 * rows are used. Loading reads header, then rows, and a failed load drops all data.
 */
#include "base/lib/Core/uData.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "base/lib/Core/uCoreFunc.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlFloat.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iZALCrypt.h"
#include "zt/zrl/iZRLBuffers.h"
#include "zt/zrl/iZRLGuids.h"
#include "zt/zrl/uError.h"
#include "zt/zrl/uFunc.h"
#include "zt/zrl/uZRLMemoryStream.h"

namespace zt {

namespace {

// Size of an out-of-line slot: the 32-bit length and the 8-byte handle.
constexpr Integer kSlotSize = 12;
// What a multi-row load sizes ahead at most before the rows have arrived.
constexpr Int64 kMaxLoadPresize = 16 << 20;

// Columns follow each other without padding, so a value may start at an odd address such as offset
// 5. Copying the bytes works at any alignment, where a cast pointer would not.
Integer LoadI32(const Byte* p) {
  Integer v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
void StoreI32(Byte* p, Integer v) { std::memcpy(p, &v, sizeof v); }
Int64 LoadI64(const Byte* p) {
  Int64 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
void StoreI64(Byte* p, Int64 v) { std::memcpy(p, &v, sizeof v); }
double LoadF64(const Byte* p) {
  double v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
void StoreF64(Byte* p, double v) { std::memcpy(p, &v, sizeof v); }

// Dates and times are stored as doubles and share the 8-byte form of dtFloat.
bool IsFloatType(TZtDataType t) { return t == dtFloat || t == dtDate || t == dtTime || t == dtDateTime; }

bool IsColumnType(TZtDataType t) {
  return t == dtString || t == dtInteger || IsFloatType(t) || t == dtInt64 || t == dtVarBytes ||
         t == dtMemo;
}

[[noreturn]] void Damaged(const String& what) { throw ETCPError(Format(SZtRowBufferDamaged, {what})); }

// Only a to z are folded, so the result does not depend on a locale: "Id" equals "ID", while "é"
// and "É" differ.
bool SameAsciiText(StringView a, StringView b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    Char x = a[i], y = b[i];
    if (x >= u'a' && x <= u'z') x = Char(x - 32);
    if (y >= u'a' && y <= u'z') y = Char(y - 32);
    if (x != y) return false;
  }
  return true;
}

// Names are cut when they enter a column. A name compared with a stored one must be cut the same
// way, as FillFromParameters does.
String CutName(StringView name) { return String(name.substr(0, size_t(ZtRowBufferMaxFieldName))); }

String TypeName(TZtDataType t) {
  return Integer(t) < ZtDataTypeCount ? ZtDataTypeNames[t] : IntToStr(Integer(t));
}

String ColumnNameForMessage(const TZtRowBufferField& f) {
  return ZtTextIsVoid(f.fFieldName) ? String(SZtRowBufferUnknownName) : f.fFieldName;
}

// Truncation toward zero into T, refusing what does not fit (as the
// parameters' conversions do).
template <class T>
T TruncateFloat(double d) {
  // NaN and infinity are refused first, because converting them to an integer is undefined in C++.
  if (std::isnan(d) || std::isinf(d)) throw EInvalidOp(u"Invalid floating point operation");
  // Truncating before the range test lets 2147483647.9 pass as 2147483647 for Integer, while
  // 2147483648.0 is refused. The upper bound is written as minus the minimum because that power of
  // two is exact in a double, which the largest Int64 is not.
  const double t = std::trunc(d);
  if (t < double(std::numeric_limits<T>::min()) || t >= -double(std::numeric_limits<T>::min()))
    throw ERangeError(u"Range check error");
  return T(t);
}

// The count is in bytes, two for a character. A missing block or a count of 0 or less gives the
// empty text, so an empty slot needs no test by the caller.
String Utf16FromBytes(const Byte* p, Integer bytes) {
  if (!p || bytes <= 0) return String();
  String s(size_t(bytes / 2), u'\0');
  std::memcpy(s.data(), p, s.size() * 2);
  return s;
}

// A size of 0 or less gives no block at all. Without `data` the bytes are left uninitialised and
// the caller must fill them. The block must be released with std::free.
Byte* NewBlock(const void* data, Integer size) {
  if (size <= 0) return nullptr;
  auto* block = static_cast<Byte*>(std::malloc(size_t(size)));
  if (!block) throw EOutOfMemory(u"Out of memory");
  if (data) std::memcpy(block, data, size_t(size));
  return block;
}

}  // namespace

// ---------------------------------------------------------------------------
// Columns

void TZtRowBufferField::Init(StringView fieldName, TZtDataType dataType, Integer dbLength) {
  // Until the end of Init the size stays invalid, so that CalculateRecordSize refuses a column
  // whose Init failed halfway.
  fBufferSize = -1;
  fFieldName = CutName(fieldName);
  fDataType = dataType;
  Int64 size = 0;
  switch (dataType) {
    case dtString: {
      ZT_ASSERT_MSG(dbLength >= 0, Format(u"Invalid string room %d", {dbLength}));
      // The sum is made in 64 bits, since doubling a large length would overflow an Integer; the
      // range is checked at the end.
      Int64 bytes = 2 * Int64(dbLength);
      // A column whose name passes ZtNameRefersToID gets room for at least 10 characters, the
      // length of an OID. With dbLength 4 the 8 bytes become 20, and the column takes 20 + 4 + 1 =
      // 25 bytes.
      if (ZtNameRefersToID(fFieldName) && bytes < 20) bytes = 20;
      // The 4 extra bytes in front of the text hold its length in bytes.
      size = bytes + 4;
      break;
    }
    case dtInteger: size = 4; break;
    case dtFloat:
    case dtDate:
    case dtTime:
    case dtDateTime:
    case dtInt64: size = 8; break;
    case dtVarBytes:
    case dtMemo: size = kSlotSize; break;
    default: ZT_ASSERT_MSG(false, Format(u"Unsupported column type %d", {Integer(dataType)}));
  }
  // One more byte after the data holds the null mark, see SetMark.
  size += 1;
  ZT_ASSERT_MSG(size > 0 && size <= MaxInt, Format(u"Invalid column size %d", {size}));
  fBufferSize = Integer(size);
}

Integer TZtRowBufferField::CharLength() const {
  if (fDataType != dtString) throw ZtError::Create(12203, SZtCharLengthNotString, esSerious);
  // The room is counted without the length prefix: 24 data bytes give (24 - 4) / 2 = 10
  // characters.
  const Integer n = (DataSize() - 4) / 2;
  if (n < 0) throw ZtError::Create(12204, SZtCharLengthNegative, esSerious);
  return n;
}

Integer TZtRowBufferField::DataLength() const {
  switch (fDataType) {
    case dtString: return DataSize() - 4;
    case dtInteger:
    case dtFloat:
    case dtInt64: return DataSize();
    case dtVarBytes:
    case dtMemo: return 0;
    default: ZT_ASSERT_MSG(false, Format(u"Unsupported column type %d", {Integer(fDataType)}));
  }
  return 0;
}

// The order of these five values is the wire format; LoadFromReader must read them in the same
// order.
void TZtRowBufferField::SaveToWriter(IZtTCPWriter* writer) const {
  writer->WriteString(fFieldName);
  writer->WriteInteger(Integer(fDataType));
  writer->WriteInteger(fBufferSize);
  writer->WriteInteger(fFieldOffset);
  writer->WriteInteger(MaxStrSize);
}

void TZtRowBufferField::LoadFromReader(IZtTCPReader* reader) {
  // All values are read into locals first, so a reader that fails midway leaves the column as it
  // was.
  const String name = reader->ReadString();
  const Integer type = reader->ReadInteger();
  // The number is checked before the cast to the enumeration. Whether the type may be a column at
  // all is decided later by CheckLayout.
  if (type < 0 || type >= ZtDataTypeCount) Damaged(Format(u"column type %d", {type}));
  const Integer bufferSize = reader->ReadInteger();
  const Integer offset = reader->ReadInteger();
  const Integer maxStrSize = reader->ReadInteger();
  fFieldName = CutName(name);
  fDataType = TZtDataType(type);
  fBufferSize = bufferSize;
  fFieldOffset = offset;
  MaxStrSize = maxStrSize;
}

// ---------------------------------------------------------------------------
// Structure

TZtRowBufferStructure::TZtRowBufferStructure(TZtCustomRowBuffer* owner) : fRowBufferOwner(owner) {}

// The first column with the name wins, ignoring ASCII case; -1 means none. The search is linear,
// so in a loop over many rows it pays to look the index up once.
Integer TZtRowBufferStructure::FindField(StringView fieldName) const {
  for (size_t i = 0; i < fFields.size(); ++i)
    if (SameAsciiText(fFields[i].fFieldName, fieldName)) return Integer(i);
  return -1;
}

const TZtRowBufferField& TZtRowBufferStructure::Field(Integer index) const {
  ZT_ASSERT_MSG(index >= 0 && index < FieldCount(),
                Format(u"Column index %d out of bounds (%d columns)", {index, FieldCount()}));
  return fFields[size_t(index)];
}

// The pointer leads into the column vector and becomes invalid when columns are added, cleared or
// replaced.
PZtRowBufferField TZtRowBufferStructure::GetField(Integer index) {
  return const_cast<PZtRowBufferField>(&Field(index));
}

String TZtRowBufferStructure::Text() const {
  String out;
  for (const auto& f : fFields) {
    if (f.fFieldName.empty()) continue;
    if (!out.empty()) out += u';';
    out += f.fFieldName;
  }
  return out;
}

// A structure without an owner may be changed freely; otherwise the owner must allow it or
// fUpdateHack must be set.
bool TZtRowBufferStructure::CanChange() const {
  return !fRowBufferOwner || fRowBufferOwner->CanModifyStructure() || fUpdateHack;
}

// Updates may nest. Only the outermost one tells the owner, whose base implementation empties its
// rows before the layout changes under them.
void TZtRowBufferStructure::BeginUpdate() {
  ZT_ASSERT_MSG(CanChange(), SZtCannotChangeStructure);
  if (fUpdateCounter == 0 && fRowBufferOwner) fRowBufferOwner->StructureChanging();
  ++fUpdateCounter;
}

void TZtRowBufferStructure::EndUpdate() {
  ZT_ASSERT_MSG(CanChange(), SZtCannotChangeStructure);
  ZT_ASSERT(fUpdateCounter > 0);
  // Closing the outermost update marks the checksum as outdated; StructureCheckSum makes a new one
  // when it is next asked for.
  if (--fUpdateCounter == 0) fStructureChanged = true;
}

// Adds an uninitialised column. The caller must call Init on it and then CalculateRecordSize, and
// must use the pointer before the next column is added, since the vector may move.
PZtRowBufferField TZtRowBufferStructure::AddNewField() {
  BeginUpdate();
  TZtRowBufferField f;
  if (!fFields.empty()) f.fFieldOffset = fFields.back().fFieldOffset + fFields.back().fBufferSize;
  fFields.push_back(std::move(f));
  EndUpdate();
  return &fFields.back();
}

// The answer depends on the owner, not only on the type: a string lies inside the record in a
// plain row buffer and out of line in a batch buffer. Without an owner nothing is out of line.
bool TZtRowBufferStructure::IsOutOfLine(const TZtRowBufferField& field) const {
  return fRowBufferOwner && Integer(field.fDataType) < 32 &&
         fRowBufferOwner->OutOfLineDataTypes().Contains(field.fDataType);
}

// The result is kept so that records without blocks skip the per-column loops when they are freed,
// copied or sent.
void TZtRowBufferStructure::RecomputeHasBlobs() {
  fHasBlobs = false;
  for (const auto& f : fFields)
    if (IsOutOfLine(f)) fHasBlobs = true;
}

void TZtRowBufferStructure::CalculateRecordSize() {
  // The columns are laid out one after another, so that no two overlap
  // whatever order they were completed in.
  Int64 offset = 0;
  // Example: an Integer (5 bytes), a string of 3 characters (6 + 4 + 1 = 11) and a float (9) get
  // the offsets 0, 5 and 16, and the record size is 25.
  for (auto& f : fFields) {
    ZT_ASSERT_MSG(f.fBufferSize > 0, SZtCheckStructure);
    // A slot is written over the start of the data area, so an out-of-line column smaller than a
    // slot would run into its neighbour.
    ZT_ASSERT_MSG(!IsOutOfLine(f) || f.DataSize() >= kSlotSize, SZtCheckStructure);
    f.fFieldOffset = Integer(offset);
    offset += f.fBufferSize;
    ZT_ASSERT_MSG(offset <= MaxInt, SZtCheckStructure);
  }
  fRecordSize = Integer(offset);
  RecomputeHasBlobs();
}

void TZtRowBufferStructure::Clear() {
  BeginUpdate();
  fFields.clear();
  fRecordSize = 0;
  fStructureCheckSum.clear();
  fHasBlobs = false;
  EndUpdate();
}

namespace {
// Names are compared with case here, unlike in FindField. MaxStrSize is left out because it does
// not influence where bytes lie.
bool SameLayout(const TZtRowBufferFields& a, const TZtRowBufferFields& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].fFieldName != b[i].fFieldName || a[i].fDataType != b[i].fDataType ||
        a[i].fBufferSize != b[i].fBufferSize || a[i].fFieldOffset != b[i].fFieldOffset)
      return false;
  }
  return true;
}
}  // namespace

// Takes over both the columns and the checksum of the source, so that the two buffers can
// afterwards exchange rows without sending the structure.
void TZtRowBufferStructure::AssignFrom(TZtRowBufferStructure* source) {
  ZT_ASSERT(source);
  if (source == this) return;
  // This call may create the checksum of the source, if that structure changed since the last
  // time.
  const String sourceCheckSum = source->StructureCheckSum();
  // Equal checksums count only with equal columns: a checksum taken over
  // from the wire proves nothing about the layout.
  if (sourceCheckSum == StructureCheckSum() && SameLayout(fFields, source->fFields) &&
      fRecordSize == source->fRecordSize)
    return;
  BeginUpdate();
  try {
    fFields.clear();
    fRecordSize = 0;
    fHasBlobs = false;
    fFields = source->fFields;
    // The sizes are worked out again because this owner may keep other types out of line than the
    // owner of the source.
    CalculateRecordSize();
  } catch (...) {
    // The update must be closed on failure too, or the counter would stay above 0 and later
    // changes would no longer reach the owner.
    EndUpdate();
    throw;
  }
  EndUpdate();
  // This must come after EndUpdate, which marks the checksum as outdated; set earlier, the value
  // would be replaced by a new one.
  SetStructureCheckSum(sourceCheckSum);
}

// Checks a received layout before any row is read with it. Every later access computes addresses
// from these offsets and sizes, so they must be exactly what Init and CalculateRecordSize can
// produce for this owner.
void TZtRowBufferStructure::CheckLayout(const TZtRowBufferFields& fields, Int64 recordSize) const {
  Int64 offset = 0;
  for (size_t i = 0; i < fields.size(); ++i) {
    const TZtRowBufferField& f = fields[i];
    const Integer n = Integer(i);
    if (!IsColumnType(f.fDataType))
      Damaged(Format(u"column %d has type %s", {n, TypeName(f.fDataType)}));
    // Each column must start where the previous one ends, which rules out gaps, overlaps and
    // negative offsets in one test.
    if (f.fFieldOffset != offset)
      Damaged(Format(u"column %d at offset %d instead of %d", {n, f.fFieldOffset, offset}));
    // The expected size includes the null mark: 4 + 1 for an Integer, 12 + 1 for a slot, 8 + 1 for
    // the rest. -1 means a string, whose size varies.
    Integer expected = 0;
    switch (f.fDataType) {
      case dtInteger: expected = 5; break;
      case dtVarBytes:
      case dtMemo: expected = kSlotSize + 1; break;
      case dtString: expected = -1; break;
      default: expected = 9; break;  // floats, dates, Int64
    }
    if (expected > 0 && f.fBufferSize != expected)
      Damaged(Format(u"column %d of %d bytes", {n, f.fBufferSize}));
    if (expected < 0) {
      // An in-line string needs 4 bytes of length, 1 mark and whole 2-byte characters: 25 bytes
      // pass with 10 characters, 24 do not. An out-of-line string only has to hold a slot.
      const bool fits = IsOutOfLine(f) ? f.fBufferSize >= kSlotSize + 1
                                       : f.fBufferSize >= 5 && (f.fBufferSize - 5) % 2 == 0;
      if (!fits) Damaged(Format(u"string column %d of %d bytes", {n, f.fBufferSize}));
    }
    offset += f.fBufferSize;
    if (offset > MaxInt) Damaged(u"record too large");
  }
  if (offset != recordSize)
    Damaged(Format(u"record size %d for columns of %d bytes", {recordSize, offset}));
}

// Everything is read and checked in a local list first, so bad data does not touch the present
// columns. The checksum is not set here; ReadHeader reads it right after.
void TZtRowBufferStructure::LoadStructure(IZtTCPReader* reader) {
  const Integer count = reader->ReadInteger();
  if (count < 0) Damaged(Format(u"column count %d", {count}));
  TZtRowBufferFields fields;
  // The count is not trusted with memory: the columns must arrive first.
  fields.reserve(size_t(std::min(count, 64)));
  for (Integer i = 0; i < count; ++i) {
    TZtRowBufferField f;
    f.LoadFromReader(reader);
    fields.push_back(std::move(f));
  }
  const Integer recordSize = reader->ReadInteger();
  CheckLayout(fields, recordSize);
  // Rows of another layout go before it does; rows of the same layout keep
  // their memory (the load rewrites them).
  if (fRowBufferOwner && !(recordSize == fRecordSize && SameLayout(fields, fFields)))
    fRowBufferOwner->DropData(true);
  // The old columns may go only now, since DropData needs their offsets to find the blocks it
  // frees.
  fFields = std::move(fields);
  fRecordSize = recordSize;
  RecomputeHasBlobs();
}

void TZtRowBufferStructure::SaveStructure(IZtTCPWriter* writer) const {
  writer->WriteInteger(FieldCount());
  for (const auto& f : fFields) f.SaveToWriter(writer);
  writer->WriteInteger(fRecordSize);
}

// Only names and type numbers enter the sum, not sizes or offsets, so two string columns of
// different room give the same result. The bytes come out lowest first: a CRC of 12345678 hex
// gives "78563412".
String TZtRowBufferStructure::Hash() const {
  String text;
  for (const auto& f : fFields) {
    text += f.fFieldName;
    text += IntToStr(Integer(f.fDataType));
  }
  const Cardinal crc = ZALCRC32::Calc(StringView(text));
  String out;
  for (int i = 0; i < 4; ++i) out += Format(u"%.2X", {Integer((crc >> (8 * i)) & 0xFF)});
  return out;
}

bool TZtRowBufferStructure::HasReplacements() const {
  for (const auto& f : fFields)
    if (Trim(f.fFieldName).starts_with(u"@{")) return true;
  return false;
}

// The checksum is a fresh identifier, not a sum over the columns. Two structures built separately
// therefore differ even with equal columns; a common value arises only by AssignFrom,
// SetStructureCheckSum or loading.
String TZtRowBufferStructure::StructureCheckSum() {
  if (fStructureChanged) {
    fStructureCheckSum = ZRLGuid::Pack(ZRLGuid::CreateNew());
    fStructureChanged = false;
  }
  return fStructureCheckSum;
}

void TZtRowBufferStructure::SetStructureCheckSum(String value) {
  fStructureCheckSum = std::move(value);
  fStructureChanged = false;
}

// ---------------------------------------------------------------------------
// TZtCustomRowBuffer: memory, columns, blocks

TZtCustomRowBuffer::TZtCustomRowBuffer() : fStructure(std::make_unique<TZtRowBufferStructure>(this)) {}

// The call is qualified because a destructor reaches only its own class's version. Derived classes
// with memory of their own must free it in their own destructors, while the structure still
// exists.
TZtCustomRowBuffer::~TZtCustomRowBuffer() { TZtCustomRowBuffer::FreeBuffer(); }

void* TZtCustomRowBuffer::Reallocate(void* memory, size_t size) {
  // A size of 0 is raised to 1, because realloc with 0 may free the memory and return null, which
  // would look like a failure here. When realloc fails, the old memory stays valid and still
  // belongs to the caller.
  void* p = std::realloc(memory, size == 0 ? 1 : size);
  if (!p) throw EOutOfMemory(u"Out of memory");
  return p;
}

namespace {
// The zeros matter: a zeroed slot reads as length 0 with a null handle, so a fresh record can be
// freed or read before anything was stored in it.
Byte* NewZeroed(Int64 size) {
  auto* p = static_cast<Byte*>(std::calloc(size_t(size == 0 ? 1 : size), 1));
  if (!p) throw EOutOfMemory(u"Out of memory");
  return p;
}
}  // namespace

Integer TZtCustomRowBuffer::SlotLength(const Byte* column) { return LoadI32(column); }

Byte* TZtCustomRowBuffer::SlotBlock(const Byte* column) {
  Byte* block;
  std::memcpy(&block, column + 4, sizeof block);
  return block;
}

// Only overwrites the slot. The previous block must have been freed or handed on before, or it is
// lost. The 8 handle bytes are cleared first so that shorter pointers leave no old bytes behind.
void TZtCustomRowBuffer::SetSlot(Byte* column, Integer length, Byte* block) {
  static_assert(sizeof(Byte*) <= 8);
  StoreI32(column, length);
  std::memset(column + 4, 0, 8);
  std::memcpy(column + 4, &block, sizeof block);
}

// The mark is the byte directly behind the data of the column. It is independent of the value:
// setters write both, and getters return the stored value also for a null.
void TZtCustomRowBuffer::SetMark(const TColumn& c, bool isNull) {
  c.data[c.field->DataSize()] = isNull ? ZtNullMark : ZtPresentMark;
}

bool TZtCustomRowBuffer::MarkIsNull(const TColumn& c) { return c.data[c.field->DataSize()] == ZtNullMark; }

void TZtCustomRowBuffer::FreeRecordBlocks(Byte* record, Int64 available) {
  if (!record || !fStructure->HasBlobs()) return;
  for (const auto& f : fStructure->fFields) {
    // A slot that does not lie completely within the available bytes is skipped, so a buffer
    // smaller than the record is never read past its end.
    if (!IsOutOfLine(f) || Int64(f.fFieldOffset) + kSlotSize > available) continue;
    Byte* column = record + f.fFieldOffset;
    std::free(SlotBlock(column));
    // Emptying the slot after the free makes a second call on the same record harmless.
    SetSlot(column, 0, nullptr);
  }
}

// Empties the slots without freeing. It is for records filled by a raw byte copy or from the wire,
// whose handles do not belong to them.
void TZtCustomRowBuffer::ForgetRecordBlocks(Byte* record) {
  for (const auto& f : fStructure->fFields)
    if (IsOutOfLine(f)) SetSlot(record + f.fFieldOffset, 0, nullptr);
}

Byte* TZtCustomRowBuffer::CurrentRecord() const {
  // A buffer shorter than the current record size counts as no record, which covers columns added
  // after the memory was made.
  return fRowBuffer && fOldDataSize >= fStructure->RecordSize() ? fRowBuffer : nullptr;
}

// The one way to a column's bytes for the typed access. The returned pointer is valid only until
// the buffer is resized, cleared or loaded.
TZtCustomRowBuffer::TColumn TZtCustomRowBuffer::Column(Integer index) {
  const TZtRowBufferField& f = fStructure->Field(index);
  // The first access allocates the memory, zeroed, so reading a column before anything was stored
  // works.
  if (IsRowBufferNil()) ResizeBuffer(RequiredBufferSize(), true);
  Byte* record = CurrentRecord();
  // A column that was added but not yet laid out by CalculateRecordSize, or that ends behind the
  // record, fails here instead of touching foreign bytes.
  ZT_ASSERT_MSG(record && f.fFieldOffset >= 0 && f.fBufferSize > 0 &&
                    Int64(f.fFieldOffset) + f.fBufferSize <= fStructure->RecordSize(),
                SZtCheckStructure);
  return {&f, record + f.fFieldOffset};
}

void TZtCustomRowBuffer::RaiseReadType(const char16_t* method, const TZtRowBufferField& field,
                                       TZtDataType wanted) const {
  throw ZtError::CreateFmt(12200, SZtRowBufferReadType, esFatal,
                           {method, ColumnNameForMessage(field), TypeName(wanted), TypeName(field.fDataType)});
}

void TZtCustomRowBuffer::RaiseWriteType(const char16_t* method, const TZtRowBufferField& field,
                                        TZtDataType given) const {
  throw ZtError::CreateFmt(12200, SZtRowBufferWriteType, esFatal,
                           {method, ColumnNameForMessage(field), TypeName(field.fDataType), TypeName(given)});
}

void TZtCustomRowBuffer::StoreBlock(const TColumn& c, const void* data, Integer size) {
  // An empty value is allowed without data; it leaves a slot with length 0 and a null handle. The
  // null mark is not touched here, the calling setter writes it.
  ZT_ASSERT(size >= 0 && (size == 0 || data));
  // The new block is complete before the old one goes, so a value may be
  // stored from its own block.
  Byte* block = NewBlock(data, size);
  std::free(SlotBlock(c.data));
  SetSlot(c.data, size, block);
}

void TZtCustomRowBuffer::StoreBlockFromStream(const TColumn& c, TStream* stream) {
  // A missing stream is stored as an empty value. Otherwise the whole stream is taken from its
  // start, whatever its position was.
  Int64 size = stream ? stream->Size() : 0;
  ZT_ASSERT_MSG(size >= 0 && size <= MaxInt, u"Stream too large for a column");
  Byte* block = nullptr;
  if (size > 0) {
    block = NewBlock(nullptr, Integer(size));
    Integer got = 0;
    try {
      stream->SetPosition(0);
      // Read may give fewer bytes than asked for, so it is repeated until all have come or nothing
      // more does.
      while (got < size) {
        const Integer n = stream->Read(block + got, Integer(size) - got);
        if (n <= 0) break;
        got += n;
      }
    } catch (...) {
      std::free(block);
      throw;
    }
    // The old block is still in place at this point, so a stream that ends early leaves the value
    // of the column as it was.
    if (got != size) {
      std::free(block);
      ZT_ASSERT_MSG(false, u"The stream did not give all its bytes");
    }
  }
  std::free(SlotBlock(c.data));
  SetSlot(c.data, Integer(size), block);
}

void TZtCustomRowBuffer::BlockToStream(const TColumn& c, TStream* stream) {
  ZT_ASSERT(stream);
  const Integer length = std::max(SlotLength(c.data), 0);
  // The stream ends up with exactly the bytes of the column; earlier content is lost. Its position
  // is then at the end, so a caller that wants to read it must go back to 0, as GetParam does.
  stream->SetSize(length);
  stream->SetPosition(0);
  if (length > 0) stream->WriteBuffer(SlotBlock(c.data), length);
  ZT_ASSERT_MSG(stream->Size() == length, u"The stream did not take all the bytes");
}

// Accepts each out-of-line column; `wanted` and `method` serve only the error text. So the blob
// methods also work on memo columns and the memo methods on binary ones.
TZtCustomRowBuffer::TColumn TZtCustomRowBuffer::OutOfLineColumn(Integer index, const char16_t* method,
                                                                 TZtDataType wanted, bool write) {
  TColumn c = Column(index);
  if (!IsOutOfLine(*c.field)) {
    if (write) RaiseWriteType(method, *c.field, wanted);
    RaiseReadType(method, *c.field, wanted);
  }
  ZT_ASSERT_MSG(c.field->DataSize() >= kSlotSize, SZtCheckStructure);
  return c;
}

// Makes a deep copy with blocks of its own. Blocks that `target` already owns must be freed before
// the call, because the raw copy overwrites their handles.
void TZtCustomRowBuffer::CopyRecord(Byte* target, const Byte* source, const TZtCustomRowBuffer& sourceBuffer) {
  const auto& fields = fStructure->fFields;
  const auto& sourceFields = sourceBuffer.fStructure->fFields;
  // Layouts must match byte for byte, but names are not compared. Comparing IsOutOfLine keeps a
  // batch row with string slots from being read as in-line text.
  ZT_ASSERT_MSG(fields.size() == sourceFields.size() &&
                    fStructure->RecordSize() == sourceBuffer.fStructure->RecordSize(),
                SZtAssignmentNotImplemented);
  for (size_t i = 0; i < fields.size(); ++i) {
    ZT_ASSERT_MSG(fields[i].fDataType == sourceFields[i].fDataType &&
                      fields[i].fFieldOffset == sourceFields[i].fFieldOffset &&
                      fields[i].fBufferSize == sourceFields[i].fBufferSize &&
                      IsOutOfLine(fields[i]) == sourceBuffer.IsOutOfLine(sourceFields[i]),
                  SZtAssignmentNotImplemented);
  }
  std::memcpy(target, source, size_t(fStructure->RecordSize()));
  if (!fStructure->HasBlobs()) return;
  // The copied handles still belong to the source. They are dropped before the first allocation,
  // so if memory runs out the target never frees blocks of the source.
  ForgetRecordBlocks(target);
  for (const auto& f : fields) {
    if (!IsOutOfLine(f)) continue;
    const Integer length = SlotLength(source + f.fFieldOffset);
    if (length > 0) SetSlot(target + f.fFieldOffset, length, NewBlock(SlotBlock(source + f.fFieldOffset), length));
  }
}

// ---------------------------------------------------------------------------
// TZtCustomRowBuffer: memory

void TZtCustomRowBuffer::StructureChanging() { Clear(); }

// The blocks must go before the memory that holds their only handles.
void TZtCustomRowBuffer::FreeBuffer() {
  if (!fRowBuffer) return;
  FreeRecordBlocks(fRowBuffer, fOldDataSize);
  std::free(fRowBuffer);
  fRowBuffer = nullptr;
  fOldDataSize = 0;
}

// With `clear` the old record is freed and a zeroed one made; otherwise the content is kept and
// only the added bytes are zeroed, so that slots in them start empty.
void TZtCustomRowBuffer::ResizeBuffer(Int64 size, bool clear) {
  ZT_ASSERT_MSG(fStructure->FieldCount() > 0, SZtCheckStructure);
  ZT_ASSERT(size >= 0);
  if (clear) {
    FreeBuffer();
    fRowBuffer = NewZeroed(size);
  } else {
    fRowBuffer = static_cast<Byte*>(Reallocate(fRowBuffer, size_t(size)));
    if (size > fOldDataSize) std::memset(fRowBuffer + fOldDataSize, 0, size_t(size - fOldDataSize));
  }
  fOldDataSize = size;
}

Int64 TZtCustomRowBuffer::RequiredBufferSize() const { return fStructure->RecordSize(); }

TZtDataTypes TZtCustomRowBuffer::OutOfLineDataTypes() const { return {dtVarBytes, dtMemo}; }

void TZtCustomRowBuffer::Clear() { FreeBuffer(); }

// A source that never had a record leaves this one zeroed.
void TZtCustomRowBuffer::AssignFrom(TZtCustomRowBuffer* source) {
  ZT_ASSERT(source);
  if (source == this) return;
  fStructure->AssignFrom(source->Structure());
  ResizeBuffer(source->Structure()->RecordSize(), true);
  const Byte* from = source->CurrentRecord();
  Byte* to = CurrentRecord();
  ZT_ASSERT_MSG(to, SZtCheckStructure);
  if (from) CopyRecord(to, from, *source);
}

// ---------------------------------------------------------------------------
// TZtCustomRowBuffer: wire form

void TZtCustomRowBuffer::WriteRecord(IZtTCPWriter* writer, const Byte* record) {
  const Integer size = fStructure->RecordSize();
  const bool blobs = fStructure->HasBlobs();
  if (!blobs) {
    writer->WriteBinary(record, size);
    // The flag tells the reader whether lengths and blocks follow the image; ReadRecord compares
    // it with its own structure.
    writer->WriteBoolean(false);
    return;
  }
  // Handles mean nothing elsewhere: the image goes out with zeros there.
  fScratch.assign(record, record + size);
  // The offset of 4 skips the length, so only the handle is cleared in the scratch copy and the
  // live record keeps its blocks.
  for (const auto& f : fStructure->fFields)
    if (IsOutOfLine(f)) std::memset(fScratch.data() + f.fFieldOffset + 4, 0, 8);
  writer->WriteBinary(fScratch.data(), size);
  writer->WriteBoolean(true);
  // The blocks follow in column order, each after its own length. ReadRecord walks the columns in
  // the same order and takes these lengths, not those in the image.
  for (const auto& f : fStructure->fFields) {
    if (!IsOutOfLine(f)) continue;
    const Byte* column = record + f.fFieldOffset;
    const Integer length = std::max(SlotLength(column), 0);
    writer->WriteInteger(length);
    if (length > 0) writer->WriteBinary(SlotBlock(column), length);
  }
}

void TZtCustomRowBuffer::ReadRecord(IZtTCPReader* reader, Byte* record) {
  reader->ReadBinary(record, fStructure->RecordSize());
  // Nothing of the image is trusted: handles are dropped at once, in-line
  // string lengths must lie within their room.
  if (fStructure->HasBlobs()) ForgetRecordBlocks(record);
  for (const auto& f : fStructure->fFields) {
    if (f.fDataType != dtString || IsOutOfLine(f)) continue;
    const Integer length = LoadI32(record + f.fFieldOffset);
    if (length > f.DataSize() - 4)
      Damaged(Format(u"string of %d bytes in column \"%s\" of %d bytes", {length, f.fFieldName, f.DataSize() - 4}));
  }
  if (reader->ReadBoolean() != fStructure->HasBlobs()) Damaged(u"out-of-line flag differs from the structure");
  if (!fStructure->HasBlobs()) return;
  for (const auto& f : fStructure->fFields) {
    if (!IsOutOfLine(f)) continue;
    const Integer length = reader->ReadInteger();
    // A length of 0 or less means no block follows; the slot was already emptied above.
    if (length <= 0) continue;
    // The announced length is compared with what is left before memory is taken for it. A negative
    // `left` means that the reader cannot tell, and then the read itself has to fail.
    const Int64 left = ZtTCPBytesLeft(reader);
    if (left >= 0 && length > left) throw ETCPDisconnected(String(SZtTCPDataEnded));
    Byte* block = NewBlock(nullptr, length);
    try {
      reader->ReadBinary(block, length);
    } catch (...) {
      // The block is not in its slot yet, so nothing else would free it.
      std::free(block);
      throw;
    }
    SetSlot(record + f.fFieldOffset, length, block);
  }
}

// The order is version, structure flag, the structure if announced, checksum. ReadHeader depends
// on it.
void TZtCustomRowBuffer::WriteHeader(IZtTCPWriter* writer, bool withStructure) {
  writer->WriteInteger(fLoadSaveVersion);
  writer->WriteBoolean(withStructure);
  if (withStructure) fStructure->SaveStructure(writer);
  writer->WriteString(fStructure->StructureCheckSum());
}

// Without a structure on the wire the checksum must equal the one held here, so this buffer must
// have received the structure earlier, by a load or by AssignFrom. The result tells whether a
// structure came along.
bool TZtCustomRowBuffer::ReadHeader(IZtTCPReader* reader) {
  if (reader->ReadInteger() != fLoadSaveVersion)
    throw ZtError::Create(12200, SZtCannotLoadDataVersion, esFatal);
  const bool withStructure = reader->ReadBoolean();
  if (withStructure) {
    fStructure->LoadStructure(reader);
    try {
      fStructure->SetStructureCheckSum(reader->ReadString());
    } catch (...) {
      // The old checksum must not vouch for the new columns.
      fStructure->fStructureChanged = true;
      throw;
    }
  } else if (reader->ReadString() != fStructure->StructureCheckSum()) {
    throw ZtError::Create(12201, SZtCannotLoadStructureDiffers, esFatal);
  }
  return withStructure;
}

// With `all` the memory itself goes; without it only the blocks are freed and the memory stays for
// reuse. Both need the structure the data was made with.
void TZtCustomRowBuffer::DropData(bool all) {
  if (all)
    FreeBuffer();
  else if (fRowBuffer)
    FreeRecordBlocks(fRowBuffer, fOldDataSize);
}

void TZtCustomRowBuffer::ReadRowData(IZtTCPReader* reader) {
  const Integer recordSize = fStructure->RecordSize();
  // Without columns WriteRowData writes nothing at all, so nothing may be read here either.
  if (fStructure->FieldCount() == 0) return;
  const Integer size = reader->ReadInteger();
  if (size != recordSize) Damaged(Format(u"record of %d bytes for a structure of %d bytes", {size, recordSize}));
  const Int64 left = ZtTCPBytesLeft(reader);
  // Data that is too short is refused before the record is allocated.
  if (left >= 0 && recordSize > left) throw ETCPDisconnected(String(SZtTCPDataEnded));
  ResizeBuffer(recordSize, true);
  Byte* record = CurrentRecord();
  ZT_ASSERT_MSG(record, SZtCheckStructure);
  ReadRecord(reader, record);
}

void TZtCustomRowBuffer::WriteRowData(IZtTCPWriter* writer) {
  if (fStructure->FieldCount() == 0) return;
  const Byte* record = CurrentRecord();
  // There must be a record to send; unlike the getters, saving does not create one.
  ZT_ASSERT_MSG(record, SZtCheckStructure);
  writer->WriteInteger(fStructure->RecordSize());
  WriteRecord(writer, record);
}

// Sends no structure, only its checksum, so the receiver must already hold the same structure.
// NetSaveS sends both.
void TZtCustomRowBuffer::NetSave(IZtTCPWriter* writer) {
  WriteHeader(writer, false);
  WriteRowData(writer);
}

void TZtCustomRowBuffer::NetSaveS(IZtTCPWriter* writer) {
  WriteHeader(writer, true);
  WriteRowData(writer);
}

void TZtCustomRowBuffer::NetLoad(IZtTCPReader* reader) {
  try {
    // Old blocks are freed first, while the structure that locates them is still in place; the
    // header may replace it.
    DropData(false);
    ReadHeader(reader);
    ReadRowData(reader);
  } catch (...) {
    // A complete structure and no half-read rows.
    DropData(true);
    throw;
  }
}

// ---------------------------------------------------------------------------
// TZtCustomRowBuffer: typed access

TMaybe<Integer> TZtCustomRowBuffer::GetIntDataN(Integer index) {
  const TColumn c = Column(index);
  Integer value = 0;
  switch (c.field->fDataType) {
    case dtInteger: value = LoadI32(c.data); break;
    case dtInt64: {
      // A 64-bit value is returned as Integer only when it fits; otherwise the error names the
      // column instead of cutting the number.
      const Int64 v = LoadI64(c.data);
      if (v < std::numeric_limits<Integer>::min() || v > std::numeric_limits<Integer>::max())
        throw ZtError::CreateFmt(12200, SZtRowBufferReadInt64, esFatal,
                                 {u"TZtCustomRowBuffer.GetIntData", ColumnNameForMessage(*c.field),
                                  TypeName(dtInteger), TypeName(dtInt64)});
      value = Integer(v);
      break;
    }
    case dtFloat:
    case dtDate:
    case dtTime:
    // Fractions are cut toward zero: 2.9 gives 2 and -2.9 gives -2.
    case dtDateTime: value = TruncateFloat<Integer>(LoadF64(c.data)); break;
    default: RaiseReadType(u"TZtCustomRowBuffer.GetIntData", *c.field, dtInteger);
  }
  return TMaybe<Integer>(MarkIsNull(c), value);
}

// The variants without N drop the null flag and return whatever value is stored beside it.
Integer TZtCustomRowBuffer::GetIntData(Integer index) { return GetIntDataN(index).fValue; }

TMaybe<Int64> TZtCustomRowBuffer::GetInt64DataN(Integer index) {
  const TColumn c = Column(index);
  Int64 value = 0;
  switch (c.field->fDataType) {
    case dtInt64: value = LoadI64(c.data); break;
    case dtInteger: value = LoadI32(c.data); break;
    case dtFloat:
    case dtDate:
    case dtTime:
    case dtDateTime: value = TruncateFloat<Int64>(LoadF64(c.data)); break;
    default: RaiseReadType(u"TZtCustomRowBuffer.GetInt64Data", *c.field, dtInt64);
  }
  return TMaybe<Int64>(MarkIsNull(c), value);
}

Int64 TZtCustomRowBuffer::GetInt64Data(Integer index) { return GetInt64DataN(index).fValue; }

TMaybe<double> TZtCustomRowBuffer::GetFloatDataN(Integer index) {
  const TColumn c = Column(index);
  double value = 0;
  switch (c.field->fDataType) {
    case dtFloat:
    case dtDate:
    case dtTime:
    case dtDateTime: value = LoadF64(c.data); break;
    case dtInteger: value = LoadI32(c.data); break;
    // Whole numbers beyond 2^53 may lose their last digits in a double.
    case dtInt64: value = double(LoadI64(c.data)); break;
    default: RaiseReadType(u"TZtCustomRowBuffer.GetFloatData", *c.field, dtFloat);
  }
  return TMaybe<double>(MarkIsNull(c), value);
}

double TZtCustomRowBuffer::GetFloatData(Integer index) { return GetFloatDataN(index).fValue; }

TMaybe<String> TZtCustomRowBuffer::GetStrDataN(Integer index) {
  const TColumn c = Column(index);
  // Memo columns go to GetMemoDataN, which in turn sends string columns back here; each type is
  // passed on in one direction only, so the two do not loop.
  if (c.field->fDataType == dtMemo) return GetMemoDataN(index);
  if (c.field->fDataType != dtString || IsOutOfLine(*c.field))
    RaiseReadType(u"TZtCustomRowBuffer.GetStrData", *c.field, dtString);
  const Integer length = LoadI32(c.data);
  // A length beyond the room never gets in (setters refuse it, loading
  // checks it); should one be there, nothing outside the column is read.
  ZT_ASSERT_MSG(length <= c.field->DataSize() - 4, SZtCheckStructure);
  return TMaybe<String>(MarkIsNull(c), Utf16FromBytes(c.data + 4, length));
}

String TZtCustomRowBuffer::GetStrData(Integer index) { return GetStrDataN(index).fValue; }

void TZtCustomRowBuffer::SetStrDataN(Integer index, const TMaybe<String>& value) {
  const TColumn c = Column(index);
  if (c.field->fDataType != dtString || IsOutOfLine(*c.field))
    RaiseWriteType(u"TZtCustomRowBuffer.SetStrData", *c.field, dtString);
  // The room is what Init reserved. With 10 characters it is 20 bytes, and a text of 11 characters
  // (22 bytes) raises an error rather than being cut.
  const Int64 room = c.field->DataSize() - 4;
  const Int64 bytes = 2 * Int64(value.fValue.size());
  if (bytes > room)
    throw ZtError::CreateFmt(12200, SZtRowBufferStringTooLong, esFatal,
                             {u"TZtCustomRowBuffer.SetStrData", Int64(value.fValue.size()),
                              ColumnNameForMessage(*c.field), room / 2});
  // Bytes behind a shorter new text keep their old content; only the stored length decides what is
  // read back.
  StoreI32(c.data, Integer(bytes));
  if (bytes > 0) std::memcpy(c.data + 4, value.fValue.data(), size_t(bytes));
  SetMark(c, value.GetIsNothing());
}

void TZtCustomRowBuffer::SetStrData(Integer index, StringView value) {
  SetStrDataN(index, TMaybe<String>(false, String(value)));
}

TMaybe<bool> TZtCustomRowBuffer::GetBoolDataN(Integer index) {
  // Booleans have no column type of their own. They are kept as the text ZtBoolToAN gives and read
  // back with ZtANToBool.
  const TMaybe<String> s = GetStrDataN(index);
  return TMaybe<bool>(s.GetIsNothing(), ZtANToBool(s.fValue));
}

bool TZtCustomRowBuffer::GetBoolData(Integer index) { return GetBoolDataN(index).fValue; }

void TZtCustomRowBuffer::SetBoolDataN(Integer index, const TMaybe<bool>& value) {
  SetStrDataN(index, TMaybe<String>(value.GetIsNothing(), ZtBoolToAN(value.fValue)));
}

void TZtCustomRowBuffer::SetBoolData(Integer index, bool value) { SetBoolDataN(index, TMaybe<bool>(false, value)); }

// An Integer may also go into an Int64 column, where it is widened.
void TZtCustomRowBuffer::SetIntDataN(Integer index, const TMaybe<Integer>& value) {
  const TColumn c = Column(index);
  if (c.field->fDataType == dtInteger)
    StoreI32(c.data, value.fValue);
  else if (c.field->fDataType == dtInt64)
    StoreI64(c.data, value.fValue);
  else
    RaiseWriteType(u"TZtCustomRowBuffer.SetIntData", *c.field, dtInteger);
  SetMark(c, value.GetIsNothing());
}

void TZtCustomRowBuffer::SetIntData(Integer index, Integer value) { SetIntDataN(index, TMaybe<Integer>(false, value)); }

void TZtCustomRowBuffer::SetIntDataN(Integer index, const TMaybe<Int64>& value) {
  const TColumn c = Column(index);
  // The 64-bit overload takes only Int64 columns, so a value is never narrowed on the way in.
  if (c.field->fDataType != dtInt64) RaiseWriteType(u"TZtCustomRowBuffer.SetIntData", *c.field, dtInt64);
  StoreI64(c.data, value.fValue);
  SetMark(c, value.GetIsNothing());
}

void TZtCustomRowBuffer::SetIntData(Integer index, Int64 value) { SetIntDataN(index, TMaybe<Int64>(false, value)); }

void TZtCustomRowBuffer::SetFloatDataN(Integer index, const TMaybe<double>& value) {
  const TColumn c = Column(index);
  // Setters are stricter than getters: a float is not stored into an integer column, although
  // GetFloatDataN can read one.
  if (!IsFloatType(c.field->fDataType)) RaiseWriteType(u"TZtCustomRowBuffer.SetFloatData", *c.field, dtFloat);
  StoreF64(c.data, value.fValue);
  SetMark(c, value.GetIsNothing());
}

void TZtCustomRowBuffer::SetFloatData(Integer index, double value) {
  SetFloatDataN(index, TMaybe<double>(false, value));
}

// --- out-of-line columns ---

void TZtCustomRowBuffer::GetBlobData(Integer index, TStream* stream) {
  BlockToStream(OutOfLineColumn(index, u"TZtCustomRowBuffer.GetBlobData", dtVarBytes, false), stream);
}

// The stream is filled whether or not the column is null; the flag only reports the mark. The
// stream must be given, BlockToStream asserts it.
void TZtCustomRowBuffer::GetBlobDataN(Integer index, TMaybe<TStream*>& stream) {
  const TColumn c = OutOfLineColumn(index, u"TZtCustomRowBuffer.GetBlobData", dtVarBytes, false);
  BlockToStream(c, stream.fValue);
  stream.fIsJust = !MarkIsNull(c);
}

TMaybe<TBytes> TZtCustomRowBuffer::GetBlobDataN(Integer index) {
  const TColumn c = OutOfLineColumn(index, u"TZtCustomRowBuffer.GetBlobData", dtVarBytes, false);
  const Integer length = std::max(SlotLength(c.data), 0);
  const Byte* block = SlotBlock(c.data);
  TBytes out;
  // The bytes are copied, so this result stays valid after the record changes.
  if (length > 0) out.assign(block, block + length);
  return TMaybe<TBytes>(MarkIsNull(c), std::move(out));
}

TBytes TZtCustomRowBuffer::GetBlobData(Integer index) { return GetBlobDataN(index).fValue; }

// Hands out the block itself, without a copy. The pointer is valid until the column is stored
// again or its record is freed, and it is null for an empty value.
Integer TZtCustomRowBuffer::GetBlobDataN(Integer index, TMaybe<const void*>& data) {
  const TColumn c = OutOfLineColumn(index, u"TZtCustomRowBuffer.GetBlobData", dtVarBytes, false);
  const Integer length = SlotLength(c.data);
  data.fValue = length > 0 ? SlotBlock(c.data) : nullptr;
  data.fIsJust = !MarkIsNull(c);
  return length;
}

Integer TZtCustomRowBuffer::GetBlobData(Integer index, const void*& data) {
  TMaybe<const void*> m;
  const Integer length = GetBlobDataN(index, m);
  data = m.fValue;
  return length;
}

void TZtCustomRowBuffer::GetMemoData(Integer index, TStream* stream) {
  BlockToStream(OutOfLineColumn(index, u"TZtCustomRowBuffer.GetMemoData", dtMemo, false), stream);
}

void TZtCustomRowBuffer::GetMemoDataN(Integer index, TMaybe<TStream*>& stream) {
  const TColumn c = OutOfLineColumn(index, u"TZtCustomRowBuffer.GetMemoData", dtMemo, false);
  BlockToStream(c, stream.fValue);
  stream.fIsJust = !MarkIsNull(c);
}

Integer TZtCustomRowBuffer::GetMemoDataN(Integer index, TMaybe<const void*>& data) {
  const TColumn c = OutOfLineColumn(index, u"TZtCustomRowBuffer.GetMemoData", dtMemo, false);
  const Integer length = SlotLength(c.data);
  data.fValue = length > 0 ? SlotBlock(c.data) : nullptr;
  data.fIsJust = !MarkIsNull(c);
  return length;
}

Integer TZtCustomRowBuffer::GetMemoData(Integer index, const void*& data) {
  TMaybe<const void*> m;
  const Integer length = GetMemoDataN(index, m);
  data = m.fValue;
  return length;
}

TMaybe<String> TZtCustomRowBuffer::GetMemoDataN(Integer index) {
  // The type is looked at before any record is touched, so that string columns can be sent on and
  // other types refused with the memo wording.
  const TZtRowBufferField& f = fStructure->Field(index);
  if (f.fDataType == dtString) return GetStrDataN(index);
  if (f.fDataType != dtMemo) RaiseReadType(u"TZtCustomRowBuffer.GetMemoData", f, dtMemo);
  const TColumn c = OutOfLineColumn(index, u"TZtCustomRowBuffer.GetMemoData", dtMemo, false);
  return TMaybe<String>(MarkIsNull(c), Utf16FromBytes(SlotBlock(c.data), SlotLength(c.data)));
}

String TZtCustomRowBuffer::GetMemoData(Integer index) { return GetMemoDataN(index).fValue; }

void TZtCustomRowBuffer::SetBlobDataN(Integer index, const TMaybe<TStream*>& stream) {
  const TColumn c = OutOfLineColumn(index, u"TZtCustomRowBuffer.SetBlobData", dtVarBytes, true);
  // The value and the mark are independent: a null stream in a value marked as present stores
  // empty data that is not null.
  StoreBlockFromStream(c, stream.fValue);
  SetMark(c, stream.GetIsNothing());
}

void TZtCustomRowBuffer::SetBlobData(Integer index, TStream* stream) {
  SetBlobDataN(index, TMaybe<TStream*>(false, stream));
}

void TZtCustomRowBuffer::SetBlobDataN(Integer index, const TMaybe<const void*>& data, Integer size) {
  const TColumn c = OutOfLineColumn(index, u"TZtCustomRowBuffer.SetBlobData", dtVarBytes, true);
  // Without data the given size is ignored and the column becomes empty.
  StoreBlock(c, data.fValue, data.fValue ? size : 0);
  SetMark(c, data.GetIsNothing());
}

void TZtCustomRowBuffer::SetBlobData(Integer index, const void* data, Integer size) {
  SetBlobDataN(index, TMaybe<const void*>(false, data), size);
}

void TZtCustomRowBuffer::SetMemoDataN(Integer index, const TMaybe<TStream*>& stream) {
  const TColumn c = OutOfLineColumn(index, u"TZtCustomRowBuffer.SetMemoData", dtMemo, true);
  StoreBlockFromStream(c, stream.fValue);
  SetMark(c, stream.GetIsNothing());
}

void TZtCustomRowBuffer::SetMemoData(Integer index, TStream* stream) {
  SetMemoDataN(index, TMaybe<TStream*>(false, stream));
}

void TZtCustomRowBuffer::SetMemoDataN(Integer index, const TMaybe<const void*>& data, Integer size) {
  const TColumn c = OutOfLineColumn(index, u"TZtCustomRowBuffer.SetMemoData", dtMemo, true);
  StoreBlock(c, data.fValue, data.fValue ? size : 0);
  SetMark(c, data.GetIsNothing());
}

void TZtCustomRowBuffer::SetMemoData(Integer index, const void* data, Integer size) {
  SetMemoDataN(index, TMaybe<const void*>(false, data), size);
}

void TZtCustomRowBuffer::SetMemoDataN(Integer index, const TMaybe<String>& value) {
  const TColumn c = OutOfLineColumn(index, u"TZtCustomRowBuffer.SetMemoData", dtMemo, true);
  // OutOfLineColumn lets each out-of-line type through; this test refuses binary columns, while
  // memo and, in a batch buffer, string columns take the text.
  if (c.field->fDataType != dtMemo && c.field->fDataType != dtString)
    RaiseWriteType(u"TZtCustomRowBuffer.SetMemoData", *c.field, dtMemo);
  const Int64 bytes = 2 * Int64(value.fValue.size());
  ZT_ASSERT_MSG(bytes <= MaxInt, u"Text too large for a column");
  StoreBlock(c, value.fValue.data(), Integer(bytes));
  SetMark(c, value.GetIsNothing());
}

void TZtCustomRowBuffer::SetMemoData(Integer index, StringView value) {
  SetMemoDataN(index, TMaybe<String>(false, String(value)));
}

// --- as text ---

TMaybe<String> TZtCustomRowBuffer::GetDataAsStringN(Integer index) {
  const TColumn c = Column(index);
  switch (c.field->fDataType) {
    case dtString: return GetStrDataN(index);
    case dtInteger:
    case dtInt64: {
      // Both integer types are read through the 64-bit getter, which widens an Integer without
      // loss.
      const TMaybe<Int64> v = GetInt64DataN(index);
      return TMaybe<String>(v.GetIsNothing(), IntToStr(v.fValue));
    }
    case dtFloat:
    case dtDate:
    case dtTime:
    case dtDateTime: {
      // Dates and times come out as the plain number of their double, not as date text.
      const TMaybe<double> v = GetFloatDataN(index);
      return TMaybe<String>(v.GetIsNothing(), FloatToStr(v.fValue));
    }
    case dtVarBytes: throw ZtError::Create(12202, SZtBlobAsTextNotPossible, esSerious);
    case dtMemo: return GetMemoDataN(index);
    default: ZT_ASSERT_MSG(false, IntToStr(Integer(c.field->fDataType)));
  }
  return {};
}

String TZtCustomRowBuffer::GetDataAsString(Integer index) { return GetDataAsStringN(index).fValue; }

bool TZtCustomRowBuffer::IsNull(Integer index) { return MarkIsNull(Column(index)); }

// Counts the record with its marks plus the blocks. In a multi-row buffer the blocks are those of
// the current row only. It does not go through Column, so asking for the size allocates nothing.
Int64 TZtCustomRowBuffer::GetDataSize() {
  Int64 size = fStructure->RecordSize();
  const Byte* record = IsRowBufferNil() ? nullptr : CurrentRecord();
  if (!record || !fStructure->HasBlobs()) return size;
  for (const auto& f : fStructure->fFields)
    if (IsOutOfLine(f)) size += std::max(SlotLength(record + f.fFieldOffset), 0);
  return size;
}

Int64 TZtCustomRowBuffer::GetAllocatedSize(Integer index) {
  const TColumn c = Column(index);
  // This figure leaves out the null mark, unlike GetDataSize, which starts from the whole record.
  Int64 size = c.field->DataSize();
  if (IsOutOfLine(*c.field)) size += std::max(SlotLength(c.data), 0);
  return size;
}

// Gives "name=value;" for each column, binary data in hexadecimal. Nulls are not marked: they show
// the stored value. With `withCRLF` the breaks stand between the entries, not after the last.
String TZtCustomRowBuffer::Text(bool withCRLF) {
  String out;
  for (Integer i = 0; i < fStructure->FieldCount(); ++i) {
    const TColumn c = Column(i);
    if (withCRLF && !out.empty()) out += u"\r\n";
    const String& name = c.field->fFieldName;
    switch (c.field->fDataType) {
      case dtString: out += Format(u"%s=%s;", {name, GetStrDataN(i).fValue}); break;
      case dtFloat:
      case dtDate:
      case dtTime:
      case dtDateTime: out += Format(u"%s=%s;", {name, FloatToStr(GetFloatDataN(i).fValue)}); break;
      case dtVarBytes: {
        const TBytes bytes = GetBlobDataN(i).fValue;
        out += Format(u"%s=%s;", {name, ZRLBuffer::BinToHex(bytes)});
        break;
      }
      case dtMemo: out += Format(u"%s=%s;", {name, GetMemoDataN(i).fValue}); break;
      case dtInteger:
      case dtInt64: out += Format(u"%s=%d;", {name, GetInt64DataN(i).fValue}); break;
      default: ZT_ASSERT_MSG(false, IntToStr(Integer(c.field->fDataType)));
    }
  }
  return out;
}

// ---------------------------------------------------------------------------
// TZtParamRowBuffer

Integer TZtParamRowBuffer::IndexOf(StringView name) const {
  // A name without a column is an assertion failure, so the methods that take names never pass -1
  // on as an index.
  const Integer index = fStructure->FindField(name);
  ZT_ASSERT_MSG(index >= 0, Format(u"Column \"%s\" not found", {name}));
  return index;
}

Integer TZtParamRowBuffer::GetIntData(StringView name) { return GetIntData(IndexOf(name)); }
TMaybe<Integer> TZtParamRowBuffer::GetIntDataN(StringView name) { return GetIntDataN(IndexOf(name)); }
Int64 TZtParamRowBuffer::GetInt64Data(StringView name) { return GetInt64Data(IndexOf(name)); }
TMaybe<Int64> TZtParamRowBuffer::GetInt64DataN(StringView name) { return GetInt64DataN(IndexOf(name)); }
double TZtParamRowBuffer::GetFloatData(StringView name) { return GetFloatData(IndexOf(name)); }
TMaybe<double> TZtParamRowBuffer::GetFloatDataN(StringView name) { return GetFloatDataN(IndexOf(name)); }
String TZtParamRowBuffer::GetStrData(StringView name) { return GetStrData(IndexOf(name)); }
TMaybe<String> TZtParamRowBuffer::GetStrDataN(StringView name) { return GetStrDataN(IndexOf(name)); }
String TZtParamRowBuffer::GetDataAsString(StringView name) { return GetDataAsString(IndexOf(name)); }
TMaybe<String> TZtParamRowBuffer::GetDataAsStringN(StringView name) { return GetDataAsStringN(IndexOf(name)); }

void TZtParamRowBuffer::CreateParameters(TZtParameters* params) {
  ZT_ASSERT(params);
  CFxBufferFunc::CreateParametersFromRowBuffer(this, params);
}

// The type of the parameter, not of the column, chooses the getter; see CFxBufferFunc::GetParam.
void TZtParamRowBuffer::GetParamData(Integer index, TZtParameter* param) { CFxBufferFunc::GetParam(this, index, param); }

// ---------------------------------------------------------------------------
// TZtInputRowBuffer

void TZtInputRowBuffer::ResizeBuffer(Int64 size, bool) {
  ZT_ASSERT_MSG(fStructure->FieldCount() > 0, SZtCheckStructure);
  ZT_ASSERT(size >= 0);
  // The clear argument is ignored in this class: NewColumn asks for more room while the earlier
  // columns already hold values, which must stay.
  if (fRowBuffer && fOldDataSize >= size) return;
  if (!fRowBuffer) {
    // At least 1024 bytes are taken at first, so short parameter lists are built without moving
    // the record.
    const Int64 n = std::max<Int64>(size, 1024);
    fRowBuffer = NewZeroed(n);
    fOldDataSize = n;
    return;
  }
  // Twice the needed size is taken, so a record that grows column by column moves only now and
  // then: when 1100 bytes are needed after the first 1024, the buffer becomes 2200.
  const Int64 n = 2 * size;
  fRowBuffer = static_cast<Byte*>(Reallocate(fRowBuffer, size_t(n)));
  std::memset(fRowBuffer + fOldDataSize, 0, size_t(n - fOldDataSize));
  fOldDataSize = n;
}

// The structure may be changed only while fCanModifyStructure is set, and the flag is taken back
// on success and on failure alike.
void TZtInputRowBuffer::Clear() {
  FreeBuffer();
  fCanModifyStructure = true;
  try {
    fStructure->Clear();
  } catch (...) {
    fCanModifyStructure = false;
    throw;
  }
  fCanModifyStructure = false;
}

void TZtInputRowBuffer::AssignFrom(TZtCustomRowBuffer* source) {
  ZT_ASSERT(source);
  if (source == this) return;
  // The old blocks must go here, because ResizeBuffer of this class keeps the record and
  // CopyRecord overwrites slots without freeing them.
  FreeBuffer();
  fCanModifyStructure = true;
  try {
    TZtParamRowBuffer::AssignFrom(source);
  } catch (...) {
    fCanModifyStructure = false;
    throw;
  }
  fCanModifyStructure = false;
}

// Only NetSaveS can be used: the columns are made up as values are added, so a receiver needs the
// structure with the data.
void TZtInputRowBuffer::NetSave(IZtTCPWriter*) { ZT_ASSERT_MSG(false, SZtNotSupported); }

// Common path of the New... methods: adds a column, lays the record out again, grows the memory
// and then lets `store` write the value. The result is the index of the new column.
template <class F>
Integer TZtInputRowBuffer::NewColumn(StringView name, TZtDataType dataType, Integer room, F&& store) {
  // The permission to change the structure lasts as long as this object, so each way out of the
  // method, exceptions included, withdraws it.
  struct TPermission {
    bool& flag;
    explicit TPermission(bool& f) : flag(f) { flag = true; }
    ~TPermission() { flag = false; }
  } permission(fCanModifyStructure);
  const Integer index = fStructure->FieldCount();
  try {
    PZtRowBufferField field = fStructure->AddNewField();
    field->Init(name, dataType, room);
    // The new column lies at the end, so the offsets of the earlier ones do not change and their
    // values need no move within the record.
    fStructure->CalculateRecordSize();
    ResizeBuffer(RequiredBufferSize(), true);
  } catch (...) {
    // The column goes again; the values stored so far stay.
    if (fStructure->FieldCount() > index) {
      fStructure->fFields.resize(size_t(index));
      fStructure->CalculateRecordSize();
    }
    throw;
  }
  // The value goes in last, when the column has its final offset and zeroed memory behind it.
  store(index);
  return index;
}

Integer TZtInputRowBuffer::NewIntDataN(StringView name, const TMaybe<Integer>& value) {
  return NewColumn(name, dtInteger, 0, [&](Integer i) { SetIntDataN(i, value); });
}
Integer TZtInputRowBuffer::NewIntData(StringView name, Integer value) {
  return NewIntDataN(name, TMaybe<Integer>(false, value));
}
Integer TZtInputRowBuffer::NewInt64DataN(StringView name, const TMaybe<Int64>& value) {
  return NewColumn(name, dtInt64, 0, [&](Integer i) { SetIntDataN(i, value); });
}
Integer TZtInputRowBuffer::NewInt64Data(StringView name, Int64 value) {
  return NewInt64DataN(name, TMaybe<Int64>(false, value));
}

Integer TZtInputRowBuffer::NewStrDataN(StringView name, const TMaybe<String>& value) {
  // The limit keeps two bytes per character, the length prefix and the null mark within an
  // Integer.
  ZT_ASSERT_MSG(value.fValue.size() <= size_t(MaxInt / 2 - 16), u"Text too large for a column");
  // The column gets exactly the room of this first value, or 10 characters for a name that
  // ZtNameRefersToID accepts; a longer text stored later is refused by SetStrDataN.
  return NewColumn(name, dtString, Integer(value.fValue.size()), [&](Integer i) { SetStrDataN(i, value); });
}
Integer TZtInputRowBuffer::NewStrData(StringView name, StringView value) {
  return NewStrDataN(name, TMaybe<String>(false, String(value)));
}

Integer TZtInputRowBuffer::NewGuidDataN(StringView name, const TMaybe<TGUID>& value) {
  return NewStrDataN(name, TMaybe<String>(value.GetIsNothing(), ZRLGuid::Pack(value.fValue)));
}
Integer TZtInputRowBuffer::NewGuidData(StringView name, const TGUID& value) {
  return NewGuidDataN(name, TMaybe<TGUID>(false, value));
}

Integer TZtInputRowBuffer::NewBoolDataN(StringView name, const TMaybe<bool>& value) {
  // There is room for a single character, which the text from ZtBoolToAN has to fit.
  return NewColumn(name, dtString, 1, [&](Integer i) { SetBoolDataN(i, value); });
}
Integer TZtInputRowBuffer::NewBoolData(StringView name, bool value) {
  return NewBoolDataN(name, TMaybe<bool>(false, value));
}

Integer TZtInputRowBuffer::NewFloatDataN(StringView name, const TMaybe<double>& value, TZtDataType dataType) {
  // The type is checked before the column is made, so a wrong type leaves no column behind.
  ZT_ASSERT_MSG(IsFloatType(dataType), Format(u"Unsupported column type %d", {Integer(dataType)}));
  return NewColumn(name, dataType, 0, [&](Integer i) { SetFloatDataN(i, value); });
}
Integer TZtInputRowBuffer::NewFloatData(StringView name, double value, TZtDataType dataType) {
  return NewFloatDataN(name, TMaybe<double>(false, value), dataType);
}

Integer TZtInputRowBuffer::NewBlobDataN(StringView name, const TMaybe<TStream*>& stream) {
  return NewColumn(name, dtVarBytes, 0, [&](Integer i) { SetBlobDataN(i, stream); });
}
Integer TZtInputRowBuffer::NewBlobData(StringView name, TStream* stream) {
  return NewBlobDataN(name, TMaybe<TStream*>(false, stream));
}
Integer TZtInputRowBuffer::NewBlobDataN(StringView name, const TMaybe<TBytes>& value) {
  ZT_ASSERT_MSG(value.fValue.size() <= size_t(MaxInt), u"Data too large for a column");
  // The lambda runs before NewColumn returns, so capturing the value by reference is enough;
  // StoreBlock copies the bytes.
  return NewColumn(name, dtVarBytes, 0, [&](Integer i) {
    SetBlobDataN(i, TMaybe<const void*>(value.GetIsNothing(), value.fValue.data()), Integer(value.fValue.size()));
  });
}
Integer TZtInputRowBuffer::NewBlobData(StringView name, const TBytes& value) {
  return NewBlobDataN(name, TMaybe<TBytes>(false, value));
}

Integer TZtInputRowBuffer::NewMemoDataN(StringView name, const TMaybe<TStream*>& stream) {
  return NewColumn(name, dtMemo, 0, [&](Integer i) { SetMemoDataN(i, stream); });
}
Integer TZtInputRowBuffer::NewMemoData(StringView name, TStream* stream) {
  return NewMemoDataN(name, TMaybe<TStream*>(false, stream));
}
Integer TZtInputRowBuffer::NewMemoDataN(StringView name, const TMaybe<String>& value) {
  return NewColumn(name, dtMemo, 0, [&](Integer i) { SetMemoDataN(i, value); });
}
Integer TZtInputRowBuffer::NewMemoData(StringView name, StringView value) {
  return NewMemoDataN(name, TMaybe<String>(false, String(value)));
}

// Each value is stored as present, since the variants without N are used. Booleans become string
// columns, dates and times dtFloat columns.
Integer TZtInputRowBuffer::NewFromParam(TZtParameter* param) {
  ZT_ASSERT(param);
  switch (param->DataType()) {
    case dtString:
    case dtBoolean: return NewStrData(param->Name(), param->AsString());
    case dtInteger: return NewIntData(param->Name(), param->AsInteger());
    case dtFloat:
    case dtDate:
    case dtTime:
    case dtDateTime: return NewFloatData(param->Name(), param->AsFloat(), dtFloat);
    case dtVarBytes: {
      auto* raw = dynamic_cast<TZtRawParameter*>(param);
      // The type number alone does not give the class; the parameter must really be a raw one to
      // write its bytes to a stream. The memo case below works the same way.
      ZT_ASSERT(raw);
      TZRLMemoryStream stream;
      raw->SaveDataToStream(&stream);
      return NewBlobData(param->Name(), &stream);
    }
    case dtMemo: {
      auto* memo = dynamic_cast<TZtCustomMemoParameter*>(param);
      ZT_ASSERT(memo);
      TZRLMemoryStream stream;
      memo->SaveDataToStream(&stream);
      return NewMemoData(param->Name(), &stream);
    }
    case dtInt64: return NewInt64Data(param->Name(), param->AsInt64());
    default: ZT_ASSERT_MSG(false, Format(u"Unsupported parameter type %d", {Integer(param->DataType())}));
  }
  return -1;
}

void TZtInputRowBuffer::NewFromParams(TZtParameters* params) {
  if (!params) return;
  for (Integer i = 0; i < params->Count(); ++i) NewFromParam(params->GetParam(i));
}

// Rebuilds the columns one by one from the values, while AssignFrom copies the layout. String
// columns therefore get the room of the present text, date and time columns become dtFloat, and
// null marks are kept.
void TZtInputRowBuffer::Assign(TZtInputRowBuffer* source) {
  ZT_ASSERT(source);
  if (source == this) return;
  Clear();
  for (Integer i = 0; i < source->Structure()->FieldCount(); ++i) {
    const TZtRowBufferField& f = source->Structure()->Field(i);
    switch (f.fDataType) {
      case dtString: NewStrDataN(f.fFieldName, source->GetStrDataN(i)); break;
      case dtInteger: NewIntDataN(f.fFieldName, source->GetIntDataN(i)); break;
      case dtFloat:
      case dtDate:
      case dtTime:
      case dtDateTime: NewFloatDataN(f.fFieldName, source->GetFloatDataN(i), dtFloat); break;
      case dtVarBytes: NewBlobDataN(f.fFieldName, source->GetBlobDataN(i)); break;
      case dtMemo: NewMemoDataN(f.fFieldName, source->GetMemoDataN(i)); break;
      case dtInt64: NewInt64DataN(f.fFieldName, source->GetInt64DataN(i)); break;
      default: ZT_ASSERT_MSG(false, Format(u"Unsupported column type %d", {Integer(f.fDataType)}));
    }
  }
}

// ---------------------------------------------------------------------------
// TZtMultiRowsBuffer

TZtMultiRowsBuffer::TZtMultiRowsBuffer() { fLoadSaveVersion = 1; }

// The rows must be freed here, before the base destructor runs and the structure that locates
// their blocks is destroyed.
TZtMultiRowsBuffer::~TZtMultiRowsBuffer() { TZtMultiRowsBuffer::FreeBuffer(); }

bool TZtMultiRowsBuffer::IsRowBufferNil() const { return fMultiRowBuffer == nullptr; }

// Multiplies in size_t, since row times record size may exceed an Integer. There is no bounds
// check, and the pointer becomes invalid when Reserve moves the memory.
Byte* TZtMultiRowsBuffer::RowAt(Integer row) const {
  return fMultiRowBuffer + size_t(row) * size_t(fStructure->RecordSize());
}

// The limit is the number of allocated rows, not fRowCount, so the first row can be used before
// NewRow has counted it.
Byte* TZtMultiRowsBuffer::CurrentRecord() const {
  const Int64 recordSize = fStructure->RecordSize();
  if (!fMultiRowBuffer || fCurrentRow < 0 || fCurrentRow >= fAvailableRows ||
      (Int64(fCurrentRow) + 1) * recordSize > fOldDataSize)
    return nullptr;
  return RowAt(fCurrentRow);
}

void TZtMultiRowsBuffer::ClearRowsData() {
  if (fMultiRowBuffer && fStructure->HasBlobs()) {
    const Int64 recordSize = fStructure->RecordSize();
    // All allocated rows are visited, not only the counted ones, because a column may have been
    // stored in a row that NewRow never counted.
    for (Integer row = 0; row < fAvailableRows && (Int64(row) + 1) * recordSize <= fOldDataSize; ++row)
      FreeRecordBlocks(RowAt(row), recordSize);
  }
  // The memory keeps its old bytes; NewRow zeroes each row when it takes it into use.
  fCurrentRow = 0;
  fRowCount = 0;
}

void TZtMultiRowsBuffer::FreeBuffer() {
  if (!fMultiRowBuffer) return;
  ClearRowsData();
  std::free(fMultiRowBuffer);
  fMultiRowBuffer = nullptr;
  fOldDataSize = 0;
}

// Does not touch fAvailableRows. The callers set that first and pass RequiredBufferSize, so that
// both always describe the same memory.
void TZtMultiRowsBuffer::ResizeBuffer(Int64 size, bool clear) {
  ZT_ASSERT_MSG(fStructure->FieldCount() > 0, SZtCheckStructure);
  ZT_ASSERT(size >= 0);
  if (clear) {
    FreeBuffer();
    fMultiRowBuffer = NewZeroed(size);
  } else {
    fMultiRowBuffer = static_cast<Byte*>(Reallocate(fMultiRowBuffer, size_t(size)));
    if (size > fOldDataSize) std::memset(fMultiRowBuffer + fOldDataSize, 0, size_t(size - fOldDataSize));
  }
  fOldDataSize = size;
  fCurrentRow = 0;
}

Int64 TZtMultiRowsBuffer::RequiredBufferSize() const { return Int64(fAvailableRows) * fStructure->RecordSize(); }

// After clearing, the next NewRow allocates room for 100 rows at once.
void TZtMultiRowsBuffer::Clear() {
  FreeBuffer();
  fRowCount = 0;
  fAvailableRows = 100;
  fCurrentRow = 0;
}

// Keeps the existing rows and the current row, unlike ResizeBuffer. When `rows` is below the
// present number, the rows cut off must hold no blocks; the load empties them beforehand.
void TZtMultiRowsBuffer::Reserve(Integer rows) {
  const Int64 size = Int64(rows) * fStructure->RecordSize();
  // The counters change only after the memory was obtained, so a failure leaves the buffer with
  // its old size.
  fMultiRowBuffer = static_cast<Byte*>(Reallocate(fMultiRowBuffer, size_t(size)));
  if (size > fOldDataSize) std::memset(fMultiRowBuffer + fOldDataSize, 0, size_t(size - fOldDataSize));
  fOldDataSize = size;
  fAvailableRows = rows;
}

// Appends an empty row and makes it the current one, so that the setters called next fill it.
void TZtMultiRowsBuffer::NewRow() {
  if (!fMultiRowBuffer) ResizeBuffer(RequiredBufferSize(), true);
  if (fRowCount >= fAvailableRows) {
    ZT_ASSERT_MSG(fAvailableRows < MaxInt, u"Too many rows");
    // Doubling, at most 100,000 rows at a time; from 0 to 1.
    const Integer grow = std::max(1, std::min(fAvailableRows, 100000));
    Reserve(Integer(std::min<Int64>(Int64(fAvailableRows) + grow, MaxInt)));
  }
  // The address is taken after Reserve, which may have moved all rows.
  Byte* row = RowAt(fRowCount);
  // The row may have been written before it was counted, so its blocks are freed before the zeros
  // wipe their handles.
  FreeRecordBlocks(row, fStructure->RecordSize());
  std::memset(row, 0, size_t(fStructure->RecordSize()));
  fCurrentRow = fRowCount;
  ++fRowCount;
}

void TZtMultiRowsBuffer::FirstRow() { fCurrentRow = 0; }

void TZtMultiRowsBuffer::NextRow() {
  ZT_ASSERT(fMultiRowBuffer);
  // There is no stop at the last row. The caller compares with the row count; once past the
  // allocated rows, Column fails its assertion.
  ++fCurrentRow;
}

// Makes each row current before the call, so the procedure can use the ordinary getters and
// setters. The count is read again each time, so rows appended meanwhile are visited too.
// Afterwards the current row is not restored.
void TZtMultiRowsBuffer::Each(const TProcRef<TZtCustomRowBuffer*, Integer>& proc) {
  for (Integer row = 0; row < fRowCount; ++row) {
    fCurrentRow = row;
    proc.Invoke(this, row);
  }
}

void TZtMultiRowsBuffer::Each(const TProcRef<TZtCustomRowBuffer*>& proc) {
  for (Integer row = 0; row < fRowCount; ++row) {
    fCurrentRow = row;
    proc.Invoke(this);
  }
}

// Sizes the memory ahead for a known number of rows; it is allowed only while no row is counted,
// because the memory is made anew.
void TZtMultiRowsBuffer::GuessRowsCount(Integer count) {
  ZT_ASSERT(count > 0);
  ZT_ASSERT(fRowCount == 0);
  if (fAvailableRows == count && fMultiRowBuffer) return;
  // This must come before fAvailableRows changes, since the old number tells which rows may hold
  // blocks.
  ClearRowsData();
  fAvailableRows = count;
  ResizeBuffer(RequiredBufferSize(), true);
}

void TZtMultiRowsBuffer::AssignFrom(TZtCustomRowBuffer* source) {
  ZT_ASSERT(source);
  if (source == this) return;
  // A single-row source is copied into the current row; no row is added. The caller therefore
  // calls NewRow first, and the layouts must already agree, as CopyRecord checks.
  if (dynamic_cast<TZtRowBuffer*>(source)) {
    Byte* row = CurrentRecord();
    ZT_ASSERT_MSG(row, SZtCheckStructure);
    // CopyRecord and the zeroing below would overwrite these handles, so the old blocks are freed
    // first.
    FreeRecordBlocks(row, fStructure->RecordSize());
    if (const Byte* from = source->CurrentRecord())
      CopyRecord(row, from, *source);
    else
      std::memset(row, 0, size_t(fStructure->RecordSize()));
    return;
  }
  auto* rows = dynamic_cast<TZtMultiRowsBuffer*>(source);
  ZT_ASSERT_MSG(rows, SZtAssignmentNotImplemented);
  // From another multi-row buffer everything is replaced, structure included. The rows go first,
  // while their structure is still known.
  Clear();
  fStructure->Clear();
  fStructure->AssignFrom(rows->Structure());
  for (Integer row = 0; row < rows->fRowCount; ++row) {
    NewRow();
    CopyRecord(RowAt(fCurrentRow), rows->RowAt(row), *rows);
  }
}

// Without `all` the memory stays, and ReadRowData reuses it when the loaded structure has the same
// layout.
void TZtMultiRowsBuffer::DropData(bool all) {
  if (all)
    FreeBuffer();
  else
    ClearRowsData();
}

void TZtMultiRowsBuffer::ReadRowData(IZtTCPReader* reader) {
  const Integer rows = reader->ReadInteger();
  if (rows < 0) Damaged(Format(u"row count %d", {rows}));
  const Integer recordSize = fStructure->RecordSize();
  // Without columns the record size is 0, which must not reach the divisions below; the only valid
  // row count is then 0.
  if (fStructure->FieldCount() == 0) {
    if (rows > 0) Damaged(Format(u"%d rows without columns", {rows}));
    fRowCount = 0;
    return;
  }
  // Room for the announced rows as far as the data can hold them; from a
  // reader that cannot tell, no more than a few megabytes before the rows
  // have arrived. NewRow grows the rest.
  const Int64 left = ZtTCPBytesLeft(reader);
  // Example: with 1000 bytes left and records of 25 bytes, room is made for at most 41 rows. A
  // reader that cannot tell allows 16777216 / 25 = 671088 rows ahead.
  const Int64 ahead = left >= 0 ? left / recordSize + 1 : std::max<Int64>(1, kMaxLoadPresize / recordSize);
  // A smaller announced count wins, so a short load takes only the room it needs.
  const Integer capacity = Integer(std::min<Int64>(rows, ahead));
  if (fMultiRowBuffer) {
    // Memory of the same layout, emptied: every row is rewritten as it comes.
    Reserve(capacity);
    fCurrentRow = 0;
  } else {
    // fAvailableRows goes first because RequiredBufferSize is computed from it.
    fAvailableRows = capacity;
    ResizeBuffer(RequiredBufferSize(), true);
  }
  for (Integer row = 0; row < rows; ++row) {
    // The row is counted before its data arrives, with all its slots empty; if the read fails,
    // NetLoad drops everything, including blocks already read.
    NewRow();
    ReadRecord(reader, RowAt(fCurrentRow));
  }
  ZT_ASSERT(fRowCount == rows);
  // NewRow left the last row current; a loaded buffer starts at the first.
  fCurrentRow = 0;
}

void TZtMultiRowsBuffer::WriteRowData(IZtTCPWriter* writer) {
  // The count is written even without columns, and ReadRowData reads it in that case too.
  writer->WriteInteger(fRowCount);
  for (Integer row = 0; row < fRowCount; ++row) WriteRecord(writer, RowAt(row));
}

// ---------------------------------------------------------------------------
// TZtParamMultiRowsBuffer

Integer TZtParamMultiRowsBuffer::IndexOf(StringView name) const {
  const Integer index = fStructure->FindField(name);
  ZT_ASSERT_MSG(index >= 0, Format(u"Column \"%s\" not found", {name}));
  return index;
}

Integer TZtParamMultiRowsBuffer::GetIntData(StringView name) { return GetIntData(IndexOf(name)); }
TMaybe<Integer> TZtParamMultiRowsBuffer::GetIntDataN(StringView name) { return GetIntDataN(IndexOf(name)); }
Int64 TZtParamMultiRowsBuffer::GetInt64Data(StringView name) { return GetInt64Data(IndexOf(name)); }
TMaybe<Int64> TZtParamMultiRowsBuffer::GetInt64DataN(StringView name) { return GetInt64DataN(IndexOf(name)); }
double TZtParamMultiRowsBuffer::GetFloatData(StringView name) { return GetFloatData(IndexOf(name)); }
TMaybe<double> TZtParamMultiRowsBuffer::GetFloatDataN(StringView name) { return GetFloatDataN(IndexOf(name)); }
String TZtParamMultiRowsBuffer::GetStrData(StringView name) { return GetStrData(IndexOf(name)); }
TMaybe<String> TZtParamMultiRowsBuffer::GetStrDataN(StringView name) { return GetStrDataN(IndexOf(name)); }
bool TZtParamMultiRowsBuffer::GetBoolData(StringView name) { return GetBoolData(IndexOf(name)); }
TMaybe<bool> TZtParamMultiRowsBuffer::GetBoolDataN(StringView name) { return GetBoolDataN(IndexOf(name)); }
String TZtParamMultiRowsBuffer::GetDataAsString(StringView name) { return GetDataAsString(IndexOf(name)); }
TMaybe<String> TZtParamMultiRowsBuffer::GetDataAsStringN(StringView name) {
  return GetDataAsStringN(IndexOf(name));
}

void TZtParamMultiRowsBuffer::CreateParameters(TZtParameters* params) {
  // The parameters are made from the current row only, so the caller chooses the row first.
  ZT_ASSERT(params);
  CFxBufferFunc::CreateParametersFromRowBuffer(this, params);
}

// ---------------------------------------------------------------------------
// TZtBatchRowsBuffer

TZtBatchRowsBuffer::TZtBatchRowsBuffer() { fLoadSaveVersion = 2; }

// Must free here: OutOfLineDataTypes answers with strings only while this class still exists, and
// in a base destructor the string blocks would be passed over.
TZtBatchRowsBuffer::~TZtBatchRowsBuffer() { TZtMultiRowsBuffer::FreeBuffer(); }

// With strings out of line, rows with texts of different lengths share one record size, so no
// longest text has to be known when the structure is made.
TZtDataTypes TZtBatchRowsBuffer::OutOfLineDataTypes() const { return {dtVarBytes, dtMemo, dtString}; }

TMaybe<String> TZtBatchRowsBuffer::GetStrDataN(Integer index) {
  const TColumn c = Column(index);
  // Strings and memos are read alike here, since both are a slot with a block of UTF-16 text.
  if ((c.field->fDataType != dtString && c.field->fDataType != dtMemo) || !IsOutOfLine(*c.field))
    RaiseReadType(u"TZtBatchRowsBuffer.GetStrData", *c.field, dtString);
  return TMaybe<String>(MarkIsNull(c), Utf16FromBytes(SlotBlock(c.data), SlotLength(c.data)));
}

void TZtBatchRowsBuffer::SetStrDataN(Integer index, const TMaybe<String>& value) {
  const TColumn c = Column(index);
  if ((c.field->fDataType != dtString && c.field->fDataType != dtMemo) || !IsOutOfLine(*c.field))
    RaiseWriteType(u"TZtBatchRowsBuffer.SetStrData", *c.field, dtString);
  const Int64 bytes = 2 * Int64(value.fValue.size());
  ZT_ASSERT_MSG(bytes <= MaxInt, u"Text too large for a column");
  // The text gets a block of its own size, so the room of the column does not limit it as it does
  // in the base class.
  StoreBlock(c, value.fValue.data(), Integer(bytes));
  SetMark(c, value.GetIsNothing());
}

void TZtBatchRowsBuffer::SetStrData(Integer index, StringView value) {
  SetStrDataN(index, TMaybe<String>(false, String(value)));
}

// Rows come in through NewRowFromParameters or a load, not by assignment.
void TZtBatchRowsBuffer::AssignFrom(TZtCustomRowBuffer*) { ZT_ASSERT_MSG(false, SZtNotSupported); }

void TZtBatchRowsBuffer::NetSave(IZtTCPWriter*) { ZT_ASSERT_MSG(false, SZtNotSupported); }

void TZtBatchRowsBuffer::CreateStructure(TZtParameters* params) {
  ZT_ASSERT(params);
  // The outer update makes the nested ones in Clear and AddNewField mere counting: the owner is
  // told once, before anything changes.
  fStructure->BeginUpdate();
  try {
    fStructure->Clear();
    for (Integer i = 0; i < params->Count(); ++i) {
      TZtParameter* p = params->GetParam(i);
      TZtDataType type = p->DataType();
      // Init uses the room only for string columns; for the other types it has no effect.
      Integer room = 8;
      switch (type) {
        // 4 characters give 2 x 4 + 4 = 12 data bytes, exactly one slot; the text itself lies in
        // its block.
        case dtString: room = 4; break;
        case dtInteger: room = 4; break;
        case dtBoolean:
          // A Boolean is kept as text. Its 12 characters of room give 28 data bytes, of which the
          // slot uses the first 12.
          type = dtString;
          room = 12;
          break;
        case dtFloat:
        case dtInt64: break;
        case dtDate:
        case dtTime:
        // Dates and times share the dtFloat column, and FillFromParameters expects the same
        // mapping.
        case dtDateTime: type = dtFloat; break;
        case dtVarBytes:
        case dtMemo: room = 12; break;
        default: ZT_ASSERT_MSG(false, Format(u"Unsupported parameter type %d", {Integer(type)}));
      }
      fStructure->AddNewField()->Init(p->Name(), type, room);
    }
    fStructure->CalculateRecordSize();
  } catch (...) {
    fStructure->EndUpdate();
    throw;
  }
  fStructure->EndUpdate();
}

void TZtBatchRowsBuffer::FillFromParameters(TZtParameters* params) {
  ZT_ASSERT(params);
  // There may be fewer parameters than columns; the remaining columns keep what the row holds,
  // which is zeros after NewRow.
  ZT_ASSERT_MSG(params->Count() <= fStructure->FieldCount(), u"More parameters than columns");
  for (Integer i = 0; i < params->Count(); ++i) {
    TZtParameter* p = params->GetParam(i);
    const TZtRowBufferField& f = fStructure->Field(i);
    // Parameters are matched by position and the name only confirms it, so each row must bring
    // them in the same order. The name is cut because the column stores it cut.
    ZT_ASSERT_MSG(SameAsciiText(f.fFieldName, CutName(p->Name())),
                  Format(u"Parameter \"%s\" does not match column \"%s\"", {p->Name(), f.fFieldName}));
    const TZtDataType pt = p->DataType();
    // Mirrors the mapping in CreateStructure: Boolean to string, dates and times to float, every
    // other type to itself. A change there needs the same change here.
    const bool typeOk = pt == dtBoolean                                         ? f.fDataType == dtString
                        : (pt == dtDate || pt == dtTime || pt == dtDateTime) ? f.fDataType == dtFloat
                                                                               : f.fDataType == pt;
    ZT_ASSERT_MSG(typeOk, Format(u"Parameter \"%s\" does not match the type of its column", {p->Name()}));
    switch (f.fDataType) {
      case dtString: SetStrData(i, p->AsString()); break;
      case dtInteger: SetIntData(i, p->AsInteger()); break;
      case dtFloat:
      case dtDate:
      case dtTime:
      case dtDateTime: SetFloatData(i, p->AsFloat()); break;
      case dtVarBytes: {
        auto* raw = dynamic_cast<TZtRawParameter*>(p);
        ZT_ASSERT(raw);
        TZRLMemoryStream stream;
        raw->SaveDataToStream(&stream);
        SetBlobData(i, &stream);
        break;
      }
      case dtMemo: {
        auto* memo = dynamic_cast<TZtCustomMemoParameter*>(p);
        ZT_ASSERT(memo);
        TZRLMemoryStream stream;
        memo->SaveDataToStream(&stream);
        SetMemoData(i, &stream);
        break;
      }
      case dtInt64: SetIntData(i, p->AsInt64()); break;
      default: ZT_ASSERT_MSG(false, Format(u"Unsupported column type %d", {Integer(f.fDataType)}));
    }
  }
}

void TZtBatchRowsBuffer::NewRowFromParameters(TZtParameters* params) {
  // The first row defines the columns. Later rows must bring parameters that fit them, or
  // FillFromParameters fails.
  if (fStructure->FieldCount() == 0 && fRowCount == 0) CreateStructure(params);
  NewRow();
  FillFromParameters(params);
}

// Records for each string column the longest text among the counted rows, in bytes: 5 characters
// count as 10. SaveToWriter sends the value as it stands, so it has to be updated before saving
// when rows have changed.
void TZtBatchRowsBuffer::UpdateMaxStrSize() {
  // Reset first, so that a buffer without rows reports 0 and not the figures of earlier data.
  for (auto& f : fStructure->fFields) f.MaxStrSize = 0;
  if (!fStructure->HasBlobs() || !fMultiRowBuffer) return;
  for (Integer row = 0; row < fRowCount; ++row) {
    const Byte* record = RowAt(row);
    for (auto& f : fStructure->fFields)
      if (f.fDataType == dtString && IsOutOfLine(f))
        f.MaxStrSize = std::max(f.MaxStrSize, SlotLength(record + f.fFieldOffset));
  }
}

// ---------------------------------------------------------------------------
// CFxBufferFunc

void CFxBufferFunc::GetParam(TZtCustomRowBuffer* rowBuffer, Integer index, TZtParameter* param) {
  ZT_ASSERT(rowBuffer);
  ZT_ASSERT(param);
  // The parameter's type chooses the getter, which converts where it can: an Integer parameter can
  // be filled from an Int64 or float column. The null mark is not passed on.
  switch (param->DataType()) {
    case dtString: param->SetAsString(rowBuffer->GetStrData(index)); break;
    case dtInteger: param->SetAsInteger(rowBuffer->GetIntData(index)); break;
    case dtFloat: param->SetAsFloat(rowBuffer->GetFloatData(index)); break;
    case dtDate:
    case dtTime:
    case dtDateTime: param->SetAsDateTime(rowBuffer->GetFloatData(index)); break;
    case dtVarBytes: {
      auto* raw = dynamic_cast<TZtRawParameter*>(param);
      ZT_ASSERT(raw);
      TZRLMemoryStream stream;
      rowBuffer->GetBlobData(index, &stream);
      // Writing left the position at the end, and the parameter would otherwise start reading
      // there.
      stream.SetPosition(0);
      raw->LoadDataFromStream(&stream);
      break;
    }
    case dtMemo: {
      auto* memo = dynamic_cast<TZtCustomMemoParameter*>(param);
      ZT_ASSERT(memo);
      TZRLMemoryStream stream;
      rowBuffer->GetMemoData(index, &stream);
      stream.SetPosition(0);
      memo->LoadDataFromStream(&stream);
      break;
    }
    case dtInt64: param->SetAsInt64(rowBuffer->GetInt64Data(index)); break;
    default: ZT_ASSERT_MSG(false, Format(u"Unsupported parameter type %d", {Integer(param->DataType())}));
  }
}

void CFxBufferFunc::CreateParametersFromRowBuffer(TZtCustomRowBuffer* rowBuffer, TZtParameters* params) {
  ZT_ASSERT(rowBuffer);
  ZT_ASSERT(params);
  // Earlier parameters are dropped; the new ones follow the column order, so their indexes equal
  // the column indexes.
  params->Clear();
  TZtRowBufferStructure* structure = rowBuffer->Structure();
  for (Integer i = 0; i < structure->FieldCount(); ++i) {
    const TZtRowBufferField& f = structure->Field(i);
    // The parameter takes the type of the column, so a value that came in as Boolean returns as a
    // string. Reading goes through Column, which allocates a record if there is none yet.
    GetParam(rowBuffer, i, params->NewFromDataType(f.fDataType, f.fFieldName));
  }
}

}  // namespace zt
