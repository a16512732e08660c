// Events as bound methods: an object plus one of its methods, callable like a
// function. Two events are equal when both the object and the method are.
//
//   TNotifyEvent e = MethodOf<&TForm::ButtonClick>(form);
//   if (e) e(sender);
#pragma once

#include <utility>

#include "platform/rtl/RtlObject.h"

namespace rtl {

template <class Sig>
class TMethod;

template <class R, class... A>
class TMethod<R(A...)> {
 public:
  using Thunk = R (*)(void*, A...);

  TMethod() noexcept = default;
  TMethod(std::nullptr_t) noexcept {}
  TMethod(void* data, Thunk code) noexcept : fData(data), fCode(code) {}

  explicit operator bool() const noexcept { return fCode != nullptr; }
  R operator()(A... args) const { return fCode(fData, std::forward<A>(args)...); }

  void* Data() const noexcept { return fData; }
  Thunk Code() const noexcept { return fCode; }

  friend bool operator==(const TMethod& a, const TMethod& b) noexcept {
    return a.fData == b.fData && a.fCode == b.fCode;
  }

 private:
  void* fData = nullptr;
  Thunk fCode = nullptr;
};

namespace detail {
template <auto M, class Ptr>
struct MethodThunk;
template <auto M, class C, class R, class... A>
struct MethodThunk<M, R (C::*)(A...)> {
  using Class = C;
  using Event = TMethod<R(A...)>;
  static R Call(void* self, A... a) { return (static_cast<C*>(self)->*M)(std::forward<A>(a)...); }
};
template <auto M, class C, class R, class... A>
struct MethodThunk<M, R (C::*)(A...) const> {
  using Class = const C;
  using Event = TMethod<R(A...)>;
  static R Call(void* self, A... a) {
    return (static_cast<const C*>(self)->*M)(std::forward<A>(a)...);
  }
};
}  // namespace detail

// Binds method M to obj. Each method has its own thunk, so the thunk address
// identifies the method.
template <auto M, class C>
auto MethodOf(C* obj) {
  using T = detail::MethodThunk<M, decltype(M)>;
  typename T::Class* self = obj;  // adjust to the class that declares M
  return typename T::Event(const_cast<void*>(static_cast<const void*>(self)), &T::Call);
}

using TNotifyEvent = TMethod<void(TObject*)>;

}  // namespace rtl
