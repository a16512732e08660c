// The product action list controller (see uZCLActionListController.h): it
// generates the product's elements - button, check box, separator panel,
// combo button and control box.
#pragma once

#include "zt/zcl/uZCLActionListController.h"

namespace zt {

class TZtActionListController : public TZCLActionListController {
  VCL_CLASS(TZtActionListController, TZCLActionListController)
 public:
  explicit TZtActionListController(vcl::TComponent* owner = nullptr) : TZCLActionListController(owner) {}

 protected:
  vcl::TPersistentClass GetControlBoxClass() override;
  vcl::TPersistentClass GetButtonClass() override;
  vcl::TPersistentClass GetCheckBoxClass() override;
  vcl::TPersistentClass GetSeparatorClass() override;
  vcl::TPersistentClass GetComboButtonClass() override;
};

// Unit start-up: the classes of the stream (the controller's and the
// product control box's).
void InitializeZtActionListController();
void FinalizeZtActionListController();

}  // namespace zt
