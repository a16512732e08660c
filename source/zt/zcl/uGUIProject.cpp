// The GUI project extension.
#include "zt/zcl/uGUIProject.h"

#include "platform/vcl/VclBackend.h"
#include "zt/zrl/iInteractiveACe.h"

#include "base/lib/Core/uSimpleIOC.h"
#include "zt/zcl/iZRLStyle.h"
#include "zt/zcl/uGUIServicesACe.h"
#include "zt/zcl/uWinTaskBarACe.h"
#include "zt/zrl/uThreadPoolACe.h"

namespace zt {

namespace {

IPtr<IZtSimpleIOC> gIOC;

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
  vcl::SetInteractiveCheck(nullptr);
}

}  // namespace zt
