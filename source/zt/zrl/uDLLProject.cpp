// The DLL project: library entry, attach and detach.
#include "zt/zrl/uDLLProject.h"

#include "base/lib/Core/uSimpleIOC.h"
#include "zt/zcl/iVeltoStylesACe.h"
#include "zt/zrl/iThreadPoolACe.h"
#include "zt/zrl/uProjectExtension.h"

namespace zt {

namespace {

// Ties a project's lifetime to the library's attach and detach notifications. RunApp installs
// ZtDllHandler and attaches at once: a project is created, runs its start sequence and is
// published as the running project only if that succeeds. Detach withdraws it and disposes it.
// InitializeDLLProject must come before RunApp, since attaching gets the extensions from the
// container created there.
constexpr char16_t SNotImplementedProject[] = u"Method not implmented!";
constexpr char16_t SNotImplementedApplication[] = u"Method not implemented in DLLApplication";
constexpr char16_t SAppContextIsNil[] = u"Aplikačný kontext nie je dostupný!";
constexpr char16_t SLogInstanceIsNil[] = u"Logovanie nie je dostupné! Text správy:\r\n%s";
constexpr char16_t SAttachError[] = u"Nastala chyba (%s)\r\n%s";
constexpr char16_t SProjectExtensionsKey[] = u"ProjectExtensions2";

// State of the unit for the whole process.
TDLLProc gPreviousDllProc = nullptr;
TZtDLLProject::TProjectClass gProjectClass = nullptr;
IPtr<IZtDLLProject> gRunningProject;
IPtr<IZtSimpleIOC> gProjectIOC;

void CreateAndAttach() {
  if (!gProjectClass) return;
  IPtr<IZtDLLProject> project(gProjectClass());
  try {
    project->ProcessAttach();
  } catch (...) {
    // A failed attach may have set up only some of the parts. Dispose checks for the context and
    // the extensions, so it can release whatever exists before the error goes on.
    IntfCast<IZtDisposable>(project)->Dispose();
    throw;
  }
  // Until this point RunningProject returns null, so events sent through ZtLogProjectEvent during
  // the attach go to the system log.
  gRunningProject = std::move(project);
}

void ProcessDetach() {
  if (!gRunningProject) return;
  // The global is emptied before the teardown, so code running during Dispose no longer finds a
  // running project.
  IPtr<IZtDLLProject> project = std::move(gRunningProject);
  gRunningProject = nullptr;
  try {
    // A failure to log is swallowed, as it must not keep the project from being disposed.
    IntfCast<IZtProject>(project)->Log(llSeriousText, u"PROCESS_DETACH");
  } catch (...) {
  }
  IntfCast<IZtDisposable>(project)->Dispose();
}

// Being noreturn, it lets the methods below that have a result type consist of this call alone.
[[noreturn]] void NotImplementedInApplication() {
  throw ENotImplmented(String(SNotImplementedApplication));
}

}  // namespace

void ZtDllHandler(Integer reason) {
  // The previous callback runs for every reason after the module's own
  // handling, also when that raised; the error then goes on.
  std::exception_ptr error;
  try {
    // Reasons other than process attach and detach do nothing here and only reach the previous
    // callback.
    if (reason == DLL_PROCESS_DETACH) ProcessDetach();
    else if (reason == DLL_PROCESS_ATTACH) CreateAndAttach();
  } catch (...) {
    error = std::current_exception();
  }
  if (gPreviousDllProc) gPreviousDllProc(reason);
  if (error) std::rethrow_exception(error);
}

void TZtDLLProject::RunApp(TProjectClass projectClass, TDLLProc& dllProc) {
  // The old callback must be saved before dllProc is overwritten. RunApp is meant to be called
  // once per dllProc: a second call would save ZtDllHandler as its own predecessor, and it would
  // then call itself without end.
  gPreviousDllProc = dllProc;
  gProjectClass = projectClass;
  dllProc = ZtDllHandler;
  ZtDllHandler(DLL_PROCESS_ATTACH);
}

IPtr<IZtDLLProject> TZtDLLProject::RunningProject() { return gRunningProject; }

void ZtLogProjectEvent(TZtFineLogLevel level, StringView text) {
  try {
    const IPtr<IZtDLLProject> running = TZtDLLProject::RunningProject();
    // The cast yields null both when no project runs and when the running one is not a
    // TZtDLLProject; either way the system log is used.
    auto* project = dynamic_cast<TZtDLLProject*>(running.get());
    TZtCustomLog* log = project ? project->ProjectLog() : nullptr;
    CFxLog::Log(log ? log : LogSysLog, level, text);
  } catch (...) {
  }
}

TZtDLLProject::~TZtDLLProject() = default;

// The caller takes ownership: ProcessAttach puts the result in fLog, whose deleter frees it
// through FreeObject.
TZtCustomLog* TZtDLLProject::NewLog() { return NewObject<TZtCustomLog>(GetProjectName(), true); }

IPtr<IZtApplicationContext> TZtDLLProject::NewProjectAppContext() {
  return IntfCast<IZtApplicationContextInternals>(ZtTopContext())->NewChildContext();
}

void TZtDLLProject::ApplyStyle() {
  if (fIsInternalOLE || !fAppContext) return;
  // The own style is applied by the style service; a context without one
  // leaves the style as it is. Errors of the style service are ignored.
  try {
    if (const IPtr<IZtVeltoStyleManagerACe> styles = ContextQuery<IZtVeltoStyleManagerACe>(fAppContext.get()))
      styles->SetStyleFromRegistry(ssVelto);
  } catch (...) {
  }
}

void TZtDLLProject::ConnectExtensions() {
  // Needs fAppContext to be set, because GetAppContext raises when it is null. The list is
  // connected to the project's context before subclasses add to it, and registration comes before
  // initialisation. Those last two steps work on the top context, not on the project's child
  // context.
  fExtensions = gProjectIOC->NewAs<IZtProjectExtensions>(SProjectExtensionsKey);
  IntfCast<IZtAppContext2>(fExtensions)->ConnectToAppContext(GetAppContext().get());
  AddProjectExtensions(IntfCast<IZtProjectExtensionsInternals>(fExtensions).get());
  const IPtr<IZtApplicationContext> top = ZtTopContext();
  fExtensions->RegisterAplicationContextExtensions(this, top.get());
  fExtensions->InitializeAplicationContextExtensions(this, top.get());
}

void TZtDLLProject::ProcessAttach() {
  // The log comes first because Log and LogFmt raise ELogInstanceIsNil without it, and the rest of
  // the sequence reports through them.
  fLog.reset(NewLog());
  Log(llSeriousText, u"PROCESS_ATTACH");
  Log(llEnter, u"ProcessAttach");
  try {
    // The inner block logs the details of framework exceptions only. The outer one catches
    // anything, so the llLeave entry is also written for other exception types before the error
    // reaches CreateAndAttach.
    try {
      fApplication = NewApplication();
      fAppContext = NewProjectAppContext();
      ConnectExtensions();
      fExtensions->RunPreparation(this);
      fExtensions->CheckActiveCodePage(this);
      fExtensions->CheckLCIDCodePage(this);
      fApplication->Initialize();
      fExtensions->UpdateConfiguration(this);
      // AfterConfiguration and BeforeRun are the subclass's hooks: the first sees the updated
      // configuration before the style is applied, the second runs last before the application's
      // Run.
      AfterConfiguration();
      ApplyStyle();
      BeforeRun();
      fApplication->Run();
    } catch (const Exception& e) {
      LogFmt(llException, SAttachError, {e.ClassName(), e.Message()});
      throw;
    }
  } catch (...) {
    Log(llLeave, u"ProcessAttach");
    throw;
  }
  Log(llLeave, u"ProcessAttach");
}

void TZtDLLProject::Log(TZtFineLogLevel level, StringView text) {
  if (!fLog) throw ELogInstanceIsNil(Format(SLogInstanceIsNil, {text}));
  CFxLog::Log(fLog.get(), level, text);
}

void TZtDLLProject::LogFmt(TZtFineLogLevel level, StringView format, TZtLogArgs args) {
  if (!fLog) throw ELogInstanceIsNil(Format(SLogInstanceIsNil, {ZtLogSafeFormat(format, args)}));
  CFxLog::LogFmt(fLog.get(), level, format, args);
}

// These three raise dllproject::ENotImplemented, a different type from the ENotImplmented raised
// by TZtDLLApplication, so a handler must name the right one.
void TZtDLLProject::SetErrorExitCode() { throw dllproject::ENotImplemented(String(SNotImplementedProject)); }
String TZtDLLProject::ApplicationTitle() { throw dllproject::ENotImplemented(String(SNotImplementedProject)); }
Integer TZtDLLProject::GetExitCode() { throw dllproject::ENotImplemented(String(SNotImplementedProject)); }

IPtr<IZtApplicationContext> TZtDLLProject::GetAppContext() {
  if (!fAppContext) throw EAppContextIsNil(String(SAppContextIsNil));
  return fAppContext;
}

void TZtDLLProject::Dispose() {
  // The thread pool's workers may look services up in the context: the
  // pool stops, and waits for them, while the context is still whole and
  // nobody holds its lock.
  if (fAppContext) {
    try {
      if (const IPtr<IZtThreadPoolACe> pool = ContextQuery<IZtThreadPoolACe>(fAppContext.get())) pool->ShutDown();
    } catch (...) {
    }
  }
  // The subclass's cleanup runs while the extensions, context, log and application object still
  // exist.
  DoFinalize();
  if (fExtensions) {
    // The field is emptied before Dispose is called, so a nested or repeated Dispose skips this
    // part. The context below is handled the same way.
    IPtr<IZtProjectExtensions> extensions = std::move(fExtensions);
    fExtensions = nullptr;
    IntfCast<IZtDisposable>(extensions)->Dispose();
  }
  if (fAppContext) {
    IPtr<IZtApplicationContext> context = std::move(fAppContext);
    fAppContext = nullptr;
    IntfCast<IZtDisposable>(context)->Dispose();
  }
  // The log outlives the extensions and the context, so both can still write to it through the
  // project while they are disposed.
  fLog.reset();
  fApplication = nullptr;
}

// ---------------------------------------------------------------------------
String TZtDLLApplication::GetTitle() { NotImplementedInApplication(); }
void TZtDLLApplication::SetTitle(const String&) { NotImplementedInApplication(); }
NativeUInt TZtDLLApplication::GetHandle() { NotImplementedInApplication(); }
bool TZtDLLApplication::GetMainFormOnTaskBar() { NotImplementedInApplication(); }
void TZtDLLApplication::SetMainFormOnTaskBar(bool) { NotImplementedInApplication(); }
bool TZtDLLApplication::GetTerminated() { NotImplementedInApplication(); }
void TZtDLLApplication::CreateForm() { NotImplementedInApplication(); }
void TZtDLLApplication::ProcessMessages() { NotImplementedInApplication(); }
void TZtDLLApplication::Terminate() { NotImplementedInApplication(); }
bool TZtDLLApplication::GetShowMainForm() { NotImplementedInApplication(); }
void TZtDLLApplication::SetShowMainForm(bool) { NotImplementedInApplication(); }
String TZtDLLApplication::GetExeName() { NotImplementedInApplication(); }
void TZtDLLApplication::ShowException(const Exception&) { NotImplementedInApplication(); }
TObject* TZtDLLApplication::GetMainForm() { NotImplementedInApplication(); }
void TZtDLLApplication::CreateHandle() { NotImplementedInApplication(); }
TNotifyEvent TZtDLLApplication::GetOnException() { NotImplementedInApplication(); }
void TZtDLLApplication::SetOnException(TNotifyEvent) { NotImplementedInApplication(); }
TNotifyEvent TZtDLLApplication::GetOnMessage() { NotImplementedInApplication(); }
void TZtDLLApplication::SetOnMessage(TNotifyEvent) { NotImplementedInApplication(); }

// ---------------------------------------------------------------------------
void InitializeDLLProject() {
  gProjectIOC = ZtNewSimpleIOC();
  // Registers a factory under the key that ConnectExtensions asks for; the extensions object is
  // created only when a project attaches.
  gProjectIOC->RegisterType(SProjectExtensionsKey, [] {
    return IPtr<IInterface>(static_cast<IZtProjectExtensions*>(NewObject<TZtProjectExtensions>()));
  });
}

// Only drops references and does not dispose the project, which is ProcessDetach's work. With the
// project class and previous callback cleared, a later ZtDllHandler call does nothing.
void FinalizeDLLProject() {
  gRunningProject = nullptr;
  gProjectIOC = nullptr;
  gPreviousDllProc = nullptr;
  gProjectClass = nullptr;
}

}  // namespace zt
