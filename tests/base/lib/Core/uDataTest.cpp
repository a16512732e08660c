/*
 * Exercises row buffers that keep a row as packed bytes, where a column is a fixed run of bytes
 * ending in its null mark and long values lie in separate blocks. Columns are described through
 * the buffer's structure, which works out sizes and offsets, and typed setters and getters then
 * act on the current row. In a plain buffer the columns must come first, because a change of
 * structure drops the row. Later tests cover input buffers that add a column with its value,
 * buffers of many rows with a current row, and batch buffers built from parameters.
 */
#include "base/lib/Core/uData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iZALCrypt.h"
#include "zt/zrl/iZRLGuids.h"
#include "zt/zrl/uError.h"
#include "zt/zrl/uZRLMemoryStream.h"

namespace {

using namespace zt;

// The raw object from NewObject goes straight into a unique_ptr, so a failed ASSERT or an
// exception in a test still frees the buffer.
template <class B = TZtRowBuffer>
std::unique_ptr<B> NewBuffer() {
  return std::unique_ptr<B>(NewObject<B>());
}

// Adds a completed column through the structure.
Integer AddColumn(TZtCustomRowBuffer* b, StringView name, TZtDataType type, Integer room = 0) {
  TZtRowBufferStructure* s = b->Structure();
  // The count before adding is the position of the new column.
  const Integer index = s->FieldCount();
  s->AddNewField()->Init(name, type, room);
  // Offsets and the record size depend on the sizes set by Init, so they are worked out again
  // after it.
  s->CalculateRecordSize();
  return index;
}

// The example layout of the framework's documentation: OBJID, QTY, PRICE, NOTE.
void AddOrderColumns(TZtCustomRowBuffer* b) {
  AddColumn(b, u"OBJID", dtString, 10);
  AddColumn(b, u"QTY", dtInteger);
  AddColumn(b, u"PRICE", dtFloat);
  AddColumn(b, u"NOTE", dtMemo);
}

// Copies the raw record, null marks included, so that two states can be compared byte by byte.
// Callers store values first, so that a row exists.
TBytes RecordBytes(TZtCustomRowBuffer* b) {
  const Byte* r = b->CurrentRecord();
  return TBytes(r, r + b->Structure()->RecordSize());
}

// Hands back a copy of the caught exception so that its code, severity and message can be checked.
// An exception of another type passes through and fails the test. With no exception the failure is
// recorded and a dummy with code 0 is returned, so the caller's checks go on.
template <class E, class F>
E Raises(F&& f) {
  try {
    f();
  } catch (const E& e) {
    return e;
  }
  ADD_FAILURE() << "no exception";
  return E(0, u"", esInformational);
}

TEST(RowBufferLayout, ColumnsFollowOneAnotherWithTheirNullMarks) {
  auto b = NewBuffer();
  AddOrderColumns(b.get());
  // A string takes 2 * room + 5 bytes, so room 10 gives 25; an integer takes 4 + 1, a float 8 + 1
  // and a memo 13. Each offset is the sum of the sizes before it: 25 + 5 = 30, 30 + 9 = 39, and 39
  // + 13 = 52 is the whole record.
  const Integer sizes[] = {25, 5, 9, 13}, offsets[] = {0, 25, 30, 39};
  for (Integer i = 0; i < 4; ++i) {
    EXPECT_EQ(b->Structure()->Field(i).fBufferSize, sizes[i]);
    EXPECT_EQ(b->Structure()->Field(i).fFieldOffset, offsets[i]);
  }
  EXPECT_EQ(b->Structure()->RecordSize(), 52);
  EXPECT_TRUE(b->Structure()->HasBlobs());
  EXPECT_EQ(b->Structure()->Text(), u"OBJID;QTY;PRICE;NOTE");

  b->SetStrDataN(0, Maybe::Nothing<String>());
  b->SetIntDataN(1, Maybe::Nothing<Integer>());
  b->SetFloatDataN(2, Maybe::Nothing<double>());
  b->SetMemoDataN(3, Maybe::Nothing<String>());
  const TBytes r = RecordBytes(b.get());
  // The mark is the last byte of its column, at offset + size - 1: 0 + 25 - 1 = 24 for the first
  // and 39 + 13 - 1 = 51 for the last.
  for (Integer mark : {24, 29, 38, 51}) EXPECT_EQ(r[size_t(mark)], 'A') << mark;
}

TEST(RowBufferLayout, ColumnInitialisation) {
  struct TCase {
    const char16_t* name;
    TZtDataType type;
    Integer room;
    Integer bufferSize;
  };
  // Room counts characters and matters only for strings: "Name" with room 4 takes 2 * 4 + 5 = 13
  // bytes, while the integer ignores its room of 99. Names ending in ID are raised to room 10,
  // which gives 25 bytes, and room 12 stays at 29.
  const TCase cases[] = {
      {u"Name", dtString, 4, 13},
      {u"Firm_ID", dtString, 4, 25},   // names of identifiers get room for an OID
      {u"OBJID", dtString, 4, 25},
      {u"objid", dtString, 0, 25},
      {u"Firm_ID", dtString, 12, 29},  // a larger room stays
      {u"ID", dtString, 4, 13},        // two characters do not refer to an identifier
      {u"Empty", dtString, 0, 5},
      {u"I", dtInteger, 99, 5},
      {u"F", dtFloat, 0, 9},
      {u"D", dtDate, 0, 9},
      {u"T", dtTime, 0, 9},
      {u"DT", dtDateTime, 0, 9},
      {u"L", dtInt64, 0, 9},
      {u"B", dtVarBytes, 0, 13},
      {u"M", dtMemo, 0, 13},
  };
  for (const auto& c : cases) {
    TZtRowBufferField f;
    f.Init(c.name, c.type, c.room);
    EXPECT_EQ(f.fBufferSize, c.bufferSize) << String(c.name).size();
  }
  TZtRowBufferField f;
  // The name has 40 characters and is cut to 30 without an error.
  f.Init(u"A123456789B123456789C123456789D123456789", dtInteger, 0);
  EXPECT_EQ(f.fFieldName, u"A123456789B123456789C123456789");
  // These types have no column form of their own and are refused by an assertion, as is a negative
  // room.
  for (TZtDataType bad : {dtBoolean, dtCurrency, dtGuid, dtUnknown})
    EXPECT_THROW(f.Init(u"X", bad, 0), EAssertionFailed);
  EXPECT_THROW(f.Init(u"X", dtString, -1), EAssertionFailed);
}

TEST(RowBufferLayout, LengthsOfColumns) {
  TZtRowBufferField s, i, m;
  s.Init(u"S", dtString, 7);
  i.Init(u"I", dtInteger, 0);
  m.Init(u"M", dtMemo, 0);
  // The room is worked back from the size of the column: (19 - 5) / 2 = 7 characters, or 14 bytes
  // of data.
  EXPECT_EQ(s.CharLength(), 7);
  EXPECT_EQ(s.DataLength(), 14);
  EXPECT_EQ(i.DataLength(), 4);
  EXPECT_EQ(m.DataLength(), 0);
  EXPECT_EQ(Raises<ZtError>([&] { i.CharLength(); }).ErrorCode(), 12203);
  TZtRowBufferField broken = s;
  // Two bytes are fewer than the 5 a string needs besides its text, so no length can be derived.
  // This has its own code, distinct from the one for asking a column that is not a string.
  broken.fBufferSize = 2;
  EXPECT_EQ(Raises<ZtError>([&] { broken.CharLength(); }).ErrorCode(), 12204);
}

TEST(RowBufferLayout, FindHashAndReplacements) {
  auto b = NewBuffer();
  AddColumn(b.get(), u"ID", dtString, 10);
  EXPECT_EQ(b->Structure()->FindField(u"id"), 0);
  EXPECT_EQ(b->Structure()->FindField(u"OBJID"), -1);
  const Cardinal crc = ZALCRC32::Calc(StringView(u"ID1"));
  char expected[9];
  // The hash prints the checksum with its lowest byte first: 0x11223344 would read "44332211".
  // Printing the number with a plain %08X would not match.
  std::snprintf(expected, sizeof expected, "%02X%02X%02X%02X", crc & 0xFF, (crc >> 8) & 0xFF, (crc >> 16) & 0xFF,
                crc >> 24);
  EXPECT_EQ(b->Structure()->Hash(), S(expected));
  EXPECT_FALSE(b->Structure()->HasReplacements());
  // The leading spaces show that the marker is recognised even when the name does not begin with
  // it.
  AddColumn(b.get(), u"  @{Macro}", dtString, 1);
  EXPECT_TRUE(b->Structure()->HasReplacements());
}

TEST(RowBufferLayout, ChecksumsIdentifyALayout) {
  auto a = NewBuffer(), b = NewBuffer();
  EXPECT_EQ(a->Structure()->StructureCheckSum(), u"");
  AddColumn(a.get(), u"X", dtInteger);
  AddColumn(b.get(), u"X", dtInteger);
  const String ca = a->Structure()->StructureCheckSum();
  EXPECT_EQ(ca.size(), 26u);
  EXPECT_EQ(a->Structure()->StructureCheckSum(), ca);  // stable until the next change
  // Two structures with the same column still differ, so the checksum marks one particular layout
  // and is not computed from the columns alone. AssignFrom carries it over, and the next change
  // gives a new one.
  EXPECT_NE(b->Structure()->StructureCheckSum(), ca);
  b->Structure()->AssignFrom(a->Structure());
  EXPECT_EQ(b->Structure()->StructureCheckSum(), ca);
  AddColumn(b.get(), u"Y", dtInteger);
  EXPECT_NE(b->Structure()->StructureCheckSum(), ca);
}

TEST(RowBufferValues, AFreshRowIsPresentAndEmpty) {
  auto b = NewBuffer();
  AddOrderColumns(b.get());
  EXPECT_TRUE(b->IsRowBufferNil());
  // A fresh column is zero or empty but not null; null has to be set explicitly.
  EXPECT_EQ(b->GetStrDataN(0).GetIsJust(), true);
  EXPECT_FALSE(b->IsRowBufferNil());  // the first access allocated the row
  EXPECT_EQ(b->GetStrData(0), u"");
  EXPECT_EQ(b->GetIntDataN(1).fValue, 0);
  EXPECT_TRUE(b->GetFloatDataN(2).GetIsJust());
  EXPECT_EQ(b->GetMemoData(3), u"");
  b->SetIntDataN(1, Maybe::Nothing<Integer>());
  EXPECT_TRUE(b->GetIntDataN(1).GetIsNothing());
  EXPECT_TRUE(b->IsNull(1));
  // Storing a plain value also lifts the null mark set above.
  b->SetIntData(1, 4);
  EXPECT_EQ(b->GetIntDataN(1).fValue, 4);
  EXPECT_TRUE(b->GetIntDataN(1).GetIsJust());
}

TEST(RowBufferValues, NumericReadersConvert) {
  auto b = NewBuffer();
  AddColumn(b.get(), u"I", dtInteger);
  AddColumn(b.get(), u"L", dtInt64);
  AddColumn(b.get(), u"F", dtFloat);
  AddColumn(b.get(), u"D", dtDateTime);
  b->SetIntData(0, -7);
  // The cast picks the Int64 overload; the plain literal in the line above picks the Integer one.
  b->SetIntData(1, Int64(5));
  b->SetFloatData(2, -2.75);
  b->SetFloatData(3, 45292.5);
  EXPECT_EQ(b->GetInt64Data(0), -7);
  EXPECT_EQ(b->GetFloatData(0), -7.0);
  EXPECT_EQ(b->GetIntData(1), 5);
  EXPECT_EQ(b->GetFloatData(1), 5.0);
  EXPECT_EQ(b->GetIntData(2), -2);  // toward zero
  EXPECT_EQ(b->GetInt64Data(3), 45292);
  b->SetIntData(0, Integer(9));
  b->SetIntData(1, Integer(9));  // an Integer widens into an Int64 column
  EXPECT_EQ(b->GetInt64Data(1), 9);

  // 2^31 = 2147483648 is one more than the largest Integer. The reader must raise rather than cut
  // the value, whereas the 5 and 9 stored before were small enough to be read.
  b->SetIntData(1, Int64(1) << 31);
  const ZtError e = Raises<ZtError>([&] { b->GetIntDataN(1); });
  EXPECT_EQ(e.ErrorCode(), 12200);
  EXPECT_EQ(e.Severity(), esFatal);
  EXPECT_EQ(e.Message(),
            u"Metóda TZtCustomRowBuffer.GetIntData:\r\nDáta stĺpca \"L\" nie je možné čítať ako typ \"dtInteger\", "
            u"dáta načítané z databázy sú typu \"dtInt64\" a obsahujú väčšiu hodnotu, ako sa vojde do typu "
            u"Integer.");
  // Failed conversions from a float raise the runtime's own exceptions, not ZtError: one for a
  // value out of range, another for a value that is not a number.
  b->SetFloatData(2, 1e300);
  EXPECT_THROW(b->GetIntData(2), ERangeError);
  b->SetFloatData(2, std::nan(""));
  EXPECT_THROW(b->GetInt64Data(2), EInvalidOp);
}

TEST(RowBufferValues, AccessorsOfAnotherTypeRaiseAndTouchNothing) {
  auto b = NewBuffer();
  AddColumn(b.get(), u"S", dtString, 3);
  AddColumn(b.get(), u"", dtInteger);
  AddColumn(b.get(), u"F", dtFloat);
  AddColumn(b.get(), u"B", dtVarBytes);
  AddColumn(b.get(), u"L", dtInt64);
  b->SetStrData(0, u"abc");
  b->SetIntData(1, 11);
  b->SetFloatData(2, 1.5);
  b->SetBlobData(3, "xy", 2);
  b->SetIntData(4, Int64(3));
  // Taken once all columns are filled and compared after each refused call, so a setter has to
  // check type and length before it writes its first byte.
  const TBytes before = RecordBytes(b.get());

  struct TCase {
    const char* what;
    std::function<void()> call;
    const char16_t* message;  // nullptr: only the code is checked
  };
  // The check is on the type of the column, not on the value: Int64(1) is refused by an integer
  // column although it would fit. A column without a name appears in the message under a
  // placeholder.
  const TCase cases[] = {
      {"float from string", [&] { b->GetFloatData(0); },
       u"Metóda TZtCustomRowBuffer.GetFloatData:\r\nDáta stĺpca \"S\" nie je možné čítať ako typ \"dtFloat\", dáta "
       u"načítané z databázy sú typu \"dtString\"."},
      {"integer from a nameless string", [&] { b->GetStrData(1); },
       u"Metóda TZtCustomRowBuffer.GetStrData:\r\nDáta stĺpca \"<neznámy názov>\" nie je možné čítať ako typ "
       u"\"dtString\", dáta načítané z databázy sú typu \"dtInteger\"."},
      {"int64 from blob", [&] { b->GetInt64Data(3); }, nullptr},
      {"int from blob", [&] { b->GetIntData(3); }, nullptr},
      {"blob from string", [&] { b->GetBlobData(0); }, nullptr},
      {"memo text from integer", [&] { b->GetMemoData(1); }, nullptr},
      {"memo text from blob", [&] { b->GetMemoData(3); }, nullptr},
      {"bool from integer", [&] { b->GetBoolData(1); }, nullptr},
      {"int into string", [&] { b->SetIntData(0, 1); }, nullptr},
      {"int64 into integer", [&] { b->SetIntData(1, Int64(1)); }, nullptr},
      {"float into integer", [&] { b->SetFloatData(1, 1.0); }, nullptr},
      {"string into float", [&] { b->SetStrData(2, u"1"); }, nullptr},
      {"blob into string", [&] { b->SetBlobData(0, "z", 1); }, nullptr},
      {"memo into int64", [&] { b->SetMemoData(4, u"z"); }, nullptr},
      {"memo text into blob", [&] { b->SetMemoData(3, u"z"); }, nullptr},
      {"bool into float", [&] { b->SetBoolData(2, true); }, nullptr},
      {"string too long", [&] { b->SetStrData(0, u"abcd"); },
       u"Metóda TZtCustomRowBuffer.SetStrData:\r\nText dĺžky 4 znakov sa nevojde do stĺpca \"S\", ktorý má miesto "
       u"pre 3 znakov."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ZtError e = Raises<ZtError>(c.call);
    EXPECT_EQ(e.ErrorCode(), 12200);
    if (c.message) {
      EXPECT_EQ(e.Message(), c.message);
    }
    EXPECT_EQ(RecordBytes(b.get()), before);
  }
  // An index outside the columns is a caller's error and raises an assertion, not a ZtError with a
  // code.
  EXPECT_THROW(b->GetIntData(5), EAssertionFailed);
  EXPECT_THROW(b->GetIntData(-1), EAssertionFailed);
}

TEST(RowBufferValues, StringsFillTheirRoomExactly) {
  auto b = NewBuffer();
  AddColumn(b.get(), u"S", dtString, 3);
  AddColumn(b.get(), u"Next", dtInteger);
  // The neighbour is stored first and its four bytes all differ from zero and from each other, so
  // a string of full length that ran over its column would show up here.
  b->SetIntData(1, 0x01020304);
  b->SetStrData(0, u"ščť");
  EXPECT_EQ(b->GetStrData(0), u"ščť");
  EXPECT_EQ(b->GetIntData(1), 0x01020304);
  b->SetStrData(0, u"");
  EXPECT_EQ(b->GetStrData(0), u"");
  // An empty string is a value, not null.
  EXPECT_EQ(b->GetStrDataN(0).GetIsJust(), true);
}

TEST(RowBufferValues, BooleansAreAOrN) {
  auto b = NewBuffer();
  AddColumn(b.get(), u"Flag", dtString, 1);
  b->SetBoolData(0, true);
  EXPECT_EQ(b->GetStrData(0), u"A");
  EXPECT_TRUE(b->GetBoolData(0));
  // Only "A" reads as true; other text and the empty string count as false without an error.
  for (const char16_t* text : {u"N", u"x", u""}) {
    b->SetStrData(0, text);
    EXPECT_FALSE(b->GetBoolData(0));
  }
  b->SetBoolDataN(0, Maybe::Nothing<bool>());
  EXPECT_TRUE(b->GetBoolDataN(0).GetIsNothing());
}

TEST(RowBufferValues, BlocksInEveryForm) {
  auto b = NewBuffer();
  AddColumn(b.get(), u"B", dtVarBytes);
  AddColumn(b.get(), u"M", dtMemo);
  const TBytes bytes{1, 2, 3, 0, 255};
  b->SetBlobData(0, bytes.data(), Integer(bytes.size()));
  EXPECT_EQ(b->GetBlobData(0), bytes);
  const void* p = nullptr;
  // This form copies nothing out: it returns the length and points p at the buffer's own block.
  EXPECT_EQ(b->GetBlobData(0, p), 5);
  EXPECT_EQ(0, std::memcmp(p, bytes.data(), 5));
  TZRLMemoryStream s;
  s.WriteBuffer(TBytes(3, 9));  // replaced, not appended to
  b->GetBlobData(0, &s);
  EXPECT_EQ(s.ToBytes(), bytes);
  // stored from its own block
  b->SetBlobData(0, p, 2);
  EXPECT_EQ(b->GetBlobData(0), (TBytes{1, 2}));

  TZRLMemoryStream text;
  const String memo = u"Poznámka";
  text.WriteBuffer(memo.data(), Integer(memo.size() * 2));
  text.SetPosition(3);  // the whole stream counts, whatever its position
  b->SetMemoData(1, &text);
  EXPECT_EQ(b->GetMemoData(1), memo);
  EXPECT_EQ(b->GetStrData(1), memo);  // a memo also reads as a string
  EXPECT_EQ(b->GetDataAsString(1), memo);
  // The text has 8 characters, or 16 bytes, so its block takes 12 + 16 = 28 bytes. The data size
  // counts the record of 2 * 13 = 26 bytes, the 2 bytes of the first column and these 16, without
  // the 12 extra bytes: 44.
  EXPECT_EQ(b->GetAllocatedSize(1), 12 + Integer(memo.size() * 2));
  EXPECT_EQ(b->GetDataSize(), 26 + 2 + Int64(memo.size() * 2));

  // The first argument is the null flag. It starts as false and the stream still holds bytes, so
  // the call has to change both: set the flag and empty the stream.
  TMaybe<TStream*> ms(false, &s);
  b->SetMemoDataN(1, Maybe::Nothing<String>());
  b->GetMemoDataN(1, ms);
  EXPECT_TRUE(ms.GetIsNothing());
  EXPECT_EQ(s.Size(), 0);
  // Zero bytes leave no block behind, so the pointer comes back null and the data size falls to
  // the bare record of 26.
  b->SetBlobData(0, nullptr, 0);
  EXPECT_EQ(b->GetBlobData(0, p), 0);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(b->GetDataSize(), 26);
  // Bytes have no form as a single text value and raise, although Text lists them as hexadecimal
  // digits.
  EXPECT_EQ(Raises<ZtError>([&] { b->GetDataAsString(0); }).ErrorCode(), 12202);
}

TEST(RowBufferValues, ValuesAsText) {
  auto b = NewBuffer();
  AddColumn(b.get(), u"S", dtString, 5);
  AddColumn(b.get(), u"I", dtInteger);
  AddColumn(b.get(), u"L", dtInt64);
  AddColumn(b.get(), u"F", dtFloat);
  AddColumn(b.get(), u"D", dtDate);
  AddColumn(b.get(), u"B", dtVarBytes);
  AddColumn(b.get(), u"M", dtMemo);
  b->SetStrData(0, u"ab");
  b->SetIntData(1, -3);
  b->SetIntData(2, Int64(1) << 40);
  b->SetFloatData(3, 1.5);
  // Null flag and value are set together, which shows below that the value survives under the null
  // mark and that Text prints it like any other.
  b->SetFloatDataN(4, TMaybe<double>(true, 45292));
  b->SetBlobData(5, "\x0A\xFF", 2);
  b->SetMemoData(6, u"m");
  EXPECT_EQ(b->GetDataAsString(1), u"-3");
  EXPECT_EQ(b->GetDataAsString(2), u"1099511627776");
  EXPECT_EQ(b->GetDataAsString(3), u"1,5");
  const TMaybe<String> date = b->GetDataAsStringN(4);
  EXPECT_TRUE(date.GetIsNothing());  // a null stays null
  EXPECT_EQ(date.fValue, u"45292");
  EXPECT_EQ(b->Text(false), u"S=ab;I=-3;L=1099511627776;F=1,5;D=45292;B=0AFF;M=m;");
  // The line break stands between the columns only; the last one ends with its semicolon in both
  // forms.
  EXPECT_EQ(b->Text(true), u"S=ab;\r\nI=-3;\r\nL=1099511627776;\r\nF=1,5;\r\nD=45292;\r\nB=0AFF;\r\nM=m;");
}

TEST(RowBufferStructure, ChangesNeedTheOwnersPermission) {
  auto in = NewBuffer<TZtInputRowBuffer>();
  in->NewIntData(u"A", 1);
  // Caught by hand because the text of the message is checked too, which EXPECT_THROW cannot do.
  try {
    in->Structure()->AddNewField();
    FAIL();
  } catch (const EAssertionFailed& e) {
    EXPECT_NE(e.Message().find(u"Cannot change structure!"), String::npos);
  }
  // An input buffer lets its structure change only from its own New methods; this switch lifts the
  // ban for the empty update that follows.
  in->Structure()->SetUpdateHack(true);
  in->Structure()->BeginUpdate();
  in->Structure()->EndUpdate();
  EXPECT_EQ(in->GetIntData(0), 1);  // an input buffer keeps its values
  // A plain buffer drops its row when its structure changes.
  auto b = NewBuffer();
  AddColumn(b.get(), u"A", dtInteger);
  b->SetIntData(0, 5);
  // The second column moves the layout, so the row holding 5 is dropped and the next read gets a
  // new row with 0.
  AddColumn(b.get(), u"B", dtInteger);
  EXPECT_TRUE(b->IsRowBufferNil());
  EXPECT_EQ(b->GetIntData(0), 0);
  // No columns, no memory.
  auto empty = NewBuffer();
  EXPECT_THROW(empty->ResizeBuffer(10, true), EAssertionFailed);
}

TEST(InputRowBuffer, ColumnsGrowAroundStoredValues) {
  auto in = NewBuffer<TZtInputRowBuffer>();
  EXPECT_EQ(in->NewIntData(u"A", 1), 0);
  EXPECT_EQ(in->NewStrData(u"B", u"xyz"), 1);
  // The integer takes 5 bytes and the string gets just the room of its text: 2 * 3 + 5 = 11,
  // together 16.
  EXPECT_EQ(in->Structure()->RecordSize(), 16);
  EXPECT_EQ(in->GetIntData(0), 1);
  EXPECT_EQ(in->GetStrData(u"b"), u"xyz");
  // Well past the first 1024 bytes: every value stays.
  for (Integer i = 0; i < 200; ++i) in->NewStrData(u"S" + IntToStr(i), String(size_t(i % 7), u'q'));
  EXPECT_GT(in->Structure()->RecordSize(), 1024);
  EXPECT_EQ(in->GetIntData(0), 1);
  EXPECT_EQ(in->GetStrData(1), u"xyz");
  // The first two columns are A and B, so the strings start at index 2.
  for (Integer i = 0; i < 200; ++i) EXPECT_EQ(in->GetStrData(2 + i), String(size_t(i % 7), u'q'));

  const TGUID g = TGUID::Parse("{01234567-89AB-CDEF-0123-456789ABCDEF}");
  const Integer gi = in->NewGuidData(u"G", g);
  // There is no GUID column: the value is kept as a string in packed form.
  EXPECT_EQ(in->GetStrData(gi), ZRLGuid::Pack(g));
  const Integer bi = in->NewBoolDataN(u"Flag", Maybe::Nothing<bool>());
  EXPECT_TRUE(in->GetBoolDataN(bi).GetIsNothing());
  const Integer fi = in->NewFloatData(u"When", 45292.5, dtDateTime);
  EXPECT_EQ(in->Structure()->Field(fi).fDataType, dtDateTime);
  // The type must be one stored as a float. It is checked before the column is added, so a refusal
  // leaves the structure as it was.
  EXPECT_THROW(in->NewFloatData(u"X", 1, dtInteger), EAssertionFailed);
  EXPECT_EQ(in->Structure()->FieldCount(), fi + 1);  // the refused column is not there
  EXPECT_THROW(in->NetSave(nullptr), EAssertionFailed);
}

TEST(InputRowBuffer, AssignCarriesValuesAndNulls) {
  auto in = NewBuffer<TZtInputRowBuffer>();
  in->NewStrDataN(u"S", Maybe::Nothing<String>());
  in->NewIntData(u"I", 3);
  in->NewFloatData(u"D", 2.5, dtDate);
  in->NewBlobData(u"B", TBytes{1, 2});
  in->NewMemoData(u"M", u"text");
  in->NewInt64DataN(u"L", Maybe::Nothing<Int64>());
  auto copy = NewBuffer<TZtInputRowBuffer>();
  // This column must vanish: Assign replaces the layout instead of adding to it.
  copy->NewIntData(u"Old", 1);
  copy->Assign(in.get());
  EXPECT_EQ(copy->Structure()->Text(), u"S;I;D;B;M;L");
  EXPECT_TRUE(copy->GetStrDataN(0).GetIsNothing());
  EXPECT_EQ(copy->GetIntData(1), 3);
  EXPECT_EQ(copy->Structure()->Field(2).fDataType, dtFloat);  // dates come over as floats
  EXPECT_EQ(copy->GetFloatData(2), 2.5);
  EXPECT_EQ(copy->GetBlobData(3), (TBytes{1, 2}));
  EXPECT_EQ(copy->GetMemoData(4), u"text");
  EXPECT_TRUE(copy->GetInt64DataN(5).GetIsNothing());
}

TEST(InputRowBuffer, ParametersInAndOut) {
  std::unique_ptr<TZtParameters> params(NewObject<TZtParameters>());
  params->NewFromDataType(dtString, u"S")->SetAsString(u"abc");
  params->NewFromDataType(dtInteger, u"I")->SetAsInteger(-4);
  params->NewFromDataType(dtFloat, u"F")->SetAsFloat(0.25);
  params->NewFromDataType(dtVarBytes, u"B")->SetAsBytes(TBytes{7, 8});
  params->NewFromDataType(dtMemo, u"M")->SetAsString(u"long text");
  params->NewFromDataType(dtInt64, u"L")->SetAsInt64(Int64(1) << 35);
  auto in = NewBuffer<TZtInputRowBuffer>();
  in->NewFromParams(params.get());
  // A null list adds no columns and is not an error.
  in->NewFromParams(nullptr);
  std::unique_ptr<TZtParameters> back(NewObject<TZtParameters>());
  // Left in the list on purpose: CreateParameters has to clear what it finds, or the comparison
  // with the source would fail.
  back->NewFromDataType(dtInteger, u"Stale");
  in->CreateParameters(back.get());
  EXPECT_TRUE(back->IsSame(params.get(), ckBasic));
}

TEST(MultiRowsBuffer, GrowthDoublesUpToAHundredThousandRows) {
  auto m = NewBuffer<TZtMultiRowsBuffer>();
  AddColumn(m.get(), u"N", dtInteger);
  // Space for 100 rows is there before the first one is added. The 101st row doubles it to 200.
  EXPECT_EQ(m->AvailableRows(), 100);
  for (Integer i = 0; i < 100; ++i) {
    m->NewRow();
    m->SetIntData(0, i);
  }
  EXPECT_EQ(m->AvailableRows(), 100);
  m->NewRow();
  EXPECT_EQ(m->AvailableRows(), 200);
  EXPECT_EQ(m->RowCount(), 101);
  std::vector<Integer> seen;
  m->Each([&](TZtCustomRowBuffer* row, Integer index) {
    // Row 100 was added without a value, so only the first hundred are compared.
    if (index < 100) {
      EXPECT_EQ(row->GetIntData(0), index);
    }
    seen.push_back(index);
  });
  EXPECT_EQ(seen.size(), 101u);
  EXPECT_EQ(seen.back(), 100);

  m->Clear();
  EXPECT_EQ(m->AvailableRows(), 100);
  // Reserves the space in one step, so 150000 rows fit exactly. Above a hundred thousand the
  // growth is a fixed 100000 rows: the next one gives 250000, where doubling would give 300000.
  m->GuessRowsCount(150000);
  for (Integer i = 0; i < 150000; ++i) m->NewRow();
  EXPECT_EQ(m->AvailableRows(), 150000);
  m->NewRow();
  EXPECT_EQ(m->AvailableRows(), 250000);
}

TEST(MultiRowsBuffer, RowsAndTheCurrentRow) {
  auto m = NewBuffer<TZtParamMultiRowsBuffer>();
  AddColumn(m.get(), u"Name", dtString, 8);
  AddColumn(m.get(), u"Note", dtMemo);
  for (const char16_t* name : {u"one", u"two", u"three"}) {
    m->NewRow();
    m->SetStrData(0, name);
    m->SetMemoData(1, String(name) + u"!");
  }
  m->FirstRow();
  m->NextRow();
  // Names of columns are found without regard to case; an unknown name raises an assertion.
  EXPECT_EQ(m->GetStrData(u"NAME"), u"two");
  m->NextRow();
  m->NextRow();  // past the last row but inside the block: an empty row
  EXPECT_EQ(m->GetStrData(0), u"");
  EXPECT_THROW(m->GetIntData(u"Missing"), EAssertionFailed);
  // Drops the rows but keeps the columns, so a new row can be added at once.
  m->ClearRowsData();
  EXPECT_EQ(m->RowCount(), 0);
  m->NewRow();
  EXPECT_EQ(m->GetMemoData(1), u"");  // a reused row starts empty
  EXPECT_THROW(m->GuessRowsCount(10), EAssertionFailed);  // only an empty buffer
}

TEST(MultiRowsBuffer, AssignmentCopiesBlocks) {
  auto m = NewBuffer<TZtMultiRowsBuffer>();
  AddColumn(m.get(), u"S", dtString, 4);
  AddColumn(m.get(), u"B", dtVarBytes);
  for (Integer i = 0; i < 3; ++i) {
    m->NewRow();
    m->SetStrData(0, IntToStr(i));
    // The temporary bytes are gone after this statement, so the setter has to keep a copy. Row i
    // gets i + 1 bytes of the value i, which makes each row distinct in both length and content.
    m->SetBlobData(1, TBytes(size_t(i + 1), Byte(i)).data(), i + 1);
  }
  auto copy = NewBuffer<TZtMultiRowsBuffer>();
  copy->AssignFrom(m.get());
  ASSERT_EQ(copy->RowCount(), 3);
  const void* mine = nullptr;
  const void* theirs = nullptr;
  for (Integer i = 0; i < 3; ++i) {
    // Each buffer has its own current row, so both are walked from the start to the same row.
    copy->FirstRow();
    for (Integer k = 0; k < i; ++k) copy->NextRow();
    m->FirstRow();
    for (Integer k = 0; k < i; ++k) m->NextRow();
    EXPECT_EQ(copy->GetStrData(0), IntToStr(i));
    EXPECT_EQ(copy->GetBlobData(1), TBytes(size_t(i + 1), Byte(i)));
    copy->GetBlobData(1, mine);
    m->GetBlobData(1, theirs);
    // Equal bytes at different addresses: each buffer has its own block, so changing or freeing
    // one leaves the other intact.
    EXPECT_NE(mine, theirs);
  }
  // A one-row buffer into the current row.
  auto row = NewBuffer();
  row->AssignFrom(m.get());  // the source's current row (the third)
  EXPECT_EQ(row->GetStrData(0), u"2");
  row->SetStrData(0, u"new");
  copy->FirstRow();
  // With a single row as the source only the current row is filled, here the first, which held "0"
  // and one byte before.
  copy->AssignFrom(row.get());
  EXPECT_EQ(copy->GetStrData(0), u"new");
  // Round brackets: three bytes of the value 2, taken from the third row.
  EXPECT_EQ(copy->GetBlobData(1), TBytes(3, 2));

  auto batch = NewBuffer<TZtBatchRowsBuffer>();
  EXPECT_THROW(batch->AssignFrom(m.get()), EAssertionFailed);
  // Strings out of line in one and in line in the other: no raw copy.
  AddColumn(batch.get(), u"S", dtString, 4);
  batch->NewRow();
  // 21 characters go into a column with room for 4: a batch buffer keeps its strings outside the
  // record, where a plain buffer would raise.
  batch->SetStrData(0, u"long text out of line");
  auto plain = NewBuffer();
  EXPECT_THROW(plain->AssignFrom(batch.get()), EAssertionFailed);
}

TEST(BatchRowsBuffer, BuiltFromParameters) {
  std::unique_ptr<TZtParameters> p(NewObject<TZtParameters>());
  p->NewFromDataType(dtString, u"Name")->SetAsString(u"pq");
  p->NewFromDataType(dtBoolean, u"Active")->SetAsBoolean(true);
  p->NewFromDataType(dtDate, u"Day")->SetAsDateTime(45292);
  auto b = NewBuffer<TZtBatchRowsBuffer>();
  // The first call also builds the columns from the parameters. The boolean becomes a string
  // column, read back as "A" below, and the date becomes a float column.
  b->NewRowFromParameters(p.get());
  const TZtRowBufferStructure* s = b->Structure();
  EXPECT_EQ(s->Field(0).fDataType, dtString);
  EXPECT_EQ(s->Field(0).fBufferSize, 13);
  EXPECT_EQ(s->Field(1).fDataType, dtString);
  EXPECT_EQ(s->Field(1).fBufferSize, 29);
  EXPECT_EQ(s->Field(2).fDataType, dtFloat);
  EXPECT_EQ(s->Field(2).fBufferSize, 9);
  const String longText = u"pqrs: a text far longer than the column's nominal room";
  // The columns were sized from "pq", yet the longer text is stored whole in the next row.
  p->GetParam(0)->SetAsString(longText);
  b->NewRowFromParameters(p.get());
  EXPECT_EQ(b->GetStrData(0), longText);
  EXPECT_EQ(b->GetStrData(1), u"A");
  EXPECT_EQ(b->GetFloatData(2), 45292.0);
  // MaxStrSize is brought up to date only on request. It counts bytes, two per character, and
  // stays 0 for a column that is not a string.
  b->UpdateMaxStrSize();
  EXPECT_EQ(b->Structure()->Field(0).MaxStrSize, Integer(2 * longText.size()));
  EXPECT_EQ(b->Structure()->Field(2).MaxStrSize, 0);
  b->SetStrData(0, u"");
  EXPECT_EQ(b->GetStrData(0), u"");
  EXPECT_THROW(b->NetSave(nullptr), EAssertionFailed);

  std::unique_ptr<TZtParameters> other(NewObject<TZtParameters>());
  other->NewFromDataType(dtInteger, u"Name");
  EXPECT_THROW(b->FillFromParameters(other.get()), EAssertionFailed);  // type differs
  other->Clear();
  other->NewFromDataType(dtString, u"Other");
  EXPECT_THROW(b->FillFromParameters(other.get()), EAssertionFailed);  // name differs
}

TEST(BatchRowsBuffer, MaxStrSizeOverRows) {
  std::unique_ptr<TZtParameters> p(NewObject<TZtParameters>());
  TZtParameter* s = p->NewFromDataType(dtString, u"S");
  auto b = NewBuffer<TZtBatchRowsBuffer>();
  s->SetAsString(u"pq");
  b->NewRowFromParameters(p.get());
  s->SetAsString(u"pqrs");
  b->NewRowFromParameters(p.get());
  b->UpdateMaxStrSize();
  // The longest text over all rows counts: "pqrs" gives 2 * 4 = 8 bytes, where "pq" alone would
  // give 4.
  EXPECT_EQ(b->Structure()->Field(0).MaxStrSize, 8);
}

}  // namespace
