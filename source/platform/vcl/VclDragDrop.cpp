// Drag and drop between the controls of the application: the one drag
// that runs (TDragRun), its capture window and its image window, and the
// dragging members of TControl.
#include "platform/vcl/VclDragDrop.h"

#include <cstdlib>
#include <memory>

#include "platform/graphics/GfxCanvas.h"
#include "platform/rtl/RtlException.h"
#include "platform/vcl/VclForms.h"

namespace vcl {

namespace {

constexpr char16_t SCannotDragForm[] = u"Cannot drag a form";
constexpr Integer kDragThreshold = 5;

}  // namespace

// The drag that runs: its source, its object, the window holding the
// mouse, the target under the pointer and the image window. A component of
// its own so that the controls taking part tell it when they are freed.
class TDragRun : public TComponent {
 public:
  TDragRun(TControl* control, TDragObject* object, bool ownsObject, Integer threshold)
      : TComponent(nullptr), fControl(control), fObject(object), fOwnsObject(ownsObject), fThreshold(threshold) {
    GetCursorPos(fStart);
    fObject->fDragPos = fStart;
    fControl->FreeNotification(this);
  }
  ~TDragRun() override {
    DropWindows();
    if (fOwnsObject) delete fObject;
  }

  static TDragRun* Current() { return gCurrent; }
  TControl* Control() const { return fControl; }
  bool Active() const { return fActive; }
  HWND ImageWindow() const { return fImage; }

  // Takes the mouse; `immediate`: the drag starts at once.
  void Start(bool immediate) {
    gCurrent = this;
    fCapture = AllocateHWnd([this](TMessage& m) { CaptureMessage(m); });
    SetCapture(fCapture);
    if (immediate) Move(fStart, true);
  }

  // The pointer at `p` (screen). `force`: start even within the threshold.
  void Move(TPoint p, bool force = false) {
    fObject->fDragPos = p;
    if (!fActive) {
      if (!force && std::abs(p.X - fStart.X) < fThreshold && std::abs(p.Y - fStart.Y) < fThreshold) return;
      fActive = true;
    }
    TControl* under = FindDragTarget(p, false);
    if (under != fTarget) {
      if (fTarget) {
        TControl* left = fTarget;
        SetTarget(nullptr);
        Over(left, p, dsDragLeave);
        if (gCurrent != this) return;
      }
      SetTarget(under);
      fAccepted = under && Over(under, p, dsDragEnter);
    } else if (under) {
      fAccepted = Over(under, p, dsDragMove);
    }
    if (gCurrent != this) return;
    fObject->fDragTarget = fTarget;
    SetCursor(CursorShape(fObject->GetDragCursor(fAccepted, p.X, p.Y)));
    ShowImage(p);
  }

  // Ends the drag: dropped (when it started and the target accepts) or
  // cancelled. Frees the run.
  void Finish(bool drop) {
    if (gCurrent != this) return;
    gCurrent = nullptr;
    struct TFree {
      void operator()(TDragRun* run) const { rtl::FreeObject(run); }
    };
    std::unique_ptr<TDragRun, TFree> self(this);
    const TPoint p = fObject->fDragPos;
    TControl* target = fActive ? fTarget : nullptr;
    const bool accepted = drop && target && fAccepted;
    fObject->fCancelling = !drop;
    DropWindows();
    SetCursor(TCursorShape::Arrow);
    UpdateCursor();
    // The target's and the source's handlers run with the drag over; one of
    // them may free the other, which the notifications below see.
    if (target && !accepted) {
      Over(target, p, dsDragLeave);
      target = fTarget;
    }
    if (accepted) {
      const TPoint c = target->ScreenToClient(p);
      target->DragDrop(Source(), c.X, c.Y);
      target = fTarget;
    }
    TObject* took = accepted ? target : nullptr;
    TControl* origin = took ? target : fControl;
    const TPoint c = origin ? origin->ScreenToClient(p) : p;
    fObject->Finished(took, c.X, c.Y, accepted);
    if (fControl) fControl->DoEndDrag(took, c.X, c.Y);
  }

