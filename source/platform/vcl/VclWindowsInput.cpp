// The window kernel's input, focus and capture: the key and mouse input a
// back-end feeds, the key state, the pointer's shape, focus, activation
// and mouse capture, and the events a display sends about its windows.
#include "platform/vcl/VclWindowsKernel.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "platform/classes/ClassesThread.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/graphics/GfxColors.h"
#include "platform/graphics/GfxDC.h"

namespace vcl {

using namespace kernel;

// =============================================================================
// Focus, activation, capture

HWND SetFocus(HWND wnd) {
  // Clears or moves the keyboard focus and returns the window that had it. A result of 0 can mean
  // that nothing had the focus, or that the window is message-only, disabled through some
  // ancestor, or could not be activated.
  CheckMain();
  TKernel& k = K();
  if (wnd == 0) {
    const HWND old = k.Focus;
    k.Focus = 0;
    // The focus is already 0 here, so a handler that calls GetFocus sees the new state.
    if (old && FindLive(old)) Call(old, WM_KILLFOCUS, 0, 0);
    return old;
  }
  TWnd* w = FindLive(wnd);
  if (!w || w->MessageOnly || !EnabledChain(w)) return 0;
  TWnd* top = Root(w);
  // A window inside an inactive top-level window gets the focus after that top-level window is
  // activated. Activation runs window procedures, which may destroy `wnd` or activate something
  // else, so both are checked again.
  if (top->Handle != k.Active) {
    Activate(top->Handle, false, WA_ACTIVE);
    if (!(w = FindLive(wnd)) || Root(w)->Handle != k.Active) return 0;
  }
  // Read after the activation, since its handlers may have moved the focus themselves.
  const HWND old = k.Focus;
  if (old == wnd) return old;
  k.Focus = wnd;
  // The WM_KILLFOCUS handler may set the focus elsewhere or destroy `wnd`; the next line then
  // leaves out WM_SETFOCUS.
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
// SetActiveWindow returns the previously active window, which is 0 when there was none, so a
// result of 0 is checked against the window that is active now.
bool SetForegroundWindow(HWND wnd) { return SetActiveWindow(wnd) != 0 || GetActiveWindow() == wnd; }

HWND GetLastActivePopup(HWND owner) {
  CheckMain();
  TWnd* o = Find(owner);
  if (!o) return 0;
  TWnd* p = FindLive(o->LastActivePopup);
  if (!p || p == o || !p->Visible()) return owner;
  // The recorded popup counts when its chain of owners still leads to `owner`. If A owns B and B
  // owns C, with C recorded for A, the walk goes from B to A and C is returned.
  for (TWnd* x = Find(p->Owner); x; x = Find(x->Owner))
    if (x == o) return p->Handle;
  return owner;
}

HWND SetCapture(HWND wnd) {
  CheckMain();
  TKernel& k = K();
  if (wnd && !FindLive(wnd)) return 0;
  // The new holder is stored before anyone is told, so the old holder's WM_CAPTURECHANGED handler
  // already sees it. Passing 0 drops the capture.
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
  // The down bit 0x80 becomes the sign bit and the toggle bit stays lowest: a state of 0x81 gives
  // 0x8001, a negative SmallInt.
  return SmallInt(((s & 0x80) ? 0x8000 : 0) | (s & 0x01));
}

SmallInt GetAsyncKeyState(Integer virtualKey) {
  if (virtualKey <= 0 || virtualKey > 255) return 0;
  // This state is changed by InputKey and InputMouse as input arrives, before the resulting
  // message is taken from the queue.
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
  // A disabled window is not asked for a shape; the pointer is an arrow over it.
  if (!EnabledChain(w)) {
    SetCursor(TCursorShape::Arrow);
    return;
  }
  const LRESULT hit = Call(target, WM_NCHITTEST, 0, MakeLParam(screen.X, screen.Y));
  // The hit test runs the window's own procedure, which may have destroyed it.
  if (!FindLive(target)) return;
  // The low word is the hit code and the high word the mouse message. The code is cut to 16 bits
  // so that a negative one does not spill over: -1 becomes 0xFFFF.
  Call(target, WM_SETCURSOR, WPARAM(target), MakeLParam(Integer(Word(SmallInt(hit))), Integer(mouseMsg)));
}

}  // namespace

void UpdateCursor() {
  CheckMain();
  TKernel& k = K();
  // While a window holds the mouse, the pointer keeps the shape it has.
  if (k.Capture) return;
  if (const HWND target = WindowFromPoint(k.CursorPos)) AskCursor(target, k.CursorPos, WM_MOUSEMOVE);
  else SetCursor(TCursorShape::Arrow);
}

Cardinal GetDoubleClickTime() { return 500; }

namespace {
std::atomic<Cardinal> gBeeps{0};
}

bool MessageBeep(Cardinal) {
  // Makes no sound: the call is counted, and MessageBeepCount reads the total.
  gBeeps.fetch_add(1);
  return true;
}

Cardinal MessageBeepCount() { return gBeeps.load(); }

namespace {

bool AsyncDown(Integer vk) { return (K().AsyncKeyState[vk].load() & 0x80) != 0; }

void SetAsync(Integer vk, bool down) {
  std::atomic<Byte>& s = K().AsyncKeyState[vk];
  // Changes the down bit and keeps the others. The load and the store are separate steps, which is
  // enough because InputKey and InputMouse both run on the main thread.
  s.store(down ? Byte(s.load() | 0x80) : Byte(s.load() & ~0x80));
}

WPARAM MouseKeyFlags() {
  // Built from the state after SetAsync has run, so a button's press message includes its own flag
  // and its release message does not.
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
  // Must be read before SetAsync below: it is what tells a repeated key from a first press.
  const bool wasDown = AsyncDown(vk);
  SetAsync(vk, key.Down);
  // The general key follows its left and right forms, because the tests for Shift, Ctrl and Alt
  // here and in MouseKeyFlags read the general one.
  if (vk == VK_LSHIFT || vk == VK_RSHIFT) SetAsync(VK_SHIFT, key.Down);
  if (vk == VK_LCONTROL || vk == VK_RCONTROL) SetAsync(VK_CONTROL, key.Down);
  if (vk == VK_LMENU || vk == VK_RMENU) SetAsync(VK_MENU, key.Down);
  // Keys go to the focus, or to the active window if nothing has the focus. The key state above is
  // kept up to date even when there is no target.
  HWND target = k.Focus ? k.Focus : k.Active;
  if (!target || !FindLive(target)) return;
  const bool alt = AsyncDown(VK_MENU);
  const bool ctrl = AsyncDown(VK_CONTROL);
  const bool isAlt = vk == VK_MENU || vk == VK_LMENU || vk == VK_RMENU;
  // When Alt itself is released, `alt` is already false, so `isAlt` is needed to make that a
  // WM_SYSKEYUP. With Ctrl held as well, keys other than F10 arrive as plain WM_KEYDOWN and
  // WM_KEYUP.
  const bool sys = (alt && !ctrl) || vk == VK_F10 || (isAlt && !ctrl);
  UINT msg = key.Down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  // A repeat count of 1 in the low word, and the scan code in bits 16 to 23.
  LPARAM l = 1 | (LPARAM(key.ScanCode & 0xFF) << 16);
  // Alt pressed and released with nothing between opens the menu bar.
  if (key.Down) k.AltAlone = isAlt && !ctrl && (!wasDown || k.AltAlone);
  else if (isAlt && k.AltAlone && msg == WM_SYSKEYUP) l |= kAltAloneBit;
  // Cleared after the release has been judged above. Alt down sets AltAlone and a repeat of Alt
  // keeps it, but F down clears it, so the release after Alt+F carries no kAltAloneBit.
  if (!key.Down && isAlt) k.AltAlone = false;
  if (key.Extended) l |= LPARAM(1) << 24;
  if (alt) l |= AltMask;
  // Bit 30 says the key was down before: set on a press if it is a repeat, and on every release.
  // Bit 31 marks the release.
  if (key.Down ? wasDown : true) l |= LPARAM(1) << 30;
  if (!key.Down) l |= LPARAM(1) << 31;
  TMsg m = MakeMsg(target, msg, WPARAM(vk), l);
  if (key.Down) m.Chars = key.Chars;
  PostTo(k.Input, std::move(m));
}

void InputMouse(const TMouseInput& mouse) {
  CheckMain();
  TKernel& k = K();
  k.CursorPos = mouse.ScreenPos;
  if (mouse.Action == TMouseAction::Wheel) {
    // The wheel follows the keyboard focus, not the window under the pointer, and its message
    // carries the screen point.
    const HWND target = k.Focus ? k.Focus : k.Active;
    if (!target || !FindLive(target)) return;
    // The turn goes into the high word as 16 bits: -120 becomes 0xFF88.
    const WPARAM w = (MouseKeyFlags() & 0xFFFF) | (WPARAM(Word(SmallInt(mouse.WheelDelta))) << 16);
    PostTo(k.Input, MakeMsg(target, WM_MOUSEWHEEL, w, MakeLParam(mouse.ScreenPos.X, mouse.ScreenPos.Y)));
    return;
  }
  // Taken before the button state changes; together with `anyDownAfter` it finds the first press
  // and the last release of a series.
  const bool anyDownBefore = AsyncDown(VK_LBUTTON) || AsyncDown(VK_RBUTTON) || AsyncDown(VK_MBUTTON);
  if (mouse.Action == TMouseAction::Down) SetAsync(ButtonKey(mouse.Button), true);
  if (mouse.Action == TMouseAction::Up) SetAsync(ButtonKey(mouse.Button), false);
  const bool anyDownAfter = AsyncDown(VK_LBUTTON) || AsyncDown(VK_RBUTTON) || AsyncDown(VK_MBUTTON);
  if (k.PressWindow && !FindLive(k.PressWindow)) k.PressWindow = 0;
  // The capture comes first, then the window that took the first press while a button is still
  // held, then the window under the pointer.
  HWND target = k.Capture ? k.Capture : (anyDownBefore && k.PressWindow) ? k.PressWindow
                                                                          : WindowFromPoint(mouse.ScreenPos);
  // Forgotten after the target is chosen, so the last release still goes to the window that was
  // pressed. With left and right both down, releasing one keeps PressWindow.
  if (!anyDownAfter) k.PressWindow = 0;
  else if (!anyDownBefore && mouse.Action == TMouseAction::Down) k.PressWindow = target;
  if (k.Track.Wnd && ContinueScrollTrack(mouse)) return;
  // The pointer's shape, unless a window holds the mouse.
  if (target && !k.Capture && !(anyDownBefore && k.PressWindow == target) && mouse.Action != TMouseAction::Up) {
    static constexpr UINT kCursorDown[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    AskCursor(target, mouse.ScreenPos, mouse.Action == TMouseAction::Down ? kCursorDown[mouse.Button] : WM_MOUSEMOVE);
  }
  // Looked up here because the scroll tracking and AskCursor above may run window procedures that
  // destroy the target.
  TWnd* w = target ? FindLive(target) : nullptr;
  if (!w || !EnabledChain(w)) return;
  TPoint client = mouse.ScreenPos;
  ScreenToClient(target, client);
  const LPARAM l = MakeLParam(client.X, client.Y);
  // On a menu bar: non-client messages with the screen point.
  if (!k.Capture && IsTopLevel(w) && w->SurfaceTop() > 0 && client.Y < 0 && client.Y >= -w->SurfaceTop() &&
      client.X >= 0 && client.X < w->ClientWidth()) {
    // The bar lies above the client area: with a SurfaceTop of 20 it covers client Y from -20 to
    // -1. The tables are indexed by the button, so their order must match TMouseButton.
    static constexpr UINT kNcDown[] = {WM_NCLBUTTONDOWN, WM_NCRBUTTONDOWN, WM_NCMBUTTONDOWN};
    static constexpr UINT kNcUp[] = {WM_NCLBUTTONUP, WM_NCRBUTTONUP, WM_NCMBUTTONUP};
    const LPARAM screen = MakeLParam(mouse.ScreenPos.X, mouse.ScreenPos.Y);
    switch (mouse.Action) {
      case TMouseAction::Move: PostTo(k.Input, MakeMsg(target, WM_NCMOUSEMOVE, HTMENU, screen)); return;
      case TMouseAction::Up: PostTo(k.Input, MakeMsg(target, kNcUp[mouse.Button], HTMENU, screen)); return;
      case TMouseAction::Down:
        if (target != k.Active) {
          // The window decides whether the press activates it and whether the press is then
          // swallowed. With MA_NOACTIVATE the press is still posted.
          const LRESULT r = Call(target, WM_MOUSEACTIVATE, WPARAM(target), MakeLParam(HTMENU, Integer(kNcDown[mouse.Button])));
          if ((r == MA_ACTIVATE || r == MA_ACTIVATEANDEAT) && FindLive(target)) Activate(target, true, WA_CLICKACTIVE);
          if (r == MA_ACTIVATEANDEAT || r == MA_NOACTIVATEANDEAT || !FindLive(target)) return;
        }
        // A press on the menu bar breaks a series of clicks, so the next press in the client area
        // cannot complete a double click.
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
        // The pressed window is asked, but its top-level window is the one activated.
        const LRESULT r = Call(target, WM_MOUSEACTIVATE, WPARAM(top->Handle),
                               MakeLParam(HTCLIENT, Integer(kDown[mouse.Button])));
        if ((r == MA_ACTIVATE || r == MA_ACTIVATEANDEAT) && FindLive(top->Handle))
          Activate(top->Handle, true, WA_CLICKACTIVE);
        if (r == MA_ACTIVATEANDEAT || r == MA_NOACTIVATEANDEAT) return;
        // The calls above may have destroyed the target, and `w` is used again below.
        if (!(w = FindLive(target))) return;
      }
      // A left press that starts scroll tracking is used up here and posts no button message.
      if (mouse.Button == mbLeft && StartScrollTrack(w, client)) return;
      const UInt64 now = Now();
      // Worked example for the wrap: presses at 0xFFFFFF00 and 0x00000064 differ by 0x164, which
      // is 356 ms and within the limit of 500. If either press has no display time, the kernel's
      // own clock is used.
      const TClickMemory& last = k.LastClick;
      // Two presses the display timed are as far apart as the display saw
      // them, however late the program takes them (its time wraps at 2^32
      // milliseconds: the difference modulo 2^32 is the time between them).
      const bool soon = last.HasEventTime && mouse.HasEventTime
                            ? Cardinal(mouse.EventTime - last.EventTime) <= GetDoubleClickTime()
                            : now - last.Time <= GetDoubleClickTime();
      // Both presses must hit the same window with the same button, close in time and place, and
      // the class must ask for double clicks. A metric of 4 allows 2 pixels either way.
      const bool dbl = last.Valid && last.Wnd == target && last.Button == mouse.Button && soon &&
                       std::abs(mouse.ScreenPos.X - last.Pos.X) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
                       std::abs(mouse.ScreenPos.Y - last.Pos.Y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2 &&
                       (w->ClassStyle & CS_DBLCLKS);
      if (dbl) {
        // The memory is used up, so three quick presses give down, double, down.
        k.LastClick.Valid = false;
        PostTo(k.Input, MakeMsg(target, kDouble[mouse.Button], MouseKeyFlags(), l));
      } else {
        k.LastClick = {true, target, mouse.Button, now, mouse.ScreenPos, mouse.HasEventTime, mouse.EventTime};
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
    // Passing true for `fromInput` keeps Activate from sending the activation back to the display
    // it came from.
    if (k.Active != top) Activate(top, true, WA_ACTIVE);
  } else if (k.Active == top) {
    // Done just for the window that is still active: if the display reports the gain of B before
    // the loss of A, the late loss changes nothing.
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
    // The popup is activated with `fromInput` false, so the back-end is told about it.
    if (popup != top && FindLive(popup) && Find(popup)->Enabled()) Activate(popup, false, WA_ACTIVE);
    return;
  }
  // Posted rather than called, so the program meets the request in its own message loop.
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
  // The same handle gets a new display window. The back-end calls may lead to changes, so the
  // record is looked up again after each; a hidden window is not shown.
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
  // Adds the part of the frame that the surface does not show. With a top inset of 50, of which
  // the surface shows 20, a reported top of 100 gives a window top of 70.
  const TRect r(clientRect.Left - (w->Insets.Left - f.Left), clientRect.Top - (w->Insets.Top - f.Top),
                clientRect.Right + (w->Insets.Right - f.Right), clientRect.Bottom + (w->Insets.Bottom - f.Bottom));
  // A report that matches the known rectangle sends no messages.
  if (r == w->Rect) return;
  const bool sized = r.Size() != w->Rect.Size();
  TWindowPos pos{top, 0, r.Left, r.Top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE};
  if (!sized) pos.flags |= SWP_NOSIZE;
  if (r.TopLeft() == w->Rect.TopLeft()) pos.flags |= SWP_NOMOVE;
  w->Rect = r;
  if (w->ShowState == SW_SHOWNORMAL) {
    if (sized) {
      // Saved before NormalRect is overwritten below; InputMaximized may need the older place.
      w->NormalBeforeSizing = w->NormalRect;
      w->SizedByDisplayAt = SystemMilliseconds();
    }
    w->NormalRect = r;
  }
  if (sized) {
    // Sends WM_NCCALCSIZE, whose handler may destroy the window. The insets must be new before the
    // client area is invalidated.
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
  // The exposed rectangle is in surface coordinates, so the client area is moved there for
  // comparison.
  client.Offset(origin.X, origin.Y);
  TRect inside;
  rtl::IntersectRect(inside, r, client);
  // Some of the lost part lies outside the client area, so the frame must be painted too.
  // Invalidate marks the frame itself only when it is given no rectangle.
  if (inside != r && w->SurfaceFrame() != TRect()) {
    w->NcDirty = true;
    SetNeedsPaint(w, true);
  }
  r.Offset(-origin.X, -origin.Y);
  Invalidate(w, &r, true, true);
}

void InputMaximized(HWND top, bool maximized) {
  CheckMain();
  TWnd* w = FindLive(top);
  if (!w || !IsTopLevel(w)) return;
  const Integer state = maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
  if (w->ShowState == state) return;
  if (maximized && w->ShowState == SW_SHOWNORMAL) {
    // A display that maximises a window may give it the new size just
    // before it says so: the place the window had before that size is the
    // one it is restored to.
    constexpr UInt64 kJustSizedMs = 1000;
    // A size given 300 ms ago counts as part of maximising, so the place before it is restored
    // later. With 0, or after a second or more, the current rectangle is taken.
    const bool justSized = w->SizedByDisplayAt != 0 && SystemMilliseconds() - w->SizedByDisplayAt < kJustSizedMs;
    w->NormalRect = justSized ? w->NormalBeforeSizing : w->Rect;
  }
  // Cleared so that a later maximise does not take this old size change for its own.
  w->SizedByDisplayAt = 0;
  w->ShowState = state;
  w->Style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
  if (maximized) w->Style |= WS_MAXIMIZE;
  Call(top, WM_SIZE, maximized ? SIZE_MAXIMIZED : SIZE_RESTORED, MakeLParam(w->ClientWidth(), w->ClientHeight()));
}

void InputMinimized(HWND top, bool minimized) {
  CheckMain();
  TWnd* w = FindLive(top);
  if (!w || !IsTopLevel(w)) return;
  const Integer state = minimized ? SW_SHOWMINIMIZED : SW_SHOWNORMAL;
  if (w->ShowState == state) return;
  // Saved from the normal state only: a maximised window that is minimised keeps the place it had
  // before it was maximised.
  if (w->ShowState == SW_SHOWNORMAL) w->NormalRect = w->Rect;
  w->ShowState = state;
  w->Style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
  if (minimized) w->Style |= WS_MINIMIZE;
  Call(top, WM_SIZE, minimized ? SIZE_MINIMIZED : SIZE_RESTORED,
       minimized ? 0 : MakeLParam(w->ClientWidth(), w->ClientHeight()));
  // On return the whole window is painted again, unless the WM_SIZE handler destroyed it.
  if (!minimized)
    if ((w = FindLive(top))) Invalidate(w, nullptr, true, true);
}

}  // namespace vcl
