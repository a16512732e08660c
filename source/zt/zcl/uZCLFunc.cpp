// Rectangles, popup placement and postponed events.
#include "zt/zcl/uZCLFunc.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/vcl/VclForms.h"
#include "zt/zcl/uWmUser.h"

namespace zt {

// --- ZCLRect -------------------------------------------------------------------------------

TRect ZCLRect::Grow(const TRect& r, Integer delta) {
  // A negative delta shrinks, and too large a one turns the rectangle inside out: (0, 0, 10, 10)
  // grown by -6 is (6, 6, 4, 4), which IsValid rejects.
  return {r.Left - delta, r.Top - delta, r.Right + delta, r.Bottom + delta};
}

TRect ZCLRect::MoveBy(const TRect& r, Integer deltaX, Integer deltaY) {
  return {r.Left + deltaX, r.Top + deltaY, r.Right + deltaX, r.Bottom + deltaY};
}

TRect ZCLRect::MoveTo(const TRect& r, Integer x, Integer y) { return Bounds(x, y, Width(r), Height(r)); }

bool ZCLRect::Point(const TRect& r, const TPoint& p) {
  return p.X > r.Left && p.X < r.Right && p.Y > r.Top && p.Y < r.Bottom;
}

bool ZCLRect::Include(const TRect& a, const TRect& b) {
  return a.Left >= b.Left && a.Top >= b.Top && a.Right <= b.Right && a.Bottom <= b.Bottom;
}

TRect ZCLRect::Intersection(const TRect& a, const TRect& b) {
  const TRect r(std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
                std::min(a.Bottom, b.Bottom));
  // Rectangles that share only an edge still give a valid, zero-width result: (0, 0, 10, 10) and
  // (10, 0, 20, 10) meet in (10, 0, 10, 10), so IsIntersection is true for them.
  return IsValid(r) ? r : Null();
}

bool ZCLRect::sAreValid(const TRect* rects, Integer n) {
  // n is the last index, not a count, so the array must hold n + 1 rectangles; a negative n checks
  // nothing and gives true.
  for (Integer i = 0; i <= n; ++i)
    if (!IsValid(rects[i])) return false;
  return true;
}

TRect ZCLRect::AbsoluteBoundsRect(vcl::TControl* control) {
  if (!control) return Null();
  vcl::TWinControl* parent = control->Parent();
  // Bounds are relative to the parent's client area, so without a parent there is nothing to
  // convert from and they are returned unchanged.
  if (!parent) return control->BoundsRect();
  const TRect b = control->BoundsRect();
  return {parent->ClientToScreen(b.TopLeft()), parent->ClientToScreen(b.BottomRight())};
}

namespace {

vcl::TMonitor* ActiveFormMonitor() {
  if (!vcl::Screen) return nullptr;
  vcl::TCustomForm* form = vcl::Screen->ActiveCustomForm();
  // Handle() would create a window for a form that has none yet, so such a form counts as no
  // active form.
  if (!form || !form->HandleAllocated()) return nullptr;
  return vcl::Screen->MonitorFromWindow(form->Handle());
}

}  // namespace

TRect ZCLRect::GetScreenBounds() {
  if (vcl::TMonitor* monitor = ActiveFormMonitor()) return monitor->WorkareaRect();
  return vcl::Screen ? vcl::Screen->WorkAreaRect() : Null();
}

TRect ZCLRect::GetScreenBounds(Integer monitorIndex) {
  if (!vcl::Screen || monitorIndex < 0 || monitorIndex >= vcl::Screen->MonitorCount()) return Null();
  return vcl::Screen->Monitors(monitorIndex)->WorkareaRect();
}

TPoint ZCLRect::GetMonitorLeftTopPoint() {
  // The whole monitor, not its work area: GetHappyPosition takes the difference between the two
  // corners.
  if (vcl::TMonitor* monitor = ActiveFormMonitor()) return monitor->BoundsRect().TopLeft();
  return NullPoint();
}

TPoint ZCLRect::GetPrimaryMonitorZeroPoint() {
  if (vcl::Screen)
    for (Integer i = 0; i < vcl::Screen->MonitorCount(); ++i)
      if (vcl::Screen->Monitors(i)->Primary()) return vcl::Screen->Monitors(i)->WorkareaRect().TopLeft();
  return NullPoint();
}

bool ZCLRect::IsRectInAnyMonitor(const TRect& r) {
  if (!vcl::Screen) return false;
  for (Integer i = 0; i < vcl::Screen->MonitorCount(); ++i)
    if (Include(r, vcl::Screen->Monitors(i)->WorkareaRect())) return true;
  return false;
}

TPoint ZCLRect::GetHappyPosition(const TRect& controlRect, Integer width, Integer height, bool shifted) {
  const TRect sb = GetScreenBounds();
  const Integer sw = Width(sb), sh = Height(sb);
  // With a monitor at (0, 0) and a work area starting at (0, 30) the shift is (0, 30), so a
  // fitting point (100, 230) is returned as (100, 200) when `shifted` is set. The centred fallback
  // is returned without this correction.
  const TPoint shift = Shift(GetMonitorLeftTopPoint(), sb.TopLeft());
  const Integer cx = sb.Left + (sw - width) / 2;
  const Integer cy = sb.Top + (sh - height) / 2;
  const TPoint centred(cx, cy);
  if (IsNull(controlRect)) return centred;
  const Integer l = controlRect.Left, t = controlRect.Top, r = controlRect.Right, b = controlRect.Bottom;
  // The order is the preference. In a work area of (0, 0, 1000, 700), a 200 x 100 popup for the
  // control (900, 650, 980, 670) fails the first six places at the right or bottom edge and takes
  // the seventh, (780, 550), above the control and flush with its right side.
  const TPoint candidates[12] = {
      {l, b},          {r, t},          {r - width, b},  {l - width, t},
      {l, t - height}, {r, b - height}, {r - width, t - height}, {l - width, b - height},
      {cx, b},         {cx, t - height}, {r, cy},        {l - width, cy},
  };
  for (const TPoint& p : candidates)
    if (IsRectInAnyMonitor(Bounds(p.X, p.Y, width, height)))
      return shifted ? TPoint(p.X - shift.X, p.Y - shift.Y) : p;
  return centred;
}

// --- postponed events ------------------------------------------------------------------------

namespace {

struct TFreeDelayedEvent {
  void operator()(TZCLDelayedEvent* e) const { rtl::FreeObject(e); }
};
using TDelayedEventList = std::vector<std::unique_ptr<TZCLDelayedEvent, TFreeDelayedEvent>>;
// Owns the delayed events. It is null until the first PostponeEvent and again after
// FinalizeZCLFunc; FindDelayedEvent treats null as an empty list.
TDelayedEventList* gDelayedEvents = nullptr;

TZCLDelayedEvent* FindDelayedEvent(const void* ident) {
  if (!gDelayedEvents) return nullptr;
  for (const auto& e : *gDelayedEvents)
    if (e->Ident() == ident) return e.get();
  return nullptr;
}

}  // namespace

TZCLDelayedEvent* TZCLDelayedEvent::CreateWithIdent(const void* ident) {
  // Created without a component owner, because the list that PostponeEvent puts it in is what
  // frees it.
  auto* e = rtl::NewObject<TZCLDelayedEvent>(nullptr);
  e->fIdent = ident;
  // Its own message window: the module has no main form to lend one.
  e->fWindow = vcl::AllocateHWnd([e](vcl::TMessage& m) {
    if (m.Msg == ZtWinMsgDelayedEvent) e->MessageArrived();
  });
  return e;
}

TZCLDelayedEvent::~TZCLDelayedEvent() {
  fIdent = nullptr;
  fEvent = TNotifyEvent();
  // The window's callback holds a plain pointer to this object, so the window must not outlive it.
  if (fWindow) vcl::DeallocateHWnd(fWindow);
}

bool TZCLDelayedEvent::DelayEvent(const TNotifyEvent& event, TObject*& sender) {
  // MessageArrived passes this object as the sender, which marks the second call of the same
  // handler. fStarted stays set here, so new triggers are swallowed until the entry is cancelled
  // or dropped.
  if (sender == this) {
    sender = fSender;
    return false;
  }
  // The first trigger wins: a later one leaves the stored event and sender as they are.
  if (fStarted) return true;
  fEvent = event;
  fSender = sender;
  fStarted = true;
  vcl::PostMessage(fWindow, ZtWinMsgDelayedEvent, 0, 0);
  return true;
}

void TZCLDelayedEvent::MessageArrived() {
  // The handler may cancel the postponement, which frees this object.
  const TNotifyEvent event = fEvent;
  if (event) event(this);
}

void TZCLDelayedEvent::StopEvent() {
  if (vcl::Application) vcl::Application->ProcessMessages();
  fStarted = false;
}

// A handler calls this first and returns at once on true. It must pass the same ident on both
// calls, since the ident finds the object that recognises itself as the sender; another ident
// would postpone the work again.
bool PostponeEvent(const TNotifyEvent& event, TObject*& sender, const void* ident) {
  if (!gDelayedEvents) gDelayedEvents = new TDelayedEventList();
  TZCLDelayedEvent* e = FindDelayedEvent(ident);
  if (!e) {
    e = TZCLDelayedEvent::CreateWithIdent(ident);
    gDelayedEvents->emplace_back(e);
  }
  return e->DelayEvent(event, sender);
}

void CancelPostponedEvent(const void* ident) {
  TZCLDelayedEvent* e = FindDelayedEvent(ident);
  if (!e) return;
  e->StopEvent();
  auto& list = *gDelayedEvents;
  list.erase(std::remove_if(list.begin(), list.end(), [e](const auto& p) { return p.get() == e; }), list.end());
}

// Unlike CancelPostponedEvent it does not call StopEvent, whose message loop could still run the
// handler of an owner that is going away.
void DropPostponedEvent(const void* ident) {
  TZCLDelayedEvent* e = FindDelayedEvent(ident);
  if (!e) return;
  auto& list = *gDelayedEvents;
  list.erase(std::remove_if(list.begin(), list.end(), [e](const auto& p) { return p.get() == e; }), list.end());
}

void FinalizeZCLFunc() {
  delete gDelayedEvents;
  gDelayedEvents = nullptr;
}

}  // namespace zt
