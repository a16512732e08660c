/*
 * Holds a table in memory behind the data set interface. Records lie in fixed-size slots of large
 * aligned blocks, a slot being computed from the record's identifier, while a separate list, a
 * tree of counted blocks, keeps their order. Values travel through record buffers: reading copies
 * a record into a buffer, editing changes that buffer, and posting copies it back; blob bytes are
 * shared between the two until one side writes. Bookmarks are identifiers, so they outlast sorting
 * and moving. Filtering, sorting and copying from or to other data sets build on these parts, and
 * the layout is fixed on opening and must not change while records exist.
 */
#include "adopted/zal/rx/RxMemDS.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "base/lib/Core/iBusinessObjects.h"
#include "base/lib/Core/uWaitWinObject.h"
#include "base/lib/cmpl/uDbUtil.h"
#include "platform/db/DbConsts.h"
#include "platform/rtl/RtlLocale.h"
#include "platform/rtl/RtlPages.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iGenericsCollectionsFactory.h"
#include "zt/zrl/uGenericsCollections.h"
#include "zt/zrl/iPerformance.h"
#include "zt/zrl/iZRLStrings.h"
#include "zt/zrl/uFunc.h"

namespace zt {

using namespace vcl;

namespace {

// Stands in a buffer's bookmark for a record that is not stored yet. RecordOfBookmark and
// BookmarkValid turn it away before any look-up.
constexpr Integer kRxNoId = std::numeric_limits<Integer>::min();
// Bytes per blob field at the end of a record buffer; each holds a plain pointer to a TRxBlob,
// copied in and out with memcpy.
constexpr Integer kRxBlobSlotSize = 8;
constexpr Integer kRxAnswerYes = 6;

std::function<Cardinal()>& RxTickSource() {
  static std::function<Cardinal()> source;
  return source;
}

Cardinal RxTickCount() {
  const auto& source = RxTickSource();
  return source ? source() : CFxPerformance::GetTickCount();
}

// The names of a ";"-separated list, trimmed, empty ones left out.
std::vector<String> RxSplitFieldNames(StringView names) {
  // The loop runs while pos is at most the length, so a name after the last separator is still
  // taken and a trailing ";" is harmless. For "A; B" the first pass ends at 1 and yields "A", the
  // second ends at 4 and yields "B", and pos becomes 5, which stops it.
  std::vector<String> result;
  size_t pos = 0;
  while (pos <= names.size()) {
    size_t end = names.find(u';', pos);
    if (end == StringView::npos) end = names.size();
    String name = rtl::Trim(names.substr(pos, end - pos));
    if (!name.empty()) result.push_back(std::move(name));
    pos = end + 1;
  }
  return result;
}

// Compares instead of subtracting, so large values of opposite sign cannot overflow. Two values of
// which neither is less, such as a NaN and a number, count as equal.
template <class T>
Integer RxCompare(T a, T b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}

// Runs `body`; `cleanup` runs afterwards also when `body` fails (a failure
// of the cleanup then gives way to the body's).
template <class Body, class Cleanup>
void RxTryFinally(Body&& body, Cleanup&& cleanup) {
  try {
    body();
  } catch (...) {
    try {
      cleanup();
    } catch (...) {
    }
    throw;
  }
  // Outside the try block on purpose: a failure here reaches the caller, and the cleanup is not
  // run a second time by the handler above.
  cleanup();
}

Integer RxSign(Integer value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

// Needs the terminating zero within the stored value; RxMemDSStoredFieldSize counts one byte more
// than the declared size for it.
String RxAnsiText(const Byte* p) {
  const char* c = reinterpret_cast<const char*>(p);
  return rtl::AnsiString(std::string(c, std::strlen(c))).ToString();
}

// Reads two bytes at a time up to a zero character. A stored value follows a one-byte flag and may
// therefore lie at an odd address, which is why the characters go through RxLoad and not through a
// char16_t pointer.
String RxWideText(const Byte* p) {
  String text;
  for (;; p += 2) {
    const char16_t c = RxLoad<char16_t>(p);
    if (c == 0) break;
    text.push_back(c);
  }
  return text;
}

String RxRepeatChar(char16_t c, Integer count) {
  return count > 0 ? String(size_t(count), c) : String();
}

}  // namespace

// ===========================================================================
// Types and formats

bool RxMemDSSupportedType(TFieldType type) {
  switch (type) {
    case ftString: case ftSmallint: case ftInteger: case ftWord: case ftBoolean: case ftFloat:
    case ftCurrency: case ftBCD: case ftDate: case ftTime: case ftDateTime: case ftBytes:
    case ftVarBytes: case ftAutoInc: case ftBlob: case ftMemo: case ftGraphic: case ftFmtMemo:
    case ftParadoxOle: case ftDBaseOle: case ftTypedBinary: case ftFixedChar: case ftWideString:
    case ftLargeint: case ftADT: case ftOraBlob: case ftOraClob: case ftVariant: case ftGuid:
    case ftWideMemo:
      return true;
    default:
      return false;
  }
}

// Relies on the order of the field type enumeration: the types from ftBlob to ftTypedBinary count
// as blobs by range, the others by name.
bool RxMemDSBlobType(TFieldType type) {
  return (type >= ftBlob && type <= ftTypedBinary) || type == ftOraBlob || type == ftOraClob ||
         type == ftWideMemo;
}

// A stored type has its bytes inside the record itself. Blob types are supported too, but they
// live in the blob slots behind those bytes and take no part in the offsets.
bool RxMemDSStoredType(TFieldType type) { return RxMemDSSupportedType(type) && !RxMemDSBlobType(type); }

// The size of the value alone; callers add one byte for the flag in front that says whether there
// is a value. A string of size 20 gives 21 and takes 22 bytes in the record, a wide string of size
// 20 gives 42 and takes 43.
Int64 RxMemDSStoredFieldSize(TFieldType type, Integer size) {
  // In 64 bits: a declared size near the 32-bit limit must not wrap.
  switch (type) {
    case ftString: case ftFixedChar: return Int64(size) + 1;
    case ftWideString: return (Int64(size) + 1) * 2;
    case ftSmallint: case ftWord: case ftBoolean: return 2;
    case ftInteger: case ftDate: case ftTime: case ftAutoInc: return 4;
    case ftFloat: case ftCurrency: case ftDateTime: case ftLargeint: return 8;
    case ftBCD: return 34;
    case ftBytes: return size;
    case ftVarBytes: return Int64(size) + 2;
    case ftADT: return 0;
    case ftVariant: return 24;
    case ftGuid: return 39;
    default: return RxMemDSBlobType(type) ? 4 : 0;
  }
}

// Both pointers must stand behind the flag bytes, and both values must be present. Types not
// listed, such as ftBCD or ftBytes, compare as equal, so the order then falls to the next sort
// field or the identifier. AppendRecordSortKey has to treat each type in the same way.
Integer RxMemDSCompareStoredValues(const Byte* p1, const Byte* p2, TFieldType type,
                                   bool caseInsensitive) {
  switch (type) {
    case ftString:
    case ftFixedChar:
    case ftWideString: {
      const String a = type == ftWideString ? RxWideText(p1) : RxAnsiText(p1);
      const String b = type == ftWideString ? RxWideText(p2) : RxAnsiText(p2);
      return RxSign(caseInsensitive ? ZRLString::CompareTextWithStringSort(a, b, true)
                                    : ZRLString::CompareStrWithStringSort(a, b, true));
    }
    // Ignores case whatever the caller asks for; the sort key of a GUID is made likewise.
    case ftGuid:
      return RxSign(ZRLString::CompareTextWithStringSort(RxAnsiText(p1), RxAnsiText(p2), true));
    case ftSmallint: return RxCompare(RxLoad<int16_t>(p1), RxLoad<int16_t>(p2));
    case ftWord: return RxCompare(RxLoad<uint16_t>(p1), RxLoad<uint16_t>(p2));
    case ftInteger: case ftDate: case ftTime: case ftAutoInc:
      return RxCompare(RxLoad<int32_t>(p1), RxLoad<int32_t>(p2));
    case ftLargeint: return RxCompare(RxLoad<int64_t>(p1), RxLoad<int64_t>(p2));
    case ftFloat: case ftCurrency: case ftDateTime:
      return RxCompare(RxLoad<double>(p1), RxLoad<double>(p2));
    // Anything but zero is true, so two different non-zero values are equal here.
    case ftBoolean:
      return RxCompare(RxLoad<uint16_t>(p1) != 0, RxLoad<uint16_t>(p2) != 0);
    default:
      return 0;
  }
}

String RxMemDSFractionFormat(Integer decimals, Integer mandatory) {
  ZT_ASSERT(decimals >= mandatory);
  String result = u"0,";
  if (decimals > 0)
    result += u"." + RxRepeatChar(u'0', mandatory) + RxRepeatChar(u'#', std::max(decimals - mandatory, 9));
  return result;
}

// The leading "#" signs fill what the decimals and one further place leave of the width: width 8
// with 2 decimals gives five. A width too small for that gives none, because RxRepeatChar returns
// an empty text for a count of zero or less.
String RxMemDSNumberDisplayFormat(Integer width, Integer decimals, Integer mandatory) {
  return RxRepeatChar(u'#', width - decimals - 1) + RxMemDSFractionFormat(decimals, mandatory);
}

// ===========================================================================
// TMemoryRecord

namespace {

// Every block starts at an address that is a multiple of this, and every
// record in it starts within the first this many bytes of it, so a record
// finds its block (and the block its data set) from its own address. A
// record larger than that has a block of its own, a multiple of this long.
constexpr size_t kRxBlockAlign = size_t(64) * 1024;
// Blocks are allocated in runs of consecutive blocks, one block first,
// then twice as many up to about this many bytes. A run of large pages'
// length starts at a large page and asks for them: a million records then
// lie in a few dozen pages, and a walk in an order of its own (after a
// sort) does not miss the address cache at nearly every record.
constexpr size_t kRxRunBytes = size_t(4) << 20;

// Stands at the start of each block, in front of its record slots. Live decides when a run may be
// freed, and Owner is the way from a bare record address back to its data set.
struct TRxBlockHead {
  TRxMemoryData* Owner;
  // Records of the block still in use.
  Integer Live;
  // The first block of the run it was allocated with, and (in that first
  // block's head) how many blocks the run has.
  Integer RunFirst;
  Integer RunBlocks;
};
// The head's size rounded up to a multiple of 16, so that the first slot is aligned like the
// block. A head of 24 bytes gives 39 / 16 * 16 = 32.
constexpr size_t kRxBlockHeadBytes = (sizeof(TRxBlockHead) + 15) / 16 * 16;

// Clears the low 16 bits of the address: a record at 0x123450 belongs to the block at 0x120000.
// This holds only for records placed by MakeRecord, which start within the first 64 KB of their
// block.
TRxBlockHead* RxBlockOf(const void* record) {
  return reinterpret_cast<TRxBlockHead*>(reinterpret_cast<uintptr_t>(record) & ~uintptr_t(kRxBlockAlign - 1));
}

TRxBlockHead* RxHead(Byte* block) { return std::launder(reinterpret_cast<TRxBlockHead*>(block)); }

// Ends a record and its blob slots; its place in the block stays as it is.
void RxEndRecord(TMemoryRecord* record, Integer blobCount) {
  std::destroy_n(record->Blobs(), size_t(blobCount));
  record->~TMemoryRecord();
}

}  // namespace

// Costs no field in the record, but works only while the record lies in its slot; a TMemoryRecord
// made anywhere else would lead to a wrong address.
TRxMemoryData* TMemoryRecord::MemoryData() const { return RxBlockOf(this)->Owner; }

// ===========================================================================
// TRxRecordList

namespace {

// A block left with fewer records than this joins a neighbour when the two
// then hold at most kRxJoinedMost: no two neighbouring blocks are both
// this small, and a joined block has room for inserts before it splits.
constexpr Integer kRxBlockFew = TRxRecordList::kBlockMost / 4;
constexpr Integer kRxJoinedMost = TRxRecordList::kBlockMost * 3 / 4;
// The same for the nodes of the blocks' tree and their children, among
// the children of one node.
constexpr Integer kRxNodeFew = TRxRecordList::kNodeMost / 4;
constexpr Integer kRxNodeJoinedMost = TRxRecordList::kNodeMost * 3 / 4;
// Blocks' identifiers fit above a record's place in its 31 bits.
constexpr Integer kRxMostBlocks = Integer(1) << (31 - TRxRecordList::kPlaceBits);

}  // namespace

// A block or a node as the child of a node: its parent (nil: the top)
// and its place among the parent's children.
struct TRxRecordList::TLink {
  TNode* Parent = nullptr;
  Integer Slot = 0;
};
// Items from Size on are not initialised and must not be read. The blocks belong to the runs in
// fBlockRuns and are never deleted one by one.
struct TRxRecordList::TBlock : TLink {
  Integer Size = 0;        // records in Items
  Integer Id = 0;          // its place in fBlocks
  TBlock* Prev = nullptr;  // the blocks in table order
  TBlock* Next = nullptr;
  TMemoryRecord* Items[kBlockMost];
};
// Counts[i] must equal the number of records below Children[i], since StartOf and Locate compute
// positions from nothing else. A node's own total stands in its parent, so whoever changes a
// block's Size has to call TreeAdd with the same difference.
struct TRxRecordList::TNode : TLink {
  Integer Height = 1;  // 1: the children are blocks
  Integer Size = 0;    // children (one more for a moment before a split)
  TLink* Children[kNodeMost + 1] = {};
  Integer Counts[kNodeMost + 1] = {};  // the records under each child
};

TRxRecordList::TRxRecordList() = default;

TRxRecordList::~TRxRecordList() { Clear(); }

// Writes into each record where it lies: the block's identifier above kPlaceBits, the place below.
// Identifier 3 and place 5 give 3 * 2^kPlaceBits + 5. It must run from the first place that
// changed, or PositionOf no longer recognises the records behind it.
void TRxRecordList::Stamp(TBlock* block, Integer from) {
  const Integer base = block->Id << kPlaceBits;
  const Integer n = block->Size;
  for (Integer i = from; i < n; ++i) block->Items[i]->fPos = base | i;
}

// The position of the block's first record. If the block is the third child of a node with counts
// 300, 200 and 250, it starts at 500 within that node; if that node is the second child of a top
// whose first count is 4000, the result is 4500.
Integer TRxRecordList::StartOf(TBlock* block) const {
  if (block == fLast) return fLastStart;
  // Up the tree: the records of the children before each step's.
  Integer records = 0;
  for (const TLink* link = block; link->Parent; link = link->Parent) {
    const TNode* parent = link->Parent;
    for (Integer i = 0; i < link->Slot; ++i) records += parent->Counts[i];
  }
  Remember(block, records);
  return records;
}

// Adds to the counts from the link's parent up to the top. It leaves fCount and the block's Size
// alone, which the caller changes itself, and does nothing for a link without a parent.
void TRxRecordList::TreeAdd(TLink* link, Integer delta) {
  for (; link->Parent; link = link->Parent) link->Parent->Counts[link->Slot] += delta;
}

// Finds the block holding a position and that block's first position. The position must lie in 0
// .. fCount - 1, which callers check. Walking through the table in either direction is answered
// from the remembered block or its neighbours, without going down the tree.
void TRxRecordList::Locate(Integer position, TBlock*& block, Integer& start) const {
  // The block last read or a neighbour of it: no search.
  if (fLast) {
    const Integer size = fLast->Size;
    if (position >= fLastStart && position < fLastStart + size) {
      block = fLast;
      start = fLastStart;
      return;
    }
    if (position == fLastStart + size && fLast->Next) {
      block = fLast->Next;
      start = fLastStart + size;
      Remember(block, start);
      return;
    }
    if (position < fLastStart && fLast->Prev && position >= fLastStart - fLast->Prev->Size) {
      block = fLast->Prev;
      start = fLastStart - block->Size;
      Remember(block, start);
      return;
    }
  }
  // Down the tree, past the children whose records all lie before it.
  const TNode* node = fRoot;
  // What is left of the position after the records passed so far. With counts 300, 200 and 400 and
  // position 450, the first child is passed, 150 is left, and the second child is taken; below,
  // start comes out as 450 - 150 = 300.
  Integer left = position;
  for (;;) {
    Integer i = 0;
    while (i + 1 < node->Size && left >= node->Counts[i]) left -= node->Counts[i++];
    if (node->Height == 1) {
      block = static_cast<TBlock*>(node->Children[i]);
      break;
    }
    node = static_cast<const TNode*>(node->Children[i]);
  }
  start = position - left;
  Remember(block, start);
}

// Puts a child into its slot and adds its records to the counts above. The arrays have one place
// to spare, so the child goes in first and an overfull node is split afterwards; the split may
// move both the node's children and its parent's.
void TRxRecordList::InsertChild(TNode* node, Integer slot, TLink* child, Integer count, bool appending) {
  for (Integer i = node->Size; i > slot; --i) {
    node->Children[i] = node->Children[i - 1];
    node->Counts[i] = node->Counts[i - 1];
    node->Children[i]->Slot = i;
  }
  node->Children[slot] = child;
  node->Counts[slot] = count;
  child->Parent = node;
  child->Slot = slot;
  ++node->Size;
  TreeAdd(node, count);
  if (node->Size > kNodeMost) SplitNode(node, appending);
}

// Does not touch the counts of the nodes above. The child must therefore be without records, or
// its count must have been added to a sibling's beforehand, as ShrinkNode does when it joins two
// nodes.
void TRxRecordList::RemoveChild(TNode* node, Integer slot) {
  for (Integer i = slot; i + 1 < node->Size; ++i) {
    node->Children[i] = node->Children[i + 1];
    node->Counts[i] = node->Counts[i + 1];
    node->Children[i]->Slot = i;
  }
  --node->Size;
  node->Children[node->Size] = nullptr;
  node->Counts[node->Size] = 0;
}

// Called with kNodeMost + 1 children. It allocates nothing: the new nodes come from fSpareNodes,
// which ReserveForBlock has filled, so a split cannot fail halfway.
void TRxRecordList::SplitNode(TNode* node, bool appending) {
  if (!node->Parent) {
    // The top gets a new top above it.
    TNode* top = fSpareNodes.back();
    fSpareNodes.pop_back();
    top->Height = node->Height + 1;
    Integer records = 0;
    for (Integer i = 0; i < node->Size; ++i) records += node->Counts[i];
    fRoot = top;
    InsertChild(top, 0, node, records, false);
  }
  // When records are appended, the full node keeps all but its last child, so loading in order
  // leaves full nodes behind. Otherwise both halves get room for later inserts.
  const Integer keep = appending ? kNodeMost : node->Size / 2;
  TNode* later = fSpareNodes.back();
  fSpareNodes.pop_back();
  later->Height = node->Height;
  Integer moved = 0;
  for (Integer i = keep; i < node->Size; ++i) {
    const Integer j = i - keep;
    later->Children[j] = node->Children[i];
    later->Counts[j] = node->Counts[i];
    later->Children[j]->Parent = later;
    later->Children[j]->Slot = j;
    moved += node->Counts[i];
    node->Children[i] = nullptr;
    node->Counts[i] = 0;
  }
  later->Size = node->Size - keep;
  node->Size = keep;
  // Taken off the counts here and added again by the InsertChild that follows, so the totals
  // further up end unchanged. That call may in turn split the parent.
  TreeAdd(node, -moved);
  InsertChild(node->Parent, node->Slot + 1, later, moved, appending);
}

// Called after a node has lost a child, and goes on upwards as long as nodes vanish. It may delete
// the node it is given, so the caller must not use that node afterwards.
void TRxRecordList::ShrinkNode(TNode* node) {
  TNode* parent = node->Parent;
  if (!parent) {
    // The top with one node under it gives way to that node.
    while (fRoot->Height > 1 && fRoot->Size == 1) {
      TNode* below = static_cast<TNode*>(fRoot->Children[0]);
      delete fRoot;
      fRoot = below;
      below->Parent = nullptr;
      below->Slot = 0;
    }
    // An empty top becomes a node for blocks again, so the next block can be put straight under
    // it.
    if (fRoot->Size == 0) fRoot->Height = 1;
    return;
  }
  if (node->Size == 0) {
    RemoveChild(parent, node->Slot);
    delete node;
    ShrinkNode(parent);
    return;
  }
  // Only siblings under the same parent are joined, the later one being tried first. When neither
  // has room the node stays small.
  if (node->Size >= kRxNodeFew) return;
  // Joins a neighbour that has room for it (the later node's children go
  // to the earlier one).
  TNode* into = nullptr;
  TNode* from = nullptr;
  if (node->Slot + 1 < parent->Size &&
      node->Size + static_cast<TNode*>(parent->Children[node->Slot + 1])->Size <= kRxNodeJoinedMost) {
    into = node;
    from = static_cast<TNode*>(parent->Children[node->Slot + 1]);
  } else if (node->Slot > 0 &&
             node->Size + static_cast<TNode*>(parent->Children[node->Slot - 1])->Size <= kRxNodeJoinedMost) {
    into = static_cast<TNode*>(parent->Children[node->Slot - 1]);
    from = node;
  }
  if (!into) return;
  for (Integer i = 0; i < from->Size; ++i) {
    TLink* child = from->Children[i];
    into->Children[into->Size] = child;
    into->Counts[into->Size] = from->Counts[i];
    child->Parent = into;
    child->Slot = into->Size;
    ++into->Size;
  }
  // The count moves to the earlier node before the later one is removed, which keeps the parent's
  // total as it was. The earlier node's slot lies in front of the removed one and does not shift.
  parent->Counts[into->Slot] += parent->Counts[from->Slot];
  RemoveChild(parent, from->Slot);
  delete from;
  ShrinkNode(parent);
}

// Height tells nodes from blocks: at height 1 the children are blocks, which belong to fBlockRuns
// and must not be deleted here.
void TRxRecordList::DeleteNodes(TNode* node) {
  if (!node) return;
  if (node->Height > 1) {
    for (Integer i = 0; i < node->Size; ++i) DeleteNodes(static_cast<TNode*>(node->Children[i]));
  }
  delete node;
}

// Takes all memory that adding a block may need before anything in the list changes. NewBlock, the
// node splits and the later return of blocks and identifiers then work within reserved room, so
// running out of memory leaves the list as it was.
void TRxRecordList::ReserveForBlock() {
  if (fFreeIds.empty() && Integer(fBlocks.size()) >= kRxMostBlocks) throw ERxMemDS(SRxMemDSIdentifiersExhausted);
  if (fSpareBlocks.empty()) {
    // Their records are written before they are read.
    std::unique_ptr<TBlock[]> run(new TBlock[kBlocksAtOnce]);
    // Every block made may come back to the spares at once.
    fSpareBlocks.reserve((fBlockRuns.size() + 1) * size_t(kBlocksAtOnce));
    fBlockRuns.reserve(fBlockRuns.size() + 1);
    // Pushed in reverse, because NewBlock takes from the back: the blocks of a run are handed out
    // in address order.
    for (Integer i = kBlocksAtOnce - 1; i >= 0; --i) fSpareBlocks.push_back(&run[size_t(i)]);
    fBlockRuns.push_back(std::move(run));
  }
  if (fFreeIds.empty() && fBlocks.size() == fBlocks.capacity()) fBlocks.reserve(fBlocks.capacity() * 2 + 16);
  // Every identifier may be given back at once.
  if (fFreeIds.capacity() < fBlocks.capacity()) fFreeIds.reserve(fBlocks.capacity());
  if (!fRoot) fRoot = new TNode;
  // A split per level and a new top at most.
  const size_t nodes = size_t(fRoot->Height) + 1;
  fSpareNodes.reserve(nodes);
  while (fSpareNodes.size() < nodes) fSpareNodes.push_back(new TNode);
}

// Makes a block behind `after`, or at the front when that is null, and enters it in the
// identifiers, the chain and the tree. The items are copied but not stamped, and the counts of the
// block they came from still include them; InsertAt does both afterwards. With a count of 0
// `items` may be null.
TRxRecordList::TBlock* TRxRecordList::NewBlock(TBlock* after, TMemoryRecord* const* items, Integer count) {
  ReserveForBlock();
  Integer id;
  if (!fFreeIds.empty()) id = fFreeIds.back();
  else id = Integer(fBlocks.size());
  if (id == Integer(fBlocks.size())) fBlocks.push_back(nullptr);
  else fFreeIds.pop_back();
  TBlock* block = fSpareBlocks.back();
  fSpareBlocks.pop_back();
  fBlocks[size_t(id)] = block;
  block->Id = id;
  std::copy(items, items + count, block->Items);
  block->Size = count;
  // Has to be decided before the chain is changed, as linking the new block moves fTail. The first
  // block of an empty list also counts as appended.
  const bool appending = after == fTail;
  block->Prev = after;
  block->Next = after ? after->Next : fFirst;
  (block->Prev ? block->Prev->Next : fFirst) = block;
  (block->Next ? block->Next->Prev : fTail) = block;
  if (after) InsertChild(after->Parent, after->Slot + 1, block, count, appending);
  else InsertChild(fRoot, 0, block, count, appending);
  return block;
}

// The block must be empty and its count in the tree zero, because RemoveChild subtracts nothing.
// Block and identifier go back for reuse within the room ReserveForBlock set aside.
void TRxRecordList::DropBlock(TBlock* block) {
  TNode* parent = block->Parent;
  RemoveChild(parent, block->Slot);
  (block->Prev ? block->Prev->Next : fFirst) = block->Next;
  (block->Next ? block->Next->Prev : fTail) = block->Prev;
  fBlocks[size_t(block->Id)] = nullptr;
  fFreeIds.push_back(block->Id);
  if (fLast == block) ForgetLast();
  fSpareBlocks.push_back(block);
  // Last, since it may delete the parent and nodes above it.
  ShrinkNode(parent);
}

TMemoryRecord* TRxRecordList::At(Integer position) const {
  if (position < 0 || position >= fCount) ZtRaiseArgumentOutOfRange();
  TBlock* block = nullptr;
  Integer start = 0;
  Locate(position, block, start);
  return block->Items[position - start];
}

// Returns -1 for a record that is not in the list. The place noted in the record is believed only
// when the block still holds this very record there, so an outdated fPos gives -1 and not a wrong
// position.
Integer TRxRecordList::PositionOf(const TMemoryRecord* record) const {
  const Integer pos = record->fPos;
  if (pos < 0) return -1;
  const Integer id = pos >> kPlaceBits;
  // The mask undoes what Stamp packed, which requires kBlockMost to be 1 << kPlaceBits.
  const Integer place = pos & (kBlockMost - 1);
  if (id >= Integer(fBlocks.size())) return -1;
  TBlock* block = fBlocks[size_t(id)];
  if (!block || place >= block->Size || block->Items[place] != record) return -1;
  return StartOf(block) + place;
}

// A new block, the step that can fail, is made before the record is entered. The remembered block
// keeps its start, as nothing in front of it changes.
void TRxRecordList::Append(TMemoryRecord* record) {
  if (!fTail || fTail->Size >= kBlockMost) NewBlock(fTail, nullptr, 0);
  TBlock* block = fTail;
  block->Items[block->Size] = record;
  record->fPos = (block->Id << kPlaceBits) | block->Size;
  ++block->Size;
  TreeAdd(block, 1);
  ++fCount;
}

// Puts the record in front of the one now at `position`; a position at or past the end appends.
// The position must not be negative.
void TRxRecordList::InsertAt(Integer position, TMemoryRecord* record) {
  if (position >= fCount) {
    Append(record);
    return;
  }
  TBlock* block = nullptr;
  Integer start = 0;
  Locate(position, block, start);
  Integer place = position - start;
  if (block->Size >= kBlockMost) {
    // A full block gives its second half to a new one behind it (made
    // first: a block refused leaves the list as it was).
    const Integer half = block->Size / 2;
    TBlock* next = NewBlock(block, block->Items + half, block->Size - half);
    // NewBlock has counted the moved records under the new block, so they are taken off the old
    // one here. The order matters for failures only: had NewBlock thrown, neither count would have
    // changed.
    TreeAdd(block, half - block->Size);
    block->Size = half;
    Stamp(next, 0);
    // With 8 records split into 4 and 4, place 4 still goes to the end of the first block, while
    // place 6 becomes place 2 of the new one and start grows by 4.
    if (place > half) {
      block = next;
      place -= half;
      start += half;
    }
  }
  std::copy_backward(block->Items + place, block->Items + block->Size, block->Items + block->Size + 1);
  block->Items[place] = record;
  ++block->Size;
  Stamp(block, place);
  TreeAdd(block, 1);
  ++fCount;
  // Replaces whatever was remembered: the start of a block further back would now be one too low.
  Remember(block, start);
}

// Takes the record out of its block but leaves its fPos as it was; Remove marks it detached and
// Move enters it again. The position must be valid, as it is not checked here.
TMemoryRecord* TRxRecordList::TakeAt(Integer position) {
  TBlock* block = nullptr;
  Integer start = 0;
  Locate(position, block, start);
  const Integer place = position - start;
  TMemoryRecord* record = block->Items[place];
  std::copy(block->Items + place + 1, block->Items + block->Size, block->Items + place);
  --block->Size;
  Stamp(block, place);
  TreeAdd(block, -1);
  --fCount;
  const Integer size = block->Size;
  // An empty block is dropped at once, a small one joined to a neighbour where there is room, so
  // that deleting many records does not leave long chains of nearly empty blocks.
  if (size == 0) {
    DropBlock(block);
  } else if (size < kRxBlockFew) {
    // Joins a neighbour that has room for it (the later block's records
    // go to the earlier one).
    TBlock* into = nullptr;
    TBlock* from = nullptr;
    if (block->Next && size + block->Next->Size <= kRxJoinedMost) {
      into = block;
      from = block->Next;
    } else if (block->Prev && size + block->Prev->Size <= kRxJoinedMost) {
      into = block->Prev;
      from = block;
    }
    if (into) {
      const Integer at = into->Size;
      const Integer moved = from->Size;
      std::copy(from->Items, from->Items + moved, into->Items + at);
      into->Size += moved;
      Stamp(into, at);
      TreeAdd(into, moved);
      TreeAdd(from, -moved);
      // Both the size and the count in the tree are zero by now, as DropBlock needs.
      from->Size = 0;
      DropBlock(from);
      // Joined into the earlier block, the start lies before the old one by that block's former
      // size: start 500 with 40 records in front gives 460.
      Remember(into, into == block ? start : start - at);
    }
  }
  // The last record gone, the blocks, nodes and spares are freed as well.
  if (fCount == 0) Clear();
  return record;
}

void TRxRecordList::Remove(Integer position) {
  if (position < 0 || position >= fCount) ZtRaiseArgumentOutOfRange();
  TakeAt(position)->fPos = TMemoryRecord::kDetached;
}

// `to` is the position after the move: in A B C D, moving 1 to 3 takes B out and puts it behind D,
// giving A C D B. As the two positions differ, there are at least two records, so TakeAt does not
// empty the list and throw away what was just reserved.
void TRxRecordList::Move(Integer from, Integer to) {
  if (from == to) return;
  if (from < 0 || from >= fCount || to < 0 || to >= fCount) ZtRaiseArgumentOutOfRange();
  // What the insert may need is taken before the record leaves its place.
  ReserveForBlock();
  InsertAt(to, TakeAt(from));
}

// Swaps two records without changing any block's size, so the tree and the remembered block stay
// valid.
void TRxRecordList::Exchange(Integer position1, Integer position2) {
  if (position1 < 0 || position1 >= fCount || position2 < 0 || position2 >= fCount) ZtRaiseArgumentOutOfRange();
  if (position1 == position2) return;
  TBlock* block1 = nullptr;
  TBlock* block2 = nullptr;
  Integer start1 = 0, start2 = 0;
  Locate(position1, block1, start1);
  Locate(position2, block2, start2);
  TMemoryRecord*& a = block1->Items[position1 - start1];
  TMemoryRecord*& b = block2->Items[position2 - start2];
  std::swap(a, b);
  // The records have already changed places at this point; swapping their fPos gives each the one
  // that belongs to its new place.
  std::swap(a->fPos, b->fPos);
}

// `records` must hold each record of the table exactly once. The list is rebuilt by appending,
// which also leaves its blocks filled up, and a record left out would have no position any more.
void TRxRecordList::Reorder(const std::vector<TMemoryRecord*>& records) {
  Clear();
  for (TMemoryRecord* r : records) Append(r);
}

// Frees the list's own memory but not the records, whose fPos also stays as it was. DropAllRecords
// therefore ends the records before it calls this.
void TRxRecordList::Clear() {
  fBlocks.clear();
  fFreeIds.clear();
  fSpareBlocks.clear();
  fBlockRuns.clear();
  DeleteNodes(fRoot);
  fRoot = nullptr;
  for (TNode* node : fSpareNodes) delete node;
  fSpareNodes.clear();
  fFirst = nullptr;
  fTail = nullptr;
  fCount = 0;
  ForgetLast();
}

// Makes room in the table of blocks only; the blocks themselves are still allocated as records
// arrive.
void TRxRecordList::Reserve(Integer count) {
  if (count <= 0) return;
  fReserved = count;
  fBlocks.reserve(size_t(count / kBlockMost + 1));
}

// The slots lie in the same piece of memory as the record, behind its stored bytes, at the offset
// the data set's layout gives. They exist from MakeRecord until RxEndRecord.
TRxBlob* TMemoryRecord::Blobs() const {
  TRxMemoryData* owner = MemoryData();
  return reinterpret_cast<TRxBlob*>(reinterpret_cast<Byte*>(const_cast<TMemoryRecord*>(this)) + owner->fLayout.BlobOfs);
}

Integer TMemoryRecord::BlobCount() const { return MemoryData()->fLayout.BlobCount; }

// Runs in place of the destructor on `delete record`, so the record is still whole and can be
// taken out of the list and the identifiers first. DisposeRecord then ends it and gives the slot
// back. A record detached before skips the search for its position.
void TMemoryRecord::operator delete(TMemoryRecord* record, std::destroying_delete_t) {
  TRxMemoryData* owner = record->MemoryData();
  if (record->fPos != kDetached) owner->DetachRecord(record, -1);
  owner->DisposeRecord(record);
}

Integer TMemoryRecord::Index() const { return MemoryData()->PositionOf(this); }

// Does nothing for a record that is not in the table. Moving one changes which records lie at the
// start, so what was learnt about hidden ones there is dropped.
void TMemoryRecord::SetIndex(Integer value) {
  const Integer current = Index();
  if (current < 0 || current == value) return;
  TRxMemoryData* owner = MemoryData();
  owner->ForgetHiddenLead();
  owner->fRecords.Move(current, value);
}

void TMemoryRecord::SetID(Integer value) {
  if (fID == value) return;
  TRxMemoryData* owner = MemoryData();
  if (fPos == kDetached) {
    fID = value;
    return;
  }
  // Must come before the change, since the entry is looked up by the old identifier. A record
  // whose new identifier does not match its slot is then found through fOtherIds.
  owner->UnindexRecordId(this);
  fID = value;
  owner->IndexRecordId(this);
}

// ===========================================================================
// TRxMemoryData: creation and records

void TRxMemoryData::SetTickCountSource(std::function<Cardinal()> source) {
  RxTickSource() = std::move(source);
}

TRxMemoryData::TRxMemoryData(TComponent* owner)
    : TDataSet(owner),
      fIndexList(CFxCollectionsFactory<TField*>::NewList()) {}

TRxMemoryData::~TRxMemoryData() {
  CloseOnDestroy();
  fIndexList->Clear();
  DropAllRecords();
  fOffsets.clear();
}

Integer TRxMemoryData::NextRecordID() {
  // Identifiers are never given twice in the data set's life: a bookmark of
  // a record that is gone must not name a newer one.
  if (fLastID == std::numeric_limits<Integer>::max()) throw ERxMemDS(SRxMemDSIdentifiersExhausted);
  return ++fLastID;
}

Byte* TRxMemoryData::SlotAddress(Integer id) const {
  // The distance from the identifier of the first slot, in 64 bits so that it cannot wrap. With
  // fIdBase 1 and 100 slots per block, identifier 250 is slot 249: block 2, place 49. The slot
  // found may be free, which the caller has to check.
  const Int64 slot = Int64(id) - fIdBase;
  if (slot < 0 || slot > Int64(fLastID) - fIdBase || fBlockSlots == 0) return nullptr;
  const size_t block = size_t(slot / fBlockSlots);
  if (block >= fBlocks.size() || !fBlocks[block]) return nullptr;
  return fBlocks[block] + kRxBlockHeadBytes + size_t(slot % fBlockSlots) * fLayout.RecordBytes;
}

// Adds one run of blocks. The stride is head and slots rounded up to a multiple of 64 KB: 100,000
// bytes take 131,072. Blocks of 64 KB are allocated 1, 1, 2, 4 and so on at a time, up to 64,
// which is 4 MB.
void TRxMemoryData::AllocateBlocks() {
  const size_t stride =
      (kRxBlockHeadBytes + fLayout.RecordBytes * size_t(fBlockSlots) + kRxBlockAlign - 1) / kRxBlockAlign * kRxBlockAlign;
  const size_t most = std::max<size_t>(1, kRxRunBytes / stride);
  const size_t count = std::clamp<size_t>(fBlocks.size(), 1, most);
  const size_t bytes = stride * count;
  const bool large = bytes >= 2 * rtl::kLargePageSize;
  Byte* run = static_cast<Byte*>(std::aligned_alloc(large ? rtl::kLargePageSize : kRxBlockAlign, bytes));
  if (!run) throw std::bad_alloc();
  if (large) rtl::AdviseLargePages(run, bytes, 2 * rtl::kLargePageSize);
  const Integer first = Integer(fBlocks.size());
  for (size_t i = 0; i < count; ++i) {
    Byte* block = run + i * stride;
    ::new (block) TRxBlockHead{this, 0, first, Integer(count)};
    fBlocks.push_back(block);
  }
}

TMemoryRecord* TRxMemoryData::MakeRecord() {
  if (fBlocks.empty()) {
    // The layout holds while any block does: records exist only while the
    // data set is open, and closing drops them all.
    fLayout.BlobCount = BlobFieldCount();
    const size_t stored = sizeof(TMemoryRecord) + size_t(std::max<Integer>(fRecordSize, 0));
    // Rounds up to the alignment of a blob slot: 61 stored bytes with an alignment of 8 put the
    // slots at 64. RecordBytes is rounded in the same way, so the next record is aligned too.
    fLayout.BlobOfs = (stored + alignof(TRxBlob) - 1) / alignof(TRxBlob) * alignof(TRxBlob);
    const size_t bytes = fLayout.BlobOfs + sizeof(TRxBlob) * size_t(fLayout.BlobCount);
    fLayout.RecordBytes = (bytes + alignof(TMemoryRecord) - 1) / alignof(TMemoryRecord) * alignof(TMemoryRecord);
    // A record larger than a block would give 0 slots here; it gets one, and AllocateBlocks makes
    // its block long enough.
    fBlockSlots = std::max<Integer>(1, Integer((kRxBlockAlign - kRxBlockHeadBytes) / fLayout.RecordBytes));
  }
  const Integer id = NextRecordID();
  // On a failed allocation the identifier stays used: none is given twice.
  const Int64 slot = Int64(id) - fIdBase;
  const size_t block = size_t(slot / fBlockSlots);
  while (block >= fBlocks.size()) AllocateBlocks();
  Byte* place = fBlocks[block] + kRxBlockHeadBytes + size_t(slot % fBlockSlots) * fLayout.RecordBytes;
  // Fresh blocks are not cleared. Zero flag bytes mean that no field has a value, so a new record
  // starts out empty.
  std::memset(place, 0, fLayout.RecordBytes);
  auto* record = ::new (place) TMemoryRecord(id);
  std::uninitialized_value_construct_n(record->Blobs(), size_t(fLayout.BlobCount));
  ++RxBlockOf(record)->Live;
  try {
    fRecords.Append(record);
  } catch (...) {
    delete record;  // no room in the list: the slot is given back
    throw;
  }
  return record;
}

// Takes a record out of the order and the identifiers without ending it. An index below 0 means
// that the position is to be looked up; a caller that knows it saves the search.
void TRxMemoryData::DetachRecord(TMemoryRecord* record, Integer index) {
  if (index < 0) index = PositionOf(record);
  if (index >= 0) {
    fRecords.Remove(index);
    // A record that was one of the known hidden ones at the start is gone, so there is one fewer.
    if (index < fHiddenLead) --fHiddenLead;
  }
  UnindexRecordId(record);
  record->fPos = TMemoryRecord::kDetached;
}

void TRxMemoryData::DisposeRecord(TMemoryRecord* record) {
  TRxBlockHead* head = RxBlockOf(record);
  RxEndRecord(record, fLayout.BlobCount);
  // A zero first word marks the slot as free for FindRecordById.
  std::memset(static_cast<void*>(record), 0, sizeof(TMemoryRecord));
  if (--head->Live > 0) return;
  // The run goes when none of its records is left and all of its slots
  // were given.
  const Integer first = head->RunFirst;
  const Integer count = RxHead(fBlocks[size_t(first)])->RunBlocks;
  // Slots not given yet will still be used by coming identifiers, so such a run has to stay. With
  // 100 slots per block, a run ending at block 8 ends at slot 800; if only 750 slots were given,
  // it is kept even without records.
  if (Int64(first + count) * fBlockSlots > Int64(fLastID) - fIdBase + 1) return;
  for (Integer i = first; i < first + count; ++i)
    if (RxHead(fBlocks[size_t(i)])->Live > 0) return;
  Byte* run = fBlocks[size_t(first)];
  // The entries become null instead of being removed, because SlotAddress finds later blocks by
  // their index.
  std::fill(fBlocks.begin() + first, fBlocks.begin() + first + count, nullptr);
  std::free(run);
}

void TRxMemoryData::FreeBlocks() {
  // Runs are freed whole, from their first block; a run's blocks are all
  // there or all gone.
  for (size_t i = 0; i < fBlocks.size();) {
    if (!fBlocks[i]) {
      ++i;
      continue;
    }
    const size_t count = size_t(RxHead(fBlocks[i])->RunBlocks);
    std::free(fBlocks[i]);
    i += count;
  }
  fBlocks.clear();
  fBlocks.shrink_to_fit();
  fBlockSlots = 0;
  // The next record takes slot 0 again although identifiers go on rising: after 250, the base is
  // 251. Older identifiers now give a negative slot, so bookmarks of dropped records find nothing.
  fIdBase = Int64(fLastID) + 1;
}

bool TRxMemoryData::RecordsReadable() const {
  return fActive && State() == dsBrowse && !Filtered();
}

TMemoryRecord* TRxMemoryData::RecordOfBookmark(const Byte* data, size_t size) const {
  if (size != 4 || !fActive) return nullptr;
  const Integer id = RxLoad<Integer>(data);
  return id == kRxNoId ? nullptr : FindRecordById(id);
}

// Only works out an address and neither reads the record nor checks that the slot is in use, which
// is enough for a hint to the processor.
void TRxMemoryData::PrefetchBookmarkRecord(const Byte* data, size_t size) const {
  if (size != 4) return;
  if (const Byte* place = SlotAddress(RxLoad<Integer>(data))) PrefetchRecord(reinterpret_cast<const TMemoryRecord*>(place));
}

void TRxMemoryData::RecordBookmark(const TMemoryRecord* record, TBookmark& bookmark) const {
  bookmark.resize(4);
  std::memcpy(bookmark.data(), &record->fID, 4);
}

// The offset leads to the field's flag byte, with the value one byte further. Calculated fields,
// blobs and fields of another data set give -1.
Integer TRxMemoryData::StoredFieldOffset(const TField* field) const {
  if (!field || field->DataSet() != this || field->FieldKind() != fkData || field->FieldNo() <= 0 || field->IsBlob())
    return -1;
  return FieldDataOffset(field);
}

TMemoryRecord* TRxMemoryData::NewMemoryRecord() { return MakeRecord(); }

TMemoryRecord* TRxMemoryData::NewMemoryRecordAt(Integer index) {
  TMemoryRecord* record = NewMemoryRecord();
  try {
    record->SetIndex(index);
  } catch (...) {
    // Memory ran out for its place: the record made at the end goes again,
    // so that the table holds no record the post did not fill.
    delete record;
    throw;
  }
  return record;
}

TMemoryRecord* TRxMemoryData::MemoryRecordAt(Integer index) const { return fRecords.At(index); }

void TRxMemoryData::IndexRecordId(TMemoryRecord* record) {
  // In its own slot a record is found without an entry.
  if (SlotAddress(record->fID) == reinterpret_cast<Byte*>(record)) return;
  fOtherIds[record->fID] = record;
}

void TRxMemoryData::UnindexRecordId(TMemoryRecord* record) {
  if (SlotAddress(record->fID) == reinterpret_cast<Byte*>(record)) return;
  // If two records were given the same identifier, the entry may belong to the other one, which
  // must then stay reachable.
  if (auto it = fOtherIds.find(record->fID); it != fOtherIds.end() && it->second == record) fOtherIds.erase(it);
}

TMemoryRecord* TRxMemoryData::FindRecordById(Integer id) const {
  if (Byte* place = SlotAddress(id)) {
    // Read as plain bytes, as the slot may hold no record; DisposeRecord leaves zeros there. The
    // identifier is compared as well, because SetID may have given the record in this slot another
    // one.
    void* first = nullptr;
    std::memcpy(&first, place, sizeof(first));
    if (first) {
      auto* record = std::launder(reinterpret_cast<TMemoryRecord*>(place));
      if (record->fID == id) return record;
    }
  }
  if (fOtherIds.empty()) return nullptr;
  const auto it = fOtherIds.find(id);
  return it == fOtherIds.end() ? nullptr : it->second;
}

void TRxMemoryData::DropAllRecords() {
  // From the end, by index: emptying stays linear in the number of records.
  for (Integer i = fRecords.Count() - 1; i >= 0; --i) RxEndRecord(fRecords.At(i), fLayout.BlobCount);
  fRecords.Clear();
  ForgetHiddenLead();
  FreeBlocks();
  fOtherIds.clear();
  fRecordPos = -1;
}

void TRxMemoryData::ExchangeRecords(Integer index1, Integer index2) {
  ForgetHiddenLead();
  fRecords.Exchange(index1, index2);
}

Integer TRxMemoryData::Count() const { return fRecords.Count(); }

Integer TRxMemoryData::Capacity() const { return fRecords.Capacity(); }

void TRxMemoryData::SetCapacity(Integer value) {
  fRecords.Reserve(value);
  if (value > 0 && fBlockSlots > 0) fBlocks.reserve(size_t(value / fBlockSlots + 1));
}

// Removes the records but leaves the data set open and its fields as they are. The automatic
// numbering goes on; only closing starts it again.
void TRxMemoryData::EmptyTable() {
  if (!Active()) return;
  CheckBrowseMode();
  DropAllRecords();
  ClearBuffers();
  DataEvent(deDataSetChange, 0);
}

// ===========================================================================
// Layout

Int64 TRxMemoryData::StoredRecordSize() {
  // Each stored field counts with one more byte for its flag: an integer and a string of size 20
  // make 5 + 22 = 27 bytes, and a blob adds nothing. The sum is kept in 64 bits so that the limit
  // can be checked against the true size.
  Int64 size = 0;
  TFieldDefList* defs = FieldDefList();
  for (Integer i = 0; i < defs->Count(); ++i) {
    const TFieldDef* def = defs->FieldDefs(i);
    if (RxMemDSStoredType(def->DataType())) size += RxMemDSStoredFieldSize(def->DataType(), def->Size()) + 1;
  }
  return size;
}

void TRxMemoryData::BuildFieldLayout() {
  if (FieldDefs()->Count() == 0) {
    for (TField* f : *Fields())
      if (f->FieldKind() == fkData && !RxMemDSSupportedType(f->DataType()))
        DatabaseErrorFmt(SUnknownFieldType, {f->DisplayName()}, this);
  }
  InitFieldDefsFromFields();
  TFieldDefList* defs = FieldDefList();
  // Every value is checked on its own as well as in the sum: a size that
  // is negative or alone over the limit never reaches the offsets.
  for (Integer i = 0; i < defs->Count(); ++i) {
    const TFieldDef* def = defs->FieldDefs(i);
    if (!RxMemDSStoredType(def->DataType())) continue;
    const Int64 fieldSize = RxMemDSStoredFieldSize(def->DataType(), def->Size());
    if (fieldSize < 0) DatabaseError(SInvalidFieldSize, this);
    if (fieldSize + 1 > RxMemDSMaxRecordSize)
      throw ERxMemDSRecordSizeOverflow(
          rtl::Format(SRxMemDSRecordSizeOverflow, {RxMemDSMaxRecordSize, StoredRecordSize()}));
  }
  const Int64 size = StoredRecordSize();
  if (size > RxMemDSMaxRecordSize)
    throw ERxMemDSRecordSizeOverflow(rtl::Format(SRxMemDSRecordSizeOverflow, {RxMemDSMaxRecordSize, size}));
  // The checks above have passed, so each offset fits into a Word. For an integer, a string of
  // size 20 and another integer the offsets are 0, 5 and 27. A blob gets an entry as well, to keep
  // the index equal to that of the definition, but FieldDataOffset never uses it.
  fOffsets.assign(size_t(defs->Count()), 0);
  Integer offset = 0;
  for (Integer i = 0; i < defs->Count(); ++i) {
    const TFieldDef* def = defs->FieldDefs(i);
    fOffsets[size_t(i)] = Word(offset);
    if (RxMemDSStoredType(def->DataType()))
      offset += Integer(RxMemDSStoredFieldSize(def->DataType(), def->Size())) + 1;
  }
}

// A buffer holds the stored part, the calculated fields, four bytes of bookmark, one byte of
// bookmark flag and the blob pointers. With 27 stored and 10 calculated bytes, the bookmark is at
// 37, the blob pointers at 42, and two blob fields make 58 bytes in all.
void TRxMemoryData::LayOutBuffers(bool getProps) {
  if (getProps) fRecordSize = Integer(StoredRecordSize());
  fBookmarkOfs = fRecordSize + CalcFieldsSize();
  PlaceBlobArea();
  fRecBufSize = fBlobOfs + kRxBlobSlotSize * BlobFieldCount();
}

Integer TRxMemoryData::PlaceBlobArea() {
  fBlobOfs = fBookmarkOfs + 5;
  return fBlobOfs;
}

void TRxMemoryData::SetupBookmarkSize() { SetBookmarkSize(4); }

// Works for a buffer and for a record's Data() alike, as both begin with the same stored part. The
// result points to the flag byte; it is null for a field without stored bytes.
Byte* TRxMemoryData::FieldDataPointer(TRecordBuffer buffer, const TField* field) const {
  if (!buffer || !field) return nullptr;
  const Integer offset = FieldDataOffset(field);
  return offset < 0 ? nullptr : buffer + offset;
}

// Answers from the map InternalOpen fills, where a negative entry means no stored bytes. A field
// missing there is looked up by its full name among the definitions.
Integer TRxMemoryData::FieldDataOffset(const TField* field) const {
  const auto it = fFieldOffsets.find(field);
  if (it != fFieldOffsets.end()) return it->second < 0 ? -1 : it->second;
  if (!RxMemDSStoredType(field->DataType())) return -1;
  const Integer index = FieldDefList()->IndexOf(field->FullName());
  if (index < 0 || size_t(index) >= fOffsets.size()) return -1;
  return fOffsets[size_t(index)];
}

// ===========================================================================
// Opening and closing

void TRxMemoryData::OpenCursor(bool infoQuery) {
  if (!infoQuery) {
    // With fields already present, the definitions are cleared so that BuildFieldLayout makes them
    // anew from those fields.
    if (FieldCount() > 0) FieldDefs()->Clear();
    BuildFieldLayout();
  }
  fActive = true;
  TDataSet::OpenCursor(infoQuery);
}

// The order matters: fields are created, then bound, which gives them their numbers and offsets,
// then matched to the stored offsets. Only after that can the buffer size be worked out and the
// filter buffer be allocated with it.
void TRxMemoryData::InternalOpen() {
  SetupBookmarkSize();
  if (DefaultFields()) CreateFields();
  BindFields(true);
  fFieldOffsets.clear();
  TFieldList* fields = FieldList();
  for (Integer i = 0; i < fields->Count(); ++i) {
    TField* f = fields->Fields(i);
    Integer offset = -1;
    if (RxMemDSStoredType(f->DataType()) && f->FieldNo() > 0) {
      const Integer index = FieldDefList()->IndexOf(f->FullName());
      if (index >= 0 && size_t(index) < fOffsets.size()) offset = fOffsets[size_t(index)];
    }
    fFieldOffsets[f] = offset;
  }
  InternalInitFieldDefs();
  LayOutBuffers(true);
  fFilterBuffer = AllocRecordBuffer();
  InternalFirst();
}

void TRxMemoryData::InternalClose() {
  DropAllRecords();
  fAutoInc = 1;
  // Done while the fields are still bound, since freeing a buffer goes through BlobFieldCount()
  // pointers.
  if (fFilterBuffer) FreeRecordBuffer(fFilterBuffer);
  BindFields(false);
  if (DefaultFields()) DestroyFields();
  fFieldOffsets.clear();
  fIndexList->Clear();
  fActive = false;
}

void TRxMemoryData::InternalHandleException() { ZtHandleDataSetException(this); }

// Asks the event for the decimals of floating-point fields that have no display format. A format
// already set is kept, and a handler that returns False leaves the field without one.
void TRxMemoryData::InternalInitFieldDefs() {
  if (!OnGetFieldFormatDecimalPlaces) return;
  for (TField* f : *Fields()) {
    auto* floatField = dynamic_cast<TFloatField*>(f);
    if (!floatField || !floatField->DisplayFormat().empty()) continue;
    Byte decimals = 0;
    Byte mandatory = 0;
    if (OnGetFieldFormatDecimalPlaces(this, f, decimals, mandatory))
      floatField->SetDisplayFormat(RxMemDSNumberDisplayFormat(f->DisplayWidth(), decimals, mandatory));
  }
}

// ===========================================================================
// Buffers

TRecordBuffer TRxMemoryData::AllocRecordBuffer() {
  // Zeroed, so no field has a value. Each blob field gets a TRxBlob of its own on the heap, owned
  // by this buffer; only FreeRecordBuffer may release it, and copying a whole buffer byte by byte
  // would leave two owners. The pointers are copied with memcpy because their place need not be
  // aligned.
  TRecordBuffer buffer = new Byte[size_t(std::max<Integer>(fRecBufSize, 1))]();
  for (Integer i = 0; i < BlobFieldCount(); ++i) {
    TRxBlob* blob = new TRxBlob();
    std::memcpy(buffer + fBlobOfs + kRxBlobSlotSize * i, &blob, sizeof(blob));
  }
  return buffer;
}

void TRxMemoryData::FreeRecordBuffer(TRecordBuffer& buffer) {
  if (!buffer) return;
  for (Integer i = 0; i < BlobFieldCount(); ++i) {
    TRxBlob* blob = nullptr;
    std::memcpy(&blob, buffer + fBlobOfs + kRxBlobSlotSize * i, sizeof(blob));
    delete blob;
  }
  delete[] buffer;
  buffer = nullptr;
}

// For a blob field Offset() is its number among the blob fields, not a byte offset. The buffer
// must come from AllocRecordBuffer.
TRxBlob& TRxMemoryData::BufferBlob(const TField* field, TRecordBuffer buffer) {
  TRxBlob* blob = nullptr;
  std::memcpy(&blob, buffer + fBlobOfs + kRxBlobSlotSize * field->Offset(), sizeof(blob));
  return *blob;
}

const TBytes& TRxMemoryData::BufferBlobBytes(const TField* field, TRecordBuffer buffer) {
  static const TBytes kEmpty;
  const TRxBlob& blob = BufferBlob(field, buffer);
  return blob ? *blob : kEmpty;
}

// Copies the bytes first when anyone else holds them. A buffer shares them with its record after
// CopyRecordToBuffer, and writing in place would change the stored record before the edit is
// posted.
TBytes& TRxMemoryData::MutableBufferBlob(const TField* field, TRecordBuffer buffer) {
  TRxBlob& blob = BufferBlob(field, buffer);
  if (!blob) blob = std::make_shared<TBytes>();
  else if (blob.use_count() > 1) blob = std::make_shared<TBytes>(*blob);
  return *blob;
}

// Writes to the active buffer, whichever buffer is passed. An empty value leaves the slot null,
// which reads as no value.
void TRxMemoryData::StoreBufferBlob(const TField* field, TRecordBuffer, const TBytes& value) {
  if (State() == dsFilter) DatabaseError(SNotEditing, this);
  if (TRecordBuffer active = ActiveBuffer())
    BufferBlob(field, active) = value.empty() ? TRxBlob() : std::make_shared<TBytes>(value);
}

// Chooses the buffer that field access means in the present state: during a filter event the
// filter buffer, during calculation the calculation buffer. In browse state an empty table has
// none, and the states not listed have none either.
bool TRxMemoryData::FindCurrentBuffer(TRecordBuffer& buffer) {
  buffer = nullptr;
  switch (State()) {
    case dsBrowse:
      if (!IsEmpty()) buffer = ActiveBuffer();
      break;
    case dsEdit:
    case dsInsert: buffer = ActiveBuffer(); break;
    case dsCalcFields: buffer = CalcBuffer(); break;
    case dsFilter: buffer = fFilterBuffer; break;
    default: break;
  }
  return buffer != nullptr;
}

void TRxMemoryData::MarkNewRecordBuffer(TRecordBuffer buffer) {
  std::memcpy(buffer + fBookmarkOfs, &kRxNoId, 4);
  buffer[fBookmarkOfs + 4] = Byte(bfInserted);
}

void TRxMemoryData::StampBookmark(TMemoryRecord* record, TRecordBuffer buffer) {
  std::memcpy(buffer + fBookmarkOfs, &record->fID, 4);
  buffer[fBookmarkOfs + 4] = Byte(bfCurrent);
}

void TRxMemoryData::CopyRecordToBuffer(TMemoryRecord* record, TRecordBuffer buffer) {
  if (fRecordSize > 0) std::memcpy(buffer, record->Data(), size_t(fRecordSize));
  StampBookmark(record, buffer);
  // The slots are assigned, not their bytes copied, so reading a record costs nothing for large
  // blobs. Comparing as Cardinal rejects a negative offset together with one that is too large.
  for (TField* f : *Fields())
    if (f->IsBlob() && Cardinal(f->Offset()) < Cardinal(fLayout.BlobCount)) BufferBlob(f, buffer) = record->Blobs()[f->Offset()];
  // Last, because the calculation may read the stored fields and blobs put into the buffer above.
  GetCalcFields(buffer);
}

void TRxMemoryData::CopyBufferToRecord(TMemoryRecord* record, TRecordBuffer buffer) {
  if (fRecordSize > 0) std::memcpy(record->Data(), buffer, size_t(fRecordSize));
  for (TField* f : *Fields())
    if (f->IsBlob() && Cardinal(f->Offset()) < Cardinal(fLayout.BlobCount)) record->Blobs()[f->Offset()] = BufferBlob(f, buffer);
}

// New values may change the filter's answer for this record, so the knowledge of hidden records at
// the start is dropped first.
void TRxMemoryData::StoreBufferIn(TRecordBuffer buffer, TMemoryRecord* record) {
  if (State() == dsFilter) DatabaseError(SNotEditing, this);
  ForgetHiddenLead();
  CopyBufferToRecord(record, buffer);
}

void TRxMemoryData::StoreBufferAt(TRecordBuffer buffer, Integer pos) {
  StoreBufferIn(buffer, MemoryRecordAt(pos));
}

void TRxMemoryData::InternalInitRecord(TRecordBuffer buffer) {
  // Clears only up to the blob pointers. They must survive, since the buffer owns what they point
  // to; their contents are reset one by one instead.
  std::memset(buffer, 0, size_t(fBlobOfs));
  for (TField* f : *Fields())
    if (f->IsBlob()) BufferBlob(f, buffer).reset();
}

void TRxMemoryData::InitRecord(TRecordBuffer buffer) {
  TDataSet::InitRecord(buffer);
  // After the inherited call, which clears the buffer and the bookmark with it.
  MarkNewRecordBuffer(buffer);
}

void TRxMemoryData::ClearCalcFields(TRecordBuffer buffer) {
  if (buffer && CalcFieldsSize() > 0) std::memset(buffer + fRecordSize, 0, size_t(CalcFieldsSize()));
}

void TRxMemoryData::GetBookmarkData(TRecordBuffer buffer, Byte* data) {
  std::memcpy(data, buffer + fBookmarkOfs, 4);
}

void TRxMemoryData::SetBookmarkData(TRecordBuffer buffer, const Byte* data) {
  std::memcpy(buffer + fBookmarkOfs, data, 4);
}

TBookmarkFlag TRxMemoryData::GetBookmarkFlag(TRecordBuffer buffer) {
  return TBookmarkFlag(buffer[fBookmarkOfs + 4]);
}

void TRxMemoryData::SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag value) {
  buffer[fBookmarkOfs + 4] = Byte(value);
}

// ===========================================================================
// Navigation

bool TRxMemoryData::PassesFilter() {
  // Tests the record at fRecordPos, so callers set the position first. The state dsFilter makes
  // field reads during the event go to fFilterBuffer, and it is taken back even when loading the
  // record fails.
  if (!OnFilterRecord()) return true;
  if (fRecordPos < 0 || fRecordPos >= Count()) return false;
  const TDataSetState saved = SetTempState(dsFilter);
  bool accept = true;
  RxTryFinally(
      [&] {
        CopyRecordToBuffer(MemoryRecordAt(fRecordPos), fFilterBuffer);
        try {
          OnFilterRecord()(this, accept);
        } catch (...) {
          // An exception of the event does not end the navigation: it is reported, and the answer
          // stays as the handler left it, True when it had not set it.
          InternalHandleException();
        }
      },
      [&] { RestoreState(saved); });
  return accept;
}

// How many records from the start of the table are known not to pass the filter. It counts only
// while answers are held and controls are disabled; otherwise it is 0 and the filter is asked
// about each record anew.
Integer TRxMemoryData::HiddenLead() const {
  if (!Filtered() || !OnFilterRecord() || !ControlsDisabled() || fFilterAnswersHeld <= 0) return 0;
  return std::min(fHiddenLead, Count());
}

// `records` must be the length of an unbroken stretch of hidden records from position 0. The
// number only grows here; ForgetHiddenLead drops it when data or order change.
void TRxMemoryData::LearnHiddenLead(Integer records) {
  if (!Filtered() || !OnFilterRecord() || !ControlsDisabled() || fFilterAnswersHeld <= 0) return;
  fHiddenLead = std::max(fHiddenLead, std::min(records, Count()));
}

void TRxMemoryData::ReleaseFilterAnswers() {
  if (fFilterAnswersHeld > 0 && --fFilterAnswersHeld == 0) ForgetHiddenLead();
}

void TRxMemoryData::DataEvent(TDataEvent event, NativeInt info) {
  if (!ControlsDisabled()) ForgetHiddenLead();
  TDataSet::DataEvent(event, info);
}

// Moves fRecordPos to the wanted record that passes the filter and copies it into the buffer. The
// position -1 stands before the first record and Count() behind the last, so an empty table gives
// grEOF and grBOF without a read.
TGetResult TRxMemoryData::GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) {
  const Integer n = Count();
  const Integer lead = HiddenLead();
  TGetResult result = grOK;
  switch (mode) {
    case gmCurrent:
      if (fRecordPos < 0 || fRecordPos >= n || fRecordPos < lead || (Filtered() && !PassesFilter())) result = grError;
      break;
    case gmNext:
      if (fRecordPos >= n - 1) {
        result = grEOF;
      } else {
        // The records known hidden at the start are passed over; those
        // found hidden from there on join them.
        if (fRecordPos < lead - 1) fRecordPos = lead - 1;
        const Integer from = fRecordPos + 1;
        bool accept = false;
        while (fRecordPos < n - 1) {
          ++fRecordPos;
          accept = !Filtered() || PassesFilter();
          if (accept) break;
        }
        // Only a walk that joins the known stretch without a gap may extend it. Starting at 5 with
        // 5 known, hidden records 5 and 6 and a hit at 7 raise the number to 7; without any hit
        // the whole table is hidden.
        if (from <= lead) LearnHiddenLead(accept ? fRecordPos : n);
        if (!accept) {
          result = grEOF;
          fRecordPos = n - 1;
        }
      }
      break;
    case gmPrior:
      if (fRecordPos <= lead) {
        result = grBOF;
        fRecordPos = -1;
      } else {
        const Integer from = fRecordPos;
        bool accept = false;
        do {
          --fRecordPos;
          accept = !Filtered() || PassesFilter();
        } while (!accept && fRecordPos > lead);
        if (!accept) {
          // Every record before `from` is hidden.
          LearnHiddenLead(from);
          result = grBOF;
          fRecordPos = -1;
        }
      }
      break;
  }
  if (result == grOK) CopyRecordToBuffer(MemoryRecordAt(fRecordPos), buffer);
  else if (result == grError && doCheck) DatabaseError(u"No data found", this);
  return result;
}

