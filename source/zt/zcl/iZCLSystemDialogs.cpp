/*
 * Writes the owner window into a file dialog's request in place.
 */
#include "zt/zcl/iZCLSystemDialogs.h"

namespace zt {

void ZCLSystemDialogs::SetDialogDataParentWnd(vcl::HWND parentWnd, vcl::TFileDialogRequest& dialogData) {
  if (parentWnd != 0) dialogData.Owner = parentWnd;
}

}  // namespace zt
