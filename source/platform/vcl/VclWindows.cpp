// The window kernel: window records, the queue, focus and activation,
// timers, invalidation, the screen and the back-end choice.
//
// Threads: window records are made, changed and freed on the main thread
// only; the table of them is locked where other threads look into it
// (IsWindow, PostMessage). The queue has a lock of its own; no lock is
// held while a window procedure runs. Every window procedure is called
// through a copy of it, so a window may be destroyed by its own procedure.
#include "platform/vcl/VclWindows.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <unordered_map>

#include "platform/classes/ClassesThread.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/graphics/GfxColors.h"
#include "platform/graphics/GfxDC.h"
#include "platform/vcl/VclBackend.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclPaint.h"

namespace vcl {

namespace {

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
  TPoint MinPos{-1, -1};
  TPoint MaxPos{-1, -1};
  HWND LastActivePopup = 0;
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

  std::mutex ClockLock;
  std::function<UInt64()> Clock;
  bool ClockReal = true;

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
  String DisplayLost;
  std::function<void(const String&)> DisplayLostHandler;

  bool LogInvalidations = false;
  // Top-level windows with painted pixels not yet handed to the back-end:
  // they go once per turn of the message pump (or at an explicit update),
  // one transfer per window however many windows painted into it.
  std::vector<HWND> Unpresented;
  std::vector<TInvalidation> InvalidLog;
};

TKernel& K() {
  static TKernel kernel;
  return kernel;
}

void CheckMain() {
  if (!IsMainThread()) throw rtl::EInvalidOperation(String(SMainThreadOnly));
}

TWnd* Find(HWND wnd) {
  TKernel& k = K();
  auto it = k.Windows.find(wnd);
  return it == k.Windows.end() ? nullptr : it->second.get();
}

TWnd* FindLive(HWND wnd) {
  TWnd* w = Find(wnd);
  return w && !w->Destroying ? w : nullptr;
}

void Wake() {
  TKernel& k = K();
  if (k.WakeFd >= 0) {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(k.WakeFd, &one, sizeof(one));
  }
}

UInt64 SystemMilliseconds() {
  timespec ts{};
  ::clock_gettime(CLOCK_BOOTTIME, &ts);
  return UInt64(ts.tv_sec) * 1000u + UInt64(ts.tv_nsec) / 1000000u;
}

UInt64 Now() {
  TKernel& k = K();
  std::function<UInt64()> clock;
  {
    std::lock_guard lock(k.ClockLock);
    clock = k.Clock;
  }
  return clock ? clock() : SystemMilliseconds();
}

bool ClockIsReal() {
  TKernel& k = K();
  std::lock_guard lock(k.ClockLock);
  return k.ClockReal;
}

const TScreenInfo& Screen() {
  TKernel& k = K();
  if (!k.ScreenValid) {
    k.Screen = WindowBackend().Screen();
    if (k.Screen.Monitors.empty()) k.Screen.Monitors.push_back({{0, 0, 1024, 768}, {0, 0, 1024, 768}, true});
    if (k.Screen.PixelsPerInch <= 0) k.Screen.PixelsPerInch = 96;
    std::stable_partition(k.Screen.Monitors.begin(), k.Screen.Monitors.end(),
                          [](const TScreenMonitor& m) { return m.Primary; });
    k.ScreenValid = true;
  }
  return k.Screen;
}

Integer Scaled(Integer v) { return Integer((Int64(v) * Screen().PixelsPerInch + 48) / 96); }

TWindowBackend* BackendIfAny() {
  TKernel& k = K();
  return k.BackendChosen ? k.Backend.get() : nullptr;
}

bool IsTopLevel(const TWnd* w) { return !w->IsChild() && !w->MessageOnly; }

// Marks the WM_SYSKEYUP of an Alt key that went down and up alone (a bit
// the key data leave unused).
constexpr LPARAM kAltAloneBit = LPARAM(1) << 25;

// --- coordinates -------------------------------------------------------------

// The screen position of the client area's top-left corner.
TPoint ClientOrigin(const TWnd* w) {
  TPoint p(w->Rect.Left + w->Insets.Left, w->Rect.Top + w->Insets.Top);
  for (const TWnd* parent = Find(w->Parent); parent; parent = Find(parent->Parent)) {
    p.X += parent->Rect.Left + parent->Insets.Left;
    p.Y += parent->Rect.Top + parent->Insets.Top;
  }
  return p;
}

TRect ScreenRect(const TWnd* w) {
  TRect r = w->Rect;
  if (const TWnd* parent = Find(w->Parent)) {
    const TPoint o = ClientOrigin(parent);
    r.Offset(o.X, o.Y);
  }
  return r;
}

bool VisibleChain(const TWnd* w) {
  for (; w; w = Find(w->Parent))
    if (!w->Visible()) return false;
  return true;
}

bool EnabledChain(const TWnd* w) {
  for (; w; w = Find(w->Parent))
    if (!w->Enabled()) return false;
  return true;
}

TWnd* Root(TWnd* w) {
  while (w && w->IsChild()) w = Find(w->Parent);
  return w;
}

// --- paint bookkeeping ----------------------------------------------------------

void SetNeedsPaint(TWnd* w, bool on) {
  if (w->NeedsPaint == on) return;
  w->NeedsPaint = on;
  K().PaintCount += on ? 1 : -1;
}

void Invalidate(TWnd* w, const TRect* rect, bool erase, bool children);

// The part `parentRect` (in its parent's client coordinates) of a child
// window, with its children.
void InvalidateChildPart(TWnd* child, const TRect& parentRect, bool erase) {
  TRect cr;
  if (!rtl::IntersectRect(cr, parentRect, child->Rect)) return;
  cr.Offset(-child->Rect.Left - child->Insets.Left, -child->Rect.Top - child->Insets.Top);
  // A part of the child's frame was lost with the parent's pixels: the
  // frame is painted again with the child.
  if (child->Insets != TRect() && child->Redraw) {
    TRect inside;
    rtl::IntersectRect(inside, cr, child->ClientBounds());
    if (inside != cr) {
      child->NcDirty = true;
      SetNeedsPaint(child, true);
    }
  }
  Invalidate(child, &cr, erase, true);
}

void Invalidate(TWnd* w, const TRect* rect, bool erase, bool children) {
  if (!w->Redraw) return;
  TRect r = w->ClientBounds();
  if (rect) rtl::IntersectRect(r, r, *rect);
  TKernel& k = K();
  if (k.LogInvalidations) k.InvalidLog.push_back({w->Handle, rect ? *rect : w->ClientBounds(), erase});
  if (!rect && (w->IsChild() ? w->Insets != TRect() : w->SurfaceFrame() != TRect())) w->NcDirty = true;
  if (!r.IsEmpty()) {
    rtl::UnionRect(w->Update, w->Update, r);
    w->UpdateErase = w->UpdateErase || erase;
    SetNeedsPaint(w, true);
  }
  if (!children) return;
  for (HWND c : w->Children)
    if (TWnd* child = Find(c); child && child->Visible()) InvalidateChildPart(child, r, erase);
}

bool ChildrenByDefault(const TWnd* w, Cardinal flags) {
  if (flags & RDW_ALLCHILDREN) return true;
  if (flags & RDW_NOCHILDREN) return false;
  return (w->Style & WS_CLIPCHILDREN) == 0;
}

// The area of `w` in its parent's client area repainted by the parent (a
// window moved or resized: what lies under its new place).
void InvalidateUnder(TWnd* w, const TRect& rect) {
  if (TWnd* parent = Find(w->Parent)) Invalidate(parent, &rect, true, false);
}

// The area `rect` of its parent's client area that `w` no longer covers
// (hidden, moved away, taken out, destroyed): the parent and the siblings
// beneath `w`, with their children, paint it again.
void InvalidateUncovered(TWnd* w, const TRect& rect) {
  TWnd* parent = Find(w->Parent);
  if (!parent) return;
  Invalidate(parent, &rect, true, false);
  const std::vector<HWND>& siblings = parent->Children;
  auto it = std::find(siblings.begin(), siblings.end(), w->Handle);
  if (it == siblings.end()) return;
  for (++it; it != siblings.end(); ++it)
    if (TWnd* sibling = Find(*it); sibling && sibling->Visible()) InvalidateChildPart(sibling, rect, true);
}

// --- messages -----------------------------------------------------------------

LRESULT Call(HWND wnd, UINT msg, WPARAM w, LPARAM l) {
  TWnd* rec = Find(wnd);
  if (!rec) return 0;
  TWindowProc proc = rec->Proc;
  if (!proc) return DefWindowProc(wnd, msg, w, l);
  return proc(wnd, msg, w, l);
}

// True when it ran any.
bool ProcessSentCalls() {
  TKernel& k = K();
  bool ran = false;
  for (;; ran = true) {
    std::shared_ptr<TSentCall> call;
    {
      std::lock_guard lock(k.QueueLock);
      if (k.Sent.empty()) return ran;
      call = std::move(k.Sent.front());
      k.Sent.pop_front();
    }
    try {
      call->Result = Call(call->Wnd, call->Msg, call->W, call->L);
    } catch (...) {
      call->Error = std::current_exception();
    }
    {
      std::lock_guard lock(k.QueueLock);
      call->Done = true;
    }
    k.SentDone.notify_all();
  }
}

bool InRange(UINT msg, UINT msgMin, UINT msgMax) {
  if (msgMin == 0 && msgMax == 0) return true;
  return msg >= msgMin && msg <= msgMax;
}

bool MatchesWindow(HWND msgWnd, HWND filter) {
  if (filter == 0) return true;
  if (filter == HWND(-1)) return msgWnd == 0;
  return msgWnd == filter;
}

void UpdateKeyState(const TMsg& msg) {
  TKernel& k = K();
  auto press = [&](Integer vk, bool down) {
    if (vk <= 0 || vk > 255) return;
    Byte s = k.KeyState[vk].load();
    if (down && !(s & 0x80)) s ^= 0x01;  // toggled on each press
    s = down ? Byte(s | 0x80) : Byte(s & ~0x80);
    k.KeyState[vk].store(s);
  };
  switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      const bool down = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
      const Integer vk = Integer(msg.wParam & 0xFF);
      press(vk, down);
      if (vk == VK_LSHIFT || vk == VK_RSHIFT) press(VK_SHIFT, down);
      if (vk == VK_LCONTROL || vk == VK_RCONTROL) press(VK_CONTROL, down);
      if (vk == VK_LMENU || vk == VK_RMENU) press(VK_MENU, down);
      break;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: press(VK_LBUTTON, true); break;
    case WM_LBUTTONUP: press(VK_LBUTTON, false); break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK: press(VK_RBUTTON, true); break;
    case WM_RBUTTONUP: press(VK_RBUTTON, false); break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK: press(VK_MBUTTON, true); break;
    case WM_MBUTTONUP: press(VK_MBUTTON, false); break;
    default: break;
  }
}

// Under the queue lock: a posted or input message that matches.
bool TakeQueued(std::deque<TMsg>& queue, TMsg& msg, HWND wnd, UINT msgMin, UINT msgMax, bool remove) {
  for (auto it = queue.begin(); it != queue.end(); ++it) {
    if (!MatchesWindow(it->hwnd, wnd) || !InRange(it->message, msgMin, msgMax)) continue;
    msg = *it;
    if (remove) queue.erase(it);
    return true;
  }
  return false;
}

// Depth first, parents before their children, top-level windows in
// z-order: the first visible window with something to paint.
TWnd* FindPaint(TWnd* w, HWND filter) {
  if (!w->Visible()) return nullptr;
  if (w->NeedsPaint && w->Redraw && (filter == 0 || filter == w->Handle)) return w;
  for (HWND c : w->Children)
    if (TWnd* child = Find(c))
      if (TWnd* found = FindPaint(child, filter)) return found;
  return nullptr;
}

TWnd* FindPaintWindow(HWND filter) {
  TKernel& k = K();
  if (k.PaintCount <= 0 || filter == HWND(-1)) return nullptr;
  for (HWND h : k.TopLevels)
    if (TWnd* w = Find(h))
      if (TWnd* found = FindPaint(w, filter)) return found;
  return nullptr;
}

TTimer* FindDueTimer(HWND filter, UInt64 now) {
  TTimer* best = nullptr;
  for (TTimer& t : K().Timers) {
    if (t.Due > now || !MatchesWindow(t.Wnd, filter)) continue;
    if (!best || t.Due < best->Due) best = &t;
  }
  return best;
}

void PumpBackend() {
  if (TWindowBackend* b = BackendIfAny()) b->ProcessEvents();
}

bool QueueHasWork() {
  TKernel& k = K();
  std::lock_guard lock(k.QueueLock);
  return !k.Sent.empty() || !k.Posted.empty() || !k.Input.empty() || k.QuitPosted;
}

UInt64 NextTimerDue() {
  UInt64 next = UINT64_MAX;
  for (const TTimer& t : K().Timers) next = std::min(next, t.Due);
  return next;
}

void DrainWake() {
  TKernel& k = K();
  if (k.WakeFd < 0) return;
  uint64_t value;
  while (::read(k.WakeFd, &value, sizeof(value)) > 0) {
  }
}

void PostTo(std::deque<TMsg>& queue, TMsg msg) {
  TKernel& k = K();
  {
    std::lock_guard lock(k.QueueLock);
    if (k.Stopped) return;
    queue.push_back(std::move(msg));
  }
  Wake();
}

TMsg MakeMsg(HWND wnd, UINT message, WPARAM w, LPARAM l) {
  TMsg m;
  m.hwnd = wnd;
  m.message = message;
  m.wParam = w;
  m.lParam = l;
  m.time = Cardinal(Now());
  m.pt = K().CursorPos;
  return m;
}

void RemoveQueuedFor(HWND wnd) {
  TKernel& k = K();
  std::lock_guard lock(k.QueueLock);
  std::erase_if(k.Posted, [&](const TMsg& m) { return m.hwnd == wnd; });
  std::erase_if(k.Input, [&](const TMsg& m) { return m.hwnd == wnd; });
}

// --- frames -------------------------------------------------------------------

TRect FrameInsets(Cardinal style, Cardinal exStyle) {
  TRect in;
  Integer border = 0;
  if (style & WS_THICKFRAME) {
    border = GetSystemMetrics(SM_CXFRAME) + GetSystemMetrics(SM_CXPADDEDBORDER);
  } else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) {
    border = GetSystemMetrics(SM_CXDLGFRAME) + GetSystemMetrics(SM_CXPADDEDBORDER);
  } else if (style & WS_BORDER) {
    border = GetSystemMetrics(SM_CXBORDER);
  }
  if (exStyle & WS_EX_CLIENTEDGE) border += GetSystemMetrics(SM_CXEDGE);
  if (exStyle & WS_EX_STATICEDGE) border += GetSystemMetrics(SM_CXBORDER);
  in = TRect(border, border, border, border);
  if ((style & WS_CAPTION) == WS_CAPTION)
    in.Top += (exStyle & WS_EX_TOOLWINDOW) ? GetSystemMetrics(SM_CYSMCAPTION) : GetSystemMetrics(SM_CYCAPTION);
  if (style & WS_VSCROLL) in.Right += GetSystemMetrics(SM_CXVSCROLL);
  if (style & WS_HSCROLL) in.Bottom += GetSystemMetrics(SM_CYHSCROLL);
  return in;
}

void RecalcFrame(TWnd* w) {
  TRect r = w->Rect;
  Call(w->Handle, WM_NCCALCSIZE, 0, LPARAM(&r));
  if (TWnd* again = Find(w->Handle))
    again->Insets = TRect(r.Left - again->Rect.Left, r.Top - again->Rect.Top, again->Rect.Right - r.Right,
                          again->Rect.Bottom - r.Bottom);
}

// --- z-order --------------------------------------------------------------------

std::vector<HWND>& SiblingList(TWnd* w) {
  if (TWnd* parent = Find(w->Parent)) return parent->Children;
  return K().TopLevels;
}

bool IsTopmost(HWND h) {
  TWnd* w = Find(h);
  return w && (w->ExStyle & WS_EX_TOPMOST);
}

// The back-end follows every change of the top-level order.
void TopLevelOrderChanged() {
  if (TWindowBackend* b = BackendIfAny()) b->ZOrderChanged();
}

// Top-level windows: puts `h` at the top of its band (topmost windows
// first), its owned windows above it.
void RaiseTopLevel(HWND h) {
  auto& list = K().TopLevels;
  std::erase(list, h);
  const bool topmost = IsTopmost(h);
  auto pos = topmost ? list.begin() : std::find_if(list.begin(), list.end(), [](HWND x) { return !IsTopmost(x); });
  list.insert(pos, h);
  // Owned windows go above their owner, keeping their order.
  std::vector<HWND> owned;
  for (HWND x : list)
    if (TWnd* o = Find(x); o && o->Owner == h) owned.push_back(x);
  for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
    std::erase(list, *it);
    auto ownerPos = std::find(list.begin(), list.end(), h);
    list.insert(ownerPos, *it);
  }
  TopLevelOrderChanged();
}

