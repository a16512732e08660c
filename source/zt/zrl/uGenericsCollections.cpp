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
  if (--fLockDepth == 0) {
    fOwner.store(std::thread::id(), std::memory_order_relaxed);
    // The last reference went while this thread held the lock: free now,
    // unless a reference was taken again meanwhile.
    if (fFreePending) {
      fFreePending = false;
      if (fRefCount.load(std::memory_order_acquire) == 0) {
        TearDown();
        return;
      }
    }
  }
  fLock.Leave();
}

void TZtThreadContainer::RaiseDuplicate() const {
  throw EZRLGenericsCollectionsException(
      Format(SZtDuplicateItem, {ContainerText(), ElementTypeText()}));
}

Integer TZtThreadContainer::_Release() {
  const Integer n = fRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (n != 0) return n;
  // The last reference: tear down only with the lock free. Waits while
  // another thread holds it; a lock this thread holds itself (between
  // LockList and UnlockList) puts the free off to its last UnlockList.
  fLock.Enter();
  if (fLockDepth > 0) {
    fFreePending = true;
    fLock.Leave();
    return 0;
  }
  TearDown();
  return 0;
}

void TZtThreadContainer::TearDown() {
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
}

}  // namespace zt
