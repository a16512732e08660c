// The window kernel's back-end choice and pixels: the screen and its
// monitors, the choice of the back-end (headless or a display), what the
// kernel tells it about top-level windows, and the pixels it shows.
#include "platform/vcl/VclWindowsKernel.h"
#include "platform/vcl/VclWindowsAnimate.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "platform/classes/ClassesThread.h"
#include "platform/vcl/VclClipboard.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/graphics/GfxColors.h"
#include "platform/graphics/GfxDC.h"

namespace vcl {

using namespace kernel;

// =============================================================================
// Screen

Integer GetSystemMetrics(Integer index) {
  // Metrics of a single screen read monitor 0, the one that MonitorFromPoint answers as handle 1
  // for MONITOR_DEFAULTTOPRIMARY, so the monitor list must not be empty here. An index without a
  // case gives 0.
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
      // The virtual screen is the box around all monitors and can start below zero: monitors
      // spanning 0 to 1920 and -1280 to 0 give a left of -1280 and a width of 3200.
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

namespace {
// The combo-box animation of the process (VclWindowsAnimate.h).
std::atomic<bool> gComboBoxAnimation{false};
}  // namespace

bool SystemParametersInfo(UINT action, UINT /*uiParam*/, void* param, UINT /*winIni*/) {
  // Handled before the null check because null is a valid value here and means off. The actions
  // below write through param, so they need a pointer to the type each case casts to.
  if (action == SPI_SETCOMBOBOXANIMATION) {
    gComboBoxAnimation = param != nullptr;
    return true;
  }
  if (!param) return false;
  switch (action) {
    case SPI_GETWORKAREA: *static_cast<TRect*>(param) = Screen().Monitors[0].WorkArea; return true;
    case SPI_GETWHEELSCROLLLINES: *static_cast<Cardinal*>(param) = 3; return true;
    case SPI_GETCOMBOBOXANIMATION: *static_cast<bool*>(param) = gComboBoxAnimation; return true;
    default: return false;
  }
}

namespace {

// Squared distance from a point to the nearest pixel of the rectangle, 0 inside it. Right and
// bottom are exclusive, hence the + 1: for a rectangle from 0 to 100 on both axes, the point (-3,
// 104) gives dx 3 and dy 5, so 34.
Int64 DistanceSquared(const TRect& r, TPoint p) {
  const Int64 dx = p.X < r.Left ? r.Left - p.X : p.X >= r.Right ? p.X - r.Right + 1 : 0;
  const Int64 dy = p.Y < r.Top ? r.Top - p.Y : p.Y >= r.Bottom ? p.Y - r.Bottom + 1 : 0;
  return dx * dx + dy * dy;
}

}  // namespace

HMONITOR MonitorFromPoint(TPoint point, Cardinal flags) {
  const auto& ms = Screen().Monitors;
  // A monitor handle is the index in the list plus one, which keeps 0 free for "no monitor".
  // GetMonitorInfo reverses this, so a handle means the same monitor only as long as the list
  // keeps its order.
  for (size_t i = 0; i < ms.size(); ++i)
    if (ms[i].Bounds.Contains(point)) return HMONITOR(i + 1);
  if (flags == MONITOR_DEFAULTTONULL) return 0;
  if (flags == MONITOR_DEFAULTTOPRIMARY) return 1;
  // Any other flag value means the nearest monitor. The strict comparison leaves a tie with the
  // lower index.
  size_t best = 0;
  for (size_t i = 1; i < ms.size(); ++i)
    if (DistanceSquared(ms[i].Bounds, point) < DistanceSquared(ms[best].Bounds, point)) best = i;
  return HMONITOR(best + 1);
}

// Picks the monitor that shares the largest area with the rectangle, the first one on a tie. A
// rectangle from 1800 to 2100 across a border at 1920 has 120 columns on the left and 180 on the
// right, so the right monitor wins.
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
  // Without any overlap the centre of the rectangle decides, and the flags apply as they do for a
  // point. This also covers an empty rectangle.
  return MonitorFromPoint(TPoint((rect.Left + rect.Right) / 2, (rect.Top + rect.Bottom) / 2), flags);
}

HMONITOR MonitorFromWindow(HWND wnd, Cardinal flags) {
  CheckMain();
  TRect r;
  // A handle without a rectangle gets the primary monitor even when the nearest was asked for, as
  // there is no position to measure from.
  if (!GetWindowRect(wnd, r)) return flags == MONITOR_DEFAULTTONULL ? 0 : 1;
  return MonitorFromRect(r, flags);
}

bool GetMonitorInfo(HMONITOR monitor, TMonitorInfo& info) {
  const auto& ms = Screen().Monitors;
  // Valid handles run from 1 to the number of monitors. For others info is left untouched.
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
// Back-end

TWindowBackend::~TWindowBackend() = default;

// Collects what a back-end needs to know about a top-level window. A handle that is not a live
// top-level window gives the default traits. The kinds are tested in order, so a tool window
// without a caption that has WS_POPUP is a Popup and not a Utility, and an owner matters only when
// neither of those fits.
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
  // Without a sizing border the smallest and largest size are both the present one, which fixes
  // the size. It is kept at 1 or more on each side.
  if (!(w->Style & WS_THICKFRAME)) {
    const TSize size = w->SurfaceBounds().Size();
    t.MinSize = t.MaxSize = TSize(std::max(1, size.cx), std::max(1, size.cy));
  } else {
    // The window's own bounds (WM_GETMINMAXINFO, outer sizes) as sizes of
    // what the display shows.
    TMinMaxInfo info;
    // This runs the window's own message handling, which may destroy the window. It is therefore
    // looked up again before further use, and if it is gone the traits gathered so far are
    // returned.
    Call(top, WM_GETMINMAXINFO, 0, LPARAM(&info));
    if (!(w = FindLive(top))) return t;
    const TSize surface = w->SurfaceBounds().Size();
    const Integer frameWidth = w->Rect.Width() - surface.cx, frameHeight = w->Rect.Height() - surface.cy;
    // Takes the frame off an outer size. With a frame of 16, an outer 300 gives 284 and an outer
    // 10 gives 1, while an outer size of 0 or less stays 0 and is not raised to 1.
    const auto inner = [](Integer outer, Integer frame) { return outer > 0 ? std::max(1, outer - frame) : 0; };
    t.MinSize = TSize(inner(info.ptMinTrackSize.X, frameWidth), inner(info.ptMinTrackSize.Y, frameHeight));
    t.MaxSize = TSize(inner(info.ptMaxTrackSize.X, frameWidth), inner(info.ptMaxTrackSize.Y, frameHeight));
  }
  t.State = w->ShowState == SW_SHOWMINIMIZED   ? TWindowShowState::Minimized
            : w->ShowState == SW_SHOWMAXIMIZED ? TWindowShowState::Maximized
                                               : TWindowShowState::Normal;
  t.Title = GetWindowText(top);
  return t;
}

// Replaces the back-end and resets what depended on the old one. Passing null leaves none chosen,
// so the next call of WindowBackend makes its own choice again.
void SetWindowBackend(std::unique_ptr<TWindowBackend> backend) {
  CheckMain();
  TKernel& k = K();
  // The clipboard store stops asking the old back-end's clipboard before
  // that goes, and asks the new one's.
  SetSystemClipboard(nullptr);
  k.Backend = std::move(backend);
  if (k.Backend) SetSystemClipboard(k.Backend->Clipboard());
  k.BackendChosen = k.Backend != nullptr;
  // An atomic copy of the answer for DisplayMayShowWindows: -1 while nothing is chosen, otherwise
  // 0 or 1.
  k.BackendShows.store(k.BackendChosen ? int(k.Backend->ShowsWindows()) : -1);
  k.ScreenValid = false;
  {
    std::lock_guard lock(k.DisplayLostLock);
    // InputDisplayLost ignores a loss while a reason is stored, so a loss on the new back-end is
    // reported only if the old reason is cleared here.
    k.DisplayLost.clear();
  }
  k.Cursor = TCursorShape::Arrow;
  if (k.BackendChosen && !k.Backend->WantsPixels())
    for (auto& [h, w] : k.Windows) w->Pixels.reset();
}

// Chooses the back-end on first use and keeps it. X11 is tried only with a non-empty DISPLAY, an
// installed interactive check that says yes, and a factory.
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
        // A failed X11 start is not passed on to the caller: its message is kept for
        // BackendFailure and the headless back-end takes over. Exceptions of other types do leave
        // this function, with BackendChosen still false.
        k.BackendFailure = e.Message();
        k.Backend.reset();
      }
    }
    // Reached when X11 was not tried, when it failed, and when the factory returned null.
    if (!k.Backend) k.Backend = std::make_unique<THeadlessBackend>();
    SetSystemClipboard(k.Backend->Clipboard());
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
  // Called through a copy, so the function object stays alive even if the check itself installs
  // another one.
  const std::function<bool()> check = K().InteractiveCheck;
  return check && check();
}
void SetX11BackendFactory(std::function<std::unique_ptr<TWindowBackend>()> factory) {
  TKernel& k = K();
  // Tested before the move, because a moved-from std::function has an unspecified state.
  k.HasX11Factory.store(factory != nullptr);
  k.X11Factory = std::move(factory);
}

