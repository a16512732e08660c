// The platform's controls, headless and reduced to what the framework
// relies on so far: a control is a component that may sit in a parent
// control, and a parent control frees its child controls with itself.
// Components themselves are in platform/classes/ClassesComponent.h.
//
// A control leaves its parent when it is freed; a parent frees its child
// controls (last first) before the component part of it goes, so a child
// owned by another component leaves that owner too.
//
// Threads: none of their own; a control tree is used on one thread.
#pragma once

#include <vector>

#include "platform/classes/ClassesComponent.h"

namespace vcl {

class TWinControl;

// A control: a component that may sit in a parent control.
class TControl : public TComponent {
  VCL_CLASS(TControl, TComponent)

  explicit TControl(TComponent* owner = nullptr) : TComponent(owner) {}
  // Leaves its parent first.
  ~TControl() override;

  TWinControl* Parent() const { return fParent; }
  // Moves the control into `parent`'s controls (nil: into none). A control
  // cannot be its own parent or the parent of one of its parents
  // (EInvalidOperation "Control cannot be a parent of itself").
  void SetParent(TWinControl* parent);

 private:
  friend class TWinControl;
  TWinControl* fParent = nullptr;
};

// A control that holds child controls and frees them with itself.
class TWinControl : public TControl {
  VCL_CLASS(TWinControl, TControl)

  explicit TWinControl(TComponent* owner = nullptr) : TControl(owner) {}
  ~TWinControl() override;

  Integer ControlCount() const { return Integer(fControls.size()); }
  // 0 .. ControlCount - 1, else EListError "List index out of bounds (%d)".
  TControl* Controls(Integer index) const;

 private:
  friend class TControl;
  std::vector<TControl*> fControls;
};

}  // namespace vcl