void TRxMemoryData::InternalFirst() {
  ForgetHiddenLead();
  fRecordPos = -1;
}

void TRxMemoryData::InternalLast() {
  ForgetHiddenLead();
  fRecordPos = Count();
}

void TRxMemoryData::InternalRefresh() { ForgetHiddenLead(); }

Integer TRxMemoryData::GetRecordCount() { return Count(); }

// Counts positions in the whole table, including records the filter hides. Standing before the
// first record gives 1 when there are records and 0 in an empty table.
Integer TRxMemoryData::GetRecNo() {
  CheckActive();
  UpdateCursorPos();
  if (fRecordPos == -1 && Count() > 0) return 1;
  return fRecordPos + 1;
}

void TRxMemoryData::SetRecNoValue(Integer value) {
  // A number outside the table is ignored without an error and without scroll events.
  if (value < 1 || value > Count()) return;
  DoBeforeScroll();
  fRecordPos = value - 1;
  RxTryFinally([this] { Resync({}); }, [this] { DoAfterScroll(); });
}

bool TRxMemoryData::IsSequenced() { return !Filtered(); }

void TRxMemoryData::SetFiltered(bool value) {
  if (Active()) {
    CheckBrowseMode();
    if (Filtered() == value) return;
    TDataSet::SetFiltered(value);
    // Back to the start, since the current record may not be among those now shown.
    First();
  } else {
    TDataSet::SetFiltered(value);
  }
}

