// Small value types in a functional style for the framework's newer code:
// procedure and function references, the empty result `TVoid`, the
// optional value `TMaybe`, the immutable vector `TVec`, the pair `TPair`,
// the lazily computed value `TThunk`, and the static helpers `Maybe`,
// `Pair`, `Thunk`, `Vec` and `Func`.
//
// Procedure and function references are counted: copies share one callable
// and whatever state it captured, as the platform's method references do.
// Calling an empty reference raises EArgumentNilException.
//
// `Func::Debounce` wraps a procedure so that calls closer together than an
// interval are dropped (not delayed): a call is dropped when fewer than the
// interval's milliseconds have passed on the 32-bit tick count since the
// reference was made or since the end of the last performed call; a tick
// count that wrapped around lets the call through. A debounced reference has
// no lock and belongs to one thread.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlTypes.h"

namespace zt {

[[noreturn]] void ZtRaiseEmptyReference();
[[noreturn]] void ZtRaiseVecIndex();

// ---------------------------------------------------------------------------
// Procedure and function references

// A procedure of the argument types A (none for `TProcRef<>`).
template <class... A>
class TProcRef {
 public:
  TProcRef() = default;
  TProcRef(std::nullptr_t) {}
  template <class F, class = std::enable_if_t<std::is_invocable_v<F&, A...> &&
                                              !std::is_same_v<std::decay_t<F>, TProcRef>>>
  TProcRef(F f) : fFunc(std::make_shared<std::function<void(A...)>>(std::move(f))) {}

  void Invoke(A... args) const {
    if (!fFunc) ZtRaiseEmptyReference();
    (*fFunc)(std::forward<A>(args)...);
  }
  void operator()(A... args) const { Invoke(std::forward<A>(args)...); }
  explicit operator bool() const { return fFunc != nullptr; }

 private:
  std::shared_ptr<std::function<void(A...)>> fFunc;
};

// A function: `TFuncRef<R>` without argument, `TFuncRef<A, R>` with one.
template <class... Ts>
class TFuncRef;

template <class R>
class TFuncRef<R> {
 public:
  TFuncRef() = default;
  TFuncRef(std::nullptr_t) {}
  template <class F, class = std::enable_if_t<std::is_invocable_r_v<R, F&> &&
                                              !std::is_same_v<std::decay_t<F>, TFuncRef>>>
  TFuncRef(F f) : fFunc(std::make_shared<std::function<R()>>(std::move(f))) {}

  R Invoke() const {
    if (!fFunc) ZtRaiseEmptyReference();
    return (*fFunc)();
  }
  R operator()() const { return Invoke(); }
  explicit operator bool() const { return fFunc != nullptr; }

 private:
  std::shared_ptr<std::function<R()>> fFunc;
};

template <class A, class R>
class TFuncRef<A, R> {
 public:
  TFuncRef() = default;
  TFuncRef(std::nullptr_t) {}
  template <class F, class = std::enable_if_t<std::is_invocable_r_v<R, F&, const A&> &&
                                              !std::is_same_v<std::decay_t<F>, TFuncRef>>>
  TFuncRef(F f) : fFunc(std::make_shared<std::function<R(const A&)>>(std::move(f))) {}

  R Invoke(const A& arg) const {
    if (!fFunc) ZtRaiseEmptyReference();
    return (*fFunc)(arg);
  }
  R operator()(const A& arg) const { return Invoke(arg); }
  explicit operator bool() const { return fFunc != nullptr; }

 private:
  std::shared_ptr<std::function<R(const A&)>> fFunc;
};

// ---------------------------------------------------------------------------
// The empty value

struct TVoid {
  friend constexpr bool operator==(TVoid, TVoid) { return true; }
  friend constexpr bool operator<(TVoid, TVoid) { return false; }
  friend constexpr bool operator>(TVoid, TVoid) { return false; }
};

// ---------------------------------------------------------------------------
// The optional value

template <class T>
struct TMaybe {
  bool fIsJust = false;
  T fValue{};

  TMaybe() = default;
  // Holds `value` unless `isNothing`; the value is stored in both cases.
  TMaybe(bool isNothing, T value) : fIsJust(!isNothing), fValue(std::move(value)) {}
  static TMaybe Create(bool isNothing, T value) { return TMaybe(isNothing, std::move(value)); }

  bool GetIsNothing() const { return !fIsJust; }
  bool GetIsJust() const { return fIsJust; }
  // The stored value (T's empty value for nothing made by Maybe::Nothing).
  const T& GetValue() const { return fValue; }
};

struct Maybe {
  Maybe() = delete;
  template <class T>
  static TMaybe<std::decay_t<T>> Just(T&& value) {
    return TMaybe<std::decay_t<T>>(false, std::forward<T>(value));
  }
  template <class T>
  static TMaybe<T> Nothing() {
    return TMaybe<T>(true, T{});
  }
};

// ---------------------------------------------------------------------------
// The pair

template <class A, class B>
struct TPair {
  A fFirst{};
  B fSecond{};

