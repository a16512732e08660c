// The window kernel's private records: the window table, the queue, the
// timers and the state of input, focus and capture, and the helpers the
// kernel's units share. Only the kernel's own units (VclWindows*.cpp)
// include this header; every other unit goes through VclWindows.h.
//
// The kernel's units are compiled on their own, not in unity batches: its
// records are named like the public classes they back (a timer, the
// screen). See VclWindows.cpp for the threads' rules.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/vcl/VclBackend.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclPaint.h"
#include "platform/vcl/VclWindows.h"

namespace vcl::kernel {

constexpr char16_t SMainThreadOnly[] = u"Windows are used on the main thread only";

constexpr HWND kDesktop = 0x10010;
constexpr HWND kFirstHandle = 0x10100;

struct TWnd {
  HWND Handle = 0;
  String ClassName;
  Cardinal ClassStyle = 0;
  TCursorShape ClassCursor = TCursorShape::Arrow;
  TWindowProc Proc;
  HWND Parent = 0;  // child windows
  HWND Owner = 0;   // top-level windows
  bool MessageOnly = false;
  Cardinal Style = 0;
  Cardinal ExStyle = 0;
  NativeInt Id = 0;
  NativeInt UserData = 0;
  TRect Rect;    // in the parent's client area (the screen for top-level windows)
  TRect Insets;  // frame widths: left, top, right, bottom
  Integer MenuBar = 0;  // top-level windows: the menu bar's band, within Insets.Top
  String Text;
  std::vector<HWND> Children;  // top first
  TRect Update;                // bounds of the update region, client coordinates
  bool NeedsPaint = false;
  bool UpdateErase = false;
  bool NcDirty = false;  // the frame of a child window needs painting
  bool Redraw = true;
  Integer ShowState = SW_SHOWNORMAL;  // SW_SHOWNORMAL, SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED
  TRect NormalRect;
  // The display's last change of a normal window's size: the normal place
  // before it, and when (0: none since the display last changed the state).
  TRect NormalBeforeSizing;
  UInt64 SizedByDisplayAt = 0;
  TPoint MinPos{-1, -1};
  TPoint MaxPos{-1, -1};
  HWND LastActivePopup = 0;
  // The top-level window that was active when this one was activated (0:
  // none): it takes the activation back when this one goes.
  HWND ActivatedFrom = 0;
  bool Destroying = false;
  std::unique_ptr<TWindowPixels> Pixels;  // top-level windows of a back-end that shows them
  TRect Unpresented;                      // painted pixels the back-end has not been given yet
  TScrollInfo Scroll[2];                  // SB_HORZ, SB_VERT
  bool ScrollDisabled[2] = {false, false};  // shown without anything to scroll
  Cardinal LayeredKey = 0;
  Byte LayeredAlpha = 255;
  Cardinal LayeredFlags = 0;
  std::unique_ptr<TLayeredUnder> LayeredUnder;  // blended child windows