void TRxMemoryData::SetOnFilterRecord(const TFilterRecordEvent& value) {
  if (Active()) {
    CheckBrowseMode();
    TDataSet::SetOnFilterRecord(value);
    if (Filtered()) First();
  } else {
    TDataSet::SetOnFilterRecord(value);
  }
}

// Copies only the stored part, without calculated fields and blobs. A null buffer just asks
// whether there is a current record; one being inserted does not count.
bool TRxMemoryData::GetCurrentRecord(TRecordBuffer buffer) {
  if (IsEmpty() || GetBookmarkFlag(ActiveBuffer()) != bfCurrent) return false;
  UpdateCursorPos();
  if (fRecordPos < 0 || fRecordPos >= Count()) return false;
  if (buffer && fRecordSize > 0) std::memcpy(buffer, MemoryRecordAt(fRecordPos)->Data(), size_t(fRecordSize));
  return true;
}

// ===========================================================================
// Bookmarks

void TRxMemoryData::InternalGotoBookmark(const TBookmark& bookmark) {
  if (bookmark.size() != 4) DatabaseError(SInvalidBookmarkSize, this);
  TMemoryRecord* record = FindRecordById(RxLoad<Integer>(bookmark.data()));
  // A bookmark whose record is gone leaves the cursor where it was.
  if (!record) return;
  const Integer saved = fRecordPos;
  // Set before the filter is asked, as PassesFilter tests the record at this position. A hidden
  // record puts the old position back.
  fRecordPos = PositionOf(record);
  if (Filtered() && !PassesFilter()) fRecordPos = saved;
}

