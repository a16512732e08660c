// The GUI project extension.
#include "zt/zcl/uGUIProject.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/vcl/VclBackend.h"
#include "platform/vcl/VclDialogs.h"
#include "platform/vcl/VclResponder.h"
#include "zt/zrl/iInteractiveACe.h"
#include "zt/zrl/iZRLThreadHelper.h"
#include "zt/zrl/uFunc.h"
#include "zt/zrl/uInteractiveACe.h"

#include "base/lib/Core/uSimpleIOC.h"
#include "zt/zcl/iZRLStyle.h"
#include "zt/zcl/uGUIServicesACe.h"
#include "zt/zcl/uWinTaskBarACe.h"
#include "zt/zrl/uThreadPoolACe.h"

namespace zt {

namespace {

IPtr<IZtSimpleIOC> gIOC;

// The special parent values of modal windows (no owner; no owner, top-most).
constexpr uintptr_t kGuiNoParentForm = 0xEFFFFFFF;
constexpr uintptr_t kGuiTopMostNoParentForm = 0xDFFFFFFF;

bool GuiIsSpecialParent(TObject* parent) {
  const auto value = reinterpret_cast<uintptr_t>(parent);
  return value == kGuiNoParentForm || value == kGuiTopMostNoParentForm;
}

vcl::TCustomForm* GuiParentForm(TObject* parent) {
  return parent && !GuiIsSpecialParent(parent) ? dynamic_cast<vcl::TCustomForm*>(parent) : nullptr;
}

// A responder script named by PLAVEX_RESPONDER_SCRIPT answers the modal
// windows of a process without a person (the host tool shows the settings
// dialog so). Loaded at the first modal window, when no responder is set.
std::unique_ptr<vcl::TScriptedResponder> gScriptResponder;

void GuiResponderFromEnvironment() {
  if (vcl::ModalResponder()) return;
  const char* file = std::getenv("PLAVEX_RESPONDER_SCRIPT");
  if (!file || !*file) return;
  std::ifstream in(file, std::ios::binary);
  if (!in) throw vcl::EResponderError(Format(u"Cannot read the responder script %s", {rtl::Utf8ToString(file)}));
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto responder = std::make_unique<vcl::TScriptedResponder>();
  responder->Load(rtl::Utf8ToString(text));
  responder->Install();
  gScriptResponder = std::move(responder);
}

String GuiWindowName(vcl::TCustomForm* form) { return form->Caption() + u" (" + form->ClassName() + u")"; }

// A form of the window kernel, shown modally on the main thread over its
// parent; anything else cannot be shown.
Integer GuiShowModal(TObject* form, TObject* parent) {
  auto* f = dynamic_cast<vcl::TCustomForm*>(form);
  if (!f) throw EZtCannotShowWindow(Format(SZtCannotShowWindow, {String(u" (") + form->ClassName() + u")"}));
  return ZRLThreadHelper::CallOnMainThread([&]() -> Integer {
    GuiResponderFromEnvironment();
    vcl::TCustomForm* p = GuiParentForm(parent);
    if (p && p != f) f->SetPopupParent(p);
    return f->ShowModal();
  });
}

// The flags of the platform's message box for a framework message.
Cardinal GuiMessageBoxFlags(const TZtMessageBoxRequest& r) {
  static const Cardinal kIcons[] = {vcl::MB_ICONHAND,     vcl::MB_ICONEXCLAMATION, vcl::MB_ICONQUESTION,
                                    vcl::MB_ICONASTERISK, vcl::MB_ICONEXCLAMATION, vcl::MB_ICONHAND};
  static const Cardinal kButtons[] = {vcl::MB_OK,    vcl::MB_OKCANCEL,      vcl::MB_RETRYCANCEL,    vcl::MB_YESNO,
                                      vcl::MB_YESNOCANCEL, vcl::MB_ABORTRETRYIGNORE, vcl::MB_YESNOCANCEL};
  Cardinal flags = 0;
  if (r.Type < std::size(kIcons)) flags |= kIcons[r.Type];
  if (r.Buttons < std::size(kButtons)) flags |= kButtons[r.Buttons];
  if (r.Default > 0 && r.Default <= 3) flags |= Cardinal(r.Default) << 8;
  if (r.Params.Contains(mdpHelp)) flags |= vcl::MB_HELP;
  if (r.Params.Contains(mdpSystemModal)) flags |= vcl::MB_SYSTEMMODAL;
  if (reinterpret_cast<uintptr_t>(r.ParentForm) == kGuiTopMostNoParentForm) flags |= vcl::MB_TOPMOST;
  return flags;
}

// A framework message as the platform's message box, on the main thread.
// The Yes/No/Cancel box of "yes, yes to all, cancel" gets its captions from
// a hook on its activation.
Integer GuiMessageBox(const TZtMessageBoxRequest& r) {
  return ZRLThreadHelper::CallOnMainThread([&]() -> Integer {
    GuiResponderFromEnvironment();
    // Nothing can show it: the refusal names the message, as the
    // interaction service does.
    if (!vcl::CanShowModal())
      throw EZtCannotShowWindow(Format(SZtCannotShowWindow, {Format(u"%0:s: %1:s\r\n%2:s", {r.Caption, r.Text, u""})}));
    vcl::TCustomForm* parent = GuiParentForm(r.ParentForm);
    const vcl::HWND owner = parent ? parent->Handle() : 0;
    vcl::HHOOK hook = 0;
    if (r.Buttons == mdbYesYesAllCancel) {
      hook = vcl::SetWindowsHookEx(vcl::WH_CBT, [&hook](Integer code, vcl::WPARAM w, vcl::LPARAM l) {
        if (code == vcl::HCBT_ACTIVATE) {
          const auto wnd = vcl::HWND(w);
          vcl::SetDlgItemText(wnd, vcl::IDYES, SZtYes);
          vcl::SetDlgItemText(wnd, vcl::IDNO, u"Áno všetko");
          vcl::SetDlgItemText(wnd, vcl::IDCANCEL, u"Prerušiť");
          vcl::UnhookWindowsHookEx(hook);
        }
        return vcl::CallNextHookEx(hook, code, w, l);
      });
    }
    struct TUnhook {
      vcl::HHOOK& Hook;
      ~TUnhook() {
        if (Hook) vcl::UnhookWindowsHookEx(Hook);
      }
    } unhook{hook};
    return vcl::MessageBox(owner, r.Text, r.Caption, GuiMessageBoxFlags(r));
  });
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
  throw ECannotShowWindow(own ? own->GetErrorMessage() : Format(SZtWindowCannotBeShown, {name}));
}

void Register(IZtApplicationContext* context, const TGUID& iid, const IPtr<IInterface>& service) {
  IntfCast<IZtApplicationContextInternals>(IPtr<IZtApplicationContext>(context))->RegisterExtension(iid, service.get());
}

}  // namespace

void TZtCustomGUIProject::DoRegisterAplicationContextExtensions(IZtProject* project,
                                                                IZtApplicationContext* topContext) {
  inherited::DoRegisterAplicationContextExtensions(project, topContext);
  const IPtr<IZtApplicationContext> own = GetAppContext();
  Register(topContext, IZtWinTaskBarACe::IID, gIOC->New(ZtWinTaskBarACeKey));
  Register(own.get(), IZtGUIServicesACe::IID, gIOC->New(ZtGUIServicesACeKey));
  Register(topContext, IZtThreadPoolACe::IID,
           IPtr<IInterface>(static_cast<IZtThreadPoolACe*>(NewObject<TZtThreadPoolACe>())));
  ZtSetStyleContext(own.get());
}

void TZtCustomGUIProject::DoRunPreparation(IZtProject* project) {
  inherited::DoRunPreparation(project);
  IPtr<IZtGUIServicesACe> services = ContextGet<IZtGUIServicesACe>(GetAppContext().get());
  services->SetDialogServices(IPtr<IZtDialogServices>(NewObject<TZtDialogServices>()).get());
}

void TZtCustomGUIProject::DoDispose() {
  if (IPtr<IZtApplicationContext> context = GetAppContext())
    if (IPtr<IZtThreadPoolACe> pool = ContextQuery<IZtThreadPoolACe>(context.get())) pool->ShutDown();
  inherited::DoDispose();
}

void TZtCustomGUIProjectWithStyle::DoRegisterAplicationContextExtensions(IZtProject* project,
                                                                         IZtApplicationContext* topContext) {
  inherited::DoRegisterAplicationContextExtensions(project, topContext);
}

void TZtCustomGUIProjectWithStyle::DoRunPreparation(IZtProject* project) {
  inherited::DoRunPreparation(project);
  ApplyStoredStyle(project);
}

void TZtGUIProject::ApplyStoredStyle(IZtProject*) {
  // No style service in this build: the stored style stays unapplied.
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
  ZtSetDefaultModalDisplay(GuiShowModal, GuiMessageBox, [](TObject* form) {
    auto* f = dynamic_cast<vcl::TCustomForm*>(form);
    return f ? f->Caption() : String();
  });
  gIOC = ZtNewSimpleIOC();
  gIOC->RegisterType(ZtWinTaskBarACeKey, [] {
    return IPtr<IInterface>(static_cast<IZtWinTaskBarACe*>(NewObject<TZtWinTaskBarACe>()));
  });
  gIOC->RegisterType(ZtGUIServicesACeKey, [] {
    return IPtr<IInterface>(static_cast<IZtGUIServicesACe*>(NewObject<TZtGUIServicesACe>()));
  });
}

void FinalizeGUIProject() {
  gIOC = nullptr;
  ZtSetDefaultModalDisplay(nullptr, nullptr, nullptr);
  gScriptResponder.reset();
  vcl::SetModalRefusalHandler(nullptr);
  vcl::SetInteractiveCheck(nullptr);
}

}  // namespace zt
