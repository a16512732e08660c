/*
 * Exercises the data set end to end through its public calls: moving, editing, locating,
 * bookmarks, filters, calculated and lookup fields, notifications and opening. Most tests start
 * from a numbered set whose records carry ID 1, 2, 3 and so on, so the ID of the current record
 * tells where the cursor stands. Where notifications matter, a data source joins the data set to a
 * recording link or an event log, and the text logged is compared with the exact sequence
 * expected. The logs accumulate, so a test clears them just before the action it wants to observe.
 * Checks within a test build on the position and state left by the earlier ones, so inserting or
 * reordering a call changes the numbers after it.
 */
#include "platform/db/DbDataSet.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/db/DbConsts.h"
#include "platform/db/DbTestSupport.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlUnicode.h"
#include "TestSupport.h"

namespace vcltest {
namespace {

using rtl::S;


Integer Id(TDataSet& ds) { return ds.FieldByName(u"ID")->AsInteger(); }

// --- the fetch loop -------------------------------------------------------------

TEST(DbDataSet, FetchLoopFillsTheLinkWindowAndNoMore) {
  auto ds = MakeNumbered(100);
  TDataSource source;
  source.SetDataSet(ds.get());
  TRecordingLink link;
  link.SetDataSource(&source);

  // FetchCount keeps running from the moment the set is made, so each check takes a reading first
  // and compares the difference. The first record is already in the window, which is why growing
  // it to ten costs nine fetches.
  Integer fetched = ds->FetchCount();
  link.SetBufferCount(10);
  EXPECT_EQ(ds->FetchCount() - fetched, 9) << "only the nine records after the first";
  EXPECT_EQ(link.RecordCount(), 10);
  EXPECT_EQ(link.ActiveRecord(), 0);
  EXPECT_EQ(WindowIds(link, *ds), (std::vector<Integer>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));

  fetched = ds->FetchCount();
  // Going to the end refills the whole window from the back: ten fetches for records 91 to 100,
  // with the current one in the last slot, 9.
  ds->Last();
  EXPECT_EQ(ds->FetchCount() - fetched, 10);
  EXPECT_EQ(link.ActiveRecord(), 9);
  EXPECT_EQ(Id(*ds), 100);
  EXPECT_TRUE(ds->Eof());
  EXPECT_EQ(WindowIds(link, *ds).front(), 91);

  fetched = ds->FetchCount();
  link.Log.clear();
  // From slot 9 (record 100) nine steps back reach slot 0 (record 91) without a fetch. The
  // remaining six fetch records 90 to 85, and the link hears of them as one shift of -6, not six
  // separate ones.
  EXPECT_EQ(ds->MoveBy(-15), -15);
  EXPECT_EQ(ds->FetchCount() - fetched, 6) << "nine steps inside the window, six fetched";
  EXPECT_EQ(Id(*ds), 85);
  EXPECT_EQ(ds->RecNo(), 85);
  EXPECT_EQ(link.Log, TLog{"scrolled -6"});
  EXPECT_EQ(WindowIds(link, *ds), (std::vector<Integer>{85, 86, 87, 88, 89, 90, 91, 92, 93, 94}));

  // A smaller window keeps the current record.
  ds->MoveBy(8);
  // Record 93 stands in slot 8 of the window 85 to 94, which does not exist in a window of three.
  // Shrinking therefore has to shift the buffers so that the active one survives; the check finds
  // the record through ActiveRecord instead of fixing the slot it ends up in.
  link.SetBufferCount(3);
  EXPECT_EQ(Id(*ds), 93);
  EXPECT_EQ(link.RecordCount(), 3);
  EXPECT_EQ(WindowIds(link, *ds)[size_t(link.ActiveRecord())], 93);
}

// MoveBy returns the steps really taken, with their sign. Bof and Eof turn true only when a move
// tries to pass the edge, not on arriving at the first or last record: from record 1 of 5 a move
// of 4 lands on 5 with Eof false, while a move of 5 also lands on 5 and returns 4, but sets Eof.
TEST(DbDataSet, MoveByAnswersTheDistanceMoved) {
  struct TCase {
    bool fromLast;
    Integer distance;
    Integer moved;
    Integer recNo;
    bool bof;
    bool eof;
  };
  const TCase cases[] = {
      {false, 1, 1, 2, false, false},   {false, 4, 4, 5, false, false},
      {false, 5, 4, 5, false, true},    // one step too far: at the end
      {false, 10, 4, 5, false, true},   {false, -1, 0, 1, true, false},  // already at the start
      {false, 0, 0, 1, true, false},    {true, -4, -4, 1, false, false},
      {true, -7, -4, 1, true, false},   {true, 1, 0, 5, false, true},
      {true, -2, -2, 3, false, false},
  };
  for (const TCase& c : cases) {
    auto ds = MakeNumbered(5);
    TDataSource source;
    source.SetDataSet(ds.get());
    TRecordingLink link;
    link.SetDataSource(&source);
    link.SetBufferCount(3);
    // First leaves Bof set and Last leaves Eof set. That is why a move of 0 from the first record
    // still reports Bof, and why a move of -2 from the last must clear Eof.
    if (c.fromLast) ds->Last();
    else ds->First();
    SCOPED_TRACE(std::to_string(c.distance) + (c.fromLast ? " from last" : " from first"));
    EXPECT_EQ(ds->MoveBy(c.distance), c.moved);
    EXPECT_EQ(ds->RecNo(), c.recNo);
    EXPECT_EQ(Id(*ds), c.recNo);
    EXPECT_EQ(ds->Bof(), c.bof);
    EXPECT_EQ(ds->Eof(), c.eof);
  }

  auto empty = MakeNumbered(0);
  // With no records there is nothing to step over in either direction, and both edge flags hold at
  // once.
  EXPECT_EQ(empty->MoveBy(3), 0);
  EXPECT_EQ(empty->MoveBy(-3), 0);
  EXPECT_TRUE(empty->Bof() && empty->Eof() && empty->IsEmpty());
}

TEST(DbDataSet, DataSetScrolledAtTheEdgesOfTheWindow) {
  auto ds = MakeNumbered(5);
  TDataSource source;
  source.SetDataSet(ds.get());
  TRecordingLink big;
  big.SetDataSource(&source);
  big.SetBufferCount(3);
  ds->First();
  big.Log.clear();

  // Five records and a window of three: the steps to 2 and 3 stay inside (0, 0), those to 4 and 5
  // shift the window (1, 1), and the fifth call finds the end and reports 0. The sixth call starts
  // with Eof already set and is silent, so six calls give five entries.
  for (int i = 0; i < 6; ++i) ds->Next();
  EXPECT_EQ(big.Log, (TLog{"scrolled 0", "scrolled 0", "scrolled 1", "scrolled 1", "scrolled 0"}))
      << "inside the window, two shifts, then the end (told once)";
  big.Log.clear();
  for (int i = 0; i < 6; ++i) ds->Prior();
  EXPECT_EQ(big.Log, (TLog{"scrolled 0", "scrolled 0", "scrolled -1", "scrolled -1", "scrolled 0"}));

  // A link with a smaller window than the data set's moves its own way.
  TRecordingLink small;
  small.SetDataSource(&source);
  small.SetBufferCount(2);
  ds->First();
  big.Log.clear();
  small.Log.clear();
  // The records visited are 2, 3, 4, 3, 2. The big window goes from 1-3 to 2-4 on the third step
  // and then holds still. The small one goes 1-2, 2-3, 3-4, stays there for the step back to 3,
  // and returns to 2-3 for record 2. Each link thus gets the distance of its own window, which can
  // differ from the other's for the same move.
  ds->Next();
  ds->Next();
  ds->Next();
  ds->Prior();
  ds->Prior();
  EXPECT_EQ(big.Log, (TLog{"scrolled 0", "scrolled 0", "scrolled 1", "scrolled 0", "scrolled 0"}));
  EXPECT_EQ(small.Log, (TLog{"scrolled 0", "scrolled 1", "scrolled 1", "scrolled 0", "scrolled -1"}));
  EXPECT_EQ(WindowIds(small, *ds), (std::vector<Integer>{2, 3}));
  EXPECT_EQ(small.ActiveRecord(), 0);
  EXPECT_EQ(WindowIds(big, *ds), (std::vector<Integer>{2, 3, 4}));
}

// --- states and events ----------------------------------------------------------

TEST(DbDataSet, StateChangesFireTheirEventsInOrder) {
  auto ds = MakeNumbered(3);
  TEventLog events;
  events.Attach(ds.get());
  struct TStates : rtl::TObject {
    std::vector<TDataSetState> Seen;
    // The handler is hooked to the data source alone, so the sender can be cast to TDataSource
    // without a check.
    void Changed(rtl::TObject* sender) { Seen.push_back(static_cast<TDataSource*>(sender)->State()); }
  } states;
  TDataSource source;
  source.SetDataSet(ds.get());
  // Hooked after the source has its data set, so the list holds the changes caused by the steps
  // and none from attaching.
  source.OnStateChange = rtl::MethodOf<&TStates::Changed>(&states);

  struct TStep {
    const char* name;
    std::function<void()> action;
    TLog expected;
    TDataSetState state;
  };
  // The two fields are looked up once and used only by steps that run before the close step. A new
  // step placed after it should look its fields up again, since default fields do not outlive an
  // open data set.
  TField* name = ds->FieldByName(u"NAME");
  TField* id = ds->FieldByName(u"ID");
  // The steps form one chain on a single data set: "post" needs the edit begun before it, and
  // "post append" needs the append. Inserting and cancelling an insert change the current record,
  // so they bring scroll events as well, while editing and posting in place do not. Leaving a
  // record in edit posts it if a field was assigned and cancels it otherwise.
  const TStep steps[] = {
      {"edit", [&] { ds->Edit(); }, {"BeforeEdit", "AfterEdit"}, dsEdit},
      {"post", [&] { name->SetAsString(u"x"); ds->Post(); }, {"BeforePost", "AfterPost"}, dsBrowse},
      {"insert",
       [&] { ds->Insert(); },
       {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"},
       dsInsert},
      {"cancel insert",
       [&] { ds->Cancel(); },
       {"BeforeCancel", "BeforeScroll", "AfterCancel", "AfterScroll"},
       dsBrowse},
      {"append",
       [&] { ds->Append(); },
       {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"},
       dsInsert},
      {"post append", [&] { id->SetAsInteger(4); ds->Post(); }, {"BeforePost", "AfterPost"}, dsBrowse},
      {"scroll", [&] { ds->First(); }, {"BeforeScroll", "AfterScroll"}, dsBrowse},
      {"scroll posts a change",
       [&] { ds->Edit(); name->SetAsString(u"y"); ds->Next(); },
       {"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost", "BeforeScroll", "AfterScroll"},
       dsBrowse},
      {"scroll cancels an untouched edit",
       [&] { ds->Edit(); ds->Next(); },
       {"BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel", "BeforeScroll", "AfterScroll"},
       dsBrowse},
      {"delete",
       [&] { ds->Delete(); },
       {"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"},
       dsBrowse},
      {"close", [&] { ds->Close(); }, {"BeforeClose", "AfterClose"}, dsInactive},
      {"open", [&] { ds->Open(); }, {"BeforeOpen", "AfterOpen"}, dsBrowse},
  };
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.name);
    events.Log.clear();
    step.action();
    EXPECT_EQ(events.Log, step.expected);
    EXPECT_EQ(ds->State(), step.state);
  }
  // Twelve changes for twelve steps, though not one each: the plain scroll and the delete stay in
  // dsBrowse and add nothing, while the two steps that edit and then move add dsEdit and dsBrowse
  // each.
  EXPECT_EQ(states.Seen,
            (std::vector<TDataSetState>{dsEdit, dsBrowse, dsInsert, dsBrowse, dsInsert, dsBrowse,
                                        dsEdit, dsBrowse, dsEdit, dsBrowse, dsInactive, dsBrowse}));
}

TEST(DbDataSet, PostOfARequiredEmptyFieldIsRefused) {
  TRefDataSet ds;
  ds.FieldDefs()->Add(u"ID", ftInteger, 0, true);
  ds.FieldDefs()->Add(u"NAME", ftWideString, 20);
  ds.Open();
  ds.Append();
  ds.FieldByName(u"NAME")->SetAsString(u"no key");
  try {
    // The required ID was never assigned. A refused post must keep the insert open with its
    // values, so that the user can fill in the gap and post again, as the lines below do.
    ds.Post();
    FAIL() << "posted without the required field";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(Msg(e), "Field 'ID' must have a value");
  }
  EXPECT_EQ(ds.State(), dsInsert) << "the record stays being inserted";
  EXPECT_EQ(ds.RecordCount(), 0);
  ds.FieldByName(u"ID")->SetAsInteger(1);
  ds.Post();
  EXPECT_EQ(ds.RecordCount(), 1);

  // The same for a record added with its values at once.
  EXPECT_THROW(ds.AppendRecord({Variant::Null(), Variant(u"no key")}), EDatabaseError);
  EXPECT_EQ(ds.State(), dsBrowse);
  EXPECT_EQ(ds.RecordCount(), 1);
  EXPECT_EQ(Id(ds), 1);

  // An empty text is a value; only a missing one is refused.
  ds.Append();
  ds.FieldByName(u"ID")->SetAsInteger(2);
  ds.Post();
  EXPECT_EQ(ds.RecordCount(), 2);
}

TEST(DbDataSet, ErrorEventsDecideOverAFailedPost) {
  TRefDataSet ds;
  ds.FieldDefs()->Add(u"ID", ftInteger, 0, true);
  ds.Open();
  struct THandler : rtl::TObject {
    TDataAction action = daFail;
    int calls = 0;
    void OnError(TDataSet* d, EDatabaseError&, TDataAction& a) {
      ++calls;
      a = action;
      // A retry runs the post again, so the handler has to remove the cause first. With ID still
      // empty the second attempt would fail in the same way and come back here.
      if (action == daRetry) d->FieldByName(u"ID")->SetAsInteger(7);
    }
  } handler;
  ds.OnPostError = rtl::MethodOf<&THandler::OnError>(&handler);
  ds.Append();
  // The three posts take the three answers in turn: daFail lets the database error through,
  // daAbort turns it into EAbort, and daRetry ends in a stored record with ID 7. Each failure
  // calls the handler once and the successful retry does not, hence three calls. The record stays
  // in insert after the first two, so one Append serves all.
  EXPECT_THROW(ds.Post(), EDatabaseError);
  handler.action = daAbort;
  EXPECT_THROW(ds.Post(), rtl::EAbort);
  handler.action = daRetry;
  ds.Post();
  EXPECT_EQ(handler.calls, 3);
  EXPECT_EQ(Id(ds), 7);
}

TEST(DbDataSet, InsertAndAppendPlaceTheNewRecord) {
  auto ds = MakeNumbered(3);
  ds->Next();  // on 2
  // Insert puts the new record before the current one, so 1 2 3 with the cursor on 2 becomes 1 10
  // 2 3. The new record is then current, and InsertRecord places 11 before it: 1 11 10 2 3. Both
  // land on position 2. Append ignores the cursor and goes to the end.
  ds->Insert();
  ds->FieldByName(u"ID")->SetAsInteger(10);
  ds->Post();
  EXPECT_EQ(Id(*ds), 10);
  EXPECT_EQ(ds->RecNo(), 2);
  ds->InsertRecord({Variant(11)});
  EXPECT_EQ(ds->RecNo(), 2);
  ds->Last();
  ds->Append();
  ds->FieldByName(u"ID")->SetAsInteger(12);
  ds->Post();
  std::vector<Integer> ids;
  for (ds->First(); !ds->Eof(); ds->Next()) ids.push_back(Id(*ds));
  EXPECT_EQ(ids, (std::vector<Integer>{1, 11, 10, 2, 3, 12}));

  // Inserting into an empty data set, and editing it when empty inserts.
  auto empty = MakeNumbered(0);
  empty->Edit();
  EXPECT_EQ(empty->State(), dsInsert);
  empty->FieldByName(u"ID")->SetAsInteger(1);
  empty->Post();
  EXPECT_EQ(empty->RecordCount(), 1);
}

TEST(DbDataSet, WritingOutsideTheEditingStatesIsRefused) {
  auto ds = MakeNumbered(2);
  try {
    ds->FieldByName(u"NAME")->SetAsString(u"x");
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(Msg(e), "Dataset not in edit or insert mode");
  }
  EXPECT_THROW(ds->Post(), EDatabaseError);
  ds->SetReadOnly(true);
  try {
    // A read-only data set refuses at Edit, before any state change. A read-only field, tested
    // next, lets the data set enter edit and refuses only the assignment to itself.
    ds->Edit();
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(Msg(e), "Cannot modify a read-only dataset");
  }
  ds->SetReadOnly(false);
  ds->FieldByName(u"ID")->SetReadOnly(true);
  ds->Edit();
  EXPECT_THROW(ds->FieldByName(u"ID")->SetAsInteger(5), EDatabaseError);
  ds->Cancel();
  EXPECT_EQ(Id(*ds), 1);
  ds->Close();
  EXPECT_THROW(ds->First(), EDatabaseError);
}

// --- locating -------------------------------------------------------------------

TEST(DbDataSet, LocateSlovakTextWithAndWithoutOptions) {
  TRefDataSet ds;
  ds.FieldDefs()->Add(u"ID", ftInteger);
  ds.FieldDefs()->Add(u"NAME", ftWideString, 30);
  ds.Open();
  const char* names[] = {"Cesnak", "Čerešňa", "čučoriedka", "Chren", "Ďatelina", "hruška"};
  Integer n = 0;
  for (const char* name : names) ds.AppendRecord({Variant(++n), Variant(S(name))});

  const TLocateOptions none{};
  const TLocateOptions ci{loCaseInsensitive};
  const TLocateOptions partial{loPartialKey};
  const TLocateOptions both{loCaseInsensitive, loPartialKey};
  struct TCase {
    const char* key;
    TLocateOptions options;
    Integer expected;  // ID, 0 for none
  };
  // Without options the key must equal the whole text, case included. loCaseInsensitive folds
  // letters with diacritics too, so Č matches č, but never drops the mark. loPartialKey accepts a
  // key that is a leading part of the field.
  const TCase cases[] = {
      {"Čerešňa", none, 2},    {"čerešňa", none, 0},   {"čerešňa", ci, 2},
      {"ČUČORIEDKA", ci, 3},   {"cucoriedka", ci, 0},  // accents always count
      {"čuč", partial, 3},     {"ČUČ", partial, 0},    {"ČUČ", both, 3},
      {"Ch", partial, 4},      {"ďATEL", both, 5},     {"HRUŠKA", ci, 6},
      {"Hruska", ci, 0},       {"hruškaa", both, 0},   // a longer key is no leading part
      {"", both, 1},           // an empty leading part matches the current record
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.key);
    ds.First();
    ds.MoveBy(5);  // start on the last record so that a hit moves
    const bool found = ds.Locate(u"NAME", Variant(S(c.key)), c.options);
    if (c.expected == 0) {
      EXPECT_FALSE(found);
      EXPECT_EQ(Id(ds), 6) << "a miss leaves the current record";
    } else if (std::string(c.key).empty()) {
      EXPECT_TRUE(found);
    } else {
      EXPECT_TRUE(found);
      EXPECT_EQ(Id(ds), c.expected);
    }
  }
}

TEST(DbDataSet, LocateAndLookupByValuesAndSeveralFields) {
  auto ds = MakeNumbered(6);
  EXPECT_TRUE(ds->Locate(u"ID", Variant(u"4"), {})) << "a text key compares as a number";
  EXPECT_EQ(Id(*ds), 4);
  // Several fields are separated by semicolons and take an array with one value per field, and all
  // of them must match: record 3 has the amount 4.5, so 3 with 4.0 finds nothing. A single value
  // for two fields is an error, not a miss.
  EXPECT_TRUE(ds->Locate(u"ID;AMOUNT", rtl::VarArrayOf({Variant(3), Variant(4.5)}), {}));
  EXPECT_EQ(Id(*ds), 3);
  EXPECT_FALSE(ds->Locate(u"ID;AMOUNT", rtl::VarArrayOf({Variant(3), Variant(4.0)}), {}));
  EXPECT_EQ(Id(*ds), 3);
  EXPECT_THROW(ds->Locate(u"ID;AMOUNT", Variant(3), {}), EDatabaseError);
  EXPECT_THROW(ds->Locate(u"NOPE", Variant(3), {}), EDatabaseError);

  // A null key finds a null field.
  ds->Edit();
  ds->FieldByName(u"NAME")->Clear();
  ds->Post();
  ds->First();
  EXPECT_TRUE(ds->Locate(u"NAME", Variant::Null(), {}));
  EXPECT_EQ(Id(*ds), 3);

  ds->First();
  // Lookup gives a plain value for one result field, an array in the order of the names for
  // several, and null when no record has the key. It must read other records without disturbing
  // the current one or the buffers around it, which the later Next confirms.
  EXPECT_EQ(ds->Lookup(u"ID", Variant(5), u"NAME").AsString(), u"Name 5");
  EXPECT_EQ(Id(*ds), 1) << "Lookup does not move";
  EXPECT_TRUE(ds->Lookup(u"ID", Variant(50), u"NAME").IsNull());
  const Variant both = ds->Lookup(u"ID", Variant(2), u"NAME;AMOUNT");
  ASSERT_TRUE(both.IsArray());
  EXPECT_EQ(both.ArrayView()[0].AsString(), u"Name 2");
  EXPECT_EQ(both.ArrayView()[1].AsDouble(), 3.0);
  ds->Next();
  EXPECT_EQ(Id(*ds), 2) << "the window is intact after a lookup";

  auto empty = MakeNumbered(0);
  EXPECT_FALSE(empty->Locate(u"ID", Variant(1), {}));
}

// --- bookmarks ------------------------------------------------------------------

TEST(DbDataSet, BookmarksAfterDeletes) {
  auto ds = MakeNumbered(5);
  TDataSource source;
  source.SetDataSet(ds.get());
  TRecordingLink link;
  link.SetDataSource(&source);
  link.SetBufferCount(3);

  std::vector<TBookmark> marks;
  for (ds->First(); !ds->Eof(); ds->Next()) marks.push_back(ds->GetBookmark());
  ASSERT_EQ(marks.size(), 5u);
  EXPECT_EQ(marks[0].size(), 4u);
  // Read into one bookmark over and over, the same bytes.
  TBookmark into = {1, 2, 3, 4, 5, 6, 7, 8};
  size_t k = 0;
  for (ds->First(); !ds->Eof(); ds->Next(), ++k) {
    ds->GetBookmarkInto(into);
    EXPECT_EQ(into, marks[k]) << k;
  }

  // A bookmark stands for a record, not a position. Deleting record 3 invalidates its own mark,
  // while those of records 2 and 4 stay good although record 4 has moved up one place.
  ds->GotoBookmark(marks[2]);
  EXPECT_EQ(Id(*ds), 3);
  ds->Delete();
  EXPECT_EQ(Id(*ds), 4) << "the next record becomes current";
  EXPECT_FALSE(ds->BookmarkValid(marks[2]));
  EXPECT_TRUE(ds->BookmarkValid(marks[1]));
  EXPECT_TRUE(ds->BookmarkValid(marks[3]));
  try {
    ds->GotoBookmark(marks[2]);
    FAIL() << "went to a deleted record";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(Msg(e), "Bookmark not found");
  }
  EXPECT_EQ(Id(*ds), 4) << "a failed move leaves the current record";

  // Records inserted before a bookmarked one do not disturb the bookmark.
  ds->First();
  // The order is now 9 1 2 4 5, so the mark of record 4 leads to position 4, the place it had
  // before the delete and the insert.
  ds->InsertRecord({Variant(9)});
  ds->GotoBookmark(marks[3]);
  EXPECT_EQ(Id(*ds), 4);
  EXPECT_EQ(ds->RecNo(), 4);

  // Marks compare by the order of their records, giving -1, 0 or 1. An empty mark sorts before a
  // real one and equals another empty one.
  EXPECT_EQ(ds->CompareBookmarks(marks[1], marks[3]), -1);
  EXPECT_EQ(ds->CompareBookmarks(marks[3], marks[1]), 1);
  EXPECT_EQ(ds->CompareBookmarks(marks[1], marks[1]), 0);
  EXPECT_EQ(ds->CompareBookmarks({}, marks[1]), -1);
  EXPECT_EQ(ds->CompareBookmarks({}, {}), 0);

  // Deleting the last record moves back; deleting all leaves an empty set.
  ds->Last();
  ds->Delete();
  EXPECT_EQ(Id(*ds), 4);
  while (!ds->IsEmpty()) ds->Delete();
  EXPECT_TRUE(ds->Bof() && ds->Eof());
  EXPECT_TRUE(ds->GetBookmark().empty());
  ds->GetBookmarkInto(into);
  EXPECT_TRUE(into.empty()) << "no record, no bookmark";
  EXPECT_FALSE(ds->BookmarkValid(marks[0]));
  try {
    ds->Delete();
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(Msg(e), "Cannot perform this operation on an empty dataset");
  }
}

// --- filters, calculated and lookup fields ---------------------------------------

struct TEvenFilter : rtl::TObject {
  bool rejectAll = false;
  // Reads ID through the data set itself, so while the handler runs the fields must show the
  // record being tested, not the one the cursor is on.
  void Filter(TDataSet* ds, bool& accept) {
    accept = !rejectAll && ds->FieldByName(u"ID")->AsInteger() % 2 == 0;
  }
};

TEST(DbDataSet, FilteredRecordsAreSkipped) {
  auto ds = MakeNumbered(6);
  TEvenFilter filter;
  // The handler has no effect until Filtered is set. From then on moving, Last and Locate see only
  // what it accepts, so Locate misses ID 3 although the record exists, and positions stop being
  // sequential.
  ds->SetOnFilterRecord(rtl::MethodOf<&TEvenFilter::Filter>(&filter));
  ds->SetFiltered(true);
  std::vector<Integer> ids;
  for (ds->First(); !ds->Eof(); ds->Next()) ids.push_back(Id(*ds));
  EXPECT_EQ(ids, (std::vector<Integer>{2, 4, 6}));
  EXPECT_FALSE(ds->IsSequenced());
  EXPECT_FALSE(ds->Locate(u"ID", Variant(3), {}));
  EXPECT_TRUE(ds->Locate(u"ID", Variant(4), {}));
  ds->Last();
  EXPECT_EQ(Id(*ds), 6);

  // Changing the handler's answer does not tell the data set anything; the following First reads
  // again and finds no record to accept, so the set looks empty. Switching the filter off returns
  // to record 1 with all six records.
  filter.rejectAll = true;
  ds->First();
  EXPECT_TRUE(ds->Bof() && ds->Eof() && ds->IsEmpty());
  filter.rejectAll = false;
  ds->SetFiltered(false);
  EXPECT_EQ(Id(*ds), 1);
  EXPECT_EQ(ds->RecordCount(), 6);
}

struct TDoubler : rtl::TObject {
  int calls = 0;
  void Calc(TDataSet* ds) {
    ++calls;
    TField* amount = ds->FieldByName(u"AMOUNT");
    // A record without an amount leaves DOUBLE unset, so null stays null instead of turning into
    // 0. The assignment is allowed only because the data set is calculating; the same write while
    // browsing raises an error.
    if (!amount->IsNull()) ds->FieldByName(u"DOUBLE")->SetAsFloat(amount->AsFloat() * 2);
  }
};

TEST(DbDataSet, CalculatedFieldsFollowTheRecordAndItsEdits) {
  TRefDataSet ds;
  // The fields are created by hand before Open, which then derives the definitions from them.
  // DOUBLE is not stored, so it gets no definition and no field number, and AppendRecord is given
  // values for ID and AMOUNT alone.
  auto* id = rtl::NewObject<TIntegerField>(&ds);
  id->SetFieldName(u"ID");
  id->SetDataSet(&ds);
  auto* amount = rtl::NewObject<TFloatField>(&ds);
  amount->SetFieldName(u"AMOUNT");
  amount->SetDataSet(&ds);
  auto* twice = rtl::NewObject<TFloatField>(&ds);
  twice->SetFieldName(u"DOUBLE");
  twice->SetFieldKind(fkCalculated);
  twice->SetDataSet(&ds);
  TDoubler doubler;
  ds.OnCalcFields = rtl::MethodOf<&TDoubler::Calc>(&doubler);
  ds.Open();
  EXPECT_EQ(ds.FieldDefs()->Count(), 2) << "definitions from the data fields only";
  EXPECT_EQ(twice->FieldNo(), -1);
  ds.AppendRecord({Variant(1), Variant(2.5)});
  ds.AppendRecord({Variant(2), Variant(4.0)});
  ds.First();
  EXPECT_EQ(twice->AsFloat(), 5.0);
  ds.Next();
  EXPECT_EQ(twice->AsFloat(), 8.0);

  ds.Edit();
  // Assigning AMOUNT recalculates at once, without waiting for Post: 10 gives 20. Cancel has to
  // restore the calculated value along with the data, back to 4.0 times 2.
  amount->SetAsFloat(10);
  EXPECT_EQ(twice->AsFloat(), 20.0) << "recalculated while editing";
  ds.Cancel();
  EXPECT_EQ(twice->AsFloat(), 8.0);
  EXPECT_THROW(twice->SetAsFloat(1), EDatabaseError) << "not while browsing";
  EXPECT_FALSE(twice->CanModify());
}

TEST(DbDataSet, LookupFieldsShowTheValueOfTheKey) {
  TRefDataSet customers;
  customers.FieldDefs()->Add(u"ID", ftInteger);
  customers.FieldDefs()->Add(u"NAME", ftWideString, 20);
  customers.Open();
  customers.AppendRecord({Variant(10), Variant(u"Alfa")});
  customers.AppendRecord({Variant(20), Variant(S("Žilina"))});

  TRefDataSet orders;
  auto* no = rtl::NewObject<TIntegerField>(&orders);
  no->SetFieldName(u"NO");
  no->SetDataSet(&orders);
  auto* key = rtl::NewObject<TIntegerField>(&orders);
  key->SetFieldName(u"CUSTOMER_ID");
  key->SetDataSet(&orders);
  auto* customer = rtl::NewObject<TWideStringField>(&orders);
  customer->SetFieldName(u"CUSTOMER");
  customer->SetSize(20);
  customer->SetFieldKind(fkLookup);
  customer->SetDataSet(&orders);

  try {
    // The lookup description is checked on opening, and the refusal leaves the data set closed, so
    // the field can be completed and the same object opened again.
    orders.Open();
    FAIL() << "opened without lookup information";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(Msg(e), "Lookup information for field 'CUSTOMER' is incomplete");
  }
  EXPECT_FALSE(orders.Active());
  customer->SetLookupDataSet(&customers);
  customer->SetKeyFields(u"CUSTOMER_ID");
  customer->SetLookupKeyFields(u"ID");
  customer->SetLookupResultField(u"NAME");
  orders.Open();
  // The orders cover a key of 20, a key of 10, a key no customer has (99) and a key left out
  // altogether. The last two both show an empty text and raise no error.
  orders.AppendRecord({Variant(1), Variant(20)});
  orders.AppendRecord({Variant(2), Variant(10)});
  orders.AppendRecord({Variant(3), Variant(99)});
  orders.AppendRecord({Variant(4)});
  orders.First();
  std::vector<String> shown;
  for (; !orders.Eof(); orders.Next()) shown.push_back(customer->DisplayText());
  EXPECT_EQ(shown, (std::vector<String>{S("Žilina"), u"Alfa", u"", u""}));
}

TEST(DbDataSet, ADataSetLookingItselfUpNeitherRecursesNorPostsWhatIsEdited) {
  // PARENTNAME looks NAME up in its own data set, and ITEM in the second
  // data set looks this one up while this one looks the second up.
  TRefDataSet items, others;
  const auto field = [](auto* f, TDataSet* ds, const char16_t* name) {
    f->SetFieldName(name);
    f->SetDataSet(ds);
    return f;
  };
  const auto lookup = [&](TDataSet* ds, const char16_t* name, TDataSet* in, const char16_t* key,
                          const char16_t* result) {
    auto* f = field(rtl::NewObject<TWideStringField>(ds), ds, name);
    f->SetSize(20);
    f->SetFieldKind(fkLookup);
    f->SetLookupDataSet(in);
    f->SetKeyFields(key);
    f->SetLookupKeyFields(u"ID");
    f->SetLookupResultField(u"NAME");
    return f;
  };
  field(rtl::NewObject<TIntegerField>(&items), &items, u"ID");
  field(rtl::NewObject<TIntegerField>(&items), &items, u"PARENT");
  field(rtl::NewObject<TIntegerField>(&items), &items, u"OTHER");
  field(rtl::NewObject<TWideStringField>(&items), &items, u"NAME")->SetSize(20);
  TField* parentName = lookup(&items, u"PARENTNAME", &items, u"PARENT", u"NAME");
  TField* otherName = lookup(&items, u"OTHERNAME", &others, u"OTHER", u"NAME");
  field(rtl::NewObject<TIntegerField>(&others), &others, u"ID");
  field(rtl::NewObject<TIntegerField>(&others), &others, u"ITEM");
  field(rtl::NewObject<TWideStringField>(&others), &others, u"NAME")->SetSize(20);
  TField* itemName = lookup(&others, u"ITEMNAME", &items, u"ITEM", u"NAME");
  others.Open();
  // Filled while items is still closed, so ITEMNAME can show Child for item 20 only after items
  // has been opened and this record is read again.
  others.AppendRecord({Variant(1), Variant(20), Variant(u"Iný")});
  items.Open();
  items.AppendRecord({Variant(10), Variant(), Variant(1), Variant(u"Root")});
  items.AppendRecord({Variant(20), Variant(10), Variant(1), Variant(u"Child")});
  items.AppendRecord({Variant(30), Variant(20), Variant(), Variant(u"Leaf")});

  // Every record is read whole; the other data set's lookup works both ways.
  const auto rows = [&] {
    std::vector<String> shown;
    for (items.First(); !items.Eof(); items.Next())
      shown.push_back(items.FieldByName(u"NAME")->AsString() + u"/" + parentName->AsString() + u"/" +
                      otherName->AsString());
    return shown;
  };
  // Child has the parent 10, which is Root, yet its middle part is empty: a lookup into the data
  // set's own records yields nothing instead of moving the cursor it is being read by. Lookups
  // into the other data set do work, and Leaf has no OTHER key, so both its parts are empty.
  EXPECT_EQ(rows(), (std::vector<String>{S("Root//Iný"), S("Child//Iný"), u"Leaf//"}));
  others.First();
  EXPECT_EQ(itemName->AsString(), u"Child");

  // A change of the record's key neither posts the half-edited record nor
  // writes it over another: Cancel brings the record back, Post stores it
  // where it was.
  items.First();
  items.Next();
  items.Edit();
  // NAME is changed first so that the record counts as modified. If the lookups set off by the
  // next two assignments moved the cursor, the move would post the half-edited record; the state
  // still being dsEdit shows that they did not.
  items.FieldByName(u"NAME")->SetAsString(u"Half");
  items.FieldByName(u"PARENT")->SetAsInteger(30);
  items.FieldByName(u"OTHER")->SetAsInteger(1);
  EXPECT_EQ(items.State(), dsEdit);
  items.Cancel();
  EXPECT_EQ(rows(), (std::vector<String>{S("Root//Iný"), S("Child//Iný"), u"Leaf//"}));
  items.First();
  items.Next();
  items.Edit();
  items.FieldByName(u"NAME")->SetAsString(u"Whole");
  items.FieldByName(u"PARENT")->SetAsInteger(30);
  items.Post();
  EXPECT_EQ(rows(), (std::vector<String>{S("Root//Iný"), S("Whole//Iný"), u"Leaf//"}));
  EXPECT_EQ(items.RecordCount(), 3);
}

// --- controls -------------------------------------------------------------------

TEST(DbDataSet, DisabledControlsHearOneChangeAtTheEnd) {
  auto ds = MakeNumbered(10);
  TDataSource source;
  source.SetDataSet(ds.get());
  TRecordingLink link;
  link.SetDataSource(&source);
  link.Log.clear();
  ds->DisableControls();
  // The calls nest, so two disables need two enables. The first enable stays silent, and the
  // second sends one "changed" in place of everything the move, the edit and the post would have
  // reported.
  ds->DisableControls();
  ds->Next();
  ds->Edit();
  ds->FieldByName(u"NAME")->SetAsString(u"quiet");
  ds->Post();
  ds->EnableControls();
  EXPECT_TRUE(link.Log.empty());
  ds->EnableControls();
  EXPECT_EQ(link.Log, TLog{"changed"});
  EXPECT_EQ(Id(*ds), 2);
  EXPECT_EQ(ds->FieldByName(u"NAME")->AsString(), u"quiet");
}

TEST(DbDataSet, RecNoPositionsAndCounts) {
  auto ds = MakeNumbered(8);
  TEventLog events;
  events.Attach(ds.get());
  ds->SetRecNo(6);
  EXPECT_EQ(Id(*ds), 6);
  EXPECT_EQ(events.Log, (TLog{"BeforeScroll", "AfterScroll"}));
  events.Log.clear();
  // Valid positions run from 1 to 8. Values just outside are ignored without an error, a move or a
  // scroll event.
  ds->SetRecNo(0);
  ds->SetRecNo(9);
  EXPECT_TRUE(events.Log.empty()) << "out of range changes nothing";
  EXPECT_EQ(ds->RecNo(), 6);
  EXPECT_EQ(ds->RecordCount(), 8);
}

TEST(DbDataSet, NamedDataSetsNameThemselvesInErrors) {
  auto ds = MakeNumbered(1);
  ds->SetName(u"Orders");
  try {
    ds->FieldByName(u"NOPE");
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(Msg(e), "Orders: Field 'NOPE' not found");
  }
  ds->Close();
  try {
    ds->Next();
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(Msg(e), "Orders: Cannot perform this operation on a closed dataset");
  }
}

TEST(DbDataSet, AnActiveDataSetReadFromAStreamOpensWhenLoaded) {
  TRefDataSet ds;
  ds.FieldDefs()->Add(u"ID", ftInteger);
  ds.BeginLoading();
  // While loading, the request to open is only remembered, since the rest of the properties may
  // not have been read yet. Loaded carries it out, so it has to come after EndReading.
  ds.SetActive(true);
  EXPECT_FALSE(ds.Active()) << "not while being read";
  ds.EndReading();
  ds.Loaded();
  EXPECT_TRUE(ds.Active());
}

TEST(DbDataSet, ALookupFieldForgetsItsDataSetWhenThatGoes) {
  auto lookup = std::make_unique<TRefDataSet>();
  TRefDataSet ds;
  auto* f = rtl::NewObject<TWideStringField>(&ds);
  f->SetFieldName(u"L");
  f->SetFieldKind(fkLookup);
  f->SetLookupDataSet(lookup.get());
  f->SetDataSet(&ds);
  // The field only refers to its lookup data set and does not own it. Destroying that data set
  // first must clear the reference, or the field would keep a dangling pointer.
  lookup.reset();
  EXPECT_EQ(f->LookupDataSet(), nullptr);
}

TEST(DbDataSet, AFailedOpenLeavesTheDataSetClosed) {
  TRefDataSet ds;
  ds.FieldDefs()->Add(u"ID", ftInteger);
  ds.FieldDefs()->Add(u"V", ftVariant);
  TEventLog events;
  events.Attach(&ds);
  try {
    // The failure comes after BeforeOpen, so that event is logged and AfterOpen is not. Fields
    // already made for the open, such as the one for ID, have to be removed again; otherwise the
    // second Open, with V turned into a string of 5, would not end with exactly two.
    ds.Open();
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(Msg(e), "Field 'V' is of an unknown type");
  }
  EXPECT_FALSE(ds.Active());
  EXPECT_EQ(ds.FieldCount(), 0) << "the default fields went again";
  EXPECT_EQ(events.Log, TLog{"BeforeOpen"});
  ds.FieldDefs()->Items(1)->SetDataType(ftString);
  ds.FieldDefs()->Items(1)->SetSize(5);
  ds.Open();
  EXPECT_TRUE(ds.Active());
  EXPECT_EQ(ds.FieldCount(), 2);
}

}  // namespace
}  // namespace vcltest
