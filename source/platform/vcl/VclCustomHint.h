// A hint a control shows in place of the application's hint window: a
// title and a description in a hint window of its own, placed under the
// control (or at a point), hidden by `HideHint` or when freed.
//
// A control that holds one answers CM_HINTSHOW by calling `ShowHint` and
// refusing the application's own hint, and calls `HideHint` when the mouse
// leaves it or presses on it.
#pragma once

#include "platform/vcl/VclForms.h"

namespace vcl {

class TCustomHint : public TComponent {
  VCL_CLASS(TCustomHint, TComponent)
  explicit TCustomHint(TComponent* owner = nullptr);
  ~TCustomHint() override;

  String Title() const { return fTitle; }
  void SetTitle(StringView value) { fTitle = String(value); }
  String Description() const { return fDescription; }
  void SetDescription(StringView value) { fDescription = String(value); }

  // The text shown: the title, and the description on the lines below it
  // when there is one.
  String HintText() const;
  // Shows the hint under `control` (its bottom-left corner on the screen);
  // an empty text shows nothing.
  void ShowHint(TControl* control);
  // Shows the hint with its top-left corner at a screen point.
  void ShowHint(TPoint screenPoint);
  void HideHint();
  bool Showing() const;
  // The window while the hint is shown (nil otherwise).
  THintWindow* Window() const { return fWindow; }

 private:
  String fTitle;
  String fDescription;
  THintWindow* fWindow = nullptr;
};

}  // namespace vcl