void TRxMemoryData::InternalSetToRecord(TRecordBuffer buffer) {
  TBookmark bookmark(4);
  GetBookmarkData(buffer, bookmark.data());
  InternalGotoBookmark(bookmark);
}

bool TRxMemoryData::BookmarkValid(const TBookmark& bookmark) {
  if (bookmark.size() != 4 || !fActive) return false;
  const Integer id = RxLoad<Integer>(bookmark.data());
  return id != kRxNoId && FindRecordById(id) != nullptr;
}

// Orders by identifier, not by position, so after a sort or a move the result says nothing about
// which record comes first in the table. An empty bookmark comes before any other.
Integer TRxMemoryData::CompareBookmarks(const TBookmark& bookmark1, const TBookmark& bookmark2) {
  if (bookmark1.empty() || bookmark2.empty())
    return bookmark1.empty() == bookmark2.empty() ? 0 : (bookmark1.empty() ? -1 : 1);
  Integer a = 0;
  Integer b = 0;
  std::memcpy(&a, bookmark1.data(), std::min<size_t>(4, bookmark1.size()));
  std::memcpy(&b, bookmark2.data(), std::min<size_t>(4, bookmark2.size()));
  return RxCompare(a, b);
}

// ===========================================================================
// Editing

void TRxMemoryData::FillAutoIncFields(TRecordBuffer buffer) {
  // All automatic fields of a record get the same number, replacing what the buffer held, and the
  // counter rises once per record.
  bool used = false;
  for (TField* f : *Fields()) {
    if (f->FieldKind() != fkData || f->DataType() != ftAutoInc) continue;
    Byte* p = FieldDataPointer(buffer, f);
    if (!p) continue;
    p[0] = 1;
    std::memcpy(p + 1, &fAutoInc, 4);
    used = true;
  }
  if (used) ++fAutoInc;
}

