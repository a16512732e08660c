// The platform's classic lists: `TList` of untyped pointers, `TObjectList`
// of objects that it may own, and `TInterfaceList`, a counted list of
// interface references behind a lock.
//
// Indexes are 0-based. An index outside 0..Count-1 (0..Count to insert)
// raises EListError "List index out of bounds (%d)"; a capacity below the
// count "List capacity out of bounds (%d)"; a negative count "List count
// out of bounds (%d)". Refused operations change nothing.
//
// `TList` tells its descendants about every item that enters or leaves
// (`Notify`): added, extracted (handed out) or deleted. `TObjectList` frees
// a deleted object while it owns its objects; `Extract` hands one out.
//
// `TList` and `TObjectList` belong to one thread at a time. Every operation
// of `TInterfaceList` takes its own re-entrant lock; `Lock`/`Unlock` hold it
// across several calls.
#pragma once

#include <vector>

#include "platform/rtl/RtlInterface.h"
#include "platform/rtl/RtlLocks.h"

namespace rtl {

enum TListNotification : Byte { lnAdded = 0, lnExtracted = 1, lnDeleted = 2 };

// Negative, 0 or positive as item1 sorts before, with or after item2.
using TListSortCompare = Integer (*)(void* item1, void* item2);

class TList : public TObject {
 public:
  TList() = default;
  // Clears the list (with notifications).
  ~TList() override;

  Integer Count() const { return Integer(fItems.size()); }
  // Growing adds nil items; shrinking deletes the last ones.
  void SetCount(Integer value);
  Integer Capacity() const { return fCapacity; }
  void SetCapacity(Integer value);

  void* Get(Integer index) const;
  void Put(Integer index, void* item);
  void* Items(Integer index) const { return Get(index); }

  Integer Add(void* item);
  void Insert(Integer index, void* item);
  void Delete(Integer index);
  // Deletes the first occurrence; its former index, or -1.
  Integer Remove(void* item);
  // Takes the first occurrence out without deleting it (lnExtracted); the
  // item, or nil when absent.
  void* Extract(void* item);
  void Clear();
  void Exchange(Integer index1, Integer index2);
  void Move(Integer curIndex, Integer newIndex);
  Integer IndexOf(const void* item) const;
  void* First() const;
  void* Last() const;
  // Deletes every nil item.
  void Pack();
  // An unstable quick sort by `compare`.
  void Sort(TListSortCompare compare);

 protected:
  virtual void Notify(void* item, TListNotification action) {}
  [[noreturn]] void Error(const Char* message, Integer data) const;

 private:
  void CheckIndex(Integer index) const;
  void Grow();

  std::vector<void*> fItems;
  Integer fCapacity = 0;
};

class TObjectList : public TList {
 public:
  explicit TObjectList(bool ownsObjects = true) : fOwnsObjects(ownsObjects) {}
  ~TObjectList() override;

  Integer Add(TObject* object) { return TList::Add(object); }
  void Insert(Integer index, TObject* object) { TList::Insert(index, object); }
  TObject* Get(Integer index) const { return static_cast<TObject*>(TList::Get(index)); }
  TObject* Items(Integer index) const { return Get(index); }
  void Put(Integer index, TObject* object) { TList::Put(index, object); }
  Integer Remove(TObject* object) { return TList::Remove(object); }
  TObject* Extract(TObject* object) { return static_cast<TObject*>(TList::Extract(object)); }
  Integer IndexOf(const TObject* object) const { return TList::IndexOf(object); }
  TObject* First() const { return static_cast<TObject*>(TList::First()); }
  TObject* Last() const { return static_cast<TObject*>(TList::Last()); }

  bool OwnsObjects() const { return fOwnsObjects; }
  void SetOwnsObjects(bool value) { fOwnsObjects = value; }

 protected:
  // Frees a deleted object while the list owns its objects.
  void Notify(void* item, TListNotification action) override;

 private:
  bool fOwnsObjects;
};

struct IInterfaceList : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{C5880728-4A15-4FAB-9760-4EEE32867936}");
  virtual IPtr<IInterface> Get(Integer index) = 0;
  virtual void Put(Integer index, IInterface* item) = 0;
  virtual Integer Add(IInterface* item) = 0;
  virtual void Insert(Integer index, IInterface* item) = 0;
  virtual void Delete(Integer index) = 0;
  virtual Integer Remove(IInterface* item) = 0;
  virtual Integer IndexOf(IInterface* item) = 0;
  virtual void Clear() = 0;
  virtual void Exchange(Integer index1, Integer index2) = 0;
  virtual IPtr<IInterface> First() = 0;
  virtual IPtr<IInterface> Last() = 0;
  virtual Integer GetCount() = 0;
  virtual void SetCount(Integer value) = 0;
  virtual Integer GetCapacity() = 0;
  virtual void SetCapacity(Integer value) = 0;
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
};

// Holds one counted reference per item (nil items allowed). Items are
// compared by identity of the IInterface pointer given.
class TInterfaceList : public TInterfacedObject, public virtual IInterfaceList {
 public:
  TInterfaceList() = default;
  // Releases every reference still held.
  ~TInterfaceList() override;
  ZT_INTERFACE_TABLE(TInterfacedObject, IInterfaceList)

  IPtr<IInterface> Get(Integer index) override;
  void Put(Integer index, IInterface* item) override;
  Integer Add(IInterface* item) override;
  void Insert(Integer index, IInterface* item) override;
  void Delete(Integer index) override;
  Integer Remove(IInterface* item) override;
  Integer IndexOf(IInterface* item) override;
  void Clear() override;
  void Exchange(Integer index1, Integer index2) override;
  IPtr<IInterface> First() override;
  IPtr<IInterface> Last() override;
  Integer GetCount() override;
  // Growing adds nil items; shrinking releases the last ones.
  void SetCount(Integer value) override;
  Integer GetCapacity() override;
  void SetCapacity(Integer value) override;
  void Lock() override { fLock.Enter(); }
  void Unlock() override { fLock.Leave(); }

  Integer Count() { return GetCount(); }

 private:
  void CheckIndex(Integer index) const;

  TCriticalSection fLock;
  std::vector<IPtr<IInterface>> fItems;
};

}  // namespace rtl
