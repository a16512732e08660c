// Framework access to a platform form's state that its hooks need.
#pragma once

#include "platform/vcl/VclForms.h"

namespace zt {

struct TCustomFormHelper {
  TCustomFormHelper() = delete;
  // The form's form style as stored, without anything a change of it would
  // do (fsNormal for nil).
  static vcl::TFormStyle GetFormStyleField(const vcl::TCustomForm* form);
};

}  // namespace zt
