// The window kernel: window handles, the message queue, focus, activation
// and capture, timers, invalidation and painting, the screen - the window
// functions the control library is written against, kept in memory by
// this system itself. A back-end (VclBackend.h) mirrors top-level windows
// on a real display, or nothing at all (headless).
//
// Handles are integer ids, never 0 (0 means none); a destroyed window's id
// is not given out again for the life of the process. Every window belongs
// to the main thread (ClassesThread.h): the functions below are called on
// it, except the ones marked "any thread". A call from another thread raises
// EInvalidOperation "Windows are used on the main thread only".
//
// Windows. A child window (WS_CHILD) sits in its parent's client area and
// is clipped by it; any other window is top-level, placed on the screen and
// possibly owned by another top-level window (owned windows stay above
// their owner and are destroyed with it); a child window taken out of its
// parent (`SetParent(wnd, 0)`) keeps WS_CHILD and floats on the screen as a
// top-level window that is never activated. Top-level windows are kept in one
// z-order: WS_EX_TOPMOST windows above the others. A window's client area
// is its rectangle less the frame its styles ask for (WM_NCCALCSIZE).
// Extended styles other than WS_EX_TOPMOST (APPWINDOW, TOOLWINDOW, LAYERED,
// ...) are kept as data for the code that asks for them.
//
// Messages. `SendMessage` calls the window procedure at once (from another
// thread it waits until the main thread takes the call at its next message
// retrieval). `PostMessage` queues. Retrieval (`PeekMessage`, `GetMessage`)
// takes, in this order: calls sent from other threads (run, never
// returned), posted messages, WM_QUIT (when posted, whatever the filter),
// input (keys and mouse, which update the key state as they are removed),
// WM_PAINT for a visible window with something to paint, WM_TIMER for a
// timer that is due. WM_PAINT stays until the window is painted
// (BeginPaint/EndPaint or ValidateRect); a due timer yields one WM_TIMER
// however many intervals passed, and is due again an interval after it was
// taken out.
//
// Time. `GetTickCount` counts milliseconds in 32 bits and wraps; timers run
// on the 64-bit count underneath, so a wrap does not disturb them. A test
// may replace the clock (`SetClockSource`); timers then follow the
// replacement only, when it advances and messages are retrieved.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/rtl/RtlGeometry.h"
#include "platform/vcl/VclMessages.h"

