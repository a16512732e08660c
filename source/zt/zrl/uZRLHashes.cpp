// The string hash index and the hashed string list.
#include "zt/zrl/uZRLHashes.h"

#include "platform/rtl/RtlConsts.h"
#include "zt/zrl/iZRLStrings.h"

namespace zt {

// ---------------------------------------------------------------------------
// TZtSLHash

TZtSLHash::TZtSLHash(const TStringList* stringList, Cardinal size) : fStringList(stringList) {
  // Also indexes the strings already in the list, so the list must be usable at this point.
  SetBucketSize(size);
}

TZtSLHash::~TZtSLHash() { Clear(); }

Cardinal TZtSLHash::HashOf(StringView s, bool caseSensitive) {
  const String upper = caseSensitive ? String() : ZRLString::AnsiUpperCase(s);
  const StringView text = caseSensitive ? s : StringView(upper);
  Cardinal h = 0;
  // Rotates left by two bits and mixes in each character. "AB" gives 65, then 260 xor 66 = 326,
  // which falls into chain 30 of 37. Without case sensitivity the upper-case form is hashed, so
  // "ab" lands in the same chain.
  for (const Char c : text) h = ((h << 2) | (h >> 30)) ^ Cardinal(c);
  return h;
}

Cardinal TZtSLHash::BucketOf(StringView s) const {
  return HashOf(s, fCaseSensitive) % Cardinal(fBuckets.size());
}

void TZtSLHash::CheckPosition(Integer index) const {
  ZT_ASSERT(index < fStringList->GetCount());
}

// With wanted -1 any entry with an equal string matches; otherwise the index must match too. The
// chains hold only indexes, so the text is read from the list each time. link receives the address
// of the pointer leading to the item, which lets Remove unlink it without a second walk.
PZtSLHashItem TZtSLHash::Find(StringView s, Integer wanted, PZtSLHashItem** link) const {
  if (fBuckets.empty()) return nullptr;
  const String key = fCaseSensitive ? String(s) : ZRLString::AnsiUpperCase(s);
  auto* slot = const_cast<PZtSLHashItem*>(&fBuckets[BucketOf(s)]);
  for (; *slot; slot = &(*slot)->Next) {
    PZtSLHashItem item = *slot;
    CheckPosition(item->Index);
    if (wanted != -1 && item->Index != wanted) continue;
    const String at = fStringList->Get(item->Index);
    if (fCaseSensitive ? at == key : ZRLString::AnsiUpperCase(at) == key) {
      if (link) *link = slot;
      return item;
    }
  }
  return nullptr;
}

void TZtSLHash::Add(Integer index) {
  PZtSLHashItem& head = fBuckets[BucketOf(fStringList->Get(index))];
  // New entries go to the front of the chain, so among equal strings the one added last is found
  // first.
  head = new TZtSLHashItem{index, head};
}

void TZtSLHash::Remove(Integer index) {
  CheckPosition(index);
  PZtSLHashItem* link = nullptr;
  PZtSLHashItem item = Find(fStringList->Get(index), index, &link);
  if (!item) return;
  *link = item->Next;
  delete item;
}

// Finds the entry by its string, so it must run while the list still has that string at oldIndex.
void TZtSLHash::Modify(Integer oldIndex, Integer newIndex) {
  CheckPosition(oldIndex);
  PZtSLHashItem item = Find(fStringList->Get(oldIndex), oldIndex);
  ZT_ASSERT(item != nullptr);
  item->Index = newIndex;
}

void TZtSLHash::Exchange(Integer index1, Integer index2) {
  CheckPosition(index1);
  CheckPosition(index2);
  // Both entries are found before either index changes; a swap in between would disturb the second
  // search.
  PZtSLHashItem item1 = Find(fStringList->Get(index1), index1);
  PZtSLHashItem item2 = Find(fStringList->Get(index2), index2);
  ZT_ASSERT(item1 != nullptr && item2 != nullptr);
  std::swap(item1->Index, item2->Index);
}

Integer TZtSLHash::IndexOf(StringView key) const {
  PZtSLHashItem item = Find(key, -1);
  return item ? item->Index : -1;
}

void TZtSLHash::Clear() {
  for (PZtSLHashItem& head : fBuckets) {
    while (head) {
      PZtSLHashItem next = head->Next;
      delete head;
      head = next;
    }
  }
}

void TZtSLHash::ResetHash() {
  Clear();
  const Integer count = fStringList->GetCount();
  for (Integer i = 0; i < count; ++i) Add(i);
}

void TZtSLHash::Grow() {
  const Integer count = fStringList->GetCount();
  // Kept for lists of more than 10000 strings. A count of 100 gives 37 chains, and 101 gives 151.
  Cardinal size = 2017;
  if (count <= 100) {
    size = 37;
  } else if (count <= 1000) {
    size = 151;
  } else if (count <= 10000) {
    size = 1031;
  }
  SetBucketSize(size);
}

void TZtSLHash::SetBucketSize(Cardinal value) {
  if (value == 0) value = 1;  // a hash needs at least one chain
  // Makes Grow cheap after each insertion: the index is rebuilt only when the count crosses one of
  // its limits.
  if (value == fBuckets.size()) return;
  // The items must be freed before assign overwrites the chain heads that lead to them.
  Clear();
  fBuckets.assign(value, nullptr);
  ResetHash();
}

void TZtSLHash::SetCaseSensitive(bool value) {
  if (value == fCaseSensitive) return;
  fCaseSensitive = value;
  // Both the chain and the comparison depend on the case rule, so every entry has to be placed
  // anew.
  ResetHash();
}

// ---------------------------------------------------------------------------
// TZRLHashedStringList
//
// While the base class carries out a change (and runs the change handlers)
// the index is set aside: a handler that looks a string up then gets a
// fresh index of the list as it stands, and a handler that raises leaves
// the list without index (rebuilt on the next need).

TZRLHashedStringList::~TZRLHashedStringList() { DropHash(); }

// Returns nil for a sorted list, and callers then leave the work to the base class. Otherwise it
// builds a missing index and brings its case rule in line with the list.
TZtSLHash* TZRLHashedStringList::GetHash() const {
  if (Sorted()) {
    DropHash();
    return nullptr;
  }
  if (!fHash) fHash = std::make_unique<TZtSLHash>(this, 37);
  fHash->SetCaseSensitive(CaseSensitive());
  return fHash.get();
}

Integer TZRLHashedStringList::IndexOf(const String& s) const {
  if (TZtSLHash* hash = GetHash()) return hash->IndexOf(s);
  return TZRLStringList::IndexOf(s);
}

Integer TZRLHashedStringList::AddObject(const String& s, TObject* object) {
  TZtSLHash* hash = GetHash();
  if (!hash) return TZRLStringList::AddObject(s, object);
  const Integer present = hash->IndexOf(s);
  if (present >= 0) {
    switch (Duplicates()) {
      case dupIgnore:
        // The existing entry's index is returned and the given object is not stored.
        return present;
      case dupError:
        Error(SDuplicateString, 0);
      case dupAccept:
        break;
    }
  }
  const Integer index = GetCount();
  InsertItem(index, s, object);
  return index;
}

void TZRLHashedStringList::InsertItem(Integer index, const String& s, TObject* object) {
  TZtSLHash* hash = GetHash();
  if (!hash) {
    TZRLStringList::InsertItem(index, s, object);
    return;
  }
  const Integer count = GetCount();
  // Shifts the entries while the list still has its old layout: inserting at 1 into three strings
  // turns 1 into 2, then 2 into 3. Going upwards leaves index 3, not yet in the list, to the last
  // step, so no later search here meets it.
  for (Integer i = index; i < count; ++i) hash->Modify(i, i + 1);
  std::unique_ptr<TZtSLHash> held = std::move(fHash);
  TZRLStringList::InsertItem(index, s, object);
  // Add reads the string from the list, so it has to follow the base class's insertion; Grow then
  // sees the new count.
  held->Add(index);
  held->Grow();
  fHash = std::move(held);
}

void TZRLHashedStringList::Put(Integer index, const String& s) {
  TZtSLHash* hash = ValidIndex(index) ? GetHash() : nullptr;
  if (!hash) {
    TZRLStringList::Put(index, s);  // sorted or a bad index: the base class's error
    return;
  }
  // Removal needs the old string and Add the new one, so they stand on either side of the base
  // class's Put.
  hash->Remove(index);
  std::unique_ptr<TZtSLHash> held = std::move(fHash);
  TZRLStringList::Put(index, s);
  held->Add(index);
  fHash = std::move(held);
}

void TZRLHashedStringList::Delete(Integer index) {
  TZtSLHash* hash = ValidIndex(index) ? GetHash() : nullptr;
  if (!hash) {
    TZRLStringList::Delete(index);
    return;
  }
  hash->Remove(index);
  const Integer count = GetCount();
  // The removed entry has freed its index, so each one moves into the gap before it: deleting 1 of
  // four turns 2 into 1 and 3 into 2.
  for (Integer i = index + 1; i < count; ++i) hash->Modify(i, i - 1);
  std::unique_ptr<TZtSLHash> held = std::move(fHash);
  TZRLStringList::Delete(index);
  fHash = std::move(held);
}

void TZRLHashedStringList::Exchange(Integer index1, Integer index2) {
  TZtSLHash* hash = ValidIndex(index1) && ValidIndex(index2) ? GetHash() : nullptr;
  if (!hash) {
    TZRLStringList::Exchange(index1, index2);
    return;
  }
  // Must precede the base class's exchange, since entries are found by the strings at their old
  // positions.
  hash->Exchange(index1, index2);
  std::unique_ptr<TZtSLHash> held = std::move(fHash);
  TZRLStringList::Exchange(index1, index2);
  fHash = std::move(held);
}

void TZRLHashedStringList::Move(Integer curIndex, Integer newIndex) {
  // A move shifts a whole range of indexes; the index is dropped and GetHash rebuilds it when next
  // needed.
  DropHash();
  TZRLStringList::Move(curIndex, newIndex);
}

void TZRLHashedStringList::Clear() {
  if (!fHash) {
    TZRLStringList::Clear();
    return;
  }
  // Entries left over would point past the end of the emptied list. The chain array itself is kept
  // for reuse.
  fHash->Clear();
  std::unique_ptr<TZtSLHash> held = std::move(fHash);
  TZRLStringList::Clear();
  fHash = std::move(held);
}

void TZRLHashedStringList::Sort() {
  DropHash();
  TZRLStringList::Sort();
}

void TZRLHashedStringList::CustomSort(TStringListSortCompare compare) {
  // The order changes throughout, so no stored index would remain reliable.
  DropHash();
  TZRLStringList::CustomSort(compare);
}

}  // namespace zt
