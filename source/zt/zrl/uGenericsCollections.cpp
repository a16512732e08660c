// Non-generic helpers of the collection classes.
#include "zt/zrl/uGenericsCollections.h"

#include "platform/rtl/RtlConsts.h"

namespace zt {

void ZtRaiseArgumentOutOfRange() {
  throw EArgumentOutOfRangeException(String(SArgumentOutOfRange));
}

void ZtRaiseListOutOfMemory() { throw EOutOfMemory(String(SOutOfMemory)); }

Integer ZtListGrowCapacity(Integer capacity, Int64 needed) {
  Int64 c = capacity;
  while (c < needed) {
    if (c < 65) {
      c += (c < 9) ? 4 : 16;
    } else {
      c = c * 3 / 2;
    }
    if (c > std::numeric_limits<Integer>::max()) ZtRaiseListOutOfMemory();
  }
  return Integer(c);
}

}  // namespace zt