 protected:
  void Notification(TComponent* component, TOperation operation) override {
    TComponent::Notification(component, operation);
    if (operation != opRemove) return;
    if (component == fTarget) fTarget = nullptr;
    if (component == fControl) {
      // The source goes: the drag ends, cancelled, without it.
      fControl = nullptr;
      if (auto* object = dynamic_cast<TDragControlObject*>(fObject); object && object->fControl == component)
        object->fControl = nullptr;
      if (gCurrent == this) Finish(false);
    }
  }

 private:
  // What the targets are told is dragged: the control, unless OnStartDrag
  // handed over an object of its own.
  TObject* Source() const {
    if (fOwnsObject)
      if (auto* object = dynamic_cast<TDragControlObject*>(fObject)) return object->Control();
    return fObject;
  }

  bool Over(TControl* target, TPoint p, TDragState state) {
    const TPoint c = target->ScreenToClient(p);
    bool accept = false;
    target->DragOver(Source(), c.X, c.Y, state, accept);
    return accept;
  }

  void SetTarget(TControl* target) {
    if (fTarget && fTarget != fControl) fTarget->RemoveFreeNotification(this);
    fTarget = target;
    if (fTarget) fTarget->FreeNotification(this);
  }

  void CaptureMessage(TMessage& m) {
    switch (m.Msg) {
      case WM_MOUSEMOVE: {
        TPoint p;
        GetCursorPos(p);
        Move(p);
        break;
      }
      case WM_LBUTTONUP:
        Finish(true);
        break;
      case WM_CAPTURECHANGED:
        // Another window took the mouse: the drag cannot go on.
        if (HWND(m.LParam) != fCapture) {
          fCapture = ReleaseWindow(fCapture, false);
          Finish(false);
        }
        break;
      case WM_CANCELMODE:
        Finish(false);
        break;
      default:
        m.Result = DefWindowProc(fCapture, m.Msg, m.WParam, m.LParam);
        break;
    }
  }

