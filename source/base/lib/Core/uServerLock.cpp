/*
 * Turns each call on a caller's key into one call on the lock service obtained from the object
 * factory, adding two packed ids in front of the key and the timeout fixed at construction. Single
 * keys get the prefix through FullKey and sets through FullKeys, and the answer to a set request
 * has it cut off again. On top of this a static helper runs a procedure under a lock made of
 * computer name and file name, polling for it up to a process-wide limit kept in an atomic.
 */
#include "base/lib/Core/uServerLock.h"

#include <atomic>

#include "base/lib/Core/Backend.Types.h"
#include "platform/rtl/RtlFormat.h"
#include "zt/zrl/iGenericsCollectionsFactory.h"
#include "zt/zrl/iZALJclUtils.h"
#include "zt/zrl/iZRLGuids.h"
#include "zt/zrl/iZRLSystem.h"

namespace zt {

namespace {

constexpr TGUID kLocalFileLockId = TGUID::Parse("{C8D83020-198C-413A-99D0-B804D5A84202}");
// Must equal the length of the two packed ids that FullKey puts in front; the set form of Acquire
// cuts this many characters off.
constexpr Integer kPrefixLength = 52;
constexpr Integer kRetryStep = 10;

std::atomic<Integer> gLocalFileLockWait{60000};

}  // namespace

Integer ZtLocalFileLockWait() { return gLocalFileLockWait; }

void ZtSetLocalFileLockWait(Integer milliseconds) { gLocalFileLockWait = milliseconds; }

TZtServerLock::TZtServerLock(const TGUID& lockId, const TGUID& connectionId, Integer timeOut)
    : fTimeOut(timeOut) {
  const IPtr<IZtObjectFactoryACe> factory = IntfCast<IZtObjectFactoryACe>(ZtTopContext());
  fLocks = IntfCast<IZtComServerLock>(factory->CreateObject(CLSID_ZtServerLock));
  fLockID = ZRLGuid::Pack(lockId);
  fConnectionID = ZRLGuid::Pack(connectionId);
}

bool TZtServerLock::Acquire(const String& key) { return fLocks->Lock(FullKey(key), fTimeOut); }

bool TZtServerLock::Acquire(const String& key, TZtLockInfo& lockInfo) {
  return fLocks->Lock(FullKey(key), fTimeOut, lockInfo, true);
}

bool TZtServerLock::AcquireWA(const String& key, TZtLockInfo& lockInfo) {
  return fLocks->Lock(FullKey(key), fTimeOut, lockInfo, false);
}

bool TZtServerLock::Acquire(const String& key, TZtLockInfo& lockInfo, TZtParameters* parameters) {
  return fLocks->Lock(FullKey(key), fTimeOut, lockInfo, parameters, true);
}

// A null set gives an empty one, so the service is handed a real set in either case.
IPtr<IZtHashSet<String>> TZtServerLock::FullKeys(IZtHashSet<String>* keys) const {
  IPtr<IZtHashSet<String>> full = CFxHashSetFactory<String>::New(0);
  if (keys) keys->Each([&](const String& key) { full->Add(FullKey(key)); });
  return full;
}

IPtr<IZtHashSet<String>> TZtServerLock::Acquire(IZtHashSet<String>* keys) {
  const IPtr<IZtHashSet<String>> answer = fLocks->Lock(FullKeys(keys).get(), fTimeOut);
  IPtr<IZtHashSet<String>> result = CFxHashSetFactory<String>::New(0);
  if (answer)
    answer->Each([&](const String& key) { result->Add(key.size() > size_t(kPrefixLength) ? key.substr(kPrefixLength) : String()); });
  return result;
}

void TZtServerLock::Release(const String& key) { fLocks->Unlock(FullKey(key)); }

void TZtServerLock::Release(const String& key, const TGUID& lockInfoGUID) {
  fLocks->Unlock(FullKey(key), lockInfoGUID);
}

void TZtServerLock::Release(IZtHashSet<String>* keys) { fLocks->Unlock(FullKeys(keys).get()); }

bool TZtServerLock::IsAcquired(const String& key) { return fLocks->IsLocked(FullKey(key)); }

bool TZtServerLock::IsAcquired(const String& key, TZtLockInfo& lockInfo, TZtParameters* parameters) {
  return fLocks->IsLocked(FullKey(key), lockInfo, parameters);
}

bool TZtServerLock::IsAnyAcquired(const String& keyPrefix) { return fLocks->IsAnyLocked(FullKey(keyPrefix)); }

void TZtServerLock::ReleaseAll() { fLocks->UnlockAll(); }

void TZtServerLock::ClientAccessToLocalFile(const String& fileName, const TProcRef<>& proc) {
  // The empty connection id gives all processes the same prefix, so they compete for one key; the
  // computer name in the key keeps equal paths on different computers apart.
  TZtServerLock lock(kLocalFileLockId, TGUID(), -1);
  const String key = ZALJclUtils::GetLocalComputerName() + u" " + fileName;
  const Integer wait = ZtLocalFileLockWait();
  // 60000 ms gives 6000 tries with 5999 sleeps between them, 25 ms gives 2 tries, and 10 ms or
  // less, zero and negative values included, gives a single try without sleeping.
  const Integer tries = wait > kRetryStep ? wait / kRetryStep : 1;
  bool acquired = lock.Acquire(key);
  for (Integer i = 1; !acquired && i < tries; ++i) {
    ZRLSystem::Sleep(kRetryStep);
    acquired = lock.Acquire(key);
  }
  if (!acquired) throw EZtServerLockTimeout(Format(SZtLocalFileLockTimeout, {fileName, wait}));
  try {
    proc();
  } catch (...) {
    lock.Release(key);
    throw;
  }
  lock.Release(key);
}

}  // namespace zt
