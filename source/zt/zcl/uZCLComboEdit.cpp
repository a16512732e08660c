/*
 * Sets up the inherited button as shown and enabled, picks its image for each state, and makes the
 * edit's window multi-line.
 */
#include "zt/zcl/uZCLComboEdit.h"

namespace zt {

using namespace vcl;

TZCLCustComboEdit::TZCLCustComboEdit(TComponent* owner) : TZCLCustButtonedEdit(owner) {
  Button()->SetVisible(true);
  Button()->SetEnabled(true);
}

void TZCLCustComboEdit::InitButtonImages() {
  TZCLCustButtonedEdit::InitButtonImages();
  Button()->SetImageIndex(2);
  Button()->SetDisabledImageIndex(0);
  Button()->SetHotImageIndex(4);
  Button()->SetPressedImageIndex(4);
}

void TZCLCustComboEdit::CreateParams(TCreateParams& params) {
  TZCLCustButtonedEdit::CreateParams(params);
  params.Style |= ES_MULTILINE;
}

void TZCLCustComboEdit::WndProc(vcl::TMessage& message) {
  // With csLButtonDown set the focus came from a mouse click, and the click should place the caret
  // instead.
  if (message.Msg == CM_ENTER && AutoSelect() && !ControlState().Contains(csLButtonDown)) SelectAll();
  TZCLCustButtonedEdit::WndProc(message);
}

}  // namespace zt