  // The source's drag image under the pointer, over targets that show it.
  void ShowImage(TPoint p) {
    TDragImageList* images = fObject->GetDragImages();
    const bool show = images && images->DragIndex() >= 0 && images->DragIndex() < images->Count() && fTarget &&
                      fTarget->ControlStyle().Contains(csDisplayDragImage);
    if (!show) {
      if (fImage) ShowWindow(fImage, SW_HIDE);
      return;
    }
    fImages = images;
    const TPoint at = p - images->DragHotspot();
    if (!fImage) {
      TWindowCreateInfo info;
      info.ClassName = u"TDragImage";
      info.Style = WS_POPUP;
      // Above everything, never active, and not found under the pointer.
      info.ExStyle = WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TOPMOST | WS_EX_TRANSPARENT;
      info.Width = images->Width();
      info.Height = images->Height();
      info.WndProc = [](HWND h, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
        if (msg != WM_PAINT) return DefWindowProc(h, msg, w, l);
        TPaintStruct ps;
        HDC dc = BeginPaint(h, ps);
        if (TDragRun* run = Current(); run && run->fImages && dc) {
          TCanvas canvas;
          canvas.SetHandle(dc);
          canvas.Brush()->SetColor(clWindow);
          canvas.FillRect(TRect(0, 0, run->fImages->Width(), run->fImages->Height()));
          run->fImages->Draw(&canvas, 0, 0, run->fImages->DragIndex());
          canvas.SetHandle(nullptr);
        }
        EndPaint(h, ps);
        return 0;
      };
      fImage = CreateWindowEx(info);
    }
    SetWindowPos(fImage, HWND_TOPMOST, at.X, at.Y, images->Width(), images->Height(),
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
    UpdateWindow(fImage);
  }

  static HWND ReleaseWindow(HWND wnd, bool releaseCapture) {
    if (!wnd) return 0;
    if (releaseCapture && GetCapture() == wnd) ReleaseCapture();
    DeallocateHWnd(wnd);
    return 0;
  }

  void DropWindows() {
    fImage = ReleaseWindow(fImage, false);
    const HWND capture = fCapture;
    fCapture = 0;  // the WM_CAPTURECHANGED of the release is ours
    ReleaseWindow(capture, true);
  }

  static inline TDragRun* gCurrent = nullptr;
  TControl* fControl;
  TDragObject* fObject;
  bool fOwnsObject;
  Integer fThreshold;
  TPoint fStart;
  bool fActive = false;
  TControl* fTarget = nullptr;
  bool fAccepted = false;
  HWND fCapture = 0;
  HWND fImage = 0;
  TDragImageList* fImages = nullptr;
};

// --- the drag image list and the drag objects -------------------------------------------

bool TDragImageList::SetDragImage(Integer index, Integer hotSpotX, Integer hotSpotY) {
  if (index < 0 || index >= Count()) return false;
  fDragIndex = index;
  fHotSpot = TPoint(hotSpotX, hotSpotY);
  return true;
}

TCursor TDragObject::GetDragCursor(bool accepted, Integer, Integer) { return accepted ? crDrag : crNoDrop; }

TCursor TDragControlObject::GetDragCursor(bool accepted, Integer, Integer) {
  return !accepted ? crNoDrop : fControl ? fControl->DragCursor() : crDrag;
}

TDragImageList* TDragControlObject::GetDragImages() { return fControl ? fControl->GetDragImages() : nullptr; }

// --- the drag ---------------------------------------------------------------------------------

TControl* DragControl() {
  TDragRun* run = TDragRun::Current();
  return run ? run->Control() : nullptr;
}

bool DragActive() {
  TDragRun* run = TDragRun::Current();
  return run && run->Active();
}

void CancelDrag() {
  if (TDragRun* run = TDragRun::Current()) run->Finish(false);
}

Integer DragThreshold() { return kDragThreshold; }

HWND DragImageWindow() {
  TDragRun* run = TDragRun::Current();
  return run && run->ImageWindow() && IsWindowVisible(run->ImageWindow()) ? run->ImageWindow() : 0;
}

bool DragKeyMessage(const TMsg& msg) {
  if (!TDragRun::Current() || msg.message != WM_KEYDOWN || msg.wParam != VK_ESCAPE) return false;
  CancelDrag();
  return true;
}

// --- TControl's side ----------------------------------------------------------------------------

void TControl::BeginDrag(bool immediate, Integer threshold) {
  if (dynamic_cast<TCustomForm*>(this)) throw rtl::EInvalidOperation(String(SCannotDragForm));
  if (TDragRun::Current()) return;
  // The press that started it is the drag's now: no click, no capture of
  // the control's own.
  fControlState.Exclude(csLButtonDown);
  fControlState.Exclude(csClicked);
  if (MouseCapture()) SetMouseCapture(false);
  TDragObject* object = nullptr;
  DoStartDrag(object);
  if (TDragRun::Current()) return;  // OnStartDrag began a drag of its own
  const bool owns = object == nullptr;
  if (owns) object = new TDragControlObject(this);
  auto* run = new TDragRun(this, object, owns, threshold < 0 ? kDragThreshold : threshold);
  run->Start(immediate);
}

void TControl::EndDrag(bool drop) {
  if (TDragRun* run = TDragRun::Current(); run && run->Control() == this) run->Finish(drop);
}

bool TControl::Dragging() const { return DragControl() == this; }

void TControl::DragOver(TObject* source, Integer x, Integer y, TDragState state, bool& accept) {
  accept = false;
  if (!OnDragOver) return;
  accept = true;
  OnDragOver(this, source, x, y, state, accept);
}

void TControl::DragDrop(TObject* source, Integer x, Integer y) {
  if (OnDragDrop) OnDragDrop(this, source, x, y);
}

void TControl::DoStartDrag(TDragObject*& dragObject) {
  if (OnStartDrag) OnStartDrag(this, dragObject);
}

void TControl::DoEndDrag(TObject* target, Integer x, Integer y) {
  if (OnEndDrag) OnEndDrag(this, target, x, y);
}

}  // namespace vcl
