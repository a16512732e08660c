/*
 * Copies a lock's description and parameters into one object.
 */
#include "base/lib/Core/iServerLocks.h"

namespace zt {

TZtServerLockParameters::TZtServerLockParameters(const TZtLockInfo& lockInfo, TZtParameters* parameters)
    : fLockInfo(lockInfo), fParameters(std::make_unique<TZtParameters>()) {
  // For nil the set stays empty, so GetParameters still answers an object.
  if (parameters) fParameters->Assign(parameters);
}

}  // namespace zt