// Answers without making the choice. Before a back-end is chosen this is a forecast from the
// conditions WindowBackend tests: a yes can still end headless if the X11 factory fails.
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
  String told;
  {
    std::lock_guard lock(k.DisplayLostLock);
    // The first reason stays. Later reports return here, so the handler and the quit message are
    // not repeated for one loss.
    if (!k.DisplayLost.empty()) return;
    // An empty string means "not lost" in this field, so an empty reason is replaced by a text.
    k.DisplayLost = reason.empty() ? String(u"display lost") : String(reason);
    told = k.DisplayLost;
  }
  k.BackendShows.store(0);  // other threads see it at once
  // Runs after the lock is released, so the handler can call DisplayLostReason, which takes the
  // same lock.
  if (const std::function<void(const String&)> handler = k.DisplayLostHandler) {
    try {
      handler(told);
    } catch (...) {
      // Telling about it never stops the loops from ending.
    }
  }
  PostQuitMessage(0);
}

String DisplayLostReason() {
  TKernel& k = K();
  std::lock_guard lock(k.DisplayLostLock);
  return k.DisplayLost;
}

void SetDisplayLostHandler(std::function<void(const String& reason)> handler) {
  K().DisplayLostHandler = std::move(handler);
}

// --- window pixels (VclPaint) ----------------------------------------------------------

