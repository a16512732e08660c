// The collection classes: `TZtList`, the framework's ordered list, generic
// over its element type. Callers create it through the factory and use it
// through `IZtList`; object lists and the specialised lists derive from it.
// Also the thread-safe list, the object lists and (uGenericsDictionaries.h)
// the dictionary and the hash set.
//
// A list is used by one thread at a time. Index errors raise the platform's
// EArgumentOutOfRangeException "Argument out of range" and leave the list
// unchanged.
#pragma once

#include <limits>
#include <utility>

#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlLocks.h"
#include "zt/zrl/iGenericsCollections.h"

namespace zt {

[[noreturn]] void ZtRaiseArgumentOutOfRange();
[[noreturn]] void ZtRaiseListOutOfMemory();

// Capacity after growing `capacity` until it holds `needed` items: +4 below
// 9, +16 below 65, then * 3 / 2; past the 32-bit range is out of memory.
Integer ZtListGrowCapacity(Integer capacity, Int64 needed);

template <class T>
class TZtList : public TInterfacedObject, public virtual IZtList<T> {
 public:
  using inherited = TInterfacedObject;
  using TNotificationEvent = TMethod<void(const T&, TCollectionNotification)>;

  // The storage: items [0, Count) live in a vector whose reserved room is at
  // least the list's capacity, which the list tracks itself so that it grows
  // by its own steps. Slots past the count are not materialised: growing the
  // count fills them with the default value of T.
  class TInternalList {
   public:
    TInternalList() = default;
    TInternalList(const TInternalList&) = delete;
    TInternalList& operator=(const TInternalList&) = delete;
    ~TInternalList() { SetCount(0); }

    void SetComparer(IPtr<IComparer<T>> comparer) {
      fComparerGiven = bool(comparer);
      fComparer = std::move(comparer);
    }
    IComparer<T>* Comparer() const { return fComparer.get(); }
    bool ComparerGiven() const { return fComparerGiven; }

    Integer Count() const { return Integer(fItems.size()); }
    Integer Capacity() const { return fCapacity; }
    T* Items() { return fItems.data(); }
    const T& operator[](Integer i) const { return fItems[size_t(i)]; }

    TNotificationEvent fOnNotify;

    void Notify(const T& item, TCollectionNotification action) {
      if (fOnNotify) fOnNotify(item, action);
    }

    bool Equal(const T& a, const T& b) const {
      return fComparerGiven ? fComparer->Compare(a, b) == 0 : TZtElementTraits<T>::Equal(a, b);
    }

    void Reallocate(Integer capacity) {
      if (capacity < Integer(fItems.capacity()) || capacity == 0) {
        std::vector<T> items;
        items.reserve(size_t(capacity));
        for (auto& item : fItems) items.push_back(std::move(item));
        fItems.swap(items);
      } else {
        fItems.reserve(size_t(capacity));
      }
      fCapacity = capacity;
    }
    void EnsureRoom(Int64 needed) {
      if (needed > fCapacity) Reallocate(ZtListGrowCapacity(fCapacity, needed));
    }

    // After a full removal the vector gave its buffer away; reserve the
    // list's capacity again before the next item arrives.
    void RestoreRoom() {
      if (fItems.capacity() < size_t(fCapacity)) fItems.reserve(size_t(fCapacity));
    }

    void Append(const T& value) {
      RestoreRoom();
      if (Integer(fItems.size()) == fCapacity) {
        T copy = value;  // `value` may live in the storage about to move
        EnsureRoom(Int64(fCapacity) + 1);
        fItems.push_back(std::move(copy));
      } else {
        fItems.push_back(value);
      }
      Notify(fItems.back(), cnAdded);
    }

    // Takes items [index, index + count) out, shifts the tail down, then
    // reports each removed item in index order.
    void RemoveRange(Integer index, Integer count, TCollectionNotification action) {
      if (count == 0) return;
      std::vector<T> removed;
      if (index == 0 && count == Count()) {
        removed.swap(fItems);  // the room comes back lazily (RestoreRoom)
      } else {
        const auto first = fItems.begin() + index, last = first + count;
        removed.assign(std::make_move_iterator(first), std::make_move_iterator(last));
        fItems.erase(first, last);
      }
      if (fOnNotify)
        for (const T& item : removed) fOnNotify(item, action);
    }

