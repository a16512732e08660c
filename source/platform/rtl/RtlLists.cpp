// The platform's classic lists.
#include "platform/rtl/RtlLists.h"

#include <mutex>

#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlFormat.h"

namespace rtl {

namespace {

[[noreturn]] void ListError(const Char* message, Integer data) {
  throw EListError(Format(message, {data}));
}

}  // namespace

// ---------------------------------------------------------------------------
// TList

TList::~TList() {
  // Notifications of a descendant are gone by now; a descendant that must
  // see its items leave clears the list in its own destructor.
  fItems.clear();
}

void TList::Error(const Char* message, Integer data) const { ListError(message, data); }

void TList::CheckIndex(Integer index) const {
  if (index < 0 || index >= Count()) Error(SListIndexError, index);
}

// Starting from empty, the capacity runs 4, 8, 12, 28, 44, 60, 76, 95: steps of 4 up to a capacity
// of 8, of 16 up to 64, then a quarter of the current capacity.
void TList::Grow() {
  Integer delta = 4;
  if (fCapacity > 64) {
    delta = fCapacity / 4;
  } else if (fCapacity > 8) {
    delta = 16;
  }
  SetCapacity(fCapacity + delta);
}

void TList::SetCapacity(Integer value) {
  if (value < Count()) Error(SListCapacityError, value);
  // reserve never shrinks the vector, so a lower value changes only fCapacity, the figure that Add
  // and Insert compare with the count.
  fItems.reserve(size_t(value));
  fCapacity = value;
}

void TList::SetCount(Integer value) {
  if (value < 0) Error(SListCountError, value);
  if (value > fCapacity) SetCapacity(value);
  if (value > Count()) {
    fItems.resize(size_t(value), nullptr);
  } else {
    // Each item goes through Delete, so descendants are notified; going from 5 items to 3 deletes
    // index 4, then 3.
    for (Integer i = Count() - 1; i >= value; --i) Delete(i);
  }
}

void* TList::Get(Integer index) const {
  CheckIndex(index);
  return fItems[size_t(index)];
}

void TList::Put(Integer index, void* item) {
  CheckIndex(index);
  void* old = fItems[size_t(index)];
  // Storing the same pointer again must do nothing: an owning TObjectList would otherwise free the
  // object still in the slot.
  if (old == item) return;
  fItems[size_t(index)] = item;
  if (old) Notify(old, lnDeleted);
  if (item) Notify(item, lnAdded);
}

Integer TList::Add(void* item) {
  const Integer index = Count();
  if (index == fCapacity) Grow();
  fItems.push_back(item);
  if (item) Notify(item, lnAdded);
  return index;
}

void TList::Insert(Integer index, void* item) {
  if (index < 0 || index > Count()) Error(SListIndexError, index);
  if (Count() == fCapacity) Grow();
  fItems.insert(fItems.begin() + index, item);
  if (item) Notify(item, lnAdded);
}

void TList::Delete(Integer index) {
  CheckIndex(index);
  void* item = fItems[size_t(index)];
  // The item is out of the list before Notify runs, since an owning descendant frees it there.
  fItems.erase(fItems.begin() + index);
  if (item) Notify(item, lnDeleted);
}

Integer TList::Remove(void* item) {
  const Integer index = IndexOf(item);
  if (index >= 0) Delete(index);
  return index;
}

void* TList::Extract(void* item) {
  const Integer index = IndexOf(item);
  if (index < 0) return nullptr;
  void* found = fItems[size_t(index)];
  fItems.erase(fItems.begin() + index);
  Notify(found, lnExtracted);
  return found;
}

void TList::Clear() {
  while (Count() > 0) Delete(Count() - 1);
  fItems.shrink_to_fit();
  fCapacity = 0;
}

void TList::Exchange(Integer index1, Integer index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  std::swap(fItems[size_t(index1)], fItems[size_t(index2)]);
}

void TList::Move(Integer curIndex, Integer newIndex) {
  if (curIndex == newIndex) return;
  CheckIndex(curIndex);
  CheckIndex(newIndex);
  void* item = fItems[size_t(curIndex)];
  fItems.erase(fItems.begin() + curIndex);
  // newIndex is the final position, counted after the removal: with A B C D, Move(0, 2) erases A
  // and inserts it at 2, giving B C A D. No notification is sent, as nothing enters or leaves.
  fItems.insert(fItems.begin() + newIndex, item);
}

Integer TList::IndexOf(const void* item) const {
  for (size_t i = 0; i < fItems.size(); ++i)
    if (fItems[i] == item) return Integer(i);
  return -1;
}

void* TList::First() const { return Get(0); }

// On an empty list this asks for index -1, which Get refuses with EListError.
void* TList::Last() const { return Get(Count() - 1); }

void TList::Pack() {
  std::erase(fItems, nullptr);
}

// The compare function must give a consistent order: the scans below have no bounds check and stop
// only at an item that does not sort before, or after, the pivot.
void TList::Sort(TListSortCompare compare) {
  if (Count() < 2 || !compare) return;
  // The platform's quick sort: middle pivot by value, smaller part by loop.
  auto quickSort = [&](auto& self, Integer l, Integer r) -> void {
    while (l < r) {
      Integer i = l, j = r;
      // The pivot pointer is copied because the swaps may move it to another slot. The unsigned
      // sum cannot overflow for large indexes.
      void* pivot = fItems[size_t((unsigned(l) + unsigned(r)) >> 1)];
      do {
        while (compare(fItems[size_t(i)], pivot) < 0) ++i;
        while (compare(fItems[size_t(j)], pivot) > 0) --j;
        if (i <= j) {
          if (i != j) std::swap(fItems[size_t(i)], fItems[size_t(j)]);
          ++i;
          --j;
        }
      } while (i <= j);
      // Recursion takes the smaller part and the loop goes on with the other, so the depth stays
      // within about log2 of the count, some 10 levels for 1000 items.
      if (j - l < r - i) {
        if (l < j) self(self, l, j);
        l = i;
      } else {
        if (i < r) self(self, i, r);
        r = j;
      }
    }
  };
  quickSort(quickSort, 0, Count() - 1);
}

// ---------------------------------------------------------------------------
// TObjectList

TObjectList::~TObjectList() { Clear(); }

void TObjectList::Notify(void* item, TListNotification action) {
  // The destructor of TObjectList clears the list itself, because this override no longer answers
  // once ~TList runs.
  if (fOwnsObjects && action == lnDeleted) FreeObject(static_cast<TObject*>(item));
}

// ---------------------------------------------------------------------------
// TInterfaceList

TInterfaceList::~TInterfaceList() { Clear(); }

void TInterfaceList::CheckIndex(Integer index) const {
  if (index < 0 || index >= Integer(fItems.size())) ListError(SListIndexError, index);
}

IPtr<IInterface> TInterfaceList::Get(Integer index) {
  std::lock_guard guard(fLock);
  CheckIndex(index);
  // The returned reference is counted while the lock is held, so the item survives a Delete by
  // another thread.
  return fItems[size_t(index)];
}

void TInterfaceList::Put(Integer index, IInterface* item) {
  IPtr<IInterface> old;  // released outside the lock
  std::lock_guard guard(fLock);
  CheckIndex(index);
  old = std::exchange(fItems[size_t(index)], IPtr<IInterface>(item));
}

Integer TInterfaceList::Add(IInterface* item) {
  std::lock_guard guard(fLock);
  fItems.emplace_back(item);
  return Integer(fItems.size()) - 1;
}

void TInterfaceList::Insert(Integer index, IInterface* item) {
  std::lock_guard guard(fLock);
  if (index < 0 || index > Integer(fItems.size())) ListError(SListIndexError, index);
  fItems.insert(fItems.begin() + index, IPtr<IInterface>(item));
}

void TInterfaceList::Delete(Integer index) {
  // Declared before the guard and so destroyed after it: the release, which may run the item's
  // destructor, comes once this call has let go of the lock.
  IPtr<IInterface> old;
  std::lock_guard guard(fLock);
  CheckIndex(index);
  old = std::move(fItems[size_t(index)]);
  fItems.erase(fItems.begin() + index);
}

Integer TInterfaceList::Remove(IInterface* item) {
  // Held across both calls, which enter the re-entrant lock again, so the index found cannot go
  // stale before Delete.
  std::lock_guard guard(fLock);
  const Integer index = IndexOf(item);
  if (index >= 0) Delete(index);
  return index;
}

Integer TInterfaceList::IndexOf(IInterface* item) {
  std::lock_guard guard(fLock);
  for (size_t i = 0; i < fItems.size(); ++i)
    if (fItems[i].get() == item) return Integer(i);
  return -1;
}

void TInterfaceList::Clear() {
  std::vector<IPtr<IInterface>> old;
  {
    std::lock_guard guard(fLock);
    // The references are released when the function returns, after the guard's block, so a
    // destructor that calls back finds the list already emptied.
    old.swap(fItems);
  }
}

void TInterfaceList::Exchange(Integer index1, Integer index2) {
  std::lock_guard guard(fLock);
  CheckIndex(index1);
  CheckIndex(index2);
  fItems[size_t(index1)].Swap(fItems[size_t(index2)]);
}

IPtr<IInterface> TInterfaceList::First() { return Get(0); }

IPtr<IInterface> TInterfaceList::Last() {
  std::lock_guard guard(fLock);
  return Get(Integer(fItems.size()) - 1);
}

Integer TInterfaceList::GetCount() {
  std::lock_guard guard(fLock);
  return Integer(fItems.size());
}

void TInterfaceList::SetCount(Integer value) {
  std::vector<IPtr<IInterface>> dropped;
  std::lock_guard guard(fLock);
  if (value < 0) ListError(SListCountError, value);
  // Dropped references move to a vector that outlives the guard; when growing, the loop is skipped
  // and resize adds the nil items.
  while (Integer(fItems.size()) > value) {
    dropped.push_back(std::move(fItems.back()));
    fItems.pop_back();
  }
  fItems.resize(size_t(value));
}

Integer TInterfaceList::GetCapacity() {
  std::lock_guard guard(fLock);
  return Integer(fItems.capacity());
}

void TInterfaceList::SetCapacity(Integer value) {
  std::lock_guard guard(fLock);
  if (value < Integer(fItems.size())) ListError(SListCapacityError, value);
  // An accepted value below the vector's present capacity has no effect, as reserve never shrinks.
  fItems.reserve(size_t(value));
}

}  // namespace rtl
