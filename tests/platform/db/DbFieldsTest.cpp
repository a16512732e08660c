/*
 * Exercises the field classes through an open data set: which class and native size a column type
 * yields, how values travel between typed setters, raw bytes and texts, and what is refused. Most
 * tests share a fixture that defines the columns, opens the data set and starts a record, so that
 * fields can be assigned at once. Many are tables of rows run in a loop, with a trace naming the
 * failing row. Refusals are checked twice: by the exact message, and by the field still holding
 * what it held before. Tests that need posted records, a closed data set or nested columns change
 * the state or build their own data set.
 */
#include "platform/db/DbFields.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "platform/db/DbTestSupport.h"
#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/RtlDateTime.h"
#include "platform/rtl/RtlTypInfo.h"
#include "platform/rtl/RtlUnicode.h"
#include "TestSupport.h"

namespace vcltest {
namespace {

using rtl::S;


// A data set with one column of each kind, open, with one record being
// appended.
class DbFields : public ::testing::Test {
 protected:
  // The definitions must be in place before Open, which makes the fields from them, and Append
  // must follow, because a field cannot be assigned while the data set only browses. The small
  // sizes matter: 5 for texts and 4 for bytes are what the cutting, padding and refusal tests
  // count on.
  void SetUp() override {
    TFieldDefs* defs = ds.FieldDefs();
    defs->Add(u"S", ftString, 5);
    defs->Add(u"W", ftWideString, 5);
    defs->Add(u"G", ftGuid, 38);
    defs->Add(u"SI", ftSmallint);
    defs->Add(u"WO", ftWord);
    defs->Add(u"I", ftInteger);
    defs->Add(u"L", ftLargeint);
    defs->Add(u"B", ftBoolean);
    defs->Add(u"F", ftFloat);
    defs->Add(u"C", ftCurrency);
    defs->Add(u"N", ftBCD, 2);
    defs->Add(u"D", ftDate);
    defs->Add(u"T", ftTime);
    defs->Add(u"DT", ftDateTime);
    defs->Add(u"BY", ftBytes, 4);
    defs->Add(u"VB", ftVarBytes, 4);
    defs->Add(u"M", ftMemo);
    defs->Add(u"WM", ftWideMemo);
    defs->Add(u"BL", ftBlob);
    defs->Add(u"A", ftAutoInc);
    ds.Open();
    ds.Append();
  }

  TField* F(const char16_t* name) { return ds.FieldByName(name); }
  // Reads the field's raw buffer, sized by DataSize. The field must hold a value, since GetData
  // has to return true. The check is an EXPECT because a fatal ASSERT cannot be used in a function
  // that returns a value.
  TBytes Native(const char16_t* name) {
    TField* f = F(name);
    TBytes bytes(static_cast<size_t>(f->DataSize()));
    EXPECT_TRUE(f->GetData(bytes.data()));
    return bytes;
  }
  // Gives the bytes of a value as the machine lays them out, so expectations built with it hold in
  // any byte order, unlike the tables written out byte by byte.
  template <class T>
  static TBytes BytesOf(T value) {
    TBytes b(sizeof(T));
    std::memcpy(b.data(), &value, sizeof(T));
    return b;
  }

