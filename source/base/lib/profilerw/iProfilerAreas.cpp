// The registration of the area helpers.
#include "base/lib/profilerw/iProfilerAreas.h"

#include "base/lib/profilerw/rProfilerALAWrapper.h"
#include "base/lib/profilerw/rProfilerAutoServerTaskWrapper.h"
#include "base/lib/profilerw/rProfilerBOWrapper.h"
#include "base/lib/profilerw/rProfilerCMDWrapper.h"
#include "base/lib/profilerw/rProfilerCPNTWrapper.h"
#include "base/lib/profilerw/rProfilerCRPWrapper.h"
#include "base/lib/profilerw/rProfilerCacheWrapper.h"
#include "base/lib/profilerw/rProfilerDataProtectionWrapper.h"
#include "base/lib/profilerw/rProfilerDataSetWrapper.h"
#include "base/lib/profilerw/rProfilerDynamicSQLWrapper.h"
#include "base/lib/profilerw/rProfilerEWrapper.h"
#include "base/lib/profilerw/rProfilerFRWrapper.h"
#include "base/lib/profilerw/rProfilerPCHWrapper.h"
#include "base/lib/profilerw/rProfilerPSAWrapper.h"
#include "base/lib/profilerw/rProfilerRCWrapper.h"
#include "base/lib/profilerw/rProfilerRollWrapper.h"
#include "base/lib/profilerw/rProfilerSCMWrapper.h"
#include "base/lib/profilerw/rProfilerSCRWrapper.h"
#include "base/lib/profilerw/rProfilerSGWrapper.h"
#include "base/lib/profilerw/rProfilerSHellWrapper.h"
#include "base/lib/profilerw/rProfilerSITEWrapper.h"
#include "base/lib/profilerw/rProfilerSRVWrapper.h"
#include "base/lib/profilerw/rProfilerServiceManagerWrapper.h"
#include "base/lib/profilerw/rProfilerTCPWrapper.h"
#include "base/lib/profilerw/rProfilerUCWrapper.h"
#include "base/lib/profilerw/rProfilerUFWrapper.h"
#include "base/lib/profilerw/rProfilerUserInteractionWrapper.h"
#include "base/lib/profilerw/rProfilerWebAPIWrapper.h"

namespace zt {

// Reaches the service through its controller interface and hands it one new helper per area, in
// the order of the statements below. The calls do not check for earlier registrations, so a second
// run on the same service would offer it codes it already holds.
void ZtRegisterProfilerAreas(IZtProfilerACe* aProfilerACe) {
  ZT_ASSERT(aProfilerACe);
  // RegisterArea is called on the controller interface, so the service passed in has to implement
  // that one as well as IZtProfilerACe.
  IPtr<IZtProfilerACeController> controller = IntfCast<IZtProfilerACeController>(aProfilerACe);
  // The helper arrives as a bare pointer to a new object. The local IPtr holds it during the call
  // and lets go when the lambda returns, so from then on the helper lives only by the references
  // the service keeps.
  const auto Register = [&](IZtProfilerArea* aArea) {
    IPtr<IZtProfilerArea> area(aArea);
    controller->RegisterArea(area.get());
  };
  // A helper is built and registered before the next one is built. The place of a line here is its
  // place in the code list of the header, so moving or inserting a line means changing that list
  // too.
  Register(NewObject<TZtProfilerAreaBO>());
  Register(NewObject<TZtProfilerAreaPSA>());
  Register(NewObject<TZtProfilerAreaSCR>());
  Register(NewObject<TZtProfilerAreaTCP>());
  Register(NewObject<TZtProfilerAreaRoll>());
  Register(NewObject<TZtProfilerAreaPersistChannel>());
  Register(NewObject<TZtProfilerAreaAppServer>());
  // Eighth call, eighth code in the header's list: the constructor of this class passes "ALA".
  Register(NewObject<TZtProfilerAreaActionListAction>());
  Register(NewObject<TZtProfilerAreaSiteForm>());
  Register(NewObject<TZtProfilerAreaShowGrid>());
  Register(NewObject<TZtProfilerAreaUserForm>());
  Register(NewObject<TZtProfilerAreaException>());
  Register(NewObject<TZtProfilerAreaRestoreConnection>());
  Register(NewObject<TZtProfilerAreaUpdateConnection>());
  Register(NewObject<TZtProfilerAreaFR>());
  Register(NewObject<TZtProfilerAreaShell>());
  Register(NewObject<TZtProfilerAreaCRP>());
  Register(NewObject<TZtProfilerAreaSCM>());
  Register(NewObject<TZtProfilerAreaUserInteraction>());
  // Twentieth call, which meets "AST" in the header's list.
  Register(NewObject<TZtProfilerAreaAutoServerTask>());
  Register(NewObject<TZtProfilerAreaServiceManager>());
  Register(NewObject<TZtProfilerAreaCPNT>());
  Register(NewObject<TZtProfilerAreaDataSet>());
  Register(NewObject<TZtProfilerAreaDataProtection>());
  Register(NewObject<TZtProfilerAreaDynamicSQL>());
  Register(NewObject<TZtProfilerAreaCache>());
  Register(NewObject<TZtProfilerAreaWebAPI>());
  // The twenty-eighth and last call; the header's list ends with BND here, so a code cannot be
  // told from the class name.
  Register(NewObject<TZtProfilerAreaCMD>());
}

}  // namespace zt
