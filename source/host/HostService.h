// The backend service of the host stand-in and what surrounds it: the
// context a command runs in, the service pool, and the application-context
// services the host registers (service pool, object factory, local storage,
// application-server locks).
//
// `Execute` runs the command in a context of the connection's session,
// holding the session's lock for the call, and answers the command's
// answer. When the command raises while a transaction that began during the
// call is still open, the transaction is rolled back before the exception
// passes on; a transaction the client began in an earlier call stays for the
// client to end. With the host's `WireRoundTrip` the command, its answer and
// its failure (as the ZtError the wire carries) are written to the
// in-memory wire and read back on the other side.
//
// A context answers the session anew on every `GetSession` (a released
// session is replaced by a new one), shares its session's set of loaded
// entity keys, and `WithEnv` gives a context over the same session that
// resolves names through the given environment.
#pragma once

#include "base/lib/Core/iServerLocks.h"
#include "base/lib/repos/iZtStorage.h"
#include "host/HostStandIn.h"
#include "zt/zrl/uAppContext.h"

namespace zt::host {

class THostContext : public TInterfacedObject, public virtual IContext {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IContext)
  THostContext(THost* host, TMaybe<TSessionConnectionItem> connection, IPtr<IEnv> env);

  IPtr<IEnv> GetEnv() override { return fEnv; }
  IPtr<IContext> WithEnv(IEnv* env) override;
  IPtr<IZtLoadedKeys> GetLoadedKeys() override;
  IPtr<ISession> GetSession() override;
  void ReleaseSession() override;

 private:
  THost* fHost;
  TMaybe<TSessionConnectionItem> fConnection;
  IPtr<IEnv> fEnv;
};

class THostService : public TInterfacedObject, public virtual IService {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IService)
  explicit THostService(THost* host) : fHost(host) {}
  MsgPtr Execute(ICmd* cmd, const TMaybe<TSessionConnectionItem>& connection) override;

 private:
  THost* fHost;
};

class THostServicePool : public TInterfacedObject, public virtual IZtServicePool {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtServicePool)
  explicit THostServicePool(THost* host) : fHost(host) {}
  IPtr<IService> Acquire() override;
  void Release(IService* service) override;
  // Services handed out and not yet given back.
  Integer Outstanding();

 private:
  THost* fHost;
  std::mutex fLock;
  std::vector<IPtr<IService>> fFree;
  std::vector<IService*> fOut;
};

class THostServicePoolACe : public TZtApplicationContextExtension, public virtual IZtServicePoolACe {
 public:
  using inherited = TZtApplicationContextExtension;
  ZT_INTERFACE_TABLE(inherited, IZtServicePoolACe)
  explicit THostServicePoolACe(THost* host);
  IPtr<IZtServicePool> GetPool() override;

 private:
  THost* fHost;
  IPtr<IZtServicePool> fPool;
};

class THostObjectFactoryACe : public TZtApplicationContextExtension, public virtual IZtObjectFactoryACe {
 public:
  using inherited = TZtApplicationContextExtension;
  ZT_INTERFACE_TABLE(inherited, IZtObjectFactoryACe)
  explicit THostObjectFactoryACe(THost* host) : fHost(host) {}
  IPtr<IInterface> CreateObject(const TGUID& classId) override;

 private:
  THost* fHost;
};

// Hands out the host's storages (THost::NewStorage).
class THostStorageProvider : public TInterfacedObject, public virtual IZtLocalStorageProvider {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtLocalStorageProvider)
  explicit THostStorageProvider(THost* host) : fHost(host) {}
  IPtr<IZtComStorage> GetStorage() override;
  void ReleaseStorage(IZtComStorage* storage) override;

 private:
  THost* fHost;
};

class THostLocalStorageACe : public TZtApplicationContextExtension, public virtual IZtLocalStorageACe {
 public:
  using inherited = TZtApplicationContextExtension;
  ZT_INTERFACE_TABLE(inherited, IZtLocalStorageACe)
  // No provider when `provider` is nil.
  THostLocalStorageACe(THost* host, IPtr<IZtLocalStorageProvider> provider)
      : fHost(host), fProvider(std::move(provider)) {}
  IPtr<IZtLocalStorageProvider> GetProvider() override;

 private:
  THost* fHost;
  IPtr<IZtLocalStorageProvider> fProvider;
};

class THostAppServerLocksACe : public TZtApplicationContextExtension, public virtual IZtAppServerLocksACe {
 public:
  using inherited = TZtApplicationContextExtension;
  ZT_INTERFACE_TABLE(inherited, IZtAppServerLocksACe)
  explicit THostAppServerLocksACe(THost* host) : fHost(host) {}
  IPtr<IZtServerLockTable> GetLocks() override;

 private:
  THost* fHost;
};

// The command (or message) written to the in-memory wire and read back.
CmdPtr ZtHostWireCopy(ICmd* cmd);
MsgPtr ZtHostWireCopy(IMsg* msg);
// Raises the failure as the other side of the in-memory wire reads it (a
// ZtError). A failure that is not the framework's (a standard exception,
// anything else thrown) is taken as the run-time library takes it
// (`AcquireCurrentException`) before it crosses.
[[noreturn]] void ZtHostWireRaise(const Exception& e);

}  // namespace zt::host
