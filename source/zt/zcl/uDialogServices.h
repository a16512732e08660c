// The dialog services of the GUI services: parent forms for modal forms.
#pragma once

#include "zt/zcl/uParentForms.h"

namespace zt {

struct IZtDialogServices : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{88EFF80D-25D2-4DEF-9095-94832ACBA94E}");
  virtual IPtr<IZtParentForm> NewParentForm(TObject* form) = 0;
};

class TZtDialogServices : public TZRLInterfacedObject, public virtual IZtDialogServices {
 public:
  using inherited = TZRLInterfacedObject;
  ZT_INTERFACE_TABLE(inherited, IZtDialogServices)
  IPtr<IZtParentForm> NewParentForm(TObject* form) override {
    return IPtr<IZtParentForm>(NewObject<TZtParentForm>(form));
  }
};

}  // namespace zt