void TRxMemoryData::InternalAddRecord(TRecordBuffer buffer, bool append) {
  ForgetHiddenLead();
  TMemoryRecord* record;
  if (append) {
    record = NewMemoryRecord();
    fRecordPos = Count() - 1;
  } else {
    const Integer index = std::max<Integer>(fRecordPos, 0);
    record = NewMemoryRecordAt(index);
    fRecordPos = record->Index();
  }
  // Only after the record has its place, so that a failed insert uses up no number.
  FillAutoIncFields(buffer);
  StoreBufferIn(buffer, record);
}

// An edit writes into the existing record, which keeps its identifier and bookmarks. An insert
// makes the record first, at the end or at the cursor, and then fills it; a cursor before the
// first record inserts at 0.
void TRxMemoryData::InternalPost() {
  ForgetHiddenLead();
  TDataSet::InternalPost();
  TRecordBuffer buffer = ActiveBuffer();
  if (State() == dsEdit) {
    if (fRecordPos < 0 || fRecordPos >= Count()) DatabaseError(SRecordNotFound, this);
    StoreBufferAt(buffer, fRecordPos);
    return;
  }
  FillAutoIncFields(buffer);
  TMemoryRecord* record;
  if (fRecordPos >= Count()) {
    record = NewMemoryRecord();
    fRecordPos = Count() - 1;
  } else {
    record = NewMemoryRecordAt(std::max<Integer>(fRecordPos, 0));
    fRecordPos = record->Index();
  }
  StoreBufferIn(buffer, record);
}

