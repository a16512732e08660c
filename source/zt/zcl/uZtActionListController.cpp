/*
 * Tells the framework's action list controller which concrete classes to use for the elements it
 * generates, and enters the controller itself in the class registry used for streaming.
 */
#include "zt/zcl/uZtActionListController.h"

#include "zt/zcl/uZtButton.h"
#include "zt/zcl/uZtCheckBox.h"
#include "zt/zcl/uZtComboButton.h"
#include "zt/zcl/uZtControlBox.h"
#include "zt/zcl/uZtPanel.h"

namespace zt {

using namespace vcl;

// The five overrides return class references, not instances, so nothing is constructed here; what
// is built from them is an object of the product class.
TPersistentClass TZtActionListController::GetControlBoxClass() { return TZtControlBox::StaticClass(); }
TPersistentClass TZtActionListController::GetButtonClass() { return TZtButton::StaticClass(); }
TPersistentClass TZtActionListController::GetCheckBoxClass() { return TZtCheckBox::StaticClass(); }
TPersistentClass TZtActionListController::GetSeparatorClass() { return TZtPanel::StaticClass(); }
TPersistentClass TZtActionListController::GetComboButtonClass() { return TZtComboButton::StaticClass(); }

// The product control box the controller makes is registered by the
// framework control box's unit.
void InitializeZtActionListController() { RegisterClass(TZtActionListController::StaticClass()); }

void FinalizeZtActionListController() { UnRegisterClass(TZtActionListController::StaticClass()); }

}  // namespace zt
