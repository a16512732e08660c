// The window kernel's windows: creation and destruction, the default
// window procedure, hierarchy and window data, geometry, showing and
// enabling, and painting. The kernel's records are in VclWindowsKernel.h
// (the threads' rules are there too); the queue, input, scroll bars and
// the back-end have units of their own (VclWindows*.cpp).
//
// Index of this file (each section opens with "// [SECTION]"):
//   Creation and destruction
//   The default window procedure
//   Hierarchy and data
//   Geometry
//   State
//   Painting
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
// [SECTION] Creation and destruction

HWND CreateWindowEx(const TWindowCreateInfo& info) {
  CheckMain();
  TKernel& k = K();
  WindowBackend();  // the screen is known before the first window
  // A window counts as a child when it has both WS_CHILD and a real parent window. With WS_CHILD
  // but no parent, or with HWND_MESSAGE, it is treated as a non-child, and the style bit is taken
  // off further down so that Style agrees.
  const bool child = (info.Style & WS_CHILD) != 0 && info.Parent != 0 && info.Parent != HWND_MESSAGE;
  TWnd* parent = nullptr;
  if (info.Parent && info.Parent != HWND_MESSAGE) {
    // Parent lookups use FindLive, so a window that is already being destroyed cannot gain new
    // children or owned windows; creation then returns 0 before any record exists.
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
  // The owner is the root of the given parent, not the parent itself: a dialog created with a
  // button as its parent is owned by the window at the top of that button's chain.
  w->Owner = (!child && parent) ? Root(parent)->Handle : 0;
  // WS_VISIBLE is held back until the end. The creation messages run on a hidden window, and
  // ShowWindow then makes the real transition with its message, invalidation and back-end call;
  // with the bit already set it would take the window for shown.
  w->Style = info.Style & ~WS_VISIBLE;
  if (!child) w->Style &= ~WS_CHILD;
  w->ExStyle = info.ExStyle;
  w->Id = info.Id;
  w->Text = info.WindowName;
  Integer x = info.X, y = info.Y, cx = info.Width, cy = info.Height;
  // Each coordinate defaults on its own. On a work area starting at (0, 0) and 1600 wide, a
  // top-level window gets x = 40 and a width of 1600 * 3 / 4 = 1200, while a child gets 0 for
  // either.
  if (x == CW_USEDEFAULT) x = child ? 0 : Screen().Monitors[0].WorkArea.Left + 40;
  if (y == CW_USEDEFAULT) y = child ? 0 : Screen().Monitors[0].WorkArea.Top + 40;
  if (cx == CW_USEDEFAULT) cx = child ? 0 : Screen().Monitors[0].WorkArea.Width() * 3 / 4;
  if (cy == CW_USEDEFAULT) cy = child ? 0 : Screen().Monitors[0].WorkArea.Height() * 3 / 4;
  w->Rect = rtl::Bounds(x, y, std::max(0, cx), std::max(0, cy));
  w->NormalRect = w->Rect;
  const HWND h = w->Handle;
  {
    // Other threads look handles up in this map through IsWindow under the same lock, so the
    // record goes in completely filled. The raw pointer w stays good after the move, because the
    // map owns the same heap object.
    std::lock_guard lock(k.TableLock);
    k.Windows.emplace(h, std::move(rec));
  }
  if (child) {
    // The front of a list is the top of the Z order: hit testing walks from the front, and
    // GW_HWNDFIRST returns it. A new window therefore starts above its siblings.
    parent->Children.insert(parent->Children.begin(), h);
  } else if (!w->MessageOnly) {
    k.TopLevels.insert(k.TopLevels.begin(), h);
    RaiseTopLevel(h);
  }
  // The structure lives on this stack frame and reaches the window procedure as a pointer in
  // LPARAM, so a handler must copy what it wants to keep beyond WM_NCCREATE and WM_CREATE.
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
    // A result of 0 from WM_NCCREATE or -1 from WM_CREATE refuses the window. A handler may also
    // destroy it, so liveness is tested after each call. The frame and the back-end's window are
    // set up between the two messages, so WM_CREATE can already rely on the client size.
    if (Call(h, WM_NCCREATE, 0, LPARAM(&cs)) != 0 && FindLive(h)) {
      RecalcFrame(Find(h));
      if (FindLive(h)) {
        if (IsTopLevel(Find(h)))
          if (TWindowBackend* b = BackendIfAny()) b->WindowCreated(h);
        created = Call(h, WM_CREATE, 0, LPARAM(&cs)) != -1 && FindLive(h);
      }
    }
  } catch (...) {
    // When a handler throws, the record is dropped without WM_DESTROY or WM_NCDESTROY, and the
    // exception goes on to the caller. A refused creation, by contrast, goes through DestroyWindow
    // and does send them.
    if (Find(h)) DestroyRecord(h);
    throw;
  }
  if (!created) {
    if (Find(h)) DestroyWindow(h);
    return 0;
  }
  TWnd* now = Find(h);
  // The first size and position are reported directly, since no SetWindowPos has run yet to do it.
  // WM_MOVE carries the client area's corner: a Rect.Left of 10 with a left inset of 2 is reported
  // as 12.
  Call(h, WM_SIZE, SIZE_RESTORED, MakeLParam(now->ClientWidth(), now->ClientHeight()));
  if (!(now = FindLive(h))) return 0;
  Call(h, WM_MOVE, 0, MakeLParam(now->Rect.Left + now->Insets.Left, now->Rect.Top + now->Insets.Top));
  if (!FindLive(h)) return 0;
  // A child is shown without activation, a top-level window with it. Showing runs handlers too, so
  // the handle is returned only if the window survived.
  if (info.Style & WS_VISIBLE) ShowWindow(h, child ? SW_SHOWNA : SW_SHOW);
  return FindLive(h) ? h : 0;
}

