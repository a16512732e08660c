// Reference-counted interfaces identified by GUID.
//
// An interface is an abstract struct that derives *virtually* from its parent
// interface (at the root, `IInterface`) and declares `static constexpr TGUID
// IID`. A class implements interfaces by deriving from `TInterfacedObject`
// (or another implementing class) and, virtually, from the interfaces, and
// answers `QueryInterface` with `ZT_INTERFACE_TABLE`. Generic interfaces keep
// one IID for every element type: a query tells the kind of object, never the
// element type, which the caller's own typing guarantees.
//
// `IPtr<I>` holds one counted reference. Objects are created with
// `NewObject<C>(...)`: the count is 1 while the constructor runs (a reference
// taken and dropped there does not destroy the object) and 0 afterwards, so
// the first `IPtr` is the owning reference; releasing the last one deletes the
// object on the releasing thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <type_traits>
#include <utility>

#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlGuid.h"
#include "platform/rtl/RtlObject.h"

namespace rtl {

struct IInterface {
  static constexpr TGUID IID = TGUID::Parse("{00000000-0000-0000-C000-000000000046}");
  virtual HResult QueryInterface(const TGUID& iid, void** obj) noexcept = 0;
  virtual Integer _AddRef() noexcept = 0;
  virtual Integer _Release() = 0;
  virtual ~IInterface() = default;
};

template <class T>
class IPtr {
 public:
  IPtr() noexcept = default;
  IPtr(std::nullptr_t) noexcept {}
  IPtr(T* p) noexcept : fPtr(p) {
    if (fPtr) fPtr->_AddRef();
  }
  IPtr(const IPtr& other) noexcept : IPtr(other.fPtr) {}
  IPtr(IPtr&& other) noexcept : fPtr(std::exchange(other.fPtr, nullptr)) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  IPtr(const IPtr<U>& other) noexcept : IPtr(static_cast<T*>(other.get())) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  IPtr(IPtr<U>&& other) noexcept : fPtr(static_cast<T*>(other.Detach())) {}
  ~IPtr() { Reset(); }

  IPtr& operator=(const IPtr& other) {
    IPtr(other).Swap(*this);
    return *this;
  }
  IPtr& operator=(IPtr&& other) noexcept {
    IPtr(std::move(other)).Swap(*this);
    return *this;
  }
  IPtr& operator=(std::nullptr_t) {
    Reset();
    return *this;
  }

  T* get() const noexcept { return fPtr; }
  T* operator->() const noexcept { return fPtr; }
  T& operator*() const noexcept { return *fPtr; }
  explicit operator bool() const noexcept { return fPtr != nullptr; }

  // Drops the reference (may destroy the object). When the object refuses
  // its last release by raising, the reference stays held here.
  void Reset() {
    if (T* p = std::exchange(fPtr, nullptr)) {
      try {
        p->_Release();
      } catch (...) {
        fPtr = p;
        throw;
      }
    }
  }
  // Takes over a reference already counted for the caller.
  void Attach(T* p) {
    Reset();
    fPtr = p;
  }
  // Gives up the reference without releasing it.
  T* Detach() noexcept { return std::exchange(fPtr, nullptr); }
  void Swap(IPtr& other) noexcept { std::swap(fPtr, other.fPtr); }

  friend bool operator==(const IPtr& a, const IPtr& b) noexcept { return a.fPtr == b.fPtr; }
  friend bool operator==(const IPtr& a, std::nullptr_t) noexcept { return a.fPtr == nullptr; }
  friend auto operator<=>(const IPtr& a, const IPtr& b) noexcept {
    return std::compare_three_way{}(a.fPtr, b.fPtr);
  }

 private:
  T* fPtr = nullptr;
};

// The declared name of an interface type ("IZtList").
template <class I>
struct TypeName<IPtr<I>> {
  static String Get() { return ClassNameOf(typeid(I)); }
};

// The platform's reference-counted base class.
class TInterfacedObject : public TObject, public virtual IInterface {
 public:
  TInterfacedObject() = default;
  HResult QueryInterface(const TGUID& iid, void** obj) noexcept override;
  Integer _AddRef() noexcept override;
  Integer _Release() override;
  void AfterConstruction() override;

  Integer RefCount() const noexcept { return fRefCount.load(std::memory_order_relaxed); }

 protected:
  // Held at 1 until AfterConstruction.
  std::atomic<Integer> fRefCount{1};
};

// Answers interface queries for a fixed list of interfaces implemented by
// `self`; on success stores the interface pointer and adds a reference.
template <class... Intfs, class Self>
bool QueryInterfaceTable(Self* self, const TGUID& iid, void** obj) noexcept {
  const bool found =
      ((Intfs::IID == iid ? (*obj = static_cast<Intfs*>(self), true) : false) || ...);
  if (found) self->_AddRef();
  return found;
}

// Supports(object, IID): does the object answer for the interface?
bool Supports(IInterface* obj, const TGUID& iid);
bool Supports(TObject* obj, const TGUID& iid);

// Supports(object, out): the interface, counted into `out`, or false.
template <class I>
bool Supports(IInterface* obj, IPtr<I>& out) {
  out = nullptr;
  void* p = nullptr;
  if (!obj || obj->QueryInterface(I::IID, &p) != S_OK) return false;
  out.Attach(static_cast<I*>(p));
  return true;
}
template <class I, class J>
bool Supports(const IPtr<J>& obj, IPtr<I>& out) {
  return Supports<I>(static_cast<IInterface*>(obj.get()), out);
}
template <class I>
bool Supports(TObject* obj, IPtr<I>& out) {
  return Supports<I>(dynamic_cast<IInterface*>(obj), out);
}

[[noreturn]] void ThrowIntfCastError();

// The platform's `as` for interfaces: the interface, or EIntfCastError.
template <class I, class Src>
IPtr<I> IntfCast(Src* obj) {
  IPtr<I> out;
  if (!Supports<I>(static_cast<IInterface*>(obj), out)) ThrowIntfCastError();
  return out;
}
template <class I, class J>
IPtr<I> IntfCast(const IPtr<J>& obj) {
  return IntfCast<I>(obj.get());
}

}  // namespace rtl

// Declares the QueryInterface of an implementing class: the listed interfaces
// first, then whatever `Base` answers. Use a type alias for a template base.
#define ZT_INTERFACE_TABLE(Base, ...)                                                 \
  ::rtl::HResult QueryInterface(const ::rtl::TGUID& iid, void** obj) noexcept override { \
    if (::rtl::QueryInterfaceTable<__VA_ARGS__>(this, iid, obj)) return ::rtl::S_OK;    \
    return Base::QueryInterface(iid, obj);                                               \
  }
