/*
 * Puts one value interface through its eight kinds, and the list that holds such values through
 * its ordering, duplicate and storage rules. Small builders make the inputs, and Describe turns a
 * value into kind plus datum, so two values can be compared without leaning on CompareWith, which
 * is itself under test. Values, lists and listeners are reference counted and held through IPtr. A
 * write to a value is announced to its listeners, and a sorted list relies on that same
 * announcement to move or drop a written member. Each test builds its own values, so the tests
 * need no order among themselves.
 */
#include "base/lib/Core/uValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "base/lib/Core/uXMLTree.h"
#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/RtlStringList.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iZRLBuffers.h"
#include "zt/zrl/iZRLGuids.h"
#include "TestSupport.h"

namespace {

using namespace zt;

// The braced literal in the conversion table spells this same GUID, so the two must be changed
// together.
const TGUID kValueGuid = TGUID::Parse("{6A3B0C61-2F0E-4D8C-9A4B-1E2D3C4B5A69}");


// A listener that records what it hears.
class TRecorder : public TZtWeakReferencedObject, public virtual IZtValueEventListener {
 public:
  using inherited = TZtWeakReferencedObject;
  // The inherited base supplies the weak references that AddListener demands; TPlainListener below
  // lacks them and is refused.
  ZT_INTERFACE_TABLE(inherited, IZtValueEventListener)
  void Receive(IZtValueEvent* event) override {
    ++Count;
    LastCode = event->Code();
    // Kept as an address to compare with, not as a counted reference.
    LastValue = event->Value().get();
    // Holding the events keeps them alive, so two events can be told apart by address; a freed
    // first event could otherwise lend its address to the second.
    Events.push_back(IPtr<IZtValueEvent>(event));
    // Runs last, so a callback that drops the value finds the event already recorded.
    if (OnReceive) OnReceive();
  }
  Integer Count = 0;
  Integer LastCode = 0;
  IZtValue* LastValue = nullptr;
  std::vector<IPtr<IZtValueEvent>> Events;
  std::function<void()> OnReceive;
};

// The returned pointer owns the recorder, while raw only gives the test access to its fields. Once
// the last owner lets go, raw dangles and must not be read.
IPtr<IZtValueEventListener> NewRecorder(TRecorder*& raw) {
  raw = NewObject<TRecorder>();
  return IPtr<IZtValueEventListener>(raw);
}

// A plain listener that offers no weak references.
class TPlainListener : public TInterfacedObject, public virtual IZtValueEventListener {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtValueEventListener)
  void Receive(IZtValueEvent*) override {}
};

// The kind is fixed by ZtNewValue before the write, since a write converts into the kind the value
// already has.
IPtr<IZtValue> Binary(TBytes bytes) {
  IPtr<IZtValue> v = ZtNewValue(valBinaryData);
  v->SetAsBytes(bytes);
  return v;
}

// ZtValueOf makes a String value from a text, so the TextData kind has to be asked for by name and
// filled afterwards.
IPtr<IZtValue> TextData(StringView text) {
  IPtr<IZtValue> v = ZtNewValue(valTextData);
  v->SetAsString(text);
  return v;
}

// The list holds the very values passed in, not copies, so a test can keep a pointer to a member
// and write to it later. A new list is unsorted, so the order given and any equal members stay.
IPtr<IZtValueList> ListOf(std::initializer_list<IPtr<IZtValue>> items) {
  IPtr<IZtValueList> list = ZtNewValueList();
  for (const auto& v : items) list->Add(v.get());
  return list;
}

IPtr<IZtValue> ListValue(std::initializer_list<IPtr<IZtValue>> items) {
  return ZtValueOf(ListOf(items).get());
}

// Reads through AsInteger, so a text member that is no number shows as 0.
std::vector<Integer> Ints(IZtValueList* list) {
  std::vector<Integer> r;
  for (Integer i = 0; i < list->Count(); ++i) r.push_back(list->GetItem(i)->AsInteger());
  return r;
}

// Kind and datum, recursively for lists.
std::string Describe(IZtValue* v) {
  // Binary data reads as an empty text and a list reads as the text of its first member, so
  // AsString alone would make different values look alike; both get a branch of their own. A list
  // value holding the integer 42 gives "List:[Integer:42;]".
  std::string s = U8(ZtValueTypeToStr(v->DataType())) + ":";
  switch (v->DataType()) {
    case valBinaryData:
      for (Byte b : v->AsBytes()) s += std::to_string(b) + ",";
      break;
    case valList: {
      IPtr<IZtValueList> list = v->AsList();
      s += "[";
      for (Integer i = 0; i < list->Count(); ++i) s += Describe(list->GetItem(i).get()) + ";";
      s += "]";
      break;
    }
    default:
      s += U8(v->AsString());
  }
  return s;
}

// One value of every kind, none holding its default.
std::vector<IPtr<IZtValue>> EveryKind() {
  // The objects are new on each call, so a test may reset or write them freely. The data is chosen
  // to be hard to carry: letters beyond ASCII, quotes and markup characters, a tab, the bytes 0x00
  // and 0xFF, and a list within a list. Since none is a default, a load that reads nothing shows
  // up as a difference.
  return {ZtValueOf(-123456),
          ZtValueOf(1234.5678),
          ZtValueOf(true),
          ZtValueOf(u"Šaty ľad \"q\" <a&b>"),
          ZtValueOf(kValueGuid),
          TextData(u"first\tsecond"),
          Binary({0x00, 0x01, 0x7F, 0xFF}),
          ListValue({ZtValueOf(42), ListValue({ZtValueOf(u"abc"), Binary({0xAB})})})};
}

// ---------------------------------------------------------------------------
// Conversions

