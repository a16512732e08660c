// The collection family's interfaces, shared enumerations, element traits
// and exception.
//
// Every container is generic over its element type and handed around only as
// an interface. A generic interface has one identifier for all its element
// types: a query tells the kind of container, never what it holds.
#pragma once

#include <cstring>
#include <memory>
#include <span>

#include "platform/rtl/RtlEvents.h"
#include "platform/rtl/RtlGenerics.h"
#include "platform/rtl/RtlInterface.h"
#include "platform/rtl/RtlUnicode.h"

namespace zt {

// TDuplicates (dupIgnore, dupAccept, dupError) is the platform's own
// (platform/rtl/RtlTypes.h), shared with its string list.

enum TCollectionNotification : Byte {
  cnAdding = 0,
  cnAdded = 1,
  cnExtracting = 2,
  cnExtracted = 3,
  cnDeleting = 4,
  cnRemoved = 5
};

// Raised only by the thread-safe containers.
RTL_DECLARE_EXCEPTION(EZRLGenericsCollectionsException, Exception)

inline constexpr char16_t SZtDuplicateItem[] = u"Pokus o pridanie duplicitnej položky do %s<%s> zoznamu.";

// ---------------------------------------------------------------------------
// Element kinds: how items of a type are equal and how they order when no
// comparer is given.
//   object and class references, interfaces  identity, by address
//   integers (and enumerations, floats)      value, numeric
//   strings                                  characters (case-sensitive), ordinal by code unit
//   GUIDs                                    all 16 bytes, bytewise unsigned in memory order
//   method references                        code and target, by address
//   byte arrays (shared_ptr<TBytes>)         the same array instance; order bytewise, shorter first
template <class T, class = void>
struct TZtElementTraits {
  static bool Equal(const T& a, const T& b) { return a == b; }
  static Integer Compare(const T& a, const T& b) { return a < b ? -1 : (b < a ? 1 : 0); }
};

template <class T>
struct TZtElementTraits<T*> {
  static bool Equal(T* a, T* b) { return a == b; }
  static Integer Compare(T* a, T* b) {
    const auto x = reinterpret_cast<std::uintptr_t>(a), y = reinterpret_cast<std::uintptr_t>(b);
    return x < y ? -1 : (x > y ? 1 : 0);
  }
};

template <class I>
struct TZtElementTraits<IPtr<I>> {
  static bool Equal(const IPtr<I>& a, const IPtr<I>& b) { return a.get() == b.get(); }
  static Integer Compare(const IPtr<I>& a, const IPtr<I>& b) {
    return TZtElementTraits<I*>::Compare(a.get(), b.get());
  }
};

template <>
struct TZtElementTraits<String> {
  static bool Equal(const String& a, const String& b) { return a == b; }
  static Integer Compare(const String& a, const String& b) { return CompareStr(a, b); }
};

template <>
struct TZtElementTraits<TGUID> {
  static bool Equal(const TGUID& a, const TGUID& b) { return a == b; }
  static Integer Compare(const TGUID& a, const TGUID& b) {
    const auto x = a.ToBytes(), y = b.ToBytes();
    const int c = std::memcmp(x.data(), y.data(), 16);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
};

template <class Sig>
struct TZtElementTraits<TMethod<Sig>> {
  static bool Equal(const TMethod<Sig>& a, const TMethod<Sig>& b) { return a == b; }
  static Integer Compare(const TMethod<Sig>& a, const TMethod<Sig>& b) {
    const auto ca = reinterpret_cast<std::uintptr_t>(a.Code());
    const auto cb = reinterpret_cast<std::uintptr_t>(b.Code());
    if (ca != cb) return ca < cb ? -1 : 1;
    return TZtElementTraits<void*>::Compare(a.Data(), b.Data());
  }
};

template <class B>
struct TZtElementTraits<std::shared_ptr<B>, std::enable_if_t<std::is_same_v<std::remove_const_t<B>, TBytes>>> {
  static bool Equal(const std::shared_ptr<B>& a, const std::shared_ptr<B>& b) { return a == b; }
  static Integer Compare(const std::shared_ptr<B>& a, const std::shared_ptr<B>& b) {
    const size_t la = a ? a->size() : 0, lb = b ? b->size() : 0;
    const size_t n = la < lb ? la : lb;
    const int c = n ? std::memcmp(a->data(), b->data(), n) : 0;
    if (c != 0) return c < 0 ? -1 : 1;
    return la < lb ? -1 : (la > lb ? 1 : 0);
  }
};

// The natural comparer of T, as an interface.
template <class T>
IPtr<IComparer<T>> ZtNaturalComparer() {
  return MakeComparer<T>([](const T& a, const T& b) { return TZtElementTraits<T>::Compare(a, b); });
}

// ---------------------------------------------------------------------------
// The list enumerator: a position starting at -1 over the live list; it keeps
// no copy and does not notice changes. The caller owns it.
template <class T>
struct IZtList;

template <class T>
class TZtListEnumerator {
 public:
  explicit TZtListEnumerator(IPtr<IZtList<T>> list) : fList(std::move(list)) {}
  bool MoveNext() { return ++fIndex < fList->GetCount(); }
  T Current() const { return fList->GetItem(fIndex); }

