// The list of selected records of a data-aware control: a set of bookmarks
// of the data set its data link looks at.
//
// Bookmarks compare as byte strings (equal length, equal bytes); membership
// tests are hash lookups. The members lie in one flat array, each bookmark
// of up to 16 bytes inside its entry (longer ones in a shared byte pool), so
// a list of a million rows is one allocation, not a million, and rows taken
// in the data set's order are looked up in neighbouring memory. `ToArray`
// gives the members as an array, kept until the next change. Every change
// is announced through `OnChange` (insertions and clearing are held back
// inside BeginUpdate/EndUpdate and announced once at the outermost
// EndUpdate; removals one by one are announced each, removals in bulk
// (RemoveBookmarks, Refresh, Delete) once). A control that shows the
// selection repaints in `InvalidateAll` and `InvalidateCurrentRow`, which do
// nothing here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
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

  Integer Count() const { return Integer(fItems.size()); }
  bool Find(const TBookmark& bookmark) const { return FindBytes(bookmark.data(), bookmark.size()); }
  // The same for the `size` bytes at `data`.
  bool FindBytes(const Byte* data, size_t size) const { return SlotOf(data, size, HashOf(data, size)) >= 0; }
  bool Contains(const TBookmark& bookmark) const { return Find(bookmark); }
  // Adds the bookmark (nothing new for one already there).
  void InsertBookmark(const TBookmark& bookmark);
  // EListError "List index out of bounds (%d)" (as it stands) when the
  // bookmark is not in the list.
  void RemoveBookmark(const TBookmark& bookmark);
  // Drops those of `bookmarks` that are members, announced once (nothing
  // when none was); the cost is that of the bookmarks, not of the list.
  void RemoveBookmarks(const std::vector<TBookmark>& bookmarks);
  // Empties the list; nothing at all when it is empty.
  void Clear();
  // Makes room for `count` members, so that adding that many grows nothing.
  void Reserve(Integer count);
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
  // The bytes of the member at `index` (0 <= index < Count, in the set's
  // order), valid until the next change; no bookmark is made.
  std::span<const Byte> MemberBytes(Integer index) const {
    const TItem& item = fItems[size_t(index)];
    return {ItemBytes(item), item.Size};
  }
  // One member; the list must not be empty (assertion failure).
  const TBookmark& SomeOne() const;
  // The position in ToArray of a bookmark equal by the data set's
  // comparison; False (index Count - 1) when none is.
  bool FindInArray(const TBookmark& bookmark, Integer& index);
  Integer IndexOfInArray(const TBookmark& bookmark);

  // Brings the data set into browse mode and drops the bookmarks that name
  // no record any more (announced once); True when any was dropped.
  bool Refresh();
  // Deletes every selected record from the data set (controls disabled
  // meanwhile) and drops its bookmark; a failure stops there, leaving the
  // rest selected. The change is announced once, also after a failure.
  void Delete();

  void BeginUpdate() { ++fUpdates; }
  void EndUpdate();

  rtl::TNotifyEvent OnChange;

  // Enumerates the members (in the set's order) as bookmarks made on the
  // fly; the list must not change while one is in use.
  class TEnumerator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = TBookmark;
    using difference_type = std::ptrdiff_t;
    using pointer = const TBookmark*;
    using reference = TBookmark;
    TEnumerator() = default;
    TEnumerator(const TBookmarkList* list, size_t index) : fList(list), fIndex(index) {}
    TBookmark operator*() const { return fList->ItemBookmark(fIndex); }
    TEnumerator& operator++() {
      ++fIndex;
      return *this;
    }
    TEnumerator operator++(int) {
      TEnumerator was = *this;
      ++fIndex;
      return was;
    }
    bool operator==(const TEnumerator& other) const { return fIndex == other.fIndex; }
    bool operator!=(const TEnumerator& other) const { return fIndex != other.fIndex; }

   private:
    const TBookmarkList* fList = nullptr;
    size_t fIndex = 0;
  };
  TEnumerator begin() const { return {this, 0}; }
  TEnumerator end() const { return {this, fItems.size()}; }

 protected:
  // The data set of the link (closed-data-set error when it is not active).
  TDataSet* ActiveDataSet() const;
  TBookmark CurrentRowBookmark() const;
  void Changed();
  virtual void InvalidateAll() {}
  virtual void InvalidateCurrentRow() {}

 private:
  // Bookmarks of up to this many bytes are kept inside their entry.
  static constexpr size_t kInlineBytes = 16;
  struct TItem {
    std::uint32_t Size;
    std::uint32_t Hash;
    // The bytes, or (longer bookmarks) the offset of the bytes in fLong.
    union {
      Byte Bytes[kInlineBytes];
      std::uint64_t Offset;
    };
  };
  // A slot of the open-addressed index: the member's hash and its position
  // in fItems plus one (0: an empty slot).
  struct TSlot {
    std::uint32_t Hash;
    std::uint32_t Item;
  };

  static std::uint32_t HashOf(const Byte* data, size_t size);
  const Byte* ItemBytes(const TItem& item) const;
  TBookmark ItemBookmark(size_t index) const;
  // The slot holding the bookmark, or -1.
  std::ptrdiff_t SlotOf(const Byte* data, size_t size, std::uint32_t hash) const;
  // Adds the bookmark when it is not there; True when it was added.
  bool Add(const TBookmark& bookmark);
  // Drops the member of `slot`; the last member takes its place in fItems.
  void Drop(size_t slot);
  void Grow();
  // Makes the index long enough for `members` members.
  void Rehash(size_t members);
  void DropLongGarbage();

  TDataLink* fLink;
  std::vector<TItem> fItems;
  std::vector<TSlot> fSlots;  // a power of two long, at most half full
  std::vector<Byte> fLong;
  size_t fLongGarbage = 0;
  std::vector<TBookmark> fArray;
  bool fArrayValid = false;
  mutable TBookmark fSomeOne;
  Integer fUpdates = 0;
};

}  // namespace vcl
