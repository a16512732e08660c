// A form kept as the parent of modal forms.
#include "zt/zcl/uParentForms.h"

#include "zt/zrl/uFunc.h"

namespace zt {

Integer TZtParentForm::ShowModalOnMe(TObject* form) { return ZtRunModalForm(form, fParentForm); }

}  // namespace zt
