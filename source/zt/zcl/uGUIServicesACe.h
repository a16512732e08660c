// The GUI services of a project context: its dialog services and whether
// controls need adjusting for the user-interface language.
#pragma once

#include "zt/zcl/iGUIServicesACe.h"
#include "zt/zcl/uDialogServices.h"
#include "zt/zrl/uAppContext.h"

namespace zt {

class TZtGUIServicesACe : public TZtApplicationContextExtension, public virtual IZtGUIServicesACe {
 public:
  using inherited = TZtApplicationContextExtension;
  ZT_INTERFACE_TABLE(inherited, IZtGUIServicesACe)
  IPtr<IZtDialogServices> GetDialogServices() override { return fDialogServices; }
  void SetDialogServices(IZtDialogServices* value) override { fDialogServices = value; }
  // True for the user-interface languages "en" and "de".
  bool AdjustControlsNeeded() override;

 protected:
  void DoFinalize() override;

 private:
  IPtr<IZtDialogServices> fDialogServices;
};

// AdjustControlsNeeded for a language code.
bool ZtAdjustControlsNeededFor(StringView language);

}  // namespace zt
