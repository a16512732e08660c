// The list of selected records of a data-aware control: a set of bookmarks
// of the data set its data link looks at.
//
// Bookmarks compare as byte strings (equal length, equal bytes); membership
// tests are hash lookups. `ToArray` gives the members as an array, kept
// until the next change. Every change is announced through `OnChange`
// (insertions and clearing are held back inside BeginUpdate/EndUpdate and
// announced once at the outermost EndUpdate; removals are announced each).
// A control that shows the selection repaints in `InvalidateAll` and
// `InvalidateCurrentRow`, which do nothing here.
#pragma once

#include <unordered_set>
#include <vector>

#include "platform/db/DbTypes.h"
#include "platform/rtl/RtlEvents.h"

namespace vcl {

class TDataLink;
class TDataSet;

class TBookmarkList : public rtl::TObject {
 public:
  // The bookmarks of the records that `link`'s data set shows; the link is
  // not owned.
  explicit TBookmarkList(TDataLink* link);
  ~TBookmarkList() override;

  Integer Count() const { return Integer(fList.size()); }
  bool Find(const TBookmark& bookmark) const { return fList.count(bookmark) != 0; }
  bool Contains(const TBookmark& bookmark) const { return Find(bookmark); }
  // Adds the bookmark (nothing new for one already there).
  void InsertBookmark(const TBookmark& bookmark);
  // EListError "List index out of bounds (%d)" (as it stands) when the
  // bookmark is not in the list.
  void RemoveBookmark(const TBookmark& bookmark);
  // Empties the list; nothing at all when it is empty.
  void Clear();
  // Exchanges the members with `other`'s without copying one; each list
  // whose members changed announces it as Clear does.
  void Swap(TBookmarkList& other);

  // The data set's current record: selected or not. Reading or writing it
  // on a closed data set raises EDatabaseError "Cannot perform this
  // operation on a closed dataset"; an empty current bookmark (no record)
  // is never selected.
  bool CurrentRowSelected();
  void SetCurrentRowSelected(bool value);
  bool Selected(const TBookmark& bookmark) const { return Find(bookmark); }
  void SetSelected(const TBookmark& bookmark, bool value);

  // The members (in the set's order), kept until the next change.
  const std::vector<TBookmark>& ToArray();
  // One member; the list must not be empty (assertion failure).
  const TBookmark& SomeOne() const;
  // The position in ToArray of a bookmark equal by the data set's
  // comparison; False (index Count - 1) when none is.
  bool FindInArray(const TBookmark& bookmark, Integer& index);
  Integer IndexOfInArray(const TBookmark& bookmark);

  // Brings the data set into browse mode and drops the bookmarks that name
  // no record any more; True when any was dropped.
  bool Refresh();
  // Deletes every selected record from the data set (controls disabled
  // meanwhile) and drops its bookmark; a failure stops there, leaving the
  // rest selected.
  void Delete();

  void BeginUpdate() { ++fUpdates; }
  void EndUpdate();

  rtl::TNotifyEvent OnChange;

  auto begin() const { return fList.begin(); }
  auto end() const { return fList.end(); }

 protected:
  // The data set of the link (closed-data-set error when it is not active).
  TDataSet* ActiveDataSet() const;
  TBookmark CurrentRowBookmark() const;
  void Changed();
  virtual void InvalidateAll() {}
  virtual void InvalidateCurrentRow() {}

 private:
  struct THash {
    size_t operator()(const TBookmark& b) const noexcept;
  };

  TDataLink* fLink;
  std::unordered_set<TBookmark, THash> fList;
  std::vector<TBookmark> fArray;
  bool fArrayValid = false;
  Integer fUpdates = 0;
};

}  // namespace vcl
