// The project extension that switches the exception hook on during the
// preparation phase and off at disposal.
#pragma once

#include "zt/zrl/uProjectExtension.h"

namespace zt {

class TZtWindowsProject : public TZtProjectExtension {
 protected:
  // Hooks the exception tracking and installs the "ExceptionHook" log's
  // notifier, writing what happened to the "ExceptionHooked" log.
  void DoRunPreparation(IZtProject* project) override;
  // Unhooks and removes the notifier.
  void DoDispose() override;
};

}  // namespace zt
