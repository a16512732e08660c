/*
 * Reads a form's style, answering fsNormal for a null form.
 */
#include "zt/zcl/uHelperTCustomForm.h"

namespace zt {

vcl::TFormStyle TCustomFormHelper::GetFormStyleField(const vcl::TCustomForm* form) {
  return form ? form->FormStyle() : vcl::fsNormal;
}

}  // namespace zt