  // The test framework builds a new fixture for each test, so a test may post, cancel or close
  // this data set without disturbing the others.
  TRefDataSet ds;
};

TEST_F(DbFields, DefaultFieldsTakeTheClassOfTheirType) {
  struct TCase {
    const char16_t* name;
    // A plain function pointer is enough because the lambdas capture nothing. The dynamic_cast
    // inside also accepts a descendant of the named class.
    bool (*is)(TField*);
    // Bytes of the native form, not the declared size. S of size 5 takes 6 with its terminator, W
    // takes (5 + 1) * 2 = 12, and VB takes 4 plus a length of two bytes. Memo and blob fields
    // report 0.
    Integer dataSize;
  };
  const TCase cases[] = {
      {u"S", [](TField* f) { return dynamic_cast<TStringField*>(f) != nullptr; }, 6},
      {u"W", [](TField* f) { return dynamic_cast<TWideStringField*>(f) != nullptr; }, 12},
      {u"G", [](TField* f) { return dynamic_cast<TGuidField*>(f) != nullptr; }, 39},
      {u"SI", [](TField* f) { return dynamic_cast<TSmallintField*>(f) != nullptr; }, 2},
      {u"WO", [](TField* f) { return dynamic_cast<TWordField*>(f) != nullptr; }, 2},
      {u"I", [](TField* f) { return dynamic_cast<TIntegerField*>(f) != nullptr; }, 4},
      {u"L", [](TField* f) { return dynamic_cast<TLargeintField*>(f) != nullptr; }, 8},
      {u"B", [](TField* f) { return dynamic_cast<TBooleanField*>(f) != nullptr; }, 2},
      {u"F", [](TField* f) { return dynamic_cast<TFloatField*>(f) != nullptr; }, 8},
      {u"C", [](TField* f) { return dynamic_cast<TCurrencyField*>(f) != nullptr; }, 8},
      {u"N", [](TField* f) { return dynamic_cast<TBCDField*>(f) != nullptr; }, 34},
      {u"D", [](TField* f) { return dynamic_cast<TDateField*>(f) != nullptr; }, 4},
      {u"T", [](TField* f) { return dynamic_cast<TTimeField*>(f) != nullptr; }, 4},
      {u"DT", [](TField* f) { return dynamic_cast<TDateTimeField*>(f) != nullptr; }, 8},
      {u"BY", [](TField* f) { return dynamic_cast<TBytesField*>(f) != nullptr; }, 4},
      {u"VB", [](TField* f) { return dynamic_cast<TVarBytesField*>(f) != nullptr; }, 6},
      {u"M", [](TField* f) { return dynamic_cast<TMemoField*>(f) != nullptr; }, 0},
      {u"WM", [](TField* f) { return dynamic_cast<TWideMemoField*>(f) != nullptr; }, 0},
      {u"BL", [](TField* f) { return dynamic_cast<TBlobField*>(f) != nullptr; }, 0},
      {u"A", [](TField* f) { return dynamic_cast<TAutoIncField*>(f) != nullptr; }, 4},
  };
  for (const TCase& c : cases) {
    TField* f = F(c.name);
    SCOPED_TRACE(rtl::StringToUtf8(c.name));
    EXPECT_TRUE(c.is(f));
    EXPECT_EQ(f->DataSize(), c.dataSize);
    EXPECT_EQ(f->LifeCycle(), lcAutomatic);
    EXPECT_GT(f->FieldNo(), 0);
    EXPECT_TRUE(f->IsNull());
  }
  // The set holds one member because no field was created by hand before Open; a single persistent
  // field among them would add lcPersistent.
  EXPECT_EQ(ds.Fields()->LifeCycles(), TFieldLifeCycles{lcAutomatic});
  EXPECT_EQ(F(u"I")->Alignment(), taRightJustify);
  EXPECT_EQ(F(u"S")->Alignment(), taLeftJustify);
}

// Assigns through the typed setters, compares the raw buffers, then reads the same values back
// through getters of other types. The order matters: the date and time assignments at the end
// overwrite values that the earlier checks rely on.
TEST_F(DbFields, ValuesTakeTheirNativeForm) {
  F(u"S")->SetAsString(S("Žľť"));
  F(u"W")->SetAsString(S("Žľť"));
  F(u"SI")->SetAsInteger(-2);
  F(u"WO")->SetAsInteger(65535);
  F(u"I")->SetAsInteger(-70000);
  F(u"L")->SetAsLargeInt(Int64(1) << 40);
  F(u"B")->SetAsBoolean(true);
  F(u"F")->SetAsFloat(1.5);
  F(u"C")->SetAsFloat(2.5);
  F(u"D")->SetAsDateTime(rtl::EncodeDate(2024, 2, 29));
  F(u"T")->SetAsDateTime(rtl::EncodeTime(12, 30, 15, 250));
  F(u"DT")->SetAsDateTime(rtl::EncodeDate(2000, 1, 1));
  F(u"BY")->SetAsBytes({1, 2});
  F(u"VB")->SetAsBytes({1, 2});

  // Three letters take one byte each in code page 1250, and zeros fill the rest of the 6 bytes.
  // The wide field below holds the same letters as UTF-16 units, low byte first: U+017D is 7D 01.
  EXPECT_EQ(Native(u"S"), (TBytes{0x8E, 0xBE, 0x9D, 0, 0, 0}));
  EXPECT_EQ(Native(u"W"), (TBytes{0x7D, 0x01, 0x3E, 0x01, 0x65, 0x01, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Native(u"SI"), (TBytes{0xFE, 0xFF}));
  EXPECT_EQ(Native(u"WO"), (TBytes{0xFF, 0xFF}));
  EXPECT_EQ(Native(u"I"), BytesOf<Integer>(-70000));
  EXPECT_EQ(Native(u"L"), BytesOf<Int64>(Int64(1) << 40));
  // Only a nonzero first byte is required of True; the exact bit pattern is left open.
  EXPECT_NE(Native(u"B")[0], 0);
  EXPECT_EQ(Native(u"F"), BytesOf<double>(1.5));
  EXPECT_EQ(Native(u"C"), BytesOf<double>(2.5));
  // Dates count days with 1 January 0001 as day 1, which makes 29 February 2024 day 738945. Times
  // count milliseconds since midnight: 12:30:15.250 is 45015 * 1000 + 250 = 45015250. A date and
  // time is a double of milliseconds, day number times 86400000.
  EXPECT_EQ(Native(u"D"), BytesOf<Integer>(738945));
  EXPECT_EQ(Native(u"T"), BytesOf<Integer>(45015250));
  EXPECT_EQ(Native(u"DT"), BytesOf<double>(730120.0 * 86400000.0));
  EXPECT_EQ(Native(u"BY"), (TBytes{1, 2, 0, 0}));
  // The variable form starts with its length, 2, in two bytes, low byte first. That is why VB
  // reads back as {1, 2}, while the fixed BY has no length to go by and returns all 4 bytes,
  // padding included.
  EXPECT_EQ(Native(u"VB"), (TBytes{2, 0, 1, 2, 0, 0}));

  // And back, through every reader that fits.
  EXPECT_EQ(F(u"S")->AsString(), S("Žľť"));
  EXPECT_EQ(F(u"W")->AsString(), S("Žľť"));
  EXPECT_EQ(F(u"SI")->AsInteger(), -2);
  EXPECT_EQ(F(u"WO")->AsInteger(), 65535);
  EXPECT_EQ(F(u"I")->AsFloat(), -70000.0);
  EXPECT_EQ(F(u"L")->AsString(), u"1099511627776");
  EXPECT_EQ(F(u"B")->AsString(), u"True");
  // Texts use the decimal comma, and the currency field adds its sign only for display:
  // DisplayText gives "2,50 €", while the text meant for editing stays "2,50".
  EXPECT_EQ(F(u"F")->AsString(), u"1,5");
  EXPECT_EQ(F(u"C")->DisplayText(), S("2,50 €"));
  EXPECT_EQ(F(u"C")->Text(), u"2,50");
  EXPECT_EQ(F(u"D")->AsDateTime(), rtl::EncodeDate(2024, 2, 29));
  EXPECT_EQ(F(u"D")->AsString(), u"29. 2. 2024");
  EXPECT_EQ(F(u"T")->AsDateTime(), rtl::EncodeTime(12, 30, 15, 250));
  EXPECT_EQ(F(u"DT")->AsVariant().AsDate(), rtl::EncodeDate(2000, 1, 1));
  EXPECT_EQ(F(u"BY")->AsBytes(), (TBytes{1, 2, 0, 0}));
  EXPECT_EQ(F(u"VB")->AsBytes(), (TBytes{1, 2}));
  EXPECT_EQ(F(u"VB")->DisplayText(), u"(VarBytes)");

  // A date-only field drops the time of day; a time field the day.
  F(u"D")->SetAsDateTime(rtl::EncodeDateTime(2024, 2, 29, 18, 0, 0, 0));
  EXPECT_EQ(F(u"D")->AsDateTime(), rtl::EncodeDate(2024, 2, 29));
  F(u"T")->SetAsDateTime(rtl::EncodeDateTime(2024, 2, 29, 18, 0, 0, 0));
  EXPECT_EQ(F(u"T")->AsDateTime(), rtl::EncodeTime(18, 0, 0, 0));
}

// A day before 1 January 0001 has no time stamp: a date field refuses it
// as a date and time field does (stored, it raised on every read of the
// record, so that one cell ended every copy of the grid), and a date field
// whose bytes hold one anyway reads it as the day it is, shown as none.
TEST_F(DbFields, ADayBeforeTheCalendarIsRefusedByEveryDateField) {
  struct TCase {
    const char16_t* field;
    TDateTime value;
    const char* refusal;  // nullptr: taken, and read back as kept
    TDateTime kept;
    const char16_t* shown;
  };
  // The day number in a message is the value plus 693594, so -700000 gives -6406 and -693594 gives
  // 0. The first day accepted is -693593, which is day 1. The fraction of a negative value counts
  // forward within its day, so -693593.5 is noon of day 1 and not the day before.
  const TCase cases[] = {
      {u"D", -700000.0, "'-6406.0' is not a valid timestamp", 0, nullptr},
      {u"DT", -700000.0, "'-6406.0' is not a valid timestamp", 0, nullptr},
      {u"D", -693594.0, "'0.0' is not a valid timestamp", 0, nullptr},  // 31 December of year 0
      {u"DT", -693594.0, "'0.0' is not a valid timestamp", 0, nullptr},
      {u"D", -693593.0, nullptr, -693593.0, u"1. 1. 0001"},
      {u"D", -693593.5, nullptr, -693593.0, u"1. 1. 0001"},  // its afternoon: the day
      {u"DT", -693593.5, nullptr, -693593.5, u"1. 1. 0001 12:00:00"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(rtl::StringToUtf8(c.field) + " " + std::to_string(c.value));
    TField* f = F(c.field);
    // Clearing makes the rows independent of their order; otherwise the IsNull check after a
    // refusal could meet a value left by another row for the same field.
    f->Clear();
    if (c.refusal) {
      // The message is compared, so the exception is caught by hand. FAIL returns from the test at
      // once, which means the rows after a wrongly accepted value do not run.
      try {
        f->SetAsDateTime(c.value);
        FAIL() << "taken";
      } catch (const rtl::Exception& e) {
        EXPECT_EQ(Msg(e), c.refusal);
      }
      EXPECT_TRUE(f->IsNull()) << "a refused value leaves the field as it was";
      continue;
    }
    f->SetAsDateTime(c.value);
    EXPECT_EQ(f->AsDateTime(), c.kept);
    EXPECT_EQ(f->DisplayText(), c.shown);
  }
  // SetData writes the native day number directly, past the check in SetAsDateTime, which is how
  // such a day gets into the buffer. Day 0 reads as -693594 and day -6406 as -700000, and both
  // show as an empty text.
  for (const Integer day : {0, -6406}) {
    F(u"D")->SetData(&day);
    EXPECT_EQ(F(u"D")->AsDateTime(), double(day - rtl::DateDelta));
    EXPECT_EQ(F(u"D")->DisplayText(), u"");
    EXPECT_EQ(F(u"D")->AsString(), u"");
  }
}

// A null field still answers typed reads with a neutral value, 0 or an empty text, so only IsNull
// or the variant tells null from a real zero. Clear, a null variant and, for a number, an empty
// text all lead to null.
TEST_F(DbFields, NullValuesAndClearing) {
  TField* i = F(u"I");
  i->SetAsInteger(5);
  EXPECT_FALSE(i->IsNull());
  i->Clear();
  EXPECT_TRUE(i->IsNull());
  EXPECT_EQ(i->AsInteger(), 0);
  EXPECT_EQ(i->AsString(), u"");
  EXPECT_TRUE(i->AsVariant().IsNull());
  i->SetAsVariant(Variant(7));
  EXPECT_EQ(i->AsInteger(), 7);
  i->SetAsVariant(Variant::Null());
  EXPECT_TRUE(i->IsNull());
  i->SetAsString(u"");
  EXPECT_TRUE(i->IsNull()) << "an empty number text clears";
  F(u"S")->SetAsString(u"");
  EXPECT_FALSE(F(u"S")->IsNull()) << "an empty text is a value";
}

// A text longer than the wide field's size is cut between characters: a
// character of two UTF-16 units that does not fit whole is left out, never
// half of it kept (a lone surrogate is no character).
TEST_F(DbFields, AWideTextCutToTheSizeKeepsWholeCharacters) {
  const struct {
    const char16_t* Set;
    const char16_t* Kept;
  } cases[] = {
      {u"abcdefgh", u"abcde"},
      {u"abcd\U0001F600", u"abcd"},     // the pair would start at the last unit
      {u"abc\U0001F600x", u"abc\U0001F600"},  // the pair fits whole
      {u"\U0001F600\U0001F600\U0001F600", u"\U0001F600\U0001F600"},
  };
  // The limit is 5 UTF-16 units. Three emoji are 6 units, so a plain cut would leave two and a
  // half; the expected text stops after 4 units.
  for (const auto& c : cases) {
    SCOPED_TRACE(rtl::StringToUtf8(c.Set));
    F(u"W")->SetAsString(c.Set);
    EXPECT_EQ(F(u"W")->AsString(), String(c.Kept));
  }
}

TEST_F(DbFields, ConversionsThatFailSayWhy) {
  struct TCase {
    const char16_t* field;
    void (*action)(TField*);
    const char* message;
  };
  // The rows cover texts that do not parse ("1.5" fails because the decimal sign is a comma),
  // types the field does not convert, and values out of range. The range has to be checked before
  // narrowing: in 16 bits 65536 would become 0 and 40000 would become -25536.
  const TCase cases[] = {
      {u"I", [](TField* f) { f->SetAsString(u"12x"); }, "'12x' is not a valid integer value for field 'I'"},
      {u"F", [](TField* f) { f->SetAsString(u"1.5"); }, "'1.5' is not a valid floating point value for field 'F'"},
      {u"B", [](TField* f) { f->SetAsString(u"ano"); }, "'ano' is not a valid boolean value for field 'B'"},
      {u"B", [](TField* f) { f->SetAsDateTime(0); }, "Cannot access field 'B' as type DateTime"},
      {u"D", [](TField* f) { f->SetAsBoolean(true); }, "Cannot access field 'D' as type Boolean"},
      {u"WO", [](TField* f) { f->SetAsInteger(65536); },
       "65536 is not a valid value for field 'WO'. The allowed range is 0 to 65535"},
      {u"SI", [](TField* f) { f->SetAsFloat(40000.0); },
       "40000 is not a valid value for field 'SI'. The allowed range is -32768 to 32767"},
      {u"BY", [](TField* f) { f->SetAsBytes({1, 2, 3, 4, 5}); }, "Invalid value for field 'BY'"},
      {u"G", [](TField* f) { f->SetAsString(u"{nope}"); }, "'{nope}' is not a valid GUID value for field 'G'"},
      {u"N", [](TField* f) { f->SetAsString(u"x"); }, "'x' is not a valid floating point value for field 'N'"},
  };
  for (const TCase& c : cases) {
    TField* f = F(c.field);
    SCOPED_TRACE(c.message);
    try {
      c.action(f);
      FAIL() << "accepted";
    } catch (const EDatabaseError& e) {
      EXPECT_EQ(Msg(e), c.message);
    }
    // No row stores anything, so each field is still null from the appended record, also when a
    // field such as B appears in two rows.
    EXPECT_TRUE(f->IsNull()) << "a refused value leaves the field as it was";
  }
}

// Text and DisplayText are separate: the edit format or event branch shapes the first, the display
// one the second. SetText goes the other way, parsing what a user would type.
TEST_F(DbFields, TextsFollowFormatsAndEvents) {
  auto* f = static_cast<TFloatField*>(F(u"F"));
  f->SetAsFloat(1234.5);
  EXPECT_EQ(f->DisplayText(), u"1234,5");
  f->SetDisplayFormat(u"0.00");
  f->SetEditFormat(u"0.0");
  EXPECT_EQ(f->DisplayText(), u"1234,50");
  EXPECT_EQ(f->Text(), u"1234,5");
  f->SetText(u"2,25");
  EXPECT_EQ(f->AsFloat(), 2.25);

  auto* d = static_cast<TDateTimeField*>(F(u"DT"));
  d->SetAsDateTime(rtl::EncodeDateTime(2026, 3, 7, 8, 5, 0, 0));
  // Only the display format is set, so Text keeps the default date and time form.
  d->SetDisplayFormat(u"yyyy-mm-dd");
  EXPECT_EQ(d->DisplayText(), u"2026-03-07");
  EXPECT_EQ(d->Text(), u"7. 3. 2026 8:05:00");

  auto* b = static_cast<TBooleanField*>(F(u"B"));
  // The first part stands for True and the second for False. A typed "á" matches "Áno" as a
  // leading part without regard to case.
  b->SetDisplayValues(S("Áno;Nie"));
  b->SetText(S("á"));
  EXPECT_TRUE(b->AsBoolean()) << "a leading part of the text, any case";
  b->SetText(u"NIE");
  EXPECT_FALSE(b->AsBoolean());
  EXPECT_EQ(b->DisplayText(), u"Nie");

  struct THandlers : rtl::TObject {
    std::vector<std::string> log;
    // The handler must build on AsString: DisplayText and Text call this handler, so using them
    // here would recurse without end. SetText below stores through SetAsString for the same
    // reason.
    void GetText(TField* field, String& text, bool display) {
      text = (display ? u"show " : u"edit ") + field->AsString();
    }
    void SetText(TField* field, const String& text) { field->SetAsString(u"set " + text); }
  } h;
  TField* w = F(u"W");
  w->OnGetText = rtl::MethodOf<&THandlers::GetText>(&h);
  w->OnSetText = rtl::MethodOf<&THandlers::SetText>(&h);
  w->SetText(u"x");
  EXPECT_EQ(w->AsString(), u"set x") << "Size 5 keeps all five characters";
  EXPECT_EQ(w->DisplayText(), u"show set x");
  EXPECT_EQ(w->Text(), u"edit set x");

  // Text longer than the field's size is cut to it.
  F(u"S")->SetAsString(u"abcdefgh");
  EXPECT_EQ(F(u"S")->AsString(), u"abcde");
}

// Validation runs with the new value readable through the field itself. A raise there drops the
// value, so the field is back at 3, and OnChange is not called: two values are seen but only one
// change is counted.
TEST_F(DbFields, ValidationSeesTheNewValueAndCanRefuseIt) {
  struct THandlers : rtl::TObject {
    std::vector<Integer> seen;
    int changes = 0;
    void Validate(TField* f) {
      seen.push_back(f->AsInteger());
      if (f->AsInteger() < 0) DatabaseError(u"negative");
    }
    void Change(TField*) { ++changes; }
  } h;
  TField* i = F(u"I");
  i->OnValidate = rtl::MethodOf<&THandlers::Validate>(&h);
  i->OnChange = rtl::MethodOf<&THandlers::Change>(&h);
  i->SetAsInteger(3);
  EXPECT_THROW(i->SetAsInteger(-1), EDatabaseError);
  EXPECT_EQ(i->AsInteger(), 3);
  EXPECT_EQ(h.seen, (std::vector<Integer>{3, -1}));
  EXPECT_EQ(h.changes, 1);
  EXPECT_TRUE(ds.Modified());
}

TEST_F(DbFields, BlobsAreWrittenAndReadThroughStreams) {
  auto* memo = static_cast<TBlobField*>(F(u"M"));
  auto* wide = static_cast<TBlobField*>(F(u"WM"));
  auto* blob = static_cast<TBlobField*>(F(u"BL"));
  // The lower-case form marks a memo without a value; once it holds text the same display turns to
  // capitals.
  EXPECT_EQ(memo->DisplayText(), u"(memo)");
  memo->SetAsString(S("Dobrý deň"));
  EXPECT_TRUE(memo->Modified());
  EXPECT_EQ(memo->DisplayText(), u"(MEMO)");
  wide->SetAsString(S("Ďakujem ☺"));
  rtl::TBytesStream source(TBytes{9, 8, 7});
  blob->LoadFromStream(&source);
  // Post ends the editing of the record and resets the memo's Modified. The Append and Cancel
  // after it leave the posted record and return to it, so the reads below come from stored data
  // and not from the edit buffer.
  ds.Post();
  EXPECT_FALSE(memo->Modified());
  ds.Append();
  EXPECT_TRUE(memo->IsNull());
  ds.Cancel();

  EXPECT_EQ(memo->AsString(), S("Dobrý deň"));
  EXPECT_EQ(wide->AsString(), S("Ďakujem ☺"));
  // Nine UTF-16 units, the last being the symbol, at two bytes each.
  EXPECT_EQ(wide->AsBytes().size(), 18u);
  rtl::TBytesStream target;
  blob->SaveToStream(&target);
  EXPECT_EQ(target.Bytes(), (TBytes{9, 8, 7}));
  EXPECT_EQ(blob->BlobSize(), 3);
  // Cancel left the data set browsing, where an assignment raises. After Edit the blob can be
  // cleared, and Cancel then brings the posted bytes back.
  EXPECT_THROW(blob->SetAsBytes({1}), EDatabaseError) << "not while browsing";
  ds.Edit();
  blob->Clear();
  EXPECT_TRUE(blob->IsNull());
  ds.Cancel();
  EXPECT_EQ(blob->AsBytes(), (TBytes{9, 8, 7}));
}

TEST_F(DbFields, TypedCharactersByFieldKind) {
  struct TCase {
    const char16_t* field;
    Char c;
    bool valid;
  };
  // A number field accepts single characters that could be part of a number, so '-' passes for an
  // integer and ',' and 'E' for a float. This says nothing about whether the finished text will
  // parse.
  const TCase cases[] = {
      {u"I", u'5', true},  {u"I", u'-', true},  {u"I", u'a', false}, {u"I", u',', false},
      {u"I", u'č', false}, {u"F", u',', true},  {u"F", u'E', true},  {u"F", u'x', false},
      {u"S", u'č', true},  {u"S", u'a', true},  {u"W", u'☺', true},  {u"N", u',', true},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(F(c.field)->IsValidChar(c.c), c.valid) << rtl::StringToUtf8(c.field) << " " << int(c.c);
}

// An 8-bit text field, memo, blob or bytes field holds only what code page
// 1250 holds: a letter it lacks was stored as "?" without a word on every
// road but the typed text ("Жук" became "???"). Every road now refuses it,
// naming the field and the first character, and the field keeps its value;
// letters of the code page are kept, and wide fields take every character.
TEST_F(DbFields, EveryRoadIntoAnEightBitFieldRefusesWhatItsCodePageLacks) {
  // The ways a text reaches a field: direct assignment, typed text and a variant. Each row of the
  // table is run through all of them, so a check placed in just one setter would fail here.
  enum TRoad { rdString, rdText, rdVariant };
  const struct {
    const char16_t* Field;
    const char16_t* Value;
    const char* Refused;  // the message; nullptr: stored as given
  } cases[] = {
      {u"S", u"Жук", "Pole „S“ nemôže obsahovať znak „Ж“."},
      {u"S", u"x😀", "Pole „S“ nemôže obsahovať znak „😀“."},
      {u"S", u"中文", "Pole „S“ nemôže obsahovať znak „中“."},
      {u"S", u"ščťž€", nullptr},
      {u"M", u"memo Жук", "Pole „M“ nemôže obsahovať znak „Ж“."},
      {u"M", u"x😀é", "Pole „M“ nemôže obsahovať znak „😀“."},
      {u"M", u"ő ä ľ € „text“", nullptr},
      {u"BL", u"Ж", "Pole „BL“ nemôže obsahovať znak „Ж“."},
      {u"BY", u"ab中", "Pole „BY“ nemôže obsahovať znak „中“."},
      {u"W", u"Жук", nullptr},
      {u"WM", u"Жук 😀", nullptr},
  };
  for (const auto& c : cases) {
    for (const TRoad road : {rdString, rdText, rdVariant}) {
      SCOPED_TRACE(rtl::StringToUtf8(c.Field) + " <- " + rtl::StringToUtf8(c.Value) + " road " +
                   std::to_string(int(road)));
      TField* f = F(c.Field);
      f->SetAsString(u"ab");
      // Read back instead of assumed to be "ab", because BY is padded to its 4 bytes and its text
      // need not equal what was assigned.
      const String before = f->AsString();
      try {
        switch (road) {
          case rdString: f->SetAsString(c.Value); break;
          case rdText: f->SetText(c.Value); break;
          case rdVariant: f->SetAsVariant(rtl::Variant(String(c.Value))); break;
        }
        EXPECT_EQ(c.Refused, nullptr) << "taken";
        if (String(c.Field) != u"BY") {
          EXPECT_EQ(f->AsString(), c.Value);
        }
      } catch (const EDatabaseError& e) {
        ASSERT_NE(c.Refused, nullptr) << Msg(e);
        EXPECT_EQ(Msg(e), c.Refused);
        EXPECT_EQ(f->AsString(), before) << "the field keeps its value";
      }
    }
  }
  EXPECT_FALSE(F(u"M")->IsValidChar(u'Ж'));
  EXPECT_TRUE(F(u"M")->IsValidChar(u'č'));
  EXPECT_TRUE(F(u"WM")->IsValidChar(u'Ж'));
}

// A letter of the code page written as its base letter and a combining mark
// (text pasted from other systems) is the letter: it was refused naming the
// very letter the field holds ("Pole „S“ nemôže obsahovať znak „Ž“.").
// The text is composed first; only a mark that stays apart is refused, and
// the message names the mark.
TEST_F(DbFields, EightBitFieldsTakeLettersWrittenDecomposed) {
  const struct {
    const char16_t* Field;
    const char16_t* Value;
    // Exactly one of Stored and Refused is set in each row, and the loop decides by Stored whether
    // an exception was expected.
    const char16_t* Stored;  // nullptr: refused
    const char* Refused;
  } cases[] = {
      {u"M", u"Z\u030Cilina", u"\u017Dilina", nullptr},
      {u"M", u"Pe\u0301ter Ko\u030Bszeg", u"P\u00E9ter K\u0151szeg", nullptr},
      {u"S", u"s\u030Cc\u030Ct\u030Cz\u030C", u"\u0161\u010D\u0165\u017E", nullptr},  // 8 units, 4 letters
      {u"BL", u"a\u0308", u"\u00E4", nullptr},
      {u"M", u"q\u030C", nullptr, "Pole „M“ nemôže obsahovať znak „\xCC\x8C“."},
      {u"S", u"Z\u030C\u0328", nullptr, "Pole „S“ nemôže obsahovať znak „\xCC\xA8“."},
  };
  for (const auto& c : cases) {
    for (int road = 0; road < 3; ++road) {
      SCOPED_TRACE(rtl::StringToUtf8(c.Field) + " <- " + rtl::StringToUtf8(c.Value) + " road " +
                   std::to_string(road));
      TField* f = F(c.Field);
      f->SetAsString(u"ab");
      try {
        switch (road) {
          case 0: f->SetAsString(c.Value); break;
          case 1: f->SetText(c.Value); break;
          default: f->SetAsVariant(rtl::Variant(String(c.Value))); break;
        }
        ASSERT_NE(c.Stored, nullptr) << "taken";
        EXPECT_EQ(f->AsString(), c.Stored);
      } catch (const EDatabaseError& e) {
        ASSERT_EQ(c.Stored, nullptr) << Msg(e);
        EXPECT_EQ(Msg(e), c.Refused);
        EXPECT_EQ(f->AsString(), u"ab");
      }
    }
  }
}

// Uniqueness ignores case as lookup does, so "s" collides with S and "f" with F. A refused rename
// leaves the old name in place. FindField answers nullptr for an unknown name, whereas FieldByName
// raises.
TEST_F(DbFields, NamesAreUniqueAndFoundIgnoringCase) {
  EXPECT_EQ(ds.FindField(u"dt"), F(u"DT"));
  EXPECT_EQ(ds.FindField(u"nope"), nullptr);
  try {
    ds.FieldByName(u"nope");
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(Msg(e), "Field 'nope' not found");
  }
  try {
    F(u"I")->SetFieldName(u"s");
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(Msg(e), "Duplicate field name 's'");
  }
  EXPECT_EQ(F(u"I")->FieldName(), u"I");
  // The pending record is dropped and the data set closed, because the field list is changed
  // below. Closing also removes the automatic fields, which is why the hand-made one later leaves
  // only lcPersistent in the set.
  ds.Cancel();
  ds.Close();
  try {
    ds.FieldDefs()->Add(u"f", ftInteger);
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(Msg(e), "Duplicate field name 'f'");
  }
  EXPECT_THROW(ds.FieldDefs()->Add(u"", ftInteger), EDatabaseError);
  // Fields of a closed data set can move between data sets; not of an open one.
  TRefDataSet other;
  other.FieldDefs()->Add(u"X", ftInteger);
  other.Open();
  // Created without an owner, so the test frees it itself. Freeing also takes it out of the data
  // set, and the name is no longer found.
  auto* loose = rtl::NewObject<TIntegerField>(nullptr);
  loose->SetFieldName(u"X");
  EXPECT_THROW(loose->SetDataSet(&other), EDatabaseError);
  other.Close();
  loose->SetDataSet(&ds);
  EXPECT_EQ(ds.FindField(u"X"), loose);
  EXPECT_EQ(ds.Fields()->LifeCycles(), (TFieldLifeCycles{lcPersistent}));
  rtl::FreeObject(loose);
  EXPECT_EQ(ds.FindField(u"X"), nullptr);
}

TEST_F(DbFields, ClassesAndFormatsAreFoundByName) {
  const TPersistentClass cls = FindClass(u"TWideStringField");
  EXPECT_EQ(cls, TWideStringField::StaticClass());
  TComponent owner;
  TFieldClass fieldClass(cls);
  // The class found by name acts as a factory here. The new field belongs to owner, so the test
  // does not free it.
  TField* made = fieldClass.Create(&owner);
  EXPECT_NE(dynamic_cast<TWideStringField*>(made), nullptr);
  EXPECT_EQ(made->Owner(), &owner);
  EXPECT_EQ(GetClass(u"TField"), TField::StaticClass()) << "ancestors come along";

  // The framework sets display formats by name where a field has one.
  EXPECT_TRUE(rtl::IsPublishedProp(F(u"F"), u"DisplayFormat"));
  EXPECT_TRUE(rtl::IsPublishedProp(F(u"I"), u"EditFormat"));
  EXPECT_TRUE(rtl::IsPublishedProp(F(u"DT"), u"DisplayFormat"));
  EXPECT_FALSE(rtl::IsPublishedProp(F(u"S"), u"DisplayFormat"));
  rtl::SetPropValue(F(u"F"), u"DisplayFormat", Variant(u"0.000"));
  F(u"F")->SetAsFloat(2);
  EXPECT_EQ(F(u"F")->DisplayText(), u"2,000");
}

// Runs the same structure in both views. The definition list is the same in each (ID, ADDR,
// ADDR.STREET, ADDR.CITY) and the dotted name finds the child either way; only the top-level
// fields differ.
TEST(DbObjectFields, AdtColumnsAsFieldsWithChildrenOrFlat) {
  for (const bool objectView : {true, false}) {
    SCOPED_TRACE(objectView ? "object view" : "flat");
    TRefDataSet ds;
    ds.FieldDefs()->Add(u"ID", ftInteger);
    TFieldDef* addr = ds.FieldDefs()->Add(u"ADDR", ftADT);
    addr->ChildDefs()->Add(u"STREET", ftWideString, 20);
    addr->ChildDefs()->Add(u"CITY", ftWideString, 20);
    ds.SetObjectView(objectView);
    ds.Open();
    EXPECT_EQ(ds.FieldDefList()->Count(), 4);
    EXPECT_EQ(ds.FieldDefList()->Strings(3), u"ADDR.CITY");
    TField* city = ds.FieldByName(u"addr.city");
    EXPECT_EQ(city->FullName(), u"ADDR.CITY");
    // Only ID is given, so STREET and CITY start as null. CITY is then filled by an edit, which
    // leaves one null child for the checks below.
    ds.AppendRecord({Variant(1)});
    ds.Edit();
    city->SetAsString(S("Košice"));
    ds.Post();
    EXPECT_EQ(ds.FieldByName(u"ADDR.CITY")->AsString(), S("Košice"));
    EXPECT_TRUE(ds.FieldByName(u"ADDR.STREET")->IsNull());
    if (objectView) {
      EXPECT_EQ(ds.FieldCount(), 2);
      EXPECT_EQ(ds.FieldList()->Count(), 4);
      auto* adt = dynamic_cast<TADTField*>(ds.FieldByName(u"ADDR"));
      ASSERT_NE(adt, nullptr);
      EXPECT_EQ(city->ParentField(), adt);
      // One child with a value is enough to make the parent not null. Its variant is an array in
      // the order of the children, here null and then the city.
      EXPECT_FALSE(adt->IsNull());
      const Variant v = adt->AsVariant();
      ASSERT_TRUE(v.IsArray());
      EXPECT_TRUE(v.ArrayView()[0].IsNull());
      EXPECT_EQ(v.ArrayView()[1].AsString(), S("Košice"));
      EXPECT_EQ(adt->DisplayText(), u"(ADT)");
    } else {
      EXPECT_EQ(ds.FieldCount(), 3) << "the children stand for the ADT column";
      EXPECT_EQ(ds.FindField(u"ADDR"), nullptr);
    }
  }
}

}  // namespace
}  // namespace vcltest
