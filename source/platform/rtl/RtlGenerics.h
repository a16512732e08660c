// The platform's generic interfaces that collections take and give:
// comparers, equality comparers, enumerators and enumerable sources.
#pragma once

#include <functional>

#include "platform/rtl/RtlInterface.h"

namespace rtl {

// Compare(Left, Right): negative, 0 or positive.
template <class T>
struct IComparer : virtual IInterface {
  // The identifier does not depend on T: a lookup by IID alone cannot tell a comparer of one item
  // type from that of another. The same holds for the other interfaces below.
  static constexpr TGUID IID = TGUID::Parse("{40A8E6B5-8A3F-4E3B-9C61-7C0F2A9D1E01}");
  virtual Integer Compare(const T& left, const T& right) = 0;
};

template <class T>
struct IEnumerator : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{40A8E6B5-8A3F-4E3B-9C61-7C0F2A9D1E02}");
  // Meant for a loop that calls MoveNext first and reads GetCurrent only after it gave true.
  virtual bool MoveNext() = 0;
  virtual T GetCurrent() = 0;
};

template <class T>
struct IEnumerable : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{40A8E6B5-8A3F-4E3B-9C61-7C0F2A9D1E03}");
  virtual IPtr<IEnumerator<T>> GetEnumerator() = 0;
};

// Equals(Left, Right), and a hash code that is equal for equal items.
template <class T>
struct IEqualityComparer : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{40A8E6B5-8A3F-4E3B-9C61-7C0F2A9D1E04}");
  virtual bool Equals(const T& left, const T& right) = 0;
  // Unequal items may share a hash, so a match still has to be confirmed with Equals.
  virtual Integer GetHashCode(const T& value) = 0;
};

// A comparer from a function object.
template <class T>
class TDelegatedComparer : public TInterfacedObject, public virtual IComparer<T> {
 public:
  using Func = std::function<Integer(const T&, const T&)>;
  // An empty function is accepted here and makes the first Compare throw std::bad_function_call.
  explicit TDelegatedComparer(Func f) : fFunc(std::move(f)) {}
  ZT_INTERFACE_TABLE(TInterfacedObject, IComparer<T>)
  Integer Compare(const T& left, const T& right) override { return fFunc(left, right); }

 private:
  // Kept as long as the comparer lives, so whatever it captures by reference must live as long.
  Func fFunc;
};

// T cannot be deduced from the function and has to be written out, as in MakeComparer<Integer>(f).
template <class T>
IPtr<IComparer<T>> MakeComparer(typename TDelegatedComparer<T>::Func f) {
  return NewObject<TDelegatedComparer<T>>(std::move(f));
}

// An equality comparer from two function objects.
template <class T>
class TDelegatedEqualityComparer : public TInterfacedObject, public virtual IEqualityComparer<T> {
 public:
  using EqualsFunc = std::function<bool(const T&, const T&)>;
  using HashFunc = std::function<Integer(const T&)>;
  // The two functions have to agree: if equals ignores case, hash must ignore it too, or equal
  // items get different hashes.
  TDelegatedEqualityComparer(EqualsFunc equals, HashFunc hash)
      : fEquals(std::move(equals)), fHash(std::move(hash)) {}
  ZT_INTERFACE_TABLE(TInterfacedObject, IEqualityComparer<T>)
  bool Equals(const T& left, const T& right) override { return fEquals(left, right); }
  Integer GetHashCode(const T& value) override { return fHash(value); }

 private:
  EqualsFunc fEquals;
  HashFunc fHash;
};

template <class T>
IPtr<IEqualityComparer<T>> MakeEqualityComparer(
    typename TDelegatedEqualityComparer<T>::EqualsFunc equals,
    typename TDelegatedEqualityComparer<T>::HashFunc hash) {
  return NewObject<TDelegatedEqualityComparer<T>>(std::move(equals), std::move(hash));
}

}  // namespace rtl
