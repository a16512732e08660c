// Row buffers: typed rows of named columns held as fixed-width record
// images, the form in which entity rows, action parameters, action results
// and batch rows travel between this module and the host's backend service.
//
// A structure (`TZtRowBufferStructure`) lists the columns; each column takes
// a fixed run of bytes in the record: its data part, then one null mark byte
// ("A" null, anything else present). Strings are stored in line (a 32-bit
// byte length and the UTF-16 code units, room fixed by the column); var-bytes
// and memo values, and in batch rows strings as well, live out of line: the
// column holds a 32-bit length and an 8-byte handle of a block the buffer
// owns. Handles mean nothing outside this process: on the wire they are
// zeros, and a record image read from the wire never keeps them.
//
// Buffer classes: `TZtRowBuffer` (one row), `TZtParamRowBuffer` (adds access
// by column name), `TZtInputRowBuffer` (input parameters built column by
// column; values stay in place while columns are added),
// `TZtMultiRowsBuffer` (many rows in one block, with a current row),
// `TZtParamMultiRowsBuffer` (access by name to the current row) and
// `TZtBatchRowsBuffer` (rows built from parameter lists, strings out of
// line). `NetSave`/`NetSaveS`/`NetLoad` give their wire form (docs/WIRE.md).
//
// Failures: ZtError 12200 to 12204 (texts below). An accessor used on a
// column of a type it does not serve raises 12200 and changes nothing; a
// string longer than its column's room is refused with 12200, never cut or
// written past the room. Data read from the wire is checked against the
// layout before it is used (column types, sizes and offsets, record size,
// string lengths, the out-of-line flag, counts): damaged data raises
// ETCPError "Damaged row-buffer data on the wire: ..."; after any failure
// while loading, the buffer holds a complete structure and no rows. Faults of
// the calling code are assertions ("Check structure!", "Cannot change
// structure!", "This assignment is not implemented", "NotSupported", an
// index outside the columns).
//
// Not thread-safe: a buffer is used by one thread at a time.
#pragma once

#include <vector>

#include "base/lib/Core/iTCPComm.h"
#include "base/lib/Core/uParams.h"
#include "zt/zrl/Core.Types.h"

namespace zt {

// --- texts -------------------------------------------------------------------

inline constexpr char16_t SZtCannotLoadDataVersion[] = u"Cannot load data because of data version.";
inline constexpr char16_t SZtCannotLoadStructureDiffers[] =
    u"Cannot load data because structure is different.";
inline constexpr char16_t SZtBlobAsTextNotPossible[] = u"Dáta typu BLOB nie je možné vrátiť ako text";
inline constexpr char16_t SZtCharLengthNotString[] =
    u"Cannot return character length for not string data.";
inline constexpr char16_t SZtCharLengthNegative[] = u"Problem with data - minus length beeing returned.";
inline constexpr char16_t SZtRowBufferReadType[] =
    u"Metóda %s:\r\nDáta stĺpca \"%s\" nie je možné čítať ako typ \"%s\", dáta načítané z databázy sú "
    u"typu \"%s\".";
inline constexpr char16_t SZtRowBufferReadInt64[] =
    u"Metóda %s:\r\nDáta stĺpca \"%s\" nie je možné čítať ako typ \"%s\", dáta načítané z databázy sú "
    u"typu \"%s\" a obsahujú väčšiu hodnotu, ako sa vojde do typu Integer.";
inline constexpr char16_t SZtRowBufferUnknownName[] = u"<neznámy názov>";
inline constexpr char16_t SZtRowBufferWriteType[] =
    u"Metóda %s:\r\nDo stĺpca \"%s\" typu \"%s\" nie je možné zapísať hodnotu typu \"%s\".";
inline constexpr char16_t SZtRowBufferStringTooLong[] =
    u"Metóda %s:\r\nText dĺžky %d znakov sa nevojde do stĺpca \"%s\", ktorý má miesto pre %d znakov.";
inline constexpr char16_t SZtRowBufferDamaged[] = u"Damaged row-buffer data on the wire: %s";
inline constexpr char16_t SZtCheckStructure[] = u"Check structure!";
inline constexpr char16_t SZtCannotChangeStructure[] = u"Cannot change structure!";
inline constexpr char16_t SZtAssignmentNotImplemented[] = u"This assignment is not implemented";
inline constexpr char16_t SZtNotSupported[] = u"NotSupported";

// The longest column name; longer names are cut.
inline constexpr Integer ZtRowBufferMaxFieldName = 30;
// The null mark values.
inline constexpr Byte ZtNullMark = 'A';
inline constexpr Byte ZtPresentMark = 'N';

class TZtCustomRowBuffer;

// --- columns -------------------------------------------------------------------

struct TZtRowBufferField {
  String fFieldName;
  Integer fBufferSize = 0;  // bytes in the record, null mark included
  TZtDataType fDataType = dtUnknown;
  Integer fFieldOffset = 0;
  Integer MaxStrSize = 0;  // batch rows: the longest string value in bytes

