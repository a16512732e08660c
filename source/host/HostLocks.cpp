/*
 * Keeps one table of named locks for all clients and puts a service object in front of it for each
 * client. The service adds its client number and a description of user, machine and process,
 * records the call when the host is recording, and leaves the decision to the table. Every table
 * method holds the one mutex for its whole run, so a check and the change that follows it are a
 * single step. Ownership is decided by the client number alone; the description only informs
 * whoever asks.
 */
#include "host/HostLocks.h"

#include <atomic>

#include "host/HostStandIn.h"
#include "zt/zrl/iGenericsCollectionsFactory.h"
#include "zt/zrl/iZRLGuids.h"
#include "zt/zrl/iZRLSystem.h"

namespace zt::host {

// ---------------------------------------------------------------------------
// The table

bool THostServerLocks::Lock(UInt64 owner, const String& key, Integer timeOut, const TZtLockInfo& holder,
                            TZtParameters* parameters, bool allowOwn, TZtLockInfo& answer) {
  std::lock_guard lk(fLock);
  const auto it = fEntries.find(key);
  if (it == fEntries.end()) {
    TEntry entry;
    entry.Owner = owner;
    entry.Info = holder;
    entry.Info.CreatedAt = Now();
    entry.Info.TimeOut = timeOut;
    // A new GUID for each acquisition. The caller gets it in `answer` and can release exactly this
    // lock with it later.
    entry.Info.GUID = ZRLGuid::CreateNew();
    // Whether a lock is one's own depends on who asks, so the stored copy says false and each
    // answer sets its own value.
    entry.Info.IsOwnLock = false;
    // Made even when the caller passes no parameters, so that IsLocked has an object to assign
    // from.
    entry.Parameters = std::make_unique<TZtParameters>();
    if (parameters) entry.Parameters->Assign(parameters);
    answer = entry.Info;
    answer.IsOwnLock = true;
    fEntries.emplace(key, std::move(entry));
    return true;
  }
  answer = it->second.Info;
  answer.IsOwnLock = it->second.Owner == owner;
  // Asking again changes nothing in the entry: time-out, parameters and GUID stay those of the
  // first call. Nothing is counted either, so after two successful calls one Unlock frees the key.
  return answer.IsOwnLock && allowOwn;
}

void THostServerLocks::Unlock(UInt64 owner, const String& key) {
  std::lock_guard lk(fLock);
  const auto it = fEntries.find(key);
  // A key that is free or held by another client is left alone without any sign to the caller.
  if (it != fEntries.end() && it->second.Owner == owner) fEntries.erase(it);
}

void THostServerLocks::Unlock(const String& key, const TGUID& lockGUID) {
  std::lock_guard lk(fLock);
  const auto it = fEntries.find(key);
  // The owner is not compared here, only the GUID. If the key was released and taken again, an old
  // GUID no longer matches and the new lock stays.
  if (it != fEntries.end() && it->second.Info.GUID == lockGUID) fEntries.erase(it);
}

void THostServerLocks::UnlockAll(UInt64 owner) {
  std::lock_guard lk(fLock);
  // erase returns the following entry; stepping on from an erased iterator would be invalid.
  for (auto it = fEntries.begin(); it != fEntries.end();)
    it = it->second.Owner == owner ? fEntries.erase(it) : std::next(it);
}

bool THostServerLocks::IsAnyLocked(const String& prefix) {
  std::lock_guard lk(fLock);
  // The map is sorted, so keys with the prefix stand together from this position and one look is
  // enough: among "A/9", "B/1" and "B/2", the prefix "B/" lands on "B/1". The caller's own locks
  // count too, and an empty prefix matches as soon as the table holds anything.
  const auto it = fEntries.lower_bound(prefix);
  return it != fEntries.end() && StringView(it->first).substr(0, prefix.size()) == prefix;
}

bool THostServerLocks::IsLocked(UInt64 owner, const String& key, TZtLockInfo* info,
                                TZtParameters* parameters) {
  std::lock_guard lk(fLock);
  const auto it = fEntries.find(key);
  if (it == fEntries.end()) {
    // A free key resets both outputs, so nothing from an earlier call remains in them.
    if (info) info->Init();
    if (parameters) parameters->Clear();
    return false;
  }
  if (info) {
    *info = it->second.Info;
    info->IsOwnLock = it->second.Owner == owner;
  }
  if (parameters) parameters->Assign(it->second.Parameters.get());
  return true;
}

Integer THostServerLocks::Count() {
  std::lock_guard lk(fLock);
  return Integer(fEntries.size());
}

// ---------------------------------------------------------------------------
// The service

namespace {
// Atomic because service objects may be made on several threads. Numbers start at 1, so none
// equals the default Owner of 0.
std::atomic<UInt64> gClients{0};
}  // namespace

THostServerLock::THostServerLock(THost* host) : fHost(host), fClient(++gClients) {
  fHolder.UserName = ZRLSystem::GetUserName();
  fHolder.MachineName = ZRLSystem::GetMachineName();
  fHolder.VeltoLoginUserName = host->Options().LoginUserName;
  fHolder.ClientPID = ZRLSystem::GetCurrentProcessId();
}

void THostServerLock::Record(StringView call) {
  if (fHost->Recording()) fHost->Record(u"ServerLock." + String(call));
}

bool THostServerLock::Lock(const String& key, Integer timeOut) {
  Record(u"Lock " + key);
  TZtLockInfo answer;
  return fHost->ServerLocks().Lock(fClient, key, timeOut, fHolder, nullptr, true, answer);
}

bool THostServerLock::Lock(const String& key, Integer timeOut, TZtLockInfo& lockInfo, bool flag) {
  Record(u"Lock " + key);
  return fHost->ServerLocks().Lock(fClient, key, timeOut, fHolder, nullptr, flag, lockInfo);
}

bool THostServerLock::Lock(const String& key, Integer timeOut, TZtLockInfo& lockInfo, TZtParameters* parameters,
                           bool flag) {
  Record(u"Lock " + key);
  return fHost->ServerLocks().Lock(fClient, key, timeOut, fHolder, parameters, flag, lockInfo);
}

// Each key is taken on its own, and a refused key does not undo the others. The caller has to
// compare the answer with what it asked for. Keys this client already held are in the answer as
// well.
IPtr<IZtHashSet<String>> THostServerLock::Lock(IZtHashSet<String>* keys, Integer timeOut) {
  Record(u"Lock set");
  IPtr<IZtHashSet<String>> obtained = CFxHashSetFactory<String>::New(0);
  if (!keys) return obtained;
  for (const String& key : keys->ToArray()) {
    TZtLockInfo answer;
    if (fHost->ServerLocks().Lock(fClient, key, timeOut, fHolder, nullptr, true, answer)) obtained->Add(key);
  }
  return obtained;
}

void THostServerLock::Unlock(const String& key) {
  Record(u"Unlock " + key);
  fHost->ServerLocks().Unlock(fClient, key);
}

void THostServerLock::Unlock(const String& key, const TGUID& lockInfoGUID) {
  Record(u"Unlock " + key);
  fHost->ServerLocks().Unlock(key, lockInfoGUID);
}

void THostServerLock::Unlock(IZtHashSet<String>* keys) {
  Record(u"Unlock set");
  if (!keys) return;
  for (const String& key : keys->ToArray()) fHost->ServerLocks().Unlock(fClient, key);
}

bool THostServerLock::IsAnyLocked(const String& keyPrefix) {
  Record(u"IsAnyLocked " + keyPrefix);
  return fHost->ServerLocks().IsAnyLocked(keyPrefix);
}

bool THostServerLock::IsLocked(const String& key) {
  Record(u"IsLocked " + key);
  // True for a lock of any client, this one included; the overload with `lockInfo` tells whose it
  // is.
  return fHost->ServerLocks().IsLocked(fClient, key, nullptr, nullptr);
}

bool THostServerLock::IsLocked(const String& key, TZtLockInfo& lockInfo, TZtParameters* parameters) {
  Record(u"IsLocked " + key);
  return fHost->ServerLocks().IsLocked(fClient, key, &lockInfo, parameters);
}

void THostServerLock::UnlockAll() {
  Record(u"UnlockAll");
  fHost->ServerLocks().UnlockAll(fClient);
}

}  // namespace zt::host
