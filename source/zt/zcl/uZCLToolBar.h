// The framework's tool bar and the style hook that paints it under a
// custom style.
//
// The hook paints as the platform's tool-bar hook does, with these
// differences: a button the keyboard made hot (the bar's hot button) is
// painted hot wherever the mouse is; images ignore the indeterminate
// state (enabled follows the button alone); captions are always drawn
// through the style; separators are always the style's separator
// element; the drop-down glyph of a gradient bar sits one pixel further
// left; bars with edge borders get a fixed frame (sunken outside, raised
// one pixel in); the background is never erased on its own; child
// controls paint after the buttons. A gradient bar draws only the bodies
// of pressed, checked and hot buttons (and of the one whose arrow is
// pressed) on a vertical gradient of the style's two tool-bar colours.
//
// The caption follows the designer's rule: an empty caption takes the new
// name, and it is stored only when it is the control's own.
#pragma once

#include "platform/styles/StyleHooks.h"
#include "platform/vcl/VclToolWin.h"

namespace zt {

class TZCLCustToolBar : public vcl::TToolBar {
  VCL_CLASS(TZCLCustToolBar, vcl::TToolBar)
  explicit TZCLCustToolBar(vcl::TComponent* owner = nullptr) : vcl::TToolBar(owner) {}
  bool IsCaptionStored();

 protected:
  void ChangeName(StringView newName) override;
};

class TZCLToolBar : public TZCLCustToolBar {
  VCL_CLASS(TZCLToolBar, TZCLCustToolBar)
  explicit TZCLToolBar(vcl::TComponent* owner = nullptr) : TZCLCustToolBar(owner) {}
};

class TZCLToolBarStyleHook : public vcl::TToolBarStyleHook {
 public:
  explicit TZCLToolBarStyleHook(vcl::TWinControl* control);
  // The element a button is drawn with, and whether its body is drawn
  // (public for tests).
  vcl::TThemedToolBar ButtonElement(Integer index, bool& body);

 protected:
  void Paint(vcl::TCanvas* canvas) override;
  void PaintNC(vcl::TCanvas* canvas) override;
  bool IsHot(Integer index);
};

void RegisterZCLToolBarStyleHook(vcl::TPersistentClass controlClass);
void UnregisterZCLToolBarStyleHook(vcl::TPersistentClass controlClass);

void InitializeZCLToolBar();
void FinalizeZCLToolBar();

}  // namespace zt
