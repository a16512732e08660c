// Framework operations on the platform's forms.
#include "zt/zcl/uHelperTForm.h"

namespace zt {

namespace {

// Reaches the control's protected key handling.
struct TFormKeyHandlingAccess : vcl::TWinControl {
  static bool RunKeyPress(vcl::TWinControl* control, vcl::TMessage& message) {
    return (control->*&TFormKeyHandlingAccess::DoKeyPress)(message);
  }
};

}  // namespace

const std::vector<vcl::TCustomForm*>& PopupChildren(vcl::TCustomForm* form) {
  static const std::vector<vcl::TCustomForm*> none;
  return form ? form->PopupChildren() : none;
}

void RemovePopupChild(vcl::TCustomForm* form, vcl::TCustomForm* child) {
  if (form) form->RemovePopupChild(child);
}

bool CallDoKeyPress(vcl::TCustomForm* form, vcl::TMessage& keyMessage) {
  return form && TFormKeyHandlingAccess::RunKeyPress(form, keyMessage);
}

}  // namespace zt
