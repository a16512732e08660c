// The memory data set `TRxMemoryData`: a data set whose records live only in
// memory, a scratch table that code fills, copies from another data set,
// sorts and shows.
//
// Records are `TMemoryRecord` objects in a list of their own, in table order
// (`TRxRecordList`: blocks of records, so that inserting or deleting a
// record costs the same at any table size).
// A record keeps its stored part (for every field definition of a stored
// type, in the order of the flat definition list: one presence byte, then
// the value in the field's native form) and one blob slot per blob field.
// The stored part may not exceed 65,535 bytes (the offsets are 16-bit):
// opening a larger layout raises ERxMemDSRecordSizeOverflow.
//
// The data set makes its records itself, in blocks of its own: each record
// is the small object followed by its stored part and blob slots, one after
// another in the block, so that a record costs no allocation of its own and
// little more than its bytes. A record's place in the blocks follows from
// its identifier, so the blocks are also the index by identifier. Deleting
// a record (`delete record` too) gives its place back; a block goes when
// all of its records are gone, and all blocks when the data set is emptied.
//
// A record buffer holds the stored part, the calculated-fields area, the
// bookmark information (4-byte record identifier, 1-byte flag) and one slot
// per blob field. A blob's bytes are shared between the record and the
// buffers that show it, and copied only when a buffer changes them, so that
// scrolling over large blobs copies none. A bookmark is the record's identifier: identifiers are
// given out in creation order and never reused while the data set holds
// records (they start again once it is empty). The data set finds a record
// by its identifier through an index and each record's position through
// its list, so moving to a bookmark costs the same at any table size.
//
// Sorting (`SortOnFields`) orders the records once by a list of fields;
// records posted later are not placed by it. Each record's sort key is made
// once per sort and the records are ordered by their keys, which order them
// exactly as CompareMemoryRecords compares them. Loading from another data set
// reports progress through a wait window every 500 records and, after ten
// seconds, asks once whether to go on.
//
// The steps of buffer handling are virtual so that a descendant can lay out
// its buffers differently.
#pragma once

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "adopted/zal/iZALDataSet.h"
#include "platform/classes/ClassesPersistent.h"
#include "platform/db/DbDataSet.h"
#include "platform/db/DbHeldFilterAnswers.h"
#include "zt/zrl/iGenericsCollections.h"

namespace zt {

class TRxMemoryData;
class TMemoryRecord;

// The records of a memory data set in table order, each knowing where it
// stands. The list is a row of blocks of at most kBlockMost records, the
// leaves of a tree whose nodes (at most kNodeMost children each) count
// the records under each child: going down the counts turns a position
// into its block, going up from a block turns it into the position of its
// first record, and each record keeps its block and its place there.
// Inserting, taking out or moving a record shifts only the records of its
// block; a full block is split in two and a block left nearly empty joins
// a neighbour, which changes only the nodes on the way from that block to
// the top (a full node is split in two, a node left nearly empty joins a
// neighbour), so each costs the same at any table size. Walking the
// positions one by one reads block after block.
class TRxRecordList {
 public:
  TRxRecordList();
  ~TRxRecordList();
  TRxRecordList(const TRxRecordList&) = delete;
  TRxRecordList& operator=(const TRxRecordList&) = delete;

  Integer Count() const { return fCount; }
  TMemoryRecord* At(Integer position) const;
  // The record's position; -1 for a record not in the list.
  Integer PositionOf(const TMemoryRecord* record) const;
  // Appends the record.
  void Append(TMemoryRecord* record);
  // Takes the record at `position` out; the record says so.
  void Remove(Integer position);
  // Moves the record at `from` to `to`, the records between shifting.
  void Move(Integer from, Integer to);
  void Exchange(Integer position1, Integer position2);
  // Puts the records in this order (a permutation of the list's records).
  void Reorder(const std::vector<TMemoryRecord*>& records);
  // Empties the list (the records are left as they are).
  void Clear();
  Integer Capacity() const { return std::max(fCount, fReserved); }
  void Reserve(Integer count);