  TPair() = default;
  TPair(A first, B second) : fFirst(std::move(first)), fSecond(std::move(second)) {}
  static TPair Create(A first, B second) { return TPair(std::move(first), std::move(second)); }

  friend bool operator==(const TPair&, const TPair&) = default;
};

struct Pair {
  Pair() = delete;
  template <class A, class B>
  static TPair<std::decay_t<A>, std::decay_t<B>> Create(A&& first, B&& second) {
    return {std::forward<A>(first), std::forward<B>(second)};
  }
};

// ---------------------------------------------------------------------------
// The immutable vector

template <class T>
class TVec {
 public:
  using TItems = std::shared_ptr<const std::vector<T>>;

  TVec() = default;
  // Shares the given array (it is never changed through the vector).
  explicit TVec(TItems items) : fItems(std::move(items)) {}
  static TVec Create(TItems items) { return TVec(std::move(items)); }
  // Copies the items into a new array.
  static TVec FromArray(std::span<const T> items) {
    return TVec(std::make_shared<const std::vector<T>>(items.begin(), items.end()));
  }
  static TVec FromArray(std::initializer_list<T> items) {
    return TVec(std::make_shared<const std::vector<T>>(items));
  }
  static TVec FromArray(std::vector<T> items) {
    return TVec(std::make_shared<const std::vector<T>>(std::move(items)));
  }

  Integer GetCount() const { return fItems ? Integer(fItems->size()) : 0; }
  // An index outside 0..Count-1 raises ERangeError "Range check error".
  T GetItem(Integer index) const {
    if (index < 0 || index >= GetCount()) ZtRaiseVecIndex();
    return (*fItems)[size_t(index)];
  }
  T operator[](Integer index) const { return GetItem(index); }

  // Starts before the first item; MoveNext advances while an item remains
  // and otherwise stays.
  class TEnumerator {
   public:
    explicit TEnumerator(TItems items) : fItems(std::move(items)) {}
    bool MoveNext() {
      const Integer count = fItems ? Integer(fItems->size()) : 0;
      if (fIndex + 1 < count) {
        ++fIndex;
        return true;
      }
      return false;
    }
    T GetCurrent() const { return (*fItems)[size_t(fIndex)]; }
    T Current() const { return GetCurrent(); }

   private:
    TItems fItems;
    Integer fIndex = -1;
  };
  std::unique_ptr<TEnumerator> GetEnumerator() const { return std::make_unique<TEnumerator>(fItems); }

  // Range-for over the items.
  auto begin() const { return Items().begin(); }
  auto end() const { return Items().end(); }

 private:
  const std::vector<T>& Items() const {
    static const std::vector<T> empty;
    return fItems ? *fItems : empty;
  }

  TItems fItems;
};

struct Vec {
  Vec() = delete;
  template <class T>
  static TVec<T> FromArray(std::initializer_list<T> items) {
    return TVec<T>::FromArray(items);
  }
  // True when `pred` holds for every item (True for none); stops at the
  // first item for which it does not.
  template <class T, class P>
  static bool AllOf(const TVec<T>& vec, P pred) {
    for (const T& item : vec)
      if (!pred(item)) return false;
    return true;
  }
  // True when `pred` holds for some item (False for none); stops at the
  // first item for which it does.
  template <class T, class P>
  static bool AnyOf(const TVec<T>& vec, P pred) {
    for (const T& item : vec)
      if (pred(item)) return true;
    return false;
  }
  static bool All(const TVec<bool>& vec) { return AllOf(vec, [](bool b) { return b; }); }
  static bool Any(const TVec<bool>& vec) { return AnyOf(vec, [](bool b) { return b; }); }
};

// ---------------------------------------------------------------------------
// The lazily computed value

template <class T>
struct TThunk {
  TFuncRef<T> fFunc;
  TMaybe<T> fValue;

  TThunk() = default;
  explicit TThunk(TFuncRef<T> func) : fFunc(std::move(func)) {}

  // Computes the value on the first call and keeps it (a failing function
  // leaves it to be computed again).
  const T& GetValue() {
    if (fValue.GetIsNothing()) fValue = TMaybe<T>(false, fFunc.Invoke());
    return fValue.fValue;
  }
  bool GetIsEvaluated() const { return fValue.GetIsJust(); }
};

struct Thunk {
  Thunk() = delete;
  template <class T>
  static TThunk<T> Make(TFuncRef<T> func) {
    return TThunk<T>(std::move(func));
  }
};

// ---------------------------------------------------------------------------
// Function helpers

// A 32-bit millisecond tick source (for Debounce).
using TZtTickSource32 = std::function<Cardinal()>;

struct Func {
  Func() = delete;
  // `proc` wrapped so that calls within `interval` ms of the creation or of
  // the end of the last performed call are dropped (see the top). The ticks
  // are CFxPerformance::GetTickCount, or `ticks` when given.
  static TProcRef<> Debounce(TProcRef<> proc, Integer interval, TZtTickSource32 ticks = nullptr);
};

}  // namespace zt
