// The style context: the application context through which controls, grids
// and image routines reach the style service and the image-list registry.
// The GUI project extension sets it to the project context.
#pragma once

#include "zt/zrl/iAppContext.h"

namespace zt {

// Every application context answers IZtStyle (iAppContext.h).
// The context kept (empty until a GUI project registers, and after the
// unit's finalisation).
IPtr<IZtApplicationContext> ZtStyleContext();
void ZtSetStyleContext(IZtApplicationContext* context);
// The style context when a GUI project set one, else the top context.
IPtr<IZtApplicationContext> ZtStyleOrTopContext();

void FinalizeZRLStyle();

}  // namespace zt
