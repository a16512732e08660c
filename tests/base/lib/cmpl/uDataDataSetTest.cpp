// The data data set: opening, fields, fetching, navigation, seeking,
// locating, notify events, linked data sets and the grid interfaces.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "base/lib/Core/uDataSetEventHandlers.h"
#include "base/lib/cmpl/RowDataSet.h"
#include "platform/db/DbDataLinks.h"
#include "zt/zrl/iFormatSettings.h"

namespace {

using namespace zt;
using botest::TFakeField;
using dstest::TRowDataSet;

// A firm table: Name, Code, Amount; rows 1..n named "Firm i".
std::unique_ptr<TRowDataSet> FirmRows(Integer count, String keyField = String()) {
  auto ds = std::make_unique<TRowDataSet>(
      std::vector<TFakeField>{TFakeField(u"Name"), TFakeField(u"Code", dtInteger, 0), TFakeField(u"Amount", dtFloat, 0)},
      keyField);
  for (Integer i = 1; i <= count; ++i) {
    const String n = rtl::Utf8ToString(std::to_string(i));
    // Ids are nine zeros plus the row number: row 4 gets 0000000004, ten characters, while rows
    // from 10 on get eleven. The tests that look rows up by a ten-character id therefore stay at
    // five rows or fewer. The cast to double comes before the division, so row 1 holds 0.5 and not
    // 0.
    ds->StoreRow(u"000000000" + n, {Variant(u"Firm " + n), Variant(int(i)), Variant(double(i) / 2)});
  }
  return ds;
}

// Walks from the first record to Eof and joins the Name values with commas. The data set is left
// standing at Eof, so a caller that reads a field afterwards has to position it again.
std::string Names(TZtDataDataSet& ds) {
  std::string out;
  ds.First();
  while (!ds.Eof()) {
    if (!out.empty()) out += ",";
    out += U8(ds.FieldByName(u"Name")->AsString());
    ds.Next();
  }
  return out;
}

// Counts the two scroll events separately, so a test can tell a move that was announced from one
// that was carried out.
struct TScrollLog {
  Integer Before = 0, After = 0;
  void BeforeScroll(vcl::TDataSet*) { ++Before; }
  void AfterScroll(vcl::TDataSet*) { ++After; }
};

TEST(DataDataSet, OpensWithFieldsFromTheStructureAndReadsEveryRecord) {
  auto ds = FirmRows(3);
  ds->Open();
  EXPECT_EQ(ds->Opens, 1);
  // No field was added by hand, so opening creates one for each of the three fields in the
  // structure.
  ASSERT_EQ(ds->FieldCount(), 3);
  vcl::TField* name = ds->FieldByName(u"Name");
  EXPECT_EQ(name->DataType(), vcl::ftWideString);
  // The test sets neither label nor width; both reach the field from the structure when the data
  // set opens.
  EXPECT_EQ(U8(name->DisplayLabel()), "Label Name");
  EXPECT_EQ(name->DisplayWidth(), 12);
  EXPECT_EQ(ds->RecNo(), 1);
  EXPECT_EQ(Names(*ds), "Firm 1,Firm 2,Firm 3");
  EXPECT_EQ(ds->RecordCount(), 3);
  // Names left the data set at Eof, so it is placed on a record again before any field is read.
  ds->Last();
  EXPECT_EQ(ds->FieldByName(u"Code")->AsInteger(), 3);
  EXPECT_EQ(ds->RecNo(), 3);
  ds->Close();
  EXPECT_EQ(ds->Closes, 1);
  EXPECT_EQ(ds->FieldCount(), 0);  // automatic fields go with the close
  EXPECT_EQ(ds->Collection()->GetCount(), 0);
}

TEST(DataDataSet, RecNoOutsideTheRecordsChangesNothingAndFiresNoScroll) {
  auto ds = FirmRows(3);
  ds->Open();
  TScrollLog log;
  // The handlers are attached after Open, which keeps the scroll events of opening itself out of
  // the counts.
  ds->BeforeScroll = MethodOf<&TScrollLog::BeforeScroll>(&log);
  ds->AfterScroll = MethodOf<&TScrollLog::AfterScroll>(&log);
  // 0 and 4 are the nearest numbers outside the valid range 1 to 3. The sum of both counters is
  // tested, so even a lone BeforeScroll without a move would fail.
  ds->SetRecNo(0);
  ds->SetRecNo(4);
  EXPECT_EQ(log.Before + log.After, 0);
  // A valid move must be counted. This proves the handlers are attached and that the zero above
  // means silence.
  ds->SetRecNo(2);
  EXPECT_EQ(ds->FieldByName(u"Code")->AsInteger(), 2);
  EXPECT_EQ(log.After, 1);
}

struct TRejectAll {
  Integer Calls = 0;
  void Filter(vcl::TDataSet*, bool& accept) {
    ++Calls;
    accept = false;
  }
};

TEST(DataDataSet, AFilterThatRejectsEverythingLeavesNoRecord) {
  auto ds = FirmRows(3);
  TRejectAll reject;
  ds->SetOnFilterRecord(MethodOf<&TRejectAll::Filter>(&reject));
  // The filter is switched on before Open, so the very first fetch already goes through it.
  ds->SetFiltered(true);
  ds->Open();
  EXPECT_TRUE(ds->Eof());
  EXPECT_TRUE(ds->IsEmpty());
  // Shows that the filter was asked and that the emptiness is its doing. The exact number of calls
  // is left open, as it depends on how the data set fetches.
  EXPECT_GT(reject.Calls, 0);
}

TEST(DataDataSet, LocateAndSeek) {
  auto ds = FirmRows(5);
  // An empty data set finds nothing without moving.
  TRowDataSet empty({TFakeField(u"Name")});
  empty.Open();
  EXPECT_FALSE(empty.Locate(u"Name", Variant(u"x"), {}));

  ds->Open();
  EXPECT_TRUE(ds->Locate(u"Name", Variant(u"firm 4"), {vcl::loCaseInsensitive}));
  EXPECT_EQ(ds->FieldByName(u"Code")->AsInteger(), 4);
  // The same text without the case option does not match "Firm 4", and the failed search must not
  // move the cursor.
  EXPECT_FALSE(ds->Locate(u"Name", Variant(u"firm 4"), {}));
  EXPECT_EQ(ds->FieldByName(u"Code")->AsInteger(), 4);  // stays where it was
  EXPECT_TRUE(ds->Locate(u"Name", Variant(u"Firm 2"), {vcl::loPartialKey}));
  // Several fields are separated by semicolons and their values come as an array in the same
  // order: Code 3 and Name "Firm 3" both fit row 3.
  EXPECT_TRUE(ds->Locate(u"Code;Name", Variant::FromArray({Variant(3), Variant(u"Firm 3")}), {}));
  EXPECT_EQ(ds->RecNo(), 3);
  EXPECT_TRUE(ds->SeekID(u"0000000005"));
  EXPECT_EQ(ds->FieldByName(u"Code")->AsInteger(), 5);
  // The first id has the right length but belongs to no row, the second does not even look like an
  // id. Both give false instead of raising.
  EXPECT_FALSE(ds->SeekID(u"0000000000"));
  EXPECT_FALSE(ds->SeekID(u"x"));
}

TEST(DataDataSet, LocateOfAnUnknownIdFallsBackToScanningTheIdField) {
  TRowDataSet ds({TFakeField(u"ID"), TFakeField(u"Name")});
  ds.StoreRow(u"0000000001", {Variant(u"A1"), Variant(u"first")});
  ds.StoreRow(u"0000000002", {Variant(u"B2"), Variant(u"second")});
  ds.Open();
  // "B2" is not the id of a stored row, since those are 0000000001 and 0000000002. It can be found
  // just as a value of the ID column.
  EXPECT_TRUE(ds.Locate(u"ID", Variant(u"B2"), {}));
  EXPECT_EQ(U8(ds.FieldByName(u"Name")->AsString()), "second");
  // The reverse case: the ID column holds "A1" here, so this match can come from the row's own id
  // alone.
  EXPECT_TRUE(ds.Locate(u"ID", Variant(u"0000000001"), {}));
  EXPECT_EQ(U8(ds.FieldByName(u"Name")->AsString()), "first");
}

TEST(DataDataSet, SeekOnASortedCollection) {
  // Twelve rows make "Firm 1" a prefix of Firm 10, 11 and 12 as well, which gives the partial seek
  // several candidates. The key field Name is what the collection sorts by.
  auto ds = FirmRows(12, u"Name");
  ds->Collection()->SetSorted(true);
  ds->Open();
  // In text order "Firm 1" stands before "Firm 10", so the partial seek has to stop at the first
  // of the four candidates.
  EXPECT_TRUE(ds->Seek(u"Firm 1", {sfPartial}));
  EXPECT_EQ(U8(ds->FieldByName(u"Name")->AsString()), "Firm 1");
  EXPECT_TRUE(ds->Seek(u"Firm 11", {}));
  EXPECT_EQ(ds->FieldByName(u"Code")->AsInteger(), 11);
  // A key beyond the last one is not found, and the cursor stays on row 11 from the seek before.
  EXPECT_FALSE(ds->Seek(u"Zeta", {}));
  EXPECT_EQ(ds->FieldByName(u"Code")->AsInteger(), 11);
}

TEST(DataDataSet, OpenWithSeekPositionsAtTheIdOrAtTheFirstRecord) {
  auto ds = FirmRows(5);
  ds->OpenWithSeek(u"0000000004", true);
  EXPECT_EQ(ds->FieldByName(u"Code")->AsInteger(), 4);
  ds->Close();
  // Id 0000000009 is not among the five rows, so the data set still opens and stands on the first
  // record.
  ds->OpenWithSeek(u"0000000009", true);
  EXPECT_EQ(ds->FieldByName(u"Code")->AsInteger(), 1);
}

TEST(DataDataSet, CompareBookmarksOrdersNilLast) {
  auto ds = FirmRows(2);
  ds->Open();
  const TBytes first = ds->GetBookmark();
  // An empty byte array is the nil bookmark. It counts as greater than a real one, in whichever
  // position it is passed, and equal to another nil.
  EXPECT_EQ(ds->CompareBookmarks(TBytes(), first), 1);
  EXPECT_EQ(ds->CompareBookmarks(first, TBytes()), -1);
  EXPECT_EQ(ds->CompareBookmarks(TBytes(), TBytes()), 0);
  EXPECT_EQ(ds->CompareBookmarks(first, first), 0);
  // Three arbitrary bytes are neither nil nor a bookmark of this data set, so comparing raises
  // instead of returning some order.
  EXPECT_THROW(ds->CompareBookmarks(first, TBytes(3, 1)), EZtDataSetException);
  EXPECT_TRUE(ds->BookmarkValid(first));
  EXPECT_EQ(ds->DataBookmark(), ds->Collection()->GetItem(0));
}

TEST(DataDataSet, CalculatedFieldsWithOneDotAreAskedOfTheItems) {
  TRowDataSet ds({TFakeField(u"Name"), TFakeField(u"Firm.Name"), TFakeField(u"Firm.Town.Name")});
  // Adds a calculated field by hand. Name, size and kind are set before the field joins the data
  // set, so it is complete by then.
  auto addCalc = [&](const char16_t* name, bool visible) {
    auto* f = new vcl::TWideStringField(&ds);
    f->SetFieldName(name);
    f->SetSize(20);
    f->SetFieldKind(vcl::fkCalculated);
    f->SetVisible(visible);
    f->SetDataSet(&ds);
  };
  auto* name = new vcl::TWideStringField(&ds);
  name->SetFieldName(u"Name");
  name->SetSize(40);
  name->SetDataSet(&ds);
  addCalc(u"Firm.Name", true);
  addCalc(u"Firm.Town.Name", true);
  // The definitions are built without opening, as the test needs no records.
  ds.InitFieldDefs();
  // "Firm.Name" has one dot and receives a definition. "Firm.Town.Name" has two and receives none,
  // which IndexOf reports as -1, although both fields were added the same way.
  EXPECT_NE(ds.FieldDefs()->IndexOf(u"Firm.Name"), -1);
  EXPECT_EQ(ds.FieldDefs()->IndexOf(u"Firm.Town.Name"), -1);
}

TEST(DataDataSet, DateTimeFakeFieldsGetTheShortDateFormat) {
  TRowDataSet ds({TFakeField(u"Name")});
  // Once a data set has a field added by hand, opening creates no automatic ones, so Name has to
  // be added as well.
  auto* name = new vcl::TWideStringField(&ds);
  name->SetFieldName(u"Name");
  name->SetSize(40);
  name->SetDataSet(&ds);
  auto* fake = new vcl::TDateTimeField(&ds);
  fake->SetFieldName(u"FAKE_Due");
  fake->SetDataSet(&ds);
  ds.Open();
  // The test sets no display format, so the value found here was put in by opening the data set.
  EXPECT_EQ(fake->DisplayFormat(), ZRLFormatSettings::New().ShortDateFormat);
  // The structure knows just Name; the definition for FAKE_Due comes from the field added by hand.
  EXPECT_NE(ds.FieldDefs()->IndexOf(u"FAKE_Due"), -1);
}

struct TFakeFieldFiller {
  // The parameter must already exist when the handler runs: it is looked up by name and written
  // to, not created.
  void Get(TZtDataDataSet* ds, TZtParameters* fakes) { fakes->ParamByName(u"FAKE_X")->SetAsString(u"filled"); }
};

TEST(DataDataSet, FakeFieldsAreFilledPerRecord) {
  TRowDataSet ds({TFakeField(u"Name")});
  ds.StoreRow(u"1", {Variant(u"a")});
  auto* name = new vcl::TWideStringField(&ds);
  name->SetFieldName(u"Name");
  name->SetSize(40);
  name->SetDataSet(&ds);
  auto* fake = new vcl::TWideStringField(&ds);
  fake->SetFieldName(u"FAKE_X");
  fake->SetSize(10);
  fake->SetDataSet(&ds);
  TFakeFieldFiller filler;
  // Attached before Open, because opening fetches the first record and its fake fields are filled
  // then.
  ds.OnGetFakeFields = MethodOf<&TFakeFieldFiller::Get>(&filler);
  ds.Open();
  EXPECT_EQ(U8(fake->AsString()), "filled");
  // The fake value shows in the field but stays out of the row, which holds no parameter of that
  // name.
  EXPECT_EQ(ds.GetRow()->ParamByName(u"FAKE_X"), nullptr);
}

TEST(DataDataSet, GroupAndSelectionFieldsFollowTheItems) {
  auto ds = FirmRows(3);
  ds->SetGroupFieldName(u"GROUP");
  ds->SetSelectFieldName(u"SELECTED");
  ds->Open();
  ds->Collection()->GetItem(1)->SetSelected(true);
  ds->Refresh();
  // Refresh closes and reopens the data set, and closing empties the collection. The mark set
  // above went with the old item, so the new item has to be marked again.
  ds->Collection()->GetItem(1)->SetSelected(true);
  // The item was marked after its record had been fetched; Resync fetches the buffers again so
  // that the field shows the mark.
  ds->Resync({});
  // Record numbers start at 1 and collection indexes at 0, so record 2 is item 1.
  ds->SetRecNo(2);
  EXPECT_TRUE(ds->FieldByName(u"SELECTED")->AsBoolean());
  EXPECT_TRUE(ds->FieldByName(u"GROUP")->Calculated());
}

// Events and handlers write to one log, which makes their order relative to each other visible.
struct TNotifyOrder {
  std::vector<std::string> Log;
  void Event(vcl::TDataSet*) { Log.push_back("event"); }
  void Handler(vcl::TDataSet*) { Log.push_back("handler"); }
};

TEST(DataDataSet, NotifyHandlersRunBeforeTheEventForBeforeStepsAndAfterItForAfterSteps) {
  auto ds = FirmRows(2);
  TNotifyOrder order;
  ds->BeforeScroll = MethodOf<&TNotifyOrder::Event>(&order);
  ds->AfterScroll = MethodOf<&TNotifyOrder::Event>(&order);
  IPtr<IZtDataSetNotifyEventHandler> before(
      NewObject<TZtDataSetNotifyEventHandler>(neBeforeScroll, true, MethodOf<&TNotifyOrder::Handler>(&order)));
  IPtr<IZtDataSetNotifyEventHandler> after(
      NewObject<TZtDataSetNotifyEventHandler>(neAfterScroll, true, MethodOf<&TNotifyOrder::Handler>(&order)));
  ds->AddEvent(before.get());
  ds->AddEvent(after.get());
  ds->Open();
  // Opening has fired scroll events of its own, which must not count here.
  order.Log.clear();
  ds->Next();
  // The first pair belongs to BeforeScroll, the second to AfterScroll. The added handlers thus
  // form the outer layer around the data set's own events.
  EXPECT_EQ(order.Log, (std::vector<std::string>{"handler", "event", "event", "handler"}));
  // Takes away one handler and leaves the other: the leading entry disappears while the trailing
  // one stays.
  ds->RemoveEvent(before.get());
  order.Log.clear();
  ds->Prior();
  EXPECT_EQ(order.Log, (std::vector<std::string>{"event", "event", "handler"}));
}

// A data set that records what its linked data sets tell it.
class TLinkedRows : public TRowDataSet {
 public:
  using TRowDataSet::TRowDataSet;
  std::vector<Integer> Codes;
  // Replaces the inherited reaction with a record of the codes, so the order of arrival can be
  // compared.
  void LinkedDatasetNotification(TZtDataDataSet*, Integer code) override { Codes.push_back(code); }
};

TEST(DataDataSet, LinkedDataSetsAreToldInOrderAndCanMove) {
  TRowDataSet source({TFakeField(u"Name")});
  TLinkedRows a({TFakeField(u"Name")}), b({TFakeField(u"Name")});
  source.AddLinkedDataset(&a);
  // A nil entry is accepted and ignored; the notification that follows still runs through.
  source.AddLinkedDataset(nullptr);
  source.AddLinkedDataset(&b);
  source.NotifyLinkedDatasets(2);
  EXPECT_EQ(a.Codes, (std::vector<Integer>{2}));
  TRowDataSet other({TFakeField(u"Name")});
  other.AssignLinks(&source);
  source.NotifyLinkedDatasets(1);
  other.NotifyLinkedDatasets(1);
  // Code 1 was sent through both sources but arrived once. AssignLinks therefore moves the links
  // from the source and does not copy them.
  EXPECT_EQ(a.Codes, (std::vector<Integer>{2, 1}));
  EXPECT_EQ(b.Codes, (std::vector<Integer>{2, 1}));
  other.RemoveLinkedDataset(&a);
  other.NotifyLinkedDatasets(3);
  EXPECT_EQ(a.Codes.size(), 2u);
}

TEST(DataDataSet, ValidCharactersFollowTheFieldsRegularExpression) {
  TFakeField code(u"Code");
  code.ValidChars = u"[0-9A-F]";
  TRowDataSet ds({TFakeField(u"Name"), code});
  ds.Open();
  EXPECT_TRUE(ds.IsValidChar(u"Code", u'B'));
  EXPECT_FALSE(ds.IsValidChar(u"Code", u'x'));
  EXPECT_TRUE(ds.IsValidChar(u"Name", u'x'));
  // A blank name and a name with the FAKE_ prefix are accepted though no such field exists.
  // Another unknown name raises, as the last line shows.
  EXPECT_TRUE(ds.IsValidChar(u" ", u'x'));
  EXPECT_TRUE(ds.IsValidChar(u"FAKE_anything", u'x'));
  EXPECT_THROW(ds.IsValidChar(u"Missing", u'x'), vcl::EDatabaseError);
}

TEST(DataDataSet, BookmarkListsAreCheckedAndSortedInRecordOrder) {
  auto ds = FirmRows(4);
  ds->Open();
  vcl::TDataSource source;
  source.SetDataSet(ds.get());
  vcl::TDataLink link;
  link.SetDataSource(&source);
  vcl::TBookmarkList list(&link);
  // The last row's bookmark goes in first, so the list starts out against record order and sorting
  // has something to do.
  ds->Last();
  list.InsertBookmark(ds->GetBookmark());
  ds->First();
  list.InsertBookmark(ds->GetBookmark());
  // This item was never stored in the data set, so its bookmark is the one that must be reported
  // as invalid.
  dstest::TRowItem stranger({}, u"x", String(), nullptr);
  list.InsertBookmark(stranger.AsDataBookmark());
  IPtr<IZtHashSet<TBytes>> invalid = ds->GetInvalidBookmarks(&list);
  EXPECT_EQ(invalid->GetCount(), 1);
  EXPECT_TRUE(invalid->Contains(stranger.AsDataBookmark()));
  list.RemoveBookmark(stranger.AsDataBookmark());
  // Record 3 is neither of the two bookmarked rows, 1 and 4. If sorting moved the cursor without
  // putting it back, the last check would notice.
  ds->SetRecNo(3);
  IPtr<IZtList<TBytes>> sorted = ds->SortBookmarkList(&list);
  ASSERT_EQ(sorted->GetCount(), 2);
  EXPECT_EQ(sorted->GetItem(0), ds->Collection()->GetItem(0)->AsDataBookmark());
  EXPECT_EQ(sorted->GetItem(1), ds->Collection()->GetItem(3)->AsDataBookmark());
  EXPECT_EQ(ds->RecNo(), 3);
}

TEST(DataDataSet, CurrentAndActiveItems) {
  auto ds = FirmRows(3);
  EXPECT_EQ(ds->CurrentItem(), nullptr);
  ds->Open();
  ds->Next();
  EXPECT_EQ(ds->CurrentItem(), ds->Collection()->GetItem(1));
  EXPECT_EQ(ds->ActiveItem(), ds->Collection()->GetItem(1));
  // The appended record exists just in the buffer; no item of the collection stands behind it
  // until it is posted, so both calls give nil.
  ds->Append();
  EXPECT_EQ(ds->CurrentItem(), nullptr);
  EXPECT_EQ(ds->ActiveItem(), nullptr);
  ds->Cancel();
  IPtr<IZtListOfMonikers> monikers;
  EXPECT_THROW(ds->GetAllMonikers(), EInvalidCast);
}

TEST(DataDataSet, DirectFieldReadingReadsTheItemInsteadOfTheBuffer) {
  auto ds = FirmRows(2);
  ds->Open();
  auto* row = static_cast<dstest::TRowItem*>(ds->Collection()->GetItem(0));
  // Writes straight into the item, past the data set. The field still shows the copy made at
  // fetching, until direct reading is switched on; no new fetch is needed for that.
  row->Values.ParamByName(u"Name")->SetAsString(u"changed behind");
  EXPECT_EQ(U8(ds->FieldByName(u"Name")->AsString()), "Firm 1");
  ds->SetDirectFieldReading(true);
  EXPECT_EQ(U8(ds->FieldByName(u"Name")->AsString()), "changed behind");
}

}  // namespace