TEST(Value, ReadsConvertByTheTable) {
  // Each row is one value read in all six ways. Floats are cut toward zero and clamped to the
  // Integer range: -2.9 reads as -2 and 1e12 as the maximum. Text is true only when it spells
  // "true" in either case, so "12" is the integer 12 yet false, and "2.5" is a float but the
  // integer 0. A list answers through its members, so [7, 9] reads as 7.
  struct Case {
    const char* name;
    IPtr<IZtValue> value;
    Integer asInteger;
    double asFloat;
    bool asBoolean;
    // Null stands for the packed text of kValueGuid, which is computed in the loop rather than
    // spelled out here.
    const char16_t* asString;
    TGUID asGuid;
    TBytes asBytes;
  } cases[] = {
      {"integer", ZtValueOf(-7), -7, -7.0, true, u"-7", TGUID(), {}},
      {"integer 0", ZtValueOf(0), 0, 0.0, false, u"0", TGUID(), {}},
      {"float toward zero", ZtValueOf(-2.9), -2, -2.9, true, u"-2.9", TGUID(), {}},
      {"float below 6 places", ZtValueOf(0.0000001), 0, 0.0000001, false, u"1E-7", TGUID(), {}},
      {"float beyond int", ZtValueOf(1e12), std::numeric_limits<Integer>::max(), 1e12, true,
       u"1000000000000", TGUID(), {}},
      {"boolean", ZtValueOf(true), 1, 1.0, true, u"True", TGUID(), {}},
      {"text number", ZtValueOf(u"12"), 12, 12.0, false, u"12", TGUID(), {}},
      {"text dot float", ZtValueOf(u"2.5"), 0, 2.5, false, u"2.5", TGUID(), {}},
      {"text abc", ZtValueOf(u"abc"), 0, 0.0, false, u"abc", TGUID(), {}},
      {"text TRUE", ZtValueOf(u"TRUE"), 0, 0.0, true, u"TRUE", TGUID(), {}},
      {"text 1 is not true", ZtValueOf(u"1"), 1, 1.0, false, u"1", TGUID(), {}},
      {"text packed guid", ZtValueOf(ZRLGuid::Pack(kValueGuid)), 0, 0.0, false,
       nullptr, kValueGuid, {}},
      {"text braced guid", ZtValueOf(u"{6A3B0C61-2F0E-4D8C-9A4B-1E2D3C4B5A69}"), 0, 0.0, false,
       u"{6A3B0C61-2F0E-4D8C-9A4B-1E2D3C4B5A69}", kValueGuid, {}},
      {"text of other length", ZtValueOf(u"ABC"), 0, 0.0, false, u"ABC", TGUID(), {}},
      {"guid", ZtValueOf(kValueGuid), 0, 0.0, true, nullptr, kValueGuid, {}},
      {"null guid", ZtValueOf(TGUID()), 0, 0.0, false, u"00000000000000000000000000", TGUID(), {}},
      {"binary", Binary({1, 2}), 0, 0.0, false, u"", TGUID(), {1, 2}},
      {"list 7, 9", ListValue({ZtValueOf(7), ZtValueOf(9)}), 7, 7.0, true, u"7", TGUID(), {}},
      {"empty list", ZtNewValue(valList), 0, 0.0, false, u"", TGUID(), {}},
      {"list of bytes", ListValue({Binary({5})}), 0, 0.0, false, u"", TGUID(), {5}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    IZtValue* v = c.value.get();
    EXPECT_EQ(v->AsInteger(), c.asInteger);
    EXPECT_DOUBLE_EQ(v->AsFloat(), c.asFloat);
    EXPECT_EQ(v->AsBoolean(), c.asBoolean);
    const String expectedText = c.asString ? String(c.asString) : ZRLGuid::Pack(kValueGuid);
    EXPECT_EQ(U8(v->AsString()), U8(expectedText));
    EXPECT_EQ(v->AsGUID(), c.asGuid);
    EXPECT_EQ(v->AsBytes(), c.asBytes);
  }
}

TEST(Value, AsListOfAScalarIsANewListOfOneMemberOfTheSameKind) {
  for (const auto& v : EveryKind()) {
    // A list value hands out the list it holds instead of making a new one, so neither the count
    // nor the identity check below applies to it.
    if (v->DataType() == valList) continue;
    SCOPED_TRACE(Describe(v.get()));
    IPtr<IZtValueList> list = v->AsList();
    ASSERT_EQ(list->Count(), 1);
    EXPECT_EQ(Describe(list->GetItem(0).get()), Describe(v.get()));
    // The first list is still held here, so the second cannot be given the same address by reuse.
    EXPECT_NE(list.get(), v->AsList().get());  // made on every read
    // If the member were the value itself, this reset would turn the value into its default and
    // the next check would fail.
    list->GetItem(0)->ResetToDefaultValue();
    EXPECT_FALSE(v->HasDefaultValue());  // the value is untouched
  }
}

TEST(Value, WritesConvertByTheTable) {
  // The text each kind holds after each write (binary as its byte count).
  auto after = [](TZtValueType kind, const std::function<void(IZtValue*)>& write) {
    // A fresh default value for every write, so that nothing left by an earlier one can pass for
    // its result.
    IPtr<IZtValue> v = ZtNewValue(kind);
    write(v.get());
    return kind == valBinaryData ? std::to_string(v->AsBytes().size()) : U8(v->AsString());
  };
  const std::string packed = U8(ZRLGuid::Pack(kValueGuid));
  // The packed form of the null GUID is 26 zeros, which is what a GUID value shows after a write
  // that carried no GUID.
  const std::string null = std::string(26, '0');
  struct Case {
    const char* name;
    std::function<void(IZtValue*)> write;
    // One column for each receiving kind, with text serving both String and TextData. Conversion
    // happens at the write, so what does not fit is lost: 2.9 leaves "2" in an integer value but
    // "2.9" in a text or a list.
    std::string integer, flt, boolean, text, guid, binary, list;
  } cases[] = {
      {"AsInteger 5", [](IZtValue* v) { v->SetAsInteger(5); }, "5", "5", "True", "5", null, "0", "5"},
      {"AsFloat 2.9", [](IZtValue* v) { v->SetAsFloat(2.9); }, "2", "2.9", "True", "2.9", null, "0", "2.9"},
      {"AsFloat -2.9", [](IZtValue* v) { v->SetAsFloat(-2.9); }, "-2", "-2.9", "True", "-2.9", null, "0",
       "-2.9"},
      {"AsFloat 1e-7", [](IZtValue* v) { v->SetAsFloat(1e-7); }, "0", "1E-7", "False", "1E-7", null, "0",
       "1E-7"},
      {"AsBoolean", [](IZtValue* v) { v->SetAsBoolean(true); }, "1", "1", "True", "True", null, "0", "True"},
      {"AsString 12", [](IZtValue* v) { v->SetAsString(u"12"); }, "12", "12", "False", "12", null, "0", "12"},
      {"AsString true", [](IZtValue* v) { v->SetAsString(u"true"); }, "0", "0", "True", "true", null, "0",
       "true"},
      {"AsGUID", [](IZtValue* v) { v->SetAsGUID(kValueGuid); }, "0", "0", "False", packed, packed, "0", packed},
      {"AsBytes", [](IZtValue* v) { v->SetAsBytes({1, 2, 3}); }, "0", "0", "False", "", null, "3", ""},
      {"AsList [7, 9]", [](IZtValue* v) { v->SetAsList(ListOf({ZtValueOf(7), ZtValueOf(9)}).get()); }, "7",
       "7", "True", "7", null, "0", "7"},
      {"AsList []", [](IZtValue* v) { v->SetAsList(ZtNewValueList().get()); }, "0", "0", "False", "", null,
       "0", ""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(after(valInteger, c.write), c.integer);
    EXPECT_EQ(after(valBoolean, c.write), c.boolean);
    EXPECT_EQ(after(valString, c.write), c.text);
    EXPECT_EQ(after(valTextData, c.write), c.text);
    EXPECT_EQ(after(valGUID, c.write), c.guid);
    EXPECT_EQ(after(valBinaryData, c.write), c.binary);
    EXPECT_EQ(after(valList, c.write), c.list);
    EXPECT_EQ(after(valFloat, c.write), c.flt);
  }
  // Floats outside the 32-bit range saturate; NaN gives 0.
  IPtr<IZtValue> i = ZtNewValue(valInteger);
  i->SetAsFloat(-1e300);
  EXPECT_EQ(i->AsInteger(), std::numeric_limits<Integer>::min());
  // The value holds the minimum from the line before, so reading 0 afterwards shows that NaN was
  // really written as 0 and not skipped.
  i->SetAsFloat(std::nan(""));
  EXPECT_EQ(i->AsInteger(), 0);
  // The same rule on the reading side, where the float keeps its NaN and converts only when asked
  // for an integer.
  EXPECT_EQ(ZtValueOf(std::nan(""))->AsInteger(), 0);
}

TEST(Value, ListWritesReplaceTheMembersByOneOfTheWrittenKind) {
  IPtr<IZtValue> v = ListValue({ZtValueOf(1), ZtValueOf(2)});
  // Taken before the writes, so that it shows whether they change the held list in place or swap
  // it for another.
  IPtr<IZtValueList> held = v->AsList();
  v->SetAsGUID(kValueGuid);
  ASSERT_EQ(held->Count(), 1);
  EXPECT_EQ(held->GetItem(0)->DataType(), valGUID);
  v->SetAsBytes({9});
  EXPECT_EQ(held->GetItem(0)->DataType(), valBinaryData);
  EXPECT_EQ(v->AsBytes(), TBytes{9});
  EXPECT_EQ(v->AsList().get(), held.get());  // the same list throughout

  // Writing a list holds that very list; nil empties the held one.
  IPtr<IZtValueList> other = ListOf({ZtValueOf(3)});
  v->SetAsList(other.get());
  EXPECT_EQ(v->AsList().get(), other.get());
  // The addition goes through the caller's pointer, yet the value sees its count go from 1 to 2,
  // so no copy lies between them. The nil write further down empties the caller's list for the
  // same reason.
  other->Add(4);
  EXPECT_EQ(v->AsList()->Count(), 2);
  v->SetAsList(nullptr);
  EXPECT_EQ(v->AsList().get(), other.get());
  EXPECT_EQ(other->Count(), 0);
}

TEST(Value, TextBeginningWithABraceMustBeAGuid) {
  // Text of another form, such as "ABC", quietly gives the null GUID. A leading brace commits the
  // text to being parsed, so a malformed one raises, both when read as a GUID and when written
  // into a GUID value.
  EXPECT_ANY_THROW(ZtValueOf(u"{not a guid}")->AsGUID());
  IPtr<IZtValue> g = ZtNewValue(valGUID);
  EXPECT_ANY_THROW(g->SetAsString(u"{bad"));
}

// ---------------------------------------------------------------------------
// Comparison, defaults, clones

TEST(Value, CompareWith) {
  // Only the sign of the result is compared, so the size of the number is left open.
  auto sign = [](Integer v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); };
  struct Case {
    const char* name;
    // The left value decides how the two are compared: integer 10 reads the text "10" as an
    // integer and finds it equal. A list compares by member count, so [1] against 99, read as a
    // list of one, gives 0. Unequal bytes give 1 whichever side they stand on, so for binary data
    // the result tells equality but no order.
    IPtr<IZtValue> a, b;
    int expected;
  } cases[] = {
      {"integers", ZtValueOf(3), ZtValueOf(10), -1},
      {"integer with text", ZtValueOf(10), ZtValueOf(u"10"), 0},
      {"floats at 6 places", ZtValueOf(0.0000001), ZtValueOf(0.0), 0},
      {"floats", ZtValueOf(1.5), ZtValueOf(1.25), 1},
      {"booleans", ZtValueOf(false), ZtValueOf(true), -1},
      {"texts", ZtValueOf(u"b"), ZtValueOf(u"a"), 1},
      {"texts by case", ZtValueOf(u"a"), ZtValueOf(u"a"), 0},
      {"guid with its packed text", ZtValueOf(kValueGuid), ZtValueOf(ZRLGuid::Pack(kValueGuid)), 0},
      {"equal bytes", Binary({1, 2}), Binary({1, 2}), 0},
      {"other bytes", Binary({1, 2}), Binary({1, 3}), 1},
      {"other bytes, reversed", Binary({1, 3}), Binary({1, 2}), 1},
      {"lists by count", ListValue({ZtValueOf(1)}), ListValue({ZtValueOf(5), ZtValueOf(6)}), -1},
      {"list with a scalar", ListValue({ZtValueOf(1)}), ZtValueOf(99), 0},
  };
  for (auto& c : cases) EXPECT_EQ(sign(c.a->CompareWith(c.b.get())), c.expected) << c.name;
  EXPECT_THROW(ZtValueOf(1)->CompareWith(nullptr), EAssertionFailed);
}

// A stream may hold any eight bytes as a float: infinities and NaN are read
// as Boolean and compared (as sorted lists do) like other numbers, and so
// are two floats whose difference is beyond the double range.
TEST(Value, FloatsBeyondTheFiniteReadAndCompare) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Puts the eight bytes of the double into the value exactly as they are, by the route a stored
  // file would take.
  auto loaded = [](double d) {
    TBytesStream stream;
    stream.WriteBuffer(&d, 8);
    // Loading starts at the current position, which the write has left at the end of the stream.
    stream.SetPosition(0);
    IPtr<IZtValue> v = ZtNewValue(valFloat);
    v->LoadFromStream(&stream);
    return v;
  };
  for (double d : {nan, inf, -inf, 1e308}) {
    SCOPED_TRACE(d);
    EXPECT_TRUE(loaded(d)->AsBoolean());
    // Two separately loaded values are compared. NaN has to equal NaN here, although the
    // language's own == says otherwise, because sorting needs one consistent order.
    EXPECT_EQ(loaded(d)->CompareWith(loaded(d).get()), 0);
  }
  auto sign = [](Integer v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); };
  // NaN ranks above the numbers, and the next line checks that swapping the sides swaps the sign.
  EXPECT_EQ(sign(loaded(nan)->CompareWith(ZtValueOf(1.0).get())), 1);
  EXPECT_EQ(sign(ZtValueOf(1.0)->CompareWith(loaded(nan).get())), -1);
  EXPECT_EQ(sign(loaded(-inf)->CompareWith(ZtValueOf(1.0).get())), -1);
  EXPECT_EQ(sign(loaded(inf)->CompareWith(loaded(1e308).get())), 1);
  // The difference of the two is 3.4e308, beyond the largest double of about 1.8e308, so a result
  // taken from the subtraction must cope with infinity.
  EXPECT_EQ(sign(loaded(1.7e308)->CompareWith(loaded(-1.7e308).get())), 1);
  IPtr<IZtValueList> list = ZtNewValueList();
  for (double d : {nan, 2.0, -inf, 1e308, -1.7e308}) list->Add(loaded(d).get());
  // The expected order is -inf, -1.7e308, 2, 1e308, NaN.
  list->SetSorted(true);
  ASSERT_EQ(list->Count(), 5);
  // isinf does not tell the sign, but -inf is the only infinity in this list.
  EXPECT_TRUE(std::isinf(list->GetItem(0)->AsFloat()));
  EXPECT_TRUE(std::isnan(list->GetItem(4)->AsFloat()));
}