 private:
  IPtr<IZtList<T>> fList;
  Integer fIndex = -1;
};

template <class T>
struct IZtList : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{CBE541FE-5F31-49DD-997F-7C1760A4B866}");

  virtual Integer Add(const T& value) = 0;
  virtual void AddList(IZtList<T>* list) = 0;
  // Arrays and collections alike arrive as one block of items.
  virtual void AddRange(std::span<const T> values) = 0;
  virtual void AddRange(IEnumerable<T>* collection) = 0;
  virtual void Insert(Integer index, const T& value) = 0;
  virtual void InsertRange(Integer index, std::span<const T> values) = 0;
  virtual void InsertRange(Integer index, IEnumerable<T>* collection) = 0;
  virtual Integer Remove(const T& value) = 0;
  virtual void Delete(Integer index) = 0;
  virtual void DeleteRange(Integer index, Integer count) = 0;
  virtual T Extract(const T& value) = 0;
  virtual void Exchange(Integer index1, Integer index2) = 0;
  virtual void Move(Integer curIndex, Integer newIndex) = 0;
  virtual T First() = 0;
  virtual T Last() = 0;
  virtual void Clear() = 0;
  virtual bool Contains(const T& value) = 0;
  virtual Integer IndexOf(const T& value) = 0;
  virtual Integer LastIndexOf(const T& value) = 0;
  virtual void Reverse() = 0;
  virtual void Sort() = 0;
  virtual void Sort(IComparer<T>* comparer) = 0;
  virtual bool BinarySearch(const T& item, Integer& index) = 0;
  virtual bool BinarySearch(const T& item, Integer& index, IComparer<T>* comparer) = 0;
  virtual void TrimExcess() = 0;
  virtual std::vector<T> ToArray() = 0;
  virtual Integer GetCapacity() = 0;
  virtual void SetCapacity(Integer value) = 0;
  virtual Integer GetCount() = 0;
  virtual void SetCount(Integer value) = 0;
  virtual std::unique_ptr<TZtListEnumerator<T>> GetEnumerator() = 0;
  virtual T GetItem(Integer index) = 0;
  virtual void SetItem(Integer index, const T& value) = 0;
};

// ===========================================================================
// Thread-safe list and object lists
// ===========================================================================

// A list shared between threads: one re-entrant lock around a plain list.
// `Add`, `Clear` and `Remove` lock by themselves; for anything else take the
// inner list with `LockList` and give the lock back with exactly one
// `UnlockList` on the same thread. The duplicate check and the append of
// `Add` happen under one holding of the lock.
//
// The last release never raises and never frees the list under a holder of
// its lock: it waits for another thread's UnlockList, and a release by the
// holder itself frees the list at its last UnlockList (see
// `TZtThreadContainer`).
template <class T>
struct IZtThreadList : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{1CE6184E-9947-45BA-8214-83CBFFFF9B70}");

  // Adds by the duplicate policy; the new item's index, or -1 when an item
  // already present was ignored. A duplicate under dupError raises.
  virtual Integer Add(const T& value) = 0;
  virtual void Clear() = 0;
  virtual Integer Remove(const T& value) = 0;
  virtual IPtr<IZtList<T>> LockList() = 0;
  virtual void UnlockList() = 0;
};

