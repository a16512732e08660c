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
// are the display's (a window without a caption shows its whole frame,
// drawn by the kernel).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/rtl/RtlException.h"
#include "platform/vcl/VclWindows.h"

namespace vcl {

class TSystemClipboard;

using rtl::Exception;
// A modal loop ended because the display went away (see InputDisplayLost).
RTL_DECLARE_EXCEPTION(EDisplayLost, Exception)

struct TScreenMonitor {
  TRect Bounds;
  TRect WorkArea;
  bool Primary = false;
};

struct TScreenInfo {
  std::vector<TScreenMonitor> Monitors;  // at least one
  Integer PixelsPerInch = 96;
};

// What a top-level window is, as the kernel tells it to a back-end: one
// rule for forms, dialogs, the combo box's and the grids' dropped lists,
// menus and hints. A back-end reads this, never the window's style bits.
enum class TWindowKind : Byte {
  Normal,   // a window of its own (the main form, a free form)
  Dialog,   // a framed window with an owner, kept above it
  Utility,  // a tool window: small caption, no task-bar button
  Popup,    // menus, dropped lists, hints, calendars: no frame, never
            // activated by the display, placed exactly where asked
};
enum class TWindowShowState : Byte { Normal, Minimized, Maximized };

struct TWindowTraits {
  TWindowKind Kind = TWindowKind::Normal;
  // The top-level window it stays above (0: none).
  HWND Owner = 0;
  String Title;
  // The display draws a frame and caption around the surface.
  bool Framed = true;
  // Above every window that is not topmost.
  bool Topmost = false;
  // The sizes of the surface (GetSurfaceRect) the user may give it: equal
  // to its size when it is not resizable; 0 for no limit.
  TSize MinSize, MaxSize;
  TWindowShowState State = TWindowShowState::Normal;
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

  // Top-level windows (not child or message-only windows). What a window
  // is comes from `WindowTraits`; where it stands among the others from
  // `GetTopLevelWindows` (top first), which the display follows for every
  // window it shows.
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
  // Its traits changed (kind, owner, frame, topmost, size limits).
  virtual void WindowTraitsChanged(HWND) {}
  // The order of the top-level windows changed.
  virtual void ZOrderChanged() {}
  // The mouse capture went to `wnd` (0: released). While a window of a
  // popup (a menu, a dropped list) has it, a display takes the pointer
  // for the application, so that a press anywhere reaches it (and closes
  // the popup).
  virtual void CaptureChanged(HWND /*wnd*/) {}
  // The pointer's shape over every window of the application (SetCursor,
  // VclWindows.h); a display shows it before the kernel returns to work.
  virtual void CursorChanged(TCursorShape /*shape*/) {}
  // `rect` of the surface was painted; `pixels` points at the surface's
  // top-left pixel, rows `stride` pixels apart.
  virtual void Present(HWND, const TRect& /*rect*/, const std::uint32_t* /*pixels*/, Integer /*stride*/) {}
  // The clipboard the display shares among its programs, which the
  // clipboard store (VclClipboard.h) stands in front of while this
  // back-end is in use; nil (the headless back-end's answer) leaves the
  // store alone as the clipboard. It lives as long as the back-end.
  virtual TSystemClipboard* Clipboard() { return nullptr; }
  // What a person sees of the screen in `rect` now (0x00RRGGBB, the top
  // row first, rect.Width() pixels a row), for tests and screen shots;
  // false when the back-end cannot tell.
  virtual bool ReadScreen(const TRect& /*rect*/, std::vector<std::uint32_t>& /*pixels*/) { return false; }
};

// What `top` is (see TWindowTraits); the defaults for a handle that is no
// top-level window.
TWindowTraits WindowTraits(HWND top);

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
  // When the display saw the event (milliseconds of the display's own
  // clock, wrapping at 2^32), for a backend that knows it.
  bool HasEventTime = false;
  Cardinal EventTime = 0;
};
// To the capture window, else the window under the point: WM_MOUSEMOVE and
// the button messages in client coordinates (a second press of the same
// button within the double-click time and distance is a double click for a
// window whose class has CS_DBLCLKS; the time between the presses is that
// of their event times when both carry one, else that of the program's
// clock when each is taken); a press in a window of an inactive
// top-level window activates it first (WM_MOUSEACTIVATE). The wheel goes to
// the focus window in screen coordinates. Disabled windows get nothing.
void InputMouse(const TMouseInput& mouse);
// The display gave or took the activation of a top-level window.
void InputActivate(HWND top, bool active);
// The display asked to close a top-level window: WM_CLOSE is posted. A
// disabled window (the owner of a modal window) takes no close request:
// its enabled popup is activated instead.
void InputClose(HWND top);
// The display destroyed a top-level window's display window (another
// client did): the back-end has forgotten it; WM_CLOSE is posted as for a
// close request (not to a disabled window) and the window is made and
// shown on the display again, so that a program that keeps the window
// still shows it.
void InputDestroyed(HWND top);
// The display moved or resized a top-level window: `clientRect` is its
// surface in screen coordinates (the frame is added around it).
void InputConfigure(HWND top, const TRect& clientRect);
// The display lost part of a top-level window (`clientRect` in surface
// coordinates): it is invalidated with its children.
void InputExpose(HWND top, const TRect& clientRect);
// The display minimised (`minimized`) or restored a top-level window.
void InputMinimized(HWND top, bool minimized);
// The display maximised (`maximized`) or restored a top-level window (a
// window manager did, as the person asked): the window keeps the place it
// had before as its normal placement, which it is restored to.
void InputMaximized(HWND top, bool maximized);
// The monitors or the pixel density changed: the screen is asked again.
void InputScreenChanged();
// The connection to the display broke (`reason` says so; the back-end
// shows nothing any more): the handler set below is told, every wait
// wakes, WM_QUIT is posted (it ends `Application->Run`) and modal loops
// end raising EDisplayLost with the reason. Only the first call counts
// until another back-end is set.
void InputDisplayLost(StringView reason);
// Why the display was lost ("" while it was not); any thread.
String DisplayLostReason();
// Told once when the display is lost (the GUI layer logs it); nil: none.
void SetDisplayLostHandler(std::function<void(const String& reason)> handler);

// The pixels of a top-level window's surface as painted so far (nil when
// it has none); `stride` in pixels.
const std::uint32_t* WindowPixels(HWND top, TSize& size, Integer& stride);

}  // namespace vcl