  // The most records of a block, and the bits of a record's place in it.
  static constexpr Integer kPlaceBits = 8;
  static constexpr Integer kBlockMost = Integer(1) << kPlaceBits;
  // The most children of a node of the blocks' tree.
  static constexpr Integer kNodeMost = 16;

 private:
  // The blocks and the nodes of their tree (RxMemDS.cpp).
  struct TLink;
  struct TBlock;
  struct TNode;
  // The block holding the record at `position` (0 <= position < Count())
  // and the position of the block's first record.
  void Locate(Integer position, TBlock*& block, Integer& start) const;
  // The records before the block.
  Integer StartOf(TBlock* block) const;
  // Adds `delta` to the counts of every node above `link`.
  static void TreeAdd(TLink* link, Integer delta);
  // Puts `child` (holding `count` records) into `node` at `slot`, the
  // counts above following, and splits the node when it is then over full.
  void InsertChild(TNode* node, Integer slot, TLink* child, Integer count, bool appending);
  static void RemoveChild(TNode* node, Integer slot);
  // Gives the node's later children to a new node behind it: half of
  // them, or only the last while appending (so that a list filled from
  // the front is made of full nodes).
  void SplitNode(TNode* node, bool appending);
  // After a child of `node` went: drops the node when empty, joins it
  // with a neighbour when nearly empty, lowers the top when it has one
  // child left.
  void ShrinkNode(TNode* node);
  static void DeleteNodes(TNode* node);
  // Writes the records' block and places from `from` on.
  static void Stamp(TBlock* block, Integer from);
  // Takes beforehand all that a new block and the splits it may cause
  // need (an identifier, a block, a node for every level and a new top,
  // room in the lists a dropped block goes back to), so that a list is
  // changed only once nothing can fail: an allocation refused leaves it as
  // it was.
  void ReserveForBlock();
  // A new block holding `count` records from `items`, behind `after`
  // (nil: into the empty list).
  TBlock* NewBlock(TBlock* after, TMemoryRecord* const* items, Integer count);
  // Takes the block (holding no records) out of the list and the tree.
  void DropBlock(TBlock* block);
  void InsertAt(Integer position, TMemoryRecord* record);
  TMemoryRecord* TakeAt(Integer position);
  void Remember(TBlock* block, Integer start) const {
    fLast = block;
    fLastStart = start;
  }
  void ForgetLast() const { fLast = nullptr; }

  // The blocks by identifier (nil: free), the first and last in table
  // order and the top of the tree (nil while the list is empty).
  std::vector<TBlock*> fBlocks;
  std::vector<Integer> fFreeIds;
  // Blocks are made kBlocksAtOnce at a time and kept once dropped, for the
  // next block needed.
  static constexpr Integer kBlocksAtOnce = 32;
  std::vector<std::unique_ptr<TBlock[]>> fBlockRuns;
  std::vector<TBlock*> fSpareBlocks;
  // Nodes taken beforehand for the splits of the next new block.
  std::vector<TNode*> fSpareNodes;
  TBlock* fFirst = nullptr;
  TBlock* fTail = nullptr;
  TNode* fRoot = nullptr;
  Integer fCount = 0;
  Integer fReserved = 0;
  // The block last read and its first record's position (nil: none), so
  // that a walk over neighbouring positions asks the tree nothing.
  mutable TBlock* fLast = nullptr;
  mutable Integer fLastStart = 0;
};

// A value as the records and bookmarks store it: at any alignment, in the
// machine's byte order.
template <class T>
T RxLoad(const Byte* p) {
  T value;
  std::memcpy(&value, p, sizeof(T));
  return value;
}

// The bytes of one blob value, shared by the record and the buffers showing
// it; nil for an empty value. Whoever changes the bytes replaces the
// pointer (or copies first when another holder shares it).
using TRxBlob = std::shared_ptr<TBytes>;

class TMemoryRecord final : public vcl::TPersistent {
 public:
  // The data set the record belongs to.
  TRxMemoryData* MemoryData() const;
  Integer ID() const { return fID; }
  // A new identifier; the data set's index follows it.
  void SetID(Integer value);
  // The position in the data set's list; -1 once taken out of it. Writing
  // moves the record within the list.
  Integer Index() const;
  void SetIndex(Integer value);
  // The stored part, right behind the record in its block.
  Byte* Data() const {
    return reinterpret_cast<Byte*>(const_cast<TMemoryRecord*>(this)) + sizeof(TMemoryRecord);
  }
  // The record's blob slots, one per blob field of the data set (by the
  // field's Offset); BlobCount of them.
  TRxBlob* Blobs() const;
  Integer BlobCount() const;

