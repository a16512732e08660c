// The DLL project: sets up, while the library is attached to the host
// process, the project log, the application object, the project's context
// (a child of the top context) and the project extensions, and tears them
// down at detach. `TZtDLLApplication` stands in for an application object.
#pragma once

#include <memory>

#include "platform/rtl/RtlModule.h"
#include "zt/zrl/iProjectExtension.h"
#include "zt/zrl/uZRLObjects.h"

namespace zt {

class TZtDLLProject : public TZRLInterfacedObject,
                      public virtual IZtAppContext2,
                      public virtual IZtAppContext,
                      public virtual IZtDisposable,
                      public virtual IZtDLLProject,
                      public virtual IZtProject {
 public:
  using inherited = TZRLInterfacedObject;
  ZT_INTERFACE_TABLE(inherited, IZtAppContext2, IZtAppContext, IZtDisposable, IZtDLLProject, IZtProject)
  ~TZtDLLProject() override;

  // The project's class: a function that makes a new project.
  using TProjectClass = TZtDLLProject* (*)();
  // Keeps the callback in `dllProc`, installs the module's handler there
  // and runs the attach at once.
  static void RunApp(TProjectClass projectClass, TDLLProc& dllProc);
  // The running project (null before attach, after a failed attach and
  // after detach).
  static IPtr<IZtDLLProject> RunningProject();

  // IZtDLLProject: the attach sequence; an exception is logged ("Nastala
  // chyba (%s)\r\n%s"), then raised again.
  void ProcessAttach() override;
  // IZtProject
  void SetErrorExitCode() override;
  void Log(TZtFineLogLevel level, StringView text) override;
  void LogFmt(TZtFineLogLevel level, StringView format, TZtLogArgs args) override;
  String ApplicationTitle() override;
  Integer GetExitCode() override;
  IPtr<IZtApplication> GetApplication() override { return fApplication; }
  // IZtAppContext2 / IZtAppContext
  void ConnectToAppContext(IZtApplicationContext* context) override { fAppContext = context; }
  IPtr<IZtApplicationContext> GetAppContext() override;
  // IZtDisposable: DoFinalize, the extensions, the project context, the log,
  // the application object.
  void Dispose() override;

  TZtCustomLog* ProjectLog() const { return fLog.get(); }

 protected:
  virtual void AfterConfiguration() {}
  virtual void ApplyStyle();
  virtual String GetProjectName() { return u"DllTool"; }
  virtual TZtCustomLog* NewLog();
  virtual void BeforeRun() {}
  virtual void DoFinalize() {}
  virtual IPtr<IZtApplicationContext> NewProjectAppContext();
  virtual void AddProjectExtensions(IZtProjectExtensionsInternals* list) {}
  virtual IPtr<IZtApplication> NewApplication() = 0;

  bool fIsInternalOLE = false;

 private:
  void ConnectExtensions();

  std::unique_ptr<TZtCustomLog, void (*)(TZtCustomLog*)> fLog{nullptr, [](TZtCustomLog* l) { FreeObject(l); }};
  IPtr<IZtApplicationContext> fAppContext;
  IPtr<IZtProjectExtensions> fExtensions;
  IPtr<IZtApplication> fApplication;
};

class TZtDLLApplication : public TZRLInterfacedObject, public virtual IZtApplication {
 public:
  using inherited = TZRLInterfacedObject;
  ZT_INTERFACE_TABLE(inherited, IZtApplication)
  // Initialize and Run do nothing; everything else raises ENotImplmented
  // "Method not implemented in DLLApplication".
  String GetTitle() override;
  void SetTitle(const String& value) override;
  NativeUInt GetHandle() override;
  void Initialize() override {}
  bool GetMainFormOnTaskBar() override;
  void SetMainFormOnTaskBar(bool value) override;
  bool GetTerminated() override;
  void CreateForm() override;
  void ProcessMessages() override;
  void Terminate() override;
  void Run() override {}
  bool GetShowMainForm() override;
  void SetShowMainForm(bool value) override;
  String GetExeName() override;
  void ShowException(const Exception& e) override;
  TObject* GetMainForm() override;
  void CreateHandle() override;
  TNotifyEvent GetOnException() override;
  void SetOnException(TNotifyEvent value) override;
  TNotifyEvent GetOnMessage() override;
  void SetOnMessage(TNotifyEvent value) override;
};

// An event for the running project's log (the system log when no project
// runs); never raises. Any thread.
void ZtLogProjectEvent(TZtFineLogLevel level, StringView text);

// The module's library callback (reason 0 detach, 1 attach), then the
// callback that was there before RunApp.
void ZtDllHandler(Integer reason);

void InitializeDLLProject();
void FinalizeDLLProject();

}  // namespace zt
