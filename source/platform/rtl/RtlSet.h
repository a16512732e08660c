// The platform's small sets: a set of the values of one enumeration (or of
// a small integer range), kept as a bit mask (element n is bit n), so that a
// set converts to and from the integer that published set properties carry.
// The mask is 64 bits unless a narrower unsigned type is given, as records
// and streams that store a set in 1, 2 or 4 bytes need (`TBits`).
//
// A value beyond the mask's width cannot be held: `Include` and `Exclude`
// ignore it and `Contains` answers false.
#pragma once

#include <initializer_list>
#include <type_traits>

#include "platform/rtl/RtlTypes.h"

namespace rtl {

template <class E, class TBits = UInt64>
class TSet {
  static_assert(std::is_enum_v<E> || std::is_integral_v<E>,
                "a set holds the values of an enumeration or an integer range");
  static_assert(std::is_unsigned_v<TBits>, "the mask is an unsigned integer");

 public:
  static constexpr unsigned kWidth = sizeof(TBits) * 8;

  constexpr TSet() noexcept = default;
  constexpr TSet(std::initializer_list<E> values) noexcept {
    for (E v : values) Include(v);
  }
  // The set whose element n is bit n of `bits`.
  static constexpr TSet FromBits(TBits bits) noexcept {
    TSet s;
    s.fBits = bits;
    return s;
  }

  constexpr TBits Bits() const noexcept { return fBits; }
  constexpr bool Contains(E v) const noexcept { return (fBits & Bit(v)) != 0; }
  constexpr bool Empty() const noexcept { return fBits == 0; }
  constexpr void Include(E v) noexcept { fBits = TBits(fBits | Bit(v)); }
  constexpr void Exclude(E v) noexcept { fBits = TBits(fBits & ~Bit(v)); }
  // Every element of `other` is in this set (the empty set always is).
  constexpr bool ContainsAll(TSet other) const noexcept {
    return (fBits & other.fBits) == other.fBits;
  }

  // Union, difference and intersection.
  friend constexpr TSet operator+(TSet a, TSet b) noexcept { return FromBits(TBits(a.fBits | b.fBits)); }
  friend constexpr TSet operator-(TSet a, TSet b) noexcept { return FromBits(TBits(a.fBits & ~b.fBits)); }
  friend constexpr TSet operator*(TSet a, TSet b) noexcept { return FromBits(TBits(a.fBits & b.fBits)); }
  friend constexpr bool operator==(TSet a, TSet b) noexcept { return a.fBits == b.fBits; }

 private:
  // 0 for a value beyond the width.
  static constexpr TBits Bit(E v) noexcept {
    const auto n = static_cast<unsigned>(v);
    return n < kWidth ? TBits(TBits(1) << n) : TBits(0);
  }
  TBits fBits = 0;
};

}  // namespace rtl
