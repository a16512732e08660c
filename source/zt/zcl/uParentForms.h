// A form kept as the parent of modal forms shown over it.
#pragma once

#include "zt/zrl/uZRLObjects.h"

namespace zt {

struct IZtParentForm : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{D6E19C0C-AD85-42A6-9AE5-5661742D403B}");
  // Shows the form modally over the kept parent; its modal result.
  virtual Integer ShowModalOnMe(TObject* form) = 0;
  virtual TObject* GetParentForm() = 0;
};

// Answered by a form that stands in for another: its first operation, asked
// with True, answers the real parent form for message boxes and modal
// forms.
struct IZtParentFormProvider : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{656F271E-6F73-487B-9B1D-1E36D62FE1F4}");
  virtual TObject* GetParentForm(bool real) = 0;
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