    void SetCount(Integer value) {
      if (value < Count()) {
        RemoveRange(value, Count() - value, cnRemoved);
      } else if (value > Count()) {
        if (value > fCapacity) Reallocate(value);
        RestoreRoom();
        fItems.resize(size_t(value));  // default items, no notification
      }
    }

    void InsertBlock(Integer index, std::span<const T> values) {
      const Integer n = Integer(values.size());
      if (n == 0) return;
      RestoreRoom();
      EnsureRoom(Int64(Count()) + n);
      fItems.insert(fItems.begin() + index, values.begin(), values.end());
      for (Integer i = 0; i < n; ++i) Notify(fItems[size_t(index + i)], cnAdded);
    }

    Integer IndexOf(const T& value) const {
      const Integer n = Count();
      for (Integer i = 0; i < n; ++i)
        if (Equal(fItems[i], value)) return i;
      return -1;
    }

    template <class Less3>
    void QuickSort(Integer lo, Integer hi, Less3&& cmp) {
      T* a = fItems.data();
      while (lo < hi) {
        if (hi - lo == 1) {
          if (cmp(a[lo], a[hi]) > 0) std::swap(a[lo], a[hi]);
          return;
        }
        Integer i = lo, j = hi;
        const T pivot = a[lo + (hi - lo) / 2];
        do {
          while (cmp(a[i], pivot) < 0) ++i;
          while (cmp(a[j], pivot) > 0) --j;
          if (i <= j) {
            if (i != j) std::swap(a[i], a[j]);
            ++i;
            --j;
          }
        } while (i <= j);
        // The smaller part by recursion, the larger by the loop.
        if (j - lo < hi - i) {
          if (lo < j) QuickSort(lo, j, cmp);
          lo = i;
        } else {
          if (i < hi) QuickSort(i, hi, cmp);
          hi = j;
        }
      }
    }

    template <class Cmp3>
    bool BinarySearch(const T& item, Integer& index, Cmp3&& cmp) const {
      Integer lo = 0, hi = Count() - 1;
      while (lo <= hi) {
        const Integer mid = lo + (hi - lo) / 2;
        const Integer c = cmp(fItems[mid], item);
        if (c < 0) {
          lo = mid + 1;
        } else if (c > 0) {
          hi = mid - 1;
        } else {
          Integer m = mid;
          while (m - 1 >= 0 && cmp(fItems[m - 1], item) == 0) --m;
          index = m;
          return true;
        }
      }
      index = lo;
      return false;
    }

   private:
    std::vector<T> fItems;
    Integer fCapacity = 0;
    IPtr<IComparer<T>> fComparer;
    bool fComparerGiven = false;
  };

  TZtList() : fInternalList(std::make_unique<TInternalList>()) {}
  ~TZtList() override = default;

  ZT_INTERFACE_TABLE(inherited, IZtList<T>)

  // Binds the storage once the object is complete, so that a derived
  // class's comparer and notification take effect from the first item.
  void AfterConstruction() override {
    fInternalList->SetComparer(GetComparer());
    if (NotifyOverridden()) fInternalList->fOnNotify = MethodOf<&TZtList::DispatchNotify>(this);
    inherited::AfterConstruction();
  }

  // Detaches the storage before freeing it: the remaining items are reported
  // as removed while the list no longer holds them.
  void BeforeDestruction() override {
    std::unique_ptr<TInternalList> storage = std::move(fInternalList);
    fInternalList = std::make_unique<TInternalList>();
    storage.reset();
    inherited::BeforeDestruction();
  }

  Integer Capacity() { return GetCapacity(); }
  Integer Count() { return GetCount(); }

  // IZtList
  Integer Add(const T& value) override {
    const Integer index = fInternalList->Count();
    fInternalList->Append(value);
    return index;
  }

