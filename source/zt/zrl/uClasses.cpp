// The framework's classic containers and callback-driven sort and search.
#include "zt/zrl/uClasses.h"

namespace zt {

// ---------------------------------------------------------------------------
// Creation shortcuts

TStringList* ZtNewStringList() { return new TZRLStringList(); }

TList* ZtNewList() { return new TList(); }

// With ownsObjects true, the list frees an object when its entry is removed or the list itself is
// freed; with false, the objects stay the caller's to free.
TObjectList* ZtNewObjectList(bool ownsObjects) { return new TObjectList(ownsObjects); }

// ---------------------------------------------------------------------------
// TZtObjectStringList

TZtObjectStringList::~TZtObjectStringList() {
  // Both handlers go before Clear, because emptying the list would otherwise call them while the
  // list is being destroyed.
  SetOnChange(nullptr);
  SetOnChanging(nullptr);
  Clear();
}

void TZtObjectStringList::PutObject(Integer index, TObject* object) {
  TObject* old = GetObject(index);
  // Without this exit, storing the same object again would free the object the list still holds.
  // Setting an empty entry to null also ends here.
  if (old == object) return;
  // The new object is stored before the old one is freed, so the list never
  // holds a freed object, also when freeing fails.
  TZRLStringList::PutObject(index, object);
  FreeObject(old);
}

// Going through PutObject frees the object while its index is still valid; the inherited Delete
// then removes the string.
void TZtObjectStringList::Delete(Integer index) {
  PutObject(index, nullptr);
  TZRLStringList::Delete(index);
}

void TZtObjectStringList::Clear() {
  for (Integer i = 0; i < GetCount(); ++i) PutObject(i, nullptr);
  TZRLStringList::Clear();
}

// ---------------------------------------------------------------------------
// TZtSortedInterfaceList

TZtSortedInterfaceList::TZtSortedInterfaceList() : TZtSortedInterfaceList(dupError) {}

TZtSortedInterfaceList::TZtSortedInterfaceList(TDuplicates duplicates)
    : fValues(CFxCollectionsFactory<Integer>::NewStrings()), fObjects(NewObject<TInterfaceList>()) {
  fValues->SetSorted(true);
  fValues->SetDuplicates(duplicates);
}

TZtSortedInterfaceList::~TZtSortedInterfaceList() = default;

// The slot is the position at which the interface is appended. If "b" is added and then "a", they
// get slots 0 and 1, while the sorted positions are 1 and 0.
Integer TZtSortedInterfaceList::Add(const String& value, IInterface* object) {
  const Integer slot = fObjects->Add(object);
  fValues->AddData(value, slot);
  return slot;
}

void TZtSortedInterfaceList::Clear() {
  fValues->Clear();
  fObjects->Clear();
}

void TZtSortedInterfaceList::Delete(const String& value) {
  const Integer index = fValues->IndexOf(value);
  if (index >= 0) Delete(index);
}

void TZtSortedInterfaceList::Delete(Integer index) {
  // The slot number is kept only as the string's data, so it must be read before the string is
  // deleted. Storing null releases the interface and leaves the slot in place.
  const Integer slot = fValues->GetDataValue(index);
  fObjects->Put(slot, nullptr);
  fValues->Delete(index);
}

bool TZtSortedInterfaceList::Find(const String& value, Integer& index) {
  const bool found = fValues->Find(value, index);
  if (!found) index = -1;
  return found;
}

Integer TZtSortedInterfaceList::IndexOf(const String& value) { return fValues->IndexOf(value); }

IPtr<IInterface> TZtSortedInterfaceList::FindObject(const String& value) {
  const Integer index = fValues->IndexOf(value);
  if (index < 0) return nullptr;
  return fObjects->Get(fValues->GetDataValue(index));
}

// This goes back through the string, so among equal strings the result is the entry that IndexOf
// picks. GetObject reads the slot of the given position directly.
IPtr<IInterface> TZtSortedInterfaceList::FindObjectByKey(Integer index) {
  return FindObject(fValues->GetString(index));
}

String TZtSortedInterfaceList::GetItem(Integer index) { return fValues->GetString(index); }

IPtr<IInterface> TZtSortedInterfaceList::GetObject(Integer index) {
  return fObjects->Get(fValues->GetDataValue(index));
}

void TZtSortedInterfaceList::SetObject(Integer index, IInterface* value) {
  fObjects->Put(fValues->GetDataValue(index), value);
}

IPtr<IInterface> TZtSortedInterfaceList::GetObjectByObjectIndex(Integer index) {
  return fObjects->Get(index);
}

Integer TZtSortedInterfaceList::GetObjectIndexOf(const String& value) {
  return fValues->GetDataValue(fValues->IndexOf(value));
}

// Counts strings, not slots. After adding "a" and "b", deleting "a" and adding "c", the count is 2
// although "c" has slot 2, so this is no bound for slot numbers.
Integer TZtSortedInterfaceList::Count() { return fValues->GetCount(); }

// ---------------------------------------------------------------------------
// Sorting and searching

namespace {

// The quick sort over positions: the pivot is a position, compared through
// the callbacks and followed across exchanges; the left part by recursion,
// the right part by the loop.
template <class Compare>
void SortIndexRange(Integer l, Integer r, void* context, TZtIndexExchangeProc exchange,
                    const Compare& compare) {
  if (l >= r) return;
  Integer i;
  do {
    i = l;
    Integer j = r;
    // Adding as unsigned keeps the sum of two large positions from overflowing a signed Integer.
    Integer p = Integer((unsigned(l) + unsigned(r)) >> 1);
    do {
      while (compare(context, i, p) < 0) ++i;
      while (compare(context, j, p) > 0) --j;
      if (i <= j) {
        // The exchange callback must accept i == j, which happens when both scans stop at the same
        // position. For values 3, 1, 2 the pivot starts at position 1; exchanging 0 and 1 gives 1,
        // 3, 2 and moves the pivot to position 0.
        exchange(context, i, j);
        if (p == i) {
          p = j;
        } else if (p == j) {
          p = i;
        }
        ++i;
        --j;
      }
    } while (i <= j);
    // After the scans cross, l..j and i..r are the parts still to be sorted. In the example j is 0
    // and i is 1, so there is no left part and the loop goes on with positions 1..2.
    if (l < j) SortIndexRange(l, j, context, exchange, compare);
    l = i;
  } while (i < r);
}

}  // namespace

void ZtSortIndexRange(Integer l, Integer r, void* context, TZtIndexExchangeProc exchange,
                      TZtIndexCompareFunc compare) {
  SortIndexRange(l, r, context, exchange, compare);
}

void ZtSortIndexRangeOfObject(Integer l, Integer r, void* context, TZtIndexExchangeProc exchange,
                              TZtIndexCompareMethod compare) {
  SortIndexRange(l, r, context, exchange, compare);
}

// The items must already be in the order that compare defines. A count of 0 skips the loop and
// returns 0 with found false.
Integer ZtSearchSortedIndex(void* context, void* key, Integer count, TZtGetItemMethod getItem,
                            TZtCompareValuesProcObject compare, bool& found) {
  found = false;
  Integer lo = 0, hi = count - 1;
  while (lo <= hi) {
    const Integer mid = Integer((unsigned(lo) + unsigned(hi)) >> 1);
    const Integer c = compare(getItem(context, mid), key);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) {
        found = true;
        // With hi already at mid - 1, this ends the loop at the match. In 1, 3, 3, 5 the key 3
        // gives position 1, while the key 4 moves lo to 3 and returns that as the insertion
        // position.
        lo = mid;
      }
    }
  }
  return lo;
}

}  // namespace zt
