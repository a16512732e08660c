// The framework project extension: registers the framework's basic
// services in the application contexts while the project starts - the
// environment, the interactive mode, the deferred timer release, the
// shutdown flag, the build information and every section service of
// ZANTOR.CFG (fourteen services, see the table in the source). The objects
// are made (the section services with their defaults) but neither
// initialised nor loaded: each is initialised by its context on its first
// query and reads its file on its first getter call, so registration reads
// no file.
//
// Failure: a context that refuses a registration (a GUID registered twice)
// ends the step with its error; the rows before stay registered. The rows
// of the project context need the extension to be connected to it
// (GetAppContext raises otherwise).
#pragma once

#include "zt/zrl/uProjectExtension.h"

namespace zt {

class TZtZantorProject : public TZtProjectExtension {
 public:
  using inherited = TZtProjectExtension;

 protected:
  void DoRegisterAplicationContextExtensions(IZtProject* project, IZtApplicationContext* topContext) override;
};

}  // namespace zt
