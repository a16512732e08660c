// The stream forms of typed parameters: the plain form (the settings blob),
// the rows form and the super stream, byte for byte, and what bad input
// does to the reader.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <random>

#include "base/lib/Core/uParams.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iZRLStrings.h"
#include "TestSupport.h"

namespace {

using namespace zt;

using Params = std::unique_ptr<TZtParameters>;
// The unique_ptr owns the list, so a load that throws in the middle of a test still frees it.
Params NewStreamList() { return Params(NewObject<TZtParameters>()); }

// Joins the pieces in the order given, so a reference blob can be laid out field by field below.
TBytes Cat(std::initializer_list<TBytes> parts) {
  TBytes all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Takes the characters without the closing zero, because the streamed texts carry their length in
// front instead.
TBytes Ascii(const char* text) { return TBytes(text, text + std::strlen(text)); }

// Writes through SaveToSuperStream, so the first byte of the result tells which form was chosen: 1
// for rows, 0 for plain.
TBytes SuperBytes(TZtParameters& list) {
  TZRLMemoryStream s;
  list.SaveToSuperStream(&s);
  return s.ToBytes();
}

// The reference settings list: 69 bytes.
Params SettingsExample() {
  // The values are picked so that both fit the shortest encodings: a short ASCII text (tag 06, one
  // length byte) and a number that fits one signed byte (tag 02).
  Params list = NewStreamList();
  list->NewFromDataType(dtString, u"ExportFileExt")->SetAsString(u"CDF");
  list->NewFromDataType(dtInteger, u"SupportNonVisualExecution")->SetAsInteger(11);
  return list;
}
// Each object is a class ID, a name, a kind byte, a member count and then its value, if its class
// has one. The first line is the unnamed list: ID 02 01, empty name 12 with a zero length, kind
// 00, two members. The next is a string of class 2: name length 0D (13), kind 00, no members,
// value 06 03 "CDF". The sizes add up as 10 + 25 + 34 = 69.
const TBytes kSettingsBytes = Cat({
    B({0x02, 0x01, 0x12, 0, 0, 0, 0, 0x00, 0x02, 0x02}),
    B({0x02, 0x02, 0x06, 0x0D}), Ascii("ExportFileExt"), B({0x00, 0x02, 0x00, 0x06, 0x03}), Ascii("CDF"),
    B({0x02, 0x04, 0x06, 0x19}), Ascii("SupportNonVisualExecution"), B({0x00, 0x02, 0x00, 0x02, 0x0B}),
});

// Two rows of ID and Name: 36 bytes as a super stream.
Params RowsExample() {
  // The second row's Name is empty on purpose: it shows that an empty text still takes its full
  // five bytes in a row.
  Params list = NewStreamList();
  for (Integer id : {1, 2}) {
    TZtParameter* row = list->NewFromDataType(dtList, u"");
    row->NewFromDataType(dtInteger, u"ID")->SetAsInteger(id);
    row->NewFromDataType(dtString, u"Name")->SetAsString(id == 1 ? u"A" : u"");
  }
  return list;
}
// Byte by byte: 01 picks the rows form, the next 01 begins the list, 02 02 is the field count.
// Each field then gives its class ID, name and one more byte, once for all rows. Every row is the
// marker 09 (True) followed by bare values, so row one is 02 01 and 06 01 'A'. The marker 08
// (False) ends the rows and 00 closes the list. The sizes are 4 + 7 + 9 + 6 + 8 + 2 = 36.
const TBytes kRowsBytes = Cat({
    B({0x01, 0x01, 0x02, 0x02}),
    B({0x02, 0x04, 0x06, 0x02}), Ascii("ID"), B({0x00}),
    B({0x02, 0x02, 0x06, 0x04}), Ascii("Name"), B({0x00}),
    B({0x09, 0x02, 0x01, 0x06, 0x01, 'A'}),
    B({0x09, 0x02, 0x02, 0x12, 0, 0, 0, 0}),
    B({0x08, 0x00}),
});

// What bad input may raise: the two read errors, the registry's and the
// class check's errors, an invalid cast. Anything else fails the test.
template <class F>
void ExpectCleanFailureOrSuccess(F&& f) {
  // Finishing without an exception passes too: changed bytes may still form a valid stream, for
  // example when only a character inside a text differs.
  try {
    f();
  } catch (const EReadError& e) {
    // SReadError stands for input that ends too early, SInvalidPropertyValue for bytes that are
    // present but not acceptable.
    EXPECT_TRUE(e.Message() == SReadError || e.Message() == SInvalidPropertyValue) << StringToUtf8(e.Message());
  } catch (const ZtError& e) {
    // 1750 is raised for a class that cannot be streamed, 1751 for a root whose class differs from
    // the object being loaded.
    EXPECT_TRUE(e.ErrorCode() == 1750 || e.ErrorCode() == 1751) << e.ErrorCode();
  } catch (const EInvalidCast&) {
  }
}

// Turns the outcome into a text, so a test can compare it with one expected message. A call that
// does not throw yields "(none)", which makes the comparison fail visibly. Exceptions of unrelated
// types pass through and fail the test.
template <class F>
String ReadErrorOf(F&& f) {
  try {
    f();
  } catch (const EReadError& e) {
    return e.Message();
  }
  return u"(none)";
}

// ---------------------------------------------------------------------------
// Reference blobs

TEST(ParamsStream, SettingsListIsTheReferenceBlob) {
  // Checks the hand-written constant itself first, so a slip in it is not mistaken for a change in
  // the writer.
  ASSERT_EQ(kSettingsBytes.size(), 69u);
  Params list = SettingsExample();
  EXPECT_EQ(list->SaveToBytes(), kSettingsBytes);

  Params back = NewStreamList();
  back->NewFromDataType(dtString, u"stale");  // replaced by the load
  back->LoadFromBytes(kSettingsBytes);
  EXPECT_EQ(back->Count(), 2);
  // The name is given in lower case although the stream holds "ExportFileExt": the lookup ignores
  // case.
  EXPECT_EQ(back->ParamAsString(u"exportfileext", u""), u"CDF");
  EXPECT_EQ(back->ParamByName(u"SupportNonVisualExecution")->DataType(), dtInteger);
  EXPECT_EQ(back->ParamAsInteger(u"SupportNonVisualExecution", 0), 11);
  EXPECT_EQ(back->SaveToBytes(), kSettingsBytes);
  // Loading is a state for the time of the read only. It has to be cleared on the root and on the
  // members alike, hence the second check on a member.
  EXPECT_FALSE(back->State().Contains(Loading));
  EXPECT_FALSE(back->GetParam(1)->State().Contains(Loading));

  // as a plain super stream: a leading 0 (one row only / rows without members)
  EXPECT_EQ(SuperBytes(*list), Cat({B({0x00}), kSettingsBytes}));
}

TEST(ParamsStream, RowsSuperStreamIsTheReferenceBlob) {
  ASSERT_EQ(kRowsBytes.size(), 36u);
  Params list = RowsExample();
  EXPECT_EQ(SuperBytes(*list), kRowsBytes);

  Params back = NewStreamList();
  TZRLMemoryStream s(kRowsBytes);
  back->LoadFromSuperStream(&s);
  // The reader must consume the closing 08 00 as well; stopping after the last row would leave the
  // position at 34.
  EXPECT_EQ(s.Position(), 36);
  ASSERT_EQ(back->Count(), 2);
  // The rows have no name, so each one starts with a bare equals sign, and the empty Name of the
  // second row is shown with nothing after it.
  EXPECT_EQ(back->Text(), u"=(ID=1;Name=A;)=(ID=2;Name=;)");
  EXPECT_EQ(back->GetParam(1)->ClassName(), u"TZtParameters");
  EXPECT_EQ(SuperBytes(*back), kRowsBytes);
}

TEST(ParamsStream, EmptyListAndLongNames) {
  Params empty = NewStreamList();
  // An empty list is ten bytes. The empty name takes the UTF-16 tag 12 with a four-byte zero
  // length, not the short ASCII form.
  EXPECT_EQ(empty->SaveToBytes(), B({0x02, 0x01, 0x12, 0, 0, 0, 0, 0x00, 0x02, 0x00}));

  struct Case {
    const char* What;
    String Name;
    TBytes NameBytes;  // the name's tag and length
  };
  // The tag follows from the text. ASCII takes 06 with a one-byte length up to 255, and 0C with a
  // four-byte length from 256 on. Other texts take UTF-8 (14, length in bytes) when that is
  // shorter: "Číslo" is 7 bytes against 10 in UTF-16. Otherwise they take UTF-16 (12, length in
  // characters): "漢字" would be 6 bytes in UTF-8 but is 4 in UTF-16, so the length is 2.
  const Case cases[] = {
      {"255 ASCII characters", String(255, u'n'), B({0x06, 0xFF})},
      {"256 ASCII characters", String(256, u'n'), B({0x0C, 0x00, 0x01, 0x00, 0x00})},
      {"a diacritic", S("Číslo"), B({0x14, 0x07, 0, 0, 0})},
      {"not shorter in UTF-8", S("漢字"), B({0x12, 0x02, 0, 0, 0})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    Params list = NewStreamList();
    list->SetName(c.Name);
    const TBytes bytes = list->SaveToBytes();
    // The offset of 2 skips the list's class ID, 02 01, which stands before the name.
    EXPECT_TRUE(std::equal(c.NameBytes.begin(), c.NameBytes.end(), bytes.begin() + 2));
    Params back = NewStreamList();
    back->LoadFromBytes(bytes);
    EXPECT_EQ(back->Name(), c.Name);
  }
}

// One member of each streamable class: its class ID and value bytes.
TEST(ParamsStream, ValueEncodingsByClass) {
  // The first three groups of a GUID are stored low byte first, so this text gives the plain run 1
  // to 16 in the stream.
  const TGUID guid = TGUID::Parse("{04030201-0605-0807-090A-0B0C0D0E0F10}");
  // Value is what follows the member count. The class ID is kept apart because the name, kind and
  // count between the two are the same for all cases.
  struct Case {
    const char* What;
    TZtDataType Type;
    std::function<void(TZtParameter*)> Set;
    TBytes ClassID;
    TBytes Value;
  };
  // Integers take the smallest form that holds them: 5 is 02 05, -129 no longer fits a signed byte
  // and becomes 03 7F FF, 70000 needs tag 04, and 2^31 needs the eight bytes of tag 13. Class IDs
  // follow the same rule, so F01E, being above 32767, takes four bytes. Floats are tag 05 and an
  // 80-bit number, low byte first. Currency and dates are eight bytes with no tag; 12.34 is stored
  // as 123400, its value times 10000.
  const Case cases[] = {
      {"float 1.5", dtFloat, [](TZtParameter* p) { p->SetAsFloat(1.5); }, B({0x02, 0x05}),
       B({0x05, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x3F})},
      {"float -2", dtFloat, [](TZtParameter* p) { p->SetAsFloat(-2.0); }, B({0x02, 0x05}),
       B({0x05, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x00, 0xC0})},
      {"float 0.1", dtFloat, [](TZtParameter* p) { p->SetAsFloat(0.1); }, B({0x02, 0x05}),
       B({0x05, 0x00, 0xD0, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xFB, 0x3F})},
      {"currency 12.34", dtCurrency, [](TZtParameter* p) { p->SetAsCurrency(Currency::FromRaw(123400)); },
       B({0x02, 0x06}), B({0x08, 0xE2, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00})},
      {"date 1 January 2024", dtDateTime, [](TZtParameter* p) { p->SetAsDateTime(45292.0); },
       B({0x02, 0x07}), B({0, 0, 0, 0, 0x80, 0x1D, 0xE6, 0x40})},
      {"date class", dtDate, [](TZtParameter* p) { p->SetAsDateTime(45292.0); }, B({0x02, 0x44}),
       B({0, 0, 0, 0, 0x80, 0x1D, 0xE6, 0x40})},
      {"time class", dtTime, [](TZtParameter* p) { p->SetAsDateTime(0.5); }, B({0x02, 0x45}),
       B({0, 0, 0, 0, 0, 0, 0xE0, 0x3F})},
      {"int64 2^31", dtInt64, [](TZtParameter* p) { p->SetAsInt64(2147483648LL); },
       B({0x04, 0x1E, 0xF0, 0x00, 0x00}), B({0x13, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00})},
      {"int64 5", dtInt64, [](TZtParameter* p) { p->SetAsInt64(5); }, B({0x04, 0x1E, 0xF0, 0x00, 0x00}),
       B({0x02, 0x05})},
      {"integer -129", dtInteger, [](TZtParameter* p) { p->SetAsInteger(-129); }, B({0x02, 0x04}),
       B({0x03, 0x7F, 0xFF})},
      {"small integer", dtSmallint, [](TZtParameter* p) { p->SetAsInteger(70000); }, B({0x02, 0x43}),
       B({0x04, 0x70, 0x11, 0x01, 0x00})},
      {"word", dtWord, [](TZtParameter* p) { p->SetAsInteger(1); }, B({0x02, 0x42}), B({0x02, 0x01})},
      {"boolean true", dtBoolean, [](TZtParameter* p) { p->SetAsBoolean(true); }, B({0x02, 0x03}),
       B({0x09})},
      {"boolean false", dtBoolean, [](TZtParameter*) {}, B({0x02, 0x03}), B({0x08})},
      {"guid", dtGuid, [&](TZtParameter* p) { p->SetAsGuid(guid); }, B({0x02, 0x1A}),
       B({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16})},
      {"bytes empty", dtBytes, [](TZtParameter*) {}, B({0x02, 0x1C}), B({0x02, 0x00})},
      {"var bytes", dtVarBytes, [](TZtParameter* p) { p->SetAsBytes(TBytes{0xAB, 0xCD}); },
       B({0x02, 0x1D}), B({0x02, 0x02, 0xAB, 0xCD})},
      {"blob", dtBlob, [](TZtParameter* p) { p->SetAsBytes(TBytes{1}); }, B({0x02, 0x1D}),
       B({0x02, 0x01, 0x01})},
      {"graphic", dtGraphic, [](TZtParameter*) {}, B({0x02, 0x20}), B({0x02, 0x00})},
      {"typed binary", dtTypedBinary, [](TZtParameter*) {}, B({0x02, 0x21}), B({0x02, 0x00})},
      {"cursor", dtCursor, [](TZtParameter*) {}, B({0x02, 0x22}), B({0x02, 0x00})},
      {"memo Číslo", dtMemo, [](TZtParameter* p) { p->SetAsString(S("Číslo")); }, B({0x02, 0x1E}),
       B({0x14, 0x07, 0, 0, 0, 0xC4, 0x8C, 0xC3, 0xAD, 0x73, 0x6C, 0x6F})},
      {"formatted memo", dtFmtMemo, [](TZtParameter* p) { p->SetAsString(u""); }, B({0x02, 0x1F}),
       B({0x12, 0, 0, 0, 0})},
      {"string of 256", dtString, [](TZtParameter* p) { p->SetAsString(String(256, u'x')); },
       B({0x02, 0x02}), Cat({B({0x0C, 0x00, 0x01, 0x00, 0x00}), TBytes(256, 'x')})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    // Created by data type, not by class, so the table also fixes which class each type leads to:
    // dtVarBytes and dtBlob, for instance, both stream as ID 1D.
    std::unique_ptr<TZtParameter> p(TZtParameter::CreateFromDataType(c.Type, u"v"));
    c.Set(p.get());
    // The middle part is common to all cases: the name "v" as 06 01 'v', kind 00 and a member
    // count of zero.
    const TBytes expected = Cat({c.ClassID, B({0x06, 0x01, 'v', 0x00, 0x02, 0x00}), c.Value});
    EXPECT_EQ(p->SaveToBytes(), expected);
    // The target must be made from the same type, because a root of another class is refused with
    // error 1751.
    std::unique_ptr<TZtParameter> back(TZtParameter::CreateFromDataType(c.Type, u""));
    back->LoadFromBytes(expected);
    // Comparing the objects as well as the bytes shows that the value was really read, not just
    // that the second save is stable.
    EXPECT_TRUE(back->IsSame(p.get(), ckBasic));
    EXPECT_EQ(back->SaveToBytes(), expected);
  }
  // the plain parameter class and the byte-array base class
  std::unique_ptr<TZtParameter> plain(TZtParameter::CreateParam(TZtParameter::StaticClass(), u""));
  // This class has no value of its own, so its stream ends right after the member count. Its ID,
  // F01D, is again too large for the two-byte form.
  EXPECT_EQ(plain->SaveToBytes(), B({0x04, 0x1D, 0xF0, 0, 0, 0x12, 0, 0, 0, 0, 0x00, 0x02, 0x00}));
  auto raw = std::unique_ptr<TZtRawParameter>(TZtParameter::CreateParam<TZtRawParameter>(u""));
  // The value is a byte count written as an integer, 02 01, followed by the raw byte 07.
  raw->SetAsBytes(TBytes{7});
  EXPECT_EQ(raw->SaveToBytes(), B({0x02, 0x1B, 0x12, 0, 0, 0, 0, 0x00, 0x02, 0x00, 0x02, 0x01, 0x07}));
}

TEST(ParamsStream, NestedTreeWithKindsAndCaptionsRoundTrips) {
  Params list = NewStreamList();
  list->SetName(u"root");
  list->SetKind(pkResult);
  // A string that has both a value and members of its own, so the reader must keep the two apart.
  TZtParameter* s = list->NewFromDataType(dtString, S("IBAN=Číslo účtu"));
  s->SetKind(pkInputOutput);
  s->SetAsString(u"SK3112000000198742637541");
  TZtParameter* sub = s->NewFromDataType(dtList, u"sub");
  sub->NewFromDataType(dtCurrency, u"amount")->SetAsString(u"1,5");
  sub->NewFromDataType(dtGuid, u"id")->SetAsGuid(TGUID::Parse("{01234567-89AB-CDEF-0123-456789ABCDEF}"));
  // Minus 2^40 does not fit 32 bits, which forces the eight-byte integer form inside a nested
  // tree.
  list->NewFromDataType(dtInt64, u"big")->SetAsInt64(-(1LL << 40));

  const TBytes bytes = list->SaveToBytes();
  Params back = NewStreamList();
  back->LoadFromBytes(bytes);
  // The two kinds of comparison are made separately, and the kinds of the root and of a member are
  // checked one by one after them, so a loss shows where it happened.
  EXPECT_TRUE(back->IsSame(list.get(), ckBasic));
  EXPECT_TRUE(back->IsSame(list.get(), ckStructure));
  EXPECT_EQ(back->Kind(), pkResult);
  EXPECT_EQ(back->GetParam(0)->Kind(), pkInputOutput);
  EXPECT_EQ(back->SaveToBytes(), bytes);

  // variant and file wrappers carry the same bytes
  const Variant v = list->SaveToVariant();
  // The variant must hold the plain form itself, with nothing put around it.
  EXPECT_EQ(VarToBytes(v), bytes);
  Params fromVariant = NewStreamList();
  fromVariant->LoadFromVariant(v);
  EXPECT_TRUE(fromVariant->IsSame(list.get(), ckBasic));
}

TEST(ParamsStream, ReadingStopsRightAfterTheRoot) {
  Params list = SettingsExample();
  TZRLMemoryStream s;
  list->SaveToStream(&s);
  // Foreign bytes after the root imitate a list embedded in a larger stream. The plain form has no
  // end marker, so the reader must find the end from the counts and lengths alone and leave these
  // four bytes for whoever reads next.
  s.WriteBuffer("more", 4);
  s.SetPosition(0);
  Params back = NewStreamList();
  back->LoadFromStream(&s);
  EXPECT_EQ(s.Position(), 69);

  // a string root cannot be read into a list
  TZtStringParameter str;
  Params target = NewStreamList();
  try {
    // The string's stream begins with class ID 2 where the list expects its own ID 1; the message
    // names both classes.
    target->LoadFromBytes(str.SaveToBytes());
    ADD_FAILURE();
  } catch (const ZtError& e) {
    EXPECT_EQ(e.ErrorCode(), 1751);
    EXPECT_EQ(e.Message(),
              S("Nesprávny dátový stream. Očakávaná trieda: TZtParameters, načítaná trieda: TZtStringParameter"));
  }

  // nothing happens with fewer than two bytes
  Params keep = SettingsExample();
  // Such input is not an error: the call returns and, unlike a real load, leaves the existing
  // members in place.
  keep->LoadFromBytes(B({0x02}));
  EXPECT_EQ(keep->Count(), 2);
  TZRLMemoryStream none;
  keep->LoadFromSuperStream(&none);
  EXPECT_EQ(keep->Count(), 2);
}

// A value that needs 64 bits cannot go into the 32 bits an integer
// parameter streams: the write fails instead of cutting it.
TEST(ParamsStream, FullInt64IntegerRefusesToStream) {
  Params list = NewStreamList();
  auto* p = static_cast<TZtIntegerParameter*>(list->NewFromDataType(dtInteger, u"N"));
  // 4294967297 is 2^32 + 1, so cutting it to 32 bits would silently store 1.
  p->SetAsFullInt64(4294967297LL);
  try {
    list->SaveToBytes();
    ADD_FAILURE();
  } catch (const ZtError& e) {
    EXPECT_EQ(e.ErrorCode(), 12200);
    EXPECT_EQ(e.Message(),
              S("Metóda TZtIntegerParameter.WriteDataOnly:\r\nDo parametra \"N\" nie je možné zapísať "
                "hodnotu typu \"Int64\", ktorá obsahuje väčšiu hodnotu, ako sa vojde do typu Integer "
                "(4294967297)."));
  }
  // The same parameter is used after the failed save: the refusal depends on the current value,
  // not on which setter was used, and the list can still be saved.
  p->SetAsFullInt64(-7);  // fits: streamed, and read back as a plain 32-bit value
  Params back = NewStreamList();
  back->LoadFromBytes(list->SaveToBytes());
  auto* q = static_cast<TZtIntegerParameter*>(back->GetParam(0));
  EXPECT_EQ(q->AsInteger(), -7);
  EXPECT_FALSE(q->IsFullInt64());
}

TEST(ParamsStream, UnstreamableMembersFailWith1750) {
  // Both types hold references to live things, which have no form as bytes.
  for (TZtDataType t : {dtObject, dtInterface}) {
    Params list = NewStreamList();
    list->NewFromDataType(dtString, u"first");
    list->NewFromDataType(t, u"ref");
    TZRLMemoryStream s;
    try {
      // The members are written straight into the stream and nothing is rolled back, so a caller
      // is left with partial output after a failure. The size checked below is the list's 10 bytes
      // plus the first member's 17: ID 2, name 7, kind 1, count 2 and an empty text of 5. The
      // refused member adds nothing, not even its ID.
      list->SaveToStream(&s);
      ADD_FAILURE();
    } catch (const ZtError& e) {
      EXPECT_EQ(e.ErrorCode(), 1750);
    }
    // the list and its first member are in the stream already
    EXPECT_EQ(s.Size(), 10 + 2 + 7 + 1 + 2 + 5);
  }
}

// ---------------------------------------------------------------------------
// Rows form

TEST(ParamsStream, RowsFormSplitsRunsWhereTheShapeChanges) {
  Params list = NewStreamList();
  // Appends one row with the given fields and returns it, so a value can be set in the same
  // statement.
  auto row = [&](std::initializer_list<std::pair<TZtDataType, const char16_t*>> fields) {
    TZtParameter* r = list->NewFromDataType(dtList, u"row");
    for (auto [type, name] : fields) r->NewFromDataType(type, name);
    return r;
  };
  row({{dtInteger, u"A"}, {dtString, u"B"}})->GetParam(0)->SetAsInteger(1);
  // Field names that differ only in case do not start a new run.
  row({{dtInteger, u"a"}, {dtString, u"b"}})->GetParam(0)->SetAsInteger(2);  // same run
  // A run shares one header, so every row in it must have the same fields; a different number of
  // them needs a new header.
  row({{dtInteger, u"A"}});                                                    // new run
  row({{dtInteger, u"A"}, {dtList, u"L"}});
  row({{dtInteger, u"A"}, {dtVarBytes, u"L"}});  // new run: L is another class
  row({{dtInteger, u"A"}, {dtList, u"L"}});      // (structure says dtList equals dtList)
  // a raw byte-array base class reports dtList too but carries value bytes
  TZtParameter* raw = list->NewFromDataType(dtList, u"row");
  raw->NewFromDataType(dtInteger, u"A");
  raw->New<TZtRawParameter>(u"L")->SetAsBytes(TBytes{1, 2, 3});

  TZRLMemoryStream s;
  // Called directly, because SaveToSuperStream would turn to the plain form here: the rows have
  // names and some fields have no value.
  list->SaveRowsToStream(&s);
  const TBytes bytes = s.ToBytes();
  Params back = NewStreamList();
  TZRLMemoryStream in(bytes);
  back->LoadRowsFromStream(&in);
  ASSERT_EQ(back->Count(), 7);
  // The second row was saved with "a" but comes back with "A", the spelling of the row that opened
  // the run.
  EXPECT_EQ(back->GetParam(1)->GetParam(0)->Name(), u"A");  // names come from the run's header
  EXPECT_EQ(back->GetParam(1)->GetParam(0)->AsInteger(), 2);
  EXPECT_EQ(back->GetParam(2)->Count(), 1);
  EXPECT_EQ(back->GetParam(4)->GetParam(1)->DataType(), dtVarBytes);
  // The raw field keeps its three bytes only if it gets a run of its own; under the header of the
  // dtList rows before it, no value would be expected there.
  EXPECT_EQ(back->GetParam(6)->GetParam(1)->GetAsBytes(), (TBytes{1, 2, 3}));
  TZRLMemoryStream again;
  back->SaveRowsToStream(&again);
  // The bytes match although a name changed its case, since the header already held the first
  // row's spelling.
  EXPECT_EQ(again.ToBytes(), bytes);
}

// The super stream picks the rows form only where that form keeps
// everything: each row below holds something the rows form has no room for
// (or that its reader would not pay for), so the plain form is written and
// the list comes back exactly.
TEST(ParamsStream, SuperStreamNeverLosesWhatTheRowsFormCannotHold) {
  // The baseline goes to the rows form, so in each case below the change alone decides the form.
  auto twoRows = [] {
    Params list = NewStreamList();
    for (Integer id : {1, 2}) {
      TZtParameter* row = list->NewFromDataType(dtList, u"");
      row->NewFromDataType(dtInteger, u"ID")->SetAsInteger(id);
    }
    return list;
  };
  // Change alters the baseline list; Form is the first byte then expected in the super stream.
  struct Case {
    const char* What;
    std::function<void(TZtParameters&)> Change;
    Byte Form;
  };
  const Case cases[] = {
      {"plain rows", [](TZtParameters&) {}, 1},
      {"a row with a name", [](TZtParameters& l) { l.GetParam(1)->SetName(u"druhý"); }, 0},
      {"a row with a kind", [](TZtParameters& l) { l.GetParam(0)->SetKind(pkInput); }, 0},
      {"a row of another class, with a value",
       [](TZtParameters& l) {
         // The rows form has values for a row's fields but no place for a value of the row itself,
         // or for its class.
         TZtParameter* row = l.NewFromDataType(dtString, u"");
         row->SetAsString(u"hodnota riadku");
         row->NewFromDataType(dtInteger, u"ID")->SetAsInteger(3);
       },
       0},
      {"a field with members",
       [](TZtParameters& l) { l.GetParam(1)->GetParam(0)->NewFromDataType(dtString, u"pod")->SetAsString(u"x"); },
       0},
      {"the list's own name", [](TZtParameters& l) { l.SetName(u"zoznam"); }, 0},
      {"the list's own kind", [](TZtParameters& l) { l.SetKind(pkResult); }, 0},
      {"a field without a value of its own",
       [](TZtParameters& l) {
         // The field is added to both rows, so they keep one shape and only the missing value can
         // cause the switch to the plain form.
         for (Integer r = 0; r < 2; ++r) l.GetParam(r)->NewFromDataType(dtList, u"L");
       },
       0},
      {"a field name of 128 characters",
       [](TZtParameters& l) {
         // Together with the next case this pins the limit: 127 characters still go into rows, 128
         // do not. The boolean has a one-byte value, so the name's length is the only difference.
         for (Integer r = 0; r < 2; ++r) l.GetParam(r)->NewFromDataType(dtBoolean, String(128, u'n'));
       },
       0},
      {"a field name of 127 characters",
       [](TZtParameters& l) {
         for (Integer r = 0; r < 2; ++r) l.GetParam(r)->NewFromDataType(dtBoolean, String(127, u'n'));
       },
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    Params list = twoRows();
    c.Change(*list);
    const TBytes bytes = SuperBytes(*list);
    EXPECT_EQ(bytes[0], c.Form);
    Params back = NewStreamList();
    TZRLMemoryStream s(bytes);
    back->LoadFromSuperStream(&s);
    // Compared in the plain form, because it holds the names, kinds and nested members. Comparing
    // two super streams could hide something that both had dropped.
    EXPECT_EQ(back->SaveToBytes(), list->SaveToBytes());  // nothing lost
  }
}

TEST(ParamsStream, SuperStreamChoosesItsForm) {
  struct Case {
    const char* What;
    Integer Rows;
    Integer FieldsInFirst;
    Byte Form;
  };
  const Case cases[] = {
      {"empty list", 0, 0, 0},
      {"one row", 1, 2, 0},
      {"first row without members", 3, 0, 0},
      {"two rows with fields", 2, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    Params list = NewStreamList();
    for (Integer r = 0; r < c.Rows; ++r) {
      TZtParameter* row = list->NewFromDataType(dtList, u"");
      // FieldsInFirst applies to the first row only, the others get one field each. So "first row
      // without members" shows that an empty first row alone is enough for the plain form.
      for (Integer f = 0; f < (r == 0 ? c.FieldsInFirst : 1); ++f) row->NewFromDataType(dtInteger, u"f");
    }
    const TBytes bytes = SuperBytes(*list);
    EXPECT_EQ(bytes[0], c.Form);
    Params back = NewStreamList();
    TZRLMemoryStream s(bytes);
    back->LoadFromSuperStream(&s);
    EXPECT_EQ(back->Count(), c.Rows);
  }
  Params list = NewStreamList();
  // The leading byte must be 0 or 1; with 7 the reader refuses the stream instead of guessing a
  // form.
  TZRLMemoryStream bad(B({0x07, 0x02, 0x01}));
  EXPECT_EQ(ReadErrorOf([&] { list->LoadFromSuperStream(&bad); }), String(SInvalidPropertyValue));
}

// ---------------------------------------------------------------------------
// Bad input

// A richer blob: every streamable class, nesting, long and non-ASCII texts.
TBytes RichBlob() {
  // Used by the truncation and byte-flip tests, which reach only those reader paths whose
  // encodings are present in this blob. A new streamable type should be added to the list here.
  Params list = NewStreamList();
  list->SetName(u"settings");
  const TZtDataType types[] = {dtString, dtSmallint, dtInteger, dtWord, dtBoolean, dtFloat, dtCurrency,
                               dtDate, dtTime, dtDateTime, dtBytes, dtVarBytes, dtMemo, dtGraphic,
                               dtFmtMemo, dtTypedBinary, dtCursor, dtGuid, dtList, dtInt64};
  Integer i = 0;
  for (TZtDataType t : types) {
    TZtParameter* p = list->NewFromDataType(t, S("pole_č") + ZRLString::IntToStr(i++));
    // The counter has already been raised by the name above, so the kinds run 1, 2, 3, 4, 0 and
    // round again. These are the five valid values; a kind byte of 5 is refused.
    p->SetKind(TZtParamKind(i % 5));
    if (t == dtList) {
      // 300 characters are beyond the one-byte length and bring in the four-byte form.
      p->NewFromDataType(dtString, u"inner")->SetAsString(String(300, u'z'));
      p->NewFromDataType(dtList, u"deeper")->NewFromDataType(dtFloat, u"f")->SetAsFloat(-0.25);
    } else if (t == dtBytes || t == dtVarBytes) {
      p->SetAsBytes(TBytes{1, 2, 3, 250});
    } else if (t == dtDate || t == dtDateTime) {
      p->SetAsString(u"12.3.2024 12:00");  // a lone number is no date
    } else if (t != dtGuid) {
      // The GUID keeps its initial value, as "12" is no GUID text.
      p->SetAsString(u"12");
    }
  }
  return list->SaveToBytes();
}

// Load, and when that succeeds the tree must save, and what it saves must
// load into the same bytes again.
void LoadHostile(const TBytes& bytes) {
  // The same bytes go through all three readers, each with a fresh list, since input that one
  // reader refuses early may get further in another.
  ExpectCleanFailureOrSuccess([&] {
    Params list = NewStreamList();
    list->LoadFromBytes(bytes);
    const TBytes saved = list->SaveToBytes();
    Params again = NewStreamList();
    again->LoadFromBytes(saved);
    // The saved bytes are compared with a second save, not with the input: damaged input may load
    // and still be written differently, such as a small number that came in a longer form than the
    // writer picks.
    EXPECT_EQ(again->SaveToBytes(), saved);
  });
  ExpectCleanFailureOrSuccess([&] {
    Params list = NewStreamList();
    TZRLMemoryStream s(bytes);
    list->LoadFromSuperStream(&s);
  });
  ExpectCleanFailureOrSuccess([&] {
    Params list = NewStreamList();
    TZRLMemoryStream s(bytes);
    list->LoadRowsFromStream(&s);
  });
}

TEST(ParamsStream, TruncationAtEveryByteIsAReadError) {
  for (const TBytes& full : {kSettingsBytes, RichBlob()}) {
    // Starts at 2 because shorter input is ignored without an error, so ReadErrorOf would return
    // "(none)".
    for (size_t cut = 2; cut < full.size(); ++cut) {
      SCOPED_TRACE(cut);
      Params list = NewStreamList();
      // A cut stream is valid up to its end, so the error must be the one for missing data.
      // SInvalidPropertyValue here would mean the reader judged bytes it never had.
      EXPECT_EQ(ReadErrorOf([&] { list->LoadFromBytes(TBytes(full.begin(), full.begin() + Integer(cut))); }),
                String(SReadError));
    }
  }
  for (size_t cut = 2; cut < kRowsBytes.size(); ++cut) {
    SCOPED_TRACE(cut);
    Params list = NewStreamList();
    TZRLMemoryStream s(TBytes(kRowsBytes.begin(), kRowsBytes.begin() + Integer(cut)));
    EXPECT_EQ(ReadErrorOf([&] { list->LoadFromSuperStream(&s); }), String(SReadError));
  }
}

TEST(ParamsStream, RandomByteFlipsNeverCrash) {
  // The seed is fixed and the sequence of mt19937 is defined by the standard, so a failing round
  // comes up again on every run.
  std::mt19937 rng(2024);
  const TBytes samples[] = {kSettingsBytes, RichBlob(), kRowsBytes};
  for (const TBytes& sample : samples) {
    for (int round = 0; round < 3000; ++round) {
      TBytes bytes = sample;
      // One to four changes per round: few enough that much of the structure survives and the
      // damage reaches the deeper parts of the reader.
      const int flips = 1 + int(rng() % 4);
      for (int f = 0; f < flips; ++f) {
        const size_t at = rng() % bytes.size();
        // Half of the changes put in any byte, the other half turn a single bit, which more often
        // gives a nearly valid tag or count. A change may hit the same place twice or leave the
        // byte as it was; an intact stream simply loads.
        bytes[at] = (rng() % 2) ? Byte(rng()) : Byte(bytes[at] ^ (1u << (rng() % 8)));
      }
      LoadHostile(bytes);
    }
  }
}

TEST(ParamsStream, HostileCountsAndLengthsFailBeforeAllocating) {
  // Ends right before the member count, so each case can go on with its own count or with members.
  const TBytes head = B({0x02, 0x01, 0x12, 0, 0, 0, 0, 0x00});  // a list, empty name, kind
  struct Case {
    const char* What;
    TBytes Bytes;
    const char16_t* Message;
  };
  // Two rules are checked. A count or length larger than the remaining bytes is missing data,
  // SReadError, and must be noticed before memory is reserved for it. A negative count, a kind
  // outside its range or a wrong tag is SInvalidPropertyValue. With UTF-16, FFFFFFFF characters of
  // two bytes each make a length that no longer fits 32 bits.
  const Case cases[] = {
      {"member count 2^31-1", Cat({head, B({0x04, 0xFF, 0xFF, 0xFF, 0x7F})}), SReadError},
      {"negative member count", Cat({head, B({0x02, 0xFF})}), SInvalidPropertyValue},
      {"name claims 4 GiB", B({0x02, 0x01, 0x0C, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x02, 0x00}), SReadError},
      {"UTF-16 name claims 8 GiB", B({0x02, 0x01, 0x12, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x02, 0x00}),
       SReadError},
      {"byte array claims 2 GiB",
       Cat({head, B({0x02, 0x01, 0x02, 0x1C, 0x06, 0x00, 0x00, 0x02, 0x00, 0x04, 0xFF, 0xFF, 0xFF, 0x7F})}),
       SReadError},
      {"negative byte count", Cat({head, B({0x02, 0x01, 0x02, 0x1C, 0x06, 0x00, 0x00, 0x02, 0x00, 0x02, 0x80})}),
       SInvalidPropertyValue},
      {"kind byte 5", B({0x02, 0x01, 0x06, 0x00, 0x05, 0x02, 0x00}), SInvalidPropertyValue},
      {"value of the wrong tag", Cat({head, B({0x02, 0x01, 0x02, 0x03, 0x06, 0x00, 0x00, 0x02, 0x00, 0x02, 0x01})}),
       SInvalidPropertyValue},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    Params list = NewStreamList();
    EXPECT_EQ(ReadErrorOf([&] { list->LoadFromBytes(c.Bytes); }), String(c.Message));
  }
  // rows form: huge field counts, and rows of value-less fields repeated
  // beyond what the stream's bytes pay for
  struct RowsCase {
    const char* What;
    TBytes Bytes;
    const char16_t* Message;
  };
  // These streams start at the list begin, without the form byte, because they go to
  // LoadRowsFromStream directly. The count 256 is written as 04 00 01 00 00.
  TBytes manyEmptyRows = B({0x01, 0x04, 0x00, 0x01, 0x00, 0x00});  // 256 fields...
  for (int f = 0; f < 256; ++f) manyEmptyRows.insert(manyEmptyRows.end(), {0x02, 0x01, 0x06, 0x00, 0x00});
  // One byte per row would make 256 objects: 4000 rows are over a million objects from a stream of
  // 5288 bytes.
  manyEmptyRows.insert(manyEmptyRows.end(), 4000, 0x09);  // ...of plain lists, 4000 rows
  manyEmptyRows.insert(manyEmptyRows.end(), {0x08, 0x00});
  // The negative count is 02 FE, which is -2. In the marker case the header is complete with zero
  // fields, and the 02 stands where only 08 or 09 may come.
  const RowsCase rows[] = {
      {"field count 2^31-1", B({0x01, 0x04, 0xFF, 0xFF, 0xFF, 0x7F, 0x08, 0x00}), SReadError},
      {"negative field count", B({0x01, 0x02, 0xFE, 0x08, 0x00}), SInvalidPropertyValue},
      {"missing list begin", B({0x02, 0x00, 0x08, 0x00}), SInvalidPropertyValue},
      {"row marker of the wrong tag", B({0x01, 0x02, 0x00, 0x02, 0x00}), SInvalidPropertyValue},
      {"rows of empty lists", manyEmptyRows, SInvalidPropertyValue},
  };
  for (const auto& c : rows) {
    SCOPED_TRACE(c.What);
    Params list = NewStreamList();
    TZRLMemoryStream s(c.Bytes);
    EXPECT_EQ(ReadErrorOf([&] { list->LoadRowsFromStream(&s); }), String(c.Message));
  }
}

// Objects made by the rows reader are paid for by the stream's bytes: a
// field without a value costs as much as one with a 1-byte value, so ten
// value-less fields repeated by one byte per row soon exhaust the budget,
// and the half-read list is not kept.
TEST(ParamsStream, RowsReaderBoundsObjectsByTheBytesPresent) {
  // Builds a header of list fields, all named "f", followed by rows that are nothing but their
  // marker. The count is written as one signed byte, so fields must not exceed 127.
  auto valueLessRows = [](Integer fields, Integer rowCount) {
    TBytes bytes = B({0x01, 0x02, Byte(fields)});
    for (Integer f = 0; f < fields; ++f) bytes.insert(bytes.end(), {0x02, 0x01, 0x06, 0x01, 'f', 0x00});
    bytes.insert(bytes.end(), size_t(rowCount), 0x09);
    bytes.insert(bytes.end(), {0x08, 0x00});
    return bytes;
  };
  {
    Params list = NewStreamList();
    list->NewFromDataType(dtString, u"stale");
    // 165 bytes that ask for 1000 field objects.
    TZRLMemoryStream s(valueLessRows(10, 100));
    EXPECT_EQ(ReadErrorOf([&] { list->LoadRowsFromStream(&s); }), String(SInvalidPropertyValue));
    EXPECT_EQ(list->Count(), 0);  // neither the old members nor the rows read
  }
  {
    Params list = NewStreamList();  // a few such rows are paid by the header's bytes
    // 68 bytes for 30 field objects: small lists of this kind must still load, so the limit may
    // not simply forbid fields without a value.
    TZRLMemoryStream s(valueLessRows(10, 3));
    list->LoadRowsFromStream(&s);
    EXPECT_EQ(list->Count(), 3);
  }
  // A long name copied into every row costs by its length.
  TBytes longName = B({0x01, 0x02, 0x01, 0x02, 0x03, 0x0C, 0x00, 0x04, 0x00, 0x00});
  // The header claims this length as 00 04 00 00, which is 1024, so the two numbers must be
  // changed together.
  longName.insert(longName.end(), 1024, 'n');
  longName.push_back(0x00);
  // The first 09 is the row marker, the second the field's value. Each row costs two bytes but
  // copies a name of 1024 characters, 204800 in all.
  for (int r = 0; r < 200; ++r) longName.insert(longName.end(), {0x09, 0x09});  // Boolean True rows
  longName.insert(longName.end(), {0x08, 0x00});
  Params list = NewStreamList();
  TZRLMemoryStream s(longName);
  EXPECT_EQ(ReadErrorOf([&] { list->LoadRowsFromStream(&s); }), String(SInvalidPropertyValue));
  EXPECT_EQ(list->Count(), 0);

  // Honest rows of one-byte values read back however many there are.
  Params many = NewStreamList();
  // 40000 fields at one byte each, the cheapest value there is. If the reader's budget were
  // tighter than this, lists written by the program itself could not be read back.
  for (Integer r = 0; r < 2000; ++r) {
    TZtParameter* row = many->NewFromDataType(dtList, u"");
    for (Integer f = 0; f < 20; ++f) row->NewFromDataType(dtBoolean, u"b")->SetAsBoolean(f % 2 == 0);
  }
  const TBytes bytes = SuperBytes(*many);
  // Without the rows form the load below would not touch the budget at all, so the test stops here
  // if the plain form was written.
  ASSERT_EQ(bytes[0], 1);
  Params back = NewStreamList();
  TZRLMemoryStream in(bytes);
  back->LoadFromSuperStream(&in);
  EXPECT_EQ(back->Count(), 2000);
  EXPECT_EQ(SuperBytes(*back), bytes);
}

TEST(ParamsStream, NestingDeeperThan64IsRefused) {
  auto nested = [](Integer depth) {
    // depth lists, each the only member of the one before
    TBytes bytes;
    // Each level is the ten bytes of an unnamed list. Only the member count differs: 1 for all but
    // the innermost, which has 0.
    for (Integer i = 0; i < depth; ++i)
      bytes.insert(bytes.end(), {0x02, 0x01, 0x12, 0, 0, 0, 0, 0x00, 0x02, Byte(i + 1 < depth ? 1 : 0)});
    return bytes;
  };
  Params ok = NewStreamList();
  ok->LoadFromBytes(nested(64));
  // Counting starts at 1 because the root is itself a level, the same way the limit counts.
  Integer depth = 1;
  for (TZtParameter* p = ok.get(); p->Count() == 1; p = p->GetParam(0)) ++depth;
  EXPECT_EQ(depth, 64);
  Params refused = NewStreamList();
  EXPECT_EQ(ReadErrorOf([&] { refused->LoadFromBytes(nested(65)); }), String(SInvalidPropertyValue));
  // A megabyte of nested lists: the refusal must come from the depth limit, long before the
  // recursion could use up the stack.
  EXPECT_EQ(ReadErrorOf([&] { refused->LoadFromBytes(nested(100000)); }), String(SInvalidPropertyValue));

  // The writer keeps to the same limit: what it writes, the reader reads.
  auto deep = [](Integer depth) {
    Params root = NewStreamList();
    TZtParameter* p = root.get();
    // Starts at 1 since the root already is the first level, so deep(n) and nested(n) describe the
    // same tree.
    for (Integer i = 1; i < depth; ++i) p = p->NewFromDataType(dtList, u"");
    return root;
  };
  // Links the two helpers: the hand-made bytes are exactly what the writer gives at the limit.
  EXPECT_EQ(deep(64)->SaveToBytes(), nested(64));
  try {
    deep(65)->SaveToBytes();
    ADD_FAILURE() << "a tree of 65 levels was written";
  } catch (const EWriteError& e) {
    // The writer uses the reader's message text but its own exception type.
    EXPECT_EQ(e.Message(), SInvalidPropertyValue);
  }
}

// A member's class is checked as soon as its ID is read: an object of a
// registered class that is not a parameter is never made.
class TNotAParameter : public TZtHierarchicalPersistent {
  ZT_PERSISTENT_CLASS(TNotAParameter, TZtHierarchicalPersistent)
  TNotAParameter() { ++Made; }
  // Counts the constructed objects, so the test can tell a refusal before creation from one that
  // comes after it.
  static inline int Made = 0;
};

TEST(ParamsStream, MembersOfOtherClassesAreRefusedBeforeTheyAreMade) {
  // A function-local static runs its initializer once per process, so the class is not registered
  // again when the test is repeated.
  static const bool registered = [] {
    ZtDeclarePersistentClass(4242, TNotAParameter::StaticClass());
    return true;
  }();
  ASSERT_TRUE(registered);
  // The member's ID 4242 is 1092 in hex, written as 03 92 10, low byte first. The rest of the
  // member is well formed, so its class is the only reason to refuse it.
  const TBytes bytes = B({0x02, 0x01, 0x12, 0, 0, 0, 0, 0x00, 0x02, 0x01,  // a list of one member
                          0x03, 0x92, 0x10, 0x06, 0x00, 0x00, 0x02, 0x00});  // of class 4242
  // Set to zero right before the load, so that only objects made by the load are counted.
  TNotAParameter::Made = 0;
  Params list = NewStreamList();
  EXPECT_THROW(list->LoadFromBytes(bytes), EInvalidCast);
  EXPECT_EQ(TNotAParameter::Made, 0);
}

// Saving writes a new file and renames it over the target: a save that
// fails leaves the old file whole, and the file keeps its mode.
TEST(ParamsStream, SaveToFileReplacesTheTargetOnlyWhenComplete) {
  // The process ID keeps runs that go on at the same time out of each other's folder.
  const std::string dir = "/tmp/plavex_params_dir_" + std::to_string(::getpid());
  ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
  const std::string path = dir + "/settings.bin";
  Params list = SettingsExample();
  list->SaveToFile(Utf8ToString(path));
  // A mode that a newly created file would not normally get, so the check at the end shows that it
  // was carried over to the replacement.
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);

  // An object parameter cannot be stored: the save fails half-way.
  Params bad = SettingsExample();
  // The object comes last, so both settings members have already been written when the save fails.
  // Writing directly into the target would have damaged it by then.
  bad->NewFromDataType(dtObject, u"objekt");
  EXPECT_THROW(bad->SaveToFile(Utf8ToString(path)), ZtError);
  Params back = NewStreamList();
  back->LoadFromFile(Utf8ToString(path));
  EXPECT_EQ(back->SaveToBytes(), kSettingsBytes);

  list->NewFromDataType(dtString, u"nové")->SetAsString(u"áno");
  list->SaveToFile(Utf8ToString(path));
  // The same list is loaded a second time; the load replaces its members, so nothing needs to be
  // cleared first.
  back->LoadFromFile(Utf8ToString(path));
  EXPECT_EQ(back->SaveToBytes(), list->SaveToBytes());
  struct stat st{};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also holds.
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  // Nothing but the file is left in the folder; a missing folder is the
  // platform's create error.
  EXPECT_EQ(std::system(("test $(ls -A '" + dir + "' | wc -l) -eq 1").c_str()), 0);
  EXPECT_THROW(list->SaveToFile(Utf8ToString(dir + "/missing/x.bin")), EFCreateError);
  std::system(("rm -rf '" + dir + "'").c_str());
}

TEST(ParamsStream, FilesHoldExactlyThePlainForm) {
  Params list = SettingsExample();
  const std::string path = "/tmp/plavex_params_" + std::to_string(::getpid()) + ".bin";
  list->SaveToFile(Utf8ToString(path));
  Params back = NewStreamList();
  back->LoadFromFile(Utf8ToString(path));
  EXPECT_EQ(back->SaveToBytes(), kSettingsBytes);
  // This stream takes the file's bytes as they are, without interpreting them. The load above
  // would not show whether the file holds anything besides the list, since reading stops right
  // after the root.
  TZtVariantStream raw;
  raw.LoadFromFile(Utf8ToString(path));
  EXPECT_EQ(raw.ToBytes(), kSettingsBytes);
  std::remove(path.c_str());
}

}  // namespace
