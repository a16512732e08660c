#include "platform/rtl/RtlPages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace rtl {

void AdviseLargePages(void* start, size_t size, size_t minimum) {
#ifdef MADV_HUGEPAGE
  if (start == nullptr || size < minimum) return;
  const uintptr_t page = uintptr_t(::sysconf(_SC_PAGESIZE));
  const uintptr_t from = (uintptr_t(start) + page - 1) & ~(page - 1);
  const uintptr_t to = (uintptr_t(start) + size) & ~(page - 1);
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
  (void)start;
  (void)size;
  (void)minimum;
#endif
}

}  // namespace rtl
