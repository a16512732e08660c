// The window kernel's scroll bars: a window's own bars (WS_HSCROLL,
// WS_VSCROLL), their state, layout and painting, and the tracking of a
// held part.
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

namespace kernel {

// --- scroll bars ---------------------------------------------------------------

// A window's own bar in its client coordinates (beside the client area).
bool OwnBarRect(const TWnd* w, Integer bar, TRect& rect) {
  const Integer cw = w->ClientWidth(), ch = w->ClientHeight();
  if (bar == SB_VERT && (w->Style & WS_VSCROLL)) {
    // The bar lies just outside the client area: with a client area of 200 by 100 and bars 17
    // wide, the vertical one spans x 200 to 217 and y 0 to 100. The corner between two bars
    // belongs to neither.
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
  // Works on a copy: dragging alone does not change the window's stored position, which moves only
  // when the program sets it.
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
  // The low word holds the request, the high word the low 16 bits of the position: 70000 arrives
  // as 4464. The full value comes from GetScrollInfo with SIF_TRACKPOS.
  const WPARAM w = WPARAM(Word(code)) | (WPARAM(Word(SmallInt(pos))) << 16);
  // Queued as input, so it keeps its order with other input and lets posted messages go first.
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
  // The hold may have ended, moved to another window or become a thumb drag since the timer was
  // set; the timer then stops itself.
  if (!w || k.Track.Wnd != wnd || k.Track.Code == SB_THUMBTRACK) {
    KillTimer(wnd, kScrollRepeatTimer);
    return;
  }
  TRect r;
  if (!OwnBarRect(w, k.Track.Bar, r)) return;
  TPoint client = k.CursorPos;
  ScreenToClient(wnd, client);
  const TScrollBarLayout layout = LayoutScrollBar(r, k.Track.Bar == SB_VERT, w->Scroll[k.Track.Bar]);
  // The layout is made afresh each time, so paging stops once the thumb has arrived under the
  // mouse: the hit is then the thumb and not the page part.
  if (ScrollBarHitTest(layout, client) == k.Track.Code) PostScroll(wnd, k.Track.Bar, k.Track.Code, 0);
  // The same id resets the running timer from the first delay of 400 ms to 50. It runs on while
  // the mouse is off the part, so the repeat resumes when the mouse comes back.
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
    // A bar that cannot scroll still swallows the press, so it is not taken for a click elsewhere
    // in the window.
    if (w->ScrollDisabled[bar] || !ScrollInfoScrolls(info)) return true;
    const TScrollBarLayout layout = LayoutScrollBar(r, bar == SB_VERT, info);
    const Integer code = ScrollBarHitTest(layout, client);
    if (code < 0) return true;
    TKernel& k = K();
    // A new hold makes the position remembered from the last release out of date.
    k.Released = {};
    k.Track.Wnd = w->Handle;
    k.Track.Bar = bar;
    k.Track.Code = code;
    k.Track.TrackPos = info.nPos;
    // How far into the thumb the mouse took hold, so that the thumb does not jump under it: a
    // thumb starting at 40 pressed at 46 gives 6. It is used only for thumb drags.
    k.Track.Grab = bar == SB_VERT ? client.Y - layout.Thumb.Top : client.X - layout.Thumb.Left;
    PostScroll(w->Handle, bar, code, code == SB_THUMBTRACK ? info.nPos : 0);
    // The first request is already posted above; the timer brings the repeats. A thumb drag is
    // driven by mouse moves and needs none.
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
    // The window went away during the hold: the track is dropped and the input is left to its
    // normal handling.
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
    // Taking off the grab distance turns the mouse position into the thumb's start within the
    // track. The layout is used only for its sizes, which do not depend on the stored position.
    const Integer pos = ScrollPosFromThumb(layout, info, start - k.Track.Grab);
    // Several pixels can stand for one position, so moves that change nothing send no message and
    // cause no repaint.
    if (pos != k.Track.TrackPos) {
      k.Track.TrackPos = pos;
      PostScroll(w->Handle, bar, SB_THUMBTRACK, pos);
      InvalidateFrame(w);
    }
    return true;
  }
  if (mouse.Action == TMouseAction::Up && mouse.Button == mbLeft) {
    const HWND wnd = w->Handle;
    if (k.Track.Code == SB_THUMBTRACK) {
      PostScroll(wnd, bar, SB_THUMBPOSITION, k.Track.TrackPos);
      // The messages posted here are handled only after the track is cleared below. The final
      // position is kept apart so that GetScrollInfo can still report it to their handler.
      k.Released.Wnd = wnd;
      k.Released.Bar = bar;
      k.Released.TrackPos = k.Track.TrackPos;
    } else {
      KillTimer(wnd, kScrollRepeatTimer);
    }
    // Ends every hold, and must be posted after SB_THUMBPOSITION: its handling is what makes
    // ScrollMessageHandled forget the released position.
    PostScroll(wnd, bar, SB_ENDSCROLL, 0);
    k.Track = {};
    InvalidateFrame(w);
  }
  // All other mouse input during the hold is swallowed too, so the window sees no moves or other
  // buttons until the left one is released.
  return true;
}

void ScrollMessageHandled(const TMsg& msg) {
  TKernel& k = K();
  // Only the SB_ENDSCROLL of the same window and bar clears the position. The SB_THUMBPOSITION
  // before it leaves it in place.
  if (!k.Released.Wnd || msg.hwnd != k.Released.Wnd || LoWord(msg.wParam) != SB_ENDSCROLL) return;
  if (msg.message == (k.Released.Bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL)) k.Released = {};
}

// Shows or hides a window's own bar; the client area follows.
void SetBarShown(HWND wnd, Integer bar, bool show) {
  TWnd* w = FindLive(wnd);
  const Cardinal bit = bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
  // Nothing to do when the bar is already as asked, which also spares the window a frame change on
  // each call from SetScrollInfo.
  if (!w || ((w->Style & bit) != 0) == show) return;
  const TSize before(w->ClientWidth(), w->ClientHeight());
  if (show) w->Style |= bit;
  else w->Style &= ~bit;
  SetWindowPos(wnd, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  // Changing the frame can run the window's own code, so the window is looked up again before it
  // is used. WM_SIZE is sent only if the client area really changed.
  if ((w = FindLive(wnd)) && TSize(w->ClientWidth(), w->ClientHeight()) != before)
    Call(wnd, WM_SIZE, SIZE_RESTORED, MakeLParam(w->ClientWidth(), w->ClientHeight()));
}

}  // namespace kernel

bool ScrollInfoScrolls(const TScrollInfo& info) {
  // A page that covers the whole range leaves nothing to scroll: for 0 to 99, a page of 100 does
  // not scroll and one of 99 does. A page of 0 counts as 1. The sum is done in 64 bits because the
  // ends may lie further apart than an Integer holds.
  return Int64(info.nMax) - info.nMin >= std::max<Int64>(Int64(info.nPage), 1);
}

Integer ApplyScrollInfo(TScrollInfo& state, const TScrollInfo& request) {
  if (request.fMask & SIF_RANGE) {
    const Int64 span = Int64(request.nMax) - request.nMin;
    // A reversed range, or one wider than an Integer can count, becomes 0 to 0, which does not
    // scroll.
    if (span < 0 || span > 0x7FFFFFFF) {
      state.nMin = state.nMax = 0;
    } else {
      state.nMin = request.nMin;
      state.nMax = request.nMax;
    }
  }
  if (request.fMask & SIF_PAGE) state.nPage = request.nPage;
  if (request.fMask & SIF_POS) state.nPos = request.nPos;
  // The limits below are applied whatever the mask holds, so a new range or page alone can also
  // move the position.
  const Int64 range = Int64(state.nMax) - state.nMin + 1;
  if (Int64(state.nPage) > range) state.nPage = UINT(range);
  // The last position still shows a full page: 0 to 99 with a page of 10 ends at 90, so a request
  // for 95 gives 90. The lower end wins if the page leaves no room.
  const Int64 maxPos = std::max<Int64>(Int64(state.nMax) - std::max<Int64>(Int64(state.nPage) - 1, 0), state.nMin);
  state.nPos = Integer(std::clamp<Int64>(state.nPos, state.nMin, maxPos));
  state.nTrackPos = state.nPos;
  return state.nPos;
}

Integer SetScrollInfo(HWND wnd, Integer bar, const TScrollInfo& info, bool redraw) {
  CheckMain();
  // A scroll bar control keeps its own state and is asked by message. The pointer stays valid
  // because SendMessage returns only once the message is handled.
  if (bar == SB_CTL) return Integer(SendMessage(wnd, SBM_SETSCROLLINFO, redraw ? 1 : 0, LPARAM(&info)));
  TWnd* w = FindLive(wnd);
  if (!w || (bar != SB_HORZ && bar != SB_VERT)) return 0;
  const TScrollInfo before = w->Scroll[bar];
  const bool disabledBefore = w->ScrollDisabled[bar];
  const Integer pos = ApplyScrollInfo(w->Scroll[bar], info);
  // Only a new range or page can show, hide or disable the bar; a new position alone leaves that
  // as it is.
  if (info.fMask & (SIF_RANGE | SIF_PAGE)) {
    const bool scrolls = ScrollInfoScrolls(w->Scroll[bar]);
    // With SIF_DISABLENOSCROLL a bar that has nothing to scroll stays visible but disabled,
    // instead of being hidden.
    const bool keep = !scrolls && (info.fMask & SIF_DISABLENOSCROLL);
    w->ScrollDisabled[bar] = keep;
    SetBarShown(wnd, bar, scrolls || keep);
    // Showing or hiding the bar may send WM_SIZE, whose handler can destroy the window, so the old
    // pointer must not be used after it.
    if (!(w = FindLive(wnd))) return pos;
  }
  // Only a bar that changed is drawn again: a window that sets what its
  // bar already shows (a position the bar clamps, asked for at every
  // paint) must not ask for another paint each time.
  const TScrollInfo& after = w->Scroll[bar];
  const bool changed = after.nMin != before.nMin || after.nMax != before.nMax || after.nPage != before.nPage ||
                       after.nPos != before.nPos || w->ScrollDisabled[bar] != disabledBefore;
  if (redraw && changed) InvalidateFrame(w);
  return pos;
}

bool GetScrollInfo(HWND wnd, Integer bar, TScrollInfo& info) {
  CheckMain();
  if (bar == SB_CTL) return SendMessage(wnd, SBM_GETSCROLLINFO, 0, LPARAM(&info)) != 0;
  TWnd* w = Find(wnd);
  if (!w || (bar != SB_HORZ && bar != SB_VERT)) return false;
  const TScrollInfo& s = w->Scroll[bar];
  // Only the fields named in the caller's mask are written; the others keep what they held.
  if (info.fMask & SIF_RANGE) {
    info.nMin = s.nMin;
    info.nMax = s.nMax;
  }
  if (info.fMask & SIF_PAGE) info.nPage = s.nPage;
  if (info.fMask & SIF_POS) info.nPos = s.nPos;
  if (info.fMask & SIF_TRACKPOS) {
    const TKernel& k = K();
    // The position of a thumb just released comes first, then that of one being dragged, and
    // otherwise the stored position.
    info.nTrackPos = k.Released.Wnd == wnd && k.Released.Bar == bar ? k.Released.TrackPos : ShownScrollInfo(w, bar).nPos;
  }
  return true;
}

Integer SetScrollPos(HWND wnd, Integer bar, Integer pos, bool redraw) {
  TScrollInfo old;
  old.fMask = SIF_POS;
  // The old position has to be read before the new one is set, as it is the result. A failure also
  // gives 0, so 0 alone does not tell the two apart.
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
  // Goes through SetScrollInfo, so the position and page are fitted to the new range and the bar
  // may appear or vanish.
  SetScrollInfo(wnd, bar, info, redraw);
  return true;
}

bool GetScrollRange(HWND wnd, Integer bar, Integer& min, Integer& max) {
  TScrollInfo info;
  info.fMask = SIF_RANGE;
  // On failure the caller's min and max stay untouched.
  if (!GetScrollInfo(wnd, bar, info)) return false;
  min = info.nMin;
  max = info.nMax;
  return true;
}

bool ShowScrollBar(HWND wnd, Integer bar, bool show) {
  CheckMain();
  if (!FindLive(wnd)) return false;
  if (bar == SB_VERT || bar == SB_BOTH) SetBarShown(wnd, SB_VERT, show);
  // For SB_BOTH the first change may run window code that destroys the window; SetBarShown looks
  // the handle up itself, so the second call then does nothing.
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
    // A bar that is absent or within a hidden window still counts as success: the state says it is
    // invisible and the rest stays at its defaults.
    info.rgstate[0] = STATE_SYSTEM_INVISIBLE;
    return true;
  }
  const TScrollInfo shown = ShownScrollInfo(w, bar);
  const TScrollBarLayout l = LayoutScrollBar(r, bar == SB_VERT, shown);
  const TPoint o = ClientOrigin(w);
  info.rcScrollBar = r;
  // The bar's rectangle is moved by the client origin, while the thumb's ends below are distances
  // from the bar's own start and need no shift.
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
  // Arrows are square until the bar gets too short, then each takes half: a bar 20 long and 17
  // thick gets two arrows of 10 and no track.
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
  // The thumb stays empty when nothing scrolls or it would not fit. Hit testing and drawing take
  // an empty thumb as a bar without one.
  if (!ScrollInfoScrolls(info) || trackLength < minThumb) return l;
  const Int64 range = Int64(info.nMax) - info.nMin + 1;
  // The thumb takes the page's share of the track: a page of 10 in 0 to 99 on a track of 200 gives
  // 20. Without a page it is as long as the bar is thick. The limits then keep it large enough to
  // grab and within the track.
  Int64 thumb = info.nPage ? Int64(trackLength) * Int64(info.nPage) / range : thick;
  thumb = std::clamp<Int64>(thumb, minThumb, trackLength);
  const Int64 span = Int64(info.nMax) - info.nMin - std::max<Int64>(Int64(info.nPage) - 1, 0);
  const Int64 pos = std::clamp<Int64>(Int64(info.nPos) - info.nMin, 0, span);
  // The free part of the track is shared out over the possible positions: with a thumb of 20 on
  // 200 and positions 0 to 90, position 45 starts at 180 * 45 / 90 = 90.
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
  // The arrows are tested before this, so they answer even when there is no thumb; the track
  // between them then gives -1.
  if (l.Thumb.IsEmpty()) return -1;
  if (l.Thumb.Contains(p)) return SB_THUMBTRACK;
  // What is left is the track on either side of the thumb. The vertical names serve horizontal
  // bars too, as the left and right requests have the same values.
  const bool before = l.Vertical ? p.Y < l.Thumb.Top : p.X < l.Thumb.Left;
  return before ? SB_PAGEUP : SB_PAGEDOWN;
}