  // `delete record`: takes the record out of its data set and gives its
  // place in the blocks back.
  void operator delete(TMemoryRecord* record, std::destroying_delete_t);
  ~TMemoryRecord() override = default;

 private:
  friend class TRxMemoryData;
  friend class TRxRecordList;
  // Only the data set makes records, in its blocks (NewMemoryRecord).
  explicit TMemoryRecord(Integer id) : fID(id), fPos(kDetached) {}

  Integer fID;
  // The record's block and place in its data set's list (see
  // TRxRecordList); kDetached once taken out.
  mutable Integer fPos;
  static constexpr Integer kDetached = -2;
};

using TRxGetFieldFormatDecimalPlacesEvent =
    rtl::TMethod<bool(TObject* sender, vcl::TField* actField, Byte& decimalPlaces,
                      Byte& mandatoryDecimalPlaces)>;
using TRxGetFieldPrecisionEvent =
    rtl::TMethod<bool(TObject* sender, vcl::TField* actField, Byte& precision)>;

// The text of ERxMemDSRecordSizeOverflow (the limit, the size).
inline constexpr char16_t SRxMemDSRecordSizeOverflow[] =
    u"Bola prekročená veľkosť pamäte pre riadok datasetu (max. možná veľkosť %0:d, aktuálna "
    u"veľkosť %1:d).";
inline constexpr char16_t SRxMemDSFieldNotSortable[] =
    u"Field '%s' is not sortable due to its FieldKind and DataType";
inline constexpr char16_t SRxMemDSLoadCaption[] = u"Nahrávam";
inline constexpr char16_t SRxMemDSLoadText[] = u"Nahrávajú sa dáta";
inline constexpr char16_t SRxMemDSLoadedRecords[] = u"Nahraných %d záznamov";
inline constexpr char16_t SRxMemDSConfirmCaption[] = u"Potvrdenie";
inline constexpr char16_t SRxMemDSLoadTooLong[] =
    u"Nahrávanie prebieha dlhšie ako %d sekúnd, chcete pokračovať?";
inline constexpr char16_t SRxMemDSIdentifiersExhausted[] =
    u"Boli vyčerpané identifikátory záznamov datasetu.";
inline constexpr char16_t SRxMemDSLoadInterrupted[] =
    u"Z dôvodu prerušenia nebude zobrazený obsah úplný";

// The largest stored part of a record.
inline constexpr Integer RxMemDSMaxRecordSize = 65535;
// Loading asks whether to go on after this many milliseconds.
inline constexpr Cardinal RxMemDSLoadQuestionAfter = 10000;
// Loading reports progress every this many records.
inline constexpr Integer RxMemDSLoadStep = 500;

// Whether the memory data set keeps values of the type, and whether it
// keeps them in the stored record (the others are blobs).
bool RxMemDSSupportedType(vcl::TFieldType type);
bool RxMemDSBlobType(vcl::TFieldType type);
bool RxMemDSStoredType(vcl::TFieldType type);
// Bytes of a value of a stored type (4 for blob types, 0 for unsupported),
// counted in 64 bits so that no declared size wraps.
Int64 RxMemDSStoredFieldSize(vcl::TFieldType type, Integer size);
// -1, 0 or 1 for two stored values of the type.
Integer RxMemDSCompareStoredValues(const Byte* p1, const Byte* p2, vcl::TFieldType type,
                                   bool caseInsensitive);
// The display format of a float field of `width` characters with
// `decimals` decimal places, `mandatory` of them always shown
// (EAssertionFailed when mandatory > decimals).
String RxMemDSNumberDisplayFormat(Integer width, Integer decimals, Integer mandatory);
String RxMemDSFractionFormat(Integer decimals, Integer mandatory);

class TRxMemoryData : public vcl::TDataSet, public vcl::IHoldsFilterAnswers {
  VCL_CLASS(TRxMemoryData, vcl::TDataSet)
  enum TLoadMode : Byte { lmCopy, lmAppend };

