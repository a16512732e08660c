// The GUI project extension.
#include "zt/zcl/uGUIProject.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/vcl/VclBackend.h"
#include "platform/vcl/VclDialogs.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclResponder.h"
#include "zt/zrl/iInteractiveACe.h"
#include "platform/classes/ClassesThread.h"
#include "zt/zrl/uDLLProject.h"
#include "zt/zrl/uError.h"
#include "zt/zrl/uFunc.h"
#include "zt/zrl/uInteractiveACe.h"
#include "zt/zrl/uZRLLogs.h"

#include "base/lib/Core/uSimpleIOC.h"
#include "zt/zcl/iZCLDialogs.h"
#include "zt/zcl/iZRLStyle.h"
#include "zt/zcl/uGUIServicesACe.h"
#include "zt/zcl/uImageListACe.h"
#include "zt/zcl/uVeltoStylesACe.h"
#include "zt/zcl/uWaitWin.h"
#include "zt/zcl/uWinTaskBarACe.h"
#include "zt/zcl/uZCLMessageBoxForm.h"
#include "zt/zcl/uZRLMessageBox.h"
#include "zt/zrl/uThreadPoolACe.h"

namespace zt {

namespace {

IPtr<IZtSimpleIOC> gIOC;
std::span<const Integer> gClassesGridGuidsOrder;

// A responder script named by PLAVEX_RESPONDER_SCRIPT answers the modal
// windows of a process without a person (the host tool shows the settings
// dialog so), once the host allowed it. Loaded on the main thread at the
// first modal window, when no responder is set.
std::unique_ptr<vcl::TScriptedResponder> gScriptResponder;
std::atomic<bool> gResponderScriptAllowed{false};
// The script was ignored once already (logged once).
bool gResponderScriptIgnored = false;

constexpr char16_t SResponderScriptActive[] =
    u"Modálne okná odpovedá skript %s (PLAVEX_RESPONDER_SCRIPT), ktorý hostiteľ povolil";
constexpr char16_t SResponderScriptIgnored[] =
    u"PLAVEX_RESPONDER_SCRIPT (%s) sa nepoužije: hostiteľ odpovede skriptom nepovolil";

const char* ResponderScriptFile() {
  const char* file = std::getenv("PLAVEX_RESPONDER_SCRIPT");
  return file && *file ? file : nullptr;
}

// Any thread: a script will answer the next modal window.
bool ResponderScriptPending() { return gResponderScriptAllowed.load() && ResponderScriptFile(); }

void GuiResponderFromEnvironment() {
  // Allowed no longer: the script answers nothing more.
  if (gScriptResponder && !gResponderScriptAllowed.load()) gScriptResponder.reset();
  if (vcl::ModalResponder()) return;
  const char* file = ResponderScriptFile();
  if (!file) return;
  if (!gResponderScriptAllowed.load()) {
    if (!gResponderScriptIgnored)
      ZtLogProjectEvent(llWarning, Format(SResponderScriptIgnored, {rtl::Utf8ToString(file)}));
    gResponderScriptIgnored = true;
    return;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) throw vcl::EResponderError(Format(u"Cannot read the responder script %s", {rtl::Utf8ToString(file)}));
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto responder = std::make_unique<vcl::TScriptedResponder>();
  responder->Load(rtl::Utf8ToString(text));
  responder->Install();
  gScriptResponder = std::move(responder);
  ZtLogProjectEvent(llWarning, Format(SResponderScriptActive, {rtl::Utf8ToString(file)}));
}

String GuiWindowName(vcl::TCustomForm* form) { return form->Caption() + u" (" + form->ClassName() + u")"; }

// The framework's refusal of a window nothing can show: once the display
// went away, that (and that the program must run again); else the form's
// own text, or the plain refusal naming the window.
String GuiRefusalText(const String& windowName, IZtCannotShowFormErrorMessage* own) {
  if (const String lost = vcl::DisplayLostReason(); !lost.empty())
    return Format(SZtWindowDisplayLost, {windowName, lost});
  return own ? own->GetErrorMessage() : Format(SZtWindowCannotBeShown, {windowName});
}

// Runs work that shows windows on the main thread (see ZtShowOnGuiThread).
// Windows are the main thread's alone: the window kernel cannot host a
// window of another thread, so a worker's window is shown by the main
// thread's message loop, and refused when none runs.
void GuiRunOnMainThread(const String& windowName, IZtCannotShowFormErrorMessage* errorMessage,
                        const std::function<void()>& show) {
  if (vcl::IsMainThread()) {
    GuiResponderFromEnvironment();
    show();
    return;
  }
  // Decided here, without waiting for the main thread: a window the window
  // kernel could not show (not interactive; no display and no responder)
  // is refused as the main thread refuses it - unless a display of the
  // caller's own is registered.
  const bool kernelCanShow = vcl::ProcessIsInteractive() &&
                             (vcl::ModalResponder() || ResponderScriptPending() || vcl::DisplayMayShowWindows());
  if (!kernelCanShow && !ZtModalHookRegistered()) throw ECannotShowWindow(GuiRefusalText(windowName, errorMessage));
  const bool shown = vcl::TThread::SynchronizeInLoop([&] {
    GuiResponderFromEnvironment();
    show();
  });
  if (!shown) throw ECannotShowWindow(Format(SZtWindowNeedsGuiThread, {windowName}));
}

// A form of the window kernel, shown modally over its parent through the
// framework's modal-dialog rules (on the main thread); anything else
// cannot be shown.
Integer GuiShowModal(TObject* form, TObject* parent) {
  auto* f = dynamic_cast<vcl::TCustomForm*>(form);
  if (!f) throw EZtCannotShowWindow(Format(SZtCannotShowWindow, {String(u" (") + form->ClassName() + u")"}));
  Integer result = 0;
  ZtShowOnGuiThread(GuiWindowName(f), dynamic_cast<IZtCannotShowFormErrorMessage*>(f),
                    [&] { result = ZCLDialog::ShowModal(f, parent); });
  return result;
}

// A framework message as the framework's message box form, over the main
// thread's modal loop.
Integer GuiMessageBox(const TZtMessageBoxRequest& r) {
  const String name = Format(u"%0:s: %1:s\r\n%2:s", {r.Caption, r.Text, u""});
  Integer result = 0;
  ZtShowOnGuiThread(name, nullptr, [&] {
    // Nothing can show it: the refusal names the message, as the
    // interaction service does.
    if (!vcl::CanShowModal()) throw EZtCannotShowWindow(GuiRefusalText(name, nullptr));
    result = ZCLMessageBox::Show(r.Caption, r.Text, r.Type, r.Buttons, r.Default, r.Params, r.WithBeep,
                                 r.ParentForm, r.HelpContext);
  });
  return result;
}

// The framework's refusal of a window that cannot be shown modally: the
// interaction service's own (with the form's text when it has one), else
// the same text for a process without a display.
void GuiRefuseModal(vcl::TCustomForm* form, vcl::TModalRefusal reason) {
  const String name = GuiWindowName(form);
  auto* own = dynamic_cast<IZtCannotShowFormErrorMessage*>(form);
  if (reason == vcl::TModalRefusal::NotInteractive)
    if (const IPtr<IZtApplicationContext> top = ZtTopContext())
      if (const IPtr<IZtInteractiveACe> service = ContextQuery<IZtInteractiveACe>(top.get()))
        service->CheckCanShowWindow(name, own);
  throw ECannotShowWindow(GuiRefusalText(name, own));
}

// The application's report of an error that no handler took (a command
// of a window that failed: a file that would not open, a filter that does
// not compile): the project log (the system log outside a project), then a
// stop box with its message where a window can be shown, as on any
// desktop; where none can (no display, not interactive), standard error.
void GuiShowException(const rtl::Exception& e) {
  const String line = e.ClassName() + u": " + e.Message();
  ZtLogProjectEvent(llException, line);
  try {
    const String title = vcl::Application && !vcl::Application->Title().empty() ? vcl::Application->Title()
                                                                                : ZtApplicationTitle();
    ZRLMessageBox::ShowMessage(title, e.Message(), mdStop, false, nullptr);
    return;
  } catch (...) {
  }
  std::fprintf(stderr, "%s\n", rtl::StringToUtf8(line).c_str());
}

void Register(IZtApplicationContext* context, const TGUID& iid, const IPtr<IInterface>& service) {
  IntfCast<IZtApplicationContextInternals>(IPtr<IZtApplicationContext>(context))->RegisterExtension(iid, service.get());
}

}  // namespace

void TZtCustomGUIProject::DoRegisterAplicationContextExtensions(IZtProject* project,
                                                                IZtApplicationContext* topContext) {
  inherited::DoRegisterAplicationContextExtensions(project, topContext);
  const IPtr<IZtApplicationContext> own = GetAppContext();
  Register(topContext, IZtImageListACe::IID, gIOC->New(ZtImageListACeKey));
  Register(topContext, IZtWinTaskBarACe::IID, gIOC->New(ZtWinTaskBarACeKey));
  Register(own.get(), IZtGUIServicesACe::IID, gIOC->New(ZtGUIServicesACeKey));
  Register(topContext, IZtThreadPoolACe::IID,
           IPtr<IInterface>(static_cast<IZtThreadPoolACe*>(NewObject<TZtThreadPoolACe>())));
  ZtSetStyleContext(own.get());
}

void TZtCustomGUIProject::DoRunPreparation(IZtProject* project) {
  inherited::DoRunPreparation(project);
  // The attaching thread's wait windows show on the task bar and let the
  // wait form paint.
  TZtWaitWinManager& waitWin = ThreadWaitWinManager();
  waitWin.SetProcessFormsMessages(true);
  IPtr<IZtApplicationContext> projectContext;
  IPtr<IZtAppContext> own;
  if (project && Supports<IZtAppContext>(static_cast<IInterface*>(project), own)) projectContext = own->GetAppContext();
  waitWin.SetWinTaskBarACe(projectContext ? ContextQuery<IZtWinTaskBarACe>(projectContext.get()).get() : nullptr);
  IPtr<IZtGUIServicesACe> services = ContextGet<IZtGUIServicesACe>(GetAppContext().get());
  services->SetDialogServices(IPtr<IZtDialogServices>(NewObject<TZtDialogServices>()).get());
  ZtCheckClassesGridGuidsOrder(gClassesGridGuidsOrder);
}

void ZtAllowResponderScript(bool allow) { gResponderScriptAllowed.store(allow); }
bool ZtResponderScriptAllowed() { return gResponderScriptAllowed.load(); }

void ZtCheckClassesGridGuidsOrder(std::span<const Integer> firstFields) {
  for (size_t i = 0; i < firstFields.size(); ++i)
    ZT_ASSERT_MSG(firstFields[i] == Integer(i), u"Invalid order in aClassesGridGuids");
}

void ZtSetClassesGridGuidsOrder(std::span<const Integer> firstFields) { gClassesGridGuidsOrder = firstFields; }

void TZtCustomGUIProject::DoDispose() {
  ThreadWaitWinManager().SetWinTaskBarACe(nullptr);
  if (IPtr<IZtApplicationContext> context = GetAppContext())
    if (IPtr<IZtThreadPoolACe> pool = ContextQuery<IZtThreadPoolACe>(context.get())) pool->ShutDown();
  inherited::DoDispose();
}

void TZtCustomGUIProjectWithStyle::DoRegisterAplicationContextExtensions(IZtProject* project,
                                                                         IZtApplicationContext* topContext) {
  inherited::DoRegisterAplicationContextExtensions(project, topContext);
  Register(topContext, IZtVeltoStyleManagerACe::IID, gIOC->New(ZtVeltoStyleManagerACeKey));
}

void TZtCustomGUIProjectWithStyle::DoRunPreparation(IZtProject* project) {
  inherited::DoRunPreparation(project);
  ApplyStoredStyle(project);
}

void TZtGUIProject::ApplyStoredStyle(IZtProject* project) {
  // Unlike the project's own ApplyStyle, a style that cannot be applied
  // ends the attach.
  const IPtr<IZtApplicationContext> context = IntfCast<IZtAppContext>(IPtr<IInterface>(project))->GetAppContext();
  ContextGet<IZtVeltoStyleManagerACe>(context.get())->SetStyleFromRegistry(ssVelto);
}

void InitializeGUIProject() {
  // The window kernel connects to a display only for an interactive process.
  vcl::SetInteractiveCheck([] {
    const IPtr<IZtApplicationContext> top = ZtTopContext();
    if (!top) return false;
    const IPtr<IZtInteractiveACe> service = ContextQuery<IZtInteractiveACe>(top.get());
    return service && service->GetIsInteractive();
  });
  vcl::SetModalRefusalHandler(GuiRefuseModal);
  vcl::TApplication::SetShowExceptionHook(GuiShowException);
  ZtSetGuiThreadRunner(GuiRunOnMainThread);
  // A display that went away (a logout, a dropped forwarded display) ends
  // the windows' loops; the system log says why.
  vcl::SetDisplayLostHandler([](const String& reason) { CFxLog::Log(LogSysLog, llCritical, reason); });
  ZtSetDefaultModalDisplay(GuiShowModal, GuiMessageBox, [](TObject* form) {
    auto* f = dynamic_cast<vcl::TCustomForm*>(form);
    return f ? f->Caption() : String();
  });
  gIOC = ZtNewSimpleIOC();
  gIOC->RegisterType(ZtWinTaskBarACeKey, [] {
    return IPtr<IInterface>(static_cast<IZtWinTaskBarACe*>(NewObject<TZtWinTaskBarACe>()));
  });
  gIOC->RegisterType(ZtImageListACeKey, [] {
    return IPtr<IInterface>(static_cast<IZtImageListACe*>(NewObject<TZtImageListACe>()));
  });
  gIOC->RegisterType(ZtGUIServicesACeKey, [] {
    return IPtr<IInterface>(static_cast<IZtGUIServicesACe*>(NewObject<TZtGUIServicesACe>()));
  });
  gIOC->RegisterType(ZtVeltoStyleManagerACeKey, [] {
    return IPtr<IInterface>(static_cast<IZtVeltoStyleManagerACe*>(NewObject<TZtVeltoStyleManagerACe>()));
  });
}

void FinalizeGUIProject() {
  gIOC = nullptr;
  ZtSetDefaultModalDisplay(nullptr, nullptr, nullptr);
  ZtSetGuiThreadRunner(nullptr);
  gScriptResponder.reset();
  gResponderScriptAllowed.store(false);
  gResponderScriptIgnored = false;
  vcl::SetModalRefusalHandler(nullptr);
  vcl::TApplication::SetShowExceptionHook(nullptr);
  vcl::SetDisplayLostHandler(nullptr);
  vcl::SetInteractiveCheck(nullptr);
}

}  // namespace zt
