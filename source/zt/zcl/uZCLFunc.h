// Rectangle and point arithmetic with the screen queries popups need
// (`ZCLRect`), and postponed events: an event handler that defers its own
// work until the window message being handled is done, swallowing repeated
// triggers meanwhile (`PostponeEvent`, `CancelPostponedEvent`).
//
// Rectangles are (Left, Top, Right, Bottom) with Right and Bottom
// exclusive; the null rectangle is (0, 0, 0, 0). Monitors and work areas
// are the screen's (the fake screen headless, the display's on X11).
// Everything here runs on the main thread.
#pragma once

#include "platform/rtl/RtlEvents.h"
#include "platform/rtl/RtlGeometry.h"
#include "platform/vcl/VclControls.h"

namespace zt {

struct ZCLRect {
  ZCLRect() = delete;

  static Integer Height(const TRect& r) { return r.Bottom - r.Top; }
  static Integer Width(const TRect& r) { return r.Right - r.Left; }
  static TRect Grow(const TRect& r, Integer delta);
  static TRect RelativeMove(const TRect& r, Integer dx, Integer dy) { return MoveBy(r, dx, dy); }
  static TRect MoveBy(const TRect& r, Integer deltaX, Integer deltaY);
  static TRect MoveBy(const TRect& r, const TPoint& delta) { return MoveBy(r, delta.X, delta.Y); }
  static TPoint MoveBy(const TPoint& p, Integer deltaX, Integer deltaY) { return {p.X + deltaX, p.Y + deltaY}; }
  static TRect MoveByHorz(const TRect& r, Integer deltaX) { return MoveBy(r, deltaX, 0); }
  static TPoint MoveByHorz(const TPoint& p, Integer deltaX) { return MoveBy(p, deltaX, 0); }
  static TRect MoveByVert(const TRect& r, Integer deltaY) { return MoveBy(r, 0, deltaY); }
  static TPoint MoveByVert(const TPoint& p, Integer deltaY) { return MoveBy(p, 0, deltaY); }
  static TRect MoveTo(const TRect& r, Integer x, Integer y);
  static TRect MoveHorz(const TRect& r, Integer x) { return MoveTo(r, x, r.Top); }
  static TRect MoveVert(const TRect& r, Integer y) { return MoveTo(r, r.Left, y); }
  static TRect SetRect(Integer left, Integer top, Integer right, Integer bottom) { return {left, top, right, bottom}; }
  static TRect SetPoint(const TPoint& topLeft, const TPoint& bottomRight) { return {topLeft, bottomRight}; }
  static TPoint SetPoint(Integer x, Integer y) { return {x, y}; }
  static TRect Bounds(Integer left, Integer top, Integer width, Integer height) {
    return {left, top, left + width, top + height};
  }
  // P2 - P1.
  static TPoint Shift(const TPoint& p1, const TPoint& p2) { return {p2.X - p1.X, p2.Y - p1.Y}; }
  // P strictly inside R (the edges are outside).
  static bool Point(const TRect& r, const TPoint& p);
  // A inside B, edges may touch.
  static bool Include(const TRect& a, const TRect& b);
  // The null rectangle when the intersection is not valid.
  static TRect Intersection(const TRect& a, const TRect& b);
  static bool IsIntersection(const TRect& a, const TRect& b) { return !IsNull(Intersection(a, b)); }
  static bool IsValid(const TRect& r) { return r.Right >= r.Left && r.Bottom >= r.Top; }
  // Every rectangle of indexes 0 to n is valid.
  static bool sAreValid(const TRect* rects, Integer n);
  static TRect Null() { return {}; }
  static TPoint NullPoint() { return {}; }
  static bool IsNull(const TRect& r) { return r.Left == 0 && r.Top == 0 && r.Right == 0 && r.Bottom == 0; }
  static bool IsNullSize(const TRect& r) { return Width(r) == 0 && Height(r) == 0; }
  static bool IsSquare(const TRect& r) { return Width(r) == Height(r); }
  static TPoint CentralPoint(const TRect& r) { return {r.Left + Width(r) / 2, r.Top + Height(r) / 2}; }
  static bool Compare(const TRect& a, const TRect& b) { return a == b; }

  // The control's bounds in screen coordinates.
  static TRect AbsoluteBoundsRect(vcl::TControl* control);
  // The work area of the active form's monitor (of the screen when no form
  // is active).
  static TRect GetScreenBounds();
  static TRect GetScreenBounds(Integer monitorIndex);
  // The top-left of the active form's monitor; the null point without one.
  static TPoint GetMonitorLeftTopPoint();
  // The top-left of the primary monitor's work area (the null point when
  // no monitor is primary).
  static TPoint GetPrimaryMonitorZeroPoint();
  static bool IsRectInAnyMonitor(const TRect& r);
  // A top-left point for a popup of that size next to the control's screen
  // rectangle, wholly on one monitor's work area: the first fitting of
  // twelve places (below, right, above, left, then centred), else centred
  // on the screen bounds. With `shifted` a fitting point is relative to the
  // work area (the offset of the work area in its monitor taken off).
  static TPoint GetHappyPosition(const TRect& controlRect, Integer width, Integer height, bool shifted);
};

// A hidden window that calls a stored event once the messages queued
// before it are handled.
class TZCLDelayedEvent : public vcl::TWinControl {
  VCL_CLASS(TZCLDelayedEvent, vcl::TWinControl)
  explicit TZCLDelayedEvent(vcl::TComponent* owner = nullptr) : vcl::TWinControl(owner) {}
  static TZCLDelayedEvent* CreateWithIdent(const void* ident);
  ~TZCLDelayedEvent() override;

  // True: the caller returns now (postponed, or swallowed while one is
  // pending). False: called back from the posted message; `sender` is the
  // stored sender again and the caller does its work.
  bool DelayEvent(const TNotifyEvent& event, TObject*& sender);
  // Handles the pending window messages, then clears the pending state.
  void StopEvent();
  const void* Ident() const { return fIdent; }
  bool Started() const { return fStarted; }

 private:
  void MessageArrived();
  TNotifyEvent fEvent;
  TObject* fSender = nullptr;
  bool fStarted = false;
  const void* fIdent = nullptr;
  vcl::HWND fWindow = 0;
};

// See TZCLDelayedEvent::DelayEvent; one hidden window per ident.
bool PostponeEvent(const TNotifyEvent& event, TObject*& sender, const void* ident);
// Nothing when the ident has no window; else StopEvent and the window goes.
void CancelPostponedEvent(const void* ident);
// The ident's pending event is forgotten without running (its owner is
// going away) and its window goes; nothing when it has none.
void DropPostponedEvent(const void* ident);

// Unit finalisation: every delayed-event window goes.
void FinalizeZCLFunc();

}  // namespace zt