  void AddList(IZtList<T>* list) override {
    ZT_ASSERT(list != nullptr);
    const Integer n = list->GetCount();  // read once: a list may add itself
    for (Integer i = 0; i < n; ++i) Add(list->GetItem(i));
  }

  void AddRange(std::span<const T> values) override {
    if (values.empty()) return;
    // The block may be this list's own items: copy before growing.
    std::vector<T> copy(values.begin(), values.end());
    fInternalList->InsertBlock(fInternalList->Count(), copy);
  }

  void AddRange(IEnumerable<T>* collection) override {
    InsertRange(fInternalList->Count(), collection);
  }

  void Insert(Integer index, const T& value) override {
    CheckInsertIndex(index);
    T copy = value;
    fInternalList->InsertBlock(index, std::span<const T>(&copy, 1));
  }

  void InsertRange(Integer index, std::span<const T> values) override {
    CheckInsertIndex(index);
    std::vector<T> copy(values.begin(), values.end());
    fInternalList->InsertBlock(index, copy);
  }

  void InsertRange(Integer index, IEnumerable<T>* collection) override {
    CheckInsertIndex(index);
    if (!collection) return;
    IPtr<IEnumerator<T>> e = collection->GetEnumerator();
    while (e->MoveNext()) Insert(index++, e->GetCurrent());
  }

  Integer Remove(const T& value) override {
    const Integer index = fInternalList->IndexOf(value);
    if (index >= 0) fInternalList->RemoveRange(index, 1, cnRemoved);
    return index;
  }

  void Delete(Integer index) override {
    CheckIndex(index);
    fInternalList->RemoveRange(index, 1, cnRemoved);
  }

  void DeleteRange(Integer index, Integer count) override {
    if (index < 0 || count < 0 || Int64(index) + count > fInternalList->Count())
      ZtRaiseArgumentOutOfRange();
    fInternalList->RemoveRange(index, count, cnRemoved);
  }

  T Extract(const T& value) override {
    const Integer index = fInternalList->IndexOf(value);
    if (index < 0) return T();
    T item = (*fInternalList)[index];
    fInternalList->RemoveRange(index, 1, cnExtracted);
    return item;
  }

  void Exchange(Integer index1, Integer index2) override {
    CheckIndex(index1);
    CheckIndex(index2);
    std::swap(fInternalList->Items()[index1], fInternalList->Items()[index2]);
  }

  void Move(Integer curIndex, Integer newIndex) override {
    if (curIndex == newIndex) return;
    CheckIndex(curIndex);
    CheckIndex(newIndex);
    T* a = fInternalList->Items();
    T item = std::move(a[curIndex]);
    if (curIndex < newIndex) {
      for (Integer i = curIndex; i < newIndex; ++i) a[i] = std::move(a[i + 1]);
    } else {
      for (Integer i = curIndex; i > newIndex; --i) a[i] = std::move(a[i - 1]);
    }
    a[newIndex] = std::move(item);
  }

  T First() override {
    if (fInternalList->Count() == 0) ZtRaiseArgumentOutOfRange();
    return (*fInternalList)[0];
  }

  T Last() override {
    if (fInternalList->Count() == 0) ZtRaiseArgumentOutOfRange();
    return (*fInternalList)[fInternalList->Count() - 1];
  }

  void Clear() override {
    fInternalList->SetCount(0);
    fInternalList->Reallocate(0);
  }

  bool Contains(const T& value) override { return fInternalList->IndexOf(value) >= 0; }
  Integer IndexOf(const T& value) override { return fInternalList->IndexOf(value); }

  Integer LastIndexOf(const T& value) override {
    for (Integer i = fInternalList->Count() - 1; i >= 0; --i)
      if (fInternalList->Equal((*fInternalList)[i], value)) return i;
    return -1;
  }

  void Reverse() override {
    T* a = fInternalList->Items();
    for (Integer i = 0, j = fInternalList->Count() - 1; i < j; ++i, --j) std::swap(a[i], a[j]);
  }

