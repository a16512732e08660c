/*
 * Tests that bookmark helpers keep each bookmark once and raise OnChange for real changes, counted
 * by a handler attached to the list.
 */
#include "base/lib/Core/uHelperTBookMarkList.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

namespace {

using namespace zt;

struct TChangeCounter {
  Integer Changes = 0;
  void Changed(TObject*) { ++Changes; }
};

TEST(BookmarkListHelpers, IncludeExcludeAndToggle) {
  vcl::TBookmarkList list(nullptr);
  TChangeCounter c;
  list.OnChange = MethodOf<&TChangeCounter::Changed>(&c);
  IncludeBookmark(list, TBytes());
  IncludeBookmark(list, B({1}));
  IncludeBookmark(list, B({1}));
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(c.Changes, 1);
  ExcludeBookmark(list, B({2}));  // not selected: nothing, no error
  ExcludeBookmark(list, B({1}));
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(c.Changes, 2);
  ToggleBookmark(list, B({3}));
  ToggleBookmark(list, B({3}));
  // The empty bookmark neither joins the list nor notifies: the two toggles of {3} alone raise the
  // count from 2 to 4.
  ToggleBookmark(list, TBytes());
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(c.Changes, 4);
}

TEST(BookmarkListHelpers, IncludeAllKeepsOneEntryPerBookmark) {
  vcl::TBookmarkList a(nullptr), b(nullptr);
  TChangeCounter c;
  IncludeBookmark(a, B({1}));
  IncludeBookmark(a, B({2}));
  IncludeBookmark(b, B({2}));
  // Attached only now, so the 2 changes expected below come from IncludeAll and not from the
  // setup.
  b.OnChange = MethodOf<&TChangeCounter::Changed>(&c);
  IncludeAll(b, a);
  EXPECT_EQ(b.Count(), 2);
  EXPECT_EQ(c.Changes, 2);
  b.BeginUpdate();
  IncludeAll(b, a);
  EXPECT_EQ(c.Changes, 2);
}

}  // namespace