TEST(Value, DefaultsAreRestoredWithoutTellingTheListeners) {
  TRecorder* raw;
  IPtr<IZtValueEventListener> recorder = NewRecorder(raw);
  for (const auto& v : EveryKind()) {
    SCOPED_TRACE(Describe(v.get()));
    EXPECT_FALSE(v->HasDefaultValue());
    // One recorder listens to all the values, so a single count at the end covers every kind.
    v->AddListener(recorder.get());
    v->ResetToDefaultValue();
    EXPECT_TRUE(v->HasDefaultValue());
    IPtr<IZtValue> fresh = ZtNewValue(v->DataType());
    EXPECT_TRUE(fresh->HasDefaultValue());
    EXPECT_EQ(Describe(fresh.get()), Describe(v.get()));
  }
  EXPECT_EQ(raw->Count, 0);
  // A float is exactly 0.0 only, without tolerance.
  EXPECT_FALSE(ZtValueOf(0.0000001)->HasDefaultValue());
}

TEST(Value, TextDataStaysTextData) {
  IPtr<IZtValue> v = ZtNewValue(valTextData);
  EXPECT_EQ(v->DataType(), valTextData);
  EXPECT_TRUE(v->HasDefaultValue());
  // The kind has to survive both copying routes, the clone and the one-member list, and must not
  // decay to String on the way.
  EXPECT_EQ(v->Clone()->DataType(), valTextData);
  EXPECT_EQ(v->AsList()->GetItem(0)->DataType(), valTextData);
}