  // Name (cut to 30 characters), type and buffer size: strings 4 + 2 x
  // `dbLength` (at least 4 + 20 for names that refer to an identifier),
  // integers 4, floats, dates and Int64 8, var-bytes and memo 12, plus the
  // null mark. Another type, or a room that does not fit, is an assertion.
  void Init(StringView fieldName, TZtDataType dataType, Integer dbLength);

  Integer DataSize() const { return fBufferSize - 1; }
  // Characters a string column holds; 12203 for another type, 12204 when
  // negative.
  Integer CharLength() const;
  // Bytes of the value part (strings without the length); 0 for var-bytes
  // and memo; other types are an assertion.
  Integer DataLength() const;

  // The five values of a column on the wire.
  void SaveToWriter(IZtTCPWriter* writer) const;
  // Reads them (a name longer than 30 characters is cut, a type ordinal
  // outside the data types is damaged data); the layout is checked by the
  // structure that reads it.
  void LoadFromReader(IZtTCPReader* reader);
};

using TZtRowBufferFields = std::vector<TZtRowBufferField>;
using PZtRowBufferField = TZtRowBufferField*;

// --- structure -----------------------------------------------------------------

class TZtRowBufferStructure {
 public:
  explicit TZtRowBufferStructure(TZtCustomRowBuffer* owner);
  TZtRowBufferStructure(const TZtRowBufferStructure&) = delete;
  TZtRowBufferStructure& operator=(const TZtRowBufferStructure&) = delete;

  // The first column of that name (ASCII case ignored), -1 when none.
  Integer FindField(StringView fieldName) const;
  // The column record; valid until the next column is added. An index
  // outside the columns is an assertion.
  PZtRowBufferField GetField(Integer index);
  const TZtRowBufferField& Field(Integer index) const;
  Integer FieldCount() const { return Integer(fFields.size()); }
  // The column names joined with ";", empty names skipped.
  String Text() const;

  // Appends a zeroed column after the last one (inside one update); the
  // caller completes it with `Init` and then `CalculateRecordSize`.
  PZtRowBufferField AddNewField();
  void CalculateRecordSize();
  Integer RecordSize() const { return fRecordSize; }
  // Some column lives out of line in the owner.
  bool HasBlobs() const { return fHasBlobs; }

  // Structure changes: the owner must allow them (or `UpdateHack`); the
  // outermost BeginUpdate tells the owner (which by default drops its rows).
  void BeginUpdate();
  void EndUpdate();
  void Clear();
  // Copies the columns and the checksum of `source` unless both checksums
  // are already equal.
  void AssignFrom(TZtRowBufferStructure* source);

  // The wire form: column count, the columns, the record size. Loading
  // checks the layout against the owner's out-of-line types before it
  // replaces anything (damaged data raises ETCPError) and neither asks the
  // owner nor tells it.
  void LoadStructure(IZtTCPReader* reader);
  void SaveStructure(IZtTCPWriter* writer) const;

  // CRC-32 of the names and type ordinals, 8 hexadecimal digits.
  String Hash() const;
  // Some column name, trimmed, begins with "@{".
  bool HasReplacements() const;

  // The checksum identifying this layout on both ends of the wire: a new
  // packed GUID after every change, the adopted one after a load.
  String StructureCheckSum();
  void SetStructureCheckSum(String value);

  bool UpdateHack() const { return fUpdateHack; }
  void SetUpdateHack(bool value) { fUpdateHack = value; }

  // Whether the column lives out of line in the owner.
  bool IsOutOfLine(const TZtRowBufferField& field) const;

 private:
  friend class TZtCustomRowBuffer;
  friend class TZtInputRowBuffer;
  friend class TZtBatchRowsBuffer;
  bool CanChange() const;
  void RecomputeHasBlobs();
  void CheckLayout(const TZtRowBufferFields& fields, Int64 recordSize) const;