  explicit TRxMemoryData(vcl::TComponent* owner = nullptr);
  ~TRxMemoryData() override;

  using vcl::TDataSet::ActiveBuffer;

  // When active: browse mode, all records dropped, the buffers cleared and
  // the data sources told. Nothing when inactive.
  void EmptyTable();
  // The data set's structure becomes Source's (supported types only); the
  // data set must be closed. Nil Source only drops the fields.
  void CopyStructure(vcl::TDataSet* source);
  // Copies records of Source in (RecordCount <= 0: all from the first,
  // else at most that many from Source's current record); lmCopy takes
  // Source's structure first, lmAppend keeps structure and records.
  // Answers the number copied; 0 when Source is the data set itself.
  Integer LoadFromDataSet(vcl::TDataSet* source, Integer recordCount, TLoadMode mode,
                          bool showWaitWin, bool showInterruptDlg);
  // Appends the records (all, or at most RecordCount from the current one)
  // to Dest by field name; answers the number copied.
  Integer SaveToDataSet(vcl::TDataSet* dest, Integer recordCount);
  // Orders the records by the fields named (separated by ";"). A field that
  // is not sortable raises "Field '%s' is not sortable due to its
  // FieldKind and DataType"; the record order stays then.
  virtual void SortOnFields(StringView fieldNames, bool caseInsensitive, bool descending);
  // A data field of a stored type.
  bool IsSortableField(StringView fieldName);
  // The name of the sort field at `index` of the current sort.
  String GetIndexField(Integer index) const;
  Integer IndexFieldCount() const;
  bool DescendingSort() const { return fDescendingSort; }
  bool CaseInsensitiveSort() const { return fCaseInsensitiveSort; }
  Integer Capacity() const;
  void SetCapacity(Integer value);
  // The records in table order.
  Integer Count() const;
  TMemoryRecord* Records(Integer index) const { return MemoryRecordAt(index); }

  // --- reading records without the cursor ----------------------------------
  // Whether the records hold what the cursor would show, so that a walk
  // over every record may read them instead of moving the cursor: open, in
  // browse mode (no record being edited) and not filtered.
  bool RecordsReadable() const;
  // The record a bookmark of this data set names; nil for a stale or
  // foreign one.
  TMemoryRecord* RecordOfBookmark(const Byte* data, size_t size) const;
  // Asks the processor to fetch the record a bookmark names, ahead of its
  // reading: walks in an order of their own (after a sort) read records
  // all over memory. Reads nothing itself.
  void PrefetchBookmarkRecord(const Byte* data, size_t size) const;
  // The same for a record and its stored part.
  static void PrefetchRecord(const TMemoryRecord* record) {
    __builtin_prefetch(record);
    __builtin_prefetch(reinterpret_cast<const Byte*>(record) + 64);
  }
  // The bookmark of a record into `bookmark` (its bytes reused).
  void RecordBookmark(const TMemoryRecord* record, vcl::TBookmark& bookmark) const;
  // The record's place in table order; -1 when it is not in the list.
  Integer RecordPosition(const TMemoryRecord* record) const { return PositionOf(record); }
  // Where a field's presence byte, followed by its value, lies in every
  // record's stored part (TMemoryRecord::Data), laid out as in a record
  // buffer; -1 for a field that the records do not store (calculated,
  // lookup, blob or another data set's fields).
  Integer StoredFieldOffset(const vcl::TField* field) const;

