/*
 * Checks a set of data set bookmarks: what it holds, when it tells its OnChange listener, and how
 * it follows the records behind it. The first three tests chain a numbered data set, a data
 * source, a recording link and the list, collect a bookmark per record into marks, and count
 * OnChange calls in a small object. Since marks[i] belongs to the record with ID i + 1, expected
 * IDs can be worked out from the indexes. The last test needs no data set: it feeds made-up
 * bookmarks to a list without a link and compares it with a std::set.
 */
#include "platform/db/DbBookmarkList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>

#include "platform/db/DbTestSupport.h"
#include "platform/rtl/RtlUnicode.h"
#include "TestSupport.h"

namespace vcltest {
namespace {

TEST(DbBookmarkList, ChangesAreAnnouncedAndBatched) {
  auto ds = MakeNumbered(12);
  TDataSource source;
  source.SetDataSet(ds.get());
  TRecordingLink link;
  link.SetDataSource(&source);
  TBookmarkList list(&link);
  struct TCounter : rtl::TObject {
    int changes = 0;
    void Changed(rtl::TObject*) { ++changes; }
  } counter;
  list.OnChange = rtl::MethodOf<&TCounter::Changed>(&counter);

  list.Clear();
  EXPECT_EQ(counter.changes, 0) << "clearing an empty list changes nothing";
  // An EndUpdate without a BeginUpdate is tolerated and announces nothing.
  list.EndUpdate();
  EXPECT_EQ(counter.changes, 0);

  std::vector<TBookmark> marks;
  for (ds->First(); !ds->Eof(); ds->Next()) marks.push_back(ds->GetBookmark());
  list.BeginUpdate();
  for (int i = 0; i < 10; ++i) list.InsertBookmark(marks[size_t(i)]);
  // A duplicate: the count below stays at 10, not 11.
  list.InsertBookmark(marks[0]);
  EXPECT_EQ(counter.changes, 0);
  list.EndUpdate();
  EXPECT_EQ(counter.changes, 1);
  EXPECT_EQ(list.Count(), 10);
  EXPECT_EQ(list.ToArray().size(), 10u);

  counter.changes = 0;
  list.BeginUpdate();
  // Unlike the inserts above, removals are not held back by the open update, so the counter
  // reaches 10 before EndUpdate.
  for (int i = 0; i < 10; ++i) list.RemoveBookmark(marks[size_t(i)]);
  EXPECT_EQ(counter.changes, 10) << "removals are announced each";
  list.EndUpdate();
  EXPECT_TRUE(list.ToArray().empty());
  // The list is empty here, and removing a bookmark that is not a member raises. The expected
  // message keeps its %d because the text is raised unformatted.
  try {
    list.RemoveBookmark(marks[0]);
    FAIL();
  } catch (const rtl::EListError& e) {
    EXPECT_EQ(Msg(e), "List index out of bounds (%d)");
  }

  // SetCurrentRowSelected works on the record the data set stands on, so the cursor has to be
  // moved first. marks[4] is then the sole member, hence index 0.
  ds->GotoBookmark(marks[4]);
  list.SetCurrentRowSelected(true);
  EXPECT_TRUE(list.CurrentRowSelected());
  EXPECT_TRUE(list.Selected(marks[4]));
  Integer index = -1;
  EXPECT_TRUE(list.FindInArray(marks[4], index));
  EXPECT_EQ(index, 0);
  EXPECT_EQ(list.IndexOfInArray(marks[5]), -1);
  list.SetSelected(marks[6], true);
  // An empty bookmark is ignored, which leaves marks[4] and marks[6].
  list.SetSelected({}, true);
  EXPECT_EQ(list.Count(), 2);

  // Asking about the current row needs an open data set; on a closed one it raises instead of
  // answering false.
  ds->Close();
  try {
    list.CurrentRowSelected();
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(Msg(e), "Cannot perform this operation on a closed dataset");
  }
}

// Swapping hands the members over whole: each list that changed tells its
// listeners once (or at its EndUpdate), two empty lists tell nothing.
TEST(DbBookmarkList, SwapExchangesTheMembersAndAnnouncesTheChange) {
  auto ds = MakeNumbered(5);
  TDataSource source;
  source.SetDataSet(ds.get());
  TRecordingLink link;
  link.SetDataSource(&source);
  TBookmarkList shown(&link), aside(&link);
  struct TSwapCounter : rtl::TObject {
    int changes = 0;
    void Changed(rtl::TObject*) { ++changes; }
  } shownChanges, asideChanges;
  shown.OnChange = rtl::MethodOf<&TSwapCounter::Changed>(&shownChanges);
  aside.OnChange = rtl::MethodOf<&TSwapCounter::Changed>(&asideChanges);
  shown.Swap(aside);
  EXPECT_EQ(shownChanges.changes + asideChanges.changes, 0);

  std::vector<TBookmark> marks;
  for (ds->First(); !ds->Eof(); ds->Next()) marks.push_back(ds->GetBookmark());
  for (size_t i = 0; i < 3; ++i) shown.InsertBookmark(marks[i]);
  // Forgets what the three inserts announced, so that only the swap is counted.
  shownChanges.changes = 0;
  shown.Swap(aside);
  EXPECT_EQ(shown.Count(), 0);
  EXPECT_EQ(aside.Count(), 3);
  EXPECT_TRUE(aside.Find(marks[2]));
  EXPECT_TRUE(shown.ToArray().empty()) << "the array follows";
  EXPECT_EQ(shownChanges.changes, 1);
  EXPECT_EQ(asideChanges.changes, 1);

  // Leaves marks[0] and marks[2] in aside, the two members that shown receives from the swap.
  aside.RemoveBookmark(marks[1]);
  shown.BeginUpdate();
  shown.Swap(aside);
  EXPECT_EQ(shownChanges.changes, 1) << "held back inside an update";
  shown.EndUpdate();
  EXPECT_EQ(shownChanges.changes, 2);
  EXPECT_EQ(shown.ToArray().size(), 2u);
  EXPECT_FALSE(shown.Find(marks[1]));
  EXPECT_EQ(aside.Count(), 0);
}

// Refresh and Delete remove many members at once and tell their
// listeners once, so that a listener that looks at the whole selection
// keeps a bulk change linear.
TEST(DbBookmarkList, RefreshDropsDeletedRecordsAndDeleteRemovesTheSelection) {
  auto ds = MakeNumbered(8);
  TDataSource source;
  source.SetDataSet(ds.get());
  TRecordingLink link;
  link.SetDataSource(&source);
  TBookmarkList list(&link);
  struct TCounter : rtl::TObject {
    int changes = 0;
    void Changed(rtl::TObject*) { ++changes; }
  } counter;
  list.OnChange = rtl::MethodOf<&TCounter::Changed>(&counter);
  std::vector<TBookmark> marks;
  for (ds->First(); !ds->Eof(); ds->Next()) marks.push_back(ds->GetBookmark());
  for (size_t i : {1u, 2u, 4u, 6u, 7u}) list.InsertBookmark(marks[i]);

  // The records go through the data set, not the list, so the list still holds their bookmarks
  // until Refresh drops them. Of the indexes 1, 2, 4, 6 and 7 it then keeps 1 and 4.
  for (size_t i : {2u, 6u, 7u}) {
    ds->GotoBookmark(marks[i]);
    ds->Delete();
  }
  counter.changes = 0;
  EXPECT_TRUE(list.Refresh());
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(counter.changes, 1) << "three members dropped, told once";
  EXPECT_FALSE(list.Refresh());
  EXPECT_EQ(counter.changes, 1) << "nothing dropped, nothing told";

  link.Log.clear();
  // Deletes the records from the data set as well as the members from the list. Of the IDs 1 to 8,
  // 3, 7 and 8 went before and 2 and 5 go now, which leaves 1, 4 and 6.
  list.Delete();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(counter.changes, 2) << "two records deleted, told once";
  std::vector<Integer> left;
  for (ds->First(); !ds->Eof(); ds->Next()) left.push_back(ds->FieldByName(u"ID")->AsInteger());
  EXPECT_EQ(left, (std::vector<Integer>{1, 4, 6}));

  // Bulk removal: members only, one change; none a member, no change.
  list.InsertBookmark(marks[0]);
  list.InsertBookmark(marks[3]);
  counter.changes = 0;
  // marks[1] is no member and is skipped, where RemoveBookmark would raise.
  list.RemoveBookmarks({marks[0], marks[1], marks[3]});
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(counter.changes, 1);
  list.RemoveBookmarks({marks[0]});
  EXPECT_EQ(counter.changes, 1);
}

// The set against a plain ordered set of the same bookmarks, through
// growth, removals from the middle of probe runs, clearing and reuse, for
// bookmarks of the shapes data sets give: record numbers, addresses that
// share their low bits, long keys kept outside their entry, and lengths
// that differ only by trailing zero bytes.
TEST(DbBookmarkList, KeepsExactlyItsMembersThroughGrowthAndRemovals) {
  struct TShape {
    const char* Name;
    TBookmark (*Make)(std::uint32_t n);
  };
  // Each Make has to give a different bookmark for every n below 3000, or the comparison by n
  // would mean nothing. In the last shape n = 0 to 19 gives one to twenty zero bytes, and n = 20
  // starts again at length one with the value 1.
  static const TShape shapes[] = {
      {"record numbers", [](std::uint32_t n) { return TBookmark{Byte(n), Byte(n >> 8), Byte(n >> 16), 0}; }},
      {"addresses 64 apart",
       [](std::uint32_t n) {
         // Neighbours differ by 4096, so the low 12 bits are equal in all of them.
         const std::uint64_t a = 0x7f0000000000ull + std::uint64_t(n) * 4096;
         TBookmark b(8);
         for (int i = 0; i < 8; ++i) b[size_t(i)] = Byte(a >> (8 * i));
         return b;
       }},
      {"long keys",
       [](std::uint32_t n) {
         // Only bytes 20 to 22 vary, so two keys cannot be told apart by their first 20 bytes.
         TBookmark b(24, Byte(0xAB));
         b[20] = Byte(n);
         b[21] = Byte(n >> 8);
         b[22] = Byte(n >> 16);
         return b;
       }},
      {"lengths", [](std::uint32_t n) { return TBookmark(size_t(n % 20 + 1), Byte(n / 20)); }},
  };
  for (const TShape& shape : shapes) {
    SCOPED_TRACE(shape.Name);
    TBookmarkList list(nullptr);
    std::set<TBookmark> expected;
    // A fixed seed repeats the same sequence for each shape and run.
    std::mt19937 random(7);
    // The members are sorted first, so no iteration order is assumed. A failed ASSERT leaves only
    // this lambda, not the test.
    auto check = [&] {
      ASSERT_EQ(list.Count(), Integer(expected.size()));
      std::vector<TBookmark> members(list.begin(), list.end());
      std::sort(members.begin(), members.end());
      ASSERT_TRUE(std::equal(members.begin(), members.end(), expected.begin(), expected.end()));
      for (std::uint32_t n = 0; n < 3000; n += 7) ASSERT_EQ(list.Find(shape.Make(n)), expected.count(shape.Make(n)) != 0) << n;
    };
    // The second round fills the list again after Clear, which shows that nothing of the first is
    // left behind.
    for (int round = 0; round < 2; ++round) {
      for (std::uint32_t n = 0; n < 3000; ++n) {
        const TBookmark b = shape.Make(n);
        list.InsertBookmark(b);
        expected.insert(b);
      }
      check();
      // About a third of the steps insert, often a bookmark already there. The others remove, but
      // only what the std::set held, because removing a non-member raises.
      for (int k = 0; k < 4000; ++k) {
        const TBookmark b = shape.Make(std::uint32_t(random() % 3000));
        if (random() % 3 == 0) {
          list.InsertBookmark(b);
          expected.insert(b);
        } else if (expected.erase(b) != 0) {
          list.RemoveBookmark(b);
        }
      }
      check();
      EXPECT_EQ(list.ToArray().size(), expected.size());
      list.Clear();
      expected.clear();
      check();
    }
    // With a single member, SomeOne has just one possible answer.
    list.InsertBookmark(shape.Make(5));
    EXPECT_EQ(list.SomeOne(), shape.Make(5));
  }
}

}  // namespace
}  // namespace vcltest