  void Sort() override {
    const Integer n = fInternalList->Count();
    if (n < 2) return;
    if (fInternalList->ComparerGiven()) {
      IComparer<T>* c = fInternalList->Comparer();
      fInternalList->QuickSort(0, n - 1, [c](const T& a, const T& b) { return c->Compare(a, b); });
    } else {
      fInternalList->QuickSort(0, n - 1, NaturalCompare());
    }
  }

  void Sort(IComparer<T>* comparer) override {
    if (!comparer) return Sort();
    const Integer n = fInternalList->Count();
    if (n < 2) return;
    fInternalList->QuickSort(0, n - 1,
                             [comparer](const T& a, const T& b) { return comparer->Compare(a, b); });
  }

  bool BinarySearch(const T& item, Integer& index) override {
    if (fInternalList->ComparerGiven()) return BinarySearch(item, index, fInternalList->Comparer());
    return fInternalList->BinarySearch(item, index, NaturalCompare());
  }

  bool BinarySearch(const T& item, Integer& index, IComparer<T>* comparer) override {
    if (!comparer) return BinarySearch(item, index);
    return fInternalList->BinarySearch(
        item, index, [comparer](const T& a, const T& b) { return comparer->Compare(a, b); });
  }

  void TrimExcess() override { fInternalList->Reallocate(fInternalList->Count()); }

  std::vector<T> ToArray() override {
    const T* a = fInternalList->Items();
    return std::vector<T>(a, a + fInternalList->Count());
  }

  Integer GetCapacity() override { return fInternalList->Capacity(); }

  void SetCapacity(Integer value) override {
    if (value < 0) ZtRaiseArgumentOutOfRange();
    if (value < fInternalList->Count()) fInternalList->SetCount(value);
    fInternalList->Reallocate(value);
  }

  Integer GetCount() override { return fInternalList->Count(); }

  void SetCount(Integer value) override {
    if (value < 0) ZtRaiseArgumentOutOfRange();
    fInternalList->SetCount(value);
  }

  std::unique_ptr<TZtListEnumerator<T>> GetEnumerator() override {
    return std::make_unique<TZtListEnumerator<T>>(IPtr<IZtList<T>>(this));
  }

  T GetItem(Integer index) override {
    CheckIndex(index);
    return (*fInternalList)[index];
  }

  void SetItem(Integer index, const T& value) override {
    CheckIndex(index);
    T old = std::exchange(fInternalList->Items()[index], value);
    fInternalList->Notify(old, cnRemoved);
    fInternalList->Notify(fInternalList->Items()[index], cnAdded);
  }

  // Walks from index 0 and returns the first item the comparer calls equal.
  Integer IndexOf(const T& value, IComparer<T>* comparer) {
    const Integer n = fInternalList->Count();
    for (Integer i = 0; i < n; ++i)
      if (comparer->Compare((*fInternalList)[i], value) == 0) return i;
    return -1;
  }

 protected:
  // Called after every change that adds, extracts or removes an item, once
  // per item, when the items already show the change.
  virtual void Notify(const T& value, TCollectionNotification action) {}
  // The comparer the list is built with; none means the natural order of T.
  virtual IPtr<IComparer<T>> GetComparer() { return nullptr; }

  TInternalList& InternalList() { return *fInternalList; }

 private:
  static auto NaturalCompare() {
    return [](const T& a, const T& b) { return TZtElementTraits<T>::Compare(a, b); };
  }
  void CheckIndex(Integer index) const {
    if (index < 0 || index >= fInternalList->Count()) ZtRaiseArgumentOutOfRange();
  }
  void CheckInsertIndex(Integer index) const {
    if (index < 0 || index > fInternalList->Count()) ZtRaiseArgumentOutOfRange();
  }
  void DispatchNotify(const T& value, TCollectionNotification action) { Notify(value, action); }