  TZtRowBufferFields fFields;
  TZtCustomRowBuffer* fRowBufferOwner;
  Integer fRecordSize = 0;
  bool fStructureChanged = false;
  String fStructureCheckSum;
  bool fHasBlobs = false;
  Integer fUpdateCounter = 0;
  bool fUpdateHack = false;
};

// --- buffers -------------------------------------------------------------------

class TZtCustomRowBuffer : public TObject {
 public:
  TZtCustomRowBuffer();
  ~TZtCustomRowBuffer() override;
  TZtCustomRowBuffer(const TZtCustomRowBuffer&) = delete;
  TZtCustomRowBuffer& operator=(const TZtCustomRowBuffer&) = delete;

  TZtRowBufferStructure* Structure() const { return fStructure.get(); }
  // The data version of the class on the wire.
  Integer LoadSaveVersion() const { return fLoadSaveVersion; }

  // Called when an outermost structure change begins: Clear by default.
  virtual void StructureChanging();
  // Frees the out-of-line blocks and the row memory.
  virtual void FreeBuffer();
  // The data part of the wire form (after the checksum).
  virtual void ReadRowData(IZtTCPReader* reader);
  virtual void WriteRowData(IZtTCPWriter* writer);
  // (Re)allocates the row memory; `clear` zeroes all of it (freeing the
  // row's blocks first), otherwise only what is added.
  virtual void ResizeBuffer(Int64 size, bool clear);
  virtual Int64 RequiredBufferSize() const;
  virtual TZtDataTypes OutOfLineDataTypes() const;
  virtual bool CanModifyStructure() const { return true; }
  virtual void Clear();
  // The source's structure and current row, out-of-line blocks copied.
  virtual void AssignFrom(TZtCustomRowBuffer* source);
  // The wire form without (NetSave) and with (NetSaveS) the structure.
  virtual void NetSave(IZtTCPWriter* writer);
  virtual void NetSaveS(IZtTCPWriter* writer);
  // Reads either form (see the top for failures).
  virtual void NetLoad(IZtTCPReader* reader);

  // --- access by column index ---
  Integer GetIntData(Integer index);
  TMaybe<Integer> GetIntDataN(Integer index);
  Int64 GetInt64Data(Integer index);
  TMaybe<Int64> GetInt64DataN(Integer index);
  double GetFloatData(Integer index);
  TMaybe<double> GetFloatDataN(Integer index);
  String GetStrData(Integer index);
  virtual TMaybe<String> GetStrDataN(Integer index);
  virtual void SetStrData(Integer index, StringView value);
  virtual void SetStrDataN(Integer index, const TMaybe<String>& value);
  bool GetBoolData(Integer index);
  TMaybe<bool> GetBoolDataN(Integer index);
  void SetBoolData(Integer index, bool value);
  void SetBoolDataN(Integer index, const TMaybe<bool>& value);
  // Integer into dtInteger (or widened into dtInt64); Int64 into dtInt64.
  void SetIntData(Integer index, Integer value);
  void SetIntDataN(Integer index, const TMaybe<Integer>& value);
  void SetIntData(Integer index, Int64 value);
  void SetIntDataN(Integer index, const TMaybe<Int64>& value);
  void SetFloatData(Integer index, double value);
  void SetFloatDataN(Integer index, const TMaybe<double>& value);

  // Out-of-line columns. The stream forms size the stream to the block and
  // write it from position 0; the pointer forms give the block itself (nil
  // for none), valid until the column changes.
  void GetBlobData(Integer index, TStream* stream);
  void GetBlobDataN(Integer index, TMaybe<TStream*>& stream);
  TBytes GetBlobData(Integer index);
  TMaybe<TBytes> GetBlobDataN(Integer index);
  Integer GetBlobData(Integer index, const void*& data);
  Integer GetBlobDataN(Integer index, TMaybe<const void*>& data);
  void GetMemoData(Integer index, TStream* stream);
  void GetMemoDataN(Integer index, TMaybe<TStream*>& stream);
  Integer GetMemoData(Integer index, const void*& data);
  Integer GetMemoDataN(Integer index, TMaybe<const void*>& data);
  // dtMemo as text (a dtString column through GetStrDataN).
  String GetMemoData(Integer index);
  TMaybe<String> GetMemoDataN(Integer index);
  // The whole stream from position 0 becomes the block (none for 0 bytes).
  void SetBlobData(Integer index, TStream* stream);
  void SetBlobDataN(Integer index, const TMaybe<TStream*>& stream);
  void SetBlobData(Integer index, const void* data, Integer size);
  void SetBlobDataN(Integer index, const TMaybe<const void*>& data, Integer size);
  void SetMemoData(Integer index, TStream* stream);
  void SetMemoDataN(Integer index, const TMaybe<TStream*>& stream);
  void SetMemoData(Integer index, const void* data, Integer size);
  void SetMemoDataN(Integer index, const TMaybe<const void*>& data, Integer size);
  void SetMemoData(Integer index, StringView value);
  void SetMemoDataN(Integer index, const TMaybe<String>& value);