void TRxMemoryData::InternalDelete() {
  if (fRecordPos < 0 || fRecordPos >= Count()) DatabaseError(SRecordNotFound, this);
  TMemoryRecord* record = MemoryRecordAt(fRecordPos);
  // Detached with the position already known, so the delete that follows only has to end it.
  DetachRecord(record, fRecordPos);
  delete record;
  // Deleting the last record moves the cursor to the one before; deleting the only record gives
  // -1.
  if (fRecordPos >= Count()) --fRecordPos;
  if (!Filtered()) return;
  // Back to a shown record; the records known hidden at the start are
  // passed over, and a walk that reaches the start adds to them.
  const Integer lead = HiddenLead();
  const Integer from = fRecordPos;
  while (fRecordPos >= lead && !PassesFilter()) --fRecordPos;
  if (fRecordPos < lead) {
    // Positions 0 to `from` are all hidden by now, which makes from + 1 records.
    LearnHiddenLead(from + 1);
    fRecordPos = -1;
  }
}

// ===========================================================================
// Field values

bool TRxMemoryData::GetFieldData(const TField* field, void* buffer) {
  // Returns False for a field without a value and leaves the caller's buffer as it was. A null
  // buffer only asks whether there is one.
  TRecordBuffer record = nullptr;
  if (!FindCurrentBuffer(record)) return false;
  if (field->FieldNo() <= 0) {
    const TDataSetState state = State();
    // A filter reads the calculated fields of the record it is asked about.
    if (state != dsBrowse && state != dsEdit && state != dsInsert && state != dsCalcFields && state != dsFilter)
      return false;
    // Calculated fields lie behind the stored part, each with its own flag byte in front of the
    // value.
    const Byte* p = record + fRecordSize + field->Offset();
    if (p[0] == 0) return false;
    if (buffer) std::memcpy(buffer, p + 1, size_t(field->DataSize()));
    return true;
  }
  // A blob has a value when its slot holds bytes (its stream reads them).
  if (field->IsBlob()) return !BufferBlobBytes(field, record).empty();
  const Byte* p = FieldDataPointer(record, field);
  if (!p || p[0] == 0) return false;
  if (buffer) {
    // The smaller of the stored size and the field's data size, so neither the record's next field
    // nor the end of the caller's buffer is overrun.
    const Integer size = Integer(std::min<Int64>(RxMemDSStoredFieldSize(field->DataType(), field->Size()), field->DataSize()));
    if (size > 0) std::memcpy(buffer, p + 1, size_t(size));
  }
  return true;
}