TEST(Value, ClonesAreDeepAndHaveNoListeners) {
  for (const auto& v : EveryKind()) {
    IPtr<IZtValue> c = v->Clone();
    EXPECT_NE(c.get(), v.get());
    EXPECT_EQ(Describe(c.get()), Describe(v.get()));
  }
  IPtr<IZtValue> source = ListValue({ZtValueOf(1), ListValue({ZtValueOf(2)})});
  IPtr<IZtValue> clone = source->Clone();
  // Members are written at both depths. A clone that copied only the outer list would share the
  // inner one, and the 200 would appear in the source.
  clone->AsList()->GetItem(0)->SetAsInteger(100);
  clone->AsList()->GetItem(1)->AsList()->GetItem(0)->SetAsInteger(200);
  EXPECT_EQ(Describe(source.get()), "List:[Integer:1;List:[Integer:2;];]");

  TRecorder* raw;
  IPtr<IZtValueEventListener> recorder = NewRecorder(raw);
  IPtr<IZtValue> v = ZtValueOf(1);
  v->AddListener(recorder.get());
  // The write goes to a clone of a value that has a listener, so any count above 0 would mean the
  // listener was copied along.
  v->Clone()->SetAsInteger(5);
  EXPECT_EQ(raw->Count, 0);
}

TEST(Value, NewValueAndTypeNames) {
  for (Integer i = 0; i < ZtValueTypeCount; ++i) {
    // The cast relies on the kinds being numbered from 0 to ZtValueTypeCount - 1 without gaps.
    const auto kind = TZtValueType(i);
    EXPECT_EQ(ZtNewValue(kind)->DataType(), kind);
    EXPECT_EQ(ZtStrToValueType(ZtValueTypeToStr(kind)), kind);
    // Names are matched without regard to case but only as a whole: "integer" is found, while
    // "Int" below is refused.
    EXPECT_EQ(ZtStrToValueType(rtl::LowerCase(ZtValueTypeToStr(kind))), kind);
  }
  EXPECT_EQ(U8(ZtValueTypeToStr(valBinaryData)), "BinaryData");
  // 8 is the first number past the last kind.
  EXPECT_THROW(ZtNewValue(TZtValueType(8)), EAssertionFailed);
  EXPECT_THROW(ZtStrToValueType(u""), EAssertionFailed);
  EXPECT_THROW(ZtStrToValueType(u"Int"), EAssertionFailed);
}

// ---------------------------------------------------------------------------
// Listeners

TEST(ValueListeners, EveryWriteIsAnnouncedToEachEntry) {
  TRecorder* a;
  TRecorder* b;
  IPtr<IZtValueEventListener> la = NewRecorder(a), lb = NewRecorder(b);
  IPtr<IZtValue> v = ZtValueOf(1);
  v->AddListener(la.get());
  v->AddListener(la.get());  // twice: told twice
  v->AddListener(lb.get());
  v->SetAsInteger(1);  // the same datum still counts
  // Two entries for one listener and one for the other make three calls out of a single write.
  EXPECT_EQ(a->Count, 2);
  EXPECT_EQ(b->Count, 1);
  EXPECT_EQ(a->LastCode, 1);
  EXPECT_EQ(a->LastValue, v.get());
  EXPECT_NE(a->Events[0], a->Events[1]);  // an event object each

  v->RemoveListener(la.get());  // removes both entries
  v->SetAsString(u"7");
  EXPECT_EQ(a->Count, 2);
  EXPECT_EQ(b->Count, 2);
  // Loading from a stream is no write.
  TBytesStream stream;
  v->SaveToStream(&stream);
  stream.SetPosition(0);
  v->LoadFromStream(&stream);
  EXPECT_EQ(b->Count, 2);
}

TEST(ValueListeners, AListenerThatIsGoneIsNeverCalled) {
  IPtr<IZtValue> v = ZtValueOf(1);
  TRecorder* raw;
  {
    IPtr<IZtValueEventListener> recorder = NewRecorder(raw);
    v->AddListener(recorder.get());
    v->SetAsInteger(2);
    EXPECT_EQ(raw->Count, 1);
  }
  // The recorder is destroyed; the value neither kept it alive nor calls it
  // (ASan would see a call into freed memory).
  v->SetAsInteger(3);
  // Removing nil is accepted, unlike adding it, which raises.
  v->RemoveListener(nullptr);

  // A weak reference reads nil once its target is gone and passes no query.
  IPtr<IZtWeakRef> ref;
  {
    IPtr<IZtValueEventListener> recorder = NewRecorder(raw);
    ref = ZtNewWeakRef(recorder.get());
    // _AddRef returns the new count: one for recorder and one for this probe. A third would mean
    // that the weak reference keeps its target alive.
    EXPECT_EQ(recorder->_AddRef(), 2);  // the weak reference counted nothing
    // Undoes the probe. Without it the recorder would outlive the block, and the weak reference
    // would not read nil afterwards.
    recorder->_Release();
    EXPECT_TRUE(Supports(ref->Obj().get(), IZtValueEventListener::IID));
  }
  EXPECT_FALSE(ref->Obj());
  EXPECT_TRUE(Supports(static_cast<IInterface*>(ref.get()), IZtWeakRef::IID));
  ref->SetObj(nullptr);
  EXPECT_FALSE(ref->Obj());
}

