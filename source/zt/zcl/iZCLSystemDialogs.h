// The owner window of the system's file dialogs: put into the dialog's data
// just before the dialog runs, so that the dialog is owned by the window
// given to it rather than by whatever window is active.
#pragma once

#include "platform/vcl/VclDialogs.h"

namespace zt {

struct ZCLSystemDialogs {
  ZCLSystemDialogs() = delete;
  // A window other than 0 becomes the dialog's owner; 0 leaves the data as
  // it is.
  static void SetDialogDataParentWnd(vcl::HWND parentWnd, vcl::TFileDialogRequest& dialogData);
};

}  // namespace zt