// A null buffer clears the field. The value reaches only the record buffer and becomes part of the
// table on posting.
void TRxMemoryData::SetFieldData(TField* field, const void* buffer) {
  const TDataSetState state = State();
  if (!dsWriteModes.Contains(state)) DatabaseError(SNotEditing, this);
  TRecordBuffer record = nullptr;
  if (!FindCurrentBuffer(record)) DatabaseError(SNotEditing, this);
  if (field->FieldNo() <= 0) {
    Byte* p = record + fRecordSize + field->Offset();
    if (buffer) {
      p[0] = 1;
      std::memcpy(p + 1, buffer, size_t(field->DataSize()));
    } else {
      std::memset(p, 0, size_t(field->DataSize()) + 1);
    }
  } else {
    if (state == dsCalcFields || state == dsFilter) DatabaseError(SNotEditing, this);
    if (field->ReadOnly() && state != dsSetKey && state != dsFilter)
      DatabaseErrorFmt(SFieldReadOnly, {field->DisplayName()}, this);
    field->Validate(buffer);
    if (field->FieldKind() != fkInternalCalc) {
      if (Byte* p = FieldDataPointer(record, field)) {
        const Integer stored = Integer(RxMemDSStoredFieldSize(field->DataType(), field->Size()));
        if (buffer) {
          p[0] = 1;
          const Integer size = std::min(stored, field->DataSize());
          if (size > 0) std::memcpy(p + 1, buffer, size_t(size));
        } else {
          // Clears the flag and the old value with it, so nothing of it remains in the stored
          // bytes.
          std::memset(p, 0, size_t(stored) + 1);
        }
      }
    }
  }
  if (state != dsCalcFields && state != dsFilter && state != dsNewValue)
    DataEvent(deFieldChange, reinterpret_cast<NativeInt>(field));
}

// ===========================================================================
// Blobs

void TRxMemoryData::CloseBlob(TField* field) {
  // Discards what was written to the blob: during an edit the slot takes the stored record's bytes
  // again, otherwise it becomes empty.
  TRecordBuffer active = ActiveBuffer();
  if (!active || !field->IsBlob()) return;
  if (State() == dsEdit && fRecordPos >= 0 && fRecordPos < Count()) {
    const TMemoryRecord* record = MemoryRecordAt(fRecordPos);
    BufferBlob(field, active) = Cardinal(field->Offset()) < Cardinal(fLayout.BlobCount) ? record->Blobs()[field->Offset()] : TRxBlob();
  } else {
    BufferBlob(field, active).reset();
  }
}

TMemoryRecord* TRxMemoryData::BlobReadRecord() const {
  const Integer n = Count();
  if (n == 0) return nullptr;
  // A cursor before the first or behind the last record reads the nearest one.
  return MemoryRecordAt(std::clamp<Integer>(fRecordPos, 0, n - 1));
}

std::unique_ptr<rtl::TStream> TRxMemoryData::CreateBlobStream(TField* field, TBlobStreamMode mode) {
  auto* blobField = dynamic_cast<TBlobField*>(field);
  if (!blobField) DatabaseErrorFmt(SFieldAccessError, {field->DisplayName(), u"Blob"}, this);
  return std::make_unique<TMemBlobStream>(blobField, mode);
}

TMemBlobStream::TMemBlobStream(TBlobField* field, TBlobStreamMode mode)
    : fField(field), fDataSet(dynamic_cast<TRxMemoryData*>(field->DataSet())), fMode(mode) {
  // Without a current buffer the stream stays closed: reads and writes then return 0, and its size
  // is 0.
  if (!fDataSet || !fDataSet->FindCurrentBuffer(fBuffer)) return;
  if (!field->Modified() && mode != bmRead) {
    if (field->ReadOnly()) DatabaseErrorFmt(SFieldReadOnly, {field->DisplayName()}, fDataSet);
    if (fDataSet->State() != dsEdit && fDataSet->State() != dsInsert) DatabaseError(SNotEditing, fDataSet);
    fCached = true;
  } else {
    // A reader works on the active buffer when that is the current one. In a filter or calculation
    // it reads the stored record at the cursor instead.
    fCached = fBuffer == fDataSet->ActiveBuffer();
  }
  fOpened = true;
  if (mode == bmWrite) Truncate();
}

// The change is announced once, when the stream is released, and not on each write.
TMemBlobStream::~TMemBlobStream() {
  if (fOpened && fModified) fField->SetModified(true);
  if (!fModified) return;
  try {
    fDataSet->DataEvent(deFieldChange, reinterpret_cast<NativeInt>(fField));
  } catch (...) {
    // A destructor raises nothing: the application's handler sees it, and
    // what it raises again ends here.
    try {
      fDataSet->InternalHandleException();
    } catch (...) {
    }
  }
}

// Looked up anew for each use, because a write may replace the slot's bytes with a copy. The
// pointer must not be kept across one.
const TBytes* TMemBlobStream::ReadBlob() {
  if (!fOpened) return nullptr;
  if (fCached) return &fDataSet->BufferBlobBytes(fField, fBuffer);
  TMemoryRecord* record = fDataSet->BlobReadRecord();
  if (!record || Cardinal(fField->Offset()) >= Cardinal(record->BlobCount())) return nullptr;
  return record->Blobs()[size_t(fField->Offset())].get();
}

Integer TMemBlobStream::Read(void* buffer, Integer count) {
  const TBytes* blob = ReadBlob();
  if (!blob || count <= 0) return 0;
  const Int64 n = std::min<Int64>(count, Int64(blob->size()) - fPosition);
  if (n <= 0) return 0;
  std::memcpy(buffer, blob->data() + fPosition, size_t(n));
  fPosition += n;
  return Integer(n);
}

Integer TMemBlobStream::Write(const void* buffer, Integer count) {
  if (!fOpened || !fCached || fMode == bmRead || count <= 0) return 0;
  if (fDataSet->State() == dsFilter) DatabaseError(SNotEditing, fDataSet);
  TBytes& blob = fDataSet->MutableBufferBlob(fField, fBuffer);
  // The position may lie behind the end after a Seek, so the blob is first extended to cover it: 4
  // bytes, position 10 and a write of 3 give a size of 13.
  if (Int64(blob.size()) < fPosition + count) blob.resize(size_t(fPosition + count));
  std::memcpy(blob.data() + fPosition, buffer, size_t(count));
  fPosition += count;
  fModified = true;
  return count;
}

// A position before the start becomes 0, while one behind the end is allowed.
Int64 TMemBlobStream::Seek(Int64 offset, rtl::TSeekOrigin origin) {
  if (origin == rtl::soCurrent) fPosition += offset;
  else if (origin == rtl::soEnd) fPosition = GetSize() + offset;
  else fPosition = offset;
  if (fPosition < 0) fPosition = 0;
  return fPosition;
}

Int64 TMemBlobStream::GetSize() {
  const TBytes* blob = ReadBlob();
  return blob ? Int64(blob->size()) : 0;
}

void TMemBlobStream::SetSize(Int64 newSize) {
  if (!fOpened || !fCached || fMode == bmRead || newSize < 0) return;
  if (fDataSet->State() == dsFilter) DatabaseError(SNotEditing, fDataSet);
  fDataSet->MutableBufferBlob(fField, fBuffer).resize(size_t(newSize));
  if (fPosition > newSize) fPosition = newSize;
  fModified = true;
}

void TMemBlobStream::Truncate() {
  if (!fOpened || !fCached || fMode == bmRead) return;
  // A cached stream's buffer is the active one, the buffer the store clears.
  fDataSet->StoreBufferBlob(fField, fBuffer, TBytes());
  fPosition = 0;
  fModified = true;
}

// ===========================================================================
// Sorting

bool TRxMemoryData::IsSortableField(StringView fieldName) {
  const TField* f = FindField(fieldName);
  return f && f->FieldKind() == fkData && RxMemDSStoredType(f->DataType());
}

String TRxMemoryData::GetIndexField(Integer index) const { return fIndexList->GetItem(index)->FieldName(); }

Integer TRxMemoryData::IndexFieldCount() const { return fIndexList ? fIndexList->GetCount() : 0; }

bool TRxMemoryData::GetIsIndexField(const TField* field) {
  return fIndexList->Contains(const_cast<TField*>(field));
}

void TRxMemoryData::DoBeforeSort(String&, bool&, bool&) {}

void TRxMemoryData::DoBeforeLoad() {}

void TRxMemoryData::BuildIndexFields(StringView fieldNames) {
  fIndexList->Clear();
  for (const String& name : RxSplitFieldNames(fieldNames)) {
    TField* f = FieldByName(name);
    // The second test makes sure that the name leads back to this very field, since the sort finds
    // its bytes by field.
    if (!IsSortableField(f->FieldName()) || FindField(f->FieldName()) != f)
      DatabaseErrorFmt(SRxMemDSFieldNotSortable, {f->DisplayName()}, this);
    fIndexList->Add(f);
  }
}

// DoBeforeSort gets the names and both switches by reference and may change them before they are
// used. The switches are stored before sorting, as the keys are built from them. A sort that fails
// leaves no index fields behind.
void TRxMemoryData::SortOnFields(StringView fieldNames, bool caseInsensitive, bool descending) {
  String names(fieldNames);
  DoBeforeSort(names, caseInsensitive, descending);
  BuildIndexFields(names);
  fCaseInsensitiveSort = caseInsensitive;
  fDescendingSort = descending;
  try {
    SortRecords();
  } catch (...) {
    fIndexList->Clear();
    throw;
  }
}

// A record without a value comes before one that has it. Equal records are ordered by identifier,
// so the result is zero only for the same identifier; descending reverses all of this, the empty
// values and the identifiers included.
Integer TRxMemoryData::CompareMemoryRecords(TMemoryRecord* item1, TMemoryRecord* item2) {
  const Integer n = fIndexList->GetCount();
  for (Integer i = 0; i < n; ++i) {
    const TField* f = fIndexList->GetItem(i);
    const Byte* pa = FieldDataPointer(item1->Data(), f);
    const Byte* pb = FieldDataPointer(item2->Data(), f);
    if (!pa || !pb) continue;
    Integer result;
    if (pa[0] != 0 && pb[0] != 0) result = RxMemDSCompareStoredValues(pa + 1, pb + 1, f->DataType(), fCaseInsensitiveSort);
    else if (pa[0] != 0) result = 1;
    else if (pb[0] != 0) result = -1;
    else result = 0;
    if (fDescendingSort) result = -result;
    if (result != 0) return result;
  }
  Integer result = RxCompare(item1->fID, item2->fID);
  return fDescendingSort ? -result : result;
}