TEST(ValueListeners, AListenerMayDropTheValueItHears) {
  TRecorder* raw;
  IPtr<IZtValueEventListener> recorder = NewRecorder(raw);
  IPtr<IZtValue> v = ZtValueOf(1);
  v->AddListener(recorder.get());
  v->AddListener(recorder.get());
  // Drops the test's only counted reference in the middle of the announcement, with the second
  // entry still to be told.
  raw->OnReceive = [&] { v = nullptr; };
  // A bare pointer that counts nothing, so the value's survival during the call is owed to the
  // value alone. It must not be used after the write returns.
  IZtValue* held = v.get();
  held->SetAsInteger(2);  // the value lives until the announcement is over
  // The second call comes after the drop, so a count of 2 shows that the announcement ran to its
  // end.
  EXPECT_EQ(raw->Count, 2);
  EXPECT_FALSE(v);
}

TEST(ValueListeners, RefusedForNilAndForListenersWithoutWeakReferences) {
  IPtr<IZtValue> v = ZtValueOf(1);
  EXPECT_THROW(v->AddListener(nullptr), EAssertionFailed);
  IPtr<IZtValueEventListener> plain(NewObject<TPlainListener>());
  EXPECT_THROW(v->AddListener(plain.get()), EAssertionFailed);
  // An event must name the value it is about, so it refuses nil when it is made.
  EXPECT_THROW(NewObject<TZtValueEvent>(nullptr, 1), EAssertionFailed);
}

// ---------------------------------------------------------------------------
// Stream form

TBytes SavedBytes(IZtValue* v) {
  TBytesStream stream;
  v->SaveToStream(&stream);
  // Copies just the first Size() bytes, so a buffer longer than what was written adds nothing to
  // the result.
  return TBytes(stream.Bytes().begin(), stream.Bytes().begin() + stream.Size());
}

