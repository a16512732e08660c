// The framework's combo button as placed on forms (see
// uZCLCustComboButton.h); its unit registers the arrow-drawing style hook
// and the class for streaming. Published besides the button's own: Items,
// ForcedMenu, PopupOnly, SubItemsDelimiter, DoNotPopupMenu, OnClick,
// OnPopup, CaptionAlignment, PaintStyle, and ParentFont, which is the
// button's own flag (it leaves font inheritance alone; the font is stored
// exactly when the flag is set).
#pragma once

#include "zt/zcl/uZCLCustComboButton.h"

namespace zt {

class TZCLComboButton : public TZCLCustComboButton {
  VCL_CLASS(TZCLComboButton, TZCLCustComboButton)
  explicit TZCLComboButton(vcl::TComponent* owner = nullptr) : TZCLCustComboButton(owner) {}
};

void RegisterZCLComboButtonStyleHook(vcl::TPersistentClass controlClass);
void UnregisterZCLComboButtonStyleHook(vcl::TPersistentClass controlClass);

void InitializeZCLComboButton();
void FinalizeZCLComboButton();

}  // namespace zt
