// The framework's 32-bit cyclic redundancy check, the identity of profiled
// methods and the hash of hashed string keys (over the UTF-16 bytes of the
// text, value 0).
//
// It is not the reflected CRC-32 of zip and PNG files: polynomial
// 0x04C11DB7 worked most significant bit first, the register preset to
// 0xFFFFFFFF, each byte shifted in at the low end of the register, then the
// four bytes of `value` (most significant first), no final inversion. That
// equals the plain non-reflected CRC with the initial register 0xC704DD7B
// and `value` XORed into the result: "123456789" gives 0x373C5870, the
// empty buffer 0xC704DD7B.
#pragma once

#include <array>

#include "platform/rtl/RtlTypes.h"

namespace zt {

using TZtCrc32Table = std::array<Cardinal, 256>;

// Entry i: the remainder of i * x^32 divided by the polynomial.
extern const TZtCrc32Table ZtCrc32Table;
inline constexpr Cardinal ZtCrc32Start = 0xFFFFFFFFu;

Cardinal ZtCrc32Buffer(const void* buffer, Integer length, Cardinal value);
// The same with a caller's table. A negative length counts as 0.
Cardinal ZtCrc32WithTable(const TZtCrc32Table& table, const void* buffer, Integer length,
                          Cardinal value);

}  // namespace zt
