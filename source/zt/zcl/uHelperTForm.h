// Framework operations on the platform's forms: the list of popup children
// (the forms whose windows a form's window owns, see
// vcl::TCustomForm::PopupChildren) and the form's own key-press handling.
#pragma once

#include <vector>

#include "platform/vcl/VclForms.h"

namespace zt {

// The form's popup children (empty for nil).
const std::vector<vcl::TCustomForm*>& PopupChildren(vcl::TCustomForm* form);
// Takes `child` out of the form's popup children (nothing for nil or a
// form that is not among them).
void RemovePopupChild(vcl::TCustomForm* form, vcl::TCustomForm* child);
// The form's key-press handling for a WM_CHAR message (with KeyPreview the
// form's OnKeyPress first, then its own): true when the key was consumed;
// the message carries the key as the handlers left it. False for nil.
bool CallDoKeyPress(vcl::TCustomForm* form, vcl::TMessage& keyMessage);

}  // namespace zt
