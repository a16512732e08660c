// Bob Jenkins' lookup3 hash (`hashlittle`), the platform's byte hash that
// framework objects chain to fingerprint their content: each call hashes
// its bytes with the result so far as the initial value.
//
// The bytes are read one by one (the little-endian form), so the result does
// not depend on alignment or on the machine.
#pragma once

#include <cstddef>

#include "platform/rtl/RtlTypes.h"

namespace rtl {

// hashlittle(key, length, initval).
Cardinal HashLittle(const void* key, size_t length, Cardinal initval);

// The platform's signed form of the same hash.
inline Integer BobJenkinsHash(const void* data, Integer length, Integer initData) {
  return Integer(HashLittle(data, length > 0 ? size_t(length) : 0, Cardinal(initData)));
}

}  // namespace rtl