  // The value as text: strings, decimal integers, FloatToStr of floats and
  // dates, memo text; 12202 for var-bytes.
  String GetDataAsString(Integer index);
  TMaybe<String> GetDataAsStringN(Integer index);

  // The null mark of the column.
  bool IsNull(Integer index);

  // The record size plus the current row's out-of-line lengths.
  Int64 GetDataSize();
  // The column's data size plus its block length.
  Int64 GetAllocatedSize(Integer index);
  virtual bool IsRowBufferNil() const { return fRowBuffer == nullptr; }
  // "name=value;" for every column of the current row, CRLF between them
  // when asked.
  String Text(bool withCRLF = false);
  // The current record image with at least the record size behind it, or
  // nil (no memory, or a current row outside the block).
  virtual Byte* CurrentRecord() const;

 protected:
  friend class TZtRowBufferStructure;

  // Column and record access for the current row (allocating first).
  struct TColumn {
    const TZtRowBufferField* field;
    Byte* data;  // the column's first byte in the current record
  };
  TColumn Column(Integer index);
  void RaiseReadType(const char16_t* method, const TZtRowBufferField& field, TZtDataType wanted) const;
  void RaiseWriteType(const char16_t* method, const TZtRowBufferField& field, TZtDataType given) const;
  bool IsOutOfLine(const TZtRowBufferField& field) const { return fStructure->IsOutOfLine(field); }
  static void SetMark(const TColumn& c, bool isNull);
  static bool MarkIsNull(const TColumn& c);
  // Out-of-line slots.
  static Integer SlotLength(const Byte* column);
  static Byte* SlotBlock(const Byte* column);
  static void SetSlot(Byte* column, Integer length, Byte* block);
  void StoreBlock(const TColumn& c, const void* data, Integer size);
  void StoreBlockFromStream(const TColumn& c, TStream* stream);
  void BlockToStream(const TColumn& c, TStream* stream);
  TColumn OutOfLineColumn(Integer index, const char16_t* method, TZtDataType wanted, bool write);
  // Frees every block of `record` (of which `available` bytes exist) and
  // clears its slots.
  void FreeRecordBlocks(Byte* record, Int64 available);
  // Clears the slots of `record` without freeing (after a raw copy).
  void ForgetRecordBlocks(Byte* record);
  // Copies `source` into `target` (same layout) and duplicates the blocks.
  void CopyRecord(Byte* target, const Byte* source, const TZtCustomRowBuffer& sourceBuffer);
  // Writes one record image, handles zeroed, and its blocks.
  void WriteRecord(IZtTCPWriter* writer, const Byte* record);
  // Reads one record image of the record size and its blocks.
  void ReadRecord(IZtTCPReader* reader, Byte* record);
  void WriteHeader(IZtTCPWriter* writer, bool withStructure);
  // Version, structure or checksum; true when a structure came.
  bool ReadHeader(IZtTCPReader* reader);
  // Drops the data before a load; `all` frees the memory too.
  virtual void DropData(bool all);
  static void* Reallocate(void* memory, size_t size);

  std::unique_ptr<TZtRowBufferStructure> fStructure;
  Byte* fRowBuffer = nullptr;
  Integer fLoadSaveVersion = 0;
  Int64 fOldDataSize = 0;  // bytes allocated last
  std::vector<Byte> fScratch;
};

class TZtRowBuffer : public TZtCustomRowBuffer {
 public:
  TZtRowBuffer() = default;
};

class TZtParamRowBuffer : public TZtRowBuffer {
 public:
  using TZtCustomRowBuffer::GetDataAsString;
  using TZtCustomRowBuffer::GetDataAsStringN;
  using TZtCustomRowBuffer::GetFloatData;
  using TZtCustomRowBuffer::GetFloatDataN;
  using TZtCustomRowBuffer::GetInt64Data;
  using TZtCustomRowBuffer::GetInt64DataN;
  using TZtCustomRowBuffer::GetIntData;
  using TZtCustomRowBuffer::GetIntDataN;
  using TZtCustomRowBuffer::GetStrData;
  using TZtCustomRowBuffer::GetStrDataN;

