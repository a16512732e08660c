// The framework's form style hook, which the style service registers for
// every form in place of the platform's. It differs from the platform's in
// five points:
//
// - Frame metrics (`CalcBorderSize`): the caption bar's height and the
//   frame's widths come from the style's window elements; a maximized form
//   (or a minimized one that restores to maximized) gets side and bottom
//   frames of at least the system's frame size (with the themed look:
//   Round(PPI * 5 / screen PPI + 0.01) + 3) and its caption moves down by
//   that frame less one (`YOffset`, `XOffset`); an MDI child's top is the
//   frame plus the caption height.
// - A `TZCLForm` with `SuppressIconAndTitle` shows, under a custom style, a
//   caption bar in its frame colour without icon and title, and 6-pixel
//   strips of that colour along its left, right and bottom edges.
// - A menu accelerator typed without Alt (CM_DIALOGCHAR) is left to the
//   form rather than to the styled caption bar.
// - WM_SETTEXT repaints the frame at once when the form is not being shown.
// - The frame is repainted on the non-client mouse messages of a normal
//   form and the system commands and caption presses of a maximized one;
//   WM_SIZE of a minimized form in a process without a main form is left to
//   the form alone.
//
// - WM_NCACTIVATE reaches the hook even while the hook hands another
//   message to the form (`HandleMessage`), so the frame always follows the
//   form's activation.
//
// - The platform's form hook paints the form's menu bar through a main-
//   menu bar hook in the style's elements. An MDI child, and a form
//   without a main menu or with an empty one, has no use for it: the hook
//   frees it on the first non-client size calculation (WM_NCCALCSIZE), and
//   the form paints a bar it gets later itself (`FreeMainMenuBarHook`).
#pragma once

#include "platform/styles/StyleHooks.h"
#include "platform/vcl/VclForms.h"

namespace zt {

class TZCLFormStyleHook : public vcl::TFormStyleHook {
 public:
  explicit TZCLFormStyleHook(vcl::TWinControl* control) : vcl::TFormStyleHook(control) {}

  // Left, top, right and bottom frame thickness in pixels (see the top);
  // sets YOffset and XOffset.
  TRect CalcBorderSize();
  Integer XOffset() const { return fXOffset; }
  Integer YOffset() const { return fYOffset; }
  // WM_NCACTIVATE goes straight to WndProc while a style is available;
  // every other message takes the platform's road.
  bool HandleMessage(vcl::TMessage& message) override;
  // Frees the main-menu bar hook when the hook holds one.
  void FreeMainMenuBarHook();

 protected:
  void WndProc(vcl::TMessage& message) override;
  void PaintNC(vcl::TCanvas* canvas) override;

 private:
  vcl::TCustomForm* Form() const;
  Integer fXOffset = 0;
  Integer fYOffset = 0;
};

}  // namespace zt
