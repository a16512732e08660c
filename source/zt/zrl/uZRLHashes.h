// A hash index for unsorted string lists: `TZtSLHash`, a chained hash from
// strings to their positions in a string list, and `TZRLHashedStringList`,
// the framework string list that keeps such an index while unsorted, so
// that `IndexOf` costs a hash and a short chain walk instead of a scan.
//
// The index holds positions only; strings are read from the list whenever
// needed. A string's hash: h = 0, then for each UTF-16 unit c, h := (h
// rotated left by 2) xor c, over the string itself when case-sensitive and
// over its locale upper case otherwise; the bucket is h mod the bucket
// count. Chains put the newest item first, so among equal strings `IndexOf`
// gives the one indexed last (after a rebuild: the highest position).
//
// The hashed list builds its index (37 buckets) on the first operation that
// needs it while unsorted, keeps the index's case sensitivity equal to the
// list's, and updates it with every insertion, replacement, deletion and
// exchange. After each insertion the bucket count follows the list's size:
// 37 up to 100 strings, 151 up to 1000, 1031 up to 10000, 2017 beyond (a
// change rebuilds the index). Sorting, moving an entry or a sorted list
// drop the index; sorted lists use the binary search of the base class.
// While unsorted, adding a string already present follows `Duplicates`
// (ignored, raised on, or accepted), which the platform's unsorted list
// does not do.
//
// A broken index (a position at or beyond the count, a missing item) is an
// assertion failure; it does not arise while every change goes through the
// list. One thread at a time.
#pragma once

#include <memory>
#include <vector>

#include "zt/zrl/uZRLStringList.h"

namespace zt {

struct TZtSLHashItem;
using PZtSLHashItem = TZtSLHashItem*;

struct TZtSLHashItem {
  Integer Index = 0;
  PZtSLHashItem Next = nullptr;
};

class TZtSLHash : public TObject {
 public:
  // Indexes every string of `stringList` (not owned) in `size` buckets.
  TZtSLHash(const TStringList* stringList, Cardinal size);
  ~TZtSLHash() override;

  // Indexes the string at `index`.
  void Add(Integer index);
  // Removes the item of the string at `index` with that position (nothing
  // when not found).
  void Remove(Integer index);
  // The item of the string at `oldIndex` gets position `newIndex` (strings
  // about to move; the list still has its old order).
  void Modify(Integer oldIndex, Integer newIndex);
  // Swaps the positions of the two strings' items.
  void Exchange(Integer index1, Integer index2);
  // The position of `key`, or -1.
  Integer IndexOf(StringView key) const;
  // Frees every item.
  void Clear();
  // Clear, then Add for every position from 0 upward.
  void ResetHash();
  // Sets the bucket count from the list's count (see the unit comment).
  void Grow();

  Cardinal BucketSize() const { return Cardinal(fBuckets.size()); }
  // A new count rebuilds the index.
  void SetBucketSize(Cardinal value);
  bool CaseSensitive() const { return fCaseSensitive; }
  // A change rebuilds the index.
  void SetCaseSensitive(bool value);

  // The hash of a string (as the unit comment says).
  static Cardinal HashOf(StringView s, bool caseSensitive);

 private:
  Cardinal BucketOf(StringView s) const;
  // The item for `s` with position `wanted` (-1: any); its chain link when
  // `link` is given.
  PZtSLHashItem Find(StringView s, Integer wanted, PZtSLHashItem** link = nullptr) const;
  void CheckPosition(Integer index) const;

  const TStringList* fStringList;
  std::vector<PZtSLHashItem> fBuckets;
  bool fCaseSensitive = false;
};

class TZRLHashedStringList : public TZRLStringList {
 public:
  TZRLHashedStringList() = default;
  ~TZRLHashedStringList() override;

  Integer IndexOf(const String& s) const override;
  Integer AddObject(const String& s, TObject* object) override;
  void Put(Integer index, const String& s) override;
  void Delete(Integer index) override;
  void Exchange(Integer index1, Integer index2) override;
  void Move(Integer curIndex, Integer newIndex) override;
  void Clear() override;
  void Sort() override;
  void CustomSort(TStringListSortCompare compare) override;

  // The index as it stands (nullptr when there is none now).
  const TZtSLHash* Hash() const { return fHash.get(); }

 protected:
  void InsertItem(Integer index, const String& s, TObject* object) override;

 private:
  // The index for the next operation: none while sorted; built on first
  // need; its case sensitivity made the list's.
  TZtSLHash* GetHash() const;
  void DropHash() const { fHash.reset(); }
  bool ValidIndex(Integer index) const { return index >= 0 && index < GetCount(); }

  mutable std::unique_ptr<TZtSLHash> fHash;
};

}  // namespace zt