  bool IsChild() const { return Parent != 0; }
  bool Visible() const { return (Style & WS_VISIBLE) != 0; }
  bool Enabled() const { return (Style & WS_DISABLED) == 0; }
  Integer ClientWidth() const { return std::max(0, Rect.Width() - Insets.Left - Insets.Right); }
  Integer ClientHeight() const { return std::max(0, Rect.Height() - Insets.Top - Insets.Bottom); }
  TRect ClientBounds() const { return {0, 0, ClientWidth(), ClientHeight()}; }
  // The menu bar's band of a top-level window (0 for other windows).
  Integer SurfaceTop() const { return Parent ? 0 : std::min(MenuBar, Insets.Top); }
  // A top-level window without a caption gets no frame from a display (a
  // hint, a dropped list, a borderless form): its borders are drawn here,
  // in its surface.
  bool FramesItself() const { return !Parent && !MessageOnly && (Style & WS_CAPTION) != WS_CAPTION; }
  // What a top-level window's surface shows of its non-client area around
  // the client area: its whole frame when it frames itself, else the menu
  // bar's band and its own scroll bars (nothing for other windows).
  TRect SurfaceFrame() const {
    if (Parent) return {};
    if (FramesItself()) return Insets;
    return {0, SurfaceTop(), OwnBarWidth(), OwnBarHeight()};
  }
  // The room the window's own bars take beside and below the client area.
  Integer OwnBarWidth() const { return (Style & WS_VSCROLL) ? std::min(Insets.Right, GetSystemMetrics(SM_CXVSCROLL)) : 0; }
  Integer OwnBarHeight() const {
    return (Style & WS_HSCROLL) ? std::min(Insets.Bottom, GetSystemMetrics(SM_CYHSCROLL)) : 0;
  }
  // The kernel paints the frame (a child window's, one without a caption)
  // or, of a window the display frames, its own scroll bars.
  bool PaintsFrame() const { return Parent || FramesItself() || OwnBarWidth() > 0 || OwnBarHeight() > 0; }
  // The client area's top-left corner in the surface.
  TPoint SurfaceOrigin() const { return {SurfaceFrame().Left, SurfaceFrame().Top}; }
  // The pixels a top-level window shows.
  TRect SurfaceBounds() const {
    const TRect f = SurfaceFrame();
    return {0, 0, f.Left + ClientWidth() + f.Right, f.Top + ClientHeight() + f.Bottom};
  }
};

struct TTimer {
  HWND Wnd = 0;
  NativeUInt Id = 0;
  Cardinal Elapse = 0;
  UInt64 Due = 0;
  TTimerProc Proc;
  NativeUInt Serial = 0;
};

struct TSentCall {
  HWND Wnd = 0;
  UINT Msg = 0;
  WPARAM W = 0;
  LPARAM L = 0;
  LRESULT Result = 0;
  bool Done = false;
  std::exception_ptr Error;
};

struct TClickMemory {
  bool Valid = false;
  HWND Wnd = 0;
  TMouseButton Button = mbLeft;
  UInt64 Time = 0;
  TPoint Pos;
  // The display's time of the press, when the backend gave one.
  bool HasEventTime = false;
  Cardinal EventTime = 0;
};

struct TKernel {
  // The window table (see the unit comment).
  std::mutex TableLock;
  std::unordered_map<HWND, std::unique_ptr<TWnd>> Windows;
  std::vector<HWND> TopLevels;  // top first
  HWND NextHandle = kFirstHandle;
  HWND Focus = 0;
  HWND Active = 0;
  HWND Capture = 0;
  bool AppActive = false;
  bool AltAlone = false;  // Alt went down and no other key since
  Integer PaintCount = 0;  // windows with NeedsPaint

  // The queue.
  std::mutex QueueLock;
  std::condition_variable SentDone;
  std::deque<TMsg> Posted;
  std::deque<TMsg> Input;
  std::deque<std::shared_ptr<TSentCall>> Sent;
  bool QuitPosted = false;
  Integer QuitCode = 0;
  bool Stopped = false;
  int WakeFd = -1;

  std::vector<TTimer> Timers;
  NativeUInt NextTimerSerial = 1;

  std::atomic<Byte> KeyState[256] = {};       // as of the last key message removed
  std::atomic<Byte> AsyncKeyState[256] = {};  // as of the last input
  TPoint CursorPos;
  TCursorShape Cursor = TCursorShape::Arrow;  // the pointer's shape
  Cardinal LastMsgTime = 0;
  TPoint LastMsgPos;
  TClickMemory LastClick;
  // The window a button was pressed in: it gets the mouse until every
  // button is up again, as a display grabs it.
  HWND PressWindow = 0;
  // The window scroll bar whose part is held down (Wnd 0: none).
  struct {
    HWND Wnd = 0;
    Integer Bar = SB_VERT;
    Integer Code = -1;  // the SB_ request of the part
    Integer Grab = 0;   // where the thumb was taken, from its start
    Integer TrackPos = 0;
  } Track;
  // The thumb let go last: where it was let go stays the bar's track
  // position until the window has had the SB_ENDSCROLL that follows, so
  // SB_THUMBPOSITION can read it in full (its message carries 16 bits).
  struct {
    HWND Wnd = 0;
    Integer Bar = SB_VERT;
    Integer TrackPos = 0;
  } Released;