TEST(ValueStream, BytesOfEachKind) {
  struct Case {
    const char* name;
    IPtr<IZtValue> value;
    // Numbers and UTF-16 text are stored low byte first, with no length and no mark in front: -2
    // is FE FF FF FF, and U+010D is 0D 01. The first three fields of a GUID are low byte first as
    // well, so 04030201 begins with 1, 2, 3, 4. A list writes nothing.
    TBytes bytes;
  } cases[] = {
      {"integer", ZtValueOf(-2), {0xFE, 0xFF, 0xFF, 0xFF}},
      {"float 1.0", ZtValueOf(1.0), {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
      {"boolean", ZtValueOf(true), {1}},
      {"text AB", ZtValueOf(u"AB"), {0x41, 0, 0x42, 0}},
      {"text data", TextData(u"č"), {0x0D, 0x01}},
      {"guid",
       ZtValueOf(TGUID::Parse("{04030201-0605-0807-090A-0B0C0D0E0F10}")),
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
      {"binary", Binary({7, 8, 9}), {7, 8, 9}},
      {"list", ListValue({ZtValueOf(1)}), {}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SavedBytes(c.value.get()), c.bytes);
    IPtr<IZtValue> back = ZtNewValue(c.value->DataType());
    // Loads from the bytes in the table, not from those just saved, so reading and writing are
    // each held to the same form and cannot agree on a wrong one.
    TBytesStream stream(c.bytes);
    back->LoadFromStream(&stream);
    // Loading reads nothing for a list, so the new one stays empty and cannot match the source.
    if (c.value->DataType() != valList) {
      EXPECT_EQ(Describe(back.get()), Describe(c.value.get()));
    }
  }
}

TEST(ValueStream, EveryKindRoundTrips) {
  for (const auto& v : EveryKind()) {
    if (v->DataType() == valList) continue;  // writes nothing, reads nothing
    SCOPED_TRACE(Describe(v.get()));
    TBytesStream stream;
    v->SaveToStream(&stream);
    stream.SetPosition(0);
    IPtr<IZtValue> back = ZtNewValue(v->DataType());
    back->LoadFromStream(&stream);
    EXPECT_EQ(Describe(back.get()), Describe(v.get()));
  }
}

TEST(ValueStream, TextsAndBytesTakeTheRestOfTheStream) {
  TBytesStream stream(TBytes{0xEE, 0x41, 0x00, 0x42, 0x00, 0x43});
  // Skips the byte 0xEE, which shows that reading begins at the position and not at the start. 41
  // 00 and 42 00 give "AB", and 43 is half a character. As no length is stored, whoever writes
  // more data after a text or binary value has to mark its end separately.
  stream.SetPosition(1);
  IPtr<IZtValue> text = ZtNewValue(valString);
  text->LoadFromStream(&stream);
  EXPECT_EQ(U8(text->AsString()), "AB");  // the odd byte left over is not read
  stream.SetPosition(3);
  IPtr<IZtValue> bytes = ZtNewValue(valBinaryData);
  bytes->LoadFromStream(&stream);
  EXPECT_EQ(bytes->AsBytes(), (TBytes{0x42, 0x00, 0x43}));
}

TEST(ValueStream, ShortStreamsAndNilAreRefused) {
  TBytesStream stream(TBytes{1, 2});
  // Two bytes are too few for the 4 of an integer and the 16 of a GUID.
  EXPECT_THROW(ZtNewValue(valInteger)->LoadFromStream(&stream), EReadError);
  EXPECT_THROW(ZtNewValue(valGUID)->LoadFromStream(&stream), EReadError);
  for (Integer i = 0; i < ZtValueTypeCount; ++i) {
    // Nil is refused even by a list, which would read nothing from the stream anyway.
    EXPECT_THROW(ZtNewValue(TZtValueType(i))->LoadFromStream(nullptr), EAssertionFailed);
    EXPECT_THROW(ZtNewValue(TZtValueType(i))->SaveToStream(nullptr), EAssertionFailed);
  }
  // Any byte but 0 reads as true.
  TBytesStream two(TBytes{2});
  IPtr<IZtValue> b = ZtNewValue(valBoolean);
  b->LoadFromStream(&two);
  EXPECT_TRUE(b->AsBoolean());
  // The byte 2 is not kept as a number; the value holds plain true, which reads as 1.
  EXPECT_EQ(b->AsInteger(), 1);
}

// ---------------------------------------------------------------------------
// XML and tree forms

// The list written under a root element, as document text, and read back
// into a new list from a parsed copy of it.
struct TXMLRoundTrip {
  // Kept so that a test can check spelling which a comparison of the reloaded values would hide,
  // such as bytes in hexadecimal.
  String text;
  IPtr<IZtValueList> back;
};

TXMLRoundTrip ThroughXML(IZtValueList* list) {
  TZtXMLTree tree;
  tree.NewRootElement(u"Root");
  list->SaveToXML(&tree);
  EXPECT_TRUE(tree.IsRootElement());  // the cursor is kept
  TXMLRoundTrip r{tree.GetPreviewString(), ZtNewValueList()};
  TBytesStream stream;
  // Going through real UTF-8 bytes brings encoding and escaping into the round trip, which handing
  // over the tree itself would skip.
  tree.SaveToStream(&stream, u"UTF-8");
  stream.SetPosition(0);
  TZtXMLTree parsed;
  parsed.LoadFromStream(&stream);
  // LoadFromXML reads the children of the current element, so the cursor has to stand on the root
  // first.
  parsed.GoToRootElement();
  r.back->LoadFromXML(&parsed);
  EXPECT_TRUE(parsed.IsRootElement());
  return r;
}

TEST(ValueXML, EveryKindRoundTripsWithBytesAsHex) {
  IPtr<IZtValueList> list = ZtNewValueList();
  for (const auto& v : EveryKind()) list->Add(v.get());
  TXMLRoundTrip r = ThroughXML(list.get());
  ASSERT_EQ(r.back->Count(), list->Count());
  for (Integer i = 0; i < list->Count(); ++i)
    EXPECT_EQ(Describe(r.back->GetItem(i).get()), Describe(list->GetItem(i).get()));
  // The bytes 00 01 7F FF appear as one run of capital digits filling the whole element text.
  EXPECT_NE(U8(r.text).find(">00017FFF<"), std::string::npos) << U8(r.text);
}

TEST(ValueXML, TheDocumentedExample) {
  IPtr<IZtValueList> list = ListOf({ZtValueOf(42), ListValue({ZtValueOf(u"abc")})});
  TZtXMLTree tree;
  tree.NewRootElement(u"R");
  list->SaveToXML(&tree);
  ASSERT_TRUE(tree.GoToFirstChildElement());
  EXPECT_EQ(U8(tree.ElementName()), "Item");
  EXPECT_EQ(U8(tree.GetAttribute(u"type")), "Integer");
  EXPECT_EQ(U8(tree.ElementText()), "42");
  ASSERT_TRUE(tree.GoToNextSiblingElement());
  EXPECT_EQ(U8(tree.GetAttribute(u"type")), "List");
  // The members of a nested list are child elements of its own Item, so the list element itself is
  // entered to reach "abc".
  ASSERT_TRUE(tree.GoToFirstChildElement());
  EXPECT_EQ(U8(tree.GetAttribute(u"type")), "String");
  EXPECT_EQ(U8(tree.ElementText()), "abc");
  EXPECT_FALSE(tree.GoToNextSiblingElement());
}

TEST(ValueXML, EmptyListsAndBadInput) {
  TZtXMLTree tree;
  tree.NewRootElement(u"R");
  // An empty list adds no element at all, and the tree then serves as the input without children.
  ZtNewValueList()->SaveToXML(&tree);
  EXPECT_FALSE(tree.HasChildren());
  IPtr<IZtValueList> list = ListOf({ZtValueOf(1)});
  list->LoadFromXML(&tree);  // no children: empty
  EXPECT_EQ(list->Count(), 0);

  // Texts are trimmed; a missing or unknown type stops the load with an
  // assertion, keeping what was read; bytes must be hexadecimal.
  tree.NewChildElement(u"X");
  tree.SetAttribute(u"type", u"integer");
  tree.SetElementText(u"  12\n");
  // Back to the root, or the next element would become a child of X instead of its sibling.
  tree.GoToParentElement();
  tree.NewChildElement(u"Item");
  tree.GoToParentElement();
  EXPECT_THROW(list->LoadFromXML(&tree), EAssertionFailed);
  EXPECT_EQ(Ints(list.get()), std::vector<Integer>{12});
  // The cursor is restored even when the load ends in an exception.
  EXPECT_TRUE(tree.IsRootElement());

  // One text has a character that is no hexadecimal digit, the other an odd number of digits.
  for (const char16_t* bad : {u"0G", u"ABC"}) {
    TZtXMLTree t;
    t.NewRootElement(u"R");
    t.SetElementText(bad);
    IPtr<IZtValue> bytes = Binary({1});
    EXPECT_THROW(bytes->LoadFromXML(&t), ZRLBuffer::EHexadecimalConversion) << U8(bad);
    // The old byte is still there, so a failed conversion leaves the value as it was.
    EXPECT_EQ(bytes->AsBytes(), TBytes{1});
  }
}

TEST(ValueTree, EveryKindRoundTripsThroughTheTreeStream) {
  IPtr<IZtValueList> list = ZtNewValueList();
  for (const auto& v : EveryKind()) list->Add(v.get());
  IPtr<IZtDataTreeNode> tree = ZtNewBinaryDataTree();
  list->SaveToTree(tree.get());
  TBytesStream stream;
  // Sent through a stream and loaded into a second tree, so the stored form of the nodes is tested
  // and not just the nodes in memory.
  tree->SaveToStream(&stream);
  stream.SetPosition(0);
  IPtr<IZtDataTreeNode> loaded = ZtNewBinaryDataTree();
  loaded->LoadFromStream(&stream);
  IPtr<IZtValueList> back = ZtNewValueList();
  back->LoadFromTree(loaded.get());
  ASSERT_EQ(back->Count(), list->Count());
  for (Integer i = 0; i < list->Count(); ++i)
    EXPECT_EQ(Describe(back->GetItem(i).get()), Describe(list->GetItem(i).get()));
  // Children are "Value" nodes with their kind in "type".
  IPtr<IZtDataTreeNode> first = tree->FirstChild();
  EXPECT_EQ(U8(first->Name()), "Value");
  EXPECT_EQ(U8(first->ReadStringAttribute(u"type", u"")), "Integer");
}

TEST(ValueTree, SavingReplacesChildrenAndLoadingAppends) {
  IPtr<IZtDataTreeNode> tree = ZtNewBinaryDataTree();
  tree->AddChild(u"Old");
  ListOf({ZtValueOf(5)})->SaveToTree(tree.get());
  EXPECT_EQ(U8(tree->FirstChild()->Name()), "Value");
  EXPECT_FALSE(tree->FirstChild()->Next());

  IPtr<IZtValueList> list = ListOf({ZtValueOf(1), ZtValueOf(2)});
  // The members 1 and 2 stay and 5 joins them, whereas LoadFromXML replaces what the list held. A
  // nil tree, tried next, empties the list.
  list->LoadFromTree(tree.get());
  EXPECT_EQ(Ints(list.get()), (std::vector<Integer>{1, 2, 5}));
  list->LoadFromTree(nullptr);
  EXPECT_EQ(list->Count(), 0);
  EXPECT_THROW(list->SaveToTree(nullptr), EAssertionFailed);
  EXPECT_THROW(ZtValueOf(1)->SaveToTree(nullptr), EAssertionFailed);
  EXPECT_THROW(ZtValueOf(1)->LoadFromTree(nullptr), EAssertionFailed);

  IPtr<IZtDataTreeNode> untyped = ZtNewBinaryDataTree();
  // The node has the right name but no type attribute, so its kind is unknown and the load raises.
  untyped->AddChild(u"Value");
  EXPECT_THROW(list->LoadFromTree(untyped.get()), EAssertionFailed);
}

// ---------------------------------------------------------------------------
// Value lists

IPtr<IZtValueList> SortedList(TDuplicates duplicates) {
  IPtr<IZtValueList> list = ZtNewValueList();
  // Both settings are made while the list is empty, so each later Add meets the policy. Sorting
  // switched on over existing members would leave their duplicates in place.
  list->SetDuplicates(duplicates);
  list->SetSorted(true);
  return list;
}

TEST(ValueList, NewListsAreEmptyUnsortedAndIgnoreDuplicates) {
  IPtr<IZtValueList> list = ZtNewValueList();
  EXPECT_EQ(list->Count(), 0);
  EXPECT_FALSE(list->Sorted());
  // The policy has no effect while the list is unsorted, which is why ListOf can hold equal
  // members.
  EXPECT_EQ(list->Duplicates(), dupIgnore);
  EXPECT_EQ(U8(list->AsString(u",")), "");
}

TEST(ValueList, SortedListsApplyTheirDuplicatesPolicy) {
  IPtr<IZtValueList> ignoring = SortedList(dupIgnore);
  ignoring->Add(5);
  IPtr<IZtValue> dropped = ZtValueOf(5);
  ignoring->Add(dropped.get());
  EXPECT_EQ(ignoring->Count(), 1);
  dropped->SetAsInteger(1);  // not listened to
  EXPECT_EQ(Ints(ignoring.get()), std::vector<Integer>{5});

  IPtr<IZtValueList> accepting = SortedList(dupAccept);
  IPtr<IZtValue> first = ZtValueOf(7), second = ZtValueOf(7);
  accepting->Add(3);
  accepting->Add(first.get());
  accepting->Add(second.get());
  accepting->Add(9);
  EXPECT_EQ(Ints(accepting.get()), (std::vector<Integer>{3, 7, 7, 9}));
  // An equal value goes in at the position of the first equal member: with [3, 7] present, the
  // second 7 lands at index 1 and pushes the first to index 2.
  EXPECT_EQ(accepting->GetItem(1).get(), second.get());  // the later one first

  IPtr<IZtValueList> refusing = SortedList(dupError);
  refusing->Add(u"a");
  refusing->Add(u"b");
  // Caught by hand instead of by a macro, because the message has to be checked as well.
  try {
    refusing->Add(u"b");
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(U8(e.Message()), "Duplicitná hodnota \"b\" v zozname");
  }
  EXPECT_EQ(U8(refusing->AsString(u",")), "a,b");

  // Assign goes through the target's own policy: the second equal value
  // raises after the first was taken.
  IPtr<IZtValueList> twoEqual = ListOf({ZtValueOf(4), ZtValueOf(4)});
  IPtr<IZtValueList> target = SortedList(dupError);
  EXPECT_ANY_THROW(target->Assign(twoEqual.get()));
  EXPECT_EQ(Ints(target.get()), std::vector<Integer>{4});
}

TEST(ValueList, WrittenMembersMoveBackIntoOrder) {
  IPtr<IZtValueList> list = SortedList(dupIgnore);
  for (Integer i : {9, 1, 5}) list->Add(i);
  EXPECT_EQ(Ints(list.get()), (std::vector<Integer>{1, 5, 9}));
  // The list is not called here; it learns of the write as a listener of its member and moves 1,
  // now 10, from the front to the end.
  list->GetItem(0)->SetAsInteger(10);
  EXPECT_EQ(Ints(list.get()), (std::vector<Integer>{5, 9, 10}));

  // Removed members are not listened to any more.
  IPtr<IZtValue> removed = list->Remove(2);
  removed->SetAsInteger(0);
  EXPECT_EQ(Ints(list.get()), (std::vector<Integer>{5, 9}));
  // An unsorted list leaves written members where they are.
  IPtr<IZtValueList> plain = ListOf({ZtValueOf(3), ZtValueOf(1)});
  plain->GetItem(0)->SetAsInteger(100);
  EXPECT_EQ(Ints(plain.get()), (std::vector<Integer>{100, 1}));
  // The list receives events through the listener interface like any other listener, and it
  // refuses a nil one.
  EXPECT_THROW(IntfCast<IZtValueEventListener>(list)->Receive(nullptr), EAssertionFailed);
}

TEST(ValueList, AWriteThatMakesAMemberEqualToAnotherFollowsTheDuplicatesPolicy) {
  for (TDuplicates policy : {dupAccept, dupIgnore, dupError}) {
    SCOPED_TRACE(int(policy));
    IPtr<IZtValueList> list = SortedList(policy);
    for (Integer i : {1, 5, 9}) list->Add(i);
    // Held separately, because under two of the three policies the list lets go of it during the
    // write.
    IPtr<IZtValue> written = list->GetItem(2);
    if (policy == dupError) {
      try {
        // The error is raised while the list handles the announcement and passes through the write
        // to whoever made it. The member has left the list by then.
        written->SetAsInteger(5);
        ADD_FAILURE() << "no error";
      } catch (const Exception& e) {
        EXPECT_EQ(U8(e.Message()), "Duplicitná hodnota \"5\" v zozname");
      }
    } else {
      written->SetAsInteger(5);
    }
    if (policy == dupAccept) {
      EXPECT_EQ(Ints(list.get()), (std::vector<Integer>{1, 5, 5}));
      EXPECT_EQ(list->GetItem(1).get(), written.get());  // before the equal one
    } else {
      EXPECT_EQ(Ints(list.get()), (std::vector<Integer>{1, 5}));  // dropped
      written->SetAsInteger(0);  // and not listened to any more
      EXPECT_EQ(Ints(list.get()), (std::vector<Integer>{1, 5}));
    }
  }
}

TEST(ValueList, LoadedMembersAreOrderedAndCheckedWhole) {
  rtl::TStringList lines;
  for (const char16_t* line : {u"", u"b", u"", u"a"}) lines.Add(line);
  IPtr<IZtValueList> ignoring = SortedList(dupIgnore);
  ignoring->LoadFromStrings(&lines);
  // The empty text sorts first and its second copy is dropped, leaving "", "a" and "b".
  EXPECT_EQ(U8(ignoring->AsString(u"|")), "|a|b");
  IPtr<IZtValueList> refusing = SortedList(dupError);
  EXPECT_ANY_THROW(refusing->LoadFromStrings(&lines));
  // The empty text and "b" were taken, the second empty text raised, and "a" was never reached.
  EXPECT_EQ(U8(refusing->AsString(u"|")), "|b");  // what came before the duplicate

  // The same through the tree form.
  IPtr<IZtDataTreeNode> tree = ZtNewBinaryDataTree();
  ListOf({ZtValueOf(3), ZtValueOf(1), ZtValueOf(3)})->SaveToTree(tree.get());
  IPtr<IZtValueList> sorted = SortedList(dupIgnore);
  sorted->LoadFromTree(tree.get());
  EXPECT_EQ(Ints(sorted.get()), (std::vector<Integer>{1, 3}));
}

TEST(ValueList, AListIsNotToldOnceItIsGone) {
  // Held outside the block so that the member outlives the list that listened to it.
  IPtr<IZtValue> member = ZtValueOf(1);
  {
    IPtr<IZtValueList> list = SortedList(dupIgnore);
    list->Add(member.get());
  }
  member->SetAsInteger(2);  // the list is gone: no call into it
  EXPECT_EQ(member->AsInteger(), 2);
}

TEST(ValueList, SortedListsRefuseInsertAndExchange) {
  IPtr<IZtValueList> list = SortedList(dupAccept);
  list->Add(1);
  list->Add(2);
  EXPECT_THROW(list->Insert(3, 0), EAssertionFailed);
  // Inserting by kind is refused as well, since an index chosen by the caller could break the
  // order.
  EXPECT_THROW(list->Insert(valInteger, 0), EAssertionFailed);
  EXPECT_THROW(list->Exchange(0, 1), EAssertionFailed);
  list->SetItem(0, ZtValueOf(99).get());  // accepted, order not checked
  EXPECT_EQ(Ints(list.get()), (std::vector<Integer>{99, 2}));
  EXPECT_EQ(list->Count(), 2);
  // The cast selects the overload that takes a value, as Add also accepts numbers and texts.
  EXPECT_THROW(list->Add(static_cast<IZtValue*>(nullptr)), EAssertionFailed);
}

TEST(ValueList, InsertExchangeAndRanges) {
  IPtr<IZtValueList> list = ZtNewValueList();
  list->Add(1);
  // The value comes first and the index second. An index equal to Count appends, as the next two
  // calls do at 2 and 3.
  list->Insert(0, 0);
  list->Insert(u"2", 2);
  IPtr<IZtValue> v = list->Insert(valBoolean, 3);
  EXPECT_EQ(v->DataType(), valBoolean);
  EXPECT_EQ(U8(list->AsString(u", ")), "0, 1, 2, False");
  list->Exchange(0, 3);
  EXPECT_EQ(U8(list->AsString(u"")), "False120");
  EXPECT_THROW(list->GetItem(4), EArgumentOutOfRangeException);
  EXPECT_THROW(list->Remove(-1), EArgumentOutOfRangeException);
  // With four members, 4 would be the last index allowed for an insert.
  EXPECT_THROW(list->Insert(7, 6), EArgumentOutOfRangeException);
  EXPECT_THROW(list->Exchange(0, 9), EArgumentOutOfRangeException);
  // The refused calls have changed nothing.
  EXPECT_EQ(list->Count(), 4);
}

TEST(ValueList, IndexOfAndBinarySearch) {
  IPtr<IZtValueList> texts = ListOf({ZtValueOf(u"b"), ZtValueOf(u"7"), ZtValueOf(u"7")});
  EXPECT_EQ(texts->IndexOf(nullptr), -1);
  // The integer probe reads the members as integers: "b" gives 0 and "7" gives 7, so the first
  // match is at index 1.
  EXPECT_EQ(texts->IndexOf(ZtValueOf(7).get()), 1);  // the probe's comparison
  EXPECT_EQ(texts->IndexOf(ZtValueOf(u"x").get()), -1);

  IPtr<IZtValueList> sorted = SortedList(dupAccept);
  for (Integer i : {4, 2, 2, 8}) sorted->Add(i);
  bool found = false;
  // The list is [2, 2, 4, 8]. A hit gives the first of several equal members; a miss gives the
  // place where the value would go, so 5 belongs at 3, before 8.
  EXPECT_EQ(sorted->BinarySearch(ZtValueOf(2).get(), found), 0);
  EXPECT_TRUE(found);
  EXPECT_EQ(sorted->BinarySearch(ZtValueOf(5).get(), found), 3);
  EXPECT_FALSE(found);
  EXPECT_EQ(sorted->IndexOf(ZtValueOf(8).get()), 3);
  EXPECT_EQ(sorted->IndexOf(ZtValueOf(5).get()), -1);
}

TEST(ValueList, SwitchingSortedOnSortsOnce) {
  IPtr<IZtValueList> list = ListOf({ZtValueOf(3), ZtValueOf(1), ZtValueOf(2), ZtValueOf(1)});
  // The policy is still the default dupIgnore, yet it is applied to later additions only and not
  // to members already there.
  list->SetSorted(true);
  EXPECT_EQ(Ints(list.get()), (std::vector<Integer>{1, 1, 2, 3}));  // duplicates present stay
  list->SetSorted(false);
  // With sorting off again the order reached so far stays, and 0 is simply appended.
  list->Add(0);
  EXPECT_EQ(Ints(list.get()), (std::vector<Integer>{1, 1, 2, 3, 0}));
}

TEST(ValueList, TextLines) {
  rtl::TStringList lines;
  lines.Add(u"c");
  lines.Add(u"a");
  lines.Add(u"b");
  IPtr<IZtValueList> list = ListOf({ZtValueOf(1)});
  // Replaces the 1 that was there, in contrast to SaveToStrings below, which appends its three
  // lines after "kept" and so makes four.
  list->LoadFromStrings(&lines);
  EXPECT_EQ(U8(list->AsString(u"|")), "c|a|b");
  EXPECT_EQ(list->GetItem(0)->DataType(), valString);

  IPtr<IZtValueList> sorted = SortedList(dupIgnore);
  sorted->LoadFromStrings(&lines);
  EXPECT_EQ(U8(sorted->AsString(u"|")), "a|b|c");

  rtl::TStringList out;
  out.Add(u"kept");
  list->SaveToStrings(&out);
  EXPECT_EQ(out.Count(), 4);
  EXPECT_EQ(U8(out.Strings(0)), "kept");
  EXPECT_EQ(U8(out.Strings(3)), "b");
  // Saving to nil does nothing, while loading from nil empties the list.
  list->SaveToStrings(nullptr);
  list->LoadFromStrings(nullptr);
  EXPECT_EQ(list->Count(), 0);
}

TEST(ValueList, CloneAndAssign) {
  IPtr<IZtValueList> sorted = SortedList(dupError);
  sorted->Add(2);
  sorted->Add(1);
  IPtr<IZtValueList> clone = sorted->Clone();
  // A clone takes over copies of the members in their present order but neither the sorting nor
  // the policy, so it starts out as a new list does.
  EXPECT_FALSE(clone->Sorted());
  EXPECT_EQ(clone->Duplicates(), dupIgnore);
  EXPECT_EQ(Ints(clone.get()), (std::vector<Integer>{1, 2}));
  EXPECT_NE(clone->GetItem(0).get(), sorted->GetItem(0).get());

  IPtr<IZtValueList> target = ListOf({ZtValueOf(9)});
  target->Assign(sorted.get());
  EXPECT_EQ(Ints(target.get()), (std::vector<Integer>{1, 2}));
  // A list that emptied itself before reading its source would lose everything here.
  target->Assign(target.get());  // itself: kept
  EXPECT_EQ(Ints(target.get()), (std::vector<Integer>{1, 2}));
  target->Assign(nullptr);
  EXPECT_EQ(target->Count(), 0);
}

TEST(ValueList, ClearAndRemoveReleaseTheMembers) {
  IPtr<IZtValue> member = ZtValueOf(1);
  IPtr<IZtValueList> list = ListOf({member, ZtValueOf(2)});
  // _AddRef returns the new count, so a copy made by the list would show as 2.
  EXPECT_EQ(member->_AddRef(), 3);  // ours, the list's, and this probe
  // Each probe has to be given back, or the next count would be one too high and the member would
  // never be freed.
  member->_Release();
  list->Clear();
  EXPECT_EQ(member->_AddRef(), 2);
  member->_Release();
  EXPECT_EQ(list->Count(), 0);
}

}  // namespace
