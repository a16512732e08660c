// The framework memory data set: sorting through the framework's contract,
// the field map, moving records, loading without "required" checks.
#include "adopted/zal/uZALMemoryData.h"

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "adopted/zal/MemDataTestSupport.h"
#include "platform/rtl/RtlStringList.h"

namespace {

using namespace zt;
using namespace vcl;
using memtest::MakeMemTable;
using memtest::MemNames;

// Three handlers append to one Log, so a single vector comparison checks both which events fire
// and in what order.
struct TZalSortLog : rtl::TObject {
  std::vector<std::string> Log;
  TObject* SortedSender = nullptr;
  bool ForceAscending = false;
  void Sorted(TObject* sender) {
    SortedSender = sender;
    Log.push_back("sorted");
  }
  void After(TObject*) { Log.push_back("after"); }
  // The arguments are logged as they arrive, before ForceAscending overwrites the by-reference
  // direction, so the log shows what the dataset proposed rather than what the handler chose.
  void Before(TObject*, String& names, bool& caseInsensitive, bool& descending) {
    Log.push_back("before " + U8(names) + (caseInsensitive ? " ci" : " cs") + (descending ? " desc" : " asc"));
    if (ForceAscending) descending = false;
  }
};

// Each title is "T " plus the field name, which lets a test tell a title carried over from the
// crate from a bare field name or an empty title.
IPtr<TZRLFieldsSortCrate> ZalCrate(std::initializer_list<std::pair<const char16_t*, TZRLDatasetSorting>> items) {
  IPtr<TZRLFieldsSortCrate> crate = NewObject<TZRLFieldsSortCrate>();
  for (const auto& [name, sorting] : items) crate->Add(name, sorting, u"T " + String(name));
  return crate;
}

TEST(ZALMemoryDataset, SortDataUsesTheFirstDirectionAndKeepsTheCrate) {
  auto ds = MakeMemTable<TZALMemoryDataset>({u"b", u"a", u"b", u"a"});
  TZalSortLog log;
  ds->OnDatasetSorted = rtl::MethodOf<&TZalSortLog::Sorted>(&log);
  ds->SetOnAfterSort(rtl::MethodOf<&TZalSortLog::After>(&log));
  ds->OnBeforeSort = rtl::MethodOf<&TZalSortLog::Before>(&log);
  IPtr<IZRLDataSetSort> sort;
  ASSERT_TRUE(Supports(static_cast<TObject*>(ds.get()), sort));
  auto crate = ZalCrate({{u"NAME", dssAscending}, {u"SEQ", dssDescending}});
  EXPECT_TRUE(sort->SortData(crate.get()));
  // NAME puts the "a" rows 2 and 4 ahead of the "b" rows 1 and 3. Within each name SEQ still
  // ascends although its item says descending, because the first item's direction governs the
  // whole sort.
  EXPECT_EQ(MemNames(*ds, u"SEQ"), "2,4,1,3");
  // The field list reaches OnBeforeSort with a trailing semicolon, and the sorted event comes
  // before the after-sort one.
  EXPECT_EQ(log.Log, (std::vector<std::string>{"before NAME;SEQ; ci asc", "sorted", "after"}));
  EXPECT_NE(log.SortedSender, static_cast<TObject*>(ds.get())) << "the sorter is the sender";
  ASSERT_EQ(sort->GetSortingItemsCount(), 2);
  // The item keeps its own descending direction even though the sort did not apply it.
  EXPECT_EQ(sort->GetSortingItems(1)->GetSortingType(), dssDescending);
  EXPECT_EQ(U8(sort->GetSortingItems(1)->GetTitle()), "T SEQ");

  // A direct sort rebuilds the items from the sort fields.
  ds->SortOnFields(u"NAME;SEQ", true, true);
  // The rebuilt items share the one direction passed in and have no titles, so the "T ..." titles
  // of the earlier crate are gone.
  ASSERT_EQ(ds->GetSortingItemsCount(), 2);
  for (Integer i = 0; i < 2; ++i) {
    EXPECT_EQ(ds->GetSortingItems(i)->GetSortingType(), dssDescending);
    EXPECT_TRUE(ds->GetSortingItems(i)->GetTitle().empty());
  }
  // Descending on both keys gives the "b" rows 3, 1 and then the "a" rows 4, 2.
  EXPECT_EQ(MemNames(*ds, u"SEQ"), "3,1,4,2");

  // OnBeforeSort may turn the direction round.
  log.ForceAscending = true;
  auto descending = ZalCrate({{u"SEQ", dssDescending}});
  EXPECT_TRUE(ds->SortData(descending.get()));
  // The crate asks for 4,3,2,1; the handler's change to the by-reference flag wins.
  EXPECT_EQ(MemNames(*ds, u"SEQ"), "1,2,3,4");
}

TEST(ZALMemoryDataset, FieldMapTranslatesSortNames) {
  auto ds = MakeMemTable<TZALMemoryDataset>({u"c", u"a", u"b"});
  rtl::TStringList map;
  // The map reads alias=field: sorting by Firm orders the rows by NAME.
  map.Add(u"Firm=NAME");
  ds->SetMappings(&map);
  EXPECT_TRUE(ds->CanSortField(u"Firm"));
  // Fields without a map entry remain sortable under their own names.
  EXPECT_TRUE(ds->CanSortField(u"SEQ"));
  EXPECT_FALSE(ds->CanSortField(u"Other"));
  auto crate = ZalCrate({{u"Firm", dssAscending}});
  EXPECT_TRUE(ds->SortData(crate.get()));
  EXPECT_EQ(MemNames(*ds), "a,b,c");
  // The sorting item keeps the alias the caller used, not the mapped field name.
  EXPECT_EQ(U8(ds->GetSortingItems(0)->GetName()), "Firm");
  auto unknown = ZalCrate({{u"Other", dssAscending}});
  // An unresolvable name must raise before the current items are replaced, which the next check
  // relies on.
  EXPECT_THROW(ds->SortData(unknown.get()), EDatabaseError);
  EXPECT_EQ(U8(ds->GetSortingItems(0)->GetName()), "Firm") << "the sort in force stays";
}

TEST(ZALMemoryDataset, MoveRecordsUpAndDown) {
  auto ds = MakeMemTable<TZALMemoryDataset>({u"a", u"b", u"c"});
  IPtr<IZtMoveRecord> move;
  ASSERT_TRUE(Supports(static_cast<TObject*>(ds.get()), move));
  ds->First();
  // Moving the first record up, or the last one down, is a silent no-op.
  move->MoveUp();
  EXPECT_EQ(MemNames(*ds), "a,b,c");
  ds->Last();
  move->MoveDown();
  EXPECT_EQ(MemNames(*ds), "a,b,c");
  ds->SetRecNo(2);
  move->MoveDown();
  // The cursor travels with the moved record: the order is now a,c,b and "b" is current at
  // position 3.
  EXPECT_EQ(U8(ds->FieldByName(u"NAME")->AsString()), "b");
  EXPECT_EQ(ds->RecNo(), 3);
  // Two steps up carry "b" from 3 to 1, through a,b,c to b,a,c.
  move->MoveUp();
  move->MoveUp();
  EXPECT_EQ(ds->RecNo(), 1);
  EXPECT_EQ(MemNames(*ds), "b,a,c");
  ds->SetRecNo(2);
  ds->Edit();
  // Record 2 has a neighbour below, so only the edit state can stop this move; otherwise the order
  // would become b,c,a.
  move->MoveDown();
  ds->Cancel();
  EXPECT_EQ(MemNames(*ds), "b,a,c") << "nothing moves while editing";
}

TEST(ZALMemoryDataset, DisableRequiredFieldsLetsLoadPostMissingValues) {
  auto source = MakeMemTable({u"a", u""});
  for (bool disable : {false, true}) {
    // A fresh target for each pass keeps the rows and the Required state of one pass out of the
    // other.
    auto target = MakeMemTable<TZALMemoryDataset>({});
    target->FieldByName(u"NAME")->SetRequired(true);
    target->SetDisableRequiredFields(disable);
    if (disable) {
      EXPECT_EQ(target->LoadFromDataSet(source.get(), 0, TRxMemoryData::lmAppend, false, false), 2);
      // The field's own Required flag is off after the load, so the setting does more than skip a
      // check.
      EXPECT_FALSE(target->FieldByName(u"NAME")->Required());
    } else {
      EXPECT_THROW(target->LoadFromDataSet(source.get(), 0, TRxMemoryData::lmAppend, false, false),
                   EDatabaseError);
    }
  }
}

struct TZalUnicodeAnswer : rtl::TObject {
  void Answer(TObject*, StringView field, bool& isUnicode) { isUnicode = field != u"NAME"; }
};

TEST(ZALMemoryDataset, HasUnicodeDataAsksTheHandler) {
  TZALMemoryDataset ds;
  // With no handler assigned the answer defaults to true.
  EXPECT_TRUE(ds.HasUnicodeData(u"NAME"));
  TZalUnicodeAnswer answer;
  ds.OnGetHasUnicodeData = rtl::MethodOf<&TZalUnicodeAnswer::Answer>(&answer);
  // The handler's answer replaces the default and is given per field: false for NAME, true for
  // SEQ.
  EXPECT_FALSE(ds.HasUnicodeData(u"NAME"));
  EXPECT_TRUE(ds.HasUnicodeData(u"SEQ"));
}

}  // namespace