TWindowPixels* PixelsOf(HWND top, bool create) {
  // Pixels belong to top-level windows; for a child the result is null. Without create, null also
  // means that the window has no buffer yet.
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
  // Without LWA_ALPHA the given alpha is ignored and the window counts as opaque, 255.
  w->LayeredAlpha = (flags & LWA_ALPHA) ? alpha : 255;
  w->LayeredFlags = flags;
  // Dropped on every change of the attributes; LayeredUnderOf makes a new one on demand. A pointer
  // obtained from it earlier is invalid after this.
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
  // Only layered child windows are blended here. A top-level window gives 255 whatever alpha was
  // set, and GetLayeredWindowAttributes still reports the stored value.
  if (!w || !w->IsChild() || !(w->ExStyle & WS_EX_LAYERED)) return 255;
  return w->LayeredAlpha;
}

TLayeredUnder* LayeredUnderOf(HWND wnd) {
  TWnd* w = Find(wnd);
  if (!w || BlendAlphaOf(wnd) == 255) return nullptr;
  if (!w->LayeredUnder) w->LayeredUnder = std::make_unique<TLayeredUnder>();
  return w->LayeredUnder.get();
}

// Finds where a window paints: its top-level window, the offset of its client area in that
// window's surface, and the clip in surface coordinates. The clip can be empty although the result
// is true. On false the outputs are not written.
bool PaintTarget(HWND wnd, HWND& top, TPoint& offset, TRect& clip) {
  TWnd* w = Find(wnd);
  if (!w || w->MessageOnly) return false;
  TWnd* root = Root(w);
  top = root->Handle;
  // With the root's client area at (100, 100) on the screen, the child's at (130, 150) and a
  // surface origin of (4, 24), the offset is (34, 74).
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

// Lists the rectangles, in surface coordinates, that painting in the window must leave out: its
// visible children under WS_CLIPCHILDREN, and the visible siblings above it under WS_CLIPSIBLINGS.
// It complements the clip of PaintTarget, which is a single rectangle.
std::vector<TRect> ClipOutRects(HWND wnd) {
  std::vector<TRect> out;
  TWnd* w = Find(wnd);
  if (!w) return out;
  TWnd* root = Root(w);
  auto add = [&](TWnd* x) {
    TRect r = ScreenRect(x);
    // The screen position of the surface's origin; subtracting it turns screen coordinates into
    // surface coordinates.
    const TPoint o = ClientOrigin(root) - root->SurfaceOrigin();
    r.Offset(-o.X, -o.Y);
    out.push_back(r);
  };
  if (w->Style & WS_CLIPCHILDREN)
    for (HWND c : w->Children)
      if (TWnd* child = Find(c); child && child->Visible()) add(child);
  for (TWnd* x = w; x->IsChild(); x = Find(x->Parent)) {
    TWnd* p = Find(x->Parent);
    // Leaves out this level only. The walk goes on to the parents, since a sibling above a parent
    // covers this window too.
    if (!(x->Style & WS_CLIPSIBLINGS)) continue;
    for (HWND s : p->Children) {
      if (s == x->Handle) break;  // siblings above come first
      if (TWnd* sib = Find(s); sib && sib->Visible()) add(sib);
    }
  }
  return out;
}

// Sends nothing yet: it notes the area as pending, and PresentPainted hands it to the back-end
// later.
void PresentPixels(HWND top, const TRect& rect) {
  TWnd* w = Find(top);
  if (!w || !w->Pixels || !w->Visible()) return;
  TWindowBackend* b = BackendIfAny();
  if (!b || !b->WantsPixels()) return;
  TRect r;
  if (!rtl::IntersectRect(r, rect, w->SurfaceBounds())) return;
  // An empty pending area means the window is not in the list, so each window is queued once. The
  // time is taken when the list gets its first entry.
  if (w->Unpresented.IsEmpty()) {
    w->Unpresented = r;
    if (K().Unpresented.empty()) K().UnpresentedSince = SystemMilliseconds();
    K().Unpresented.push_back(top);
  } else {
    // Further areas grow one bounding box: (0, 0, 10, 10) and (50, 50, 60, 60) become (0, 0, 60,
    // 60).
    rtl::UnionRect(w->Unpresented, w->Unpresented, r);
  }
}

// Sends the pending areas to the back-end, for one window, or for all queued ones when top is 0.
void PresentPainted(HWND top) {
  TKernel& k = K();
  TWindowBackend* b = BackendIfAny();
  bool any = false;
  auto present = [&](HWND h) {
    TWnd* w = Find(h);
    if (!w) return;
    const TRect pending = w->Unpresented;
    // Cleared before the back-end is called, so that painting during the call queues the window
    // anew. The area is also dropped when the window is hidden or has no pixels.
    w->Unpresented = TRect();
    if (!w->Pixels || !w->Visible() || !b) return;
    const TPixelBuffer& px = w->Pixels->Pixels;
    TRect r;
    // The buffer's size may differ from the surface the area was clipped to when it was queued, so
    // it is clipped again to the pixels that exist.
    if (px.Empty() || !rtl::IntersectRect(r, pending, px.Bounds())) return;
    b->Present(h, r, px.Row(0), px.Width());
    any = true;
  };
  if (top) {
    // std::erase returns how many entries it removed, so a window that was not queued is not
    // presented.
    if (std::erase(k.Unpresented, top)) present(top);
  } else {
    // Windows may paint again while one is presented: take the list first.
    const std::vector<HWND> all = std::move(k.Unpresented);
    // A moved-from vector is valid but not guaranteed to be empty.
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

// Gives read access to the window's buffer, which the window keeps owning; SetWindowBackend can
// free it. The stride counts 32-bit pixels, not bytes. Without pixels the result is null and both
// outputs are zero.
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
  // In client coordinates, where the client area starts at (0, 0), so the frame's left and top are
  // negative or zero for ordinary insets. Insets of 4, 27, 4 and 4 around a client area of 200 by
  // 100 give (-4, -27, 204, 104).
  return TRect(-w->Insets.Left, -w->Insets.Top, w->ClientWidth() + w->Insets.Right,
               w->ClientHeight() + w->Insets.Bottom);
}

}  // namespace vcl
