// Advice to the kernel about how big blocks of memory will be used.
#pragma once

#include <cstddef>

namespace rtl {

// The size of one large page on x86-64.
inline constexpr size_t kLargePageSize = size_t(2) << 20;

// Asks for large pages behind the whole pages of [start, start + size) when
// the block is at least `minimum` bytes: a block of hundreds of megabytes
// that is about to be filled otherwise faults in one small page at a time.
// Only advice: nothing happens where it is not supported, and failures are
// ignored.
void AdviseLargePages(void* start, size_t size, size_t minimum);

}  // namespace rtl
