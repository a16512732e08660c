// The project extension that shows a project's errors and unhandled
// exceptions in a message box when the program runs interactively.
#pragma once

#include "zt/zrl/uProjectExtension.h"

namespace zt {

class TZtMessageBoxWhenErrorProject : public TZtProjectExtension {
 public:
  using inherited = TZtProjectExtension;

 protected:
  void DoOnError(IZtProject* project, const Exception& e, const String& message) override;
  void DoOnUnhandledException(IZtProject* project, const Exception& e, const String& message) override;
  // A stop message box captioned with the project's title, without beep or
  // owner window, top-most; nothing when the interactive-mode service says the
  // program runs non-interactively (or there is none).
  virtual void ShowErrorMessage(IZtProject* project, const String& message);
};

}  // namespace zt