  // Whether the record the bookmark names is still in the data set
  // (identifiers are never given twice, so a stale one names nothing).
  bool BookmarkValid(const vcl::TBookmark& bookmark) override;
  Integer CompareBookmarks(const vcl::TBookmark& bookmark1, const vcl::TBookmark& bookmark2) override;
  std::unique_ptr<rtl::TStream> CreateBlobStream(vcl::TField* field, vcl::TBlobStreamMode mode) override;
  bool GetCurrentRecord(vcl::TRecordBuffer buffer) override;
  bool GetFieldData(const vcl::TField* field, void* buffer) override;
  void SetFieldData(vcl::TField* field, const void* buffer) override;
  bool IsSequenced() override;
  void SetFiltered(bool value) override;
  void SetOnFilterRecord(const vcl::TFilterRecordEvent& value) override;
  // Forgets the records found hidden (see HiddenLead) at every event sent
  // with the controls on, the one that turning them on sends among them.
  void DataEvent(vcl::TDataEvent event, NativeInt info) override;
  bool GetIsIndexField(const vcl::TField* field) override;

  // --- a walk whose filter answers hold ------------------------------------
  // A caller that changes nothing its filter reads while it works through
  // many records (the grids' delete of their marked rows) holds the
  // filter's answers for that time, with the controls off: deletes at the
  // start of a filtered table and the walks back to it then pass over the
  // records the filter was found to hide there (see HiddenLead) instead of
  // asking the filter again at every step. Outside such a hold the filter
  // is asked at every step, so that a filter reading outside state that
  // changed shows its records at once. Holds nest; the last release
  // forgets what was learned.
  void HoldFilterAnswers() override { ++fFilterAnswersHeld; }
  void ReleaseFilterAnswers() override;

  // The event asked for the decimal places of float fields when the field
  // definitions are built; the precision event is for editors.
  TRxGetFieldFormatDecimalPlacesEvent OnGetFieldFormatDecimalPlaces;
  TRxGetFieldPrecisionEvent OnGetFieldPrecision;

  // The millisecond clock that loading reads (tests set their own; an
  // empty function restores CFxPerformance::GetTickCount).
  static void SetTickCountSource(std::function<Cardinal()> source);

 protected:
  // --- the platform's cycle --------------------------------------------------
  vcl::TRecordBuffer AllocRecordBuffer() override;
  void FreeRecordBuffer(vcl::TRecordBuffer& buffer) override;
  vcl::TGetResult GetRecord(vcl::TRecordBuffer buffer, vcl::TGetMode mode, bool doCheck) override;
  Integer GetRecordSize() override { return fRecordSize; }
  void OpenCursor(bool infoQuery) override;
  void InternalOpen() override;
  void InternalClose() override;
  bool IsCursorOpen() const override { return fActive; }
  void InternalInitFieldDefs() override;
  void InternalFirst() override;
  void InternalLast() override;
  void InternalGotoBookmark(const vcl::TBookmark& bookmark) override;
  void InternalSetToRecord(vcl::TRecordBuffer buffer) override;
  bool KeepCursor(Int64& where) override {
    where = fRecordPos;
    return true;
  }
  void RestoreCursor(Int64 where) override { fRecordPos = Integer(where); }
  void InternalInitRecord(vcl::TRecordBuffer buffer) override;
  void InternalAddRecord(vcl::TRecordBuffer buffer, bool append) override;
  void InternalPost() override;
  void InternalDelete() override;
  void InternalHandleException() override;
  void InternalRefresh() override;
  void GetBookmarkData(vcl::TRecordBuffer buffer, Byte* data) override;
  void SetBookmarkData(vcl::TRecordBuffer buffer, const Byte* data) override;
  vcl::TBookmarkFlag GetBookmarkFlag(vcl::TRecordBuffer buffer) override;
  void SetBookmarkFlag(vcl::TRecordBuffer buffer, vcl::TBookmarkFlag value) override;
  Integer GetRecordCount() override;
  Integer GetRecNo() override;
  void SetRecNoValue(Integer value) override;
  void CloseBlob(vcl::TField* field) override;
  void InitRecord(vcl::TRecordBuffer buffer) override;
  void ClearCalcFields(vcl::TRecordBuffer buffer) override;

