// A form kept as the parent of modal forms.
#include "zt/zcl/uParentForms.h"

#include "platform/vcl/VclForms.h"
#include "zt/zcl/iZCLDialogs.h"
#include "zt/zrl/uFunc.h"

namespace zt {

Integer TZtParentForm::ShowModalOnMe(TObject* form) {
  if (auto* dialog = dynamic_cast<vcl::TCustomForm*>(form)) return ZCLDialog::ShowModal(dialog, fParentForm);
  return ZtRunModalForm(form, fParentForm);
}

}  // namespace zt