  // Whether this object's class overrides `Notify`; a list that keeps the
  // empty one skips the call per item. Where the compiler cannot tell, every
  // change is reported.
  bool NotifyOverridden() {
#if defined(__GNUC__) && !defined(__clang__)
    using NotifyFn = void (*)(TZtList*, const T&, TCollectionNotification);
    static const NotifyFn base = [] {
      TZtList probe;  // a plain TZtList resolves Notify to the empty one
      return ResolveNotify(&probe);
    }();
    return ResolveNotify(this) != base;
#else
    return true;
#endif
  }
#if defined(__GNUC__) && !defined(__clang__)
  static auto ResolveNotify(TZtList* list) {
    using NotifyFn = void (*)(TZtList*, const T&, TCollectionNotification);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
    return reinterpret_cast<NotifyFn>(list->*(&TZtList::Notify));
#pragma GCC diagnostic pop
  }
#endif

  std::unique_ptr<TInternalList> fInternalList;
};

// ===========================================================================
// Thread-safe containers
// ===========================================================================

// The common ground of the thread-safe containers: one re-entrant lock, and a
// last release that never frees the container while the lock is held.
//
// The last release never raises (it runs in smart-pointer destructors): when
// another thread holds the lock, it waits until that thread gives the lock
// back and then frees the container; when the releasing thread itself holds
// it (between LockList and UnlockList), the free is put off to that thread's
// last UnlockList, so the container is never torn down under a holder.
class TZtThreadContainer : public TInterfacedObject {
 public:
  Integer _Release() override;

 protected:
  // Enters the lock, waiting while another thread holds it.
  void EnterLock();
  // Leaves it; leaving a lock this thread does not hold is an assertion
  // failure.
  void LeaveLock();

  // The container's fixed text and the element type's declared name, which
  // the messages print ("TZtThreadList", "Integer").
  virtual String ContainerText() const = 0;
  virtual String ElementTypeText() const = 0;
  // Drops what the container holds; runs under the lock on the last release.
  virtual void ReleaseContents() = 0;

  // "Pokus o pridanie duplicitnej položky do %s<%s> zoznamu."
  [[noreturn]] void RaiseDuplicate() const;

  // Holds the lock for one operation.
  class TLockScope {
   public:
    explicit TLockScope(TZtThreadContainer& owner) : fOwner(owner) { fOwner.EnterLock(); }
    ~TLockScope() { fOwner.LeaveLock(); }
    TLockScope(const TLockScope&) = delete;
    TLockScope& operator=(const TLockScope&) = delete;

   private:
    TZtThreadContainer& fOwner;
  };

 private:
  // Frees the contents and the container; called holding fLock once
  // (not through EnterLock), which it leaves.
  void TearDown();

  TCriticalSection fLock;
  std::atomic<std::thread::id> fOwner{};  // the thread that holds fLock
  Integer fLockDepth = 0;                 // its entries; changed only by it
  bool fFreePending = false;              // the last release came under the lock; under fLock
};

// A plain list behind a lock, with a duplicate policy fixed at creation.
template <class T>
class TZtThreadList : public TZtThreadContainer, public virtual IZtThreadList<T> {
 public:
  using inherited = TZtThreadContainer;

  explicit TZtThreadList(TDuplicates duplicates)
      : fInnerList(NewObject<TZtList<T>>()), fDuplicates(duplicates) {}
  ZT_INTERFACE_TABLE(inherited, IZtThreadList<T>)

  TDuplicates Duplicates() const { return fDuplicates; }

  // IZtThreadList
  Integer Add(const T& value) override {
    TLockScope lock(*this);
    if (fDuplicates == dupAccept || fInnerList->IndexOf(value) < 0) return fInnerList->Add(value);
    if (fDuplicates == dupError) RaiseDuplicate();
    return -1;
  }

  void Clear() override {
    TLockScope lock(*this);
    fInnerList->Clear();
  }

  Integer Remove(const T& value) override {
    TLockScope lock(*this);
    return fInnerList->Remove(value);
  }

  IPtr<IZtList<T>> LockList() override {
    EnterLock();
    return fInnerList;
  }

  void UnlockList() override { LeaveLock(); }

