/*
 * Gives the frame states two ways to focus: the base passes the request to the inner frame, while
 * ActivateAndFocus first activates the outer one and undoes that if the active control stays the
 * same.
 */
#include "zt/zcl/uFrameBehavior.h"

#include "platform/vcl/VclForms.h"

namespace zt {

void TZtFrameBehavior::FocusControl(IZtFrame*, IZtFrame* frame, vcl::TDataSource* dataSource,
                                    const String& fieldName, bool& focused) {
  frame->FocusControl(dataSource, fieldName, focused);
}

void TZtFrameBehavior::ActivateAndFocus(IZtFrame* sender, vcl::TDataSource* dataSource, const String& fieldName,
                                        bool& focused) {
  if (focused) return;
  // The sender may be released by what it calls; keep it for the walk.
  const IPtr<IZtFrame> keep(sender);
  sender->Activate();
  // Only compared as a pointer, never used. Without a screen both readings are null, so the frame
  // is deactivated again.
  vcl::TWinControl* const before = vcl::Screen ? vcl::Screen->ActiveControl() : nullptr;
  try {
    sender->FocusControl(dataSource, fieldName, focused);
  } catch (...) {
    vcl::TWinControl* const after = vcl::Screen ? vcl::Screen->ActiveControl() : nullptr;
    if (after == before) sender->Deactivate();
    throw;
  }
  vcl::TWinControl* const after = vcl::Screen ? vcl::Screen->ActiveControl() : nullptr;
  if (after == before) sender->Deactivate();
}

}  // namespace zt
