// The application context class and the base class of every service.
#pragma once

#include <vector>

#include "platform/rtl/RtlLocks.h"
#include "zt/zrl/iAppContext.h"
#include "zt/zrl/iGenericsCollectionsFactory.h"

namespace zt {

class TZtApplicationContext : public TInterfacedObject,
                              public virtual IZtStyle,
                              public virtual IZtDisposable,
                              public virtual IZtApplicationContextInternals,
                              public virtual IZtApplicationContext {
 public:
  explicit TZtApplicationContext(IZtApplicationContext* parent);
  ~TZtApplicationContext() override;

  // The context's own interfaces first; any other interface is looked up as
  // a service, so asking a context for a service interface gives the service.
  HResult QueryInterface(const TGUID& iid, void** obj) noexcept override;

  // IZtApplicationContext
  void GetExtension(const TGUID& iid, IPtr<IInterface>& obj) override;
  bool SupportsExtension(const TGUID& iid, IPtr<IInterface>& obj) override;
  HResult QueryExtension(const TGUID& iid, IPtr<IInterface>& obj) override;
  // IZtApplicationContextInternals
  void RegisterExtension(const TGUID& iid, IInterface* extension) override;
  void UnregisterExtension(const TGUID& iid, bool dispose) override;
  IPtr<IZtApplicationContext> NewChildContext() override;
  void CheckNotInContext(const TGUID& iid) override;
  // IZtDisposable: disposes the initialised services in reverse order of
  // initialisation, then every registered one in reverse order of
  // registration; their exceptions are swallowed.
  void Dispose() override;

 private:
  void CheckNotDisposed() const;
  // The service registered here for `iid`, initialised; null when `iid` is
  // not registered here (`registered` tells).
  IPtr<IInterface> LocalService(const TGUID& iid, bool& registered);

  std::vector<IPtr<IInterface>> fExtensions;  // registration order; emptied slots stay
  IPtr<IZtDictionary<TGUID, Integer>> fIIDs;
  IPtr<IZtApplicationContext> fParent;
  IPtr<IZtApplicationContextInternals> fParentInternals;
  TCriticalSection fLock;
  std::vector<IPtr<IZtApplicationContextExtensionInternals>> fInitOrder;
  std::vector<const void*> fInitializing;  // services whose Init runs (cycle check)
  bool fDisposed = false;
};

// The base of every application-context service. A service class derives
// from it and, virtually, from its own service interface.
class TZtApplicationContextExtension : public TInterfacedObject,
                                       public virtual IZtDisposable,
                                       public virtual IZtApplicationContextExtensionInternals,
                                       public virtual IZtApplicationContextExtension {
 public:
  using inherited = TInterfacedObject;
  ZT_INTERFACE_TABLE(inherited, IZtDisposable, IZtApplicationContextExtensionInternals,
                     IZtApplicationContextExtension)

  // Already initialised: false. Otherwise connects the context, checks the
  // dependencies, runs DoInitialize and counts as initialised; when either
  // step raises, the service stays uninitialised and the error passes on.
  bool Init(IZtApplicationContext* context) override;
  bool GetInitialized() override { return fIntialized; }
  // DoFinalize, then the context is dropped.
  void Dispose() override;
  void Lock() override { fLock.Enter(); }
  void Unlock() override { fLock.Leave(); }

  IPtr<IZtApplicationContext> GetOwnerContext() const { return fAppContext; }

 protected:
  virtual void DoInitialize() {}
  // Must be safe to run more than once and without DoInitialize.
  virtual void DoFinalize() {}
  // Adds the braced GUID texts of the services needed before start-up.
  virtual void GetDependencies(TStrings& list) {}
  // Raises EApplicationContextDependenceNotFound for the first dependency
  // the owner context does not answer.
  void CheckDependencies();

 private:
  bool fIntialized = false;
  IPtr<IZtApplicationContext> fAppContext;
  TCriticalSection fLock;
};

}  // namespace zt
