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

enum TDuplicates : Byte { dupIgnore = 0, dupAccept = 1, dupError = 2 };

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
inline constexpr char16_t SZtFreeLockedList[] = u"Pokus o uvoľnenie zamknutého %s<%s> zoznamu.";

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

}  // namespace zt