  // By name: the column must exist (assertion otherwise).
  Integer GetIntData(StringView name);
  TMaybe<Integer> GetIntDataN(StringView name);
  Int64 GetInt64Data(StringView name);
  TMaybe<Int64> GetInt64DataN(StringView name);
  double GetFloatData(StringView name);
  TMaybe<double> GetFloatDataN(StringView name);
  String GetStrData(StringView name);
  TMaybe<String> GetStrDataN(StringView name);
  String GetDataAsString(StringView name);
  TMaybe<String> GetDataAsStringN(StringView name);

  // One parameter per column (`params` is cleared first).
  void CreateParameters(TZtParameters* params);
  void GetParamData(Integer index, TZtParameter* param);

 protected:
  Integer IndexOf(StringView name) const;
};

class TZtInputRowBuffer : public TZtParamRowBuffer {
 public:
  void ResizeBuffer(Int64 size, bool clear) override;
  void StructureChanging() override {}
  bool CanModifyStructure() const override { return fCanModifyStructure; }
  void Clear() override;
  void AssignFrom(TZtCustomRowBuffer* source) override;
  // Refused ("NotSupported"): an input buffer travels with its structure.
  void NetSave(IZtTCPWriter* writer) override;

  // Each appends one column holding the value and returns its index.
  virtual Integer NewIntData(StringView name, Integer value);
  virtual Integer NewInt64Data(StringView name, Int64 value);
  virtual Integer NewIntDataN(StringView name, const TMaybe<Integer>& value);
  virtual Integer NewInt64DataN(StringView name, const TMaybe<Int64>& value);
  Integer NewStrData(StringView name, StringView value);
  Integer NewStrDataN(StringView name, const TMaybe<String>& value);
  Integer NewGuidData(StringView name, const TGUID& value);
  Integer NewGuidDataN(StringView name, const TMaybe<TGUID>& value);
  Integer NewBoolData(StringView name, bool value);
  Integer NewBoolDataN(StringView name, const TMaybe<bool>& value);
  // `dataType` one of dtFloat, dtDate, dtTime, dtDateTime.
  Integer NewFloatData(StringView name, double value, TZtDataType dataType = dtFloat);
  Integer NewFloatDataN(StringView name, const TMaybe<double>& value, TZtDataType dataType = dtFloat);
  Integer NewBlobData(StringView name, TStream* stream);
  Integer NewBlobData(StringView name, const TBytes& value);
  Integer NewBlobDataN(StringView name, const TMaybe<TStream*>& stream);
  Integer NewBlobDataN(StringView name, const TMaybe<TBytes>& value);
  Integer NewMemoData(StringView name, TStream* stream);
  Integer NewMemoData(StringView name, StringView value);
  Integer NewMemoDataN(StringView name, const TMaybe<TStream*>& stream);
  Integer NewMemoDataN(StringView name, const TMaybe<String>& value);

  // A column from a parameter by its data type (assertion for types that
  // have no column).
  Integer NewFromParam(TZtParameter* param);
  // Every parameter of the list in order; nothing for nil.
  void NewFromParams(TZtParameters* params);
  // Clear, then the source's columns with their values and null marks.
  void Assign(TZtInputRowBuffer* source);

 private:
  template <class F>
  Integer NewColumn(StringView name, TZtDataType dataType, Integer room, F&& store);

  bool fCanModifyStructure = false;
};

class TZtMultiRowsBuffer : public TZtCustomRowBuffer {
 public:
  TZtMultiRowsBuffer();
  ~TZtMultiRowsBuffer() override;

  Integer RowCount() const { return fRowCount; }
  Integer AvailableRows() const { return fAvailableRows; }
  Integer CurrentRow() const { return fCurrentRow; }

  bool IsRowBufferNil() const override;
  Byte* CurrentRecord() const override;
  void FreeBuffer() override;
  void ReadRowData(IZtTCPReader* reader) override;
  void WriteRowData(IZtTCPWriter* writer) override;
  void ResizeBuffer(Int64 size, bool clear) override;
  Int64 RequiredBufferSize() const override;
  void Clear() override;
  void AssignFrom(TZtCustomRowBuffer* source) override;

