// The module's DLL project.
#include "base/lib/hbd/uHBDSAProject.h"

#include "zt/profilere/uProfilerProject.h"
#include "zt/zcl/uGUIProject.h"
#include "zt/zcl/uMessageBoxWhenErrorProject.h"
#include "zt/zrl/iFinalizeApp.h"
#include "zt/zrl/uWindowsProject.h"
#include "zt/zrl/uZantorProject.h"

namespace zt {

// Returned as the base type, so whoever runs the project reaches the overrides below through
// virtual calls.
TZtDLLProject* TZtHbdSAProject::NewProject() { return NewObject<TZtHbdSAProject>(); }

void TZtHbdSAProject::DoFinalize() {
  // Must precede the inherited step: swapped, the context would be disposed only after the base
  // project has finalized.
  ZtDisposeTopContext();
  inherited::DoFinalize();
}

void TZtHbdSAProject::AddProjectExtensions(IZtProjectExtensionsInternals* list) {
  inherited::AddProjectExtensions(list);
  // The temporary IPtr drops its reference when the statement ends, so the extension lives on only
  // through a reference the list takes; the same holds for the four below.
  list->RegisterExtension(IPtr<IZtProjectExtension>(NewObject<TZtWindowsProject>()).get());
  list->RegisterExtension(IPtr<IZtProjectExtension>(NewObject<TZtZantorProject>()).get());
  list->RegisterExtension(IPtr<IZtProjectExtension>(NewObject<TZtGUIProject>()).get());
  list->RegisterExtension(IPtr<IZtProjectExtension>(NewObject<TZtMessageBoxWhenErrorProject>()).get());
  list->RegisterExtension(IPtr<IZtProjectExtension>(NewObject<TZtProfilerProject>()).get());
}

IPtr<IZtApplication> TZtHbdSAProject::NewApplication() {
  return IPtr<IZtApplication>(NewObject<TZtDLLApplication>());
}

}  // namespace zt
