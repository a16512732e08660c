// Non-generic helpers of the collection classes.
#include "zt/zrl/uGenericsCollections.h"

#include <exception>

#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlFormat.h"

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

// ---------------------------------------------------------------------------
// Thread-safe containers

void TZtThreadContainer::EnterLock() {
  fLock.Enter();
  if (fLockDepth++ == 0) fOwner.store(std::this_thread::get_id(), std::memory_order_relaxed);
}

void TZtThreadContainer::LeaveLock() {
  // Only the holder may read the depth: test the owner first.
  ZT_ASSERT_MSG(fOwner.load(std::memory_order_relaxed) == std::this_thread::get_id() && fLockDepth > 0,
                u"UnlockList without LockList on this thread");
  if (--fLockDepth == 0) fOwner.store(std::thread::id(), std::memory_order_relaxed);
  fLock.Leave();
}

void TZtThreadContainer::RaiseDuplicate() const {
  throw EZRLGenericsCollectionsException(
      Format(SZtDuplicateItem, {ContainerText(), ElementTypeText()}));
}

void TZtThreadContainer::RaiseLocked() const {
  throw EZRLGenericsCollectionsException(
      Format(SZtFreeLockedList, {ContainerText(), ElementTypeText()}));
}

Integer TZtThreadContainer::_Release() {
  const Integer n = fRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (n != 0) return n;
  // The last reference: tear down only with the lock free. A lock this
  // thread already holds (between LockList and UnlockList) counts as held.
  const bool entered = fLock.TryEnter();
  if (!entered || fLockDepth > 0) {
    if (entered) fLock.Leave();
    fRefCount.fetch_add(1, std::memory_order_relaxed);
    RaiseLocked();
  }
  std::exception_ptr failure;
  try {
    ReleaseContents();
  } catch (...) {
    failure = std::current_exception();  // the container goes all the same
  }
  fLock.Leave();
  BeforeDestruction();
  delete this;
  if (failure) std::rethrow_exception(failure);
  return 0;
}

}  // namespace zt
