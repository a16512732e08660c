// Include, exclude, toggle and include-all on the selected-rows list of a
// data-aware grid (a set of data-set bookmarks).
#pragma once

#include "platform/db/DbBookmarkList.h"

namespace zt {

// Adds a bookmark that is not empty and not selected yet (OnChange fires
// only for a real insertion).
void IncludeBookmark(vcl::TBookmarkList& list, const TBytes& bookmark);
// Removes a selected, non-empty bookmark; anything else changes nothing.
void ExcludeBookmark(vcl::TBookmarkList& list, const TBytes& bookmark);
// Selects a non-empty bookmark that is not selected, deselects one that is.
void ToggleBookmark(vcl::TBookmarkList& list, const TBytes& bookmark);
// Inserts every bookmark of `source` (no test, empty ones too).
void IncludeAll(vcl::TBookmarkList& list, const vcl::TBookmarkList& source);

}  // namespace zt
