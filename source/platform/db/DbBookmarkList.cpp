#include "platform/db/DbBookmarkList.h"

#include <algorithm>
#include <cstring>

#include "platform/db/DbConsts.h"
#include "platform/db/DbDataLinks.h"
#include "platform/db/DbHeldFilterAnswers.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlPages.h"

namespace vcl {

namespace {

std::uint64_t MixBookmarkBits(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ull;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

}  // namespace

std::uint32_t TBookmarkList::HashOf(const Byte* data, size_t size) {
  if (size <= 8) {
    // A short bookmark read as a number (a record number or address): its
    // low 6 bits stay the low bits of the hash, the rest is mixed. Runs of
    // neighbouring records so share stretches of the index instead of
    // landing all over it, while distant ones still spread.
    std::uint64_t v = 0;
    for (size_t i = 0; i < size; ++i) v |= std::uint64_t(data[i]) << (8 * i);
    const std::uint64_t high = MixBookmarkBits((v >> 6) ^ (std::uint64_t(size) << 58));
    return std::uint32_t((high << 6) | (v & 63));
  }
  // FNV-1a over the bytes, mixed.
  std::uint64_t h = 14695981039346656037ull;
  for (size_t i = 0; i < size; ++i) {
    h ^= data[i];
    h *= 1099511628211ull;
  }
  return std::uint32_t(MixBookmarkBits(h));
}

namespace {

// The home slot of a hash in an index of mask + 1 slots. An index shorter
// than a run of 64 takes the mixed bits too.
size_t HomeSlot(std::uint32_t hash, size_t mask) {
  return (mask >= 63 ? hash : hash ^ (hash >> 6)) & mask;
}

}  // namespace

const Byte* TBookmarkList::ItemBytes(const TItem& item) const {
  return item.Size <= kInlineBytes ? item.Bytes : fLong.data() + item.Offset;
}

TBookmark TBookmarkList::ItemBookmark(size_t index) const {
  const TItem& item = fItems[index];
  const Byte* bytes = ItemBytes(item);
  return TBookmark(bytes, bytes + item.Size);
}

std::ptrdiff_t TBookmarkList::SlotOf(const Byte* data, size_t size, std::uint32_t hash) const {
  if (fSlots.empty()) return -1;
  const size_t mask = fSlots.size() - 1;
  for (size_t i = HomeSlot(hash, mask);; i = (i + 1) & mask) {
    const TSlot& slot = fSlots[i];
    if (slot.Item == 0) return -1;
    if (slot.Hash != hash) continue;
    const TItem& item = fItems[slot.Item - 1];
    if (item.Size == size && (size == 0 || std::memcmp(ItemBytes(item), data, size) == 0))
      return std::ptrdiff_t(i);
  }
}

void TBookmarkList::Grow() { Rehash(fItems.size() + 1); }

void TBookmarkList::Reserve(Integer count) {
  if (count <= 0) return;
  fItems.reserve(size_t(count));
  // A selection of a million rows fills tens of megabytes at once: large
  // pages spare it faulting them in one small page at a time.
  rtl::AdviseLargePages(fItems.data(), fItems.capacity() * sizeof(TItem), 2 * rtl::kLargePageSize);
  Rehash(size_t(count));
}

void TBookmarkList::Rehash(size_t members) {
  size_t capacity = fSlots.empty() ? 16 : fSlots.size();
  while (members * 2 > capacity) capacity *= 2;
  if (capacity == fSlots.size()) return;
  std::vector<TSlot> slots;
  slots.reserve(capacity);
  rtl::AdviseLargePages(slots.data(), capacity * sizeof(TSlot), 2 * rtl::kLargePageSize);
  slots.assign(capacity, TSlot{0, 0});
  fSlots.swap(slots);
  const size_t mask = capacity - 1;
  for (size_t k = 0; k < fItems.size(); ++k) {
    size_t i = HomeSlot(fItems[k].Hash, mask);
    while (fSlots[i].Item != 0) i = (i + 1) & mask;
    fSlots[i] = TSlot{fItems[k].Hash, std::uint32_t(k + 1)};
  }
}

bool TBookmarkList::Add(const TBookmark& bookmark) {
  if ((fItems.size() + 1) * 2 > fSlots.size()) Grow();
  const size_t size = bookmark.size();
  const Byte* data = bookmark.data();
  const std::uint32_t hash = HashOf(data, size);
  const size_t mask = fSlots.size() - 1;
  size_t i = HomeSlot(hash, mask);
  for (;; i = (i + 1) & mask) {
    const TSlot& slot = fSlots[i];
    if (slot.Item == 0) break;
    if (slot.Hash != hash) continue;
    const TItem& item = fItems[slot.Item - 1];
    if (item.Size == size && (size == 0 || std::memcmp(ItemBytes(item), data, size) == 0)) return false;
  }
  TItem item{};
  item.Size = std::uint32_t(size);
  item.Hash = hash;
  if (size <= kInlineBytes) {
    if (size != 0) std::memcpy(item.Bytes, data, size);
  } else {
    item.Offset = fLong.size();
    fLong.insert(fLong.end(), data, data + size);
  }
  fItems.push_back(item);
  fSlots[i] = TSlot{hash, std::uint32_t(fItems.size())};
  return true;
}

void TBookmarkList::Drop(size_t slot) {
  const size_t index = fSlots[slot].Item - 1;
  const size_t mask = fSlots.size() - 1;
  // Backward-shift deletion: members whose probe run passes through the
  // freed slot move up, so that no look-up stops short of them.
  size_t hole = slot;
  for (size_t j = (hole + 1) & mask; fSlots[j].Item != 0; j = (j + 1) & mask) {
    const size_t home = HomeSlot(fSlots[j].Hash, mask);
    const bool stays = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
    if (stays) continue;
    fSlots[hole] = fSlots[j];
    hole = j;
  }
  fSlots[hole] = TSlot{0, 0};
  if (fItems[index].Size > kInlineBytes) fLongGarbage += fItems[index].Size;
  const size_t last = fItems.size() - 1;
  if (index != last) {
    fItems[index] = fItems[last];
    for (size_t i = HomeSlot(fItems[index].Hash, mask);; i = (i + 1) & mask) {
      if (fSlots[i].Item == last + 1) {
        fSlots[i].Item = std::uint32_t(index + 1);
        break;
      }
    }
  }
  fItems.pop_back();
  if (fItems.empty()) {
    fLong.clear();
    fLongGarbage = 0;
  } else if (fLongGarbage > 4096 && fLongGarbage * 2 > fLong.size()) {
    DropLongGarbage();
  }
}

void TBookmarkList::DropLongGarbage() {
  std::vector<Byte> kept;
  kept.reserve(fLong.size() - fLongGarbage);
  for (TItem& item : fItems) {
    if (item.Size <= kInlineBytes) continue;
    const Byte* bytes = fLong.data() + item.Offset;
    item.Offset = kept.size();
    kept.insert(kept.end(), bytes, bytes + item.Size);
  }
  fLong.swap(kept);
  fLongGarbage = 0;
}

TBookmarkList::TBookmarkList(TDataLink* link) : fLink(link) {}

TBookmarkList::~TBookmarkList() = default;

TDataSet* TBookmarkList::ActiveDataSet() const {
  if (!fLink || !fLink->Active() || !fLink->DataSet()) DatabaseError(SDataSetClosed);
  return fLink->DataSet();
}

TBookmark TBookmarkList::CurrentRowBookmark() const { return ActiveDataSet()->GetBookmark(); }

void TBookmarkList::Changed() {
  if (OnChange) OnChange(this);
}

void TBookmarkList::InsertBookmark(const TBookmark& bookmark) {
  Add(bookmark);
  fArrayValid = false;
  if (fUpdates == 0) Changed();
}

void TBookmarkList::RemoveBookmark(const TBookmark& bookmark) {
  const std::ptrdiff_t slot = SlotOf(bookmark.data(), bookmark.size(), HashOf(bookmark.data(), bookmark.size()));
  if (slot < 0) throw rtl::EListError(rtl::SListIndexError);
  Drop(size_t(slot));
  fArrayValid = false;
  Changed();
}

void TBookmarkList::RemoveBookmarks(const std::vector<TBookmark>& bookmarks) {
  bool dropped = false;
  for (const TBookmark& b : bookmarks) {
    const std::ptrdiff_t slot = SlotOf(b.data(), b.size(), HashOf(b.data(), b.size()));
    if (slot < 0) continue;
    Drop(size_t(slot));
    dropped = true;
  }
  if (!dropped) return;
  fArrayValid = false;
  if (fUpdates != 0) return;
  InvalidateAll();
  Changed();
}

void TBookmarkList::Clear() {
  if (fItems.empty()) return;
  // The index keeps its length for the next selection of as many rows.
  fItems.clear();
  std::fill(fSlots.begin(), fSlots.end(), TSlot{0, 0});
  fLong.clear();
  fLongGarbage = 0;
  fArrayValid = false;
  if (fUpdates != 0) return;
  InvalidateAll();
  Changed();
}

void TBookmarkList::Swap(TBookmarkList& other) {
  if (&other == this || (fItems.empty() && other.fItems.empty())) return;
  fItems.swap(other.fItems);
  fSlots.swap(other.fSlots);
  fLong.swap(other.fLong);
  // The array of the members goes with them, memory and all.
  fArray.swap(other.fArray);
  std::swap(fLongGarbage, other.fLongGarbage);
  for (TBookmarkList* list : {this, &other}) {
    list->fArrayValid = false;
    if (list->fUpdates != 0) continue;
    list->InvalidateAll();
    list->Changed();
  }
}

void TBookmarkList::EndUpdate() {
  if (fUpdates == 0) return;
  if (--fUpdates != 0) return;
  Changed();
  InvalidateAll();
}

bool TBookmarkList::CurrentRowSelected() {
  const TBookmark current = CurrentRowBookmark();
  return !current.empty() && Find(current);
}

void TBookmarkList::SetCurrentRowSelected(bool value) {
  const TBookmark current = CurrentRowBookmark();
  if (current.empty() || Find(current) == value) return;
  if (value) InsertBookmark(current);
  else RemoveBookmark(current);
  InvalidateCurrentRow();
}

void TBookmarkList::SetSelected(const TBookmark& bookmark, bool value) {
  if (bookmark.empty() || Find(bookmark) == value) return;
  if (value) InsertBookmark(bookmark);
  else RemoveBookmark(bookmark);
  if (fUpdates == 0) InvalidateCurrentRow();
}

const std::vector<TBookmark>& TBookmarkList::ToArray() {
  if (!fArrayValid) {
    fArray.clear();
    fArray.reserve(fItems.size());
    for (size_t i = 0; i < fItems.size(); ++i) fArray.push_back(ItemBookmark(i));
    fArrayValid = true;
  }
  return fArray;
}

const TBookmark& TBookmarkList::SomeOne() const {
  ZT_ASSERT_MSG(!fItems.empty(), u"TBookmarkList.SomeOne of an empty list");
  fSomeOne = ItemBookmark(0);
  return fSomeOne;
}

bool TBookmarkList::FindInArray(const TBookmark& bookmark, Integer& index) {
  const std::vector<TBookmark>& items = ToArray();
  if (items.empty()) return false;
  TDataSet* ds = ActiveDataSet();
  for (index = 0; index < Integer(items.size()); ++index)
    if (ds->CompareBookmarks(items[size_t(index)], bookmark) == 0) return true;
  index = Integer(items.size()) - 1;
  return false;
}

Integer TBookmarkList::IndexOfInArray(const TBookmark& bookmark) {
  Integer index = -1;
  return FindInArray(bookmark, index) ? index : -1;
}

bool TBookmarkList::Refresh() {
  TDataSet* ds = ActiveDataSet();
  ds->CheckBrowseMode();
  // Only the bookmarks that go are copied out (one buffer serves the test
  // of each member).
  std::vector<TBookmark> gone;
  TBookmark b;
  for (const TItem& item : fItems) {
    const Byte* bytes = ItemBytes(item);
    b.assign(bytes, bytes + item.Size);
    if (!ds->BookmarkValid(b)) gone.push_back(b);
  }
  RemoveBookmarks(gone);
  return !gone.empty();
}

void TBookmarkList::Delete() {
  TDataSet* ds = ActiveDataSet();
  // Nothing the filter reads changes while the rows go.
  const THeldFilterAnswers held(ds);
  ds->DisableControls();
  // The bookmarks of the records deleted (or gone) leave the list at the
  // end, in one change.
  std::vector<TBookmark> done;
  const auto letGo = [&] {
    try {
      RemoveBookmarks(done);
    } catch (...) {
      ds->EnableControls();
      throw;
    }
    ds->EnableControls();
  };
  try {
    const std::vector<TBookmark> snapshot(begin(), end());
    done.reserve(snapshot.size());
    for (const TBookmark& b : snapshot) {
      ds->GotoBookmark(b);
      // A bookmark whose record is gone leaves the cursor where it was:
      // only the record the bookmark names is deleted.
      if (ds->CompareBookmarks(ds->GetBookmark(), b) == 0) ds->Delete();
      done.push_back(b);
    }
  } catch (...) {
    letGo();
    throw;
  }
  letGo();
}

}  // namespace vcl
