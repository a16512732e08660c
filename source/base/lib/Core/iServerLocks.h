// Locks of the host's application server, as the framework reaches them:
// the description of one lock and its holder (`TZtLockInfo`), the lock
// description with its parameters held in the application server's table
// of command locks (`IZtServerLockParameters`, `TZtServerLockParameters`),
// the application-server lock service that owns that table
// (`IZtAppServerLocksACe`) and the server-lock service through which clients
// hold keys exclusively (`IZtComServerLock`, made by the host's object
// factory). The services are the host's; the framework only calls them.
#pragma once

#include <memory>

#include "base/lib/Core/uParams.h"
#include "platform/rtl/RtlDateTime.h"
#include "zt/zrl/iAppContext.h"
#include "zt/zrl/iGenericsCollections.h"

namespace zt {

// One lock and who holds it.
struct TZtLockInfo {
  TDateTime CreatedAt = 0;  // local date and time the lock was taken
  Integer TimeOut = 0;
  String UserName;           // operating-system user of the holding client
  String MachineName;        // its computer
  String VeltoLoginUserName; // its login name in the host ERP
  UInt64 ClientPID = 0;      // its process id
  TGUID GUID;                // this one acquisition
  bool IsOwnLock = false;    // held by the asking client itself

  // Everything back to zero, empty and the null GUID.
  void Init() { *this = TZtLockInfo(); }
};

struct IZtServerLockParameters : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{29F31291-B427-406E-9F09-6EC8139E2B05}");
  // A copy.
  virtual TZtLockInfo GetLockInfo() = 0;
  // The object held by the implementer, not a copy.
  virtual TZtParameters* GetParameters() = 0;
};

class TZtServerLockParameters : public TInterfacedObject, public virtual IZtServerLockParameters {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtServerLockParameters)

  // Keeps a copy of the description and of the parameters (none for nil).
  TZtServerLockParameters(const TZtLockInfo& lockInfo, TZtParameters* parameters);

  TZtLockInfo GetLockInfo() override { return fLockInfo; }
  TZtParameters* GetParameters() override { return fParameters.get(); }
  const TZtLockInfo& LockInfo() const { return fLockInfo; }
  TZtParameters* Parameters() const { return fParameters.get(); }

 private:
  TZtLockInfo fLockInfo;
  std::unique_ptr<TZtParameters> fParameters;
};

// The table of named locks: the lock id as the string, its description as
// the data.
using IZtServerLockTable = IZtThreadStrings<IPtr<IZtServerLockParameters>>;

// The application server's lock service (an application-context service).
struct IZtAppServerLocksACe : virtual IZtApplicationContextExtension {
  static constexpr TGUID IID = TGUID::Parse("{4E52ACF1-0940-4866-89E4-CE0AF1685B89}");
  // The same table on every call.
  virtual IPtr<IZtServerLockTable> GetLocks() = 0;
};

// The host's server-lock service: named locks the application server keeps
// for all connected clients. What the time-out means, what the Boolean of
// the lock-information overloads selects, which keys the set form answers
// and which locks UnlockAll removes are the service's own choice.
struct IZtComServerLock : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{D3CDE403-4967-11D1-BB67-0020AFF92537}");
  virtual bool Lock(const String& key, Integer timeOut) = 0;
  virtual bool Lock(const String& key, Integer timeOut, TZtLockInfo& lockInfo, bool flag) = 0;
  virtual bool Lock(const String& key, Integer timeOut, TZtLockInfo& lockInfo, TZtParameters* parameters,
                    bool flag) = 0;
  virtual IPtr<IZtHashSet<String>> Lock(IZtHashSet<String>* keys, Integer timeOut) = 0;
  virtual void Unlock(const String& key) = 0;
  virtual void Unlock(const String& key, const TGUID& lockInfoGUID) = 0;
  virtual void Unlock(IZtHashSet<String>* keys) = 0;
  virtual bool IsAnyLocked(const String& keyPrefix) = 0;
  virtual bool IsLocked(const String& key) = 0;
  virtual bool IsLocked(const String& key, TZtLockInfo& lockInfo, TZtParameters* parameters) = 0;
  virtual void UnlockAll() = 0;
};

// The class of the host's server-lock service.
inline constexpr TGUID CLSID_ZtServerLock = TGUID::Parse("{D3CDE404-4967-11D1-BB67-0020AFF92537}");

}  // namespace zt