void SetTopmost(TWnd* w, bool on) {
  const Cardinal before = w->ExStyle;
  if (on) w->ExStyle |= WS_EX_TOPMOST;
  else w->ExStyle &= ~WS_EX_TOPMOST;
  if (w->ExStyle != before)
    if (TWindowBackend* b = BackendIfAny()) b->WindowTraitsChanged(w->Handle);
}

void PlaceInZOrder(TWnd* w, HWND after) {
  std::vector<HWND>& list = SiblingList(w);
  if (!w->IsChild()) {
    const HWND h = w->Handle;
    if (after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
      SetTopmost(w, after == HWND_TOPMOST);
      if (Find(h)) RaiseTopLevel(h);
      return;
    }
    if (after == HWND_TOP) {
      RaiseTopLevel(h);
      return;
    }
    if (after == HWND_BOTTOM) {
      SetTopmost(w, false);
      if (!(w = Find(h))) return;
    }
  }
  std::erase(list, w->Handle);
  if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
    list.insert(list.begin(), w->Handle);
  } else if (after == HWND_BOTTOM) {
    list.push_back(w->Handle);
  } else {
    auto it = std::find(list.begin(), list.end(), after);
    list.insert(it == list.end() ? list.begin() : std::next(it), w->Handle);
  }
  if (!w->IsChild()) TopLevelOrderChanged();
}

// --- activation ------------------------------------------------------------------

// A child window taken out of its parent (SetParent to 0) floats as a
// top-level window but, keeping WS_CHILD, is never activated.
bool CanActivate(const TWnd* w) {
  return w && IsTopLevel(w) && w->Visible() && w->Enabled() && w->ShowState != SW_SHOWMINIMIZED &&
         !(w->ExStyle & WS_EX_NOACTIVATE) && !(w->Style & WS_CHILD);
}

// The window that takes the activation when `leaving` stops having it.
HWND NextToActivate(HWND leaving) {
  TWnd* w = Find(leaving);
  if (w && w->Owner) {
    TWnd* owner = Find(w->Owner);
    if (CanActivate(owner)) return GetLastActivePopup(owner->Handle) != leaving ? GetLastActivePopup(owner->Handle)
                                                                                 : owner->Handle;
  }
  for (HWND h : K().TopLevels)
    if (h != leaving && CanActivate(Find(h))) return h;
  return 0;
}

void SendActivateApp(bool active) {
  TKernel& k = K();
  if (k.AppActive == active) return;
  k.AppActive = active;
  const std::vector<HWND> tops = k.TopLevels;
  for (HWND h : tops)
    if (FindLive(h)) Call(h, WM_ACTIVATEAPP, active ? 1 : 0, 0);
}

// --- hooks --------------------------------------------------------------------------

struct THook {
  HHOOK Id = 0;
  THookProc Proc;
};
std::vector<THook> gCbtHooks;  // oldest first
HHOOK gNextHookId = 1;
// The hooks of the call being made, newest first (CallNextHookEx walks it).
std::vector<THook>* gCbtChain = nullptr;

LRESULT CallCbtHooks(Integer code, WPARAM w, LPARAM l) {
  if (gCbtHooks.empty()) return 0;
  std::vector<THook> chain(gCbtHooks.rbegin(), gCbtHooks.rend());
  std::vector<THook>* outer = gCbtChain;
  gCbtChain = &chain;
  struct TRestore {
    std::vector<THook>* Outer;
    ~TRestore() { gCbtChain = Outer; }
  } restore{outer};
  return chain.front().Proc(code, w, l);
}

HWND Activate(HWND target, bool fromInput, Integer how) {
  TKernel& k = K();
  TWnd* w = target ? FindLive(target) : nullptr;
  if (target && (!w || !IsTopLevel(w))) return 0;
  if (w && !w->Enabled()) {
    const HWND popup = GetLastActivePopup(target);
    TWnd* p = FindLive(popup);
    if (popup == target || !p || !p->Enabled()) return 0;
    w = p;
    target = popup;
  }
  const HWND old = k.Active;
  if (old == target) return old;
  if (target) {
    if (CallCbtHooks(HCBT_ACTIVATE, WPARAM(target), 0) != 0) return old;
    if (!(w = FindLive(target)) || k.Active != old) return old;
  }
  k.Active = target;
  if (old && FindLive(old)) {
    Call(old, WM_NCACTIVATE, 0, 0);
    Call(old, WM_ACTIVATE, WA_INACTIVE, LPARAM(target));
  }
  if (k.Active != target) return old;  // activated elsewhere meanwhile
  if (!target) {
    if (k.Focus) {
      const HWND f = k.Focus;
      k.Focus = 0;
      if (FindLive(f)) Call(f, WM_KILLFOCUS, 0, 0);
    }
    SendActivateApp(false);
    return old;
  }
  for (TWnd* o = Find(w->Owner); o; o = Find(o->Owner)) o->LastActivePopup = target;
  w->LastActivePopup = target;
  RaiseTopLevel(target);
  if (!fromInput)
    if (TWindowBackend* b = BackendIfAny()) b->WindowActivated(target);
  SendActivateApp(true);
  if (!FindLive(target) || k.Active != target) return old;
  Call(target, WM_NCACTIVATE, 1, 0);
  Call(target, WM_ACTIVATE, WPARAM(how), LPARAM(old));
  return old;
}

// --- showing and hiding -------------------------------------------------------------

void ForgetFocusInside(TWnd* w) {
  TKernel& k = K();
  if (k.Focus && (k.Focus == w->Handle || IsChild(w->Handle, k.Focus))) {
    const HWND f = k.Focus;
    k.Focus = 0;
    if (FindLive(f)) Call(f, WM_KILLFOCUS, 0, 0);
  }
  if (k.Capture && (k.Capture == w->Handle || IsChild(w->Handle, k.Capture))) ReleaseCapture();
}

void DestroyRecord(HWND wnd);

bool OwnBarRect(const TWnd* w, Integer bar, TRect& rect);
TScrollInfo ShownScrollInfo(const TWnd* w, Integer bar);

