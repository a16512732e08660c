// The window kernel's records and z-order: the window table and its
// helpers (coordinates, invalidation, frames), the order of top-level and
// sibling windows, activation, the hooks, and the unit's start and end.
//
// Threads: window records are made, changed and freed on the main thread
// only; the table of them is locked where other threads look into it
// (IsWindow, PostMessage). The queue has a lock of its own; no lock is
// held while a window procedure runs. Every window procedure is called
// through a copy of it, so a window may be destroyed by its own procedure.
#include "platform/vcl/VclWindowsKernel.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "platform/classes/ClassesThread.h"
#include "platform/vcl/VclClipboard.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/graphics/GfxColors.h"
#include "platform/graphics/GfxDC.h"

namespace vcl {

using namespace kernel;

namespace kernel {

void CheckMain() {
  if (!IsMainThread()) throw rtl::EInvalidOperation(String(SMainThreadOnly));
}

}  // namespace kernel

namespace kernel {

void Wake() {
  TKernel& k = K();
  if (k.WakeFd >= 0) {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(k.WakeFd, &one, sizeof(one));
  }
}

namespace {

UInt64 ClockMilliseconds(clockid_t clock) {
  timespec ts{};
  ::clock_gettime(clock, &ts);
  return UInt64(ts.tv_sec) * 1000u + UInt64(ts.tv_nsec) / 1000000u;
}

}  // namespace

UInt64 SystemMilliseconds() { return ClockMilliseconds(CLOCK_BOOTTIME); }

UInt64 CoarseNow() {
  TKernel& k = K();
  if (k.ClockSet.load(std::memory_order_acquire)) return Now();
  return ClockMilliseconds(CLOCK_MONOTONIC_COARSE);
}

UInt64 Now() {
  TKernel& k = K();
  if (!k.ClockSet.load(std::memory_order_acquire)) return SystemMilliseconds();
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

}  // namespace kernel

namespace kernel {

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

}  // namespace kernel

namespace kernel {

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

// The window that takes the activation when `leaving` stops having it:
// the window the person came from, when it can take it (a passing window,
// such as a wait window shown over a form and freed, gives the form the
// keyboard back, also where both have one owner); through windows that
// went meanwhile to the one they came from. Else the owner's last active
// popup or the owner, else the first window in the order that can.
HWND NextToActivate(HWND leaving) {
  TWnd* w = Find(leaving);
  HWND from = w ? w->ActivatedFrom : 0;
  // Bounded: a cycle of windows activated from one another ends it.
  for (size_t step = 0; from && from != leaving && step < K().TopLevels.size(); ++step) {
    TWnd* f = Find(from);
    if (!f) break;
    if (!f->Destroying && CanActivate(f)) return from;
    from = f->ActivatedFrom;
  }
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
  if (target && old) w->ActivatedFrom = old;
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

}  // namespace kernel

namespace kernel {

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

}  // namespace kernel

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
    desktop->ClassName = String(u"#32769");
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
  SetSystemClipboard(nullptr);
  k.Backend.reset();
  k.BackendChosen = false;
  k.BackendShows.store(-1);
  k.ScreenValid = false;
  {
    std::lock_guard lock(k.DisplayLostLock);
    k.DisplayLost.clear();
  }
  k.InvalidLog.clear();
  k.LogInvalidations = false;
  {
    std::lock_guard lock(k.ClockLock);
    k.Clock = nullptr;
    k.ClockReal = true;
    k.ClockSet.store(false, std::memory_order_release);
  }
  for (auto& s : k.KeyState) s.store(0);
  for (auto& s : k.AsyncKeyState) s.store(0);
  if (k.WakeFd >= 0) {
    ::close(k.WakeFd);
    k.WakeFd = -1;
  }
}

}  // namespace vcl