 protected:
  String ContainerText() const override { return u"TZtThreadList"; }
  String ElementTypeText() const override { return TypeName<T>::Get(); }
  void ReleaseContents() override { fInnerList.Reset(); }

 private:
  IPtr<IZtList<T>> fInnerList;
  const TDuplicates fDuplicates;
};

// ===========================================================================
// Object lists
// ===========================================================================

// A list of objects (T is a pointer to a TObject-derived class). While it owns
// its objects, every object that leaves by removal (Delete, DeleteRange,
// Remove, Clear, the replaced one of SetItem, shrinking SetCount or
// SetCapacity) and every object still held at destruction is freed, through
// the cnRemoved notification. Extract never frees. Replacing an object by
// itself frees nothing.
template <class T>
class TZtObjectList : public TZtList<T>, public virtual IZtObjectList<T> {
  static_assert(std::is_pointer_v<T> && std::is_base_of_v<TObject, std::remove_pointer_t<T>>,
                "an object list holds pointers to objects");

 public:
  using inherited = TZtList<T>;

  // An owning list.
  TZtObjectList() : TZtObjectList(true) {}
  explicit TZtObjectList(bool ownsObjects) : fOwnsObjects(ownsObjects) {}
  ZT_INTERFACE_TABLE(inherited, IZtObjectList<T>)

  bool OwnsObjects() { return GetOwnsObjects(); }

  // IZtObjectList
  bool GetOwnsObjects() override { return fOwnsObjects; }
  void SetOwnsObjects(bool value) override { fOwnsObjects = value; }

  void Pack() override {
    for (Integer i = this->GetCount() - 1; i >= 0; --i)
      if (this->GetItem(i) == nullptr) this->Delete(i);
  }

  void SetItem(Integer index, const T& value) override {
    if (index < 0 || index >= this->GetCount() || this->GetItem(index) != value)
      return inherited::SetItem(index, value);
    // The same object again: report the change as usual, but keep the object.
    fKeptItem = value;
    try {
      inherited::SetItem(index, value);
    } catch (...) {
      fKeptItem = nullptr;
      throw;
    }
    fKeptItem = nullptr;
  }

 protected:
  void Notify(const T& value, TCollectionNotification action) override {
    inherited::Notify(value, action);
    if (fOwnsObjects && action == cnRemoved && value != nullptr && value != fKeptItem) {
      value->BeforeDestruction();
      delete value;
    }
  }

 private:
  bool fOwnsObjects;
  T fKeptItem = nullptr;  // not freed while SetItem stores it over itself
};

// An object list behind a lock; no duplicate policy.
template <class T>
class TZtThreadObjectList : public TZtThreadContainer, public virtual IZtThreadObjectList<T> {
 public:
  using inherited = TZtThreadContainer;

  explicit TZtThreadObjectList(bool ownsObjects)
      : fInnerList(NewObject<TZtObjectList<T>>(ownsObjects)) {}
  ZT_INTERFACE_TABLE(inherited, IZtThreadObjectList<T>)

  // IZtThreadObjectList
  Integer Add(const T& value) override {
    TLockScope lock(*this);
    return fInnerList->Add(value);
  }

  void Clear() override {
    TLockScope lock(*this);
    fInnerList->Clear();
  }

  Integer Remove(const T& value) override {
    TLockScope lock(*this);
    return fInnerList->Remove(value);
  }

  IPtr<IZtObjectList<T>> LockList() override {
    EnterLock();
    return fInnerList;
  }

  void UnlockList() override { LeaveLock(); }

 protected:
  String ContainerText() const override { return u"TZtThreadObjectList"; }
  String ElementTypeText() const override { return TypeName<T>::Get(); }
  void ReleaseContents() override { fInnerList.Reset(); }

 private:
  IPtr<IZtObjectList<T>> fInnerList;
};

}  // namespace zt

// Dictionaries and the hash set belong to this unit as well.
#include "zt/zrl/uGenericsDictionaries.h"
// So do the string lists with data.
#include "zt/zrl/uGenericsStrings.h"
