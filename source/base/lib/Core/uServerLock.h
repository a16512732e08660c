// The client of the host's server-lock service: named locks the application
// server keeps for all connected clients. One `TZtServerLock` works in one
// lock family (a lock id) for one connection (a connection id) and puts both,
// packed, in front of every key it is given (so the caller's key starts at
// character 53), so that families and connections never collide.
//
// `ClientAccessToLocalFile` serialises the processes of one computer around
// one local file: it waits for the file's lock in steps of 10 ms, for at most
// `ZtLocalFileLockWait` milliseconds, and raises EZtServerLockTimeout when
// the lock did not come (rather than waiting for ever); the procedure runs
// holding the lock, which is given back however it ends.
//
// The object holds no lock state of its own; freeing it releases nothing
// (`ReleaseAll` does, for what the service counts as this client's).
#pragma once

#include "base/lib/Core/iServerLocks.h"
#include "zt/zrl/Core.Types.h"

namespace zt {

RTL_DECLARE_EXCEPTION(EZtServerLockTimeout, Exception)

inline constexpr char16_t SZtLocalFileLockTimeout[] =
    u"Prístup k súboru %s nie je možný: súbor používa iný proces a zámok sa nepodarilo získať do %d ms.";

class TZtServerLock : public TObject {
 public:
  // The service from the top context's object factory (the interface cast
  // raises when the context lacks it or the object is no server-lock
  // service).
  TZtServerLock(const TGUID& lockId, const TGUID& connectionId, Integer timeOut);

  bool Acquire(const String& key);
  bool Acquire(const String& key, TZtLockInfo& lockInfo);
  bool AcquireWA(const String& key, TZtLockInfo& lockInfo);
  bool Acquire(const String& key, TZtLockInfo& lockInfo, TZtParameters* parameters);
  // The keys of the service's answer, without the prefix.
  IPtr<IZtHashSet<String>> Acquire(IZtHashSet<String>* keys);
  void Release(const String& key);
  void Release(const String& key, const TGUID& lockInfoGUID);
  void Release(IZtHashSet<String>* keys);
  bool IsAcquired(const String& key);
  bool IsAcquired(const String& key, TZtLockInfo& lockInfo, TZtParameters* parameters);
  // Some key starting with `keyPrefix` is held (any key of this family and
  // connection for an empty prefix).
  bool IsAnyAcquired(const String& keyPrefix);
  void ReleaseAll();

  // The full key the service sees.
  String FullKey(const String& key) const { return fLockID + fConnectionID + key; }

  static void ClientAccessToLocalFile(const String& fileName, const TProcRef<>& proc);

 private:
  IPtr<IZtHashSet<String>> FullKeys(IZtHashSet<String>* keys) const;

  IPtr<IZtComServerLock> fLocks;
  String fLockID;
  String fConnectionID;
  Integer fTimeOut;
};

// How long ClientAccessToLocalFile waits for a file's lock (ms; 60000 by
// default, at least one try).
Integer ZtLocalFileLockWait();
void ZtSetLocalFileLockWait(Integer milliseconds);

}  // namespace zt