// A list of objects (T is a pointer to a class) that, while it owns its
// objects, frees each one that leaves by removal and every one still held at
// destruction; `Extract` hands an object out without freeing it.
template <class T>
struct IZtObjectList : virtual IZtList<T> {
  static constexpr TGUID IID = TGUID::Parse("{426838EE-DBDB-4C18-8F3E-5191C0285481}");

  virtual bool GetOwnsObjects() = 0;
  // Affects only later removals.
  virtual void SetOwnsObjects(bool value) = 0;
  // Deletes every nil item; the others keep their order.
  virtual void Pack() = 0;
};

// An object list behind a lock, used as `IZtThreadList` is; no duplicate
// check. Objects are freed on the thread that removes them, inside the lock.
template <class T>
struct IZtThreadObjectList : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{639744E2-ED10-4F8E-8495-BF0E4B5BD347}");

  virtual Integer Add(const T& value) = 0;
  virtual void Clear() = 0;
  virtual Integer Remove(const T& value) = 0;
  virtual IPtr<IZtObjectList<T>> LockList() = 0;
  virtual void UnlockList() = 0;
};

// ===========================================================================
// Dictionaries and the hash set
// ===========================================================================

template <class K, class V>
struct TZtKeyValuePair {
  K Key{};
  V Value{};
};

// Defined with the classes (uGenericsCollections.h): the pair enumerator, and
// the key and value collections, which belong to the dictionary and are valid
// only while it lives.
template <class K, class V>
class TZtDictionaryEnumerator;
template <class K, class V>
class TZtDictionaryKeys;
template <class K, class V>
class TZtDictionaryValues;

// A hash dictionary from K to V. Keys are compared by the equality comparer
// given at creation, or by the platform's default equality for K (strings by
// their characters, case-sensitive). The enumeration order is the hash
// table's and is not fixed. Not synchronised.
template <class K, class V>
struct IZtDictionary : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{159D94F0-E6BE-4CF6-8AB9-F72C57529DD9}");
  using TPairType = TZtKeyValuePair<K, V>;

  // A key already present raises EListError "Duplicates not allowed".
  virtual void Add(const K& key, const V& value) = 0;
  // An absent key is ignored.
  virtual void Remove(const K& key) = 0;
  // Takes the pair out; an absent key gives the key with the default value.
  virtual TPairType ExtractPair(const K& key) = 0;
  virtual void Clear() = 0;
  virtual void TrimExcess() = 0;
  virtual bool TryGetValue(const K& key, V& value) = 0;
  virtual void AddOrSetValue(const K& key, const V& value) = 0;
  virtual bool ContainsKey(const K& key) = 0;
  // A linear scan by the default equality of V.
  virtual bool ContainsValue(const V& value) = 0;
  // Over (key, value) pairs; the caller owns it.
  virtual std::unique_ptr<TZtDictionaryEnumerator<K, V>> GetEnumerator() = 0;
  // An absent key raises EListError "Item not found".
  virtual V GetItem(const K& key) = 0;
  virtual void SetItem(const K& key, const V& value) = 0;
  virtual Integer GetCount() = 0;
  virtual TZtDictionaryKeys<K, V>& GetKeys() = 0;
  virtual TZtDictionaryValues<K, V>& GetValues() = 0;
};

// An unordered set of distinct elements (the platform's default equality for
// T; byte arrays by their contents). Adding a present element changes
// nothing. While an enumerator from `GetEnumerator` is alive the set refuses
// `Add`, `Remove` (value) and `Clear` with an assertion failure; `Each`,
// `Remove` (predicate) and `ToArray` work on a snapshot and are always
// allowed. Not synchronised.
template <class T>
struct IZtHashSet : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{DB8CE26C-49E1-46CC-8E37-FADD5C79D139}");

  virtual void Add(const T& value) = 0;
  virtual void Remove(const T& value) = 0;
  virtual void Remove(const std::function<bool(const T&)>& when) = 0;
  virtual void Each(const std::function<void(const T&)>& proc) = 0;
  virtual bool Contains(const T& value) = 0;
  // How many elements of `values` are elements of this set.
  virtual Integer Contains(IZtHashSet<T>* values) = 0;
  virtual void Clear() = 0;
  virtual Integer GetCount() = 0;
  virtual IPtr<IEnumerator<T>> GetEnumerator() = 0;
  virtual std::vector<T> ToArray() = 0;
};

}  // namespace zt

// The string lists with data belong to this unit as well.
#include "zt/zrl/iGenericsStrings.h"
