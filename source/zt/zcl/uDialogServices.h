// The dialog services of the GUI services: parent forms for modal forms.
#pragma once

#include "zt/zcl/uParentForms.h"

namespace zt {

class TZtDialogServices : public TZRLInterfacedObject, public virtual IZtDialogServices {
 public:
  using inherited = TZRLInterfacedObject;
  ZT_INTERFACE_TABLE(inherited, IZtDialogServices)
  IPtr<IZtParentForm> NewParentForm(TObject* form) override {
    return IPtr<IZtParentForm>(NewObject<TZtParentForm>(form));
  }
};

}  // namespace zt
