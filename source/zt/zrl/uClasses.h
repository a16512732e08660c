// The framework's classic, owner-managed containers and its index-based
// sorting and searching:
// - creation shortcuts for the platform's lists (the caller owns them);
// - `TZtObjectStringList`, a string list that owns the objects of its
//   strings;
// - `TZtSortedInterfaceList`, a sorted map from strings to interfaces;
// - `TZtHashedStringList`, the hashed string list (uZRLHashes.h) under the
//   name the pointer containers create it by;
// - `ZtSortIndexRange`, a quick sort, and `ZtSearchSortedIndex`, a binary
//   search, that see the sorted data only through the caller's callbacks;
// - the seek flags and the value comparer shared with the data collections.
//
// None of them is synchronised.
#pragma once

#include <memory>

#include "platform/rtl/RtlEvents.h"
#include "platform/rtl/RtlLists.h"
#include "zt/zrl/iGenericsCollectionsFactory.h"
#include "zt/zrl/uHelperTObject.h"
#include "zt/zrl/uZRLHashes.h"
#include "zt/zrl/uZRLStringList.h"

namespace zt {

// The options of the data collections' seek operations (partial and
// approximate matching); their meaning is the data collections'.
enum TZtSeekFlag : Byte { sfPartial = 0, sfApprox = 1 };

class TZtSeekFlags {
 public:
  constexpr TZtSeekFlags() = default;
  constexpr TZtSeekFlags(std::initializer_list<TZtSeekFlag> flags) {
    for (auto f : flags) fBits = Byte(fBits | Bit(f));
  }
  constexpr bool Contains(TZtSeekFlag f) const { return (fBits & Bit(f)) != 0; }
  constexpr void Include(TZtSeekFlag f) { fBits = Byte(fBits | Bit(f)); }
  constexpr void Exclude(TZtSeekFlag f) { fBits = Byte(fBits & ~Bit(f)); }
  constexpr bool Empty() const { return fBits == 0; }
  friend constexpr bool operator==(TZtSeekFlags a, TZtSeekFlags b) = default;

 private:
  static constexpr Byte Bit(TZtSeekFlag f) { return Byte(1u << f); }
  Byte fBits = 0;
};

// Negative, 0 or positive as item1 sorts before, equal to or after item2.
using TZtCompareValuesProcObject = TMethod<Integer(void* item1, void* item2)>;

// ---------------------------------------------------------------------------
// Creation shortcuts (the caller owns the result)

// A new framework string list, typed as the platform's.
TStringList* ZtNewStringList();
TList* ZtNewList();
TObjectList* ZtNewObjectList(bool ownsObjects);

// ---------------------------------------------------------------------------
// The string list that owns its objects

class TZtObjectStringList : public TZRLStringList {
 public:
  TZtObjectStringList() = default;
  // Without change notifications: the handlers are removed first, then
  // every object is freed.
  ~TZtObjectStringList() override;

  // Storing the object already there does nothing; otherwise the old object
  // (when there is one) is freed first.
  void PutObject(Integer index, TObject* object) override;
  // Frees the string's object, then deletes the string.
  void Delete(Integer index) override;
  // Frees every object, then clears the list.
  void Clear() override;
};

// ---------------------------------------------------------------------------
// The sorted map from strings to interfaces

// Strings are kept sorted (case-insensitively) with the position of their
// interface in a slot list. Slots never move: deleting an entry empties its
// slot, so the other entries' positions stay valid. A string rejected as a
// duplicate leaves its interface in a slot that nothing reaches.
class TZtSortedInterfaceList : public TObject {
 public:
  // Sorted, duplicates rejected ("String list does not allow duplicates").
  TZtSortedInterfaceList();
  explicit TZtSortedInterfaceList(TDuplicates duplicates);
  // Releases the interfaces still held.
  ~TZtSortedInterfaceList() override;

  // Appends the interface to the slots, then adds the string with that
  // slot; returns the slot.
  Integer Add(const String& value, IInterface* object);
  void Clear();
  // Absent: nothing.
  void Delete(const String& value);
  // By position in the sorted order.
  void Delete(Integer index);
  // True when present; `index` is the position in the sorted order or -1.
  bool Find(const String& value, Integer& index);
  Integer IndexOf(const String& value);
  // nil when absent.
  IPtr<IInterface> FindObject(const String& value);
  // FindObject of the string at sorted position `index`.
  IPtr<IInterface> FindObjectByKey(Integer index);
  String GetItem(Integer index);
  IPtr<IInterface> GetObject(Integer index);
  void SetObject(Integer index, IInterface* value);
  // The interface in slot `index` (nil for a deleted slot).
  IPtr<IInterface> GetObjectByObjectIndex(Integer index);
  // The slot of the entry stored under `value`; an absent value raises the
  // string list's index error.
  Integer GetObjectIndexOf(const String& value);
  Integer Count();

  ZT_SCRIPTING_MEMBERS

 private:
  IPtr<IZtStrings<Integer>> fValues;
  IPtr<TInterfaceList> fObjects;
};

// The hashed string list as the pointer containers create it.
class TZtHashedStringList : public TZRLHashedStringList {};

// ---------------------------------------------------------------------------
// Sorting and searching through callbacks

using TZtIndexExchangeProc = void (*)(void* context, Integer i, Integer j);
using TZtIndexCompareFunc = Integer (*)(void* context, Integer i, Integer j);
using TZtIndexCompareMethod = TMethod<Integer(void* context, Integer i, Integer j)>;
using TZtGetItemMethod = TMethod<void*(void* context, Integer index)>;

// Sorts the positions l..r of whatever `context` holds only through the
// two callbacks (an unstable quick sort whose pivot is a position followed
// across exchanges). Nothing for l >= r.
void ZtSortIndexRange(Integer l, Integer r, void* context, TZtIndexExchangeProc exchange,
                      TZtIndexCompareFunc compare);
void ZtSortIndexRangeOfObject(Integer l, Integer r, void* context, TZtIndexExchangeProc exchange,
                              TZtIndexCompareMethod compare);

// Binary search over positions 0..count-1 comparing getItem(context, mid)
// with `key`. Returns the position of an equal item (`found` True; any of
// several equal ones) or the insertion position that keeps the order.
Integer ZtSearchSortedIndex(void* context, void* key, Integer count, TZtGetItemMethod getItem,
                            TZtCompareValuesProcObject compare, bool& found);

}  // namespace zt
