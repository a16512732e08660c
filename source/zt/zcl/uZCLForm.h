// The framework form: a platform form with one switch its descendants set,
// `SuppressIconAndTitle`, which the framework's form style hook reads: under
// a custom style the caption bar is painted without its icon and title.
#pragma once

#include "platform/vcl/VclForms.h"

namespace zt {

class TZCLForm : public vcl::TForm {
  VCL_CLASS(TZCLForm, vcl::TForm)
  explicit TZCLForm(vcl::TComponent* owner = nullptr) : vcl::TForm(owner) {}

  bool SuppressIconAndTitle() const { return fSuppressIconAndTitle; }

 protected:
  // Set by descendants (a form that shows its own title inside).
  void SetSuppressIconAndTitle(bool value) { fSuppressIconAndTitle = value; }

 private:
  bool fSuppressIconAndTitle = false;
};

}  // namespace zt
