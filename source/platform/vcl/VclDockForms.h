// Floating controls: a control can leave its place and float in a small
// form of its own (ManualFloat), the floating dock form. A control marked
// dockable (DragKind dkDock) is one that lives so.
//
// There are no dock sites here that take a floating control back in: the
// control floats in its form until it is freed or put elsewhere by the
// program.
#pragma once

#include "platform/vcl/VclDragDrop.h"
#include "platform/vcl/VclForms.h"

namespace vcl {

// How a control is dragged: as the source of a drag and drop (dkDrag), or
// as a dockable control (dkDock).
enum TDragKind : Byte { dkDrag, dkDock };
RTL_ENUM_TYPEINFO(TDragKind, u"dkDrag", u"dkDock")

// The form a floating control lives in: a sizeable tool window.
// - Closing it (its close button, or an Escape that the focused control
//   does not want and that is not typed in an edit) hides it with the
//   control inside; showing it again shows the control as it was.
// - Once its last control leaves it (moved elsewhere or freed), the form
//   frees itself (Release).
class TCustomDockForm : public TCustomForm {
  VCL_CLASS(TCustomDockForm, TCustomForm)
  explicit TCustomDockForm(TComponent* owner = nullptr);
  void WndProc(TMessage& message) override;
};

using TCustomFormClass = TClassOf<TCustomForm>;

// The drag of a dockable control. No dock site takes it here: let go
// where no target accepts it, the form the control floats in moves by the
// way the pointer went; a drag cancelled (Escape) leaves it where it was.
class TDragDockObject : public TDragControlObject {
 public:
  // The drag starts where the pointer is now.
  explicit TDragDockObject(TControl* control);
  void Finished(TObject* target, Integer x, Integer y, bool accepted) override;

 private:
  TPoint fStart;
};

// Floats `control` in a new form of `siteClass` (TCustomDockForm when nil),
// owned by the application and hidden: the form's client area covers
// `screenRect` (screen coordinates) and the control, placed at its top
// left, takes the rectangle's size. Returns the form. When this fails the
// control is left where it was and no form stays behind.
TCustomForm* ManualFloat(TControl* control, TCustomFormClass siteClass, const TRect& screenRect);

}  // namespace vcl