  std::mutex ClockLock;
  std::function<UInt64()> Clock;
  bool ClockReal = true;
  // Whether Clock is set: the system clock is read without the lock while
  // it is not (progress loops ask for the time once a row).
  std::atomic<bool> ClockSet{false};

  std::unique_ptr<TWindowBackend> Backend;
  bool BackendChosen = false;
  String BackendFailure;
  std::function<bool()> InteractiveCheck;
  std::function<std::unique_ptr<TWindowBackend>()> X11Factory;
  // For other threads: whether the chosen back-end showed windows when it
  // was chosen (-1: none chosen yet), and whether an X11 back-end can be
  // made.
  std::atomic<int> BackendShows{-1};
  std::atomic<bool> HasX11Factory{false};
  bool ScreenValid = false;
  TScreenInfo Screen;
  // Written on the main thread, read on any (the refusals of windows
  // asked for on other threads name it).
  std::mutex DisplayLostLock;
  String DisplayLost;
  std::function<void(const String&)> DisplayLostHandler;

  bool LogInvalidations = false;
  // Top-level windows with painted pixels not yet handed to the back-end:
  // they go once per turn of the message pump (or at an explicit update),
  // one transfer per window however many windows painted into it.
  std::vector<HWND> Unpresented;
  UInt64 UnpresentedSince = 0;  // when the first of them painted (SystemMilliseconds)
  std::vector<TInvalidation> InvalidLog;
};

inline TKernel& K() {
  static TKernel kernel;
  return kernel;
}

void CheckMain();

inline TWnd* Find(HWND wnd) {
  TKernel& k = K();
  auto it = k.Windows.find(wnd);
  return it == k.Windows.end() ? nullptr : it->second.get();
}

inline TWnd* FindLive(HWND wnd) {
  TWnd* w = Find(wnd);
  return w && !w->Destroying ? w : nullptr;
}

inline bool IsTopLevel(const TWnd* w) { return !w->IsChild() && !w->MessageOnly; }

// Marks the WM_SYSKEYUP of an Alt key that went down and up alone (a bit
// the key data leave unused).
constexpr LPARAM kAltAloneBit = LPARAM(1) << 25;

// --- records, clock and screen (VclWindowsKernel.cpp) ---------------------------

void Wake();
UInt64 SystemMilliseconds();
UInt64 Now();
// The clock of a set clock source, or else a clock that costs a few
// nanoseconds to read and is a few milliseconds coarse, which does not run
// while the machine sleeps: for intervals, not for comparing with Now.
UInt64 CoarseNow();
bool ClockIsReal();
const TScreenInfo& Screen();
Integer Scaled(Integer v);
TWindowBackend* BackendIfAny();

// --- coordinates and paint bookkeeping (VclWindowsKernel.cpp) ---------------------

// The screen position of the client area's top-left corner.
TPoint ClientOrigin(const TWnd* w);
TRect ScreenRect(const TWnd* w);
bool VisibleChain(const TWnd* w);
bool EnabledChain(const TWnd* w);
TWnd* Root(TWnd* w);
void SetNeedsPaint(TWnd* w, bool on);
// The part `parentRect` (in its parent's client coordinates) of a child
// window, with its children.
void InvalidateChildPart(TWnd* child, const TRect& parentRect, bool erase);
void Invalidate(TWnd* w, const TRect* rect, bool erase, bool children);
bool ChildrenByDefault(const TWnd* w, Cardinal flags);
// The area of `w` in its parent's client area repainted by the parent (a
// window moved or resized: what lies under its new place).
void InvalidateUnder(TWnd* w, const TRect& rect);
// The area `rect` of its parent's client area that `w` no longer covers
// (hidden, moved away, taken out, destroyed): the parent and the siblings
// beneath `w`, with their children, paint it again.
void InvalidateUncovered(TWnd* w, const TRect& rect);

// --- frames, z-order, activation and hooks (VclWindowsKernel.cpp) -----------------

TRect FrameInsets(Cardinal style, Cardinal exStyle);
void RecalcFrame(TWnd* w);
std::vector<HWND>& SiblingList(TWnd* w);
bool IsTopmost(HWND h);
// The back-end follows every change of the top-level order.
void TopLevelOrderChanged();
// Top-level windows: puts `h` at the top of its band (topmost windows
// first), its owned windows above it.
void RaiseTopLevel(HWND h);
void SetTopmost(TWnd* w, bool on);
void PlaceInZOrder(TWnd* w, HWND after);
// A child window taken out of its parent (SetParent to 0) floats as a
// top-level window but, keeping WS_CHILD, is never activated.
bool CanActivate(const TWnd* w);
// The window that takes the activation when `leaving` stops having it.
HWND NextToActivate(HWND leaving);
void SendActivateApp(bool active);
LRESULT CallCbtHooks(Integer code, WPARAM w, LPARAM l);
HWND Activate(HWND target, bool fromInput, Integer how);
void ForgetFocusInside(TWnd* w);
// The borders and own scroll bars of a child window or a window without
// a caption; of a window the display frames, only its own bars (the
// window manager draws the rest).
void PaintFrame(HWND wnd, Cardinal style, Cardinal exStyle, bool barsOnly);

// --- the queue (VclWindowsQueue.cpp) -----------------------------------------------

LRESULT Call(HWND wnd, UINT msg, WPARAM w, LPARAM l);
// True when it ran any.
bool ProcessSentCalls();
bool InRange(UINT msg, UINT msgMin, UINT msgMax);
bool MatchesWindow(HWND msgWnd, HWND filter);
void UpdateKeyState(const TMsg& msg);
// Under the queue lock: a posted or input message that matches.
bool TakeQueued(std::deque<TMsg>& queue, TMsg& msg, HWND wnd, UINT msgMin, UINT msgMax, bool remove);
// Depth first, parents before their children, top-level windows in
// z-order: the first visible window with something to paint (a filter
// window stands for itself and its children).
TWnd* FindPaint(TWnd* w, HWND filter);
TWnd* FindPaintWindow(HWND filter);
TTimer* FindDueTimer(HWND filter, UInt64 now);
void PumpBackend();
bool QueueHasWork();
UInt64 NextTimerDue();
void DrainWake();
void PostTo(std::deque<TMsg>& queue, TMsg msg);
TMsg MakeMsg(HWND wnd, UINT message, WPARAM w, LPARAM l);
void RemoveQueuedFor(HWND wnd);

// --- windows (VclWindows.cpp) ------------------------------------------------------

void DestroyRecord(HWND wnd);

// --- scroll bars (VclWindowsScrollBars.cpp) ------------------------------------------

bool OwnBarRect(const TWnd* w, Integer bar, TRect& rect);
TScrollInfo ShownScrollInfo(const TWnd* w, Integer bar);
// A left press at `client` on one of the window's own bars: the request
// of the part pressed goes to the window, a press on the thumb starts
// dragging it. False when the press is not on a bar.
bool StartScrollTrack(TWnd* w, TPoint client);
// A posted message has been handled: the SB_ENDSCROLL after a thumb was
// let go ends the time its track position stays readable.
void ScrollMessageHandled(const TMsg& msg);
// Mouse input while a bar's part is held: the thumb follows the mouse,
// the release ends it. True when the input was the bar's.
bool ContinueScrollTrack(const TMouseInput& mouse);

}  // namespace vcl::kernel