  // Appends a zeroed row and makes it current; the capacity grows by
  // itself, at most 100,000 rows at a time.
  void NewRow();
  void FirstRow();
  // Advances the current row by one (at most RowCount times).
  void NextRow();
  void Each(const TProcRef<TZtCustomRowBuffer*, Integer>& proc);
  void Each(const TProcRef<TZtCustomRowBuffer*>& proc);
  // Frees the rows' blocks and empties the buffer, keeping its memory.
  void ClearRowsData();
  // Sizes an empty buffer for `count` rows.
  void GuessRowsCount(Integer count);

 protected:
  void DropData(bool all) override;
  Byte* RowAt(Integer row) const;
  // Grows the block to `rows` rows, zeroing what is added.
  void Reserve(Integer rows);

  Integer fRowCount = 0;
  Integer fAvailableRows = 100;
  Integer fCurrentRow = 0;
  Byte* fMultiRowBuffer = nullptr;
};

class TZtParamMultiRowsBuffer : public TZtMultiRowsBuffer {
 public:
  using TZtCustomRowBuffer::GetBoolData;
  using TZtCustomRowBuffer::GetBoolDataN;
  using TZtCustomRowBuffer::GetDataAsString;
  using TZtCustomRowBuffer::GetDataAsStringN;
  using TZtCustomRowBuffer::GetFloatData;
  using TZtCustomRowBuffer::GetFloatDataN;
  using TZtCustomRowBuffer::GetInt64Data;
  using TZtCustomRowBuffer::GetInt64DataN;
  using TZtCustomRowBuffer::GetIntData;
  using TZtCustomRowBuffer::GetIntDataN;
  using TZtCustomRowBuffer::GetStrData;
  using TZtCustomRowBuffer::GetStrDataN;

  // By name, on the current row: the column must exist (assertion).
  Integer GetIntData(StringView name);
  TMaybe<Integer> GetIntDataN(StringView name);
  Int64 GetInt64Data(StringView name);
  TMaybe<Int64> GetInt64DataN(StringView name);
  double GetFloatData(StringView name);
  TMaybe<double> GetFloatDataN(StringView name);
  String GetStrData(StringView name);
  TMaybe<String> GetStrDataN(StringView name);
  bool GetBoolData(StringView name);
  TMaybe<bool> GetBoolDataN(StringView name);
  String GetDataAsString(StringView name);
  TMaybe<String> GetDataAsStringN(StringView name);

  void CreateParameters(TZtParameters* params);

 protected:
  Integer IndexOf(StringView name) const;
};

class TZtBatchRowsBuffer : public TZtMultiRowsBuffer {
 public:
  TZtBatchRowsBuffer();
  // Frees the rows while the strings still count as out of line.
  ~TZtBatchRowsBuffer() override;

  TZtDataTypes OutOfLineDataTypes() const override;
  // Strings (and memos) read and write the column's block as UTF-16.
  TMaybe<String> GetStrDataN(Integer index) override;
  void SetStrData(Integer index, StringView value) override;
  void SetStrDataN(Integer index, const TMaybe<String>& value) override;
  // Both refused ("NotSupported").
  void AssignFrom(TZtCustomRowBuffer* source) override;
  void NetSave(IZtTCPWriter* writer) override;

  // One column per parameter (strings with room 4, Booleans as strings with
  // room 12, dates and times as dtFloat).
  void CreateStructure(TZtParameters* params);
  // The current row from the parameters, which must match the columns by
  // name and type (assertion otherwise).
  void FillFromParameters(TZtParameters* params);
  // CreateStructure when empty, then NewRow and FillFromParameters.
  void NewRowFromParameters(TZtParameters* params);
  // Every string column's MaxStrSize: its longest value in bytes.
  void UpdateMaxStrSize();
};

// --- helpers -------------------------------------------------------------------

struct CFxBufferFunc {
  CFxBufferFunc() = delete;
  // The column's value into `param`, by the parameter's data type.
  static void GetParam(TZtCustomRowBuffer* rowBuffer, Integer index, TZtParameter* param);
  // Clears `params`, then one parameter per column, named and typed after it.
  static void CreateParametersFromRowBuffer(TZtCustomRowBuffer* rowBuffer, TZtParameters* params);
};

}  // namespace zt
