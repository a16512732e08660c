// The project extension that shows errors in a message box.
#include "zt/zcl/uMessageBoxWhenErrorProject.h"

#include "zt/zrl/iInteractiveACe.h"
#include "zt/zcl/iShowWindowsACe.h"
#include "zt/zcl/uZRLMessageBox.h"

namespace zt {

void TZtMessageBoxWhenErrorProject::DoOnError(IZtProject* project, const Exception& e, const String& message) {
  // The inherited handling runs before the box is shown; an exception from it would leave the box
  // out.
  inherited::DoOnError(project, e, message);
  ShowErrorMessage(project, message);
}

void TZtMessageBoxWhenErrorProject::DoOnUnhandledException(IZtProject* project, const Exception& e,
                                                           const String& message) {
  inherited::DoOnUnhandledException(project, e, message);
  ShowErrorMessage(project, message);
}

// Both error hooks end here, so overriding this one method changes how either kind is shown.
void TZtMessageBoxWhenErrorProject::ShowErrorMessage(IZtProject* project, const String& message) {
  IPtr<IZtInteractiveACe> interactive = ContextQuery<IZtInteractiveACe>(GetAppContext().get());
  if (!interactive || !interactive->GetIsInteractive()) return;
  // Only the message text is shown, not the exception itself. The project must not be null, since
  // its title is read here.
  ZRLMessageBox::ShowMessage(project->ApplicationTitle(), message, mdStop, false, ZtTopMostNoParentForm());
}

}  // namespace zt
