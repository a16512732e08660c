// The framework project extension's registration table.
#include "zt/zrl/uZantorProject.h"

#include <functional>

#include "zt/zrl/uBuildInfoACe.h"
#include "zt/zrl/uFreeTimerLaterACe.h"
#include "zt/zrl/uInteractiveACe.h"
#include "zt/zrl/uProjectShutdownACe.h"
#include "zt/zrl/uThreadPoolConfigACe.h"
#include "zt/zrl/uZantorBIACe.h"
#include "zt/zrl/uZantorClientACe.h"
#include "zt/zrl/uZantorDataProtectionACe.h"
#include "zt/zrl/uZantorEnvACe.h"
#include "zt/zrl/uZantorScriptDebuggerACe.h"
#include "zt/zrl/uZantorServerACe.h"
#include "zt/zrl/uZantorTasksACe.h"
#include "zt/zrl/uZantorTelemetryACe.h"
#include "zt/zrl/uZantorUnusedNumbersACe.h"

namespace zt {

namespace {

// Registers the framework's services from a table while a project starts. Each row pairs an
// interface id with a context level and a factory, and the loop makes the service, picks the
// context and registers it there, in table order. A service is made only when its row is reached,
// so an error leaves those of later rows unmade.
enum class TTarget { Top, Project };

// Holds a factory rather than an object, so building the table makes no service.
struct TRegistration {
  TGUID IID;
  TTarget Target;
  // The new service, as the interface it is registered under.
  std::function<IPtr<IInterface>()> Create;
};

template <class C, class I>
TRegistration Row(TTarget target) {
  return {I::IID, target, [] { return IPtr<IInterface>(static_cast<I*>(NewObject<C>())); }};
}

}  // namespace

void TZtZantorProject::DoRegisterAplicationContextExtensions(IZtProject* project,
                                                              IZtApplicationContext* topContext) {
  // The base class's step runs before any row is registered.
  inherited::DoRegisterAplicationContextExtensions(project, topContext);
  const TRegistration rows[] = {
      Row<TZtZantorEnvACe, IZtZantorEnvACe>(TTarget::Top),
      Row<TZtZantorClientACE, IZtZantorClientACe>(TTarget::Top),
      Row<TZtInteractiveACe, IZtInteractiveACe>(TTarget::Top),
      Row<TZtFreeTimerLaterACe, IZtFreeTimerLaterACe>(TTarget::Top),
      Row<TZtZantorServerACe, IZtZantorServerACe>(TTarget::Top),
      Row<TZtZantorBIACE, IZtZantorBIACe>(TTarget::Top),
      Row<TZtZantorScriptDebuggerACe, IZtZantorScriptDebuggerACe>(TTarget::Top),
      Row<TZtZantorUnusedNumbersACe, IZtZantorUnusedNumbersACe>(TTarget::Project),
      Row<TZtBuildInfoACe, IZtBuildInfoACe>(TTarget::Top),
      Row<TZtProjectShutdownACe, IZtProjectShutdownACe>(TTarget::Project),
      Row<TZtZantorDataProtectionACe, IZtZantorDataProtectionACe>(TTarget::Project),
      Row<TZtZantorTasksACe, IZtZantorTasksACe>(TTarget::Project),
      Row<TZtZantorTelemetryACe, IZtZantorTelemetryACe>(TTarget::Top),
      Row<TZtThreadPoolConfigACe, IZtThreadPoolConfigACe>(TTarget::Top),
  };
  for (const TRegistration& row : rows) {
    // This reference keeps the service alive during the registration and releases it at the end of
    // the pass, also when an error is raised.
    const IPtr<IInterface> service = row.Create();
    // Only the chosen branch is evaluated, so GetAppContext is called for Project rows alone.
    // Without a connected context the first seven rows, all Top, are registered before the eighth
    // raises.
    const IPtr<IZtApplicationContext> context =
        row.Target == TTarget::Top ? IPtr<IZtApplicationContext>(topContext) : GetAppContext();
    IntfCast<IZtApplicationContextInternals>(context)->RegisterExtension(row.IID, service.get());
  }
}

}  // namespace zt
