// The GUI services of a project context.
#include "zt/zcl/uGUIServicesACe.h"

#include "zt/zrl/iUserLang.h"

namespace zt {

bool ZtAdjustControlsNeededFor(StringView language) { return language == u"en" || language == u"de"; }

bool TZtGUIServicesACe::AdjustControlsNeeded() { return ZtAdjustControlsNeededFor(CFxUserLang::UserLanguage()); }

void TZtGUIServicesACe::DoFinalize() {
  fDialogServices = nullptr;
  inherited::DoFinalize();
}

}  // namespace zt
