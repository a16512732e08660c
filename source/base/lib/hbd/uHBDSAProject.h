// The module's DLL project: names the project ("ZA VIR Ovavud", also the
// name of its log), supplies the application object and chooses the project
// extensions and their order. Detaching disposes the process-wide top
// application context.
#pragma once

#include "zt/zrl/uDLLProject.h"

namespace zt {

class TZtHbdSAProject : public TZtDLLProject {
 public:
  using inherited = TZtDLLProject;

  // The project class handed to RunApp.
  static TZtDLLProject* NewProject();

 protected:
  String GetProjectName() override { return u"ZA VIR Ovavud"; }
  void DoFinalize() override;
  void AddProjectExtensions(IZtProjectExtensionsInternals* list) override;
  IPtr<IZtApplication> NewApplication() override;
};

}  // namespace zt