// The borders and own scroll bars of a child window or a window without
// a caption; of a window the display frames, only its own bars (the
// window manager draws the rest).
void PaintFrame(HWND wnd, Cardinal style, Cardinal exStyle, bool barsOnly) {
  HDC dc = GetWindowDC(wnd);
  if (!dc) return;
  TRect r = FrameRectOf(wnd);
  r.Offset(-r.Left, -r.Top);
  if (!barsOnly) {
    if (exStyle & WS_EX_CLIENTEDGE) DrawEdge(dc, r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    if (exStyle & WS_EX_STATICEDGE) DrawEdge(dc, r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    if (style & (WS_THICKFRAME | WS_DLGFRAME)) DrawEdge(dc, r, EDGE_RAISED, BF_RECT | BF_ADJUST);
    else if (style & WS_BORDER) {
      TBrushData frame;
      frame.Color = TColor(ColorToRGB(clWindowFrame));
      FrameRect(dc, r, frame);
      r.Inflate(-1, -1);
    }
  }
  if (const TWnd* w = Find(wnd); w && (style & (WS_VSCROLL | WS_HSCROLL))) {
    const TKernel& k = K();
    const bool enabled = EnabledChain(w);
    for (Integer bar : {SB_VERT, SB_HORZ}) {
      TRect br;
      if (!OwnBarRect(w, bar, br)) continue;
      br.Offset(w->Insets.Left, w->Insets.Top);
      const TScrollInfo info = ShownScrollInfo(w, bar);
      const bool held = k.Track.Wnd == wnd && k.Track.Bar == bar;
      DrawScrollBar(dc, LayoutScrollBar(br, bar == SB_VERT, info),
                    enabled && !w->ScrollDisabled[bar] && ScrollInfoScrolls(info), held ? k.Track.Code : -1);
    }
    if ((style & WS_VSCROLL) && (style & WS_HSCROLL)) {
      TBrushData face;
      face.Color = TColor(ColorToRGB(clBtnFace));
      const Integer x = w->Insets.Left + w->ClientWidth(), y = w->Insets.Top + w->ClientHeight();
      FillRect(dc, TRect(x, y, x + GetSystemMetrics(SM_CXVSCROLL), y + GetSystemMetrics(SM_CYHSCROLL)), face);
    }
  }
  ReleaseDC(wnd, dc);
}

}  // namespace

// =============================================================================
// Creation and destruction

HWND CreateWindowEx(const TWindowCreateInfo& info) {
  CheckMain();
  TKernel& k = K();
  WindowBackend();  // the screen is known before the first window
  const bool child = (info.Style & WS_CHILD) != 0 && info.Parent != 0 && info.Parent != HWND_MESSAGE;
  TWnd* parent = nullptr;
  if (info.Parent && info.Parent != HWND_MESSAGE) {
    parent = FindLive(info.Parent);
    if (!parent) return 0;
  }
  auto rec = std::make_unique<TWnd>();
  TWnd* w = rec.get();
  w->Handle = k.NextHandle++;
  w->ClassName = info.ClassName;
  w->ClassStyle = info.ClassStyle;
  w->ClassCursor = info.ClassCursor;
  w->Proc = info.WndProc;
  w->MessageOnly = info.Parent == HWND_MESSAGE;
  w->Parent = child ? info.Parent : 0;
  w->Owner = (!child && parent) ? Root(parent)->Handle : 0;
  w->Style = info.Style & ~WS_VISIBLE;
  if (!child) w->Style &= ~WS_CHILD;
  w->ExStyle = info.ExStyle;
  w->Id = info.Id;
  w->Text = info.WindowName;
  Integer x = info.X, y = info.Y, cx = info.Width, cy = info.Height;
  if (x == CW_USEDEFAULT) x = child ? 0 : Screen().Monitors[0].WorkArea.Left + 40;
  if (y == CW_USEDEFAULT) y = child ? 0 : Screen().Monitors[0].WorkArea.Top + 40;
  if (cx == CW_USEDEFAULT) cx = child ? 0 : Screen().Monitors[0].WorkArea.Width() * 3 / 4;
  if (cy == CW_USEDEFAULT) cy = child ? 0 : Screen().Monitors[0].WorkArea.Height() * 3 / 4;
  w->Rect = rtl::Bounds(x, y, std::max(0, cx), std::max(0, cy));
  w->NormalRect = w->Rect;
  const HWND h = w->Handle;
  {
    std::lock_guard lock(k.TableLock);
    k.Windows.emplace(h, std::move(rec));
  }
  if (child) {
    parent->Children.insert(parent->Children.begin(), h);
  } else if (!w->MessageOnly) {
    k.TopLevels.insert(k.TopLevels.begin(), h);
    RaiseTopLevel(h);
  }
  TCreateStruct cs;
  cs.CreateParams = info.Param;
  cs.Parent = info.Parent;
  cs.X = x;
  cs.Y = y;
  cs.Width = cx;
  cs.Height = cy;
  cs.Style = info.Style;
  cs.ExStyle = info.ExStyle;
  cs.Name = info.WindowName;
  cs.ClassName = info.ClassName;
  bool created = false;
  try {
    if (Call(h, WM_NCCREATE, 0, LPARAM(&cs)) != 0 && FindLive(h)) {
      RecalcFrame(Find(h));
      if (FindLive(h)) {
        if (IsTopLevel(Find(h)))
          if (TWindowBackend* b = BackendIfAny()) b->WindowCreated(h);
        created = Call(h, WM_CREATE, 0, LPARAM(&cs)) != -1 && FindLive(h);
      }
    }
  } catch (...) {
    if (Find(h)) DestroyRecord(h);
    throw;
  }
  if (!created) {
    if (Find(h)) DestroyWindow(h);
    return 0;
  }
  TWnd* now = Find(h);
  Call(h, WM_SIZE, SIZE_RESTORED, MakeLParam(now->ClientWidth(), now->ClientHeight()));
  if (!(now = FindLive(h))) return 0;
  Call(h, WM_MOVE, 0, MakeLParam(now->Rect.Left + now->Insets.Left, now->Rect.Top + now->Insets.Top));
  if (!FindLive(h)) return 0;
  if (info.Style & WS_VISIBLE) ShowWindow(h, child ? SW_SHOWNA : SW_SHOW);
  return FindLive(h) ? h : 0;
}

namespace {

void DestroyRecord(HWND wnd) {
  TKernel& k = K();
  TWnd* w = Find(wnd);
  if (!w) return;
  for (HWND c : std::vector<HWND>(w->Children)) DestroyRecord(c);
  w = Find(wnd);
  if (w->NeedsPaint) SetNeedsPaint(w, false);
  if (TWnd* parent = Find(w->Parent)) std::erase(parent->Children, wnd);
  std::erase(k.TopLevels, wnd);
  std::erase_if(k.Timers, [&](const TTimer& t) { return t.Wnd == wnd; });
  if (k.Focus == wnd) k.Focus = 0;
  if (k.Capture == wnd) {
    k.Capture = 0;
    if (TWindowBackend* b = BackendIfAny()) b->CaptureChanged(0);
  }
  if (k.Active == wnd) k.Active = 0;
  if (k.LastClick.Wnd == wnd) k.LastClick.Valid = false;
  if (k.PressWindow == wnd) k.PressWindow = 0;
  std::erase(k.Unpresented, wnd);
  const bool top = IsTopLevel(w);
  std::unique_ptr<TWnd> rec;
  {
    std::lock_guard lock(k.TableLock);
    auto it = k.Windows.find(wnd);
    rec = std::move(it->second);
    k.Windows.erase(it);
  }
  RemoveQueuedFor(wnd);
  if (top)
    if (TWindowBackend* b = BackendIfAny()) b->WindowDestroyed(wnd);
}

void SendDestroy(HWND wnd) {
  if (!Find(wnd)) return;
  Call(wnd, WM_DESTROY, 0, 0);
  if (TWnd* w = Find(wnd))
    for (HWND c : std::vector<HWND>(w->Children)) SendDestroy(c);
  if (Find(wnd)) Call(wnd, WM_NCDESTROY, 0, 0);
}

}  // namespace

bool DestroyWindow(HWND wnd) {
  CheckMain();
  TKernel& k = K();
  TWnd* w = FindLive(wnd);
  if (!w || wnd == kDesktop) return false;
  // Owned windows first.
  if (IsTopLevel(w)) {
    std::vector<HWND> owned;
    for (HWND h : k.TopLevels)
      if (TWnd* o = Find(h); o && o->Owner == wnd) owned.push_back(h);
    for (const auto& [h, rec] : k.Windows)
      if (rec->MessageOnly && rec->Owner == wnd) owned.push_back(h);
    for (HWND h : owned) DestroyWindow(h);
    if (!(w = FindLive(wnd))) return true;
  }
  const bool wasActive = k.Active == wnd;
  if (w->Visible()) {
    SetWindowPos(wnd, 0, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    if (!(w = FindLive(wnd))) return true;
  }
  w->Destroying = true;
  std::function<void(TWnd*)> mark = [&](TWnd* x) {
    x->Destroying = true;
    for (HWND c : x->Children)
      if (TWnd* cw = Find(c)) mark(cw);
  };
  mark(w);
  ForgetFocusInside(w);
  if (wasActive || k.Active == wnd) {
    const HWND next = NextToActivate(wnd);
    if (next) Activate(next, false, WA_ACTIVE);
    else Activate(0, false, WA_INACTIVE);
  }
  SendDestroy(wnd);
  DestroyRecord(wnd);
  return true;
}

bool IsWindow(HWND wnd) {
  if (wnd == 0) return false;
  TKernel& k = K();
  if (IsMainThread()) return FindLive(wnd) != nullptr;
  std::lock_guard lock(k.TableLock);
  auto it = k.Windows.find(wnd);
  return it != k.Windows.end() && !it->second->Destroying;
}

HWND GetDesktopWindow() { return kDesktop; }

String GetClassName(HWND wnd) {
  CheckMain();
  TWnd* w = Find(wnd);
  return w ? w->ClassName : String();
}

Cardinal GetClassStyle(HWND wnd) {
  CheckMain();
  TWnd* w = Find(wnd);
  return w ? w->ClassStyle : 0;
}

TWindowProc GetWindowProc(HWND wnd) {
  CheckMain();
  TWnd* w = Find(wnd);
  return w ? w->Proc : TWindowProc();
}

TWindowProc SetWindowProc(HWND wnd, TWindowProc proc) {
  CheckMain();
  TWnd* w = Find(wnd);
  if (!w) return {};
  TWindowProc old = std::move(w->Proc);
  w->Proc = std::move(proc);
  return old;
}

LRESULT CallWindowProc(const TWindowProc& proc, HWND wnd, UINT msg, WPARAM w, LPARAM l) {
  if (!proc) return DefWindowProc(wnd, msg, w, l);
  return proc(wnd, msg, w, l);
}

// =============================================================================
// The default window procedure

LRESULT DefWindowProc(HWND wnd, UINT msg, WPARAM w, LPARAM l) {
  CheckMain();
  TWnd* rec = Find(wnd);
  if (!rec) return 0;
  switch (msg) {
    case WM_NCCREATE:
      return 1;
    case WM_NCCALCSIZE: {
      auto* r = reinterpret_cast<TRect*>(l);
      if (!r) return 0;
      TRect in = FrameInsets(rec->Style, rec->ExStyle);
      if (!rec->IsChild()) in.Top += rec->MenuBar;
      r->Left += in.Left;
      r->Top += in.Top;
      r->Right = std::max(r->Left, r->Right - in.Right);
      r->Bottom = std::max(r->Top, r->Bottom - in.Bottom);
      return 0;
    }
    case WM_NCHITTEST: {
      const TPoint p(XFromLParam(l), YFromLParam(l));
      const TRect wr = ScreenRect(rec);
      if (!wr.Contains(p)) return HTNOWHERE;
      const TPoint o = ClientOrigin(rec);
      if (rtl::Bounds(o.X, o.Y, rec->ClientWidth(), rec->ClientHeight()).Contains(p)) return HTCLIENT;
      const Integer band = rec->SurfaceTop();
      if (band > 0 && rtl::Bounds(o.X, o.Y - band, rec->ClientWidth(), band).Contains(p)) return HTMENU;
      // The window's own bars, and the corner between two of them.
      TRect vert, horz;
      const bool hasVert = OwnBarRect(rec, SB_VERT, vert), hasHorz = OwnBarRect(rec, SB_HORZ, horz);
      const TPoint c(p.X - o.X, p.Y - o.Y);
      if (hasVert && vert.Contains(c)) return HTVSCROLL;
      if (hasHorz && horz.Contains(c)) return HTHSCROLL;
      if (hasVert && hasHorz && TRect(vert.Left, horz.Top, vert.Right, horz.Bottom).Contains(c)) return HTSIZE;
      // A caption is a top-level window's, above its menu bar and client
      // area between the side borders; the rest of a frame is border.
      if (!rec->IsChild() && (rec->Style & WS_CAPTION) == WS_CAPTION && p.Y < o.Y - band && p.X >= o.X &&
          p.X < o.X + rec->ClientWidth() + rec->OwnBarWidth())
        return HTCAPTION;
      return HTBORDER;
    }
    case WM_SETCURSOR: {
      // The parent decides first; then the client area shows the class's
      // cursor of the window under the pointer, the rest the arrow.
      if (rec->IsChild() && Call(rec->Parent, WM_SETCURSOR, w, l)) return 1;
      const TWnd* under = FindLive(HWND(w));
      const bool client = SmallInt(LoWord(NativeUInt(l))) == HTCLIENT;
      SetCursor(client && under ? under->ClassCursor : TCursorShape::Arrow);
      return 1;
    }
    case WM_SETTEXT: {
      const auto* text = reinterpret_cast<const rtl::Char*>(l);
      rec->Text = text ? String(text) : String();
      if (IsTopLevel(rec))
        if (TWindowBackend* b = BackendIfAny()) b->WindowTextChanged(wnd);
      return 1;
    }
    case WM_GETTEXT: {
      auto* buffer = reinterpret_cast<rtl::Char*>(l);
      if (!buffer || w == 0) return 0;
      const size_t n = std::min<size_t>(rec->Text.size(), size_t(w) - 1);
      std::copy_n(rec->Text.data(), n, buffer);
      buffer[n] = 0;
      return LRESULT(n);
    }
    case WM_GETTEXTLENGTH:
      return LRESULT(rec->Text.size());
    case WM_WINDOWPOSCHANGED: {
      const auto* pos = reinterpret_cast<const TWindowPos*>(l);
      if (!pos) return 0;
      if (!(pos->flags & SWP_NOMOVE))
        Call(wnd, WM_MOVE, 0, MakeLParam(rec->Rect.Left + rec->Insets.Left, rec->Rect.Top + rec->Insets.Top));
      if (!(pos->flags & SWP_NOSIZE) && (rec = Find(wnd))) {
        const WPARAM kind = rec->ShowState == SW_SHOWMAXIMIZED   ? SIZE_MAXIMIZED
                            : rec->ShowState == SW_SHOWMINIMIZED ? SIZE_MINIMIZED
                                                                 : SIZE_RESTORED;
        Call(wnd, WM_SIZE, kind, MakeLParam(rec->ClientWidth(), rec->ClientHeight()));
      }
      return 0;
    }
    case WM_CLOSE:
      DestroyWindow(wnd);
      return 0;
    case WM_ACTIVATE:
      if (LoWord(w) != WA_INACTIVE && rec->ShowState != SW_SHOWMINIMIZED) {
        const HWND focus = K().Focus;
        if (focus != wnd && !IsChild(wnd, focus)) SetFocus(wnd);
      }
      return 0;
    case WM_MOUSEACTIVATE:
      if (rec->IsChild()) {
        const LRESULT r = Call(rec->Parent, WM_MOUSEACTIVATE, w, l);
        if (r) return r;
      }
      return (rec->ExStyle & WS_EX_NOACTIVATE) || (rec->Style & WS_CHILD) ? MA_NOACTIVATE : MA_ACTIVATE;
    case WM_SYSKEYUP: {
      // Alt alone or F10: the menu bar of the top-level window.
      const bool alt = w == VK_MENU || w == VK_LMENU || w == VK_RMENU;
      if ((alt && (l & kAltAloneBit)) || w == VK_F10) Call(Root(rec)->Handle, WM_SYSCOMMAND, SC_KEYMENU, 0);
      return 0;
    }
    case WM_SYSCHAR:
      // Alt and a letter nothing else took: the menu bar's accelerator.
      if (w > u' ') Call(Root(rec)->Handle, WM_SYSCOMMAND, SC_KEYMENU, LPARAM(w));
      return 0;
    case WM_SYSCOMMAND:
      switch (w & 0xFFF0) {
        case SC_CLOSE: Call(wnd, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindow(wnd, SW_MINIMIZE); break;
        case SC_MAXIMIZE: ShowWindow(wnd, SW_MAXIMIZE); break;
        case SC_RESTORE: ShowWindow(wnd, SW_RESTORE); break;
        default: break;
      }
      return 0;
    case WM_PAINT: {
      TPaintStruct ps;
      BeginPaint(wnd, ps);
      EndPaint(wnd, ps);
      return 0;
    }
    case WM_NCACTIVATE:
      return 1;
    case WM_NCPAINT:
      if (rec->PaintsFrame())
        PaintFrame(wnd, rec->Style, rec->ExStyle, !rec->IsChild() && !rec->FramesItself());
      return 0;
    case WM_SETREDRAW:
      rec->Redraw = w != 0;
      return 0;
    case WM_CANCELMODE:
      if (K().Capture == wnd) ReleaseCapture();
      return 0;
    case WM_RBUTTONUP: {
      TPoint p(XFromLParam(l), YFromLParam(l));
      ClientToScreen(wnd, p);
      Call(wnd, WM_CONTEXTMENU, WPARAM(wnd), MakeLParam(p.X, p.Y));
      return 0;
    }
    case WM_CONTEXTMENU:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
    case WM_HELP:
      if (rec->IsChild()) return Call(rec->Parent, msg, w, l);
      return 0;
    case WM_GETMINMAXINFO:
    default:
      return 0;
  }
}

// =============================================================================
// Messages

LRESULT SendMessage(HWND wnd, UINT msg, WPARAM w, LPARAM l) {
  if (IsMainThread()) return FindLive(wnd) || Find(wnd) ? Call(wnd, msg, w, l) : 0;
  if (!IsWindow(wnd)) return 0;
  TKernel& k = K();
  auto call = std::make_shared<TSentCall>();
  call->Wnd = wnd;
  call->Msg = msg;
  call->W = w;
  call->L = l;
  {
    std::lock_guard lock(k.QueueLock);
    if (k.Stopped) return 0;
    k.Sent.push_back(call);
  }
  Wake();
  std::unique_lock lock(k.QueueLock);
  k.SentDone.wait(lock, [&] { return call->Done; });
  if (call->Error) std::rethrow_exception(call->Error);
  return call->Result;
}

bool PostMessage(HWND wnd, UINT msg, WPARAM w, LPARAM l) {
  if (wnd != 0 && !IsWindow(wnd)) return false;
  PostTo(K().Posted, MakeMsg(wnd, msg, w, l));
  return true;
}

bool PostThreadMessage(UINT msg, WPARAM w, LPARAM l) { return PostMessage(0, msg, w, l); }

void PostQuitMessage(Integer exitCode) {
  TKernel& k = K();
  {
    std::lock_guard lock(k.QueueLock);
    k.QuitPosted = true;
    k.QuitCode = exitCode;
  }
  Wake();
}

bool PeekMessage(TMsg& msg, HWND wnd, UINT msgMin, UINT msgMax, Cardinal removeFlags) {
  CheckMain();
  TKernel& k = K();
  const bool remove = (removeFlags & PM_REMOVE) != 0;
  ProcessSentCalls();
  PumpBackend();
  ProcessSentCalls();
  bool found = false;
  {
    std::lock_guard lock(k.QueueLock);
    if (TakeQueued(k.Posted, msg, wnd, msgMin, msgMax, remove)) {
      found = true;
    } else if (k.QuitPosted) {
      msg = TMsg();
      msg.message = WM_QUIT;
      msg.wParam = WPARAM(k.QuitCode);
      msg.time = Cardinal(Now());
      msg.pt = k.CursorPos;
      if (remove) k.QuitPosted = false;
      found = true;
    } else if (TakeQueued(k.Input, msg, wnd, msgMin, msgMax, remove)) {
      found = true;
    }
  }
  if (found) {
    if (remove) UpdateKeyState(msg);
  } else if (InRange(WM_PAINT, msgMin, msgMax) && FindPaintWindow(wnd)) {
    msg = MakeMsg(FindPaintWindow(wnd)->Handle, WM_PAINT, 0, 0);
    found = true;
  } else if (InRange(WM_TIMER, msgMin, msgMax)) {
    const UInt64 now = Now();
    if (TTimer* t = FindDueTimer(wnd, now)) {
      msg = MakeMsg(t->Wnd, WM_TIMER, t->Id, t->Proc ? LPARAM(t->Serial) : 0);
      if (remove) t->Due = now + t->Elapse;
      found = true;
    }
  }
  if (found && remove) {
    k.LastMsgTime = msg.time;
    k.LastMsgPos = msg.pt;
  }
  // Nothing left to do this turn: what was painted goes to the display.
  if (!found && !k.Unpresented.empty()) PresentPainted(0);
  return found;
}

bool HasPendingMessages() {
  CheckMain();
  if (QueueHasWork()) return true;
  if (FindPaintWindow(0)) return true;
  return FindDueTimer(0, Now()) != nullptr;
}

bool WaitMessage(Cardinal timeoutMs) {
  CheckMain();
  TKernel& k = K();
  const UInt64 start = SystemMilliseconds();
  for (;;) {
    if (ProcessSentCalls()) return true;
    PumpBackend();
    if (HasPendingMessages()) return true;
    if (!k.Unpresented.empty()) PresentPainted(0);
    if (TWindowBackend* b = BackendIfAny()) b->Flush();
    Int64 wait = -1;
    if (timeoutMs != INFINITE) {
      const UInt64 spent = SystemMilliseconds() - start;
      if (spent >= timeoutMs) return false;
      wait = Int64(timeoutMs - spent);
    }
    if (ClockIsReal() && !k.Timers.empty()) {
      const UInt64 due = NextTimerDue();
      const UInt64 now = Now();
      const Int64 untilDue = due > now ? Int64(due - now) : 0;
      if (wait < 0 || untilDue < wait) wait = untilDue;
    }
    pollfd fds[2];
    int n = 0;
    if (k.WakeFd >= 0) fds[n++] = {k.WakeFd, POLLIN, 0};
    if (TWindowBackend* b = BackendIfAny(); b && b->EventFd() >= 0) fds[n++] = {b->EventFd(), POLLIN, 0};
    ::poll(fds, nfds_t(n), wait < 0 ? -1 : int(std::min<Int64>(wait, 0x7FFFFFFF)));
    DrainWake();
  }
}

bool GetMessage(TMsg& msg, HWND wnd, UINT msgMin, UINT msgMax) {
  CheckMain();
  while (!PeekMessage(msg, wnd, msgMin, msgMax, PM_REMOVE)) WaitMessage(INFINITE);
  return msg.message != WM_QUIT;
}

bool TranslateMessage(const TMsg& msg) {
  if (msg.Chars.empty()) return false;
  UINT charMsg;
  if (msg.message == WM_KEYDOWN) charMsg = WM_CHAR;
  else if (msg.message == WM_SYSKEYDOWN) charMsg = WM_SYSCHAR;
  else return false;
  for (rtl::Char c : msg.Chars) PostTo(K().Posted, MakeMsg(msg.hwnd, charMsg, WPARAM(c), msg.lParam));
  return true;
}

LRESULT DispatchMessage(const TMsg& msg) {
  CheckMain();
  if (msg.message == WM_TIMER && msg.lParam != 0) {
    for (const TTimer& t : K().Timers) {
      if (t.Serial != NativeUInt(msg.lParam)) continue;
      TTimerProc proc = t.Proc;
      if (proc) proc(msg.hwnd, WM_TIMER, msg.wParam, GetTickCount());
      return 0;
    }
    return 0;
  }
  if (msg.hwnd == 0) return 0;
  return FindLive(msg.hwnd) ? Call(msg.hwnd, msg.message, msg.wParam, msg.lParam) : 0;
}

Cardinal GetMessageTime() { return K().LastMsgTime; }
TPoint GetMessagePos() { return K().LastMsgPos; }

// =============================================================================
// Hierarchy and data

HWND GetParent(HWND wnd) {
  CheckMain();
  TWnd* w = Find(wnd);
  if (!w) return 0;
  if (w->IsChild()) return w->Parent;
  return (w->Style & WS_POPUP) ? w->Owner : 0;
}

HWND SetParent(HWND child, HWND newParent) {
  CheckMain();
  TKernel& k = K();
  TWnd* w = FindLive(child);
  TWnd* p = newParent ? FindLive(newParent) : nullptr;
  if (!w || (newParent && !p) || child == newParent || (p && IsChild(child, newParent))) return 0;
  const HWND old = w->IsChild() ? w->Parent : GetDesktopWindow();
  const bool wasTop = IsTopLevel(w);
  if (w->Visible()) InvalidateUncovered(w, w->Rect);
  if (TWnd* op = Find(w->Parent)) std::erase(op->Children, child);
  std::erase(k.TopLevels, child);
  if (p) {
    w->Parent = newParent;
    w->Owner = 0;
    w->MessageOnly = false;
    p->Children.insert(p->Children.begin(), child);
    if (wasTop)
      if (TWindowBackend* b = BackendIfAny()) b->WindowDestroyed(child);
    w->Pixels.reset();
    if (k.Active == child) Activate(NextToActivate(child), false, WA_ACTIVE);
  } else {
    w->Parent = 0;
    k.TopLevels.insert(k.TopLevels.begin(), child);
    RaiseTopLevel(child);
    if (!wasTop)
      if (TWindowBackend* b = BackendIfAny()) {
        b->WindowCreated(child);
        if (w->Visible()) b->WindowShown(child, false);
      }
  }
  if (w->Visible()) Invalidate(w, nullptr, true, true);
  return old;
}

HWND GetWindow(HWND wnd, UINT relation) {
  CheckMain();
  TWnd* w = Find(wnd);
  if (!w) return 0;
  switch (relation) {
    case GW_CHILD: return w->Children.empty() ? 0 : w->Children.front();
    case GW_OWNER: return w->IsChild() ? 0 : w->Owner;
    case GW_ENABLEDPOPUP: {
      for (HWND h : K().TopLevels)
        if (TWnd* o = Find(h); o && o->Owner == wnd && o->Visible() && o->Enabled()) return h;
      return 0;
    }
    default: break;
  }
  if (w->MessageOnly) return 0;
  const std::vector<HWND>& list = SiblingList(w);
  auto it = std::find(list.begin(), list.end(), wnd);
  if (it == list.end()) return 0;
  switch (relation) {
    case GW_HWNDFIRST: return list.front();
    case GW_HWNDLAST: return list.back();
    case GW_HWNDNEXT: return std::next(it) == list.end() ? 0 : *std::next(it);
    case GW_HWNDPREV: return it == list.begin() ? 0 : *std::prev(it);
    default: return 0;
  }
}

HWND GetAncestor(HWND wnd, UINT kind) {
  CheckMain();
  TWnd* w = Find(wnd);
  if (!w || wnd == kDesktop) return 0;
  switch (kind) {
    case GA_PARENT: return w->IsChild() ? w->Parent : kDesktop;
    case GA_ROOT: return Root(w)->Handle;
    case GA_ROOTOWNER: {
      TWnd* r = Root(w);
      while (TWnd* o = Find(r->Owner)) r = o;
      return r->Handle;
    }
    default: return 0;
  }
}

HWND GetTopWindow(HWND wnd) {
  CheckMain();
  if (wnd == 0 || wnd == kDesktop) return K().TopLevels.empty() ? 0 : K().TopLevels.front();
  return GetWindow(wnd, GW_CHILD);
}

bool IsChild(HWND parent, HWND wnd) {
  if (parent == 0 || wnd == 0) return false;
  TWnd* w = Find(wnd);
  for (TWnd* p = w ? Find(w->Parent) : nullptr; p; p = Find(p->Parent))
    if (p->Handle == parent) return true;
  return false;
}

std::vector<HWND> GetChildWindows(HWND parent) {
  CheckMain();
  TWnd* w = Find(parent);
  return w ? w->Children : std::vector<HWND>();
}

std::vector<HWND> GetTopLevelWindows() {
  CheckMain();
  return K().TopLevels;
}

NativeInt GetWindowLong(HWND wnd, Integer index) {
  CheckMain();
  TWnd* w = Find(wnd);
  if (!w) return 0;
  switch (index) {
    case GWL_STYLE: return NativeInt(w->Style);
    case GWL_EXSTYLE: return NativeInt(w->ExStyle);
    case GWL_ID: return w->Id;
    case GWL_USERDATA: return w->UserData;
    case GWL_HWNDPARENT: return NativeInt(w->IsChild() ? w->Parent : w->Owner);
    default: return 0;
  }
}

NativeInt SetWindowLong(HWND wnd, Integer index, NativeInt value) {
  CheckMain();
  TWnd* w = FindLive(wnd);
  if (!w) return 0;
  switch (index) {
    case GWL_STYLE:
    case GWL_EXSTYLE: {
      const bool ex = index == GWL_EXSTYLE;
      const NativeInt old = NativeInt(ex ? w->ExStyle : w->Style);
      struct {
        Cardinal Old, New;
      } change{Cardinal(old), Cardinal(value)};
      Call(wnd, WM_STYLECHANGING, WPARAM(index), LPARAM(&change));
      if (!(w = FindLive(wnd))) return old;
      if (ex) {
        w->ExStyle = change.New;
      } else {
        // Visibility and enabling keep their own paths.
        const Cardinal keep = WS_VISIBLE;
        w->Style = (change.New & ~keep) | (w->Style & keep);
      }
      Call(wnd, WM_STYLECHANGED, WPARAM(index), LPARAM(&change));
      if ((w = FindLive(wnd)) && IsTopLevel(w))
        if (TWindowBackend* b = BackendIfAny()) b->WindowTraitsChanged(wnd);
      return old;
    }
    case GWL_ID: {
      const NativeInt old = w->Id;
      w->Id = value;
      return old;
    }
    case GWL_USERDATA: {
      const NativeInt old = w->UserData;
      w->UserData = value;
      return old;
    }
    case GWL_HWNDPARENT: {
      if (w->IsChild()) return 0;
      const NativeInt old = NativeInt(w->Owner);
      TWnd* o = FindLive(HWND(value));
      w->Owner = o && o != w ? Root(o)->Handle : 0;
      if (HWND(old) != w->Owner && IsTopLevel(w))
        if (TWindowBackend* b = BackendIfAny()) b->WindowTraitsChanged(wnd);
      if ((w = FindLive(wnd)) && w->Owner) RaiseTopLevel(w->Owner);
      return old;
    }
    default: return 0;
  }
}

Integer GetWindowTextLength(HWND wnd) { return Integer(SendMessage(wnd, WM_GETTEXTLENGTH, 0, 0)); }

String GetWindowText(HWND wnd) {
  const Integer n = GetWindowTextLength(wnd);
  if (n <= 0) return String();
  String buffer(size_t(n) + 1, u'\0');
  const LRESULT got = SendMessage(wnd, WM_GETTEXT, WPARAM(buffer.size()), LPARAM(buffer.data()));
  buffer.resize(size_t(std::clamp<LRESULT>(got, 0, n)));
  return buffer;
}

bool SetWindowText(HWND wnd, StringView text) {
  const String copy(text);
  return SendMessage(wnd, WM_SETTEXT, 0, LPARAM(copy.c_str())) != 0;
}

// =============================================================================
// Geometry

bool GetWindowRect(HWND wnd, TRect& rect) {
  CheckMain();
  TWnd* w = Find(wnd);
  if (!w) return false;
  if (wnd == kDesktop) {
    rect = rtl::Bounds(GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                       GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN));
    return true;
  }
  rect = ScreenRect(w);
  return true;
}

bool GetClientRect(HWND wnd, TRect& rect) {
  CheckMain();
  TWnd* w = Find(wnd);
  if (!w) return false;
  if (wnd == kDesktop) {
    TRect r;
    GetWindowRect(wnd, r);
    rect = TRect(0, 0, r.Width(), r.Height());
    return true;
  }
  rect = w->ClientBounds();
  return true;
}

bool ClientToScreen(HWND wnd, TPoint& point) {
  CheckMain();
  TWnd* w = Find(wnd);
  if (!w) return false;
  if (wnd == kDesktop) return true;
  point = point + ClientOrigin(w);
  return true;
}

bool ScreenToClient(HWND wnd, TPoint& point) {
  CheckMain();
  TWnd* w = Find(wnd);
  if (!w) return false;
  if (wnd == kDesktop) return true;
  point = point - ClientOrigin(w);
  return true;
}

void MapWindowPoints(HWND from, HWND to, TPoint* points, Cardinal count) {
  CheckMain();
  TPoint offset;
  if (TWnd* f = Find(from); f && from != kDesktop) offset = offset + ClientOrigin(f);
  if (TWnd* t = Find(to); t && to != kDesktop) offset = offset - ClientOrigin(t);
  for (Cardinal i = 0; i < count; ++i) points[i] = points[i] + offset;
}

bool MoveWindow(HWND wnd, Integer x, Integer y, Integer width, Integer height, bool repaint) {
  return SetWindowPos(wnd, 0, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

bool SetWindowPos(HWND wnd, HWND insertAfter, Integer x, Integer y, Integer cx, Integer cy, Cardinal flags) {
  CheckMain();
  TKernel& k = K();
  TWnd* w = FindLive(wnd);
  if (!w || wnd == kDesktop) return false;
  TWindowPos pos{wnd, insertAfter, x, y, cx, cy, flags};
  if (flags & SWP_NOMOVE) {
    pos.x = w->Rect.Left;
    pos.y = w->Rect.Top;
  }
  if (flags & SWP_NOSIZE) {
    pos.cx = w->Rect.Width();
    pos.cy = w->Rect.Height();
  }
  if (!(flags & SWP_NOSENDCHANGING)) {
    Call(wnd, WM_WINDOWPOSCHANGING, 0, LPARAM(&pos));
    if (!(w = FindLive(wnd))) return false;
  }
  const TRect oldRect = w->Rect;
  const TRect newRect = rtl::Bounds(pos.x, pos.y, std::max(0, pos.cx), std::max(0, pos.cy));
  const bool moved = newRect.TopLeft() != oldRect.TopLeft();
  const bool sized = newRect.Size() != oldRect.Size();
  const bool wasVisible = w->Visible();
  const bool redraw = !(pos.flags & SWP_NOREDRAW);
  if (!(pos.flags & SWP_NOMOVE) && !moved) pos.flags |= SWP_NOMOVE;
  if (!(pos.flags & SWP_NOSIZE) && !sized) pos.flags |= SWP_NOSIZE;
  if ((moved || sized) && wasVisible && redraw) InvalidateUncovered(w, oldRect);
  w->Rect = newRect;
  if (w->ShowState == SW_SHOWNORMAL) w->NormalRect = newRect;
  if (sized || (pos.flags & SWP_FRAMECHANGED)) {
    RecalcFrame(w);
    if (!(w = FindLive(wnd))) return false;
  }
  if ((moved || sized || (pos.flags & SWP_FRAMECHANGED)) && wasVisible && redraw) {
    InvalidateUnder(w, w->Rect);
    Invalidate(w, nullptr, true, sized);
  }
  if (!(pos.flags & SWP_NOZORDER)) {
    PlaceInZOrder(w, pos.hwndInsertAfter);
    if (w->Visible() && redraw) Invalidate(w, nullptr, true, true);
  }
  TWindowBackend* backend = IsTopLevel(w) ? BackendIfAny() : nullptr;
  if ((pos.flags & SWP_SHOWWINDOW) && !w->Visible()) {
    w->Style |= WS_VISIBLE;
    Invalidate(w, nullptr, true, true);
    if (backend) backend->WindowShown(wnd, !(pos.flags & SWP_NOACTIVATE));
  } else if ((pos.flags & SWP_HIDEWINDOW) && w->Visible()) {
    w->Style &= ~WS_VISIBLE;
    InvalidateUncovered(w, w->Rect);
    if (backend) backend->WindowHidden(wnd);
    if (k.Capture && (k.Capture == wnd || IsChild(wnd, k.Capture))) ReleaseCapture();
    if (IsTopLevel(w) && k.Active == wnd) {
      const HWND next = NextToActivate(wnd);
      Activate(next, false, WA_ACTIVE);
      if (!(w = FindLive(wnd))) return true;
    }
  }
  // The display's window is the surface, which a changed frame may change.
  if (backend && (moved || sized || (pos.flags & SWP_FRAMECHANGED))) backend->WindowMoved(wnd);
  if (!(pos.flags & SWP_NOACTIVATE) && IsTopLevel(w) && w->Visible()) {
    Activate(wnd, false, WA_ACTIVE);
    if (!(w = FindLive(wnd))) return true;
  }
  Call(wnd, WM_WINDOWPOSCHANGED, 0, LPARAM(&pos));
  return true;
}

namespace {

// Workspace coordinates of top-level windows: screen coordinates less the
// offset of the work area within its monitor.
TPoint WorkspaceOffset(const TRect& screenRect) {
  const HMONITOR m = MonitorFromRect(screenRect, MONITOR_DEFAULTTONEAREST);
  TMonitorInfo info;
  if (!GetMonitorInfo(m, info)) return {};
  return info.rcWork.TopLeft() - info.rcMonitor.TopLeft();
}

bool UsesWorkspace(const TWnd* w) { return IsTopLevel(w) && !(w->ExStyle & WS_EX_TOOLWINDOW); }

}  // namespace

bool GetWindowPlacement(HWND wnd, TWindowPlacement& placement) {
  CheckMain();
  TWnd* w = Find(wnd);
  if (!w) return false;
  placement = TWindowPlacement();
  placement.showCmd = w->ShowState;
  placement.ptMinPosition = w->MinPos;
  placement.ptMaxPosition = w->MaxPos;
  placement.rcNormalPosition = w->ShowState == SW_SHOWNORMAL ? w->Rect : w->NormalRect;
  if (UsesWorkspace(w)) {
    const TPoint o = WorkspaceOffset(placement.rcNormalPosition);
    placement.rcNormalPosition.Offset(-o.X, -o.Y);
  }
  return true;
}

bool SetWindowPlacement(HWND wnd, const TWindowPlacement& placement) {
  CheckMain();
  TWnd* w = FindLive(wnd);
  if (!w) return false;
  TRect normal = placement.rcNormalPosition;
  if (UsesWorkspace(w)) {
    const TPoint o = WorkspaceOffset(normal);
    normal.Offset(o.X, o.Y);
  }
  w->MinPos = placement.ptMinPosition;
  w->MaxPos = placement.ptMaxPosition;
  w->NormalRect = normal;
  if (w->ShowState == SW_SHOWNORMAL)
    SetWindowPos(wnd, 0, normal.Left, normal.Top, normal.Width(), normal.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  if (!FindLive(wnd)) return true;
  Integer cmd = placement.showCmd;
  if (cmd == SW_SHOWNORMAL && !Find(wnd)->Visible()) {
    if (Find(wnd)->ShowState != SW_SHOWNORMAL) {
      Find(wnd)->ShowState = SW_SHOWNORMAL;
      SetWindowPos(wnd, 0, normal.Left, normal.Top, normal.Width(), normal.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return true;  // a hidden window stays hidden
  }
  ShowWindow(wnd, cmd);
  return true;
}

bool AdjustWindowRectEx(TRect& rect, Cardinal style, bool menu, Cardinal exStyle) {
  TRect in = FrameInsets(style, exStyle);
  if (menu) in.Top += GetSystemMetrics(SM_CYMENU);
  rect.Left -= in.Left;
  rect.Top -= in.Top;
  rect.Right += in.Right;
  rect.Bottom += in.Bottom;
  return true;
}

bool SetMenuBarHeight(HWND wnd, Integer height) {
  CheckMain();
  TWnd* w = FindLive(wnd);
  if (!w || !IsTopLevel(w)) return false;
  height = std::max(0, height);
  if (w->MenuBar == height) return true;
  const TSize before(w->ClientWidth(), w->ClientHeight());
  w->MenuBar = height;
  SetWindowPos(wnd, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  if (!(w = FindLive(wnd))) return true;
  // The display's window is the surface, which changed.
  if (TWindowBackend* b = BackendIfAny()) b->WindowMoved(wnd);
  if ((w = FindLive(wnd)) && TSize(w->ClientWidth(), w->ClientHeight()) != before)
    Call(wnd, WM_SIZE, SIZE_RESTORED, MakeLParam(w->ClientWidth(), w->ClientHeight()));
  return true;
}

Integer GetMenuBarHeight(HWND wnd) {
  CheckMain();
  TWnd* w = Find(wnd);
  return w && IsTopLevel(w) ? w->SurfaceTop() : 0;
}

bool GetMenuBarRect(HWND wnd, TRect& rect) {
  CheckMain();
  rect = TRect();
  TWnd* w = Find(wnd);
  if (!w || !IsTopLevel(w) || w->SurfaceTop() == 0) return false;
  const TPoint o = ClientOrigin(w);
  rect = rtl::Bounds(o.X, o.Y - w->SurfaceTop(), w->ClientWidth(), w->SurfaceTop());
  return true;
}

bool DrawMenuBar(HWND wnd) {
  CheckMain();
  TWnd* w = FindLive(wnd);
  if (!w || !IsTopLevel(w) || w->SurfaceTop() == 0) return false;
  if (!w->Redraw) return true;
  w->NcDirty = true;
  SetNeedsPaint(w, true);
  return true;
}

TRect GetSurfaceRect(HWND wnd) {
  CheckMain();
  TWnd* w = Find(wnd);
  if (!w || !IsTopLevel(w)) return TRect();
  TRect r = w->SurfaceBounds();
  const TPoint o = ClientOrigin(w) - w->SurfaceOrigin();
  r.Offset(o.X, o.Y);
  return r;
}

namespace {

HWND ChildAt(TWnd* w, TPoint clientPoint) {
  for (HWND c : w->Children) {
    TWnd* child = Find(c);
    if (!child || !child->Visible() || !child->Rect.Contains(clientPoint)) continue;
    const TPoint inner = clientPoint - TPoint(child->Rect.Left + child->Insets.Left, child->Rect.Top + child->Insets.Top);
    return ChildAt(child, inner);
  }
  return w->Handle;
}

}  // namespace

HWND WindowFromPoint(TPoint screenPoint) {
  CheckMain();
  for (HWND h : K().TopLevels) {
    TWnd* w = Find(h);
    if (!w || !w->Visible() || w->ShowState == SW_SHOWMINIMIZED || !w->Rect.Contains(screenPoint)) continue;
    if (w->ExStyle & WS_EX_TRANSPARENT) continue;
    const TPoint client = screenPoint - ClientOrigin(w);
    return ChildAt(w, client);
  }
  return 0;
}

HWND ChildWindowFromPoint(HWND parent, TPoint clientPoint) {
  CheckMain();
  TWnd* w = Find(parent);
  if (!w || !w->ClientBounds().Contains(clientPoint)) return 0;
  for (HWND c : w->Children) {
    TWnd* child = Find(c);
    if (child && child->Visible() && child->Rect.Contains(clientPoint)) return c;
  }
  return parent;
}

// =============================================================================
// State

bool ShowWindow(HWND wnd, Integer command) {
  CheckMain();
  TWnd* w = FindLive(wnd);
  if (!w || wnd == kDesktop) return false;
  const bool wasVisible = w->Visible();
  const bool top = IsTopLevel(w);
  if (w->MessageOnly) return false;
  auto setState = [&](Integer state) {
    if (w->ShowState == state) return false;
    if (w->ShowState == SW_SHOWNORMAL) w->NormalRect = w->Rect;
    w->ShowState = state;
    w->Style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
    if (state == SW_SHOWMINIMIZED) w->Style |= WS_MINIMIZE;
    if (state == SW_SHOWMAXIMIZED) w->Style |= WS_MAXIMIZE;
    if (top)
      if (TWindowBackend* b = BackendIfAny()) b->WindowStateChanged(wnd);
    return true;
  };
  auto show = [&](bool activate) {
    if (!w->Visible()) {
      Call(wnd, WM_SHOWWINDOW, 1, 0);
      if (!(w = FindLive(wnd))) return;
    }
    SetWindowPos(wnd, 0, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW | (activate && top ? 0 : SWP_NOACTIVATE));
    w = FindLive(wnd);
  };
  switch (command) {
    case SW_HIDE:
      if (!wasVisible) return false;
      Call(wnd, WM_SHOWWINDOW, 0, 0);
      if (FindLive(wnd))
        SetWindowPos(wnd, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
      return wasVisible;
    case SW_SHOWMAXIMIZED: {
      if (top && setState(SW_SHOWMAXIMIZED)) {
        TMonitorInfo info;
        GetMonitorInfo(MonitorFromRect(w->Rect, MONITOR_DEFAULTTONEAREST), info);
        SetWindowPos(wnd, 0, info.rcWork.Left, info.rcWork.Top, info.rcWork.Width(), info.rcWork.Height(),
                     SWP_NOZORDER | SWP_NOACTIVATE);
        if (!(w = FindLive(wnd))) return wasVisible;
      }
      show(true);
      return wasVisible;
    }
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE: {
      const bool changed = top && setState(SW_SHOWMINIMIZED);
      show(false);
      if (w && changed) {
        Call(wnd, WM_SIZE, SIZE_MINIMIZED, 0);
        if (K().Active == wnd) Activate(NextToActivate(wnd), false, WA_ACTIVE);
      }
      return wasVisible;
    }
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWDEFAULT:
    case SW_SHOWNOACTIVATE: {
      if (top && w->ShowState != SW_SHOWNORMAL) {
        const TRect normal = w->NormalRect;
        setState(SW_SHOWNORMAL);
        SetWindowPos(wnd, 0, normal.Left, normal.Top, normal.Width(), normal.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
        if (!(w = FindLive(wnd))) return wasVisible;
      }
      show(command != SW_SHOWNOACTIVATE);
      return wasVisible;
    }
    case SW_SHOW:
      show(true);
      return wasVisible;
    case SW_SHOWNA:
    default:
      show(false);
      return wasVisible;
  }
}

bool IsWindowVisible(HWND wnd) {
  CheckMain();
  if (wnd == kDesktop) return true;
  TWnd* w = Find(wnd);
  return w && VisibleChain(w);
}

bool IsIconic(HWND wnd) {
  CheckMain();
  TWnd* w = Find(wnd);
  return w && w->ShowState == SW_SHOWMINIMIZED;
}

bool IsZoomed(HWND wnd) {
  CheckMain();
  TWnd* w = Find(wnd);
  return w && w->ShowState == SW_SHOWMAXIMIZED;
}

bool EnableWindow(HWND wnd, bool enable) {
  CheckMain();
  TKernel& k = K();
  TWnd* w = FindLive(wnd);
  if (!w) return false;
  const bool wasDisabled = !w->Enabled();
  if (wasDisabled == !enable) return wasDisabled;
  if (enable) {
    w->Style &= ~WS_DISABLED;
  } else {
    w->Style |= WS_DISABLED;
    if (k.Focus && (k.Focus == wnd || IsChild(wnd, k.Focus))) SetFocus(0);
    if (k.Capture && (k.Capture == wnd || IsChild(wnd, k.Capture))) ReleaseCapture();
  }
  if (FindLive(wnd)) Call(wnd, WM_ENABLE, enable ? 1 : 0, 0);
  return wasDisabled;
}

bool IsWindowEnabled(HWND wnd) {
  CheckMain();
  TWnd* w = Find(wnd);
  return w && w->Enabled();
}

bool BringWindowToTop(HWND wnd) {
  return SetWindowPos(wnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// =============================================================================
// Focus, activation, capture

HWND SetFocus(HWND wnd) {
  CheckMain();
  TKernel& k = K();
  if (wnd == 0) {
    const HWND old = k.Focus;
    k.Focus = 0;
    if (old && FindLive(old)) Call(old, WM_KILLFOCUS, 0, 0);
    return old;
  }
  TWnd* w = FindLive(wnd);
  if (!w || w->MessageOnly || !EnabledChain(w)) return 0;
  TWnd* top = Root(w);
  if (top->Handle != k.Active) {
    Activate(top->Handle, false, WA_ACTIVE);
    if (!(w = FindLive(wnd)) || Root(w)->Handle != k.Active) return 0;
  }
  const HWND old = k.Focus;
  if (old == wnd) return old;
  k.Focus = wnd;
  if (old && FindLive(old)) Call(old, WM_KILLFOCUS, WPARAM(wnd), 0);
  if (k.Focus == wnd && FindLive(wnd)) Call(wnd, WM_SETFOCUS, WPARAM(old), 0);
  return old;
}

HWND GetFocus() { return K().Focus; }

HWND SetActiveWindow(HWND wnd) {
  CheckMain();
  if (wnd && !FindLive(wnd)) return 0;
  return Activate(wnd, false, WA_ACTIVE);
}

HWND GetActiveWindow() { return K().Active; }
HWND GetForegroundWindow() { return K().Active; }
bool SetForegroundWindow(HWND wnd) { return SetActiveWindow(wnd) != 0 || GetActiveWindow() == wnd; }

HWND GetLastActivePopup(HWND owner) {
  CheckMain();
  TWnd* o = Find(owner);
  if (!o) return 0;
  TWnd* p = FindLive(o->LastActivePopup);
  if (!p || p == o || !p->Visible()) return owner;
  for (TWnd* x = Find(p->Owner); x; x = Find(x->Owner))
    if (x == o) return p->Handle;
  return owner;
}

HWND SetCapture(HWND wnd) {
  CheckMain();
  TKernel& k = K();
  if (wnd && !FindLive(wnd)) return 0;
  const HWND old = k.Capture;
  k.Capture = wnd;
  if (old != wnd)
    if (TWindowBackend* b = BackendIfAny()) b->CaptureChanged(wnd);
  if (old && old != wnd && FindLive(old)) Call(old, WM_CAPTURECHANGED, 0, LPARAM(wnd));
  return old;
}

bool ReleaseCapture() {
  CheckMain();
  TKernel& k = K();
  const HWND old = k.Capture;
  k.Capture = 0;
  if (old)
    if (TWindowBackend* b = BackendIfAny()) b->CaptureChanged(0);
  if (old && FindLive(old)) Call(old, WM_CAPTURECHANGED, 0, 0);
  return true;
}

HWND GetCapture() { return K().Capture; }

// =============================================================================
// Keys and mouse

SmallInt GetKeyState(Integer virtualKey) {
  if (virtualKey <= 0 || virtualKey > 255) return 0;
  const Byte s = K().KeyState[virtualKey].load();
  return SmallInt(((s & 0x80) ? 0x8000 : 0) | (s & 0x01));
}

SmallInt GetAsyncKeyState(Integer virtualKey) {
  if (virtualKey <= 0 || virtualKey > 255) return 0;
  const Byte s = K().AsyncKeyState[virtualKey].load();
  return SmallInt((s & 0x80) ? 0x8000 : 0);
}

bool GetCursorPos(TPoint& point) {
  point = K().CursorPos;
  return true;
}

TCursorShape SetCursor(TCursorShape shape) {
  CheckMain();
  TKernel& k = K();
  const TCursorShape before = k.Cursor;
  if (shape != before) {
    k.Cursor = shape;
    // Shown now: the work that set it may run long without pumping.
    if (TWindowBackend* b = BackendIfAny()) {
      b->CursorChanged(shape);
      b->Flush();
    }
  }
  return before;
}

TCursorShape GetCursor() { return K().Cursor; }

namespace {

// Asks `target`, the window under the pointer at `screen`, for the
// pointer's shape (see UpdateCursor); `mouseMsg` is the mouse message
// that comes with it.
void AskCursor(HWND target, TPoint screen, UINT mouseMsg) {
  const TWnd* w = FindLive(target);
  if (!w) return;
  if (!EnabledChain(w)) {
    SetCursor(TCursorShape::Arrow);
    return;
  }
  const LRESULT hit = Call(target, WM_NCHITTEST, 0, MakeLParam(screen.X, screen.Y));
  if (!FindLive(target)) return;
  Call(target, WM_SETCURSOR, WPARAM(target), MakeLParam(Integer(Word(SmallInt(hit))), Integer(mouseMsg)));
}

}  // namespace

void UpdateCursor() {
  CheckMain();
  TKernel& k = K();
  if (k.Capture) return;
  if (const HWND target = WindowFromPoint(k.CursorPos)) AskCursor(target, k.CursorPos, WM_MOUSEMOVE);
  else SetCursor(TCursorShape::Arrow);
}

Cardinal GetDoubleClickTime() { return 500; }

namespace {
std::atomic<Cardinal> gBeeps{0};
}

bool MessageBeep(Cardinal) {
  gBeeps.fetch_add(1);
  return true;
}

Cardinal MessageBeepCount() { return gBeeps.load(); }

namespace {

bool AsyncDown(Integer vk) { return (K().AsyncKeyState[vk].load() & 0x80) != 0; }

void SetAsync(Integer vk, bool down) {
  std::atomic<Byte>& s = K().AsyncKeyState[vk];
  s.store(down ? Byte(s.load() | 0x80) : Byte(s.load() & ~0x80));
}

WPARAM MouseKeyFlags() {
  WPARAM f = 0;
  if (AsyncDown(VK_LBUTTON)) f |= MK_LBUTTON;
  if (AsyncDown(VK_RBUTTON)) f |= MK_RBUTTON;
  if (AsyncDown(VK_MBUTTON)) f |= MK_MBUTTON;
  if (AsyncDown(VK_SHIFT)) f |= MK_SHIFT;
  if (AsyncDown(VK_CONTROL)) f |= MK_CONTROL;
  return f;
}

Integer ButtonKey(TMouseButton b) { return b == mbLeft ? VK_LBUTTON : b == mbRight ? VK_RBUTTON : VK_MBUTTON; }

}  // namespace

void InputKey(const TKeyInput& key) {
  CheckMain();
  TKernel& k = K();
  const Integer vk = key.VirtualKey & 0xFF;
  const bool wasDown = AsyncDown(vk);
  SetAsync(vk, key.Down);
  if (vk == VK_LSHIFT || vk == VK_RSHIFT) SetAsync(VK_SHIFT, key.Down);
  if (vk == VK_LCONTROL || vk == VK_RCONTROL) SetAsync(VK_CONTROL, key.Down);
  if (vk == VK_LMENU || vk == VK_RMENU) SetAsync(VK_MENU, key.Down);
  HWND target = k.Focus ? k.Focus : k.Active;
  if (!target || !FindLive(target)) return;
  const bool alt = AsyncDown(VK_MENU);
  const bool ctrl = AsyncDown(VK_CONTROL);
  const bool isAlt = vk == VK_MENU || vk == VK_LMENU || vk == VK_RMENU;
  const bool sys = (alt && !ctrl) || vk == VK_F10 || (isAlt && !ctrl);
  UINT msg = key.Down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  LPARAM l = 1 | (LPARAM(key.ScanCode & 0xFF) << 16);
  // Alt pressed and released with nothing between opens the menu bar.
  if (key.Down) k.AltAlone = isAlt && !ctrl && (!wasDown || k.AltAlone);
  else if (isAlt && k.AltAlone && msg == WM_SYSKEYUP) l |= kAltAloneBit;
  if (!key.Down && isAlt) k.AltAlone = false;
  if (key.Extended) l |= LPARAM(1) << 24;
  if (alt) l |= AltMask;
  if (key.Down ? wasDown : true) l |= LPARAM(1) << 30;
  if (!key.Down) l |= LPARAM(1) << 31;
  TMsg m = MakeMsg(target, msg, WPARAM(vk), l);
  if (key.Down) m.Chars = key.Chars;
  PostTo(k.Input, std::move(m));
}

namespace {

// --- scroll bars ---------------------------------------------------------------

// A window's own bar in its client coordinates (beside the client area).
bool OwnBarRect(const TWnd* w, Integer bar, TRect& rect) {
  const Integer cw = w->ClientWidth(), ch = w->ClientHeight();
  if (bar == SB_VERT && (w->Style & WS_VSCROLL)) {
    rect = TRect(cw, 0, cw + GetSystemMetrics(SM_CXVSCROLL), ch);
    return true;
  }
  if (bar == SB_HORZ && (w->Style & WS_HSCROLL)) {
    rect = TRect(0, ch, cw, ch + GetSystemMetrics(SM_CYHSCROLL));
    return true;
  }
  return false;
}

// The bar as it shows: the thumb where it is dragged to.
TScrollInfo ShownScrollInfo(const TWnd* w, Integer bar) {
  TScrollInfo info = w->Scroll[bar];
  const TKernel& k = K();
  if (k.Track.Wnd == w->Handle && k.Track.Bar == bar && k.Track.Code == SB_THUMBTRACK) info.nPos = k.Track.TrackPos;
  return info;
}

void InvalidateFrame(TWnd* w) {
  if (!w->PaintsFrame() || !w->Redraw) return;
  w->NcDirty = true;
  SetNeedsPaint(w, true);
}

void PostScroll(HWND wnd, Integer bar, Integer code, Integer pos) {
  const WPARAM w = WPARAM(Word(code)) | (WPARAM(Word(SmallInt(pos))) << 16);
  PostTo(K().Input, MakeMsg(wnd, bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, w, 0));
}

// A held arrow or page part repeats: first after kScrollDelay, then every
// kScrollRepeat milliseconds while the mouse stays on that part.
constexpr NativeUInt kScrollRepeatTimer = 0x7FFFF5C0;
constexpr Cardinal kScrollDelay = 400;
constexpr Cardinal kScrollRepeat = 50;

void ScrollRepeat(HWND wnd, UINT, NativeUInt, Cardinal) {
  TKernel& k = K();
  TWnd* w = FindLive(wnd);
  if (!w || k.Track.Wnd != wnd || k.Track.Code == SB_THUMBTRACK) {
    KillTimer(wnd, kScrollRepeatTimer);
    return;
  }
  TRect r;
  if (!OwnBarRect(w, k.Track.Bar, r)) return;
  TPoint client = k.CursorPos;
  ScreenToClient(wnd, client);
  const TScrollBarLayout layout = LayoutScrollBar(r, k.Track.Bar == SB_VERT, w->Scroll[k.Track.Bar]);
  if (ScrollBarHitTest(layout, client) == k.Track.Code) PostScroll(wnd, k.Track.Bar, k.Track.Code, 0);
  SetTimer(wnd, kScrollRepeatTimer, kScrollRepeat, ScrollRepeat);
}

// A left press at `client` on one of the window's own bars: the request
// of the part pressed goes to the window, a press on the thumb starts
// dragging it. False when the press is not on a bar.
bool StartScrollTrack(TWnd* w, TPoint client) {
  for (Integer bar : {SB_VERT, SB_HORZ}) {
    TRect r;
    if (!OwnBarRect(w, bar, r) || !r.Contains(client)) continue;
    const TScrollInfo& info = w->Scroll[bar];
    if (w->ScrollDisabled[bar] || !ScrollInfoScrolls(info)) return true;
    const TScrollBarLayout layout = LayoutScrollBar(r, bar == SB_VERT, info);
    const Integer code = ScrollBarHitTest(layout, client);
    if (code < 0) return true;
    TKernel& k = K();
    k.Track.Wnd = w->Handle;
    k.Track.Bar = bar;
    k.Track.Code = code;
    k.Track.TrackPos = info.nPos;
    k.Track.Grab = bar == SB_VERT ? client.Y - layout.Thumb.Top : client.X - layout.Thumb.Left;
    PostScroll(w->Handle, bar, code, code == SB_THUMBTRACK ? info.nPos : 0);
    if (code != SB_THUMBTRACK) SetTimer(w->Handle, kScrollRepeatTimer, kScrollDelay, ScrollRepeat);
    InvalidateFrame(w);
    return true;
  }
  return false;
}

// Mouse input while a bar's part is held: the thumb follows the mouse,
// the release ends it. True when the input was the bar's.
bool ContinueScrollTrack(const TMouseInput& mouse) {
  TKernel& k = K();
  TWnd* w = FindLive(k.Track.Wnd);
  if (!w) {
    k.Track = {};
    return false;
  }
  const Integer bar = k.Track.Bar;
  if (mouse.Action == TMouseAction::Move && k.Track.Code == SB_THUMBTRACK) {
    TRect r;
    if (!OwnBarRect(w, bar, r)) return true;
    TPoint client = mouse.ScreenPos;
    ScreenToClient(w->Handle, client);
    const TScrollInfo& info = w->Scroll[bar];
    const TScrollBarLayout layout = LayoutScrollBar(r, bar == SB_VERT, info);
    const Integer start = bar == SB_VERT ? client.Y - layout.Track.Top : client.X - layout.Track.Left;
    const Integer pos = ScrollPosFromThumb(layout, info, start - k.Track.Grab);
    if (pos != k.Track.TrackPos) {
      k.Track.TrackPos = pos;
      PostScroll(w->Handle, bar, SB_THUMBTRACK, pos);
      InvalidateFrame(w);
    }
    return true;
  }
  if (mouse.Action == TMouseAction::Up && mouse.Button == mbLeft) {
    const HWND wnd = w->Handle;
    if (k.Track.Code == SB_THUMBTRACK) PostScroll(wnd, bar, SB_THUMBPOSITION, k.Track.TrackPos);
    else KillTimer(wnd, kScrollRepeatTimer);
    PostScroll(wnd, bar, SB_ENDSCROLL, 0);
    k.Track = {};
    InvalidateFrame(w);
  }
  return true;
}

// Shows or hides a window's own bar; the client area follows.
void SetBarShown(HWND wnd, Integer bar, bool show) {
  TWnd* w = FindLive(wnd);
  const Cardinal bit = bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
  if (!w || ((w->Style & bit) != 0) == show) return;
  const TSize before(w->ClientWidth(), w->ClientHeight());
  if (show) w->Style |= bit;
  else w->Style &= ~bit;
  SetWindowPos(wnd, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  if ((w = FindLive(wnd)) && TSize(w->ClientWidth(), w->ClientHeight()) != before)
    Call(wnd, WM_SIZE, SIZE_RESTORED, MakeLParam(w->ClientWidth(), w->ClientHeight()));
}

}  // namespace

bool ScrollInfoScrolls(const TScrollInfo& info) {
  return Int64(info.nMax) - info.nMin >= std::max<Int64>(Int64(info.nPage), 1);
}

Integer ApplyScrollInfo(TScrollInfo& state, const TScrollInfo& request) {
  if (request.fMask & SIF_RANGE) {
    const Int64 span = Int64(request.nMax) - request.nMin;
    if (span < 0 || span > 0x7FFFFFFF) {
      state.nMin = state.nMax = 0;
    } else {
      state.nMin = request.nMin;
      state.nMax = request.nMax;
    }
  }
  if (request.fMask & SIF_PAGE) state.nPage = request.nPage;
  if (request.fMask & SIF_POS) state.nPos = request.nPos;
  const Int64 range = Int64(state.nMax) - state.nMin + 1;
  if (Int64(state.nPage) > range) state.nPage = UINT(range);
  const Int64 maxPos = std::max<Int64>(Int64(state.nMax) - std::max<Int64>(Int64(state.nPage) - 1, 0), state.nMin);
  state.nPos = Integer(std::clamp<Int64>(state.nPos, state.nMin, maxPos));
  state.nTrackPos = state.nPos;
  return state.nPos;
}

Integer SetScrollInfo(HWND wnd, Integer bar, const TScrollInfo& info, bool redraw) {
  CheckMain();
  if (bar == SB_CTL) return Integer(SendMessage(wnd, SBM_SETSCROLLINFO, redraw ? 1 : 0, LPARAM(&info)));
  TWnd* w = FindLive(wnd);
  if (!w || (bar != SB_HORZ && bar != SB_VERT)) return 0;
  const Integer pos = ApplyScrollInfo(w->Scroll[bar], info);
  if (info.fMask & (SIF_RANGE | SIF_PAGE)) {
    const bool scrolls = ScrollInfoScrolls(w->Scroll[bar]);
    const bool keep = !scrolls && (info.fMask & SIF_DISABLENOSCROLL);
    w->ScrollDisabled[bar] = keep;
    SetBarShown(wnd, bar, scrolls || keep);
    if (!(w = FindLive(wnd))) return pos;
  }
  if (redraw) InvalidateFrame(w);
  return pos;
}

bool GetScrollInfo(HWND wnd, Integer bar, TScrollInfo& info) {
  CheckMain();
  if (bar == SB_CTL) return SendMessage(wnd, SBM_GETSCROLLINFO, 0, LPARAM(&info)) != 0;
  TWnd* w = Find(wnd);
  if (!w || (bar != SB_HORZ && bar != SB_VERT)) return false;
  const TScrollInfo& s = w->Scroll[bar];
  if (info.fMask & SIF_RANGE) {
    info.nMin = s.nMin;
    info.nMax = s.nMax;
  }
  if (info.fMask & SIF_PAGE) info.nPage = s.nPage;
  if (info.fMask & SIF_POS) info.nPos = s.nPos;
  if (info.fMask & SIF_TRACKPOS) info.nTrackPos = ShownScrollInfo(w, bar).nPos;
  return true;
}

Integer SetScrollPos(HWND wnd, Integer bar, Integer pos, bool redraw) {
  TScrollInfo old;
  old.fMask = SIF_POS;
  if (!GetScrollInfo(wnd, bar, old)) return 0;
  TScrollInfo info;
  info.fMask = SIF_POS;
  info.nPos = pos;
  SetScrollInfo(wnd, bar, info, redraw);
  return old.nPos;
}

Integer GetScrollPos(HWND wnd, Integer bar) {
  TScrollInfo info;
  info.fMask = SIF_POS;
  return GetScrollInfo(wnd, bar, info) ? info.nPos : 0;
}

bool SetScrollRange(HWND wnd, Integer bar, Integer min, Integer max, bool redraw) {
  CheckMain();
  if (!IsWindow(wnd)) return false;
  TScrollInfo info;
  info.fMask = SIF_RANGE;
  info.nMin = min;
  info.nMax = max;
  SetScrollInfo(wnd, bar, info, redraw);
  return true;
}

bool GetScrollRange(HWND wnd, Integer bar, Integer& min, Integer& max) {
  TScrollInfo info;
  info.fMask = SIF_RANGE;
  if (!GetScrollInfo(wnd, bar, info)) return false;
  min = info.nMin;
  max = info.nMax;
  return true;
}

bool ShowScrollBar(HWND wnd, Integer bar, bool show) {
  CheckMain();
  if (!FindLive(wnd)) return false;
  if (bar == SB_VERT || bar == SB_BOTH) SetBarShown(wnd, SB_VERT, show);
  if (bar == SB_HORZ || bar == SB_BOTH) SetBarShown(wnd, SB_HORZ, show);
  return true;
}

bool GetScrollBarInfo(HWND wnd, Integer object, TScrollBarInfo& info) {
  CheckMain();
  const TWnd* w = FindLive(wnd);
  if (!w || (object != OBJID_VSCROLL && object != OBJID_HSCROLL)) return false;
  info = TScrollBarInfo();
  const Integer bar = object == OBJID_VSCROLL ? SB_VERT : SB_HORZ;
  TRect r;
  if (!OwnBarRect(w, bar, r) || !VisibleChain(w)) {
    info.rgstate[0] = STATE_SYSTEM_INVISIBLE;
    return true;
  }
  const TScrollInfo shown = ShownScrollInfo(w, bar);
  const TScrollBarLayout l = LayoutScrollBar(r, bar == SB_VERT, shown);
  const TPoint o = ClientOrigin(w);
  info.rcScrollBar = r;
  info.rcScrollBar.Offset(o.X, o.Y);
  const bool vertical = bar == SB_VERT;
  info.dxyLineButton = vertical ? l.ArrowLow.Height() : l.ArrowLow.Width();
  if (!l.Thumb.IsEmpty()) {
    info.xyThumbTop = vertical ? l.Thumb.Top - r.Top : l.Thumb.Left - r.Left;
    info.xyThumbBottom = vertical ? l.Thumb.Bottom - r.Top : l.Thumb.Right - r.Left;
  }
  if (w->ScrollDisabled[bar] || !ScrollInfoScrolls(shown) || !EnabledChain(w))
    info.rgstate[0] = STATE_SYSTEM_UNAVAILABLE;
  const TKernel& k = K();
  if (k.Track.Wnd == wnd && k.Track.Bar == bar) {
    // The parts in the order of rgstate: low arrow, low page, thumb, high
    // page, high arrow.
    static constexpr Integer kParts[] = {SB_LINEUP, SB_PAGEUP, SB_THUMBTRACK, SB_PAGEDOWN, SB_LINEDOWN};
    for (size_t i = 0; i < 5; ++i)
      if (kParts[i] == k.Track.Code) info.rgstate[i + 1] |= STATE_SYSTEM_PRESSED;
  }
  return true;
}

TScrollBarLayout LayoutScrollBar(const TRect& bounds, bool vertical, const TScrollInfo& info) {
  TScrollBarLayout l;
  l.Bounds = bounds;
  l.Vertical = vertical;
  const Integer length = vertical ? bounds.Height() : bounds.Width();
  const Integer thick = vertical ? bounds.Width() : bounds.Height();
  const Integer arrow = std::max(0, std::min(thick, length / 2));
  if (vertical) {
    l.ArrowLow = TRect(bounds.Left, bounds.Top, bounds.Right, bounds.Top + arrow);
    l.ArrowHigh = TRect(bounds.Left, bounds.Bottom - arrow, bounds.Right, bounds.Bottom);
    l.Track = TRect(bounds.Left, bounds.Top + arrow, bounds.Right, bounds.Bottom - arrow);
  } else {
    l.ArrowLow = TRect(bounds.Left, bounds.Top, bounds.Left + arrow, bounds.Bottom);
    l.ArrowHigh = TRect(bounds.Right - arrow, bounds.Top, bounds.Right, bounds.Bottom);
    l.Track = TRect(bounds.Left + arrow, bounds.Top, bounds.Right - arrow, bounds.Bottom);
  }
  const Integer trackLength = length - 2 * arrow;
  const Integer minThumb = std::max(8, thick / 2);
  if (!ScrollInfoScrolls(info) || trackLength < minThumb) return l;
  const Int64 range = Int64(info.nMax) - info.nMin + 1;
  Int64 thumb = info.nPage ? Int64(trackLength) * Int64(info.nPage) / range : thick;
  thumb = std::clamp<Int64>(thumb, minThumb, trackLength);
  const Int64 span = Int64(info.nMax) - info.nMin - std::max<Int64>(Int64(info.nPage) - 1, 0);
  const Int64 pos = std::clamp<Int64>(Int64(info.nPos) - info.nMin, 0, span);
  const Integer start = Integer(span > 0 ? (trackLength - thumb) * pos / span : 0);
  if (vertical) {
    l.Thumb = TRect(bounds.Left, l.Track.Top + start, bounds.Right, l.Track.Top + start + Integer(thumb));
  } else {
    l.Thumb = TRect(l.Track.Left + start, bounds.Top, l.Track.Left + start + Integer(thumb), bounds.Bottom);
  }
  return l;
}

Integer ScrollBarHitTest(const TScrollBarLayout& l, TPoint p) {
  if (!l.Bounds.Contains(p)) return -1;
  if (l.ArrowLow.Contains(p)) return SB_LINEUP;
  if (l.ArrowHigh.Contains(p)) return SB_LINEDOWN;
  if (l.Thumb.IsEmpty()) return -1;
  if (l.Thumb.Contains(p)) return SB_THUMBTRACK;
  const bool before = l.Vertical ? p.Y < l.Thumb.Top : p.X < l.Thumb.Left;
  return before ? SB_PAGEUP : SB_PAGEDOWN;
}

Integer ScrollPosFromThumb(const TScrollBarLayout& l, const TScrollInfo& info, Integer thumbStart) {
  const Integer free = l.Vertical ? l.Track.Height() - l.Thumb.Height() : l.Track.Width() - l.Thumb.Width();
  const Int64 span = Int64(info.nMax) - info.nMin - std::max<Int64>(Int64(info.nPage) - 1, 0);
  if (free <= 0 || span <= 0) return info.nMin;
  const Int64 at = std::clamp<Int64>(thumbStart, 0, free);
  return Integer(info.nMin + (at * span + free / 2) / free);
}

namespace {
TScrollBarPainter gScrollBarPainter;
}

void SetScrollBarPainter(TScrollBarPainter painter) { gScrollBarPainter = std::move(painter); }

void DrawScrollBar(HDC dc, const TScrollBarLayout& l, bool enabled, Integer pressed) {
  if (!dc) return;
  if (const TScrollBarPainter painter = gScrollBarPainter; painter && painter(dc, l, enabled, pressed)) return;
  const Cardinal inactive = enabled ? 0 : DFCS_INACTIVE;
  DrawFrameControl(dc, l.ArrowLow, DFC_SCROLL,
                   (l.Vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT) | inactive | (pressed == SB_LINEUP ? DFCS_PUSHED : 0));
  DrawFrameControl(dc, l.ArrowHigh, DFC_SCROLL,
                   (l.Vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT) | inactive |
                       (pressed == SB_LINEDOWN ? DFCS_PUSHED : 0));
  TBrushData track;
  track.Color = TColor(ColorToRGB(clScrollBar));
  FillRect(dc, l.Track, track);
  if (!enabled || l.Thumb.IsEmpty()) return;
  if (pressed == SB_PAGEUP || pressed == SB_PAGEDOWN) {
    TBrushData dark;
    dark.Color = TColor(ColorToRGB(cl3DDkShadow));
    TRect part = l.Track;
    if (pressed == SB_PAGEUP) (l.Vertical ? part.Bottom : part.Right) = l.Vertical ? l.Thumb.Top : l.Thumb.Left;
    else (l.Vertical ? part.Top : part.Left) = l.Vertical ? l.Thumb.Bottom : l.Thumb.Right;
    FillRect(dc, part, dark);
  }
  TBrushData face;
  face.Color = TColor(ColorToRGB(clBtnFace));
  FillRect(dc, l.Thumb, face);
  TRect thumb = l.Thumb;
  DrawEdge(dc, thumb, EDGE_RAISED, BF_RECT);
}

void InputMouse(const TMouseInput& mouse) {
  CheckMain();
  TKernel& k = K();
  k.CursorPos = mouse.ScreenPos;
  if (mouse.Action == TMouseAction::Wheel) {
    const HWND target = k.Focus ? k.Focus : k.Active;
    if (!target || !FindLive(target)) return;
    const WPARAM w = (MouseKeyFlags() & 0xFFFF) | (WPARAM(Word(SmallInt(mouse.WheelDelta))) << 16);
    PostTo(k.Input, MakeMsg(target, WM_MOUSEWHEEL, w, MakeLParam(mouse.ScreenPos.X, mouse.ScreenPos.Y)));
    return;
  }
  const bool anyDownBefore = AsyncDown(VK_LBUTTON) || AsyncDown(VK_RBUTTON) || AsyncDown(VK_MBUTTON);
  if (mouse.Action == TMouseAction::Down) SetAsync(ButtonKey(mouse.Button), true);
  if (mouse.Action == TMouseAction::Up) SetAsync(ButtonKey(mouse.Button), false);
  const bool anyDownAfter = AsyncDown(VK_LBUTTON) || AsyncDown(VK_RBUTTON) || AsyncDown(VK_MBUTTON);
  if (k.PressWindow && !FindLive(k.PressWindow)) k.PressWindow = 0;
  HWND target = k.Capture ? k.Capture : (anyDownBefore && k.PressWindow) ? k.PressWindow
                                                                          : WindowFromPoint(mouse.ScreenPos);
  if (!anyDownAfter) k.PressWindow = 0;
  else if (!anyDownBefore && mouse.Action == TMouseAction::Down) k.PressWindow = target;
  if (k.Track.Wnd && ContinueScrollTrack(mouse)) return;
  // The pointer's shape, unless a window holds the mouse.
  if (target && !k.Capture && !(anyDownBefore && k.PressWindow == target) && mouse.Action != TMouseAction::Up) {
    static constexpr UINT kCursorDown[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    AskCursor(target, mouse.ScreenPos, mouse.Action == TMouseAction::Down ? kCursorDown[mouse.Button] : WM_MOUSEMOVE);
  }
  TWnd* w = target ? FindLive(target) : nullptr;
  if (!w || !EnabledChain(w)) return;
  TPoint client = mouse.ScreenPos;
  ScreenToClient(target, client);
  const LPARAM l = MakeLParam(client.X, client.Y);
  // On a menu bar: non-client messages with the screen point.
  if (!k.Capture && IsTopLevel(w) && w->SurfaceTop() > 0 && client.Y < 0 && client.Y >= -w->SurfaceTop() &&
      client.X >= 0 && client.X < w->ClientWidth()) {
    static constexpr UINT kNcDown[] = {WM_NCLBUTTONDOWN, WM_NCRBUTTONDOWN, WM_NCMBUTTONDOWN};
    static constexpr UINT kNcUp[] = {WM_NCLBUTTONUP, WM_NCRBUTTONUP, WM_NCMBUTTONUP};
    const LPARAM screen = MakeLParam(mouse.ScreenPos.X, mouse.ScreenPos.Y);
    switch (mouse.Action) {
      case TMouseAction::Move: PostTo(k.Input, MakeMsg(target, WM_NCMOUSEMOVE, HTMENU, screen)); return;
      case TMouseAction::Up: PostTo(k.Input, MakeMsg(target, kNcUp[mouse.Button], HTMENU, screen)); return;
      case TMouseAction::Down:
        if (target != k.Active) {
          const LRESULT r = Call(target, WM_MOUSEACTIVATE, WPARAM(target), MakeLParam(HTMENU, Integer(kNcDown[mouse.Button])));
          if ((r == MA_ACTIVATE || r == MA_ACTIVATEANDEAT) && FindLive(target)) Activate(target, true, WA_CLICKACTIVE);
          if (r == MA_ACTIVATEANDEAT || r == MA_NOACTIVATEANDEAT || !FindLive(target)) return;
        }
        k.LastClick.Valid = false;
        PostTo(k.Input, MakeMsg(target, kNcDown[mouse.Button], HTMENU, screen));
        return;
      default: return;
    }
  }
  static constexpr UINT kDown[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
  static constexpr UINT kUp[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
  static constexpr UINT kDouble[] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK};
  switch (mouse.Action) {
    case TMouseAction::Move:
      PostTo(k.Input, MakeMsg(target, WM_MOUSEMOVE, MouseKeyFlags(), l));
      return;
    case TMouseAction::Up:
      PostTo(k.Input, MakeMsg(target, kUp[mouse.Button], MouseKeyFlags(), l));
      return;
    case TMouseAction::Down: {
      TWnd* top = Root(w);
      if (!k.Capture && top->Handle != k.Active) {
        const LRESULT r = Call(target, WM_MOUSEACTIVATE, WPARAM(top->Handle),
                               MakeLParam(HTCLIENT, Integer(kDown[mouse.Button])));
        if ((r == MA_ACTIVATE || r == MA_ACTIVATEANDEAT) && FindLive(top->Handle))
          Activate(top->Handle, true, WA_CLICKACTIVE);
        if (r == MA_ACTIVATEANDEAT || r == MA_NOACTIVATEANDEAT) return;
        if (!(w = FindLive(target))) return;
      }
      if (mouse.Button == mbLeft && StartScrollTrack(w, client)) return;
      const UInt64 now = Now();
      const TClickMemory& last = k.LastClick;
      const bool dbl = last.Valid && last.Wnd == target && last.Button == mouse.Button &&
                       now - last.Time <= GetDoubleClickTime() &&
                       std::abs(mouse.ScreenPos.X - last.Pos.X) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
                       std::abs(mouse.ScreenPos.Y - last.Pos.Y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2 &&
                       (w->ClassStyle & CS_DBLCLKS);
      if (dbl) {
        k.LastClick.Valid = false;
        PostTo(k.Input, MakeMsg(target, kDouble[mouse.Button], MouseKeyFlags(), l));
      } else {
        k.LastClick = {true, target, mouse.Button, now, mouse.ScreenPos};
        PostTo(k.Input, MakeMsg(target, kDown[mouse.Button], MouseKeyFlags(), l));
      }
      return;
    }
    default:
      return;
  }
}

void InputActivate(HWND top, bool active) {
  CheckMain();
  TKernel& k = K();
  TWnd* w = FindLive(top);
  if (!w || !IsTopLevel(w)) return;
  if (active) {
    if (k.Active != top) Activate(top, true, WA_ACTIVE);
  } else if (k.Active == top) {
    Activate(0, true, WA_INACTIVE);
  }
}

void InputClose(HWND top) {
  CheckMain();
  TWnd* w = FindLive(top);
  if (!w || !IsTopLevel(w)) return;
  if (!w->Enabled()) {
    // A window disabled by a modal window takes no close request: the
    // modal window comes forward instead.
    MessageBeep(0);
    const HWND popup = GetLastActivePopup(top);
    if (popup != top && FindLive(popup) && Find(popup)->Enabled()) Activate(popup, false, WA_ACTIVE);
    return;
  }
  PostMessage(top, WM_CLOSE, 0, 0);
}

void InputDestroyed(HWND top) {
  CheckMain();
  TWnd* w = FindLive(top);
  if (!w || !IsTopLevel(w)) return;
  // The program decides what the end of its window means, as for a close
  // request (none for a disabled window); until then, and should it keep
  // the window, the display shows it again.
  if (w->Enabled()) PostMessage(top, WM_CLOSE, 0, 0);
  TWindowBackend* b = BackendIfAny();
  if (!b) return;
  b->WindowCreated(top);
  if (!(w = FindLive(top)) || !w->Visible()) return;
  b->WindowShown(top, false);
  if ((w = FindLive(top))) Invalidate(w, nullptr, true, true);
}

void InputConfigure(HWND top, const TRect& clientRect) {
  CheckMain();
  TWnd* w = FindLive(top);
  if (!w || !IsTopLevel(w)) return;
  // The display's rectangle is the surface: the client area with the part
  // of the frame the surface shows (the menu bar, or the whole frame).
  const TRect f = w->SurfaceFrame();
  const TRect r(clientRect.Left - (w->Insets.Left - f.Left), clientRect.Top - (w->Insets.Top - f.Top),
                clientRect.Right + (w->Insets.Right - f.Right), clientRect.Bottom + (w->Insets.Bottom - f.Bottom));
  if (r == w->Rect) return;
  const bool sized = r.Size() != w->Rect.Size();
  TWindowPos pos{top, 0, r.Left, r.Top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE};
  if (!sized) pos.flags |= SWP_NOSIZE;
  if (r.TopLeft() == w->Rect.TopLeft()) pos.flags |= SWP_NOMOVE;
  w->Rect = r;
  if (w->ShowState == SW_SHOWNORMAL) w->NormalRect = r;
  if (sized) {
    RecalcFrame(w);
    if (!(w = FindLive(top))) return;
    Invalidate(w, nullptr, true, true);
  }
  Call(top, WM_WINDOWPOSCHANGED, 0, LPARAM(&pos));
}

void InputExpose(HWND top, const TRect& clientRect) {
  CheckMain();
  TWnd* w = FindLive(top);
  if (!w || !IsTopLevel(w)) return;
  TRect r = clientRect;
  const TPoint origin = w->SurfaceOrigin();
  TRect client = w->ClientBounds();
  client.Offset(origin.X, origin.Y);
  TRect inside;
  rtl::IntersectRect(inside, r, client);
  if (inside != r && w->SurfaceFrame() != TRect()) {
    w->NcDirty = true;
    SetNeedsPaint(w, true);
  }
  r.Offset(-origin.X, -origin.Y);
  Invalidate(w, &r, true, true);
}

void InputMinimized(HWND top, bool minimized) {
  CheckMain();
  TWnd* w = FindLive(top);
  if (!w || !IsTopLevel(w)) return;
  const Integer state = minimized ? SW_SHOWMINIMIZED : SW_SHOWNORMAL;
  if (w->ShowState == state) return;
  if (w->ShowState == SW_SHOWNORMAL) w->NormalRect = w->Rect;
  w->ShowState = state;
  w->Style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
  if (minimized) w->Style |= WS_MINIMIZE;
  Call(top, WM_SIZE, minimized ? SIZE_MINIMIZED : SIZE_RESTORED,
       minimized ? 0 : MakeLParam(w->ClientWidth(), w->ClientHeight()));
  if (!minimized)
    if ((w = FindLive(top))) Invalidate(w, nullptr, true, true);
}

// =============================================================================
// Painting

bool InvalidateRect(HWND wnd, const TRect* rect, bool erase) {
  CheckMain();
  TWnd* w = FindLive(wnd);
  if (!w) return false;
  Invalidate(w, rect, erase, ChildrenByDefault(w, 0));
  return true;
}

bool ValidateRect(HWND wnd, const TRect* rect) {
  CheckMain();
  TWnd* w = Find(wnd);
  if (!w) return false;
  if (!rect || (rect->Left <= w->Update.Left && rect->Top <= w->Update.Top && rect->Right >= w->Update.Right &&
                rect->Bottom >= w->Update.Bottom)) {
    w->Update = TRect();
    w->UpdateErase = false;
    SetNeedsPaint(w, false);
  }
  return true;
}

bool GetUpdateRect(HWND wnd, TRect* rect, bool /*erase*/) {
  CheckMain();
  TWnd* w = Find(wnd);
  if (!w) return false;
  if (rect) *rect = w->Update;
  return w->NeedsPaint && !w->Update.IsEmpty();
}

bool UpdateWindow(HWND wnd) {
  CheckMain();
  TWnd* w = FindLive(wnd);
  if (!w) return false;
  if (w->NeedsPaint && VisibleChain(w) && w->Redraw) Call(wnd, WM_PAINT, 0, 0);
  // An update asked for shows at once, not at the pump's next turn.
  if ((w = Find(wnd))) PresentPainted(Root(w)->Handle);
  return true;
}

namespace {

void UpdateNow(HWND wnd, bool children) {
  TWnd* w = FindLive(wnd);
  if (!w) return;
  if (w->NeedsPaint && VisibleChain(w) && w->Redraw) Call(wnd, WM_PAINT, 0, 0);
  if (!children || !(w = FindLive(wnd))) return;
  for (HWND c : std::vector<HWND>(w->Children)) UpdateNow(c, true);
}

void ValidateTree(TWnd* w, const TRect* rect, bool children) {
  ValidateRect(w->Handle, rect);
  if (!children) return;
  for (HWND c : w->Children)
    if (TWnd* child = Find(c)) ValidateTree(child, nullptr, true);
}

}  // namespace

bool RedrawWindow(HWND wnd, const TRect* rect, Cardinal flags) {
  CheckMain();
  if (wnd == 0) wnd = kDesktop;
  TWnd* w = FindLive(wnd);
  if (!w) return false;
  const bool children = ChildrenByDefault(w, flags);
  if (wnd == kDesktop) {
    for (HWND h : std::vector<HWND>(K().TopLevels))
      if (TWnd* t = FindLive(h); t && (flags & RDW_INVALIDATE)) Invalidate(t, nullptr, (flags & RDW_ERASE) != 0, true);
  } else if (flags & RDW_INVALIDATE) {
    Invalidate(w, rect, (flags & RDW_ERASE) != 0, children);
  } else if (flags & RDW_VALIDATE) {
    ValidateTree(w, rect, children);
  }
  if (flags & RDW_UPDATENOW) {
    UpdateNow(wnd, children);
    if (wnd == kDesktop) PresentPainted(0);
    else if ((w = Find(wnd))) PresentPainted(Root(w)->Handle);
  }
  return true;
}

HDC BeginPaint(HWND wnd, TPaintStruct& paint) {
  CheckMain();
  paint = TPaintStruct();
  TWnd* w = Find(wnd);
  if (!w) return nullptr;
  if (w->NcDirty) {
    w->NcDirty = false;
    Call(wnd, WM_NCPAINT, 1, 0);
    if (!(w = Find(wnd))) return nullptr;
  }
  paint.rcPaint = w->Update;
  const bool erase = w->UpdateErase;
  w->Update = TRect();
  w->UpdateErase = false;
  SetNeedsPaint(w, false);
  paint.hdc = BeginWindowPaint(wnd, paint.rcPaint);
  paint.fErase = erase;
  if (erase && FindLive(wnd)) paint.fErase = Call(wnd, WM_ERASEBKGND, WPARAM(paint.hdc), 0) == 0;
  return paint.hdc;
}

bool EndPaint(HWND wnd, const TPaintStruct& paint) {
  CheckMain();
  EndWindowPaint(wnd, paint.hdc, paint.rcPaint);
  return true;
}

// =============================================================================
// Timers and time

NativeUInt SetTimer(HWND wnd, NativeUInt id, Cardinal elapseMs, TTimerProc proc) {
  CheckMain();
  TKernel& k = K();
  if (wnd && !FindLive(wnd)) return 0;
  elapseMs = std::clamp<Cardinal>(elapseMs, USER_TIMER_MINIMUM, 0x7FFFFFFF);
  const UInt64 due = Now() + elapseMs;
  for (TTimer& t : k.Timers) {
    if (t.Wnd == wnd && t.Id == id && (wnd != 0 || id != 0)) {
      t.Elapse = elapseMs;
      t.Due = due;
      t.Proc = std::move(proc);
      return wnd ? 1 : id;
    }
  }
  TTimer t;
  t.Wnd = wnd;
  t.Serial = k.NextTimerSerial++;
  t.Id = wnd ? id : t.Serial + 0x7F00;
  t.Elapse = elapseMs;
  t.Due = due;
  t.Proc = std::move(proc);
  k.Timers.push_back(std::move(t));
  return wnd ? 1 : k.Timers.back().Id;
}

bool KillTimer(HWND wnd, NativeUInt id) {
  CheckMain();
  TKernel& k = K();
  const auto n = std::erase_if(k.Timers, [&](const TTimer& t) { return t.Wnd == wnd && t.Id == id; });
  if (n > 0) {
    std::lock_guard lock(k.QueueLock);
    std::erase_if(k.Posted, [&](const TMsg& m) { return m.message == WM_TIMER && m.hwnd == wnd && m.wParam == id; });
  }
  return n > 0;
}

Cardinal GetTickCount() { return Cardinal(Now() & 0xFFFFFFFFu); }
UInt64 GetTickCount64() { return Now(); }

// =============================================================================
// Screen

Integer GetSystemMetrics(Integer index) {
  switch (index) {
    case SM_CXSCREEN: return Screen().Monitors[0].Bounds.Width();
    case SM_CYSCREEN: return Screen().Monitors[0].Bounds.Height();
    case SM_CXFULLSCREEN: return Screen().Monitors[0].WorkArea.Width();
    case SM_CYFULLSCREEN: return Screen().Monitors[0].WorkArea.Height() - GetSystemMetrics(SM_CYCAPTION);
    case SM_CXMAXIMIZED: return Screen().Monitors[0].WorkArea.Width();
    case SM_CYMAXIMIZED: return Screen().Monitors[0].WorkArea.Height();
    case SM_XVIRTUALSCREEN:
    case SM_YVIRTUALSCREEN:
    case SM_CXVIRTUALSCREEN:
    case SM_CYVIRTUALSCREEN: {
      TRect all;
      for (const TScreenMonitor& m : Screen().Monitors) rtl::UnionRect(all, all, m.Bounds);
      return index == SM_XVIRTUALSCREEN ? all.Left
             : index == SM_YVIRTUALSCREEN ? all.Top
             : index == SM_CXVIRTUALSCREEN ? all.Width()
                                           : all.Height();
    }
    case SM_CMONITORS: return Integer(Screen().Monitors.size());
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB: return Scaled(17);
    case SM_CYCAPTION: return Scaled(23);
    case SM_CYSMCAPTION: return Scaled(23);
    case SM_CXBORDER:
    case SM_CYBORDER:
    case SM_CXFOCUSBORDER:
    case SM_CYFOCUSBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXPADDEDBORDER: return Scaled(4);
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return Scaled(32);
    case SM_CXSMICON:
    case SM_CYSMICON: return Scaled(16);
    case SM_CYMENU: return Scaled(20);
    case SM_CXSIZE: return Scaled(36);
    case SM_CYSIZE: return Scaled(22);
    case SM_CXMIN: return Scaled(136);
    case SM_CYMIN: return Scaled(39);
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_CMOUSEBUTTONS: return 3;
    case SM_SWAPBUTTON:
    case SM_SERVERR2:
    default: return 0;
  }
}

bool SystemParametersInfo(UINT action, UINT /*uiParam*/, void* param, UINT /*winIni*/) {
  if (!param) return false;
  switch (action) {
    case SPI_GETWORKAREA: *static_cast<TRect*>(param) = Screen().Monitors[0].WorkArea; return true;
    case SPI_GETWHEELSCROLLLINES: *static_cast<Cardinal*>(param) = 3; return true;
    case SPI_GETCOMBOBOXANIMATION: *static_cast<bool*>(param) = false; return true;
    default: return false;
  }
}

namespace {

Int64 DistanceSquared(const TRect& r, TPoint p) {
  const Int64 dx = p.X < r.Left ? r.Left - p.X : p.X >= r.Right ? p.X - r.Right + 1 : 0;
  const Int64 dy = p.Y < r.Top ? r.Top - p.Y : p.Y >= r.Bottom ? p.Y - r.Bottom + 1 : 0;
  return dx * dx + dy * dy;
}

}  // namespace

HMONITOR MonitorFromPoint(TPoint point, Cardinal flags) {
  const auto& ms = Screen().Monitors;
  for (size_t i = 0; i < ms.size(); ++i)
    if (ms[i].Bounds.Contains(point)) return HMONITOR(i + 1);
  if (flags == MONITOR_DEFAULTTONULL) return 0;
  if (flags == MONITOR_DEFAULTTOPRIMARY) return 1;
  size_t best = 0;
  for (size_t i = 1; i < ms.size(); ++i)
    if (DistanceSquared(ms[i].Bounds, point) < DistanceSquared(ms[best].Bounds, point)) best = i;
  return HMONITOR(best + 1);
}

HMONITOR MonitorFromRect(const TRect& rect, Cardinal flags) {
  const auto& ms = Screen().Monitors;
  Int64 bestArea = 0;
  size_t best = 0;
  for (size_t i = 0; i < ms.size(); ++i) {
    TRect inter;
    if (!rtl::IntersectRect(inter, ms[i].Bounds, rect)) continue;
    const Int64 area = Int64(inter.Width()) * inter.Height();
    if (area > bestArea) {
      bestArea = area;
      best = i;
    }
  }
  if (bestArea > 0) return HMONITOR(best + 1);
  return MonitorFromPoint(TPoint((rect.Left + rect.Right) / 2, (rect.Top + rect.Bottom) / 2), flags);
}

HMONITOR MonitorFromWindow(HWND wnd, Cardinal flags) {
  CheckMain();
  TRect r;
  if (!GetWindowRect(wnd, r)) return flags == MONITOR_DEFAULTTONULL ? 0 : 1;
  return MonitorFromRect(r, flags);
}

bool GetMonitorInfo(HMONITOR monitor, TMonitorInfo& info) {
  const auto& ms = Screen().Monitors;
  if (monitor == 0 || monitor > ms.size()) return false;
  const TScreenMonitor& m = ms[monitor - 1];
  info.rcMonitor = m.Bounds;
  info.rcWork = m.WorkArea;
  info.dwFlags = m.Primary ? MONITORINFOF_PRIMARY : 0;
  return true;
}

std::vector<HMONITOR> EnumDisplayMonitors() {
  std::vector<HMONITOR> result;
  for (size_t i = 0; i < Screen().Monitors.size(); ++i) result.push_back(HMONITOR(i + 1));
  return result;
}

Integer ScreenPixelsPerInch() { return Screen().PixelsPerInch; }

// =============================================================================
// Seams

void SetClockSource(std::function<UInt64()> now, bool isReal) {
  TKernel& k = K();
  std::lock_guard lock(k.ClockLock);
  k.Clock = std::move(now);
  k.ClockReal = isReal || !k.Clock;
}

void SetInvalidationLog(bool on) {
  K().LogInvalidations = on;
  if (!on) K().InvalidLog.clear();
}

std::vector<TInvalidation> InvalidationLog() { return K().InvalidLog; }
void ClearInvalidationLog() { K().InvalidLog.clear(); }

// =============================================================================
// Hooks and dialog items

HHOOK SetWindowsHookEx(Integer idHook, THookProc proc) {
  CheckMain();
  if (idHook != WH_CBT || !proc) return 0;
  const HHOOK id = gNextHookId++;
  gCbtHooks.push_back(THook{id, std::move(proc)});
  return id;
}

bool UnhookWindowsHookEx(HHOOK hook) {
  CheckMain();
  auto it = std::find_if(gCbtHooks.begin(), gCbtHooks.end(), [&](const THook& h) { return h.Id == hook; });
  if (it == gCbtHooks.end()) return false;
  gCbtHooks.erase(it);
  return true;
}

LRESULT CallNextHookEx(HHOOK hook, Integer code, WPARAM w, LPARAM l) {
  if (!gCbtChain) return 0;
  auto it = std::find_if(gCbtChain->begin(), gCbtChain->end(), [&](const THook& h) { return h.Id == hook; });
  if (it == gCbtChain->end() || ++it == gCbtChain->end()) return 0;
  return it->Proc(code, w, l);
}

HWND GetDlgItem(HWND dialog, Integer id) {
  CheckMain();
  for (HWND child : GetChildWindows(dialog)) {
    if (GetWindowLong(child, GWL_ID) == id) return child;
    if (const HWND inner = GetDlgItem(child, id)) return inner;
  }
  return 0;
}

Integer GetDlgCtrlID(HWND wnd) { return Integer(GetWindowLong(wnd, GWL_ID)); }

bool SetDlgItemText(HWND dialog, Integer id, StringView text) {
  const HWND item = GetDlgItem(dialog, id);
  return item && SetWindowText(item, text);
}

String GetDlgItemText(HWND dialog, Integer id) {
  const HWND item = GetDlgItem(dialog, id);
  return item ? GetWindowText(item) : String();
}

// =============================================================================
// Back-end

TWindowBackend::~TWindowBackend() = default;

TWindowTraits WindowTraits(HWND top) {
  CheckMain();
  TWindowTraits t;
  TWnd* w = FindLive(top);
  if (!w || !IsTopLevel(w)) return t;
  const bool caption = (w->Style & WS_CAPTION) == WS_CAPTION;
  t.Owner = FindLive(w->Owner) ? w->Owner : 0;
  // Popups, and child windows floating on their own (a dropped list taken
  // out of its parent), are placed by the program alone.
  if ((w->Style & (WS_POPUP | WS_CHILD)) && !caption &&
      (w->ExStyle & (WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TOPMOST)))
    t.Kind = TWindowKind::Popup;
  else if (w->ExStyle & WS_EX_TOOLWINDOW)
    t.Kind = TWindowKind::Utility;
  else if (t.Owner)
    t.Kind = TWindowKind::Dialog;
  t.Framed = caption;
  t.Topmost = (w->ExStyle & WS_EX_TOPMOST) != 0;
  if (!(w->Style & WS_THICKFRAME)) {
    const TSize size = w->SurfaceBounds().Size();
    t.MinSize = t.MaxSize = TSize(std::max(1, size.cx), std::max(1, size.cy));
  }
  t.State = w->ShowState == SW_SHOWMINIMIZED   ? TWindowShowState::Minimized
            : w->ShowState == SW_SHOWMAXIMIZED ? TWindowShowState::Maximized
                                               : TWindowShowState::Normal;
  t.Title = GetWindowText(top);
  return t;
}

void SetWindowBackend(std::unique_ptr<TWindowBackend> backend) {
  CheckMain();
  TKernel& k = K();
  k.Backend = std::move(backend);
  k.BackendChosen = k.Backend != nullptr;
  k.BackendShows.store(k.BackendChosen ? int(k.Backend->ShowsWindows()) : -1);
  k.ScreenValid = false;
  k.DisplayLost.clear();
  k.Cursor = TCursorShape::Arrow;
  if (k.BackendChosen && !k.Backend->WantsPixels())
    for (auto& [h, w] : k.Windows) w->Pixels.reset();
}

TWindowBackend& WindowBackend() {
  TKernel& k = K();
  if (!k.BackendChosen) {
    k.BackendFailure.clear();
    const char* display = std::getenv("DISPLAY");
    const bool interactive = k.InteractiveCheck && k.InteractiveCheck();
    if (display && *display && interactive && k.X11Factory) {
      try {
        k.Backend = k.X11Factory();
      } catch (const rtl::Exception& e) {
        k.BackendFailure = e.Message();
        k.Backend.reset();
      }
    }
    if (!k.Backend) k.Backend = std::make_unique<THeadlessBackend>();
    k.BackendChosen = true;
    k.BackendShows.store(int(k.Backend->ShowsWindows()));
    k.ScreenValid = false;
  }
  return *k.Backend;
}

bool WindowBackendChosen() { return K().BackendChosen; }
String BackendFailure() { return K().BackendFailure; }
void SetInteractiveCheck(std::function<bool()> check) { K().InteractiveCheck = std::move(check); }
std::function<bool()> InteractiveCheck() { return K().InteractiveCheck; }
bool ProcessIsInteractive() {
  const std::function<bool()> check = K().InteractiveCheck;
  return check && check();
}
void SetX11BackendFactory(std::function<std::unique_ptr<TWindowBackend>()> factory) {
  TKernel& k = K();
  k.HasX11Factory.store(factory != nullptr);
  k.X11Factory = std::move(factory);
}

bool DisplayMayShowWindows() {
  TKernel& k = K();
  const int shows = k.BackendShows.load();
  if (shows >= 0) return shows != 0;
  // Not chosen yet: the choice would take X11 (see WindowBackend).
  const char* display = std::getenv("DISPLAY");
  return display && *display && k.HasX11Factory.load() && ProcessIsInteractive();
}

void InputScreenChanged() { K().ScreenValid = false; }

void InputDisplayLost(StringView reason) {
  CheckMain();
  TKernel& k = K();
  if (!k.DisplayLost.empty()) return;
  k.DisplayLost = reason.empty() ? String(u"display lost") : String(reason);
  k.BackendShows.store(0);  // other threads see it at once
  if (const std::function<void(const String&)> handler = k.DisplayLostHandler) {
    try {
      handler(k.DisplayLost);
    } catch (...) {
      // Telling about it never stops the loops from ending.
    }
  }
  PostQuitMessage(0);
}

String DisplayLostReason() { return K().DisplayLost; }

void SetDisplayLostHandler(std::function<void(const String& reason)> handler) {
  K().DisplayLostHandler = std::move(handler);
}

// --- window pixels (VclPaint) ----------------------------------------------------------

TWindowPixels* PixelsOf(HWND top, bool create) {
  TWnd* w = Find(top);
  if (!w || !IsTopLevel(w)) return nullptr;
  if (!w->Pixels && create) w->Pixels = std::make_unique<TWindowPixels>();
  return w->Pixels.get();
}

bool SetLayeredWindowAttributes(HWND wnd, Cardinal colorKey, Byte alpha, Cardinal flags) {
  CheckMain();
  TWnd* w = FindLive(wnd);
  if (!w) return false;
  w->LayeredKey = colorKey;
  w->LayeredAlpha = (flags & LWA_ALPHA) ? alpha : 255;
  w->LayeredFlags = flags;
  w->LayeredUnder.reset();
  if (w->IsChild()) InvalidateRect(wnd, nullptr, true);
  return true;
}

bool GetLayeredWindowAttributes(HWND wnd, Cardinal* colorKey, Byte* alpha, Cardinal* flags) {
  CheckMain();
  TWnd* w = Find(wnd);
  if (!w) return false;
  if (colorKey) *colorKey = w->LayeredKey;
  if (alpha) *alpha = w->LayeredAlpha;
  if (flags) *flags = w->LayeredFlags;
  return true;
}

Byte BlendAlphaOf(HWND wnd) {
  TWnd* w = Find(wnd);
  if (!w || !w->IsChild() || !(w->ExStyle & WS_EX_LAYERED)) return 255;
  return w->LayeredAlpha;
}

TLayeredUnder* LayeredUnderOf(HWND wnd) {
  TWnd* w = Find(wnd);
  if (!w || BlendAlphaOf(wnd) == 255) return nullptr;
  if (!w->LayeredUnder) w->LayeredUnder = std::make_unique<TLayeredUnder>();
  return w->LayeredUnder.get();
}

bool PaintTarget(HWND wnd, HWND& top, TPoint& offset, TRect& clip) {
  TWnd* w = Find(wnd);
  if (!w || w->MessageOnly) return false;
  TWnd* root = Root(w);
  top = root->Handle;
  offset = ClientOrigin(w) - ClientOrigin(root) + root->SurfaceOrigin();
  clip = w->ClientBounds();
  clip.Offset(offset.X, offset.Y);
  // Clipped by every parent's client area, and by the children of windows
  // that ask for it.
  for (TWnd* x = w; x->IsChild(); x = Find(x->Parent)) {
    TWnd* p = Find(x->Parent);
    TRect pc = p->ClientBounds();
    const TPoint po = ClientOrigin(p) - ClientOrigin(root) + root->SurfaceOrigin();
    pc.Offset(po.X, po.Y);
    rtl::IntersectRect(clip, clip, pc);
  }
  return true;
}

std::vector<TRect> ClipOutRects(HWND wnd) {
  std::vector<TRect> out;
  TWnd* w = Find(wnd);
  if (!w) return out;
  TWnd* root = Root(w);
  auto add = [&](TWnd* x) {
    TRect r = ScreenRect(x);
    const TPoint o = ClientOrigin(root) - root->SurfaceOrigin();
    r.Offset(-o.X, -o.Y);
    out.push_back(r);
  };
  if (w->Style & WS_CLIPCHILDREN)
    for (HWND c : w->Children)
      if (TWnd* child = Find(c); child && child->Visible()) add(child);
  for (TWnd* x = w; x->IsChild(); x = Find(x->Parent)) {
    TWnd* p = Find(x->Parent);
    if (!(x->Style & WS_CLIPSIBLINGS)) continue;
    for (HWND s : p->Children) {
      if (s == x->Handle) break;  // siblings above come first
      if (TWnd* sib = Find(s); sib && sib->Visible()) add(sib);
    }
  }
  return out;
}

void PresentPixels(HWND top, const TRect& rect) {
  TWnd* w = Find(top);
  if (!w || !w->Pixels || !w->Visible()) return;
  TWindowBackend* b = BackendIfAny();
  if (!b || !b->WantsPixels()) return;
  TRect r;
  if (!rtl::IntersectRect(r, rect, w->SurfaceBounds())) return;
  if (w->Unpresented.IsEmpty()) {
    w->Unpresented = r;
    K().Unpresented.push_back(top);
  } else {
    rtl::UnionRect(w->Unpresented, w->Unpresented, r);
  }
}

void PresentPainted(HWND top) {
  TKernel& k = K();
  TWindowBackend* b = BackendIfAny();
  bool any = false;
  auto present = [&](HWND h) {
    TWnd* w = Find(h);
    if (!w) return;
    const TRect pending = w->Unpresented;
    w->Unpresented = TRect();
    if (!w->Pixels || !w->Visible() || !b) return;
    const TPixelBuffer& px = w->Pixels->Pixels;
    TRect r;
    if (px.Empty() || !rtl::IntersectRect(r, pending, px.Bounds())) return;
    b->Present(h, r, px.Row(0), px.Width());
    any = true;
  };
  if (top) {
    if (std::erase(k.Unpresented, top)) present(top);
  } else {
    // Windows may paint again while one is presented: take the list first.
    const std::vector<HWND> all = std::move(k.Unpresented);
    k.Unpresented.clear();
    for (HWND h : all) present(h);
  }
  // On its way now, also to a program that keeps pumping without waiting.
  if (any) b->Flush();
}

TSize ClientSizeOf(HWND wnd) {
  TWnd* w = Find(wnd);
  return w ? TSize(w->ClientWidth(), w->ClientHeight()) : TSize();
}

TSize SurfaceSizeOf(HWND top) {
  TWnd* w = Find(top);
  return w ? w->SurfaceBounds().Size() : TSize();
}

bool BackendWantsPixels() {
  TWindowBackend* b = BackendIfAny();
  return b && b->WantsPixels();
}

const std::uint32_t* WindowPixels(HWND top, TSize& size, Integer& stride) {
  TWindowPixels* px = PixelsOf(top, false);
  if (!px || px->Pixels.Empty()) {
    size = TSize();
    stride = 0;
    return nullptr;
  }
  size = TSize(px->Pixels.Width(), px->Pixels.Height());
  stride = px->Pixels.Width();
  return px->Pixels.Row(0);
}

TRect FrameRectOf(HWND wnd) {
  TWnd* w = Find(wnd);
  if (!w) return TRect();
  return TRect(-w->Insets.Left, -w->Insets.Top, w->ClientWidth() + w->Insets.Right,
               w->ClientHeight() + w->Insets.Bottom);
}

// =============================================================================
// Unit

void InitializeVclWindows() {
  TKernel& k = K();
  {
    std::lock_guard lock(k.QueueLock);
    k.Stopped = false;
  }
  if (k.WakeFd < 0) k.WakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (!Find(kDesktop)) {
    auto desktop = std::make_unique<TWnd>();
    desktop->Handle = kDesktop;
    desktop->ClassName = u"#32769";
    desktop->Style = WS_VISIBLE | WS_CLIPCHILDREN;
    desktop->MessageOnly = true;
    std::lock_guard lock(k.TableLock);
    k.Windows.emplace(kDesktop, std::move(desktop));
  }
  SetWakeMainThread([] { PostThreadMessage(WM_NULL, 0, 0); });
}

void FinalizeVclWindows() {
  TKernel& k = K();
  SetWakeMainThread(nullptr);
  {
    std::lock_guard lock(k.QueueLock);
    k.Stopped = true;
    k.Posted.clear();
    k.Input.clear();
    k.QuitPosted = false;
    for (auto& call : k.Sent) call->Done = true;
    k.Sent.clear();
  }
  k.SentDone.notify_all();
  // Windows left over are dropped without messages: the objects behind
  // their procedures may be gone already.
  {
    std::lock_guard lock(k.TableLock);
    k.Windows.clear();
  }
  k.TopLevels.clear();
  k.Timers.clear();
  k.Focus = k.Active = k.Capture = k.PressWindow = 0;
  k.AppActive = false;
  k.PaintCount = 0;
  k.Backend.reset();
  k.BackendChosen = false;
  k.BackendShows.store(-1);
  k.ScreenValid = false;
  k.DisplayLost.clear();
  k.InvalidLog.clear();
  k.LogInvalidations = false;
  {
    std::lock_guard lock(k.ClockLock);
    k.Clock = nullptr;
    k.ClockReal = true;
  }
  for (auto& s : k.KeyState) s.store(0);
  for (auto& s : k.AsyncKeyState) s.store(0);
  if (k.WakeFd >= 0) {
    ::close(k.WakeFd);
    k.WakeFd = -1;
  }
}

}  // namespace vcl
