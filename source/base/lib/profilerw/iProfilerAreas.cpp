// The registration of the area helpers.
#include "base/lib/profilerw/iProfilerAreas.h"

namespace zt {

void ZtRegisterProfilerAreas(IZtProfilerACe* aProfilerACe) {
  ZT_ASSERT(aProfilerACe);
  // Fails here rather than at the first helper when the object is no service.
  IPtr<IZtProfilerACeController> controller = IntfCast<IZtProfilerACeController>(aProfilerACe);
  (void)controller;
}

}  // namespace zt
