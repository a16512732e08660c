// The managed cache's forgetting rule.
#include "zt/zrl/iManagedCache.h"

namespace zt {

// Copies and tests two independent limits, age and count; a value equal to its limit does not
// exceed it.
void TZtManagedCacheForgetWhen::Assign(const TZtManagedCacheForgetWhen* value) {
  if (!value) return;
  fAgeGreater = value->fAgeGreater;
  fMaxItems = value->fMaxItems;
}

bool TZtManagedCacheForgetWhen::IsOutdated(UInt64 age) const {
  // Without the sign test, a limit of 0 would outdate each age above 0.
  return fAgeGreater > 0 && age > UInt64(fAgeGreater);
}

bool TZtManagedCacheForgetWhen::IsOverloaded(Integer count) const {
  return fMaxItems >= 0 && count > fMaxItems;
}

}  // namespace zt
