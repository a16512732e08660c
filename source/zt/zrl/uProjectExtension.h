// Project extensions: the base class every extension derives from, and the
// list that forwards each phase to all extensions in registration order.
#pragma once

#include "zt/zrl/iGenericsCollectionsFactory.h"
#include "zt/zrl/iProjectExtension.h"
#include "zt/zrl/uZRLObjects.h"

namespace zt {

class TZtProjectExtension : public TZRLInterfacedObject,
                            public virtual IZtAppContext2,
                            public virtual IZtAppContext,
                            public virtual IZtDisposable,
                            public virtual IZtProjectExtension {
 public:
  using inherited = TZRLInterfacedObject;
  ZT_INTERFACE_TABLE(inherited, IZtAppContext2, IZtAppContext, IZtDisposable, IZtProjectExtension)

  // Every phase that takes a project raises EProjectException "Project
  // cannot be nil!" for none, then calls its Do... virtual.
  void OnError(IZtProject* project, const Exception& e, const String& message) override;
  void OnAbort(IZtProject* project) override;
  void OnUnhandledException(IZtProject* project, const Exception& e, const String& message) override;
  void RegisterAplicationContextExtensions(IZtProject* project, IZtApplicationContext* topContext) override;
  // Framed by the project log's section "<class>.InitializeAplicationContextExtensions".
  void InitializeAplicationContextExtensions(IZtProject* project, IZtApplicationContext* topContext) override;
  void DisconnectedFromServer(IZtProject* project, bool& handled) override;
  void InitializeLifeNotification() override { DoInitializeLifeNotification(); }
  void FinalizeLifeNotification() override { DoFinalizeLifeNotification(); }
  void RunPreparation(IZtProject* project) override;
  void AfterLogin(IZtProject* project, bool loggedIn) override;
  void CheckActiveCodePage(IZtProject* project) override;
  void CheckLCIDCodePage(IZtProject* project) override;
  void CheckSingleVersion(IZtProject* project) override;
  void UpdateConfiguration(IZtProject* project) override;
  void SetNonInteractiveMode(IZtProject* project, bool value) override;
  void AboutConsoleApplication(IZtProject* project) override;
  void AboutFinishConsoleApplication(IZtProject* project) override;
  void Stop(IZtProject* project) override;

  // Stores the context, then DoConnectToAppContext(GetAppContext()).
  void ConnectToAppContext(IZtApplicationContext* context) override;
  // Raises EProjectException "Aplikačný kontext nie je k dispozícii!" when
  // not connected.
  IPtr<IZtApplicationContext> GetAppContext() override;
  // DoDispose; destruction disposes again.
  void Dispose() override { DoDispose(); }
  void BeforeDestruction() override;

 protected:
  virtual void DoDispose() {}
  virtual void DoOnError(IZtProject* project, const Exception& e, const String& message) {}
  virtual void DoOnAbort(IZtProject* project) {}
  virtual void DoOnUnhandledException(IZtProject* project, const Exception& e, const String& message) {}
  virtual void DoRegisterAplicationContextExtensions(IZtProject* project, IZtApplicationContext* topContext) {}
  virtual void DoInitializeAplicationContextExtensions(IZtProject* project, IZtApplicationContext* topContext) {}
  virtual void DoDisconnectedFromServer(IZtProject* project, bool& handled) {}
  virtual void DoRunPreparation(IZtProject* project) {}
  virtual void DoAfterLogin(IZtProject* project, bool loggedIn) {}
  virtual void DoInitializeLifeNotification() {}
  virtual void DoFinalizeLifeNotification() {}
  virtual void DoConnectToAppContext(IZtApplicationContext* context) {}
  virtual void DoCheckActiveCodePage(IZtProject* project) {}
  virtual void DoCheckLCIDCodePage(IZtProject* project) {}
  virtual void DoCheckSingleVersion(IZtProject* project) {}
  virtual void DoUpdateConfiguration(IZtProject* project) {}
  virtual void DoSetNonInteractiveMode(IZtProject* project, bool value) {}
  virtual void DoAboutConsoleApplication(IZtProject* project) {}
  virtual void DoAboutFinishConsoleApplication(IZtProject* project) {}
  virtual void DoStop(IZtProject* project) {}

 private:
  IPtr<IZtApplicationContext> fAppContext;
};

class TZtProjectExtensions : public TZRLInterfacedObject,
                             public virtual IZtAppContext2,
                             public virtual IZtProjectExtensionsInternals,
                             public virtual IZtAppContext,
                             public virtual IZtDisposable,
                             public virtual IZtProjectExtensions {
 public:
  using inherited = TZRLInterfacedObject;
  ZT_INTERFACE_TABLE(inherited, IZtAppContext2, IZtProjectExtensionsInternals, IZtAppContext,
                     IZtDisposable, IZtProjectExtensions)
  TZtProjectExtensions();

  // Raises ECannotRegisterNil "Cannot register nil extension!" for none.
  void RegisterExtension(IZtProjectExtension* extension) override;
  void RegisterExtensions(const std::vector<IPtr<IZtProjectExtension>>& extensions) override;

  // Each phase reaches every extension, first registered first; the first
  // exception ends the phase. A phase that takes a project raises
  // EProjectException "Project cannot be nil!" for none, before anything.
  void OnError(IZtProject* project, const Exception& e, const String& message) override;
  void OnAbort(IZtProject* project) override;
  void OnUnhandledException(IZtProject* project, const Exception& e, const String& message) override;
  // Framed by the project log's section "RegisterAplicationContextExtensions"
  // (closed only when no extension raised); likewise the next one.
  void RegisterAplicationContextExtensions(IZtProject* project, IZtApplicationContext* topContext) override;
  void InitializeAplicationContextExtensions(IZtProject* project, IZtApplicationContext* topContext) override;
  void DisconnectedFromServer(IZtProject* project, bool& handled) override;
  void InitializeLifeNotification() override;
  void FinalizeLifeNotification() override;
  void RunPreparation(IZtProject* project) override;
  void AfterLogin(IZtProject* project, bool loggedIn) override;
  void CheckActiveCodePage(IZtProject* project) override;
  void CheckLCIDCodePage(IZtProject* project) override;
  void CheckSingleVersion(IZtProject* project) override;
  void UpdateConfiguration(IZtProject* project) override;
  void SetNonInteractiveMode(IZtProject* project, bool value) override;
  void AboutConsoleApplication(IZtProject* project) override;
  void AboutFinishConsoleApplication(IZtProject* project) override;
  void Stop(IZtProject* project) override;

  void ConnectToAppContext(IZtApplicationContext* context) override { fAppContext = context; }
  IPtr<IZtApplicationContext> GetAppContext() override;
  // Disposes every extension, first registered first, then drops the list.
  void Dispose() override;
  void BeforeDestruction() override;

 private:
  template <class F>
  void ForEach(F&& f);
  IPtr<IZtList<IPtr<IZtProjectExtension>>> fExtensions;
  IPtr<IZtApplicationContext> fAppContext;
};

}  // namespace zt
