// The server-lock service of the host stand-in (`IZtComServerLock`): named
// locks that the host keeps for every client. Each service object the
// factory makes is one client: a key it holds is refused to every other
// one until it lets it go.
//
// The stand-in's choices: keys compare exactly; the time-out is kept in the
// lock information (the stand-in's locks do not expire); a client asking
// again for a key it holds gets True from `Lock (key, timeout)` and from the
// lock-information overloads when their Boolean is True (with IsOwnLock
// set), False when it is False; the information answered is that of the
// lock taken or of the lock found. The set form answers the keys it
// obtained. `Unlock` lets go of a key only for the client that holds it (or
// for the acquisition with that GUID), `UnlockAll` of all the client's keys.
// Locks outlive the service object that took them.
#pragma once

#include <map>
#include <memory>
#include <mutex>

#include "base/lib/Core/iServerLocks.h"

namespace zt::host {

class THost;

// The host's lock table.
class THostServerLocks {
 public:
  struct TEntry {
    UInt64 Owner = 0;
    TZtLockInfo Info;
    std::unique_ptr<TZtParameters> Parameters;
  };

  // True when `owner` holds `key` afterwards (see the top for `allowOwn`).
  bool Lock(UInt64 owner, const String& key, Integer timeOut, const TZtLockInfo& holder,
            TZtParameters* parameters, bool allowOwn, TZtLockInfo& answer);
  void Unlock(UInt64 owner, const String& key);
  void Unlock(const String& key, const TGUID& lockGUID);
  void UnlockAll(UInt64 owner);
  bool IsAnyLocked(const String& prefix);
  bool IsLocked(UInt64 owner, const String& key, TZtLockInfo* info, TZtParameters* parameters);
  Integer Count();

 private:
  std::mutex fLock;
  std::map<String, TEntry> fEntries;
};

class THostServerLock : public TInterfacedObject, public virtual IZtComServerLock {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtComServerLock)
  explicit THostServerLock(THost* host);

  bool Lock(const String& key, Integer timeOut) override;
  bool Lock(const String& key, Integer timeOut, TZtLockInfo& lockInfo, bool flag) override;
  bool Lock(const String& key, Integer timeOut, TZtLockInfo& lockInfo, TZtParameters* parameters,
            bool flag) override;
  IPtr<IZtHashSet<String>> Lock(IZtHashSet<String>* keys, Integer timeOut) override;
  void Unlock(const String& key) override;
  void Unlock(const String& key, const TGUID& lockInfoGUID) override;
  void Unlock(IZtHashSet<String>* keys) override;
  bool IsAnyLocked(const String& keyPrefix) override;
  bool IsLocked(const String& key) override;
  bool IsLocked(const String& key, TZtLockInfo& lockInfo, TZtParameters* parameters) override;
  void UnlockAll() override;

 private:
  void Record(StringView call);
  THost* fHost;
  UInt64 fClient;  // this client's number
  TZtLockInfo fHolder;
};

}  // namespace zt::host
