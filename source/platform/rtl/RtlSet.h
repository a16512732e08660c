// The platform's small sets: a set of the values of one enumeration whose
// ordinals lie in 0..63, kept as a bit mask (element n is bit n), so that a
// set converts to and from the integer that published set properties carry.
#pragma once

#include <initializer_list>
#include <type_traits>

#include "platform/rtl/RtlTypes.h"

namespace rtl {

template <class E>
class TSet {
  static_assert(std::is_enum_v<E>, "a set holds the values of an enumeration");

 public:
  constexpr TSet() noexcept = default;
  constexpr TSet(std::initializer_list<E> values) noexcept {
    for (E v : values) fBits |= Bit(v);
  }
  // The set whose element n is bit n of `bits`.
  static constexpr TSet FromBits(UInt64 bits) noexcept {
    TSet s;
    s.fBits = bits;
    return s;
  }

  constexpr UInt64 Bits() const noexcept { return fBits; }
  constexpr bool Contains(E v) const noexcept { return (fBits & Bit(v)) != 0; }
  constexpr bool Empty() const noexcept { return fBits == 0; }
  constexpr void Include(E v) noexcept { fBits |= Bit(v); }
  constexpr void Exclude(E v) noexcept { fBits &= ~Bit(v); }

  // Union, difference and intersection.
  friend constexpr TSet operator+(TSet a, TSet b) noexcept { return FromBits(a.fBits | b.fBits); }
  friend constexpr TSet operator-(TSet a, TSet b) noexcept { return FromBits(a.fBits & ~b.fBits); }
  friend constexpr TSet operator*(TSet a, TSet b) noexcept { return FromBits(a.fBits & b.fBits); }
  friend constexpr bool operator==(TSet a, TSet b) noexcept { return a.fBits == b.fBits; }

 private:
  static constexpr UInt64 Bit(E v) noexcept { return UInt64(1) << static_cast<unsigned>(v); }
  UInt64 fBits = 0;
};

}  // namespace rtl
