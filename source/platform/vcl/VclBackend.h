// The seam between the window kernel and a display.
//
// A back-end mirrors the kernel's visible top-level windows on a display
// and turns the display's events into kernel input. The kernel calls it on
// the main thread only. Two exist: the headless one (VclHeadless.h), where
// windows live only in memory and tests drive them, and the X11 one
// (VclXcb.h).
//
// Choice: the first use of the kernel that needs a back-end takes the one
// set with `SetWindowBackend`; without one it takes X11 when the
// environment names a display (DISPLAY) and the interactive check says the
// process may show windows to a user, else the headless back-end. An X11
// back-end that cannot start (library missing, no connection) leaves the
// headless one in its place and its reason in `BackendFailure`. Without an
// interactive check nothing is interactive: nothing connects to a display.
//
// Pixels: a back-end that shows windows asks for them (`WantsPixels`); the
// kernel then paints top-level windows into a buffer of 32-bit pixels
// (0x00RRGGBB, the top row first) per window and hands the painted part to
// `Present` after each paint. What a display shows of a top-level window
// is its surface (GetSurfaceRect, VclWindows.h): the client area, with the
// menu bar's band above it when the window has one; the frame and caption
// are the display's.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/vcl/VclWindows.h"

namespace vcl {

struct TScreenMonitor {
  TRect Bounds;
  TRect WorkArea;
  bool Primary = false;
};

struct TScreenInfo {
  std::vector<TScreenMonitor> Monitors;  // at least one
  Integer PixelsPerInch = 96;
};

class TWindowBackend {
 public:
  virtual ~TWindowBackend();

  virtual String Name() const = 0;
  virtual TScreenInfo Screen() = 0;
  // A file descriptor that becomes readable when the display has events
  // (-1: none). Before the kernel waits it calls ProcessEvents.
  virtual int EventFd() { return -1; }
  // Reads what the display has and hands it to the kernel through the
  // input functions below; never blocks.
  virtual void ProcessEvents() {}
  // Sends what is buffered to the display (before the kernel waits).
  virtual void Flush() {}
  virtual bool WantsPixels() const { return false; }
  // A person can see the windows (and answer a modal one).
  virtual bool ShowsWindows() const { return false; }

  // Top-level windows (not child or message-only windows).
  virtual void WindowCreated(HWND) {}
  virtual void WindowDestroyed(HWND) {}
  virtual void WindowShown(HWND, bool /*activate*/) {}
  virtual void WindowHidden(HWND) {}
  // Position or size changed by the program (not by `InputConfigure`).
  virtual void WindowMoved(HWND) {}
  virtual void WindowTextChanged(HWND) {}
  // Minimised, maximised or restored by the program.
  virtual void WindowStateChanged(HWND) {}
  // Activated by the program (not by `InputActivate`).
  virtual void WindowActivated(HWND) {}
  virtual void WindowStyleChanged(HWND) {}
  // `rect` of the surface was painted; `pixels` points at the surface's
  // top-left pixel, rows `stride` pixels apart.
  virtual void Present(HWND, const TRect& /*rect*/, const std::uint32_t* /*pixels*/, Integer /*stride*/) {}
};

// Takes `backend` for the rest of the process (nil: choose again at next
// use). Windows that exist stay; they are not moved to the new back-end.
void SetWindowBackend(std::unique_ptr<TWindowBackend> backend);
// The back-end in use, chosen at first use (see the top).
TWindowBackend& WindowBackend();
// True once a back-end was chosen or set.
bool WindowBackendChosen();
// Why the X11 back-end could not start ("" when it did or was not tried).
String BackendFailure();
// Whether the process may show windows to a user (nil: it may not).
void SetInteractiveCheck(std::function<bool()> check);
std::function<bool()> InteractiveCheck();
// The check says the process may show windows (false without one).
bool ProcessIsInteractive();
// Any thread: whether the back-end shows windows to a person - the one in
// use as it was when chosen, or, before the choice, the one the choice
// would take (X11 for a named display in an interactive process). Threads
// other than the main thread ask this before they hand a window to it; the
// main thread's own check (CheckCanShowModal, VclForms.h) has the last word.
bool DisplayMayShowWindows();
// Makes the X11 back-end: set by the X11 unit at start-up, so that the
// kernel needs no display library of its own. Raises when it cannot start.
void SetX11BackendFactory(std::function<std::unique_ptr<TWindowBackend>()> factory);

// --- input: called by back-ends (and tests) on the main thread ----------------

struct TKeyInput {
  Word VirtualKey = 0;
  Word ScanCode = 0;
  bool Down = true;
  bool Extended = false;
  // What the key types when pressed ("" for none).
  String Chars;
};
// To the focus window (else the active window; dropped when there is
// neither): WM_KEYDOWN/WM_KEYUP, or WM_SYSKEYDOWN/WM_SYSKEYUP while Alt is
// held without Ctrl, and for F10.
void InputKey(const TKeyInput& key);

enum class TMouseAction : Byte { Move, Down, Up, Wheel };
struct TMouseInput {
  TMouseAction Action = TMouseAction::Move;
  TMouseButton Button = mbLeft;
  TPoint ScreenPos;
  Integer WheelDelta = 0;  // multiples of WHEEL_DELTA, forward positive
};
// To the capture window, else the window under the point: WM_MOUSEMOVE and
// the button messages in client coordinates (a second press of the same
// button within the double-click time and distance is a double click for a
// window whose class has CS_DBLCLKS); a press in a window of an inactive
// top-level window activates it first (WM_MOUSEACTIVATE). The wheel goes to
// the focus window in screen coordinates. Disabled windows get nothing.
void InputMouse(const TMouseInput& mouse);
// The display gave or took the activation of a top-level window.
void InputActivate(HWND top, bool active);
// The display asked to close a top-level window: WM_CLOSE is posted.
void InputClose(HWND top);
// The display moved or resized a top-level window: `clientRect` is its
// surface in screen coordinates (the frame is added around it).
void InputConfigure(HWND top, const TRect& clientRect);
// The display lost part of a top-level window (`clientRect` in surface
// coordinates): it is invalidated with its children.
void InputExpose(HWND top, const TRect& clientRect);
// The display minimised (`minimized`) or restored a top-level window.
void InputMinimized(HWND top, bool minimized);
// The monitors or the pixel density changed: the screen is asked again.
void InputScreenChanged();

// The pixels of a top-level window's surface as painted so far (nil when
// it has none); `stride` in pixels.
const std::uint32_t* WindowPixels(HWND top, TSize& size, Integer& stride);

}  // namespace vcl