namespace {

// Order-preserving encodings: comparing the bytes compares the values.
void RxAppendOrdered(std::string& key, uint64_t bits, int bytes) {
  // Highest byte first, whatever the machine's own byte order: 0x0102 in two bytes becomes 01 02.
  // Bits above the given number of bytes are dropped.
  for (int i = bytes - 1; i >= 0; --i) key.push_back(char(Byte(bits >> (8 * i))));
}

void RxAppendSigned(std::string& key, int64_t value, int bytes) {
  // Shifts the range so that negative values come first: in two bytes -1 becomes 7FFF, 0 becomes
  // 8000 and 1 becomes 8001.
  const uint64_t bias = uint64_t(1) << (8 * bytes - 1);
  RxAppendOrdered(key, uint64_t(value) + bias, bytes);
}

void RxAppendDouble(std::string& key, double value) {
  // Zero has one key whatever its sign; NaN sorts after every number.
  if (value == 0) value = 0;
  uint64_t bits = 0;
  if (std::isnan(value)) {
    bits = ~uint64_t(0);
  } else {
    std::memcpy(&bits, &value, sizeof(bits));
    // Positive numbers get the sign bit set, negative ones have all bits inverted, as their bit
    // patterns grow with the magnitude. 1.0 becomes BFF0..., -1.0 becomes 400F... and -2.0 becomes
    // 3FFF..., in the right order.
    bits = (bits & (uint64_t(1) << 63)) ? ~bits : bits | (uint64_t(1) << 63);
  }
  RxAppendOrdered(key, bits, 8);
}

}  // namespace

// Must agree with CompareMemoryRecords for each type and switch. A type without a case adds only
// the byte that says it has a value, so such values are equal, as they are there.
void TRxMemoryData::AppendRecordSortKey(std::string& key, TMemoryRecord* record) {
  const Integer n = fIndexList->GetCount();
  for (Integer i = 0; i < n; ++i) {
    const TField* f = fIndexList->GetItem(i);
    const Byte* p = FieldDataPointer(record->Data(), f);
    if (!p) continue;
    // No value sorts before every value.
    if (p[0] == 0) {
      key.push_back('\x01');
      continue;
    }
    key.push_back('\x02');
    const Byte* v = p + 1;
    switch (f->DataType()) {
      case ftString:
      case ftFixedChar:
      case ftWideString:
      case ftGuid: {
        const String text = f->DataType() == ftWideString ? RxWideText(v) : RxAnsiText(v);
        // Collation keys hold no zero byte: the zero ends the text, so that a
        // text sorts before the longer ones it begins.
        rtl::AppendSortKey(key, text, fCaseInsensitiveSort || f->DataType() == ftGuid);
        key.push_back('\0');
        break;
      }
      case ftSmallint: RxAppendSigned(key, RxLoad<int16_t>(v), 2); break;
      case ftWord: RxAppendOrdered(key, RxLoad<uint16_t>(v), 2); break;
      case ftInteger: case ftDate: case ftTime: case ftAutoInc: RxAppendSigned(key, RxLoad<int32_t>(v), 4); break;
      case ftLargeint: RxAppendSigned(key, RxLoad<int64_t>(v), 8); break;
      case ftFloat: case ftCurrency: case ftDateTime: RxAppendDouble(key, RxLoad<double>(v)); break;
      case ftBoolean: key.push_back(RxLoad<uint16_t>(v) != 0 ? '\x01' : '\0'); break;
      default: break;
    }
  }
  // Makes each key unique, so the sort gives the same order each time although std::sort does not
  // keep equal elements in place.
  RxAppendSigned(key, record->fID, 4);
}

void TRxMemoryData::SortRecords() {
  if (!Active() || Count() == 0) return;
  const TBookmark bookmark = GetBookmark();
  RxTryFinally(
      [&] {
        // Each record's key is made once, all into one buffer; the records
        // are then ordered by their keys (ending with the identifier, no two
        // are equal: the order is the one CompareMemoryRecords gives) and
        // written back. The first eight bytes of each key, kept beside it,
        // settle most comparisons without reaching the buffer.
        const Integer n = Count();
        struct TEntry {
          uint64_t Prefix;
          size_t Offset;
          size_t Length;
          TMemoryRecord* Record;
        };
        std::vector<TEntry> entries(static_cast<size_t>(n));
        std::string keys;
        for (Integer i = 0; i < n; ++i) {
          TEntry& e = entries[size_t(i)];
          e.Record = MemoryRecordAt(i);
          // An offset and not a pointer, because the buffer moves as it grows; its address is
          // taken only when all keys are in it.
          const size_t at = keys.size();
          AppendRecordSortKey(keys, e.Record);
          e.Offset = at;
          e.Length = keys.size() - at;
        }
        for (TEntry& e : entries) {
          // A shorter key is filled up with zeros. An integer field of value 5 in record 1 gives
          // the key 02 80 00 00 05 80 00 00 01, whose prefix is 0x0280000005800000; equal prefixes
          // are settled by comparing the full keys.
          Byte head[8] = {};
          std::memcpy(head, keys.data() + e.Offset, std::min<size_t>(8, e.Length));
          e.Prefix = 0;
          for (Byte b : head) e.Prefix = e.Prefix << 8 | b;
        }
        const char* base = keys.data();
        const auto less = [base](const TEntry& a, const TEntry& b) {
          if (a.Prefix != b.Prefix) return a.Prefix < b.Prefix;
          return std::string_view(base + a.Offset, a.Length) < std::string_view(base + b.Offset, b.Length);
        };
        if (fDescendingSort)
          std::sort(entries.begin(), entries.end(), [&less](const TEntry& a, const TEntry& b) { return less(b, a); });
        else
          std::sort(entries.begin(), entries.end(), less);
        std::vector<TMemoryRecord*> sorted(static_cast<size_t>(n));
        for (Integer i = 0; i < n; ++i) sorted[size_t(i)] = entries[size_t(i)].Record;
        ForgetHiddenLead();
        fRecords.Reorder(sorted);
        LayOutBuffers(false);
      },
      [&] {
        // Identifiers are not changed by the sort, so the cursor returns to the same record at its
        // new position, also when sorting failed.
        if (!bookmark.empty()) {
          InternalGotoBookmark(bookmark);
        } else {
          InternalFirst();
        }
        Resync({});
      });
}

// ===========================================================================
// Copying

void TRxMemoryData::CopyStructure(TDataSet* source) {
  // Requires a closed data set. The old fields go even when there is no source; they are deleted
  // from the end, as each deletion shortens the list.
  CheckInactive();
  for (Integer i = FieldCount() - 1; i >= 0; --i) delete Fields()->Fields(i);
  if (!source) return;
  source->FieldDefs()->Update();
  FieldDefs()->Clear();
  struct TCopier {
    static void Copy(TFieldDefs* from, TFieldDefs* to) {
      for (Integer i = 0; i < from->Count(); ++i) {
        TFieldDef* src = from->Items(i);
        to->AddFieldDef()->Assign(src);
      }
    }
    // Goes from the end because entries are deleted on the way, and down into the child
    // definitions of those that stay.
    static void RemoveUnsupported(TFieldDefs* defs) {
      for (Integer i = defs->Count() - 1; i >= 0; --i) {
        TFieldDef* def = defs->Items(i);
        if (!RxMemDSSupportedType(def->DataType())) {
          delete def;
          continue;
        }
        if (def->HasChildDefs()) RemoveUnsupported(def->ChildDefs());
      }
    }
  };
  TCopier::Copy(source->FieldDefs(), FieldDefs());
  TCopier::RemoveUnsupported(FieldDefs());
  for (Integer i = 0; i < FieldDefs()->Count(); ++i) FieldDefs()->Items(i)->CreateField(this);
}

// Matches fields by name, and source fields without a counterpart are left out. Values pass as
// variants, so the types may differ as far as the destination converts them.
void TRxMemoryData::CopyFieldValues(TDataSet* source, TDataSet* dest) {
  for (TField* from : *source->Fields()) {
    TField* to = dest->FindField(from->FieldName());
    if (to) to->SetAsVariant(from->AsVariant());
  }
}

void TRxMemoryData::CopyRecord(TDataSet* source, TDataSet* dest) {
  dest->Append();
  try {
    CopyFieldValues(source, dest);
    dest->Post();
  } catch (...) {
    // A value the destination refuses leaves no half of the record behind
    // (the end of the copy would post what was set so far).
    dest->Cancel();
    throw;
  }
}

// Returns the number of records appended. With a count of 0 or less it copies the source from its
// first record; otherwise it begins at the source's current record and stops after that many. This
// data set's filter is switched off and stays off.
Integer TRxMemoryData::LoadFromDataSet(TDataSet* source, Integer recordCount, TLoadMode mode,
                                       bool showWaitWin, bool showInterruptDlg) {
  if (!source || source == this) return 0;
  const bool sourceActive = source->Active();
  Integer copied = 0;
  source->DisableControls();
  DisableControls();
  IPtr<IZtWaitWinObject> waitWin;
  bool positioned = false;
  RxTryFinally(
      [&] {
        SetFiltered(false);
        source->Open();
        source->CheckBrowseMode();
        source->UpdateCursorPos();
        // Copy mode closes this data set, which drops its records, and takes over the source's
        // fields; the other mode adds to the records already here.
        if (mode == lmCopy) {
          Close();
          CopyStructure(source);
        }
        fIndexList->Clear();
        if (!Active()) Open();
        CheckBrowseMode();
        if (recordCount <= 0) {
          source->First();
          recordCount = std::numeric_limits<Integer>::max();
        }
        // From here on the cleanup moves to the first record; after an earlier failure it leaves
        // the cursor alone.
        positioned = true;
        DoBeforeLoad();
        Cardinal start = 0;
        if (showWaitWin) {
          waitWin = CFxWaitWinObjectFactory::New();
          waitWin->Start(SRxMemDSLoadCaption, SRxMemDSLoadText, -1, 0);
          start = RxTickCount();
        }
        bool goOn = false;
        while (!source->Eof()) {
          CopyRecord(source, this);
          ++copied;
          if (showWaitWin && copied % RxMemDSLoadStep == 0) {
            // The unsigned difference stays right when the tick counter passes its end: from
            // 0xFFFFFF00 to 0x100 it is 0x200. The question comes at most once, as goOn is set
            // after a yes.
            if (showInterruptDlg && !goOn && Cardinal(RxTickCount() - start) > RxMemDSLoadQuestionAfter) {
              const Integer answer = ZtMessageDialog(
                  SRxMemDSConfirmCaption,
                  rtl::Format(SRxMemDSLoadTooLong, {Integer(RxMemDSLoadQuestionAfter / 1000)}), mdConfirm,
                  mdbYesNo, 2, {}, nullptr, false, 0);
              if (answer != kRxAnswerYes) {
                ZtMessageDialog(SRxMemDSConfirmCaption, SRxMemDSLoadInterrupted, mdInformation, mdbOk, 1, {},
                                nullptr, false, 0);
                waitWin->Stop(100);
                // Leaves by an exception, so the cleanup runs but the caller gets no count. The
                // records copied so far stay in the table.
                rtl::Abort();
              }
              goOn = true;
            }
            waitWin->SetText(rtl::Format(SRxMemDSLoadedRecords, {copied / RxMemDSLoadStep * RxMemDSLoadStep}));
          }
          // Checked before Next, so the source remains on the last record copied.
          if (copied >= recordCount) break;
          source->Next();
        }
      },
      [&] {
        if (positioned && Active()) {
          try {
            First();
          } catch (...) {
          }
        }
        EnableControls();
        if (waitWin) waitWin->Stop(100);
        // The source is closed again only when it was closed before the call.
        if (!sourceActive) source->Close();
        source->EnableControls();
      });
  return copied;
}

Integer TRxMemoryData::SaveToDataSet(TDataSet* dest, Integer recordCount) {
  // Goes through this data set by First and Next, so records hidden by the filter are not saved. A
  // count above 0 starts at the current record. A destination that had to be opened stays open
  // afterwards.
  if (!dest || dest == this) return 0;
  CheckBrowseMode();
  UpdateCursorPos();
  Integer copied = 0;
  DisableControls();
  dest->DisableControls();
  RxTryFinally(
      [&] {
        if (dest->Active()) dest->CheckBrowseMode();
        else dest->Open();
        if (recordCount <= 0) {
          First();
          recordCount = std::numeric_limits<Integer>::max();
        }
        while (!Eof()) {
          CopyRecord(this, dest);
          ++copied;
          if (copied >= recordCount) break;
          Next();
        }
      },
      [&] {
        if (dest->Active()) dest->First();
        EnableControls();
        dest->EnableControls();
      });
  return copied;
}

}  // namespace zt