namespace vcl {

using rtl::String;
using rtl::StringView;
using rtl::TPoint;
using rtl::TRect;
using rtl::TSize;
using rtl::UInt64;

class TDeviceContext;
using HDC = TDeviceContext*;
using HMONITOR = NativeUInt;

using TWindowProc = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;
// Called by DispatchMessage for WM_TIMER of a timer made with a procedure:
// (window, WM_TIMER, timer id, tick count).
using TTimerProc = std::function<void(HWND, UINT, NativeUInt, Cardinal)>;

inline constexpr Cardinal INFINITE = 0xFFFFFFFFu;
inline constexpr Integer CW_USEDEFAULT = Integer(0x80000000u);

// A retrieved message. `Chars` is what a key press types (for
// TranslateMessage); empty for every other message.
struct TMsg {
  HWND hwnd = 0;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  Cardinal time = 0;
  TPoint pt;
  String Chars;
};

// The shapes of the mouse pointer: the display's standard cursors.
enum class TCursorShape : Byte {
  None,  // no pointer shown
  Arrow,
  IBeam,
  Wait,
  Cross,
  UpArrow,
  SizeNWSE,
  SizeNESW,
  SizeWE,
  SizeNS,
  SizeAll,
  No,
  HandPoint,
  AppStarting,
  Help,
  HSplit,  // a line moved left and right (columns, splitters)
  VSplit,  // a line moved up and down (rows)
  Drag,
  MultiDrag,
  NoDrop,
  SQLWait,
};

// What CreateWindowEx is asked for. `Parent` is the parent of a child
// window and the owner of a top-level one (HWND_MESSAGE: a message-only
// window, never shown). An empty `WndProc` uses DefWindowProc.
struct TWindowCreateInfo {
  Cardinal ExStyle = 0;
  String ClassName;
  Cardinal ClassStyle = 0;
  String WindowName;
  Cardinal Style = 0;
  Integer X = CW_USEDEFAULT;
  Integer Y = CW_USEDEFAULT;
  Integer Width = CW_USEDEFAULT;
  Integer Height = CW_USEDEFAULT;
  HWND Parent = 0;
  NativeInt Id = 0;
  TWindowProc WndProc;
  LPARAM Param = 0;
  // The pointer over its client area unless the window sets another one
  // (WM_SETCURSOR).
  TCursorShape ClassCursor = TCursorShape::Arrow;
};

// WM_NCCREATE and WM_CREATE get a pointer to this in LParam.
struct TCreateStruct {
  LPARAM CreateParams = 0;
  HWND Parent = 0;
  Integer X = 0, Y = 0, Width = 0, Height = 0;
  Cardinal Style = 0;
  Cardinal ExStyle = 0;
  String Name;
  String ClassName;
};

// WM_WINDOWPOSCHANGING/CHANGED get a pointer to this in LParam.
struct TWindowPos {
  HWND hwnd = 0;
  HWND hwndInsertAfter = 0;
  Integer x = 0, y = 0, cx = 0, cy = 0;
  Cardinal flags = 0;
};

// WM_GETMINMAXINFO gets a pointer to this in LParam.
struct TMinMaxInfo {
  TPoint ptMaxSize;
  TPoint ptMaxPosition;
  TPoint ptMinTrackSize;
  TPoint ptMaxTrackSize;
};

struct TWindowPlacement {
  Cardinal flags = 0;
  Integer showCmd = SW_SHOWNORMAL;  // SW_SHOWNORMAL, SW_SHOWMINIMIZED or SW_SHOWMAXIMIZED
  TPoint ptMinPosition;
  TPoint ptMaxPosition;
  TRect rcNormalPosition;  // top-level windows: in work-area coordinates
};

struct TPaintStruct {
  HDC hdc = nullptr;
  bool fErase = false;
  TRect rcPaint;  // client coordinates
};

struct TMonitorInfo {
  TRect rcMonitor;
  TRect rcWork;
  Cardinal dwFlags = 0;  // MONITORINFOF_PRIMARY
};

// --- creation and the window procedure -------------------------------------

// WM_NCCREATE (0 refuses), WM_NCCALCSIZE, WM_CREATE (-1 refuses), WM_SIZE
// and WM_MOVE; then shown when WS_VISIBLE. 0 when refused (the window is
// destroyed again) or when the parent is not a window.
HWND CreateWindowEx(const TWindowCreateInfo& info);
// Destroys the window's owned windows, then the window: WM_DESTROY to it
// and then to its children, WM_NCDESTROY from the children up. Its timers
// and queued messages go with it. False for a handle that is no window.
bool DestroyWindow(HWND wnd);
// Any thread.
bool IsWindow(HWND wnd);
// The window that stands for the whole screen; top-level windows count as
// its children for GetAncestor(GA_PARENT).
HWND GetDesktopWindow();
String GetClassName(HWND wnd);
Cardinal GetClassStyle(HWND wnd);

TWindowProc GetWindowProc(HWND wnd);
// Returns the procedure it replaces, for CallWindowProc.
TWindowProc SetWindowProc(HWND wnd, TWindowProc proc);
LRESULT CallWindowProc(const TWindowProc& proc, HWND wnd, UINT msg, WPARAM w, LPARAM l);
// What a window does with a message nobody else handles (see the .cpp for
// the messages it answers).
LRESULT DefWindowProc(HWND wnd, UINT msg, WPARAM w, LPARAM l);

// --- messages ---------------------------------------------------------------

// Any thread (see the top); 0 for a handle that is no window.
LRESULT SendMessage(HWND wnd, UINT msg, WPARAM w = 0, LPARAM l = 0);
// Any thread. False for a handle that is no window (0 posts to the queue
// itself, as PostThreadMessage).
bool PostMessage(HWND wnd, UINT msg, WPARAM w = 0, LPARAM l = 0);
// Any thread: a message for the main thread's queue (hwnd 0).
bool PostThreadMessage(UINT msg, WPARAM w, LPARAM l);
// WM_QUIT with the exit code, retrieved when no posted message is left.
void PostQuitMessage(Integer exitCode);
// `wnd`: 0 any window, HWND(-1) only messages without a window, else that
// window and its children. `msgMin`/`msgMax`: the range (both 0: every message).
bool PeekMessage(TMsg& msg, HWND wnd, UINT msgMin, UINT msgMax, Cardinal removeFlags);
// Waits for a message; false for WM_QUIT.
bool GetMessage(TMsg& msg, HWND wnd, UINT msgMin, UINT msgMax);
// Waits until something can be retrieved (or a call sent from another
// thread was run), at most `timeoutMs` of real time; true when it can.
// Once the display is lost no wait lasts longer than a tenth of a second.
bool WaitMessage(Cardinal timeoutMs = INFINITE);
// For a key press that types text: posts WM_CHAR (WM_SYSCHAR with Alt)
// for each character of `msg.Chars`. True when it posted.
bool TranslateMessage(const TMsg& msg);
// Calls the window procedure (a timer's procedure for its WM_TIMER).
LRESULT DispatchMessage(const TMsg& msg);
// Time and cursor position of the message last retrieved.
Cardinal GetMessageTime();
TPoint GetMessagePos();
// True when a message that PeekMessage would return is waiting.
bool HasPendingMessages();

// --- hierarchy and data -----------------------------------------------------

// The parent of a child window, the owner of a top-level one, else 0.
HWND GetParent(HWND wnd);
// Makes `child` a child of `newParent` (0: top-level); the previous parent.
HWND SetParent(HWND child, HWND newParent);
HWND GetWindow(HWND wnd, UINT relation);
HWND GetAncestor(HWND wnd, UINT kind);
// The child at the top of the z-order (0: the top top-level window).
HWND GetTopWindow(HWND wnd);
bool IsChild(HWND parent, HWND wnd);
// Children in z-order, top first.
std::vector<HWND> GetChildWindows(HWND parent);
// Top-level windows in z-order, top first.
std::vector<HWND> GetTopLevelWindows();

// GWL_STYLE, GWL_EXSTYLE, GWL_ID, GWL_USERDATA, GWL_HWNDPARENT (the owner
// of a top-level window). Setting returns the previous value; a style
// change sends WM_STYLECHANGING/WM_STYLECHANGED.
NativeInt GetWindowLong(HWND wnd, Integer index);
NativeInt SetWindowLong(HWND wnd, Integer index, NativeInt value);

// Through WM_GETTEXT / WM_SETTEXT.
Integer GetWindowTextLength(HWND wnd);
String GetWindowText(HWND wnd);
bool SetWindowText(HWND wnd, StringView text);
// Adds `piece` to the end of the text a window keeps of its own (what
// WM_SETTEXT sets and DefWindowProc's WM_GETTEXT answers) without copying
// the rest: a control growing its text at the end keeps it in step. A
// top-level window's title follows as after WM_SETTEXT.
void AppendDefWindowText(HWND wnd, StringView piece);

// --- geometry ---------------------------------------------------------------

// Screen coordinates.
bool GetWindowRect(HWND wnd, TRect& rect);
// (0, 0, client width, client height).
bool GetClientRect(HWND wnd, TRect& rect);
bool ClientToScreen(HWND wnd, TPoint& point);
bool ScreenToClient(HWND wnd, TPoint& point);
// From the client coordinates of `from` to those of `to` (0: the screen).
void MapWindowPoints(HWND from, HWND to, TPoint* points, Cardinal count);
bool MoveWindow(HWND wnd, Integer x, Integer y, Integer width, Integer height, bool repaint);
// Position in the parent's client coordinates (the screen for top-level
// windows). WM_WINDOWPOSCHANGING may change the request; WM_WINDOWPOSCHANGED
// follows (DefWindowProc turns it into WM_MOVE and WM_SIZE).
bool SetWindowPos(HWND wnd, HWND insertAfter, Integer x, Integer y, Integer cx, Integer cy, Cardinal flags);
bool GetWindowPlacement(HWND wnd, TWindowPlacement& placement);
bool SetWindowPlacement(HWND wnd, const TWindowPlacement& placement);
// The window rectangle whose client area is `rect`.
// `menu`: the window has a menu bar of one row (SM_CYMENU).
bool AdjustWindowRectEx(TRect& rect, Cardinal style, bool menu, Cardinal exStyle);

// A top-level window's menu bar: a band of `height` pixels (0: none) of
// its non-client area, between the caption and the client area. The
// window keeps its rectangle and its client area shrinks by the band.
// WM_NCHITTEST answers HTMENU in it; the mouse there (unless captured)
// arrives as WM_NCMOUSEMOVE and WM_NC?BUTTONDOWN/UP with HTMENU and the
// screen point. The band is painted on WM_NCPAINT (GetWindowDC; see
// GetMenuBarRect) and shows on a display together with the client area.
// False for a window that is not top-level.
bool SetMenuBarHeight(HWND wnd, Integer height);
Integer GetMenuBarHeight(HWND wnd);
// The band in screen coordinates; false when the window has none.
bool GetMenuBarRect(HWND wnd, TRect& rect);
// The band is painted again (WM_NCPAINT before the next WM_PAINT).
bool DrawMenuBar(HWND wnd);
// What a display shows of a top-level window: its client area with the
// menu bar above it, in screen coordinates (the back-ends' window; its
// pixels start at its top-left corner). A top-level window without a
// caption (a hint, a dropped list, a borderless form) gets no frame from a
// display: its surface is its whole window, and the kernel paints its
// borders (WM_NCPAINT) as it does a child window's. Empty for other
// windows.
TRect GetSurfaceRect(HWND wnd);
// The deepest visible, enabled-or-not window under a screen point.
HWND WindowFromPoint(TPoint screenPoint);
// The visible child of `parent` under a point of its client area; the
// parent itself when no child is there; 0 outside.
HWND ChildWindowFromPoint(HWND parent, TPoint clientPoint);

// --- state ------------------------------------------------------------------

// The previous visibility.
bool ShowWindow(HWND wnd, Integer command);
// The window and all its parents are visible.
bool IsWindowVisible(HWND wnd);
bool IsIconic(HWND wnd);
bool IsZoomed(HWND wnd);
// WM_ENABLE; a disabled window loses the focus and gets no input. The
// previous state: true when it was disabled.
bool EnableWindow(HWND wnd, bool enable);
bool IsWindowEnabled(HWND wnd);
bool BringWindowToTop(HWND wnd);

// --- focus, activation, capture ---------------------------------------------

// WM_KILLFOCUS to the window losing the focus, WM_SETFOCUS to the one
// taking it, after activating its top-level window. The previous focus;
// 0 (nothing changes) for a disabled or hidden window.
HWND SetFocus(HWND wnd);
HWND GetFocus();
// Activates a top-level window: WM_NCACTIVATE and WM_ACTIVATE to the one
// losing and the one taking the activation (WM_ACTIVATEAPP when the
// application gains or loses it). A disabled window passes the activation
// to its last active popup. The previous active window.
HWND SetActiveWindow(HWND wnd);
HWND GetActiveWindow();
HWND GetForegroundWindow();
bool SetForegroundWindow(HWND wnd);
// The owned window of `owner` that was active last (`owner` itself when
// none is, or when that one is gone or hidden).
HWND GetLastActivePopup(HWND owner);
// WM_CAPTURECHANGED to the window losing the capture.
HWND SetCapture(HWND wnd);
bool ReleaseCapture();
HWND GetCapture();

// --- keys and mouse ---------------------------------------------------------

// High bit: down; low bit: toggled. As of the key message last removed
// from the queue. Any thread.
SmallInt GetKeyState(Integer virtualKey);
SmallInt GetAsyncKeyState(Integer virtualKey);
bool GetCursorPos(TPoint& point);
// The pointer's shape over the application's windows from now on (shown
// at once, also while no message is pumped); the shape it had.
TCursorShape SetCursor(TCursorShape shape);
TCursorShape GetCursor();
// Asks the window under the pointer for its shape again, as a move of the
// mouse does: WM_NCHITTEST, then WM_SETCURSOR (wParam the window, lParam
// the hit-test code and WM_MOUSEMOVE). Nothing while a window has the
// capture; the arrow over a disabled window or none of ours.
void UpdateCursor();
Cardinal GetDoubleClickTime();
// The sound of refused input: there is no speaker here, so it is only
// counted (`MessageBeepCount`, for tests). Any thread.
bool MessageBeep(Cardinal type);
Cardinal MessageBeepCount();

// --- painting ---------------------------------------------------------------

// Adds to the update region (nil: the whole client area).
bool InvalidateRect(HWND wnd, const TRect* rect, bool erase);
bool ValidateRect(HWND wnd, const TRect* rect);
// The bounds of the update region; false when there is nothing to paint.
bool GetUpdateRect(HWND wnd, TRect* rect, bool erase);
// Sends WM_PAINT now when the window has something to paint.
bool UpdateWindow(HWND wnd);
// RDW_ flags: invalidate or validate (with the children when
// RDW_ALLCHILDREN, or when the window lacks WS_CLIPCHILDREN and
// RDW_NOCHILDREN is not given), RDW_UPDATENOW paints at once.
bool RedrawWindow(HWND wnd, const TRect* rect, Cardinal flags);
// Takes the update region: rcPaint is its bounds (client coordinates);
// WM_ERASEBKGND is sent first when the region asked for erasing. `hdc`
// draws on the window's pixels, clipped to the region, when the window has
// pixels (VclBackend.h); otherwise it is nil.
HDC BeginPaint(HWND wnd, TPaintStruct& paint);
bool EndPaint(HWND wnd, const TPaintStruct& paint);
// A context drawing on the window's client area (GetDC) or on its frame
// around it (GetWindowDC, origin at the window's top-left corner) outside
// WM_PAINT; ReleaseDC presents what was drawn and frees it.
HDC GetDC(HWND wnd);
HDC GetWindowDC(HWND wnd);
bool ReleaseDC(HWND wnd, HDC dc);

// --- scroll bars ------------------------------------------------------------
//
// A scroll bar scrolls over the range nMin .. nMax, showing nPage units at
// once; its position nPos stays within nMin .. nMax - max(nPage - 1, 0),
// and nPage within 0 .. nMax - nMin + 1. A range whose nMax lies below
// nMin, or that spans more than 2^31 - 1 units, becomes 0 .. 0. While the
// thumb is dragged, and once let go until the window has had its SB_ENDSCROLL, nTrackPos is
// where it is (nPos changes only when the program sets it); otherwise nTrackPos equals nPos.
//
// A window's own bars (SB_HORZ, SB_VERT) sit in its frame, right of and
// below the client area. Setting a range or page shows the bar when there
// is something to scroll (nMax - nMin >= max(nPage, 1)) and hides it
// otherwise, or keeps it shown but disabled with SIF_DISABLENOSCROLL; the
// client area changes with it (WM_SIZE). A press on a bar sends the
// window WM_HSCROLL / WM_VSCROLL: SB_LINEUP / SB_LINEDOWN on the arrows,
// SB_PAGEUP / SB_PAGEDOWN beside the thumb (repeated while the part stays
// pressed under the mouse: after 400 ms, then every 50 ms of the kernel's
// clock), SB_THUMBTRACK while the thumb is dragged and SB_THUMBPOSITION
// where it is let go (the position in the high word, nTrackPos in full),
// SB_ENDSCROLL when the button goes up.
// Scroll bars of top-level windows are kept but not drawn.
//
// SB_CTL addresses the window itself as a scroll-bar control: the calls go
// to it as SBM_SETSCROLLINFO (WParam: redraw, LParam: TScrollInfo*) and
// SBM_GETSCROLLINFO.

struct TScrollInfo {
  UINT fMask = 0;  // SIF_ flags: the members read or filled
  Integer nMin = 0;
  Integer nMax = 0;
  UINT nPage = 0;
  Integer nPos = 0;
  Integer nTrackPos = 0;
};

// The new position; 0 for a handle that is no window or an unknown bar.
Integer SetScrollInfo(HWND wnd, Integer bar, const TScrollInfo& info, bool redraw);
// Fills the members `info.fMask` asks for; false for a handle that is no
// window or an unknown bar.
bool GetScrollInfo(HWND wnd, Integer bar, TScrollInfo& info);
// The previous position.
Integer SetScrollPos(HWND wnd, Integer bar, Integer pos, bool redraw);
Integer GetScrollPos(HWND wnd, Integer bar);
bool SetScrollRange(HWND wnd, Integer bar, Integer min, Integer max, bool redraw);
bool GetScrollRange(HWND wnd, Integer bar, Integer& min, Integer& max);
// Shows or hides a window's own bar (SB_HORZ, SB_VERT or SB_BOTH).
bool ShowScrollBar(HWND wnd, Integer bar, bool show);

// Where a window's own bar is and the state of its parts.
inline constexpr Integer OBJID_VSCROLL = -5;
inline constexpr Integer OBJID_HSCROLL = -6;
inline constexpr Cardinal STATE_SYSTEM_UNAVAILABLE = 0x1;
inline constexpr Cardinal STATE_SYSTEM_PRESSED = 0x8;
inline constexpr Cardinal STATE_SYSTEM_INVISIBLE = 0x8000;
struct TScrollBarInfo {
  TRect rcScrollBar;          // screen coordinates
  Integer dxyLineButton = 0;  // the length of an arrow button
  Integer xyThumbTop = 0;     // the thumb, from the bar's top (left) edge
  Integer xyThumbBottom = 0;
  // The bar, the low arrow, the low page, the thumb, the high page and the
  // high arrow: STATE_SYSTEM_ flags.
  Cardinal rgstate[6] = {};
};
// Fills `info` for OBJID_VSCROLL or OBJID_HSCROLL. A bar the window does
// not show is STATE_SYSTEM_INVISIBLE with an empty rectangle; one with
// nothing to scroll (or disabled) is STATE_SYSTEM_UNAVAILABLE. False for a
// handle that is no window or another object.
bool GetScrollBarInfo(HWND wnd, Integer object, TScrollBarInfo& info);

// Applies the members of `request` that its fMask names to `state` with
// the rules above; the new position. For scroll-bar controls, which keep
// their own state.
Integer ApplyScrollInfo(TScrollInfo& state, const TScrollInfo& request);
// There is something to scroll.
bool ScrollInfoScrolls(const TScrollInfo& info);

// The parts of a scroll bar drawn in `bounds`: two arrow buttons at the
// ends, the track between them and the thumb in it (empty when the bar
// has nothing to scroll or no room for one).
struct TScrollBarLayout {
  TRect Bounds, ArrowLow, ArrowHigh, Track, Thumb;
  bool Vertical = true;
};
TScrollBarLayout LayoutScrollBar(const TRect& bounds, bool vertical, const TScrollInfo& info);
// The SB_ request a press at `p` makes: SB_LINEUP, SB_PAGEUP, SB_THUMBTRACK
// (the thumb), SB_PAGEDOWN, SB_LINEDOWN; -1 outside the bar.
Integer ScrollBarHitTest(const TScrollBarLayout& layout, TPoint p);
// The position whose thumb starts `thumbStart` pixels into the track.
Integer ScrollPosFromThumb(const TScrollBarLayout& layout, const TScrollInfo& info, Integer thumbStart);
// Draws the bar in the platform's look, or in the look a style installed
// (below); `pressed` is the SB_ request of the part held down (-1: none).
// Every scroll bar goes through here: a window's own bars, the bars the
// list box and the memo draw in their client area, scroll-bar controls.
void DrawScrollBar(HDC dc, const TScrollBarLayout& layout, bool enabled, Integer pressed);
// Another look for every scroll bar (the active style's); it answers false
// to leave a bar to the platform's look. Nil: the platform's look.
using TScrollBarPainter = std::function<bool(HDC dc, const TScrollBarLayout& layout, bool enabled, Integer pressed)>;
void SetScrollBarPainter(TScrollBarPainter painter);

// --- timers and time --------------------------------------------------------

// A timer of `wnd` (id `id`, replaced when it exists) or, for wnd 0, a new
// timer whose id is returned. Intervals below USER_TIMER_MINIMUM take it.
// 0 when `wnd` is no window.
NativeUInt SetTimer(HWND wnd, NativeUInt id, Cardinal elapseMs, TTimerProc proc = nullptr);
bool KillTimer(HWND wnd, NativeUInt id);
// Any thread.
Cardinal GetTickCount();
UInt64 GetTickCount64();
// A tick count for measuring intervals that are checked very often: cheap
// to read, a few milliseconds coarse, and not to be compared with
// GetTickCount's. The test clock source, when one is set, drives it too.
Cardinal GetCoarseTickCount();

// --- screen -----------------------------------------------------------------

Integer GetSystemMetrics(Integer index);
// SPI_GETWORKAREA (param: TRect*), SPI_GETWHEELSCROLLLINES (Cardinal*),
// SPI_GETCOMBOBOXANIMATION (bool*: false). False for any other action.
bool SystemParametersInfo(UINT action, UINT uiParam, void* param, UINT winIni);
HMONITOR MonitorFromPoint(TPoint point, Cardinal flags);
HMONITOR MonitorFromRect(const TRect& rect, Cardinal flags);
HMONITOR MonitorFromWindow(HWND wnd, Cardinal flags);
bool GetMonitorInfo(HMONITOR monitor, TMonitorInfo& info);
// The monitors, the primary one first.
std::vector<HMONITOR> EnumDisplayMonitors();
// The screen's pixel density (96, 120, 144, ...).
Integer ScreenPixelsPerInch();

// --- layered windows ------------------------------------------------------------

inline constexpr Cardinal LWA_COLORKEY = 0x1;
inline constexpr Cardinal LWA_ALPHA = 0x2;
// The alpha (LWA_ALPHA) of a window with WS_EX_LAYERED: a child window is
// painted blended over what lay beneath it in its top-level window when it
// first painted at its place (its parent does not paint under it); a
// top-level window keeps the value as data. The colour key is kept as data.
// False for a handle that is no window.
bool SetLayeredWindowAttributes(HWND wnd, Cardinal colorKey, Byte alpha, Cardinal flags);
bool GetLayeredWindowAttributes(HWND wnd, Cardinal* colorKey, Byte* alpha, Cardinal* flags);

// --- hooks and dialog items ----------------------------------------------------

using HHOOK = NativeUInt;
inline constexpr Integer WH_CBT = 5;
inline constexpr Integer HCBT_ACTIVATE = 5;
// A hook procedure: (code, wParam, lParam).
using THookProc = std::function<LRESULT(Integer, WPARAM, LPARAM)>;
// A WH_CBT hook of the main thread (0 for any other kind): it is called
// with HCBT_ACTIVATE and the top-level window about to be activated (in
// WParam) before the activation, which a non-zero result prevents. Hooks
// run newest first; each passes the call on with CallNextHookEx, which
// also works for a hook that removed itself meanwhile.
HHOOK SetWindowsHookEx(Integer idHook, THookProc proc);
// False when the hook is not installed (a second removal is harmless).
bool UnhookWindowsHookEx(HHOOK hook);
LRESULT CallNextHookEx(HHOOK hook, Integer code, WPARAM w, LPARAM l);
// The window inside `dialog` (at any depth) whose id (GWL_ID) is `id`; 0
// when none.
HWND GetDlgItem(HWND dialog, Integer id);
Integer GetDlgCtrlID(HWND wnd);
bool SetDlgItemText(HWND dialog, Integer id, StringView text);
String GetDlgItemText(HWND dialog, Integer id);

// --- test seams ---------------------------------------------------------------

// The milliseconds the kernel counts with (nil: the system's monotonic
// clock). `isReal` says whether waiting lets it advance; with a clock that
// is not real, waits are not shortened for timers.
void SetClockSource(std::function<UInt64()> now, bool isReal);

struct TInvalidation {
  HWND Window = 0;
  TRect Rect;  // client coordinates
  bool Erase = false;
};
// Records every invalidation (InvalidateRect, RedrawWindow with
// RDW_INVALIDATE) while on.
void SetInvalidationLog(bool on);
std::vector<TInvalidation> InvalidationLog();
void ClearInvalidationLog();

// Unit start-up and shut-down: the finaliser destroys every window left,
// drops the queue and the back-end.
void InitializeVclWindows();
void FinalizeVclWindows();

}  // namespace vcl