  // --- steps a descendant may replace -----------------------------------------
  virtual Integer PlaceBlobArea();
  virtual void MarkNewRecordBuffer(vcl::TRecordBuffer buffer);
  virtual void SetupBookmarkSize();
  virtual bool FindCurrentBuffer(vcl::TRecordBuffer& buffer);
  virtual void StampBookmark(TMemoryRecord* record, vcl::TRecordBuffer buffer);
  virtual void StoreBufferAt(vcl::TRecordBuffer buffer, Integer pos);
  virtual void StoreBufferIn(vcl::TRecordBuffer buffer, TMemoryRecord* record);
  virtual void FillAutoIncFields(vcl::TRecordBuffer buffer);
  virtual Integer CompareMemoryRecords(TMemoryRecord* item1, TMemoryRecord* item2);
  // Runs first in SortOnFields; may change the arguments.
  virtual void DoBeforeSort(String& fieldNames, bool& caseInsensitive, bool& descending);
  // Runs in LoadFromDataSet before the first record is copied.
  virtual void DoBeforeLoad();

  // --- helpers ----------------------------------------------------------------
  TMemoryRecord* NewMemoryRecord();
  TMemoryRecord* NewMemoryRecordAt(Integer index);
  TMemoryRecord* MemoryRecordAt(Integer index) const;
  TMemoryRecord* FindRecordById(Integer id) const;
  // The presence byte of the field's value in a stored record or buffer;
  // nil for a nil buffer, a field without a definition or a type that is
  // not stored.
  Byte* FieldDataPointer(vcl::TRecordBuffer buffer, const vcl::TField* field) const;
  // The offset FieldDataPointer adds; -1 where it answers nil.
  Integer FieldDataOffset(const vcl::TField* field) const;
  Int64 StoredRecordSize();
  void DropAllRecords();
  void CopyRecordToBuffer(TMemoryRecord* record, vcl::TRecordBuffer buffer);
  void CopyBufferToRecord(TMemoryRecord* record, vcl::TRecordBuffer buffer);
  bool PassesFilter();
  // While the controls are off and a caller holds the filter's answers
  // (see HoldFilterAnswers), the records at the start of the table that
  // the filter was found to hide: walks to the start and deletes there pass
  // over them instead of asking the filter again at every step, so that
  // deleting the shown records of a filtered table one by one stays
  // linear. Known only for the time of the hold, and forgotten when a
  // record is posted, inserted or moved, the records sorted, the filter
  // changed or the cursor sent to the first or last record or refreshed.
  Integer HiddenLead() const;
  void LearnHiddenLead(Integer records);
  void ForgetHiddenLead() { fHiddenLead = 0; }
  // The blob slot of a buffer; BufferBlobBytes reads it (empty for nil),
  // MutableBufferBlob gives bytes that only this buffer holds.
  TRxBlob& BufferBlob(const vcl::TField* field, vcl::TRecordBuffer buffer);
  const TBytes& BufferBlobBytes(const vcl::TField* field, vcl::TRecordBuffer buffer);
  TBytes& MutableBufferBlob(const vcl::TField* field, vcl::TRecordBuffer buffer);
  void StoreBufferBlob(const vcl::TField* field, vcl::TRecordBuffer buffer, const TBytes& value);
  Integer RecordPos() const { return fRecordPos; }
  // Exchanges two records of the list (no data moves).
  void ExchangeRecords(Integer index1, Integer index2);

 private:
  friend class TMemoryRecord;
  friend class TMemBlobStream;