Integer ScrollPosFromThumb(const TScrollBarLayout& l, const TScrollInfo& info, Integer thumbStart) {
  const Integer free = l.Vertical ? l.Track.Height() - l.Thumb.Height() : l.Track.Width() - l.Thumb.Width();
  const Int64 span = Int64(info.nMax) - info.nMin - std::max<Int64>(Int64(info.nPage) - 1, 0);
  // With no room to move the thumb the only position is the minimum, and the division below is
  // kept from a zero divisor.
  if (free <= 0 || span <= 0) return info.nMin;
  const Int64 at = std::clamp<Int64>(thumbStart, 0, free);
  // The reverse of the thumb placement in LayoutScrollBar, rounded to the nearest: with 180 free
  // pixels and a span of 90, a start of 90 gives 45 and one of 91 gives (8190 + 90) / 180 = 46.
  return Integer(info.nMin + (at * span + free / 2) / free);
}

namespace {
TScrollBarPainter gScrollBarPainter;
}

void SetScrollBarPainter(TScrollBarPainter painter) { gScrollBarPainter = std::move(painter); }

void DrawScrollBar(HDC dc, const TScrollBarLayout& l, bool enabled, Integer pressed) {
  if (!dc) return;
  // The painter is called through a copy, so it may be replaced while it runs. One that returns
  // false leaves the whole bar to the drawing below.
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
  // The track is already filled, so a disabled bar ends up as two greyed arrows and an empty
  // track.
  if (!enabled || l.Thumb.IsEmpty()) return;
  if (pressed == SB_PAGEUP || pressed == SB_PAGEDOWN) {
    TBrushData dark;
    dark.Color = TColor(ColorToRGB(cl3DDkShadow));
    TRect part = l.Track;
    // The held page part runs from the arrow to the near edge of the thumb, so only that side of
    // the track is darkened.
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

}  // namespace vcl
