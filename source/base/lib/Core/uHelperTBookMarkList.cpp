// Selected-rows list helpers.
#include "base/lib/Core/uHelperTBookMarkList.h"

#include <vector>

namespace zt {

// Find keeps a bookmark that is already selected from being passed to InsertBookmark a second
// time.
void IncludeBookmark(vcl::TBookmarkList& list, const TBytes& bookmark) {
  if (!bookmark.empty() && !list.Find(bookmark)) list.InsertBookmark(bookmark);
}

void ExcludeBookmark(vcl::TBookmarkList& list, const TBytes& bookmark) {
  if (!bookmark.empty() && list.Find(bookmark)) list.RemoveBookmark(bookmark);
}

// Exactly one of the two changes is made, chosen by the state before the call, so toggling the
// same bookmark twice restores its selection.
void ToggleBookmark(vcl::TBookmarkList& list, const TBytes& bookmark) {
  if (bookmark.empty()) return;
  if (list.Find(bookmark))
    list.RemoveBookmark(bookmark);
  else
    list.InsertBookmark(bookmark);
}

void IncludeAll(vcl::TBookmarkList& list, const vcl::TBookmarkList& source) {
  // A copy first: the source may be the list itself.
  const std::vector<TBytes> bookmarks(source.begin(), source.end());
  // Unlike IncludeBookmark this leaves empty and already selected bookmarks to InsertBookmark.
  for (const TBytes& bookmark : bookmarks) list.InsertBookmark(bookmark);
}

}  // namespace zt
