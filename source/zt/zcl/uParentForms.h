// A form kept as the parent of modal forms shown over it.
#pragma once

#include "zt/zcl/iGUIServicesACe.h"
#include "zt/zrl/uZRLObjects.h"

namespace zt {

// Answered by a form that stands in for another: its first operation, asked
// with True, answers the real parent form for message boxes and modal
// forms.
struct IZtParentFormProvider : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{656F271E-6F73-487B-9B1D-1E36D62FE1F4}");
  virtual TObject* ProvideParentForm(bool real) = 0;
};

class TZtParentForm : public TZRLInterfacedObject, public virtual IZtParentForm {
 public:
  using inherited = TZRLInterfacedObject;
  ZT_INTERFACE_TABLE(inherited, IZtParentForm)
  // The form is not owned.
  explicit TZtParentForm(TObject* parentForm) : fParentForm(parentForm) {}
  Integer ShowModalOnMe(TObject* form) override;
  TObject* GetParentForm() override { return fParentForm; }

 private:
  TObject* fParentForm;
};

}  // namespace zt