namespace kernel {

// Takes the window and its descendants out of the kernel's tables and clears the state that names
// the handle, without sending window messages; SendDestroy has to run first where those are due.
// The loop walks a copy of Children because each child erases itself from its parent's list.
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
  // The record is declared outside the locked block so that it is freed when the function returns.
  // Whatever the window procedure object holds is thus released after TableLock has been let go,
  // and w stays readable until then.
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

// WM_DESTROY goes from the parent down and WM_NCDESTROY from the children up. For A with child B
// the order is A destroy, B destroy, B ncdestroy, A ncdestroy. Lookups use Find, not FindLive,
// because the whole tree is already marked as Destroying.
void SendDestroy(HWND wnd) {
  if (!Find(wnd)) return;
  Call(wnd, WM_DESTROY, 0, 0);
  if (TWnd* w = Find(wnd))
    for (HWND c : std::vector<HWND>(w->Children)) SendDestroy(c);
  if (Find(wnd)) Call(wnd, WM_NCDESTROY, 0, 0);
}

}  // namespace kernel

bool DestroyWindow(HWND wnd) {
  CheckMain();
  TKernel& k = K();
  // FindLive also stops recursion: a handler that calls DestroyWindow again on a window being
  // destroyed gets false instead of a second round of messages.
  TWnd* w = FindLive(wnd);
  if (!w || wnd == kDesktop) return false;
  // Owned windows first.
  if (IsTopLevel(w)) {
    // The handles are collected before any is destroyed, since each destruction changes the lists
    // walked here. Message-only windows are not in TopLevels, so those with an owner are looked up
    // in the full table.
    std::vector<HWND> owned;
    for (HWND h : k.TopLevels)
      if (TWnd* o = Find(h); o && o->Owner == wnd) owned.push_back(h);
    for (const auto& [h, rec] : k.Windows)
      if (rec->MessageOnly && rec->Owner == wnd) owned.push_back(h);
    for (HWND h : owned) DestroyWindow(h);
    // Handlers of the owned windows may have destroyed this one as well. The caller's wish is then
    // fulfilled, so the answer is true.
    if (!(w = FindLive(wnd))) return true;
  }
  // Remembered before hiding, because hiding an active window already passes the activation on and
  // k.Active would no longer tell.
  const bool wasActive = k.Active == wnd;
  if (w->Visible()) {
    // Hiding comes before the Destroying mark because SetWindowPos works on live windows only. It
    // redraws what lay beneath, tells the back-end and releases a capture held inside the window.
    SetWindowPos(wnd, 0, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    if (!(w = FindLive(wnd))) return true;
  }
  w->Destroying = true;
  // The whole subtree is marked before any destroy message goes out, so a handler of one window
  // finds its relatives no longer live and cannot show, move or reparent them halfway through.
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
  // Messages first, record second: during WM_DESTROY and WM_NCDESTROY handlers can still read the
  // window's text, style and children through the getters, which use Find.
  SendDestroy(wnd);
  DestroyRecord(wnd);
  return true;
}

bool IsWindow(HWND wnd) {
  if (wnd == 0) return false;
  TKernel& k = K();
  // The main thread uses the kernel's own lookup. Another thread reads the map under the lock and
  // tests Destroying itself; its answer may be out of date as soon as the lock is released.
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
  // The old procedure is handed back so that the new one can pass messages on to it through
  // CallWindowProc. An empty one is valid there and leads to DefWindowProc.
  TWindowProc old = std::move(w->Proc);
  w->Proc = std::move(proc);
  return old;
}

LRESULT CallWindowProc(const TWindowProc& proc, HWND wnd, UINT msg, WPARAM w, LPARAM l) {
  if (!proc) return DefWindowProc(wnd, msg, w, l);
  return proc(wnd, msg, w, l);
}

// =============================================================================
// [SECTION] The default window procedure

LRESULT DefWindowProc(HWND wnd, UINT msg, WPARAM w, LPARAM l) {
  CheckMain();
  // Find rather than FindLive, so that messages sent while the window is being destroyed still get
  // their default handling.
  TWnd* rec = Find(wnd);
  if (!rec) return 0;
  switch (msg) {
    case WM_NCCREATE:
      return 1;
    // Shrinks the window rectangle in place to the client rectangle. With insets of 4 on each side
    // and a menu bar of 20, (0, 0, 100, 50) becomes (4, 24, 96, 46). The max calls keep a window
    // smaller than its frame at an empty client area: a width of 6 gives left 4 and right 4, not
    // 2.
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
      // The tests run from the inside out: client area, menu band directly above it, scroll bars,
      // their corner, caption. What is left inside the window is border, so a new area must be
      // tested before the final return.
      const TPoint o = ClientOrigin(rec);
      if (rtl::Bounds(o.X, o.Y, rec->ClientWidth(), rec->ClientHeight()).Contains(p)) return HTCLIENT;
      const Integer band = rec->SurfaceTop();
      if (band > 0 && rtl::Bounds(o.X, o.Y - band, rec->ClientWidth(), band).Contains(p)) return HTMENU;
      // The window's own bars, and the corner between two of them.
      TRect vert, horz;
      const bool hasVert = OwnBarRect(rec, SB_VERT, vert), hasHorz = OwnBarRect(rec, SB_HORZ, horz);
      // The bars' rectangles are relative to the client origin, so the point is converted from
      // screen coordinates first. The corner takes its columns from the vertical bar and its rows
      // from the horizontal one: (200, 0, 216, 100) and (0, 100, 200, 116) give (200, 100, 216,
      // 116).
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
      // The message climbs the parents with w unchanged, so it still names the window under the
      // pointer when a default procedure further up chooses the cursor. Using rec here would show
      // the ancestor's cursor instead.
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
      // The count in w includes the terminator. With w = 5 the text "Window" yields "Wind", a zero
      // at index 4 and the result 4. A count of 0 has been turned away above, as subtracting 1
      // would wrap around.
      const size_t n = std::min<size_t>(rec->Text.size(), size_t(w) - 1);
      std::copy_n(rec->Text.data(), n, buffer);
      buffer[n] = 0;
      return LRESULT(n);
    }
    case WM_GETTEXTLENGTH:
      return LRESULT(rec->Text.size());
    // WM_MOVE and WM_SIZE come from here, so a window procedure that keeps this message to itself
    // receives neither after a SetWindowPos. The flags are those SetWindowPos corrected, so an
    // unchanged position or size sends nothing.
    case WM_WINDOWPOSCHANGED: {
      const auto* pos = reinterpret_cast<const TWindowPos*>(l);
      if (!pos) return 0;
      if (!(pos->flags & SWP_NOMOVE))
        Call(wnd, WM_MOVE, 0, MakeLParam(rec->Rect.Left + rec->Insets.Left, rec->Rect.Top + rec->Insets.Top));
      // The WM_MOVE handler may have destroyed the window, so the record is looked up again before
      // its size is read.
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
        // Focus that is already on the window or on one of its descendants stays where it is;
        // otherwise activating a form would take the focus away from its current control.
        const HWND focus = K().Focus;
        if (focus != wnd && !IsChild(wnd, focus)) SetFocus(wnd);
      }
      return 0;
    case WM_MOUSEACTIVATE:
      // The parent is asked first and any nonzero answer of its wins. A child gets to the line
      // below only when its parent answered 0.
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
      // The low four bits of a system command are not part of the command, so 0xF061 is read as
      // 0xF060. Commands not listed, SC_KEYMENU among them, do nothing here.
      switch (w & 0xFFF0) {
        case SC_CLOSE: Call(wnd, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindow(wnd, SW_MINIMIZE); break;
        case SC_MAXIMIZE: ShowWindow(wnd, SW_MAXIMIZE); break;
        case SC_RESTORE: ShowWindow(wnd, SW_RESTORE); break;
        default: break;
      }
      return 0;
    // Even with nothing to draw the pair is needed: BeginPaint sends the frame and background
    // messages and clears the update area. Without it NeedsPaint would stay set and the paint
    // request would remain open.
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
      // Sets the flag and nothing more. Turning drawing on again does not repaint by itself, so
      // the caller has to invalidate what changed in the meantime.
      rec->Redraw = w != 0;
      return 0;
    case WM_CANCELMODE:
      if (K().Capture == wnd) ReleaseCapture();
      return 0;
    case WM_RBUTTONUP: {
      TPoint p(XFromLParam(l), YFromLParam(l));
      // WM_CONTEXTMENU carries screen coordinates, while the button message has client ones. Its w
      // names the clicked window and keeps doing so when the message climbs to the parents below.
      ClientToScreen(wnd, p);
      Call(wnd, WM_CONTEXTMENU, WPARAM(wnd), MakeLParam(p.X, p.Y));
      return 0;
    }
    case WM_CONTEXTMENU:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
    case WM_HELP:
      // Messages nobody handled climb to the parent with their parameters unchanged, until a
      // procedure handles them or a non-child window ends the climb with 0.
      if (rec->IsChild()) return Call(rec->Parent, msg, w, l);
      return 0;
    case WM_GETMINMAXINFO:
    default:
      return 0;
  }
}

// =============================================================================
// [SECTION] Hierarchy and data

HWND GetParent(HWND wnd) {
  CheckMain();
  TWnd* w = Find(wnd);
  if (!w) return 0;
  if (w->IsChild()) return w->Parent;
  // A non-child window reports its owner only with WS_POPUP. An owned window without that style
  // gives 0 here, though GetWindow with GW_OWNER still returns its owner.
  return (w->Style & WS_POPUP) ? w->Owner : 0;
}

HWND SetParent(HWND child, HWND newParent) {
  CheckMain();
  TKernel& k = K();
  TWnd* w = FindLive(child);
  TWnd* p = newParent ? FindLive(newParent) : nullptr;
  // A window may not go under itself or one of its descendants. That would close the parent chain
  // into a ring, and walks along it, such as the one in IsChild, would never end.
  if (!w || (newParent && !p) || child == newParent || (p && IsChild(child, newParent))) return 0;
  // A non-child reports the desktop as its old parent, which keeps 0 free to mean failure.
  const HWND old = w->IsChild() ? w->Parent : GetDesktopWindow();
  const bool wasTop = IsTopLevel(w);
  // The area must be invalidated while the window is still in its old place in the hierarchy, as
  // the windows beneath it there have to repaint it.
  if (w->Visible()) InvalidateUncovered(w, w->Rect);
  if (TWnd* op = Find(w->Parent)) std::erase(op->Children, child);
  std::erase(k.TopLevels, child);
  if (p) {
    // Rect keeps its numbers, but from now on they are read relative to the new parent's client
    // area. A caller that wants the window to stay in place on the screen has to move it. The
    // WS_CHILD bit in Style is not changed either.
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
    // The back-end keeps windows for top-level ones. A former child needs one created, and shown
    // if it is visible already, because no later ShowWindow would see a transition.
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
  // Message-only windows are in no sibling list, so they have no neighbours to return.
  if (w->MessageOnly) return 0;
  const std::vector<HWND>& list = SiblingList(w);
  auto it = std::find(list.begin(), list.end(), wnd);
  if (it == list.end()) return 0;
  switch (relation) {
    case GW_HWNDFIRST: return list.front();
    case GW_HWNDLAST: return list.back();
    // Next means one step down in the Z order and previous one step up; past either end the answer
    // is 0.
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
      // Goes on from the root along the owners. For a button in a dialog owned by the main window,
      // GA_ROOT gives the dialog and GA_ROOTOWNER the main window.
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
  // The walk starts at the parent, so a window is not its own child. Callers that mean "this
  // window or anything inside it" compare the handles as well.
  TWnd* w = Find(wnd);
  for (TWnd* p = w ? Find(w->Parent) : nullptr; p; p = Find(p->Parent))
    if (p->Handle == parent) return true;
  return false;
}

std::vector<HWND> GetChildWindows(HWND parent) {
  CheckMain();
  TWnd* w = Find(parent);
  // Returned as a copy, so a caller may destroy or reorder windows while going through it.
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
      // The handler gets a pointer to the pair and may change New; what is stored afterwards is
      // read back from it, not from value. The old style is returned even if the handler destroyed
      // the window.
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
      // As at creation, the owner is the root of the window given. A dead handle, 0 or the window
      // itself leaves it without an owner.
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
  // Length and text are both asked for by message, so a window that keeps its text elsewhere can
  // answer for itself. For length 5 the buffer has 6 characters, and the clamp then drops the
  // terminator and any count outside 0 to 5.
  const Integer n = GetWindowTextLength(wnd);
  if (n <= 0) return String();
  String buffer(size_t(n) + 1, u'\0');
  const LRESULT got = SendMessage(wnd, WM_GETTEXT, WPARAM(buffer.size()), LPARAM(buffer.data()));
  buffer.resize(size_t(std::clamp<LRESULT>(got, 0, n)));
  return buffer;
}

bool SetWindowText(HWND wnd, StringView text) {
  // A view need not end in a zero, but WM_SETTEXT passes a bare pointer that is read up to one.
  // Text after an embedded zero is therefore lost.
  const String copy(text);
  return SendMessage(wnd, WM_SETTEXT, 0, LPARAM(copy.c_str())) != 0;
}

void AppendDefWindowText(HWND wnd, StringView piece) {
  CheckMain();
  TWnd* rec = Find(wnd);
  if (!rec) return;
  // Writes straight into the record, so the window procedure sees no WM_SETTEXT and the existing
  // text is not sent through again for each piece.
  rec->Text.append(piece);
  if (IsTopLevel(rec))
    if (TWindowBackend* b = BackendIfAny()) b->WindowTextChanged(wnd);
}

// =============================================================================
// [SECTION] Geometry

bool GetWindowRect(HWND wnd, TRect& rect) {
  CheckMain();
  TWnd* w = Find(wnd);
  if (!w) return false;
  if (wnd == kDesktop) {
    // The desktop covers all monitors, so its corner may be negative when a monitor lies left of
    // or above the primary one.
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
  // The offset is the origin of from less that of to. With origins (100, 50) and (30, 20) the
  // point (5, 5) becomes (75, 35). The desktop or a handle that is not found adds nothing, which
  // means screen coordinates on that side.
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
  // Fields the caller left out are filled with the current values, so a WM_WINDOWPOSCHANGING
  // handler sees real numbers and the new rectangle can be built from pos without asking the
  // flags.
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
  // From here on pos counts, not the parameters, as the handler may have changed it; this includes
  // the flags. A negative size is raised to 0.
  const TRect oldRect = w->Rect;
  const TRect newRect = rtl::Bounds(pos.x, pos.y, std::max(0, pos.cx), std::max(0, pos.cy));
  const bool moved = newRect.TopLeft() != oldRect.TopLeft();
  const bool sized = newRect.Size() != oldRect.Size();
  const bool wasVisible = w->Visible();
  const bool redraw = !(pos.flags & SWP_NOREDRAW);
  // A move or size that changes nothing is flagged as such, so the default handling of
  // WM_WINDOWPOSCHANGED sends no needless WM_MOVE or WM_SIZE.
  if (!(pos.flags & SWP_NOMOVE) && !moved) pos.flags |= SWP_NOMOVE;
  if (!(pos.flags & SWP_NOSIZE) && !sized) pos.flags |= SWP_NOSIZE;
  if ((moved || sized) && wasVisible && redraw) InvalidateUncovered(w, oldRect);
  w->Rect = newRect;
  // Followed only in the normal state. ShowWindow changes ShowState before it sets a maximized
  // rectangle, so that rectangle does not overwrite the one to restore. Swapping those two steps
  // would lose it.
  if (w->ShowState == SW_SHOWNORMAL) w->NormalRect = newRect;
  if (sized || (pos.flags & SWP_FRAMECHANGED)) {
    RecalcFrame(w);
    if (!(w = FindLive(wnd))) return false;
  }
  if ((moved || sized || (pos.flags & SWP_FRAMECHANGED)) && wasVisible && redraw) {
    InvalidateUnder(w, w->Rect);
    // The last argument takes the children along, which is needed when the size changed; after a
    // mere move only the window itself is invalidated here.
    Invalidate(w, nullptr, true, sized);
  }
  if (!(pos.flags & SWP_NOZORDER)) {
    // A window already in the place asked for (a form shown again while
    // it is on top) uncovers nothing and is not drawn anew.
    const std::vector<HWND> before = SiblingList(w);
    PlaceInZOrder(w, pos.hwndInsertAfter);
    if (!(w = FindLive(wnd))) return false;
    if (w->Visible() && redraw && SiblingList(w) != before) Invalidate(w, nullptr, true, true);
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
    // A hidden window must not go on receiving the mouse, so a capture held by it or by anything
    // inside it is released.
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
  // Sent last, when geometry, Z order, visibility and activation are settled, so handlers that
  // query the window see its final state.
  Call(wnd, WM_WINDOWPOSCHANGED, 0, LPARAM(&pos));
  return true;
}

namespace {

// Workspace coordinates of top-level windows: screen coordinates less the
// offset of the work area within its monitor.
TPoint WorkspaceOffset(const TRect& screenRect) {
  // With a monitor at (0, 0) and a bar of 40 along its top, the work area starts at (0, 40) and so
  // does the offset: screen y 140 is workspace y 100. If the monitor cannot be queried, the offset
  // is zero.
  const HMONITOR m = MonitorFromRect(screenRect, MONITOR_DEFAULTTONEAREST);
  TMonitorInfo info;
  if (!GetMonitorInfo(m, info)) return {};
  return info.rcWork.TopLeft() - info.rcMonitor.TopLeft();
}

// Tool windows give their placement in plain screen coordinates, as child windows keep their
// parent's.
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
  // A minimized or maximized window is not moved now; it picks up the new NormalRect when it is
  // restored.
  if (w->ShowState == SW_SHOWNORMAL)
    SetWindowPos(wnd, 0, normal.Left, normal.Top, normal.Width(), normal.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  if (!FindLive(wnd)) return true;
  Integer cmd = placement.showCmd;
  if (cmd == SW_SHOWNORMAL && !Find(wnd)->Visible()) {
    if (Find(wnd)->ShowState != SW_SHOWNORMAL) {
      // The state is set before the move so that SetWindowPos records the rectangle as the normal
      // one. The window is looked up anew each time, as the calls in between may run handlers.
      Find(wnd)->ShowState = SW_SHOWNORMAL;
      SetWindowPos(wnd, 0, normal.Left, normal.Top, normal.Width(), normal.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return true;  // a hidden window stays hidden
  }
  ShowWindow(wnd, cmd);
  return true;
}

bool AdjustWindowRectEx(TRect& rect, Cardinal style, bool menu, Cardinal exStyle) {
  // The reverse of WM_NCCALCSIZE: with insets of 4 and a menu of 20, the client rectangle (0, 0,
  // 100, 50) grows to (-4, -24, 104, 54). The menu counts as one standard line, not as the height
  // of an actual window's bar.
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
  // The outer size does not change, so SetWindowPos marks the call SWP_NOSIZE and the default
  // handling sends no WM_SIZE. The client size is compared with this value afterwards and the
  // message sent by hand if it differs.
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
  // The bar belongs to the frame, so marking the frame dirty makes the next BeginPaint send
  // WM_NCPAINT. The update area is left alone and the client area need not be redrawn.
  w->NcDirty = true;
  SetNeedsPaint(w, true);
  return true;
}

TRect GetSurfaceRect(HWND wnd) {
  CheckMain();
  TWnd* w = Find(wnd);
  if (!w || !IsTopLevel(w)) return TRect();
  TRect r = w->SurfaceBounds();
  // The client origin less the surface's own origin is the offset from surface to screen
  // coordinates.
  const TPoint o = ClientOrigin(w) - w->SurfaceOrigin();
  r.Offset(o.X, o.Y);
  return r;
}

namespace {

HWND ChildAt(TWnd* w, TPoint clientPoint) {
  // Children are tried from the top and the first visible hit decides; siblings beneath it are not
  // considered. Each level converts the point to the child's client area: x = 30 in a child at 10
  // with an inset of 2 becomes 18. Disabled windows are hit like others.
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
    // A transparent top-level window is passed over together with its children, so the search goes
    // on with the window beneath.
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
  // Looks at direct children only, unlike WindowFromPoint. A point inside the client area but on
  // no child gives the parent, a point outside gives 0.
  for (HWND c : w->Children) {
    TWnd* child = Find(c);
    if (child && child->Visible() && child->Rect.Contains(clientPoint)) return c;
  }
  return parent;
}

// =============================================================================
// [SECTION] State

bool ShowWindow(HWND wnd, Integer command) {
  CheckMain();
  TWnd* w = FindLive(wnd);
  if (!w || wnd == kDesktop) return false;
  const bool wasVisible = w->Visible();
  const bool top = IsTopLevel(w);
  if (w->MessageOnly) return false;
  // Returns whether the state changed. It has to run before the window gets its new rectangle,
  // because it saves the current Rect as the one to restore when leaving the normal state.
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
  // WM_SHOWWINDOW goes out only when a hidden window appears. The lambda renews the captured w,
  // which is null afterwards if a handler destroyed the window, so callers must test it before
  // use.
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
      // The result is the earlier visibility, not success: hiding a visible window returns true,
      // showing a hidden one false.
      if (!wasVisible) return false;
      Call(wnd, WM_SHOWWINDOW, 0, 0);
      if (FindLive(wnd))
        SetWindowPos(wnd, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
      return wasVisible;
    case SW_SHOWMAXIMIZED: {
      // A window that is already maximized is not fitted to the work area again, just shown.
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
      // Minimizing leaves Rect as it is, so no size change is noticed and WM_SIZE has to be sent
      // by hand. An active window then hands the activation on.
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
        // The state returns to normal first, so the SetWindowPos that follows keeps NormalRect in
        // step and its WM_SIZE reports SIZE_RESTORED.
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
    // An unknown command shows the window without activating it.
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
  // No change, no WM_ENABLE. The result tells whether the window was disabled before, not whether
  // the call worked.
  if (wasDisabled == !enable) return wasDisabled;
  if (enable) {
    w->Style &= ~WS_DISABLED;
  } else {
    w->Style |= WS_DISABLED;
    // A disabled window may keep neither focus nor capture, whether it holds them itself or a
    // descendant does. Both go before WM_ENABLE is sent, so its handler already sees the new
    // state.
    if (k.Focus && (k.Focus == wnd || IsChild(wnd, k.Focus))) SetFocus(0);
    if (k.Capture && (k.Capture == wnd || IsChild(wnd, k.Capture))) ReleaseCapture();
    // A click after the window was disabled in between (say, the first
    // click opened a modal window that has gone again) is a click of its
    // own, not the second of a double click.
    if (k.LastClick.Valid && (k.LastClick.Wnd == wnd || IsChild(wnd, k.LastClick.Wnd))) k.LastClick.Valid = false;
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
  // Without SWP_NOACTIVATE this also activates the window if it is a visible top-level one.
  return SetWindowPos(wnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// =============================================================================
// [SECTION] Painting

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
  // The update area is a single rectangle, so a part cannot be cut out of it. With (0, 0, 100, 50)
  // pending, validating (0, 0, 50, 50) changes nothing; the rectangle given must cover all of it.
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
  // NeedsPaint may be set for the frame alone, as after DrawMenuBar. The update rectangle can then
  // be empty and the answer is false.
  return w->NeedsPaint && !w->Update.IsEmpty();
}

bool UpdateWindow(HWND wnd) {
  CheckMain();
  TWnd* w = FindLive(wnd);
  if (!w) return false;
  // WM_PAINT is a direct call here, not a queued message, so painting is done when this returns.
  // With Redraw off the request simply stays pending.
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
  // The parent paints before its children, and a copy is walked because paint handlers may create
  // or destroy windows.
  for (HWND c : std::vector<HWND>(w->Children)) UpdateNow(c, true);
}

void ValidateTree(TWnd* w, const TRect* rect, bool children) {
  ValidateRect(w->Handle, rect);
  if (!children) return;
  // Children are validated as a whole, since rect is in the parent's client coordinates and does
  // not apply to them.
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
    // For the desktop the rectangle is ignored and each top-level window is invalidated
    // completely, children included.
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
    // Cleared before the call, so a frame marked dirty again by the WM_NCPAINT handler is painted
    // next time instead of being forgotten.
    w->NcDirty = false;
    Call(wnd, WM_NCPAINT, 1, 0);
    if (!(w = Find(wnd))) return nullptr;
  }
  paint.rcPaint = w->Update;
  const bool erase = w->UpdateErase;
  // The update state is copied out and cleared before the background is erased and the caller
  // draws. An invalidation made during painting thus starts a new update area and is not wiped out
  // by this paint.
  w->Update = TRect();
  w->UpdateErase = false;
  SetNeedsPaint(w, false);
  paint.hdc = BeginWindowPaint(wnd, paint.rcPaint);
  paint.fErase = erase;
  // fErase tells the painter whether the background is still to be filled: it stays true when the
  // WM_ERASEBKGND handler returned 0, and is false when it erased or no erasing was asked for.
  if (erase && FindLive(wnd)) paint.fErase = Call(wnd, WM_ERASEBKGND, WPARAM(paint.hdc), 0) == 0;
  return paint.hdc;
}

bool EndPaint(HWND wnd, const TPaintStruct& paint) {
  CheckMain();
  // Needs the structure filled by the matching BeginPaint, whose device context and rectangle it
  // passes on to finish the paint.
  EndWindowPaint(wnd, paint.hdc, paint.rcPaint);
  return true;
}

}  // namespace vcl
