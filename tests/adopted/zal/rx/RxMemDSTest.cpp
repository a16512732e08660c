// The memory data set: its record cycle, layout limit, identifiers,
// sorting, loading with the wait window and question, and display formats.
#include "adopted/zal/rx/RxMemDS.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <map>
#include <optional>
#include <random>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "adopted/zal/MemDataTestSupport.h"
#include "platform/db/DbBookmarkList.h"
#include "platform/db/DbConsts.h"
#include "platform/db/DbDataLinks.h"
#include "base/lib/Core/uWaitWinObject.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlLocale.h"
#include "zt/zrl/uFunc.h"

namespace {

using namespace zt;
using namespace vcl;
using memtest::MemNames;
using memtest::MakeMemTable;

TEST(RxMemDS, RecordCycleKeepsTypedValuesNullsAndPositions) {
  TRxMemoryData ds;
  ds.FieldDefs()->Add(u"ID", ftInteger);
  ds.FieldDefs()->Add(u"NAME", ftString, 20);
  ds.FieldDefs()->Add(u"WIDE", ftWideString, 10);
  ds.FieldDefs()->Add(u"AMOUNT", ftFloat);
  ds.FieldDefs()->Add(u"FLAG", ftBoolean);
  ds.FieldDefs()->Add(u"BIG", ftLargeint);
  ds.FieldDefs()->Add(u"SMALL", ftSmallint);
  ds.FieldDefs()->Add(u"MEMO", ftMemo);
  ds.Open();
  ds.AppendRecord({Variant(1), Variant(u"Čaj"), Variant(u"Žltý"), Variant(1.5), Variant(true),
                   Variant(Int64(1) << 40), Variant(-3), Variant(u"dlhý text")});
  ds.AppendRecord({Variant(2), Variant::Null(), Variant::Null(), Variant::Null(), Variant(false),
                   Variant::Null(), Variant::Null(), Variant::Null()});
  ASSERT_EQ(ds.RecordCount(), 2);
  ds.First();
  EXPECT_EQ(U8(ds.FieldByName(u"NAME")->AsString()), "Čaj");
  EXPECT_EQ(U8(ds.FieldByName(u"WIDE")->AsString()), "Žltý");
  EXPECT_DOUBLE_EQ(ds.FieldByName(u"AMOUNT")->AsFloat(), 1.5);
  EXPECT_TRUE(ds.FieldByName(u"FLAG")->AsBoolean());
  EXPECT_EQ(ds.FieldByName(u"BIG")->AsLargeInt(), Int64(1) << 40);
  EXPECT_EQ(ds.FieldByName(u"SMALL")->AsInteger(), -3);
  EXPECT_EQ(U8(ds.FieldByName(u"MEMO")->AsString()), "dlhý text");
  ds.Next();
  EXPECT_TRUE(ds.FieldByName(u"NAME")->IsNull());
  EXPECT_TRUE(ds.FieldByName(u"AMOUNT")->IsNull());
  EXPECT_TRUE(ds.FieldByName(u"MEMO")->IsNull());
  EXPECT_FALSE(ds.FieldByName(u"FLAG")->IsNull());

  // Edit the first record, cancel a memo change, insert before the second.
  ds.First();
  ds.Edit();
  ds.FieldByName(u"NAME")->SetAsString(u"Káva");
  ds.FieldByName(u"MEMO")->SetAsString(u"nový");
  ds.Post();
  ds.Edit();
  ds.FieldByName(u"MEMO")->SetAsString(u"zahodený");
  ds.Cancel();
  EXPECT_EQ(U8(ds.FieldByName(u"MEMO")->AsString()), "nový");
  ds.Next();
  ds.Insert();
  ds.FieldByName(u"ID")->SetAsInteger(3);
  ds.Post();
  EXPECT_EQ(ds.RecNo(), 2);
  EXPECT_EQ(ds.FieldByName(u"ID")->AsInteger(), 3);
  ds.Delete();
  EXPECT_EQ(ds.FieldByName(u"ID")->AsInteger(), 2);
  ds.Insert();
  ds.FieldByName(u"ID")->SetAsInteger(3);
  ds.Post();
  EXPECT_EQ(MemNames(ds, u"ID"), "1,3,2");
  ds.Last();
  ds.Prior();
  ds.Delete();
  EXPECT_EQ(MemNames(ds, u"ID"), "1,2");
  ds.First();
  EXPECT_EQ(U8(ds.FieldByName(u"NAME")->AsString()), "Káva");
  // Writing outside an editing state is refused.
  EXPECT_THROW(ds.FieldByName(u"ID")->SetAsInteger(9), EDatabaseError);
}

TEST(RxMemDS, RecordSizeLimitCountsEveryValueInFull) {
  TRxMemoryData big;
  for (int i = 0; i < 9; ++i) big.FieldDefs()->Add(u"F" + rtl::IntToStr(i), ftString, 8000);
  try {
    big.Open();
    FAIL() << "opened";
  } catch (const ERxMemDSRecordSizeOverflow& e) {
    EXPECT_NE(Msg(e).find("max. možná veľkosť 65535, aktuálna veľkosť 72018"), std::string::npos) << Msg(e);
  }
  EXPECT_FALSE(big.Active());

  // 8 x 8,002 + 1,519 = 65,535 bytes: exactly at the limit.
  TRxMemoryData fits;
  for (int i = 0; i < 8; ++i) fits.FieldDefs()->Add(u"F" + rtl::IntToStr(i), ftString, 8000);
  fits.FieldDefs()->Add(u"LAST", ftString, 1517);
  fits.Open();
  fits.AppendRecord({Variant(u"a"), Variant(), Variant(), Variant(), Variant(), Variant(), Variant(),
                     Variant(), Variant(u"koniec")});
  EXPECT_EQ(U8(fits.FieldByName(u"LAST")->AsString()), "koniec");
}

// Declared sizes near the 32-bit limit: the stored size of each value and
// of the record is counted in 64 bits, so none wraps into a small layout
// that writing a field would overrun.
TEST(RxMemDS, HugeDeclaredSizesAreRefusedNotWrapped) {
  struct Def {
    TFieldType Type;
    Integer Size;
  };
  const Integer big = 0x3FFFFFFE;  // the largest size a text field takes
  struct Case {
    std::vector<Def> Defs;
    const char* Shown;  // the size the message reports; nullptr: "Invalid field size"
  } cases[] = {
      // 4 x 2^30 = 2^32: the sum wrapped to 0 in 32 bits.
      {{{ftString, big}, {ftString, big}, {ftString, big}, {ftString, big}}, "aktuálna veľkosť 4294967296"},
      // Wrapped to a negative sum, which is below any limit.
      {{{ftWideString, big}, {ftWideString, big}}, "aktuálna veľkosť 4294967294"},
      // Wrapped to a few bytes past the limit's reach.
      {{{ftString, big}, {ftString, big}, {ftString, big}, {ftString, big}, {ftInteger, 0}},
       "aktuálna veľkosť 4294967301"},
      // One value alone over the limit, the others small.
      {{{ftInteger, 0}, {ftString, 70000}}, "aktuálna veľkosť 70007"},
      // A negative size would move the offsets backwards.
      {{{ftString, -5}, {ftString, 10}}, nullptr},
      {{{ftBytes, -1}}, nullptr},
  };
  for (const Case& c : cases) {
    TRxMemoryData ds;
    for (size_t i = 0; i < c.Defs.size(); ++i)
      ds.FieldDefs()->Add(u"F" + rtl::IntToStr(Integer(i)), c.Defs[i].Type, c.Defs[i].Size);
    try {
      ds.Open();
      ADD_FAILURE() << "opened: " << (c.Shown ? c.Shown : "negative");
    } catch (const ERxMemDSRecordSizeOverflow& e) {
      ASSERT_NE(c.Shown, nullptr) << Msg(e);
      EXPECT_NE(Msg(e).find(c.Shown), std::string::npos) << Msg(e);
    } catch (const EDatabaseError& e) {
      EXPECT_EQ(c.Shown, nullptr) << Msg(e);
      EXPECT_EQ(Msg(e), "Invalid field size");
    }
    EXPECT_FALSE(ds.Active());
  }

  // The same definitions arriving from another data set's structure.
  TRxMemoryData source;
  source.FieldDefs()->Add(u"ID", ftInteger);
  source.FieldDefs()->Add(u"TEXT", ftWideString, big);
  source.FieldDefs()->Add(u"MORE", ftWideString, big);
  TRxMemoryData copy;
  copy.CopyStructure(&source);
  EXPECT_THROW(copy.Open(), ERxMemDSRecordSizeOverflow);
  EXPECT_FALSE(copy.Active());
}

TEST(RxMemDS, IdentifiersAreNeverGivenTwice) {
  auto ds = MakeMemTable({u"a", u"b", u"c"});
  auto idOf = [&] {
    const TBookmark b = ds->GetBookmark();
    Integer id = 0;
    std::memcpy(&id, b.data(), 4);
    return id;
  };
  ds->Last();
  EXPECT_EQ(idOf(), std::numeric_limits<Integer>::min() + 3);
  ds->Delete();
  ds->AppendRecord({Variant(4), Variant(u"d")});
  ds->Last();
  EXPECT_EQ(idOf(), std::numeric_limits<Integer>::min() + 4) << "deleting some keeps the counter";
  const TBookmark old = ds->GetBookmark();
  while (!ds->IsEmpty()) ds->Delete();
  ds->AppendRecord({Variant(5), Variant(u"e")});
  EXPECT_EQ(idOf(), std::numeric_limits<Integer>::min() + 5) << "deleting all keeps it too";
  EXPECT_TRUE(ds->BookmarkValid(ds->GetBookmark()));
  EXPECT_FALSE(ds->BookmarkValid(TBookmark{1, 2}));
  EXPECT_FALSE(ds->BookmarkValid(old)) << "a deleted record's bookmark names nothing";

  // Emptying and closing keep the counter as well; an old bookmark never
  // lands on a new record.
  ds->EmptyTable();
  ds->AppendRecord({Variant(6), Variant(u"f")});
  ds->AppendRecord({Variant(7), Variant(u"g")});
  EXPECT_EQ(idOf(), std::numeric_limits<Integer>::min() + 7);
  EXPECT_FALSE(ds->BookmarkValid(old));
  ds->Close();
  ds->Open();
  ds->AppendRecord({Variant(8), Variant(u"h")});
  EXPECT_EQ(idOf(), std::numeric_limits<Integer>::min() + 8);
  ds->GotoBookmark(old);
  EXPECT_EQ(U8(ds->FieldByName(u"NAME")->AsString()), "h") << "the cursor stays where it was";
}

// A grid's selection keeps bookmarks; after the table was emptied and
// filled again, deleting the selection must not hit the new records.
TEST(RxMemDS, DeletingAStaleSelectionLeavesNewRecords) {
  auto ds = MakeMemTable({u"a", u"b", u"c"});
  TDataSource source;
  source.SetDataSet(ds.get());
  TDataLink link;
  link.SetDataSource(&source);
  TBookmarkList selection(&link);
  ds->First();
  ds->Next();
  selection.SetCurrentRowSelected(true);  // "b"
  ds->EmptyTable();
  for (const char16_t* name : {u"x", u"y", u"z"}) ds->AppendRecord({Variant(1), Variant(name)});
  ds->First();
  EXPECT_FALSE(selection.CurrentRowSelected());
  ds->Next();
  EXPECT_FALSE(selection.CurrentRowSelected()) << "the old bookmark names no new record";
  selection.Delete();
  EXPECT_EQ(MemNames(*ds), "x,y,z");
  EXPECT_EQ(selection.Count(), 0);

  // A selected record deleted elsewhere drops out on refresh.
  ds->First();
  ds->Next();
  selection.SetCurrentRowSelected(true);  // "y"
  ds->Delete();
  EXPECT_TRUE(selection.Refresh());
  EXPECT_EQ(selection.Count(), 0);
  link.SetDataSource(nullptr);
}

TEST(RxMemDS, BookmarksCompareByCreationNotTableOrder) {
  auto ds = MakeMemTable({u"B", u"A"});
  ds->SortOnFields(u"NAME", false, false);
  ASSERT_EQ(MemNames(*ds), "A,B");
  ds->First();
  const TBookmark a = ds->GetBookmark();
  ds->Next();
  const TBookmark b = ds->GetBookmark();
  EXPECT_EQ(ds->CompareBookmarks(b, a), -1);
  EXPECT_EQ(ds->CompareBookmarks(a, b), 1);
  EXPECT_EQ(ds->CompareBookmarks(TBookmark(), a), -1);
  EXPECT_EQ(ds->CompareBookmarks(TBookmark(), TBookmark()), 0);
  ds->GotoBookmark(b);
  EXPECT_EQ(U8(ds->FieldByName(u"NAME")->AsString()), "B");
}

struct TMemFilterFixture : rtl::TObject {
  String Reject;
  void Filter(TDataSet* ds, bool& accept) {
    accept = Reject != u"*" && ds->FieldByName(u"NAME")->AsString() != Reject;
  }
};

TEST(RxMemDS, FilterSkipsRecordsAndRejectingAllLeavesBothEdges) {
  auto ds = MakeMemTable({u"a", u"b", u"c"});
  TMemFilterFixture filter;
  filter.Reject = u"b";
  ds->SetOnFilterRecord(rtl::MethodOf<&TMemFilterFixture::Filter>(&filter));
  ds->SetFiltered(true);
  EXPECT_EQ(MemNames(*ds), "a,c");
  EXPECT_FALSE(ds->IsSequenced());
  EXPECT_EQ(ds->RecordCount(), 3) << "the count ignores the filter";
  filter.Reject = u"*";
  ds->SetFiltered(false);
  ds->SetFiltered(true);
  ds->First();
  EXPECT_TRUE(ds->Bof());
  EXPECT_TRUE(ds->Eof());
}

// Accounts whose parent is a lookup field into the same records: the
// parent's name found by its ID. The first record has a parent, so that
// the first record read into an empty window looks up the others.
struct TMemParents : rtl::TObject {
  TRxMemoryData Accounts;
  TField* Parent = nullptr;
  String Reject;
  TMemParents() {
    Accounts.FieldDefs()->Add(u"ID", ftInteger);
    Accounts.FieldDefs()->Add(u"NAME", ftWideString, 20);
    Accounts.FieldDefs()->Add(u"PARENT_ID", ftInteger);
    for (Integer i = 0; i < 3; ++i) Accounts.FieldDefs()->Items(i)->CreateField(&Accounts);
    Parent = rtl::NewObject<TWideStringField>(&Accounts);
    Parent->SetFieldName(u"PARENT");
    Parent->SetSize(20);
    Parent->SetFieldKind(fkLookup);
    Parent->SetLookupDataSet(&Accounts);
    Parent->SetKeyFields(u"PARENT_ID");
    Parent->SetLookupKeyFields(u"ID");
    Parent->SetLookupResultField(u"NAME");
    Parent->SetDataSet(&Accounts);
    Accounts.Open();
    Accounts.AppendRecord({Variant(2), Variant(u"Pokladnica"), Variant(1)});
    Accounts.AppendRecord({Variant(1), Variant(u"Majetok")});
    Accounts.AppendRecord({Variant(3), Variant(u"Banka"), Variant(2)});
    Accounts.AppendRecord({Variant(4), Variant(u"Záväzky"), Variant(9)});
  }
  void Filter(TDataSet* ds, bool& accept) { accept = ds->FieldByName(u"PARENT")->AsString() != Reject; }
  // Each shown record as NAME/PARENT, from the first.
  std::string Shown() {
    std::string out;
    for (Accounts.First(); !Accounts.Eof(); Accounts.Next())
      out += U8(Accounts.FieldByName(u"NAME")->AsString()) + "/" + U8(Parent->AsString()) + " ";
    return out;
  }
};

// A lookup field into its own data set shows each record's parent (it was
// empty in every record: the data set refused to look itself up while it
// calculated), whether the record is read by a walk, edited, or read by a
// filter that asks about the parent; the cursor, the record being edited
// and its modified flag stay.
TEST(RxMemDS, ALookupFieldIntoItsOwnRecordsShowsEachParent) {
  TMemParents t;
  EXPECT_EQ(t.Shown(), "Pokladnica/Majetok Majetok/ Banka/Pokladnica Záväzky/ ");

  // A new parent key shows its name while the record is edited, and
  // leaving the record posts the edit.
  t.Accounts.First();
  t.Accounts.MoveBy(2);
  t.Accounts.Edit();
  t.Accounts.FieldByName(u"PARENT_ID")->SetAsInteger(4);
  EXPECT_EQ(U8(t.Parent->AsString()), "Záväzky");
  EXPECT_EQ(t.Accounts.State(), dsEdit);
  EXPECT_TRUE(t.Accounts.Modified());
  EXPECT_EQ(t.Accounts.FieldByName(u"ID")->AsInteger(), 3);
  t.Accounts.Next();
  EXPECT_EQ(t.Shown(), "Pokladnica/Majetok Majetok/ Banka/Záväzky Záväzky/ ");

  // A filter that reads the parent sees each record's own, and a shown
  // record whose parent the filter hides still shows it.
  t.Reject = u"Majetok";
  t.Accounts.SetOnFilterRecord(rtl::MethodOf<&TMemParents::Filter>(&t));
  t.Accounts.SetFiltered(true);
  EXPECT_EQ(t.Shown(), "Majetok/ Banka/Záväzky Záväzky/ ");
  t.Reject = u"";
  t.Accounts.SetFiltered(false);
  t.Accounts.SetFiltered(true);
  EXPECT_EQ(t.Shown(), "Pokladnica/Majetok Banka/Záväzky ");
}

// A name looked up beside an edit (as a grid looks up a name typed into a
// lookup cell) and not found leaves the edit modified, so that leaving the
// record posts what was typed into it (the walk cleared the flag, and the
// record was cancelled).
TEST(RxMemDS, ANameNotFoundBesideAnEditKeepsTheEdit) {
  TMemParents t;
  t.Accounts.First();
  t.Accounts.Next();
  t.Accounts.Edit();
  t.Accounts.FieldByName(u"NAME")->SetAsString(u"Aktíva");
  TField* names = t.Accounts.FieldByName(u"NAME");
  for (const char16_t* name : {u"Banka", u"nikto"}) {
    SCOPED_TRACE(U8(name));
    const Variant found = t.Accounts.LookupAside([&] { return names->AsString() == name; }, u"ID");
    EXPECT_EQ(found.IsNull(), String(name) == u"nikto");
    EXPECT_EQ(t.Accounts.State(), dsEdit);
    EXPECT_TRUE(t.Accounts.Modified());
    EXPECT_EQ(U8(names->AsString()), "Aktíva");
  }
  t.Accounts.Next();
  EXPECT_EQ(t.Shown(), "Pokladnica/Aktíva Aktíva/ Banka/Pokladnica Záväzky/ ");
}

TEST(RxMemDS, SortingOrdersNullsFirstAndKeepsCreationOrderForTies) {
  auto ds = MakeMemTable({u"b", u"", u"a", u"B", u""});
  ds->SortOnFields(u"NAME", true, false);
  EXPECT_EQ(MemNames(*ds, u"SEQ"), "2,5,3,1,4");
  EXPECT_EQ(ds->IndexFieldCount(), 1);
  EXPECT_EQ(U8(ds->GetIndexField(0)), "NAME");
  ds->SortOnFields(u"NAME", true, true);
  EXPECT_EQ(MemNames(*ds, u"SEQ"), "4,1,3,5,2");
  EXPECT_TRUE(ds->DescendingSort());
  // Case-sensitive: lower case first in the user's locale.
  ds->SortOnFields(u"NAME;SEQ", false, false);
  EXPECT_EQ(MemNames(*ds, u"SEQ"), "2,5,3,1,4");
}

TEST(RxMemDS, UnsortableFieldsAreRefusedAndTypesWithoutOrderKeepCreationOrder) {
  TRxMemoryData ds;
  auto* seq = new TIntegerField(&ds);
  seq->SetFieldName(u"SEQ");
  seq->SetDataSet(&ds);
  auto* amount = new TBCDField(&ds);
  amount->SetFieldName(u"AMOUNT");
  amount->SetDataSet(&ds);
  auto* calc = new TStringField(&ds);
  calc->SetFieldName(u"CALC");
  calc->SetFieldKind(fkCalculated);
  calc->SetDataSet(&ds);
  ds.Open();
  for (int i : {3, 1, 2}) ds.AppendRecord({Variant(i), Variant(double(10 - i))});
  ds.SortOnFields(u"AMOUNT", false, false);
  EXPECT_EQ(MemNames(ds, u"SEQ"), "3,1,2");
  try {
    ds.SortOnFields(u"SEQ;CALC", false, true);
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_NE(Msg(e).find("Field 'CALC' is not sortable due to its FieldKind and DataType"), std::string::npos);
  }
  EXPECT_FALSE(ds.DescendingSort()) << "the flags keep their previous values";
  EXPECT_EQ(ds.IndexFieldCount(), 1) << "the fields named before it stay";
  EXPECT_EQ(MemNames(ds, u"SEQ"), "3,1,2");
  EXPECT_THROW(ds.SortOnFields(u"MISSING", false, false), EDatabaseError);
  EXPECT_FALSE(ds.IsSortableField(u"CALC"));
  EXPECT_TRUE(ds.IsSortableField(u"SEQ"));
  ds.Close();
  EXPECT_EQ(ds.IndexFieldCount(), 0) << "closing forgets the sort";
}

TEST(RxMemDS, AutoIncAndBlobStreams) {
  TRxMemoryData ds;
  ds.FieldDefs()->Add(u"ID", ftAutoInc);
  ds.FieldDefs()->Add(u"DATA", ftBlob);
  ds.Open();
  ds.Append();
  {
    auto stream = ds.CreateBlobStream(ds.FieldByName(u"DATA"), bmWrite);
    stream->WriteBuffer("\x01\x02\x03", 3);
  }
  ds.Post();
  ds.Append();
  ds.Post();
  EXPECT_EQ(MemNames(ds, u"ID"), "1,2");
  ds.First();
  auto* blob = static_cast<TBlobField*>(ds.FieldByName(u"DATA"));
  EXPECT_EQ(blob->AsBytes(), (TBytes{1, 2, 3}));
  EXPECT_THROW(ds.CreateBlobStream(blob, bmWrite), EDatabaseError) << "not in edit mode";
  ds.Next();
  EXPECT_TRUE(blob->IsNull());
}

// Edits of a blob happen in the edit buffer alone: the stored record keeps
// its bytes until Post, whatever the stream does (write, append, cut,
// truncate), and Cancel shows them again; other records never change.
TEST(RxMemDS, BlobChangesStayInTheEditBufferUntilPost) {
  TRxMemoryData ds;
  ds.FieldDefs()->Add(u"ID", ftInteger);
  ds.FieldDefs()->Add(u"DATA", ftBlob);
  ds.Open();
  auto* blob = static_cast<TBlobField*>(ds.FieldByName(u"DATA"));
  for (int i = 1; i <= 2; ++i) {
    ds.Append();
    ds.FieldByName(u"ID")->SetAsInteger(i);
    blob->SetAsBytes(TBytes{Byte(i), Byte(i), Byte(i)});
    ds.Post();
  }
  const auto bytesOf = [&](int id) {
    ds.Locate(u"ID", Variant(id), {});
    return blob->AsBytes();
  };
  struct TCase {
    const char* What;
    std::function<void(rtl::TStream&)> Change;
    TBlobStreamMode Mode;
    TBytes After;
  } const cases[] = {
      {"write", [](rtl::TStream& s) { s.WriteBuffer("\x09", 1); }, bmWrite, {9}},
      {"append", [](rtl::TStream& s) { s.Seek(0, rtl::soEnd); s.WriteBuffer("\x07", 1); }, bmReadWrite, {1, 1, 1, 7}},
      {"overwrite", [](rtl::TStream& s) { s.WriteBuffer("\x05", 1); }, bmReadWrite, {5, 1, 1}},
      {"cut", [](rtl::TStream& s) { s.SetSize(1); }, bmReadWrite, {1}},
      {"truncate", [](rtl::TStream& s) { static_cast<TMemBlobStream&>(s).Truncate(); }, bmReadWrite, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    for (const bool post : {false, true}) {
      ds.Locate(u"ID", Variant(1), {});
      ds.Edit();
      blob->SetAsBytes(TBytes{1, 1, 1});
      ds.Post();
      ds.Edit();
      {
        auto stream = ds.CreateBlobStream(blob, c.Mode);
        c.Change(*stream);
      }
      EXPECT_EQ(blob->AsBytes(), c.After) << "the edit buffer shows the change";
      if (post) ds.Post();
      else ds.Cancel();
      EXPECT_EQ(bytesOf(1), post ? c.After : (TBytes{1, 1, 1}));
      EXPECT_EQ(bytesOf(2), (TBytes{2, 2, 2}));
      EXPECT_EQ(bytesOf(1), post ? c.After : (TBytes{1, 1, 1})) << "read again after moving away";
    }
  }
}

// Sorting by keys made once per record orders exactly as comparing the
// fields' values does: nulls first, numbers by value (a negative zero equal
// to zero), texts by the Slovak collation with or without case, ties in
// creation order, descending the whole order reversed.
TEST(RxMemDS, SortingOrdersAsTheValuesCompare) {
  TRxMemoryData ds;
  ds.FieldDefs()->Add(u"SEQ", ftInteger);
  ds.FieldDefs()->Add(u"NAME", ftString, 12);
  ds.FieldDefs()->Add(u"WIDE", ftWideString, 12);
  ds.FieldDefs()->Add(u"AMOUNT", ftFloat);
  ds.FieldDefs()->Add(u"SMALL", ftSmallint);
  ds.FieldDefs()->Add(u"BIG", ftLargeint);
  ds.FieldDefs()->Add(u"FLAG", ftBoolean);
  ds.Open();
  const char* const names[] = {"chata", "Chata", "hrad", "čaj", "Čaj", "cukor", "a b", "a-b", "", "ab", "Ab", "ž"};
  const double amounts[] = {0.0, -0.0, -1.5, 1e300, -1e300, 2.25, 1.0 / 3};
  struct TRow {
    int Seq;
    std::optional<String> Name, Wide;
    std::optional<double> Amount;
    std::optional<int> Small;
    std::optional<Int64> Big;
    std::optional<bool> Flag;
  };
  std::vector<TRow> rows;
  std::mt19937 random(5);
  const auto maybe = [&](auto value) { return random() % 5 == 0 ? std::nullopt : std::optional(value); };
  for (int seq = 1; seq <= 300; ++seq) {
    TRow r{seq,
           maybe(rtl::Utf8ToString(names[random() % std::size(names)])),
           maybe(rtl::Utf8ToString(names[random() % std::size(names)])),
           maybe(amounts[random() % std::size(amounts)]),
           maybe(int(random() % 7) - 3),
           maybe(Int64(random() % 5) * (Int64(1) << 40) - (Int64(1) << 41)),
           maybe(random() % 2 == 0)};
    const auto v = [](const auto& o) { return o ? Variant(*o) : Variant::Null(); };
    ds.AppendRecord({Variant(seq), v(r.Name), v(r.Wide), v(r.Amount), v(r.Small), v(r.Big), v(r.Flag)});
    rows.push_back(r);
  }
  const auto cmp = [](const auto& a, const auto& b, auto compare) {
    if (!a || !b) return a ? 1 : (b ? -1 : 0);
    return compare(*a, *b);
  };
  const auto num = [](auto x, auto y) { return x < y ? -1 : (x > y ? 1 : 0); };
  const char16_t* const sorts[] = {u"NAME", u"WIDE;AMOUNT", u"AMOUNT;NAME", u"SMALL;BIG;FLAG", u"FLAG;WIDE;SMALL"};
  for (const char16_t* fields : sorts) {
    for (const bool caseInsensitive : {false, true}) {
      for (const bool descending : {false, true}) {
        SCOPED_TRACE(U8(fields) + (caseInsensitive ? " case-blind" : "") + (descending ? " descending" : ""));
        const auto text = [&](const String& a, const String& b) {
          return caseInsensitive ? rtl::AnsiCompareText(a, b) : rtl::AnsiCompareStr(a, b);
        };
        const auto byField = [&](const TRow& a, const TRow& b, StringView f) {
          if (f == u"NAME") return cmp(a.Name, b.Name, text);
          if (f == u"WIDE") return cmp(a.Wide, b.Wide, text);
          if (f == u"AMOUNT") return cmp(a.Amount, b.Amount, num);
          if (f == u"SMALL") return cmp(a.Small, b.Small, num);
          if (f == u"BIG") return cmp(a.Big, b.Big, num);
          return cmp(a.Flag, b.Flag, num);
        };
        std::vector<TRow> expected = rows;
        std::sort(expected.begin(), expected.end(), [&](const TRow& a, const TRow& b) {
          int c = 0;
          for (StringView rest = fields; c == 0 && !rest.empty();) {
            const size_t end = std::min(rest.find(u';'), rest.size());
            c = byField(a, b, rest.substr(0, end));
            rest.remove_prefix(std::min(end + 1, rest.size()));
          }
          if (c == 0) c = num(a.Seq, b.Seq);
          return descending ? c > 0 : c < 0;
        });
        std::string want;
        for (const TRow& r : expected) want += (want.empty() ? "" : ",") + std::to_string(r.Seq);
        ds.SortOnFields(fields, caseInsensitive, descending);
        EXPECT_EQ(MemNames(ds, u"SEQ"), want);
      }
    }
  }
}

// A table seen by bookmark, record number and record position stays right
// through every kind of change: appending, inserting before the cursor,
// deleting, exchanging and moving records, sorting, and records given
// identifiers of their own, checked against a plain list after each step.
TEST(RxMemDS, PositionsAndBookmarksFollowEveryChangeOfTheTable) {
  struct TExposed : TRxMemoryData {
    using TRxMemoryData::ExchangeRecords;
  } ds;
  ds.FieldDefs()->Add(u"SEQ", ftInteger);
  ds.FieldDefs()->Add(u"KEY", ftInteger);
  ds.Open();
  std::vector<int> model;  // SEQ of each record in table order
  std::map<int, int> keyOf;
  std::map<int, TBookmark> bookmarkOf;
  std::map<int, Int64> idRank;  // ties of a sort go by identifier
  int next = 0;
  std::mt19937 random(11);
  const auto add = [&](bool append) {
    const int seq = ++next;
    const int key = int(random() % 50);
    size_t at = model.size();
    if (append) {
      ds.Append();
    } else {
      at = model.empty() ? 0 : random() % model.size();
      if (!model.empty()) ds.GotoBookmark(bookmarkOf[model[at]]);
      ds.Insert();
    }
    ds.FieldByName(u"SEQ")->SetAsInteger(seq);
    ds.FieldByName(u"KEY")->SetAsInteger(key);
    ds.Post();
    model.insert(model.begin() + std::ptrdiff_t(at), seq);
    keyOf[seq] = key;
    idRank[seq] = seq;
    bookmarkOf[seq] = ds.GetBookmark();
  };
  for (int i = 0; i < 100; ++i) add(true);
  for (int step = 0; step < 1500; ++step) {
    const unsigned op = random() % 10;
    if (op < 2) {
      add(true);
    } else if (op < 4) {
      add(false);
    } else if (op < 6 && !model.empty()) {
      const size_t at = random() % model.size();
      ds.GotoBookmark(bookmarkOf[model[at]]);
      ds.Delete();
      model.erase(model.begin() + std::ptrdiff_t(at));
    } else if (op < 7 && model.size() > 1) {
      const size_t a = random() % model.size(), b = random() % model.size();
      ds.ExchangeRecords(Integer(a), Integer(b));
      std::swap(model[a], model[b]);
    } else if (op < 8 && model.size() > 1) {
      const size_t from = random() % model.size(), to = random() % model.size();
      ds.Records(Integer(from))->SetIndex(Integer(to));
      const int seq = model[from];
      model.erase(model.begin() + std::ptrdiff_t(from));
      model.insert(model.begin() + std::ptrdiff_t(to), seq);
    } else if (op < 9) {
      const bool descending = random() % 2 == 0;
      ds.SortOnFields(u"KEY", false, descending);
      std::stable_sort(model.begin(), model.end(), [&](int a, int b) {
        const int ka = keyOf[a], kb = keyOf[b];
        const Int64 ra = idRank[a], rb = idRank[b];
        return descending ? (ka != kb ? ka > kb : ra > rb) : (ka != kb ? ka < kb : ra < rb);
      });
    } else if (!model.empty()) {
      // A record given an identifier of its own is found by it, and no
      // longer by the old one.
      const size_t k = random() % model.size();
      const Integer id = 2000000 + step;
      const TBookmark old = bookmarkOf[model[k]];
      ds.Records(Integer(k))->SetID(id);
      TBookmark renamed(4);
      std::memcpy(renamed.data(), &id, 4);
      ASSERT_FALSE(ds.BookmarkValid(old));
      ASSERT_TRUE(ds.BookmarkValid(renamed));
      bookmarkOf[model[k]] = renamed;
      idRank[model[k]] = Int64(1) << 40 | step;
    }
    ds.Resync({});
    ASSERT_EQ(ds.RecordCount(), Integer(model.size())) << "step " << step;
    for (int probe = 0; probe < 5 && !model.empty(); ++probe) {
      const size_t k = random() % model.size();
      ds.GotoBookmark(bookmarkOf[model[k]]);
      ASSERT_EQ(ds.RecNo(), Integer(k) + 1) << "step " << step;
      ASSERT_EQ(ds.FieldByName(u"SEQ")->AsInteger(), model[k]) << "step " << step;
      ASSERT_EQ(ds.Records(Integer(k))->Index(), Integer(k)) << "step " << step;
    }
    if (step % 100 == 0) {
      std::string want;
      for (int seq : model) want += (want.empty() ? "" : ",") + std::to_string(seq);
      ASSERT_EQ(MemNames(ds, u"SEQ"), want) << "step " << step;
    }
  }
}

// Records deleted one by one in the middle leave holes in the table that
// reading steps over: walks forward and back, jumps by record number and by
// bookmark, exchanges and appends between the deletes all see the table as
// it is, before and after the holes are squeezed out.
TEST(RxMemDS, DeletedRecordsLeaveNoTraceInPositionsOrWalks) {
  struct TExposed : TRxMemoryData {
    using TRxMemoryData::ExchangeRecords;
  } ds;
  ds.FieldDefs()->Add(u"SEQ", ftInteger);
  ds.Open();
  std::vector<int> model;
  std::map<int, TBookmark> bookmarkOf;
  int next = 0;
  const auto append = [&] {
    ds.AppendRecord({Variant(++next)});
    model.push_back(next);
    bookmarkOf[next] = ds.GetBookmark();
  };
  for (int i = 0; i < 3000; ++i) append();
  std::mt19937 random(5);
  const auto walk = [&](const char* when) {
    SCOPED_TRACE(when);
    std::vector<int> forward, back;
    for (ds.First(); !ds.Eof(); ds.Next()) forward.push_back(ds.FieldByName(u"SEQ")->AsInteger());
    for (ds.Last(); !ds.Bof(); ds.Prior()) back.push_back(ds.FieldByName(u"SEQ")->AsInteger());
    std::reverse(back.begin(), back.end());
    ASSERT_EQ(forward, model);
    ASSERT_EQ(back, model);
  };
  for (int step = 0; step < 2800; ++step) {
    const size_t at = random() % model.size();
    ds.GotoBookmark(bookmarkOf[model[at]]);
    ASSERT_EQ(ds.RecNo(), Integer(at) + 1) << "step " << step;
    ds.Delete();
    model.erase(model.begin() + std::ptrdiff_t(at));
    if (model.empty()) break;
    ASSERT_EQ(ds.RecordCount(), Integer(model.size()));
    // Where the cursor went: the record after the deleted one, or the
    // last.
    ASSERT_EQ(ds.FieldByName(u"SEQ")->AsInteger(), model[std::min(at, model.size() - 1)]) << "step " << step;
    if (step % 7 == 0 && model.size() > 1) {
      const size_t a = random() % model.size(), b = random() % model.size();
      ds.ExchangeRecords(Integer(a), Integer(b));
      std::swap(model[a], model[b]);
      ds.Resync({});
    }
    if (step % 11 == 0) append();
    for (int probe = 0; probe < 3; ++probe) {
      const size_t k = random() % model.size();
      ds.SetRecNo(Integer(k) + 1);
      ASSERT_EQ(ds.FieldByName(u"SEQ")->AsInteger(), model[k]) << "step " << step;
      ASSERT_EQ(ds.Records(Integer(k))->Index(), Integer(k)) << "step " << step;
      const size_t j = random() % model.size();
      ds.GotoBookmark(bookmarkOf[model[j]]);
      ASSERT_EQ(ds.RecNo(), Integer(j) + 1) << "step " << step;
    }
    if (step % 400 == 0) walk(("step " + std::to_string(step)).c_str());
  }
  walk("at the end");
}

// Deleting a record costs the same at any table size: a third of 300,000
// records deleted one by one, each found by its bookmark, takes a fraction
// of a second; when each delete moved and renumbered the records behind it
// the same took most of a minute.
TEST(RxMemDS, DeletingRecordsOneByOneStaysLinear) {
  TRxMemoryData ds;
  ds.FieldDefs()->Add(u"SEQ", ftInteger);
  ds.Open();
  ds.DisableControls();
  constexpr int kRecords = 300000;
  std::vector<TBookmark> bookmarks;
  bookmarks.reserve(kRecords);
  for (int i = 0; i < kRecords; ++i) {
    ds.AppendRecord({Variant(i)});
    bookmarks.push_back(ds.GetBookmark());
  }
  // The processor time the deletes take (a busy machine stretches the
  // time on the wall, not this).
  const std::clock_t started = std::clock();
  // Every third record, from the front: each delete is in the first half
  // of what is left for most of the run.
  for (int i = 0; i < kRecords; i += 3) {
    ds.GotoBookmark(bookmarks[size_t(i)]);
    ds.Delete();
  }
  const long ms = long(double(std::clock() - started) * 1000.0 / CLOCKS_PER_SEC);
  ds.EnableControls();
  EXPECT_EQ(ds.RecordCount(), kRecords - kRecords / 3);
  ds.First();
  EXPECT_EQ(ds.FieldByName(u"SEQ")->AsInteger(), 1);
  ds.Last();
  EXPECT_EQ(ds.FieldByName(u"SEQ")->AsInteger(), kRecords - 1);
  // Generous for a loaded machine and the sanitizers.
  EXPECT_LT(ms, 5000) << "deleting " << kRecords / 3 << " records took " << ms << " ms";
}

// Emptying a table record by record costs the same per record at any size,
// whichever way the deletes go: from the first record on (First + Delete,
// as a program empties a data set), and with the cursor stepping back and
// forth over a run of holes that earlier deletes left. When every read of
// the record after a delete walked over the holes before it, a million
// records took 88 s from the front; the bound is generous for a loaded
// machine and the sanitizers.
TEST(RxMemDS, EmptyingAMillionRecordsStaysLinear) {
  constexpr int kRecords = 1000000;
  struct TCase {
    const char* Name;
    std::function<void(TRxMemoryData&)> Run;
    int Left;  // records left
    int FirstLeft, LastLeft;  // their SEQ values, -1 for none
  };
  const std::vector<TCase> cases = {
      {"First + Delete to the end",
       [](TRxMemoryData& ds) {
         for (ds.First(); !ds.IsEmpty(); ds.First()) ds.Delete();
       },
       0, -1, -1},
      {"Delete at the cursor from the front",
       [](TRxMemoryData& ds) {
         ds.First();
         while (!ds.IsEmpty()) ds.Delete();
       },
       0, -1, -1},
      {"a block from the second record on, then back and forth over its holes",
       [](TRxMemoryData& ds) {
         // Records 1 .. 399,998 go: a run of holes after the first record
         // that stays shorter than the records kept, so it is not squeezed.
         ds.First();
         ds.Next();
         for (int i = 0; i < 399998; ++i) ds.Delete();
         for (int i = 0; i < 20000; ++i) {
           ds.First();
           ds.Next();
         }
       },
       kRecords - 399998, 0, kRecords - 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRxMemoryData ds;
    ds.FieldDefs()->Add(u"SEQ", ftInteger);
    ds.Open();
    ds.DisableControls();
    for (int i = 0; i < kRecords; ++i) ds.AppendRecord({Variant(i)});
    // The processor time, which a busy machine does not stretch as it does
    // the clock on the wall.
    const std::clock_t started = std::clock();
    c.Run(ds);
    const long ms = long(double(std::clock() - started) * 1000.0 / CLOCKS_PER_SEC);
    ds.EnableControls();
    EXPECT_EQ(ds.RecordCount(), c.Left);
    if (c.Left > 0) {
      ds.First();
      EXPECT_EQ(ds.FieldByName(u"SEQ")->AsInteger(), c.FirstLeft);
      ds.Next();
      EXPECT_EQ(ds.FieldByName(u"SEQ")->AsInteger(), 399999);
      ds.Prior();
      EXPECT_EQ(ds.FieldByName(u"SEQ")->AsInteger(), c.FirstLeft);
      ds.Last();
      EXPECT_EQ(ds.FieldByName(u"SEQ")->AsInteger(), c.LastLeft);
    }
    EXPECT_LT(ms, 8000) << c.Name << " took " << ms << " ms of processor time";
  }
}

// Deleting the last record, again and again, or the one before it and then
// the last, costs the same at any size: the list without holes makes no
// tree of them for a record that leaves none, and keeps the tree once made
// when the holes leave from its end. (Made with each first hole and
// dropped with the last, it cost the whole table per delete: the same
// deletes took twenty times as long in a table ten times as large.)
TEST(RxMemDS, DeletingRecordsAtTheEndCostsTheSameAtAnySize) {
  constexpr int kAtTheEnd = 60000, kPairs = 20000, kDeleted = kAtTheEnd + 2 * kPairs;
  // Processor time, which a busy machine does not stretch as it does the
  // clock on the wall; the best of two runs.
  const auto deleteAtTheEnd = [](int records) {
    double best = 1e9;
    for (int run = 0; run < 2; ++run) {
      TRxMemoryData ds;
      ds.FieldDefs()->Add(u"SEQ", ftInteger);
      ds.Open();
      ds.DisableControls();
      for (int i = 0; i < records; ++i) ds.AppendRecord({Variant(i)});
      const std::clock_t started = std::clock();
      for (int i = 0; i < kAtTheEnd; ++i) {
        ds.Last();
        ds.Delete();
      }
      for (int i = 0; i < kPairs; ++i) {
        ds.Last();
        ds.Prior();
        ds.Delete();
        ds.Last();
        ds.Delete();
      }
      best = std::min(best, double(std::clock() - started) / CLOCKS_PER_SEC);
      ds.EnableControls();
      const int left = records - kDeleted;
      EXPECT_EQ(ds.RecordCount(), left);
      ds.Last();
      EXPECT_EQ(ds.FieldByName(u"SEQ")->AsInteger(), left - 1);
      ds.SetRecNo(left / 2);
      EXPECT_EQ(ds.FieldByName(u"SEQ")->AsInteger(), left / 2 - 1);
    }
    return best;
  };
  const double small = deleteAtTheEnd(kDeleted + 10000);
  const double large = deleteAtTheEnd(kDeleted + 1000000);
  EXPECT_LT(large, 4 * small + 0.05) << "deleting " << kDeleted << " records at the end took " << large
                                     << " s in a table of a million records more, " << small
                                     << " s in one of ten thousand more";
}

// Inserting records at the cursor (Insert + Post, as the grid's Insert key
// and a paste at the cursor do) costs the same at any table size, at the
// top as in the middle: when each insert moved every record behind it and
// renumbered them, 100,000 inserts at the top of as many records took 21 s
// and the same at a million records about 270 s. The records inserted
// stand where they went, in the order they went, the others behind them.
TEST(RxMemDS, InsertingAtTheCursorCostsTheSameAtAnySize) {
  constexpr int kInserts = 20000;
  struct TCase {
    const char* Name;
    bool Middle;  // the cursor in the middle of the table, else at the top
  };
  const TCase cases[] = {{"at the top", false}, {"in the middle", true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Processor time, which a busy machine does not stretch as it does the
    // clock on the wall; the best of two runs.
    const auto insert = [&](int records) {
      double best = 1e9;
      for (int run = 0; run < 2; ++run) {
        TRxMemoryData ds;
        ds.FieldDefs()->Add(u"SEQ", ftInteger);
        ds.Open();
        ds.DisableControls();
        for (int i = 0; i < records; ++i) ds.AppendRecord({Variant(i)});
        const int at = c.Middle ? records / 2 : 0;
        ds.SetRecNo(at + 1);
        const std::clock_t started = std::clock();
        for (int i = 0; i < kInserts; ++i) {
          // Each goes before the one inserted last (the cursor stays on it).
          ds.Insert();
          ds.FieldByName(u"SEQ")->SetAsInteger(-1 - i);
          ds.Post();
        }
        best = std::min(best, double(std::clock() - started) / CLOCKS_PER_SEC);
        EXPECT_EQ(ds.RecordCount(), records + kInserts);
        EXPECT_EQ(ds.RecNo(), at + 1);
        // The inserted run reads backwards from the last one inserted, the
        // table's own records around it.
        ds.SetRecNo(at + 1);
        EXPECT_EQ(ds.FieldByName(u"SEQ")->AsInteger(), -kInserts);
        const TBookmark lastInserted = ds.GetBookmark();
        ds.SetRecNo(at + kInserts);
        EXPECT_EQ(ds.FieldByName(u"SEQ")->AsInteger(), -1);
        ds.Next();
        EXPECT_EQ(ds.FieldByName(u"SEQ")->AsInteger(), at);
        if (at > 0) {
          ds.SetRecNo(at);
          EXPECT_EQ(ds.FieldByName(u"SEQ")->AsInteger(), at - 1);
        }
        ds.Last();
        EXPECT_EQ(ds.FieldByName(u"SEQ")->AsInteger(), records - 1);
        ds.GotoBookmark(lastInserted);
        EXPECT_EQ(ds.RecNo(), at + 1);
        int inOrder = 0;
        for (int expect = -kInserts; expect <= -1 && !ds.Eof(); ++expect, ds.Next())
          inOrder += ds.FieldByName(u"SEQ")->AsInteger() == expect;
        EXPECT_EQ(inOrder, kInserts);
        ds.EnableControls();
      }
      return best;
    };
    const double small = insert(10000);
    const double large = insert(1000000);
    EXPECT_LT(large, 4 * small + 0.05) << "inserting " << kInserts << " records " << c.Name << " took " << large
                                       << " s in a table of a million records, " << small
                                       << " s in one of ten thousand";
  }
}

// The record list against a plain list of the same records through long
// runs of every change a program makes: records appended, inserted at the
// cursor (one by one and in runs), deleted (one by one and in runs, down
// to a twentieth of the table and up again, so that blocks and the nodes
// above them are split, joined and dropped at every level), moved by
// their index and exchanged; bookmarks taken and gone back to, record
// numbers and indexes read, and the whole table walked both ways now and
// then. Each row is a seed and a table size.
TEST(RxMemDS, RecordListFollowsAPlainListThroughEveryChange) {
  struct TExposed : TRxMemoryData {
    using TRxMemoryData::ExchangeRecords;
  };
  struct TCase {
    unsigned Seed;
    int Records;  // the table grows back to about this many
    int Steps;
  };
  const TCase cases[] = {
      {1, 3000, 12000},
      {2, 3000, 12000},
      {3, 3000, 12000},
      {4, 100000, 2500},
      {5, 100000, 2500},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE("seed " + std::to_string(c.Seed) + ", " + std::to_string(c.Records) + " records");
    TExposed ds;
    ds.FieldDefs()->Add(u"SEQ", ftInteger);
    ds.Open();
    ds.DisableControls();
    TField* seqField = ds.FieldByName(u"SEQ");
    std::vector<int> model;  // SEQ of each record in table order
    std::vector<std::pair<int, TBookmark>> marks;
    int next = 0;
    std::mt19937 random(c.Seed);
    const auto at = [&](size_t limit) { return size_t(random() % limit); };
    for (int i = 0; i < c.Records; ++i) {
      ds.AppendRecord({Variant(next)});
      model.push_back(next++);
    }
    // Records appended at the end (where: the count), else inserted, each
    // before the one inserted last (the cursor stays on it).
    const auto insertRun = [&](size_t where, int count) {
      const bool appending = where >= model.size();
      if (!appending) ds.SetRecNo(Integer(where) + 1);
      for (int i = 0; i < count; ++i) {
        if (appending) ds.Append();
        else ds.Insert();
        seqField->SetAsInteger(next);
        ds.Post();
        model.insert(appending ? model.end() : model.begin() + std::ptrdiff_t(where), next++);
      }
    };
    const auto deleteRun = [&](size_t where, int count) {
      ds.SetRecNo(Integer(where) + 1);
      for (int i = 0; i < count && where < model.size(); ++i) {
        ds.Delete();
        model.erase(model.begin() + std::ptrdiff_t(where));
      }
    };
    const auto walk = [&](int step) {
      std::vector<int> forward, back;
      for (ds.First(); !ds.Eof(); ds.Next()) forward.push_back(seqField->AsInteger());
      for (ds.Last(); !ds.Bof(); ds.Prior()) back.push_back(seqField->AsInteger());
      std::reverse(back.begin(), back.end());
      ASSERT_TRUE(forward == model) << "walk forward, step " << step;
      ASSERT_TRUE(back == model) << "walk back, step " << step;
    };
    bool shrinking = false;
    for (int step = 0; step < c.Steps; ++step) {
      const size_t n = model.size();
      if (shrinking && n < size_t(c.Records / 20)) {
        shrinking = false;
        walk(step);
      } else if (!shrinking && n > size_t(c.Records) && random() % 4 == 0) {
        shrinking = true;
        walk(step);
      }
      if (::testing::Test::HasFatalFailure()) return;
      const int run = 1 + int(random() % std::max<size_t>(1, size_t(c.Records) / 50));
      const unsigned op = random() % 100;
      if (n < 3 || op < 5) {
        insertRun(n, 1 + int(random() % 3));
      } else if (op < 15) {
        if (shrinking) deleteRun(at(n), 2 * run);
        else insertRun(at(n + 1), run);
      } else if (op < 30) {
        const size_t where = at(n);
        if (shrinking) {
          deleteRun(where, 1);
        } else {
          ds.SetRecNo(Integer(where) + 1);
          ASSERT_EQ(seqField->AsInteger(), model[where]) << "step " << step;
          insertRun(where, 1);
        }
      } else if (op < 50) {
        const size_t from = at(n), to = at(n);
        ds.Records(Integer(from))->SetIndex(Integer(to));
        const int seq = model[from];
        model.erase(model.begin() + std::ptrdiff_t(from));
        model.insert(model.begin() + std::ptrdiff_t(to), seq);
      } else if (op < 62) {
        const size_t a = at(n), b = at(n);
        ds.ExchangeRecords(Integer(a), Integer(b));
        std::swap(model[a], model[b]);
      } else if (op < 72) {
        const size_t where = at(n);
        ds.SetRecNo(Integer(where) + 1);
        ASSERT_EQ(seqField->AsInteger(), model[where]) << "step " << step;
        marks.emplace_back(model[where], ds.GetBookmark());
        if (marks.size() > 300) marks.erase(marks.begin());
      } else if (op < 85 && !marks.empty()) {
        const auto& [seq, bookmark] = marks[at(marks.size())];
        const auto it = std::find(model.begin(), model.end(), seq);
        ASSERT_EQ(ds.BookmarkValid(bookmark), it != model.end()) << "step " << step;
        if (it != model.end()) {
          ds.GotoBookmark(bookmark);
          ASSERT_EQ(seqField->AsInteger(), seq) << "step " << step;
          ASSERT_EQ(ds.RecNo(), Integer(it - model.begin()) + 1) << "step " << step;
        }
      } else {
        const size_t k = at(n);
        ASSERT_EQ(ds.Records(Integer(k))->Index(), Integer(k)) << "step " << step;
        ds.SetRecNo(Integer(k) + 1);
        ASSERT_EQ(seqField->AsInteger(), model[k]) << "step " << step;
        ASSERT_EQ(ds.RecNo(), Integer(k) + 1) << "step " << step;
      }
      ASSERT_EQ(ds.RecordCount(), Integer(model.size())) << "step " << step;
    }
    walk(c.Steps);
    ds.EnableControls();
  }
}

// Changing the table costs the same per change at ten times the size:
// inserts at the top, inserts, moves, deletes and exchanges at random
// places among the first records. The changes touch the same records in
// both tables, so that only the size of the table can make a difference.
// When every split or join of a block renumbered all blocks behind it and
// made their tree again, a change cost by the table's size (at ten
// million records 4.4 times as much per insert at the top as at a
// million, 53 times per move; here 3 times per insert).
TEST(RxMemDS, ChangingTheTableCostsTheSameAtTenTimesTheSize) {
  struct TExposed : TRxMemoryData {
    using TRxMemoryData::ExchangeRecords;
  };
  constexpr int kWindow = 20000, kChanges = 20000;
  struct TCase {
    const char* Name;
    std::function<void(TExposed&, TField*, std::mt19937&, int)> Change;
  };
  const auto place = [](std::mt19937& random) { return Integer(random() % kWindow); };
  const TCase cases[] = {
      {"insert at the top",
       [](TExposed& ds, TField* seq, std::mt19937&, int i) {
         ds.First();
         ds.Insert();
         seq->SetAsInteger(-1 - i);
         ds.Post();
       }},
      {"insert",
       [&](TExposed& ds, TField* seq, std::mt19937& random, int i) {
         ds.SetRecNo(place(random) + 1);
         ds.Insert();
         seq->SetAsInteger(-1 - i);
         ds.Post();
       }},
      {"move",
       [&](TExposed& ds, TField*, std::mt19937& random, int) {
         const Integer from = place(random);
         ds.Records(from)->SetIndex(place(random));
       }},
      {"delete",
       [&](TExposed& ds, TField*, std::mt19937& random, int) {
         ds.SetRecNo(place(random) + 1);
         ds.Delete();
       }},
      {"exchange",
       [&](TExposed& ds, TField*, std::mt19937& random, int) {
         const Integer a = place(random);
         ds.ExchangeRecords(a, place(random));
       }},
  };
  // Processor time per case, which a busy machine does not stretch as it
  // does the clock on the wall; the best of two runs, the cases one after
  // another on one table.
  const auto change = [&](int records) {
    std::vector<double> best(std::size(cases), 1e9);
    for (int run = 0; run < 2; ++run) {
      TExposed ds;
      ds.FieldDefs()->Add(u"SEQ", ftInteger);
      ds.Open();
      ds.DisableControls();
      for (int i = 0; i < records; ++i) ds.AppendRecord({Variant(i)});
      TField* seq = ds.FieldByName(u"SEQ");
      std::mt19937 random(3);
      for (size_t k = 0; k < std::size(cases); ++k) {
        const std::clock_t started = std::clock();
        for (int i = 0; i < kChanges; ++i) cases[k].Change(ds, seq, random, i);
        best[k] = std::min(best[k], double(std::clock() - started) / CLOCKS_PER_SEC);
      }
      // The records behind the changed ones are where they were.
      ds.Last();
      EXPECT_EQ(seq->AsInteger(), records - 1);
      ds.SetRecNo(ds.RecordCount() - records / 2);
      EXPECT_EQ(seq->AsInteger(), records / 2 - 1);
      EXPECT_EQ(ds.RecordCount(), records + kChanges);
      ds.EnableControls();
    }
    return best;
  };
  // Whole blocks of records, the size at which every insert at the cursor
  // also made and dropped a block at the end.
  const std::vector<double> small = change(391 * TRxRecordList::kBlockMost);
  const std::vector<double> large = change(3910 * TRxRecordList::kBlockMost);
  for (size_t k = 0; k < std::size(cases); ++k) {
    EXPECT_LT(large[k], 1.5 * small[k] + 0.02)
        << kChanges << " changes (" << cases[k].Name << ") took " << large[k]
        << " s in a table of 1,000,960 records, " << small[k] << " s in one of 100,096";
  }
}

// The shown records of a filtered table deleted one by one from the front,
// as the grid deletes its marked rows (controls off, the filter's answers
// held, each row found by its bookmark, a window of rows linked as a grid
// links it), and as a data-aware control's selection deletes its rows
// (50,000 rows of 100,000 did not end in 60 s while it did not hold the
// answers): every delete left
// the cursor to walk back over all the hidden records before it to the
// start, and the window to walk over them again, so that 10,000 shown
// rows of 20,000 took 8 s and 50,000 of 100,000 did not end in 100 s. Each
// shown record costs the same at any size; the hidden ones stay, in their
// order, and a program that changes what its filter hides sees the change
// once it goes to the first record, or once the controls are on again.
TEST(RxMemDS, DeletingTheShownRecordsOfAFilteredTableStaysLinear) {
  struct TEven : rtl::TObject {
    int Shown = 0;  // 0: even SEQ shown, 1: odd, 2: all
    void Filter(TDataSet* ds, bool& accept) {
      accept = Shown == 2 || ds->FieldByName(u"SEQ")->AsInteger() % 2 == Shown;
    }
  };
  const auto run = [](bool selection, int records, std::string* left) {
    TEven filter;
    TRxMemoryData ds;
    ds.FieldDefs()->Add(u"SEQ", ftInteger);
    ds.Open();
    TDataSource source;
    source.SetDataSet(&ds);
    TDataLink link;
    link.SetDataSource(&source);
    link.SetBufferCount(20);
    ds.DisableControls();
    for (int i = 0; i < records; ++i) ds.AppendRecord({Variant(i)});
    ds.SetOnFilterRecord(rtl::MethodOf<&TEven::Filter>(&filter));
    ds.SetFiltered(true);
    std::vector<TBookmark> shown;
    for (ds.First(); !ds.Eof(); ds.Next()) shown.push_back(ds.GetBookmark());
    EXPECT_EQ(shown.size(), size_t(records / 2));
    TBookmarkList marked(&link);
    if (selection) {
      marked.BeginUpdate();
      for (const TBookmark& b : shown) marked.InsertBookmark(b);
      marked.EndUpdate();
    }
    const std::clock_t started = std::clock();
    if (selection) {
      marked.Delete();
      EXPECT_EQ(marked.Count(), 0);
    } else {
      // As the grids hold the filter's answers for their delete.
      const vcl::THeldFilterAnswers held(&ds);
      for (const TBookmark& b : shown) {
        ds.GotoBookmark(b);
        ds.Delete();
      }
    }
    const double spent = double(std::clock() - started) / CLOCKS_PER_SEC;
    EXPECT_TRUE(ds.IsEmpty()) << "nothing is shown";
    if (left) {
      // The odd records, hidden until now, are shown once the controls are
      // on again and the filter shows them ...
      ds.EnableControls();
      filter.Shown = 1;
      ds.DisableControls();
      ds.Resync({});
      EXPECT_FALSE(ds.IsEmpty());
      EXPECT_EQ(ds.FieldByName(u"SEQ")->AsInteger(), 1);
      // ... and, with the controls off, once the program asks for them
      // from the first record.
      filter.Shown = 0;
      ds.First();
      EXPECT_TRUE(ds.IsEmpty());
      filter.Shown = 1;
      *left = MemNames(ds, u"SEQ");
    }
    ds.EnableControls();
    EXPECT_EQ(ds.RecordCount(), records - records / 2);
    return spent;
  };
  for (const bool selection : {false, true}) {
    SCOPED_TRACE(selection ? "the selection's delete" : "a walk holding the answers");
    std::string left;
    run(selection, 8, &left);
    EXPECT_EQ(left, "1,3,5,7");
    // Processor time, the best of two runs at each size.
    const auto best = [&](int records) {
      return std::min(run(selection, records, nullptr), run(selection, records, nullptr));
    };
    const double small = best(4000);
    const double large = best(40000);
    EXPECT_LT(large, 4 * 10 * small + 0.05) << "deleting 20,000 shown records of 40,000 took " << large
                                            << " s, 2,000 of 4,000 " << small << " s";
  }
}

// With the controls off, a filter that reads outside state (the chosen
// account, a date bound) gives the same answers as with them on once that
// state changed: records it hid at the first record and shows now are
// found by bookmark, by number and by walking back (GotoBookmark raised "No
// data found", Prior stopped on 101, SetRecNo(5) landed on 101).
TEST(RxMemDS, AFilterWhoseAnswerChangedShowsItsRecordsWithTheControlsOff) {
  struct TAbove : rtl::TObject {
    int Limit = 0;
    void Filter(TDataSet* ds, bool& accept) { accept = ds->FieldByName(u"CISLO")->AsInteger() > Limit; }
  };
  enum TWalk { wkBookmark50, wkResyncPrior, wkPriorThrice, wkRecNo5, wkDeleteTwice, wkLastToStart };
  const auto run = [](TWalk walk, bool controlsOff) {
    TAbove filter;
    TRxMemoryData ds;
    ds.FieldDefs()->Add(u"CISLO", ftInteger);
    ds.Open();
    for (int i = 1; i <= 300; ++i) ds.AppendRecord({Variant(i)});
    ds.SetOnFilterRecord(rtl::MethodOf<&TAbove::Filter>(&filter));
    ds.SetFiltered(true);
    ds.First();
    ds.MoveBy(49);
    const TBookmark fifty = ds.GetBookmark();
    if (controlsOff) ds.DisableControls();
    filter.Limit = 100;
    ds.First();
    std::string out = "first " + std::to_string(ds.FieldByName(u"CISLO")->AsInteger());
    filter.Limit = 0;
    try {
      switch (walk) {
        case wkBookmark50: ds.GotoBookmark(fifty); break;
        case wkResyncPrior:
          ds.Resync({});
          ds.Prior();
          break;
        case wkPriorThrice:
          ds.Next();
          ds.Next();
          ds.Prior();
          ds.Prior();
          ds.Prior();
          break;
        case wkRecNo5: ds.SetRecNo(5); break;
        case wkDeleteTwice:
          filter.Limit = 100;
          ds.Delete();
          filter.Limit = 0;
          ds.Delete();
          break;
        case wkLastToStart: {
          ds.Last();
          int n = 0;
          for (; !ds.Bof(); ds.Prior()) ++n;
          out += " walked " + std::to_string(n);
          break;
        }
      }
      out += " now " + std::to_string(ds.FieldByName(u"CISLO")->AsInteger()) + (ds.Bof() ? " bof" : "");
    } catch (const rtl::Exception& e) {
      out += " raised " + U8(e.Message());
    }
    if (controlsOff) ds.EnableControls();
    return out;
  };
  const struct {
    TWalk Walk;
    const char* Expected;
  } cases[] = {
      {wkBookmark50, "first 101 now 50"},
      {wkResyncPrior, "first 101 now 100"},
      {wkPriorThrice, "first 101 now 100"},
      {wkRecNo5, "first 101 now 5"},
      {wkDeleteTwice, "first 101 now 103"},  // 102 deleted: the next record
      {wkLastToStart, "first 101 walked 300 now 1 bof"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.Walk));
    EXPECT_EQ(run(c.Walk, false), c.Expected) << "controls on";
    EXPECT_EQ(run(c.Walk, true), c.Expected) << "controls off";
  }
}

// However large a record is (thousands to a block, two to a block, or
// longer than a block), deleting runs of records and holes, appending
// again, deleting a record object itself and emptying the table keep every
// value, bookmark and position right; bookmarks of deleted records name
// nothing.
TEST(RxMemDS, RecordsOfEverySizeSurviveDeletingRefillingAndEmptying) {
  struct TLayout {
    const char* Name;
    Integer TextSize;  // 0: no text field
    bool Blob;
    int Rows;
  };
  const TLayout layouts[] = {
      {"small records", 0, false, 5000},
      {"small records with a blob", 12, true, 3000},
      {"half a block each", 30000, false, 40},
      {"longer than a block", 65500, true, 12},
  };
  for (const TLayout& layout : layouts) {
    SCOPED_TRACE(layout.Name);
    TRxMemoryData ds;
    ds.FieldDefs()->Add(u"ID", ftInteger);
    if (layout.TextSize) ds.FieldDefs()->Add(u"TEXT", ftString, layout.TextSize);
    if (layout.Blob) ds.FieldDefs()->Add(u"DATA", ftBlob);
    ds.Open();
    const auto text = [](int id) { return u"t" + rtl::IntToStr(id); };
    const auto bytes = [](int id) { return TBytes(size_t(id % 7 + 1), Byte(id)); };
    std::vector<int> order;  // IDs in table order
    std::map<int, TBookmark> live;
    std::vector<TBookmark> gone;
    int next = 0;
    const auto append = [&] {
      const int id = next++;
      ds.Append();
      ds.FieldByName(u"ID")->SetAsInteger(id);
      if (layout.TextSize) ds.FieldByName(u"TEXT")->SetAsString(text(id));
      if (layout.Blob) ds.FieldByName(u"DATA")->SetAsBytes(bytes(id));
      ds.Post();
      live[id] = ds.GetBookmark();
      order.push_back(id);
    };
    const auto forget = [&](int id) {
      gone.push_back(live[id]);
      live.erase(id);
      order.erase(std::find(order.begin(), order.end(), id));
    };
    const auto remove = [&](int id) {
      ds.GotoBookmark(live[id]);
      ds.Delete();
      forget(id);
    };
    const auto check = [&](const char* when) {
      SCOPED_TRACE(when);
      ASSERT_EQ(ds.RecordCount(), Integer(order.size()));
      for (size_t k = 0; k < order.size(); k += order.size() / 50 + 1) {
        const int id = order[k];
        ds.GotoBookmark(live[id]);
        ASSERT_EQ(ds.FieldByName(u"ID")->AsInteger(), id);
        ASSERT_EQ(ds.RecNo(), Integer(k) + 1);
        if (layout.TextSize) {
          ASSERT_EQ(ds.FieldByName(u"TEXT")->AsString(), text(id));
        }
        if (layout.Blob) {
          ASSERT_EQ(ds.FieldByName(u"DATA")->AsBytes(), bytes(id));
        }
      }
      for (const TBookmark& b : gone) ASSERT_FALSE(ds.BookmarkValid(b));
    };

    for (int i = 0; i < layout.Rows; ++i) append();
    // The first half in a run (whole blocks go), then every third record.
    for (int id = 0; id < layout.Rows / 2; ++id) remove(id);
    for (int id = layout.Rows / 2; id < layout.Rows; id += 3) remove(id);
    check("after deleting");
    for (int i = 0; i < layout.Rows / 2; ++i) append();
    check("after appending again");
    // Deleting the record object takes it out of the table.
    ds.First();
    const int first = ds.FieldByName(u"ID")->AsInteger();
    delete ds.Records(0);
    ds.Resync({});
    forget(first);
    check("after deleting a record object");
    // A queue: the oldest record out, a new one in, over several blocks.
    for (int i = 0; i < layout.Rows * 2; ++i) {
      remove(order.front());
      append();
    }
    check("after a queue");
    ds.EmptyTable();
    while (!order.empty()) forget(order.front());
    for (int i = 0; i < 3; ++i) append();
    check("after emptying");
  }
}

// A wait-window object that writes its calls down.
struct TMemWaitLog : public TInterfacedObject, public virtual IZtWaitWinObject {
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtWaitWinObject)
  std::vector<std::string>* Log;
  explicit TMemWaitLog(std::vector<std::string>* log) : Log(log) {}
  void Start(StringView caption, StringView text, Integer, Integer timeOut) override {
    Log->push_back("start " + U8(caption) + "/" + U8(text) + "/" + std::to_string(timeOut));
  }
  void Stop(Integer timeOut) override { Log->push_back("stop " + std::to_string(timeOut)); }
  void StopAll() override {}
  void Break() override {}
  void UnBreak() override {}
  void SetText(StringView text) override { Log->push_back(U8(text)); }
  void SetMax(Integer) override {}
  void Reset() override {}
  bool StepIt() override { return true; }
};

struct TMemLoadFixture {
  std::vector<std::string> Log;
  std::vector<TZtMessageBoxRequest> Asked;
  std::vector<Integer> Answers;
  Cardinal Now = 1000;
  Cardinal Step = 0;  // the clock advances by this at every read
  TZtWaitWinObjectMaker Previous;

  TMemLoadFixture() {
    Previous = CFxWaitWinObjectFactory::SetMaker([this] { return IPtr<IZtWaitWinObject>(NewObject<TMemWaitLog>(&Log)); });
    TRxMemoryData::SetTickCountSource([this] { return Now += Step; });
    ZtSetMessageBoxHook([this](const TZtMessageBoxRequest& r) {
      Asked.push_back(r);
      Log.push_back("ask " + U8(r.Text));
      const Integer a = Answers.empty() ? 6 : Answers.front();
      if (!Answers.empty()) Answers.erase(Answers.begin());
      return a;
    });
  }
  ~TMemLoadFixture() {
    CFxWaitWinObjectFactory::SetMaker(Previous);
    TRxMemoryData::SetTickCountSource(nullptr);
    ZtSetMessageBoxHook(nullptr);
  }
};

TEST(RxMemDS, LoadFromDataSetCopiesFromTheCurrentRecordOrAll) {
  auto source = MakeMemTable({u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8"});
  TRxMemoryData target;
  source->First();
  source->MoveBy(4);
  EXPECT_EQ(target.LoadFromDataSet(source.get(), 0, TRxMemoryData::lmCopy, false, false), 8);
  EXPECT_EQ(MemNames(target), "1,2,3,4,5,6,7,8");
  source->First();
  source->MoveBy(4);
  EXPECT_EQ(target.LoadFromDataSet(source.get(), 3, TRxMemoryData::lmCopy, false, false), 3);
  EXPECT_EQ(MemNames(target), "5,6,7");
  source->First();
  EXPECT_EQ(target.LoadFromDataSet(source.get(), 2, TRxMemoryData::lmAppend, false, false), 2);
  EXPECT_EQ(MemNames(target), "5,6,7,1,2");
  EXPECT_EQ(target.LoadFromDataSet(&target, 0, TRxMemoryData::lmCopy, false, false), 0);
  EXPECT_EQ(target.RecordCount(), 5);
  // And back out.
  TRxMemoryData copy;
  copy.CopyStructure(&target);
  EXPECT_EQ(target.SaveToDataSet(&copy, 0), 5);
  EXPECT_EQ(MemNames(copy), "5,6,7,1,2");
  EXPECT_EQ(target.SaveToDataSet(&target, 0), 0);
}

// A letter the 8-bit field's code page lacks is refused on the data set's
// roads too ("Жук" was stored "???" by AppendRecord and by a copy from a
// wide field): the record is not stored, no half of a copied record is
// left behind, and the records copied before it stay as they were.
TEST(RxMemDS, AppendingAndCopyingRefuseALetterAnEightBitFieldLacks) {
  TRxMemoryData wide;
  wide.FieldDefs()->Add(u"N", ftInteger);
  wide.FieldDefs()->Add(u"S", ftWideString, 10);
  wide.FieldDefs()->Add(u"M", ftWideMemo);
  wide.Open();
  TRxMemoryData narrow;
  narrow.FieldDefs()->Add(u"N", ftInteger);
  narrow.FieldDefs()->Add(u"S", ftString, 10);
  narrow.FieldDefs()->Add(u"M", ftMemo);
  narrow.Open();
  const auto rows = [](TDataSet& ds) {
    std::string out;
    for (ds.First(); !ds.Eof(); ds.Next())
      out += U8(ds.FieldByName(u"N")->AsString() + u"|" + ds.FieldByName(u"S")->AsString() + u"|" +
                ds.FieldByName(u"M")->AsString()) + ";";
    return out;
  };
  const struct {
    const char16_t *S, *M;
    const char* Refused;  // nullptr: appended as given
  } cases[] = {
      {u"Žuk", u"ščťž €", nullptr},
      {u"Жук", u"memo", "Pole „S“ nemôže obsahovať znak „Ж“."},
      {u"abc", u"x😀é", "Pole „M“ nemôže obsahovať znak „😀“."},
  };
  Integer n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.S) + " " + U8(c.M));
    ++n;
    wide.AppendRecord({Variant(n), Variant(String(c.S)), Variant(String(c.M))});
    try {
      narrow.AppendRecord({Variant(n), Variant(String(c.S)), Variant(String(c.M))});
      EXPECT_EQ(c.Refused, nullptr);
    } catch (const EDatabaseError& e) {
      ASSERT_NE(c.Refused, nullptr) << U8(e.Message());
      EXPECT_EQ(U8(e.Message()), c.Refused);
      EXPECT_EQ(narrow.State(), dsBrowse) << "the refused record is not left in insert";
    }
  }
  EXPECT_EQ(rows(narrow), "1|Žuk|ščťž €;");
  EXPECT_EQ(rows(wide), "1|Žuk|ščťž €;2|Жук|memo;3|abc|x😀é;");
  TRxMemoryData copy;
  copy.CopyStructure(&narrow);
  copy.Open();
  EXPECT_THROW(copy.LoadFromDataSet(&wide, 0, TRxMemoryData::lmAppend, false, false), EDatabaseError);
  EXPECT_EQ(rows(copy), "1|Žuk|ščťž €;") << "the first record, not a half of the second";
  EXPECT_THROW(wide.SaveToDataSet(&narrow, 0), EDatabaseError);
  EXPECT_EQ(rows(narrow), "1|Žuk|ščťž €;1|Žuk|ščťž €;");
}

TEST(RxMemDS, LoadReportsEvery500RecordsAndAsksOnceAfterTenSeconds) {
  std::vector<String> names;
  for (int i = 0; i < 1499; ++i) names.push_back(rtl::IntToStr(i));
  auto source = MakeMemTable(names);
  {
    TMemLoadFixture f;
    TRxMemoryData target;
    EXPECT_EQ(target.LoadFromDataSet(source.get(), 0, TRxMemoryData::lmCopy, true, true), 1499);
    EXPECT_EQ(f.Log, (std::vector<std::string>{"start Nahrávam/Nahrávajú sa dáta/0", "Nahraných 500 záznamov",
                                               "Nahraných 1000 záznamov", "stop 100"}));
  }
  {
    TMemLoadFixture f;
    f.Step = 6000;  // 6 s per clock read: past the limit at 1,000
    TRxMemoryData target;
    EXPECT_EQ(target.LoadFromDataSet(source.get(), 0, TRxMemoryData::lmCopy, true, true), 1499);
    ASSERT_EQ(f.Asked.size(), 1u) << "asked once, answered Yes";
    EXPECT_EQ(U8(f.Asked[0].Text), "Nahrávanie prebieha dlhšie ako 10 sekúnd, chcete pokračovať?");
    EXPECT_EQ(f.Asked[0].Type, mdConfirm);
    EXPECT_EQ(f.Asked[0].Buttons, mdbYesNo);
    EXPECT_EQ(f.Asked[0].Default, 2);
  }
  {
    TMemLoadFixture f;
    f.Step = 20000;
    f.Answers = {7};
    TRxMemoryData target;
    EXPECT_THROW(target.LoadFromDataSet(source.get(), 0, TRxMemoryData::lmCopy, true, true), rtl::EAbort);
    ASSERT_EQ(f.Asked.size(), 2u);
    EXPECT_EQ(U8(f.Asked[1].Text), "Z dôvodu prerušenia nebude zobrazený obsah úplný");
    EXPECT_EQ(target.RecordCount(), 500) << "the records loaded so far stay";
    EXPECT_EQ(f.Log.back(), "stop 100");
  }
}

struct TMemFormatFixture : rtl::TObject {
  Byte Decimals = 2;
  Byte Mandatory = 2;
  bool Formats(TObject*, TField*, Byte& decimals, Byte& mandatory) {
    decimals = Decimals;
    mandatory = Mandatory;
    return true;
  }
};

TEST(RxMemDS, DisplayFormatsOfFloatFields) {
  EXPECT_EQ(U8(RxMemDSNumberDisplayFormat(10, 2, 2)), "#######0,.00#########");
  EXPECT_EQ(U8(RxMemDSNumberDisplayFormat(5, 0, 0)), "####0,");
  EXPECT_EQ(U8(RxMemDSNumberDisplayFormat(3, 2, 0)), "0,.#########");
  TMemFormatFixture formats;
  TRxMemoryData ds;
  ds.FieldDefs()->Add(u"AMOUNT", ftFloat);
  ds.FieldDefs()->Add(u"N", ftInteger);
  ds.OnGetFieldFormatDecimalPlaces = rtl::MethodOf<&TMemFormatFixture::Formats>(&formats);
  ds.Open();
  auto* amount = static_cast<TFloatField*>(ds.FieldByName(u"AMOUNT"));
  EXPECT_EQ(U8(amount->DisplayFormat()), U8(RxMemDSNumberDisplayFormat(amount->DisplayWidth(), 2, 2)));
  ds.Close();
  formats.Mandatory = 3;
  EXPECT_NE(U8(AssertionText([&] { ds.Open(); })), "(no assertion)");
  EXPECT_FALSE(ds.Active());
}

}  // namespace