  void BuildFieldLayout();
  void LayOutBuffers(bool getProps);
  void BuildIndexFields(StringView fieldNames);
  void SortRecords();
  // Appends the sort key of a record under the current sort fields: the
  // fields' values encoded so that comparing keys as bytes orders the
  // records as CompareMemoryRecords does (the direction aside).
  void AppendRecordSortKey(std::string& key, TMemoryRecord* record);
  // The record's position in the list (-1 when it is not there).
  Integer PositionOf(const TMemoryRecord* record) const { return fRecords.PositionOf(record); }
  // The identifier index (see fBlocks).
  void IndexRecordId(TMemoryRecord* record);
  void UnindexRecordId(TMemoryRecord* record);
  // The identifier of the next new record; ERxMemDS once all are used.
  Integer NextRecordID();
  // Where the record of the identifier's slot lies or would lie; nil when
  // the slot was never given or its block is gone.
  Byte* SlotAddress(Integer id) const;
  // A record in the slot of a new identifier, appended to the list.
  TMemoryRecord* MakeRecord();
  // The next run of blocks.
  void AllocateBlocks();
  void DetachRecord(TMemoryRecord* record, Integer index);
  // Ends a record taken out of the list and frees its place (and its block
  // when no record is left in it and all of its slots were given).
  void DisposeRecord(TMemoryRecord* record);
  // Frees all blocks; the next identifier starts the slots afresh.
  void FreeBlocks();
  void CopyFieldValues(vcl::TDataSet* source, vcl::TDataSet* dest);
  // Appends to `dest` a record of `source`'s current values; a value `dest`
  // refuses cancels the new record and raises again.
  void CopyRecord(vcl::TDataSet* source, vcl::TDataSet* dest);
  // The stored record of the cursor's record for blob reading: the first
  // before the first, the last after the last; nil without records.
  TMemoryRecord* BlobReadRecord() const;

  Integer fRecordPos = -1;
  Integer fRecordSize = 0;
  Integer fBookmarkOfs = 0;
  Integer fBlobOfs = 0;
  Integer fRecBufSize = 0;
  std::vector<Word> fOffsets;
  Integer fLastID = std::numeric_limits<Integer>::min();
  Integer fAutoInc = 1;
  bool fActive = false;
  TRxRecordList fRecords;
  // The blocks holding the records. A record's slot is its identifier less
  // fIdBase (identifiers are given in sequence since the data set was last
  // empty); slot k lies in block k / fBlockSlots. A block that all of its
  // records left is freed (nil here). A record given an identifier from
  // outside (SetID) stays in its slot and is found by the new one through
  // fOtherIds.
  struct TRecordLayout {
    size_t RecordBytes = 0;  // the object, stored part and blob slots, aligned
    size_t BlobOfs = 0;      // of the blob slots from the record's start
    Integer BlobCount = 0;
  };
  TRecordLayout fLayout;
  Integer fBlockSlots = 0;
  std::vector<Byte*> fBlocks;
  Int64 fIdBase = Int64(std::numeric_limits<Integer>::min()) + 1;
  std::unordered_map<Integer, TMemoryRecord*> fOtherIds;
  IPtr<IZtList<vcl::TField*>> fIndexList;
  bool fCaseInsensitiveSort = false;
  bool fDescendingSort = false;
  // Offsets of the fields' presence bytes while open (by field).
  std::unordered_map<const vcl::TField*, Integer> fFieldOffsets;
  // The buffer a filter handler reads.
  vcl::TRecordBuffer fFilterBuffer = nullptr;
  // See HiddenLead.
  Integer fHiddenLead = 0;
  // See HoldFilterAnswers.
  Integer fFilterAnswersHeld = 0;
};

// A stream over a blob field of the current record buffer.
class TMemBlobStream : public rtl::TStream {
 public:
  TMemBlobStream(vcl::TBlobField* field, vcl::TBlobStreamMode mode);
  ~TMemBlobStream() override;

  Integer Read(void* buffer, Integer count) override;
  Integer Write(const void* buffer, Integer count) override;
  Int64 Seek(Int64 offset, rtl::TSeekOrigin origin) override;
  Int64 GetSize() override;
  void SetSize(Int64 newSize) override;
  void Truncate();

 private:
  const TBytes* ReadBlob();

  vcl::TBlobField* fField;
  TRxMemoryData* fDataSet;
  vcl::TRecordBuffer fBuffer = nullptr;
  vcl::TBlobStreamMode fMode;
  bool fOpened = false;
  bool fModified = false;
  Int64 fPosition = 0;
  bool fCached = false;
};

}  // namespace zt
