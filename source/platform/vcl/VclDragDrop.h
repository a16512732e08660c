// Drag and drop between the controls of the application (nothing leaves
// it or comes in from other programs).
//
// A drag starts with TControl::BeginDrag, or at a left press on a control
// whose DragMode is dmAutomatic; the source is asked first (OnStartDrag,
// which may hand over a drag object of its own). Not started at once, the
// drag begins when the mouse has moved the threshold with the button held;
// released before, it ends as cancelled. While it runs the drag holds the
// mouse (a window of its own has the capture): each move finds the control
// under the pointer and asks it (DragOver: dsDragEnter, dsDragMove, and
// dsDragLeave to the control it left), the pointer shows the source's
// DragCursor where the target accepts and crNoDrop elsewhere, and the
// source's drag image, if any, follows the pointer over targets with
// csDisplayDragImage. Releasing the button over an accepting target drops
// (DragDrop); Escape, a lost capture or a release elsewhere cancel. The
// source hears the end either way (OnEndDrag with the target, or nil).
//
// The target's `source` argument is the dragged control, or the drag
// object OnStartDrag handed over. One drag runs at a time; a control freed
// while it takes part ends the drag (cancelled).
#pragma once

#include "platform/graphics/GfxImageList.h"
#include "platform/vcl/VclControls.h"

namespace vcl {

// An image list whose one image (DragIndex) shows under the pointer while
// dragging, placed so that its hot spot lies on the pointer.
class TDragImageList : public TCustomImageList {
  VCL_CLASS(TDragImageList, TCustomImageList)
  using TCustomImageList::TCustomImageList;

  // False (and no change) for an index outside the list.
  bool SetDragImage(Integer index, Integer hotSpotX, Integer hotSpotY);
  Integer DragIndex() const { return fDragIndex; }
  TPoint DragHotspot() const { return fHotSpot; }

 private:
  Integer fDragIndex = 0;
  TPoint fHotSpot;
};

// What is dragged. The drag frees an object it made itself; one that
// OnStartDrag handed over stays its maker's.
class TDragObject : public rtl::TObject {
 public:
  ~TDragObject() override = default;
  // The pointer over a target that accepts (or not).
  virtual TCursor GetDragCursor(bool accepted, Integer x, Integer y);
  virtual TDragImageList* GetDragImages() { return nullptr; }
  // The drag ended: `target` took the drop (nil: cancelled or refused).
  virtual void Finished(TObject* target, Integer x, Integer y, bool accepted) {}

  // Where the pointer is (screen) and the control under it.
  TPoint DragPos() const { return fDragPos; }
  TControl* DragTarget() const { return fDragTarget; }
  // The drag is being cancelled.
  bool Cancelling() const { return fCancelling; }

 private:
  friend class TDragRun;
  TPoint fDragPos;
  TControl* fDragTarget = nullptr;
  bool fCancelling = false;
};

// A control dragged: its DragCursor and its drag images.
class TDragControlObject : public TDragObject {
 public:
  explicit TDragControlObject(TControl* control) : fControl(control) {}
  TControl* Control() const { return fControl; }
  TCursor GetDragCursor(bool accepted, Integer x, Integer y) override;
  TDragImageList* GetDragImages() override;

 private:
  friend class TDragRun;
  TControl* fControl;
};

// The control being dragged (nil when no drag runs or waits for its
// threshold).
TControl* DragControl();
// Whether a drag has started (past its threshold).
bool DragActive();
// Ends the drag that runs, cancelled (nothing when none runs).
void CancelDrag();
// The distance the mouse moves with the button held before a drag that
// was not started at once begins (5 pixels).
Integer DragThreshold();
// The window that shows the drag image while it shows (0: none); for tests.
HWND DragImageWindow();

// A key message while a drag runs: Escape cancels it. True when the drag
// took the message (the application does not dispatch it).
bool DragKeyMessage(const TMsg& msg);

}  // namespace vcl
