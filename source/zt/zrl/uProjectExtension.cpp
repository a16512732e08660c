// Project extensions and their list.
#include "zt/zrl/uProjectExtension.h"

namespace zt {

namespace {
constexpr char16_t SProjectNil[] = u"Project cannot be nil!";
constexpr char16_t STopContextNil[] = u"TopAppContext cannot be nil!";
// Slovak for "The application context is not available!". GetAppContext of both classes raises
// with this one text.
constexpr char16_t SNoAppContext[] = u"Aplikačný kontext nie je k dispozícii!";
constexpr char16_t SRegisterNil[] = u"Cannot register nil extension!";

// Runs first in each phase that takes a project, in the single extension as well as in the list,
// so a Do... override may use the project without testing it again.
void CheckProject(IZtProject* project) {
  if (!project) throw EProjectException(String(SProjectNil));
}
}  // namespace

// ---------------------------------------------------------------------------
void TZtProjectExtension::OnError(IZtProject* project, const Exception& e, const String& message) {
  CheckProject(project);
  DoOnError(project, e, message);
}
void TZtProjectExtension::OnAbort(IZtProject* project) {
  CheckProject(project);
  DoOnAbort(project);
}
void TZtProjectExtension::OnUnhandledException(IZtProject* project, const Exception& e,
                                               const String& message) {
  CheckProject(project);
  DoOnUnhandledException(project, e, message);
}
// Unlike the other phases this one has two preconditions. The project is tested first, so when
// both arguments are null the caller gets the project error, and the missing top context has an
// exception type of its own.
void TZtProjectExtension::RegisterAplicationContextExtensions(IZtProject* project,
                                                              IZtApplicationContext* topContext) {
  CheckProject(project);
  if (!topContext) throw EProjectExceptionNilTopAppContext(String(STopContextNil));
  DoRegisterAplicationContextExtensions(project, topContext);
}
// topContext is passed on untested here, so an override of DoInitializeAplicationContextExtensions
// must be ready for null, which DoRegisterAplicationContextExtensions never receives from its
// caller above.
void TZtProjectExtension::InitializeAplicationContextExtensions(IZtProject* project,
                                                                IZtApplicationContext* topContext) {
  CheckProject(project);
  project->Log(llEnter, ClassName() + u".InitializeAplicationContextExtensions");
  DoInitializeAplicationContextExtensions(project, topContext);
  // Reached only when the override returns normally; an exception from it leaves the log section
  // open.
  project->Log(llLeave, u"");
}
void TZtProjectExtension::DisconnectedFromServer(IZtProject* project, bool& handled) {
  CheckProject(project);
  DoDisconnectedFromServer(project, handled);
}
void TZtProjectExtension::RunPreparation(IZtProject* project) {
  CheckProject(project);
  DoRunPreparation(project);
}
void TZtProjectExtension::AfterLogin(IZtProject* project, bool loggedIn) {
  CheckProject(project);
  DoAfterLogin(project, loggedIn);
}
void TZtProjectExtension::CheckActiveCodePage(IZtProject* project) {
  CheckProject(project);
  DoCheckActiveCodePage(project);
}
void TZtProjectExtension::CheckLCIDCodePage(IZtProject* project) {
  CheckProject(project);
  DoCheckLCIDCodePage(project);
}
void TZtProjectExtension::CheckSingleVersion(IZtProject* project) {
  CheckProject(project);
  DoCheckSingleVersion(project);
}
void TZtProjectExtension::UpdateConfiguration(IZtProject* project) {
  CheckProject(project);
  DoUpdateConfiguration(project);
}
void TZtProjectExtension::SetNonInteractiveMode(IZtProject* project, bool value) {
  CheckProject(project);
  DoSetNonInteractiveMode(project, value);
}
void TZtProjectExtension::AboutConsoleApplication(IZtProject* project) {
  CheckProject(project);
  DoAboutConsoleApplication(project);
}
void TZtProjectExtension::AboutFinishConsoleApplication(IZtProject* project) {
  CheckProject(project);
  DoAboutFinishConsoleApplication(project);
}
void TZtProjectExtension::Stop(IZtProject* project) {
  CheckProject(project);
  DoStop(project);
}

// The context is stored before the hook runs, so an override may already call GetAppContext
// itself. Passing null clears the stored context and then raises from GetAppContext, without
// reaching the hook.
void TZtProjectExtension::ConnectToAppContext(IZtApplicationContext* context) {
  fAppContext = context;
  DoConnectToAppContext(GetAppContext().get());
}

IPtr<IZtApplicationContext> TZtProjectExtension::GetAppContext() {
  if (!fAppContext) throw EProjectException(String(SNoAppContext));
  return fAppContext;
}

// Dispose runs here even if the owner has already called it, so a DoDispose override must tolerate
// a second run.
void TZtProjectExtension::BeforeDestruction() {
  try {
    Dispose();
  } catch (...) {
  }
  inherited::BeforeDestruction();
}

// ---------------------------------------------------------------------------
TZtProjectExtensions::TZtProjectExtensions()
    : fExtensions(CFxCollectionsFactory<IPtr<IZtProjectExtension>>::NewList()) {}

// The list needs its own application context before the first registration, because GetAppContext
// raises without one. Duplicates are not filtered here.
void TZtProjectExtensions::RegisterExtension(IZtProjectExtension* extension) {
  if (!extension) throw ECannotRegisterNil(String(SRegisterNil));
  // Connecting comes before adding: if it raises, the extension never enters the list and no phase
  // reaches it unconnected. A later ConnectToAppContext on the list does not update extensions
  // registered earlier.
  IntfCast<IZtAppContext2>(extension)->ConnectToAppContext(GetAppContext().get());
  fExtensions->Add(extension);
}

// Not all or nothing. For {A, null, B}, A is connected and added, the null raises, and B is never
// tried; A stays registered.
void TZtProjectExtensions::RegisterExtensions(const std::vector<IPtr<IZtProjectExtension>>& extensions) {
  for (const auto& e : extensions) RegisterExtension(e.get());
}

// Common path of the phases and of Dispose. The body can stay in this source file because the
// template is private and its callers are all here.
template <class F>
void TZtProjectExtensions::ForEach(F&& f) {
  // The list is null once Dispose has completed; from then on a phase does nothing instead of
  // failing.
  if (!fExtensions) return;
  // Iterates over a copy, so an extension may register another one during a phase without
  // disturbing the loop. The newcomer is first reached by the next phase.
  const auto items = fExtensions->ToArray();
  for (const auto& e : items) f(e.get());
}

void TZtProjectExtensions::OnError(IZtProject* project, const Exception& e, const String& message) {
  // Tested here as well as in each extension, so a null project raises even when the list is
  // empty.
  CheckProject(project);
  ForEach([&](IZtProjectExtension* x) { x->OnError(project, e, message); });
}
void TZtProjectExtensions::OnAbort(IZtProject* project) {
  CheckProject(project);
  ForEach([&](IZtProjectExtension* x) { x->OnAbort(project); });
}
void TZtProjectExtensions::OnUnhandledException(IZtProject* project, const Exception& e,
                                                const String& message) {
  CheckProject(project);
  ForEach([&](IZtProjectExtension* x) { x->OnUnhandledException(project, e, message); });
}
void TZtProjectExtensions::RegisterAplicationContextExtensions(IZtProject* project,
                                                               IZtApplicationContext* topContext) {
  CheckProject(project);
  project->Log(llEnter, u"RegisterAplicationContextExtensions");
  // topContext is not tested by the list: null raises from the first TZtProjectExtension reached,
  // after the section was opened, and goes unnoticed when the list is empty.
  ForEach([&](IZtProjectExtension* x) { x->RegisterAplicationContextExtensions(project, topContext); });
  project->Log(llLeave, u"");
}
void TZtProjectExtensions::InitializeAplicationContextExtensions(IZtProject* project,
                                                                 IZtApplicationContext* topContext) {
  CheckProject(project);
  project->Log(llEnter, u"InitializeAplicationContextExtensions");
  // Each TZtProjectExtension opens a section of its own inside this one, so two of them log enter,
  // enter, leave, enter, leave, leave.
  ForEach([&](IZtProjectExtension* x) { x->InitializeAplicationContextExtensions(project, topContext); });
  project->Log(llLeave, u"");
}
// All extensions share the one handled flag, and setting it does not stop the loop. If the first
// of three sets it to true, the other two still run, see true, and may set it back; the last write
// is what the caller gets.
void TZtProjectExtensions::DisconnectedFromServer(IZtProject* project, bool& handled) {
  CheckProject(project);
  ForEach([&](IZtProjectExtension* x) { x->DisconnectedFromServer(project, handled); });
}
void TZtProjectExtensions::InitializeLifeNotification() {
  ForEach([](IZtProjectExtension* x) { x->InitializeLifeNotification(); });
}
// Runs in registration order, not in reverse, so an extension that relies on an earlier one finds
// that one already finalized.
void TZtProjectExtensions::FinalizeLifeNotification() {
  ForEach([](IZtProjectExtension* x) { x->FinalizeLifeNotification(); });
}
void TZtProjectExtensions::RunPreparation(IZtProject* project) {
  CheckProject(project);
  ForEach([&](IZtProjectExtension* x) { x->RunPreparation(project); });
}
void TZtProjectExtensions::AfterLogin(IZtProject* project, bool loggedIn) {
  CheckProject(project);
  ForEach([&](IZtProjectExtension* x) { x->AfterLogin(project, loggedIn); });
}
void TZtProjectExtensions::CheckActiveCodePage(IZtProject* project) {
  CheckProject(project);
  ForEach([&](IZtProjectExtension* x) { x->CheckActiveCodePage(project); });
}
void TZtProjectExtensions::CheckLCIDCodePage(IZtProject* project) {
  CheckProject(project);
  ForEach([&](IZtProjectExtension* x) { x->CheckLCIDCodePage(project); });
}
void TZtProjectExtensions::CheckSingleVersion(IZtProject* project) {
  CheckProject(project);
  ForEach([&](IZtProjectExtension* x) { x->CheckSingleVersion(project); });
}
void TZtProjectExtensions::UpdateConfiguration(IZtProject* project) {
  CheckProject(project);
  ForEach([&](IZtProjectExtension* x) { x->UpdateConfiguration(project); });
}
void TZtProjectExtensions::SetNonInteractiveMode(IZtProject* project, bool value) {
  CheckProject(project);
  ForEach([&](IZtProjectExtension* x) { x->SetNonInteractiveMode(project, value); });
}
void TZtProjectExtensions::AboutConsoleApplication(IZtProject* project) {
  CheckProject(project);
  ForEach([&](IZtProjectExtension* x) { x->AboutConsoleApplication(project); });
}
void TZtProjectExtensions::AboutFinishConsoleApplication(IZtProject* project) {
  CheckProject(project);
  ForEach([&](IZtProjectExtension* x) { x->AboutFinishConsoleApplication(project); });
}
// Also first registered first; an extension that raises keeps the later ones from being stopped.
void TZtProjectExtensions::Stop(IZtProject* project) {
  CheckProject(project);
  ForEach([&](IZtProjectExtension* x) { x->Stop(project); });
}

IPtr<IZtApplicationContext> TZtProjectExtensions::GetAppContext() {
  if (!fAppContext) throw EProjectException(String(SNoAppContext));
  return fAppContext;
}

void TZtProjectExtensions::Dispose() {
  if (fExtensions) {
    // Must come before the list is cleared, since ForEach skips a null list. If an extension
    // raises, the list stays, and the next Dispose starts again from the first extension,
    // including those already disposed.
    ForEach([](IZtProjectExtension* x) { IntfCast<IZtDisposable>(x)->Dispose(); });
    fExtensions = nullptr;
  }
}

// Covers an owner that never called Dispose; after a completed one the null list makes this call
// do nothing.
void TZtProjectExtensions::BeforeDestruction() {
  try {
    Dispose();
  } catch (...) {
  }
  inherited::BeforeDestruction();
}

}  // namespace zt
