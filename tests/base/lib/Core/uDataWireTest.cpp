// Row buffers on the wire: every buffer class through the in-memory wire
// pair, byte for byte, and damaged streams.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "base/lib/Core/uData.h"
#include "base/lib/Core/uTCPMemory.h"
#include "platform/rtl/RtlConvert.h"
#include "zt/zrl/uError.h"

namespace {

using namespace zt;

// One value per concrete buffer class. NewKind turns a value into an object, Build fills it, and
// the tests loop over the values. The number is also the index into kKindNames, so a kind added in
// the middle needs its name at the same place: kInput is 3 and kKindNames[3] is "Input".
enum TKind { kCustom, kRow, kParamRow, kInput, kMulti, kParamMulti, kBatch };
const char* const kKindNames[] = {"Custom", "Row", "ParamRow", "Input", "Multi", "ParamMulti", "Batch"};

std::unique_ptr<TZtCustomRowBuffer> NewKind(TKind kind) {
  switch (kind) {
    case kCustom: return std::unique_ptr<TZtCustomRowBuffer>(NewObject<TZtCustomRowBuffer>());
    case kRow: return std::unique_ptr<TZtCustomRowBuffer>(NewObject<TZtRowBuffer>());
    case kParamRow: return std::unique_ptr<TZtCustomRowBuffer>(NewObject<TZtParamRowBuffer>());
    case kInput: return std::unique_ptr<TZtCustomRowBuffer>(NewObject<TZtInputRowBuffer>());
    case kMulti: return std::unique_ptr<TZtCustomRowBuffer>(NewObject<TZtMultiRowsBuffer>());
    case kParamMulti: return std::unique_ptr<TZtCustomRowBuffer>(NewObject<TZtParamMultiRowsBuffer>());
    case kBatch: return std::unique_ptr<TZtCustomRowBuffer>(NewObject<TZtBatchRowsBuffer>());
  }
  return nullptr;
}

// Tells the kinds whose object may be cast to TZtMultiRowsBuffer, as Build does with static_cast.
// Nothing checks that cast at run time, so a one-row kind listed here would make it undefined.
bool IsMulti(TKind k) { return k == kMulti || k == kParamMulti || k == kBatch; }

// Runs one save into a fresh memory writer and returns the bytes. With the structure, the stream
// can be loaded by a receiver that knows no columns; without it only a checksum stands for the
// columns, so the receiver must already hold the same structure.
TBytes Save(TZtCustomRowBuffer* b, bool withStructure) {
  IPtr<TZtMemoryTCPWriter> w(NewObject<TZtMemoryTCPWriter>());
  if (withStructure)
    b->NetSaveS(w.get());
  else
    b->NetSave(w.get());
  return w->Bytes();
}

IPtr<TZtMemoryTCPReader> Reader(const TBytes& bytes) {
  return IPtr<TZtMemoryTCPReader>(NewObject<TZtMemoryTCPReader>(bytes));
}

// --- the values of a layout --------------------------------------------------

struct TColumnSpec {
  const char16_t* name;
  TZtDataType type;
  // Characters a string column can hold; the other types leave it 0. The largest string variant is
  // built to exactly this length.
  Integer room;
};

// Value variants: 0 an ordinary value, 1 null, 2 empty or zero, 3 the largest.
void SetValue(TZtCustomRowBuffer* b, Integer col, const TColumnSpec& c, int variant) {
  // The first TMaybe argument is the null flag. For variant 1 the value beside it is still the
  // empty or zero one, because each conditional below falls to its last branch, so variants 1 and
  // 2 differ in the flag alone.
  const bool null = variant == 1;
  switch (c.type) {
    case dtString: {
      String s = variant == 0 ? u"Žltý" : variant == 3 ? String(size_t(c.room), u'ť') : String();
      b->SetStrDataN(col, TMaybe<String>(null, s));
      break;
    }
    case dtInteger:
      b->SetIntDataN(col, TMaybe<Integer>(null, variant == 0 ? -5 : variant == 3 ? std::numeric_limits<Integer>::max() : 0));
      break;
    case dtInt64:
      b->SetIntDataN(col, TMaybe<Int64>(null, variant == 0 ? Int64(-1) << 40 : variant == 3 ? std::numeric_limits<Int64>::max() : 0));
      break;
    case dtFloat:
    case dtDate:
    case dtTime:
    case dtDateTime:
      // The four types share the double setter. 45292.125 ends in an eighth and has an exact
      // binary form, so its text does not depend on rounding.
      b->SetFloatDataN(col, TMaybe<double>(null, variant == 0 ? 45292.125 : variant == 3 ? 1e308 : 0));
      break;
    case dtVarBytes: {
      TBytes bytes = variant == 0 ? TBytes{0, 1, 255} : variant == 3 ? TBytes(100000, 0xAB) : TBytes();
      b->SetBlobDataN(col, TMaybe<const void*>(null, bytes.data()), Integer(bytes.size()));
      break;
    }
    case dtMemo: {
      String s = variant == 0 ? u"Poznámka" : variant == 3 ? String(50000, u'm') : String();
      b->SetMemoDataN(col, TMaybe<String>(null, s));
      break;
    }
    default: FAIL();
  }
}

// The input buffer builds its columns from the values.
void NewValue(TZtInputRowBuffer* b, const TColumnSpec& c, int variant) {
  // Column and value are made in one call. Fewer values vary than in SetValue: an Integer is 0 for
  // variant 3, an Int64 is 7 unless it is the largest, and the float types hold 0.5 throughout.
  const bool null = variant == 1;
  switch (c.type) {
    case dtString:
      b->NewStrDataN(c.name, TMaybe<String>(null, variant == 0 ? u"Žltý" : variant == 3 ? String(size_t(c.room), u'ť') : String()));
      break;
    case dtInteger: b->NewIntDataN(c.name, TMaybe<Integer>(null, variant == 0 ? -5 : 0)); break;
    case dtInt64: b->NewInt64DataN(c.name, TMaybe<Int64>(null, variant == 3 ? std::numeric_limits<Int64>::max() : 7)); break;
    case dtFloat:
    case dtDate:
    case dtTime:
    case dtDateTime: b->NewFloatDataN(c.name, TMaybe<double>(null, 0.5), c.type); break;
    case dtVarBytes:
      b->NewBlobDataN(c.name, TMaybe<TBytes>(null, variant == 3 ? TBytes(100000, 1) : variant == 2 ? TBytes() : TBytes{4, 5}));
      break;
    case dtMemo: b->NewMemoDataN(c.name, TMaybe<String>(null, variant == 2 ? String() : u"memo")); break;
    default: FAIL();
  }
}

const std::vector<TColumnSpec> kAllTypes = {
    {u"S", dtString, 10},    {u"I", dtInteger, 0}, {u"L", dtInt64, 0},    {u"F", dtFloat, 0},
    {u"D", dtDate, 0},       {u"T", dtTime, 0},    {u"DT", dtDateTime, 0}, {u"B", dtVarBytes, 0},
    {u"M", dtMemo, 0},       {u"OBJID", dtString, 0},
};
const std::vector<TColumnSpec> kFixedOnly = {{u"A", dtInteger, 0}, {u"Name", dtString, 6}, {u"X", dtFloat, 0}};

// Builds a sender: for one-row kinds `variants` holds one entry, for the
// multi-row kinds one per row.
std::unique_ptr<TZtCustomRowBuffer> Build(TKind kind, const std::vector<TColumnSpec>& cols,
                                          const std::vector<int>& variants) {
  // An input buffer gets its columns from its values and leaves early. The others keep a fixed
  // order: add all fields, calculate the record size, then set values, because the setters write
  // into a row laid out by that structure. An empty `variants` means variant 0 for a one-row kind
  // but no rows for a multi-row kind.
  auto b = NewKind(kind);
  if (kind == kInput) {
    auto* in = static_cast<TZtInputRowBuffer*>(b.get());
    for (const auto& c : cols) NewValue(in, c, variants.empty() ? 0 : variants[0]);
    return b;
  }
  for (const auto& c : cols) {
    // A batch gives each string column at least 4 characters, the length of the ordinary value
    // "Žltý". In kAllTypes this raises only OBJID, from 0 to 4, while S keeps its 10. SetValue
    // still sees the room before the raise, so the largest OBJID value is empty.
    b->Structure()->AddNewField()->Init(c.name, c.type, c.type == dtString && kind == kBatch ? std::max(c.room, 4) : c.room);
  }
  b->Structure()->CalculateRecordSize();
  if (IsMulti(kind)) {
    auto* m = static_cast<TZtMultiRowsBuffer*>(b.get());
    for (int v : variants) {
      m->NewRow();
      for (size_t i = 0; i < cols.size(); ++i) SetValue(m, Integer(i), cols[i], v);
    }
  } else if (!cols.empty()) {
    for (size_t i = 0; i < cols.size(); ++i) SetValue(b.get(), Integer(i), cols[i], variants.empty() ? 0 : variants[0]);
  }
  return b;
}

// Every value of every row, with its null state, as text.
String Dump(TZtCustomRowBuffer* b) {
  String out;
  // One line per row with name, type ordinal, null mark and value. A blob adds only its size, so
  // equal dumps do not prove equal blob bytes; the round-trip test gets that from comparing the
  // saved streams.
  auto row = [&](TZtCustomRowBuffer* r) {
    for (Integer i = 0; i < r->Structure()->FieldCount(); ++i) {
      const TZtRowBufferField& f = r->Structure()->Field(i);
      out += f.fFieldName + u":" + IntToStr(Integer(f.fDataType)) + (r->IsNull(i) ? u"=null:" : u"=");
      switch (f.fDataType) {
        case dtVarBytes: out += IntToStr(Integer(r->GetBlobData(i).size())); break;
        case dtMemo: out += r->GetMemoData(i); break;
        default: out += r->GetDataAsString(i);
      }
      out += u";";
    }
    out += u"\n";
  };
  // The kind is found by a cast because only a base pointer comes in. A multi-row buffer without
  // rows gives an empty text, and so does a one-row buffer without columns, whose row is not
  // touched.
  if (auto* m = dynamic_cast<TZtMultiRowsBuffer*>(b)) {
    m->Each([&](TZtCustomRowBuffer* r) { row(r); });
  } else if (b->Structure()->FieldCount() > 0) {
    row(b);
  }
  return out;
}

struct TLayoutCase {
  const char* name;
  std::vector<TColumnSpec> cols;
  std::vector<int> variants;
};

// For multi-row kinds each variant is a row, so one stream mixes all four; one-row kinds need a
// separate layout for each variant. An empty column list comes with no variants in both tables, so
// no setter runs.
std::vector<TLayoutCase> LayoutCases(TKind kind) {
  if (IsMulti(kind))
    return {{"all types, four rows", kAllTypes, {0, 1, 2, 3}},
            {"all types, no rows", kAllTypes, {}},
            {"fixed columns, many rows", kFixedOnly, std::vector<int>(250, 0)},
            {"no columns", {}, {}}};
  return {{"all types", kAllTypes, {0}},        {"all types null", kAllTypes, {1}},
          {"all types empty", kAllTypes, {2}},  {"all types largest", kAllTypes, {3}},
          {"fixed columns", kFixedOnly, {3}},   {"no columns", {}, {}}};
}

// The structured stream is loaded and saved again, and the two byte strings must match. This works
// because addresses of blobs and memos are not sent: their handles go out as zeros, so buffers
// holding equal values in different blocks give equal streams.
TEST(RowBufferWire, EveryKindRoundTripsByteForByte) {
  for (TKind kind : {kCustom, kRow, kParamRow, kInput, kMulti, kParamMulti, kBatch}) {
    for (const auto& c : LayoutCases(kind)) {
      if (kind == kInput && c.cols.empty()) continue;  // an input buffer has columns through its values
      SCOPED_TRACE(std::string(kKindNames[kind]) + ": " + c.name);
      auto sender = Build(kind, c.cols, c.variants);
      const TBytes withStructure = Save(sender.get(), true);
      auto receiver = NewKind(kind);
      auto r = Reader(withStructure);
      receiver->NetLoad(r.get());
      // The whole stream has to be used up; a loader that stopped early could still show the right
      // values.
      EXPECT_FALSE(r->CanRead(0));
      EXPECT_EQ(Save(receiver.get(), true), withStructure);
      EXPECT_EQ(receiver->Structure()->StructureCheckSum(), sender->Structure()->StructureCheckSum());
      EXPECT_EQ(Dump(receiver.get()), Dump(sender.get()));
      // EmptyBuffers expects NetSave to assert for these two kinds, so the short form is tried
      // with the other five only.
      if (kind == kInput || kind == kBatch) continue;
      // After the exchange the short form is accepted both ways.
      const TBytes plain = Save(sender.get(), false);
      auto r2 = Reader(plain);
      // It must be the receiver loaded above: the short form carries no columns, only a checksum
      // to compare with the structure it already has.
      receiver->NetLoad(r2.get());
      EXPECT_EQ(Save(receiver.get(), false), plain);
      EXPECT_EQ(Dump(receiver.get()), Dump(sender.get()));
    }
  }
}

// --- the tagged stream, value by value ---------------------------------------

struct TWireValue {
  Byte tag;
  // Everything after the tag, so for strings and blocks it begins with their four-byte length.
  // AsInteger then gives that length, and SetInteger changes it without resizing the content,
  // which is how a stream comes to claim more than it holds.
  TBytes payload;
  Integer AsInteger() const {
    Integer v;
    std::memcpy(&v, payload.data(), 4);
    return v;
  }
  void SetInteger(Integer v) { std::memcpy(payload.data(), &v, 4); }
};

// Splits a complete stream into its values and takes the lengths as they stand, so it is meant for
// the output of Save; damage is applied afterwards. For the string "ab" the tag is 2 and the
// length 2, so n = 4 + 2 * 2 = 8 and the value takes 9 bytes with its tag.
std::vector<TWireValue> Parse(const TBytes& bytes) {
  std::vector<TWireValue> out;
  size_t pos = 0;
  auto le = [&](size_t at) {
    Integer v;
    std::memcpy(&v, bytes.data() + at, 4);
    return size_t(v);
  };
  while (pos < bytes.size()) {
    const Byte tag = bytes[pos++];
    size_t n = 0;
    switch (tag) {
      case 1: n = 4; break;
      case 2: n = 4 + 2 * le(pos); break;
      case 4: n = 4 + le(pos); break;
      case 5: n = 1; break;
      default: ADD_FAILURE() << "tag " << int(tag); return out;
    }
    out.push_back({tag, TBytes(bytes.begin() + pos, bytes.begin() + pos + n)});
    pos += n;
  }
  return out;
}

// The inverse of Parse. No length is worked out anew, so a value changed through SetInteger
// reaches the reader exactly as damaged.
TBytes Join(const std::vector<TWireValue>& values) {
  TBytes out;
  for (const auto& v : values) {
    out.push_back(v.tag);
    out.insert(out.end(), v.payload.begin(), v.payload.end());
  }
  return out;
}

TEST(RowBufferWire, HandlesGoOutAsZerosAndComeInAsFreshBlocks) {
  auto sender = Build(kRow, {{u"N", dtInteger, 0}, {u"B", dtVarBytes, 0}, {u"M", dtMemo, 0}}, {0});
  const TBytes bytes = Save(sender.get(), true);
  const auto values = Parse(bytes);
  // version, flag, 3 columns x 5, record size, checksum, size, image, ...
  const TWireValue& image = values[3 + 15 + 3];
  ASSERT_EQ(image.tag, 4);
  // Offsets of B and M in the row image: N takes 5 bytes, so B starts at 5, and B takes 13, so M
  // starts at 18. In the payload the first 4 skips the block length and the last 4 the part of the
  // slot before its 8-byte handle, so for B the handle begins at 4 + 5 + 4 = 13.
  for (Integer offset : {5, 18}) {
    const Byte* handle = image.payload.data() + 4 + offset + 4;
    EXPECT_EQ(TBytes(handle, handle + 8), TBytes(8, 0)) << offset;
  }
  auto receiver = NewKind(kRow);
  auto r = Reader(bytes);
  receiver->NetLoad(r.get());
  const void* mine = nullptr;
  const void* theirs = nullptr;
  receiver->GetBlobData(1, mine);
  sender->GetBlobData(1, theirs);
  EXPECT_NE(mine, theirs);
  EXPECT_EQ(receiver->GetBlobData(1), sender->GetBlobData(1));
}

TEST(RowBufferWire, AnEmptyBlockIsALengthOfZero) {
  auto sender = Build(kRow, {{u"B", dtVarBytes, 0}}, {2});
  const auto values = Parse(Save(sender.get(), true));
  // Version, flag and count, five values for the column, record size and checksum, then size,
  // image, out-of-line flag and length make 14, with the last two at 12 and 13. A block after the
  // length would make it 15.
  ASSERT_EQ(values.size(), 3u + 5 + 2 + 4);
  EXPECT_EQ(values[12].tag, 5);         // the out-of-line flag
  EXPECT_EQ(values[13].AsInteger(), 0);  // the length, and no block after it
  auto receiver = NewKind(kRow);
  auto r = Reader(Join(values));
  receiver->NetLoad(r.get());
  // A start value other than null, so the nullptr expected below proves that the call wrote to p.
  const void* p = reinterpret_cast<const void*>(1);
  EXPECT_EQ(receiver->GetBlobData(0, p), 0);
  EXPECT_EQ(p, nullptr);
}

TEST(RowBufferWire, TheShortFormNeedsTheSameChecksum) {
  auto sender = Build(kRow, kFixedOnly, {0});
  auto receiver = NewKind(kRow);
  auto r = Reader(Save(sender.get(), true));
  receiver->NetLoad(r.get());
  // A new column: a new checksum, which the receiver does not know.
  sender->Structure()->AddNewField()->Init(u"Y", dtInteger, 0);
  sender->Structure()->CalculateRecordSize();
  sender->SetIntData(3, 1);
  const TBytes plain = Save(sender.get(), false);
  auto r2 = Reader(plain);
  try {
    receiver->NetLoad(r2.get());
    FAIL();
  } catch (const ZtError& e) {
    EXPECT_EQ(e.ErrorCode(), 12201);
    EXPECT_EQ(e.Severity(), esFatal);
    EXPECT_EQ(e.Message(), u"Cannot load data because structure is different.");
  }
  EXPECT_EQ(r2->Position(), 5u + 2u + 5u + 52u);  // version, flag, checksum: no data read
  EXPECT_EQ(receiver->Structure()->FieldCount(), 3);
  // The row from the first load is gone although no data was read, while the three known columns
  // stay. A refused load therefore does not leave the old values behind.
  EXPECT_TRUE(receiver->IsRowBufferNil());
}

TEST(RowBufferWire, AnotherDataVersionIsRefusedFirst) {
  auto rows = Build(kMulti, kFixedOnly, {0, 0});
  const TBytes bytes = Save(rows.get(), true);
  for (TKind kind : {kRow, kInput, kBatch}) {
    auto receiver = NewKind(kind);
    auto r = Reader(bytes);
    try {
      receiver->NetLoad(r.get());
      FAIL();
    } catch (const ZtError& e) {
      EXPECT_EQ(e.ErrorCode(), 12200);
      EXPECT_EQ(e.Message(), u"Cannot load data because of data version.");
    }
    // The version is the first value, a tag and four bytes, and it is compared before anything
    // else is read.
    EXPECT_EQ(r->Position(), 5u);
  }
  // A parameter multi-row buffer shares the version.
  auto same = NewKind(kParamMulti);
  auto r = Reader(bytes);
  same->NetLoad(r.get());
  EXPECT_EQ(static_cast<TZtMultiRowsBuffer*>(same.get())->RowCount(), 2);
}

TEST(RowBufferWire, EmptyBuffers) {
  auto none = NewKind(kRow);
  const auto values = Parse(Save(none.get(), true));
  ASSERT_EQ(values.size(), 5u);  // version, flag, count 0, record size 0, checksum
  EXPECT_EQ(values[2].AsInteger(), 0);
  EXPECT_EQ(values[3].AsInteger(), 0);
  auto receiver = NewKind(kRow);
  auto r = Reader(Join(values));
  receiver->NetLoad(r.get());
  EXPECT_TRUE(receiver->IsRowBufferNil());

  auto rows = Build(kMulti, kFixedOnly, {});
  auto multi = NewKind(kMulti);
  auto r2 = Reader(Save(rows.get(), true));
  multi->NetLoad(r2.get());
  auto* m = static_cast<TZtMultiRowsBuffer*>(multi.get());
  EXPECT_EQ(m->RowCount(), 0);
  EXPECT_EQ(m->AvailableRows(), 0);
  m->NewRow();  // a capacity of 0 still grows
  m->SetIntData(0, 3);
  EXPECT_EQ(m->RowCount(), 1);
  EXPECT_EQ(m->GetIntData(0), 3);

  EXPECT_THROW(NewKind(kInput)->NetSave(nullptr), EAssertionFailed);
  EXPECT_THROW(NewKind(kBatch)->NetSave(nullptr), EAssertionFailed);
  // A one-row buffer with columns but no row memory has nothing to send.
  auto bare = NewKind(kRow);
  bare->Structure()->AddNewField()->Init(u"N", dtInteger, 0);
  bare->Structure()->CalculateRecordSize();
  EXPECT_THROW(Save(bare.get(), true), EAssertionFailed);
}

// A one-row stream of columns S (string, room 2), N (integer), M (memo):
//  0 version, 1 flag, 2 count, 3-7 S, 8-12 N, 13-17 M (name, type, size,
//  offset, longest), 18 record size, 19 checksum, 20 size, 21 image,
//  22 out-of-line flag, 23 memo length, 24 memo block.
std::vector<TWireValue> SampleRow() {
  auto b = NewKind(kRow);
  b->Structure()->AddNewField()->Init(u"S", dtString, 2);
  b->Structure()->AddNewField()->Init(u"N", dtInteger, 0);
  b->Structure()->AddNewField()->Init(u"M", dtMemo, 0);
  b->Structure()->CalculateRecordSize();
  b->SetStrData(0, u"ab");
  b->SetIntData(1, 1);
  b->SetMemoData(2, u"memo");
  return Parse(Save(b.get(), true));
}

TEST(RowBufferWire, DamagedStreamsAreRefusedAndLeaveNoHalfRow) {
  struct TCase {
    const char* what;
    std::function<void(std::vector<TWireValue>&)> damage;
    Integer code;  // 0: ETCPError
  };
  // Each entry changes one value by its index in the list above SampleRow. N takes 5 bytes, so a
  // claim of 6 is refused; M needs 13, so 9 is too small. The string case writes to payload[4],
  // the first image byte after the block's own length: S keeps its length there, and 6 does not
  // fit a room of 2.
  const TCase cases[] = {
      {"version", [](auto& v) { v[0].SetInteger(7); }, 12200},
      {"negative column count", [](auto& v) { v[2].SetInteger(-1); }, 0},
      {"more columns announced", [](auto& v) { v[2].SetInteger(4); }, 0},
      {"type ordinal 99", [](auto& v) { v[4].SetInteger(99); }, 0},
      {"a type that is no column", [](auto& v) { v[4].SetInteger(dtBoolean); }, 0},
      {"integer claims 6 bytes", [](auto& v) { v[10].SetInteger(6); }, 0},
      {"integer column as float", [](auto& v) { v[9].SetInteger(dtFloat); }, 0},
      {"string of odd room", [](auto& v) { v[5].SetInteger(10); }, 0},
      {"overlapping offset", [](auto& v) { v[11].SetInteger(8); }, 0},
      {"memo slot too small", [](auto& v) { v[15].SetInteger(9); }, 0},
      {"record size", [](auto& v) { v[18].SetInteger(28); }, 0},
      {"row size", [](auto& v) { v[20].SetInteger(26); }, 0},
      {"string longer than its room", [](auto& v) { v[21].payload[4] = 6; }, 0},
      {"out-of-line flag", [](auto& v) { v[22].payload[0] = 0; }, 0},
      {"memo length beyond its block", [](auto& v) { v[23].SetInteger(1000); }, 0},
      {"memo length 2^31-1", [](auto& v) { v[23].SetInteger(std::numeric_limits<Integer>::max()); }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto values = SampleRow();
    c.damage(values);
    auto receiver = Build(kRow, kAllTypes, {0});  // holds other columns and a row
    auto r = Reader(Join(values));
    try {
      receiver->NetLoad(r.get());
      ADD_FAILURE() << "loaded";
    } catch (const ZtError& e) {
      EXPECT_EQ(e.ErrorCode(), c.code);
    } catch (const ETCPError& e) {
      EXPECT_EQ(c.code, 0) << e.Message().size();
    }
    // A complete structure and no row.
    TZtRowBufferStructure* s = receiver->Structure();
    // The receiver may hold its old ten columns or the three from the stream, but no mix of them:
    // the slot sizes have to add up to the record size.
    Integer sum = 0;
    for (Integer i = 0; i < s->FieldCount(); ++i) sum += s->Field(i).fBufferSize;
    EXPECT_EQ(sum, s->RecordSize());
    EXPECT_TRUE(receiver->IsRowBufferNil());
  }
  // A negative memo length is no length: the column holds no block.
  auto values = SampleRow();
  values[23].SetInteger(-5);
  // After a negative length the reader expects no block, so the memo block at 24 has to leave the
  // stream too, or it would be left over unread.
  values.erase(values.begin() + 24);
  auto receiver = NewKind(kRow);
  auto r = Reader(Join(values));
  receiver->NetLoad(r.get());
  EXPECT_EQ(receiver->GetMemoData(2), u"");
}

TEST(RowBufferWire, EveryCutShortStreamIsRefused) {
  for (TKind kind : {kRow, kInput, kMulti, kBatch}) {
    SCOPED_TRACE(kKindNames[kind]);
    const TBytes bytes = Save(Build(kind, kAllTypes, {0, 1, 2}).get(), true);
    auto receiver = NewKind(kind);
    // Every length from 0 to 2000 is tried, then steps of 997: 2997, 3994 and so on. The full
    // length is left out, as it would load. One receiver serves all cuts, so a failed load must
    // also leave it fit for the next.
    for (size_t cut = 0; cut < bytes.size(); cut += (cut < 2000 ? 1 : 997)) {
      auto r = Reader(TBytes(bytes.begin(), bytes.begin() + cut));
      EXPECT_THROW(receiver->NetLoad(r.get()), ETCPDisconnected) << cut;
      EXPECT_TRUE(receiver->IsRowBufferNil()) << cut;
    }
  }
}

TEST(RowBufferWire, RowCountsAreCheckedAgainstTheRows) {
  auto rows = Build(kMulti, kFixedOnly, {0});
  auto values = Parse(Save(rows.get(), true));
  const size_t countAt = 3 + 15 + 2;  // after the structure and the checksum
  struct TCase {
    Integer count;
    bool disconnected;
  };
  // -1 is refused as a count. The largest Integer and 2 are possible counts, so rows are read
  // until the stream, which holds a single row, runs out; that shows as a disconnect.
  for (const TCase& c : {TCase{-1, false}, TCase{std::numeric_limits<Integer>::max(), true}, TCase{2, true}}) {
    auto damaged = values;
    damaged[countAt].SetInteger(c.count);
    auto receiver = NewKind(kMulti);
    auto r = Reader(Join(damaged));
    try {
      receiver->NetLoad(r.get());
      ADD_FAILURE() << c.count;
    } catch (const ETCPError& e) {
      EXPECT_EQ(dynamic_cast<const ETCPDisconnected*>(&e) != nullptr, c.disconnected) << c.count;
    }
    EXPECT_EQ(static_cast<TZtMultiRowsBuffer*>(receiver.get())->RowCount(), 0);
  }
  // Rows of a structure without columns.
  auto none = Parse(Save(NewKind(kMulti).get(), true));
  // The count is the last value here, since no row follows it. Rows without columns take no bytes,
  // so the stream could not run out and the count itself has to be refused.
  none.back().SetInteger(3);
  auto receiver = NewKind(kMulti);
  auto r = Reader(Join(none));
  EXPECT_THROW(receiver->NetLoad(r.get()), ETCPError);
}

}  // namespace
